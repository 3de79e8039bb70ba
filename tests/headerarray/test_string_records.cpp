// Old-layout 1C blocks of fixed-length strings as the string writer lays them out: records that
// go out straight from the caller's characters, records filled in place, both within one block,
// names padded or cut to the length written, an empty block, and several blocks one after
// another in one file. The bytes are compared with records built field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ha_codec_test_util.hpp"
#include "ha_test_util.hpp"
#include "headerarray/data_container.hpp"
#include "headerarray/header_records.hpp"
#include "headerarray/putheaders_v1.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace string_records_test {

using data_container_types::data_args;
using header_info_types::header_info;

std::string i32_bytes(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The 1C records of these strings, each already L characters: P = 29996 / L strings a record and
// the last what is left; each payload is four blanks, the records left, the total, the strings
// in this record, then their characters. No strings at all: one record saying so.
std::string expected_block(const std::vector<std::string>& s, std::size_t L) {
    const auto total = static_cast<std::int32_t>(s.size());
    auto framed = [](const std::string& p) {
        const std::string len = i32_bytes(static_cast<std::int32_t>(p.size()));
        return len + p + len;
    };
    if (total == 0) return framed("    " + i32_bytes(1) + i32_bytes(0) + i32_bytes(0));
    const std::int32_t per = std::min<std::int32_t>(total, static_cast<std::int32_t>(29996 / L));
    std::int32_t left = (total + per - 1) / per;
    std::string out;
    for (std::int32_t at = 0; at < total; at += per) {
        const std::int32_t n = std::min(per, total - at);
        std::string p = "    " + i32_bytes(left--) + i32_bytes(total) + i32_bytes(n);
        for (std::int32_t k = at; k < at + n; ++k) p += s[static_cast<std::size_t>(k)];
        out += framed(p);
    }
    return out;
}

// Name k of a block: of 1 up to w characters, blank-padded to w.
std::string name_of(std::int64_t k, std::size_t w) {
    std::string n = "N" + std::to_string(k) + std::string(static_cast<std::size_t>(k % 23), 'x');
    n.resize(std::min(n.size(), w - static_cast<std::size_t>(k % 2)));
    n.resize(w, ' ');
    return n;
}

// A sub-header over count names of w characters side by side (the caller keeps the characters).
header_info* fixed_names(std::vector<char>& chars, std::int32_t w, std::int32_t count) {
    header_info* h = nullptr;
    header_info_types::header_info_init(h);
    data_args a;
    a.cdat = data_container_types::fixed_strings{chars.data(), w, count};
    a.data_dim = std::vector<std::int32_t>{count};
    a.c_len = w;
    header_info_types::set_header_data(h, true, a);
    return h;
}

struct StringRecords : ha_test::HaFile {
    void SetUp() override {
        HaFile::SetUp();
        vtbas1_variables::reset();
    }
};

// Names of w characters written at L: as many as L (sent from the names), shorter ones padded
// (names and paddings of each of the inline copies' lengths, and longer ones; to the element-name
// field of 12 from every width below it), longer ones cut; blocks of one record, of whole records
// only and with a short last one; all of them one after another in one file.
TEST_F(StringRecords, FixedNamesPaddedOrCutToTheLengthWritten) {
    struct block_case {
        std::int32_t count, w, L;
    };
    const block_case cases[] = {{5000, 12, 12}, {4998, 12, 12}, {1, 12, 12},  {6000, 8, 12}, {6000, 13, 16},
                                {5000, 5, 12},  {3000, 2, 12},  {3000, 20, 12}, {2000, 20, 30}, {1000, 3, 40}, {40000, 1, 1},
                                {0, 12, 12},
                                // every width below the element-name field, padded to it
                                {2600, 1, 12}, {2499, 3, 12}, {2500, 4, 12}, {4998, 6, 12}, {7, 7, 12}, {2498, 9, 12},
                                {300, 10, 12}, {5100, 11, 12}};
    std::vector<std::vector<char>> held;
    std::vector<header_info*> headers;
    std::string expect;
    for (const block_case& c : cases) {
        std::vector<char> chars;
        std::vector<std::string> out;
        for (std::int32_t k = 0; k < c.count; ++k) {
            const std::string n = name_of(k, static_cast<std::size_t>(c.w));
            chars.insert(chars.end(), n.begin(), n.end());
            std::string o = n.substr(0, static_cast<std::size_t>(std::min(c.w, c.L)));
            o.resize(static_cast<std::size_t>(c.L), ' ');
            out.push_back(o);
        }
        if (chars.empty()) chars.push_back(' ');
        held.push_back(std::move(chars));
        headers.push_back(fixed_names(held.back(), c.w, c.count));
        expect += expected_block(out, static_cast<std::size_t>(c.L));
    }
    open_new();
    for (std::size_t i = 0; i < headers.size(); ++i) putheaders_v1::write_header_1c_s(unit, *headers[i], cases[i].L);
    const std::string got = written();
    EXPECT_EQ(got.size(), expect.size());
    EXPECT_TRUE(got == expect) << "first difference at byte "
                               << std::mismatch(got.begin(), got.end(), expect.begin(), expect.end()).first - got.begin();
    for (header_info* h : headers) header_info_types::header_info_release(h);
}

// Strings chosen from a larger array arrive in runs (one column of rows at a time) that do not
// end where records do: a record that a run fills whole goes out from the array, the rest are
// filled from the end of one run and the start of the next; the records are the chosen strings
// in order.
TEST_F(StringRecords, RunsAcrossRecordsOfASelection) {
    const std::int64_t L = 12, rows = 5000, cols = 3, from = 2, take = 3999;
    std::vector<char> chars;
    for (std::int64_t k = 0; k < rows * cols; ++k) {
        const std::string n = name_of(k, static_cast<std::size_t>(L));
        chars.insert(chars.end(), n.begin(), n.end());
    }
    std::vector<std::string> chosen;
    for (std::int64_t c = 0; c < cols; ++c)
        for (std::int64_t r = from - 1; r < from - 1 + take; ++r) chosen.push_back(name_of(c * rows + r, static_cast<std::size_t>(L)));
    ha_codec_test::ix_holder ix({L, rows, cols}, {1, from, 1}, {L, take, cols});
    header_info* h = nullptr;
    header_info_types::header_info_init(h);
    data_args a;
    a.cdat = data_container_types::fixed_strings{chars.data(), static_cast<std::int32_t>(L), rows * cols};
    a.index = ix.p;
    a.c_len = static_cast<std::int32_t>(L);
    header_info_types::set_header_data(h, true, a);
    open_new();
    putheaders_v1::write_header_1c(unit, *h);
    EXPECT_TRUE(written() == expected_block(chosen, static_cast<std::size_t>(L)));
    header_info_types::header_info_release(h);
}

}  // namespace string_records_test
