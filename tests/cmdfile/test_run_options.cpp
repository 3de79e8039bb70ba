// The general run options: defaults of an empty command file, the echo of every statement in
// its order, the refusals, and recovery mode.
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cplog.hpp"
#include "cmdfile/run_options.hpp"
#include "cmdfile_fixture.hpp"
#include "files/close_position.hpp"
#include "files/open_files.hpp"

namespace {

using RunOptions = CmdFileTest;

// The whole text is compared with the output of a read that finds no statement, so every blank and
// line end counts. The threshold shows a single-precision 0.05: the nearest float is about
// 0.0500000007, which eight significant digits print as 5.0000001E-02.
const char* const vtlu_summary =
    " \n"
    "  Using Vortane optimized version of LU decompositions\n"
    "  With this option active several old options are obsolete.\n"
    "  These options concern: Markowitz pivots, and those starting with pivots, MA48 and MA28.\n"
    " \n"
    "  Search depth for LU is set to 256\n"
    "  Column Filter threshold is set to 5.0000001E-02\n"
    "  Harwell paramter for reuse is set to -1.000000\n"
    " \n";

// The text that kxopcf may leave in e is dropped, so the tests judge a read by the settings, by
// the echo in out and by whether the program stops. The caller name is a parameter because kxopcf
// checks it: kx is accepted, and one test passes zz to provoke the stop.
void read_options(run_option_settings& s, std::string_view caller = "kx") {
    std::string e;
    kxopcf(caller, s, "<prog>", e);
}

TEST_F(RunOptions, EmptyCommandFileKeepsTheStartValues) {
    load("! nothing\n");
    run_option_settings s;
    // Values that differ from the expected ones go in first, so the checks below prove that the
    // read puts in its own start values: wtmo goes from xyz to row and chstel from ywyn to fwfn.
    // wtalls goes in as true, and it is dsalls that is checked afterwards.
    s.wtalls = true;
    s.wtmo = "xyz";
    kxchel::chstel = "ywyn";
    vtbas1_variables::logfil = "old.log";
    // Clearing after load leaves only what the read itself writes for the exact comparison.
    out.clear();
    read_options(s);
    EXPECT_EQ(out.text(), vtlu_summary);
    EXPECT_EQ(kxbas1::doasch, 'y');
    EXPECT_TRUE(kxsim_vt::usevtlu);
    EXPECT_FALSE(kxmemwf::nzshm);
    EXPECT_EQ(vtbas1_variables::logfil, "");
    // The four letters stand for sets, elements, coefficients and exact, in that order, with f for
    // fatal, w for warn and n for no. So fwfn makes discrepancies in sets and coefficients fatal,
    // warns about those in elements and leaves exact off.
    EXPECT_EQ(kxchel::chstel, "fwfn");
    EXPECT_TRUE(s.dsalls);
    EXPECT_EQ(s.wtmo, "row");
    EXPECT_TRUE(s.tlogop);
    EXPECT_FALSE(s.wrcli || s.wrsvi || s.wrcdi || s.wrsmz);
    EXPECT_EQ(kxrun1::numthreadsforsm, 1);
    EXPECT_TRUE(s.rcpu);
    EXPECT_TRUE(s.itref);
    EXPECT_TRUE(s.cpsubtotonapprox);
    // NAS on entry makes assertions "n"; NWT on entry brings Newton's method in.
    SetUp();
    load("");
    // SetUp cannot reach s, a local of this test, so it is replaced here; otherwise the values of
    // the first read would go into the second.
    s = run_option_settings{};
    s.tnas = true;
    s.nwtyes = true;
    // Cleared first, so that a true value below can only come from the read with nwtyes set.
    newtrptlog::rnwterrinit = false;
    read_options(s);
    EXPECT_EQ(kxbas1::doasch, 'n');
    EXPECT_TRUE(s.usenwt && s.nwtask && newtrptlog::rnwterrinit);
}

// Every statement that the general run options read, in their order.
const char* const every_statement =
    "simulation = no ;\n"
    "NIR = yes ;\n"
    "CPU = each ;\n"
    "EAA = no ;\n"
    "NRP = yes ; NWE = yes ; IZ1 = no ; KZ2 = yes ; DWS = yes ; TWC = yes ;\n"
    "NEQ = yes ; NDS = no ; NWR = yes ; NUD = yes ; NAS = no ;\n"
    "assertions = warn ;\n"
    "RQF = 4 ;\n"
    "display width = 100 ; display length = 20 ; display decimals = 0 ;\n"
    "DPN = yes ; D1C = yes ; DOI = yes ; NEL = yes ; NWT = yes ; SUI = yes ;\n"
    "report newton min_error = 0.5 ;\n"
    "report newton errors = subint ;\n"
    "SSL = all ; SUP = last ;\n"
    "statements to shock variable with none exogenous are ok = yes ;\n"
    "levels results = no ;\n"
    "closure information file = <cmf>-cli.txt ;\n"
    "SVI file = svi.txt ;\n"
    "condensation information file = cdi.txt ;\n"
    "submatrix nonzeros information file = smz.txt ;\n"
    "check-on-read exact = yes ;\n"
    "check-on-read sets = warn ; check-on-read elements = no ; check-on-read coefficients = yes ;\n"
    "duplicate headers = warn ;\n"
    "randomize = no ;\n"
    "set elements read style = flexible ;\n"
    "complementarity do_approx_run = yes ;\n"
    "complementarity report_state_changes = no ;\n"
    "complementarity steps_approx_run = 3 ;\n"
    "complementarity redo_steps = no ;\n"
    "complementarity redo_step_min_fraction = 0.9 ;\n"
    "complementarity state/bound_error = warn ;\n"
    "complementarity do_acc_run = no ;\n"
    "complementarity subtotals = accurate ;\n"
    "complementarity approx_as_subtot = yes ;\n"
    "auto_shocks = no ;\n"
    "structurally singular solve modified equations = yes ;\n"
    "initialise coefficients = 1.5 ;\n"
    "VortaneLU = no ;\n"
    "LU decompose transpose = yes ;\n"
    "share_memory = yes ;\n"
    "M28 = no ;\n"
    "Markowitz pivots in MA48 = yes ;\n"
    "ma48 use_original = no ;\n"
    "ma48 increase_mmnz = fast ;\n"
    "arithmetic problems = warn ;\n"
    "postsim = no ; WHS = no ; ESH = yes ;\n"
    "servants = 2 ;\n"
    "pivots modify MA48 = above ;\n"
    "pivots keep adding MA48 = yes ;\n"
    "WriteHAV2 = always ; WriteHAV3 = never ;\n"
    "homogeneity check = nominal ; homogeneity simulation = real ;\n"
    "threads = 4 ;\n";

// One statement can echo several lines (CPU = each gives two) or none. SSL, SUP, the information
// files, check-on-read, homogeneity and threads add no line, so only the settings can show their
// effect. The line about compressions in MA48A answers no statement of its own: it follows from
// share_memory = yes.
const char* const every_echo =
    " \n  (Not doing a simulation.)\n"
    " \n  (Not doing iterative refinement of solutions.)\n"
    "  [Reporting CPU times]\n"
    "  [Reporting CPU times for each action]\n"
    " \n  (Not echoing all activity.)\n"
    " \n  (Not reusing pivots.)\n"
    " \n  (Not warning how well equations are solved.)\n"
    " \n  (Not ignoring zero coefficients on step 1.)\n"
    " \n  (Keeping zero coefficients on steps 2,3 etc.)\n"
    " \n  (Doing displays and writes to terminal at all steps.)\n"
    " \n  (Writes to the terminal will be in column order.)\n"
    " \n  (Doing no equations.)\n"
    " \n  (Doing displays.)\n"
    " \n  (Doing no writes.)\n"
    " \n  (Not doing the final updates.)\n"
    " \n  (Doing assertions.)\n"
    " (Will only warn about assertion failures.)\n"
    " \n  (Requiring 4 figures accuracy.)\n"
    " \n  (Display file width set to 100.)\n"
    " \n  (Display file length set to 20.)\n"
    " \n  (0 figures after decimal place in display files.)\n"
    " \n  (New page will be started on display file only when needed.)\n"
    " \n  (Will display 1-dimensional arrays as columns.)\n"
    " \n  (\"Identical\" row messages will be suppressed in displays.)\n"
    " \n  (No element labels will be written on text files.)\n"
    " \n  (Using Newtons method.)\n"
    " \n  (Saving updated formula(initial) data.)\n"
    " (Will only report equations where Newton residual exceeds 0.5000000.)\n"
    " (Report Newton errors after each subinterval)\n"
    " \n  (\"Shock <x> = select from ..\" ok even if <x> has none exogenous.)\n"
    " \n  (Will not put levels results on Solution file.)\n"
    " (Duplicate headers on any file are not a fatal error.\n  A warning only will be issued.)\n"
    " \n  (Not randomizing at the start.)\n"
    " (Will check set elements read using flexible style syntax.)\n"
    " \n  (Will do approx run for complementarities.)\n"
    " \n  (Not reporting state changes for complementarities.)\n"
    " \n  (Approximate run will use 3 Euler steps.)\n"
    " \n  (Will not redo steps if state changes during approx run.)\n"
    " (Complmentarities: redo_step_min_fraction set at 0.9000000.)\n"
    " (State/bound errors for complementarities will not be fatal.)\n"
    " \n  (Will not do accurate run for complementarities.)\n"
    " \n  (Subtotals will be calculated on accurate run.)\n"
    " \n  (Approximate solution will be first subtotal.)\n"
    " \n  (Will not apply any automatic shocks.)\n"
    " \n  (Will solve modified equations if structurally singular.)\n"
    " \n  (Will initialise all coefficients to 1.5.)\n"
    " \n  (Using Pre Release 12 version (HSL LU + reuse of pivots).)\n"
    " \n  (Will LU decompose transpose of LHS Matrix.)\n"
    "  [Sharing memory.]\n"
    " \n  (Using MA48 routines (rather than MA28).)\n"
    " \n  (Will select Markowitz pivots in MA48.)\n"
    " \n  (Will not use original version of MA48 routines.)\n"
    " (Will do compressions in MA48A since are sharing memory.)\n"
    " (Will increase MMNZ fast in MA48.)\n"
    " \n  (Arithmetic problems will not be fatal.)\n"
    " \n  (Will NOT do postsim processing.)\n"
    " \n  (Not Writing Header arrays Sparsely.)\n"
    " \n  (Echoing Sparse Header Reads and Writes.)\n"
    " \n  (Will be a master program with 2 servants.)\n"
    " \n  (Will modify pivots for MA48\n    only if all new entries are above diagonal in permuted LHS.)\n"
    " \n  (Will keep adding to pivot set for MA48.)\n"
    " \n  (Will always write version 2 header arrays.)\n"
    " \n  (Will never write version 3 header arrays.)\n";

TEST_F(RunOptions, EveryStatementInItsOrder) {
    // The clifil check needs this name: <cmf> stands for the command file name without its .cmf
    // ending, so <cmf>-cli.txt becomes base-cli.txt.
    vtbas1_variables::cmdfil = "base.cmf";
    load(every_statement);
    run_option_settings s;
    s.offer_csshm = true;
    out.clear();
    read_options(s);
    EXPECT_EQ(out.text(), every_echo);
    EXPECT_TRUE(s.tnsm);
    EXPECT_FALSE(s.itref);
    EXPECT_TRUE(kxrun1::rcpueachact);
    EXPECT_EQ(s.ceaa, 'n');
    EXPECT_EQ(s.wtmo, "col");
    EXPECT_TRUE(s.dsalls);
    EXPECT_EQ(kxbas1::doasch, 'w');
    EXPECT_EQ(s.reqf, 4);
    EXPECT_EQ(s.dsppw, 100);
    EXPECT_EQ(s.dspdec, 0);
    EXPECT_TRUE(s.usenwt);
    EXPECT_FLOAT_EQ(newtr::nwtres, 0.5f);
    // The value subint also turns on the report at the end, but not the one for all.
    EXPECT_TRUE(newtrptlog::rnwterrsubint && newtrptlog::rnwterrend && !newtrptlog::rnwterrall);
    EXPECT_EQ(s.tssl, 'a');
    EXPECT_EQ(s.tsup, 'l');
    EXPECT_EQ(s.clifil, "base-cli.txt");
    EXPECT_TRUE(s.wrsmz);
    EXPECT_EQ(s.smzfil, "smz.txt");
    // This is sets = warn, elements = no, coefficients = yes and exact = yes, letter by letter. A
    // yes is stored as f in the first three places but as y in the last.
    EXPECT_EQ(kxchel::chstel, "wnfy");
    EXPECT_EQ(s.cpstar, 3);
    EXPECT_FLOAT_EQ(s.cpslmf, 0.9f);
    EXPECT_TRUE(s.cpskac);
    EXPECT_FALSE(s.cpsubtotonapprox);
    EXPECT_EQ(s.cpapproxassubtotset, 'f');
    EXPECT_TRUE(kxincf::incflg);
    EXPECT_FLOAT_EQ(kxincf::incfrl, 1.5f);
    EXPECT_FALSE(kxsim_vt::usevtlu);
    EXPECT_TRUE(s.stsgse);
    EXPECT_TRUE(kxmemwf::nzshm && kxmemwf::csshm);
    // No ma48 compress statement is in the list. The yes comes from sharing memory.
    EXPECT_EQ(vtbas1_variables::compressma48a, "yes");
    EXPECT_EQ(vtbas1_variables::increasemmnzratema48, "fast");
    EXPECT_FALSE(vtbas1_variables::arithmeticproblemfatal);
    EXPECT_TRUE(mslave::ismaster);
    EXPECT_EQ(mslave::numberslaves, 2);
    EXPECT_EQ(s.modifypivotinfocmffile, "above");
    EXPECT_EQ(vtbas1_variables::writehav2char, 'a');
    EXPECT_EQ(vtbas1_variables::writehav3char, 'n');
    EXPECT_EQ(kxbas1::homotypetocheck, 'n');
    EXPECT_EQ(kxbas1::autohomosimtodo, 'r');
    // threads = 4 reaches only two of the four counts; the other two stay at 1.
    EXPECT_EQ(kxrun1::numthreadsforfm, 1);
    EXPECT_EQ(kxrun1::numthreadsforsm, 4);
    EXPECT_EQ(kxrun1::numthreadsforbs, 1);
    EXPECT_EQ(kxrun1::numthreadsforud, 4);
    // This one run must mark each entry of the table, from 1 to ncm, as found. A new entry
    // therefore needs its statement in every_statement as well, or the loop fails and prints the
    // text of the entry.
    for (std::int32_t k = 1; k <= vtcm::ncm; ++k) EXPECT_TRUE(vtcm::is_found(k)) << vtcm::statement_text(k);
}

TEST_F(RunOptions, SmallerFamilies) {
    struct option_case {
        const char* input;
        const char* echo;  // a line the echo holds
    };
    // The order matters at the end: the check after the loop looks at the output left by the last
    // row, so VTLUOptimize = yes must stay last. The rows also mix the case of values (No, YES,
    // Approx) and both spellings of initialise.
    const option_case cases[] = {
        {"CPU = no ;", "  [Not reporting CPU times]\n"},
        {"VTLUOptimize = no ;", " (Not performing no simulations but optimize the LU parameters.)"},
        {"check-on-read all = yes ;", ""},
        {"initialise coefficients = No ;", " (Will not initialise coefficients.)"},
        {"initialize coefficients = YES ;", " (Will initialise all coefficients to zero.)"},
        {"VortaneLU = yes ; structurally singular solve modified equations = yes ;",
         "%%W-solving modified equations not implemented for new LU algorithm.\n     The option will be ignored."},
        {"VortaneLU = no ; share_memory yes ; share_memory no_coeff ;", "  [Sharing memory, but coefficients do not.]"},
        {"complementarity subtotals = Approx ;", " (Subtotals will be calculated on approximate run.)"},
        {"complementarity do_approx_run = no ;", ""},
        {"VTLUOptimize = yes ;", " (Performing no simulations but optimize the LU parameters.)"},
    };
    for (const auto& c : cases) {
        // The test framework calls SetUp once per test, not once per row, so it is called by hand
        // to keep one row's statements and shared variables out of the next.
        SetUp();
        load(c.input);
        run_option_settings s;
        s.offer_csshm = true;
        out.clear();
        read_options(s);
        EXPECT_NE(out.text().find(c.echo), std::string::npos) << c.input << "\n" << out.text();
    }
    EXPECT_EQ(out.text().find("Search depth"), std::string::npos);  // the optimising run has no summary
    SetUp();
    load("check-on-read all = yes ;");
    run_option_settings s;
    read_options(s);
    // all = yes fills the places for sets, elements and coefficients and leaves exact at n.
    EXPECT_EQ(kxchel::chstel, "fffn");
    SetUp();
    // Without an approximate run there is nothing to take subtotals from, so the flag, which is
    // true after an empty command file, must come out false.
    load("complementarity do_approx_run = no ;");
    read_options(s);
    EXPECT_FALSE(s.cpsubtotonapprox);
    SetUp();
    // With the new LU active, the M28 and ma48 statements have no effect: use48 stays true
    // although M28 = yes asks for MA28, and table entries 2 and 3 stay unmarked.
    load("VortaneLU = yes ; M28 = yes ; ma48 compress = few ;");
    s = run_option_settings{};
    read_options(s);
    EXPECT_TRUE(s.use48);
    EXPECT_FALSE(vtcm::is_found(2));
    EXPECT_FALSE(vtcm::is_found(3));
    SetUp();
    // A servant ignores the servants statement and always writes its own log.
    load("servants = 1 ;");
    // The servant flag and its log name must be in place before the read, which then takes the log
    // name from here. tlogop = false shows that the log is opened even when that setting is off.
    mslave::isslave = true;
    mslave::thisslavelogfile = path("servant.log");
    s.tlogop = false;
    read_options(s);
    EXPECT_FALSE(mslave::ismaster);
    EXPECT_FALSE(vtcm::is_found(1));
    EXPECT_EQ(vtbas1_variables::logfil, path("servant.log"));
    char logch = ' ';
    std::int32_t logun = 0;
    std::string e;
    vtlog(logch, logun, e);
    EXPECT_EQ(logch, 'b');
    // The log is switched off before its unit is closed, so nothing more is written to a closed
    // unit. It is closed with keep because the file is read back next.
    vtslog(false, 0, "b", e);
    clseq(logun, "keep", e);
    EXPECT_NE(read_file(dir / "servant.log").find("This VORTANE log file was created"), std::string::npos);
}

struct refusal {
    // Each input is a whole command file. Where a rule is about two statements, both are in it on
    // lines of their own.
    const char* input;
    // The part (.|\n)* between two messages lets other lines stand between them but still demands
    // their order: first the explanation, then the closing E- line.
    const char* regex;
};

TEST_F(RunOptions, RefusalsStopWithTheirTexts) {
    // The numeric rows sit just outside the limits: 69 and 201 for a width of 70 to 200, 19 for a
    // length of at least 20, 11 for 0 to 10 decimals. The test of every statement covers accepted
    // edges, such as length 20, 0 decimals and a fraction of 0.9.
    const refusal cases[] = {
        {"log file = a.log ;\nlog only = b.log ;",
         "\"LOG FILE =\" and \"LOG ONLY =\" cannot both occur\\.(.|\n)*E-Unexpected input in non-recovery mode"},
        {"display width = 69 ;", "Display width must be between 70 and 200\\.(.|\n)*E-Unexpected input"},
        {"display width = 201 ;", "Display width must be between 70 and 200"},
        {"display length = 19 ;", "Display length must be at least 20\\."},
        {"display decimals = 11 ;", "Display decimals must be between 0 and 10\\."},
        {"check-on-read exact = warn ;",
         "\"check-on-read exact = warn ;\" is not allowed\\.(.|\n)*E-Unexpected check-on-read statement"},
        {"check-on-read all = no ;\ncheck-on-read sets = warn ;",
         "cannot have any \"check-on-read coeff\\|sets\\|elem\" ones\\.(.|\n)*E:Check-on-read problem"},
        {"initialise coefficients = abc ;",
         "Problem interpreting \"INITIALISE COEFFICIENTS =\" statement\n *since \"abc\" does not represent a real"},
        {"initialise coefficients = 1 ;\ninitialize coefficients = 2 ;", "cannot both occur"},
        {"complementarity steps_approx_run = 0 ;", "E-Must be at least 1 Euler step in approx run"},
        {"complementarity redo_step_min_fraction = 0.95 ;",
         "redo_step_min_fraction value must be between zero and 0\\.9\\.(.|\n)*E-Unexpected redo_step_min_fraction"},
        {"complementarity subtotals = final ;", "Invalid statement \"COMPLEMENTARITY SUBTOTALS = final\""},
        {"VortaneLU = no ;\nshare_memory yes ;\nshare_memory = no ;",
         "not both allowed\\.(.|\n)*E-Problem with share_memory statements"},
        {"CPU = yes ;\nNSC = yes ;", "are no longer available\\.(.|\n)*E-NSC/NSE statements no longer available"},
        {"NDS = yes ;\nNDS = no ;", "E-Repeated command not allowed here"},
    };
    std::string e;
    for (const auto& c : cases) {
        SetUp();
        load(c.input);
        // With recovery on, a refused statement would be reported and skipped, and the read would
        // go on instead of stopping.
        vtsrec(false, e);  // as in a run from a command file
        run_option_settings s;
        VT_EXPECT_STOP(read_options(s), 1, c.regex) << c.input;
    }
    run_option_settings s;
    // A wrong caller name stops with 4, while refused user input stops with 1.
    VT_EXPECT_STOP(read_options(s, "zz"), 4, "E-Unexpected CALLER");
}

TEST_F(RunOptions, LogStatementRefusals) {
    std::string e;
    load("log file = yes ;");
    // The value yes asks for a log named after the command file, which works only if that name
    // ends in .CMF. run7.txt does not, so the statement is refused. The name still applies to the
    // log only statement below.
    vtbas1_variables::cmdfil = "run7.txt";
    run_option_settings s;
    VT_EXPECT_STOP(read_options(s), 1,
                   "\"log file = yes ;\" statement not allowed\n *because Command file name does not end with "
                   "\".CMF\"\\.(.|\n)*E-\"Log=yes\" problem");
    load("log only = yes ;");
    VT_EXPECT_STOP(read_options(s), 1, "\"log only = yes ;\" statement not allowed");
    // A log already opened from the command line.
    load("log file = x.log ;");
    s.tlogop = false;
    std::int32_t u = 0;
    bool opened = false;
    vtuni2("new", u, "LOGUN ", e);
    opflpn(u, path("cl.log"), "new", "formatted", opened, e);
    // The refusal depends on a log that is really open, so the test gives up here if the file
    // could not be opened.
    ASSERT_TRUE(opened);
    vtslog(true, u, "b", e);
    VT_EXPECT_STOP(read_options(s), 1,
                   "LOG file command invalid since a log file is already open\\.\\.(.|\n)*E-Log command invalid");
}

TEST_F(RunOptions, RecoveryModeGoesOnWithTheNextStatement) {
    std::string e;
    // Good and bad statements alternate. The width 69 is refused and dsppw stays at its default of
    // 132, the length 30 is taken, abc leaves incflg false, and threads = 2 after the last refusal
    // proves that the read went on to the end.
    load("display width = 69 ;\ndisplay length = 30 ;\ninitialise coefficients = abc ;\nthreads = 2 ;");
    vtsrec(true, e);
    run_option_settings s;
    read_options(s);
    EXPECT_EQ(s.dsppw, 132);
    EXPECT_EQ(s.dsppl, 30);
    EXPECT_FALSE(kxincf::incflg);
    EXPECT_EQ(kxrun1::numthreadsforsm, 2);
    EXPECT_NE(out.text().find("Display width must be between 70 and 200"), std::string::npos);
}

}  // namespace
