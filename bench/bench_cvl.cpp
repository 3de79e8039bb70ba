// The CVL file of a data job whose set 3 has 10^6 named elements, written by kxwacv (sets,
// element names, directory, one value header per coefficient with its set and element
// information), against the same headers written one by one through putim, putcv and putrm, in
// one process on the same file system, each with its open and its close; and against what a user
// could write without the library at all: one plain write(2) of the bytes of our file, from memory.
// Counters: ratio (ours / direct of the least times; the goal is at most 1.2), median_ratio (the
// same of the median times: the least of a few runs swings with the luck of each writer's best
// one), pair_ratio (median of the ratios of the runs next to each other) with pair_ratio_least
// and pair_ratio_most, plain_ratio and plain_pair_ratio (ours / the plain write of the same
// bytes), sets_ratio and sets_pair_ratio (ours / the direct writes whose value
// headers carry their set and element information as ours do: what kxwacv adds beyond the header
// layer), sets_median_ratio (the same of the median times), sets_same_bytes (1 when that file
// equals ours byte for byte), ours_cpu_median_s, direct_cpu_median_s, sets_cpu_median_s and
// cpu_median_ratio (ours / direct of the median processor times of this thread: each writer's
// own work, apart from its waits on the disk, which are much of the times and most of their
// spread), and the sizes of the files.
// Environment: VT_BENCH_VALUES (elements of set 3, default 10^6).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_raw_io.hpp"
#include "bench/bench_stream_file.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "datastatements/set_element_info.hpp"
#include "headerarray/general_v3_io.hpp"
#include "runfiles/average_values.hpp"
#include "runfiles/coefficient_value_files.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Sets: 1 A (3), 2 B (2), 3 BIG (n), 4 SUB (2, a subset of A). Coefficients: 1 V(BIG) real,
// 2 W(A,B) real, 3 K(A) integer.
struct model_values {
    std::vector<float> v, w;
    std::vector<std::int32_t> k;
};
model_values& values() {
    static model_values m;
    return m;
}

void build_model(std::int32_t n, std::int32_t na = 3, std::int32_t nb = 2) {
    using namespace kdkxcom1;
    kdkxcom1::reset();
    qrinc1::reset();
    qrinc3::reset();
    qrinc6::reset();
    kxbas1::reset();
    const std::int32_t sizes[] = {na, nb, n, 2};
    const char* names[] = {"A", "B", "BIG", "SUB"};
    numst = mmnst = 4;
    stnam.set_rows(4);
    sttp.set_rows(4, 'n');
    ssz.set_rows(4);
    stadd.set_rows(4);
    stelst.set_rows(4, 'k');
    stpostsim.set_rows(4, 'n');
    stszub.set_rows(4, 0);
    stist.set_rows(4, 0);
    stistm.set_rows(4);
    stlb.set_rows(4);
    const std::int64_t total = static_cast<std::int64_t>(na) + nb + n + 2;
    qrinc3::stel.allocate(total);
    qrinc3::longstel.allocate(total);
    qrinc3::mmel = static_cast<std::int32_t>(total);
    std::int64_t at = 1;
    for (std::int32_t s = 1; s <= 4; ++s) {
        stnam(s) = names[s - 1];
        ssz(s) = stszub(s) = sizes[s - 1];
        stlb(s) = std::string("Set ") + names[s - 1];
        stadd(s) = static_cast<std::int32_t>(at);
        for (std::int32_t e = 1; e <= sizes[s - 1]; ++e, ++at) {
            const std::string name = std::string(1, static_cast<char>('a' + s - 1)) + std::to_string(e);
            qrinc3::stel.set(at, name);
            qrinc3::longstel.set(at, "element " + name + " of " + names[s - 1]);
        }
    }
    numss = mmnss = 1;
    ssltsn.set_rows(1, 4);
    ssbgsn.set_rows(1, 1);
    sspostsim.set_rows(1, 'n');
    ssmpst.set_rows(2, 1);
    ssmpst(2) = 3;
    ssios.set_rows(1, 0);
    qrinc6::ssmp.set_rows(2);
    qrinc6::dssmp = qrinc6::nssmp = 2;
    qrinc6::ssmp(1) = 1;
    qrinc6::ssmp(2) = 2;
    numrd = mmnrd = 1;
    rdtxor.set_rows(1, 'r');
    rdlnm.set_rows(1);
    rdlnm(1) = "read of K";
    numig = mmnig = 1;
    igpostsim.set_rows(1, 'n');

    const std::vector<std::vector<std::int32_t>> args{{3}, {1, 2}, {1}};
    const char types[] = {'r', 'r', 'i'};
    const char* csnames[] = {"V", "W", "K"};
    numcs = mmncs = 3;
    for (auto* c : {&csnam, &cslb}) c->set_rows(3);
    for (auto* c : {&csnind, &csstnp, &cschlen, &csmpdm, &csmpcd}) c->set_rows(3, 0);
    cstp.set_rows(3, 'r');
    cspostsim.set_rows(3, 'n');
    csiufm.set_rows(3, 'n');
    cscalc.set_rows(3, 'y');
    csow.set_rows(3, false);
    csisallocated.set_rows(3, vt_tables::lbool{true});
    csdim.set_rows(3, 1);
    qrinc1::csstn.set_rows(4);
    std::int32_t p = 1;
    for (std::int32_t c = 1; c <= 3; ++c) {
        const auto& a = args[static_cast<std::size_t>(c - 1)];
        csnam(c) = csnames[c - 1];
        cslb(c) = std::string("Values of ") + csnames[c - 1];
        cstp(c) = types[c - 1];
        csnind(c) = static_cast<std::int32_t>(a.size());
        csstnp(c) = p;
        for (std::size_t k = 0; k < a.size(); ++k) {
            qrinc1::csstn(p++) = a[k];
            csdim(c, static_cast<std::int64_t>(k + 1)) = ssz(a[k]);
        }
    }
    model_values& m = values();
    m.v.resize(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) m.v[static_cast<std::size_t>(k)] = static_cast<float>(k % 1013) + 0.5f;
    m.w.resize(static_cast<std::size_t>(na) * static_cast<std::size_t>(nb));
    for (std::size_t k = 0; k < m.w.size(); ++k) m.w[k] = static_cast<float>(k % 97) + 0.25f;
    m.k.resize(static_cast<std::size_t>(na));
    for (std::size_t k = 0; k < m.k.size(); ++k) m.k[k] = static_cast<std::int32_t>(k % 11) + 7;

    program_callbacks::callbacks cb;
    cb.kxctp = [](std::int32_t cs, tpcsvcrpointers& r, tpcsvcdpointers& d, tpcsvcipointers& i, tpcscpointers& c,
                  std::string& e) {
        kxbas1::kxinitspv3(r, e);
        kxbas1::kxinitdpv3(d, e);
        kxbas1::kxinitipv3(i, e);
        kxbas1::kxinitcp(c, e);
        model_values& mv = values();
        if (cs == 1) r.prvalues(1).point_at(mv.v.data(), {static_cast<std::int64_t>(mv.v.size())});
        if (cs == 2) r.prvalues(2).point_at(mv.w.data(), {kdkxcom1::ssz(1), kdkxcom1::ssz(2)});
        if (cs == 3) i.pivalues(1).point_at(mv.k.data(), {kdkxcom1::ssz(1)});
    };
    cb.kdsssp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
    cb.kdsstp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
    cb.kdscsp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
    program_callbacks::register_callbacks(cb);
}

// Fresh run settings and unit pool, header echo off.
void start_library(std::string& e) {
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    vtscmp(e);
    std::int32_t pool = 0;
    vtunit("begin", pool, e);
    vtseha("off", e);
}

std::int32_t open_new(const std::string& name) {
    std::string e;
    std::int32_t u = 0;
    vtuni2("new", u, "CVLUN ", e);
    bool ok = false;
    opflpn(u, name, "new", "header", ok, e);
    if (!ok) std::abort();
    return u;
}

vt::array1<std::string> letters(const vt_tables::column<char>& col, std::int32_t n) {
    vt::array1<std::string> r(n);
    for (std::int32_t i = 1; i <= n; ++i) r(i) = std::string(1, col(i));
    return r;
}

// The values of coefficient c under `header` with the set and element information that the
// value writer adds, through the general header write (what the value headers of a CVL file hold).
void value_header_with_sets(std::int32_t u, std::int32_t c, const char* header, std::string& e) {
    using namespace kdkxcom1;
    model_values& m = values();
    putheaders::putv3haess_args p;
    p.unitnr = u;
    p.header = header;
    p.numdims = std::max(csnind(c), 1);
    p.dimarray.fill(1);
    p.stposarray.fill(1);
    for (std::int32_t i = 1; i <= csnind(c); ++i)
        p.dimarray[static_cast<std::size_t>(i - 1)] = ssz(qrinc1::csstn(csstnp(c) + i - 1));
    p.hmtowritearray = p.dimarray;
    if (c == 1) p.singlearr = m.v;
    if (c == 2) p.singlearr = m.w;
    p.writefromsingle = c != 3;
    p.writeassingle = c != 3;
    p.writefromint = c == 3;
    if (c == 3) p.intarr = m.k;
    vtbas2::tphasetandeltinfo se;
    kxhasecv("cs", c, false, {}, {}, se, e);
    p.writse = true;
    p.hsei = &se;
    p.lname = std::string(vt::trim_right(csnam(c))) + " " + cslb(c);
    general_v3_io::putv3haenossnc(p, e);
}

// The same headers written one by one, as a program would without kxwacv; with_sets: the value
// headers carry their set and element information, as kxwacv's do.
void direct_headers(std::int32_t u, std::string& e, bool with_sets = false) {
    using namespace kdkxcom1;
    const std::int32_t ns = numst, nss = numss, nc = numcs;
    vt::array1<std::int32_t> one(1, 6);
    putim(u, "VRNO", one, 1, 1, 1, 1, "SLC version number", e);
    putim(u, "SZUB", stszub, ns, 1, ns, 1, "SZUB", e);
    putim(u, "SSZ ", ssz, ns, 1, ns, 1, "SSZ - set sizes", e);
    putim(u, "SIST", stist, ns, 1, ns, 1, "STIST - intertemporal set start positions", e);
    putcv(u, "STNM", stnam, ns, 1, ns, 12, "STNM - set names", e);
    putcv(u, "STTP", letters(sttp, ns), ns, 1, ns, 1, "STTP - set types: i (intertemporal) or n (non-intertemporal)",
          e);
    putcv(u, "STIM", stistm, ns, 1, ns, 6, "STISTM - intertemporal set element stems", e);
    putcv(u, "ELST", letters(stelst, ns), ns, 1, ns, 1, "STELST", e);
    putcv(u, "STLB", stlb, ns, 1, ns, 80, "STLB", e);
    putim(u, "ELAD", stadd, ns, 1, ns, 1, "ELAD", e);
    putcv(u, "STEL", qrinc3::stel.view(), 1, qrinc3::mmel, "STEL - short set element names", e);
    putcv(u, "LSTL", qrinc3::longstel.view(), 1, qrinc3::mmel, "LongSTEL - long set element names", e);
    vt::array1<std::int32_t> map(2, 1);
    map(2) = 2;
    putim(u, "SSMP", map, 2, 1, 2, 1, "SSMAP", e);
    vt::array1<std::int32_t> ios(1, 0), mst(2, 1);
    mst(2) = 3;
    putim(u, "SSIO", ios, 1, 1, 1, 1, "SSIOS", e);
    putim(u, "SSMS", mst, 2, 1, 2, 1, "SSMPST", e);
    putim(u, "SSLS", ssltsn, nss, 1, nss, 1, "SSLTSN", e);
    putim(u, "SSBS", ssbgsn, nss, 1, nss, 1, "SSBGSN", e);
    putcv(u, "STPS", letters(stpostsim, ns), ns, 1, ns, 1, "STPOSTSIM", e);
    putcv(u, "SSPS", letters(sspostsim, nss), nss, 1, nss, 1, "SSPOSTSIM", e);
    putcv(u, "RDTX", letters(rdtxor, numrd), numrd, 1, numrd, 1, "RDTXOR", e);
    putcv(u, "RDLN", rdlnm, numrd, 1, numrd, 70, "RDLNM", e);
    vt::array1<std::int32_t> lc(1, nc);
    putim(u, "LCNH", lc, 1, 1, 1, 1, "Last coefficient number which may be here", e);
    putcv(u, "CSNM", csnam, nc, 1, nc, 12, "CSNAM", e);
    putim(u, "CSNI", csnind, nc, 1, nc, 1, "CSNIND", e);
    putim(u, "CSSN", qrinc1::csstn, 4, 1, 4, 1, "CSSTN", e);
    putcv(u, "CSLB", cslb, nc, 1, nc, 80, "CSLB", e);
    putcv(u, "CSTP", letters(cstp, nc), nc, 1, nc, 1, "CSTP", e);
    putim(u, "CSMD", csmpdm, nc, 1, nc, 1, "CSMPDM", e);
    putim(u, "CSMC", csmpcd, nc, 1, nc, 1, "CSMPCD", e);
    putcv(u, "CSPS", letters(cspostsim, nc), nc, 1, nc, 1, "CSPOSTSIM", e);
    putcv(u, "IGPS", letters(igpostsim, numig), numig, 1, numig, 1, "IGPOSTSIM", e);
    putcv(u, "CSCL", letters(cscalc, nc), nc, 1, nc, 1, "CSCALC", e);
    if (with_sets) {
        value_header_with_sets(u, 1, "0001", e);
        value_header_with_sets(u, 2, "0002", e);
        value_header_with_sets(u, 3, "0003", e);
        return;
    }
    model_values& m = values();
    static vt::array1<float> v;
    if (v.size() != static_cast<std::int64_t>(m.v.size())) {
        v = vt::array1<float>(static_cast<std::int64_t>(m.v.size()));
        std::copy(m.v.begin(), m.v.end(), v.vec().begin());
    }
    putrm(u, "0001", v, static_cast<std::int32_t>(m.v.size()), 1, static_cast<std::int32_t>(m.v.size()), 1,
          "V Values of V", e);
    vt::array1<float> w(6);
    std::copy(m.w.begin(), m.w.end(), w.vec().begin());
    putrm(u, "0002", w, 3, 2, 3, 2, "W Values of W", e);
    vt::array1<std::int32_t> k(3);
    std::copy(m.k.begin(), m.k.end(), k.vec().begin());
    putim(u, "0003", k, 3, 1, 3, 1, "K Values of K", e);
}

void cvl_file(benchmark::State& state) {
    std::string e;
    start_library(e);
    const auto n = static_cast<std::int32_t>(bench_raw::values(1'000'000));
    build_model(n);
    vt_output::terminal_capture quiet;

    const std::string ours = bench_stream::file_name("vt_bench_cvl_", "ours");
    const std::string direct = bench_stream::file_name("vt_bench_cvl_", "direct");
    const std::string plain = bench_stream::file_name("vt_bench_cvl_", "plain");
    const std::string sets = bench_stream::file_name("vt_bench_cvl_", "sets");
    std::vector<char> bytes;
    bench_raw::timings w, d, p, s, wc, dc, sc;
    auto run_ours = [&] {
        const double t0 = bench_raw::now(), c0 = bench_raw::thread_cpu();
        kxslc1::slcun = open_new(ours);
        kxwacv_args a;
        a.acttp = "slc";
        a.stssact = "all";
        a.fstpas = true;
        a.wrcvl = true;
        kxwacv(a, e);
        w.add(bench_raw::now() - t0);
        wc.add(bench_raw::thread_cpu() - c0);
    };
    auto run_direct = [&](bool with_sets) {
        const double t0 = bench_raw::now(), c0 = bench_raw::thread_cpu();
        std::int32_t u = open_new(with_sets ? sets : direct);
        direct_headers(u, e, with_sets);
        clnwhf(u, "keep", e);
        vtunit("end", u, e);
        (with_sets ? s : d).add(bench_raw::now() - t0);
        (with_sets ? sc : dc).add(bench_raw::thread_cpu() - c0);
    };
    // One untimed round first: every timed run then replaces a file of its own from the round
    // before (a first run that creates its file neither empties an old one at the open nor
    // has it flushed at the close, and would be the least time of whichever writer had it),
    // and finds the buffers the library keeps between headers already made.
    run_ours();
    run_direct(false);
    run_direct(true);
    w = d = s = wc = dc = sc = bench_raw::timings{};
    std::int32_t iteration = 0;
    for (auto _ : state) {
        // The three take turns at going first.
        for (std::int32_t k = 0; k < 3; ++k) {
            const std::int32_t which = (iteration + k) % 3;
            if (which == 0) run_ours();
            else run_direct(which == 2);
        }
        ++iteration;
        // The same bytes as our file, written plainly from memory.
        if (bytes.empty()) {
            bytes = bench_raw::file_bytes(ours);
            state.counters["sets_same_bytes"] = bench_raw::file_bytes(sets) == bytes ? 1 : 0;
        }
        p.add(bench_raw::plain_write(plain, bytes.data(), bytes.size()));
        quiet.clear();
        state.SetIterationTime(w.s.back());
    }
    state.counters["ratio"] = w.least() / d.least();
    state.counters["plain_ratio"] = w.least() / p.least();
    state.counters["plain_s"] = p.least();
    bench_raw::timings plain_pairs;
    for (std::size_t i = 0; i < w.s.size(); ++i) plain_pairs.add(w.s[i] / p.s[i]);
    state.counters["plain_pair_ratio"] = plain_pairs.median();
    bench_raw::timings pairs;
    for (std::size_t i = 0; i < w.s.size(); ++i) pairs.add(w.s[i] / d.s[i]);
    state.counters["pair_ratio"] = pairs.median();
    state.counters["pair_ratio_least"] = pairs.least();
    state.counters["pair_ratio_most"] = *std::max_element(pairs.s.begin(), pairs.s.end());
    state.counters["median_ratio"] = w.median() / d.median();
    state.counters["direct_median_s"] = d.median();
    // What the value headers' set and element information costs by itself: the direct writes
    // with it (sets_ratio: ours / those, least times; sets_pair_ratio: median of the pairs).
    state.counters["sets_ratio"] = w.least() / s.least();
    bench_raw::timings set_pairs;
    for (std::size_t i = 0; i < w.s.size(); ++i) set_pairs.add(w.s[i] / s.s[i]);
    state.counters["sets_pair_ratio"] = set_pairs.median();
    state.counters["sets_s"] = s.least();
    // The least of the runs picks a writer's luckiest one; the medians show where each one
    // usually lies (sets_median_ratio: ours / the direct writes with sets, median times).
    state.counters["ours_median_s"] = w.median();
    state.counters["sets_median_s"] = s.median();
    state.counters["sets_median_ratio"] = w.median() / s.median();
    state.counters["ours_cpu_median_s"] = wc.median();
    state.counters["direct_cpu_median_s"] = dc.median();
    state.counters["cpu_median_ratio"] = wc.median() / dc.median();
    state.counters["sets_cpu_median_s"] = sc.median();
    state.counters["sets_MB"] = static_cast<double>(std::filesystem::file_size(sets)) / 1e6;
    state.counters["ours_s"] = w.least();
    state.counters["direct_s"] = d.least();
    state.counters["ours_MB"] = static_cast<double>(std::filesystem::file_size(ours)) / 1e6;
    state.counters["direct_MB"] = static_cast<double>(std::filesystem::file_size(direct)) / 1e6;
    for (const std::string& f : {ours, direct, plain, sets}) std::filesystem::remove(f);
}

// ---- the element list of a value header ----------------------------------------------------------

// kxhasecv's list for V (the 10^6 names of set 3), made and let go as a value header does, against
// a plain loop over the same names that a program would write: the longest name, then a fresh
// block of blanks with each name copied in at that width. The two take turns at going first.
// Counters: ratio and pair_ratio (ours / plain, least times and median of the pairs), spread.
void value_list(benchmark::State& state) {
    std::string e;
    start_library(e);
    const auto n = static_cast<std::int32_t>(bench_raw::values(1'000'000));
    build_model(n);
    const char* store = qrinc3::stel.data() + (std::int64_t{kdkxcom1::stadd(3)} - 1) * qrinc3::stel.width();
    const auto sw = static_cast<std::size_t>(qrinc3::stel.width());
    bench_raw::timings w, p;
    std::size_t sink = 0;
    auto run_ours = [&] {
        const double t0 = bench_raw::now();
        vtbas2::tphasetandeltinfo se;
        kxhasecv("cs", 1, false, {}, {}, se, e);
        sink += se.stel->size();
        se = vtbas2::tphasetandeltinfo{};
        w.add(bench_raw::now() - t0);
    };
    auto run_plain = [&] {
        const double t0 = bench_raw::now();
        std::size_t width = 1;
        for (std::int32_t k = 0; k < n; ++k) {
            std::size_t len = sw;
            while (len > 0 && store[static_cast<std::size_t>(k) * sw + len - 1] == ' ') --len;
            width = std::max(width, len);
        }
        std::vector<char> names(static_cast<std::size_t>(n) * width, ' ');
        for (std::int32_t k = 0; k < n; ++k)
            std::memcpy(names.data() + static_cast<std::size_t>(k) * width, store + static_cast<std::size_t>(k) * sw, width);
        benchmark::DoNotOptimize(names.data());
        sink += names.size();
        p.add(bench_raw::now() - t0);
    };
    std::int32_t iteration = 0;
    for (auto _ : state) {
        if (iteration++ % 2 == 0) {
            run_ours();
            run_plain();
        } else {
            run_plain();
            run_ours();
        }
        state.SetIterationTime(w.s.back());
    }
    benchmark::DoNotOptimize(sink);
    bench_raw::timings pairs;
    for (std::size_t i = 0; i < w.s.size(); ++i) pairs.add(w.s[i] / p.s[i]);
    state.counters["ratio"] = w.least() / p.least();
    state.counters["pair_ratio"] = pairs.median();
    state.counters["pair_min"] = pairs.least();
    state.counters["pair_max"] = *std::max_element(pairs.s.begin(), pairs.s.end());
    state.counters["ours_ms"] = w.least() * 1e3;
    state.counters["ours_median_ms"] = w.median() * 1e3;
    state.counters["plain_ms"] = p.least() * 1e3;
}

// ---- the AVC file ------------------------------------------------------------------------------

// Values of V, W and K as header "0001" .. "0003", each plus `shift` (a second file differs).
void value_file(const std::string& name, float shift, std::string& e) {
    model_values& m = values();
    std::int32_t u = open_new(name);
    vt::array1<float> v(static_cast<std::int64_t>(m.v.size())), w(static_cast<std::int64_t>(m.w.size()));
    for (std::size_t k = 0; k < m.v.size(); ++k) v.vec()[k] = m.v[k] + shift;
    for (std::size_t k = 0; k < m.w.size(); ++k) w.vec()[k] = m.w[k] + shift;
    vt::array1<std::int32_t> k(static_cast<std::int64_t>(m.k.size()));
    std::copy(m.k.begin(), m.k.end(), k.vec().begin());
    const std::int32_t nv = static_cast<std::int32_t>(m.v.size()), na = kdkxcom1::ssz(1), nb = kdkxcom1::ssz(2);
    putrm(u, "0001", v, nv, 1, nv, 1, "V", e);
    putrm(u, "0002", w, na, nb, na, nb, "W", e);
    putim(u, "0003", k, na, 1, na, 1, "K", e);
    clnwhf(u, "keep", e);
    vtunit("end", u, e);
}

std::int32_t open_old(const std::string& name) {
    std::string e;
    std::int32_t u = 0;
    vtuni2("new", u, "AVCRD ", e);
    bool ok = false;
    opflpn(u, name, "old", "header", ok, e);
    if (!ok) std::abort();
    return u;
}

// The averages as a program would form them with the general header reads and writes.
void direct_averages(const std::string& slc, const std::string& udc, const std::string& avc, std::string& e) {
    using namespace kdkxcom1;
    const std::int32_t in1 = open_old(slc), in2 = open_old(udc), out = open_new(avc);
    for (std::int32_t c = 1; c <= numcs; ++c) {
        putheaders::dims15 dims{};
        dims.fill(1);
        std::int64_t n = 1;
        for (std::int32_t i = 1; i <= csnind(c); ++i) {
            dims[static_cast<std::size_t>(i - 1)] = ssz(qrinc1::csstn(csstnp(c) + i - 1));
            n *= dims[static_cast<std::size_t>(i - 1)];
        }
        const bool real = cstp(c) == 'r';
        std::vector<float> r(real ? static_cast<std::size_t>(2 * n) : 1);
        std::vector<std::int32_t> iv(real ? 1 : static_cast<std::size_t>(2 * n));
        char header[16];
        std::snprintf(header, sizeof header, "%04d", static_cast<int>(c));
        for (int part = 0; part < 2; ++part) {
            general_v3_io::getv3_args g;
            g.readunit = part == 0 ? in1 : in2;
            g.header = header;
            g.dimarray = dims;
            g.stposarray.fill(1);
            g.hmtoreadarray = dims;
            if (real) {
                g.readintosingle = true;
                g.sizesinglearray = static_cast<std::int64_t>(r.size());
                g.singlearr = r;
                g.singlearrstpos = 1 + part * n;
            } else {
                g.readintoint = true;
                g.sizeintarray = static_cast<std::int64_t>(iv.size());
                g.intarr = iv;
                g.intarrstpos = 1 + part * n;
            }
            std::string lname;
            std::int32_t nd = 0;
            vtbas2::tphasetandeltinfo se;
            vtbas2::tphabasicinfo basic;
            general_v3_io::getv3hace(g, lname, nd, se, basic, e);
        }
        if (real)
            for (std::int64_t j = 0; j < n; ++j)
                r[static_cast<std::size_t>(j)] = static_cast<float>(
                    (static_cast<double>(r[static_cast<std::size_t>(j)]) + r[static_cast<std::size_t>(n + j)]) * 0.5);
        vtbas2::tphasetandeltinfo se;
        kxhasecv("cs", c, false, {}, {}, se, e);
        putheaders::putv3haess_args p;
        p.unitnr = out;
        p.header = header;
        p.numdims = std::max(csnind(c), 1);
        p.dimarray = dims;
        p.stposarray.fill(1);
        p.hmtowritearray = dims;
        if (real) {
            p.writefromsingle = true;
            p.singlearr = std::span<const float>(r.data(), static_cast<std::size_t>(n));
            p.writeassingle = true;
        } else {
            p.writefromint = true;
            p.intarr = std::span<const std::int32_t>(iv.data(), static_cast<std::size_t>(n));
        }
        p.writse = true;
        p.hsei = &se;
        p.lname = vt::pad(csnam(c), 12) + "  (Average values)";
        general_v3_io::putv3haenossnc(p, e);
    }
    std::int32_t units[] = {in1, in2, out};
    for (std::int32_t& u : units) {
        clnwhf(u, "keep", e);
        vtunit("end", u, e);
    }
}

// kxwavc over 10^7 values (W over sets of 10^4 and 10^3 elements) against the same reads,
// averages and writes done directly. Counters as for the CVL file.
void avc_file(benchmark::State& state) {
    std::string e;
    start_library(e);
    const auto total = bench_raw::values(10'000'000);
    const auto nb = static_cast<std::int32_t>(std::max<std::int64_t>(total / 10'000, 1));
    build_model(1000, 10'000, nb);
    vt_output::terminal_capture quiet;
    const std::string slc = bench_stream::file_name("vt_bench_avc_", "slc");
    const std::string udc = bench_stream::file_name("vt_bench_avc_", "udc");
    const std::string ours = bench_stream::file_name("vt_bench_avc_", "ours");
    const std::string direct = bench_stream::file_name("vt_bench_avc_", "direct");
    value_file(slc, 0.0f, e);
    value_file(udc, 1.0f, e);
    bench_raw::timings w, d;
    for (auto _ : state) {
        double t0 = bench_raw::now();
        kxwavc_args a;
        a.slcfil = slc;
        a.udcfil = udc;
        a.numucs = kdkxcom1::numcs;
        a.avcun = open_new(ours);
        kxwavc(a, e);
        w.add(bench_raw::now() - t0);
        t0 = bench_raw::now();
        direct_averages(slc, udc, direct, e);
        d.add(bench_raw::now() - t0);
        quiet.clear();
        state.SetIterationTime(w.s.back());
    }
    state.counters["ratio"] = w.least() / d.least();
    bench_raw::timings pairs;
    for (std::size_t i = 0; i < w.s.size(); ++i) pairs.add(w.s[i] / d.s[i]);
    state.counters["pair_ratio"] = pairs.median();
    state.counters["pair_ratio_least"] = pairs.least();
    state.counters["pair_ratio_most"] = *std::max_element(pairs.s.begin(), pairs.s.end());
    state.counters["median_ratio"] = w.median() / d.median();
    state.counters["direct_median_s"] = d.median();
    state.counters["ours_s"] = w.least();
    state.counters["direct_s"] = d.least();
    for (const std::string& f : {slc, udc, ours, direct}) std::filesystem::remove(f);
}

}  // namespace

BENCHMARK(cvl_file)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(value_list)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
BENCHMARK(avc_file)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK_MAIN();
