// Header-array files: opened as an old header file, every header listed and read in its natural
// kind (strings, integer or real matrices, the general read of any array), with its set and
// element information.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "fuzz/fuzz_support.hpp"
#include "headerarray/general_v3_io.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "headerarray/vtbas2.hpp"

namespace {

// Arrays larger than this are read into an array of this size: the read must refuse them.
constexpr std::int64_t max_elements = 1 << 16;

void read_header(std::int32_t unit, const std::string& h) {
    std::string lname, err;
    std::vector<std::int32_t> dims;
    std::int32_t clen = 0, version = 0;
    char kind = ' ';
    std::string dtype;
    vt_header_interface::get_header_info(unit, h, std::nullopt, &lname, &dims, &clen, &kind, &dtype, &version);
    std::int64_t total = 1;
    for (std::int32_t d : dims)
        if (__builtin_mul_overflow(total, static_cast<std::int64_t>(d), &total)) total = INT64_MAX;
    const auto n = static_cast<std::int32_t>(std::clamp<std::int64_t>(total, 1, max_elements));
    bool matrix = true;
    for (std::size_t k = 2; k < dims.size(); ++k) matrix = matrix && dims[k] == 1;
    if (kind == 'c' || dtype == "1C") {
        vt::array1<std::string> s(n);
        std::int32_t ns = 0, chl = 0;
        getcvn(unit, h, s, n, 1, ns, chl, lname, err);
    } else {
        std::int32_t nr = 0, nc = 0;
        if (matrix && kind == 'i') {
            vt::array1<std::int32_t> iv(n);
            getivn(unit, h, iv, n, 1, nr, nc, lname, err);
        } else if (matrix) {
            vt::array1<float> r(n);
            getrvn(unit, h, r, n, 1, nr, nc, lname, err);
        }
        if (dims.size() <= vtbas2::max_ha_args && dtype != "2I") {
            std::vector<double> dv(static_cast<std::size_t>(n));
            std::array<std::int32_t, vtbas2::max_ha_args> exp{};
            exp.fill(1);
            for (std::size_t k = 0; k < dims.size(); ++k) exp[k] = dims[k];
            if (total > max_elements) exp[0] = static_cast<std::int32_t>(max_elements) + 1;
            general_v3_io::grdvc(unit, h, false, 0, {}, 1, true, n, dv, 1, exp, false, lname, err);
        }
    }
    vtbas2::tphabasicinfo basic;
    vtbas2::tphasetandeltinfo se;
    vt_header_interface::translate_header_info(unit, h, std::nullopt, &basic, &se);
    vt_header_interface::read_unread_data(unit, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vt_fuzz::run_input([&] {
        const std::string path = vt_fuzz::write_scratch("input.har", data, size);
        std::string errmes;
        std::int32_t unit = 0;
        vtunit("new", unit, errmes);
        bool openok = false;
        opflpn(unit, path, "old", "header", openok, errmes);
        if (!openok) return;
        vt::array1<str> names;
        har_files::get_headers_on_file(unit, names);
        for (const str& h : names) read_header(unit, h.chars());
    });
    return 0;
}
