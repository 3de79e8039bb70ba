// The allocators of the model tables: the model compiler's keeping, fresh and extension
// allocators, and the model program's action wrappers, count wrappers and direct allocators.
#include <algorithm>

#include "modeltables/kdkxcom1.hpp"
#include "runtime/vt_callinfo.hpp"

namespace kdkxcom1 {

using vt_tables::action_is;
using vt_tables::allocate_all;
using vt_tables::fresh_allocate;
using vt_tables::keep_allocate;
using vt_tables::keeping_kind;
using vt_tables::release_all;

namespace {
// The two flags are given by position, the size test first and the retry second; swapping them
// would change how keep_allocate treats the callers of that kind.
constexpr keeping_kind keep_size_test_retry{true, true};   // kdalst
constexpr keeping_kind keep_size_test{true, false};        // kdalss, kdalmf
constexpr keeping_kind keep_retry{false, true};            // kdalfm, kdalig, kdacvu, kdaest, kdacrg
constexpr keeping_kind keep_plain{false, false};           // kdkxalcs, kdalcs

template <typename T>
void fill_rows(vt_tables::column<T>& c, std::int64_t from, std::int64_t to, const T& value) {
    // The range is cut to rows that exist, so a call with from above to, or on an empty column,
    // writes nothing. Rows 41 to 60 of a column of 50 rows fill 41 to 50.
    for (std::int64_t i = std::max<std::int64_t>(from, 1); i <= std::min(to, c.size()); ++i) c(i) = value;
}

// Grows an allocated run-time column to `rows`, keeping its contents; new rows get `value`.
template <typename T>
void grow_keeping(const char* name, vt_tables::column<T>& c, std::int64_t rows, const T& value,
                  std::string& errmes) {
    // A column not yet allocated is left for the run-time allocator, and one that is long enough
    // is never shortened.
    if (!c.allocated() || c.size() >= rows) return;
    // The seam can refuse an allocation, and a refusal takes the same way out as a resize that
    // throws.
    if (!vt_alloc_seam::allocation_allowed()) {
        vt_tables::stop_alloc(name, errmes);
        return;
    }
    try {
        c.resize(rows, value);
    } catch (const std::exception&) {
        vt_tables::stop_alloc(name, errmes);
    }
}
}  // namespace

// ---- Sets and subsets.

void kdalst(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope ci("KDALST");
    bool changed = false;
    // The result is taken as the number of rows whose contents survived; the fill below depends on
    // it.
    const std::int64_t kept =
        keep_allocate("KDALST", action, desval, minval, mmnst,
                      {&stnam, &stszub, &stszst, &stadd, &stnamedby, &stelst, &stszcn, &stelfn, &stelhd, &sttp,
                       &stpostsim, &stiscn, &stiecn, &stisin, &stiein, &stistm, &stlb},
                      keep_size_test_retry, errmes, &changed);
    if (!changed) return;
    // Only rows after the kept ones get the start value. If 40 rows were kept and the bound is now
    // 60, rows 41 to 60 become 'u' and the first 40 keep their letters.
    fill_rows(stnamedby, kept + 1, mmnst, 'u');
    // Sets added past the bound of the run-time columns get rows there too, of unknown size.
    grow_keeping("KDALST", ssz, mmnst, sszunset, errmes);
    grow_keeping("KDALST", stist, mmnst, std::int32_t{0}, errmes);
    grow_keeping("KDALST", stelstorig, mmnst, ' ', errmes);
}

void kdalss(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope ci("KDALSS");
    bool changed = false;
    keep_allocate("KDALSS", action, desval, minval, mmnss, {&ssltsn, &ssbgsn, &ssenfn, &sstp, &ssenhd, &sspostsim},
                  keep_size_test, errmes, &changed);
    if (!changed) return;
    // ssmpst is asked for one row more than the bound of subsets, because setupssi4 copies numss +
    // 1 of its entries.
    grow_keeping("KDALSS", ssmpst, std::int64_t{mmnss} + 1, ssnotset, errmes);
    grow_keeping("KDALSS", ssios, mmnss, ssnotset, errmes);
}

void allst(std::string_view action, std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLST");
    // A count of zero or less becomes 1, so the tables still get a row in a model without sets.
    const std::int32_t m = std::max(n1, 1);
    // This must come first: the run-time columns below take their length from mmnst as kdalst
    // leaves it.
    kdalst(action, m, m, errmes);
    if (action_is(action, "d")) {
        // The run-time columns are released here and made anew, so what they held is lost and ssz
        // goes back to sszunset.
        release_all("ALLST", {&ssz, &stist, &stelstorig}, errmes);
    } else if (!action_is(action, "p")) {
        vt_tables::stop_action("ALLST");
        return;
    }
    allocate_all("ALLST", mmnst, {&ssz, &stist, &stelstorig}, errmes);
    fill_rows(ssz, 1, mmnst, sszunset);
}

void allss(std::string_view action, std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLSS");
    const std::int32_t m = std::max(n1, 1);
    // As in allst, the shared columns settle mmnss before the run-time columns are sized by it.
    kdalss(action, m, m, errmes);
    if (action_is(action, "d")) {
        release_all("ALLSS", {&ssmpst, &ssios}, errmes);
    } else if (!action_is(action, "p")) {
        vt_tables::stop_action("ALLSS");
        return;
    }
    allocate_all("ALLSS", mmnss, {&ssmpst, &ssios}, errmes);
    fill_rows(ssmpst, 1, std::int64_t{mmnss} + 1, ssnotset);
    fill_rows(ssios, 1, mmnss, ssnotset);
}

// ---- Mappings.

void kdalmf(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope ci("KDALMF");
    keep_allocate("KDALMF", action, desval, minval, mmnmf,
                  {&mfdomain, &mfcodomain, &mfneededforkxorqr, &mfneededhere, &mfpostsim, &mfvalueschecked},
                  keep_size_test, errmes);
}

void kxallmf(std::string_view action, std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("KXALLMF");
    const std::int32_t m = std::max(n1, 1);
    // kdalmf settles mmnmf first; mfskippos, which kdalmf does not handle, is then given that many
    // rows.
    kdalmf(action, m, m, errmes);
    if (action_is(action, "d")) {
        release_all("KXALLMF", {&mfskippos}, errmes);
    } else if (!action_is(action, "p")) {
        vt_tables::stop_action("KXALLMF");
        return;
    }
    allocate_all("KXALLMF", mmnmf, {&mfskippos}, errmes);
    // No mapping has a place among the stored values yet, so the rows begin at mfnotstored.
    fill_rows(mfskippos, 1, mmnmf, mfnotstored);
}

void kxallmfval(std::string_view action, std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("KXALLMFVAL");
    const bool is_d = action_is(action, "d");
    if (is_d) {
        // The used entries, the first topmfvaluesarray of them, are set aside before the release,
        // since the store allocated below does not hold them.
        if (!mfvaluesarray.save(topmfvaluesarray)) {
            vt_tables::stop_alloc("KXALLMFVAL", errmes);
            return;
        }
        release_all("KXALLMFVAL", {&mfvaluesarray}, errmes);
    } else if (!action_is(action, "p")) {
        vt_tables::stop_action("KXALLMFVAL");
        return;
    }
    dimmfvaluesarray = std::max(n1, 1);
    allocate_all("KXALLMFVAL", dimmfvaluesarray, {&mfvaluesarray}, errmes);
    // Filled before the restore, so that the restored entries overwrite the front and only the
    // unused tail keeps mfnotstored.
    fill_rows(mfvaluesarray, 1, dimmfvaluesarray, mfnotstored);
    if (is_d) {
        // A smaller store keeps only the entries that fit.
        topmfvaluesarray = std::min(topmfvaluesarray, dimmfvaluesarray);
        // The top was lowered first, so the restore never asks for more than the new store holds.
        // With 900 entries used and a new length of 600, the top becomes 600 and the last 300 are
        // dropped.
        mfvaluesarray.restore(topmfvaluesarray);
    } else {
        // "p" starts an empty store; values added later begin from the first entry again.
        topmfvaluesarray = 0;
    }
}

// ---- Formulas, instruction groups, equations and updates: the model compiler's allocators.

void kdalfm(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope ci("KDALFM");
    keep_allocate("KDALFM", action, desval, minval, mmnfm,
                  {&fmlscs, &fmlscn, &fmncsi, &fmcsip, &fminit, &fmastp, &fmtp, &fmlb, &fmsm, &fmhasras,
                   &fminitwrudv, &fminitwrudvfileno, &fminitwrudvheader, &fminitwrudvlongname, &fmsizelhsmapinfo,
                   &fmhasrandom, &fmloopcontrolloopindex, &fmloopcontrolchecktype, &fmloopcontrolloopigno},
                  keep_retry, errmes);
}

void kdalig(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope ci("KDALIG");
    keep_allocate("KDALIG", action, desval, minval, mmnig,
                  {&igtp, &iglno, &igsc, &igec, &igpostsim, &igtbn, &igcno, &ncsrig, &igsyer, &igsmer, &igiskw,
                   &igendlno, &igendcno, &igslineqn, &igelineqn},
                  keep_retry, errmes);
}

void kdacvu(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope ci("KDACVU");
    // udcvi is also allocated by alludcvi, which records the length in dimudcvi and not in mmncvu,
    // so which bound is current depends on the allocator that ran.
    keep_allocate("KDACVU", action, desval, minval, mmncvu, {&udcvi}, keep_retry, errmes);
}

void kdaest(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope ci("KDAEST");
    // eqstn likewise has two bounds: mmestn when allocated here, deqstn when allocated by alleqs.
    keep_allocate("KDAEST", action, desval, minval, mmestn, {&eqstn}, keep_retry, errmes);
}

void kdacrg(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope ci("KDACRG");
    // Here the bound is shared: allrig records the length of csrig in dcsrig too.
    keep_allocate("KDACRG", action, desval, minval, dcsrig, {&csrig}, keep_retry, errmes);
}

void kdalud(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope ci("KDALUD");
    fresh_allocate("KDALUD", action, desval, mmnud, {&udlscn, &udncvi, &udcvip, &udtp, &udastp, &udlscs}, errmes);
}

void kdaleq(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope ci("KDALEQ");
    fresh_allocate("KDALEQ", action, desval, mmneq,
                   {&eqnam, &eqnind, &eqstnp, &eqign, &eqstat, &eqlb, &eqsm, &eqnsubmat, &eqorig, &eqendename_lno,
                    &eqendename_cno, &eqendformula_lno, &eqendformula_cno, &eqhomotopycsno},
                   errmes);
}

// ---- Coefficients and variables.

void kdkxalcs(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope ci("KDKXALCS");
    // csow is false in every new row (its start value) before the kept rows come back.
    keep_allocate("KDKXALCS", action, desval, desval, mmncs,
                  {&csnam, &csnind, &csstnp, &cschlen, &cslb, &cstp, &csiufm, &cspostsim, &csmpdm, &csmpcd, &csmptp,
                   &csas, &csvrp, &csdif, &csow, &csvpqtype},
                  keep_plain, errmes);
}

void kdalcs(std::string_view action, std::int32_t desval, std::int32_t /*minval*/, std::string& errmes) {
    vt_callinfo::scope ci("KDALCS");
    // Taken before kdkxalcs moves mmncs. When growing from 100 to 150, mmncs is already 150 at the
    // second call while cslsbn, cslmdn and cssm still have 100 rows; own_bound hands over the old
    // figure.
    std::int32_t own_bound = mmncs;
    kdkxalcs(action, desval, errmes);
    keep_allocate("KDALCS", action, desval, desval, own_bound, {&cslsbn, &cslmdn, &cssm}, keep_plain, errmes);
    // Clears csow in the kept rows as well as the new ones, which kdkxalcs alone does not do.
    fill_rows(csow, 1, mmncs, vt_tables::lbool{false});
}

void allcs(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLCS");
    // Sets mmncs, which the run-time columns below take as their length, so the order cannot be
    // turned round.
    kdkxalcs("p", n1, errmes);
    allocate_all("ALLCS", mmncs,
                 {&cschwkst, &csdim, &dwkpos, &csmult, &cssmch, &cscalc, &csnud, &csrangecheckedthisstep,
                  &qrsinglevectargetarr, &qrdoublevectargetarr, &qrintvectargetarr, &qrcharvectargetarr,
                  &csisallocated, &cssize, &qrucsinglevectargetarr, &qrucdoublevectargetarr, &csucisallocated},
                 errmes);
    // No coefficient counts as allocated at first. The string-store allocators set this flag later
    // for their own coefficients, and csucmemalloc reads it to decide what to count.
    fill_rows(csisallocated, 1, mmncs, vt_tables::lbool{false});
    // Minus one cannot be a number of values, so it stays distinct from a coefficient of size 0.
    fill_rows(cssize, 1, mmncs, std::int64_t{-1});
    // With a start of 0, the first value of a coefficient works out at position 0, which get1vchcs
    // and put1vchcs refuse.
    fill_rows(cschwkst, 1, mmncs, std::int32_t{0});
    fill_rows(csucisallocated, 1, mmncs, vt_tables::lbool{false});
}

void kdkxalvc(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope ci("KDKXALVC");
    fresh_allocate("KDKXALVC", action, desval, mmnvc,
                   {&vcnam, &vcnind, &vctp, &vcstnp, &vcstat, &vclb, &ncsmvc, &vclev, &vclevc, &vcvpqtype, &vchasios},
                   errmes);
}

void kdalvc(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope ci("KDALVC");
    kdkxalvc(action, desval, errmes);
    // Both calls are given the same desval and the same mmnvc, so these four columns match the
    // rows of those from kdkxalvc.
    fresh_allocate("KDALVC", action, desval, mmnvc, {&vclsbn, &vcbseq, &vcbsor, &vcsm}, errmes);
}

void allvc(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLVC");
    kdkxalvc("p", n1, errmes);
    allocate_all("ALLVC", mmnvc, {&ncp, &vcwkst, &colbf, &vcdim, &vcmult, &vcpgch, &smnd, &vcbseq}, errmes);
}

// ---- Files, reads, writes, displays, transfers.

void kdaltr(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope ci("KDALTR");
    fresh_allocate("KDALTR", action, desval, mmntr, {&trhd, &trfln1, &trfln2, &trifheaderexists}, errmes);
}

void alltr(std::int32_t n1, std::string& errmes) { kdaltr("p", n1, errmes); }

void kdalds(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope ci("KDALDS");
    fresh_allocate("KDALDS", action, desval, mmnds, {&dslb, &dscsn, &dsastp, &dssm, &dsarg, &dsseteltisin}, errmes);
}

void kxalds(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("KXALDS");
    // The bound is set directly because kdalds is not called. dsastp and dssm, which kdalds does
    // allocate, are left out here.
    mmnds = n1;
    allocate_all("KXALDS", n1, {&dslb, &dscsn, &dsarg, &dsseteltisin}, errmes);
}

void kdkxalwr(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope ci("KDKXALWR");
    fresh_allocate("KDKXALWR", action, desval, mmnwr,
                   {&wrlb, &wrcsn, &wrfln, &wrvltp, &wrhd, &wrln, &wrarg, &wrseteltisin, &wrvar, &wrtp, &wrmaptp,
                    &wrtabletype, &numcvwritetable},
                   errmes);
}

void kdalwr(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope ci("KDALWR");
    // The columns shared with the model program come first; wrastp and wrsm are added only by this
    // allocator.
    kdkxalwr(action, desval, errmes);
    fresh_allocate("KDALWR", action, desval, mmnwr, {&wrastp, &wrsm}, errmes);
}

void kxalwr(std::int32_t n1, std::string& errmes) { kdkxalwr("p", n1, errmes); }

void kdkxalrd(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope ci("KDKXALRD");
    fresh_allocate("KDKXALRD", action, desval, mmnrd,
                   {&rdcsn, &rdfln, &rdinit, &rdud, &rdtp, &rdifheaderexists, &rdhd, &rdarg, &rdseteltisin, &rdlnm},
                   errmes);
    fill_rows(rdlnm, 1, mmnrd, std::string());
}

void kdalrd(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope ci("KDALRD");
    kdkxalrd(action, desval, errmes);
    fresh_allocate("KDALRD", action, desval, mmnrd, {&rdastp, &rdsm}, errmes);
}

void kxalrd(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("KXALRD");
    kdkxalrd("p", n1, errmes);
    allocate_all("KXALRD", mmnrd, {&rddrls, &rdtxor}, errmes);
    // rddrls needs a start value of 0; rdtxor is allocated beside it but not filled here.
    fill_rows(rddrls, 1, mmnrd, std::int32_t{0});
}

void kdalfl(std::string_view action, std::int32_t desval, std::string& errmes) {
    vt_callinfo::scope ci("KDALFL");
    fresh_allocate("KDALFL", action, desval, mmnfl,
                   {&fllnam, &flstat, &flanam, &fltyp, &fltoo, &flfm, &flspsp, &fludst, &flsm, &fllb}, errmes);
}

void allfl(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLFL");
    // Gives mmnfl its value, which sizes the run-time columns and bounds the two fills after them.
    kdalfl("p", n1, errmes);
    allocate_all("ALLFL", mmnfl, {&afn, &afs, &flrls, &fludh1, &flntru, &fltempcopy}, errmes);
    fill_rows(flrls, 1, mmnfl, std::int32_t{0});
    fill_rows(fltempcopy, 1, mmnfl, 'n');
}

// ---- Direct allocators of the model program.

void allfm(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLFM");
    // Sets the same mmnfm as kdalfm, but allocates only part of its columns; code that runs after
    // this allocator must not count on the others, such as fmlb or fmsm.
    mmnfm = n1;
    allocate_all("ALLFM", n1,
                 {&fmhasras, &fmsizelhsmapinfo, &fminit, &fmlscn, &fmtp, &fmhasrandom, &fmloopcontrolloopindex,
                  &fmloopcontrolchecktype},
                 errmes);
}

void alludcvi(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLUDCVI");
    dimudcvi = n1;
    allocate_all("ALLUDCVI", n1, {&udcvi}, errmes);
}

void allud(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLUD");
    // Shares mmnud with kdalud and leaves out udastp and udlscs.
    mmnud = n1;
    allocate_all("ALLUD", n1, {&udlscn, &udncvi, &udcvip, &udtp}, errmes);
}

void alleqs(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLEQS");
    deqstn = n1;
    allocate_all("ALLEQS", n1, {&eqstn}, errmes);
}

void alleq(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLEQ");
    // neq, rowbf and eqpgch are allocated here and not by kdaleq, while columns such as eqorig and
    // eqhomotopycsno come only from kdaleq.
    mmneq = n1;
    allocate_all("ALLEQ", n1, {&eqnind, &eqstnp, &neq, &rowbf, &eqpgch, &eqstat, &eqlb, &eqnam, &eqnsubmat}, errmes);
}

void allrig(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLRIG");
    dcsrig = n1;
    allocate_all("ALLRIG", n1, {&csrig}, errmes);
}

void allig(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLIG");
    mmnig = n1;
    allocate_all("ALLIG", n1, {&ncsrig, &igtp, &doig, &igpostsim, &iglno, &igcno, &igtbn, &igdone}, errmes);
    // doig and igdone belong to this allocator alone, not to kdalig. igdone is cleared so that no
    // group passes as done before it has run.
    fill_rows(igdone, 1, mmnig, vt_tables::lbool{false});
}

}  // namespace kdkxcom1
