// Manual references appended to messages: the built-in topic table, the topic index of a
// locally installed manual, and the one- or two-line reference with its note lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// The built-in topic table; each fill writes rows 1..(row count) into fields of fixed width.
void getnhelpid(std::int32_t& n);
void gethelpdate(std::int32_t& d);
void setmanref_id(vt::array1<std::string>& ids, std::int32_t n);             // 20 characters
void setmanref_sectionno(vt::array1<std::string>& secnos, std::int32_t n);   // 12 characters
void setmanref_text(vt::array1<std::string>& titles, std::int32_t n);        // 70 characters

namespace vtmanref {

inline constexpr std::int32_t mmnmanref = 2000;
inline constexpr std::int32_t maxlinelenvthtmmanfile = 200;
inline constexpr std::int32_t defaultmaxll = 79;
inline constexpr std::int32_t defaultminll = 48;
inline constexpr std::int32_t maxll = 79;
inline constexpr std::int32_t mmextramess = 10;
inline constexpr std::size_t extramess_len = 80;
inline constexpr std::string_view vthtmmanfile = "vtmanual.htm";

// Module state, kept for the whole run (reset() restores the start values).
inline bool use_vtmanref = true;
inline bool vtmanref_writetopicid = true;
inline bool vtrefinitialised = false;
inline vt::array1<std::string> manref_id;
inline vt::array1<std::string> manref_sectionno;
inline vt::array1<std::string> manref_text;
inline std::int32_t nmanref = 0;
inline std::int32_t manref_creation_date = 0;
inline std::string mr_cd_pstring;
inline std::int32_t len_mr_cd_pstring = 0;
inline bool havehtmmanrefs = false;
inline vt::array1<std::string> htm_manref_id;
inline vt::array1<std::string> htm_manref_sectionno;
inline vt::array1<std::string> htm_manref_text;
inline std::int32_t htm_nmanref = 0;
inline std::int32_t htm_manref_creation_date = 0;
inline std::int32_t htm_manref_id_fwidth = 0;
inline std::int32_t htm_manref_sectionno_fwidth = 0;
inline std::int32_t htm_manref_text_fwidth = 0;
inline std::string fullnamevthtmmanfile = "???";
inline std::int32_t lenfullnamevthtm = 0;
inline std::string htm_mr_cd_pstring;
inline std::int32_t len_htm_mr_cd_pstring = 0;
// Web address of the manual archive named in the note lines (a setting).
inline std::string vtmanwebaddress = "www.vortane.org/manual-archive";

void reset();

// Writes the reference of topic `manrefid` (or the old-style text) and its note lines.
void manreftt(std::string_view manrefid, std::string_view oldmess, std::string& errmes);

// Returns the reference in two caller lines; each buffer's size is its length.
void manrefr2l(std::string_view manrefid, std::string_view oldmess, std::int32_t reqmaxll,
               std::int32_t lhmargin1, std::string& manrefmess1, std::int32_t& lenmanrefmess1,
               std::int32_t lhmargin2, std::string& manrefmess2, std::int32_t& lenmanrefmess2,
               std::string& errmes);

void vtimanrefs(std::string& errmes);
void vtfindmanrefid(std::string_view id, std::int32_t& idaddress, std::string& errmes);
void vtwhichmanref(std::string_view manrefid, std::string& secno, std::string& longtext,
                   bool& haveextramess, std::int32_t mmextra, vt::array1<std::string>& extramess,
                   std::string& errmes);
void vtfmtmrtts(std::string_view manrefid, std::string_view secno, std::string_view longtext,
                bool writetopicid, std::int32_t reqmaxll, std::int32_t lhmargin1,
                std::string& manrefmess1, std::int32_t& lenmanrefmess1, std::int32_t lhmargin2,
                std::string& manrefmess2, std::int32_t& lenmanrefmess2, bool& writetwolines,
                std::string& errmes);

// The local manual's topic index.
void vtreadhtmmanrefs(bool& readok, std::string& errmes);
void vtfindhtmmanrefid(std::string_view id, bool& foundid, std::int32_t& idaddress, std::string& errmes);
void vtmrcdps(std::int32_t dateint, std::string& pstring, std::int32_t& lenpstring, std::string& errmes);

// Reads the topic block from a source of lines. next_line returns 0 for a line, -1 at the end
// of the file and a positive status for a read error. Returns true when the block was read;
// false after the corrupt-file warning (every fault of the block, a read error and a date
// that is not yyyymmdd included: the manual is optional and never ends a run).
bool read_topic_block(const std::function<int(std::string&)>& next_line);

}  // namespace vtmanref
