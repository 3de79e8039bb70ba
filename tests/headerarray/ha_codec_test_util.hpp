// Helpers of the codec tests: indexers over whole or partial arrays, and the records of a block.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "headerarray/indexer.hpp"

namespace ha_codec_test {

// An indexer owned by the test.
struct ix_holder {
    indexing_types::indexer* p = nullptr;
    ix_holder(std::vector<std::int64_t> dims, std::vector<std::int64_t> offset, std::vector<std::int64_t> ntodo) {
        indexing_types::indexer_init(p, dims, offset, ntodo);
    }
    // The whole array.
    explicit ix_holder(std::vector<std::int64_t> dims)
        : ix_holder(dims, std::vector<std::int64_t>(dims.size(), 1), dims) {}
    ~ix_holder() { indexing_types::indexer_release(p); }
    indexing_types::indexer& operator*() { return *p; }
};

// The fixed fields of one block record as found in a file.
struct rec_fields {
    std::int32_t len;
    std::int64_t nrec, n, first;
    bool operator==(const rec_fields&) const = default;
};

// Splits the bytes of a file of block records into their fixed fields.
inline std::vector<rec_fields> block_records(const std::string& bytes) {
    std::vector<rec_fields> out;
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        rec_fields r{};
        std::memcpy(&r.len, bytes.data() + at, 4);
        if (r.len >= 32) {
            std::memcpy(&r.nrec, bytes.data() + at + 12, 8);
            std::memcpy(&r.n, bytes.data() + at + 20, 8);
            std::memcpy(&r.first, bytes.data() + at + 28, 8);
        }
        out.push_back(r);
        at += static_cast<std::size_t>(r.len) + 8;
    }
    return out;
}

}  // namespace ha_codec_test
