// The run-time set store: growth of the element store and of the subset-map store, element
// names by position, the numbering of the sets outside the post-simulation part, the look-up of a
// name among coefficients and variables, and the "Map Checks" memory of the statements and
// mappings already examined in this run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/m_str.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_dicts.hpp"
#include "runtime/vt_fixed_names.hpp"

// Makes the store named dname ("MMEL": the element store; "Dim_IINS_Values_Stack": the
// index-value stack) hold at least minsiz positions, keeping its contents. curval is the store's
// capacity variable itself and holds the new capacity on return: max(3 curval / 2, minsiz).
void kxincp(std::int32_t minsiz, std::int32_t& curval, std::string_view dname, std::string& errmes);
// The same for the subset-map store ("DSSMP", curval is qrinc6::dssmp); new entries are 0.
void kxincpi8(std::int64_t minsiz, std::int64_t& curval, std::string_view dname, std::string& errmes);

// ordsetno(1..numst): each set's number among the sets outside the post-simulation part, 0 for a
// post-simulation set.
void kxords(std::int32_t mmnst, std::int32_t numst, const vt::array1<char>& stpostsim,
            vt::array1<std::int32_t>& ordsetno, std::string& errmes);

// Looks name up among csnam(1..numcs), then vcnam(1..numvc) (trimmed, letter case ignored, first
// match): which 'c', 'v' or ' ', pos the row (0 when neither), postsimch the coefficient's
// post-simulation character (blank otherwise).
void kdsmcv(std::string_view name, bool& found, char& which, std::int32_t& pos, std::int32_t mmncs,
            std::int32_t numcs, const vt::array1<std::string>& csnam, std::int32_t mmnvc, std::int32_t numvc,
            const vt::array1<std::string>& vcnam, char& postsimch, std::string& errmes);

namespace set_methods {

// The trimmed name of element index of set setno when its names are known, else the number.
str element_name_from_index(std::int32_t index, std::int32_t setno);

// The short (12-character) names of set setno as they lie in the element store, positions
// 1..ssz(setno). A set whose place runs outside the store stops the run (internal error of
// routine).
vt::fixed_names_view names_of(std::int32_t setno, const char* routine);

}  // namespace set_methods

// Statements and mappings examined once per run: a key (the decimal instruction-group number of a
// SUBSET or FORMULA statement, or the coefficient number minus 1000 of a set mapping) present in
// mapping_checked means done. Made with 40 buckets by its first user; never cleared in a run.
namespace mapping_methods {

inline vt_dict_str_int::dict_str_int mapping_checked;
inline bool mapping_checked_made = false;

// Makes the memory when no user has made it yet.
void ensure_mapping_checked();
// True when key is recorded.
bool mapping_was_checked(std::int32_t key);
// Records key.
void record_mapping_checked(std::int32_t key);

void reset();

}  // namespace mapping_methods
