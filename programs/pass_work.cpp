// The work of one pass of the main-program template: its statements, the post-simulation passes and
// the sizing after the preliminary pass (see template_state.hpp).
#include "programs/template_state.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "cmdfile/solution_method.hpp"
#include "datastatements/data_actions.hpp"
#include "datastatements/statement_selection.hpp"
#include "datastatements/updated_values.hpp"
#include "datastatements/value_dumps.hpp"
#include "extrastatements/extra_driver.hpp"
#include "files/close_position.hpp"
#include "headerarray/header_lookup.hpp"
#include "memory/allocation_moments.hpp"
#include "memory/coefficient_memory.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/kxmnz.hpp"
#include "memory/kxrun1.hpp"
#include "memory/memory_estimates.hpp"
#include "memory/model_sizes.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "memory/string_stores.hpp"
#include "modeltables/kxbas1.hpp"
#include "programs/program_blocks.hpp"
#include "runfiles/average_values.hpp"
#include "runfiles/coefficient_value_files.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/phase_changes.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vtrcon.hpp"
#include "simulation/accumulation.hpp"
#include "simulation/accuracy.hpp"
#include "simulation/levels_results.hpp"
#include "simulation/road_setup.hpp"
#include "simulation/servant_exchange.hpp"
#include "simulation/step_service.hpp"
#include "tokens/cpu_per_action.hpp"

namespace model_program::frame {

// ---- the work of one pass ----------------------------------------------------------------

void restore_seed() {
    const auto& o = kd::origseedvalues;
    if (o.size() > 0) vt_random::put_seed(std::vector<std::int32_t>(o.begin(), o.end()));
}

// Carries out the extra statements of the command file in the order of their records.
void extra_statements() {
    std::string errmes;
    vtrew(kxun1::exsun, errmes);
    for (;;) {
        std::string code, msg;
        std::int32_t igno = 0;
        const int ios = read_extra_record(kxun1::exsun, code, igno, msg);
        if (ios == -1) {
            vteofe(kxun1::exsun, errmes);
            stop("E-End of file on the extra statements file", termination::user_err_id);
        }
        if (ios != 0) {
            vtrerr(kxun1::exsun, ios, errmes);
            stop("E-Error reading the extra statements file", termination::user_err_id);
        }
        if (code == "dn") return;
        if (code == "ss" || code == "tr" || code == "st" || code == "rd" || code == "wr" || code == "ds") {
            const run_option_settings& o = R.opt;
            kxdeac("kx", kxun1::exsun, code, igno, kxrun1::calc1, P.fstpas, R.axs.pgdods, R.axs.pgdowr, 0.0f,
                   0, {}, R.axs.lowmem, kxrun1::rdun, kxrun1::wrun, kxrun1::dspun, kxun1::cwkun,
                   kxrun1::lfnord, kxrun1::lfnowr, kxrun1::lffowr, o.sertab, kxrun1::rdfsno, kxrun1::wrfsno,
                   o.dsppw, o.dsppl, o.dspdec, kxpf1::mmr, R.files.mmrdr, P.kstepa, P.npassa, P.ksint,
                   P.ksinta, R.files.nsint, o.dsalls, o.wtalls, o.wtmo, R.axs.ucshm, o.dspanp, o.dspoim,
                   o.d1drow, kxdspi::dspcpn, kxdspi::dspcln, o.neltx, R.lsactp, R.lsacno, o.suvfi, R.doud,
                   errmes);
        } else {
            stop("E-Unexpected ThisACTP on extra (EXS) file: " + code, termination::prog_err_id);
        }
    }
}

void sizing_after_preliminary_pass();

// Where the run is, for the data statements of the pass.
void share_run_state() {
    // With Newton's method the step of the run is the Euler step (its corrections share it).
    P.kstep = R.opt.usenwt && R.sim ? P.euler_step : P.kstepa;
    P.nsint = R.files.nsint;
    kxrun1::dowr = R.axs.pgdowr;
    kxrun1::wtmo = R.opt.wtmo;
    kxrun1::neltx = R.opt.neltx;
    kxdspi::dsppw = R.opt.dsppw;
    kxdspi::dsppl = R.opt.dsppl;
    kxdspi::dspdec = R.opt.dspdec;
    kxdspl::dspanp = R.opt.dspanp;
    kxdspl::dspoim = R.opt.dspoim;
    kxdspl::d1drow = R.opt.d1drow;
    qrinc1::rdtun = R.files.rdtun;
    qrinc1::rdtop = R.files.rdtop;
}

// The statements this pass carries out (doig) and the coefficients it needs (cscalc). The choice
// is made on the preliminary pass, the first full pass and the pass after it, then kept.
void choose_statements() {
    std::string errmes;
    const axs_contents& a = R.axs;
    const kxondf_args& f = R.files;
    // The coefficient-value files of post-simulation passes 1 and 3 take the values of every
    // coefficient of the part done (passes 1: the model's own, 3: the post-simulation ones).
    const bool value_files = f.wrcvl || f.wrudc || kxslc1::slcop;
    const bool alluc1 = (P.fstpas && (f.wrcvl || f.wrudc)) || (psimmod1::postsimpass1 && value_files);
    const bool alluc2 = psimmod1::postsimpass3 && value_files;
    kxrftd(debg(14) ? 1 : 0, kxun1::axtun, kxrcw2::inrtst, P.kstepa, P.kmstsl, P.ksint, a.pgdowr, a.pgdods,
           a.pgdoas, R.opt.wtalls, R.opt.dsalls, a.pgdsim, a.pgdoeq, false, f.usoebc, a.numigo, a.dodso,
           a.dowro, a.doaso, alluc1, alluc2, R.numucs, false, dolevl::dolev, errmes);
    // With Newton's method the choice is made again on every pass.
    if (!P.prelim && !P.fstpas && !R.opt.usenwt) R.doig_chosen_for_run = true;
}

// The model's statements through the generated sequencer, then the extra statements of the
// command file.
void run_statements(std::string& errmes) {
    vt_callinfo::scope ci(pass_label);
    sequencer_args sa;
    sa.sertab = R.opt.sertab ? 1 : 0;
    sa.fstpas = P.fstpas;
    sa.rangeflag = &R.rangeflag;
    sa.kstepa = P.kstepa;
    sa.kmstsl = P.kmstsl;
    sa.ksinta = P.ksinta;
    sa.autacc = kxrcw1::autacc;
    sa.silen = P.silen;
    sa.minsil = R.files.minsil;
    // The range-test settings as the codes of the contract with generated code.
    sa.minsfl = range_test_modes::code(R.files.minsfl);
    sa.udrtst = range_test_modes::code(kxrcw2::udrtst);
    sa.inrtst = range_test_modes::code(kxrcw2::inrtst);
    sa.ovok = &R.ovok;
    sa.contsi = &R.contsi;
    sa.axtun = kxun1::axtun;
    R.id->m00001(sa, errmes);
    if (R.exsuse) extra_statements();
}

// The statements of the pass begin: the statement file just after its "BCBC" record, and the
// processor time and time stamp of the pass.
struct pass_clock {
    float cpu = 0.0f;
    std::int32_t year = 0, day = 0, seconds = 0;
};

pass_clock start_pass(std::string& errmes) {
    posfil(kxun1::axsun, "BCBC", vb::tfilpb, errmes);
    if (kxrun1::rcpueachact) cpu_per_action::start_pass(errmes);
    pass_clock c;
    vtcpu(c.cpu, errmes);
    vtielaps(c.year, c.day, c.seconds, errmes);
    return c;
}

// The end of the pass's use of the data files, and its processor time.
void end_pass_files(const pass_clock& clock, std::string& errmes) {
    kxcdf('c', kd::mmnfl, kd::numfl, kd::afn, kd::afs, kd::flsm, kd::fltyp, kd::flfm, kd::fludst, kd::fludh1,
          kxrun1::rdun, kxrun1::lfnord, kxrun1::wrun, kxrun1::lfnowr, kxrun1::lffowr, kxrun1::rdfsno,
          kxrun1::wrfsno, R.axs.extif, R.axs.ucshm, mmdebg, kxdebg::debg, kxrcw1::autacc, true, P.ksint,
          R.files.nsint, errmes);
    if (kxrun1::rcpueachact) kxcpu1act("fm", 0.0, -1, 0, errmes);
    float now = 0.0f;
    vtcpu(now, errmes);
    if (kxpf1::rcpu) {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "[CPU for reads, formulas etc is ",
                               m_str::str_from_re(now - clock.cpu, "F12.2"), " seconds.]");
        vtrelaps("Elapsed time for reads, formulas etc is:", "", "", "", clock.year, clock.day, clock.seconds,
                 errmes);
    }
}

void postsim_pass_work();

// The Newton settings of a pass of a model with equations: an Euler step with the usual shocks
// ("u") or with a Newton correction added ("c"), and the number of corrections to follow it,
// which the calculation's passes now count; a pass that is one of those corrections takes no
// Euler step and solves for the Newton correction alone ("n").
void newton_settings() {
    std::string errmes;
    const bool correction = !P.prelim && P.corrections_due > 0;
    const bool isextp = R.sim && P.kmstsl > R.files.nmstsl;
    bool dostep = true;
    std::int32_t newtca = 0;
    kxnewt(isextp, !correction, dostep, R.opt.usenwt, P.newtan, newtca, P.kstepa, P.npassa, R.files.method,
           P.kmstsl, R.files.nmstsl, P.ksint, R.files.nsint, P.prelim, R.sim, errmes);
    if (correction) {
        --P.corrections_due;
    } else if (dostep && !P.prelim && R.opt.usenwt && R.sim) {
        ++P.euler_step;
        P.corrections_due = newtca;
    }
    P.npass = P.npassa;
}

void pass_work() {
    std::string errmes;
    if (psimmod1::postsimjob) {
        postsim_pass_work();
        return;
    }
    if (R.eqs) newton_settings();
    const bool first_subint = P.ksint == 1;
    // A servant's first calculation is its own: it starts the run as calculation 1 does.
    const std::int32_t first_calc = mslave::isslave ? mslave::thisslavekmstsl : 1;
    // A servant's first pass of its own calculation: the run's first step. In a later subinterval
    // it starts from the values its master found at the start of the subinterval.
    const bool servant_start = mslave::isslave && !P.prelim && P.kstepa == 1 && P.kmstsl == first_calc;
    // Updated values become the current ones from pass 2 of a calculation and from subinterval 2.
    if (!P.prelim && (P.kstepa >= 2 || P.ksint > 1) && !servant_start) kxutcall(errmes);
    if (servant_start && P.ksint > 1 && R.sim) simulation::servant_start_values(P.ksint, errmes);
    R.echo1 = P.prelim ? true : R.echall;
    qrinc1::echo1 = R.echo1;
    if (P.prelim || (P.kstepa == 1 && P.kmstsl == first_calc && first_subint)) restore_seed();
    vtsefo(R.echo1, errmes);

    // Versions of the actual file names read and written on this pass.
    if (P.kstepa <= 1)
        kxrun1::rdfsno = first_subint ? 1 : 8 + P.ksint % 2;
    else
        kxrun1::rdfsno = 3 + P.kstepa % 2;
    kxrun1::wrfsno = (P.kstepa == 1 && P.kmstsl == first_calc && !R.files.usoebc) ? 1 : 0;
    P.calc1 = P.kmstsl == first_calc;
    vtseha(R.echo1 ? "on" : "off", errmes);
    // A simulation starts each later calculation from the data read again; the extrapolation
    // round takes no statements.
    if (!P.prelim && P.kstepa == 1 && P.kmstsl > 1 && !R.sim) return;
    // A subinterval done again under automatic accuracy does not start the run again.
    P.fstpas = P.kstepa == 1 && P.kmstsl == first_calc && first_subint && P.ksinta == 1;
    share_run_state();
    if (R.eqs) {
        P.first_step = P.fstpas || servant_start;
        P.first_calc = first_calc;
        P.extrapolation = R.sim && P.kmstsl > R.files.nmstsl;
        if (!P.prelim && P.extrapolation) {
            simulation::extrapolate(errmes);
            if (!simulation::updated_values_in_range(range_test_modes::updated_kind::extrapolated))
                R.contsi = 0;
            return;
        }
        if (!P.prelim && P.kstepa == 1 && P.kmstsl > first_calc) simulation::start_later_calculation();
    }

    // A run that starts from an existing Equations file and SLC file takes its sets from the SLC
    // file on the preliminary pass, and the values of its first step from it on pass 1.
    if (P.prelim && R.sim && R.files.usoebc) {
        simulation::sets_from_slc_file(errmes);
        sizing_after_preliminary_pass();
        return;
    }
    // Statement choice: on the preliminary pass, the first full pass and the pass after it.
    if (!R.doig_chosen_for_run) choose_statements();
    if (P.fstpas && R.sim && R.files.usoebc) simulation::coefficients_from_slc_file(errmes);
    if (servant_start && R.sim) simulation::servant_first_step(mslave::thisslavekmstsl, errmes);

    const pass_clock clock = start_pass(errmes);

    // A servant takes its sets from its master's set file instead of the preliminary pass.
    if (P.prelim && mslave::isslave) {
        kxrssl(errmes);
        sizing_after_preliminary_pass();
        return;
    }
    run_statements(errmes);
    if (R.eqs && !P.prelim) simulation::check_pass(R.axs.pgdoeq, R.sim, P.fstpas);
    if (R.sim && !P.prelim) {
        simulation::after_step_pass();
        if (!simulation::updated_values_in_range(range_test_modes::updated_kind::updated)) R.contsi = 0;
    }

    end_pass_files(clock, errmes);
    // The coefficient values of the first full pass go to the CVL file.
    // A simulation keeps them on the SLC file, which a later run may use with the Equations file.
    if (P.fstpas && !mslave::isslave && (R.files.wrcvl || R.files.wrudc || (R.sim && kxslc1::slcop))) {
        kxwacv_args w;
        w.acttp = "slc";
        // The post-simulation passes complete the file: its set records then come last.
        w.stssact = psimmod1::dopostsimpass1 ? "notstss" : "all";
        w.fstpas = true;
        w.wrcvl = R.files.wrcvl;
        w.numucs = R.numucs;
        w.echo1 = qrinc1::echo1;
        w.numcp = 0;
        w.slcasc = false;
        w.kmstsl = P.kmstsl;
        w.axtun = kxun1::axtun;
        kxwacv(w, errmes);
    }
    if (kxrun1::dumpcuvallsteps) kxdcuvalls("cs", errmes);
    // After pass 1 of the first calculation of each subinterval (the SLC file complete after the
    // first) a master starts its servants.
    if (mslave::ismaster && R.sim && !P.prelim && P.kstepa == 1 && P.kmstsl == 1) simulation::start_servants(P.ksint, P.sistart, P.silen, R.files.slcfil, errmes);

    if (R.ovok == 0) {
        say("\\\\n Values of at least one coefficient are not in the required range.\\\\n (See the earlier "
            "message.)");
        stop("E-Coeff out of range", termination::user_err_id);
    }
    if (P.prelim) sizing_after_preliminary_pass();
}

// ---- the post-simulation passes ----------------------------------------------------------

// Before post-simulation pass 1: version 3 of the names of every file that is read is the file
// as the simulation leaves it: the updated version of an updated header-array file, the original
// of another header-array file, the last subinterval's intermediate version of a file of another
// kind; all are kept.
void postsim_file_versions() {
    const std::int32_t later = 8 + (std::max(R.files.nsint, 1) - 1) % 2;
    auto carry = [&](std::int32_t f, std::int32_t from) {
        if (f > kd::afn.rows() || f > kd::afs.rows() || from > kd::afn.width()) return;
        kd::afn(f, 3) = kd::afn(f, from);
        kd::afs(f, 3) = 'k';
    };
    for (std::int32_t f = 1; f <= kd::numfl; ++f) {
        if (!kd::flsm(f)) continue;
        const std::string typ(vt::trim(kd::fltyp(f)));
        if (!vt::equal_nocase(typ, "old") && !vt::equal_nocase(typ, "wuv")) continue;
        if (kd::flfm(f) == 'h')
            carry(f, kd::fludst(f) == 'y' ? 2 : 1);
        else
            carry(f, later);
    }
    if (kd::numfl + 1 <= kd::mmnfl) carry(kd::numfl + 1, later);
}

// After post-simulation passes 1 and 3: the post-simulation values of the coefficients go to the
// SLC file (completed after the last of these passes), the UDC file and the AVC file.
void postsim_value_files(std::string& errmes) {
    const bool p1 = psimmod1::postsimpass1, p3 = psimmod1::postsimpass3;
    if (!p1 && !p3) return;
    const kxondf_args& f = R.files;
    const bool slc = kxslc1::slcop;
    if (!slc && !f.wrcvl && !f.wrudc) return;
    auto call = [&](std::string_view acttp, std::string_view action) {
        kxwacv_args w;
        w.acttp = std::string(acttp);
        w.stssact = std::string(action);
        w.udcun = f.udcun;
        w.udcfil = f.udcfil;
        w.avcun = f.avcun;
        w.fstpas = false;
        w.wrcvl = f.wrcvl;
        w.numucs = R.numucs;
        w.echo1 = qrinc1::echo1;
        w.kmstsl = P.kmstsl;
        w.axtun = kxun1::axtun;
        kxwacv(w, errmes);
    };
    const std::string_view udc_action = p3 ? "juststss" : (psimmod1::dopostsimpass2 ? "notstss" : "all");
    if (slc || f.wrcvl)
        call("slc", p3 ? "juststss" : (psimmod1::dopostsimpass3 ? "none" : "juststss"));
    else
        call("udc", udc_action);
    if ((slc || f.wrcvl) && f.wrudc) call("udc", udc_action);
    if (f.wravc) call("avc", udc_action);
    if (f.wravc && (p3 || !psimmod1::dopostsimpass3)) {
        kxwavc_args v;
        v.udcfil = f.udcfil;
        v.avcun = f.avcun;
        v.slcfil = f.slcfil;
        v.numucs = R.numucs;
        kxwavc(v, errmes);
    }
}

// After post-simulation pass 2, which fixed the post-simulation sets: the memory of the
// post-simulation coefficients.
void postsim_sizing(std::string& errmes) {
    if (kxmemwf::csshm) kxdaac(errmes);
    kxapr1(false, qrinc1::didpre, errmes);
    psimmod2::allchcsmemps("d", psimmod2::tpchcsmemps, errmes);
}

// One post-simulation pass: pass 1 carries out the reads and formulas from the updated data,
// pass 2 the post-simulation sets, subsets and mappings, pass 3 every post-simulation statement.
void postsim_pass_work() {
    std::string errmes;
    const bool p1 = psimmod1::postsimpass1, p2 = psimmod1::postsimpass2, p3 = psimmod1::postsimpass3;
    if (p1)
        say("\\\\n [On this pass, do all reads and formulas, starting from the updated data.\\\\n  This finds the "
            "post-simulation values of all Coefficients.]\\\\n");
    else if (p2)
        say("\\\\n [On this pass, do all sets, subsets and mappings\\\\n  defined in the PostSim part of the KDL "
            "file.]\\\\n");
    else
        say("\\\\n [On this pass, carry out all actions (reads, formulas, writes etc)\\\\n  in the PostSim part of the "
            "KDL file.]\\\\n");
    if (p1) kxutcall(errmes);
    R.echo1 = true;
    qrinc1::echo1 = true;
    // Passes 2 and 3 draw the same random numbers.
    if (p2) vtsrnd(kxun1::axtun, R.opt.randst, errmes);
    if (p2 || p3) restore_seed();
    vtsefo(R.echo1, errmes);
    if (p1) postsim_file_versions();
    kxrun1::rdfsno = p1 ? 3 : 1;
    kxrun1::wrfsno = p2 || p3 ? 1 : 0;
    P.calc1 = true;
    P.fstpas = false;
    vtseha("on", errmes);
    share_run_state();
    P.extrapolation = false;
    // The choice of statements is made again on every post-simulation pass.
    choose_statements();
    const pass_clock clock = start_pass(errmes);
    run_statements(errmes);
    simulation::check_pass(R.axs.pgdoeq, R.axs.pgdsim, false);
    end_pass_files(clock, errmes);
    postsim_value_files(errmes);
    if (kxrun1::dumpcuvallsteps) {
        kxdcuvalls("cs", errmes);
        if (p3) kxdcuvalls("vc", errmes);
    }
    if (R.ovok == 0) {
        say("\\\\n Values of at least one coefficient are not in the required range.\\\\n (See the earlier "
            "message.)");
        stop("E-Coeff out of range", termination::user_err_id);
    }
    if (p2) postsim_sizing(errmes);
}

// ---- sizing after the preliminary pass ---------------------------------------------------

void sizing_after_preliminary_pass() {
    std::string errmes;
    if (kxmemwf::csshm) kxdaac(errmes);
    kxapr1(qrinc1::prelim, qrinc1::didpre, errmes);
    if (R.eqs) simulation::size_after_preliminary_pass(errmes);
    if (dolevl::dolev) levels::size_after_preliminary_pass(errmes);
    std::int32_t xmnrow = 0, xmncol = 0, xmcomp = 0;
    double xmnrowd = 0.0, xmncold = 0.0, xmcompd = 0.0;
    kxapr2("kx", false, false, xmnrow, xmncol, xmcomp, xmnrowd, xmncold, xmcompd, errmes);
    if (R.eqs) {
        // The simulation arrays hold the rows and columns of the equation matrix (a run that does
        // not simulate writes it to the Equations file).
        xmnrow = qrinc1::totrow;
        xmncol = qrinc1::totcol;
        xmcomp = 1;
        for (std::int32_t v = 1; v <= kd::numvc; ++v) xmcomp = std::max(xmcomp, kd::ncp(v));
        xmnrowd = xmnrow;
        xmncold = xmncol;
        xmcompd = xmcomp;
    }
    memory_totals totals;
    kxapr3("kx", false, R.axs.ucshm, xmnrow, totals, errmes);
    kd::setupvcwkst(errmes);
    if (qrinc1::dopre) {
        kxmem1("kx", false, false, false, R.files.scaleq, qrinc5::tlval, xmncol, xmnrow, xmcomp,
               qrinc5::newterr_dim, xmnrowd, xmncold, xmcompd, static_cast<std::int32_t>(totals.tpucmi8),
               static_cast<std::int32_t>(totals.xsmresi8), totals.xbncol,
               static_cast<std::int32_t>(totals.xrcow), totals.xmcndr, qrinc5::mmsbt, R.files.nsint,
               kxrcw1::autacc, R.files.nmstsl, errmes);
        const axs_contents& a = R.axs;
        kxmem2("kx", false, false, kd::tcsmvc, kd::numig, kd::tcsrig, kd::numst, kd::numss, kd::numcs,
               kd::ncsstn, kd::numwr, kd::numrd, kd::numfl, kd::numvc, kd::nvcstn, kd::numeq, kd::neqstn,
               qrinc1::numcvc, qrinc1::numbvc, a.xcvcsn, a.xbvcsn, qrinc1b::dmmtog, a.mxqrrs, a.mxqris,
               a.mxqrlg, a.mxqrop, a.mxqrin, a.mxqrrc, a.mxqric, mmdebg, kxdebg::debg, errmes);
    }
    vt_moments::after_prelim ap;
    ap.runtcs = qrinc1::runtcs;
    ap.xmnrow = xmnrow;
    ap.xmncol = xmncol;
    ap.xmcomp = xmcomp;
    ap.mmnrow = R.eqs ? xmnrow : 1;
    ap.has_equations = R.eqs;
    ap.simulating = ap.shocks = ap.closure_statements = R.sim;
    // The results: the columns and the components of the backsolved variables (the variable
    // work store's layout).
    ap.xbncol = R.eqs ? std::max(xmncol, kd::vcwkst(kd::numvc + 1) - 1) : 0;
    ap.scaleq = R.files.scaleq;
    // The leapfrog methods keep the last solution of each slot (LSTSOL) and a work array of the
    // largest updated coefficient (RCOW).
    ap.method = R.files.method;
    ap.xrcow = static_cast<std::int32_t>(totals.xrcow);
    ap.delnewtl = delnewtl::delnewtl[0];
    ap.tpchcsmem = qrinc4::tpchcsmem;
    ap.totucmem = 1;
    vt_moments::after_preliminary_pass(ap, errmes);
    if (!kxbas1::datamaniplowmem && !kxbas1::datamanipminmem) kxalanpc(errmes);
    // The interpreter's stacks, when the model has them, take the size of the largest set.
    if (read_char_header("SVFM") == 'y') kxchmmtog(errmes);
    if (R.sim && R.files.usoebc) simulation::check_equations_file(errmes);
    kxtmem(kxrcw1::autacc, R.files.nsint, false, R.cop.svef, kxmnz::mmnz, kxmnz::mmnz1, kxmnz::mmnz2,
           kxnzbg::mmnzbig, kxnzbg::mmnz1big, kxnzbg::mmnz2big, R.opt.use48, kxnzbg::lhsnzbig, mmdebg,
           kxdebg::debg, errmes);
}

}  // namespace model_program::frame
