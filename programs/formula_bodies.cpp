// Formula bodies of the generated code.
#include "programs/formula_bodies.hpp"

#include <algorithm>
#include <new>
#include <vector>

#include "memory/coefficient_memory.hpp"
#include "memory/kxrun1.hpp"
#include "memory/qrinc1.hpp"
#include "programs/model_program.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_output.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "programs/data_module.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_arith_problems.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"
#include "tokens/aritherror.hpp"
#include "tokens/cpu_per_action.hpp"
#include "tokens/kxier.hpp"
#include "modeltables/table_alloc.hpp"

namespace model_program {

// Frame around one formula: it records the action in aritherror, so that a problem during compute
// can be tied to this statement, then runs compute and looks at the outcome. compute reports
// through ier, which starts at 0, and reaches its own data through state.
void run_formula_body(const formula_identity& id, const formula_args& a, std::string& errmes,
                      void (*compute)(void* state, std::int32_t& ier), void* state) {
    std::int32_t ier = 0;
    double start = 0.0;
    const bool timed = a.echo1 && kxrun1::rcpueachact;
    if (timed) kxicpu1act("fm", start, errmes);
    vt_callinfo::scope ci(id.label);

    const std::string what = "formula for coefficient \"" + std::string(id.coefficient) + "\"";
    aritherror::currentaction = vt::pad(what, aritherror::action_width);
    aritherror::currentaction2 = vt::pad(id.line, aritherror::action_width);
    aritherror::currentigno = id.igno;
    aritherror::currentigtp = "fm";
    aritherror::currentactno1 = id.actno;
    aritherror::currentactno2 = 0;

    vtaprw(" before calculating " + what, id.line, errmes);
    // The flag is tested only after the action has been recorded and vtaprw called, so a skipped
    // formula still leaves its name in aritherror. It returns before the closing time call and the
    // closing check.
    if (a.doflag == 'n') return;
    compute(state, ier);
    // Taken right after compute, so the handling of ier and the closing check are not in the
    // measured time.
    if (timed) kxcpu1act("fm", start, id.igno, 0, errmes);
    if (ier != 0) kxier(ier, a.axtun, errmes);
    vtaprw2(true, a.axtun, false, 0, " while calculating " + what, id.line, errmes);
}

namespace {

// With an empty set the pointer is not touched, so it may be null. Sizes 3 and 5 clear 15
// consecutive cells.
template <typename T>
void zero_cells(std::int64_t n1, std::int64_t n2, T* wgt2) {
    if (n1 <= 0 || n2 <= 0) return;
    std::fill(wgt2, wgt2 + n1 * n2, T(0));
}

// Sums in double even for float cells, so each cell is rounded once, at the end. Returns false
// only when the working array cannot be had, and wgt2 is then unchanged.
template <typename T>
bool sum_cells(std::int64_t n1, std::int64_t n2, std::int64_t n3, const std::int32_t* map1, const std::int32_t* map2,
               const T* c3, T* wgt2) {
    if (n1 <= 0 || n2 <= 0) return true;
    std::vector<double> sum;
    try {
        sum.assign(static_cast<std::size_t>(n1 * n2), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Each cell's entries are added in increasing k, as the sum over k cell by cell would.
    for (std::int64_t k = 0; k < n3; ++k) {
        const std::int64_t j = map1[k];
        const std::int64_t i = map2[k];
        // An entry mapped to 0 or beyond either set belongs to no cell and is left out of the
        // sums.
        if (j < 1 || j > n1 || i < 1 || i > n2) continue;
        // Mappings count from 1 and cells are stored column by column: with n1 = 3, entry j = 2, i
        // = 2 goes to 1 + 1 * 3 = 4.
        sum[static_cast<std::size_t>((j - 1) + (i - 1) * n1)] += static_cast<double>(c3[k]);
    }
    // Every cell is overwritten, so one that no entry maps to becomes 0 and earlier values do not
    // matter.
    for (std::int64_t c = 0; c < n1 * n2; ++c) wgt2[c] = static_cast<T>(sum[static_cast<std::size_t>(c)]);
    return true;
}

}  // namespace

// The error stop is followed by vtstop because coefficients has no failure result: after this call
// its code goes straight on to hand out the pointers.
void coefficient_not_allocated() {
    termination::error_stop("KXPROG", "E-Coeff not allocated", termination::prog_err_id);
    termination::vtstop("E-Coeff not allocated");
}

void zero_wgt2(std::int64_t n1, std::int64_t n2, float* wgt2) {
    zero_cells(n1, n2, wgt2);
}
void zero_wgt2(std::int64_t n1, std::int64_t n2, double* wgt2) {
    zero_cells(n1, n2, wgt2);
}

bool sum_by_mapping(std::int64_t n1, std::int64_t n2, std::int64_t n3, const std::int32_t* map1,
                    const std::int32_t* map2, const float* c3, float* wgt2) {
    return sum_cells(n1, n2, n3, map1, map2, c3, wgt2);
}
bool sum_by_mapping(std::int64_t n1, std::int64_t n2, std::int64_t n3, const std::int32_t* map1,
                    const std::int32_t* map2, const double* c3, double* wgt2) {
    return sum_cells(n1, n2, n3, map1, map2, c3, wgt2);
}

namespace {

constexpr std::string_view wgt2_label = "Coef formula WGT2               ";

// Negative sizes and sets beyond the table count as 0. There is no lower check, so setno must be
// at least 1.
std::int64_t set_size(std::int32_t setno) {
    const auto& ssz = kdkxcom1::ssz;
    return setno <= ssz.size() ? std::max<std::int64_t>(ssz(setno), 0) : 0;
}

// WGT2 and the values over set 3 in the precision the coefficients are held in, checked against the
// sizes the formula is about to use.
template <typename T>
struct storage {
    T* wgt2 = nullptr;
    const T* c3 = nullptr;
};

template <typename T>
bool has(const vt::array1<T>& a, std::int64_t n) {
    return a.size() >= n;
}


// Checks flags and real element counts before any pointer is handed out, since the loops behind it
// do no bounds checks on the arrays. The mappings and the values matter only when n3 is above 0,
// so zero_in passes 0 and needs WGT2 alone.
template <typename T>
storage<T> coefficients(vt::array1<T>& wgt2, vt::array1<T>& c3, std::int64_t n1, std::int64_t n2, std::int64_t n3) {
    using namespace model_c1;
    if (!allocated[4] || !has(wgt2, n1 * n2)) coefficient_not_allocated();
    if (n3 > 0 && (!allocated[1] || !allocated[2] || !allocated[3] || !has(c00001, n3) || !has(c00002, n3) ||
                   !has(c3, n3)))
        coefficient_not_allocated();
    return {wgt2.data(), c3.data()};
}

template <typename T>
void zero_in(vt::array1<T>& wgt2, vt::array1<T>& c3) {
    const std::int64_t n1 = set_size(1), n2 = set_size(2);
    zero_wgt2(n1, n2, coefficients(wgt2, c3, n1, n2, 0).wgt2);
}

template <typename T>
void sum_in(vt::array1<T>& wgt2, vt::array1<T>& c3) {
    const std::int64_t n1 = set_size(1), n2 = set_size(2), n3 = set_size(3);
    const storage<T> s = coefficients(wgt2, c3, n1, n2, n3);
    // With set 3 empty there is nothing to add, so the result is all zeros and the mappings are
    // not read.
    if (n3 < 1) {
        zero_wgt2(n1, n2, s.wgt2);
        return;
    }
    if (!sum_by_mapping(n1, n2, n3, model_c1::c00001.data(), model_c1::c00002.data(), s.c3, s.wgt2))
        termination::error_stop("S00002", "E-Allocation failed for the sums of WGT2", termination::alloc_err_id,
                                vt_tables::status_no_memory);
}

// Has the signature run_formula_body expects but uses neither argument; ier stays 0, so kxier is
// not called. The precision is chosen at each run and must match the one at allocation.
void compute_zero(void*, std::int32_t&) {
    if (kxbas1::usedoublec) zero_in(model_c1::c00004dbl, model_c1::c00003dbl);
    else zero_in(model_c1::c00004, model_c1::c00003);
}

void compute_sum(void*, std::int32_t&) {
    if (kxbas1::usedoublec) sum_in(model_c1::c00004dbl, model_c1::c00003dbl);
    else sum_in(model_c1::c00004, model_c1::c00003);
}

}  // namespace

// A number outside the table gives 'n', so formula_statement skips it.
char doflag(std::int32_t igno) {
    return igno >= 1 && igno <= kdkxcom1::doig.size() ? kdkxcom1::doig(igno) : 'n';
}

// Only 'n' stops the statement, while the terminal line needs exactly 'y': with another value the
// body runs without being announced. The two memory calls must stay paired around the body with
// the same igno.
void formula_statement(std::int32_t igno, void (*body)(const formula_args&, std::string&), std::int32_t axtun,
                       std::string& errmes) {
    const char d = doflag(igno);
    if (qrinc1::echo1 && d == 'y')
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" Formula for 'WGT2'"));
    if (d == 'n') return;
    kxchmembefig(igno, errmes);
    body(formula_args{qrinc1::echo1, axtun, d}, errmes);
    kxchmemaftig(igno, errmes);
}

void s00001(const formula_args& a, std::string& errmes) {
    static constexpr formula_identity id{13, 1, "at line 15 in the KDL file", "WGT2", wgt2_label};
    run_formula_body(id, a, errmes, compute_zero, nullptr);
}

// Does not depend on s00001 having run, because the sums replace every cell of WGT2 instead of
// adding to it.
void s00002(const formula_args& a, std::string& errmes) {
    static constexpr formula_identity id{14, 2, "at line 17 in the KDL file", "WGT2", wgt2_label};
    run_formula_body(id, a, errmes, compute_sum, nullptr);
}

}  // namespace model_program
