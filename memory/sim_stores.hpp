// The simulation stores: the interpreter's code arrays and stacks (qrinc1b), the simulation
// arrays proper (qrinc5), one real work array (qrinc8), the complementarity tables (qrcomp) and
// the simulation results (simres0), each allocated and released only by its allocator.
// Multi-dimensional arrays are held flat, first index fastest.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cmdfile/solution_modes.hpp"
#include "modeltables/table_alloc.hpp"

namespace qrinc1b {
inline std::int32_t mmqrop = 0, mmqrin = 0, mmqrrc = 0, mmqric = 0;
inline vt_tables::column<std::string> qrop;   // two-character operation codes
inline vt_tables::column<std::int32_t> qrint;
inline vt_tables::column<float> qrrc;
inline vt_tables::column<std::int32_t> qric;
inline std::int32_t dmmtog = 50;                // first bound of the three stacks
inline std::int32_t mmqrrs = 0, mmqris = 0, mmqrlg = 0;
inline vt_tables::column<double> rs;           // dmmtog x mmqrrs
inline vt_tables::column<std::int32_t> is;     // dmmtog x mmqris
inline vt_tables::column<vt_tables::lbool> lg; // dmmtog x mmqrlg
inline bool updmod = false;                    // updates are being applied
inline std::string actp;                       // kind of the READ, WRITE or DISPLAY being carried out
void alloir(std::int32_t n1, std::int32_t n2, std::int32_t n3, std::int32_t n4, std::string& errmes);
void allril(std::int32_t n1, std::int32_t n2, std::int32_t n3, std::string& errmes);
void deallril(std::string& errmes);
void reset();
}  // namespace qrinc1b

namespace qrinc5 {
// Index names.
inline std::int32_t numin = 0;
inline std::int32_t mmnin = 0;
inline vt_tables::column<std::string> innam;
// Sizes the simulation arrays are allocated for (mmsbt and dmstsl are set before allocating).
inline std::int32_t mmnrow = 0, mmncol = 0, mbncol = 0, mmlist = 0, mmshk = 0, mmcomp = 0;
inline std::int32_t mmsbt = 0;
inline std::int32_t dmstsl = 1;
inline std::int32_t tbcol = 0;
inline std::int32_t newterr_dim = 0;
inline vt_tables::column<float> newterr;
inline vt_tables::column<float> cumcol;          // mmnrow x (mmsbt + 1)
inline vt_tables::column<std::int32_t> colptr;   // mmncol + 1
inline vt_tables::column<float> xshock, xshoc2, xshoc3;
inline vt_tables::column<std::int32_t> lhsmap;
inline vt_tables::column<char> env;
inline vt_tables::column<char> shenv;            // mmncol x (mmsbt + 1)
inline vt_tables::column<char> bgset1, sbset1, cpxnap, cpshap;
inline vt_tables::column<float> cpfsol;
inline vt_tables::column<float> endsol, pndsol;
inline vt_tables::column<std::int32_t> exlst, endlst, shlst, sblist;
inline vt_tables::column<float> shock;
inline std::int32_t dim1_mstsol = 0;
inline vt_tables::column<float> mstsol;          // n x (mmsbt + 1) x dmstsl
inline std::int32_t dim1_lstsol = 0;
inline vt_tables::column<float> lstsol;          // n x (mmsbt + 1)
inline vt_tables::column<float> fulsol, cpmsol;
inline std::int32_t dlevres = 0;
inline vt_tables::column<float> levres;
inline std::int32_t dimmv = 0;
inline vt_tables::column<float> mvmaxp, mvmaxc, mvmeap, mvmeac;
inline vt_tables::column<std::int32_t> mvsint;
inline vt_tables::column<char> mvxtpc;
inline std::int32_t dimdatnfga = 0;
inline vt_tables::column<std::string> datnfga;
inline std::int32_t dvnfga = 0;
inline vt_tables::column<std::string> vnfga;
inline std::int32_t dsimrw = 0;
inline vt_tables::column<float> simrw;
inline vt_tables::column<float> rhs, itrefy, itrefr, itrfar, itrefaccwarnvalues;
inline vt_tables::column<double> itrfdr;
inline vt_tables::column<std::int32_t> iww;      // 9 x n
inline std::int32_t dkeep1 = 0;
inline vt_tables::column<std::int32_t> ikeep1;   // 10 x n + 7
inline std::int32_t dscal = 0;
inline vt_tables::column<float> rscal, cscal;
// Levels arrays of the simulation-work group (mmlval entries, tlval in use), and the counts in
// use of the groups that have work files of their own.
inline std::int32_t mmlval = 0, tlval = 0;
inline vt_tables::column<float> prelev, pstlev, prelvi, pstlvi;
inline std::int32_t nsubto = 0, tnummv = 0, tvnfga = 0, tdatnfga = 0;
// Entries in use of the shocks and of the shocked- and endogenous-component lists.
inline std::int32_t tshock = 0, tshlst = 0, tndlst = 0;

void allin(std::int32_t n1, std::string& errmes);
void all_newterr(std::int32_t n1, std::string& errmes);
void dall_newterr(std::string& errmes);
void all_sim1(std::int32_t n1, std::string& errmes);
void all_scal(std::int32_t n1, std::string& errmes);
void all_mstsol(std::int32_t n1, std::string& errmes);
void dall_mstsol(std::string& errmes);
void all_lstsol(std::int32_t n1, std::string& errmes);
void dall_lstsol(std::string& errmes);
void all_sol1(std::int32_t n1, std::string& errmes);
void dall_sol1(std::string& errmes);
void all_levres(std::int32_t n1, std::string& errmes);
void dall_levres(std::string& errmes);
void allmv(std::int32_t n1, std::string& errmes);
void dallmv(std::string& errmes);
void alldatnfga(std::int32_t n1, std::string& errmes);
void daldatnfga(std::string& errmes);
void allfga(std::int32_t n1, std::string& errmes);
void dalfga(std::string& errmes);
void allsrw(std::int32_t n1, std::string& errmes);
void allmnc(std::int32_t n1, std::string& errmes);
void allmnr(std::int32_t n1, std::string& errmes);
void allbnc(std::int32_t n1, std::string& errmes);
void dallbnc(std::string& errmes);
void allmli(std::int32_t n1, std::string& errmes);
void allsh(std::int32_t n1, std::string& errmes);

// Work files of the large simulation arrays: each group written to its own work file (kxmemwf)
// and freed or cut to one element, then allocated again and read back.
void kxwdmstsol(std::int32_t ntowrite, std::int32_t debg123, std::string& errmes);
void kxarmstsol(bool doread, std::int32_t& ntoread, std::int32_t debg123, std::string& errmes);
// Column (thissubto, thismstsl) of the multi-step solutions into workarray, mstsol unchanged.
void readpartmstsol(std::int32_t thissubto, std::int32_t thismstsl, std::int32_t dimworkarray,
                    std::span<float> workarray, std::string& errmes);
void kxwdsol1(std::int32_t ntowrite, solution_method method, std::string& errmes);
void kxarsol1(bool doread, std::int32_t& ntoread, solution_method method, std::string& errmes);
void kxwmvk(std::string& errmes);
void kxrmvk(std::string& errmes);
void kxwdmv(std::string& errmes);
void kxarmv(bool doread, std::string& errmes);
void kxwfga(std::string& errmes);
void kxrfga(std::string& errmes);
void kxarfga(bool doread, std::string& errmes);
void kxardatnfga(std::string& errmes);
void alllva(std::int32_t n1, bool initialise, std::string& errmes);
void kxwdsimwk(std::int32_t totcol, bool dowrite, std::string& errmes);
void kxarsimwk(std::int32_t totcol, std::string& errmes);

// Argument sets, their sizes, and the sets and elements of a READ, WRITE or DISPLAY.
void getfullargsetno(std::string_view csvctp, std::int32_t csvcno, std::int32_t& nind, std::int32_t* fullargsetno,
                     std::string& errmes);
void getsizesarray(std::string_view csvctp, std::int32_t csvcno, std::int32_t* sizesarray, std::string& errmes);
void getrwdseteltargno(std::string_view actp, std::string_view csvctp, std::int32_t thistableno,
                       std::int32_t* argsetno, std::int32_t* argeltno, std::string& errmes);

void reset();
}  // namespace qrinc5

namespace qrinc8 {
inline std::int32_t drcow = 0;
inline vt_tables::column<float> rcow;
void allcow(std::string_view action, std::int32_t n1, std::string& errmes);
void reset();
}  // namespace qrinc8

namespace qrcomp {
inline std::int32_t numcp = 0;
inline std::int32_t mmncp = 0;
inline vt_tables::column<std::int32_t> cpint;   // 11 x mmncp
inline vt_tables::column<float> cpreal;         // 2 x mmncp
inline vt_tables::column<std::string> cpchar;   // 63 characters each
inline vt_tables::column<float> cpeactol, cpbactol;
void kxalcp(std::string_view action, std::int32_t n1, std::string& errmes);
void reset();
}  // namespace qrcomp

namespace simres0 {
inline std::int32_t dsmres = 0;
inline vt_tables::column<float> simres;
void allsmr(std::int32_t n1, std::string& errmes);
void reset();
}  // namespace simres0
