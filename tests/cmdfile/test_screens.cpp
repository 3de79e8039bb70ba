// The options screen, the display options screen and their help, run in a model-like program
// fed by Stored-input files or through a pipe; the verbal description in process.
#include <sys/wait.h>

#include <sstream>

#include "cmdfile/verbal_description.hpp"
#include "cmdfile_fixture.hpp"
#include "support/run_program.hpp"
#include "support/scripted_terminal.hpp"

namespace {

using vt_test::run_result;

// Each test runs the driver as a separate process in the test's directory and judges it by its
// exit code and output. After the screens the driver prints its settings as lines such as "=
// reqf=0", so a run that stops inside a screen shows none of them. The same wrong answer behaves
// differently by source: from a Stored-input file it stops the run with code 1, while through the
// pipe the question is asked again.
class Screens : public CmdFileTest {
protected:
    // The driver with the answers in a Stored-input file (-sti).
    run_result stored(const std::string& answers) {
        // The plain name on the command line finds this file because the driver is started in the
        // same directory.
        write_file("run.sti", answers);
        return run({"-sti", "run.sti"}, {}, false);
    }
    // The driver with the answers typed (through a pipe): recovery mode.
    run_result typed(const std::string& answers) { return run({}, answers, true); }

    // Both helpers above come here. pipe decides whether answers are fed to the driver as typed
    // input; for a Stored-input run answers is empty and the words name the file.
    run_result run(const std::vector<std::string>& words, const std::string& answers, bool pipe) {
        vt_test::run_options o;
        o.typed = answers;
        o.pipe = pipe;
        o.env = {"VT_FAST_RETRY=1"};
        return vt_test::run_program(VT_SCREENS_DRIVER, dir, words, o);
    }
};

// This is a plain substring search, so a short text can match a longer one: "= nsint=1" would also
// be found in "= nsint=10". The tables avoid that by adding the line end to each setting.
bool has(const run_result& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

// Tables whose every row is a whole run: the sanitizer build runs a sample of the rows.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t row_stride = 4;
#else
// A stride of 1 runs each row. With 4, only rows 0, 4, 8 and so on are run, so a row's place in
// its table decides whether the sanitizer build sees it.
constexpr std::size_t row_stride = 1;
#endif

// The line ends are dropped, and a line end at the very end of the text adds no empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// The lines from the first that holds `from` to the first after it that holds `to`, both kept.
std::string block(const std::string& text, const std::string& from, const std::string& to) {
    // If either text is not found the result is empty, so the caller's comparison fails and shows
    // it.
    const std::size_t a = text.find(from);
    if (a == std::string::npos) return {};
    // When from is on the first line, rfind returns npos, and npos + 1 wraps round to 0, the start
    // of the text. Otherwise this is the place just after the previous line end.
    const std::size_t s = text.rfind('\n', a) + 1;
    // The search starts at a, so an earlier occurrence of to, before from, is passed over.
    const std::size_t b = text.find(to, a);
    if (b == std::string::npos) return {};
    return text.substr(s, text.find('\n', b) - s + 1);
}

// ---- the options screen ---------------------------------------------------------------------

TEST_F(Screens, FirstScreenAsDrawn) {
    // The one empty line is the answer that ends the screen, so nothing is changed before the
    // settings are printed.
    const run_result r = stored("\n");
    ASSERT_EQ(r.code, 0) << r.out;
    // Each line of the terminal starts with one blank of its own.
    const std::string golden =
        "  ++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n"
        " \n"
        " \n"
        "                    KELDO-GENERATED PROGRAM OPTIONS\n"
        "               ( --> indicates those in effect )\n"
        " \n"
        "       BAT Run in batch          --> STI Take inputs from a Stored-input file\n"
        "       BPR Brief prompts             SIF Store inputs on a file\n"
        "       LOG Output to log file        ASI Add to incomplete Stored-input file\n"
        "                                     CMF Take inputs from a Command file\n"
        "       EAA Echo all activity           SVX Select variables on XAC file (later)\n"
        "   --> CPU Report CPU times            RQF Required figures agreement (extrap)\n"
        "       NRP Don't reuse pivots        NIR Don't do solution iterative refinement\n"
        "                                 --> IZ1 Ignore zero coefficients in step 1\n"
        "                                     KZ2 Keep zero coefficients in steps 2,3 etc\n"
        "       NEQ Do no equations           NWE Don't warn how well equations solved\n"
        "       NDS Do no displays            SSI Several subintervals; extrap after each\n"
        "       NWR Do no writes              M28 Use MA28 routines (rather than MA48)\n"
        "       NAS Do no assertions          SUI Save updated formula(initial) data\n"
        "       NUD Do no final updates              Extra Options Screen\n"
        "       NSM Don't do simulation              --------------------\n"
        "       NWT Use Newton's method      DTO Display, Terminal/Text write Options\n"
        "       CR  Check-on-read options\n"
        " \n"
        "  Select an option   :  <opt>      Deselect an option      : -<opt>\n"
        "  Help for an option : ?<opt>      Help on all options     : ??\n"
        "  Redisplay options  : /           Finish option selection : Carriage return\n";
    const std::string drawn = block(r.out, "++++++", "Carriage return");
    EXPECT_EQ(drawn, golden) << r.out;
    // The limit of 80 includes the blank that the terminal puts in front of each line.
    for (const std::string& l : lines_of(drawn)) EXPECT_LE(l.size(), 80u) << l;
    // An empty line returns every entry value.
    for (const char* s : {"= reqf=0", "= rcpu=y", "= rupiv=y", "= itref=y", "= nsint=1", "= dspdec=6", "= dsppw=132",
                          "= dsppl=58", "= chstel=wfnn", "= wtmo=row", "= wrnens=y", "= dspanp=n", "= d1drow=y",
                          "= use48=y", "= dspoim=n", "= neltx=n", "= dsalls=n", "= wtalls=n", "= kzc1=n", "= ceaa=\n",
                          "= iscmdf=n", "= debg=\n"})
        EXPECT_TRUE(has(r, s)) << s << "\n" << r.out;
}

TEST_F(Screens, EachCodeGivesItsSettingAndMessage) {
    // answers leaves out the empty line that ends the screen; the loop adds it. A message may
    // stand anywhere in the output, but a setting must fill its line to the end.
    struct code_case {
        const char* answers;
        std::vector<std::string> messages;
        std::vector<std::string> settings;
    };
    // Only the first three letters of a code count, in either case, so Kz2xyz acts as KZ2. Some
    // settings hold the opposite of the code: iz1 ignores zeros and so gives kzc1=n, and m28 gives
    // use48=n. Deselecting any of the check-on-read codes goes back to wfnn, even -crf after crw.
    // A second deb replaces the first list, so 5 and then 7 leaves only 7.
    const std::vector<code_case> cases{
        {"eaa\n", {"Echoing all activity"}, {"ceaa=y"}},
        {"-eaa\n", {"Not echoing all activity"}, {"ceaa=n"}},
        {"iz1\n", {"Ignoring zero coefficients in step 1"}, {"kzc1=n"}},
        {"-iz1\n", {"Not ignoring zero coefficients in step 1"}, {"kzc1=y"}},
        {"KZ2\n-kz2\n", {"Keeping zero coefficients in steps 2,3 etc", "Not keeping zero coefficients in steps 2,3 etc"},
         {"kzc2=n"}},
        {"Kz2xyz\n", {"Keeping zero coefficients in steps 2,3 etc"}, {"kzc2=y"}},
        {"-cpu\n", {"Not reporting CPU times"}, {"rcpu=n"}},
        {"svx\n", {"Selecting variables on SLX file (later)"}, {"svslx=y"}},
        {"neq\nnds\nnwr\nnud\nnsm\nnas\n",
         {"Not doing equations", "Not doing displays", "Not doing writes", "Not doing updates",
          "Not doing simulation", "Not checking assertions"},
         {"tneq=y", "tnds=y", "tnwr=y", "tnud=y", "tnsm=y", "tnas=y"}},
        {"nds\n-nds\n-nas\n", {"Doing displays", "Will check assertions"}, {"tnds=n", "tnas=n"}},
        {"rqf\n5\n", {"Input number of figures required", "Default figures of accuracy changed"}, {"reqf=5"}},
        {"rqf\n-3\n", {"Default figures of accuracy changed"}, {"reqf=0"}},
        {"rqf\n5\n-rqf\n", {"Not changing default figures of accuracy"}, {"reqf=0"}},
        {"nir\nnrp\n", {"Not doing iterative refinement", "Not reusing pivots"}, {"itref=n", "rupiv=n"}},
        {"nir\n-nir\n-nrp\n", {"Doing iterative refinement", "Reusing pivots"}, {"itref=y", "rupiv=y"}},
        {"nwe\n", {"Warnings will not be given re how well equations are solved"}, {"wrnens=n"}},
        {"ssi\n4\n", {"How many subintervals?", "More than one subinterval"}, {"nsint=4"}},
        {"ssi\n4\n-ssi\n", {"Only one subinterval"}, {"nsint=1"}},
        {"m28\n", {"Will use MA28 routines to solve equations"}, {"use48=n"}},
        {"m28\n-m28\n", {"Will use MA48 routines to solve equations"}, {"use48=y"}},
        {"nwt\n", {"Will use Newton's method to solve equations"}, {"usenwt=y"}},
        {"sui\n-sui\n", {"Not saving updated values of data initialised via formula(initial)s"}, {"suvfi=n"}},
        {"sui\n", {"Saving updated values of data initialised via formula(initial)s"}, {"suvfi=y"}},
        {"crn\n", {"Check-on-read turned off"}, {"chstel=nnnn"}},
        {"crf\n", {"Check-on-read discrepancies are fatal"}, {"chstel=fffn"}},
        {"crw\n", {"Check-on-read discrepancies generate warnings"}, {"chstel=wwwn"}},
        {"crw\n-crf\n", {"Check-on-read reverts to the default checks"}, {"chstel=wfnn"}},
        {"?crn\n",
         {" There are several options related to how check-on-read", "  discrepancies are treated.",
          "     CRF       Check-on-read discrepancies are fatal"},
         {"chstel=wfnn"}},
        {"cr\n", {"    Option      Meaning", "     CRN       No check-on-read (ie, turned off)"}, {"chstel=wfnn"}},
        {"-cmf\n", {"Not taking inputs from a Command file"}, {"iscmdf=n"}},
        {"deb\n2\n5 7\n", {"Setting DEBUG options", "Debug options selected"}, {"debg= 5 7"}},
        {"deb\n1\n5\ndeb\n1\n7\n", {"Debug options selected"}, {"debg= 7"}},
        {"bpr\n", {"Brief prompts"}, {"reqf=0"}},
    };
    for (std::size_t k = 0; k < cases.size(); k += row_stride) {
        const code_case& c = cases[k];
        const run_result r = stored(std::string(c.answers) + "\n");
        EXPECT_EQ(r.code, 0) << c.answers << r.out;
        for (const std::string& m : c.messages) EXPECT_TRUE(has(r, m)) << c.answers << m << "\n" << r.out;
        for (const std::string& s : c.settings) EXPECT_TRUE(has(r, "= " + s + "\n")) << c.answers << s << "\n" << r.out;
        // No redraw after a code.
        EXPECT_EQ(r.out.find("OPTIONS", r.out.find("Carriage return")), std::string::npos) << c.answers;
    }
}

// rqf takes the 3 as its number, the slash asks for the redraw and the last empty line ends the
// screen. RQF is marked because its number was changed, and CR because crf was chosen, although
// neither is a plain on or off option.
TEST_F(Screens, MarksShowAfterARedraw) {
    const run_result r = stored("nwt\neaa\nkz2\ncrf\nrqf\n3\n/\n\n");
    ASSERT_EQ(r.code, 0) << r.out;
    // The inner search finds the echo of the slash and the outer one the next title, so the marks
    // are looked for in the second drawing only. Without a redraw the position would be npos, and
    // substr would throw and fail the test.
    const std::string second = r.out.substr(r.out.find("KELDO-GENERATED PROGRAM OPTIONS", r.out.find(" /\n")));
    for (const char* line : {"   --> EAA Echo all activity           SVX", "   --> CPU Report CPU times      -->   RQF",
                             "                                 --> KZ2 Keep", "   --> NWT Use Newton's method ",
                             "   --> CR  Check-on-read options"})
        EXPECT_NE(second.find(line), std::string::npos) << line << "\n" << second;
}

TEST_F(Screens, RetiredCodesStopTheRun) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"nax\n", {"E-Option NAX no longer supported"}},
        {"-NAX\n", {"E-Option NAX no longer supported"}},
        {"nsc\n",
         {" %% The options NSC and NSE are no longer available.", "See section 14.4 of the Release 8 version of VTD-3.",
          "E-Options NSC/NSE no longer available", "ROUTINE:KXCOP"}},
        {"-nse\n", {"E-Options NSC/NSE no longer available"}},
        {"?nsc\n", {" %% The options NSC and NSE are no longer available.", "ROUTINE:KXHOP"}},
    };
    // These answers need no empty line at the end, because the run stops at the code itself.
    // Selecting and deselecting a retired code stop alike; asking for help on one stops too, but
    // the message names another routine.
    for (const auto& [answers, texts] : cases) {
        const run_result r = stored(answers);
        EXPECT_EQ(r.code, 1) << answers << r.out;
        for (const std::string& t : texts) EXPECT_TRUE(has(r, t)) << answers << t << "\n" << r.out;
        // The settings are printed after the screen ends, so their absence shows that the run
        // stopped inside it.
        EXPECT_FALSE(has(r, "= reqf")) << answers;
    }
}

TEST_F(Screens, InvalidCodesStopInBatchAndAskAgainWhenTyped) {
    // The blank before cpu is not skipped, which makes the code invalid. cr and deb can be
    // selected but not deselected, and cmf belongs to the options screen, so the display options
    // screen refuses it.
    for (const char* answers : {"xyz\n", " cpu\n", "-cr\n", "-deb\n", "dto\ncmf\n"}) {
        const run_result r = stored(answers);
        EXPECT_EQ(r.code, 1) << answers << r.out;
        EXPECT_TRUE(has(r, "Invalid option code")) << answers << r.out;
        EXPECT_TRUE(has(r, "E-Unexpected input in non-recovery mode")) << answers << r.out;
    }
    const run_result r = typed("xyz\n cpu\nnwt\n\n");
    EXPECT_EQ(r.code, 0) << r.out;
    const std::string after = r.out.substr(r.out.find(" xyz\n"));
    // A result of 0 means that the text starts right at the echo of xyz, so nothing, not even a
    // redraw, may come between refusal, prompt and next answer. The echo of " cpu" has two blanks,
    // one from the terminal and one typed.
    EXPECT_EQ(after.find(" xyz\n \n  Invalid option code\n Your selection >\n  cpu\n \n  Invalid option code\n Your "
                         "selection >\n nwt\n"),
              0u)
        << r.out;
    EXPECT_TRUE(has(r, "= usenwt=y\n")) << r.out;
    // End of input at the prompt ends the run, never a loop.
    const run_result eof = typed("nwt\n");
    EXPECT_NE(eof.code, 0) << eof.out;
}

TEST_F(Screens, CommandFileTypedAfterAMissingOne) {
    write_file("good.cmf", "NDS = yes ;\n");
    // The n answers the question that follows the failed open and leads back to the prompt, where
    // cmf is given again. No empty line follows good.cmf: a command file that opens ends the
    // screen by itself.
    const run_result r = typed("cmf\nmissing.cmf\nn\ncmf\ngood.cmf\n");
    EXPECT_EQ(r.code, 0) << r.out;
    for (const char* t : {"\n  Command file to use\n", "Unable to open command file\n Your selection >\n cmf\n",
                          " (Taking inputs from a command file.)", "= iscmdf=y\n", "= cmdfil=good.cmf\n"})
        EXPECT_TRUE(has(r, t)) << t << "\n" << r.out;
    // Only with LOG in effect at the terminal is the terminal-and-log question asked.
    EXPECT_FALSE(has(r, "just to the log file")) << r.out;
    // The l answers the extra question and sends the output just to the log file. That is why the
    // question and the settings are looked for in run.log and not in the driver's own output.
    const run_result logged = typed("log\nrun.log\ncmf\nl\ngood.cmf\n");
    EXPECT_EQ(logged.code, 0) << logged.out;
    const std::string log = read_file(dir / "run.log");
    EXPECT_NE(log.find("just to the log file"), std::string::npos) << logged.out << log;
    EXPECT_NE(log.find("= iscmdf=y"), std::string::npos) << log;
    // With BAT in effect the question is not asked.
    const run_result batch = typed("log\nrun2.log\nbat\ncmf\ngood.cmf\n");
    EXPECT_EQ(batch.code, 0) << batch.out;
    EXPECT_EQ(read_file(dir / "run2.log").find("just to the log file"), std::string::npos) << batch.out;
    EXPECT_NE(read_file(dir / "run2.log").find("= iscmdf=y"), std::string::npos) << batch.out;
}

// ---- the display options screen -------------------------------------------------------------

TEST_F(Screens, DisplayOptionsScreen) {
    // The first empty line leaves the display options screen and the second leaves the options
    // screen, so a run that enters dto needs both.
    const run_result first = stored("dto\n\n\n");
    ASSERT_EQ(first.code, 0) << first.out;
    const std::string golden =
        "  ++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n"
        " \n"
        " \n"
        "               DISPLAY/TERMINAL/TEXT FILE OPTIONS\n"
        "               ( --> indicates those in effect )\n"
        " \n"
        "  \n"
        "         DWS Displays, terminal writes at all steps of a multi-step sim\n"
        "         TWC Terminal writes in column order\n"
        "         DPW Change page width of display file\n"
        "         DPL Change page length of display file\n"
        "         DDC Change number of figures after decimal point in displays\n"
        "     --> DPN New page in display files only if needed\n"
        "         D1C In display files, show 1-dimensional array as a column\n"
        "         DOI In display files, omit \"identical\" row messages\n"
        "         NEL No element labels on ROW_ORDER or COL_ORDER text files\n"
        " \n"
        "   Select an option   :  <opt>      Deselect an option      : -<opt>\n"
        "   Help for an option : ?<opt>      Help on all options     : ??\n"
        "   Redisplay options  : /           Return to other Options : Carriage return\n";
    // Both screens begin with the same line of plus signs, so the search starts at the echo of dto
    // to pass over the first one. The expected text goes through block too, so that both are cut
    // at the same places.
    EXPECT_EQ(block(first.out.substr(first.out.find(" dto\n")), "++++++", "Return to other Options"),
              block(golden, "++++++", "Return to other Options"))
        << first.out;
    // The options screen draws itself again on the return.
    EXPECT_NE(first.out.find("KELDO-GENERATED PROGRAM OPTIONS", first.out.find("Return to other Options")),
              std::string::npos);

    struct dto_case {
        const char* answers;
        std::vector<std::string> messages;
        std::vector<std::string> settings;
    };
    // The accepted edges are here: widths 70 and 200, length 20, and 0 and 10 decimals. Each reset
    // must give back the default, 132, 58 or 6. Two settings run opposite to their codes: -dpn
    // gives dspanp=y, a new page for each coefficient, and d1c gives d1drow=n. DWS sets two flags
    // at once.
    const std::vector<dto_case> cases{
        {"dpw\n70\n", {"(Current value is 132.)", "Display page width changed to 70"}, {"dsppw=70"}},
        {"dpw\n200\n-dpw\n", {"Resetting display page width to its default value of 132"}, {"dsppw=132"}},
        {"dpl\n20\n", {"(Current value is 58.)", "Display page length changed to 20"}, {"dsppl=20"}},
        {"dpl\n20\n-dpl\n", {"Resetting display page length to its default value of 58"}, {"dsppl=58"}},
        {"ddc\n0\n", {"Resetting number of figures after decimal point indisplays to 0"}, {"dspdec=0"}},
        {"ddc\n10\n-ddc\n", {"Resetting number of figures after decimal point in displays to 6"}, {"dspdec=6"}},
        {"DWS\n", {"Doing displays and terminal writes at all steps"}, {"dsalls=y", "wtalls=y"}},
        {"twc\n", {"Terminal writes will be in column order"}, {"wtmo=col"}},
        {"twc\n-twc\n", {"Terminal writes will be in row order"}, {"wtmo=row"}},
        {"-dpn\n", {"Each coefficient displayed will start on a new page"}, {"dspanp=y"}},
        {"d1cxyz\n", {"Any one dimensional array will be displayed as a column"}, {"d1drow=n"}},
        {"doi\n", {"\"Identical\" messages will be not be given in displays"}, {"dspoim=y"}},
        {"nel\n", {"Element labels will be not written onROW_ORDER or COL_ORDER text files"}, {"neltx=y"}},
        {"nel\n-nel\n", {"Element labels will be written onROW_ORDER or COL_ORDER text files."}, {"neltx=n"}},
    };
    for (std::size_t k = 0; k < cases.size(); k += row_stride) {
        const dto_case& c = cases[k];
        // The two line ends after the answers leave the display options screen and then the
        // options screen.
        const run_result r = stored(std::string("dto\n") + c.answers + "\n\n");
        EXPECT_EQ(r.code, 0) << c.answers << r.out;
        for (const std::string& m : c.messages) EXPECT_TRUE(has(r, m)) << c.answers << m << "\n" << r.out;
        for (const std::string& s : c.settings) EXPECT_TRUE(has(r, "= " + s + "\n")) << c.answers << s << "\n" << r.out;
    }
    // Marks after a redraw: each line from its own flag.
    const run_result marks = stored("dto\ndpl\n30\n/\n\n\n");
    // The text is cut at the echo of the slash, since the first drawing shows DPL without a mark.
    // Only the length was changed, so DPW must stay unmarked.
    const std::string redrawn = marks.out.substr(marks.out.find(" /\n"));
    EXPECT_NE(redrawn.find("     --> DPL Change page length"), std::string::npos) << redrawn;
    EXPECT_NE(redrawn.find("         DPW Change page width"), std::string::npos) << redrawn;
    // Numbers out of range are refused: the run stops in batch, and the question comes again
    // when typed.
    const std::vector<std::pair<std::string, std::string>> refused{
        {"dpw\n69\n", " is lower than expected."}, {"dpw\n201\n", " is larger than expected."},
        {"dpl\n19\n", " Your response must be greater than or equal to 20."}, {"ddc\n11\n", " is larger than"}};
    // With the stride of 4 only the first of the four rows would run. A step of 2 keeps rows 0 and
    // 2, one for the width and one for the length.
    for (std::size_t k = 0; k < refused.size(); k += row_stride == 1 ? 1 : 2) {
        const auto& [answers, text] = refused[k];
        const run_result r = stored("dto\n" + answers);
        EXPECT_EQ(r.code, 1) << answers << r.out;
        EXPECT_TRUE(has(r, text)) << answers << r.out;
    }
    // The width refuses 69 and 201 and takes 70, the length refuses 19 and takes 25, and xyz is
    // then refused as a code. The two empty lines leave the two screens.
    const run_result again = typed("dto\ndpw\n69\n201\n70\ndpl\n19\n25\nxyz\n\n\n");
    EXPECT_EQ(again.code, 0) << again.out;
    for (const char* t : {"Please input the integer again.", "Display page width changed to 70",
                          "Please enter your response again.", "Display page length changed to 25",
                          "Invalid option code", "= dsppw=70\n", "= dsppl=25\n"})
        EXPECT_TRUE(has(again, t)) << t << "\n" << again.out;
}

// ---- help -----------------------------------------------------------------------------------

struct help_topic {
    // This is typed after the question mark and may be longer than the code itself: nwtxyz must
    // give the help of NWT.
    const char* code;
    // The number of lines in the help, from the one after the echo up to the next prompt.
    int nmes;
    std::vector<int> refs;  // first lines of the references
};

// The lines written for each "?code" answer: from the echo of the answer to the next prompt.
std::vector<std::vector<std::string>> help_blocks(const std::string& out, const std::vector<help_topic>& topics,
                                                  bool display_screen) {
    std::vector<std::vector<std::string>> r;
    const std::vector<std::string> lines = lines_of(out);
    // The position only moves forward, so the topics must be listed in the order in which they
    // were typed. If an echo is not found, the position runs to the end, and that topic and those
    // after it get empty blocks.
    std::size_t at = 0;
    for (const help_topic& t : topics) {
        while (at < lines.size() && lines[at] != std::string(" ?") + t.code) ++at;
        std::vector<std::string> b;
        // The loop first steps over the echo, and the line with the prompt is not kept.
        for (++at; at < lines.size() && lines[at].find("Your selection >") == std::string::npos; ++at)
            b.push_back(lines[at]);
        if (display_screen && !b.empty()) b.pop_back();  // the display screen's prompt starts with a new line
        r.push_back(b);
    }
    return r;
}

// The blocks are checked by position, so the line count is settled before any line is looked at. A
// failed ASSERT leaves only this function: the calling test goes on with its own checks.
void check_topics(const run_result& r, const std::vector<help_topic>& topics, bool display_screen) {
    const auto blocks = help_blocks(r.out, topics, display_screen);
    for (std::size_t k = 0; k < topics.size(); ++k) {
        const help_topic& t = topics[k];
        const std::vector<std::string>& b = blocks[k];
        // This guards the direct indexing below, which would read past the end of a block that is
        // too short.
        ASSERT_EQ(static_cast<int>(b.size()), t.nmes) << t.code << "\n" << r.out;
        EXPECT_NE(b[1].find("============== "), std::string::npos) << t.code;
        for (const std::string& l : b) EXPECT_LE(l.size(), 80u) << t.code << ": " << l;
        for (int line = 4; line <= t.nmes; ++line) {
            const std::string& l = b[static_cast<std::size_t>(line - 1)];
            bool is_ref = false, is_cont = false;
            for (int f : t.refs) {
                is_ref = is_ref || line == f;
                is_cont = is_cont || line == f + 1;
            }
            // rfind with position 0 tests whether the line starts with the text. Body text has a
            // fixed indentation, the bracket of a reference stands one column further in, and its
            // continuation one further still. Body and continuation lines may also be blank.
            if (is_ref) EXPECT_EQ(l.rfind("            [", 0), 0u) << t.code << " line " << line << ": " << l;
            else if (is_cont)
                EXPECT_TRUE(vt::is_blank(l) || l.rfind("             ", 0) == 0) << t.code << " line " << line << ": " << l;
            else EXPECT_TRUE(vt::is_blank(l) || (l.rfind("           ", 0) == 0 && l[11] != ' '))
                << t.code << " line " << line << ": " << l;
        }
    }
}

TEST_F(Screens, HelpOfTheOptionsScreen) {
    const std::vector<help_topic> topics{
        {"eaa", 18, {}},       {"cpu", 12, {}},     {"cmf", 22, {18, 20}}, {"nsm", 15, {13}}, {"nas", 15, {13}},
        {"nir", 15, {13}},     {"nrp", 17, {15}},   {"kz2", 20, {8}},      {"rqf", 18, {16}}, {"svx", 21, {17, 19}},
        {"nwe", 15, {13}},     {"ssi", 16, {14}},   {"dto", 10, {}},       {"m28", 9, {}},    {"sui", 16, {}},
        {"nwtxyz", 12, {10}},
    };
    std::string answers;
    for (const help_topic& t : topics) answers += std::string("?") + t.code + "\n";
    // After the listed topics come an unknown code, a code of the basic options, and a lone
    // question mark whose code is given on the next line. The last empty line ends the screen.
    const run_result r = stored(answers + "?xyz\n?log\n?\ncpu\n\n");
    ASSERT_EQ(r.code, 0) << r.out;
    check_topics(r, topics, false);
    EXPECT_TRUE(has(r, " Either 'xyz' is not an option or help is not available yet.")) << r.out;
    EXPECT_TRUE(has(r, " LOG  Output to a log file ")) << r.out;
    // A lone "?" asks for the code.
    EXPECT_TRUE(has(r, " ?\n Please enter help option\n cpu\n")) << r.out;
    // No redraw after help.
    EXPECT_EQ(r.out.find("OPTIONS", r.out.find("Carriage return")), std::string::npos);
}

TEST_F(Screens, HelpOfTheDisplayOptionsScreen) {
    const std::vector<help_topic> topics{
        {"dpw", 6, {}},  {"dpl", 6, {}},  {"ddc", 8, {}},  {"dws", 14, {}},     {"twc", 11, {9}},
        {"dpn", 13, {}}, {"d1c", 9, {}},  {"doi", 9, {}},  {"nelxyz", 11, {}},
    };
    std::string answers = "dto\n";
    for (const help_topic& t : topics) answers += std::string("?") + t.code + "\n";
    // Both eaa and log have help on the options screen, yet here they must be refused, because
    // this screen knows only its own codes.
    const run_result r = stored(answers + "?eaa\n?log\n\n\n");
    ASSERT_EQ(r.code, 0) << r.out;
    check_topics(r, topics, true);
    EXPECT_TRUE(has(r, "Page width can vary from 70 to 200 characters.\n")) << r.out;
    EXPECT_TRUE(has(r, "Before Release 7.0, DPN was not the default.]\n")) << r.out;
    EXPECT_TRUE(has(r, " Either 'eaa' is not an option or help is not available yet.")) << r.out;
    EXPECT_TRUE(has(r, " Either 'log' is not an option or help is not available yet.")) << r.out;
}

TEST_F(Screens, HelpOfEveryCodePausesAndStops) {
    // Stopped at the second pause: EAA and CPU only.
    const run_result r = stored("??\n\nx\n\n");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r, " EAA  Echo all activity ")) << r.out;
    EXPECT_TRUE(has(r, " CPU  Report CPU times ")) << r.out;
    EXPECT_FALSE(has(r, " CMF  Input from")) << r.out;
    EXPECT_FALSE(has(r, "End of help")) << r.out;
    // All of it: 15 topics, NSC/NSE left out, then every basic option's help.
    std::string answers = "??\n";
    // One empty line is needed for each pause: 15 topics and 8 basic options make 23. The line
    // added in the call below ends the screen. When a topic is added, this count must grow with
    // it, or the answers run out of step with the pauses.
    for (int k = 0; k < 15 + 8; ++k) answers += "\n";
    const run_result all = stored(answers + "\n");
    ASSERT_EQ(all.code, 0) << all.out;
    // Each search starts where the last heading was found, so the headings must appear in exactly
    // this order.
    std::size_t at = 0;
    for (const char* h : {" EAA ", " CPU ", " CMF ", " N** ", " NIR ", " NRP ", " IZ1 and KZ2 ", " RQF ", " SVX ",
                          " NWE ", " SSI ", " DTO ", " M28 ", " SUI ", " NWT ", " BAT ", " ASI ", " RH2 ", "End of help"}) {
        const std::size_t p = all.out.find(h, at);
        ASSERT_NE(p, std::string::npos) << h << "\n" << all.out;
        at = p;
    }
    EXPECT_FALSE(has(all, "NSC and NSE")) << all.out;
    // The display screen's "??": nine topics, nothing after the last pause.
    std::string dto = "dto\n??\n";
    // Nine pauses for nine topics; the two line ends added below leave the two screens.
    for (int k = 0; k < 9; ++k) dto += "\n";
    const run_result d = stored(dto + "\n\n");
    ASSERT_EQ(d.code, 0) << d.out;
    EXPECT_TRUE(has(d, " NEL  No element labels")) << d.out;
    EXPECT_FALSE(has(d, "End of help")) << d.out;
}

// ---- the verbal description ------------------------------------------------------------------

class VerbalDescription : public CmdFileTest {
protected:
    // The description is kept in shared storage, and setting up a second one without a reset ends
    // the program with an error. It is therefore cleared before each test, and again afterwards
    // for the tests that follow.
    void SetUp() override {
        CmdFileTest::SetUp();
        verbal_description::reset();
    }
    void TearDown() override {
        verbal_description::reset();
        CmdFileTest::TearDown();
    }
    static std::vector<std::string> lines() {
        std::vector<std::string> v;
        // The lines are numbered from 1 to numdes. Blanks at the end are cut off before the
        // comparison, while leading ones stay because they are part of the text.
        for (std::int32_t i = 1; i <= verbal_description::numdes; ++i)
            v.emplace_back(vt::trim_right(verbal_description::desc(i)));
        return v;
    }
    // This makes the run count as one from a command file with the given name, which is what adds
    // the "[CMF file: ...]" line to the description.
    static void command_file(const std::string& name) {
        std::string e;
        vtscmf(true, e);
        vtbas1_variables::cmdfil = name;
    }
};

TEST_F(VerbalDescription, FromTheCommandFile) {
    // The lengths surround the limit of 79 characters per line. "[CMF file: " takes 11 and "]"
    // takes 1, so a name of 67 just fits: 11 + 67 + 1 = 79. With 68 the bracket moves to a second
    // line. A name of 146 fills two lines: 11 + 68, then 78 + 1. The different last letter shows
    // that no character is lost at the cut.
    const std::string n67(67, 'a'), n68 = std::string(67, 'b') + "c", n146 = std::string(145, 'd') + "e";
    struct vd_case {
        std::string what, text, cmdfil;
        char homo;
        // How many entries of steps are used: 3 gives 2,4,6, 1 gives only 2, and 0 leaves the line
        // ending at "Steps =".
        std::int32_t nmstsl;
        // The store has room for these lines and three more. The solution line takes one, which
        // leaves two. A homogeneity line and a one-line file name fit, but a homogeneity line and
        // a two-line name do not, and then the name is left out altogether.
        std::int32_t user_lines;
        std::vector<std::string> want;
    };
    const std::vector<vd_case> cases{
        {"one line", "verbal description = a short run ;\n", "", ' ', 3, 1,
         {" a short run", "[Solution method is gragg. Steps = 2,4,6.]"}},
        {"lines kept", "verbal description =\nfirst line\n  second\n;\n", "", ' ', 1, 3,
         {"first line", "  second", "", "[Solution method is gragg. Steps = 2.]"}},
        {"no steps", "verbal description =\nx\n;\n", "", ' ', 0, 2, {"x", "", "[Solution method is gragg. Steps ="}},
        {"real homogeneity", "verbal description = x ;\n", "", 'r', 1, 1,
         {" x", "[Solution method is gragg. Steps = 2.]", "[Automated real homogeneity simulation.]"}},
        {"nominal homogeneity", "verbal description = x ;\n", "", 'n', 1, 1,
         {" x", "[Solution method is gragg. Steps = 2.]", "[Automated nominal homogeneity simulation.]"}},
        {"name of 67", "verbal description = x ;\n", n67, ' ', 1, 1,
         {" x", "[Solution method is gragg. Steps = 2.]", "[CMF file: " + n67 + "]"}},
        {"name of 68", "verbal description = x ;\n", n68, ' ', 1, 1,
         {" x", "[Solution method is gragg. Steps = 2.]", "[CMF file: " + n68, " ]"}},
        {"name of 146", "verbal description = x ;\n", n146, ' ', 1, 1,
         {" x", "[Solution method is gragg. Steps = 2.]", "[CMF file: " + n146.substr(0, 68), n146.substr(68) + "]"}},
        {"two name lines do not fit after a homogeneity line", "verbal description = x ;\n", n68, 'r', 1, 1,
         {" x", "[Solution method is gragg. Steps = 2.]", "[Automated real homogeneity simulation.]"}},
        {"one name line fits after a homogeneity line", "verbal description = x ;\n", n67, 'n', 1, 1,
         {" x", "[Solution method is gragg. Steps = 2.]", "[Automated nominal homogeneity simulation.]",
          "[CMF file: " + n67 + "]"}},
    };
    const vt::array1<std::int32_t> steps{2, 4, 6};
    for (const vd_case& c : cases) {
        // Each row makes a new description in the same process, so the previous one must be
        // released first.
        verbal_description::reset();
        load(c.text);
        kxbas1::autohomosimtodo = c.homo;
        std::string e;
        // A row with a file name turns the command file state on, and it would otherwise carry
        // over to the next row.
        vtscmf(false, e);
        if (!c.cmdfil.empty()) command_file(c.cmdfil);
        out.clear();
        znvdcf(solution_method::gragg, c.nmstsl, steps, 1, false, e);
        EXPECT_EQ(lines(), c.want) << c.what;
        EXPECT_EQ(verbal_description::mmdesc, c.user_lines + 3) << c.what;
        EXPECT_NE(out.text().find(" VERBAL DESCRIPTION IS AS FOLLOWS:"), std::string::npos) << c.what;
        for (const std::string& l : lines()) EXPECT_LE(l.size(), 79u) << c.what;
    }
    // Put back, since the variable is shared and a later description would get a homogeneity line.
    kxbas1::autohomosimtodo = ' ';
}

TEST_F(VerbalDescription, TypedUntilTheEndWord) {
    struct typed_case {
        std::vector<std::string> answers;
        std::vector<std::string> want;
        // The typed lines that are kept plus one, for the solution line. Unlike a description from
        // a command file, a typed one has no room for further lines.
        std::int32_t mmdesc;
    };
    // The end word counts in either case, but only when it is the whole line and starts in the
    // first column: " **end" and "**end." are kept as text. A line of 85 characters is cut to 79.
    const std::vector<typed_case> cases{
        {{"**end"}, {"[Solution method is euler. Steps = 4. 5 subintervals.]"}, 1},
        {{"first", "**END"}, {"first", "[Solution method is euler. Steps = 4. 5 subintervals.]"}, 2},
        {{" **end", "**end.", "**End"},
         {" **end", "**end.", "[Solution method is euler. Steps = 4. 5 subintervals.]"},
         3},
        {{std::string(85, 'x'), "**end"}, {std::string(79, 'x'), "[Solution method is euler. Steps = 4. 5 subintervals.]"}, 2},
    };
    const vt::array1<std::int32_t> steps{4};
    for (const typed_case& c : cases) {
        verbal_description::reset();
        kxbas1::autohomosimtodo = 'r';  // no room is left for it
        vt_test::scripted_terminal term;
        for (const std::string& a : c.answers) term.lines.push_back(a);
        out.clear();
        std::string e;
        vbdsc(solution_method::euler, 1, steps, 5, false, e);
        EXPECT_EQ(lines(), c.want) << c.answers[0];
        EXPECT_EQ(verbal_description::mmdesc, c.mmdesc) << c.answers[0];
        EXPECT_NE(out.text().find("  Each line can have at most 79 characters."), std::string::npos) << out.text();
        EXPECT_EQ(out.text().find("VERBAL DESCRIPTION IS AS FOLLOWS"), std::string::npos);
    }
    kxbas1::autohomosimtodo = ' ';
    // Automatic accuracy, with brief prompts.
    verbal_description::reset();
    vt_test::scripted_terminal term;
    term.lines = {"**end"};
    std::string e;
    // Brief prompts are switched on for this one call and off again right after it, because the
    // setting outlives the call. They drop the line about 79 characters but must still name the
    // end word.
    vtsfpr(false, e);
    out.clear();
    vbdsc(solution_method::gragg, 1, steps, 1, true, e);
    vtsfpr(true, e);
    EXPECT_EQ(lines(), std::vector<std::string>{"[Solution method is gragg. Steps = 4. Automatic accuracy.]"});
    EXPECT_NE(out.text().find(" (Type '**end' to end it.)\n"), std::string::npos) << out.text();
    EXPECT_EQ(out.text().find("Each line can have"), std::string::npos) << out.text();
}

TEST_F(Screens, VerbalDescriptionFromAStoredInputFile) {
    // The first, empty line ends the options screen and is not part of the description. " **end"
    // and "**end." are kept as text, "**END" closes the description, and the line after it must
    // not show up.
    write_file("run.sti", "\nfirst line\n **end\n**end.\n**END\nnot read\n");
    const run_result r = run({"-sti", "run.sti", "verbal"}, {}, false);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r, "  VERBAL DESCRIPTION\n  Type in the description, one line at a time, and\n")) << r.out;
    EXPECT_TRUE(has(r, "\n | first line\n |  **end\n | **end.\n | [Solution method is euler. Steps = 4.]\n "))
        << r.out;
    EXPECT_FALSE(has(r, "| not read")) << r.out;
}

// Three different stops are covered: a command file without the statement, one that has it twice,
// and two complete descriptions in one process with no reset between them. In the last, znvdcf
// makes the first description and vbdsc the second. Only a status other than 0 and the 5014 in the
// error output are required there, so the terminal output is sent to stderr, the stream that
// EXPECT_EXIT searches.
TEST_F(VerbalDescription, RefusedStatementsStop) {
    const vt::array1<std::int32_t> steps{2};
    VT_EXPECT_STOP(
        {
            load("method = euler ;\n");
            std::string e;
            znvdcf(solution_method::euler, 1, steps, 1, false, e);
        },
        1, "E-no verbal description");
    // Each statement is valid alone; the repetition is refused, so neither text quietly replaces
    // the other.
    VT_EXPECT_STOP(
        {
            load("verbal description = a ;\nverbal description = b ;\n");
            std::string e;
            znvdcf(solution_method::euler, 1, steps, 1, false, e);
        },
        1, "E-Repeated verbal description");
    // A second description in the same run is an allocation error.
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            load("verbal description = a ;\n");
            std::string e;
            znvdcf(solution_method::euler, 1, steps, 1, false, e);
            vt_test::scripted_terminal term;
            term.lines = {"**end"};
            vbdsc(solution_method::euler, 1, steps, 1, false, e);
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "5014");
}

}  // namespace
