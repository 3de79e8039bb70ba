// Version-3 data blocks: record sizes, record counts and the fixed fields of every block record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ha_v3_block {

// Bytes of the fixed fields after the leading length: 8 blanks, records left, count, first index.
inline constexpr std::int32_t fields_bytes = 32;
// Leading length plus the fixed fields: where positions or values begin in a whole record.
inline constexpr std::size_t head_bytes = 4 + fields_bytes;
// Width of a position in a sparse record.
inline constexpr std::int32_t pos_bytes = 8;

// Values one numeric record may carry on reading (writers stay at 7996 and 3996).
inline constexpr std::int64_t full_read_capacity = 10000;
inline constexpr std::int64_t sparse_read_capacity = 5000;

// Values per record when writing: full max(1, min(M-4, writesize)), sparse max(1, min(M/2-4, nnz)).
inline std::int64_t full_maxwrt(std::int64_t m, std::int64_t writesize) {
    std::int64_t cap = m - 4;
    std::int64_t v = writesize < cap ? writesize : cap;
    return v > 1 ? v : 1;
}
inline std::int64_t sparse_maxwrt(std::int64_t m, std::int64_t nnon_zero) {
    std::int64_t cap = m / 2 - 4;
    std::int64_t v = nnon_zero < cap ? nnon_zero : cap;
    return v > 1 ? v : 1;
}

// Records of a block: full (max(writesize-1, 0) div maxwrt) + 1; sparse max(1, (nnz-1) div maxwrt + 1).
inline std::int64_t full_nrec(std::int64_t writesize, std::int64_t maxwrt) {
    return (writesize - 1 > 0 ? writesize - 1 : 0) / maxwrt + 1;
}
inline std::int64_t sparse_nrec(std::int64_t nnon_zero, std::int64_t maxwrt) {
    std::int64_t n = (nnon_zero - 1) / maxwrt + 1;
    return n > 1 ? n : 1;
}

// The fixed fields of a record as read.
struct record_head {
    std::int32_t len = 0;      // leading length
    char blanks[8] = {};
    std::int64_t nrec = 0;     // records left, this one included
    std::int64_t n = 0;        // values (or strings) in this record
    std::int64_t first = 0;    // index of the record's first value in the block
};

// Writes the leading length and the fixed fields into the first head_bytes bytes of rec.
inline void put_head(std::byte* rec, std::int32_t len, std::int64_t nrec, std::int64_t n, std::int64_t first) {
    std::memcpy(rec, &len, 4);
    std::memset(rec + 4, ' ', 8);
    std::memcpy(rec + 12, &nrec, 8);
    std::memcpy(rec + 20, &n, 8);
    std::memcpy(rec + 28, &first, 8);
}

// Decodes the first head_bytes bytes of a record.
inline record_head get_head(const std::byte* rec) {
    record_head h;
    std::memcpy(&h.len, rec, 4);
    std::memcpy(h.blanks, rec + 4, 8);
    std::memcpy(&h.nrec, rec + 12, 8);
    std::memcpy(&h.n, rec + 20, 8);
    std::memcpy(&h.first, rec + 28, 8);
    return h;
}

}  // namespace ha_v3_block
