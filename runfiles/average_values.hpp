// The AVC file: for every kept coefficient the average of its pre-simulation values (SLC file)
// and its post-simulation values (UDC file), element by element.
#pragma once

#include <cstdint>
#include <string>

struct kxwavc_args {
    std::string udcfil;          // the completed UDC file
    std::int32_t avcun = 0;      // the AVC file, open new as a header-array file
    std::string slcfil;          // the completed SLC file
    std::int32_t numucs = 0;     // leading coefficients considered (header "NUCS")
    // The multi-step settings, solution method, accuracy setting, result-table sizes and debug
    // switches of the main program are passed in the classic list; they are not used here.
};

// Reads both files back and writes the averages under each coefficient's "(I4.4)" header, then
// closes the AVC file (kept) and the two files read. Averages are formed in double precision and
// stored in single precision; an integer coefficient keeps its SLC values. Stops the run
// (routine "KXWAVC") when a file cannot be reopened or a coefficient has an unexpected type.
void kxwavc(const kxwavc_args& a, std::string& errmes);
