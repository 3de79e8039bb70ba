// The equation scaling step of a simulation step.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/vt_array1.hpp"

// Scales the square left-hand side (lhsnz entries in coordinate form, totrow rows) in place:
// rscal(i) and cscal(j) become the row and column factors and a value a becomes
// rscal(row) * a * cscal(col). simrw is the scaling routine's work array (at least 2 * totrow
// reals for mc29a, 5 * totrow for mc19ax). debg: 74 mc19ax instead of mc29a, 73 the ranges,
// 72 the factors printed on the very first step.
void kxsim2(const vt::array1<std::int32_t>& debg, std::int32_t totrow, std::int64_t lhsnz, std::int32_t kstepa,
            std::int32_t kmstsl, std::int32_t ksinta, vt::array1<float>& rscal, vt::array1<float>& cscal,
            vt::array1<float>& eqcoef, const vt::array1<std::int32_t>& eqrow, const vt::array1<std::int32_t>& eqcol,
            vt::array1<float>& simrw, std::string& errmes);
