// An extra SET statement with a range of 10^7 elements, "xset s (c1 - c10000000) ;", parsed and
// its element records written to the element file, against writing the same 10^7 records through
// the record layer with a plain loop.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "cmdfile/vtcm.hpp"
#include "extrastatements/kdsdec.hpp"
#include "extrastatements/set_parser.hpp"
#include "extrastatements/statement_context.hpp"
#include "files/unit_pool.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/set_expressions.hpp"
#include "platform/record_io.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

namespace k = kdkxcom1;

// Must agree with the upper end of the range in the statement below: the check after kdsst
// compares the size of set 1 with n, and plain_records writes records 1 to n.
constexpr std::int32_t n = 10'000'000;
const std::string statement = "xset s (c1 - c10000000) ;";

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Takes a fresh unit from the pool and opens p on it for direct access, so the pool must have been
// started by setup first. The caller keeps the returned unit number.
std::int32_t open_records(const std::filesystem::path& p) {
    std::string e, msg;
    std::int32_t u = 0;
    vtunit("new", u, e);
    vtio::OpenOptions o;
    o.status = "replace";
    o.access = vtio::Access::direct;
    o.form = vtio::Form::unformatted;
    // One record is a 12-character short name followed by a 40-character long name, 12 + 40 = 52
    // bytes.
    o.recl = 52;
    vtio::open_unit(u, p.string(), o, msg);
    return u;
}

// Puts the process into the state the parser expects. The resets come before the defaults, the
// pool is started before a unit is asked for, and the set tables are allocated before a statement
// is parsed.
void setup() {
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    std::string e;
    std::int32_t u = 0;
    vtunit("begin", u, e);
    k::reset();
    k::allst("p", 4, e);
    k::allss("p", 4, e);
    k::allig(4, e);
    kxbas1::reset_set_expressions();
    kxbas1::kxantermnsing(4, e);
    kxbas1::kxasetexparray(1, e);
    kxbas1::kxasetsingletonarray(1, e);
    vtcm::reset();
    // The command text is held as a single command: it starts at character 1 and ends at character
    // 25, the length of the statement.
    vtcm::ncm = vtcm::mmcm = 1;
    vtcm::cmst.assign(1, 1);
    vtcm::cmen.assign(1, static_cast<std::int32_t>(statement.size()));
    vtcm::mmcmch = static_cast<std::int32_t>(statement.size());
    vtcm::cmch.assign(vtcm::mmcmch, ' ');
    // The character array counts from 1, the string from 0, hence the shift by one.
    for (std::size_t i = 0; i < statement.size(); ++i) vtcm::cmch(static_cast<std::int64_t>(i + 1)) = statement[i];
}

// What a user could write: the names made in a plain loop, each record written through the layer.
void plain_records(std::int32_t unit) {
    std::string rec(52, ' '), msg;
    for (std::int32_t j = 1; j <= n; ++j) {
        const std::string name = "c" + std::to_string(j);
        rec.assign(52, ' ');
        rec.replace(0, name.size(), name);
        // The same name fills both fields, the long one from offset 12. The longest, c10000000,
        // has 9 characters and so fits the short field.
        rec.replace(12, name.size(), name);
        vtio::direct_write(unit, j, rec.data(), rec.size(), msg);
    }
}

void BM_ExtraSetOfTenMillionElements(benchmark::State& state) {
    setup();
    const auto dir = std::filesystem::temp_directory_path() / ("vtbench_xset_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    kdunits::eltun = open_records(dir / "ours.el2");
    const std::int32_t plain_unit = open_records(dir / "plain.el2");
    const statement_context ctx{vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1), true};
    // Start values larger than any real time, so that std::min takes the first measurement.
    double ours = 1e30, plain = 1e30;
    for (auto _ : state) {
        // Each round begins with no sets and no elements, so the statement defines set 1 again.
        k::numst = 0;
        qrinc1::tpstel = 0;
        kdsdec::reset();
        // Position 5 is the blank after the keyword xset, so parsing goes on with the set name.
        kdsdec::rdcpos = 5;
        kdpflags::semchk = kdpflags::semok = true;
        set_results res;
        bool eof = false;
        vt::array1<std::string> setelt(1);
        std::string e;
        auto t0 = std::chrono::steady_clock::now();
        kdsst(eof, false, 1, "MMEL1", qrinc1::tpstel, setelt, res, ctx, true, e);
        ours = std::min(ours, seconds_since(t0));
        // A refused statement would give a meaninglessly short time, so the run is reported as an
        // error unless exactly one set of n elements came out.
        if (k::numst != 1 || k::stszub(1) != n) state.SkipWithError("the statement was not accepted");
        t0 = std::chrono::steady_clock::now();
        plain_records(plain_unit);
        plain = std::min(plain, seconds_since(t0));
        // Only the parser's time is reported as the iteration time; the plain loop appears in the
        // counters alone.
        state.SetIterationTime(ours);
    }
    std::string msg;
    // The units are closed before their directory is removed.
    vtio::close_all_units(msg);
    std::filesystem::remove_all(dir);
    state.counters["kdsst_s"] = ours;
    state.counters["plain_s"] = plain;
    state.counters["time_ratio"] = ours / plain;  // target: at most 1.5
}

BENCHMARK(BM_ExtraSetOfTenMillionElements)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
