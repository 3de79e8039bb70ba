// The linear system of a step from its Equations file: rdeq4 then znflhm on a generated file
// of 10^6 equations (VT_BENCH_EQUATIONS overrides), in both forms, against a plain read of the
// file's bytes in the same run. Counter step_ratio: ours / plain, target at most 2.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_raw_io.hpp"
#include "linearsolution/equations_matrix.hpp"
#include "linearsolution/lhs_matrix.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtrcon.hpp"
#include "tools/equations_file/equations_file.hpp"

namespace {

std::int32_t equations() {
    if (const char* e = std::getenv("VT_BENCH_EQUATIONS")) return std::max(std::atoi(e), 100);
    return 1000000;
}

void BM_EquationsFileToLhs(benchmark::State& state) {
    const std::string form = state.range(0) == 0 ? "ha" : "4b";
    vtrun::reset();
    vtrun::apply_defaults(0);
    std::string errmes;
    std::int32_t u = 0;
    vtunit("begin", u, errmes);
    if (!std::getenv("VT_BENCH_VERBOSE")) vt_output::set_terminal_sink([](std::string_view) {});
    const std::int32_t n = equations();
    const equations_file::model m = equations_file::generate(n, n / 10 + 1);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vt_bench_eq_" + std::to_string(::getpid()) + "." + form)).string();
    equations_file::write_file(path, form, m, errmes);
    const std::int64_t nz = m.totnz(), ncol = m.totcol();
    vt::array1<float> a(nz), ignore(nz + 8);
    vt::array1<std::int32_t> irn(nz), icn(nz), colptr(ncol + 1);
    std::vector<char> bytes(static_cast<std::size_t>(std::filesystem::file_size(path)) + 8);
    rdeq4_limits lim;
    lim.mmvnme = 2;
    lim.mmtote = n;
    lim.llicn = lim.llirn = static_cast<std::int32_t>(nz);
    lim.mmtcol = static_cast<std::int32_t>(ncol);
    lhs_label_tables labels;
    labels.nvar = 2;
    labels.vnam = &m.var;
    labels.ncomp = &m.ncomp;
    labels.endcmp = &m.endcmp;
    bench_raw::timings ours, plain;
    for (auto _ : state) {
        for (int r = 0; r < 3; ++r) {
            double t0 = bench_raw::now();
            const std::int32_t unit = equations_file::open(path, form, false, errmes);
            rdeq4_model mod;
            rdeq4(unit, lim, 1, 1, mod, a, irn, colptr, errmes);
            equations_file::close(unit, form);
            znflhm_args z;
            z.nvar = mod.nvar;
            z.vectle = &mod.ncomp;
            z.nequat = mod.nequat;
            z.orendc = &m.endcmp;
            z.drowp = n + 2;
            z.dcolp = static_cast<std::int32_t>(ncol) + 2;
            z.labels = &labels;
            std::int64_t lhsnz = 0;
            std::int32_t nendog = 0;
            znflhm(z, a, irn, icn, colptr, lhsnz, nendog, errmes);
            benchmark::DoNotOptimize(lhsnz);
            ours.add(bench_raw::now() - t0);
            plain.add(bench_raw::plain_read(path, bytes.data(), bytes.size()));
        }
        state.SetIterationTime(ours.least());
    }
    std::filesystem::remove(path);
    vt_output::set_terminal_sink(nullptr);
    state.counters["equations"] = n;
    state.counters["entries"] = static_cast<double>(nz);
    state.counters["step_s"] = ours.least();
    state.counters["plain_read_s"] = plain.least();
    state.counters["step_ratio"] = ours.least() / plain.least();  // target: at most 2
}

}  // namespace

BENCHMARK(BM_EquationsFileToLhs)->Arg(0)->Arg(1)->ArgNames({"form_4b"})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_MAIN();
