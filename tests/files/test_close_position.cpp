// Closing with retries and end actions, positioning of each access kind, status reports.
#include <filesystem>

#include "files/close_position.hpp"
#include "files_fixture.hpp"
#include "platform/record_io.hpp"
#include "tests/support/death_helpers.hpp"

namespace fs = std::filesystem;
using ClosePosition = FilesTest;

namespace {

// Opens real files on units from vtunit, closes or positions them, and then checks the file on
// disk, the state of the unit and the text collected in out. Calls that must end the run are made
// inside EXPECT_EXIT with the terminal text sent to stderr; the exit with 99 behind them shows a
// call that returned instead. Failures come from two sources: scripted_close, which refuses as
// many closes as SeamGuard was given, and /dev/full, where buffered data fail when they go out.
// Closing a file and giving its unit number back are separate steps, and the number may be given
// back only after the close.
std::int32_t open_new(const std::string& name, vtio::Access acc, vtio::Form form, const char* status = "replace") {
    std::string e, msg;
    std::int32_t u = 0;
    vtunit("new", u, e);
    vtio::OpenOptions o;
    o.status = status;
    o.access = acc;
    o.form = form;
    // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
    EXPECT_EQ(vtio::open_unit(u, name, o, msg), 0) << msg;
    return u;
}

// Held outside the guard because the close function is a plain function without an object:
// SeamGuard sets the number and scripted_close counts it down.
int refusals_left = 0;
// While refusals remain it returns status 13 and leaves the unit open; after that it passes the
// call on. With one refusal the first try fails and the second closes the file.
int scripted_close(std::int32_t unit, bool del, std::string& msg) {
    if (refusals_left > 0) {
        --refusals_left;
        msg = "file is busy";
        return 13;
    }
    return vtio::close_unit(unit, del, msg);
}

// Installs scripted_close for one scope. The destructor takes it out again, also when an assertion
// leaves the test early, so that later closes are real ones.
struct SeamGuard {
    explicit SeamGuard(int refusals) {
        refusals_left = refusals;
        close_seam::set_close_function(scripted_close);
    }
    ~SeamGuard() { close_seam::set_close_function(nullptr); }
};

std::string slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(ClosePosition, KeepDeleteAndTemporaryCopy) {
    struct Case { const char* status; bool tempcopy; bool exists_after; };
    // In the third case the mark as temporary copy outweighs the status: the file goes at closing
    // although the status says keep.
    const Case cases[] = {{"keep", false, true}, {"delete", false, false}, {"keep", true, false}};
    int i = 0;
    for (const auto& c : cases) {
        const std::string name = path("f" + std::to_string(i++));
        std::int32_t u = open_new(name, vtio::Access::sequential, vtio::Form::formatted);
        std::string e, tc;
        if (c.tempcopy) vtuni2("tempcopy", u, tc, e);
        clfile(u, c.status, e);
        EXPECT_TRUE(e.empty()) << e;
        EXPECT_FALSE(vtio::is_open(u));
        EXPECT_EQ(fs::exists(name), c.exists_after) << c.status << c.tempcopy;
        std::int32_t q = u;
        vtuni2("tempc?", q, tc, e);
        EXPECT_EQ(tc, "n");  // closing clears the mark, the unit stays handed out
        // Unit numbers start at 51, so unit 51 has entry 0.
        EXPECT_TRUE(vtbas1_variables::unitalloc[static_cast<std::size_t>(u - 51)]);
        vtunit("end", u, e);
    }
    EXPECT_EQ(out.text(), "");
}

TEST_F(ClosePosition, EachAccessKindClosesKeepingItsData) {
    std::string e, msg;
    const std::int32_t v = 42;
    std::int32_t u = 0;
    vtunit("new", u, e);
    // Opened by hand because open_new has no parameter for the record length, which direct access
    // needs.
    vtio::OpenOptions o;
    o.status = "replace";
    o.access = vtio::Access::direct;
    o.form = vtio::Form::unformatted;
    o.recl = 4;
    ASSERT_EQ(vtio::open_unit(u, path("d.bin"), o, msg), 0) << msg;
    // With records of 4 bytes, record 2 takes bytes 5 to 8, so the file is 8 bytes long although
    // record 1 was not written.
    vtio::direct_write(u, 2, &v, 4, msg);
    clfile(u, "keep", e);  // a direct-access file cannot be rewound, so not clseq
    EXPECT_TRUE(e.empty()) << e;
    EXPECT_EQ(fs::file_size(path("d.bin")), 8u);

    std::int32_t w = open_new(path("s.bin"), vtio::Access::stream, vtio::Form::unformatted);
    vtio::stream_write(w, 0, &v, 4, msg);
    clseq(w, "keep", e);
    EXPECT_EQ(fs::file_size(path("s.bin")), 4u);
    EXPECT_TRUE(e.empty()) << e;
}

TEST_F(ClosePosition, WrongStatusCase) {
    // With no earlier error, a status in the wrong case is itself fatal.
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::int32_t u = open_new(path("k"), vtio::Access::sequential, vtio::Form::formatted);
            std::string e;
            clfile(u, "KEEP", e);
            std::exit(99);
        }()),
        ::testing::ExitedWithCode(4), "Status must be lowercase 'keep' or 'delete'(.|\n)*E-Unexpected status");

    // already failing: the file is kept after the two explanation lines
    std::int32_t u = open_new(path("k"), vtio::Access::sequential, vtio::Form::formatted);
    // Text in e on entry means that a stop is under way. clfile then explains itself and goes on,
    // and the file is kept although the word was Delete.
    std::string e = "E-Something failed";
    clfile(u, "Delete", e);
    EXPECT_FALSE(vtio::is_open(u));
    EXPECT_TRUE(fs::exists(path("k")));
    EXPECT_EQ(out.text(),
              "  (In subroutine CLFILE,\n"
              "   status set to 'keep' for file in fatal error situation.)\n");
}

TEST_F(ClosePosition, RetriesThenSucceeds) {
    // One refusal, so the second try succeeds and the message counts it as ThisTry=2.
    SeamGuard g(1);
    std::int32_t u = open_new(path("r"), vtio::Access::sequential, vtio::Form::formatted);
    std::string e;
    clfile(u, "keep", e);
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(out.text(), "  [CLFILE. Success with ThisTry=2. UNIT=51.]\n");
}

TEST_F(ClosePosition, FourRefusals) {
    std::int32_t u = open_new(path("r"), vtio::Access::sequential, vtio::Form::formatted);
    {
        // Four refusals use up the tries of clfile; one more try would have reached the real close
        // and succeeded.
        SeamGuard g(4);
        std::string e;
        clfile(u, "keep", e);
        EXPECT_EQ(e, "E-Error closing unit");
        EXPECT_NE(out.text().find("   ** ERROR closing file attached to unit number     51."), std::string::npos);
        EXPECT_NE(out.text().find("      (IOSTAT value is     13.)"), std::string::npos);
        EXPECT_NE(out.text().find("file is busy"), std::string::npos);
        // The failed close leaves the file attached, and the two closes further down depend on
        // that.
        EXPECT_TRUE(vtio::is_open(u));
    }
    {
        // during a fatal stop: quietly
        SeamGuard g(4);
        out.clear();
        // With an error already in e, the same four refusals go unreported.
        std::string e = "E-fatal";
        clfile(u, "keep", e);
        EXPECT_EQ(out.text(), "");
    }
    std::string e;
    clfile(u, "delete", e);
    EXPECT_FALSE(fs::exists(path("r")));
}

TEST_F(ClosePosition, ClseqRewindsClosesAndClearsFlag) {
    std::int32_t u = open_new(path("h"), vtio::Access::sequential, vtio::Form::formatted);
    std::string e, msg;
    vtio::write_line(u, "abc", msg);
    vtbas1_procedures::setvtishafile(u, true, e);
    clseq(u, "keep", e);
    EXPECT_TRUE(e.empty());
    EXPECT_FALSE(vtio::is_open(u));
    // Starts as true, so a getvtishafile that set nothing would fail the check.
    bool f = true;
    vtbas1_procedures::getvtishafile(u, f, e);
    EXPECT_FALSE(f);
    EXPECT_EQ(slurp(path("h")), "abc\n");
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::string e2;
            clseq(u, "keep", e2);  // nothing attached any more
            std::exit(99);
        }()),
        ::testing::ExitedWithCode(4), "E-No file connected to unit");
}

TEST_F(ClosePosition, EndOfFilePositioningAppends) {
    std::string e, msg;
    // formatted
    std::int32_t u = open_new(path("t.txt"), vtio::Access::sequential, vtio::Form::formatted);
    vtio::write_line(u, "one", msg);
    vtio::write_line(u, "two", msg);
    // Back at the start, so that the next line lands behind "two" only if endseq moves there.
    vtrew(u, e);
    bool ok = false;
    endseq(u, "Formatted", ok, e);
    EXPECT_TRUE(ok);
    vtio::write_line(u, "three", msg);
    clseq(u, "keep", e);
    EXPECT_EQ(slurp(path("t.txt")), "one\ntwo\nthree\n");

    // unformatted
    std::int32_t v = open_new(path("u.bin"), vtio::Access::sequential, vtio::Form::unformatted);
    const std::int32_t a = 7, b = 8;
    vtio::write_record(v, &a, 4, msg);
    vtrew(v, e);
    // The form is accepted in any mix of cases, unlike the status of clfile.
    endseq(v, "UNFORMATTED", ok, e);
    EXPECT_TRUE(ok);
    vtio::write_record(v, &b, 4, msg);
    vtrew(v, e);
    std::int32_t x = 0;
    std::size_t got = 0;
    EXPECT_EQ(vtio::read_record(v, &x, 4, got, msg), 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(vtio::read_record(v, &x, 4, got, msg), 0);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(vtio::read_record(v, &x, 4, got, msg), vtio::st_eof);
    clseq(v, "keep", e);
    // Two records of 4 + 4 + 4 bytes, the data having a length marker on both sides.
    EXPECT_EQ(fs::file_size(path("u.bin")), 24u);

    // empty unformatted file: at its start
    std::int32_t w = open_new(path("empty.bin"), vtio::Access::sequential, vtio::Form::unformatted);
    endseq(w, "unformatted", ok, e);
    EXPECT_TRUE(ok);
    clseq(w, "delete", e);
    EXPECT_TRUE(e.empty());
}

TEST_F(ClosePosition, HeaderFilePositioning) {
    std::string e, msg;
    // a stream file with one record: length markers around 4 bytes
    std::int32_t u = open_new(path("h.har"), vtio::Access::stream, vtio::Form::unformatted);
    const unsigned char rec[12] = {4, 0, 0, 0, 'A', 'B', 'C', 'D', 4, 0, 0, 0};
    vtio::stream_write(u, 0, rec, 12, msg);
    bool ok = false;
    endseq(u, "header", ok, e);
    EXPECT_TRUE(ok);
    // Positions count from 1, so the place behind 12 bytes is 13.
    EXPECT_EQ(vtio::stream_position(u), 13);
    clseq(u, "keep", e);

    // One byte is too short even for a length marker, yet endseq has to reach the end and report
    // success. The file is opened as old because replace would empty it.
    write_file("one.har", "x");
    std::int32_t v = open_new(path("one.har"), vtio::Access::stream, vtio::Form::unformatted, "old");
    endseq(v, "HEADER", ok, e);
    EXPECT_TRUE(ok);
    clseq(v, "keep", e);

    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::int32_t w = open_new(path("one.har"), vtio::Access::stream, vtio::Form::unformatted, "old");
            std::string e2;
            bool ok2 = false;
            endseq(w, "text", ok2, e2);
            std::exit(99);
        }()),
        ::testing::ExitedWithCode(1), "E-UNEXPECTED FILE TYPE");
}

TEST_F(ClosePosition, BackspaceRewindEndfile) {
    std::string e, msg;
    std::int32_t u = open_new(path("b.bin"), vtio::Access::sequential, vtio::Form::unformatted);
    for (std::int32_t i = 1; i <= 3; ++i) vtio::write_record(u, &i, 4, msg);
    vtbsp(u, 0, e);  // nothing
    // The position is behind record 3; two steps back go over records 3 and 2, so the next read
    // gives 2.
    vtbsp(u, 2, e);
    std::int32_t x = 0;
    std::size_t got = 0;
    ASSERT_EQ(vtio::read_record(u, &x, 4, got, msg), 0);
    EXPECT_EQ(x, 2);
    // The end of file is written right behind record 2 and cuts off record 3, so the reads below
    // find 1, 2 and then the end.
    vtwndf(u, e);
    EXPECT_TRUE(e.empty());
    vtrew(u, e);
    ASSERT_EQ(vtio::read_record(u, &x, 4, got, msg), 0);
    EXPECT_EQ(x, 1);
    ASSERT_EQ(vtio::read_record(u, &x, 4, got, msg), 0);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(vtio::read_record(u, &x, 4, got, msg), vtio::st_eof);
    EXPECT_TRUE(e.empty());
    clseq(u, "delete", e);

}

TEST_F(ClosePosition, StatusMessages) {
    struct Case { int ios; const char* iomsg; const char* text; };
    // The first five cases pass no message and get their text from the number alone; for 13 the
    // message handed in is shown.
    const Case cases[] = {
        {-1, "", "end-of-file condition occurred"},
        {-2, "", "end-of-record condition occurred (?nonadvancing read?)"},
        {5001, "", "Tried formatted or unf read from opposite file type"},
        {5008, "", "Tried to read past end-of-file record"},
        {5016, "", "Attempted to read more data than exists in a record"},
        {13, "Permission denied", "Permission denied"},
    };
    for (const auto& c : cases) {
        out.clear();
        vttios(c.ios, c.iomsg);
        EXPECT_EQ(out.text(), std::string(" \n %% Torvinal error message is:\n ") + c.text + "\n \n") << c.ios;
    }
    out.clear();
    vttios(0);
    EXPECT_EQ(out.text(), "");
    // A text waiting in iomsgstring is shown even when the status is 0.
    vtbas1_variables::iomsgstring = "open failed here";
    vttios(0);
    EXPECT_NE(out.text().find(" open failed here\n"), std::string::npos);
}

// A line that stays in the buffer of a unit on a device that takes nothing: the write fails
// only when the buffer goes out.
namespace {
std::int32_t unwritable_unit() {
    std::string e, msg;
    std::int32_t u = 0;
    vtunit("new", u, e);
    vtio::OpenOptions o;
    o.status = "old";
    EXPECT_EQ(vtio::open_unit(u, "/dev/full", o, msg), 0) << msg;
    // The result 0 shows that the line is still in the buffer. The tests below need the failure to
    // come later, at the rewind or close.
    EXPECT_EQ(vtio::write_line(u, "lost", msg), 0);
    return u;
}

// Counts occurrences that do not overlap. part must not be empty, because the search would then
// find the same place without end.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}
}  // namespace

TEST_F(ClosePosition, WriteFailingAtRewindOrCloseEndsTheRunAsAWriteError) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    struct Case {
        const char* what;
        void (*call)(std::int32_t unit, std::string& e);
        const char* caller;
    };
    // The third case names VTREW though clseq was called: it rewinds before it closes, and the
    // rewind is the first to send the buffer out.
    const Case cases[] = {
        {"rewind", [](std::int32_t u, std::string& e) { vtrew(u, e); }, "VTREW"},
        {"close keeping the file", [](std::int32_t u, std::string& e) { clfile(u, "keep", e); }, "CLFILE"},
        {"rewind before the close", [](std::int32_t u, std::string& e) { clseq(u, "keep", e); }, "VTREW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            ([&] {
                vt_test::terminal_to_stderr();
                const std::int32_t u = unwritable_unit();
                std::string e;
                c.call(u, e);
                std::exit(99);
            }()),
            ::testing::ExitedWithCode(1),
            std::string("   \\*\\* ERROR during write to unit number 51\\.\n      \\(IOSTAT value is 28\\.\\) \n"
                        "  Is the disk full\\?\n(.|\n)*"
                        " Write failed on unit 51 \\(file /dev/full\\): No space left on device\n(.|\n)*"
                        " \\(ERROR RETURN FROM ROUTINE:") +
                c.caller + "\\)\n \\(E-WRITE ERROR\\)\n \n  \\(The program terminated with an error\\.\\)\n");
    }
}

TEST_F(ClosePosition, WriteFailureIsReportedOnceWithoutRetries) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto r = [&] {
        const std::string log = path("stop.txt");
        EXPECT_EXIT(
            ([&] {
                // The messages have to be counted, not just matched, so stderr goes to a file that
                // is read once the child has ended. EXPECT_EXIT then sees no text, hence its empty
                // pattern.
                std::freopen(log.c_str(), "w", stderr);
                vt_test::terminal_to_stderr();
                const std::int32_t u = unwritable_unit();
                std::string e;
                clfile(u, "keep", e);
                std::exit(99);
            }()),
            ::testing::ExitedWithCode(1), "");
        return slurp(log);
    }();
    EXPECT_EQ(count(r, "** ERROR during write to unit number"), 1u) << r;
    EXPECT_EQ(count(r, "(The program terminated with an error.)"), 1u) << r;
    // Messages of the retry path must be absent, since the run ends at the failed write.
    EXPECT_EQ(r.find("ERROR closing file"), std::string::npos) << r;
    EXPECT_EQ(r.find("[CLFILE. Success"), std::string::npos) << r;
}

TEST_F(ClosePosition, DuringAStopDataThatCannotBeWrittenAreDroppedQuietly) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // (never "delete": that would remove the device)
    for (const char* e0 : {"E-fatal", ""}) {
        SCOPED_TRACE(e0);
        std::int32_t u = unwritable_unit();
        std::string e = e0;
        if (*e0 == '\0') vtsstp(true);  // a stop in progress, with a blank text
        clseq(u, "keep", e);
        EXPECT_FALSE(vtio::is_open(u));
        EXPECT_EQ(e, e0);
        EXPECT_EQ(out.text(), "");
        vtunit("end", u, e);
        EXPECT_FALSE(vtbas1_variables::unitalloc[static_cast<std::size_t>(u - 51)]);
    }
}

TEST_F(ClosePosition, AUnitWhoseFileIsStillOpenStaysHandedOut) {
    std::int32_t u = open_new(path("open"), vtio::Access::sequential, vtio::Form::formatted);
    std::string e;
    vtunit("end", u, e);  // as after a close that failed
    // If the number were given back with its file still open, a later request for a new unit could
    // receive one that is in use.
    EXPECT_TRUE(vtbas1_variables::unitalloc[static_cast<std::size_t>(u - 51)]);
    std::string tc;
    std::int32_t q = u;
    vtuni2("tempc?", q, tc, e);
    EXPECT_EQ(tc, "n");
    clfile(u, "keep", e);
    vtunit("end", u, e);
    EXPECT_FALSE(vtbas1_variables::unitalloc[static_cast<std::size_t>(u - 51)]);
    EXPECT_TRUE(e.empty()) << e;
}
