// The shocks of a step (kxpshk) over 10 million shocked components in 1,000 variables, half of
// them percentage-change variables, against a plain loop doing the same arithmetic; and the
// end-of-subinterval solutions of 10 million components carried from the ENS to the PNS file
// (kxceps) against plain read(2)/write(2) of the same bytes. Both run in the same process on the
// same data; times are the best of five; the counters give both and their ratio (ours / plain).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_raw_io.hpp"
#include "closure/shocks.hpp"
#include "closure/subinterval_solutions.hpp"
#include "platform/record_io.hpp"
#include "runtime/vtrcon.hpp"

namespace {

constexpr std::int32_t nvar = 1'000;
constexpr std::int32_t per_var = 10'000;  // 10 million components in all
constexpr std::int64_t ncomp = std::int64_t{nvar} * per_var;
constexpr int repeats = 5;

// What a user could write: the step's share of each total shock, in double, stored in single.
void plain_shocks(const std::vector<char>& type, std::vector<float>& s, double expo) {
    for (std::int32_t v = 0; v < nvar; ++v) {
        float* p = s.data() + std::int64_t{v} * per_var;
        if (type[static_cast<std::size_t>(v)] == 'p') {
            for (std::int32_t k = 0; k < per_var; ++k)
                p[k] = static_cast<float>(100.0 * (std::pow(1.0 + static_cast<double>(p[k]) / 100.0, expo) - 1.0));
        } else {
            for (std::int32_t k = 0; k < per_var; ++k) p[k] = static_cast<float>(static_cast<double>(p[k]) * expo);
        }
    }
}

void BM_StepShocks(benchmark::State& state) {
    vt::array1<std::int32_t> shcomp(nvar, per_var), mstsl{4}, debg(400, 0);
    vt::array1<char> cvctp(nvar, 'c');
    vt::array1<std::string> names(nvar, "v");
    std::vector<char> type(nvar, 'c');
    for (std::int32_t v = 1; v <= nvar; v += 2) cvctp(v) = type[static_cast<std::size_t>(v - 1)] = 'p';
    vt::array1<float> total(ncomp), ours(ncomp);
    for (std::int64_t i = 1; i <= ncomp; ++i) total(i) = static_cast<float>((i % 997) - 400) * 0.25f;
    std::vector<float> plain(static_cast<std::size_t>(ncomp));
    std::string errmes;
    double ours_s = 1e30, plain_s = 1e30;
    for (auto _ : state) {
        for (int r = 0; r < repeats; ++r) {
            std::copy(total.data(), total.data() + ncomp, ours.data());
            std::copy(total.data(), total.data() + ncomp, plain.data());
            double t0 = bench_raw::now();
            kxpshk(0, 1, 1, 4, 1, 3, nvar, shcomp, cvctp, static_cast<std::int32_t>(ncomp),
                   static_cast<std::int32_t>(ncomp), ours, 1, mstsl, 1, solution_method::gragg, names, false, 0.0,
                   1.0, 400, debg, errmes);
            ours_s = std::min(ours_s, bench_raw::now() - t0);
            t0 = bench_raw::now();
            plain_shocks(type, plain, 1.0 / 3.0 / 4.0);
            plain_s = std::min(plain_s, bench_raw::now() - t0);
            benchmark::DoNotOptimize(ours.data());
            benchmark::DoNotOptimize(plain.data());
        }
        state.SetIterationTime(ours_s);
    }
    if (!std::equal(plain.begin(), plain.end(), ours.data())) state.SkipWithError("results differ");
    state.counters["kxpshk_s"] = ours_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = ours_s / plain_s;  // target: at most 1.5
}

void BM_EndSolutions(benchmark::State& state) {
    std::string errmes, msg;
    vtrun::apply_defaults(0);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vt_bench_sim_shocks";
    std::filesystem::create_directories(dir);
    const std::string ens = (dir / "s.ens").string(), pns = (dir / "s.pns").string();
    constexpr std::int32_t ensun = 901, pnsun = 902;
    vtio::OpenOptions o;
    o.status = "replace";
    o.form = vtio::Form::unformatted;
    vtio::open_unit(ensun, ens, o, msg);
    vtio::open_unit(pnsun, pns, o, msg);
    const auto n = static_cast<std::int32_t>(ncomp);
    vt::array1<float> endsol(ncomp), pndsol(ncomp);
    for (std::int64_t i = 1; i <= ncomp; ++i) endsol(i) = static_cast<float>(i % 1000) * 0.5f;
    wrens(ensun, n, n, 0, endsol, errmes);
    // The plain copy reads the same bytes and writes them to a file of its own.
    std::vector<char> bytes(static_cast<std::size_t>(std::filesystem::file_size(ens)));
    const std::string copy = (dir / "plain.pns").string();
    double ours_s = 1e30, plain_s = 1e30;
    for (auto _ : state) {
        for (int r = 0; r < repeats; ++r) {
            double t0 = bench_raw::now();
            kxceps(n, pndsol, ensun, pnsun, true, true, n, 0, false, true, 2, errmes);
            ours_s = std::min(ours_s, bench_raw::now() - t0);
            t0 = bench_raw::now();
            bench_raw::plain_read(ens, bytes.data(), bytes.size());
            bench_raw::plain_write(copy, bytes.data(), bytes.size());
            plain_s = std::min(plain_s, bench_raw::now() - t0);
        }
        state.SetIterationTime(ours_s);
    }
    if (!std::equal(endsol.data(), endsol.data() + ncomp, pndsol.data())) state.SkipWithError("results differ");
    vtio::close_unit(ensun, true, msg);
    vtio::close_unit(pnsun, true, msg);
    std::filesystem::remove_all(dir);
    state.counters["kxceps_s"] = ours_s;
    state.counters["plain_s"] = plain_s;
    state.counters["ratio"] = ours_s / plain_s;  // target: at most 1.5
}

BENCHMARK(BM_StepShocks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_EndSolutions)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
