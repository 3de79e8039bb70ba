// Header-array records: golden bytes of every record kind, reading back, the long-name code and
// the record checks with their messages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "headerarray/ha_record_checks.hpp"
#include "headerarray/ha_records.hpp"
#include "platform/record_io.hpp"
#include "ha_test_util.hpp"
#include "tests/support/death_helpers.hpp"

using namespace ha_records;
using ha_test::golden;
using ha_test::HaFile;

namespace {

constexpr std::string_view caller = "test_records";

v1_meta_record meta_2r() { return {"2R", "FULL", "Test", {5, 1}}; }

se_record se_kek() {
    se_record r;
    r.nunique = 1;
    r.dims_known = true;
    r.coeff_name = "COEF";
    r.sets_known = true;
    r.set_names = {"COM", "REG", "COM"};
    r.statuses = "kek";
    r.el_addresses = {0, 2, 0};
    r.el_names = {"AGR"};
    return r;
}

struct WriteCase {
    const char* fixture;
    std::function<void(std::int32_t)> write;
};

const WriteCase write_cases[] = {
    {"name_record_ab.hex", [](std::int32_t u) { write_name_record(u, "AB", caller, 1); }},
    {"v1_meta_2r.hex", [](std::int32_t u) { write_v1_meta_record(u, meta_2r(), caller, 2); }},
    {"v3_marker.hex", [](std::int32_t u) { write_v3_marker_record(u, caller, 3); }},
    {"se_record_kek.hex", [](std::int32_t u) { write_se_record(u, se_kek(), caller, 4); }},
    {"se_record_coeff_only.hex",
     [](std::int32_t u) {
         se_record r;
         r.coeff_name = "COEF";
         write_se_record(u, r, caller, 4);
     }},
    {"subheader_name_hnam.hex", [](std::int32_t u) { write_subheader_name_record(u, "HNAM", caller, 5); }},
    {"subheader_meta_c.hex",
     [](std::int32_t u) { write_subheader_meta_record(u, {'c', 't', "FULL", "ElementSet", 8, {10}}, caller, 6); }},
    {"subheader_meta_r.hex",
     [](std::int32_t u) { write_subheader_meta_record(u, {'r', 't', "SPSE", "DATA", 0, {3, 4}}, caller, 7); }},
    {"friends_record.hex",
     [](std::int32_t u) {
         std::vector<std::string> f{"0001", "0003"};
         write_friends_record(u, f, caller, 8);
     }},
    {"end_record.hex", [](std::int32_t u) { write_end_record(u, caller, 9); }},
};

using Records = HaFile;

TEST_F(Records, EveryRecordKindIsWrittenByteForByte) {
    for (const WriteCase& c : write_cases) {
        open_new();
        c.write(unit);
        EXPECT_EQ(written(), golden(c.fixture)) << c.fixture;
    }
}

TEST_F(Records, HeaderRecordsReadBackFromGoldenBytes) {
    std::string file = golden("name_record_ab.hex") + golden("v1_meta_2r.hex") + golden("se_record_kek.hex") +
                       golden("v3_marker.hex") + golden("subheader_name_hnam.hex") +
                       golden("subheader_meta_c.hex") + golden("subheader_meta_r.hex") +
                       golden("friends_record.hex") + golden("end_record.hex");
    open_with(file);
    std::string name;
    ASSERT_TRUE(read_name_record(unit, name, caller, 1));
    EXPECT_EQ(name, "AB  ");

    v1_meta_record m;
    read_v1_meta_record(unit, m, caller, 2);
    EXPECT_EQ(m.type_code, "2R");
    EXPECT_EQ(m.storage, "FULL");
    EXPECT_EQ(m.long_name, "Test" + std::string(66, ' '));
    EXPECT_EQ(m.dims, (std::vector<std::int32_t>{5, 1}));

    se_record se;
    read_se_record(unit, se, caller, 3);
    EXPECT_EQ(se.nunique, 1);
    EXPECT_TRUE(se.dims_known && se.sets_known);
    EXPECT_EQ(se.coeff_name, "COEF        ");
    EXPECT_EQ(se.set_names, (std::vector<std::string>{"COM         ", "REG         ", "COM         "}));
    EXPECT_EQ(se.statuses, "kek");
    EXPECT_EQ(se.el_addresses, (std::vector<std::int32_t>{0, 2, 0}));
    EXPECT_EQ(se.el_names, (std::vector<std::string>{"AGR         "}));

    read_v1_meta_record(unit, m, caller, 4);
    EXPECT_EQ(m.type_code, "V3");
    EXPECT_EQ(m.storage, "Ver3");
    EXPECT_TRUE(m.dims.empty());

    EXPECT_EQ(read_subheader_name_record(unit, caller, 5), "HNAM");
    subheader_meta_record sm;
    read_subheader_meta_record(unit, sm, caller, 6);
    EXPECT_EQ(sm.kind, 'c');
    EXPECT_EQ(sm.clen, 8);
    EXPECT_EQ(sm.dims, (std::vector<std::int32_t>{10}));
    EXPECT_EQ(sm.role, "ElementSet");
    read_subheader_meta_record(unit, sm, caller, 7);
    EXPECT_EQ(sm.kind, 'r');
    EXPECT_EQ(sm.storage, "SPSE");
    EXPECT_EQ(sm.clen, 0);
    EXPECT_EQ(sm.dims, (std::vector<std::int32_t>{3, 4}));
    std::vector<std::string> friends;
    read_friends_record(unit, friends, caller, 8);
    EXPECT_EQ(friends, (std::vector<std::string>{"0001", "0003"}));
    EXPECT_EQ(read_subheader_name_record(unit, caller, 9), "END ");
    EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(file.size()) + 1);
}

TEST_F(Records, NameRecordRefusesOtherLengths) {
    open_with(golden("end_record.hex"));
    std::string name;
    EXPECT_FALSE(read_name_record(unit, name, caller, 1));
}

TEST_F(Records, WalkByLengthsAndHeads) {
    // Walk from the name record to the end of the file reading only lengths.
    std::string file = golden("name_record_ab.hex") + golden("v1_meta_2r.hex") + golden("end_record.hex");
    open_with(file);
    std::int64_t pos = 1;
    std::vector<std::int32_t> lens;
    std::int32_t len = 0;
    while (read_length_at(unit, pos, len) == 0) {
        lens.push_back(len);
        pos += len + 8;
    }
    EXPECT_EQ(lens, (std::vector<std::int32_t>{4, 92, 8}));
    std::array<std::byte, 8> head{};
    EXPECT_EQ(read_record_head(unit, 1 + 12 + 100, head, 4, caller, 3), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(head.data()), 8), "    END ");
    EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(file.size()) + 1);
}

namespace {

// A file of records of the given lengths, each payload filled with bytes that tell it apart.
std::string records_of_lengths(const std::vector<std::int32_t>& lens) {
    std::string bytes;
    for (std::int32_t len : lens) {
        bytes.append(reinterpret_cast<const char*>(&len), 4);
        for (std::int32_t i = 0; i < len; ++i) bytes.push_back(static_cast<char>((i * 7 + len) & 0xff));
        bytes.append(reinterpret_cast<const char*>(&len), 4);
    }
    return bytes;
}

// Walks the records' ends on unit with a peeker of width bytes, each peek against a single peek
// on unit other, through the end of the file; returns the peeker's reads.
std::int64_t walk_tails_checked(std::int32_t unit, std::int32_t other, const std::vector<std::int32_t>& lens,
                                std::size_t width) {
    std::string msg;
    tail_peeker tails(unit, width);
    std::int64_t tail = 1 + 4 + lens[0];
    for (std::size_t k = 0; k < lens.size(); ++k) {
        std::byte got[24], want[24];
        const int s = tails.peek(tail, got);
        const int w = vtio::stream_peek(other, tail, want, width, msg);
        EXPECT_EQ(s, w) << width << " " << k;
        if (s != w) break;
        if (w != vtio::st_ok) {
            EXPECT_EQ(k, lens.size() - 1);
            EXPECT_EQ(w, vtio::st_eof);
            break;
        }
        EXPECT_EQ(std::memcmp(got, want, width), 0) << width << " " << k;
        EXPECT_EQ(vtio::stream_position(unit), tail + static_cast<std::int64_t>(width));
        std::int32_t next = 0;
        std::memcpy(&next, got + 4, 4);
        EXPECT_EQ(next, k + 1 < lens.size() ? lens[k + 1] : next) << k;
        if (next != (k + 1 < lens.size() ? lens[k + 1] : next)) break;
        tail += 8 + next;
    }
    return tails.reads();
}

}  // namespace

// Walks over records of lengths in runs far beyond one buffer: the peeker's guessed batches give
// at every record's end what a single peek gives, also where a guess was wrong, where the ends
// of short records come with the bytes read for the one before, and at the end of the file.
// - alike, two in turn (short and long), others, short records;
// - columns: slabs of two records (a short bounds record, values) with a shorter last slab, and
//   runs of alike records ending in a shorter one.
// The reads are bounded too: the ends of short records come with the read before (without
// that: 1,589 and 1,086), and the columns' cycle is learnt from the first two columns, so
// guesses stop missing at every column's end (without that: 804 for the columns).
TEST_F(Records, TailPeeksAgreeWithSinglePeeks) {
    std::vector<std::int32_t> runs;
    for (int k = 0; k < 300; ++k) runs.push_back(32004);
    for (int k = 0; k < 300; ++k) runs.push_back(k % 2 == 0 ? 64 : 32000);
    for (int k = 0; k < 200; ++k) runs.push_back(16 + (k * 37) % 5000);
    for (int k = 0; k < 60; ++k) runs.push_back(k % 3 == 0 ? 40 : 12);
    for (int k = 0; k < 100; ++k) runs.push_back(15984);
    for (int k = 0; k < 30; ++k) runs.push_back(20);  // the file ends within what one peek reads
    std::vector<std::int32_t> columns;
    for (int c = 0; c < 20; ++c) {
        for (int k = 0; k < 12; ++k) columns.insert(columns.end(), {64, 32000});
        columns.insert(columns.end(), {64, 2008});
    }
    for (int c = 0; c < 8; ++c) {
        columns.insert(columns.end(), 40, 15984);
        columns.push_back(8000);
    }
    struct Case {
        const char* what;
        const std::vector<std::int32_t>& lens;
        std::int64_t most_reads;
    } cases[] = {{"runs", runs, 1300}, {"columns", columns, 720}};
    constexpr std::int32_t other = 62;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream(path, std::ios::binary) << records_of_lengths(c.lens); }
        vtio::OpenOptions o = opts("old");
        o.read_only = true;
        ASSERT_EQ(vtio::open_unit(unit, path.string(), o, msg), 0) << msg;
        ASSERT_EQ(vtio::open_unit(other, path.string(), o, msg), 0) << msg;
        for (std::size_t width : {std::size_t{8}, std::size_t{24}})
            EXPECT_LE(walk_tails_checked(unit, other, c.lens, width), c.most_reads) << width;
        vtio::close_unit(other, false, msg);
        vtio::close_unit(unit, false, msg);
    }
}

TEST(LongNameCode, CountsInBase100AboveCode128) {
    struct Case {
        std::int64_t n;
        unsigned char b1, b2, b3;
    } cases[] = {{0, 128, 128, 128}, {12344, 129, 151, 172}, {99, 128, 128, 227}, {999999, 227, 227, 227}};
    for (const Case& c : cases) {
        std::string code = long_name_code(c.n);
        ASSERT_EQ(code.size(), 4u);
        EXPECT_EQ(code[0], 'X');
        EXPECT_EQ(static_cast<unsigned char>(code[1]), c.b1) << c.n;
        EXPECT_EQ(static_cast<unsigned char>(code[2]), c.b2) << c.n;
        EXPECT_EQ(static_cast<unsigned char>(code[3]), c.b3) << c.n;
    }
}

// ---- checks and their messages --------------------------------------------------------------

TEST(RecordChecks, MessagesKeepTheirTrailingBlank) {
    EXPECT_EQ(read_write_error_handler::record_length_mismatch, "E-Record length mismatch ");
    EXPECT_EQ(read_write_error_handler::nonblank_at_start, "E-Nonblank at start of record ");
}

TEST(RecordChecks, PassingChecksReturn) {
    read_write_error_handler::check_write("w", 1, 0);
    read_write_error_handler::check_write("w", 1, -1);  // a negative status is no write error
    read_write_error_handler::check_read("r", 1, 0, 8, 8, "    ");
    read_write_error_handler::check_read("r", 1, 0, 8, 8, "");
}

TEST(RecordChecksDeathTest, FirstFailingTestDecidesTheMessage) {
    struct Case {
        int ios;
        std::int32_t len, len1;
        const char* blanks;
        const char* message;
    } cases[] = {
        {1, 8, 9, "x", "E-Error in read"},
        {-1, 0, 0, "", "E-End of file during read"},
        {0, 8, 9, "xx", "E-Record length mismatch"},
        {0, 8, 8, "  x ", "E-Nonblank at start of record"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                vt_test::terminal_to_stderr();
                read_write_error_handler::check_read("parse_header_v3", 12, c.ios, c.len, c.len1, c.blanks);
            },
            ::testing::ExitedWithCode(4), c.message);
    }
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            read_write_error_handler::check_write("write_header_r_r_full", 7, 3);
        },
        ::testing::ExitedWithCode(4), "E-Error in write");
}

// A record the system refuses (a full disk) is a write error of the unit, not a fault of the
// program: the two lines, then the write-error explanation and its text.
TEST_F(Records, RecordRefusedBySystemIsAWriteError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            std::string msg;
            vtio::OpenOptions o;
            o.status = "old";
            o.access = vtio::Access::stream;
            o.form = vtio::Form::unformatted;
            if (vtio::open_unit(61, "/dev/full", o, msg) != vtio::st_ok) std::exit(9);
            read_write_error_handler::set_error_info(61, "WGT2");
            const std::vector<std::byte> big(1 << 16);
            write_record(61, big, "write_header_r_r_full", 7);
            std::exit(99);
        },
        ::testing::ExitedWithCode(1),
        "%%Error-Encountered error while writing file .*/dev/full\".* at header \"WGT2\"\n"
        ".*         This happened in routine write_header_r_r_full at line 7\n(.|\n)*"
        "   \\*\\* ERROR during write to unit number 61\\.\n(.|\n)*"
        " Write failed on unit 61 \\(file /dev/full\\): No space left on device\n(.|\n)*"
        " \\(ERROR RETURN FROM ROUTINE:write_header_r_r_full\\)\n \\(E-WRITE ERROR\\)\n");
}

TEST_F(Records, FaultLinesNameFileHeaderRoutineAndLine) {
    open_new();
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            read_write_error_handler::set_error_info(unit, "AB  ");
            read_write_error_handler::check_read("parse_main_header  ", 42, 0, 8, 12, "");
        },
        ::testing::ExitedWithCode(4),
        "%%Error-Encountered error while reading file .*test\\.har\".* at header \"AB\"\n"
        ".*         This happened in routine parse_main_header at line 42\n");
}

TEST_F(Records, BadRecordsFromAFileStop) {
    auto le = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    std::string meta = golden("v1_meta_2r.hex");
    std::string seven_plus = meta;
    seven_plus[84] = 8;  // k = 8 dimensions in an old-layout record
    std::string se = golden("se_record_kek.hex");
    std::string se_big_d = se;
    se_big_d[16] = 9;
    struct Case {
        std::string bytes;
        std::function<void(std::int32_t)> read;
        const char* message;
    } cases[] = {
        // cut inside the record
        {meta.substr(0, 50), [](std::int32_t u) { v1_meta_record m; read_v1_meta_record(u, m, caller, 1); },
         "E-End of file during read"},
        // a length far beyond the file
        {le(1000000000) + "    ", [](std::int32_t u) { v1_meta_record m; read_v1_meta_record(u, m, caller, 1); },
         "E-End of file during read"},
        {le(-5) + "    ", [](std::int32_t u) { v1_meta_record m; read_v1_meta_record(u, m, caller, 1); },
         "E-Record length mismatch"},
        // dimension count disagreeing with the length, and above 7
        {[&] { std::string s = meta; s[84] = 3; return s; }(),
         [](std::int32_t u) { v1_meta_record m; read_v1_meta_record(u, m, caller, 1); }, "E-Record length mismatch"},
        {seven_plus, [](std::int32_t u) { v1_meta_record m; read_v1_meta_record(u, m, caller, 1); },
         "E-Count out of range in header record"},
        {se_big_d, [](std::int32_t u) { se_record r; read_se_record(u, r, caller, 1); },
         "E-Count out of range in header record"},
        {[&] { std::string s = meta; s[5] = 'x'; return s; }(),
         [](std::int32_t u) { v1_meta_record m; read_v1_meta_record(u, m, caller, 1); },
         "E-Nonblank at start of record"},
        {[&] { std::string s = golden("end_record.hex"); s[12] = 9; return s; }(),
         [](std::int32_t u) { (void)read_subheader_name_record(u, caller, 1); }, "E-Record length mismatch"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        open_with(cases[i].bytes);
        EXPECT_EXIT(
            {
                vt_test::terminal_to_stderr();
                cases[i].read(unit);
            },
            ::testing::ExitedWithCode(4), cases[i].message)
            << "case " << i;
        vtio::close_unit(unit, false, msg);
    }
}

}  // namespace
