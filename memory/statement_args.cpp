// Argument sets and sizes of a coefficient or variable, and the sets and elements of the
// arguments of a READ, WRITE or DISPLAY, restated in the declared argument sets.
#include <algorithm>

#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {
// The arrays passed to getfullargsetno and getsizesarray need room for this many entries, however
// few arguments there are.
constexpr std::int32_t full_dims = 15;

// The argument list of coefficient or variable csvcno: first position in its list, count, list.
bool argument_list(const char* rout, std::string_view csvctp, std::int32_t csvcno, std::int32_t& start,
                   std::int32_t& count, const vt::array1<std::int32_t>*& list) {
    using namespace kdkxcom1;
    // The number is tested against both the count in use and the table's extent before it is used
    // as an index. Each failure is reported here and gives false, so callers only have to return.
    if (csvctp == "cs") {
        if (csvcno < 1 || csvcno > numcs || csvcno > csnind.size()) {
            termination::error_stop(rout, "E-CSVCNO out of range (cs)", termination::prog_err_id);
            return false;
        }
        start = csstnp(csvcno);
        count = csnind(csvcno);
        list = &qrinc1::csstn;
    } else if (csvctp == "vc") {
        if (csvcno < 1 || csvcno > numvc || csvcno > vcnind.size()) {
            termination::error_stop(rout, "E-CSVCNO out of range (vc)", termination::prog_err_id);
            return false;
        }
        start = vcstnp(csvcno);
        count = vcnind(csvcno);
        list = &qrinc1::vcstn;
    } else {
        termination::error_stop(rout, "E-Unexpected CSVCTP: " + std::string(csvctp), termination::prog_err_id);
        return false;
    }
    // With start 10 and count 3 the list must have at least 12 entries. A count of 0 is accepted
    // with any start, since nothing is then read from the list.
    if (count < 0 || count > mmnargs || (count > 0 && (start < 1 || std::int64_t{start} + count - 1 > list->size()))) {
        termination::error_stop(rout, "E-Argument sets outside their list", termination::prog_err_id);
        return false;
    }
    return true;
}

// A set number indexes both the sizes and the start positions, so it must lie within both tables.
bool valid_set(std::int32_t s) { return s >= 1 && s <= kdkxcom1::ssz.size() && s <= kdkxcom1::stadd.size(); }
}  // namespace

namespace qrinc5 {

// On failure fullargsetno is left as it was, though nind may already have been overwritten.
void getfullargsetno(std::string_view csvctp, std::int32_t csvcno, std::int32_t& nind, std::int32_t* fullargsetno,
                     std::string&) {
    vt_callinfo::scope ci("GetFullArgSetNo");
    std::int32_t start = 0;
    const vt::array1<std::int32_t>* list = nullptr;
    if (!argument_list("GetFullArgSetNo", csvctp, csvcno, start, nind, list)) return;
    // With nind = 2 and start = 7, entries 7 and 8 of the list are copied and the other 13 places
    // become 0.
    for (std::int32_t i = 1; i <= full_dims; ++i) fullargsetno[i - 1] = i <= nind ? (*list)(start + i - 1) : 0;
}

void getsizesarray(std::string_view csvctp, std::int32_t csvcno, std::int32_t* sizesarray, std::string&) {
    vt_callinfo::scope ci("GetSizesArray");
    std::int32_t start = 0;
    std::int32_t n = 0;
    const vt::array1<std::int32_t>* list = nullptr;
    if (!argument_list("GetSizesArray", csvctp, csvcno, start, n, list)) return;
    for (std::int32_t i = 1; i <= full_dims; ++i) {
        // Unused dimensions get size 1, not 0, so the product over all 15 is still the number of
        // elements: sizes 3 and 4 give 3, 4, 1, ... and 12.
        sizesarray[i - 1] = 1;
        if (i > n) continue;
        const std::int32_t s = (*list)(start + i - 1);
        if (s < 1 || s > kdkxcom1::ssz.size()) {
            termination::error_stop("GetSizesArray", "E-Set number out of range", termination::prog_err_id);
            return;
        }
        sizesarray[i - 1] = kdkxcom1::ssz(s);
    }
}

void getrwdseteltargno(std::string_view actp, std::string_view csvctp, std::int32_t thistableno,
                       std::int32_t* argsetno, std::int32_t* argeltno, std::string& errmes) {
    vt_callinfo::scope ci("GetRWDSetEltArgNo");
    constexpr const char* rout = "GetRWDSetEltArgNo";
    using namespace kdkxcom1;
    const bool rd = actp == "rd", wr = actp == "wr", ds = actp == "ds";
    if (!rd && !wr && !ds) {
        termination::error_stop(rout, "E-Unexpected ACTP: " + std::string(actp), termination::prog_err_id);
        return;
    }
    if (csvctp != "cs" && csvctp != "vc") {
        termination::error_stop(rout, "E-Unexpected CSVCTP: " + std::string(csvctp), termination::prog_err_id);
        return;
    }
    // The action picks three parallel tables that share the row thistableno: the coefficient or
    // variable number, the argument code x, and the set y that goes with it.
    const col_i4& csn = rd ? rdcsn : (wr ? wrcsn : dscsn);
    const col2_i4& xarg = rd ? rdarg : (wr ? wrarg : dsarg);
    const col2_i4& yarg = rd ? rdseteltisin : (wr ? wrseteltisin : dsseteltisin);
    if (thistableno < 1 || thistableno > csn.size() || thistableno > xarg.rows() || thistableno > yarg.rows()) {
        termination::error_stop(rout, "E-Statement row out of range", termination::prog_err_id);
        return;
    }
    std::int32_t csvcno = csn(thistableno);
    // The DISPLAY table holds variables with a minus sign, so -5 means variable 5. The sign must
    // be removed before argument_list checks the range.
    if (csvctp == "vc" && ds) csvcno = -csvcno;
    std::int32_t start = 0;
    std::int32_t n = 0;
    const vt::array1<std::int32_t>* list = nullptr;
    if (!argument_list(rout, csvctp, csvcno, start, n, list)) return;

    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t x = xarg(thistableno, i);
        const std::int32_t y = yarg(thistableno, i);
        if (x == 0) {
            if (wr)
                vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, "ArgEltNo(", std::to_string(i),
                                       ")=", "0");
            termination::error_stop(rout, "E-Expect ArgEltNo positive here " + std::string(actp),
                                    termination::prog_err_id);
            return;
        }
        // A negative code is a fixed element: x = -3 with y = 7 means element 3 of set 7.
        if (x < 0) {
            argsetno[i - 1] = y;
            argeltno[i - 1] = -x;
        } else if (!wr || y == 0) {
            // A positive code is a whole set, marked by element 0. A WRITE takes this path only
            // when y is 0, because a positive y there marks a loop index.
            argsetno[i - 1] = x;
            argeltno[i - 1] = 0;
        } else if (y > 0) {
            // The index of LOOP record x: the element at the loop's current value.
            if (x > mmnloopig) {
                termination::error_stop(rout, "E-Loop number out of range", termination::prog_err_id);
                return;
            }
            // With x = 2 and y = 7 the argument is set 7 at the current value of the second loop
            // record, so the result holds only for this pass of the loop.
            argsetno[i - 1] = y;
            argeltno[i - 1] = loopigarray[static_cast<std::size_t>(x - 1)].loopvalue;
        } else {
            termination::error_stop(rout, "E-Expect wrSetEltIsIn to be non-negative", termination::prog_err_id);
            return;
        }
    }
    // The output arrays need room for mmnargs entries; argument_list has already made sure that n
    // does not exceed that.
    for (std::int32_t i = std::max(n, 0) + 1; i <= mmnargs; ++i) {
        argsetno[i - 1] = 0;
        argeltno[i - 1] = 0;
    }

    // Elements are restated in the declared argument set.
    for (std::int32_t i = 1; i <= n; ++i) {
        // Whole-set arguments keep the set named in the statement and are not restated.
        if (argeltno[i - 1] <= 0) continue;
        const std::int32_t s = argsetno[i - 1];
        const std::int32_t d = (*list)(start + i - 1);
        if (!valid_set(s) || !valid_set(d) || argeltno[i - 1] > ssz(s)) {
            termination::error_stop(rout, "E-Set or element out of range", termination::prog_err_id);
            return;
        }
        // Elements of a set lie one after another from stadd: a set starting at 20 has its element
        // 3 at position 22.
        const std::int64_t at = std::int64_t{stadd(s)} + argeltno[i - 1] - 1;
        const std::int64_t dfirst = stadd(d);
        const std::int64_t dlast = dfirst + ssz(d) - 1;
        // An empty declared set skips the position test. Its dlast is then dfirst - 1, so the
        // search below does not run and the element is reported as not found.
        if (at < 1 || at > qrinc3::stel.size() || (ssz(d) > 0 && (dfirst < 1 || dlast > qrinc3::stel.size()))) {
            termination::error_stop(rout, "E-Element position outside the element store", termination::prog_err_id);
            return;
        }
        const std::string_view name = qrinc3::stel(at);
        std::int64_t found = 0;
        // Element numbers differ from set to set, so the match is made by name, without regard to
        // case. The first match is taken.
        for (std::int64_t p = dfirst; p <= dlast; ++p)
            if (vt::equal_nocase_trimmed(name, qrinc3::stel(p))) {
                found = p;
                break;
            }
        if (found == 0) {
            errmes = "E-Element " + std::string(name) + " not found in " + vt::pad(stnam(d), 12);
            termination::error_stop(rout, errmes, termination::prog_err_id);
            return;
        }
        // A match at position 41 in a set starting at 40 gives element 2. If the sets are the
        // same, the number already held is kept and the search has only confirmed the name.
        if (d != s) {
            argsetno[i - 1] = d;
            argeltno[i - 1] = static_cast<std::int32_t>(found - dfirst + 1);
        }
    }
}

}  // namespace qrinc5
