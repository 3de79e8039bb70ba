// The formula bodies of the generated code and what every body does around its computation:
// the arithmetic-error context, the per-formula processor time, the call-information label and
// the arithmetic-problem reports before and after.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

namespace model_program {

// What names a formula in its messages.
struct formula_identity {
    std::int32_t igno = 0;
    std::int32_t actno = 0;       // action number within the statement's context
    std::string_view line;        // "at line N in the KDL file"
    std::string_view coefficient; // name of the coefficient on the left ("WGT2")
    std::string_view label;       // call-information label, 32 characters
};

// What the sequencer hands every formula body from the pass state.
struct formula_args {
    bool echo1 = false;
    std::int32_t axtun = 0;
    char doflag = 'y';  // the statement's do-flag on this pass
};

// The steps every body takes: error number 0, optional processor-time start, label pushed,
// context filled, pending arithmetic problems reported; when the do-flag is not "n" the
// computation (which may set the error number), processor time, kxier and the problems met; the
// label popped.
void run_formula_body(const formula_identity& id, const formula_args& a, std::string& errmes,
                      void (*compute)(void* state, std::int32_t& ier), void* state);

// WGT2(j,i) = 0 for j = 1..n1, i = 1..n2 (wgt2 holds n1 x n2 values, column-major).
void zero_wgt2(std::int64_t n1, std::int64_t n2, float* wgt2);
void zero_wgt2(std::int64_t n1, std::int64_t n2, double* wgt2);

// WGT2(j,i) = the sum over k = 1..n3 in increasing order, in double precision, of c3(k) with
// map1(k) = j and map2(k) = i, rounded to single; 0 where no k maps. One pass over k with one
// double accumulator per cell; a mapping value outside 1..n1 or 1..n2 adds nothing. Returns false
// when the accumulators cannot be allocated.
bool sum_by_mapping(std::int64_t n1, std::int64_t n2, std::int64_t n3, const std::int32_t* map1,
                    const std::int32_t* map2, const float* c3, float* wgt2);
// The same with coefficients held in double precision: the sums are the results.
bool sum_by_mapping(std::int64_t n1, std::int64_t n2, std::int64_t n3, const std::int32_t* map1,
                    const std::int32_t* map2, const double* c3, double* wgt2);

// The two formula bodies of the model: s00001 (igno 13, WGT2 = 0) and s00002 (igno 14, the sum
// over the mapped entries). Storage and sizes come from the data module and the set table.
void s00001(const formula_args& a, std::string& errmes);
void s00002(const formula_args& a, std::string& errmes);

// One FORMULA statement of a sequencer: the echo " Formula for 'WGT2'" when echo1 and the
// statement's do-flag is "y"; unless the flag is "n", the body between the memory routines of
// its instruction group.
void formula_statement(std::int32_t igno, void (*body)(const formula_args&, std::string&), std::int32_t axtun,
                       std::string& errmes);

// A formula found its coefficient without storage, or smaller than the sizes it uses: ends the
// run (an internal error).
[[noreturn]] void coefficient_not_allocated();

// The do-flag of instruction group igno on this pass ("n" beyond the table).
char doflag(std::int32_t igno);

}  // namespace model_program
