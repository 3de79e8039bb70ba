// The duplicate-name hash table: one process-wide open-addressing table of positions into the
// caller's set of names, probed with the ELF hash and linear probing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"
#include "runtime/vt_fixed_names.hpp"

namespace vtdup1 {

inline constexpr std::int32_t empty_slot = -1;

// Slots 1..lenhashtable; empty_slot or a position (from 1) in the caller's set. Empty when there
// is no table.
inline vt::array1<std::int32_t> hashtable;
inline std::int32_t lenhashtable = 0;
// 12-character test strings (no caller uses them).
inline vt::array1<std::string> dupteststrings;
inline bool dupteststrings_allocated = false;
inline std::int32_t dimdupteststrings = 0;
inline vt::array1<std::string> dupteststrings2;
inline std::int32_t dimdupteststrings2 = 0;

// Slot 1..tablesize of value (ELF hash from the last non-blank character backwards).
void vtelfhsh(std::string_view value, std::int32_t tablesize, std::int32_t& hash, std::string& errmes);

// Probes for s among the first lenstringstocheck characters of the set's names. stat 1: pos is
// the position of an equal name; stat 0: pos is the free slot where the caller enters it.
// skips grows by one for every occupied slot passed over.
void vthashpr(std::string_view s, const vt::array1<std::string>& theset, std::int32_t sizset,
              std::int32_t lenstring, std::int32_t lenstringstocheck, bool ignorecase,
              const vt::array1<std::int32_t>& table, std::int32_t sizhash, std::int32_t& pos, std::int32_t& stat,
              std::int32_t& skips, std::string& errmes);
// The same over names kept at one fixed width (the element store).
void vthashpr(std::string_view s, vt::fixed_names_view theset, std::int32_t sizset, std::int32_t lenstring,
              std::int32_t lenstringstocheck, bool ignorecase, const vt::array1<std::int32_t>& table,
              std::int32_t sizhash, std::int32_t& pos, std::int32_t& stat, std::int32_t& skips,
              std::string& errmes);

// The same over a run of names held as strings (positions 1..theset.size() of the span).
void vthashpr(std::string_view s, std::span<const std::string> theset, std::int32_t sizset, std::int32_t lenstring,
              std::int32_t lenstringstocheck, bool ignorecase, const vt::array1<std::int32_t>& table,
              std::int32_t sizhash, std::int32_t& pos, std::int32_t& stat, std::int32_t& skips,
              std::string& errmes);

// action "p" makes the table, "d" remakes an existing one; every slot empty.
void allhst(std::string_view action, std::int32_t wanted, std::string& errmes);
// Frees the table; nothing when there is none.
void dallhst(std::string& errmes);
void alldup1(std::string_view action, std::int32_t desval, std::string& errmes);
void dalldup1(std::string& errmes);
void vtedp1(std::string& errmes);

void reset();

}  // namespace vtdup1
