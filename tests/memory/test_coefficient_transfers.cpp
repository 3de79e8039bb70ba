// Coefficients that leave memory keep their values: the CVL record of a freed coefficient, and
// the scratch copies of minimum-memory mode read back bit for bit.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "memory/coefficient_memory.hpp"
#include "memory/scratch_coefficients.hpp"
#include "runfiles/kxun1.hpp"
#include "tests/runfiles/cvl_fixture.hpp"

namespace {

using namespace ds_test;
namespace fs = std::filesystem;

// Values a freed coefficient is left with, so that a missing read-back shows.
constexpr float freed_real = 777.0f;
constexpr std::int32_t freed_int = -777;

class CoefficientTransfers : public CvlModel {
protected:
    struct stmt {
        const char* kind;
        std::vector<std::int32_t> cs;
    };

    void SetUp() override {
        CvlModel::SetUp();
        coefficient_memory::reset();
        scratch_coefficients::reset();
        kxslc1::reset();
        using namespace kdkxcom1;
        cssize.set_rows(mmncs, 0);
        csvrp.set_rows(mmncs, 0);
        for (std::int32_t c = 1; c <= numcs; ++c) cssize(c) = coef_size(c);
        // Unusual bit patterns: a negative zero, a subnormal, the largest float.
        std::vector<float>& r3 = store().r[R3 - 1];
        r3[0] = -0.0f;
        r3[1] = std::numeric_limits<float>::denorm_min();
        r3[2] = std::numeric_limits<float>::max();
        r3[3] = -1.0f / 3.0f;
        program_callbacks::callbacks cb = program_callbacks::registered();
        cb.kxda1c = [](std::int32_t cs) {
            const auto u = static_cast<std::size_t>(cs - 1);
            std::fill(store().r[u].begin(), store().r[u].end(), freed_real);
            std::fill(store().i[u].begin(), store().i[u].end(), freed_int);
            store().allocated[u] = false;
            kdkxcom1::csisallocated(cs) = false;
        };
        program_callbacks::register_callbacks(cb);
    }
    void TearDown() override {
        scratch_coefficients::remove_files();
        coefficient_memory::reset();
        scratch_coefficients::reset();
        kxslc1::reset();
        kxbas1::reset();
        CvlModel::TearDown();
    }

    // The instruction-group table of the given statements, each running on this pass.
    static void statements(const std::vector<stmt>& sts) {
        using namespace kdkxcom1;
        const auto m = static_cast<std::int32_t>(sts.size());
        numig = mmnig = m;
        igtp.set_rows(m);
        for (auto* c : {&ncsrig, &igtbn}) c->set_rows(m, 0);
        for (auto* c : {&doig, &igpostsim}) c->set_rows(m, 'y');
        igpostsim.set_rows(m, 'n');
        igdone.set_rows(m, false);
        numwr = numfl = numloopig = 0;
        std::vector<std::int32_t> list;
        for (std::int32_t g = 1; g <= m; ++g) {
            const stmt& s = sts[static_cast<std::size_t>(g - 1)];
            igtp(g) = s.kind;
            ncsrig(g) = static_cast<std::int32_t>(s.cs.size());
            list.insert(list.end(), s.cs.begin(), s.cs.end());
        }
        tcsrig = static_cast<std::int32_t>(list.size());
        csrig.set_rows(std::max(tcsrig, 1), 0);
        for (std::size_t k = 0; k < list.size(); ++k) csrig(static_cast<std::int64_t>(k) + 1) = list[k];
        coefficient_memory::forget_tables();
    }

    static bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
    }

    std::string e;
};

TEST_F(CoefficientTransfers, FreedCoefficientGoesToTheCvlFile) {
    kxrun1::wrcvl = true;
    kxbas1::datamaniplowmem = true;
    const std::string name = (dir / "run.cvl").string();
    vtuni2("new", kxslc1::slcun, "CVLUN ", e);
    bool ok = false;
    opflpn(kxslc1::slcun, name, "new", "header", ok, e);
    ASSERT_TRUE(ok);
    wrcref(kxslc1::slcun, "test program", "header", e);
    kdkxcom1::cslb(I3) = std::string(80, 'x');
    statements({{"fm", {I3, R3}}, {"fm", {R9, I2}}});
    kxchmemaftig(1, e);
    EXPECT_FALSE(kdkxcom1::csisallocated(I3));
    EXPECT_FALSE(kdkxcom1::csisallocated(R3));
    clnwhf(kxslc1::slcun, "keep", e);

    std::int32_t u = kxslc1::slcun;
    opflpn(u, name, "old", "header", ok, e);
    ASSERT_TRUE(ok);
    vt::array1<std::string> heads(20);
    std::int32_t n = 0;
    lsthd2(u, false, true, 20, "MMHEAD", heads, vtbas2::ha_name_width, n, e);
    std::vector<std::string> got;
    for (std::int32_t k = 1; k <= n; ++k) got.emplace_back(vt::trim_right(heads(k)));
    EXPECT_NE(std::find(got.begin(), got.end(), "0003"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "0001"), got.end());
    std::string lname;
    vt_header_interface::get_header_info(u, "0003", std::nullopt, &lname);
    EXPECT_EQ(std::string(vt::trim_right(lname)), "I3 " + std::string(67, 'x'));
    clseq(u, "keep", e);
}

TEST_F(CoefficientTransfers, MinimumMemoryRoundTripKeepsEveryBit) {
    kxbas1::datamaniplowmem = true;
    kxbas1::datamanipminmem = true;
    kxbas1::progscratchdir = (dir / "scratch").string();
    scratch_coefficients::start_mode(e);
    const storage before = store();
    // R3 is read, then used by two statements; I3 is the own coefficient of the first and is
    // used again by the second.
    statements({{"rd", {R3}}, {"fm", {I3, R3, I2}}, {"fm", {SCAL, R3, I3}}});
    for (std::int32_t g = 1; g <= 2; ++g) {
        kxchmembefig(g, e);
        kxchmemaftig(g, e);
    }
    EXPECT_FALSE(kdkxcom1::csisallocated(R3));
    EXPECT_FALSE(kdkxcom1::csisallocated(I3));
    EXPECT_EQ(store().r[R3 - 1][0], freed_real);
    for (const char* f : {"R3.har", "I3.har", "I2.har"}) EXPECT_TRUE(fs::exists(dir / "scratch" / f)) << f;

    kxchmembefig(3, e);
    EXPECT_TRUE(kdkxcom1::csisallocated(R3));
    EXPECT_TRUE(kdkxcom1::csisallocated(I3));
    EXPECT_TRUE(same_bits(store().r[R3 - 1], before.r[R3 - 1]));
    EXPECT_TRUE(std::signbit(store().r[R3 - 1][0]));
    EXPECT_EQ(store().i[I3 - 1], before.i[I3 - 1]);
    kxchmemaftig(3, e);

    // Freed again after statement 3; its copy still holds the same bits.
    EXPECT_FALSE(kdkxcom1::csisallocated(R3));
    kxal1c(R3);
    kxrwcsscr("r", R3, e);
    EXPECT_TRUE(same_bits(store().r[R3 - 1], before.r[R3 - 1]));

    scratch_coefficients::remove_files();
    EXPECT_FALSE(fs::exists(dir / "scratch"));
}

// A FORMULA whose own coefficient an earlier statement spilled (an update in place, or a formula
// over part of its sets) starts from the saved values, not from a fresh allocation.
TEST_F(CoefficientTransfers, MinimumMemoryOwnCoefficientComesBackForItsFormula) {
    kxbas1::datamaniplowmem = true;
    kxbas1::datamanipminmem = true;
    kxbas1::progscratchdir = (dir / "scratch").string();
    scratch_coefficients::start_mode(e);
    const storage before = store();
    // Statement 1 spills R3 and I3; statement 2 assigns R3 alone, statement 3 assigns I3 and reads I2.
    statements({{"fm", {R3, I3}}, {"fm", {R3}}, {"fm", {I3, I2}}});
    kxchmembefig(1, e);
    kxchmemaftig(1, e);
    ASSERT_FALSE(kdkxcom1::csisallocated(R3));
    ASSERT_FALSE(kdkxcom1::csisallocated(I3));
    ASSERT_EQ(store().r[R3 - 1][0], freed_real);
    for (std::int32_t g : {2, 3}) {
        kxchmembefig(g, e);
        const std::int32_t own = g == 2 ? R3 : I3;
        EXPECT_TRUE(kdkxcom1::csisallocated(own)) << g;
        if (own == R3) EXPECT_TRUE(same_bits(store().r[R3 - 1], before.r[R3 - 1]));
        else EXPECT_EQ(store().i[I3 - 1], before.i[I3 - 1]);
        kxchmemaftig(g, e);
    }
    // A coefficient that no statement spilled is only allocated.
    statements({{"fm", {R9}}});
    kxda1c(R9);
    kxchmembefig(1, e);
    EXPECT_TRUE(kdkxcom1::csisallocated(R9));
    EXPECT_EQ(store().r[R9 - 1][0], freed_real);
}

}  // namespace
