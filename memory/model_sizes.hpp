// Around the preliminary pass: the resets before it, the coefficient totals, the model report
// and the memory totals and result offsets after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// Before a preliminary pass: totals, coefficient dimensions (-1 while unknown), subset-map starts.
void kxbpre(std::string& errmes);
// After a pass: dimensions and totals of the coefficients, places in the string store, the
// closing subset-map start and the mapping-values store.
void kxapr1(bool prelim, bool& didpre, std::string& errmes);
// Sizes of the condensed system and the MODEL REPORT.
void kxapr2(std::string_view caller, bool doeq, bool pgdsim, std::int32_t& xmnrow, std::int32_t& xmncol,
            std::int32_t& xmcomp, double& xmnrowdouble, double& xmncoldouble, double& xmcompdouble,
            std::string& errmes);
// Lists the variables of status c ("c") or c and b ("b"): names and component counts.
void kxcvc(std::string_view action, std::int32_t numvc, const vt::array1<std::string>& vcnam,
           const vt::array1<std::int32_t>& ncp, const vt::array1<char>& vcstat, std::int32_t numcvc,
           vt::array1<std::string>& cvcnam, vt::array1<std::int32_t>& cvcncp, std::string& errmes);
// Marks which condensed or backsolved variables have levels; tlval their components.
void kxlevc(std::int32_t mmnvc, std::int32_t numvc, const vt::array1<char>& vcstat,
            const vt::array1<std::int32_t>& ncp, const vt::array1<std::int32_t>& vclev, std::int32_t mmnbvc,
            std::int32_t numbvc, vt::array1<char>& vclvc1, std::int32_t& tlval, std::string& errmes);

// Results of the memory totals.
struct memory_totals {
    std::int64_t tpucmi8 = 0;   // values of all updated coefficients
    std::int64_t xsmresi8 = 0;  // values of all simulation results
    std::int32_t xbncol = 0;    // components of the c and b variables
    std::int32_t xmcndr = 0;    // xmnrow plus the components of the b variables
    std::int64_t xrcow = 0;     // largest updated coefficient
};
// Totals, report-file lines and the layouts vcwkst and dwkpos after the preliminary pass.
void kxapr3(std::string_view caller, bool dosim, bool ucshm, std::int32_t xmnrow, memory_totals& out,
            std::string& errmes);
