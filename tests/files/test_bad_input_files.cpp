// Damaged and odd input to the file layer in process: file names and suffixes, typed answers,
// option words, and files of both record-marker layouts cut or damaged anywhere.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/basic_options.hpp"
#include "files/file_kinds.hpp"
#include "files/file_names.hpp"
#include "files/prompted_input.hpp"
#include "files/record_markers.hpp"
#include "input_fixture.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "support/bad_input.hpp"

namespace fs = std::filesystem;
using vt_test::bad_input_end;
using vt_test::child_check;
using vt_test::ends_cleanly;
using vt_test::mutator;
using vt_test::note_case;
using vt_test::returns_or_stops;
using vt_test::stops_with;

using BadInputFiles = InputTest;

namespace {

// Gives odd input straight to the routines of the file layer and states how a call may end: by
// returning, or by a stop with a given exit code and text. The calls run in a body handed to
// ends_cleanly, where child_check tests what comes back, mostly as bounds on lengths, positions
// and values. Typed answers go into the fixture's list typed before the routine that reads them is
// called. The record-marker test writes its input file first and compares the bytes afterwards.
const std::string long_name(700, 'n');

// Lowest byte first. The shift works on the unsigned value, so negative lengths come out in two's
// complement: -5 gives FB FF FF FF.
std::string le32_text(std::int32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}

}  // namespace

// The result of vtflpn may have 512 characters, that of vtflfn 1024 here. A name of 700 letters
// would fit the second, so its stop has to come from vtflpn, which is called first.
TEST_F(BadInputFiles, FullPathNames) {
    struct Case {
        std::string dir, rel;
        bad_input_end want;
    };
    const bad_input_end too_long = stops_with({1}, "E-Output name too long");
    const bad_input_end illegal = stops_with({4}, "Making full path name. Illegal combination");
    // Three parts of 200 characters are short enough singly but make 602 with their separators.
    // The last relative name has 601 characters and yet returns, because its 300 "./" steps drop
    // out of the result. Names such as "..." and ".hidden" are refused just like "..", while a
    // single point is passed over.
    const std::vector<Case> cases = {
        {"", "", vt_test::returns_only()},
        {"/", "", vt_test::returns_only()},
        {"//", "a", vt_test::returns_only()},
        {"/a/b", "./../../../../x", illegal},
        {"/a", "../../x", illegal},
        {"/a", "..", illegal},
        {"/a", "...", illegal},
        {"/a", ".hidden", illegal},
        {"/a", "././././x", vt_test::returns_only()},
        {"/a", "b//c///d", vt_test::returns_only()},
        {"/a", "b/", vt_test::returns_only()},
        {"/a", std::string("x\0y", 3), vt_test::returns_only()},
        {"/a\t", "\tx y\r", vt_test::returns_only()},
        {"/\xc3\xa9t\xc3\xa9", "\xff\xfe/\x80", vt_test::returns_only()},
        {"/a", long_name, too_long},
        {"/" + long_name, "x", too_long},
        {"/a", "/" + long_name, too_long},
        {"/a", std::string(200, 'b') + "/" + std::string(200, 'c') + "/" + std::string(200, 'd'), too_long},
        {"relative", "../x", illegal},
        {"a/b/c", [] {
             std::string r;
             for (int i = 0; i < 300; ++i) r += "./";
             return r + "x";
         }(), vt_test::returns_only()},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_TRUE(ends_cleanly("path " + std::to_string(i), c.want, [&] {
            std::string full, e;
            vtflpn(c.dir, c.rel, full, e);
            child_check(full.size() <= 512, "result longer than allowed");
            std::string fn;
            vtflfn(c.dir, c.rel, fn, e, 1024);
            child_check(fn.size() <= 1024, "result longer than allowed (1024)");
        }));
    }
}

TEST_F(BadInputFiles, SuffixesShortNamesAndLengths) {
    EXPECT_TRUE(ends_cleanly("names", vt_test::returns_only(), [] {
        const std::vector<std::string> names = {
            "", " ", ".", "..", "/", "a.", ".a", "a.b.c", "dir.x/file", "dir.x/", "/.", "a\0.b", "\t.\t",
            "\xc3\xa9.\xc3\xa9", std::string(600, '.'), long_name + ".har", "x.y/z.w/", "a b.c d",
        };
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& n = names[i];
            note_case("name " + std::to_string(i));
            std::string e, out;
            vtcfe(n, ".log", out, e);
            child_check(out.size() <= n.size() + 4, "vtcfe grew the name");
            // The point in dir.x/file belongs to the directory, so what stands before the last
            // separator has to come back unchanged. Trailing blanks of the name are left out of
            // the comparison.
            const std::size_t sep = out.rfind('/');
            child_check(sep == std::string::npos || out.substr(0, sep) == std::string(vt::trim_right(n)).substr(0, sep),
                        "vtcfe changed a directory");
            vtshfn(n, out, e);
            child_check(out.find('/') == std::string::npos, "vtshfn kept a separator");
            const std::int32_t l = nlfnam(n, 512, e);
            child_check(l >= 1 && static_cast<std::size_t>(l) <= std::max<std::size_t>(n.size(), 1), "nlfnam");
            bool found = false;
            std::int32_t pos = 0;
            // Positions count from 1 and the part looked for has two characters, so pos + 1 must
            // still lie in the name: for ".." that is 1 + 1 = 2, its size.
            vtfplc(n, "..", found, pos, e);
            child_check(!found || (pos >= 1 && static_cast<std::size_t>(pos) + 1 <= n.size()), "vtfplc position");
            // An empty part counts as not found, although a plain string search would find it at
            // the start.
            vtfplc(n, "", found, pos, e);
            child_check(!found && pos == 0, "vtfplc of nothing");
        }
    }));
    // Uppercase, a letter too few or a tab in front is enough to make a codeword unknown.
    const char* codes[] = {"", " ", "LOG", "lo", "\tlog", "\xff", "sl4 x"};
    for (const char* c : codes) {
        EXPECT_TRUE(ends_cleanly(std::string("code ") + c, stops_with({1}, "E-Unknown codeword"), [&] {
            std::string suf, e;
            std::int32_t l = 0;
            vtsuf(c, suf, l, e);
        }));
    }
    // model.log needs nine characters and the field has eight: a stop is wanted, not a cut name.
    EXPECT_TRUE(ends_cleanly("narrow field", stops_with({4}, "E-NEWFN not long enough"), [] {
        std::string out, e;
        vtcfe("model.sti", ".log", out, e, 8);
    }));
}

TEST_F(BadInputFiles, TypedAnswers) {
    struct Case {
        const char* name;
        std::vector<std::string> typed;
    };
    // -2147483649 is one below the smallest 32-bit integer. The 4 that ends the number list is
    // valid for both integer routines, after a run of answers to refuse.
    const std::vector<Case> cases = {
        {"none", {}},
        {"empty lines", {"", "", ""}},
        {"NUL", {std::string("\0", 1), std::string("1\0", 2)}},
        {"control bytes", {"\x01", "\x7f", "\x1b[A"}},
        {"control-Z", {"\x1a", "5\x1a", "\x1a" "5"}},
        {"tabs", {"\t", "\t7\t", "y\t"}},
        {"CR", {"\r", "3\r", "y\r"}},
        {"non-ASCII", {"\xc3\xa9", "\xff", "\x80" "1"}},
        {"long", {std::string(600, '9'), std::string(100000, 'y'), "4"}},
        {"numbers out of range", {"99999999999", "-2147483649", "1e3", "0x10", "--1", "4"}},
        {"comments", {"!", "!!", "! 5", "5 ! 6"}},
    };
    for (const Case& c : cases) {
        for (bool rec : {true, false}) {
            for (int what = 0; what < 4; ++what) {
                const std::string name = std::string(c.name) + (rec ? " recovery" : " batch") + " routine " +
                                         std::to_string(what);
                // Integers come through the typed-list reader, whose stand-in ends a reading it cannot
                // complete as an internal error.
                const bad_input_end want = what >= 2 ? bad_input_end{true, {1, 2, 4}, {}} : returns_or_stops();
                EXPECT_TRUE(ends_cleanly(name, want, [&] {
                    // The routines take their answers from this list; in the case "none" it stays
                    // empty and the first question already finds nothing.
                    for (const std::string& t : c.typed) typed.push_back(t);
                    std::string e;
                    vtsrec(rec, e);
                    if (what == 0) {
                        std::string s;
                        vtincs(s, e, 20);
                        child_check(s.size() <= 20, "answer longer than its field");
                    } else if (what == 1) {
                        // The question mark is not among y, n and blank, so a routine that returns
                        // without setting ch fails the check.
                        char ch = '?';
                        ansck(ch, "yn ", e);
                        child_check(ch == 'y' || ch == 'n' || ch == ' ', "choice outside the list");
                    } else if (what == 2) {
                        // Zero lies outside 1 to 5, and below the minimum of 3 in the next branch,
                        // so a value left unset is caught.
                        std::int32_t v = 0;
                        vtbet(1, 5, v, e);
                        child_check(v >= 1 && v <= 5, "integer outside its bounds");
                    } else {
                        std::int32_t v = 0;
                        vtinim(v, 3, e);
                        child_check(v >= 3, "integer below its minimum");
                    }
                }));
            }
        }
    }
}

TEST_F(BadInputFiles, CommentCutsOfOddLines) {
    EXPECT_TRUE(ends_cleanly("comments", vt_test::returns_only(), [] {
        mutator m(21);
        std::vector<std::string> lines = {"", "!", "!!", "!!!", "a!!", "a!!!b", std::string(1000, '!'),
                                          std::string("x\0!y", 4)};
        for (int i = 0; i < 300; ++i) lines.push_back(m.damage(m.damage("ab !! cd ! ef")));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            note_case("line " + std::to_string(i));
            std::string l = lines[i], e;
            std::int32_t n = -1;
            vtisex(l, n, e);
            // The line is a field of fixed width: vtisex may change its characters, but it reports
            // the used length in n and does not shorten the string.
            child_check(l.size() == lines[i].size(), "width changed");
            child_check(n >= 0 && static_cast<std::size_t>(n) <= l.size(), "length outside the field");
        }
    }));
}

TEST_F(BadInputFiles, OptionWords) {
    const std::vector<std::string> words = {"", " ", "\0\0\0", "\xff\xfe", "STI", "zzz", "st", "stix", "-", "?",
                                            "log", "sif", "rpt", "dro", "sh2"};
    for (const std::string& w : words) {
        for (const char* onoff : {"+", "-"}) {
            EXPECT_TRUE(ends_cleanly("option " + std::string(onoff) + w, returns_or_stops(), [&] {
                // Relative answers name files in the scratch directory, never in the caller's.
                fs::create_directories(dir / "sub");
                // Ends at once with a code of its own, so that a failed change of directory is not
                // taken for a stop of the routine under test.
                if (::chdir(dir.c_str()) != 0) std::_Exit(97);
                typed = {"sub", "", "nowhere/x", "n", "y"};
                std::string e, mes;
                vtsrec(false, e);
                bool tbat = true, tbpr = false, tsif = false, tlog = false, tlogop = false, trpt = false, kpt = false;
                char tsti = 'n';
                vtpbop(onoff, w, tbat, tbpr, tsti, tsif, tlog, mes, "prog", tlogop, trpt, kpt, e);
            }));
        }
    }
}

TEST_F(BadInputFiles, RecordMarkerFilesCutOrDamaged) {
    const std::string rec10 = "abcdefghij";
    const std::string rec200(200, 'z');
    // In the fuj layout a record stands between two copies of its length, four bytes each. Records
    // of 4, 10 and 200 bytes thus take 12, 18 and 208, together 238.
    const std::string fuj = le32_text(4) + le32_text(7) + le32_text(4) + le32_text(10) + rec10 + le32_text(10) + le32_text(200) + rec200 + le32_text(200);
    // lah: lead byte 253, markers V = L*4 + n (n extra bytes), trailing markers of L + n + 1 reversed.
    const std::string lah = std::string("\xFD\x10", 2) + le32_text(7) + "\x14" + "\x28" + rec10 + "\x2C" +
                            std::string("\x21\x03", 2) + rec200 + std::string("\x03\x29", 2);
    struct Input {
        std::string name, bytes;
    };
    std::vector<Input> inputs;
    for (std::size_t cut = 0; cut < fuj.size(); cut += 13) inputs.push_back({"fuj cut " + std::to_string(cut), fuj.substr(0, cut)});
    // The markers of lah in numbers: 4 bytes give 4*4 + 0 = 16 (10 hex) in front and (4 + 0 + 1)*4
    // = 20 (14 hex) behind. 200 bytes need one extra marker byte: 200*4 + 1 = 801 = 321 hex,
    // stored as 21 03, and behind (200 + 1 + 1)*4 + 1 = 809 = 329 hex, stored reversed as 03 29.
    for (std::size_t cut = 0; cut < lah.size(); cut += 13) inputs.push_back({"lah cut " + std::to_string(cut), lah.substr(0, cut)});
    mutator m(31);
    for (int i = 0; i < 14; ++i) inputs.push_back({"fuj damage " + std::to_string(i), m.damage(m.damage(fuj))});
    for (int i = 0; i < 14; ++i) inputs.push_back({"lah damage " + std::to_string(i), m.damage(m.damage(lah))});
    // Announces 2147483647 bytes where three follow, so a reader that believed the marker would
    // run far past the end.
    inputs.push_back({"huge fuj length", le32_text(2147483647) + "abc"});
    inputs.push_back({"negative fuj length", le32_text(-5) + "abc" + le32_text(-5)});
    // The low two bits are 3, so three more bytes belong to the marker and the length is
    // (4294967295 - 3) / 4 = 1073741823, again with three bytes present.
    inputs.push_back({"huge lah length", std::string("\xFD\xFF\xFF\xFF\xFF", 5) + "abc"});
    // An empty second entry asks for a check of the file, a filled one for a conversion to that
    // layout.
    const char* modes[][2] = {{"laq", ""}, {"fuq", ""}, {"lah", "fuj"}, {"fuj", "lah"}};
    for (std::size_t k = 0; k < inputs.size(); k += vt_test::sweep_stride) {
        const Input& in = inputs[k];
        write_file("in.bin", in.bytes);
        for (const auto& md : modes) {
            // The quick tests read the first marker only: cut files are enough for them.
            if (md[1][0] == '\0' && in.name.find("cut") == std::string::npos) continue;
            const std::string name = in.name + " " + md[0] + (md[1][0] ? std::string(" to ") + md[1] : "");
            // A cut record stops the run with the end-of-file class (exit 1); the answer may be no.
            EXPECT_TRUE(ends_cleanly(name, returns_or_stops(), [&] {
                termination_types::reset();
                bool doneok = false, result = false;
                std::string e;
                vttclf(md[0], path("in.bin"), md[1], path("out.bin"), false, doneok, result, e);
                // The value of result is left open, since a damaged file may rightly get a no.
                child_check(doneok, "not done");
            }));
            EXPECT_EQ(read_back("in.bin"), in.bytes) << name;
        }
        // The conversion on open: files that begin like the foreign layout are checked in the
        // own layout first, then converted; no copy stays behind, whatever the end.
        if (in.bytes.empty() || in.bytes[0] != '\xFD') continue;
        EXPECT_TRUE(ends_cleanly(in.name + " converted", vt_test::returns_or_stops_any(), [&] {
            termination_types::reset();
            // Points the directory for temporary files at the scratch directory, so that a
            // converted copy lands where the loop below looks for it.
            vtbas1_variables::envvaluetempknown = true;
            vtbas1_variables::envvaluetempasstring = dir.string();
            std::string e, convnm;
            vtscmp(e);
            bool isconv = false;
            vtlahcvb(path("in.bin"), false, isconv, convnm, e);
            if (isconv) fs::remove(convnm);
        }));
        // The test's own files are in.bin and out.bin; a copy left behind by a run that stopped
        // halfway shows by its other suffix.
        for (const auto& f : fs::directory_iterator(dir))
            EXPECT_EQ(f.path().extension(), ".bin") << in.name << ": " << f.path();
    }
}
