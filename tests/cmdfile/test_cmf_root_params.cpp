// The command-file root, "<cmf>" in file names, command-line parameters and the new command
// file.
#include "cmdfile/cmf_params.hpp"
#include "cmdfile/cmf_root.hpp"
#include "cmdfile/command_options.hpp"
#include "cmdfile_fixture.hpp"

namespace {

using Root = CmdFileTest;
using Params = CmdFileTest;

TEST_F(Root, RootOfACommandFileName) {
    // The extension is matched in either case, blanks at the end are ignored and a directory stays
    // in the root. At least one character must stand before the extension, so ".cmf" has no root;
    // nullptr marks such names.
    const std::pair<const char*, const char*> cases[] = {
        {"base.CMF", "base"}, {"x.cmf", "x"}, {"dir/run.Cmf  ", "dir/run"},
        {".cmf", nullptr},    {"base.cm", nullptr}, {"base", nullptr},
    };
    for (const auto& [name, root] : cases) {
        bool ok = false;
        // The outputs start with wrong values, so a name without a root passes only if kxcmrt2
        // itself sets the text to empty and the length to 0.
        std::string r = "junk", e;
        std::int32_t len = -1;
        kxcmrt2(name, ok, r, len, e);
        EXPECT_EQ(ok, root != nullptr) << name;
        EXPECT_EQ(r, root ? root : "") << name;
        EXPECT_EQ(len, root ? static_cast<std::int32_t>(std::string(root).size()) : 0) << name;
    }
}

TEST_F(Root, KeyReplacement) {
    struct rep_case {
        const char* in;
        const char* root;
        const char* want;
    };
    // The key is matched in either case and replaced wherever it occurs, but "<cmf" and "<cmfx>"
    // are left alone because they are not the whole key. Quotes around the name are removed. A
    // root of blanks leaves one blank, as in " .har".
    const rep_case cases[] = {
        {"<cmf>-upd.har", "base", "base-upd.har"},
        {"<CMF>.har", "base", "base.har"},
        {"<Cmf>/<cmf>.har", "a", "a/a.har"},
        {"<cmf", "a", "<cmf"},
        {"<cmfx>.har <cmf>", "a", "<cmfx>.har a"},
        {"\"my file.har\"", "a", "my file.har"},
        {"\"<cmf> x.har\"", "a", "a x.har"},
        {"<cmf>.har", "   ", " .har"},
        {"plain.har", "a", "plain.har"},
    };
    for (const auto& c : cases) {
        std::string s = c.in, e;
        vtreps("cmf", true, c.root, s, e);
        EXPECT_EQ(s, c.want) << c.in;
    }
    // kxecmf takes no root as argument: it works it out from the command file name held in
    // vtbas1_variables::cmdfil, so that must be set before the call.
    vtbas1_variables::cmdfil = "run7.CMF";
    std::string name = "<cmf>.log", e;
    kxecmf(name, e);
    EXPECT_EQ(name, "run7.log");
    // run7.txt has no root. A name without the key is still accepted unchanged; only a name that
    // needs the root stops the program.
    vtbas1_variables::cmdfil = "run7.txt";
    name = "plain.log";
    kxecmf(name, e);
    EXPECT_EQ(name, "plain.log");
    name = "<cmf>.log";
    VT_EXPECT_STOP(kxecmf(name, e), 1,
                   "not allowed to use \"<cmf>\" as a replacement string(.|\n)*E-<cmf> replacement not allowed here");
    // The second argument of vtreps says whether the key may be replaced. With false, meeting the
    // key is a stop.
    name = "<abc>";
    VT_EXPECT_STOP(vtreps("abc", false, "x", name, e), 1, "E-REPOK is false");
    // The name has 506 characters with the key and 521 once the 20-character root is in its place,
    // so it is the length after replacement that is refused.
    name = std::string(500, 'd') + "/<cmf>";
    VT_EXPECT_STOP(vtreps("cmf", true, std::string(20, 'r'), name, e), 1, "E-Text too long after key replacement");
}

TEST_F(Params, ReferencesAreReplacedInEveryLine) {
    // A reference is "<p", one digit and ">". So <pa> and <p10> stay as they are, while the unset
    // p2 and p0 are replaced by nothing, which turns "a<p2>b" into "ab".
    write_file("run.cmf",
               "file x = <p1>.har ;\n"
               "! run <p3>\n"
               "a<p2>b\n"
               "<pa> <p1>\n"
               "x<p10> <p1>\n"
               "<p0><p9>|\n");
    // A parameter is held in three arrays under its digit: text, set flag and length. They have to
    // agree, so a test that changes the text changes the length with it.
    kxbas1::cmfparam[1] = "abc";
    kxbas1::cmfparamset[1] = true;
    kxbas1::lencmfparam[1] = 3;
    kxbas1::cmfparam[3] = "three";
    kxbas1::cmfparamset[3] = true;
    kxbas1::lencmfparam[3] = 5;
    // The value of p9 is itself a reference. On the last line <p9> first gives <p0>, which is then
    // replaced by nothing because p0 is unset, leaving "|".
    kxbas1::cmfparam[9] = "<p0>";
    kxbas1::cmfparamset[9] = true;
    kxbas1::lencmfparam[9] = 4;
    std::string newname, e;
    kxrwcmf(path("run.cmf"), newname, e);
    // No new command file was asked for, so the translated lines are kept in vtcm::cmflines only
    // and the returned name is empty.
    EXPECT_EQ(newname, "");
    EXPECT_FALSE(kxbas1::newcmffilewritten);
    ASSERT_EQ(vtcm::numcmflines, 6);
    const std::vector<std::string> want = {"file x = abc.har ;", "! run three", "ab", "<pa> <p1>", "x<p10> <p1>", "|"};
    // cmflines counts from 1 and the expected vector from 0. Blanks at the end are trimmed so that
    // only the text of a line is compared.
    for (std::int32_t i = 1; i <= 6; ++i) EXPECT_EQ(vt::trim_right(vtcm::cmflines(i)), want[i - 1]) << i;
    EXPECT_NE(out.text().find("Have translated parameters <px> occurring in the original Command file"),
              std::string::npos);
    EXPECT_EQ(out.text().find("No such parameters"), std::string::npos);
}

TEST_F(Params, NewCommandFile) {
    write_file("run.cmf", "! only <p3> here\nfile x = y.har ;\n\n");
    // The extension is added unless the name already ends with it in either case, and the given
    // spelling is kept. "ab" is shorter than the extension itself, which the test of the ending
    // has to allow for.
    for (const auto& [given, made] : std::vector<std::pair<std::string, std::string>>{
             {"run2", "run2.cmf"}, {"run3.CMF", "run3.CMF"}, {"ab", "ab.cmf"}}) {
        kxbas1::newcmfsetcommandline = true;
        kxbas1::newcmfnamecommandline = path(given);
        std::string newname, e;
        // The output is collected over the whole test, so it is emptied here; otherwise messages
        // of an earlier pass would satisfy the checks below.
        out.clear();
        kxrwcmf(path("run.cmf"), newname, e);
        EXPECT_TRUE(kxbas1::newcmffilewritten);
        EXPECT_EQ(newname, path(made));
        // Taking out the unset <p3> leaves both blanks around it, and an empty line is written as
        // a line with one blank.
        EXPECT_EQ(read_file(dir / made), "! only  here\nfile x = y.har ;\n \n");
        EXPECT_NE(out.text().find(" [No such parameters were found in non-comment parts of the file.]"),
                  std::string::npos);
        EXPECT_NE(out.text().find(" [Will now proceed as if this were the original CMF file.]"), std::string::npos);
    }
    // An empty command file is not an error: the line count goes back to 0 and the new command
    // file is created empty.
    write_file("empty.cmf", "");
    kxbas1::newcmfnamecommandline = path("e2");
    std::string newname, e;
    kxrwcmf(path("empty.cmf"), newname, e);
    EXPECT_EQ(vtcm::numcmflines, 0);
    EXPECT_EQ(read_file(dir / "e2.cmf"), "");
    EXPECT_NE(out.text().find("INFORMATION. Did not find any parameters <px> in"), std::string::npos);
}

TEST_F(Params, RefusedParametersAndNames) {
    write_file("run.cmf", "file x = <p1>.har ;\n");
    const std::string original = read_file(dir / "run.cmf");
    std::string newname, e;
    kxbas1::newcmfsetcommandline = true;
    // "run" becomes the very path of the original once .cmf is added, and the contents must
    // survive the refusal.
    kxbas1::newcmfnamecommandline = path("run");
    VT_EXPECT_STOP(kxrwcmf(path("run.cmf"), newname, e), 1, "E-New Command file would replace the original");
    EXPECT_EQ(read_file(dir / "run.cmf"), original);
    kxbas1::newcmfsetcommandline = false;
    kxbas1::cmfparam[1] = "<p1>";
    kxbas1::cmfparamset[1] = true;
    kxbas1::lencmfparam[1] = 4;
    VT_EXPECT_STOP(kxrwcmf(path("run.cmf"), newname, e), 1, "line 1 (.|\n)*E-Command-line parameters refer");
    // The line "file x = <p1>.har ;" grows to 9 + 490 + 6 = 505 characters, which is too long
    // although the original line is short.
    kxbas1::cmfparam[1] = std::string(490, 'v');
    kxbas1::lencmfparam[1] = 490;
    VT_EXPECT_STOP(kxrwcmf(path("run.cmf"), newname, e), 1,
                   "This line of the new Command file is too long(.|\n)*It is your responsibilty(.|\n)*"
                   "E-New Line too long after command-line parameter substitution");
    // Both long lines have 505 characters. Here the last 10 are a comment, which leaves 495 before
    // the "!", and the line is accepted; below the same length without a comment is refused.
    write_file("long.cmf", "file x = " + std::string(486, 'a') + "!ccccccccc\n");
    kxbas1::cmfparamset[1] = false;
    kxrwcmf(path("long.cmf"), newname, e);
    write_file("long.cmf", "file x = " + std::string(486, 'a') + "cccccccccc\n");
    VT_EXPECT_STOP(kxrwcmf(path("long.cmf"), newname, e), 1, "The line in question begins with:(.|\n)*E-Line too long");
    VT_EXPECT_STOP(kxrwcmf(path("none.cmf"), newname, e), 1, "E-Could not open original Command file");
    kxbas1::newcmfsetcommandline = true;
    // 509 characters are accepted as a name by themselves only until the 4 of ".cmf" are added,
    // which makes 513.
    kxbas1::newcmfnamecommandline = std::string(509, 'n');
    VT_EXPECT_STOP(kxrwcmf(path("run.cmf"), newname, e), 1,
                   "cannot add \".cmf\" file extension(.|\n)*E-newcmf=filename too long");
}

// The words of a command line after "-cmf <file>", as the standard start-up hands them back,
// read by the programs' option parser.
void read_options(std::initializer_list<std::string> words) {
    namespace vb = vtbas1_variables;
    // This says that a command file was given, without which the parser refuses the programs' own
    // options. The word count restarts at 0, so words of an earlier call are not read again.
    vb::cmfcml = true;
    vb::pgnumotherwordscommandline = 0;
    for (const std::string& w : words) {
        // The index is the count before it is raised, so the first word is stored at 0 and the
        // count ends as the number of words.
        const auto i = static_cast<std::size_t>(vb::pgnumotherwordscommandline++);
        vb::pgotherwordscommandline[i] = w;
        vb::lenpgotherwordscmdline[i] = static_cast<std::int32_t>(w.size());
    }
    // The overrides hold only a pointer to ondf, so it is declared first and lives until the
    // parser has returned.
    kxondf_args ondf;
    model_program::command_line_overrides o;
    o.ondf = &ondf;
    model_program::read_program_options(false, o);
}

TEST_F(Params, CommandLineOptions) {
    // The stored length is that of the value alone: 4 for "10.5" and 3 for "x y", whose inner
    // blank is kept.
    read_options({"-p1=10.5", "-P2=x y", "-newcmf=run2"});
    EXPECT_EQ(kxbas1::cmfparam[1], "10.5");
    EXPECT_TRUE(kxbas1::cmfparamset[1]);
    EXPECT_EQ(kxbas1::lencmfparam[1], 4);
    EXPECT_EQ(kxbas1::cmfparam[2], "x y");  // the name is lower-cased because it has a value
    EXPECT_EQ(kxbas1::lencmfparam[2], 3);
    EXPECT_FALSE(kxbas1::cmfparamset[0]);
    EXPECT_TRUE(kxbas1::newcmfsetcommandline);
    EXPECT_EQ(kxbas1::newcmfnamecommandline, "run2");
    // An empty value is refused like a missing "=" (the first line, then the stop's text).
    for (const char* word : {"-p4", "-p0="})
        VT_EXPECT_STOP(read_options({word}), 1,
                       "(^|\n) %% Expecting \"=\" when using command-line parameters, for example -p1=10\\.5\\.\n"
                       "(.|\n)*\n \\(E-Expecting \"=\" when using command-line parameters\\)\n");
    // Two digits do not make a parameter name, so this is an unknown option; the stop quotes it
    // without the dash and the value.
    VT_EXPECT_STOP(read_options({"-p12=3"}), 1, "\n \\(E-Unexpected option on command line: p12\\)\n");
}

// Without a command file the new command file's name is not used: a warning says so.
TEST_F(Params, NewCommandFileWithoutACommandFile) {
    kxbas1::newcmfsetcommandline = true;
    kxbas1::newcmfnamecommandline = "x";
    std::string e;
    read_command_file(false, 0, e);
    // The whole output is compared, so besides the warning nothing else may be printed when no
    // command file is used.
    EXPECT_EQ(out.text(), " \n  %%WARNING. Command line option -newcmf= ignored\n    since no Command file being used here.\n");
    EXPECT_FALSE(kxbas1::newcmffilewritten);
}

}  // namespace
