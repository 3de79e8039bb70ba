// The message writer: modes, escapes, line breaks, NUL notice, terminal, log and file lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/record_io.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_output_lines.hpp"
#include "runtime/vtrcon.hpp"

namespace {

const std::string bs2 = "\\\\";  // the two backslashes that start an escape

class VtOutput : public testing::Test {
protected:
    void SetUp() override {
        vtrun::apply_defaults(1);
        dir_ = std::filesystem::temp_directory_path() /
               ("vt_output_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::string msg;
        for (std::int32_t u : {61, 62}) vtio::close_unit(u, false, msg);
        std::filesystem::remove_all(dir_);
        vtrun::apply_defaults(1);
    }
    std::int32_t open_file(std::int32_t unit, const std::string& name) {
        vtio::OpenOptions o;
        o.status = "replace";
        std::string msg;
        EXPECT_EQ(vtio::open_unit(unit, (dir_ / name).string(), o, msg), 0) << msg;
        return unit;
    }
    std::string read_file(std::int32_t unit, const std::string& name) {
        std::string msg;
        vtio::close_unit(unit, false, msg);
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::filesystem::path dir_;
};

std::string terminal_of(const std::string& message) {
    vt_output::terminal_capture cap;
    vt_output::vt_to_out_1('t', 0, str(message));
    return cap.text();
}

}  // namespace

TEST_F(VtOutput, TerminalLinesAndBreaks) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string nine = "123456789";
    const std::string long110 = std::string(110, 'x');
    const Case cases[] = {
        {"", " \n"},
        {"    ", " \n"},
        {"hello  ", " hello\n"},
        {"abc" + bs2 + "n", " abc\n  \n"},
        {bs2 + "n", " \n  \n"},
        {"a  " + bs2 + "nb", " a  \n b\n"},
        {"a" + bs2 + "tb", " a\tb\n"},
        {"a" + bs2 + "fb", " a\fb\n"},
        {"a" + bs2 + "%b", " a%b\n"},
        {"a" + bs2 + "\\b", " a\\b\n"},        // three backslashes: one
        {"a" + bs2 + bs2 + "b", " a\\\\b\n"},  // four: two
        {"a" + bs2 + "qb", " a" + bs2 + "qb\n"},
        {"a" + bs2 + bs2 + "nb", " a\n b\n"},  // four backslashes and n produce a line break
        {"x" + bs2 + "by", " xy\n"},
        // optional break whose first backslash is at 111: taken; at 110: removed
        {long110 + bs2 + "bz", " " + long110 + "\n z\n"},
        {std::string(109, 'x') + bs2 + "bz", " " + std::string(109, 'x') + "z\n"},
        // due but nothing follows: removed, nothing literal
        {long110 + bs2 + "b", " " + long110 + "\n"},
        {long110 + bs2 + "b!c", " " + long110 + "!c\n"},
        // comment style: continuation mark on later lines unless they already carry one
        {"!a" + bs2 + "nb", " !a\n  !b\n"},
        {" !a" + bs2 + "n!b", "  !a\n !b\n"},
        {"!a" + bs2 + "n", " !a\n  \n"},
        {"a" + bs2 + "nb", " a\n b\n"},
        // six marks need 12 spare characters: the last two characters are lost
        {"!" + bs2 + "na" + bs2 + "nb" + bs2 + "nc" + bs2 + "nd" + bs2 + "ne" + bs2 + "nfg",
         " !\n  !a\n  !b\n  !c\n  !d\n  !e\n  !\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(terminal_of(c.in), c.out) << c.in;
}

// Every message reaches the terminal, the log or both as the same lines, whether it goes out as
// it stands or needs its escapes expanded or its NUL characters replaced; from a str or from a
// plain text alike.
TEST_F(VtOutput, SameLinesOnTerminalAndLog) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string a4 = "\xA4";
    const std::string notice = " Found control character NULL in the following line. Replaced them with " + a4 + "\n";
    std::vector<Case> cases = {
        {"plain line", " plain line\n"},
        {"trailing   ", " trailing\n"},
        {"", " \n"},
        {"high \xDC\x80\xFF bytes", " high \xDC\x80\xFF bytes\n"},
        {"a\\b", " a\\b\n"},  // one backslash starts no escape
        {"one" + bs2 + "ntwo", " one\n two\n"},
        {"tab" + bs2 + "tx", " tab\tx\n"},
        {std::string(600, 'w'), " " + std::string(600, 'w') + "\n"},
        {std::string(5000, 'v') + "  ", " " + std::string(5000, 'v') + "\n"},
        {std::string(300, 'u') + bs2 + "n" + std::string(300, 'u'),
         " " + std::string(300, 'u') + "\n " + std::string(300, 'u') + "\n"},
    };
    // A NUL, a lone backslash and a line break at each place of the first blocks of eight
    // characters and of the rest after them.
    for (std::size_t at = 0; at < 21; ++at) {
        std::string nul(21, 'x');
        nul[at] = '\0';
        std::string shown = nul;
        shown[at] = a4[0];
        cases.push_back({nul, notice + " " + shown + "\n"});
        std::string lone(21, 'y');
        lone[at] = '\\';
        cases.push_back({lone, " " + lone + "\n"});
        std::string split(21, 'z');
        split.insert(at, bs2 + "n");
        cases.push_back({split, " " + std::string(at, 'z') + "\n " + std::string(21 - at, 'z') + "\n"});
    }
    open_file(62, "log.txt");
    struct Route {
        const char* outch;
        bool terminal, log;
    };
    const Route routes[] = {{"n", true, false}, {"l", false, true}, {"b", true, true}};
    std::string log_expected;
    for (const Route& r : routes) {
        std::string e;
        vtslog(r.outch[0] != 'n', 62, r.outch, e);
        for (const Case& c : cases) {
            for (bool plain : {false, true}) {
                vt_output::terminal_capture cap;
                if (plain)
                    vt_output::vt_to_out_text('t', 0, c.in);
                else
                    vt_output::vt_to_out_1('t', 0, str(c.in));
                EXPECT_EQ(cap.text(), r.terminal ? c.out : "") << r.outch << " " << c.in;
                if (r.log) log_expected += c.out;
            }
        }
    }
    std::string e;
    vtslog(false, 0, "n", e);
    EXPECT_EQ(read_file(62, "log.txt"), log_expected);
}

TEST_F(VtOutput, OptionalBreakMeasuredFromLastBreakTaken) {
    const std::string a(120, 'a');
    const std::string b(50, 'b');
    // the first break is taken at 121; the second is only 53 further on and disappears
    EXPECT_EQ(terminal_of(a + bs2 + "b" + b + bs2 + "bc"), " " + a + "\n " + b + "c\n");
    // a plain line break does not restart the measure
    EXPECT_EQ(terminal_of(std::string(60, 'a') + bs2 + "n" + std::string(60, 'b') + bs2 + "bc"),
              " " + std::string(60, 'a') + "\n " + std::string(60, 'b') + "\n c\n");
}

TEST_F(VtOutput, NulNotice) {
    const std::string a4 = "\xA4";
    const std::string notice = " Found control character NULL in the following line. Replaced them with " + a4 + "\n";
    std::string two_nul = std::string("a") + '\0' + "b" + '\0';
    EXPECT_EQ(terminal_of(two_nul), notice + " a" + a4 + "b" + a4 + "\n");
    std::string second = "x" + bs2 + "ny" + std::string(1, '\0');
    EXPECT_EQ(terminal_of(second), " x\n" + notice + " y" + a4 + "\n");
}

TEST_F(VtOutput, VariantsJoinPieces) {
    vt_output::terminal_capture cap;
    vt_output::vt_to_out_3('t', 0, str("a"), "b", std::string("c"));
    vt_output::vt_to_out_8('u', 0, "1", "2", "3", "4", "5", "6", "7", str("8"));
    vt_output::vt_to_debug2("x", str("y"));
    EXPECT_EQ(cap.text(), " abc\n 12345678\n >>>DEBUG: xy\n");
}

TEST_F(VtOutput, FileModesAndLogState) {
    open_file(61, "out.txt");
    open_file(62, "log.txt");
    vt_output::terminal_capture cap;
    vt_output::vt_to_out_1('f', 61, str("file only" + bs2 + "n"));
    vt_output::vt_to_out_1('u', 61, str("u to file"));
    vt_output::vt_to_out_1('b', 61, str("both"));
    std::string e;
    vtslog(true, 62, "l", e);
    vt_output::vt_to_out_1('t', 0, str("log only"));
    vtslog(true, 62, "b", e);
    vt_output::vt_to_out_1('b', 61, str("all three"));
    vtslog(false, 0, "n", e);
    vt_output::vt_to_out_1('t', 0, str("terminal again"));
    EXPECT_EQ(cap.text(), " both\n all three\n terminal again\n");
    EXPECT_EQ(read_file(61, "out.txt"), "file only\n \nu to file\nboth\nall three\n");
    EXPECT_EQ(read_file(62, "log.txt"), " log only\n all three\n");
    std::string c;
    EXPECT_EQ(vtruni::value(3), 62);
}

TEST_F(VtOutput, EmptyMessageToFileIsAnEmptyLine) {
    open_file(61, "e.txt");
    vt_output::vt_to_out_1('f', 61, str(""));
    EXPECT_EQ(read_file(61, "e.txt"), "\n");
}

TEST_F(VtOutput, BadModeOrUnitStopsAtOnce) {
    struct Case {
        char mode;
        std::int32_t unit;
        const char* text;
    };
    const Case cases[] = {
        {'x', 0, "STOP ERROR: unknown output mode in vt_output"},
        {'T', 5, "STOP ERROR: unknown output mode in vt_output"},
        {'f', 0, "STOP unit 0 and output type f causes fatal error"},
        {'b', 0, "STOP unit 0 and output type b causes fatal error"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(vt_output::vt_to_out_1(c.mode, c.unit, str("m")), testing::ExitedWithCode(4), c.text);
}

TEST_F(VtOutput, EachModeCharacterNamesOneMode) {
    using vt_output::out_mode;
    const std::pair<char, out_mode> known[] = {{'t', out_mode::terminal},
                                               {'f', out_mode::file},
                                               {'b', out_mode::both},
                                               {'u', out_mode::file_if_unit}};
    for (const auto& [c, mode] : known) EXPECT_EQ(vt_output::parse_out_mode(c), mode) << c;
    // the character entries' internal error for any other character, upper case and blank included
    for (char c : {'x', 'T', 'F', 'B', 'U', ' ', '\0'})
        EXPECT_EXIT((void)vt_output::parse_out_mode(c), testing::ExitedWithCode(4),
                    "STOP ERROR: unknown output mode in vt_output")
            << int(c);
}

// The character entries forward to the typed ones: the same lines where each mode sends them.
TEST_F(VtOutput, TypedAndCharacterEntriesWriteTheSameLines) {
    using vt_output::out_mode;
    struct Case {
        char c;
        out_mode mode;
        std::int32_t unit;
        const char* terminal;
        const char* file;
    };
    const Case cases[] = {
        {'t', out_mode::terminal, 0, " m\n m\n m3\n m3\n", ""},
        {'t', out_mode::terminal, 61, " m\n m\n m3\n m3\n", ""},
        {'f', out_mode::file, 61, "", "m\nm\nm3\nm3\n"},
        {'b', out_mode::both, 61, " m\n m\n m3\n m3\n", "m\nm\nm3\nm3\n"},
        {'u', out_mode::file_if_unit, 0, " m\n m\n m3\n m3\n", ""},
        {'u', out_mode::file_if_unit, 61, "", "m\nm\nm3\nm3\n"},
    };
    for (const Case& k : cases) {
        open_file(61, "same.txt");
        vt_output::terminal_capture cap;
        vt_output::vt_to_out_1(k.c, k.unit, str("m"));
        vt_output::vt_to_out_1(k.mode, k.unit, str("m"));
        vt_output::vt_to_out_3(k.c, k.unit, "m", str("3"), std::string());
        vt_output::vt_to_out_n(k.mode, k.unit, "m", str("3"));
        EXPECT_EQ(cap.text(), k.terminal) << k.c << k.unit;
        EXPECT_EQ(read_file(61, "same.txt"), k.file) << k.c << k.unit;
    }
}

TEST_F(VtOutput, FailedWritesAreFatal) {
    auto to_stderr = [] {
        vt_output::set_terminal_sink([](std::string_view l) {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(l.size()), l.data());
        });
    };
    // unit 63 has no file: the write fails and the run ends through the fatal stop
    EXPECT_EXIT(
        {
            to_stderr();
            vt_output::vt_to_out_1('f', 63, str("lost"));
        },
        testing::ExitedWithCode(1), "ERROR during write to unit number 63");
    // a broken log: the report reaches the terminal
    EXPECT_EXIT(
        {
            to_stderr();
            std::string e;
            vtslog(true, 64, "l", e);
            vt_output::vt_to_out_1('t', 0, str("lost"));
        },
        testing::ExitedWithCode(1), "ERROR during write to unit number 64");
}

TEST_F(VtOutput, RealStandardOutput) {
    testing::internal::CaptureStdout();
    vt_output::vt_to_out_2('t', 0, "to ", str("stdout"));
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " to stdout\n");
}

// Standard output may be a file that other processes (a master's servants) write as well: every
// write of the stream ends at a line end, so that no line has another's text in its middle. After
// each message, what the file holds ends at a line end, for single lines of every length around
// the stream's buffer and for collections of lines larger than it.
TEST_F(VtOutput, StandardOutputGetsWholeLinesOnly) {
    std::fflush(stdout);
    const std::string name = (dir_ / "stdout.txt").string();
    const int file = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    const int saved = ::dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(::dup2(file, STDOUT_FILENO), STDOUT_FILENO);
    std::string expected;
    std::vector<std::string> cut;  // what the file held when it did not end at a line end
    auto look = [&](const std::string& after) {
        struct stat st {};
        char last = '\n';
        if (::fstat(file, &st) == 0 && st.st_size > 0 && ::pread(file, &last, 1, st.st_size - 1) == 1 && last != '\n')
            cut.push_back(after + " at byte " + std::to_string(st.st_size));
    };
    const std::size_t buffer = std::max<std::size_t>(__fbufsize(stdout), 4096);
    for (std::size_t n = 1; n < 3 * buffer; n += 97) {
        const std::string text(n, static_cast<char>('a' + n % 26));
        vt_output::vt_to_out_1('t', 0, str(text));
        expected += " " + text + "\n";
        look("a line of " + std::to_string(n));
    }
    for (std::size_t lines : {10u, 300u, 3000u}) {
        vt_output::terminal_lines echo;
        for (std::size_t i = 0; i < lines; ++i) {
            const std::string text = "echo line " + std::to_string(i) + std::string(i % 50, '-');
            echo.add(text);
            expected += " " + text + "\n";
        }
        echo.flush();
        look(std::to_string(lines) + " lines collected");
    }
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::string got(static_cast<std::size_t>(::lseek(file, 0, SEEK_END)), ' ');
    EXPECT_EQ(::pread(file, got.data(), got.size(), 0), static_cast<ssize_t>(got.size()));
    ::close(file);
    EXPECT_EQ(cut, std::vector<std::string>{});
    EXPECT_EQ(got, expected);
}

TEST_F(VtOutput, UnhandledMemoryShortage) {
    EXPECT_EXIT(
        {
            try {
                throw std::bad_alloc();
            } catch (...) {
                std::terminate();
            }
        },
        testing::ExitedWithCode(1), "^Allocation would exceed memory limit\n$");
}
