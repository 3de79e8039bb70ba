// Updated values: copying them over the current values, reading and writing them, and dumps of
// current values to the DumpCUVAllSteps file.
#include <gtest/gtest.h>

#include "cmdfile/cplog.hpp"
#include "coef_file_fixture.hpp"
#include "datastatements/coef_reader.hpp"
#include "datastatements/updated_values.hpp"
#include "datastatements/value_dumps.hpp"
#include "headerarray/general_v3_io.hpp"
#include "runtime/vt_text.hpp"
#include "support/death_helpers.hpp"

namespace {

using namespace ds_test;
namespace k = kdkxcom1;

// R3 and SCAL take updated values. The program holds R3 in single and in double precision and
// an updated copy of each real coefficient.
struct Updated : CoefIo {
    // Double precision storage for R3. The kxctp callback hands it out in place of the single
    // precision array while usedoublec is set.
    std::vector<double> r3dbl;
    // Updated storage by coefficient number less 1. Entries other than those of R3 and SCAL stay
    // empty, and the kxutp callback attaches nothing for them.
    std::vector<std::vector<float>> upd;
    std::vector<std::vector<double>> upddbl;

    void SetUp() override {
        CoefIo::SetUp();
        k::csiufm(R3) = k::csiufm(SCAL) = 'y';
        r3dbl.assign(static_cast<std::size_t>(coef_size(R3)), -1.0);
        upd.resize(num_cs);
        upddbl.resize(num_cs);
        for (std::int32_t cs : {R3, SCAL}) {
            const auto n = static_cast<std::size_t>(coef_size(cs));
            upd[static_cast<std::size_t>(cs - 1)].resize(n);
            upddbl[static_cast<std::size_t>(cs - 1)].resize(n);
            for (std::size_t p = 0; p < n; ++p) {
                // The two precisions get different numbers so that a copy from the wrong one
                // shows: position 45 holds 545 in single and 945.5 in double.
                upd[static_cast<std::size_t>(cs - 1)][p] = 500.0f + static_cast<float>(p);
                upddbl[static_cast<std::size_t>(cs - 1)][p] = 900.5 + static_cast<double>(p);
            }
        }
        // Starts from the callbacks already registered, so that the ones not replaced below stay
        // in force.
        program_callbacks::callbacks cb = program_callbacks::registered();
        // The fixture's own callback runs first and attaches the single precision storage. For R3
        // in double precision the real pointers are then initialised again and the
        // three-dimensional double pointer is set instead; SCAL stays in single.
        cb.kxctp = [this](std::int32_t cs, tpcsvcrpointers& r, tpcsvcdpointers& d, tpcsvcipointers& i,
                          tpcscpointers& c, std::string& e) {
            test_kxctp(cs, r, d, i, c, e);
            if (cs == R3 && kxbas1::usedoublec) {
                kxbas1::kxinitspv3(r, e);
                point_view(d.pdvalues(3), r3dbl.data(), view_extents(R3));
            }
        };
        // Both pointer sets are initialised before the early return, so a coefficient without
        // updated storage leaves nothing attached here. Otherwise the number of extents picks the
        // pointer of matching dimension, and usedoublec picks the precision.
        cb.kxutp = [this](std::int32_t cs, tpcsvcrpointers& r, tpcsvcdpointers& d, std::string& e) {
            kxbas1::kxinitspv3(r, e);
            kxbas1::kxinitdpv3(d, e);
            const auto u = static_cast<std::size_t>(cs - 1);
            if (upd[u].empty()) return;
            const std::vector<std::int64_t> x = view_extents(cs);
            if (kxbas1::usedoublec) point_view(d.pdvalues(static_cast<std::int32_t>(x.size())), upddbl[u].data(), x);
            else point_view(r.prvalues(static_cast<std::int32_t>(x.size())), upd[u].data(), x);
        };
        program_callbacks::register_callbacks(cb);
    }
    void TearDown() override {
        // usedoublec is a global, so a value left true would carry over into the next test.
        kxbas1::usedoublec = false;
        CoefIo::TearDown();
    }
    std::vector<float>& r3() { return store().r[R3 - 1]; }
};

TEST_F(Updated, CopyAllInTheHeldPrecisionOnly) {
    for (const bool dbl : {false, true}) {
        SCOPED_TRACE(dbl);
        kxbas1::usedoublec = dbl;
        const std::vector<float> single_before = r3();
        const std::vector<double> double_before = r3dbl;
        vt_output::terminal_capture cap;
        // Both precisions are saved before the copy, so that the one not in use can be shown to be
        // untouched.
        kxutcall(err);
        EXPECT_EQ(cap.text(), "  [Copying all updated values for use in this pass.]\n");
        if (dbl) {
            EXPECT_EQ(r3dbl, upddbl[R3 - 1]);
            EXPECT_EQ(r3(), single_before);
        } else {
            EXPECT_EQ(r3(), upd[R3 - 1]);
            EXPECT_EQ(r3dbl, double_before);
            EXPECT_EQ(store().r[SCAL - 1][0], 500.0f);
        }
        // Puts back the starting values in both precisions; otherwise the double pass would start
        // from the results of the single one.
        r3dbl.assign(r3dbl.size(), -1.0);
        build_storage();
    }
}

TEST_F(Updated, NothingToCopyStillSaysSo) {
    // With no coefficient marked as updated the message is still printed, and R3 keeps its values
    // although updated storage is there.
    k::csiufm(R3) = k::csiufm(SCAL) = 'n';
    const std::vector<float> before = r3();
    vt_output::terminal_capture cap;
    kxutcall(err);
    EXPECT_EQ(cap.text(), "  [Copying all updated values for use in this pass.]\n");
    EXPECT_EQ(r3(), before);
}

// Part of R3 named as a READ names it: over subsets and at fixed elements. Positions outside
// the part keep their values.
TEST_F(Updated, CopyPartOnly) {
    struct row {
        // The two lists run in parallel, one entry per argument: a nonzero elts entry fixes that
        // element, and 0 lets the argument run over the set.
        std::vector<std::int32_t> sets, elts;
        std::vector<std::int64_t> changed;  // 0-based positions in R3 (4 x 3 x 5)
    };
    // Turns element numbers from 1 into a column-major position from 0. For (2, 3, 4) that is 1 +
    // 4 * 2 + 12 * 3 = 45.
    auto pos = [](std::int64_t i, std::int64_t j, std::int64_t t) { return (i - 1) + 4 * (j - 1) + 12 * (t - 1); };
    const row rows[] = {
        {{S, SECTOR, TIME}, {2, 3, 4}, {pos(2, 3, 4)}},                          // one element
        {{SMALL, SECTOR, TIME}, {0, 1, 5}, {pos(3, 1, 5), pos(4, 1, 5)}},        // a two-step chain
        {{S, SECTOR, FWD}, {4, 2, 0}, {pos(4, 2, 3), pos(4, 2, 4), pos(4, 2, 5)}},  // intertemporal subset
    };
    for (const row& r : rows) {
        // Each row starts from fresh storage, so the values copied by the row before do not count
        // as changes.
        build_storage();
        const std::vector<float> before = r3();
        kxutca(R3, true, r.sets, r.elts, false, k::numss, err);
        std::vector<float> want = before;
        for (std::int64_t p : r.changed) want[static_cast<std::size_t>(p)] = upd[R3 - 1][static_cast<std::size_t>(p)];
        EXPECT_EQ(r3(), want);
    }
}

TEST_F(Updated, ReadAndWriteUpdatedValues) {
    // "uc" writes the updated values; the header read back with "uc" lands in the updated storage.
    kxwcuvv("uc", R3, "har", unit, "UPD3", "", false, false, err);
    reopen();
    // Clearing the updated storage means that the values found afterwards can only have come from
    // the file.
    std::fill(upd[R3 - 1].begin(), upd[R3 - 1].end(), 0.0f);
    const std::vector<float> current = r3();
    std::string txoo;
    const std::vector<std::int32_t> sets{S, SECTOR, TIME}, elts{0, 0, 0};
    kxrdpcu(unit, 'h', "UPD3", "uc", R3, sets, elts, false, "nnnn", false, txoo, err);
    for (std::size_t p = 0; p < upd[R3 - 1].size(); ++p) EXPECT_EQ(upd[R3 - 1][p], 500.0f + static_cast<float>(p));
    EXPECT_EQ(r3(), current);
}

TEST_F(Updated, RefusesWhatDoesNotTakeUpdates) {
    struct row {
        std::int32_t cs;
        const char* name;
    };
    // I2 is an integer coefficient and is refused even when marked 'y'; R9 is real and is refused
    // because it is marked 'n'.
    for (const row& r : {row{I2, "I2"}, row{R9, "R9"}}) {
        k::csiufm(r.cs) = r.cs == I2 ? 'y' : 'n';
        VT_EXPECT_STOP(kxutca(r.cs, false, {}, {}, true, k::numss, err), 4,
                       std::string("Coefficient is \"") + r.name + "\" - not updated(.|\n)*E-Invalid CSNO");
    }
}

// Dumps: one header per coefficient, named after where the run is.
TEST_F(Updated, DumpsOfCurrentValues) {
    struct row {
        const char* kind;
        bool postsimjob, cpdoap;
        std::vector<std::string> headers;
    };
    // In the first row I1, M2 and S3 come from ksinta, kmstsl and kstepa, and C1 from the
    // coefficient number. cpdoap turns S3 into AP3, postsimjob replaces I1M2 by PSJ, and updated
    // values end in U instead of C.
    const row rows[] = {
        {"cs", false, false, {"I1M2S3C1", "I1M2S3C3", "I1M2S3C5"}},
        {"uc", false, true, {"I1M2AP3U1", "I1M2AP3U5"}},
        {"uc", true, false, {"PSJS3U1", "PSJS3U5"}},
    };
    kxrun1::ksinta = 1;
    kxrun1::kmstsl = 2;
    kxrun1::kstepa = 3;
    kxrun1::dumpcuvallstepsunit = unit;
    k::cssmch.set_rows(num_cs, 'n');
    k::cssmch(R3) = k::cssmch(I3) = k::cssmch(SCAL) = k::cssmch(I2) = 'y';
    // I2 is now marked for both kinds of dump, so its absence from the headers is due to its
    // missing storage alone.
    k::csiufm(I2) = 'y';
    k::csisallocated(I2) = false;  // no storage: left out of both dumps
    store().allocated[I2 - 1] = false;
    for (const row& r : rows) {
        SCOPED_TRACE(r.kind);
        psimmod1::postsimjob = r.postsimjob;
        cplog1::cpdoap = r.cpdoap;
        // Each row gets an empty file and a new index; headers left from the row before would
        // otherwise appear in the list compared below.
        har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
        open(vtio::OpenOptions{}, "replace");
        har_files::ensure_har_file_index(unit);
        kxdcuvalls(r.kind, err);
        reopen();
        vt::array1<str> headers;
        har_files::get_headers_on_file(unit, headers);
        std::vector<std::string> got;
        for (std::int64_t h = 1; h <= headers.size(); ++h) got.emplace_back(vt::trim_right(headers(h).chars()));
        EXPECT_EQ(got, r.headers);
        EXPECT_EQ(lname_of(r.headers[0].c_str()), "R3");
    }
    VT_EXPECT_STOP(kxdcuvalls("xx", err), 4, "E-Unexpected CSVCTP: xx");
}

}  // namespace
