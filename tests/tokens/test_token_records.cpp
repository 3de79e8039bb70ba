// Token records: the bytes each token is stored as, reading them back, the store forms and the
// stops.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "files/unit_pool.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"
#include "support/death_helpers.hpp"
#include "tokens/kdstack.hpp"
#include "tokens/token_records.hpp"

namespace {

// Joins the records from to from+n-1 into one string, four characters each, so that a token spread
// over several records compares with a single literal. A count of 0 gives an empty string.
std::string bytes(const tkstore& a, std::int32_t from, std::int32_t n) {
    std::string s;
    for (std::int32_t i = from; i < from + n; ++i) s.append(a(i).data(), 4);
    return s;
}

struct TokenRecords : ::testing::Test {
    void SetUp() override {
        vtrun::apply_defaults(1);
        // The kdstack arrays live outside the fixture and outlast a test, so they are reset before
        // each one; PreliminaryCallsAndTheGrowingStacks checks an exact size after growth.
        kdstack::reset();
        // The 20 records match dim, which the calls pass as the size of store. Change one and the
        // other must follow.
        store.assign(20, blank_tkrec);
    }
    // Writes one token at position 1 of the array store; returns its records.
    std::string put(std::string_view tktp, std::int32_t tkint, std::string_view tkchar = "") {
        // Blank records first, so that the tail of a longer earlier token cannot lie behind a
        // shorter new one.
        store.assign(dim, blank_tkrec);
        std::int32_t nrec = 0;
        kdttk1(0, dim, "MMREC", store, 1, tktp, tkint, tkchar, nrec, e);
        return bytes(store, 1, nrec);
    }
    struct token {
        // The length of chr is the room the reader has for a text, so it must be set before the
        // call. The stops test cuts it to 6 to run out of room.
        std::string tktp, tkop = std::string(6, ' '), chr = std::string(80, ' ');
        std::int32_t tkint = 0, tkos = 0, lchar = 0, nxtpos = 0;
    };
    // Reads the token that starts at position at, with dim as both the array size and the last
    // position allowed. With integer_forms the call goes to kdnxpt2, which returns ISUM for a
    // record that kdnxpt returns as RSUM.
    token get(std::int32_t at = 1, bool integer_forms = false) {
        token t;
        if (integer_forms)
            kdnxpt2(0, dim, store, at, dim, t.nxtpos, t.tktp, t.tkint, t.tkop, t.tkos, t.chr, t.lchar, e);
        else
            kdnxpt(0, dim, store, at, dim, t.nxtpos, t.tktp, t.tkint, t.tkop, t.tkos, t.chr, t.lchar, e);
        return t;
    }
    tkstore store;
    std::int32_t dim = 20;
    std::string e;
};

TEST_F(TokenRecords, IntegersAreStoredInOneOrTwoRecordsAndReadBack) {
    struct int_case {
        const char* tktp;
        std::int32_t value;
        std::string stored;
        const char* read_as;
    };
    // A number of up to three characters, sign included, fits behind the type letter. A longer one
    // leaves two characters and a star in the first record and up to four in the second: 1234
    // gives "I12*" and "34  ". Six characters are therefore the limit, reached here by 123456 and
    // -99999.
    const int_case cases[] = {
        {"in", 7, "I7  ", "in"},           {"in", 123, "I123", "in"},         {"in", -12, "I-12", "in"},
        {"in", 1234, "I12*34  ", "in"},    {"in", -123, "I-1*23  ", "in"},    {"in", 123456, "I12*3456", "in"},
        {"st", 0, "S0  ", "st"},           {"el", -5, "E-5 ", "el"},          {"rv", 999, "C999", "rv"},
        {"rv", 1000, "C10*00  ", "rv"},    {"vv", -99999, "V-9*9999", "vv"},  {"i*", 4, "i4  ", "i*"},
        {"ar", 3, "A3  ", "ar"},           {"ln", 2, "F2  ", "ln"},           {"ex", 1, "e1  ", "ex"},
        {"df", 1, "d1  ", "df"},           {"mp", 12, "m12 ", "mp"},
    };
    for (const int_case& c : cases) {
        SCOPED_TRACE(std::string(c.tktp) + " " + std::to_string(c.value));
        EXPECT_EQ(put(c.tktp, c.value), c.stored);
        const token t = get();
        EXPECT_EQ(t.tktp, c.read_as);
        EXPECT_EQ(t.tkint, c.value);
        EXPECT_EQ(t.tkos, 0);
        // The next position is the start plus the number of records: "I7  " gives 2, "I12*34  "
        // gives 3.
        EXPECT_EQ(t.nxtpos, 1 + static_cast<std::int32_t>(c.stored.size() / 4));
    }
    // a plus sign the writer never writes is read all the same
    store(1) = {'I', '+', '1', '2'};
    EXPECT_EQ(get().tkint, 12);
}

TEST_F(TokenRecords, TextsCarryNulPaddingAndContinuations) {
    struct text_case {
        const char* tktp;
        std::string text;
        std::string stored;
        const char* read_as;
        std::string read_text;
    };
    const std::string nul(1, '\0');
    // Here the star opens the continuation: "ABCDEF" gives "HABC" and "*DEF". A text that fits one
    // record is filled with NULs, which are dropped on reading, but a continuation is filled with
    // blanks, which stay: "SQRT" comes back as "SQRT  ", six characters. Operators of four letters
    // or more keep their first three behind an X.
    const text_case cases[] = {
        {"lg", "ab", "Lab" + nul, "lg", "ab"},
        {"rc", "1.5", "R1.5", "rc", "1.5"},
        {"fn", "SQRT", "fSQR*T  ", "fn", "SQRT  "},
        {"hd", "ABCDEF", "HABC*DEF", "hd", "ABCDEF"},
        {"lg", "", "L" + nul + nul + nul, "lg", ""},
        {"$p", "ignored", "p " + nul + nul, "$p", " "},
        {"op", "AND", "OAND", "op", "AND"},
        {"op", "RSUM  ", "XRSU", "op", "RSUM"},
        {"op", ":=", "O:= ", "op", ":="},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(std::string(c.tktp) + " '" + c.text + "'");
        EXPECT_EQ(put(c.tktp, 0, c.text), c.stored);
        const token t = get();
        EXPECT_EQ(t.tktp, c.read_as);
        // An operator comes back in tkop, so lchar is compared only for the other types.
        EXPECT_EQ(t.lchar, std::string(c.tktp) == "op" ? t.lchar : static_cast<std::int32_t>(c.read_text.size()));
        if (std::string(c.tktp) == "op")
            EXPECT_EQ(t.tkop, vt::pad(c.read_text, 6));
        else
            EXPECT_EQ(t.chr.substr(0, static_cast<std::size_t>(t.lchar)), c.read_text);
    }
}

TEST_F(TokenRecords, OffsetsAndIntegerOperatorForms) {
    // an index with offset -1, then an ISUM
    std::int32_t n1 = 0, n2 = 0, n3 = 0;
    // Each token starts where the one before it ended. The index takes records 1 and 2, the offset
    // record 3, and the operator lands in record 4.
    kdttk1(0, dim, "MMREC", store, 1, "jn", 1234, "", n1, e);
    kdttk1(0, dim, "MMREC", store, 1 + n1, "os", -1, "", n2, e);
    kdttk1(0, dim, "MMREC", store, 1 + n1 + n2, "op", 0, "ISUM", n3, e);
    EXPECT_EQ(bytes(store, 1, n1 + n2 + n3), "J12*34  o-1 XISU");
    // The index and the offset behind it are read as one token of type "in", so the next position
    // is 4 and not 3.
    token t = get();
    EXPECT_EQ(t.tktp, "in");
    EXPECT_EQ(t.tkint, 1234);
    EXPECT_EQ(t.tkos, -1);
    EXPECT_EQ(t.nxtpos, 4);
    EXPECT_EQ(get(4).tkop, "RSUM  ");
    EXPECT_EQ(get(4, true).tkop, "ISUM  ");
    store(4) = {'X', 'B', 'I', 'C'};
    EXPECT_EQ(get(4).tkop, "BCE   ");
    EXPECT_EQ(get(4, true).tkop, "BICE  ");
}

TEST_F(TokenRecords, PreliminaryCallsAndTheGrowingStacks) {
    std::int32_t nrec = -1;
    // The marker shows that this call only counts: record 1 must still hold it afterwards.
    store(1) = {'Z', 'Z', 'Z', 'Z'};
    kdttk0(0, dim, "MMREC", store, 1, "lg", 0, "ABCDEFG", nrec, true, e);
    // Seven letters at three per record need three records: ABC, DEF and G.
    EXPECT_EQ(nrec, 3);
    EXPECT_EQ(bytes(store, 1, 1), "ZZZZ");

    // the value-element stack grows to twice the need
    kdstack::kdavek("p", 2, 2, e);
    kdttk(0, kdstack::mmvesk, "MMVESK", kdstack::vesk, 3, "in", 1234, "", nrec, e);
    EXPECT_EQ(nrec, 2);
    // Two records from position 3 end at 4, and twice 4 is 8.
    EXPECT_EQ(kdstack::mmvesk, 8);
    EXPECT_EQ(bytes(kdstack::vesk, 3, 2), "I12*34  ");

    // kdtoix marks the numbers of one token type
    std::int32_t at = 1, n = 0;
    // Leaves C3, I9, C5, I9 in records 1 to 4, with at on 5, so the scan below runs to at - 1.
    for (std::int32_t v : {3, 5}) {
        kdttk1(0, dim, "MMREC", store, at, "rv", v, "", n, e);
        at += n;
        kdttk1(0, dim, "MMREC", store, at, "in", 9, "", n, e);
        at += n;
    }
    vt::array1<std::string> marks(6, "n");
    // The 9 of the "in" tokens is above the limit of 6, so the scan passes only if it skips other
    // token types.
    kdtoix(0, dim, store, 1, at - 1, "rv", "y", 6, marks, e);
    EXPECT_EQ(marks(3), "y");
    EXPECT_EQ(marks(5), "y");
    EXPECT_EQ(marks(1), "n");
}

TEST_F(TokenRecords, TheFileFormUsesDirectAccessRecords) {
    const auto path = std::filesystem::temp_directory_path() / ("vttok_" + std::to_string(::getpid()));
    vtio::OpenOptions o;
    o.status = "replace";
    o.access = vtio::Access::direct;
    o.form = vtio::Form::unformatted;
    // One file record holds the same four bytes as one element of the store.
    o.recl = 4;
    std::string msg;
    constexpr std::int32_t unit = 1060;
    ASSERT_EQ(vtio::open_unit(unit, path.string(), o, msg), 0) << msg;
    std::int32_t nrec = -1;
    kdttk0(unit, 0, "", store, 1, "lg", 0, "ABCDEFG", nrec, true, e);
    EXPECT_EQ(nrec, 0);  // the file form counts nothing in advance
    kdttk(unit, 0, "", store, 1, "lg", 0, "ABCDEFG", nrec, e);
    EXPECT_EQ(nrec, 3);
    token t;
    // The last position allowed is 3, just the records written. The text returns with the two
    // blanks that fill its third record.
    kdnxpt(unit, 0, store, 1, 3, t.nxtpos, t.tktp, t.tkint, t.tkop, t.tkos, t.chr, t.lchar, e);
    EXPECT_EQ(t.chr.substr(0, static_cast<std::size_t>(t.lchar)), "ABCDEFG  ");
    EXPECT_EQ(t.nxtpos, 4);
    vtio::close_unit(unit, true, msg);
}

TEST_F(TokenRecords, StopsOnBadTokensAndFullStores) {
    struct stop_case {
        const char* what;
        std::function<void(TokenRecords&)> run;
        const char* text;
    };
    // The two number limits follow from the six characters of room: 1000000 and -100000 both need
    // seven.
    const stop_case cases[] = {
        {"too large", [](TokenRecords& f) { f.put("in", 1000000); }, "E-TKINT too large"},
        {"too small", [](TokenRecords& f) { f.put("in", -100000); }, "E-TKINT too large"},
        {"unknown type", [](TokenRecords& f) { f.put("zz", 1); }, "E-Unexpected TKTP"},
        {"misaligned type", [](TokenRecords& f) { f.put("va", 1); }, "E-Unexpected TKTP"},
        {"long text", [](TokenRecords& f) { f.put("lg", 0, std::string(254, 'a')); }, "E-TKCHA2 too short"},
        {"bad start", [](TokenRecords& f) {
             std::int32_t n = 0;
             kdttk1(0, f.dim, "MMREC", f.store, 22, "in", 1, "", n, f.e);
         }, "E-Impossible starting position"},
        {"full record array", [](TokenRecords& f) {
             // 1234 needs records 20 and 21, one more than the array has.
             std::int32_t n = 0;
             kdttk(0, f.dim, "MMREC", f.store, 20, "in", 1234, "", n, f.e);
         }, "STPOS=20, NREC0=2, DNAME=MMREC.*But DIM=20.*E-Not enough room in REC"},
        {"unknown letter", [](TokenRecords& f) {
             f.store(1) = {'Q', '1', ' ', ' '};
             f.get();
         }, "E-Unexpected next token: \"Q1  \""},
        {"missing offset", [](TokenRecords& f) {
             // The index 3 takes one record, so record 2 is where its offset must stand.
             f.put("jn", 3);
             f.store(2) = {'I', '1', ' ', ' '};
             f.get();
         }, "E-Expected offset"},
        {"unknown long operator", [](TokenRecords& f) {
             f.store(1) = {'X', 'Q', 'Q', 'Q'};
             f.get();
         }, "E-Unexpected operator:QQQ"},
        {"beyond maxpos", [](TokenRecords& f) {
             token t;
             kdnxpt(0, f.dim, f.store, 5, 4, t.nxtpos, t.tktp, t.tkint, t.tkop, t.tkos, t.chr, t.lchar, f.e);
         }, "E-MAXPOS too small"},
        {"text too long for its buffer", [](TokenRecords& f) {
             f.put("lg", 0, std::string(12, 'a'));
             token t;
             // The first two records fill the six characters, and the text goes on for two more.
             t.chr = std::string(6, ' ');
             kdnxpt(0, f.dim, f.store, 1, f.dim, t.nxtpos, t.tktp, t.tkint, t.tkop, t.tkos, t.chr, t.lchar, f.e);
         }, "E-No room for continuation"},
        {"number out of range", [](TokenRecords& f) {
             f.put("rv", 7);
             vt::array1<std::string> marks(6, "n");
             kdtoix(0, f.dim, f.store, 1, 1, "rv", "y", 6, marks, f.e);
         }, "E-TKINT out of range"},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        VT_EXPECT_STOP(c.run(*this), 4, c.text);
    }
}

}  // namespace
