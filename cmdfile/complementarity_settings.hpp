// Complementarity settings: the tolerances from the Command file (kxcpbt), the component lists
// from the per-component states (kxcpep), and the settings of the approximate and accurate
// complementarity runs (kxcppr).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdfile/solution_modes.hpp"
#include "runtime/vt_array1.hpp"

namespace complementarity_settings {
inline constexpr float default_tolerance = 2.0e-5f;
}

// Fills qrcomp::cpeactol and qrcomp::cpbactol (1..qrcomp::numcp) from the tolerance statements
// of the store, or 2.0e-5 everywhere without a Command file. The statements keep their found mark.
void kxcpbt(bool iscmdf, std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm,
            vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
            std::string& errmes);

// From the states cpxnap ("x" exogenous, "n" endogenous) and cpshap ("y" shocked, "n" not), one
// character per component of the numcvc variables in order: the counts excmp, endcmp, shcomp and
// the pointer lists exlst, endlst, shlst with their totals.
void kxcpep(std::int32_t mmncol, const std::string& cpxnap, const std::string& cpshap, std::int32_t mmncvc,
            std::int32_t numcvc, const vt::array1<std::int32_t>& cvcncp, std::int32_t mmlist,
            vt::array1<std::int32_t>& excmp, vt::array1<std::int32_t>& endcmp, std::int32_t& texlst,
            vt::array1<std::int32_t>& exlst, std::int32_t& tndlst, vt::array1<std::int32_t>& endlst,
            vt::array1<std::int32_t>& shcomp, std::int32_t& tshlst, vt::array1<std::int32_t>& shlst,
            std::int32_t mmdebg, const vt::array1<std::int32_t>& debg, std::string& errmes);

// which "approx": the settings of the approximate run (one Euler calculation), the user's saved
// at the first subinterval (ksinta 1); "accurate": the user's settings back.
void kxcppr(std::string_view which, std::int32_t cpstar, bool cpskac, solution_method& method, std::int32_t nsint,
            std::int32_t& nmstsl, std::int32_t dmstsl, vt::array1<std::int32_t>& mstsl, std::int32_t& nmstps,
            bool& extrap, bool& autacc, bool& svef, bool dsalls, bool wtalls, bool& dowr, bool& dods, bool dolev,
            bool usoebc, std::int32_t ksinta, std::string& errmes);

// What the user asked for, kept before any approximate complementarity run (cpin1, cpch1,
// cplog4): the number of multi-step calculations, the method and the
// automatic-accuracy flag; when simulating also the step counts of the first nmstsl (at most 3)
// calculations, and the accuracy summaries are started.
void keep_user_run_settings(solution_method method, std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl,
                            bool simulating, bool autacc, std::string& errmes);
