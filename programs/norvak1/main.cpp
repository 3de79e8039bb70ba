// The model program norvak1: the main-program template with norvak1's identity, its data
// module and its generated statement sequencer.
#include <string>

#include "datastatements/data_actions.hpp"
#include "memory/qrinc1.hpp"
#include "programs/data_module.hpp"
#include "programs/formula_bodies.hpp"
#include "programs/model_identity.hpp"
#include "programs/model_program.hpp"
#include "sets/mapping_checks.hpp"
#include "sets/set_statements.hpp"

namespace norvak1_c1 = model_c1;
namespace norvak1_c3 = model_c3;
namespace norvak1_c5 = model_c5;
namespace norvak1_c6 = model_c6;

namespace {

namespace mp = model_program;

// The statements of the model in their order: SETs 3, 4, 5; READs 7, 9, 11; FORMULA 13; the
// mapping checks; FORMULA 14; WRITE 15; the range checks once a pass.
void m00001(mp::sequencer_args& a, std::string& errmes) {
    for (std::int32_t igno : {3, 4, 5}) kxst("kx", igno, a.sertab != 0, errmes);
    for (std::int32_t igno : {7, 9, 11}) kxdorwd(igno, errmes);
    mp::formula_statement(13, mp::s00001, a.axtun, errmes);
    // The set mappings are checked on the preliminary pass and on the first full pass.
    if (a.fstpas || qrinc1::prelim) kxchmr(true, 1, errmes);
    if (a.fstpas || qrinc1::prelim) kxchmr(true, 2, errmes);
    mp::formula_statement(14, mp::s00002, a.axtun, errmes);
    kxdorwd(15, errmes);
    mp::initial_range_checks(a, errmes);
}

struct norvak1 {
    static constexpr std::string_view prognv = model_identity::norvak1.prognv;
    static constexpr std::string_view stamp = model_identity::norvak1.stamp;
    static constexpr std::string_view base_name = model_identity::norvak1.base_name;
    static constexpr std::int32_t version = model_identity::norvak1.version;
    static void register_callbacks() { mp::register_fixed_callbacks(); }
    static void m00001(mp::sequencer_args& a, std::string& errmes) { ::m00001(a, errmes); }
};

}  // namespace

int main(int argc, char** argv) {
    return model_program::model_main<norvak1>(argc, argv);
}
