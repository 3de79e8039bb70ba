// Memory accounting: the estimates of the memory report, the allocated coefficient memory of the memory report and the sharing flags.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace kxmemwf {

// Estimates of the KXMEM1 and KXMEM2 parts, in bytes.
inline float tmem1 = 0.0f;
inline float tmem2 = 0.0f;
inline float coeffmem = 0.0f;
inline float updatedcoeffmem = 0.0f;
inline float variablesmem = 0.0f;
inline float formulasmem = 0.0f;
inline float submatricesmem = 0.0f;
inline float lusolvememexcmmnz = 0.0f;
inline float backsolvemem = 0.0f;
inline float updatemem = 0.0f;
inline float extrapmem = 0.0f;
inline float unshareablekxmem1 = 0.0f;
inline float mstsolmem = 0.0f;
inline float vnfgamem = 0.0f;
inline float dimmvmem = 0.0f;
inline float sol1mem = 0.0f;
// Work files in use to share memory.
inline bool usesol1wk = false;
inline bool usemstsolwk = false;
inline bool usemvwk = false;
inline bool usefgawk = false;
inline bool usesimwk = false;
// Their open flags, units and names, and the condensed work file (whether it exists; its name).
inline bool fgawkop = false, mvwkop = false, sol1wkop = false, mstsolwkop = false, simwkop = false;
inline std::int32_t fgawkun = 0, mvwkun = 0, sol1wkun = 0, mstsolwkun = 0, simwkun = 0;
inline std::string fgawkfil, mvwkfil, sol1wkfil, mstsolwkfil, simwkfil;
inline bool iscndwkfil = false;
inline std::string cndwkfil;

inline float coeffmemalloc = 0.0f;
inline float updatedcoeffmemalloc = 0.0f;
inline bool nzshm = false;
inline bool csshm = false;
inline bool vcshm = false;
inline bool udcshm = false;

inline void reset() {
    for (float* f : {&tmem1, &tmem2, &coeffmem, &updatedcoeffmem, &variablesmem, &formulasmem, &submatricesmem,
                     &lusolvememexcmmnz, &backsolvemem, &updatemem, &extrapmem, &unshareablekxmem1, &mstsolmem,
                     &vnfgamem, &dimmvmem, &sol1mem})
        *f = 0.0f;
    usesol1wk = usemstsolwk = usemvwk = usefgawk = usesimwk = false;
    fgawkop = mvwkop = sol1wkop = mstsolwkop = simwkop = false;
    fgawkun = mvwkun = sol1wkun = mstsolwkun = simwkun = 0;
    for (std::string* s : {&fgawkfil, &mvwkfil, &sol1wkfil, &mstsolwkfil, &simwkfil, &cndwkfil}) s->clear();
    iscndwkfil = false;
    coeffmemalloc = 0.0f;
    updatedcoeffmemalloc = 0.0f;
    nzshm = csshm = vcshm = udcshm = false;
}

}  // namespace kxmemwf
