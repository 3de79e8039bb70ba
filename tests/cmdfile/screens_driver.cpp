// A model-like program for the options-screen tests: starts as the model programs do, makes the
// input choice and prints the settings it handed back, the check-on-read setting, the command
// file and the debug switches set; with the word "verbal", then reads a typed verbal description.
#include <string>
#include <utility>

#include "cmdfile/input_choice.hpp"
#include "cmdfile/kxchel.hpp"
#include "cmdfile/verbal_description.hpp"
#include "files/kxdebg.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "tests/support/driver_start.hpp"

namespace {

std::string yn(bool b) { return b ? "y" : "n"; }

}  // namespace

int main(int argc, char** argv) {
    const std::string prognv =
        vt_test::start_driver(argc, argv, "<screens_driver  17-DEC-2026  (a KELDO-generated program)>");
    std::string errmes;
    kxcop_settings s;
    kxcop("kx", s, prognv, 400, kxdebg::debg, errmes);
    std::string debug;
    for (std::int32_t i = 1; i <= 400 && i <= kxdebg::debg.size(); ++i)
        if (kxdebg::debg(i) != 0) debug += " " + std::to_string(i);
    const std::pair<const char*, std::string> items[] = {
        {"reqf", std::to_string(s.reqf)},   {"kzc1", yn(s.kzc1)},     {"kzc2", yn(s.kzc2)},
        {"iscmdf", yn(s.iscmdf)},           {"rcpu", yn(s.rcpu)},     {"svslx", yn(s.svslx)},
        {"rupiv", yn(s.rupiv)},             {"itref", yn(s.itref)},   {"dsppw", std::to_string(s.dsppw)},
        {"dsppl", std::to_string(s.dsppl)}, {"dspdec", std::to_string(s.dspdec)},
        {"dsalls", yn(s.dsalls)},           {"wtalls", yn(s.wtalls)}, {"wtmo", s.wtmo},
        {"wrnens", yn(s.wrnens)},           {"nsint", std::to_string(s.nsint)},
        {"dspanp", yn(s.dspanp)},           {"dspoim", yn(s.dspoim)}, {"d1drow", yn(s.d1drow)},
        {"neltx", yn(s.neltx)},             {"tneq", yn(s.tneq)},     {"tnds", yn(s.tnds)},
        {"tnwr", yn(s.tnwr)},               {"tnud", yn(s.tnud)},     {"tnsm", yn(s.tnsm)},
        {"ceaa", std::string(1, s.ceaa)},   {"use48", yn(s.use48)},   {"tnas", yn(s.tnas)},
        {"usenwt", yn(s.usenwt)},           {"suvfi", yn(s.suvfi)},   {"chstel", kxchel::chstel},
        {"cmdfil", std::string(vt::trim_right(vtbas1_variables::cmdfil))},
        {"debg", debug},
    };
    // One line per setting: "= name=value".
    for (const auto& [name, value] : items) vt_output::vt_to_out_3('t', 0, "= ", name, "=" + value);
    // The word "verbal" on the command line: the typed verbal description follows, then its lines.
    namespace vb = vtbas1_variables;
    for (std::int32_t i = 0; i < vb::pgnumotherwordscommandline; ++i) {
        if (vb::pgotherwordscommandline[static_cast<std::size_t>(i)] != "verbal") continue;
        vbdsc(solution_method::euler, 1, vt::array1<std::int32_t>{4}, 1, false, errmes);
        for (std::int32_t k = 1; k <= verbal_description::numdes; ++k)
            vt_output::vt_to_out_2('t', 0, "| ", std::string(vt::trim_right(verbal_description::desc(k))));
    }
    termination::vtstop(" ");
}
