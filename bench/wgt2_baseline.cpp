// wgt2_baseline: what a user would write by hand for the model norvak: read the two mappings and
// the values over set 3 from the input file with the library's general header read, add each
// value into its cell in one pass over k with one double accumulator per cell, and write the
// sums with the library's header writer under the model's header and long name. No model tables,
// passes or checks beyond the library's own.
//
//   wgt2_baseline IN.har OUT.har N1 N2
//
// Exit code 0, or 1 after a message when the input cannot be used.
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "bench/baseline_words.hpp"
#include "headerarray/general_v3_io.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/putheaders.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "platform/record_io.hpp"
#include "programs/model_identity.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

namespace mi = model_identity;

constexpr std::int32_t in_unit = 61, out_unit = 62;

int fail(const std::string& what) {
    return baseline_words::fail("wgt2_baseline", what);
}

using baseline_words::to_int;

bool open(std::int32_t unit, const std::string& path, const char* status) {
    vtio::OpenOptions oo;
    oo.status = status;
    oo.access = vtio::Access::stream;
    oo.form = vtio::Form::unformatted;
    std::string msg;
    return vtio::open_unit(unit, path, oo, msg) == 0;
}

// The whole one-dimensional header h of n values into the target the arguments name.
general_v3_io::getv3_args whole_vector(std::string_view h, std::int64_t n) {
    general_v3_io::getv3_args a;
    a.readunit = in_unit;
    a.header = std::string(h);
    a.dimarray.fill(1);
    a.dimarray[0] = n;
    a.stposarray.fill(1);
    a.hmtoreadarray.fill(1);
    a.hmtoreadarray[0] = n;
    return a;
}

// Header h into v: the integer or the single-precision target of the general read.
template <typename T>
void read_vector(std::string_view h, std::vector<T>& v) {
    general_v3_io::getv3_args a = whole_vector(h, static_cast<std::int64_t>(v.size()));
    if constexpr (std::is_same_v<T, std::int32_t>) {
        a.readintoint = true;
        a.sizeintarray = static_cast<std::int64_t>(v.size());
        a.intarr = v;
    } else {
        a.readintosingle = true;
        a.sizesinglearray = static_cast<std::int64_t>(v.size());
        a.singlearr = v;
    }
    std::string lname, errmes;
    std::int32_t ndim = 0;
    vtbas2::tphasetandeltinfo se;
    vtbas2::tphabasicinfo basic;
    general_v3_io::getv3hace(a, lname, ndim, se, basic, errmes);
}

}  // namespace

int main(int argc, char** argv) {
    std::int64_t n1 = 0, n2 = 0;
    if (argc != 5 || !to_int(argv[3], n1) || !to_int(argv[4], n2) || n1 < 1 || n2 < 1 || n1 * n2 > 100'000'000)
        return fail("usage: wgt2_baseline IN.har OUT.har N1 N2");
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    std::string errmes;
    vtseha("off", errmes);

    if (!open(in_unit, argv[1], "old")) return fail(std::string("cannot open ") + argv[1]);
    read_header_methods::create_har_file_index(in_unit);
    std::vector<std::int32_t> dims;
    for (std::string_view h : {mi::map1_header, mi::map2_header, mi::c3_header})
        if (!har_files::file_has_header(in_unit, h)) return fail(std::string(argv[1]) + " has no header " + std::string(h));
    vt_header_interface::get_header_info(in_unit, mi::map1_header, {}, nullptr, &dims);
    if (dims.empty() || dims[0] < 0) return fail("MAP1 is not a vector");
    const std::int64_t n3 = dims[0];

    std::vector<std::int32_t> map1(static_cast<std::size_t>(n3)), map2(static_cast<std::size_t>(n3));
    std::vector<float> c3(static_cast<std::size_t>(n3));
    if (n3 > 0) {
        read_vector(mi::map1_header, map1);
        read_vector(mi::map2_header, map2);
        read_vector(mi::c3_header, c3);
    }
    har_files::remove_har_file_index(in_unit);
    std::string msg;
    vtio::close_unit(in_unit, false, msg);

    const std::vector<float> wgt2 = baseline_words::cell_sums(n1, n2, map1, map2, c3);

    if (!open(out_unit, argv[2], "replace")) return fail(std::string("cannot create ") + argv[2]);
    har_files::ensure_har_file_index(out_unit);
    putheaders::putv3haess_args a;
    a.unitnr = out_unit;
    a.header = std::string(mi::write_header);
    a.numdims = 2;
    a.dimarray[0] = n1;
    a.dimarray[1] = n2;
    a.stposarray[0] = a.stposarray[1] = 1;
    a.hmtowritearray[0] = n1;
    a.hmtowritearray[1] = n2;
    a.writefromsingle = true;
    a.singlearr = wgt2;
    a.lname = std::string(mi::write_long_name);
    putheaders::putv3haess(a, errmes);
    har_files::remove_har_file_index(out_unit);
    if (vtio::close_unit(out_unit, false, msg) != 0) return fail("cannot close " + std::string(argv[2]));
    return 0;
}
