// The expression processor. It does no per-element work: for a formula it rebuilds the text of
// the statement, so its time does not grow with the data the formula runs over.
//   formula_plain/N:      Y(k) = A(k)*B(k) + C(k)/SQRT(D(k)) as a plain C++ loop over N elements.
//   formula_processor/N:  that formula's token records through the error search and the rendering,
//                         with tables sized for N; reports ratio_to_plain (goal <= 0.01 at 10^7).
//   statement_decode/T:   one pass of the token decoder over X = a1 + ... + aT, copying records
//                         (the baseline).
//   statement_processor/T: the processor over the same statement; reports ratio_to_decode (goal <= 8
//                         at 10^6) and ns_per_term (at 1000 at most 1.5 x that at 10^6).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/vt_output.hpp"
#include "runtime/vtrcon.hpp"
#include "tokens/expression_processor.hpp"
#include "tokens/kdstack.hpp"
#include "tokens/statement_render.hpp"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Coefficients c1..c1000 over no argument, one set of size n, one index.
struct bench_tables {
    vt::array1<std::string> csnam, innam{"k"}, stnam{"S"}, vcnam;
    vt::array1<std::int32_t> csnind, vcnind{0}, stszub, stadd{1};
    vt::array1<char> cstp, stelst{'k'};
    statement_tables tb;
    static std::string_view element(std::int64_t) { return "e           "; }
    explicit bench_tables(std::int32_t n) : stszub{n} {
        for (std::int32_t i = 1; i <= 1000; ++i) {
            csnam.push_back("c" + std::to_string(i));
            csnind.push_back(i <= 5 ? 1 : 0);
            cstp.push_back('r');
        }
        tb = {1000, &csnind, &csnam, &cstp, 0, &vcnind, &vcnam, 1, 1, &stelst, &stszub, &stnam, &stadd, &innam, n,
              &element};
    }
};

struct writer {
    tkstore rec;
    std::int32_t end = 0;
    std::string e;
    void put(std::string_view tktp, std::int32_t v, std::string_view text = "") {
        std::int32_t nrec = 0;
        if (end + 4 > rec.size()) rec.resize(2 * rec.size() + 16, blank_tkrec);
        kdttk0(0, static_cast<std::int32_t>(rec.size()), "MMREC", rec, end + 1, tktp, v, text, nrec, false, e);
        end += nrec;
    }
};

// ALL k S: c1(k) := c2(k)*c3(k) + c4(k)/SQRT(c5(k))
writer formula_records() {
    writer w;
    w.put("op", 0, "BFM");
    w.put("op", 0, "ALL"), w.put("in", 1), w.put("st", 1);
    w.put("rv", 1), w.put("in", 1), w.put("op", 0, ":=");
    w.put("rv", 2), w.put("in", 1), w.put("op", 0, "*"), w.put("rv", 3), w.put("in", 1), w.put("op", 0, "R+");
    w.put("rv", 4), w.put("in", 1), w.put("op", 0, "/"), w.put("fn", 0, "SQRT"), w.put("op", 0, "(");
    w.put("op", 0, "BFARG"), w.put("rv", 5), w.put("in", 1), w.put("op", 0, "EFARG"), w.put("op", 0, ")");
    w.put("op", 0, "EALL"), w.put("op", 0, "EFM");
    return w;
}

// X := c6 + c7 + ... (T terms, coefficients 6..1000 in turn)
writer sum_records(std::int32_t terms) {
    writer w;
    w.rec.resize(static_cast<std::int64_t>(terms) * 2 + 16, blank_tkrec);
    w.put("op", 0, "BFM");
    w.put("rv", 6), w.put("op", 0, ":=");
    for (std::int32_t k = 0; k < terms; ++k) {
        if (k > 0) w.put("op", 0, "R+");
        w.put("rv", 6 + k % 995);
    }
    w.put("op", 0, "EFM");
    return w;
}

// The processor over the records as the arithmetic-error report runs it: the statement in
// vesk(1..n), the value built above it. Returns whether the operation was found.
bool process(const writer& w, const statement_tables& tb, std::string_view kind, std::int32_t ordinal, bool render) {
    std::string e;
    kdstack::reset();
    kdqrim::reset();
    const std::int32_t n = w.end;
    kdstack::kdavek("p", stack_size(10 * std::int64_t{n}), stack_size(10 * std::int64_t{n}), e);
    std::copy(w.rec.begin(), w.rec.begin() + n, kdstack::vesk.begin());
    kdrwov2_args a;
    a.rdend = n;
    a.veskip = n;
    a.inskip = 1;
    a.vkeep = "k";
    a.findaritherrorexp = true;
    a.aritherrortype = kind;
    a.errordivno = a.errorsqrtno = ordinal;
    kdrwov2(a, tb, e);
    if (render) {
        kdcndm2("kxqr", 0, kdstack::mmvesk, kdstack::vesk, a.errorexpend - a.lenerrorexp2 - a.lenerrorexp1 + 1,
                a.errorexpend, "TER", 0, tb, e);
        kdcndm2("kxqr", 0, n, w.rec, 1, n, "TER", 0, tb, e);
    }
    return a.errorfound;
}

void quiet() {
    vtrun::apply_defaults(1);
    vt_output::set_terminal_sink([](std::string_view) {});
}

double plain_formula(std::int32_t n) {
    std::vector<float> y(static_cast<std::size_t>(n)), a(y.size(), 1.5f), b(y.size(), 2.0f), c(y.size(), 3.0f),
        d(y.size(), 4.0f);
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t k = 0; k < y.size(); ++k) y[k] = a[k] * b[k] + c[k] / std::sqrt(d[k]);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
    return seconds_since(t0);
}

void formula_plain(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    double total = 0;
    for (auto _ : state) total += plain_formula(n);
    state.counters["seconds"] = total / static_cast<double>(state.iterations());
}

void formula_processor(benchmark::State& state) {
    quiet();
    const auto n = static_cast<std::int32_t>(state.range(0));
    const bench_tables t(n);
    const writer w = formula_records();
    double ours = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!process(w, t.tb, "divz", 1, true)) state.SkipWithError("the division was not found");
        ours += seconds_since(t0);
    }
    ours /= static_cast<double>(state.iterations());
    const double plain = plain_formula(n);
    state.counters["processor_s"] = ours;
    state.counters["plain_s"] = plain;
    state.counters["ratio_to_plain"] = ours / plain;
}

double decode_pass(const writer& w) {
    std::string tktp(2, ' '), tkop(6, ' '), chr(24, ' '), e;
    std::int32_t tkint = 0, tkos = 0, lchar = 0, nxtpos = 1;
    tkstore copy(w.end, blank_tkrec);
    const auto t0 = std::chrono::steady_clock::now();
    std::int32_t top = 0;
    while (nxtpos <= w.end) {
        const std::int32_t at = nxtpos;
        kdnxpt2(0, w.end, w.rec, at, w.end, nxtpos, tktp, tkint, tkop, tkos, chr, lchar, e);
        for (std::int32_t i = at; i < nxtpos; ++i) copy(++top) = w.rec(i);
    }
    benchmark::DoNotOptimize(copy.data());
    return seconds_since(t0);
}

void statement_decode(benchmark::State& state) {
    const writer w = sum_records(static_cast<std::int32_t>(state.range(0)));
    double total = 0;
    for (auto _ : state) total += decode_pass(w);
    state.counters["seconds"] = total / static_cast<double>(state.iterations());
}

void statement_processor(benchmark::State& state) {
    quiet();
    const auto terms = static_cast<std::int32_t>(state.range(0));
    const bench_tables t(1);
    const writer w = sum_records(terms);
    double ours = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        process(w, t.tb, "divz", 1, false);
        ours += seconds_since(t0);
    }
    ours /= static_cast<double>(state.iterations());
    const double decode = decode_pass(w);
    state.counters["processor_s"] = ours;
    state.counters["decode_s"] = decode;
    state.counters["ratio_to_decode"] = ours / decode;
    state.counters["ns_per_term"] = ours * 1e9 / terms;
}

}  // namespace

BENCHMARK(formula_plain)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(formula_processor)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(statement_decode)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(statement_processor)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
