// Stand-in for the manual references until the manual-reference subsystem lands.
#pragma once

#include <string>
#include <string_view>

namespace vtmanref {

// Writes the manual reference of a message: without a topic table in use, the old-style text.
void manreftt(std::string_view manrefid, std::string_view oldmess, std::string& errmes);

}  // namespace vtmanref
