// Setting up a simulation step from what the closure and shock set-up left: the argument tables
// of the condensed and backsolved variables (kxbvc1), the closure and shock information on the
// shock work file (wrresl writes it, kxresl reads it back, as a servant does from its master's
// file) and the right-hand sides of a step (kxprs).
//
// The closure and shock information on the shock work file, from its start (sequential,
// unformatted; counted records with the 4-blank fill):
//   "CLOS"
//   integers totrow, totcol, numcvc, tndlst, tshlst, nsubto
//   real     uma28 (the pivot threshold of the run that wrote it)
//   integers endcmp(1..numcvc), then shcomp(1..numcvc)
//   integers endlst(1..tndlst), then shlst(1..tshlst)
//   strings  shenv: one of nsubto + 1 letters per column j = 1..totcol (shenv(j, 1..nsubto + 1))
// followed by the tagged total shocks (wrswk).
#pragma once

#include <cstdint>
#include <string>

#include "linearsolution/rhs_columns.hpp"
#include "runtime/vt_array1.hpp"

// The argument-set lists of the condensed variables (status 'c': cvcnin, cvcstn) and of the
// condensed-or-backsolved ones ('c' or 'b': bvcnin, bvcstn), in variable order, from the model's
// vcnind and vcstn. A list longer than its bound stops with "E-DCVCSN error" / "E-DBVCSN error".
void kxbvc1(std::string& errmes);

// Writes the closure and shock information of the shared tables at the current position.
void wrresl(std::int32_t unit, float uma28, std::string& errmes);

// Reads the closure and shock information back into qrinc1 (totrow, totcol, endcmp, excmp,
// shcomp) and qrinc5 (endlst, tndlst, shlst, tshlst, shenv); uma28 becomes the writer's pivot
// threshold. Everything is checked against the model's condensed variables and the sizes the
// arrays were allocated for before it is stored (damaged file: 15300).
void kxresl(std::int32_t unit, float& uma28, std::string& errmes);

// The right-hand sides and shocks of one step (kxsim1) over the equation matrix given and the
// closure, shocks and targets of the shared tables; qrinc5::tshock is what was read.
void kxprs(std::int32_t totrow, std::int32_t totcol, std::int32_t unit, const kxsim1_step& step,
           vt::array1<float>& eqcoef, const vt::array1<std::int32_t>& eqrow, const vt::array1<std::int32_t>& colptr,
           std::string& errmes);
