// A real coefficient of 10^7 values (1000 x 10000, set and element information included) written
// by kxwcuvv and read back by kxrdpcu, against the same header written and read directly through
// putv3haess and getv3hacess (the set and element record built once, outside the timing), and
// against plain write(2) and read(2) of the file's bytes, interleaved in one process. Counters:
// direct_ratio_write and direct_ratio_read (direct / ours of the least times; 1 means no cost
// for the data-statement layer) and the raw ratios of bench_raw.
// Environment: VT_BENCH_VALUES (values, default 10^7; rounded to a multiple of 1000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_raw_io.hpp"
#include "bench/bench_stream_file.hpp"
#include "datastatements/coef_reader.hpp"
#include "datastatements/set_element_info.hpp"
#include "datastatements/value_writer.hpp"
#include "headerarray/general_v3_io.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/putheaders.hpp"
#include "headerarray/read_header_methods.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

constexpr std::int32_t unit = 79;
constexpr std::int64_t rows = 1000;

// The callback registered by build_model asks for data() each time it runs, so the vector may be
// resized between library calls, but not while one is using the pointer.
std::vector<float>& storage() {
    static std::vector<float> v;
    return v;
}

// One coefficient BIG(A, B) over sets of rows and n / rows elements.
void build_model(std::int64_t cols) {
    using namespace kdkxcom1;
    // The tables are global, so they are all reset before the small model is filled in by hand.
    kdkxcom1::reset();
    qrinc1::reset();
    qrinc3::reset();
    qrinc6::reset();
    kxbas1::reset();
    numst = mmnst = 2;
    stnam.set_rows(2);
    sttp.set_rows(2, 'n');
    ssz.set_rows(2);
    stadd.set_rows(2);
    stelst.set_rows(2, 'k');
    stpostsim.set_rows(2, 'n');
    stnam(1) = "A";
    stnam(2) = "B";
    ssz(1) = static_cast<std::int32_t>(rows);
    ssz(2) = static_cast<std::int32_t>(cols);
    // A set's first element position: A holds places 1 to 1000 of the element store and B starts
    // at 1001.
    stadd(1) = 1;
    stadd(2) = static_cast<std::int32_t>(rows + 1);
    qrinc3::stel.allocate(rows + cols);
    qrinc3::mmel = static_cast<std::int32_t>(rows + cols);
    // Numbering runs on across both sets, so no name occurs twice. With 10000 columns A has e1 to
    // e1000 and B has e1001 to e11000.
    for (std::int64_t k = 1; k <= rows + cols; ++k) qrinc3::stel.set(k, "e" + std::to_string(k));
    numcs = mmncs = 1;
    csnam.set_rows(1);
    // Two indices, whose sets are listed in csstn from position 1 on. The entries 1 and 2 stored
    // there below make the coefficient BIG(A,B).
    csnind.set_rows(1, 2);
    csstnp.set_rows(1, 1);
    cstp.set_rows(1, 'r');
    cschlen.set_rows(1);
    csisallocated.set_rows(1, vt_tables::lbool{true});
    // Marked as allocated by hand, because the values live in storage() and coef_io sizes them
    // itself.
    cspostsim.set_rows(1, 'n');
    csiufm.set_rows(1, 'n');
    csdim.set_rows(1, 1);
    csdim(1, 1) = static_cast<std::int32_t>(rows);
    csdim(1, 2) = static_cast<std::int32_t>(cols);
    csnam(1) = "BIG";
    qrinc1::csstn.set_rows(2);
    qrinc1::csstn(1) = 1;
    qrinc1::csstn(2) = 2;
    program_callbacks::callbacks cb;
    // cols is captured by value because the callback runs after build_model has returned. The
    // coefficient number is ignored, as the model has just one.
    cb.kxctp = [cols](std::int32_t, tpcsvcrpointers& r, tpcsvcdpointers& d, tpcsvcipointers& i, tpcscpointers& c,
                      std::string& e) {
        kxbas1::kxinitspv3(r, e);
        kxbas1::kxinitdpv3(d, e);
        kxbas1::kxinitipv3(i, e);
        kxbas1::kxinitcp(c, e);
        // Set after the four initialising calls, so that they cannot undo it. The two-dimensional
        // real pointer gets the shape rows by cols over the flat vector.
        r.prvalues(2).point_at(storage().data(), {rows, cols});
    };
    cb.kdsssp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
    program_callbacks::register_callbacks(cb);
}

// Each iteration writes and reads the header through the data statements, then through the header
// layer, then as plain bytes, so that a change in the machine's load falls on all three.
void coef_io(benchmark::State& state) {
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    // Integer division rounds down: 10'000'000 gives 10000 columns, 2500 gives 2 columns and so
    // 2000 values. A count below 1000 still gives one column.
    const std::int64_t cols = std::max<std::int64_t>(bench_raw::values(10'000'000) / rows, 1);
    const std::int64_t n = rows * cols;
    build_model(cols);
    std::vector<float> src(static_cast<std::size_t>(n));
    // The values cycle through the whole numbers 1 to 1013. Single precision holds them exactly,
    // so the comparison after reading can be exact, and none is zero, so a value that was not read
    // back shows up.
    for (std::int64_t k = 0; k < n; ++k) src[static_cast<std::size_t>(k)] = static_cast<float>(1 + k % 1013);
    std::vector<float>& mem = storage();
    std::vector<float> direct_mem(static_cast<std::size_t>(n));
    std::string err;
    vtbas2::tphasetandeltinfo hsei;
    kxhasecv("cs", 1, false, {}, {}, hsei, err);

    const std::string ours = bench_stream::file_name("vt_bench_coef_io_", "ours");
    const std::string direct = bench_stream::file_name("vt_bench_coef_io_", "direct");
    const std::string plain = bench_stream::file_name("vt_bench_coef_io_", "plain");
    // Source of the plain write and target of the plain read. It must hold at least as many bytes
    // as our file: 4 per value, plus 1 MiB of room for headers and element names. For 10^7 values
    // that is 41,048,576 bytes.
    std::vector<char> room(static_cast<std::size_t>(n) * 4 + (std::size_t{1} << 20), 1);
    bench_raw::timings w, r, dw, dr, pw, pr;
    // Filled once and used in every iteration. It refers to src and hsei, so both must outlive the
    // loop.
    putheaders::putv3haess_args pa;
    pa.unitnr = unit;
    pa.header = "BIG";
    pa.numdims = 2;
    // Dimensions beyond the second stay 1, so the product of the array remains rows times cols.
    pa.dimarray.fill(1);
    pa.dimarray[0] = rows;
    pa.dimarray[1] = cols;
    pa.stposarray.fill(1);
    pa.hmtowritearray = pa.dimarray;
    pa.outarraydims.fill(1);
    pa.writefromsingle = true;
    pa.writeassingle = true;
    pa.singlearr = src;
    pa.writse = true;
    pa.hsei = &hsei;
    pa.lname = "BIG";
    // Asks for the whole header, from position 1 in each dimension, into direct_mem, so the direct
    // read leaves the coefficient's storage alone.
    general_v3_io::getv3_args ga;
    ga.readunit = unit;
    ga.header = "BIG";
    ga.dimarray = pa.dimarray;
    ga.stposarray.fill(1);
    ga.hmtoreadarray = pa.dimarray;
    ga.readintosingle = true;
    ga.sizesinglearray = n;
    ga.singlearr = direct_mem;
    const std::vector<std::int32_t> sets{1, 2}, elts{0, 0};
    std::string txoo;
    for (auto _ : state) {
        // Ours: the writer from the coefficient's storage, then the reader into it.
        mem = src;
        // The clock starts after src has been copied into the storage and stops after the close,
        // so opening, index handling and closing count as part of the write. The other library
        // timings are bounded the same way.
        double t0 = bench_raw::now();
        bench_stream::open(unit, ours, "replace");
        har_files::ensure_har_file_index(unit);
        kxwcuvv("cs", 1, "har", unit, "BIG", "", false, false, err);
        har_files::remove_har_file_index(unit);
        bench_stream::close(unit);
        w.add(bench_raw::now() - t0);
        // Cleared outside the timing; otherwise the comparison below would pass on values left
        // over from the write.
        std::fill(mem.begin(), mem.end(), 0.0f);
        t0 = bench_raw::now();
        bench_stream::open(unit, ours, "old");
        read_header_methods::create_har_file_index(unit);
        kxrdpcu(unit, 'h', "BIG", "cs", 1, sets, elts, false, "nnnn", false, txoo, err);
        har_files::remove_har_file_index(unit);
        bench_stream::close(unit);
        r.add(bench_raw::now() - t0);
        // SkipWithError does not leave the loop body: the rest of this iteration still runs, and
        // the loop ends after it.
        if (mem != src) state.SkipWithError("read back differs");

        // Direct: the same header through the header layer.
        t0 = bench_raw::now();
        // The same open, index and close calls as above on a file of its own, so the two times
        // differ by the writing call between them. The unit number is shared, which is why each
        // file is closed before the next is opened.
        bench_stream::open(unit, direct, "replace");
        har_files::ensure_har_file_index(unit);
        putheaders::putv3haess(pa, err);
        har_files::remove_har_file_index(unit);
        bench_stream::close(unit);
        dw.add(bench_raw::now() - t0);
        t0 = bench_raw::now();
        bench_stream::open(unit, direct, "old");
        read_header_methods::create_har_file_index(unit);
        std::string lname;
        std::int32_t ndim = 0;
        vtbas2::tphasetandeltinfo h;
        vtbas2::tphabasicinfo b;
        general_v3_io::getv3hacess(ga, lname, ndim, h, b, err);
        har_files::remove_har_file_index(unit);
        bench_stream::close(unit);
        dr.add(bench_raw::now() - t0);

        // Plain system calls on the same number of bytes.
        pw.add(bench_raw::plain_write(plain, room.data(), std::filesystem::file_size(ours)));
        // Must follow the plain write, which makes the file read here.
        pr.add(bench_raw::plain_read(plain, room.data(), room.size()));
        // The benchmark's reported time is our write plus our read; the direct and plain times
        // appear in the counters alone.
        state.SetIterationTime(w.s.back() + r.s.back());
    }
    // Direct over ours, so a slower data-statement layer gives less than 1: 0.9 s direct against
    // 1.0 s ours gives 0.9.
    state.counters["direct_ratio_write"] = dw.least() / w.least();
    state.counters["direct_ratio_read"] = dr.least() / r.least();
    bench_raw::report(state, "write", w, pw);
    bench_raw::report(state, "read", r, pr);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(ours)) / 1e6;
    // Comes last because the MB counter still needs the size of our file.
    for (const std::string& f : {ours, direct, plain}) std::filesystem::remove(f);
}

}  // namespace

BENCHMARK(coef_io)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

BENCHMARK_MAIN();
