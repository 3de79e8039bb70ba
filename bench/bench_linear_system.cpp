// The linear system of a step from its Equations file: rdeq4 then znflhm on a generated file
// of 10^6 equations (VT_BENCH_EQUATIONS overrides; VT_BENCH_REPEATS the 5 runs of each; VT_BENCH_MOVES=1 puts
// the exogenous variable first, so that the packing moves every endogenous entry), in both forms, against a
// plain read of the file's bytes in the same run, the two interleaved. Counter step_ratio: ours / plain of
// the least times, target at most 2; pair_ratio_min, _median and _max: the ratios of the runs next to each
// other, for their spread on a busy machine. rdeq4_s and znflhm_s: the two parts; record_reads_s: the
// matrix's three arrays read by the record readers alone (with the file's opening); open_s: the opening and
// closing alone, which on a header-array file walks every record of every header (a part of rdeq4_s and
// record_reads_s the readers cannot save). Threads: znflhm's row marks, moves and column numbers are shared,
// chunk by chunk, between the calling thread and up to threads - 1 helper threads kept between calls
// (counter threads: the OpenMP thread count, as many as the cores the process may run on unless
// OMP_NUM_THREADS says fewer); rdeq4's large record reads are shared by the record layer's own small pool of
// threads; everything else in ours, and the whole plain read, runs on the calling thread. Pin
// the run to the cores it may use, e.g. taskset -c 5,6 for two threads.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_raw_io.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "linearsolution/equations_matrix.hpp"
#include "linearsolution/lhs_matrix.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtrcon.hpp"
#include "tools/equations_file/equations_file.hpp"

namespace {

// The three arrays of the matrix read by the record readers alone, as rdeq4 reads them: what
// rdeq4 and znflhm cannot go below.
void read_arrays(const std::string& path, const std::string& form, vt::array1<float>& a, vt::array1<std::int32_t>& irn,
                 vt::array1<std::int32_t>& colptr, std::string& errmes) {
    const std::int32_t unit = equations_file::open(path, form, false, errmes);
    std::int32_t n = 0, nc = 0;
    const auto na = static_cast<std::int32_t>(a.size()), ni = static_cast<std::int32_t>(irn.size()),
               np = static_cast<std::int32_t>(colptr.size() - 1);
    if (form == "4b") {
        std::string tf(4, ' ');  // the header at hand, as long as the headers
        posfil(unit, "NONZ", tf, errmes);
        r1r1bd(unit, na, "MMNZ1", a, 1, n, "    ", tf, errmes);
        posfil(unit, "RPOS", tf, errmes);
        r1i1bd(unit, ni, "MMNZ", irn, 1, n, "    ", tf, errmes);
        posfil(unit, "CPTR", tf, errmes);
        r1i1bd(unit, np, "MMNCOL", colptr, 1, n, "    ", tf, errmes);
    } else {
        std::string lname;
        getrvn(unit, "NONZ", a, na, 1, n, nc, lname, errmes);
        getivn(unit, "RPOS", irn, ni, 1, n, nc, lname, errmes);
        getivn(unit, "CPTR", colptr, np, 1, n, nc, lname, errmes);
    }
    equations_file::close(unit, form);
}

// The model with its exogenous variable first (VT_BENCH_MOVES=1): every endogenous entry then
// lies after the exogenous ones, and the packing moves them all forward.
equations_file::model exogenous_first(const equations_file::model& m) {
    equations_file::model r = m;
    const std::int32_t n1 = m.ncomp(1), n2 = m.ncomp(2);
    r.var = vt::array1<std::string>{m.var(2), m.var(1)};
    r.ncomp = vt::array1<std::int32_t>{n2, n1};
    r.endcmp = vt::array1<std::int32_t>{m.endcmp(2), m.endcmp(1)};
    std::int32_t p = 1, c = 1;
    auto copy_columns = [&](std::int32_t j0, std::int32_t j1) {
        for (std::int32_t j = j0; j <= j1; ++j) {
            r.colptr(c++) = p;
            for (std::int32_t k = m.colptr(j); k < m.colptr(j + 1); ++k, ++p) {
                r.a(p) = m.a(k);
                r.irn(p) = m.irn(k);
            }
        }
    };
    copy_columns(n1 + 1, n1 + n2);
    copy_columns(1, n1);
    r.colptr(c) = p;
    return r;
}

std::int32_t equations() {
    if (const char* e = std::getenv("VT_BENCH_EQUATIONS")) return std::max(std::atoi(e), 100);
    return 1000000;
}

// Runs of ours and of the plain read, each (VT_BENCH_REPEATS overrides, e.g. for a profile of
// the runs alone).
int repeats() {
    if (const char* e = std::getenv("VT_BENCH_REPEATS")) return std::max(std::atoi(e), 1);
    return 5;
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
    const equations_file::model generated = equations_file::generate(n, n / 10 + 1);
    const char* moves = std::getenv("VT_BENCH_MOVES");
    const equations_file::model m = moves && std::string(moves) == "1" ? exogenous_first(generated) : generated;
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
    bench_raw::timings ours, plain, read_part, lhs_part, records, opens;  // parts: rdeq4, znflhm
    const int runs = repeats();
    for (auto _ : state) {
        for (int r = 0; r < runs; ++r) {
            double t0 = bench_raw::now();
            const std::int32_t unit = equations_file::open(path, form, false, errmes);
            rdeq4_model mod;
            rdeq4(unit, lim, 1, 1, mod, a, irn, colptr, errmes);
            equations_file::close(unit, form);
            const double t1 = bench_raw::now();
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
            const double t2 = bench_raw::now();
            ours.add(t2 - t0);
            read_part.add(t1 - t0);
            lhs_part.add(t2 - t1);
            plain.add(bench_raw::plain_read(path, bytes.data(), bytes.size()));
            const double t3 = bench_raw::now();
            read_arrays(path, form, a, irn, colptr, errmes);
            records.add(bench_raw::now() - t3);
            const double t4 = bench_raw::now();
            equations_file::close(equations_file::open(path, form, false, errmes), form);
            opens.add(bench_raw::now() - t4);
        }
        state.SetIterationTime(ours.least());
    }
    std::filesystem::remove(path);
    vt_output::set_terminal_sink(nullptr);
    state.counters["equations"] = n;
    state.counters["threads"] = omp_get_max_threads();
    state.counters["entries"] = static_cast<double>(nz);
    state.counters["step_s"] = ours.least();
    state.counters["plain_read_s"] = plain.least();
    state.counters["rdeq4_s"] = read_part.least();
    state.counters["znflhm_s"] = lhs_part.least();
    state.counters["record_reads_s"] = records.least();
    state.counters["open_s"] = opens.least();
    state.counters["step_ratio"] = ours.least() / plain.least();  // target: at most 2
    bench_raw::timings pairs;
    for (std::size_t i = 0; i < ours.s.size() && i < plain.s.size(); ++i) pairs.add(ours.s[i] / plain.s[i]);
    state.counters["pair_ratio_median"] = pairs.median();
    state.counters["pair_ratio_min"] = *std::min_element(pairs.s.begin(), pairs.s.end());
    state.counters["pair_ratio_max"] = *std::max_element(pairs.s.begin(), pairs.s.end());
}

}  // namespace

BENCHMARK(BM_EquationsFileToLhs)->Arg(0)->Arg(1)->ArgNames({"form_4b"})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_MAIN();
