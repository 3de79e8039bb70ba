// The size check of a header of the Auxiliary Table file before it is read.
#include <vector>

#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "modeltables/aux_files.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

// Holds a header of the Auxiliary Table file to the type and size its reader expects. The
// comparison is made in check_header_size, which serves other files too and puts the description
// passed here into both its size message and its stop text.
void check_aux_header(std::int32_t axtun, std::string_view routine, std::string_view header, std::int64_t nexp,
                      std::int32_t ncols, std::int32_t strlen) {
    check_header_size(axtun, routine, header, nexp, ncols, strlen, "Auxiliary Table file");
}

void check_header_size(std::int32_t axtun, std::string_view routine, std::string_view header, std::int64_t nexp,
                       std::int32_t ncols, std::int32_t strlen, std::string_view filedesc) {
    // Tested first because the size comparison below needs a header to describe. This stop and the
    // one for a wrong size are both user errors under the calling routine's name.
    if (!har_files::file_has_header(axtun, header)) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n There is no header '",
                               vt::trim_right(header), "' on the file.");
        termination::error_stop(routine, "E-HEADER NOT FOUND", termination::user_err_id);
        return;
    }
    std::vector<std::int32_t> dims;
    std::int32_t clen = 0;
    std::string dtype;
    vt_header_interface::get_header_info(axtun, header, std::nullopt, nullptr, &dims, &clen, nullptr, &dtype);
    const bool ischar = datatpischar(dtype);
    std::int64_t n = 1, cols = 1;
    bool fits = true;
    if (strlen > 0) {
        for (std::int32_t d : dims) n *= d;
        // Strings are counted over all dimensions, so 2x3 strings match nexp 6. When there are
        // none, the stored length is not compared.
        fits = ischar && n == nexp && (clen == strlen || n == 0);
    } else {
        // No dimensions count as one row, a single dimension as one column. With 12 rows of 3
        // expected, 12x3x1 passes and 12x3x2 fails.
        n = dims.empty() ? 1 : dims[0];
        cols = dims.size() >= 2 ? dims[1] : 1;
        for (std::size_t i = 2; i < dims.size(); ++i) fits = fits && dims[i] == 1;
        // Reals are refused even when their size is right.
        fits = fits && !ischar && datatpisint(dtype) && n == nexp && (cols == ncols || n == 0);
    }
    if (fits) return;
    std::string found, expected;
    if (strlen > 0) {
        expected = std::to_string(nexp) + " strings of length " + std::to_string(strlen);
        found = ischar ? std::to_string(n) + " strings of length " + std::to_string(clen) : "numbers";
    } else {
        expected = std::to_string(nexp) + " rows and " + std::to_string(ncols) + " columns of integers";
        std::string size;
        for (std::size_t i = 0; i < dims.size(); ++i) size += (i ? "x" : "") + std::to_string(dims[i]);
        found = (ischar ? "strings, size " : datatpisint(dtype) ? "integers, size " : "reals, size ") +
                (size.empty() ? std::string("1") : size);
    }
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% Header '", vt::trim_right(header),
                           "' of the ", filedesc, " does not have the expected size.\\\\n   Expected ", expected,
                           ";\\\\n   found ", found, ".");
    termination::error_stop(routine, "E-" + std::string(filedesc) + " header of wrong size", termination::user_err_id);
}

