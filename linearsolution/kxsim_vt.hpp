// The one-step solution module: its settings, the pivot work file of the driver and the
// singularity reports of the LU decomposition step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdfile/solution_modes.hpp"
#include "cmdfile/step_pass.hpp"
#include "runtime/vt_array1.hpp"

struct lhs_label_tables;

namespace kxsim_vt {

// The arguments of one step of the solution driver, and what the step loop supplies with them.
struct step_args {
    std::string_view caller = "kx";  // wording of the LU status reports: "kx" or "qr"
    bool lhrhdn = false;             // left-hand side and right-hand sides already formed
    bool use48 = false;              // out: the MA48-style factorisation is used
    bool scaleq = false;             // scale the equations (an old LU file decides)
    bool rustp1 = false;             // the first step of the subinterval is done again
    bool ludecomposetranspose = false;
    newton_shocks newtan = newton_shocks::unset;  // a Newton correction alone, or shocks re-read on step 1
    std::int32_t kstepa = 1;         // step within the calculation
    std::int32_t npassa = 1;         // steps of the calculation
    std::int32_t newtcn = 0;         // in/out: consecutive Newton corrections
    std::int32_t ksinta = 1;         // subinterval counter
    bool autacc = false;             // automatic accuracy
    double sidone = 0.0;             // share of the simulation completed
    double silen = 1.0;              // share of the current subinterval
    bool rhonew = false;             // a redone first step re-reads the equations work file
    std::int32_t strhnz = 0;         // entries on the equations work file
    float prevas = 0.0f;             // in/out: sum of |cumulative solution| of the last step
    // Step data of the run.
    std::int32_t nstep = 1;          // steps of the current calculation
    bool usoebc = false;             // the Equations file is read on every first step
    std::int32_t nmstsl = 1;         // multi-step calculations (1 to 3)
    const vt::array1<std::int32_t>* mstsl = nullptr;  // steps of each calculation
    const lhs_label_tables* tables = nullptr;  // labels of rows and columns in reports
    step_pass passkind = step_pass::euler;  // the shocks of a Gragg or midpoint pass (pass_shocks)
};

// The equation matrix of the step in the whole-array form its readers and the left-hand-side
// builder work on (values, row and column numbers); the left-hand side moves into the nonzero
// storage of kxmnz for the decomposition.
struct equation_matrix {
    vt::array1<float> a;
    vt::array1<std::int32_t> irn, icn;
};
inline equation_matrix eqmat;

// Solves the linear system of one step: left-hand side, decomposition (new, from the pivot work
// file or from an old LU file), all right-hand sides, the size check against the last step.
void kxsim_opt(step_args& a, std::string& errmes);

// The progress lines of a step.
void output_sim_info(std::int32_t kstepa, std::int32_t eqnz, std::int32_t nsint, std::int32_t npassa,
                     std::int32_t ksint);

// The clock of the tuning mode: monotonic ticks and their rate per second (a test may set its own).
struct tuning_clock {
    std::int64_t (*ticks)() = nullptr;  // null: the steady clock in nanoseconds
    std::int64_t rate = 1000000000;
};
inline tuning_clock tuning_time;

// The tuning mode: analyses and factorises the left-hand side of lhsnz entries with every tested
// search depth and dense-column filter, timing each, and recommends the fastest settings.
void optimize_factorization(std::int32_t lhsnz, float uma28, std::int32_t* info, const std::int32_t* icntl,
                            float* cntl, std::string& errmes);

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
