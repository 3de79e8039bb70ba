// The whole model programs norvak1 and norvak3 on a large set 3 against two baselines in the same
// run on the same files: wgt2_plain_baseline, what a user could write without any code of ours
// (read(2), the records decoded by hand, the sums written as raw reals), by which the ratios are
// given, and wgt2_baseline, the same work through the library's own header reader and writer. Each
// iteration starts a program with an argument vector and waits for it with wait4: the manual time
// is its wall time, peak_mib its peak resident memory. Every result is checked bit for bit
// against the sums the input writer expects. VT_BENCH_N3 (a comma list) overrides the sizes.
//
// Each repetition is one run of one program; the repetitions of all programs and sizes are run
// in random interleaved order (five each unless --benchmark_repetitions says otherwise), so that
// a change in the machine's load falls on the programs and the baseline alike. The counter
// cpu_s is the run's user and system time: when it is well below the wall time, the run waited
// for the processor or the disk. At the end a summary on the error stream gives, per size, the
// median and spread of each program's wall time, its ratio to the plain baseline's median,
// norvak3's cost per element above norvak1, and each peak resident memory against 1.2 times the
// plain baseline's plus 20 MiB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

namespace fs = std::filesystem;
namespace mi = model_identity;

constexpr std::int32_t n1 = 200, n2 = 100;

struct run_outcome {
    int code = -1;
    double seconds = 0.0;
    double cpu_seconds = 0.0;  // user and system time
    double peak_mib = 0.0;
};

// Starts program in dir with words (no shell), output to a log beside it, and waits for it.
run_outcome run(const fs::path& dir, const std::string& program, const std::vector<std::string>& words) {
    std::vector<std::string> text{program};
    text.insert(text.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& w : text) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string log = (dir / "bench.out").string();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) _exit(98);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execv(argv[0], argv.data());
        _exit(99);
    }
    run_outcome r;
    if (pid < 0) return r;
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    r.peak_mib = static_cast<double>(ru.ru_maxrss) / 1024.0;  // kilobytes on Linux
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    r.cpu_seconds = seconds(ru.ru_utime) + seconds(ru.ru_stime);
    return r;
}

// The inputs of one model for one size, with the program copied beside them.
struct model_run {
    fs::path dir;
    std::string program;          // the copy beside the inputs
    std::vector<std::string> words;
    std::string output, expected;  // files compared after each run
    bool raw_output = false;       // the output holds raw reals like the expected file
};

struct size_case {
    std::int32_t n3 = 0;
    model_run norvak1, norvak3, plain, baseline;
    std::string setup_error;
};

fs::path scratch_root() {
    return fs::temp_directory_path() / ("vtbench_models_" + std::to_string(::getpid()));
}

std::string write_inputs(const mi::model_program& m, std::int32_t n3, const std::string& built, model_run& r) {
    r.dir = scratch_root() / (std::string(m.base_name) + "_" + std::to_string(n3));
    fs::create_directories(r.dir);
    const run_outcome w =
        run(r.dir, MAKE_MODEL_INPUTS,
            {std::string(m.base_name), r.dir.string(), "--sizes",
             std::to_string(n1) + "," + std::to_string(n2) + "," + std::to_string(n3), "--values", "exact",
             "--set3-names", "no"});
    if (w.code != 0) return "make_model_inputs failed for " + std::string(m.base_name);
    r.program = (r.dir / m.base_name).string();
    fs::copy_file(built, r.program, fs::copy_options::overwrite_existing);
    r.words = {"-cmf", std::string(m.base_name) + ".cmf"};
    r.output = (r.dir / mi::output_file_name(m)).string();
    r.expected = (r.dir / (std::string(m.base_name) + "-wgt2.expected")).string();
    return {};
}

// The check of one run: exit code 0 and the sums equal bit for bit to the expected ones.
std::string check(const model_run& r, const run_outcome& o) {
    if (o.code != 0) return "exit code " + std::to_string(o.code) + " (see " + (r.dir / "bench.out").string() + ")";
    std::vector<float> got, want;
    std::string error;
    if (r.raw_output ? !model_inputs::read_expected(r.output, got, error)
                     : !model_inputs::read_result(r.output, mi::write_header, n1, n2, got, error))
        return error;
    if (!model_inputs::read_expected(r.expected, want, error)) return error;
    if (!model_inputs::same_bits(got, want)) return "WGT2 differs from " + r.expected;
    return {};
}

std::vector<size_case>& cases() {
    static std::vector<size_case> all = [] {
        std::vector<std::int32_t> sizes{1'000'000, 10'000'000};
        if (const char* e = std::getenv("VT_BENCH_N3"); e != nullptr && *e != '\0') {
            sizes.clear();
            std::string s(e);
            for (std::size_t from = 0; from <= s.size();) {
                const std::size_t comma = std::min(s.find(',', from), s.size());
                sizes.push_back(std::stoi(s.substr(from, comma - from)));
                from = comma + 1;
            }
        }
        std::vector<size_case> v;
        for (std::int32_t n3 : sizes) {
            size_case c;
            c.n3 = n3;
            c.setup_error = write_inputs(mi::norvak1, n3, NORVAK1_PROGRAM, c.norvak1);
            if (c.setup_error.empty()) c.setup_error = write_inputs(mi::norvak3, n3, NORVAK3_PROGRAM, c.norvak3);
            if (c.setup_error.empty()) {
                // The baseline reads norvak1's input file and writes its own output beside it.
                c.baseline = c.norvak1;
                c.baseline.program = WGT2_BASELINE;
                c.baseline.output = (c.norvak1.dir / "baseline-out.har").string();
                c.baseline.words = {mi::input_file_name(mi::norvak1), "baseline-out.har", std::to_string(n1),
                                    std::to_string(n2)};
                c.plain = c.norvak1;
                c.plain.program = WGT2_PLAIN_BASELINE;
                c.plain.output = (c.norvak1.dir / "plain-out.raw").string();
                c.plain.raw_output = true;
                c.plain.words = {mi::input_file_name(mi::norvak1), "plain-out.raw", std::to_string(n1),
                                 std::to_string(n2)};
                // One untimed run of each warms the page cache.
                for (const model_run* r : {&c.norvak1, &c.norvak3, &c.plain, &c.baseline})
                    run(r->dir, r->program, r->words);
            }
            v.push_back(std::move(c));
        }
        return v;
    }();
    return all;
}

// The good runs of each program at each size, for the summary: [n3][program name].
std::map<std::int32_t, std::map<std::string, std::vector<run_outcome>>>& runs_seen() {
    static std::map<std::int32_t, std::map<std::string, std::vector<run_outcome>>> all;
    return all;
}

void bench_program(benchmark::State& state, std::size_t which, model_run size_case::*member, const char* name) {
    size_case& c = cases()[which];
    if (!c.setup_error.empty()) {
        state.SkipWithError(c.setup_error.c_str());
        return;
    }
    const model_run& r = c.*member;
    double peak = 0.0, cpu = 0.0;
    for (auto _ : state) {
        const run_outcome o = run(r.dir, r.program, r.words);
        state.SetIterationTime(o.seconds);
        peak = std::max(peak, o.peak_mib);
        cpu += o.cpu_seconds;
        if (const std::string e = check(r, o); !e.empty()) {
            state.SkipWithError(e.c_str());
            return;
        }
        runs_seen()[c.n3][name].push_back(o);
    }
    state.counters["peak_mib"] = peak;
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["n3"] = c.n3;
}

double min_of(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }
double max_of(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

// The figures the targets are judged by, from the runs of this process.
void print_summary() {
    for (const auto& [n3, runs] : runs_seen()) {
        auto figures = [&by_program = runs](const char* name) {
            struct f {
                std::vector<double> wall, cpu;
                double peak = 0.0;
            } out;
            if (const auto it = by_program.find(name); it != by_program.end())
                for (const run_outcome& o : it->second) {
                    out.wall.push_back(o.seconds);
                    out.cpu.push_back(o.cpu_seconds);
                    out.peak = std::max(out.peak, o.peak_mib);
                }
            return out;
        };
        const auto base = figures("plain"), lib = figures("baseline"), nv1 = figures("norvak1"),
                   nv3 = figures("norvak3");
        const double base_wall = median(base.wall), peak_limit = 1.2 * base.peak + 20.0;
        std::fprintf(stderr, "n3 = %d (ratios and memory limit against plain)\n", n3);
        for (const auto& [name, fig] : {std::pair{"plain", &base}, std::pair{"baseline", &lib}, std::pair{"norvak1", &nv1},
                                        std::pair{"norvak3", &nv3}}) {
            if (fig->wall.empty()) continue;
            std::fprintf(stderr,
                         "  %-8s runs %zu  wall ms median %.1f min %.1f max %.1f  cpu ms median %.1f  ratio %.2f  "
                         "peak %.1f MiB (limit %.1f)\n",
                         name, fig->wall.size(), 1e3 * median(fig->wall), 1e3 * min_of(fig->wall), 1e3 * max_of(fig->wall),
                         1e3 * median(fig->cpu), base_wall > 0.0 ? median(fig->wall) / base_wall : 0.0, fig->peak,
                         peak_limit);
        }
        if (!nv1.wall.empty() && !nv3.wall.empty() && n3 > 0)
            std::fprintf(stderr, "  norvak3 above norvak1: %.1f ns per element (wall), %.1f (cpu)\n",
                         1e9 * (median(nv3.wall) - median(nv1.wall)) / n3,
                         1e9 * (median(nv3.cpu) - median(nv1.cpu)) / n3);
    }
}

struct cleanup {
    ~cleanup() {
        std::error_code ec;
        fs::remove_all(scratch_root(), ec);
    }
};

// True when one of the words sets flag (--flag or --flag=value).
bool has_flag(int argc, char** argv, std::string_view flag) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view w(argv[i]);
        if (w.starts_with(flag) && (w.size() == flag.size() || w[flag.size()] == '=')) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Five repetitions, interleaved at random across programs and sizes, unless the command
    // line says otherwise.
    std::vector<char*> words(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true";
    if (!has_flag(argc, argv, "--benchmark_repetitions")) words.push_back(reps.data());
    if (!has_flag(argc, argv, "--benchmark_enable_random_interleaving")) words.push_back(interleave.data());
    int nwords = static_cast<int>(words.size());
    words.push_back(nullptr);
    benchmark::Initialize(&nwords, words.data());
    // The library's reader checks the results in this process.
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    const cleanup at_exit;
    for (std::size_t i = 0; i < cases().size(); ++i) {
        const std::string n3 = std::to_string(cases()[i].n3);
        for (const auto& [name, member] : {std::pair{"norvak1", &size_case::norvak1},
                                           std::pair{"norvak3", &size_case::norvak3},
                                           std::pair{"plain", &size_case::plain},
                                           std::pair{"baseline", &size_case::baseline}})
            benchmark::RegisterBenchmark((std::string(name) + "/" + n3).c_str(), bench_program, i, member, name)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->ComputeStatistics("min", min_of)
                ->ComputeStatistics("max", max_of);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    return 0;
}
