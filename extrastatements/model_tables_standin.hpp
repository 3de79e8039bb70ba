// Stand-in until the model tables land: the instruction-group, file, set and subset columns of
// kdkxcom1 that the extra statements read and write, under their real names. Texts hold their
// value without padding; one-character columns are char.
#pragma once

#include <cstdint>
#include <string>

#include "modeltables/kdkxcom1.hpp"
#include "runtime/vt_array1.hpp"

namespace kdkxcom1 {

// Instruction groups.
inline std::int32_t numig = 0;
inline std::int32_t mmnig = 0;
inline vt::array1<std::string> igtp;
inline vt::array1<std::int32_t> igtbn;
inline vt::array1<char> igpostsim;
inline vt::array1<std::int32_t> ncsrig;
inline vt::array1<std::int32_t> iglno;

// Files.
inline std::int32_t numfl = 0;
inline std::int32_t mmnfl = 0;
inline vt::array1<std::string> fllnam;  // 20 characters
inline vt::array1<std::string> flanam;  // 40 characters
inline vt::array1<char> flstat;
inline vt::array1<std::string> fltyp;   // 3 characters
inline vt::array1<std::string> fltoo;   // 3 characters
inline vt::array1<char> flfm;
inline vt::array1<char> flspsp;
inline vt::array1<char> fludst;
inline vt::array1<std::int32_t> flsm;  // logical, 0 or 1
inline vt::array1<std::string> fllb;    // 80 characters

// Sets and subsets (stnam lives with the other set columns).
inline std::int32_t numst = 0;
inline std::int32_t mmnst = 0;
inline vt::array1<char> stpostsim;
inline std::int32_t numss = 0;
inline std::int32_t mmnss = 0;
inline vt::array1<std::int32_t> ssltsn;
inline vt::array1<std::int32_t> ssbgsn;
inline vt::array1<char> sspostsim;

inline void reset_extra_standin() {
    numig = mmnig = numfl = mmnfl = numst = mmnst = numss = mmnss = 0;
    igtp.clear();
    igtbn.clear();
    igpostsim.clear();
    ncsrig.clear();
    iglno.clear();
    fllnam.clear();
    flanam.clear();
    flstat.clear();
    fltyp.clear();
    fltoo.clear();
    flfm.clear();
    flspsp.clear();
    fludst.clear();
    flsm.clear();
    fllb.clear();
    stpostsim.clear();
    ssltsn.clear();
    ssbgsn.clear();
    sspostsim.clear();
}

}  // namespace kdkxcom1
