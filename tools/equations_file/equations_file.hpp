// The writer of Equations files for tests and benchmarks: a model of one endogenous variable
// whose left-hand side comes from the LU model-matrix generator and one exogenous, shocked
// variable, written in the header-array ("ha") or the tagged sequential ("4b") form with the
// record writers of the simulation records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "closure/solution_records.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_array1.hpp"
#include "tools/lu_model_matrix/lu_model_matrix.hpp"

namespace equations_file {

// An equation matrix in compressed-column form with its variables and closure.
struct model {
    std::string name = "genmod";
    std::int32_t version = 1;
    std::string ident = "Generated model of the linear-solution tests and benchmarks";
    vt::array1<std::string> var;       // names
    vt::array1<std::int32_t> ncomp;    // components of each variable
    vt::array1<std::int32_t> endcmp;   // endogenous components (all or none here)
    std::int32_t nequat = 0;
    vt::array1<float> a;               // values, column after column
    vt::array1<std::int32_t> irn;      // their rows
    vt::array1<std::int32_t> colptr;   // first value of each column, then one past the last
    std::int32_t totcol() const { return static_cast<std::int32_t>(colptr.size()) - 1; }
    std::int32_t totnz() const { return static_cast<std::int32_t>(a.size()); }
};

// n equations: variable "xend" of n components, all endogenous, whose columns are the
// generator's matrix of order n; variable "fexo" of nexog components, exogenous, each column
// with 1 to 4 entries.
inline model generate(std::int32_t n, std::int32_t nexog, std::uint32_t seed = 20261217) {
    lu_model_matrix::parameters p;
    p.seed = seed;
    const lu_model_matrix::triplets t = lu_model_matrix::generate(n, p);
    model m;
    m.var = vt::array1<std::string>{"xend", "fexo"};
    m.ncomp = vt::array1<std::int32_t>{n, nexog};
    m.endcmp = vt::array1<std::int32_t>{n, 0};
    m.nequat = n;
    // Triplets into columns: count, place.
    std::vector<std::int64_t> start(static_cast<std::size_t>(n) + 2, 0);
    for (const std::int32_t c : t.col) ++start[c + 1];
    for (std::int32_t j = 1; j <= n + 1; ++j) start[j] += start[j - 1];
    std::mt19937 g(seed ^ 0x5eedu);
    std::vector<std::int32_t> exrows;
    std::vector<float> exvals;
    std::vector<std::int64_t> exstart{0};
    for (std::int32_t j = 0; j < nexog; ++j) {
        const int cnt = 1 + static_cast<int>(g() % 4);
        for (int k = 0; k < cnt; ++k) {
            exrows.push_back(1 + static_cast<std::int32_t>(g() % static_cast<std::uint32_t>(n)));
            exvals.push_back(0.5f + static_cast<float>(g() % 1000) / 1000.0f);
        }
        exstart.push_back(static_cast<std::int64_t>(exrows.size()));
    }
    const std::int64_t nz = static_cast<std::int64_t>(t.row.size()) + static_cast<std::int64_t>(exrows.size());
    m.a.assign(nz, 0.0f);
    m.irn.assign(nz, 0);
    m.colptr.assign(std::int64_t(n) + nexog + 1, 0);
    std::vector<std::int64_t> fill(start.begin(), start.end());
    for (std::size_t k = 0; k < t.row.size(); ++k) {
        const std::int64_t p1 = ++fill[t.col[k]];
        m.a(p1) = t.val[k];
        m.irn(p1) = t.row[k];
    }
    for (std::int32_t j = 1; j <= n; ++j) m.colptr(j) = static_cast<std::int32_t>(start[j] + 1);
    const std::int64_t base = static_cast<std::int64_t>(t.row.size());
    for (std::int32_t j = 0; j < nexog; ++j) m.colptr(n + 1 + j) = static_cast<std::int32_t>(base + exstart[j] + 1);
    for (std::size_t k = 0; k < exrows.size(); ++k) {
        m.a(base + static_cast<std::int64_t>(k) + 1) = exvals[k];
        m.irn(base + static_cast<std::int64_t>(k) + 1) = exrows[k];
    }
    m.colptr(std::int64_t(n) + nexog + 1) = static_cast<std::int32_t>(nz + 1);
    return m;
}

// Writes the Equations file of m on the open unit: XXWT, MODL, VARS, VNCP, NROW, NONZ, RPOS, CPTR.
inline void write(std::int32_t unit, std::string_view form, const model& m, std::string& errmes) {
    std::string wt(form);
    vtflwt("wr", unit, wt, errmes);
    wrmodel(unit, form, m.name, m.version, m.ident, errmes);
    wrvars(unit, form, static_cast<std::int32_t>(m.var.size()), m.var, m.ncomp, errmes);
    wrnrow(unit, form, m.nequat, errmes);
    wreqmx(unit, form, m.totnz(), m.a, m.irn, m.totcol(), m.colptr, errmes);
}

// Opens path for the form ("ha": stream with its header index; "4b": sequential), new or old, on
// a unit of the pool (0 and errmes where it cannot).
inline std::int32_t open(const std::string& path, std::string_view form, bool isnew, std::string& errmes) {
    std::int32_t unit = 0;
    vtunit("new", unit, errmes);
    vtio::OpenOptions o;
    o.status = isnew ? "replace" : "old";
    o.access = form == "ha" ? vtio::Access::stream : vtio::Access::sequential;
    o.form = vtio::Form::unformatted;
    std::string msg;
    if (vtio::open_unit(unit, path, o, msg) != 0) {
        std::string e;
        vtunit("end", unit, e);
        errmes = "E-Cannot open " + path + ": " + msg;
        return 0;
    }
    if (form == "ha") {
        if (isnew) har_files::ensure_har_file_index(unit);
        else read_header_methods::create_har_file_index(unit);
    }
    return unit;
}

// Closes the unit and gives it back to the pool.
inline void close(std::int32_t unit, std::string_view form) {
    std::string msg;
    if (form == "ha") har_files::remove_har_file_index(unit);
    vtio::close_unit(unit, false, msg);
    vtunit("end", unit, msg);
}

// Writes m to a new file at path.
inline bool write_file(const std::string& path, std::string_view form, const model& m, std::string& errmes) {
    const std::int32_t unit = open(path, form, true, errmes);
    if (unit == 0) return false;
    write(unit, form, m, errmes);
    close(unit, form);
    return true;
}

}  // namespace equations_file
