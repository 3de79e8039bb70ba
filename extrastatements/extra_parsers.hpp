// Parsers of the POSTSIM and FILE statements, run over a command-file statement with the reader
// placed behind its first word.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/vt_array1.hpp"

// POSTSIM (BEGIN) ; or POSTSIM (END) ; switches kdsdec::dfpostsim. eof: the text ran out first.
void kdsps(bool& eof, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen,
           std::int32_t cmdnum, std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t cmchen, bool extras,
           std::string& errmes);

// FILE [(qualifiers)] logical-name ["actual name"] [#information#] ; fills file row numfl+1 and
// commits it (tbn = numfl) when the statement had no error. fllab's size on entry is its width.
void kdsfl(bool& eof, std::int32_t& tbn, std::string& fllab, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
           const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
           const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, std::string& errmes);
