// The SET and SUBSET statement parsers, the names, locations and quantifiers they share, and the
// SET and SUBSET drivers.
#include <algorithm>
#include <string>
#include <vector>

#include "extrastatements/extra_driver.hpp"
#include "extrastatements/statement_parts.hpp"
#include "set_fixture.hpp"

namespace {

namespace t = kdkxcom1;

// Tests the SET and SUBSET parsers, the helpers they share for elements, file locations and
// quantifiers, and the driver that records the results, against the small model SetFixture builds.
// A typical test stores a statement, places the reader on it, calls a parser and compares table
// counts and new rows with those from before. The tables are globals: the two large SET tables of
// cases rebuild the model for every case, while the subset cases let accepted rows pile up. The
// driver tests at the end walk whole stores and check the records written.
std::vector<std::string> seq(const std::string& stem, int from, int to, int width = 0) {
    std::vector<std::string> v;
    for (int k = from; k <= to; ++k) {
        std::string d = std::to_string(k);
        if (static_cast<int>(d.size()) < width) d.insert(0, static_cast<std::size_t>(width) - d.size(), '0');
        v.push_back(stem + d);
    }
    return v;
}

// Each search resumes one character after the last hit, so overlapping matches count as well: "aa"
// is found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

using SetTest = SetFixture;

TEST_F(SetTest, AcceptedStatementsAndTheirRows) {
    struct accepted {
        std::string text;
        // Compared with stszub, an upper bound: it is the number of elements where that is known,
        // the stated 20 for "MAXIMUM SIZE 20 SIZE NREG", and 0 where no bound can be given yet.
        std::int32_t size;
        // In these cases 'f' means the elements are fixed now, 'u' a size without names, 'i'
        // elements such as p[0], 'E' an expression that involves a run-time set, and 'R' a ranked
        // set.
        char stelst;
        // Tells where the size comes from: 'c' for a coefficient, 'i' for a range that depends on
        // one, 'p' for a product, 'e' for elements known only later, and 'f' for the other cases
        // here.
        char szst;
        std::vector<std::string> names;  // checked when stelst is 'f'
        std::int32_t new_subsets;
        // Kind of construct: '=' for equality, 'p' for a product, 'e' for a set expression, 'r'
        // for a ranked set, and blank when the set is not built from other sets.
        char stcui;
    };
    // A union keeps the first operand's names in front: 3 from a, then 4 from b, 7 in all. The
    // product of the same sets has 3 * 4 = 12 elements, whose names are not checked.
    const std::vector<std::string> ab_b = {"a1", "a2", "a3", "b1", "b2", "b3", "b4"};
    // A leading zero fixes the width of the generated names, so "c01 - c10" gives c01 and "c1 -
    // c10" gives c1. "p[NREG] - p[NREG + 4]" has a fixed size of 5 because the coefficient cancels
    // out, while "T[0] - t[NREG]" has none. An INTERTEMPORAL set with plain names such as y1 is
    // still stored as 'f'.
    const std::vector<accepted> cases = {
        {"s SIZE 10 ;", 10, 'u', 'f', {}, 0, ' '},
        {"s (c01 - c10) ;", 10, 'f', 'f', seq("c", 1, 10, 2), 0, ' '},
        {"s (c1 - c10) ;", 10, 'f', 'f', seq("c", 1, 10), 0, ' '},
        {"s # information # (x, Y, z) ;", 3, 'f', 'f', {"x", "Y", "z"}, 0, ' '},
        {"s () ;", 0, 'f', 'f', {}, 0, ' '},
        {"(intertemporal) s (p[0] - p[5]) ;", 6, 'i', 'f', {}, 0, ' '},
        {"(INTERTEMPORAL) s (p[NREG] - p[NREG + 4]) ;", 5, 'i', 'f', {}, 0, ' '},
        {"(INTERTEMPORAL) s (T[0] - t[NREG]) ;", 0, 'i', 'i', {}, 0, ' '},
        {"(INTERTEMPORAL) s SIZE 10 (p[0] - p[9]) ;", 10, 'i', 'f', {}, 0, ' '},
        {"(INTERTEMPORAL) s (y1, y2) ;", 2, 'f', 'f', {"y1", "y2"}, 0, ' '},
        {"s MAXIMUM SIZE 20 SIZE NREG ;", 20, 'u', 'c', {}, 0, ' '},
        {"s = a ;", 3, 'f', 'f', {"a1", "a2", "a3"}, 2, '='},
        {"s = a X b ;", 12, 'f', 'p', {}, 0, 'p'},
        {"s = a union b ;", 7, 'f', 'f', ab_b, 2, 'e'},
        {"s = a UNION b UNION a ;", 7, 'f', 'f', ab_b, 3, 'e'},
        {"s = a intersect AB ;", 3, 'f', 'f', {"a1", "a2", "a3"}, 2, 'e'},
        {"s = AB \\ a ;", 1, 'f', 'f', {"b1"}, 1, 'e'},
        {"s = (a) + \"q1\" ;", 4, 'f', 'f', {"a1", "a2", "a3", "q1"}, 1, 'e'},
        {"s = AB \\ (b UNION a) ;", 0, 'f', 'f', {}, 1, 'e'},
        {"s = (AB \\ b) UNION a ;", 3, 'f', 'f', {"a1", "a2", "a3"}, 1, 'e'},
        {"s = a union rt ;", 0, 'E', 'e', {}, 2, 'e'},
        {"s = a RANKED DOWN BY CR ;", 3, 'R', 'f', {}, 2, 'r'},
    };
    for (const accepted& c : cases) {
        // Nearly every case declares the name "s", and a name already used as a set is refused, so
        // the model is torn down and built again by hand.
        TearDown();
        SetUp();
        const std::int32_t numst = t::numst, numss = t::numss, numig = t::numig, tpstel = qrinc1::tpstel;
        const set_results res = run_set(c.text);
        EXPECT_TRUE(kdsdec::vtok) << c.text << "\n" << out.text();
        EXPECT_EQ(t::numst, numst + 1) << c.text;
        // Without a new row, s would point at one of the model's own sets and the checks below
        // would report on the wrong set.
        if (t::numst != numst + 1) continue;
        const std::int32_t s = t::numst;
        EXPECT_EQ(res.tbn, s) << c.text;
        EXPECT_EQ(t::stnam(s), vt::pad("s", 12)) << c.text;
        EXPECT_EQ(t::stszub(s), c.size) << c.text;
        EXPECT_EQ(t::stelst(s), c.stelst) << c.text;
        EXPECT_EQ(res.szst, c.szst) << c.text;
        EXPECT_EQ(res.stcui, c.stcui) << c.text;
        EXPECT_EQ(t::numss, numss + c.new_subsets) << c.text;
        // run_set adds group rows for the implied subsets alone; the set's own group row is not
        // part of this count.
        EXPECT_EQ(t::numig, numig + c.new_subsets) << c.text;
        if (c.stelst == 'f') {
            // Element records are appended after tpstel, and stadd is the number of the first. A
            // set of 3 takes tpstel + 1 to tpstel + 3; an empty set gets the next free number and
            // uses none.
            EXPECT_EQ(t::stadd(s), tpstel + 1) << c.text;
            EXPECT_EQ(qrinc1::tpstel, tpstel + c.size) << c.text;
            if (!c.names.empty()) {
                EXPECT_EQ(names_of(s), c.names) << c.text;
            }
        }
    }
}

TEST_F(SetTest, ConstructCodesAndRecords) {
    set_results res = run_set("s (c1 - c3, d) ;");
    ASSERT_EQ(t::stszub(t::numst), 4) << out.text();
    // element records: short name in 12 characters, then the long name in 40
    EXPECT_EQ(record(t::stadd(t::numst)), vt::pad("c1", 12) + vt::pad("c1", 40));
    EXPECT_EQ(record(t::stadd(t::numst) + 3), vt::pad("d", 12) + vt::pad("d", 40));

    res = run_set("(INTERTEMPORAL) t2 (p[0] - p[NREG]) ;");
    // iscn and iecn hold the coefficient used in the first and last element. The range starts at
    // the plain p[0], so iscn is 0, and it ends at p[NREG].
    EXPECT_EQ(res.iscn, 0);
    EXPECT_EQ(res.iecn, nreg);
    EXPECT_EQ(res.istm, "p     ");

    res = run_set("t3 = a ;");
    // For a set built from others, iscn holds a negative code for the construct, and isin and iein
    // hold the rows of what it is built from: here a, below b for the product and CR for the
    // ranking.
    EXPECT_EQ(res.iscn, -130);
    EXPECT_EQ(res.isin, a);
    EXPECT_EQ(res.stp, 'e');
    EXPECT_EQ(res.tbn2, t::numss);
    // Of the two rows an equality adds, the first declares a as a subset of the new set; tbn2 is
    // the number of the second.
    EXPECT_EQ(t::ssltsn(t::numss - 1), a);
    EXPECT_EQ(t::ssbgsn(t::numss - 1), t::numst);
    // the equality copies the whole record: long names are kept
    EXPECT_EQ(record(t::stadd(t::numst)), record(t::stadd(a)));

    res = run_set("t4 = a x b ;");
    EXPECT_EQ(res.iscn, -140);
    EXPECT_EQ(res.iein, b);
    EXPECT_EQ(t::sttp(t::numst), 'n');

    res = run_set("t5 = a RANKED DOWN BY CR ;");
    EXPECT_EQ(res.iscn, -210);
    EXPECT_EQ(res.iein, cr);
    EXPECT_EQ(res.istm, "d     ");

    // A complement is accepted only if the second set is a subset of the first. u has no elements
    // to compare, so the declaration is entered by hand; setting numss to 1 also drops the subset
    // rows the earlier statements added.
    t::numss = 1;  // u is declared a subset of a
    t::ssltsn(1) = u;
    t::ssbgsn(1) = a;
    t::sspostsim(1) = 'n';
    res = run_set("t6 = a - u ;");
    EXPECT_EQ(res.stp, 'C');
    EXPECT_EQ(res.iscn, -100);
    EXPECT_EQ(res.isin, a);
    EXPECT_EQ(res.iein, u);
    // The elements of u are unknown, so those of the complement cannot be worked out either.
    EXPECT_EQ(t::stelst(t::numst), 'u');
    EXPECT_EQ(kxbas1::ntermssetexp(t::numst), 3);

    res = run_set("t7 = a + \"x1\" ;");
    const std::int32_t n = kxbas1::ntermssetexp(t::numst);
    ASSERT_EQ(n, 3);
    std::int32_t skip = 0;
    std::string e;
    // skip receives the number of expression terms that belong to the sets before this one, so the
    // three terms of t7 are at skip + 1 to skip + 3.
    inttot(kxbas1::dimntermssetexp, t::numst - 1, kxbas1::ntermssetexp, skip, e);
    EXPECT_EQ(kxbas1::setexparray(skip + 3), -21);

    res = run_set("t8 SIZE 4 READ ELEMENTS FROM FILE ;");  // (location refused below; kinds checked here)
    EXPECT_FALSE(kdsdec::vtok);
}

TEST_F(SetTest, ReadElementsFromAFile) {
    t::numfl = 1;
    t::fllnam(1) = "sets";
    t::fltyp(1) = "old";
    t::flfm(1) = 'h';
    set_results res = run_set("s SIZE 10 READ ELEMENTS FROM FILE sets HEADER \"SETS\" ;");
    ASSERT_TRUE(kdsdec::vtok) << out.text();
    // The size stays fixed because SIZE 10 is given, although the names come from the file. The
    // second statement has no SIZE, so its size depends on the elements read and szst is 'e'.
    EXPECT_EQ(res.szst, 'f');
    EXPECT_EQ(res.elfn, 1);
    EXPECT_EQ(res.elhd, "SETS");
    EXPECT_EQ(t::stelst(t::numst), 'r');
    res = run_set("s2 read elements from file sets header \"S2\" ;");
    ASSERT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_EQ(res.szst, 'e');
    // Headers are filled with blanks to 4 characters.
    EXPECT_EQ(res.elhd, "S2  ");
}

TEST_F(SetTest, RefusedStatementsLeaveNoRowsAndSayWhy) {
    struct refused {
        std::string text;
        // Fragments of the report, searched for anywhere in the output, so one case can check
        // several parts of a long message.
        std::vector<std::string> lines;
    };
    // Once a leading zero is used, both numbers need the same width: c010 has 3 digits and c11 has
    // 2, so the range is refused. Sizes may have 9 characters, and 1234567890 has 10. The range
    // t[0] to t[9] has 10 elements and so contradicts SIZE 8. The last name in "a1 - a99999999999"
    // does not fit 32 bits, yet the count has to be reported in full.
    const std::vector<refused> cases = {
        {"s ;", {"Looking for information, 'MAXIMUM', 'SIZE' or '('."}},
        {"s #info# ;", {"Expecting 'MAXIMUM', 'SIZE' or '('."}},
        {"s MAXIMUM SIZE 10 ;", {"Expecting 'SIZE <coef>' or 'READ ELEMENTS FROM ...'."}},
        {"s SIZE 1234567890 ;", {" Set sizes are restricted to 9 characters."}},
        {"s SIZE 0 ;", {" At present, size zero is not allowed."}},
        {"s SIZE 2.5 ;", {" Set sizes cannot contain a decimal point."}},
        {"A SIZE 3 ;", {" This has already been used as a set."}},
        {"(INTERTEMP) s SIZE 3 ;", {" Unexpected SET qualifier. Expected 'INTERTEMPORAL' or 'NON_INTERTEMPORAL'."}},
        {"s (c010 - c11) ;", {" Digits before and after the common stem do not match.", "   Expected 'c10 - c11'\n"}},
        {"s (c001 - c10) ;", {"   Expected 'c1 - c10' or 'c01 - c10'"}},
        {"s (c1 - c010) ;", {" Digits before and after the common stem do not match."}},
        {"s (a1 - b2) ;", {" Element names before and after this have no common stem."}},
        {"s (c5 - c5) ;", {" After the common stem, expected first integer to be less than the second."}},
        {"s (c - c3) ;", {" Expected at least one digit after common stem in names before and after this."}},
        {"s (c1x - c3) ;", {" Expected digits only after common stem in names before and after this."}},
        {"s (a, b, A) ;", {" The same name (ignoring case) \"a\" has been used for\n   element numbers 1 and 3 in this set."}},
        {"s (a, ) ;", {"Expecting a set element name."}},
        {"s (a1 - a99999999999) ;", {" This set would have 99999999999 elements"}},
        {"(intertemporal) s SIZE 8 (t[0] - t[9]) ;", {" Number of elements 10 does not agree with set size 8 specified."}},
        {"(intertemporal) s SIZE 8 (t[0] - t[NREG]) ;",
         {" Set size fixed but not a fixed number of elements.\n   [ Use 'MAXIMUM SIZE', not 'SIZE'. ]"}},
        {"(intertemporal) s (t[0] - u[3]) ;", {" Intertemporal elements stems are different."}},
        {"(intertemporal) s (t[-NREG]) ;", {"Expecting integer as part of intertemporal element."}},
        {"(intertemporal) s (t[2 + NREG]) ;", {"Expecting ']' as part of intertemporal element specification."}},
        {"(intertemporal) s SIZE 3 (t - t[2]) ;", {"Expecting '[' as part of intertemporal element specification."}},
        {"(intertemporal) s (t[0] t[3]) ;", {"Expecting '-' or ')' as part of intertemporal element specification."}},
        {"(intertemporal) s (t[0] - t[3] x) ;", {"Expecting ')' as part of intertemporal element specification."}},
        {"(intertemporal) s SIZE NREG ;", {" Intertemporal sets must have fixed elements or intertemporal elements."}},
        {"(intertemporal) s read elements from file f ;", {" \"READ ELEMENTS\" is not allowed for intertemporal sets."}},
        {"s SIZE DISK ;", {" Coefficient 'DISK' cannot be used in the definition of\n   an \"extra\" set since it is not in memory."}},
        {"s SIZE CR ;", {" This is not an integer coefficient."}},
        {"s = tn ;",
         {" Intertemporal sets are only allowed in SET statements\n   of the form \"set1 = set2 ;\" when an explicit "
          "qualifier\n    \"(INTERTEMPORAL)\" or \"(NON_INTETEMPORAL)\" is included."}},
        {"(INTERTEMPORAL) s = tn ;", {" Set statments of the form"}},
        {"s = u ;", {"   But this set 'u' has unknown elements."}},
        {"s = \"x1\" ;", {"Expecting set operator or ) as part of set expression."}},
        {"s = a unions b ;", {"Expecting \"x\", \"ranked\" or \";\"  in set product/ranked/equality."}},
        {"s = ((a UNION b) ;", {" Bracket mismatch problem in set expression."}},
        {"s = (a)) UNION b ;", {" Is no earlier matching \"(\""}},
        {"s = a - rt ;", {" Set 'rt' is not a subset of set 'a'."}},
        {"s = a - b ;", {" Problem forming complement of set \"b\" in \"a\""}},
        {"s = a xx b ;", {"Expecting \"x\", \"ranked\" or \";\"  in set product/ranked/equality."}},
        {"s = tn x a ;", {" Intertemporal sets are not allowed in SET\n    union/interesct/prod/complement/ranked statements."}},
        {"s = a RANKED UP c ;", {" Expecting 'BY'."}},
        {"s = a RANKED DOWN BY CR extra ;", {"Expecting \";\" to end a SET statement."}},
        {"s = a RANKED UP BY v ;", {" This variable \"v\" is only allowed in Postsim statements."}},
        {"s = a RANKED UP BY NREG ;", {" This Coefficient \"NREG\" is not a REAL Coefficient so is not allowed here."}},
        {"s = u RANKED UP BY CR ;", {"   But the earlier set \"u\" has unknown elements."}},
        {"s = (ALL, c, a: x > 0) ;",
         {" At present, sets defined by a condition are not\n   allowed in \"extra\" statements (that is, those on a "
          "Command file)."}},
        {"s = nosuch union a ;", {" Unknown set."}},
        {"LT SIZE 3 ;", {" LT is reserved as an operator. It cannot be used as a SET name."}},
    };
    for (const refused& c : cases) {
        TearDown();
        SetUp();
        const std::int32_t numst = t::numst, numss = t::numss, numig = t::numig, tpstel = qrinc1::tpstel;
        out.clear();
        run_set(c.text);
        EXPECT_FALSE(kdsdec::vtok) << c.text;
        // Nothing of a refused statement may remain: set, subset and group counts and the top of
        // the element records must be as before, even when the fault comes late, as with the word
        // after "BY CR".
        EXPECT_EQ(t::numst, numst) << c.text;
        EXPECT_EQ(t::numss, numss) << c.text;
        EXPECT_EQ(t::numig, numig) << c.text;
        EXPECT_EQ(qrinc1::tpstel, tpstel) << c.text;
        for (const std::string& line : c.lines)
            EXPECT_NE(out.text().find(line), std::string::npos) << c.text << "\n---\n" << out.text();
    }
}

TEST_F(SetTest, HugeSetsAreRefusedWithTheirSize) {
    const std::int32_t big1 = add_set("big1", 'r', {});
    const std::int32_t big2 = add_set("big2", 'r', {});
    // The sizes are set by hand and no names are stored. 70000 * 70000 = 4900000000 is beyond the
    // 2147483647 a 32-bit integer can hold, so the product has to be formed in a wider type before
    // it is refused.
    t::stszub(big1) = t::stszub(big2) = 70000;
    run_set("s = big1 x big2 ;");
    EXPECT_FALSE(kdsdec::vtok);
    EXPECT_NE(out.text().find("This set would have 4900000000 elements"), std::string::npos) << out.text();
}

TEST_F(SetTest, EndOfTextInsideTheStatement) {
    bool eof = false;
    run_set("s (a, b", &eof);
    // A SET statement that is cut short is reported and handed back through eof, while the FILE
    // driver stops the run in that case.
    EXPECT_TRUE(eof);
    EXPECT_NE(out.text().find("Expecting ',' or '-' or ')' as part of list of fixed set elements."), std::string::npos);
}

// ---- SUBSET

TEST_F(SetTest, SubsetStatements) {
    t::numfl = 1;
    t::fllnam(1) = "nums";
    t::fltyp(1) = "old";
    t::flfm(1) = 'h';
    // ts holds neighbouring elements, while tg leaves out y2; a subset of an intertemporal set may
    // not have such a gap.
    const std::int32_t ts = add_set("ts", 'f', {"y2", "y3"}, 'i');
    const std::int32_t tg = add_set("tg", 'f', {"y1", "y3"}, 'i');
    ASSERT_LT(ts, tg);
    // Runs from t[0] to t[12] with no coefficient at either end. The last element lies beyond the
    // end of tn, which the "ti" case below is about.
    const std::int32_t ti = add_set("ti", 'i', {}, 'i');
    t::stistm(ti) = "t";
    t::stiscn(ti) = t::stiecn(ti) = 0;
    t::stisin(ti) = 0;
    t::stiein(ti) = 12;
    struct row {
        std::string text;
        bool accepted;
        char stp;
        std::vector<std::string> lines;
        // Number of times every fragment must appear. b has four elements and only b1 is in AB, so
        // its case expects 3 reports, one for each missing element.
        std::size_t line_count = 1;
    };
    // A repeated declaration is accepted, and "a is subset of a" draws a remark but still gets its
    // row. BY_ELEMENTS is the default and needs names on the smaller set, so u can be declared
    // only BY_NUMBERS, with a file to read from. The qualifier has to stand before the set name,
    // or 'IS' is expected in its place.
    const std::vector<row> cases = {
        {"a is subset of AB ;", true, 'e', {}},
        {"A IS SUBSET OF ab ;", true, 'e', {}},
        {"a is subset of a ;", true, 'e', {"This subset relation is a consequence of earlier subset declarations."}},
        {"(by_numbers) u is subset of a read element numbers from file nums header \"NUMS\" ;", true, 'n', {}},
        {"b is subset of AB ;", false, 'e', {"\" of the first set \"b\" is not in this set \"AB\"."}, 3},
        {"u is subset of a ;", false, 'e', {" Cannot be a subset (BY_ELEMENTS) as no elements of it have been specified."}},
        {"(by_numbers) a is subset of AB read element numbers from file nums ;", false, 'n',
         {" Cannot be 'BY_NUMBERS' as both sets have elements specified."}},
        {"a (by_numbers) is subset of AB ;", false, 'e', {" Expecting 'IS'."}},
        {"tf is subset of tn ;", false, 'e',
         {" Set tf does not have intertemporal elements and set tn has intertemporal elements."}},
        {"tn is subset of a ;", false, 'e', {"are of different types; one is\n  intertemporal, the other is not."}},
        {"ts is subset of tf ;", true, 'e', {}},
        {"tg is subset of tf ;", false, 'e', {" This intertemporal set \"tg\" has a gap in its elements."}},
        {"ti is subset of tn ;", false, 'e', {" The last element of 'ti' is not in 'tn'."}},
        {"a is subset of AB", false, 'e', {" Expecting ';'."}},
    };
    for (const row& c : cases) {
        out.clear();
        // Read again for each case, because the model is not rebuilt and accepted rows stay in the
        // table.
        const std::int32_t numss = t::numss;
        store({"xsubset " + c.text});
        place_reader(1);
        const statement_context ctx{vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1), true};
        bool eof = false;
        std::int32_t tbn = 0, enfn = 0;
        char stp = ' ';
        std::string enhd;
        vt::array1<std::string> setelt(1);
        std::string e;
        kdsss(eof, tbn, stp, enfn, enhd, 1, setelt, ctx, e);
        // The loop does not reset vtok itself, so an accepted case that follows a refused one also
        // shows that the flag does not carry over.
        EXPECT_EQ(kdsdec::vtok, c.accepted) << c.text << "\n" << out.text();
        EXPECT_EQ(t::numss, numss + (c.accepted ? 1 : 0)) << c.text;
        // A refused statement hands back row 0, not the number of a row that was dropped.
        EXPECT_EQ(tbn, c.accepted ? t::numss : 0) << c.text;
        EXPECT_EQ(stp, c.stp) << c.text;
        for (const std::string& line : c.lines) EXPECT_EQ(count_of(out.text(), line), c.line_count) << c.text << "\n" << out.text();
        // File and header are checked only here, since the other accepted cases read nothing from
        // a file.
        if (c.stp == 'n' && c.accepted) {
            EXPECT_EQ(enfn, 1);
            EXPECT_EQ(enhd, "NUMS");
        }
    }
}

// ---- names, locations, quantifiers

TEST_F(SetTest, ElementsOfRunTimeSetsGetOneElementSets) {
    // The statement is stored only so that ctx has a position to report errors at; the element
    // names go to kdscen as arguments.
    store({"xwrite x ;"});
    const statement_context ctx{vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1), true};
    std::string e;
    std::int32_t eltno = 0, elstno = 0;
    const std::int32_t numst = t::numst, numss = t::numss, numig = t::numig;
    // The elements of rt are not known until the run, so "x1" cannot be looked up. It gets a set
    // of its own, S@x1, declared as a subset of rt, and the element is number 1 of that set.
    kdscen("x1", rt, eltno, elstno, 1, qrinc1::tpstel, ctx, e);
    ASSERT_EQ(t::numst, numst + 1) << out.text();
    EXPECT_EQ(elstno, t::numst);
    EXPECT_EQ(eltno, 1);
    EXPECT_EQ(vt::trim_right(t::stnam(elstno)), "S@x1");
    EXPECT_EQ(vt::trim_right(t::stlb(elstno)), "Set with one element x1, a subset of rt");
    EXPECT_EQ(record(t::stadd(elstno)), vt::pad("x1", 12) + vt::pad("x1", 40));
    EXPECT_EQ(t::numss, numss + 1);
    // Two group rows are added, the set's first and then the subset's, which refers to it.
    EXPECT_EQ(t::numig, numig + 2);
    EXPECT_EQ(t::igtp(numig + 1), "st");
    EXPECT_EQ(t::igtp(numig + 2), "ss");
    EXPECT_EQ(t::ssltsn(t::numss), elstno);
    EXPECT_EQ(t::ssbgsn(t::numss), rt);
    // the same element again: found through the subset row, nothing added
    kdscen("X1", rt, eltno, elstno, 1, qrinc1::tpstel, ctx, e);
    EXPECT_EQ(t::numst, numst + 1);
    EXPECT_EQ(t::numss, numss + 1);
    // another run-time set: only the subset declaration is added
    const std::int32_t rt2 = add_set("rt2", 'E', {});
    const std::int32_t before = t::numst;
    // S@x1 is used again for the second run-time set, so numss grows by one more while numst stays
    // put.
    kdscen("x1", rt2, eltno, elstno, 1, qrinc1::tpstel, ctx, e);
    EXPECT_EQ(t::numst, before);
    EXPECT_EQ(t::numss, numss + 2);
    // a name in use: S@xxxx1
    add_set("S@x2", 'u', {});
    kdscen("x2", rt, eltno, elstno, 1, qrinc1::tpstel, ctx, e);
    EXPECT_EQ(vt::trim_right(t::stnam(elstno)), "S@xxxx1");
    // fixed sets: position, or the error
    kdscen("A2", a, eltno, elstno, 1, qrinc1::tpstel, ctx, e);
    EXPECT_EQ(eltno, 2);
    EXPECT_EQ(elstno, a);
    EXPECT_TRUE(kdsdec::vtok);
    // With the elements known, a name that is not among them is an error and no set is made for
    // it; elstno is 0 to say so.
    kdscen("zz", a, eltno, elstno, 1, qrinc1::tpstel, ctx, e);
    EXPECT_EQ(elstno, 0);
    EXPECT_NE(out.text().find(" Expected an element of the set 'a'."), std::string::npos);
    kdscen("t1", tn, eltno, elstno, 1, qrinc1::tpstel, ctx, e);
    EXPECT_NE(out.text().find("Intertemporal elements of intertemporal sets are not"), std::string::npos);
    // u has no stored names either, but unlike rt it will not get them at run time, so this is an
    // error and not a new set.
    kdscen("u1", u, eltno, elstno, 1, qrinc1::tpstel, ctx, e);
    EXPECT_NE(out.text().find(" No elements of the set 'u' have been declared."), std::string::npos);
}

TEST_F(SetTest, LocationParts) {
    t::numfl = 3;
    t::fllnam(1) = "in";
    t::fltyp(1) = "old";
    t::flfm(1) = 'h';
    t::fllnam(2) = "out";
    t::fltyp(2) = "new";
    t::flfm(2) = 'h';
    t::fllnam(3) = "txt";
    t::fltyp(3) = "new";
    t::flfm(3) = 't';
    struct loc {
        char loctp;
        bool hdreq;
        std::string text;
        // -1 stands for the terminal and 0 for no file found. The call starts from 99, so a value
        // left untouched would show.
        std::int32_t fileno;
        std::string header, lname, left;  // left: the token handed back
        // Set when the location itself is malformed. A header that is too long or an unknown file
        // gives a report, but syer stays false and the parse goes on.
        bool syer;
        std::string line;
    };
    // A header may have 4 characters: "ABCDE" is reported and cut to "ABCD", and "AB" is filled up
    // with blanks. An empty long name is replaced by a marker text. With 'S' the header is not
    // part of the location, so that word is handed back.
    const std::vector<loc> cases = {
        {'w', false, "to file out header \"ABCD\" longname \"a long name\" ;", 2, "ABCD", "a long name", "", false, ""},
        {'w', false, "TO FILE out HEADER \"AB\" ;", 2, "AB  ", "", ";", false, ""},
        {'w', false, "to file out header \"abc\" longname \"\" ;", 2, "abc ", " % Blank long name %", "", false, ""},
        {'r', false, "from file in header \"H1\" longname", 1, "H1  ", "", "", false, ""},
        {'r', true, "from terminal ;", -1, "", "", "", true, " Header Array file required here."},
        {'w', false, "to file out header \"xxab\" ;", 2, "xxab", "", ";", false,
         " Headers beginning with XX are reserved for system use."},
        {'w', false, "to file out header \"ABCDE\" ;", 2, "ABCD", "", ";", false,
         " Headers must not have more than 4 characters."},
        {'w', false, "to file nofile header \"AB\" ;", 0, "AB  ", "", ";", false, " Unknown logical file."},
        {'r', false, "from file out ;", 2, "", "", ";", false, " Wrong file type to read from."},
        {'w', false, "to file txt ;", 3, "", "", ";", false, ""},
        {'S', false, "to file out header", 2, "", "", "header", false, ""},
        {'w', false, "to disk out ;", 0, "", "", "", true, " Expecting 'FILE' or 'TERMINAL'."},
    };
    for (const loc& c : cases) {
        out.clear();
        // The flag is shared with the cases before, some of which report errors, so it is set
        // again for each one.
        kdsdec::vtok = true;
        store({"xwrite " + c.text});
        place_reader(1);
        const statement_context ctx{vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1), true};
        char loctp = c.loctp, type = ' ';
        std::int32_t subst = 1, sttok = 0, ltoken = 1, fileno = 99;
        std::string token, header, lname, e;
        bool done = false, syer = false, tkproc = true;
        // kdsloc takes one token per call and keeps what it needs between calls in the variables
        // above, so those must not be reset inside the loop. The guard of 20 lets a parse that
        // does not finish fail instead of hang.
        for (int guard = 0; guard < 20 && !done && !syer; ++guard) {
            ctx.next_token(true, type, sttok, token, ltoken, e);
            if (type == 'f') break;
            kdsloc(loctp, subst, token, type, sttok, c.hdreq, fileno, header, lname, done, syer, tkproc, ctx, e);
        }
        EXPECT_EQ(syer, c.syer) << c.text << "\n" << out.text();
        EXPECT_EQ(fileno, c.fileno) << c.text;
        EXPECT_EQ(vt::trim_right(header), vt::trim_right(c.header)) << c.text;
        EXPECT_EQ(vt::trim_right(lname), vt::trim_right(c.lname)) << c.text;
        if (!c.syer && done) {
            // tkproc false means kdsloc looked at the last token but did not use it, so the caller
            // still has to deal with it. When it is true nothing is left over.
            EXPECT_EQ(tkproc ? std::string() : token, c.left) << c.text;
        }
        if (!c.line.empty()) {
            EXPECT_NE(out.text().find(c.line), std::string::npos) << c.text << "\n" << out.text();
        }
    }
    // a read location with a header is complete on the header; a file whose header is missing
    EXPECT_EQ(t::numfl, 3);
}

TEST_F(SetTest, Quantifiers) {
    vt::array1<std::string> innam(10);
    // Declared outside the loop with room for 10 names and none yet, so index names collect over
    // the cases; the stack and the records below are new for each case.
    index_names names{10, 0, innam};
    struct q {
        std::string text;
        bool syer, eof, iscond;
        std::string line;
    };
    // An unknown set or a bad index name is reported without setting syer, because the quantifier
    // can still be read to its end. Text that runs out sets both syer and eof.
    const std::vector<q> cases = {
        {"(all, i, a) ;", false, false, false, ""},
        {"(ALL,j,A: x)", false, false, true, " Conditionals not allowed here."},
        {"(alls, i, a)", true, false, false, " Expecting 'ALL' as part of a quantifier."},
        {"(all, i", true, true, false, " Expecting ',' as part of a quantifier."},
        {"(all, i, nosuch)", false, false, false, " Unknown set."},
        {"(all, 1i, a)", false, false, false, " Index names must begin with a letter."},
        {"(all, \"i\", a)", true, false, false, " Expecting 'index name' as part of a quantifier."},
    };
    for (const q& c : cases) {
        out.clear();
        kdsdec::vtok = true;
        kdpflags::semok = true;
        store({"xwrite " + c.text});
        place_reader(1);
        const statement_context ctx{vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1), true};
        index_stack insk(7);
        tkstore rec(50, blank_tkrec);
        std::int32_t tprec = 0, lindex = 0, indno = 0, lset = 0, setno = 0;
        // Must match the 50 entries given to rec above, since it is passed to kdsgq as the limit.
        const std::int32_t mmrec = 50;
        std::string index, set, e;
        bool eof = false, syer = false, iscond = false;
        kdsgq("wr", eof, syer, false, index, lindex, indno, set, lset, setno, iscond, true, mmrec, tprec, rec, names,
              insk, ctx, e);
        EXPECT_EQ(syer, c.syer) << c.text << "\n" << out.text();
        EXPECT_EQ(eof, c.eof) << c.text;
        EXPECT_EQ(iscond, c.iscond) << c.text;
        if (!c.line.empty()) {
            EXPECT_NE(out.text().find(c.line), std::string::npos) << c.text << "\n" << out.text();
        }
        // Holds only for the first case: the name table is still empty, so i becomes index 1, and
        // the new stack has this one quantifier on it.
        if (c.text == "(all, i, a) ;") {
            EXPECT_EQ(setno, a);
            EXPECT_EQ(indno, 1);
            EXPECT_EQ(insk.tpinsk, 1);
            EXPECT_EQ(insk.stnisk(1), a);
            EXPECT_EQ(tprec, 3);  // op ALL, in 1, st a
        }
    }
    EXPECT_EQ(names.numin, 3);  // i, j and 1i; i again keeps its number
    // the look-ahead answers without reports and consumes what it read
    store({"xwrite (all, i, a) ;", "xwrite (i) ;"});
    for (std::int32_t k = 1; k <= 2; ++k) {
        place_reader(k);
        const statement_context ctx{vtcm::mmcm, vtcm::cmst, vtcm::cmen, k, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(k), true};
        // syer starts as true and answer as false, so the checks below also show that kdsiq clears
        // the one and sets the other.
        bool syer = true, answer = false;
        std::string e;
        kdsiq(3, syer, answer, ctx, e);
        EXPECT_FALSE(syer);
        // Only the first text opens with a quantifier. "(i)" is a plain bracket, and the answer is
        // no, without an error.
        EXPECT_EQ(answer, k == 1);
    }
}

// ---- the drivers

using SetDriverTest = SetFixture;

TEST_F(SetDriverTest, SetImplyingTwoSubsetsWritesStThenSs) {
    t::numig = 4;
    store({"xset s = a union b ;", "xsubset a is subset of s ;", "xset n SIZE NREG ;"});
    run_driver();
    ASSERT_TRUE(exsuse) << out.text();
    // Numbering goes on after the 4 groups set above. The first statement gives st5 for s and ss6
    // and ss7 for a and b inside it, the xsubset gives ss8, the last set gives st9, and the end
    // record closes the list.
    EXPECT_EQ(extra_records(), (std::vector<std::string>{"st5", "ss6", "ss7", "ss8", "st9", "dn0"}));
    // s is the last row but one in the set table, because the third statement added n after it.
    EXPECT_EQ(t::igtbn(5), t::numst - 1);
    EXPECT_EQ(t::igtbn(6), 1);
    EXPECT_EQ(t::igtbn(7), 2);
    EXPECT_EQ(t::igtp(8), "ss");
    EXPECT_EQ(t::igtbn(8), 3);
    EXPECT_EQ(t::sstp(3), 'e');
    // The size of n comes from NREG, so group 9 lists one coefficient, stored at the top of csrig.
    EXPECT_EQ(t::ncsrig(9), 1);
    EXPECT_EQ(t::csrig(t::tcsrig), nreg);
    for (std::int32_t k = 1; k <= 3; ++k) EXPECT_EQ(t::sspostsim(k), 'n');
    EXPECT_EQ(t::stpostsim(t::numst), 'n');
}

TEST_F(SetDriverTest, CoefficientsWithoutValues) {
    // Having values for only part of a coefficient gives a warning and the set is still used; a
    // coefficient with none at all, as in the next test, stops the run.
    store({"xset s SIZE SVAL ;"});
    run_driver();
    EXPECT_NE(out.text().find("%%WARNING Only some values have been assigned to this coefficient."), std::string::npos);
    EXPECT_TRUE(exsuse);
}

TEST_F(SetDriverTest, CoefficientWithNoValuesStopsTheRun) {
    store({"xset s2 SIZE NVAL ;"});
    VT_EXPECT_STOP(run_driver(), 1,
                   "Coefficient 'NVAL' used in \"extra\" statement to define set 's2'.*No values have been assigned.*"
                   "E-Errors found in \"extra\" statements");
}

TEST_F(SetDriverTest, FaultySetsAndSubsetsAreAllReported) {
    // The second statement does not mention s, so its error does not follow from the first: none
    // of b's elements is in a. Both have to be reported before the one stop at the end.
    store({"xset s (a, A) ;", "xsubset b is subset of a ;"});
    VT_EXPECT_STOP(run_driver(), 1,
                   "statement number 1 near.*The same name.*statement number 2 near.*is not in this set.*"
                   "E-Errors found in \"extra\" statements");
}

}  // namespace
