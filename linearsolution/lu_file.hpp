// The LU file: a saved decomposition of the left-hand side, in the header-array ("ha") or the
// tagged sequential ("4b") form, in the MA48 or the older MA28 layout, with the scaling factors
// when the equations were scaled. Also the check that a factor description read from a file
// is one the solve can use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// Writes the decomposition on the open unit luunit in the run's write type for new LU files.
// idisp(2) is the number of stored values; ikeep1 holds 6N + 3 NB + 2 (MA48) or 5N (MA28)
// values; icn is used only in the MA28 layout, irn only in the MA48 layout.
void znwlu(std::int32_t luunit, bool use48, float u, std::int32_t nendog, const std::array<std::int32_t, 2>& idisp,
           const vt::array1<float>& a, const vt::array1<std::int32_t>& icn, const vt::array1<std::int32_t>& irn,
           const vt::array1<std::int32_t>& ikeep1, bool scaleq, const vt::array1<float>& rscal,
           const vt::array1<float>& cscal, std::string& errmes);

// The layout of an old LU file and its number of stored values.
void znrnlu(std::int32_t oldnvu, bool& use48, std::int32_t& lunz, std::string& errmes);

// Where znrlu puts what it reads, with the capacities and names of the arrays.
struct znrlu_arrays {
    vt::array1<float>* a = nullptr;             // values
    vt::array1<std::int32_t>* icn = nullptr;    // column positions (MA28 layout)
    vt::array1<std::int32_t>* irn = nullptr;    // row positions (MA48 layout)
    vt::array1<std::int32_t>* ikeep1 = nullptr;
    vt::array1<float>* rscal = nullptr;
    vt::array1<float>* cscal = nullptr;
    std::int32_t llicn = 0;                     // whole size of a
    std::string_view name1 = "LLICN";
    std::int32_t dkeep1 = 0;
    std::string_view dnamkp = "DKEEP1";
    std::int32_t mmnz48 = 0;                    // size of a and irn for the MA48 layout
    std::string_view dnam48 = "MMNZ48";
    std::int32_t mmtend = 0;                    // size of the scaling arrays
    std::string_view name2 = "MMTEND";
};

// Reads an old LU file ("all", or "pivot": MA28 pivots only) for a left-hand side of order
// nendog with lhsnz entries starting at lhscst, checks it and sets use48, idisp and scaleq.
void znrlu(std::int32_t oldnvu, std::string_view action, std::int32_t nendog, std::array<std::int32_t, 2>& idisp,
           const znrlu_arrays& arr, bool& use48, bool& scaleq, std::int32_t lhscst, std::int64_t lhsnz,
           std::string& errmes);

// Whether a factor description of the MA48 layout for a square matrix of order n, with lunz
// stored values, can be solved with without any index leaving its array: permutations, block
// orders, entry and factor-area pointers, and every row and column number the solve reads.
bool lu_factors_consistent(std::int32_t n, std::int64_t lunz, const std::int32_t* irn, const std::int32_t* keep,
                           std::int64_t nkeep);

// Whether the left-hand side kept with a decomposition of the MA48 layout (values a, stored rows
// irn, the description keep, already checked with lu_factors_consistent) is, entry for entry and
// bit for bit, the matrix of lhsnz entries given by value, row and column: the matrix the run
// would factorise now. A decomposition saved for another closure, other equations or other data
// keeps another matrix and would give another system's answer.
bool lu_file_lhs_matches(std::int32_t n, std::int64_t lhsnz, const float* a, const std::int32_t* irn,
                         const std::int32_t* keep, const float* value, const std::int32_t* row,
                         const std::int32_t* col);
