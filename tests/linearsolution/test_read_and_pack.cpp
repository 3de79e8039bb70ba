// The Equations file read and packed in one pass (rdeq4_znflhm): the same arrays, report and
// stops as rdeq4 then znflhm, on one thread and on several, whatever the size of the batches the
// values and rows are read in.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "linearsolution/equations_matrix.hpp"
#include "linearsolution/lhs_matrix.hpp"
#include "runtime/vt_output.hpp"
#include "support/death_helpers.hpp"
#include "support/stop_cases.hpp"
#include "tests/linearsolution/linear_fixture.hpp"
#include "tools/equations_file/equations_file.hpp"

namespace {

using namespace lin_test;

// A matrix of nequat equations over four variables: "pa" all endogenous (its columns stay in
// place), "fx" exogenous, "px" with two components in three endogenous (the list), "qa" all
// endogenous (both move forward). The k-th endogenous column has an entry in row k first, then
// up to 11 in rows drawn at random; exogenous columns 1 to 4. About one value in 300 is zero,
// and so are those at both ends of every 4096 entries.
struct pipeline_case {
    equations_file::model e;
    ivec endcmp, endlst;
};

enum class fault {
    none,
    empty_row,
    zero_column,
    empty_row_early,
    empty_row_early_row_zero_late,
    row_zero_late,
    pointer_down_late
};

pipeline_case make_case(std::int32_t nequat, fault f) {
    pipeline_case c;
    const std::int32_t n1 = nequat / 2, n2 = 700, n3 = 6000, e3 = n3 - n3 / 3, n4 = nequat - n1 - e3;
    c.e.var = vt::array1<std::string>{"pa", "fx", "px", "qa"};
    c.e.ncomp = iv({n1, n2, n3, n4});
    c.endcmp = iv({n1, 0, e3, n4});
    std::vector<std::int32_t> list;
    for (std::int32_t k = 1; k <= n3; ++k)
        if (k % 3 != 0) list.push_back(k);
    c.endlst = iv(list);
    c.e.nequat = nequat;
    std::mt19937 g(5);
    std::vector<float> vals;
    std::vector<std::int32_t> rows, ptr;
    std::int32_t endog = 0;
    // Rows that only an exogenous column reaches (empty_row): a row late in the matrix, or early.
    const bool early = f == fault::empty_row_early || f == fault::empty_row_early_row_zero_late;
    const std::int32_t lonely = early ? 7 : nequat - 3;
    const bool drop = early || f == fault::empty_row;
    auto column = [&](bool endogenous) {
        ptr.push_back(static_cast<std::int32_t>(rows.size()) + 1);
        const int len = endogenous ? 1 + static_cast<int>(g() % 12) : 1 + static_cast<int>(g() % 4);
        if (endogenous) ++endog;
        for (int k = 0; k < len; ++k) {
            std::int32_t r = 1 + static_cast<std::int32_t>(g() % static_cast<std::uint32_t>(nequat));
            if (endogenous && k == 0) r = endog;
            if (drop && endogenous && r == lonely) r = lonely - 1;
            const auto s = static_cast<std::int64_t>(rows.size());
            const bool zero = g() % 300 == 0 || s % 4096 == 0 || s % 4096 == 4095 ||
                              (f == fault::zero_column && endogenous && endog == nequat - 5);
            rows.push_back(r);
            vals.push_back(zero ? 0.0f : 0.25f + static_cast<float>(g() % 1000) / 100.0f);
        }
        if (drop && !endogenous && ptr.size() == static_cast<std::size_t>(n1 + 10)) {
            rows.push_back(lonely);
            vals.push_back(1.5f);
        }
    };
    for (std::int32_t j = 0; j < n1; ++j) column(true);
    for (std::int32_t j = 0; j < n2; ++j) column(false);
    for (std::int32_t k = 1; k <= n3; ++k) column(k % 3 != 0);
    for (std::int32_t j = 0; j < n4; ++j) column(true);
    ptr.push_back(static_cast<std::int32_t>(rows.size()) + 1);
    if (f == fault::row_zero_late || f == fault::empty_row_early_row_zero_late) rows[rows.size() - 3] = 0;
    if (f == fault::pointer_down_late) std::swap(ptr[ptr.size() - 4], ptr[ptr.size() - 3]);
    c.e.a = rvec(static_cast<std::int64_t>(vals.size()));
    std::memcpy(c.e.a.data(), vals.data(), vals.size() * sizeof(float));
    c.e.irn = iv(rows);
    c.e.colptr = iv(ptr);
    return c;
}

struct ReadAndPack : Base {
    static constexpr std::int32_t nequat = 24000;
    pipeline_case pc;
    lhs_label_tables t;
    znflhm_args z;
    rdeq4_limits lim;
    std::size_t batch_before = rdeq4_znflhm_batch_bytes;

    void TearDown() override {
        rdeq4_znflhm_batch_bytes = batch_before;
        omp_set_num_threads(omp_get_num_procs());
        Base::TearDown();
    }

    void build(fault f) {
        pc = make_case(nequat, f);
        t = lhs_label_tables();
        t.mmnvar = t.mmnvr2 = t.nvar = 4;
        t.vnam = &pc.e.var;
        t.ncomp = &pc.e.ncomp;
        t.endcmp = &pc.endcmp;
        t.mmlist = static_cast<std::int32_t>(pc.endlst.size());
        t.endlst = &pc.endlst;
        z = znflhm_args();
        z.nvar = 4;
        z.vectle = &pc.e.ncomp;
        z.orendc = &pc.endcmp;
        z.torndl = static_cast<std::int32_t>(pc.endlst.size());
        z.orendl = &pc.endlst;
        z.nequat = nequat;
        z.drowp = nequat + 2;
        z.dcolp = pc.e.totcol() + 2;
        z.labels = &t;
        lim.mmvnme = 4;
        lim.mmtote = nequat;
        lim.llicn = lim.llirn = pc.e.totnz() + 10;
        lim.mmtcol = pc.e.totcol();
    }

    struct packed {
        std::vector<float> a;
        std::vector<std::int32_t> irn, icn, colptr;
        std::int64_t nz = 0;
        std::int32_t nendog = 0, nequat = 0;
        std::string text, err;
    };

    // The file read and packed on threads threads: apart (rdeq4 then znflhm) or in one pass.
    // The terminal's text is kept unless a stop is to show it.
    packed run(std::string_view form, int threads, bool apart, bool captured = true) {
        const std::int32_t unit = open_new("eq.dat", form);
        equations_file::write(unit, form, pc.e, err);
        reopen(unit, "eq.dat", form);
        omp_set_num_threads(threads);
        const std::int64_t size = pc.e.totnz() + 10;
        rvec a(size, -1.0f);
        ivec irn(size, -1), icn(size, -1), colptr(pc.e.totcol() + 1, -1);
        packed p;
        rdeq4_model mod;
        auto call = [&] {
            if (apart) {
                rdeq4(unit, lim, 1, 1, mod, a, irn, colptr, p.err);
                if (p.err.empty()) znflhm(z, a, irn, icn, colptr, p.nz, p.nendog, p.err);
            } else {
                rdeq4_znflhm(unit, lim, 1, 1, mod, z, a, irn, icn, colptr, p.nz, p.nendog, p.err);
            }
        };
        if (captured) {
            vt_output::terminal_capture cap;
            call();
            p.text = cap.text();
        } else {
            call();
        }
        close(unit, form);
        p.nequat = mod.nequat;
        p.a.assign(a.data(), a.data() + size);
        p.irn.assign(irn.data(), irn.data() + size);
        p.icn.assign(icn.data(), icn.data() + size);
        p.colptr.assign(colptr.data(), colptr.data() + colptr.size());
        return p;
    }
};

// On 1, 2 and 4 threads, with batches of a megabyte, of less than a record and of a few records,
// the one pass gives what rdeq4 then znflhm give, bit for bit: on a clean matrix, and with a
// row late in the matrix that only an exogenous column reaches, and with a column of zeros
// (the stop for the empty row returns here).
TEST_F(ReadAndPack, OnePassGivesWhatTheTwoCallsGiveOnAnyThreadsAndBatches) {
    termination_types::activate_error_handling("kxgseqb1_sing");
    for (const fault f : {fault::none, fault::empty_row, fault::zero_column}) {
        build(f);
        for (const char* form : {"ha", "4b"}) {
            const packed ref = run(form, 1, true);
            if (f == fault::empty_row) {
                EXPECT_EQ(ref.err, "E-One row or column of LHS matrix has no entries");
            } else {
                EXPECT_EQ(ref.err, "");
            }
            EXPECT_EQ(ref.nz, pc.e.totnz() - (pc.e.colptr(12001 + 700) - pc.e.colptr(12001)) -
                                  [&] {
                                      std::int64_t exo = 0;
                                      for (std::int32_t k = 3; k <= 6000; k += 3)
                                          exo += pc.e.colptr(12700 + k + 1) - pc.e.colptr(12700 + k);
                                      return exo;
                                  }());
            for (const std::size_t batch : {std::size_t{1} << 20, std::size_t{3000}, std::size_t{40000}}) {
                rdeq4_znflhm_batch_bytes = batch;
                for (const int threads : {1, 2, 4}) {
                    SCOPED_TRACE(testing::Message() << "fault " << static_cast<int>(f) << " form " << form << " batch "
                                                    << batch << " threads " << threads);
                    const packed p = run(form, threads, false);
                    EXPECT_EQ(std::tie(p.text, p.err, p.nz, p.nendog, p.nequat),
                              std::tie(ref.text, ref.err, ref.nz, ref.nendog, ref.nequat));
                    EXPECT_EQ(std::memcmp(p.a.data(), ref.a.data(), p.a.size() * sizeof(float)), 0);
                    EXPECT_EQ(std::tie(p.irn, p.icn, p.colptr), std::tie(ref.irn, ref.icn, ref.colptr));
                }
            }
        }
    }
}

// A matrix with no values at all: every column empty, which the report stops on (returning here).
TEST_F(ReadAndPack, NoValuesAtAll) {
    termination_types::activate_error_handling("kxgseqb1_sing");
    build(fault::none);
    pc.e.a = rvec();
    pc.e.irn = ivec();
    for (std::int64_t j = 1; j <= pc.e.colptr.size(); ++j) pc.e.colptr(j) = 1;
    for (const char* form : {"ha", "4b"}) {
        const packed ref = run(form, 1, true);
        EXPECT_EQ(ref.err, "E-One row or column of LHS matrix has no entries");
        for (const int threads : {1, 2, 4}) {
            SCOPED_TRACE(testing::Message() << form << " threads " << threads);
            const packed p = run(form, threads, false);
            EXPECT_EQ(std::tie(p.text, p.err, p.nz, p.nendog), std::tie(ref.text, ref.err, ref.nz, ref.nendog));
            EXPECT_EQ(std::tie(p.irn, p.icn, p.colptr), std::tie(ref.irn, ref.icn, ref.colptr));
        }
    }
}

// Each stop with a bad entry in one of the last batches comes with the same text and exit code on
// 1, 2 and 4 threads; a row outside the equations late in the file stops rdeq4 before the empty
// row znflhm would find early. The stop's run starts afresh: a forked copy of a process whose
// threads have run cannot start its own; that run made its own scratch folder, which goes first.
TEST_F(ReadAndPack, StopsInLateBatchesAreTheStopsOfTheTwoCalls) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    rdeq4_znflhm_batch_bytes = 40000;
    const auto stop_of = [&](fault f, std::string_view form, int threads, std::int32_t drowp = 0) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        build(f);
        if (drowp > 0) z.drowp = drowp;
        run(form, threads, false, false);
    };
    // The row 0 third from the end of the values.
    const auto row_late = [&](fault f) {
        return "STOP because a row is out of range.\n  When I = " + std::to_string(make_case(nequat, f).e.totnz() - 2) +
               " IRN\\(I\\) = 0\n  but number of equations is 24000.(.|\n)*ROUTINE:RDEQ4(.|\n)*E--TYPE: 2";
    };
    const std::string late = row_late(fault::row_zero_late), late_after_early = row_late(fault::empty_row_early_row_zero_late);
    for (const char* form : {"ha", "4b"}) {
        for (const int threads : {1, 2, 4}) {
            SCOPED_TRACE(testing::Message() << form << " threads " << threads);
            const vt_test::stop_case cases[] = {
                {"row 0 late", [&](std::string&) { stop_of(fault::row_zero_late, form, threads); }, 1,
                 late.c_str()},
                {"row 0 late, empty row early",
                 [&](std::string&) { stop_of(fault::empty_row_early_row_zero_late, form, threads); }, 1,
                 late_after_early.c_str()},
                {"empty row early", [&](std::string&) { stop_of(fault::empty_row_early, form, threads); }, 1,
                 "no coefficients shown:\n  7\n(.|\n)*ROUTINE:ZNFLHM"},
                {"pointer down late", [&](std::string&) { stop_of(fault::pointer_down_late, form, threads); }, 1,
                 "inconsistent column pointer \\(COLPTR\\) input.\n  When I = 26698 COLPTR(.|\n)*E--TYPE: 2"},
                {"empty row late", [&](std::string&) { stop_of(fault::empty_row, form, threads); }, 1,
                 "no coefficients shown:\n  23997\n(.|\n)*at least one row or column contains no entries(.|\n)*ROUTINE:ZNFLHM(.|\n)*"
                 "E-One row or column of LHS matrix has no entries"},
                {"row pointers too few", [&](std::string&) { stop_of(fault::none, form, threads, nequat); }, 1,
                 "ROUTINE:ZNFLHM(.|\n)*E--TYPE: 3  POSITION: 250"},
            };
            vt_test::expect_stops(cases, err);
        }
    }
}

}  // namespace
