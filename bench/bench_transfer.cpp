// TRANSFER UNREAD of 10 headers of 10^7 reals each against std::filesystem::copy_file of the
// same file, and the growth of the left-hand-side nonzero storage (kxsvramnz, 5*10^7 values and
// row numbers kept through the work file) against a plain write of the same bytes and a read of
// them into new arrays. Counters: ratio = ours / baseline (least times), and the raw counters of
// bench_raw (plain / ours); first_ratio: the first TRANSFER, which also opens and indexes the
// source, against the first plain copy. VT_BENCH_VALUES scales the arrays down.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_raw_io.hpp"
#include "datastatements/transfer.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/kxmnz.hpp"
#include "memory/kxrun1.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

namespace fs = std::filesystem;
namespace k = kdkxcom1;

fs::path work_dir() {
    const fs::path d = fs::temp_directory_path() / ("vt_bench_transfer_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

void quiet() {
    vt_output::set_terminal_sink([](std::string_view) {});
}

void transfer_tables(const std::string& in, const std::string& out) {
    k::reset();
    k::numig = k::mmnig = 1;
    k::igtp.set_rows(1, "tr");
    k::igtbn.set_rows(1, 1);
    k::numtr = k::mmntr = 1;
    k::trhd.set_rows(1, " % r");
    k::trfln1.set_rows(1, 1);
    k::trfln2.set_rows(1, 2);
    k::trifheaderexists.set_rows(1, 'n');
    k::numfl = k::mmnfl = 2;
    k::flfm.set_rows(2, 'h');
    k::fltyp.set_rows(2, "old");
    k::fltyp(2) = "new";
    k::fllnam.set_rows(2);
    k::flntru.set_rows(2, 0);
    k::afn.set_rows(2, std::string());
    k::afs.set_rows(2, ' ');
    k::afn(1, 1) = in;
    k::afn(2, 1) = out;
}

void BM_TransferUnread(benchmark::State& state) {
    quiet();
    vtrun::apply_defaults(0);
    std::string e;
    vtscmp(e);
    std::int32_t u = 0, rdun = 0, wrun = 0, tmp = 0;
    vtunit("begin", u, e);
    vtuni2("new", rdun, "RDUN  ", e);
    vtuni2("new", wrun, "WRUN  ", e);
    vtuni2("new", tmp, "TMP   ", e);
    const fs::path dir = work_dir();
    const std::string in = (dir / "in.har").string(), out = (dir / "out.har").string(), copy = (dir / "copy.har").string();
    const std::int64_t n = bench_raw::values(10'000'000);
    {
        bool ok = false;
        opflpn(tmp, in, "new", "header", ok, e);
        vt::array1<float> a(n);
        for (std::int64_t i = 1; i <= n; ++i) a(i) = static_cast<float>(i % 1000) * 0.5f;
        for (int h = 0; h < 10; ++h)
            putrv(tmp, "H00" + std::to_string(h), a, static_cast<std::int32_t>(n), 1, static_cast<std::int32_t>(n), 1,
                  "Header " + std::to_string(h), e);
        clnwhf(tmp, "keep", e);
    }
    transfer_tables(in, out);
    kxrun1::rdun = rdun;
    kxrun1::wrun = wrun;
    kxrun1::rdfsno = kxrun1::wrfsno = 1;
    kxrun1::fstpas = kxrun1::dowr = true;
    qrinc1::echo1 = false;
    bench_raw::timings ours, plain;
    // Processor time of this thread (the system's copy included) beside the wall time: on a
    // loaded machine it shows what the wall time hides (cpu_ratio, least times).
    bench_raw::timings ours_cpu, plain_cpu;
    auto cpu_now = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    auto run_ours = [&] {
        const double c0 = cpu_now(), t0 = bench_raw::now();
        kxtrhd("qr", 1, false, e);
        clnwhf(wrun, "keep", e);
        kxrun1::lfnowr = 0;
        ours.add(bench_raw::now() - t0);
        ours_cpu.add(cpu_now() - c0);
    };
    auto run_plain = [&] {
        const double c0 = cpu_now(), t0 = bench_raw::now();
        fs::copy_file(in, copy, fs::copy_options::overwrite_existing);
        plain.add(bench_raw::now() - t0);
        plain_cpu.add(cpu_now() - c0);
    };
    for (auto _ : state) {
        for (int rep = 0; rep < 4; ++rep) {
            // Both copies go to new files (a file cut on opening is written to the disk when closed).
            fs::remove(out);
            fs::remove(copy);
            bool ok = false;
            opflpn(tmp, out, "new", "header", ok, e);
            clnwhf(tmp, "keep", e);
            // Each goes first in turn: the one that follows meets the other's unwritten pages.
            if (rep % 2 == 0) {
                run_ours();
                run_plain();
            } else {
                run_plain();
                run_ours();
            }
        }
    }
    bench_raw::report(state, "transfer", ours, plain);
    state.counters["ratio"] = ours.least() / plain.least();
    state.counters["cpu_ratio"] = ours_cpu.least() / plain_cpu.least();
    // The first TRANSFER also opens the source and indexes its headers (a walk over its records):
    // its own ratio, against the first plain copy.
    if (!ours.s.empty() && !plain.s.empty()) {
        state.counters["first_transfer_s"] = ours.s.front();
        state.counters["first_ratio"] = ours.s.front() / plain.s.front();
    }
    std::string msg;
    har_files::remove_har_file_index(rdun);
    vtio::close_unit(rdun, false, msg);
    fs::remove_all(dir);
}
BENCHMARK(BM_TransferUnread)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GrowNonzeroStorage(benchmark::State& state) {
    quiet();
    vtbas1_variables::reset();
    const fs::path dir = work_dir();
    kxbas1::progscratchdir = (dir / "scratch").string();
    const auto n = static_cast<std::int32_t>(bench_raw::values(50'000'000));
    vtbas1_variables::increasemmnzratema48 = "slow";
    std::string e;
    bench_raw::timings ours, plain;
    const std::string base = (dir / "plain.bin").string();
    for (auto _ : state) {
        for (int rep = 0; rep < 3; ++rep) {
            kxmnz::reset();
            kxmnz::allmnz2("p", n, n, 1, e);
            for (std::int32_t i = 1; i <= n; ++i) kxmnz::eqrow(i) = i;
            bool notdone = false;
            double t0 = bench_raw::now();
            kxmnz::kxsvramnz("ma48bg", "fr", false, std::int64_t{n} + 1, notdone, e);
            ours.add(bench_raw::now() - t0);
            // What a user could write: both arrays to new files, new arrays, both read back.
            kxmnz::reset();
            fs::remove(base);
            fs::remove(base + "2");
            auto coef = std::make_unique<float[]>(static_cast<std::size_t>(n));
            auto row = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(n));
            const std::size_t bytes = static_cast<std::size_t>(n) * 4;
            t0 = bench_raw::now();
            bench_raw::plain_write(base, coef.get(), bytes);
            bench_raw::plain_write(base + "2", row.get(), bytes);
            coef.reset();
            row.reset();
            std::unique_ptr<float[]> coef2(new float[static_cast<std::size_t>(n) + 1]);
            std::unique_ptr<std::int32_t[]> row2(new std::int32_t[static_cast<std::size_t>(n) + 1]);
            bench_raw::plain_read(base, coef2.get(), bytes);
            bench_raw::plain_read(base + "2", row2.get(), bytes);
            coef2[static_cast<std::size_t>(n)] = -123.123f;
            plain.add(bench_raw::now() - t0);
            benchmark::DoNotOptimize(coef2.get());
            benchmark::DoNotOptimize(row2.get());
        }
    }
    bench_raw::report(state, "grow", ours, plain);
    state.counters["ratio"] = ours.least() / plain.least();
    kxmnz::reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_GrowNonzeroStorage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
