// Typed reads and writes of headers: round trips through the file, echo lines, bounds.
#include <gtest/gtest.h>

#include "files/close_position.hpp"
#include "ha_test_util.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/putheaders.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/scratch_dir.hpp"

namespace {

// A 2 x 2 real block of a 4 x 3 matrix from (2, 2), 3 x 2 integers from position 3 and three
// strings of 4 from position 2, with the echo lines of their writes.
void put_three_headers(std::int32_t unit, std::string& err) {
    vt::array1<float> r(12);
    for (int i = 1; i <= 12; ++i) r(i) = static_cast<float>(i);
    putrs(unit, "RMAT", r, 4, 3, 2, 2, 2, 2, "real block", err);
    vt::array1<std::int32_t> v{0, 0, 7, 8, 9, 10, 11, 12};
    putiv(unit, "IVEC", v, 8, 3, 3, 2, "integers, two columns", err);
    vt::array1<std::string> s{"x", "alpha", "beta", "gamma"};
    putcv(unit, "SVEC", s, 4, 2, 3, 4, "strings", err);
}
constexpr const char* three_headers_written =
    "   Real matrix with 2 rows and 2 columns written. Header 'RMAT'\n"
    "   Integer matrix with 3 rows and 2 columns written. Header \"IVEC\"\n"
    " 3 character strings, each of length 4 written. Header \"SVEC\".\n";

struct Typed : ha_test::IndexedHaFile {
    std::string err, lname;
    void SetUp() override {
        IndexedHaFile::SetUp();
        vtbas1_variables::putcv_write_log_report = true;
    }
};

TEST_F(Typed, MatricesAndVectorsRoundTripWithEchoLines) {
    vtbas1_variables::writehav3char = 'a';  // version-3 reals read back into integers
    vt_output::terminal_capture cap;
    put_three_headers(unit, err);
    EXPECT_EQ(cap.text(), three_headers_written);
    reparse();
    cap.clear();
    vt::array1<std::int32_t> m(5 * 4, -1);
    getisc(unit, "RMAT", m, 5, 4, 2, 3, 0, 0, lname, err);  // reals read into integers
    EXPECT_EQ(lname, "real block");
    EXPECT_EQ(m(2 + 2 * 5), 6);   // element (1, 1) of the block = r(2, 2)
    EXPECT_EQ(m(3 + 3 * 5), 11);  // element (2, 2) = r(3, 3)
    EXPECT_EQ(m(1), -1);
    vt::array1<std::int32_t> w(10, -1);
    std::int32_t nr = 0, nc = 0;
    getivn(unit, "IVEC", w, 10, 2, nr, nc, lname, err);
    EXPECT_EQ(nr, 3);
    EXPECT_EQ(nc, 2);
    EXPECT_EQ(w.vec(), (std::vector<std::int32_t>{-1, 7, 8, 9, 10, 11, 12, -1, -1, -1}));
    vt::array1<std::string> t(5, "?");
    getcvc(unit, "SVEC", t, 5, 1, 3, 4, lname, err);
    EXPECT_EQ(t.vec(), (std::vector<std::string>{"alph", "beta", "gamm", "?", "?"}));
    EXPECT_EQ(cap.text(),
              "   (Integer matrix with 2 rows and 2 columns read. Header 'RMAT')\n"
              "   (Integer matrix with 3 rows and 2 columns read. Header 'IVEC')\n"
              "   (3 character strings, each of length 4 read. Header \"SVEC\")\n");
}

TEST_F(Typed, MetadataHeadersAreNotEchoedAndEchoCanBeOff) {
    vt_output::terminal_capture cap;
    vt::array1<std::int32_t> v{1, 2};
    putiv(unit, "XxAB", v, 2, 1, 2, 1, "meta", err);
    vt::array1<std::int32_t> back{0, 0};
    getimc(unit, "XxAB", back, 2, 1, 2, 1, lname, err);
    EXPECT_EQ(back(2), 2);
    EXPECT_EQ(cap.text(), "");
    vtbas1_variables::putcv_write_log_report = false;
    vt::array1<std::string> s{"ab"};
    putcv(unit, "ABCS", s, 1, 1, 1, 2, "quiet", err);
    EXPECT_EQ(cap.text(), "");
}

TEST_F(Typed, PutcshaCutsLongStringsIntoBlocks) {
    std::string text(2500, 'a');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    putcsha(text, unit, "PATH", "long", 1024, err);
    putcsha("   ", unit, "BLNK", "blank", 8, err);
    reparse();
    vt::array1<std::string> got(10);
    std::int32_t ns = 0, chl = 0;
    getcvn(unit, "PATH", got, 10, 1, ns, chl, lname, err);
    EXPECT_EQ(ns, 3);
    EXPECT_EQ(chl, 1024);
    EXPECT_EQ(got(1) + got(2) + got(3), text);
    getcvn(unit, "BLNK", got, 10, 1, ns, chl, lname, err);
    EXPECT_EQ(ns, 1);
    EXPECT_EQ(chl, 8);
    EXPECT_EQ(got(1), "");
}

TEST_F(Typed, HeadersThatDoNotFitStop) {
    vt::array1<float> r(6, 1.0f);
    putrm(unit, "R23", r, 2, 3, 2, 3, "2 x 3", err);
    struct Case { const char* what; };
    for (const char* what : {"matrix", "vector", "start", "strings", "missing"}) {
        EXPECT_EXIT(
            ([&] {
                vt_test::terminal_to_stderr();
                const std::string w = what;
                vt::array1<float> small(5);
                std::int32_t nr, nc;
                if (w == "matrix") getrmc(unit, "R23", small, 2, 2, 2, 2, lname, err);
                if (w == "vector") getrvn(unit, "R23", small, 5, 1, nr, nc, lname, err);
                if (w == "start") getrsc(unit, "R23", r, 2, 3, 1, 2, 2, 3, lname, err);
                if (w == "strings") {
                    vt::array1<std::string> s{"a", "b"};
                    putcv(unit, "SS", s, 2, 1, 2, 1, "s", err);
                    getcvc(unit, "SS", s, 2, 2, 2, 1, lname, err);
                }
                if (w == "missing") getrmc(unit, "NONE", small, 1, 1, 1, 1, lname, err);
            }()),
            ::testing::ExitedWithCode(1),
            std::string(what) == "missing" ? "There is no header 'NONE' on the file(.|\n)*E-HEADER NOT FOUND"
                                           : "does not fit the array(.|\n)*E-Header does not fit the array")
            << what;
    }
}

// Names read into a fixed-width store: whole runs of many records when the widths agree, one by
// one (cut or padded) when they do not; a store too small stops.
TEST_F(Typed, StringsIntoAFixedWidthStore) {
    const std::int64_t n = 20000;
    vt::array1<std::string> names(n);
    for (std::int64_t i = 1; i <= n; ++i) names(i) = "n" + std::to_string(i * 7);
    putcv(unit, "NAMS", names, n, 1, n, 12, "names", err);
    vt::array1<std::string> shorts{"ab", "cdef"};
    putcv(unit, "SHRT", shorts, 2, 1, 2, 4, "short", err);
    reparse();
    std::vector<char> store(static_cast<std::size_t>(n + 2) * 12, '?');
    getcvc(unit, "NAMS", store.data(), n + 2, 12, 2, 12, lname, err);
    EXPECT_EQ(lname, "names");
    EXPECT_EQ(std::string(store.data(), 12), std::string(12, '?'));
    for (std::int64_t i = 1; i <= n; ++i) {
        std::string want = names(i);
        want.resize(12, ' ');
        ASSERT_EQ(std::string(store.data() + i * 12, 12), want) << i;
    }
    EXPECT_EQ(std::string(store.data() + (n + 1) * 12, 12), std::string(12, '?'));
    std::vector<char> wide(3 * 12, '?');
    getcvc(unit, "SHRT", wide.data(), 3, 12, 1, 4, lname, err);
    EXPECT_EQ(std::string(wide.data(), 36), "ab          cdef        ????????????");
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::vector<char> small(4 * 12);
            getcvc(unit, "NAMS", small.data(), 4, 12, 1, 12, lname, err);
        }()),
        ::testing::ExitedWithCode(1), "does not fit the array(.|\n)*E-Header does not fit the array");
}

TEST_F(Typed, MetadataHeadersWriteAndReadWithoutEcho) {
    vt_output::terminal_capture cap;
    std::int32_t nb = -1;
    vtflnb("rd", unit, nb, err);
    EXPECT_EQ(nb, 4);
    nb = 0;
    vtflnb("wr", unit, nb, err);
    vt::array1<std::string> hist(3);
    wrhist(unit, 3, hist, 60, 0, err);
    vtwpri(unit, err);
    std::string wt = "ha";
    vtflwt("wr", unit, wt, err);
    EXPECT_EQ(cap.text(), "");
    reparse();
    nb = -1;
    vtflnb("rd", unit, nb, err);
    EXPECT_EQ(nb, 0);
    EXPECT_TRUE(har_files::file_has_header(unit, "XXHS"));
    vt::array1<std::int32_t> pr(2);
    getimc(unit, "XXPR", pr, 2, 1, 2, 1, lname, err);
    EXPECT_EQ(lname, "Program and Vortane Release version integers");
    std::int32_t program = -1;
    vtpvi(program);
    EXPECT_EQ(pr(1), program);
    EXPECT_EQ(pr(2), vtruni::value(14));
    std::string got;
    vtflwt("rd", unit, got, err);
    EXPECT_EQ(got, "ha");
    EXPECT_EQ(cap.text(), "");
}

TEST_F(Typed, HeaderSizesAndKinds) {
    vt::array1<std::string> s(25, "twelve chars");
    putcv(unit, "STRS", s, 25, 1, 25, 12, "strings", err);
    std::vector<double> d{1, 2, 3, 4, 5, 6};
    putheaders::putv3haess_args a;
    a.unitnr = unit;
    a.header = "DBLE";
    a.numdims = 2;
    a.dimarray = {2, 3};
    a.stposarray = {1, 1};
    a.hmtowritearray = {2, 3};
    a.writefromdouble = true;
    a.doublearr = d;
    putheaders::putv3haess(a, err);
    reparse();
    vt_output::terminal_capture cap;
    std::int32_t n = 0;
    hahmd1(unit, "STRS", n, err);
    EXPECT_EQ(n, 25);
    char kind = ' ';
    std::int32_t numdim = 0, total = 0;
    std::array<std::int32_t, 15> dims{};
    hahmd7(unit, "DBLE", true, false, true, 'r', kind, numdim, dims, total, err);
    EXPECT_EQ(kind, 'r');
    EXPECT_EQ(numdim, 2);
    EXPECT_EQ(total, 6);
    EXPECT_EQ(dims[2], 1);
    bool found = true;
    rhmdv2(unit, "ha", "NONE", false, found, n, err);
    EXPECT_FALSE(found);
    EXPECT_EQ(n, -1);
    rhmdv2(unit, "ha", "DBLE", true, found, n, err);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(cap.text(), "");
}

// On a sequential unformatted unit (a tagged sequential "4b" file) the puts write a record with
// the header's name and its values as counted records, with the echo lines of a header-array
// file; the "4b" readers find them and read them back.
TEST(TaggedPuts, HeadersOnASequentialUnitReadBackThroughTheTaggedReaders) {
    constexpr std::int32_t un = 977;
    const std::filesystem::path dir = vt_test::scratch_dir("vt_tagged_");
    std::filesystem::create_directories(dir);
    vtrun::apply_defaults(0);
    vtbas1_variables::putcv_write_log_report = true;
    std::string msg, err, tf = "    ";
    vtio::OpenOptions o;
    o.status = "replace";
    o.access = vtio::Access::sequential;
    o.form = vtio::Form::unformatted;
    ASSERT_EQ(vtio::open_unit(un, (dir / "f.4b").string(), o, msg), 0) << msg;
    std::string wt = "4b";
    vtflwt("wr", un, wt, err);
    vt_output::terminal_capture cap;
    put_three_headers(un, err);
    EXPECT_EQ(cap.text(), three_headers_written);
    vtrew(un, err);
    std::string read_type;
    vtflwt("rd", un, read_type, err);
    EXPECT_EQ(read_type, "4b");
    std::int32_t ndata = 0, total = 0;
    rhmd1h(un, "IVEC", ndata, err);
    EXPECT_EQ(ndata, 6);
    std::string tempch(4, ' ');
    bool found = false;
    psfils(un, "SVEC", tempch, found, err);
    ASSERT_TRUE(found);
    vt::array1<std::string> t(3);
    r1c1bd(un, 3, "N", t, 4, 1, total, "    ", tf, err);
    EXPECT_EQ(t.vec(), (std::vector<std::string>{"alph", "beta", "gamm"}));
    psfils(un, "RMAT", tempch, found, err);
    ASSERT_TRUE(found);
    vt::array1<float> m(4);
    r1r1bd(un, 4, "N", m, 1, total, "    ", tf, err);
    EXPECT_EQ(m.vec(), (std::vector<float>{6, 7, 10, 11}));  // column by column
    psfils(un, "IVEC", tempch, found, err);
    ASSERT_TRUE(found);
    vt::array1<std::int32_t> w(6);
    r1i1bd(un, 6, "N", w, 1, total, "    ", tf, err);
    EXPECT_EQ(w.vec(), (std::vector<std::int32_t>{7, 8, 9, 10, 11, 12}));
    vtio::close_unit(un, false, msg);
    std::filesystem::remove_all(dir);
}

TEST(DataTypeCodes, PredicatesAndWords) {
    EXPECT_TRUE(datatpisreal("2R "));
    EXPECT_FALSE(datatpisreal("2r"));
    EXPECT_TRUE(datatphasseteltinfo("ce"));
    EXPECT_TRUE(datatpis7dim("DE"));
    EXPECT_FALSE(datatpisv3("RE"));
    std::string s(15, '?');
    std::int32_t n = 0;
    descdatatype("DE", s, n);
    EXPECT_EQ(s, "real (double)  ");
    EXPECT_EQ(n, 13);
    descdatatype("V3", s, n);
    EXPECT_EQ(n, 13);
}

}  // namespace
