// Sizes of the condensed system after the preliminary pass, their checks and the MODEL REPORT,
// and the lists of condensed and backsolved variables.
#include <cmath>

#include "manualrefs/vtmanref.hpp"
#include "memory/coefficient_sizes.hpp"
#include "memory/model_sizes.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {
// A 4-byte count and its double-precision twin.
struct count4 {
    // Wraps modulo 2 to the 32nd, so on its own it can't show how large the count became; d holds
    // the sum of the same additions without wrapping.
    std::int32_t n = 0;
    double d = 0.0;
    void add(std::int64_t v) {
        // The sum is formed in 8 bytes and cut through the unsigned type, because signed 4-byte
        // overflow is undefined. Adding 1 to 2147483647 gives -2147483648, while d becomes
        // 2147483648.
        n = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int64_t{n} + v));
        d += static_cast<double>(v);
    }
    // Both tests are needed: a negative n shows a wrap past 2147483647, but adding 4294967296
    // leaves n unchanged and only d shows it.
    bool too_large(double limit) const { return n < 0 || d > limit; }
};

// The "E-Too many" stop with its explanation and reference.
void too_many(std::int32_t maxint, std::string_view piece, std::string_view stop, std::string& errmes) {
    // The explanation and the manual reference go out before the stop, so the user sees them
    // whatever the stop does. The sizes follow from the user's model, hence user_err_id rather
    // than prog_err_id.
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "\\\\n %% It seems that there are more than ",
                           std::to_string(maxint), std::string(piece));
    vtmanref::manreftt("vtd9.4.1.1", "[See section 4.1.1 of VTD-9.]", errmes);
    termination::error_stop("KXAPR2", stop, termination::user_err_id);
}

// Goes through a whole number because to_string on a float would print six decimals; halves round
// away from zero, so 2.5 gives 3.
std::string rounded(float v) { return std::to_string(static_cast<long long>(std::llround(v))); }

// Components of variable v, 8-byte, without a limit check.
std::int64_t components(std::int32_t v, std::string& errmes) {
    std::int64_t n = 0;
    kxcvsizi8("vc", v, n, errmes);
    return n;
}
}  // namespace

// Works in stages: fill the dimensions, total the rows and columns, check the limits, then set the
// outputs and print the report. With doeq false it only zeroes the outputs. A return after a
// failed check comes before the outputs are assigned, so they keep the caller's values and no
// report appears.
void kxapr2(std::string_view, bool doeq, bool pgdsim, std::int32_t& xmnrow, std::int32_t& xmncol,
            std::int32_t& xmcomp, double& xmnrowdouble, double& xmncoldouble, double& xmcompdouble,
            std::string& errmes) {
    vt_callinfo::scope ci("KXAPR2");
    using namespace kdkxcom1;
    const std::int32_t maxint = vt_sizes::max_int("KXAPR2");
    const double limit = vt_sizes::count_limit(maxint);
    if (!doeq) {
        xmnrow = xmncol = xmcomp = 0;
        xmnrowdouble = xmncoldouble = xmcompdouble = 0.0;
        return;
    }
    // Limits the loops to entries the tables really hold, should the counts be larger than the
    // tables.
    const std::int32_t nvc = static_cast<std::int32_t>(std::min<std::int64_t>(numvc, vcstat.size()));
    const std::int32_t neqs = static_cast<std::int32_t>(std::min<std::int64_t>(numeq, eqstat.size()));

    // Dimensions and multipliers of every variable; the simulation variables are checked.
    for (std::int32_t v = 1; v <= nvc; ++v) {
        const std::int32_t n = std::clamp(vcnind(v), 0, mmnargs);
        // Argument places beyond the variable's own keep dimension 1, which leaves a product over
        // all mmnargs places unchanged.
        for (std::int32_t j = 1; j <= mmnargs; ++j) vcdim(v, j) = 1;
        for (std::int32_t j = 1; j <= n; ++j) {
            // vcstnp(v) is the 1-based place of the first argument's set: a start of 5 puts the
            // second argument at 6. The sum is 8-byte so that it can't overflow before the range
            // test.
            const std::int64_t p = std::int64_t{vcstnp(v)} + j - 1;
            // A place outside the list yields set 0, which the next test rejects together with bad
            // set numbers.
            const std::int32_t s = (p >= 1 && p <= qrinc1::vcstn.size()) ? qrinc1::vcstn(p) : 0;
            if (s < 1 || s > ssz.size()) {
                termination::error_stop("KXAPR2", "E-Set number out of range", termination::prog_err_id);
                return;
            }
            vcdim(v, j) = ssz(s);
            // Each multiplier is the product of the dimensions before it, so the first argument
            // varies fastest: dimensions 3, 4, 5 give multipliers 1, 3, 12. It relies on vcdim(v,
            // j - 1) from the previous turn.
            vcmult(v, j) = j == 1 ? 1 : vcmult(v, j - 1) * vcdim(v, j - 1);
        }
        const char st = vcstat(v);
        if (st == 'b' || st == 'c' || st == 'B') {
            // The size itself is dropped; the call is made for its check, after this variable's
            // dimensions are in place. Variables of other statuses are not checked here.
            std::int32_t size = 0;
            kxcvsiz("vc", v, size, errmes);
        }
    }

    // Rows: each block's product in 4-byte arithmetic, the twin from those products.
    count4 rows;
    std::int32_t ncondeq = 0;
    for (std::int32_t e = 1; e <= neqs; ++e) {
        if (eqstat(e) != 'c') continue;
        ++ncondeq;
        // Starting at 1 makes a block without arguments count as one equation; a block over sets
        // of 3 and 4 elements counts as 12.
        std::int32_t product = 1;
        for (std::int32_t j = 1; j <= eqnind(e); ++j) {
            const std::int64_t p = std::int64_t{eqstnp(e)} + j - 1;
            const std::int32_t s = (p >= 1 && p <= eqstn.size()) ? eqstn(p) : 0;
            if (s < 1 || s > ssz.size()) {
                termination::error_stop("KXAPR2", "E-Set number out of range", termination::prog_err_id);
                return;
            }
            product = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int64_t{product} * ssz(s)));
        }
        rows.add(product);
    }
    if (rows.too_large(limit)) {
        too_many(maxint, " rows \\\\n     in the Equations Matrix.\\\\n    At present Vortane does not allow this.",
                 "E-Too many rows", errmes);
        return;
    }

    // Columns: the condensed variables.
    count4 cols;
    std::int32_t ncondvc = 0;
    for (std::int32_t v = 1; v <= nvc; ++v) {
        if (vcstat(v) != 'c') continue;
        ++ncondvc;
        std::int32_t size = 0;
        kxcvsiz("vc", v, size, errmes);
        cols.add(size);
    }
    if (cols.too_large(limit)) {
        too_many(maxint, " columns \\\\n     in the Equations Matrix.\\\\n    At present Vortane does not allow this.",
                 "E-Too many columns", errmes);
        return;
    }

    if (pgdsim) {
        // bncol starts from the column total, so only the b variables are added to it below. With
        // 10 components of status c, 4 of b and 3 of B, smres is 17 while cndr and bncol are both
        // 14. The three serve only the limit checks and are not returned.
        count4 cndr, smres, bncol = cols;
        for (std::int32_t v = 1; v <= nvc; ++v) {
            const char st = vcstat(v);
            if (st != 'c' && st != 'b' && st != 'B') continue;
            const std::int64_t n = components(v, errmes);
            smres.add(n);
            if (st != 'B') cndr.add(n);
            if (st == 'b') bncol.add(n);
        }
        // cndr is part of smres, so it is tested first: when both are too large, the message names
        // the narrower group.
        if (cndr.too_large(limit)) {
            too_many(maxint,
                     " total\\\\n     components in all condensed+backsolved variables.\\\\n    At present Vortane does not "
                     "allow this.",
                     "E-Too many condensed+backsolved components", errmes);
            return;
        }
        if (smres.too_large(limit)) {
            too_many(maxint,
                     " total\\\\n     components in all variables in the simulation.\\\\n    At present Vortane does not "
                     "allow this.",
                     "E-Too many components of simulation variables", errmes);
            return;
        }
        if (bncol.too_large(limit)) {
            too_many(maxint,
                     " components \\\\n     of endogenous (including backsolved) variables.\\\\n    At present Vortane does "
                     "not allow this.",
                     "E-Too many endog+backsolved components", errmes);
            return;
        }
    }

    // The largest single variable, at least 1.
    xmcomp = 1;
    xmcompdouble = 1.0;
    for (std::int32_t v = 1; v <= nvc; ++v) {
        const char st = vcstat(v);
        if (st != 'b' && st != 'c') continue;
        const std::int64_t n = components(v, errmes);
        if (static_cast<double>(n) > xmcompdouble) {
            xmcompdouble = static_cast<double>(n);
            xmcomp = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
        }
    }
    // Reached only when the checks above have passed, so these are the accepted totals.
    xmnrow = rows.n;
    xmncol = cols.n;
    xmnrowdouble = rows.d;
    xmncoldouble = cols.d;

    // The report counts, in single precision.
    float nb = 0, cb = 0, ns = 0, cs = 0, no = 0, co = 0;
    for (std::int32_t v = 1; v <= nvc; ++v) {
        const char st = vcstat(v);
        // The c variables are left out because their components are already in xmncoldouble.
        // Status B is counted with s, as substituted out, although its components were counted in
        // smres above.
        if (st != 'b' && st != 's' && st != 'B' && st != 'o') continue;
        const float n = static_cast<float>(components(v, errmes));
        if (st == 'b') {
            nb += 1.0f;
            cb += n;
        } else if (st == 'o') {
            no += 1.0f;
            co += n;
        } else {
            ns += 1.0f;
            cs += n;
        }
    }
    const float colsf = static_cast<float>(xmncoldouble);
    const float rowsf = static_cast<float>(xmnrowdouble);
    const float allcomp = colsf + cb + cs + co;
    // Each backsolved or substituted component stands for one equation removed by condensing;
    // omitted ones add components but no equations. With 10 rows, 10 columns, cb 4, cs 3 and co 2,
    // the report shows 19 components and 17 equations.
    const float alleqs = rowsf + cb + cs;
    auto line = [](const std::string& s) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, m_str::str_from_line_char(s));
    };
    line("\\\\n ------- MODEL REPORT ------");
    line(" The un-condensed model contains:");
    line("     " + std::to_string(nvc) + " variables comprising " + rounded(allcomp) + " components\\\\n and " +
         std::to_string(neqs) + " equation blocks comprising " + rounded(alleqs) + " separate equations.");
    line("\\\\n     " + rounded(nb) + " variables (comprising " + rounded(cb) + " components) will be backsolved for.");
    line("     " + rounded(ns) + " variables (comprising " + rounded(cs) + " components) were substituted out.");
    line("     " + rounded(no) + " variables (comprising " + rounded(co) + " components) were omitted.");
    line("\\\\n So the condensed model contains:");
    line("     " + std::to_string(ncondvc) + " variables comprising " + rounded(colsf) + " components\\\\n and " +
         std::to_string(ncondeq) + " equation blocks comprising " + rounded(rowsf) + " separate equations.");
    line(" ------- END OF MODEL REPORT ------\\\\n");
}

// Keeps the variables in table order: for statuses c, b, o, c the action "c" lists variables 1 and
// 4, and "b" lists 1, 2 and 4.
void kxcvc(std::string_view action, std::int32_t numvc, const vt::array1<std::string>& vcnam,
           const vt::array1<std::int32_t>& ncp, const vt::array1<char>& vcstat, std::int32_t numcvc,
           vt::array1<std::string>& cvcnam, vt::array1<std::int32_t>& cvcncp, std::string& errmes) {
    vt_callinfo::scope ci("KXCVC");
    const bool with_b = action == "b";
    if (!with_b && action != "c") {
        termination::error_stop("KXCVC", "E-Unexpected ACTION", termination::prog_err_id);
        return;
    }
    std::int32_t k = 0;
    const std::int64_t nvc = std::min({std::int64_t{numvc}, vcstat.size(), vcnam.size(), ncp.size()});
    for (std::int32_t v = 1; v <= nvc; ++v) {
        const char st = vcstat(v);
        if (!(st == 'c' || (with_b && st == 'b'))) continue;
        // Counts every match, even one that no longer fits, so that the comparison with numcvc at
        // the end sees the full number.
        ++k;
        // The list holds what its caller sized; a longer list is a count mismatch below.
        if (k <= cvcnam.size() && k <= cvcncp.size()) {
            cvcnam(k) = vcnam(v);
            cvcncp(k) = ncp(v);
        }
    }
    tsteqi(k, numcvc, "E 1 100", errmes);
}

// Walks the variables in the same order as kxcvc with "b", so entry k here belongs to name k of
// that list when both get the same tables. A c variable with 5 components and a nonzero vclev,
// then a b variable with 3 and a zero one, give 'y', 'n' and tlval 5.
void kxlevc(std::int32_t, std::int32_t numvc, const vt::array1<char>& vcstat, const vt::array1<std::int32_t>& ncp,
            const vt::array1<std::int32_t>& vclev, std::int32_t, std::int32_t numbvc, vt::array1<char>& vclvc1,
            std::int32_t& tlval, std::string&) {
    vt_callinfo::scope ci("KXLVEC");
    tlval = 0;
    std::int32_t k = 0;
    const std::int64_t nvc = std::min({std::int64_t{numvc}, vcstat.size(), ncp.size(), vclev.size()});
    for (std::int32_t v = 1; v <= nvc; ++v) {
        if (vcstat(v) != 'c' && vcstat(v) != 'b') continue;
        ++k;
        // Leaves k one past the size of vclvc1, so with numbvc equal to that size the final
        // comparison fails and the stop is raised.
        if (k > vclvc1.size()) break;
        if (vclev(v) != 0) {
            vclvc1(k) = 'y';
            tlval += ncp(v);
        } else {
            vclvc1(k) = 'n';
        }
    }
    if (k != numbvc) termination::error_stop("KXLVEC", "E-Unexpected KBVC", termination::prog_err_id);
}
