// The small model of the linear-solution tests: sets COM (c1, c2) and REG (r1, r2, r3);
// variables p(COM) all endogenous, x(COM,REG) with components 2 and 4 endogenous, f(REG)
// exogenous and shocked, q(REG) all endogenous; equations E_p(COM), E_q(REG), E_x(COM).
// 7 equations, 14 columns; the left-hand side is columns 1, 2, 4, 6, 12, 13, 14.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/unit_pool.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "memory/kxmnz.hpp"
#include "memory/qrinc1.hpp"
#include "platform/kernel.hpp"
#include "platform/record_io.hpp"
#include "programs/program_blocks.hpp"
#include "runtime/block_resets.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "support/scratch_dir.hpp"
#include "tools/equations_file/equations_file.hpp"
#include "tests/runtime/end_fixture.hpp"

namespace lin_test {

using ivec = vt::array1<std::int32_t>;
using rvec = vt::array1<float>;

inline ivec iv(std::vector<std::int32_t> v) {
    ivec a(static_cast<std::int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int64_t>(i + 1)) = v[i];
    return a;
}
template <typename T>
std::vector<T> head(const vt::array1<T>& a, std::int64_t n) {
    return std::vector<T>(a.data(), a.data() + n);
}

// The model's tables and its equation matrix in compressed-column form.
struct small_model {
    // Sets and elements.
    ivec ssz = iv({2, 3});
    vt::array1<char> stelst = vt::array1<char>(2, 'k');
    ivec elad = iv({1, 3});
    std::string stelstore = "c1          c2          r1          r2          r3          ";
    // Equations.
    vt::array1<std::string> eqnam{"E_p", "E_q", "E_x"};
    ivec eqnind = iv({1, 1, 1});
    vt::array1<char> eqstat = vt::array1<char>(3, 'c');
    ivec eqstn = iv({1, 2, 1});
    // Variables and the closure.
    vt::array1<std::string> vnam{"p", "x", "f", "q"};
    ivec ncomp = iv({2, 6, 3, 3});
    ivec vcnind = iv({1, 2, 1, 1});
    ivec vcstn = iv({1, 1, 2, 2, 2});
    ivec endcmp = iv({2, 2, 0, 3});
    ivec endlst = iv({2, 4});
    static constexpr std::int32_t nequat = 7, totcol = 14;
    // Columns of the equation matrix (1-based rows), column after column.
    std::vector<std::vector<std::pair<std::int32_t, float>>> columns = {
        {{1, 5.0f}, {3, 1.0f}},              // p(c1)
        {{2, 6.0f}, {7, -1.0f}},             // p(c2)
        {{4, 2.0f}},                         // x(c1,r1)  exogenous
        {{3, 7.0f}, {1, 0.5f}},              // x(c2,r1)
        {},                                  // x(c1,r2)  exogenous, empty
        {{4, 8.0f}, {5, 1.5f}},              // x(c2,r2)
        {{6, 3.0f}},                         // x(c1,r3)
        {{7, 1.0f}},                         // x(c2,r3)
        {{1, 1.0f}, {4, 2.0f}},              // f(r1) exogenous
        {{2, -1.0f}},                        // f(r2)
        {{5, 0.25f}, {6, 4.0f}},             // f(r3)
        {{5, 9.0f}, {2, 0.5f}},              // q(r1)
        {{6, 10.0f}},                        // q(r2)
        {{7, 11.0f}, {4, -2.0f}},            // q(r3)
    };

    lhs_label_tables tables(bool labels = true) const {
        lhs_label_tables t;
        t.stav = t.stelav = t.eqav = t.vcarav = labels;
        t.mmnst = t.numst = 2;
        t.ssz = &ssz;
        t.stelst = &stelst;
        t.elad = &elad;
        t.mmel = 5;
        t.stel = vt::fixed_names_view{stelstore.data(), 5, 12};
        t.mmneq = t.numeq = 3;
        t.eqnam = &eqnam;
        t.eqnind = &eqnind;
        t.eqstat = &eqstat;
        t.deqstn = 3;
        t.eqstn = &eqstn;
        t.mmnvar = t.mmnvr2 = t.nvar = 4;
        t.vnam = &vnam;
        t.ncomp = &ncomp;
        t.endcmp = &endcmp;
        t.mmlist = 2;
        t.endlst = &endlst;
        t.vcnind = &vcnind;
        t.dvcstn = 5;
        t.vcstn = &vcstn;
        return t;
    }
    // The equation matrix, values from position entst and pointers from 1.
    void matrix(rvec& a, ivec& irn, ivec& colptr, std::int64_t room = 64, std::int32_t entst = 1) const {
        a.assign(room, 0.0f);
        irn.assign(room, 0);
        const auto ncol = static_cast<std::int64_t>(columns.size());
        colptr.assign(ncol + 2, 0);
        std::int32_t p = entst;
        for (std::size_t j = 0; j < columns.size(); ++j) {
            colptr(static_cast<std::int64_t>(j + 1)) = p;
            for (const auto& [r, v] : columns[j]) {
                a(p) = v;
                irn(p) = r;
                ++p;
            }
        }
        colptr(ncol + 1) = p;
    }
    // The left-hand side as a dense 7 x 7 matrix (row-major), for reference sums.
    std::vector<double> dense_lhs() const {
        const int lhscols[] = {1, 2, 4, 6, 12, 13, 14};
        std::vector<double> d(49, 0.0);
        for (int j = 0; j < 7; ++j)
            for (const auto& [r, v] : columns[lhscols[j] - 1]) d[(r - 1) * 7 + j] += v;
        return d;
    }
};

// The model as the Equations-file writer takes it.
inline equations_file::model equations_file_model(const small_model& sm) {
    equations_file::model e;
    e.name = "small";
    e.var = sm.vnam;
    e.ncomp = sm.ncomp;
    e.endcmp = sm.endcmp;
    e.nequat = small_model::nequat;
    rvec a;
    ivec irn, colptr;
    sm.matrix(a, irn, colptr);
    const std::int32_t ncol = static_cast<std::int32_t>(sm.columns.size());
    const std::int32_t nz = colptr(ncol + 1) - 1;
    e.a.assign(nz, 0.0f);
    e.irn.assign(nz, 0);
    e.colptr.assign(ncol + 1, 0);
    for (std::int32_t k = 1; k <= nz; ++k) {
        e.a(k) = a(k);
        e.irn(k) = irn(k);
    }
    for (std::int32_t j = 1; j <= ncol + 1; ++j) e.colptr(j) = colptr(j);
    return e;
}

// The matrix (columns of (row, value)) into the nonzero storage of kxmnz, sorted by columns,
// with room for its factors; the order becomes qrinc1::totrow. Returns the number of entries.
inline std::int32_t load_nonzero_storage(const std::vector<std::vector<std::pair<int, float>>>& cols) {
    const auto n = static_cast<std::int32_t>(cols.size());
    std::int32_t ne = 0;
    for (const auto& c : cols) ne += static_cast<std::int32_t>(c.size());
    const std::int32_t la = 4 * ne + 100;
    std::string em;
    kxmnz::allmnz(kxmnz::eqcoef.allocated() ? "d" : "p", la, la, em);
    kxmnz::mmnz48 = la;
    std::int32_t k = 0;
    for (std::int32_t j = 1; j <= n; ++j)
        for (const auto& [i, v] : cols[j - 1]) {
            ++k;
            kxmnz::eqcoef(k) = v;
            kxmnz::eqrow(k) = i;
            kxmnz::eqcol(k) = j;
        }
    qrinc1::totrow = n;
    return ne;
}

// Settings a run starts from, and a scratch directory.
struct Base : ::testing::Test {
    std::filesystem::path dir;
    std::string err, msg;
    void SetUp() override {
        block_resets::reset_all();
        vt_test::start_run();
        vtkern::set_fast_pauses(true);
        std::int32_t u = 0;
        vtunit("begin", u, err);
        dir = vt_test::scratch_dir("vt_lin_");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A new file on a fresh unit: "ha" a header-array file, "4b" a sequential one.
    std::int32_t open_new(const std::string& name, std::string_view form) {
        std::int32_t unit = 0;
        vtunit("new", unit, err);
        vtio::OpenOptions o;
        o.status = "replace";
        o.access = form == "ha" ? vtio::Access::stream : vtio::Access::sequential;
        o.form = vtio::Form::unformatted;
        EXPECT_EQ(vtio::open_unit(unit, (dir / name).string(), o, msg), 0) << msg;
        if (form == "ha") har_files::ensure_har_file_index(unit);
        return unit;
    }
    // Closes the unit and opens the file again for reading.
    void reopen(std::int32_t unit, const std::string& name, std::string_view form) {
        if (form == "ha") har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
        vtio::OpenOptions o;
        o.status = "old";
        o.access = form == "ha" ? vtio::Access::stream : vtio::Access::sequential;
        o.form = vtio::Form::unformatted;
        ASSERT_EQ(vtio::open_unit(unit, (dir / name).string(), o, msg), 0) << msg;
        if (form == "ha") read_header_methods::create_har_file_index(unit);
    }
    void close(std::int32_t unit, std::string_view form) {
        if (form == "ha") har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
    }
};

}  // namespace lin_test
