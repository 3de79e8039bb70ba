// Counted array records of tagged sequential files on sequential and stream units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "headerarray/counted_records.hpp"
#include "headerarray/ha_test_util.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_array1.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

// Writes arrays as runs of counted records, reads them back and checks both the raw record heads
// and the stored elements. A record holds an optional four-byte fill, then three 32-bit integers
// (records left, total, count), then its values. The first fixture runs its tests on a sequential
// and on a stream unit through the writers themselves; the second builds sequential files byte by
// byte, so that one record can be damaged or made uneven. Readers take arrays in the order they
// were written, so each test must keep its reads in step with its writes. Stops are checked in
// child processes, by exit code and report text.
constexpr std::string_view blanks4 = "    ";

// The parameter is the access mode. A file must be reopened in the mode it was written in, which
// open_as ensures by taking the mode from the parameter both times.
struct CountedFile : ha_test::HaFile, ::testing::WithParamInterface<vtio::Access> {
    std::string err, tf = "    ";
    void open_as(const char* status) {
        vtio::OpenOptions o = opts(status);
        o.access = GetParam();
        // A failed assertion leaves just this helper, not the calling test, which then runs on
        // with the unit not open.
        ASSERT_EQ(vtio::open_unit(unit, path.string(), o, msg), 0) << msg;
    }
    void reopen() {
        vtio::close_unit(unit, false, msg);
        open_as("old");
    }
    // (records left, total, count) of every record, read back raw.
    std::vector<std::array<std::int32_t, 3>> heads(std::size_t fill) {
        // Reading starts at the first record whatever was written before, so the caller need not
        // close or rewind.
        reopen();
        std::vector<std::array<std::int32_t, 3>> out;
        std::string rec;
        // Any nonzero result ends the loop, a read error as well as the end of the file. A broken
        // file therefore shows up as missing entries in the list.
        while (counted_records::read_any_record(unit, rec, msg) == 0) {
            std::array<std::int32_t, 3> h;
            // Skips the fill, 4 bytes or 0, to reach the three counts. The record must hold at
            // least fill + 12 bytes, which is not checked here.
            std::memcpy(h.data(), rec.data() + fill, 12);
            out.push_back(h);
        }
        // The unit now stands at the end; reopening lets the caller read the same arrays again
        // from the start.
        reopen();
        return out;
    }
};

// Elements run from 1 and hold three times their index, so a value tells which element it came
// from: a(5) is 15 and a(20000) is 60000.
vt::array1<std::int32_t> iota(std::int32_t n) {
    vt::array1<std::int32_t> a(n);
    for (std::int32_t i = 1; i <= n; ++i) a(i) = i * 3;
    return a;
}

TEST_P(CountedFile, IntegersSplitIntoRecordsAndReadBack) {
    open_as("replace");
    auto a = iota(20000);
    wr1i1b(unit, 20000, a, 1, 20000, 8000, blanks4, err);
    using H = std::array<std::int32_t, 3>;
    // The size of 8000 counts four-byte words. Fill and counts take 4 of them and leave 7996
    // values, so 20000 splits into 7996 + 7996 + 4008. Records left includes the record itself, so
    // the last one says 1.
    EXPECT_EQ(heads(4), (std::vector<H>{{3, 20000, 7996}, {2, 20000, 7996}, {1, 20000, 4008}}));
    vt::array1<std::int32_t> b(20005, -1);
    std::int32_t total = 0;
    // Storing from element 3 puts the 20000 values in 3 to 20002. The elements on either side keep
    // their -1, which shows a write outside that range.
    r1i1bd(unit, 20005, "MMX", b, 3, total, blanks4, tf, err);
    EXPECT_EQ(total, 20000);
    EXPECT_EQ(b(1), -1);
    EXPECT_EQ(b(3), 3);
    EXPECT_EQ(b(20002), 60000);
    EXPECT_EQ(b(20003), -1);
}

TEST_P(CountedFile, EveryKindRoundTrips) {
    open_as("replace");
    vt::array1<float> r{1.5f, -2.25f, 0.0f, 7.0f, 9.5f};
    vt::array1<std::int32_t> n = iota(10);
    // The fourth string is longer than the 8 characters stored for each, so it comes back cut to
    // "a much t"; the empty one must come back empty.
    vt::array1<std::string> s{"alpha", "beta", "", "a much too long string", "x"};
    // Start 2 and count 4 select elements 2 to 5, so the array read back begins with -2.25 and
    // ends with 9.5.
    wr1r1b(unit, 5, r, 2, 4, 10, blanks4, err);   // 6 per record: one record
    wr1r1(unit, 5, r, 1, 5, 5, err);              // 2 per record
    wr1i1(unit, 10, n, 1, 10, 4, err);            // 1 per record
    wr1c1(unit, 5, s, 8, 1, 5, 19, err);          // 2 strings per record
    // For strings the size counts characters, with each control field counted as one. Here 20 less
    // 4, and without fill 19 less 3, leave 16, which is two strings of 8; five strings need three
    // records.
    wr1c1b(unit, 5, s, 8, 1, 5, 20, blanks4, err);
    wr1i1b(unit, 10, n, 1, 10, 8000, blanks4, err);
    reopen();
    std::int32_t total = 0;
    vt::array1<float> r2(5, 0.0f);
    r1r1bd(unit, 5, "MMR", r2, 1, total, blanks4, tf, err);
    EXPECT_EQ(total, 4);
    EXPECT_EQ(r2(1), -2.25f);
    EXPECT_EQ(r2(4), 9.5f);
    rd1r1(unit, 5, r2, 1, total, err);
    EXPECT_EQ(total, 5);
    // Element 5 was still 0 after the four-value read, so 9.5 can come only from this second
    // array.
    EXPECT_EQ(r2(5), 9.5f);
    vt::array1<std::int32_t> n2(10, 0);
    rd1i1(unit, 10, n2, 1, total, err);
    EXPECT_EQ(n2.vec(), n.vec());
    vt::array1<std::string> s2(5);
    rd1c1(unit, 5, s2, 8, 1, total, err);
    EXPECT_EQ(s2.vec(), (std::vector<std::string>{"alpha", "beta", "", "a much t", "x"}));
    // Clears what the previous read left; otherwise the same strings would pass the check even if
    // nothing were read. The integers are cleared below for the same reason.
    s2.assign(5, "?");
    r1c1bd(unit, 5, "MMS", s2, 8, 1, total, blanks4, tf, err);
    EXPECT_EQ(s2(4), "a much t");
    n2.assign(10, 0);
    rd1i1b(unit, 10, n2, 1, total, blanks4, tf, err);
    EXPECT_EQ(n2.vec(), n.vec());
}

// Hundreds of records (more than one batch of gathered writes), read back into arrays with room
// for all and for part of them; a record longer than its count says gives only its count.
TEST_P(CountedFile, ManyRecordsAndRoomAndLongRecords) {
    open_as("replace");
    const auto n = iota(601);
    wr1i1(unit, 601, n, 1, 601, 5, err);  // two values per record: 301 records
    std::vector<float> r(1000);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = 0.5f * static_cast<float>(i);
    wr1r1(unit, 1000, std::span<const float>(r), 1, 1000, 4, err);  // one per record
    reopen();
    vt::array1<std::int32_t> back(700, -7);
    std::int32_t total = 0;
    rd1i1(unit, 700, back, 1, total, err);
    EXPECT_EQ(total, 601);
    EXPECT_EQ(std::vector<std::int32_t>(back.vec().begin(), back.vec().begin() + 601), n.vec());
    EXPECT_EQ(back(602), -7);
    std::vector<float> part(300, -1.0f);
    // The size argument says 1000 but the span holds 300. The reader reports the full total and
    // stores just what fits. Passing 300 as the size would instead be a room error, as in the
    // fault cases further down.
    rd1r1(unit, 1000, std::span<float>(part), 1, total, err);
    EXPECT_EQ(total, 1000);
    EXPECT_EQ(part, std::vector<float>(r.begin(), r.begin() + 300));
    // krec 1, total 2, count 2, and three values
    vtio::close_unit(unit, false, msg);
    open_as("replace");
    const std::int32_t rec[6] = {1, 2, 2, 11, 22, 33};
    std::int32_t len = sizeof rec;
    // A stream unit gets the record with its length, 24, before and after the payload. The
    // sequential branch below hands over the payload alone.
    std::string bytes(reinterpret_cast<const char*>(&len), 4);
    bytes.append(reinterpret_cast<const char*>(rec), sizeof rec);
    bytes.append(reinterpret_cast<const char*>(&len), 4);
    const bool stream = GetParam() == vtio::Access::stream;
    ASSERT_EQ(stream ? vtio::stream_write(unit, 0, bytes.data(), bytes.size(), msg)
                     : vtio::write_record(unit, rec, sizeof rec, msg),
              0)
        << msg;
    reopen();
    // The record carries three values but counts two, so the third element must keep its -1 and
    // not become 33.
    vt::array1<std::int32_t> three(3, -1);
    rd1i1(unit, 3, three, 1, total, err);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(three.vec(), (std::vector<std::int32_t>{11, 22, -1}));
}

TEST_P(CountedFile, EmptyArrayIsOneRecordEvenAtCapacityOne) {
    open_as("replace");
    vt::array1<std::int32_t> a(1, 9);
    wr1i1(unit, 1, a, 1, 0, 4, err);  // capacity of exactly one element
    using H = std::array<std::int32_t, 3>;
    // An array without elements still takes one record, with one record left and a total and count
    // of 0, so a reader finds something to consume.
    EXPECT_EQ(heads(0), (std::vector<H>{{1, 0, 0}}));
    // Starts nonzero, so that the 0 expected below proves the reader set it.
    std::int32_t total = 5;
    rd1i1(unit, 1, a, 1, total, err);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(a(1), 9);
}

TEST_P(CountedFile, StringsOfTwelveFill2499PerRecord) {
    open_as("replace");
    vt::array1<std::string> s(5000, "elem");
    wr1c1b(unit, 5000, s, 12, 1, 5000, 30000, blanks4, err);
    using H = std::array<std::int32_t, 3>;
    // 30000 less the four control fields is 29996, which holds 2499 strings of 12 with 8
    // characters over. Two such records take 4998 strings and leave 2 for the third.
    EXPECT_EQ(heads(4), (std::vector<H>{{3, 5000, 2499}, {2, 5000, 2499}, {1, 5000, 2}}));
}

TEST_P(CountedFile, SkarbSkipsWholeArrays) {
    open_as("replace");
    auto a = iota(20);
    wr1i1b(unit, 20, a, 1, 20, 9, blanks4, err);  // 4 records
    wr1i1b(unit, 20, a, 1, 3, 8000, blanks4, err);
    wr1i1b(unit, 20, a, 5, 2, 8000, blanks4, err);
    const std::int64_t end = vtio::stream_position(unit);
    reopen();
    // Skips by array, not by record: the first array takes four records and the second takes one,
    // so five records are passed.
    skarb(unit, 2, blanks4, tf, err);
    if (GetParam() == vtio::Access::stream) {
        // The third array is one record of 32 bytes: fill 4, counts 12, two values 8, and two
        // lengths 8. The position must be where that record starts.
        EXPECT_EQ(vtio::stream_position(unit), end - (4 + 12 + 8 + 8));
    }
    vt::array1<std::int32_t> b(2, 0);
    std::int32_t total = 0;
    rd1i1b(unit, 2, b, 1, total, blanks4, tf, err);
    // The third array was written from element 5, whose value is 15; any other number means the
    // skip stopped at the wrong record.
    EXPECT_EQ(b(1), 15);
}

TEST_P(CountedFile, FaultsStopWithTheirReports) {
    struct Case { const char* what; int code; const char* text; };
    // The two room cases read 100 values into 50 elements through different readers, which report
    // the same fault in different words. The two fill cases do likewise with a fill of XXXX where
    // blanks are expected.
    const Case cases[] = {
        {"room-incpar", 4, "Parameter problem with 'MMX'(.|\n)*should be at least 100"},
        {"room-coded", 4, "value 100  should not have been greater than 50"},
        {"fill-reader", 4, "Unequal character variables(.|\n)*'XXXX'"},
        {"fill-skarb", 1, "SKARB(.|\n)*Header Corrupted: Non blank at start:XXXX"},
        {"v3-on-sequential", 4, "V3-Header not allowed on 4B file"},
    };
    for (const Case& c : cases) {
        // On a stream unit a records-left field of -1 announces eight-byte counters and is
        // accepted, so this stop exists just for sequential units.
        if (std::string(c.what) == "v3-on-sequential" && GetParam() == vtio::Access::stream) continue;
        // The statement runs in a child process, so its stop does not end the test run. A child
        // that returns without stopping fails the case.
        EXPECT_EXIT(
            ([&] {
                // The expected text is matched against the child's standard error, so the report
                // has to be sent there.
                vt_test::terminal_to_stderr();
                open_as("replace");
                auto a = iota(100);
                const std::string w = c.what;
                wr1i1b(unit, 100, a, 1, 100, 8000, w.starts_with("fill") ? "XXXX" : "    ", err);
                if (w == "v3-on-sequential") {
                    // Adds a record with blank fill and -1 as records left behind the good array.
                    // Skipping two arrays passes the first and meets this mark at the start of the
                    // second.
                    std::string rec = "    ";
                    std::int32_t m1 = -1;
                    rec.append(reinterpret_cast<const char*>(&m1), 4);
                    counted_records::write_any_record(unit, rec, msg);
                }
                reopen();
                vt::array1<std::int32_t> b(50);
                std::int32_t total = 0;
                if (w == "room-incpar") r1i1bd(unit, 50, "MMX", b, 1, total, blanks4, tf, err);
                if (w == "room-coded" || w == "fill-reader") rd1i1b(unit, 50, b, 1, total, blanks4, tf, err);
                if (w == "fill-skarb") skarb(unit, 1, blanks4, tf, err);
                if (w == "v3-on-sequential") skarb(unit, 2, blanks4, tf, err);
            }()),
            ::testing::ExitedWithCode(c.code), c.text)
            << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, CountedFile, ::testing::Values(vtio::Access::sequential, vtio::Access::stream),
                         [](const auto& p) {
                             return std::string(p.param == vtio::Access::stream ? "stream" : "sequential");
                         });

// Counted records of integers on a sequential unit, laid out byte by byte: record k holds
// counts[k] values (value i is 7i + 1) after the fill and its three counts; `extra` bytes follow
// the values of record `longer`.
struct SequentialCounts : ha_test::HaFile {
    std::string err, tf = "    ";
    struct Layout {
        std::string bytes;
        std::vector<std::size_t> starts;  // byte offset of each record
        std::vector<std::int32_t> values;
    };
    static Layout layout(std::string_view fill, std::vector<std::int32_t> counts, std::size_t longer = SIZE_MAX,
                         std::size_t extra = 0) {
        // The total is summed from the counts first, since each record carries it. Extra bytes are
        // in neither total nor count, but they do lengthen the record.
        Layout l;
        std::int32_t total = 0;
        for (std::int32_t c : counts) total += c;
        const auto put = [&](std::string& b, std::int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
        for (std::size_t k = 0; k < counts.size(); ++k) {
            std::string rec(fill);
            put(rec, static_cast<std::int32_t>(counts.size() - k));
            put(rec, total);
            put(rec, counts[k]);
            for (std::int32_t i = 0; i < counts[k]; ++i) {
                // The index is the number of values so far across all records, so the sequence 1,
                // 8, 15 runs on over record borders and a lost or repeated record shifts it.
                l.values.push_back(7 * static_cast<std::int32_t>(l.values.size()) + 1);
                put(rec, l.values.back());
            }
            // With the default of SIZE_MAX no index matches, and no record is lengthened.
            if (k == longer) rec.append(extra, 'x');
            // Taken before the leading length is added, so an offset points at that length and the
            // payload begins 4 bytes later.
            l.starts.push_back(l.bytes.size());
            put(l.bytes, static_cast<std::int32_t>(rec.size()));
            l.bytes += rec;
            put(l.bytes, static_cast<std::int32_t>(rec.size()));
        }
        return l;
    }
    // 101 records of integers as wr1i1b writes 100,000 of them with records of 1000 bytes.
    static std::vector<std::int32_t> full_counts() {
        // A size of 1000 less the fill and three counts leaves 996 values; 100 records hold 99600,
        // and the last holds the other 400.
        std::vector<std::int32_t> c(100, 996);
        c.push_back(400);
        return c;
    }
    void open_sequential(const std::string& bytes) {
        { std::ofstream(path, std::ios::binary) << bytes; }
        vtio::OpenOptions o = opts("old");
        o.access = vtio::Access::sequential;
        ASSERT_EQ(vtio::open_unit(unit, path.string(), o, msg), 0) << msg;
    }
};

// The records after the first are read in batches of 2, 16, 128 and then 256 records; the values read are
// those of the one-record reader, also where a record is not as the batch expects: one longer
// than its count, one less full than the others, an array that holds only part of the values;
// with and without fill. The unit ends just after the array.
TEST_F(SequentialCounts, RecordsReadInBatchesStoreWhatTheyHold) {
    std::vector<std::int32_t> uneven = full_counts();
    // The total written in every head falls with it, from 100000 to 99504, so the file stays
    // consistent and differs just in how full this record is.
    uneven[50] = 500;
    struct Case {
        const char* what;
        std::string_view fill;
        std::vector<std::int32_t> counts;
        std::size_t longer;
        std::int32_t room;  // elements of the caller's array
    };
    const Case cases[] = {
        {"as written", blanks4, full_counts(), SIZE_MAX, 100005},
        {"a record longer than its count", blanks4, full_counts(), 40, 100005},
        {"a record less full", blanks4, uneven, SIZE_MAX, 100005},
        {"an array with room for part", blanks4, full_counts(), SIZE_MAX, 50000},
        {"no fill", "", full_counts(), SIZE_MAX, 100005},
        {"no fill, a record longer than its count", "", full_counts(), 62, 100005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Layout f = layout(c.fill, c.counts, c.longer, 12);
        // The array stands in the file twice. The second pass reads correctly only if the first
        // consumed exactly its own records, however many the batches fetched.
        open_sequential(f.bytes + f.bytes);
        for (int copy = 0; copy < 2; ++copy) {
            vt::array1<std::int32_t> back(c.room, -1);
            std::int32_t total = 0;
            // The size passed stays 100005 even where the array has 50000 elements, so that
            // storing is cut to the array rather than stopped by the room check.
            if (c.fill.empty()) rd1i1(unit, 100005, std::span<std::int32_t>(back.data(), back.size()), 3, total, err);
            else rd1i1b(unit, 100005, back, 3, total, blanks4, tf, err);
            ASSERT_EQ(total, static_cast<std::int32_t>(f.values.size()));
            EXPECT_EQ(back(1), -1);
            EXPECT_EQ(back(2), -1);
            // Storing starts at element 3, so two elements are lost to the front: room 100005
            // takes all 100000 values, room 50000 takes 49998.
            const std::size_t stored = std::min<std::size_t>(f.values.size(), static_cast<std::size_t>(c.room - 2));
            EXPECT_TRUE(std::equal(f.values.begin(), f.values.begin() + static_cast<std::ptrdiff_t>(stored),
                                   back.data() + 2))
                << "copy " << copy;
            // Checks the elements behind the last stored value, 100003 to 100005 for a full array;
            // with room for part there are none. The assertion stops at the first wrong one.
            for (std::int32_t i = static_cast<std::int32_t>(stored) + 3; i <= c.room; ++i) ASSERT_EQ(back(i), -1) << i;
        }
        // Positions count from 1, so the place after both copies is their size plus 1.
        EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(2 * f.bytes.size()) + 1);
        vtio::close_unit(unit, false, msg);
    }
    // The writer lays records out as above.
    const Layout f = layout(blanks4, full_counts());
    vtio::OpenOptions o = opts("replace");
    o.access = vtio::Access::sequential;
    ASSERT_EQ(vtio::open_unit(unit, path.string(), o, msg), 0) << msg;
    vt::array1<std::int32_t> a(100000);
    for (std::int32_t i = 1; i <= 100000; ++i) a(i) = f.values[static_cast<std::size_t>(i - 1)];
    wr1i1b(unit, 100000, a, 1, 100000, 1000, blanks4, err);
    // Compared as a truth value, so a mismatch does not print two strings of some 400,000 bytes.
    EXPECT_TRUE(written() == f.bytes);
}

// A damaged record in the middle of a batch, at its first or last record (after the first record
// come batches of 2, 16 and 128: records 1-2, 3-18 and 19 on), or a file cut there:
// the reader stops with the report the one-record reader gives for that record.
TEST_F(SequentialCounts, DamageInABatchStopsAsBefore) {
    const Layout good = layout(blanks4, full_counts());
    // Returns a damaged copy and leaves the good bytes alone. The offset counts within the
    // payload: 4 is records left, 8 the total, 12 the count.
    const auto field = [&](std::size_t k, std::size_t at, std::int32_t v) {
        std::string b = good.bytes;
        std::memcpy(b.data() + good.starts[k] + 4 + at, &v, 4);
        return b;
    };
    // The trailing length is the 4 bytes before the next record, so this cannot be used for the
    // last record.
    const auto trail = [&](std::size_t k) { return good.starts[k + 1] - 4; };
    std::string bad_trail = good.bytes;
    // A full record is 4000 bytes, hexadecimal FA0. Setting the low byte to 1 makes it F01, or
    // 3841, which no longer equals the leading length.
    bad_trail[trail(40)] = 1;
    std::string bad_fill = good.bytes;
    bad_fill.replace(good.starts[40] + 4, 4, "XXXX");
    struct Case {
        const char* what;
        std::string bytes;
        int code;
        const char* text;
    };
    // Records count from 0. A count of 997 asks for one value more than the 4000-byte record
    // holds. Cutting the file inside record 19's length and exactly before it gives different
    // reports, since the second leaves no part of a record behind.
    const Case cases[] = {
        {"trailing length in a batch", bad_trail, 1, "IOSTAT value is 5017(.|\n)*ROUTINE:R1I1BD"},
        {"records left in a batch", field(40, 4, 99), 4, "TYPE: 2  POSITION: 230"},
        {"fill in a batch", bad_fill, 4, "Unequal character variables(.|\n)*'XXXX'"},
        {"total at a batch's first record", field(19, 8, 99999), 4, "99999 and 100000(.|\n)*TYPE: 4  POSITION: 250"},
        {"count beyond the record at a batch's last record", field(18, 12, 997), 1, "IOSTAT value is 5016(.|\n)*ROUTINE:R1I1BD"},
        {"negative count in a batch", field(40, 12, -1), 4, "TYPE: 1  POSITION: 210"},
        {"file cut inside a record of a batch", good.bytes.substr(0, good.starts[40] + 100), 1, "IOSTAT value is 5017(.|\n)*ROUTINE:R1I1BD"},
        {"file cut inside a length at a batch's first record", good.bytes.substr(0, good.starts[19] + 2), 1,
         "IOSTAT value is 5017(.|\n)*ROUTINE:R1I1BD"},
        {"file ends after a batch", good.bytes.substr(0, good.starts[19]), 1, "read statement from unit number 61(.|\n)*ROUTINE:R1I1BD"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            ([&] {
                vt_test::terminal_to_stderr();
                open_sequential(c.bytes);
                vt::array1<std::int32_t> back(100000);
                std::int32_t total = 0;
                r1i1bd(unit, 100000, "MMX", back, 1, total, blanks4, tf, err);
                // Reached only if the reader accepted the damage; 0 is none of the expected codes,
                // so the case fails.
                std::exit(0);
            }()),
            ::testing::ExitedWithCode(c.code), c.text)
            << c.what;
    }
}

using StreamOnly = ha_test::HaFile;

// The four-byte words go in before the eight-byte ones, against the order of the parameters.
void put_record(std::int32_t unit, std::string_view fill, std::vector<std::int64_t> words8,
                std::vector<std::int32_t> words4) {
    std::string rec(fill), msg;
    for (std::int32_t w : words4) rec.append(reinterpret_cast<const char*>(&w), 4);
    for (std::int64_t w : words8) rec.append(reinterpret_cast<const char*>(&w), 8);
    counted_records::write_any_record(unit, rec, msg);
}

TEST_F(StreamOnly, SkarbAcceptsEightByteCountersOnStream) {
    open_new();
    // The -1 in the records-left place says that the records after it count in eight bytes. The
    // next three count down 3, 2, 1 and end the array.
    put_record(unit, blanks4, {}, {-1, 0, 0});
    put_record(unit, blanks4, {3}, {});
    put_record(unit, blanks4, {2}, {});
    put_record(unit, blanks4, {1}, {});
    // An ordinary array of one value follows. Reading 77 shows that the skip took the mark and its
    // three records as one array and stopped there.
    put_record(unit, blanks4, {}, {1, 1, 1, 77});
    open_with(written());
    std::string tf = "    ", err;
    skarb(unit, 1, blanks4, tf, err);
    vt::array1<std::int32_t> b(1, 0);
    std::int32_t total = 0;
    rd1i1b(unit, 1, b, 1, total, blanks4, tf, err);
    EXPECT_EQ(b(1), 77);
}

TEST_F(StreamOnly, XmrcbdReadsStringsAndChecksLengths) {
    open_new();
    vt::array1<std::string> s{"ha", "4b", "xy"};
    std::string err, tf = "    ";
    wr1c1b(unit, 3, s, 2, 1, 3, 10, blanks4, err);  // 3 records of 2 strings, 2, 1
    open_with(written());
    vt::array1<std::string> r(3, "?");
    std::int32_t total = 0;
    // The strings have 4 characters in memory and 2 in the file. The longer room is accepted, and
    // they come back equal to the originals.
    xmrcbd(unit, 3, "MMS", r, 4, 1, 2, total, blanks4, tf, err);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(r.vec(), s.vec());
    EXPECT_EQ(vtio::stream_position(unit), vtio::file_size(unit) + 1);
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            vtio::rewind_unit(unit, msg);
            // With 1 character in memory for strings of 2 the reader must stop, naming both
            // lengths, rather than cut them.
            xmrcbd(unit, 3, "MMS", r, 1, 1, 2, total, blanks4, tf, err);
        }()),
        ::testing::ExitedWithCode(1), "LENTOREAD = 2(.|\n)*LEN\\(ARR\\(1\\)\\) = 1");
}

}  // namespace
