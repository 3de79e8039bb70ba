// The three moments at which the main program allocates the stores of a run, in their order.
#include "memory/allocation_moments.hpp"

#include <algorithm>

#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "memory/sim_stores.hpp"
#include "memory/string_stores.hpp"
#include "runtime/vt_callinfo.hpp"

namespace vt_moments {

namespace {
std::int32_t at_least1(std::int32_t n) { return std::max(n, 1); }
// "p" the first time, "d" when the store is already there (a later preliminary pass).
const char* first_or_again(bool allocated) { return allocated ? "d" : "p"; }
}  // namespace

void after_model_counts(const model_counts& c, std::string& errmes) {
    vt_callinfo::scope ci("ALLOCMODELSTORES");
    qrinc1::allcmv(at_least1(c.tcsmvc), errmes);
    qrinc5::allin(at_least1(c.numin), errmes);
    qrinc1::allcss(at_least1(c.ncsstn), errmes);
    if (c.has_equations) {
        qrinc1::allvcs(at_least1(c.nvcstn), errmes);
        qrinc1::alloccinfo(c.topeqoccinfo, c.topvcoccinfo, errmes);
        qrinc1::allcvc(at_least1(c.numcvc), errmes);
        qrinc1::allbvc(at_least1(c.numbvc), errmes);
    } else {
        qrinc1::allvcs(1, errmes);
        qrinc1::alloccinfo(1, 1, errmes);
        qrinc1::allcvc(1, errmes);
        qrinc1::allbvc(1, errmes);
    }
    qrinc1::allcvs(c.simulating ? at_least1(c.xcvcsn) : 1, errmes);
    qrinc1::allbvs(c.simulating ? at_least1(c.xbvcsn) : 1, errmes);
    qrcomp::kxalcp("p", at_least1(c.numcp), errmes);
    qrinc1::tpcsvr = c.tpcsvr;
    qrinc1::alcsvr(at_least1(c.tpcsvr), errmes);
    if (c.svfm || c.interpreting) {
        qrinc1b::allril(at_least1(c.mxqrrs), at_least1(c.mxqris), at_least1(c.mxqrlg), errmes);
        qrinc1b::alloir(at_least1(c.mxqrop), at_least1(c.mxqrin), at_least1(c.mxqrrc), at_least1(c.mxqric), errmes);
    }
    qrinc3::kxaiinsvsk("p", 1, 1, errmes);
}

void at_preliminary_pass(std::string& errmes) {
    vt_callinfo::scope ci("ALLOCPRELIMSTORES");
    qrinc4::allchcsmem(first_or_again(qrinc4::chcsmem.allocated()), 1, errmes);
    psimmod2::allchcsmemps(first_or_again(psimmod2::chcsmemps.allocated()), 1, errmes);
    qrinc8::allcow(first_or_again(qrinc8::rcow.allocated()), 1, errmes);
    qrinc6::allssm(first_or_again(qrinc6::ssmp.allocated()), 1, errmes);
}

void after_preliminary_pass(const after_prelim& a, std::string& errmes) {
    vt_callinfo::scope ci("ALLOCSIMSTORES");
    if (a.has_equations || a.closure_statements || a.svi_file) {
        qrinc5::mmcomp = at_least1(a.xmcomp);
        qrinc5::allmnr(a.xmnrow + 1, errmes);
        qrinc5::all_newterr(a.delnewtl ? a.xmnrow + 2 : 1, errmes);
        qrinc5::allmnc(a.xmncol + 1, errmes);
    }
    const bool sim_or_shock = a.simulating || a.shocks;
    if (a.simulating || a.closure_statements || a.shocks) {
        qrinc5::allmli(a.xmncol + 1, errmes);
        qrinc5::allsh(sim_or_shock ? a.xmncol + 2 * a.xmcomp - a.xmnrow + 1 : 1, errmes);
    }
    const std::int32_t mbncol = a.simulating ? a.xbncol + 1 : 1;
    if (a.runtcs) {
        simres0::allsmr(a.simulating && a.interpreting && !a.vcshm ? a.xsmres + 1 : 1, errmes);
        qrinc5::allbnc(sim_or_shock ? a.xbncol + 1 : 1, errmes);
        qrinc5::all_sol1(a.usesol1wk ? 1 : mbncol, errmes);
        const bool leapfrog = traits(a.method).leapfrog;
        qrinc5::all_lstsol(a.usesol1wk || !leapfrog ? 1 : mbncol, errmes);
        qrinc5::all_mstsol(a.usemstsolwk ? 1 : mbncol, errmes);
        qrinc5::all_levres(mbncol, errmes);
        qrinc5::allsrw(a.simulating && !a.nzshm ? 5 * a.xmnrow : 1, errmes);
        if (a.simulating && (leapfrog || a.cpdoap)) qrinc8::allcow("d", a.xrcow, errmes);
    }
    const bool wide = a.simulating && (a.several_subintervals || a.cpdoap);
    qrinc5::allfga(wide && !a.usefgawk ? mbncol : 1, errmes);
    qrinc5::allmv(wide ? mbncol : 1, errmes);
    qrinc5::alldatnfga(wide ? a.totucmem : 1, errmes);
    qrinc5::all_sim1(a.simulating && !a.nzshm ? a.mmnrow : 1, errmes);
    qrinc5::all_scal(a.simulating && a.scaleq && !a.nzshm ? a.mmnrow : 1, errmes);
    qrinc4::allchcsmem("d", a.tpchcsmem, errmes);
    if (a.postsim_pass2) psimmod2::allchcsmemps("d", a.tpchcsmemps, errmes);
}

}  // namespace vt_moments
