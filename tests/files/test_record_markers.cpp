// Record-marker layouts: markers, quick tests, conversion both ways and on open.
#include <filesystem>

#include "files/close_position.hpp"
#include "tests/support/death_helpers.hpp"
#include "files/record_markers.hpp"
#include "open_fixture.hpp"
#include "platform/record_io.hpp"

namespace fs = std::filesystem;
using Markers = OpenTest;

namespace {

using Bytes = std::string;

// Builds the bytes by shifting, so the result does not depend on the byte order of the machine.
// The unsigned cast keeps the shift free of the sign.
Bytes le32(std::int32_t v) {
    Bytes b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}

// A pattern that repeats every 251 bytes. Since 251 is prime it never lines up with buffers sized
// in powers of two, so a block that is lost, repeated or out of place shows up.
Bytes data_of(std::size_t n) {
    Bytes d(n, '\0');
    for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<char>(i % 251);
    return d;
}

// The three records of the fixture: an integer, ten letters, 100000 bytes.
const Bytes rec4 = le32(12345);
// Short enough for markers of one byte.
const Bytes rec10 = "abcdefghij";
// Long enough to need markers of three bytes, and to be copied in more than one piece if the
// buffer is smaller.
const Bytes rec100k = data_of(100000);

// The "lah" bytes written out by hand: lead byte 253; markers V*4+n little-endian, trailing
// markers of T = L + n + 1 reversed.
Bytes lah_fixture() {
    Bytes f = "\xFD";
    // The low two bits of a marker say how many further bytes it has. Trailing markers are
    // reversed so that this byte comes last and the file can also be read backwards.
    f += "\x10" + rec4 + "\x14";                       // L=4: 16; T=5: 20
    f += "\x28" + rec10 + "\x2C";                      // L=10: 40; T=11: 44
    f += Bytes("\x82\x1A\x06", 3) + rec100k + Bytes("\x06\x1A\x8E", 3);  // L=100000: 400002; T=100003: 400014
    return f;
}

// The same three records in the other layout: the length as a 4-byte word both before and after
// the data, with no lead byte.
Bytes fuj_fixture() {
    Bytes f;
    for (const Bytes* r : {&rec4, &rec10, &rec100k}) {
        const std::int32_t n = static_cast<std::int32_t>(r->size());
        f += le32(n) + *r + le32(n);
    }
    return f;
}

}  // namespace

// Lengths at which a marker grows. 63*4 = 252 still fits one byte, while 64*4+1 = 257 takes two.
// For 16383 the leading marker is 65533 in two bytes, but the trailing one covers 16385 and needs
// three: 16385*4+2 = 65542, or 01 00 06.
TEST_F(Markers, MarkerBytesOfBoundaryLengths) {
    struct Case { std::int32_t len; Bytes lead; Bytes trail; };
    const Case cases[] = {
        {63, Bytes("\xFC", 1), Bytes("\x01\x01", 2)},
        {64, Bytes("\x01\x01", 2), Bytes("\x01\x09", 2)},
        {16383, Bytes("\xFD\xFF", 2), Bytes("\x01\x00\x06", 3)},
    };
    for (const Case& c : cases) {
        std::int32_t u = new_unit();
        std::string e, msg;
        vtio::OpenOptions o;
        o.status = "replace";
        o.access = vtio::Access::stream;
        o.form = vtio::Form::unformatted;
        ASSERT_EQ(vtio::open_unit(u, path("m.bin"), o, msg), 0);
        std::int32_t n = -1, nt = -1;
        wr_lse(u, "s", c.len, n, e);
        // The trailing length depends on n from the call before, the further bytes of the leading
        // marker, so the two calls cannot change places.
        wr_lse(u, "e", c.len + n + 1, nt, e);
        vtio::close_unit(u, false, msg);
        EXPECT_EQ(slurp(path("m.bin")), c.lead + c.trail) << c.len;

        // The second pass reads the leading marker back and must get the same length and the same
        // number of further bytes as were written.
        o.status = "old";
        o.read_only = true;
        ASSERT_EQ(vtio::open_unit(u, path("m.bin"), o, msg), 0);
        std::int32_t rlen = 0, rl_size = 0;
        bool eof = true;
        get_rl(u, true, rlen, rl_size, eof, e);
        EXPECT_FALSE(eof);
        EXPECT_EQ(rlen, c.len);
        EXPECT_EQ(rl_size, n);
        vtio::close_unit(u, false, msg);
        vtunit("end", u, e);
    }
}

// The first conversion is checked against bytes built by hand and not just against its own
// inverse: two errors that cancel out would pass a plain round trip.
TEST_F(Markers, ConversionBothWaysGivesTheBytesBack) {
    write_file("in.lah", lah_fixture());
    bool doneok = false, result = false;
    std::string e;
    vttclf("lah", path("in.lah"), "fuj", path("out.fuj"), true, doneok, result, e);
    EXPECT_TRUE(doneok);
    EXPECT_TRUE(result);
    EXPECT_EQ(slurp(path("out.fuj")), fuj_fixture());
    vttclf("fuj", path("out.fuj"), "lah", path("back.lah"), true, doneok, result, e);
    EXPECT_TRUE(result);
    EXPECT_EQ(slurp(path("back.lah")), lah_fixture());
    EXPECT_TRUE(termination_types::ft_start == nullptr);  // both files left the registry
}

TEST_F(Markers, QuickTests) {
    write_file("a.lah", lah_fixture());
    write_file("a.fuj", fuj_fixture());
    // One complete record of eight bytes: 8*4 = 32 is 0x20, and 9*4 = 36 is 0x24. The markers
    // agree, yet the quick test is expected to say no.
    write_file("eight.lah", "\xFD\x20" + Bytes(8, 'x') + "\x24");
    write_file("empty", "");
    // A length word that begins with 63, checked with the full test "fuj" and not the quick one.
    write_file("q.fuj", le32(63) + Bytes(63, 'q') + le32(63));
    struct Case { const char* rd; const char* file; bool result; };
    const Case cases[] = {
        {"laq", "a.lah", true},   {"fuq", "a.fuj", true},   {"laq", "a.fuj", false}, {"fuq", "a.lah", false},
        {"laq", "eight.lah", false}, {"laq", "empty", false}, {"fuq", "empty", false}, {"fuj", "q.fuj", true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a call that leaves result alone fails.
        bool doneok = false, result = !c.result;
        std::string e;
        vttclf(c.rd, path(c.file), "", "", true, doneok, result, e);
        EXPECT_TRUE(doneok);
        EXPECT_EQ(result, c.result) << c.rd << " " << c.file;
    }
    // not silent: the explanation of an empty file
    bool doneok = false, result = false;
    std::string e;
    vttclf("lah", path("empty"), "", "", false, doneok, result, e);
    EXPECT_NE(out.text().find("This is an emtpy file"), std::string::npos);
}

// A lead byte with no record after it is a valid file of no records. The output must still be
// created, and must replace the stale contents already there.
TEST_F(Markers, OnlyTheLeadByteConvertsToAnEmptyFile) {
    write_file("lead.lah", "\xFD");
    write_file("old.fuj", "stale");
    bool doneok = false, result = false;
    std::string e;
    vttclf("lah", path("lead.lah"), "fuj", path("old.fuj"), true, doneok, result, e);
    EXPECT_TRUE(result);
    EXPECT_EQ(slurp(path("old.fuj")), "");
}

// doneok says that the work was carried out, result that the file was sound. Here they differ.
TEST_F(Markers, DisagreeingTrailingMarkerKeepsThePartialCopy) {
    Bytes bad = lah_fixture();
    // The sum steps over the lead byte, the first record with its two markers, then the leading
    // marker and data of the second, to offset 18. 0x30 is 48 = 12*4.
    bad[1 + 1 + 4 + 1 + 1 + 10] = '\x30';  // trailing marker of the second record: 12 instead of 11
    write_file("bad.lah", bad);
    bool doneok = false, result = true;
    std::string e;
    vttclf("lah", path("bad.lah"), "fuj", path("part.fuj"), true, doneok, result, e);
    EXPECT_TRUE(doneok);
    EXPECT_FALSE(result);
    // The second record has its leading length and data but no closing length: the markers are
    // compared only after the data has been copied.
    EXPECT_EQ(slurp(path("part.fuj")), le32(4) + rec4 + le32(4) + le32(10) + rec10);
}

// The unit reads a converted copy while the user's file is left alone. vtcvnm keeps both names for
// as long as the file is open, and clseq uses the end of the unit to remove the copy.
TEST_F(Markers, ForeignFileIsConvertedOnOpenAndTheCopyGoesOnClose) {
    write_file("old.bin", lah_fixture());
    std::int32_t u = new_unit();
    bool ok = false;
    std::string e, msg;
    opflpn(u, path("old.bin"), "old", "unformatted", ok, e);
    ASSERT_TRUE(ok) << out.text();
    EXPECT_EQ(vtcvnm::convch, 'y');
    EXPECT_EQ(vtcvnm::convor, path("old.bin"));
    EXPECT_EQ(vtcvnm::convnm.rfind(dir.string() + "/vt", 0), 0u);
    // The copy holds the user's data, so only its owner may read or write it.
    EXPECT_EQ(fs::status(vtcvnm::convnm).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(out.text().find("[Converted Lahey file \"" + path("old.bin") + "\" to Fujitsu file"),
              std::string::npos)
        << out.text();
    std::vector<std::byte> r;
    for (const Bytes* want : {&rec4, &rec10, &rec100k}) {
        ASSERT_EQ(vtio::read_record_all(u, r, msg), 0) << msg;
        EXPECT_EQ(Bytes(reinterpret_cast<const char*>(r.data()), r.size()), *want);
    }
    // End of file straight after the third record shows that the conversion added nothing.
    EXPECT_EQ(vtio::read_record_all(u, r, msg), vtio::st_eof);
    clseq(u, "keep", e);
    // Only the original is left in the folder, and the next check shows its bytes unchanged.
    EXPECT_EQ(listing(), std::vector<std::string>{"old.bin"});
    EXPECT_EQ(slurp(path("old.bin")), lah_fixture());
}

// With conversion switched off the open fails, but it still looks at the layout so that the
// message can name the cause instead of a bare read error.
TEST_F(Markers, WithoutConversionTheForeignLayoutIsExplained) {
    write_file("old.bin", lah_fixture());
    std::string e;
    vtsclf(false, false, e);
    std::int32_t u = new_unit();
    bool ok = true;
    opflpn(u, path("old.bin"), "old", "unformatted", ok, e);
    EXPECT_FALSE(ok);
    EXPECT_EQ(oseq::omess, oseq::omess_foreign_layout);
    EXPECT_NE(out.text().find("This file is a Lahey binary file. You need to convert it"), std::string::npos);
}

// The first bytes alone cannot settle the layout. 4349 is 0x10FD, stored as FD 10 00 00, which
// reads as a lead byte and a marker of 16 for 4 bytes. A closer look must follow the quick test,
// or a good file would be converted into rubbish.
TEST_F(Markers, OwnLayoutFileThatBeginsLikeAForeignOneOpensAsItIs) {
    // A first record of 4349, 4605 or 4861 bytes has a length word beginning FD 10, FD 11 or
    // FD 12: the lead byte and the first marker of a foreign file of a 4-byte record.
    for (std::int32_t len : {4349, 4605, 4861}) {
        const Bytes first = data_of(static_cast<std::size_t>(len));
        write_file("own.bin", le32(len) + first + le32(len) + le32(10) + rec10 + le32(10));
        bool doneok = false, result = false;
        std::string e, msg;
        vttclf("laq", path("own.bin"), "", "", true, doneok, result, e);
        ASSERT_TRUE(result) << len;  // the quick test alone takes it for foreign
        std::int32_t u = new_unit();
        bool ok = false;
        opflpn(u, path("own.bin"), "old", "unformatted", ok, e);
        ASSERT_TRUE(ok) << len << out.text();
        // No conversion may have been noted, or the close would treat this file as one with a
        // copy.
        EXPECT_NE(vtcvnm::convch, 'y') << len;
        std::vector<std::byte> r;
        for (const Bytes* want : {&first, &rec10}) {
            ASSERT_EQ(vtio::read_record_all(u, r, msg), 0) << msg;
            EXPECT_EQ(Bytes(reinterpret_cast<const char*>(r.data()), r.size()), *want) << len;
        }
        clseq(u, "keep", e);
        vtunit("end", u, e);
        std::int32_t omess = 0;
        vtstlf(true, e);
        vtlahtbf(path("own.bin"), omess, e);  // no "foreign layout" reason for it either
        EXPECT_EQ(omess, 0) << len;
    }
    EXPECT_EQ(listing(), std::vector<std::string>{"own.bin"});
}

// The quick test and the first two records are in order, so the conversion is under way before the
// end of the data is met. The run stops with code 1, and the unfinished copy must be removed on
// the way out.
TEST_F(Markers, CutForeignFileStopsAndLeavesNoCopy) {
    write_file("cut.bin", lah_fixture().substr(0, 5000));  // inside the 100000-byte record
    VT_EXPECT_STOP(
        {
            std::int32_t u = new_unit();
            bool ok = false;
            std::string e;
            opflpn(u, path("cut.bin"), "old", "unformatted", ok, e);
        },
        1, "VTTCLF");
    // Checked after the stop: the cut file is still there and no partial copy lies beside it.
    EXPECT_EQ(listing(), std::vector<std::string>{"cut.bin"});
}
