// The main program of a generated model program: start-up, set-up from the model tables, the
// subinterval, calculation and pass loops, the work of one pass, the sizing after the preliminary
// pass and the end of the run. Models with equations reach branches that need the linear
// solution; these programs run data-processing models and stop with a clear error on the others.
#include "programs/model_program.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "closure/end_of_run.hpp"
#include "closure/kxanalpolclosure.hpp"
#include "closure/kxclospluszeros.hpp"
#include "closure/range_checks.hpp"
#include "closure/solution_records.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cmf_params.hpp"
#include "cmdfile/complementarity_settings.hpp"
#include "cmdfile/cplog.hpp"
#include "cmdfile/file_settings.hpp"
#include "cmdfile/input_choice.hpp"
#include "cmdfile/kx48or.hpp"
#include "cmdfile/kxmkow.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "cmdfile/kxstmnz.hpp"
#include "cmdfile/newtl.hpp"
#include "cmdfile/newtr.hpp"
#include "cmdfile/newtrptlog.hpp"
#include "cmdfile/run_options.hpp"
#include "cmdfile/solution_method.hpp"
#include "cmdfile/verbal_description.hpp"
#include "cmdfile/vtcm.hpp"
#include "datastatements/data_actions.hpp"
#include "datastatements/statement_selection.hpp"
#include "datastatements/updated_values.hpp"
#include "datastatements/value_dumps.hpp"
#include "extrastatements/extra_driver.hpp"
#include "files/close_position.hpp"
#include "files/command_line.hpp"
#include "files/kxdebg.hpp"
#include "files/log_report.hpp"
#include "files/prompted_input.hpp"
#include "files/startup.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/allocation_moments.hpp"
#include "memory/coefficient_memory.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/kxmnz.hpp"
#include "memory/kxrun1.hpp"
#include "memory/memory_estimates.hpp"
#include "memory/model_sizes.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "memory/run_position.hpp"
#include "memory/sim_stores.hpp"
#include "memory/string_stores.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/kxincf.hpp"
#include "modeltables/set_expressions.hpp"
#include "platform/kernel.hpp"
#include "platform/record_io.hpp"
#include "platform/run_signals.hpp"
#include "cmdfile/command_options.hpp"
#include "programs/data_module.hpp"
#include "programs/program_blocks.hpp"
#include "closure/run_state.hpp"
#include "runfiles/average_values.hpp"
#include "runfiles/coefficient_value_files.hpp"
#include "runfiles/data_file_names.hpp"
#include "runfiles/end_of_run.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "runfiles/phase_changes.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runfiles/run_file_units.hpp"
#include "runfiles/work_file_claims.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_memprobe.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "simulation/accumulation.hpp"
#include "simulation/accuracy.hpp"
#include "simulation/levels_results.hpp"
#include "simulation/result_files.hpp"
#include "simulation/road.hpp"
#include "simulation/road_setup.hpp"
#include "simulation/run_reports.hpp"
#include "simulation/servant_exchange.hpp"
#include "simulation/step_service.hpp"
#include "sparselu/ma50_dense.hpp"
#include "tokens/cpu_per_action.hpp"

namespace model_program {

namespace {

namespace vb = vtbas1_variables;
namespace kd = kdkxcom1;

constexpr std::string_view routine = "KXPROG";
constexpr std::string_view program_label = "KX_PROGRAM";
constexpr std::string_view pass_label = "read_formula_write";
constexpr std::int32_t max_other_words = 15;
constexpr std::int32_t aux_version = 62;
constexpr std::int32_t mmdebg = 400;

bool debg(std::int32_t n) {
    return kxdebg::debg(n) != 0;
}

using vt_output::say;

[[noreturn]] void stop(std::string errmes, std::int32_t cls) {
    stop_program(std::move(errmes), cls);
}

std::int32_t at_least1(std::int32_t n) {
    return std::max(n, 1);
}

// The main program's own settings: the run options it chose, the counts of the command file's
// extra statements, the counters of the loops and the local switches of the passes.
struct run_state {
    const program_identity* id = nullptr;
    std::string prognv;  // 70 characters
    command_line_overrides cl;
    kxcop_settings cop;
    run_option_settings opt;
    extra_statement_counts nex;
    axs_contents axs;
    bool isrpt = false;
    std::int32_t rptun = 0;
    std::string informative_prognv;
    std::string datext;
    std::int32_t numucs = 0;
    bool exsuse = false;
    bool pgdocpsim = false;
    bool echall = false;         // echo all activity
    bool doud = false;           // updated data are written
    bool eqs = false;            // the model has equations (its tables are sized for them)
    bool sim = false;            // the model has equations and the run simulates
    bool run_simulates = false;  // the run options leave the simulation on (not -nosim)
    bool model_pgdsim = false;   // the program can simulate (as the statement file says)
    bool run_doud = false;       // the run options leave the updated data on (not "nud = yes")
    std::string runkind;
    float cpu_start = 0.0f;
    std::int32_t start_year = 0, start_day = 0, start_seconds = 0;
    // Solution and file settings.
    kxondf_args files;
    bool doclos = false, doshck = false, isfnlv = false;
    std::int32_t nsubto = 0;
    // Where the run is: the run's one position (memory/run_position.hpp), P below.
    bool repmastservelapsed = true;  // a master reports its elapsed times (kxmwsf may clear it)
    std::int32_t calc_year = 0, calc_day = 0, calc_seconds = 0;  // stamp of pass 1 of the calculation
    // Processor time and stamp at the head of the calculation.
    float calc_cpu = 0.0f;
    std::int32_t head_year = 0, head_day = 0, head_seconds = 0;
    bool echo1 = false;
    std::int32_t rangeflag = 0, ovok = 1, contsi = 0;
    // A master: a servant stopped in this subinterval (its coefficients went out of range), which is
    // then done again.
    bool servant_stopped = false;
    // A servant: its job (the subinterval it does and the fractions of the simulation).
    kxrjsl_result job;
    // The read and write units of the data files, what is open on them and which versions of the
    // actual names are read and written are kxrun1's, shared with the data statements.
    bool doig_chosen_for_run = false;
    // The last data action of the extra statements (its kind and number).
    std::string lsactp = "??";
    std::int32_t lsacno = 0;
};

run_state R;
// The run's one position, which the template moves and the library and the simulation road read.
run_position::position& P = run_position::current;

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

// ---- set-up from the model tables -----------------------------------------------------------

std::int32_t read_int_header(std::string_view header) {
    std::string lname, errmes;
    vt::array1<std::int32_t> v(1, 0);
    getimc(kxun1::axtun, header, v, 1, 1, 1, 1, lname, errmes);
    return v(1);
}

char read_char_header(std::string_view header) {
    std::string lname;
    vt::array1<std::string> v(1, std::string());
    getcvc(kxun1::axtun, header, v, 1, 1, 1, 1, lname, lname);
    return v(1).empty() ? ' ' : v(1)[0];
}

void allocate_tables() {
    std::string errmes;
    const axs_contents& a = R.axs;
    const extra_statement_counts& x = R.nex;
    const std::int32_t e = 7 * (x.nexds + x.nexwr) + (debg(165) ? 0 : 50);
    qrinc1::allcmv(at_least1(a.tcsmvc), errmes);
    // The subsets that long set expressions of xset statements imply come on top of the margin.
    kd::allig(at_least1(a.numig + x.nexig + x.nexssexp + 2 * e), errmes);
    kd::allfm(at_least1(a.numfm), errmes);
    qrinc5::allin(at_least1(a.numin), errmes);
    kd::allrig(at_least1(a.tcsrig + 2 * (x.nexst + e) + x.nexwr + x.nexds), errmes);
    kd::allst("p", at_least1(a.numst + x.nexst + e), errmes);
    kxbas1::kxantermssetexp(kd::mmnst, errmes);
    kxbas1::kxanumsetsingleton(kd::mmnst, errmes);
    kd::allss("p", at_least1(a.numss + x.nexss + x.nexssexp + e), errmes);
    kd::allcs(at_least1(a.numcs), errmes);
    qrinc1::allcss(at_least1(a.ncsstn), errmes);
    kd::kxalwr(at_least1(a.numwr + x.nexwr), errmes);
    kd::alltr(at_least1(a.numtr + x.nextr), errmes);
    kd::kxalrd(at_least1(a.numrd), errmes);
    kd::kxalds(at_least1(a.numds + x.nexds), errmes);
    kd::allfl(at_least1(a.numfl + x.nexfl + 3), errmes);
    // Without equations the variable and equation tables have one row each.
    kd::allvc(R.eqs ? at_least1(a.numvc) : 1, errmes);
    qrinc1::allvcs(R.eqs ? at_least1(a.nvcstn) : 1, errmes);
    kd::alleq(R.eqs ? at_least1(a.numeq) : 1, errmes);
    kd::alleqs(R.eqs ? at_least1(a.neqstn) : 1, errmes);
    qrinc1::alloccinfo(R.eqs ? at_least1(a.topeqoccinfo) : 1, R.eqs ? at_least1(a.topvcoccinfo) : 1, errmes);
    qrinc1::allcvc(R.eqs ? at_least1(a.numcvc) : 1, errmes);
    qrinc1::allbvc(at_least1(a.numbvc), errmes);
    qrinc1::allcvs(a.pgdsim ? at_least1(a.xcvcsn) : 1, errmes);
    qrinc1::allbvs(a.pgdsim ? at_least1(a.xbvcsn) : 1, errmes);
    qrcomp::kxalcp("p", at_least1(a.numcp), errmes);
}

// Names every logical data file, opens the data files and checks the display file against them.
void open_data_files() {
    std::string errmes;
    kxoadf_args o;
    o.mmnfl = kd::mmnfl;
    o.numfl = kd::numfl;
    o.axtun = kxun1::axtun;
    o.pgdoud = R.axs.pgdoud;
    o.doud = R.doud;
    o.pgdowr = R.axs.pgdowr;
    o.pgdsim = R.axs.pgdsim;
    o.usoebc = R.files.usoebc;
    o.nmstsl = R.files.nmstsl;
    o.mstsl = R.files.mstsl;
    o.method = R.files.method;
    o.prognv = R.prognv;
    o.extuf = R.axs.extuf;
    o.extif = R.axs.extif;
    o.nsint = R.files.nsint;
    o.autacc = kxrcw1::autacc;
    o.ucshm = R.axs.ucshm;
    o.suvfi = R.opt.suvfi;
    o.anyinu = R.axs.anyinu;
    kxoadf(o, errmes);
    kxrun1::rdun = o.rdun;
    kxrun1::wrun = o.wrun;
    kxrun1::lfnord = o.lfnord;
    kxrun1::lfnowr = o.lfnowr;
    kxrun1::lffowr = o.lffowr;
    kxntds(kd::mmnfl, kd::numfl, kd::afn, kd::fllnam, kd::fltyp, kxlg1::dspop, kxbas1::dspfil, R.files.ldspf,
           errmes);
}

// Post-simulation statements (instruction groups of the POSTSIM part): they are done after a
// simulation, from its updated data; a run that cannot simulate or does not, ignores them with a
// warning. -nps suppresses them.
void postsim_settings(const kxondf_args& f, std::string& errmes) {
    bool pgdopostsim = false;
    for (std::int32_t g = 1; g <= kd::numig; ++g) pgdopostsim = pgdopostsim || kd::igpostsim(g) == 'y';
    if (pgdopostsim && !R.model_pgdsim) {
        say("\\\\n %%WARNING. \\\\n    There are no EQUATIONs or UPDATEs so the postsim\\\\n     statements "
            "will be ignored.");
        termination::vtwrn("in", 1);
        errmes = "W-Postsim actions will be ignored (no Eq etc)";
        pgdopostsim = false;
    } else if (pgdopostsim && !R.run_simulates) {
        say("\\\\n %%WARNING. \\\\n    Are not doing a simulation so the postsim\\\\n     statements will be "
            "ignored.");
        termination::vtwrn("in", 1);
        errmes = "W-Postsim actions will be ignored (not doing sim)";
        pgdopostsim = false;
    }
    bool dopostsim =
        pgdopostsim && !kxclospluszeros::solnisclosurepluszeros && !kxanalpolclosure::analysepolclosure;
    if (pgdopostsim && !R.run_doud) {
        say("\\\\n %% Cannot do postsim statements since you are not writing updated data.  [Remove \"nud = "
            "yes ;\" from your Command file if it is there.]");
        stop("E-Must do updated data for postsim statements", termination::user_err_id);
    }
    if (pgdopostsim && f.usoebc) {
        bool postsim_sets = false;
        for (std::int32_t s = 1; s <= kd::numst; ++s) postsim_sets = postsim_sets || kd::stpostsim(s) == 'y';
        for (std::int32_t s = 1; s <= kd::numss; ++s) postsim_sets = postsim_sets || kd::sspostsim(s) == 'y';
        if (postsim_sets) {
            say("\\\\n %% Sorry, you cannot start from Equations and BCV files\\\\n   since there are postsim "
                "sets in the model.\\\\n");
            stop("E-Using Eq,SLC not allowed with postsim sets", termination::user_err_id);
        }
    }
    if (R.cl.nopostsim) {
        R.opt.nopostsimprocessing = true;
        say("[Postsim processing suppressed (from command line)]");
    }
    if (R.opt.nopostsimprocessing) dopostsim = false;
    if (dopostsim) psimmod1::dopostsimpass1 = psimmod1::dopostsimpass2 = psimmod1::dopostsimpass3 = true;
}

// The counts of the Auxiliary Statement file into the model tables; whether the model has
// equations.
void read_model_counts(std::string& errmes) {
    axs_contents& a = R.axs;
    kxraxs(kxun1::axsun, aux_version, a, errmes);
    check_axs_counts(a, kxun1::axtun);
    kd::numig = a.numig;
    kd::tcsrig = a.tcsrig;
    kd::tcsmvc = a.tcsmvc;
    kd::numfm = a.numfm;
    kd::numcs = a.numcs;
    kd::numvc = a.numvc;
    kd::numeq = a.numeq;
    kd::numst = a.numst;
    kd::numss = a.numss;
    kd::numfl = a.numfl;
    kd::numrd = a.numrd;
    kd::numwr = a.numwr;
    kd::numds = a.numds;
    kd::numtr = a.numtr;
    kd::ncsstn = a.ncsstn;
    kd::nvcstn = a.nvcstn;
    kd::neqstn = a.neqstn;
    qrinc5::numin = a.numin;
    qrinc1::numcvc = a.numcvc;
    qrinc1::numbvc = a.numbvc;
    qrinc1::pgdsim = a.pgdsim;
    if (a.ucshm) stop("E-Expect UCSHM false", termination::prog_err_id);
    // Models with equations, variables or complementarities are simulated unless the run options
    // turn the simulation off (set below, once they are checked against the model).
    R.eqs = a.pgdoeq || a.pgdost || a.pgdsim || a.numvc > 0 || a.numeq > 0 || a.numcp > 0;
}

// A data job (no equations) may use low memory.
void data_job_memory(std::string& errmes) {
    R.opt.wrcli = R.opt.wrsvi = R.opt.wrcdi = R.opt.wrsmz = false;
    kxbas1::datamaniplowmem = !R.eqs;
    if (!R.eqs)
        cmpyn("data job low memory", kxbas1::datamaniplowmem, "Using low memory for data jobs",
              "Not using low memory for data jobs", errmes);
    if (debg(236) && !R.eqs) kxbas1::datamanipminmem = true;
}

// The model tables allocated, the program's flags checked against the model and the features
// this program does not have refused.
void check_program_tables(std::string& errmes) {
    axs_contents& a = R.axs;
    allocate_tables();
    kxslc1::slcop = false;
    vtseha("off", errmes);
    if (debg(260)) stop("E-Error because DEBG(260) is set", termination::user_err_id);
    if (!debg(26)) kxcaxd("kx", a.datexs, R.datext, kxun1::axtun, R.id->stamp, errmes);

    say("When KELDO was run, VTDIR=\\\\b\"" + vt::pad(generation_vtdir, 22) + "\"");

    const std::int32_t copr = read_int_header("COPR");
    kxbas1::usedoublec = kxbas1::usedoubleu = copr == 8;
    kxcgrn(kxun1::axtun, errmes);

    if (a.lowmem) {
        if (qrinc1::runtcs) stop("E-LOWMEM and RUNTSS incompatible", termination::user_err_id);
        stop("E-Program flag inconsistency", termination::prog_err_id);
    }
    if (a.pgdoeq && (a.ndewk || a.ucshm || a.pgdost || !a.pcshm || !a.skpsmd))
        stop("E-Program flag inconsistency", termination::prog_err_id);
    // The tables of the model's variables and equations are read only by a program that does
    // equations: one that has them but does none would simulate over tables never read.
    if (!a.pgdoeq && (a.numvc > 0 || a.numeq > 0)) {
        say("\\\\n %% The Auxiliary Statement file says the program does no equations (PGDOEQ), but gives the "
            "model\\\\n    " + std::to_string(a.numvc) + " variables (NUMVC) and " + std::to_string(a.numeq) +
            " equations (NUMEQ).");
        stop("E-Program flag inconsistency", termination::prog_err_id);
    }
    // The features a run of this program does not have stop here.
    if (R.eqs) simulation::refuse_model_features(a);
    kxpf1::abtsim = false;
    R.files.leqsf = R.files.lslnf = 1;
}

// The coefficient, update and variable tables of the Auxiliary Table file.
void read_coefficient_and_update_tables(std::string& errmes) {
    axs_contents& a = R.axs;
    qrinc1::tpcsvr = read_int_header("TPCR");
    check_table_file_count("TPCR", qrinc1::tpcsvr, kxun1::axtun, "Auxiliary Table file", routine);
    qrinc1::alcsvr(at_least1(qrinc1::tpcsvr), errmes);
    kd::numud = read_int_header("PGCN");
    if (kd::numud > 0 && !R.eqs) {
        say("\\\\n %% This program runs models without UPDATE statements only.");
        stop("E-Model with updates not supported here", termination::user_err_id);
    }
    simulation::read_update_table(kxun1::axtun, kd::numud, errmes);

    kxrxt1(kxun1::axtun, "kx", R.datext, a.pgdoeq, R.numucs, errmes);
    if (R.eqs) {
        kxrxt2(kxun1::axtun, "kx", a.pgdoeq, a.pgdsim, errmes);
        // Every variable is needed by the simulation: the statements its equations need run.
        for (std::int32_t v = 1; v <= kd::numvc; ++v) kd::smnd(v) = 'y';
    }
}

// The set mappings, the interpreter's tables and the element names.
void read_set_mappings_and_elements(std::string& errmes) {
    axs_contents& a = R.axs;
    kd::nummf = read_int_header("NOMF");
    check_table_file_count("NOMF", kd::nummf, kxun1::axtun, "Auxiliary Table file", routine);
    kd::mmnmf = at_least1(kd::nummf);
    kd::kxallmf("p", kd::mmnmf, errmes);
    if (kd::nummf > 0) {
        std::string lname;
        std::int32_t nr = 0, nc = 0;
        getivn(kxun1::axtun, "MFDM", kd::mfdomain, kd::mmnmf, 1, nr, nc, lname, errmes);
        getivn(kxun1::axtun, "MFCD", kd::mfcodomain, kd::mmnmf, 1, nr, nc, lname, errmes);
        vt::array1<std::string> gt(kd::mmnmf, std::string());
        getcvc(kxun1::axtun, "MFGT", gt, kd::mmnmf, 1, kd::nummf, 1, lname, errmes);
        for (std::int32_t m = 1; m <= kd::nummf; ++m)
            kd::mfneededforkxorqr(m) = gt(m).empty() ? ' ' : gt(m)[0];
    }
    for (std::int32_t g = 1; g <= kd::numig; ++g) {
        if (kd::igtp(g) != "mf") continue;
        const std::int32_t m = kd::igtbn(g);
        if (m >= 1 && m <= kd::nummf) kd::mfpostsim(m) = kd::igpostsim(g);
    }
    kd::kxallmfval("p", 1, errmes);

    kd::haveconvertediinstosums = read_char_header("CITS") == 'y';
    if (read_char_header("SVFM") == 'y') {
        qrinc1b::allril(at_least1(a.mxqrrs), at_least1(a.mxqris), at_least1(a.mxqrlg), errmes);
        qrinc1b::alloir(at_least1(a.mxqrop), at_least1(a.mxqrin), at_least1(a.mxqrrc), at_least1(a.mxqric),
                        errmes);
    }
    kd::maxdimptrkxprog = read_int_header("MXDP");

    qrinc3::kxaiinsvsk("p", 1, 1, errmes);
    if (!qrinc1::runtcs) stop("E-Expect RUNTCS to be true", termination::prog_err_id);
    kxrfe(kxun1::axtun, kd::mmnst, kd::numst, kxun1::el2un, errmes);
    vtseha("on", errmes);
}

// The extra statements of the Command file.
void read_extra_statements(std::string& errmes) {
    const axs_contents& a = R.axs;
    kxlg1::exsop = false;
    R.exsuse = false;
    if (R.cop.iscmdf) {
        kxfindscrdir(errmes);
        if (kxbas1::datamanipminmem) vtmkdir(kxbas1::progscratchdir, errmes);
        kxpeac(kxun1::exsun, kxlg1::exsop, R.exsuse, a.allexs, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm,
               vtcm::mmcmch, vtcm::cmch, true, kxun1::el2un, errmes);
        if (kd::numss + 1 <= kd::ssmpst.size()) qrinc6::nssmp = kd::ssmpst(kd::numss + 1) - 1;
        for (std::int32_t f = a.numflo + 1; f <= kd::numfl; ++f) kd::fludst(f) = 'n';
    }
    if (debg(81)) {
        say("\\\\n [NUMST=" + std::to_string(kd::numst) + ", MMNST=" + std::to_string(kd::mmnst) + "]");
        say(" [NUMSS=" + std::to_string(kd::numss) + ", MMNSS=" + std::to_string(kd::mmnss) + "]");
        say(" [NUMIG=" + std::to_string(kd::numig) + ", MMNIG=" + std::to_string(kd::mmnig) + "]");
        say(" [NUMFL=" + std::to_string(kd::numfl) + ", MMNFL=" + std::to_string(kd::mmnfl) + "]");
        say(" [NUMWR=" + std::to_string(kd::numwr) + ", MMNWR=" + std::to_string(kd::mmnwr) + "]");
        say(" [NUMTR=" + std::to_string(kd::numtr) + ", MMNTR=" + std::to_string(kd::mmntr) + "]\\\\n");
    }
}

// What of the model the run does, as its options choose.
void choose_program_actions(std::string& errmes) {
    axs_contents& a = R.axs;
    kxtem(kd::mmnst, kd::numst, kxun1::el2un, errmes);
    program_actions pa;
    pa.pgdoeq = a.pgdoeq;
    pa.pgdods = a.pgdods;
    pa.pgdowr = a.pgdowr;
    pa.pgdsim = a.pgdsim;
    pa.pgdoud = a.pgdoud;
    pa.pgdoas = a.pgdoas;
    pa.pgdocp = a.pgdocp;
    pa.numds = kd::numds;
    pa.numdso = a.numdso;
    pa.ndspg = a.ndspg;
    pa.numwr = kd::numwr;
    pa.numwro = a.numwro;
    pa.nwrpg = a.nwrpg;
    pa.numas = a.numas;
    pa.numaso = a.numaso;
    pa.naspg = a.naspg;
    pa.numtr = kd::numtr;
    pa.svef = R.cop.svef;
    kxpop(pa, R.opt.tneq, R.opt.tnds, R.opt.tnwr, R.opt.tnsm, R.opt.tnud, R.opt.tnas, R.opt.ceaa, errmes);
    R.echall = pa.echall;
    R.run_simulates = pa.pgdsim;
    R.run_doud = pa.doud;
    // The run's options decide what of the model it does: "neq" leaves the equations out,
    // -nosim the simulation (the equations then go to the Equations file only), "nud" the
    // updated data.
    R.sim = R.eqs && pa.pgdsim;
    R.model_pgdsim = a.pgdsim;
    a.pgdoeq = pa.pgdoeq;
    a.pgdsim = pa.pgdsim;
    a.pgdoud = pa.pgdoud;
    qrinc1::pgdsim = pa.pgdsim;
    R.cop.svef = pa.svef;
    a.pgdods = pa.pgdods;
    a.pgdowr = pa.pgdowr;
    a.pgdoas = pa.pgdoas;
    a.ndspg = pa.ndspg;
    a.nwrpg = pa.nwrpg;
    a.naspg = pa.naspg;
    for (std::int32_t s = 1; s <= kd::numst; ++s) kd::stelstorig(s) = kd::stelst(s);
    kxmels(errmes);
}

// The subtotal statements counted, and what the program does told.
void describe_program(std::string& errmes) {
    axs_contents& a = R.axs;
    kxcsbt(R.cop.iscmdf, a.pgdsim, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm,
           R.nsubto, mmdebg, kxdebg::debg, errmes);
    kxsubt1::nsubtoac = R.nsubto;
    qrinc5::mmsbt = kxsubt1::nsubtoac;

    // What the run can do.
    if (!a.pgdoeq) a.neqpg = 0;
    if (!a.pgdods) a.ndspg = 0;
    if (!a.pgdowr) a.nwrpg = 0;
    if (!a.pgdoas) a.naspg = 0;
    say("\\\\n++++++++++++++++++++++++++++++++++++++++++++++++++\\\\n This program was written by the "
        "Vortane program "
        "KELDO \\\\n as described in the Information file\\\\n '" +
        std::string(vt::trim(a.inffil)) + "'\\\\n This run of the KELDO-generated program");
    const bool nacfat = R.doclos ? false : !R.opt.wrsvi;
    kdcdpd(0, a.neqpg, a.tnumce, kd::numeq, a.ndspg, a.nwrpg, a.naspg, kd::numtr, a.skpsmd, a.pgdsim, nacfat,
           errmes);
    say("\\\\n++++++++++++++++++++++++++++++++++++++++++++++++++");
    kxdspi::dspcpn = 1;
    kxdspi::dspcln = 15;
}

// The solution and file settings of the Command file.
void solution_and_file_settings(std::string& errmes) {
    axs_contents& a = R.axs;
    kxondf_args& f = R.files;
    f.pgdoeq = a.pgdoeq;
    f.pgdods = a.pgdods;
    f.pgdsim = a.pgdsim;
    f.svef = R.cop.svef;
    f.usenwt = R.opt.usenwt;
    f.prognv = R.prognv;
    f.dsppw = R.opt.dsppw;
    f.dmstsl = 3;
    // Only a run that simulates can start from an existing Equations file.
    f.pgdms = a.pgdsim;
    f.nsubto = R.nsubto;  // the subtotal statements counted above
    // Before the first work file named after the Solution file is made.
    claim_solution_work_files(a.pgdsim);
    kxondf(f, errmes);
    safe_point();
    // "method = newton" turns Newton's method on.
    R.opt.usenwt = f.usenwt;
    // An Equations file named in the command file turns the run-option switch on.
    R.cop.svef = f.svef;
    kxrun1::wrcvl = f.wrcvl;
    kxrun1::usoebc = f.usoebc;
    qrinc1::method = f.method;
    // The CVL file takes the values of every coefficient after the first full pass: a low-memory
    // data job would have freed those no later statement reads (the result of the last formula
    // among them) and the file would silently lack them, so such a run keeps its coefficients.
    if (f.wrcvl) kxbas1::datamaniplowmem = kxbas1::datamanipminmem = false;
}

// What the solution settings imply: the runs refused, the post-simulation passes, a master's
// work sharing, the levels results, the verbal description and the Newton variable.
void settings_they_imply(std::string& errmes) {
    axs_contents& a = R.axs;
    kxondf_args& f = R.files;
    if (R.sim) simulation::refuse_run_features(f, mslave::ismaster, R.opt.usenwt);
    postsim_settings(f, errmes);
    if (mslave::ismaster) simulation::master_decision(f);
    // The post-simulation passes also give the post-simulation values of every coefficient to
    // the UDC file.
    if (f.wrudc && R.sim) psimmod1::dopostsimpass1 = true;
    qrinc5::dmstsl = f.nmstsl;
    cplog4::autac0 = kxrcw1::autacc;
    keep_user_run_settings(f.method, f.nmstsl, f.mstsl, f.pgdsim, kxrcw1::autacc, errmes);
    // The extra statements of the Command file would change what the BCV (SLC) file of the
    // earlier run holds.
    if (kd::numig > a.numigo && f.usoebc) {
        say("\\\\n Using existing BCV file is not compatible with\\\\n  extra KELDO-like statements on Command file.");
        stop("E-BCV and extra statements not compatible", termination::user_err_id);
    }
    if (kxrcw1::autacc)
        kxcaa(R.opt.usenwt, a.lowmem, false, a.ndewk, a.ucshm, R.sim && R.run_doud, R.opt.tsup, R.opt.tssl,
              errmes);
    dolevl::dolev = levels::results_wanted(R.opt.dolev, R.sim, f.usoebc);
    // A simulation carries its verbal description to the Solution file: the Command file's
    // "verbal description" statement, or the lines typed when there is no Command file, followed
    // by the lines saying how it is solved.
    if (R.sim) {
        if (R.cop.iscmdf) znvdcf(f.method, f.nmstsl, f.mstsl, f.nsint, kxrcw1::autacc, errmes);
        else vbdsc(f.method, f.nmstsl, f.mstsl, f.nsint, kxrcw1::autacc, errmes);
        safe_point();
    }
    if (!R.sim) a.pgdocp = false;
    simulation::find_newton_variable(R.eqs, R.opt.usenwt);

    // A servant does post-simulation pass 1 when its master does.
    if (mslave::isslave) {
        kxrjsl_result job;
        kxrjsl("psp1", 0, job, errmes);
        psimmod1::dopostsimpass1 = job.masterdopostsimpass1;
    }
}

// The data files of the run, the nonzero start sizes and the terminal log.
void open_run_data_files(std::string& errmes) {
    R.doud = R.sim && R.run_doud;
    open_data_files();
    safe_point();
    kxsnz("kx", R.opt.use48, kxstmnz::stmnz, kxstmnz::stmnz1, kxstmnz::stmnz2, vtcm::mmcmch, vtcm::cmch,
          vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, errmes);
    kxirwa();
    for (std::int32_t r = 1; r <= kd::numrd; ++r) kd::rdtxor(r) = ' ';

    vtseha("off", errmes);
    vttlg(R.opt.tlogop, R.cop.kptlog, errmes);
    vtseha("on", errmes);
}

// The calculations of the run.
void plan_calculations(std::string& errmes) {
    kxondf_args& f = R.files;
    P.ncalc = R.sim ? simulation::calculations(f) : 1;
    simulation::run.axs = &R.axs;
    simulation::run.files = &R.files;
    simulation::run.reqf = R.opt.reqf;
    simulation::run.simulates = R.sim;
    if (f.nsint > 1 && (R.opt.tssl != 'n' || R.opt.tsup != 'n')) {
        say("\\\\n %% Options SSL and SUP are not   allowed when you have more than one subinterval.");
        vtmanref::manreftt("vtd3.7.7.1", "[See section 7.7.1 of VTD-3.]", errmes);
        stop("E-SSL/SUP incompatible with more than one subinterval", termination::user_err_id);
    }
    if (f.nmstsl == 1) R.opt.tssl = R.opt.tsup = 'n';
    safe_point();
}

// Set-up from the model tables and the Command file, step by step.
void setup() {
    // One error text through every step, as the routines they call hand it on.
    std::string errmes;
    read_model_counts(errmes);
    data_job_memory(errmes);
    check_program_tables(errmes);
    read_coefficient_and_update_tables(errmes);
    read_set_mappings_and_elements(errmes);
    read_extra_statements(errmes);
    choose_program_actions(errmes);
    describe_program(errmes);
    solution_and_file_settings(errmes);
    settings_they_imply(errmes);
    open_run_data_files(errmes);
    plan_calculations(errmes);
}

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
    sa.minsfl = R.files.minsfl;
    sa.udrtst = kxrcw2::udrtst;
    sa.inrtst = kxrcw2::inrtst;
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
        vt_output::vt_to_out_3('t', 0, "[CPU for reads, formulas etc is ",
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
            if (!simulation::updated_values_in_range('e')) R.contsi = 0;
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
        if (!simulation::updated_values_in_range('u')) R.contsi = 0;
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

// ---- the run loops -----------------------------------------------------------------------

[[noreturn]] void end_of_run();

// Between the steps of a servant: when its master has asked it to stop, the run ends in the
// orderly way, so that its finished file is written.
void servant_stop_check() {
    std::string errmes;
    if (debg(142)) {
        say("Is servant doing KMSTSL=" + std::to_string(mslave::thisslavekmstsl) + ". C/R to continue");
        std::string line;
        vtincs(line, errmes);
    }
    bool must_stop = false;
    kxslst(must_stop, errmes);
    if (must_stop) end_of_run();
}

// Whether this pass is one the run does: a servant does the preliminary pass, then only its own
// subinterval and calculation.
enum class servant_turn { own, other_subinterval, earlier_calculation, end_pass };

servant_turn servant_check() {
    if (!mslave::isslave) return servant_turn::own;
    if (!P.prelim) {
        if (P.ksint != mslave::thisslaveksint) {
            say("Is a servant, only doing subinterval number " + std::to_string(mslave::thisslaveksint) +
                ".\\\\n So are skipping rest of subinterval number " + std::to_string(P.ksint) + ".");
            return servant_turn::other_subinterval;
        }
        if (P.kmstsl < mslave::thisslavekmstsl) return servant_turn::earlier_calculation;
        if (P.kmstsl > mslave::thisslavekmstsl) stop("E-Should not get here with servant program", termination::prog_err_id);
    }
    servant_stop_check();
    return servant_turn::own;
}

// The set and subset tables as they stand at the head of a pass (a debugging aid): the counts,
// every set with its elements and every subset's map into its big set.
void write_set_tables() {
    const std::int32_t nst = std::min<std::int32_t>(kd::numst, static_cast<std::int32_t>(kd::stnam.size()));
    say(" NUMST=" + std::to_string(kd::numst) + ", NUMSS=" + std::to_string(kd::numss));
    say(" TPSTEL=" + std::to_string(qrinc1::tpstel) + ", NSSMP=" + std::to_string(qrinc6::nssmp));
    for (std::int32_t i = 1; i <= nst; ++i) {
        const std::int32_t elad = kd::stadd(i);
        say("I=" + std::to_string(i) + ", STNM(I)=" + std::string(vt::trim(kd::stnam(i))) + ", ELAD(I)=" +
            std::to_string(elad));
        if (elad < 1) continue;
        for (std::int32_t j = 1; j <= kd::ssz(i); ++j) {
            const std::int64_t at = static_cast<std::int64_t>(elad) + j - 1;
            if (at > qrinc3::stel.size()) break;
            say("J=" + std::to_string(j) + ", STEL(TMPI1)=" + std::string(vt::trim(qrinc3::stel(at))));
        }
    }
    const std::int32_t nss = std::min<std::int32_t>(
        kd::numss, std::min<std::int32_t>(static_cast<std::int32_t>(kd::ssltsn.size()),
                                          static_cast<std::int32_t>(kd::ssmpst.size())));
    auto set_name = [&](std::int32_t s) {
        return s >= 1 && s <= nst ? std::string(vt::trim(kd::stnam(s))) : std::to_string(s);
    };
    for (std::int32_t n = 1; n <= nss; ++n) {
        const std::int32_t small = kd::ssltsn(n);
        say("Subset mapping from " + set_name(small) + " to " + set_name(kd::ssbgsn(n)));
        const std::int64_t start = kd::ssmpst(n);
        say("This is subset mapping " + std::to_string(n) + ". SSMPST=" + std::to_string(start));
        const std::int32_t size = small >= 1 && small <= nst ? kd::ssz(small) : 0;
        for (std::int64_t e = 0; e < size; ++e) {
            const std::int64_t at = start + e;
            if (at < 1 || at > qrinc6::ssmp.size()) break;
            say(", SSMP(TMPI1)=" + std::to_string(qrinc6::ssmp(at)));
        }
    }
}

// A master at the head of a pass: its servants' stop files; on the last calculation (or after a
// stop) the wait for the servants, then the results of every servant read. True when the pass
// ends at once.
bool master_pass_head() {
    std::string errmes, reason(10, ' '), jump(10, ' ');
    bool must_stop = false, contsi = true, rtsiok = true;
    const bool autac0 = cplog4::autac0;
    kxmsse(R.files.nmstsl, autac0, must_stop, reason, jump, contsi, rtsiok, errmes);
    const bool last = P.kmstsl == P.ncalc;
    if (!must_stop && !last) return false;
    kxmwsf(R.files.nmstsl, autac0, R.repmastservelapsed, must_stop, reason, jump, contsi, rtsiok, errmes);
    if (must_stop) {
        const std::string word(vt::trim_right(jump));
        if (word != "8260") stop("E-Unexpected MasterJumpsTo:" + word, termination::prog_err_id);
        if (!contsi) {
            R.contsi = 0;
            R.servant_stopped = true;
        }
        return true;
    }
    simulation::master_collect(P.ksint, errmes);
    return false;
}

servant_turn pass_head() {
    safe_point();
    std::string errmes;
    // A post-simulation job does pass 1 alone, or passes 1 to 3.
    if (psimmod1::postsimjob) {
        if (psimmod1::dopostsimpass3)
            P.npass = P.npassa = 3;
        else if (psimmod1::dopostsimpass1)
            P.npass = P.npassa = 1;
        else
            stop("E-Unexpected DoPostsim values", termination::prog_err_id);
    }
    psimmod1::postsimpass1 = psimmod1::postsimpass2 = psimmod1::postsimpass3 = false;
    ++P.pass;
    if (psimmod1::postsimjob) {
        psimmod1::postsimpass1 = P.pass == 1;
        psimmod1::postsimpass2 = P.pass == 2;
        psimmod1::postsimpass3 = P.pass == 3;
        // The post-simulation statements may use the simulation's results; the homogeneity
        // check runs after it when one is due.
        if (psimmod1::postsimpass2) simulation::results_into_variables();
        if (psimmod1::postsimpass3 && kxbas1::homotypetocheck != ' ')
            kxthsim(kxun1::slnun, kxlg1::slnop, errmes);
    }
    R.rangeflag = 0;
    R.ovok = 1;
    R.contsi = 1;
    kxsin1::lhsing = false;
    for (std::int32_t c = 1; c <= kd::numcs && c <= kd::csrangecheckedthisstep.size(); ++c)
        kd::csrangecheckedthisstep(c) = 'n';
    P.prelim = P.pass == 0;
    qrinc1::prelim = P.prelim;
    ++P.kstepa;
    if (R.eqs) simulation::pass_head(R.sim && !P.prelim && P.kmstsl <= R.files.nmstsl && !psimmod1::postsimjob);
    const servant_turn turn = servant_check();
    if (turn != servant_turn::own) return turn;
    if (mslave::ismaster && !P.prelim && !psimmod1::postsimjob && master_pass_head())
        return servant_turn::end_pass;
    if (P.kstepa == 1 && R.repmastservelapsed) vtielaps(R.calc_year, R.calc_day, R.calc_seconds, errmes);
    if (P.prelim && !R.files.usoebc) kxbpre(errmes);
    if (P.prelim) vt_moments::at_preliminary_pass(errmes);
    const bool extrapolation = R.sim && P.kmstsl > R.files.nmstsl;
    if (P.prelim) {
        say("\\\\n --->  Beginning the preliminary pass (aimed at sets and subsets).");
    } else if (extrapolation) {
        say("\\\\n ---> Beginning the extrapolation.");
    } else if (R.sim) {
        // The post-simulation job follows the subintervals: its passes belong to none of them.
        say("\\\\n --->  Beginning pass number " + std::to_string(P.kstepa) + " of " + std::to_string(P.npassa) +
            (R.files.nsint > 1 && !psimmod1::postsimjob
                 ? "-pass calculation, subinterval " + std::to_string(P.ksint) + "."
                 : std::string("-pass calculation.")));
        // A Newton correction belongs to the Euler step before it; any other pass is the next one.
        if (P.kstepa == 1) P.euler_step = P.corrections_due = 0;
        if (R.opt.usenwt)
            say(" [This is actual Euler step number " +
                std::to_string(P.euler_step + (P.corrections_due > 0 ? 0 : 1)) + ".]");
    } else {
        say("\\\\n --->  Beginning the reads, formulas (etc).");
    }
    if (debg(240)) {
        std::string tmdate;
        vttdc(tmdate, errmes);
        say(std::string(vt::trim(tmdate)) + (P.prelim        ? " -- starting PRELIMINARY PASS [kxqrcod3]"
                                             : extrapolation ? " -- starting EXTRAPOLATION [kxqrcod4]"
                                             : R.sim         ? " -- starting A PASS [kxqrcod3]"
                                                             : " -- starting READs & FORMULAs [kxqrcod3]"));
    }
    if (debg(141)) write_set_tables();
    return servant_turn::own;
}

// End of a calculation of a simulation that is not a servant's: the time since its first pass.
void calculation_elapsed_time() {
    if (mslave::isslave || !R.repmastservelapsed) return;
    std::string errmes;
    vtrelaps(mslave::ismaster ? "Elapsed time for master to do after-first-LU-decomp part"
                              : "Elapsed time to do after-first-LU-decomp part",
             " of this " + std::to_string(P.npass) + "-pass calculation is:", " ", " ", R.calc_year, R.calc_day,
             R.calc_seconds, errmes);
}

// The head of a calculation: its processor time and date-time stamp.
void calculation_head() {
    std::string errmes;
    vtcpu(R.calc_cpu, errmes);
    vtielaps(R.head_year, R.head_day, R.head_seconds, errmes);
}

// The end of a calculation: with "cpu = yes ;" the processor time and the elapsed time of a
// calculation of the simulation (the extrapolation round is none). A run that does not simulate
// has no steps to name: it reports only its total processor time at the end.
void calculation_times() {
    std::string errmes;
    float now = 0.0f;
    vtcpu(now, errmes);
    if (!kxpf1::rcpu || !R.sim || P.kmstsl > R.files.nmstsl) return;
    const std::string steps = std::to_string(R.files.mstsl(P.kmstsl));
    vt_output::vt_to_out_3('t', 0, "[CPU for all of this " + steps + "-step calculation is ",
                           m_str::str_from_re(now - R.calc_cpu, "F12.2"), " seconds.]");
    vtrelaps("Elapsed time for all this " + steps + "-step calculation is:", " ", " ", " ", R.head_year, R.head_day,
             R.head_seconds, errmes);
}

// Automatic accuracy, at the head of a subinterval: its fractions come from the subinterval
// before (set by accept_or_redo); the last one ends at 1.
void automatic_accuracy_fractions(std::int32_t& nsint) {
    if (P.siend >= 0.9999995231628418) {
        P.siend = 1.0;
        nsint = P.ksint;
    } else {
        nsint = P.ksint + 1;
    }
    P.silen = P.siend - P.sistart;
    R.files.nsint = nsint;
}

// Automatic accuracy, after the calculations of a subinterval: an accurate one is kept and the
// next has the same length (up to the end); one that is not, or whose range checks failed, is
// done again with half the length, unless that is below the least length, when the run goes on
// ("minimum subinterval fails = continue") or stops. True when the subinterval is done again.
bool accept_or_redo(bool ranges_ok) {
    const bool accurate = simulation::subinterval_accurate(R.files) && ranges_ok;
    if (!accurate) {
        const double half = 0.5 * P.silen;
        if (half >= static_cast<double>(R.files.minsil)) {
            say(" Redoing this subinterval.");
            simulation::redo_subinterval();
            P.silen = half;
            P.siend = P.sistart + half;
            return true;
        }
        if (R.files.minsfl != 'c') {
            say("\\\\n %% The subinterval would have to be shorter than the minimum subinterval length.");
            stop("E-Minimum subinterval length reached", termination::user_err_id);
        }
        say("(But continuing since subinterval length is minimum.)");
    }
    simulation::keep_subinterval_figures(accurate);
    simulation::end_of_subinterval();
    P.sistart = P.siend;
    P.siend = std::min(1.0, P.sistart + P.silen);
    return false;
}

// After the simulation, in the same run: the post-simulation job, one calculation of one pass
// (pass 1 alone) or three, starting from the updated data.
void postsim_job() {
    psimmod1::postsimjob = true;
    P.kmstsl = 1;
    P.ksint = std::max(R.files.nsint, 1);
    P.pass = P.kstepa = 0;
    P.udcpas = false;
    for (;;) {
        pass_head();
        pass_work();
        if (P.pass < P.npass) continue;
        break;
    }
}

// Automatic accuracy: a servant's coefficients went out of range, so the subinterval is done again
// at half its length once the other servants, told to stop, have ended. Its calculations are
// incomplete: one that cannot be shorter stops the run.
void servants_stopped_redo() {
    std::string errmes, reason(10, ' '), jump(10, ' ');
    bool must_stop = false, contsi = true, rtsiok = true;
    kxmwsf(R.files.nmstsl, cplog4::autac0, R.repmastservelapsed, must_stop, reason, jump, contsi, rtsiok, errmes);
    const double half = 0.5 * P.silen;
    if (half < static_cast<double>(R.files.minsil)) {
        say("\\\\n %% The subinterval would have to be shorter than the minimum subinterval length.");
        stop("E-Minimum subinterval length reached", termination::user_err_id);
    }
    say(" Redoing this subinterval.");
    simulation::redo_subinterval();
    P.silen = half;
    P.siend = P.sistart + half;
}

void run_loops() {
    std::string errmes;
    std::int32_t nsint = std::max(R.files.nsint, 1);
    const bool autacc = kxrcw1::autacc && R.sim;
    P.ksinta = 0;
    if (autacc) {
        P.sistart = 0.0;
        P.silen = P.siend = 1.0 / nsint;
    }
    // Every subinterval runs in turn; the run ends after the last.
    for (P.ksint = 1; P.ksint <= nsint; ++P.ksint) {
        // A servant learns from its job file which subinterval it does.
        if (mslave::isslave && P.ksint == 1) {
            kxrjsl("ksint", 0, R.job, errmes);
            mslave::thisslaveksint = R.job.ksinttodo;
            mslave::thisslaveksinta = R.job.ksintatouse;
        }
        if ((kxrcw1::autacc || nsint > 1) && (!mslave::isslave || P.ksint == mslave::thisslaveksint))
            say("\\\\n +++>  Beginning subinterval number " + std::to_string(P.ksint) + ".");
        if (autacc) {
            automatic_accuracy_fractions(nsint);
        } else {
            P.sistart = static_cast<double>(P.ksint - 1) / nsint;
            P.silen = 1.0 / nsint;
            P.siend = P.ksint == nsint ? 1.0 : static_cast<double>(P.ksint) / nsint;
        }
        // A servant's subinterval is the one its master does (automatic accuracy decides its
        // length there).
        if (mslave::isslave && P.ksint == mslave::thisslaveksint) {
            P.sistart = R.job.sidone;
            P.silen = R.job.silen;
            P.siend = P.sistart + P.silen >= 0.9999995231628418 ? 1.0 : P.sistart + P.silen;
            nsint = std::max(nsint, P.ksint);
        }
        ++P.ksinta;
        if (mslave::isslave && P.ksint == 1 && mslave::thisslaveksint != 1)
            say("Is a servant but will do preliminary pass\\\\n   and then skip rest of subinterval number 1.");
        if (mslave::isslave && P.ksint != 1 && P.ksint != mslave::thisslaveksint) {
            say("Is a servant, only doing subinterval number " + std::to_string(mslave::thisslaveksint) +
                ".\\\\n So are skipping subinterval number " + std::to_string(P.ksint) + ".");
            continue;
        }
        bool skip_subinterval = false, ranges_ok = true;
        R.servant_stopped = false;
        if (R.sim) simulation::start_subinterval();
        for (P.kmstsl = 1; P.kmstsl <= P.ncalc && !skip_subinterval && !R.servant_stopped; ++P.kmstsl) {
            P.npass = P.npassa = R.sim ? simulation::passes(R.files, P.kmstsl) : 1;
            calculation_head();
            P.pass = P.kstepa = (P.kmstsl == 1 && P.ksinta == 1 && qrinc1::dopre) ? -1 : 0;
            bool extra_done = false;
            P.udcpas = false;
            bool skip_calculation = false;
            // A master leaves a servant's calculation to it (calculation 1 after its first pass).
            const bool by_servant =
                mslave::ismaster && P.kmstsl <= 3 && mslave::dokmstslbyslave[static_cast<std::size_t>(P.kmstsl - 1)];
            if (by_servant && P.kmstsl > 1) {
                simulation::master_placeholder(P.kmstsl);
                continue;
            }
            for (;;) {
                const servant_turn turn = pass_head();
                if (turn == servant_turn::other_subinterval) skip_subinterval = true;
                if (turn == servant_turn::earlier_calculation) skip_calculation = true;
                if (turn == servant_turn::end_pass) {
                    if (R.contsi == 0) ranges_ok = false;
                    // The subinterval is done again: its calculations are incomplete.
                    if (R.servant_stopped) break;
                    if (P.pass < P.npass) continue;
                    break;
                }
                if (turn != servant_turn::own) break;
                pass_work();
                if (by_servant && !P.prelim) {
                    simulation::master_placeholder(P.kmstsl);
                    skip_calculation = true;
                    break;
                }
                if (R.contsi == 0) ranges_ok = false;
                if (P.pass < P.npass) continue;
                if (debg(161) && !extra_done) {
                    say("\\\\n [Doing extra pass to get updated coefficient values\\\\n   from this "
                        "solution.]");
                    P.udcpas = true;
                    extra_done = true;
                    continue;
                }
                break;
            }
            if (skip_calculation || skip_subinterval || R.servant_stopped) continue;
            if (R.sim && P.kmstsl <= R.files.nmstsl) {
                simulation::end_of_calculation(P.kmstsl, errmes);
                calculation_elapsed_time();
            }
            calculation_times();
            // A servant's calculation is complete: its results go to its master.
            if (mslave::isslave && P.kmstsl == mslave::thisslavekmstsl) {
                simulation::servant_send(P.kmstsl, errmes);
                P.siend = P.silen = 1.0;
                return;
            }
        }
        if (autacc && R.servant_stopped) {
            servants_stopped_redo();
            --P.ksint;
            continue;
        }
        if (autacc && !skip_subinterval) {
            if (accept_or_redo(ranges_ok)) --P.ksint;
            continue;
        }
        if (R.sim && !skip_subinterval) simulation::end_of_subinterval();
    }
    // The run stays at its last subinterval.
    P.ksint = nsint;
    // The post-simulation passes follow the simulation in the same run.
    if (R.sim && !kxpf1::abtsim && !mslave::isslave && (psimmod1::dopostsimpass1 || psimmod1::dopostsimpass3))
        postsim_job();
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
        vt_output::vt_to_out_3('t', 0, " [Total CPU is ", m_str::str_from_re(now - R.cpu_start, "F12.2"),
                               " seconds.]");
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
                vt_output::vt_to_out_2('f', R.rptun, name, m_str::str_from_int(value));
            if (vb::pgknowscputimes)
                vt_output::vt_to_out_2('f', R.rptun, "TotalCPUForReallocatesMA48 = ",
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

}  // namespace

void initial_range_checks(sequencer_args& a, std::string& errmes) {
    if (!(a.fstpas || psimmod1::postsimpass3) || *a.rangeflag != 0) return;
    bool ovok = true, contsi = true;
    kxcaiv(a.kstepa, a.kmstsl, a.ksinta, a.autacc, psimmod1::postsimpass3, a.silen,
           static_cast<float>(a.minsil), std::string_view(&a.minsfl, 1), a.udrtst, a.inrtst, ovok, contsi,
           errmes);
    *a.ovok = ovok ? 1 : 0;
    *a.contsi = contsi ? 1 : 0;
    *a.rangeflag = 1;
}

void kxprog(const program_identity& id, int argc, char** argv) {
    id.register_callbacks();
    // Before any thread starts, so that only the watcher takes the stop signals.
    run_signals::start();
    startup(id, argc, argv);
    setup();
    run_loops();
    end_of_run();
}

}  // namespace model_program
