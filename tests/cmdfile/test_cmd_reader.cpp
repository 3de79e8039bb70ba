// The command-file store and reader: what is stored for each kind of input, the two passes,
// and the errors that stop the run.
#include "cmdfile_fixture.hpp"
#include "cmdfile/cmf_params.hpp"
#include "support/bad_input.hpp"

namespace {

using Reader = CmdFileTest;

std::string rep(char c, std::size_t n) { return std::string(n, c); }

// One input and the statements it must leave in the store, in file order. The name is shown when a
// case fails.
struct stored_case {
    const char* name;
    std::string input;
    std::vector<std::string> want;
};

TEST_F(Reader, StoredTextOfEachKindOfInput) {
    // The character that marks a line end inside stored verbal text, as a string so that it can be
    // joined to the expected texts.
    const std::string b(1, npch);
    // This is 60 characters long, so adding "xy ;" or "xyza" in the last case gives an input line
    // of exactly 64.
    const std::string list = "exogenous v1 v2 v3 v4 v5 v6 v7 v8 v9 v10 v11 v12 v13 v14 v15";
    // Stored text takes its fixed words in full and in the template's case, with one blank between
    // words, so "range test init val = y ;" becomes "range test initial values = YES ;". Verbal
    // text differs: a break character follows each of its lines and an empty line is kept as one
    // blank, but text on the same line as the "=" joins the next line without a break. In the
    // column 400 case the line has 512 characters and is still accepted, because its comment, from
    // column 401, does not count towards the limit of 500.
    const stored_case cases[] = {
        {"two statements over two lines", "Method=Euler;\nsteps = 2  4 6;",
         {"method = euler ;", "steps = 2 4 6 ;"}},
        {"abbreviated fixed words", "eq file=base.eqn;", {"equations file = base.eqn ;"}},
        {"abbreviated alternatives", "range test init val = y ;", {"range test initial values = YES ;"}},
        {"answer in template case", "NDS = n ;", {"NDS = NO ;"}},
        {"empty list", "exogenous ;", {"exogenous ;"}},
        {"two on one line", "steps = 2 4 6 ; method = euler ;", {"steps = 2 4 6 ;", "method = euler ;"}},
        {"alternatives in full", "WriteHAV2 = always ; WriteHAV3 = ifn ;",
         {"WriteHAV2 = Always ;", "WriteHAV3 = IfNeeded ;"}},
        {"second word alternative", "display width = 100 ;", {"display width = 100 ;"}},
        {"star words keep their case", "file IOdata = In.har ;", {"file IOdata = In.har ;"}},
        {"statement over lines", "method =\n  euler\n;", {"method = euler ;"}},
        {"comments and doubled marks", "! whole line\nfile x = a!!b ; ! rest\n", {"file x = a!b ;"}},
        {"tabulators", "NDS\t=\tyes;", {"NDS = yes ;"}},
        {"quoted word", "file x = \"a b.har\" ;", {"file x = \"a b.har\" ;"}},
        {"only comments", "! nothing\n\n   ! here\n", {}},
        {"control-Z at the very end", "NDS = yes ;\x1a\n   \n", {"NDS = yes ;"}},
        {"comment after column 400", rep('x', 0) + "NDS = yes ;" + rep(' ', 389) + "!" + rep('c', 111),
         {"NDS = yes ;"}},
        {"verbal lines", "verbal description =\nFirst line\n\n  last line ;",
         {"verbal description =First line" + b + " " + b + "  last line ;"}},
        {"verbal closing alone", "verbal description = Run\none\n;",
         {"verbal description = Run" + std::string("one") + b + ";"}},
        {"keywords again in other cases", "NDS = yes ; nds = no ; Nds = y ;",
         {"NDS = yes ;", "NDS = NO ;", "NDS = yes ;"}},
        {"keywords of 15, 16 and 17 characters",
         "vtlusearchdepth = 1 ; VTLUEPSCOLFILTER = 2 ; vtluharwellreuseu = 3 ; VTLUHarwellReuseU = 4 ;",
         {"VTLUSearchDepth = 1 ;", "VTLUEpsColFilter = 2 ;", "VTLUHarwellReuseU = 3 ;", "VTLUHarwellReuseU = 4 ;"}},
        {"long keyword twice", "CUMULATIVELY-RETAINED endogenous a ;\ncumulatively-retained ENDOGENOUS b c ;",
         {"cumulatively-retained endogenous a ;", "cumulatively-retained endogenous b c ;"}},
        {"abbreviated keyword again", "eq file=a;\nEQ FILE = b ;", {"equations file = a ;", "equations file = b ;"}},
        {"keyword alternative in other cases", "final_level x ; Final_Level y ;",
         {"final_level x ;", "final_level y ;"}},
        {"tabulator, control and comment on one line", "NDS\t= yes ; ! note\t", {"NDS = yes ;"}},
        {"quote then words", "file x = \"a;b\" ; NDS=yes;", {"file x = \"a;b\" ;", "NDS = yes ;"}},
        {"alternatives abbreviated to 16 and given in 20 characters, and one beginning another",
         "complementarity redo_step_min_fr = 1 ; complementarity EXPRESSION_tolerance = 2 ;\n"
         "complementarity redo_steps = 3 ;",
         {"complementarity redo_step_min_fraction = 1 ;", "complementarity expression_tolerance = 2 ;",
          "complementarity redo_steps = 3 ;"}},
        {"lists one blank apart and not", "exogenous a b c\n d  e f=g \"h i\" j ;  shock x = 1 ;",
         {"exogenous a b c d e f = g \"h i\" j ;", "shock x = 1 ;"}},
        {"lists on lines of 64 characters", list + "xy ;\n" + list + "xyza\n;", {list + "xy ;", list + "xyza ;"}},
    };
    for (const auto& c : cases) {
        SetUp();
        load(c.input);
        EXPECT_EQ(stored(), c.want) << c.name;
        // The store is allocated from the count of the sizing pass, so equality here shows that
        // both passes saw the same number of statements.
        EXPECT_EQ(vtcm::mmcm, vtcm::ncm) << c.name;
        // The raw lines must be released once the statements are stored.
        EXPECT_FALSE(vtcm::cmflines_allocated) << c.name;
    }
}

TEST_F(Reader, PositionsFoundMarkAndEcho) {
    load("Method=Euler; ! the method\nsteps = 2  4 6;");
    // "method = euler ;" takes 16 characters and "steps = 2 4 6 ;" takes 15. They lie end to end
    // at 1 to 16 and 17 to 31, so the store needs exactly 31; the doubled blank and the comment
    // take no room.
    EXPECT_EQ(vtcm::mmcmch, 31);
    EXPECT_EQ(vtcm::cmst(1), 1);
    EXPECT_EQ(vtcm::cmen(1), 16);
    EXPECT_EQ(vtcm::cmst(2), 17);
    EXPECT_EQ(vtcm::cmen(2), 31);
    std::int32_t k = 0;
    std::string e;
    cmgnck("steps", k, e);
    EXPECT_EQ(k, 2);
    // A found statement is marked by the sign of its start position. Code that reads cmst directly
    // must allow for a negative value; statement_text does, and clear_found turns the sign back.
    EXPECT_EQ(vtcm::cmst(2), -17);
    EXPECT_EQ(vtcm::statement_text(2), "steps = 2 4 6 ;");
    vtcm::clear_found(2);
    EXPECT_EQ(vtcm::cmst(2), 17);
    const std::string& t = out.text();
    EXPECT_NE(t.find(" --> Reading the Command file."), std::string::npos);
    EXPECT_NE(t.find(" Method=Euler; ! the method\n"), std::string::npos);
    EXPECT_NE(t.find(" (Finished reading the command file.)"), std::string::npos);
}

// The echo shows each line as cleaned, without trailing blanks, one terminal line per input line.
TEST_F(Reader, EchoOfEveryKindOfLine) {
    // Each tabulator becomes one blank. A single backslash is kept, while two backslashes followed
    // by n reach the message writer as a line break, so the last input line takes two terminal
    // lines.
    load("NDS\t=\tyes;\t\n\n   ! a comment  \nfile x = a\\b ;   \n\tsteps = 2 ;\nMethod = Euler ; ! \\\\n not a break");
    const std::string& t = out.text();
    const std::size_t from = t.find(" --> Reading the Command file.\n");
    const std::size_t to = t.find("\n  (Finished reading the command file.)");
    // Both markers must be there before the text between them is cut out: substr throws when its
    // start is npos.
    ASSERT_NE(from, std::string::npos) << t;
    ASSERT_NE(to, std::string::npos) << t;
    EXPECT_EQ(t.substr(from, to - from),
              " --> Reading the Command file.\n"
              "  \n"
              " NDS = yes;\n"
              " \n"
              "    ! a comment\n"
              " file x = a\\b ;\n"
              "  steps = 2 ;\n"
              " Method = Euler ; ! \n"  // the message writer's line break
              "  not a break\n"
              " ");
}

TEST_F(Reader, VerbalLinesAreBrokenAt79Characters) {
    // Makes a line of n letters with blanks at the given positions, counted from 1 as the break
    // positions are.
    auto text_with_blanks = [](std::size_t n, std::initializer_list<std::size_t> blanks) {
        std::string s(n, 'a');
        for (std::size_t p : blanks) s[p - 1] = ' ';
        return s;
    };
    struct brk {
        std::string line;
        std::vector<std::size_t> breaks;  // positions of the break characters in the stored text
        std::size_t length;
    };
    // In the third case the blank at 40 is too early to use, so a break is inserted after 48
    // characters, at 49. The next piece has its blank at 42, also too early, and gets a break at
    // 98. The third has it at 54, and the break replaces it at 98 + 54 = 152. Two characters
    // inserted make 200 into 202.
    const brk cases[] = {
        {text_with_blanks(120, {70}), {70}, 120},
        {text_with_blanks(120, {}), {49}, 121},       // inserted, no character lost
        {text_with_blanks(200, {40, 90, 150}), {49, 98, 152}, 202},
    };
    for (const auto& c : cases) {
        SetUp();
        load("verbal description =\n" + c.line + "\n;");
        ASSERT_EQ(vtcm::ncm, 1);
        const std::string s(vtcm::statement_text(1));
        const std::string head = "verbal description =";
        // The 2 characters dropped at the end are the break after the last line and the closing
        // ";".
        const std::string body = s.substr(head.size(), s.size() - head.size() - 2);
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < body.size(); ++i)
            if (body[i] == npch) at.push_back(i + 1);
        EXPECT_EQ(at, c.breaks);
        EXPECT_EQ(body.size(), c.length);
        // A break may have replaced a blank, so blanks are taken out of both texts and breaks out
        // of the stored one. What remains must be the same letters in the same order.
        std::string kept = body;
        std::erase(kept, npch);
        std::string orig = c.line;
        std::erase(orig, ' ');
        std::erase(kept, ' ');
        EXPECT_EQ(kept, orig);
    }
}

TEST_F(Reader, UnmatchedQuoteIgnoresTheRestOfItsLineInBothPasses) {
    // The quote is character 22 of its line. All that follows it there is dropped, the NWR
    // statement included, and the open "file x =" goes on with the next line. Unlike the statement
    // errors, this report is written in each pass, hence the search for a second one.
    load("NDS = yes ; file x = \"ab ; NWR = yes ;\ny.har ;");
    EXPECT_EQ(stored(), (std::vector<std::string>{"NDS = yes ;", "file x = y.har ;"}));
    const std::string& t = out.text();
    const std::string said = "No matching quote for quote in position 22.";
    const std::size_t first = t.find(said);
    ASSERT_NE(first, std::string::npos) << t;
    EXPECT_NE(t.find(said, first + 1), std::string::npos) << t;
}

TEST_F(Reader, MethodPathOnlyUnderDebugSwitch130) {
    // The switch must be on before the load, since it decides whether the reader accepts the word.
    // Without it the same statement is an error, as StatementErrorsStopAfterTheReading checks.
    kxdebg::debg(130) = 1;
    load("method = path ;");
    EXPECT_EQ(stored(), std::vector<std::string>{"method = path ;"});
}

TEST_F(Reader, SizingPassCountsAndReportsNothing) {
    std::string e;
    set_lines("ma48 compress = f ;\nNDS = yes ;\n");
    // The sizing pass keeps only counts, so a store of one statement and one character is enough
    // for it.
    vtcm::vtalcm("p", 1, 1, e);
    vt::array1<std::string> scmd;
    std::int32_t n = 0;
    input_options(scmd, n, e);
    // The number of statement templates; it changes whenever one is added or removed.
    EXPECT_EQ(n, 119);
    bool ok = true;
    out.clear();
    // Unit 0 reads from the raw lines. The "f" fits more than one alternative, so ok comes back
    // false, but no message is written and the statement still counts.
    cmrdf(0, n, scmd, true, ok, e);
    EXPECT_FALSE(ok);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(vtcm::ncm, 2);
}

struct error_case {
    const char* name;
    std::string input;
    const char* line;  // the error line written
};

TEST_F(Reader, StatementErrorsStopAfterTheReading) {
    // An abbreviation must lead to one word only: "redo_step" begins both redo_step_min_fraction
    // and redo_steps and is refused, although "redo_steps" in full is accepted. For an unfinished
    // last statement the message names the last word read, a quoted word with its quotes, and
    // ignores a comment after it.
    const error_case cases[] = {
        {"ambiguous keyword", "e file = x ;", " %% Ambiguous keyword 'e'"},
        {"unknown keyword", "zzz = 1 ;", " %% Unknown keyword 'zzz'"},
        {"ambiguous alternative", "ma48 compress = f ;", " %% Unexpected input 'f'"},
        {"alternative that two begin with", "complementarity redo_step = 1 ;", " %% Unexpected input 'redo_step'"},
        {"semicolon where = is due", "NDS;=n ;", " %% Unexpected input ';'"},
        {"display without its word", "display = 100 ;", " %% Unexpected input '='"},
        {"incomplete last statement", "method = euler", " %% Last command not complete 'euler'"},
        {"incomplete after a quoted word and a comment", "file \"a b\" = \"c d\" ! no end",
         " %% Last command not complete '\"c d\"'"},
        {"incomplete on a line of more than 64 characters",
         "exogenous a01 a02 a03 a04 a05 a06 a07 a08 a09 a10 a11 a12 a13 a14 a15 \"last one\"",
         " %% Last command not complete '\"last one\"'"},
        {"path without the debug switch", "method = path ;", " %% Unexpected input 'path'"},
    };
    for (const auto& c : cases) {
        // The error line comes first and the summary after it, because the reading goes on to the
        // end of the file before the run stops.
        VT_EXPECT_STOP(load(c.input), 1,
                       std::string(c.line) + "(.|\n)*There is at least one error in your Command file(.|\n)*"
                       "E-Error in command file input")
            << c.name;
    }
}

TEST_F(Reader, LineErrorsStopAtOnce) {
    // Positions count from 1 within the line: "NWR = y" fills 1 to 7, so the control character is
    // at 8.
    VT_EXPECT_STOP(load("NDS = yes ;\nNWR = y\x07s ;"), 1,
                   "Found a Control Character in the Command file\n *at character position 8 of line number 2"
                   "(.|\n)*ICHAR value 7(.|\n)*E-Control character in Command file");
    // A control-Z is accepted only where nothing but blank lines follows it. Here a statement
    // follows on the next line, and in the case below on the same one.
    VT_EXPECT_STOP(load("NDS = yes ;\x1a\nNWR = yes ;"), 1,
                   "Found a Control-Z character in the Command file\n *at character position 12 of line number 1");
    VT_EXPECT_STOP(load("NDS = y\x1a ;"), 1, "Found a Control-Z character(.|\n)*line number 1");
    // 9 characters before the a's, 492 of them and the ";" make 502, over the limit of 500.
    VT_EXPECT_STOP(load("file x = " + std::string(492, 'a') + ";"), 1,
                   "This line of the Command file is too long(.|\n)*At most 500 (.|\n)*'a+;'(.|\n)*E-Line too long");
}

// Damaged command files: every case takes the file through the parameter step (from a file, or
// straight into the raw lines) and both readings, then ends normally or stops with its message
// (class 15500), never with a crash, a hang or an internal error.
TEST_F(Reader, MutatedCommandFilesEndCleanly) {
    const std::string good =
        "! a run <p1>\nMethod = Euler ;\nsteps = 2 4 6 ;\nfile iodata = \"in put<p1>.har\" ; ! the data\n"
        "verbal description =\nA run <p2>\n  of two lines ;\nexogenous a b\n   c ;\nNDS = yes ; NWR = no ;\n"
        "xwrite (all,c,COM) v(c) to file out header \"ABCD\" ;\nrange test init val = warn ;\n";
#if defined(__SANITIZE_ADDRESS__)
    constexpr int cases = 16;  // a sample: every case is a child process
#else
    constexpr int cases = 60;
#endif
    // The fixed seed gives the same damaged files on each run, so a mutation number in a failure
    // message can be reproduced.
    vt_test::mutator m(24);
    for (int i = 0; i < cases; ++i) {
        std::string text = good;
        // One to four damages, each applied to the result of the one before.
        const std::size_t n = 1 + m.below(4);
        for (std::size_t k = 0; k < n; ++k) text = m.damage(text);
        EXPECT_TRUE(vt_test::ends_cleanly("mutation " + std::to_string(i), vt_test::returns_or_stops(), [&] {
            // Even cases go straight into the raw lines; odd ones are written to a file and pass
            // through the parameter step first.
            if (i % 2 == 0) {
                load(text);
            } else {
                write_file("m.cmf", text);
                kxbas1::cmfparam[1] = "xyz";
                kxbas1::cmfparamset[1] = true;
                // The length is kept apart from the text and has to agree with it: 3 for "xyz".
                kxbas1::lencmfparam[1] = 3;
                std::string newname, e = "E-Store";
                kxrwcmf(path("m.cmf"), newname, e);
                vtcm::vtalcm("p", 1, 1, e);
                kxrcmf(true, e);
                // The order matters: after the sizing pass ncm holds the number of statements, and
                // cmst(1) holds the total of characters, not a position. Both are needed to
                // allocate the store before the storing pass fills it.
                vtcm::vtalcm("d", vtcm::ncm, vtcm::cmst(1), e);
                kxrcmf(false, e);
            }
            // Checked inside the child: each stored statement, however damaged the input, has text
            // that ends with ";".
            for (std::int32_t k = 1; k <= vtcm::ncm; ++k)
                vt_test::child_check(vtcm::statement_text(k).size() > 0 && vtcm::statement_text(k).back() == ';',
                                     "statement without its closing word");
        }));
    }
}

// The raw lines keep each text as set, whatever the order, a line set again, NUL characters
// and lines wider than the reader takes; in the text every line, set or not, is followed by a NUL
// character and the padding the reader scans with; a release leaves none.
TEST_F(Reader, RawLinesKeepTheirTexts) {
    std::string e;
    vtcm::vtalcmfl(4, e);
    const std::string wide = std::string(600, 'w') + "!";
    vtcm::cmflines(3) = "third";
    // The length is given because a string built from the literal alone would end at the NUL and
    // hold only "a".
    vtcm::cmflines(1) = std::string("a\0b", 3);
    vtcm::cmflines(2) = wide;
    // Replaces a text with a longer one after other lines have been set, so the neighbouring lines
    // checked below must not be disturbed.
    vtcm::cmflines(3) = "third again";
    EXPECT_EQ(vtcm::cmflines.size(), 4);
    EXPECT_EQ(vtcm::cmflines.line(1), std::string_view("a\0b", 3));
    EXPECT_EQ(vtcm::cmflines.line(2), wide);
    EXPECT_EQ(vtcm::cmflines.line(3), "third again");
    EXPECT_EQ(vtcm::cmflines.line(4), "");
    for (std::int64_t i = 1; i <= 4; ++i) {
        const std::string_view v = vtcm::cmflines.line(i);
        // Reads one past the end of the view, which is allowed only because the store keeps a NUL
        // after every line.
        EXPECT_EQ(v.data()[v.size()], '\0') << "line " << i;
    }
    // The line set last: its NUL and the padding, all zeros.
    const std::string_view last = vtcm::cmflines.line(3);
    EXPECT_EQ(std::string_view(last.data() + last.size(), 1 + vtcm::raw_lines::padding),
              std::string(1 + vtcm::raw_lines::padding, '\0'));
    vtcm::release_cmflines("TEST", e);
    EXPECT_EQ(vtcm::cmflines.size(), 0);
    EXPECT_FALSE(vtcm::cmflines_allocated);
}

TEST_F(Reader, StoreAllocation) {
    std::string e = "E-Store";
    vtcm::vtalcm("p", 1, 1, e);
    EXPECT_EQ(vtcm::cmst.size(), 1);
    EXPECT_EQ(vtcm::ncm, 0);
    std::int32_t k = -1;
    // A lookup in a store that is allocated but holds no statements gives 0, the same as for a
    // keyword that is absent.
    cmgnck("NDS", k, e);
    EXPECT_EQ(k, 0);
    // Allocating for the sizing pass again while the store exists stops the run. After the reset
    // below, allocating for the storing pass with no sizing allocation before it stops as well.
    VT_EXPECT_STOP(vtcm::vtalcm("p", 1, 1, e), 1, "");
    VT_EXPECT_STOP(vtcm::vtalcm("x", 1, 1, e), 4, "E-Unexpected ACTION");
    vtcm::reset();
    VT_EXPECT_STOP(vtcm::vtalcm("d", 1, 1, e), 1, "");
}

}  // namespace
