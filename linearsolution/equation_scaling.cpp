// kxsim2: row and column scaling of the left-hand side.
#include "linearsolution/equation_scaling.hpp"

#include <cmath>
#include <span>

#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_arith_problems.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "sparselu/mc29_scaling.hpp"
#include "textdata/value_lines.hpp"

namespace {

// Smallest and largest factor with the first position of each.
void report_range(std::string_view what, std::string_view pos, const vt::array1<float>& f, std::int32_t n) {
    // Needs n of at least 1, because element 1 is the starting candidate for both ends. The strict
    // comparisons leave a tie with the earlier position: factors 2, 0.5, 0.5 give imin 2 and imax
    // 1.
    std::int32_t imin = 1, imax = 1;
    for (std::int32_t i = 2; i <= n; ++i) {
        if (f(i) < f(imin)) imin = i;
        if (f(i) > f(imax)) imax = i;
    }
    vt_output::vt_to_out_9(vt_output::out_mode::terminal, 0, what, m_str::str_from_re(f(imin)), pos,
                           m_str::str_from_int(imin), ") to ", m_str::str_from_re(f(imax)), pos,
                           m_str::str_from_int(imax), ").]");
}

}  // namespace

void kxsim2(const vt::array1<std::int32_t>& debg, std::int32_t totrow, std::int64_t lhsnz, std::int32_t kstepa,
            std::int32_t kmstsl, std::int32_t ksinta, vt::array1<float>& rscal, vt::array1<float>& cscal,
            vt::array1<float>& eqcoef, const vt::array1<std::int32_t>& eqrow, const vt::array1<std::int32_t>& eqcol,
            vt::array1<float>& simrw, std::string& errmes) {
    vt_callinfo::scope ci("KXSIM2");
    // A switch beyond the end of debg counts as off, so a short array is never read past its size.
    auto sw = [&](std::int64_t k) { return k <= debg.size() && debg(k) != 0; };
    vtaprw("before scaling equations in KXSIM2", "", errmes);
    incpar(totrow, static_cast<std::int32_t>(std::min<std::int64_t>(rscal.size(), cscal.size())), "DSCAL", errmes);
    // The product is formed in 64 bits and capped before narrowing: totrow 500000000 gives
    // 2500000000, passed on as 2147483647. The request is for 5 * totrow whichever routine runs,
    // though mc29a needs less.
    incpar(static_cast<std::int32_t>(std::min<std::int64_t>(5 * std::int64_t(totrow), 2147483647)),
           static_cast<std::int32_t>(simrw.size()), "DSIMRW", errmes);
    // All three arrays are indexed by the same entry number, so the shortest one sets the limit.
    if (lhsnz > std::min({eqcoef.size(), eqrow.size(), eqcol.size()})) {
        errmes = "E-LHSNZ beyond the nonzero arrays";
        termination::error_stop("KXSIM2 ", errmes, termination::prog_err_id);
        return;
    }
    const auto ne = static_cast<std::int32_t>(lhsnz);
    if (sw(74)) {
        mc19ax(totrow, ne, eqcoef.data(), eqrow.data(), eqcol.data(), rscal.data(), cscal.data(), simrw.data());
    } else {
        std::int32_t ifail = 0;
        mc29a(totrow, totrow, ne, eqcoef.data(), eqrow.data(), eqcol.data(), rscal.data(), cscal.data(), simrw.data(),
              0, ifail);
        // Only a negative ifail stops the run, and it does so before eqcoef is multiplied below.
        if (ifail < 0) {
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, " \\\\n Error scaling the LHS.");
            errmes = "E-Error scaling LHS";
            termination::error_stop("KXSIM2 ", errmes, termination::prog_err_id);
            return;
        }
    }
    // Both routines leave natural logarithms of the factors, so a stored 0 becomes the factor 1.
    // This has to come before the multiplication and the reports, which use the factors
    // themselves.
    for (std::int32_t i = 1; i <= totrow; ++i) {
        rscal(i) = std::exp(rscal(i));
        cscal(i) = std::exp(cscal(i));
    }
    float* a = eqcoef.data();
    const std::int32_t* ir = eqrow.data();
    const std::int32_t* ic = eqcol.data();
    const float* r = rscal.data();
    const float* c = cscal.data();
    // Row and column numbers count from 1, the raw pointers from 0. An entry 3 at row 2, column 1
    // with r[1] = 2 and c[0] = 0.5 stays 3. Repeated entries for one position are each scaled, so
    // their sum scales correctly too.
    for (std::int64_t k = 0; k < lhsnz; ++k) a[k] = r[ir[k] - 1] * a[k] * c[ic[k] - 1];
    // The totrow test keeps report_range from reading element 1 of an empty system.
    if (sw(73) && totrow >= 1) {
        report_range(" [Equation row scalings vary from ", " (row ", rscal, totrow);
        report_range(" [Equation column scalings vary from ", " (col ", cscal, totrow);
    }
    // The values listed are the factors already applied to eqcoef, not their logarithms.
    if (sw(72) && kstepa == 1 && kmstsl == 1 && ksinta == 1) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "\\\\n RSCAL values:");
        vttoar(vt_output::out_mode::terminal, 0, totrow, std::span<const float>(rscal.data(), totrow), 1,
               totrow, 1, errmes);
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "\\\\n CSCAL values:");
        vttoar(vt_output::out_mode::terminal, 0, totrow, std::span<const float>(cscal.data(), totrow), 1,
               totrow, 1, errmes);
    }
    vtaprw("after scaling the equations", "", errmes);
}
