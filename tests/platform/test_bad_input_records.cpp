// Damaged and odd input to the record layer and the list-directed reads: lines with odd bytes,
// very long and cut lines, unformatted files cut or damaged anywhere, odd number texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/edit_format.hpp"
#include "platform/record_io.hpp"
#include "support/bad_input.hpp"

namespace fs = std::filesystem;
using vt_test::child_check;
using vt_test::ends_cleanly;
using vt_test::mutator;
using vt_test::note_case;

namespace {

// Shared by the helpers and the tests below, so only one file is open on it at a time and the
// helpers close it after reading.
constexpr std::int32_t unit = 61;

// The process id keeps test programs running side by side apart, and the name keeps the tests of
// one run apart.
fs::path scratch(const char* name) {
    return fs::temp_directory_path() / ("vt_badrec_" + std::to_string(::getpid()) + "_" + name);
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before anything opens it. Binary mode keeps CR LF pairs as given, and earlier
// content is replaced.
void put_file(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Returns the open status, 0 on success, and drops the message text. The status "old" asks for an
// existing file, so put_file must run first.
int open_read(const fs::path& p, vtio::Form form) {
    vtio::OpenOptions o;
    o.status = "old";
    o.form = form;
    o.read_only = true;
    std::string msg;
    return vtio::open_unit(unit, p.string(), o, msg);
}

// The lines a text holds: split at LF, one CR before it dropped, a last line without LF kept.
std::vector<std::string> expected_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Testing start against the size means a final LF adds no empty line after it: "a\nb\n" gives
    // two lines, "\n" gives one empty line and an empty text gives none.
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string l = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Only one CR goes, so "a\r\r\n" gives "a\r". The rule also holds for a last line without
        // LF, so a lone "\r" gives one empty line.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Reads every line, stepping back over each once, and checks the lines and the end of file.
void check_lines(const fs::path& p, const std::string& text) {
    put_file(p, text);
    child_check(open_read(p, vtio::Form::formatted) == 0, "open");
    const std::vector<std::string> want = expected_lines(text);
    std::string line, msg;
    for (std::size_t i = 0; i < want.size(); ++i) {
        child_check(vtio::read_line(unit, line, msg) == 0 && line == want[i], "line " + std::to_string(i + 1));
        // The second read must return the same line, which shows that the step back stopped
        // exactly at the line's start, however long the line is.
        child_check(vtio::backspace_unit(unit, msg) == 0, "backspace " + std::to_string(i + 1));
        child_check(vtio::read_line(unit, line, msg) == 0 && line == want[i], "line again " + std::to_string(i + 1));
    }
    // The order of these two reads matters: the first read past the last line reports the end of
    // file, and only a further one is an error.
    child_check(vtio::read_line(unit, line, msg) == vtio::st_eof, "end of file");
    child_check(vtio::read_line(unit, line, msg) == vtio::err_after_eof, "read after the end");
    // The unit stands past its end here, so this also checks that a rewind makes it readable
    // again.
    child_check(vtio::rewind_unit(unit, msg) == 0, "rewind");
    if (!want.empty()) child_check(vtio::read_line(unit, line, msg) == 0 && line == want[0], "first line after rewind");
    vtio::close_unit(unit, false, msg);
}

std::string le32(std::int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// Puts the payload's length before and after it, four bytes each: "abc" becomes 11 bytes, and an
// empty payload becomes 8.
std::string framed(const std::string& payload) {
    return le32(static_cast<std::int32_t>(payload.size())) + payload + le32(static_cast<std::int32_t>(payload.size()));
}

// How a reading must stop: at a record boundary, with a positive error status, or, for random
// damage, either way.
enum class ending { any, end_of_file, error };

// Reads records until the first non-zero status, stepping back over every other record once.
// Nothing read may exceed the file; `want` says how the reading must end.
void read_records(const fs::path& p, const std::string& bytes, bool by_parts, ending want) {
    put_file(p, bytes);
    child_check(open_read(p, vtio::Form::unformatted) == 0, "open");
    std::string msg;
    std::vector<std::byte> data;
    std::size_t total = 0;
    int st = 0;
    // The bound of 1000 turns a reader that makes no progress into a failed check instead of a
    // hang, since st is still 0 after the loop only when the bound was reached.
    for (int n = 0; n < 1000 && st == 0; ++n) {
        if (by_parts) {
            // Eight bytes lie between the record sizes used, so the records of 0, 3 and 5 bytes
            // are shorter than the request and the one of 40 is longer.
            char head[8];
            std::size_t got = 0;
            st = vtio::read_record(unit, head, sizeof head, got, msg);
            if (st == vtio::err_short_record) st = 0;  // refused, and the next record follows
            if (st == 0) total += got;
        } else {
            st = vtio::read_record_all(unit, data, msg);
            if (st == 0) total += data.size();
        }
        // Runs for n = 0, 2, 4 and so on. If the step back fails, st stays 0 and reading goes on
        // from there.
        if (st == 0 && n % 2 == 0 && !by_parts && vtio::backspace_unit(unit, msg) == 0) {
            const std::size_t before = data.size();
            // The repeated record is not added to total, because counting it twice could push the
            // sum past the file size. A failure here ends the loop and is judged by the checks
            // below.
            st = vtio::read_record_all(unit, data, msg);
            child_check(st != 0 || data.size() == before, "record again after backspace");
        }
    }
    child_check(st != 0, "reading never ended");
    // Catches a damaged length being reported as data that was never in the file.
    child_check(total <= bytes.size(), "more bytes read than the file holds");
    child_check(st < 0 || !msg.empty(), "an error without its text");
    if (want == ending::end_of_file) child_check(st == vtio::st_eof, "status " + std::to_string(st) + " at a record end");
    if (want == ending::error) child_check(st > 0, "status " + std::to_string(st) + " for a record cut short");
    vtio::close_unit(unit, false, msg);
}

}  // namespace

TEST(BadInputRecords, FormattedLinesWithOddBytes) {
    const fs::path p = scratch("lines");
    struct Case {
        const char* name;
        std::string text;
    };
    // The NUL case passes its length of 6, since a plain literal would end at the first NUL.
    // Control-Z counts as an ordinary byte, so that text must give the lines "1" and "\x1a".
    std::vector<Case> cases = {
        {"empty", ""},
        {"one LF", "\n"},
        {"one CR", "\r"},
        {"CR LF pairs", "a\r\nb\r\n\r\n"},
        {"CR CR LF", "a\r\r\n"},
        {"NUL bytes", std::string("a\0b\n\0\n", 6)},
        {"tabs and non-ASCII", "\tx\t\n\xc3\xa9\xff\xfe\n"},
        {"control-Z", "1\n\x1a"},
        {"no final LF", "abc\ndef"},
        {"line across the backspace chunk", std::string(5000, 'q') + "\n" + std::string(4096, 'r') + "\nz"},
        {"line longer than the window", std::string(2500000, 'x') + "\r\nend\n"},
    };
    mutator m(1);
    const std::string base = "first line\nsecond\r\n\n 3 ! comment\n\"quoted\" -word\n";
    for (int i = 0; i < 60; ++i) {
        std::string t = base;
        // n is drawn once, before the first pass, and each pass damages the result of the one
        // before, so changes pile up.
        for (std::size_t k = 0, n = 1 + m.below(4); k < n; ++k) t = m.damage(t);
        cases.push_back({"", t});
    }
    EXPECT_TRUE(ends_cleanly("formatted lines", vt_test::returns_only(), [&] {
        int k = 0;
        for (const Case& c : cases) {
            // An empty name marks a mutated case, which is numbered from 1 instead.
            note_case(*c.name ? c.name : "mutation " + std::to_string(++k));
            check_lines(p, c.text);
        }
    }));
    fs::remove(p);
}

TEST(BadInputRecords, UnformattedFilesCutOrDamaged) {
    const fs::path p = scratch("records");
    const std::string pieces[] = {framed(""), framed("abc"), framed(std::string(40, 'd')), framed("12345")};
    std::string good;
    std::vector<std::size_t> ends = {0};
    // Notes the file size after each append. The framed records take 8, 11, 48 and 13 bytes, so
    // ends holds 0, 8, 19, 67 and 80; the leading 0 makes the empty file a plain end of file.
    for (const std::string& r : pieces) ends.push_back((good += r).size());
    EXPECT_TRUE(ends_cleanly("unformatted cut", vt_test::returns_only(), [&] {
        // Cut at every byte: a cut at a record end is an end of file, anywhere else an error.
        for (std::size_t cut = 0; cut <= good.size(); ++cut) {
            note_case("cut at " + std::to_string(cut));
            const bool at_end = std::find(ends.begin(), ends.end(), cut) != ends.end();
            read_records(p, good.substr(0, cut), false, at_end ? ending::end_of_file : ending::error);
            read_records(p, good.substr(0, cut), true, at_end ? ending::end_of_file : ending::error);
        }
        const std::string big = framed(std::string(20000, 'b'));
        // The whole record is 20008 bytes. The cuts fall inside the leading length, just after it,
        // inside the payload, one byte before the payload's end at 20004, exactly there, and one
        // byte short of the full trailing length.
        for (std::size_t cut : {std::size_t{3}, std::size_t{4}, std::size_t{16383}, std::size_t{16384},
                                std::size_t{20003}, std::size_t{20004}, std::size_t{20007}}) {
            note_case("large record cut at " + std::to_string(cut));
            read_records(p, big.substr(0, cut), false, ending::error);
            read_records(p, big.substr(0, cut), true, ending::error);
        }
    }));
    EXPECT_TRUE(ends_cleanly("unformatted lengths", vt_test::returns_only(), [&] {
        // Only 7 matches the payload "abcdefg". The smallest value is written as a subtraction
        // because 2147483648 does not fit an int.
        const std::int32_t lengths[] = {-1, -2147483647 - 1, 2147483647, 1 << 30, 65, 1000000, 7};
        for (std::int32_t l : lengths) {
            note_case("length " + std::to_string(l));
            read_records(p, le32(l) + "abcdefg" + le32(l), false, l == 7 ? ending::end_of_file : ending::error);
            // Three bytes follow the length, so even 7 must fail here, after a good first record.
            read_records(p, framed("x") + le32(l) + "abc", true, ending::error);
            // The leading length is right and only the trailing one varies, so a mismatch between
            // the two must be reported.
            read_records(p, framed("xy") + le32(7) + "abcdefg" + le32(l), false,
                         l == 7 ? ending::end_of_file : ending::error);
        }
    }));
    EXPECT_TRUE(ends_cleanly("unformatted damage", vt_test::returns_only(), [&] {
        mutator m(2);
        const std::string big = framed(std::string(20000, 'b')) + good;
        for (int i = 0; i < 150; ++i) {
            std::string t = i % 5 == 0 ? big : good;
            for (std::size_t k = 0, n = 1 + m.below(3); k < n; ++k) t = m.damage(t);
            note_case("damage " + std::to_string(i));
            // Odd rounds read by parts. As every fifth round uses the large file, it is met in
            // both ways of reading: whole at 0, by parts at 5.
            read_records(p, t, i % 2 == 1, ending::any);
        }
    }));
    fs::remove(p);
}

TEST(BadInputRecords, ListReadsOfOddTexts) {
    EXPECT_TRUE(ends_cleanly("list reads", vt_test::returns_only(), [] {
        // "1\0" and "2" are separate literals because "\02" would be read as a single octal
        // escape.
        std::vector<std::string> texts = {
            "", " ", "\t", ",", "/", ";", "*", "2*", "0*5", "3*-4", "+", "-", ".", "e5", "1e", "1e+", "1.5q2",
            "1d5", "1+5", "1-", "--1", "+-1", "1..2", "1.2.3", "0x10", "nan(", "nan()", "NaN(abc)", "inf",
            "-Infinity", "infinit", "1e99999", "-1e99999", "1e-99999", "2147483647", "2147483648", "-2147483648",
            "-2147483649", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
            std::string(1000, '9'), "1." + std::string(2000, '0') + "1", std::string(300, '0') + "7",
            std::string("1\0" "2", 3), "\xff", "1\xe9", "7\r", " 12 , 5", "3/", "\x1a", "1 2",
        };
        mutator m(3);
        const std::string seeds[] = {"12", "-3.5E+2", "4*2.5", "  7,", "1.0D-3"};
        for (int i = 0; i < 400; ++i) {
            // The bound must equal the number of seeds.
            std::string t = seeds[m.below(5)];
            for (std::size_t k = 0, n = 1 + m.below(3); k < n; ++k) t = m.damage(t);
            texts.push_back(t);
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string& t = texts[i];
            note_case("text " + std::to_string(i));
            // Set anew for each text, so that the checks below can tell whether a refused read
            // touched its variable.
            std::int32_t iv = 17;
            std::int64_t lv = 17;
            float fv = 17.0f;
            double dv = 17.0;
            const int si = vtfmt::read_list_int(t, iv), sl = vtfmt::read_list_int8(t, lv);
            const int sf = vtfmt::read_list_real(t, fv), sd = vtfmt::read_list_double(t, dv);
            for (int s : {si, sl, sf, sd})
                child_check(s == 0 || s == vtfmt::read_status_end_of_file || s == vtfmt::read_status_bad_value,
                            "status " + std::to_string(s) + " for text " + std::to_string(i));
            child_check(si == 0 || iv == 17, "int changed on a refusal");
            child_check(sl == 0 || lv == 17, "int8 changed on a refusal");
            child_check(sf == 0 || fv == 17.0f, "real changed on a refusal");
            child_check(sd == 0 || dv == 17.0, "double changed on a refusal");
            // A plain decimal integer reads as its value, or is refused when out of range.
            std::int64_t ref = 0;
            // from_chars stops at the first character that does not belong to the number, so
            // reaching the end means the whole text is an integer. It also gets there when the
            // value is out of range: for 9223372036854775808 only ec tells. An empty text would
            // pass the pointer test too, hence the separate check.
            const auto r = std::from_chars(t.data(), t.data() + t.size(), ref);
            if (r.ptr == t.data() + t.size() && !t.empty() && t[0] != '+') {
                child_check(r.ec == std::errc{} ? sl == 0 && lv == ref : sl == vtfmt::read_status_bad_value,
                            "int8 value of " + t);
                // ec comes first because ref keeps its 0 on overflow, which would look in range.
                // 2147483648 must be read by the 64-bit reader and refused by the 32-bit one.
                const bool fits = r.ec == std::errc{} && ref >= INT32_MIN && ref <= INT32_MAX;
                child_check(fits ? si == 0 && iv == ref : si == vtfmt::read_status_bad_value, "int value of " + t);
            }
        }
    }));
}

TEST(BadInputRecords, LineThatNeverEnds) {
    // A device that never ends its line is refused once the longest line is reached.
    EXPECT_TRUE(ends_cleanly("line from /dev/zero", vt_test::returns_only(), [] {
        // The device yields NUL bytes without end and never an LF.
        child_check(open_read("/dev/zero", vtio::Form::formatted) == 0, "open");
        std::string line, msg;
        child_check(vtio::read_line(unit, line, msg) == vtio::err_record_too_long, "status");
        child_check(msg.find("Line longer than") != std::string::npos, "message " + msg);
    }, 120));
}

TEST(BadInputRecords, LineWrittenAfterALastLineWithoutItsEnd) {
    const fs::path p = scratch("open_line");
    // The last text does end its line and shows that no second LF is added.
    for (const std::string text : {"a\nb", "a\nb\r", "b", "a\nb\n"}) {
        EXPECT_TRUE(ends_cleanly("after " + text, vt_test::returns_only(), [&] {
            put_file(p, text);
            vtio::OpenOptions o;
            o.status = "old";
            std::string line, msg;
            child_check(vtio::open_unit(unit, p.string(), o, msg) == 0, "open");
            while (vtio::read_line(unit, line, msg) == 0) {
            }
            // The loop above has read the end of file, so this steps back over that end and not
            // over the last line; the write then follows "b" instead of replacing it.
            child_check(vtio::backspace_unit(unit, msg) == 0, "backspace over the end");
            child_check(vtio::write_line(unit, "c", msg) == 0, "write");
            // Closing comes before the file is read back, so that the written line is in it.
            vtio::close_unit(unit, false, msg);
            std::ifstream in(p, std::ios::binary);
            const std::string now((std::istreambuf_iterator<char>(in)), {});
            // The open line must be ended before the new one: "a\nb" becomes "a\nb\nc\n", and
            // "a\nb\r" keeps its CR and becomes "a\nb\r\nc\n".
            const std::string before = text.back() == '\n' ? text : text + "\n";
            child_check(now == before + "c\n", "file now " + now);
        }));
    }
    fs::remove(p);
}
