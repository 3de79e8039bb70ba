// The LU status report: what a status of the sparse LU routines means for the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Explains the status of one LU routine ("ma28a": iflag; "ma48a", "ma48b", "ma48c": info(1..12))
// and stops the run for every status but 0 and the two informational ones. caller "kx", "qr"
// or "zn"; calctp "1" (one-step) or "m" (multi-step). licn/lirn the present sizes, namec/namer
// their names, minicn/minirn the sizes the MA28A role reported. Returns with errmes set when
// the fatal stop returns.
void zniflg(std::string_view caller, std::string_view whichr, std::int32_t iflag, const std::int32_t* info,
            std::string_view calctp, std::int32_t licn, std::string_view namec, std::int32_t lirn,
            std::string_view namer, std::int32_t minicn, std::int32_t minirn, std::string& errmes);
