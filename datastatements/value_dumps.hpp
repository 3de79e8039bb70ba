// The last statement that writes to a new file, known element labels, and dumps of current values
// to the DumpCUVAllSteps file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The highest model statement outside the post-simulation part that WRITEs to a new file
// (shactp "wr", shacno its instruction group; "1" and 0 for none), then the same among the extra
// statements (noxssw true when there is none; with isfnlv the end of the statements, "eu" and
// numig + 1, stands in for it). Tables from kdkxcom1; dowr is accepted and not used.
void kxlssw(std::int32_t numigo, bool dowr, bool isfnlv, std::string& shactp, std::int32_t& shacno, bool& noxssw,
            std::string& errmes);

// Marks the element names of every set known ('k') except sets whose status is 'u'.
void kxmels(std::string& errmes);

// Dumps to the DumpCUVAllSteps file (kxrun1::dumpcuvallstepsunit) one header per item: csvctp
// "cs" the current values of every allocated coefficient of this part of the run, "uc" those of
// the allocated coefficients that take updated values, "vc" the condensed and backsolved
// variables. Headers: "I<ksinta>M<kmstsl>" (or "PSJ" in a post-simulation job), "S<kstepa>" (or
// "AP<kstepa>" in the approximate complementarity run), then "C", "U" or "V" and the number.
void kxdcuvalls(std::string_view csvctp, std::string& errmes);
