// Program start-up (defaults, temporary log, standard command line, basic options, identity
// lines), the program name, the identity and release lines, and writing lines of a text array.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"
#include "runtime/vt_output.hpp"

// The first step of every model program. prognv is the identity line (up to 70 characters).
void vtstrt(std::string_view prognv, std::string_view notice, std::int32_t noticeflag, std::int32_t optflag,
            std::string_view prname, std::int32_t prveri, std::string& errmes);

// The program name: 8 characters, upper case, blank-padded.
void vtsprn(std::string_view prname);
// prname receives the stored name, blank-padded or cut to width characters.
void vtprn(std::string& prname, std::size_t width = 8);

// The identity and release lines.
void echprv(std::string_view prognv, std::string& errmes);

// Writes array(start) .. array(start + number - 1) as messages in mode act.
void vttoac(vt_output::out_mode act, std::int32_t unit, std::int32_t dim,
            const vt::array1<std::string>& array, std::int32_t start, std::int32_t number,
            std::string& errmes);
