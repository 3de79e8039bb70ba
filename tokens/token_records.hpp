// Token records (a type letter and three payload characters) and the statement store that holds
// them: a direct-access file of 4-character records (unit not 0) or an in-memory array (unit 0).
// Writers and readers of one token, and the direct-access record routines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

using tkrec = std::array<char, 4>;
inline constexpr tkrec blank_tkrec{' ', ' ', ' ', ' '};
// The array form of the statement store, positions from 1.
using tkstore = vt::array1<tkrec>;

// Direct access: record recno of the file on unit, of record.size() characters.
void kdgtrc(std::int32_t unit, std::int64_t recno, std::string& record, std::string& errmes);
void kdptrc(std::int32_t unit, std::int64_t recno, std::string_view record, std::string& errmes);

// Encodes one token of type tktp (integer tkint, or text tkchar of its full declared length) and,
// unless prelim, writes its records from stpos. nrec: the number of records.
void kdttk0(std::int32_t unit, std::int32_t dim, std::string_view dname, tkstore& array, std::int32_t stpos,
            std::string_view tktp, std::int32_t tkint, std::string_view tkchar, std::int32_t& nrec, bool prelim,
            std::string& errmes);
// Writes one token; dname "MMREC" (the caller's array, fixed), "MMVESK" or "MMOESK" (the
// expression stacks, grown as needed; dim is their size variable, read again after growth).
void kdttk(std::int32_t unit, const std::int32_t& dim, std::string_view dname, tkstore& array, std::int32_t stpos,
           std::string_view tktp, std::int32_t tkint, std::string_view tkchar, std::int32_t& nrec,
           std::string& errmes);
void kdttk1(std::int32_t unit, const std::int32_t& dim, std::string_view dname, tkstore& array, std::int32_t stpos,
            std::string_view tktp, std::int32_t tkint, std::string_view tkchar, std::int32_t& nrec,
            std::string& errmes);

// Decodes the token at stpos. tktp receives the type code (2 characters), tkop the operator
// (blank-padded to its size on entry), chr the text (blank-padded to its size on entry; lchar its
// length), tkos the offset of an index or mapping with offset.
void kdnxpt2(std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos, std::int32_t maxpos,
             std::int32_t& nxtpos, std::string& tktp, std::int32_t& tkint, std::string& tkop, std::int32_t& tkos,
             std::string& chr, std::int32_t& lchar, std::string& errmes);
// kdnxpt2, with the integer forms of five operators given as their real forms (ISUM as RSUM ...).
void kdnxpt(std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos, std::int32_t maxpos,
            std::int32_t& nxtpos, std::string& tktp, std::int32_t& tkint, std::string& tkop, std::int32_t& tkos,
            std::string& chr, std::int32_t& lchar, std::string& errmes);
// The integer forms' real names: BICE as BCE, IMAXS as MAXS, IMINS as MINS, IPROD as RPROD, ISUM
// as RSUM (tkop keeps its size).
void real_operator_form(std::string& tkop);
// The integer of the token whose first record curcon stands at stpos.
void kdnxti(std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos, std::int32_t maxpos,
            std::string_view curcon, std::int32_t& tkint, std::int32_t& nread, std::string& errmes);
// The text of the token whose first record curcon stands at stpos; curcon is left holding the last
// record read.
void kdnxtc(std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos, std::int32_t maxpos,
            std::string& curcon, std::string& chr, std::int32_t& lchar, std::int32_t& nread, std::string& errmes);
// logarr(n) = logval for the number n of every token of type sptktp from start to end.
void kdtoix(std::int32_t expun, std::int32_t dexp, const tkstore& exparr, std::int32_t start, std::int32_t end,
            std::string_view sptktp, std::string_view logval, std::int32_t dlog, vt::array1<std::string>& logarr,
            std::string& errmes);
