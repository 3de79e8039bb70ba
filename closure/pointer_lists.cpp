// Pointer lists: copy, empty, macro part, complement, flag arrays to and from lists.
#include "closure/pointer_lists.hpp"

#include <algorithm>
#include <limits>

#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"

using m_str::str_from_int;
using m_str::str_from_int8;

namespace {

// Converts a choice of components between its two forms, counts with a compact entry list and one
// flag per component, and also copies, empties, filters and complements lists. The walks go
// through the variables in order with a running offset into the entries, and the offset moves only
// for partly chosen variables, since a count of zero or of all components has no entries. Sizes,
// counts and entries are tested through the check functions before they serve as positions. ssltc2
// turns a list into flags, and ssctl turns flags back into a list and compares the counts it finds
// with those given.
constexpr std::int64_t int4_max = std::numeric_limits<std::int32_t>::max();

// A list whose sizes do not fit its arrays, or whose counts or entries cannot be positions.
void list_fault(std::string_view routine, std::string_view what, std::string& errmes) {
    // The full explanation goes to the terminal, while errmes gets only the short fixed text that
    // error_stop reports under the routine's name as a program error.
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " ", what);
    errmes = "E-Pointer list entry out of range";
    termination::error_stop(routine, errmes, termination::prog_err_id);
}

// count(i) of variable i must lie in 0..n.
void check_count(std::string_view routine, std::string_view listname, std::int32_t i, std::int32_t count,
                 std::int32_t n, std::string& errmes) {
    // Both ends are accepted: 0 means nothing chosen and n means all chosen. The message is put
    // together only on failure, so a good count costs two comparisons.
    if (count < 0 || count > n)
        list_fault(routine,
                   std::string("Count ") + str_from_int(count).chars() + " of list " + std::string(listname) +
                       " for variable " + str_from_int(i).chars() + " is outside 0 to " + str_from_int(n).chars() +
                       ".",
                   errmes);
}

// Entry k of the list, of variable i, must lie in 1..n.
void check_entry(std::string_view routine, std::string_view listname, std::int32_t i, std::int64_t k,
                 std::int32_t value, std::int32_t n, std::string& errmes) {
    if (value < 1 || value > n)
        list_fault(routine,
                   std::string("Entry ") + str_from_int8(k).chars() + " of list " + std::string(listname) +
                       " (variable " + str_from_int(i).chars() + ") is " + str_from_int(value).chars() +
                       ", outside 1 to " + str_from_int(n).chars() + ".",
                   errmes);
}

// Positions first..last (1-based) must lie within an array of size n.
void check_room(std::string_view routine, std::string_view listname, std::int64_t last, std::int64_t n,
                std::string& errmes) {
    // A last position of 0 fits even an empty array, so empty lists pass.
    if (last > n)
        list_fault(routine,
                   std::string("List ") + std::string(listname) + " needs " + str_from_int8(last).chars() +
                       " entries but holds " + str_from_int8(n).chars() + ".",
                   errmes);
}

}  // namespace

// Unlike list_fault this stops with the user error code, because the size of the problem is at
// fault and not the content of a list.
void refuse_total(std::string_view caller, std::int64_t total, std::string& errmes) {
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " The variables have ", str_from_int8(total),
                           " components in all, more than this program can handle (", str_from_int8(int4_max), ").");
    errmes = "E-Too many components";
    termination::error_stop(caller, errmes, termination::user_err_id);
}

std::int64_t total_components(std::string_view caller, std::int32_t nvar, const ivec1& vectle, std::string& errmes) {
    // The sum is kept in 8 bytes so that it can pass the 4-byte limit and still be compared: three
    // variables of 1000000000 components give 3000000000, which is above 2147483647 and is refused
    // with the true total in the message.
    std::int64_t ncol = 0;
    for (std::int32_t i = 1; i <= nvar; ++i) ncol += vectle(i);
    if (ncol > int4_max) refuse_total(caller, ncol, errmes);
    return ncol;
}

void eqptr(std::int32_t nvar, const ivec1& oldnum, std::int32_t mmlist, std::int32_t totold, const ivec1& oldlis,
           ivec1& newnum, std::int32_t& totnew, ivec1& newlis, std::string& errmes) {
    // A negative total would pass the room test below, which looks only at the upper end, so it is
    // stopped here first.
    if (totold < 0) check_count("EQPTR", "TOTOLD", 0, totold, mmlist, errmes);
    check_room("EQPTR", "OLDNUM", nvar, std::min(oldnum.size(), newnum.size()), errmes);
    // The entries must fit the old array, the new array and the stated capacity mmlist, so the
    // smallest of the three decides. Both room tests come before the first write to the new list.
    check_room("EQPTR", "OLDLIS", totold, std::min({oldlis.size(), newlis.size(), std::int64_t{mmlist}}), errmes);
    for (std::int32_t i = 1; i <= nvar; ++i) newnum(i) = oldnum(i);
    totnew = totold;
    for (std::int32_t k = 1; k <= totold; ++k) newlis(k) = oldlis(k);
}

void zroptr(std::int32_t nvar, ivec1& newcom, std::int32_t& totnew, std::string& errmes) {
    check_room("ZROPTR", "NEWCOM", nvar, newcom.size(), errmes);
    // Zero counts together with a zero total make the list empty; entries left in the list array
    // need no clearing, since nothing counts them any more.
    for (std::int32_t i = 1; i <= nvar; ++i) newcom(i) = 0;
    totnew = 0;
}

void mcptr(std::int32_t nvar, const ivec1& vectle, const ivec1& oldnum, ivec1& newnum, std::int32_t& totnew,
           std::int32_t& navmac, std::string& errmes) {
    check_room("MCPTR", "OLDNUM", nvar, std::min({vectle.size(), oldnum.size(), newnum.size()}), errmes);
    // A variable of one component is chosen wholly or not at all, so it never needs an entry and
    // the total of the new list stays 0.
    totnew = 0;
    navmac = 0;
    for (std::int32_t i = 1; i <= nvar; ++i) {
        // Variables of several components get count 0 here even if they are chosen in the old
        // list. With vectle 1, 5, 1 and oldnum 1, 5, 0 the result is 1, 0, 0 and navmac is 1.
        if (vectle(i) == 1 && oldnum(i) == 1) {
            newnum(i) = 1;
            ++navmac;
        } else {
            newnum(i) = 0;
        }
    }
}

void ssltc(char ch1, char ch2, const ivec1& scomp, const ivec1& list, const ivec1& ncomp, std::int64_t ncol,
           std::int32_t nvar, std::int32_t mmlist, std::int64_t dchlst, std::int64_t schlst, std::string& chlst,
           std::string& errmes) {
    vt_callinfo::scope ci("SSLTC");
    ssltc2(false, ch1, ch2, scomp, list, ncomp, ncol, nvar, mmlist, dchlst, schlst, chlst, errmes);
}

void ssltc2(bool justspecial, char ch1, char ch2, const ivec1& scomp, const ivec1& list, const ivec1& ncomp,
            std::int64_t ncol, std::int32_t nvar, std::int32_t mmlist, std::int64_t dchlst, std::int64_t schlst,
            std::string& chlst, std::string& errmes) {
    vt_callinfo::scope ci("SSLTC2");
    // Last flag position, 1-based: schlst 11 and ncol 5 give 15. With ncol 0 it lies one before
    // schlst and the fill below covers nothing.
    const std::int64_t endv = schlst + ncol - 1;
    // This must come before the cast to 4 bytes in the next step, which could not hold a larger
    // position.
    if (endv > int4_max) refuse_total("SSLTC2", endv, errmes);
    tstlei(static_cast<std::int32_t>(endv), static_cast<std::int32_t>(dchlst), "E 1 110", errmes);
    check_room("SSLTC2", "CHLST", endv, static_cast<std::int64_t>(chlst.size()), errmes);
    check_room("SSLTC2", "SCOMP", nvar, std::min(scomp.size(), ncomp.size()), errmes);
    const std::int64_t listroom = std::min(list.size(), std::int64_t{mmlist});
    char* const flags = chlst.data() - 1;  // flags[p] is position p
    // Without this fill the flags of components that are not listed keep their earlier values,
    // which lets a caller lay one list over another.
    if (!justspecial) std::fill(flags + schlst, flags + endv + 1, ch2);
    // startv is the flag position of the current variable's first component, nex the number of
    // list entries already used. With ncomp 3, 2, 4, scomp 3, 0, 2, list 1, 4, schlst 1 and the
    // flags y and n, variable 3 starts at position 6 and the result is yyynnynny.
    std::int64_t startv = schlst, nex = 0;
    for (std::int32_t i = 1; i <= nvar; ++i) {
        const std::int32_t n = ncomp(i), s = scomp(i);
        // The component counts must not add up to more than ncol, or the writes for this variable
        // would run past the stretch checked above.
        if (startv + n - 1 > endv) check_room("SSLTC2", "NCOMP", startv + n - 1, endv, errmes);
        // A wholly chosen variable is flagged without reading the list, and nex stays put because
        // it has no entries there.
        if (s == n) {
            std::fill(flags + startv, flags + startv + n, ch1);
        } else if (s != 0) {
            // The count is tested before the room, since a negative s would pass the room test.
            check_count("SSLTC2", "SCOMP", i, s, n, errmes);
            check_room("SSLTC2", "LIST", nex + s, listroom, errmes);
            const std::int32_t* entry = list.data() + nex;  // entry[j-1] is LIST(NEX+j)
            char* const f = flags + startv - 1;               // f[c] is component c
            for (std::int32_t j = 0; j < s; ++j) {
                const std::int32_t c = entry[j];
                if (c < 1 || c > n) check_entry("SSLTC2", "LIST", i, nex + j + 1, c, n, errmes);
                f[c] = ch1;
            }
            nex += s;
        }
        startv += n;
    }
}

void ssctl(char ch1, std::int64_t, std::int64_t schlst, const std::string& chlst, std::int32_t nvar,
           const ivec1& ncomp, std::int32_t, std::int32_t scskip, const ivec1& scomp, std::int32_t dslist,
           std::string_view dslnam, std::int32_t slskip, ivec1& slist, std::int32_t& tslist, std::string& errmes) {
    vt_callinfo::scope ci("SSCTL");
    check_room("SSCTL", "NCOMP", nvar, ncomp.size(), errmes);
    check_room("SSCTL", "SCOMP", std::int64_t{scskip} + nvar, scomp.size(), errmes);
    // Two limits apply, the stated capacity dslist and the real size of the array; the smaller one
    // is what can be written.
    const std::int64_t slroom = std::min(slist.size(), std::int64_t{dslist});
    const char* const flags = chlst.data() - 1;
    const auto nflags = static_cast<std::int64_t>(chlst.size());
    tslist = 0;
    std::int64_t posn1 = schlst;
    for (std::int32_t i = 1; i <= nvar; ++i) {
        const std::int32_t n = ncomp(i);
        // A variable without components has no flags, so it moves no position, and its count in
        // scomp is not compared.
        if (n <= 0) continue;
        check_room("SSCTL", "CHLST", posn1 + n - 1, nflags, errmes);
        const char* const f = flags + posn1;  // f[j-1] is component j
        const char first = f[0];
        // Flags that are all alike mean all or nothing chosen, which the count alone expresses;
        // only a mixture gets list entries.
        const bool mix = std::any_of(f + 1, f + n, [first](char c) { return c != first; });
        std::int32_t xcount = 0;
        if (!mix) {
            xcount = first == ch1 ? n : 0;
        } else {
            // Room for all n first, so that the walk itself tests nothing.
            const std::int64_t need = std::int64_t{tslist} + slskip + n;
            if (need > slroom) {
                // The demand for all n was only an upper bound, so the flagged components are now
                // counted exactly. With 5 entries in use, no skip, n 10 and room for 12, the bound
                // is 15, yet 4 flagged components reach only 9 and are accepted.
                std::int64_t at = std::int64_t{tslist} + slskip;
                for (std::int32_t j = 1; j <= n; ++j) {
                    if (f[j - 1] != ch1) continue;
                    ++at;
                    if (at > dslist) incpar(static_cast<std::int32_t>(std::min(at, int4_max)), dslist, dslnam, errmes);
                    check_room("SSCTL", dslnam, at, slroom, errmes);
                }
            }
            // Points at the element for slist(slskip+tslist+1), so new entries follow those of
            // earlier variables. They come out increasing: flags nyyn with ch1 y give 2 and 3.
            std::int32_t* const out = slist.data() + slskip + tslist;
            for (std::int32_t j = 0; j < n; ++j)
                if (f[j] == ch1) out[xcount++] = j + 1;
            tslist += xcount;
        }
        posn1 += n;
        // The counts were set elsewhere while the flags were being changed, so a difference means
        // that the two forms no longer describe the same choice.
        if (xcount != scomp(scskip + i)) {
            errmes = "E-Count mismatch";
            termination::error_stop("SSCTL", errmes, termination::prog_err_id);
        }
    }
}

void opptr(std::int32_t number, const ivec1& maxnum, const ivec1& orignu, std::int32_t, const ivec1& origli,
           std::int32_t mmlist, std::int32_t dmwork, ivec1& finaln, std::int32_t& totinf, ivec1& finall, ivec1& workin,
           std::string& errmes) {
    check_room("OPPTR", "ORIGNU", number, std::min({maxnum.size(), orignu.size(), finaln.size()}), errmes);
    const std::int64_t workroom = std::min(workin.size(), std::int64_t{dmwork});
    const std::int64_t finroom = std::min(finall.size(), std::int64_t{mmlist});
    totinf = 0;
    std::int64_t norigl = 0;
    for (std::int32_t i = 1; i <= number; ++i) {
        const std::int32_t m = maxnum(i), o = orignu(i);
        check_count("OPPTR", "ORIGNU", i, o, std::max(m, 0), errmes);
        // The new count is right for the whole and empty cases too, and the step after it skips
        // them, as neither the old nor the new list has entries for such a variable.
        finaln(i) = m - o;
        if (o == 0 || o == m) continue;
        const std::int32_t nfinal = totinf;
        check_room("OPPTR", "WORKIN", m, workroom, errmes);
        check_room("OPPTR", "ORIGLI", norigl + o, origli.size(), errmes);
        std::int32_t* const work = workin.data() - 1;  // work[k] is WORKIN(k)
        // workin is shared by all variables, so the marks of the one before are cleared, but only
        // as far as this variable's m components reach.
        std::fill(work + 1, work + 1 + m, 0);
        const std::int32_t* const entry = origli.data() + norigl;
        for (std::int32_t k = 0; k < o; ++k) {
            const std::int32_t c = entry[k];
            if (c < 1 || c > m) check_entry("OPPTR", "ORIGLI", i, norigl + k + 1, c, m, errmes);
            work[c] = 1;
        }
        norigl += o;
        // Room for the m - o entries expected; a repeated entry leaves more, found below.
        const std::int64_t need = std::int64_t{totinf} + m;
        // As in ssctl, the bound m is generous; only when it does not fit are the unmarked
        // components counted one by one against the capacity.
        if (need > finroom) {
            std::int32_t t = totinf;
            for (std::int32_t k = 1; k <= m; ++k) {
                if (work[k] != 0) continue;
                ++t;
                incpar(t, mmlist, "MMLIST", errmes);
                check_room("OPPTR", "FINALL", t, finroom, errmes);
            }
        }
        std::int32_t* const out = finall.data() + totinf;
        std::int32_t added = 0;
        for (std::int32_t k = 1; k <= m; ++k)
            if (work[k] == 0) out[added++] = k;
        totinf += added;
        // Exactly m - o entries must have been added. With m 5 and entries 2, 4 the new ones are
        // 1, 3, 5 and the sum agrees; with entries 2, 2 four components stay unmarked and the run
        // stops.
        if (m + nfinal - o != totinf) {
            errmes = "E-addition check failed";
            termination::error_stop("OPPTR", errmes, termination::user_err_id);
        }
    }
}
