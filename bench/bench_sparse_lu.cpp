// Analyse and factorize of large model-shaped sparse systems: ours (ma48a_clean + ma48bg JOB 1,
// storage sized beforehand) against KLU (klu_analyze + klu_factor, defaults but tol 0.1) on the
// same matrices, one core, least of 5 interleaved repetitions. The matrices come from version 2
// of tools/lu_model_matrix; each case's label prints its version, seed, parameters and sign
// pattern. Sizes from VT_BENCH_LU_SIZES (default 1000,10000,100000,1000000). Counters: time_ratio (ours/KLU), fill and klu_fill
// (stored factor entries over the entries of A), relres (JOB 4 refined solve of A x = A 1).
// VT_BENCH_LU_MATRIX_DIR may name a folder holding pores_1.mtx and utm300.rua (from Debian's
// r-cran-matrix: apt-get download r-cran-matrix; dpkg -x), which then run first.
#include <benchmark/benchmark.h>
#include <klu.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "memory/kxmnz.hpp"
#include "runtime/vt_output.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "sparselu/ma48a_clean.hpp"
#include "sparselu/ma48bg.hpp"
#include "sparselu/ma48c_solve.hpp"
#include "tools/lu_model_matrix/lu_model_matrix.hpp"

extern "C" void openblas_set_num_threads(int num_threads);

namespace {

using i32 = std::int32_t;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<int> sizes_from_env() {
    const char* e = std::getenv("VT_BENCH_LU_SIZES");
    std::string s = e ? e : "1000,10000,100000,1000000";
    std::vector<int> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ','))
        if (!item.empty()) out.push_back(std::atoi(item.c_str()));
    return out;
}

struct ours_run {
    double seconds = 0, analyse_seconds = 0;
    i32 status_a = 0, status_b = 0, la_need = 0;
    std::vector<i32> keep, map;
};

// One analyse + factorize on storage of length la (copies of the inputs are set up untimed).
ours_run run_ours(const lu_model_matrix::triplets& t, i32 la) {
    const i32 n = t.n, ne = static_cast<i32>(t.row.size());
    std::string em;
    if (kxmnz::mmnz != la) kxmnz::allmnz(kxmnz::eqcoef.allocated() ? "d" : "p", la, la, em);
    std::copy(t.val.begin(), t.val.end(), kxmnz::eqcoef.data());
    std::copy(t.row.begin(), t.row.end(), kxmnz::eqrow.data());
    std::copy(t.col.begin(), t.col.end(), kxmnz::eqcol.data());
    float cntl[5];
    i32 icntl[9];
    ma48i(cntl, icntl);
    ours_run r;
    r.keep.assign(ma48mod::keep_length(n, n), 0);
    std::vector<i32> info(12, 0), iw(4 * static_cast<std::size_t>(n)), debg(400, 0), lindepj;
    std::vector<float> w(n);
    float rinfo = 0;
    m_ma50flo::attempt_reuse = false;
    const double t0 = now();
    ma48mod::ma48a_clean(n, n, ne, 1, la, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), kxmnz::eqcol.data(), r.keep.data(),
                         cntl, icntl, info.data(), rinfo, lindepj);
    r.analyse_seconds = now() - t0;
    r.status_a = info[0];
    if (info[0] >= 0) {
        i32 job = 1;
        ma48bg(n, n, ne, job, kxmnz::eqcol.data(), r.keep.data(), cntl, icntl, w.data(), iw.data(), info.data(), rinfo,
               400, debg.data(), em);
        r.status_b = info[0];
        r.la_need = info[3];
    }
    r.seconds = now() - t0;
    r.map.assign(kxmnz::eqcol.data(), kxmnz::eqcol.data() + ne);
    return r;
}

// Reads a Matrix Market coordinate file (real general) or a Rutherford-Boeing assembled
// real file (RUA) into triplets; false when the file is absent or not understood.
bool read_matrix_file(const std::string& path, lu_model_matrix::triplets& t) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    std::vector<std::string> lines;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f)) lines.emplace_back(buf);
    std::fclose(f);
    if (lines.empty()) return false;
    t = lu_model_matrix::triplets{};
    if (lines[0].rfind("%%MatrixMarket", 0) == 0) {
        std::size_t l = 1;
        while (l < lines.size() && lines[l][0] == '%') ++l;
        int nr = 0, nc = 0, nz = 0;
        if (l >= lines.size() || std::sscanf(lines[l].c_str(), "%d %d %d", &nr, &nc, &nz) != 3 || nr != nc) return false;
        t.n = nr;
        for (++l; l < lines.size() && static_cast<int>(t.row.size()) < nz; ++l) {
            int i = 0, j = 0;
            double v = 0;
            if (std::sscanf(lines[l].c_str(), "%d %d %lf", &i, &j, &v) != 3) return false;
            t.row.push_back(i);
            t.col.push_back(j);
            t.val.push_back(static_cast<float>(v));
        }
        return static_cast<int>(t.row.size()) == nz;
    }
    // Rutherford-Boeing: title, card counts, type and sizes, formats, then pointers, indices, values.
    if (lines.size() < 5) return false;
    int ptrcrd = 0, indcrd = 0, valcrd = 0, rhscrd = 0, totcrd = 0;
    std::sscanf(lines[1].c_str(), "%d %d %d %d %d", &totcrd, &ptrcrd, &indcrd, &valcrd, &rhscrd);
    char type[4] = {};
    int nr = 0, nc = 0, nz = 0;
    if (std::sscanf(lines[2].c_str(), "%3s %d %d %d", type, &nr, &nc, &nz) != 4 || std::string(type) != "RUA" ||
        nr != nc)
        return false;
    std::size_t l = rhscrd > 0 ? 5 : 4;
    // Field widths from the formats such as "(20I4)", "(26I3)", "(3D21.15)": fixed columns.
    std::vector<int> widths;
    {
        const std::string& fl = lines[3];
        for (std::size_t q = 0; q < fl.size(); ++q) {
            if (fl[q] != '(') continue;
            std::size_t r = q + 1;
            while (r < fl.size() && std::isdigit(static_cast<unsigned char>(fl[r]))) ++r;
            ++r;  // the letter
            widths.push_back(std::atoi(fl.c_str() + r));
        }
    }
    if (widths.size() < 3) return false;
    std::size_t field = 0;
    auto numbers = [&](int cards, std::vector<double>& out) {
        const int w = widths[field++];
        for (int c = 0; c < cards && l < lines.size(); ++c, ++l) {
            std::string line = lines[l];
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            std::replace(line.begin(), line.end(), 'D', 'E');
            for (std::size_t q = 0; q + 1 <= line.size(); q += w) {
                const std::string cell = line.substr(q, w);
                if (cell.find_first_not_of(' ') == std::string::npos) continue;
                out.push_back(std::atof(cell.c_str()));
            }
        }
    };
    std::vector<double> ptr, ind, val;
    numbers(ptrcrd, ptr);
    numbers(indcrd, ind);
    numbers(valcrd, val);
    if (static_cast<int>(ptr.size()) != nc + 1 || static_cast<int>(ind.size()) != nz || static_cast<int>(val.size()) != nz)
        return false;
    t.n = nr;
    for (int j = 0; j < nc; ++j)
        for (int p = static_cast<int>(ptr[j]) - 1; p < static_cast<int>(ptr[j + 1]) - 1; ++p) {
            t.row.push_back(static_cast<i32>(ind[p]));
            t.col.push_back(j + 1);
            t.val.push_back(static_cast<float>(val[p]));
        }
    return true;
}

void run_case(benchmark::State& state, const lu_model_matrix::triplets& t, const std::string& label) {
    const int n = t.n;
    openblas_set_num_threads(1);
    const i32 ne = static_cast<i32>(t.row.size());

    // KLU's matrix: duplicates summed, in double, columns sorted.
    std::vector<std::vector<std::pair<int, double>>> cols(n);
    for (i32 k = 0; k < ne; ++k) cols[t.col[k] - 1].push_back({t.row[k] - 1, t.val[k]});
    std::vector<int> ap(n + 1, 0), ai;
    std::vector<double> ax;
    for (int j = 0; j < n; ++j) {
        auto& c = cols[j];
        std::sort(c.begin(), c.end(), [](auto& x, auto& y) { return x.first < y.first; });
        for (std::size_t q = 0; q < c.size(); ++q) {
            if (!ai.empty() && static_cast<int>(ai.size()) > ap[j] && ai.back() == c[q].first) {
                ax.back() += c[q].second;
                continue;
            }
            ai.push_back(c[q].first);
            ax.push_back(c[q].second);
        }
        ap[j + 1] = static_cast<int>(ai.size());
    }
    const double nnz = static_cast<double>(ai.size());

    // Warm-up of ours: the storage the factorization needs, then fixed for the timing.
    i32 la = std::max<i32>(2 * ne, 8 * ne);
    ours_run warm = run_ours(t, la);
    la = std::max<i32>(la, static_cast<i32>(std::min<double>(1.05 * warm.la_need + 1000, 2147483000.0)));
    warm = run_ours(t, la);

    double best_ours = 1e30, best_klu = 1e30;
    // The two phases on their own, least of the repetitions each (for where the time goes).
    double best_ours_a = 1e30, best_ours_f = 1e30, best_klu_a = 1e30, best_klu_f = 1e30;
    double klu_fill = 0;
    klu_common common;
    klu_defaults(&common);
    common.tol = 0.1;
    for (auto _ : state) {
        for (int rep = 0; rep < 5; ++rep) {
            const ours_run r = run_ours(t, la);
            best_ours = std::min(best_ours, r.seconds);
            best_ours_a = std::min(best_ours_a, r.analyse_seconds);
            best_ours_f = std::min(best_ours_f, r.seconds - r.analyse_seconds);
            const double t0 = now();
            klu_symbolic* sym = klu_analyze(n, ap.data(), ai.data(), &common);
            const double t1 = now();
            klu_numeric* num = sym ? klu_factor(ap.data(), ai.data(), ax.data(), sym, &common) : nullptr;
            const double t2 = now();
            best_klu = std::min(best_klu, t2 - t0);
            best_klu_a = std::min(best_klu_a, t1 - t0);
            best_klu_f = std::min(best_klu_f, t2 - t1);
            if (num) klu_fill = (double(num->lnz) + double(num->unz) - n + double(num->nzoff)) / nnz;
            if (num) klu_free_numeric(&num, &common);
            if (sym) klu_free_symbolic(&sym, &common);
        }
        state.SetIterationTime(best_ours);
    }

    // Our fill from the last factorization, and the refined solve.
    const ours_run r = run_ours(t, la);
    const i32 nb = r.keep[keep_offsets(n, n, 0).kblock + 3 - 1];
    const keep_offsets ko(n, n, nb);
    const std::int64_t newne = r.keep[ko.kblock - 1] - 1;
    double stored = 0;
    {
        std::int64_t j2 = 0;
        for (i32 jb = 1; jb <= nb; ++jb) {
            const i32 nc = r.keep[ko.nblock + 3 * jb - 1];
            const std::int64_t j1 = j2 + 1;
            j2 = j1 + nc - 1;
            const i32 np = r.keep[ko.mblock + 3 * jb - 1];
            if (np < 0) {
                stored += r.keep[ko.iptrd + j2 + 1 - 1] - r.keep[ko.iptrd + j1 - 1];
                continue;
            }
            const std::int64_t start = newne + (jb == 1 ? 1 : r.keep[ko.kblock + 3 * jb - 1]);
            const double mf = kxmnz::eqrow(start + 1);
            stored += (r.keep[ko.iptrl + j2 - 1] - 2) + mf * (nc - np);
        }
        stored += r.keep[ko.kblock - 1] - r.keep[ko.iptro + 1 - 1];
    }
    // b = A 1 in double from the single A, rounded to single.
    std::vector<double> bd(n, 0.0);
    for (i32 k = 0; k < ne; ++k) bd[t.row[k] - 1] += t.val[k];
    std::vector<float> b(bd.begin(), bd.end()), x(n), wk(4 * static_cast<std::size_t>(n));
    std::vector<i32> iwk(2 * static_cast<std::size_t>(n));
    float cntl[5], err[3];
    i32 icntl[9], info[12];
    ma48i(cntl, icntl);
    icntl[8] = 10;
    ma48c(n, n, false, 4, la, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), r.keep.data(), cntl, icntl, b.data(),
          x.data(), err, wk.data(), iwk.data(), info);
    std::vector<double> res(b.begin(), b.end());
    for (i32 k = 0; k < ne; ++k) res[t.row[k] - 1] -= double(t.val[k]) * x[t.col[k] - 1];
    double rmax = 0, bmax = 0;
    for (int i = 0; i < n; ++i) {
        rmax = std::max(rmax, std::fabs(res[i]));
        bmax = std::max(bmax, std::fabs(double(b[i])));
    }
    state.counters["time_ratio"] = best_ours / best_klu;
    state.counters["ours_s"] = best_ours;
    state.counters["klu_s"] = best_klu;
    state.counters["ours_analyse_s"] = best_ours_a;
    state.counters["ours_factor_s"] = best_ours_f;
    state.counters["klu_analyse_s"] = best_klu_a;
    state.counters["klu_factor_s"] = best_klu_f;
    state.counters["fill"] = stored / nnz;
    state.counters["klu_fill"] = klu_fill;
    state.counters["relres"] = rmax / bmax;
    state.counters["status"] = r.status_a * 100 + r.status_b;
    state.counters["blocks"] = nb;
    state.SetLabel(label);
}

void BM_sparse_lu(benchmark::State& state) {
    const lu_model_matrix::parameters par;
    run_case(state, lu_model_matrix::generate(static_cast<int>(state.range(0)), par), par.describe());
}

}  // namespace

int main(int argc, char** argv) {
    // The library's messages go to the error stream: standard output holds the report alone.
    vt_output::set_terminal_sink([](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    });
    // Matrices of the Matrix package of R, when unpacked there (no target: for comparison only).
    const char* dir = std::getenv("VT_BENCH_LU_MATRIX_DIR");
    for (const char* name : {"pores_1.mtx", "utm300.rua"}) {
        lu_model_matrix::triplets t;
        if (!dir || !read_matrix_file(std::string(dir) + "/" + name, t)) continue;
        benchmark::RegisterBenchmark(("BM_sparse_lu_file/" + std::string(name) + "/" + std::to_string(t.n)).c_str(),
                                     [t, name](benchmark::State& st) { run_case(st, t, name); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    for (int n : sizes_from_env())
        benchmark::RegisterBenchmark(("BM_sparse_lu/" + std::to_string(n)).c_str(), BM_sparse_lu)
            ->Arg(n)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
