// Complementarity settings: tolerances, component lists and the approximate/accurate run switch.
#include "cmdfile/complementarity_settings.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "closure/end_of_run.hpp"
#include "closure/pointer_lists.hpp"
#include "closure/run_state.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cplog.hpp"
#include "memory/sim_stores.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"

namespace {

using complementarity_settings::default_tolerance;

// The three statement kinds, in the order they are read.
enum tol_kind { kind_both = 0, kind_expr = 1, kind_var = 2 };
// Handles three parts of the complementarity set-up. kxcpbt reads the tolerance statements into
// qrcomp::cpeactol and qrcomp::cpbactol, and kxcpep turns component states into counts and lists
// per variable. kxcppr switches the run settings, which it receives by reference, between an
// approximate Euler run and the accurate run. That switch depends on saved state:
// keep_user_run_settings must have stored the user's settings, and the "approx" call with ksinta 1
// must have stored the rest, before "accurate" restores both.
constexpr std::array<std::string_view, 3> tol_keyword{"complementarity tolerance =",
                                                      "complementarity expression_tolerance =",
                                                      "complementarity variable_tolerance ="};
// Words for the messages. tol_kind indexes both this array and tol_keyword, so the order of the
// three must stay the same.
constexpr std::array<std::string_view, 3> tol_word{"tolerance", "expression_tolerance", "variable_tolerance"};

// Name of complementarity k: characters 4 to 23 of its record.
std::string cp_name(std::int32_t k) {
    const std::string& rec = qrcomp::cpchar(k);
    // Without this test, substr would throw for a record shorter than 3 characters; such a record
    // gives an empty name.
    if (rec.size() <= 3) return {};
    return std::string(rec.substr(3, 20));
}

void set_all(float v) {
    for (std::int32_t k = 1; k <= qrcomp::numcp; ++k) qrcomp::cpeactol(k) = qrcomp::cpbactol(k) = v;
}

}  // namespace

// Works in two stages. Statements that name a complementarity are written to its tolerances at
// once, while whole-model values are held back and fill the gaps after the last statement. tolset
// records what has been set, with entry 0 for the whole model and entry c for complementarity c.
void kxcpbt(bool iscmdf, std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm,
            vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
            std::string& errmes) {
    constexpr std::string_view name = "KXCPBT";
    vt_callinfo::scope ci(name);
    const std::int32_t numcp = qrcomp::numcp;
    // The tables must cover 1 to numcp before anything is stored in them.
    if (numcp < 0 || qrcomp::cpeactol.size() < numcp || qrcomp::cpbactol.size() < numcp ||
        qrcomp::cpchar.size() < numcp) {
        errmes = "E-Complementarity tables shorter than NUMCP";
        termination::error_stop(name, errmes, termination::prog_err_id);
        return;
    }
    if (!iscmdf) {
        set_all(default_tolerance);
        return;
    }
    // tolset(0..numcp): expression, variable, both set ('y') or not ('n').
    std::vector<std::string> tolset(static_cast<std::size_t>(numcp) + 1, "nnn");
    // The whole-model values start at the default, so a tolerance that no statement mentions still
    // gets a defined value.
    float exptol = default_tolerance, bndtol = default_tolerance, bothtol = default_tolerance;
    for (;;) {
        std::int32_t k = 0;
        int kind = kind_both;
        // Each pass handles one statement and starts again at the general keyword, so general
        // statements are looked for before the expression and variable ones. The loop ends when
        // none of the three keywords finds a statement.
        for (; kind <= kind_var; ++kind) {
            cmgnck(tol_keyword[static_cast<std::size_t>(kind)], k, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
            if (k != 0) break;
        }
        if (k == 0) break;
        // cmst(k) can be negative; its absolute value is the position of the statement's start,
        // needed to place the error messages.
        const std::int32_t start = cmst(k) < 0 ? -cmst(k) : cmst(k);
        std::string value, after;
        std::int32_t nextp = 0, endp = 0;
        cmgnwc(value, k, 1, nextp, 3, mmcmch, cmch, mmcm, cmst, cmen, errmes);
        bool ok = false;
        float v = 0.0f;
        vtchtr(value, ok, v, errmes);
        if (!ok) {
            // Steps back over the value so that the message points at its first character. With
            // start 100, nextp 40 and a value of 3 characters, the position is 100 + 40 - 1 - 3 =
            // 136.
            cmsep("sm", mmcm, k, cmst, cmen, mmcmch, start + nextp - 1 - static_cast<std::int32_t>(value.size()), cmch,
                  errmes);
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                   " Expected real value for complementarity tolerance");
            errmes = "E-real value complementarity tolerance not valid";
            termination::error_stop(name, errmes, termination::user_err_id);
            return;
        }
        cmgnwc(after, k, nextp, endp, 0, mmcmch, cmch, mmcm, cmst, cmen, errmes);
        std::int32_t entry = 0;
        // A ";" right after the value means the whole model, and entry stays 0. Any other word
        // must be the name of a complementarity.
        if (after != ";") {
            for (std::int32_t c = 1; c <= numcp && entry == 0; ++c) {
                bool same = false;
                icceq2(after, cp_name(c), same, errmes);
                if (same) entry = c;
            }
            if (entry == 0) {
                cmsep("sm", mmcm, k, cmst, cmen, mmcmch, start + nextp - 1, cmch, errmes);
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " Complementarity name \"",
                                       std::string(vt::trim_right(after)), "\" not in model");
                errmes = "E-Complementarity name not found";
                termination::error_stop(name, errmes, termination::user_err_id);
                return;
            }
        }
        std::string& ts = tolset[static_cast<std::size_t>(entry)];
        // A conflict is judged within one entry, so a whole-model value and one for a named
        // complementarity can stand together. Expression and variable tolerances can both be given
        // for the same entry: "ynn" becomes "yyn". A second expression statement, or a general one
        // added to either, is refused.
        const bool conflict = kind == kind_expr   ? (ts[0] == 'y' || ts[2] == 'y')
                              : kind == kind_var ? (ts[1] == 'y' || ts[2] == 'y')
                                                 : ts != "nnn";
        if (conflict) {
            cmsep("sm", mmcm, k, cmst, cmen, mmcmch, start, cmch, errmes);
            std::string what(tol_word[static_cast<std::size_t>(kind)]);
            if (entry != 0) what += " for complementarity " + after;
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " Complementarity ", what,
                                   " has already been set.");
            errmes = "E-conflict in setting complementarity tolerance";
            termination::error_stop(name, errmes, termination::user_err_id);
            return;
        }
        if (kind == kind_expr) ts[0] = 'y';
        else if (kind == kind_var) ts[1] = 'y';
        else ts = "yyy";
        if (entry != 0) {
            // A general statement passes both tests and sets both tolerances; the two special
            // kinds set one each.
            if (kind != kind_var) qrcomp::cpeactol(entry) = v;
            if (kind != kind_expr) qrcomp::cpbactol(entry) = v;
        } else {
            if (kind == kind_both) bothtol = v;
            if (kind != kind_var) exptol = v;
            if (kind != kind_expr) bndtol = v;
        }
    }
    // A value for one complementarity beats the whole model's, whichever came first.
    const std::string& whole = tolset[0];
    if (whole[0] == 'n' && whole[2] == 'n') exptol = bothtol;
    if (whole[1] == 'n' && whole[2] == 'n') bndtol = bothtol;
    // Fills only what no named statement has set. With a general 0.01 for the model and an
    // expression tolerance of 0.5 for complementarity 2, that one keeps 0.5 in cpeactol and gets
    // 0.01 in cpbactol, and the others get 0.01 in both.
    for (std::int32_t c = 1; c <= numcp; ++c) {
        const std::string& ts = tolset[static_cast<std::size_t>(c)];
        if (ts[0] == 'n' && ts[2] == 'n') qrcomp::cpeactol(c) = exptol;
        if (ts[1] == 'n' && ts[2] == 'n') qrcomp::cpbactol(c) = bndtol;
    }
}

// The state strings hold one character per component, variable after variable, with cvcncp(k)
// characters for variable k. For each wanted state the components are first counted per variable,
// then ssctl is called with those counts. With cvcncp 2 and 3 and cpxnap "xnnxx", excmp becomes 1
// and 2, and endcmp becomes 1 and 1.
void kxcpep(std::int32_t mmncol, const std::string& cpxnap, const std::string& cpshap, std::int32_t mmncvc,
            std::int32_t numcvc, const vt::array1<std::int32_t>& cvcncp, std::int32_t mmlist,
            vt::array1<std::int32_t>& excmp, vt::array1<std::int32_t>& endcmp, std::int32_t& texlst,
            vt::array1<std::int32_t>& exlst, std::int32_t& tndlst, vt::array1<std::int32_t>& endlst,
            vt::array1<std::int32_t>& shcomp, std::int32_t& tshlst, vt::array1<std::int32_t>& shlst,
            std::int32_t, const vt::array1<std::int32_t>&, std::string& errmes) {
    constexpr std::string_view name = "KXCPEP";
    vt_callinfo::scope ci(name);
    // The sum is 64 bits wide, so that large component counts can't overflow before they are
    // compared with mmncol.
    std::int64_t ncol = 0;
    // Adds up only when cvcncp is long enough to be read; otherwise ncol stays 0 and the next test
    // reports the failure. A negative count adds nothing, just as the counting loop makes no pass
    // for it.
    if (numcvc >= 0 && numcvc <= mmncvc && cvcncp.size() >= numcvc) {
        for (std::int32_t k = 1; k <= numcvc; ++k) ncol += std::max(cvcncp(k), 0);
    }
    if (numcvc < 0 || numcvc > mmncvc || cvcncp.size() < numcvc || ncol > mmncol ||
        static_cast<std::int64_t>(cpxnap.size()) < ncol || static_cast<std::int64_t>(cpshap.size()) < ncol) {
        errmes = "E-Component states shorter than the variables need";
        termination::error_stop(name, errmes, termination::prog_err_id);
        return;
    }
    // The arrays only grow; one that is already longer keeps its size, and only its first numcvc
    // entries are set here.
    for (auto* a : {&excmp, &endcmp, &shcomp})
        if (a->size() < numcvc) a->resize(numcvc);
    // Counts per variable; a state other than the two expected is an internal error.
    const auto count = [&](const std::string& states, char yes, char no, vt::array1<std::int32_t>* nyes,
                           vt::array1<std::int32_t>* nno, std::string_view what) {
        // Runs on through all variables and is not reset for each k, because their states follow
        // each other without gaps.
        std::int64_t at = 0;
        for (std::int32_t k = 1; k <= numcvc; ++k) {
            std::int32_t y = 0, n = 0;
            for (std::int32_t c = 0; c < cvcncp(k); ++c, ++at) {
                const char ch = states[static_cast<std::size_t>(at)];
                if (ch == yes) ++y;
                else if (ch == no) ++n;
                else {
                    errmes = "E-Unexpected " + std::string(what) + " character " + std::string(1, ch);
                    termination::error_stop(name, errmes, termination::prog_err_id);
                    return;
                }
            }
            (*nyes)(k) = y;
            // The second count is optional: for cpshap an "n" is still a valid state but isn't
            // counted.
            if (nno != nullptr) (*nno)(k) = n;
        }
    };
    count(cpxnap, 'x', 'n', &excmp, &endcmp, "CPXNAP");
    // Needs excmp as just counted, so the count has to come first; the same holds for the other
    // two lists.
    ssctl('x', mmncol, 1, cpxnap, numcvc, cvcncp, mmncvc, 0, excmp, mmlist, "MMLIST", 0, exlst, texlst, errmes);
    ssctl('n', mmncol, 1, cpxnap, numcvc, cvcncp, mmncvc, 0, endcmp, mmlist, "MMLIST", 0, endlst, tndlst, errmes);
    count(cpshap, 'y', 'n', &shcomp, nullptr, "CPSHAP");
    ssctl('y', mmncol, 1, cpshap, numcvc, cvcncp, mmncvc, 0, shcomp, mmlist, "MMLIST", 0, shlst, tshlst, errmes);
}

// Changes the caller's run settings in place. "approx" sets up one Euler solution and "accurate"
// puts the saved settings back; another value of which is an internal error.
void kxcppr(std::string_view which, std::int32_t cpstar, bool cpskac, solution_method& method, std::int32_t,
            std::int32_t& nmstsl, std::int32_t, vt::array1<std::int32_t>& mstsl, std::int32_t& nmstps,
            bool& extrap, bool& autacc, bool& svef, bool dsalls, bool wtalls, bool& dowr, bool& dods, bool dolev,
            bool usoebc, std::int32_t ksinta, std::string& errmes) {
    constexpr std::string_view name = "KXCPPR";
    vt_callinfo::scope ci(name);
    const std::string_view w = vt::trim_right(which);
    if (mstsl.size() < 3) mstsl.resize(3);
    if (w == "approx") {
        // The checks and the saving belong to the call with ksinta 1 only. The lines after this
        // block overwrite the same variables, so saving again on a later call could store the
        // Euler settings as if they were the user's.
        if (ksinta == 1) {
            if (usoebc) {
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                       "\\\\n %% Cannot use existing Equations and BCV file\\\\n   when model contains "
                                       "complementarities.");
                errmes = "E-Using old Eq/BCV not allowed with complementarities";
                termination::error_stop(name, errmes, termination::user_err_id);
                return;
            }
            if (!dolev) {
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                       "\\\\n %% You must calculate levels results \\\\n   when model contains "
                                       "complementarities.\\\\n  Remove \"levels results = no ;\" statement from CMF "
                                       "file.");
                errmes = "E-Ignoring levels results not allowed with complementarities";
                termination::error_stop(name, errmes, termination::user_err_id);
                return;
            }
            cpsaved::nmstp0 = nmstps;
            cpsaved::nstep = 0;
            // Adds the step counts of at most three solutions: 2, 4 and 6 give 12.
            for (std::int32_t k = 1; k <= std::min(nmstsl, 3); ++k) cpsaved::nstep += mstsl(k);
            cpsaved::extra0 = extrap;
            cpsaved::dowr0 = dowr;
            cpsaved::dods0 = dods;
        }
        method = solution_method::euler;
        nmstsl = 1;
        // With cpskac true, nmstps, dowr and dods keep the caller's values; only the method, the
        // step counts, autacc and extrap are changed.
        if (!cpskac) nmstps = 1;
        // A positive cpstar fixes the number of Euler steps; otherwise the saved total is used, 12
        // in the example of 2, 4 and 6 steps.
        mstsl(1) = cpstar > 0 ? cpstar : cpsaved::nstep;
        autacc = false;
        extrap = false;
        if (!cpskac) {
            // wtalls and dsalls keep the two output switches as they are during the approximate
            // run; without them the switches go off until "accurate" restores them.
            if (!wtalls) dowr = false;
            if (!dsalls) dods = false;
        }
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n ===> Beginning approximate complementarity run (",
                               std::to_string(mstsl(1)), "-step Euler).");
        return;
    }
    if (w == "accurate") {
        // The settings come back from two sources. The method, the solution and step counts and
        // autacc were stored by keep_user_run_settings; nmstps, extrap, dowr and dods were stored
        // by the first "approx" call.
        method = cpch1::meth0;
        nmstsl = cpin1::nmsts0;
        nmstps = cpsaved::nmstp0;
        // mstsl counts from 1 and the saved array from 0, hence the shift by one; no more than
        // three values are kept.
        for (std::int32_t k = 1; k <= std::min(cpin1::nmsts0, 3); ++k) mstsl(k) = cpin1::mstsl0[static_cast<std::size_t>(k - 1)];
        autacc = cplog4::autac0;
        extrap = cpsaved::extra0;
        dowr = cpsaved::dowr0;
        dods = cpsaved::dods0;
        // Not restored but forced off, whatever it was before the approximate run.
        svef = false;
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n ===> Beginning accurate complementarity calculation.\\\\n");
        return;
    }
    errmes = "E-Unexpected WHICH";
    termination::error_stop(name, errmes, termination::prog_err_id);
}

// Stores the settings that "accurate" later reads. It has to be called while they are still the
// user's, before an "approx" call replaces them.
void keep_user_run_settings(solution_method method, std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl,
                            bool simulating, bool autacc, std::string& errmes) {
    cpin1::nmsts0 = nmstsl;
    cpch1::meth0 = method;
    // Without a simulation the saved step counts keep their earlier contents, while the method,
    // the number of solutions and autacc are stored in either case.
    if (simulating) {
        cpin1::mstsl0.fill(0);
        // The smallest of the three limits keeps both arrays in range, and unused places stay 0:
        // two solutions with 4 and 8 steps are stored as 4, 8, 0.
        const std::int64_t n = std::min<std::int64_t>({nmstsl, 3, mstsl.size()});
        for (std::int32_t k = 1; k <= n; ++k) cpin1::mstsl0[static_cast<std::size_t>(k - 1)] = mstsl(k);
        vtwiacs("i", errmes);
    }
    cplog4::autac0 = autacc;
}
