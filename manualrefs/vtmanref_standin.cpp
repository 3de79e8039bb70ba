// Stand-in for the manual references until the manual-reference subsystem lands.
#include "manualrefs/vtmanref_standin.hpp"

#include "runtime/vt_output.hpp"

namespace vtmanref {

void manreftt(std::string_view, std::string_view oldmess, std::string&) {
    vt_output::vt_to_out_1('t', 0, str(oldmess));
}

}  // namespace vtmanref
