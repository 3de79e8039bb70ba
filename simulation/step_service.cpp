// The step service the generated sequencer calls (see step_service.hpp).
#include "simulation/step_service.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "closure/step_setup.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxstmnz.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/file_metadata.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/solution_blocks.hpp"
#include "memory/kxmnz.hpp"
#include "memory/psimmod1.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/run_file_guard.hpp"
#include "simulation/levels_results.hpp"
#include "simulation/road_blocks.hpp"
#include "simulation/road_state.hpp"

namespace model_program::simulation {

// The first allocation of the nonzero storage: the larger of the start sizes and twice the
// entries of the first step's equation matrix.
void first_nonzero_storage() {
    std::string errmes;
    const std::int32_t want = std::max({kxstmnz::stmnz, kxstmnz::stmnz1, 2 * kxmnz::eqnz, 1000, C.file_nz});
    kxmnz::allmnz(kxmnz::eqcoef.allocated() ? "d" : "p", want, want, errmes);
    kxmnz::mmnz48 = std::min(kxmnz::mmnz, kxmnz::mmnz1);
}

// The name in "save LU file <name> ;" or "use LU file <name> ;", without a ".lu4" suffix.
std::string lu_statement(std::string_view keyword) {
    std::int32_t k = 0;
    std::string errmes;
    cmgnck(keyword, k, errmes);
    if (k == 0) return {};
    std::vector<std::string> w = statement_words(k);
    if (w.size() != 4) {
        say("\\\\n %% The statement is \"" + std::string(keyword) + " <file name> ;\".");
        stop("E-LU file statement not understood", termination::user_err_id);
    }
    std::string name = w[3];
    if (name.size() > 4 && vt::equal_nocase(name.substr(name.size() - 4), ".lu4")) name.resize(name.size() - 4);
    return name;
}

// The LU files of the Command file, opened before the first step: the old one read in place of
// the decomposition ("use LU file", with "use equations file"), the new one written after it.
void open_lu_files() {
    std::string errmes;
    const std::string wt = vtbas1_variables::programenvfilewritetype;
    const std::string form = wt == "ha" ? "header" : "unformatted";
    const std::string use = lu_statement("use LU file");
    if (!use.empty()) {
        if (!run.files->usoebc) {
            say("\\\\n %% \"use LU file\" needs \"use equations file\" as well.");
            stop("E-Use LU file without use equations file", termination::user_err_id);
        }
        vtuni2("new", kxun1::envun, "ENVUN", errmes);
        bool ok = false;
        opflpn(kxun1::envun, use + ".lu4", "old", form, ok, errmes);
        if (!ok) stop("E-Unable to open old LU file", termination::user_err_id);
        run_file_guard::note_input("old LU file", use + ".lu4", "KXSIM");
        kxlg1::luop = true;
    }
    const std::string save = lu_statement("save LU file");
    if (!save.empty()) {
        vtuni2("new", kxun1::saveun, "SAVEUN", errmes);
        // Written under a temporary name until the run has gone well: an incomplete one is
        // deleted, an earlier run's stays as it was.
        const bool ok = run_file_guard::create_result_file("new LU file", save + ".lu4", run_file_guard::at_stop::remove,
                                                           "KXSIM", [&] {
                                                               bool opened = false;
                                                               opflpn(kxun1::saveun, save + ".lu4", "new", form,
                                                                      opened, errmes);
                                                               return opened;
                                                           });
        if (!ok) stop("E-Unable to open new LU file", termination::user_err_id);
        std::string t = wt;
        vtflwt("wr", kxun1::saveun, t, errmes);
        kxlg1::savelu = true;
    }
}

void pass_head(bool step_pass) {
    kxsimpass::szendn = false;
    kxsimpass::shdone = !step_pass;
}

void check_pass(bool pgdoeq, bool pgdsim, bool fstpas) {
    if (fstpas && pgdoeq && !kxsimpass::szendn) stop("E-Expect SZENDN  true", termination::prog_err_id);
    if (pgdsim && !kxsimpass::shdone && !kxpf1::abtsim) stop("E-Expect SHDONE true", termination::prog_err_id);
}

}  // namespace model_program::simulation

namespace model_program {

void register_backsolve(void (*backsolve)(std::string& errmes)) {
    simulation::model_backsolve = backsolve;
}

bool simulation::equations_from_file() {
    // Only the run's first step reads the file (the step driver's own test): a later subinterval
    // starts from values the file's equations do not describe.
    return run.files != nullptr && run.files->usoebc && where.ksint == 1 && where.kstepa == 1 && where.kmstsl == 1;
}

void simulation_step(std::string& errmes) {
    using namespace simulation;
    // Post-simulation pass 1 of a run that reports the Newton errors after the simulation: the
    // sequencer has written the equations at the updated data, whose levels errors are kept.
    if (psimmod1::postsimjob) {
        if (simulation::final_newton_errors_wanted()) keep_newton_errors("After the simulation");
        kxsimpass::shdone = true;
        return;
    }
    // A run that does not simulate takes no step: its first full pass writes the equations to
    // the Equations file, when it has one.
    if (!run.simulates) {
        if (where.fstpas && run.files != nullptr && run.files->svef && !run.files->usoebc) write_equations_file(errmes);
        kxsimpass::shdone = true;
        return;
    }
    if (where.first_step) {
        // The argument sets of the condensed variables, over which the closure is chosen, and of
        // those condensed or backsolved.
        kxbvc1(errmes);
        closure_and_shocks();
        if (run.files->svef && !run.files->usoebc) write_equations_file(errmes);
        open_lu_files();
        first_nonzero_storage();
    }
    // Every subinterval's calculations start from the values its first step finds.
    if (where.kstepa == 1 && where.kmstsl == where.first_calc) keep_initial_values();
    if (where.kstepa == 1 && where.ksinta == 1 && dolevl::dolev) levels::keep_pre_simulation_levels();
    newton_errors_of_step();
    const step_pass kind = pass_kind();
    kxsim_vt::step_args a;
    a.caller = "kx";
    a.use48 = true;
    a.scaleq = run.files->scaleq;
    a.newtan = where.newtan;
    a.kstepa = where.kstepa;
    a.npassa = where.npass;
    a.ksinta = where.ksinta;
    a.autacc = kxrcw1::autacc;
    a.sidone = where.sistart;
    a.silen = where.silen;
    a.passkind = kind;
    a.nstep = run.files->mstsl(where.kmstsl);
    a.usoebc = run.files->usoebc;
    a.nmstsl = run.files->nmstsl;
    a.mstsl = &run.files->mstsl;
    a.tables = &C.labels;
    // The driver compares the size of this step's solution with the last step's: a leapfrog pass
    // covers two step lengths.
    a.prevas = C.prevas * pass_length(kind) / pass_length(pass_kind(where.kstepa - 1));
    a.newtcn = C.newtcn;
    // The driver keeps the first step's decomposition of every subinterval under automatic accuracy
    // (unless debug switch 53 says not to) and reads it back when that step is done again.
    a.rustp1 = C.redoing && kxrcw1::autacc && !debg(53);
    kxsim_vt::kxsim_opt(a, errmes);
    // A Newton correction is not a step: the next Euler step is compared with the last one.
    if (where.newtan != newton_shocks::correction_only) C.prevas = a.prevas;
    C.newtcn = a.newtcn;
    if (!errmes.empty() && errmes[0] == 'E') return;

    result_values z = step_values();
    into_variables(z);
    backsolve_step(z, errmes);
    if (!errmes.empty() && errmes[0] == 'E') return;
    newton_variable_back_to_zero(z);
    if (where.kstepa == 1) C.endsol.assign(static_cast<std::size_t>(result_count()), 0.0f);
    if (where.kstepa == 1) C.endprev = C.endsol;
    const result_values before = C.endsol;
    for (std::int32_t v = 1; v <= kd::numvc; ++v)
        for (std::int32_t c = 1; has_results(v) && c <= kd::ncp(v); ++c) {
            const result_position r = result_index({v, c});
            C.endsol[r] = accumulate(kind, percent_change(v), C.endsol[r], C.endprev[r], z[r]);
        }
    C.endprev = before;
    accumulate_subtotals(kind, before, z, errmes);
    kxsimpass::shdone = true;
}

}  // namespace model_program
