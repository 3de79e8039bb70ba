// The strided iterator over a caller's column-major array: an odometer of per-dimension levels
// that all move one shared linear position (1-based), with optional subset maps per dimension.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runtime/vt_array1.hpp"

namespace indexing_types {

// Positions along one array dimension that a walk visits, in walk order; no map means the
// dimension is walked as a plain range.
struct mappings {
    std::optional<std::vector<std::int64_t>> map;
};

enum class step_kind : std::uint8_t { plain, mapped, terminal };

// One loop level of an indexer (the terminal level only ends the walk).
struct index_sub {
    std::int64_t* offset = nullptr;     // the indexer's shared position
    std::int64_t increment = 0;
    std::int64_t full_decrement = 0;
    std::vector<std::int64_t> it_map;   // it_map[k-1]: change of the position when moving to element k
    std::int64_t pos = 0;               // element the next step reaches
    std::int64_t dim_size = 0;
    bool* at_end = nullptr;             // the indexer's shared flag
    index_sub* parent = nullptr;        // next outer level
    step_kind kind = step_kind::terminal;

    // One step; a level past its last element first carries into its parent and rewinds.
    void do_increment() {
        if (kind == step_kind::terminal) {
            *at_end = true;
            return;
        }
        if (pos > dim_size) {
            parent->do_increment();
            do_reset();
        }
        *offset += (kind == step_kind::plain) ? increment : it_map[static_cast<std::size_t>(pos - 1)];
        ++pos;
    }
    void do_reset() {
        *offset -= full_decrement;
        pos = 1;
    }
};

// Shared by counted references; made by indexer_init, freed by the last indexer_release.
struct indexer {
    std::int32_t ref_count = 1;
    std::int32_t ndim = 0;
    std::int64_t initial_offset = 1;
    std::int32_t nmemcontdim = 0;       // leading levels forming one contiguous block
    std::int64_t nmemcontel = 1;        // elements in that block
    std::int64_t nitertot = 0;          // elements in the walk
    vt::array1<std::int64_t> dims;
    vt::array1<index_sub> inds;         // 1..ndim+1; inds(ndim+1) is the terminal
    vt::array1<std::int64_t> increments;
    std::int64_t offset = 1;            // current position in the caller's flattened array
    bool at_end = false;
    // Lowest and highest positions the walk visits (0 when it visits none), so that a user can
    // check its view once instead of per element.
    std::int64_t min_offset = 0;
    std::int64_t max_offset = 0;

    indexer() = default;
    indexer(const indexer&) = delete;
    indexer& operator=(const indexer&) = delete;
};

// Makes a new indexer in the empty holder d. dims, offset and ntodo have one entry per
// dimension: extents, 1-based start positions and counts. maps_in (empty: none) is indexed by
// array dimension; loop_order_in (empty: 1..n) gives the dimension of each loop level;
// vec_offset is the position of the array's first element in a larger vector.
void indexer_init(indexer*& d, std::span<const std::int64_t> dims, std::span<const std::int64_t> offset,
                  std::span<const std::int64_t> ntodo, std::span<const mappings> maps_in = {},
                  std::span<const std::int32_t> loop_order_in = {},
                  std::optional<std::int64_t> vec_offset = std::nullopt);
void indexer_init(indexer*& d, std::span<const std::int32_t> dims, std::span<const std::int32_t> offset,
                  std::span<const std::int32_t> ntodo, std::span<const mappings> maps_in = {},
                  std::span<const std::int32_t> loop_order_in = {},
                  std::optional<std::int64_t> vec_offset = std::nullopt);

// Back to the first element.
void indexer_restart(indexer* d);

// d_out takes a counted reference to d_in (null d_in empties d_out).
void indexer_retain(indexer*& d_out, indexer* d_in);

// Drops the reference held by d; the last one frees the indexer. d is null afterwards.
void indexer_release(indexer*& d);

// Maps and start positions for indexer_init from the subset-map description of a request:
// nssmap(d) > 0 maps dimension d through that many subsets, < 0 adds the shifts of that many
// subsets, 0 leaves it plain. Subset numbers come from ssdecn, maps from ssmp at ssmpst(s),
// shifts from ssios(s) (all 1-based).
void process_mapping(std::int32_t acdim, std::span<const std::int32_t> nssmap, std::span<const std::int32_t> ssdecn,
                     std::span<const std::int64_t> ssmp, std::span<const std::int64_t> ssmpst,
                     std::span<const std::int64_t> ssios, std::span<const std::int64_t> stposarray,
                     std::span<const std::int64_t> numtousearray, std::vector<mappings>& mapping,
                     std::vector<std::int64_t>& offset);

}  // namespace indexing_types
