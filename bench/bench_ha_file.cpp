// Header-array files through the header layer (registration, writer, opener's parse, reader)
// against plain write(2) and read(2) of the same number of bytes in 8 MiB pieces, from and into
// memory already touched, in the same process. Each iteration runs, interleaved: our write, the
// plain write, our read (open, parse, read every header), the plain read; the counters are the
// ratios plain / ours of the least times (raw_ratio_write, raw_ratio_read), so 1 is "as fast as
// plain system calls". cpu_ratio_write is the same for the writes' processor time, which the
// waits for write-back (most of the spread of write times on a busy machine) leave out.
//
// Layouts: version-3 full blocks of reals, integers and doubles, the old-layout RL block and 2R
// matrix, and sparse blocks of 10% density, version 3 and old-layout RL (their baseline: the full
// array's bytes); 10^8 values as one header or as ten headers of 10^7. ParseOnly: the opener's parse of 1,000
// headers of 10^5 values against one plain read of the file (raw_ratio_parse).
// Environment: VT_BENCH_VALUES (values per case, default 10^8), VT_BENCH_UNCACHED=1 (the file's
// pages are dropped before every read, ours and plain), VT_BENCH_RUNS (interleaved runs, default 5).
// Our read is also timed in its two steps (read_open_s: open and parse, read_values_s: the reads
// of the headers, least of the runs each), and resident_after_drop is the largest share of either
// file's pages still in memory after a drop (0: every uncached read, ours and plain, began on disk).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/bench_raw_io.hpp"
#include "bench/bench_stream_file.hpp"
#include "headerarray/create_header_methods.hpp"
#include "headerarray/har_data_write.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "platform/record_io.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {

constexpr std::int32_t unit = 78;

std::string bench_file(const char* what) { return bench_stream::file_name("vt_bench_ha_file_", what); }

std::string header_name(std::int64_t h) { return "H" + std::to_string(1000 + h).substr(1); }

enum class layout { v3_r, v3_i, v3_d, rl, r2, sparse, rl_sparse };

bool is_sparse(layout l) { return l == layout::sparse || l == layout::rl_sparse; }

// One header's registration: its view, its sizes, the kind on file and the version forced.
template <class T>
data_container_types::data_args view_of(T* p, std::int64_t n, layout l) {
    data_container_types::data_args a;
    if constexpr (std::is_same_v<T, float>) a.rdat = ha_view<float>(p, n);
    else if constexpr (std::is_same_v<T, double>) a.ddat = ha_view<double>(p, n);
    else a.idat = ha_view<std::int32_t>(p, n);
    const auto n32 = static_cast<std::int32_t>(n);
    if (l == layout::rl || l == layout::rl_sparse) a.data_dim = std::vector<std::int32_t>{n32 / 100, 10, 10};
    else if (l == layout::r2) a.data_dim = std::vector<std::int32_t>{n32 / 10, 10};
    else a.data_dim = std::vector<std::int32_t>{n32};
    return a;
}

char kind_of(layout l) { return l == layout::v3_i ? 'i' : l == layout::v3_d ? 'd' : 'r'; }
bool forced_v3(layout l) { return l == layout::v3_r || l == layout::v3_i || l == layout::v3_d || l == layout::sparse; }

template <class T>
double write_file(const std::string& name, std::vector<T>& src, std::int64_t nh, std::int64_t per, layout l) {
    const double t0 = bench_raw::now();
    bench_stream::open(unit, name, "replace");
    har_files::ensure_har_file_index(unit);
    for (std::int64_t h = 0; h < nh; ++h) {
        create_header_methods::set_header_data_obj(unit, header_name(h), kind_of(l), view_of(src.data() + h * per, per, l));
        har_data_write::write_header_to_file(unit, header_name(h),
                                             forced_v3(l) ? std::optional<std::int32_t>(3) : std::nullopt);
    }
    har_files::remove_har_file_index(unit);
    bench_stream::close(unit);
    return bench_raw::now() - t0;
}

// Seconds for the whole read; opened gets those of its first step (open and parse).
template <class T>
double read_file(const std::string& name, std::vector<T>& dst, std::int64_t nh, std::int64_t per, layout l,
                 double& opened) {
    const double t0 = bench_raw::now();
    bench_stream::open(unit, name, "old");
    read_header_methods::create_har_file_index(unit);
    opened = bench_raw::now() - t0;
    for (std::int64_t h = 0; h < nh; ++h) {
        create_header_methods::register_header_data_obj(unit, header_name(h), view_of(dst.data() + h * per, per, l));
        read_header_methods::read_header_data(unit, header_name(h));
    }
    har_files::remove_har_file_index(unit);
    bench_stream::close(unit);
    return bench_raw::now() - t0;
}

template <class T>
void run(benchmark::State& state, layout l) {
    vtbas1_variables::reset();
    const std::int64_t n = bench_raw::values(100'000'000);
    const std::int64_t nh = state.range(0);
    const std::int64_t per = n / nh;
    // Room for the records' framing too: the plain transfers use these arrays as their memory.
    const std::size_t room = static_cast<std::size_t>(n + n / 50 + 65536);
    std::vector<T> src(room), dst(room);
    for (std::int64_t k = 0; k < n; ++k) {
        const bool keep = !is_sparse(l) || k % 10 == 3;
        src[static_cast<std::size_t>(k)] = keep ? static_cast<T>(1 + k % 1013) : T{};
    }
    const std::string ours = bench_file("ours"), plain = bench_file("plain");
    bench_raw::timings w, pw, r, pr, cw, cpw, ro, rv;
    double resident = 0;
    auto drop = [&](const std::string& name) {
        bench_raw::drop_cache(name);
        resident = std::max(resident, bench_raw::resident_share(name));
    };
    std::int64_t round = 0;
    for (auto _ : state) {
        // Which of the pair goes first alternates, so that neither always meets the other's
        // pages still being written back.
        const bool ours_first = round++ % 2 == 0;
        const std::size_t plain_bytes = is_sparse(l) ? static_cast<std::size_t>(n) * sizeof(T) : 0;
        auto plain_write = [&] {
            const std::size_t b = plain_bytes > 0 ? plain_bytes : std::filesystem::file_size(ours);
            const double c0 = bench_raw::thread_cpu();
            pw.add(bench_raw::plain_write(plain, src.data(), b));
            cpw.add(bench_raw::thread_cpu() - c0);
        };
        if (!ours_first) plain_write();
        const double c0 = bench_raw::thread_cpu();
        w.add(write_file(ours, src, nh, per, l));
        cw.add(bench_raw::thread_cpu() - c0);
        if (ours_first) plain_write();
        auto plain_read = [&] {
            if (bench_raw::uncached()) drop(plain);
            pr.add(bench_raw::plain_read(plain, dst.data(), dst.size() * sizeof(T)));
        };
        if (!ours_first) plain_read();
        if (bench_raw::uncached()) drop(ours);
        double opened = 0;
        r.add(read_file(ours, dst, nh, per, l, opened));
        ro.add(opened);
        rv.add(r.s.back() - opened);
        // What was read is what was written.
        if (!std::equal(src.begin(), src.begin() + nh * per, dst.begin())) state.SkipWithError("read back differs");
        if (ours_first) plain_read();
        state.SetIterationTime(w.s.back() + r.s.back());
    }
    bench_raw::report(state, "write", w, pw);
    bench_raw::report(state, "read", r, pr);
    // Processor time of the writes (the waits for write-back left out), least of the runs.
    state.counters["cpu_ratio_write"] = cpw.least() / cw.least();
    state.counters["cpu_write_s"] = cw.least();
    state.counters["plain_cpu_write_s"] = cpw.least();
    state.counters["read_open_s"] = ro.least();
    state.counters["read_values_s"] = rv.least();
    if (bench_raw::uncached()) state.counters["resident_after_drop"] = resident;
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(ours)) / 1e6;
    std::filesystem::remove(ours);
    std::filesystem::remove(plain);
}

void v3_real(benchmark::State& s) { run<float>(s, layout::v3_r); }
void v3_int(benchmark::State& s) { run<std::int32_t>(s, layout::v3_i); }
void v3_double(benchmark::State& s) { run<double>(s, layout::v3_d); }
void old_rl(benchmark::State& s) { run<float>(s, layout::rl); }
void old_2r(benchmark::State& s) { run<float>(s, layout::r2); }
void v3_sparse10(benchmark::State& s) { run<float>(s, layout::sparse); }
void old_rl_sparse10(benchmark::State& s) { run<float>(s, layout::rl_sparse); }

// The opener's parse of 1,000 headers of 10^5 values against one plain read of the file.
void parse_only(benchmark::State& state) {
    vtbas1_variables::reset();
    const std::int64_t nh = 1000, per = bench_raw::values(100'000'000) / 1000;
    std::vector<float> src(static_cast<std::size_t>(nh * per), 1.5f);
    const std::string ours = bench_file("parse");
    write_file(ours, src, nh, per, layout::v3_r);
    std::vector<char> into(static_cast<std::size_t>(std::filesystem::file_size(ours)) + bench_raw::piece, 1);
    bench_raw::timings p, pr;
    for (auto _ : state) {
        if (bench_raw::uncached()) bench_raw::drop_cache(ours);
        const double t0 = bench_raw::now();
        bench_stream::open(unit, ours, "old");
        read_header_methods::create_har_file_index(unit);
        har_files::remove_har_file_index(unit);
        bench_stream::close(unit);
        p.add(bench_raw::now() - t0);
        if (bench_raw::uncached()) bench_raw::drop_cache(ours);
        pr.add(bench_raw::plain_read(ours, into.data(), into.size()));
        state.SetIterationTime(p.s.back());
    }
    bench_raw::report(state, "parse", p, pr);
    std::filesystem::remove(ours);
}

// The read of a file in its two steps, each against the plain read of the same file: the
// opener's parse (open, walk every record, close: raw_ratio_parse) and the reads of every header
// of a file already indexed (raw_ratio_values). Written once, then VT_BENCH_RUNS x 4 interleaved
// rounds; the argument pairs are the layout and the number of headers.
void read_steps(benchmark::State& state) {
    vtbas1_variables::reset();
    const auto l = static_cast<layout>(state.range(0));
    const std::int64_t n = bench_raw::values(100'000'000), nh = state.range(1), per = n / nh;
    if (l == layout::v3_d || l == layout::v3_i) {
        state.SkipWithError("reals only");
        return;
    }
    std::vector<float> src(static_cast<std::size_t>(n)), dst(static_cast<std::size_t>(n));
    for (std::int64_t k = 0; k < n; ++k)
        src[static_cast<std::size_t>(k)] = !is_sparse(l) || k % 10 == 3 ? static_cast<float>(1 + k % 1013) : 0.0f;
    const std::string ours = bench_file("steps");
    write_file(ours, src, nh, per, l);
    std::vector<char> into(static_cast<std::size_t>(std::filesystem::file_size(ours)) + bench_raw::piece, 1);
    bench_raw::timings p, v, pr;
    for (auto _ : state) {
        double t0 = bench_raw::now();
        bench_stream::open(unit, ours, "old");
        read_header_methods::create_har_file_index(unit);
        p.add(bench_raw::now() - t0);
        t0 = bench_raw::now();
        for (std::int64_t h = 0; h < nh; ++h) {
            create_header_methods::register_header_data_obj(unit, header_name(h), view_of(dst.data() + h * per, per, l));
            read_header_methods::read_header_data(unit, header_name(h));
        }
        v.add(bench_raw::now() - t0);
        har_files::remove_har_file_index(unit);
        bench_stream::close(unit);
        pr.add(bench_raw::plain_read(ours, into.data(), into.size()));
        state.SetIterationTime(p.s.back() + v.s.back());
    }
    if (!std::equal(src.begin(), src.end(), dst.begin())) state.SkipWithError("read back differs");
    bench_raw::report(state, "parse", p, pr);
    bench_raw::report(state, "values", v, pr);
    std::filesystem::remove(ours);
}

const int bench_runs = bench_raw::runs();

}  // namespace

BENCHMARK(v3_real)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench_runs);
BENCHMARK(v3_int)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench_runs);
BENCHMARK(v3_double)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench_runs);
BENCHMARK(old_rl)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench_runs);
BENCHMARK(old_2r)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench_runs);
BENCHMARK(v3_sparse10)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench_runs);
BENCHMARK(old_rl_sparse10)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench_runs);
BENCHMARK(parse_only)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench_runs);

BENCHMARK(read_steps)
    ->ArgsProduct({{static_cast<int>(layout::v3_r), static_cast<int>(layout::rl), static_cast<int>(layout::r2),
                    static_cast<int>(layout::sparse)},
                   {1, 10}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench_runs * 4);

BENCHMARK_MAIN();
