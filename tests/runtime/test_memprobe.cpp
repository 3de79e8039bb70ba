// The memory probe, the megabyte figure, the array-size limit and the shared work arrays.
#include <gtest/gtest.h>

#include "runtime/vt_memprobe.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_work_arrays.hpp"
#include "tests/support/death_helpers.hpp"

namespace {
// A fake machine that can give `limit` elements; counts what is held at any time.
struct FakeMemory {
    std::int64_t limit;
    std::int64_t held = 0;
    std::int64_t most_held = 0;
    vtmemprobe::Trials trials() {
        return {[this](std::int64_t n) {
                    if (n <= limit) {
                        held = n;
                    } else {
                        held = limit / 2;  // part of a failed trial stays held
                    }
                    most_held = std::max(most_held, held);
                    return n <= limit;
                },
                [this] { held = 0; }};
    }
};
}  // namespace

TEST(MemProbe, EstimateWithinTheResolutionBelowTheLimit) {
    for (std::int64_t limit : {std::int64_t{300000000}, std::int64_t{262144}, std::int64_t{5000000},
                               std::int64_t{100000}, std::int64_t{2147483646}}) {
        FakeMemory mem{limit};
        const std::int64_t got = vtmemprobe::probe_elements(mem.trials());
        EXPECT_LE(got, limit);
        EXPECT_LE(limit - got, 2621440) << limit;
        EXPECT_EQ(mem.held, 0);
    }
    FakeMemory unlimited{INT64_MAX};
    EXPECT_EQ(vtmemprobe::probe_elements(unlimited.trials()), 2147483647);
    FakeMemory none{-1};
    EXPECT_EQ(vtmemprobe::probe_elements(none.trials()), 0);
}

TEST(MemProbe, RealProbeReportsHonestly) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator writes the shadow of every block the probe obtains: a minute of
    // gigabyte trials that test its allocator, not ours. The normal build runs it.
    GTEST_SKIP() << "the probe's trials are not representative under the address sanitizer";
#endif
    vt_output::terminal_capture cap;
    float mb = -1;
    std::string e;
    vthmem("at the start", mb, e);
    EXPECT_GE(mb, 0.0f);
    EXPECT_LE(mb, 8192.0f);
    EXPECT_LE(static_cast<double>(mb) * 1048576.0, static_cast<double>(vtmemprobe::obtainable_bytes()) + 1.0);
    EXPECT_NE(cap.text().find(" Mb of allocatable memory available\n  at the start.)"), std::string::npos)
        << cap.text();
    EXPECT_NE(cap.text().find("(Are approx "), std::string::npos);
}

TEST(MemProbe, MegabyteFigure) {
    std::string e;
    struct Case { float v; std::int32_t ndec; const char* text; };
    for (const Case& c : {Case{1234.56f, 1, "  1234.6 "}, Case{0.0f, 1, "     0.0*"}, Case{2000000.0f, 1, " 0.2E+07 "},
                          Case{-123.4f, 1, "  -123.4 "}, Case{8192.0f, 1, "  8192.0 "}}) {
        std::string f(9, 'x');
        rtoch(c.v, c.ndec, f, e);
        EXPECT_EQ(f, c.text) << c.v;
    }
    std::string f(9, ' ');
    VT_EXPECT_STOP(rtoch(1.0f, 7, f, e), 1, "E-NDEC too large");
    VT_EXPECT_STOP(rtoch(1.0f, -1, f, e), 1, "E-NDEC too small");
}

TEST(MemProbe, NoArraySizeLimitInThisBuild) {
    bool toobig = true;
    std::int64_t limit = -1;
    std::string e;
    vttoobigtoa(2000000000, "real", toobig, limit, e);
    EXPECT_FALSE(toobig);
    EXPECT_EQ(limit, 0);
}

TEST(WorkArrays, AllocateUseRelease) {
    reset_work_arrays();
    std::string e = "E-caller";
    vtrwk::vtarw(0, e);
    EXPECT_TRUE(vtrwk::rwork_allocated);
    EXPECT_EQ(vtrwk::rwork.size(), 0);
    EXPECT_EQ(vtrwk::drwork, 0);
    VT_EXPECT_STOP(vtrwk::vtarw(3, e), 1, "IOSTAT value is 5014");
    vtrwk::vtdrw(e);
    VT_EXPECT_STOP(vtrwk::vtdrw(e), 1, "VTDRW");
    vtiwk::vtaiw(5, e);
    vtiwk::iwork(5) = 7;
    EXPECT_EQ(vtiwk::diwork, 5);
    vtiwk::vtdiw(e);
    vtcwk::vtacw(2, e);
    EXPECT_EQ(vtcwk::cwork(2).size(), 1024u);
    vtcwk::vtdcw(e);
    VT_EXPECT_STOP(vtrwk::vtarwi8(std::int64_t{1} << 62, e), 1, "VTARWI8");
    VT_EXPECT_STOP(vtrwk::vtarwi8(std::int64_t{1} << 61, e), 1, "VTARWI8");
}
