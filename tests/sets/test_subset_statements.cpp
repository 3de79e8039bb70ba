// SUBSET statements at run time: kinds, pass rule, reports and refusals, intertemporal offsets.
#include <gtest/gtest.h>

#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/kxrun1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "platform/record_io.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "sets/subset_statements.hpp"
#include "tests/sets/sets_fixture.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/stop_cases.hpp"

#include <filesystem>
#include <memory>

using namespace kdkxcom1;

namespace {

// A preliminary pass of a run that makes them.
void preliminary_pass() {
    // These flags are shared state that the statement routines read to decide whether to run, so
    // tests set them before the first call. With dopre on, a statement marked 'n' is skipped on
    // the first pass unless prelim is on too.
    qrinc1::dopre = true;
    qrinc1::prelim = true;
    kxrun1::fstpas = true;
}

}  // namespace

TEST_F(Sets, SubsetByNamesIgnoresCaseAndRunsOncePerRun) {
    model({{"COM", {"Food", "Agr", "mfg"}}, {"BIG", {"x", "MFG", "agr", "food", "y"}}}, {{1, 2, 'e'}});
    preliminary_pass();
    vt_output::terminal_capture cap;
    kxniss(1, e);
    EXPECT_EQ(cap.text(), " 'COM' as a subset of 'BIG'\n");
    EXPECT_EQ(ssmpst(1), 1);
    EXPECT_EQ(qrinc6::nssmp, 3);
    // The map follows the small set's order and holds positions in the big one: Food is 4th in
    // BIG, Agr 3rd and mfg 2nd.
    EXPECT_EQ(map_of(1), (std::vector<std::int64_t>{4, 3, 2}));
    cap.clear();
    // The statement is remembered after its first run, so the repeat does nothing and prints
    // nothing.
    kxniss(1, e);
    EXPECT_EQ(cap.text(), "");
}

TEST_F(Sets, SubsetPassRule) {
    // A statement marked 'n' runs on the first pass, or on preliminary passes when the run makes
    // them. One marked 'y' waits for the second post-simulation pass. An unknown mark runs even
    // with all four flags off, where 'n' would not.
    struct row {
        const char* what;
        bool dopre, prelim, fstpas, psim2;
        char psim;
        bool runs;
    } rows[] = {
        {"first pass, no preliminary passes", false, false, true, false, 'n', true},
        {"first pass of a run with them, not preliminary", true, false, true, false, 'n', false},
        {"later preliminary pass", true, true, false, false, 'n', true},
        {"later ordinary pass", false, false, false, false, 'n', false},
        {"post-simulation, second pass", false, false, false, true, 'y', true},
        {"post-simulation, preliminary pass", true, true, true, false, 'y', false},
        {"other character", false, false, false, false, '?', true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        qrinc1::dopre = r.dopre;
        qrinc1::prelim = r.prelim;
        kxrun1::fstpas = r.fstpas;
        psimmod1::postsimpass2 = r.psim2;
        EXPECT_EQ(subset_statements::runs_on_this_pass(r.psim), r.runs);
    }
    // A statement that does not run now is not remembered.
    model({{"A", {"a"}}, {"B", {"a", "b"}}}, {{1, 2, 'e'}});
    vt_output::terminal_capture cap;
    // The last row left all the flags off, so this call is skipped. It must not be recorded as
    // done, or a later pass that should run it would pass it by.
    kxniss(1, e);
    EXPECT_EQ(cap.text(), "");
    EXPECT_FALSE(mapping_methods::mapping_was_checked(1));
}

TEST_F(Sets, SubsetMissingElementReport) {
    const char* report =
        " 'COM' as a subset of 'BIG'\n"
        " \n  Must stop because set 'COM' is not\n"
        "   a subset of the set 'BIG'\\. This is because\n"
        "    element 'mfg' of set 'COM' is not\n"
        "     an element of set 'BIG'\\.\n";
    // The report must be the same with debug switch 249 off and on. "food" matches FOOD, so the
    // first element reported missing is mfg.
    for (int debug249 : {0, 1}) {
        SCOPED_TRACE(debug249);
        model({{"COM", {"food", "mfg"}}, {"BIG", {"FOOD", "agr"}}}, {{1, 2, 'e'}});
        preliminary_pass();
        kxdebg::debg(249) = debug249;
        VT_EXPECT_STOP(kxniss(1, e), 1, std::string(report) + "(.|\n)*E-Subset declaration not satisfied");
    }
    // For a small set with '@' in its name, the report adds a note that quotes the set's element.
    model({{"S@x", {"abc"}}, {"BIG", {"FOOD"}}}, {{1, 2, 'e'}});
    preliminary_pass();
    VT_EXPECT_STOP(kxniss(1, e), 1,
                   "  Please note that the set 'S@x' is probably a set\n   introduced by KELDO to handle the quoted "
                   "element\n   \"abc\" in a statement in your KELDO Input file\\.\n(.|\n)*4\\.2\\.4(.|\n)*E-Subset declaration");
    model({{"A", {"b"}}, {"BIG", {"a", "b", "A"}}}, {{1, 2, 'e'}});
    preliminary_pass();
    // The only element of A is found in BIG, yet the run stops: "a" and "A" are equal when case is
    // ignored, so a position in BIG would be ambiguous. The stop code is 4, not the 1 of a missing
    // element.
    VT_EXPECT_STOP(kxniss(1, e), 4, "E-Found duplicate elements in set BIG");
}

TEST_F(Sets, SubsetThroughAChainAndComplement) {
    // 1: A in B, 2: B in C, 3: A in C (kind s), 4: D = C less A, 5: Z in C, 6: E = C less Z (empty),
    // 7: A in B of kind s, given directly by statement 1.
    model({{"A", {"c3", "c1"}}, {"B", {"c1", "c2", "c3"}}, {"C", {"c0", "c1", "c2", "c3"}}, {"D", {}, 2},
           {"E", {}, 4}, {"Z", {}}},
          {{1, 2, 'e'}, {2, 3, 'e'}, {1, 3, 's'}, {4, 3, 'C'}, {6, 3, 'e'}, {5, 3, 'C'}, {1, 2, 's'}});
    // stisin names the set to take from and stiein the set to take away: set 4 is C less A, and
    // set 5 is C less the empty Z.
    for (auto [small, third] : {std::pair{4, 1}, std::pair{5, 6}}) {
        stisin(small) = 3;
        stiein(small) = third;
        stiscn(small) = stiecn(small) = -100;
    }
    preliminary_pass();
    // Statement 3 is built from the maps of 1 and 2, so these run first. A's elements are 3 and 1
    // in B, and B's map into C is 2, 3, 4, which gives 4 and 2.
    for (std::int32_t ig : {1, 2, 3, 5}) kxniss(ig, e);
    EXPECT_EQ(map_of(3), (std::vector<std::int64_t>{4, 2}));
    kxssc(4, e);
    // A covers positions 4 and 2 of C, so the complement keeps 1 and 3, in C's order. Taking away
    // the empty Z below keeps all four.
    EXPECT_EQ(map_of(4), (std::vector<std::int64_t>{1, 3}));
    kxssc(6, e);
    EXPECT_EQ(map_of(6), (std::vector<std::int64_t>{1, 2, 3, 4}));
    // Kind 's' is for a subset that follows from a chain of at least two statements. Statement 1
    // already links A to B directly, so the level is 1 and the run stops.
    VT_EXPECT_STOP(kxniss(7, e), 4, "E-Expect LEVEL>1 ThisSSTP=\"s\" case");
    ssz(4) = 3;  // the complement has 2 elements, not 3
    // Clearing the record of checked mappings and the map start lets statement 4 be worked out
    // again, now against the wrong size.
    mapping_methods::reset();
    ssmpst(4) = 0;
    VT_EXPECT_STOP(kxssc(4, e), 1, "ssz\\(litstn\\) /= nfound");
}

TEST_F(Sets, EmptySmallSetReservesNoPosition) {
    model({{"E", {}}, {"B", {"a", "b"}}, {"A", {"b"}}}, {{1, 2, 'e'}, {3, 2, 'e'}});
    preliminary_pass();
    kxniss(1, e);
    kxniss(2, e);
    // The empty set's map starts at 1 but takes no entry, so the next statement starts at 1 as
    // well.
    EXPECT_EQ(ssmpst(1), 1);
    EXPECT_EQ(ssmpst(2), 1);
    EXPECT_EQ(map_of(2), (std::vector<std::int64_t>{2}));
    EXPECT_GE(qrinc6::dssmp, 1);
}

TEST_F(Sets, IntertemporalSubsetOffsets) {
    // An intertemporal subset is stored as one offset, added to a small position to give the big
    // one. Starts 2 and 0 give offset 2; the names Y2, y3 in y1, y2, y3 give 1. A single offset
    // cannot describe a gap or a reversed order, so these are refused. The offset in a refused row
    // is not compared.
    struct row {
        const char* what;
        set_row small, big;
        std::int64_t offset;
        int code;
        const char* regex;
    } rows[] = {
        {"start 2 in start 0", {"T", {}, 3, 'i', 2, 'i'}, {"U", {}, 6, 'i', 0, 'i'}, 2, 0, ""},
        {"last element outside", {"T", {}, 3, 'i', 2, 'i'}, {"U", {}, 4, 'i', 0, 'i'}, 0, 1,
         "\n  The last element of 'T' is not in 'U'\\.\n(.|\n)*E-Not a subset"},
        {"first element outside", {"T", {}, 3, 'i', -1, 'i'}, {"U", {}, 6, 'i', 0, 'i'}, 0, 1,
         "\n  The first element of 'T' is not in 'U'\\.\n(.|\n)*E-Not a subset"},
        {"fixed names", {"T", {"Y2", "y3"}, -1, 'i'}, {"U", {"y1", "y2", "y3"}, -1, 'i'}, 1, 0, ""},
        {"wrong order", {"T", {"y3", "y2"}, -1, 'i'}, {"U", {"y1", "y2", "y3"}, -1, 'i'}, 0, 1,
         "\n  Intertemporal set T is not a subset of intertemporal set U\\.\n  The elements of T have gaps or do not "
         "respect the order of U\\.\n(.|\n)*7\\.2\\.1(.|\n)*E-Not an intertemporal subset"},
        {"gap", {"T", {"y1", "y3"}, -1, 'i'}, {"U", {"y1", "y2", "y3"}, -1, 'i'}, 0, 1, "E-Not an intertemporal subset"},
        {"empty", {"T", {}, -1, 'i', 0, '='}, {"U", {"y1"}, -1, 'i'}, 0, 0, ""},
        {"unknown code", {"T", {"y1"}, -1, 'i', 0, 'r'}, {"U", {"y1"}, -1, 'i'}, 0, 4, "E-Unexpected ELST:r"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        model({r.small, r.big}, {{1, 2, 'e'}});
        preliminary_pass();
        if (r.code != 0) {
            VT_EXPECT_STOP(kxiss(1, e), r.code, r.regex);
            continue;
        }
        vt_output::terminal_capture cap;
        kxiss(1, e);
        EXPECT_EQ(ssios(1), r.offset);
        EXPECT_EQ(cap.text(), " 'T' as a subset of 'U'\n");
        cap.clear();
        kxiss(1, e);
        EXPECT_EQ(cap.text(), "");
    }
}

// BY_NUMBERS from a small header-array file already open on the read unit.
class SubsetByNumbers : public Sets {
protected:
    static constexpr std::int32_t unit = 63;
    std::unique_ptr<scratch_ha_file> file;
    void SetUp() override {
        Sets::SetUp();
        file = std::make_unique<scratch_ha_file>(unit, "vt_sets_");
        vt_output::terminal_capture quiet;
        // The rows and cols given here set the shape stored with the numbers, which is what tells
        // the row vector ROWV from the matrix MATX.
        auto put = [&](const char* h, std::vector<std::int32_t> v, std::int32_t rows, std::int32_t cols) {
            vt::array1<std::int32_t> a(static_cast<std::int64_t>(v.size()));
            a.vec() = v;
            putiv(unit, h, a, static_cast<std::int32_t>(v.size()), 1, rows, cols, "numbers", e);
        };
        put("GOOD", {3, 1, 2}, 3, 1);
        // The good headers hold the same numbers as a column and as a row. The others each break
        // one rule for a set of 3 in a set of 5: a repeated number, one below 1, one above 5, two
        // dimensions, or one number too many.
        put("ROWV", {3, 1, 2}, 1, 3);
        put("DUPL", {1, 1, 2}, 3, 1);
        put("ZERO", {0, 1, 2}, 3, 1);
        put("SIX_", {6, 1, 2}, 3, 1);
        put("MATX", {1, 2, 3, 4}, 2, 2);
        put("FOUR", {1, 2, 3, 4}, 4, 1);
    }
    void TearDown() override {
        // The file is released before the base fixture is torn down, the reverse of SetUp.
        file.reset();
        Sets::TearDown();
    }
    void run(const char* header) {
        model({{"A", {}, 3}, {"B", {}, 5}}, {{1, 2, 'n'}});
        // The statement reads from logical file 1. Setting lfnord to 1 below says that this file
        // is the one already on the read unit, so no actual file name is needed.
        ssenfn(1) = 1;
        ssenhd(1) = header;
        kxrun1::rdun = unit;
        kxrun1::lfnord = 1;
        preliminary_pass();
        kxniss(1, e);
    }
};

TEST_F(SubsetByNumbers, AcceptedInAnyOrderAsRowOrColumn) {
    vt_output::terminal_capture quiet;
    run("GOOD");
    EXPECT_EQ(map_of(1), (std::vector<std::int64_t>{3, 1, 2}));
    // This clears the record that statement 1 has run, so that the second header is really read.
    mapping_methods::reset();
    run("ROWV");
    EXPECT_EQ(map_of(1), (std::vector<std::int64_t>{3, 1, 2}));
}

TEST_F(SubsetByNumbers, Refusals) {
    struct row {
        const char* header;
        const char* regex;
    } rows[] = {
        {"DUPL", "\n   At header 'DUPL' expected numbers to be distinct,but\n    found two equal to 1\\.\n(.|\n)*E-Values not distinct"},
        {"ZERO", "\n   At header 'ZERO' expected numbers between one and 5\n     but one is equal to 0\\.\n(.|\n)*E-Value out of range"},
        {"SIX_", "expected numbers between one and 5\n     but one is equal to 6\\.(.|\n)*E-Value out of range"},
        {"MATX", "\n   At header 'MATX' expected vector of 3 integers but\n    found a matrix of size 2 by 2\\.\n(.|\n)*E-Matrix found when vector expected"},
        {"FOUR", "\n   At header 'FOUR' expected 3 integers but found 4\\.\n(.|\n)*E-Size mismatch"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.header);
        VT_EXPECT_STOP(run(r.header), 1, r.regex);
    }
}

TEST_F(SubsetByNumbers, AnotherFileNeedsItsActualName) {
    // Logical file 1 is not on the read channel and has no actual name: the run stops before
    // anything is opened.
    auto blank_name = [this]() {
        model({{"A", {}, 3}, {"B", {}, 5}}, {{1, 2, 'n'}});
        ssenfn(1) = 1;
        ssenhd(1) = "GOOD";
        // The name tables get one entry, but no name is put in it. As lfnord is 0, logical file 1
        // does not count as open on the read unit, so its actual name is needed and the run stops.
        mmnfl = 1;
        afn.allocate(1);
        afs.allocate(1);
        kxrun1::rdun = unit;
        kxrun1::lfnord = 0;
        preliminary_pass();
        kxniss(1, e);
    };
    VT_EXPECT_STOP(blank_name(), 4, "KXCFN");
}
