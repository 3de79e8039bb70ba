// Run-wide values that several subsystems share: the kind of program, the storage precision of
// coefficients, the names of the run's files, the command-line parameters of the command file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kxbas1 {

// ---- command file: command-line parameters <p0>..<p9> and the new command file ----
inline constexpr int ncmfparam = 10;
inline std::array<std::string, ncmfparam> cmfparam{};   // value of -pd=value, as typed (index d)
inline std::array<bool, ncmfparam> cmfparamset{};       // -pd= was given
inline std::array<std::int32_t, ncmfparam> lencmfparam{};
inline bool newcmfsetcommandline = false;  // -newcmf= was given
inline std::string newcmfnamecommandline;
inline bool newcmffilewritten = false;  // a new command file was written in this run
inline std::string origcmfname;         // the command file named at the start
inline void reset_cmfparam() {
    cmfparam.fill(std::string());
    cmfparamset.fill(false);
    lencmfparam.fill(0);
    newcmfsetcommandline = false;
    newcmfnamecommandline.clear();
    newcmffilewritten = false;
    origcmfname.clear();
}

// Restores every value to its start value; start-up and test fixtures call it.
inline void reset() { reset_cmfparam(); }

}  // namespace kxbas1
