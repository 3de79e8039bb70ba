// The layout of the condensed system.
#include "modeltables/condensed_layout.hpp"

#include <algorithm>

#include "memory/coefficient_sizes.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"

namespace {

// Lays out objects 1..n: before(i) = the sizes of the condensed objects before i; returns the
// total, or -1 when a single object is not condensed. Sums in 64 bits; a total beyond the 4-byte
// range stops as a bound too small does.
std::int32_t lay_out(std::int32_t n, const vt::array1<std::int32_t>& size, const vt::array1<char>& stat,
                     vt::array1<std::int32_t>& before, std::string_view bound_name) {
    if (n <= 0) return 0;
    if (n > std::min({size.size(), stat.size(), before.size()})) {
        termination::error_stop("KXRCBF", "E-Table smaller than its count", termination::prog_err_id);
        return 0;
    }
    std::int64_t run = 0;
    auto checked = [&](std::int64_t v) {
        if (v > INT32_MAX) {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n (Parameter problem with '",
                                   bound_name, "'.)\\\\n (The condensed system needs ",
                                   m_str::str_from_int8(v), ", more than can be counted.)\\\\n");
            termination::error_stop("INCPAR", "E-Parameter value problem", termination::prog_err_id);
        }
        return static_cast<std::int32_t>(v);
    };
    before(1) = 0;
    for (std::int32_t i = 2; i <= n; ++i) {
        if (stat(i - 1) == 'c') run += size(i - 1);
        before(i) = checked(run);
    }
    if (stat(n) == 'c') return checked(run + size(n));
    if (n >= 2) return before(n);
    return -1;
}

}  // namespace

void kxrcbf(std::int32_t numvc, const vt::array1<std::int32_t>& ncp, const vt::array1<char>& vcstat,
            std::int32_t numeq, const vt::array1<std::int32_t>& neq, const vt::array1<char>& eqstat,
            vt::array1<std::int32_t>& colbf, vt::array1<std::int32_t>& rowbf, std::int32_t& totcol,
            std::int32_t& totrow, std::string& errmes) {
    (void)errmes;
    vt_callinfo::scope trace("KXRCBF");
    totcol = lay_out(numvc, ncp, vcstat, colbf, "MMNCOL");
    if (totcol < 0) {
        totcol = 0;
        termination::error_stop("KXRCBF", "E-No vectors in condensed system", termination::prog_err_id);
        return;
    }
    totrow = lay_out(numeq, neq, eqstat, rowbf, "MMNROW");
    if (totrow < 0) {
        totrow = 0;
        termination::error_stop("KXRCBF", "E-No equations in condensed system", termination::prog_err_id);
    }
}

void kxpreq(std::int32_t numvc, const vt::array1<std::int32_t>& vcnind, const vt::array1<char>& vcpgch,
            vt::array1<std::int32_t>& ncp, const vt::array1<char>& vcstat, std::int32_t dvcstn,
            const vt::array1<std::int32_t>& vcstn, std::int32_t numeq, const vt::array1<std::int32_t>& eqnind,
            const vt::array1<char>& eqpgch, vt::array1<std::int32_t>& neq, const vt::array1<char>& eqstat,
            std::int32_t deqstn, const vt::array1<std::int32_t>& eqstn, std::int32_t mmnst,
            const vt::array1<std::int32_t>& ssz, std::int32_t mmncol, std::int32_t mmnrow,
            vt::array1<std::int32_t>& colbf, std::int32_t& totcol, vt::array1<std::int32_t>& rowbf,
            std::int32_t& totrow, std::string& errmes) {
    vt_callinfo::scope trace("KXPREQ");
    kxobsz(numvc, numvc, vcnind, dvcstn, vcstn, vcpgch, mmnst, ssz, ncp, errmes);
    kxobsz(numeq, numeq, eqnind, deqstn, eqstn, eqpgch, mmnst, ssz, neq, errmes);
    kxrcbf(numvc, ncp, vcstat, numeq, neq, eqstat, colbf, rowbf, totcol, totrow, errmes);
    incpar(totrow, mmnrow, "MMNROW", errmes);
    incpar(totcol, mmncol, "MMNCOL", errmes);
}
