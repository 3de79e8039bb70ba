// kxsim_vt::factorize_matrix: the LU decomposition of the left-hand side of a step (analysis,
// then factorisation) with its timings, status and singularity reports and storage statistics.
#include <algorithm>
#include <vector>

#include "files/kxdebg.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/lu_status.hpp"
#include "linearsolution/solution_blocks.hpp"
#include "memory/kxmnz.hpp"
#include "memory/kxrun1.hpp"
#include "memory/memory_estimates.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_arith_problems.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_output.hpp"
#include "sparselu/ma48a_clean.hpp"
#include "sparselu/ma48bg.hpp"

namespace {

void cpu_line(std::string_view before, float seconds, std::string_view after) {
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, before, m_str::str_from_re(seconds, "F12.2"),
                           after);
}

// The status report in the caller's wording; none for other callers.
void status_report(std::string_view caller, std::string_view whichr, const std::int32_t* info, std::string& errmes) {
    if (caller == "kx")
        zniflg("kx", whichr, 0, info, "m", kxmnz::mmnz1, "MMNZ1 declared in the main program", kxmnz::mmnz, "MMNZ", 0, 0,
               errmes);
    else if (caller == "qr")
        zniflg("qr", whichr, 0, info, "m", kxmnz::mmnz1, "MMNZ1 declared in QUORIN Include file QRINC", kxmnz::mmnz,
               "MMNZ", 0, 0, errmes);
}

}  // namespace

namespace kxsim_vt {

// Runs ma48a_clean and then ma48bg on the matrix held in the kxmnz arrays. The analysis leaves its
// result in ikeep1, which the factorisation reads, so nothing may change that array between the
// two calls. ok becomes true only on the last line, so each early return leaves it false and the
// caller has to test it.
void factorize_matrix(std::int32_t lhsnz, std::string_view caller, bool autacc, float uma28, std::int32_t* info,
                      const std::int32_t* icntl, float* cntl, bool rcpu, bool& ok, bool decomposetr,
                      const lhs_label_tables& tables, std::string& errmes) {
    ok = false;
    const std::int32_t n = qrinc1::totrow;
    std::int32_t job = 1;
    float rinfo = 0.0f;
    std::vector<std::int32_t> lindepj;
    // cntl counts from 0 here, so this is MA48's CNTL(2), the relative pivot tolerance. It must be
    // set before the analysis, and the same array goes on to the factorisation.
    cntl[1] = uma28;
    float c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    std::int32_t y1 = 0, d1 = 0, s1 = 0, y2 = 0, d2 = 0, s2 = 0;
    vtcpu(c0, errmes);
    vtielaps(y1, d1, s1, errmes);
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "\\\\n (Calculating the LU decomposition.)");
    vtaprw("before call to VTLU analysis", " ", errmes);
    // The factor description and the work arrays must hold what the routines write.
    if (qrinc5::ikeep1.size() < ma48mod::keep_length(n, n) || qrinc5::simrw.size() < n ||
        qrinc5::iww.size() < 4 * std::int64_t(n) || 2 * std::int64_t(lhsnz) > kxmnz::mmnz48 ||
        kxmnz::mmnz48 > std::min(kxmnz::eqcoef.size(), kxmnz::eqrow.size()) || lhsnz > kxmnz::eqcol.size()) {
        // The products in the test are formed in 64 bits, so a large n or lhsnz cannot wrap and
        // slip through. With n = 300 and lhsnz = 1000, iww must hold 1200 numbers and mmnz48 must
        // be at least 2000.
        errmes = "E-MMNZ,1,2/LHSNZ problem";
        termination::error_stop("KXSIM_VT", errmes, termination::prog_err_id);
        return;
    }
    ma48mod::ma48a_clean(n, n, lhsnz, job, kxmnz::mmnz48, kxmnz::eqcoef.data(), kxmnz::eqrow.data(),
                         kxmnz::eqcol.data(), qrinc5::ikeep1.data(), cntl, icntl, info, rinfo, lindepj);
    vtaprw("during call to VTLU analysis", " ", errmes);
    vtcpu(c1, errmes);
    if (rcpu) {
        cpu_line("  [CPU time for VTLU analysis is ", c1 - c0, " seconds.]");
        vtrelaps("  Elapsed time for  VTLU analysis is:", " ", " ", " ", y1, d1, s1, errmes);
    }
    if (info[0] != 0) {
        if (!lindepj.empty()) print_identified_lindep(lindepj, decomposetr, tables);
        status_report(caller, "ma48a", info, errmes);
        // Statuses -4 and 2 both end the routine before the factorisation, with ok still false;
        // only -4 adds the singularity report, built from info[9] and the ikeep1 of the analysis.
        if (info[0] == -4) {
            print_singularity_report(info[9], n, qrinc5::ikeep1, tables);
            return;
        }
        if (info[0] == 2) return;
    }
    // A second pair of start times for the factorisation alone; c0 and y1, d1, s1 stay untouched
    // because the total at the end is measured from them.
    vtcpu(c2, errmes);
    vtielaps(y2, d2, s2, errmes);
    // Sizes before the factorisation. kxtmem is called afterwards only if mmnz or mmnz1 has grown
    // past these values.
    const std::int32_t mmnzorig = kxmnz::mmnz, mmnz1orig = kxmnz::mmnz1;
    kxnzbg::lhsnzbig = std::max(kxnzbg::lhsnzbig, lhsnz);
    vtaprw("before call to MA48B", " ", errmes);
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, " [Calling MA48BG.]");
    ma48bg(n, n, lhsnz, job, kxmnz::eqcol.data(), qrinc5::ikeep1.data(), cntl, icntl, qrinc5::simrw.data(),
           qrinc5::iww.data(), info, rinfo, static_cast<std::int32_t>(kxdebg::debg.size()), kxdebg::debg.data(), errmes);
    vtaprw("during call to MA48B", " ", errmes);
    // These are running maxima over all calls, so a later, smaller decomposition does not lower
    // the reported need. info[3] is the minimum size that the message further down prints.
    znnz2::minnz = std::max(znnz2::minnz, info[3]);
    znnz2::minnz1 = std::max(znnz2::minnz1, info[3]);
    znnz2::minnz2 = znnz2::minnz1;
    if (kxmnz::mmnz > mmnzorig || kxmnz::mmnz1 > mmnz1orig)
        kxtmem(autacc, kxrun1::nsint, qrinc1::pgdsim, false, kxmnz::mmnz, kxmnz::mmnz1, kxmnz::mmnz2, kxnzbg::mmnzbig,
               kxnzbg::mmnz1big, kxnzbg::mmnz2big, true, kxnzbg::lhsnzbig, static_cast<std::int32_t>(kxdebg::debg.size()),
               kxdebg::debg, errmes);
    // A non-zero status is not a failure by itself: the routine gives up only when errmes begins
    // with E, and otherwise goes on to set ok.
    if (info[0] != 0) {
        status_report(caller, "ma48b", info, errmes);
        if (!errmes.empty() && errmes[0] == 'E') return;
    }
    vtcpu(c3, errmes);
    if (rcpu) {
        cpu_line("  [CPU time for MA48B is ", c3 - c2, " seconds.]");
        vtrelaps("  Elapsed time for MA48B is:", " ", " ", " ", y2, d2, s2, errmes);
    }
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           " (Minimum size of MMNZ and MMNZ1 to allow LU decomposition by MA48 is ",
                           m_str::str_from_int(info[3]), ".)");
    // The total runs from c0 to c4, so it also takes in the reports printed between and after the
    // two phases and can exceed the sum of the two times above.
    vtcpu(c4, errmes);
    if (rcpu) {
        cpu_line(" [CPU time for LU decomposition is ", c4 - c0, " seconds.]");
        vtrelaps(" Elapsed time for LU decomposition is:", " ", " ", " ", y1, d1, s1, errmes);
    }
    ok = true;
}

}  // namespace kxsim_vt
