// The simulation side of the closure folder: records of Equations and Solution files in both
// layouts, the shocks of a step, the Newton variable's shock and the shock work file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "closure/end_of_run.hpp"
#include "closure/run_state.hpp"
#include "closure/shocks.hpp"
#include "closure/solution_records.hpp"
#include "closure/step_setup.hpp"
#include "closure/subinterval_solutions.hpp"
#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "platform/record_io.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "support/scratch_dir.hpp"
#include "support/stop_cases.hpp"

namespace {

// Copies every place of the array, unused ones included, so that a comparison also covers what a
// routine had to leave alone.
std::vector<float> values(const vt::array1<float>& a) { return {a.data(), a.data() + a.size()}; }

// Gives each test a scratch directory and one unit for the file under test. msg takes the texts of
// the vtio calls and errmes those of the routines being tested, so the two do not overwrite each
// other.
class SimFiles : public ::testing::Test {
protected:
    static constexpr std::int32_t un = 961;
    std::filesystem::path dir;
    std::string msg, errmes;

    // The defaults and the log switch are global and not part of the fixture object, so they are
    // set again before each test.
    void SetUp() override {
        dir = vt_test::scratch_dir("sim_closure_");
        std::filesystem::create_directories(dir);
        vtrun::apply_defaults(0);
        vtbas1_variables::putcv_write_log_report = false;
    }
    // The index goes first, then the unit is closed, then the directory is removed; some platforms
    // refuse to delete a file that is still open.
    void TearDown() override {
        har_files::remove_har_file_index(un);
        vtio::close_unit(un, false, msg);
        std::filesystem::remove_all(dir);
    }
    // The file on the unit in the layout of type ("ha": stream with its index, "4b": sequential):
    // a new one, or what was written reopened as a reader finds it.
    void open_file(std::string_view type, bool fresh) {
        vtio::OpenOptions o;
        o.status = fresh ? "replace" : "old";
        o.access = type == "ha" ? vtio::Access::stream : vtio::Access::sequential;
        o.form = vtio::Form::unformatted;
        // A failed ASSERT returns from this function, not from the test that called it.
        ASSERT_EQ(vtio::open_unit(un, (dir / "f").string(), o, msg), 0) << msg;
        // The sequential layout is done here, as it has no header index.
        if (type != "ha") return;
        if (fresh) har_files::ensure_har_file_index(un);
        else read_header_methods::create_har_file_index(un);
    }
    void open_new(std::string_view type) { open_file(type, true); }
    // Dropping the index and closing the unit means the reader works from the file and not from
    // what the writer left in memory. The status "old" then requires that the file exists.
    void reopen(std::string_view type) {
        har_files::remove_har_file_index(un);
        vtio::close_unit(un, false, msg);
        open_file(type, false);
    }
};

// The parameter is the layout, "ha" or "4b", so each test body runs once for both and must not
// depend on either.
class Records : public SimFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(Records, EquationsFileWrittenAndReadBack) {
    const std::string type = GetParam();
    open_new(type);
    std::string wt = type;
    vtflwt("wr", un, wt, errmes);
    wrmodel(un, type, "smallmodel", 7, "A small model of two variables", errmes);
    const vt::array1<std::string> names{"p_x", "$del_newton", "a_very_long_nam"};
    // The counts 3, 1 and 0 give 4 columns in all and a largest variable of 3, the figures
    // expected below as totcol and mmcomp. The 0 checks that a variable without components keeps
    // its place.
    const vt::array1<std::int32_t> ncomp{3, 1, 0};
    wrvars(un, type, 3, names, ncomp, errmes);
    wrnrow(un, type, 2, errmes);
    const vt::array1<float> a{1.5f, -2.0f, 0.25f};
    // By column pointers, entries 1 and 2 belong to column 1, column 2 is empty and entry 3
    // belongs to column 3.
    const vt::array1<std::int32_t> irn{1, 2, 2}, colptr{1, 3, 3, 4};
    wreqmx(un, type, 3, a, irn, 4, colptr, errmes);
    reopen(type);

    std::string rt, model, modeli;
    std::int32_t versio = 0;
    // With false the routine finds the layout itself and returns it in rt; with true, as in the
    // next read, it takes the layout from the caller's rt.
    rmodel(un, false, rt, model, versio, modeli, errmes);
    EXPECT_EQ(rt, type);
    EXPECT_EQ(model, "smallmod");  // 8 characters
    EXPECT_EQ(versio, 7);
    EXPECT_EQ(modeli, "A small model of two variables");

    vt::array1<std::string> var;
    vt::array1<std::int32_t> nc;
    std::int32_t nvar = 0, mmcomp = 0;
    rdvars(un, true, rt, 10, "NUMCVC", mmcomp, nvar, var, nc, errmes);
    ASSERT_EQ(nvar, 3);
    for (std::int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(var(i), names(i));
        EXPECT_EQ(nc(i), ncomp(i));
    }
    EXPECT_EQ(mmcomp, 3);

    // Each count comes from a different record: nequat is the 2 given to wrnrow, and totnz the 3
    // entries given to wreqmx.
    solution_records::equations_counts counts;
    std::string rt2;
    rdneq(un, false, rt2, 10, "NUMCVC", counts, var, nc, errmes);
    EXPECT_EQ(counts.nvar, 3);
    EXPECT_EQ(counts.totcol, 4);
    EXPECT_EQ(counts.nequat, 2);
    EXPECT_EQ(counts.totnz, 3);
    EXPECT_EQ(counts.mmcomp, 3);
}

// The parameter becomes the end of the test name, where GoogleTest accepts letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(BothLayouts, Records, ::testing::Values("ha", "4b"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST_F(SimFiles, DamagedRecordsStop) {
    using vt_test::stop_case;
    // Writes the file type and a row count, so the file can be opened and recognised but has no
    // model record.
    const auto without_modl = [this](std::string_view type) {
        open_new(type);
        std::string wt(type);
        vtflwt("wr", un, wt, errmes);
        wrnrow(un, type, 1, errmes);
        reopen(type);
    };
    // Stores variable names with a length of 12. The name "abc" would fit, so the stop is about
    // the stored length and not about the text. The header layout needs VARS and VNCP, the
    // sequential one a tag followed by a record.
    const auto short_names = [this](std::string_view type) {
        open_new(type);
        std::string wt(type);
        vtflwt("wr", un, wt, errmes);
        const vt::array1<std::string> names{"abc"};
        if (type == "ha") {
            putcv(un, "VARS", names, 1, 1, 1, 12, "x", errmes);
            putiv(un, "VNCP", vt::array1<std::int32_t>{1}, 1, 1, 1, 1, "x", errmes);
        } else {
            solution_records::write_tag(un, "VARS", errmes);
            std::string rec = "    ";
            // The number of names and their length follow four blanks as raw 4-byte integers in
            // the byte order of the machine. The record ends there, so the length has to be
            // refused before any name is read.
            const std::int32_t v[2] = {1, 12};
            rec.append(reinterpret_cast<const char*>(v), 8);
            counted_records::write_any_record(un, rec, msg);
        }
        reopen(type);
    };
    // The string parameter is unnamed because the reader reports into errmes of the fixture, the
    // same string that is handed to expect_stops.
    const auto read_modl = [this](std::string&) {
        std::string rt, m, id;
        std::int32_t v = 0;
        rmodel(un, false, rt, m, v, id, errmes);
    };
    const auto read_vars = [this](std::string&) {
        std::string rt;
        vt::array1<std::string> var;
        vt::array1<std::int32_t> nc;
        std::int32_t nvar = 0, mm = 0;
        rdvars(un, false, rt, 10, "NUMCVC", mm, nvar, var, nc, errmes);
    };
    const stop_case cases[] = {
        {"no MODL, ha", [&](std::string& e) { without_modl("ha"); read_modl(e); }, 1,
         "E-Problem getting model version number"},
        {"no MODL, 4b", [&](std::string& e) { without_modl("4b"); read_modl(e); }, 1,
         "E-Problem getting model version number"},
        {"names of 12, ha", [&](std::string& e) { short_names("ha"); read_vars(e); }, 1, "E-NCRead/LLVC problem"},
        {"names of 12, 4b", [&](std::string& e) { short_names("4b"); read_vars(e); }, 1, "E-NCRead/LLVC problem"},
        {"unknown read type",
         [&](std::string&) {
             open_new("4b");
             // The given type is taken as it stands because of the true below; with false the
             // routine would look for the type in the file.
             std::string rt = "xx", m, id;
             std::int32_t v = 0;
             rmodel(un, true, rt, m, v, id, errmes);
         },
         1, "E-Unexpected ReadType:xx"},
    };
    vt_test::expect_stops(cases, errmes);
}

// ---- shocks ----------------------------------------------------------------------------------

struct shock_case {
    // Every subinterval has nstep steps. With autacc the test uses three fixed, unequal shares and
    // does not look at nsint, so that case runs three subintervals although its name says one.
    std::int32_t nstep, nsint;
    bool autacc;
};

class StepShocks : public ::testing::TestWithParam<shock_case> {};

// Over every step of every subinterval the percentage shocks compound to the total and the
// change shocks add up to it.
TEST_P(StepShocks, StepsMakeUpTheTotal) {
    const shock_case c = GetParam();
    // Shocks are packed by variable: places 1 and 2 belong to p_x, d_y has none and takes no
    // place, and 3 to 5 belong to d_z.
    const vt::array1<std::int32_t> shcomp{2, 0, 3};
    const vt::array1<char> cvctp{'p', 'c', 'c'};
    const vt::array1<std::string> names{"p_x", "d_y", "d_z"};
    const vt::array1<float> total{10.0f, -35.5f, 4.0f, -1.0e-3f, 250.0f};
    // The shares have to add up to 1, or the steps could not make up the total.
    const std::vector<double> shares = c.autacc ? std::vector<double>{0.25, 0.5, 0.25}
                                                 : std::vector<double>(static_cast<std::size_t>(c.nsint), 1.0 / c.nsint);
    std::vector<double> product(5, 1.0), sum(5, 0.0);
    std::string errmes;
    const vt::array1<std::int32_t> mstsl{c.nstep}, debg(400, 0);
    // The part of the simulation finished before the current subinterval. With automatic accuracy
    // it is 0, 0.25 and 0.75 in turn.
    double done = 0.0;
    for (std::size_t si = 0; si < shares.size(); ++si) {
        for (std::int32_t k = 1; k <= c.nstep; ++k) {
            // kxpshk replaces the total by the shock of one step, so every call needs a fresh
            // copy.
            vt::array1<float> shock = total;
            kxpshk(0, k, k, c.nstep, static_cast<std::int32_t>(si + 1), static_cast<std::int32_t>(shares.size()), 3,
                   shcomp, cvctp, 5, 5, shock, 1, mstsl, 1, solution_method::gragg, names, c.autacc, done,
                   shares[si], 400, debg, errmes);
            // Percentage shocks act on a level that has already moved, so their factors multiply:
            // two steps of about 4.88 per cent make 10, as 1.0488 squared is about 1.1. Change
            // shocks are plain amounts and add.
            for (std::int32_t i = 1; i <= 2; ++i) product[i - 1] *= 1.0 + shock(i) / 100.0;
            for (std::int32_t i = 3; i <= 5; ++i) sum[i - 1] += shock(i);
        }
        // Moved on after the last step, because all steps of a subinterval are given the same
        // starting point.
        done += shares[si];
    }
    // The comparison is made on the factor, for example 0.645 for -35.5 per cent.
    for (std::int32_t i = 1; i <= 2; ++i) EXPECT_NEAR(product[i - 1], 1.0 + total(i) / 100.0, 1e-6 * (1.0 + total(i) / 100.0));
    // The tolerance follows the size of the shock, since one absolute bound could not serve both
    // -0.001 and 250.
    for (std::int32_t i = 3; i <= 5; ++i) EXPECT_NEAR(sum[i - 1], total(i), 1e-6 * std::fabs(total(i)));
}

INSTANTIATE_TEST_SUITE_P(Steps, StepShocks,
                         ::testing::Values(shock_case{1, 1, false}, shock_case{2, 1, false}, shock_case{7, 1, false},
                                           shock_case{2, 3, false}, shock_case{7, 4, false},
                                           shock_case{7, 1, true}),
                         [](const ::testing::TestParamInfo<shock_case>& i) {
                             // Each case needs its own name, or GoogleTest rejects the suite; the
                             // ending keeps the automatic case distinct from equal step and
                             // subinterval counts.
                             return "steps" + std::to_string(i.param.nstep) + "_subintervals" + std::to_string(i.param.nsint) +
                                    (i.param.autacc ? "_automatic" : "");
                         });

// The passes of Gragg's and the midpoint method keep the exogenous levels on their path: with
// the level L(k) = f^k after k steps of factor f, a leapfrog pass from two steps back adds the
// change L(k-1) * s'/100 and reaches f^k; the closing pass takes the mean of L(n-1) and L(n)
// carried on by s'. Change shocks double on a leapfrog pass and stay on the closing one.
TEST(PassShocks, LeapfrogAndClosingPassesKeepTheExogenousPath) {
    const vt::array1<std::int32_t> shcomp{2, 0, 1};
    const vt::array1<char> cvctp{'p', 'p', 'c'};
    const float step[] = {4.0f, -3.0f, 2.5f};
    for (const step_pass kind : {step_pass::euler, step_pass::leapfrog, step_pass::closing}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Built anew for each kind of pass, as pass_shocks changes the array in place.
        vt::array1<float> shock{step[0], step[1], step[2]};
        pass_shocks(kind, 3, shcomp, cvctp, 3, shock);
        for (int i = 0; i < 2; ++i) {
            const double f = 1.0 + step[i] / 100.0, s = shock(i + 1) / 100.0;
            // The powers of f cancel, so the choice of n does not affect the shock that is needed,
            // as long as n - 2 is not negative.
            const int n = 5;
            // For a 4 per cent step f is 1.04. Euler keeps 4; the leapfrog pass needs (f * f - 1)
            // / f, about 7.846 per cent, and the closing pass (f - 1) / f, about 3.846 per cent.
            // Each of them then lands on f to the power n.
            const double reached = kind == step_pass::euler      ? std::pow(f, n - 1) * (1.0 + s)
                                   : kind == step_pass::leapfrog ? std::pow(f, n - 2) + std::pow(f, n - 1) * s
                                                 : 0.5 * (std::pow(f, n - 1) + std::pow(f, n) * (1.0 + s));
            EXPECT_NEAR(reached, std::pow(f, n), 1e-6);
        }
        EXPECT_EQ(shock(3), kind == step_pass::leapfrog ? 5.0f : 2.5f);
    }
}

TEST(NewtonShock, AddOnlyAndMissing) {
    const vt::array1<std::int32_t> shcomp{2, 1, 1};
    const vt::array1<std::string> names{"p_x", "$DEL_Newton", "d_z"};
    std::string errmes;
    // The Newton variable is second, after two shocks of p_x, so its place is 3. The name is found
    // in mixed case. With "add" that place becomes 1 and the others stay; with "only" the others
    // become 0.
    vt::array1<float> shock{3.0f, 4.0f, 0.0f, 5.0f};
    kxnwsh("add", 3, names, shcomp, 4, 4, shock, errmes);
    EXPECT_EQ(values(shock), (std::vector<float>{3.0f, 4.0f, 1.0f, 5.0f}));
    // The first call changed the array, so the second one starts from the same values again.
    shock = vt::array1<float>{3.0f, 4.0f, 0.0f, 5.0f};
    kxnwsh("only", 3, names, shcomp, 4, 4, shock, errmes);
    EXPECT_EQ(values(shock), (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));
    const vt::array1<std::string> others{"p_x", "d_y", "d_z"};
    VT_EXPECT_STOP(kxnwsh("add", 3, others, shcomp, 4, 4, shock, errmes), 1, "E-Newton variable not found");
    // A percentage shock that cannot compound is refused rather than giving NaN.
    const vt::array1<std::int32_t> one{1}, ms{2}, debg(400, 0);
    const vt::array1<char> p{'p'};
    vt::array1<float> s{-150.0f};
    // A shock of -150 per cent gives the factor 1 - 1.5 = -0.5, which has no real square root to
    // spread over two steps.
    VT_EXPECT_STOP(kxpshk(0, 1, 1, 2, 1, 1, 1, one, p, 1, 1, s, 1, ms, 1, solution_method::euler, others, false,
                          0.0, 1.0, 400, debg, errmes),
                   1, "E-Percentage-change shock below -100");
}

TEST_F(SimFiles, ShockWorkFileRoundTrip) {
    open_new("4b");
    const vt::array1<float> shocks{1.0f, -2.5f, 3.25f};
    // Records are found by tag and each has its own length. They are read back in the order
    // written.
    wrswk(un, "SHOC", 3, shocks, errmes);
    wrswk(un, "SHCI", 1, vt::array1<float>{9.0f}, errmes);
    // Starts without places, so rdswk has to size it; the 10 passed below is the most values the
    // caller accepts.
    vt::array1<float> back;
    std::int32_t n = 0;
    rdswk(un, "SHOC", 10, back, n, errmes);
    ASSERT_EQ(n, 3);
    for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(back(i), shocks(i));
    rdswk(un, "SHCI", 10, back, n, errmes);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(back(1), 9.0f);
}

// ---- solutions between subintervals and the results ------------------------------------------

TEST_F(SimFiles, EndSolutionsCarriedBetweenSubintervals) {
    constexpr std::int32_t pns = 962;
    open_new("4b");  // the ENS file
    vtio::OpenOptions o;
    o.status = "replace";
    o.form = vtio::Form::unformatted;
    ASSERT_EQ(vtio::open_unit(pns, (dir / "pns").string(), o, msg), 0) << msg;
    // Two columns (cumulative, one subtotal) of 2 values, room for 3 rows.
    const vt::array1<float> end1{1, 2, -9, 3, 4, -9};
    vt::array1<float> pndsol(6, 7.0f);
    // In the first subinterval there is no earlier solution, so the start values are 0 and the 7s
    // disappear.
    kxceps(3, pndsol, un, pns, true, true, 2, 1, false, true, 1, errmes);
    EXPECT_EQ(values(pndsol), (std::vector<float>(6, 0.0f)));
    wrens(un, 3, 2, 1, end1, errmes);
    // Takes the end solution from the ENS file and also keeps it on the PNS file, which the redone
    // subinterval below relies on.
    kxceps(3, pndsol, un, pns, true, true, 2, 1, true, true, 2, errmes);
    EXPECT_EQ(values(pndsol), (std::vector<float>{1, 2, 0, 3, 4, 0}));
    // A subinterval that is redone starts again from the PNS file, not from the newer ENS.
    wrens(un, 3, 2, 1, vt::array1<float>{5, 6, 0, 7, 8, 0}, errmes);
    pndsol.assign(6, -1.0f);
    // The false before the subinterval number asks for the redo. The result is 1 to 4 and not the
    // 5 to 8 just written, and the spare row keeps its -1.
    kxceps(3, pndsol, un, pns, true, true, 2, 1, true, false, 3, errmes);
    EXPECT_EQ(values(pndsol), (std::vector<float>{1, 2, -1, 3, 4, -1}));
    vtio::close_unit(pns, false, msg);
    // The first flag says that the ENS file is not open. The stop follows the flag, as the unit
    // itself is still connected.
    VT_EXPECT_STOP(kxceps(3, pndsol, un, pns, false, true, 2, 1, false, true, 2, errmes), 4, "E-ENS file not open");
}

TEST(Results, EndSolutionIntoTheResults) {
    const vt::array1<char> st{'c', 'x', 'b'};
    // wkst holds the start of each variable in endsol: 1 for the first, 0 for the 'x' variable,
    // which has no values there, 3 for the third, and 6 as one past the end. The results have
    // places for all 2 + 1 + 3 = 6 components.
    const vt::array1<std::int32_t> ncp{2, 1, 3}, wkst{1, 0, 3, 6};
    const vt::array1<float> endsol{1, 2, 3, 4, 5};
    // Filled with 9 to show that the place of the 'x' variable is really set to 0.
    vt::array1<float> simres(6, 9.0f);
    std::string errmes;
    kxetsp(3, st, ncp, wkst, endsol, 6, simres, errmes);
    EXPECT_EQ(values(simres), (std::vector<float>{1, 2, 0, 3, 4, 5}));
    // The first variable takes places 1 and 2, so the next start must be 3; a 4 would leave a gap.
    const vt::array1<std::int32_t> bad{1, 0, 4, 6};
    VT_EXPECT_STOP(kxetsp(3, st, ncp, bad, endsol, 6, simres, errmes), 4, "E-VCWKST/SimResStart problem");
    // The starts are right here, but 5 result places cannot hold 6 components.
    VT_EXPECT_STOP(kxetsp(3, st, ncp, wkst, endsol, 5, simres, errmes), 4, "E-VCWKST/SimResStart problem");
}

// ---- checks and summaries -----------------------------------------------------------------------

TEST_F(SimFiles, ShockAndSolutionCheckKeepsTheFirstError) {
    // The error flag, count and message are global, so they are cleared before the first check.
    closure_state::reset();
    open_new("4b");
    wrswk(un, "SHOC", 3, vt::array1<float>{10.0f, 2.0f, -4.0f}, errmes);
    const vt::array1<std::int32_t> shcomp{1, 2};
    const vt::array1<char> tp{'p', 'c'};
    const vt::array1<std::string> names{"p_x", "d_y"};
    vt_output::terminal_capture cap;
    // Half the simulation: the percentage shock compounds, the change shock halves.
    const float half = static_cast<float>(100.0 * (std::sqrt(1.1) - 1.0));
    kxcshs("endmstsl", un, 1, 1, 2, shcomp, tp, names, vt::array1<float>{half, 1.0f, -2.0f}, 0.5, errmes);
    EXPECT_FALSE(shsolcheck1::shsolcheckfatalerror);
    // Both change shocks are off, by 0.5 and by 1.0, which makes two errors. The first of them is
    // the one whose size and message must remain.
    kxcshs("endmstsl", un, 2, 1, 2, shcomp, tp, names, vt::array1<float>{half, 1.5f, -3.0f}, 0.5, errmes);
    // Here the percentage shock is wrong and the changes are right. This raises the count to 3 but
    // leaves the stored message at calculation 2.
    kxcshs("endmstsl", un, 3, 1, 2, shcomp, tp, names, vt::array1<float>{0.0f, 1.0f, -2.0f}, 0.5, errmes);
    EXPECT_TRUE(shsolcheck1::shsolcheckfatalerror);
    EXPECT_EQ(shsolcheck1::numshsolfatalerrors, 3);
    EXPECT_FLOAT_EQ(shsolcheck1::shsolcheckerrorreal, 0.5f);
    EXPECT_EQ(std::string(vt::trim_right(shsolcheck2::shsolcheckmess[0])),
              "Shock and solution differ for component 1 of variable d_y");
    EXPECT_NE(shsolcheck2::shsolcheckmess[1].find("calculation 2"), std::string::npos);
}

TEST(Summaries, EquationsHomogeneityAndSetRecords) {
    vtrun::apply_defaults(0);
    // Clears the warnings, so that the single item checked at the end can come only from this
    // test.
    termination::reset();
    std::string errmes;
    vt_output::terminal_capture cap;
    znrens(vt::array1<std::int32_t>{0, 0}, false, 0, 1, 3, 2, vt::array1<std::int32_t>{2, 4}, 10, errmes);
    EXPECT_EQ(cap.text(), "  (Every equation was satisfied accurately in every calculation.)\n");
    cap.clear();
    // A nonzero count brings a line for its calculation, here the second with 4 steps and 3 of 10
    // equations. The 2 and 3 after the flag return in the sentence about subintervals.
    znrens(vt::array1<std::int32_t>{0, 3}, true, 2, 3, 3, 2, vt::array1<std::int32_t>{2, 4}, 10, errmes);
    EXPECT_NE(cap.text().find("   Calculation 2 (4 steps): 3 of 10 equations."), std::string::npos);
    EXPECT_NE(cap.text().find(" (All equations satisfied accurately in 2 of 3 subintervals.)"), std::string::npos);
    accuracy_summaries::nvalues = 5;
    vtwiacs("i", errmes);
    EXPECT_EQ(accuracy_summaries::nvalues, 0);
    cap.clear();
    kxthsim(0, true, errmes);
    EXPECT_NE(cap.text().find("automated homogeneity check is not available here"), std::string::npos);
    ASSERT_EQ(termination::warning_items().size(), 1u);
    EXPECT_EQ(termination::warning_items()[0].second, 1);
}

// The accuracy faces at the very end of a run with automatic accuracy: the figures of the data
// and of the solution, then the face; another moment or a run without automatic accuracy stops.
TEST_F(SimFiles, AccuracyFacesAtTheVeryEnd) {
    vt_output::terminal_capture cap;
    // Place i counts the values that agree to i - 1 figures, so 0 to 6 figures take seven places.
    // The last place gives 9 data and 4 solution values at 6 figures; lines run from most figures
    // to fewest.
    const vt::array1<std::int32_t> data{0, 1, 0, 0, 0, 2, 9}, sol{0, 0, 0, 0, 3, 0, 4};
    // The face is chosen by this global flag and not by the figure counts, so it is set before
    // each call.
    kxlowacc::programaccuracytoolow = false;
    kxface("veryend", "", 3, true, 2, 2, 6, data, sol, errmes);
    const std::string t = cap.text();
    EXPECT_NE(t.find("[Accuracy summary of the simulation (automatic accuracy, 2 subintervals).]"), std::string::npos);
    EXPECT_NE(t.find("   9 data values and 4 solution values agree to 6 figures."), std::string::npos) << t;
    EXPECT_NE(t.find("   1 data values and 0 solution values agree to 1 figure."), std::string::npos) << t;
    EXPECT_LT(t.find("agree to 6 figures."), t.find("agree to 0 figures."));
    EXPECT_NE(t.find(" [The accuracy asked for was reached.  :-)]"), std::string::npos) << t;
    cap.clear();
    // Without figure counts only the face.
    kxlowacc::programaccuracytoolow = true;
    kxface("veryend", "", 3, true, 1, 2, 1, vt::array1<std::int32_t>{0}, vt::array1<std::int32_t>{0}, errmes);
    EXPECT_EQ(cap.text().find("agree to"), std::string::npos) << cap.text();
    EXPECT_NE(cap.text().find(" [The accuracy asked for was not reached.  :-(]"), std::string::npos) << cap.text();
    VT_EXPECT_STOP(kxface("veryend", "", 3, false, 1, 1, 6, data, sol, errmes), 1,
                   "E-Accuracy summaries of a simulation are not produced by this program");
    // The flag outlives the test, so it is put back for whatever runs next.
    kxlowacc::programaccuracytoolow = false;
}

TEST_F(SimFiles, SetRecordsOfTheSolutionFile) {
    // The Solution file is on a unit of the pool, as the closing gives it back there.
    std::int32_t sln = 0;
    vtunit("begin", sln, errmes);
    vtuni2("new", sln, "SOLUTN", errmes);
    bool opened = false;
    opflpn(sln, (dir / "s.sl4").string(), "new", "header", opened, errmes);
    ASSERT_TRUE(opened);
    // Stands for a Solution file that is open and not yet kept. kxssim must turn both flags round
    // when it closes the file.
    kxlg1::slnop = true;
    kxlg1::kpsln = false;
    const vt::array1<char> st{'k', 'u', 'k'};
    // Start of each set in the element list: set 1 has elements 1 and 2, set 3 starts at 3, and 0
    // marks the 'u' set, which has none.
    const vt::array1<std::int32_t> elad{1, 0, 3};
    const vt::array1<std::string> stel{"agric", "manuf", "hh1", "hh2"};
    kxssim("juststss", sln, 3, st, elad, 4, stel, errmes);
    EXPECT_FALSE(kxlg1::slnop);
    EXPECT_TRUE(kxlg1::kpsln);
    vtio::OpenOptions o;
    o.status = "old";
    o.access = vtio::Access::stream;
    o.form = vtio::Form::unformatted;
    // kxssim has closed the pool unit by now, so the file is read through the fixture's own unit.
    ASSERT_EQ(vtio::open_unit(un, (dir / "s.sl4").string(), o, msg), 0) << msg;
    read_header_methods::create_har_file_index(un);
    vt::array1<std::string> back(10);
    std::int32_t n = 0, chl = 0;
    std::string lname;
    getcvn(un, "STEL", back, 10, 1, n, chl, lname, errmes);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(chl, 12);
    EXPECT_EQ(back(3), "hh1");
    // One status for each set, so the set without elements is still recorded.
    getcvn(un, "ELST", back, 10, 1, n, chl, lname, errmes);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(back(2), "u");
    VT_EXPECT_STOP(kxssim("all", un, 3, st, elad, 4, stel, errmes), 4, "E-Unexpected ACTION:all");
}

}  // namespace

// ---- setting up a step: argument tables, closure and shock information, right-hand sides ------

class StepSetup : public SimFiles {
protected:
    // The model tables are global and would carry over into other tests. The base version has to
    // be called here, since this override replaces it and the unit and directory would otherwise
    // remain.
    void TearDown() override {
        kdkxcom1::reset();
        qrinc1::reset();
        qrinc5::reset();
        SimFiles::TearDown();
    }
    // Two condensed variables of two components: x (change) with component 2 endogenous and
    // component 1 shocked, y (percentage change) with component 1 endogenous; one column of x
    // per row in the equation matrix.
    void closure_of_two() {
        namespace q1 = qrinc1;
        namespace q5 = qrinc5;
        q1::numcvc = 2;
        for (auto* c : {&q1::cvcncp, &q1::endcmp, &q1::excmp, &q1::shcomp}) c->set_rows(2);
        q1::cvcnam.set_rows(2);
        q1::cvctp.set_rows(2);
        q1::cvcnam(1) = "x", q1::cvcnam(2) = "y";
        q1::cvctp(1) = 'c', q1::cvctp(2) = 'p';
        q1::cvcncp(1) = q1::cvcncp(2) = 2;
        q1::endcmp(1) = q1::endcmp(2) = 1;
        q1::shcomp(1) = 1, q1::shcomp(2) = 0;
        // The two rows match the two endogenous components, one of each variable, and the four
        // columns are 2 + 2 components.
        q1::totrow = 2, q1::totcol = 4;
        q5::mmnrow = 2, q5::mmncol = 4, q5::mbncol = 4, q5::mmlist = 4, q5::mmshk = 4, q5::mmsbt = 0;
        for (auto* c : {&q5::endlst, &q5::shlst}) c->set_rows(4);
        q5::shenv.set_rows(4, ' ');
        q5::cumcol.set_rows(2);
        q5::mstsol.set_rows(12);
        q5::shock.set_rows(4);
        // Component numbers count within the variable: 2 is for x and 1 is for y. The lists are
        // joined in variable order and split again by endcmp and shcomp.
        q5::endlst(1) = 2, q5::endlst(2) = 1, q5::tndlst = 2;
        q5::shlst(1) = 1, q5::tshlst = 1;
        q5::shenv(1) = 's';
    }
    // Writes the tables as they stand at the call. A test that changes them before it damages the
    // file; a change after it makes the model in memory differ from the file.
    void write_closure(float shock) {
        open_new("4b");
        wrresl(un, 0.25f, errmes);
        wrswk(un, "SHOC", 1, vt::array1<float>{shock}, errmes);
    }
};

TEST_F(StepSetup, ArgumentTablesOfCondensedAndBacksolvedVariables) {
    namespace k = kdkxcom1;
    namespace q1 = qrinc1;
    k::numvc = 4;
    k::vcstat.set_rows(4);
    k::vcnind.set_rows(5);
    const char st[] = {'c', 'b', 's', 'c'};
    const std::int32_t nin[] = {2, 1, 1, 0};
    for (std::int32_t i = 1; i <= 4; ++i) k::vcstat(i) = st[i - 1], k::vcnind(i) = nin[i - 1];
    q1::vcstn.set_rows(4);
    // The entries 3, 4, 5, 6 are handed out by the argument counts 2, 1, 1, 0: variable 1 takes 3
    // and 4, variable 2 takes 5, variable 3 takes 6 and variable 4 none.
    for (std::int32_t i = 1; i <= 4; ++i) q1::vcstn(i) = i + 2;
    q1::numcvc = 2, q1::numbvc = 3;
    q1::allcvs(2, errmes);
    q1::allbvs(3, errmes);
    for (auto* c : {&q1::cvcnin, &q1::bvcnin}) c->set_rows(3);
    kxbvc1(errmes);
    EXPECT_EQ(q1::cvcnin(1), 2);
    EXPECT_EQ(q1::cvcnin(2), 0);
    EXPECT_EQ(q1::cvcstn(1), 3);
    EXPECT_EQ(q1::cvcstn(2), 4);
    // The second place is the 'b' variable with its one argument, which follows the two of
    // variable 1 and so stands third, with the value 5.
    EXPECT_EQ(q1::bvcnin(2), 1);
    EXPECT_EQ(q1::bvcstn(3), 5);
    // The condensed variables need 2 + 0 argument places, so a stated size of 1 is too small.
    q1::dcvcsn = 1;
    VT_EXPECT_STOP(kxbvc1(errmes), 4, "E-DCVCSN error");
    // The first size is made right again, so that this stop can come only from the second table.
    q1::dcvcsn = 2, q1::dbvcsn = 2;
    VT_EXPECT_STOP(kxbvc1(errmes), 4, "E-DBVCSN error");
}

TEST_F(StepSetup, ClosureReadBackAndRightHandSideFormed) {
    namespace q1 = qrinc1;
    namespace q5 = qrinc5;
    closure_of_two();
    write_closure(2.5f);
    // What the reader must fill is cleared first.
    q1::totrow = q1::totcol = 0;
    q1::endcmp(1) = q1::shcomp(1) = 0;
    q5::shlst(1) = 0, q5::tshlst = q5::tndlst = 0;
    q5::shenv(1) = ' ';
    float uma28 = 0.0f;
    testing::internal::CaptureStdout();
    kxresl(un, uma28, errmes);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(" [Reading closure and shock information.]"),
              std::string::npos);
    EXPECT_EQ(uma28, 0.25f);
    EXPECT_EQ(q1::totrow, 2);
    EXPECT_EQ(q1::totcol, 4);
    EXPECT_EQ(q1::endcmp(1), 1);
    // closure_of_two does not fill excmp, so this value is worked out by the routines: 2
    // components less 1 endogenous.
    EXPECT_EQ(q1::excmp(2), 1);
    EXPECT_EQ(q1::shcomp(1), 1);
    EXPECT_EQ(q5::tndlst, 2);
    EXPECT_EQ(q5::endlst(1), 2);
    EXPECT_EQ(q5::tshlst, 1);
    EXPECT_EQ(q5::shlst(1), 1);
    EXPECT_EQ(q5::shenv(1), 's');
    EXPECT_EQ(q5::shenv(2), ' ');

    // Column 1 (x component 1) has 1 in row 1 and 2 in row 2; the others one entry each.
    const vt::array1<std::int32_t> colptr{1, 3, 4, 5, 6};
    const vt::array1<std::int32_t> eqrow{1, 2, 1, 2, 1};
    // The 7s lie in columns without a shock and would show in the sums if a wrong column were
    // used.
    vt::array1<float> eqcoef{1.0f, 2.0f, 7.0f, 7.0f, 7.0f};
    kxsim1_step st;
    st.newtan = newton_shocks::unset;  // the total shocks as read
    // The shock 2.5 of x component 1 multiplies column 1, giving 2.5 * 1 in row 1 and 2.5 * 2 in
    // row 2.
    kxprs(2, 4, un, st, eqcoef, eqrow, colptr, errmes);
    EXPECT_EQ(q5::tshock, 1);
    EXPECT_FLOAT_EQ(q5::cumcol(1), 2.5f);
    EXPECT_FLOAT_EQ(q5::cumcol(2), 5.0f);
    VT_EXPECT_STOP(kxprs(3, 4, un, st, eqcoef, eqrow, colptr, errmes), 4, "E-TOTROW/TOTCOL differ");
}

TEST_F(StepSetup, DamagedClosureInformationStops) {
    using vt_test::stop_case;
    namespace q1 = qrinc1;
    namespace q5 = qrinc5;
    float uma28 = 0.0f;
    const auto read = [&](std::string& e) { kxresl(un, uma28, e); };
    const stop_case cases[] = {
        {"no closure record",
         [&](std::string& e) {
             open_new("4b");
             wrswk(un, "SHOC", 1, vt::array1<float>{1.0f}, errmes);
             read(e);
         },
         4, "E-Damaged closure and shock information: no \"CLOS\" record"},
        {"another model",
         [&](std::string& e) {
             closure_of_two();
             write_closure(1.0f);
             // Changed after writing, so the file says 2 variables and the model 1.
             q1::numcvc = 1;
             read(e);
         },
         4, "NUMCVC 2, model 1"},
        {"more endogenous components than the variable has",
         [&](std::string& e) {
             closure_of_two();
             q1::endcmp(1) = 3;
             write_closure(1.0f);
             // Put back after writing, so the tables in memory are valid and the bad count exists
             // in the file alone.
             q1::endcmp(1) = 1;
             read(e);
         },
         4, "component counts of variable 1"},
        {"list entry outside the variable",
         [&](std::string& e) {
             closure_of_two();
             // Each variable has 2 components, so 9 cannot be a component number.
             q5::shlst(1) = 9;
             write_closure(1.0f);
             read(e);
         },
         4, "component number outside its variable"},
        {"list longer than its array",
         [&](std::string& e) {
             closure_of_two();
             write_closure(1.0f);
             // The file holds two endogenous entries, one more than this stated length.
             q5::mmlist = 1;
             read(e);
         },
         4, "lists beyond MMLIST"},
    };
    vt_test::expect_stops(cases, errmes);
}
