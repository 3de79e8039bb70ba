// Coefficient and variable sizes, the preliminary-pass totals, the model report and the memory
// totals.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/startup.hpp"
#include "memory/coefficient_sizes.hpp"
#include "memory/model_sizes.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_output.hpp"
#include "tests/memory/memory_fixture.hpp"
#include "tests/support/death_helpers.hpp"

using namespace kdkxcom1;

namespace {
// A regular expression. The group in its last line lets any number of lines stand between the size
// message and the routine name.
const char* const refusal =
    "  %% It seems that the array for Coefficient BIG has size\n"
    "    larger than 2147483647. At present Vortane does not allow such arrays.\n"
    "(.*\n)*.*ROUTINE:KXTARSZ\\)\n.*E-One array too large";
}  // namespace

TEST_F(Memory, ArraySizeLimit) {
    struct {
        std::vector<std::int32_t> dims;
        std::int32_t total;  // -1: refused
    } cases[] = {
        {{}, 1},
        {{46340, 46340}, 2147395600},
        {{50000, 50000}, -1},        // the 4-byte product turns negative
        {{65536, 65536, 2}, -1},     // wraps to 0; the double-precision product is too large
        {{2147483647}, 2147483647},
        {{0, 65536, 65536}, 0},
    };
    for (const auto& c : cases) {
        // A value that no case expects, so a call that does not set the total is noticed.
        std::int32_t total = -5;
        if (c.total >= 0) {
            kxtarsz(static_cast<std::int32_t>(c.dims.size()), c.dims.data(), "Coefficient BIG", total, e);
            EXPECT_EQ(total, c.total);
        } else {
            VT_EXPECT_STOP(kxtarsz(static_cast<std::int32_t>(c.dims.size()), c.dims.data(), "Coefficient BIG", total, e),
                           1, refusal);
        }
    }
}

TEST_F(Memory, CoefficientAndVariableSizes) {
    // Set 4 has the open size -1, and sets 3 and 5 are large on purpose: 50000 * 50000 is above
    // 2147483647, while 46340 * 46340 is still below it.
    sets({3, 4, 50000, -1, 46340});
    coefficients({{'r', {1, 2}, "C1"},
                  {'s', {}, "STR", 12},
                  {'s', {1}, "S10", 10},
                  {'r', {3, 3}, "BIG"},
                  {'i', {4}, "OPEN"},
                  {'s', {5, 5}, "LONGSTR", 2}});
    variables({{'c', {1, 2}, "xc"}, {'o', {3, 3}, "xo"}});
    std::int64_t n8 = 0;
    std::int32_t n4 = 0;
    kxcvsizi8("cs", 1, n8, e);
    EXPECT_EQ(n8, 12);
    kxcvsizi8("cs", 2, n8, e);
    EXPECT_EQ(n8, 12);  // a scalar string counts its characters
    kxcvsiz("cs", 3, n4, e);
    // Three elements of 10 characters: string coefficients are counted in characters, not in
    // elements.
    EXPECT_EQ(n4, 30);
    kxcvsiz("vc", 2, n4, e);  // an omitted variable is not checked: the 4-byte product wraps
    // 2500000000 less 2 to the power 32 is -1794967296, what remains of the product in 4 bytes.
    EXPECT_EQ(n4, static_cast<std::int32_t>(2500000000LL - 4294967296LL));
    kxcvsizi8("cs", 4, n8, e);
    // The 8-byte routine returns the true product for BIG, which kxcvsiz refuses further down.
    EXPECT_EQ(n8, 2500000000LL);

    kxcvsizbytes("cs", 1, n8, e);
    EXPECT_EQ(n8, 48);
    kxbas1::usedoublec = true;
    kxcvsizbytes("cs", 1, n8, e);
    EXPECT_EQ(n8, 96);
    kxcvsizbytes("cs", 3, n8, e);
    EXPECT_EQ(n8, 30);  // one byte per character
    kxcvsizbytes("vc", 1, n8, e);
    // Still 12 * 4 bytes although usedoublec is on: the switch doubles coefficient values and not
    // variables.
    EXPECT_EQ(n8, 48);
    // kxcssizebytes starts from the stored cssize, so 1000 gives 8000 or 4000 bytes whatever the
    // sets say.
    cssize(1) = 1000;
    EXPECT_EQ(kxcssizebytes(1), 8000);
    kxbas1::usedoublec = false;
    EXPECT_EQ(kxcssizebytes(1), 4000);

    VT_EXPECT_STOP(kxcvsiz("cs", 4, n4, e), 1, "Coefficient BIG has size");
    // 46340 * 46340 passes as a number of elements. Two characters each make 4294791200, and that
    // is refused.
    VT_EXPECT_STOP(kxcvsiz("cs", 6, n4, e), 1, "Coefficient LONGSTR has size");  // checked after the length
    VT_EXPECT_STOP(kxcvsizi8("cs", 5, n8, e), 4, "ROUTINE:KXCVSIZI8\\)\n.*E-Set size should not be negative");
    VT_EXPECT_STOP(kxcvsizi8("cs", 7, n8, e), 4, "E - csno out of range");
    VT_EXPECT_STOP(kxcvsizi8("vc", 0, n8, e), 4, "E - vcno out of range");
    VT_EXPECT_STOP(kxcvsizi8("xx", 1, n8, e), 4, "E-bad csvctp \\(cs/vc\\)");
}

TEST_F(Memory, RecordsAndObjectSizes) {
    sets({180, 181, 360, 361, 0});
    coefficients({{'r', {1}}, {'r', {2}}, {'r', {3}}, {'r', {4}}, {'r', {5}}, {'r', {}}});
    // One record comes on top of the data, which go 180 to a record: 180 values need 1 + 1, 181
    // need 1 + 2 and 361 need 1 + 3. An empty array and a scalar still take 2.
    const std::int64_t want[] = {2, 3, 3, 4, 2, 2};
    for (std::int32_t c = 1; c <= 6; ++c) EXPECT_EQ(kxcsmr(c, e), want[c - 1]) << c;

    // The objects take their sets from the list one after another: the first uses entries 1 and 2,
    // the second entry 3. The sizes start at -9 so that an entry left alone would show.
    vt::array1<std::int32_t> nind{2, 1, 0}, obstn{1, 2, 3}, stsz{3, 4, 5}, obsz(3, -9);
    vt::array1<char> inch{'y', 'n', 'y'};
    kxobsz(3, 3, nind, 3, obstn, inch, 3, stsz, obsz, e);
    EXPECT_EQ(obsz(1), 12);
    // Status 'n' gives size 0 in place of the product, while the third object, without indices,
    // counts as 1.
    EXPECT_EQ(obsz(2), 0);
    EXPECT_EQ(obsz(3), 1);
    inch(2) = 'q';
    VT_EXPECT_STOP(kxobsz(3, 3, nind, 3, obstn, inch, 3, stsz, obsz, e), 4, "E-Unexpected OBINCH");
    inch(2) = 'y';
    nind(3) = 1;  // past the end of the list
    VT_EXPECT_STOP(kxobsz(3, 3, nind, 3, obstn, inch, 3, stsz, obsz, e), 4, "ROUTINE:KXOBSZ");
}

TEST_F(Memory, PreliminaryPassTotals) {
    sets({3, 4, 5});
    coefficients({{'s', {3}, "A", 2}, {'r', {1, 2}}, {'i', {2}}, {'s', {}, "B", 5}, {'r', {3}, "P", 0, 'y'}});
    numss = 2;
    allig(4, e);
    kxallmf("p", 2, e);
    kxallmfval("p", 1, e);
    numig = 3;
    nummf = 2;
    igtp(1) = "mf"; igtbn(1) = 1; igpostsim(1) = 'n';
    igtp(2) = "mf"; igtbn(2) = 2; igpostsim(2) = 'n';
    igtp(3) = "st";
    mfdomain(1) = 2; mfneededforkxorqr(1) = 't';
    mfdomain(2) = 3; mfneededforkxorqr(2) = 'g';
    kxbas1::iskxprog = true;

    kxbpre(e);
    // After this first step the real dimensions are still open and marked -1. A dimension the
    // coefficient does not have is already 1.
    EXPECT_EQ(csdim(2, 1), -1);
    EXPECT_EQ(csdim(2, 2), -1);
    EXPECT_EQ(csdim(2, 3), 1);
    EXPECT_EQ(ssmpst(1), 0);
    qrinc6::nssmp = 6;

    bool didpre = false;
    kxapr1(true, didpre, e);
    EXPECT_TRUE(didpre);
    EXPECT_EQ(cschwkst(1), 1);  // 10 characters, then 5
    // The first string takes 5 * 2 = 10 characters from position 1, so the next starts at 11, and
    // its 5 characters bring the total to 15.
    EXPECT_EQ(cschwkst(4), 11);
    EXPECT_EQ(qrinc4::tpchcsmem, 15);
    // 3 * 4 values of the second coefficient. The real coefficient P is left out because it
    // belongs to the post-simulation part.
    EXPECT_EQ(qrinc1::tprcm, 12);
    EXPECT_EQ(qrinc1::tpicm, 4);
    EXPECT_EQ(csdim(2, 2), 4);
    EXPECT_EQ(csdim(5, 1), -1);  // post-simulation: left for the post-simulation pass
    EXPECT_EQ(ssmpst(3), 7);
    EXPECT_EQ(dimmfvaluesarray, 4);  // the domain of the one mapping the model program checks
    EXPECT_EQ(mfvaluesarray(4), -1);
    EXPECT_EQ(mfskippos(2), -1);
    EXPECT_FALSE(mfalldonefstpas);

    haveconvertediinstosums = true;
    kxapr1(true, didpre, e);
    // With the conversion marked as done no mapping values are wanted, and the array shrinks to
    // one entry.
    EXPECT_EQ(dimmfvaluesarray, 1);
    // kxapr1 expects to find this array when it runs again, so releasing it beforehand makes the
    // next call stop with code 1.
    mfvaluesarray.release();
    VT_EXPECT_STOP(kxapr1(true, didpre, e), 1, "ROUTINE:KXAPR1");
}

TEST_F(Memory, ModelReport) {
    sets({3, 4, 2});
    variables({{'c', {1, 2}, "xc"}, {'b', {1}, "xb"}, {'s', {3}, "xs"}, {'o', {}, "xo"}, {'B', {2}, "xB"}});
    alleq(3, e);
    alleqs(3, e);
    numeq = 3;
    // eqstnp points to the first set of an equation in eqstn. Equation 1 reads entries 1 and 2,
    // equation 2 entry 3, and equation 3, without indices, reads none.
    eqstat(1) = 'c'; eqnind(1) = 2; eqstnp(1) = 1;
    eqstat(2) = 'b'; eqnind(2) = 1; eqstnp(2) = 3;
    eqstat(3) = 'c'; eqnind(3) = 0; eqstnp(3) = 4;
    eqstn(1) = 1; eqstn(2) = 2; eqstn(3) = 1;

    std::int32_t rows = 0, cols = 0, comp = 0;
    double rowsd = 0, colsd = 0, compd = 0;
    vt_output::terminal_capture cap;
    kxapr2("kx", true, true, rows, cols, comp, rowsd, colsd, compd, e);
    // Equations of status c alone count as rows: 3 * 4 for the first and 1 for the scalar third.
    EXPECT_EQ(rows, 13);
    EXPECT_EQ(cols, 12);
    EXPECT_EQ(comp, 12);
    // The step of the second index is the size of the first set, 3. The unused third dimension has
    // size 1.
    EXPECT_EQ(vcmult(1, 2), 3);
    EXPECT_EQ(vcdim(1, 3), 1);
    EXPECT_EQ(cap.text(),
              " \n"
              "  ------- MODEL REPORT ------\n"
              "  The un-condensed model contains:\n"
              "      5 variables comprising 22 components\n"
              "  and 3 equation blocks comprising 22 separate equations.\n"
              " \n"
              "      1 variables (comprising 3 components) will be backsolved for.\n"
              "      2 variables (comprising 6 components) were substituted out.\n"
              "      1 variables (comprising 1 components) were omitted.\n"
              " \n"
              "  So the condensed model contains:\n"
              "      1 variables comprising 12 components\n"
              "  and 2 equation blocks comprising 13 separate equations.\n"
              "  ------- END OF MODEL REPORT ------\n"
              "  \n");

    cap.clear();
    kxapr2("kx", false, true, rows, cols, comp, rowsd, colsd, compd, e);
    // With the first switch off the counts are zeroed and no report is written, although the
    // second switch is on.
    EXPECT_EQ(rows + cols + comp, 0);
    EXPECT_EQ(cap.text(), "");

    // No equations of status c: zero rows, and every line is still written.
    eqstat(1) = 'b';
    eqstat(3) = 'b';
    kxapr2("kx", true, false, rows, cols, comp, rowsd, colsd, compd, e);
    EXPECT_EQ(rows, 0);
    EXPECT_NE(cap.text().find("  and 0 equation blocks comprising 0 separate equations.\n"), std::string::npos);

    ssz(1) = 50000;
    ssz(2) = 50000;
    eqstat(1) = 'c';
    VT_EXPECT_STOP(kxapr2("kx", true, false, rows, cols, comp, rowsd, colsd, compd, e), 1, "the array for Variable xc has size");
}

TEST_F(Memory, VariableLists) {
    vt::array1<std::string> nam{"a", "b", "c", "d"}, cnam(3);
    vt::array1<std::int32_t> ncp{1, 2, 3, 4}, cncp(3), lev{0, 7, 0, 1};
    vt::array1<char> st{'b', 'o', 'c', 'b'}, lvc(3);
    // Action "b" drops just the omitted variable, so the lists hold a, c and d with 1, 3 and 4
    // components.
    kxcvc("b", 4, nam, ncp, st, 3, cnam, cncp, e);
    EXPECT_EQ(cnam(1), "a");
    EXPECT_EQ(cnam(2), "c");
    EXPECT_EQ(cncp(3), 4);
    std::int32_t tlval = -1;
    kxlevc(4, 4, st, ncp, lev, 3, 3, lvc, tlval, e);
    EXPECT_EQ(lvc(1), 'n');
    EXPECT_EQ(lvc(3), 'y');
    // Only d has a levels flag among the variables kept, so the total is its 4 components. The 7
    // of the omitted b is passed over.
    EXPECT_EQ(tlval, 4);
    // Action "c" finds one variable of status c, where the caller says 3.
    VT_EXPECT_STOP(kxcvc("c", 4, nam, ncp, st, 3, cnam, cncp, e), 4, "Two unequal integers should have been equal.\n.*Their values are 1 and 3.");
    VT_EXPECT_STOP(kxcvc("x", 4, nam, ncp, st, 3, cnam, cncp, e), 4, "E-Unexpected ACTION");
    VT_EXPECT_STOP(kxlevc(4, 4, st, ncp, lev, 3, 2, lvc, tlval, e), 4, "ROUTINE:KXLVEC\\)\n.*E-Unexpected KBVC");
}

TEST_F(Memory, MemoryTotalsAndLayouts) {
    sets({3, 200, 2});
    coefficients({{'r', {1}}, {'i', {2}}, {'r', {2}}, {'s', {1}, "S", 4}, {'r', {1}, "PS", 0, 'y'}});
    csiufm(2) = 'y';
    csiufm(3) = 'y';
    cssmch(3) = 'n';
    variables({{'c', {1}}, {'o', {2}}, {'b', {3}}, {'B', {1}}});
    memory_totals t;
    // Starts away from zero, so that the zero checked below must come from the call.
    t.tpucmi8 = 9;
    kxapr3("kx", false, false, 7, t, e);
    EXPECT_EQ(t.tpucmi8, 0);  // dosim false: zeros, nothing else
    EXPECT_EQ(vcwkst(1), 0);

    namespace fs = std::filesystem;
    // The process number in the name keeps test programs running at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("vt_memory_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string rpt = (dir / "run.rpt").string();
    std::string msg;
    vtio::OpenOptions opts;
    opts.status = "replace";
    ASSERT_EQ(vtio::open_unit(77, rpt, opts, msg), 0) << msg;
    vtsrpt(true, 77, e);
    vtsprn("KXPROG");
    qrinc1::runtcs = true;
    qrinc1::didpre = true;
    kxapr3("kx", true, false, 10, t, e);
    // The report has to be closed before it is read, or lines still in the buffer could be
    // missing.
    vtio::close_unit(77, false, msg);
    std::ifstream in(rpt);
    std::stringstream ss;
    ss << in.rdbuf();
    // The total is the sum of the four figures above it: 3 + 200 + 400 + 8 = 611.
    EXPECT_EQ(ss.str(), "TPRCM = 3\nTPICM = 200\nTPUCM = 400\nXSMRES = 8\nTMEM = 611\n");
    fs::remove_all(dir);
    EXPECT_EQ(t.tpucmi8, 400);
    EXPECT_EQ(t.xrcow, 200);
    EXPECT_EQ(dwkpos(1), 0);
    EXPECT_EQ(dwkpos(2), 1);
    EXPECT_EQ(dwkpos(3), 4);  // 200 values take 3 records
    EXPECT_EQ(vcwkst(1), 1);
    // An omitted variable gets start 0 and takes no space. The others follow one another from 1
    // with 3, 2 and 3 components, and entry 5 is the position after the last.
    EXPECT_EQ(vcwkst(2), 0);
    EXPECT_EQ(vcwkst(3), 4);
    EXPECT_EQ(vcwkst(4), 6);
    EXPECT_EQ(vcwkst(5), 9);
    EXPECT_EQ(t.xsmresi8, 8);
    EXPECT_EQ(t.xbncol, 5);
    EXPECT_EQ(t.xmcndr, 12);

    VT_EXPECT_STOP(kxapr3("kx", true, true, 10, t, e), 4, "E-Expect UCSHM to be false");
    // Unit 77 is closed by now, so the report is switched off before further calls.
    vtsrpt(false, 0, e);
    vtsprn("OTHER");
    VT_EXPECT_STOP(kxapr3("kx", true, false, 10, t, e), 4, "E-Unexpected PRNAME OTHER");
    vtsprn("KXPROG");
    qrinc1::didpre = false;
    VT_EXPECT_STOP(kxapr3("kx", true, false, 10, t, e), 4, "E-Expect DIDPRE to be true here");
    // didpre is still false here, yet nothing stops: runtcs is looked at first, and without it the
    // call returns early.
    qrinc1::runtcs = false;
    kxapr3("kx", true, false, 10, t, e);  // returns before any layout
}
