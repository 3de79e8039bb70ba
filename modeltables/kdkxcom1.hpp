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
inline std::int32_t numst = 0;
inline std::int32_t mmnst = 0;
inline col_s stnam;        // name, up to 12 characters
inline col_i4 stszub;      // fixed or maximum size
inline col_c stszst;       // f fixed, c from coefficient stszcn, e from expression, u not settled
inline col_i4 stadd;       // first element name in the element store
inline col_c stnamedby;    // u the model, s the system
inline col_c stelst;       // element status; k: names in the element store from stadd
inline col_i4 stszcn;
inline col_i4 stelfn;
inline col_s stelhd;
inline col_c sttp;         // n, i intertemporal
inline col_c stpostsim;
inline col_i4 stiscn;
inline col_i4 stiecn;
inline col_i4 stisin;
inline col_i4 stiein;
inline col_s stistm;
inline col_s stlb;
// Run-time columns.
inline col_i4 ssz;         // actual size, -1 until known
inline col_i4 stist;       // start of an intertemporal set
inline col_c stelstorig;   // the compiled stelst
// 8-byte copy of stadd, between setupeladi8 and dealleladi8.
inline col_i8 eladi8;

// ---- Subset table (numss, mmnss).
inline std::int32_t numss = 0;
inline std::int32_t mmnss = 0;
inline col_i4 ssltsn;
inline col_i4 ssbgsn;
inline col_i4 ssenfn;
inline col_c sstp;
inline col_s ssenhd;
inline col_c sspostsim;
inline col_i8 ssmpst{1};   // bound mmnss + 1
inline col_i8 ssios;

// ---- File table (numfl, mmnfl).
inline std::int32_t numfl = 0;
inline std::int32_t mmnfl = 0;
inline col_s fllnam;
inline col_c flstat;
inline col_s flanam;
inline col_s fltyp;
inline col_s fltoo;
inline col_c flfm;
inline col_c flspsp;
inline col_c fludst;
inline col_l flsm;
inline col_s fllb;
inline vt_tables::column2<std::string> afn{mmnafn};
inline vt_tables::column2<char> afs{mmnafn};
inline col_i4 flrls;
inline col_s fludh1;
inline col_i4 flntru;
inline col_c fltempcopy;

// ---- Read table (numrd, mmnrd).
inline std::int32_t numrd = 0;
inline std::int32_t mmnrd = 0;
inline col_i4 rdcsn;
inline col_i4 rdfln;
inline col_c rdinit;
inline col_c rdud;
inline col_c rdtp;
inline col_c rdifheaderexists;
inline col_s rdhd;
inline col2_i4 rdarg{mmnargs};
inline col2_i4 rdseteltisin{mmnargs};
inline col_s rdlnm;
inline col_c rdastp;       // model compiler only
inline col_l rdsm;         // model compiler only
inline col_i4 rddrls;
inline col_c rdtxor;

// ---- Write table (numwr, mmnwr).
inline std::int32_t numwr = 0;
inline std::int32_t mmnwr = 0;
inline col_s wrlb;
inline col_i4 wrcsn;
inline col_i4 wrfln;
inline col_c wrvltp;
inline col_s wrhd;
inline col_s wrln;
inline col2_i4 wrarg{mmnargs};
inline col2_i4 wrseteltisin{mmnargs};
inline col_l wrvar;
inline col_c wrtp;
inline col_c wrmaptp;
inline col_c wrtabletype;
inline col_i4 numcvwritetable;
inline col_c wrastp;       // model compiler only
inline col_l wrsm;         // model compiler only
// Coefficient lists of all table writes, end to end.
inline std::array<std::int32_t, dimcvwritetable> cvwritetable{};
inline std::int32_t totcvwritetable = 0;

// ---- Display table (numds, mmnds).
inline std::int32_t numds = 0;
inline std::int32_t mmnds = 0;
inline col_s dslb;
inline col_i4 dscsn;
inline col_c dsastp;       // model compiler only
inline col_l dssm;         // model compiler only
inline col2_i4 dsarg{mmnargs};
inline col2_i4 dsseteltisin{mmnargs};

// ---- Transfer table (numtr, mmntr).
inline std::int32_t numtr = 0;
inline std::int32_t mmntr = 0;
inline col_s trhd;
inline col_i4 trfln1;
inline col_i4 trfln2;
inline col_c trifheaderexists;

// ---- Coefficient table (numcs, mmncs).
inline std::int32_t numcs = 0;
inline std::int32_t mmncs = 0;
inline col_s csnam;
inline col_i4 csnind;
inline col_i4 csstnp;
inline col_i4 cschlen;
inline col_s cslb;
inline col_c cstp;         // r real, i integer, s string
inline col_c csiufm;
inline col_c cspostsim;
inline col_i4 csmpdm;
inline col_i4 csmpcd;
inline col_s csmptp;
inline col_c csas;
inline col_i4 csvrp;
inline col_i4 csdif;
inline col_l csow;         // values not kept in memory
inline col_c csvpqtype;
inline col_i4 cslsbn;      // model compiler only
inline col_i4 cslmdn;      // model compiler only
inline col_l cssm;         // model compiler only
// Run-time columns of allcs.
inline col_i4 cschwkst;
inline col2_i4 csdim{mmnargs};
inline col_i8 dwkpos;
inline col2_i8 csmult{mmnargs};
inline col_c cssmch;
inline col_c cscalc;
inline col_c csnud;
inline col_c csrangecheckedthisstep;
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
inline vt_tables::column<tpsinglevec> qrsinglevectargetarr;
inline vt_tables::column<tpdoublevec> qrdoublevectargetarr;
inline vt_tables::column<tpintvec> qrintvectargetarr;
inline vt_tables::column<tpcharvec> qrcharvectargetarr;
inline col_l csisallocated;
inline col_i8 cssize;
inline vt_tables::column<tpsinglevec> qrucsinglevectargetarr;
inline vt_tables::column<tpdoublevec> qrucdoublevectargetarr;
inline col_l csucisallocated;
// The interpreting program's string work store.
inline vt_tables::column<char> qrstrwork;
inline std::int32_t dimqrstrwork = 0;
inline std::int32_t topqrstrwork = 0;

// Fills of the argument-set lists csstn, vcstn and of csmvc (the lists live in qrinc1).
inline std::int32_t ncsstn = 0;
inline std::int32_t nvcstn = 0;
inline std::int32_t tcsmvc = 0;

// ---- Variable table (numvc, mmnvc).
inline std::int32_t numvc = 0;
inline std::int32_t mmnvc = 0;
inline col_s vcnam;
inline col_i4 vcnind{1};   // bound mmnvc + 1
inline col_c vctp;
inline col_i4 vcstnp;
inline col_c vcstat;       // c condensed, b backsolved, o omitted, s substituted, B
inline col_s vclb;
inline col_i4 ncsmvc;
inline col_i4 vclev;
inline col_s vclevc;
inline col_c vcvpqtype;
inline col_c vchasios;
inline col_i4 vclsbn;      // model compiler only
inline col_i4 vcbsor;      // model compiler only
inline col_l vcsm;         // model compiler only
// Run-time columns of allvc (vcbseq also among the model compiler's columns).
inline col_i4 ncp;
inline col_i4 vcwkst{1};   // bound mmnvc + 1
inline col_i4 colbf;
inline col2_i4 vcdim{mmnargs};
inline col2_i8 vcmult{mmnargs};
inline col_c vcpgch;
inline col_c smnd;
inline col_i4 vcbseq;

// ---- Equation table (numeq, mmneq).
inline std::int32_t numeq = 0;
inline std::int32_t mmneq = 0;
inline col_i4 eqnind;
inline col_i4 eqstnp;
inline col_i4 neq;
inline col_i4 rowbf;
inline col_c eqpgch;
inline col_c eqstat;
inline col_s eqlb;
inline col_s eqnam;
inline col_i4 eqnsubmat;
// Model compiler only.
inline col_i4 eqign;
inline col_l eqsm;
inline col_s eqorig;
inline col_i4 eqendename_lno;
inline col_i4 eqendename_cno;
inline col_i4 eqendformula_lno;
inline col_i4 eqendformula_cno;
inline col_i4 eqhomotopycsno;
// Argument sets of all equations end to end.
inline col_i4 eqstn;
inline std::int32_t neqstn = 0;
inline std::int32_t deqstn = 0;   // bound in the model program
inline std::int32_t mmestn = 0;   // bound in the model compiler
// Occurrence lists.
inline col_i4 eqoccinfo;
inline std::int32_t dimeqoccinfo = 0;
inline std::int32_t topeqoccinfo = 0;
inline col_i4 vcoccinfo;
inline col_i4 vcoccsinfo;
inline std::int32_t dimvcoccinfo = 0;
inline std::int32_t topvcoccinfo = 0;
// Complementarity equations.
inline std::int32_t numceq = 0;
inline col_s ceqnam;                       // names of the condensed equations (numceq)
inline vt_tables::column<float> ceqrinfo;  // numceq x numcvc, column-major
inline vt::array1<std::int32_t> ceqiinfo;

// ---- Update table (numud, mmnud).
inline std::int32_t numud = 0;
inline std::int32_t mmnud = 0;
inline col_i4 udlscn;
inline col_i4 udncvi;
inline col_i4 udcvip;
inline col_c udtp;
inline col_c udastp;       // model compiler only
inline col_s udlscs;       // model compiler only
inline col_i4 udcvi;
inline std::int32_t dimudcvi = 0;  // bound in the model program
inline std::int32_t mmncvu = 0;    // bound in the model compiler

// ---- Formula table (numfm, mmnfm).
inline std::int32_t numfm = 0;
inline std::int32_t mmnfm = 0;
inline col_c fmhasras;     // y or Y: a RAS formula
inline col_i4 fmsizelhsmapinfo;
inline col_c fminit;
inline col_i4 fmlscn;
inline col_c fmtp;
inline col_c fmhasrandom;
inline col_i4 fmloopcontrolloopindex;
inline col_c fmloopcontrolchecktype;
// Model compiler only.
inline col_s fmlscs;
inline col_i4 fmncsi;
inline col_i4 fmcsip;
// Coefficients of the formulas end to end (bound mmncsf; the model compiler's).
inline std::int32_t mmncsf = 0;
inline col_i4 fmcsi;
inline col_c fmastp;
inline col_s fmlb;
inline col_l fmsm;
inline col_c fminitwrudv;
inline col_i4 fminitwrudvfileno;
inline col_s fminitwrudvheader;
inline col_s fminitwrudvlongname;
inline col_i4 fmloopcontrolloopigno;
// Left-hand-side mapping information of all formulas end to end.
inline col_i4 fmlhsmapinfo;
inline std::int32_t topfmlhsmapinfo = 0;
inline std::int32_t dimfmlhsmapinfo = 0;

// ---- Mapping table (nummf, mmnmf).
inline std::int32_t nummf = 0;
inline std::int32_t mmnmf = 0;
inline col_i4 mfdomain;
inline col_i4 mfcodomain;
inline col_c mfneededforkxorqr;  // t the model program, g the interpreting program
inline col_c mfneededhere;
inline col_c mfpostsim;
inline col_c mfvalueschecked;
inline col_i4 mfskippos;         // start in the values store, -1 when not there
// Mapping-values store.
inline col_i4 mfvaluesarray;
inline std::int32_t topmfvaluesarray = 0;
inline std::int32_t dimmfvaluesarray = 0;
inline bool mfalldonefstpas = false;         // every mapping done on the first pass
inline bool haveconvertediinstosums = false;
// An index ranging over a set narrowed by its quantifier's condition is to range over the
// intersection set instead (the model compiler's choice).
inline bool convertiinstosums = false;
// Largest number of dimensions of a coefficient of the generated program ("MXDP").
inline std::int32_t maxdimptrkxprog = 0;
// Values of all updated coefficients (the counter of the coefficient memory routines).
inline std::int64_t totucmem = 0;
// Bytes of the allocated coefficients now (pre- and post-simulation) and the largest each has
// been; recomputed only by kxcsmem.
inline std::int64_t totprecsmemnow = 0;
inline std::int64_t totpostcsmemnow = 0;
inline std::int64_t maxprecsmem = 0;
inline std::int64_t maxpostcsmem = 0;

// ---- Instruction-group table (numig, mmnig).
inline std::int32_t numig = 0;
inline std::int32_t mmnig = 0;
inline col_i4 ncsrig;
inline col_s igtp;         // statement-kind code, two characters
inline col_c doig;
inline col_c igpostsim;
inline col_i4 iglno;
inline col_i4 igcno;
inline col_i4 igtbn;       // row in the kind's own table
inline col_l igdone;
// Model compiler only.
inline col_i4 igsc;
inline col_i4 igec;
inline col_c igsyer;
inline col_c igsmer;
inline col_c igiskw;
inline col_i4 igendlno;
inline col_i4 igendcno;
inline col_i4 igslineqn;
inline col_i4 igelineqn;
// Coefficients each group needs, end to end.
inline col_i4 csrig;
inline std::int32_t tcsrig = 0;
inline std::int32_t dcsrig = 0;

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
inline std::array<tploopig, mmnloopig> loopigarray{};   // record r at [r - 1]
inline std::int32_t numloopig = 0;
inline std::array<tploopig, mmnloopstack> loopigstack{};
inline std::int32_t toploopigstack = 0;

// ---- Submatrix table.
struct tpsubmatinfo {
    std::int32_t vcno = 0;
    std::int32_t eqno = 0;
};
inline vt::array1<tpsubmatinfo> sminfo;
inline std::int32_t numsm = 0;
inline std::array<tpsubmatinfo, 500> smthreadgroups{};
inline std::array<std::int32_t, 50> sizesmthreadgroups{};
inline std::int32_t numsmthreadgroups = 0;
inline std::int32_t totnumsminthreadgroups = 0;
inline vt::array1<std::int32_t> smexplength;
inline vt::array1<vt_tables::lbool> smhasbeendone;
inline vt::array1<vt_tables::lbool> smuseskxcsm2w;

// Seed of the random-number generator; empty until first used.
inline vt::array1<std::int32_t> origseedvalues;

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
