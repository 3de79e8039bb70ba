// The input choice of a model program: a command file named with -cmf, or the options screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// What the options screen hands back, with the values a run starts from.
struct kxcop_settings {
    bool scpvoc = false;
    std::int32_t reqf = 0;     // required figures of agreement (0: default accuracy)
    bool kzc1 = false;         // keep zero coefficients in step 1
    bool kzc2 = false;         // keep zero coefficients in steps 2, 3, ...
    bool iscmdf = false;       // inputs come from a command file
    std::int32_t cmdfun = 0;   // unit of the command file
    bool rcpu = true;
    bool svslx = false;
    bool rupiv = true;
    bool itref = true;
    std::int32_t dsppw = 132;  // display page width
    std::int32_t dsppl = 58;   // display page length
    std::int32_t dspdec = 6;
    bool dsalls = false;
    bool wtalls = false;
    std::string wtmo = "row";
    bool wrnens = true;
    std::int32_t nsint = 1;
    bool dspanp = false;
    bool dspoim = false;
    bool d1drow = true;
    bool neltx = false;
    bool svef = false;
    bool tneq = false, tnds = false, tnwr = false, tnud = false, tnsm = false;
    char ceaa = ' ';           // blank: not chosen, "y" or "n"
    bool use48 = true;
    bool tlogop = true;        // the temporary log of start-up is still in use
    bool kptlog = false;
    bool tnas = false;
    bool usenwt = false;
    bool suvfi = false;
};

// caller "kx" (model programs) or "qr". Draws the screen; with -cmf opens the command file
// named there and returns; otherwise reads selections until an empty line or CMF.
void kxcop(std::string_view caller, kxcop_settings& s, std::string_view prognv, std::int32_t mmdebg,
           vt::array1<std::int32_t>& debg, std::string& errmes);

// The options screen drawn from the current settings.
void kxdop(std::string_view caller, char ceaa, std::int32_t reqf, bool kzc1, bool kzc2, bool iscmdf, bool rcpu,
           bool svslx, bool tneq, bool tnds, bool tnwr, bool tnud, bool rupiv, bool itref, bool tbat, bool tbpr,
           char tsti, bool tsif, bool tlog, bool tnsm, bool tnwe, bool tssi, bool tm28, bool tnwt, bool tnas,
           bool suvfi, bool tcr, std::string& errmes);
