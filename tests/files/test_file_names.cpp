// Full path names, file existence, what is attached to a unit, and the lines naming its file.
#include <iostream>
#include <sstream>

#include "files/file_names.hpp"
#include "runtime/vt_input.hpp"
#include "files_fixture.hpp"
#include "platform/record_io.hpp"
#include "tests/support/death_helpers.hpp"

using FileNames = FilesTest;

namespace {
// Takes a unit from the pool, attaches the named file to it and returns the unit. A failed open is
// recorded as a test failure but the unit is still returned. Closing it is left to the caller.
std::int32_t open_on_unit(const std::string& name, const char* status = "replace") {
    std::string e, msg;
    std::int32_t u = 0;
    vtunit("new", u, e);
    vtio::OpenOptions o;
    o.status = status;
    EXPECT_EQ(vtio::open_unit(u, name, o, msg), 0) << msg;
    return u;
}
}  // namespace

TEST_F(FileNames, FullPathJoiningOnUnix) {
    struct Case { const char* d; const char* r; const char* want; };
    // A name starting with a slash replaces the directory altogether. Otherwise the two are joined
    // by a single slash, however many the directory ends with. A leading "./" is dropped, and each
    // "../" takes one component off the directory: "/data/run" with "./../../x" loses run, then
    // data, and leaves "/x".
    const Case cases[] = {
        {"/home/u", "/tmp/x", "/tmp/x"},
        {"/home/u", "a/b/c", "/home/u/a/b/c"},
        {"/home/u/", "model.har", "/home/u/model.har"},
        {"/home/u//", "model.har", "/home/u/model.har"},
        {"/data/run", "../in/x.har", "/data/in/x.har"},
        {"/data/run", "./x.har", "/data/run/x.har"},
        {"/data/run", "./../../x", "/x"},
        {"/data/run  ", "x.har   ", "/data/run/x.har"},
        {"/", "x", "/x"},
        {"/", "a/b", "/a/b"},
        {"rel/dir", "x", "rel/dir/x"},
    };
    for (const auto& c : cases) {
        std::string f, e;
        vtflpn(c.d, c.r, f, e);
        EXPECT_EQ(f, c.want) << c.d << " + " << c.r;
        EXPECT_TRUE(e.empty()) << e;
    }
    std::string f, e;
    vtflfn("/a", "b", f, e);
    EXPECT_EQ(f, "/a/b");
}

TEST_F(FileNames, FullPathRefusals) {
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::string f, e;
            // The joined name has 1 + 300 characters of directory, a slash and 299 more, which
            // makes 601 against the default limit of 512.
            vtflpn("/" + std::string(300, 'd'), std::string(299, 'r'), f, e);
            std::exit(99);
        }()),
        ::testing::ExitedWithCode(1),
        "Length 601 of output name is larger than the allowed maximum of 512\\.(.|\n)*E-Output name too long");
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::string f, e;
            // Going up one level needs a slash in the directory to cut at, and "data" has none.
            vtflpn("data", "../x", f, e);
            std::exit(99);
        }()),
        ::testing::ExitedWithCode(4),
        "Making full path name. Illegal combination:(.|\n)*DirectoryName=\"data\"(.|\n)*RelativeName=\"../x\"(.|\n)*"
        "E-Expect / in DirectoryName here");
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::string f, e;
            // A leading point is understood as part of "./" or "../"; a name such as this one,
            // with neither, is refused.
            vtflpn("/data", ".hidden", f, e);
            std::exit(99);
        }()),
        ::testing::ExitedWithCode(4), "E-Unexpected RelativeName starting with \\.");
    // a longer field allows a longer name
    std::string f, e;
    vtflpn("/" + std::string(300, 'd'), std::string(299, 'r'), f, e, 700);
    EXPECT_EQ(f.size(), 601u);
}

TEST_F(FileNames, LengthAndExistence) {
    std::string e;
    // The length is never reported as 0 here: empty and all-blank names give 1. Otherwise it runs
    // to the last non-blank character, so the blank inside "ab c" counts and the two after it do
    // not.
    EXPECT_EQ(nlfnam("", 0, e), 1);
    EXPECT_EQ(nlfnam("   ", 0, e), 1);
    EXPECT_EQ(nlfnam("ab c  ", 0, e), 4);
    write_file("x.txt", "1");
    bool ex = false;
    vtflexst(path("x.txt"), ex, e);
    EXPECT_TRUE(ex);
    vtflexst(path("x.txt") + "   ", ex, e);
    EXPECT_TRUE(ex);
    vtflexst(path("nope"), ex, e);
    EXPECT_FALSE(ex);
    // A directory exists on disk but does not count as an existing file.
    vtflexst(dir.string(), ex, e);
    EXPECT_FALSE(ex);
}

TEST_F(FileNames, AttachedFile) {
    std::string e;
    std::int32_t u = open_on_unit(path("a.txt"));
    bool att = false;
    vtflatun(u, true, "fatal", att, e);
    EXPECT_TRUE(att);
    std::string msg;
    vtio::close_unit(u, false, msg);
    // With false as the second argument a missing file is merely reported through att: nothing is
    // printed and the error text stays empty.
    vtflatun(u, false, "fatal", att, e);
    EXPECT_FALSE(att);
    EXPECT_TRUE(out.text().empty());
    EXPECT_TRUE(e.empty());

    // already failing: the lines, no second stop
    e = "E-earlier";
    // The expected line names unit 51 although u is passed, so the test relies on the pool handing
    // out 51 first.
    vtflatun(u, true, "fatal", att, e);
    EXPECT_EQ(e, "E-earlier");
    EXPECT_NE(out.text().find("[VTFLATUN. %% There is no file connected to unit 51]"), std::string::npos);

    // The third argument picks the exit code: "fatal" ends with 1 and "internal" with 4.
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::string e2;
            bool a2 = false;
            vtflatun(51, true, "fatal", a2, e2);
            std::exit(99);
        }()),
        ::testing::ExitedWithCode(1), "\\[ %% There is no file connected to unit 51\\](.|\n)*E-No file connected to unit");
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::string e2;
            bool a2 = false;
            vtflatun(51, true, "internal", a2, e2);
            std::exit(99);
        }()),
        ::testing::ExitedWithCode(4), "E-No file connected to unit");
}

TEST_F(FileNames, UnitReport) {
    std::string e, d = "LOGFIL";
    std::int32_t u = 0;
    // The description given here is stored with the unit, and vttun prints it even though no file
    // is attached.
    vtuni2("new", u, d, e);
    vttun(u);
    EXPECT_EQ(out.text(), "   [Unit is LOGFIL]\n");
    out.clear();
    std::int32_t v = 0;
    vtunit("new", v, e);
    vttun(v);  // blank description, no file
    EXPECT_EQ(out.text(), "");
    std::string msg;
    vtio::OpenOptions o;
    o.status = "replace";
    ASSERT_EQ(vtio::open_unit(v, path("r.txt"), o, msg), 0);
    // The same unit printed nothing a moment ago; now that a file is open on it, its name is
    // reported.
    vttun(v);
    EXPECT_NE(out.text().find("   File is: " + path("r.txt")), std::string::npos);
    vtio::close_unit(v, true, msg);
    out.clear();
    vttun(9998);  // outside the pool: nothing, and no stop
    EXPECT_EQ(out.text(), "");
}

TEST_F(FileNames, LinesNamingTheFile) {
    // Names relative to the scratch directory: where the system keeps it must not change how
    // the lines wrap.
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::string e;
    std::int32_t u = open_on_unit("f.txt");
    vtiefn(0, u, "Opened new file", e);
    EXPECT_EQ(out.text(), " (Opened new file 'f.txt'.)\n");
    out.clear();
    // With 70 characters of message the name no longer fits beside it and moves to a line of its
    // own, indented by three blanks.
    const std::string longmes(70, 'm');
    vtiefn(0, u, longmes, e);
    EXPECT_EQ(out.text(), " (" + longmes + "\n   'f.txt'.)\n");

    // to a file unit
    std::int32_t w = open_on_unit("w.txt");
    // Unit 0 means the terminal, where the line starts with a blank. In a file it starts with "! "
    // instead.
    vtiefn(w, u, "Read", e);
    std::string msg;
    // Closed before reading it back, so that the line has reached the file.
    vtio::close_unit(w, false, msg);
    std::ifstream in("w.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "! (Read 'f.txt'.)");

    out.clear();
    vtio::close_unit(u, false, msg);
    // With no file on the unit there is no name to give. The failure comes back in the error text,
    // along with the printed lines, and does not stop the program.
    vtiefn(0, u, "x", e);
    EXPECT_EQ(e, "E-INQUIRE ERROR");
    EXPECT_NE(out.text().find("   ** INQUIRE ERROR on unit number     51."), std::string::npos);
    EXPECT_NE(out.text().find("      (IOSTAT value is      0.)"), std::string::npos);
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(was);
}

TEST_F(FileNames, ReportFileLine) {
    std::string e;
    std::int32_t u = open_on_unit(path("data.har"));
    std::int32_t rp = open_on_unit(path("rpt.txt"));
    vtfnrp("InputFile", u, e);  // no report file yet: nothing
    // Makes this unit the report file. The same line is requested before and after; the single
    // line expected below shows that the earlier request wrote nothing.
    vtsrpt(true, rp, e);
    vtfnrp("InputFile", u, e);
    std::string msg;
    vtio::close_unit(rp, false, msg);
    std::ifstream in(path("rpt.txt"));
    std::string line, all;
    while (std::getline(in, line)) all += line + "\n";
    EXPECT_EQ(all, "InputFile = " + path("data.har") + "\n");
}

TEST_F(FileNames, DifferentNameAnswers) {
    struct Case { const char* typed; bool tryag; };
    // An empty answer takes the default, yes. An answer that is neither yes nor no is asked again,
    // so "x" followed by "y" ends as yes.
    for (const Case& c : {Case{"n\n", false}, Case{"Y\n", true}, Case{"\n", true}, Case{"x\ny\n", true}}) {
        std::istringstream in(c.typed);
        // The reader holds a reference to the stream of this pass, so it has to be taken out again
        // before the pass ends and the stream is destroyed.
        vt_input::set_terminal_reader([&in](std::string& line) {
            return std::getline(in, line) ? vtio::st_ok : vtio::st_eof;
        });
        std::string e;
        // Starts as the opposite of the expected answer, so an output left untouched is noticed.
        bool t = !c.tryag;
        out.clear();
        vtdfnm(t, e);
        vt_input::set_terminal_reader({});
        EXPECT_EQ(t, c.tryag) << c.typed;
        EXPECT_NE(out.text().find(" Do you wish to enter a different file name?    [Y/n]"), std::string::npos);
        EXPECT_EQ(out.text().find("(Not attempting again to open the file.)") != std::string::npos, !c.tryag);
    }
}

TEST_F(FileNames, DifferentNameQuestion) {
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::string e = "E-Unable to open";
            // Recovery is switched off through a separate error text, because e already carries
            // the failure that is handed to vtdfnm. The call then ends in a stop with code 1
            // instead of an answer.
            std::string e2;
            vtsrec(false, e2);
            bool t = false;
            vtdfnm(t, e);
            std::exit(99);
        }()),
        ::testing::ExitedWithCode(1), "VTDFNM");
}
