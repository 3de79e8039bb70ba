// Fixed facts of the platform and the file conventions, asked for by key word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Integer facts ("mmrli", "page width", "dirsep", ...). An unknown key stops the run.
void vtbnf1(std::string_view key, std::int32_t& value, std::string& errmes);

// Character facts ("max int", "min real", "npch", ...). chst is the caller's field: its size
// is the width, and it receives the value cut or blank-padded to it (an empty chst receives the
// whole value); length is always the full length of the value. An unknown key stops the run.
void vtbnfc(std::string_view key, std::string& chst, std::int32_t& length, std::string& errmes);

namespace vt_contact {
// Who is named in the internal-error banner and the call-stack report.
inline constexpr std::string_view supplier_1 = "Vortane Modelling Centre";
inline constexpr std::string_view supplier_2 = "its solver library team";
inline constexpr std::string_view support_mail = "support@vortane.example";
}  // namespace vt_contact
