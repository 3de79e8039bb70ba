// Units and opened/keep flags of the run's files, and the count of extra output files the
// logical-file opener leaves room for. Units are handed out once by the file settings of a run.
#pragma once

#include <cstdint>
#include <string>

namespace kxun1 {
inline std::int32_t eqsun = 0, smdun = 0, stpun = 0, bcvun = 0, axsun = 0, axtun = 0, cwkun = 0, swkun = 0,
                    slnun = 0, ewkun = 0, envun = 0, shun = 0, uwun = 0, dwkun = 0, slxun = 0, uxun1 = 0,
                    uxun2 = 0, uxun3 = 0, uxun4 = 0, iwkun = 0, saveun = 0, pwkun = 0, exsun = 0, sbtun = 0,
                    pnsun = 0, ensun = 0;
// The element file between the reading of the fixed element names and the filling of the store.
inline std::int32_t el2un = 0;
inline void reset() {
    eqsun = smdun = stpun = bcvun = axsun = axtun = cwkun = swkun = slnun = ewkun = envun = shun = uwun = dwkun =
        slxun = uxun1 = uxun2 = uxun3 = uxun4 = iwkun = saveun = pwkun = exsun = sbtun = pnsun = ensun = el2un = 0;
}
}  // namespace kxun1

namespace kxlg1 {
inline bool axsop = false, axtop = false, bcvop = false, cwkop = false, dspop = false, dwkop = false,
            eqsop = false, ewkop = false, iwkop = false, slnop = false, slxop = false, smdop = false,
            stpop = false, swkop = false, uwkop = false, luop = false, savelu = false, kpbcv = false,
            kpdsp = false, kpeqs = false, kpsln = false, kpslx = false, kpsmd = false, kpstp = false,
            pwkop = false, exsop = false, sbtop = false, pnsop = false, ensop = false;
inline void reset() {
    axsop = axtop = bcvop = cwkop = dspop = dwkop = eqsop = ewkop = iwkop = slnop = slxop = smdop = stpop =
        swkop = uwkop = luop = savelu = kpbcv = kpdsp = kpeqs = kpsln = kpslx = kpsmd = kpstp = pwkop = exsop =
            sbtop = pnsop = ensop = false;
}
}  // namespace kxlg1

// Extra output files of the run kept open beside its data files.
namespace niouf {
inline std::int32_t nioufl = 0;
inline void reset() { nioufl = 0; }
}  // namespace niouf

// The new SLC file (or, without a simulation, the CVL file), whether it is open for writing and
// whether it survives the end of the run; and whether to delete it at the end instead.
namespace kxslc1 {
inline std::int32_t slcun = 0;
inline bool slcop = false;
inline bool kpslc = false;
inline void reset() {
    slcun = 0;
    slcop = false;
    kpslc = false;
}
}  // namespace kxslc1

namespace kxslc2 {
inline bool delnewslc = false;
inline void reset() { delnewslc = false; }
}  // namespace kxslc2

// The E2K work file.
namespace e2wk {
inline std::int32_t e2kun = 0;
inline bool e2kop = false;
inline bool use2un = false;
inline void reset() {
    e2kun = 0;
    e2kop = false;
    use2un = false;
}
}  // namespace e2wk
