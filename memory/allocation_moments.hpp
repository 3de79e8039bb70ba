// The three moments at which the main program allocates the stores of a run, in their order:
// after the model's counts are read, at the start of the preliminary pass, and after it.
#pragma once

#include <cstdint>
#include <string>

#include "cmdfile/solution_modes.hpp"

namespace vt_moments {

// Counts and choices known once the auxiliary files are read.
struct model_counts {
    bool has_equations = false;
    bool simulating = false;      // pgdsim
    bool interpreting = false;    // the interpreting program
    bool svfm = false;            // the Auxiliary Table file asks for the interpreter arrays
    std::int32_t tcsmvc = 0, numin = 0, ncsstn = 0, nvcstn = 0;
    std::int32_t topeqoccinfo = 0, topvcoccinfo = 0, numcvc = 0, numbvc = 0;
    std::int32_t xcvcsn = 0, xbvcsn = 0, numcp = 0, tpcsvr = 0;
    std::int32_t mxqrrs = 0, mxqris = 0, mxqrlg = 0, mxqrop = 0, mxqrin = 0, mxqrrc = 0, mxqric = 0;
};

// Sizes from the model report and the memory totals, and the run's choices.
struct after_prelim {
    bool has_equations = false, closure_statements = false, svi_file = false;
    bool simulating = false, shocks = false, interpreting = false, svfm = false;
    bool delnewtl = false;            // Newton error terms wanted
    solution_method method = solution_method::euler;  // the solution method
    bool cpdoap = false;              // complementarity run
    bool several_subintervals = false;
    bool scaleq = false;              // equation scaling
    bool runtcs = false;
    bool nzshm = false, vcshm = false;
    bool usesol1wk = false, usemstsolwk = false, usefgawk = false;
    std::int32_t xmnrow = 0, xmncol = 0, xmcomp = 0, xbncol = 0, xsmres = 0, xrcow = 0;
    std::int32_t mmnrow = 0;          // rows the simulation arrays are allocated for
    std::int64_t tpchcsmem = 0, tpchcsmemps = 0;
    bool postsim_pass2 = false;       // the post-simulation string store at its size
    std::int32_t totucmem = 0;
};

void after_model_counts(const model_counts& c, std::string& errmes);
void at_preliminary_pass(std::string& errmes);
void after_preliminary_pass(const after_prelim& a, std::string& errmes);

}  // namespace vt_moments
