// The compiled model's tables (one row per set, subset, file, statement, coefficient, variable,
// equation, update, formula, mapping, instruction group; rows from 1), the loop and submatrix
// tables, and the allocators that size them. Each table has a count (rows in use) and a bound
// (rows allocated); only the allocators set the bounds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "modeltables/table_alloc.hpp"
#include "runtime/vt_array1.hpp"

namespace kdkxcom1 {

using col_i4 = vt_tables::column<std::int32_t>;
using col_i8 = vt_tables::column<std::int64_t>;
using col_c = vt_tables::column<char>;  // one-character text, blank when new
using col_s = vt_tables::column<std::string>;
using col_l = vt_tables::column<vt_tables::lbool>;
using col2_i4 = vt_tables::column2<std::int32_t>;
using col2_i8 = vt_tables::column2<std::int64_t>;

inline constexpr std::int32_t mmnargs = 7;       // argument positions of reads, writes, displays, arrays
inline constexpr std::int32_t mmnafn = 9;        // actual names per logical file
inline constexpr std::int32_t mmnloopig = 600;   // loop records
inline constexpr std::int32_t mmnloopstack = 500;
inline constexpr std::int32_t dimcvwritetable = 10000;
inline constexpr std::int32_t sszunset = -1;       // set size not yet known
inline constexpr std::int64_t ssnotset = -9653;    // subset map start and offset not yet set
inline constexpr std::int32_t mfnotstored = -1;    // mapping values not in the store

// ---- Set table (count numst, bound mmnst). Compiled columns in allocation order.
extern std::int32_t numst;
extern std::int32_t mmnst;
extern col_s stnam;        // name, up to 12 characters
extern col_i4 stszub;      // fixed or maximum size
extern col_c stszst;       // f fixed, c from coefficient stszcn, e from expression, u not settled
extern col_i4 stadd;       // first element name in the element store
extern col_c stnamedby;    // u the model, s the system
extern col_c stelst;       // element status; k: names in the element store from stadd
extern col_i4 stszcn;
extern col_i4 stelfn;
extern col_s stelhd;
extern col_c sttp;         // n, i intertemporal
extern col_c stpostsim;
extern col_i4 stiscn;
extern col_i4 stiecn;
extern col_i4 stisin;
extern col_i4 stiein;
extern col_s stistm;
extern col_s stlb;
// Run-time columns.
extern col_i4 ssz;         // actual size, -1 until known
extern col_i4 stist;       // start of an intertemporal set
extern col_c stelstorig;   // the compiled stelst
// 8-byte copy of stadd, between setupeladi8 and dealleladi8.
extern col_i8 eladi8;

// ---- Subset table (numss, mmnss).
extern std::int32_t numss;
extern std::int32_t mmnss;
extern col_i4 ssltsn;
extern col_i4 ssbgsn;
extern col_i4 ssenfn;
extern col_c sstp;
extern col_s ssenhd;
extern col_c sspostsim;
extern col_i8 ssmpst;      // bound mmnss + 1
extern col_i8 ssios;

// ---- File table (numfl, mmnfl).
extern std::int32_t numfl;
extern std::int32_t mmnfl;
extern col_s fllnam;
extern col_c flstat;
extern col_s flanam;
extern col_s fltyp;
extern col_s fltoo;
extern col_c flfm;
extern col_c flspsp;
extern col_c fludst;
extern col_l flsm;
extern col_s fllb;
extern vt_tables::column2<std::string> afn;
extern vt_tables::column2<char> afs;
extern col_i4 flrls;
extern col_s fludh1;
extern col_i4 flntru;
extern col_c fltempcopy;

// ---- Read table (numrd, mmnrd).
extern std::int32_t numrd;
extern std::int32_t mmnrd;
extern col_i4 rdcsn;
extern col_i4 rdfln;
extern col_c rdinit;
extern col_c rdud;
extern col_c rdtp;
extern col_c rdifheaderexists;
extern col_s rdhd;
extern col2_i4 rdarg;
extern col2_i4 rdseteltisin;
extern col_s rdlnm;
extern col_c rdastp;       // model compiler only
extern col_l rdsm;         // model compiler only
extern col_i4 rddrls;
extern col_c rdtxor;

// ---- Write table (numwr, mmnwr).
extern std::int32_t numwr;
extern std::int32_t mmnwr;
extern col_s wrlb;
extern col_i4 wrcsn;
extern col_i4 wrfln;
extern col_c wrvltp;
extern col_s wrhd;
extern col_s wrln;
extern col2_i4 wrarg;
extern col2_i4 wrseteltisin;
extern col_l wrvar;
extern col_c wrtp;
extern col_c wrmaptp;
extern col_c wrtabletype;
extern col_i4 numcvwritetable;
extern col_c wrastp;       // model compiler only
extern col_l wrsm;         // model compiler only
// Coefficient lists of all table writes, end to end.
extern std::array<std::int32_t, dimcvwritetable> cvwritetable;
extern std::int32_t totcvwritetable;

// ---- Display table (numds, mmnds).
extern std::int32_t numds;
extern std::int32_t mmnds;
extern col_s dslb;
extern col_i4 dscsn;
extern col_c dsastp;       // model compiler only
extern col_l dssm;         // model compiler only
extern col2_i4 dsarg;
extern col2_i4 dsseteltisin;

// ---- Transfer table (numtr, mmntr).
extern std::int32_t numtr;
extern std::int32_t mmntr;
extern col_s trhd;
extern col_i4 trfln1;
extern col_i4 trfln2;
extern col_c trifheaderexists;

// ---- Coefficient table (numcs, mmncs).
extern std::int32_t numcs;
extern std::int32_t mmncs;
extern col_s csnam;
extern col_i4 csnind;
extern col_i4 csstnp;
extern col_i4 cschlen;
extern col_s cslb;
extern col_c cstp;         // r real, i integer, s string
extern col_c csiufm;
extern col_c cspostsim;
extern col_i4 csmpdm;
extern col_i4 csmpcd;
extern col_s csmptp;
extern col_c csas;
extern col_i4 csvrp;
extern col_i4 csdif;
extern col_l csow;         // values not kept in memory
extern col_c csvpqtype;
extern col_i4 cslsbn;      // model compiler only
extern col_i4 cslmdn;      // model compiler only
extern col_l cssm;         // model compiler only
// Run-time columns of allcs.
extern col_i4 cschwkst;
extern col2_i4 csdim;
extern col_i8 dwkpos;
extern col2_i8 csmult;
extern col_c cssmch;
extern col_c cscalc;
extern col_c csnud;
extern col_c csrangecheckedthisstep;
// The interpreting program's storage of one coefficient: a vector allocated on demand.
template <typename T>
struct tpvec {
    vt::array1<T> vector;
    bool allocated = false;
};
using tpsinglevec = tpvec<float>;
using tpdoublevec = tpvec<double>;
using tpintvec = tpvec<std::int32_t>;
using tpcharvec = tpvec<char>;
extern vt_tables::column<tpsinglevec> qrsinglevectargetarr;
extern vt_tables::column<tpdoublevec> qrdoublevectargetarr;
extern vt_tables::column<tpintvec> qrintvectargetarr;
extern vt_tables::column<tpcharvec> qrcharvectargetarr;
extern col_l csisallocated;
extern col_i8 cssize;
extern vt_tables::column<tpsinglevec> qrucsinglevectargetarr;
extern vt_tables::column<tpdoublevec> qrucdoublevectargetarr;
extern col_l csucisallocated;
// The interpreting program's string work store.
extern vt_tables::column<char> qrstrwork;
extern std::int32_t dimqrstrwork;
extern std::int32_t topqrstrwork;

// Fills of the argument-set lists csstn, vcstn and of csmvc (the lists live in qrinc1).
extern std::int32_t ncsstn;
extern std::int32_t nvcstn;
extern std::int32_t tcsmvc;

// ---- Variable table (numvc, mmnvc).
extern std::int32_t numvc;
extern std::int32_t mmnvc;
extern col_s vcnam;
extern col_i4 vcnind;      // bound mmnvc + 1
extern col_c vctp;
extern col_i4 vcstnp;
extern col_c vcstat;       // c condensed, b backsolved, o omitted, s substituted, B
extern col_s vclb;
extern col_i4 ncsmvc;
extern col_i4 vclev;
extern col_s vclevc;
extern col_c vcvpqtype;
extern col_c vchasios;
extern col_i4 vclsbn;      // model compiler only
extern col_i4 vcbsor;      // model compiler only
extern col_l vcsm;         // model compiler only
// Run-time columns of allvc (vcbseq also among the model compiler's columns).
extern col_i4 ncp;
extern col_i4 vcwkst;      // bound mmnvc + 1
extern col_i4 colbf;
extern col2_i4 vcdim;
extern col2_i8 vcmult;
extern col_c vcpgch;
extern col_c smnd;
extern col_i4 vcbseq;

// ---- Equation table (numeq, mmneq).
extern std::int32_t numeq;
extern std::int32_t mmneq;
extern col_i4 eqnind;
extern col_i4 eqstnp;
extern col_i4 neq;
extern col_i4 rowbf;
extern col_c eqpgch;
extern col_c eqstat;
extern col_s eqlb;
extern col_s eqnam;
extern col_i4 eqnsubmat;
// Model compiler only.
extern col_i4 eqign;
extern col_l eqsm;
extern col_s eqorig;
extern col_i4 eqendename_lno;
extern col_i4 eqendename_cno;
extern col_i4 eqendformula_lno;
extern col_i4 eqendformula_cno;
extern col_i4 eqhomotopycsno;
// Argument sets of all equations end to end.
extern col_i4 eqstn;
extern std::int32_t neqstn;
extern std::int32_t deqstn;       // bound in the model program
extern std::int32_t mmestn;       // bound in the model compiler
// Occurrence lists.
extern col_i4 eqoccinfo;
extern std::int32_t dimeqoccinfo;
extern std::int32_t topeqoccinfo;
extern col_i4 vcoccinfo;
extern col_i4 vcoccsinfo;
extern std::int32_t dimvcoccinfo;
extern std::int32_t topvcoccinfo;
// Complementarity equations.
extern std::int32_t numceq;
extern col_s ceqnam;                       // names of the condensed equations (numceq)
extern vt_tables::column<float> ceqrinfo;  // numceq x numcvc, column-major
extern vt::array1<std::int32_t> ceqiinfo;

// ---- Update table (numud, mmnud).
extern std::int32_t numud;
extern std::int32_t mmnud;
extern col_i4 udlscn;
extern col_i4 udncvi;
extern col_i4 udcvip;
extern col_c udtp;
extern col_c udastp;       // model compiler only
extern col_s udlscs;       // model compiler only
extern col_i4 udcvi;
extern std::int32_t dimudcvi;      // bound in the model program
extern std::int32_t mmncvu;        // bound in the model compiler

// ---- Formula table (numfm, mmnfm).
extern std::int32_t numfm;
extern std::int32_t mmnfm;
extern col_c fmhasras;     // y or Y: a RAS formula
extern col_i4 fmsizelhsmapinfo;
extern col_c fminit;
extern col_i4 fmlscn;
extern col_c fmtp;
extern col_c fmhasrandom;
extern col_i4 fmloopcontrolloopindex;
extern col_c fmloopcontrolchecktype;
// Model compiler only.
extern col_s fmlscs;
extern col_i4 fmncsi;
extern col_i4 fmcsip;
// Coefficients of the formulas end to end (bound mmncsf; the model compiler's).
extern std::int32_t mmncsf;
extern col_i4 fmcsi;
extern col_c fmastp;
extern col_s fmlb;
extern col_l fmsm;
extern col_c fminitwrudv;
extern col_i4 fminitwrudvfileno;
extern col_s fminitwrudvheader;
extern col_s fminitwrudvlongname;
extern col_i4 fmloopcontrolloopigno;
// Left-hand-side mapping information of all formulas end to end.
extern col_i4 fmlhsmapinfo;
extern std::int32_t topfmlhsmapinfo;
extern std::int32_t dimfmlhsmapinfo;

// ---- Mapping table (nummf, mmnmf).
extern std::int32_t nummf;
extern std::int32_t mmnmf;
extern col_i4 mfdomain;
extern col_i4 mfcodomain;
extern col_c mfneededforkxorqr;  // t the model program, g the interpreting program
extern col_c mfneededhere;
extern col_c mfpostsim;
extern col_c mfvalueschecked;
extern col_i4 mfskippos;         // start in the values store, -1 when not there
// Mapping-values store.
extern col_i4 mfvaluesarray;
extern std::int32_t topmfvaluesarray;
extern std::int32_t dimmfvaluesarray;
extern bool mfalldonefstpas;                 // every mapping done on the first pass
extern bool haveconvertediinstosums;
// An index ranging over a set narrowed by its quantifier's condition is to range over the
// intersection set instead (the model compiler's choice).
extern bool convertiinstosums;
// Largest number of dimensions of a coefficient of the generated program ("MXDP").
extern std::int32_t maxdimptrkxprog;
// Values of all updated coefficients (the counter of the coefficient memory routines).
extern std::int64_t totucmem;
// Bytes of the allocated coefficients now (pre- and post-simulation) and the largest each has
// been; recomputed only by kxcsmem.
extern std::int64_t totprecsmemnow;
extern std::int64_t totpostcsmemnow;
extern std::int64_t maxprecsmem;
extern std::int64_t maxpostcsmem;

// ---- Instruction-group table (numig, mmnig).
extern std::int32_t numig;
extern std::int32_t mmnig;
extern col_i4 ncsrig;
extern col_s igtp;         // statement-kind code, two characters
extern col_c doig;
extern col_c igpostsim;
extern col_i4 iglno;
extern col_i4 igcno;
extern col_i4 igtbn;       // row in the kind's own table
extern col_l igdone;
// Model compiler only.
extern col_i4 igsc;
extern col_i4 igec;
extern col_c igsyer;
extern col_c igsmer;
extern col_c igiskw;
extern col_i4 igendlno;
extern col_i4 igendcno;
extern col_i4 igslineqn;
extern col_i4 igelineqn;
// Coefficients each group needs, end to end.
extern col_i4 csrig;
extern std::int32_t tcsrig;
extern std::int32_t dcsrig;

// ---- Loop table and the active-loop stack.
struct tploopig {
    std::int32_t igno = 0;
    char beginendtype = ' ';    // b begin, e end
    std::int32_t indexnumber = 0;
    std::int32_t setnumber = 0;
    std::int32_t matchingigno = 0;
    std::int32_t loopvalue = 0;  // -1 when the loop is not running
    std::string loopname;
    std::int32_t looplevel = 0;
    std::int32_t switch_axsun = 0;
    bool echostatus = false;
};
extern std::array<tploopig, mmnloopig> loopigarray;     // record r at [r - 1]
extern std::int32_t numloopig;
extern std::array<tploopig, mmnloopstack> loopigstack;
extern std::int32_t toploopigstack;

// ---- Submatrix table.
struct tpsubmatinfo {
    std::int32_t vcno = 0;
    std::int32_t eqno = 0;
};
extern vt::array1<tpsubmatinfo> sminfo;
extern std::int32_t numsm;
extern std::array<tpsubmatinfo, 500> smthreadgroups;
extern std::array<std::int32_t, 50> sizesmthreadgroups;
extern std::int32_t numsmthreadgroups;
extern std::int32_t totnumsminthreadgroups;
extern vt::array1<std::int32_t> smexplength;
extern vt::array1<vt_tables::lbool> smhasbeendone;
extern vt::array1<vt_tables::lbool> smuseskxcsm2w;

// Seed of the random-number generator; empty until first used.
extern vt::array1<std::int32_t> origseedvalues;

// ---- Allocators. Stops: class 24200 status 5014 (allocation), 24300 status 1 (release),
// "E-Unexpected ACTION" 15300; the routine's own name in upper case.
// Model compiler side.
void kdalst(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdalss(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdalmf(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdalfm(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdalig(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdkxalcs(std::string_view action, std::int32_t desval, std::string& errmes);
void kdalcs(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdacvu(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdaest(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdacrg(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdalud(std::string_view action, std::int32_t desval, std::string& errmes);
void kdaleq(std::string_view action, std::int32_t desval, std::string& errmes);
void kdkxalvc(std::string_view action, std::int32_t desval, std::string& errmes);
void kdalvc(std::string_view action, std::int32_t desval, std::string& errmes);
void kdaltr(std::string_view action, std::int32_t desval, std::string& errmes);
void kdalds(std::string_view action, std::int32_t desval, std::string& errmes);
void kdkxalwr(std::string_view action, std::int32_t desval, std::string& errmes);
void kdalwr(std::string_view action, std::int32_t desval, std::string& errmes);
void kdkxalrd(std::string_view action, std::int32_t desval, std::string& errmes);
void kdalrd(std::string_view action, std::int32_t desval, std::string& errmes);
void kdalfl(std::string_view action, std::int32_t desval, std::string& errmes);
// Model program side: action wrappers, count wrappers, direct allocators.
void allst(std::string_view action, std::int32_t n1, std::string& errmes);
void allss(std::string_view action, std::int32_t n1, std::string& errmes);
void kxallmf(std::string_view action, std::int32_t n1, std::string& errmes);
void allvc(std::int32_t n1, std::string& errmes);
void allcs(std::int32_t n1, std::string& errmes);
void alltr(std::int32_t n1, std::string& errmes);
void kxalwr(std::int32_t n1, std::string& errmes);
void kxalrd(std::int32_t n1, std::string& errmes);
void allfl(std::int32_t n1, std::string& errmes);
void allfm(std::int32_t n1, std::string& errmes);
void alludcvi(std::int32_t n1, std::string& errmes);
void allud(std::int32_t n1, std::string& errmes);
void alleqs(std::int32_t n1, std::string& errmes);
void alleq(std::int32_t n1, std::string& errmes);
void allrig(std::int32_t n1, std::string& errmes);
void allig(std::int32_t n1, std::string& errmes);
void kxalds(std::int32_t n1, std::string& errmes);
// The mapping-values store: "p" or "d" (keeps entries 1..topmfvaluesarray), new entries -1.
void kxallmfval(std::string_view action, std::int32_t n1, std::string& errmes);

// ---- Sets.
void setupeladi8(std::string& errmes);
void dealleladi8(std::string& errmes);
bool stispostsim(std::int32_t setno, std::string& errmes);

// ---- Instruction groups and loops.
std::int32_t enclosing_loop_start_igno(std::int32_t igno);
void indexisloopindex2(std::string_view thisindexname, std::int32_t mmnin, const vt::array1<std::string>& innam,
                       bool& isloopindex, std::int32_t& indexnumber, std::int32_t& setnumber,
                       std::int32_t& loopnumber, std::string& errmes);
void indexisloopindex(std::string_view thisindexname, std::int32_t mmnin, const vt::array1<std::string>& innam,
                      bool& isloopindex, std::int32_t& indexnumber, std::int32_t& setnumber, std::string& errmes);
void findsmno(std::int32_t eqno, std::int32_t vcno, std::int32_t& smno, std::string& errmes);

// ---- Mappings.
void findmfnumber(std::int32_t domainsetno, std::int32_t codomainsetno, std::string_view neededfor, bool& found,
                  std::int32_t& mfno, std::string& errmes);

// ---- Coefficients and variables. argarray holds the argument positions from 1.
void csarrpos(std::int32_t thiscsno, const std::int32_t* argarray, std::int64_t& arrposition, std::string& errmes);
void vcarrpos(std::int32_t thisvcno, const std::int32_t* argarray, std::int64_t& arrposition, std::string& errmes);
void setupvcwkst(std::string& errmes);
void all1qrvec(std::string_view action, bool doalloc, bool doinit, std::int32_t thiscsno, std::string& errmes);
void incsizeqrstrwork(std::int32_t newsize, std::string& errmes);

// Releases every table and sets every count and bound to 0 (start of a run, test fixtures).
void reset();

}  // namespace kdkxcom1
