// The solution phase of the settings of a run (inside kxondf): scaling, automatic accuracy and
// the range tests, the solution method, the step numbers of the multi-step calculations, the
// subintervals and Newton's method; and the per-pass Newton decision kxnewt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdfile/file_settings.hpp"
#include "cmdfile/solution_modes.hpp"

// Reads the statements of the phase in their fixed order and echoes each decision. A run that
// does not simulate (a.pgdsim false) only takes the initial-values range test. Results in a
// (method, nmstsl, mstsl, extrap, nsint, usenwt, scaleq and the accuracy settings), kxrcw1,
// kxrcw2, newtl, newti and newtc. Refusals stop the run (routine "KXONDF", 15500).
void kxondf_solution_phase(kxondf_args& a, std::string& errmes);

// Whether this pass does a step (dostep), with which shocks (newtan: the usual shocks, with a
// Newton correction added, or a correction alone and no step) and how many Newton corrections
// follow it (newtca, added to npassa).
void kxnewt(bool isextp, bool doeq, bool& dostep, bool usenwt, newton_shocks& newtan, std::int32_t& newtca,
            std::int32_t kstepa, std::int32_t& npassa, solution_method method, std::int32_t kmstsl,
            std::int32_t nmstsl, std::int32_t ksint, std::int32_t nsint, bool prelim, bool pgdsim,
            std::string& errmes);
