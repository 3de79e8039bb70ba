// Numeric data-block codecs: golden bytes, record boundaries, conversions, stored values,
// faulty blocks and copies.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "ha_codec_test_util.hpp"
#include "ha_test_util.hpp"
#include "headerarray/ha_codec.hpp"
#include "headerarray/ha_codecs.hpp"
#include "headerarray/ha_codecs_v1.hpp"
#include "headerarray/ha_record_checks.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/ha_views.hpp"

using namespace ha_codec_test;
using ha_test::golden;
using ha_test::HaFile;

namespace {

const float fnan = std::numeric_limits<float>::quiet_NaN();
const double dinf = std::numeric_limits<double>::infinity();


// ---- formulas and conversions ---------------------------------------------------------------

TEST(HaBlockFormulas, RecordSizesAndCounts) {
    struct Case { std::int64_t count; bool sparse; std::int64_t maxwrt, nrec; };
    // With 8000 as the record size, a full record takes at most 7996 values and a sparse one 3996.
    // Smaller counts give a limit equal to the count, but at least 1, so an empty block still has
    // one record. For 10000 values the split is 7996 + 2004.
    const Case cases[] = {
        {0, false, 1, 1},       {1, false, 1, 1},       {7996, false, 7996, 1}, {7997, false, 7996, 2},
        {10000, false, 7996, 2}, {0, true, 1, 1},        {3996, true, 3996, 1},  {3997, true, 3996, 2},
        {4000, true, 3996, 2},
    };
    for (const Case& c : cases) {
        const std::int64_t maxwrt =
            c.sparse ? ha_v3_block::sparse_maxwrt(8000, c.count) : ha_v3_block::full_maxwrt(8000, c.count);
        const std::int64_t nrec =
            c.sparse ? ha_v3_block::sparse_nrec(c.count, maxwrt) : ha_v3_block::full_nrec(c.count, maxwrt);
        EXPECT_EQ(maxwrt, c.maxwrt) << c.count;
        EXPECT_EQ(nrec, c.nrec) << c.count;
    }
}

TEST(HaConversions, RealToIntegerRoundsHalvesAwayFromZeroOrRefuses) {
    struct Case { double x; bool fits; std::int32_t want; };
    // Range is judged after rounding: 2147483647.0 fits, but 2147483647.5 would become 2147483648
    // and is refused. The value 0.49999999 must be rounded as a double, since as a float it is 0.5
    // and would give 1. Infinities and NaN are refused too.
    const Case cases[] = {
        {2.5, true, 3},          {-2.5, true, -3},   {0.5, true, 1},  {-0.3, true, 0},
        {0.49999999, true, 0},   {123456789.0, true, 123456789},   {2147483647.0, true, 2147483647},
        {-2147483648.0, true, std::numeric_limits<std::int32_t>::min()},
        {2147483647.5, false, 0}, {-2147483648.5, false, 0}, {1.0e10, false, 0},
        {dinf, false, 0},        {-dinf, false, 0},  {std::nan(""), false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t out = 0;
        EXPECT_EQ(ha_codec::round_to_int32(c.x, out), c.fits) << c.x;
        // After a refusal the output value is not looked at, so these cases promise nothing about
        // what it holds.
        if (c.fits) {
            EXPECT_EQ(out, c.want) << c.x;
        }
    }
    std::int32_t out = 0;
    // 2147483520 is 2^31 - 128, the largest float below 2^31, so it is the last single-precision
    // value that still fits.
    EXPECT_TRUE(ha_codec::round_to_int32(2147483520.0f, out));
    EXPECT_EQ(out, 2147483520);
    EXPECT_FALSE(ha_codec::round_to_int32(3.0e9f, out));
}

TEST(HaConversions, IntegerToRealTiesToEvenAndDoubleToFloatNearest) {
    float f = 0;
    // 16777217 is 2^24 + 1, the first integer a float cannot hold. It lies midway between 16777216
    // and 16777218 and goes to the one with the even mantissa.
    ha_codec::convert<ha_codec::kind_i, ha_codec::kind_r>(16777217, f);
    EXPECT_EQ(f, 16777216.0f);
    ha_codec::convert<ha_codec::kind_i, ha_codec::kind_r>(16777219, f);
    EXPECT_EQ(f, 16777220.0f);  // tie between ...218 and ...220 goes to the even mantissa
    // The nearest float to the largest 4-byte integer is 2^31, so converting it back would no
    // longer fit.
    ha_codec::convert<ha_codec::kind_i, ha_codec::kind_r>(2147483647, f);
    EXPECT_EQ(f, 2147483648.0f);
    double d = 0;
    ha_codec::convert<ha_codec::kind_i, ha_codec::kind_d>(16777217, d);
    EXPECT_EQ(d, 16777217.0);
    ha_codec::convert<ha_codec::kind_d, ha_codec::kind_r>(3.0e38, f);
    EXPECT_EQ(f, 3.0e38f);
    // A double beyond the float range turns into infinity and does not stop the program, unlike a
    // real that does not fit an integer.
    ha_codec::convert<ha_codec::kind_d, ha_codec::kind_r>(1.0e39, f);
    EXPECT_TRUE(std::isinf(f) && f > 0);
    ha_codec::convert<ha_codec::kind_r, ha_codec::kind_d>(0.1f, d);
    // Widening is exact: the double shows the value that 0.1f really has, not 0.1 itself.
    EXPECT_EQ(d, 0.100000001490116119384765625);
}

TEST(HaSparseChoice, StrictlyAboveTheFractionInSinglePrecision) {
    // The choice depends on global settings, so the test starts from the defaults and puts them
    // back at the end for the tests that follow.
    vtbas1_variables::reset();
    EXPECT_FLOAT_EQ(ha_sparsity(3, 10), 0.7f);
    EXPECT_TRUE(ha_choose_sparse(ha_sparsity(3, 10)));
    EXPECT_FALSE(ha_choose_sparse(ha_sparsity(6, 10)));  // 1 - 0.6f is just below 0.4f
    // An array without elements has a sparsity of 0, so there is no division by zero and the block
    // is written full.
    EXPECT_EQ(ha_sparsity(0, 0), 0.0f);
    vtbas1_variables::writesparseha = false;
    // With sparse writing switched off, even an array of nothing but zeros is written full.
    EXPECT_FALSE(ha_choose_sparse(ha_sparsity(0, 10)));
    vtbas1_variables::reset();
}

// The count at which a block turns full, for the settings a run may have: every count below it
// is written sparse, it and every count above full (beyond the elements: always sparse).
TEST(HaSparseChoice, FullFromIsTheFirstFullCount) {
    struct Setting { bool on; float fraction; };
    // The ends are covered on purpose. With the switch off the threshold is 0, as even a count of
    // 0 is full. With a fraction of -1 it is n + 1, since a sparsity of 0 still lies above -1 and
    // no count is full.
    const Setting settings[] = {{true, 0.4f}, {false, 0.4f}, {true, 0.0f}, {true, 0.99f}, {true, -1.0f}};
    // Sizes above 2^24 matter because single precision cannot tell neighbouring counts apart
    // there, so a threshold worked out by plain arithmetic could be off by some counts.
    const std::int64_t sizes[] = {0, 1, 2, 3, 10, 1000, 65537, 300000, 123456789, 2147483647};
    for (const Setting& st : settings) {
        vtbas1_variables::writesparseha = st.on;
        vtbas1_variables::sparsehamaxfraction = st.fraction;
        for (std::int64_t n : sizes) {
            const std::int64_t c = ha_full_from(n);
            // This asks the same two functions that decide for a single count, so ha_full_from is
            // held to their rounding. Asking at c, c - 1 and n is enough if the sparsity falls as
            // the count grows.
            auto full = [&](std::int64_t k) { return !ha_choose_sparse(ha_sparsity(k, n)); };
            ASSERT_GE(c, 0) << n;
            ASSERT_LE(c, n + 1) << n;
            if (c <= n) {
                EXPECT_TRUE(full(c)) << n << " " << st.fraction;
            }
            if (c > 0) {
                EXPECT_FALSE(full(c - 1)) << n << " " << st.fraction;
            }
            // The bound above leaves n + 1 as the one value here, which means that even an array
            // without a single zero is written sparse.
            if (c > n) {
                EXPECT_FALSE(full(n)) << n;
            }
        }
    }
    vtbas1_variables::reset();
}

// ---- golden bytes and round trips -----------------------------------------------------------

struct Codec : HaFile {
    // Reading a block of reals from these bytes into an array of n ends in the stop (exit 4)
    // whose message the regex finds; `at` names the damage.
    void expect_read_stops(const std::string& bytes, indexing_types::indexer& ix, std::size_t n, bool sparse,
                           const char* regex, std::size_t at) {
        // The read runs in a child process. If it returns without stopping, exit(0) ends the child
        // with a code other than 4, and the expectation fails.
        EXPECT_EXIT(
            ({
                vt_test::terminal_to_stderr();
                open_with(bytes);
                std::vector<float> dest(n);
                har_data_write_r_r::read_header_r_r(unit, view(dest), ix, sparse);
                std::exit(0);
            }),
            ::testing::ExitedWithCode(4), regex)
            << at;
    }
};

TEST_F(Codec, RealBlocksFullAndSparseByteForByte) {
    const std::vector<float> data{1.0f, 0.0f, -2.5f};
    std::int64_t nnz = 0;
    {
        ix_holder ix({3});
        har_data_write_r_r::compute_sparsity_r(cview(data), *ix, nnz);
    }
    // The zero in the middle is not counted, so the sparse block stores the values at positions 1
    // and 3.
    EXPECT_EQ(nnz, 2);
    for (bool sparse : {false, true}) {
        open_new();
        ix_holder ix({3});
        har_data_write_r_r::write_header_r_r(unit, cview(data), *ix, nnz, sparse);
        EXPECT_EQ(written(), golden(sparse ? "v3_sparse_r_3.hex" : "v3_full_r_3.hex"));

        open_with(golden(sparse ? "v3_sparse_r_3.hex" : "v3_full_r_3.hex"));
        // The nines make sure that the sparse read itself writes the zero for position 2, which
        // has no entry in the block.
        std::vector<float> back{9, 9, 9};
        har_data_write_r_r::read_header_r_r(unit, view(back), *ix, sparse);
        EXPECT_EQ(back, data);
        // Stream positions count from 1, so a fully read file leaves the unit at its size + 1. The
        // sparse file is 12 bytes longer: two entries of 8 + 4 bytes against three values of 4.
        EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(golden("v3_full_r_3.hex").size() +
                                                                             (sparse ? 12 : 0)) + 1);
        vtio::close_unit(unit, false, msg);
    }
}

TEST_F(Codec, DoubleFullBlockKeepsNegativeZero) {
    const std::vector<double> data{0.5, -0.0};
    open_new();
    ix_holder ix({2});
    // A full block copies values as they are, so the sign of -0.0 reaches the file. The nonzero
    // count of 0 is not needed for this layout.
    har_data_write_d_d::write_header_d_d(unit, cview(data), *ix, 0, false);
    EXPECT_EQ(written(), golden("v3_full_d_2.hex"));
}

TEST_F(Codec, EmptyViewWritesTheEmptyRecordAndReadsIt) {
    const std::vector<float> none;
    for (bool sparse : {false, true}) {
        open_new();
        // A single zero extent empties the whole walk, whatever the other extent is. Full and
        // sparse then write the same record.
        ix_holder ix({0, 3});
        har_data_write_r_r::write_header_r_r(unit, cview(none), *ix, 0, sparse);
        EXPECT_EQ(written(), golden("v3_empty.hex"));
        // The reader takes the block's record, so that what follows it is read next.
        open_with(golden("v3_empty.hex"));
        std::vector<float> dest;
        har_data_write_r_r::read_header_r_r(unit, view(dest), *ix, sparse);
        // Were the record left unread, whatever reads next would take this record for its own.
        EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(golden("v3_empty.hex").size()) + 1);
        vtio::close_unit(unit, false, msg);
    }
    // A block with values does not fit an array without elements.
    EXPECT_EXIT(
        ({
            vt_test::terminal_to_stderr();
            open_with(golden("v3_full_r_3.hex"));
            ix_holder ix({3, 0});
            std::vector<float> dest;
            har_data_write_r_r::read_header_r_r(unit, view(dest), *ix, false);
        }),
        ::testing::ExitedWithCode(4), "E-Data block holds more values than the array");
}

// A block of many records: those that follow the first are read in groups straight into the
// array, each still checked; a block whose records differ in size reads record by record.
TEST_F(Codec, ManyRecordsReadInGroupsAndCheckedOneByOne) {
    // Five full records and a sixth of three values. The largest value is 39983, well below 2^24,
    // so the floats are exact and a value put in the wrong place shows up.
    std::vector<float> v(7996 * 5 + 3);
    std::iota(v.begin(), v.end(), 1.0f);
    open_new();
    ix_holder ix({static_cast<std::int64_t>(v.size())});
    har_data_write_r_r::write_header_r_r(unit, cview(v), *ix, 0, false);
    const std::string bytes = written();
    open_with(bytes);
    std::vector<float> back(v.size());
    har_data_write_r_r::read_header_r_r(unit, view(back), *ix, false);
    EXPECT_EQ(back, v);
    EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(bytes.size()) + 1);
    vtio::close_unit(unit, false, msg);

    // Records of 3, 3, 2, 3 and 1 values.
    std::string odd;
    std::int64_t first = 1;
    // The second and third records differ in size, so the block cannot be read as equal groups and
    // the reader has to go by each record's own count.
    const std::vector<std::int64_t> sizes{3, 3, 2, 3, 1};
    for (std::size_t r = 0; r < sizes.size(); ++r) {
        const std::int64_t n = sizes[r], left = static_cast<std::int64_t>(sizes.size() - r);
        // The length covers 8 blank bytes, the records left, the count and the first index, 8
        // bytes each and 32 in all, plus 4 bytes a value. The same length is repeated behind the
        // values.
        const std::int32_t len = static_cast<std::int32_t>(32 + 4 * n);
        odd.append(reinterpret_cast<const char*>(&len), 4).append(8, ' ');
        odd.append(reinterpret_cast<const char*>(&left), 8).append(reinterpret_cast<const char*>(&n), 8);
        odd.append(reinterpret_cast<const char*>(&first), 8);
        for (std::int64_t k = 0; k < n; ++k) {
            // Every value equals its position in the block, so the expected array is simply 1 to
            // 12.
            const float x = static_cast<float>(first + k);
            odd.append(reinterpret_cast<const char*>(&x), 4);
        }
        odd.append(reinterpret_cast<const char*>(&len), 4);
        first += n;
    }
    open_with(odd);
    ix_holder ix12({12});
    std::vector<float> twelve(12, 0.0f);
    har_data_write_r_r::read_header_r_r(unit, view(twelve), *ix12, false);
    EXPECT_EQ(twelve, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    vtio::close_unit(unit, false, msg);

    // Damage in the third record: records left, count, blank field, trailing length.
    const std::size_t rec = 32 + 4 * 7996 + 8, third = 2 * rec;
    // Offsets within a record: the length takes bytes 0 to 3, the blanks 4 to 11, the records left
    // 12 to 19 and the count 20 to 27; the repeated length is the last four bytes. Damaging the
    // third record tests the group reads, not the read of the first.
    for (const std::size_t at : {third + 12, third + 20, third + 5, third + rec - 4}) {
        std::string bad = bytes;
        // An exclusive or with a nonzero mask changes the byte whatever it held; a blank, 0x20,
        // becomes 0x31.
        bad[at] = static_cast<char>(bad[at] ^ 0x11);
        expect_read_stops(bad, *ix, v.size(), false, "Encountered error while reading file", at);
    }
}

// Groups of records laid out alike, read hundreds per system read straight into an array:
// from a position inside the unit's window and across several system reads, each group judged
// in order; the first refused, and a group cut by the end of the file, are left unread at the
// unit's position.
TEST_F(Codec, AlikeGroupsReadAcrossWindowAndSystemReads) {
    constexpr std::int32_t groups = 1000;
    constexpr std::size_t pre = 8, vb = 12, post = 4, group = pre + vb + post;
    // Four bytes ahead of the first group put every group off the start of the file, so the reader
    // has to begin at the unit's position and not at byte 1.
    std::string bytes = "lead";
    for (std::int32_t g = 0; g < groups; ++g) {
        // The group's number stands in front as g and -g and behind as g, so the check can tell a
        // group read from the wrong place as well as a damaged one.
        const std::int32_t head[2] = {g, -g};
        const float vals[3] = {static_cast<float>(g), 0.5f, static_cast<float>(-g)};
        bytes.append(reinterpret_cast<const char*>(head), pre).append(reinterpret_cast<const char*>(vals), vb);
        bytes.append(reinterpret_cast<const char*>(&g), post);
    }
    struct read_case {
        const char* what;
        std::size_t damaged;  // group whose trailing field is wrong (groups: none)
        std::size_t keep;     // bytes of the file kept
        std::int64_t taken;
    };
    // Group numbers count from 0, so refusing group 700 leaves exactly 700 taken. The cut keeps
    // 600 whole groups and 10 bytes of the next, its 8 leading bytes and 2 bytes of values.
    const read_case cases[] = {
        {"whole", groups, bytes.size(), groups},
        {"group 700 refused", 700, bytes.size(), 700},
        {"group 341 refused", 341, bytes.size(), 341},
        {"cut inside group 600", groups, 4 + 600 * group + 10, 600},
    };
    for (const read_case& c : cases) {
        std::string b = bytes.substr(0, c.keep);
        // The mask hits the first byte of the trailing field, so the leading fields and the values
        // of that group stay right and just the last comparison fails. A damaged number equal to
        // groups means none.
        if (c.damaged < groups) b[4 + c.damaged * group + pre + vb] ^= 0x40;
        open_with(b);
        char lead[4];
        ASSERT_EQ(vtio::stream_read(unit, 1, lead, 4, msg), 0);  // the window now holds what follows
        // The array has three floats for each group and is filled with nines, so values that were
        // not read cannot pass for read ones.
        std::vector<float> dst(3 * groups, 9.0f);
        std::int32_t next = 0;
        bool regular = true;
        const std::int64_t k = ha_codec::read_alike_groups(
            unit, reinterpret_cast<std::byte*>(dst.data()), groups, pre, vb, post,
            [&](const std::byte* h, const std::byte* t) {
                std::int32_t id[2], after = 0;
                // The fields are copied out because the pointers are plain bytes and may not be
                // aligned for integers.
                std::memcpy(id, h, 8);
                std::memcpy(&after, t, 4);
                if (id[0] != next || id[1] != -next || after != next) return false;
                ++next;
                return true;
            },
            regular);
        EXPECT_EQ(k, c.taken) << c.what;
        // The flag stays true when all the groups were taken; it turns false both for a refusal
        // and for the cut file.
        EXPECT_EQ(regular, c.taken == groups) << c.what;
        // After 700 groups of 24 bytes and the 4 leading ones the position is 4 + 16800 + 1 =
        // 16805, the first byte of the refused group, so that it can be read again another way.
        EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(4 + c.taken * group) + 1) << c.what;
        for (std::int64_t g = 0; g < k; ++g)
            ASSERT_EQ(dst[static_cast<std::size_t>(3 * g + 2)], static_cast<float>(-g)) << c.what << " " << g;
        vtio::close_unit(unit, false, msg);
    }
}

// Sparse records read their positions and values straight into place, those that follow the
// first several per system read, each still checked: damage to a record's trailing length,
// blank field, count, records left or positions, and a file cut inside it, end in their stops,
// in the first record of a batch, inside one and in the last record before the block's last.
TEST_F(Codec, SparseRecordsReadInPlaceAndCheckedOneByOne) {
    constexpr std::size_t records = 60;  // two batches after the first record
    // Half the elements are nonzero: 3996 for each of 59 records and 5 for the last, 235769 in
    // all.
    std::vector<float> v(2 * (3996 * (records - 1) + 5), 0.0f);
    // The values sit at the odd indices and equal them, which makes an entry stored under a wrong
    // position visible.
    for (std::size_t i = 1; i < v.size(); i += 2) v[i] = static_cast<float>(i);
    const auto nnz = static_cast<std::int64_t>(v.size() / 2);
    open_new();
    ix_holder ix({static_cast<std::int64_t>(v.size())});
    har_data_write_r_r::write_header_r_r(unit, cview(v), *ix, nnz, true);
    const std::string bytes = written();
    open_with(bytes);
    std::vector<float> back(v.size(), 9.0f);
    har_data_write_r_r::read_header_r_r(unit, view(back), *ix, true);
    EXPECT_EQ(back, v);
    EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(bytes.size()) + 1);
    vtio::close_unit(unit, false, msg);
    // Two lengths of 4 bytes, 32 bytes of fields and 3996 entries of 8 + 4 bytes make 47992 bytes
    // a record.
    const std::size_t rec = 8 + 32 + 12 * 3996;
    // The positions stand together ahead of the values, starting at byte 36 of the record, so
    // position k lies 8 * k bytes further on.
    auto position_at = [&](std::size_t r, std::size_t k) { return r * rec + 36 + 8 * k; };
    struct damage {
        std::size_t at;
        char x;  // 0: the file ends at `at`; 'p': the position there repeats the one before; 'b': beyond
        const char* regex;
    };
    std::vector<damage> cases;
    // Records count from 0 here, so the first record, read apart from the batches, and the short
    // last one are both left out.
    for (const std::size_t r : {std::size_t{1}, std::size_t{6}, std::size_t{44}, records - 2}) {
        const std::size_t at = r * rec;
        // Changing the lowest bit of the count turns 3996 into 3997, which no longer agrees with
        // the record's length, so the stop names the length. The same change in the records-left
        // field leaves the sizes right and breaks the countdown instead.
        cases.insert(cases.end(), {damage{at + rec - 4, 0x11, "E-Record length mismatch"},
                                   damage{at + 5, 0x11, "E-Nonblank at start of record"},
                                   damage{at + 20, 0x01, "E-Record length mismatch"},
                                   damage{at + 12, 0x01, "E-Records left do not count down by one"},
                                   damage{at + 100, 0, "E-End of file"},
                                   damage{position_at(r, 7), 'p', "E-Sparse position not increasing"},
                                   damage{position_at(r, 3995), 'b', "E-Sparse position beyond the array"}});
    }
    for (const damage& d : cases) {
        std::string bad = bytes;
        if (d.x == 0) {
            bad.resize(d.at);
        } else if (d.x == 'p' || d.x == 'b') {
            // One past the last element is the smallest position out of range.
            std::int64_t p = static_cast<std::int64_t>(v.size()) + 1;
            // Copying the position just before gives two equal ones, which must be refused as well
            // as a falling pair: positions have to rise strictly.
            if (d.x == 'p') std::memcpy(&p, bad.data() + d.at - 8, 8);
            std::memcpy(bad.data() + d.at, &p, 8);
        } else {
            bad[d.at] = static_cast<char>(bad[d.at] ^ d.x);
        }
        expect_read_stops(bad, *ix, v.size(), true, d.regex, d.at);
    }
    // Doubles, sixteen bytes an entry: a block larger than the writer's gather pool, so written
    // in several system writes.
    constexpr std::int64_t drecords = 80;
    // A third of the elements is stored, 3996 * 80 = 319680 entries. At 16 bytes each they come to
    // about 5 MB.
    std::vector<double> dv(3 * 3996 * drecords, 0.0);
    for (std::size_t i = 2; i < dv.size(); i += 3) dv[i] = -static_cast<double>(i);
    open_new();
    ix_holder dix({static_cast<std::int64_t>(dv.size())});
    har_data_write_d_d::write_header_d_d(unit, cview(dv), *dix, static_cast<std::int64_t>(dv.size() / 3), true);
    const std::string dbytes = written();
    std::vector<rec_fields> want;
    // The number of entries is an exact multiple of 3996, so the last record is as full as the
    // others and no empty record follows it.
    for (std::int64_t k = 0; k < drecords; ++k) want.push_back({32 + 16 * 3996, drecords - k, 3996, 1 + 3996 * k});
    EXPECT_EQ(block_records(dbytes), want);
    open_with(dbytes);
    std::vector<double> dback(dv.size(), 9.0);
    har_data_write_d_d::read_header_d_d(unit, view(dback), *dix, true);
    EXPECT_EQ(dback, dv);
    EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(dbytes.size()) + 1);
    vtio::close_unit(unit, false, msg);
}

TEST_F(Codec, AllZeroSparseBlockIsEmptyAndReadsBackAsZeros) {
    const std::vector<double> zeros(5, 0.0);
    open_new();
    ix_holder ix({5});
    har_data_write_d_d::write_header_d_d(unit, cview(zeros), *ix, 0, true);
    EXPECT_EQ(written(), golden("v3_empty.hex"));
    open_with(golden("v3_empty.hex"));
    // The sevens must all be replaced although the block holds no entry at all.
    std::vector<double> back(5, 7.0);
    har_data_write_d_d::read_header_d_d(unit, view(back), *ix, true);
    EXPECT_EQ(back, zeros);
}

// Record boundaries: exact record lengths, records left, counts and first indices.
TEST_F(Codec, RecordBoundaries) {
    struct Case {
        char kind;  // r: r_r, d: d_d, i: i_i, R: i_r, D: i_d, q: q_q, l: l_l
        std::int64_t nvalues;
        bool sparse;
        std::vector<rec_fields> want;
    };
    // Lengths are 32 plus the entries: 4 or 8 bytes a value in full blocks, 8 more for the
    // position in sparse ones. So 7996 reals give 32016 and 3996 sparse doubles 63968. For the
    // converting kinds the type on file counts, not the one in memory: integers written as doubles
    // take 8 bytes. Logicals take 4.
    const std::vector<Case> cases = {
        {'r', 7996, false, {{32016, 1, 7996, 1}}},
        {'r', 7997, false, {{32016, 2, 7996, 1}, {36, 1, 1, 7997}}},
        {'r', 3996, true, {{47984, 1, 3996, 1}}},
        {'r', 3997, true, {{47984, 2, 3996, 1}, {44, 1, 1, 3997}}},
        {'d', 7996, false, {{64000, 1, 7996, 1}}},
        {'d', 10000, false, {{64000, 2, 7996, 1}, {32 + 8 * 2004, 1, 2004, 7997}}},
        {'d', 3996, true, {{63968, 1, 3996, 1}}},
        {'i', 7997, false, {{32016, 2, 7996, 1}, {36, 1, 1, 7997}}},
        {'i', 3997, true, {{47984, 2, 3996, 1}, {44, 1, 1, 3997}}},
        {'R', 7996, false, {{32016, 1, 7996, 1}}},
        {'D', 7997, false, {{64000, 2, 7996, 1}, {40, 1, 1, 7997}}},
        {'D', 3996, true, {{63968, 1, 3996, 1}}},
        {'q', 8000, false, {{64000, 2, 7996, 1}, {64, 1, 4, 7997}}},
        {'q', 4000, true, {{63968, 2, 3996, 1}, {96, 1, 4, 3997}}},
        {'l', 8000, false, {{32016, 2, 7996, 1}, {48, 1, 4, 7997}}},
        {'l', 4000, true, {{47984, 2, 3996, 1}, {80, 1, 4, 3997}}},
    };
    for (const Case& c : cases) {
        open_new();
        ix_holder ix({c.nvalues});
        const std::int64_t nnz = c.nvalues;  // every value nonzero
        switch (c.kind) {
            case 'r': { std::vector<float> v(c.nvalues, 1.5f); har_data_write_r_r::write_header_r_r(unit, cview(v), *ix, nnz, c.sparse); break; }
            case 'd': { std::vector<double> v(c.nvalues, 1.5); har_data_write_d_d::write_header_d_d(unit, cview(v), *ix, nnz, c.sparse); break; }
            case 'i': { std::vector<std::int32_t> v(c.nvalues, -1); har_data_write_i_i::write_header_i_i(unit, cview(v), *ix, nnz, c.sparse); break; }
            case 'R': { std::vector<std::int32_t> v(c.nvalues, 3); har_data_write_i_r::write_header_i_r(unit, cview(v), *ix, nnz, c.sparse); break; }
            case 'D': { std::vector<std::int32_t> v(c.nvalues, 3); har_data_write_i_d::write_header_i_d(unit, cview(v), *ix, nnz, c.sparse); break; }
            // The value 2^40 needs more than 32 bits.
            case 'q': { std::vector<std::int64_t> v(c.nvalues, 1LL << 40); har_data_write_q_q::write_header_q_q(unit, cview(v), *ix, nnz, c.sparse); break; }
            // A vector of bool packs its elements and has no array of bool to view, hence the
            // plain array.
            case 'l': { std::unique_ptr<bool[]> v(new bool[c.nvalues]);
                        std::fill(v.get(), v.get() + c.nvalues, true);
                        har_data_write_l_l::write_header_l_l(unit, ha_view<const bool>(v.get(), c.nvalues), *ix, nnz, c.sparse); break; }
        }
        EXPECT_EQ(block_records(written()), c.want) << c.kind << " " << c.nvalues << " " << c.sparse;
    }
}

// Blocks of 16 MB, values sent from the array (reals) or converted in the gather's pool (doubles
// written as reals), after a first record of several lengths (some leave the bytes carried over
// to the next system write in the pool, which is then used again): the file holds exactly the
// block's records, however its system writes are cut.
TEST_F(Codec, LargeGatheredBlocksByteForByte) {
    constexpr std::int64_t n = 4'000'000;
    std::vector<float> r(static_cast<std::size_t>(n));
    std::vector<double> d(static_cast<std::size_t>(n));
    for (std::int64_t k = 0; k < n; ++k) {
        r[static_cast<std::size_t>(k)] = static_cast<float>(k % 9973) + 0.5f;
        // The doubles hold exactly the values of the floats, so converting them must give the same
        // bytes, and one expected file serves both writers.
        d[static_cast<std::size_t>(k)] = static_cast<double>(r[static_cast<std::size_t>(k)]);
    }
    for (const std::size_t lead : {0, 100'000, 1'000'003, 2'000'000}) {
        for (bool converted : {false, true}) {
            open_new();
            const std::vector<std::byte> first(lead, std::byte{7});
            // The leading record moves the start of the block, so the system writes are cut at
            // other places in it.
            if (lead > 0) ha_codec::write_block_record(unit, first.data(), first.size(), "test", 1);
            ix_holder ix({n});
            if (converted) har_data_write_d_r::write_header_d_r(unit, cview(d), *ix, n, false);
            else har_data_write_r_r::write_header_r_r(unit, cview(r), *ix, n, false);
            // The file is read back through a separate stream below, so the unit has to be closed
            // first for its bytes to be complete on disk.
            vtio::close_unit(unit, false, msg);
            std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
            std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // The expected file, record by record.
            std::string want;
            auto i32 = [&](std::int32_t v) { want.append(reinterpret_cast<const char*>(&v), 4); };
            if (lead > 0) {
                i32(static_cast<std::int32_t>(lead));
                want.append(lead, '\7');
                i32(static_cast<std::int32_t>(lead));
            }
            const std::size_t at = want.size();
            ASSERT_GT(bytes.size(), at + 24);
            std::int64_t maxwrt = 0;
            // The record size is taken from the count field of the block's first record, 20 bytes
            // into it. The test thus accepts the size the writer chose, and the rest of the file
            // has to follow from that number.
            std::memcpy(&maxwrt, bytes.data() + at + 20, 8);
            ASSERT_GT(maxwrt, 0);
            std::int64_t nrec = ha_v3_block::full_nrec(n, maxwrt);
            // The records left fall by one per record and the first index rises by maxwrt, with
            // the last record holding the remainder.
            for (std::int64_t first_value = 0; first_value < n; first_value += maxwrt, --nrec) {
                const std::int64_t m = std::min(maxwrt, n - first_value);
                std::byte head[ha_v3_block::head_bytes];
                const auto len = static_cast<std::int32_t>(ha_v3_block::fields_bytes + 4 * m);
                ha_v3_block::put_head(head, len, nrec, m, first_value + 1);
                want.append(reinterpret_cast<const char*>(head), sizeof head);
                want.append(reinterpret_cast<const char*>(r.data() + first_value), static_cast<std::size_t>(4 * m));
                i32(len);
            }
            // A plain comparison is used because EXPECT_EQ would print both strings of 16 MB when
            // they differ.
            EXPECT_TRUE(bytes == want) << "lead " << lead << (converted ? " converted" : "");
        }
    }
}

// Write and read back through every member, full and sparse, with values at the edges.
TEST_F(Codec, RoundTripsThroughEveryMember) {
    // Three of the five are stored in a sparse block: the NaN, 1 and 3.0e38. The value -0.0 equals
    // zero and is left out.
    const std::vector<float> r{0.0f, fnan, -0.0f, 1.0f, 3.0e38f};
    const std::vector<double> d{0.0, 1.0e300, -0.0, -1.0e-300, std::nan("")};
    const std::vector<std::int32_t> i{0, -1, 0, 16777217, std::numeric_limits<std::int32_t>::min(), 2147483647};
    const std::vector<std::int64_t> q{std::numeric_limits<std::int64_t>::min(), -1, 0, 1,
                                      std::numeric_limits<std::int64_t>::max()};
    for (bool sparse : {false, true}) {
        {   // r_r: NaN survives; -0.0 survives only a full block
            open_new();
            ix_holder ix({5});
            std::int64_t nnz;
            har_data_write_r_r::compute_sparsity_r(cview(r), *ix, nnz);
            EXPECT_EQ(nnz, 3);
            har_data_write_r_r::write_header_r_r(unit, cview(r), *ix, nnz, sparse);
            open_with(written());
            std::vector<float> back(5, 9.0f);
            har_data_write_r_r::read_header_r_r(unit, view(back), *ix, sparse);
            vtio::close_unit(unit, false, msg);
            EXPECT_TRUE(std::isnan(back[1]));
            // A sparse read puts a plain zero where nothing is stored, so the sign is lost there,
            // while the full block carries it through.
            EXPECT_EQ(std::signbit(back[2]), !sparse);
            EXPECT_EQ(back[4], 3.0e38f);
        }
        {   // d_d write, then d_r read (narrowing) and d_i-free values
            open_new();
            ix_holder ix({5});
            std::int64_t nnz;
            har_data_write_d_d::compute_sparsity_d(cview(d), *ix, nnz);
            EXPECT_EQ(nnz, 3);
            har_data_write_d_d::write_header_d_d(unit, cview(d), *ix, nnz, sparse);
            open_with(written());
            std::vector<float> back(5, 9.0f);
            har_data_write_d_r::read_header_d_r(unit, view(back), *ix, sparse);
            vtio::close_unit(unit, false, msg);
            // 1.0e300 becomes infinity as a float and -1.0e-300 becomes a zero. Its sign does not
            // matter to the comparison below, as -0.0 equals 0.0.
            EXPECT_TRUE(std::isinf(back[1]));
            EXPECT_EQ(back[3], 0.0f);
            EXPECT_TRUE(std::isnan(back[4]));
        }
        {   // d_r write: a nonzero value that narrows to zero stays stored
            open_new();
            ix_holder ix({5});
            har_data_write_d_r::write_header_d_r(unit, cview(d), *ix, 3, sparse);
            const std::string bytes = written();
            // The choice of what to store is made on the double. If it were made after narrowing,
            // -1.0e-300 would drop out and the count of 3 announced above would not be met.
            EXPECT_EQ(block_records(bytes)[0].n, sparse ? 3 : 5);
        }
        {   // i_i, then i_r and i_d reads of the same integer block
            open_new();
            ix_holder ix({6});
            std::int64_t nnz;
            har_data_write_i_i::compute_sparsity_i(cview(i), *ix, nnz);
            EXPECT_EQ(nnz, 4);
            har_data_write_i_i::write_header_i_i(unit, cview(i), *ix, nnz, sparse);
            const std::string bytes = written();
            // The same bytes are read three times into different kinds; the file is opened anew
            // for each because a read leaves the unit behind the block.
            open_with(bytes);
            std::vector<std::int32_t> back(6, 7);
            har_data_write_i_i::read_header_i_i(unit, view(back), *ix, sparse);
            EXPECT_EQ(back, i);
            vtio::close_unit(unit, false, msg);
            open_with(bytes);
            std::vector<float> fr(6, 7.0f);
            har_data_write_i_r::read_header_i_r(unit, view(fr), *ix, sparse);
            // 16777217 has no float of its own and arrives as 16777216, while the read into
            // doubles below keeps it exact.
            EXPECT_EQ(fr[3], 16777216.0f);
            EXPECT_EQ(fr[5], 2147483648.0f);
            EXPECT_EQ(fr[0], 0.0f);
            vtio::close_unit(unit, false, msg);
            open_with(bytes);
            std::vector<double> dr(6, 7.0);
            har_data_write_i_d::read_header_i_d(unit, view(dr), *ix, sparse);
            EXPECT_EQ(dr[3], 16777217.0);
            vtio::close_unit(unit, false, msg);
        }
        {   // i_r write then r_i read: 2^24 + 1 is stored as 2^24
            open_new();
            ix_holder ix({6});
            har_data_write_i_r::write_header_i_r(unit, cview(i), *ix, 4, sparse);
            open_with(written());
            std::vector<double> back(6, 7.0);
            har_data_write_r_d::read_header_r_d(unit, view(back), *ix, sparse);
            EXPECT_EQ(back[1], -1.0);
            EXPECT_EQ(back[3], 16777216.0);
            vtio::close_unit(unit, false, msg);
        }
        {   // q_q
            open_new();
            ix_holder ix({5});
            std::int64_t nnz;
            har_data_write_q_q::compute_sparsity_q(cview(q), *ix, nnz);
            // The smallest and largest 8-byte integers, -1 and 1 are stored. They travel without
            // passing through a real kind, which could not hold the two extremes exactly.
            EXPECT_EQ(nnz, 4);
            har_data_write_q_q::write_header_q_q(unit, cview(q), *ix, nnz, sparse);
            open_with(written());
            std::vector<std::int64_t> back(5, 9);
            har_data_write_q_q::read_header_q_q(unit, view(back), *ix, sparse);
            EXPECT_EQ(back, q);
            vtio::close_unit(unit, false, msg);
        }
    }
}

// Long contiguous runs with scattered stored values, NaN and negative zeros.
TEST_F(Codec, SparseRoundTripOfLongMixedRun) {
    std::vector<double> data(1000, 0.0);
    for (std::size_t k = 0; k < data.size(); ++k) {
        // Index 500 meets this condition as well, but its value is 500 - 500 = 0, so it is not a
        // stored one.
        if (k % 7 == 3) data[k] = static_cast<double>(k) - 500.0;
        // This comes second and wins where both conditions hold: index 66 first gets -434 and then
        // ends as -0.0.
        if (k % 61 == 5) data[k] = -0.0;
    }
    data[999] = std::nan("");
    data[64] = 1.0;
    ix_holder ix({10, 100});
    std::int64_t nnz;
    har_data_write_d_d::compute_sparsity_d(cview(data), *ix, nnz);
    std::int64_t want = 0;
    // The expected count is worked out from the data by itself; negative zeros do not count and
    // the NaN does.
    for (double x : data) want += (x != 0.0 || std::isnan(x)) ? 1 : 0;
    EXPECT_EQ(nnz, want);
    open_new();
    har_data_write_d_d::write_header_d_d(unit, cview(data), *ix, nnz, true);
    const std::string bytes = written();
    EXPECT_EQ(block_records(bytes)[0].n, nnz);
    open_with(bytes);
    std::vector<double> back(1000, 5.0);
    har_data_write_d_d::read_header_d_d(unit, view(back), *ix, true);
    // The loop ends before the last element, because a NaN is unequal to itself and needs its own
    // check.
    for (std::size_t k = 0; k < 999; ++k) {
        EXPECT_EQ(back[k], data[k] == 0.0 ? 0.0 : data[k]) << k;
        // Zeros filled in by the sparse read must be positive, also where the data had -0.0.
        EXPECT_FALSE(std::signbit(back[k]) && back[k] == 0.0) << k;
    }
    EXPECT_TRUE(std::isnan(back[999]));
}

TEST_F(Codec, LogicalsTravelAsWordsAndSparseStoresOnes) {
    bool data[4] = {false, true, false, true};
    ix_holder ix({4});
    std::int64_t nnz;
    har_data_write_l_l::compute_sparsity_l(ha_view<const bool>(data, 4), *ix, nnz);
    EXPECT_EQ(nnz, 2);
    open_new();
    har_data_write_l_l::write_header_l_l(unit, ha_view<const bool>(data, 4), *ix, nnz, true);
    const std::string bytes = written();
    // The fields take 32 bytes, the two record lengths 8, and two entries of an 8-byte position
    // and a 4-byte word 24.
    ASSERT_EQ(bytes.size(), 32u + 8 + 24);
    std::int32_t w[2];
    // The values follow the record's length, its fields and two positions: 36 + 16 = 52 bytes in.
    std::memcpy(w, bytes.data() + 36 + 16, 8);
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[1], 1);
    // Words other than 0 and 1 on file read as true.
    std::string edited = bytes;
    const std::int32_t seven = 7;
    // Four bytes further on lies the second stored word, the one for element 4.
    std::memcpy(edited.data() + 36 + 20, &seven, 4);
    open_with(edited);
    // Starting from the opposite of the expected result means that each of the four elements has
    // to be written by the read.
    bool back[4] = {true, false, true, false};
    har_data_write_l_l::read_header_l_l(unit, ha_view<bool>(back, 4), *ix, true);
    EXPECT_FALSE(back[0]);
    EXPECT_TRUE(back[1]);
    EXPECT_FALSE(back[2]);
    EXPECT_TRUE(back[3]);
}

TEST_F(Codec, SparseIntegerBlockWithNegativeValue) {
    const std::vector<std::int32_t> data{0, -1, 0, 5};
    open_new();
    ix_holder ix({4});
    // The announced count of 2 includes -1, since being nonzero decides and not being positive.
    har_data_write_i_i::write_header_i_i(unit, cview(data), *ix, 2, true);
    EXPECT_EQ(written(), golden("v3_sparse_i_neg.hex"));
}

TEST_F(Codec, DoubleToIntegerRoundsFromTheDouble) {
    // The first three values of the fixture (1.0E10 would not fit): the record cut to 3 values.
    std::string bytes = golden("v3_full_d_conv.hex");
    // Removing the fourth 8-byte value, which starts at 4 + 32 + 24 = 60, moves the closing length
    // right behind the third. The length in front, the count and the closing length are then all
    // set for three values, as the reader checks them against one another.
    bytes.erase(4 + 32 + 24, 8);
    const std::int32_t len = 32 + 24;
    const std::int64_t n = 3;
    std::memcpy(bytes.data(), &len, 4);
    std::memcpy(bytes.data() + 4 + 16, &n, 8);
    std::memcpy(bytes.data() + 4 + len, &len, 4);
    open_with(bytes);
    ix_holder ix({3});
    std::vector<std::int32_t> back(3, 0);
    har_data_write_d_i::read_header_d_i(unit, view(back), *ix, false);
    // 123456789 shows that no float lies in between: rounded to single precision first, it would
    // come back as 123456792.
    EXPECT_EQ(back, (std::vector<std::int32_t>{2, -2, 123456789}));
}

// A strided view walked element by element (partial first dimension).
TEST_F(Codec, StridedViewAndPartialIndexer) {
    std::vector<float> mem(24);
    std::iota(mem.begin(), mem.end(), 1.0f);
    const ha_view<const float> v(mem.data(), 12, 2);  // elements 1, 3, 5, ... of mem
    ix_holder ix({4, 3}, {2, 1}, {2, 3});              // visits 2, 3, 6, 7, 10, 11
    open_new();
    har_data_write_r_r::write_header_r_r(unit, v, *ix, 0, false);
    const std::string bytes = written();
    // The record holds just the six visited values: 36 bytes up to them, 24 for the values and 4
    // for the closing length.
    ASSERT_EQ(bytes.size(), 36u + 24 + 4);
    float vals[6];
    std::memcpy(vals, bytes.data() + 36, 24);
    // Element e of the view is mem[2 * (e - 1)] and holds 2 * e - 1, so elements 2, 3, 6, 7, 10
    // and 11 give 3, 5, 11, 13, 19 and 21.
    EXPECT_EQ(std::vector<float>(vals, vals + 6), (std::vector<float>{3, 5, 11, 13, 19, 21}));
    open_with(bytes);
    std::vector<float> dest(24, 0.0f);
    har_data_write_r_r::read_header_r_r(unit, ha_view<float>(dest.data(), 12, 2), *ix, false);
    EXPECT_EQ(dest[2], 3.0f);
    // Element 11 of the view lies at index 2 * 10 = 20, so the read applies the stride just as the
    // write does.
    EXPECT_EQ(dest[20], 21.0f);
    EXPECT_EQ(dest[0], 0.0f);
}

// Records that lie whole in a contiguous run and records that straddle runs give the same bytes
// as a strided walk, and read back into contiguous, offset and strided targets alike.
TEST_F(Codec, RecordsInAndAcrossRunsRoundTrip) {
    struct Case { std::int64_t run, nruns; };
    // Two runs of 10000: a record inside the first run, one straddling, then a partial last
    // record. Runs of 3000: every record straddles. One run of 7996: exactly one full record.
    const Case cases[] = {{10000, 2}, {3000, 3}, {7996, 1}};
    for (const Case& c : cases) {
        // One row more than the run keeps a gap in front of each column's run, so that
        // neighbouring runs do not join into one.
        const std::int64_t rows = c.run + 1, n = c.run * c.nruns;
        std::vector<float> mem(static_cast<std::size_t>(rows * c.nruns));
        for (std::size_t k = 0; k < mem.size(); ++k) mem[k] = 0.25f + static_cast<float>(k);
        ix_holder ix({rows, c.nruns}, {2, 1}, {c.run, c.nruns});  // rows 2.. of every column
        // For two runs of 10000 the records hold 7996, 7996 and 4008 values. The second one starts
        // in the first column and ends in the second.
        open_new();
        har_data_write_r_r::write_header_r_r(unit, cview(mem), *ix, 0, false);
        const std::string direct = written();
        // The same values through a strided view, element by element.
        std::vector<float> wide(mem.size() * 2);
        // The values sit at the even indices of the wide array, so with a stride of 2 the view
        // shows the same elements in the same order.
        for (std::size_t k = 0; k < mem.size(); ++k) wide[2 * k] = mem[k];
        open_new();
        har_data_write_r_r::write_header_r_r(unit, ha_view<const float>(wide.data(), static_cast<std::int64_t>(mem.size()), 2),
                                             *ix, 0, false);
        // How the values lie in memory must not show in the file.
        EXPECT_EQ(direct, written()) << c.run;
        std::int64_t nvals = 0;
        for (const rec_fields& r : block_records(direct)) nvals += r.n;
        EXPECT_EQ(nvals, n);

        std::vector<float> back(mem.size(), -1.0f);
        open_with(direct);
        har_data_write_r_r::read_header_r_r(unit, view(back), *ix, false);
        EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(direct.size()) + 1);
        vtio::close_unit(unit, false, msg);
        for (std::int64_t j = 0; j < c.nruns; ++j) {
            // The first row of each column belongs to no run and keeps its -1, so a read that
            // ignored the gap would be noticed.
            EXPECT_EQ(back[static_cast<std::size_t>(j * rows)], -1.0f);  // row 1 is not visited
            for (std::int64_t i = 1; i < rows; ++i)
                ASSERT_EQ(back[static_cast<std::size_t>(j * rows + i)], mem[static_cast<std::size_t>(j * rows + i)]) << c.run;
        }
        std::vector<float> wback(wide.size(), -1.0f);
        open_with(direct);
        har_data_write_r_r::read_header_r_r(unit, ha_view<float>(wback.data(), static_cast<std::int64_t>(mem.size()), 2),
                                            *ix, false);
        vtio::close_unit(unit, false, msg);
        for (std::int64_t j = 0; j < c.nruns; ++j)
            for (std::int64_t i = 1; i < rows; ++i)
                ASSERT_EQ(wback[static_cast<std::size_t>(2 * (j * rows + i))], mem[static_cast<std::size_t>(j * rows + i)]);
    }
    // A whole block read into one contiguous array and into a double array (converted).
    std::vector<double> d(16000);
    std::iota(d.begin(), d.end(), -3.5);
    // These 16000 values make two records of 7996 and a last one of 8.
    ix_holder whole({16000});
    open_new();
    har_data_write_d_d::write_header_d_d(unit, cview(d), *whole, 0, false);
    open_with(written());
    std::vector<double> dback(16000, 0.0);
    har_data_write_d_d::read_header_d_d(unit, view(dback), *whole, false);
    EXPECT_EQ(dback, d);
}

// Sparse blocks, version 3 and old layout, read through runs of whole columns with a column
// left out of each slab: records that reach over several runs, a run without stored values while
// a record is pending, stored values at a run's first and last element. Contiguous and strided
// targets give the values where stored, zeros elsewhere, and leave the columns outside the walk
// alone.
TEST_F(Codec, SparseRecordsInAndAcrossRunsRoundTrip) {
    const std::int64_t rows = 6000, cols = 3, slabs = 2;
    std::vector<float> mem(static_cast<std::size_t>(rows * cols * slabs), 0.0f);
    // Maps coordinates counted from 0 to an index in column order, with the row running fastest.
    auto at = [&](std::int64_t i, std::int64_t j, std::int64_t k) { return static_cast<std::size_t>(i + rows * (j + cols * k)); };
    for (std::int64_t k = 0; k < slabs; ++k)
        for (std::int64_t j = 1; j < cols; ++j) {
            const std::int64_t r = 2 * k + j - 1;  // the run's number in the walk
            // Run 1 gets no values at all. The others store every second, fourth or fifth row,
            // always the first one as i is 0, and also the last row, so both ends of a run are
            // tested.
            for (std::int64_t i = 0; i < rows; ++i)
                if (r != 1 && (i % (r + 2) == 0 || i == rows - 1)) mem[at(i, j, k)] = 0.5f + static_cast<float>(at(i, j, k));
        }
    ix_holder ix({rows, cols, slabs}, {1, 2, 1}, {rows, cols - 1, slabs});  // columns 2.. of every slab
    std::int64_t nnz = 0;
    har_data_write_r_r::compute_sparsity_r(cview(mem), *ix, nnz);
    // The runs store 3001, 0, 1501 and 1201 values, 5703 together. The first record of 3996
    // therefore spans the empty run and ends inside the third.
    ASSERT_GT(nnz, 3996);  // more than one record
    for (const bool old_layout : {false, true}) {
        open_new();
        if (old_layout) har_data_write_r_r::write_header_r_r_v1(unit, cview(mem), *ix, nnz, true);
        else har_data_write_r_r::write_header_r_r(unit, cview(mem), *ix, nnz, true);
        const std::string bytes = written();
        // A stride of 2 makes the target twice as long and rules out storing into it as one
        // contiguous stretch.
        for (const std::int64_t stride : {1, 2}) {
            std::vector<float> back(mem.size() * static_cast<std::size_t>(stride), -1.0f);
            const ha_view<float> target(back.data(), static_cast<std::int64_t>(mem.size()), stride);
            open_with(bytes);
            if (old_layout) har_data_write_r_r::read_header_r_r_v1(unit, target, *ix, true);
            else har_data_write_r_r::read_header_r_r(unit, target, *ix, true);
            EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(bytes.size()) + 1);
            vtio::close_unit(unit, false, msg);
            for (std::size_t e = 0; e < mem.size(); ++e) {
                // Dividing by the rows gives the running column number, and its remainder by 3 the
                // column within the slab; column 0 is the one the walk leaves out.
                const bool visited = e / static_cast<std::size_t>(rows) % cols != 0;
                ASSERT_EQ(back[e * static_cast<std::size_t>(stride)], visited ? mem[e] : -1.0f)
                    << old_layout << " " << stride << " " << e;
            }
        }
    }
}

// ---- faulty blocks --------------------------------------------------------------------------

using CodecDeath = HaFile;

// A damaged record whose values are read apart from its fields stops as a whole record does.
TEST_F(CodecDeath, DamagedWholeRecordStops) {
    // Exactly one full record, so that its values can go straight into the array apart from the
    // fields around them.
    std::vector<float> v(7996, 2.0f);
    open_new();
    {
        ix_holder ix({7996});
        har_data_write_r_r::write_header_r_r(unit, cview(v), *ix, 0, false);
    }
    const std::string good = written();
    struct Case { std::size_t at; char byte; const char* text; };
    const Case cases[] = {
        {good.size() - 1, 9, "Record length mismatch"},  // trailing length
        {4, 'x', "Nonblank at start of record"},           // blank field
    };
    for (const Case& c : cases) {
        std::string bad = good;
        bad[c.at] = c.byte;
        EXPECT_EXIT(
            ([&] {
                vt_test::terminal_to_stderr();
                open_with(bad);
                // This sets the header name for the error message; without it the expected ABCD
                // would have nowhere to come from.
                read_write_error_handler::set_error_info(unit, "ABCD");
                ix_holder ix({7996});
                har_data_write_r_r::read_header_r_r(unit, view(v), *ix, false);
            }()),
            ::testing::ExitedWithCode(4), std::string("ABCD(.|\n)*") + c.text)
            << c.text;
    }
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            // The missing 100 bytes take the closing length and the last 24 values, so the file
            // ends in the middle of the values.
            open_with(good.substr(0, good.size() - 100));  // cut
            ix_holder ix({7996});
            har_data_write_r_r::read_header_r_r(unit, view(v), *ix, false);
        }()),
        ::testing::ExitedWithCode(4), "End of file during read");
}

TEST_F(CodecDeath, FaultyBlocksStopNamingFileAndHeader) {
    struct Case { const char* fixture; std::int64_t nelem; bool sparse; const char* text; int code; };
    // The array sizes are chosen against the fixtures. Three values are too few for an array of 4,
    // and an empty block is too small for 2 elements. A sparse block that stores position 3
    // reaches beyond an array of 2.
    const Case cases[] = {
        {"v3_full_r_3.hex", 4, false, "fewer values than the array", 4},
        {"v3_empty.hex", 2, false, "fewer values than the array", 4},
        {"v3_sparse_r_unordered.hex", 4, true, "Sparse position not increasing", 4},
        {"v3_sparse_r_3.hex", 2, true, "Sparse position beyond the array", 4},
        {"v3_full_r_toomany.hex", 3, false, "more values than a block record may", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            ([&] {
                vt_test::terminal_to_stderr();
                open_with(golden(c.fixture));
                read_write_error_handler::set_error_info(unit, "ABCD");
                ix_holder ix({c.nelem});
                std::vector<float> dest(static_cast<std::size_t>(c.nelem));
                har_data_write_r_r::read_header_r_r(unit, view(dest), *ix, c.sparse);
            }()),
            ::testing::ExitedWithCode(c.code), std::string("test\\.har(.|\n)*ABCD(.|\n)*") + c.text)
            << c.fixture;
    }
}

TEST_F(CodecDeath, LastRecordStillAnnouncingMoreStops) {
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            open_new();
            std::vector<float> v(7997, 1.0f);
            ix_holder ix({7997});
            har_data_write_r_r::write_header_r_r(unit, cview(v), *ix, 0, false);
            open_with(written());
            // The first record alone brings 7996 values for an array of 100, so the read has to
            // stop there and not go on to the second record.
            ix_holder small({100});
            har_data_write_r_r::read_header_r_r(unit, view(v), *small, false);
        }()),
        ::testing::ExitedWithCode(4), "read_header_r_r_full(.|\n)*E-Data block holds more values than the array");
}

// Four stored values announced as five, or as three.
TEST_F(CodecDeath, WrongNonzeroCountStopsAfterWriting) {
    // Both directions matter: with 5 too few values are gathered for the announced total, with 3
    // too many. The check compares the totals, so either difference ends in the same message.
    for (const std::int64_t announced : {5, 3}) {
        EXPECT_EXIT(
            ([&] {
                vt_test::terminal_to_stderr();
                open_new();
                const std::vector<float> v{1, 2, 0, 3, 4};
                ix_holder ix({5});
                har_data_write_r_r::write_header_r_r(unit, cview(v), *ix, announced, true);
            }()),
            ::testing::ExitedWithCode(4), "write_header_r_r_sparse(.|\n)*Total output /= WriteSize")
            << announced;
    }
}

TEST_F(CodecDeath, RealThatDoesNotFitAnIntegerStopsAsUserError) {
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            open_with(golden("v3_full_d_conv.hex"));
            // The message names the header, the value and its position in the header. The exit
            // code here is 1 and not the 4 of a damaged block, as the file itself is in order and
            // the value simply does not fit.
            read_write_error_handler::set_error_info(unit, "COEF");
            ix_holder ix({4});
            std::vector<std::int32_t> back(4);
            har_data_write_d_i::read_header_d_i(unit, view(back), *ix, false);
        }()),
        ::testing::ExitedWithCode(1), "1\\.0+E\\+0*10 at position 4 of header \"COEF\" does not fit a 4-byte integer");
}

// ---- copies ---------------------------------------------------------------------------------

struct CopyCase {
    const char* style;
    std::vector<std::int64_t> count, start;
    // The output position at which a packed copy begins, counted from 1. The "gaps" cases leave it
    // at 1, since there each value goes to its own coordinates.
    std::int64_t stposout;
    std::vector<float> want;  // the 4 x 3 output after the copy, from all -1
};

TEST(HaCopy, GapsAndNogapsTable) {
    std::vector<float> src(12);
    std::iota(src.begin(), src.end(), 1.0f);  // 4 x 3, column order
    const std::vector<std::int32_t> nssmap{0, 0};
    const std::vector<std::int64_t> dims{4, 3};
    // With "gaps" a value keeps its row and column, so rows 1 and 2 leave two untouched cells in
    // each column. With "nogaps" they are packed: rows 3 and 4 of columns 2 and 3 give 7, 8, 11,
    // 12 in a row. Trailing blanks in the style do not matter, and with a count of 0 even the
    // unknown style "Gaps" passes.
    const CopyCase cases[] = {
        {"gaps", {2, 3}, {1, 1}, 1, {1, 2, -1, -1, 5, 6, -1, -1, 9, 10, -1, -1}},
        {"gaps  ", {2, 3}, {1, 1}, 1, {1, 2, -1, -1, 5, 6, -1, -1, 9, 10, -1, -1}},
        {"gaps", {4, 2}, {1, 2}, 1, {-1, -1, -1, -1, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"nogaps", {2, 3}, {1, 1}, 3, {-1, -1, 1, 2, 5, 6, 9, 10, -1, -1, -1, -1}},
        {"nogaps", {2, 2}, {3, 2}, 1, {7, 8, 11, 12, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"Gaps", {0, 3}, {1, 1}, 1, std::vector<float>(12, -1.0f)},  // a count of 0: nothing happens
    };
    for (const CopyCase& c : cases) {
        // The source holds 1 to 12, so a -1 left in the output marks a cell that was not written.
        std::vector<float> out(12, -1.0f);
        har_data_write_r_r::copy_header_r_r(2, c.style, nssmap, {}, {}, {}, {}, c.count, dims, c.start,
                                            cview(src), dims, 12, c.stposout, view(out));
        EXPECT_EQ(out, c.want) << c.style << " " << c.start[0] << "," << c.start[1];
    }
}

TEST(HaCopy, MappedDimensionAndConversion) {
    // Dimension 1 of a 4-vector mapped through subset 1 = elements (2, 4) of its superset.
    const std::vector<double> src{10.5, 20.5, 30.5, 40.5};
    const std::vector<std::int32_t> nssmap{1}, ssdecn{1};
    // The map lists source elements 2 and 4, and the walk over the subset's two elements picks
    // 20.5 and 40.5. Converting to integers rounds halves away from zero, hence 21 and 41.
    const std::vector<std::int64_t> ssmp{2, 4}, ssmpst{1}, ssios{0}, count{2}, dims{4}, start{1};
    std::vector<std::int32_t> out(2, 0);
    har_data_write_d_i::copy_header_d_i(1, "nogaps", nssmap, ssdecn, ssmp, ssmpst, ssios, count, dims, start,
                                        cview(src), std::vector<std::int64_t>{2}, 2, 1, view(out));
    EXPECT_EQ(out, (std::vector<std::int32_t>{21, 41}));
}

TEST(HaCopyDeath, InvalidStyleAndCoordinatesOutsideTheOutput) {
    std::vector<float> src(12, 1.0f), out(12, 0.0f);
    const std::vector<std::int32_t> nssmap{0, 0};
    const std::vector<std::int64_t> dims{4, 3}, count{2, 3}, start{1, 1};
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            // The output view is empty, which does no harm as the style is refused before any
            // value is stored. The counts are positive, so unlike the zero-count case in the table
            // above, "Gaps" is not let through.
            har_data_write_r_d::copy_header_r_d(2, "Gaps", nssmap, {}, {}, {}, {}, count, dims, start, cview(src),
                                                dims, 12, 1, ha_view<double>());
        }()),
        ::testing::ExitedWithCode(4), "copy_Header_r_d(.|\n)*Invalid Copy Style");
    // Positions 3..4 of dimension 1 in an output of extent 2 along it.
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            // The total size passed stays 12, and row 4 of column 3 would be position 8 of a 2 x 3
            // output, still within 12. The copy must therefore check the coordinate against the
            // extent of its own dimension, not just the final position.
            const std::vector<std::int64_t> dout{2, 3}, st{3, 1};
            har_data_write_r_r::copy_header_r_r(2, "gaps", nssmap, {}, {}, {}, {}, count, dims, st, cview(src), dout,
                                                12, 1, view(out));
        }()),
        ::testing::ExitedWithCode(4), "Copy reaches outside the array");
}

}  // namespace
