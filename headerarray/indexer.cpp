// The strided iterator: set-up, restart, reference counting and subset maps.
#include "headerarray/indexer.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "runtime/termination.hpp"

namespace indexing_types {

namespace {

// The exit keeps the noreturn promise should error_stop come back, so the checks below can rely on
// nothing running after them.
[[noreturn]] void stop(const char* caller, const char* errmes) {
    termination::error_stop(caller, errmes, termination::prog_err_id);
    std::exit(termination::exit_internal);
}

}  // namespace

// Walks a block of a column-major array by 1-based positions. For dims {4, 5}, offset {2, 3} and
// ntodo {2, 2} the increments are 1 and 4, the start is 1 + 1 + 2 * 4 = 10, and the positions
// touched lie between 10 and 15. A mapped dimension takes its indices from its map and ignores its
// offset entry.
void indexer_init(indexer*& d, std::span<const std::int64_t> dims, std::span<const std::int64_t> offset,
                  std::span<const std::int64_t> ntodo, std::span<const mappings> maps_in,
                  std::span<const std::int32_t> loop_order_in, std::optional<std::int64_t> vec_offset) {
    // A filled holder is refused rather than released, unlike in indexer_retain.
    if (d != nullptr) stop("indexer_init", "E-Indexer holder is not empty");
    const std::size_t n = dims.size();
    if (offset.size() != n || ntodo.size() != n) stop("indexer_init", "E-Indexer arguments differ in length");
    if (!maps_in.empty() && maps_in.size() < n) stop("indexer_init", "E-Too few maps for the indexer");
    if (!loop_order_in.empty()) {
        if (loop_order_in.size() < n) stop("indexer_init", "E-Too few loop levels for the indexer");
        for (std::size_t i = 0; i < n; ++i)
            if (loop_order_in[i] < 1 || static_cast<std::size_t>(loop_order_in[i]) > n)
                stop("indexer_init", "E-Loop order out of range");
    }

    auto* x = new indexer;
    x->ndim = static_cast<std::int32_t>(n);
    x->dims.resize(static_cast<std::int64_t>(n));
    x->increments.resize(static_cast<std::int64_t>(n));
    x->inds.resize(static_cast<std::int64_t>(n) + 1);
    x->nitertot = 1;
    for (std::size_t j = 1; j <= n; ++j) {
        x->dims(j) = dims[j - 1];
        x->nitertot *= ntodo[j - 1];
        // Distance between neighbours along dimension j: dims {4, 5, 6} give 1, 4 and 20.
        x->increments(j) = (j == 1) ? 1 : x->dims(j - 1) * x->increments(j - 1);
    }
    // Each level points to the shared offset and end flag inside this record and to the next outer
    // level. The record must therefore stay where it is, and inds must not be resized afterwards.
    // Level n + 1 remains terminal and ends the chain.
    for (std::size_t i = 1; i <= n + 1; ++i) {
        index_sub& s = x->inds(i);
        s.offset = &x->offset;
        s.at_end = &x->at_end;
        s.parent = (i <= n) ? &x->inds(i + 1) : nullptr;
        s.kind = step_kind::terminal;
    }
    x->offset = 1;

    // Levels in loop order; the contiguous block is the run of leading dimensions walked in
    // natural order, unmapped and whole.
    bool aligned = true;
    std::int64_t lo = 1, hi = 1;
    for (std::size_t i = 1; i <= n; ++i) {
        // i is the loop level, 1 being the innermost, and j the dimension it walks. Counts,
        // offsets and maps are looked up by j, the level's state by i.
        const std::size_t j = loop_order_in.empty() ? i : static_cast<std::size_t>(loop_order_in[i - 1]);
        index_sub& s = x->inds(i);
        s.pos = 2;
        s.increment = x->increments(j);
        const mappings* m = maps_in.empty() ? nullptr : &maps_in[j - 1];
        if (m == nullptr || !m->map) {
            aligned = aligned && (i == j);
            if (aligned) {
                // Only whole dimensions join the block, and the first partial one ends it. With
                // dims {4, 5, 6} and ntodo {4, 5, 2} two dimensions join, and nmemcontel is
                // multiplied by 4 and then 5.
                if (ntodo[j - 1] == x->dims(j)) {
                    ++x->nmemcontdim;
                    x->nmemcontel *= ntodo[j - 1];
                } else {
                    aligned = false;
                }
            }
            s.dim_size = ntodo[j - 1];
            s.full_decrement = ntodo[j - 1] * s.increment;
            x->offset += (offset[j - 1] - 1) * s.increment;
            s.kind = step_kind::plain;
            lo += (offset[j - 1] - 1) * s.increment;
            // Position of the last index, offset + ntodo - 1, less the 1 already in the base:
            // offset 3 with 2 values ends at index 4, so 3 increments are added.
            hi += (offset[j - 1] + ntodo[j - 1] - 2) * s.increment;
        } else {
            const std::vector<std::int64_t>& mp = *m->map;
            const auto len = static_cast<std::int64_t>(mp.size());
            if (ntodo[j - 1] != len) stop("indexer_init", "E-Map length differs from the count");
            s.dim_size = len;
            s.it_map.assign(mp.size(), 0);
            // Jumps between successive map entries: map {2, 5, 3} with increment 4 gives 0, 12 and
            // -8. Entry 0 stays 0 because nothing precedes the first element.
            for (std::size_t k = 1; k < mp.size(); ++k) s.it_map[k] = (mp[k] - mp[k - 1]) * s.increment;
            if (len > 0) {
                x->offset += (mp.front() - 1) * s.increment;
                s.full_decrement = (mp.back() - mp.front()) * s.increment;
                // A map need not be sorted, so its extremes are searched for: {2, 5, 3} reaches
                // its highest position in the middle.
                auto [mn, mx] = std::minmax_element(mp.begin(), mp.end());
                lo += (*mn - 1) * s.increment;
                hi += (*mx - 1) * s.increment;
            }
            aligned = false;
            s.kind = step_kind::mapped;
        }
    }
    // A 1-based start within a larger vector: 1 changes nothing, 101 shifts the start and both
    // bounds by 100.
    if (vec_offset) {
        x->offset += *vec_offset - 1;
        lo += *vec_offset - 1;
        hi += *vec_offset - 1;
    }
    x->initial_offset = x->offset;
    x->at_end = (x->nitertot == 0);
    // With nothing to visit the bounds are left unset, since a zero count would put hi below lo.
    if (x->nitertot > 0) {
        x->min_offset = lo;
        x->max_offset = hi;
    }
    d = x;
}

void indexer_init(indexer*& d, std::span<const std::int32_t> dims, std::span<const std::int32_t> offset,
                  std::span<const std::int32_t> ntodo, std::span<const mappings> maps_in,
                  std::span<const std::int32_t> loop_order_in, std::optional<std::int64_t> vec_offset) {
    // The widened copies may end with this call, because the indexer stores values and no spans.
    std::vector<std::int64_t> d8(dims.begin(), dims.end()), o8(offset.begin(), offset.end()),
        n8(ntodo.begin(), ntodo.end());
    indexer_init(d, d8, o8, n8, maps_in, loop_order_in, vec_offset);
}

// Brings back the state left by indexer_init without recomputing strides or maps; an empty walk is
// at its end again at once.
void indexer_restart(indexer* d) {
    d->offset = d->initial_offset;
    d->at_end = (d->nitertot == 0);
    for (std::int32_t i = 1; i <= d->ndim; ++i) d->inds(i).pos = 2;
}

void indexer_retain(indexer*& d_out, indexer* d_in) {
    if (d_out == d_in) return;
    indexer_release(d_out);
    d_out = d_in;
    if (d_in != nullptr) ++d_in->ref_count;
}

void indexer_release(indexer*& d) {
    if (d == nullptr) return;
    if (--d->ref_count == 0) delete d;
    d = nullptr;
}

// Turns each dimension's subset description into a map or a shifted offset for indexer_init. A
// positive nssmap entry is the number of maps to chain, a negative one the number of offsets to
// add, and zero leaves the start position alone.
void process_mapping(std::int32_t acdim, std::span<const std::int32_t> nssmap, std::span<const std::int32_t> ssdecn,
                     std::span<const std::int64_t> ssmp, std::span<const std::int64_t> ssmpst,
                     std::span<const std::int64_t> ssios, std::span<const std::int64_t> stposarray,
                     std::span<const std::int64_t> numtousearray, std::vector<mappings>& mapping,
                     std::vector<std::int64_t>& offset) {
    // Every position taken from the tables is checked before it is used.
    auto at = [](auto table, std::int64_t i) {
        if (i < 1 || i > static_cast<std::int64_t>(table.size())) stop("process_mapping", "E-Subset map out of range");
        return table[static_cast<std::size_t>(i - 1)];
    };
    const auto n = static_cast<std::size_t>(std::max(acdim, 0));
    if (nssmap.size() < n || stposarray.size() < n || numtousearray.size() < n)
        stop("process_mapping", "E-Subset map out of range");
    mapping.assign(n, mappings{});
    offset.assign(n, 0);
    std::int64_t next = 1;  // first entry of the current dimension in ssdecn
    for (std::size_t d = 0; d < n; ++d) {
        offset[d] = stposarray[d];
        const std::int32_t k = nssmap[d];
        if (k > 0) {
            // A negative count gives an empty map, which is still set and so is treated as mapped.
            std::vector<std::int64_t> m(static_cast<std::size_t>(std::max<std::int64_t>(numtousearray[d], 0)));
            for (std::size_t e = 0; e < m.size(); ++e) {
                std::int64_t p = stposarray[d] + static_cast<std::int64_t>(e);
                for (std::int32_t t = 0; t < k; ++t) {
                    const std::int64_t s = at(ssdecn, next + t);
                    // Each result is the index into the next map. With start 2 and a map beginning
                    // at entry 11 of ssmp, the first element reads entry 11 + 2 - 1 = 12.
                    p = at(ssmp, at(ssmpst, s) + p - 1);
                }
                m[e] = p;
            }
            mapping[d].map = std::move(m);
        } else if (k < 0) {
            // Shifts add up: start 3 with one shift of 10 gives offset 13, and no map is needed.
            for (std::int32_t t = 0; t < -k; ++t) offset[d] += at(ssios, at(ssdecn, next + t));
        }
        // Each dimension uses up as many ssdecn entries as the size of its nssmap value: {2, -1,
        // 0} takes entries 1 and 2, then 3, then none.
        next += (k < 0) ? -static_cast<std::int64_t>(k) : k;
    }
}

}  // namespace indexing_types
