// Setting up a simulation step: argument tables, closure and shock information, right-hand sides.
#include "closure/step_setup.hpp"

#include <algorithm>
#include <cstdlib>

#include "closure/solution_records.hpp"
#include "files/close_position.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/header_lookup.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

using solution_records::tag_fill;

// wrresl opens its block with this tag and kxresl searches for it, so both must keep using the
// same constant.
constexpr std::string_view clos_tag = "CLOS";
constexpr std::int32_t ncounts = 6;

// Stores the text in errmes first because error_stop is handed that string; the abort keeps the
// noreturn promise should error_stop ever come back.
[[noreturn]] void internal_stop(std::string_view routine, std::string& errmes, std::string text) {
    errmes = std::move(text);
    termination::error_stop(routine, errmes, termination::prog_err_id);
    std::abort();
}

std::int32_t mmrlr() {
    std::int32_t v = 0;
    std::string ignored;
    vtbnf1("mmrlr", v, ignored);
    return v;
}

// One argument-set list: the entries of the variables whose status passes, end to end.
void argument_list(std::string_view bound_error, bool (*listed)(char), vt::array1<std::int32_t>& nin,
                   vt::array1<std::int32_t>& stn, std::int32_t dstn, std::int32_t& nvar, std::string& errmes) {
    namespace k = kdkxcom1;
    const auto& vcstn = qrinc1::vcstn;
    if (k::numvc < 0 || k::vcstat.size() < k::numvc || k::vcnind.size() < k::numvc)
        internal_stop("KXBVC1", errmes, "E-Variable table shorter than NUMVC");
    nvar = 0;
    // nstn counts the entries written to stn, stnsk the entries of vcstn passed over. They differ
    // as soon as one variable is not listed.
    std::int64_t nstn = 0, stnsk = 0;
    for (std::int32_t i = 1; i <= k::numvc; ++i) {
        const std::int32_t narg = k::vcnind(i);
        // Checked for unlisted variables too, since a bad count anywhere would shift the start of
        // every later argument set.
        if (narg < 0 || stnsk + narg > vcstn.size())
            internal_stop("KXBVC1", errmes, "E-Argument sets of variable " + std::to_string(i) + " outside VCSTN");
        if (listed(k::vcstat(i))) {
            ++nvar;
            if (nvar > nin.size()) internal_stop("KXBVC1", errmes, "E-More listed variables than their table holds");
            nin(nvar) = narg;
            for (std::int32_t j = 1; j <= narg; ++j) {
                ++nstn;
                if (nstn > dstn || nstn > stn.size()) internal_stop("KXBVC1", errmes, std::string(bound_error));
                stn(nstn) = vcstn(stnsk + j);
            }
        }
        // Advances for unlisted variables as well. With counts 2, 1, 3 and only variables 1 and 3
        // listed, variable 3 starts after 3 skipped entries: vcstn(4..6) goes to stn(3..5), and
        // nin becomes 2, 3.
        stnsk += narg;
    }
}

bool condensed(char st) { return st == 'c'; }
bool condensed_or_backsolved(char st) { return st == 'c' || st == 'b'; }

// One counted integer record of exactly n values into arr(1..n).
void read_ints(std::int32_t unit, std::int32_t n, std::string_view what, vt::array1<std::int32_t>& arr,
               std::string& errmes) {
    // Demands at least one element even when n is 0, which is why callers whose count may be zero
    // size their arrays with max(n, 1).
    if (arr.size() < std::max(n, 1)) internal_stop("KXRESL", errmes, "E-No room for " + std::string(what));
    std::int32_t total = 0;
    std::string tfilpb(4, ' ');
    r1i1bd(unit, static_cast<std::int32_t>(arr.size()), what, arr, 1, total, tag_fill, tfilpb, errmes);
    // A short record would leave the tail of arr at its old values, so the count must match
    // exactly.
    if (total != n)
        internal_stop("KXRESL", errmes,
                      "E-Closure record " + std::string(what) + " holds " + std::to_string(total) + ", expected " +
                          std::to_string(n));
}

[[noreturn]] void damaged(std::string& errmes, const std::string& what) {
    internal_stop("KXRESL", errmes, "E-Damaged closure and shock information: " + what);
}

}  // namespace

void kxbvc1(std::string& errmes) {
    vt_callinfo::scope ci("KXBVC1");
    namespace q = qrinc1;
    std::int32_t ncv = 0, nbv = 0;
    argument_list("E-DCVCSN error", condensed, q::cvcnin, q::cvcstn, q::dcvcsn, ncv, errmes);
    argument_list("E-DBVCSN error", condensed_or_backsolved, q::bvcnin, q::bvcstn, q::dbvcsn, nbv, errmes);
    // argument_list counts the listed variables itself, so this catches statuses that do not agree
    // with numcvc and numbvc. Both lists are already filled by then.
    if (ncv != q::numcvc || nbv != q::numbvc)
        internal_stop("KXBVC1", errmes, "E-Variable lists differ from NUMCVC/NUMBVC");
}

void wrresl(std::int32_t unit, float uma28, std::string& errmes) {
    vt_callinfo::scope ci("WRRESL");
    namespace q1 = qrinc1;
    namespace q5 = qrinc5;
    const std::int32_t ncol = q1::totcol, nsbt = q5::nsubto;
    // All sizes are proved before the tag is written, so a mismatch here adds nothing to the file.
    // shenv needs mmncol places for each of the nsubto + 1 letters, multiplied in 64 bits to avoid
    // overflow.
    if (q1::numcvc < 0 || q1::endcmp.size() < q1::numcvc || q1::shcomp.size() < q1::numcvc ||
        q5::tndlst < 0 || q5::endlst.size() < q5::tndlst || q5::tshlst < 0 || q5::shlst.size() < q5::tshlst ||
        ncol < 0 || nsbt < 0 || q5::shenv.size() < std::int64_t{q5::mmncol} * (nsbt + 1) || ncol > q5::mmncol)
        internal_stop("WRRESL", errmes, "E-Closure tables shorter than their counts");
    solution_records::write_tag(unit, clos_tag, errmes);
    const std::int32_t rl = mmrlr();
    // kxresl picks these up by position, counts(1) to counts(6), so a change of order or number
    // must be made in both routines and in ncounts.
    const vt::array1<std::int32_t> counts{q1::totrow, ncol, q1::numcvc, q5::tndlst, q5::tshlst, nsbt};
    wr1i1b(unit, ncounts, counts, 1, ncounts, rl, tag_fill, errmes);
    const vt::array1<float> thr{uma28};
    wr1r1b(unit, 1, thr, 1, 1, rl, tag_fill, errmes);
    // Passes the whole array's size as its bound but asks for elements 1..n only, so spare room in
    // the shared tables is not written out.
    auto ints = [&](const vt::array1<std::int32_t>& a, std::int32_t n) {
        wr1i1b(unit, static_cast<std::int32_t>(a.size()), a, 1, n, rl, tag_fill, errmes);
    };
    // From here the order of the writes is the file format: kxresl reads the same records one
    // after another, with no tags between them.
    ints(q1::endcmp, q1::numcvc);
    ints(q1::shcomp, q1::numcvc);
    ints(q5::endlst, q5::tndlst);
    ints(q5::shlst, q5::tshlst);
    vt::array1<std::string> env(std::max(ncol, 1));
    for (std::int32_t j = 1; j <= ncol; ++j) {
        std::string& e = env(j);
        // shenv keeps mmncol places per letter, so letter k (from 0) of column j is element k *
        // mmncol + j. With mmncol 100, column 3 and k = 2 that is element 203. The loop gathers
        // these scattered letters into one string per column.
        e.assign(static_cast<std::size_t>(nsbt + 1), ' ');
        for (std::int32_t k = 0; k <= nsbt; ++k)
            e[static_cast<std::size_t>(k)] = q5::shenv(std::int64_t{k} * q5::mmncol + j);
    }
    wr1c1b(unit, static_cast<std::int32_t>(env.size()), env, nsbt + 1, 1, ncol, rl, tag_fill, errmes);
}

void kxresl(std::int32_t unit, float& uma28, std::string& errmes) {
    vt_callinfo::scope ci("KXRESL");
    namespace q1 = qrinc1;
    namespace q5 = qrinc5;
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " [Reading closure and shock information.]");
    // Rewinding first makes the search independent of where the unit was left.
    vtrew(unit, errmes);
    std::string tempch(clos_tag.size(), ' ');
    bool found = false;
    psfils(unit, clos_tag, tempch, found, errmes);
    if (!found) damaged(errmes, "no \"CLOS\" record");

    vt::array1<std::int32_t> counts(ncounts);
    read_ints(unit, ncounts, "closure counts", counts, errmes);
    const std::int32_t totrow = counts(1), totcol = counts(2), numcvc = counts(3), tndlst = counts(4),
                       tshlst = counts(5), nsubto = counts(6);
    // The counts are held against the model before the work arrays below are sized with them. A
    // different numcvc would pair component counts with the wrong variables.
    if (numcvc != q1::numcvc) damaged(errmes, "NUMCVC " + std::to_string(numcvc) + ", model " + std::to_string(q1::numcvc));
    if (totrow < 0 || totrow > q5::mmnrow || totcol < 0 || totcol > q5::mmncol)
        damaged(errmes, "rows or columns beyond MMNROW/MMNCOL");
    if (tndlst < 0 || tndlst > q5::mmlist || tshlst < 0 || tshlst > q5::mmlist) damaged(errmes, "lists beyond MMLIST");
    if (nsubto != q5::nsubto || nsubto > q5::mmsbt) damaged(errmes, "NSUBTO " + std::to_string(nsubto));
    if (q1::cvcncp.size() < numcvc || q1::excmp.size() < numcvc || q5::endlst.size() < tndlst ||
        q5::shlst.size() < tshlst || q5::shenv.size() < std::int64_t{q5::mmncol} * (nsubto + 1))
        internal_stop("KXRESL", errmes, "E-Closure tables not allocated for the model");

    vt::array1<float> thr(1);
    std::int32_t nthr = 0;
    std::string tfilpb(4, ' ');
    r1r1bd(unit, 1, "uma28", thr, 1, nthr, tag_fill, tfilpb, errmes);
    if (nthr != 1) damaged(errmes, "pivot threshold");

    // Counts per variable: endogenous and shocked components within the variable.
    vt::array1<std::int32_t> endc(std::max(numcvc, 1)), shc(std::max(numcvc, 1));
    read_ints(unit, numcvc, "ENDCMP", endc, errmes);
    read_ints(unit, numcvc, "SHCOMP", shc, errmes);
    std::int64_t ncols = 0, nrows = 0;
    std::int32_t maxcomp = 0;
    for (std::int32_t v = 1; v <= numcvc; ++v) {
        const std::int32_t n = q1::cvcncp(v);
        if (endc(v) < 0 || endc(v) > n || shc(v) < 0 || shc(v) > n)
            damaged(errmes, "component counts of variable " + std::to_string(v));
        ncols += n;
        nrows += endc(v);
        maxcomp = std::max(maxcomp, n);
    }
    // Ties the per-variable counts to the totals: variables of 3 and 2 components with 2 and 1
    // endogenous require totcol 5 and totrow 3.
    if (ncols != totcol || nrows != totrow) damaged(errmes, "component counts differ from TOTCOL/TOTROW");

    // The component lists: component numbers within their variable.
    vt::array1<std::int32_t> endl(std::max(tndlst, 1)), shl(std::max(tshlst, 1));
    read_ints(unit, tndlst, "ENDLST", endl, errmes);
    read_ints(unit, tshlst, "SHLST", shl, errmes);
    for (const auto* l : {&endl, &shl}) {
        const std::int32_t n = l == &endl ? tndlst : tshlst;
        for (std::int32_t i = 1; i <= n; ++i)
            if ((*l)(i) < 1 || (*l)(i) > maxcomp) damaged(errmes, "component number outside its variable");
    }

    vt::array1<std::string> env(std::max(totcol, 1));
    std::int32_t nenv = 0;
    r1c1bd(unit, static_cast<std::int32_t>(env.size()), "shenv", env, nsubto + 1, 1, nenv, tag_fill, tfilpb, errmes);
    if (nenv != totcol) damaged(errmes, "column letters");

    // All read and checked: into the shared tables.
    uma28 = thr(1);
    q1::totrow = totrow;
    q1::totcol = totcol;
    for (std::int32_t v = 1; v <= numcvc; ++v) {
        q1::endcmp(v) = endc(v);
        // Not in the file but derived: a variable of 5 components with 2 endogenous gets 3. It
        // cannot go negative because endc was checked against cvcncp above.
        q1::excmp(v) = q1::cvcncp(v) - endc(v);
        q1::shcomp(v) = shc(v);
    }
    // Only the entries in use are replaced. Whatever lies beyond tndlst or tshlst stays, so users
    // of the lists must go by the counts stored next.
    std::copy_n(endl.data(), tndlst, q5::endlst.data());
    std::copy_n(shl.data(), tshlst, q5::shlst.data());
    q5::tndlst = tndlst;
    q5::tshlst = tshlst;
    for (std::int32_t j = 1; j <= totcol; ++j) {
        const std::string& e = env(j);
        for (std::int32_t k = 0; k <= nsubto; ++k) {
            const auto at = static_cast<std::size_t>(k);
            // A string shorter than nsubto + 1 counts as blank at its end, which keeps the index
            // inside e.
            q5::shenv(std::int64_t{k} * q5::mmncol + j) = at < e.size() ? e[at] : ' ';
        }
    }
}

void kxprs(std::int32_t totrow, std::int32_t totcol, std::int32_t unit, const kxsim1_step& step,
           vt::array1<float>& eqcoef, const vt::array1<std::int32_t>& eqrow, const vt::array1<std::int32_t>& colptr,
           std::string& errmes) {
    vt_callinfo::scope ci("KXPRS");
    namespace q1 = qrinc1;
    namespace q5 = qrinc5;
    // The caller's matrix shape must equal the closure in the shared tables, so totrow and totcol
    // have to be set there, for example by kxresl, before this call.
    if (totrow != q1::totrow || totcol != q1::totcol)
        internal_stop("KXPRS", errmes, "E-TOTROW/TOTCOL differ from the closure");
    rhs_system s = rhs_system_of_run(eqcoef, eqrow, colptr);
    // step is const, so the unit is set in a copy and the caller's step keeps its own swkun.
    kxsim1_step st = step;
    st.swkun = unit;
    kxsim1(st, s, errmes);
    // Copied out after kxsim1 has run, because s is local and its tshock would be lost on return.
    q5::tshock = s.tshock;
}
