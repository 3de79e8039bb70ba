// Analyse and factorize of large sparse systems: ours (ma48a_clean + ma48bg JOB 1, storage sized
// beforehand to what the factorization reports it needs) against KLU (klu_analyze + klu_factor, defaults but tol 0.1) and UMFPACK
// (umfpack_di_symbolic + umfpack_di_numeric, defaults) on the same matrices, one core, least of
// up to 5 interleaved repetitions (fewer once the case has taken 20 s; one when a repetition of
// the three takes over 20 s).
// Families: model-shaped matrices from version 2 of tools/lu_model_matrix (each case's label
// prints its version, seed, parameters and sign pattern; sizes from VT_BENCH_LU_SIZES); a 2-D
// grid (5-point convection-diffusion stencil on a k x k grid, unsymmetric values; orders from
// VT_BENCH_LU_GRID_SIZES); a random matrix with 5 entries a row beside the diagonal (catastrophic
// fill; VT_BENCH_LU_RANDOM_SIZES); and the families of harder shapes, each seeded by its generator
// below: a 3-D grid (7-point stencil on a k x k x k grid; VT_BENCH_LU_GRID3_SIZES), regional
// blocks joined by a border of trade rows and columns (VT_BENCH_LU_BORDERED_SIZES), a power-law
// circuit-like graph (lu_model_matrix::power_law, which the tests take too;
// VT_BENCH_LU_POWER_SIZES), a band of random width (VT_BENCH_LU_BAND_SIZES),
// model-shaped matrices of two other seeds (VT_BENCH_LU_SEED_SIZES) and the test model L's
// left-hand side (VT_BENCH_LU_MODEL_L_SIZES). Each variable holds a list of orders; unset, a
// family takes its quick list (main below: the whole run in some minutes), or its full list, with
// the orders of 1e6, the random matrix of 1e4, the bordered and power-law ones of 1e5 (on which
// KLU takes minutes), when VT_BENCH_LU_SCALE=full. The model L case also times LAPACK's dense LU (dgetrf on
// one thread, double) of a random matrix with as many entries as our factors (dgetrf_order,
// dgetrf_s, dgetrf_ratio = ours / dgetrf). An empty list leaves a family out; --benchmark_filter
// picks cases. Counters: time_ratio (ours/KLU), umf_ratio (ours/UMFPACK), the three times, fill, klu_fill and umf_fill (stored factor entries over the entries of A; 0 where the
// factorization failed: umf_status below 0, UMFPACK's status), relres (JOB 4
// refined solve of A x = A 1), and peak memory in MB of each (ours_mb, klu_mb, umf_mb: the
// largest resident size a child process reaches in one analyse + factorize (+ solve for ours)
// from the matrix in triplets, less what it held before: the solver's own input copy, work and
// factors), and road_mb, ours as a simulation's first step has it (kxsim_vt::factorize_matrix on
// storage of twice the entries, grown by the factorize driver; analyse + factorize as KLU's), with
// road_mem_ratio = road_mb / klu_mb (target at most 1.3 at the orders of 1e6).
// VT_BENCH_LU_MATRIX_DIR may name a folder holding pores_1.mtx and utm300.rua (from Debian's
// r-cran-matrix: apt-get download r-cran-matrix; dpkg -x), which then run first.
// "bench_sparse_lu --ours-only SPEC N" (SPEC as make_matrix below takes it, such as band:100000)
// runs ours alone N times on that matrix, without KLU, UMFPACK or the children: for a profiler.
// "bench_sparse_lu --fill-only SPEC" gives our fill on that matrix (and the dense parts' share)
// and KLU's, without the timing and the children.
#include <benchmark/benchmark.h>
#include <klu.h>
#include <malloc.h>
#include <sys/wait.h>
#include <umfpack.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/model_l_matrix.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "memory/kxmnz.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "runtime/vt_output.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "sparselu/ma48a_clean.hpp"
#include "sparselu/ma48bg.hpp"
#include "sparselu/ma48c_solve.hpp"
#include "tools/lu_model_matrix/lu_model_matrix.hpp"

extern "C" {
void openblas_set_num_threads(int num_threads);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
}

namespace {

using i32 = std::int32_t;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The sizes of a family: the list in the variable name when set, else the quick list, or the full
// one when VT_BENCH_LU_SCALE is "full".
std::vector<int> sizes_from_env(const char* name, const char* quick, const char* full) {
    const char* e = std::getenv(name);
    const char* scale = std::getenv("VT_BENCH_LU_SCALE");
    std::string s = e ? e : scale && std::string_view(scale) == "full" ? full : quick;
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

// The 5-point convection-diffusion operator on a k x k grid (order k^2): 4 on the diagonal,
// -1 -+ 0.3 to the east and west neighbours, -1 -+ 0.2 to the north and south ones.
lu_model_matrix::triplets grid_matrix(int k) {
    lu_model_matrix::triplets t;
    t.n = k * k;
    auto add = [&](int i, int j, float v) {
        t.row.push_back(i);
        t.col.push_back(j);
        t.val.push_back(v);
    };
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) {
            const int i = y * k + x + 1;
            add(i, i, 4.0f);
            if (x > 0) add(i, i - 1, -1.3f);
            if (x + 1 < k) add(i, i + 1, -0.7f);
            if (y > 0) add(i, i - k, -1.2f);
            if (y + 1 < k) add(i, i + k, -0.8f);
        }
    return t;
}

// The 7-point convection-diffusion operator on a k x k x k grid (order k^3): 6 on the diagonal,
// -1 -+ 0.3, -1 -+ 0.2 and -1 -+ 0.1 to the neighbours along x, y and z.
lu_model_matrix::triplets grid3_matrix(int k) {
    lu_model_matrix::triplets t;
    t.n = k * k * k;
    auto add = [&](int i, int j, float v) {
        t.row.push_back(i);
        t.col.push_back(j);
        t.val.push_back(v);
    };
    const int kk = k * k;
    for (int z = 0; z < k; ++z)
        for (int y = 0; y < k; ++y)
            for (int x = 0; x < k; ++x) {
                const int i = z * kk + y * k + x + 1;
                add(i, i, 6.0f);
                if (x > 0) add(i, i - 1, -1.3f);
                if (x + 1 < k) add(i, i + 1, -0.7f);
                if (y > 0) add(i, i - k, -1.2f);
                if (y + 1 < k) add(i, i + k, -0.8f);
                if (z > 0) add(i, i - kk, -1.1f);
                if (z + 1 < k) add(i, i + kk, -0.9f);
            }
    return t;
}

// A magnitude from lo to hi, uniform in its logarithm, negative with probability negative.
template <class Gen>
float log_uniform(Gen& g, double lo, double hi, double negative) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double m = lo * std::pow(hi / lo, unit(g));
    return static_cast<float>(unit(g) < negative ? -m : m);
}

// Regional blocks joined by a border (order n): regions of 500 variables, each row of a region
// with its own entry (2..4) and 2..6 others (1e-3..1, 70 % negative) within 40 places of it in
// its region; a border of 2 % of the order, trade rows and columns that each reach 10..40
// variables of random regions and 2..4 of the border, the border's own entries 2..4 too. Rows
// and columns in a shuffled order, seeded.
lu_model_matrix::triplets bordered_matrix(int n, std::uint32_t seed) {
    std::mt19937_64 g(seed + static_cast<std::uint64_t>(n));
    lu_model_matrix::triplets t;
    t.n = n;
    const int border = std::max(1, n / 50), inner = n - border, region = 500;
    auto add = [&](int i, int j, float v) {
        t.row.push_back(i);
        t.col.push_back(j);
        t.val.push_back(v);
    };
    std::uniform_int_distribution<int> others(2, 6), trade(10, 40), within(2, 4), any_inner(0, inner - 1),
        any_border(0, border - 1);
    std::uniform_real_distribution<double> own(2.0, 4.0);
    for (int i = 0; i < inner; ++i) {
        const int r0 = i / region * region, r1 = std::min(inner, r0 + region) - 1;
        add(i + 1, i + 1, static_cast<float>(own(g)));
        std::uniform_int_distribution<int> near(std::max(r0, i - 40), std::min(r1, i + 40));
        for (int e = others(g); e > 0; --e) {
            const int j = near(g);
            if (j != i) add(i + 1, j + 1, log_uniform(g, 1e-3, 1.0, 0.7));
        }
    }
    for (int b = 0; b < border; ++b) {
        const int i = inner + b;
        add(i + 1, i + 1, static_cast<float>(own(g)));
        for (int e = trade(g); e > 0; --e) add(i + 1, any_inner(g) + 1, log_uniform(g, 1e-3, 1.0, 0.7));
        for (int e = trade(g); e > 0; --e) add(any_inner(g) + 1, i + 1, log_uniform(g, 1e-3, 1.0, 0.7));
        for (int e = within(g); e > 0; --e) {
            const int j = inner + any_border(g);
            if (j != i) add(i + 1, j + 1, log_uniform(g, 1e-3, 1.0, 0.7));
        }
    }
    std::vector<int> rp(n), cp(n);
    std::iota(rp.begin(), rp.end(), 1);
    std::iota(cp.begin(), cp.end(), 1);
    std::shuffle(rp.begin(), rp.end(), g);
    std::shuffle(cp.begin(), cp.end(), g);
    for (std::size_t e = 0; e < t.row.size(); ++e) {
        t.row[e] = rp[t.row[e] - 1];
        t.col[e] = cp[t.col[e] - 1];
    }
    return t;
}

// A band of random width (order n): row i holds every column from i - l to i + r, l and r drawn
// from 0..8 for each row; the own entry +-(1..3), the others +-(1e-2..1), half of each sign. Seeded.
lu_model_matrix::triplets band_matrix(int n, std::uint32_t seed) {
    std::mt19937_64 g(seed + static_cast<std::uint64_t>(n));
    std::uniform_int_distribution<int> width(0, 8);
    lu_model_matrix::triplets t;
    t.n = n;
    for (int i = 1; i <= n; ++i) {
        const int lo = std::max(1, i - width(g)), hi = std::min(n, i + width(g));
        for (int j = lo; j <= hi; ++j) {
            t.row.push_back(i);
            t.col.push_back(j);
            t.val.push_back(j == i ? log_uniform(g, 1.0, 3.0, 0.5) : log_uniform(g, 1e-2, 1.0, 0.5));
        }
    }
    return t;
}

// The seeds of the model-shaped matrices of other seeds (the family's own is 20261217).
constexpr std::uint32_t other_seeds[] = {7u, 20270101u};

// The resident size of this process and its peak so far, in kB (from /proc/self/status).
void resident_kb(double& now_kb, double& peak_kb) {
    std::ifstream f("/proc/self/status");
    std::string key;
    double v = 0;
    now_kb = peak_kb = 0;
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream ls(line);
        ls >> key >> v;
        if (key == "VmRSS:") now_kb = v;
        if (key == "VmHWM:") peak_kb = v;
    }
}

// The growth of this process's resident size from before to its peak, in MB. The heap freed
// before goes back to the system and the peak is reset first: the matrix's generation (model L's
// makes a dense array) would otherwise count, or leave pages the solver reuses unseen.
struct resident_growth {
    double start_kb = 0, peak0 = 0;
    resident_growth() {
        malloc_trim(0);
        {
            std::ofstream c("/proc/self/clear_refs");
            c << "5";
        }
        resident_kb(start_kb, peak0);
    }
    double mb() const {
        double now_kb = 0, peak_kb = 0;
        resident_kb(now_kb, peak_kb);
        return (std::max(peak_kb, now_kb) - start_kb) / 1024.0;
    }
};

// Runs "this program --peak-memory SPEC SOLVER LA" in a fresh process and returns the number it
// prints (its peak memory in MB), -1 when it fails.
double peak_mb_in_child(const std::string& spec, const std::string& solver, i32 la) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        const std::string las = std::to_string(la);
        execl("/proc/self/exe", "bench_sparse_lu", "--peak-memory", spec.c_str(), solver.c_str(), las.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t got = 0;
    while ((got = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) return -1;
    return std::atof(out.c_str());
}

// The matrix by columns in double with duplicates summed and rows sorted (KLU's and UMFPACK's input).
struct csc_double {
    std::vector<int> ap, ai;
    std::vector<double> ax;
};
csc_double to_csc(const lu_model_matrix::triplets& t) {
    const int n = t.n;
    const i32 ne = static_cast<i32>(t.row.size());
    std::vector<std::vector<std::pair<int, double>>> cols(n);
    for (i32 k = 0; k < ne; ++k) cols[t.col[k] - 1].push_back({t.row[k] - 1, t.val[k]});
    csc_double a;
    a.ap.assign(n + 1, 0);
    for (int j = 0; j < n; ++j) {
        auto& c = cols[j];
        std::sort(c.begin(), c.end(), [](auto& x, auto& y) { return x.first < y.first; });
        for (std::size_t q = 0; q < c.size(); ++q) {
            if (static_cast<int>(a.ai.size()) > a.ap[j] && a.ai.back() == c[q].first) {
                a.ax.back() += c[q].second;
                continue;
            }
            a.ai.push_back(c[q].first);
            a.ax.push_back(c[q].second);
        }
        a.ap[j + 1] = static_cast<int>(a.ai.size());
    }
    return a;
}

// One KLU analyse + factorize; its stored entries in fill (when given).
bool run_klu(int n, csc_double& a, double* stored) {
    klu_common common;
    klu_defaults(&common);
    common.tol = 0.1;
    klu_symbolic* sym = klu_analyze(n, a.ap.data(), a.ai.data(), &common);
    klu_numeric* num = sym ? klu_factor(a.ap.data(), a.ai.data(), a.ax.data(), sym, &common) : nullptr;
    if (num && stored) *stored = double(num->lnz) + double(num->unz) - n + double(num->nzoff);
    const bool ok = num != nullptr;
    if (num) klu_free_numeric(&num, &common);
    if (sym) klu_free_symbolic(&sym, &common);
    return ok;
}

// One UMFPACK analyse + factorize (default controls); its stored entries in fill (when given),
// its status in status (when given: 0, a warning above 0, an error below).
bool run_umfpack(int n, csc_double& a, double* stored, int* status = nullptr) {
    double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
    umfpack_di_defaults(control);
    void* sym = nullptr;
    void* num = nullptr;
    // Warnings (a matrix singular in double, status 1) still leave the factors.
    int st = umfpack_di_symbolic(n, n, a.ap.data(), a.ai.data(), a.ax.data(), &sym, control, info);
    if (st >= UMFPACK_OK) st = umfpack_di_numeric(a.ap.data(), a.ai.data(), a.ax.data(), sym, &num, control, info);
    if (status) *status = st;
    const bool ok = st >= UMFPACK_OK;
    if (ok && stored) {
        int lnz = 0, unz = 0, nr = 0, nc = 0, nzud = 0;
        umfpack_di_get_lunz(&lnz, &unz, &nr, &nc, &nzud, num);
        *stored = double(lnz) + double(unz) - n;
    }
    if (num) umfpack_di_free_numeric(&num);
    if (sym) umfpack_di_free_symbolic(&sym);
    return ok;
}

// Our stored factor entries after run_ours: the L and U parts of every block, the dense parts
// in full (their entries also in *dense when given), and the off-diagonal blocks.
double our_stored(const ours_run& r, int n, double* dense = nullptr) {
    const i32 nb = r.keep[keep_offsets(n, n, 0).kblock + 3 - 1];
    const keep_offsets ko(n, n, nb);
    const std::int64_t newne = r.keep[ko.kblock - 1] - 1;
    double stored = 0;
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
        if (dense) *dense += mf * (nc - np);
    }
    stored += r.keep[ko.kblock - 1] - r.keep[ko.iptro + 1 - 1];
    return stored;
}

// The JOB 4 refined solve of A x = A 1 on the factors of the last run_ours; the largest residual
// over the largest right-hand side.
double refined_residual(const lu_model_matrix::triplets& t, const ours_run& r, i32 la) {
    const int n = t.n;
    const i32 ne = static_cast<i32>(t.row.size());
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
    return rmax / bmax;
}

// The matrix of a case: "model:N", "grid:K" (order K^2), "grid3:K" (order K^3), "random:N",
// "bordered:N", "power:N", "band:N", "seed:S:N" (model-shaped, seed S), "modell:N" or "file:PATH".
lu_model_matrix::triplets make_matrix(const std::string& spec) {
    const std::size_t colon = spec.find(':');
    const std::string kind = spec.substr(0, colon), arg = spec.substr(colon + 1);
    if (kind == "grid") return grid_matrix(std::atoi(arg.c_str()));
    if (kind == "grid3") return grid3_matrix(std::atoi(arg.c_str()));
    if (kind == "random") return lu_model_matrix::random_rows(std::atoi(arg.c_str()), 20261228u);
    if (kind == "bordered") return bordered_matrix(std::atoi(arg.c_str()), 20261229u);
    if (kind == "power") return lu_model_matrix::power_law(std::atoi(arg.c_str()), 20261229u);
    if (kind == "band") return band_matrix(std::atoi(arg.c_str()), 20261229u);
    if (kind == "modell") return bench_model_l::matrix(std::atoi(arg.c_str()));
    if (kind == "seed") {
        lu_model_matrix::parameters p;
        p.seed = static_cast<std::uint32_t>(std::strtoul(arg.c_str(), nullptr, 10));
        return lu_model_matrix::generate(std::atoi(arg.substr(arg.find(':') + 1).c_str()), p);
    }
    lu_model_matrix::triplets t;
    if (kind == "file") {
        read_matrix_file(arg, t);
        return t;
    }
    return lu_model_matrix::generate(std::atoi(arg.c_str()), lu_model_matrix::parameters{});
}

void run_case(benchmark::State& state, const std::string& spec, const std::string& label) {
    const lu_model_matrix::triplets t = make_matrix(spec);
    const int n = t.n;
    openblas_set_num_threads(1);
    const i32 ne = static_cast<i32>(t.row.size());
    csc_double a = to_csc(t);
    const double nnz = static_cast<double>(a.ai.size());

    // Warm-up of ours: the storage the factorization needs, then fixed at that for the timing (a
    // caller who sized it beforehand gives it what the factorization reports it needs).
    i32 la = std::max<i32>(2 * ne, 8 * ne);
    ours_run warm = run_ours(t, la);
    if (warm.la_need != la) {
        la = std::max<i32>(2 * ne, warm.la_need);
        warm = run_ours(t, la);
        if (warm.la_need > la) {
            la = static_cast<i32>(std::min<double>(1.05 * warm.la_need + 1000, 2147483000.0));
            warm = run_ours(t, la);
        }
    }
    const bool slow = warm.seconds > 5.0;
    // Model L: LAPACK's dense LU (dgetrf, one thread) of a matrix of as many entries as our factors.
    const bool dense_baseline = spec.rfind("modell:", 0) == 0;
    int dense_order = 0;
    std::vector<double> dense_a, dense_work;
    std::vector<int> dense_piv;
    if (dense_baseline) {
        dense_order = static_cast<int>(std::lround(std::sqrt(our_stored(warm, n))));
        std::mt19937_64 g(20261229u);
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        dense_a.resize(static_cast<std::size_t>(dense_order) * dense_order);
        for (double& v : dense_a) v = unit(g);
        dense_piv.resize(static_cast<std::size_t>(dense_order));
    }
    double best_dense = 1e30;

    double best_ours = slow ? warm.seconds : 1e30, best_klu = 1e30, best_umf = 1e30;
    // The two phases on their own, least of the repetitions each (for where the time goes).
    double best_ours_a = slow ? warm.analyse_seconds : 1e30, best_ours_f = slow ? warm.seconds - warm.analyse_seconds : 1e30;
    double klu_fill = 0, umf_fill = 0;
    int umf_status = 0;
    const double case_start = now();
    for (auto _ : state) {
        for (int rep = 0; rep < 5; ++rep) {
            const double t0 = now();
            if (!slow || rep > 0) {
                const ours_run r = run_ours(t, la);
                best_ours = std::min(best_ours, r.seconds);
                best_ours_a = std::min(best_ours_a, r.analyse_seconds);
                best_ours_f = std::min(best_ours_f, r.seconds - r.analyse_seconds);
            }
            double stored = 0;
            const double t1 = now();
            if (run_klu(n, a, &stored)) klu_fill = stored / nnz;
            const double t2 = now();
            if (run_umfpack(n, a, &stored, &umf_status)) umf_fill = stored / nnz;
            const double t3 = now();
            best_klu = std::min(best_klu, t2 - t1);
            best_umf = std::min(best_umf, t3 - t2);
            if (dense_baseline) {
                dense_work = dense_a;
                int info = 0;
                const double t4 = now();
                dgetrf_(&dense_order, &dense_order, dense_work.data(), &dense_order, dense_piv.data(), &info);
                best_dense = std::min(best_dense, now() - t4);
            }
            // Cases that take long are timed once (twice for ours, with the warm-up), the others
            // while the case has taken under 20 s.
            if (now() - t0 > 20.0 || now() - case_start > 20.0 || slow) break;
        }
        state.SetIterationTime(best_ours);
    }

    // Our fill from the last factorization, and the refined solve.
    const ours_run r = run_ours(t, la);
    const double stored = our_stored(r, n);
    const double relres = refined_residual(t, r, la);

    // Peak memory of each, in a process of its own.
    const double ours_mb = peak_mb_in_child(spec, "ours", la);
    const double klu_mb = peak_mb_in_child(spec, "klu", la);
    const double umf_mb = peak_mb_in_child(spec, "umfpack", la);
    const double road_mb = peak_mb_in_child(spec, "road", la);

    state.counters["time_ratio"] = best_ours / best_klu;
    state.counters["umf_ratio"] = best_ours / best_umf;
    state.counters["ours_s"] = best_ours;
    state.counters["klu_s"] = best_klu;
    state.counters["umf_s"] = best_umf;
    state.counters["ours_analyse_s"] = best_ours_a;
    state.counters["ours_factor_s"] = best_ours_f;
    state.counters["fill"] = stored / nnz;
    state.counters["klu_fill"] = klu_fill;
    state.counters["umf_fill"] = umf_fill;
    state.counters["ours_mb"] = ours_mb;
    state.counters["klu_mb"] = klu_mb;
    state.counters["umf_mb"] = umf_mb;
    state.counters["road_mb"] = road_mb;
    state.counters["road_mem_ratio"] = road_mb / klu_mb;
    state.counters["umf_status"] = umf_status;
    state.counters["relres"] = relres;
    state.counters["status"] = r.status_a * 100 + r.status_b;
    state.counters["blocks"] = r.keep[keep_offsets(n, n, 0).kblock + 3 - 1];
    if (dense_baseline) {
        state.counters["dgetrf_order"] = dense_order;
        state.counters["dgetrf_s"] = best_dense;
        state.counters["dgetrf_ratio"] = best_ours / best_dense;
    }
    state.SetLabel(label);
}

// One decomposition step of a simulation's road (kxsim_vt::factorize_matrix, as the one-step
// driver calls it), on the nonzero storage a first step starts with (twice the entries), which the
// factorize driver grows as it needs, and the factor description and work arrays the step takes
// (the run's own work arrays are longer: they serve other steps too). False when it fails.
bool run_road(const lu_model_matrix::triplets& t) {
    const i32 n = t.n, ne = static_cast<i32>(t.row.size());
    std::string em;
    kxmnz::allmnz("p", 2 * ne, 2 * ne, em);
    kxmnz::mmnz48 = std::min(kxmnz::mmnz, kxmnz::mmnz1);
    qrinc1::totrow = n;
    qrinc5::ikeep1.assign(ma48mod::keep_length(n, n), 0);
    qrinc5::simrw.assign(n, 0.0f);
    qrinc5::iww.assign(4 * std::int64_t(n), 0);
    std::copy(t.val.begin(), t.val.end(), kxmnz::eqcoef.data());
    std::copy(t.row.begin(), t.row.end(), kxmnz::eqrow.data());
    std::copy(t.col.begin(), t.col.end(), kxmnz::eqcol.data());
    float cntl[5];
    i32 icntl[9], info[12] = {};
    ma48i(cntl, icntl);
    m_ma50flo::attempt_reuse = false;
    bool ok = false;
    const lhs_label_tables tables{};
    kxsim_vt::factorize_matrix(ne, "bench", false, 0.1f, info, icntl, cntl, false, ok, false, tables, em);
    return ok && info[0] == 0;
}

// The child of peak_mb_in_child: one analyse + factorize (+ the refined solve for ours) of the
// case's matrix, and its peak memory over what the matrix in triplets took.
int peak_memory_main(const std::string& spec, const std::string& solver, i32 la) {
    openblas_set_num_threads(1);
    const lu_model_matrix::triplets t = make_matrix(spec);
    const resident_growth g;
    bool ok = true;
    if (solver == "road") {
        ok = run_road(t);
    } else if (solver == "ours") {
        const ours_run r = run_ours(t, la);
        ok = r.status_a >= 0 && r.status_b >= 0;
        (void)refined_residual(t, r, la);
    } else {
        csc_double a = to_csc(t);
        ok = solver == "klu" ? run_klu(t.n, a, nullptr) : run_umfpack(t.n, a, nullptr);
    }
    std::printf("%.3f\n", g.mb());
    return ok ? 0 : 1;
}

// "--ours-only SPEC N": ours alone, N analyse + factorize runs of the case's matrix on the storage
// it needs (for a profiler, or a quick look at one family); prints the least whole and analysis
// times in seconds.
int ours_only_main(const std::string& spec, int reps) {
    openblas_set_num_threads(1);
    const lu_model_matrix::triplets t = make_matrix(spec);
    const i32 ne = static_cast<i32>(t.row.size());
    i32 la = 8 * ne;
    ours_run r = run_ours(t, la);
    if (r.la_need > la) la = static_cast<i32>(std::min<double>(1.05 * r.la_need + 1000, 2147483000.0));
    double best = 1e30, best_a = 1e30;
    for (int k = 0; k < reps; ++k) {
        r = run_ours(t, la);
        best = std::min(best, r.seconds);
        best_a = std::min(best_a, r.analyse_seconds);
    }
    // A print of the factors (the storage up to what they need, KEEP and the map), by which two
    // builds are seen to factorize bit for bit alike.
    std::uint64_t print = 1469598103934665603u;
    const auto mix = [&print](const void* data, std::size_t bytes) {
        for (std::size_t b = 0; b < bytes; ++b) print = (print ^ static_cast<const unsigned char*>(data)[b]) * 1099511628211u;
    };
    const std::size_t used = static_cast<std::size_t>(std::clamp<i32>(r.la_need, 0, la));
    mix(kxmnz::eqcoef.data(), used * sizeof(float));
    mix(kxmnz::eqrow.data(), used * sizeof(i32));
    mix(r.keep.data(), r.keep.size() * sizeof(i32));
    mix(r.map.data(), r.map.size() * sizeof(i32));
    const double fill = our_stored(r, t.n) / double(to_csc(t).ai.size());
    const double relres = refined_residual(t, r, la);
    std::printf("%s: ours %.4f s (analyse %.4f s), status %d/%d, fill %.4f, relres %.3g, factors' print %016llx\n",
                spec.c_str(), best, best_a, r.status_a, r.status_b, fill, relres,
                static_cast<unsigned long long>(print));
    return r.status_a >= 0 && r.status_b >= 0 ? 0 : 1;
}

// "--fill-only SPEC": our fill on the case's matrix and KLU's, without the timing and the
// children: our stored entries per entry of A, the dense parts' share of them, and KLU's.
int fill_only_main(const std::string& spec) {
    openblas_set_num_threads(1);
    const lu_model_matrix::triplets t = make_matrix(spec);
    const i32 ne = static_cast<i32>(t.row.size());
    i32 la = 8 * ne;
    ours_run r = run_ours(t, la);
    if (r.la_need > la) {
        la = static_cast<i32>(std::min<double>(1.05 * r.la_need + 1000, 2147483000.0));
        r = run_ours(t, la);
    }
    csc_double a = to_csc(t);
    const double nnz = static_cast<double>(a.ai.size());
    double dense = 0;
    const double stored = our_stored(r, t.n, &dense);
    std::printf("%s: ours %.4f per entry of A (dense parts %.4f)\n", spec.c_str(), stored / nnz, dense / nnz);
    std::fflush(stdout);
    double klu = 0;
    if (!run_klu(t.n, a, &klu)) return 1;
    std::printf("%s: KLU %.4f per entry of A\n", spec.c_str(), klu / nnz);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The benchmark is timed on one core, so its BLAS runs on one thread. OpenBLAS starts its
    // worker pool when it is loaded, before main, and reads OPENBLAS_NUM_THREADS only then; the
    // copy that UMFPACK's BLAS resolves to keeps its own pool, which openblas_set_num_threads on
    // ours does not reach, and whose idle workers spin. So the benchmark runs itself again with
    // the variable set (its children for peak memory inherit it).
    if (const char* threads = std::getenv("OPENBLAS_NUM_THREADS"); !threads || std::string_view(threads) != "1") {
        if (setenv("OPENBLAS_NUM_THREADS", "1", 1) == 0) execv("/proc/self/exe", argv);
        std::fprintf(stderr, "bench_sparse_lu: could not run again with OPENBLAS_NUM_THREADS=1; going on\n");
    }
    // The library's messages go to the error stream: standard output holds the report alone.
    vt_output::set_terminal_sink([](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    });
    if (argc == 5 && std::string_view(argv[1]) == "--peak-memory")
        return peak_memory_main(argv[2], argv[3], static_cast<i32>(std::atol(argv[4])));
    if (argc == 3 && std::string_view(argv[1]) == "--fill-only") return fill_only_main(argv[2]);
    if (argc == 4 && std::string_view(argv[1]) == "--ours-only")
        return ours_only_main(argv[2], std::atoi(argv[3]));
    // Matrices of the Matrix package of R, when unpacked there (no target: for comparison only).
    const char* dir = std::getenv("VT_BENCH_LU_MATRIX_DIR");
    for (const char* name : {"pores_1.mtx", "utm300.rua"}) {
        lu_model_matrix::triplets t;
        if (!dir || !read_matrix_file(std::string(dir) + "/" + name, t)) continue;
        const std::string spec = "file:" + std::string(dir) + "/" + name;
        benchmark::RegisterBenchmark(("BM_sparse_lu_file/" + std::string(name) + "/" + std::to_string(t.n)).c_str(),
                                     [spec, name](benchmark::State& st) { run_case(st, spec, name); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    const struct {
        const char* name;
        std::string kind;
        std::vector<int> sizes;
    } families[] = {
        {"BM_sparse_lu/", "model", sizes_from_env("VT_BENCH_LU_SIZES", "1000,10000,100000", "1000,10000,100000,1000000")},
        {"BM_sparse_lu_grid/", "grid",
         sizes_from_env("VT_BENCH_LU_GRID_SIZES", "10000,100000", "10000,100000,1000000")},
        {"BM_sparse_lu_random/", "random", sizes_from_env("VT_BENCH_LU_RANDOM_SIZES", "1000", "1000,10000")},
        {"BM_sparse_lu_grid3/", "grid3", sizes_from_env("VT_BENCH_LU_GRID3_SIZES", "8000,27000", "8000,27000")},
        {"BM_sparse_lu_bordered/", "bordered",
         sizes_from_env("VT_BENCH_LU_BORDERED_SIZES", "20000", "20000,100000")},
        {"BM_sparse_lu_power/", "power",
         sizes_from_env("VT_BENCH_LU_POWER_SIZES", "10000,30000", "10000,30000,100000")},
        {"BM_sparse_lu_band/", "band", sizes_from_env("VT_BENCH_LU_BAND_SIZES", "100000", "100000,1000000")},
        {"BM_sparse_lu_seeds/", "seed",
         sizes_from_env("VT_BENCH_LU_SEED_SIZES", "10000,100000", "10000,100000,1000000")},
        {"BM_sparse_lu_model_l/", "modell", sizes_from_env("VT_BENCH_LU_MODEL_L_SIZES", "10000", "10000")},
    };
    const lu_model_matrix::parameters par;
    for (const auto& f : families)
        for (int n : f.sizes) {
            const int k2 = static_cast<int>(std::lround(std::sqrt(double(n))));
            const int k3 = static_cast<int>(std::lround(std::cbrt(double(n))));
            std::vector<std::pair<std::string, std::string>> cases;  // (spec, label)
            const std::string ns = std::to_string(n);
            if (f.kind == "model") {
                cases.push_back({"model:" + ns, par.describe()});
            } else if (f.kind == "grid") {
                cases.push_back({"grid:" + std::to_string(k2), "5-point convection-diffusion, " + std::to_string(k2) +
                                                                    " x " + std::to_string(k2) + " grid"});
            } else if (f.kind == "grid3") {
                const std::string k = std::to_string(k3);
                cases.push_back({"grid3:" + k, "7-point convection-diffusion, " + k + " x " + k + " x " + k + " grid"});
            } else if (f.kind == "random") {
                cases.push_back({"random:" + ns, "random, 5 entries a row beside the diagonal, seed 20261228"});
            } else if (f.kind == "bordered") {
                cases.push_back({"bordered:" + ns, "regional blocks of 500 and a border of 2 %, seed 20261229"});
            } else if (f.kind == "power") {
                cases.push_back({"power:" + ns, "power-law circuit-like graph, 2n connections, seed 20261229"});
            } else if (f.kind == "band") {
                cases.push_back({"band:" + ns, "band of random width 0..8 on each side, seed 20261229"});
            } else if (f.kind == "modell") {
                cases.push_back({"modell:" + ns, "test model L (tools/model_inputs), A alone"});
            } else {
                for (const std::uint32_t seed : other_seeds) {
                    lu_model_matrix::parameters p;
                    p.seed = seed;
                    cases.push_back({"seed:" + std::to_string(seed) + ":" + ns, p.describe()});
                }
            }
            for (const auto& [spec, label] : cases) {
                const std::string shown = f.kind == "seed" ? spec.substr(5, spec.rfind(':') - 5) + "/" + ns : ns;
                benchmark::RegisterBenchmark((f.name + shown).c_str(),
                                             [spec = spec, label = label](benchmark::State& st) { run_case(st, spec, label); })
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
