// Old-layout (RE and RL) real data blocks, the version-1 members of the codec family: the
// same kinds, conversions, walk and capacity as the version-3 template of ha_codec.hpp.
//
// Full block: a dimension record (7 counts), then per slab a bounds record and a values
// record; records left run from 2S+1 down to 1. Sparse block: a count record, then data
// records of int32 positions and 4-byte values, records left R down to 1.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "headerarray/ha_codec.hpp"
#include "headerarray/ha_records.hpp"
#include "headerarray/ha_slices.hpp"
#include "runtime/vt_text.hpp"

namespace ha_codec {

inline constexpr std::int32_t v1_dims = 7;
inline constexpr std::int64_t v1_full_read_capacity = 10000;
inline constexpr std::int64_t v1_sparse_read_capacity = 5000;
inline constexpr std::string_view msg_v1_too_large = "E-Array too large for the old header layout";

// Call-site numbers of an old-layout member.
struct v1_sites {
    std::int32_t wdim, wempty1, wempty2, wempty3;
    std::int32_t wbounds_run, wvalues_run, wbounds_elem, wvalues_elem;
    std::int32_t wcount, wdata_run, wdata_elem, wdata_last;
    std::int32_t rdim, rbounds_run, rvalues_run, rbounds_elem, rvalues_elem;
    std::int32_t rcount, rdata_run, rdata_elem;
};
inline constexpr v1_sites v1_r_r_sites{675, 665, 667, 669, 731, 734, 714, 717, 770, 801, 785, 812,
                                       585, 612, 615, 596, 599, 510, 546, 522};
inline constexpr v1_sites v1_r_d_sites{675, 665, 667, 669, 731, 734, 714, 717, 770, 801, 785, 812,
                                       546, 573, 576, 557, 560, 471, 507, 483};

struct v1_names {
    std::string write, write_full, write_sparse, read_full, read_sparse, read_end;
    explicit v1_names(std::string_view tag)
        : write("write_header_" + std::string(tag) + "_v1"),
          write_full(write + "_full"),
          write_sparse(write + "_sparse"),
          read_full("read_header_" + std::string(tag) + "_full_v1"),
          read_sparse("read_header_" + std::string(tag) + "_sparse_v1"),
          read_end("read_Header_" + std::string(tag) + "_v1") {}
};

// ---- writing ------------------------------------------------------------------------------

template <class X>
void write_full_v1(std::int32_t unit, ha_view<const typename X::mem> a, indexing_types::indexer& ix,
                   const std::array<std::int64_t, v1_dims>& counts, std::int64_t writesize, const v1_names& nm,
                   const v1_sites& st) {
    ha_records::payload_writer w;
    auto put_head = [&](std::int64_t nrec) {
        w.clear();
        w.put_blanks(4);
        w.put_i32(static_cast<std::int32_t>(nrec));
    };
    auto put_bounds = [&](std::int64_t nrec, const har_data_write_methods::slab_bounds& b) {
        put_head(nrec);
        for (std::int64_t v : b) w.put_i32(static_cast<std::int32_t>(v));
    };
    auto dim_record = [&](std::int64_t nrec) {
        put_head(nrec);
        w.put_i32(v1_dims);
        for (std::int64_t c : counts) w.put_i32(static_cast<std::int32_t>(c));
    };
    if (writesize == 0) {
        dim_record(3);
        ha_records::write_record(unit, w.bytes(), nm.write, st.wempty1);
        har_data_write_methods::slab_bounds b;
        b.fill(1);
        b[1] = 0;
        put_bounds(2, b);
        ha_records::write_record(unit, w.bytes(), nm.write, st.wempty2);
        put_head(1);
        ha_records::write_record(unit, w.bytes(), nm.write, st.wempty3);
        return;
    }
    const std::int64_t m = record_capacity("mmrlr");
    const std::int64_t maxwrt = std::max<std::int64_t>(1, std::min(m - 4, writesize));
    std::int32_t acdim = ix.ndim < 1 ? 1 : ix.ndim;
    vt::array1<har_data_write_methods::slab_bounds> bounds;
    vt::array1<std::int64_t> nwrites;
    const std::int64_t nslab = har_data_write_methods::compute_appropriate_slice(
        acdim, std::span<const std::int64_t>(counts.data(), static_cast<std::size_t>(acdim)), maxwrt, bounds, nwrites);
    dim_record(2 * nslab + 1);
    ha_records::write_record(unit, w.bytes(), nm.write, st.wdim);
    // Per slab a bounds record and a values record, gathered into few system writes; reals in
    // one contiguous run go out from the caller's array.
    constexpr bool same = std::is_same_v<typename X::mem, float>;
    record_gather out(unit);
    float* vals = nullptr;
    std::int64_t countdown = 2 * nslab, k = 1, icount = 0, total = 0;
    auto fields = [](std::byte* p, std::int64_t nrec) {
        std::memset(p, ' ', 4);
        const auto n = static_cast<std::int32_t>(nrec);
        std::memcpy(p + 4, &n, 4);
    };
    walk(ix, [&](std::int64_t first, std::int64_t cnt, bool run) {
        check_span(a, first, cnt, nm.write_full);
        const std::int64_t s = a.stride;
        const typename X::mem* src = a.base + (first - 1) * s;
        const std::int32_t lb = run ? st.wbounds_run : st.wbounds_elem, lv = run ? st.wvalues_run : st.wvalues_elem;
        while (cnt > 0) {
            if (k > nslab) internal_stop(nm.write_full, msg_total);
            const std::int64_t nw = nwrites(k);
            if (icount == 0) {
                std::byte* b = out.staged_record(8 + 4 * har_data_write_methods::slab_rows, 0, nm.write_full, lb);
                fields(b, countdown);
                for (std::size_t d = 0; d < bounds(k).size(); ++d) {
                    const auto v = static_cast<std::int32_t>(bounds(k)[d]);
                    std::memcpy(b + 8 + 4 * d, &v, 4);
                }
                if (same && s == 1 && cnt >= nw) {
                    std::byte f[8];
                    fields(f, countdown - 1);
                    out.direct_record(f, src, static_cast<std::size_t>(nw) * 4, nm.write_full, lv);
                    total += nw;
                    countdown -= 2;
                    ++k;
                    src += nw;
                    cnt -= nw;
                    continue;
                }
                std::byte* p = out.staged_record(8 + static_cast<std::size_t>(nw) * 4, 8, nm.write_full, lv);
                fields(p, countdown - 1);
                vals = reinterpret_cast<float*>(p + 8);
            }
            const std::int64_t mm = std::min(cnt, nw - icount);
            float* dst = vals + icount;
            for (std::int64_t i = 0; i < mm; ++i)
                dst[i] = convert_or_stop<X, kind_r>(src[i * s], nm.write_full, total + icount + i + 1);
            src += mm * s;
            cnt -= mm;
            icount += mm;
            if (icount == nw) {
                total += icount;
                countdown -= 2;
                ++k;
                icount = 0;
            }
        }
    });
    // A record left short is never sent.
    if (total != writesize || icount != 0) internal_stop(nm.write_full, msg_total);
    out.flush();
    if (countdown != 0) internal_stop(nm.write_full, msg_nrec);
}

template <class X>
void write_sparse_v1(std::int32_t unit, ha_view<const typename X::mem> a, indexing_types::indexer& ix,
                     std::int64_t nnz, const v1_names& nm, const v1_sites& st) {
    const std::int64_t m = record_capacity("mmrlr");
    const std::int64_t maxwrt = std::max<std::int64_t>(1, std::min(m / 2 - 4, nnz));
    std::int64_t nleft = std::max<std::int64_t>(1, (nnz - 1) / maxwrt + 1);
    ha_records::payload_writer w;
    w.put_blanks(4);
    w.put_i32(static_cast<std::int32_t>(nnz));
    w.put_i32(4);
    w.put_i32(4);
    w.put_blanks(80);
    ha_records::write_record(unit, w.bytes(), nm.write_sparse, st.wcount);
    // Data records of maxwrt values, the last one what is left, gathered into few system writes:
    // each record's positions and values go straight into the gather's pool.
    record_gather out(unit);
    std::int32_t* pos = nullptr;
    float* vals = nullptr;
    std::int64_t icount = 0, total = 0, ordinal = 0, rec_n = 0;
    auto stage = [&](std::int64_t n, std::int32_t line) {
        std::byte* p = out.staged_record(16 + 8 * static_cast<std::size_t>(n), 16, nm.write_sparse, line);
        std::memset(p, ' ', 4);
        const std::int32_t f[3] = {static_cast<std::int32_t>(nleft), static_cast<std::int32_t>(nnz),
                                   static_cast<std::int32_t>(n)};
        std::memcpy(p + 4, f, sizeof f);
        pos = reinterpret_cast<std::int32_t*>(p + 16);
        vals = reinterpret_cast<float*>(p + 16 + 4 * static_cast<std::size_t>(n));
    };
    walk(ix, [&](std::int64_t first, std::int64_t cnt, bool run) {
        check_span(a, first, cnt, nm.write_sparse);
        const std::int64_t s = a.stride;
        const typename X::mem* src = a.base + (first - 1) * s;
        const std::int32_t line = run ? st.wdata_run : st.wdata_elem;
        auto keep = [&](const typename X::mem& x, std::int64_t ord) {
            if (icount == 0) {
                // A new record; more stored values than announced stop here.
                rec_n = std::min(maxwrt, nnz - total);
                if (nleft < 1 || rec_n < 1) internal_stop(nm.write_sparse, msg_total);
                stage(rec_n, rec_n < maxwrt ? st.wdata_last : line);
            }
            vals[icount] = convert_or_stop<X, kind_r>(x, nm.write_sparse, ord);
            pos[icount] = static_cast<std::int32_t>(ord);
            if (++icount == rec_n) {
                --nleft;
                total += rec_n;
                icount = 0;
            }
        };
        for_each_stored<X>(src, cnt, s, ordinal, keep);
        ordinal += cnt;
    });
    if (nnz == 0) {
        stage(0, st.wdata_last);
        --nleft;
    }
    // A record left short (fewer stored values than announced) is never sent.
    if (total != nnz || icount != 0) internal_stop(nm.write_sparse, msg_total);
    out.flush();
    if (nleft != 0) internal_stop(nm.write_sparse, msg_nrec);
}

// Writes memory data of kind X as an old-layout real block; restarts the indexer.
template <class X>
void write_header_v1(std::int32_t unit, ha_view<const typename X::mem> a, indexing_types::indexer& ix,
                     std::int64_t nnon_zero, bool issparse, std::string_view tag, const v1_sites& st) {
    const v1_names nm(tag);
    // Every count of the old layout is a 4-byte integer and there are seven dimensions at most.
    if (ix.ndim > v1_dims) internal_stop(nm.write, msg_v1_too_large);
    std::array<std::int64_t, v1_dims> counts;
    counts.fill(1);
    std::int64_t writesize = 1;
    for (std::int32_t d = 1; d <= ix.ndim; ++d) {
        counts[static_cast<std::size_t>(d - 1)] = ix.inds(d).dim_size;
        writesize *= ix.inds(d).dim_size;
    }
    constexpr std::int64_t i32max = std::numeric_limits<std::int32_t>::max();
    if (writesize > i32max || nnon_zero > i32max || nnon_zero < 0) internal_stop(nm.write, msg_v1_too_large);
    if (issparse) write_sparse_v1<X>(unit, a, ix, nnon_zero, nm, st);
    else write_full_v1<X>(unit, a, ix, counts, writesize, nm, st);
    indexing_types::indexer_restart(&ix);
}

// ---- reading ------------------------------------------------------------------------------

// The dimension a block's slab is cut along: the first it does not cover whole, when those after
// it are one element thick (the old layout's writer slices so); -1 otherwise.
inline std::int32_t slicing_dim_v1(std::int32_t nd, const std::array<std::int64_t, v1_dims>& sizes,
                                   const std::array<std::int64_t, v1_dims>& extents) {
    std::int32_t d0 = 0;
    while (d0 < nd && extents[static_cast<std::size_t>(d0)] == sizes[static_cast<std::size_t>(d0)]) ++d0;
    if (d0 == nd) return -1;
    for (std::int32_t d = d0 + 1; d < nd; ++d)
        if (extents[static_cast<std::size_t>(d)] != 1) return -1;
    return d0;
}

// Bounds (low and high of each dimension) of the slabs that would follow the slab ending at his
// in a block of these sizes cut along d0 in pieces of `slice` (each row's last piece shorter, the
// dimensions after d0 counting on like an odometer; only up to the row's end unless cross_rows):
// at most `most` slabs of `values` values together. Their value counts go to counts.
inline void next_slabs_v1(std::int32_t nd, std::int32_t d0, const std::array<std::int64_t, v1_dims>& sizes,
                          std::array<std::int64_t, v1_dims> his, std::int64_t slice, bool cross_rows,
                          std::int64_t most, std::int64_t values,
                          std::vector<std::array<std::int32_t, 2 * v1_dims>>& bounds, std::vector<std::int64_t>& counts) {
    bounds.clear();
    counts.clear();
    const auto k0 = static_cast<std::size_t>(d0);
    std::int64_t whole = 1;  // values of one element of d0 (the dimensions before it, whole)
    for (std::size_t d = 0; d < k0; ++d) whole *= sizes[d];
    std::int64_t lo0 = 0;
    while (static_cast<std::int64_t>(counts.size()) < most) {
        if (his[k0] < sizes[k0]) {
            lo0 = his[k0] + 1;
        } else {
            if (!cross_rows) return;
            // The row is done: the next one starts, carried into the dimensions after d0.
            std::int32_t d = d0 + 1;
            for (; d < nd; ++d) {
                const auto kd = static_cast<std::size_t>(d);
                if (his[kd] < sizes[kd]) {
                    ++his[kd];
                    break;
                }
                his[kd] = 1;
            }
            if (d == nd) return;  // the block is done
            lo0 = 1;
        }
        his[k0] = std::min(lo0 + slice - 1, sizes[k0]);
        const std::int64_t count = (his[k0] - lo0 + 1) * whole;
        if (count > values) return;
        values -= count;
        std::array<std::int32_t, 2 * v1_dims> b{};
        for (std::int32_t d = 0; d < nd; ++d) {
            const auto kd = static_cast<std::size_t>(d);
            b[2 * kd] = static_cast<std::int32_t>(d < d0 ? 1 : d == d0 ? lo0 : his[kd]);
            b[2 * kd + 1] = static_cast<std::int32_t>(his[kd]);
        }
        bounds.push_back(b);
        counts.push_back(count);
    }
}

// Reads whole slabs that follow the slab ending at his straight into dst, as next_slabs_v1 expects
// them (at most `most` slabs of `values` values together): a slab is taken only when its bounds
// record (lengths, blank field, records left one above its values record's, the bounds expected)
// and its values record (lengths, blank field, records left two below the slab's before, the
// slab's count of values) are what the slab before promised. The first that is not is left
// unread, at the unit's position, and regular turns false; row_start tells whether it was
// foreseen as the first slab of a row. Returns the values placed; slabs gets the slabs taken,
// and nrec, his, extents and ntodo become those of the last one.
inline std::int64_t read_slabs_v1(std::int32_t unit, float* dst, std::int64_t most, std::int64_t values,
                                  std::int32_t nd, std::int32_t d0, std::int64_t slice, bool cross_rows, bool& row_start,
                                  const std::array<std::int64_t, v1_dims>& sizes, std::int32_t& nrec,
                                  std::array<std::int64_t, v1_dims>& his, std::array<std::int64_t, v1_dims>& extents,
                                  std::int64_t& ntodo, std::int64_t& slabs, bool& regular) {
    constexpr std::int32_t bounds_len = 8 + 4 * 2 * v1_dims;
    constexpr std::size_t pre = 4 + bounds_len + 4 + 4 + 8;  // bounds record, then the values record's head
    constexpr std::int64_t schedule_most = 1 << 16;           // slabs foreseen a call
    std::vector<std::array<std::int32_t, 2 * v1_dims>> bounds;
    std::vector<std::int64_t> counts;
    next_slabs_v1(nd, d0, sizes, his, slice, cross_rows, std::min(most, schedule_most), values, bounds, counts);
    std::int64_t j = 0, placed = 0;
    row_start = false;
    if (counts.empty()) {
        slabs = 0;
        return 0;
    }
    slabs = read_groups(
        unit, reinterpret_cast<std::byte*>(dst), static_cast<std::int64_t>(counts.size()), pre,
        [&](std::int64_t g) { return static_cast<std::size_t>(counts[static_cast<std::size_t>(g)]) * 4; }, 4,
        [&](const std::byte* p, const std::byte* tail) {
            std::int32_t f[4 + 2 * v1_dims + 3];
            std::memcpy(f, p, sizeof f);
            // f: bounds length, blanks, records left, the bounds, bounds length, values length,
            // blanks, records left
            const std::int32_t* b = f + 3;
            const auto& want = bounds[static_cast<std::size_t>(j)];
            const std::int64_t count = counts[static_cast<std::size_t>(j)];
            const std::int64_t vlen = 8 + 4 * count;
            std::int32_t vlen1 = 0;
            std::memcpy(&vlen1, tail, 4);
            if (f[0] != bounds_len || f[3 + 2 * v1_dims] != bounds_len || f[4 + 2 * v1_dims] != vlen || vlen1 != vlen ||
                f[6 + 2 * v1_dims] != nrec - 2 || f[2] != nrec - 1 ||
                !vt::is_blank(std::string_view(reinterpret_cast<const char*>(p + 4), 4)) ||
                !vt::is_blank(std::string_view(reinterpret_cast<const char*>(p + 4 + bounds_len + 8), 4)) ||
                !std::equal(b, b + 2 * nd, want.begin()))
                return false;
            nrec -= 2;
            for (std::int32_t d = 0; d < nd; ++d) {
                const auto kd = static_cast<std::size_t>(d);
                his[kd] = b[2 * d + 1];
                extents[kd] = static_cast<std::int64_t>(b[2 * d + 1]) - b[2 * d] + 1;
            }
            ntodo = count;
            placed += count;
            ++j;
            return true;
        },
        regular);
    row_start = !regular && slabs < static_cast<std::int64_t>(counts.size()) &&
                bounds[static_cast<std::size_t>(slabs)][2 * static_cast<std::size_t>(d0)] == 1;
    return placed;
}

template <class Y>
void read_full_v1(std::int32_t unit, ha_view<typename Y::mem> a, indexing_types::indexer& ix, const v1_names& nm,
                  const v1_sites& st) {
    std::vector<std::byte> payload;
    ha_records::read_record(unit, payload, 4, nm.read_full, st.rdim);
    std::int32_t nd = 0;
    std::array<std::int64_t, v1_dims> sizes{}, his{}, extents{};  // the block's sizes; the last slab's bounds
    {
        ha_records::payload_reader p(payload, nm.read_full, st.rdim);
        p.skip(4);
        p.get_i32();  // records left
        nd = p.get_i32();
        p.check_count(nd, 0, v1_dims);
        std::int64_t prod = 1;
        for (std::int32_t d = 0; d < nd; ++d) {
            const std::int32_t c = p.get_i32();
            p.check_count(c, 0, std::numeric_limits<std::int32_t>::max());
            sizes[static_cast<std::size_t>(d)] = c;
            prod *= c;
            p.check_count(prod, 0, std::numeric_limits<std::int32_t>::max());
        }
        p.expect_end();
        // An empty block cannot fill an array that has elements; a larger one does not fit it.
        if (nd >= 1 && prod == 0) block_fault(nm.read_full, st.rdim, msg_short_block);
        if (prod > walk_size(ix)) block_fault(nm.read_full, st.rdim, msg_long_block);
    }
    std::vector<float> vals;
    std::int64_t ntodo = 0, ndone = 0, done_before = 0;
    std::int32_t nrec = 0;
    bool have = false, regular = true;
    std::int64_t slice = 0;  // the longest piece a slab has taken of the dimension slabs are cut along
    bool cross_rows = true;  // batches foresee the slabs of the next rows
    walk(ix, [&](std::int64_t first, std::int64_t cnt, bool run) {
        check_span(a, first, cnt, nm.read_full);
        const std::int64_t s = a.stride;
        typename Y::mem* dst = a.base + (first - 1) * s;
        while (cnt > 0) {
            if constexpr (std::is_same_v<typename Y::mem, float>) {
                // Slabs like the one before, all but the block's last, go straight into the
                // caller's array, hundreds per system read; each is checked as below.
                if (const std::int32_t d0 = have ? slicing_dim_v1(nd, sizes, extents) : -1;
                    regular && s == 1 && d0 >= 0 && slice > 0 && ndone == ntodo && ntodo > 0 && nrec > 2) {
                    const std::int64_t before = ntodo;
                    std::int64_t slabs = 0;
                    bool row_start = false;
                    const std::int64_t placed =
                        read_slabs_v1(unit, dst, (nrec - 1) / 2, cnt, nd, d0, slice, cross_rows, row_start, sizes,
                                      nrec, his, extents, ntodo, slabs, regular);
                    if (row_start && cross_rows) {
                        // The next row did not start as foreseen: from here on, batches end at
                        // each row's end, and that slab is read by itself.
                        cross_rows = false;
                        regular = true;
                    }
                    if (slabs > 0) {
                        done_before += before + placed - ntodo;
                        ndone = ntodo;
                        dst += placed;
                        cnt -= placed;
                        continue;
                    }
                }
            }
            if (ndone == ntodo) {
                const std::int32_t lb = run ? st.rbounds_run : st.rbounds_elem;
                const std::int32_t lv = run ? st.rvalues_run : st.rvalues_elem;
                if (have && nrec == 1) block_fault(nm.read_full, lb, msg_short_block);
                done_before += ntodo;
                ha_records::read_record(unit, payload, 4, nm.read_full, lb);
                {
                    ha_records::payload_reader p(payload, nm.read_full, lb);
                    p.skip(4);
                    p.get_i32();
                    ntodo = 1;
                    for (std::int32_t d = 0; d < v1_dims; ++d) {
                        const std::int64_t lo = p.get_i32(), hi = p.get_i32();
                        if (d >= nd) continue;
                        his[static_cast<std::size_t>(d)] = hi;
                        extents[static_cast<std::size_t>(d)] = hi - lo + 1;
                        p.check_count(hi - lo + 1, 0, v1_full_read_capacity);
                        ntodo *= hi - lo + 1;
                        p.check_count(ntodo, 0, v1_full_read_capacity);
                    }
                    p.expect_end();
                }
                if (const std::int32_t d0 = slicing_dim_v1(nd, sizes, extents); d0 >= 0)
                    slice = std::max(slice, extents[static_cast<std::size_t>(d0)]);
                // The values record: its blank field and records left first; values that fill
                // the rest of a contiguous run of reals go straight into the caller's array,
                // with the same checks of the record as below.
                std::byte vhead[8];
                std::size_t got = 0;
                const std::int32_t vlen = ha_records::begin_record(unit, vhead, got, nm.read_full, lv);
                if (std::is_same_v<typename Y::mem, float> && s == 1 && got == sizeof vhead && ntodo > 0 &&
                    ntodo <= cnt && vlen == 8 + ntodo * 4) {
                    ha_records::finish_record(unit, vlen, vhead,
                                              std::span<std::byte>(reinterpret_cast<std::byte*>(dst),
                                                                   static_cast<std::size_t>(ntodo) * 4),
                                              4, nm.read_full, lv);
                    std::memcpy(&nrec, vhead + 4, 4);
                    have = true;
                    ndone = ntodo;
                    dst += ntodo;
                    cnt -= ntodo;
                    continue;
                }
                payload.resize(static_cast<std::size_t>(vlen));
                std::memcpy(payload.data(), vhead, got);
                ha_records::finish_record(unit, vlen, std::span<const std::byte>(vhead, got),
                                          std::span<std::byte>(payload.data() + got, payload.size() - got), 4,
                                          nm.read_full, lv);
                ha_records::payload_reader p(payload, nm.read_full, lv);
                p.skip(4);
                nrec = p.get_i32();
                if (static_cast<std::int64_t>(p.remaining()) != ntodo * 4) p.fault(ha_records::length_mismatch);
                vals.resize(static_cast<std::size_t>(ntodo));
                p.get_array(vals.data(), static_cast<std::size_t>(ntodo));
                have = true;
                if (ntodo == 0) block_fault(nm.read_full, lv, msg_short_block);
                ndone = 0;
            }
            const std::int64_t mm = std::min(cnt, ntodo - ndone);
            const float* src = vals.data() + ndone;
            for (std::int64_t i = 0; i < mm; ++i)
                dst[i * s] = convert_or_stop<kind_r, Y>(src[i], nm.read_full, done_before + ndone + i + 1);
            dst += mm * s;
            cnt -= mm;
            ndone += mm;
        }
    });
    // The block must end where the array does: its last record, used up.
    if (nrec != 1 || ndone != ntodo) block_fault(nm.read_full, st.rvalues_run, msg_long_block);
}

template <class Y>
void read_sparse_v1(std::int32_t unit, ha_view<typename Y::mem> a, indexing_types::indexer& ix, const v1_names& nm,
                    const v1_sites& st) {
    using YM = typename Y::mem;
    std::vector<std::byte> payload;
    ha_records::read_record(unit, payload, 4, nm.read_sparse, st.rcount);
    std::int64_t nnz = 0;
    {
        ha_records::payload_reader p(payload, nm.read_sparse, st.rcount);
        p.skip(4);
        nnz = p.get_i32();
        p.check_count(nnz, 0, std::numeric_limits<std::int32_t>::max());
        p.skip(8 + 80);
        p.expect_end();
    }
    const std::int64_t nelem = walk_size(ix);
    std::vector<std::int32_t> pos;
    std::vector<float> vals;
    bool do_read = true, pending = false, regular = true;
    std::int64_t n = 0, ipos = 0, ntotal = 0, ordinal = 0, last_pos = 0, nleft = 0;
    // Records like the one before, all but the block's last, are read several per system read
    // into batch; each is taken from there in turn and checked as one read alone is.
    std::unique_ptr<std::byte[]> batch;
    std::size_t batch_size = 0;
    std::int64_t batch_left = 0;
    const std::byte* batch_next = nullptr;
    const std::int32_t* rpos = nullptr;  // the record's n positions
    const float* rvals = nullptr;        // and values
    // One record read alone and checked; its positions and values go to pos and vals.
    auto read_one = [&](std::int32_t line) {
        ha_records::read_record(unit, payload, 4, nm.read_sparse, line);
        ha_records::payload_reader p(payload, nm.read_sparse, line);
        p.skip(4);
        // Records left count down to 1; every record repeats the count record's total.
        const std::int64_t left = p.get_i32();
        if (left < 1 || (nleft > 0 && left != nleft - 1)) block_fault(nm.read_sparse, line, msg_records_left);
        nleft = left;
        if (p.get_i32() != nnz) block_fault(nm.read_sparse, line, msg_long_block);
        p.check_count(nnz, 0, std::numeric_limits<std::int32_t>::max());
        n = p.get_i32();
        p.check_count(n, 0, v1_sparse_read_capacity);
        const std::int64_t nn = std::max<std::int64_t>(n, 0);
        if (static_cast<std::int64_t>(p.remaining()) != 8 * nn) p.fault(ha_records::length_mismatch);
        pos.resize(static_cast<std::size_t>(nn));
        vals.resize(static_cast<std::size_t>(nn));
        p.get_array(pos.data(), static_cast<std::size_t>(nn));
        p.get_array(vals.data(), static_cast<std::size_t>(nn));
        rpos = pos.data();
        rvals = vals.data();
    };
    walk(ix, [&](std::int64_t first, std::int64_t cnt, bool run) {
        check_span(a, first, cnt, nm.read_sparse);
        const std::int64_t s = a.stride;
        YM* dst = a.base + (first - 1) * s;
        const std::int64_t start = ordinal + 1;  // ordinal of dst[0]
        std::int64_t i = 0;
        // Zeros from element i up to element `to` of the run (not included).
        auto zeros = [&](std::int64_t to) {
            if (s == 1) {
                std::fill(dst + i, dst + to, YM{});
            } else {
                for (std::int64_t k = i; k < to; ++k) dst[k * s] = YM{};
            }
            i = to;
        };
        while (i < cnt) {
            if (do_read) {
                const std::int32_t line = run ? st.rdata_run : st.rdata_elem;
                const auto vb = static_cast<std::size_t>(n) * 8;
                if (batch_left == 0 && regular && n > 0 && nleft > 2) {
                    const std::int64_t per = std::max<std::int64_t>(1, static_cast<std::int64_t>(sparse_batch_bytes / vb));
                    if (batch_size < static_cast<std::size_t>(per) * vb) {
                        batch_size = static_cast<std::size_t>(per) * vb;
                        batch = std::make_unique_for_overwrite<std::byte[]>(batch_size);
                    }
                    // Leading length, blank field, records left, total and count; trailing length.
                    const auto len = static_cast<std::int32_t>(16 + vb);
                    std::int64_t left = nleft;
                    batch_left = read_alike_groups(
                        unit, batch.get(), std::min(per, nleft - 2), 20, vb, 4,
                        [&](const std::byte* head, const std::byte* tail) {
                            std::int32_t f[5], len1 = 0;
                            std::memcpy(f, head, sizeof f);
                            std::memcpy(&len1, tail, 4);
                            if (f[0] != len || len1 != len || !vt::is_blank(std::string_view(
                                                                     reinterpret_cast<const char*>(head) + 4, 4)) ||
                                f[2] != left - 1 || f[3] != nnz || f[4] != n)
                                return false;
                            --left;
                            return true;
                        },
                        regular);
                    batch_next = batch.get();
                }
                if (batch_left > 0) {
                    rpos = reinterpret_cast<const std::int32_t*>(batch_next);
                    rvals = reinterpret_cast<const float*>(batch_next + static_cast<std::size_t>(n) * 4);
                    batch_next += vb;
                    --batch_left;
                    --nleft;
                } else {
                    read_one(line);
                }
                for (std::int64_t k = 0; k < n; ++k) {
                    if (rpos[k] <= last_pos) block_fault(nm.read_sparse, line, msg_pos_order);
                    last_pos = rpos[k];
                }
                if (last_pos > nelem) block_fault(nm.read_sparse, line, msg_pos_range);
                if (n == 0 && nleft != 1) block_fault(nm.read_sparse, line, msg_records_left);
                do_read = false;
                pending = n > 0;
                ipos = 0;
            }
            if (!pending) {
                zeros(cnt);
                break;
            }
            // The record's values that fall in this run, each after the zeros before it.
            const std::int32_t* pp = rpos;
            const float* vv = rvals;
            std::int64_t k = ipos;
            if (s == 1 && (k == n || pp[k] - start >= i)) {
                // Contiguous: the stretch of the run that this record's values reach is zeroed in
                // one fill, then the values are placed into it (still in the cache). Positions
                // increase within the record (checked when it was read), so after the first one
                // every value lands beyond the element before it.
                const std::int32_t* stop = std::upper_bound(pp + k, pp + n, start - 1 + cnt);
                const std::int64_t kend = stop - pp;
                if (kend > k) {
                    const std::int64_t reach = pp[kend - 1] - start + 1;
                    zeros(reach);
                    for (; k < kend; ++k) dst[pp[k] - start] = convert_or_stop<kind_r, Y>(vv[k], nm.read_sparse, pp[k]);
                }
            } else {
                for (; k < n; ++k) {
                    const std::int64_t target = pp[k] - start;  // index in this run
                    if (target >= cnt) break;
                    if (target < i) block_fault(nm.read_sparse, st.rdata_elem, msg_pos_order);
                    zeros(target);
                    dst[i * s] = convert_or_stop<kind_r, Y>(vv[k], nm.read_sparse, pp[k]);
                    ++i;
                }
            }
            ntotal += k - ipos;
            ipos = k;
            if (k == n) {
                pending = false;
                do_read = ntotal != nnz;
            } else {
                zeros(cnt);
            }
        }
        ordinal = start - 1 + cnt;
    });
    // Every announced value must have found its place.
    if (ntotal != nnz) block_fault(nm.read_sparse, st.rdata_elem, msg_short_block);
    if (nleft != 1 || pending) block_fault(nm.read_sparse, st.rdata_elem, msg_long_block);
}

// Reads an old-layout real block into memory data of kind Y. A view without elements reads
// nothing and leaves the indexer as it is.
template <class Y>
void read_header_v1(std::int32_t unit, ha_view<typename Y::mem> a, indexing_types::indexer& ix, bool issparse,
                    std::string_view tag, const v1_sites& st) {
    if (ix.ndim >= 1 && walk_size(ix) == 0) return;
    const v1_names nm(tag);
    if (issparse) read_sparse_v1<Y>(unit, a, ix, nm, st);
    else read_full_v1<Y>(unit, a, ix, nm, st);
    indexing_types::indexer_restart(&ix);
}

}  // namespace ha_codec
