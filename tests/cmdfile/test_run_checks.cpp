// LU start sizes, the consistency of the run options, what the run can do, and the counts of
// extra, closure, shock and subtotal statements.
#include "cmdfile/run_options.hpp"
#include "cmdfile_fixture.hpp"

namespace {

using RunChecks = CmdFileTest;

// Runs kxsnz over the command file held in vtcm, so a statement has to be loaded first. The sizes
// come back through the three references, and the tests start them at 0 so that an expected -1
// must have been written by the call.
void start_sizes(bool use48, std::int32_t& a, std::int32_t& b, std::int32_t& c, std::string_view caller = "kx") {
    std::string e;
    kxsnz(caller, use48, a, b, c, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, e);
}

TEST_F(RunChecks, StartSizes) {
    // One row per start-size case. A size of -1 means that no statement set it, and echo is a
    // piece of the printed text, not the whole of it.
    struct size_case {
        const char* input;
        bool use48, original;
        std::int32_t mmnz, mmnz1, mmnz2;
        const char* echo;
    };
    // One keyword can fill several sizes: MMNZ = 500000 sets all three, MMNZ1 = 300000 sets the
    // first two and leaves MMNZ2 at -1, and MMNZ2 = 400000 sets the last two. In the last row
    // MMNZ2 = 1 is dropped because the original routines are in use, so 10 fills all three.
    const size_case cases[] = {
        {"NDS = yes ;", true, false, -1, -1, -1, ""},
        {"start with MMNZ = 500000 ;", true, false, 500000, 500000, 500000,
         " (Starting with MMNZ=500000, MMNZ1=500000, MMNZ2=500000.)"},
        {"start with MMNZ1 = 300000 ;", true, false, 300000, 300000, -1,
         " (Starting with MMNZ=300000, MMNZ1=300000, MMNZ2=-1.)"},
        {"start with mmnz2 = 400000 ;", false, false, -1, 400000, 400000, "MMNZ2=400000.)"},
        {"start with MMNZ2 = 1 ;\nstart with MMNZ = 10 ;", true, true, 10, 10, 10,
         "(Ignoring \"start with mmnz2\" statement since are using original MA48 routines.)"},
    };
    std::string e;
    for (const auto& c : cases) {
        // GoogleTest calls SetUp once per test, not per row, so it is called by hand here. It has
        // to come before vtscmf, because a run fresh from SetUp counts as having no command file,
        // as the check after the loop shows.
        SetUp();
        vtscmf(true, e);
        load(c.input);
        // This is namespace-level state, so each row assigns it rather than relying on what the
        // row before left there.
        kx48or::use48orig = c.original;
        // Clearing after load leaves only the text printed by start_sizes for the echo search.
        out.clear();
        std::int32_t a = 0, b = 0, d = 0;
        start_sizes(c.use48, a, b, d);
        EXPECT_EQ(a, c.mmnz) << c.input;
        EXPECT_EQ(b, c.mmnz1) << c.input;
        EXPECT_EQ(d, c.mmnz2) << c.input;
        EXPECT_NE(out.text().find(c.echo), std::string::npos) << c.input << "\n" << out.text();
    }
    // Without a command file nothing is read.
    SetUp();
    // The statement is loaded but vtscmf(true) has not been called since SetUp, so the sizes must
    // stay at -1 in spite of the 5.
    load("start with MMNZ = 5 ;");
    std::int32_t a = 0, b = 0, d = 0;
    start_sizes(true, a, b, d);
    EXPECT_EQ(a, -1);
    vtscmf(true, e);
    load("start with MMNZ3 = 5 ;");
    // The pattern uses (.|\n)* to join the pieces because a plain dot need not match a line break
    // in every regex flavour. The number before it is 1 for a bad statement and 4 for a caller
    // that kxsnz does not know.
    VT_EXPECT_STOP(start_sizes(true, a, b, d), 1,
                   "Semantic error in Command file statement number 1(.|\n)*Unexpected statement\\.(.|\n)*"
                   "E-Unexpected \"start with\" statement");
    load("start with MMNZ2 = 5 ;");
    // The caller decides which keywords are accepted: MMNZ2 is fine for the default caller but
    // unexpected for zn.
    VT_EXPECT_STOP(start_sizes(true, a, b, d, "zn"), 1, "E-Unexpected \"start with\" statement");
    VT_EXPECT_STOP(start_sizes(true, a, b, d, "xx"), 4, "E-Unexpected CALLER: xx");
}

TEST_F(RunChecks, ProgramActionsAndOptions) {
    std::string e;
    // A program without equations.
    program_actions a;
    // pgdoeq is left unset, so kxpop has to take back the three simulation and update actions
    // requested here.
    a.pgdsim = a.pgdoud = a.doud = true;
    a.numds = 3;
    kxpop(a, false, false, false, false, false, false, ' ', e);
    EXPECT_FALSE(a.pgdoeq || a.pgdsim || a.pgdoud || a.doud);
    EXPECT_TRUE(a.echall);
    EXPECT_FALSE(a.svef);
    EXPECT_TRUE(a.pgdods);
    a = program_actions{};
    kxpop(a, false, false, false, false, false, false, 'n', e);
    EXPECT_FALSE(a.echall);
    // Displays, writes and transfers.
    a = program_actions{};
    a.numds = 3;
    kxpop(a, false, true, true, false, false, false, ' ', e);
    EXPECT_FALSE(a.pgdods);
    EXPECT_EQ(a.ndspg, 0);
    a = program_actions{};
    a.ndspg = 1;
    a.numds = 3;
    a.numdso = 4;
    a.numtr = 1;
    kxpop(a, false, false, false, false, false, false, ' ', e);
    EXPECT_FALSE(a.pgdods);
    EXPECT_TRUE(a.pgdowr);
    // The struct is not rebuilt here, so pgdowr is still true from the call above and the false
    // below must come from this call.
    a.numtr = 1;
    kxpop(a, false, false, true, false, false, false, ' ', e);
    EXPECT_FALSE(a.pgdowr);
    // A simulation of a model with complementarities must do the final updates.
    a = program_actions{};
    a.pgdoeq = a.pgdsim = a.pgdoud = a.pgdocp = true;
    // The copy is taken before either call because kxpop changes the struct it is given. The two
    // calls differ only in their fourth flag, which switches the simulation off and so lifts the
    // demand for final updates.
    program_actions b = a;
    kxpop(b, false, false, false, true, true, false, 'y', e);  // simulation = no
    EXPECT_FALSE(b.pgdsim);
    EXPECT_TRUE(b.svef);
    VT_EXPECT_STOP(kxpop(a, false, false, false, false, true, false, 'y', e), 1,
                   "You must do final updates for models containing Complementarity statements\\.(.|\n)*"
                   "E-Must do final updates when are complementarities");
    // This is the accepted combination. Each stop below changes a single argument of it, so the
    // message can be tied to that argument.
    kxcaa(false, false, false, false, false, true, 'n', 'n', e);
    VT_EXPECT_STOP(kxcaa(true, false, false, false, false, true, 'n', 'n', e), 1, "E-Aut acc and Newton incompatible");
    VT_EXPECT_STOP(kxcaa(false, false, true, false, false, true, 'n', 'n', e), 1,
                   "E-Aut acc and low memory options incompatible");
    VT_EXPECT_STOP(kxcaa(false, false, false, false, false, false, 'n', 'n', e), 1, "E-Aut acc and NUD incompatible");
    VT_EXPECT_STOP(kxcaa(false, false, false, false, false, true, 'a', 'n', e), 1,
                   "Automatic accuracy cannot be used when SUP or SSL are selected\\.(.|\n)*"
                   "E-Aut acc and SUP,SSL incompatible");
}

TEST_F(RunChecks, WhatTheRunCanDo) {
    std::string e;
    kdcdpd(0, 0, 0, 0, 0, 1, 0, 0, false, false, true, e);
    EXPECT_EQ(out.text(), "      o can carry out 1 WRITEs\n");
    out.clear();
    // A zero count drops its line: the sixth argument is 0, so no WRITEs line appears, while the
    // fifth gives 3 DISPLAYs. The comparison is exact, so the order of the lines matters too.
    kdcdpd(0, 5, 4, 5, 3, 0, 2, 2, true, true, true, e);
    EXPECT_EQ(out.text(),
              "      o can create the Equations file (for the condensed system)\n"
              "      o can produce 3 DISPLAYs\n"
              "      o can check 2 ASSERTIONs\n"
              "      o can carry out 2 TRANSFERs\n"
              "      o can carry out multi-step simulations\n");
    out.clear();
    kdcdpd(0, 0, 0, 0, 0, 0, 0, 0, false, false, false, e);
    EXPECT_EQ(out.text(), "      o can carry out no actions (as yet)\n");
    // The same empty run as above, but with the last flag true it stops instead of just reporting
    // that there is nothing to do.
    VT_EXPECT_STOP(kdcdpd(0, 0, 0, 0, 0, 0, 0, 0, false, false, true, e), 1,
                   "Stopping because are no actions to carry out\\.(.|\n)*E-No actions to carry out");
    VT_EXPECT_STOP(kdcdpd(0, 1, 1, 1, 0, 0, 0, 0, false, false, false, e), 4, "E-SKPSMD problem");
}

TEST_F(RunChecks, ExtraStatementCounts) {
    struct count_case {
        const char* input;
        std::int32_t nexst, nexss;
    };
    // A two-operand expression after the equals sign counts two subsets, while a hyphen inside
    // brackets counts one, with or without spaces around it. A plain element list counts none.
    const count_case cases[] = {
        {"xset (a1, a2) ;", 1, 0},
        {"xset big = a union b ;", 1, 2},
        {"xset dif = a - b ;", 1, 2},
        {"xset r (x1 - x5) ;", 1, 1},
        {"xset u UNION a b ;", 1, 2},
        {"xset v (p-q) ;", 1, 1},
        {"xsubset a is subset of b ;", 0, 1},
    };
    std::string e;
    for (const auto& c : cases) {
        SetUp();
        load(c.input);
        extra_statement_counts n;
        kxcexs(true, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, n, 400, kxdebg::debg, e);
        EXPECT_EQ(n.nexst, c.nexst) << c.input;
        EXPECT_EQ(n.nexss, c.nexss) << c.input;
        // The total equals sets plus subsets here because the inputs hold no other kind of extra
        // statement.
        EXPECT_EQ(n.nexig, c.nexst + c.nexss) << c.input;
    }
    // A set expression of UNIONs or INTERSECTs implies one subset per operand: the tables get
    // room for them beyond the two of nexss.
    const count_case expressions[] = {
        {"xset u = a union b union c union d union e ;", 1, 5},
        {"xset v = a intersect b intersect c ;", 1, 3},
        {"xset w=a+b+c+d ;", 1, 4},
    };
    for (const auto& c : expressions) {
        SetUp();
        load(c.input);
        extra_statement_counts n;
        kxcexs(true, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, n, 400, kxdebg::debg, e);
        EXPECT_EQ(n.nexss, 2) << c.input;
        EXPECT_EQ(n.nexig, 3) << c.input;
        // With five operands nexss stays at 2, so nexssexp must supply at least 3 more. The check
        // is a lower bound, so more room is also accepted.
        EXPECT_GE(n.nexss + n.nexssexp, c.nexss) << c.input;
    }
    // Four of the six statements enter NEXIG: the xfile, xwrite, xdisplay and xtransfer. The
    // xpostsim and NDS statements do not.
    load("xfile (new) f1 ;\nxwrite v to file f1 ;\nxdisplay v ;\nxtransfer h from file a to file b ;\n"
         "xpostsim (begin) ;\nNDS = yes ;");
    extra_statement_counts n;
    kxdebg::debg(81) = 1;
    out.clear();
    kxcexs(true, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, n, 400, kxdebg::debg, e);
    EXPECT_EQ(out.text(), "  NEXFL=1, NEXIG=4\n  NEXST=0, NEXSS=0\n  NEXWR=1, NEXDS=1\n  NEXTR=1\n");
    // The same n goes in still holding 4 and 1, so the zeros show that the counts are reset even
    // when the first flag is false.
    kxcexs(false, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, n, 400, kxdebg::debg, e);
    EXPECT_EQ(n.nexig, 0);
    EXPECT_EQ(n.nexfl, 0);
}

TEST_F(RunChecks, ClosureShocksAndSubtotals) {
    struct closure_case {
        const char* input;
        bool doclos, doshck, isfnlv;
    };
    // A shock or final_level alone sets nothing; it needs a closure, here an exogenous statement.
    // An LU file gives a closure without shocks. isfnlv is also true for RATE% and coefficient
    // shocks, but not for a plain number or values selected from a file.
    const closure_case cases[] = {
        {"NDS = yes ;", false, false, false},
        {"shock x = 1 ;", false, false, false},
        {"final_level x = 3 ;", false, false, false},
        {"exogenous x ;\nfinal_level x = 3 ;", true, true, true},
        {"use LU file a.lu ;", true, false, false},
        {"exogenous x ;\nshock x = 2 ;", true, true, false},
        {"exogenous x ;\nshock x = uniform RATE% 3 ;", true, true, true},
        {"exogenous x ;\nshock x = coefficient c ;", true, true, true},
        {"exogenous x ;\nashock x = select from coefficient c ;", true, true, true},
        {"exogenous x ;\ntshock x = select from file f ;", true, true, false},
    };
    std::string e;
    for (const auto& c : cases) {
        SetUp();
        load(c.input);
        bool a = false, b = false, d = false;
        kxclos(a, b, d, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, e);
        EXPECT_EQ(a, c.doclos) << c.input;
        EXPECT_EQ(b, c.doshck) << c.input;
        EXPECT_EQ(d, c.isfnlv) << c.input;
        // kxclos must leave no statement marked as found, or later searches for the same
        // statements would miss them.
        for (std::int32_t k = 1; k <= vtcm::ncm; ++k) EXPECT_FALSE(vtcm::is_found(k)) << c.input;
    }
    // A homogeneity simulation answers yes three times.
    SetUp();
    load("NDS = yes ;");
    // The same input gives false three times in the first row of the table, so the three true
    // results come from this setting.
    kxbas1::autohomosimtodo = 'r';
    bool a = false, b = false, d = false;
    kxclos(a, b, d, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, e);
    EXPECT_TRUE(a && b && d);
    // Subtotals count only in a simulating run with a command file; every statement stays findable.
    load("subtotal x = a ;\nsubtotal y = b ;\nexogenous x ;\nshock x = 1 ;");
    // Starting at -1 shows that the 2 is written by the call; the second call must then bring that
    // 2 down to 0.
    std::int32_t nsub = -1;
    kxcsbt(true, true, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, nsub, 400,
           kxdebg::debg, e);
    EXPECT_EQ(nsub, 2);
    kxcsbt(true, false, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, nsub, 400,
           kxdebg::debg, e);
    EXPECT_EQ(nsub, 0);
    kxclos(a, b, d, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, e);
    std::int32_t k = 0;
    for (std::int32_t want : {1, 2}) {
        // Each search moves on to the next matching statement, so the two subtotals come back as 1
        // and then 2. The later searches give 3 and 4, the positions of those statements in the
        // loaded text.
        cmgnck("subtotal", k, e);
        EXPECT_EQ(k, want);
    }
    cmgnck("exogenous", k, e);
    EXPECT_EQ(k, 3);
    cmgnck("shock", k, e);
    EXPECT_EQ(k, 4);
}

}  // namespace
