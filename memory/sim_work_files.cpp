// Work files of the large simulation arrays: multi-step solutions, the solutions of one
// calculation, change records, formula-array names and the simulation-work group. Each write
// starts at the beginning of its file; counts are checked as the arrays are read back.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "files/close_position.hpp"
#include "headerarray/counted_records.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/sim_stores.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "textdata/value_lines.hpp"

namespace qrinc5 {

namespace {

namespace wf = kxmemwf;
using vt_tables::column;
// Both kxwfga and kxrfga pass this width, so the names are read back at the width they were
// written with.
constexpr std::int32_t vnfga_width = 6;

// The text is moved into errmes first, so the caller's string and the stop carry the same message.
// The abort keeps the noreturn promise if error_stop comes back, which is why callers have no
// return after a call.
[[noreturn]] void stop(const char* rout, std::string& errmes, std::string text, std::int32_t cls = termination::prog_err_id) {
    errmes = std::move(text);
    termination::error_stop(rout, errmes, cls);
    std::abort();
}

// The record length is looked up at each write, under a key that depends on the element type. The
// read helpers need none.
std::int32_t reclen(const char* key, std::string& errmes) {
    std::int32_t v = 0;
    vtbnf1(key, v, errmes);
    return v;
}

// Out-of-range sizes are clamped, not wrapped: 3000000000 becomes 2147483647 and a negative size
// becomes 0.
std::int32_t len32(std::int64_t n) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, INT32_MAX)); }

// Column (i, j) of mstsol (first extent dim1_mstsol), or column i of lstsol.
std::span<float> mstsol_column(std::int32_t i, std::int32_t j) {
    // Both indices start at 1 and are not checked here. The product is formed in 64 bits so that
    // large arrays do not overflow it. With mmsbt = 2 and dim1_mstsol = 100, column (2, 3) starts
    // at (2 * 3 + 1) * 100 = 700.
    const std::int64_t at = (std::int64_t{j - 1} * (mmsbt + 1) + (i - 1)) * dim1_mstsol;
    return std::span<float>(mstsol.data() + at, static_cast<std::size_t>(dim1_mstsol));
}
std::span<float> lstsol_column(std::int32_t i) {
    // With dim1_lstsol = 100, column 3 starts at offset 200. The span covers the whole first
    // extent, not just the entries in use.
    const std::int64_t at = std::int64_t{i - 1} * dim1_lstsol;
    return std::span<float>(lstsol.data() + at, static_cast<std::size_t>(dim1_lstsol));
}

void write_reals(std::int32_t unit, std::span<const float> a, std::int32_t n, std::string& errmes) {
    // The extent of a and the count n are passed separately, so a column allocated for mbncol
    // entries can be written for only tbcol of them.
    wr1r1(unit, len32(static_cast<std::int64_t>(a.size())), a, 1, n, reclen("mmrlr", errmes), errmes);
}
std::int32_t read_reals(std::int32_t unit, std::span<float> a, std::string& errmes) {
    // The count comes back from the read and is not compared with anything here; the caller stores
    // it or checks it.
    std::int32_t got = 0;
    rd1r1(unit, len32(static_cast<std::int64_t>(a.size())), a, 1, got, errmes);
    return got;
}
void write_ints(std::int32_t unit, std::span<const std::int32_t> a, std::int32_t n, std::string& errmes) {
    wr1i1(unit, len32(static_cast<std::int64_t>(a.size())), a, 1, n, reclen("mmrli", errmes), errmes);
}
std::int32_t read_ints(std::int32_t unit, std::span<std::int32_t> a, std::string& errmes) {
    std::int32_t got = 0;
    rd1i1(unit, len32(static_cast<std::int64_t>(a.size())), a, 1, got, errmes);
    return got;
}
// One-character columns go through strings of length 1.
void write_chars(std::int32_t unit, const column<char>& c, std::int32_t n, std::string& errmes) {
    // At least one string is made even for an empty column. Each character becomes a string of its
    // own because wr1c1 is given an array of strings.
    vt::array1<std::string> s(std::max<std::int64_t>(c.size(), 1), std::string(1, ' '));
    for (std::int64_t i = 1; i <= std::min<std::int64_t>(n, c.size()); ++i) s(i) = std::string(1, c(i));
    wr1c1(unit, len32(c.size()), s, 1, 1, n, reclen("mmrlch", errmes), errmes);
}
std::int32_t read_chars(std::int32_t unit, column<char>& c, std::string& errmes) {
    vt::array1<std::string> s(std::max<std::int64_t>(c.size(), 1), std::string(1, ' '));
    std::int32_t got = 0;
    rd1c1(unit, len32(c.size()), s, 1, 1, got, errmes);
    // An empty string is taken as a blank, so s(i)[0] is read only where a character exists.
    // Entries beyond the count read keep their old value.
    for (std::int64_t i = 1; i <= std::min<std::int64_t>(got, c.size()); ++i) c(i) = s(i).empty() ? ' ' : s(i)[0];
    return got;
}
// The span points into the column's own storage, so it is dead after a release or a new
// allocation. Callers therefore build it inside the call that uses it.
std::span<float> all_of(column<float>& c) { return std::span<float>(c.data(), static_cast<std::size_t>(c.size())); }
std::span<std::int32_t> all_of(column<std::int32_t>& c) {
    return std::span<std::int32_t>(c.data(), static_cast<std::size_t>(c.size()));
}

void dump_mstsol(std::int32_t debg123, std::string& errmes) {
    if (debg123 == 0) return;
    const std::int64_t n = std::int64_t{tbcol} * dmstsl * (mmsbt + 1);
    // The smaller of the two counts keeps the dump inside mstsol. With tbcol = 100, dmstsl = 3 and
    // mmsbt = 2 up to 900 values are shown, in storage order.
    const std::int64_t have = std::min<std::int64_t>(n, mstsol.size());
    vttoar(vt_output::out_mode::terminal, 0, len32(mstsol.size()),
           std::span<const float>(mstsol.data(), static_cast<std::size_t>(mstsol.size())), 1, len32(have), 1,
           errmes);
}

// A refused release is fatal here, so the column must be allocated on entry.
void free_or_stop(const char* rout, vt_tables::column_base& c, std::string& errmes) {
    if (!c.release()) {
        termination::error_stop(rout, errmes, termination::dealloc_err_id, vt_tables::status_not_allocated);
        std::abort();
    }
}
template <typename T>
void allocate_or_stop(const char* rout, column<T>& c, std::int64_t n, std::string& errmes) {
    // The result is ignored on purpose: the column may or may not be allocated at this point,
    // unlike in free_or_stop.
    c.release();
    if (!c.allocate(n)) {
        termination::error_stop(rout, errmes, termination::alloc_err_id, vt_tables::status_no_memory);
        std::abort();
    }
}

// Writer and reader share this test, so they agree on whether lstsol is in the file only if both
// are called with the same method.
bool with_lstsol(solution_method method) { return traits(method).leapfrog; }

}  // namespace

// ---- multi-step solutions ----------------------------------------------------------------------

void kxwdmstsol(std::int32_t ntowrite, std::int32_t debg123, std::string& errmes) {
    vt_callinfo::scope ci("KXWDMSTSOL");
    dump_mstsol(debg123, errmes);
    // Without a work file the array stays in memory as it is, and kxarmstsol then leaves it alone
    // too.
    if (!wf::usemstsolwk) return;
    vtrew(wf::mstsolwkun, errmes);
    // The file runs through j fastest, whereas memory holds i fastest. With dmstsl = 3, column (2,
    // 1) is the fourth one written. kxarmstsol and readpartmstsol count on this order, so all
    // three must change together.
    for (std::int32_t i = 1; i <= mmsbt + 1; ++i)
        for (std::int32_t j = 1; j <= dmstsl; ++j) write_reals(wf::mstsolwkun, mstsol_column(i, j), ntowrite, errmes);
    // The array may go only now that each column is on file. It is allocated again with size 1
    // rather than left unallocated.
    dall_mstsol(errmes);
    all_mstsol(1, errmes);
}

void kxarmstsol(bool doread, std::int32_t& ntoread, std::int32_t debg123, std::string& errmes) {
    vt_callinfo::scope ci("KXARMSTSOL");
    if (wf::usemstsolwk) {
        // The array is brought back to mbncol even when doread is false; its old values are then
        // not restored and ntoread keeps its value.
        dall_mstsol(errmes);
        all_mstsol(mbncol, errmes);
        if (doread) {
            vtrew(wf::mstsolwkun, errmes);
            for (std::int32_t i = 1; i <= mmsbt + 1; ++i)
                for (std::int32_t j = 1; j <= dmstsl; ++j) ntoread = read_reals(wf::mstsolwkun, mstsol_column(i, j), errmes);
        }
    }
    dump_mstsol(debg123, errmes);
}

void readpartmstsol(std::int32_t thissubto, std::int32_t thismstsl, std::int32_t dimworkarray,
                    std::span<float> workarray, std::string& errmes) {
    constexpr const char* rout = "ReadPartMSTSOL";
    vt_callinfo::scope ci(rout);
    // Both the stated dimension and the real span must hold tbcol values.
    if (dimworkarray < tbcol || static_cast<std::int64_t>(workarray.size()) < tbcol)
        stop(rout, errmes, "E-DimWorkArray is too small");
    if (thissubto > nsubto + 1 || thissubto < 1 || thismstsl < 1 || thismstsl > dmstsl)
        stop(rout, errmes, "E-ThisSubto or ThisMSTSL out of expected range");
    // first() requires dimworkarray to be no larger than workarray itself, which the caller must
    // ensure. The max keeps a negative value from turning into a huge unsigned one.
    const std::span<float> work = workarray.first(static_cast<std::size_t>(std::max(dimworkarray, 0)));
    if (wf::usemstsolwk) {
        vtrew(wf::mstsolwkun, errmes);
        for (std::int32_t i = 1; i <= thissubto; ++i)
            for (std::int32_t j = 1; j <= dmstsl; ++j) {
                // The file can only be passed through from its start, so each earlier column is
                // read into work and overwritten by the next. With dmstsl = 3, asking for (2, 1)
                // reads four columns. tbcol takes the count of the column just read.
                tbcol = read_reals(wf::mstsolwkun, work, errmes);
                if (i == thissubto && j == thismstsl) return;
            }
        return;
    }
    // The in-memory array has only mmsbt + 1 columns per solution, a limit separate from the
    // nsubto + 1 tested above.
    if (thissubto > mmsbt + 1) stop(rout, errmes, "E-ThisSubto or ThisMSTSL out of expected range");
    const std::span<float> col = mstsol_column(thissubto, thismstsl);
    std::copy_n(col.data(), std::min<std::int64_t>(tbcol, dim1_mstsol), work.data());
}

// ---- solutions of one calculation --------------------------------------------------------------

void kxwdsol1(std::int32_t ntowrite, solution_method method, std::string& errmes) {
    vt_callinfo::scope ci("KXWDSOL1");
    // With no work file the values are dropped unsaved, and lstsol is not touched.
    if (!wf::usesol1wk) {
        dall_sol1(errmes);
        return;
    }
    vtrew(wf::sol1wkun, errmes);
    // kxarsol1 reads in this same order: fulsol, cpmsol, then the lstsol columns if the method has
    // them.
    write_reals(wf::sol1wkun, all_of(fulsol), ntowrite, errmes);
    write_reals(wf::sol1wkun, all_of(cpmsol), ntowrite, errmes);
    if (with_lstsol(method)) {
        for (std::int32_t i = 1; i <= mmsbt + 1; ++i) write_reals(wf::sol1wkun, lstsol_column(i), ntowrite, errmes);
        dall_sol1(errmes);
        dall_lstsol(errmes);
        all_lstsol(1, errmes);
        return;
    }
    dall_sol1(errmes);
}

void kxarsol1(bool doread, std::int32_t& ntoread, solution_method method, std::string& errmes) {
    vt_callinfo::scope ci("KXARSOL1");
    if (!wf::usesol1wk) return;
    dall_sol1(errmes);
    all_sol1(mbncol, errmes);
    // lstsol was cut to size 1 by kxwdsol1, so it needs its full size again whether or not values
    // are read.
    if (with_lstsol(method)) {
        dall_lstsol(errmes);
        all_lstsol(mbncol, errmes);
    }
    if (!doread) return;
    vtrew(wf::sol1wkun, errmes);
    ntoread = read_reals(wf::sol1wkun, all_of(fulsol), errmes);
    ntoread = read_reals(wf::sol1wkun, all_of(cpmsol), errmes);
    if (with_lstsol(method))
        for (std::int32_t i = 1; i <= mmsbt + 1; ++i) ntoread = read_reals(wf::sol1wkun, lstsol_column(i), errmes);
}

// ---- change records ----------------------------------------------------------------------------

void kxwmvk(std::string& errmes) {
    vt_callinfo::scope ci("KXWMVK");
    if (!wf::usemvwk) return;
    vtrew(wf::mvwkun, errmes);
    // The four real columns come first, then the integers, then the characters; kxrmvk must follow
    // the same order. The arrays stay allocated.
    for (column<float>* c : {&mvmaxp, &mvmaxc, &mvmeap, &mvmeac}) write_reals(wf::mvwkun, all_of(*c), tnummv, errmes);
    write_ints(wf::mvwkun, all_of(mvsint), tnummv, errmes);
    write_chars(wf::mvwkun, mvxtpc, tnummv, errmes);
}

void kxrmvk(std::string& errmes) {
    vt_callinfo::scope ci("KXRMVK");
    if (!wf::usemvwk) return;
    vtrew(wf::mvwkun, errmes);
    // tnummv is set anew by each of the six reads, so the count of mvxtpc is the one that remains.
    for (column<float>* c : {&mvmaxp, &mvmaxc, &mvmeap, &mvmeac}) tnummv = read_reals(wf::mvwkun, all_of(*c), errmes);
    tnummv = read_ints(wf::mvwkun, all_of(mvsint), errmes);
    tnummv = read_chars(wf::mvwkun, mvxtpc, errmes);
}

void kxwdmv(std::string& errmes) {
    // Writing has to come before the release. When usemvwk is false nothing is written, yet the
    // arrays are still released.
    kxwmvk(errmes);
    dallmv(errmes);
}

void kxarmv(bool doread, std::string& errmes) {
    dallmv(errmes);
    // The size comes from tnummv, which must therefore survive from kxwdmv until here. A count of
    // 0 still gives arrays of one entry.
    allmv(std::max(tnummv, 1), errmes);
    if (doread) kxrmvk(errmes);
}

// ---- formula-array names -----------------------------------------------------------------------

void kxwfga(std::string& errmes) {
    vt_callinfo::scope ci("KXWFGA");
    if (!wf::usefgawk) return;
    vtrew(wf::fgawkun, errmes);
    wr1c1(wf::fgawkun, len32(vnfga.size()), vnfga, vnfga_width, 1, tvnfga, reclen("mmrlch", errmes), errmes);
}

void kxrfga(std::string& errmes) {
    vt_callinfo::scope ci("KXRFGA");
    if (!wf::usefgawk) return;
    vtrew(wf::fgawkun, errmes);
    rd1c1(wf::fgawkun, len32(vnfga.size()), vnfga, vnfga_width, 1, tvnfga, errmes);
}

void kxarfga(bool doread, std::string& errmes) {
    dalfga(errmes);
    allfga(std::max(tvnfga, 1), errmes);
    if (doread) kxrfga(errmes);
}

// Nothing is read back, so the caller has to fill datnfga again.
void kxardatnfga(std::string& errmes) {
    daldatnfga(errmes);
    alldatnfga(std::max(tdatnfga, 1), errmes);
}

// ---- simulation work ---------------------------------------------------------------------------

void alllva(std::int32_t n1, bool initialise, std::string& errmes) {
    constexpr const char* rout = "ALLLVA";
    vt_callinfo::scope ci(rout);
    // The four columns are allocated and freed together, so the state of prelev stands for all of
    // them.
    if (prelev.allocated())
        for (vt_tables::column_base* c : vt_tables::columns{&prelev, &pstlev, &prelvi, &pstlvi}) free_or_stop(rout, *c, errmes);
    mmlval = n1;
    for (column<float>* c : {&prelev, &pstlev, &prelvi, &pstlvi}) {
        if (!c->allocate(std::max(n1, 0))) {
            termination::error_stop(rout, errmes, termination::alloc_err_id, vt_tables::status_no_memory);
            std::abort();
        }
        if (initialise) std::fill(c->begin(), c->end(), 0.0f);
    }
}

void kxwdsimwk(std::int32_t totcol, bool dowrite, std::string& errmes) {
    constexpr const char* rout = "KXWDSIMWK";
    vt_callinfo::scope ci(rout);
    if (!wf::usesimwk) return;
    const std::int32_t u = wf::simwkun;
    if (dowrite) {
        vtrew(u, errmes);
        // kxarsimwk decides by the same test whether levels are in the file, so tlval must not
        // change between the two calls.
        if (tlval > 0)
            for (column<float>* c : {&prelev, &pstlev, &prelvi, &pstlvi}) write_reals(u, all_of(*c), tlval, errmes);
    }
    alllva(1, false, errmes);
    if (dowrite) {
        write_reals(u, all_of(endsol), tbcol, errmes);
        write_reals(u, all_of(pndsol), tbcol, errmes);
    }
    // These two are freed as soon as they are written, before the next group. A second call with
    // no kxarsimwk between would stop here, as the columns are gone.
    free_or_stop(rout, endsol, errmes);
    free_or_stop(rout, pndsol, errmes);
    if (dowrite) {
        write_ints(u, all_of(lhsmap), totcol, errmes);
        write_reals(u, all_of(cpfsol), totcol, errmes);
        write_chars(u, cpxnap, totcol, errmes);
        write_chars(u, cpshap, totcol, errmes);
    }
    // env, bgset1, sbset1 and the three shock columns are freed without being written, even when
    // dowrite is true, so their values are lost.
    for (vt_tables::column_base* c :
         vt_tables::columns{&env, &bgset1, &sbset1, &xshock, &xshoc2, &xshoc3, &lhsmap, &cpxnap, &cpshap, &cpfsol})
        free_or_stop(rout, *c, errmes);
}

void kxarsimwk(std::int32_t totcol, std::string& errmes) {
    constexpr const char* rout = "KXARSIMWK";
    vt_callinfo::scope ci(rout);
    if (!wf::usesimwk) return;
    const std::int32_t u = wf::simwkun;
    // There is no switch to skip reading: the file must come from kxwdsimwk with dowrite true and
    // the same totcol.
    vtrew(u, errmes);
    alllva(std::max(tlval, 1), false, errmes);
    if (tlval >= 1)
        for (column<float>* c : {&prelev, &pstlev, &prelvi, &pstlvi})
            if (read_reals(u, all_of(*c), errmes) != tlval) stop(rout, errmes, "E-NHERE,TLVAL problem");
    allocate_or_stop(rout, endsol, mbncol, errmes);
    allocate_or_stop(rout, pndsol, mbncol, errmes);
    const std::int32_t n1 = read_reals(u, all_of(endsol), errmes);
    const std::int32_t n2 = read_reals(u, all_of(pndsol), errmes);
    // The columns have room for mbncol values, but the file must hold exactly tbcol for each.
    if (n1 != tbcol || n2 != n1) stop(rout, errmes, "E-NHERE,TBCOL problem");
    // These columns and the shock columns are only given space; their values must be set again by
    // the caller.
    for (column<char>* c : {&env, &bgset1, &sbset1}) allocate_or_stop(rout, *c, mmncol, errmes);
    for (column<float>* c : {&xshock, &xshoc2, &xshoc3}) allocate_or_stop(rout, *c, mmncol, errmes);
    allocate_or_stop(rout, lhsmap, mmncol, errmes);
    allocate_or_stop(rout, cpxnap, mmncol, errmes);
    allocate_or_stop(rout, cpshap, mmncol, errmes);
    allocate_or_stop(rout, cpfsol, mmncol, errmes);
    // The operands are evaluated left to right, which matches the order written: lhsmap, cpfsol,
    // cpxnap, cpshap. Reordering them would read the wrong records. After the first mismatch the
    // rest are not read.
    if (read_ints(u, all_of(lhsmap), errmes) != totcol || read_reals(u, all_of(cpfsol), errmes) != totcol ||
        read_chars(u, cpxnap, errmes) != totcol || read_chars(u, cpshap, errmes) != totcol)
        stop(rout, errmes, "E-NHERE,TOTCOL problem");
}

}  // namespace qrinc5
