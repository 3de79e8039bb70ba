// kxsim_vt::optimize_factorization: the tuning mode that times the analysis and factorisation of
// the left-hand side for every tested search depth and dense-column filter and recommends the
// fastest settings.
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "files/kxdebg.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/lu_status.hpp"
#include "memory/kxmnz.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "sparselu/ma48a_clean.hpp"
#include "sparselu/ma48bg.hpp"

namespace {

using m_str::str_from_int;
using m_str::str_from_re;

// Measures how long the analysis and factorisation of the current left-hand side take under
// different settings and prints the fastest ones. The matrix is copied first, because each trial
// works in place on the shared kxmnz arrays and has to start from the same entries. One sweep
// varies the search depth; its winner is then fixed while a second sweep varies the column filter.
// A failed trial is passed over, and only a sweep without any success is reported through zniflg
// and ends the tuning.
constexpr std::array<std::int32_t, 7> testdepth{32, 64, 128, 256, 512, 1024, 2048};
constexpr std::array<float, 5> testepscol{0.005f, 0.01f, 0.02f, 0.05f, 0.1f};
// Printed in place of the float values and matched to testepscol by index, so both tables must
// keep the same length and order.
constexpr std::array<std::string_view, 5> epscoltxt{"0.005", "0.01", "0.02", "0.05", "0.1"};

// Uses the tick source in tuning_time if one is set, otherwise the steady clock in nanoseconds,
// which does not jump when the system time is changed. Only differences between two calls have a
// meaning.
std::int64_t now() {
    if (kxsim_vt::tuning_time.ticks) return kxsim_vt::tuning_time.ticks();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using vt_output::say;

// The rate must be the ticks per second of the source that now() uses. With nanoseconds and a rate
// of 1000000000, 2500000000 ticks give 2.5 seconds.
void seconds_line(std::string_view text, std::int64_t ticks) {
    const float s = static_cast<float>(ticks) / static_cast<float>(kxsim_vt::tuning_time.rate);
    vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, text, str_from_re(s));
}

// Holds what the trials share: the saved matrix, the caller's control and info arrays, and the
// last failure. It is filled by position in optimize_factorization, so a new or moved member needs
// the same change there.
struct tuning {
    std::int32_t lhsnz;
    std::int32_t* info;
    const std::int32_t* icntl;
    float* cntl;
    std::string& errmes;
    std::vector<std::int32_t> savecol, saverow, lindepj;
    std::vector<float> saveval;
    std::int32_t job = 1;
    float rinfo = 0.0f;
    // The status of the last trial that failed: the phase and its info.
    std::string_view failed_phase;
    // A copy is needed because info is overwritten by the next phase that runs. The caller's info
    // must have at least 12 elements.
    std::array<std::int32_t, 12> failed_info{};

    // Puts the saved entries back into the shared arrays. It must run before each analysis, which
    // would otherwise start from what the previous trial left behind.
    void restore() {
        const auto n = static_cast<std::size_t>(lhsnz);
        std::memcpy(kxmnz::eqcol.data(), savecol.data(), n * sizeof(std::int32_t));
        std::memcpy(kxmnz::eqrow.data(), saverow.data(), n * sizeof(std::int32_t));
        std::memcpy(kxmnz::eqcoef.data(), saveval.data(), n * sizeof(float));
    }
    // lindepj is emptied first so that nothing from an earlier trial stays in it. The results go
    // into ikeep1 and the shared arrays, where factorise picks them up.
    void analyse() {
        lindepj.clear();
        ma48mod::ma48a_clean(qrinc1::totrow, qrinc1::totrow, lhsnz, job, kxmnz::mmnz48, kxmnz::eqcoef.data(),
                             kxmnz::eqrow.data(), kxmnz::eqcol.data(), qrinc5::ikeep1.data(), cntl, icntl, info, rinfo,
                             lindepj);
    }
    // Works on what analyse has just left, so no restore may come between the two calls.
    void factorise() {
        ma48bg(qrinc1::totrow, qrinc1::totrow, lhsnz, job, kxmnz::eqcol.data(), qrinc5::ikeep1.data(), cntl, icntl,
               qrinc5::simrw.data(), qrinc5::iww.data(), info, rinfo, static_cast<std::int32_t>(kxdebg::debg.size()),
               kxdebg::debg.data(), errmes);
    }
    // A phase's status that leaves no factorization to time: the analysis's structural or
    // numerical singularity or a failure of either phase.
    bool failed(std::string_view phase) {
        // The analysis may end with a positive status other than 2, such as 4, and still be
        // factorised; after the factorisation any nonzero status counts as failure.
        const bool bad = phase == "ma48a" ? info[0] < 0 || info[0] == 2 : info[0] != 0;
        if (bad) {
            failed_phase = phase;
            std::memcpy(failed_info.data(), info, sizeof(std::int32_t) * failed_info.size());
        }
        return bad;
    }
    // One trial: T(1) analysis and T(2) factorisation ticks; returns the total, or nothing when
    // the trial failed (its factors are not valid, and a failed analysis is not factorised).
    std::optional<std::int64_t> trial(std::int64_t* t) {
        restore();
        // Reset before the first and the repeated analysis alike, so that no trial begins with a
        // value left by an earlier one.
        m_ma50flo::attempt_reuse = false;
        std::int64_t st = now();
        analyse();
        std::int64_t en = now();
        t[0] = en - st;
        seconds_line("    Analysis time      =  ", t[0]);
        if (failed("ma48a")) return std::nullopt;
        // Taken between the phases, so that the comparison below detects growth during the
        // factorisation only.
        const std::int32_t mmnzorig = kxmnz::mmnz, mmnz1orig = kxmnz::mmnz1;
        st = now();
        factorise();
        en = now();
        // Growth means that the measured time includes reallocating. The matrix has been worked
        // on, so the whole sequence is repeated, but only the factorisation is timed again; t[0]
        // keeps the first analysis time. This happens once at most per trial.
        if (kxmnz::mmnz > mmnzorig || kxmnz::mmnz1 > mmnz1orig) {
            say(" Redoing this value with new mmnz as reallocations were performed");
            restore();
            m_ma50flo::attempt_reuse = false;
            analyse();
            if (failed("ma48a")) return std::nullopt;
            st = now();
            factorise();
            en = now();
        }
        t[1] = en - st;
        seconds_line("    Factorisation time =  ", t[1]);
        seconds_line("    Total Time         =  ", t[0] + t[1]);
        // Tested after the printing, so a failed factorisation still shows its times but cannot
        // win the comparison.
        if (failed("ma48b")) return std::nullopt;
        return t[0] + t[1];
    }
    // No trial of a test succeeded: the status of the last one is reported as a decomposition's
    // would be (which ends the run); false then.
    bool none_succeeded(bool any) {
        // A trial without a result has always passed through failed(), so the phase and status are
        // set when zniflg is called. The zero arguments belong to MA28A and are not used for these
        // phases. The true result makes the caller return even if the stop comes back.
        if (any) return false;
        zniflg("kx", failed_phase, 0, failed_info.data(), "m", kxmnz::mmnz1, "MMNZ1 declared in the main program",
               kxmnz::mmnz, "MMNZ", 0, 0, errmes);
        return true;
    }
};

}  // namespace

namespace kxsim_vt {

void optimize_factorization(std::int32_t lhsnz, float /*uma28*/, std::int32_t* info, const std::int32_t* icntl,
                            float* cntl, std::string& errmes) {
    tuning tu{lhsnz, info, icntl, cntl, errmes, {}, {}, {}, {}, 1, 0.0f, {}, {}};
    // At least one element is allocated, while the copying below uses the true count: with lhsnz 0
    // the vectors have size 1 and nothing is copied.
    const auto n = static_cast<std::size_t>(std::max(lhsnz, 1));
    try {
        tu.savecol.assign(n, 0);
        tu.saverow.assign(n, 0);
        tu.saveval.assign(n, 0.0f);
    } catch (const std::bad_alloc&) {
        errmes = "Allocation would exceed memory limit";
        termination::error_stop("KXSIM_VT", errmes, termination::alloc_err_id);
        return;
    }
    const auto nz = static_cast<std::size_t>(std::max(lhsnz, 0));
    std::memcpy(tu.savecol.data(), kxmnz::eqcol.data(), nz * sizeof(std::int32_t));
    std::memcpy(tu.saverow.data(), kxmnz::eqrow.data(), nz * sizeof(std::int32_t));
    std::memcpy(tu.saveval.data(), kxmnz::eqcoef.data(), nz * sizeof(float));
    say("\\\\n================ Starting VTLUSearchDepth test ================\\\\n");
    say("    Note it is recommended to run this test with iz1=yes;");

    std::int64_t analtime1[7][2] = {}, analtime2[5][2] = {};
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    std::size_t depthbestind = 0;
    bool any = false;
    for (std::size_t i = 0; i < testdepth.size(); ++i) {
        m_ma50flo::lu_max_search = testdepth[i];
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "\\\\n Testing VTLUSearchDepth value of ",
                               str_from_int(testdepth[i]));
        const std::optional<std::int64_t> total = tu.trial(analtime1[i]);
        // The strict comparison keeps the earlier setting on a tie: totals of 90, 80 and 80 for
        // depths 32, 64 and 128 select 64.
        if (total && *total < best) {
            best = *total;
            depthbestind = i;
            any = true;
        }
    }
    if (tu.none_succeeded(any)) return;
    // The loop left the last tested depth in place; the filter trials must run with the winner
    // instead.
    m_ma50flo::lu_max_search = testdepth[depthbestind];

    say("\\\\n\\\\n================ Starting VTLUEpsColFilter test ================\\\\n");
    // The second sweep is judged on its own. Keeping the old minimum could reject every filter
    // value, and keeping any would hide a sweep in which all trials failed.
    best = std::numeric_limits<std::int64_t>::max();
    std::size_t epsbestind = 0;
    std::int32_t savemmnz = 0;
    any = false;
    for (std::size_t i = 0; i < testepscol.size(); ++i) {
        m_ma50flo::lu_eps_col = testepscol[i];
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "\\\\n Testing VTLUEpsColFilter value of ",
                               epscoltxt[i]);
        const std::optional<std::int64_t> total = tu.trial(analtime2[i]);
        if (total && *total < best) {
            best = *total;
            // Read at once, since the next trial overwrites info. It belongs to the fastest filter
            // trial, which ran at the chosen depth, so the three recommended values come from one
            // and the same trial.
            savemmnz = info[3];
            epsbestind = i;
            any = true;
        }
    }
    if (tu.none_succeeded(any)) return;
    say("\\\\n Finished all values for testing\\\\n");
    say("\\\\n Recommended input settings are:\\\\n");
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           " VTLUSearchDepth  = ", str_from_int(testdepth[depthbestind]), ";");
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " VTLUEpsColFilter = ", epscoltxt[epsbestind],
                           ";");
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " start with mmnz  = ", str_from_int(savemmnz),
                           "; ! or larger");
}

}  // namespace kxsim_vt
