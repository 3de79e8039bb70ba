// Stand-in until the command-file store lands: the store arrays (vtcm) and the three routines
// the extra statements use of it (cmgnwc, cmsep, kxcmrt), with the real names and arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

namespace vtcm {
inline vt::array1<char> cmch;           // the characters of all statements
inline vt::array1<std::int32_t> cmst;   // start of each statement; negative once taken
inline vt::array1<std::int32_t> cmen;   // end (its ";") of each statement
inline std::int32_t ncm = 0;
inline std::int32_t mmcm = 0;
inline std::int32_t mmcmch = 0;
inline void reset() {
    cmch.clear();
    cmst.clear();
    cmen.clear();
    ncm = 0;
    mmcm = 0;
    mmcmch = 0;
}
}  // namespace vtcm

// The word of statement cmdnum that follows nskip words from statement position positn; word's
// size on entry is its width (blank-padded); nextp the position just after the word.
void cmgnwc(std::string& word, std::int32_t cmdnum, std::int32_t positn, std::int32_t& nextp, std::int32_t nskip,
            std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::string& errmes);

// Error report of statement cmdnum at the store position cmchps; type "sy" or "sm".
void cmsep(std::string_view type, std::int32_t mmcm, std::int32_t cmdnum, const vt::array1<std::int32_t>& cmst,
           const vt::array1<std::int32_t>& cmen, std::int32_t mmcmch, std::int32_t cmchps,
           const vt::array1<char>& cmch, std::string& errmes);

// Root of the current Command file's name (without ".cmf"); cmroot's size on entry is its width.
void kxcmrt(bool& cmrtok, std::string& cmroot, std::int32_t& lcmrot, std::string& errmes);
