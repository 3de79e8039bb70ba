// The left-hand-side nonzero storage: allocation with margins, growth plans through the work
// file, compression for the analyse phase, shrinking, per-thread copies, and the refusals.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/kxdebg.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "memory/sim_stores.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_text.hpp"
#include "memory/kxmnz.hpp"
#include "memory/kxrun1.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "tests/memory/memory_fixture.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Each test starts from released storage, an own scratch root and an empty list of terminal lines.
// The tests read the outcome from the kxmnz sizes and contents, from what was written to the
// terminal and from the files left behind.
class NonzeroStorage : public Memory {
protected:
    void SetUp() override {
        Memory::SetUp();
        vtbas1_variables::reset();
        kxmnz::reset();
        root = vt_test::scratch_dir("vt_kxmnz_");
        // Leftovers of an earlier run under the same name would show up in left(), so the root is
        // emptied before it is made.
        fs::remove_all(root);
        fs::create_directories(root);
        // Names a directory below root without making it. That is why left() first asks whether it
        // exists.
        kxbas1::progscratchdir = (root / "m-xxvtxxx").string();
        // The sink holds a pointer to this fixture, so TearDown has to unset it before the object
        // goes away.
        vt_output::set_terminal_sink([this](std::string_view l) { lines.emplace_back(l); });
    }
    void TearDown() override {
        vt_output::set_terminal_sink(nullptr);
        kxmnz::reset();
        // A test that ends early can leave its limit in force, and the tests after it would then
        // fail to allocate.
        vt_alloc_seam::limit_allocation_size(0);
        fs::remove_all(root);
        Memory::TearDown();
    }
    // Storage of n entries each whose values tell their positions.
    void filled(std::int32_t n) {
        kxmnz::allmnz2("p", n, n, n, e);
        for (std::int32_t i = 1; i <= n; ++i) {
            // The three arrays get different patterns (i + 0.5, i and -i), so a value that moved,
            // or that came back into the wrong array, is noticed.
            kxmnz::eqcoef(i) = static_cast<float>(i) + 0.5f;
            kxmnz::eqrow(i) = i;
            kxmnz::eqcol(i) = -i;
        }
    }
    // Checks the first n entries against the patterns of filled(). An ASSERT in here leaves this
    // helper, not the calling test, which goes on with its later checks.
    void expect_kept(std::int32_t n, bool col = true) {
        for (std::int32_t i = 1; i <= n; ++i) {
            ASSERT_EQ(kxmnz::eqcoef(i), static_cast<float>(i) + 0.5f) << i;
            ASSERT_EQ(kxmnz::eqrow(i), i) << i;
            if (col) {
                ASSERT_EQ(kxmnz::eqcol(i), -i) << i;
            }
        }
    }
    // Allocations above n entries of 4 bytes fail.
    static void limit(std::int64_t n) { vt_alloc_seam::limit_allocation_size(4 * n); }
    // Searches for a part of a line in whatever was written since the last lines.clear(), so
    // callers clear first when an earlier call may have written the same text.
    bool said(std::string_view text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // Files left in the scratch directory.
    std::vector<std::string> left() const {
        std::vector<std::string> v;
        if (fs::is_directory(kxbas1::progscratchdir))
            for (const auto& f : fs::directory_iterator(kxbas1::progscratchdir)) v.push_back(f.path().filename().string());
        return v;
    }
    fs::path root;
    std::vector<std::string> lines;
};

// Multiplies in float and cuts toward zero. The order matters for expected sizes: an integer or
// double calculation could land one entry away.
std::int32_t trunc_times(float m, std::int32_t n) { return static_cast<std::int32_t>(m * static_cast<float>(n)); }

}  // namespace

// Action "e" first proves that a bigger size fits and then keeps half of that margin. It tries
// 1.2, 1.1 and 1.05 times the request and at last the plain request.
TEST_F(NonzeroStorage, AllocationActions) {
    struct row {
        std::int64_t limit;
        float kept;
        int failed_tries;
    };
    // The limits are chosen around the largest request, 1000. With 1150 the try at 1200 fails and
    // 1100 fits, so 1050 is kept; with 1060 the tries at 1200 and 1100 fail, 1050 fits and 1025 is
    // kept; with 1000 nothing but the exact request is left.
    for (const row& r : {row{0, (1.0f + 1.2f) * 0.5f, 0}, row{1150, (1.0f + 1.1f) * 0.5f, 1},
                         row{1060, (1.0f + 1.05f) * 0.5f, 2}, row{1000, 1.0f, 3}}) {
        kxmnz::reset();
        // Small storage is in place before action "e", so the call has to replace it and not
        // merely allocate.
        kxmnz::allmnz2("p", 10, 10, 10, e);
        lines.clear();
        limit(r.limit);
        kxmnz::allmnz2("e", 900, 1000, 800, e);
        limit(0);
        const float k = r.kept;
        EXPECT_EQ(kxmnz::mmnz, k == 1.0f ? 900 : trunc_times(k, 900)) << r.limit;
        EXPECT_EQ(kxmnz::mmnz1, k == 1.0f ? 1000 : trunc_times(k, 1000)) << r.limit;
        EXPECT_EQ(kxmnz::mmnz2, k == 1.0f ? 800 : trunc_times(k, 800)) << r.limit;
        EXPECT_EQ(kxmnz::eqrow.size(), kxmnz::mmnz);
        EXPECT_EQ(kxmnz::eqcoef.size(), kxmnz::mmnz1);
        EXPECT_EQ(kxmnz::eqcol.size(), kxmnz::mmnz2);
        // mmnz48 is the length that values and rows both reach, and minmmnz the length that the
        // columns reach as well. Both must be brought up to date whenever one of the sizes
        // changes.
        EXPECT_EQ(kxmnz::mmnz48, std::min(kxmnz::mmnz, kxmnz::mmnz1));
        EXPECT_EQ(kxmnz::minmmnz, std::min(kxmnz::mmnz48, kxmnz::mmnz2));
        // New storage is filled with -246.123, while entries added by a growth get -123.123, so
        // the tests can tell which routine produced an entry.
        EXPECT_TRUE(std::all_of(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + kxmnz::mmnz1,
                                [](float v) { return v == -246.123f; }));
        for (int t = 1; t <= 3; ++t)
            EXPECT_EQ(said("(ALLMNZ2 - TRY " + std::to_string(t) + " did not work)"), t <= r.failed_tries) << r.limit;
    }
    // "d" frees and allocates exactly; allmnz gives MMNZ2 = MMNZ1.
    kxmnz::allmnz("d", 5, 7, e);
    EXPECT_EQ(kxmnz::mmnz, 5);
    EXPECT_EQ(kxmnz::mmnz1, 7);
    EXPECT_EQ(kxmnz::mmnz2, 7);
    EXPECT_EQ(kxmnz::eqcoef(7), -246.123f);
}

// Bad arguments end with code 4, and storage that is in the wrong state or cannot be had ends with
// code 1.
TEST_F(NonzeroStorage, AllocationRefusals) {
    VT_EXPECT_STOP(kxmnz::allmnz2("x", 1, 1, 1, e), 4, "E-Unexpected ACTION");
    // More rows than values (2 against 1) is refused. The opposite, 5 rows and 7 values, is
    // accepted in the test above.
    VT_EXPECT_STOP(kxmnz::allmnz2("p", 2, 1, 1, e), 4, "E-MMNZ/MMNZ1 problem");
    // "d" needs storage to free and here nothing is allocated yet. The reverse holds for "p",
    // which stops below when storage is already there.
    VT_EXPECT_STOP(kxmnz::allmnz2("d", 1, 1, 1, e), 1, "ALLMNZ2");
    kxmnz::allmnz2("p", 1, 1, 1, e);
    VT_EXPECT_STOP(kxmnz::allmnz2("p", 1, 1, 1, e), 1, "ALLMNZ2");
    // Ten entries are above the limit of five, and "d" has no smaller size to fall back on.
    VT_EXPECT_STOP((limit(5), kxmnz::allmnz2("d", 10, 10, 10, e)), 1, "ALLMNZ2");
}

TEST_F(NonzeroStorage, GrowthPlans) {
    struct row {
        const char* setting;
        bool trymore;
        std::int64_t limit;
        std::int32_t length;       // of eqcoef and eqrow afterwards
        std::vector<std::string> said;
        // Expected counts of numtry1fails, numtry2fails and numtry3fails. A growth that plans
        // again can raise the first count more than once, as in the last row.
        std::int32_t fails1, fails2, fails3;
    };
    // Without trymore, or with "slow", the new length is the minimum itself, 1000. Otherwise the
    // first try is 1500, 1250 or 1100 by setting. Under a limit of 1400 the try at 1500 fails and
    // 1350 fits; under 1100 the tries at 1500, 1350 and 1150 fail and a new plan ends at 1100;
    // under 1000 just the minimum can succeed.
    const std::vector<row> rows{
        {"veryfast", false, 0, 1000, {}, 0, 0, 0},
        {"slow", true, 0, 1000, {}, 0, 0, 0},
        {"veryfast", true, 0, 1500, {}, 0, 0, 0},
        {"fast", true, 0, 1250, {}, 0, 0, 0},
        {"medium", true, 0, 1100, {}, 0, 0, 0},
        {"veryfast", true, 1400, 1350, {"(KXSVRAMNZ - TRY 1 did not work)"}, 1, 0, 0},
        {"veryfast", true, 1100,  1100,
         {"(KXSVRAMNZ - TRY 1 did not work)", "(KXSVRAMNZ - TRY 2 did not work)",
          " [Trying 1150 failed. Trying smaller values.]"},
         1, 1, 0},
        // Each re-plan whose next-to-last try fails above the minimum plans again, closer to it.
        {"medium", true, 1000, 1000,
         {"(KXSVRAMNZ - TRY 1 did not work)", "(KXSVRAMNZ - TRY 2 did not work)",
          " [Trying 1050 failed. Trying smaller values.]", " [Trying 1016 failed. Trying smaller values.]"},
         4, 1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.setting) + " " + std::to_string(r.limit));
        kxmnz::reset();
        filled(100);
        // Drops what the allocation in filled() may have written, so the searches below see the
        // growth alone.
        lines.clear();
        vtbas1_variables::increasemmnzratema48 = r.setting;
        limit(r.limit);
        bool notdone = true;
        kxmnz::kxsvramnz("ma48bg", "fr", r.trymore, 1000, notdone, e);
        limit(0);
        EXPECT_FALSE(notdone);
        EXPECT_EQ(kxmnz::mmnz, r.length);
        EXPECT_EQ(kxmnz::mmnz1, r.length);
        EXPECT_EQ(kxmnz::mmnz2, 100);  // "fr" leaves the columns alone
        EXPECT_EQ(kxmnz::mmnz48, r.length);
        // The columns did not grow, so they hold this minimum at 100 although the other two arrays
        // are now longer.
        EXPECT_EQ(kxmnz::minmmnz, 100);
        expect_kept(100);
        // The first and the last grown entry are checked, since a fill that starts one too late or
        // stops one too early would miss one of them.
        EXPECT_EQ(kxmnz::eqcoef(101), -123.123f);
        EXPECT_EQ(kxmnz::eqcoef(r.length), -123.123f);
        // One growth counts once, however many tries it took.
        EXPECT_EQ(kxmnz::numnwalnz, 1);
        for (const std::string& s : r.said) EXPECT_TRUE(said(s)) << s;
        EXPECT_FALSE(said("(KXSVRAMNZ - TRY 3 did not work)") && r.fails3 == 0);
        EXPECT_EQ(kxmnz::numtry1fails, r.fails1);
        EXPECT_EQ(kxmnz::numtry2fails, r.fails2);
        EXPECT_EQ(kxmnz::numtry3fails, r.fails3);
        // The old contents pass through a work file during a growth, and that file must be gone
        // when the call returns.
        EXPECT_TRUE(left().empty());
    }
}

// Every array is judged by its own length, so a call may grow one array and leave another as it
// is.
TEST_F(NonzeroStorage, GrowthOfThreeAndOfTheShortArraysOnly) {
    kxmnz::allmnz2("p", 50, 400, 50, e);
    for (std::int32_t i = 1; i <= 400; ++i) kxmnz::eqcoef(i) = static_cast<float>(i);
    for (std::int32_t i = 1; i <= 50; ++i) kxmnz::eqrow(i) = kxmnz::eqcol(i) = 7 * i;
    // "slow" adds no margin, which makes the new row length exactly 300 even with trymore on.
    vtbas1_variables::increasemmnzratema48 = "slow";
    bool notdone = false;
    kxmnz::kxsvramnz("ma48bg", "fr", true, 300, notdone, e);
    EXPECT_EQ(kxmnz::mmnz1, 400);  // already long enough: neither spilled nor reallocated
    EXPECT_EQ(kxmnz::mmnz, 300);
    EXPECT_EQ(kxmnz::eqcoef(400), 400.0f);
    // "3" takes in the columns too. Rows go from 300 and columns from 50 to 350, while the 400
    // values already suffice.
    kxmnz::kxsvramnz("ma48bg", "3", false, 350, notdone, e);
    EXPECT_EQ(kxmnz::mmnz, 350);
    EXPECT_EQ(kxmnz::mmnz1, 400);
    EXPECT_EQ(kxmnz::mmnz2, 350);
    for (std::int32_t i = 1; i <= 50; ++i) {
        ASSERT_EQ(kxmnz::eqrow(i), 7 * i);
        ASSERT_EQ(kxmnz::eqcol(i), 7 * i);
    }
    EXPECT_EQ(kxmnz::numnwalnz, 2);
}

// A caller that moves values into the grown entries takes their fill on itself: the growth
// leaves them unwritten (no page of them touched) and says where they begin; the fill from a
// later position leaves what the caller wrote before it; an array that did not grow gives 0.
TEST_F(NonzeroStorage, GrownEntriesLeftToTheCallerReadAsGrownOnceItFillsThem) {
    filled(100);
    vtbas1_variables::increasemmnzratema48 = "slow";
    bool notdone = true;
    // Starts at -1, a value that neither outcome below gives, so a call that leaves it unset is
    // noticed.
    std::int64_t grown_from = -1;
    kxmnz::kxsvramnz("ma48bg", "fr", true, 1000, notdone, e, &grown_from);
    EXPECT_FALSE(notdone);
    EXPECT_EQ(kxmnz::mmnz1, 1000);
    // The first grown position follows directly on the 100 old entries. Since a pointer was
    // passed, the growth has not filled the entries from here on.
    EXPECT_EQ(grown_from, 101);
    expect_kept(100);
    for (std::int32_t i = 101; i <= 1000; ++i) ASSERT_EQ(kxmnz::eqcoef(i), 0.0f) << i;
    for (std::int32_t i = 101; i <= 400; ++i) kxmnz::eqcoef(i) = 0.5f;
    // The caller has written up to 400, so the fill begins at 401. Starting at grown_from, 101,
    // would overwrite the 0.5 values.
    kxmnz::fill_grown_from(std::max<std::int64_t>(grown_from, 401));
    expect_kept(100);
    EXPECT_EQ(kxmnz::eqcoef(400), 0.5f);
    for (std::int32_t i = 401; i <= 1000; ++i) ASSERT_EQ(kxmnz::eqcoef(i), -123.123f) << i;
    // Only the rows grow: nothing of the values is left to fill.
    kxmnz::allmnz2("d", 50, 400, 50, e);
    kxmnz::kxsvramnz("ma48bg", "fr", false, 300, notdone, e, &grown_from);
    EXPECT_EQ(kxmnz::mmnz, 300);
    EXPECT_EQ(grown_from, 0);
    // A start of 0 means that there is nothing to fill. The last value still has the mark of the
    // "d" allocation, so the call wrote nothing.
    kxmnz::fill_grown_from(grown_from);
    EXPECT_EQ(kxmnz::eqcoef(400), -246.123f);
}

TEST_F(NonzeroStorage, CompressionInsteadOfGrowthForTheAnalysePhase) {
    filled(100);
    // Four growths already count as many. For the caller ma48ag, with compression still off, the
    // routine then switches compression on instead of growing, and the storage keeps its length.
    kxmnz::numnwalnz = 4;
    bool notdone = false;
    kxmnz::kxsvramnz("ma48ag", "fr", true, 1000, notdone, e);
    // notdone stays true to tell the caller that the storage is no longer than before and that it
    // has to go on differently.
    EXPECT_TRUE(notdone);
    EXPECT_EQ(vtbas1_variables::compressma48a, "yes");
    EXPECT_EQ(kxmnz::mmnz, 100);
    EXPECT_TRUE(said("Have increased MMNZ etc a few times before"));
    // Once compression is on, the growth goes ahead; a last try that fails restores the storage.
    vtbas1_variables::compressma48a = "no";
    // With the count back at 0 the growth is tried again. The limit of 500 entries lies below the
    // minimum of 1000, so no try can succeed.
    kxmnz::numnwalnz = 0;
    lines.clear();
    limit(500);
    kxmnz::kxsvramnz("ma48ag", "3", true, 1000, notdone, e);
    limit(0);
    EXPECT_TRUE(notdone);
    EXPECT_TRUE(said("INFORMATION. Could not increase MMNZ etc because"));
    EXPECT_EQ(kxmnz::mmnz, 100);
    EXPECT_EQ(kxmnz::mmnz2, 100);
    // The arrays were given up for the tries, so their contents must have been put back, the
    // columns included because of "3".
    expect_kept(100);
    // A growth that failed is not counted. Otherwise failures would bring forward the switch to
    // compression.
    EXPECT_EQ(kxmnz::numnwalnz, 0);
    EXPECT_TRUE(left().empty());
    // Another caller gets no compression: the run stops, and the work file goes with it.
    VT_EXPECT_STOP((limit(500), kxmnz::kxsvramnz("ma48bg", "fr", true, 1000, notdone, e)), 1, "KXSVRAMNZ");
    EXPECT_TRUE(left().empty());
}

TEST_F(NonzeroStorage, SlowerPlanNearTheLargestLength) {
    filled(10);
    bool n = false;
    // 1.2 x 1.8e9 passes 0.98 x 2147483647: the single exact try is too large for this machine's limit.
    VT_EXPECT_STOP((limit(100), kxmnz::kxsvramnz("ma48bg", "fr", true, 1800000000, n, e)), 1,
                   "Are setting INCREASE_MMNZ(.|\n)*to \"slow\" since new minimum value 1800000000");
}

// The checks come before any work on the storage: the choice of arrays, then a positive minimum,
// then a minimum above the length held.
TEST_F(NonzeroStorage, GrowthRefusals) {
    filled(10);
    bool n = false;
    VT_EXPECT_STOP(kxmnz::kxsvramnz("x", "2", true, 20, n, e), 4, "E-Unexpected DOWHICH: 2");
    VT_EXPECT_STOP(kxmnz::kxsvramnz("x", "fr", true, 0, n, e), 4, "NewMinValue=0(.|\n)*E-Negative NewMinValue");
    // The length held is 10, so asking for 10 is refused as well. The new minimum has to be
    // strictly larger.
    VT_EXPECT_STOP(kxmnz::kxsvramnz("x", "fr", true, 10, n, e), 4,
                   "NewMinValue=10, TestVal=10(.|\n)*E-NewMinValue not bigger than TESTVAL");
    VT_EXPECT_STOP((vtbas1_variables::increasemmnzratema48 = "quick", kxmnz::kxsvramnz("x", "fr", true, 20, n, e)), 4,
                   "E-Unexpected value of IncreaseMMNZRateMA48: quick");
}

TEST_F(NonzeroStorage, WorkFileIsNewEachTimeAndOldNamesAreNeverTouched) {
    fs::create_directories(kxbas1::progscratchdir);
    const fs::path planted = fs::path(kxbas1::progscratchdir) / "vtxxx.w5k";
    const fs::path target = root / "precious";
    std::ofstream(target) << "mine";
    // A link with the old work file name leads to a file with known text. Writing to that name
    // would go through the link and change the text.
    fs::create_symlink(target, planted);
    const fs::path here = fs::current_path() / "vtxxx.w5k";
    // The current directory may hold a file of that name already, so the test compares with the
    // state before and does not insist on absence.
    const bool had_here = fs::exists(here);
    filled(100);
    bool n = false;
    kxmnz::kxsvramnz("ma48bg", "3", false, 200, n, e);
    kxmnz::kxsvramnzxx(5, 6, 7, e);
    // The third routine that rewrites storage through a work file. The columns go from 100 to 200,
    // then to 207, and now down to 150.
    kxmnz::kxsvraeqcol(150, e);
    EXPECT_TRUE(fs::is_symlink(planted));
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "mine");
    EXPECT_EQ(fs::exists(here), had_here);
    // Just the planted link is left, so the three calls removed their own files.
    EXPECT_EQ(left(), std::vector<std::string>{"vtxxx.w5k"});
}

TEST_F(NonzeroStorage, FixedGrowthAndShrink) {
    filled(100);
    // The increments are for values, rows and columns in that order. A zero leaves that array at
    // its length.
    kxmnz::kxsvramnzxx(10, 0, 30, e);
    EXPECT_EQ(kxmnz::mmnz1, 110);
    EXPECT_EQ(kxmnz::mmnz, 100);
    EXPECT_EQ(kxmnz::mmnz2, 130);
    EXPECT_TRUE(said("  [KXSVRAMNZ. Increasing MMNZ2 from 100 to 130.]"));
    EXPECT_TRUE(said("  [KXSVRAMNZ. Increasing MMNZ1 by 10.]"));
    expect_kept(100);
    kxmnz::kxsvraeqcol(40, e);
    EXPECT_EQ(kxmnz::mmnz2, 40);
    // Shrinking the columns lowers the common minimum too, because rows and values are still at
    // 100 or more.
    EXPECT_EQ(kxmnz::minmmnz, 40);
    EXPECT_TRUE(said("  [KXSVRAEQCOL. Reallocating MMNZ2 from 130 down to 40.]"));
    expect_kept(40);
    // This routine can only shrink: 41 is above the 40 columns now held.
    VT_EXPECT_STOP(kxmnz::kxsvraeqcol(41, e), 4, "E-NewValue,DimOrig problem");
}

TEST_F(NonzeroStorage, ThreadCopies) {
    // Three threads give two copies. The third copy keeps length 0, as the two assertions on
    // either side show.
    kxrun1::numthreadsforsm = 3;
    kxmnz::alleqnzth(8, e);
    EXPECT_EQ(kxmnz::mmnz_th1, 8);
    EXPECT_EQ(kxmnz::mmnz_th2, 8);
    EXPECT_EQ(kxmnz::mmnz_th3, 0);
    for (int i = 1; i <= 5; ++i) {
        kxmnz::eqcoef_th2(i) = static_cast<float>(i);
        kxmnz::eqrow_th2(i) = i;
        kxmnz::eqcol_th2(i) = 2 * i;
    }
    // The count of entries in use decides what a later reallocation keeps and how small it may
    // become.
    kxmnz::eqnz_th2 = 5;
    // For a thread copy, "d" carries the entries in use over to the new arrays, here 5 of them
    // into a length of 20.
    kxmnz::all1eqnzth("d", 2, 20, e);
    EXPECT_EQ(kxmnz::mmnz_th2, 20);
    EXPECT_EQ(kxmnz::eqcoef_th2.size(), 20);
    EXPECT_EQ(kxmnz::eqnz_th2, 5);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(kxmnz::eqcoef_th2(i), static_cast<float>(i));
        EXPECT_EQ(kxmnz::eqcol_th2(i), 2 * i);
    }
    kxmnz::all1eqnzth("p", 0, 5, e);  // below 1: nothing
    // A length of 4 would lose one of the 5 entries held. The request is refused and the copy
    // stays at 20.
    VT_EXPECT_STOP(kxmnz::all1eqnzth("d", 2, 4, e), 4, "E-NewSize 4 below the count 5 held");
    EXPECT_EQ(kxmnz::eqcoef_th2.size(), 20);
    VT_EXPECT_STOP(kxmnz::all1eqnzth("p", 5, 4, e), 4, "E-Unexpected ThreadNum");
    VT_EXPECT_STOP(kxmnz::all1eqnzth("q", 1, 4, e), 4, "E-Unexpected ACTION: q");
    kxmnz::dalleqnzth(e);
    EXPECT_EQ(kxmnz::mmnz_th1, 0);
    EXPECT_FALSE(kxmnz::eqcoef_th2.allocated());
    // dalleqnzth has already freed this copy, and freeing it once more stops with code 1.
    VT_EXPECT_STOP(kxmnz::dall1eqnzth(1, e), 1, "DALL1EQNZTH");
}

// ---- work files of the large simulation arrays ------------------------------------------------

namespace {

// Adds five open work files, one for each group of simulation arrays, and turns their use on. The
// tests write a group out, look at what is left in memory and read it back.
class SimWorkFiles : public NonzeroStorage {
protected:
    void SetUp() override {
        NonzeroStorage::SetUp();
        std::string e2;
        std::int32_t u = 0;
        // The unit pool has to be started before "new" can hand out units in the loop below.
        vtunit("begin", u, e2);
        namespace wf = kxmemwf;
        int k = 0;
        for (std::int32_t* unit : {&wf::mstsolwkun, &wf::sol1wkun, &wf::mvwkun, &wf::fgawkun, &wf::simwkun}) {
            vtunit("new", *unit, e2);
            bool ok = false;
            opflpn(*unit, (root / ("wk" + std::to_string(k++))).string(), "new", "unformatted", ok, e2);
            ASSERT_TRUE(ok);
        }
        // The flags go on after the loop, so they are set only if each of the five files could be
        // opened.
        wf::usemstsolwk = wf::usesol1wk = wf::usemvwk = wf::usefgawk = wf::usesimwk = true;
    }
    void TearDown() override {
        std::string msg;
        namespace wf = kxmemwf;
        // The files lie below root, so they are closed before the base class removes that
        // directory.
        for (std::int32_t unit : {wf::mstsolwkun, wf::sol1wkun, wf::mvwkun, wf::fgawkun, wf::simwkun})
            if (vtio::is_open(unit)) vtio::close_unit(unit, false, msg);
        NonzeroStorage::TearDown();
    }
    static std::vector<float> first(vt_tables::column<float>& c, std::int64_t n) {
        return std::vector<float>(c.data(), c.data() + n);
    }
};

}  // namespace

TEST_F(SimWorkFiles, MultiStepSolutionsAndOneColumn) {
    qrinc5::mbncol = 4;
    qrinc5::mmsbt = 0;
    qrinc5::dmstsl = 2;
    qrinc5::tbcol = 3;
    qrinc5::all_mstsol(4, e);
    // Each element holds its own position, so a column read back shows where it came from:
    // solution 2 starts at 5.
    for (std::int64_t p = 1; p <= qrinc5::mstsol.size(); ++p) qrinc5::mstsol(p) = static_cast<float>(p);
    // Writes 3 of the 4 rows and then cuts the array in memory down to a first dimension of 1.
    qrinc5::kxwdmstsol(3, 0, e);
    EXPECT_EQ(qrinc5::dim1_mstsol, 1);
    std::vector<float> work(4, 0.0f);
    qrinc5::readpartmstsol(1, 2, 4, work, e);
    // The fourth element keeps the 0 it had, because just the 3 rows that were written are read.
    EXPECT_EQ(work, (std::vector<float>{5, 6, 7, 0}));
    EXPECT_EQ(qrinc5::dim1_mstsol, 1);
    std::int32_t n = 0;
    qrinc5::kxarmstsol(true, n, 0, e);
    EXPECT_EQ(n, 3);
    // Positions 4 and 8 come back as 0, not as 4 and 8: the fourth row was never written to the
    // file.
    EXPECT_EQ(first(qrinc5::mstsol, 8), (std::vector<float>{1, 2, 3, 0, 5, 6, 7, 0}));
    // Without the work file the column comes from memory.
    kxmemwf::usemstsolwk = false;
    std::fill(work.begin(), work.end(), 0.0f);
    qrinc5::readpartmstsol(1, 1, 4, work, e);
    EXPECT_EQ(work, (std::vector<float>{1, 2, 3, 0}));
    // The work array is declared with length 2, too short for the 3 values of a column.
    VT_EXPECT_STOP(qrinc5::readpartmstsol(1, 1, 2, work, e), 4, "E-DimWorkArray is too small");
    VT_EXPECT_STOP(qrinc5::readpartmstsol(2, 1, 4, work, e), 4, "E-ThisSubto or ThisMSTSL out of expected range");
    VT_EXPECT_STOP(qrinc5::readpartmstsol(1, 3, 4, work, e), 4, "E-ThisSubto or ThisMSTSL out of expected range");
}

TEST_F(SimWorkFiles, EachGroupSpilledAndRestored) {
    using namespace qrinc5;
    mbncol = 4;
    mmsbt = 1;
    // Solutions of one calculation, with lstsol.
    all_sol1(4, e);
    all_lstsol(4, e);
    for (int i = 1; i <= 4; ++i) fulsol(i) = 10.0f + i, cpmsol(i) = 20.0f + i;
    for (std::int64_t p = 1; p <= lstsol.size(); ++p) lstsol(p) = 30.0f + static_cast<float>(p);
    kxwdsol1(3, solution_method::gragg, e);
    EXPECT_FALSE(fulsol.allocated());
    // fulsol is released, but lstsol stays allocated with a first dimension of 1 until it is read
    // back.
    EXPECT_EQ(dim1_lstsol, 1);
    std::int32_t n = 0;
    kxarsol1(true, n, solution_method::gragg, e);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(first(fulsol, 4), (std::vector<float>{11, 12, 13, 0}));
    EXPECT_EQ(first(cpmsol, 3), (std::vector<float>{21, 22, 23}));
    // Position 6 lies in the second column of four rows, so this shows that more than the first
    // column was restored.
    EXPECT_EQ(lstsol(6), 36.0f);
    // Change records.
    tnummv = 2;
    allmv(5, e);
    mvmaxp(2) = 2.5f, mvsint(2) = 7, mvxtpc(1) = 'x';
    kxwdmv(e);
    EXPECT_FALSE(mvmaxp.allocated());
    // Without change records the arrays still get one entry. tnummv must be back at 2 before the
    // real read, which takes its length from that count and not from the 5 allocated earlier.
    tnummv = 0;
    kxarmv(false, e);
    EXPECT_EQ(dimmv, 1);
    tnummv = 2;
    kxarmv(true, e);
    EXPECT_EQ(dimmv, 2);
    EXPECT_EQ(mvmaxp(2), 2.5f);
    EXPECT_EQ(mvsint(2), 7);
    EXPECT_EQ(mvxtpc(1), 'x');
    // Formula-array names.
    tvnfga = 2;
    allfga(4, e);
    vnfga(1) = "abc", vnfga(2) = "defghi";
    kxwfga(e);
    kxarfga(true, e);
    // The names come back in arrays of the used length, 2, although room for 4 had been allocated.
    EXPECT_EQ(dvnfga, 2);
    EXPECT_EQ(tvnfga, 2);
    EXPECT_EQ(vt::trim_right(vnfga(2)), "defghi");
    // Simulation work.
    tlval = 2;
    alllva(3, true, e);
    // One marked value in several arrays of each allocation group, at different positions, is
    // enough to show that the arrays return in the order they were written.
    prelev(2) = 4.0f, pstlvi(1) = 5.0f;
    allbnc(4, e);
    tbcol = 3;
    endsol(3) = 6.0f, pndsol(1) = 7.0f;
    allmnc(5, e);
    lhsmap(4) = 9, cpfsol(2) = 8.0f, cpxnap(3) = 'n', cpshap(4) = 's';
    kxwdsimwk(4, true, e);
    EXPECT_EQ(mmlval, 1);
    EXPECT_FALSE(endsol.allocated());
    EXPECT_FALSE(lhsmap.allocated());
    kxarsimwk(4, e);
    EXPECT_EQ(prelev(2), 4.0f);
    EXPECT_EQ(pstlvi(1), 5.0f);
    EXPECT_EQ(endsol(3), 6.0f);
    EXPECT_EQ(pndsol(1), 7.0f);
    EXPECT_EQ(lhsmap(4), 9);
    EXPECT_EQ(cpfsol(2), 8.0f);
    EXPECT_EQ(cpxnap(3), 'n');
    EXPECT_EQ(cpshap(4), 's');
    EXPECT_EQ(xshock.size(), 5);
    // tbcol was 3 when the arrays were written, so reading with 2 is refused.
    VT_EXPECT_STOP((tbcol = 2, kxarsimwk(4, e)), 4, "E-NHERE,TBCOL problem");
}
