// Memory estimates of a run (the KXMEM1 and KXMEM2 parts, kept in kxmemwf) and the memory report
// built from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// Coefficients and the arrays that follow the condensed system and the simulation. caller "kx" or
// "qr"; the *double sizes are xmncol, xmnrow, xmcomp as doubles; xmcndr plays no part. Lines only
// under debug switch 96.
void kxmem1(std::string_view caller, bool doshck, bool doeq, bool doeqmd, bool scaleq, std::int32_t tlval,
            std::int32_t xmncol, std::int32_t xmnrow, std::int32_t xmcomp, std::int32_t newterr_dim,
            double xmnrowdouble, double xmncoldouble, double xmcompdouble, std::int32_t tpucm, std::int32_t xsmres,
            std::int32_t xbncol, std::int32_t xrcow, std::int32_t xmcndr, std::int32_t mmsbt, std::int32_t nsint,
            bool autacc, std::int32_t nmstsl, std::string& errmes);

// Arrays sized by the model tables and the condensation; the interpreter arrays for caller "qr".
// debg holds mmdebg switches (1-based); mxqrrc plays no part.
void kxmem2(std::string_view caller, bool doeq, bool pgdsim, std::int32_t tcsmvc, std::int32_t xnumig,
            std::int32_t xcsrig, std::int32_t xnumst, std::int32_t xnumss, std::int32_t numcs, std::int32_t ncsstn,
            std::int32_t xnumwr, std::int32_t numrd, std::int32_t xnumfl, std::int32_t numvc, std::int32_t nvcstn,
            std::int32_t numeq, std::int32_t neqstn, std::int32_t numcvc, std::int32_t numbvc, std::int32_t xcvcsn,
            std::int32_t xbvcsn, std::int32_t dmmtog, std::int32_t mxqrrs, std::int32_t mxqris, std::int32_t mxqrlg,
            std::int32_t mxqrop, std::int32_t mxqrin, std::int32_t mxqrrc, std::int32_t mxqric, std::int32_t mmdebg,
            const vt::array1<std::int32_t>& debg, std::string& errmes);

// The memory report: total memory of all arrays for the current left-hand-side nonzero sizes,
// without sharing when sharing is in force, and the coefficient memory allocated now. An "E" text
// standing in errmes forces the detail lines and is handed back unchanged.
void kxtmem(bool autacc, std::int32_t nsint, bool pgdsim, bool svef, std::int32_t mmnz, std::int32_t mmnz1,
            std::int32_t mmnz2, std::int32_t mmnzbig, std::int32_t mmnz1big, std::int32_t mmnz2big, bool use48,
            std::int32_t lhsnzbig, std::int32_t mmdebg, const vt::array1<std::int32_t>& debg, std::string& errmes);
