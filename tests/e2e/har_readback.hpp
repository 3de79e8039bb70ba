// Reads a header of reals back from a header-array file written by a model program, through the
// library's own reader, for comparison with a file of expected raw reals.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace e2e {

// The rows x cols reals of header h (column by column); empty when the file cannot be opened.
inline std::vector<float> read_real_header(const std::string& path, const std::string& h, std::int32_t rows,
                                           std::int32_t cols) {
    constexpr std::int32_t unit = 61;
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    std::string err, msg;
    vtseha("off", err);
    vtio::OpenOptions oo;
    oo.status = "old";
    oo.access = vtio::Access::stream;
    oo.form = vtio::Form::unformatted;
    if (vtio::open_unit(unit, path, oo, msg) != 0) {
        ADD_FAILURE() << "cannot open " << path << ": " << msg;
        return {};
    }
    read_header_methods::create_har_file_index(unit);
    if (!har_files::file_has_header(unit, h)) {
        ADD_FAILURE() << path << " has no header " << h;
        har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
        return {};
    }
    vt::array1<float> v(std::max(rows * cols, 1));
    std::string lname;
    getrmc(unit, h, v, std::max(rows, 1), std::max(cols, 1), rows, cols, lname, err);
    har_files::remove_har_file_index(unit);
    vtio::close_unit(unit, false, msg);
    v.vec().resize(static_cast<std::size_t>(rows * cols));
    return v.vec();
}

inline bool same_bits(const std::vector<float>& a, const std::string& raw) {
    return raw.size() == a.size() * sizeof(float) && std::memcmp(raw.data(), a.data(), raw.size()) == 0;
}

}  // namespace e2e
