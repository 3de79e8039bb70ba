// The display file and table writes against what a user could write without the library, in the
// same process on the same data: kxdsp of a 1000 x 1000 real array against a loop that writes the
// same value fields (std::to_chars, fixed with the same decimals, the same columns per line) with
// stdio, and kxwrtbl of 10^6 rows of 3 real items against the same labels and values written with
// std::to_chars. Counters: ratio_display and ratio_table (ours / baseline of the least times; at
// most 3 is the aim) and the file sizes.
// Environment: VT_BENCH_VALUES (display values, default 10^6; table rows the same).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_raw_io.hpp"
#include "bench/bench_stream_file.hpp"
#include "datastatements/display_pages.hpp"
#include "datastatements/table_writer.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "platform/record_io.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Times two library writers, kxdsp for a display and kxwrtbl for a table, each against a
// hand-written loop that puts out comparable text. Both benchmarks reset the shared run state,
// build their model once, and then in each pass time the library from open to close and the
// baseline right after it. The ratio uses the least time of each side, and the files are measured
// before they are removed. The table data sits in one static vector, which the benchmark fills and
// a registered callback points the library at.
constexpr std::int32_t unit = 79;
constexpr std::int32_t ndec = 6, width = 132, length = 58;

// A new formatted sequential file on the unit.
void open_text(const std::string& name) {
    // The timed loops open the same name on every pass, so the status has to accept a file that is
    // already there.
    vtio::OpenOptions o;
    o.status = "replace";
    std::string msg;
    if (vtio::open_unit(unit, name, o, msg) != 0) std::fprintf(stderr, "open %s: %s\n", name.c_str(), msg.c_str());
}

// The baseline line: a 17-character label, then each value right-aligned in 12 characters and a
// blank, written with stdio.
double baseline_display(const std::string& name, const std::vector<float>& v, std::int64_t rows, std::int64_t cols) {
    // The clock runs from before fopen to after fclose, so the final flush of the stdio buffer is
    // counted, as the close is on the library side.
    const double t0 = bench_raw::now();
    std::FILE* f = std::fopen(name.c_str(), "w");
    // Each value takes 12 characters and a blank, so (132 - 17) / 13 gives 8 columns per block;
    // 1000 columns make 125 blocks of `rows` lines each.
    const std::int64_t per_page = (width - 17) / 13;
    std::string line;
    char buf[64];
    for (std::int64_t c0 = 0; c0 < cols; c0 += per_page) {
        const std::int64_t c1 = std::min(cols, c0 + per_page);
        for (std::int64_t r = 0; r < rows; ++r) {
            line.assign(17, ' ');
            const auto lr = std::to_chars(buf, buf + sizeof buf, r + 1);
            // As many blanks are overwritten as there are digits, so the label part stays 17
            // characters long and the values keep their columns.
            line.replace(5, static_cast<std::size_t>(lr.ptr - buf), buf, static_cast<std::size_t>(lr.ptr - buf));
            for (std::int64_t c = c0; c < c1; ++c) {
                // The array is stored column by column, so row r of column c is at c * rows + r.
                // Even the largest float with 6 decimals needs fewer than the 64 characters of
                // buf.
                const auto res = std::to_chars(buf, buf + sizeof buf, v[static_cast<std::size_t>(c * rows + r)],
                                               std::chars_format::fixed, ndec);
                const auto n = static_cast<std::size_t>(res.ptr - buf);
                // The test keeps the unsigned 12 - n from wrapping for a longer number, which is
                // then written in full. For -50.000000, n is 10 and two blanks go in front.
                line.append(n < 12 ? 12 - n : 0, ' ');
                line.append(buf, n);
                line += ' ';
            }
            // The blank after the last value becomes the line end, so a full line is 17 + 8 * 13 =
            // 121 characters including the newline.
            line.back() = '\n';
            std::fwrite(line.data(), 1, line.size(), f);
        }
    }
    std::fclose(f);
    return bench_raw::now() - t0;
}

void display_pages(benchmark::State& state) {
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    // The floor of 1000 values guarantees at least one column. A count that is no multiple of 1000
    // is rounded down: 2500 values give 2 columns.
    const std::int64_t n = std::max<std::int64_t>(bench_raw::values(1'000'000), 1000);
    const std::int64_t rows = 1000, cols = n / rows;
    std::vector<float> v(static_cast<std::size_t>(rows * cols));
    // Values run from -50 to about 324.44, at most 10 characters with 6 decimals, so each fits the
    // 12-character field of the baseline.
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<float>(k % 1013) * 0.37f - 50.0f;
    display_item item;
    item.cname = "BIG";
    item.cdim = 2;
    item.dimarray(1) = item.hmtowritearray(1) = rows;
    item.dimarray(2) = item.hmtowritearray(2) = cols;
    item.arrays.usesinglearray = true;
    item.arrays.singlearray = v;
    item.bigsetnoarray(1) = item.smallsetnoarray(1) = 1;
    item.bigsetnoarray(2) = item.smallsetnoarray(2) = 2;
    const vt::array1<std::string> stnm{"A", "B"};
    const vt::array1<char> stelst{'k', 'k'};
    // Both sets share the one list stel: the first starts at entry 1 and the second right after
    // the `rows` entries of the first, at 1001.
    const vt::array1<std::int64_t> elad{1, rows + 1};
    vt::array1<std::string> stel(rows + cols);
    for (std::int64_t k = 1; k <= rows + cols; ++k) stel(k) = "e" + std::to_string(k);
    // sets holds only the addresses of stnm, stelst, elad and stel, so these locals must stay
    // alive and in place until the last kxdsp call.
    textdata::txsets sets;
    sets.mmnst = 2;
    sets.stnm = &stnm;
    sets.stelst = &stelst;
    sets.elad = &elad;
    sets.mmel = rows + cols;
    sets.stel = &stel;
    const vt::array1<std::string> label(1, std::string(" "));
    const std::string ours = bench_stream::file_name("vt_bench_display_", "ours");
    const std::string plain = bench_stream::file_name("vt_bench_display_", "plain");
    bench_raw::timings o, b;
    std::string err;
    for (auto _ : state) {
        // Set anew in each pass, so every kxdsp call starts from the same values whatever the one
        // before did with them.
        std::int32_t cpn = 1, cln = 15, dec = ndec;
        const double t0 = bench_raw::now();
        open_text(ours);
        kxdsp("kx", unit, item, sets, 1, label, true, false, true, cpn, cln, width, length, dec, err);
        bench_stream::close(unit);
        o.add(bench_raw::now() - t0);
        b.add(baseline_display(plain, v, rows, cols));
    }
    // The least time of each side is the one least disturbed by other load on the machine.
    state.counters["ratio_display"] = o.least() / b.least();
    state.counters["MB_ours"] = static_cast<double>(std::filesystem::file_size(ours)) / 1e6;
    state.counters["MB_plain"] = static_cast<double>(std::filesystem::file_size(plain)) / 1e6;
    std::filesystem::remove(ours);
    std::filesystem::remove(plain);
}
// The fixed count gives three samples per side; otherwise the benchmark library would choose the
// number of passes from the run time.
BENCHMARK(display_pages)->Unit(benchmark::kMillisecond)->Iterations(3);

// One vector for the whole process, made on first use. It holds C1, then C2, then C3, `rows`
// values each.
std::vector<float>& storage() {
    static std::vector<float> v;
    return v;
}

// Three real coefficients C1..C3 over one set S of `rows` elements, and one table WRITE of them.
void build_table_model(std::int64_t rows) {
    using namespace kdkxcom1;
    kdkxcom1::reset();
    qrinc1::reset();
    qrinc3::reset();
    qrinc6::reset();
    kxbas1::reset();
    numst = mmnst = 1;
    stnam.set_rows(1, "S");
    sttp.set_rows(1, 'n');
    // Here, in mmel and in csdim the row count is stored in 32 bits, so `rows` must not exceed
    // 2147483647.
    ssz.set_rows(1, static_cast<std::int32_t>(rows));
    stadd.set_rows(1, 1);
    stelst.set_rows(1, 'k');
    stpostsim.set_rows(1, 'n');
    qrinc3::stel.allocate(rows);
    qrinc3::mmel = static_cast<std::int32_t>(rows);
    for (std::int64_t k = 1; k <= rows; ++k) qrinc3::stel.set(k, "e" + std::to_string(k));
    numcs = mmncs = 3;
    csnam.set_rows(3);
    csnind.set_rows(3, 1);
    csstnp.set_rows(3, 1);
    cstp.set_rows(3, 'r');
    cschlen.set_rows(3);
    csisallocated.set_rows(3, vt_tables::lbool{true});
    cspostsim.set_rows(3, 'n');
    csiufm.set_rows(3, 'n');
    csdim.set_rows(3, 1);
    for (std::int32_t c = 1; c <= 3; ++c) {
        csnam(c) = "C" + std::to_string(c);
        csdim(c, 1) = static_cast<std::int32_t>(rows);
    }
    qrinc1::csstn.set_rows(1, 1);
    numwr = mmnwr = 1;
    wrtabletype.set_rows(1, 'S');
    numcvwritetable.set_rows(1, 3);
    wrarg.set_rows(1);
    wrseteltisin.set_rows(1);
    wrarg(1, 1) = 1;
    // This array is indexed from 0 but holds coefficient numbers from 1, so it reads 1, 2, 3; its
    // total must agree with numcvwritetable.
    for (std::int32_t c = 0; c < 3; ++c) cvwritetable[static_cast<std::size_t>(c)] = c + 1;
    totcvwritetable = 3;
    numig = mmnig = 1;
    igpostsim.set_rows(1, 'n');
    program_callbacks::callbacks cb;
    // `rows` is captured by value because the callback is still needed after this function has
    // returned.
    cb.kxctp = [rows](std::int32_t cs, tpcsvcrpointers& r, tpcsvcdpointers& d, tpcsvcipointers& i,
                      tpcscpointers& c, std::string& e) {
        kxbas1::kxinitspv3(r, e);
        kxbas1::kxinitdpv3(d, e);
        kxbas1::kxinitipv3(i, e);
        kxbas1::kxinitcp(c, e);
        // The pointer is set after the init calls, which take the same r. The address is fetched
        // on each call, so a resize of the vector after registration does no harm. With 10^6 rows,
        // C3 starts at offset 2000000.
        r.prvalues(1).point_at(storage().data() + (cs - 1) * rows, {rows});
    };
    program_callbacks::register_callbacks(cb);
}

// The baseline of the table: the label and three values per line, to_chars and stdio.
double baseline_table(const std::string& name, const std::vector<float>& v, std::int64_t rows) {
    const double t0 = bench_raw::now();
    std::FILE* f = std::fopen(name.c_str(), "w");
    std::string line;
    char buf[64];
    for (std::int64_t r = 0; r < rows; ++r) {
        // The label is not padded, so line length varies with the row number. The first line
        // starts with "     e1 ,  5.00000000e-01," as the first value is 0.5.
        line.assign("     e");
        const auto lr = std::to_chars(buf, buf + sizeof buf, r + 1);
        line.append(buf, lr.ptr);
        line += " ,";
        for (std::int64_t c = 0; c < 3; ++c) {
            line += "  ";
            const auto res = std::to_chars(buf, buf + sizeof buf, v[static_cast<std::size_t>(c * rows + r)],
                                           std::chars_format::scientific, 8);
            line.append(buf, res.ptr);
            line += ',';
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    return bench_raw::now() - t0;
}

void table_write(benchmark::State& state) {
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    const std::int64_t rows = std::max<std::int64_t>(bench_raw::values(1'000'000), 10);
    // The model may be built before the vector has its size, since the callback looks up the data
    // only when called; the vector must be filled before kxwrtbl runs.
    build_table_model(rows);
    std::vector<float>& v = storage();
    v.resize(static_cast<std::size_t>(3 * rows));
    // All values are positive, from 0.5 to about 1337.6, so each takes 14 characters in the
    // baseline's scientific form.
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<float>(k % 977) * 1.37f + 0.5f;
    const std::string ours = bench_stream::file_name("vt_bench_table_", "ours");
    const std::string plain = bench_stream::file_name("vt_bench_table_", "plain");
    bench_raw::timings o, b;
    std::string err;
    for (auto _ : state) {
        const double t0 = bench_raw::now();
        open_text(ours);
        kxwrtbl(1, 1, unit, err);
        bench_stream::close(unit);
        o.add(bench_raw::now() - t0);
        b.add(baseline_table(plain, v, rows));
    }
    state.counters["ratio_table"] = o.least() / b.least();
    state.counters["MB_ours"] = static_cast<double>(std::filesystem::file_size(ours)) / 1e6;
    state.counters["MB_plain"] = static_cast<double>(std::filesystem::file_size(plain)) / 1e6;
    std::filesystem::remove(ours);
    std::filesystem::remove(plain);
}
BENCHMARK(table_write)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
