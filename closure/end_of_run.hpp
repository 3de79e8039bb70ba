// End-of-run summaries of a simulation that a run without backsolved variables or accuracy
// summaries passes through: the convergence warnings and the accuracy faces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// Convergence warnings of the backsolved variables per subinterval. Nothing is written when
// there are none (numbvc 0); warnings of backsolved variables are not produced by this system
// and stop the run (15500).
void kxwmve(std::int32_t numbvc, const vt::array1<std::string>& bvcnam, const vt::array1<std::int32_t>& bvcncp,
            std::int32_t dimmv, std::int32_t ncol, const vt::array1<float>& mvmaxp, const vt::array1<float>& mvmaxc,
            const vt::array1<float>& mvmeap, const vt::array1<float>& mvmeac, const vt::array1<std::int32_t>& mvsint,
            const vt::array1<std::int32_t>& mvxtpc, std::string& errmes);

// The accuracy faces. A run without accuracy summaries (kxlowacc::programaccuracytoolow false,
// no multi-step calculation) writes nothing; accuracy summaries are not produced by this system,
// and asking for them stops the run (15500).
void kxface(std::string_view whencalled, std::string_view casename, std::int32_t nmstsl, bool autacc,
            std::int32_t ksint, std::int32_t nsint, std::int32_t mmfig, const vt::array1<std::int32_t>& dnpfig,
            const vt::array1<std::int32_t>& vnpfig, std::string& errmes);
