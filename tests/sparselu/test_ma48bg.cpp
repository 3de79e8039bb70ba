// The factorize driver on KEEP arrays built by hand: triangular, single and mixed blocks,
// duplicates, JOB 81, JOB 2 failures, growth of the nonzero storage, the measuring mode, the
// debug texts and the stops on bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "memory/kxmnz.hpp"
#include "platform/edit_format.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "sparselu/factor_cache.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/ma48a_clean.hpp"
#include "sparselu/ma48bg.hpp"
#include "sparselu/ma48c_solve.hpp"
#include "tests/runtime/end_fixture.hpp"
#include "tests/sparselu/lu_test_support.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/scratch_dir.hpp"

namespace {

struct entry {
    int i, j;
    float v;
};

// What the analysis leaves for an n x n matrix that is already block lower triangular:
// identity permutations, the blocks given by their orders and types (np, or -1 triangular).
struct analysed {
    int n = 0, ne = 0, newne = 0, nb = 0;
    std::vector<entry> input;
    std::vector<int> order, np;
    std::vector<std::int32_t> keep, jcn, irn;
    std::vector<int> block_of;

    analysed(int n_, std::vector<entry> in, std::vector<int> orders, std::vector<int> nps)
        : n(n_), ne(static_cast<int>(in.size())), input(std::move(in)), order(std::move(orders)), np(std::move(nps)) {
        nb = static_cast<int>(order.size());
        block_of.assign(n + 1, 0);
        int j = 1;
        for (int b = 0; b < nb; ++b)
            for (int k = 0; k < order[b]; ++k) block_of[j++] = b;
        const keep_offsets ko(n, n, nb);
        keep.assign(ko.lblock + nb, 0);
        for (int i = 1; i <= n; ++i) keep[i - 1] = i, keep[n + i - 1] = i;
        // Positions: diagonal-block entries by column (diagonal first), then off-diagonal ones.
        std::map<std::pair<int, int>, int> pos;
        std::vector<std::pair<int, int>> diag, off;
        for (const auto& e : input) {
            if (pos.count({e.j, e.i})) continue;
            pos[{e.j, e.i}] = 0;
            (block_of[e.i] == block_of[e.j] ? diag : off).push_back({e.j, e.i});
        }
        auto by_col = [](auto x, auto y) {
            if (x.first != y.first) return x.first < y.first;
            if ((x.second == x.first) != (y.second == y.first)) return x.second == x.first;
            return x.second < y.second;
        };
        std::sort(diag.begin(), diag.end(), by_col);
        std::sort(off.begin(), off.end(), by_col);
        int p = 0;
        std::vector<int> dstart(n + 2, 0), ostart(n + 2, 0);
        for (int c = 1, q = 0; c <= n + 1; ++c) {
            dstart[c] = p + 1;
            while (q < static_cast<int>(diag.size()) && diag[q].first == c) {
                pos[diag[q]] = ++p;
                irn.push_back(diag[q].second);
                ++q;
            }
        }
        for (int c = 1, q = 0; c <= n + 1; ++c) {
            ostart[c] = p + 1;
            while (q < static_cast<int>(off.size()) && off[q].first == c) {
                pos[off[q]] = ++p;
                irn.push_back(off[q].second);
                ++q;
            }
        }
        newne = p;
        for (int c = 1; c <= n + 1; ++c) {
            keep[ko.iptrd + c - 1] = dstart[c];
            keep[ko.iptro + c - 1] = ostart[c];
        }
        for (int b = 1; b <= nb; ++b) {
            keep[ko.nblock + 3 * b - 1] = order[b - 1];
            keep[ko.mblock + 3 * b - 1] = np[b - 1];
        }
        keep[ko.kblock + 3 - 1] = nb;
        keep[ko.kblock - 1] = newne + 1;  // same slot as IPTRO(n+1)
        bool dup = newne < ne;
        for (const auto& e : input) jcn.push_back(pos[{e.j, e.i}]);
        if (dup) jcn[0] = -jcn[0];
    }

    // Loads the values into the nonzero storage (length la) as the caller does.
    void load(int la) const {
        std::string em;
        kxmnz::allmnz(kxmnz::eqcoef.allocated() ? "d" : "p", la, la, em);
        for (int k = 0; k < ne; ++k) kxmnz::eqcoef(k + 1) = input[k].v;
        for (int p = 0; p < newne; ++p) kxmnz::eqrow(p + 1) = irn[p];
    }
};

struct driver {
    analysed& an;
    float cntl[5];
    std::int32_t icntl[9];
    std::vector<float> w;
    std::vector<std::int32_t> iw, info, debg;
    float rinfo = 0;
    std::string errmes;
    explicit driver(analysed& a) : an(a), w(a.n), iw(4 * a.n), info(12), debg(400) { ma48i(cntl, icntl); }
    void run(int job) {
        ma48bg(an.n, an.n, an.ne, job, an.jcn.data(), an.keep.data(), cntl, icntl, w.data(), iw.data(), info.data(),
               rinfo, 400, debg.data(), errmes);
    }
    // Solves by blocks with the factors, in double, and returns max |x - xref| / max |xref|.
    double check_solve() const {
        const int n = an.n;
        const keep_offsets ko(n, n, an.nb);
        std::vector<double> dense(static_cast<std::size_t>(n) * n, 0.0), xref(n), b(n, 0.0), x(n, 0.0);
        for (const auto& e : an.input) dense[(e.i - 1) + static_cast<std::size_t>(e.j - 1) * n] += e.v;
        for (int j = 0; j < n; ++j) xref[j] = 1.0 + 0.1 * j;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) b[i] += dense[i + static_cast<std::size_t>(j) * n] * xref[j];
        const float* a = kxmnz::eqcoef.data();
        const std::int32_t* irn = kxmnz::eqrow.data();
        const auto& keep = an.keep;
        int j2 = 0;
        for (int jb = 1; jb <= an.nb; ++jb) {
            const int nc = keep[ko.nblock + 3 * jb - 1], j1 = j2 + 1;
            j2 = j1 + nc - 1;
            const int npb = keep[ko.mblock + 3 * jb - 1];
            if (npb < 0) {
                for (int j = j1; j <= j2; ++j) {
                    const int p0 = keep[ko.iptrd + j - 1], p1 = keep[ko.iptrd + j];
                    x[j - 1] = b[j - 1] / a[p0 - 1];
                    for (int p = p0 + 1; p < p1; ++p) b[irn[p - 1] - 1] -= a[p - 1] * x[j - 1];
                }
            } else {
                const int start = an.newne + (jb == 1 ? 1 : keep[ko.kblock + 3 * jb - 1]);
                std::vector<double> bb(b.begin() + j1 - 1, b.begin() + j2);
                const auto xb = lu_test::solve_block(nc, npb, a + start - 1, irn + start - 1,
                                                     keep.data() + ko.iptrl + j1 - 1, keep.data() + ko.iptru + j1 - 1, bb);
                for (int j = j1; j <= j2; ++j) x[j - 1] = xb[j - j1];
            }
            for (int j = j1; j <= j2; ++j)
                for (int p = keep[ko.iptro + j - 1]; p < keep[ko.iptro + j]; ++p)
                    b[irn[p - 1] - 1] -= a[p - 1] * x[j - 1];
        }
        return lu_test::rel_err(x, xref);
    }
};

// A random block of order nc at offset off (entries of rows and columns off+1..off+nc).
void add_block(std::vector<entry>& e, int off, int nc, int per_col, std::uint32_t seed, bool triangular = false) {
    const auto b = lu_test::random_sparse(nc, per_col, 0, seed);
    for (int j = 0; j < nc; ++j)
        for (int p = b.colstart[j] - 1; p < b.colstart[j + 1] - 1; ++p)
            if (!triangular || b.row[p] >= j + 1) e.push_back({off + b.row[p], off + j + 1, b.val[p]});
}

class Ma48bg : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::start_run();
        kxmnz::reset();
    }
    void TearDown() override { kxmnz::reset(); }
};

TEST_F(Ma48bg, AllTriangularSingleAndMixedBlocks) {
    {  // lower triangular as one triangular block: no factor area
        std::vector<entry> e;
        add_block(e, 0, 12, 3, 1, true);
        analysed an(12, e, {12}, {-1});
        an.load(2 * an.ne);
        driver d(an);
        d.run(1);
        EXPECT_EQ(d.info[0], 0);
        EXPECT_EQ(d.info[4], 12);
        EXPECT_EQ(kxma48b1::maxnzludiagblocknumber, -1);
        const keep_offsets ko(12, 12, 1);
        EXPECT_EQ(an.keep[ko.kblock + 3 - 1], 1);
        EXPECT_LE(d.check_solve(), 1e-4);
    }
    {  // one sparse block with a dense tail
        std::vector<entry> e;
        add_block(e, 0, 50, 4, 2);
        analysed an(50, e, {50}, {40});
        an.load(2 * an.ne);
        driver d(an);
        d.run(1);
        EXPECT_EQ(d.info[0], 0);
        EXPECT_EQ(d.info[4], 50);
        EXPECT_EQ(kxma48b1::maxnzludiagblocknumber, 1);
        EXPECT_LE(d.check_solve(), 1e-4);
        EXPECT_GE(d.info[3], 2 * an.ne);
    }
    {  // mixed: triangular, sparse, triangular, sparse with off-diagonal coupling
        std::vector<entry> e;
        add_block(e, 0, 3, 2, 3, true);
        add_block(e, 3, 20, 3, 4);
        add_block(e, 23, 4, 2, 5, true);
        add_block(e, 27, 30, 4, 6);
        for (int k = 0; k < 25; ++k) e.push_back({4 + (k * 7) % 53, 1 + (k * 5) % 3 + (k % 2) * 20, 0.3f});
        std::erase_if(e, [](const entry& x) { return x.i <= 3 && x.j > 3; });
        std::vector<entry> lower;
        std::vector<int> blk(58, 0);
        for (int i = 1; i <= 57; ++i) blk[i] = i <= 3 ? 0 : i <= 23 ? 1 : i <= 27 ? 2 : 3;
        for (const auto& x : e)
            if (blk[x.i] >= blk[x.j]) lower.push_back(x);
        analysed an(57, lower, {3, 20, 4, 30}, {-1, 20, -1, 25});
        an.load(2 * an.ne);
        driver d(an);
        d.run(1);
        EXPECT_EQ(d.info[0], 0);
        EXPECT_EQ(d.info[4], 57);
        EXPECT_LE(d.check_solve(), 1e-4);
    }
}

TEST_F(Ma48bg, DuplicatesJob81AndJob2OnASingularDiagonal) {
    std::vector<entry> e;
    add_block(e, 0, 15, 3, 9);
    e.push_back(e[0]);  // duplicates are summed: the same entry twice
    e.push_back(e[5]);
    e[e.size() - 1].v = 0.25f;
    analysed an(15, e, {15}, {15});
    ASSERT_LT(an.newne, an.ne);
    ASSERT_LT(an.jcn[0], 0);
    an.load(2 * an.ne);
    driver d(an);
    std::int32_t job = ma48b_job_reuse;
    // Reuse mode: too little room ends with -7 instead of growing.
    ma48bg(15, 15, an.ne, job, an.jcn.data(), an.keep.data(), d.cntl, d.icntl, d.w.data(), d.iw.data(),
           d.info.data(), d.rinfo, 400, d.debg.data(), d.errmes);
    EXPECT_EQ(job, 1);
    EXPECT_EQ(d.info[0], -7);
    // An early exit leaves KEEP unfinished: the next factorization starts from a new analysis.
    an = analysed(15, e, {15}, {15});
    an.load(4000);
    job = ma48b_job_reuse;
    ma48bg(15, 15, an.ne, job, an.jcn.data(), an.keep.data(), d.cntl, d.icntl, d.w.data(), d.iw.data(),
           d.info.data(), d.rinfo, 400, d.debg.data(), d.errmes);
    EXPECT_EQ(job, 1);
    EXPECT_EQ(d.info[0], 0);
    EXPECT_LE(d.check_solve(), 1e-4);

    // A triangular diagonal equal to the tolerance: singular; JOB 1 factorizes it, JOB 2 fails.
    std::vector<entry> t;
    add_block(t, 0, 6, 2, 4, true);
    for (auto& x : t)
        if (x.i == 3 && x.j == 3) x.v = 0.5f;
    analysed at(6, t, {6}, {-1});
    at.load(2 * at.ne);
    driver dt(at);
    dt.cntl[3] = 0.5f;
    dt.run(2);
    EXPECT_EQ(dt.info[0], -7);
    analysed at1(6, t, {6}, {-1});
    at1.load(2 * at1.ne);
    driver d1(at1);
    d1.cntl[3] = 0.5f;
    d1.run(1);
    const keep_offsets ko(6, 6, 1);
    EXPECT_EQ(at1.keep[ko.mblock + 3 - 1], 6);
    EXPECT_GE(d1.info[0], 0);
}

TEST_F(Ma48bg, StorageGrowsAndTheFactorsEqualAOneShotRun) {
    std::vector<entry> e;
    add_block(e, 0, 60, 4, 21);
    analysed big(60, e, {60}, {50});
    big.load(100000);
    driver d0(big);
    d0.run(1);
    ASSERT_EQ(d0.info[0], 0);
    const keep_offsets ko(60, 60, 1);
    const int mf = kxmnz::eqrow(big.newne + 2), nf = 10;
    const int used = big.newne + big.keep[ko.iptrl + 60 - 1] + std::max(mf * nf, mf + nf);
    const std::vector<float> a0(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + used);
    const std::vector<std::int32_t> r0(kxmnz::eqrow.data(), kxmnz::eqrow.data() + used - mf * nf + mf + nf);

    analysed small(60, e, {60}, {50});
    small.load(2 * small.ne);
    vtbas1_variables::increasemmnzratema48 = "slow";
    driver d(small);
    d.debg[178 - 1] = 1;
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    d.run(1);
    vt_output::set_terminal_sink(nullptr);
    ASSERT_EQ(d.info[0], 0);
    EXPECT_EQ(small.keep, big.keep);
    const std::vector<float> a1(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + used);
    const std::vector<std::int32_t> r1(kxmnz::eqrow.data(), kxmnz::eqrow.data() + r0.size());
    EXPECT_EQ(0, std::memcmp(a0.data(), a1.data(), sizeof(float) * a0.size()));
    EXPECT_EQ(r0, r1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("reallocations of MMNZ etc in MA48BG via routine KXSVRAMNZ."), std::string::npos);
    const int count = std::stoi(lines[0].substr(lines[0].find("were ") + 5));
    EXPECT_GE(count, 3);
    EXPECT_NE(lines[1].find("CPU time for these reallocations was "), std::string::npos);
    EXPECT_GE(vtbas1_variables::totalcpuforreallocatesma48, 0.0f);
    EXPECT_LE(d.check_solve(), 1e-4);
}

TEST_F(Ma48bg, DebugSwitchesWriteTheirLines) {
    std::vector<entry> e;
    add_block(e, 0, 15, 3, 9);
    struct case_ {
        int sw, job;
        std::int32_t status;
        std::vector<std::string> texts;
    };
    const case_ cases[] = {
        {114, 1, 0, {" [MA48BG. Calling MA50BG, JB=1, NR=15.]"}},
        {137, 1, 0,
         {"MA48B. Number of nonzeros in LU decomp of block 1 is ", "MA48B. Number of rows for block is 15. Number of full rows is ",
          "MA48B. Original block is ", "MA48B. New largest. [Block number 1, LuNz this block is "}},
        {117, 1, 0, {"MA48BG. Block 1, size 15 (non-triangular). CPU="}},
        {31, 2, -7, {"debg_loc(31). Pretending MA48BG failed (JOB=2)"}},
        {33, ma48b_job_reuse, -7, {"debg_loc(33). Pretending MA48BG failed (ReuseJob1)"}},
    };
    for (const auto& c : cases) {
        analysed an(15, e, {15}, {12});
        an.load(4000);
        driver d(an);
        d.debg[c.sw - 1] = 1;
        std::vector<std::string> lines;
        vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
        std::int32_t job = c.job;
        ma48bg(15, 15, an.ne, job, an.jcn.data(), an.keep.data(), d.cntl, d.icntl, d.w.data(), d.iw.data(),
               d.info.data(), d.rinfo, 400, d.debg.data(), d.errmes);
        vt_output::set_terminal_sink(nullptr);
        EXPECT_EQ(d.info[0], c.status) << c.sw;
        for (const auto& t : c.texts)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(t) != std::string::npos; }))
                << c.sw << ": " << t;
    }
}

TEST_F(Ma48bg, MeasuringModeGoesOnThroughTheLaterBlocks) {
    // With switch 109 a short area ends the first sparse block in -3; the later blocks are
    // still factorized to measure their needs, the storage never grows, and KEEP gets NB back.
    std::vector<entry> e;
    add_block(e, 0, 40, 4, 31);
    add_block(e, 40, 5, 2, 32, true);
    add_block(e, 45, 30, 4, 33);
    for (int k = 0; k < 20; ++k) e.push_back({41 + (k * 7) % 35, 1 + (k * 3) % 40, 0.2f});
    analysed an(75, e, {40, 5, 30}, {30, -1, 20});
    an.load(2 * an.ne + 40);
    const std::int64_t la = kxmnz::mmnz;
    driver d(an);
    d.debg[109 - 1] = 1;
    d.run(1);
    EXPECT_EQ(d.info[0], -3);
    EXPECT_GT(d.info[3], la);
    EXPECT_EQ(kxmnz::mmnz, la);
    const keep_offsets ko(75, 75, 3);
    EXPECT_EQ(an.keep[ko.kblock + 3 - 1], 3);
    // Without the switch the same call grows the storage and succeeds.
    analysed again(75, e, {40, 5, 30}, {30, -1, 20});
    again.load(2 * again.ne + 40);
    driver d2(again);
    d2.run(1);
    EXPECT_EQ(d2.info[0], 0);
    EXPECT_GT(kxmnz::mmnz, la);
    EXPECT_LE(d2.check_solve(), 1e-4);
}

TEST_F(Ma48bg, BadArgumentsAndBlockStatusesStopTheRun) {
    std::vector<entry> e;
    add_block(e, 0, 10, 3, 41);
    struct case_ {
        int m, ne, la_less, job, np;
        const char* text;
    };
    const case_ cases[] = {
        {0, -1, 0, 1, 8, "E-Expect M and N > 0"},
        {10, 0, 0, 1, 8, "E-Expect NE > 0"},
        {10, -1, 1, 1, 8, "E-Expect LA >= 2\\*NE"},
        {10, -1, 0, 5, 8, "E-Unexpected JOB"},
        {10, -1, 0, 1, 11, "E-Unexpected MA50BG status -7"},
    };
    for (const auto& c : cases) {
        VT_EXPECT_STOP(
            {
                vt_test::start_run();
                analysed an(10, e, {10}, {c.np});
                an.load(2 * an.ne - c.la_less);
                driver d(an);
                std::int32_t job = c.job;
                ma48bg(c.m, c.m, c.ne < 0 ? an.ne : c.ne, job, an.jcn.data(), an.keep.data(), d.cntl, d.icntl,
                       d.w.data(), d.iw.data(), d.info.data(), d.rinfo, 400, d.debg.data(), d.errmes);
            },
            4, c.text);
    }
}

TEST_F(Ma48bg, ListingsOnTheListingUnit) {
    // Entry and exit listings at print levels 3 (10 items a list, first column of each block)
    // and 4 (everything); none at level 2.
    std::vector<entry> e;
    add_block(e, 0, 3, 2, 3, true);
    add_block(e, 3, 20, 3, 4);
    add_block(e, 23, 12, 4, 6);
    for (int k = 0; k < 12; ++k) e.push_back({24 + k % 12, 1 + k % 3, 0.3f});
    const auto dir = vt_test::scratch_dir("vt_ma48b_listing_");
    std::filesystem::create_directories(dir);
    std::map<int, std::vector<std::string>> listed;
    for (int level : {2, 3, 4}) {
        analysed an(35, e, {3, 20, 12}, {-1, 20, 8});
        an.load(4000);
        driver d(an);
        const std::string name = (dir / ("level" + std::to_string(level) + ".txt")).string();
        std::string msg;
        vtio::OpenOptions o;
        o.status = "replace";
        ASSERT_EQ(vtio::open_unit(61, name, o, msg), vtio::st_ok) << msg;
        d.icntl[1] = 61;
        d.icntl[2] = level;
        d.run(1);
        EXPECT_EQ(d.info[0], 0);
        vtio::close_unit(61, false, msg);
        o.status = "old";
        ASSERT_EQ(vtio::open_unit(61, name, o, msg), vtio::st_ok) << msg;
        std::string line;
        while (vtio::read_line(61, line, msg) == vtio::st_ok) listed[level].push_back(line);
        vtio::close_unit(61, false, msg);
        EXPECT_LE(d.check_solve(), 1e-4);
    }
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(listed[2].empty());
    auto count = [](const std::vector<std::string>& v, const std::string& t) {
        return std::count_if(v.begin(), v.end(), [&](const std::string& l) { return l.rfind(t, 0) == 0; });
    };
    for (int level : {3, 4}) {
        const auto& v = listed[level];
        ASSERT_GE(v.size(), 8u) << level;
        EXPECT_EQ(v[0], "");
        EXPECT_EQ(v[1], " Entering MA48B with");
        EXPECT_EQ(v[2], " M =      35     N =      35     NE =" + vtfmt::format_int(static_cast<long>(e.size()), "I8") +
                            "     JOB = 1     LA =    4000");
        EXPECT_EQ(v[3], " CNTL (2:4) =  1.0000E-01  0.0000E+00  0.0000E+00");
        EXPECT_EQ(v[4], " ICNTL(1:3) =       0      61" + vtfmt::format_int(level, "I8"));
        EXPECT_EQ(count(v, " Leaving MA48B with"), 1) << level;
        EXPECT_EQ(count(v, " INFO(1)   =     0"), 1) << level;
        EXPECT_EQ(count(v, " Full block"), 1) << level;
        EXPECT_EQ(count(v, " Only first column of up to 10 blocks printed"), level == 3 ? 3 : 0) << level;
        // A list of row numbers: ten to a record from column 13.
        const auto col = std::find_if(v.begin(), v.end(), [](const std::string& l) { return l.rfind(" Column", 0) == 0; });
        ASSERT_NE(col, v.end());
        EXPECT_EQ(col->substr(0, 12), " Column    1");
    }
    // Level 3 shows one column of each block in every section, level 4 every column.
    EXPECT_LT(count(listed[3], " Column"), count(listed[4], " Column"));
    EXPECT_EQ(count(listed[4], " Block"), count(listed[3], " Block"));
}

TEST_F(Ma48bg, RankDeficientBlockLeavesTheNextBlocksFactorsAlone) {
    // Block 1 has a zero column: its dense part has a row more than its pivots leave, and the
    // next block's factor area starts behind all of it; block 2 factorizes as it does behind a
    // block of full rank.
    std::vector<entry> good, bad;
    add_block(good, 0, 12, 3, 51);
    add_block(good, 12, 15, 3, 52);
    for (int k = 0; k < 6; ++k) good.push_back({13 + k, 1 + k, 0.4f});
    bad = good;
    for (auto& x : bad)
        if (x.j == 5) x.v = 0.0f;
    const keep_offsets ko(27, 27, 2);
    std::vector<std::vector<float>> area;
    for (const auto* e : {&good, &bad}) {
        analysed an(27, *e, {12, 15}, {12, 10});
        an.load(4000);
        driver d(an);
        d.run(1);
        EXPECT_EQ(d.info[0], e == &good ? 0 : 2);
        const int mf1 = kxmnz::eqrow(an.newne + 2), np1 = 12;
        const int len1 = an.keep[ko.iptrl + 12 - 1] + std::max(mf1 * (12 - np1), mf1 + (12 - np1));
        const int start2 = an.keep[ko.kblock + 6 - 1];
        EXPECT_EQ(start2, len1 + 1);
        const int mf2 = kxmnz::eqrow(an.newne + start2 + 1), nf2 = 15 - 10;
        const int len2 = an.keep[ko.iptrl + 27 - 1] + std::max(mf2 * nf2, mf2 + nf2);
        area.emplace_back(kxmnz::eqcoef.data() + an.newne + start2 - 1, kxmnz::eqcoef.data() + an.newne + start2 - 1 + len2);
    }
    ASSERT_EQ(area[0].size(), area[1].size());
    EXPECT_EQ(0, std::memcmp(area[0].data(), area[1].data(), sizeof(float) * area[0].size()));
}

// The analysis and the factorize driver of an n x n matrix given by its entries, from storage of
// twice the entries (grown by the driver, as a simulation's first step has it): the storage the
// factorization needs (INFO(4)) of values and rows, the statuses, and the largest residual of
// the solve of A x = A 1 over the largest entry of A 1. With factorize false the analysis only.
struct lu_run {
    std::vector<float> a;
    std::vector<std::int32_t> irn;
    std::int32_t status_a = -99, status_b = -99;
    double residual = 1;
};
lu_run analyse_and_factorize(int n, const std::vector<entry>& e, bool factorize = true) {
    const int ne = static_cast<int>(e.size());
    std::string em;
    kxmnz::allmnz(kxmnz::eqcoef.allocated() ? "d" : "p", 2 * ne, 2 * ne, em);
    for (int k = 0; k < ne; ++k) {
        kxmnz::eqcoef(k + 1) = e[k].v;
        kxmnz::eqrow(k + 1) = e[k].i;
        kxmnz::eqcol(k + 1) = e[k].j;
    }
    float cntl[5];
    std::int32_t icntl[9];
    ma48i(cntl, icntl);
    std::vector<std::int32_t> keep(static_cast<std::size_t>(ma48mod::keep_length(n, n))), info(12), lindepj;
    float rinfo = 0;
    lu_run r;
    ma48mod::ma48a_clean(n, n, ne, 1, 2 * ne, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), kxmnz::eqcol.data(),
                         keep.data(), cntl, icntl, info.data(), rinfo, lindepj);
    r.status_a = info[0];
    if (!factorize || info[0] < 0) return r;
    const std::vector<std::int32_t> map(kxmnz::eqcol.data(), kxmnz::eqcol.data() + ne);
    std::int32_t job = 1;
    std::vector<float> w(n);
    std::vector<std::int32_t> iw(4 * static_cast<std::size_t>(n)), debg(400);
    ma48bg(n, n, ne, job, map.data(), keep.data(), cntl, icntl, w.data(), iw.data(), info.data(), rinfo, 400,
           debg.data(), em);
    r.status_b = info[0];
    const std::size_t need = static_cast<std::size_t>(info[3]);
    r.a.assign(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + need);
    r.irn.assign(kxmnz::eqrow.data(), kxmnz::eqrow.data() + need);
    std::vector<float> b(n, 0.0f), x(n), wk(4 * static_cast<std::size_t>(n));
    std::vector<std::int32_t> iwk(2 * static_cast<std::size_t>(n));
    std::vector<double> res(n, 0.0);
    for (const entry& t : e) b[t.i - 1] += t.v;
    float err[3] = {};
    std::int32_t inf[12] = {};
    ma48c(n, n, false, 1, static_cast<std::int32_t>(kxmnz::mmnz), kxmnz::eqcoef.data(), kxmnz::eqrow.data(), keep.data(),
          cntl, icntl, b.data(), x.data(), err, wk.data(), iwk.data(), inf);
    for (int i = 0; i < n; ++i) res[i] = b[i];
    for (const entry& t : e) res[t.i - 1] -= double(t.v) * x[t.j - 1];
    double rmax = 0, bmax = 0;
    for (int i = 0; i < n; ++i) {
        rmax = std::max(rmax, std::fabs(res[i]));
        bmax = std::max(bmax, std::fabs(double(b[i])));
    }
    r.residual = rmax / bmax;
    return r;
}

// Blocks of 130 to 400 columns (each ordered on its pattern and factorized by the analysis's
// trial) along the diagonal, coupled below it: their kept factors stand together, grown past
// several large pages as the blocks come, and the driver takes them into storage it grows. The
// factors solve the system; and the storage is the same bit for bit when an analysis of another
// matrix left its trials' rooms and kept factors behind, and when the analysis's storage was
// given back: a position the trials keep as work space and never write reads zero, never what
// an earlier trial left there.
TEST_F(Ma48bg, SmallBlocksKeptTogetherGiveTheSameFactorsWhateverTheTrialsBeforeLeft) {
    auto matrix = [](std::uint32_t seed) {
        std::vector<entry> e;
        int off = 0;
        for (int b = 0; b < 24; ++b) {
            const int nc = 130 + static_cast<int>((seed * 7919u + static_cast<std::uint32_t>(b) * 104729u) % 271u);
            add_block(e, off, nc, 6, seed * 1000u + static_cast<std::uint32_t>(b));
            if (off > 0)
                for (int k = 0; k < 20; ++k) e.push_back({off + 1 + (k * 37) % nc, 1 + (k * 101 + b) % off, 0.25f});
            off += nc;
        }
        return std::make_pair(off, e);
    };
    const auto [n, e] = matrix(3);
    const lu_run first = analyse_and_factorize(n, e);
    ASSERT_EQ(first.status_a, 0);
    ASSERT_EQ(first.status_b, 0);
    EXPECT_LE(first.residual, 1e-5);
    const auto [n2, e2] = matrix(5);
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "after the storage was given back" : "after another analysis");
        ASSERT_EQ(analyse_and_factorize(n2, e2, false).status_a, 0);
        if (released) ma48mod::release_analysis_storage();
        const lu_run again = analyse_and_factorize(n, e);
        EXPECT_EQ(again.status_b, 0);
        ASSERT_EQ(again.a.size(), first.a.size());
        std::size_t differ = 0;
        for (std::size_t k = 0; k < first.a.size(); ++k)
            differ += (std::memcmp(&again.a[k], &first.a[k], sizeof(float)) != 0) + (again.irn[k] != first.irn[k]);
        EXPECT_EQ(differ, 0u);
    }
    ma48mod::release_analysis_storage();
}

}  // namespace
