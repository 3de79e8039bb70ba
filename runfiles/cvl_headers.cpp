// The header groups shared by the SLC, CVL and UDC files: version, sets, coefficient directory,
// and the header and long name of the values of one coefficient.
#include "runfiles/cvl_headers.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "headerarray/typed_get_put.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Builds the headers that make a coefficient file readable on its own: a version, the sets with
// their elements and subset maps, a directory of coefficients, and the name under which one
// coefficient's values stand. The three group writers copy columns of the shared tables to the
// given unit and check column lengths against the counts before using them. They write at the
// unit's current position, so the caller fixes the order of the groups. The two naming functions
// write nothing; the writers and readers of values share the header rule, which is how a value is
// found again.
void internal_stop(std::string& errmes, std::string text) {
    errmes = std::move(text);
    termination::error_stop("KXWACV", errmes, termination::prog_err_id);
}

// One-character columns go out as strings of one character.
vt::array1<std::string> letters(const vt_tables::column<char>& col, std::int32_t n) {
    // A negative count gives an empty array instead of a negative size.
    vt::array1<std::string> r(std::max(n, 0));
    for (std::int32_t i = 1; i <= n; ++i) r(i) = std::string(1, col(i));
    return r;
}

// Integer vector header of n entries (n x 1).
void put_ints(std::int32_t unit, const char* header, const vt::array1<std::int32_t>& arr, std::int32_t n,
              const char* lname, std::string& errmes) {
    // The declared first dimension is at least 1 even when no entries are written: n = 0 gives a
    // dimension of 1 and zero rows.
    putim(unit, header, arr, std::max(n, 1), 1, n, 1, lname, errmes);
}

// The columns a header reads must hold the entries the counts promise.
void need(std::int64_t have, std::int64_t want, const char* what, std::string& errmes) {
    if (have < want) internal_stop(errmes, std::string("E-Too few entries in ") + what);
}

}  // namespace

namespace cvl_headers {

void version_header(std::int32_t unit, std::string& errmes) {
    // One entry with the value 6.
    vt::array1<std::int32_t> v(1, 6);
    put_ints(unit, "VRNO", v, 1, "SLC version number", errmes);
}

void set_headers(std::int32_t unit, std::string& errmes) {
    using namespace kdkxcom1;
    const std::int32_t ns = numst, nss = numss;
    // All set and subset columns are checked before the first put, so a short one stops the run
    // before any header of this group is in the file.
    for (auto [have, what] : {std::pair<std::int64_t, const char*>{stszub.size(), "STSZUB"}, {ssz.size(), "SSZ"},
                              {stist.size(), "STIST"}, {stnam.size(), "STNAM"}, {sttp.size(), "STTP"},
                              {stistm.size(), "STISTM"}, {stelst.size(), "STELST"}, {stlb.size(), "STLB"},
                              {stadd.size(), "STADD"}, {stpostsim.size(), "STPOSTSIM"}})
        need(have, ns, what, errmes);
    for (auto [have, what] : {std::pair<std::int64_t, const char*>{ssltsn.size(), "SSLTSN"},
                              {ssbgsn.size(), "SSBGSN"}, {sspostsim.size(), "SSPOSTSIM"}})
        need(have, nss, what, errmes);
    put_ints(unit, "SZUB", stszub, ns, "SZUB", errmes);
    put_ints(unit, "SSZ ", ssz, ns, "SSZ - set sizes", errmes);
    put_ints(unit, "SIST", stist, ns, "STIST - intertemporal set start positions", errmes);
    putcv(unit, "STNM", stnam, ns, 1, ns, 12, "STNM - set names", errmes);
    putcv(unit, "STTP", letters(sttp, ns), ns, 1, ns, 1,
          "STTP - set types: i (intertemporal) or n (non-intertemporal)", errmes);
    putcv(unit, "STIM", stistm, ns, 1, ns, 6, "STISTM - intertemporal set element stems", errmes);
    putcv(unit, "ELST", letters(stelst, ns), ns, 1, ns, 1, "STELST", errmes);
    putcv(unit, "STLB", stlb, ns, 1, ns, 80, "STLB", errmes);
    put_ints(unit, "ELAD", stadd, ns, "ELAD", errmes);

    // Element names up to the last element of a set whose names are known.
    std::int64_t nstn = 0;
    // A set's last element stands at ssz + stadd - 1: size 5 starting at 11 ends at 15. The
    // largest such position is taken because the last set need not reach furthest. The sum is
    // formed in 64 bits so that it cannot overflow, and sets not marked 'k' do not count.
    for (std::int32_t s = 1; s <= ns; ++s)
        if (stelst(s) == 'k') nstn = std::max<std::int64_t>(nstn, static_cast<std::int64_t>(ssz(s)) + stadd(s) - 1);
    // Both name stores must reach nstn, as the short and the long names are written over the same
    // range.
    if (nstn > qrinc3::stel.size() || nstn > qrinc3::longstel.size())
        return internal_stop(errmes, "E-Element names beyond the element store");
    putcv(unit, "STEL", qrinc3::stel.view(), 1, nstn, "STEL - short set element names", errmes);
    putcv(unit, "LSTL", qrinc3::longstel.view(), 1, nstn, "LongSTEL - long set element names", errmes);

    // The ssmpi4, ssiosi4 and ssmpsti4 arrays are ready only between this call and deallssi4, so
    // their checks and puts must stay between the two.
    qrinc6::setupssi4(errmes);
    need(qrinc6::ssmpi4.size(), qrinc6::nssmpi4, "SSMPI4", errmes);
    need(qrinc6::ssiosi4.size(), nss, "SSIOSI4", errmes);
    // SSMPST has one entry more than there are subsets: with nss = 3 it needs 4.
    need(qrinc6::ssmpsti4.size(), nss + 1, "SSMPSTI4", errmes);
    put_ints(unit, "SSMP", qrinc6::ssmpi4, qrinc6::nssmpi4, "SSMAP", errmes);
    put_ints(unit, "SSIO", qrinc6::ssiosi4, nss, "SSIOS", errmes);
    put_ints(unit, "SSMS", qrinc6::ssmpsti4, nss + 1, "SSMPST", errmes);
    qrinc6::deallssi4(errmes);
    put_ints(unit, "SSLS", ssltsn, nss, "SSLTSN", errmes);
    put_ints(unit, "SSBS", ssbgsn, nss, "SSBGSN", errmes);
    putcv(unit, "STPS", letters(stpostsim, ns), ns, 1, ns, 1, "STPOSTSIM", errmes);
    putcv(unit, "SSPS", letters(sspostsim, nss), nss, 1, nss, 1, "SSPOSTSIM", errmes);
}

void directory_headers(std::int32_t unit, std::int32_t ncsdo, std::string& errmes) {
    using namespace kdkxcom1;
    need(rdtxor.size(), numrd, "RDTXOR", errmes);
    need(rdlnm.size(), numrd, "RDLNM", errmes);
    for (auto [have, what] : {std::pair<std::int64_t, const char*>{csnam.size(), "CSNAM"},
                              {csnind.size(), "CSNIND"}, {cslb.size(), "CSLB"}, {cstp.size(), "CSTP"},
                              {csmpdm.size(), "CSMPDM"}, {csmpcd.size(), "CSMPCD"}, {cspostsim.size(), "CSPOSTSIM"}})
        need(have, ncsdo, what, errmes);
    // Checked against numcs and not ncsdo, because "CSCL" covers all coefficients even when the
    // directory stops earlier.
    need(cscalc.size(), numcs, "CSCALC", errmes);
    need(igpostsim.size(), numig, "IGPOSTSIM", errmes);
    std::int64_t m = 0;
    // Adds up the indices of the listed coefficients, which is the number of leading csstn entries
    // written. Index counts 2, 0 and 1 give m = 3; a negative count adds nothing.
    for (std::int32_t c = 1; c <= ncsdo; ++c) m += std::max(csnind(c), 0);
    need(qrinc1::csstn.size(), m, "CSSTN", errmes);

    putcv(unit, "RDTX", letters(rdtxor, numrd), numrd, 1, numrd, 1, "RDTXOR", errmes);
    putcv(unit, "RDLN", rdlnm, numrd, 1, numrd, 70, "RDLNM", errmes);
    // Holds ncsdo, so a reader knows where the directory ends.
    vt::array1<std::int32_t> lcnh(1, ncsdo);
    put_ints(unit, "LCNH", lcnh, 1, "Last coefficient number which may be here", errmes);
    putcv(unit, "CSNM", csnam, ncsdo, 1, ncsdo, 12, "CSNAM", errmes);
    put_ints(unit, "CSNI", csnind, ncsdo, "CSNIND", errmes);
    put_ints(unit, "CSSN", qrinc1::csstn, static_cast<std::int32_t>(m), "CSSTN", errmes);
    putcv(unit, "CSLB", cslb, ncsdo, 1, ncsdo, 80, "CSLB", errmes);
    putcv(unit, "CSTP", letters(cstp, ncsdo), ncsdo, 1, ncsdo, 1, "CSTP", errmes);
    put_ints(unit, "CSMD", csmpdm, ncsdo, "CSMPDM", errmes);
    put_ints(unit, "CSMC", csmpcd, ncsdo, "CSMPCD", errmes);
    putcv(unit, "CSPS", letters(cspostsim, ncsdo), ncsdo, 1, ncsdo, 1, "CSPOSTSIM", errmes);
    putcv(unit, "IGPS", letters(igpostsim, numig), numig, 1, numig, 1, "IGPOSTSIM", errmes);
    // kxrwcv reads this header back with numcs entries to decide which coefficients have values,
    // so its length must not shrink to ncsdo.
    putcv(unit, "CSCL", letters(cscalc, numcs), numcs, 1, numcs, 1, "CSCALC", errmes);
}


// Gives the four-character header for coefficient c. On false the header is left as it was and
// must not be used.
bool value_header(std::int32_t c, bool updated, std::string& header) {
    char buf[16];
    if (!updated) {
        // Four digits only: a fifth would be cut or shown as asterisks, two coefficients under one header.
        if (c < 0 || c > 9999) return false;
        // Leading zeros keep the width at four: coefficient 42 gets "0042".
        std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(c));
        header = buf;
        return true;
    }
    // The thousands pick the first character and the rest gives three digits: 1234 becomes "V234",
    // 7005 becomes "A005" and 24999 becomes "T999", while 25000 is refused. The first character is
    // never a digit, so an updated header cannot equal a pre-simulation one.
    const std::int32_t thousandpart = c / 1000;
    const std::int32_t lastpart = c - 1000 * thousandpart;
    if (c < 0 || thousandpart > 24) return false;
    const char letter = thousandpart <= 6    ? static_cast<char>(85 + thousandpart)
                        : thousandpart <= 23 ? static_cast<char>(58 + thousandpart)
                                             : 'T';
    std::snprintf(buf, sizeof buf, "%c%03d", letter, static_cast<int>(lastpart));
    header = buf;
    return true;
}

// Builds the long name from the coefficient's name, a mark for updated or post-simulation values,
// and its label. The updated mark wins when both apply.
std::string value_long_name(std::int32_t c, bool updated) {
    using namespace kdkxcom1;
    std::string name;
    if (updated) name = "[Updated] " + vt::pad(csnam(c), 12);
    else if (cspostsim(c) == 'y') name = std::string(vt::trim_right(csnam(c))) + " [Postsim]";
    else name = csnam(c);
    name = std::string(vt::trim_right(name));
    // A coefficient without a name still gets one blank in its place, so the label follows after a
    // second blank.
    if (name.empty()) name = " ";
    std::string l = name + " " + cslb(c);
    // Long names are cut at 70 characters, so a long label loses its end while the name and its
    // mark stay in front.
    if (l.size() > 70) l.resize(70);
    return l;
}

}  // namespace cvl_headers
