// Record-oriented file units: open statuses, lines, unformatted records, stream and direct access.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <span>
#include <vector>

#include "platform/record_io.hpp"

namespace fs = std::filesystem;
using namespace vtio;

namespace {

struct IoDir : ::testing::Test {
    fs::path dir;
    std::string msg;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vtio_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::string m;
        close_all_units(m);
        fs::remove_all(dir);
    }
    std::string at(const std::string& n) const { return (dir / n).string(); }
};

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

OpenOptions opts(const char* status, Access a = Access::sequential, Form f = Form::formatted, bool ro = false,
                 std::int32_t recl = 0) {
    OpenOptions o;
    o.status = status;
    o.access = a;
    o.form = f;
    o.read_only = ro;
    o.recl = recl;
    return o;
}

std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

// Test bytes: a slice, chosen by `seed`, of one long irregular sequence.
std::string_view pattern(std::size_t n, unsigned seed) {
    static const std::string base = [] {
        // A block of prime length repeated, so no period lines up with the buffer size.
        std::string block(65521, '\0');
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i] = static_cast<char>((i * 131 + (i >> 8)) & 0xff);
            if (block[i] == '\n' || block[i] == '\r') block[i] = 'x';  // usable as line text too
        }
        std::string b;
        while (b.size() < (std::size_t{3} << 20) + 65536) b += block;
        return b;
    }();
    const std::size_t start = (seed * 7919u) % 65536u;
    if (n > base.size() - start) std::abort();
    return std::string_view(base).substr(start, n);
}

}  // namespace

TEST_F(IoDir, OpenStatuses) {
    const std::string existing = at("there.txt");
    spit(existing, "old text\n");
    struct Case {
        const char* status;
        bool file_exists;
        bool read_only;
        int expect;
        const char* content_after;  // nullptr: file must not exist
    } cases[] = {
        {"old", true, false, st_ok, "old text\n"},
        {"old", false, false, ENOENT, nullptr},
        {"OLD", true, true, st_ok, "old text\n"},
        {"new", true, false, EEXIST, "old text\n"},
        {"new", false, false, st_ok, ""},
        {"replace", true, false, st_ok, ""},
        {"replace", false, false, st_ok, ""},
        {"unknown", true, false, st_ok, "old text\n"},
        {"unknown", false, false, st_ok, ""},
        {"replace", true, true, err_bad_option, "old text\n"},
        {"sideways", true, false, err_bad_option, "old text\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.file_exists ? " existing" : " missing"));
        const std::string name = c.file_exists ? existing : at("missing.txt");
        if (c.file_exists) spit(name, "old text\n");
        fs::remove(at("missing.txt"));
        int s = open_unit(51, name, opts(c.status, Access::sequential, Form::formatted, c.read_only), msg);
        EXPECT_EQ(s, c.expect) << msg;
        EXPECT_EQ(is_open(51), s == st_ok);
        if (s != st_ok) {
            EXPECT_FALSE(msg.empty());
        }
        ASSERT_EQ(close_unit(51, false, msg), st_ok) << msg;
        if (c.content_after == nullptr)
            EXPECT_FALSE(fs::exists(name));
        else
            EXPECT_EQ(slurp(name), c.content_after);
    }
}

TEST_F(IoDir, ConnectionConflicts) {
    const std::string a = at("a.txt");
    ASSERT_EQ(open_unit(51, a, opts("new"), msg), st_ok);
    EXPECT_EQ(open_unit(51, at("b.txt"), opts("new"), msg), err_already_open);
    EXPECT_FALSE(fs::exists(at("b.txt")));
    // The same file through another spelling of its name, on a second unit.
    EXPECT_EQ(open_unit(52, (dir / "." / "a.txt").string(), opts("old", Access::sequential, Form::formatted, true), msg),
              err_already_open);
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    // Two readers are allowed.
    ASSERT_EQ(open_unit(51, a, opts("old", Access::sequential, Form::formatted, true), msg), st_ok);
    EXPECT_EQ(open_unit(52, a, opts("old", Access::sequential, Form::formatted, true), msg), st_ok);
    EXPECT_EQ(write_line(51, "x", msg), err_read_only);
    EXPECT_EQ(endfile_unit(52, msg), err_read_only);
    EXPECT_EQ(write_line(53, "x", msg), err_not_open);
    EXPECT_EQ(close_unit(53, false, msg), st_ok);
}

TEST_F(IoDir, ScratchAndCloseDelete) {
    ASSERT_EQ(open_unit(60, "", opts("scratch", Access::sequential, Form::unformatted), msg), st_ok) << msg;
    ASSERT_EQ(write_record(60, "abcd", 4, msg), st_ok);
    ASSERT_EQ(rewind_unit(60, msg), st_ok);
    std::vector<std::byte> r;
    ASSERT_EQ(read_record_all(60, r, msg), st_ok);
    EXPECT_EQ(r.size(), 4u);
    UnitInfo info;
    ASSERT_TRUE(inquire_unit(60, info));
    EXPECT_TRUE(info.scratch);
    EXPECT_EQ(close_unit(60, false, msg), st_ok);
    EXPECT_TRUE(fs::is_empty(dir));

    const std::string f = at("gone.bin");
    ASSERT_EQ(open_unit(61, f, opts("new"), msg), st_ok);
    ASSERT_EQ(write_line(61, "data", msg), st_ok);
    // The delete must find the file after a change of directory.
    const fs::path here = fs::current_path();
    fs::current_path(fs::temp_directory_path());
    EXPECT_EQ(close_unit(61, true, msg), st_ok) << msg;
    fs::current_path(here);
    EXPECT_FALSE(fs::exists(f));
}

TEST_F(IoDir, FormattedLines) {
    const std::string f = at("lines.txt");
    spit(f, "one\r\ntwo\n\nlast without end");
    ASSERT_EQ(open_unit(51, f, opts("old"), msg), st_ok);
    std::string line;
    const char* want[] = {"one", "two", "", "last without end"};
    for (const char* w : want) {
        ASSERT_EQ(read_line(51, line, msg), st_ok) << msg;
        EXPECT_EQ(line, w);
    }
    EXPECT_EQ(read_line(51, line, msg), st_eof);
    EXPECT_EQ(read_line(51, line, msg), err_after_eof);
    // Backspace over the end of file, then over the last two lines.
    ASSERT_EQ(backspace_unit(51, msg), st_ok);
    ASSERT_EQ(backspace_unit(51, msg), st_ok);
    ASSERT_EQ(backspace_unit(51, msg), st_ok);
    ASSERT_EQ(read_line(51, line, msg), st_ok);
    EXPECT_EQ(line, "");
    // A write after reading ends the file at the line written.
    ASSERT_EQ(write_line(51, "new end", msg), st_ok);
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    EXPECT_EQ(slurp(f), "one\r\ntwo\n\nnew end\n");

    ASSERT_EQ(open_unit(51, f, opts("old"), msg), st_ok);
    ASSERT_EQ(backspace_unit(51, msg), st_ok);  // at the start: nothing happens
    ASSERT_EQ(read_line(51, line, msg), st_ok);
    EXPECT_EQ(line, "one");
    ASSERT_EQ(backspace_unit(51, msg), st_ok);
    ASSERT_EQ(read_line(51, line, msg), st_ok);
    EXPECT_EQ(line, "one");
    ASSERT_EQ(endfile_unit(51, msg), st_ok);
    EXPECT_EQ(read_line(51, line, msg), err_after_eof);
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    EXPECT_EQ(slurp(f), "one\r\n");
}

TEST_F(IoDir, AppendStartsAtTheEnd) {
    const std::string f = at("log.txt");
    spit(f, "first\n");
    OpenOptions o = opts("old");
    o.append = true;
    ASSERT_EQ(open_unit(51, f, o, msg), st_ok);
    EXPECT_EQ(stream_position(51), 7);
    ASSERT_EQ(write_line(51, "second", msg), st_ok);
    ASSERT_EQ(flush_unit(51, msg), st_ok);
    EXPECT_EQ(slurp(f), "first\nsecond\n");  // flushed while still open
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    EXPECT_EQ(flush_unit(51, msg), err_not_open);
}

TEST_F(IoDir, LongLinesAcrossTheBuffer) {
    const std::string f = at("long.txt");
    ASSERT_EQ(open_unit(51, f, opts("replace"), msg), st_ok);
    // Lengths around the 1 MiB buffer and across several fills of it.
    const std::size_t sizes[] = {0, 1, 5000, 1048575, 1048576, 1048577, 17, 2500000, 300000, 0, 1048000, 64};
    std::vector<std::string_view> lines;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        lines.push_back(pattern(sizes[i], static_cast<unsigned>(i)));
        ASSERT_EQ(write_line(51, lines.back(), msg), st_ok);
    }
    ASSERT_EQ(rewind_unit(51, msg), st_ok);
    std::string line;
    for (const auto& want : lines) {
        ASSERT_EQ(read_line(51, line, msg), st_ok);
        ASSERT_EQ(line, want);
    }
    EXPECT_EQ(read_line(51, line, msg), st_eof);
}

TEST_F(IoDir, UnformattedRecordsLayout) {
    const std::string f = at("recs.bin");
    ASSERT_EQ(open_unit(51, f, opts("new", Access::sequential, Form::unformatted), msg), st_ok);
    const std::size_t sizes[] = {0, 4, 10, 100000};
    std::string expect;
    for (std::size_t n : sizes) {
        std::string_view d = pattern(n, static_cast<unsigned>(n));
        ASSERT_EQ(write_record(51, d.data(), d.size(), msg), st_ok);
        expect += le32(static_cast<std::uint32_t>(n));
        expect += d;
        expect += le32(static_cast<std::uint32_t>(n));
    }
    // One record from several pieces.
    const std::string_view p1 = "head", p2 = pattern(20000, 5);
    std::span<const std::byte> parts[] = {std::as_bytes(std::span(p1)), std::as_bytes(std::span(p2))};
    ASSERT_EQ(write_record_parts(51, parts, msg), st_ok);
    expect += le32(20004);
    expect += p1;
    expect += p2;
    expect += le32(20004);
    EXPECT_EQ(file_size(51), static_cast<std::int64_t>(expect.size()));
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    ASSERT_EQ(slurp(f), expect);

    ASSERT_EQ(open_unit(51, f, opts("old", Access::sequential, Form::unformatted, true), msg), st_ok);
    std::vector<std::byte> all;
    for (std::size_t n : sizes) {
        ASSERT_EQ(read_record_all(51, all, msg), st_ok) << msg;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.data()), all.size()), pattern(n, static_cast<unsigned>(n)));
    }
    char head[4];
    std::size_t got = 0;
    ASSERT_EQ(read_record(51, head, 4, got, msg), st_ok);  // fewer bytes than the record holds
    EXPECT_EQ(got, 20004u);
    EXPECT_EQ(std::string(head, 4), "head");
    EXPECT_EQ(read_record(51, nullptr, 0, got, msg), st_eof);
    EXPECT_EQ(read_record(51, nullptr, 0, got, msg), err_after_eof);
    // Back over the end of file and two records; then more bytes than the record holds.
    ASSERT_EQ(backspace_unit(51, msg), st_ok);
    ASSERT_EQ(backspace_unit(51, msg), st_ok);
    ASSERT_EQ(backspace_unit(51, msg), st_ok);
    std::vector<char> big(100001);
    EXPECT_EQ(read_record(51, big.data(), big.size(), got, msg), err_short_record);
    EXPECT_EQ(got, 100000u);
    EXPECT_NE(msg.find("100001"), std::string::npos);
    ASSERT_EQ(read_record(51, head, 4, got, msg), st_ok);  // the error left the unit after the record
    EXPECT_EQ(got, 20004u);
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
}

// Many records in one call, each of its own pieces, give the bytes of one call per record; a
// record read in two steps puts its head and then the part asked for where the caller says, the
// rest skipped; a record shorter than the head is refused and the unit stays after it.
TEST_F(IoDir, RecordBatchesAndSplitReads) {
    const std::string f = at("batch.bin");
    ASSERT_EQ(open_unit(51, f, opts("new", Access::sequential, Form::unformatted), msg), st_ok);
    std::vector<std::string> heads;
    std::vector<std::span<const std::byte>> pieces;
    std::vector<std::size_t> counts;
    std::string expect;
    heads.reserve(1500);
    for (unsigned k = 0; k < 1500; ++k) {  // more pieces than one gathered system write takes
        heads.push_back("h" + std::to_string(k));
        const std::string_view body = pattern(k % 7 == 0 ? 20000 : k % 13, k);
        pieces.push_back(std::as_bytes(std::span(heads.back())));
        if (!body.empty()) pieces.push_back(std::as_bytes(std::span(body)));
        counts.push_back(body.empty() ? 1 : 2);
        const std::string rec = heads.back() + std::string(body);
        expect += le32(static_cast<std::uint32_t>(rec.size())) + rec + le32(static_cast<std::uint32_t>(rec.size()));
    }
    counts.push_back(0);  // a record of no pieces is an empty record
    expect += le32(0) + le32(0);
    ASSERT_EQ(write_records(51, pieces, counts, msg), st_ok) << msg;
    const std::size_t one[] = {1};
    EXPECT_EQ(write_records(51, pieces, one, msg), err_bad_option);
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    ASSERT_TRUE(slurp(f) == expect);

    ASSERT_EQ(open_unit(51, f, opts("old", Access::sequential, Form::unformatted, true), msg), st_ok);
    for (unsigned k = 0; k < 1500; ++k) {
        const std::string h = "h" + std::to_string(k);
        std::string head(h.size(), '?'), rest(5, '?');
        std::size_t seen = 0;
        const auto where = [&](std::size_t len) {
            seen = len;
            EXPECT_EQ(head, h);  // the head is in before the rest is placed
            return std::as_writable_bytes(std::span(rest));
        };
        ASSERT_EQ(read_record_split(51, std::as_writable_bytes(std::span(head)), where, msg), st_ok) << msg;
        const std::string_view body = pattern(k % 7 == 0 ? 20000 : k % 13, k);
        EXPECT_EQ(seen, h.size() + body.size());
        EXPECT_EQ(rest.substr(0, std::min<std::size_t>(5, body.size())), body.substr(0, 5));
    }
    std::string big(8, '?');
    const auto none = [](std::size_t) { return std::span<std::byte>(); };
    EXPECT_EQ(read_record_split(51, std::as_writable_bytes(std::span(big)), none, msg), err_short_record);
    EXPECT_EQ(read_record_split(51, std::as_writable_bytes(std::span(big)), none, msg), st_eof);
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
}

// Records read in batches as the reader expects them: taken in order while their lengths agree
// with what is expected and the reader accepts them; from the first that does not (damaged,
// not as expected, refused, cut by the end of the file) the unit is left at its start, and the
// one-record reader then gives exactly what it gives on that file there. The batch starts
// inside the window the first record's read left and crosses several gathered system reads.
TEST_F(IoDir, ExpectedRecordsReadInBatchesUntilOneIsNot) {
    constexpr std::size_t nrec = 700, head = 8;
    const auto body_len = [](std::size_t k) -> std::size_t { return k % 97 == 5 ? 40000 : k % 11 == 3 ? 0 : 3000; };
    std::string good;
    std::vector<std::size_t> starts;  // byte offset of each record
    for (std::size_t k = 0; k < nrec; ++k) {
        char h[head + 1];
        std::snprintf(h, sizeof h, "h%07zu", k);
        const std::string rec = std::string(h, head) + std::string(pattern(body_len(k), static_cast<unsigned>(k)));
        starts.push_back(good.size());
        good += le32(static_cast<std::uint32_t>(rec.size())) + rec + le32(static_cast<std::uint32_t>(rec.size()));
    }
    const auto put32 = [](std::string& b, std::size_t at, std::uint32_t v) { b.replace(at, 4, le32(v)); };
    const auto trail_at = [&](std::size_t k) { return starts[k] + 4 + head + body_len(k); };
    struct Case {
        const char* what;
        std::size_t taken;  // records of the batch (file records 1 on) taken
        std::function<void(std::string&)> damage;
        std::size_t shorter = SIZE_MAX;   // a record the reader expects one byte shorter
        std::size_t refused = SIZE_MAX;   // a record the reader refuses
    };
    const Case cases[] = {
        {"as written", nrec - 1, [](std::string&) {}},
        {"trailing length in a batch", 299, [&](std::string& b) { put32(b, trail_at(300), 3001); }},
        {"leading length negative at a system read's end", 340, [&](std::string& b) { put32(b, starts[341], 0xfffffff0u); }},
        {"leading length of the first record of the batch", 0, [&](std::string& b) { put32(b, starts[1], 2999); }},
        {"record longer than expected", 499, [](std::string&) {}, 500},
        {"record refused", 122, [](std::string&) {}, SIZE_MAX, 123},
        {"file cut inside a record", 649, [&](std::string& b) { b.resize(starts[650] + 100); }},
        {"file cut inside a length", 399, [&](std::string& b) { b.resize(starts[400] + 2); }},
        {"file ends after a record", 399, [&](std::string& b) { b.resize(starts[400]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        spit(at("e.bin"), bytes);
        // What the one-record reader gives at each record of this file.
        ASSERT_EQ(open_unit(51, at("e.bin"), opts("old", Access::sequential, Form::unformatted, true), msg), st_ok);
        std::vector<std::pair<int, std::vector<std::byte>>> one;
        for (int s = st_ok; s == st_ok;) {
            std::vector<std::byte> r;
            s = read_record_all(51, r, msg);
            one.emplace_back(s, std::move(r));
        }
        ASSERT_EQ(close_unit(51, false, msg), st_ok);

        ASSERT_EQ(open_unit(51, at("e.bin"), opts("old", Access::sequential, Form::unformatted, true), msg), st_ok);
        std::vector<std::byte> first;
        ASSERT_EQ(read_record_all(51, first, msg), st_ok);
        std::vector<std::string> heads(nrec, std::string(head, '?')), bodies(nrec);
        std::vector<std::span<std::byte>> pieces;
        std::vector<std::size_t> counts;
        for (std::size_t k = 1; k < nrec; ++k) {
            bodies[k].assign(body_len(k) - (k == c.shorter ? 1 : 0), '?');
            pieces.push_back(std::as_writable_bytes(std::span(heads[k])));
            pieces.push_back(std::as_writable_bytes(std::span(bodies[k])));
            counts.push_back(2);
        }
        std::vector<std::size_t> asked;
        const auto accept = [&](std::size_t j) {
            asked.push_back(j);
            return j + 1 != c.refused;
        };
        std::size_t taken = SIZE_MAX;
        ASSERT_EQ(read_records_expected(51, pieces, counts, accept, taken, msg), st_ok) << msg;
        EXPECT_EQ(taken, c.taken);
        for (std::size_t j = 0; j < asked.size(); ++j) ASSERT_EQ(asked[j], j);  // in order, once each
        for (std::size_t j = 0; j < taken; ++j) {
            const std::size_t k = j + 1;
            ASSERT_EQ(heads[k] + bodies[k], bytes.substr(starts[k] + 4, head + body_len(k))) << k;
        }
        std::vector<std::byte> r;
        const int s = read_record_all(51, r, msg);
        ASSERT_LT(1 + taken, one.size());
        EXPECT_EQ(s, one[1 + taken].first);
        EXPECT_TRUE(r == one[1 + taken].second);
        ASSERT_EQ(close_unit(51, false, msg), st_ok);
    }

    // A unit past its end of file, and pieces that the records do not use up, take nothing.
    spit(at("e.bin"), good.substr(0, starts[2]));
    ASSERT_EQ(open_unit(51, at("e.bin"), opts("old", Access::sequential, Form::unformatted, true), msg), st_ok);
    std::string h(head, '?'), b(3000, '?');
    std::span<std::byte> two[] = {std::as_writable_bytes(std::span(h)), std::as_writable_bytes(std::span(b))};
    const std::size_t one_each[] = {1, 1}, three[] = {3};
    const auto yes = [](std::size_t) { return true; };
    std::size_t taken = 9;
    EXPECT_EQ(read_records_expected(51, two, three, yes, taken, msg), err_bad_option);
    EXPECT_EQ(taken, 0u);
    std::vector<std::byte> r;
    ASSERT_EQ(read_record_all(51, r, msg), st_ok);
    ASSERT_EQ(read_record_all(51, r, msg), st_ok);
    EXPECT_EQ(read_record_all(51, r, msg), st_eof);
    EXPECT_EQ(read_records_expected(51, two, one_each, yes, taken, msg), err_after_eof);
    EXPECT_EQ(taken, 0u);
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    EXPECT_EQ(read_records_expected(51, two, one_each, yes, taken, msg), err_not_open);
}

TEST_F(IoDir, DamagedRecordsAreErrorsNotEndOfFile) {
    const std::string good = le32(6) + "abcdef" + le32(6);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut leading length", good + "\x02\x00"},
        {"cut data", good + le32(10) + "abc"},
        {"cut trailing length", good + le32(3) + "abc" + "\x03"},
        {"lengths disagree", good + le32(3) + "abc" + le32(4)},
        {"negative length", good + le32(0xfffffff0u) + "abc"},
        {"length beyond file", good + le32(0x7fffff00u) + "abc" + le32(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spit(at("bad.bin"), c.bytes);
        ASSERT_EQ(open_unit(51, at("bad.bin"), opts("old", Access::sequential, Form::unformatted, true), msg), st_ok);
        std::vector<std::byte> r;
        ASSERT_EQ(read_record_all(51, r, msg), st_ok);
        EXPECT_EQ(read_record_all(51, r, msg), err_corrupt);
        EXPECT_FALSE(msg.empty());
        ASSERT_EQ(close_unit(51, false, msg), st_ok);
    }
}

TEST_F(IoDir, SequentialWriteEndsTheFileAndEndfileTruncates) {
    const std::string f = at("seq.bin");
    ASSERT_EQ(open_unit(51, f, opts("replace", Access::sequential, Form::unformatted), msg), st_ok);
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(write_record(51, &i, 4, msg), st_ok);
    ASSERT_EQ(rewind_unit(51, msg), st_ok);
    int v = 0;
    std::size_t got = 0;
    ASSERT_EQ(read_record(51, &v, 4, got, msg), st_ok);
    v = 9;
    ASSERT_EQ(write_record(51, &v, 4, msg), st_ok);  // record 2 replaced, record 3 gone
    ASSERT_EQ(backspace_unit(51, msg), st_ok);
    ASSERT_EQ(read_record(51, &v, 4, got, msg), st_ok);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(read_record(51, &v, 4, got, msg), st_eof);
    ASSERT_EQ(rewind_unit(51, msg), st_ok);
    ASSERT_EQ(read_record(51, &v, 4, got, msg), st_ok);
    ASSERT_EQ(endfile_unit(51, msg), st_ok);
    EXPECT_EQ(file_size(51), 12);
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    EXPECT_EQ(fs::file_size(f), 12u);
}

TEST_F(IoDir, StreamPositionsAndSize) {
    const std::string f = at("s.bin");
    ASSERT_EQ(open_unit(51, f, opts("replace", Access::stream, Form::unformatted), msg), st_ok);
    EXPECT_EQ(stream_position(51), 1);
    ASSERT_EQ(stream_write(51, 0, "abcdef", 6, msg), st_ok);
    EXPECT_EQ(stream_position(51), 7);
    ASSERT_EQ(stream_write(51, 3, "XY", 2, msg), st_ok);  // overwrites, does not cut
    EXPECT_EQ(stream_position(51), 5);
    EXPECT_EQ(file_size(51), 6);
    ASSERT_EQ(stream_write(51, 10, "Z", 1, msg), st_ok);  // beyond the end: a gap of zero bytes
    EXPECT_EQ(file_size(51), 10);
    char b[8] = {};
    ASSERT_EQ(stream_read(51, 2, b, 4, msg), st_ok);
    EXPECT_EQ(std::string(b, 4), "bXYe");
    ASSERT_EQ(stream_read(51, 0, b, 0, msg), st_ok);
    EXPECT_EQ(stream_position(51), 6);
    EXPECT_EQ(stream_read(51, 8, b, 4, msg), st_eof);
    EXPECT_EQ(stream_read(51, -1, b, 1, msg), err_bad_option);
    UnitInfo info;
    ASSERT_TRUE(inquire_unit(51, info));
    EXPECT_EQ(info.access, Access::stream);
    EXPECT_EQ(info.size, 10);
    EXPECT_EQ(info.name, f);
    std::string line;
    EXPECT_EQ(read_line(51, line, msg), err_wrong_kind);
    EXPECT_EQ(direct_read(51, 1, b, 1, msg), err_wrong_kind);
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    EXPECT_EQ(slurp(f), std::string("abXYef\0\0\0Z", 10));
}

// Scattered reads: part of the bytes from the buffer, the rest in gathered reads straight into
// many pieces (more than one system call takes), pending writes first; a short file is st_eof.
TEST_F(IoDir, StreamReadIntoManyPieces) {
    const std::string f = at("p.bin");
    std::string bytes(3000 * 41 + 7, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + i / 251);
    spit(f, bytes);
    ASSERT_EQ(open_unit(52, f, opts("old", Access::stream, Form::unformatted), msg), st_ok);
    ASSERT_EQ(stream_write(52, 5, "WRITE", 5, msg), st_ok);  // still in the buffer
    bytes.replace(4, 5, "WRITE");
    char first[3];
    ASSERT_EQ(stream_read(52, 1, first, 3, msg), st_ok);  // fills the buffer from the start
    std::vector<std::string> parts(3000, std::string(41, '?'));
    std::vector<std::span<std::byte>> pieces;
    for (auto& p : parts) pieces.emplace_back(reinterpret_cast<std::byte*>(p.data()), p.size());
    pieces.insert(pieces.begin() + 7, std::span<std::byte>());  // an empty piece is skipped
    ASSERT_EQ(stream_read_parts(52, 0, pieces, msg), st_ok) << msg;
    std::string back(first, 3);
    for (const auto& p : parts) back += p;
    EXPECT_EQ(back, bytes.substr(0, back.size()));
    EXPECT_EQ(stream_position(52), 3 + 3000 * 41 + 1);
    char rest[7];
    ASSERT_EQ(stream_read(52, 0, rest, 1, msg), st_ok);
    EXPECT_EQ(std::string(rest, 1), bytes.substr(3 + 3000 * 41, 1));
    std::string tail(8, '?');
    std::span<std::byte> beyond[1] = {{reinterpret_cast<std::byte*>(tail.data()), tail.size()}};
    EXPECT_EQ(stream_read_parts(52, 0, beyond, msg), st_eof);
    EXPECT_EQ(tail.substr(0, 3), bytes.substr(bytes.size() - 3));
}

// Reads of 16 MiB or more are shared among threads: every byte lands where it belongs whatever
// the number of threads, with pieces split inside and between the threads' runs and the first
// bytes taken from the buffer; a file that ends inside a later thread's run gives what is there
// and st_eof; a large record is read whole, and one cut short stays an error.
TEST_F(IoDir, LargeReadsSharedAmongThreads) {
    struct automatic_after {
        ~automatic_after() { set_read_threads(0); }
    } restore;
    const std::string f = at("big.bin");
    const std::size_t size = (std::size_t{41} << 20) + 12345;
    std::string bytes(size, '\0');
    std::mt19937 rng(7);
    for (auto& c : bytes) c = static_cast<char>(rng());
    spit(f, bytes);
    const std::size_t cycle[] = {1, 4093, 0, (std::size_t{9} << 20) + 11, 65543, 3, std::size_t{17} << 20};
    const std::size_t tail = 100;
    // the pieces lie one after another in one buffer, a '#' after each: no piece overruns
    std::vector<std::size_t> lengths;
    for (std::size_t k = 0, left = size - 5 - tail; left > 0; ++k) {
        lengths.push_back(std::min(cycle[k % std::size(cycle)], left));
        left -= lengths.back();
    }
    std::string buf(size + lengths.size(), '?'), one(size - 777, '?');
    const auto same = [&](const char* p, std::size_t from, std::size_t n) {
        return std::memcmp(p, bytes.data() + from, n) == 0;
    };
    for (const std::size_t threads : {1, 2, 3, 4, 0}) {
        SCOPED_TRACE(threads);
        set_read_threads(threads);
        std::fill(buf.begin(), buf.end(), '#');
        ASSERT_EQ(open_unit(53, f, opts("old", Access::stream, Form::unformatted, true), msg), st_ok);
        ASSERT_EQ(stream_read(53, 1, buf.data(), 5, msg), st_ok);  // the buffer holds what follows
        std::vector<std::span<std::byte>> pieces;
        for (std::size_t k = 0, at = 5; k < lengths.size(); at += lengths[k++] + 1)
            pieces.emplace_back(reinterpret_cast<std::byte*>(buf.data() + at), lengths[k]);
        ASSERT_EQ(stream_read_parts(53, 0, pieces, msg), st_ok) << msg;
        EXPECT_TRUE(same(buf.data(), 0, 5));
        for (std::size_t k = 0, from = 5; k < lengths.size(); from += lengths[k++]) {
            EXPECT_TRUE(same(reinterpret_cast<const char*>(pieces[k].data()), from, lengths[k])) << k;
            EXPECT_EQ(*(reinterpret_cast<const char*>(pieces[k].data()) + lengths[k]), '#') << k;
        }
        EXPECT_EQ(stream_position(53), static_cast<std::int64_t>(size - tail + 1));
        // beyond the end: the last bytes, then st_eof
        std::span<std::byte> over[2] = {{reinterpret_cast<std::byte*>(one.data()), tail},
                                        {reinterpret_cast<std::byte*>(one.data()) + tail, std::size_t{20} << 20}};
        EXPECT_EQ(stream_read_parts(53, 0, over, msg), st_eof);
        EXPECT_TRUE(same(one.data(), size - tail, tail));
        // one large read straight into the caller's memory, from a position inside the file
        ASSERT_EQ(stream_read(53, 778, one.data(), one.size(), msg), st_ok) << msg;
        EXPECT_TRUE(same(one.data(), 777, one.size()));
        ASSERT_EQ(close_unit(53, false, msg), st_ok);
    }
    // records: a large one read whole between small ones; a large one whose file is cut short
    const std::string r = at("rec.bin");
    const std::string_view big(bytes.data(), std::size_t{24} << 20);
    ASSERT_EQ(open_unit(54, r, opts("new", Access::sequential, Form::unformatted), msg), st_ok);
    ASSERT_EQ(write_record(54, "ab", 2, msg), st_ok);
    ASSERT_EQ(write_record(54, big.data(), big.size(), msg), st_ok);
    ASSERT_EQ(write_record(54, "cd", 2, msg), st_ok);
    ASSERT_EQ(close_unit(54, false, msg), st_ok);
    for (const std::size_t threads : {1, 3}) {
        SCOPED_TRACE(threads);
        set_read_threads(threads);
        ASSERT_EQ(open_unit(54, r, opts("old", Access::sequential, Form::unformatted, true), msg), st_ok);
        std::vector<std::byte> rec;
        ASSERT_EQ(read_record_all(54, rec, msg), st_ok);
        ASSERT_EQ(read_record_all(54, rec, msg), st_ok) << msg;
        EXPECT_TRUE(std::string_view(reinterpret_cast<const char*>(rec.data()), rec.size()) == big);
        ASSERT_EQ(read_record_all(54, rec, msg), st_ok);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec.data()), rec.size()), "cd");
        ASSERT_EQ(close_unit(54, false, msg), st_ok);
    }
    fs::resize_file(r, 10 + (std::size_t{20} << 20));
    set_read_threads(3);
    ASSERT_EQ(open_unit(54, r, opts("old", Access::sequential, Form::unformatted, true), msg), st_ok);
    std::vector<std::byte> rec;
    ASSERT_EQ(read_record_all(54, rec, msg), st_ok);
    EXPECT_EQ(read_record_all(54, rec, msg), err_corrupt);
    EXPECT_NE(msg.find("runs past the end"), std::string::npos) << msg;
}

// Byte ranges copied between stream units: pending writes of both units reach the files first,
// the destination's buffer never hides the copy, positions move past the bytes; a range beyond
// the source's end, overlapping ranges of one file and a read-only target are refused. A copy
// from another file system (no copy inside the system there) goes through memory instead.
TEST_F(IoDir, StreamCopyMovesRangesUnchanged) {
    // more than one block of the copy through memory
    std::string bytes;
    for (unsigned seed = 0; bytes.size() < (std::size_t{9} << 20); ++seed) bytes += pattern(std::size_t{1} << 20, seed);
    bytes += "tail";
    std::vector<std::string> sources{at("src.bin")};
    if (fs::is_directory("/dev/shm")) sources.push_back("/dev/shm/vtio_copy_" + std::to_string(::getpid()));
    for (const std::string& src : sources) {
        SCOPED_TRACE(src);
        spit(src, bytes);
        const std::string dst = at("dst.bin");
        ASSERT_EQ(open_unit(53, src, opts("old", Access::stream, Form::unformatted), msg), st_ok);
        ASSERT_EQ(open_unit(54, dst, opts("replace", Access::stream, Form::unformatted), msg), st_ok);
        std::string want = bytes;
        ASSERT_EQ(stream_write(53, 11, "pending", 7, msg), st_ok);  // in the source's buffer only
        want.replace(10, 7, "pending");
        ASSERT_EQ(stream_write(54, 0, "head", 4, msg), st_ok);
        char b[4];
        ASSERT_EQ(stream_read(54, 1, b, 4, msg), st_ok);  // the destination's buffer holds its start
        ASSERT_EQ(stream_copy(53, 3, static_cast<std::int64_t>(want.size()) - 2, 54, 5, msg), st_ok) << msg;
        EXPECT_EQ(stream_position(54), 5 + static_cast<std::int64_t>(want.size()) - 2);
        EXPECT_EQ(stream_position(53), static_cast<std::int64_t>(want.size()) + 1);
        EXPECT_EQ(file_size(54), 4 + static_cast<std::int64_t>(want.size()) - 2);
        std::string got(16, '?');
        ASSERT_EQ(stream_read(54, 1, got.data(), got.size(), msg), st_ok);
        EXPECT_EQ(got, "head" + want.substr(2, 12));
        ASSERT_EQ(stream_copy(53, 1, 2, 54, 0, msg), st_ok);  // at the destination's position (17)
        ASSERT_EQ(stream_copy(53, 1, 0, 54, 0, msg), st_ok);
        // refusals
        EXPECT_EQ(stream_copy(53, 2, static_cast<std::int64_t>(want.size()), 54, 0, msg), st_eof);
        EXPECT_EQ(stream_copy(53, 0, 1, 54, 0, msg), err_bad_option);
        EXPECT_EQ(stream_copy(53, 1, -1, 54, 0, msg), err_bad_option);
        EXPECT_EQ(stream_copy(54, 1, 100, 54, 51, msg), err_bad_option);
        EXPECT_EQ(stream_copy(54, 51, 100, 54, 1, msg), err_bad_option);
        EXPECT_EQ(stream_copy(99, 1, 1, 54, 0, msg), err_not_open);
        ASSERT_EQ(stream_copy(54, 1, 4, 54, 100, msg), st_ok);  // one file, apart: fine
        const auto size = file_size(54);
        ASSERT_EQ(close_unit(54, false, msg), st_ok);
        ASSERT_EQ(close_unit(53, false, msg), st_ok);
        std::string out = "head" + want.substr(2);
        out.replace(16, 2, want.substr(0, 2));
        out.replace(99, 4, "head");
        EXPECT_EQ(static_cast<std::int64_t>(out.size()), size);
        const std::string back = slurp(dst);
        const auto diff = std::mismatch(back.begin(), back.end(), out.begin(), out.end());
        EXPECT_EQ(diff.first - back.begin(), static_cast<std::ptrdiff_t>(back.size())) << back.size();
        ASSERT_EQ(open_unit(55, dst, opts("old", Access::stream, Form::unformatted, true), msg), st_ok);
        ASSERT_EQ(open_unit(56, src, opts("old", Access::stream, Form::unformatted, true), msg), st_ok);
        EXPECT_EQ(stream_copy(56, 1, 4, 55, 0, msg), err_read_only);
        ASSERT_EQ(close_unit(55, false, msg), st_ok);
        ASSERT_EQ(close_unit(56, false, msg), st_ok);
        fs::remove(src);
    }
}

// Peeks at scattered positions give the bytes a read gives, whether the bytes are in the buffer,
// only in the file, or written and not yet flushed; the position follows; a peek past the end is
// st_eof; reads after peeks go on from where the peek left off.
namespace {
// A stream unit 53 on a file of 3 MiB of pattern bytes with four bytes at 2000001 written and
// still in the buffer; returns what the file holds once they are written.
std::string open_with_pending(const std::string& f, unsigned seed, std::string& msg) {
    spit(f, std::string(pattern(3 << 20, seed)));
    EXPECT_EQ(open_unit(53, f, opts("old", Access::stream, Form::unformatted), msg), st_ok);
    EXPECT_EQ(stream_write(53, 2000001, "PEND", 4, msg), st_ok);
    std::string model(pattern(3 << 20, seed));
    model.replace(2000000, 4, "PEND");
    return model;
}
// Peeks of 24 bytes at every position into out in as many batches as the unit gives, each
// leaving the position after its last; returns how many positions were read.
std::size_t peek_batches(std::int32_t unit, std::span<const std::int64_t> positions, char* out, std::string& msg) {
    std::size_t i = 0;
    while (i < positions.size()) {
        const std::size_t k = stream_peek_many(unit, positions.subspan(i), 24, reinterpret_cast<std::byte*>(out + i * 24), msg);
        if (k == 0) break;
        EXPECT_EQ(stream_position(unit), positions[i + k - 1] + 24);
        i += k;
    }
    return i;
}
// n bytes with no two 8-byte places alike.
std::string distinct_bytes(std::size_t n) {
    std::string model(n, '\0');
    for (std::size_t i = 0; i + 8 <= model.size(); i += 8) {
        const std::uint64_t v = i * 0x9E3779B97F4A7C15ULL;
        std::memcpy(model.data() + i, &v, 8);
    }
    return model;
}
// Whether the system tells which pages of the file are in memory (cachestat).
bool pages_told(const std::string& f) {
    struct {
        std::uint64_t off, len;
    } range{0, 0};
    std::uint64_t cs[5] = {};
    const int fd = ::open(f.c_str(), O_RDONLY);
    const bool told = ::syscall(451, fd, &range, cs, 0) == 0;
    ::close(fd);
    return told;
}
}  // namespace

TEST_F(IoDir, StreamPeeksAgreeWithReads) {
    const std::string f = at("k.bin");
    const std::string model = open_with_pending(f, 5, msg);
    char b[24];
    for (std::int64_t pos : {std::int64_t{1}, std::int64_t{40961}, std::int64_t{1999998}, std::int64_t{2000003},
                             std::int64_t{32777}, std::int64_t{2500000}, std::int64_t{(3 << 20) - 23}}) {
        ASSERT_EQ(stream_peek(53, pos, b, sizeof b, msg), st_ok) << pos << " " << msg;
        EXPECT_EQ(std::string(b, sizeof b), model.substr(static_cast<std::size_t>(pos - 1), sizeof b)) << pos;
        EXPECT_EQ(stream_position(53), pos + 24);
    }
    ASSERT_EQ(stream_peek(53, 1000, b, 4, msg), st_ok);
    ASSERT_EQ(stream_read(53, 0, b, 8, msg), st_ok);
    EXPECT_EQ(std::string(b, 8), model.substr(1003, 8));
    EXPECT_EQ(stream_peek(53, (3 << 20) - 2, b, 4, msg), st_eof);
    EXPECT_EQ(stream_peek(53, -1, b, 4, msg), err_bad_option);
    ASSERT_EQ(close_unit(53, false, msg), st_ok);
    EXPECT_EQ(slurp(f), model);
}

// Batches of peeks give what single peeks give, from the window, from bytes written and not yet
// flushed and from the file, in any number of calls; a batch ends before a position whose bytes
// run past the end; a child process after a fork gets the same.
TEST_F(IoDir, StreamPeekBatchesAgreeWithPeeks) {
    const std::string f = at("m.bin");
    const std::string model = open_with_pending(f, 7, msg);
    std::vector<std::int64_t> positions;
    for (std::int64_t p = 1; p < (3 << 20) - 24; p += 7919 * 13) positions.push_back(p);
    positions.insert(positions.end(), {1999990, 2000001, 1999990, 40961, (3 << 20) - 23, (3 << 20) - 10, 5});
    auto peek_all = [&](std::vector<char>& out) {
        out.assign(positions.size() * 24, '\0');
        return peek_batches(53, positions, out.data(), msg);
    };
    std::vector<char> got;
    const std::size_t end = positions.size() - 2;  // (3 << 20) - 10 runs past the end
    ASSERT_EQ(peek_all(got), end);
    for (std::size_t k = 0; k < end; ++k)
        EXPECT_EQ(std::string(got.data() + k * 24, 24), model.substr(static_cast<std::size_t>(positions[k] - 1), 24))
            << positions[k];
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char> again;
        const bool same = peek_all(again) == end && std::equal(again.begin(), again.begin() + static_cast<std::ptrdiff_t>(end * 24), got.begin());
        std::_Exit(same ? 0 : 1);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(child, &st, 0), child);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(stream_peek_many(53, std::span(positions).subspan(end), 24, reinterpret_cast<std::byte*>(got.data()), msg), 0u);
    ASSERT_EQ(close_unit(53, false, msg), st_ok);
    EXPECT_EQ(slurp(f), model);
}

// Batches of peeks into a file of several windows of pages in memory, read through a mapping of
// them, give what reads give: across the ends of windows, back in an earlier window, over bytes
// written and not yet flushed, and after the file was cut short behind the unit's back (a peek
// beyond the cut is at the end of the file, and nothing reads beyond it).
TEST_F(IoDir, MappedPeeksAgreeWithReads) {
    constexpr std::int64_t mib = std::int64_t{1} << 20;
    const std::string f = at("big.bin");
    std::string model = distinct_bytes(static_cast<std::size_t>(37 * mib + 1000));
    spit(f, model);
    ASSERT_EQ(open_unit(53, f, opts("old", Access::stream, Form::unformatted), msg), st_ok);
    auto peek_all = [&](const std::vector<std::int64_t>& positions, std::size_t& placed) {
        std::vector<char> out(positions.size() * 24, '\0');
        placed = peek_batches(53, positions, out.data(), msg);
        for (std::size_t k = 0; k < placed; ++k)
            EXPECT_EQ(std::string(out.data() + k * 24, 24), model.substr(static_cast<std::size_t>(positions[k] - 1), 24))
                << positions[k];
    };
    const auto size = static_cast<std::int64_t>(model.size());
    std::vector<std::int64_t> positions;
    for (std::int64_t p = 100001; p + 24 <= size; p += 7919 * 41) positions.push_back(p);
    for (const std::int64_t w : {2, 16, 18, 32, 34}) positions.push_back(w * mib - 9);  // across a window's end
    positions.insert(positions.end(), {40961, 5 * mib + 3, 7, size - 23, size - 10, 9});
    std::size_t placed = 0;
    peek_all(positions, placed);
    EXPECT_EQ(placed, positions.size() - 2);  // size - 10 runs past the end
    // Where the system tells which pages are in memory, the file is mapped now.
    if (pages_told(f)) {
        EXPECT_NE(slurp("/proc/self/maps").find(fs::absolute(f).string()), std::string::npos);
    }
    // Bytes written and still in the unit's buffer are what the peeks see; reads go on from where
    // the last peek left off.
    ASSERT_EQ(stream_write(53, 12 * mib + 1, "PEND", 4, msg), st_ok);
    model.replace(static_cast<std::size_t>(12 * mib), 4, "PEND");
    peek_all({12 * mib - 3, 30 * mib + 5, 12 * mib + 1}, placed);
    EXPECT_EQ(placed, 3u);
    char b[8];
    ASSERT_EQ(stream_read(53, 0, b, 8, msg), st_ok);
    EXPECT_EQ(std::string(b, 8), model.substr(static_cast<std::size_t>(12 * mib + 24), 8));
    // Cut behind the unit's back while the window mapped holds bytes beyond the cut.
    peek_all({30 * mib + 5}, placed);
    ASSERT_EQ(::truncate(f.c_str(), 31 * mib), 0);
    model.resize(static_cast<std::size_t>(31 * mib));
    peek_all({30 * mib + 5, 31 * mib - 23, 31 * mib - 10, 32 * mib}, placed);
    EXPECT_EQ(placed, 2u);
    std::vector<char> none(24);
    EXPECT_EQ(stream_peek_many(53, std::vector<std::int64_t>{33 * mib}, 24, reinterpret_cast<std::byte*>(none.data()), msg),
              0u);
    EXPECT_EQ(stream_peek(53, 32 * mib, none.data(), 24, msg), st_eof);
    ASSERT_EQ(close_unit(53, false, msg), st_ok);
    std::string back(model.size() + 1, '\0');
    std::ifstream in(f, std::ios::binary);
    in.read(back.data(), static_cast<std::streamsize>(back.size()));
    back.resize(static_cast<std::size_t>(in.gcount()));
    EXPECT_TRUE(back == model);
}

// A walk over a file whose pages are not in memory reads it in through the mapping, window by
// window, and gives what reads give; reads after it find the file whole.
TEST_F(IoDir, PeeksIntoAFileNotInMemoryReadItInWindows) {
    constexpr std::int64_t mib = std::int64_t{1} << 20;
    const std::string f = at("cold.bin");
    const std::string model = distinct_bytes(static_cast<std::size_t>(37 * mib + 1000));
    spit(f, model);
    const int fd = ::open(f.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::fdatasync(fd);
    const bool dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    ASSERT_EQ(open_unit(53, f, opts("old", Access::stream, Form::unformatted), msg), st_ok);
    const auto size = static_cast<std::int64_t>(model.size());
    std::vector<std::int64_t> positions;
    for (std::int64_t p = 301; p + 24 <= size; p += 64016) positions.push_back(p);  // a record head's distance
    for (const std::int64_t w : {16, 32}) positions.push_back(w * mib - 9);          // across a window's end
    positions.insert(positions.end(), {size - 23, size - 10});
    std::vector<char> out(positions.size() * 24, '\0');
    const std::size_t placed = peek_batches(53, positions, out.data(), msg);
    EXPECT_EQ(placed, positions.size() - 1);  // size - 10 runs past the end
    for (std::size_t k = 0; k < placed; ++k)
        EXPECT_EQ(std::string(out.data() + k * 24, 24), model.substr(static_cast<std::size_t>(positions[k] - 1), 24))
            << positions[k];
    if (dropped && pages_told(f)) {
        EXPECT_NE(slurp("/proc/self/maps").find(fs::absolute(f).string()), std::string::npos);
    }
    std::string back(model.size(), '\0');
    ASSERT_EQ(stream_read(53, 1, back.data(), back.size(), msg), st_ok) << msg;
    EXPECT_TRUE(back == model);
    ASSERT_EQ(close_unit(53, false, msg), st_ok);
}

TEST_F(IoDir, DirectRecords) {
    const std::string f = at("d.bin");
    ASSERT_EQ(open_unit(51, f, opts("new", Access::direct, Form::unformatted, false, 12), msg), st_ok);
    const std::int32_t three[3] = {1, 2, 3};
    ASSERT_EQ(direct_write(51, 3, three, 12, msg), st_ok);
    const std::int32_t seven = 7;
    ASSERT_EQ(direct_write(51, 1, three, 12, msg), st_ok);
    ASSERT_EQ(direct_write(51, 1, &seven, 4, msg), st_ok);  // the rest of the record becomes zero
    std::int32_t back[4] = {-1, -1, -1, -1};
    ASSERT_EQ(direct_read(51, 2, back, 12, msg), st_ok);  // never written: zeros
    EXPECT_EQ(back[0] | back[1] | back[2], 0);
    ASSERT_EQ(direct_read(51, 3, back, 8, msg), st_ok);
    EXPECT_EQ(back[1], 2);
    EXPECT_EQ(direct_read(51, 4, back, 4, msg), err_bad_option);
    EXPECT_EQ(direct_read(51, 0, back, 4, msg), err_bad_option);
    EXPECT_EQ(direct_read(51, 1, back, 16, msg), err_short_record);
    EXPECT_EQ(direct_write(51, 4, back, 16, msg), err_record_too_long);
    EXPECT_EQ(backspace_unit(51, msg), err_wrong_kind);
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    EXPECT_EQ(slurp(f), le32(7) + std::string(20, '\0') + le32(1) + le32(2) + le32(3));

    EXPECT_EQ(open_unit(52, at("f.txt"), opts("new", Access::direct, Form::formatted), msg), err_bad_option);
    ASSERT_EQ(open_unit(52, at("f.txt"), opts("new", Access::direct, Form::formatted, false, 8), msg), st_ok);
    ASSERT_EQ(direct_write(52, 1, "ab", 2, msg), st_ok);
    ASSERT_EQ(close_unit(52, false, msg), st_ok);
    EXPECT_EQ(slurp(at("f.txt")), "ab      ");
}

TEST_F(IoDir, InquireByNameAndUnit) {
    const std::string f = at("q.txt");
    bool exists = true, opened = true;
    std::int32_t unit = -5;
    inquire_file(f, exists, opened, unit);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(opened);
    EXPECT_EQ(unit, 0);
    ASSERT_EQ(open_unit(77, f, opts("new"), msg), st_ok);
    fs::create_directories(dir / "sub");
    inquire_file((dir / "sub" / ".." / "q.txt").string(), exists, opened, unit);
    EXPECT_TRUE(exists);
    EXPECT_TRUE(opened);
    EXPECT_EQ(unit, 77);
    UnitInfo info;
    ASSERT_TRUE(inquire_unit(77, info));
    EXPECT_TRUE(info.opened);
    EXPECT_EQ(info.form, Form::formatted);
    EXPECT_EQ(info.position, 1);
    EXPECT_FALSE(inquire_unit(78, info));
    EXPECT_FALSE(info.opened);
    ASSERT_EQ(close_unit(77, false, msg), st_ok);
    inquire_file(f, exists, opened, unit);
    EXPECT_TRUE(exists);
    EXPECT_FALSE(opened);
}

// Mixed reads and writes at random places compared with the same operations on memory.
// Writes (whole or gathered from pieces) and reads at random positions agree with a model.
TEST_F(IoDir, StreamAgreesWithMemoryModel) {
    const std::string f = at("model.bin");
    ASSERT_EQ(open_unit(51, f, opts("replace", Access::stream, Form::unformatted), msg), st_ok);
    std::string model, d;
    std::mt19937 rng(12345), walk_rng(54321);
    for (int step = 0; step < 250; ++step) {
        const std::size_t len = rng() % 6 == 0 ? rng() % 1500000 : rng() % 5000;
        const std::size_t pos = model.empty() ? 0 : rng() % (model.size() + 1);
        if (rng() % 2 == 0) {
            std::string_view piece = pattern(len, static_cast<unsigned>(step));
            if (step % 3 == 0) {
                // Gathered from up to 150 pieces (some empty): more than one system call's worth.
                std::vector<std::span<const std::byte>> parts;
                const std::size_t k = 1 + rng() % 150;
                for (std::size_t i = 0, at = 0; i < k; ++i) {
                    const std::size_t end = i + 1 == k ? len : std::min(len, at + rng() % (2 * len / k + 2));
                    parts.push_back(std::as_bytes(std::span(piece.data() + at, end - at)));
                    at = end;
                }
                ASSERT_EQ(stream_write_parts(51, static_cast<std::int64_t>(pos) + 1, parts, msg), st_ok);
            } else {
                ASSERT_EQ(stream_write(51, static_cast<std::int64_t>(pos) + 1, piece.data(), piece.size(), msg), st_ok);
            }
            if (model.size() < pos + len) model.resize(pos + len);
            model.replace(pos, len, piece);
        } else {
            d.assign(len, '?');
            const int s = stream_read(51, static_cast<std::int64_t>(pos) + 1, d.data(), len, msg);
            const std::size_t have = std::min(len, model.size() - pos);
            ASSERT_EQ(s, have == len ? st_ok : st_eof) << "step " << step;
            ASSERT_EQ(d.compare(0, have, model, pos, have), 0) << "step " << step;
            if (step % 7 == 0) {
                // A walk of small reads on from one another, across several fills of the buffer
                // (each larger than the one before), to the end of the file.
                for (std::size_t at = pos; at < model.size();) {
                    const std::size_t n = 1 + walk_rng() % 3000;
                    d.assign(n, '?');
                    const int w = stream_read(51, at == pos ? static_cast<std::int64_t>(at) + 1 : 0, d.data(), n, msg);
                    const std::size_t got = std::min(n, model.size() - at);
                    ASSERT_EQ(w, got == n ? st_ok : st_eof) << "step " << step << " at " << at;
                    ASSERT_EQ(d.compare(0, got, model, at, got), 0) << "step " << step << " at " << at;
                    at += n;
                }
            }
        }
        ASSERT_EQ(file_size(51), static_cast<std::int64_t>(model.size()));
    }
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    EXPECT_TRUE(slurp(f) == model);
}

TEST_F(IoDir, RecordsOfManySizesRoundTrip) {
    const std::string f = at("many.bin");
    ASSERT_EQ(open_unit(51, f, opts("replace", Access::sequential, Form::unformatted), msg), st_ok);
    std::mt19937 rng(7);
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 300; ++i) sizes.push_back(rng() % 3 == 0 ? rng() % 1500000 : rng() % 40000);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::string_view d = pattern(sizes[i], static_cast<unsigned>(i));
        ASSERT_EQ(write_record(51, d.data(), d.size(), msg), st_ok);
    }
    ASSERT_EQ(rewind_unit(51, msg), st_ok);
    std::string d;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Every third record is read only in part.
        const std::size_t want = i % 3 == 0 ? sizes[i] / 2 : sizes[i];
        d.assign(want, '?');
        std::size_t got = 0;
        ASSERT_EQ(read_record(51, d.data(), want, got, msg), st_ok) << i << msg;
        ASSERT_EQ(got, sizes[i]);
        ASSERT_EQ(d, pattern(sizes[i], static_cast<unsigned>(i)).substr(0, want)) << i;
    }
    std::size_t got = 0;
    EXPECT_EQ(read_record(51, nullptr, 0, got, msg), st_eof);
}

TEST_F(IoDir, UnitsLeftOpenAreFlushedAtExit) {
    const std::string f = at("exit.bin");
    EXPECT_EXIT(
        {
            std::string m;
            if (open_unit(51, f, opts("new", Access::sequential, Form::unformatted), m) != st_ok) std::exit(9);
            if (write_record(51, "abc", 3, m) != st_ok) std::exit(9);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(slurp(f), le32(3) + "abc" + le32(3));
}

// Files written by a compiler's own run time (tools/unformatted_oracle) against the same
// operations through the layer.
namespace {
std::string fixture(const char* name) { return std::string(VT_TEST_DATA_DIR) + "/data/" + name; }

std::string oracle_record(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((31 * i + n) % 127);
    return s;
}
}  // namespace

TEST_F(IoDir, UnformattedRecordsMatchCompilerFiles) {
    const std::size_t sizes[] = {0, 4, 10, 100000};
    const std::string ours = at("ours.bin");
    ASSERT_EQ(open_unit(51, ours, opts("replace", Access::sequential, Form::unformatted), msg), st_ok);
    for (std::size_t n : sizes) {
        const std::string d = oracle_record(n);
        ASSERT_EQ(write_record(51, d.data(), n, msg), st_ok);
    }
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    const std::string theirs = slurp(fixture("gf_records.bin"));
    ASSERT_EQ(theirs.size(), 100046u);
    EXPECT_TRUE(slurp(ours) == theirs);

    ASSERT_EQ(open_unit(52, fixture("gf_records.bin"), opts("old", Access::sequential, Form::unformatted, true), msg), st_ok);
    std::vector<std::byte> r;
    for (std::size_t n : sizes) {
        ASSERT_EQ(read_record_all(52, r, msg), st_ok) << msg;
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(r.data()), r.size()), oracle_record(n));
    }
    EXPECT_EQ(read_record_all(52, r, msg), st_eof);
    ASSERT_EQ(close_unit(52, false, msg), st_ok);
}

TEST_F(IoDir, StreamAndDirectMatchCompilerFiles) {
    const std::string s = at("s.bin");
    ASSERT_EQ(open_unit(51, s, opts("replace", Access::stream, Form::unformatted), msg), st_ok);
    ASSERT_EQ(stream_write(51, 0, "abcdef", 6, msg), st_ok);
    ASSERT_EQ(stream_write(51, 3, "XY", 2, msg), st_ok);
    const std::int64_t pos_after_overwrite = stream_position(51);
    ASSERT_EQ(stream_write(51, 10, "Z", 1, msg), st_ok);
    const std::int64_t pos_after_z = stream_position(51);
    const std::int64_t size = file_size(51);
    ASSERT_EQ(close_unit(51, false, msg), st_ok);
    EXPECT_EQ(slurp(s), slurp(fixture("gf_stream.bin")));
    std::ifstream inq(fixture("gf_stream_inquire.txt"));
    std::map<std::string, std::int64_t> seen;
    std::string key;
    std::int64_t value = 0;
    while (inq >> key >> value) seen[key] = value;
    EXPECT_EQ(seen.at("pos_after_overwrite"), pos_after_overwrite);
    EXPECT_EQ(seen.at("pos_after_z"), pos_after_z);
    EXPECT_EQ(seen.at("size"), size);

    const std::string d = at("d.bin");
    ASSERT_EQ(open_unit(52, d, opts("replace", Access::direct, Form::unformatted, false, 12), msg), st_ok);
    const std::int32_t three[3] = {1, 2, 3}, seven = 7;
    ASSERT_EQ(direct_write(52, 3, three, 12, msg), st_ok);
    ASSERT_EQ(direct_write(52, 1, &seven, 4, msg), st_ok);
    ASSERT_EQ(close_unit(52, false, msg), st_ok);
    EXPECT_EQ(slurp(d), slurp(fixture("gf_direct.bin")));

    ASSERT_EQ(open_unit(53, fixture("gf_direct.bin"), opts("old", Access::direct, Form::unformatted, true, 12), msg), st_ok);
    std::int32_t back[3] = {};
    ASSERT_EQ(direct_read(53, 3, back, 12, msg), st_ok);
    EXPECT_EQ(back[2], 3);
    ASSERT_EQ(direct_read(53, 1, back, 4, msg), st_ok);
    EXPECT_EQ(back[0], 7);
    EXPECT_EQ(direct_read(53, 4, back, 4, msg), err_bad_option);
    ASSERT_EQ(close_unit(53, false, msg), st_ok);
    ASSERT_EQ(open_unit(54, fixture("gf_stream.bin"), opts("old", Access::stream, Form::unformatted, true), msg), st_ok);
    EXPECT_EQ(file_size(54), 10);
    char c = 0;
    ASSERT_EQ(stream_read(54, 10, &c, 1, msg), st_ok);
    EXPECT_EQ(c, 'Z');
    ASSERT_EQ(close_unit(54, false, msg), st_ok);
}

TEST_F(IoDir, FailedWriteKeepsTheUnitOpen) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(open_unit(51, "/dev/full", opts("old"), msg), st_ok) << msg;
    ASSERT_EQ(write_line(51, "lost", msg), st_ok);  // still in the buffer
    EXPECT_EQ(flush_unit(51, msg), ENOSPC);
    EXPECT_NE(msg.find("/dev/full"), std::string::npos);
    EXPECT_EQ(close_unit(51, false, msg), ENOSPC);
    EXPECT_TRUE(is_open(51));  // a later close may try again
    EXPECT_EQ(close_all_units(msg), ENOSPC);
    EXPECT_FALSE(is_open(51));
}

// Writes go out when the buffer does: a write the system refuses comes to light at whatever
// operation sends the buffer out, which returns the error and leaves the unit marked.
TEST_F(IoDir, FailedWriteSurfacesAtEachOperationThatSendsTheBuffer) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    struct Case {
        const char* what;
        std::function<int(std::string&)> op;
    };
    const Case cases[] = {
        {"flush", [](std::string& m) { return flush_unit(51, m); }},
        {"rewind", [](std::string& m) { return rewind_unit(51, m); }},
        {"close", [](std::string& m) { return close_unit(51, false, m); }},
        {"flush of every unit", [](std::string& m) {
             std::int32_t unit = 0;
             const int s = flush_all_units(unit, m);
             return unit == 51 ? s : -100;
         }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(open_unit(51, "/dev/full", opts("old"), msg), st_ok) << msg;
        ASSERT_EQ(write_line(51, "lost", msg), st_ok) << c.what;  // still in the buffer
        EXPECT_EQ(write_failure(51), st_ok) << c.what;
        EXPECT_EQ(c.op(msg), ENOSPC) << c.what;
        EXPECT_EQ(msg, "Write failed on unit 51 (file /dev/full): No space left on device") << c.what;
        std::string text;
        EXPECT_EQ(write_failure(51, &text), ENOSPC) << c.what;
        EXPECT_EQ(text, msg) << c.what;
        // Still marked after the data were given up on in a second failing operation.
        EXPECT_EQ(rewind_unit(51, msg), ENOSPC) << c.what;
        std::int32_t unit = 0;
        EXPECT_EQ(flush_all_units(unit, msg), ENOSPC) << c.what;
        EXPECT_EQ(unit, 51) << c.what;
        EXPECT_TRUE(is_open(51)) << c.what;
        EXPECT_EQ(discard_unit(51, false, msg), st_ok) << c.what;
        EXPECT_FALSE(is_open(51)) << c.what;
        EXPECT_EQ(write_failure(51), st_ok) << c.what;
    }
}

// A file that grows past the process's file-size limit (a full disk as a user meets it): the
// buffered lines fail at the rewind, and the file given up on keeps the bytes that reached it.
TEST_F(IoDir, FileOverTheSizeLimitFailsAtTheRewindAndKeepsWhatReachedIt) {
    const std::string f = at("limited.txt");
    EXPECT_EXIT(
        {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit cap{};
            cap.rlim_cur = cap.rlim_max = 8192;
            if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) std::exit(9);
            std::string m;
            if (open_unit(51, f, opts("new"), m) != st_ok) std::exit(9);
            const std::string line(99, 'x');
            for (int i = 0; i < 120; ++i)
                if (write_line(51, line, m) != st_ok) std::exit(10);
            if (rewind_unit(51, m) != EFBIG || write_failure(51) != EFBIG) std::exit(11);
            std::int32_t unit = 0;
            if (flush_all_units(unit, m) != EFBIG || unit != 51) std::exit(12);
            if (discard_unit(51, false, m) != st_ok || is_open(51)) std::exit(13);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(fs::file_size(f), 8192u);
}
