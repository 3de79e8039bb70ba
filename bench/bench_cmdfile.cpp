// Reading a large command file into the command-file store (sizing and storing pass) against
// reading its lines through the record layer alone.
//
// The echo of every line goes where a batch run sends it: to the log file only (as with -los),
// written through the message writer to a file in the benchmark's folder, started afresh before
// each reading.
//
// The generated file has 200,000 lines (VT_BENCH_CMF_LINES for another count): statements of
// the usual kinds, comments, and lists spread over several lines. The pair run times both in
// the same run, alternating, by the clock and by the thread's processor time (which a loaded
// machine disturbs less), and reports both ratios.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/vtcm.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

std::size_t line_count() {
    if (const char* e = std::getenv("VT_BENCH_CMF_LINES")) return std::strtoull(e, nullptr, 10);
    return 200000;
}

struct Fixture {
    std::filesystem::path dir;
    std::string file;
    std::vector<std::string> lines;

    Fixture() {
        std::string t = (std::filesystem::temp_directory_path() / "vtbenchcmfXXXXXX").string();
        if (::mkdtemp(t.data()) == nullptr) std::abort();
        dir = t;
        file = (dir / "big.cmf").string();
        const std::size_t n = line_count();
        std::ofstream out(file, std::ios::binary);
        for (std::size_t i = 0; i < n; ++i) {
            std::string l;
            switch (i % 10) {
                case 0: l = "! Section " + std::to_string(i) + " of the generated command file"; break;
                case 1: l = "file iodata" + std::to_string(i) + " = data/input" + std::to_string(i) + ".har ;"; break;
                case 2: l = "updated file iodata" + std::to_string(i) + " = <cmf>-upd" + std::to_string(i) + ".har ;"; break;
                case 3: l = "xwrite (all,c,COM) v" + std::to_string(i) + "(c) to file out" + std::to_string(i); break;
                case 4: l = "   header \"H" + std::to_string(i % 1000) + "\" longname \"values of v\" ;"; break;
                case 5: l = "NDS = yes ;  NWR = no ; ! two statements"; break;
                case 6: l = "Method = Euler ; steps = 2 4 6 ;"; break;
                case 7: l = "exogenous p_x" + std::to_string(i) + " p_y" + std::to_string(i) + " a1 a2 a3"; break;
                case 8: l = "      f_z" + std::to_string(i) + " del_t ;"; break;
                default: l = "display width = 100 ; range test init val = warn ;"; break;
            }
            out << l << '\n';
        }
        out.close();
        // The raw lines as the parameter step leaves them in the store.
        std::ifstream in(file, std::ios::binary);
        std::string l;
        while (std::getline(in, l)) lines.push_back(l);
        vtbas1_variables::reset();
        vtrun::reset();
        vtrun::apply_defaults(0);
        vt_output::set_terminal_sink([](std::string_view) {});
        log = (dir / "run.log").string();
    }
    std::string log;
    ~Fixture() {
        std::string msg;
        vtio::close_unit(52, false, msg);
        std::filesystem::remove_all(dir);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

constexpr std::int32_t log_unit = 52;

// A fresh log file on log_unit, taking the terminal output only.
void start_log() {
    Fixture& f = fixture();
    std::string msg, e;
    vtio::close_unit(log_unit, false, msg);
    vtio::OpenOptions o;
    o.status = "replace";
    o.form = vtio::Form::formatted;
    if (vtio::open_unit(log_unit, f.log, o, msg) != 0) std::abort();
    vtslog(true, log_unit, "l", e);
}

void fill_raw_lines() {
    Fixture& f = fixture();
    std::string e;
    start_log();
    vtcm::reset();
    vtcm::vtalcmfl(static_cast<std::int32_t>(f.lines.size()), e);
    vtcm::numcmflines = 0;
    for (const auto& l : f.lines) vtcm::cmflines(++vtcm::numcmflines) = l;
}

// Both passes, as the main program runs them; the time of the sizing pass into sizing_s.
void read_into_store(double* sizing_s = nullptr) {
    std::string e = "E-Store";
    const auto t0 = std::chrono::steady_clock::now();
    vtcm::vtalcm("p", 1, 1, e);
    kxrcmf(true, e);
    if (sizing_s) *sizing_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    vtcm::vtalcm("d", vtcm::ncm, vtcm::cmst(1), e);
    kxrcmf(false, e);
    benchmark::DoNotOptimize(vtcm::cmch.data());
}

// Every line of the file through the record layer.
std::size_t read_lines_plain() {
    Fixture& f = fixture();
    std::string msg, line;
    vtio::OpenOptions o;
    o.status = "old";
    o.form = vtio::Form::formatted;
    o.read_only = true;
    if (vtio::open_unit(51, f.file, o, msg) != 0) std::abort();
    std::size_t n = 0, bytes = 0;
    while (vtio::read_line(51, line, msg) == 0) {
        ++n;
        bytes += line.size();
    }
    vtio::close_unit(51, false, msg);
    benchmark::DoNotOptimize(bytes);
    return n;
}

void BM_StorePasses(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fill_raw_lines();
        state.ResumeTiming();
        read_into_store();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fixture().lines.size()));
}
BENCHMARK(BM_StorePasses)->Unit(benchmark::kMillisecond);

// The sizing pass alone: the reading without the echo and the store.
void BM_SizingPass(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fill_raw_lines();
        state.ResumeTiming();
        std::string e = "E-Store";
        vtcm::vtalcm("p", 1, 1, e);
        kxrcmf(true, e);
        benchmark::DoNotOptimize(vtcm::cmst(1));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fixture().lines.size()));
}
BENCHMARK(BM_SizingPass)->Unit(benchmark::kMillisecond);

void BM_RecordLayerLines(benchmark::State& state) {
    for (auto _ : state) read_lines_plain();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fixture().lines.size()));
}
BENCHMARK(BM_RecordLayerLines)->Unit(benchmark::kMillisecond);

double thread_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Both in one run, alternating; reports store time / record-layer time, by the clock (ratio) and
// by processor time (cpu_ratio).
void BM_Pair(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    double store = 0, plain = 0, sizing = 0, store_cpu = 0, plain_cpu = 0;
    for (auto _ : state) {
        fill_raw_lines();
        const double c0 = thread_seconds();
        auto t0 = clock::now();
        read_into_store(&sizing);
        auto t1 = clock::now();
        const double c1 = thread_seconds();
        read_lines_plain();
        auto t2 = clock::now();
        const double c2 = thread_seconds();
        store += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
        store_cpu += c1 - c0;
        plain_cpu += c2 - c1;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["store_ms"] = 1000 * store / n;
    state.counters["sizing_ms"] = 1000 * sizing / n;
    state.counters["lines_ms"] = 1000 * plain / n;
    state.counters["ratio"] = store / plain;
    state.counters["store_cpu_ms"] = 1000 * store_cpu / n;
    state.counters["lines_cpu_ms"] = 1000 * plain_cpu / n;
    state.counters["cpu_ratio"] = store_cpu / plain_cpu;
}
BENCHMARK(BM_Pair)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
