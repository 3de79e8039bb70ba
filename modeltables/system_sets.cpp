// System set names, intersection sets and added set mappings.
#include "modeltables/system_sets.hpp"

#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"

namespace table {

namespace {

namespace k = kdkxcom1;
namespace kb = kxbas1;

// "SYS" and nine digits make 12 characters, exactly set_name_len, so even the last name tried fits
// a set name uncut.
constexpr std::int32_t last_system_set = 999'999'999;
constexpr std::size_t set_name_len = 12;
constexpr std::size_t set_label_len = 80;

bool name_in_use(std::string_view name, std::int32_t n, const vt::array1<std::string>& stnam, std::string& errmes) {
    if (n < 1) return false;
    bool found = false;
    std::int32_t pos = 0;
    gicfd(name, n, stnam, 1, n, found, pos, errmes);
    return found;
}

std::string cut(std::string s, std::size_t width) {
    if (s.size() > width) s.resize(width);
    return s;
}

std::string at_least_one(std::string_view s) {
    const std::string_view t = vt::trim_right(s);
    return t.empty() ? std::string(" ") : std::string(t);
}

// Expressions lie end to end in setexparray, so the terms of set n start right after this sum.
// With counts 3, 0 and 3 for sets 1 to 3, terms_before(4) is 6 and set 4 owns elements 7 to 9.
std::int32_t terms_before(std::int32_t n) {
    std::int64_t s = 0;
    for (std::int32_t i = 1; i < n; ++i) s += kb::ntermssetexp(i);
    return static_cast<std::int32_t>(s);
}

}  // namespace

void kdfindsyssetname(std::int32_t mmnst, std::int32_t numst, const vt::array1<std::string>& stnam,
                      std::string& newsetname, std::string& errmes) {
    // The size on entry is the width the caller wants, so it is read before newsetname is
    // overwritten. For 12 blanks and "SYS1" free, the result is "SYS1" and 8 blanks.
    const std::size_t width = newsetname.size();
    const std::int32_t n = std::min(numst, mmnst);
    for (std::int32_t kk = 1; kk <= last_system_set; ++kk) {
        const std::string name = "SYS" + std::to_string(kk);
        if (name_in_use(name, n, stnam, errmes)) continue;
        newsetname = width > 0 ? vt::pad(name, width).substr(0, width) : name;
        return;
    }
    termination::error_stop("KDFindSYSSetName", "E-Did not find new set name", termination::prog_err_id);
}

// Walks the sets in row order, with s as the number of terms passed, and takes the first exact
// match. Operand order counts: a set made from 1 and 2 does not match a request for 2 and 1.
void kdfindsetint(std::int32_t setno1, std::int32_t setno2, bool& found, std::int32_t& setnofound,
                  std::string& errmes) {
    found = false;
    setnofound = 0;
    const std::int32_t inter = kb::kxsetopasint("i", errmes);
    std::int64_t s = 0;
    for (std::int32_t kst = 1; kst <= k::numst && kst <= kb::dimntermssetexp; ++kst) {
        const std::int32_t nt = kb::ntermssetexp(kst);
        // The test of s + 3 stands before the reads, so short-circuit evaluation keeps them inside
        // setexparray.
        if (k::stelst(kst) == 'E' && nt == 3 && s + 3 <= kb::dimsetexparray &&
            kb::setexparray(s + 1) == setno1 && kb::setexparray(s + 2) == inter && kb::setexparray(s + 3) == setno2) {
            found = true;
            setnofound = kst;
            return;
        }
        // A set of another kind moves s on as well; otherwise later sets would be compared with
        // the wrong terms.
        s += nt;
    }
}

// Adds a row even when the same intersection already exists; a caller that wants to reuse one asks
// kdfindsetint first.
void kdaddsetint(std::int32_t setno1, std::int32_t setno2, std::string& errmes) {
    // 1.-2. the set row; both sets must be rows of the table
    if (setno1 < 1 || setno1 > k::numst || setno2 < 1 || setno2 > k::numst) {
        termination::error_stop("KDADDSetINT", "E-Unexpected set number", termination::prog_err_id);
        return;
    }
    // The + 1 lets a table of 0 rows grow; from 10 rows it asks for 21 and accepts 11.
    if (k::numst >= k::mmnst) k::kdalst("d", 2 * k::mmnst + 1, k::mmnst + 1, errmes);
    const std::int32_t n = k::numst + 1;
    k::numst = n;
    k::sttp(n) = 'n';

    // 3.-4. name and label
    std::string name = cut("S" + std::to_string(setno1) + "INTS" + std::to_string(setno2), set_name_len);
    // The search follows the cut because cutting can make two names equal: sets 12345 and 678 give
    // "S12345INTS67", which is also the name for 12345 and 67. A clash falls back to a SYS name.
    if (name_in_use(name, n - 1, k::stnam, errmes)) {
        std::string sys(set_name_len, ' ');
        kdfindsyssetname(k::mmnst, n, k::stnam, sys, errmes);
        name = std::string(vt::trim_right(sys));
    }
    k::stnam(n) = name;
    k::stnamedby(n) = 's';
    k::stlb(n) = cut("Intersection of set " + std::to_string(setno1) + " \"" + at_least_one(k::stnam(setno1)) +
                         "\" and set " + std::to_string(setno2) + " \"" + at_least_one(k::stnam(setno2)) + "\"",
                     set_label_len);

    // 5.-6. its expression
    if (n > kb::dimntermssetexp) {
        // ntermssetexp is not grown here, unlike setexparray below, so it must already have a row
        // for set n.
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "NUMST=", m_str::str_from_int(n),
                               ", DimNTermsSetExp=", m_str::str_from_int(kb::dimntermssetexp));
        termination::error_stop("KDADDSetINT", "E-DimNTermsSetExp is too small", termination::prog_err_id);
        return;
    }
    kb::ntermssetexp(n) = 3;
    const std::int32_t s = terms_before(n);
    // Asks for twice the s + 3 elements needed: with s = 6, 9 are required and 18 requested.
    if (kb::dimsetexparray < s + 3) kb::kxrasetexparray(2 * s + 6, errmes);
    kb::setexparray(s + 1) = setno1;
    kb::setexparray(s + 2) = kb::kxsetopasint("i", errmes);
    kb::setexparray(s + 3) = setno2;

    // 7. the rest of the row
    if (n <= kb::dimnumsetsingleton) kb::numsetsingleton(n) = 0;
    k::stszst(n) = 'e';
    k::stelst(n) = 'E';
    k::stiscn(n) = kb::setexpressionint;
    k::stiecn(n) = kb::setexpressionint;
    k::stszcn(n) = 0;

    // 8.-9. a subset of both sets
    if (k::numss + 1 >= k::mmnss) k::kdalss("d", 2 * k::mmnss + 1, k::mmnss + 1, errmes);
    const std::int32_t big[] = {setno1, setno2};
    for (std::int32_t j = 1; j <= 2; ++j) {
        // r counts from the old numss, which therefore moves on only after both rows are filled:
        // from 4, rows 5 and 6 are written and numss becomes 6.
        const std::int32_t r = k::numss + j;
        k::sstp(r) = 'e';
        k::ssltsn(r) = n;
        k::ssbgsn(r) = big[j - 1];
        k::ssenhd(r) = "";
        k::ssenfn(r) = 0;
    }
    k::numss += 2;
}

void kdaddmf(std::string_view neededfor, std::int32_t domsetno, std::int32_t codomsetno, std::string& errmes) {
    const std::string_view code = vt::trim_right(neededfor);
    if (code != "t" && code != "g") {
        termination::error_stop("KDADDMF", "E-Unexpected NeededFor: " + std::string(neededfor),
                                termination::prog_err_id);
        return;
    }
    bool found = false;
    std::int32_t mfno = 0;
    k::findmfnumber(domsetno, codomsetno, code, found, mfno, errmes);
    if (found) return;
    if (k::nummf >= k::mmnmf) k::kdalmf("d", 2 * k::mmnmf + 1, k::mmnmf + 1, errmes);
    k::nummf += 1;
    k::mfdomain(k::nummf) = domsetno;
    k::mfcodomain(k::nummf) = codomsetno;
    // code is exactly "t" or "g" by now, so its first character is all of it.
    k::mfneededforkxorqr(k::nummf) = code[0];
}

}  // namespace table
