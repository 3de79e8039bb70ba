// Stand-in until the reader of typed number lists lands.
#include "textdata/vtinia_standin.hpp"

#include <string_view>

#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_input.hpp"
#include "runtime/vt_text_number.hpp"

// Values may be spread over several lines or share one; lines are read until `number` values are
// stored. A `number` of zero or less reads nothing, and text after the last wanted value on a line
// is dropped.
void vtinia(std::int32_t dim, vt::array1<std::int32_t>& arr, std::int32_t st, std::int32_t number,
            std::int32_t jump, std::string& errmes) {
    vt_callinfo::scope ci("VTINIA");
    auto fail = [&] {
        errmes = "E-DONEOK problem";
        termination::error_stop("VTINIA", errmes, termination::prog_err_id);
    };
    if (static_cast<std::int32_t>(arr.size()) < dim) return fail();
    std::int32_t got = 0;
    while (got < number) {
        std::string line;
        bool doneok = false;
        vtinc2(0, line, doneok, errmes);
        if (!doneok) return fail();
        std::size_t i = 0;
        while (got < number) {
            while (i < line.size() && (line[i] == ' ' || line[i] == ',')) ++i;
            // A blank or used-up line is no error: the outer loop asks for the next one.
            if (i >= line.size()) break;
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != ',') ++j;
            bool isint = false;
            std::int32_t v = 0;
            vtctai(std::string_view(line).substr(i, j - i), isint, v, errmes);
            if (!isint) return fail();
            // Computed in 64 bits so that a large jump cannot wrap before the range test. With st
            // 2 and jump 3, the third value (got 2) goes to 2 + 2 * 3 = 8. Values stored before a
            // failure stay in arr.
            const std::int64_t pos = static_cast<std::int64_t>(st) + static_cast<std::int64_t>(got) * jump;
            if (pos < 1 || pos > dim) return fail();
            arr(static_cast<std::int32_t>(pos)) = v;
            ++got;
            i = j;
        }
    }
}
