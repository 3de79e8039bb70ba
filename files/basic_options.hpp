// The basic options: sixteen switches with three-letter codes, chosen from the command line or
// from the option menu.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Units opened by the options, kept from one call of vtpbop to the next.
namespace basic_options {
inline std::int32_t stiun = 0;
inline std::int32_t sifun = 0;
inline std::int32_t logun = 0;
inline void reset() { stiun = sifun = logun = 0; }
}  // namespace basic_options

// Whether the three characters of curopt are a basic option (lower case).
void vtbop(std::string_view curopt, bool& isbop, std::string& errmes);

// Switches option curopt on (onoff "+") or off ("-"); mes receives what happened.
void vtpbop(std::string_view onoff, std::string_view curopt, bool& tbat, bool& tbpr, char& tsti, bool& tsif,
            bool& tlog, std::string& mes, std::string_view prognv, bool& tlogop, bool& trpt, bool& kptlog,
            std::string& errmes);

// One choice of options: those of the command line first (docommandline), then the menu
// unless jstcml.
void vtcbop(std::string_view prognv, bool docommandline, bool jstcml, std::string& errmes);

// Applies the end of a choice.
void vtsbop(bool tbat, bool tbpr, std::string& errmes);
void vtsbop2(bool tbat, bool tbpr, bool initialisedebg, std::string& errmes);
