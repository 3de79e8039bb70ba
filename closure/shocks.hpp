// Shocks of a simulation step: the step's share of the total shocks (kxpshk), the shock of the
// Newton correction variable (kxnwsh), and the total shocks on the shock work file.
//
// Shocks are held variable after variable: variable v owns the next shcomp(v) entries of shock.
// Shares are worked out in double precision and stored in single.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdfile/solution_modes.hpp"
#include "cmdfile/step_pass.hpp"
#include "runtime/vt_array1.hpp"

// Replaces the total shocks shock(1..tshock) by the shocks of one step of calculation kmstsl,
// which has nstep steps. The subinterval covers the share silen of the whole simulation under
// automatic accuracy (sidone is the share already done), else 1/nsint. A percentage-change
// variable (cvctp 'p', the first letter of its type) with total S gets the step shock 100 * ((1 + S/100)^(share/nstep) - 1),
// so that the steps of all subintervals compound to S; other variables get S * share / nstep.
// A percentage-change shock below -100 stops (15500); counts that disagree stop (15300).
void kxpshk(std::int32_t axtun, std::int32_t kstep, std::int32_t kstepa, std::int32_t nstep, std::int32_t ksint,
            std::int32_t nsint, std::int32_t numcvc, const vt::array1<std::int32_t>& shcomp,
            const vt::array1<char>& cvctp, std::int32_t mmshk, std::int32_t tshock, vt::array1<float>& shock,
            std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl, std::int32_t kmstsl, solution_method method,
            const vt::array1<std::string>& cvcnam, bool autacc, double sidone, double silen, std::int32_t mmdebg,
            const vt::array1<std::int32_t>& debg, std::string& errmes);

// The shocks of a pass of Gragg's or the midpoint method from those of one step (kxpshk), so
// that the exogenous variables stay on their path, the step's levels change applied from the
// levels two steps back: a leapfrog pass (passes 2 to nstep) makes a percentage shock s into
// 100 (f - 1/f), f = 1 + s/100, and doubles another; Gragg's closing pass (whose result is the
// mean of the last two) makes s into 100 (1 - 1/f) and keeps another; an Euler step changes
// nothing.
void pass_shocks(step_pass kind, std::int32_t numcvc, const vt::array1<std::int32_t>& shcomp,
                 const vt::array1<char>& cvctp, std::int32_t tshock, vt::array1<float>& shock);

// The Newton correction variable ("$del_newton", case ignored) gets the shock 1 on each of its
// shocked components: action "add" after the other shocks were set, "only" with every other
// shock made 0. A model without that variable stops with "E-Newton variable not found" (15500).
void kxnwsh(std::string_view action, std::int32_t numcvc, const vt::array1<std::string>& cvcnam,
            const vt::array1<std::int32_t>& shcomp, std::int32_t mmshk, std::int32_t tshock, vt::array1<float>& shock,
            std::string& errmes);

// The total shocks on the shock work file: the tag ("SHOC", or "SHCI" for the complementarity
// run) then counted real records with a 4-blank fill. wrswk appends at the current position;
// rdswk rewinds, positions after the tag and reads at most mmshk values (name "MMSHK").
void wrswk(std::int32_t swkun, std::string_view tag, std::int32_t tshock, const vt::array1<float>& shock,
           std::string& errmes);
void rdswk(std::int32_t swkun, std::string_view tag, std::int32_t mmshk, vt::array1<float>& shock,
           std::int32_t& tshock, std::string& errmes);
