// The variable, equation and complementarity tables from the table file; a reused BCV file and
// its elements; the layout of the condensed system; the parser's row openers, code names and
// allocators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "closure/element_reader.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/bcv_file.hpp"
#include "modeltables/condensed_layout.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/table.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "tests/headerarray/ha_test_util.hpp"
#include "tests/support/stop_cases.hpp"

namespace {

namespace k = kdkxcom1;
using vt_test::stop_case;

using ints = std::vector<std::int32_t>;
using texts = std::vector<std::string>;

// A header-array file on one unit, written header by header, with empty model tables.
struct TablesRest : ha_test::IndexedHaFile {
    std::string e = "E-caller text";
    std::string lname;
    vt_output::terminal_capture out;

    void SetUp() override {
        IndexedHaFile::SetUp();
        clear();
        // Turns off the echo of header reads, so that ReadWithDerivedColumns can expect an empty
        // terminal.
        vtseha("off", e);
    }
    // The tables are emptied before the base fixture shuts down, the reverse of the order in
    // SetUp.
    void TearDown() override {
        clear();
        IndexedHaFile::TearDown();
    }
    // Resets the namespace-level state of each module that the tests here fill. It is static and
    // needs no open file, so Refusals can also call it between two rounds of one test. The
    // allocation seam is disarmed first, so that no failure injected by an earlier step is still
    // waiting.
    static void clear() {
        vt_alloc_seam::fail_allocation(0);
        k::reset();
        kxbas1::reset();
        qrinc1::reset();
        qrinc3::reset();
        qrinc6::reset();
        qrcomp::reset();
        qrinc5::reset();
        table::reset();
        kxun1::reset();
    }
    // Writes an integer header. With rows left at -1 the values form one column, so three values
    // give 3 by 1. Rows and columns may also be given, zero included: the empty CPIN is written as
    // 11 by 0. The array and its declared dimensions are kept at 1 or more even then, so the
    // writer gets real storage while the header itself has no entries.
    void put_ints(const char* h, const ints& v, std::int32_t rows = -1, std::int32_t cols = 1) {
        vt::array1<std::int32_t> a(std::max<std::int64_t>(static_cast<std::int64_t>(v.size()), 1));
        for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int64_t>(i) + 1) = v[i];
        if (rows < 0) rows = static_cast<std::int32_t>(v.size());
        putim(unit, h, a, std::max(rows, 1), std::max(cols, 1), rows, cols, "t", e);
    }
    // The text counterpart of put_ints: an empty list is written as a header of zero rows, backed
    // by an array of one string.
    void put_texts(const char* h, const texts& v, std::int32_t len) {
        vt::array1<std::string> a(std::max<std::int64_t>(static_cast<std::int64_t>(v.size()), 1));
        for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int64_t>(i) + 1) = v[i];
        putcv(unit, h, a, static_cast<std::int32_t>(a.size()), 1, static_cast<std::int32_t>(v.size()), len, "t", e);
    }
};

// ---- the condensed system

struct LayoutCase {
    const char* what;
    std::string vcstat;
    ints ncp;
    std::string eqstat;
    ints neq;
    // The number of columns in front of each variable's block. A variable whose status is not 'c'
    // gets an offset but adds nothing: "cbc" with 4, 5 and 6 components gives 0, 4, 4 and the
    // total 4 + 6 = 10. The row offsets follow the same rule.
    ints colbf;
    std::int32_t totcol;
    ints rowbf;
    std::int32_t totrow;
};

TEST_F(TablesRest, CondensedLayout) {
    const LayoutCase cases[] = {
        {"c,b,c", "cbc", {4, 5, 6}, "cc", {2, 3}, {0, 4, 4}, 10, {0, 2}, 5},
        {"none condensed of two", "bb", {4, 5}, "cb", {7, 1}, {0, 0}, 0, {0, 7}, 7},
        {"no variables, no equations", "", {}, "", {}, {}, 0, {}, 0},
        {"last not condensed", "cco", {1, 2, 3}, "c", {9}, {0, 1, 3}, 3, {0}, 9},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto nv = static_cast<std::int32_t>(c.vcstat.size());
        const auto ne = static_cast<std::int32_t>(c.eqstat.size());
        vt::array1<char> vs(nv), es(ne);
        // Preset to -9, which no case expects, so an offset that was never written shows up.
        vt::array1<std::int32_t> ncp(nv), neq(ne), colbf(nv, -9), rowbf(ne, -9);
        for (std::int32_t i = 1; i <= nv; ++i) {
            vs(i) = c.vcstat[static_cast<std::size_t>(i - 1)];
            ncp(i) = c.ncp[static_cast<std::size_t>(i - 1)];
        }
        for (std::int32_t i = 1; i <= ne; ++i) {
            es(i) = c.eqstat[static_cast<std::size_t>(i - 1)];
            neq(i) = c.neq[static_cast<std::size_t>(i - 1)];
        }
        // Starts at -1, so the zero totals of the case without variables and equations have to be
        // written by the routine.
        std::int32_t totcol = -1, totrow = -1;
        kxrcbf(nv, ncp, vs, ne, neq, es, colbf, rowbf, totcol, totrow, e);
        EXPECT_EQ(colbf.vec(), c.colbf);
        EXPECT_EQ(rowbf.vec(), c.rowbf);
        EXPECT_EQ(totcol, c.totcol);
        EXPECT_EQ(totrow, c.totrow);
    }
}

// kxpreq sizes from the argument sets: a variable that is not in the system has no components.
TEST_F(TablesRest, ComponentsFromArgumentSetsAndBounds) {
    // Variable 1 has two argument sets, 1 and 2, with sizes 3 and 4, so it gets 12 components.
    // Variable 2 has one, but its 'n' in vcpgch leaves it with 0. The equation runs over set 1 and
    // gets 3.
    vt::array1<std::int32_t> vcnind{2, 1}, vcstn{1, 2, 2}, eqnind{1}, eqstn{1}, ssz{3, 4};
    vt::array1<char> vcpgch{'y', 'n'}, vcstat{'c', 'c'}, eqpgch{'y'}, eqstat{'c'};
    vt::array1<std::int32_t> ncp(2), neq(1), colbf(2), rowbf(1);
    std::int32_t totcol = 0, totrow = 0;
    kxpreq(2, vcnind, vcpgch, ncp, vcstat, 3, vcstn, 1, eqnind, eqpgch, neq, eqstat, 1, eqstn, 2, ssz, 12, 3, colbf,
           totcol, rowbf, totrow, e);
    EXPECT_EQ(ncp.vec(), (ints{12, 0}));
    // The totals equal the bounds 12 and 3 that were passed in, so reaching a bound exactly is
    // allowed.
    EXPECT_EQ(totcol, 12);
    EXPECT_EQ(totrow, 3);
    // One row more than the bound stops on the rows, even with too many columns as well.
    VT_EXPECT_STOP(kxpreq(2, vcnind, vcpgch, ncp, vcstat, 3, vcstn, 1, eqnind, eqpgch, neq, eqstat, 1, eqstn, 2, ssz,
                          11, 2, colbf, totcol, rowbf, totrow, e),
                   4, "Parameter problem with 'MMNROW'");
}

TEST_F(TablesRest, LayoutStops) {
    // These stops concern a system with a single variable or a single equation block that is not
    // condensed. Two such variables give a total of 0 columns instead, as a case of
    // CondensedLayout shows.
    const stop_case cases[] = {
        {"one variable, not condensed",
         [](std::string& m) {
             vt::array1<std::int32_t> ncp{3}, neq{1}, colbf(1), rowbf(1);
             vt::array1<char> vs{'b'}, es{'c'};
             std::int32_t tc = 0, tr = 0;
             kxrcbf(1, ncp, vs, 1, neq, es, colbf, rowbf, tc, tr, m);
         },
         4, "E-No vectors in condensed system"},
        {"one equation block, not condensed",
         [](std::string& m) {
             vt::array1<std::int32_t> ncp{3}, neq{1}, colbf(1), rowbf(1);
             vt::array1<char> vs{'c'}, es{'b'};
             std::int32_t tc = 0, tr = 0;
             kxrcbf(1, ncp, vs, 1, neq, es, colbf, rowbf, tc, tr, m);
         },
         4, "E-No equations in condensed system"},
    };
    vt_test::expect_stops(cases, e);
}

// ---- code names and row openers

TEST_F(TablesRest, CodeNames) {
    k::allcs(3, e);
    k::numcs = 3;
    k::cstp(1) = 'i';
    k::cstp(2) = 'r';
    k::numvc = 2;
    std::string name;
    std::int32_t len = 0;
    table::kdcdcuvn("cs", 2, name, len, e);
    // The name is one letter and the number in five digits with leading zeros, hence the length 6.
    EXPECT_EQ(name, "C00002");
    EXPECT_EQ(len, 6);
    table::kdcdcuvn("uc  ", 1, name, len, e);  // an integer coefficient is fine for single precision
    EXPECT_EQ(name, "U00001");
    table::kdcdcuvn("vc", 2, name, len, e);
    EXPECT_EQ(name, "V00002");
    // From here on, names of real coefficients get "DBL" appended, which takes the length from 6
    // to 9.
    table::doubleprechere = true;
    table::kdcdcuvn("cs", 2, name, len, e);
    EXPECT_EQ(name, "C00002DBL");
    EXPECT_EQ(len, 9);
    const stop_case cases[] = {
        {"another code", [](std::string& m) { std::string n; std::int32_t l; table::kdcdcuvn("ux", 1, n, l, m); }, 4,
         "E-Unexpected CSVCTP: ux"},
        {"variable past numvc",
         [](std::string& m) { std::string n; std::int32_t l; table::kdcdcuvn("vc", 3, n, l, m); }, 4,
         "E-Unexpected CSVCNO for coef"},
        {"double name of an integer coefficient",
         [](std::string& m) { std::string n; std::int32_t l; table::kdcdcuvn("uc", 1, n, l, m); }, 4,
         "E-Cannot make double precision Coef name for int coeff"},
    };
    // The cases run while doubleprechere is still true: the last one stops just because
    // coefficient 1 is an integer one, and the same call passed earlier with the switch off.
    vt_test::expect_stops(cases, e);
    table::doubleprechere = false;
    // The count is raised along with the number, or the range test would stop the run before the
    // name is made. Six digits do not fit the five places, so they are filled with stars.
    k::numvc = 123456;
    table::kdcdcuvn("vc", 123456, name, len, e);
    EXPECT_EQ(name, "V*****");
}

TEST_F(TablesRest, RowOpenersGiveStartingValues) {
    k::kdalig("p", 3, 3, e);
    // Row 2 is given other values first, so the checks below see what kdnewig writes and not what
    // the allocator left.
    k::iglno(2) = 77;
    k::igtp(2) = "rd";
    k::igsyer(2) = 'y';
    table::kdnewig(2);
    EXPECT_EQ(k::igtp(2), "");
    // Pointers to the columns let one loop check that all ten start at -1.
    for (auto* col : {&k::iglno, &k::igtbn, &k::igsc, &k::igec, &k::igcno, &k::ncsrig, &k::igendlno, &k::igendcno,
                      &k::igslineqn, &k::igelineqn})
        EXPECT_EQ((*col)(2), -1);
    EXPECT_EQ(k::igsyer(2), 'n');
    k::kdalst("p", 2, 2, e);
    k::stelst(1) = 'k';
    k::stszub(1) = 9;
    table::kdnewst(1);
    EXPECT_EQ(k::stelst(1), 'u');
    EXPECT_EQ(k::stszst(1), 'u');
    EXPECT_EQ(k::stpostsim(1), 'n');
    // Unlike the integer columns of kdnewig, this one starts at 0.
    EXPECT_EQ(k::stszub(1), 0);
    k::kdalrd("p", 2, e);
    for (std::int32_t j = 1; j <= 7; ++j) k::rdarg(2, j) = j;
    table::kdnewrd(2);
    for (std::int32_t j = 1; j <= 7; ++j) EXPECT_EQ(k::rdarg(2, j), 0);
    // kdalig made 3 rows, so row 4 has to be refused before anything is written to it.
    VT_EXPECT_STOP(table::kdnewig(4), 4, "E-Row 4 outside the table");
}

// ---- allocators of module table

TEST_F(TablesRest, KeepingAndFreshAllocators) {
    table::kdaomt("p", 4, 4, e);
    for (std::int32_t i = 1; i <= 4; ++i) table::omtvrn(i) = 10 + i;
    table::kdaomt("d", 10, 6, e);
    // 10 shows that the first attempt, at the wanted size, went through and the fallback of 6 was
    // not needed.
    EXPECT_EQ(table::mmnomt, 10);
    EXPECT_EQ(table::omtvrn(4), 14);
    table::kdaomt("dnc", 12, 6, e);
    // "dnc" enlarges the table without saving the rows, so the 14 is gone.
    EXPECT_EQ(table::omtvrn(4), 0);

    // The size test works from this bound, so it must be 0 for the request for 8 to lead to an
    // allocation.
    k::dimvcoccinfo = 0;
    table::kdalvcoccinfo("p", 8, 8, e);
    table::kdalvcoccinfo("d", 5, 5, e);  // large enough: nothing changes
    EXPECT_EQ(k::dimvcoccinfo, 8);
    table::kdalvcoccinfo("dnc", 6, 6, e);  // passes the size test before the action is looked at
    // 9 is more than the 8 in place, so the action is looked at now, and this allocator does not
    // take "dnc", which kdaomt accepts.
    VT_EXPECT_STOP(table::kdalvcoccinfo("dnc", 9, 9, e), 4, "E-Unexpected ACTION");

    table::kdavrs("p", 4, 4, e);
    // Here the action is checked before the size: "dnc" is accepted and leaves the 4 entries
    // alone, while "x" with the same small size stops. kdalvcoccinfo does it the other way round.
    table::kdavrs("dnc", 1, 1, e);
    EXPECT_EQ(qrinc1::dcsvrs, 4);
    VT_EXPECT_STOP(table::kdavrs("x", 1, 1, e), 4, "E-Unexpected ACTION");

    // The model compiler's argument-set vectors keep bounds of their own: the model program's
    // bounds (set by its allocators allcss and allvcs) stay as they were.
    qrinc1::dcsstn = 3;
    qrinc1::dvcstn = 2;
    table::kdavst("p", 5, e);
    // A second "p" on an allocated vector counts as an allocation error and ends with code 1;
    // replacing it takes "d".
    VT_EXPECT_STOP(table::kdavst("p", 5, e), 1, "ROUTINE:KDAVST");
    table::kdavst("d", 7, e);
    EXPECT_EQ(qrinc1::mmvstn, 7);
    EXPECT_EQ(qrinc1::vcstn.size(), 7);
    table::kdacst("p", 4, 4, e);
    for (std::int32_t i = 1; i <= 4; ++i) qrinc1::csstn(i) = i;
    table::kdacst("d", 9, 6, e);
    EXPECT_EQ(qrinc1::mmcstn, 9);
    // The four old entries were carried over, and the bound 9 is the wanted size, not the fewest.
    EXPECT_EQ(qrinc1::csstn(4), 4);
    EXPECT_EQ(qrinc1::dcsstn, 3);
    EXPECT_EQ(qrinc1::dvcstn, 2);

    table::kdanin("p", 3, 3, e);
    table::innam(2) = "c";
    table::kdanin("d", 5, 5, e);
    EXPECT_EQ(qrinc5::innam(2), "c");  // one index table for both sides
    EXPECT_EQ(qrinc5::mmnin, 5);
}

TEST_F(TablesRest, SecondAttemptAtTheFewestRowsKeepsTheOldRows) {
    table::kdabst("p", 4, 4, e);
    for (std::int32_t i = 1; i <= 4; ++i) table::bstvrn(i) = i;
    vt_alloc_seam::fail_allocation(4);  // three saves, then the first column at desval
    table::kdabst("d", 1000, 6, e);
    EXPECT_EQ(table::mmnbst, 6);
    EXPECT_EQ(table::bstvrn(4), 4);
    table::kdaleqoccinfo("p", 2, 2, e);
    // Just this one allocation fails, so a second attempt at 6 would succeed; the stop shows that
    // kdaleqoccinfo makes none, unlike kdabst.
    vt_alloc_seam::fail_allocation(2);  // one save, then the new column
    VT_EXPECT_STOP(table::kdaleqoccinfo("d", 1000, 6, e), 1, "ROUTINE:KDALEqOccInfo");
}

// ---- variable, equation and complementarity tables

struct VariableTables : TablesRest {
    // Two variables (c, b), one of its sets each; two equations (c, c); one complementarity.
    void write_file(std::int32_t vnin_rows = 2, ints vclv = {0, 1}) {
        put_texts("VCNM", {"x", "y"}, 15);
        put_texts("VCST", {"c", "b"}, 1);
        ints vnin{2, 1};
        // A value of 1 drops the second entry, which leaves VNIN one row short of the two
        // variables.
        vnin.resize(static_cast<std::size_t>(vnin_rows));
        put_ints("VNIN", vnin);
        // The argument sets of all variables in one list: sets 1 and 2 for x, then set 2 for y.
        // VNIN says how many belong to each.
        put_ints("VSTN", {1, 2, 2});
        put_texts("VCPG", {"y", "y"}, 1);
        put_texts("VCLB", {"label x", "label y"}, 80);
        put_ints("NCSV", {1, 0});
        put_ints("CSMV", {3});
        put_ints("VCLV", vclv);
        put_texts("VCLC", {"", "lev"}, 16);
        put_texts("VCVT", {"p", "q"}, 1);
        put_ints("VCBE", {0, 2});
        put_texts("VCTP", {"p", "c"}, 1);
        put_texts("VCHO", {"n", "y"}, 1);
        put_texts("CVTP", {"p"}, 1);
        put_texts("BVTP", {"c"}, 1);
        put_texts("EQNM", {"E_one", "E_two"}, 20);
        put_texts("EQLB", {"first", "second"}, 80);
        put_texts("EQST", {"c", "c"}, 1);
        put_ints("ENIN", {1, 2});
        // Laid out like VSTN: set 1 for the first equation, sets 1 and 2 for the second.
        put_ints("ESTN", {1, 1, 2});
        put_texts("EQPG", {"y", "y"}, 1);
        put_ints("ENSB", {1, 1});
        put_ints("EOIN", {5});
        put_ints("VOIN", {6, 7});
        put_ints("VOSI", {8, 9});
        put_ints("CPIN", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11, 1);
        put_texts("CPCH", {"comp"}, 63);
        // The headers are complete at this point, and the tests read the file after this call.
        reparse();
    }
    // Sets the counts before the tables are allocated and read, because the reader holds the
    // headers against them. They must match write_file: nvcstn is 2 + 1 = 3 argument sets of the
    // variables, neqstn 1 + 2 = 3 of the equations, and tcsmvc the sum 1 + 0 of NCSV. A count that
    // disagrees makes kxrxt2 stop, which later tests use on purpose.
    void size_tables() {
        k::numst = 2;  // the sets and the coefficient that the file names
        // Also the highest coefficient number that VCLV may hold: 3 is accepted and 4 is refused.
        k::numcs = 3;
        k::numvc = 2;
        k::numeq = 2;
        k::nvcstn = 3;
        k::tcsmvc = 1;
        k::neqstn = 3;
        k::topeqoccinfo = 1;
        k::topvcoccinfo = 2;
        qrinc1::numcvc = 1;
        qrinc1::numbvc = 1;
        qrcomp::numcp = 1;
        k::allvc(2, e);
        k::alleq(2, e);
        k::alleqs(3, e);
        qrinc1::alloccinfo(1, 2, e);
        qrinc1::allcmv(1, e);
        qrinc1::allvcs(3, e);
        qrinc1::allcvc(1, e);
        qrinc1::allbvc(1, e);
        qrcomp::kxalcp("p", 1, e);
    }
};

TEST_F(VariableTables, ReadWithDerivedColumns) {
    write_file();
    size_tables();
    kxrxt2(unit, "kx", true, false, e);
    EXPECT_EQ(k::vcnam(2), "y");
    EXPECT_EQ(k::vcstnp(1), 1);
    // The start positions are not on the file but are summed from the counts: x starts at 1 and
    // has 2 sets, so y starts at 1 + 2 = 3. In the same way the second equation starts at 1 + 1 =
    // 2.
    EXPECT_EQ(k::vcstnp(2), 3);
    EXPECT_EQ(qrinc1::cvcvpqtype(1), 'p');
    EXPECT_EQ(k::vchasios(2), 'y');
    EXPECT_EQ(k::eqstnp(2), 2);
    EXPECT_EQ(k::vcoccsinfo(2), 9);
    // Both equations have status 'c', so both are counted and the second keeps its place in the
    // list of names.
    EXPECT_EQ(k::numceq, 2);
    EXPECT_EQ(k::ceqnam(2), "E_two");
    ASSERT_EQ(k::ceqrinfo.size(), 2);
    // The start value of a column that the reader allocates itself, one entry for each of the two
    // equations.
    EXPECT_EQ(k::ceqrinfo(1), -1.0f);
    EXPECT_EQ(qrcomp::cpint(11), 11);
    EXPECT_EQ(qrcomp::cpchar(1), "comp");
    EXPECT_EQ(out.text(), "");  // the echo of header reads stays off
}

TEST_F(VariableTables, WithoutEquationsOnlyComplementarities) {
    // A table without complementarities is 11 by 0 on the file, while the table in memory still
    // gets one row.
    put_ints("CPIN", {}, 11, 0);
    put_texts("CPCH", {}, 63);
    reparse();
    qrcomp::kxalcp("p", 1, e);
    kxrxt2(unit, "kx", false, true, e);
    EXPECT_EQ(k::numceq, 0);
}

TEST_F(VariableTables, HeaderOneRowShort) {
    write_file(1);
    size_tables();
    VT_EXPECT_STOP(kxrxt2(unit, "kx", true, false, e), 1,
                   "Header 'VNIN' of the Auxiliary Table file does not have the expected size");
}

// VCLV numbers the coefficient that holds a variable's levels values: any of the model's
// coefficients, beyond the count of variables too, is taken; one past them is refused.
TEST_F(VariableTables, LevelsNumberACoefficient) {
    write_file(2, {3, 0});
    size_tables();
    kxrxt2(unit, "kx", true, false, e);
    EXPECT_EQ(k::vclev(1), 3);
}

TEST_F(VariableTables, LevelsPastTheCoefficientsRefused) {
    write_file(2, {0, 4});
    size_tables();
    VT_EXPECT_STOP(kxrxt2(unit, "kx", true, false, e), 4,
                   "Header 'VCLV' of the Auxiliary Table file holds 4 in row 2, where a coefficient number "
                   "\\(0 or less for none\\) from -2147483648 to 3 is expected\\..*E-Unexpected VCLV");
}

TEST_F(VariableTables, MoreCondensedVariablesThanCounted) {
    write_file();
    size_tables();
    // Changed after the allocations, so the storage fits and the count alone contradicts the
    // status 'c' of x.
    qrinc1::numcvc = 0;  // one variable is condensed
    VT_EXPECT_STOP(kxrxt2(unit, "kx", true, false, e), 4, "E-KCVC/NUMCVC problem");
}

// ---- a reused BCV file

struct BcvFile : TablesRest {
    // Sets: 3 (sizes 2, 0, 3; statuses k, u, k); subsets: 1 (set 3 in set 1... of 2 entries).
    void write_bcv(std::int32_t vrno = 6, bool elad = true, texts stel = {"a", "b", "p", "q", "r"}) {
        std::string wt = "ha";
        vtflwt("wr", unit, wt, e);  // a file of the ordinary layout, as our writer makes it
        // A negative number leaves the header out, which gives a file without any version.
        if (vrno >= 0) put_ints("VRNO", {vrno});
        put_ints("SSZ ", {2, 0, 3});
        put_ints("SSMP", {1, 2});
        put_ints("SSIO", {0});
        // The bound 5 of set 2 differs from its size 0, so a test can tell which of the two was
        // loaded.
        put_ints("SZUB", {2, 5, 3});
        put_ints("SIST", {0, 0, 0});
        put_texts("STNM", {"ONE", "TWO", "THREE"}, 12);
        put_texts("STTP", {"n", "n", "n"}, 1);
        put_ints("SSMS", {1, 3});
        put_ints("SSLS", {1});
        put_ints("SSBS", {3});
        put_texts("ELST", {"k", "u", "k"}, 1);
        if (elad) put_ints("ELAD", {1, 0, 3});
        // Five names: two for set 1 and three for set 3. Set 2 has size 0 and adds none.
        put_texts("STEL", stel, 12);
        reparse();
    }
    // A model of two sets and one subset, the BCV file open on bcvun.
    void model_tables() {
        // Smaller than the file on purpose: two sets against three, and room for one element
        // against five, so the load has to enlarge both.
        k::numst = 2;
        k::numss = 1;
        k::allst("p", 2, e);
        k::allss("p", 1, e);
        qrinc6::allssm("p", 1, e);
        qrinc3::allel("p", 1, e);
        kxun1::bcvun = unit;
    }
};

TEST_F(BcvFile, CallingOrderLoadsTheFilesTablesAndElements) {
    write_bcv();
    model_tables();
    kxload_bcv_tables(e);
    EXPECT_EQ(k::numst, 3);
    EXPECT_EQ(k::mmnst, 3);
    EXPECT_EQ(k::ssz.vec(), (ints{2, 0, 3}));
    // The loaded bounds equal the sizes, so set 2 gets 0 and not the 5 that the file holds as its
    // bound.
    for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(k::stszub(i), k::ssz(i));
    EXPECT_EQ(k::stnam(3), "THREE");
    EXPECT_EQ(k::stadd(3), 3);  // the reader's addresses, not the file's bounds
    EXPECT_EQ(qrinc6::ssmp(2), 2);
    // The single subset uses entries 1 and 2 of ssmp, so the position after its last entry is 3.
    EXPECT_EQ(k::ssmpst(2), 3);
    EXPECT_EQ(k::ssbgsn(1), 3);
    // Set 3 starts at element 3 with "p", so element 4 is "q", filled with blanks to the 12
    // characters of a name.
    EXPECT_EQ(std::string(qrinc3::stel(4)), std::string("q") + std::string(11, ' '));
    // This array must be released again by the time the load is over.
    EXPECT_FALSE(qrinc6::ssmpi4.allocated());
}

TEST_F(BcvFile, Refusals) {
    const stop_case cases[] = {
        {"fewer sets and subsets",
         [](std::string& m) {
             std::int32_t a = 0, b = 0, c = 0;
             // The model asks for 4 sets and 2 subsets where the file has 3 and 1. Both shortfalls
             // have to appear in one message, so the run may not stop at the first.
             kxntb1(unit, 4, 2, a, b, c, m);
         },
         1,
         "not compatible the model Auxiliary files.\n  The BCV file has 3 sets but the model has 4.\n  The BCV file has "
         "1 subsets but the model has 2.\n"},
        {"sizes above the file's bounds",
         [](std::string& m) {
             // Set 2 has size 6 against a file bound of 5; set 1 sits exactly on its bound of 2
             // and is not the one reported.
             vt::array1<std::int32_t> sz{2, 6}, ub(2), ubf{2, 5};
             std::int32_t n = 2;
             kxszub("e", 2, n, 2, sz, ub, ubf, m);
         },
         4, "SZUBF\\(2\\)=5\n SSZ\\(2\\)=6\n"},
    };
    write_bcv();
    vt_test::expect_stops(cases, e);
    // -1 writes no version at all, and 5 and 7 lie on either side of the 6 that loads.
    for (std::int32_t vrno : {-1, 5, 7}) {
        SCOPED_TRACE(vrno);
        clear();
        std::string msg;
        // Each round needs a new file on the same unit. The old one is closed and its index
        // removed before the new file is opened and indexed; an index left over would describe
        // headers of the previous file.
        vtio::close_unit(unit, false, msg);
        har_files::remove_har_file_index(unit);
        open_new();
        har_files::ensure_har_file_index(unit);
        write_bcv(vrno);
        model_tables();
        VT_EXPECT_STOP(kxload_bcv_tables(e), 1, "E-Not current BCV file");
    }
}

TEST_F(BcvFile, BoundsOnlyForNewSets) {
    vt::array1<std::int32_t> sz{2, 3, 4}, ub{9, 9, 9}, ubf{2, 3, 4};
    std::int32_t n = 3;
    kxszub("o", 3, n, 3, sz, ub, ubf, e);
    EXPECT_EQ(ub.vec(), (ints{9, 9, 9}));
    // One set counts as old now, so it keeps its bound of 9, while sets 2 and 3 take 3 and 4 from
    // the file and the count moves up to 3. With all three old, as in the first call, nothing
    // changes.
    n = 1;
    kxszub("o", 3, n, 3, sz, ub, ubf, e);
    EXPECT_EQ(ub.vec(), (ints{9, 3, 4}));
    EXPECT_EQ(n, 3);
}

TEST_F(BcvFile, ElementReader) {
    // Without ELAD the sets of known elements follow one another.
    write_bcv(6, false);
    model_tables();
    k::allst("d", 3, e);
    vt::array1<std::int32_t> sz{2, 0, 3}, elad(3);
    vt::array1<char> st(3);
    // Room for exactly the five names on the file.
    qrinc3::allel("d", 5, e);
    std::string type;
    // Both flags start as the opposite of what is expected, so the reader has to set them.
    bool found = true, avail = false;
    std::int32_t n = 0;
    rdste2(unit, false, type, 3, "MMNST", 3, sz, elad, found, avail, st, qrinc3::mmel, "MMEL", qrinc3::stel, n, e);
    EXPECT_TRUE(avail);
    EXPECT_FALSE(found);
    // Computed from the sizes: set 1 starts at 1, the empty set 2 gets 0, and set 3 starts at 1 +
    // 2 = 3.
    EXPECT_EQ(elad.vec(), (ints{1, 0, 3}));
    EXPECT_EQ(n, 5);
    const stop_case cases[] = {
        {"set larger than the names on file",
         [&](std::string& m) {
             // 2 + 0 + 4 = 6 names are needed, but the file holds 5.
             vt::array1<std::int32_t> big{2, 0, 4};
             rdste2(unit, false, type, 3, "MMNST", 3, big, elad, found, avail, st, qrinc3::mmel, "MMEL", qrinc3::stel,
                    n, m);
         },
         1, "NEltExpect=6, NEltFound=5\n"},
        {"store too small",
         [&](std::string& m) {
             // Passes 4 as the size of the store although it has 5 entries, so the stop comes from
             // the stated bound.
             rdste2(unit, false, type, 3, "MMNST", 3, sz, elad, found, avail, st, 4, "MMEL", qrinc3::stel, n, m);
         },
         1, "E-MMEL not large enough"},
    };
    vt_test::expect_stops(cases, e);
}

}  // namespace
