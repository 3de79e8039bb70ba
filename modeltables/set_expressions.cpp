// Set-expression tables: reading and writing them, their allocators and growth, the evaluation
// stacks and the operator codes.
#include "modeltables/set_expressions.hpp"

#include <vector>

#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "modeltables/aux_files.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"

namespace kxbas1 {

namespace {

std::int32_t total(const vt::array1<std::int32_t>& a, std::int32_t n) {
    // Summed in 64 bits so that the limit can be tested after the loop: two counts of 2000000000
    // give 4000000000, which a 32-bit sum could not hold. With n = 0 the result is 0.
    std::int64_t s = 0;
    for (std::int32_t i = 1; i <= n; ++i) s += a(i);
    if (s > INT32_MAX) {
        termination::error_stop("KXRDSETEXPINFO", "E-Set expressions too long", termination::user_err_id);
    }
    return static_cast<std::int32_t>(s);
}

// One first allocation through the seam: stops like every table allocator when it fails.
void first_allocation(const char* name, vt_tables::column_base& col, std::int32_t& bound, std::int32_t dimarray,
                      std::string& errmes) {
    // The bound is the table's dim variable, which grow() later takes as the old size, so the
    // column and its bound have to change together.
    bound = dimarray;
    if (!col.allocate(dimarray)) vt_tables::stop_alloc(name, errmes);
}

// Growth keeping the entries; counts get 0 in their new rows.
void grow(const char* name, std::initializer_list<vt_tables::column_base*> cols, std::int32_t& bound,
          std::int32_t newsize, std::string_view not_allocated, bool size_test, std::string& errmes) {
    // Only the first column is tested, so columns passed in one call must be allocated and
    // released together, as kxasetexpstack and reset_set_expressions do.
    if (!(*cols.begin())->allocated()) {
        termination::error_stop(name, not_allocated, termination::prog_err_id);
        return;
    }
    // An equal size is refused too: growing from 100 to 100 stops.
    if (size_test && newsize <= bound) {
        termination::error_stop(name, "E-Expect to be increasing size", termination::prog_err_id);
        return;
    }
    // Read before bound is overwritten, because both save and restore need the old count. Growing
    // from 100 to 200 saves and restores 100 entries.
    const std::int32_t old = bound;
    for (vt_tables::column_base* c : cols)
        if (!c->save(old)) vt_tables::stop_alloc(name, errmes);
    // All columns are saved before the first is released, since the release gives up the storage
    // that holds the entries.
    for (vt_tables::column_base* c : cols)
        if (!c->release()) vt_tables::stop_release(name, errmes);
    bound = newsize;
    for (vt_tables::column_base* c : cols) {
        if (!c->allocate(newsize)) vt_tables::stop_alloc(name, errmes);
        c->restore(old);
    }
}

}  // namespace

void kxantermssetexp(std::int32_t dimarray, std::string& errmes) {
    first_allocation("KXANTermsSetEx", ntermssetexp, dimntermssetexp, dimarray, errmes);
}
void kxanumsetsingleton(std::int32_t dimarray, std::string& errmes) {
    first_allocation("KXANumSetSingleton", numsetsingleton, dimnumsetsingleton, dimarray, errmes);
}
void kxasetexparray(std::int32_t dimarray, std::string& errmes) {
    first_allocation("KXASetExpArray", setexparray, dimsetexparray, dimarray, errmes);
}
void kxasetsingletonarray(std::int32_t dimarray, std::string& errmes) {
    first_allocation("KXASetSingletonArray", setsingletonarray, dimsetsingletonarray, dimarray, errmes);
}
void kxantermnsing(std::int32_t dimarray, std::string& errmes) {
    // Both count tables are indexed by set number and kxrdsetexpinfo tests numst against both
    // bounds, so they start at the same size.
    kxantermssetexp(dimarray, errmes);
    kxanumsetsingleton(dimarray, errmes);
}

void kxrantermssetexp(std::int32_t newsize, std::string& errmes) {
    grow("KXRANTermsSetExp", {&ntermssetexp}, dimntermssetexp, newsize, "E-Expect NTermsSetExp to be allocated",
         true, errmes);
}
void kxranumsetsingleton(std::int32_t newsize, std::string& errmes) {
    // no size test: a size that is not larger keeps the first newsize entries
    grow("KXRANumSetSingleton", {&numsetsingleton}, dimnumsetsingleton, newsize,
         "E-Expect NumSetSingleton to be allocated", false, errmes);
}
void kxrasetexparray(std::int32_t newsize, std::string& errmes) {
    grow("KXRASetExpArray", {&setexparray}, dimsetexparray, newsize, "E-Expect SetExpArray to be allocated", true,
         errmes);
}
void kxrasetsingletonarray(std::int32_t newsize, std::string& errmes) {
    grow("KXRASetSingletonArray", {&setsingletonarray}, dimsetsingletonarray, newsize,
         "E-Expect SetSingletonArray to be allocated", false, errmes);
}
void kxrantermnsing(std::int32_t newsize, std::string& errmes) {
    // Grown as a pair for the same reason; the size test is made in the first call only.
    kxrantermssetexp(newsize, errmes);
    kxranumsetsingleton(newsize, errmes);
}
void kxrasetexpstack(std::int32_t newsize, std::string& errmes) {
    // The four columns describe the same stack entries and share one bound, so they must grow in
    // one call. The top of the stack is not touched, so entries in use keep their positions.
    grow("KXRASetExpStack", {&setexpstartstack, &setexpsizestack, &setexpstposstack, &setexpendposstack},
         dimsetexpstack, newsize, "E-Expect already allocated", true, errmes);
}
void kxrasetexpeltstack(std::int32_t newsize, std::string& errmes) {
    grow("KXRASetExpEltStack", {&setexpeltstack, &setexplongeltstack}, dimsetexpeltstack, newsize,
         "E-Expect already allocated", true, errmes);
}
void kxrasetexpopstack(std::int32_t newsize, std::string& errmes) {
    grow("KXRASetExpOpStack", {&setexpopstack, &setexpopposstack}, dimsetexpopstack, newsize,
         "E-Expect already allocated", true, errmes);
}

void kxasetexpstack(bool uselowvalues, std::string& errmes) {
    constexpr const char* name = "KXASetExpStack";
    // With uselowvalues each stack is full after 2 entries, so the third needs the matching growth
    // routine first; otherwise the limits are 100, 20000 and 100. The tops are not set here: they
    // are 0 at program start and after reset_set_expressions().
    dimsetexpstack = uselowvalues ? 2 : 100;
    dimsetexpeltstack = uselowvalues ? 2 : 20000;
    dimsetexpopstack = uselowvalues ? 2 : 100;
    for (vt_tables::column_base* c : vt_tables::columns{&setexpstartstack, &setexpsizestack,
                                      &setexpstposstack, &setexpendposstack})
        if (!c->allocate(dimsetexpstack)) vt_tables::stop_alloc(name, errmes);
    for (vt_tables::column_base* c : vt_tables::columns{&setexpeltstack, &setexplongeltstack})
        if (!c->allocate(dimsetexpeltstack)) vt_tables::stop_alloc(name, errmes);
    for (vt_tables::column_base* c : vt_tables::columns{&setexpopstack, &setexpopposstack})
        if (!c->allocate(dimsetexpopstack)) vt_tables::stop_alloc(name, errmes);
}

// ---- reading and writing ---------------------------------------------------------------------

void kxrdsetexpinfo(std::int32_t numst, std::int32_t readunit, std::string& errmes) {
    constexpr std::string_view name = "KXRDSETEXPINFO";
    vt_callinfo::scope trace(name);
    std::string lname;
    // The caller must have allocated both count tables for at least numst sets, because this
    // routine allocates only the term and singleton arrays.
    if (numst > dimntermssetexp || numst > dimnumsetsingleton) {
        termination::error_stop(name, "E-DimNTermsSetExp is too small", termination::prog_err_id);
        return;
    }
    if (!har_files::file_has_header(readunit, "NTSE")) {
        // The counts are cleared so that no set appears to have terms. The two arrays still get
        // one entry each, because the growth routines stop on a table that is not allocated.
        for (std::int32_t k = 1; k <= numst; ++k) ntermssetexp(k) = numsetsingleton(k) = 0;
        kxasetexparray(1, errmes);
        kxasetsingletonarray(1, errmes);
        return;
    }
    check_aux_header(readunit, name, "NTSE", numst, 1, 0);
    if (numst > 0) getimc(readunit, "NTSE", ntermssetexp, dimntermssetexp, 1, numst, 1, lname, errmes);
    // Negative counts are looked for before the total is formed, where they could go unnoticed:
    // counts 3, -1 and 2 would add up to a plausible 4 and shift the terms of the sets that
    // follow.
    for (std::int32_t k = 1; k <= numst; ++k)
        if (ntermssetexp(k) < 0) check_aux_header(readunit, name, "NTSE", -1, 1, 0);
    // The counts also fix where each set's terms lie. Counts 3, 0 and 2 give n = 5, with the terms
    // of set 3 in entries 4 and 5, since set 2 adds nothing.
    const std::int32_t n = total(ntermssetexp, numst);
    // One entry is allocated even when n is 0, so the array is always allocated afterwards; the
    // header check and the read still go by n itself.
    kxasetexparray(std::max(n, 1), errmes);
    check_aux_header(readunit, name, "SXPA", n, 1, 0);
    if (n > 0) getimc(readunit, "SXPA", setexparray, dimsetexparray, 1, n, 1, lname, errmes);

    check_aux_header(readunit, name, "NSSG", numst, 1, 0);
    if (numst > 0) getimc(readunit, "NSSG", numsetsingleton, dimnumsetsingleton, 1, numst, 1, lname, errmes);
    for (std::int32_t k = 1; k <= numst; ++k)
        if (numsetsingleton(k) < 0) check_aux_header(readunit, name, "NSSG", -1, 1, 0);
    // The singleton names are laid out in the same way: counts 0, 2 and 1 give m = 3, and the name
    // of set 3 is entry 3. The length 12 must agree in the check, the read and kxwrsetexpinfo.
    const std::int32_t m = total(numsetsingleton, numst);
    kxasetsingletonarray(std::max(m, 1), errmes);
    check_aux_header(readunit, name, "SSGA", m, 1, 12);
    if (m > 0) getcvc(readunit, "SSGA", setsingletonarray, dimsetsingletonarray, 1, m, 12, lname, errmes);
}

void kxwrsetexpinfo(std::int32_t numst, std::int32_t outunit, std::string& errmes) {
    vt_callinfo::scope trace("KXWRSETEXPINFO");
    // The reader decides by the presence of "NTSE" alone whether to expect the other three
    // headers, so the four belong together.
    putim(outunit, "NTSE", ntermssetexp, dimntermssetexp, 1, numst, 1, "NTermsSetExp", errmes);
    // The length written comes from the counts and not from dimsetexparray, so spare room left by
    // growth stays out of the file: with room for 100 terms and counts adding up to 5, only
    // entries 1 to 5 are written.
    const std::int32_t n = total(ntermssetexp, numst);
    putim(outunit, "SXPA", setexparray, dimsetexparray, 1, n, 1, "SetExpArray", errmes);
    putim(outunit, "NSSG", numsetsingleton, dimnumsetsingleton, 1, numst, 1, "NumSetSingleton", errmes);
    const std::int32_t m = total(numsetsingleton, numst);
    putcv(outunit, "SSGA", setsingletonarray, dimsetsingletonarray, 1, m, 12, "SetSingletonArray", errmes);
}

// ---- operator codes --------------------------------------------------------------------------

std::int32_t kxsetopasint(std::string_view thisop, std::string& errmes) {
    (void)errmes;
    // Only the first character decides. Empty text is taken as a blank, which is no operator and
    // so reaches the stop.
    const char c = thisop.empty() ? ' ' : thisop[0];
    switch (c) {
        case lbchar: return lbint;
        case rbchar: return rbint;
        case unionchar: return unionint;
        case intersectchar: return intersectint;
        case pluschar: return plusint;
        case complementchar: return complementint;
        case relativecomplementchar: return relativecomplementint;
        default: break;
    }
    termination::error_stop("KXSetOpAsInt", "E-Unexpected ThisOp:" + std::string(1, c), termination::prog_err_id);
    // 0 is neither a set number (these start at 1) nor an operator code, so it cannot pass for a
    // term if the run goes on after the stop.
    return 0;
}

char kxsetopaschar(std::int32_t thisopint, std::string& errmes) {
    (void)errmes;
    // The inverse of kxsetopasint. Codes -8 to -19 are reserved but have no character, so they end
    // at the stop.
    switch (thisopint) {
        case lbint: return lbchar;
        case rbint: return rbchar;
        case unionint: return unionchar;
        case intersectint: return intersectchar;
        case plusint: return pluschar;
        case complementint: return complementchar;
        case relativecomplementint: return relativecomplementchar;
        default: break;
    }
    termination::error_stop("KXSetOpAsChar", "E-Unexpected ThisOpInt", termination::prog_err_id);
    return ' ';
}

bool kxintissetop(std::int32_t thisint, char& intasopchar, std::string& errmes) {
    // The range separates operators from the other kinds of term: -3 gives true and 'u', while set
    // number 5 gives false. So does -21, the marker of singleton 1, because markers start below
    // -addforsingleton. A reserved code such as -8 passes this test and then stops in
    // kxsetopaschar.
    if (thisint >= lowestsetopint && thisint <= -1) {
        intasopchar = kxsetopaschar(thisint, errmes);
        return true;
    }
    intasopchar = ' ';
    return false;
}

void reset_set_expressions() {
    // A new table or stack column has to be added to this list, or it keeps its storage into the
    // next run.
    for (vt_tables::column_base* c :
         vt_tables::columns{&ntermssetexp, &setexparray, &numsetsingleton, &setsingletonarray,
          &setexpopstack, &setexpopposstack, &setexpstartstack, &setexpsizestack, &setexpstposstack,
          &setexpendposstack, &setexpeltstack, &setexplongeltstack})
        c->reset();
    // The bounds must fall to 0 with the storage: kxrdsetexpinfo compares numst with them, and an
    // old bound would let it write to a released table. The tops are cleared too, because
    // kxasetexpstack leaves them as they are.
    dimntermssetexp = dimsetexparray = dimnumsetsingleton = dimsetsingletonarray = 0;
    dimsetexpopstack = topsetexpopstack = dimsetexpstack = topsetexpstack = dimsetexpeltstack = topsetexpeltstack =
        0;
}

}  // namespace kxbas1
