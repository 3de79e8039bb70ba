// A model-like program for the interactive choice: starts as the model programs do, holds the
// variables x(COM,REG), y(COM), the macro z and w of 5 components with a big list of candidates
// (all of x, y 1 and 3, z, w 2 and 4), makes the menu choice of cumulatively-retained endogenous
// components among the endogenous ones, and lists the result.
#include <string>

#include "closure/choose_menu.hpp"
#include "closure/component_text.hpp"
#include "runtime/termination.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "runtime/vt_output.hpp"
#include "sets/checks_fixture.hpp"
#include "tests/support/driver_start.hpp"

namespace {

// The set-up of the choice tests: the sets and an empty coefficient table.
struct model_tables : sets_test::ChecksFixture {
    static void make() {
        clear();
        make_sets({{"COM", {"c1", "c2", "c3"}}, {"REG", {"r1", "r2"}}, {"FIVE", {"f1", "f2", "f3", "f4", "f5"}}});
        make_coefficients({});
    }
    void TestBody() override {}
};

}  // namespace

int main(int argc, char** argv) {
    vt_test::start_driver(argc, argv, "<menu_driver  17-DEC-2026  (a KELDO-generated program)>");
    model_tables::make();
    std::string e;
    // The word "brief" on the command line: brief prompts.
    namespace vb = vtbas1_variables;
    for (std::int32_t i = 0; i < vb::pgnumotherwordscommandline; ++i)
        if (vb::pgotherwordscommandline[static_cast<std::size_t>(i)] == "brief") vtsfpr(false, e);
    const svec1 var{"x", "y", "z", "w"};
    const ivec1 vectle{6, 3, 1, 5}, bcomp{6, 2, 1, 2}, blist{1, 3, 2, 4};
    const ivec1 vcnind{2, 1, 0, 1}, vcstn{1, 2, 1, 3};
    ivec1 newcom(4, -1), newlis(30, -1), vord(4, 0);
    std::string bset(15, ' '), sset(15, ' ');
    std::int32_t totnew = -1, totalc = -1, nvch = -1;
    chss("endogenous", "cumulatively-retained endogenous", "am1fsLw", 4, var, vectle, 30, "MMLIST", bcomp, 4, blist,
         newcom, totnew, newlis, totalc, 80, 15, bset, 15, sset, true, vcnind, vcstn, true, vord, nvch, true, e);
    vt_output::vt_to_out_1('t', 0, str("CHOSEN:"));
    whichc(0, 4, var, vectle, newcom, 30, totnew, newlis, "cumulatively-retained endogenous", 80, e);
    std::string order = "ORDER:";
    for (std::int32_t i = 1; i <= nvch; ++i) order += " " + var(vord(i));
    vt_output::vt_to_out_1('t', 0, str(order));
    termination::vtstop(" ");
}
