// Stand-in until the unit pool lands.
#include "files/unit_pool_standin.hpp"

#include "platform/record_io.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"

void vtuni2(std::string_view action, std::int32_t& unit, std::string& undesc, std::string& errmes) {
    (void)errmes;
    using namespace vtbas1_variables;
    if (action == "new") {
        for (int i = 0; i < unit_slots; ++i) {
            if (unitalloc[i]) continue;
            unitalloc[i] = true;
            undsc[i] = undesc;
            unit = vtunitnumber[i] = 51 + i;
            return;
        }
    } else if (action == "end") {
        const int i = unit - 51;
        if (i >= 0 && i < unit_slots) unitalloc[i] = false;
    }
}

void vtunit(std::string_view action, std::int32_t& unit, std::string& errmes) {
    std::string desc(6, ' ');
    vtuni2(action, unit, desc, errmes);
}

void vttun(std::int32_t unit) {
    vtio::UnitInfo info;
    if (vtio::inquire_unit(unit, info) && info.opened)
        vt_output::vt_to_out_2('t', 0, str(" File name is "), str(info.name));
}
