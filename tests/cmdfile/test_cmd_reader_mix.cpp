// The reader over a long generated command file that mixes every statement kind with abbreviated
// and re-cased words, blanks and tabulators of every width, statements over several lines and
// several on one line, comments, doubled comment marks, quoted words, verbal text, escapes for the
// message writer, and statements in error. Both passes are compared with a recorded result: the
// counts of the sizing pass, the stored text with its positions, the errors found and every line
// written (echo, error lines, quote reports). VT_UPDATE_GOLDEN=1 records it afresh.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cmdfile_fixture.hpp"
#include "support/bad_input.hpp"

namespace {

using ReaderMix = CmdFileTest;

std::vector<std::string> split_blanks(std::string_view s) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ') ++j;
        if (j > i) r.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return r;
}

class mix_writer {
public:
    mix_writer(std::uint64_t seed, const vt::array1<std::string>& templates) : m_(seed), templates_(templates) {}

    std::string file(int statements) {
        for (int k = 0; k < statements; ++k) {
            const std::size_t kind = m_.below(40);
            if (kind == 0) {
                verbal();
            } else if (kind == 1) {
                in_error();
            } else if (kind == 2) {
                long_list();
            } else {
                statement(templates_(static_cast<std::int64_t>(1 + m_.below(templates_.size()))));
            }
            after_statement();
        }
        return text_;
    }

private:
    std::string pick(std::initializer_list<const char*> from) {
        const std::size_t i = m_.below(from.size());
        return *(from.begin() + i);
    }

    std::string recased(std::string w) {
        switch (m_.below(5)) {
            case 0: for (char& c : w) c = vt::to_upper_ascii(c); break;
            case 1: for (char& c : w) c = vt::to_lower_ascii(c); break;
            case 2:
                for (char& c : w)
                    if (m_.below(2) == 0) c = vt::to_upper_ascii(c);
                break;
            default: break;
        }
        return w;
    }

    // A keyword or answer: one of its alternatives, often abbreviated, in any case.
    std::string fixed_word(std::string_view w, bool first) {
        std::vector<std::string> alts;
        std::size_t from = 0;
        for (;;) {
            const std::size_t bar = w.find('|', from);
            alts.emplace_back(w.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
            if (bar == std::string_view::npos) break;
            from = bar + 1;
        }
        std::string a = alts[m_.below(alts.size())];
        if (a.size() > 1 && m_.below(first ? 8 : 3) == 0) a.resize(1 + m_.below(a.size()));
        return recased(a);
    }

    std::string any_word() {
        return pick({"base.har", "IOdata", "\"a b.har\"", "x!!y.har", "C:\\data\\in.har", "out\\\\nnext", "2",
                     "1.5e-3", "<cmf>-upd.har", "p_XSCALE", "\"q;w\"", "(all,c,COM)", "v(c)", "=", "to", "file",
                     "header", "\"ABCD\"", "longname", "x-y", "\"\"", "a\"b", "100", "Euler", "yes", "NO", "\"a!b\"",
                     "y!", "abcdefghijklmnopq", "ABCDEFGHIJKLMNOP"});
    }

    std::string blank() {
        switch (m_.below(12)) {
            case 0: return "  ";
            case 1: return "\t";
            case 2: return " \t ";
            case 3: return "\n" + std::string(m_.below(6), ' ');
            case 4: return "\n! a comment line\n";
            case 5: return "   ";
            default: return " ";
        }
    }

    void word(const std::string& w) {
        if (!text_.empty() && text_.back() != '\n') {
            // "=" and ";" need no blank next to them.
            const bool tight = (w == "=" || w == ";" || text_.back() == '=') && m_.below(3) == 0;
            if (!tight) text_ += blank();
        }
        text_ += w;
    }

    void statement(std::string_view row) {
        bool first = true;
        for (const std::string& t : split_blanks(row)) {
            if (t == "*") {
                word(any_word());
            } else if (t == "...") {
                for (std::size_t n = m_.below(6); n > 0; --n) word(any_word());
            } else if (t == ";") {
                word(";");
            } else {
                word(fixed_word(t, first));
            }
            first = false;
        }
    }

    void long_list() {
        word(recased("exogenous"));
        for (std::size_t n = 20 + m_.below(60); n > 0; --n) word(pick({"p_x", "a1", "\"q w\"", "del_t", "f_z"}));
        word(";");
    }

    void verbal() {
        text_ += (text_.empty() || text_.back() == '\n' ? "" : "\n");
        // One draw after the other: the operands of "+" are evaluated in an order each compiler
        // chooses.
        const char* const rest = m_.below(2) == 0 ? " A run\n" : "\n";
        text_ += recased("verbal description") + " =" + rest;
        for (std::size_t n = m_.below(4); n > 0; --n) {
            std::string l(40 + m_.below(160), 'v');
            for (std::size_t b = m_.below(6); b > 0; --b) l[m_.below(l.size())] = ' ';
            if (m_.below(5) == 0) l += pick({" ! a comment", "!", " !!twice", "\t tab"});
            text_ += l + "\n";
            if (m_.below(4) == 0) text_ += "\n";
        }
        text_ += m_.below(2) == 0 ? "  last line ;" : ";";
    }

    void in_error() {
        text_ += (text_.empty() || text_.back() == '\n' ? "" : "\n");
        text_ += pick({"zzz = 1 ;", "e file = x ;", "ma48 compress = f ;", "NDS;=n ;", "display = 100 ;",
                       "file x = \"unclosed ; NDS = yes ;\n y.har ;", "method = path ;", "NDS = yes no ;",
                       "steps = 2 4 ; ; NWR = no ;", "init coefficients = x ;"});
    }

    void after_statement() {
        switch (m_.below(9)) {
            case 0: text_ += " "; break;
            case 1: text_ += "   ! the rest is a comment\n"; break;
            case 2: text_ += "\n\n"; break;
            case 3: text_ += "  \t \n"; break;
            case 4: text_ += pick({"!\n", " !\tafter a tab\n", "!!\n", " ! \"unclosed\n"}); break;
            default: text_ += "\n"; break;
        }
    }

    vt_test::mutator m_;
    const vt::array1<std::string>& templates_;
    std::string text_;
};

// Both passes over the raw lines (unit 0) or over the file open on a unit: what each gives, with
// or without what they write.
std::string read_both_passes(std::int32_t unit, const vt::array1<std::string>& scmd, vt_output::terminal_capture& out,
                             bool with_output = true) {
    std::ostringstream r;
    std::string e = "E-Store";
    const auto n = static_cast<std::int32_t>(scmd.size());
    vtcm::vtalcm("p", 1, 1, e);
    out.clear();
    bool ok = true;
    cmrdf(unit, n, scmd, true, ok, e);
    r << "sizing: ok " << ok << ", statements " << vtcm::ncm << ", characters " << vtcm::cmst(1) << "\n";
    if (with_output) r << out.text();
    vtcm::vtalcm("d", std::max(vtcm::ncm, 1), std::max(vtcm::cmst(1), 1), e);
    out.clear();
    cmrdf(unit, n, scmd, false, ok, e);
    r << "storing: ok " << ok << ", statements " << vtcm::ncm << "\n";
    for (std::int32_t k = 1; k <= vtcm::ncm; ++k)
        r << vtcm::cmst(k) << " " << vtcm::cmen(k) << " " << vtcm::statement_text(k) << "\n";
    if (with_output) r << "output:\n" << out.text();
    return r.str();
}

// Line by line, so that the first difference shows where it is.
void expect_same_lines(const std::string& got, const std::string& want, const std::string& what) {
    std::istringstream gs(got), ws(want);
    std::string gl, wl;
    for (int line = 1;; ++line) {
        const bool g = static_cast<bool>(std::getline(gs, gl));
        const bool w = static_cast<bool>(std::getline(ws, wl));
        if (!g && !w) break;
        ASSERT_EQ(g ? gl : "<end>", w ? wl : "<end>") << "line " << line << " of " << what;
    }
}

// The stored words of a statement: runs of non-blanks, a word that begins with a double quote
// running to the next one.
std::vector<std::string> stored_words(std::string_view s) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        if (s[i] == '"') {
            while (j < s.size() && s[j] != '"') ++j;
            if (j < s.size()) ++j;
        } else {
            while (j < s.size() && s[j] != ' ') ++j;
        }
        r.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return r;
}

bool is_alternative(std::string_view word, std::string_view alternatives) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t bar = alternatives.find('|', from);
        if (alternatives.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from) == word)
            return true;
        if (bar == std::string_view::npos) return false;
        from = bar + 1;
    }
}

// Whether the stored words follow the template: each fixed word stored as one of its
// alternatives in full, "*" one word, "..." any words, the statement ending at its first ";".
bool follows(const std::vector<std::string>& words, const std::vector<std::string>& tmpl) {
    std::size_t w = 0;
    for (std::size_t t = 0; t < tmpl.size(); ++t) {
        if (w == words.size()) return false;
        if (tmpl[t] == "...") {
            while (w + 1 < words.size()) ++w;  // the list runs to the closing ";"
            return words[w] == ";";
        }
        if (tmpl[t] != "*" && !is_alternative(words[w], tmpl[t])) return false;
        if (words[w] == ";") return w + 1 == words.size();
        ++w;
    }
    return false;
}

// What the reader must give whatever the input: statements stored end to end from position 1,
// the characters of the sizing pass those of the storing pass, every complete statement ending
// with ";" and, but for the verbal description, made of words that fit a template's words
// separated by one blank; no tabulator or other control character stored (the verbal
// description's break characters aside); and every error line one of the four errors.
void expect_what_the_reader_gives(const vt::array1<std::string>& scmd, std::int32_t sized_characters,
                                  const std::string& output) {
    ASSERT_GT(vtcm::ncm, 0);
    EXPECT_EQ(vtcm::cmst(1), 1);
    std::int32_t last_end = 0, complete = 0;
    for (std::int32_t k = 1; k <= vtcm::ncm; ++k) {
        SCOPED_TRACE(k);
        if (k > 1 && vtcm::cmen(k - 1) >= vtcm::cmst(k - 1)) {
            EXPECT_EQ(vtcm::cmst(k), vtcm::cmen(k - 1) + 1);
        }
        if (vtcm::cmen(k) < vtcm::cmst(k)) continue;  // begun before an error
        ++complete;
        last_end = vtcm::cmen(k);
        const std::string text(vtcm::statement_text(k));
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), ';') << text;
        const bool verbal = text.rfind("verbal description =", 0) == 0;
        for (const char c : text)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || (verbal && c == '\x01')) << text;
        if (verbal) continue;
        EXPECT_EQ(text.find("  "), std::string::npos) << text;
        const std::vector<std::string> words = stored_words(text);
        bool fits = false;
        for (std::int64_t t = 1; t <= scmd.size() && !fits; ++t) fits = follows(words, split_blanks(scmd(t)));
        EXPECT_TRUE(fits) << text;
    }
    EXPECT_GT(complete, vtcm::ncm / 2);
    if (vtcm::cmen(vtcm::ncm) >= vtcm::cmst(vtcm::ncm)) {
        EXPECT_EQ(sized_characters, last_end);
    }
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  %% ", 0) != 0 || line.find("No matching quote") != std::string::npos) continue;
        bool known = false;
        for (const char* err : {"Unknown keyword '", "Ambiguous keyword '", "Unexpected input '",
                                "Last command not complete '"})
            known = known || line.rfind(std::string("  %% ") + err, 0) == 0;
        EXPECT_TRUE(known && line.back() == '\'') << line;
    }
}

TEST_F(ReaderMix, GeneratedFileGivesItsRecordedStoreAndOutput) {
    std::string e;
    vt::array1<std::string> scmd;
    std::int32_t n = 0;
    input_options(scmd, n, e);
    const std::string text = mix_writer(2024, scmd).file(1500);

    // From the raw lines of the store.
    set_lines(text);
    const std::string got = read_both_passes(0, scmd, out);
    {
        std::int32_t sized = 0;
        std::istringstream(got.substr(got.find("characters ") + 11)) >> sized;
        const std::size_t at = got.find("output:\n");
        ASSERT_NE(at, std::string::npos);
        expect_what_the_reader_gives(scmd, sized, got.substr(at));
    }

    const std::string golden = std::string(VT_TEST_DATA_DIR) + "/golden/reader_mix.txt";
    if (std::getenv("VT_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden, std::ios::binary) << got;
    } else {
        std::ifstream in(golden, std::ios::binary);
        ASSERT_TRUE(in) << golden;
        const std::string want((std::istreambuf_iterator<char>(in)), {});
        expect_same_lines(got, want, golden);
    }

    // The same file read from a unit gives the same.
    const std::int32_t u = open_text("mix.cmf", text);
    vtcm::reset();
    EXPECT_EQ(read_both_passes(u, scmd, out), got);
}

// Both passes with the store filled with `filler` between them (the storing pass writes over an
// unset store): the statements with their positions, and the first position of a statement left
// holding the unset mark.
struct over_filler_result {
    std::string statements;
    std::int64_t unset_at = 0;
};

over_filler_result store_over(char filler, const vt::array1<std::string>& scmd) {
    std::string e = "E-Store";
    const auto n = static_cast<std::int32_t>(scmd.size());
    bool ok = true;
    vtcm::vtalcm("p", 1, 1, e);
    cmrdf(0, n, scmd, true, ok, e);
    vtcm::vtalcm("d", vtcm::ncm, vtcm::cmst(1), e);
    std::fill(vtcm::cmch.begin(), vtcm::cmch.end(), filler);
    cmrdf(0, n, scmd, false, ok, e);
    over_filler_result r;
    std::ostringstream o;
    o << "ok " << ok << ", size " << vtcm::cmch.size() << "\n";
    for (std::int32_t k = 1; k <= vtcm::ncm; ++k)
        o << vtcm::cmst(k) << " " << vtcm::cmen(k) << " " << vtcm::statement_text(k) << "\n";
    // The whole store, every position: at the size of the sizing pass nothing is left as it was.
    o << "store: " << std::string_view(vtcm::cmch.data(), static_cast<std::size_t>(vtcm::cmch.size())) << "\n";
    r.statements = o.str();
    r.unset_at = filler == vtcm::unset_mark ? vtcm::first_unset_position() : 0;
    return r;
}

// The store is allocated unset: the storing pass writes every position of every statement, so
// what a reader sees does not depend on what the memory held, whatever the input: words of up to
// and over sixteen and 32 characters at the store's end, verbal text, statements in error, comments,
// tabulators, a control-Z at the end, and generated files of every kind.
TEST_F(ReaderMix, StoringPassWritesEveryPositionOfItsStatements) {
    std::string e;
    vt::array1<std::string> scmd;
    std::int32_t n = 0;
    input_options(scmd, n, e);
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"one statement", "NDS = yes ;"},
        {"last word of sixteen", "file x = abcdefghijklmnop ;\nfile y = abcdefghijklmnop"},
        {"last word over sixteen", "file x = abcdefghijklmnopqrstuvwxyz0123456789 ;"},
        {"words of 17 to 33 characters",
         "file x = abcdefghijklmnopq ;\nxwrite abcdefghijklmnopqrstuvwxyz012345 abcdefghijklmnopqrstuvwxyz0123456 ;\n"
         "file y = abcdefghijklmnopqrstuvwxyz01234 ;\nexogenous abcdefghijklmnopqrstuvwxyz012345 ;"},
        {"alternatives at the end", "WriteHAV2 = always ; WriteHAV3 = ifn ;"},
        {"verbal", "verbal description =\nFirst line\n\n  last line ;\nNDS = y ;"},
        {"verbal at the end", "NDS = y ;\nverbal description = Run\none\n;"},
        {"errors between statements", "zzz = 1 ;\nNDS = yes no ;\nmethod = path ;\nsteps = 2 4 ; ; NWR = no ;"},
        {"incomplete last statement", "NDS = yes ;\nfile x = a"},
        {"comments, tabulators and control-Z", "! c\nfile x = a!!b ; ! rest\nNDS\t=\tyes;\x1a\n"},
        {"quotes", "file x = \"a b.har\" ; file y = \"unclosed ;\nNDS = yes ;"},
        {"only comments", "! nothing\n\n"},
    };
    for (const std::uint64_t seed : {2024U, 7U, 1999U})
        inputs.emplace_back("generated " + std::to_string(seed), mix_writer(seed, scmd).file(600));
    for (const auto& [name, text] : inputs) {
        SCOPED_TRACE(name);
        SetUp();
        set_lines(text);
        const over_filler_result unset = store_over(vtcm::unset_mark, scmd);
        EXPECT_EQ(unset.unset_at, 0);
        vtcm::reset();
        set_lines(text);
        const over_filler_result blanks = store_over(' ', scmd);
        EXPECT_EQ(unset.statements, blanks.statements);
        vtcm::reset();
        set_lines(text);
        EXPECT_EQ(store_over('x', scmd).statements, blanks.statements);
    }
}

// The check finds the unset mark at any position of a statement, found or not, and only there.
// A short line is split into words a block of characters at a time, a long one a character at a
// time. Lines with words, "=", ";", comment marks (single, doubled, at a word's end, last) and
// quotes (in a word, in a comment, unmatched, quoted words next to each other, after "=" and
// before a word, holding a comment mark) at every place of the blocks and around the
// longest short line give the same statements as the same lines made long by leading blanks.
TEST_F(ReaderMix, ShortLinesGiveTheSameStatementsAsLongOnes) {
    std::string e;
    vt::array1<std::string> scmd;
    std::int32_t n = 0;
    input_options(scmd, n, e);
    const char* const bases[] = {
        "file iodata = data/in.har ;",
        "NDS = yes ; NWR = no ; ! two statements",
        "NDS=yes;NWR=no;!x",
        "xwrite (all,c,COM) v(c) to file out ;",
        "steps = 2 4 6 ; !! not a comment",
        "steps = 2 4 6 ;!",
        "NDS = yes ; ! \"a quote in a comment",
        "file x = \"a b; c\" ;",
        "exogenous p_x a1 ! after a blank",
        "exogenous p_y a2! at the end of a word",
        "shock x\"y = 1 ;",
        "file z = \"unclosed",
        "file q = \"a\"\"b\" ; file r =\"x\"; file s = \"\" ;",
        "file t = \"a;b\"x ; file u = x\"y z\" ;",
        "file v = \"a b\" ! \"c d\"",
        "file w = \"a!b\" ;",
        "file y = \"a ! b",
        "file y = \"a b ; ! c",
        "updated file f = g ; NDS = yes ; NWR = no ; SSL = all ; SUP = last ;",
    };
    std::string short_lines, long_lines;
    for (const char* base : bases) {
        for (std::size_t width = 1; width <= 3; ++width) {
            for (std::size_t pad = 0; pad <= 50; ++pad) {
                std::string line(pad, ' ');
                for (const char ch : std::string_view(base)) line.append(ch == ' ' ? width : 1, ch);
                short_lines += line + "\n";
                long_lines += std::string(80, ' ') + line + "\n";
            }
        }
    }
    vtcm::reset();
    set_lines(long_lines);
    const std::string want = read_both_passes(0, scmd, out, false);
    vtcm::reset();
    set_lines(short_lines);
    const std::string got = read_both_passes(0, scmd, out, false);
    EXPECT_NE(want.find("storing: ok 0, statements"), std::string::npos);  // the unmatched quote
    EXPECT_GT(std::count(want.begin(), want.end(), '\n'), 1000);
    expect_same_lines(got, want, "the long lines");
}

TEST_F(ReaderMix, UnsetPositionIsFoundInsideStatementsOnly) {
    std::string e;
    set_lines("NDS = yes ;\nmethod = euler ;\nfile x = a ;");
    vtcm::vtalcm("p", 1, 1, e);
    kxrcmf(true, e);
    vtcm::vtalcm("d", vtcm::ncm, vtcm::cmst(1) + 5, e);
    std::fill(vtcm::cmch.begin(), vtcm::cmch.end(), ' ');
    kxrcmf(false, e);
    ASSERT_EQ(vtcm::ncm, 3);
    vtcm::cmst(2) = -vtcm::cmst(2);  // found
    const std::int64_t end = vtcm::cmen(3);
    const struct {
        std::int64_t at, want;
    } cases[] = {{1, 1}, {5, 5}, {11, 11}, {12, 12}, {20, 20}, {-vtcm::cmst(2) + 3, -vtcm::cmst(2) + 3},
                 {end, end}, {end + 1, 0}, {end + 5, 0}};
    for (const auto& c : cases) {
        vtcm::cmch(c.at) = vtcm::unset_mark;
        EXPECT_EQ(vtcm::first_unset_position(), c.want) << "at " << c.at;
        vtcm::cmch(c.at) = 'z';
    }
}

}  // namespace
