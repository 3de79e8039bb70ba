// File-kind codes and suffixes, suffix replacement, short names and the package directory.
#include "files/file_kinds.hpp"

#include <algorithm>
#include <array>

#include "runtime/vt_callinfo.hpp"
#include "files/files_internal.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {

// Handles file names as text, finding suffixes, replacing them and taking directories off, and
// finds the package directory. vtsuf looks a code up in a fixed table, while vtcfe lets vtfplc
// find the last point of a name and puts the new suffix there. getvtdir keeps its answer in
// vtbas1_variables, where later calls find it.
constexpr std::int32_t suffix_length = 4;

// One row of the table. Each suffix is 4 characters long, because vtsuf reports that length for
// all rows. The array size must match the number of rows: a larger size leaves empty rows at the
// end, and a blank code would match one.
struct FileKind {
    std::string_view code;
    std::string_view suffix;
};

// Searched in this order; the first exact match wins.
constexpr std::array<FileKind, 46> file_kind_table{{
    {"sln", ".sl4"}, {"eq", ".eq4"},   {"env", ".en4"}, {"lu", ".lu4"},  {"rhs", ".rh4"}, {"lhs", ".lh4"},
    {"sbt", ".sbt"}, {"stp", ".st4"},  {"smd", ".d4t"}, {"prildo_print", ".pi5"},          {"for", ".for"},
    {"cdc", ".kdc"}, {"cds", ".kd7"},  {"csw", ".kd8"}, {"cmw", ".kdm"}, {"axs", ".axs"}, {"axt", ".axt"},
    {"qrs", ".qrs"}, {"qrt", ".qrt"},  {"exs", ".exs"}, {"log", ".log"}, {"kdl", ".kdl"}, {"inf", ".inf"},
    {"rec", ".kdr"}, {"inr", ".kd0"},  {"kdt", ".kdt"}, {"elt", ".kde"}, {"cve", ".kd5"}, {"cnw", ".kd3"},
    {"bcv", ".bcv"}, {"cwk", ".cwk"},  {"swk", ".swk"}, {"pwk", ".pwk"}, {"ewk", ".ewk"}, {"uwk", ".uwk"},
    {"dwk", ".dwk"}, {"iwk", ".iwk"},  {"xac", ".xac"}, {"ud3", ".ud3"}, {"ud4", ".ud4"}, {"ud5", ".ud5"},
    {"ud6", ".ud6"}, {"ud7", ".ud7"},  {"ud8", ".ud8"}, {"ud9", ".ud9"}, {"inx", ".inx"},
}};

}  // namespace

void vtsuf(std::string_view code, std::string& suffix, std::int32_t& lsuf, std::string& errmes) {
    // Set before the search, so it is 4 even for an unknown code, in which case suffix keeps its
    // old value.
    lsuf = suffix_length;
    const std::string_view c = vt::trim_right(code);
    for (const auto& row : file_kind_table) {
        if (row.code == c) {
            suffix = std::string(row.suffix);
            return;
        }
    }
    errmes = "E-Unknown codeword: " + std::string(code);
    termination::error_stop("VTSUF ", errmes, termination::user_err_id);
}

void vtfplc(std::string_view chstr, std::string_view desch, bool& found, std::int32_t& pos, std::string& errmes) {
    vt_callinfo::scope ci("VTFPLC");
    (void)errmes;
    found = false;
    pos = 0;
    // An empty text would match at each position, so it is treated as not found.
    if (desch.empty()) return;
    std::size_t start = 0;
    while (start < chstr.size()) {
        std::size_t p = chstr.find(desch, start);
        if (p == std::string_view::npos) break;
        found = true;
        pos = static_cast<std::int32_t>(p + 1);
        // In aaa the text aa is found at offsets 0 and 1, so pos ends as 2. Stepping on by the
        // length of desch would miss the second.
        start = p + 1;  // overlapping occurrences count
    }
}

void vtcfe(std::string_view origfn, std::string_view newsuf, std::string& newfn, std::string& errmes,
           std::size_t newfn_width) {
    vt_callinfo::scope ci("VTCFE");
    const char dir_sep = files_internal::dir_separator();
    const std::string_view name = vt::trim_right(origfn);
    // Only a point in the last path component starts a suffix: a point in a directory name
    // must not turn /runs/my.dir/model into /runs/my.log.
    const std::size_t last_sep = name.rfind(dir_sep);
    const std::size_t base = last_sep == std::string_view::npos ? 0 : last_sep + 1;
    bool found = false;
    std::int32_t p = 0;
    vtfplc(name.substr(base), ".", found, p, errmes);
    // p counts from 1 within the last component, so base + p - 1 is the offset of the point, which
    // is dropped too. For model.v2.kdt p is 9 and keep is 8, and the new suffix .log gives
    // model.v2.log. newsuf must bring its own point.
    std::size_t keep = found ? base + static_cast<std::size_t>(p) - 1 : name.size();
    std::string result = std::string(name.substr(0, keep)) + std::string(newsuf);
    newfn = std::string(vt::trim_right(result));
    // With keep 8 and .log the width must be at least 12. newfn already holds the whole name at
    // this point and is not cut.
    if (newfn_width != 0 && newfn_width < vt::len_trim(newsuf) + keep) {
        errmes = "E-NEWFN not long enough";
        termination::error_stop("VTCFE ", errmes, termination::prog_err_id);
    }
}

void vtshfn(std::string_view thisfilename, std::string& shortfilename, std::string& errmes) {
    vt_callinfo::scope ci("VTSHFN");
    (void)errmes;
    const char dir_sep = files_internal::dir_separator();
    const std::string_view name = vt::trim_right(thisfilename);
    const std::size_t p = name.rfind(dir_sep);
    // /runs/model.kdt gives model.kdt; a name without a separator comes back whole, and one that
    // ends in a separator gives an empty result.
    shortfilename = std::string(p == std::string_view::npos ? name : name.substr(p + 1));
}

void getvtdir(std::string& env, std::int32_t& lenv, std::string& errmes) {
    vt_callinfo::scope ci("GETVTDIR");
    namespace vb = vtbas1_variables;
    // Once the value is known the environment is not asked again, so a later change of VTDIR has
    // no effect.
    if (vb::envvaluevtdirknown) {
        env = vb::envvaluevtdirasstring;
        lenv = std::max<std::int32_t>(1, static_cast<std::int32_t>(vt::len_trim(env)));
        return;
    }
    std::string value;
    std::int32_t len = -1;
    vtgetenv("VTDIR", value, len, errmes);
    // len starts at -1, so a call that leaves it alone counts as not set, and so does an empty or
    // blank value.
    if (len >= 1 && !vt::is_blank(value)) {
        vb::envvaluevtdirknown = true;
        vb::envvaluevtdirasstring = value;
        env = value;
        lenv = len;
        return;
    }
    // not set: the package's usual place on this family of systems
    vb::envvaluevtdirknown = true;
    vb::envvaluevtdirasstring = std::string(vt_default_package_dir);
    env = vb::envvaluevtdirasstring;
    lenv = static_cast<std::int32_t>(env.size());
}
