// Damaged and odd command lines, Stored-input files and menu answers given to a whole start-up
// (the start-up driver run as a program): each run ends normally or stops with its message, and
// the user's files are still there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/bad_input.hpp"

namespace fs = std::filesystem;
using vt_test::bad_input_end;
using vt_test::mutator;
using vt_test::program_ends_cleanly;
using vt_test::returns_or_stops;
using vt_test::stops_with;

namespace {

// Runs the start-up driver as a program of its own in a scratch directory, then judges how it
// ended and what it left behind. A test writes its files with put; run places the driver in front
// of the words and hands them, with the wanted end, the directory and the typed text, to
// program_ends_cleanly. Afterwards get reads the files back, so a run that ends as wanted but
// touched a user's file still fails. The directory is made new before a test and removed after it.
class BadInputCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vt_badcml_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed earlier run may have left a directory of this name, whose files would change
        // what the driver finds. The cases that give a directory where a file is wanted use sub.
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode keeps CR, NUL and control-Z as given. The stream is a temporary, so it is closed
    // before the driver starts.
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // A file that is gone reads as empty text, so comparing with non-empty bytes also fails when
    // the run deleted it.
    std::string get(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    ::testing::AssertionResult run(const std::string& name, const bad_input_end& want, std::vector<std::string> words,
                                   const std::string& typed = {}) const {
        words.insert(words.begin(), VT_STARTUP_DRIVER);
        return program_ends_cleanly(name, want, words, dir.string(), typed);
    }

    fs::path dir;
};

}  // namespace

TEST_F(BadInputCommandLine, OddWordsEndNormallyOrStopWithTheirMessage) {
    const std::string long_word(600, 'w');
    std::vector<std::string> many;
    // 120 words of 12 to 14 characters, 1570 together: no word comes near the limit of 512 for one
    // word, so the refusal has to come from the length of the whole line.
    for (int i = 0; i < 120; ++i) many.push_back("-p" + std::to_string(i) + "=" + std::string(8, 'v'));
    struct Case {
        const char* name;
        std::vector<std::string> words;
        bad_input_end want;
    };
    // returns_or_stops is for words that may be either taken or refused. In the cases with a
    // blank, three characters stand before the w's, so 509 of them make exactly 512, still within
    // the limit, and 510 make 513, which is refused.
    const Case cases[] = {
        {"nothing", {}, vt_test::returns_only()},
        {"empty and blank words", {"", " ", "\t"}, vt_test::returns_only()},
        {"dash words", {"-", "--", "-=", "-\"", "-in", "-out"}, returns_or_stops()},
        {"trace word with more letters", {"--tracex"}, stops_with({1}, "cmd has to be --trace=info_level")},
        {"trace word without a level", {"--trace"}, stops_with({1}, "cmd has to be --trace=info_level")},
        {"trace level not a number", {"--trace=x1"}, stops_with({2}, "Bad integer for the trace level: 'x1'")},
        {"key at the end", {"-log"}, stops_with({1}, "E-File name missing on command line")},
        {"unclosed quote after equals", {"-in=\"abc"}, stops_with({1}, "E-Did not find matching \" after")},
        {"quote alone", {"\""}, returns_or_stops()},
        {"two quotes", {"\"\""}, returns_or_stops()},
        {"quoted empty value", {"-p=\"\""}, returns_or_stops()},
        {"quoted file name missing its end", {"-sti", "\"a"}, returns_or_stops()},
        {"control bytes", {"a\rb", "c\nd", "\x1a", "\x7f", "\x01x"}, returns_or_stops()},
        {"non-ASCII", {"\xc3\xa9t\xc3\xa9", "\xff\xfe", "-\xe9"}, returns_or_stops()},
        {"name too long", {"-lon", long_word}, stops_with({1}, "E-Name too long on command line")},
        {"word too long", {long_word}, stops_with({1}, "E-Name too long on command line")},
        {"word of 512", {std::string(512, 'w')}, vt_test::returns_only()},
        {"word of 513", {std::string(513, 'w')}, stops_with({1}, "E-Name too long on command line")},
        {"word of 512 with a blank", {"a b" + std::string(509, 'w')}, vt_test::returns_only()},
        {"name of 512 with a blank", {"-lon", "l g" + std::string(509, 'w')}, returns_or_stops()},
        {"name of 513 with a blank", {"-lon", "l g" + std::string(510, 'w')},
         stops_with({1}, "E-Name too long on command line")},
        {"line too long", many, stops_with({1}, "E-Command line too long")},
        {"log into a directory", {"-log", "sub"}, returns_or_stops()},
        {"log in a missing directory", {"-log", "nowhere/x.log"}, returns_or_stops()},
        {"stored input missing", {"-sti", "missing.sti"}, stops_with({1, 2})},
        {"stored input is a directory", {"-sti", "sub"}, stops_with({1, 2})},
        {"stored input named blank", {"-sti", " "}, returns_or_stops()},
        {"placeholder with long rest", {"-sti", "run.sti", "-log", "#sti" + std::string(520, 'x')}, returns_or_stops()},
        {"placeholder only", {"-sti", "run.sti", "-log", "#sti"}, returns_or_stops()},
        {"cmf in the driver", {"-cmf", "a.cmf", "-sti", "b"}, stops_with({1}, "E-sti and cmf both on command line")},
    };
    put("run.sti", "1\n");
    for (const Case& c : cases) {
        EXPECT_TRUE(run(c.name, c.want, c.words));
        EXPECT_EQ(get("run.sti"), "1\n") << c.name;
    }
}

TEST_F(BadInputCommandLine, MutatedCommandLines) {
    // Pieces of command lines; a file key comes with its name, so that only a damaged key lets a
    // name stand alone.
    const std::vector<std::vector<std::string>> pool = {
        {"-sti", "run.sti"}, {"-log", "%sti"}, {"-lon", "x.log"}, {"-los", "y.log"}, {"-in=a"}, {"-out=\"b c\""},
        {"ask=1"}, {"-P1=\"A\""}, {"word"}, {"\"q w\""}, {"-log", "#sti.txt"}, {"-cmf", "c.cmf"}};
    mutator m(11);
    for (int i = 0; i < 20; ++i) {
        // Written anew because the end of the round removes everything but sub.
        put("run.sti", "1\n2\n");
        std::vector<std::string> words;
        for (std::size_t k = 0, n = 1 + m.below(4); k < n; ++k) {
            std::vector<std::string> piece = pool[m.below(pool.size())];
            // One draw of three damages the piece, in a single word that may be the key or the
            // name after it.
            if (m.below(3) == 0) {
                std::string& w = piece[m.below(piece.size())];
                w = m.damage(w);
                // A program argument ends at its first NUL, so the word is cut there; otherwise
                // shown would differ from what the driver receives.
                if (w.find('\0') != std::string::npos) w.erase(w.find('\0'));
            }
            words.insert(words.end(), piece.begin(), piece.end());
        }
        std::string shown;
        bool log_only = false;
        for (const auto& w : words) {
            shown += "[" + w + "]";
            // Compared after the damage: a key that no longer reads -lon or -los does not excuse a
            // run without a message.
            log_only = log_only || w == "-lon" || w == "-los";
        }
        // Start-up may refuse the words or stop on a file (1, 2), never fail inside (4). With
        // output to the log only, the message is in the log.
        bad_input_end want = returns_or_stops();
        want.quiet_ok = log_only;
        EXPECT_TRUE(run("mutation " + std::to_string(i) + " " + shown, want, words, ""));
        EXPECT_EQ(get("run.sti"), "1\n2\n") << shown;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "sub") fs::remove_all(e.path());
    }
}

// With ask=3 the driver reads three answers. A file holding one line serves the first question and
// the second meets the end of the file, while "1\n2\n3" is enough, as its last line counts without
// a line end.
TEST_F(BadInputCommandLine, OddStoredInputFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        bad_input_end want;
    };
    // The NUL case gives its length, 8, since the literal would otherwise end at the NUL. "\x1a"
    // "5" is split because the hex escape would take the 5 as another digit.
    const Case cases[] = {
        {"empty", "", stops_with({1}, "E--END OF FILE DURING READ")},
        {"fewer lines than questions", "1\n", stops_with({1}, "E--END OF FILE DURING READ")},
        {"CR LF lines", "1\r\n2\r\n3\r\n", vt_test::returns_only()},
        {"NUL inside", std::string("1\n2\0x\n3\n", 8), stops_with({1}, "E-Control character")},
        {"tabs", "\t1\n2\t! c\n\t\n", vt_test::returns_only()},
        {"control-Z at the end", "1\n2\n3\n\x1a", vt_test::returns_only()},
        {"control-Z inside", "1\n2\x1a" "5\n3\n", stops_with({1}, "E-Control character")},
        {"non-ASCII", "\xc3\xa9\n\xff\n\x80\n", returns_or_stops()},
        {"very long line", std::string(100000, '7') + "\n2\n3\n", returns_or_stops()},
        {"line without end", "1\n2\n3", vt_test::returns_only()},
        {"only comments", "!\n!!\n! x\n", returns_or_stops()},
    };
    for (const Case& c : cases) {
        put("odd.sti", c.bytes);
        EXPECT_TRUE(run(c.name, c.want, {"-sti", "odd.sti", "ask=3"}));
        EXPECT_EQ(get("odd.sti"), c.bytes) << c.name;
    }
}

// The driver takes its words in order: menu reads option answers through vtcbop, then ask=1 puts
// one question. Most texts therefore close with an empty line and a 1 for that question.
TEST_F(BadInputCommandLine, OddMenuAnswers) {
    struct Case {
        const char* name;
        std::string typed;
    };
    const Case cases[] = {
        {"no answers", ""},
        {"NUL and control bytes", std::string("\0\n\x01\n\x1a\n", 6)},
        {"help on odd words", "?\n??\n?zzzzzzzzzzzz\n? \n/\n\n1\n"},
        {"deselect odd words", "-\n--\n-zzz\n-sti\n-log\n\n1\n"},
        {"long answer", std::string(5000, 's') + "\n\n1\n"},
        {"log into a directory", "log\nsub\n\n1\n"},
        {"stored input missing then empty name", "sti\nmissing.sti\n\n\n1\n"},
        {"invalid options", "zzz\nq\n\xff\n\n1\n"},
        {"CR answers", "bat\r\nbpr\r\n\r\n1\r\n"},
    };
    put("keep.txt", "user data\n");
    for (const Case& c : cases) {
        EXPECT_TRUE(run(c.name, returns_or_stops(), {"menu", "ask=1"}, c.typed));
        EXPECT_EQ(get("keep.txt"), "user data\n") << c.name;
    }
}

TEST_F(BadInputCommandLine, LogNamedLikeTheStoredInputFileKeepsIt) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
    };
    // The third case gives the log before the stored input and goes through ./sub/.., so comparing
    // the two names as text would not show that they are one file.
    const Case cases[] = {
        {"derived name", {"-sti", "run.log", "-log", "%sti", "ask=1"}},
        {"same name", {"-sti", "run.log", "-lon", "run.log", "ask=1"}},
        {"same file by another path", {"-los", "./sub/../run.log", "-sti", "run.log", "ask=1"}},
    };
    for (const Case& c : cases) {
        put("run.log", "1\n");
        EXPECT_TRUE(run(c.name, stops_with({1}, "E-Log file is the Stored-input file"), c.words));
        EXPECT_EQ(get("run.log"), "1\n") << c.name;
    }
}

// The blank first line of part.sti ends the menu, first and second answer two of the three
// questions, and third is typed. The typed answer is added to the file, where the open line must
// be ended first, or the file would hold secondthird.
TEST_F(BadInputCommandLine, IncompleteStoredInputWithoutALastLineEndGetsItsAnswersOnNewLines) {
    put("part.sti", "\nfirst\nsecond");
    EXPECT_TRUE(run("answers after an open last line", vt_test::returns_only(), {"menu", "ask=3"},
                    "asi\npart.sti\nthird\n"));
    EXPECT_EQ(get("part.sti"), "\nfirst\nsecond\nthird\n");
}

TEST_F(BadInputCommandLine, SilentLogThatCannotBeOpenedStopsAsBadInput) {
    for (const std::string name : {"nowhere/x.log", "", "sub"}) {
        // Silent: the messages go to the temporary log, which the stop keeps.
        bad_input_end want = stops_with({1});
        want.quiet_ok = true;
        EXPECT_TRUE(run("silent log " + name, want, {"-los", name}));
        std::string logs;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("vtxx", 0) == 0) {
                // Collected and removed at once, so that the search below cannot be satisfied by a
                // log kept from the previous name.
                logs += get(e.path().filename().string());
                fs::remove(e.path());
            }
        EXPECT_NE(logs.find("(E-Unable to open log file)"), std::string::npos) << name << "\n" << logs;
    }
}
