// What the run can do, the consistency of the run options, and the start sizes of the LU
// storage.
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/kx48or.hpp"
#include "cmdfile/run_options.hpp"
#include "memory/kxmemwf.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

// Settles what a run will do and refuses combinations of options that cannot work together. kxpop
// masks the program's actions with the user's switches, kdcdpd lists the actions whose counts it
// is handed, kxcaa tests automatic accuracy against the other options, and kxsnz works out start
// sizes from the "start with" statements. The functions keep no state between calls: results go
// back through reference arguments. Failures put a text in errmes and go to
// termination::error_stop, with a class that separates program errors from user errors.
void kdcdpd(std::int32_t unit, std::int32_t neqpg, std::int32_t tnumce, std::int32_t numeq, std::int32_t ndspg,
            std::int32_t nwrpg, std::int32_t naspg, std::int32_t ntrpg, bool skpsmd, bool pgdsim, bool nacfat,
            std::string& errmes) {
    vt_callinfo::scope ci("KDCDPD");
    auto line = [&](const std::string& text) {
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, unit,
                               str(vt::trim_right(vt::pad(text, 78))));
    };
    // Records whether at least one line was printed; the "no actions" report at the end depends on
    // it, so a new kind of action must set it too.
    bool any = false;
    if (skpsmd && neqpg > 0) {
        // With numeq 80 and tnumce 100 the condensed-system wording is chosen; equal counts give
        // the plain one.
        line(numeq == tnumce ? "     o can create the Equations file"
                             : "     o can create the Equations file (for the condensed system)");
        any = true;
    }
    // Equations without skpsmd are a program error, not a user error, and the return comes before
    // the other actions are listed.
    if (neqpg > 0 && !skpsmd) {
        errmes = "E-SKPSMD problem";
        termination::error_stop("KDCDPD", errmes, termination::prog_err_id);
        return;
    }
    const std::pair<std::int32_t, std::pair<const char*, const char*>> counts[] = {
        {ndspg, {"     o can produce ", " DISPLAYs"}},
        {nwrpg, {"     o can carry out ", " WRITEs"}},
        {naspg, {"     o can check ", " ASSERTIONs"}},
        {ntrpg, {"     o can carry out ", " TRANSFERs"}},
    };
    // Zero counts print nothing. For example, nwrpg = 3 gives "o can carry out 3 WRITEs".
    for (const auto& [n, text] : counts) {
        if (n <= 0) continue;
        line(text.first + std::to_string(n) + text.second);
        any = true;
    }
    if (pgdsim) {
        line("     o can carry out multi-step simulations");
        any = true;
    }
    if (any) return;
    line("     o can carry out no actions (as yet)");
    // Without nacfat, having nothing to do is only reported; with it the run ends as a user error.
    if (!nacfat) return;
    vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, unit,
                           str("\\\\n %% Stopping because are no actions to carry out."));
    errmes = "E-No actions to carry out";
    termination::error_stop("KDCDPD", errmes, termination::user_err_id);
}

// The counts are added to, not replaced, so they must hold a meaningful value on entry, and a
// second call would add the difference again. With ndspg = 2, numds = 5 and numdso = 1 the result
// is 6. A "no" switch overrides this and sets both the count and its flag to zero.
void kxpop(program_actions& a, bool tneq, bool tnds, bool tnwr, bool tnsm, bool tnud, bool tnas, char ceaa,
           std::string& errmes) {
    vt_callinfo::scope ci("KXPOP");
    if (tnds) {
        a.pgdods = false;
        a.ndspg = 0;
    } else {
        a.ndspg += a.numds - a.numdso;
        a.pgdods = a.ndspg > 0;
    }
    if (tnwr) {
        a.pgdowr = false;
        a.nwrpg = 0;
    } else {
        a.nwrpg += a.numwr - a.numwro;
        // Transfers alone are enough to keep pgdowr set, even when nwrpg is 0, but only in this
        // branch: tnwr clears it whatever numtr is.
        a.pgdowr = a.nwrpg > 0 || a.numtr > 0;
    }
    if (tnas) {
        a.pgdoas = false;
        a.naspg = 0;
    } else {
        a.naspg += a.numas - a.numaso;
        a.pgdoas = a.naspg > 0;
    }
    // Simulation and updates both depend on equations, so losing the equations clears all four
    // flags. Within this branch pgdoud stays true when only tnud is set; it is doud that says
    // whether updates will really be done.
    if (a.pgdoeq && !tneq) {
        a.pgdsim = a.pgdsim && !tnsm;
        if (a.pgdoud && !tnsm) {
            a.doud = !tnud;
        } else {
            a.pgdoud = false;
            a.doud = false;
        }
    } else {
        a.pgdoeq = a.pgdsim = a.pgdoud = a.doud = false;
    }
    // pgdsim has already been masked above, so this tests a simulation that will really run. The
    // default echo differs: if ceaa is neither 'y' nor 'n', echall becomes false with a simulation
    // and true without one.
    if (a.pgdsim) {
        a.echall = ceaa == 'y';
        // This must come after doud is settled, since a "nud = yes" statement shows up here only
        // as doud being false.
        if (a.pgdocp && !a.doud) {
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str("\\\\n %% You must do final updates for models containing Complementarity "
                                       "statements.\\\\n   [Remove \"nud = yes ;\" from your Command file if it is "
                                       "there.]"));
            errmes = "E-Must do final updates when are complementarities";
            termination::error_stop("KXPOP", errmes, termination::user_err_id);
        }
    } else {
        a.echall = ceaa != 'n';
        if (a.pgdoeq) a.svef = true;
    }
}

// Tests the options that rule out automatic accuracy, in a fixed order, and reports only the first
// conflict found. With both usenwt and lowmem set, the user sees just the Newton message. To pass,
// doud must be true and sup and ssl must both be 'n'.
void kxcaa(bool usenwt, bool lowmem, bool scshm, bool ndewk, bool ucshm, bool doud, char sup, char ssl,
           std::string& errmes) {
    vt_callinfo::scope ci("KXCAA");
    auto refuse = [&](const char* why, const char* text) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(why));
        errmes = text;
        termination::error_stop("KXCAA", errmes, termination::user_err_id);
    };
    if (usenwt) {
        refuse("\\\\n %% Automatic accuracy cannot be used with Newton's method.", "E-Aut acc and Newton incompatible");
    } else if (lowmem || scshm || ndewk || ucshm) {
        refuse("\\\\n %% Automatic accuracy cannot be used with \\\\n low memory options LMC,ECS,SCS,UCS.",
               "E-Aut acc and low memory options incompatible");
    } else if (!doud) {
        refuse("\\\\n %% Automatic accuracy cannot be used when not doing final updates.",
               "E-Aut acc and NUD incompatible");
    } else if (sup != 'n' || ssl != 'n') {
        refuse("\\\\n %% Automatic accuracy cannot be used when SUP or SSL are selected.",
               "E-Aut acc and SUP,SSL incompatible");
    }
}

// Gives the three start sizes, where -1 means that no size was set. The caller must be "kx", "qr"
// or "zn" after trailing blanks are trimmed; "zn" does not look for MMNZ2.
void kxsnz(std::string_view caller, bool use48, std::int32_t& stmnz, std::int32_t& stmnz1, std::int32_t& stmnz2,
           std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm, vt::array1<std::int32_t>& cmst,
           const vt::array1<std::int32_t>& cmen, std::int32_t ncm, std::string& errmes) {
    vt_callinfo::scope ci("KXSNZ");
    const std::string_view who = vt::trim_right(caller);
    if (who != "kx" && who != "qr" && who != "zn") {
        errmes = "E-Unexpected CALLER: " + std::string(who);
        termination::error_stop("KXSNZ", errmes, termination::prog_err_id);
        return;
    }
    stmnz = stmnz1 = stmnz2 = -1;
    // Without a command file the function leaves here with all three sizes at -1.
    bool iscmdf = false;
    vtcmdf(iscmdf, errmes);
    if (!iscmdf) return;
    std::string c;
    float r = 0;
    bool given2 = false, given1 = false, given = false;
    if (who != "zn") cmpsc("start with MMNZ2 =", "i", 5, given2, c, stmnz2, r, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
    if (!given2) stmnz2 = -1;
    cmpsc("start with MMNZ1 =", "i", 5, given1, c, stmnz1, r, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
    if (!given1) stmnz1 = -1;
    std::int32_t n = -1;
    cmpsc("start with MMNZ =", "i", 5, given, c, n, r, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
    // MMNZ is also a lower limit for MMNZ1: MMNZ = 1000 with MMNZ1 = 500 makes both 1000.
    if (given) {
        stmnz = n;
        stmnz1 = std::max(stmnz1, n);
    }
    // Sizes that were not given are filled in from the others. With only MMNZ1 = 800 and MA48,
    // stmnz2 copies stmnz while that is still -1, and only later does stmnz rise to 800. Filling
    // stmnz2 after that step would give 800 instead.
    if (given || given1 || given2) {
        // The order of these steps matters (see the start sizes with only MMNZ1 and MA48).
        if (!given2) stmnz2 = use48 ? stmnz : stmnz1;
        if (kx48or::use48orig) {
            if (given2)
                vt_output::vt_to_out_1(
                    vt_output::out_mode::terminal, 0,
                    str("\\\\n(Ignoring \"start with mmnz2\" statement since are using original MA48 routines.)"));
            // Replaces MMNZ2 whether or not it was given, so the same example ends with 800 here.
            stmnz2 = std::max(stmnz, stmnz1);
        }
        if (use48) {
            stmnz = stmnz1 = std::max(stmnz, stmnz1);
        } else {
            // MMNZ is left alone on this route: MMNZ1 = 500 with MMNZ2 = 700 gives 700 for both
            // and keeps stmnz at -1.
            stmnz1 = stmnz2 = std::max(stmnz1, stmnz2);
        }
        using m_str::str_from_int;
        if (who == "zn") {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                   "\\\\n (Starting with MMNZ=", str_from_int(stmnz),
                                   ", MMNZ1=", str_from_int(stmnz1), ".)");
        } else {
            vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0,
                                   kxmemwf::nzshm ? "\\\\n (Will start with MMNZ=" : "\\\\n (Starting with MMNZ=",
                                   str_from_int(stmnz), ", MMNZ1=", str_from_int(stmnz1), ", MMNZ2=",
                                   str_from_int(stmnz2), ".)");
        }
    }
    // Any other "start with" statement.
    std::int32_t k = 0;
    // This search uses the bare key, so it must follow the look-ups of the three known statements;
    // k stays 0 when nothing else is found.
    cmgnck("start with", k, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
    if (k == 0) return;
    const std::int32_t s = -cmst(k);
    cmsep("sm", mmcm, k, cmst, cmen, mmcmch, s, cmch, errmes);
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str("\\\\n Unexpected statement."));
    errmes = "E-Unexpected \"start with\" statement";
    termination::error_stop("KXSNZ", errmes, termination::user_err_id);
}
