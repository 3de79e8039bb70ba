// Names of the updated-coefficient work files.
#include <string>

#include "modeltables/kxbas1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace kxbas1 {

void getucxfilename(std::int32_t kmstsl, std::int32_t ksint, std::string& filename, std::string& errmes) {
    vt_callinfo::scope ci("GetUCXFileName");
    static constexpr const char* suffixes[] = {".uc5", ".uc6", ".uc7", ".uc8"};
    if (kmstsl < 1 || kmstsl > 4) {
        termination::error_stop("GetUCXFileName", "E-Unexpected KMSTSL", termination::prog_err_id);
        return;
    }
    // Base: the command-file name up to its last "." (master and servant agree on this cut).
    const std::string_view cmf = vtbas1_variables::cmdfil;
    const std::size_t dot = cmf.rfind('.');
    std::string base(vt::trim_right(dot == std::string_view::npos ? cmf : cmf.substr(0, dot)));
    if (base.empty()) base = " ";

    std::string sint(12, ' ');
    std::string scalc(12, ' ');
    std::int32_t nsint = 0;
    std::int32_t ncalc = 0;
    vtpitc(ksint, sint, nsint, errmes);
    vtpitc(kmstsl, scalc, ncalc, errmes);

    std::string name = base + "-" + sint.substr(0, static_cast<std::size_t>(nsint));
    if (kmstsl <= 3) name += "-" + scalc.substr(0, static_cast<std::size_t>(ncalc));
    name += suffixes[kmstsl - 1];
    // A name longer than the field is returned whole rather than cut.
    filename = name.size() >= filename.size() ? name : vt::pad(name, filename.size());
}

}  // namespace kxbas1
