// The resets before a preliminary pass and the coefficient totals after it.
#include <algorithm>

#include "manualrefs/vtmanref.hpp"
#include "memory/coefficient_sizes.hpp"
#include "memory/model_sizes.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc6.hpp"
#include "memory/string_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"

// Prepares what kxapr1 completes after the pass: it zeroes the totals and marks the coefficient
// dimensions that kxapr1 later replaces by set sizes.
void kxbpre(std::string&) {
    vt_callinfo::scope ci("KXBPRE");
    using namespace kdkxcom1;
    qrinc1::tprcm = 0;
    qrinc1::tpicm = 0;
    // The whole table is set to 1 first and the used places to -1 afterwards; the other order
    // would wipe the marks. A coefficient with two arguments ends up with -1, -1 and then 1s.
    for (std::int64_t c = 1; c <= csdim.rows(); ++c)
        for (std::int32_t j = 1; j <= mmnargs; ++j) csdim(c, j) = 1;
    const std::int32_t ncs = static_cast<std::int32_t>(std::min<std::int64_t>(numcs, csdim.rows()));
    for (std::int32_t c = 1; c <= ncs; ++c)
        for (std::int32_t j = 1; j <= std::min(csnind(c), mmnargs); ++j) csdim(c, j) = -1;
    // With no map entries yet, kxapr1 would set the closing start to 1.
    qrinc6::nssmp = 0;
    for (std::int64_t k = 1; k <= std::min<std::int64_t>(numss, ssmpst.size()); ++k) ssmpst(k) = 0;
}

namespace {
// The interpreting program's warning when a total of coefficient values passes the limit.
void warn_total_too_large(std::string_view name, std::int32_t maxint, std::string& errmes) {
    // Only warns: the caller goes on adding up.
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           "\\\\n %% Size of " + std::string(name) + " exceeds ", std::to_string(maxint),
                           ". This is not allowed with QUORIN.");
    vtmanref::manreftt("vtd9.4.1.2", "[See section 4.1.2 of VTD-9.]", errmes);
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "%%WARNING. Important array large for QUORIN");
}

// Keeps a 4-byte total that wraps without undefined overflow: 2147483647 plus 1 gives -2147483648.
// The caller takes a negative total as a sign of being too large.
std::int32_t wrap_add(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(a) + b));
}
}  // namespace

// Runs once for the coefficients of each kind: prelim takes those marked 'n' in cspostsim,
// otherwise those marked 'y', and each kind has its own set of totals. The totals are stored
// before the subset and mapping steps, so an error there leaves them set.
void kxapr1(bool prelim, bool& didpre, std::string& errmes) {
    vt_callinfo::scope ci("KXAPR1");
    using namespace kdkxcom1;
    const std::int32_t maxint = vt_sizes::max_int("KXAPR1");
    const double limit = vt_sizes::count_limit(maxint);
    // Set before the checks, so it is true even when a check below returns early.
    didpre = true;

    // Totals of the pass's coefficients: pre-simulation with prelim, post-simulation without.
    std::int64_t rtot = 0;     // tprcm is 8-byte
    std::int32_t itot = 0;     // tpicm, tprcmps, tpicmps are 4-byte
    std::int32_t rtot4 = 0;
    double rdouble = 0.0;
    double idouble = 0.0;
    std::int64_t chtot = 0;
    const char pass_letter = prelim ? 'n' : 'y';
    const std::int32_t ncs = static_cast<std::int32_t>(std::min<std::int64_t>(numcs, cspostsim.size()));
    for (std::int32_t c = 1; c <= ncs; ++c) {
        if (cspostsim(c) != pass_letter) continue;
        const std::int32_t n = std::min(csnind(c), mmnargs);
        for (std::int32_t j = 1; j <= n; ++j) {
            const std::int64_t p = std::int64_t{csstnp(c)} + j - 1;
            const std::int32_t s = (p >= 1 && p <= qrinc1::csstn.size()) ? qrinc1::csstn(p) : 0;
            if (s < 1 || s > ssz.size()) {
                termination::error_stop("KXAPR1", "E-Set number out of range", termination::prog_err_id);
                return;
            }
            // Replaces the -1 left by kxbpre, before the size of this coefficient is asked for
            // below.
            csdim(c, j) = ssz(s);
        }
        std::int64_t values = 0;
        kxcvsizi8("cs", c, values, errmes);
        switch (cstp(c)) {
            case 'r':
                rtot += values;
                // The real total is kept in 8 bytes for the preliminary pass and in wrapped 4
                // bytes for the post-simulation one; the double serves the limit test of both.
                rtot4 = wrap_add(rtot4, values);
                rdouble += static_cast<double>(values);
                break;
            case 'i':
                itot = wrap_add(itot, values);
                idouble += static_cast<double>(values);
                break;
            case 's':
                // Positions in the string store are 4-byte.
                if (chtot + 1 > INT32_MAX) {
                    termination::error_stop("KXAPR1", "E-String-valued coefficients too large for their store",
                                            termination::user_err_id);
                    return;
                }
                // The 1-based place of this coefficient's first value, taken before chtot grows:
                // string coefficients of 10 and 5 values start at 1 and 11 and leave chtot at 15.
                cschwkst(c) = static_cast<std::int32_t>(chtot + 1);
                chtot += values;
                break;
            default:
                termination::error_stop("KXAPR1", std::string("E-Unexpected CSTP: ") + cstp(c),
                                        termination::prog_err_id);
                return;
        }
        if (kxbas1::isquorin) {
            // The 8-byte total is cut to 4 bytes only for the sign test; rtot itself stays whole.
            const std::int32_t r4 = prelim ? static_cast<std::int32_t>(static_cast<std::uint32_t>(rtot)) : rtot4;
            const bool rbig = r4 < 0 || rdouble > limit;
            const bool ibig = itot < 0 || idouble > limit;
            // The running totals are tested after each coefficient, so a warning can appear more
            // than once. When both totals are too large, only the integer one is named.
            if (ibig)
                warn_total_too_large(prelim ? "ICMEM" : "ICMEMPS", maxint, errmes);
            else if (rbig)
                warn_total_too_large(prelim ? "RCMEM" : "RCMEMPS", maxint, errmes);
        }
    }
    if (prelim) {
        qrinc1::tprcm = rtot;
        qrinc1::tpicm = itot;
        qrinc4::tprcmdouble = rdouble;
        qrinc4::tpicmdouble = idouble;
        qrinc4::tpchcsmem = chtot;
    } else {
        psimmod2::tprcmps = rtot4;
        psimmod2::tpicmps = itot;
        psimmod2::tprcmpsdouble = rdouble;
        psimmod2::tpicmpsdouble = idouble;
        psimmod2::tpchcsmemps = chtot;
    }

    // The start after the last map closes the subset maps.
    if (numss < 0 || std::int64_t{numss} + 1 > ssmpst.size()) {
        termination::error_stop("KXAPR1", "E-NUMSS beyond the subset table", termination::prog_err_id);
        return;
    }
    // Lets the last map end by the same rule as the others, one before the next start: with nssmp
    // 40 this is 41, so a last map starting at 31 has 10 entries.
    ssmpst(numss + 1) = qrinc6::nssmp + 1;

    if (prelim) {
        // The old store must go first because new space is asked for below; a failed release means
        // there was none and stops the run.
        if (!mfvaluesarray.release()) {
            termination::error_stop("KXAPR1", errmes, termination::dealloc_err_id, vt_tables::status_not_allocated);
            return;
        }
    } else if (!psimmod1::postsimpass1) {
        // Other post-simulation passes leave the mapping store as it is.
        return;
    }

    // Entries needed by the mappings this kind of program checks: one per domain element.
    const char match = kxbas1::iskxprog ? 't' : (kxbas1::isquorin ? 'g' : 't');
    std::int64_t count = 0;
    const std::int32_t nig = static_cast<std::int32_t>(std::min<std::int64_t>(numig, igtp.size()));
    for (std::int32_t ig = 1; ig <= nig; ++ig) {
        // The preliminary pass takes only the entries marked 'n'; post-simulation pass 1 takes the
        // mapping entries of either mark.
        if (igtp(ig) != "mf" || (prelim && igpostsim(ig) != 'n')) continue;
        const std::int32_t mf = igtbn(ig);
        if (mf < 1 || mf > mfdomain.size()) {
            termination::error_stop("KXAPR1", "E-Mapping number out of range", termination::prog_err_id);
            return;
        }
        if (mfneededforkxorqr(mf) != match) continue;
        const std::int32_t dom = mfdomain(mf);
        if (dom < 1 || dom > ssz.size()) {
            termination::error_stop("KXAPR1", "E-Set number out of range", termination::prog_err_id);
            return;
        }
        // Mappings with domains of 4 and 6 elements need 10 entries; a negative set size adds
        // nothing.
        count += std::max(ssz(dom), 0);
    }
    // Replaces the sum whatever it was, and comes before the limit test, which then passes.
    if (haveconvertediinstosums) count = 1;
    if (count > INT32_MAX) {
        termination::error_stop("KXAPR1", "E-Too many mapping values", termination::user_err_id);
        return;
    }
    if (prelim) {
        kxallmfval("p", static_cast<std::int32_t>(count), errmes);
        // The preliminary pass starts with an empty store: nothing used, and every value and
        // position marked as not stored. The fills must follow the allocation, since they run over
        // the new space.
        topmfvaluesarray = 0;
        std::fill(mfvaluesarray.begin(), mfvaluesarray.end(), mfnotstored);
        std::fill(mfskippos.begin(), mfskippos.end(), mfnotstored);
        // With no mappings there is nothing left to do, so this starts as true.
        mfalldonefstpas = nummf == 0;
    } else {
        // Unlike the preliminary branch, this one resets neither topmfvaluesarray nor mfskippos.
        kxallmfval("d", static_cast<std::int32_t>(count), errmes);
    }
}
