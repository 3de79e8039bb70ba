// The right-hand sides of a simulation step: the shocked columns of the equation matrix times
// the shocks of the step, summed per subtotal (kxstrh) or for the cumulative total (zncirh).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdfile/solution_modes.hpp"
#include "cmdfile/step_pass.hpp"
#include "runtime/vt_array1.hpp"

// The equation matrix, the shocks and the targets of a step. Multi-dimensional arrays are flat,
// first index fastest: shenv(j, k) at (k - 1) * mmncol + j, cumcol(i, k) at (k - 1) * mmnrow + i,
// mstsol(i, k, c) at ((c - 1) * (mmsbt + 1) + k - 1) * mbncol + i.
struct rhs_system {
    // Equation matrix as read from the Equations file: totcol columns, totrow rows.
    vt::array1<float>* eqcoef = nullptr;
    const vt::array1<std::int32_t>* eqrow = nullptr;
    const vt::array1<std::int32_t>* colptr = nullptr;
    std::int32_t totrow = 0;
    std::int32_t totcol = 0;
    // Variables of the condensed system.
    std::int32_t numcvc = 0;
    const vt::array1<std::int32_t>* cvcncp = nullptr;
    const vt::array1<std::string>* cvcnam = nullptr;
    const vt::array1<char>* cvctp = nullptr;   // first letter of the type: "p" percentage change
    // Shocks: the values, the shocked components per variable and the list of components of
    // the partly shocked ones; shenv(j, 1) 's' for a shocked column, shenv(j, k + 1) for one
    // of subtotal k.
    vt::array1<float>* shock = nullptr;
    std::int32_t mmshk = 0;
    std::int32_t tshock = 0;
    const vt::array1<std::int32_t>* shcomp = nullptr;
    std::int32_t tshlst = 0;
    const vt::array1<std::int32_t>* shlst = nullptr;
    const vt::array1<char>* shenv = nullptr;
    std::int32_t mmncol = 0;
    // Targets.
    vt::array1<float>* cumcol = nullptr;
    std::int32_t mmnrow = 0;
    vt::array1<float>* mstsol = nullptr;
    std::int32_t mbncol = 0;
    std::int32_t mmsbt = 0;
    std::int32_t nsubto = 0;
};

// The system of a step over the run's shared closure, shock and target tables (qrinc1, qrinc5)
// and the given equation matrix.
rhs_system rhs_system_of_run(vt::array1<float>& eqcoef, const vt::array1<std::int32_t>& eqrow,
                             const vt::array1<std::int32_t>& colptr);

// Column ksubto of the right-hand sides of calculation kmstsl (1: cumcol, 2 or 3: mstsol):
// column 1 the cumulative total, column k + 1 subtotal k. Shocks are numbered by the order of
// the shocked columns.
void kxstrh(const rhs_system& s, std::int32_t ksubto, std::int32_t kmstsl);

// What zncirh does besides the total column.
struct zncirh_options {
    bool anytot = true;    // form the total column
    bool anyivc = false;   // write the columns of the components listed in iexcom / iexlis
    bool shinic = false;   // multiply the stored column values by their shock in place
    bool tconrh = false;   // write the total column
    const vt::array1<std::int32_t>* iexcom = nullptr;
    std::int32_t tiexli = 0;
    const vt::array1<std::int32_t>* iexlis = nullptr;
    std::int32_t rhsuni = 0;  // right-hand-side work file
    std::int32_t mmrlr = 8000, mmrli = 8000;
    std::int32_t isup16 = 0;  // show what is written
};

// The total of the shocked columns times their shocks into sbtcol(1 .. totrow) (at most
// mmtend positions from sbtcol), through the shock list; nshuse shock values used, numrhs
// columns written.
void zncirh(const rhs_system& s, const zncirh_options& o, float* sbtcol, std::int64_t mmtend, std::int32_t& nshuse,
            std::int32_t& numrhs, std::string& errmes);

// The step data kxsim1 needs besides the system.
struct kxsim1_step {
    bool lhrhdn = false;          // the right-hand sides are already formed
    bool rustp1 = false;          // step 1 is being redone
    std::int32_t kstep = 1, kstepa = 1, kmstsl = 1, nmstsl = 1;
    const vt::array1<std::int32_t>* mstsl = nullptr;  // steps of each calculation
    std::int32_t nstep = 1, ksint = 1, nsint = 1;
    solution_method method = solution_method::euler;
    std::int32_t swkun = 0, axtun = 0;
    newton_shocks newtan = newton_shocks::unset;
    bool cpdoac = false;             // the shocks are those of the complementarity run ("SHCI")
    bool autacc = false;
    double sidone = 0.0, silen = 1.0;
    const vt::array1<std::int32_t>* debg = nullptr;
    step_pass passkind = step_pass::euler;  // the shocks of a Gragg or midpoint pass (pass_shocks)
};

// Forms the right-hand sides of the step (and, on the first step of the first of several
// calculations, those of the first step of the others).
void kxsim1(const kxsim1_step& st, rhs_system& s, std::string& errmes);
