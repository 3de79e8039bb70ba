// Writing sets (text, header array, GAMS, all sets with their headers), coefficients in GAMS
// form, and TRANSFER statements between header-array files written by the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cmdfile/cplog.hpp"
#include "datastatements/set_mappings.hpp"
#include "datastatements/set_writes.hpp"
#include "datastatements/transfer.hpp"
#include "ds_fixture.hpp"
#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_input.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_text.hpp"
#include "support/death_helpers.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/scratch_dir.hpp"

namespace {

using namespace ds_test;
namespace k = kdkxcom1;
namespace fs = std::filesystem;

// Base for the tests below: Model's sets and coefficients plus three file units, a fresh scratch
// directory and a copy of the terminal output. rdun and wrun are handed to the library as its read
// and write units. tmpun belongs to the tests, for making and inspecting files, so each helper
// closes it before the next one opens it.
struct SetsTransfer : Model {
    std::int32_t rdun = 0, wrun = 0, tmpun = 0;
    std::vector<std::string> terminal;

    void SetUp() override {
        Model::SetUp();
        std::string e;
        vtscmp(e);
        std::int32_t u = 0;
        vtunit("begin", u, e);
        vtuni2("new", rdun, "RDUN  ", e);
        vtuni2("new", wrun, "WRUN  ", e);
        vtuni2("new", tmpun, "TSTHAR", e);
        dir = vt_test::scratch_dir("vt_setstr_");
        // Files are opened as "new" below, so those left by an earlier run are cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        k::stlb.set_rows(k::mmnst);
        k::stelhd.set_rows(k::mmnst);
        k::stelfn.set_rows(k::mmnst, 0);
        k::ssenhd.set_rows(k::mmnss);
        k::ssenfn.set_rows(k::mmnss, 0);
        kxrun1::rdun = rdun;
        kxrun1::wrun = wrun;
        // Zero means that no file is open for reading or writing; kxtrhd leaves the number of the
        // file it opened here.
        kxrun1::lfnord = kxrun1::lfnowr = 0;
        kxrun1::lffowr = ' ';
        kxrun1::rdfsno = kxrun1::wrfsno = 1;
        // Both must be true for a transfer to be done. PassesThatDoNothing turns them off one at a
        // time.
        kxrun1::dowr = kxrun1::fstpas = true;
        qrinc1::echo1 = true;
        // The sink keeps a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed. With VT_SHOW set in the environment the lines also go to stderr.
        vt_output::set_terminal_sink([this](std::string_view l) {
            terminal.emplace_back(l);
            if (std::getenv("VT_SHOW")) std::fprintf(stderr, "%.*s\n", static_cast<int>(l.size()), l.data());
        });
    }
    void TearDown() override {
        vt_output::set_terminal_sink(nullptr);
        std::string msg;
        for (std::int32_t u : {rdun, wrun, tmpun}) {
            // The index of a header-array file is held by unit number, apart from the open file,
            // so it is dropped even for a unit that is already closed.
            har_files::remove_har_file_index(u);
            if (vtio::is_open(u)) vtio::close_unit(u, false, msg);
        }
        Model::TearDown();
    }
    // Searches line by line, so a text that runs over a line break is not found.
    bool said(std::string_view text) const {
        return std::any_of(terminal.begin(), terminal.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    // A text file written by f on tmpun.
    template <typename F>
    std::string text_of(const char* name, F f) {
        const fs::path p = dir / name;
        bool ok = false;
        opflpn(tmpun, p.string(), "new", "formatted", ok, err);
        EXPECT_TRUE(ok);
        f(tmpun);
        // The file is closed before its bytes are read, so that everything written is on disk.
        clseq(tmpun, "keep", err);
        return bytes_of(p);
    }

    // A header-array file of real vectors (header, values, long name).
    struct hv {
        const char* header;
        std::vector<float> values;
    };
    // Writes each vector as a matrix of n rows and 1 column. With no items it leaves a file
    // without data headers, ready to be a transfer target.
    void make_har(const fs::path& p, const std::vector<hv>& items) {
        bool ok = false;
        opflpn(tmpun, p.string(), "new", "header", ok, err);
        ASSERT_TRUE(ok);
        for (const hv& h : items) {
            vt::array1<float> a(static_cast<std::int64_t>(h.values.size()));
            for (std::size_t i = 0; i < h.values.size(); ++i) a(static_cast<std::int64_t>(i) + 1) = h.values[i];
            putrv(tmpun, h.header, a, static_cast<std::int32_t>(a.size()), 1, static_cast<std::int32_t>(a.size()), 1,
                  std::string("Long name of ") + h.header, err);
        }
        clnwhf(tmpun, "keep", err);
    }
    // Header names on a file and the values of one header.
    std::vector<std::string> headers_of(const fs::path& p) {
        bool ok = false;
        opflpn(tmpun, p.string(), "old", "header", ok, err);
        vt::array1<str> h;
        har_files::get_headers_on_file(tmpun, h);
        std::vector<std::string> out;
        for (std::int64_t i = 1; i <= h.size(); ++i) out.emplace_back(vt::trim_right(h(i).chars()));
        std::string msg;
        // The index goes together with the file, so the next file opened on tmpun is not looked up
        // among this one's headers.
        har_files::remove_har_file_index(tmpun);
        vtio::close_unit(tmpun, false, msg);
        return out;
    }
    std::vector<float> values_of(const fs::path& p, const char* header) {
        bool ok = false;
        opflpn(tmpun, p.string(), "old", "header", ok, err);
        // Room for 100 values: enough for the small headers of these tests, not for the long ones
        // of CopiesAreTheSourceBytes.
        vt::array1<float> a(100, 0.0f);
        std::int32_t nr = 0, nc = 0;
        std::string lname;
        getrvn(tmpun, header, a, 100, 1, nr, nc, lname, err);
        std::string msg;
        har_files::remove_har_file_index(tmpun);
        vtio::close_unit(tmpun, false, msg);
        // A column count of 0 is taken as 1, so that nr values still come back.
        return std::vector<float>(a.data(), a.data() + nr * std::max(nc, 1));
    }
};

}  // namespace

// ---- GAMS form and sets ------------------------------------------------------------------------

TEST_F(SetsTransfer, GamsFileGolden) {
    // U becomes a known set with no elements, which gives the empty SET block at the end of the
    // expected text.
    k::ssz(U) = 0;
    k::stelst(U) = 'k';
    // One flag per set: 'n' until its SET block is written, then 'w'. The calls below share the
    // vector, which is why S and SECTOR are written before VALUE and not again before the third
    // array.
    std::vector<char> setdn(static_cast<std::size_t>(k::mmnst), 'n');
    // Stored with the first index running fastest, 4 rows by 3 columns. Counting from 0, entry 3
    // is row 4, column 1, and comes out as "dd"."x1"; entry 6 is row 3, column 2, and comes out as
    // "c"."y". Zeros are left out of the text, and 0.1f prints as 0.100000001490 because it is a
    // float.
    const std::vector<float> vals{1.5f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, -2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const std::vector<float> zeros(12, 0.0f);
    const float scalar = 3.0f;
    const std::string text = text_of("out.gms", [&](std::int32_t u) {
        kxwrig(u, 'r', 2, {4, 3, 1, 1, 1, 1, 1}, vals, {1, 1, 1, 1, 1, 1, 1}, {}, "VALUE", {S, SECTOR}, false, true,
               k::mmnst, setdn, true, " ", err);
        kxwrig(u, 'r', 0, {1, 1, 1, 1, 1, 1, 1}, std::span<const float>(&scalar, 1), {1, 1, 1, 1, 1, 1, 1}, {}, "SC", {},
               false, false, 1, {}, true, " ", err);
        // An array of zeros still gets one line, a zero for its last element. The name has 12
        // letters and is cut to the first 10.
        kxwrig(u, 'r', 2, {4, 3, 1, 1, 1, 1, 1}, zeros, {1, 1, 1, 1, 1, 1, 1}, {}, "ABCDEFGHIJKL", {S, SECTOR}, false,
               true, k::mmnst, setdn, true, " ", err);
        kxwseg(u, U, err);
    });
    EXPECT_EQ(setdn[S - 1], 'w');
    // A message ending in a line break leaves an empty line and a line of one blank.
    EXPECT_EQ(text,
              "SET S /\n\n \n"
              "a\nbbbbbb\nc\ndd\n"
              "/;\n \n"
              "SET SECTOR /\n\n \n"
              "x1\ny\nzzzzzz\n"
              "/;\n \n"
              "PARAMETER VALUE( S, SECTOR)   /\n\n \n"
              "\"a\".\"x1\"    0.150000000000E+01\n"
              "\"dd\".\"x1\"    0.100000001490E+00\n"
              "\"c\".\"y\"   -0.200000000000E+01\n"
              "/;\n \n"
              "SCALAR SC   /\n\n \n"
              "   0.300000000000E+01\n"
              "/;\n \n"
              "PARAMETER ABCDEFGHIJ( S, SECTOR)   /\n\n \n"
              "\"dd\".\"zzzzzz\"    0.000000000000E+00\n"
              "/;\n \n"
              "SET U /\n\n \n"
              "/;\n \n");
    VT_EXPECT_STOP(kxwrig(0, 'x', 0, {}, {}, {}, {}, "A", {}, false, false, 1, {}, true, " ", err), 4,
                   "E-Unexpected DATTP");
    // The comma expression spoils the flag first and then makes the call, both inside the same
    // stop check.
    VT_EXPECT_STOP((setdn[S - 1] = '?', kxwrig(0, 'r', 1, {4, 1, 1, 1, 1, 1, 1}, vals, {}, {}, "A", {S}, false, true,
                                                  k::mmnst, setdn, true, " ", err)),
                   4, "E-SETDN problem");
    // Adding 0 times the assigned status leaves the set number as U, while the status becomes 'u'
    // before kxwseg is entered.
    VT_EXPECT_STOP(kxwseg(0, U + 0 * (k::stelst(U) = 'u'), err), 4, "E-Unexpected STELST u");
}

TEST_F(SetsTransfer, OneSetAsTextAndAsHeader) {
    // The text form is a line with the count and the fixed length of 12, then one name to a line
    // without padding.
    const std::string text = text_of("set.txt", [&](std::int32_t u) { kxwse('t', u, SECTOR, "", "", err); });
    EXPECT_EQ(text, " 3 strings length 12 ;\nx1\ny\nzzzzzz\n");
    const fs::path p = dir / "sets.har";
    bool ok = false;
    opflpn(tmpun, p.string(), "new", "header", ok, err);
    kxwse('h', tmpun, MID, "MIDS", "Set MID", err);
    clnwhf(tmpun, "keep", err);
    opflpn(tmpun, p.string(), "old", "header", ok, err);
    // Five places for three names: nread has to come from the file, not from the size of the
    // array.
    vt::array1<std::string> names(5, std::string());
    std::int32_t nread = 0, chl = 0;
    std::string lname;
    getcvn(tmpun, "MIDS", names, 5, 1, nread, chl, lname, err);
    ASSERT_EQ(nread, 3);
    EXPECT_EQ(chl, 12);
    EXPECT_EQ(vt::trim_right(names(1)), "bbbbbb");
    EXPECT_EQ(vt::trim_right(names(3)), "dd");
    EXPECT_EQ(vt::trim_right(lname), "Set MID");
    VT_EXPECT_STOP(kxwse('q', 0, S, "", "", err), 4, "E-Unexpected FLFORM: q");
    VT_EXPECT_STOP(kxwse('t', 0, U, "", "", err), 4, "E-Unexpected STELST u");
}

TEST_F(SetsTransfer, AllSetsChooseTheirHeaders) {
    // Sets 1 and 2 were both read from REG; set 4 from 0003 while set 3 has no element header.
    k::stelhd(S) = "REG";
    // Headers are compared without regard to case, so this one clashes with REG.
    k::stelhd(SECTOR) = "reg";
    k::stelhd(SMALL) = "0003";
    k::stelhd(TIME) = "TM";
    std::string e;
    // A header shared by two sets is kept by neither; each gets its own number plus the number of
    // sets, 1 + 8 = 0009 and 2 + 8 = 0010. MID has no header and would be 0003, but SMALL has that
    // one, so it becomes 3 + 8 = 0011. P has no header and no clash, so its own number serves.
    EXPECT_EQ(kxwase_header(S, e), "0009");
    EXPECT_EQ(kxwase_header(SECTOR, e), "0010");
    EXPECT_EQ(kxwase_header(MID, e), "0011");
    EXPECT_EQ(kxwase_header(SMALL, e), "0003");
    EXPECT_EQ(kxwase_header(TIME, e), "TM");
    EXPECT_EQ(kxwase_header(P, e), "0007");
    k::stlb(S) = "Regions";
    k::stpostsim(P) = 'y';
    const fs::path p = dir / "all.har";
    bool ok = false;
    opflpn(tmpun, p.string(), "new", "header", ok, err);
    // The two flags are FSTPAS and PostsimPass3. One of them must be true, as the call with both
    // false further down stops.
    kxwase('h', tmpun, true, false, err);
    clnwhf(tmpun, "keep", err);
    const std::vector<std::string> h = headers_of(p);
    for (const char* want : {"0009", "0010", "0011", "0003", "TM", "0006"})
        EXPECT_NE(std::find(h.begin(), h.end(), want), h.end()) << want;
    EXPECT_EQ(std::find(h.begin(), h.end(), "0007"), h.end());  // post-simulation set
    EXPECT_EQ(std::find(h.begin(), h.end(), "0008"), h.end());  // names not known
    EXPECT_TRUE(said(" (Set 'S')"));
    opflpn(tmpun, p.string(), "old", "header", ok, err);
    vt::array1<std::string> names(5, std::string());
    std::int32_t nread = 0, chl = 0;
    std::string lname;
    getcvn(tmpun, "0009", names, 5, 1, nread, chl, lname, err);
    // The long name is made of the set name, padded with blanks, and the label held in stlb.
    EXPECT_EQ(vt::trim_right(lname), "Set S            Regions");
    VT_EXPECT_STOP(kxwase('h', 0, false, false, err), 4, "E-Expect FSTPAS or PostsimPass3 to be true here");
    VT_EXPECT_STOP(kxwase('t', 0, true, false, err), 4, "E-Unexpected FLFORM");
    VT_EXPECT_STOP((k::stelhd(S) = "LONGER", kxwase_header(S, e)), 4, "E-Cannot write header longer than 4 here");
}

TEST_F(SetsTransfer, FourDigitHeadersAboveTheLastAreRefused) {
    // Set 5000 has no header and its number is taken by set 1, so it would need 5000 + 9000 =
    // 14000, which does not fit in four digits. Set 2 meets no clash and keeps its own number even
    // among 9000 sets.
    k::numst = 9000;
    k::stelhd.set_rows(9000);
    k::stelhd(1) = "5000";
    std::string e;
    VT_EXPECT_STOP(kxwase_header(5000, e), 1, "E-Not enough headers");
    EXPECT_EQ(kxwase_header(2, e), "0002");
}

// ---- TRANSFER ----------------------------------------------------------------------------------

namespace {

// Two files for TRANSFER: file 1 is read and has an updated version, file 2 is written. All three
// files exist before a test starts. The one READ and the one WRITE give the unread and unwritten
// lists something to leave out.
struct Transfer : SetsTransfer {
    fs::path in, out, upd;
    void SetUp() override {
        SetsTransfer::SetUp();
        in = dir / "in.har";
        out = dir / "out.har";
        upd = dir / "in-updated.har";
        // Each header plays a part: ABCD is named by the READ, MNOP by the WRITE, XXab starts with
        // the letters that lists skip, and EFGH and IJKL are free to go.
        make_har(in, {{"ABCD", {1, 2, 3}}, {"EFGH", {4, 5}}, {"XXab", {6}}, {"IJKL", {7}}, {"MNOP", {8, 9}}});
        make_har(out, {});
        make_har(upd, {{"OLD1", {10}}});
        // Files: 1 read (old), 2 written (new).
        k::numfl = k::mmnfl = 2;
        k::flfm.set_rows(2, 'h');
        k::fltyp.set_rows(2, "old");
        k::fltyp(2) = "new";
        k::fllnam.set_rows(2);
        k::fllnam(1) = "INFILE";
        k::fllnam(2) = "OUTFILE";
        // Counts the headers transferred to a file's updated version.
        k::flntru.set_rows(2, 0);
        k::afn.set_rows(2, std::string());
        k::afs.set_rows(2, ' ');
        // The second index picks the version: 1 is the file itself, 2 its updated version.
        k::afn(1, 1) = in.string();
        k::afn(1, 2) = upd.string();
        k::afn(2, 1) = out.string();
        // Statements: a READ of "abcd" from file 1, a WRITE of "MNOP" to file 2, then the transfers.
        k::numrd = k::mmnrd = 1;
        k::rdfln.set_rows(1, 1);
        // The file holds ABCD. Names match whatever their case, so ABCD counts as read.
        k::rdhd.set_rows(1, "abcd");
        k::numwr = k::mmnwr = 1;
        k::wrfln.set_rows(1, 2);
        k::wrhd.set_rows(1, "MNOP");
    }
    // Transfer rows (header, from, to, if-exists), one instruction group each.
    void rows(const std::vector<std::tuple<const char*, std::int32_t, std::int32_t, char>>& r) {
        // Replaces all transfer statements, so a test can call this again for its next case; group
        // i runs row i. The header " % r" stands for everything unread and " % w" for everything
        // unwritten. A target of -1 is the updated version of the source file.
        const auto n = static_cast<std::int32_t>(r.size());
        k::numtr = k::mmntr = n;
        k::trhd.set_rows(n);
        k::trfln1.set_rows(n);
        k::trfln2.set_rows(n);
        k::trifheaderexists.set_rows(n, 'n');
        k::numig = k::mmnig = n;
        k::igtp.set_rows(n, "tr");
        k::igtbn.set_rows(n);
        for (std::int32_t i = 1; i <= n; ++i) {
            const auto& [h, f1, f2, ie] = r[static_cast<std::size_t>(i - 1)];
            k::trhd(i) = h;
            k::trfln1(i) = f1;
            k::trfln2(i) = f2;
            k::trifheaderexists(i) = ie;
            k::igtbn(i) = i;
        }
    }
    // The write file stays open after a transfer, as in a run until the end of the pass.
    void close_write() {
        // Headers can be inspected only once the file is finished. Setting its number to 0 makes
        // the next transfer open its target anew.
        if (vtio::is_open(wrun)) clnwhf(wrun, "keep", err);
        kxrun1::lfnowr = 0;
    }
    // Names that start with XX are left out, so the expected lists hold data headers only.
    std::vector<std::string> data_headers(const fs::path& p) {
        std::vector<std::string> h = headers_of(p), out;
        for (const std::string& n : h)
            if (n.rfind("XX", 0) != 0) out.push_back(n);
        return out;
    }
};

}  // namespace

TEST_F(Transfer, NamedUnreadAndUnwrittenToAnotherFile) {
    // The groups run in order into one file. The unread list comes after EFGH and must not add it
    // a second time. QQQQ has 'y', so its absence from the source gives a message and no stop.
    rows({{"EFGH", 1, 2, 'n'}, {" % r", 1, 2, 'n'}, {"QQQQ", 1, 2, 'y'}, {"XXab", 1, 2, 'n'}});
    // The false here does not hold back a transfer to another file, only one to an updated file.
    for (std::int32_t g = 1; g <= 4; ++g) kxtrhd("qr", g, false, err);
    EXPECT_EQ(kxrun1::lfnowr, 2);
    EXPECT_EQ(kxrun1::lfnord, 1);
    close_write();
    // EFGH once (named), unread IJKL (ABCD is read, MNOP written, XX never by a list), XXab named.
    EXPECT_EQ(data_headers(out), (std::vector<std::string>{"EFGH", "IJKL"}));
    EXPECT_NE(std::find(headers_of(out).begin(), headers_of(out).end(), "XXab"), headers_of(out).end());
    EXPECT_EQ(values_of(out, "EFGH"), (std::vector<float>{4, 5}));
    EXPECT_EQ(values_of(out, "IJKL"), std::vector<float>{7});
    EXPECT_TRUE(said("Transferring \"EFGH\" from file 'INFILE' to file 'OUTFILE'"));
    EXPECT_TRUE(said("Transferring unread from file 'INFILE' to file 'OUTFILE'"));
    EXPECT_TRUE(said("[Header \"QQQQ\" does not exist. Nothing to transfer.]"));
    // UNWRITTEN: everything but the WRITE's header, the XX headers and what is on the file already.
    const fs::path out2 = dir / "out2.har";
    make_har(out2, {});
    k::afn(2, 1) = out2.string();
    kxrun1::lfnowr = 0;
    rows({{" % w", 1, 2, 'n'}});
    kxtrhd("qr", 1, false, err);
    close_write();
    EXPECT_EQ(data_headers(out2), (std::vector<std::string>{"ABCD", "EFGH", "IJKL"}));
}

// Headers of many records, a short one between and the last of the file go out as the very bytes
// of the source: all of them by an unread list (the whole file), then two named in the other
// order (each from its name record to the next header, the last to the end of the file).
TEST_F(Transfer, CopiesAreTheSourceBytes) {
    const fs::path src = dir / "records.har", out2 = dir / "named.har";
    std::vector<float> big(100'000), last(50'000);
    // Values that change from entry to entry make a lost or misplaced block show up in the byte
    // comparison.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<float>(i % 977) * 0.25f - 3.0f;
    for (std::size_t i = 0; i < last.size(); ++i) last[i] = static_cast<float>(i % 31) + 0.5f;
    make_har(src, {{"BIG1", big}, {"SMAL", {1, 2}}, {"LAST", last}});
    const std::string source = bytes_of(src);
    // The bytes of a header: from its name record to the next name record or the end of the file.
    auto name_record = [&](const char* h) {
        // A name record is 12 bytes: the length 4 as a four-byte number with the low byte first,
        // the four letters, and the length again.
        std::string r("\4\0\0\0", 4);
        r += h;
        r += std::string("\4\0\0\0", 4);
        const std::size_t at = source.find(r);
        EXPECT_NE(at, std::string::npos) << h;
        return at;
    };
    const std::size_t big1 = name_record("BIG1"), smal = name_record("SMAL"), lst = name_record("LAST");
    // With BIG1 at byte 0 and SMAL before LAST, the pieces cut out of the source below are whole
    // headers.
    ASSERT_EQ(big1, 0u);
    ASSERT_LT(smal, lst);

    k::afn(1, 1) = src.string();
    // The READ names ABCD, which this file lacks, so no header counts as read and the whole file
    // goes.
    rows({{" % r", 1, 2, 'n'}});
    kxtrhd("qr", 1, false, err);
    close_write();
    EXPECT_EQ(bytes_of(out), source);

    make_har(out2, {});
    k::afn(2, 1) = out2.string();
    // The target follows the order of the statements, not that of the source, and big1 finds BIG1.
    rows({{"LAST", 1, 2, 'n'}, {"big1", 1, 2, 'n'}});
    kxtrhd("qr", 1, false, err);
    kxtrhd("qr", 2, false, err);
    close_write();
    // LAST runs to the end of the source; BIG1 runs from its name record up to that of SMAL.
    EXPECT_EQ(bytes_of(out2), source.substr(lst) + source.substr(big1, smal - big1));
    EXPECT_EQ(headers_of(out2), (std::vector<std::string>{"LAST", "BIG1"}));
}

TEST_F(Transfer, ToTheUpdatedFile) {
    rows({{" % r", 1, -1, 'n'}, {"ABCD", 1, -1, 'n'}});
    kxtrhd("qr", 1, false, err);  // doud false: nothing
    EXPECT_EQ(data_headers(upd), std::vector<std::string>{"OLD1"});
    // The list appends EFGH, IJKL and MNOP after OLD1, in the order of the source. MNOP goes too:
    // the WRITE to file 2 does not keep it from the updated file. ABCD counts as read, so it
    // arrives only through the second statement.
    kxtrhd("qr", 1, true, err);
    kxtrhd("qr", 2, true, err);
    close_write();
    EXPECT_EQ(data_headers(upd), (std::vector<std::string>{"OLD1", "EFGH", "IJKL", "MNOP", "ABCD"}));
    // Three headers from the list and one by name.
    EXPECT_EQ(k::flntru(1), 4);
    EXPECT_EQ(values_of(upd, "MNOP"), (std::vector<float>{8, 9}));
    EXPECT_TRUE(said("Transferring unread from file 'INFILE' to updated file"));
}

TEST_F(Transfer, PassesThatDoNothing) {
    rows({{"ABCD", 1, 2, 'n'}, {"ABCD", 1, -1, 'n'}});
    // Taken before the calls, to show byte for byte that neither target is touched.
    const std::string before = bytes_of(out), ubefore = bytes_of(upd);
    terminal.clear();
    // One switch at a time is set against the transfer and then put back, so each of the three is
    // shown to be enough by itself. The third argument is true throughout, so it is not what holds
    // the transfers back.
    kxrun1::fstpas = false;
    kxtrhd("qr", 1, true, err);
    kxtrhd("qr", 2, true, err);
    kxrun1::fstpas = true;
    kxrun1::dowr = false;
    kxtrhd("qr", 1, true, err);
    kxrun1::dowr = true;
    cplog1::cpdoap = true;
    kxtrhd("qr", 1, true, err);
    cplog1::cpdoap = false;
    EXPECT_TRUE(terminal.empty());
    EXPECT_EQ(bytes_of(out), before);
    EXPECT_EQ(bytes_of(upd), ubefore);
}

TEST_F(Transfer, Refusals) {
    const std::string ubefore = bytes_of(upd);
    rows({{"    ", 1, 2, 'n'}});
    qrinc1::echo1 = false;
    VT_EXPECT_STOP(kxtrhd("qr", 1, true, err), 4, "E-TRHEAD is blank");
    rows({{"ABCD", 0, 2, 'n'}});
    VT_EXPECT_STOP(kxtrhd("qr", 1, true, err), 4, "E-FLN1 problem");
    // A target of -1 is the updated file; -2 has no meaning and is refused.
    rows({{"ABCD", 1, -2, 'n'}});
    VT_EXPECT_STOP(kxtrhd("qr", 1, true, err), 4, "E-FLN2 problem");
    // File 1 has the type "old", so it can be a source but not a target.
    rows({{"ABCD", 2, 1, 'n'}});
    VT_EXPECT_STOP(kxtrhd("qr", 1, true, err), 4, "E-FLTYP\\(FLN2\\) problem");
    VT_EXPECT_STOP((k::igtp(1) = "rd", kxtrhd("qr", 1, true, err)), 4, "E-Expect transfer here");
    // An updated file that cannot be positioned at its end gets nothing appended.
    rows({{"ABCD", 1, -1, 'n'}});
    VT_EXPECT_STOP((close_seam::set_endseq_refusal([](std::int32_t) { return true; }), kxtrhd("qr", 1, true, err)), 1,
                   "ROUTINE:KXTRHD\\)(.|\n)*E-WRITE ERROR");
    EXPECT_EQ(bytes_of(upd), ubefore);
}

// ---- set mappings ------------------------------------------------------------------------------

namespace {

// I2 becomes a set mapping of one argument, its storage held here.
struct Mappings : SetsTransfer {
    // A static inside the function, because the callback has no captures and still has to reach
    // the mapping's values.
    static std::vector<std::int32_t>& values() {
        static std::vector<std::int32_t> v;
        return v;
    }
    std::int32_t rdtun = 0;
    void SetUp() override {
        SetsTransfer::SetUp();
        k::csnind(I2) = 1;
        k::csmpdm.set_rows(k::mmncs, 0);
        k::csmpcd.set_rows(k::mmncs, 0);
        domain(S);
        program_callbacks::callbacks cb = program_callbacks::registered();
        cb.kxctp = [](std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, tpcsvcipointers& i, tpcscpointers&, std::string&) {
            i = tpcsvcipointers{};
            // Address and length are looked up at each call, so domain() may change the size
            // between reads.
            i.pivalues(1).point_at(values().data(), {static_cast<std::int64_t>(values().size())});
        };
        // Allocation does nothing, as the fixture holds the values.
        cb.kxal1c = [](std::int32_t) {};
        program_callbacks::register_callbacks(cb);
        // One group, one READ and one file: the reads below all run as statement 1 and change only
        // its header, its file number or the file's form.
        k::numig = k::mmnig = 1;
        k::igtp.set_rows(1, "rd");
        k::igtbn.set_rows(1, 1);
        k::numrd = k::mmnrd = 1;
        k::rdcsn.set_rows(1, I2);
        k::rdfln.set_rows(1, 1);
        k::rdhd.set_rows(1);
        k::numfl = k::mmnfl = 1;
        k::flfm.set_rows(1, 'h');
        std::string e;
        vtuni2("new", rdtun, "RDTUN ", e);
    }
    void TearDown() override {
        std::string msg;
        // The base class closes only its own three units, so this one is closed here.
        har_files::remove_har_file_index(rdtun);
        if (vtio::is_open(rdtun)) vtio::close_unit(rdtun, false, msg);
        SetsTransfer::TearDown();
    }
    // The mapping from set dom to SECTOR, value at position i: (2i mod 3) + 1.
    static void domain(std::int32_t dom) {
        // For the four elements of S the values are 3, 2, 1, 3, that is zzzzzz, y, x1, zzzzzz;
        // TIME has a fifth, 2. No value is 0, so a 0 can mean that a place was not read.
        k::csmpdm(I2) = dom;
        k::csmpcd(I2) = SECTOR;
        values().assign(static_cast<std::size_t>(k::ssz(dom)), 0);
        for (std::size_t i = 0; i < values().size(); ++i) values()[i] = static_cast<std::int32_t>((2 * (i + 1)) % 3) + 1;
    }
    static vt::array1<std::int32_t> args(std::int32_t s) {
        // Argument lists have 15 places, and a mapping of one argument fills only the first.
        vt::array1<std::int32_t> a(15, 0);
        a(1) = s;
        return a;
    }
};

}  // namespace

TEST_F(Mappings, WrittenThenReadBackEqual) {
    // dom is the set the mapping is declared over, small the one the statement ranges over. An elt
    // above 0 fixes the argument at that position instead, and then a single value is written and
    // read.
    struct row {
        char form;
        std::int32_t dom, small, elt;
        std::vector<std::int32_t> reached;  // positions the statement names
    };
    // The positions count in the full set: MID starts at the second element of S, SMALL at the
    // third, and FWD at the third element of TIME.
    const std::vector<row> rows{
        {'h', S, S, 0, {1, 2, 3, 4}}, {'t', S, S, 0, {1, 2, 3, 4}}, {'h', S, S, 3, {3}}, {'t', S, S, 2, {2}},
        {'h', S, MID, 0, {2, 3, 4}},  {'t', S, SMALL, 0, {3, 4}},  {'h', TIME, FWD, 0, {3, 4, 5}}, {'t', TIME, FWD, 0, {3, 4, 5}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(1, r.form) + " " + std::to_string(r.small) + " " + std::to_string(r.elt));
        domain(r.dom);
        const std::vector<std::int32_t> want = values();
        k::flfm(1) = r.form;
        const fs::path p = dir / (r.form == 'h' ? "map.har" : "map.txt");
        bool ok = false;
        opflpn(tmpun, p.string(), "new", r.form == 'h' ? "header" : "formatted", ok, err);
        vt::array1<std::int32_t> elt(15, 0);
        elt(1) = r.elt;
        // The set number is 0 when the argument is a fixed element.
        kxwmap(1, "MAPS", 'c', I2, r.elt > 0 ? 0 : r.small, args(r.dom), args(r.small), elt, true, "", tmpun, false,
               "row", k::numss, true, err);
        if (r.form == 'h') clnwhf(tmpun, "keep", err);
        else clseq(tmpun, "keep", err);
        // Without this the values left from before the write would pass the comparison even if
        // nothing were read.
        std::fill(values().begin(), values().end(), 0);
        // A text file has no headers, so the READ has a blank one.
        k::rdhd(1) = r.form == 'h' ? "MAPS" : "    ";
        opflpn(rdun, p.string(), "old", r.form == 'h' ? "header" : "formatted", ok, err);
        std::int32_t actun = rdun;
        std::string order;
        kxrmpe(1, actun, args(r.dom), args(r.small), elt, k::numss, true, order, err);
        std::string msg;
        har_files::remove_har_file_index(rdun);
        vtio::close_unit(rdun, false, msg);
        // Places outside the statement's set must still be 0: a read over a subset may fill only
        // the places it names.
        for (std::size_t i = 1; i <= values().size(); ++i) {
            const bool reached = std::find(r.reached.begin(), r.reached.end(), static_cast<std::int32_t>(i)) != r.reached.end();
            EXPECT_EQ(values()[i - 1], reached ? want[i - 1] : 0) << i;
        }
    }
}

TEST_F(Mappings, NumbersAndLongNames) {
    const fs::path p = dir / "num.har";
    bool ok = false;
    opflpn(tmpun, p.string(), "new", "header", ok, err);
    // An empty long name is replaced by one made from the mapping, its domain and its codomain
    // with their sizes. The numbers written are positions in the codomain.
    kxwmap(1, "MAPN", 'i', I2, S, args(S), args(S), args(0), true, "", tmpun, false, "row", k::numss, true, err);
    kxwmap(1, "MAPM", 'i', I2, MID, args(S), args(MID), args(0), false, "Given", tmpun, false, "row", k::numss, true, err);
    clnwhf(tmpun, "keep", err);
    opflpn(tmpun, p.string(), "old", "header", ok, err);
    vt::array1<std::int32_t> got(10, 0);
    std::int32_t nr = 0, nc = 0;
    std::string lname;
    getivn(tmpun, "MAPN", got, 10, 1, nr, nc, lname, err);
    EXPECT_EQ(nr, 4);
    EXPECT_EQ(std::vector<std::int32_t>(got.data(), got.data() + 4), values());
    EXPECT_EQ(vt::trim_right(lname), "Mapping I2 from S(4) to SECTOR(3)");
    getivn(tmpun, "MAPM", got, 10, 1, nr, nc, lname, err);
    EXPECT_EQ(nr, 3);
    // MID begins at position 2 of S, so its first number is the second value of the mapping, which
    // is 2.
    EXPECT_EQ(got(1), values()[1]);
    EXPECT_EQ(vt::trim_right(lname), "Given");
    std::string msg;
    har_files::remove_har_file_index(tmpun);
    vtio::close_unit(tmpun, false, msg);
    const std::string one = text_of("one.txt", [&](std::int32_t u) {
        kxwmap(0, "", 'i', I2, 0, args(S), args(S), args(2), true, "", u, false, "row", k::numss, true, err);
    });
    // A fixed element gives a count of 1 and a single number, here 2.
    EXPECT_NE(one.find("\n1 integer ;\n" + std::to_string(values()[1]) + "\n"), std::string::npos) << one;
    const std::string sub = text_of("sub.txt", [&](std::int32_t u) {
        kxwmap(0, "", 'c', I2, SMALL, args(S), args(SMALL), args(0), true, "", u, false, "row", k::numss, true, err);
    });
    EXPECT_NE(sub.find("\n2 strings length 12 ;\n"), std::string::npos) << sub;
}

TEST_F(Mappings, TerminalReadOfThePreliminaryPassIsReplayed) {
    const fs::path rdt = dir / "run.rdt";
    bool ok = false;
    opflpn(rdtun, rdt.string(), "new", "header", ok, err);
    qrinc1::rdtun = rdtun;
    // File number -1 sends the read to the terminal.
    k::rdfln(1) = -1;
    std::vector<std::string> typed{"Y", "zzzzzz", "x1", "y"};
    // Hands out one line for each request and returns -1 when none is left, so a read that asks
    // again gets nothing.
    vt_input::set_terminal_reader([&typed](std::string& line) {
        if (typed.empty()) return -1;
        line = typed.front();
        typed.erase(typed.begin());
        return 0;
    });
    // In the preliminary pass the mapping is read from the terminal and also stored on rdtun,
    // under the header 0001. The replies are positions 2, 3, 1 and 2 of SECTOR, with Y matching y.
    qrinc1::prelim = true;
    kxrun1::fstpas = false;
    std::int32_t actun = 0;
    std::string order;
    kxrmpe(1, actun, args(S), args(S), args(0), k::numss, true, order, err);
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(values(), (std::vector<std::int32_t>{2, 3, 1, 2}));
    EXPECT_TRUE(har_files::file_has_header(rdtun, "0001"));
    // Cleared, so that the second read has to bring the values back itself. The typed lines are
    // used up by now, so they can come only from rdtun, which actun names afterwards.
    std::fill(values().begin(), values().end(), 0);
    qrinc1::prelim = false;
    qrinc1::didpre = true;
    kxrun1::fstpas = true;
    kxrmpe(1, actun, args(S), args(S), args(0), k::numss, true, order, err);
    // The reader refers to the local variable typed, so it is removed before the test ends.
    vt_input::set_terminal_reader({});
    EXPECT_EQ(actun, rdtun);
    EXPECT_EQ(values(), (std::vector<std::int32_t>{2, 3, 1, 2}));
}

TEST_F(Mappings, Refusals) {
    const fs::path p = dir / "bad.har";
    // Four values, as many as S has elements, so only the data type is wrong.
    make_har(p, {{"REAL", {1, 2, 3, 4}}});
    bool ok = false;
    opflpn(rdun, p.string(), "old", "header", ok, err);
    std::int32_t actun = rdun;
    std::string order;
    k::rdhd(1) = "REAL";
    VT_EXPECT_STOP(kxrmpe(1, actun, args(S), args(S), args(0), k::numss, true, order, err), 1,
                   "Expected character data, found real data");
    VT_EXPECT_STOP(kxwmap(1, "LONGH", 'c', I2, S, args(S), args(S), args(0), true, "", 0, false, "row", k::numss, true, err),
                   4, "E-Cannot write header longer than 4 here");
    // The elements of SECTOR are not in S, so they have no places in the mapping's domain.
    VT_EXPECT_STOP(kxwmap(0, "", 'c', I2, SECTOR, args(S), args(SECTOR), args(0), true, "", 0, false, "row", k::numss, true,
                          err),
                   4, "ArgSetNo\\(1\\)=2, FullArgSetNo\\(1\\)=1(.|\n)*E-Not a subset");
    // Changes made inside a stop check do not last beyond it: the read at the end of this test
    // succeeds although csnind is spoilt here and cstp in the next check.
    VT_EXPECT_STOP((k::csnind(I2) = 2, kxwmap(0, "", 'c', I2, S, args(S), args(S), args(0), true, "", 0, false, "row",
                                             k::numss, true, err)),
                   4, "E-Expect NIND=1 when writing set mapping");
    VT_EXPECT_STOP((k::cstp(I2) = 'r', kxrmpe(1, actun, args(S), args(S), args(0), k::numss, true, order, err)), 4,
                   "E-Expect set mapping here");
    // Text: a name not in the codomain, a wrong count, strings too long.
    auto text_read = [&](const std::string& body) {
        const fs::path t = dir / "in.txt";
        // The unnamed stream closes the file at the end of this statement, so the text is complete
        // before the unit opens it.
        std::ofstream(t) << body;
        k::flfm(1) = 't';
        k::rdhd(1) = "    ";
        opflpn(tmpun, t.string(), "old", "formatted", ok, err);
        std::int32_t u = tmpun;
        kxrmpe(1, u, args(S), args(S), args(0), k::numss, true, order, err);
    };
    VT_EXPECT_STOP(text_read("4 strings length 12 ;\nx1\nY\nq\nx1\n"), 1,
                   "The element 'q' is not in the codomain of(.|\n)*E-Element not in codomain");
    // The count in the first line agrees with the three names, but S has four elements, so the
    // file is refused.
    VT_EXPECT_STOP(text_read("3 strings length 12 ;\nx1\nY\nx1\n"), 1, "Expected 4 strings(.|\n)*E-Unexpected number of strings");
    VT_EXPECT_STOP(text_read("4 strings length 13 ;\nx1\nY\nx1\nx1\n"), 1,
                   "Found strings of length 13(.|\n)*E-Unexpected length of strings");
    // Case and trailing blanks do not matter: X1, "y " and ZZZZZZ give 1, 2 and 3. This also shows
    // that length 12 is accepted where 13 was refused.
    text_read("4 strings length 12 ;\nX1\ny \nZZZZZZ\nx1\n");
    EXPECT_EQ(values(), (std::vector<std::int32_t>{1, 2, 3, 1}));
}
