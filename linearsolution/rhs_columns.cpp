// kxstrh, zncirh and kxsim1: the right-hand sides of a step.
#include "linearsolution/rhs_columns.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "closure/shocks.hpp"
#include "files/prompted_input.hpp"
#include "headerarray/counted_records.hpp"
#include "linearsolution/lhs_matrix.hpp"
#include "linearsolution/work_records.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "textdata/value_lines.hpp"

namespace {

using i64 = std::int64_t;

// Start of column k of the target of calculation kmstsl.
float* target_column(const rhs_system& s, std::int32_t k, std::int32_t kmstsl) {
    // Calculation 1 lives in cumcol, so the first slab of mstsol is never addressed here. For
    // example, with mmsbt = 3 and mbncol = 100, column 2 of calculation 2 starts at (1 * 4 + 1) *
    // 100 = 500. The multiplications run in 64 bits, so large tables do not overflow an int.
    if (kmstsl == 1) return s.cumcol->data() + i64(k - 1) * s.mmnrow;
    return s.mstsol->data() + (i64(kmstsl - 1) * (s.mmsbt + 1) + (k - 1)) * s.mbncol;
}

void internal_stop(std::string_view rout, std::string_view text, std::string& errmes) {
    errmes = text;
    termination::error_stop(rout, errmes, termination::prog_err_id);
}

// The matrix and the targets hold what the step's counts say.
bool system_fits(std::string_view rout, const rhs_system& s, std::int32_t kmstsl, std::string& errmes) {
    // A column must have room for totrow values, or its last rows would run into the next column.
    const i64 col1 = kmstsl == 1 ? s.mmnrow : s.mbncol;
    // mstsol is sized for all slabs up to kmstsl, since calculation kmstsl sits behind the earlier
    // ones.
    const i64 need = kmstsl == 1 ? i64(s.mmnrow) * (s.mmsbt + 1)
                                 : i64(s.mbncol) * (s.mmsbt + 1) * kmstsl;
    const vt::array1<float>* tgt = kmstsl == 1 ? s.cumcol : s.mstsol;
    // colptr needs totcol + 1 entries because the end of column j is read from entry j + 1. The
    // limit on nsubto keeps the nsubto + 1 columns inside one slab of mmsbt + 1.
    if (s.colptr->size() <= s.totcol || col1 < s.totrow || tgt->size() < need || s.nsubto > s.mmsbt) {
        internal_stop(rout, "E-Right-hand side arrays too small", errmes);
        return false;
    }
    return true;
}

}  // namespace

void kxstrh(const rhs_system& s, std::int32_t ksubto, std::int32_t kmstsl) {
    std::string errmes;
    if (!system_fits("KXSTRH", s, kmstsl, errmes)) return;
    float* t = target_column(s, ksubto, kmstsl);
    // The loop below only adds, so the column has to start from zero. Positions past totrow keep
    // their old contents.
    std::fill(t, t + s.totrow, 0.0f);
    const char* env1 = s.shenv->data();
    const char* envk = s.shenv->data() + i64(ksubto - 1) * s.mmncol;
    const std::int32_t* cp = s.colptr->data();
    const std::int32_t* row = s.eqrow->data();
    const float* val = s.eqcoef->data();
    const float* sh = s.shock->data();
    const i64 nshock = s.shock->size();
    i64 i = 0;
    for (i64 j = 1; j <= s.totcol; ++j) {
        // The shock number is counted from the first column of shenv, before the subtotal's own
        // flag is tested, so a column outside the subtotal still uses up its number. If columns 3,
        // 5 and 8 are shocked and the subtotal holds only 8, i is 3 there and shock(3) is taken.
        if (env1[j - 1] == 's') ++i;
        if (envk[j - 1] != 's') continue;
        // i stays 0 when a subtotal flags a column before any column is flagged in the total; that
        // stops here too, before shock is read.
        if (i < 1 || i > nshock) return internal_stop("KXSTRH", "E-More shocked columns than shocks", errmes);
        const float shk = sh[i - 1];
        // Column pointers and row numbers count from 1. With cp(j) = 10 and cp(j + 1) = 12,
        // entries 10 and 11 are added; equal pointers mean an empty column.
        for (i64 k = cp[j - 1]; k < cp[j]; ++k) t[row[k - 1] - 1] += shk * val[k - 1];
    }
}

void zncirh(const rhs_system& s, const zncirh_options& o, float* sbtcol, std::int64_t mmtend, std::int32_t& nshuse,
            std::int32_t& numrhs, std::string& errmes) {
    vt_callinfo::scope ci("ZNCIRH");
    const std::int32_t nequat = s.totrow;
    numrhs = 0;
    nshuse = 0;
    // Checked before sbtcol is touched, so a target that is too short is left unchanged and both
    // counts return as 0.
    if (mmtend < nequat) {
        incpar(nequat, static_cast<std::int32_t>(std::min<i64>(mmtend, 2147483647)), "MMTEND", errmes);
        return;
    }
    // Without anytot the target is neither cleared nor added to.
    if (o.anytot) std::fill(sbtcol, sbtcol + nequat, 0.0f);
    const vt::array1<std::int32_t> none;
    const auto& vectle = *s.cvcncp;
    const auto& shockc = *s.shcomp;
    const auto& iexcom = o.iexcom ? *o.iexcom : none;
    // Starting from 1 gives the two work arrays at least one element even when no variable has
    // components.
    std::int32_t mmaxle = 1;
    for (std::int32_t v = 1; v <= s.numcvc; ++v) mmaxle = std::max(mmaxle, vectle(v));
    vt::array1<std::int32_t> nshcol(mmaxle, 0), nindiv(mmaxle, 0);
    // Both counters are declared outside the variable loop, so cntpos gets the same ones for each
    // variable in turn.
    std::int64_t listpos = 0, indivpos = 0;
    auto& a = *s.eqcoef;
    const auto& irn = *s.eqrow;
    const auto& cp = *s.colptr;
    const auto& shock = *s.shock;
    // Columns that precede variable v: component k is column base + k. With lengths 3 and 2,
    // component 1 of the second variable is column 4.
    i64 base = 0;
    for (std::int32_t v = 1; v <= s.numcvc; ++v) {
        const std::int32_t len = vectle(v);
        if (base + len > s.totcol) return internal_stop("ZNCIRH", "E-More components than columns", errmes);
        if (shockc(v) != 0) {
            if (i64(nshuse) + std::min(shockc(v), len) > shock.size())
                return internal_stop("ZNCIRH", "E-More shocked components than shocks", errmes);
            cntpos(len, shockc(v), s.tshlst, *s.shlst, listpos, nshcol, errmes);
            const bool indiv = o.anyivc && v <= iexcom.size() && iexcom(v) > 0;
            if (indiv) cntpos(len, iexcom(v), o.tiexli, *o.iexlis, indivpos, nindiv, errmes);
            for (std::int32_t k = 1; k <= len; ++k) {
                // nshcol(k) is the number of the component's shock within its variable, 0 when it
                // is not shocked. Unshocked components are therefore not written either, even when
                // iexlis lists them.
                if (nshcol(k) == 0) continue;
                const i64 c = base + k, p0 = cp(c), p1 = cp(c + 1);
                if (p1 > p0) {
                    // nshuse counts the shocks of earlier variables. With nshuse = 4 and nshcol(k)
                    // = 2 the value is shock(6).
                    const float sh = shock(nshuse + nshcol(k));
                    if (o.shinic) {
                        for (i64 p = p0; p < p1; ++p) {
                            // This changes the caller's matrix, so the columns written below carry
                            // the shock already, and a second call with shinic would multiply them
                            // again. Without shinic the written values are the unshocked
                            // coefficients.
                            a(p) *= sh;
                            if (o.anytot) sbtcol[irn(p) - 1] += a(p);
                        }
                    } else if (o.anytot) {
                        for (i64 p = p0; p < p1; ++p) sbtcol[irn(p) - 1] += a(p) * sh;
                    }
                }
                // An empty column that is listed still gets its records, with a count of 0.
                if (indiv && nindiv(k) > 0) {
                    const auto count = static_cast<std::int32_t>(p1 - p0);
                    const auto start = static_cast<std::int32_t>(p0);
                    // The header is the raw bytes of two 4-byte integers, variable and component.
                    // Then come the values and the row numbers, both over the same range of
                    // entries.
                    const std::string head(reinterpret_cast<const char*>(std::array<std::int32_t, 2>{v, k}.data()), 8);
                    linsol_records::write_record("ZNCIRH", o.rhsuni, head, "E-Error writing the RHS file", errmes);
                    wr1r1(o.rhsuni, static_cast<std::int32_t>(a.size()), a, start, count, o.mmrlr, errmes);
                    wr1i1(o.rhsuni, static_cast<std::int32_t>(irn.size()), irn, start, count, o.mmrli, errmes);
                    if (o.isup16 != 0) {
                        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0,
                                               " KVAR = ", m_str::str_from_int(v));
                        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0,
                                               " J = ", m_str::str_from_int(k),
                                               ",   KK = ", m_str::str_from_int(count));
                        vttoar(vt_output::out_mode::terminal, 0, count,
                               std::span<const float>(a.data() + p0 - 1, count), 1, count, 1, errmes);
                        vttoai(vt_output::out_mode::terminal, 0, count,
                               std::span<const std::int32_t>(irn.data() + p0 - 1, count), 1, count, 1,
                               errmes);
                    }
                    ++numrhs;
                }
            }
        }
        // Advances for unshocked variables too, by 0: with 2, 0 and 3 shocks the variables start
        // after 0, 2 and 2 values.
        nshuse += shockc(v);
        base += len;
    }
    if (o.anytot && o.tconrh) {
        // Variable and component numbers start at 1, so a header of zeros cannot be mistaken for
        // that of a component column. The total is not counted in numrhs.
        const std::string head(8, '\0');
        linsol_records::write_record("ZNCIRH", o.rhsuni, head, "E-Error writing the RHS file", errmes);
        vt::array1<float> total(nequat);
        std::copy(sbtcol, sbtcol + nequat, total.data());
        wr1r1(o.rhsuni, nequat, total, 1, nequat, o.mmrlr, errmes);
    }
}

namespace {

// The right-hand sides of one calculation: the total through the shock list without
// subtotals, otherwise every column through shenv.
void form_columns(rhs_system& s, std::int32_t kmstsl, std::string& errmes) {
    if (!system_fits("KXSIM1", s, kmstsl, errmes)) return;
    // The default options form the total and nothing else, so the matrix stays as it is and shenv
    // is not needed.
    if (s.nsubto < 1) {
        std::int32_t nshuse = 0, numrhs = 0;
        zncirh(s, zncirh_options{}, target_column(s, 1, kmstsl), kmstsl == 1 ? s.mmnrow : s.mbncol, nshuse, numrhs,
               errmes);
        return;
    }
    // Column 1 is summed on its own from all shocked columns, not by adding up the subtotals.
    for (std::int32_t k = 1; k <= s.nsubto + 1; ++k) kxstrh(s, k, kmstsl);
}

}  // namespace

void kxsim1(const kxsim1_step& st, rhs_system& s, std::string& errmes) {
    vt_callinfo::scope ci("KXSIM1");
    const vt::array1<std::int32_t> nodebg(400, 0);
    const auto& debg = st.debg ? *st.debg : nodebg;
    const vt::array1<std::int32_t> onestep(3, 1);
    const auto& mstsl = st.mstsl ? *st.mstsl : onestep;
    // The size is tested first because a caller may pass a shorter debug table. The line read is
    // only a pause; its text is not used.
    if (debg.size() >= 135 && debg(135) != 0) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "Calling KXSIM1. C/R to continue");
        std::string line;
        vtincs(line, errmes);
    }
    // Right-hand sides already formed are kept, except when step 1 of the first calculation is
    // being redone.
    if (st.lhrhdn && !(st.rustp1 && st.kstepa == 1 && st.kmstsl == 1)) return;
    const std::string_view tag = st.cpdoac ? "SHCI" : "SHOC";
    const newton_shocks newtan = st.newtan;
    auto step_shocks = [&](std::int32_t nstep, std::int32_t kmstsl) {
        kxpshk(st.axtun, st.kstep, st.kstepa, nstep, st.ksint, st.nsint, s.numcvc, *s.shcomp, *s.cvctp, s.mmshk,
               s.tshock, *s.shock, st.nmstsl, mstsl, kmstsl, st.method, *s.cvcnam, st.autacc, st.sidone, st.silen,
               static_cast<std::int32_t>(debg.size()), debg, errmes);
    };
    // The current calculation.
    rdswk(st.swkun, tag, s.mmshk, *s.shock, s.tshock, errmes);
    if (takes_usual_shocks(newtan)) {
        step_shocks(st.nstep, st.kmstsl);
        pass_shocks(st.passkind, s.numcvc, *s.shcomp, *s.cvctp, s.tshock, *s.shock);
    }
    // The correction goes in after the usual shocks are in place, as it is added to them.
    if (newtan == newton_shocks::corrected)
        kxnwsh("add", s.numcvc, *s.cvcnam, *s.shcomp, s.mmshk, s.tshock, *s.shock, errmes);
    if (newtan == newton_shocks::correction_only)
        kxnwsh("only", s.numcvc, *s.cvcnam, *s.shcomp, s.mmshk, s.tshock, *s.shock, errmes);
    // The current calculation always goes to cumcol, whatever st.kmstsl is; mstsol only serves the
    // look-ahead below.
    form_columns(s, 1, errmes);
    // The first steps of the other calculations share this left-hand side.
    if (st.kstepa != 1 || st.kmstsl != 1 || st.nmstsl <= 1) return;
    for (std::int32_t calc = 2; calc <= std::min(st.nmstsl, 3); ++calc) {
        if (takes_usual_shocks(newtan)) {
            // The shocks are read again because step_shocks worked on this same array for the
            // previous calculation.
            rdswk(st.swkun, tag, s.mmshk, *s.shock, s.tshock, errmes);
            // Each calculation has its own number of steps: with mstsl = 2, 4, 6, calculation 2
            // splits its shocks over 4. A missing entry counts as 1.
            step_shocks(calc <= mstsl.size() ? mstsl(calc) : 1, calc);
            if (newtan == newton_shocks::corrected)
                return internal_stop("KXSIM1", "E-NEWTAN should not be c here", errmes);
        }
        form_columns(s, calc, errmes);
    }
}

rhs_system rhs_system_of_run(vt::array1<float>& eqcoef, const vt::array1<std::int32_t>& eqrow,
                             const vt::array1<std::int32_t>& colptr) {
    namespace q1 = qrinc1;
    namespace q5 = qrinc5;
    // Tables are held by pointer and counts by value. Later changes to table contents show
    // through, while a changed count such as totrow needs a new rhs_system. The three matrix
    // arrays must outlive the result.
    rhs_system s;
    s.eqcoef = &eqcoef;
    s.eqrow = &eqrow;
    s.colptr = &colptr;
    s.totrow = q1::totrow;
    s.totcol = q1::totcol;
    s.numcvc = q1::numcvc;
    s.cvcncp = &q1::cvcncp;
    s.cvcnam = &q1::cvcnam;
    s.cvctp = &q1::cvctp;
    s.shock = &q5::shock;
    s.mmshk = q5::mmshk;
    s.tshock = q5::tshock;
    s.shcomp = &q1::shcomp;
    s.tshlst = q5::tshlst;
    s.shlst = &q5::shlst;
    s.shenv = &q5::shenv;
    s.mmncol = q5::mmncol;
    s.cumcol = &q5::cumcol;
    s.mmnrow = q5::mmnrow;
    s.mstsol = &q5::mstsol;
    s.mbncol = q5::mbncol;
    s.mmsbt = q5::mmsbt;
    s.nsubto = q5::nsubto;
    return s;
}
