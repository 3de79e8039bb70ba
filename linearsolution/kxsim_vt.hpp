// The one-step solution module: its settings, the pivot work file of the driver and the
// singularity reports of the LU decomposition step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vt_array1.hpp"

struct lhs_label_tables;

namespace kxsim_vt {

inline bool usevtlu = true;  // the package's own LU routines (VTLU) are in use

inline void reset() { usevtlu = true; }

// The arrays of a decomposition as the pivot work file keeps them, with their declared
// lengths (each at most the array's size).
struct pwk_arrays {
    vt::array1<std::int32_t>* eqrow = nullptr;   // rows of the entries and factors (mmnz48)
    vt::array1<std::int32_t>* eqcol = nullptr;   // column map of the analysis (mmnz2)
    vt::array1<float>* eqcoef = nullptr;         // values (mmnz48)
    vt::array1<std::int32_t>* ikeep1 = nullptr;  // factor description (dkeep1)
    vt::array1<float>* rscal = nullptr;          // scaling factors (dscal)
    vt::array1<float>* cscal = nullptr;
    std::int32_t mmnz48 = 0, mmnz2 = 0, dkeep1 = 0, dscal = 0;
};

// Rewinds the pivot work file and writes the decomposition of the left-hand side of order n:
// info4 stored values, lhsnz entries, the scaling factors when scaleq. mmi and mmr are the
// record lengths of integer and real counted records.
void write_pwk_file(std::int32_t pwkun, std::int32_t n, std::int32_t info4, std::int32_t lhsnz, bool scaleq,
                    const pwk_arrays& arr, std::int32_t mmi, std::int32_t mmr, std::string& errmes);

// Reads back what write_pwk_file wrote, checking it; lhsnz and lhnzor become the number of
// entries.
void read_pwk_file(std::int32_t pwkun, std::int32_t n, bool scaleq, const pwk_arrays& arr, std::int32_t& lhsnz,
                   std::int32_t& lhnzor, std::string& errmes);

// The LU decomposition of the left-hand side of order qrinc1::totrow held in the nonzero arrays
// (lhsnz entries sorted by columns): analysis, factorisation, their CPU and elapsed times when
// rcpu, the status and singularity reports in the wording of caller ("kx" or "qr"). cntl(2)
// becomes uma28. ok is false when the step ended early (a stop that returned).
void factorize_matrix(std::int32_t lhsnz, std::string_view caller, bool autacc, float uma28, std::int32_t* info,
                      const std::int32_t* icntl, float* cntl, bool rcpu, bool& ok, bool decomposetr,
                      const lhs_label_tables& tables, std::string& errmes);

// The structural rank report: the variables that cannot be solved for and the equations left
// unused, from ikeep1(1 .. nprob) (rows) and ikeep1(totrow + 1 .. totrow + nprob) (columns).
void print_singularity_report(std::int32_t strank, std::int32_t totrow, const vt::array1<std::int32_t>& ikeep1,
                              const lhs_label_tables& tables);

// One set of linearly dependent columns of the analysed matrix: variables, or equations when
// the transpose was decomposed.
void print_identified_lindep(const std::vector<std::int32_t>& lindepj, bool decomposetr,
                             const lhs_label_tables& tables);

}  // namespace kxsim_vt
