// The display, terminal and text-write options screen that the options screen opens for DTO.
#pragma once

#include <cstdint>
#include <string>

// The state of the screen: nine flags kept by the options screen, and the three numbers that
// change at once.
struct display_option_flags {
    bool tdws = false;  // displays and terminal writes at all steps
    bool ttwc = false;  // terminal writes in column order
    bool tdpl = false;  // page length changed here
    bool tdpw = false;  // page width changed here
    bool tddc = false;  // decimals changed here
    bool tdpn = true;   // new page only when needed
    bool td1c = false;  // one-dimensional arrays as a column
    bool tdoi = false;  // no "identical" row messages
    bool tnel = false;  // no element labels on ROW_ORDER and COL_ORDER text files
};

// Runs the screen until an empty line (or a recovery-mode return from an invalid code).
void kxcxo1(bool tbat, char tsti, display_option_flags& f, std::int32_t& dsppl, std::int32_t xdsppl,
            std::int32_t& dsppw, std::int32_t xdsppw, std::int32_t& dspdec, std::int32_t ddec, std::string& errmes);

// Draws the screen from the flags.
void kxdxo1(const display_option_flags& f);
