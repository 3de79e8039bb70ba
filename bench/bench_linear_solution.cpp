// One step of the linear solution on generated models (10^5 and 10^6 equations; VT_BENCH_STEP_SIZES
// overrides): kxsim_vt::kxsim_opt reads the Equations file ("ha"), forms the right-hand side of
// the shocked exogenous columns, builds the left-hand side, factorises it and solves with
// refinement and the accuracy check. Baseline in the same run on the same data: KLU (analyse,
// factor, solve; defaults but tol 0.1, as the sparse LU benchmark) on the left-hand side plus a
// plain read of the Equations file's bytes; the least of the runs the library makes.
// Counters: step_ratio (ours / baseline, target at most 1.5); relres (target at most 1e-6), as the
// sparse LU benchmark defines it: b = A 1 (in double from the single A, rounded to single) solved
// with the step's factors by the LU package's JOB 4 with ICNTL(9) = 10, max |b - A x| / max |b| in
// double. relres_step: the same measure of the step's own solution on its own right-hand side.
// What single precision allows on that right-hand side: relres_klu (KLU's solution in double),
// relres_klu_single (that solution rounded to single: the least any single-precision solution
// can be expected to reach), relres_job4 (the step's right-hand side solved again with its factors
// and the LU package's own refinement, whose residuals are formed in double), refine_iters
// (corrections the step's refinement accepted), absax_over_b (max |A||x| / max |b|). check_s: one
// residual check of the step's solution through its factors' layout (the refinement makes one
// per correction), check_ratio: that over a plain loop forming b - A x over the columns.
// solution_hash: 48 bits of a hash of the step's solution, to compare builds and thread counts.
#include <benchmark/benchmark.h>
#include <klu.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_raw_io.hpp"
#include "closure/shocks.hpp"
#include "files/unit_pool.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "linearsolution/rhs_solution.hpp"
#include "memory/kxmnz.hpp"
#include "memory/kxrun1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "programs/program_blocks.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtrcon.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "sparselu/ma48c_solve.hpp"
#include "tools/equations_file/equations_file.hpp"

extern "C" void openblas_set_num_threads(int num_threads);

namespace {

using i32 = std::int32_t;

std::vector<int> sizes() {
    const char* e = std::getenv("VT_BENCH_STEP_SIZES");
    std::stringstream ss(e ? e : "100000,1000000");
    std::vector<int> out;
    std::string item;
    while (std::getline(ss, item, ','))
        if (!item.empty()) out.push_back(std::max(std::atoi(item.c_str()), 100));
    return out;
}

// The run state a model program with equations has before its first step.
void set_up_run(const equations_file::model& m, i32 nexog, const std::string& swkpath, std::string& errmes) {
    const i32 n = m.nequat, totcol = m.totcol();
    const std::int64_t nz = m.totnz();
    kxrun1::kstep = kxrun1::ksint = kxrun1::ksinta = kxrun1::nsint = kxrun1::kmstsl = 1;
    kxpf1::reset();
    kxpf1::rcpu = false;
    kdkxcom1::numvc = 0;
    qrinc1::numcvc = 2;
    qrinc1::cvcncp.assign(2, 0);
    qrinc1::cvcncp(1) = n;
    qrinc1::cvcncp(2) = nexog;
    qrinc1::endcmp.assign(2, 0);
    qrinc1::endcmp(1) = n;
    qrinc1::shcomp.assign(2, 0);
    qrinc1::shcomp(2) = nexog;
    qrinc1::cvctp.assign(2, 'c');
    qrinc1::cvcnam.assign(2, "");
    qrinc1::cvcnam(1) = "xend";
    qrinc1::cvcnam(2) = "fexo";
    qrinc1::method = solution_method::euler;
    using namespace qrinc5;
    mmnrow = mbncol = n;
    mmncol = totcol;
    mmsbt = 0;
    nsubto = 0;
    mmshk = nexog;
    tshock = nexog;
    tshlst = tndlst = 0;
    cumcol.assign(n, 0.0f);
    mstsol.assign(n, 0.0f);
    colptr.assign(std::int64_t(totcol) + 1, 0);
    shock.assign(nexog, 0.0f);
    shenv.assign(totcol, ' ');
    for (i32 j = n + 1; j <= totcol; ++j) shenv(j) = 's';
    for (auto* c : {&rhs, &itrefy, &itrefr, &itrfar, &itrefaccwarnvalues}) c->assign(n, 0.0f);
    itrfdr.assign(n, 0.0);
    simrw.assign(5 * std::int64_t(n), 0.0f);
    iww.assign(9 * std::int64_t(n), 0);
    dkeep1 = 10 * n + 7;
    ikeep1.assign(dkeep1, 0);
    dscal = n;
    rscal.assign(n, 1.0f);
    cscal.assign(n, 1.0f);
    const i32 la = static_cast<i32>(std::min<std::int64_t>(12 * nz, 2000000000));
    if (kxmnz::eqcoef.allocated()) kxmnz::reset();
    kxmnz::allmnz("p", la, la, errmes);
    kxmnz::mmnz48 = std::min(kxmnz::mmnz, kxmnz::mmnz1);
    // The shocks of the step: one per exogenous column.
    vt::array1<float> sh(nexog);
    for (i32 j = 1; j <= nexog; ++j) sh(j) = 0.01f * static_cast<float>(1 + j % 7);
    const std::int32_t swk = equations_file::open(swkpath, "4b", true, errmes);
    wrswk(swk, "SHOC", nexog, sh, errmes);
    equations_file::close(swk, "4b");
    kxun1::swkun = equations_file::open(swkpath, "4b", false, errmes);
}

void linear_solution_step(benchmark::State& state, i32 n) {
    const i32 nexog = n / 10 + 1;
    openblas_set_num_threads(1);
    vtrun::reset();
    vtrun::apply_defaults(0);
    std::string errmes;
    std::int32_t u = 0;
    vtunit("begin", u, errmes);
    if (!std::getenv("VT_BENCH_VERBOSE")) vt_output::set_terminal_sink([](std::string_view) {});
    const equations_file::model m = equations_file::generate(n, nexog);
    const auto tmp = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(::getpid()) + "_" + std::to_string(n);
    const std::string path = (tmp / ("vt_bench_step_" + tag + ".ha")).string();
    const std::string swkpath = (tmp / ("vt_bench_step_" + tag + ".swk")).string();
    equations_file::write_file(path, "ha", m, errmes);
    std::vector<char> bytes(static_cast<std::size_t>(std::filesystem::file_size(path)) + 8);
    set_up_run(m, nexog, swkpath, errmes);

    // KLU's matrix: the endogenous columns, in double, rows sorted within each column.
    std::vector<int> ap(n + 1, 0), ai;
    std::vector<double> ax;
    for (i32 j = 1; j <= n; ++j) {
        std::vector<std::pair<int, double>> c;
        for (i32 k = m.colptr(j); k < m.colptr(j + 1); ++k) c.push_back({m.irn(k) - 1, m.a(k)});
        std::sort(c.begin(), c.end());
        for (const auto& [r, v] : c) {
            if (static_cast<int>(ai.size()) > ap[j - 1] && ai.back() == r) {
                ax.back() += v;
                continue;
            }
            ai.push_back(r);
            ax.push_back(v);
        }
        ap[j] = static_cast<int>(ai.size());
    }
    // The right-hand side of A x = b: minus the shocked columns times their shocks.
    std::vector<double> b(n, 0.0);
    for (i32 j = n + 1; j <= m.totcol(); ++j) {
        const float s = 0.01f * static_cast<float>(1 + (j - n) % 7);
        for (i32 k = m.colptr(j); k < m.colptr(j + 1); ++k) b[m.irn(k) - 1] -= double(s) * m.a(k);
    }

    double ours = 1e30, klu = 1e30, plain = 1e30;
    std::vector<double> xklu(b);
    for (auto _ : state) {
        state.PauseTiming();
        kxsim_vt::step_args a;
        a.usoebc = true;
        kxun1::eqsun = equations_file::open(path, "ha", false, errmes);
        m_ma50flo::attempt_reuse = false;
        state.ResumeTiming();
        double t0 = bench_raw::now();
        kxsim_vt::kxsim_opt(a, errmes);
        ours = std::min(ours, bench_raw::now() - t0);
        state.PauseTiming();
        equations_file::close(kxun1::eqsun, "ha");

        klu_common common;
        klu_defaults(&common);
        common.tol = 0.1;
        std::vector<double> x(b);
        t0 = bench_raw::now();
        klu_symbolic* sym = klu_analyze(n, ap.data(), ai.data(), &common);
        klu_numeric* num = sym ? klu_factor(ap.data(), ai.data(), ax.data(), sym, &common) : nullptr;
        if (num) klu_solve(sym, num, n, 1, x.data(), &common);
        klu = std::min(klu, bench_raw::now() - t0);
        xklu = x;
        if (num) klu_free_numeric(&num, &common);
        if (sym) klu_free_symbolic(&sym, &common);
        plain = std::min(plain, bench_raw::plain_read(path, bytes.data(), bytes.size()));
        state.ResumeTiming();
    }
    const std::int32_t refine_iters = ma28h::noiter;
    // max |b - A x| / max |b| in double, for x given by its column values.
    const auto relres_of = [&](const auto& xval) {
        std::vector<double> res(b);
        for (i32 j = 1; j <= n; ++j)
            for (i32 k = m.colptr(j); k < m.colptr(j + 1); ++k) res[m.irn(k) - 1] -= double(m.a(k)) * double(xval(j));
        double rmax = 0, bmax = 0;
        for (i32 i = 0; i < n; ++i) {
            rmax = std::max(rmax, std::fabs(res[i]));
            bmax = std::max(bmax, std::fabs(b[i]));
        }
        return rmax / bmax;
    };
    const double relres_step = relres_of([](i32 j) { return qrinc5::cumcol(j); });
    const double relres_klu = relres_of([&](i32 j) { return xklu[j - 1]; });
    const double relres_klu_single = relres_of([&](i32 j) { return static_cast<float>(xklu[j - 1]); });
    // max (|A| |x|) / max |b| of that solution: relres_klu_single is about this times the unit roundoff.
    double size_ratio = 0;
    {
        std::vector<double> s(n, 0.0);
        for (i32 j = 1; j <= n; ++j)
            for (i32 k = m.colptr(j); k < m.colptr(j + 1); ++k) s[m.irn(k) - 1] += std::fabs(double(m.a(k)) * xklu[j - 1]);
        double bmax = 0;
        for (i32 i = 0; i < n; ++i) {
            size_ratio = std::max(size_ratio, s[i]);
            bmax = std::max(bmax, std::fabs(b[i]));
        }
        size_ratio /= bmax;
    }
    // The factors of the step on b = A 1 (in double from the single A, rounded to single), refined
    // by the solve's JOB 4 with ICNTL(9) = 10: the sparse LU benchmark's measure.
    std::vector<double> b1d(n, 0.0);
    for (i32 j = 1; j <= n; ++j)
        for (i32 k = m.colptr(j); k < m.colptr(j + 1); ++k) b1d[m.irn(k) - 1] += m.a(k);
    std::vector<float> b1(b1d.begin(), b1d.end()), x1(n), wk(4 * static_cast<std::size_t>(n));
    std::vector<i32> iwk(2 * static_cast<std::size_t>(n));
    float cntl[5], err[3];
    i32 icntl[9], info[12];
    ma48i(cntl, icntl);
    icntl[8] = 10;
    ma48c(n, n, false, 4, kxmnz::mmnz48, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), qrinc5::ikeep1.data(), cntl,
          icntl, b1.data(), x1.data(), err, wk.data(), iwk.data(), info);
    std::vector<double> r1(b1.begin(), b1.end());
    for (i32 j = 1; j <= n; ++j)
        for (i32 k = m.colptr(j); k < m.colptr(j + 1); ++k) r1[m.irn(k) - 1] -= double(m.a(k)) * x1[j - 1];
    double r1max = 0, b1max = 0;
    for (i32 i = 0; i < n; ++i) {
        r1max = std::max(r1max, std::fabs(r1[i]));
        b1max = std::max(b1max, std::fabs(double(b1[i])));
    }
    const double relres = r1max / b1max;
    // The step's right-hand side (kept by the solve, sign changed) again, refined by the LU package.
    std::vector<float> x4(n);
    ma48c(n, n, false, 4, kxmnz::mmnz48, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), qrinc5::ikeep1.data(), cntl,
          icntl, qrinc5::rhs.data(), x4.data(), err, wk.data(), iwk.data(), info);
    state.counters["relres_job4"] = relres_of([&](i32 j) { return x4[j - 1]; });
    // The step's residual check of its solution with the factors' layout (sums of terms and of
    // their absolute values, largest solution values, ratios), against a plain loop forming
    // b - A x over the columns of the same matrix in double; the least of 5 runs of each.
    {
        lhs_view v;
        v.neq = n;
        v.lhsnz = kxmnz::eqnz;
        v.coefor = kxmnz::eqcoef.data();
        v.dimcor = kxmnz::mmnz1;
        v.color = kxmnz::eqcol.data();
        v.dimcolor = kxmnz::mmnz2;
        v.rowor = kxmnz::eqrow.data();
        v.dimror = kxmnz::mmnz;
        v.keep = qrinc5::ikeep1.data();
        v.dkeep = qrinc5::ikeep1.size();
        std::vector<float> rhs(b.begin(), b.end()), resid(n), abv(n), mx(n);
        std::vector<double> val(n), plainres(n);
        const residual_vectors out{resid.data(), val.data(), abv.data(), mx.data()};
        double check = 1e30, plain_check = 1e30;
        for (int rep = 0; rep < 5; ++rep) {
            double s = 0, mr = 0, t0 = bench_raw::now();
            znrsid(v, false, "bench", rhs.data(), qrinc5::cumcol.data(), out, 0, s, mr, errmes);
            check = std::min(check, bench_raw::now() - t0);
            t0 = bench_raw::now();
            std::copy(b.begin(), b.end(), plainres.begin());
            for (i32 j = 1; j <= n; ++j) {
                const double xj = qrinc5::cumcol(j);
                for (i32 k = m.colptr(j); k < m.colptr(j + 1); ++k) plainres[m.irn(k) - 1] -= double(m.a(k)) * xj;
            }
            plain_check = std::min(plain_check, bench_raw::now() - t0);
            benchmark::DoNotOptimize(plainres.data());
        }
        state.counters["check_s"] = check;
        state.counters["check_ratio"] = check / plain_check;
    }
    state.counters["relres_klu"] = relres_klu;
    state.counters["relres_klu_single"] = relres_klu_single;
    state.counters["absax_over_b"] = size_ratio;
    state.counters["refine_iters"] = refine_iters;
    equations_file::close(kxun1::swkun, "4b");
    std::filesystem::remove(path);
    std::filesystem::remove(swkpath);
    vt_output::set_terminal_sink(nullptr);
    state.counters["equations"] = n;
    state.counters["entries"] = static_cast<double>(m.totnz());
    state.counters["step_s"] = ours;
    state.counters["klu_s"] = klu;
    state.counters["plain_read_s"] = plain;
    state.counters["step_ratio"] = ours / (klu + plain);  // target: at most 1.5
    state.counters["relres"] = relres;                     // target: at most 1e-6
    state.counters["relres_step"] = relres_step;
    // 48 bits of an FNV-1a hash of the step's solution: equal across builds and thread counts
    // when the solution is the same to the bit.
    std::uint64_t hash = 14695981039346656037ull;
    const auto* bytes_of = reinterpret_cast<const unsigned char*>(qrinc5::cumcol.data());
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) * sizeof(float); ++i)
        hash = (hash ^ bytes_of[i]) * 1099511628211ull;
    state.counters["solution_hash"] = static_cast<double>(hash >> 16);
    state.SetLabel(errmes.empty() ? "ok" : errmes);
}

void register_sizes() {
    for (const int n : sizes())
        benchmark::RegisterBenchmark(("BM_LinearSolutionStep/" + std::to_string(n)).c_str(),
                                     [n](benchmark::State& st) { linear_solution_step(st, n); })
            ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    register_sizes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
