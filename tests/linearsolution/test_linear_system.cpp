// The linear system of a step: labels and the empty row and column report, the left-hand side,
// scaling, the LU status report, the singularity reports, the LU file and the pivot work file.
#include <gtest/gtest.h>
#include <omp.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "closure/shocks.hpp"
#include "closure/solution_records.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/typed_get_put.hpp"
#include "linearsolution/equation_scaling.hpp"
#include "linearsolution/equations_matrix.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "linearsolution/lhs_matrix.hpp"
#include "linearsolution/lu_file.hpp"
#include "linearsolution/lu_status.hpp"
#include "linearsolution/older_lu_solve.hpp"
#include "linearsolution/rhs_columns.hpp"
#include "memory/kxmnz.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/vt_output.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/ma48a_clean.hpp"
#include "sparselu/ma48bg.hpp"
#include "sparselu/ma48c_solve.hpp"
#include "support/death_helpers.hpp"
#include "support/stop_cases.hpp"
#include "tests/linearsolution/linear_fixture.hpp"
#include "tests/sparselu/lu_test_support.hpp"
#include "tools/equations_file/equations_file.hpp"

namespace {

using namespace lin_test;
namespace fs = std::filesystem;

// A message as the terminal shows it: every line after one leading blank.
std::string shown(std::string_view msg) {
    std::string out = " ";
    for (const char c : msg) {
        out += c;
        if (c == '\n') out += ' ';
    }
    return out + "\n";
}

// Every message is among what the terminal showed.
void expect_shows(const std::string& text, std::initializer_list<std::string_view> messages) {
    for (const std::string_view msg : messages) EXPECT_NE(text.find(shown(msg)), std::string::npos) << msg << "\n" << text;
}

// The lines of what the terminal showed that are not blank, without the leading blank.
std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.find_first_not_of(' ') != std::string::npos) out.push_back(line.substr(1));
        at = end + 1;
    }
    return out;
}

// ---- labels and the empty row and column report ---------------------------------------------

struct Labels : Base {
    small_model m;
};

TEST_F(Labels, RowsAndColumnsInTheModelsTerms) {
    const auto t = m.tables();
    std::string chr;
    std::int32_t l = 0;
    const std::pair<std::int32_t, const char*> rows[] = {
        {1, "E_p(\"c1\")"}, {3, "E_q(\"r1\")"}, {5, "E_q(\"r3\")"}, {7, "E_x(\"c2\")"}};
    for (const auto& [r, want] : rows) {
        vteqn0(r, t, chr, l, err);
        EXPECT_EQ(chr.substr(0, l), want);
    }
    // x has components 2 and 4 endogenous: left-hand-side columns 3 and 4.
    const std::pair<std::int32_t, const char*> cols[] = {
        {1, "p(\"c1\")"}, {3, "x(\"c2\",\"r1\")"}, {4, "x(\"c2\",\"r2\")"}, {5, "q(\"r1\")"}};
    for (const auto& [c, want] : cols) {
        eqdvlh(c, t, chr, l, err);
        EXPECT_EQ(chr.substr(0, l), want);
    }
    const auto bare = m.tables(false);
    vteqn0(17, bare, chr, l, err);
    EXPECT_EQ(chr, "number 17");
    EXPECT_EQ(l, 9);
    eqdvlh(4, bare, chr, l, err);
    EXPECT_EQ(chr, "Variable \"x\", component number 4");
    EXPECT_EQ(l, static_cast<std::int32_t>(chr.size()));
}

TEST_F(Labels, EquationStatusDecidesWhichBlocksGiveRows) {
    m.eqstat = vt::array1<char>{'n', 'c', 'c'};
    auto t = m.tables();
    t.useqst = true;
    std::string chr;
    std::int32_t l = 0;
    vteqn0(1, t, chr, l, err);
    EXPECT_EQ(chr.substr(0, l), "E_q(\"r1\")");
}

TEST_F(Labels, LabelsBeyondTheTablesStop) {
    const auto t = m.tables();
    std::string chr;
    std::int32_t l = 0;
    const vt_test::stop_case cases[] = {
        {"row", [&](std::string& e) { vteqn0(8, t, chr, l, e); }, 4, "E-EQBLNO problem no 1"},
        {"column", [&](std::string& e) { eqdvlh(8, t, chr, l, e); }, 4, "E-variable number not found"},
    };
    vt_test::expect_stops(cases, err);
}

// The report of a matrix in coordinate form given column by column.
std::string report(const small_model& m, std::string_view type, const std::vector<std::vector<std::pair<int, float>>>& cols,
                   std::int32_t nrow, bool labels, eqrcz2_flags& f) {
    std::vector<float> a;
    std::vector<std::int32_t> r, c;
    for (std::size_t j = 0; j < cols.size(); ++j)
        for (const auto& [i, v] : cols[j]) {
            a.push_back(v);
            r.push_back(i);
            c.push_back(static_cast<std::int32_t>(j + 1));
        }
    vt_output::terminal_capture cap;
    std::string e;
    const auto ncol = static_cast<std::int32_t>(cols.size());
    eqrcz2(nrow, ncol, type, static_cast<std::int64_t>(a.size()), a.data(), r.data(), c.data(), m.tables(labels),
           nrow + 2, ncol + 2, f, e);
    return cap.text();
}

TEST_F(Labels, EmptyAndZeroRowsAndColumnsOfTheWholeMatrix) {
    // Rows 3, 4, 5 and 9 have no entries, row 6 only a zero; column 2 is empty, column 3 zero.
    std::vector<std::vector<std::pair<int, float>>> cols = {
        {{1, 1.0f}, {2, 1.0f}, {7, 1.0f}, {8, 1.0f}}, {}, {{6, 0.0f}}, {{10, std::nanf("")}}};
    eqrcz2_flags f;
    const std::string text = report(m, "eqs", cols, 10, false, f);
    EXPECT_TRUE(f.rowne && f.rowaez && f.colne && f.colaez);
    expect_shows(text, {"\n %% SERIOUS PROBLEM.\n  Each of the following equations has no coefficients shown:\n"
                              " 3-5, 9\n  This makes it IMPOSSIBLE TO CARRY OUT A SIMULATION\n"
                              "   using this Equations file since any LHS Matrix will be\n   structurally singular.",
         "  In each of the following equations, the\n   only coefficients shown are zero.\n 3-6, 9",
         "\n FOR INFORMATION ONLY\n  Each of the following columns has no coefficients shown.\n 2\n"
                              "  In a simulation, the corresponding components of the\n   relevant variables must be made "
                              "EXOGENOUS.\n\n  Look at a map of the variables (use the program TOLVA",
         "  In each of the following columns,\n   the only coefficients shown are zero.\n 2-3"});
}

TEST_F(Labels, EmptyColumnOfTheLeftHandSideIsLabelled) {
    std::vector<std::vector<std::pair<int, float>>> cols = {{{1, 1.0f}}, {{2, 0.0f}}, {}};
    eqrcz2_flags f;
    const std::string text = report(m, "lhs", cols, 2, true, f);
    EXPECT_FALSE(f.rowne);
    EXPECT_TRUE(f.rowaez && f.colne && f.colaez);
    expect_shows(text, {"  In the endogenous part of each of the following equations, the\n   only coefficients "
                              "shown are zero.\n   E_p(\"c2\")",
         "  Each of the following columns in the LHS Matrix has no \n   coefficients shown.\n"
                              "   x(\"c2\",\"r1\")\n  This means the LHS Matrix is structurally singular.",
         "   p(\"c2\")\n   x(\"c2\",\"r1\")\n  This means the LHS Matrix is numerically singular, "
                              "and may be structurally singular."});
}

TEST_F(Labels, ReportRefusesBadArguments) {
    eqrcz2_flags f;
    const auto t = m.tables();
    const vt_test::stop_case cases[] = {
        {"type", [&](std::string& e) { eqrcz2(1, 1, "abc", 0, nullptr, nullptr, nullptr, t, 3, 3, f, e); }, 4,
         "E-Unexpected type"},
        {"rows", [&](std::string& e) { eqrcz2(2, 1, "lhs", 0, nullptr, nullptr, nullptr, t, 3, 3, f, e); }, 1,
         "DMRWPT too small"},
        {"columns", [&](std::string& e) { eqrcz2(1, 2, "eqs", 0, nullptr, nullptr, nullptr, t, 3, 3, f, e); }, 1,
         "DMCLPT too small"},
    };
    vt_test::expect_stops(cases, err);
}

// ---- the left-hand side ---------------------------------------------------------------------

struct Lhs : Labels {
    rvec a;
    ivec irn, icn, colptr;
    lhs_label_tables t;
    znflhm_args z;
    void SetUp() override {
        Labels::SetUp();
        m.matrix(a, irn, colptr);
        icn.assign(64, 0);
        t = m.tables();
        z.nvar = 4;
        z.vectle = &m.ncomp;
        z.nequat = small_model::nequat;
        z.orendc = &m.endcmp;
        z.torndl = 2;
        z.orendl = &m.endlst;
        z.drowp = small_model::nequat + 2;
        z.dcolp = small_model::totcol + 2;
        z.labels = &t;
    }
};

TEST(LhsLists, EndogenousPositionsOfOneVariable) {
    const ivec list = iv({2, 4, 1, 3});
    ivec pos(6, -1);
    std::string e;
    std::int64_t used = 0;
    cntpos(3, 3, 4, list, used, pos, e);  // all endogenous: nothing consumed
    EXPECT_EQ(head(pos, 3), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(used, 0);
    cntpos(5, 2, 4, list, used, pos, e);
    EXPECT_EQ(head(pos, 5), (std::vector<std::int32_t>{0, 1, 0, 2, 0}));
    EXPECT_EQ(used, 2);
    cntpos(3, 2, 4, list, used, pos, e);  // continues where the last partial variable stopped
    EXPECT_EQ(head(pos, 3), (std::vector<std::int32_t>{1, 0, 2}));
    EXPECT_EQ(used, 4);
    cntpos(2, 3, 4, list, used, pos, e);  // more endogenous than components: untouched
    EXPECT_EQ(head(pos, 3), (std::vector<std::int32_t>{1, 0, 2}));
    EXPECT_EQ(used, 4);
}

TEST_F(Lhs, PacksTheEndogenousColumnsInPlace) {
    std::int64_t nz = 0;
    std::int32_t nendog = 0;
    vt_output::terminal_capture cap;
    znflhm(z, a, irn, icn, colptr, nz, nendog, err);
    EXPECT_EQ(nendog, 7);
    EXPECT_EQ(nz, 13);
    EXPECT_EQ(head(colptr, 8), (std::vector<std::int32_t>{1, 3, 5, 7, 9, 11, 12, 14}));
    EXPECT_EQ(head(irn, 13), (std::vector<std::int32_t>{1, 3, 2, 7, 3, 1, 4, 5, 5, 2, 6, 7, 4}));
    EXPECT_EQ(head(a, 13), (std::vector<float>{5, 1, 6, -1, 7, 0.5f, 8, 1.5f, 9, 0.5f, 10, 11, -2}));
    EXPECT_EQ(head(icn, 13), (std::vector<std::int32_t>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7, 7}));
    EXPECT_EQ(irn(14), 2);  // the tail is as it was
    EXPECT_EQ(cap.text(), shown("\n  (Total number of endogenous variables is 7.)") +
                              shown("  (Total number of nonzero entries \n   in the left hand side matrix is 13.)"));
}

// Random closures of random matrices (columns longer and shorter than the blocks the packing
// writes, zeros, a NaN, repeated rows): the packed arrays and the report of rows and columns
// with only zeros are those of a plain pass followed by the report on the packed matrix in
// coordinate form.
// Seeds after 48 make matrices of tens of thousands of entries, many rows with one entry, and a
// few zero values, which lie in some of the blocks that the row marks look at whole; they are
// packed on one, two and four threads.
TEST_F(Labels, PackingAgreesWithAPlainPassOverRandomClosures) {
    int reports = 0, moved = 0;  // cases with rows or columns reported, with values that moved
    for (std::uint32_t seed = 1; seed <= 52; ++seed) {
        SCOPED_TRACE(seed);
        const bool large = seed > 48;
        std::mt19937 g(seed);
        auto pick = [&](std::int32_t n) { return static_cast<std::int32_t>(g() % static_cast<std::uint32_t>(n)); };
        // Whether a value is zero: one in `small` of them, in a large matrix one in 20,000.
        auto zero = [&](std::int32_t small) { return large ? pick(20000) == 0 : pick(small) == 0; };
        const std::int32_t nvar = 1 + pick(5), nequat = large ? 20000 + pick(20000) : 5 + pick(40);
        ivec ncomp(nvar), endcmp(nvar);
        vt::array1<std::string> vnam(nvar);
        std::vector<std::int32_t> list;
        std::vector<bool> endog;
        for (std::int32_t v = 1; v <= nvar; ++v) {
            vnam(v) = "v" + std::to_string(v);
            ncomp(v) = 1 + pick(large ? 3000 : 12);
            const std::int32_t kind = v == 1 ? 1 : pick(3);  // none, all, some
            std::vector<std::int32_t> mine;
            for (std::int32_t k = 1; k <= ncomp(v); ++k) {
                const bool in = kind == 1 || (kind == 2 && pick(2) == 0);
                endog.push_back(in);
                if (in) mine.push_back(k);
            }
            endcmp(v) = static_cast<std::int32_t>(mine.size());
            if (endcmp(v) > 0 && endcmp(v) < ncomp(v)) list.insert(list.end(), mine.begin(), mine.end());
        }
        // Columns; every row then gets an entry in some endogenous column.
        std::vector<std::vector<std::pair<std::int32_t, float>>> cols(endog.size());
        std::vector<std::size_t> endcols;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            const std::int32_t len = endog[c] ? 1 + pick(large ? 3 : 20) : pick(4);
            for (std::int32_t k = 0; k < len; ++k)
                cols[c].push_back({1 + pick(nequat), zero(6) ? 0.0f : static_cast<float>(1 + pick(9))});
            if (endog[c]) endcols.push_back(c);
        }
        if (seed == 3) cols[endcols[0]][0].second = std::nanf("");
        for (std::int32_t r = 1; r <= nequat; ++r)
            cols[endcols[static_cast<std::size_t>(pick(static_cast<std::int32_t>(endcols.size())))]].push_back(
                {r, zero(3) ? 0.0f : 2.0f});
        std::int64_t total = 0;
        for (const auto& c : cols) total += static_cast<std::int64_t>(c.size());
        rvec a(total);
        ivec irn(total), colptr(static_cast<std::int64_t>(cols.size()) + 1);
        rvec ra;
        ivec rirn, ricn, rptr{1};
        std::int64_t p = 1;
        std::int32_t nendog = 0;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            colptr(static_cast<std::int64_t>(c + 1)) = static_cast<std::int32_t>(p);
            if (endog[c]) ++nendog;
            for (const auto& [r, x] : cols[c]) {
                a(p) = x;
                irn(p++) = r;
                if (!endog[c]) continue;
                ra.push_back(x);
                rirn.push_back(r);
                ricn.push_back(nendog);
            }
            if (endog[c]) rptr.push_back(static_cast<std::int32_t>(ra.size()) + 1);
        }
        colptr(static_cast<std::int64_t>(cols.size()) + 1) = static_cast<std::int32_t>(p);
        const ivec endlst = iv(list.empty() ? std::vector<std::int32_t>{0} : list);
        lhs_label_tables t;
        t.mmnvar = t.mmnvr2 = t.nvar = nvar;
        t.vnam = &vnam;
        t.ncomp = &ncomp;
        t.endcmp = &endcmp;
        t.mmlist = static_cast<std::int32_t>(endlst.size());
        t.endlst = &endlst;
        const std::int32_t drowp = std::max(nequat, nendog) + 2, dcolp = static_cast<std::int32_t>(cols.size()) + 2;
        std::string reference;
        {
            vt_output::terminal_capture cap;
            eqrcz2_flags f;
            eqrcz2(nequat, nendog, "lhs", ra.size(), ra.data(), rirn.data(), ricn.data(), t, drowp, dcolp, f, err);
            reference = cap.text();
        }
        reports += !reference.empty();
        moved += std::find(endog.begin(), endog.end(), false) < std::find(endog.rbegin(), endog.rend(), true).base();
        znflhm_args z;
        z.nvar = nvar;
        z.vectle = &ncomp;
        z.nequat = nequat;
        z.orendc = &endcmp;
        z.torndl = static_cast<std::int32_t>(list.size());
        z.orendl = &endlst;
        z.drowp = drowp;
        z.dcolp = dcolp;
        z.isup26 = 1;
        z.labels = &t;
        // The large matrices on one, two and four threads.
        const std::vector<int> teams = large ? std::vector<int>{1, 2, 4} : std::vector<int>{omp_get_max_threads()};
        for (const int threads : teams) {
            SCOPED_TRACE(threads);
            rvec pa = a;
            ivec pirn = irn, pptr = colptr;
            ivec icn(std::max<std::int64_t>(ra.size(), 1), -1);
            std::int64_t nz = 0;
            std::int32_t ne = 0;
            vt_output::terminal_capture cap;
            omp_set_num_threads(threads);
            znflhm(z, pa, pirn, icn, pptr, nz, ne, err);
            omp_set_num_threads(omp_get_num_procs());
            EXPECT_EQ(cap.text(), reference +
                                      shown("\n  (Total number of endogenous variables is " + std::to_string(nendog) +
                                            ".)") +
                                      shown("  (Total number of nonzero entries \n   in the left hand side matrix is " +
                                            std::to_string(ra.size()) + ".)"));
            ASSERT_EQ(ne, nendog);
            ASSERT_EQ(nz, ra.size());
            for (std::int64_t k = 1; k <= nz; ++k) {
                EXPECT_TRUE(pa(k) == ra(k) || (std::isnan(pa(k)) && std::isnan(ra(k)))) << k;
                EXPECT_EQ(pirn(k), rirn(k)) << k;
                EXPECT_EQ(icn(k), ricn(k)) << k;
            }
            EXPECT_EQ(head(pptr, nendog + 1), head(rptr, nendog + 1));
        }
    }
    EXPECT_GT(reports, 0);
    EXPECT_GT(moved, 0);
}

// A matrix large enough that the row marks, the moves and the column numbers are shared among
// threads: two variables of 30,000 components over 60,000 equations; column j holds row j
// first, then 0 to 11 rows of the first half drawn at random, so that a row of the second half
// has one entry, whose mark nothing else sets. The marks look at blocks of 4,096 entries whole:
// zero values lie at both edges of two blocks in three, so the blocks at the edges of the
// threads' parts hold zeros and blocks between have none. Both variables all endogenous (in
// place), or the first only partly (every fifth component exogenous, through the list: short
// runs that move further and further), so that the second moves forward by its exogenous
// entries, and the first parts' entries lie where the next parts go.
struct SharedPacking : Labels {
    static constexpr std::int32_t half = 30000, nequat = 2 * half;
    ivec ncomp = iv({half, half}), endcmp, colptr;
    vt::array1<std::string> vnam = vt::array1<std::string>(2, "v");
    ivec endlst;
    std::vector<std::int32_t> rows;
    std::vector<float> vals;
    std::vector<bool> endog;  // of each column
    lhs_label_tables t;
    znflhm_args z;
    // empty: every 9,973rd column empty and column half + 1 only zeros; beyond: an entry near
    // the end (or entry beyond_at, 0-based) in a row beyond the equations.
    void build(bool empty, bool beyond, bool partly = false, std::int64_t beyond_at = -1) {
        std::mt19937 g(11);
        colptr = ivec(nequat + 1);
        rows.clear();
        vals.clear();
        endog.assign(nequat + 1, true);
        std::vector<std::int32_t> list;
        for (std::int32_t j = 1; j <= nequat; ++j) {
            if (partly && j <= half) {
                endog[j] = j % 5 != 0;
                if (endog[j]) list.push_back(j);
            }
            colptr(j) = static_cast<std::int32_t>(rows.size()) + 1;
            if (empty && j % 9973 == 0) continue;
            const std::int32_t len = 1 + static_cast<std::int32_t>(g() % 12);
            for (std::int32_t k = 0; k < len; ++k) {
                const auto s = static_cast<std::int64_t>(rows.size());
                const bool edge = (s % 4096 == 0 || s % 4096 == 4095) && (s / 4096) % 3 != 1;
                rows.push_back(k == 0 ? j : 1 + static_cast<std::int32_t>(g() % half));
                vals.push_back(edge || (empty && j == half + 1) ? 0.0f : static_cast<float>(1 + g() % 9));
                // Here and there inside a sixteen a negative zero (a zero) or a NaN (not one).
                if (k > 0 && s % 97 == 5)
                    vals.back() = (s / 97) % 2 == 0 ? -0.0f : std::numeric_limits<float>::quiet_NaN();
            }
        }
        colptr(nequat + 1) = static_cast<std::int32_t>(rows.size()) + 1;
        if (beyond)
            rows[static_cast<std::size_t>(beyond_at < 0 ? static_cast<std::int64_t>(rows.size()) - 5
                                                        : beyond_at)] = nequat + 1;
        endcmp = iv({partly ? static_cast<std::int32_t>(list.size()) : half, half});
        endlst = iv(partly ? list : std::vector<std::int32_t>{0});
        vnam(2) = "w";
        t.mmnvar = t.mmnvr2 = t.nvar = 2;
        t.vnam = &vnam;
        t.ncomp = &ncomp;
        t.endcmp = &endcmp;
        t.mmlist = static_cast<std::int32_t>(endlst.size());
        t.endlst = &endlst;
        z.nvar = 2;
        z.vectle = &ncomp;
        z.orendc = &endcmp;
        z.torndl = partly ? static_cast<std::int32_t>(list.size()) : 0;
        z.nequat = nequat;
        z.orendl = &endlst;
        z.drowp = z.dcolp = nequat + 2;
        z.isup26 = partly ? 1 : 0;  // fewer columns than equations: no stop for that
        z.labels = &t;
    }
    struct packed {
        std::vector<float> a;
        std::vector<std::int32_t> irn, icn, colptr;
        std::int64_t nz = 0;
        std::int32_t nendog = 0;
        std::string text, err;
    };
    // The terminal's text is kept unless a stop is to show it.
    packed pack(int threads, bool captured = true, bool wide = true) {
        omp_set_num_threads(threads);
        lhs_tuning::wide_steps = wide;
        const auto n = static_cast<std::int64_t>(rows.size());
        rvec a(n);
        ivec irn(n), icn(n, -1), ptr = colptr;
        for (std::int64_t k = 1; k <= n; ++k) {
            a(k) = vals[static_cast<std::size_t>(k - 1)];
            irn(k) = rows[static_cast<std::size_t>(k - 1)];
        }
        packed p;
        if (!captured) {
            znflhm(z, a, irn, icn, ptr, p.nz, p.nendog, p.err);
        } else {
            vt_output::terminal_capture cap;
            znflhm(z, a, irn, icn, ptr, p.nz, p.nendog, p.err);
            p.text = cap.text();
        }
        omp_set_num_threads(omp_get_num_procs());
        lhs_tuning::wide_steps = true;
        p.a.assign(a.data(), a.data() + n);
        p.irn.assign(irn.data(), irn.data() + n);
        p.icn.assign(icn.data(), icn.data() + n);
        p.colptr.assign(ptr.data(), ptr.data() + nequat + 1);
        return p;
    }
};

// One, two and four threads, in the processor's 8-lane steps and in plain ones, give the same
// packed arrays (the entries beyond the packed ones too), report and stop, and one gives the endogenous
// columns' entries in order and the report on them in coordinate form: with only zeros or nothing in some
// rows and columns (the stop for an empty one returns here), and without; with the whole matrix in place, and
// with the first variable partly endogenous.
TEST_F(SharedPacking, OneTwoAndFourThreadsGiveTheReportOfTheEndogenousColumns) {
    termination_types::activate_error_handling("kxgseqb1_sing");
    for (const bool partly : {false, true})
        for (const bool empty : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "partly " << partly << " empty " << empty);
            build(empty, false, partly);
            std::vector<std::int32_t> cols, rirn;
            std::vector<float> ra;
            std::int32_t ne = 0;
            for (std::int32_t j = 1; j <= nequat; ++j) {
                if (!endog[j]) continue;
                ++ne;
                for (std::int32_t k = colptr(j); k < colptr(j + 1); ++k) {
                    cols.push_back(ne);
                    rirn.push_back(rows[static_cast<std::size_t>(k - 1)]);
                    ra.push_back(vals[static_cast<std::size_t>(k - 1)]);
                }
            }
            std::string reference;
            {
                vt_output::terminal_capture cap;
                eqrcz2_flags f;
                std::string e;
                eqrcz2(nequat, ne, "lhs", static_cast<std::int64_t>(ra.size()), ra.data(), rirn.data(), cols.data(), t,
                       nequat + 2, nequat + 2, f, e);
                reference = cap.text();
            }
            if (empty) {
                EXPECT_FALSE(reference.empty());
            }
            const packed one = pack(1);
            const auto nz = static_cast<std::int64_t>(ra.size());
            EXPECT_EQ(one.text.substr(0, reference.size()), reference);
            EXPECT_EQ(one.err, empty ? "E-One row or column of LHS matrix has no entries" : "");
            EXPECT_EQ(one.nz, nz);
            EXPECT_EQ(one.nendog, ne);
            EXPECT_EQ(std::vector<std::int32_t>(one.icn.begin(), one.icn.begin() + nz), cols);
            EXPECT_EQ(std::memcmp(one.a.data(), ra.data(), ra.size() * sizeof(float)), 0);
            EXPECT_EQ(std::vector<std::int32_t>(one.irn.begin(), one.irn.begin() + nz), rirn);
            for (const int threads : {1, 2, 4})
                for (const bool wide : {true, false}) {
                    if (threads == 1 && wide) continue;  // one itself
                    SCOPED_TRACE(::testing::Message() << threads << " threads, wide steps " << wide);
                    const packed many = pack(threads, true, wide);
                    EXPECT_EQ(std::tie(many.text, many.err, many.nz, many.nendog),
                              std::tie(one.text, one.err, one.nz, one.nendog));
                    EXPECT_EQ(std::memcmp(many.a.data(), one.a.data(), vals.size() * sizeof(float)), 0);
                    EXPECT_EQ(std::tie(many.irn, many.icn, many.colptr),
                              std::tie(one.irn, one.icn, one.colptr));
                }
        }
}

// A row beyond the equations in the last thread's part stops as it does on one thread, with
// the whole matrix in place and with entries that move. The stop's run starts afresh: a forked
// copy of a process whose threads have run cannot start its own. That run made its own scratch
// folder, which no TearDown removes after the stop: it goes before the packing (which uses no file).
TEST_F(SharedPacking, RowBeyondTheEquationsStopsAlikeOnAnyThreads) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool partly : {false, true}) {
        SCOPED_TRACE(partly);
        build(false, true, partly);
        const auto packed_alone = [&](std::int32_t threads) {
            std::filesystem::remove_all(dir);
            pack(threads, false);
        };
        const char* stop = "ROUTINE:EQRCZ2(.|\n)*E-Entry outside the matrix";
        const vt_test::stop_case cases[] = {
            {"one thread", [&](std::string&) { packed_alone(1); }, 4, stop},
            {"two threads", [&](std::string&) { packed_alone(2); }, 4, stop},
            {"four threads", [&](std::string&) { packed_alone(4); }, 4, stop},
        };
        vt_test::expect_stops(cases, err);
    }
}

// Rows are marked sixteen at a time where a block of 4,096 entries holds no zero value (the
// second of every three): a row beyond the equations stops wherever it lies among the sixteen,
// and in the entries after the last whole sixteen of the matrix (whose last block is made free of
// zeros), on one thread and on two, in 8-lane steps and in plain ones.
TEST_F(SharedPacking, RowBeyondTheEquationsStopsWhereverItLiesAmongSixteen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    build(false, false);
    const auto n = static_cast<std::int64_t>(rows.size());
    ASSERT_NE(n % 16, 0);  // the last entries are no whole sixteen
    const char* stop = "ROUTINE:EQRCZ2(.|\n)*E-Entry outside the matrix";
    for (const std::int64_t at :
         {std::int64_t{4096 + 32}, std::int64_t{4096 + 48 + 7}, std::int64_t{2 * 4096 - 1}, n - 1}) {
        SCOPED_TRACE(at);
        const auto packed_alone = [&](std::int32_t threads, bool wide) {
            std::filesystem::remove_all(dir);
            build(false, true, false, at);
            for (std::int64_t k = (n - 1) / 4096 * 4096; k < n; ++k) vals[static_cast<std::size_t>(k)] = 1.0f;
            pack(threads, false, wide);
        };
        const vt_test::stop_case cases[] = {
            {"one thread", [&](std::string&) { packed_alone(1, true); }, 4, stop},
            {"two threads", [&](std::string&) { packed_alone(2, true); }, 4, stop},
            {"one thread, plain steps", [&](std::string&) { packed_alone(1, false); }, 4, stop},
        };
        vt_test::expect_stops(cases, err);
    }
}

// Every chunk runs once, told which thread runs it (0 the caller), and a helper thread starts on the processors the caller may use less
// the one the caller is on: started beside its busy creator, it was at times left there, the
// two taking turns. The caller's first chunk waits for a helper's, so that one runs; on a process
// that may use one processor the helpers run where the system puts them.
TEST(ShareChunks, HelpersStartAwayFromTheCallersProcessor) {
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    for (const int threads : {2, 4}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        const auto caller = std::this_thread::get_id();
        std::mutex m;
        std::condition_variable helped;
        std::vector<cpu_set_t> masks;
        std::vector<int> runs(16, 0);
        lhs_threads::share_chunks(16, [&](std::int64_t c, int t) {
            std::unique_lock<std::mutex> l(m);
            ++runs[static_cast<std::size_t>(c)];
            EXPECT_EQ(t == 0, std::this_thread::get_id() == caller);
            EXPECT_LT(t, threads);
            if (t != 0) {
                cpu_set_t mine;
                ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
                masks.push_back(mine);
                helped.notify_all();
            } else if (c == 0) {
                helped.wait_for(l, std::chrono::seconds(60), [&] { return !masks.empty(); });
            }
        });
        omp_set_num_threads(omp_get_num_procs());
        EXPECT_EQ(runs, std::vector<int>(16, 1));
        ASSERT_FALSE(masks.empty());
        for (const cpu_set_t& mine : masks) {
            cpu_set_t both;
            CPU_AND(&both, &mine, &allowed);
            EXPECT_TRUE(CPU_EQUAL(&both, &mine));
            EXPECT_EQ(CPU_COUNT(&mine), std::max(CPU_COUNT(&allowed) - 1, 1));
        }
    }
}

// The helpers are kept between calls for one call at a time. Two callers at once: the one that
// finds them busy starts helpers of its own; each gets every chunk once, one a chunk's exception
// back, and the kept helpers serve the call after, on any thread count.
TEST(ShareChunks, TwoCallersAtOnceAndAFailingChunk) {
    omp_set_num_threads(2);
    constexpr std::int64_t n = 64;
    std::vector<std::atomic<int>> first(n), second(n), third(n);
    std::atomic<bool> second_done{false};
    std::thread other;
    const auto second_call = [&] {
        omp_set_num_threads(2);  // a thread's own setting
        lhs_threads::share_chunks(n, [&](std::int64_t c, int t) {
            EXPECT_LT(t, 2);
            ++second[static_cast<std::size_t>(c)];
        });
        second_done = true;
    };
    const auto first_call = [&](std::int64_t c, int t) {
        EXPECT_LT(t, 2);
        ++first[static_cast<std::size_t>(c)];
        if (c == 0) {
            // The second call starts while this one runs.
            other = std::thread(second_call);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!second_done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (c == n / 2) throw std::runtime_error("chunk");
    };
    EXPECT_THROW(lhs_threads::share_chunks(n, first_call), std::runtime_error);
    other.join();
    EXPECT_TRUE(second_done);
    for (const int threads : {4, 2}) {
        omp_set_num_threads(threads);
        for (auto& r : third) r = 0;
        lhs_threads::share_chunks(n, [&](std::int64_t c, int t) {
            EXPECT_LT(t, threads);
            ++third[static_cast<std::size_t>(c)];
        });
        for (std::int64_t c = 0; c < n; ++c)
            EXPECT_EQ(third[static_cast<std::size_t>(c)], 1) << threads << " " << c;
    }
    omp_set_num_threads(omp_get_num_procs());
    for (std::int64_t c = 0; c < n; ++c) {
        EXPECT_EQ(first[static_cast<std::size_t>(c)], 1) << c;
        EXPECT_EQ(second[static_cast<std::size_t>(c)], 1) << c;
    }
}

// Waits (at most about five seconds) until every other thread of the process sleeps: the kept
// helpers have finished the last call and wait for the next. A fork while a helper is still
// freeing its call's work can leave the address sanitizer's allocator locked in the child, whose
// new helper then never starts (the system's own allocator is safe across fork).
void wait_until_other_threads_sleep() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const std::string self = std::to_string(::gettid());
    while (std::chrono::steady_clock::now() < until) {
        bool all_asleep = true;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            if (task.path().filename() == self) continue;
            std::ifstream stat(task.path() / "stat");
            const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            const std::size_t close = line.rfind(')');
            if (close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'S') all_asleep = false;
        }
        if (all_asleep) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A child process made by fork after the kept helpers ran has none of them: it starts its own.
TEST(ShareChunks, ForkedChildStartsHelpersOfItsOwn) {
    omp_set_num_threads(2);
    lhs_threads::share_chunks(8, [](std::int64_t, int) {});
    wait_until_other_threads_sleep();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(60);
        std::vector<std::atomic<int>> runs(16);
        std::atomic<int> helped{0};
        lhs_threads::share_chunks(16, [&](std::int64_t c, int t) {
            ++runs[static_cast<std::size_t>(c)];
            if (t != 0) ++helped;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (t == 0 && c == 0 && helped == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        bool once = true;
        for (const auto& r : runs) once = once && r == 1;
        ::_exit(once && helped > 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    omp_set_num_threads(omp_get_num_procs());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(Lhs, EmptyColumnOrOneEndogenousTooManyStops) {
    // x(c1,r2), whose column is empty, made endogenous in place of x(c2,r2).
    const ivec emptylist = iv({2, 3});
    // One more endogenous component than equations (and no empty row or column).
    const ivec more = iv({2, 2, 0, 3}), morelist = iv({2, 4});
    small_model wide = m;
    wide.columns.push_back({{1, 1.0f}});
    wide.ncomp = iv({2, 6, 3, 4});
    const ivec wideend = iv({2, 2, 0, 4});
    const vt_test::stop_case cases[] = {
        {"empty column",
         [&](std::string& e) {
             z.orendl = &emptylist;
             t.endlst = &emptylist;
             std::int64_t nz = 0;
             std::int32_t ne = 0;
             znflhm(z, a, irn, icn, colptr, nz, ne, e);
         },
         1, "x\\(\"c1\",\"r2\"\\)(.|\n)*LHS matrix must be structurally singular(.|\n)*E-One row or column of LHS matrix "
            "has no entries"},
        {"more columns than the rows' pointers hold",
         [&](std::string& e) {
             z.drowp = small_model::nequat;
             std::int64_t nz = 0;
             std::int32_t ne = 0;
             znflhm(z, a, irn, icn, colptr, nz, ne, e);
         },
         1, "value 7(.|\n)*greater than 6.(.|\n)*ROUTINE:ZNFLHM(.|\n)*E--TYPE: 3  POSITION: 250"},
        {"not square",
         [&](std::string& e) {
             z.drowp = small_model::nequat + 2;
             wide.matrix(a, irn, colptr);
             z.vectle = &wide.ncomp;
             z.orendc = &wideend;
             t.ncomp = &wide.ncomp;
             t.endcmp = &wideend;
             std::int64_t nz = 0;
             std::int32_t ne = 0;
             znflhm(z, a, irn, icn, colptr, nz, ne, e);
         },
         1, "Total number of endogenous variables is 8(.|\n)*NENDOG is not equal(.|\n)*E-NENDOG does not equal NEQUAT"},
    };
    (void)more;
    (void)morelist;
    vt_test::expect_stops(cases, err);
}

TEST_F(Lhs, EmptyColumnSetsTheSingularFlagWhenTheStopReturns) {
    termination_types::activate_error_handling("kxgseqb1_sing");
    const ivec emptylist = iv({2, 3});
    z.orendl = &emptylist;
    std::int64_t nz = 0;
    std::int32_t ne = 0;
    vt_output::terminal_capture cap;
    znflhm(z, a, irn, icn, colptr, nz, ne, err);
    EXPECT_TRUE(kxsin1::lhsing);
    EXPECT_EQ(err, "E-One row or column of LHS matrix has no entries");
}

// ---- scaling --------------------------------------------------------------------------------

TEST(Scaling, AllOnesGiveUnitFactors) {
    const ivec r = iv({1, 2, 3, 1, 2, 3}), c = iv({1, 2, 3, 2, 3, 1});
    rvec a(6, 1.0f), rs(3), cs(3), w(15);
    ivec debg(400, 0);
    std::string e;
    kxsim2(debg, 3, 6, 1, 1, 1, rs, cs, a, r, c, w, e);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(rs(i), 1.0f);
        EXPECT_FLOAT_EQ(cs(i), 1.0f);
    }
    EXPECT_EQ(head(a, 6), std::vector<float>(6, 1.0f));
}

TEST(Scaling, ScaledValuesAndRangesNameTheFirstOfTiedMaxima) {
    // Rows 3 and 7 alike and small: their factors are the largest and equal.
    const int n = 8;
    ivec r(n * n), c(n * n), debg(400, 0);
    rvec a(n * n), orig(n * n), rs(n), cs(n), w(5 * n);
    int k = 0;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            ++k;
            r(k) = i;
            c(k) = j;
            a(k) = orig(k) = (i == 3 || i == 7) ? 0.01f : 1.0f + 0.125f * static_cast<float>((i * j) % 3);
        }
    debg(73) = 1;
    debg(72) = 1;
    std::string e;
    vt_output::terminal_capture cap;
    kxsim2(debg, n, n * n, 1, 1, 1, rs, cs, a, r, c, w, e);
    for (int q = 1; q <= n * n; ++q) EXPECT_EQ(a(q), rs(r(q)) * orig(q) * cs(c(q)));
    EXPECT_GT(rs(3), rs(1));
    EXPECT_EQ(rs(3), rs(7));
    EXPECT_NE(cap.text().find(" (row 3).]"), std::string::npos) << cap.text();
    EXPECT_NE(cap.text().find(shown("\n RSCAL values:")), std::string::npos);
    cap.clear();
    kxsim2(debg, n, n * n, 2, 1, 1, rs, cs, a, r, c, w, e);  // not the very first step: no arrays
    EXPECT_EQ(cap.text().find("RSCAL values"), std::string::npos);
}

// ---- the LU status report -------------------------------------------------------------------

struct Status : Base {
    std::int32_t info[12] = {};
    void call(std::string& e, std::string_view whichr, std::int32_t info1, std::int32_t iflag = 0,
              std::string_view caller = "kx", std::string_view calctp = "1", std::string_view namec = "MMNZ1",
              std::string_view namer = "MMNZ") {
        info[0] = info1;
        info[2] = 333;
        info[3] = 444;
        info[4] = 5;
        info[9] = 6;
        zniflg(caller, whichr, iflag, info, calctp, 100, namec, 90, namer, 200, 180, e);
    }
};

TEST_F(Status, EveryCaseWithItsTextAndExitCode) {
    const vt_test::stop_case cases[] = {
        {"whichr", [&](std::string& e) { call(e, "ma99a", 0); }, 4, "E-Unexpected WHICHR"},
        {"calctp", [&](std::string& e) { call(e, "ma48a", 0, 0, "kx", "x"); }, 4, "E-Unexpected CALCTP"},
        {"caller", [&](std::string& e) { call(e, "ma48b", 0, 0, "zz"); }, 4, "E-Unexpected CALLER"},
        {"structural", [&](std::string& e) { call(e, "ma48a", -4); }, 1,
         "STRUCTURALLY singular.\n    This indicates(.|\n)*\\(Structural rank is 6.\\)(.|\n)*E-LHS structurally singular"},
        {"structural 28", [&](std::string& e) { call(e, "ma28a", 0, -1); }, 1, "E-LHS structurally singular"},
        {"numerical", [&](std::string& e) { call(e, "ma48b", 2); }, 1,
         "NUMERICALLY singular.\n   \\(Numerical rank seems to be 5.\\)(.|\n)*E-LHS numerically singular"},
        {"storage 48b", [&](std::string& e) { call(e, "ma48b", -3, 0, "kx", "m"); }, 1,
         "     \\(INFO\\(1\\) returned from MA48B has the value -3.\\)\n \n   The parameters MMNZ and MMNZ1\n    must be "
         "increased from their present value to 444.\n   \\(Increasing(.|\n)*KELDO-generated(.|\n)*E-Must increase "
         "MMNZ1"},
        {"storage 28a one", [&](std::string& e) { call(e, "ma28a", 0, -5, "qr"); }, 1,
         "The parameter MMNZ1 must be increased\n    from its present value of 100 to 200."},
        {"storage 48a", [&](std::string& e) { call(e, "ma48a", -3); }, 1,
         "    \\(INFO\\(1\\) returned from MA48A has the value -3.\\)(.|\n)*present value to 333.\n   However the value 333 "
         "may not(.|\n)*E-Must increase MMNZ1 and/or MMNZ"},
        {"storage 28a both", [&](std::string& e) { call(e, "ma28a", 0, -4, "zn"); }, 1,
         "present value of 90 to 180.(.|\n)*E-Must increase MMNZ1 and/or MMNZ"},
        {"other 28a", [&](std::string& e) { call(e, "ma28a", 0, -7); }, 1,
         "After call to MA28A, IFLAG = -7.(.|\n)*E--Problem detected in MA28A"},
        {"info 4 after 48b", [&](std::string& e) { call(e, "ma48b", 4); }, 1,
         "After call to ma48b, INFO\\(1\\) = 4.(.|\n)*E--Problem detected in MA48A/MA48B"},
        {"solve", [&](std::string& e) { call(e, "ma48c", -9, 0, "??", "?"); }, 1,
         "After call to MA48C, INFO\\(1\\) = -9.(.|\n)*E--Problem detected in MA48C"},
    };
    vt_test::expect_stops(cases, err);
}

TEST_F(Status, InformationalCasesReturn) {
    vt_output::terminal_capture cap;
    call(err, "ma48a", 4);
    EXPECT_EQ(cap.text(), shown("  [After call to ma48a, INFO(1) = 4.]"));
    cap.clear();
    call(err, "ma48c", -8, 0, "??", "?");
    EXPECT_EQ(err, "W-Iterative refinement in MA48C did not converge");
    EXPECT_NE(cap.text().find("Iterative refinement in MA48C has not converged."), std::string::npos);
    err.clear();
    cap.clear();
    call(err, "ma48b", 0);
    EXPECT_EQ(cap.text(), "");
    EXPECT_EQ(err, "");
}

TEST_F(Status, StopThatReturnsLeavesTheTextCutAt70) {
    termination_types::activate_error_handling("kxgseqb1_sing");
    vt_output::terminal_capture cap;
    // 16 + 43 + 8 + 4 = 71 characters; no explanation since both sizes suffice.
    const std::string namec(43, 'C');
    zniflg("kx", "ma28a", -4, info, "1", 300, namec, 300, "LHSX", 200, 180, err);
    EXPECT_EQ(err.size(), 70u);
    EXPECT_EQ(err, "E-Must increase " + namec + " and/or LHS");
    EXPECT_EQ(cap.text().find("Not enough memory"), std::string::npos);
    call(err, "ma48a", -4);  // the singular flag is set when the stop returns
    EXPECT_TRUE(kxsin1::lhsing);
    EXPECT_EQ(err, "E-LHS structurally singular");
}

// ---- singularity reports --------------------------------------------------------------------

struct Singular : Labels {
    ivec keep = ivec(30, 0);
    std::string text(std::int32_t strank) {
        vt_output::terminal_capture cap;
        kxsim_vt::print_singularity_report(strank, 7, keep, m.tables());
        return cap.text();
    }
};

TEST_F(Singular, RankDeficiencyOfOneTwoAndNone) {
    keep(1) = 3;  // rows left over
    keep(2) = 7;
    keep(8) = 4;  // columns left over (totrow + k)
    keep(9) = 1;
    const std::string one = text(6);
    EXPECT_NE(one.find(shown("\n Structural rank is 6. Hence rank deficiency is 1.")), std::string::npos) << one;
    EXPECT_NE(one.find(shown("\n If the equations were used to solve for the other\n  6 endogenous variables, then it "
                             "would not be possible\n  to solve for variable \"x(\"c2\",\"r2\")\".")),
              std::string::npos)
        << one;
    EXPECT_NE(one.find(shown(" Equation \"E_q(\"r1\")\" would not be used.")), std::string::npos) << one;
    EXPECT_EQ(one.find("following"), std::string::npos);
    const std::string two = text(5);
    EXPECT_NE(two.find("5 endogenous variables, then it would not be possible\n    to solve for the following 2 "
                       "variables.\n"),
              std::string::npos)
        << two;
    EXPECT_NE(two.find(shown("   x(\"c2\",\"r2\")\n   p(\"c1\")")), std::string::npos) << two;
    EXPECT_NE(two.find(shown("\n The following 2 equations would not be used.\n  E_q(\"r1\")\n  E_x(\"c2\")")),
              std::string::npos)
        << two;
    const std::string none = text(7);
    EXPECT_NE(none.find("rank deficiency is 0."), std::string::npos);
    EXPECT_EQ(none.find("would not"), std::string::npos);
}

TEST_F(Singular, DependentSetsOfVariablesOrEquations) {
    vt_output::terminal_capture cap;
    kxsim_vt::print_identified_lindep({}, false, m.tables());
    EXPECT_EQ(text_lines(cap.text()),
              (std::vector<std::string>{" A singluarity has been detected during analysis stage ",
                                        " To help with debugging, one set of linear dependent variables has been "
                                        "identified",
                                        " If you are interested in linear dependent Equations solve with 'LU decompose "
                                        "transpose=yes;'",
                                        " The set of linear dependent variables is:"}));
    cap.clear();
    kxsim_vt::print_identified_lindep({2, 7}, true, m.tables());
    const auto lines = text_lines(cap.text());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], " The set of linear dependent equations is:");
    EXPECT_EQ(lines[4], "   E_p(\"c2\")");
    EXPECT_EQ(lines[5], "   E_x(\"c2\")");
}

// ---- the LU file and the pivot work file ----------------------------------------------------

// A factorised n x n matrix as the LU routines leave it in the nonzero storage.
struct factored {
    std::int32_t n = 0, ne = 0, lunz = 0;
    rvec a;
    ivec irn, jcn, keep;
    rvec rscal, cscal;
};

factored factorise(const lu_test::csc& m) {
    factored f;
    f.n = m.n;
    f.ne = m.ne();
    std::string em;
    const std::int32_t la = 4 * f.ne + 200;
    kxmnz::reset();
    kxmnz::allmnz("p", la, la, em);
    for (int j = 1; j <= m.n; ++j)
        for (int p = m.colstart[j - 1]; p < m.colstart[j]; ++p) {
            kxmnz::eqcoef(p) = m.val[p - 1];
            kxmnz::eqrow(p) = m.row[p - 1];
            kxmnz::eqcol(p) = j;
        }
    float cntl[5];
    std::int32_t icntl[9], info[12] = {};
    float rinfo = 0;
    ma48i(cntl, icntl);
    f.keep.assign(10 * f.n + 7, 0);
    std::vector<std::int32_t> lindepj;
    ma48mod::ma48a_clean(f.n, f.n, f.ne, 1, la, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), kxmnz::eqcol.data(),
                         f.keep.data(), cntl, icntl, info, rinfo, lindepj);
    f.jcn.vec().assign(kxmnz::eqcol.data(), kxmnz::eqcol.data() + kxmnz::eqcol.size());
    std::vector<float> w(f.n);
    std::vector<std::int32_t> iw(4 * f.n);
    std::vector<std::int32_t> debg(400, 0);
    std::int32_t job = 1;
    ma48bg(f.n, f.n, f.ne, job, f.jcn.data(), f.keep.data(), cntl, icntl, w.data(), iw.data(), info, rinfo, 400,
           debg.data(), em);
    EXPECT_EQ(info[0], 0);
    f.lunz = info[3];
    f.a.vec().assign(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + kxmnz::eqcoef.size());
    f.irn.vec().assign(kxmnz::eqrow.data(), kxmnz::eqrow.data() + kxmnz::eqrow.size());
    f.rscal.assign(f.n, 0.0f);
    f.cscal.assign(f.n, 0.0f);
    for (int i = 1; i <= f.n; ++i) {
        f.rscal(i) = 1.0f / static_cast<float>(i);
        f.cscal(i) = static_cast<float>(i) + 0.5f;
    }
    return f;
}

TEST(FactorCheck, EveryFactorisationPassesAndDamageIsFound) {
    vt_test::start_run();
    vt_output::terminal_capture cap;
    for (const auto& [n, per_col, dense, seed] :
         std::vector<std::tuple<int, int, int, std::uint32_t>>{{1, 1, 0, 1}, {12, 2, 0, 2}, {40, 3, 3, 3}, {90, 4, 40, 4}}) {
        SCOPED_TRACE(n);
        const factored f = factorise(lu_test::random_sparse(n, per_col, dense, seed));
        const std::int64_t nkeep = 6 * n + 2 + 3 * f.keep(6 * n + 5);
        EXPECT_TRUE(lu_factors_consistent(n, f.lunz, f.irn.data(), f.keep.data(), nkeep));
        const std::int64_t newne = f.keep(6 * n + 2) - 1;  // the entries, without the factor areas
        EXPECT_FALSE(lu_factors_consistent(n, newne - 1, f.irn.data(), f.keep.data(), nkeep));
        if (n < 2) continue;
        ivec k = f.keep;
        k(1) = k(2);  // not a permutation
        EXPECT_FALSE(lu_factors_consistent(n, f.lunz, f.irn.data(), k.data(), nkeep));
        k = f.keep;
        k(6 * n + 5) = n + 1;  // more blocks than rows
        EXPECT_FALSE(lu_factors_consistent(n, f.lunz, f.irn.data(), k.data(), 6 * n + 2 + 3 * (n + 1)));
        ivec r = f.irn;
        r(1) = n + 1;  // a row out of range
        EXPECT_FALSE(lu_factors_consistent(n, f.lunz, r.data(), f.keep.data(), nkeep));
    }
}

// The left-hand side kept with a factorisation is recognised as the matrix it was made of, given
// in any entry order, and not as a matrix with one value, one place or one entry different.
TEST(FactorCheck, KeptLeftHandSideIsTheFactorisedMatrixOnly) {
    vt_test::start_run();
    vt_output::terminal_capture cap;
    for (const auto& [n, per_col, dense, seed] :
         std::vector<std::tuple<int, int, int, std::uint32_t>>{{1, 1, 0, 1}, {12, 2, 0, 2}, {40, 3, 3, 3}, {90, 4, 40, 4}}) {
        SCOPED_TRACE(n);
        const lu_test::csc m = lu_test::random_sparse(n, per_col, dense, seed);
        const factored f = factorise(m);
        std::vector<float> value;
        std::vector<std::int32_t> row, col;
        for (int j = 1; j <= n; ++j)
            for (int p = m.colstart[j - 1]; p < m.colstart[j]; ++p) {
                value.push_back(m.val[p - 1]);
                row.push_back(m.row[p - 1]);
                col.push_back(j);
            }
        const std::int64_t ne = m.ne();
        const auto matches = [&, n = n](const std::vector<float>& v, const std::vector<std::int32_t>& r,
                                 const std::vector<std::int32_t>& c, std::int64_t count) {
            return lu_file_lhs_matches(n, count, f.a.data(), f.irn.data(), f.keep.data(), v.data(), r.data(), c.data());
        };
        EXPECT_TRUE(matches(value, row, col, ne));
        // The entries backwards: the same matrix.
        std::vector<float> rv(value.rbegin(), value.rend());
        std::vector<std::int32_t> rr(row.rbegin(), row.rend()), rc(col.rbegin(), col.rend());
        EXPECT_TRUE(matches(rv, rr, rc, ne));
        std::vector<float> v = value;
        v[0] = 2.0f * v[0] + 1.0f;  // one value
        EXPECT_FALSE(matches(v, row, col, ne));
        EXPECT_FALSE(matches(value, row, col, ne - 1));  // one entry fewer
        if (n < 2) continue;
        std::vector<std::int32_t> c = col;
        c[0] = c[0] == 1 ? 2 : 1;  // one entry in another column
        EXPECT_FALSE(matches(value, row, c, ne));
        std::vector<std::int32_t> r = row;
        r[0] = r[0] == 1 ? 2 : 1;  // one entry in another row
        EXPECT_FALSE(matches(value, r, col, ne));
    }
}

// Arrays an LU file of f is read into, with room to spare and marked contents.
struct targets {
    rvec a, rs, cs;
    ivec irn, icn, keep;
    explicit targets(const factored& f)
        : a(f.lunz + 40, -1.0f), rs(f.n, 0.0f), cs(f.n, 0.0f), irn(f.lunz + 40, -1), icn(f.lunz + 40, -1),
          keep(10 * f.n + 7, -1) {}
    znrlu_arrays arrays(const factored& f) {
        znrlu_arrays arr;
        arr.a = &a;
        arr.irn = &irn;
        arr.icn = &icn;
        arr.ikeep1 = &keep;
        arr.rscal = &rs;
        arr.cscal = &cs;
        arr.llicn = arr.mmnz48 = static_cast<std::int32_t>(a.size());
        arr.dkeep1 = static_cast<std::int32_t>(keep.size());
        arr.mmtend = f.n;
        return arr;
    }
};

struct LuFile : Base {
    factored f;
    void SetUp() override {
        Base::SetUp();
        vt_output::set_terminal_sink([](std::string_view) {});
        f = factorise(lu_test::random_sparse(30, 3, 2, 7));
    }
    void TearDown() override {
        vt_output::set_terminal_sink(nullptr);
        kxmnz::reset();
        Base::TearDown();
    }
    // Writes f in the given form and layout; the file is left open for reading.
    std::int32_t write(std::string_view form, bool use48, bool scaleq, const std::string& name = "lu.dat") {
        vtbas1_variables::programenvfilewritetype = std::string(form);
        const std::int32_t unit = open_new(name, form);
        std::string wt(form);
        vtflwt("wr", unit, wt, err);
        const std::array<std::int32_t, 2> idisp{use48 ? 0 : 17, f.lunz};
        znwlu(unit, use48, 0.1f, f.n, idisp, f.a, use48 ? ivec() : f.irn, f.irn, use48 ? f.keep : head5n(), scaleq,
              f.rscal, f.cscal, err);
        reopen(unit, name, form);
        return unit;
    }
    ivec head5n() const {
        ivec k(5 * f.n);
        for (int i = 1; i <= 5 * f.n; ++i) k(i) = f.keep(i);
        return k;
    }
};

TEST_F(LuFile, EveryFormLayoutAndScalingReadsBackIdentically) {
    for (const char* form : {"ha", "4b"})
        for (const bool use48 : {true, false})
            for (const bool scaleq : {true, false}) {
                SCOPED_TRACE(std::string(form) + (use48 ? " MA48" : " MA28") + (scaleq ? " scaled" : ""));
                const std::int32_t unit = write(form, use48, scaleq);
                bool found48 = !use48;
                std::int32_t lunz = -1;
                znrnlu(unit, found48, lunz, err);
                EXPECT_EQ(found48, use48);
                EXPECT_EQ(lunz, f.lunz);
                targets t(f);
                auto& [a, rs, cs, irn, icn, keep] = t;
                znrlu_arrays arr = t.arrays(f);
                std::array<std::int32_t, 2> idisp{-5, -5};
                bool got48 = !use48, gotscale = !scaleq;
                znrlu(unit, "all", f.n, idisp, arr, got48, gotscale, f.lunz + 1, f.ne, err);
                EXPECT_EQ(got48, use48);
                EXPECT_EQ(gotscale, scaleq);
                EXPECT_EQ(idisp[1], f.lunz);
                if (!use48) {
                    EXPECT_EQ(idisp[0], 17);
                }
                EXPECT_EQ(head(a, f.lunz), head(f.a, f.lunz));
                EXPECT_EQ(head(use48 ? irn : icn, f.lunz), head(f.irn, f.lunz));
                const std::int64_t nk = use48 ? 6 * f.n + 2 + 3 * f.keep(6 * f.n + 5) : 5 * f.n;
                EXPECT_EQ(head(keep, nk), head(f.keep, nk));
                if (scaleq) {
                    EXPECT_EQ(head(rs, f.n), head(f.rscal, f.n));
                    EXPECT_EQ(head(cs, f.n), head(f.cscal, f.n));
                }
                if (!use48) {  // the pivots alone leave the values untouched
                    rvec a2(f.lunz + 40, -3.0f);
                    arr.a = &a2;
                    icn.assign(f.lunz + 40, -1);
                    znrlu(unit, "pivot", f.n, idisp, arr, got48, gotscale, f.lunz + 1, f.ne, err);
                    EXPECT_EQ(a2(1), -3.0f);
                    EXPECT_EQ(head(icn, f.lunz), head(f.irn, f.lunz));
                }
                close(unit, form);
            }
}

// One unformatted sequential record: length, payload, length.
std::string framed(const std::string& payload) {
    std::string out;
    const auto n = static_cast<std::int32_t>(payload.size());
    out.append(reinterpret_cast<const char*>(&n), 4);
    out += payload;
    out.append(reinterpret_cast<const char*>(&n), 4);
    return out;
}
template <typename T>
std::string bytes(std::initializer_list<T> v) {
    std::string out;
    for (const T x : v) out.append(reinterpret_cast<const char*>(&x), sizeof(T));
    return out;
}
// A counted block in one record: fill, records left, total, count, values.
template <typename T>
std::string counted(std::initializer_list<T> v) {
    const auto n = static_cast<std::int32_t>(v.size());
    return framed("    " + bytes<std::int32_t>({1, n, n}) + bytes<T>(v));
}

TEST_F(LuFile, GoldenBytesOfASmallSequentialFile) {
    vtbas1_variables::programenvfilewritetype = "4b";
    const std::int32_t unit = open_new("small.lu", "4b");
    ivec keep = iv({1, 1, 3, 0, 0, 1, 2, 2, 1, -1, 1});  // N = 1, one triangular block
    const rvec a{2.0f}, rs{0.5f}, cs{4.0f};
    const ivec irn = iv({1});
    znwlu(unit, true, 0.1f, 1, {0, 1}, a, ivec(), irn, keep, true, rs, cs, err);
    close(unit, "4b");
    std::ifstream in(dir / "small.lu", std::ios::binary);
    const std::string got{std::istreambuf_iterator<char>(in), {}};
    const std::string want = framed("UVAL") + framed("    " + bytes<float>({0.1f})) + framed("MA48") +
                             framed("    " + bytes<std::int32_t>({1})) + counted<float>({2.0f}) +
                             counted<std::int32_t>({1}) + counted<std::int32_t>({1, 1, 3, 0, 0, 1, 2, 2, 1, -1, 1}) +
                             framed("SCAL") + counted<float>({0.5f}) + counted<float>({4.0f});
    EXPECT_EQ(got, want);
}

TEST_F(LuFile, DamagedOrForeignDecompositionsAreRefused) {
    targets t(f);
    const znrlu_arrays arr = t.arrays(f);
    std::array<std::int32_t, 2> idisp{};
    bool use48 = false, scaleq = false;
    const vt_test::stop_case cases[] = {
        {"permutation",
         [&](std::string& e) {
             f.keep(3) = f.keep(4);
             const std::int32_t u = write("4b", true, false);
             znrlu(u, "all", f.n, idisp, arr, use48, scaleq, f.lunz + 1, f.ne, e);
         },
         1, "E-Inconsistent factor description on LU file"},
        {"factor area beyond the values",
         [&](std::string& e) {
             f.lunz = f.keep(6 * f.n + 2) - 1;  // the entries only: the factor areas are cut off
             const std::int32_t u = write("ha", true, true);
             znrlu(u, "all", f.n, idisp, arr, use48, scaleq, f.lunz + 1, f.ne, e);
         },
         1, "E-Inconsistent factor description on LU file"},
        {"other left-hand side",
         [&](std::string& e) {
             const std::int32_t u = write("4b", true, false);
             znrlu(u, "all", f.n, idisp, arr, use48, scaleq, f.lunz + 1, f.ne + 1, e);
         },
         1, "Cannot use this LU file since the number of LHS nonzeros when(.|\n)*E-LHSNZ mismatch on LU file"},
        {"pivots of MA48",
         [&](std::string& e) {
             const std::int32_t u = write("4b", true, false);
             znrlu(u, "pivot", f.n, idisp, arr, use48, scaleq, f.lunz + 1, f.ne, e);
         },
         4, "E-cannot read pivots from MA48 LU file"},
        {"MA28 values that do not fit",
         [&](std::string& e) {
             const std::int32_t u = write("4b", false, false);
             znrlu(u, "all", f.n, idisp, arr, use48, scaleq, 10, f.ne, e);
         },
         4, "Parameter problem with 'LLICN'(.|\n)*E-Parameter value problem"},
    };
    vt_test::expect_stops(cases, err);
}

struct Pwk : LuFile {
    kxsim_vt::pwk_arrays arrays(factored& g) {
        kxsim_vt::pwk_arrays p;
        p.eqrow = &g.irn;
        p.eqcol = &g.jcn;
        p.eqcoef = &g.a;
        p.ikeep1 = &g.keep;
        p.rscal = &g.rscal;
        p.cscal = &g.cscal;
        p.mmnz48 = static_cast<std::int32_t>(g.a.size());
        p.mmnz2 = static_cast<std::int32_t>(g.jcn.size());
        p.dkeep1 = static_cast<std::int32_t>(g.keep.size());
        p.dscal = g.n;
        return p;
    }
    // A cleared copy of f's arrays to read into.
    factored blank() const {
        factored g = f;
        g.a.assign(f.a.size(), 0.0f);
        g.irn.assign(f.irn.size(), 0);
        g.jcn.assign(f.jcn.size(), 0);
        g.keep.assign(f.keep.size(), 0);
        g.rscal.assign(f.n, 0.0f);
        g.cscal.assign(f.n, 0.0f);
        return g;
    }
};

TEST_F(Pwk, RoundTripWithExactMultipleAndEmptyBlocks) {
    for (const bool scaleq : {true, false})
        for (const std::int32_t lhsnz : {f.ne, 0}) {
            SCOPED_TRACE(lhsnz);
            const std::int32_t unit = open_new("w.pwk", "4b");
            kxpiv2lh2::piv2lh2valid = true;
            // Records of lunz / 4 values: the value blocks fill their last record.
            const std::int32_t per = f.lunz % 4 == 0 ? 8 : (f.lunz % 5 == 0 ? 9 : 4 + f.lunz);
            kxsim_vt::write_pwk_file(unit, f.n, f.lunz, lhsnz, scaleq, arrays(f), per, per, err);
            EXPECT_FALSE(kxpiv2lh2::piv2lh2valid);
            reopen(unit, "w.pwk", "4b");
            factored g = blank();
            std::int32_t n1 = -1, n2 = -1;
            kxsim_vt::read_pwk_file(unit, f.n, scaleq, arrays(g), n1, n2, err);
            EXPECT_EQ(n1, lhsnz);
            EXPECT_EQ(n2, lhsnz);
            EXPECT_EQ(head(g.irn, f.lunz), head(f.irn, f.lunz));
            EXPECT_EQ(head(g.a, f.lunz), head(f.a, f.lunz));
            EXPECT_EQ(head(g.jcn, lhsnz), head(f.jcn, lhsnz));
            const std::int64_t nk = 6 * f.n + 2 + 3 * f.keep(6 * f.n + 5);
            EXPECT_EQ(head(g.keep, nk), head(f.keep, nk));
            if (scaleq) {
                EXPECT_EQ(head(g.cscal, f.n), head(f.cscal, f.n));
            }
            close(unit, "4b");
            // The records: headers, the counted blocks (an empty one is one record), "LH2 " last.
            std::ifstream in(dir / "w.pwk", std::ios::binary);
            const std::string file{std::istreambuf_iterator<char>(in), {}};
            EXPECT_EQ(file.substr(0, 24), framed("PIV1") + framed("MA48"));
            EXPECT_EQ(file.substr(file.size() - 12), framed("LH2 "));
            if (lhsnz == 0) {
                EXPECT_NE(file.find(framed("    " + bytes<std::int32_t>({1, 0, 0}))), std::string::npos);
            }
        }
}

TEST_F(Pwk, MoreBlocksThanRowsAndDamageAreRefused) {
    const vt_test::stop_case cases[] = {
        {"NB = N + 1",
         [&](std::string& e) {
             const std::int32_t unit = open_new("w.pwk", "4b");
             f.keep(6 * f.n + 5) = f.n + 1;
             kxsim_vt::write_pwk_file(unit, f.n, f.lunz, f.ne, false, arrays(f), 8000, 8000, e);
         },
         4, "E-NumDiagBlocks problem"},
        {"damaged map",
         [&](std::string& e) {
             const std::int32_t unit = open_new("w.pwk", "4b");
             f.jcn(2) = f.lunz + 5;
             kxsim_vt::write_pwk_file(unit, f.n, f.lunz, f.ne, false, arrays(f), 8000, 8000, e);
             reopen(unit, "w.pwk", "4b");
             factored g = blank();
             std::int32_t n1 = 0, n2 = 0;
             kxsim_vt::read_pwk_file(unit, f.n, false, arrays(g), n1, n2, e);
         },
         4, "E-Inconsistent factor description on PWK file"},
    };
    vt_test::expect_stops(cases, err);
}

// ---- the Equations file and the right-hand sides --------------------------------------------

// The small model as an Equations-file model.
struct EqFile : Labels {
    rdeq4_limits lim;
    rdeq4_model mod;
    rvec a;
    ivec irn, colptr;
    void SetUp() override {
        Labels::SetUp();
        lim.mmvnme = 10;
        lim.mmtote = 10;
        lim.llicn = lim.llirn = 64;
        lim.mmtcol = 20;
        a.assign(64, -1.0f);
        irn.assign(64, -1);
        colptr.assign(21, -1);
    }
    std::int32_t written(const equations_file::model& e, std::string_view form) {
        const std::int32_t unit = open_new("eq.dat", form);
        equations_file::write(unit, form, e, err);
        reopen(unit, "eq.dat", form);
        return unit;
    }
    // rdeq4 on e written in the form, on the threads. A stopping run starts afresh and makes its
    // own scratch folder, which no TearDown removes after the stop: it goes once the file is open
    // (the unit reads on from the open file).
    void read_on(const equations_file::model& e, std::int32_t threads, std::string_view form, std::string& em,
                 bool stops) {
        omp_set_num_threads(threads);
        const std::int32_t unit = written(e, form);
        if (stops) std::filesystem::remove_all(dir);
        rdeq4(unit, lim, 1, 1, mod, a, irn, colptr, em);
        close(unit, form);
        omp_set_num_threads(omp_get_num_procs());
    }
    // read_on stops with a text matching pattern in both forms on one thread and on two.
    void expect_stops_on_one_and_two(const equations_file::model& e, const std::string& pattern) {
        const vt_test::stop_case cases[] = {
            {"ha, one thread", [&](std::string& em) { read_on(e, 1, "ha", em, true); }, 1, pattern.c_str()},
            {"ha, two threads", [&](std::string& em) { read_on(e, 2, "ha", em, true); }, 1, pattern.c_str()},
            {"4b, one thread", [&](std::string& em) { read_on(e, 1, "4b", em, true); }, 1, pattern.c_str()},
            {"4b, two threads", [&](std::string& em) { read_on(e, 2, "4b", em, true); }, 1, pattern.c_str()},
        };
        vt_test::expect_stops(cases, err);
    }
};

TEST_F(EqFile, BothFormsReadBackTheMatrix) {
    const equations_file::model e = equations_file_model(m);
    for (const char* form : {"ha", "4b"}) {
        SCOPED_TRACE(form);
        const std::int32_t unit = written(e, form);
        vt_output::terminal_capture cap;
        rdeq4(unit, lim, 1, 1, mod, a, irn, colptr, err);
        EXPECT_NE(cap.text().find(shown(" The model has 14 variables and 7 equations.")), std::string::npos)
            << cap.text();
        EXPECT_EQ(mod.model, "small");
        EXPECT_EQ(mod.nvar, 4);
        EXPECT_EQ(mod.totnum, 14);
        EXPECT_EQ(mod.nequat, 7);
        EXPECT_EQ(mod.totnz, e.totnz());
        EXPECT_EQ(head(a, e.totnz()), head(e.a, e.totnz()));
        EXPECT_EQ(head(irn, e.totnz()), head(e.irn, e.totnz()));
        EXPECT_EQ(head(colptr, 15), head(e.colptr, 15));
        close(unit, form);
    }
}

// One variable of two components over two equations: values 1, 2 | 3 in rows 1, 2 | 2.
equations_file::model two_columns() {
    equations_file::model e;
    e.var = vt::array1<std::string>{"v"};
    e.ncomp = iv({2});
    e.nequat = 2;
    e.a = rvec{1.0f, 2.0f, 3.0f};
    e.irn = iv({1, 2, 2});
    e.colptr = iv({1, 3, 4});
    return e;
}

TEST_F(EqFile, FirstValuePositionShiftsThePointers) {
    equations_file::model e = two_columns();
    const std::int32_t unit = written(e, "4b");
    rdeq4(unit, lim, 5, 2, mod, a, irn, colptr, err);
    EXPECT_EQ(head(colptr, 4), (std::vector<std::int32_t>{-1, 5, 7, 8}));
    EXPECT_EQ(a(5), 1.0f);
    EXPECT_EQ(irn(7), 2);
    EXPECT_EQ(a(4), -1.0f);
    close(unit, "4b");
    // No values at all, and an empty column, pass.
    e.a = rvec();
    e.irn = ivec();
    e.colptr = iv({1, 1, 1});
    const std::int32_t u2 = written(e, "ha");
    rdeq4(u2, lim, 1, 1, mod, a, irn, colptr, err);
    EXPECT_EQ(mod.totnz, 0);
    EXPECT_EQ(head(colptr, 3), (std::vector<std::int32_t>{1, 1, 1}));
    close(u2, "ha");
}

TEST_F(EqFile, DamagedMatricesStopInTheirOrder) {
    auto file = [&](std::vector<std::int32_t> ncomp, std::vector<std::int32_t> rows, std::vector<std::int32_t> ptr) {
        equations_file::model e;
        e.var = vt::array1<std::string>(static_cast<std::int64_t>(ncomp.size()), "v");
        for (std::size_t i = 0; i < ncomp.size(); ++i) e.var(static_cast<std::int64_t>(i + 1)) = "v" + std::to_string(i);
        e.ncomp = iv(ncomp);
        e.nequat = 2;
        e.irn = iv(rows);
        e.a = rvec(static_cast<std::int64_t>(rows.size()), 1.0f);
        e.colptr = iv(ptr);
        return e;
    };
    auto run = [&](const equations_file::model& e, std::string_view form, std::string& em) {
        const std::int32_t unit = written(e, form);
        rdeq4(unit, lim, 1, 1, mod, a, irn, colptr, em);
    };
    const vt_test::stop_case cases[] = {
        {"pointer count before rows", [&](std::string& e) { run(file({3}, {0, 5}, {1, 2, 3}), "4b", e); }, 1,
         "Their values are 2 and 3.(.|\n)*ROUTINE:RDEQ4(.|\n)*E--TYPE: 4  POSITION: 130"},
        {"row 0", [&](std::string& e) { run(file({2}, {1, 0}, {1, 2, 3}), "ha", e); }, 1,
         "STOP because a row is out of range.\n  When I = 2 IRN\\(I\\) = 0\n  but number of equations is 2.(.|\n)*"
         "E--TYPE: 2"},
        {"row above", [&](std::string& e) { run(file({2}, {3, 1}, {1, 2, 3}), "4b", e); }, 1, "When I = 1 IRN"},
        {"pointer goes down", [&](std::string& e) { run(file({3}, {1, 2}, {1, 3, 2, 3}), "4b", e); }, 1,
         "inconsistent column pointer \\(COLPTR\\) input.\n  When I = 2 COLPTR\\(I\\) = 3\n  but COLPTR\\(I\\+1\\) = "
         "2.(.|\n)*E--TYPE: 2"},
        {"too many equations",
         [&](std::string& e) {
             lim.mmtote = 1;
             run(file({2}, {1, 2}, {1, 2, 3}), "ha", e);
         },
         4, "E-MMTOTE too small"},
        {"too many columns",
         [&](std::string& e) {
             lim.mmtcol = 2;
             run(file({3}, {1, 2}, {1, 2, 3, 3}), "4b", e);
         },
         4, "E-MMTCOL too small"},
        {"more values than room",
         [&](std::string& e) {
             lim.llicn = 1;
             run(file({2}, {1, 2}, {1, 2, 3}), "4b", e);
         },
         4, "Parameter problem with 'MMNZ1'"},
    };
    vt_test::expect_stops(cases, err);
}

// The rows are checked in parts of 2^20 entries shared among threads: a row out of range in the
// last part, or in the first and the last, stops at the first of them as on one thread, in both
// forms, and a matrix without one reads back. The stops come first: each one's run starts afresh
// and runs the test up to it (a forked copy of a process whose threads have run cannot start its own).
TEST_F(EqFile, RowsOfALargeMatrixAreCheckedAlikeOnOneAndTwoThreads) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr std::int32_t n = (1 << 20) + 3;
    equations_file::model e;
    e.var = vt::array1<std::string>{"v"};
    e.ncomp = iv({2});
    e.nequat = 2;
    e.a = rvec(n, 1.0f);
    e.irn = ivec(n, 2);
    e.colptr = iv({1, n / 2, n + 1});
    lim.llicn = lim.llirn = n;
    a.assign(n, 0.0f);
    irn.assign(n, 0);
    e.irn(n - 1) = 0;
    for (const std::int32_t first : {n - 1, 5}) {
        e.irn(5) = first == 5 ? 3 : 2;
        expect_stops_on_one_and_two(
            e, "STOP because a row is out of range.\n  When I = " + std::to_string(first) +
                   " IRN\\(I\\) = " + std::to_string(e.irn(first)) + "\n(.|\n)*E--TYPE: 2");
    }
    e.irn(5) = e.irn(n - 1) = 2;
    for (const std::int32_t threads : {1, 2}) {
        for (const char* form : {"ha", "4b"}) {
            SCOPED_TRACE(std::string(form) + " on " + std::to_string(threads));
            irn.assign(n, 0);
            read_on(e, threads, form, err, false);
            EXPECT_EQ(mod.totnz, n);
            EXPECT_EQ(head(irn, n), head(e.irn, n));
        }
    }
}

// The column pointers are checked in parts of 2^20 along with the rows: a pointer out of order in
// the last part, or in the first and the last, stops at the first of them as on one thread, in
// both forms; a row out of range stops before a pointer out of order; a matrix without faults
// reads back. Each stop's run starts afresh, as above.
TEST_F(EqFile, ColumnPointersOfALargeMatrixAreCheckedAlikeOnOneAndTwoThreads) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr std::int32_t n = (1 << 20) + 3;  // columns, one entry each
    equations_file::model e;
    e.var = vt::array1<std::string>{"v"};
    e.ncomp = iv({n});
    e.nequat = 2;
    e.a = rvec(n, 1.0f);
    e.irn = ivec(n, 2);
    e.colptr = ivec(n + 1);
    lim.llicn = lim.llirn = lim.mmtcol = n;
    a.assign(n, 0.0f);
    irn.assign(n, 0);
    colptr.assign(n + 1, 0);
    auto in_order = [&] {
        for (std::int32_t j = 1; j <= n + 1; ++j) e.colptr(j) = j;
    };
    // Column j's pointer beyond the next one.
    auto down = [&](std::int32_t j) { e.colptr(j) = e.colptr(j + 1) + 1; };
    const std::string pointer_stop = "inconsistent column pointer \\(COLPTR\\) input.\n  When I = ";
    for (const std::int32_t first : {n - 1, 7}) {
        in_order();
        down(n - 1);
        if (first == 7) down(7);
        expect_stops_on_one_and_two(e, pointer_stop + std::to_string(first) + " COLPTR\\(I\\) = " +
                                           std::to_string(e.colptr(first)) + "\n(.|\n)*E--TYPE: 2");
    }
    in_order();
    down(n - 1);
    e.irn(3) = 3;
    expect_stops_on_one_and_two(
        e, "STOP because a row is out of range.\n  When I = 3 IRN\\(I\\) = 3\n(.|\n)*E--TYPE: 2");
    in_order();
    e.irn(3) = 2;
    for (const std::int32_t threads : {1, 2}) {
        for (const char* form : {"ha", "4b"}) {
            SCOPED_TRACE(std::string(form) + " on " + std::to_string(threads));
            colptr.assign(n + 1, 0);
            read_on(e, threads, form, err, false);
            EXPECT_EQ(mod.totnum, n);
            EXPECT_EQ(head(colptr, n + 1), head(e.colptr, n + 1));
        }
    }
}

// An Equations file written piece by piece: fill is the fill of the "4b" NROW record, nrows the
// number of row numbers written; on a header-array file wide names the header written as a
// matrix of two columns (its values twice over).
void write_pieces(std::int32_t unit, std::string_view form, const equations_file::model& e, std::string_view fill,
                  std::int32_t nrows, std::string& err, std::string_view wide = "") {
    std::string wt(form);
    vtflwt("wr", unit, wt, err);
    wrmodel(unit, form, e.name, e.version, e.ident, err);
    wrvars(unit, form, static_cast<std::int32_t>(e.var.size()), e.var, e.ncomp, err);
    const std::int32_t nz = e.totnz(), ncol = e.totcol();
    if (form == "ha") {
        const auto twice = [](const auto& v, std::int32_t n) {
            std::remove_cvref_t<decltype(v)> w(2 * n);
            for (std::int32_t k = 1; k <= n; ++k) w(k) = w(n + k) = v(k);
            return w;
        };
        putim(unit, "NROW", iv({e.nequat}), 1, 1, 1, 1, "", err);
        if (wide == "NONZ") putrm(unit, "NONZ", twice(e.a, nz), nz, 2, nz, 2, "", err);
        else putrm(unit, "NONZ", e.a, nz, 1, nz, 1, "", err);
        if (wide == "RPOS") putim(unit, "RPOS", twice(e.irn, nrows), nrows, 2, nrows, 2, "", err);
        else putim(unit, "RPOS", e.irn, nrows, 1, nrows, 1, "", err);
        if (wide == "CPTR") putim(unit, "CPTR", twice(e.colptr, ncol), ncol, 2, ncol, 2, "", err);
        else putim(unit, "CPTR", e.colptr, ncol, 1, ncol, 1, "", err);
        return;
    }
    solution_records::write_tag(unit, "NROW", err);
    std::string rec(fill);
    rec.append(reinterpret_cast<const char*>(&e.nequat), 4);
    std::string m;
    ASSERT_EQ(counted_records::write_any_record(unit, rec, m), 0) << m;
    solution_records::write_tag(unit, "NONZ", err);
    wr1r1b(unit, nz, e.a, 1, nz, 8000, "    ", err);
    solution_records::write_tag(unit, "RPOS", err);
    wr1i1b(unit, nrows, e.irn, 1, nrows, 8000, "    ", err);
    solution_records::write_tag(unit, "CPTR", err);
    wr1i1b(unit, ncol, e.colptr, 1, ncol, 8000, "    ", err);
}

TEST_F(EqFile, CodedChecksStopAsErrorsOfTheReader) {
    equations_file::model e = two_columns();
    auto run = [&](std::string_view form, std::string_view fill, std::int32_t nrows, std::int32_t entst,
                   std::int32_t ptrst, std::string& em) {
        const std::int32_t unit = open_new("eq.dat", form);
        write_pieces(unit, form, e, fill, nrows, em);
        reopen(unit, "eq.dat", form);
        rdeq4(unit, lim, entst, ptrst, mod, a, irn, colptr, em);
    };
    // Each check: its explanation, then the stop of RDEQ4 with the decoded position, exit code 1.
    const vt_test::stop_case cases[] = {
        {"first value before 1", [&](std::string& em) { run("4b", "    ", 3, 0, 1, em); }, 1,
         "value 1(.|\n)*greater than 0.(.|\n)*ROUTINE:RDEQ4(.|\n)*E--TYPE: 1  POSITION:  80"},
        {"first pointer before 1", [&](std::string& em) { run("ha", "    ", 3, 1, 0, em); }, 1,
         "value 1(.|\n)*greater than 0.(.|\n)*ROUTINE:RDEQ4(.|\n)*E--TYPE: 1  POSITION:  90"},
        {"fill of NROW", [&](std::string& em) { run("4b", "ab  ", 3, 1, 1, em); }, 1,
         "'ab'(.|\n)*ROUTINE:RDEQ4(.|\n)*E--TYPE: 2  POSITION: 115"},
        {"rows and values", [&](std::string& em) { run("4b", "    ", 2, 1, 1, em); }, 1,
         "Their values are 2 and 3.(.|\n)*ROUTINE:RDEQ4(.|\n)*E--TYPE: 2  POSITION: 120"},
        {"rows and values, header file", [&](std::string& em) { run("ha", "    ", 2, 1, 1, em); }, 1,
         "Their values are 2 and 3.(.|\n)*ROUTINE:RDEQ4(.|\n)*E--TYPE: 2  POSITION: 120"},
    };
    vt_test::expect_stops(cases, err);
    // A header-array file's arrays are matrices of one column.
    auto run_wide = [&](std::string_view wide, std::string& em) {
        const std::int32_t unit = open_new("eq.dat", "ha");
        write_pieces(unit, "ha", e, "    ", 3, em, wide);
        reopen(unit, "eq.dat", "ha");
        rdeq4(unit, lim, 1, 1, mod, a, irn, colptr, em);
    };
    const vt_test::stop_case wide_cases[] = {
        {"values of two columns", [&](std::string& em) { run_wide("NONZ", em); }, 1,
         "ROUTINE:RDEQ4(.|\n)*E-Header NONZ of the Equations file has 2 columns instead of 1"},
        {"rows of two columns", [&](std::string& em) { run_wide("RPOS", em); }, 1,
         "ROUTINE:RDEQ4(.|\n)*E-Header RPOS of the Equations file has 2 columns instead of 1"},
        {"pointers of two columns", [&](std::string& em) { run_wide("CPTR", em); }, 1,
         "ROUTINE:RDEQ4(.|\n)*E-Header CPTR of the Equations file has 2 columns instead of 1"},
    };
    vt_test::expect_stops(wide_cases, err);
    // Intact pieces read as the writer's file does.
    const std::int32_t unit = open_new("eq.dat", "4b");
    write_pieces(unit, "4b", e, "    ", 3, err);
    reopen(unit, "eq.dat", "4b");
    rdeq4(unit, lim, 1, 1, mod, a, irn, colptr, err);
    close(unit, "4b");
    EXPECT_EQ(head(colptr, 3), (std::vector<std::int32_t>{1, 3, 4}));
    EXPECT_EQ(mod.nequat, 2);
}

struct Rhs : EqFile {
    rvec val, cumcol, mstsol, shock;
    ivec row, ptr, shcomp, shlst;
    vt::array1<char> shenv;
    vt::array1<char> cvctp = vt::array1<char>(4, 'c');
    rhs_system s;
    std::vector<std::vector<std::pair<std::int32_t, float>>> cols;
    void SetUp() override {
        EqFile::SetUp();
        m.matrix(val, row, ptr);
        cols = m.columns;
        // Shocked: x(c1,r2) (empty column) and f(r1), f(r2), f(r3).
        shcomp = iv({0, 1, 3, 0});
        shlst = iv({3});
        shock = rvec{9.0f, 0.5f, 2.0f, -1.0f, 0.0f};
        // Subtotal 1: f(r1); subtotal 2: f(r2), f(r3).
        shenv.assign(20 * 3, ' ');
        for (const int j : {5, 9, 10, 11}) shenv(j) = 's';
        shenv(20 + 9) = 's';
        shenv(40 + 10) = 's';
        shenv(40 + 11) = 's';
        cumcol.assign(10 * 3, 7.0f);
        mstsol.assign(10 * 3 * 3, 7.0f);
        s.eqcoef = &val;
        s.eqrow = &row;
        s.colptr = &ptr;
        s.totrow = small_model::nequat;
        s.totcol = small_model::totcol;
        s.numcvc = 4;
        s.cvcncp = &m.ncomp;
        s.cvcnam = &m.vnam;
        s.cvctp = &cvctp;
        s.shock = &shock;
        s.mmshk = 5;
        s.tshock = 4;
        s.shcomp = &shcomp;
        s.tshlst = 1;
        s.shlst = &shlst;
        s.shenv = &shenv;
        s.mmncol = 20;
        s.cumcol = &cumcol;
        s.mmnrow = 10;
        s.mstsol = &mstsol;
        s.mbncol = 10;
        s.mmsbt = 2;
    }
    // Sum of shock x column over the given columns, in double.
    std::vector<double> direct(const std::vector<std::pair<int, float>>& shocked) const {
        std::vector<double> r(small_model::nequat, 0.0);
        for (const auto& [j, sh] : shocked)
            for (const auto& [i, v] : cols[j - 1]) r[i - 1] += double(sh) * v;
        return r;
    }
    void expect_column(const rvec& t, std::int64_t at, const std::vector<double>& want) {
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(t(at + static_cast<std::int64_t>(i)), want[i], 1e-6);
    }
};

TEST_F(Rhs, TotalsAndSubtotalsAgreeWithADirectSum) {
    const auto total = direct({{9, 0.5f}, {10, 2.0f}, {11, -1.0f}});
    std::int32_t nshuse = 0, numrhs = 0;
    zncirh(s, zncirh_options{}, cumcol.data(), 10, nshuse, numrhs, err);
    expect_column(cumcol, 1, total);
    EXPECT_EQ(nshuse, 4);  // the empty column used its shock too
    EXPECT_EQ(numrhs, 0);
    EXPECT_EQ(cumcol(8), 7.0f);  // below the equations: untouched
    s.nsubto = 2;
    for (std::int32_t k = 1; k <= 3; ++k) kxstrh(s, k, 1);
    expect_column(cumcol, 1, total);
    expect_column(cumcol, 11, direct({{9, 0.5f}}));
    expect_column(cumcol, 21, direct({{10, 2.0f}, {11, -1.0f}}));
    kxstrh(s, 2, 3);  // into the third calculation's block
    expect_column(mstsol, 2 * 30 + 11, direct({{9, 0.5f}}));
}

TEST_F(Rhs, ShockedColumnsAndTheTotalOnTheWorkFile) {
    const std::int32_t unit = open_new("rhs.wk", "4b");
    const ivec iexcom = iv({0, 0, 3, 0}), iexlis;
    zncirh_options o;
    o.anyivc = true;
    o.tconrh = true;
    o.iexcom = &iexcom;
    o.iexlis = &iexlis;
    o.rhsuni = unit;
    std::int32_t nshuse = 0, numrhs = 0;
    zncirh(s, o, cumcol.data(), 10, nshuse, numrhs, err);
    EXPECT_EQ(numrhs, 3);
    reopen(unit, "rhs.wk", "4b");
    std::string rec, msg;
    std::int32_t total = 0;
    rvec vals(10);
    ivec rows(10);
    for (int k = 1; k <= 3; ++k) {  // f(r1), f(r2), f(r3): (variable, component), values, rows
        ASSERT_EQ(counted_records::read_any_record(unit, rec, msg), 0);
        EXPECT_EQ(rec, bytes<std::int32_t>({3, k}));
        rd1r1(unit, 10, vals, 1, total, err);
        rd1i1(unit, 10, rows, 1, total, err);
        EXPECT_EQ(total, static_cast<std::int32_t>(cols[8 + k - 1].size()));
        EXPECT_EQ(rows(1), cols[8 + k - 1][0].first);
    }
    ASSERT_EQ(counted_records::read_any_record(unit, rec, msg), 0);
    EXPECT_EQ(rec, bytes<std::int32_t>({0, 0}));
    rd1r1(unit, 10, vals, 1, total, err);
    EXPECT_EQ(total, small_model::nequat);
    EXPECT_EQ(head(vals, 7), head(cumcol, 7));
    close(unit, "4b");
}

TEST_F(Rhs, StepShocksFromTheShockWorkFile) {
    const std::int32_t swk = open_new("shock.swk", "4b");
    const rvec total{9.0f, 0.5f, 2.0f, -1.0f};
    wrswk(swk, "SHOC", 4, total, err);
    reopen(swk, "shock.swk", "4b");
    const ivec mstsl = iv({2, 4, 5});
    kxsim1_step st;
    st.swkun = swk;
    st.newtan = newton_shocks::usual;
    st.kstep = st.kstepa = st.kmstsl = 1;
    st.nmstsl = 3;
    st.mstsl = &mstsl;
    st.nstep = 2;
    kxsim1(st, s, err);
    const auto full = direct({{9, 0.5f}, {10, 2.0f}, {11, -1.0f}});
    auto scaled = [&](double f) {
        std::vector<double> r(full);
        for (double& x : r) x *= f;
        return r;
    };
    expect_column(cumcol, 1, scaled(0.5));
    expect_column(mstsol, 1 * 30 + 1, scaled(0.25));
    expect_column(mstsol, 2 * 30 + 1, scaled(0.2));
    // Already formed and not a redo of step 1: left as they are.
    cumcol.assign(30, 3.0f);
    st.lhrhdn = true;
    kxsim1(st, s, err);
    EXPECT_EQ(cumcol(1), 3.0f);
    close(swk, "4b");
}

// ---- the LU decomposition step --------------------------------------------------------------

struct Decompose : Labels {
    float cntl[5];
    std::int32_t icntl[9], info[12] = {};
    void SetUp() override {
        Labels::SetUp();
        ma48i(cntl, icntl);
        znnz2::reset();
        kxnzbg::reset();
    }
    void TearDown() override {
        kxmnz::reset();
        Labels::TearDown();
    }
    // The matrix (columns of (row, value)) into the nonzero storage, sorted by columns.
    std::int32_t load(const std::vector<std::vector<std::pair<int, float>>>& cols) {
        const std::int32_t ne = load_nonzero_storage(cols);
        const std::int32_t n = qrinc1::totrow;
        qrinc5::ikeep1.assign(10 * n + 7, 0);
        qrinc5::simrw.assign(5 * n, 0.0f);
        qrinc5::iww.assign(9 * n, 0);
        return ne;
    }
    bool run(std::int32_t ne, std::string& e, bool rcpu = false) {
        bool ok = false;
        kxsim_vt::factorize_matrix(ne, "kx", false, 0.1f, info, icntl, cntl, rcpu, ok, false, m.tables(), e);
        return ok;
    }
};

TEST_F(Decompose, CleanDecompositionSolvesLikeLapack) {
    const std::vector<double> d = m.dense_lhs();
    std::vector<std::vector<std::pair<int, float>>> cols;
    for (const int c : {1, 2, 4, 6, 12, 13, 14}) cols.push_back(m.columns[c - 1]);
    const std::int32_t ne = load(cols);
    vt_output::terminal_capture cap;
    ASSERT_TRUE(run(ne, err));
    EXPECT_EQ(text_lines(cap.text()),
              (std::vector<std::string>{" (Calculating the LU decomposition.)", " [Calling MA48BG.]",
                                        " (Minimum size of MMNZ and MMNZ1 to allow LU decomposition by MA48 is " +
                                            std::to_string(info[3]) + ".)"}));
    EXPECT_EQ(cntl[1], 0.1f);
    EXPECT_EQ(znnz2::minnz1, info[3]);
    EXPECT_EQ(znnz2::minnz2, znnz2::minnz1);
    EXPECT_EQ(kxnzbg::lhsnzbig, ne);
    // The factors solve the system as a dense solve does (d is row-major: transposed for LAPACK).
    std::vector<double> colmajor(49);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) colmajor[i + 7 * j] = d[i * 7 + j];
    const std::vector<double> b{1, -2, 3, 0.5, 4, -1, 2};
    const std::vector<double> ref = lu_test::dense_solve(colmajor, 7, b);
    std::vector<float> rhs(b.begin(), b.end()), x(7), w(28), errv(3);
    std::vector<std::int32_t> iw(14);
    std::int32_t inf[12] = {};
    ma48c(7, 7, false, 2, kxmnz::mmnz, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), qrinc5::ikeep1.data(), cntl, icntl,
          rhs.data(), x.data(), errv.data(), w.data(), iw.data(), inf);
    EXPECT_LT(lu_test::rel_err(std::vector<double>(x.begin(), x.end()), ref), 1e-5);
}

TEST_F(Decompose, SingularLeftHandSidesStop) {
    const vt_test::stop_case cases[] = {
        {"structurally singular",
         [&](std::string& e) {
             // Columns 2 and 3 have entries in row 1 only.
             const std::int32_t ne = load({{{1, 1.0f}, {2, 1.0f}, {3, 2.0f}}, {{1, 3.0f}}, {{1, 4.0f}}});
             run(ne, e);
         },
         1, "STRUCTURALLY singular(.|\n)*Structural rank is 2(.|\n)*E-LHS structurally singular"},
        {"two equal columns",
         [&](std::string& e) {
             const std::int32_t ne =
                 load({{{1, 2.0f}, {2, 1.0f}}, {{1, 2.0f}, {2, 1.0f}}, {{1, 1.0f}, {3, 5.0f}}});
             run(ne, e);
         },
         1, "NUMERICALLY singular(.|\n)*E-LHS numerically singular"},
    };
    vt_test::expect_stops(cases, err);
}

TEST_F(Decompose, StructuralSingularityReportedWhenTheStopReturns) {
    termination_types::activate_error_handling("kxgseqb1_sing");
    const std::int32_t ne = load({{{1, 1.0f}, {2, 1.0f}, {3, 2.0f}}, {{1, 3.0f}}, {{1, 4.0f}}});
    vt_output::terminal_capture cap;
    EXPECT_FALSE(run(ne, err));
    EXPECT_TRUE(kxsin1::lhsing);
    EXPECT_NE(cap.text().find("Structural rank is 2. Hence rank deficiency is 1."), std::string::npos) << cap.text();
    EXPECT_NE(cap.text().find("would not be used."), std::string::npos);
}

// ---- the solve with the older LU layout ------------------------------------------------------

// P A Q = [[4,1,0],[2,3,0],[1,2,5]]: block 1 rows 1-2 factorised, block 2 row 3, the
// off-diagonal entries of row 3 first in the arrays.
struct OlderLayout : ::testing::Test {
    std::vector<float> a{1, 2, 4, 1, -0.5f, 2.5f, 5};
    std::vector<std::int32_t> icn{1, 2, 1, 2, 1, 2, 3};
    // LENR, IP, IQ, LENRL, LENOFF, each of 3.
    std::vector<std::int32_t> keep{2, 2, 1, 1, -2, 3, 1, 2, 3, 0, 1, 0, 0, 0, 2};
    void SetUp() override {
        vt_test::start_run();
        ma28g::idisp[0] = 3;
        ma28g::idisp[1] = 7;
    }
    std::vector<float> solve(std::vector<float> b, std::int32_t mtype) {
        std::vector<float> w(3);
        ma28c(3, a.data(), 7, icn.data(), keep.data(), b.data(), w.data(), mtype);
        return b;
    }
};

TEST_F(OlderLayout, SolvesBothWaysAndZeroesSingularRows) {
    EXPECT_EQ(solve({6, 8, 20}, 1), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(keep[5], 3);  // IP(n) restored
    EXPECT_EQ(solve({11, 13, 15}, 2), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(ma28f::resid, 0.0f);
    keep[8] = -3;  // the pivot of row 3 is zero
    const std::vector<float> x = solve({6, 8, 20}, 1);
    EXPECT_EQ(x[2], 0.0f);
    EXPECT_EQ(x[0], 1.0f);
    EXPECT_EQ(ma28f::resid, 15.0f);
    // One block of order 1 per row, no off-diagonal blocks: one division per row.
    std::vector<float> a1{2, 4};
    std::vector<std::int32_t> icn1{1, 2}, keep1{1, 1, -1, 2, 1, 2, 0, 0, -1, 0};
    ma28g::idisp[0] = 1;
    ma28g::idisp[1] = 2;
    std::vector<float> b{6, 8}, w(2);
    ma28c(2, a1.data(), 2, icn1.data(), keep1.data(), b.data(), w.data(), 1);
    EXPECT_EQ(b, (std::vector<float>{3, 2}));
}

TEST_F(OlderLayout, InconsistentFactorsStop) {
    icn[3] = 9;
    std::string e;
    VT_EXPECT_STOP(solve({6, 8, 20}, 1), 4, "E-Inconsistent factors of the older layout");
}

}  // namespace
