// The main program of a generated model program: start-up and the end of the run. The set-up is in
// run_setup.cpp, the work of one pass in pass_work.cpp and the loops in run_loops.cpp; what they
// share in template_state.hpp; the simulation road of a model with equations in simulation/.
#include "programs/model_program.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "closure/kxanalpolclosure.hpp"
#include "closure/kxclospluszeros.hpp"
#include "closure/range_checks.hpp"
#include "closure/run_state.hpp"
#include "cmdfile/cmf_params.hpp"
#include "cmdfile/kx48or.hpp"
#include "cmdfile/kxmkow.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "cmdfile/newtl.hpp"
#include "cmdfile/newtr.hpp"
#include "cmdfile/newtrptlog.hpp"
#include "cmdfile/verbal_description.hpp"
#include "files/command_line.hpp"
#include "files/startup.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/kxmnz.hpp"
#include "memory/kxrun1.hpp"
#include "memory/memory_estimates.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/kxincf.hpp"
#include "platform/kernel.hpp"
#include "platform/run_signals.hpp"
#include "programs/program_blocks.hpp"
#include "programs/template_state.hpp"
#include "runfiles/data_file_names.hpp"
#include "runfiles/end_of_run.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/phase_changes.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runfiles/run_file_units.hpp"
#include "runfiles/work_file_claims.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_memprobe.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtrcon.hpp"
#include "simulation/accuracy.hpp"
#include "simulation/result_files.hpp"
#include "simulation/run_reports.hpp"
#include "sparselu/ma50_dense.hpp"
#include "tokens/cpu_per_action.hpp"

namespace {

// The program's first moment: the dynamic linker calls the executable's pre-initializers before
// the initializers of its shared libraries, and the BLAS starts its worker threads in its own. A
// stop signal that comes before the watcher starts then waits for it in every thread, instead of
// ending the process at once through a thread that has it unblocked.
void block_stop_signals_first(int, char**, char**) { run_signals::block_stop_signals(); }

[[gnu::used, gnu::section(".preinit_array")]] void (*block_stop_signals_entry)(int, char**, char**) =
    block_stop_signals_first;

}  // namespace

namespace model_program {

namespace frame {

// ---- start-up ----------------------------------------------------------------------------

void reset_settings() {
    vb::putcv_write_log_report = true;
    vb::pgmaxotherwordscommandline = max_other_words;
    e2wk::use2un = true;
    e2wk::e2kop = false;
    kxipfl();
    qrinc1::reset();
    program_blocks::reset_all();
    cinril::isinterpreting = kxbas1::isquorin;
    cplog1::reset();
    cplog1a::reset();
    cplog5::reset();
    cplog6::reset();
    cplog7::reset();
    cplog8::reset();
    kxincf::incflg = true;
    kxincf::incfrl = 0.0f;
    kxmkow::reset();
    kxmemwf::reset();
    kx48or::reset();
    kxslc2::reset();
    kxclospluszeros::reset();
    kxanalpolclosure::reset();
    verbal_description::reset();
    newtl::reset();
    newtr::reset();
    newtrptlog::reset();
    psimmod1::reset();
    kxdebg::reset();
    kxbas1::cmfparam.fill(std::string());
    kxbas1::cmfparamset.fill(false);
    kxbas1::lencmfparam.fill(0);
    cpu_per_action::reset();
}

// The run options chosen at the input choice carry over to the general run options.
void carry_options() {
    run_option_settings& o = R.opt;
    const kxcop_settings& c = R.cop;
    o.reqf = c.reqf;
    o.kzc1 = c.kzc1;
    o.kzc2 = c.kzc2;
    o.rcpu = c.rcpu;
    o.rupiv = c.rupiv;
    o.itref = c.itref;
    o.dsppw = c.dsppw;
    o.dsppl = c.dsppl;
    o.dspdec = c.dspdec;
    o.dsalls = c.dsalls;
    o.wtalls = c.wtalls;
    o.wtmo = c.wtmo;
    o.wrnens = c.wrnens;
    o.dspanp = c.dspanp;
    o.dspoim = c.dspoim;
    o.d1drow = c.d1drow;
    o.neltx = c.neltx;
    o.tneq = c.tneq;
    o.tnds = c.tnds;
    o.tnwr = c.tnwr;
    o.tnud = c.tnud;
    o.tnsm = c.tnsm;
    o.ceaa = c.ceaa;
    o.use48 = c.use48;
    o.tlogop = c.tlogop;
    o.tnas = c.tnas;
    o.usenwt = c.usenwt;
    o.suvfi = c.suvfi;
    o.ismastersetcommandline = R.cl.ismastersetcommandline;
    o.numberslavessetcommandline = R.cl.numberslavessetcommandline;
}

// A point where the run can stop for a signal (between phases and steps); what the signal
// watcher would clear away, were the run to stop elsewhere, is brought up to date first.
void safe_point() {
    termination::stop_if_interrupted();
    note_stop_leftovers();
}

void startup(const program_identity& id, int argc, char** argv) {
    std::string errmes;
    const std::vector<std::string> args(argv + 1, argv + argc);
    command_line::set_arguments(args);
    if (argc > 0 && argv[0] != nullptr) vtkern::set_started_as(argv[0]);
    sparselu::blas_single_thread();

    // Identity.
    kxbas1::iskxprog = true;
    kxbas1::isquorin = false;
    kxbas1::axsfil = std::string(id.base_name);
    kxbas1::axtfil = kxbas1::axsfil;

    vt_callinfo::init_callinfo(0.05f, false, 55, args);
    vt_callinfo::callinfo_push(program_label);

    reset_settings();
    R.id = &id;
    R.prognv = vt::pad(id.prognv, prognv_len);
    R.opt.sertab = true;
    R.opt.cprpsc = true;
    R.opt.cpstar = -1;
    R.opt.offer_csshm = true;
    R.opt.keepaddingrupivcmffile.clear();
    R.opt.modifypivotinfocmffile.clear();

    vtstrt(R.prognv, banner_year, 1, 0, routine, id.version, errmes);
    safe_point();

    bool tlogop = !(vb::logcml || vb::loncml);
    if (vb::pgmaxotherwordscommandline > max_other_words)
        stop("E-LocalDimOtherWords too small", termination::prog_err_id);

    R.cl.ondf = &R.files;
    read_program_options(kxbas1::isquorin, R.cl);

    if (debg(47)) {
        if (debg(148) && debg(100))
            say(" ** DEBG(100,148) set so get Rel 9 reuse of pivots strategy. **");
        else if (!debg(148) && !debg(100))
            say(" ** [Now using Release 10 reuse of pivots strategy.] **");
    }

    R.cop.tlogop = tlogop;
    kxcop("kx", R.cop, R.prognv, mmdebg, kxdebg::debg, errmes);
    carry_options();

    read_command_file(R.cop.iscmdf, R.cop.cmdfun, errmes);
    // Before the first work file named after the Command file is made.
    claim_root_work_files();
    safe_point();
    if (R.cop.usenwt || R.opt.usenwt) newtl::nwtask = newtl::nwtopt = true;
    vtrpt(R.isrpt, R.rptun, errmes);
    if (debg(95)) {
        float mb = 0.0f;
        vthmem("at the start", mb, errmes);
    }
    kxcexs(R.cop.iscmdf, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, R.nex,
           mmdebg, kxdebg::debg, errmes);

    qrinc1::dopre = true;
    qrinc1::prelim = false;
    qrinc1::didpre = false;
    // Set sizes, element names and subset sizes are all worked out at run time.
    qrinc1::runtcs = true;
    qrinc1::runtel = true;
    qrinc1::runtss = true;
    qrinc1::runtsz = true;

    kxoaxf("kx", kxbas1::axsfil, kxbas1::axtfil, kxun1::axsun, kxun1::axtun, kxlg1::axsop, kxlg1::axtop,
           R.cop.iscmdf, errmes);
    kxipnv("kx", R.prognv, kxun1::axtun, R.informative_prognv, errmes);

    // A log named on the command line is checked now that every file the run reads is known.
    run_file_guard::check_log("KXOPCF");
    if (R.cop.iscmdf) kxopcf("kx", R.opt, R.prognv, errmes);
    // "NWT = yes ;": Newton corrections asked for at the terminal on every step.
    newtl::nwtyes = R.opt.nwtyes;
    if (R.opt.nwtask) newtl::nwtask = true;
    kxbas1::usedoubleu = kxbas1::usedoublec;

    // Command-line requests.
    if (R.cl.transpose) {
        R.opt.ludecomposetranspose = true;
        say("[Will LU decompose transpose (command line)]");
    }
    if (R.cl.norepivot) {
        R.opt.rupiv = false;
        say("[Will not reuse pivots (command line)]");
    }
    if (R.cl.ma28) {
        R.opt.use48 = false;
        say("[Will use MA28 (command line)]");
    }
    if (R.cl.nosim) {
        R.opt.tnsm = true;
        say("[Not doing a simulation (command line)]");
    }
    if (R.opt.ludecomposetranspose && !R.opt.use48) {
        say("\\\\n %% Sorry. You cannot LU decompose the tranpose of the LHS Matrix\\\\n   when using the "
            "MA28 routines.");
        stop("E-Cannot LU decomp tranpose if using MA28", termination::user_err_id);
    }
    kxpf1::rcpu = R.opt.rcpu;
    kxpf1::rupiv = R.opt.rupiv;
    kxpf1::itref = R.opt.itref;
    kxpf1::wrnens = R.opt.wrnens;

    std::int32_t machf = 6;
    vtbnf1("machf", machf, errmes);
    R.opt.reqf = std::clamp(R.opt.reqf, 0, machf);

    const std::string kind = debg(184) ? "4b" : "ha";
    vb::programslfilewritetype = kind;
    vb::programenvfilewritetype = kind;
    vb::programeqfilewritetype = kind;

    // A servant leaves the displays at all steps to its master.
    if (mslave::isslave) {
        cplog1a::cpfstpasdoneaccrun = true;
        if (R.opt.dsalls) {
            R.opt.dsalls = false;
            say("\\\\n [This servant program will not do Displays at all steps\\\\n   though the master program will "
                "do so for steps it carries out.]");
            say(R.opt.wtalls ? " [However this program will do writes to the terminal\\\\n  for all steps it carries "
                               "out.]\\\\n"
                             : "");
        }
    }

    // A servant does no approximate complementarity run of its own.
    if (mslave::isslave) R.opt.cpalsc = false;
    R.pgdocpsim = !mslave::isslave && R.opt.cpalsc;
    R.runkind = mslave::ismaster ? "master " : mslave::isslave ? "servant" : "       ";

    vtsrnd(kxun1::axtun, R.opt.randst, errmes);
    vtcpu(R.cpu_start, errmes);
    vtielaps(R.start_year, R.start_day, R.start_seconds, errmes);
}

// ---- the end of the run ------------------------------------------------------------------

[[noreturn]] void end_of_run() {
    // A signal before the end stops the run; from here on the run ends as it would without one.
    termination::stop_if_interrupted();
    run_signals::ending();
    std::string errmes;  // the run's error text, handed on to kxcdfe, kxcmf and vtstop
    float now = 0.0f;
    vtcpu(now, errmes);
    if (kxpf1::rcpu)
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " [Total CPU is ",
                               m_str::str_from_re(now - R.cpu_start, "F12.2"), " seconds.]");
    // A simulation's Solution file and updated data files are written first: the updated ones
    // under their temporary names, like every new data file.
    if (R.sim && !kxpf1::abtsim) {
        simulation::write_solution_file(errmes);
        // A servant's updated values went to its master, which writes the updated files.
        if (!mslave::isslave && R.doud) simulation::write_updated_files(errmes);
        // The simulation has been completed: its extrapolation accuracy file is kept.
        kxlg1::kpslx = true;
    }
    // Everything written so far must reach its file (a write that fails is the run's write error);
    // the new files take their real names, all or none, only at the end of the stop, before its
    // closing line.
    termination::settle_writes(errmes);
    kxcdfe(kd::mmnfl, kd::numfl, kd::afn, kd::fltyp, kd::flfm, kd::afs, kd::fludst, kd::fltempcopy,
           kxrun1::rdun, kxrun1::lfnord, kxrun1::wrun, kxrun1::lfnowr, kxrun1::rdfsno, kxrun1::wrfsno,
           R.axs.extif, false, kxun1::uxun1, kxun1::uxun2, kxun1::uxun3, kxun1::uxun4, mmdebg, kxdebg::debg,
           errmes);
    if (!errmes.empty() && errmes[0] == 'E') run_file_guard::stop_new_files();
    const bool simulated = R.sim && !kxpf1::abtsim;
    if (simulated) simulation::nonzero_report(R.opt.use48, errmes);
    if (R.cop.svef || simulated) {
        if (R.isrpt) {
            for (const auto& [name, value] : {std::pair<const char*, std::int32_t>{"MINNZ = ", znnz2::minnz},
                                              {"MINNZ1 = ", znnz2::minnz1},
                                              {"MINNZ2 = ", znnz2::minnz2},
                                              {"NUMNWALNZ = ", kxmnz::numnwalnz},
                                              {"MMNZUSE = ", kxnzbg::mmnzbig},
                                              {"MMNZ1USE = ", kxnzbg::mmnz1big},
                                              {"MMNZ2USE = ", kxnzbg::mmnz2big}})
                vt_output::vt_to_out_2(vt_output::out_mode::file, R.rptun, name, m_str::str_from_int(value));
            if (vb::pgknowscputimes)
                vt_output::vt_to_out_2(vt_output::out_mode::file, R.rptun, "TotalCPUForReallocatesMA48 = ",
                                       m_str::str_from_int(static_cast<std::int32_t>(vb::totalcpuforreallocatesma48)));
        }
        kxtmem(kxrcw1::autacc, R.files.nsint, false, R.cop.svef, kxmnz::mmnz, kxmnz::mmnz1, kxmnz::mmnz2,
               kxnzbg::mmnzbig, kxnzbg::mmnz1big, kxnzbg::mmnz2big, R.opt.use48, kxnzbg::lhsnzbig, mmdebg,
               kxdebg::debg, errmes);
        say(" [The likely maximum memory used in this run has \\\\n   been reported earlier - search for "
            "\"most "
            "memory\".]\\\\n");
    }
    if (simulated && !mslave::isslave && (kxrcw1::autacc || R.files.nsint > 1))
        simulation::convergence_warnings(errmes);
    kxerwa(errmes);
    if (simulated) simulation::accuracy_reports(errmes);
    // A servant keeps its Solution files (in its work directory, which its master removes).
    if (mslave::isslave) kxlg1::kpsln = kxlg1::kpslx = true;
    if (debg(95)) {
        float mb = 0.0f;
        vthmem("at the end", mb, errmes);
    }
    kxcmf(R.axs.lowmem, R.axs.pgdoeq, R.axs.skpsmd, R.files.usoebc, R.axs.pgdsim, false, R.axs.pgdoud,
          R.axs.pgdods, kxpf1::abtsim, R.cop.iscmdf, kxbas1::eqsfil, kxbas1::dspfil, kxbas1::slnfil,
          R.files.method, R.cop.scpvoc, R.cop.svef, R.files.rdtun, R.files.rdtop, dolevl::dolev, R.nsubto,
          R.files.nsint, R.files.nmstsl, R.files.mstsl, R.axs.numcp, kxrcw1::autacc, errmes);
    if (simulated) simulation::closing_reports(kxpf1::wrnens, errmes);
    // A servant: the time its calculation took, from the start of its run.
    if (simulated && mslave::isslave && R.repmastservelapsed)
        vtrelaps("Elapsed time for servant to do this", " " + std::to_string(P.npass) + "-pass calculation is:", " ",
                 " ", R.start_year, R.start_day, R.start_seconds, errmes);
    termination::vtstop(errmes);
}

}  // namespace frame

void initial_range_checks(sequencer_args& a, std::string& errmes) {
    if (!(a.fstpas || psimmod1::postsimpass3) || *a.rangeflag != 0) return;
    bool ovok = true, contsi = true;
    // The range-test settings as the run holds them, of which a's codes are a copy for generated code.
    kxcaiv(a.kstepa, a.kmstsl, a.ksinta, a.autacc, psimmod1::postsimpass3, a.silen,
           static_cast<float>(a.minsil), frame::R.files.minsfl, kxrcw2::udrtst, kxrcw2::inrtst, ovok, contsi,
           errmes);
    *a.ovok = ovok ? 1 : 0;
    *a.contsi = contsi ? 1 : 0;
    *a.rangeflag = 1;
}

void kxprog(const program_identity& id, int argc, char** argv) {
    id.register_callbacks();
    // Before any thread starts, so that only the watcher takes the stop signals.
    run_signals::start();
    frame::startup(id, argc, argv);
    frame::setup();
    frame::run_loops();
    frame::end_of_run();
}

}  // namespace model_program
