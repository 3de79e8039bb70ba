// Stand-in until the file-name inquiries land.
#include "files/vtiefn_standin.hpp"

#include "platform/record_io.hpp"
#include "runtime/vt_output.hpp"

void vtiefn(std::int32_t outun, std::int32_t filun, std::string_view mes, std::string& errmes) {
    (void)errmes;
    vtio::UnitInfo info;
    if (!vtio::inquire_unit(filun, info) || info.name.empty()) return;
    const std::string m(mes);
    if (outun == 0) {
        if (m.size() + info.name.size() <= 71) {
            vt_output::vt_to_out_1('u', 0, str("(" + m + " '" + info.name + "'.)"));
        } else {
            vt_output::vt_to_out_1('u', 0, str("(" + m));
            vt_output::vt_to_out_1('u', 0, str("  '" + info.name + "'.)"));
        }
    } else {
        vt_output::vt_to_out_1('u', outun, str("! (" + m + " '" + info.name + "'.)"));
    }
}
