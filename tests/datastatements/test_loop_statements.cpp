// LOOP statements on a statement stream and per-loop files written with the record layer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "datastatements/loop_statements.hpp"
#include "datastatements/model_fixture.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_output.hpp"
#include "support/death_helpers.hpp"
#include "support/scratch_dir.hpp"

namespace {

using namespace ds_fixture;
namespace k = kdkxcom1;

// A statement record as the stream holds it: label, kind, instruction group (and 'b'/'e' for a
// loop header).
std::string record(std::string_view kind, std::int32_t igno, char be = ' ') {
    std::string r = "LBL " + std::string(kind);
    char b[4];
    std::memcpy(b, &igno, 4);
    r.append(b, 4);
    if (be != ' ') r += be;
    return r;
}

struct file_spec {
    std::int32_t unit;
    std::vector<std::string> records;
};

class LoopStatements : public ::testing::Test {
protected:
    std::filesystem::path dir;
    static constexpr std::int32_t main_unit = 931, outer_unit = 932, inner_unit = 933;

    void SetUp() override {
        reset_all();
        dir = vt_test::scratch_dir("ds2_loop_");
        std::filesystem::create_directories(dir);
        sets({{"S", {"a", "b", "c"}}, {"T", {"x", "y"}}, {"E", {}}, {"ONE", {"only"}}});
    }
    void TearDown() override {
        std::string msg;
        for (std::int32_t u : {main_unit, outer_unit, inner_unit}) vtio::close_unit(u, true, msg);
        std::filesystem::remove_all(dir);
        reset_all();
    }

    void write_files(const std::vector<file_spec>& files) {
        std::string msg;
        for (const file_spec& f : files) {
            vtio::OpenOptions o;
            o.status = "replace";
            o.form = vtio::Form::unformatted;
            vtio::close_unit(f.unit, true, msg);
            ASSERT_EQ(vtio::open_unit(f.unit, (dir / std::to_string(f.unit)).string(), o, msg), 0) << msg;
            for (const std::string& r : f.records) ASSERT_EQ(vtio::write_record(f.unit, r.data(), r.size(), msg), 0);
            ASSERT_EQ(vtio::rewind_unit(f.unit, msg), 0);
        }
    }

    // The next record of the unit must be the statement record of igno.
    static void expect_next(std::int32_t unit, std::int32_t igno) {
        std::vector<std::byte> rec;
        std::string msg;
        ASSERT_EQ(vtio::read_record_all(unit, rec, msg), 0) << msg;
        std::int32_t got = 0;
        ASSERT_GE(rec.size(), 10u);
        std::memcpy(&got, rec.data() + 6, 4);
        EXPECT_EQ(got, igno);
    }

    // One LOOP as the main program drives it; body(k) runs one repetition and may set the flags.
    static void drive(std::int32_t& axsun, std::int32_t loop_igno, std::int32_t end_igno, std::int32_t n,
                      const std::function<void(std::int32_t, bool&, bool&)>& body) {
        std::string errmes;
        bool cyc = false, brk = false;
        for (std::int32_t kk = 1; kk <= n; ++kk) {
            kxloop(axsun, loop_igno, kk, cyc, brk, errmes);
            if (k::doig(loop_igno) == 'n') break;
            body(kk, cyc, brk);
            if (brk) {
                kxloop(axsun, loop_igno, kk, cyc, brk, errmes);
                break;
            }
            kxloop(axsun, cyc ? loop_igno : end_igno, kk, cyc, brk, errmes);
        }
    }

    // 1 rd, 2 LOOP S, 3 LOOP T, 4 fm, 5 END T, 6 END S, 7 wr; the formula has a record in the
    // stream when body_record.
    void nested_loops(bool body_record) {
        statements({{"rd", {}}, {"lp", {}}, {"lp", {}}, {"fm", {}}, {"lp", {}}, {"lp", {}}, {"wr", {}}});
        loops({{2, 'b', 1, 6, "OUT", 1, outer_unit},
               {3, 'b', 2, 5, "IN", 2, inner_unit},
               {5, 'e', 2, 3, "IN", 2, outer_unit},
               {6, 'e', 1, 2, "OUT", 1, main_unit}});
        for (std::int32_t i = 1; i <= 7; ++i) k::doig(i) = 'y';
        std::vector<std::string> main_records{record("lp", 2, 'b'), record("lp", 3, 'b'), record("lp", 5, 'e'),
                                              record("lp", 6, 'e'), record("wr", 7)};
        std::vector<std::string> inner_records{record("lp", 3, 'b'), record("lp", 5, 'e')};
        if (body_record) {
            main_records.insert(main_records.begin() + 2, record("fm", 4));
            inner_records.insert(inner_records.begin() + 1, record("fm", 4));
        }
        write_files({{main_unit, main_records},
                     {outer_unit, {record("lp", 2, 'b'), record("lp", 3, 'b'), record("lp", 6, 'e')}},
                     {inner_unit, inner_records}});
    }

    // 1 rd, 2 LOOP over set, 3 fm, 4 END LOOP, 5 wr
    void one_loop(std::int32_t setno) {
        statements({{"rd", {}}, {"lp", {}}, {"fm", {}}, {"lp", {}}, {"wr", {}}});
        loops({{2, 'b', setno, 4, "L1", 1, outer_unit}, {4, 'e', setno, 2, "L1", 1, main_unit}});
        for (std::int32_t i = 1; i <= 5; ++i) k::doig(i) = 'y';
        write_files({{main_unit, {record("lp", 2, 'b'), record("fm", 3), record("lp", 4, 'e'), record("wr", 5)}},
                     {outer_unit, {record("lp", 2, 'b'), record("fm", 3), record("lp", 4, 'e')}}});
    }
};

TEST_F(LoopStatements, RepetitionsLinesAndEcho) {
    struct row {
        std::int32_t setno;
        bool echo;
        const char* lines;
        std::int32_t reps;
    };
    const row rows[] = {
        {1, true, " Starting Loop:\"L1\"\n body 1\n End of Loop:\"L1\"\n  \n", 3},
        {1, false, "", 3},
        {4, true, " Starting Loop:\"L1\"\n body 1\n End of Loop:\"L1\"\n  \n", 1},
    };
    for (const row& r : rows) {
        one_loop(r.setno);
        qrinc1::echo1 = r.echo;
        std::int32_t axsun = main_unit;
        std::int32_t reps = 0;
        vt_output::terminal_capture cap;
        drive(axsun, 2, 4, k::ssz(r.setno), [&](std::int32_t kk, bool&, bool&) {
            ++reps;
            expect_next(axsun, 3);
            if (qrinc1::echo1) vt_output::vt_to_out_n('t', 0, "body ", std::to_string(kk));
        });
        EXPECT_EQ(cap.text(), r.lines) << r.setno;
        EXPECT_EQ(reps, r.reps);
        EXPECT_EQ(qrinc1::echo1, r.echo);
        EXPECT_EQ(axsun, main_unit);
        expect_next(main_unit, 5);
        EXPECT_EQ(k::loopigarray[0].loopvalue, -1);
    }
    // an empty set: nothing is called, nothing moves
    one_loop(3);
    std::int32_t axsun = main_unit;
    vt_output::terminal_capture cap;
    drive(axsun, 2, 4, k::ssz(3), [&](std::int32_t, bool&, bool&) { ADD_FAILURE(); });
    EXPECT_EQ(cap.text(), "");
    EXPECT_EQ(axsun, main_unit);
}

TEST_F(LoopStatements, CycleOnLastElementEndsTheLoop) {
    one_loop(1);
    qrinc1::echo1 = true;
    std::int32_t axsun = main_unit;
    vt_output::terminal_capture cap;
    drive(axsun, 2, 4, 3, [&](std::int32_t kk, bool& cyc, bool&) {
        expect_next(axsun, 3);
        cyc = kk != 2;
    });
    EXPECT_EQ(cap.text(),
              " Starting Loop:\"L1\"\n CYCLE triggered for Loop \"L1\" at index \"a\"\n  \n"
              " CYCLE triggered for Loop \"L1\" at index \"c\"\n  \n End of Loop:\"L1\"\n  \n");
    EXPECT_TRUE(qrinc1::echo1);
    EXPECT_EQ(axsun, main_unit);
    expect_next(main_unit, 5);
    EXPECT_EQ(k::loopigarray[0].loopvalue, -1);
}

// A BREAK leaves an outermost loop with the echo the run had before it, whichever repetition it
// comes in: the echo of the statements after the loop is not lost.
TEST_F(LoopStatements, BreakFromAnOutermostLoopGivesTheEchoBack) {
    struct row {
        bool echo;
        std::int32_t break_at;
        const char* lines;
    };
    const row rows[] = {
        {true, 2, " Starting Loop:\"L1\"\n body 1\n BREAK triggered for Loop \"L1\" at index \"b\"\n  \n"},
        {true, 1, " Starting Loop:\"L1\"\n body 1\n BREAK triggered for Loop \"L1\" at index \"a\"\n  \n"},
        {false, 3, " BREAK triggered for Loop \"L1\" at index \"c\"\n  \n"},
    };
    for (const row& r : rows) {
        one_loop(1);
        qrinc1::echo1 = r.echo;
        std::int32_t axsun = main_unit;
        vt_output::terminal_capture cap;
        drive(axsun, 2, 4, 3, [&](std::int32_t kk, bool&, bool& brk) {
            expect_next(axsun, 3);
            if (qrinc1::echo1) vt_output::vt_to_out_n('t', 0, "body ", std::to_string(kk));
            brk = kk == r.break_at;
        });
        EXPECT_EQ(cap.text(), r.lines) << r.break_at;
        EXPECT_EQ(qrinc1::echo1, r.echo) << r.break_at;
        EXPECT_EQ(axsun, main_unit);
        expect_next(main_unit, 5);
        EXPECT_EQ(k::loopigarray[0].loopvalue, -1);
    }
}

TEST_F(LoopStatements, NestedLoopsAndBreakInside) {
    nested_loops(true);
    qrinc1::echo1 = true;
    std::int32_t axsun = main_unit;
    std::string seen;
    vt_output::terminal_capture cap;
    drive(axsun, 2, 6, 3, [&](std::int32_t i, bool&, bool&) {
        drive(axsun, 3, 5, 2, [&](std::int32_t j, bool&, bool& brk) {
            expect_next(axsun, 4);
            seen += std::to_string(i) + std::to_string(j) + " ";
            brk = i == 2 && j == 1;  // leaves the inner loop only
        });
    });
    EXPECT_EQ(seen, "11 12 21 31 32 ");
    EXPECT_EQ(cap.text(),
              " Starting Loop:\"OUT\"\n Starting Loop:\"IN\"\n BREAK triggered for Loop \"IN\" at index \"x\"\n  \n"
              " End of Loop:\"OUT\"\n  \n");
    EXPECT_TRUE(qrinc1::echo1);
    EXPECT_EQ(axsun, main_unit);
    expect_next(main_unit, 7);
    EXPECT_EQ(k::loopigarray[0].loopvalue, -1);
    EXPECT_EQ(k::loopigarray[1].loopvalue, -1);
}

// 1 LOOP S not done, 2 fm, 3 END, 4 LOOP T, 5 fm, 6 END, 7 wr
TEST_F(LoopStatements, LoopNotDoneFollowedByAnother) {
    statements({{"lp", {}}, {"fm", {}}, {"lp", {}}, {"lp", {}}, {"fm", {}}, {"lp", {}}, {"wr", {}}});
    loops({{1, 'b', 1, 3, "A", 1, outer_unit},
           {3, 'e', 1, 1, "A", 1, main_unit},
           {4, 'b', 2, 6, "B", 1, inner_unit},
           {6, 'e', 2, 4, "B", 1, main_unit}});
    for (std::int32_t i = 4; i <= 7; ++i) k::doig(i) = 'y';
    write_files({{main_unit,
                  {record("lp", 1, 'b'), record("fm", 2), record("lp", 3, 'e'), record("lp", 4, 'b'), record("fm", 5),
                   record("lp", 6, 'e'), record("wr", 7)}},
                 {outer_unit, {record("lp", 1, 'b'), record("fm", 2), record("lp", 3, 'e')}},
                 {inner_unit, {record("lp", 4, 'b'), record("fm", 5), record("lp", 6, 'e')}}});
    std::int32_t axsun = main_unit;
    std::int32_t reps_a = 0, reps_b = 0;
    drive(axsun, 1, 3, 3, [&](std::int32_t, bool&, bool&) { ++reps_a; });
    EXPECT_EQ(axsun, main_unit);
    drive(axsun, 4, 6, 2, [&](std::int32_t, bool&, bool&) {
        ++reps_b;
        expect_next(axsun, 5);
    });
    EXPECT_EQ(reps_a, 0);
    EXPECT_EQ(reps_b, 2);
    expect_next(main_unit, 7);
}

// A loop whose body has no record of its own: its file holds just the LOOP's and the END LOOP's
// records, which the repetitions after the first take from their copy. Ending the loop in any
// way leaves every file where reading it from the file would have: the loop file at its start
// (its next record the LOOP's), the main stream after the END LOOP.
TEST_F(LoopStatements, LoopFileOfTwoRecords) {
    struct row {
        std::int32_t cycle_at, break_at;
        const char* lines;
        std::int32_t reps;
    };
    const row rows[] = {
        {0, 0, " Starting Loop:\"L1\"\n End of Loop:\"L1\"\n  \n", 3},
        {2, 0, " Starting Loop:\"L1\"\n CYCLE triggered for Loop \"L1\" at index \"b\"\n  \n End of Loop:\"L1\"\n  \n", 3},
        {3, 0, " Starting Loop:\"L1\"\n CYCLE triggered for Loop \"L1\" at index \"c\"\n  \n End of Loop:\"L1\"\n  \n", 3},
        {0, 2, " Starting Loop:\"L1\"\n BREAK triggered for Loop \"L1\" at index \"b\"\n  \n", 2},
    };
    for (const row& r : rows) {
        // 1 rd, 2 LOOP over S, 3 fm (no record), 4 END LOOP, 5 wr
        statements({{"rd", {}}, {"lp", {}}, {"fm", {}}, {"lp", {}}, {"wr", {}}});
        loops({{2, 'b', 1, 4, "L1", 1, outer_unit}, {4, 'e', 1, 2, "L1", 1, main_unit}});
        for (std::int32_t i = 1; i <= 5; ++i) k::doig(i) = 'y';
        write_files({{main_unit, {record("lp", 2, 'b'), record("lp", 4, 'e'), record("wr", 5)}},
                     {outer_unit, {record("lp", 2, 'b'), record("lp", 4, 'e')}}});
        qrinc1::echo1 = true;
        std::int32_t axsun = main_unit;
        std::int32_t reps = 0;
        vt_output::terminal_capture cap;
        drive(axsun, 2, 4, 3, [&](std::int32_t kk, bool& cyc, bool& brk) {
            ++reps;
            EXPECT_EQ(axsun, outer_unit);
            cyc = kk == r.cycle_at;
            brk = kk == r.break_at;
        });
        EXPECT_EQ(cap.text(), r.lines) << r.cycle_at << r.break_at;
        EXPECT_EQ(reps, r.reps);
        EXPECT_EQ(axsun, main_unit);
        expect_next(main_unit, 5);
        EXPECT_EQ(k::loopigarray[0].loopvalue, -1);
        // A BREAK leaves the loop file after the LOOP's record, as its reading did.
        expect_next(outer_unit, r.break_at == 0 ? 2 : 4);
        // Run again (the next pass): the loop file is read from its start once more.
        std::string msg;
        ASSERT_EQ(vtio::rewind_unit(main_unit, msg), 0);
        axsun = main_unit;
        reps = 0;
        drive(axsun, 2, 4, 3, [&](std::int32_t, bool&, bool&) { ++reps; });
        EXPECT_EQ(reps, 3);
        EXPECT_EQ(axsun, main_unit);
        expect_next(main_unit, 5);
        expect_next(outer_unit, 2);
    }
}

// An inner loop of two records inside an outer loop: the copy is taken again on each
// repetition of the outer loop, whose own file is read record by record.
TEST_F(LoopStatements, InnerLoopFileOfTwoRecords) {
    nested_loops(false);
    qrinc1::echo1 = false;
    std::int32_t axsun = main_unit;
    std::string seen;
    drive(axsun, 2, 6, 3, [&](std::int32_t i, bool&, bool&) {
        drive(axsun, 3, 5, 2, [&](std::int32_t j, bool& cyc, bool&) {
            EXPECT_EQ(axsun, inner_unit);
            seen += std::to_string(i) + std::to_string(j) + " ";
            cyc = i == 2 && j == 1;
        });
        EXPECT_EQ(axsun, outer_unit);
    });
    EXPECT_EQ(seen, "11 12 21 22 31 32 ");
    EXPECT_EQ(axsun, main_unit);
    expect_next(main_unit, 7);
    expect_next(inner_unit, 3);
}

TEST_F(LoopStatements, WrongIndexOrHeaderStops) {
    one_loop(1);
    std::int32_t axsun = main_unit;
    std::string errmes;
    bool cyc = false, brk = false;
    VT_EXPECT_STOP(kxloop(axsun, 2, 2, cyc, brk, errmes), 4, "E-IndexValue/LoopValue problem");
    VT_EXPECT_STOP(kxloop(axsun, 4, 1, cyc, brk, errmes), 4, "E-Unexpected IGNO: This IGNO=2 ThisIGNO=4");
    k::igtbn(2) = 9;
    VT_EXPECT_STOP(kxloop(axsun, 2, 1, cyc, brk, errmes), 4, "Loop table row 9 out of range for statement 2");
}

}  // namespace
