// The set and element information that goes with a written header of a coefficient's or
// variable's values: its name, argument sets, their element names and fixed elements.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "headerarray/vtbas2.hpp"

// Fills hasetandeltinfo (reset first, its element list released) for item csvcno of kind csvctp
// ("cs" or "vc"). Without usearginfo every argument runs over its declared set; with it,
// argsetno(i) is the set argument i runs over and argeltno(i) >= 1 fixes it to that element of
// the set (both at least as long as the item's argument count).
void kxhasecv(std::string_view csvctp, std::int32_t csvcno, bool usearginfo, std::span<const std::int32_t> argsetno,
              std::span<const std::int32_t> argeltno, vtbas2::tphasetandeltinfo& hasetandeltinfo,
              std::string& errmes);
