// The verbal description of a simulation: the user's lines, from the command file or typed, and
// the lines the program adds about how the simulation was solved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdfile/solution_modes.hpp"
#include "runtime/vt_array1.hpp"

namespace verbal_description {

inline constexpr std::int32_t lldesc = 79;  // width of a line

// desc(1..numdes) are in use of mmdesc allocated lines; the user's lines come first.
inline vt::array1<std::string> desc;
inline std::int32_t numdes = 0;
inline std::int32_t mmdesc = 0;
inline bool allocated = false;

inline void reset() {
    desc = {};
    numdes = mmdesc = 0;
    allocated = false;
}

}  // namespace verbal_description

// The description from the statement "verbal description = ... ;" of the command file, echoed.
// method: the solution method; mstsl(1..nmstsl): steps of each multi-step calculation.
void znvdcf(solution_method method, std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl, std::int32_t nsint,
            bool autacc, std::string& errmes);
// The description typed line by line (or read from the Stored-input file), ended by "**end".
void vbdsc(solution_method method, std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl, std::int32_t nsint,
           bool autacc, std::string& errmes);
// Appends the program's lines (method, homogeneity simulation, command-file name) while room is
// left in desc(1..mmdesc); ndesc is the count of lines in use.
void vbdsce(std::int32_t mmdesc, std::int32_t& ndesc, vt::array1<std::string>& desc, solution_method method,
            std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl, std::int32_t nsint, bool autacc,
            std::string& errmes);
