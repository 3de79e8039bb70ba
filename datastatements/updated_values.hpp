// Updated values of coefficients that take new values between passes: copying them over the
// current values, and the holders of their storage.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "modeltables/pointer_holders.hpp"

// Copies the updated values of every coefficient with csiufm 'y' over its current values, with
// the line " [Copying all updated values for use in this pass.]". The main program calls it
// before the statements of a pass when that pass needs them (never on the preliminary pass).
void kxutcall(std::string& errmes);

// Copies the updated values of coefficient csno (real, csiufm 'y', not post-simulation) over its
// current values: all of them, or with usearginfo only the part argsetno/argeltno name (set and
// fixed element of each argument, at least the coefficient's argument count). Only the first
// numsstouse SUBSET statements are searched for subset chains.
void kxutca(std::int32_t csno, bool usearginfo, std::span<const std::int32_t> argsetno,
            std::span<const std::int32_t> argeltno, bool ignorepostsimss, std::int32_t numsstouse,
            std::string& errmes);

// The holders of the updated-value storage of coefficient csno: single and double through the
// program's kxutp, integer and strings at their one-element dummies.
void kxutp4(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, tpcsvcipointers& cvip,
            tpcscpointers& cscp, std::string& errmes);
