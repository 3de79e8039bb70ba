// The command-file store: every statement of the command file, normalised, in one character
// array, with the start and end position of each statement, and the raw lines of the file
// until the storing reading has taken them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

namespace vtcm {

inline constexpr std::int32_t rdwid = 512;   // width of a raw line as read
inline constexpr std::int32_t mwidok = 500;  // widest line (before its comment) the reader accepts

// Statement k (1..ncm) is cmch(|cmst(k)|) .. cmch(cmen(k)); cmst(k) < 0 marks it as found.
inline vt::array1<char> cmch;
inline vt::array1<std::int32_t> cmst;
inline vt::array1<std::int32_t> cmen;
inline std::int32_t ncm = 0;
inline std::int32_t mmcm = 0;
inline std::int32_t mmcmch = 0;
inline bool statements_allocated = false;

// Raw lines of the command file (without padding), 1..numcmflines of dimcmflines.
inline vt::array1<std::string> cmflines;
inline std::int32_t numcmflines = 0;
inline std::int32_t dimcmflines = 0;
inline bool cmflines_allocated = false;

// action "p": allocate statement and character arrays of the given sizes; "d": release them
// first. Stops on a failed or repeated allocation (24200), a missing release (24300) or
// another action (15300); errmes is the caller's text for the stop.
void vtalcm(std::string_view action, std::int32_t nstat, std::int32_t nchar, std::string& errmes);
// (Re)allocates room for nlines raw lines; numcmflines is left for the caller.
void vtalcmfl(std::int32_t nlines, std::string& errmes);
// Releases the raw lines (the storing reading does this); stops with 24300 when there are none.
void release_cmflines(std::string_view caller, std::string& errmes);

// Reading the store (for the settings readers of every subsystem).
// The text of statement k (1..ncm), whether or not it has been found.
std::string_view statement_text(std::int32_t k);
// Whether statement k has been taken by a lookup.
inline bool is_found(std::int32_t k) { return cmst(k) < 0; }
// Takes the found mark off statement k, so a later lookup finds it again (scans that only ask
// whether statements exist do this).
inline void clear_found(std::int32_t k) {
    if (cmst(k) < 0) cmst(k) = -cmst(k);
}

// Empty store (no statements, nothing allocated); start-up and test fixtures call it.
void reset();

}  // namespace vtcm
