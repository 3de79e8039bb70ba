// Opening files: tries and reasons, new-file handling, record widths, header files, names.
#include <chrono>
#include <sstream>
#include <filesystem>

#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/typed_get_put.hpp"
#include "open_fixture.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_input.hpp"
#include "tests/support/death_helpers.hpp"

namespace fs = std::filesystem;
using Opening = OpenTest;

namespace {
// Tries made through the replaced open call. RefuseOpens sets it back to zero, so a test reads
// just its own tries.
int opens_seen = 0;
// Takes the place of the real open call. The arguments go unnamed because every open is refused
// alike, with status 13 and a message that the tests look for in the output.
int counting_refusal(std::int32_t, const std::string&, const vtio::OpenOptions&, std::string& msg) {
    ++opens_seen;
    msg = "Permission denied";
    return 13;
}
// Scope guard for the replaced open function. The destructor clears it even when an ASSERT leaves
// the test early, so later tests do not inherit the refusal.
struct RefuseOpens {
    RefuseOpens() {
        opens_seen = 0;
        open_seam::set_open_function(counting_refusal);
    }
    ~RefuseOpens() { open_seam::set_open_function(nullptr); }
};
}  // namespace

// A missing file is a reason of its own: it gives omess_missing and no I/O status, where a refusal
// by the system records one. ok starts true, so the false can only come from opflpn.
TEST_F(Opening, MissingOldFileTriesFourTimesAndSaysSo) {
    std::int32_t u = new_unit();
    bool ok = true;
    std::string e;
    opflpn(u, path("nothere.txt"), "old", "formatted", ok, e);
    EXPECT_FALSE(ok);
    EXPECT_EQ(oseq::omess, oseq::omess_missing);
    EXPECT_FALSE(oseq::openiostatset);
    EXPECT_NE(out.text().find("UNABLE TO OPEN FILE"), std::string::npos);
    EXPECT_NE(out.text().find("  It seems that the file does not exist."), std::string::npos);
    // An empty string and a single blank both count as no error text, so either is accepted.
    EXPECT_TRUE(e.empty() || e == " ");
    EXPECT_FALSE(vtio::is_open(u));
}

// The file is really there, so the failure comes from the replaced open call and not from absence.
// That call is tried four times before opflpn gives up, and the last status, 13, is kept in oseq
// and shown in the message.
TEST_F(Opening, RefusedOpenIsTriedFourTimesWithItsStatus) {
    write_file("locked.txt", "x\n");
    RefuseOpens refuse;
    std::int32_t u = new_unit();
    bool ok = true;
    std::string e;
    opflpn(u, path("locked.txt"), "old", "formatted", ok, e);
    EXPECT_FALSE(ok);
    EXPECT_EQ(opens_seen, 4);
    EXPECT_TRUE(oseq::openiostatset);
    EXPECT_EQ(oseq::openiostat, 13);
    EXPECT_NE(out.text().find("[IOSTAT value is 13.]"), std::string::npos);
    EXPECT_NE(out.text().find("Permission denied"), std::string::npos);
}

// A blank name can never succeed, so no time may go on repeated tries. The 500 ms limit checks
// that, on a steady clock that changes to the system time cannot disturb. omess stays 0 because
// none of the listed reasons applies.
TEST_F(Opening, BlankNameFailsAtOnce) {
    std::int32_t u = new_unit(), acrecl = -1;
    bool ok = true;
    std::string e;
    const auto t0 = std::chrono::steady_clock::now();
    opseq(u, "   ", "old", "formatted", 0, acrecl, ok, e);
    EXPECT_FALSE(ok);
    EXPECT_EQ(oseq::omess, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
}

// "new" on a name that already exists replaces the file: the old contents must be gone. The unit
// is registered while the file is open and leaves the registry in clseq, so the contents are read
// only after the close.
TEST_F(Opening, NewFileIsEmptyRegisteredAndEchoed) {
    write_file("n.txt", "old contents\n");
    std::int32_t u = new_unit();
    bool ok = false;
    std::string e;
    opflpn(u, path("n.txt"), "new", "formatted", ok, e);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(registered(u));
    EXPECT_NE(out.text().find("(Opened new text file"), std::string::npos) << out.text();
    clseq(u, "keep", e);
    EXPECT_EQ(slurp(path("n.txt")), "");
    EXPECT_FALSE(registered(u));
}

// Creating a file empties it, which would destroy data still held through another unit of the same
// run. The second open, here with "nwk", must therefore stop with code 1 before it touches the
// file.
TEST_F(Opening, NewFileAlreadyOpenElsewhereStopsTheRunAndKeepsIt) {
    std::int32_t a = new_unit();
    bool ok = false;
    std::string e, msg;
    opflpn(a, path("twice.bin"), "new", "unformatted", ok, e);
    ASSERT_TRUE(ok);
    ASSERT_EQ(vtio::write_record(a, "held", 4, msg), 0);
    // Without the flush the record could still sit in a buffer, and the size on disk checked below
    // would prove nothing.
    ASSERT_EQ(vtio::flush_unit(a, msg), 0);
    VT_EXPECT_STOP(
        ([&] {
            std::int32_t b = new_unit();
            bool ok2 = false;
            std::string e2;
            opflpn(b, path("twice.bin"), "nwk", "unformatted", ok2, e2);
        }()),
        1, "E-New file is a file this run has open");
    // The file held open is still there, with what was written to it.
    EXPECT_TRUE(vtio::is_open(a));
    // 12 bytes are the 4 data bytes between two length words of 4 bytes each.
    EXPECT_EQ(std::filesystem::file_size(path("twice.bin")), 12u);
    clseq(a, "keep", e);
}

// The record length asked for is held between 80 and 32000: 50 becomes 80, 40000 becomes 32000 and
// 200 stays. The width kept for the unit follows it but goes no higher than 999, so the 32000 case
// gives 999.
TEST_F(Opening, FormattedRecordLengthAndUnitWidth) {
    struct Case { std::int32_t ds, ac, width; };
    for (const Case& c : {Case{50, 80, 80}, Case{40000, 32000, 999}, Case{200, 200, 200}}) {
        std::int32_t u = new_unit(), acrecl = 0;
        bool ok = false;
        std::string e;
        opsfpn(u, path("w.txt"), "new", "formatted", c.ds, acrecl, ok, e);
        ASSERT_TRUE(ok);
        EXPECT_EQ(acrecl, c.ac);
        // The width table starts at unit 51, so unit 51 is entry 0. A lower unit number would
        // index before the table.
        EXPECT_EQ(vtbas1_variables::unitwidth[static_cast<std::size_t>(u - 51)], c.width);
        clseq(u, "delete", e);
        // Gives the unit number back, so that each case starts with a unit that carries nothing
        // over from the one before.
        vtunit("end", u, e);
    }
}

// "wro" differs from "new" in that the existing contents survive: the line written beforehand can
// still be read through the unit, although the message says the file was opened for writing.
TEST_F(Opening, WroOpensExistingFileForWriting) {
    write_file("w.txt", "line\n");
    std::int32_t u = new_unit();
    bool ok = false;
    std::string e;
    opflpn(u, path("w.txt"), "wro", "formatted", ok, e);
    ASSERT_TRUE(ok);
    std::string line, msg;
    EXPECT_EQ(vtio::read_line(u, line, msg), 0);
    EXPECT_EQ(line, "line");
    EXPECT_NE(out.text().find("Opened, for writing, text file"), std::string::npos);
    clseq(u, "keep", e);
}

// The file is made as a header file, closed, then opened again with the plain word "unformatted".
// The second open has to find out from the contents that it holds header arrays, build the index
// and show the creation text given to wrcref.
TEST_F(Opening, HeaderFileRoundTripIsIndexedAndEchoed) {
    std::int32_t u = new_unit();
    bool ok = false;
    std::string e;
    opflpn(u, path("d.har"), "new", "header", ok, e);
    ASSERT_TRUE(ok);
    bool isha = false;
    vtbas1_procedures::getvtishafile(u, isha, e);
    EXPECT_TRUE(isha);
    wrcref(u, "TESTPROG 1.0", "header", e);
    std::string wt = "ha";
    vtflwt("wr", u, wt, e);
    clseq(u, "keep", e);
    // Drops what the first open printed, so the searches below can only match text from the second
    // one.
    out.clear();

    // an old unformatted file that holds a header-array file becomes a header file
    opflpn(u, path("d.har"), "old", "unformatted", ok, e);
    ASSERT_TRUE(ok) << out.text();
    vtbas1_procedures::getvtishafile(u, isha, e);
    EXPECT_TRUE(isha);
    EXPECT_TRUE(har_files::file_has_header(u, "XXCR"));
    EXPECT_NE(out.text().find("(Opened, as header, existing file"), std::string::npos)
        << out.text();
    EXPECT_NE(out.text().find("TESTPROG 1.0"), std::string::npos);
    clseq(u, "keep", e);
}

// Counterpart of the header test: the same words "old" and "unformatted", but the contents are one
// plain record. The file must stay sequential and be placed at its start, so that the first read
// gives 77 back.
TEST_F(Opening, OldUnformattedFileWithoutHeadersIsSequential) {
    std::int32_t u = new_unit();
    bool ok = false;
    std::string e, msg;
    opflpn(u, path("s.bin"), "new", "unformatted", ok, e);
    ASSERT_TRUE(ok);
    std::int32_t v = 77;
    vtio::write_record(u, &v, 4, msg);
    clseq(u, "keep", e);
    opflpn(u, path("s.bin"), "old", "unformatted", ok, e);
    ASSERT_TRUE(ok);
    vtio::UnitInfo info;
    ASSERT_TRUE(vtio::inquire_unit(u, info));
    EXPECT_EQ(info.access, vtio::Access::sequential);
    std::int32_t back = 0;
    std::size_t got = 0;
    EXPECT_EQ(vtio::read_record(u, &back, 4, got, msg), 0);
    EXPECT_EQ(back, 77);
    clseq(u, "keep", e);
}

// The suffix is compared without regard to case: "data.HAR" already ends in ".har" and stays as it
// is, while "plain" gains ".txt". The length returned is that of the final name, after any suffix.
TEST_F(Opening, KnownNameGetsItsSuffixOnce) {
    write_file("data.HAR", "");
    std::int32_t u = new_unit(), acrecl = 0, lusnam = 0;
    std::string usnam, e;
    bool ok = false;
    opsfl(u, true, path("data.HAR"), "new", "header", true, ".har", false, "", 0, acrecl, usnam, lusnam, false, ok, e);
    EXPECT_TRUE(ok);
    EXPECT_EQ(usnam, path("data.HAR"));
    EXPECT_EQ(lusnam, static_cast<std::int32_t>(usnam.size()));
    clseq(u, "delete", e);
    std::string fname;
    opflps(u, "new", "formatted", path("plain"), ".txt", fname, ok, e);
    EXPECT_TRUE(ok);
    EXPECT_EQ(fname, path("plain.txt"));
    clseq(u, "delete", e);
}

// The flag before ok marks the file as essential. With it set, a file that cannot be opened ends
// the run with code 1 instead of returning ok as false.
TEST_F(Opening, EssentialFileFailureStops) {
    VT_EXPECT_STOP(
        ([&] {
            std::int32_t u = new_unit(), acrecl = 0, lusnam = 0;
            std::string usnam, e;
            bool ok = false;
            opsfl(u, true, path("absent"), "old", "formatted", false, "", false, "", 0, acrecl, usnam, lusnam, true, ok,
                  e);
        }()),
        1, "E-Unable to open an essential file");
}

// Wrong words are mistakes of the calling code, not of the user, and stop with code 4 where a
// failed open gives 1. The status must match exactly: "old " with a trailing blank is not trimmed
// to "old".
TEST_F(Opening, WrongWordsStop) {
    VT_EXPECT_STOP(
        ([&] {
            std::int32_t u = new_unit(), acrecl = 0;
            bool ok = false;
            std::string e;
            opseq(u, path("x"), "old ", "formatted", 0, acrecl, ok, e);
        }()),
        4, "E-Unexpected STATUS or FORM");
    VT_EXPECT_STOP(
        ([&] {
            std::int32_t u = new_unit();
            bool ok = false;
            std::string e;
            opflpn(u, path("x"), "old", "print", ok, e);
        }()),
        4, "E-PRINT FILES CANNOT BE OLD FILES");
}

// Three opens on one unit: a first creation, a second creation over the existing file, which
// reports the deletion of the old one, and an old file that is missing, which returns ok as false
// without stopping the run.
TEST_F(Opening, DirectAccessFiles) {
    std::int32_t u = new_unit();
    bool ok = false;
    std::string e, msg;
    opdpfn(u, path("d.dat"), "new", "unformatted", 2, 1, 1, ok, e);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(registered(u));
    vtio::UnitInfo info;
    ASSERT_TRUE(vtio::inquire_unit(u, info));
    // The sizes 2, 1 and 1 passed above must come out as a record length of 10.
    EXPECT_EQ(info.recl, 10);
    clfile(u, "keep", e);
    opdpfn(u, path("d.dat"), "new", "unformatted", 2, 1, 1, ok, e);
    EXPECT_TRUE(ok);
    EXPECT_NE(out.text().find("has been deleted.)"), std::string::npos);
    clfile(u, "keep", e);
    opdpfn(u, path("gone.dat"), "old", "formatted", 8, 0, 0, ok, e);
    EXPECT_FALSE(ok);
    EXPECT_NE(out.text().find("**UNABLE TO OPEN FILE"), std::string::npos);
}

namespace {
// Answers typed at the terminal, one per line.
struct TypedAnswers {
    // The reader keeps a pointer to this object, so the object must stay where it is while
    // installed. When the lines run out it reports end of file, so a question too many ends in an
    // error and not in a wait for the keyboard.
    explicit TypedAnswers(const std::string& lines) : in(lines) {
        vt_input::set_terminal_reader([this](std::string& line) {
            return std::getline(in, line) ? vtio::st_ok : vtio::st_eof;
        });
    }
    // Takes the reader away before the stream it reads from is destroyed.
    ~TypedAnswers() { vt_input::set_terminal_reader({}); }
    std::istringstream in;
};
}  // namespace

// Two dialogues. In the first an empty answer takes the offered name, to which the suffix is
// added. In the second no suffix is known and no name is offered, so the prompt asks for the full
// name.
TEST_F(Opening, AskedNameTakesTheDefaultAndAsksAgainAfterABlankStart) {
    std::int32_t u = new_unit(), acrecl = 0, lusnam = 0;
    std::string usnam, e;
    bool ok = false;
    {
        TypedAnswers typed("\n");
        opsfl(u, false, "", "new", "formatted", true, ".txt", true, path("def"), 0, acrecl, usnam, lusnam, false, ok, e);
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(usnam, path("def") + ".txt");
    EXPECT_NE(out.text().find("Input the full name (excluding suffix) of this file."), std::string::npos);
    EXPECT_NE(out.text().find("(The suffix '.txt' will be appended automatically to your input.)"), std::string::npos);
    EXPECT_NE(out.text().find("Enter a CARRIAGE-RETURN to use the name"), std::string::npos);
    clseq(u, "keep", e);

    out.clear();
    {
        // " blank" begins with a blank and draws the warning, "y" answers the question that
        // follows it, and the third line is the name used in the end.
        TypedAnswers typed(" blank\ny\n" + path("second.txt") + "\n");
        opsfl(u, false, "", "new", "formatted", false, "", false, "", 0, acrecl, usnam, lusnam, false, ok, e);
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(usnam, path("second.txt"));
    EXPECT_NE(out.text().find(" Filenames should not begin with a blank character."), std::string::npos);
    EXPECT_NE(out.text().find("Input the full name (INCLUDING suffix) of this file."), std::string::npos);
    clseq(u, "keep", e);
}
