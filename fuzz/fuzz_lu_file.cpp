// LU files and the pivot work file: the first byte chooses the file (bits 0-1: "4b" LU file,
// "ha" LU file, pivot work file; bit 2: scaled) and the order N (bits 3-7, 1 to 32), the next
// four the entries of the current left-hand side (little-endian); the rest is the file. A decomposition that reads back is then used for a solve, which must stay inside
// its arrays.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/unit_pool.hpp"
#include "fuzz/fuzz_support.hpp"
#include "headerarray/read_header_methods.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/lu_file.hpp"
#include "platform/record_io.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/ma48c_solve.hpp"

namespace {

void solve_with(std::int32_t n, const vt::array1<float>& a, const vt::array1<std::int32_t>& irn,
                const vt::array1<std::int32_t>& keep, std::int32_t la) {
    float cntl[5];
    std::int32_t icntl[9], info[12] = {};
    ma48i(cntl, icntl);
    std::vector<float> rhs(n, 1.0f), x(n), w(4 * n), err(3);
    std::vector<std::int32_t> iw(2 * n);
    for (const bool trans : {false, true})
        ma48c(n, n, trans, 4, la, a.data(), irn.data(), keep.data(), cntl, icntl, rhs.data(), x.data(), err.data(),
              w.data(), iw.data(), info);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    std::int32_t lhsnz = 0;
    std::memcpy(&lhsnz, data + 1, 4);
    const int kind = data[0] & 3;
    const bool scaled = (data[0] & 4) != 0;
    const std::int32_t n = 1 + (data[0] >> 3);
    vt_fuzz::run_input([&] {
        const std::string path = vt_fuzz::write_scratch("input.lu", data + 5, size - 5);
        std::string errmes, msg;
        std::int32_t unit = 0;
        vtunit("new", unit, errmes);
        vtio::OpenOptions o;
        o.status = "old";
        o.access = kind == 1 ? vtio::Access::stream : vtio::Access::sequential;
        o.form = vtio::Form::unformatted;
        if (vtio::open_unit(unit, path, o, msg) != 0) return;
        if (kind == 1) read_header_methods::create_har_file_index(unit);
        const std::int32_t room = 4096;
        vt::array1<float> a(room, 0.0f), rs(n, 1.0f), cs(n, 1.0f);
        vt::array1<std::int32_t> irn(room, 0), jcn(room, 0), keep(10 * n + 7, 0);
        if (kind == 2 || kind == 3) {
            kxsim_vt::pwk_arrays p;
            p.eqrow = &irn;
            p.eqcol = &jcn;
            p.eqcoef = &a;
            p.ikeep1 = &keep;
            p.rscal = &rs;
            p.cscal = &cs;
            p.mmnz48 = p.mmnz2 = room;
            p.dkeep1 = 10 * n + 7;
            p.dscal = n;
            std::int32_t nread = 0, lhnzor = 0;
            kxsim_vt::read_pwk_file(unit, n, scaled, p, nread, lhnzor, errmes);
            solve_with(n, a, irn, keep, room);
            return;
        }
        bool use48 = false, scaleq = false;
        std::int32_t lunz = 0;
        znrnlu(unit, use48, lunz, errmes);
        znrlu_arrays arr;
        arr.a = &a;
        arr.irn = &irn;
        arr.icn = &jcn;
        arr.ikeep1 = &keep;
        arr.rscal = &rs;
        arr.cscal = &cs;
        arr.llicn = arr.mmnz48 = room;
        arr.dkeep1 = 10 * n + 7;
        arr.mmtend = n;
        std::array<std::int32_t, 2> idisp{};
        znrlu(unit, "all", n, idisp, arr, use48, scaleq, room / 2, lhsnz, errmes);
        if (use48) solve_with(n, a, irn, keep, room);
    });
    return 0;
}
