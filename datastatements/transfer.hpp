// TRANSFER statements: headers copied unchanged from a header-array file the model reads to one
// it writes, or to the updated version of the file read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Carries out the TRANSFER statement of instruction group igno (caller: the program's two-letter
// code, no effect). doud: the updated versions of the data files are written on this pass.
// Runs only on the first step (kxrun1::fstpas) with the writes on (dowr, or doud for the updated
// file); one header, all unread or all unwritten headers, headers beginning with XX never by a
// list. The source stays open on kxrun1::rdun; another destination stays the current write file.
void kxtrhd(std::string_view caller, std::int32_t igno, bool doud, std::string& errmes);
