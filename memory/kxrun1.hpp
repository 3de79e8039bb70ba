// Run settings of a model program that several subsystems read: processor-time reports and the
// thread counts of the actions.
#pragma once

#include <cstdint>
#include <string>

namespace kxrun1 {

inline bool rcpueachact = false;            // report processor time for each action
inline std::int32_t numthreadsforfm = 1;    // formulas
inline std::int32_t numthreadsforsm = 1;    // submatrices (nonzero work)
inline std::int32_t numthreadsforbs = 1;    // backsolves
inline std::int32_t numthreadsforud = 1;    // updates
inline std::int32_t dspun = 0;              // display file
inline bool dumpcuvallsteps = false;        // DumpCUV file wanted
inline std::string dumpcuvallstepsfile;
inline std::int32_t dumpcuvallstepsunit = 0;
// The current pass is the first pass of the run.
inline bool fstpas = false;
// Read channel of READ statements and of the SET and SUBSET statements that read files: its unit,
// the logical file now open on it (0: none) and which actual name (1..9) is read on this pass.
inline std::int32_t rdun = 0;
inline std::int32_t lfnord = 0;
inline std::int32_t rdfsno = 1;
inline bool wrcvl = false;                  // the run writes the CVL file
inline bool udcpas = false;                 // a temporary UDC file is written after each pass
inline bool neltx = false;                  // element names left out of written arrays

inline void reset() {
    rcpueachact = false;
    numthreadsforfm = numthreadsforsm = numthreadsforbs = numthreadsforud = 1;
    dspun = 0;
    dumpcuvallsteps = false;
    dumpcuvallstepsfile.clear();
    dumpcuvallstepsunit = 0;
    fstpas = false;
    rdun = 0;
    lfnord = 0;
    rdfsno = 1;
    wrcvl = false;
    udcpas = false;
    neltx = false;
}

}  // namespace kxrun1
