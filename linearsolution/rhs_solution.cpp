// kxs1c and kxs3c: every right-hand side of a step solved with the factors of its left-hand
// side, with refinement, accuracy checks, scaling undone and processor times.
#include <algorithm>
#include <string>
#include <utility>

#include "files/kxdebg.hpp"
#include "linearsolution/lu_status.hpp"
#include "linearsolution/rhs_solution.hpp"
#include "memory/sim_stores.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_arith_problems.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"

namespace {

constexpr std::size_t cldesc_width = 64;
constexpr std::size_t caller_line_width = 132;

std::string padded(std::string s, std::size_t width) {
    // Text longer than width is cut, shorter text is filled with blanks.
    s.resize(width, ' ');
    return s;
}

void cpu_line(std::string_view before, float seconds) {
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, before, m_str::str_from_re(seconds, "F12.2"),
                           " seconds.]");
}

// The work vectors of the solve must hold n values (simrw 4n, the solver's work).
bool work_fits(std::int32_t n, std::string& errmes) {
    // A negative order counts as 0, so the comparisons below stay meaningful.
    const std::int64_t need = std::max(n, 0);
    using namespace qrinc5;
    if (rhs.size() < need || itrefr.size() < need || itrefy.size() < need || itrfdr.size() < need ||
        itrfar.size() < need || simrw.size() < 4 * need) {
        errmes = "E-Work arrays of the solution too short";
        termination::error_stop("KXS1C", errmes, termination::prog_err_id);
        return false;
    }
    return true;
}

void scale_rows(float* block, std::int64_t ld, std::int32_t n, std::int32_t ncol, const float* rscal) {
    // Columns lie ld apart and only their first n rows are scaled. With ld = 10 and n = 4, the
    // second column covers positions 10 to 13.
    for (std::int32_t j = 0; j < ncol; ++j)
        for (std::int32_t i = 0; i < n; ++i) block[j * ld + i] *= rscal[i];
}

}  // namespace

void kxs1c(rhs_solve_setup& s, float* block, std::int64_t ld, std::int32_t nsubto, std::string& errmes) {
    vt_callinfo::scope ci("KXS1C");
    const std::int32_t n = s.lhs.neq;
    if (!work_fits(n, errmes)) return;
    float t0 = 0.0f, t1 = 0.0f;
    vtcpu(t0, errmes);
    // The solve and the accuracy check share these vectors, so nothing the solve leaves in them
    // may be relied on after znrsid has run.
    const refine_vectors v{qrinc5::itrefr.data(), qrinc5::simrw.data(), qrinc5::itrefy.data(), qrinc5::itrfdr.data(),
                           qrinc5::itrfar.data()};
    const residual_vectors rv{qrinc5::itrefr.data(), qrinc5::itrfdr.data(), qrinc5::itrfar.data(),
                              qrinc5::simrw.data()};
    float* const rhs = qrinc5::rhs.data();
    for (std::int32_t k = 1; k <= nsubto + 1; ++k) {
        float* col = block + (k - 1) * ld;
        const std::string cldesc =
            padded(k == 1 ? std::string("Cumulative solution") : "Subtotal number " + pitc_text(k - 1, errmes),
                   cldesc_width);
        vtaprw(padded("before calculating " + cldesc, caller_line_width), " ", errmes);
        // The columns arrive as shocked coefficients times shocks, on the same side of the
        // equations as the unknowns. Moving them to the other side turns the sign.
        for (std::int32_t i = 0; i < n; ++i) col[i] = -col[i];
        // The solve leaves the solution in col, so the negated right-hand side is saved first for
        // refinement and the residual check.
        if (s.itref || s.wrnens) {
            std::copy(col, col + n, rhs);
            s.lhs.lhhead = "LIW ";
            if (s.lhs.use48) std::copy(col, col + n, v.y);
        }
        m4828i("kxqr", s.lhs, rhs, col, v, cldesc, s.itref, s.lu, *s.tables, errmes);
        if (s.lhs.use48 && s.lu.info[0] != 0) zniflg(" ", "ma48c", 0, s.lu.info, " ", 0, " ", 0, " ", 0, 0, errmes);
        vtcpu(t1, errmes);
        // Times are shown per phase only when there are no subtotals. Otherwise t0 keeps its value
        // from before the loop, and one line after it covers all the columns.
        if (s.rcpu && nsubto == 0) cpu_line(" [CPU time for MA48C/MA28I is ", t1 - t0);
        const std::int32_t debg10 = kxdebg::debg(10);
        if (s.wrnens) {
            // The clock restarts here so that the line below measures the check alone; with
            // subtotals a restart would spoil the overall time.
            if (nsubto == 0) vtcpu(t0, errmes);
            double sr = 0.0, mr = 0.0;
            znrsid(s.lhs, true, cldesc, rhs, col, rv, debg10, sr, mr, errmes);
            vtcpu(t1, errmes);
            if (s.rcpu && nsubto == 0) cpu_line(" [CPU time for solution accuracy check is ", t1 - t0);
        }
        // Undone only after znrsid, which compares col with the still scaled right-hand side. A
        // scaled value of 0.5 with cscal = 4 becomes 2. The further check with znrsos then gets
        // the unscaled solution together with both sets of factors.
        if (s.scaleq) {
            for (std::int32_t i = 0; i < n; ++i) col[i] *= s.cscal[i];
            if (s.wrnens && debg10 != 0)
                znrsos(s.lhs, "Cumulative solution", rhs, col, rv, debg10, s.rscal, s.cscal, errmes);
        }
        vtaprw(padded("while calculating " + cldesc, caller_line_width), " ", errmes);
    }
    vtcpu(t1, errmes);
    if (s.rcpu && nsubto > 0) cpu_line(" [CPU time for solving all RH sides is ", t1 - t0);
}

void kxs3c(rhs_solve_setup& setup, std::int32_t kstepa, std::int32_t kmstsl, std::int32_t nmstsl,
           std::int32_t nsubto, std::string& errmes) {
    // When the transpose was scaled and factorised, its row factors belong to the unknowns and its
    // column factors to the equations: the right-hand sides take the column factors and the
    // solutions the row factors.
    rhs_solve_setup s = setup;
    // Swapped in the local copy only, so the caller's setup keeps its order and a later call does
    // not swap it back.
    if (s.lhs.ludecomposetranspose) std::swap(s.rscal, s.cscal);
    const std::int32_t n = s.lhs.neq;
    const std::int64_t ld = qrinc5::mmnrow;
    // All is checked before the first column is scaled, so a failure leaves cumcol unchanged.
    if (n > ld || qrinc5::cumcol.size() < ld * (nsubto + 1) || (s.scaleq && (!s.rscal || !s.cscal))) {
        errmes = "E-Right-hand sides of the step outside their arrays";
        termination::error_stop("KXS3C", errmes, termination::prog_err_id);
        return;
    }
    // The factors belong to the scaled matrix, so the equations' factors must be applied to every
    // column, subtotals included, before the solve.
    if (s.scaleq) scale_rows(qrinc5::cumcol.data(), ld, n, nsubto + 1, s.rscal);
    kxs1c(s, qrinc5::cumcol.data(), ld, nsubto, errmes);
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, " (Cumulative solution obtained.)");
    // Matches the condition under which kxsim1 fills mstsol; at other steps there is nothing there
    // to solve for this step.
    if (kstepa != 1 || kmstsl != 1) return;
    const std::int64_t lb = qrinc5::mbncol;
    // One calculation takes mmsbt + 1 columns, however many subtotals are in use, the same layout
    // as target_column. With mbncol = 100 and mmsbt = 3 a slab is 400 values, and calculation 2
    // occupies positions 400 to 799.
    const std::int64_t slab = lb * (qrinc5::mmsbt + 1);
    static constexpr std::string_view done[] = {" (Second cumulative solution obtained.)",
                                                " (Third cumulative solution obtained.)"};
    // The limit of 3 also keeps calc - 2 inside the two messages of done.
    for (std::int32_t calc = 2; calc <= std::min(nmstsl, 3); ++calc) {
        if (n > lb || nsubto > qrinc5::mmsbt || qrinc5::mstsol.size() < slab * calc) {
            errmes = "E-Right-hand sides of the step outside their arrays";
            termination::error_stop("KXS3C", errmes, termination::prog_err_id);
            return;
        }
        float* blk = qrinc5::mstsol.data() + slab * (calc - 1);
        // The same scale factors and LU factors serve here, since these first steps share the
        // left-hand side; only the right-hand sides differ.
        if (s.scaleq) scale_rows(blk, lb, n, nsubto + 1, s.rscal);
        kxs1c(s, blk, lb, nsubto, errmes);
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, done[calc - 2]);
    }
    setup.lhs.lhsnz = s.lhs.lhsnz;
}
