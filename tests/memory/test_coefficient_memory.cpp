// Coefficient storage statement by statement: what is allocated before and freed after each
// statement, the needed-later scan, the counters and the whole-model operations.
#include <algorithm>
#include <random>

#include "files/kxdebg.hpp"
#include "tests/memory/coef_memory_fixture.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

using calls_t = std::vector<std::string>;

struct free_case {
    const char* what;
    std::vector<CoefMemory::coef> cs;
    std::vector<CoefMemory::stmt> sts;
    std::int32_t igno;   // statement after which kxchmemaftig runs
    calls_t freed;       // the callback calls it makes
    bool counted;        // the counters were recomputed
    bool debug234 = false;
    bool prelim = false;
};

const CoefMemory::coef plain{};
const CoefMemory::coef scalar{1};
const CoefMemory::coef mapping{10, true};

// A statement over coefficients 1 to n, then its first and last coefficients again.
CoefMemory::stmt long_list(std::int32_t n) {
    CoefMemory::stmt s{"fm", {}};
    for (std::int32_t cs = 1; cs <= n; ++cs) s.cs.push_back(cs);
    s.cs.push_back(n);
    s.cs.push_back(1);
    return s;
}

calls_t frees_up_to(std::int32_t n) {
    calls_t r;
    for (std::int32_t cs = 1; cs <= n; ++cs) r.push_back("d" + std::to_string(cs));
    return r;
}

std::vector<free_case> free_cases() {
    return {
        {"a long list with repeats frees each coefficient once", std::vector<CoefMemory::coef>(20, plain),
         {long_list(20)}, 1, frees_up_to(20), true},
        {"a list just short of long with repeats", std::vector<CoefMemory::coef>(14, plain), {long_list(14)}, 1,
         frees_up_to(14), true},
        {"a READ frees nothing", {plain}, {{"rd", {1}}}, 1, {}, false},
        {"a FORMULA frees what no later statement needs",
         {plain, plain, plain},
         {{"fm", {1, 2}}, {"fm", {3, 1}}},
         1, {"d2"}, true},
        {"the last statement frees everything that passes the rules",
         {plain, plain, plain},
         {{"fm", {1, 2}}, {"fm", {3, 1}}},
         2, {"d3", "d1"}, true},
        {"a SET and a DISPLAY free as a FORMULA does", {plain, plain}, {{"st", {1}}, {"ds", {2}}}, 1, {"d1"}, true},
        {"inside a LOOP nothing is freed",
         {plain, plain},
         {{"lp", {}, 'y', 'n', 'b'}, {"fm", {1, 2}}, {"lp", {}, 'y', 'n', 'e'}},
         2, {}, false},
        {"a LOOP record without a begin or end after the statement does not stop it",
         {plain, plain},
         {{"fm", {1, 2}}, {"lp", {}, 'y', 'n', 'x'}},
         1, {"d1", "d2"}, true},
        {"after the END LOOP freeing resumes",
         {plain, plain},
         {{"lp", {}, 'y', 'n', 'b'}, {"fm", {1}}, {"lp", {}, 'y', 'n', 'e'}, {"fm", {2, 1}}},
         4, {"d2", "d1"}, true},
        {"scalars and mappings stay allocated", {scalar, mapping, plain}, {{"fm", {3, 1, 2}}}, 1, {"d3"}, true},
        {"a coefficient listed twice is examined once", {plain, plain}, {{"fm", {1, 2, 2, 1}}}, 1, {"d1", "d2"}, true},
        {"a FORMULA list ends at an entry below 1", {plain, plain}, {{"fm", {1, 0, 2}}}, 1, {"d1"}, true},
        {"other kinds pass over entries below 1", {plain, plain}, {{"ds", {1, 0, 2}}}, 1, {"d1", "d2"}, true},
        {"a later WRITE to a text file needs the coefficient",
         {plain, plain},
         {{"fm", {1, 2}}, {"wr", {2}, 'y', 'n', 't'}, {"fm", {1}}},
         1, {}, false},
        {"a later WRITE to a header-array file ends the routine",
         {plain, plain, plain},
         {{"fm", {1, 3, 2}}, {"wr", {3}, 'y', 'n', 'h'}, {"fm", {1}}},
         1, {}, false},
        {"coefficients before the header-array one are already freed",
         {plain, plain, plain, plain},
         {{"ds", {2, 3, 4}}, {"wr", {3}, 'y', 'n', 'h'}},
         1, {"d2"}, false},
        {"a later use anywhere outweighs a header-array WRITE",
         {plain, plain},
         {{"ds", {1, 2}}, {"wr", {1}, 'y', 'n', 'h'}, {"ds", {1}}},
         1, {"d2"}, true},
        {"with switch 234 later WRITEs and DISPLAYs do not count",
         {plain, plain, plain},
         {{"fm", {1, 2, 3}}, {"wr", {2}, 'y', 'n', 'h'}, {"ds", {3}}, {"wr", {1}, 'y', 'n', 't'}},
         1, {"d1", "d2", "d3"}, true, true},
        {"a later statement that does not run this pass does not count",
         {plain, plain},
         {{"fm", {1, 2}}, {"fm", {1, 2}, 'n'}},
         1, {"d1", "d2"}, true},
        {"a later SET that does not run is still examined on the preliminary pass",
         {plain, plain},
         {{"fm", {1, 2}}, {"st", {2}, 'n', 'n'}, {"ss", {1}, 'n', 'n'}},
         1, {"d1"}, true, false, true},
        {"... but not after it",
         {plain, plain},
         {{"fm", {1, 2}}, {"st", {2}, 'n', 'n'}},
         1, {"d1", "d2"}, true},
        {"other kinds of later statements are ignored",
         {plain, plain},
         {{"fm", {1, 2}}, {"tr", {1}}, {"ss", {2}}},
         1, {"d1", "d2"}, true},
    };
}

}  // namespace

TEST_F(CoefMemory, FreeAfterStatement) {
    for (const free_case& c : free_cases()) {
        SCOPED_TRACE(c.what);
        clear_memory();
        SetUp();
        kxbas1::datamaniplowmem = true;
        kxdebg::debg(234) = c.debug234 ? 1 : 0;
        qrinc1::prelim = c.prelim;
        model(c.cs, c.sts);
        allocate_all();
        kdkxcom1::totprecsmemnow = kdkxcom1::maxprecsmem = 777;
        kxchmemaftig(c.igno, e);
        EXPECT_EQ(calls, c.freed);
        EXPECT_TRUE(kdkxcom1::igdone(c.igno));
        EXPECT_EQ(kdkxcom1::totprecsmemnow != 777, c.counted);
        EXPECT_EQ(e, "E-caller text");
    }
}

TEST_F(CoefMemory, HeaderArrayWriteLeavesCountersAndLaterEntries) {
    kxbas1::datamaniplowmem = true;
    model({plain, plain, plain, plain}, {{"fm", {1, 2, 3, 4}}, {"wr", {3}, 'y', 'n', 'h'}});
    allocate_all();
    kdkxcom1::totprecsmemnow = 5;
    kdkxcom1::maxprecsmem = 6;
    kxchmemaftig(1, e);
    EXPECT_EQ(calls, (calls_t{"d1", "d2"}));
    EXPECT_TRUE(kdkxcom1::csisallocated(3));
    EXPECT_TRUE(kdkxcom1::csisallocated(4));
    EXPECT_EQ(kdkxcom1::totprecsmemnow, 5);
    EXPECT_EQ(kdkxcom1::maxprecsmem, 6);
}

TEST_F(CoefMemory, WithoutTheModesOnlyTheOwnCoefficientIsAllocated) {
    model({plain, plain, plain}, {{"fm", {1, 2}}, {"rd", {3}}, {"ds", {2}}});
    kxchmembefig(1, e);
    kxchmembefig(1, e);  // allocated already: nothing more
    kxchmembefig(3, e);  // a DISPLAY has no own coefficient
    kxchmemaftig(1, e);
    kxchmemaftig(3, e);
    EXPECT_EQ(calls, (calls_t{"a1"}));
    EXPECT_FALSE(kdkxcom1::igdone(1));
    EXPECT_EQ(kdkxcom1::totprecsmemnow, 40);  // ten reals of four bytes
    kxchmembefig(2, e);
    EXPECT_EQ(calls, (calls_t{"a1", "a3"}));
    EXPECT_EQ(kdkxcom1::totprecsmemnow, 80);
}

// A statement checked again finds nothing to do only while its coefficient stays in memory: one
// freed in between (by another statement, or as a minimum-memory run frees them) comes back.
TEST_F(CoefMemory, TheSameStatementAgainAfterItsCoefficientWasFreed) {
    model({plain, plain, plain}, {{"fm", {1, 2}}, {"fm", {3, 1}}});
    kxchmembefig(1, e);
    kxchmembefig(1, e);
    EXPECT_EQ(calls, (calls_t{"a1"}));
    kxda1c(1);
    kxchmembefig(1, e);
    EXPECT_EQ(calls, (calls_t{"a1", "d1", "a1"}));
    EXPECT_EQ(kdkxcom1::totprecsmemnow, 40);
    // New tables, in which the statement assigns another coefficient: it is looked at afresh.
    model({plain, plain, plain}, {{"fm", {2, 1}}, {"fm", {3, 1}}});
    coefficient_memory::forget_tables();
    calls.clear();
    kxchmembefig(1, e);
    EXPECT_EQ(calls, (calls_t{"a2"}));
}

TEST_F(CoefMemory, LowMemoryRunOfAModel) {
    // C1 read, C2 = f(C1), C3 = f(C2), display C3, write C1 to a header-array file.
    kxbas1::datamaniplowmem = true;
    model({plain, plain, plain},
          {{"rd", {1}}, {"fm", {2, 1}}, {"fm", {3, 2}}, {"ds", {3}}, {"wr", {1}, 'y', 'n', 'h'}});
    kxchmembefig(1, e);  // the READ side allocates C1 itself; befig allocates it here
    kxchmembefig(2, e);
    kxchmemaftig(2, e);  // C1 is kept for the header-array WRITE: the routine returns at once
    kxchmembefig(3, e);
    kxchmemaftig(3, e);  // C2 is freed
    kxchmemaftig(4, e);  // C3 is freed
    kxchmemaftig(5, e);  // C1 is freed after its WRITE
    EXPECT_EQ(calls, (calls_t{"a1", "a2", "a3", "d2", "d3", "d1"}));
    EXPECT_EQ(kdkxcom1::totprecsmemnow, 0);
    EXPECT_EQ(kdkxcom1::maxprecsmem, 120);
}

TEST_F(CoefMemory, NewPassRebuildsTheScan) {
    kxbas1::datamaniplowmem = true;
    model({plain, plain}, {{"fm", {1}}, {"fm", {2, 1}}, {"ds", {2}}});
    allocate_all();
    kdkxcom1::doig(2) = 'n';
    kxchmemaftig(1, e);
    EXPECT_EQ(calls, (calls_t{"d1"}));
    // The next pass runs statement 2: C1 is needed after statement 1 again.
    allocate_all();
    kdkxcom1::doig(2) = 'y';
    kxchmemaftig(1, e);
    EXPECT_EQ(calls, calls_t{});
}

// The needed-later answers equal those of a scan of every later statement, on random tables.
TEST_F(CoefMemory, NeededLaterMatchesAPlainScan) {
    std::mt19937 rng(20231);
    const char* kinds[] = {"fm", "rd", "st", "ss", "wr", "ds", "tr"};
    for (int round = 0; round < 40; ++round) {
        const std::int32_t ncs = 8;
        std::vector<coef> cs(ncs);
        std::vector<stmt> sts;
        const int m = 30;
        for (int g = 0; g < m; ++g) {
            stmt s;
            s.kind = kinds[rng() % 7];
            const int len = static_cast<int>(rng() % 4);
            for (int k = 0; k < len; ++k) s.cs.push_back(static_cast<std::int32_t>(rng() % (ncs + 1)));
            s.doig = rng() % 3 == 0 ? 'n' : 'y';
            s.postsim = rng() % 2 == 0 ? 'n' : 'y';
            s.letter = rng() % 2 == 0 ? 'h' : 't';
            sts.push_back(s);
        }
        model(cs, sts);
        qrinc1::prelim = round % 2 == 0;
        psimmod1::postsimpass2 = round % 3 == 0;
        kxdebg::debg(234) = round % 4 == 0 ? 1 : 0;
        for (std::int32_t ig = 1; ig <= m; ++ig) {
            for (std::int32_t c = 1; c <= ncs; ++c) {
                bool need = false, hw = false;
                for (std::int32_t g = ig + 1; g <= m; ++g) {
                    const stmt& s = sts[static_cast<std::size_t>(g) - 1];
                    const bool setlike = s.kind == "st" || s.kind == "ss";
                    const bool examined = s.doig == 'y' || (setlike && ((s.postsim == 'n' && qrinc1::prelim) ||
                                                                        (s.postsim == 'y' && psimmod1::postsimpass2)));
                    if (!examined) continue;
                    for (std::int32_t e1 : s.cs) {
                        if (e1 != c) continue;
                        if (s.kind == "fm" || s.kind == "rd" || s.kind == "st") need = true;
                        else if (kxdebg::debg(234) == 0 && s.kind == "ds") need = true;
                        else if (kxdebg::debg(234) == 0 && s.kind == "wr") (s.letter == 'h' ? hw : need) = true;
                    }
                }
                const coefficient_memory::later_use u = coefficient_memory::needed_later(c, ig);
                ASSERT_EQ(u.needed, need) << "round " << round << " statement " << ig << " coefficient " << c;
                ASSERT_EQ(u.header_write, hw) << "round " << round << " statement " << ig << " coefficient " << c;
            }
        }
    }
}

TEST_F(CoefMemory, Counters) {
    model({plain, {25}, {3, false, 'y'}, {0}}, {});
    kdkxcom1::cstp(2) = 'i';
    kdkxcom1::cstp(3) = 's';
    kxbas1::usedoublec = true;
    kdkxcom1::maxpostcsmem = 100;
    kdkxcom1::totucmem = 9;
    allocate_all();
    kxcsmem(e);
    EXPECT_EQ(kdkxcom1::totprecsmemnow, 10 * 8 + 25 * 4);
    EXPECT_EQ(kdkxcom1::totpostcsmemnow, 3);
    EXPECT_EQ(kdkxcom1::maxprecsmem, 180);
    EXPECT_EQ(kdkxcom1::maxpostcsmem, 100);  // only ever raised
    EXPECT_EQ(kdkxcom1::totucmem, 0);
    kxda1c(1);
    kxcsmem(e);
    EXPECT_EQ(kdkxcom1::totprecsmemnow, 100);
    EXPECT_EQ(kdkxcom1::maxprecsmem, 180);
}

// A coefficient column shorter than NUMCS (the number comes from the model's files): the
// counters read no row past its end. Rows 1-2 are kept; coefficient 3 (3 bytes, after the
// simulation) lies past the end.
TEST_F(CoefMemory, CountersReadNoRowPastAShortColumn) {
    struct short_case {
        const char* column;
        std::int64_t pre, post;  // after the first count
    };
    const short_case cases[] = {
        {"cssize", 180, 0},
        {"csisallocated", 180, 0},
        {"cstp", 180, 0},
        {"cspostsim", 183, 0},  // counted, but not known to be a post-simulation one
    };
    for (const short_case& c : cases) {
        SCOPED_TRACE(c.column);
        model({plain, {25}, {3, false, 'y'}}, {});
        kdkxcom1::cstp(2) = 'i';
        kdkxcom1::cstp(3) = 's';
        kxbas1::usedoublec = true;
        allocate_all();
        const std::string column = c.column;
        if (column == "cssize") kdkxcom1::cssize.resize(2);
        if (column == "csisallocated") kdkxcom1::csisallocated.resize(2);
        if (column == "cstp") kdkxcom1::cstp.resize(2);
        if (column == "cspostsim") kdkxcom1::cspostsim.resize(2);
        kxcsmem(e);
        EXPECT_EQ(kdkxcom1::totprecsmemnow, c.pre);
        EXPECT_EQ(kdkxcom1::totpostcsmemnow, c.post);
        // A recount after freeing coefficient 1 (80 bytes) takes exactly those bytes off.
        kxda1c(1);
        kxcsmem(e);
        EXPECT_EQ(kdkxcom1::totprecsmemnow, c.pre - 80);
        EXPECT_EQ(kdkxcom1::totpostcsmemnow, c.post);
    }
}

TEST_F(CoefMemory, WholeModelOperations) {
    model({plain, {5, false, 'y'}, plain}, {});
    kxal1c(3);
    calls.clear();
    kxalanpc(e);
    EXPECT_EQ(calls, (calls_t{"a1"}));
    calls.clear();
    kxdaac(e);
    EXPECT_EQ(calls, (calls_t{"d1", "d3"}));
}

TEST_F(CoefMemory, StackSizes) {
    sets({5, 101, 40});
    kdkxcom1::stpostsim.set_rows(3, 'n');
    kdkxcom1::stpostsim(2) = 'y';
    qrinc1b::dmmtog = 50;
    qrinc1b::allril(2, 3, 4, e);
    kxchmmtog(e);
    EXPECT_EQ(qrinc1b::dmmtog, 40);
    EXPECT_EQ(qrinc1b::rs.size(), 40 * 2);
    kdkxcom1::stpostsim(2) = 'n';
    kxchmmtog(e);  // a set of 101 elements: unchanged
    EXPECT_EQ(qrinc1b::dmmtog, 40);
}

TEST_F(CoefMemory, LoopTableStops) {
    kxbas1::datamaniplowmem = true;
    model({plain}, {{"lp", {}, 'y', 'n', 'x'}, {"fm", {1}}});
    VT_EXPECT_STOP(kxchmemaftig(2, e), 4, "E-Expect begin or end");
    model({plain}, {{"lp", {}, 'y', 'n', 'e'}, {"fm", {1}}});
    VT_EXPECT_STOP(kxchmemaftig(2, e), 4, "E-Expect LoopDepth non-negative");
    model({plain}, {{"fm", {2}}});
    VT_EXPECT_STOP(kxchmemaftig(1, e), 4, "E-Coefficient number in CSRIG out of range");
}

namespace {

// What the calls after each statement of a low-memory pass free, worked out the plain way: every
// entry of the statement's list, in order, against a scan of every later statement.
struct plain_pass {
    const std::vector<CoefMemory::coef>& cs;
    const std::vector<CoefMemory::stmt>& sts;
    bool debug234 = false;
    std::vector<bool> allocated;
    std::vector<std::int64_t> size;  // values recorded at the last allocation (0 before the first)

    bool examined(const CoefMemory::stmt& s) const {
        const bool setlike = s.kind == "st" || s.kind == "ss";
        return s.doig == 'y' ||
               (setlike && ((s.postsim == 'n' && qrinc1::prelim) || (s.postsim == 'y' && psimmod1::postsimpass2)));
    }

    // 0 not needed later, 1 needed, 2 needed only by a WRITE to a header-array file.
    int later_use(std::int32_t c, std::size_t after) const {
        bool header = false;
        for (std::size_t g = after + 1; g < sts.size(); ++g) {
            const CoefMemory::stmt& s = sts[g];
            if (!examined(s)) continue;
            for (const std::int32_t entry : s.cs) {
                if (entry != c) continue;
                if (s.kind == "fm" || s.kind == "rd" || s.kind == "st") return 1;
                if (!debug234 && s.kind == "ds") return 1;
                if (!debug234 && s.kind == "wr") {
                    if (s.letter != 'h') return 1;
                    header = true;
                }
            }
        }
        return header ? 2 : 0;
    }

    // The calls that the statement at index i (its own coefficient first allocated) makes.
    std::vector<std::string> run(std::size_t i) {
        std::vector<std::string> calls;
        const CoefMemory::stmt& s = sts[i];
        if ((s.kind == "fm" || s.kind == "rd") && !s.cs.empty() && s.cs[0] >= 1 &&
            !allocated[static_cast<std::size_t>(s.cs[0])]) {
            allocated[static_cast<std::size_t>(s.cs[0])] = true;
            size[static_cast<std::size_t>(s.cs[0])] = cs[static_cast<std::size_t>(s.cs[0]) - 1].values;
            calls.push_back("a" + std::to_string(s.cs[0]));
        }
        if (s.kind != "fm" && s.kind != "ds" && s.kind != "st" && s.kind != "wr") return calls;
        int depth = 0;
        for (std::size_t g = 0; g <= i; ++g)
            if (sts[g].kind == "lp") depth += sts[g].letter == 'b' ? 1 : -1;
        if (depth > 0) return calls;
        std::vector<std::int32_t> work;
        for (const std::int32_t c : s.cs) {
            if (c < 1) {
                if (s.kind == "fm") break;
                continue;
            }
            if (std::find(work.begin(), work.end(), c) != work.end()) continue;
            work.push_back(c);
            const CoefMemory::coef& k = cs[static_cast<std::size_t>(c) - 1];
            if (size[static_cast<std::size_t>(c)] <= 1 || k.mapping) continue;
            const int use = later_use(c, i);
            if (use == 1) continue;
            if (use == 2) break;
            if (!allocated[static_cast<std::size_t>(c)]) continue;
            allocated[static_cast<std::size_t>(c)] = false;
            calls.push_back("d" + std::to_string(c));
        }
        return calls;
    }
};

}  // namespace

// Whole low-memory passes over random models (repeated entries, entries below 1, scalars,
// mappings, LOOPs, WRITEs to both kinds of file, statements that do not run) free what the
// plain scan of every later statement frees, statement by statement.
TEST_F(CoefMemory, LowMemoryPassesMatchAPlainScan) {
    std::mt19937 rng(7104);
    const char* kinds[] = {"fm", "fm", "fm", "rd", "st", "ss", "wr", "wr", "ds", "tr", "lp"};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        clear_memory();
        SetUp();
        kxbas1::datamaniplowmem = true;
        const std::int32_t ncs = 4 + static_cast<std::int32_t>(rng() % 30);
        std::vector<coef> cs(static_cast<std::size_t>(ncs));
        for (coef& c : cs) {
            const unsigned r = rng() % 8;
            if (r == 0) c.values = 1;
            if (r == 1) c.mapping = true;
        }
        std::vector<stmt> sts;
        int depth = 0;
        const int m = 5 + static_cast<int>(rng() % 40);
        for (int g = 0; g < m; ++g) {
            stmt s;
            s.kind = kinds[rng() % 11];
            if (s.kind == "lp") {
                // Loops well nested, and closed at the end.
                s.letter = depth > 0 && rng() % 2 == 0 ? 'e' : 'b';
                depth += s.letter == 'b' ? 1 : -1;
            } else {
                // Mostly short lists, some long ones with repeats.
                const int len = static_cast<int>(rng() % 8 == 0 ? 17 + rng() % 8 : rng() % 6);
                for (int k = 0; k < len; ++k)
                    s.cs.push_back(static_cast<std::int32_t>(rng() % static_cast<unsigned>(ncs + 2)) - 1);
                s.letter = rng() % 2 == 0 ? 'h' : 't';
            }
            s.doig = rng() % 5 == 0 ? 'n' : 'y';
            s.postsim = rng() % 2 == 0 ? 'n' : 'y';
            sts.push_back(s);
        }
        for (; depth > 0; --depth) sts.push_back({"lp", {}, 'y', 'n', 'e'});
        model(cs, sts);
        qrinc1::prelim = round % 2 == 0;
        psimmod1::postsimpass2 = round % 3 == 0;
        kxdebg::debg(234) = round % 4 == 0 ? 1 : 0;
        // Every coefficient allocated once before the pass, except now and then one.
        plain_pass plain{cs, sts, kxdebg::debg(234) != 0, std::vector<bool>(static_cast<std::size_t>(ncs) + 1, false),
                         std::vector<std::int64_t>(static_cast<std::size_t>(ncs) + 1, 0)};
        for (std::int32_t c = 1; c <= ncs; ++c) {
            if (rng() % 6 == 0) continue;
            kxal1c(c);
            plain.allocated[static_cast<std::size_t>(c)] = true;
            plain.size[static_cast<std::size_t>(c)] = cs[static_cast<std::size_t>(c) - 1].values;
        }
        for (std::size_t i = 0; i < sts.size(); ++i) {
            if (sts[i].doig != 'y') continue;
            const auto g = static_cast<std::int32_t>(i) + 1;
            calls.clear();
            kxchmembefig(g, e);
            kxchmemaftig(g, e);
            ASSERT_EQ(calls, plain.run(i)) << "statement " << g;
        }
    }
}
