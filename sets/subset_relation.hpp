// The subset relation between sets: whether one set is a subset of another through a chain of
// SUBSET statements, and the position of a small set's element in a big set along that chain.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// answer: set setno1 is a subset of setno2 through SUBSET statements 1..numss (those of the
// post-simulation part left out when ignorepostsimss). level 0 for the same set, else the length
// of the first chain found depth-first in table order, written to ssdecn(ssdcsk+1..ssdcsk+level).
// dssdc is the capacity of ssdecn and dname its name in the overflow report.
void kdsmis(std::int32_t setno1, std::int32_t setno2, bool ignorepostsimss, std::int32_t mmnss, std::int32_t numss,
            const vt::array1<std::int32_t>& ssltsn, const vt::array1<std::int32_t>& ssbgsn, bool& answer,
            std::int32_t& level, std::int32_t dssdc, std::string_view dname, std::int32_t ssdcsk,
            vt::array1<std::int32_t>& ssdecn, std::string& errmes);

// One step of the chain search from setno: extends the chain held in ssdecn(ssdcsk+1..ssdcsk+curlev)
// by one link, or backtracks to the next untried link; found tells whether a new chain was made.
void kdsmns(std::int32_t setno, std::int32_t& curlev, bool ignorepostsimss, std::int32_t mmnss, std::int32_t numss,
            const vt::array1<std::int32_t>& ssltsn, const vt::array1<std::int32_t>& ssbgsn, std::int32_t dssdc,
            std::string_view dname, std::int32_t ssdcsk, vt::array1<std::int32_t>& ssdecn, bool& found,
            std::string& errmes);

// bigsetposno: the position in set bigsetno of element smallsetposno of set smallsetno, through
// the first numsstouse SUBSET statements.
void kxss2bs(std::int32_t smallsetposno, std::int32_t smallsetno, std::int32_t bigsetno, std::int32_t numsstouse,
             std::int32_t& bigsetposno, std::string& errmes);

namespace subset_maps {

// The position in the big set of statement ssno's map entry for position p of its small set:
// the map entry, or for an intertemporal small set p plus the offset. A position outside the big
// set, or a map that is not in the store, stops the run as an internal error of routine.
std::int32_t step_along(std::int32_t ssno, std::int32_t p, bool intertemporal, const char* routine);

}  // namespace subset_maps
