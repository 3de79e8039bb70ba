// Run settings of a model program that several subsystems read: processor-time reports and the
// thread counts of the actions.
#pragma once

#include <cstdint>
#include <string>

#include "memory/run_position.hpp"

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
// Read channel of READ statements and of the SET and SUBSET statements that read files: its unit,
// the logical file now open on it (0: none) and which actual name (1..9) is read on this pass.
inline std::int32_t rdun = 0;
inline std::int32_t lfnord = 0;
inline std::int32_t rdfsno = 1;
inline bool wrcvl = false;                  // the run writes the CVL file
inline bool udcpas = false;                 // a temporary UDC file is written after each pass
inline bool neltx = false;                  // element names left out of written arrays
// The run starts from an existing Equations file and the SLC file of its run: the first step takes
// its coefficient values from the SLC file (its READs read no data file) and its equation matrix
// from the Equations file.
inline bool usoebc = false;
// Where the run is, as views of the run's one position (memory/run_position.hpp), which the
// template moves: the first pass of the run (fstpas), step 1 of the first multi-step calculation
// (calc1), the step (kstep, kstepa), the subinterval (ksint, ksinta) of nsint, and the multi-step
// calculation kmstsl (1 to 3).
inline bool& fstpas = run_position::current.fstpas;
inline bool& calc1 = run_position::current.calc1;
inline std::int32_t& kstep = run_position::current.kstep;
inline std::int32_t& kstepa = run_position::current.kstepa;
inline std::int32_t& ksint = run_position::current.ksint;
inline std::int32_t& ksinta = run_position::current.ksinta;
inline std::int32_t& nsint = run_position::current.nsint;
inline std::int32_t& kmstsl = run_position::current.kmstsl;
// The run carries out its writes.
inline bool dowr = false;
// Write channel of WRITE statements: its unit, the logical file now open on it (0: none), the
// form of that file ('h', 't'; blank none) and which actual name (1..9) is written on this pass.
inline std::int32_t wrun = 0;
inline std::int32_t lfnowr = 0;
inline char lffowr = ' ';
inline std::int32_t wrfsno = 1;
// Default text order of written arrays ("row" or "col").
inline std::string wtmo = "row";

inline void reset() {
    rcpueachact = false;
    numthreadsforfm = numthreadsforsm = numthreadsforbs = numthreadsforud = 1;
    dspun = 0;
    dumpcuvallsteps = false;
    dumpcuvallstepsfile.clear();
    dumpcuvallstepsunit = 0;
    rdun = 0;
    lfnord = 0;
    rdfsno = 1;
    wrcvl = false;
    udcpas = false;
    neltx = false;
    usoebc = false;
    // The position it shows starts again with it.
    run_position::reset();
    dowr = false;
    wrun = 0;
    lfnowr = 0;
    lffowr = ' ';
    wrfsno = 1;
    wtmo = "row";
}

}  // namespace kxrun1
