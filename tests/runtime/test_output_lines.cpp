// Echo lines collected and written together: the terminal and the log get the same lines, in the
// same order, as when each line goes out by itself, whatever the lines hold and whatever is
// written between them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/record_io.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_output_lines.hpp"
#include "runtime/vtrcon.hpp"

namespace {

class OutputLines : public testing::Test {
protected:
    void SetUp() override {
        vtrun::apply_defaults(1);
        dir_ = std::filesystem::temp_directory_path() /
               ("vt_output_lines_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::string msg;
        vtio::close_unit(log_unit, false, msg);
        std::filesystem::remove_all(dir_);
        vtrun::apply_defaults(1);
    }

    // What the terminal and the log get from `write`, with the log routed as outch says.
    std::pair<std::string, std::string> run(const char* outch, const std::function<void()>& write) {
        std::string msg, e;
        vtio::OpenOptions o;
        o.status = "replace";
        const std::filesystem::path file = dir_ / "log.txt";
        EXPECT_EQ(vtio::open_unit(log_unit, file.string(), o, msg), 0) << msg;
        vtslog(outch[0] != 'n', log_unit, outch, e);
        vt_output::terminal_capture cap;
        write();
        vtslog(false, 0, "n", e);
        vtio::close_unit(log_unit, false, msg);
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return {cap.text(), ss.str()};
    }

    static constexpr std::int32_t log_unit = 63;
    std::filesystem::path dir_;
};

// An action of a sequence: a line for the echo, or another message (or a terminal line, such as
// a trace line) written between lines, which needs no flush before it.
struct echo_step {
    std::string text;
    bool other = false;
    bool terminal_line = false;
};

void write_other(const echo_step& s) {
    if (s.terminal_line) vt_output::write_terminal_line(s.text);
    else vt_output::vt_to_out_text('t', 0, s.text);
}

TEST_F(OutputLines, SameLinesAsOneMessageForEachLine) {
    const std::string bs2 = "\\\\";
    std::vector<std::pair<const char*, std::vector<echo_step>>> cases = {
        {"plain lines", {{"file x = a ;"}, {"NDS = yes ;"}, {"   indented"}}},
        {"empty and blank lines", {{""}, {"    "}, {"a  "}, {""}}},
        {"high bytes", {{"h\xDC\x80\xFF"}, {"\xFF"}}},
        {"escapes and lone backslashes", {{"a\\b"}, {"one" + bs2 + "ntwo"}, {"x"}, {"tab" + bs2 + "ty"}, {"\\"}}},
        {"NUL characters", {{"p"}, {std::string("a\0b", 3)}, {std::string(1, '\0')}, {"q"}}},
        {"other messages between lines",
         {{"l1"}, {" %% Unknown keyword 'zz'", true}, {"l2"}, {"l3"}, {"\\\\n %% report\\\\n", true}, {"l4"}}},
        {"long lines", {{std::string(5000, 'v') + "  "}, {std::string(600, 'w')}}},
        {"terminal lines between lines", {{"l1"}, {" 3 >>>VTISEX", true, true}, {"l2"}, {" 3 <<<VTISEX", true, true}}},
        {"only another message", {{"m", true}}},
        {"nothing", {}},
    };
    // More than two collections' worth: written in several pieces.
    std::vector<echo_step> many;
    for (int i = 0; i < 40000; ++i) many.push_back({"line " + std::to_string(i) + std::string(i % 100, 'x')});
    many.insert(many.begin() + 25000, {"between", true});
    cases.emplace_back("many lines", many);
    // A backslash or a NUL character at each place of lines up to three search blocks long, with
    // trailing blanks after some, between lines without them of the same lengths.
    std::vector<echo_step> marked;
    for (std::size_t len = 1; len <= 50; ++len) {
        for (std::size_t at = 0; at < len; ++at) {
            for (const char mark : {'\\', '\0'}) {
                std::string line(len, static_cast<char>('a' + at % 26));
                line[at] = mark;
                marked.push_back({line + std::string(at % 3, ' ')});
                marked.push_back({std::string(len, 'c')});
            }
        }
        marked.push_back({std::string(len, ' ') + "e"});
    }
    cases.emplace_back("backslash or NUL at each place", marked);
    // Lines that fill a collection exactly, one two characters longer than a collection can take
    // (written at once), and one that just fits in a collection of its own.
    constexpr std::size_t full = vt_output::terminal_lines::collection_size;
    cases.emplace_back("lines at the size of a collection",
                       std::vector<echo_step>{{std::string(full / 2 - 2, 'h')},
                                              {std::string(full / 2 - 2, 'i')},
                                              {"next"},
                                              {std::string(full - 1, 'j')},
                                              {"after"},
                                              {std::string(full - 2, 'k') + "   "},
                                              {"last"}});

    for (const auto& [name, steps] : cases) {
        for (const char* outch : {"n", "l", "b"}) {
            const auto each = run(outch, [&steps = steps] {
                for (const echo_step& s : steps) {
                    if (s.other) write_other(s);
                    else vt_output::vt_to_out_text('t', 0, s.text);
                }
            });
            // Collected; then with every line that ends in a non-blank and holds no backslash or
            // NUL character given as plain.
            for (const bool plain : {false, true}) {
                const auto together = run(outch, [&steps = steps, plain] {
                    vt_output::terminal_lines lines;
                    for (const echo_step& s : steps) {
                        const bool is_plain = (s.text.empty() || s.text.back() != ' ') &&
                                              s.text.find_first_of(std::string_view("\\\0", 2)) == std::string::npos;
                        if (s.other) write_other(s);
                        else if (plain && is_plain) lines.add_plain(s.text);
                        else lines.add(s.text);
                    }
                    lines.flush();
                });
                EXPECT_EQ(together.first, each.first) << name << ", log " << outch << ", plain " << plain;
                EXPECT_EQ(together.second, each.second) << name << ", log " << outch << ", plain " << plain;
            }
            // Terminal lines reach the terminal whatever the log's routing.
            const bool to_terminal = std::any_of(steps.begin(), steps.end(), [](const echo_step& s) { return s.terminal_line; });
            EXPECT_EQ(each.first.empty(), (outch[0] == 'l' && !to_terminal) || steps.empty()) << name << ", log " << outch;
            EXPECT_EQ(each.second.empty(), outch[0] == 'n' || steps.empty()) << name << ", log " << outch;
        }
    }
}

TEST_F(OutputLines, AnotherCollectionWritesTheFirstOnesLinesFirst) {
    for (const char* outch : {"n", "l", "b"}) {
        const auto each = run(outch, [] {
            for (const char* t : {"a1", "b1", "a2", "b2"}) vt_output::vt_to_out_text('t', 0, t);
        });
        // Each line given as it is, or (but the last) as plain.
        for (const bool plain : {false, true}) {
            const auto together = run(outch, [plain] {
                vt_output::terminal_lines a, b;
                const auto add = [plain](vt_output::terminal_lines& l, const char* t) {
                    if (plain) l.add_plain(t);
                    else l.add(t);
                };
                add(a, "a1");
                add(b, "b1");
                add(a, "a2");
                b.add("b2");
                b.flush();
                a.flush();
            });
            EXPECT_EQ(together.first, each.first) << "log " << outch << ", plain " << plain;
            EXPECT_EQ(together.second, each.second) << "log " << outch << ", plain " << plain;
        }
    }
}

}  // namespace
