// Range tests of coefficient values against their declared ranges, and the run's range-check
// warnings (counted in kxrcw1, reported at the end of the run).
//
// Declared ranges live in qrinc1::csvrst (letters, tpcsvr entries), the range of coefficient c
// starting at position |csvrp(c)|: clauses "<relation><bound>" separated by "," and ended by ";",
// the relation one of LT, LE, GT, GE (value relation bound), the bound a decimal number, e.g.
// "GE0,LE1;". csvrp 0: no range. A negative csvrp marks a range declared for initial values
// only: it is tested as any other for initial values and left out of tests of updated values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdfile/range_test_modes.hpp"

namespace range_checks {

enum class relation { lt, le, gt, ge };

struct clause {
    relation rel = relation::ge;
    float bound = 0.0f;  // compared in single precision, as the values are
};

// The clauses of coefficient csno's declared range (empty when csvrp is 0). A position or text
// that does not follow the layout above stops the run (15300, naming the coefficient).
std::vector<clause> declared_range(std::int32_t csno, std::string& errmes);

// True when value satisfies every clause.
bool in_range(float value, const std::vector<clause>& clauses);

// "GE 0 and LE 1": the range as the warnings show it.
std::string range_text(const std::vector<clause>& clauses);

// The range test of the updated values of every real coefficient with an update formula and a
// range declared for all its values (csvrp above 0), in coefficient order: of the kind the values
// a step has just updated, or those the extrapolation gave. udrtst (kxrcw2) says which kinds are
// tested: one, both, neither, or both with warnings only. Each value out of range writes
// " %% W-Updated value out of range. " (or "W-Extrapolated value") with its label, value and
// range. Under automatic accuracy (and udrtst not warnings only) contsi then comes back false with
// " (Will redo this subinterval.)", unless the subinterval is at its least length (silen at or
// below minsil) and minsfl is to go on: "(But continuing since subinterval length is minimum.)".
// The values kept out of range count in kxrcw1::numupdrangewarnings, reported at the end of the
// run.
void test_updated_values(range_test_modes::updated_kind kind, bool autacc, double silen, float minsil,
                         range_test_modes::minimum_fails minsfl, range_test_modes::updated_values udrtst,
                         bool& contsi, std::string& errmes);

}  // namespace range_checks

// Resets the range-check warning counts and the failed-assertion count (start of a run).
void kxirwa();

// Tests the values of coefficient csno (single precision, first index fastest; extents n(1..7)
// tested of the storage extents d(1..7)) against its declared range and writes a warning for each
// value out of range ("W-Initial value out of range" for when "s"). contsi comes back true unless
// under automatic accuracy (autacc) a value was out of range and the subinterval is to be redone;
// a value out of range sets rtsiok false unless initial values are only to be warned about
// (kxrcw2::inrtst warn).
void kxcuv(std::int32_t csno, std::string_view when, bool autacc, const std::int32_t n[7],
           const float* values, const std::int32_t d[7], double silen, float minsil,
           range_test_modes::minimum_fails minsfl, bool& rtsiok, bool& contsi, std::string& errmes);

// The range test of initial values of every coefficient with a declared range, in coefficient
// order (kxpcuv with when "s"); ovok comes back false when a test failed, contsi false when the
// subinterval must be redone.
void kxcaiv(std::int32_t kstepa, std::int32_t kmstsl, std::int32_t ksinta, bool autacc, bool postsimpass3,
            double silen, float minsil, range_test_modes::minimum_fails minsfl,
            range_test_modes::updated_values udrtst, range_test_modes::initial_values inrtst, bool& ovok,
            bool& contsi, std::string& errmes);

// End of the run: the range-check warnings and failed assertions, nothing when there were none.
void kxerwa(std::string& errmes);
