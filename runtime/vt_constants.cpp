// Tables of the integer and character facts of the platform.
#include "runtime/vt_constants.hpp"

#include <array>

#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

// One row of the table that vtbnf1 searches from the top. With by_family false, windows_value is
// the answer on either family and unix_value is never read.
struct int_fact {
    std::string_view key;
    std::int32_t windows_value;
    std::int32_t unix_value;
    bool by_family;
};

// Keys are stored without trailing blanks, because the lookup trims only the caller's key. The
// array size must equal the number of rows: a larger one would add zero-filled rows whose empty
// key matches a blank request.
constexpr std::array<int_fact, 16> int_facts{{
    {"ff", 12, 12, false},
    {"mmrli", 8000, 8000, false},
    {"mmrlr", 8000, 8000, false},
    {"mmrlch", 30000, 30000, false},
    {"mmrdr", 200, 200, false},
    {"tab", 9, 9, false},
    {"page width", 132, 132, false},
    {"page length", 58, 58, false},
    {"chprl", 4, 4, false},
    {"chpi", 4, 4, false},
    {"machf", 6, 6, false},
    {"mxrecl", 32000, 32000, false},
    {"max read length", 512, 512, false},
    {"case-sensitive file names", 0, 1, true},
    {"ctrlz", 26, 26, false},
    {"dirsep", 92, 47, true},
}};

struct char_fact {
    std::string_view key;
    std::string_view value;
};

// The view in char_facts is given length 1 explicitly, so the closing zero byte is not part of the
// value and vtbnfc reports length 1.
constexpr char npch_char[] = {'\x01', '\0'};

constexpr std::array<char_fact, 5> char_facts{{
    {"npch", std::string_view(npch_char, 1)},
    {"max real", "3.39E38"},
    {"min real", "-3.39E38"},
    {"max int", "2147483647"},
    {"min int", "-2147483647"},
}};

}  // namespace

void vtbnf1(std::string_view key, std::int32_t& value, std::string& errmes) {
    static constexpr std::string_view rname = "VTBNF1";
    vt_callinfo::scope ci(rname, 2);
    // Keys compare as blank-padded fields: trailing blanks do not count, case and leading
    // blanks do.
    const std::string_view k = vt::trim_right(key);
    for (const int_fact& f : int_facts) {
        if (f.key != k) continue;
        if (!f.by_family) {
            value = f.windows_value;
            return;
        }
        // The platform is asked for only when the row depends on it, so the other keys work
        // without a call to vtwopsys.
        std::string family;
        vtwopsys(family, errmes);
        // Both names are compared at width 7, which is why the unix literal carries three trailing
        // blanks.
        const std::string fam7 = vt::pad(family, 7);
        if (fam7 == "windows") {
            value = f.windows_value;
        } else if (fam7 == "unix   ") {
            value = f.unix_value;
        } else {
            termination::error_stop("VTBNF1", "E-Unexpected OpSystem:" + fam7, termination::prog_err_id);
        }
        return;
    }
    termination::error_stop("VTBNF1", "E-Unexpected key", termination::prog_err_id);
}

void vtbnfc(std::string_view key, std::string& chst, std::int32_t& length, std::string& errmes) {
    static constexpr std::string_view rname = "VTBNFC";
    vt_callinfo::scope ci(rname, 4);
    const std::string_view k = vt::trim_right(key);
    for (const char_fact& f : char_facts) {
        if (f.key != k) continue;
        // For "max int", a field of 12 receives the ten digits and two blanks, a field of 4
        // receives "2147", and length is 10 in both cases. The incoming size of chst therefore
        // matters even though its content does not.
        chst = chst.empty() ? std::string(f.value) : vt::pad(f.value, chst.size());
        length = static_cast<std::int32_t>(f.value.size());
        return;
    }
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("\\\\n Unexpected KEY '"), str(k),
                           str("'."));
    errmes = "E-Unexpected key";
    termination::error_stop("VTBNFC", errmes, termination::user_err_id);
}
