// Command-line words, program name, the temporary log, basic options, the menu, help and debug
// numbers, in process.
#include <filesystem>

#include "files/basic_options.hpp"
#include "files/command_line.hpp"
#include "files/kxdebg.hpp"
#include "files/log_report.hpp"
#include "files/options_menu.hpp"
#include "files/startup.hpp"
#include "input_fixture.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "tests/support/death_helpers.hpp"

namespace fs = std::filesystem;
namespace vb = vtbas1_variables;

// Runs each test inside the temporary folder, because the logs and reports here are opened by bare
// names and would otherwise land wherever the test program was started.
class Options : public InputTest {
protected:
    void SetUp() override {
        // The base goes first, since dir is needed for the change of folder below.
        InputTest::SetUp();
        old_cwd = fs::current_path();
        fs::current_path(dir);
        // The options are shared by the whole process, so what an earlier test switched on would
        // still be set.
        basic_options::reset();
    }
    void TearDown() override {
        // The way back comes before the base clean-up, so that the process no longer stands in dir
        // when the base is done with it.
        fs::current_path(old_cwd);
        command_line::set_arguments({});
        InputTest::TearDown();
    }
    std::size_t count(const std::string& what) const {
        std::size_t n = 0;
        // The search goes on one character after each match, so overlapping matches count as well.
        for (std::size_t p = out.text().find(what); p != std::string::npos; p = out.text().find(what, p + 1)) ++n;
        return n;
    }
    fs::path old_cwd;
};

// Keys are recognised in either case, but the words are stored as typed. "#sti.txt" stands for the
// Stored-input name with its ending replaced: "Run.sti" gives "Run.txt". "--trace=0" is left out
// of the stored line, and a word with a blank in it is put in quotes there.
TEST_F(Options, OtherWordsKeepTheirCaseAndPlaceholdersDeriveTheLogName) {
    command_line::set_arguments({"--trace=0", "-STI", "Run.sti", "-lon", "#sti.txt", "-P1=Abc", "-logx", "my file"});
    vb::pgmaxotherwordscommandline = 15;
    std::string e;
    vtpcml("KXPROG", e);
    EXPECT_EQ(vb::vtcommandline, "  -STI Run.sti -lon #sti.txt -P1=Abc -logx \"my file\"");
    EXPECT_TRUE(vb::sticml && vb::loncml && !vb::logcml && !vb::cmfcml);
    EXPECT_EQ(vb::stifil, "Run.sti");
    EXPECT_EQ(vb::logfil, "Run.txt");
    // "-logx" is not taken for "-log": a key must match as a whole, and what matches none goes to
    // the program's own words.
    ASSERT_EQ(vb::pgnumotherwordscommandline, 3);
    EXPECT_EQ(vb::pgotherwordscommandline[0], "-P1=Abc");
    EXPECT_EQ(vb::pgotherwordscommandline[1], "-logx");
    EXPECT_EQ(vb::pgotherwordscommandline[2], "my file");
    EXPECT_EQ(vb::lenpgotherwordscmdline[2], 7);
    // Starts true to show that taking inputs from a file turns recovery off: nobody is there to
    // answer a question again.
    bool rec = true;
    vtrec(rec, e);
    EXPECT_FALSE(rec);
}

// The name is put in capitals and fitted to the width asked for: cut to 8 characters by default,
// so "kxprogram9" loses "M9", and filled with blanks when the width is 10.
TEST_F(Options, ProgramNameAndTextArrays) {
    vtsprn("kxprogram9");
    std::string n;
    vtprn(n);
    EXPECT_EQ(n, "KXPROGRA");
    vtsprn("kx");
    vtprn(n, 10);
    EXPECT_EQ(n, "KX        ");
    vt::array1<std::string> a(3, "x");
    std::string e;
    // The last two numbers are the first element and how many to write. A count of zero writes
    // nothing, even from element 4 of 3.
    vttoac(vt_output::out_mode::terminal, 0, 3, a, 4, 0, e);
    EXPECT_EQ(out.text(), "");
    a(2) = "line two";
    vttoac(vt_output::out_mode::terminal, 0, 3, a, 2, 2, e);
    EXPECT_EQ(out.text(), " line two\n x\n");
    // Elements 3 and 4 are asked for but only 3 exist, so the range is refused as a programming
    // error, with code 4.
    VT_EXPECT_STOP(vttoac(vt_output::out_mode::terminal, 0, 3, a, 3, 2, e), 4, "POSITION: 130");
}

// Output goes to a temporary log until the final name is known. vtplog then copies it into the
// final log as far as the marker line, which is not copied, and removes the temporary file. The
// second half takes the other way out, where the temporary log itself becomes the log.
TEST_F(Options, TemporaryLogIsCopiedUpToItsMarkerOrKept) {
    std::string e;
    vtssil(false, e);  // as the command line leaves it
    vttlog("<prog>", e);
    char ch = 'n';
    std::int32_t tun = 0;
    vtlog(ch, tun, e);
    ASSERT_EQ(ch, 'b');
    vt_output::vt_to_out_1('t', 0, str("first"));
    vtio::write_line(tun, "", e);  // a blank line is copied as one blank
    std::int32_t logun = 0;
    vtunit("new", logun, e);
    vtio::OpenOptions o;
    o.status = "replace";
    std::string msg;
    ASSERT_EQ(vtio::open_unit(logun, "final.log", o, msg), 0);
    vtplog(logun, e);
    vtio::close_unit(logun, false, msg);
    const std::string log = read_back("final.log");
    EXPECT_EQ(log.rfind(" \n This Vortane log file was created at ", 0), 0u) << log;
    EXPECT_NE(log.find("  <prog>\n which accesses some of the routines in the Vortane software release\n  <Vortane"),
              std::string::npos);
    EXPECT_NE(log.find(" first\n \n"), std::string::npos);
    EXPECT_EQ(log.find("$$$"), std::string::npos);
    // No temporary log may be left once its text has been copied.
    for (const auto& f : fs::directory_iterator(dir))
        EXPECT_NE(f.path().filename().string().rfind("vtxx", 0), 0u) << f.path();

    // Kept: the temporary log stays the log.
    vtslog(false, 0, " ", e);
    vttlog("<prog>", e);
    bool tlogop = true;
    // Keeping it clears only the temporary state: tlogop turns false, while output still goes to
    // the log and the file stays on disk.
    vttlg(tlogop, true, e);
    EXPECT_FALSE(tlogop);
    vtlog(ch, tun, e);
    EXPECT_EQ(ch, 'b');
    bool kept_exists = false;
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().filename().string().rfind("vtxx", 0) == 0) kept_exists = true;
    EXPECT_TRUE(kept_exists);
}

TEST_F(Options, SwitchingOptionsOnAndOff) {
    bool tbat = false, tbpr = false, tsif = false, tlog = false, tlogop = false, trpt = false, kptlog = false;
    char tsti = 'n';
    std::string mes, e;
    // Empties the message before each call, so that one left by an earlier option cannot pass for
    // the answer.
    auto opt = [&](const char* onoff, const char* code) {
        mes.clear();
        vtpbop(onoff, code, tbat, tbpr, tsti, tsif, tlog, mes, "<p>", tlogop, trpt, kptlog, e);
        return mes;
    };
    EXPECT_EQ(opt("+", "bat"), "Running in batch");
    EXPECT_EQ(opt("-", "bat"), "Not running in batch");
    EXPECT_EQ(opt("+", "xyz"), "Invalid option");
    // Valid with "+" only: this option can be switched on but not off.
    EXPECT_EQ(opt("-", "sh2"), "Invalid option");
    // An answer for the question that the next option asks. Without it the call would have nothing
    // to read.
    type({""});
    EXPECT_EQ(opt("+", "sh2"), "Set WriteHAV2Char=y");
    EXPECT_EQ(opt("+", "rh2"), "Only writing V2 header arrays if needed");
    EXPECT_EQ(opt("-", "whs"), "Not writing Header Arrays in sparse format");
    EXPECT_FALSE(vb::writesparseha);
    EXPECT_EQ(opt("+", "klg"), "Keeping temporary log file");
    EXPECT_TRUE(kptlog);
    // The version must be set before the report is opened, because the heading of the report
    // already shows it.
    vtspvi(41000);
    vtscmp(e);
    type({"keep.rpt"});
    EXPECT_EQ(opt("+", "rpt"), "Writing a report file");
    // Only one file name was typed, so the second request has to be turned down before it asks for
    // another.
    EXPECT_EQ(opt("+", "rpt"), "Is already a report file open");
    bool isrpt = false;
    std::int32_t rptun = 0;
    vtrpt(isrpt, rptun, e);
    std::string msg;
    // The report is still open, so its heading must be pushed to disk before the file is read
    // back.
    vtio::flush_unit(rptun, msg);
    const std::string rpt = read_back("keep.rpt");
    EXPECT_EQ(rpt.rfind("[Result]\nVTVer Large = ", 0), 0u) << rpt;
    EXPECT_NE(rpt.find("\nPRVer Integer = 41000\n"), std::string::npos);
    EXPECT_NE(rpt.find("Ardemos compiler = GFUnix\n"), std::string::npos);
    // In batch and without recovery the same wrong option that only gave a message above now ends
    // the run.
    tbat = true;
    vtsrec(false, e);
    VT_EXPECT_STOP(opt("+", "xyz"), 1, "Invalid option");
}

// The 'a' puts the arrow in front of ASI and nowhere else. The texts include their column spacing,
// so a shifted column fails the test.
TEST_F(Options, MenuMarksAndHelp) {
    std::string e;
    vtdbop("Vortane", "top", false, false, 'a', false, false, e);
    EXPECT_NE(out.text().find("                    Vortane OPTIONS\n"), std::string::npos);
    EXPECT_NE(out.text().find("      BAT Run in batch              STI Take inputs"), std::string::npos) << out.text();
    EXPECT_NE(out.text().find("      LOG Output to log file    --> ASI Add to incomplete"), std::string::npos);
    out.clear();

    // The lines of help for each option, without the three lines that close it.
    struct Case { const char* sel; int lines; };
    for (const Case c : {Case{"bat", 15}, Case{"bpr", 12}, Case{"log", 18}, Case{"sti", 14}, Case{"sif", 15},
                         Case{"asi", 17}, Case{"whs", 14}, Case{"sh2", 12}, Case{"rh2", 12}}) {
        out.clear();
        std::string line = c.sel, option;
        vthop(line, 3, option, e);
        std::size_t n = 0;
        for (char ch : out.text()) n += ch == '\n';
        EXPECT_EQ(static_cast<int>(n), c.lines + 3) << c.sel << "\n" << out.text();  // and the end-of-help lines
    }
    out.clear();
    std::string line = "xyz", option;
    vthop(line, 3, option, e);
    EXPECT_EQ(out.text(), "  Either 'xyz' is not an option or no help is available yet.\n");
    out.clear();
    // A known option without help text of its own: only the three closing lines appear, not the
    // message for an unknown word.
    line = "rpt";
    vthop(line, 3, option, e);
    EXPECT_EQ(out.text(), " \n  End of help - Returned to main menu\n  \n");
    out.clear();
    line = "?";
    // One answer for each pause. The empty one goes on to the next page and "x" leaves at the
    // second pause, so the LOG entry further on is never shown and the pause line is counted
    // twice.
    type({"", "x"});
    vthop(line, 3, option, e);
    EXPECT_NE(out.text().find("BPR  Brief Prompts"), std::string::npos);
    EXPECT_EQ(out.text().find("LOG  Output to a log file"), std::string::npos);
    EXPECT_EQ(count("Enter <Carriage Return> to continue HELP"), 2u);
}

// The array starts filled with ones so that the clearing by "0" can be seen. Afterwards "3" says
// how many numbers follow. 401 lies beyond the 400 entries and is reported and skipped, without
// losing 5 and 7 on either side of it.
TEST_F(Options, DebugNumbers) {
    vt::array1<std::int32_t> debug(400, 1);
    std::string e;
    type({"0"});
    vtdbsl(400, debug, e);
    for (std::int32_t i = 1; i <= 400; ++i) EXPECT_EQ(debug(i), 0);
    type({"3", "5 401 7"});
    vtdbsl(400, debug, e);
    EXPECT_EQ(debug(5), 1);
    EXPECT_EQ(debug(7), 1);
    EXPECT_NE(out.text().find(" DEBUG option number 401 is invalid and has been ignored."), std::string::npos);
}
