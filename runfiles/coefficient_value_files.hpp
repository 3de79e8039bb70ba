// The coefficient-value files written after a pass: the SLC file (or, in a run without a
// simulation, the CVL file), the UDC file and a temporary UDC file, all header-array files.
//
// How the main program calls it: after a pass, once its data files are closed (kxcdf 'c'),
// when the CVL, SLC or UDC file is written. For the CVL file of a data job, on the first pass:
//
//     kxwacv_args a;
//     a.acttp = "slc";
//     a.stssact = "all";                 // "notstss" when post-simulation pass 1 follows
//     a.fstpas = true;                   // the first pass of the run
//     a.wrcvl = kxrun1::wrcvl;           // as the file settings decided ("CVL file =")
//     a.numucs = numucs;                 // header "NUCS" of the Auxiliary Table file
//     a.echo1 = qrinc1::echo1;
//     a.numcp = 0;                       // complementarities
//     a.slcasc = false;
//     kxwacv(a, errmes);
//
// The file is open on kxslc1::slcun (opened by the file settings); kxwacv writes its headers,
// closes it, keeping it, and gives the unit back. After an ordinary pass with kxrun1::udcpas:
// acttp "udctmp", stssact "all", udcfil and kmstsl set.
#pragma once

#include <cstdint>
#include <string>

struct kxwacv_args {
    std::string stssact = "all";  // "all", "notstss", "juststss" or "none"
    std::int32_t cwkun = 0;       // not used
    std::string acttp = "slc";    // "slc", "udc", "avc", "udctmp" or "top"
    std::int32_t udcun = 0;       // UDC file unit
    std::string udcfil;           // UDC file name
    std::int32_t avcun = 0;       // AVC file unit
    std::int32_t kmstsl = 1;      // current multi-step calculation (1..3): temporary UDC suffix
    std::int32_t axtun = 0;       // not used
    std::int32_t numucs = 0;      // leading coefficients whose values are kept
    std::int32_t mmr = 0, mmc = 0, mmrdr = 0;  // not used
    bool echo1 = false;           // echo the progress lines
    bool fstpas = false;          // the first pass of the run
    std::int32_t numcp = 0;       // complementarities
    bool wrcvl = false;           // a CVL file is requested
    std::string cvlfil;           // not used (the name is that of the file on kxslc1::slcun)
    bool slcasc = false;          // values of all coefficients are kept
};

// Writes the file chosen by acttp with the header groups chosen by stssact, and completes and
// closes it when its last part is written (flags of kxslc1). Stops the run (routine "KXWACV") on
// an unexpected word, an unopened temporary file, a coefficient without a header, or a calculated
// coefficient marked csow. The header-array echo setting is restored on every return.
void kxwacv(const kxwacv_args& a, std::string& errmes);
