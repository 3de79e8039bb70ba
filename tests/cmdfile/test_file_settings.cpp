// File settings of a run without a simulation: the CVL file and its headers, the RDT and
// assert-failure files, display-file names and the history lines of new files.
#include "closure/solution_records.hpp"
#include "cmdfile/file_settings.hpp"
#include "cmdfile/file_switch.hpp"
#include "cmdfile_fixture.hpp"
#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "files/open_files.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "platform/record_io.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/vt_os_services.hpp"
#include "support/run_program.hpp"

namespace {

using vt_test::run_result;

// Runs the file-settings driver in dir with the words; env holds NAME=VALUE settings.
run_result run_settings_driver(const std::filesystem::path& dir, const std::vector<std::string>& words,
                      const std::vector<std::string>& env) {
    // The words reach the driver as its command line, while the VT_TEST_ settings in env choose
    // what it is to do, such as which auxiliary file to use or whether to simulate.
    vt_test::run_options o;
    o.env = env;
    return vt_test::run_program(VT_FILE_SETTINGS_DRIVER, dir, words, o);
}

// Written as DTXT by write_axt and expected back under XXTT in the files of a run, where it tells
// the copied stamp from the run's own in XXTD.
const std::string axt_stamp = "at 10:11:12 on 17-DEC-2026";

// Fixture that writes the auxiliary file a run needs and reads back header-array files. headers_of
// opens a file and leaves it open on read_unit, and string_of reads from that unit, so headers_of
// must be called first.
class FileSettings : public CmdFileTest {
protected:
    void SetUp() override {
        CmdFileTest::SetUp();
        std::string e;
        vtscmp(e);  // the compiler code that start-up stores
    }
    // A small auxiliary table file with the model compiler's stamp, KDL copy and file names.
    void write_axt(const std::filesystem::path& name, bool with_stamp = true) {
        // Leaving out the stamp gives a file that opens normally but lacks DTXT, which is what the
        // stop about a missing time/date stamp needs.
        std::string e;
        std::int32_t u = 0;
        // vtuni2 hands out the unit and vtunit with "end" gives it back after the file is closed;
        // the helpers and tests that open files themselves keep to this order.
        vtuni2("new", u, "AXTW  ", e);
        bool ok = false;
        opflpn(u, name.string(), "new", "header", ok, e);
        ASSERT_TRUE(ok);
        if (with_stamp) wrtmdt(u, "unformatted", vt::pad(axt_stamp, 40), "DTXT", "when the tables were made", e);
        vt::array1<std::string> kdl{"equation e1 x = y ;", "formula y = 2 ;"};
        putcv(u, "KDFL", kdl, 2, 1, 2, 30, "model file", e);
        vt::array1<std::string> names{"model.kdl", "model.sti"};
        putcv(u, "TSFN", names, 2, 1, 2, 256, "names of the model and stored-input files", e);
        clnwhf(u, "keep", e);
        vtunit("end", u, e);
    }
    std::vector<std::string> headers_of(const std::filesystem::path& name) {
        std::string e;
        std::int32_t u = 0;
        vtuni2("new", u, "READ  ", e);
        bool ok = false;
        opflpn(u, name.string(), "old", "header", ok, e);
        // EXPECT_TRUE is needed here, since ASSERT_TRUE returns without a value and does not
        // compile in a function that returns a vector.
        EXPECT_TRUE(ok);
        vt::array1<str> h;
        har_files::get_headers_on_file(u, h);
        std::vector<std::string> r;
        // The list counts from 1 and its names may carry blanks at the end; they are trimmed so
        // that tests can compare with plain text.
        for (std::int64_t i = 1; i <= h.size(); ++i) r.emplace_back(vt::trim_right(h(i).chars()));
        // The file stays open for string_of. A caller that wants another file closes this one and
        // ends its unit first, because the next call overwrites read_unit.
        read_unit = u;
        return r;
    }
    std::string string_of(std::string_view header, std::int32_t width) {
        std::string e, lname;
        // There is room for one string only, so a header with several strings gives its first.
        vt::array1<std::string> v(1, std::string());
        getcvc(read_unit, header, v, 1, 1, 1, width, lname, e);
        return std::string(vt::trim_right(v(1)));
    }
    std::int32_t read_unit = 0;
};

TEST_F(FileSettings, CvlRunLeavesRdtAssertAndCvlFilesWithHeadersInOrder) {
    
    write_axt(dir / "job.axt");
    // "yes" asks for the file without naming it, so the name is built from the command file's
    // root, here job.cvl.
    std::ofstream(dir / "job.cmf") << "CVL file = yes ;\n";
    const run_result r = run_settings_driver(dir, {"-cmf", "job.cmf"}, {"VT_TEST_AXT=job.axt"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("(Will write CVL file)"), std::string::npos) << r.out;
    // The command file says nothing about the range test, so this is what a run does when the
    // statement is absent.
    EXPECT_NE(r.out.find("(Range test of initial values will produce warnings.)"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "job.rdt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "job-assert-arith-fail.har"));
    const auto h = headers_of(dir / "job.cvl");
    // This has to be an ASSERT: the indexing and the iterator h.end() - 6 below would run outside
    // a shorter list.
    ASSERT_GE(h.size(), 10u);
    EXPECT_EQ(h[0], "XXTD");
    EXPECT_EQ(h[1], "XXWT");
    EXPECT_EQ(h[2], "XXNB");
    // Headers are written in sequence, and only the two ends are fixed here: three at the start,
    // and at the end the history, the copies from the auxiliary file and the command file. What
    // lies between may vary.
    const std::vector<std::string> tail = {"XXHS", "KDFL", "XXTT", "TSFN", "CMDF", "CMFN"};
    EXPECT_EQ(std::vector<std::string>(h.end() - 6, h.end()), tail);
    EXPECT_EQ(string_of("XXTT", 40), axt_stamp);
    EXPECT_EQ(string_of("CMFN", 256), "job.cmf");
    // The statement has exactly 16 characters, so this width reads it whole.
    EXPECT_EQ(string_of("CMDF", 16), "CVL file = yes ;");
}

TEST_F(FileSettings, CommandFileCopiedWholeIntoTheCvlFile) {
    write_axt(dir / "job.axt");
    // The line has 2 + 300 = 302 characters, and the width in getcvc below is the same, so a copy
    // cut at any shorter width would fail the comparison.
    const std::string comment = "! " + std::string(300, 'c');
    std::ofstream(dir / "job.cmf") << "CVL file = yes ;\n" << comment << "\n";
    const run_result r = run_settings_driver(dir, {"-cmf", "job.cmf"}, {"VT_TEST_AXT=job.axt"});
    ASSERT_EQ(r.code, 0) << r.out;
    // Called for its effect only: it opens the file and sets read_unit. The list of names is not
    // used.
    headers_of(dir / "job.cvl");
    std::string e, lname;
    vt::array1<std::string> v(2, std::string());
    getcvc(read_unit, "CMDF", v, 2, 1, 2, 302, lname, e);
    // The first line is shorter than 302 and comes back padded, so it is trimmed; the second fills
    // the whole width and is compared as it is.
    EXPECT_EQ(vt::trim_right(v(1)), "CVL file = yes ;");
    EXPECT_EQ(v(2), comment);
}

TEST_F(FileSettings, RunWithoutRootUsesTemporaryRdtAndRefusesCmfKey) {
    
    write_axt(dir / "job.axt");
    // job.txt does not end in .cmf, so the run has no root to name its files with. The command
    // file must still exist, and a comment is enough.
    std::ofstream(dir / "job.txt") << "! nothing to set\n";
    run_result r = run_settings_driver(dir, {"-cmf", "job.txt"}, {"VT_TEST_AXT=job.axt"});
    ASSERT_EQ(r.code, 0) << r.out;
    // Temporary names start with "vtxx" and have a middle part that cannot be foretold, so the
    // directory is searched by start and ending.
    bool temp_rdt = false, temp_assert = false;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        const std::string n = f.path().filename().string();
        if (n.rfind("vtxx", 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".rdt") temp_rdt = true;
        if (n.rfind("vtxx", 0) == 0 && n.find("-assert-arith-fail.har") != std::string::npos) temp_assert = true;
    }
    EXPECT_TRUE(temp_rdt);
    EXPECT_TRUE(temp_assert);
    // The CVL file needs the root for its name, and there is none. The run stops through the same
    // <cmf> replacement as a name typed by the user, before job.cvl is created.
    std::ofstream(dir / "job.txt") << "CVL file = yes ;\n";
    r = run_settings_driver(dir, {"-cmf", "job.txt"}, {"VT_TEST_AXT=job.axt"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("E-<cmf> replacement not allowed here"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "job.cvl"));
}

TEST_F(FileSettings, StatementsOfARunWithoutSimulation) {
    write_axt(dir / "job.axt");
    write_axt(dir / "nostamp.axt", false);
    struct Case {
        const char* cmf;
        const char* axt;
        int code;
        const char* said;     // in the output
        const char* created;  // file left in the directory, or ""
    };
    // The directory is not cleared between the cases, so a file listed as created has a name that
    // no earlier case leaves. "out.CVL" gives out.cvl, with the extension in lower case, and
    // "<cmf>-x" gives job-x.cvl.
    const Case cases[] = {
        {"range test initial values = yes ;\n", "job.axt", 0, "(Will range test initial values.)", ""},
        {"range test initial values = no ;\n", "job.axt", 0, "(Will not range test initial values.)", ""},
        {"range test initial values = warn ;\n", "job.axt", 0,
         "(Range test of initial values will produce warnings.)", ""},
        {"CVL file = out.CVL ;\n", "job.axt", 0, "(Will write CVL file)", "out.cvl"},
        {"CVL file = <cmf>-x ;\n", "job.axt", 0, "(Will write CVL file)", "job-x.cvl"},
        {"debug options = 248 ;\n", "job.axt", 0, "(1 debug options set.)", "job-DumpCUV.har"},
        {"CVL file = yes ;\n", "nostamp.axt", 4, "E-Time/date stamp not found on AXT/QRT file", ""},
        {"BCV file = b ;\n", "job.axt", 1, "E-BCV files no longer produced", ""},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / "job.cmf") << c.cmf;
        const run_result r = run_settings_driver(dir, {"-cmf", "job.cmf"}, {std::string("VT_TEST_AXT=") + c.axt});
        EXPECT_EQ(r.code, c.code) << c.cmf << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.cmf << r.out;
        // An empty text has the terminating zero as its first character, so cases that name no
        // file skip the check.
        if (*c.created) {
            EXPECT_TRUE(std::filesystem::exists(dir / c.created)) << c.cmf;
        }
    }
}

TEST_F(FileSettings, AssertFailureNames) {
    std::string e;
    // The ending "-assert-arith-fail.har" has 22 characters, so a root of 490 just reaches 512 and
    // one of 491 is the first to be cut.
    const std::string b490(490, 'b'), b491(491, 'b');
    struct Case {
        std::string rdt;
        bool servant;
        std::int32_t kmstsl;
        std::string want;
    };
    // The ending .rdt is dropped in either case, the directory is kept and a servant adds its
    // number as -ms2 or -ms3. When the name is too long the root is cut, not the ending: with the
    // 26 characters of "-assert-arith-fail-ms2.har" there is room for 486.
    const Case cases[] = {
        {"job.rdt", false, 0, "job-assert-arith-fail.har"},
        {"dir/JOB.RDT", false, 0, "dir/JOB-assert-arith-fail.har"},
        {"vtxx01.rdt", false, 0, "vtxx01-assert-arith-fail.har"},
        {"s.rdt", true, 2, "s-assert-arith-fail-ms2.har"},
        {"s.rdt", true, 3, "s-assert-arith-fail-ms3.har"},
        {b490 + ".rdt", false, 0, b490 + "-assert-arith-fail.har"},         // 512 characters, not cut
        {b491 + ".rdt", false, 0, b490 + "-assert-arith-fail.har"},         // cut by one
        {b491 + ".rdt", true, 2, std::string(486, 'b') + "-assert-arith-fail-ms2.har"},
    };
    for (const Case& c : cases) {
        const std::string n = assert_fail_name(c.rdt, c.servant, c.kmstsl, e);
        EXPECT_EQ(n, c.want) << c.rdt.substr(0, 20);
        EXPECT_LE(n.size(), 512u);
    }
    // Servants are numbered from 2 in these names, so 1 is not accepted and stops with code 4.
    VT_EXPECT_STOP(assert_fail_name("s.rdt", true, 1, e), 4, "E-Unexpected ThisSlaveKMSTSL value");
}

TEST_F(FileSettings, DisplayFileNames) {
    
    write_axt(dir / "job.axt");
    struct Case {
        std::string cmf;
        std::string expect;
    };
    // A named display file is used as given; without the statement the name is the command file's
    // root with .dis.
    for (const Case& c : {Case{"display file = out.txt ;\n", "out.txt"}, Case{"! none\n", "job.dis"}}) {
        std::ofstream(dir / "job.cmf") << c.cmf;
        // VT_TEST_DISPLAYS is set because the default name job.dis can be looked for only if the
        // driver opens a display file.
        const run_result r =
            run_settings_driver(dir, {"-cmf", "job.cmf"}, {"VT_TEST_AXT=job.axt", "VT_TEST_DISPLAYS=1"});
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_TRUE(std::filesystem::exists(dir / c.expect)) << c.expect;
        std::filesystem::remove(dir / c.expect);
    }
}

TEST_F(FileSettings, HistoryLines) {
    std::string e;
    vtscmf(true, e);
    // The stamp comes padded to 40 characters, as it is stored in files. The expected lines have
    // one blank before "by the program", so the padding has to be removed when the line is put
    // together.
    const std::string stamp = vt::pad("at 01:02:03 on 17-DEC-2026", 40);
    struct Case {
        history_file ftype;
        std::string prog, cmdfil;
        std::vector<std::int32_t> steps;
        solution_method method;
        std::vector<std::string> lines;
    };
    // The numbers in the names count the extension: 37 and 38 letters with ".cmf" make 41 and 42
    // characters, on either side of what fits in one history line.
    const std::string n41(37, 'a'), n42(38, 'a');
    // The method line depends on the kind of file: Solution and updated data files have it, the
    // SLC and Equations files do not. Several step counts are joined with commas, as in
    // "2,4,6-step", and solution_method::path is reported as Johansen's method without a step
    // count.
    const std::vector<Case> cases = {
        {history_file::solution, "P", "sim.cmf", {2, 4, 6}, solution_method::gragg,
         {"This Solution file was created", " at 01:02:03 on 17-DEC-2026 by the program", "  P.",
          "A 2,4,6-step simulation using Gragg's method.", "Command file was \"sim.cmf\""}},
        {history_file::solution, "Prog", "s.cmf", {1}, solution_method::path,
         {"This Solution file was created", " at 01:02:03 on 17-DEC-2026 by the program", "  Prog.",
          "Simulation used Johansen's method.", "Command file was \"s.cmf\""}},
        {history_file::updated_data, "Prog", n41 + ".cmf", {3, 5, 7}, solution_method::midpoint,
         {"This updated data file was created", " at 01:02:03 on 17-DEC-2026 by the program", "  Prog.",
          "A 3,5,7-step simulation using the midpoint method.", "Command file was \"" + n41 + ".cmf\""}},
        {history_file::slc, "Prog", n42 + ".cmf", {1}, solution_method::euler,
         {"This SLC file was created", " at 01:02:03 on 17-DEC-2026 by the program", "  Prog.",
          "Command file was:", n42 + ".cmf"}},
        {history_file::equations, "Prog", "e.cmf", {2, 4}, solution_method::gragg,
         {"This Equations file was created", " at 01:02:03 on 17-DEC-2026 by the program", "  Prog.",
          "Command file was \"e.cmf\""}},
        {history_file::updated_text, "Prog", "t.cmf", {4}, solution_method::euler,
         {"This updated data file was created", " at 01:02:03 on 17-DEC-2026 by the program", "  Prog.",
          "A 4-step simulation using Euler's method.", "Command file was \"t.cmf\""}},
    };
    for (const auto& c : cases) {
        vtbas1_variables::cmdfil = c.cmdfil;
        // array1 counts from 1 and the vector from 0, hence the shift by one while copying.
        vt::array1<std::int32_t> steps(static_cast<std::int64_t>(c.steps.size()));
        for (std::size_t i = 0; i < c.steps.size(); ++i) steps(static_cast<std::int64_t>(i + 1)) = c.steps[i];
        vt::array1<std::string> hist;
        kxwhs_lines(c.ftype, c.prog, static_cast<std::int32_t>(c.steps.size()), steps, c.method, stamp, hist, e);
        // The number of lines must be right before the loop, which uses the same index for both
        // lists.
        ASSERT_EQ(hist.size(), static_cast<std::int64_t>(c.lines.size())) << c.cmdfil;
        for (std::int64_t i = 1; i <= hist.size(); ++i) {
            // Lines are padded to 60 characters, so the length is checked first and the text after
            // trimming.
            EXPECT_EQ(hist(i).size(), 60u);
            EXPECT_EQ(vt::trim_right(hist(i)), c.lines[static_cast<std::size_t>(i - 1)]);
        }
    }
    // 18 characters up to and including the first quote, 41 of the name and the closing quote make
    // 60. One more would not fit, which is why the 42-character name gets a line of its own.
    EXPECT_EQ(("Command file was \"" + n41 + ".cmf\"").size(), 60u);
}

// Read and write units switched among two header-array files and a text file.
TEST_F(FileSettings, SwitchingUnitsAmongActualFiles) {
    std::string e;
    const std::string a = path("a.har"), b = path("b.har"), t = path("c.txt");
    // kxcofl switches to files that already exist, so both header-array files are created and
    // closed before any switching starts.
    for (const auto& n : {a, b}) {
        std::int32_t u = 0;
        vtuni2("new", u, "MAKE  ", e);
        bool ok = false;
        opflpn(u, n, "new", "header", ok, e);
        ASSERT_TRUE(ok);
        vt::array1<std::string> v{"one"};
        putcv(u, "ONE ", v, 1, 1, 1, 3, "one string", e);
        clnwhf(u, "keep", e);
        vtunit("end", u, e);
    }
    write_file("c.txt", "first line\n");
    vt_tables::column2<char> afs(9, ' ');
    ASSERT_TRUE(afs.allocate(3));
    std::int32_t wrun = 0, rdun = 0;
    vtuni2("new", wrun, "WRUN  ", e);
    vtuni2("new", rdun, "RDUN  ", e);
    std::int32_t lfnowr = 0, lfnord = 0;

    // The first index of afs is the file's number, the second is 1 for the read unit and 2 for the
    // write unit. The entry becomes 'w' or 'r' while the file is on that unit, and the unit's own
    // variable, here lfnowr, receives the file number.
    kxcofl(a, wrun, lfnowr, ' ', 'w', 'h', 1, 2, 3, afs, 0, e);
    EXPECT_EQ(lfnowr, 1);
    EXPECT_EQ(afs(1, 2), 'w');
    // The unit leaves a.har, a header-array file, so 'h' is passed as the form of the file being
    // left and 't' as that of the new one. The old entry turns to 'k' and the new one to 'w'.
    kxcofl(t, wrun, lfnowr, 'h', 'w', 't', 3, 2, 3, afs, 0, e);
    EXPECT_EQ(afs(1, 2), 'k');
    EXPECT_EQ(afs(3, 2), 'w');
    std::string msg;
    // The text file already holds a line. This one must come after it, so a switch to an existing
    // text file has to continue at its end.
    ASSERT_EQ(vtio::write_line(wrun, "second line", msg), 0);
    kxcofl(b, rdun, lfnord, ' ', 'r', 'h', 2, 1, 3, afs, 0, e);
    EXPECT_EQ(afs(2, 1), 'r');
    EXPECT_EQ(lfnord, 2);
    // The write unit left a.har two switches ago, so the read unit can now take it; that in turn
    // frees b.har for the write unit in the next switch. Changing the order would put one file on
    // two units.
    kxcofl(a, rdun, lfnord, ' ', 'r', 'h', 1, 1, 3, afs, 0, e);
    EXPECT_EQ(afs(2, 1), 'k');
    EXPECT_EQ(afs(1, 1), 'r');
    kxcofl(b, wrun, lfnowr, 't', 'w', 'h', 2, 2, 3, afs, 0, e);
    EXPECT_EQ(afs(3, 2), 'k');
    // Read only after the write unit has left the text file, when its lines are complete on disk.
    EXPECT_EQ(read_file(dir / "c.txt"), "first line\nsecond line\n");

    // Taken after the last good switch, so the comparison at the end shows that neither refused
    // switch changes b.har.
    const std::string before = read_file(dir / "b.har");
    VT_EXPECT_STOP(kxcofl(path("missing.har"), wrun, lfnowr, 'h', 'w', 'h', 3, 2, 3, afs, 0, e), 1,
                   "E-New file not opened");
    // The record length must be 0 for this text file; 80 is refused with code 4, unlike the
    // missing file above, which gives code 1.
    VT_EXPECT_STOP(kxcofl(t, rdun, lfnord, ' ', 'r', 't', 3, 1, 3, afs, 80, e), 4, "E-Expect RECL=0");
    EXPECT_EQ(read_file(dir / "b.har"), before);
    EXPECT_EQ(read_file(dir / "c.txt"), "first line\nsecond line\n");
}

// ---- the files of a simulation ---------------------------------------------------------------

TEST_F(FileSettings, SimulationFilesHeadersAndWorkFiles) {
    write_axt(dir / "sim.axt");
    // The solution file is called s while the command file is sim.cmf, so the names of the files
    // show which of the two roots was used.
    std::ofstream(dir / "sim.cmf") << "solution file = s ;\nmethod = gragg ;\nautomatic accuracy = yes ;\n"
                                      "steps = 2 4 6 ;\nudc file = yes ;\navc file = yes ;\n"
                                      "extrapolation accuracy file = yes ;\ndebug options = 248 ;\nCVL file = x ;\n"
                                      "equations file = m ;\nmodel = smallmod ;\nversion = 3 ;\n"
                                      "identifier = My model, 2nd try ;\n";
    const run_result r =
        run_settings_driver(dir, {"-cmf", "sim.cmf"}, {"VT_TEST_AXT=sim.axt", "VT_TEST_SIM=1", "VT_TEST_SUBTOTALS=2"});
    ASSERT_EQ(r.code, 0) << r.out;
    // The command file has no subintervals statement, yet nsint is expected to be 2. Model name
    // and version come from the statements, as no existing Equations file is used.
    EXPECT_NE(r.out.find("SETTINGS gragg 2 4 6 nsint 2 model smallmod vers 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" (Model is 'smallmod'.   Version number is 3.)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(Model identifier is 'My model, 2nd try'.)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ignoring request to write CVL file since are doing simulation."), std::string::npos);
    // Except for m.eq4, which has its own statement, the files take the root of the Solution file.
    // That includes the debug file, which a run without a simulation names after the command file.
    for (const char* f : {"m.eq4", "s.sl4", "s.slc", "s.udc", "s.avc", "s.xac", "s.swk", "s.pwk", "s.dwk", "s.iwk",
                          "s.ewk", "s.pn0", "s.en0", "s.aal", "s.rdt", "s-assert-arith-fail.har", "s-DumpCUV.har"})
        EXPECT_TRUE(std::filesystem::exists(dir / f)) << f;
    // In a simulation the request for a CVL file is reported and dropped, not treated as an error.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.cvl"));
    EXPECT_EQ(std::filesystem::file_size(dir / "s.aal"), 0u);
    // The extrapolation-accuracy file's heading.
    const std::string xac = read_file(dir / "s.xac");
    // The step counts in the heading are those of "steps = 2 4 6". Only the start of the file is
    // compared, so what follows it is free.
    const std::string heading = " \n Results shown in the extrapolation part of this file are\n"
                                "  2-step,  4-step,  6-step  and extrapolated results.\n";
    EXPECT_EQ(xac.substr(0, heading.size()), heading) << xac;
    // Headers in their order, one stamp on the Solution file and its companions.
    const std::vector<std::string> sln = headers_of(dir / "s.sl4");
    // These are the last 14 headers in order. XXHS is looked for separately below because it
    // stands before them, and its exact place is not tested.
    const std::vector<std::string> sln_order = {"XXTD", "XXWT", "XXNB", "XXPG", "XXPR", "XXVN", "PGNM", "WDIR",
                                                "CMDL", "KDFL", "XXTT", "TSFN", "CMDF", "CMFN"};
    ASSERT_GE(sln.size(), sln_order.size());
    EXPECT_EQ(std::vector<std::string>(sln.end() - static_cast<std::ptrdiff_t>(sln_order.size()), sln.end()),
              sln_order);
    EXPECT_NE(std::find(sln.begin(), sln.end(), "XXHS"), sln.end());
    // Read while the Solution file is still open on read_unit. The loop below moves to other
    // files, so the stamp has to be kept in a variable now.
    const std::string stamp = string_of("XXTD", 40);
    EXPECT_EQ(string_of("XXTT", 40), axt_stamp);
    for (const char* f : {"s.slc", "s.udc", "s.avc"}) {
        std::string e;
        // The file of the previous pass, at first the Solution file, is closed and its unit ended
        // before headers_of puts a new unit in read_unit.
        clseq(read_unit, "keep", e);
        vtunit("end", read_unit, e);
        const std::vector<std::string> h = headers_of(dir / f);
        EXPECT_EQ(string_of("XXTD", 40), stamp) << f;
        // The companion files end with the stamp, the copies of XXTT and TSFN and the command
        // file's name. Unlike the Solution file they have no KDFL or CMDF in this closing group.
        const std::vector<std::string> tail = {"XXTD", "XXWT", "XXNB", "XXTT", "TSFN", "CMFN"};
        EXPECT_EQ(std::vector<std::string>(h.end() - 6, h.end()), tail) << f;
    }
    std::string e;
    clseq(read_unit, "keep", e);
    vtunit("end", read_unit, e);
    const std::vector<std::string> eq = headers_of(dir / "m.eq4");
    // The Equations file closes with the model headers, without a command file name or copies from
    // the auxiliary file after them.
    const std::vector<std::string> eq_order = {"XXWT", "XXNB", "XXPG", "XXPR", "XXVN"};
    EXPECT_EQ(std::vector<std::string>(eq.end() - 5, eq.end()), eq_order);
}

// Tagged sequential Solution and Equations files: the creation record first, no history, the
// AXT file's KDL copy as its strings; the SLC file beside them stays a header-array file and its
// XXWT says so.
TEST_F(FileSettings, TaggedSolutionAndEquationsFilesBesideAHeaderArraySlcFile) {
    write_axt(dir / "sim.axt");
    std::ofstream(dir / "sim.cmf")
        << "solution file = s ;\nmethod = euler ;\nsteps = 1 ;\nequations file = m ;\n";
    const run_result r = run_settings_driver(dir, {"-cmf", "sim.cmf"},
                                             {"VT_TEST_AXT=sim.axt", "VT_TEST_SIM=1", "VT_TEST_TAGGED=1"});
    ASSERT_EQ(r.code, 0) << r.out;
    for (const char* f : {"s.sl4", "m.eq4"}) {
        const std::string bytes = read_file(dir / f);
        // The length is checked first so that substr(4, 4) below reads whole. The tag of the first
        // record stands after four leading bytes, and it has to be CREI for both files.
        ASSERT_GT(bytes.size(), 8u) << f;
        EXPECT_EQ(bytes.substr(4, 4), "CREI") << f;
        EXPECT_EQ(bytes.find("XXHS"), std::string::npos) << f;
        EXPECT_NE(bytes.find("XXPG"), std::string::npos) << f;
    }
    std::string e, tf = "    ", wt;
    std::int32_t u = 0, total = 0;
    vtuni2("new", u, "READ  ", e);
    bool ok = false;
    // Opened as "unformatted" and not as "header", because this Solution file is a sequence of
    // tagged records. vtflwt then reads the kind from the file itself and gives "4b", where a
    // header-array file has "ha".
    opflpn(u, (dir / "s.sl4").string(), "old", "unformatted", ok, e);
    ASSERT_TRUE(ok);
    vtflwt("rd", u, wt, e);
    EXPECT_EQ(wt, "4b");
    std::string tempch(4, ' ');
    // posfil moves the unit to the KDFL record and r1c1bd reads from where the unit stands, so the
    // two calls must stay in this order.
    posfil(u, "KDFL", tempch, e);  // the header must be there
    vt::array1<std::string> kdl(2);
    r1c1bd(u, 2, "N", kdl, 30, 1, total, "    ", tf, e);
    // The strings are the two that write_axt stored with width 30; they are compared without
    // trimming, so they must come back free of padding.
    EXPECT_EQ(kdl.vec(), (std::vector<std::string>{"equation e1 x = y ;", "formula y = 2 ;"}));
    clseq(u, "keep", e);
    vtunit("end", u, e);
    headers_of(dir / "s.slc");
    // VT_TEST_TAGGED changes the Solution and Equations files only; the SLC file of the same run
    // still declares itself a header-array file.
    EXPECT_EQ(string_of("XXWT", 2), "ha");
    clseq(read_unit, "keep", e);
    vtunit("end", read_unit, e);
    // A KDL copy that is not character text is not copied to a tagged file: a program error.
    vtuni2("new", u, "AXTW  ", e);
    opflpn(u, (dir / "int.axt").string(), "new", "header", ok, e);
    ASSERT_TRUE(ok);
    // The stamp is still written, because a file without it would stop the run earlier, with the
    // same code 4 but another message.
    wrtmdt(u, "unformatted", vt::pad(axt_stamp, 40), "DTXT", "when the tables were made", e);
    // KDFL is written as two integers here, under the same name and long name as the character
    // copy, so only the type of the data differs.
    putiv(u, "KDFL", vt::array1<std::int32_t>{1, 2}, 2, 1, 2, 1, "model file", e);
    clnwhf(u, "keep", e);
    vtunit("end", u, e);
    const run_result bad = run_settings_driver(dir, {"-cmf", "sim.cmf"},
                                               {"VT_TEST_AXT=int.axt", "VT_TEST_SIM=1", "VT_TEST_TAGGED=1"});
    EXPECT_EQ(bad.code, 4) << bad.out;
    EXPECT_NE(bad.out.find("E-Only a character header KDFL is copied to a 4b file"), std::string::npos)
        << bad.out;
}

TEST_F(FileSettings, ExistingEquationsFileAndTheSlcClash) {
    write_axt(dir / "sim.axt");
    // An Equations file with its model record, and the SLC file beside it.
    {
        std::string e;
        std::int32_t u = 0;
        vtuni2("new", u, "EQW   ", e);
        bool ok = false;
        opflpn(u, path("old.eq4"), "new", "header", ok, e);
        ASSERT_TRUE(ok);
        std::string wt = "ha";
        // The kind of file is recorded before the model record, and the same kind is given to
        // wrmodel, which writes the record in the form that belongs to it.
        vtflwt("wr", u, wt, e);
        wrmodel(u, "ha", "oldmod", 4, "The old model", e);
        clnwhf(u, "keep", e);
        vtunit("end", u, e);
        // Plain text that no run would produce, so any writing to the reused SLC file shows up in
        // the last check.
        write_file("old.slc", "old values");
    }
    // The file on disk is old.eq4, so the extension given in capitals must be turned to lower case
    // to find it. The statement is written without an equals sign.
    std::ofstream(dir / "sim.cmf") << "use equations file old.EQ4 ;\nsolution file = new ;\nmethod = euler ;\n"
                                      "steps = 3 ;\n";
    run_result r = run_settings_driver(dir, {"-cmf", "sim.cmf"}, {"VT_TEST_AXT=sim.axt", "VT_TEST_SIM=1"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Using existing Equations file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Using existing SLC file"), std::string::npos) << r.out;
    // The command file names no model: "oldmod" and 4 come from the record in the reused Equations
    // file.
    EXPECT_NE(r.out.find("SETTINGS euler 3 nsint 1 model oldmod vers 4"), std::string::npos) << r.out;
    // An Equations file written as a tagged sequential file gives its model record the same way.
    {
        std::string e, msg;
        // This file is opened and closed through vtio with a unit number of its own, so no vtuni2
        // or vtunit call is needed.
        constexpr std::int32_t u4 = 990;
        vtio::OpenOptions o;
        o.status = "replace";
        o.form = vtio::Form::unformatted;
        ASSERT_EQ(vtio::open_unit(u4, path("seq.eq4"), o, msg), 0) << msg;
        std::string wt = "4b";
        vtflwt("wr", u4, wt, e);
        wrmodel(u4, "4b", "seqmod", 9, "Tagged", e);
        vtio::close_unit(u4, false, msg);
        write_file("seq.slc", "seq values");
    }
    // The Solution file gets the new name s4, because "seq" would lead to seq.slc, the file being
    // reused. The name without extension also shows that .eq4 is added.
    std::ofstream(dir / "sim.cmf") << "use equations file seq ;\nsolution file = s4 ;\nmethod = euler ;\nsteps = 3 ;\n";
    r = run_settings_driver(dir, {"-cmf", "sim.cmf"}, {"VT_TEST_AXT=sim.axt", "VT_TEST_SIM=1"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("SETTINGS euler 3 nsint 1 model seqmod vers 9"), std::string::npos) << r.out;
    // The same SLC file by another path is the same clash; the reused file stays as it was.
    std::ofstream(dir / "sim.cmf") << "use equations file old ;\nsolution file = ./old ;\nmethod = euler ;\n"
                                      "steps = 3 ;\n";
    r = run_settings_driver(dir, {"-cmf", "sim.cmf"}, {"VT_TEST_AXT=sim.axt", "VT_TEST_SIM=1"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("E-Old/new SLC name clash"), std::string::npos) << r.out;
    // Covers the earlier run that reused this file as well as the refused one.
    EXPECT_EQ(read_file(dir / "old.slc"), "old values");
}

TEST_F(FileSettings, SimulationFileRefusals) {
    write_axt(dir / "sim.axt");
    struct Case {
        const char* cmfname;
        const char* cmf;
        const char* said;
    };
    // sim.txt has no root, so the Solution file cannot be named after it and a statement would be
    // needed. In the last case "none" has already received its extension when the message is
    // written.
    const Case cases[] = {
        {"sim.txt", "steps = 2 ;\nmethod = euler ;\n", "E-Solution file name not specified"},
        {"sim.cmf", "steps = 2 4 6 ;\navc file = yes ;\n", "E-AVC/SLC/UDC problem"},
        {"sim.cmf", "use equations file none ;\nsteps = 2 ;\n", "UNABLE TO OPEN FILE 'none.eq4'"},
    };
    for (const Case& c : cases) {
        // The command file's own name is part of the case, since one refusal depends on it.
        std::ofstream(dir / c.cmfname) << c.cmf;
        const run_result r = run_settings_driver(dir, {"-cmf", c.cmfname}, {"VT_TEST_AXT=sim.axt", "VT_TEST_SIM=1"});
        EXPECT_EQ(r.code, 1) << c.cmf << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.cmf << r.out;
    }
}

TEST_F(FileSettings, MemorySharingWorkFiles) {
    write_axt(dir / "sim.axt");
    struct Case {
        const char* cmf;
        bool sim;
        int code;
        const char* said;
        std::vector<const char*> present, absent;
    };
    // With one step count the .fak and .mvk files are absent, while with "steps = 2 4" and two
    // subintervals they are made, along with .dwk and .iwk. A Solution file together with an
    // Equations file is refused. The Solution files are called s, t and u, so files left by one
    // case cannot affect the next.
    const Case cases[] = {
        {"share_memory yes ;\n", false, 0,
         "[Memory sharing not relevant since not doing simulation or saving Equations file.]", {}, {}},
        {"share_memory yes ;\nsolution file = s ;\nmethod = euler ;\nsteps = 4 ;\n", true, 0, "SETTINGS euler 4",
         {"s.s1k", "s.msk", "s.smk"}, {"s.fak", "s.mvk", "s.dwk", "s.iwk"}},
        {"share_memory yes ;\nsolution file = t ;\nsteps = 2 4 ;\nsubintervals = 2 ;\n", true, 0, "SETTINGS gragg 2 4",
         {"t.fak", "t.mvk", "t.s1k", "t.msk", "t.smk", "t.dwk", "t.iwk"}, {}},
        {"share_memory yes ;\nsolution file = u ;\nequations file = m ;\nsteps = 4 ;\n", true, 1,
         "E-Sharing memory. Do sim or save Eq file (not both)", {}, {}},
    };
    for (const Case& c : cases) {
        // Memory is shared only with the older LU routines.
        std::ofstream(dir / "sim.cmf") << "VortaneLU = no ;\n" << c.cmf;
        std::vector<std::string> env{"VT_TEST_AXT=sim.axt"};
        // The first case runs without a simulation, where the request to share memory is only
        // reported as not relevant and the run ends normally.
        if (c.sim) env.emplace_back("VT_TEST_SIM=1");
        const run_result r = run_settings_driver(dir, {"-cmf", "sim.cmf"}, env);
        EXPECT_EQ(r.code, c.code) << c.cmf << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.cmf << r.out;
        for (const char* f : c.present) EXPECT_TRUE(std::filesystem::exists(dir / f)) << c.cmf << f;
        for (const char* f : c.absent) EXPECT_FALSE(std::filesystem::exists(dir / f)) << c.cmf << f;
    }
}

TEST_F(FileSettings, DirectWorkFileRecordHoldsSingleOrDoubleValues) {
    write_axt(dir / "sim.axt");
    std::ofstream(dir / "sim.cmf") << "solution file = d ;\nsteps = 2 4 ;\n";
    // The directory and command file are the same in both passes; only VT_TEST_DOUBLEC differs, so
    // it alone accounts for the change of record length.
    for (const bool dbl : {false, true}) {
        std::vector<std::string> env{"VT_TEST_AXT=sim.axt", "VT_TEST_SIM=1"};
        if (dbl) env.emplace_back("VT_TEST_DOUBLEC=1");
        const run_result r = run_settings_driver(dir, {"-cmf", "sim.cmf"}, env);
        ASSERT_EQ(r.code, 0) << r.out;
        // 200 reals of 4 bytes a record, or twice as many when coefficients are held in double.
        EXPECT_NE(r.out.find(dbl ? "DWKRECL 1600" : "DWKRECL 800"), std::string::npos) << r.out;
    }
}

TEST_F(FileSettings, ServantOpensTheFilesItsMasterNamed) {
    write_axt(dir / "sim.axt");
    // The servant opens this one as a header-array file, so it cannot be an empty text file like
    // the others; the contents written by write_axt do not matter.
    write_axt(dir / "servant-slc.ms0");  // any header-array file
    // Files that the master would have made before its servant starts. They have to exist, but may
    // be empty.
    for (const char* f : {"servant-output.swk", "servant-pwk", "servant-iwk", "servant-pns", "servant-ens",
                          "servant-sbt"})
        write_file(f, "");
    // There is no solution file statement: the servant's files get the root servant-output. The
    // equations and udc statements are there to show that a servant does not act on them.
    std::ofstream(dir / "sim.cmf") << "steps = 2 4 6 ;\nsubintervals = 2 ;\nequations file = e ;\n"
                                      "udc file = yes ;\n";
    const run_result r = run_settings_driver(
        dir, {"-cmf", "sim.cmf"}, {"VT_TEST_AXT=sim.axt", "VT_TEST_SIM=1", "VT_TEST_SUBTOTALS=1", "VT_TEST_SERVANT=1"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("SETTINGS gragg 2 4 6 nsint 2"), std::string::npos) << r.out;
    // The assert-failure file carries -ms2, the number of this servant, as assert_fail_name adds
    // it.
    for (const char* f : {"servant-output.sl4", "servant-output.dwk", "servant-output.rdt",
                          "servant-output-assert-arith-fail-ms2.har"})
        EXPECT_TRUE(std::filesystem::exists(dir / f)) << f;
    // No Equations file of its own, no SLC, UDC or PNS/ENS files under its own root.
    for (const char* f : {"e.eq4", "servant-output.slc", "servant-output.udc", "servant-output.pn0",
                          "servant-output.en0", "servant-output.pwk", "servant-output.iwk"})
        EXPECT_FALSE(std::filesystem::exists(dir / f)) << f;
    // The Solution file of a servant carries no copy of the model compiler's headers.
    const std::vector<std::string> h = headers_of(dir / "servant-output.sl4");
    // XXTT stands for the copied headers, which the full simulation test expects in a Solution
    // file. XXTD must still be there, so the file does have its own stamp.
    EXPECT_EQ(std::find(h.begin(), h.end(), "XXTT"), h.end());
    EXPECT_NE(std::find(h.begin(), h.end(), "XXTD"), h.end());
}

}  // namespace
