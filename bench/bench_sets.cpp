// Run-time sets on large sets: the SUBSET check by element names (10^6 names in a set of
// 2 x 10^6) and the union of a set of 10^6 names with one of 2 x 10^6, each against a plain
// std::unordered_set of lower-cased names doing the same look-ups in the same run. Reports the
// time ratio (ours / plain); the goal is at most 2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/set_expressions.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "sets/set_statements.hpp"
#include "sets/subset_statements.hpp"

namespace {

constexpr std::int32_t nbig = 2'000'000;
constexpr std::int32_t nsmall = 1'000'000;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string lower(std::string_view s) {
    std::string r(vt::trim_right(s));
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Set 1: the small set (every other name of the big set, in upper case, in reverse order);
// set 2: the big set; set 3: a set of 10^6 names, half of them in the big set; set 4: the union.
void make_model() {
    using namespace kdkxcom1;
    std::string e;
    kdkxcom1::reset();
    qrinc3::reset();
    qrinc6::reset();
    kxbas1::reset_set_expressions();
    allst("p", 4, e);
    numst = 4;
    const std::int32_t sizes[] = {nsmall, nbig, nsmall, 0};
    std::int32_t at = 1;
    for (std::int32_t s = 1; s <= 4; ++s) {
        stnam(s) = "S" + std::to_string(s);
        ssz(s) = stszub(s) = sizes[s - 1];
        stelst(s) = 'k';
        sttp(s) = 'n';
        stadd(s) = at;
        at += sizes[s - 1];
    }
    qrinc3::allel("p", at, e);
    char buf[32];
    for (std::int32_t i = 0; i < nbig; ++i) {
        std::snprintf(buf, sizeof buf, "elt%d", i);
        qrinc3::stel.set(stadd(2) + i, buf);
    }
    for (std::int32_t i = 0; i < nsmall; ++i) {
        std::snprintf(buf, sizeof buf, "ELT%d", 2 * (nsmall - 1 - i));
        qrinc3::stel.set(stadd(1) + i, buf);
        std::snprintf(buf, sizeof buf, "elt%d", i % 2 == 0 ? i : nbig + i);
        qrinc3::stel.set(stadd(3) + i, buf);
    }
    qrinc6::allssm("p", nsmall, e);
    // Expression of set 4: set 3 u set 2.
    using namespace kxbas1;
    ntermssetexp.set_rows(4, 0);
    numsetsingleton.set_rows(4, 0);
    ntermssetexp(4) = 3;
    setexparray.set_rows(3, 0);
    setexparray(1) = 3;
    setexparray(2) = unionint;
    setexparray(3) = 2;
    setsingletonarray.set_rows(1, "");
    dimntermssetexp = dimnumsetsingleton = 4;
    dimsetexparray = 3;
    dimsetsingletonarray = 0;
    kxasetexpstack(false, e);
}

double plain_subset() {
    const auto t0 = std::chrono::steady_clock::now();
    std::unordered_set<std::string> big;
    big.reserve(nbig);
    for (std::int32_t i = 0; i < nbig; ++i) big.insert(lower(qrinc3::stel(kdkxcom1::stadd(2) + i)));
    std::int64_t found = 0;
    for (std::int32_t i = 0; i < nsmall; ++i) found += big.count(lower(qrinc3::stel(kdkxcom1::stadd(1) + i)));
    benchmark::DoNotOptimize(found);
    return seconds_since(t0);
}

double ours_subset() {
    std::string e;
    const auto t0 = std::chrono::steady_clock::now();
    kxssel(1, 2, 0, e);
    benchmark::DoNotOptimize(qrinc6::ssmp(1));
    return seconds_since(t0);
}

double plain_union() {
    const auto t0 = std::chrono::steady_clock::now();
    std::unordered_set<std::string> seen;
    seen.reserve(nsmall);
    std::vector<std::string> result;
    result.reserve(nsmall + nbig);
    for (std::int32_t i = 0; i < nsmall; ++i) {
        const std::string_view s = qrinc3::stel(kdkxcom1::stadd(3) + i);
        seen.insert(lower(s));
        result.emplace_back(s);
    }
    for (std::int32_t i = 0; i < nbig; ++i) {
        const std::string_view s = qrinc3::stel(kdkxcom1::stadd(2) + i);
        if (!seen.count(lower(s))) result.emplace_back(s);
    }
    benchmark::DoNotOptimize(result.data());
    return seconds_since(t0);
}

double ours_union(std::int32_t& size) {
    std::string e, errortype(20, ' ');
    bool doneok = false;
    std::int32_t start = 0;
    const vt::array1<std::int32_t> cm(1, 0);
    const vt::array1<char> ch(1, ' ');
    const auto t0 = std::chrono::steady_clock::now();
    kxstexp("kx", 4, 0, true, false, 0, false, 0, 0, 1, cm, cm, 0, 1, ch, doneok, errortype, size, start, e);
    return seconds_since(t0);
}

void BM_SubsetByNames(benchmark::State& state) {
    make_model();
    for (auto _ : state) {
        const double plain = plain_subset();
        const double ours = ours_subset();
        state.counters["plain_s"] = plain;
        state.counters["ours_s"] = ours;
        state.counters["ratio"] = ours / plain;
    }
}

void BM_UnionOfNames(benchmark::State& state) {
    make_model();
    for (auto _ : state) {
        std::int32_t size = 0;
        const double plain = plain_union();
        const double ours = ours_union(size);
        state.counters["plain_s"] = plain;
        state.counters["ours_s"] = ours;
        state.counters["ratio"] = ours / plain;
        state.counters["size"] = size;
    }
}

}  // namespace

BENCHMARK(BM_SubsetByNames)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionOfNames)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
