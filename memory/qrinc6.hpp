// The subset-map store: the maps of all placed subsets end to end (positions in the big set),
// and its 4-byte copies for writing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "modeltables/table_alloc.hpp"

namespace qrinc6 {

inline vt_tables::column<std::int64_t> ssmp;
inline std::int64_t nssmp = 0;
inline std::int64_t dssmp = 0;
inline vt_tables::column<std::int32_t> ssmpi4;
inline std::int32_t nssmpi4 = 0;
inline std::int32_t dssmpi4 = 0;
// 4-byte copies of the subset columns ssmpst (mmnss + 1) and ssios (mmnss).
inline vt_tables::column<std::int32_t> ssmpsti4;
inline vt_tables::column<std::int32_t> ssiosi4;

// "p": dssmp = n1 and n1 entries of 0 (no minimum); "d": release first.
void allssm(std::string_view action, std::int64_t n1, std::string& errmes);
void setupssi4(std::string& errmes);
void deallssi4(std::string& errmes);

void reset();

}  // namespace qrinc6
