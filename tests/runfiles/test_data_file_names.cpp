// Actual names of the data files from the model and the Command file, the first opening of the
// original and new files, their report lines and the refusals.
#include <unistd.h>

#include <functional>

#include "files/kxdebg.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/psimmod1.hpp"
#include "runfiles/data_file_names.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runfiles_fixture.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Drives kxoadf through run() with a small file table and a Command file text. A test sets the
// switches in a before the run and afterwards looks at a, at the kdkxcom1 arrays, at the disk and
// at the captured output. In afn and afs the first index is the row of the file table and the
// second the kind of file: 1 for the original or new file, 2 for the updated version, 3 to 9 for
// the intermediate versions.
class Kxoadf : public RunFilesTest {
protected:
    void SetUp() override {
        RunFilesTest::SetUp();
        std::string e;
        vtscmf(true, e);
        // The root of this name replaces <cmf> in file names: <cmf>-out.har becomes run1-out.har
        // in the scratch directory.
        vtbas1_variables::cmdfil = path("run1.cmf");
        make_har(path("in.har"));
        // Kept before any run, so that a test can show byte for byte that the input was not
        // changed.
        in_bytes = read_file(path("in.har"));
    }
    // Model files IN (old) and OUT (new) named by the Command file text.
    // tweak runs once the file table is made.
    void run(const std::string& cmf, std::vector<logical_file> files = {{"IN", "old"}, {"OUT", "new"}},
             const std::function<void()>& tweak = {}) {
        // The table comes first because tweak sets marks by row number, and the statements loaded
        // after it refer to the logical names in its rows.
        set_files(files);
        if (tweak) tweak();
        load(cmf);
        std::string e;
        // Taken from the table at each run and not once in SetUp, since the tables differ in
        // length and one test runs twice with the same a.
        a.mmnfl = kdkxcom1::mmnfl;
        a.numfl = kdkxcom1::numfl;
        a.prognv = "test program";
        kxoadf(a, e);
    }
    kxoadf_args a;
    std::string in_bytes;
};

TEST_F(Kxoadf, OpensInputsCreatesOutputsAndReportsThem) {
    const std::int32_t rpt = open_report(path("run.rpt"));
    write_file("my.txt", "");
    run("file in = " + path("in.har") + " ;\nfile OUT = <cmf>-out.har ;\nfile txt = " + path("my.txt") + " ;",
        {{"IN", "old"}, {"OUT", "new"}, {"TXT", "old", 't'}, {"WUV", "wuv"}, {"LATER", "new", 'h', false}});
    // Closed before its text is compared below, so that all report lines are in the file.
    close_unit(rpt);
    using kdkxcom1::afn;
    using kdkxcom1::afs;
    EXPECT_EQ(afn(1, 1), path("in.har"));
    EXPECT_EQ(afn(2, 1), path("run1") + "-out.har");
    // The existing files IN and TXT end with 'k' and the created OUT with 'd'. The row held for
    // updates only and the row whose flag is false stay blank, as neither is opened here.
    EXPECT_EQ(afs(1, 1), 'k');
    EXPECT_EQ(afs(2, 1), 'd');
    EXPECT_EQ(afs(3, 1), 'k');
    EXPECT_EQ(afs(4, 1), ' ');
    EXPECT_EQ(afs(5, 1), ' ');
    EXPECT_EQ(a.lfnord, 0);
    EXPECT_GE(a.rdun, 51);
    EXPECT_GE(a.wrun, 51);
    EXPECT_NE(a.rdun, a.wrun);
    // The new file holds its creation information and nothing else, under a temporary name in its
    // own folder until the run has finished with it; the input is untouched.
    const std::string temp = run_file_guard::temporary_name(afn(2, 1));
    // Stops the test here, because the checks that follow use this name as a path.
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(std::filesystem::path(temp).parent_path(), std::filesystem::path(afn(2, 1)).parent_path());
    EXPECT_FALSE(std::filesystem::exists(afn(2, 1)));
    const std::string out = read_file(temp);
    EXPECT_NE(out.find("XXCR"), std::string::npos);
    EXPECT_EQ(read_file(path("in.har")), in_bytes);
    // Only the three files in use get a number and are counted; WUV and LATER leave no line. The
    // comparison is of the whole report, so an extra line would fail it too.
    EXPECT_EQ(read_file(path("run.rpt")),
              "Lfile 1 =     HA   input   IN\n"
              "File 1 = " + path("in.har") + "\n"
              "Lfile 2 =     HA   output  OUT\n"
              "File 2 = " + path("run1") + "-out.har\n"
              "Lfile 3 =     text input   TXT\n"
              "File 3 = " + path("my.txt") + "\n"
              "Number of IOU files = 3\n");
    EXPECT_NE(out.find(""), std::string::npos);
    // The local string out hides the fixture's capture of the same name, hence this->.
    EXPECT_NE(this->out.text().find("(Data file with logical name 'IN')"), std::string::npos);
}

// A new GAMS file starts with its comment-style preamble, then its creation information.
TEST_F(Kxoadf, NewGamsFileStartsWithItsPreamble) {
    run("file in = " + path("in.har") + " ;\nfile g = " + path("out.gms") + " ;", {{"IN", "old"}, {"G", "new", 'g'}});
    EXPECT_EQ(kdkxcom1::afs(2, 1), 'd');
    std::string msg;
    // Gives the new file its own name. Until then it exists only under its temporary name, so
    // out.gms could not be read below.
    ASSERT_TRUE(run_file_guard::settle_new_files(msg)) << msg;
    const std::string text = read_file(path("out.gms"));
    const std::string preamble = "*\n* In what follows, any part of a line beginning with !\n* is treated as a comment.\n"
                                 "* [This is the Vortane comment style.]\n*\n \n$offeolcom\n$eolcom !\n \n";
    EXPECT_EQ(text.substr(0, preamble.size()), preamble) << text;
    // Something has to follow the preamble, which the comparison of the first characters alone
    // would not show.
    EXPECT_GT(text.size(), preamble.size());
}

TEST_F(Kxoadf, ModelNameWinsAndLogicalNameIsCutInReport) {
    const std::int32_t rpt = open_report(path("run.rpt"));
    // M is an old file, so it has to exist before the run opens it.
    make_har(path("model.har"));
    // M gets no statement, as its name comes from its row in the table. The other name is written
    // in small letters here and in capitals in the table, and still matches.
    run("file in_with_a_long_name1 = " + path("in.har") + " ;",
        {{"IN_WITH_A_LONG_NAME1", "old"}, {"M", "old", 'h', true, 'a', path("model.har")}});
    close_unit(rpt);
    const std::string r = read_file(path("run.rpt"));
    // The logical name has 20 characters and the report shows the first 18. The line end in the
    // text looked for proves that nothing follows them.
    EXPECT_NE(r.find("Lfile 1 =     HA   input   IN_WITH_A_LONG_NAM\n"), std::string::npos);
    EXPECT_EQ(kdkxcom1::afn(2, 1), path("model.har"));
}

TEST_F(Kxoadf, ForUpdatesFileIsNotNamed) {
    // The statement is accepted with a message and its name dropped, so the run goes on and row 1
    // stays without an original name.
    run("file w = x.har ;", {{"W", "wuv"}});
    EXPECT_EQ(kdkxcom1::afn(1, 1), "");
    // the two messages, line by line, after the reading of the Command file
    const std::string text = out.text();
    const std::string lines = " \n  %% For information only. Logical file 'W' is only to hold updated\n"
                              "  values.  Thus a statement of the form\n"
                              "   \"file W = ... ;\"\n"
                              "  is not needed in your Command file.\n";
    // Checked first because the difference of the sizes below is unsigned: with a shorter text it
    // would wrap round to a huge position and substr would throw.
    ASSERT_GE(text.size(), lines.size()) << text;
    EXPECT_EQ(text.substr(text.size() - lines.size()), lines) << text;
}

TEST_F(Kxoadf, NewFilesOfAProgramThatWritesNoneAreLeftAlone) {
    // Switches off only the creation of new files. The input is opened as usual, which its status
    // 'k' shows.
    a.pgdowr = false;
    run("file in = " + path("in.har") + " ;\nfile out = " + path("out.har") + " ;");
    EXPECT_FALSE(std::filesystem::exists(path("out.har")));
    EXPECT_EQ(kdkxcom1::afs(1, 1), 'k');
}

// One run that has to stop: the file table, the Command file text, the exit code and a pattern for
// the messages.
struct refusal {
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // in its suite.
    const char* name;
    std::vector<logical_file> files;
    const char* cmf;  // "@" stands for the scratch directory
    // Replaces the fixture's Command file name where a row gives one.
    const char* cmdfil;
    int code;
    const char* regex;
};

// Takes the parameter from WithParamInterface and not from TestWithParam, since the fixture
// already brings in the Test base class and a second one would make it ambiguous.
class KxoadfRefuses : public Kxoadf, public ::testing::WithParamInterface<refusal> {};

TEST_P(KxoadfRefuses, StopsAndLeavesTheInput) {
    const refusal& c = GetParam();
    std::string cmf = c.cmf;
    // Puts the directory in place of each mark, so "@in.har" becomes the full path of in.har. The
    // search starts again from the front every time, so the directory's own name must not contain
    // an '@'.
    for (std::size_t p; (p = cmf.find('@')) != std::string::npos;) cmf.replace(p, 1, dir.string() + "/");
    if (std::string(c.cmdfil) != "") vtbas1_variables::cmdfil = path(c.cmdfil);
    // Made for every row, though only the one called Link uses it as the name of its output.
    std::filesystem::create_symlink(path("in.har"), path("link.har"));
    // The change of directory belongs to the statement that has to stop, as the DotSlash rows give
    // names relative to the scratch directory. If it fails, the statement returns early and the
    // expected stop is missing.
    VT_EXPECT_STOP(
        {
            if (::chdir(dir.c_str()) != 0) return;
            run(cmf, c.files);
        },
        c.code, c.regex);
    // Looked at after the stop: in the conflict rows the name given for the output leads to this
    // very file, so creating the output would have destroyed it.
    EXPECT_EQ(read_file(path("in.har")), in_bytes);
}

const std::vector<logical_file> in_out = {{"IN", "old"}, {"OUT", "new"}};
// The same two files in the other order, so that a conflict is found whether the existing or the
// new file comes first in the table.
const std::vector<logical_file> out_in = {{"OUT", "new"}, {"IN", "old"}};

// The conflict rows show that files are compared and not just spellings: "in.har" and "./in.har"
// are one file, and link.har leads to in.har. The message names OUT before IN in either order of
// the table.
INSTANTIATE_TEST_SUITE_P(
    Cases, KxoadfRefuses,
    ::testing::Values(
        refusal{"Unknown", in_out, "file nope = a.har ;", "", 1,
                "Unknown logical file name 'nope'..*E-Unknown logical file name"},
        refusal{"Twice", in_out, "file in = @in.har ;\nfile IN = @in.har ;", "", 1,
                "\n  %% Name of original version of file 'IN'\n   has been specified twice on the Command "
                "file\\.\n(.|\n)*\n \\(E-Original file name specified twice\\)\n"},
        refusal{"NotNamed", in_out, "file in = @in.har ;", "", 1,
                "No name has been given to data file with logical name 'OUT'..*\"file OUT = <file_name> "
                ";\".*E-One data file not named"},
        refusal{"CmfWithoutRoot", in_out, "file in = <cmf>.har ;", "run1.txt", 1,
                "E-<cmf> replacement not allowed here"},
        refusal{"MissingInput", in_out, "file in = @none.har ;\nfile out = @o.har ;", "", 1, "E-File not opened"},
        refusal{"SameName", in_out, "file in = @in.har ;\nfile out = @in.har ;", "", 1,
                "The same name has been given for files with.*logical names 'OUT' and 'IN'..*one is "
                "for.*an existing file and the other for a new file..*E-File name conflict"},
        refusal{"OutputFirst", out_in, "file in = @in.har ;\nfile out = @in.har ;", "", 1,
                "logical names 'OUT' and 'IN'.*E-File name conflict"},
        refusal{"DotSlash", in_out, "file in = in.har ;\nfile out = ./in.har ;", "", 1, "E-File name conflict"},
        refusal{"DotSlashOutputFirst", out_in, "file in = ./in.har ;\nfile out = in.har ;", "", 1,
                "E-File name conflict"},
        refusal{"Link", out_in, "file in = @in.har ;\nfile out = @link.har ;", "", 1, "E-File name conflict"}),
    [](const ::testing::TestParamInfo<refusal>& i) { return std::string(i.param.name); });

// ---- updated versions ----

// IN (old, updated), OUT (new), IN2 (old, updated) and W (for updates only).
const std::vector<logical_file> updating = {{"IN", "old"}, {"OUT", "new"}, {"IN2", "old"}, {"W", "wuv"}};

// Adds updated versions to the runs. The table has four rows, IN, OUT, IN2 and W, and a fifth
// place after them stands for data read from the terminal.
class KxoadfUpdated : public Kxoadf {
protected:
    void SetUp() override {
        Kxoadf::SetUp();
        make_har(path("in2.har"));
        a.pgdoud = a.doud = true;
    }
    void TearDown() override {
        // psimmod1 is shared by all tests of the process, and one test here sets a switch in it.
        psimmod1::reset();
        Kxoadf::TearDown();
    }
    // The Command file names the inputs and the output; extra names the updated versions ("@" stands
    // for the scratch directory).
    void run_updated(std::string extra, bool terminal = false) {
        for (std::size_t p; (p = extra.find('@')) != std::string::npos;) extra.replace(p, 1, dir.string() + "/");
        // All original files are named correctly here, so a refusal in a test of this class comes
        // from the lines in extra or from the switches.
        run("file in = " + path("in.har") + " ;\nfile out = " + path("o.har") + " ;\nfile in2 = " + path("in2.har") +
                " ;\n" + extra,
            updating, [terminal] {
                // Marks IN and IN2 as having updated data. This makes a name for their updated
                // version necessary; W needs one without a mark because it exists only for
                // updates.
                kdkxcom1::fludst(1) = kdkxcom1::fludst(3) = 'y';
                // Row 5 lies just past the four files of the table and is the terminal's.
                if (terminal) kdkxcom1::fludst(5) = 'y';
            });
    }
};

TEST_F(KxoadfUpdated, NamedCheckedCreatedAndReported) {
    const std::int32_t rpt = open_report(path("run.rpt"));
    // One name uses <cmf> and two are plain paths, and IN2 is in capitals while the others are
    // not, so both ways of naming and both cases of letters are covered.
    run_updated("updated file in = <cmf>-upd.har ;\nupdated file IN2 = " + path("u2.har") + " ;\nupdated file w = " +
                path("w.har") + " ;");
    close_unit(rpt);
    using kdkxcom1::afn;
    using kdkxcom1::afs;
    EXPECT_EQ(afn(1, 2), path("run1") + "-upd.har");
    EXPECT_EQ(afn(3, 2), path("u2.har"));
    EXPECT_EQ(afn(4, 2), path("w.har"));
    // OUT is new in this run, so it has no updated version.
    EXPECT_EQ(afn(2, 2), "");
    for (std::int32_t i : {1, 3, 4}) EXPECT_EQ(afs(i, 2), 'n') << i;
    // Each is made under a temporary name beside its own, which it takes once the run has gone
    // well: the user's file of that name is not touched before.
    for (const std::string& f : {path("run1") + "-upd.har", path("u2.har"), path("w.har")}) {
        const std::string temporary = run_file_guard::temporary_name(f);
        EXPECT_FALSE(temporary.empty()) << f;
        EXPECT_TRUE(std::filesystem::exists(temporary)) << temporary;
        EXPECT_FALSE(std::filesystem::exists(f)) << f;
    }
    EXPECT_EQ(read_file(path("in.har")), in_bytes);
    const std::string r = read_file(path("run.rpt"));
    EXPECT_NE(r.find("Lfile 4 =     HA   updated IN\nFile 4 = " + path("run1") + "-upd.har\n"), std::string::npos) << r;
    // The originals IN, OUT and IN2 take numbers 1 to 3, so the updated versions of IN, IN2 and W
    // are 4 to 6.
    EXPECT_NE(r.find("Lfile 6 =     HA   updated W\n"), std::string::npos) << r;
    EXPECT_NE(r.find("Number of IOU files = 6\n"), std::string::npos) << r;
    const std::string t = out.text();
    // The line of 51 dashes is as long as the heading above it without its leading blank.
    EXPECT_NE(t.find(" UPDATED VERSION OF DATA FILE WITH LOGICAL NAME 'IN'\n  " + std::string(51, '-') + "\n"),
              std::string::npos)
        << t;
}

TEST_F(KxoadfUpdated, NothingUpdatedGetsNoName) {
    // Calls run directly and without a tweak, so no row is marked as updated. The statement for IN
    // is then superfluous: it brings a message and not a stop, and its name is not stored.
    run("file in = " + path("in.har") + " ;\nfile out = " + path("o.har") + " ;\nupdated file in = " + path("x.har") +
            " ;",
        {{"IN", "old"}, {"OUT", "new"}});
    EXPECT_EQ(kdkxcom1::afn(1, 2), "");
    EXPECT_FALSE(std::filesystem::exists(path("x.har")));
    EXPECT_NE(out.text().find("%% For information only. Nothing read from logical file 'IN' is\n  updated so an "
                              "updated version of this file will not be produced."),
              std::string::npos)
        << out.text();
}

TEST_F(KxoadfUpdated, TerminalAndFormulaInitialRowsAreTestedAndRemoved) {
    // The first switch brings in the file for terminal data, the other two the file for data set
    // by formula.
    a.extuf = a.suvfi = a.anyinu = true;
    // With this switch on, the formula file gets a name made from the Command file's root.
    // FormulaInitialFileMustBeNamedWithoutPostSimulation shows the stop that comes without it.
    psimmod1::dopostsimpass1 = true;
    const std::int32_t rpt = open_report(path("run.rpt"));
    run_updated("updated file in = " + path("u1.har") + " ;\nupdated file in2 = " + path("u2.har") +
                    " ;\nupdated file w = " + path("w.har") + " ;\nupdated terminal data = " + path("t.txt") + " ;",
                true);
    close_unit(rpt);
    EXPECT_EQ(kdkxcom1::afn(5, 2), path("t.txt"));
    EXPECT_EQ(kdkxcom1::afs(5, 2), 'n');
    EXPECT_EQ(a.suifil, path("run1") + "-suifil.ud0");
    // Both files were created only to see that it can be done, and are gone again after the call.
    EXPECT_FALSE(std::filesystem::exists(path("t.txt")));
    EXPECT_FALSE(std::filesystem::exists(a.suifil));
    const std::string r = read_file(path("run.rpt"));
    // Number 7 follows the three originals and the three updated versions.
    EXPECT_NE(r.find("Lfile 7 =     text updated\nFile 7 = " + path("t.txt") + "\n"), std::string::npos) << r;
    EXPECT_EQ(r.find("Lfile 8"), std::string::npos) << r;  // not asked for by the user
    EXPECT_NE(out.text().find("FILE TO CONTAIN UPDATED VERSIONS OF DATA\n   SET INITIALLY VIA FORMULA(INITIAL)s"),
              std::string::npos);
}

// One run with statements for updated files that has to stop. The exit code is 1 in every row, so
// it is not part of the table.
struct updated_refusal {
    const char* name;
    const char* cmf;  // "@" stands for the scratch directory
    bool terminal;    // data read from the terminal is updated
    const char* regex;
};

class KxoadfUpdatedRefuses : public KxoadfUpdated, public ::testing::WithParamInterface<updated_refusal> {};

TEST_P(KxoadfUpdatedRefuses, StopsAndLeavesTheInputs) {
    const updated_refusal& c = GetParam();
    // Leads to in.har, for the row that names an updated version through a link.
    std::filesystem::create_symlink(path("in.har"), path("link.har"));
    // The fixture keeps the bytes of in.har only, so those of the second input are taken here,
    // before the run.
    const std::string in2_bytes = read_file(path("in2.har"));
    // Goes together with the mark on row 5 that run_updated sets from the same flag.
    a.extuf = c.terminal;
    VT_EXPECT_STOP(run_updated(c.cmf, c.terminal), 1, c.regex);
    EXPECT_EQ(read_file(path("in.har")), in_bytes);
    EXPECT_EQ(read_file(path("in2.har")), in2_bytes);
}

// A name for every updated version that the table needs, so a run with these lines can only stop
// over the terminal or formula file. The '@' marks are still to be replaced.
const char* const named = "updated file in = @u1.har ;\nupdated file in2 = @u2.har ;\nupdated file w = @w.har ;\n";

// The rows on equal names cover each pair that could destroy data: updated against original, by
// the same path, through a link and with "./"; two updated versions with each other; and the
// terminal's file against an input. NotNamed leaves out IN alone, so the message has to pick the
// right row.
INSTANTIATE_TEST_SUITE_P(
    Cases, KxoadfUpdatedRefuses,
    ::testing::Values(
        updated_refusal{"NewFile", "updated file out = @x.har ;", false,
                        "Logical file 'OUT' is a NEW file so must not.*produce updated version of it..*E-Do not "
                        "update NEW file"},
        updated_refusal{"Twice", "updated file in = @a.har ;\nupdated file IN = @b.har ;", false,
                        "\n  %% Name of updated version of file 'IN'\n   has been specified twice on the Command "
                        "file\\.\n(.|\n)*\n \\(E-Updated file name specified twice\\)\n"},
        updated_refusal{"Unknown", "updated file nope = @a.har ;", false, "E-Unknown logical file name"},
        updated_refusal{"Form", "updated file in @a.har ;", false, "E-Error in Command file statement"},
        updated_refusal{"NotNamed", "updated file in2 = @u2.har ;\nupdated file w = @w.har ;", false,
                        "No name has been given to updated data file with logical name 'IN'..*\"updated file IN = "
                        "<file_name> ;\".*E-One updated data file not named"},
        updated_refusal{"SameAsOriginal", "updated file in = @u1.har ;\nupdated file in2 = @in.har ;\nupdated file w "
                                          "= @w.har ;",
                        false,
                        "must.*not be the same as for any original data file.*for updated logical file \"IN2\" "
                        "as for.*original logical file \"IN\".*E-Update file name same as orig file name"},
        updated_refusal{"LinkToOriginal", "updated file in = @link.har ;\nupdated file in2 = @u2.har ;\nupdated "
                                          "file w = @w.har ;",
                        false, "E-Update file name same as orig file name"},
        updated_refusal{"DotSlashOriginal", "updated file in = @u1.har ;\nupdated file in2 = @./in.har ;\nupdated "
                                            "file w = @w.har ;",
                        false, "E-Update file name same as orig file name"},
        updated_refusal{"TwoRowsOneName", "updated file in = @u.har ;\nupdated file in2 = @u.har ;\nupdated file w "
                                          "= @w.har ;",
                        false,
                        "be different for different logical files.*for logical files 'IN' and 'IN2'.*E-Update "
                        "file name problem"},
        updated_refusal{"TerminalNotNamed", named, true, "E-Updated terminal data file not named"},
        updated_refusal{"TerminalIsAnInput", "updated file in = @u1.har ;\nupdated file in2 = @u2.har ;\nupdated "
                                             "file w = @w.har ;\nupdated terminal data = @in2.har ;",
                        true, "E-Update file name same as orig file name"}),
    [](const ::testing::TestParamInfo<updated_refusal>& i) { return std::string(i.param.name); });

TEST_F(KxoadfUpdated, FormulaInitialFileMustBeNamedWithoutPostSimulation) {
    // Asks for the formula file but leaves dopostsimpass1 off, so no name is made for it and the
    // run has to stop.
    a.suvfi = a.anyinu = true;
    std::string cmf = named;  // its files in the scratch directory, not where the test runs
    for (std::size_t p; (p = cmf.find('@')) != std::string::npos;) cmf.replace(p, 1, dir.string() + "/");
    VT_EXPECT_STOP(run_updated(cmf), 1,
                   "No name has been given to the file to hold updated versions of.*data set initially via "
                   "FORMULA.INITIAL.s.*E-Updated formula initial data file not named");
}

// ---- intermediate versions ----

class KxoadfIntermediate : public KxoadfUpdated {
protected:
    // Sets up a run that needs intermediate versions: three calculations with two steps each.
    // Tests with smaller runs lower these numbers again before they call run.
    void SetUp() override {
        KxoadfUpdated::SetUp();
        a.pgdsim = true;
        a.nmstsl = 3;
        // Three elements, each with the value 2.
        a.mstsl = vt::array1<std::int32_t>(3, 2);
        a.nsint = 3;
        kxdebg::debg(174) = 1;
    }
    // The debug switches and the servant's settings are shared by the process. Left as they are,
    // they would make the next test run as a servant or with extra output.
    void TearDown() override {
        kxdebg::reset();
        mslave::isslave = false;
        mslave::thisslavekmstsl = 0;
        KxoadfUpdated::TearDown();
    }
    // The names of logical file IN's updated version and of IN2's and W's.
    std::string updated_names(const std::string& in = "sj2.har") const {
        return "updated file in = " + path(in) + " ;\nupdated file in2 = " + path("u2.har") + " ;\nupdated file w = " +
               path("w.har") + " ;\n";
    }
    // Whether the creation test of that file was made.
    bool tested(const std::string& name) const {
        // The line end after the name is part of the search, so a longer name that begins in the
        // same way does not count.
        return out.text().find("will be using temp update file\n    " + name + "\n") != std::string::npos;
    }
};

TEST_F(KxoadfIntermediate, NamesFromUpdatedNamesAndFilesTestedThenRemoved) {
    run_updated(updated_names());
    using kdkxcom1::afn;
    using kdkxcom1::afs;
    // Kind 6 of IN, for example, is sj2.ud6: its creation is reported, its status is 'n', and the
    // file itself is gone afterwards. Kind 3 is sj2.ud3, which has only a name: no report and a
    // blank status.
    for (std::int32_t k = 3; k <= 9; ++k) {
        const std::string n = path("sj2.ud" + std::to_string(k));
        EXPECT_EQ(afn(1, k), n);
        EXPECT_EQ(afn(3, k), path("u2.ud" + std::to_string(k)));
        EXPECT_EQ(afn(4, k), path("w.ud" + std::to_string(k)));
        EXPECT_FALSE(std::filesystem::exists(n)) << n;
        // Kinds 3 and 4 belong to runs that keep updated values in shared memory.
        EXPECT_EQ(tested(n), k >= 5) << n;
        EXPECT_EQ(afs(1, k), k >= 5 ? 'n' : ' ') << k;
    }
    EXPECT_EQ(afn(2, 3), "");  // a new file has no intermediate versions
    // Checks the full wording once, with the logical name, which tested() leaves out.
    EXPECT_NE(out.text().find("Associated with logical file \"IN2\",  will be using temp update file\n    " +
                              path("u2.ud7")),
              std::string::npos)
        << out.text();
    EXPECT_EQ(read_file(path("in.har")), in_bytes);
}

TEST_F(KxoadfIntermediate, OneCalculationOfOneStepMakesNoNames) {
    a.nmstsl = 1;
    // With one calculation, one step and one interval there is nothing between start and end to
    // store, so not even the names are made. Each of the three settings has to be brought down
    // from what SetUp chose.
    a.mstsl = vt::array1<std::int32_t>(3, 1);
    a.nsint = 1;
    run_updated(updated_names());
    for (std::int32_t i = 1; i <= 4; ++i)
        for (std::int32_t k = 3; k <= 9; ++k) EXPECT_EQ(kdkxcom1::afn(i, k), "") << i << " " << k;
}

TEST_F(KxoadfIntermediate, FileNothingUpdatedRepeatsItsOriginal) {
    // Only row 1 is marked as updated. IN2 has no updated file either, so its later kinds can only
    // refer to the original.
    run("file in = " + path("in.har") + " ;\nfile in2 = " + path("in2.har") + " ;\nupdated file in = " +
            path("u.har") + " ;",
        {{"IN", "old"}, {"IN2", "old"}}, [] { kdkxcom1::fludst(1) = 'y'; });
    using kdkxcom1::afn;
    EXPECT_EQ(afn(1, 5), path("u.ud5"));
    // Kinds 8 and 9 of a file without updates repeat the name of its original, while kinds 3 to 7
    // stay without a name. A reader of kinds 8 and 9 thus finds the unchanged data there.
    EXPECT_EQ(afn(2, 8), path("in2.har"));
    EXPECT_EQ(afn(2, 9), path("in2.har"));
    for (std::int32_t k = 3; k <= 7; ++k) EXPECT_EQ(afn(2, k), "") << k;
}

TEST_F(KxoadfIntermediate, DefaultsAndStatements) {
    // No file is needed with one calculation of two steps: the names only are made.
    a.doud = false;
    // Still two steps, as the values of mstsl from SetUp stay, and this is enough for the names to
    // be made.
    a.nmstsl = 1;
    a.nsint = 1;
    const std::string cmf = "file in = " + path("in.har") + " ;\nfile out = " + path("o.har") +
                            " ;\nfile in2 = " + path("in2.har") + " ;\nintermediate file in2 = <cmf>-b ;\n";
    run(cmf, updating, [] { kdkxcom1::fludst(1) = kdkxcom1::fludst(3) = 'y'; });
    using kdkxcom1::afn;
    // Row 1 has no statement and takes the default base, root and row number: run1-VTXXX1. Row 3
    // has one, and <cmf>-b gives run1-b. Each kind then adds its own ending, as in run1-b.ud9.
    EXPECT_EQ(afn(1, 3), path("run1") + "-VTXXX1.ud3");
    EXPECT_EQ(afn(3, 9), path("run1") + "-b.ud9");
    EXPECT_EQ(afn(4, 5), path("run1") + "-VTXXX4.ud5");
    EXPECT_FALSE(tested(afn(1, 5)));

    // A Command file without a ".cmf" root: the names are made from the row number alone.
    vtbas1_variables::cmdfil = path("run1.txt");
    // A second run in the same test: the table is made anew, the statement for IN2 is left out,
    // and OUT gets another name to keep it apart from the first run's new file.
    run("file in = " + path("in.har") + " ;\nfile out = " + path("o2.har") + " ;\nfile in2 = " + path("in2.har") +
            " ;\n",
        updating, [] { kdkxcom1::fludst(1) = kdkxcom1::fludst(3) = 'y'; });
    // Here the base has no directory and a shorter stem, VTXX, followed by the row number.
    EXPECT_EQ(afn(1, 3), "VTXX1.ud3");
    EXPECT_EQ(afn(3, 7), "VTXX3.ud7");
}

TEST_F(KxoadfIntermediate, ServantTestsOnlyTheFileOfItsCalculation) {
    // The job file names the master's Command file, whose root the servant's names take.
    const std::string job = path("servant-job.ms0");
    {
        std::string e;
        std::int32_t u = 0;
        vtuni2("new", u, "TSTJOB", e);
        bool ok = false;
        opflpn(u, job, "new", "header", ok, e);
        ASSERT_TRUE(ok);
        // A list of one name. The servant takes its root from here: master.cmf turns <cmf>-x into
        // master-x, although its own Command file is run1.cmf.
        vt::array1<std::string> cmf(1, path("master.cmf"));
        putcv(u, "MCMF", cmf, 1, 1, 1, 512, "Master Command file", e);
        // The job file has to be complete and closed before kxoadf opens it by name.
        clnwhf(u, "keep", e);
        vtuni2("end", u, "", e);
    }
    // These three settings replace what a master would have handed over; TearDown takes the first
    // two back.
    mslave::isslave = true;
    mslave::thisslavekmstsl = 2;
    mslave::thisslavejobinfofile = job;
    run_updated(updated_names() + "intermediate file in = <cmf>-x ;\n");
    for (std::int32_t k = 3; k <= 9; ++k) {
        EXPECT_EQ(kdkxcom1::afn(1, k), path("master") + "-x.ud" + std::to_string(k));
        // All seven names are made, but only one file is tried: calculation 2 belongs to kind 6.
        // The master tries kinds 5 to 9, as the earlier test shows.
        EXPECT_EQ(tested(kdkxcom1::afn(1, k)), k == 6) << k;
    }
}

// An earlier file named like an intermediate version stays as it is: the creation test and every
// later opening of the name reach a temporary file beside it, which the test removes again.
TEST_F(KxoadfIntermediate, FileNamedLikeAnIntermediateStays) {
    // Takes the very name that kind 6 of IN will get from sj2.har.
    write_file("sj2.ud6", "kept");
    run_updated(updated_names());
    EXPECT_EQ(read_file(path("sj2.ud6")), "kept");
    EXPECT_EQ(kdkxcom1::afs(1, 6), 'n');
    EXPECT_FALSE(std::filesystem::exists(path("sj2.ud5")));
    // The message gives the name as the user knows it and not the temporary one.
    EXPECT_TRUE(tested(path("sj2.ud6")));
    const std::string temp = run_file_guard::temporary_name(path("sj2.ud6"));
    // rfind with position 0 looks only at the start, so this asks whether the file name begins
    // with "sj2-new-".
    ASSERT_EQ(std::filesystem::path(temp).filename().string().rfind("sj2-new-", 0), 0u) << temp;
    EXPECT_FALSE(std::filesystem::exists(temp)) << temp;
    // Nothing takes the earlier file's name at the end of the run.
    std::string msg;
    // Settling gives new files their final names. It must not do so for an intermediate version,
    // or the earlier file would be replaced here.
    EXPECT_TRUE(run_file_guard::settle_new_files(msg)) << msg;
    EXPECT_EQ(read_file(path("sj2.ud6")), "kept");
}

TEST_F(KxoadfIntermediate, BasesTypedAtTheTerminal) {
    // No Command file: the model names its files; the updated name and the bases are typed.
    std::string e;
    // Takes back the setting of SetUp, so that names are asked for and not looked up in a Command
    // file.
    vtscmf(false, e);
    // W comes second here, so its row is 2 and not 4 as in the tests before.
    set_files({{"IN", "old", 'h', true, 'a', path("in.har")}, {"W", "wuv"}});
    kdkxcom1::fludst(1) = 'y';
    kdkxcom1::afn(2, 2).clear();
    a.mmnfl = kdkxcom1::mmnfl;
    a.numfl = kdkxcom1::numfl;
    a.prognv = "test program";
    a.nmstsl = 2;
    a.nsint = 1;
    // W's updated name is asked after IN's; then IN's base (the offered name) and W's.
    const std::int32_t sti =
        use_stored_input("answers.sti", path("u.har") + "\n" + path("w.har") + "\n\n" + path("x.har") + "\n", "u");
    kxoadf(a, e);
    // back to the terminal for the tests that follow in this process
    std::string msg;
    vtssti("n", 0, e);
    vtsrec(true, e);
    vtio::close_unit(sti, false, msg);
    using kdkxcom1::afn;
    EXPECT_EQ(afn(1, 5), path("u.ud5"));  // the blank line took the offered name
    // A typed base is used whole, with its ending: x.har gives x.har.ud3. The offered base for IN
    // was u.har without its ending, hence u.ud5.
    EXPECT_EQ(afn(2, 3), path("x.har.ud3"));
    EXPECT_EQ(afn(2, 9), path("x.har.ud9"));
    EXPECT_TRUE(tested(path("x.har.ud6")));
    EXPECT_NE(out.text().find("Enter carriage-return to use the name:\n    '" + path("u") + "'"), std::string::npos)
        << out.text();
}

// One run that has to stop over an intermediate name. IN2's files can be chosen for each row, so
// that a base given for IN can meet them.
struct intermediate_refusal {
    const char* name;
    const char* cmf;          // after the updated names; "@" stands for the scratch directory
    const char* in2_file;     // IN2's original
    const char* in2_updated;  // and its updated version
    const char* regex;
};

class KxoadfIntermediateRefuses : public KxoadfIntermediate,
                                  public ::testing::WithParamInterface<intermediate_refusal> {};

// Every row passes through the same steps, but two of them, TooLong and MustStartFromOriginal, are
// picked out by name. Renaming one of these rows in the table means changing it here as well.
TEST_P(KxoadfIntermediateRefuses, StopsAndLeavesTheFiles) {
    const intermediate_refusal& c = GetParam();
    const std::string nm = c.name;
    std::string cmf = c.cmf;
    for (std::size_t p; (p = cmf.find('@')) != std::string::npos;) cmf.replace(p, 1, dir.string() + "/");
    if (nm == "TooLong") {
        // A long Command-file root: the base with its suffix would not fit in a name.
        vtbas1_variables::cmdfil = path(std::string(507 - dir.string().size() - 1, 'c') + ".cmf");
        cmf = "intermediate file in = <cmf>-x ;\n";
    }
    // SetUp has made in2.har already; a row with another original, such as q.ud5, gets it here.
    if (!std::filesystem::exists(path(c.in2_file))) make_har(path(c.in2_file));
    const std::string in2_bytes = read_file(path(c.in2_file));
    std::string names = "updated file in = " + path("sj2.har") + " ;\nupdated file w = " + path("w.har") + " ;\n";
    // Without this name, and with row 3 marked 'n' below, IN2 has no updated values at all. The
    // two switches set in the other branch then make the run stop instead of going on from the
    // original.
    if (nm != "MustStartFromOriginal") names += "updated file in2 = " + path(c.in2_updated) + " ;\n";
    else a.usoebc = a.autacc = true;
    VT_EXPECT_STOP(run("file in = " + path("in.har") + " ;\nfile out = " + path("o.har") + " ;\nfile in2 = " +
                           path(c.in2_file) + " ;\n" + names + cmf,
                       updating,
                       [&nm] {
                           kdkxcom1::fludst(1) = 'y';
                           kdkxcom1::fludst(3) = nm == "MustStartFromOriginal" ? 'n' : 'y';
                       }),
                   1, c.regex);
    EXPECT_EQ(read_file(path("in.har")), in_bytes);
    EXPECT_EQ(read_file(path(c.in2_file)), in2_bytes);
}

// Shared by the rows where an intermediate name meets an original or an updated file, as the
// message is the same for both.
const char* const same_data_file =
    "Names for intermediate updated versions must.*not be the same as for any original or updated data file.*E-"
    "Intermediate file name same as data file name";

// Most bases meet a file only once the ending is added: base q becomes q.ud5 for kind 5, which is
// IN2's original, and base r becomes r.ud6 for kind 6, which is IN2's updated version. OneBase and
// OriginalByPath write the path with "./", so a comparison of the text alone would miss them.
// CannotCreate names a directory that the test does not make, so the creation test itself fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, KxoadfIntermediateRefuses,
    ::testing::Values(
        intermediate_refusal{"Twice", "intermediate file in = @a ;\nintermediate file IN = @b ;", "in2.har", "u2.har",
                             "\n  %% Name of intermediate version of file 'IN'\n   has been specified twice on the "
                             "Command file\\.\n(.|\n)*\n \\(E-Intermediate file name specified twice\\)\n"},
        intermediate_refusal{"Unknown", "intermediate file nope = @a ;", "in2.har", "u2.har",
                             "E-Unknown logical file name"},
        intermediate_refusal{"OneBase", "intermediate file in = @b ;\nintermediate file in2 = @./b ;", "in2.har",
                             "u2.har",
                             "Names excluding suffix for updated data files must.*be different for different "
                             "logical files.*same name excluding suffix '.*b'.*for logical files 'IN' and "
                             "'IN2'.*E-Intermediate file name problem"},
        intermediate_refusal{"SameAsOriginal", "intermediate file in = @q ;", "q.ud5", "u2.har", same_data_file},
        intermediate_refusal{"OriginalByPath", "intermediate file in = @./q ;", "q.ud5", "u2.har", same_data_file},
        intermediate_refusal{"SameAsUpdated", "intermediate file in = @r ;", "in2.har", "r.ud6", same_data_file},
        intermediate_refusal{"CannotCreate", "intermediate file in = @nodir/x ;", "in2.har", "u2.har",
                             "Unable to open one of the intermediate update files.*E-File not opened"},
        intermediate_refusal{"TooLong", "", "in2.har", "u2.har", "E-Intermediate file name too long"},
        intermediate_refusal{"MustStartFromOriginal", "", "in2.har", "u2.har",
                             "Nothing on data file with logical name 'IN2' is updated.*E-Must start from original "
                             "data"}),
    [](const ::testing::TestParamInfo<intermediate_refusal>& i) { return std::string(i.param.name); });

}  // namespace
