// Solution of the right-hand sides of a step with the LU factors of its left-hand side:
// the residual checks (znrsid, znrsos), the solve with iterative refinement and its accuracy
// warnings (m4828i) and the loops over the right-hand-side columns (kxs1c, kxs3c).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct lhs_label_tables;

// Refinement settings and results of the last solve, shared with the older-layout solve.
namespace ma28h {
inline std::int32_t maxit = 0;   // most refinement iterations (icntl(9) of the last newer-layout solve)
inline std::int32_t noiter = 0;  // iterations accepted by the last solve
inline float errmax = 0.0f;      // largest magnitude of the last correction
inline std::int32_t istart = 0;  // 1: the older layout's first solve is skipped
inline void reset() {
    maxit = noiter = istart = 0;
    errmax = 0.0f;
}
}  // namespace ma28h

// Where the entries of the left-hand side (neq equations, neq columns) are found, with the
// factors of the step. Arrays are passed by their first element (element 1) with their lengths.
struct lhs_view {
    std::int32_t neq = 0;
    std::int32_t lhsst = 1;  // position of the first entry in coefor / color
    std::int32_t lhsnz = 0;  // entries (a tagged work file replaces it by its own count)
    float* coefor = nullptr;  // values, and the factors after them
    std::int64_t dimcor = 0;
    std::int32_t* color = nullptr;  // column numbers (the older layout's factor columns)
    std::int64_t dimcolor = 0;
    std::int32_t* rowor = nullptr;  // row numbers, from the first of the left-hand side
    std::int64_t dimror = 0;
    // The work file that holds the entries instead of the arrays.
    bool uwflhs = false;
    std::int32_t lhsun = 0;
    bool lhblnk = true;          // tagged records, after the header record beginning lhhead
    std::string lhhead = "    ";
    bool use48 = true;            // factors in the newer layout (keep is its description)
    std::int32_t* keep = nullptr;
    std::int64_t dkeep = 0;
    bool ludecomposetranspose = false;  // the transpose of the left-hand side was factorised
};

// The per-equation results of a residual check, each of neq elements.
struct residual_vectors {
    float* resid = nullptr;
    double* lhsval = nullptr;
    float* lhsabv = nullptr;
    float* mxsleq = nullptr;
};

// How well soln satisfies the system with right-hand side rhs: residuals and the sum and largest
// of the residual ratios; with warn, warnings about equations not satisfied accurately, the
// class maxima and (debg10) statistics.
void znrsid(lhs_view& lhs, bool warn, std::string_view cldesc, const float* rhs, const float* soln,
            const residual_vectors& out, std::int32_t debg10, double& sumresidrat, double& maxresidrat,
            std::string& errmes);

// The same check of the unscaled system: entries divided by rscal(equation) x cscal(column) and
// rhs divided by rscal (it stays so); always with warnings.
void znrsos(lhs_view& lhs, std::string_view cldesc, float* rhs, const float* soln, const residual_vectors& out,
            std::int32_t debg10, const float* rscal, const float* cscal, std::string& errmes);

// Work vectors of one solve, each of at least n elements (w: 4n).
struct refine_vectors {
    float* r = nullptr;     // residual, then correction
    float* w = nullptr;     // solver work; largest solution values of the check
    float* y = nullptr;     // refinement candidate
    double* rd = nullptr;   // sums of terms
    float* abrd = nullptr;  // copy of the right-hand side for the solve; sums of absolute terms
};

// The LU controls and status of the step.
struct lu_state {
    float* cntl = nullptr;           // 5
    const std::int32_t* icntl = nullptr;  // 9
    float* error = nullptr;          // 3
    std::int32_t* info = nullptr;    // 12
    std::int32_t* iww = nullptr;
    std::int32_t mmnz48 = 0;         // length of the newer layout's value and row arrays
};

// Solves A x = rhs with the factors of lhs (lhs.neq unknowns) and refines x when itref.
// caller "zn" keeps no accuracy bookkeeping; tables name components in the warnings.
void m4828i(std::string_view caller, lhs_view& lhs, const float* rhs, float* x, const refine_vectors& v,
            std::string_view cldesc, bool itref, lu_state& lu, const lhs_label_tables& tables, std::string& errmes);

// Settings of the solve of all right-hand sides of a step.
struct rhs_solve_setup {
    lhs_view lhs;
    lu_state lu;
    bool itref = true, wrnens = true, rcpu = true;
    bool scaleq = false;
    const float* rscal = nullptr;
    const float* cscal = nullptr;
    const lhs_label_tables* tables = nullptr;
};

// Solves the nsubto + 1 columns of the block (leading dimension ld) in place: each enters as
// the right-hand side with the opposite sign and leaves as the solution in unscaled units.
void kxs1c(rhs_solve_setup& s, float* block, std::int64_t ld, std::int32_t nsubto, std::string& errmes);

// Scales and solves the columns of qrinc5::cumcol, and on the first step of the first of several
// calculations the first-step blocks of calculations 2 and 3 in qrinc5::mstsol.
void kxs3c(rhs_solve_setup& s, std::int32_t kstepa, std::int32_t kmstsl, std::int32_t nmstsl, std::int32_t nsubto,
           std::string& errmes);
