// SUBSET statements at run time: the check that the small set lies in the big set and its map
// (by element names, by numbers read from a file, through a chain, as a complement), and the
// offset of an intertemporal subset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "modeltables/table_alloc.hpp"

// Runs the non-intertemporal SUBSET statement of instruction group igno (once per run).
void kxniss(std::int32_t igno, std::string& errmes);
// Reserves the map of SUBSET statement ssno when this pass makes maps and it has none yet.
void kxniss2(std::int32_t ssno, std::string& errmes);
// numssbefore: the SUBSET statements among instruction groups 1..igno-1.
void kxnssbf(std::int32_t igno, std::int32_t& numssbefore, std::string& errmes);
// Checks every name of set setno1 is a name of set setno2 (letter case ignored) and writes the
// positions at ssmp(ssmpskippos+1..).
void kxssel(std::int32_t setno1, std::int32_t setno2, std::int64_t ssmpskippos, std::string& errmes);
// Reads litsz positions in a set of bigsz elements from header of logical file rdfno (actual name
// rdfsno, opened on unit as a header-array file when lfnord is another file), checks them and
// writes them at ssmp(ssmpskippos+1..).
void kxssen(std::int32_t rdfno, std::int32_t& lfnord, std::int32_t rdfsno, std::int32_t mmnfl,
            const vt_tables::column2<std::string>& afn, vt_tables::column2<char>& afs, std::int32_t unit,
            std::string_view header, std::int32_t litsz, std::int32_t bigsz, std::int64_t ssmpskippos,
            std::string& errmes);
// Runs the SUBSET statement igno whose small set is the complement of a third set in the big set.
void kxssc(std::int32_t igno, std::string& errmes);
// Runs the SUBSET statement igno whose small set is intertemporal: sets its offset ssios.
void kxiss(std::int32_t igno, std::string& errmes);

namespace subset_statements {

// Whether a SUBSET statement with post-simulation character psim runs on this pass.
bool runs_on_this_pass(char psim);

}  // namespace subset_statements
