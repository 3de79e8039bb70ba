// cntpos, zncolp and znflhm: the left-hand-side matrix of a step.
#include "linearsolution/lhs_matrix.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "programs/program_blocks.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "textdata/value_lines.hpp"

void cntpos(std::int32_t lenvar, std::int32_t numcom, std::int32_t totinl, const vt::array1<std::int32_t>& list,
            std::int64_t& nlistu, vt::array1<std::int32_t>& positi, std::string& errmes) {
    if (lenvar > positi.size()) {
        incpar(lenvar, static_cast<std::int32_t>(positi.size()), "MMAXLE", errmes);
        return;
    }
    if (numcom == lenvar) {
        for (std::int32_t k = 1; k <= lenvar; ++k) positi(k) = k;
        return;
    }
    if (numcom > lenvar) return;
    for (std::int32_t k = 1; k <= lenvar; ++k) positi(k) = 0;
    if (numcom <= 0) return;
    // The closure's list must hold the entries and name components of this variable.
    const bool inside = nlistu + numcom <= std::min<std::int64_t>(totinl, list.size());
    for (std::int32_t i = 1; inside && i <= numcom; ++i) {
        const std::int32_t c = list(nlistu + i);
        if (c < 1 || c > lenvar) {
            errmes = "E-Component list out of range";
            termination::error_stop("CNTPOS", errmes, termination::prog_err_id);
            return;
        }
        positi(c) = i;
    }
    if (!inside) {
        errmes = "E-Component list too short";
        termination::error_stop("CNTPOS", errmes, termination::prog_err_id);
        return;
    }
    nlistu += numcom;
}

void zncolp(std::int64_t lhsnz, std::int32_t nendog, const vt::array1<std::int32_t>& colptr,
            vt::array1<std::int32_t>& icn, std::int64_t& nz) {
    nz = lhsnz;
    std::int32_t* out = icn.data();
    for (std::int32_t j = 1; j <= nendog; ++j)
        std::fill(out + (colptr(j) - 1), out + (colptr(j + 1) - 1), j);
}

namespace {

void fail(std::string_view text, std::int32_t cls, std::string& errmes) {
    errmes = text;
    termination::error_stop("ZNFLHM", errmes, cls);
}

}  // namespace

void znflhm(const znflhm_args& z, vt::array1<float>& a, vt::array1<std::int32_t>& irn,
            vt::array1<std::int32_t>& icn, vt::array1<std::int32_t>& colptr, std::int64_t& nz,
            std::int32_t& nendog, std::string& errmes) {
    vt_callinfo::scope ci("ZNFLHM");
    const std::string_view caller = vt::trim_right(z.caller);
    if (caller != "zn" && caller != "kx") return fail("E-Unexpected CALLER", termination::prog_err_id, errmes);
    const vt::array1<std::int32_t> none;
    const auto& vectle = z.vectle ? *z.vectle : none;
    const auto& orendc = z.orendc ? *z.orendc : none;
    const auto& orendl = z.orendl ? *z.orendl : none;
    std::int32_t mmaxle = 1;
    for (std::int32_t v = 1; v <= z.nvar && v <= vectle.size(); ++v) mmaxle = std::max(mmaxle, vectle(v));
    vt::array1<std::int32_t> nendco(mmaxle, 0);

    // Pack the endogenous columns forward; a target never lies beyond its source.
    nendog = 0;
    std::int64_t lhsnz = 0, listpos = 0, base = 0;
    float* av = a.data();
    std::int32_t* rv = irn.data();
    for (std::int32_t v = 1; v <= z.nvar; ++v) {
        const std::int32_t len = vectle(v);
        if (orendc(v) != 0) {
            cntpos(len, orendc(v), z.torndl, orendl, listpos, nendco, errmes);
            for (std::int32_t k = 1; k <= len; ++k) {
                if (nendco(k) == 0) continue;
                const std::int64_t c = base + k;
                const std::int64_t from = colptr(c), to = colptr(c + 1);
                ++nendog;
                colptr(nendog) = static_cast<std::int32_t>(lhsnz + 1);
                // Forward and possibly overlapping: memmove gives what an element-by-element
                // forward copy gives, since the target never lies beyond the source.
                if (to > from && lhsnz + 1 != from) {
                    std::memmove(av + lhsnz, av + from - 1, static_cast<std::size_t>(to - from) * sizeof(float));
                    std::memmove(rv + lhsnz, rv + from - 1,
                                 static_cast<std::size_t>(to - from) * sizeof(std::int32_t));
                }
                lhsnz += std::max<std::int64_t>(to - from, 0);
            }
        }
        base += len;
    }
    colptr(nendog + 1) = static_cast<std::int32_t>(lhsnz + 1);
    tstlei(nendog, z.drowp - 1, "E 3 250", errmes);
    if (!errmes.empty() && errmes[0] == 'E') return;
    if (lhsnz > icn.size()) {
        incpar(static_cast<std::int32_t>(lhsnz), static_cast<std::int32_t>(icn.size()), "MMNZ2", errmes);
        return;
    }
    zncolp(lhsnz, nendog, colptr, icn, nz);

    eqrcz2_flags flags;
    const lhs_label_tables no_labels;
    eqrcz2(z.nequat, nendog, "lhs", nz, av, rv, icn.data(), z.labels ? *z.labels : no_labels, z.drowp, z.dcolp, flags,
           errmes);
    vt_output::vt_to_out_3('t', 0, "\\\\n  (Total number of endogenous variables is ", m_str::str_from_int(nendog), ".)");
    vt_output::vt_to_out_3('t', 0, "  (Total number of nonzero entries \\\\n   in the left hand side matrix is ",
                           m_str::str_from_int8(nz), ".)");
    if (nz < z.mmnzpr && z.isup17 != 0) {
        const auto n32 = static_cast<std::int32_t>(nz);
        vt_output::vt_to_out_1('t', 0, "\\\\n  Array A");
        vttoar('t', 0, n32, std::span<const float>(av, nz), 1, n32, 1, errmes);
        vt_output::vt_to_out_1('t', 0, "\\\\n  Array IRN");
        vttoai('t', 0, n32, std::span<const std::int32_t>(rv, nz), 1, n32, 1, errmes);
        vt_output::vt_to_out_1('t', 0, "\\\\n  Array ICN");
        vttoai('t', 0, n32, std::span<const std::int32_t>(icn.data(), nz), 1, n32, 1, errmes);
        vt_output::vt_to_out_1('t', 0, "\\\\n  Array COLPTR");
        vttoai('t', 0, nendog + 1, std::span<const std::int32_t>(colptr.data(), nendog + 1), 1, nendog + 1, 1,
               errmes);
    }
    if (flags.rowne || flags.colne) {
        vt_output::vt_to_out_1('t', 0, "\\\\n  LHS matrix must be structurally singular, because ");
        vt_output::vt_to_out_1('t', 0, "   at least one row or column contains no entries.");
        vt_output::vt_to_out_1('t', 0, "  See above for detailed information about which row(s) and/or column(s).");
        kxsin1::lhsing = true;
        return fail("E-One row or column of LHS matrix has no entries", termination::user_err_id, errmes);
    }
    if (nendog != z.nequat && z.isup26 == 0) {
        vt_output::vt_to_out_1('t', 0, " **STOP since NENDOG is not equal to the number of equations.");
        vt_output::vt_to_out_1('t', 0, " DO NOT do LU decomposition.");
        return fail("E-NENDOG does not equal NEQUAT", termination::user_err_id, errmes);
    }
}
