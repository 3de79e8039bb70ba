// Creation information in each kind of file, the release text and model date stamps.
#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "headerarray/har_files.hpp"
#include "open_fixture.hpp"
#include "platform/kernel.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_text.hpp"
#include "tests/support/death_helpers.hpp"

using Creation = OpenTest;

namespace {

const std::string release = "<Vortane Release 12.0.000   September 2018>";

// Builds the text that the echo of creation information has to contain. It starts at the first
// exclamation mark, so whatever comes before that on the first line is not compared. An empty date
// still keeps the blanks on both sides of it, so an undated file is expected to say "created  by"
// with two blanks.
std::string echo_of(const std::string& date, const std::string& prog) {
    return "!  This file was created " + date + " by the program\n  !    " + prog +
           "\n  !  which accesses some of the routines in the Vortane software release\n  !    " + release;
}

}  // namespace

TEST_F(Creation, ReleaseText) {
    std::string r, e;
    relinf(r, e);
    EXPECT_EQ(r, release);
    EXPECT_EQ(vtruni::value(14), 120000);
    // The third argument caps the length: 30 characters of the text end inside the month, giving
    // "<Vortane Release 12.0.000   Se".
    relinf(r, e, 30);
    EXPECT_EQ(r, release.substr(0, 30));
}

TEST_F(Creation, RoundTripsInEveryKindOfFile) {
    // The clock is held still so that the date written into the file, and later echoed from it, is
    // known exactly. It is set going again after the loop.
    vtkern::set_fixed_time(vtkern::DateTime{2026, 3, 4, 5, 6, 7, 0});
    // The flag dated tells whether this kind of file keeps the date. The formatted kind does not,
    // so its echo is expected with an empty date.
    struct Case { const char* ftype; const char* file; bool dated; };
    for (const Case& c : {Case{"formatted", "c.txt", false}, Case{"unformatted", "c.bin", true},
                          Case{"header", "c.har", true}}) {
        std::int32_t u = new_unit();
        bool ok = false;
        std::string e;
        opflpn(u, path(c.file), "new", c.ftype, ok, e);
        ASSERT_TRUE(ok);
        wrcref(u, "PROG v1", c.ftype, e);
        clseq(u, "keep", e);
        // Drops whatever the writing printed, so the echo found below can come only from reopening
        // the file. Opening with status old does the echoing itself; no separate read call is
        // needed.
        out.clear();
        opflpn(u, path(c.file), "old", c.ftype, ok, e);
        ASSERT_TRUE(ok) << out.text();
        const std::string date = c.dated ? "at 05:06:07 on 04-MAR-2026" : "";
        EXPECT_NE(out.text().find(echo_of(date, "PROG v1")), std::string::npos) << c.ftype << "\n" << out.text();
        clseq(u, "keep", e);
        vtunit("end", u, e);
    }
    vtkern::set_fixed_time(std::nullopt);
    // The output is cleared in each pass, so at this point it holds what the last case, the header
    // file, printed.
    EXPECT_NE(out.text().find("compiled with GFUnix.]"), std::string::npos);
}

TEST_F(Creation, FormattedLinesAndUnformattedRecords) {
    std::int32_t u = new_unit();
    bool ok = false;
    std::string e, msg;
    opflpn(u, path("f.txt"), "new", "formatted", ok, e);
    wrcref(u, "P", "formatted", e);
    clseq(u, "keep", e);
    // The whole file is compared: the marker line, the program and the release, the last two
    // padded to 70. There is no line for a date, which is why the echo of a formatted file is
    // undated.
    EXPECT_EQ(slurp(path("f.txt")), "CREI\n" + vt::pad("P", 70) + "\n" + vt::pad(release, 70) + "\n");

    opflpn(u, path("f.bin"), "new", "unformatted", ok, e);
    wrcref(u, "P", "unformatted", e);
    clseq(u, "keep", e);
    const std::string b = slurp(path("f.bin"));
    // Each unformatted record has a 4-byte length before and after its data. The first holds the 4
    // bytes CREI, the second 214 bytes, which is 4 blanks and three fields of 70. The file is
    // therefore 234 bytes long, and the data of the second record begins at offset 4 + 4 + 4 + 4 =
    // 16.
    ASSERT_EQ(b.size(), 4u + 4 + 4 + 4 + 214 + 4);
    EXPECT_EQ(b.substr(4, 4), "CREI");
    EXPECT_EQ(b.substr(16, 4 + 70), "    " + vt::pad("P", 70));
}

TEST_F(Creation, OlderShortRecordIsReadWithABlankDate) {
    std::int32_t u = new_unit();
    std::string e, msg;
    vtio::OpenOptions o;
    o.status = "replace";
    o.form = vtio::Form::unformatted;
    ASSERT_EQ(vtio::open_unit(u, path("old.bin"), o, msg), 0);
    vtio::write_record(u, "CREI", 4, msg);
    // This record has 4 + 70 + 70 = 144 bytes, where wrcref writes 214. It is written directly
    // through vtio because wrcref produces the longer layout.
    const std::string rec = "    " + vt::pad("OLDPROG", 70) + vt::pad(release, 70);
    vtio::write_record(u, rec.data(), rec.size(), msg);
    // A third record with a value that v does not start with. Getting 99 back shows that the open
    // stopped right after the second record, neither rewinding nor reading on.
    std::int32_t after = 99;
    vtio::write_record(u, &after, 4, msg);
    vtio::close_unit(u, false, msg);

    bool ok = false;
    opflpn(u, path("old.bin"), "old", "unformatted", ok, e);
    ASSERT_TRUE(ok) << out.text();
    EXPECT_NE(out.text().find(echo_of("", "OLDPROG")), std::string::npos) << out.text();
    std::int32_t v = 0;
    std::size_t got = 0;
    EXPECT_EQ(vtio::read_record(u, &v, 4, got, msg), 0);  // left after the creation information
    EXPECT_EQ(v, 99);
    clseq(u, "keep", e);
}

TEST_F(Creation, NoInformationIsSaidAndTheFileRewound) {
    write_file("plain.txt", "first\nsecond\n");
    std::int32_t u = new_unit();
    bool ok = false;
    std::string e, line, msg;
    opflpn(u, path("plain.txt"), "old", "formatted", ok, e);
    ASSERT_TRUE(ok);
    EXPECT_NE(out.text().find("!  (There is no CREATION information on this file.)"), std::string::npos);
    // Looking for the marker uses up the first line. Without a rewind this read would return
    // "second".
    EXPECT_EQ(vtio::read_line(u, line, msg), 0);
    EXPECT_EQ(line, "first");
    clseq(u, "keep", e);
}

TEST_F(Creation, HeaderFileWithoutEchoReadsNothing) {
    std::int32_t u = new_unit();
    bool ok = false;
    std::string e;
    opflpn(u, path("h.har"), "new", "header", ok, e);
    wrcref(u, "P", "header", e);
    // Anything printed while opening and writing is dropped, so the empty output below speaks for
    // rcrepw alone.
    out.clear();
    rcrepw(u, "header", false, 0, e);
    EXPECT_EQ(out.text(), "");
    clseq(u, "keep", e);
}

TEST_F(Creation, PrintFileCommentBlock) {
    vtkern::set_fixed_time(vtkern::DateTime{2026, 3, 4, 5, 6, 7, 0});
    std::int32_t u = new_unit();
    bool ok = false;
    std::string e;
    opflpn(u, path("p.txt"), "new", "print", ok, e);
    wrcref(u, "PRN", "print", e);
    clseq(u, "keep", e);
    vtkern::set_fixed_time(std::nullopt);
    // In a print file the block carries the date, and its text lines begin with a blank before the
    // exclamation mark. It is framed by an empty line at the top and a line of one blank at the
    // bottom, and the full content is compared, so a change in spacing fails here.
    EXPECT_EQ(slurp(path("p.txt")),
              "\n ! This file was created at 05:06:07 on 04-MAR-2026 by the program\n !  PRN\n ! which accesses some of "
              "the routines in the Vortane software release\n !  " + release + "\n \n");
}

TEST_F(Creation, DateStampsRoundTrip) {
    const std::string stamp = vt::pad("stamp of the model 2026", 40);
    for (const char* kind : {"formatted", "unformatted"}) {
        // The unformatted kind of stamp goes into a file opened as a header file, so the kind
        // given to wrtmdt differs from the one given to opflpn.
        const bool ha = std::string(kind) == "unformatted";
        std::int32_t u = new_unit();
        bool ok = false, found = false;
        std::string e;
        opflpn(u, path(ha ? "s.har" : "s.txt"), "new", ha ? "header" : "formatted", ok, e);
        ASSERT_TRUE(ok);
        wrtmdt(u, kind, stamp, "MDAT", "Model date", e);
        std::string got(40, ' '), lname;
        // Nothing repositions the file between the write and this read, so rdtmdt has to find the
        // stamp from wherever the write left the unit.
        rdtmdt(u, kind, "MDAT", found, got, lname, e);
        EXPECT_TRUE(found);
        EXPECT_EQ(got, stamp);
        if (ha) {
            EXPECT_EQ(vt::trim_right(lname), "Model date");
        }
        // A missing name is not an error. The outputs are overwritten with question marks, so the
        // stamp from the read before does not linger in them.
        rdtmdt(u, kind, "NONE", found, got, lname, e);
        EXPECT_FALSE(found);
        EXPECT_EQ(got, vt::pad("??", 40));
        EXPECT_EQ(lname, "?");
        clseq(u, "keep", e);
        vtunit("end", u, e);
    }
    // A stamp must have exactly 40 characters; 39 stops with code 4.
    VT_EXPECT_STOP(
        ([&] {
            std::string e;
            wrtmdt(51, "formatted", std::string(39, 'x'), "MDAT", "x", e);
        }()),
        4, "E-Unexpected TMDATE length");
}
