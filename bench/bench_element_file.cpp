// Filling the element store from the table file: through the element file (kxrfe + kxtem)
// against reading the two name headers straight into the store, for 10^6 element names.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

namespace k = kdkxcom1;

constexpr std::int32_t n1 = 500, n2 = 500, n3 = 999'000;  // 10^6 fixed names

struct table_file {
    std::filesystem::path dir;
    std::string axt;
    std::int32_t unit = 0;

    table_file() {
        vtbas1_variables::reset();
        vtrun::reset();
        vtrun::apply_defaults(0);
        std::string e, releas;
        vtscmp(e);
        vtseha("off", e);
        std::int32_t u = 0;
        vtunit("begin", u, e);
        dir = std::filesystem::temp_directory_path() / ("vtbench_el_" + std::to_string(::getpid()));
        model_inputs::options o;
        o.model = &model_identity::norvak1;
        o.outdir = dir.string();
        o.n1 = n1;
        o.n2 = n2;
        o.n3 = n3;
        model_inputs::write_all(o);
        axt = model_inputs::table_file_name(o);
        vtunit("new", unit, e);
        std::int32_t acrecl = 0;
        bool ok = false;
        opsfpn(unit, axt, "old", "header", 0, acrecl, ok, e);
        // the set table as the reader leaves it
        k::allst("p", 3, e);
        k::numst = 3;
        const std::int32_t sizes[] = {n1, n2, n3};
        for (std::int32_t i = 1; i <= 3; ++i) {
            k::stelst(i) = 'f';
            k::stszub(i) = sizes[i - 1];
        }
        vtbas1_variables::cmdfil = (dir / "bench.cmf").string();
    }
    ~table_file() { std::filesystem::remove_all(dir); }
};

// One table file for both benchmarks: start-up and the open unit are set up once per process.
table_file& fixture() {
    static table_file t;
    return t;
}

void BM_ThroughElementFile(benchmark::State& state) {
    table_file& t = fixture();
    std::string e;
    for (auto _ : state) {
        std::int32_t el2un = 0;
        kxrfe(t.unit, k::mmnst, k::numst, el2un, e);
        kxtem(k::mmnst, k::numst, el2un, e);
        benchmark::DoNotOptimize(qrinc3::stel.data());
        state.PauseTiming();
        qrinc3::reset();
        vtunit("end", el2un, e);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (n1 + n2 + n3));
}

// Baseline: the two name headers read and copied straight into the store, no element file.
void BM_StraightIntoStore(benchmark::State& state) {
    table_file& t = fixture();
    std::string e, lname;
    const std::int32_t n = n1 + n2 + n3;
    for (auto _ : state) {
        qrinc3::allel("p", n, e);
        vt::array1<std::string> names(n);
        getcvc(t.unit, "STEL", names, n, 1, n, 12, lname, e);
        for (std::int32_t i = 1; i <= n; ++i) qrinc3::stel.set(i, names(i));
        getcvc(t.unit, "LSTL", names, n, 1, n, 40, lname, e);
        for (std::int32_t i = 1; i <= n; ++i) qrinc3::longstel.set(i, names(i));
        benchmark::DoNotOptimize(qrinc3::stel.data());
        state.PauseTiming();
        qrinc3::reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_ThroughElementFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StraightIntoStore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
