// The subinterval, calculation and pass loops of the main-program template (see
// template_state.hpp).
#include "programs/template_state.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "closure/end_of_run.hpp"
#include "closure/run_state.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "files/prompted_input.hpp"
#include "memory/allocation_moments.hpp"
#include "memory/model_sizes.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kxbas1.hpp"
#include "programs/program_blocks.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_clock.hpp"
#include "simulation/accumulation.hpp"
#include "simulation/accuracy.hpp"
#include "simulation/road_setup.hpp"
#include "simulation/servant_exchange.hpp"
#include "simulation/step_service.hpp"

namespace model_program::frame {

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
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           "[CPU for all of this " + steps + "-step calculation is ",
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
        if (R.files.minsfl != range_test_modes::minimum_fails::go_on) {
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

}  // namespace model_program::frame
