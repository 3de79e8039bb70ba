// Run-wide values that several subsystems share: the kind of program, the storage precision of
// coefficients, the names of the run's files, the command-line parameters of the command file,
// settings read in one place and acted on in another, and the dummy targets of the pointer
// holders. Text values hold no padding (blank is empty).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "modeltables/pointer_holders.hpp"
#include "modeltables/set_expressions.hpp"

namespace kxbas1 {

// Constants.
inline constexpr std::int32_t sszunknownset = -1;
inline constexpr std::int32_t lencsmptp = 2;
inline constexpr char homotpreal = 'r';
inline constexpr char homotpnominal = 'n';
inline constexpr char vpqtypevalue = 'v';
inline constexpr char vpqtypeprice = 'p';
inline constexpr char vpqtypequantity = 'q';
inline constexpr char vpqtypenone = 'n';
inline constexpr char vpqtypeunspecified = 'u';

// Program kind.
inline bool iskxprog = false;
inline bool isquorin = false;

// Storage precision.
inline bool usedoublec = false;
inline bool usedoubleu = false;
inline bool usedoublev = false;
// The model program's largest pointer dimension (its table header "MXDP"; 0 until read).
inline std::int32_t maxdimptrkxprog = 0;

// Names of the run's files.
inline std::string axsfil;
inline std::string axtfil;
inline std::string eqsfil;
inline std::string slnfil;
inline std::string bcvfil;
inline std::string dspfil;
inline std::string iwkfil;
inline std::string uwfil;
inline std::string ewkfil;
inline std::string dwkfil;
inline std::string swkfil;
inline std::string pwkfil;
inline std::string pnsfil;
inline std::string ensfil;
inline std::string assertfailfilename;
inline std::string kdlfilename;
inline std::string keldostifilename;
inline std::string origcmfname;
inline std::string progscratchdir;

// The assertion-failure file.
inline bool assertfailopen = false;
inline std::int32_t assertfailunit = 0;
inline std::int32_t numheadassertfailwritten = 0;

// Settings shared between subsystems.
inline char doasch = ' ';
inline char homotypetocheck = ' ';
inline char autohomosimtodo = ' ';
inline bool datamaniplowmem = false;
inline bool datamanipminmem = false;
inline std::int32_t naswn = 0;
inline float maxresidrat1wholesim = 0.0f;
inline float maxresidrat2wholesim = 0.0f;
inline float maxresidrat3wholesim = 0.0f;
inline float maxresidratwholesim = 0.0f;
inline std::int32_t mindfaceintcommandline = 0;
inline std::int32_t minvfaceintcommandline = 0;
inline std::int32_t minoalldfaceintcommandline = 0;
inline std::int32_t minoallvfaceintcommandline = 0;
inline bool mindfacesetcommandline = false;
inline bool minvfacesetcommandline = false;
inline bool minoalldfacesetcommandline = false;
inline bool minoallvfacesetcommandline = false;

// Dummy targets of the pointer holders: a one-element array per rank (1..15) and kind.
inline std::array<float, vt_pointers::max_rank> tempra{};
inline std::array<double, vt_pointers::max_rank> tempda{};
inline std::array<std::int32_t, vt_pointers::max_rank> tempia{};
inline char tempca1 = ' ';

// Point every view of a holder at its one-element dummy target (ranks 1..15).
void kxinitspv3(tpcsvcrpointers& cvrp, std::string& errmes);
void kxinitdpv3(tpcsvcdpointers& cvdp, std::string& errmes);
void kxinitipv3(tpcsvcipointers& cvip, std::string& errmes);
void kxinitcp(tpcscpointers& cscp, std::string& errmes);

// Name of the updated-coefficient work file of calculation kmstsl (1..4) of subinterval ksint,
// from the command-file name; blank-padded or cut to filename's size on entry.
void getucxfilename(std::int32_t kmstsl, std::int32_t ksint, std::string& filename, std::string& errmes);

// Command-line parameters of the command file.
inline constexpr std::int32_t mmcmfparam = 9;
inline std::array<std::string, mmcmfparam + 1> cmfparam{};
inline std::array<bool, mmcmfparam + 1> cmfparamset{};
inline std::array<std::int32_t, mmcmfparam + 1> lencmfparam{};
inline bool newcmfsetcommandline = false;
inline std::string newcmfnamecommandline;
inline bool newcmffilewritten = false;

// Restores every value to its start value; start-up and test fixtures call it.
inline void reset() {
    iskxprog = false;
    isquorin = false;

    usedoublec = false;
    usedoubleu = false;
    usedoublev = false;
    maxdimptrkxprog = 0;

    for (std::string* s : {&axsfil, &axtfil, &eqsfil, &slnfil, &bcvfil, &dspfil, &iwkfil, &uwfil, &ewkfil, &dwkfil,
                           &swkfil, &pwkfil, &pnsfil, &ensfil, &assertfailfilename, &kdlfilename, &keldostifilename,
                           &origcmfname, &progscratchdir})
        s->clear();

    assertfailopen = false;
    assertfailunit = 0;
    numheadassertfailwritten = 0;

    doasch = ' ';
    homotypetocheck = ' ';
    autohomosimtodo = ' ';
    datamaniplowmem = false;
    datamanipminmem = false;
    naswn = 0;
    maxresidrat1wholesim = 0.0f;
    maxresidrat2wholesim = 0.0f;
    maxresidrat3wholesim = 0.0f;
    maxresidratwholesim = 0.0f;
    mindfaceintcommandline = 0;
    minvfaceintcommandline = 0;
    minoalldfaceintcommandline = 0;
    minoallvfaceintcommandline = 0;
    mindfacesetcommandline = false;
    minvfacesetcommandline = false;
    minoalldfacesetcommandline = false;
    minoallvfacesetcommandline = false;

    tempra.fill(0.0f);
    tempda.fill(0.0);
    tempia.fill(0);
    tempca1 = ' ';

    cmfparam.fill(std::string());
    cmfparamset.fill(false);
    lencmfparam.fill(0);
    newcmfsetcommandline = false;
    newcmfnamecommandline.clear();
    newcmffilewritten = false;

    reset_set_expressions();
}

}  // namespace kxbas1
