// Allocators of the simulation stores and of the argument and occurrence lists of the model
// tables: each sets its bound and allocates; "d" (where accepted) releases first and loses the
// contents. Failures: 24200 status 5014, releases of what is not allocated 24300 status 1.
#include <algorithm>

#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"

namespace {
using vt_tables::column;

// Sizes the arrays of the simulation stores: each allocator records its bound and then allocates
// the columns that share it, passing the routine's name along for the error report. Several
// lengths are products that use bounds set elsewhere, so dmmtog must be set before allril, mmsbt
// before all_mstsol, all_lstsol, allmnc and allmnr, and dmstsl before all_mstsol. Such products
// are formed in 64 bits and most go through positions before the allocation. Some allocators
// release an earlier allocation themselves, while others leave that to a separate release routine.
// The reset functions put bounds and columns back to their starting state.
template <typename T>
void alloc(const char* name, column<T>& c, std::int64_t n, std::string& errmes) {
    if (!c.allocate(n)) vt_tables::stop_alloc(name, errmes);
}

// T is deduced from both the column and the value, so the value must have exactly the element
// type; this is why callers write std::int32_t{0} and 0.0f rather than a plain 0.
template <typename T>
void alloc_fill(const char* name, column<T>& c, std::int64_t n, const T& value, std::string& errmes) {
    alloc(name, c, n, errmes);
    std::fill(c.begin(), c.end(), value);
}

// Reports a column that was not allocated. Routines for which that is a normal case either test
// allocated() first or call the column's own release() and ignore the result.
template <typename T>
void release(const char* name, column<T>& c, std::string& errmes) {
    if (!c.release()) vt_tables::stop_release(name, errmes);
}

// Sizes such as 9 x n or n x (mmsbt + 1) are formed in 64 bits; more positions than a 4-byte
// bound can count stop the run.
std::int64_t positions(const char* name, std::int64_t n) {
    // For example, 9 x 300,000,000 = 2,700,000,000 is above the 4-byte limit of 2,147,483,647 and
    // is caught here; computed in 32 bits it would already have overflowed before the test.
    if (n > INT32_MAX) termination::error_stop(name, "E-Array too large for its bound", termination::user_err_id);
    return n;
}

// "p" or "d", or the stop for any other action; true for "d".
bool release_action(const char* name, std::string_view action, bool& ok) {
    // Both "p" and a refused action return false, so ok is what tells them apart. Callers must
    // test it before they change a bound or allocate.
    ok = true;
    if (vt_tables::action_is(action, "d")) return true;
    if (vt_tables::action_is(action, "p")) return false;
    vt_tables::stop_action(name);
    ok = false;
    return false;
}
}  // namespace

namespace qrinc1 {

void alloccinfo(std::int32_t n1, std::int32_t n2, std::string& errmes) {
    vt_callinfo::scope ci("AllOccInfo");
    // Both lists get at least one entry, so a model without occurrences (n1 = 0) has a bound of 1
    // and an allocated array.
    kdkxcom1::dimeqoccinfo = std::max(n1, 1);
    kdkxcom1::dimvcoccinfo = std::max(n2, 1);
    alloc("AllOccInfo", kdkxcom1::eqoccinfo, kdkxcom1::dimeqoccinfo, errmes);
    alloc("AllOccInfo", kdkxcom1::vcoccinfo, kdkxcom1::dimvcoccinfo, errmes);
    // Runs parallel to vcoccinfo under the same bound, so one index is valid in both.
    alloc("AllOccInfo", kdkxcom1::vcoccsinfo, kdkxcom1::dimvcoccinfo, errmes);
}

void allcmv(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLCMV");
    dcsmvc = n1;
    alloc("ALLCMV", csmvc, n1, errmes);
}

void allbvs(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLBVS");
    dbvcsn = n1;
    alloc("ALLBVS", bvcstn, n1, errmes);
}

void allcvs(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLCVS");
    dcvcsn = n1;
    alloc("ALLCVS", cvcstn, n1, errmes);
}

void allbvc(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLBVC");
    mmnbvc = n1;
    // These columns share the bound mmnbvc, and one index addresses the same entry in each. A
    // column added to the group belongs in this list and in the one in reset.
    vt_tables::allocate_all("ALLBVC", n1, {&bvcncp, &bvcnin, &bvcnam, &bvctp, &vclvc1, &sbcomp, &bvclvn}, errmes);
}

void allcvc(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLCVC");
    mmncvc = n1;
    // As in allbvc, one bound (mmncvc) covers the whole group, so the columns must be allocated
    // together.
    vt_tables::allocate_all("ALLCVC", n1,
                            {&cvcncp, &cvcnin, &excmp, &endcmp, &shcomp, &oncomp, &colbfc, &cvcnam, &ovname, &cvctp,
                             &cvclvn, &cvcvpqtype},
                            errmes);
}

void allvcs(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLVCS");
    dvcstn = n1;
    alloc("ALLVCS", vcstn, n1, errmes);
}

void alcsvr(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALCSVR");
    dcsvrs = n1;
    alloc("ALCSVR", csvrst, n1, errmes);
}

void allcss(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLCSS");
    dcsstn = n1;
    alloc("ALLCSS", csstn, n1, errmes);
}

// Covers the stores of this namespace only; the kdkxcom1 lists and bounds set by alloccinfo keep
// their state.
void reset() {
    for (bool* f : {&dopre, &runtel, &runtsz, &runtss, &runtcs, &didpre, &prelim, &echo1, &pgdsim, &rdtop}) *f = false;
    rdtun = 0;
    tprcm = 0;
    method = solution_method::euler;
    for (std::int32_t* n : {&tpicm, &tpstel, &dcsstn, &mmcstn, &dvcstn, &mmvstn, &dcsmvc, &dcsvrs, &tpcsvr, &numbvc,
                            &mmnbvc, &dbvcsn, &numcvc, &mmncvc, &dcvcsn, &totcol, &totrow})
        *n = 0;
    // The columns differ in element type, so they are handled through their common base class,
    // which lets one list hold them all.
    for (vt_tables::column_base* c :
         vt_tables::columns{&csstn, &vcstn, &csmvc, &csvrst, &bvcncp, &bvcnin, &bvcnam, &bvctp, &vclvc1, &sbcomp,
                            &bvclvn, &bvcstn, &cvcncp, &cvcnin, &excmp, &endcmp, &shcomp, &oncomp, &colbfc, &cvcnam,
                            &ovname, &cvctp, &cvclvn, &cvcvpqtype, &cvcstn})
        c->reset();
}

}  // namespace qrinc1

namespace qrinc1b {

void alloir(std::int32_t n1, std::int32_t n2, std::int32_t n3, std::int32_t n4, std::string& errmes) {
    vt_callinfo::scope ci("ALLOIR");
    // The four bounds are independent of each other, one for each array allocated below.
    mmqrop = n1;
    mmqrin = n2;
    mmqrrc = n3;
    mmqric = n4;
    alloc("ALLOIR", qrop, n1, errmes);
    alloc("ALLOIR", qrint, n2, errmes);
    alloc("ALLOIR", qrrc, n3, errmes);
    alloc("ALLOIR", qric, n4, errmes);
}

void allril(std::int32_t n1, std::int32_t n2, std::int32_t n3, std::string& errmes) {
    vt_callinfo::scope ci("ALLRIL");
    mmqrrs = n1;
    mmqris = n2;
    mmqrlg = n3;
    // Held in 64 bits so that the products below are too. With the starting value dmmtog = 50, n1
    // = 1000 gives rs 50,000 positions, while mmqrrs keeps the 1000. Negative factors count as 0.
    const std::int64_t tog = std::max(dmmtog, 0);
    alloc("ALLRIL", rs, positions("ALLRIL", tog * std::max(n1, 0)), errmes);
    alloc("ALLRIL", is, positions("ALLRIL", tog * std::max(n2, 0)), errmes);
    alloc("ALLRIL", lg, positions("ALLRIL", tog * std::max(n3, 0)), errmes);
}

// Expects allril to have run, since each release reports an unallocated column. The bounds mmqrrs,
// mmqris and mmqrlg keep their values.
void deallril(std::string& errmes) {
    vt_callinfo::scope ci("DEALLRIL");
    release("DEALLRIL", rs, errmes);
    release("DEALLRIL", is, errmes);
    release("DEALLRIL", lg, errmes);
}

void reset() {
    mmqrop = mmqrin = mmqrrc = mmqric = mmqrrs = mmqris = mmqrlg = 0;
    // A factor in the lengths formed by allril, so it goes back to 50 rather than 0; with 0 the
    // arrays there would have no positions.
    dmmtog = 50;
    updmod = false;
    actp.clear();
    for (vt_tables::column_base* c : vt_tables::columns{&qrop, &qrint, &qrrc, &qric, &rs, &is, &lg}) c->reset();
}

}  // namespace qrinc1b

namespace qrinc5 {

void allin(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLIN");
    mmnin = n1;
    alloc("ALLIN", innam, n1, errmes);
}

void all_newterr(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALL_NewtErr");
    newterr_dim = n1;
    alloc("ALL_NewtErr", newterr, n1, errmes);
}

// Calls the column's release directly and ignores the result, so nothing is reported when newterr
// was not allocated. newterr_dim is left as it was.
void dall_newterr(std::string&) { newterr.release(); }

void all_sim1(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALL_SIM1");
    // The columns of this group are allocated together, so itrefy answers for all of them. A
    // repeated call therefore resizes the group, and the old contents are lost.
    if (itrefy.allocated()) {
        release("ALL_SIM1", rhs, errmes);
        release("ALL_SIM1", itrefy, errmes);
        release("ALL_SIM1", itrefr, errmes);
        release("ALL_SIM1", itrfar, errmes);
        release("ALL_SIM1", itrefaccwarnvalues, errmes);
        release("ALL_SIM1", itrfdr, errmes);
        release("ALL_SIM1", iww, errmes);
        release("ALL_SIM1", ikeep1, errmes);
    }
    for (column<float>* c : {&rhs, &itrefy, &itrefr, &itrfar, &itrefaccwarnvalues}) alloc("ALL_SIM1", *c, n1, errmes);
    alloc("ALL_SIM1", itrfdr, n1, errmes);
    // Nine positions for each of the n1 entries: n1 = 1000 gives 9000. The factor is widened
    // before the multiplication, not after it.
    alloc("ALL_SIM1", iww, positions("ALL_SIM1", 9 * std::int64_t{std::max(n1, 0)}), errmes);
    // dkeep1 is the full length of ikeep1, not n1: n1 = 1000 gives 10,007. The sum is checked in
    // 64 bits before it is narrowed to the 4-byte bound.
    dkeep1 = static_cast<std::int32_t>(positions("ALL_SIM1", 10 * std::int64_t{n1} + 7));
    alloc("ALL_SIM1", ikeep1, dkeep1, errmes);
}

void all_scal(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALL_SCAL");
    // rscal and cscal are allocated and released as a pair, so testing one is enough.
    if (rscal.allocated()) {
        release("ALL_SCAL", rscal, errmes);
        release("ALL_SCAL", cscal, errmes);
    }
    dscal = n1;
    alloc("ALL_SCAL", rscal, n1, errmes);
    alloc("ALL_SCAL", cscal, n1, errmes);
}

void all_mstsol(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALL_MSTSOL");
    dim1_mstsol = n1;
    // The first factor is 64-bit, which makes the whole product 64-bit. With n1 = 100, mmsbt = 2
    // and dmstsl = 3 the length is 100 x 3 x 3 = 900. mmsbt and dmstsl must not grow afterwards
    // without a new allocation.
    const std::int64_t n = std::int64_t{std::max(n1, 0)} * std::max(mmsbt + 1, 0) * std::max(dmstsl, 0);
    alloc_fill("ALL_MSTSOL", mstsol, positions("ALL_MSTSOL", n), 0.0f, errmes);
}

// Clears the bound along with the array; dall_lstsol, in contrast, leaves dim1_lstsol unchanged.
void dall_mstsol(std::string&) {
    mstsol.release();
    dim1_mstsol = 0;
}

void all_lstsol(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALL_LSTSOL");
    dim1_lstsol = n1;
    const std::int64_t n = std::int64_t{std::max(n1, 0)} * std::max(mmsbt + 1, 0);
    // Filled with a nonzero value, unlike mstsol, so an entry that has not been stored yet differs
    // from a solution of 0.
    alloc_fill("ALL_LSTSOL", lstsol, positions("ALL_LSTSOL", n), -167.123f, errmes);
}

void dall_lstsol(std::string&) { lstsol.release(); }

// No bound is recorded for these two arrays, so code that uses them has to know n1 from elsewhere.
void all_sol1(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALL_SOL1");
    alloc_fill("ALL_SOL1", fulsol, n1, 0.0f, errmes);
    alloc_fill("ALL_SOL1", cpmsol, n1, 0.0f, errmes);
}

void dall_sol1(std::string& errmes) {
    vt_callinfo::scope ci("DALL_SOL1");
    // Makes the call harmless when all_sol1 has not run or the arrays are already released; fulsol
    // answers for cpmsol too.
    if (!fulsol.allocated()) return;
    release("DALL_SOL1", fulsol, errmes);
    release("DALL_SOL1", cpmsol, errmes);
}

void all_levres(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALL_LEVRES");
    dlevres = n1;
    alloc("ALL_LEVRES", levres, n1, errmes);
}

void dall_levres(std::string&) { levres.release(); }

void allmv(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLMV");
    dimmv = n1;
    // The whole group starts from neutral values, zeros here and in mvsint and blanks in mvxtpc,
    // all under the bound dimmv.
    for (column<float>* c : {&mvmaxp, &mvmaxc, &mvmeap, &mvmeac}) alloc_fill("ALLMV", *c, n1, 0.0f, errmes);
    alloc_fill("ALLMV", mvsint, n1, std::int32_t{0}, errmes);
    alloc_fill("ALLMV", mvxtpc, n1, ' ', errmes);
}

void dallmv(std::string& errmes) {
    vt_callinfo::scope ci("DALLMV");
    // mvmaxp stands for the group allocated by allmv. Without this test a second call would be
    // reported as a failed release.
    if (!mvmaxp.allocated()) return;
    for (column<float>* c : {&mvmaxp, &mvmaxc, &mvmeap, &mvmeac}) release("DALLMV", *c, errmes);
    release("DALLMV", mvsint, errmes);
    release("DALLMV", mvxtpc, errmes);
}

void alldatnfga(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLDATNFGA");
    dimdatnfga = n1;
    alloc("ALLDATNFGA", datnfga, n1, errmes);
}

void daldatnfga(std::string&) { datnfga.release(); }

void allfga(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLFGA");
    dvnfga = n1;
    alloc("ALLFGA", vnfga, n1, errmes);
}

void dalfga(std::string&) { vnfga.release(); }

void allsrw(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLSRW");
    // Releases without a report, so the first call and later resizing calls take the same path;
    // earlier contents are not kept.
    simrw.release();
    dsimrw = n1;
    alloc("ALLSRW", simrw, n1, errmes);
}

void allmnc(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLMNC");
    mmncol = n1;
    // One entry more than the n1 of the other columns: n1 = 100 gives 101. The addition is done in
    // 64 bits so that the largest n1 does not overflow.
    alloc("ALLMNC", colptr, std::int64_t{std::max(n1, 0)} + 1, errmes);
    for (column<float>* c : {&xshock, &xshoc2, &xshoc3}) alloc("ALLMNC", *c, n1, errmes);
    alloc_fill("ALLMNC", lhsmap, n1, std::int32_t{0}, errmes);
    alloc("ALLMNC", env, n1, errmes);
    // Holds mmsbt + 1 values for each of the n1 entries, so with n1 = 100 and mmsbt = 2 it has 300
    // positions. A later increase of mmsbt would outgrow it.
    alloc("ALLMNC", shenv, positions("ALLMNC", std::int64_t{std::max(n1, 0)} * std::max(mmsbt + 1, 0)), errmes);
    alloc("ALLMNC", bgset1, n1, errmes);
    alloc("ALLMNC", sbset1, n1, errmes);
    // cpxnap and cpshap start blank, and lhsmap and cpfsol start at zero; this routine gives the
    // other columns of the group no starting value.
    alloc_fill("ALLMNC", cpxnap, n1, ' ', errmes);
    alloc_fill("ALLMNC", cpshap, n1, ' ', errmes);
    alloc_fill("ALLMNC", cpfsol, n1, 0.0f, errmes);
}

void allmnr(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLMNR");
    mmnrow = n1;
    // cumcol is longer than its bound suggests: mmnrow holds n1, while the array has n1 x (mmsbt +
    // 1) positions.
    alloc("ALLMNR", cumcol, positions("ALLMNR", std::int64_t{std::max(n1, 0)} * std::max(mmsbt + 1, 0)), errmes);
}

void allbnc(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLBNC");
    mbncol = n1;
    alloc_fill("ALLBNC", endsol, n1, 0.0f, errmes);
    alloc_fill("ALLBNC", pndsol, n1, 0.0f, errmes);
}

void dallbnc(std::string& errmes) {
    vt_callinfo::scope ci("DALLBNC");
    // endsol and pndsol are allocated together by allbnc, so one test covers both and a call
    // without them does nothing.
    if (!endsol.allocated()) return;
    release("DALLBNC", endsol, errmes);
    release("DALLBNC", pndsol, errmes);
}

void allmli(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLMLI");
    mmlist = n1;
    // The four lists share the bound mmlist, so one length check serves them all.
    for (column<std::int32_t>* c : {&exlst, &endlst, &shlst, &sblist}) alloc("ALLMLI", *c, n1, errmes);
}

void allsh(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLSH");
    mmshk = n1;
    alloc("ALLSH", shock, n1, errmes);
}

void reset() {
    for (std::int32_t* n : {&numin, &mmnin, &mmnrow, &mmncol, &mbncol, &mmlist, &mmshk, &mmcomp, &mmsbt, &tbcol,
                            &newterr_dim, &dim1_mstsol, &dim1_lstsol, &dlevres, &dimmv, &dimdatnfga, &dvnfga, &dsimrw,
                            &dkeep1, &dscal, &mmlval, &tlval, &nsubto, &tnummv, &tvnfga, &tdatnfga, &tshock, &tshlst,
                            &tndlst})
        *n = 0;
    // A factor in the length of mstsol, so its starting value is 1; at 0, all_mstsol would ask for
    // an empty array.
    dmstsl = 1;
    // The list also takes in prelev, pstlev, prelvi and pstlvi, which none of the allocators above
    // sizes. A column added to this store has to be entered here, or its contents carry over into
    // the next run.
    for (vt_tables::column_base* c :
         vt_tables::columns{&innam,  &newterr, &cumcol, &colptr, &xshock, &xshoc2, &xshoc3, &lhsmap, &env,
                            &shenv,  &bgset1,  &sbset1, &cpxnap, &cpshap, &cpfsol, &endsol, &pndsol, &exlst,
                            &endlst, &shlst,   &sblist, &shock,  &mstsol, &lstsol, &fulsol, &cpmsol, &levres,
                            &mvmaxp, &mvmaxc,  &mvmeap, &mvmeac, &mvsint, &mvxtpc, &datnfga, &vnfga, &simrw,
                            &rhs,    &itrefy,  &itrefr, &itrfar, &itrefaccwarnvalues, &itrfdr, &iww, &ikeep1,
                            &rscal,  &cscal, &prelev, &pstlev, &prelvi, &pstlvi})
        c->reset();
}

}  // namespace qrinc5

namespace qrinc8 {

void allcow(std::string_view action, std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLCOW");
    bool ok = true;
    // "d" expects rcow to be allocated, since a release of nothing is reported; a first allocation
    // uses "p".
    if (release_action("ALLCOW", action, ok)) release("ALLCOW", rcow, errmes);
    // Leaves before drcow changes, so a refused action keeps the old bound and array together.
    if (!ok) return;
    drcow = n1;
    alloc("ALLCOW", rcow, n1, errmes);
}

void reset() {
    drcow = 0;
    rcow.reset();
}

}  // namespace qrinc8

namespace qrcomp {

void kxalcp(std::string_view action, std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("KXALCP");
    bool ok = true;
    if (release_action("KXALCP", action, ok))
        vt_tables::release_all("KXALCP", {&cpint, &cpreal, &cpchar, &cpeactol, &cpbactol}, errmes);
    // Tested before mmncp is set, for the same reason as in allcow.
    if (!ok) return;
    mmncp = n1;
    const std::int64_t n = std::max(n1, 0);
    // Eleven integers and two reals are kept per entry: n1 = 20 gives 220 positions in cpint, 40
    // in cpreal and 20 in each of the others. mmncp holds the number of entries, not these
    // lengths.
    alloc("KXALCP", cpint, positions("KXALCP", 11 * n), errmes);
    alloc("KXALCP", cpreal, 2 * n, errmes);
    alloc("KXALCP", cpchar, n, errmes);
    alloc("KXALCP", cpeactol, n, errmes);
    alloc("KXALCP", cpbactol, n, errmes);
}

void reset() {
    // The count in use and the bound go back to 0 together with the columns, so no entry is
    // counted without storage behind it.
    numcp = 0;
    mmncp = 0;
    for (vt_tables::column_base* c : vt_tables::columns{&cpint, &cpreal, &cpchar, &cpeactol, &cpbactol}) c->reset();
}

}  // namespace qrcomp

namespace simres0 {

void allsmr(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLSMR");
    dsmres = n1;
    alloc("ALLSMR", simres, n1, errmes);
}

void reset() {
    dsmres = 0;
    simres.reset();
}

}  // namespace simres0
