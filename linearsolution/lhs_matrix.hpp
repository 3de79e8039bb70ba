// The left-hand-side matrix of a step: the endogenous columns of the equation matrix packed in
// place, with a column number per entry, checked for empty rows and columns.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "linearsolution/lhs_labels.hpp"
#include "runtime/vt_array1.hpp"

// Positions of the endogenous components of one variable: positi(k) is the place of component
// k in the variable's part of list, or 0. list (totinl used entries) holds the component numbers
// of partly endogenous variables one after the other; nlistu entries are already consumed.
void cntpos(std::int32_t lenvar, std::int32_t numcom, std::int32_t totinl, const vt::array1<std::int32_t>& list,
            std::int64_t& nlistu, vt::array1<std::int32_t>& positi, std::string& errmes);

// Column number of every entry: icn(k) = j for k = colptr(j) .. colptr(j + 1) - 1.
void zncolp(std::int64_t lhsnz, std::int32_t nendog, const vt::array1<std::int32_t>& colptr,
            vt::array1<std::int32_t>& icn, std::int64_t& nz);

// What znflhm needs besides the matrix.
struct znflhm_args {
    std::string_view caller = "kx";           // "zn" or "kx"
    std::int32_t nvar = 0;
    vt::array1<std::int32_t> const* vectle = nullptr;  // components of each variable
    std::int32_t nequat = 0;
    vt::array1<std::int32_t> const* orendc = nullptr;  // endogenous components of each variable
    std::int32_t torndl = 0;                           // used length of orendl
    vt::array1<std::int32_t> const* orendl = nullptr;  // endogenous list of partly endogenous variables
    std::int32_t drowp = 0;                            // size of the row pointers (at least nendog + 1)
    std::int32_t dcolp = 0;                            // size of colptr
    std::int32_t isup17 = 0;                           // print the arrays when nz < mmnzpr
    std::int32_t mmnzpr = 0;
    std::int32_t isup26 = 0;                           // accept a matrix that is not square
    const lhs_label_tables* labels = nullptr;         // for the empty row and column report
};

// Packs the endogenous columns of a, irn, colptr in place and fills icn; nz the entries kept,
// nendog the columns. Stops (lhsing set first) on an empty row or column and on a matrix that
// is not square.
void znflhm(const znflhm_args& z, vt::array1<float>& a, vt::array1<std::int32_t>& irn,
            vt::array1<std::int32_t>& icn, vt::array1<std::int32_t>& colptr, std::int64_t& nz,
            std::int32_t& nendog, std::string& errmes);

namespace lhs_tuning {
// Whether znflhm's row marks take the processor's 8-lane steps where it has them (the default);
// false takes the plain steps on any processor, so that tests can run both on one machine.
inline std::atomic<bool> wide_steps{true};
}  // namespace lhs_tuning

namespace lhs_threads {
// Runs work(c, t) for c = 0..n-1 on the calling thread (t = 0) and on up to the OpenMP thread
// count less one helper threads, kept between calls (t = 1, 2, ...: each helper its own);
// returns when every chunk is done, without waiting for a helper that has not started. The
// first exception a chunk throws is thrown here, after all.
void share_chunks(std::int64_t n, const std::function<void(std::int64_t, int)>& work);
}  // namespace lhs_threads
