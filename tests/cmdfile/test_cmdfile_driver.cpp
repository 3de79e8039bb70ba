// Whole start-up runs of a model-like program with a command file: input choice, parameters,
// the new command file, both readings and the debug options.
#include "cmdfile_fixture.hpp"
#include "support/run_program.hpp"

namespace {

using vt_test::run_result;

// Runs the driver in dir with the words and the typed input; both output streams in one text.
run_result run_driver(const std::filesystem::path& dir, const std::vector<std::string>& words,
                      const std::string& typed = {}) {
    // Without a third argument the program is given empty input, so a test that expects the option
    // menu has to pass its answers, line ends included.
    vt_test::run_options o;
    o.typed = typed;
    return vt_test::run_program(VT_CMDFILE_DRIVER, dir, words, o);
}

using Driver = CmdFileTest;

// The text refers to one parameter in a file name and in the description, and to another in a
// comment only. A run that sets p1 alone therefore covers a set and an unset parameter at once.
const char* const run_cmf =
    "! A run with parameters\n"
    "file iodata = <p1>.har ;   ! input <p2>\n"
    "Method = Euler;\n"
    "debug options = 7 ;\n"
    "verbal description =\n"
    "Run <p1>\n"
    ";\n";

TEST_F(Driver, ParametersAndNewCommandFile) {
    write_file("run.cmf", run_cmf);
    const run_result r = run_driver(dir, {"-cmf", "run.cmf", "-p1=abc", "-newcmf=run2"});
    EXPECT_EQ(r.code, 0) << r.out;
    // With -p1=abc the reference becomes "abc" in the statement and in the description. p2 was
    // never given, so "! input <p2>" loses the reference, and the blank before it at the end of
    // the line goes too.
    EXPECT_EQ(read_file(dir / "run2.cmf"),
              "! A run with parameters\n"
              "file iodata = abc.har ;   ! input\n"
              "Method = Euler;\n"
              "debug options = 7 ;\n"
              "verbal description =\n"
              "Run abc\n"
              ";\n");
    // The translated text goes to run2.cmf only; the command file named by the user must come
    // through unchanged.
    EXPECT_EQ(read_file(dir / "run.cmf"), run_cmf);
    // The STORED lines show statements as kept for later reading: the keyword "Method" and its
    // value are in lower case, and a character 1 follows the description line. The escape \x01
    // ends before ";" since that is no hexadecimal digit.
    for (const char* line :
         {"KELDO-GENERATED PROGRAM OPTIONS", "      CMF Take inputs from a Command file",
          "--> CPU Report CPU times            RQF Required figures agreement (extrap)",
          " (Taking inputs from a command file.)", "New Command file (contains translated parameters passed in) is:",
          " --> Reading the Command file.", "(1 debug options set.)", "STORED: file iodata = abc.har ;",
          "STORED: method = euler ;", "STORED: verbal description =Run abc\x01;"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // Once a command file is named on the command line, the program must not stop to ask for an
    // option.
    EXPECT_EQ(r.out.find("Your selection >"), std::string::npos);
}

TEST_F(Driver, RefusedRuns) {
    write_file("run.cmf", run_cmf);
    // The value of p1 holds a reference to p1 itself, so replacing it could never come to an end.
    run_result r = run_driver(dir, {"-cmf", "run.cmf", "-p1=<p1>"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("E-Command-line parameters refer to each other"), std::string::npos) << r.out;
    // "run" gets the extension .cmf and so names the original file. Reading that file back shows
    // the refusal comes before anything is written over it.
    r = run_driver(dir, {"-cmf", "run.cmf", "-newcmf=run"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(read_file(dir / "run.cmf"), run_cmf);
    // NDS = yes is an accepted statement, so the error has to name the second line's word and not
    // the first.
    write_file("bad.cmf", "NDS = yes ;\nzzz ;\n");
    r = run_driver(dir, {"-cmf", "bad.cmf"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(" %% Unknown keyword 'zzz'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("E-Error in command file input"), std::string::npos) << r.out;
    r = run_driver(dir, {"-cmf", "missing.cmf"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("E-Unable to open Command file"), std::string::npos) << r.out;
    // With no words on the command line the choices are read from the typed text: "abc" is
    // answered as invalid, then the empty line ends the choice and the run finishes normally.
    r = run_driver(dir, {}, "abc\n\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Invalid option code"), std::string::npos) << r.out;
    // The programs' own options need a command file on the command line.
    r = run_driver(dir, {"-newcmf=x"}, "\n");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("\n (E-Options on command line allowed only if also have \"-cmf\")\n"), std::string::npos) << r.out;
    // An equals sign with nothing behind it is refused in the same way as a missing one.
    r = run_driver(dir, {"-cmf", "run.cmf", "-p1="});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(" %% Expecting \"=\" when using command-line parameters, for example -p1=10.5.\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\n (E-Expecting \"=\" when using command-line parameters)\n"), std::string::npos) << r.out;
}

TEST_F(Driver, LogFileNamedAfterTheCommandFile) {
    // "log file = yes" gives no name, so the log takes the command file's root: run7.cmf leads to
    // run7.log.
    write_file("run7.cmf", "log file = yes ;\nNDS = yes ;\n");
    const run_result r = run_driver(dir, {"-cmf", "run7.cmf"});
    EXPECT_EQ(r.code, 0) << r.out;
    const std::string log = read_file(dir / "run7.log");
    // The temporary log of start-up, then what followed.
    for (const char* line : {"<cmdfile_driver  17-DEC-2026  (a KELDO-generated program)>",
                             " --> Reading the Command file.", " (Writing output to log file, and also to the terminal.)",
                             "  (Doing no displays.)", "(The program has completed without error.)"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // rfind with position 0 looks at the start of the name only, so it returns 0 just for names
    // beginning with "vtxx".
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().rfind("vtxx", 0), 0u) << "temporary log left: " << e.path();
}

}  // namespace
