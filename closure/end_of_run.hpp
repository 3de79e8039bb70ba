// End-of-run summaries of a simulation: the convergence warnings of the backsolved variables and
// the accuracy faces.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// Convergence warnings of the backsolved variables: the numbvc condensed-or-backsolved variables
// (bvcnam, bvcncp) have their components at positions 1 .. ncol of the change records, in
// variable order (dimmv the records' length). A component whose mvxtpc is 'w' (in some
// subinterval its two extrapolations agreed to fewer figures than the run asks) gets a line with
// the largest difference between the extrapolations (mvmaxc, and mvmaxp in percent, in
// subinterval mvsint) and their mean over the subintervals (mvmeac, mvmeap); the lines follow a
// heading and each counts one warning of the kind "convergence". Nothing is written when no
// component is marked. Records shorter than ncol, or components beyond them, stop the run (15300).
void kxwmve(std::int32_t numbvc, const vt::array1<std::string>& bvcnam, const vt::array1<std::int32_t>& bvcncp,
            std::int32_t dimmv, std::int32_t ncol, const vt::array1<float>& mvmaxp, const vt::array1<float>& mvmaxc,
            const vt::array1<float>& mvmeap, const vt::array1<float>& mvmeac, const vt::array1<std::int32_t>& mvsint,
            const vt::array1<char>& mvxtpc, std::string& errmes);

// The accuracy faces. A run without accuracy summaries (kxlowacc::programaccuracytoolow false,
// no multi-step calculation) writes nothing. At the very end ("veryend") of a run with automatic
// accuracy the summary, when figure counts are given (mmfig at least 1, both arrays that long
// plus one): for g = mmfig down to 0, dnpfig(g + 1) data values and vnpfig(g + 1) solution
// values agreeing to g figures; then the face: ":-)" when the accuracy asked for was reached,
// ":-(" when kxlowacc::programaccuracytoolow says it was not. Any other call (another moment, no
// automatic accuracy) asks for summaries this system does not produce and stops the run (15500).
void kxface(std::string_view whencalled, std::string_view casename, std::int32_t nmstsl, bool autacc,
            std::int32_t ksint, std::int32_t nsint, std::int32_t mmfig, const vt::array1<std::int32_t>& dnpfig,
            const vt::array1<std::int32_t>& vnpfig, std::string& errmes);

// The shock and solution check: at the end of a multi-step calculation (whencalled "endmstsl")
// the solution of every shocked component must equal the shock of the subinterval (the share
// silen of the total shocks on the shock work file, compounded for percentage-change variables,
// cvctp 'p'), within a relative 1.0e-4. solshk holds the solution at the shocked components in
// the order of the shocks. The first difference of the run is kept in shsolcheck1 and
// shsolcheck2 and reported; every difference is counted.
void kxcshs(std::string_view whencalled, std::int32_t swkun, std::int32_t kmstsl, std::int32_t ksint,
            std::int32_t numcvc, const vt::array1<std::int32_t>& shcomp, const vt::array1<char>& cvctp,
            const vt::array1<std::string>& cvcnam, const vt::array1<float>& solshk, double silen, std::string& errmes);

// The summary of the equations not satisfied accurately: nwens(k) equations of totrow in
// multi-step calculation k (1..nmstsl, mstsl(k) steps); under automatic accuracy also the
// subintervals (nwensalloksubint of nsint) in which every equation was satisfied accurately.
void znrens(const vt::array1<std::int32_t>& nwens, bool autacc, std::int32_t nwensalloksubint, std::int32_t nsint,
            std::int32_t dmstsl, std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl, std::int32_t totrow,
            std::string& errmes);

// The accuracy summaries: action "i" starts them (counts back to zero).
namespace accuracy_summaries {
inline std::int64_t nvalues = 0;           // values judged so far
inline std::array<std::int64_t, 7> nfig{}; // of them, agreeing to 0..6 figures
inline void reset() {
    nvalues = 0;
    nfig.fill(0);
}
}  // namespace accuracy_summaries
void vtwiacs(std::string_view action, std::string& errmes);

// The automated homogeneity check would run other programs of the package, which this system
// does not have: it says so, counts one warning and the run goes on.
void kxthsim(std::int32_t unit, bool slnop, std::string& errmes);

// The simulation's own work on its Solution file. Only "juststss" is built: the set records
// "ELST" (status letters), "ELAD" (first positions) and "STEL" (element names, 12 characters)
// are written to the header-array Solution file on slnun, which is then closed and kept
// (kxlg1::slnop off, kxlg1::kpsln on).
void kxssim(std::string_view action, std::int32_t slnun, std::int32_t numst, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& elad, std::int32_t sizestel, const vt::array1<std::string>& stel,
            std::string& errmes);
