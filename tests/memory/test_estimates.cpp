// Memory estimates of a run and the memory report.
#include "memory/memory_estimates.hpp"
#include "runtime/vt_output.hpp"
#include "tests/memory/memory_fixture.hpp"
#include "tests/support/stop_cases.hpp"

namespace {

// One binary megabyte. It is a power of two, so products such as 0.5f * mib and 8.0f * mib are
// exact in float and byte totals can be compared for equality.
constexpr float mib = 1048576.0f;

// A data job: no equations, no simulation, no shocks.
void data_job(std::int32_t tlval, std::string& e) {
    kxmem1("kx", false, false, false, false, tlval, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0, 0, 0, 0, 0, 0, 1, false, 1, e);
}

// Passes zero for the other sizes, so tmem2 rests on these three arguments. The cases in
// EstimateUnits show their weights: 4 bytes for a unit of tcsmvc or xcsrig and 7 bytes for a unit
// of xnumig.
void kxmem2_tables(std::int32_t tcsmvc, std::int32_t xnumig, std::int32_t xcsrig, std::string& e) {
    kxmem2("kx", false, false, tcsmvc, xnumig, xcsrig, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
           0, 0, 400, kxdebg::debg, e);
}

// n fills three size arguments and nbig the next three. When MemoryReportSimulating passes 5 and
// 262144, it is the nbig value that the text shows as MMNZ, MMNZ1 and MMNZ2.
void report(bool pgdsim, bool svef, std::int32_t n, std::int32_t nbig, std::string& e) {
    kxtmem(false, 1, pgdsim, svef, n, n, n, nbig, nbig, nbig, false, 0, 400, kxdebg::debg, e);
}

}  // namespace

TEST_F(Memory, DataJobEstimate) {
    // The two counts are summed at 4 bytes a value: 4 * (100 + 200) = 1200, the coeffmem expected
    // below.
    qrinc4::tpicmdouble = 100.0;
    qrinc4::tprcmdouble = 200.0;
    kxdebg::debg(96) = 1;
    vt_output::terminal_capture cap;
    data_job(10, e);
    // 26 integers and 5 reals of one-step arrays: 124 bytes.
    EXPECT_EQ(kxmemwf::lusolvememexcmmnz, 124.0f);
    EXPECT_EQ(kxmemwf::coeffmem, 1200.0f);
    EXPECT_EQ(kxmemwf::tmem1, 1200.0f + 124.0f + 160.0f);
    for (float f : {kxmemwf::updatedcoeffmem, kxmemwf::mstsolmem, kxmemwf::dimmvmem, kxmemwf::vnfgamem,
                    kxmemwf::sol1mem, kxmemwf::submatricesmem})
        EXPECT_EQ(f, 0.0f);
    // The total of 1484 bytes rounds to 0.00 MB at two decimals, so the parts are what can be
    // checked here: 1200 / 1048576 = 1.1444092E-03 and 124 / 1048576 = 1.1825562E-04.
    EXPECT_EQ(cap.text(), " \n"
              "  Memory required for coefficient and sim-related\n"
              "   arrays (KXMEM1 part) in this program will be\n"
              "    approximately 0.00 MB (megabytes).\n"
              "   [This includes 1.1444092E-03 MB for the Coefficients and\n"
              "    0.000000 MB for the Updated Coefficients.]\n"
              "   [Some of the associated arrays may not have been allocated memory at this\n"
              "    point.]\n"
              "   [FormulasMem is 1.1444092E-03 MB, LUSolveMemExcMMNZ is 1.1825562E-04 MB.]\n"
              "   [BacksolveMem is 1.1444092E-03 MB, UpdateMem is 1.1444092E-03 MB.]\n"
              "   [ExtrapMem is 0.000000 MB, UnShareableKXMem1 is 0.000000 MB.]\n"
              "   [SubmatricesMem is 0.000000 MB, Sim1Mem is 1.1825562E-04 MB.]\n");

    // Without debug switch 96 nothing is written.
    kxdebg::debg(96) = 0;
    // The capture keeps collecting, so the first report has to go before the check for an empty
    // text.
    cap.clear();
    data_job(10, e);
    EXPECT_EQ(cap.text(), "");
}

TEST_F(Memory, SimulationEstimateOneColumn) {
    // One subinterval, no automatic accuracy: one column's worth of the extrapolation arrays.
    qrinc1::pgdsim = true;
    kxmem1("qr", false, true, true, false, 0, 5, 4, 3, 0, 4.0, 5.0, 3.0, 0, 10, 7, 0, 0, 0, 1, false, 1, e);
    EXPECT_EQ(kxmemwf::vnfgamem, 6.0f);
    EXPECT_EQ(kxmemwf::dimmvmem, 4.0f * 4 + 4 + 1);
    EXPECT_EQ(kxmemwf::variablesmem, 40.0f);
    // Two arrays of 7 values at 4 bytes each, 56 bytes. The 7 follows the 10 in the call, and that
    // 10 gives variablesmem its 4 * 10 = 40 bytes.
    EXPECT_EQ(kxmemwf::sol1mem, 2.0f * 7 * 4);
}

TEST_F(Memory, EstimateUnits) {
    kxdebg::debg(96) = 1;
    struct {
        std::int32_t tcsmvc, xnumig, xcsrig;
        float bytes;
        const char* figure;
    } cases[] = {
        {0, 142857, 0, 999999.0f, "976.56 KB (kilobytes)."},
        {250000, 0, 0, 1000000.0f, "0.95 MB (megabytes)."},
        {1310720000, 0, 1310720000, 10485760000.0f, "10000.0 MB (megabytes)."},
        {1310720000, 0, 1310715000, 10485740000.0f, "9999.98 MB (megabytes)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.figure);
        // A new capture for each case, so that the figure of an earlier case cannot satisfy the
        // search.
        vt_output::terminal_capture cap;
        kxmem2_tables(c.tcsmvc, c.xnumig, c.xcsrig, e);
        // Around 10485740000 neighbouring floats are 1024 apart, so the literal of the last case
        // is itself rounded and the comparison is between two rounded values.
        EXPECT_EQ(kxmemwf::tmem2, c.bytes);
        EXPECT_NE(cap.text().find("approximately " + std::string(c.figure) + "\n"), std::string::npos) << cap.text();
    }
    // The KXMEM1 total switches to one decimal from 10000 MB on too.
    qrinc4::tprcmdouble = 10000.0 * mib / 4;
    vt_output::terminal_capture cap;
    // 2621440000 values of 4 bytes make exactly 10000 MB. The small arrays added to them are far
    // below the one decimal printed.
    data_job(0, e);
    EXPECT_NE(cap.text().find("approximately 10000.0 MB (megabytes)."), std::string::npos) << cap.text();
}

// "zz" is neither of the caller tags "kx" and "qr" that the other tests pass. Both routines must
// end with code 4; for KXMEM2 the routine name in the message is what is matched.
TEST_F(Memory, EstimateCallerStops) {
    const vt_test::stop_case cases[] = {
        {"kxmem1",
         [](std::string& m) {
             kxmem1("zz", false, false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, false, 1, m);
         },
         4, "E-Unexpected CALLER"},
        {"kxmem2",
         [](std::string& m) {
             kxmem2("zz", false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                    0, 400, kxdebg::debg, m);
         },
         4, "ROUTINE:KXMEM2"},
    };
    vt_test::expect_stops(cases, e);
}

// The total is 2 + 1 + 0.5 = 3.50 MB. The Coefficients line follows dimchcsmem, not coeffmem,
// which is why it says 1.5 where coeffmem is 0.5.
TEST_F(Memory, MemoryReportDeliveredCase) {
    e.clear();
    kxmemwf::tmem2 = 2.0f * mib;
    kxmemwf::unshareablekxmem1 = 1.0f * mib;
    kxmemwf::coeffmem = 0.5f * mib;
    kxmemwf::updatedcoeffmem = 8.0f * mib;  // not counted without simulation
    qrinc4::dimchcsmem = 3 * 1048576 / 2;
    vt_output::terminal_capture cap;
    report(false, false, 1, 1, e);
    EXPECT_EQ(cap.text(), " \n"
              "  Total memory currently used for all arrays is approximately 3.50 megabytes.\n"
              "  [Add about 5-10 megabytes for the memory used by the code.]\n"
              "  [Total memory currently allocated for Coefficients and Updated\n"
              "   Coefficients is about        1.5 and        0.0 MB respectively.]\n");
    EXPECT_EQ(e, "");
}

TEST_F(Memory, MemoryReportKeepsErrorText) {
    kxmemwf::tmem2 = 1.0f * mib;
    const std::string error = "E-Something went wrong in a routine whose message is longer than seventy characters";
    // A text starting with E- makes the report write its detail lines without this test setting
    // switch 96, and the report must hand the text back uncut.
    e = error;
    vt_output::terminal_capture cap;
    report(false, false, 1, 1, e);
    EXPECT_EQ(e, error);
    EXPECT_NE(cap.text().find(" [FormulasMem="), std::string::npos);
    EXPECT_NE(cap.text().find(" In megabytes, KXMem1UseIfShare_RMB= "), std::string::npos);

    // A warning forces nothing and stays as well.
    e = "W-Only a warning";
    cap.clear();
    report(false, false, 1, 1, e);
    EXPECT_EQ(cap.text().find(" [FormulasMem="), std::string::npos);
}

TEST_F(Memory, MemoryReportSimulating) {
    e.clear();
    kxmemwf::tmem2 = 1.0f * mib;
    kxmemwf::lusolvememexcmmnz = 1.0f * mib;
    vt_output::terminal_capture cap;
    report(true, false, 1, 1, e);
    EXPECT_NE(cap.text().find(" [This does NOT include memory related to MMNZ, MMNZ1 and MMNZ2. The\n"),
              std::string::npos)
        << cap.text();

    // Shared nonzero storage: the largest sizes and the estimate form.
    kxmemwf::nzshm = true;
    cap.clear();
    // 1 MB of tmem2, 1 MB of lusolvememexcmmnz and three arrays of 262144 values at 4 bytes, 1 MB
    // each, give the 5.00 megabytes.
    report(true, false, 5, 262144, e);
    EXPECT_NE(cap.text().find("Total memory estimate for all arrays is approximately 5.00 megabytes."),
              std::string::npos)
        << cap.text();
    EXPECT_NE(cap.text().find("MMNZ=262144, MMNZ1=262144 and MMNZ2=262144.]"), std::string::npos) << cap.text();

    // Sharing in force: the figure without sharing and, under switch 96, the work files.
    kxmemwf::nzshm = false;
    kxmemwf::csshm = kxmemwf::usesol1wk = kxmemwf::usemstsolwk = true;
    kxmemwf::coeffmem = 4.0f * mib;
    kxmemwf::formulasmem = 4.0f * mib;
    kxdebg::debg(96) = 1;
    cap.clear();
    report(true, false, 1, 1, e);
    // Shared groups count by their largest member: 1 MB of tmem2 plus 4 MB is 5.00, against 1 + 4
    // + 1 = 6.00 without sharing. LUSolveMemUse_RMB is 1 MB plus three one-entry arrays, 12 bytes,
    // hence 1.000011.
    EXPECT_EQ(cap.text(), " \n"
              "  Total memory currently used for all arrays is approximately 5.00 megabytes.\n"
              "  [This does NOT include memory related to MMNZ, MMNZ1 and MMNZ2. The\n"
              "   associated arrays are not allocated.]\n"
              "  [Add about 5-10 megabytes for the memory used by the code.]\n"
              "  [If memory sharing was not being used, this would be approx 6.00 megabytes.]\n"
              "  [FormulasMem=4.000000 MB, LUSolveMemExcMMNZ=1.000000 MB.]\n"
              "  [BacksolveMem=0.000000 MB, UpdateMem=0.000000 MB.]\n"
              "  [ExtrapMem=0.000000 MB.]\n"
              "  In megabytes, LUSolveMemUse_RMB = 1.000011\n"
              "  In megabytes, TmemUseIfShare_RMB = 5.000000\n"
              "  In megabytes, KXMem1UseIfShare_RMB= 4.000000\n"
              "  [Total size of work files used to share memory is about        4.4 MB.]\n"
              "  [Total memory currently allocated for Coefficients and Updated\n"
              "   Coefficients is about        0.0 and        0.0 MB respectively.]\n");
}
