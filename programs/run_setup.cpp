// The set-up of a run of the main-program template: from the model tables, the Command file and
// the run options (see template_state.hpp).
#include "programs/template_state.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "closure/kxanalpolclosure.hpp"
#include "closure/kxclospluszeros.hpp"
#include "closure/range_checks.hpp"
#include "closure/run_state.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/complementarity_settings.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxstmnz.hpp"
#include "cmdfile/verbal_description.hpp"
#include "datastatements/value_dumps.hpp"
#include "extrastatements/extra_driver.hpp"
#include "files/log_report.hpp"
#include "headerarray/typed_get_put.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kxbas1.hpp"
#include "programs/program_blocks.hpp"
#include "runfiles/data_file_names.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/run_file_units.hpp"
#include "runfiles/work_file_claims.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vtrcon.hpp"
#include "simulation/levels_results.hpp"
#include "simulation/road_setup.hpp"
#include "simulation/servant_exchange.hpp"

namespace model_program::frame {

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

}  // namespace model_program::frame
