// The solution of a step: residual checks, the solve with iterative refinement and its
// warnings, and the loops over the right-hand sides.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "files/kxdebg.hpp"
#include "closure/run_state.hpp"
#include "closure/shocks.hpp"
#include "cmdfile/cplog.hpp"
#include "headerarray/file_metadata.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/lu_file.hpp"
#include "memory/kxrun1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runfiles/kxun1.hpp"
#include "sparselu/block_pool.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "support/stop_cases.hpp"
#include "linearsolution/older_lu_solve.hpp"
#include "linearsolution/rhs_solution.hpp"
#include "memory/kxmnz.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/vt_output.hpp"
#include "sparselu/lu_controls.hpp"
#include "support/death_helpers.hpp"
#include "tests/linearsolution/linear_fixture.hpp"
#include "tests/sparselu/lu_test_support.hpp"

namespace {

using namespace lin_test;
using cols_t = std::vector<std::vector<std::pair<int, float>>>;

// Searches again from one character after each hit, so overlapping matches count too: "aa" is
// found twice in "aaa". The tests compare the count exactly, which catches a message printed too
// often as well as one left out.
std::size_t count_of(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Equation names from the model program: "eq<k>", or "number <k>" when asked.
void name_equations(bool numbered) {
    // The lambda copies the flag because the registered callback is used long after this function
    // has returned. It overwrites the front of the name buffer and reports the length it wrote:
    // equation 7 gives "eq7" and 3. Older characters further on in the buffer stay there, and only
    // the length keeps them out of the name.
    program_callbacks::callbacks cb;
    cb.vteqn1 = [numbered](std::int32_t eq, std::string& name, std::int32_t& length, std::string&) {
        const std::string s = (numbered ? "number " : "eq") + std::to_string(eq);
        name.replace(0, s.size(), s);
        length = static_cast<std::int32_t>(s.size());
    };
    program_callbacks::register_callbacks(cb);
}

// Holds the control and result arrays of a solve and mirrors the small model's variables into the
// qrinc1 block. A test usually calls factorised, which loads and factorises a matrix, and then
// wraps the module arrays with factor_view and lu for the routine it examines. Step builds on the
// same set-up but runs the whole driver.
struct Solution : Base {
    small_model m;
    float cntl[5];
    std::int32_t icntl[9], info[12] = {};
    float errv[3] = {};
    void SetUp() override {
        Base::SetUp();
        ma48i(cntl, icntl);
        znnz2::reset();
        kxnzbg::reset();
        kxdebg::reset();
        znwens::reset();
        ma28h::reset();
        // The residual test compares maxresidrat2wholesim with 0.0625 exactly, so these maxima
        // have to start from zero. A larger ratio left by an earlier test in the same process
        // would otherwise stand in their place.
        kxbas1::maxresidrat1wholesim = kxbas1::maxresidrat2wholesim = kxbas1::maxresidrat3wholesim = 0.0f;
        name_equations(false);
        // The condensed variables of the model.
        qrinc1::numcvc = 4;
        // The same closure as in the model's own tables, since the solver reads it from both
        // places. Of 2, 6, 3 and 3 components, 2, 2, 0 and 3 are endogenous, which makes seven
        // unknowns for the seven equations. The arrays count from 1.
        qrinc1::endcmp.assign(4, 0);
        qrinc1::cvcncp.assign(4, 0);
        qrinc1::cvcnam.assign(4, "");
        qrinc1::cvctp.assign(4, 'c');
        for (std::int32_t v = 1; v <= 4; ++v) {
            qrinc1::endcmp(v) = m.endcmp(v);
            qrinc1::cvcncp(v) = m.ncomp(v);
            qrinc1::cvcnam(v) = m.vnam(v);
        }
    }
    // The nonzero storage is given up first, so that the next test's load_nonzero_storage finds it
    // unallocated and asks for a plain allocation. Base::TearDown comes last because it deletes
    // the scratch directory.
    void TearDown() override {
        kxmnz::reset();
        program_callbacks::reset();
        kxdebg::reset();
        Base::TearDown();
    }
    // The work arrays of the solve for n equations.
    static void work(std::int32_t n) {
        // Every array is sized from n, and the multiples have to agree with the dimensions handed
        // on elsewhere: ikeep1 has 10 n + 7 entries, which is 77 for the seven equations here and
        // the 107 that Step puts into dkeep1 for n = 10.
        for (auto* c : {&qrinc5::rhs, &qrinc5::itrefy, &qrinc5::itrefr, &qrinc5::itrfar, &qrinc5::itrefaccwarnvalues})
            c->assign(n, 0.0f);
        qrinc5::itrfdr.assign(n, 0.0);
        qrinc5::simrw.assign(5 * n, 0.0f);
        qrinc5::iww.assign(9 * n, 0);
        qrinc5::ikeep1.assign(10 * n + 7, 0);
    }
    // The matrix (columns of (row, value)) into the nonzero storage, factorised.
    std::int32_t factorised(const cols_t& cols) {
        // Loading comes first because it sets qrinc1::totrow, from which n and the work arrays
        // follow. The factors are left in the kxmnz storage and in ikeep1, where factor_view and
        // lu pick them up. The returned count is that of the matrix entries, without the factors.
        const std::int32_t ne = load_nonzero_storage(cols);
        const std::int32_t n = qrinc1::totrow;
        work(n);
        bool ok = false;
        kxsim_vt::factorize_matrix(ne, "kx", false, 0.1f, info, icntl, cntl, false, ok, false, m.tables(), err);
        EXPECT_TRUE(ok);
        return ne;
    }
    // The view keeps bare pointers and sizes of the kxmnz arrays and ikeep1 as they are at this
    // moment. A later load_nonzero_storage or work may move those arrays, so a view has to be
    // taken again after each factorised. The flag must match the way the matrix was loaded,
    // otherwise the check would sum the wrong products.
    lhs_view factor_view(std::int32_t n, bool transposed) {
        lhs_view v;
        v.neq = n;
        v.coefor = kxmnz::eqcoef.data();
        v.dimcor = kxmnz::eqcoef.size();
        v.color = kxmnz::eqcol.data();
        v.dimcolor = kxmnz::eqcol.size();
        v.rowor = kxmnz::eqrow.data();
        v.dimror = kxmnz::eqrow.size();
        v.keep = qrinc5::ikeep1.data();
        v.dkeep = qrinc5::ikeep1.size();
        v.ludecomposetranspose = transposed;
        return v;
    }
    // Refers to the fixture's own control arrays and to iww, so changes the solver makes to info
    // or errv show up in the fixture. Call it after work, which gives iww its storage.
    lu_state lu() {
        return lu_state{cntl, icntl, errv, info, qrinc5::iww.data(), kxmnz::mmnz48};
    }
    // Picks the endogenous columns in the order of the unknowns: p(c1), p(c2), x(c2,r1), x(c2,r2),
    // q(r1), q(r2), q(r3). They hold 13 entries together.
    cols_t lhs_columns(bool transposed = false) const {
        cols_t cols;
        for (const int c : {1, 2, 4, 6, 12, 13, 14}) cols.push_back(m.columns[c - 1]);
        if (!transposed) return cols;
        cols_t t(cols.size());
        // An entry in row i of column j goes to column i as row j. Since j runs upwards, the rows
        // within each new column come out ascending. For example, the -1 in row 7 of column 2
        // becomes an entry of column 7 in row 2.
        for (std::size_t j = 0; j < cols.size(); ++j)
            for (const auto& [i, v] : cols[j]) t[static_cast<std::size_t>(i - 1)].push_back({static_cast<int>(j + 1), v});
        return t;
    }
};

// Per-equation outputs of a check.
struct check_out {
    // One value per equation in each vector. The order in view follows residual_vectors, with the
    // double lhsval second, and differs from the order of declaration here. The view points into
    // these vectors, so the object has to live as long as the view is used.
    std::vector<float> resid, lhsabv, mxsleq;
    std::vector<double> lhsval;
    explicit check_out(std::size_t n) : resid(n), lhsabv(n), mxsleq(n), lhsval(n) {}
    residual_vectors view() { return {resid.data(), lhsval.data(), lhsabv.data(), mxsleq.data()}; }
};

// A left-hand side given by its entries (value, equation, column) in the arrays.
struct entry_lhs {
    // The three vectors run in parallel: a[k] stands in equation row[k] and column col[k], both
    // counted from 1. Fill them before calling view, because a later push_back may move the
    // storage the view points to.
    std::vector<float> a;
    std::vector<std::int32_t> col, row;
    lhs_view view(std::int32_t n) {
        lhs_view v;
        v.neq = n;
        v.lhsnz = static_cast<std::int32_t>(a.size());
        v.coefor = a.data();
        v.dimcor = static_cast<std::int64_t>(a.size());
        v.color = col.data();
        v.dimcolor = static_cast<std::int64_t>(col.size());
        v.rowor = row.data();
        v.dimror = static_cast<std::int64_t>(row.size());
        // Selects the layout of plain entries with row and column numbers, in which lhsnz gives
        // the number to sum. No factors are needed, so keep stays unset.
        v.use48 = false;
        return v;
    }
};

// ---- residual checks ------------------------------------------------------------------------

TEST_F(Solution, ResidualClassesLeftOutEquationsAndRatios) {
    // eq1: d = 4, residual 0.125 (class 1, limit 0.08: warned); eq2: d = 0.5, residual 0.03125
    // (class 2, limit 0.05: not); eq3: zero right-hand side, negative solution: left out;
    // eq4: d below 1e-5: ratio 0, never warned.
    entry_lhs e{{1.9375f, 0.234375f, 3.0f, 1e-6f}, {1, 2, 3, 4}, {1, 2, 3, 4}};
    lhs_view v = e.view(4);
    // The first two equations use binary fractions, so their sums are exact in float and the test
    // can compare with ==. Equation 1 has 2.0625 - 1.9375 = 0.125 against 2.0625 + 1.9375 = 4, and
    // equation 2 has 0.265625 - 0.234375 = 0.03125 against 0.5.
    const std::vector<float> rhs{2.0625f, 0.265625f, 0.0f, 1e-6f}, x{1.0f, 1.0f, -1.0f, 1e-6f};
    check_out o(4);
    double sr = 0, mr = 0;
    vt_output::terminal_capture cap;
    kxdebg::debg(226) = 1;
    znrsid(v, true, "Cumulative solution", rhs.data(), x.data(), o.view(), 1, sr, mr, err);
    EXPECT_EQ(o.resid[0], 0.125f);
    // An equation that is left out still has its residual and left-hand side reported: 0 - 3 *
    // (-1) = 3. Only its share in the ratios is dropped.
    EXPECT_EQ(o.resid[2], 3.0f);
    EXPECT_EQ(o.lhsval[2], -3.0);
    EXPECT_EQ(o.mxsleq[2], 0.0f);
    // The ratios are 0.125 / 4 = 0.03125 and 0.03125 / 0.5 = 0.0625, together 0.09375. The largest
    // belongs to equation 2, yet the warning goes to equation 1, because the limit depends on the
    // size class of the equation's terms.
    EXPECT_DOUBLE_EQ(sr, 0.125 / 4 + 0.03125 / 0.5);
    EXPECT_DOUBLE_EQ(mr, 0.0625);
    EXPECT_EQ(znwens::nwens, 1);
    EXPECT_EQ(err, "W-One equation is not satisfied very accurately");
    const std::string& t = cap.text();
    EXPECT_NE(t.find("\n  Cumulative solution\n"), std::string::npos) << t;
    EXPECT_NE(t.find("  %%WARNING. Equation eq1 is not satisfied very accurately.\n  (Sum of its terms is 0.1250000 while "
                     "sum of their absolute values is 4.000000.)"),
              std::string::npos)
        << t;
    EXPECT_EQ(count_of(t, "%%WARNING. Equation"), 1u);
    EXPECT_NE(t.find("MaxResidRat1=3.1250000E-02, Eqno=1. eq1"), std::string::npos) << t;
    EXPECT_NE(t.find("MaxResidRat2=6.2500000E-02, Eqno=2. eq2"), std::string::npos) << t;
    EXPECT_EQ(count_of(t, "MaxResidRat3="), 0u);
    EXPECT_EQ(kxbas1::maxresidrat2wholesim, 0.0625f);
    // Three of the four equations count: the fourth is included with ratio 0, while the third,
    // with its zero right-hand side and negative solution, is not counted at all.
    EXPECT_NE(t.find("Number of residual ratios is 3."), std::string::npos) << t;
    EXPECT_NE(t.find("Average residual ratio is"), std::string::npos);

    // No equation takes part: both results 0 and no average ratio.
    const std::vector<float> zero(4, 0.0f), neg(4, -1.0f);
    cap.clear();
    // All coefficients are positive, so x = -1 makes every left-hand side negative against a zero
    // right-hand side, and all four equations meet the rule that left out equation 3. With a count
    // of zero, an average would be a division by zero, hence no such line.
    znrsid(v, true, "Cumulative solution", zero.data(), neg.data(), o.view(), 1, sr, mr, err);
    EXPECT_EQ(sr, 0.0);
    EXPECT_EQ(mr, 0.0);
    EXPECT_NE(cap.text().find("Number of residual ratios is 0."), std::string::npos);
    EXPECT_EQ(cap.text().find("Average residual ratio"), std::string::npos);
}

TEST_F(Solution, ThirteenEquationWarningsTenShown) {
    name_equations(true);
    entry_lhs e;
    std::vector<float> rhs, x;
    // Each equation reads 1 * 1 = 2, so its residual is 1 and its absolute terms add up to 3. The
    // ratio of one third is far beyond the limits, and all 13 equations earn a warning.
    for (int i = 1; i <= 13; ++i) {
        e.a.push_back(1.0f);
        e.col.push_back(i);
        e.row.push_back(i);
        rhs.push_back(2.0f);
        x.push_back(1.0f);
    }
    lhs_view v = e.view(13);
    check_out o(13);
    double sr = 0, mr = 0;
    vt_output::terminal_capture cap;
    znrsid(v, true, "Subtotal number 1", rhs.data(), x.data(), o.view(), 0, sr, mr, err);
    EXPECT_EQ(count_of(cap.text(), "%%WARNING. Equation number "), 10u);
    EXPECT_EQ(count_of(cap.text(), "Look at Map produced by program TOLVA"), 10u);
    EXPECT_NE(cap.text().find(" (%% Another 3 such warnings for this RHS have been suppressed.)"), std::string::npos);
    // The two counters differ on purpose: nwens counts all 13 unsatisfied equations, while the
    // list of warning items counts the 10 that were printed.
    EXPECT_EQ(znwens::nwens, 13);
    const auto items = termination::warning_items();
    EXPECT_NE(std::find(items.begin(), items.end(), std::pair<std::string, std::int32_t>{"accuracy", 10}), items.end());
}

TEST_F(Solution, FactorLayoutSumsIndependentOfThreads) {
    // The reference A x is summed in double from the dense matrix, independently of the factor
    // storage. It serves both layouts, because the check has to give the sums of the original
    // equations even when the transpose is what was stored and factorised.
    const std::vector<double> d = m.dense_lhs();
    const std::vector<float> x{1.5f, -2.0f, 0.25f, 3.0f, -1.0f, 0.5f, 2.0f};
    std::vector<double> ax(7, 0.0);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) ax[i] += d[i * 7 + j] * x[j];
    const std::vector<float> rhs(7, 1.0f);
    for (const bool transposed : {false, true}) {
        factorised(lhs_columns(transposed));
        std::vector<std::vector<double>> runs;
        // The matrix is factorised once per layout, and only the check is repeated with 1 and 4
        // threads. Any difference between the two runs therefore comes from how the sums are
        // shared out among the threads.
        for (const int threads : {1, 4}) {
            omp_set_num_threads(threads);
            lhs_view v = factor_view(7, transposed);
            check_out o(7);
            double sr = 0, mr = 0;
            znrsid(v, false, "Cumulative solution", rhs.data(), x.data(), o.view(), 0, sr, mr, err);
            runs.push_back(o.lhsval);
            for (int i = 0; i < 7; ++i) EXPECT_NEAR(o.lhsval[i], ax[i], 1e-5) << transposed << " " << i;
        }
        // The thread count is a process-wide setting, so it is put back before later tests run.
        // The comparison after it is by bytes: sums that merely agree to rounding would mean that
        // the result depends on the number of threads.
        omp_set_num_threads(omp_get_num_procs());
        EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), 7 * sizeof(double)), 0);
    }
}

// ---- the solve with iterative refinement ----------------------------------------------------

// A diagonal system of the older layout: entries a, factors the pivots f (blocks of order 1).
struct diagonal_system {
    // Entries and pivots are given separately so that a solve can be wrong by a chosen amount. The
    // solve divides by pivot f while the residual uses entry a, so each refinement multiplies the
    // error by 1 - a/f. With a = 2 and f = 2.2 that is about 0.09, with a = 2.5 and f = 1 it is
    // -1.5.
    std::vector<float> a;
    std::vector<std::int32_t> icn, keep, row;
    std::int32_t n;
    diagonal_system(const std::vector<float>& entries, const std::vector<float>& pivots)
        : n(static_cast<std::int32_t>(entries.size())) {
        // The matrix entries fill positions 1 to n of a and the pivots n + 1 to 2 n, and the
        // column numbers in icn are repeated to match. The row numbers cover the entries only.
        a = entries;
        a.insert(a.end(), pivots.begin(), pivots.end());
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 1; i <= n; ++i) icn.push_back(i);
        for (int i = 1; i <= n; ++i) row.push_back(i);
        keep.assign(5 * n, 0);
        // For n = 3 the first three parts of keep read 1 1 1, then -1 -2 3, then 1 2 3: one entry
        // per row, rows and columns in their natural order, and the last row without the minus
        // sign.
        for (int i = 1; i <= n; ++i) {
            keep[i - 1] = 1;                      // LENR
            keep[n + i - 1] = i == n ? i : -i;    // IP: every row ends a block
            keep[2 * n + i - 1] = i;              // IQ
        }
        keep[4 * n] = -1;  // no off-diagonal blocks
        // The position of the factors goes into a global block, so the system constructed last is
        // the one that counts. Construct a system just before solving it, and do not go back to an
        // earlier one of another order.
        ma28g::idisp[0] = n + 1;
        ma28g::idisp[1] = 2 * n;
    }
    lhs_view view() {
        lhs_view v;
        v.neq = n;
        v.lhsnz = n;
        v.coefor = a.data();
        v.dimcor = 2 * n;
        v.color = icn.data();
        v.dimcolor = 2 * n;
        v.rowor = row.data();
        v.dimror = n;
        v.use48 = false;
        v.keep = keep.data();
        v.dkeep = 5 * n;
        return v;
    }
};

// Runs m4828i on diagonal systems whose refinement can be followed by hand. solve sets the work
// arrays, the iteration limit, the start and the tables anew for each call, because most of them
// live in global blocks.
struct Refine : Solution {
    std::vector<float> r, w, y, abrd;
    std::vector<double> rd;
    refine_vectors vecs(std::int32_t n) {
        // The work vector w needs four values per equation, the others one. The returned pointers
        // go stale with the next call for a larger n.
        r.assign(n, 0);
        w.assign(4 * n, 0);
        y.assign(n, 0);
        abrd.assign(n, 0);
        rd.assign(n, 0);
        return {r.data(), w.data(), y.data(), rd.data(), abrd.data()};
    }
    // Model tables naming n components of one ordinary change variable.
    vt::array1<std::string> vnam{"v"};
    ivec ncomp, endcmp;
    lhs_label_tables one_variable(std::int32_t n) {
        // The tables point to members of the fixture, so they stay valid after the return, but a
        // second call changes what the first result refers to. The call also sets the variable's
        // type back to 'c'. A test that wants 'p' has to set it afterwards.
        ncomp = iv({n});
        endcmp = iv({n});
        lhs_label_tables t;
        t.nvar = t.mmnvar = t.mmnvr2 = 1;
        t.vnam = &vnam;
        t.ncomp = &ncomp;
        t.endcmp = &endcmp;
        qrinc1::numcvc = 1;
        qrinc1::endcmp.assign(1, n);
        qrinc1::cvctp.assign(1, 'c');
        return t;
    }
    std::vector<float> solve(diagonal_system& s, const std::vector<float>& b, std::int32_t maxit,
                             std::vector<float> start = {}) {
        work(s.n);
        lhs_view v = s.view();
        ma28h::maxit = maxit;
        // With a start given, refinement begins from that vector instead of from a first solve.
        // The flag is global, so it is cleared again after the call. Otherwise the next solve
        // would take its zero vector for a start.
        ma28h::istart = start.empty() ? 0 : 1;
        std::vector<float> x = start.empty() ? std::vector<float>(s.n) : start;
        const lhs_label_tables t = one_variable(s.n);
        lu_state l = lu();
        m4828i("kxqr", v, b.data(), x.data(), vecs(s.n), "Cumulative solution", true, l, t, err);
        ma28h::istart = 0;
        return x;
    }
};

TEST_F(Refine, AcceptedIterationsAndTheNbadRules) {
    kxdebg::debg(10) = 1;
    struct rule_case {
        const char* name;
        std::vector<float> entries, pivots, b;
        std::int32_t maxit;
        std::int32_t noiter;
        std::vector<std::string> nbad_lines;
    };
    // In the third case the exact solution is 100 and 2.27, and the first solution is 90 and 7.27.
    // The residuals 10 and -5 become 1 and 11: their sum falls from 15 to 12 while the largest
    // rises from 10 to 11. The next iteration gives 0.1 and -24.2, both measures grow, and NBAD
    // goes from 1 to 3. Only the first iteration is kept, hence noiter 1.
    const rule_case cases[] = {
        // The first solution is exact: the refinement ends in iteration 0.
        {"exact", {2, 4}, {2, 4}, {6, 8}, 5, 0, {}},
        // Both measures grow (error factor -1.5): costs 2, the first solution stays.
        {"diverging", {2.5f}, {1.0f}, {5}, 5, 0, {"ITERATION number 1. NBAD = 2."}},
        // Sum down, largest up: costs 1; the second such iteration stops it.
        {"sum down largest up", {1, 1}, {1 / 0.9f, 1 / 3.2f}, {100, 5 / 2.2f}, 5, 1,
         {"ITERATION number 1. NBAD = 1.", "ITERATION number 2. NBAD = 3."}},
        // maxit 1: one corrected candidate at most, accepted.
        {"one iteration", {2}, {2.2f}, {2}, 1, 1, {"ITERATION number 1. NBAD = 0."}},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.name);
        diagonal_system s(c.entries, c.pivots);
        vt_output::terminal_capture cap;
        const std::vector<float> x = solve(s, c.b, c.maxit);
        EXPECT_EQ(ma28h::noiter, c.noiter);
        // The number of iteration lines has to equal the number of lines listed, so an extra
        // iteration fails the test even when every expected line is there.
        EXPECT_EQ(count_of(cap.text(), "ITERATION number"), c.nbad_lines.size()) << cap.text();
        for (const std::string& l : c.nbad_lines) EXPECT_NE(cap.text().find(l), std::string::npos) << cap.text();
        if (std::string_view(c.name) == "exact") {
            EXPECT_EQ(x, (std::vector<float>{3, 2}));
        }
        if (std::string_view(c.name) == "diverging") {
            // The correction would have given 5 + (5 - 12.5) = -2.5, further from the true value 2
            // than the first solution 5, which therefore has to come back unchanged.
            EXPECT_EQ(x, (std::vector<float>{5}));
        }
    }
}

TEST_F(Refine, LargeChangesWarnedTenAtATime) {
    // 14 components of ordinary change; the start is 2000 times the solution, which one exact
    // correction reaches: 13 components lose three figures, one is 0.
    std::vector<float> b(14, 5.0f), start(14);
    // Component 7 starts at 0 and stays 0, so nothing is lost there and it must not be named. The
    // others go from 10000 to 5, a factor of 2000 or a little over three powers of ten, which the
    // warning reports as 3 figures.
    b[6] = 0.0f;
    for (int i = 0; i < 14; ++i) start[i] = 2000.0f * b[i];
    diagonal_system s(std::vector<float>(14, 1.0f), std::vector<float>(14, 1.0f));
    vt_output::terminal_capture cap;
    const std::vector<float> x = solve(s, b, 1, start);
    EXPECT_EQ(x, b);
    const std::string& t = cap.text();
    // Ten of the 13 warnings are printed and the other three are summed up in one closing line,
    // with a single heading above them all.
    EXPECT_EQ(count_of(t, "ITERATIVE REFINEMENT ACCURACY WARNINGS"), 1u);
    EXPECT_EQ(count_of(t, "One candidate:"), 10u) << t;
    EXPECT_NE(t.find("   Variable \"v\", component number 1. Result:5.000000, One candidate:10000.00 [Lose 3 figs.]\n"),
              std::string::npos)
        << t;
    EXPECT_EQ(t.find("component number 7."), std::string::npos);
    EXPECT_NE(t.find("  (%% Another 3 iterative refinement accurace warnings\n   for this RHS have been suppressed.)"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find(" [End of iterative refinement accuracy warnings for Cumulative solution]"), std::string::npos);
    EXPECT_EQ(err, "W-Iterative refinement accuracy warnings");
    // Percentage changes: 0.05 is too small to be warned about, 0.1 is not.
    qrinc1::cvctp.assign(1, 'p');
    // Written out instead of calling solve, because solve builds its tables with one_variable and
    // would turn the type back to 'c' just before the solver runs.
    for (const auto& [value, warned] : {std::pair{0.05f, false}, std::pair{0.1f, true}}) {
        diagonal_system s1({1.0f}, {1.0f});
        cap.clear();
        const std::vector<float> b1{value};
        work(1);
        lhs_view v = s1.view();
        ma28h::maxit = 1;
        ma28h::istart = 1;
        std::vector<float> x1{2000.0f * value};
        const lhs_label_tables t1 = one_variable(1);
        // Has to stand after one_variable, which has just set the type to 'c'. Without this line
        // both values would be treated as ordinary changes and the percentage rule would go
        // untested.
        qrinc1::cvctp.assign(1, 'p');
        lu_state l = lu();
        m4828i("kxqr", v, b1.data(), x1.data(), vecs(1), "Cumulative solution", true, l, t1, err);
        ma28h::istart = 0;
        EXPECT_EQ(cap.text().find("One candidate:") != std::string::npos, warned) << value;
    }
}

TEST_F(Refine, TestModeRunsFourPasses) {
    // The pivots are 10 per cent too large, so every pass has something to refine: the first
    // solution is 1 / 1.1 = 0.909 and each correction leaves about a eleventh of the error.
    kxdebg::debg(228) = 1;
    diagonal_system s({2, 4}, {2.2f, 4.4f});
    vt_output::terminal_capture cap;
    const std::vector<float> x = solve(s, {2, 4}, 10);
    EXPECT_EQ(count_of(cap.text(), " KPASS="), 4u);
    EXPECT_NE(cap.text().find(" KPASS=4. SumResidRat="), std::string::npos);
    // The switches 229 and 231 have to read 0 once the four passes are over, so that a later solve
    // is not run with the settings of a pass.
    EXPECT_EQ(kxdebg::debg(231), 0);
    EXPECT_EQ(kxdebg::debg(229), 0);
    EXPECT_NEAR(x[0], 1.0f, 1e-6);
}

// ---- all right-hand sides -------------------------------------------------------------------

TEST_F(Solution, RightHandSidesSolvedScaledAndUnscaled) {
    // dense_lhs is stored row by row while the reference solver takes columns, so the matrix is
    // turned round here. The reference uses the unscaled matrix in both passes.
    const std::vector<double> d = m.dense_lhs();
    std::vector<double> colmajor(49);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) colmajor[i + 7 * j] = d[i * 7 + j];
    const std::vector<std::vector<double>> b{{1, -2, 3, 0.5, 4, -1, 2}, {0, 1, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2, 2}};
    // All factors are powers of two, so scaling adds no rounding of its own and the same tolerance
    // fits both passes.
    const std::vector<float> rs{2, 0.5f, 1, 4, 0.25f, 1, 8}, cs{0.5f, 1, 2, 1, 4, 0.125f, 1};
    for (const bool scaleq : {false, true}) {
        SCOPED_TRACE(scaleq);
        cols_t cols = lhs_columns();
        // Every entry is multiplied by its row and its column factor, as the step does before
        // factorising. The entry 6 in row 2 of column 2 becomes 6 * 0.5 * 1 = 3. The right-hand
        // sides stay unscaled, and kxs3c has to apply rscal and cscal itself to return the
        // solution of the original system.
        if (scaleq)
            for (std::size_t j = 0; j < 7; ++j)
                for (auto& [i, v] : cols[j]) v *= rs[static_cast<std::size_t>(i - 1)] * cs[j];
        factorised(cols);
        // mmnrow is the distance between columns of cumcol, so right-hand side k starts at
        // position 7 k + 1. It is stored with its sign turned, because the routine solves A x =
        // -cumcol and puts x in the same place.
        qrinc5::mmnrow = 7;
        qrinc5::cumcol.assign(7 * 3, 0.0f);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 7; ++i) qrinc5::cumcol(k * 7 + i + 1) = -static_cast<float>(b[k][i]);
        rhs_solve_setup s;
        s.lhs = factor_view(7, false);
        s.lu = lu();
        s.scaleq = scaleq;
        s.rscal = rs.data();
        s.cscal = cs.data();
        const lhs_label_tables t = m.tables();
        s.tables = &t;
        vt_output::terminal_capture cap;
        kxs3c(s, 2, 1, 1, 2, err);
        for (int k = 0; k < 3; ++k) {
            const std::vector<double> ref = lu_test::dense_solve(colmajor, 7, b[k]);
            std::vector<double> got(7);
            for (int i = 0; i < 7; ++i) got[i] = qrinc5::cumcol(k * 7 + i + 1);
            EXPECT_LT(lu_test::rel_err(got, ref), 1e-5) << k;
        }
        // With subtotals there is one time for all right-hand sides together and no separate line
        // for each solve.
        EXPECT_EQ(count_of(cap.text(), " [CPU time for solving all RH sides is "), 1u) << cap.text();
        EXPECT_EQ(count_of(cap.text(), "[CPU time for MA48C/MA28I is"), 0u);
        EXPECT_NE(cap.text().find(" (Cumulative solution obtained.)"), std::string::npos);
        EXPECT_EQ(znwens::nwens, 0);
    }
    // Without subtotals the solve and the check report their own processor times.
    rhs_solve_setup s;
    // Only the timing lines matter here. The factors are still those of the scaled pass and cumcol
    // holds its solutions, so the numbers that come out are not compared with anything.
    s.lhs = factor_view(7, false);
    s.lu = lu();
    const lhs_label_tables t = m.tables();
    s.tables = &t;
    vt_output::terminal_capture cap;
    kxs3c(s, 2, 1, 1, 0, err);
    EXPECT_EQ(count_of(cap.text(), " [CPU time for MA48C/MA28I is "), 1u) << cap.text();
    EXPECT_EQ(count_of(cap.text(), " [CPU time for solution accuracy check is "), 1u);
    EXPECT_EQ(count_of(cap.text(), "all RH sides"), 0u);
}

// ---- one step of the driver -----------------------------------------------------------------

struct Step : Solution {
    // Sets up the global state in which the step loop calls kxsim_opt: arrays with room to spare,
    // the closure and shock lists, and a shock work file. A test fills in the matrix with
    // equation_matrix, changes fields of a, runs the driver and compares cumcol with a dense
    // solve.
    ivec mstsl = iv({2, 4, 5});
    std::int32_t swk = 0;
    kxsim_vt::step_args a;
    // Shocked: x(c1,r2) (empty column) 9, f(r1) 0.5, f(r2) 2, f(r3) -1.
    const std::vector<std::pair<int, float>> shocked{{5, 9.0f}, {9, 0.5f}, {10, 2.0f}, {11, -1.0f}};
    void SetUp() override {
        Solution::SetUp();
        kxrun1::kstep = kxrun1::ksint = kxrun1::ksinta = 1;
        kxrun1::nsint = 1;
        kxrun1::kmstsl = 1;
        kxlg1::reset();
        kxun1::reset();
        kxpf1::reset();
        kxpf1::rcpu = false;
        nwnz::reset();
        m_ma50flo::reset();
        kdkxcom1::numvc = 0;
        // One component of x and all three of f are shocked, four in all. Only a variable shocked
        // in part needs a list, so shlst holds just the 3 for x(c1,r2), and endlst likewise holds
        // only components 2 and 4 of x.
        qrinc1::shcomp.assign(4, 0);
        qrinc1::shcomp(2) = 1;
        qrinc1::shcomp(3) = 3;
        qrinc1::totrow = small_model::nequat;
        qrinc1::totcol = small_model::totcol;
        qrinc1::method = solution_method::euler;
        using namespace qrinc5;
        // The dimensions are larger than the model's 7 equations and 14 columns, so a routine that
        // confuses the size in use with the size allocated goes wrong visibly. In cumcol the
        // cumulative solution starts at 1 and the two subtotals at 11 and 21. In mstsol each
        // calculation takes 30 values.
        mmnrow = 10;
        mmncol = 20;
        mbncol = 10;
        mmsbt = 2;
        nsubto = 0;
        mmshk = 5;
        cumcol.assign(10 * 3, 0.0f);
        mstsol.assign(10 * 3 * 3, 0.0f);
        colptr.assign(21, 0);
        shock.assign(5, 0.0f);
        qrinc5::shlst.assign(1, 3);
        qrinc5::endlst.assign(2, 0);
        qrinc5::endlst(1) = 2;
        qrinc5::endlst(2) = 4;
        // Subtotal 1: f(r1); subtotal 2: f(r2), f(r3).
        shenv.assign(20 * 3, ' ');
        // shenv has 20 places per solution, marked at the shocked columns. Places 5, 9, 10 and 11
        // belong to the cumulative solution, 29 to the first subtotal, 50 and 51 to the second.
        // Column 5 is in no subtotal, which changes no result because it is empty.
        for (const int j : {5, 9, 10, 11}) shenv(j) = 's';
        shenv(20 + 9) = 's';
        shenv(40 + 10) = 's';
        shenv(40 + 11) = 's';
        work(10);
        dkeep1 = 107;
        dscal = 10;
        rscal.assign(10, 1.0f);
        cscal.assign(10, 1.0f);
        std::string em;
        if (kxmnz::eqcoef.allocated()) kxmnz::reset();
        kxmnz::allmnz("p", 200, 200, em);
        kxmnz::mmnz48 = std::min(kxmnz::mmnz, kxmnz::mmnz1);
        // The shock work file.
        swk = open_new("shock.swk", "4b");
        // The four values follow the order of the shocked columns 5, 9, 10 and 11. The file is
        // closed and opened again after writing, because the driver reads it from the start.
        const rvec total{9.0f, 0.5f, 2.0f, -1.0f};
        wrswk(swk, "SHOC", 4, total, err);
        reopen(swk, "shock.swk", "4b");
        kxun1::swkun = swk;
        qrinc5::tndlst = 2;
        qrinc5::tshock = 4;
        qrinc5::tshlst = 1;
        a.mstsl = &mstsl;
        // Kept as a member because a.tables stores only its address. A local copy would be gone by
        // the time a test calls the driver.
        labels = m.tables();
        a.tables = &labels;
    }
    void TearDown() override {
        // Units that are still set are closed in the form they were opened with, since a
        // header-array unit also has an index to remove. A test that closes a unit itself has to
        // set its number to 0, or it would be closed a second time here. The files must be closed
        // before the base class deletes their directory.
        for (const auto& [unit, form] : {std::pair{kxun1::swkun, "4b"}, std::pair{kxun1::pwkun, "4b"},
                                         std::pair{kxun1::saveun, "ha"}, std::pair{kxun1::eqsun, "ha"},
                                         std::pair{kxun1::envun, "ha"}})
            if (unit != 0) close(unit, form);
        kxun1::reset();
        Solution::TearDown();
    }
    lhs_label_tables labels;
    // The equation matrix as the step loop leaves it for the driver.
    void equation_matrix() {
        // Fills the arrays from the model's columns, which hold 21 entries. The 24 put into eqnz
        // is the number that the driver's message about nonzeros repeats, and
        // VariationWarningAndNewtonLines looks for it there.
        m.matrix(kxsim_vt::eqmat.a, kxsim_vt::eqmat.irn, qrinc5::colptr, 200);
        kxmnz::eqnz = 24;
    }
    // Solution of A x = -(shocked columns x their shocks) of the given subtotal (0: all).
    std::vector<double> expected(const std::vector<std::pair<int, float>>& sh, bool transposed_lapack = false) const {
        // The shocked columns move to the right with their sign turned. For all four shocks, b
        // becomes -0.5, 2, 0, -1, 0.25, 4, 0: row 4, for example, gets -(0.5 * 2). The empty
        // column 5 adds nothing despite its shock of 9.
        std::vector<double> b(7, 0.0);
        for (const auto& [j, v] : sh)
            for (const auto& [i, val] : m.columns[static_cast<std::size_t>(j - 1)])
                b[static_cast<std::size_t>(i - 1)] -= double(v) * val;
        const std::vector<double> d = m.dense_lhs();
        std::vector<double> colmajor(49);
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j) colmajor[i + 7 * j] = d[i * 7 + j];
        return lu_test::dense_solve(colmajor, 7, b, transposed_lapack);
    }
    std::vector<double> column(const vt::array1<float>& blk, std::int64_t at) const {
        // Takes the seven values in use from a 1-based position and leaves out the three spare
        // rows that follow them in each column of ten.
        std::vector<double> v(7);
        for (int i = 0; i < 7; ++i) v[i] = blk(at + i);
        return v;
    }
    std::vector<float> solution() const { return std::vector<float>(qrinc5::cumcol.data(), qrinc5::cumcol.data() + 7); }
};

TEST_F(Step, OneStepSolvesLikeLapack) {
    struct step_case {
        const char* name;
        bool scaleq, transposed;
        std::int32_t nsubto;
    };
    const step_case cases[] = {{"plain", false, false, 0},
                               {"subtotals", false, false, 2},
                               {"scaled", true, false, 0},
                               {"transposed", false, true, 0},
                               {"scaled with subtotals", true, false, 2},
                               {"scaled and transposed", true, true, 2}};
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.name);
        equation_matrix();
        qrinc5::nsubto = c.nsubto;
        a.scaleq = c.scaleq;
        a.ludecomposetranspose = c.transposed;
        vt_output::terminal_capture cap;
        kxsim_vt::kxsim_opt(a, err);
        // A message beginning with W is let through, because only an error makes the solution
        // useless. The same a runs through all cases, so what one case leaves in it is present in
        // the next.
        ASSERT_TRUE(err.empty() || err[0] != 'E') << err << cap.text();
        EXPECT_TRUE(a.use48);
        EXPECT_LT(lu_test::rel_err(column(qrinc5::cumcol, 1), expected(shocked)), 1e-5) << cap.text();
        if (c.nsubto == 2) {
            // Each subtotal is compared with a solve for its own shocks alone: 0.5 on f(r1) in the
            // second column, 2 and -1 on f(r2) and f(r3) in the third.
            EXPECT_LT(lu_test::rel_err(column(qrinc5::cumcol, 11), expected({{9, 0.5f}})), 1e-5);
            EXPECT_LT(lu_test::rel_err(column(qrinc5::cumcol, 21), expected({{10, 2.0f}, {11, -1.0f}})), 1e-5);
        }
        EXPECT_NE(cap.text().find(" (Beginning a simulation.)"), std::string::npos);
        EXPECT_NE(cap.text().find(" (Cumulative solution obtained.)"), std::string::npos);
        EXPECT_EQ(cap.text().find("Have formed transpose") != std::string::npos, c.transposed);
        // prevas is the sum of the absolute values of the solution, against which the next pass is
        // compared. The sum here is made in float and in the same order, which is why exact
        // equality can be asked for.
        float sum = 0.0f;
        for (const float v : solution()) sum += std::fabs(v);
        EXPECT_EQ(a.prevas, sum);
    }
}

// The analysis keeps its storage for the next step's; the run's last step gives it back.
TEST_F(Step, TheRunsLastStepGivesTheAnalysisStorageBack) {
    struct release_case {
        const char* name;
        std::int32_t kstepa, npassa;
        newton_shocks newtan;
        bool released;
    };
    // The Newton correction comes last: it renames the third component.
    const release_case cases[] = {{"first of two passes", 1, 2, newton_shocks::unset, false},
                                  {"last pass", 2, 2, newton_shocks::unset, true},
                                  {"a one-pass run", 1, 1, newton_shocks::unset, true},
                                  {"a Newton correction after the last pass", 2, 2,
                                   newton_shocks::correction_only, false}};
    for (const release_case& c : cases) {
        SCOPED_TRACE(c.name);
        equation_matrix();
        a.kstepa = c.kstepa;
        a.npassa = c.npassa;
        a.newtan = c.newtan;
        if (a.newtan == newton_shocks::correction_only) {
            qrinc1::cvcnam(3) = "$del_newton";
            a.newtcn = 1;
        }
        a.prevas = 0.0f;
        err.clear();
        vt_output::terminal_capture cap;
        kxsim_vt::kxsim_opt(a, err);
        ASSERT_TRUE(err.empty() || err[0] != 'E') << err << cap.text();
        // Checked in both directions: storage has to be empty after the last step and still
        // reserved where another step or correction may follow. The fourth case has the same pass
        // numbers as the second and differs only in being a Newton correction.
        EXPECT_EQ(sparselu::analysis_pool().reserved_bytes() == 0, c.released);
    }
}

TEST_F(Step, ThreeCalculationsShareTheFirstStep) {
    equation_matrix();
    a.nmstsl = 3;
    a.npassa = 2;
    vt_output::terminal_capture cap;
    kxsim_vt::kxsim_opt(a, err);
    EXPECT_NE(cap.text().find(" (Second cumulative solution obtained.)"), std::string::npos);
    EXPECT_NE(cap.text().find(" (Third cumulative solution obtained.)"), std::string::npos);
    const std::vector<double> want = expected(shocked);
    // Slabs 1 and 2 of mstsol, starting at positions 31 and 61, hold the first solution of the
    // second and third calculations. The first calculation's own solution is in cumcol.
    for (const std::int64_t slab : {1, 2})
        EXPECT_LT(lu_test::rel_err(column(qrinc5::mstsol, slab * 30 + 1), want), 1e-5);
    // The first step of calculation 2 copies its solution: nothing is factorised.
    kxrun1::kmstsl = 2;
    // The text of the first run contains the decomposition message, so the capture has to be
    // emptied before its absence can be checked.
    cap.clear();
    kxsim_vt::kxsim_opt(a, err);
    EXPECT_EQ(cap.text().find("LU decomposition"), std::string::npos) << cap.text();
    EXPECT_EQ(solution(), std::vector<float>(qrinc5::mstsol.data() + 30, qrinc5::mstsol.data() + 37));
}

TEST_F(Step, VariationWarningAndNewtonLines) {
    equation_matrix();
    a.kstepa = 2;
    a.npassa = 4;
    // The true solution adds up to far less than 1000 in absolute value, so this made-up earlier
    // sum forces the variation warning. The driver replaces it with the real sum, which is read
    // back into size below.
    a.prevas = 1000.0f;
    vt_output::terminal_capture cap;
    kxsim_vt::kxsim_opt(a, err);
    EXPECT_EQ(err, "W-Variation in solutions between passes");
    EXPECT_NE(cap.text().find("%%WARNING. Variation in endogenous values between this"), std::string::npos);
    EXPECT_NE(cap.text().find(" (Beginning simulation for pass number 2 of a 4-pass simulation.)"), std::string::npos);
    EXPECT_NE(cap.text().find(" (There are now 24 nonzeros in those parts of"), std::string::npos);
    const float size = a.prevas;
    // A Newton correction: no warning, its own lines; the counter counts on.
    equation_matrix();
    // The same large earlier sum is set again, so the empty err shows that a Newton correction
    // skips the variation check and not that the solutions happened to agree. The renamed third
    // variable marks the correction.
    err.clear();
    a.newtan = newton_shocks::correction_only;
    qrinc1::cvcnam(3) = "$del_newton";
    a.prevas = 1000.0f;
    a.newtcn = 1;
    cap.clear();
    kxsim_vt::kxsim_opt(a, err);
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_EQ(a.newtcn, 2);
    EXPECT_NE(cap.text().find(" [After Newton correction number 2 after 1 Euler steps.]"), std::string::npos);
    EXPECT_NE(cap.text().find("The norm of this Newton correction vector is"), std::string::npos);
    EXPECT_GT(size, 0.0f);
}

TEST_F(Step, VariationUnderComplementarityOnlyWithAnUnchangedStep) {
    struct cp_case {
        double previous_length;
        bool state_changed;
        bool warned;
    };
    // The current step length is 1. A previous length of 1.00005 still counts as unchanged and
    // 1.0002 does not, so the tolerance lies between 5e-5 and 2e-4. In the third case the lengths
    // are equal but the state has changed, which alone is enough to hold the warning back.
    const cp_case cases[] = {{1.00005, false, true}, {1.0002, false, false}, {1.0, true, false}};
    cplog1::cpdoap = true;
    cpdbl2::cpslen = 1.0;
    for (const cp_case& c : cases) {
        SCOPED_TRACE(c.previous_length);
        cpdbl3::cpslenpreviousstep = c.previous_length;
        cplog9::cpstatechprevstep = c.state_changed;
        equation_matrix();
        a.kstepa = 2;
        a.npassa = 2;
        a.prevas = 1000.0f;
        err.clear();
        vt_output::terminal_capture cap;
        kxsim_vt::kxsim_opt(a, err);
        EXPECT_EQ(err == "W-Variation in solutions between passes", c.warned) << err;
        EXPECT_EQ(cap.text().find("%%WARNING. Variation") != std::string::npos, c.warned);
    }
    cplog1::reset();
    cpdbl2::reset();
    cpdbl3::reset();
    cplog9::reset();
}

TEST_F(Step, LeftHandSideFormedByTheCaller) {
    // The caller leaves the left-hand side (in any order under automatic accuracy) and the
    // right-hand side in place.
    for (const bool autacc : {false, true}) {
        SCOPED_TRACE(autacc);
        cols_t cols = lhs_columns();
        if (autacc) std::reverse(cols.begin(), cols.end());
        // Loading the reversed columns numbers them 1 to 7 in storage order. Turning each number j
        // into 8 - j afterwards gives every entry its true column again, so the entries lie in the
        // order of columns 7, 6, ... 1.
        kxmnz::eqnz = load_nonzero_storage(cols);
        if (autacc) {
            // Entries of column j (reversed order) renumbered back: the columns come unsorted.
            for (std::int32_t k = 1; k <= kxmnz::eqnz; ++k) kxmnz::eqcol(k) = 8 - kxmnz::eqcol(k);
        }
        // The right-hand side is given with a plus sign, as the shocks' share of the left, while
        // expected carries a minus. The two agree because the driver solves A x = -b.
        std::vector<double> b(7, 0.0);
        for (const auto& [j, v] : shocked)
            for (const auto& [i, val] : m.columns[static_cast<std::size_t>(j - 1)]) b[i - 1] += double(v) * val;
        for (int i = 0; i < 7; ++i) qrinc5::cumcol(i + 1) = static_cast<float>(b[i]);
        a.lhrhdn = true;
        a.autacc = autacc;
        kxdebg::debg(53) = 1;  // no pivot work file
        vt_output::terminal_capture cap;
        kxsim_vt::kxsim_opt(a, err);
        ASSERT_TRUE(err.empty() || err[0] != 'E') << err;
        EXPECT_NE(cap.text().find("in the left hand side matrix is 13.)"), std::string::npos);
        EXPECT_LT(lu_test::rel_err(column(qrinc5::cumcol, 1), expected(shocked)), 1e-5);
    }
    // An empty column in what the caller formed.
    const vt_test::stop_case cases[] = {
        {"empty column",
         [&](std::string& e) {
             cols_t cols = lhs_columns();
             // Takes away both entries of x(c2,r1) but keeps the column, so the matrix is still 7
             // by 7 and the stop has to come from the check for empty columns.
             cols[2].clear();
             kxmnz::eqnz = load_nonzero_storage(cols);
             a.lhrhdn = true;
             kxsim_vt::kxsim_opt(a, e);
         },
         1, "The LHS Matrix must be singular because(.|\\n)*E-One row or column of LHS Matrix has no entries"},
    };
    vt_test::expect_stops(cases, err);
}

TEST_F(Step, FirstStepOfTwoRereadsTheShocksOfTheStep) {
    equation_matrix();
    a.newtan = newton_shocks::usual;
    a.nstep = 2;
    a.npassa = 2;
    kxsim_vt::kxsim_opt(a, err);
    ASSERT_TRUE(err.empty() || err[0] != 'E') << err;
    // Half of each total shock, and the solution of half the shocks.
    EXPECT_EQ(qrinc5::tshock, 4);
    EXPECT_EQ(std::vector<float>(qrinc5::shock.data(), qrinc5::shock.data() + 4),
              (std::vector<float>{4.5f, 0.25f, 1.0f, -0.5f}));
    // The equations are linear, so half of every shock gives half of the full solution. The 4.5 in
    // front of the shocks is the 9 on the empty column, which is halved like the others.
    std::vector<double> want = expected(shocked);
    for (double& w : want) w /= 2;
    EXPECT_LT(lu_test::rel_err(column(qrinc5::cumcol, 1), want), 1e-5);
}

TEST_F(Step, RerunFromTheLuFileAndThePivotWorkFileIsBitIdentical) {
    // First run: factorise, write the new LU file and (automatic accuracy) the pivot work file.
    equation_matrix();
    // Scaling is on in the run that saves, so the LU file has to carry the scale factors too. The
    // last part of the test relies on this.
    a.scaleq = true;
    a.autacc = true;
    kxun1::pwkun = open_new("run.pwk", "4b");
    kxun1::saveun = open_new("new.lu", "ha");
    std::string wt = "ha";
    vtflwt("wr", kxun1::saveun, wt, err);
    kxlg1::savelu = true;
    kxsim_vt::kxsim_opt(a, err);
    ASSERT_TRUE(err.empty() || err[0] != 'E') << err;
    // The driver clears the request once the decomposition is written, so later steps do not save
    // it again.
    EXPECT_FALSE(kxlg1::savelu);
    const std::vector<float> first = solution();
    // The first step done again reads the pivot work file (and the Equations file).
    std::int32_t eqs = open_new("eq.dat", "ha");
    equations_file::write(eqs, "ha", equations_file_model(m), err);
    reopen(eqs, "eq.dat", "ha");
    kxun1::eqsun = eqs;
    // The first run wrote this file, and it has to be closed and opened again to be read from its
    // beginning.
    reopen(kxun1::pwkun, "run.pwk", "4b");
    equation_matrix();
    // Wiped so that equality with the first solution cannot come from values left in place. The
    // same is done before the third run.
    qrinc5::cumcol.assign(30, 0.0f);
    a.rustp1 = true;
    vt_output::terminal_capture cap;
    kxsim_vt::kxsim_opt(a, err);
    EXPECT_EQ(cap.text().find("Calculating the LU decomposition"), std::string::npos);
    EXPECT_EQ(solution(), first);
    // A later run reads the decomposition from the old LU file (the Equations file every first step).
    std::int32_t lu = 0;
    vtunit("new", lu, err);
    vtio::OpenOptions o;
    o.status = "old";
    o.access = vtio::Access::stream;
    o.form = vtio::Form::unformatted;
    ASSERT_EQ(vtio::open_unit(lu, (dir / "new.lu").string(), o, msg), 0) << msg;
    read_header_methods::create_har_file_index(lu);
    kxun1::envun = lu;
    kxlg1::luop = true;
    a.rustp1 = false;
    a.autacc = false;
    a.usoebc = true;
    // Set to the opposite of what the saved run used. The driver has to take the setting from the
    // LU file, which is why true is expected afterwards.
    a.scaleq = false;
    qrinc5::cumcol.assign(30, 0.0f);
    // Storage room for the left-hand side but not for the stored factors: one re-allocation.
    kxmnz::allmnz("d", 30, 30, err);
    // Room for 30 values holds the 13 entries of the left-hand side but not the 34 that are needed
    // with the stored factors. The driver has to enlarge the storage and begin again exactly once,
    // and the solution must still agree bit for bit.
    kxmnz::mmnz48 = 30;
    cap.clear();
    kxsim_vt::kxsim_opt(a, err);
    EXPECT_EQ(cap.text().find("Calculating the LU decomposition"), std::string::npos) << cap.text();
    EXPECT_EQ(count_of(cap.text(), "(Redoing simulation with MMNZ allocation number 1.)"), 1u) << cap.text();
    EXPECT_GE(kxmnz::mmnz, 34);
    EXPECT_TRUE(a.scaleq);
    EXPECT_FALSE(kxlg1::luop);
    EXPECT_EQ(solution(), first);
}

// The first step reads the Equations file into arrays of the entries it declares, whatever the
// room of the nonzero storage: the same solution as from the equation matrix the step loop
// gives, and a storage too small for the entries stops as the reader does.
// A dense left-hand side of order n (variable "xend" of n components, all endogenous) as the
// caller forms it, the step's arrays sized for it, and its Equations file; b = A (1, 1.01, ...).
struct dense_step {
    std::int32_t n;
    cols_t cols;
    std::vector<double> d, b;
    explicit dense_step(std::int32_t order) : n(order), cols(static_cast<std::size_t>(order)), d(order * order),
                                              b(order, 0.0) {
        for (std::int32_t j = 1; j <= n; ++j)
            for (std::int32_t i = 1; i <= n; ++i) {
                // The diagonal is 6 n and the other entries lie between -5 and 5, so a row's
                // off-diagonal entries add up to at most 5 (n - 1) in absolute value. The matrix
                // is therefore regular for every order. Values of 0, as at row 1, column 3, are
                // stored like the rest, which keeps the count at n * n.
                const float v = i == j ? static_cast<float>(6 * n) : static_cast<float>((7 * i + 3 * j) % 11 - 5);
                cols[static_cast<std::size_t>(j - 1)].push_back({i, v});
                // Stored by columns, unlike dense_lhs, so the matrix can go to the reference
                // solver as it is.
                d[(i - 1) + static_cast<std::size_t>(j - 1) * n] = v;
                b[static_cast<std::size_t>(i - 1)] += v * (1.0 + 0.01 * (j - 1));
            }
    }
    void load(kxsim_vt::step_args& a) const {
        // Called before each run, because a run overwrites the matrix with its factors and cumcol
        // with the solution. Loading also sets totrow and the size of the storage, and the other
        // dimensions follow n in the same proportions as in Step::SetUp.
        kxmnz::eqnz = load_nonzero_storage(cols);
        qrinc1::totcol = n;
        qrinc1::numcvc = 1;
        qrinc1::endcmp.assign(1, n);
        qrinc1::cvcncp.assign(1, n);
        qrinc1::cvcnam.assign(1, "xend");
        qrinc1::cvctp.assign(1, 'c');
        using namespace qrinc5;
        mmnrow = mbncol = n + 2;
        mmncol = 2 * n + 2;
        nsubto = 0;
        cumcol.assign(mmnrow * 3, 0.0f);
        mstsol.assign(mmnrow * 3 * 3, 0.0f);
        colptr.assign(2 * n + 3, 0);
        Solution::work(n);
        dkeep1 = 10 * n + 7;
        dscal = n;
        rscal.assign(n, 1.0f);
        cscal.assign(n, 1.0f);
        for (std::int32_t i = 1; i <= n; ++i) cumcol(i) = static_cast<float>(b[static_cast<std::size_t>(i - 1)]);
        a.lhrhdn = true;
    }
    equations_file::model equations() const {
        equations_file::model e;
        e.var = vt::array1<std::string>{"xend"};
        e.ncomp = iv({n});
        e.endcmp = iv({n});
        e.nequat = n;
        e.a.assign(n * n, 0.0f);
        e.irn.assign(n * n, 0);
        e.colptr.assign(n + 1, 0);
        // Column j starts one past the entries before it, and the closing pointer is n * n + 1.
        // There are no exogenous columns, so the file describes the left-hand side alone.
        std::int32_t k = 0;
        for (std::int32_t j = 1; j <= n; ++j) {
            e.colptr(j) = k + 1;
            for (const auto& [i, v] : cols[static_cast<std::size_t>(j - 1)]) {
                ++k;
                e.a(k) = v;
                e.irn(k) = i;
            }
        }
        e.colptr(n + 1) = k + 1;
        return e;
    }
};

// A decomposition saved from a dense left-hand side is read back on the next run and solves
// as the one computed: every order from 2 to 150 (the factorization stores more than twice the
// entries, its dense part and room behind them).
TEST_F(Step, SavedDecompositionOfADenseLeftHandSideIsReadBack) {
    kxdebg::debg(53) = 1;  // no pivot work file
    // Takes each order from 2 to 40 and then goes on in steps of 11: 51, 62 and so on up to 150.
    for (std::int32_t n = 2; n <= 150; n += n < 40 ? 1 : 11) {
        SCOPED_TRACE(n);
        const dense_step ds(n);
        ds.load(a);
        kxun1::saveun = open_new("dense.lu", "ha");
        std::string wt = "ha";
        vtflwt("wr", kxun1::saveun, wt, err);
        kxlg1::savelu = true;
        // The second half of each turn switches reading of the Equations file on, so it has to be
        // switched off again before the next order is computed afresh.
        a.usoebc = false;
        vt_output::terminal_capture cap;
        kxsim_vt::kxsim_opt(a, err);
        ASSERT_TRUE(err.empty() || err[0] != 'E') << err << cap.text();
        ASSERT_FALSE(kxlg1::savelu);
        kxun1::saveun = 0;
        const std::vector<float> first(qrinc5::cumcol.data(), qrinc5::cumcol.data() + n);
        // The step solves A x = -b, the right-hand side being what the shocks bring to the left.
        std::vector<double> minus_b = ds.b;
        for (double& v : minus_b) v = -v;
        const std::vector<double> ref = lu_test::dense_solve(ds.d, n, minus_b);
        EXPECT_LT(lu_test::rel_err(std::vector<double>(first.begin(), first.end()), ref), 1e-5);
        // The next run: the Equations file and the saved decomposition.
        kxun1::eqsun = open_new("dense.eq", "ha");
        equations_file::write(kxun1::eqsun, "ha", ds.equations(), err);
        reopen(kxun1::eqsun, "dense.eq", "ha");
        std::int32_t lu = 0;
        vtunit("new", lu, err);
        vtio::OpenOptions o;
        o.status = "old";
        o.access = vtio::Access::stream;
        o.form = vtio::Form::unformatted;
        ASSERT_EQ(vtio::open_unit(lu, (dir / "dense.lu").string(), o, msg), 0) << msg;
        read_header_methods::create_har_file_index(lu);
        kxun1::envun = lu;
        kxlg1::luop = true;
        a.usoebc = true;
        ds.load(a);
        cap.clear();
        kxsim_vt::kxsim_opt(a, err);
        ASSERT_TRUE(err.empty() || err[0] != 'E') << err << cap.text();
        EXPECT_EQ(cap.text().find("Calculating the LU decomposition"), std::string::npos) << cap.text();
        EXPECT_FALSE(kxlg1::luop);
        // Exact equality is asked for because the factors read back have to be the very numbers
        // that were saved, not a new decomposition that happens to be close.
        EXPECT_EQ(std::vector<float>(qrinc5::cumcol.data(), qrinc5::cumcol.data() + n), first);
        close(kxun1::eqsun, "ha");
        kxun1::eqsun = 0;
        kxun1::envun = 0;
    }
}

TEST_F(Step, TheEquationsFileTakesTheRoomOfItsEntries) {
    equation_matrix();
    kxsim_vt::kxsim_opt(a, err);
    ASSERT_TRUE(err.empty() || err[0] != 'E') << err;
    const std::vector<float> given = solution();
    const auto read_step = [&](std::int32_t room) {
        // The arrays are dropped so that their length afterwards shows what the reader allocated
        // and not what equation_matrix left behind. The nonzero storage is then made anew with
        // exactly the room under test.
        kxsim_vt::eqmat = {};
        if (kxmnz::eqcoef.allocated()) kxmnz::reset();
        kxmnz::allmnz("p", room, room, err);
        kxmnz::mmnz48 = std::min(kxmnz::mmnz, kxmnz::mmnz1);
        const std::int32_t eqs = open_new("eq.dat", "ha");
        equations_file::write(eqs, "ha", equations_file_model(m), err);
        reopen(eqs, "eq.dat", "ha");
        kxun1::eqsun = eqs;
        a.usoebc = true;
        qrinc5::cumcol.assign(30, 0.0f);
        kxsim_vt::kxsim_opt(a, err);
    };
    // 21 entries on the file; the left-hand side and its factors need room for 34.
    for (const std::int32_t room : {40, 5000}) {
        SCOPED_TRACE(room);
        read_step(room);
        ASSERT_TRUE(err.empty() || err[0] != 'E') << err;
        EXPECT_EQ(solution(), given);
        for (const std::int64_t length : {kxsim_vt::eqmat.a.size(), kxsim_vt::eqmat.irn.size(),
                                          kxsim_vt::eqmat.icn.size()})
            EXPECT_EQ(length, 21);
        close(kxun1::eqsun, "ha");
        kxun1::eqsun = 0;
    }
    // Room for 20 is one short of the 21 entries.
    const vt_test::stop_case cases[] = {
        {"storage smaller than the entries", [&](std::string&) { read_step(20); }, 1, "NONZ"}};
    vt_test::expect_stops(cases, err);
}

TEST_F(Step, SingularOrBadLeftHandSidesStop) {
    const vt_test::stop_case cases[] = {
        {"empty column",
         [&](std::string& e) {
             // x(c1,r2), whose column is empty, endogenous in place of x(c2,r2).
             qrinc5::endlst(2) = 3;
             equation_matrix();
             kxsim_vt::kxsim_opt(a, e);
         },
         1, "E-One row or column of LHS matrix has no entries"},
        {"structurally singular closure",
         [&](std::string& e) {
             // x(c1,r3) endogenous in place of x(c2,r2): it and q(r2) have entries in row 6 only.
             qrinc5::endlst(2) = 5;
             equation_matrix();
             kxsim_vt::kxsim_opt(a, e);
         },
         1,
         "set of linear dependent variables is:(.|\n)*   q\\(\"r2\"\\)(.|\n)*STRUCTURALLY singular(.|\n)*"
         "\\(Structural rank is 6.\\)(.|\n)*E-LHS structurally singular"},
        {"not square",
         [&](std::string& e) {
             qrinc1::endcmp(3) = 1;  // f(r1) endogenous as well: 8 columns, 7 equations
             // The list runs on from variable to variable, so 2 and 4 belong to x and the 1 after
             // them to f. The total tndlst has to grow with it.
             qrinc5::endlst.assign(3, 0);
             qrinc5::endlst(1) = 2;
             qrinc5::endlst(2) = 4;
             qrinc5::endlst(3) = 1;
             qrinc5::tndlst = 3;
             equation_matrix();
             kxsim_vt::kxsim_opt(a, e);
         },
         1, "E-NENDOG does not equal NEQUAT"},
        {"two equal columns",
         [&](std::string& e) {
             // The changes have to follow this call, which fills the arrays. The 13 columns before
             // q(r3) hold 19 entries, so its two stand at positions 20 and 21. The pattern still
             // allows a full set of pivots, and only the equal values make the matrix singular.
             equation_matrix();
             // q(r3) becomes a copy of q(r1).
             kxsim_vt::eqmat.a(20) = 9.0f;
             kxsim_vt::eqmat.irn(20) = 5;
             kxsim_vt::eqmat.a(21) = 0.5f;
             kxsim_vt::eqmat.irn(21) = 2;
             kxsim_vt::kxsim_opt(a, e);
         },
         1, "NUMERICALLY singular(.|\n)*E-LHS numerically singular"},
        {"older-layout LU file",
         [&](std::string& e) {
             vtbas1_variables::programenvfilewritetype = "4b";
             const std::int32_t unit = open_new("old.lu", "4b");
             std::string wt = "4b";
             vtflwt("wr", unit, wt, e);
             const rvec vals(7, 1.0f);
             // The 35 values of keep are 5 n, the length diagonal_system also uses for the older
             // layout, against 10 n + 7 in the newer one. The contents do not matter, because the
             // stop comes from the kind of file.
             const ivec cols(7, 1), keep(35, 1);
             znwlu(unit, false, 0.1f, 7, {1, 7}, vals, cols, cols, keep, false, vals, vals, e);
             reopen(unit, "old.lu", "4b");
             kxun1::envun = unit;
             kxlg1::luop = true;
             equation_matrix();
             kxsim_vt::kxsim_opt(a, e);
         },
         1, "Old LU file is not from MA48(.|\n)*E-LU not from MA48"},
    };
    vt_test::expect_stops(cases, err);
}

TEST_F(Step, StructurallySingularClosureReportedWhenTheStopReturns) {
    // With handling switched on for this name, the stop returns to the caller. The test can then
    // look at err, the lhsing flag and the rest of the report, which a process that ends would not
    // allow.
    termination_types::activate_error_handling("kxgseqb1_sing");
    qrinc5::endlst(2) = 5;
    equation_matrix();
    vt_output::terminal_capture cap;
    kxsim_vt::kxsim_opt(a, err);
    EXPECT_EQ(err, "E-LHS structurally singular");
    EXPECT_TRUE(kxsin1::lhsing);
    const std::string& t = cap.text();
    EXPECT_NE(t.find("Structural rank is 6. Hence rank deficiency is 1."), std::string::npos) << t;
    EXPECT_NE(t.find("would not be used."), std::string::npos) << t;
    // The driver returns at once: nothing is solved.
    EXPECT_EQ(t.find("Cumulative solution obtained"), std::string::npos) << t;
}

std::int64_t one_tick_per_call() {
    // A clock that moves on by one with each reading, so a measured time depends on the number of
    // calls and not on the machine. Trials that read it equally often tie.
    static std::int64_t t = 0;
    return ++t;
}

// A structurally singular left-hand side fails every trial: none is taken as the best, no
// trial factorizes what a failed analysis left, and the run ends with the analysis's report.
TEST_F(Step, TuningModeOnAStructurallySingularLeftHandSideReportsIt) {
    qrinc5::endlst(2) = 5;  // x(c1,r3) endogenous in place of x(c2,r2): rows 6 and 6 only
    equation_matrix();
    m_ma50flo::vtluoptimize = true;
    kxsim_vt::tuning_time.ticks = one_tick_per_call;
    // The pattern allows nothing but blanks and line ends between the analysis time and the report
    // of singularity. A factorisation time printed for the failed trial would break the match.
    // Terminal output is sent to stderr because that is the stream the death test reads.
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            kxsim_vt::kxsim_opt(a, err);
        },
        ::testing::ExitedWithCode(1),
        "Testing VTLUSearchDepth value of 2048\n +Analysis time      =  [^\n]*\n[ \n]*"
        "%% Left-hand-side matrix is STRUCTURALLY singular(.|\n)*\\(Structural rank is 6\\.\\)(.|\n)*"
        "E-LHS structurally singular");
    kxsim_vt::tuning_time.ticks = nullptr;
}

TEST_F(Step, TuningModeRecommendsTheLowerDepthOnTies) {
    equation_matrix();
    // With the false clock no depth or filter value is faster than another, so the recommendation
    // rests on the rule for ties alone: the values 32 and 0.005 have to win. The run ends the
    // process with code 0, since tuning gives advice and no solution.
    m_ma50flo::vtluoptimize = true;
    kxsim_vt::tuning_time.ticks = one_tick_per_call;
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            kxsim_vt::kxsim_opt(a, err);
        },
        ::testing::ExitedWithCode(0),
        "Starting VTLUSearchDepth test(.|\n)*Testing VTLUSearchDepth value of 2048(.|\n)*Analysis time      =  "
        "(.|\n)*Starting VTLUEpsColFilter test(.|\n)*Testing VTLUEpsColFilter value of 0.005(.|\n)*"
        "Recommended input settings are:(.|\n)* VTLUSearchDepth  = 32;\n(.|\n)* VTLUEpsColFilter = 0.005;\n"
        "(.|\n)* start with mmnz  = [0-9]+; ! or larger");
    kxsim_vt::tuning_time.ticks = nullptr;
}

}  // namespace

TEST_F(Step, NearlySingularLeftHandSideWarned) {
    // q(r3) is 0.75 q(r1) but for 4.2e-8 in row 4, so q(r3) rests on a difference of about one
    // unit in the last place divided by 4.2e-8: refinement moves it by nine figures.
    const float lhs[7][7] = {
        {1.87897348f, 0, 0, -0.711896002f, 0, -0.620111465f, 0},
        {0, 2.74452448f, -0.696454287f, 0, 0, 0, 0},
        {0.590843916f, 0.397754192f, 2.90281987f, 0, 0, 0, 0},
        {0, 0, 0, 1.18905222f, 0, 0, 4.23558966e-08f},
        {0, 0, 0, 0, 1.26637018f, 0, 0.949777603f},
        {0, 0, 0, 0, 0, 1.0447278f, 0},
        {0, 0, 0.21342504f, 0, 0, 0, 0}};
    // Each value is the sum of its row in float. In row 5, 1.26637018 and 0.949777603 give
    // 2.2161479. In row 4 the 4.2e-8 is less than half the float spacing of 1.2e-7 near 1.19, so
    // the sum stays 1.18905222 and the right-hand side carries no trace of that entry.
    const float b[7] = {0.546966016f, 2.04807019f, 3.89141798f, 1.18905222f, 2.2161479f, 1.0447278f, 0.21342504f};
    cols_t cols(7);
    // Only nonzero values are loaded. A stored zero would count as an entry and change the pattern
    // that the analysis works on.
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i)
            if (lhs[i][j] != 0.0f) cols[static_cast<std::size_t>(j)].push_back({i + 1, lhs[i][j]});
    kxmnz::eqnz = load_nonzero_storage(cols);
    for (int i = 0; i < 7; ++i) qrinc5::cumcol(i + 1) = b[i];
    a.lhrhdn = true;
    kxdebg::debg(53) = 1;  // no pivot work file
    kxdebg::debg(29) = 1;  // every component, whatever its size
    kxdebg::debg(7) = 1;   // the condition estimate
    vt_output::terminal_capture cap;
    kxsim_vt::kxsim_opt(a, err);
    const std::string& t = cap.text();
    EXPECT_EQ(err, "W-Iterative refinement accuracy warnings") << t;
    EXPECT_NE(t.find("ITERATIVE REFINEMENT ACCURACY WARNINGS"), std::string::npos) << t;
    EXPECT_NE(t.find("   q(\"r3\"). Result:"), std::string::npos) << t;
    // Exactly one component may be reported: the others are well determined and hardly move,
    // although the size rule that would hide small ones is switched off.
    EXPECT_EQ(count_of(t, "One candidate:"), 1u) << t;
    // The condition estimate of the first refinement iteration tells of the near singularity.
    const std::string_view estimate = "(\"Condition\" estimate=";
    const std::size_t at = t.find(estimate);
    ASSERT_NE(at, std::string::npos) << t;
    // stod reads the number that follows the label and ignores the text behind it. The bound is
    // loose on purpose, since the estimate only has to show that the matrix is close to singular.
    EXPECT_GT(std::stod(t.substr(at + estimate.size())), 1e6) << t;
}
