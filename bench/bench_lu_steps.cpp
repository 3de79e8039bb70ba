// The LU decomposition of the steps of a simulation, as the one-step driver makes it: step 1
// searches a pivot order, steps 2..n of the same pattern reuse it (the default). Matrices: the
// left-hand side of model L (tools/model_inputs, n = VT_BENCH_LU_STEPS_L, default 2000; A does
// not change from step to step) and the model-shaped family of tools/lu_model_matrix (order
// VT_BENCH_LU_STEPS_CGE, default 100000), whose values change a little at every step as updated
// coefficients do. VT_BENCH_LU_STEPS sets the number of steps (default 3).
//
// BM_LuSteps: per step the analysis and factorize times (analyse_s_K, factor_s_K);
// later_analyse_ratio: the largest analysis time of steps 2..n over step 1's (target at most 1.1);
// run_s: the run's analyse + factorize; alone_s: the sum of each step's analyse + factorize made
// alone (no kept order, no kept storage, storage sized beforehand); run_ratio = run_s / alone_s
// (target at most 1.2).
//
// BM_LuDecompositionStep: the decomposition step kxsim_vt::factorize_matrix on storage from the
// estimates (4 entries of room per entry, as a first step has it) against the same step on storage
// sized beforehand; estimate_ratio (target at most 1.1). The least of 3 runs each.
//
// BM_LuPeakMemory: the peak resident memory that analyse + factorize + solve adds, ours (storage
// from the estimates, grown by the factorize driver) and KLU's (klu_analyze, klu_factor, klu_solve,
// defaults but tol 0.1), each in a child process of its own whose peak is reset when it starts;
// mem_ratio = ours / KLU's (target at most 1.3). Orders from VT_BENCH_LU_MEM_SIZES (default
// 100000,1000000).
#include <benchmark/benchmark.h>
#include <klu.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/klu_csc.hpp"
#include "bench/model_l_matrix.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "memory/kxmnz.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "runtime/vt_output.hpp"
#include "sparselu/factor_cache.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "sparselu/ma48a_clean.hpp"
#include "sparselu/ma48bg.hpp"
#include "sparselu/ma48c_solve.hpp"
#include "tools/lu_model_matrix/lu_model_matrix.hpp"

extern "C" void openblas_set_num_threads(int num_threads);

namespace {

using i32 = std::int32_t;
using lu_model_matrix::triplets;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int env_int(const char* name, int fallback) {
    const char* e = std::getenv(name);
    return e && std::atoi(e) > 0 ? std::atoi(e) : fallback;
}

std::vector<int> env_list(const char* name, const char* fallback) {
    const char* e = std::getenv(name);
    std::stringstream ss(e ? e : fallback);
    std::vector<int> out;
    std::string item;
    while (std::getline(ss, item, ','))
        if (std::atoi(item.c_str()) > 0) out.push_back(std::atoi(item.c_str()));
    return out;
}

// The values of step k (from 1): every entry off by up to 2 per cent a step, seeded.
triplets step_values(const triplets& t, int k, bool changes) {
    triplets s = t;
    if (!changes || k == 1) return s;
    std::mt19937 g(1234u + static_cast<unsigned>(k));
    std::uniform_real_distribution<float> d(-0.02f, 0.02f);
    for (float& v : s.val) v *= 1.0f + d(g);
    return s;
}

// The storage and work arrays of a decomposition of order n with room for la entries.
void set_up(const triplets& t, std::int64_t la) {
    const i32 n = t.n;
    std::string em;
    if (kxmnz::eqcoef.allocated()) kxmnz::reset();
    kxmnz::allmnz("p", static_cast<i32>(la), static_cast<i32>(la), em);
    kxmnz::mmnz48 = std::min(kxmnz::mmnz, kxmnz::mmnz1);
    qrinc1::totrow = n;
    qrinc5::ikeep1.assign(ma48mod::keep_length(n, n), 0);
    qrinc5::simrw.assign(5 * std::int64_t(n), 0.0f);
    qrinc5::iww.assign(9 * std::int64_t(n), 0);
}

void load(const triplets& t) {
    std::copy(t.val.begin(), t.val.end(), kxmnz::eqcoef.data());
    std::copy(t.row.begin(), t.row.end(), kxmnz::eqrow.data());
    std::copy(t.col.begin(), t.col.end(), kxmnz::eqcol.data());
}

struct phases {
    double analyse = 0, factor = 0;
    i32 status_a = 0, status_b = 0, need = 0;
};

// One analysis and factorization of the loaded matrix, as the decomposition step calls them.
phases decompose(i32 n, i32 ne) {
    float cntl[5], rinfo = 0;
    i32 icntl[9];
    ma48i(cntl, icntl);
    std::vector<i32> info(12, 0), debg(400, 0), lindepj;
    std::string em;
    i32 job = 1;
    phases p;
    const double t0 = now();
    ma48mod::ma48a_clean(n, n, ne, job, kxmnz::mmnz48, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), kxmnz::eqcol.data(),
                         qrinc5::ikeep1.data(), cntl, icntl, info.data(), rinfo, lindepj);
    const double t1 = now();
    p.analyse = t1 - t0;
    p.status_a = info[0];
    if (info[0] < 0 || info[0] == 2) return p;
    ma48bg(n, n, ne, job, kxmnz::eqcol.data(), qrinc5::ikeep1.data(), cntl, icntl, qrinc5::simrw.data(),
           qrinc5::iww.data(), info.data(), rinfo, 400, debg.data(), em);
    p.factor = now() - t1;
    p.status_b = info[0];
    p.need = info[3];
    return p;
}

// Forget every kept order and storage: the next analysis starts as a run's first.
void forget() {
    m_ma50flo::reset();
    ma48mod::release_analysis_storage();
    lu_factor_cache::release();
}

void run_steps(benchmark::State& state, const triplets& base, bool changes, const std::string& label) {
    openblas_set_num_threads(1);
    const int steps = env_int("VT_BENCH_LU_STEPS", 3);
    const i32 n = base.n, ne = static_cast<i32>(base.row.size());
    std::vector<triplets> mats;
    for (int k = 1; k <= steps; ++k) mats.push_back(step_values(base, k, changes));
    // Storage sized beforehand from a first decomposition.
    forget();
    set_up(base, 8 * std::int64_t(ne));
    load(base);
    const phases warm = decompose(n, ne);
    const std::int64_t la = std::max<std::int64_t>(8 * std::int64_t(ne), std::int64_t(1.05 * warm.need) + 1000);
    std::vector<phases> best(steps);
    for (auto& b : best) b.analyse = b.factor = 1e30;
    double run = 1e30, alone = 1e30;
    i32 status = 0;
    for (auto _ : state) {
        for (int rep = 0; rep < 3; ++rep) {
            // The run: reuse as the driver leaves it (off before step 1, then as the analysis sets it).
            forget();
            set_up(base, la);
            double total = 0;
            for (int k = 0; k < steps; ++k) {
                load(mats[k]);
                const phases p = decompose(n, ne);
                best[k].analyse = std::min(best[k].analyse, p.analyse);
                best[k].factor = std::min(best[k].factor, p.factor);
                total += p.analyse + p.factor;
                status = std::max(status, p.status_a * 100 + p.status_b);
            }
            run = std::min(run, total);
            // Each step alone.
            double sum = 0;
            for (int k = 0; k < steps; ++k) {
                forget();
                set_up(base, la);
                load(mats[k]);
                const phases p = decompose(n, ne);
                sum += p.analyse + p.factor;
            }
            alone = std::min(alone, sum);
        }
        state.SetIterationTime(run);
    }
    double later = 0;
    for (int k = 0; k < steps; ++k) {
        state.counters["analyse_s_" + std::to_string(k + 1)] = best[k].analyse;
        state.counters["factor_s_" + std::to_string(k + 1)] = best[k].factor;
        if (k > 0) later = std::max(later, best[k].analyse / best[0].analyse);
    }
    state.counters["later_analyse_ratio"] = later;  // target: at most 1.1
    state.counters["run_s"] = run;
    state.counters["alone_s"] = alone;
    state.counters["run_ratio"] = run / alone;  // target: at most 1.2
    state.counters["status"] = status;
    state.counters["order"] = n;
    state.counters["entries"] = ne;
    state.SetLabel(label);
    forget();
}

// The decomposition step on storage of length la; its wall time.
double step_on(const triplets& t, std::int64_t la, i32& status) {
    forget();
    set_up(t, la);
    load(t);
    float cntl[5];
    i32 icntl[9], info[12] = {};
    ma48i(cntl, icntl);
    bool ok = false;
    std::string em;
    const lhs_label_tables tables{};
    const double t0 = now();
    kxsim_vt::factorize_matrix(static_cast<i32>(t.row.size()), "bench", false, 0.1f, info, icntl, cntl, false, ok,
                               false, tables, em);
    const double s = now() - t0;
    status = ok ? info[0] : -100;
    return s;
}

void decomposition_step(benchmark::State& state, const triplets& t, const std::string& label) {
    openblas_set_num_threads(1);
    const std::int64_t ne = static_cast<std::int64_t>(t.row.size());
    i32 st = 0;
    step_on(t, 8 * ne, st);
    const std::int64_t sized = std::max<std::int64_t>(8 * ne, std::int64_t(1.05 * kxmnz::mmnz) + 1000);
    double est = 1e30, pre = 1e30;
    i32 st_est = 0, st_pre = 0;
    for (auto _ : state) {
        for (int rep = 0; rep < 3; ++rep) {
            est = std::min(est, step_on(t, 4 * ne, st_est));
            pre = std::min(pre, step_on(t, sized, st_pre));
        }
        state.SetIterationTime(est);
    }
    state.counters["estimates_s"] = est;
    state.counters["presized_s"] = pre;
    state.counters["estimate_ratio"] = est / pre;  // target: at most 1.1
    state.counters["status"] = st_est * 100 + st_pre;
    state.SetLabel(label);
    forget();
}

// Resident memory in kilobytes: the peak (VmHWM) or the present (VmRSS).
long status_kb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
    return -1;
}

// Runs work in a child process and returns the peak resident memory it added, in bytes (-1 when
// the child failed).
template <class F>
double child_peak(F work) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The heap the parent freed goes back to the system first: work that reused its pages
        // would add nothing to the resident memory.
        malloc_trim(0);
        {
            std::ofstream c("/proc/self/clear_refs");
            c << "5";
        }
        const long base = status_kb("VmRSS:");
        const bool ok = work();
        const long peak = status_kb("VmHWM:");
        const double added = ok && base >= 0 && peak >= 0 ? 1024.0 * double(peak - base) : -1.0;
        if (write(fds[1], &added, sizeof added) != static_cast<ssize_t>(sizeof added)) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    double added = -1;
    if (pid < 0 || read(fds[0], &added, sizeof added) != static_cast<ssize_t>(sizeof added)) added = -1;
    close(fds[0]);
    int wst = 0;
    if (pid > 0) waitpid(pid, &wst, 0);
    return added;
}

void peak_memory(benchmark::State& state, int n) {
    openblas_set_num_threads(1);
    const triplets t = lu_model_matrix::generate(n);
    const i32 ne = static_cast<i32>(t.row.size());
    // KLU's matrix, in double, made before its child starts (the caller's, as ours is).
    bench_klu::csc kc = bench_klu::compress(
        n, ne, [&](i32 k) { return t.row[k]; }, [&](i32 k) { return t.col[k]; }, [&](i32 k) { return t.val[k]; });
    std::vector<double> bd(n, 0.0);
    for (i32 k = 0; k < ne; ++k) bd[t.row[k] - 1] += t.val[k];
    double ours = -1, klu = -1;
    for (auto _ : state) {
        forget();
        ours = child_peak([&]() {
            set_up(t, 4 * std::int64_t(ne));
            load(t);
            const phases p = decompose(n, ne);
            if (p.status_b != 0) return false;
            std::vector<float> b(bd.begin(), bd.end()), x(n), wk(4 * static_cast<std::size_t>(n));
            std::vector<i32> iwk(2 * static_cast<std::size_t>(n));
            float cntl[5], err[3];
            i32 icntl[9], info[12];
            ma48i(cntl, icntl);
            ma48c(n, n, false, 2, kxmnz::mmnz48, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), qrinc5::ikeep1.data(),
                  cntl, icntl, b.data(), x.data(), err, wk.data(), iwk.data(), info);
            return info[0] == 0;
        });
        klu = child_peak([&]() {
            klu_common common;
            klu_defaults(&common);
            common.tol = 0.1;
            std::vector<double> x(bd);
            klu_symbolic* sym = klu_analyze(n, kc.ap.data(), kc.ai.data(), &common);
            klu_numeric* num = sym ? klu_factor(kc.ap.data(), kc.ai.data(), kc.ax.data(), sym, &common) : nullptr;
            const bool ok = num && klu_solve(sym, num, n, 1, x.data(), &common);
            if (num) klu_free_numeric(&num, &common);
            if (sym) klu_free_symbolic(&sym, &common);
            return ok;
        });
        state.SetIterationTime(1.0);
    }
    state.counters["ours_peak_mb"] = ours / 1e6;
    state.counters["klu_peak_mb"] = klu / 1e6;
    state.counters["mem_ratio"] = ours / klu;  // target: at most 1.3
    state.SetLabel(lu_model_matrix::parameters().describe());
}

}  // namespace

int main(int argc, char** argv) {
    // The library's messages go to the error stream (or nowhere): standard output holds the report.
    vt_output::set_terminal_sink([](std::string_view line) {
        if (!std::getenv("VT_BENCH_VERBOSE")) return;
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    });
    const int nl = env_int("VT_BENCH_LU_STEPS_L", 2000), nc = env_int("VT_BENCH_LU_STEPS_CGE", 100000);
    const triplets l = bench_model_l::matrix(nl), cge = lu_model_matrix::generate(nc);
    const std::string cge_label = lu_model_matrix::parameters().describe();
    benchmark::RegisterBenchmark(("BM_LuSteps/model_L/" + std::to_string(nl)).c_str(),
                                 [l](benchmark::State& st) { run_steps(st, l, false, "model L"); })
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_LuSteps/model_shaped/" + std::to_string(nc)).c_str(),
                                 [cge, cge_label](benchmark::State& st) { run_steps(st, cge, true, cge_label); })
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    for (const int n : env_list("VT_BENCH_LU_MEM_SIZES", "100000,1000000")) {
        benchmark::RegisterBenchmark(("BM_LuDecompositionStep/model_shaped/" + std::to_string(n)).c_str(),
                                     [n](benchmark::State& st) {
                                         decomposition_step(st, lu_model_matrix::generate(n),
                                                            lu_model_matrix::parameters().describe());
                                     })
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LuPeakMemory/model_shaped/" + std::to_string(n)).c_str(),
                                     [n](benchmark::State& st) { peak_memory(st, n); })
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
