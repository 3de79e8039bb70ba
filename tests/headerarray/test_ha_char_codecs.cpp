// Character data-block codecs: trimming, golden bytes, record boundaries, reading into other
// string lengths, sparse blocks, counts and copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ha_codec_test_util.hpp"
#include "ha_test_util.hpp"
#include "headerarray/ha_char_codecs.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/ha_views.hpp"

using namespace ha_codec_test;
using ha_test::golden;
using ha_test::HaFile;

namespace {

// n fixed-length strings of length len, one after the other.
std::string fixed(const std::vector<std::string>& v, std::size_t len) {
    // Appending len blanks makes the string at least len long, so the cut gives exactly len
    // characters: "AB" at length 4 becomes "AB  ", and a longer string loses its tail.
    std::string out;
    for (const std::string& s : v) out += (s + std::string(len, ' ')).substr(0, len);
    return out;
}

using CharCodec = HaFile;

TEST_F(CharCodec, FixedStringsLoseTrailingBlanksOnly) {
    const std::string data = fixed({"AB", "", " AB"}, 4);
    // The character length is the first dimension and the strings are the second, so this walks 3
    // strings of 4 characters.
    ix_holder ix({4, 3});
    std::int64_t nnz;
    har_data_write_c_c::compute_sparsity_c(cview(data), *ix, nnz);
    // The all-blank string counts as empty, while " AB" counts because its leading blank does not
    // hide the letters.
    EXPECT_EQ(nnz, 2);
    for (bool sparse : {false, true}) {
        const char* fx = sparse ? "v3_sparse_c_3x4.hex" : "v3_full_c_3x4.hex";
        open_new();
        har_data_write_c_c::write_header_c_c(unit, cview(data), *ix, nnz, sparse);
        EXPECT_EQ(written(), golden(fx));
        // The reader is fed the golden bytes and not the writer's output, so an error made alike
        // in writer and reader cannot cancel out.
        open_with(golden(fx));
        // Nonblank contents beforehand mean that the blanks must come from the read, also for the
        // string a sparse block leaves out.
        std::string back = fixed({"xxxx", "yyyy", "zzzz"}, 4);
        har_data_write_c_c::read_header_c_c(unit, view(back), *ix, sparse, 4);
        EXPECT_EQ(back, data);
        vtio::close_unit(unit, false, msg);
    }
}

TEST_F(CharCodec, ReadIntoShorterAndLongerStrings) {
    const std::string data = fixed({"ABCDEFGHIJKL", "SHORT", ""}, 12);
    ix_holder ix({12, 3});
    open_new();
    // The nonzero count of 0 has no effect here, since a full block stores all three strings.
    har_data_write_c_c::write_header_c_c(unit, cview(data), *ix, 0, false);
    const std::string bytes = written();
    struct Case { std::int64_t len; std::vector<std::string> want; };
    const Case cases[] = {{8, {"ABCDEFGH", "SHORT", ""}}, {20, {"ABCDEFGHIJKL", "SHORT", ""}}};
    for (const Case& c : cases) {
        open_with(bytes);
        // The target has its own string length, while the last argument of the read stays 12, the
        // length in the block. At 8 the first string is cut to "ABCDEFGH"; at 20 it is padded with
        // blanks.
        ix_holder into({c.len, 3});
        std::string back(static_cast<std::size_t>(3 * c.len), '?');
        har_data_write_c_c::read_header_c_c(unit, view(back), *into, false, 12);
        EXPECT_EQ(back, fixed(c.want, static_cast<std::size_t>(c.len)));
        vtio::close_unit(unit, false, msg);
    }
}

TEST_F(CharCodec, RecordBoundariesOfTwelveCharacterStrings) {
    struct Case { std::int64_t nstr; bool sparse; std::vector<std::int64_t> counts; };
    // A full entry takes 4 + 12 = 16 bytes and a sparse one 12 + 12 = 24. The counts 1874 and 1249
    // are the largest that fit one record, and one string more opens a second record with a count
    // of 1.
    const Case cases[] = {{1874, false, {1874}}, {1875, false, {1874, 1}}, {1249, true, {1249}}, {1250, true, {1249, 1}}};
    for (const Case& c : cases) {
        // Without blanks no string is trimmed, so the stored lengths are all 12 and the record
        // lengths can be computed.
        const std::string data(static_cast<std::size_t>(12 * c.nstr), 'A');
        ix_holder ix({12, c.nstr});
        open_new();
        har_data_write_c_c::write_header_c_c(unit, cview(data), *ix, c.nstr, c.sparse);
        const auto recs = block_records(written());
        // The loop below indexes c.counts by record number, so a differing number of records has
        // to end the test here.
        ASSERT_EQ(recs.size(), c.counts.size());
        std::int64_t first = 1;
        for (std::size_t k = 0; k < recs.size(); ++k) {
            EXPECT_EQ(recs[k].n, c.counts[k]);
            // The records-left field includes the record itself: with two records it reads 2, then
            // 1.
            EXPECT_EQ(recs[k].nrec, static_cast<std::int64_t>(recs.size() - k));
            // First indices count from 1 over the entire block, so for 1875 strings the second
            // record starts at 1875.
            EXPECT_EQ(recs[k].first, first);
            EXPECT_EQ(recs[k].len, 32 + (c.sparse ? 12 : 4) * c.counts[k] + 12 * c.counts[k]);
            first += c.counts[k];
        }
    }
}

TEST_F(CharCodec, AllBlankSparseBlockReadsBackAsBlanks) {
    const std::string data(40, ' ');
    ix_holder ix({4, 10});
    open_new();
    har_data_write_c_c::write_header_c_c(unit, cview(data), *ix, 0, true);
    const std::string bytes = written();
    // With no string stored, the block is the same empty record that the numeric codecs write.
    EXPECT_EQ(bytes, golden("v3_empty.hex"));
    open_with(bytes);
    std::string back(40, 'x');
    har_data_write_c_c::read_header_c_c(unit, view(back), *ix, true, 4);
    EXPECT_EQ(back, data);
}

TEST_F(CharCodec, VariableLengthStringsKeepTheirLengths) {
    const std::vector<str> data{str("ab"), str(""), str("  ")};
    ix_holder ix({3});
    std::int64_t nnz;
    std::int32_t max_len;
    har_data_write_s_c::compute_sparsity_s(ha_view<const str>(data.data(), 3), *ix, nnz, max_len);
    // Here the length decides and not the contents: the string of two blanks is stored, and only
    // the one of length zero is left out.
    EXPECT_EQ(nnz, 2);
    EXPECT_EQ(max_len, 2);
    for (bool sparse : {false, true}) {
        open_new();
        har_data_write_s_c::write_header_s_c(unit, ha_view<const str>(data.data(), 3), *ix, nnz, sparse, max_len);
        const std::string bytes = written();
        const auto recs = block_records(bytes);
        ASSERT_EQ(recs.size(), 1u);
        // Both layouts carry 4 characters behind 32 bytes of fields. The full block adds a 4-byte
        // length for three strings, 12 in all; the sparse one adds 8 + 4 bytes for two strings, 24
        // in all.
        EXPECT_EQ(recs[0].len, sparse ? 32 + 24 + 4 : 32 + 12 + 4);
        open_with(bytes);
        // The old contents have to go even for the empty string, which has no entry in the sparse
        // block.
        std::vector<str> back{str("x"), str("y"), str("z")};
        har_data_write_s_c::read_header_c_s(unit, ha_view<str>(back.data(), 3), *ix, sparse, max_len);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(back[k].chars(), data[k].chars()) << k;
        vtio::close_unit(unit, false, msg);
    }
    // Fixed-length strings read into variable-length ones do not get their blanks back.
    open_with(golden("v3_full_c_3x4.hex"));
    std::vector<str> back(3);
    har_data_write_s_c::read_header_c_s(unit, ha_view<str>(back.data(), 3), *ix, false, 4);
    EXPECT_EQ(back[0].chars(), "AB");
    EXPECT_EQ(back[1].chars(), "");
    EXPECT_EQ(back[2].chars(), " AB");
}

TEST(HaCharCopy, CharactersAndStrings) {
    const std::string src = fixed({"AB", "CD", "EF"}, 2);  // 2 x 3 characters
    std::string out(6, '.');
    const std::vector<std::int32_t> nssmap{0, 0};
    // The copy takes both characters of columns 2 and 3, "CD" and "EF". With "nogaps" they are
    // packed from output position 1, and the last two characters stay untouched.
    const std::vector<std::int64_t> dims{2, 3}, count{2, 2}, start{1, 2};
    har_data_write_c_c::copy_header_c_c(2, "nogaps", nssmap, {}, {}, {}, {}, count, dims, start, cview(src), dims, 6,
                                        1, view(out));
    EXPECT_EQ(out, "CDEF..");
    const std::vector<str> s{str("one"), str("two")};
    std::vector<str> o(2);
    const std::vector<std::int32_t> nss{0};
    const std::vector<std::int64_t> d1{2};
    har_data_write_s_c::copy_header_s_s(1, "gaps", nss, {}, {}, {}, {}, d1, d1, std::vector<std::int64_t>{1},
                                        ha_view<const str>(s.data(), 2), d1, 2, 1, ha_view<str>(o.data(), 2));
    EXPECT_EQ(o[1].chars(), "two");
}

using CharCodecDeath = HaFile;

// Each stop ends the process, so it runs in a child of EXPECT_EXIT. The child sends terminal
// output to stderr, because that is where the expected text is looked for.
TEST_F(CharCodecDeath, FaultyCharacterBlocksStop) {
    // A stored string longer than the block's string length; a block shorter than the array.
    struct Case { std::int32_t max_len; std::int64_t nstr; const char* text; };
    // The fixture stores " AB" with three characters, too long for an announced length of 2. The
    // second case asks for four strings where the block has three.
    const Case cases[] = {{2, 3, "longer than the block's string length"}, {4, 4, "fewer values than the array"}};
    for (const Case& c : cases) {
        EXPECT_EXIT(
            ([&] {
                vt_test::terminal_to_stderr();
                open_with(golden("v3_full_c_3x4.hex"));
                ix_holder ix({4, c.nstr});
                std::string back(static_cast<std::size_t>(4 * c.nstr), ' ');
                har_data_write_c_c::read_header_c_c(unit, view(back), *ix, false, c.max_len);
            }()),
            ::testing::ExitedWithCode(4), c.text);
    }
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            open_new();
            // Three characters against an announced length of 2: the writer has to refuse the
            // string just as the reader does.
            const std::vector<str> s{str("abc")};
            ix_holder ix({1});
            har_data_write_s_c::write_header_s_c(unit, ha_view<const str>(s.data(), 1), *ix, 1, false, 2);
        }()),
        ::testing::ExitedWithCode(4), "write_header_s_c_full(.|\n)*longer than the block's string length");
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            const std::vector<str> s{str("a")};
            std::vector<str> o(1);
            const std::vector<std::int32_t> nss{0};
            const std::vector<std::int64_t> d1{1};
            // "gap" is neither "gaps" nor "nogaps". The counts are positive, so the style does
            // matter here.
            har_data_write_s_c::copy_header_s_s(1, "gap", nss, {}, {}, {}, {}, d1, d1, d1,
                                                ha_view<const str>(s.data(), 1), d1, 1, 1, ha_view<str>(o.data(), 1));
        }()),
        ::testing::ExitedWithCode(4), "copy_Header_s_c(.|\n)*Invalid Copy Style");
}

}  // namespace
