// End-of-run summaries of a simulation, as far as a run without backsolved variables needs them.
#include "closure/end_of_run.hpp"

#include <algorithm>
#include <cmath>

#include "closure/run_state.hpp"
#include "closure/shocks.hpp"
#include "files/close_position.hpp"
#include "headerarray/typed_get_put.hpp"
#include "runfiles/kxun1.hpp"
#include "tokens/component_labels.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"

// Reports on a finished simulation, compares its solution with the shocks asked for, and writes
// the set records to the Solution file. The functions do not call one another; they meet through
// shared state, reading the accuracy flag of kxlowacc, keeping the first shock difference in
// shsolcheck1 and shsolcheck2, and setting the file flags of kxlg1. Components of several
// variables lie end to end in one array, so kxwmve and kxcshs walk them with a running offset,
// after comparing the table lengths with the counts.
void kxwmve(std::int32_t numbvc, const vt::array1<std::string>& bvcnam, const vt::array1<std::int32_t>& bvcncp,
            std::int32_t dimmv, std::int32_t ncol, const vt::array1<float>& mvmaxp, const vt::array1<float>& mvmaxc,
            const vt::array1<float>& mvmeap, const vt::array1<float>& mvmeac, const vt::array1<std::int32_t>& mvsint,
            const vt::array1<char>& mvxtpc, std::string& errmes) {
    vt_callinfo::scope ci("KXWMVE");
    if (numbvc <= 0 || ncol <= 0) return;
    const auto bad = [&] {
        errmes = "E-Change records shorter than the backsolved components";
        termination::error_stop("KXWMVE", errmes, termination::prog_err_id);
    };
    // The length tests come before the loops, which index these tables directly.
    if (ncol > dimmv || bvcnam.size() < numbvc || bvcncp.size() < numbvc) return bad();
    for (const std::int64_t len : {mvmaxp.size(), mvmaxc.size(), mvmeap.size(), mvmeac.size(), mvsint.size(),
                                   mvxtpc.size()})
        if (len < ncol) return bad();
    using vt_output::say;
    // The number is written into a field 12 wide and trimmed, so that it can stand inside a
    // sentence.
    const auto real = [](float x) { return std::string(vt::trim(m_str::str_from_re(x, "1PG12.4E2").chars())); };
    std::int32_t nwarn = 0;
    std::int64_t at = 0;  // the records before variable v's
    for (std::int32_t v = 1; v <= numbvc; ++v) {
        const std::int32_t n = bvcncp(v);
        // Each variable's block must end within ncol. With ncol 5 and counts 2 and 4, the second
        // block would end at 2 + 4 = 6 and the run stops. Records left over after the last
        // variable are accepted.
        if (n < 0 || at + n > ncol) return bad();
        for (std::int32_t c = 1; c <= n; ++c) {
            const std::int64_t j = at + c;
            if (mvxtpc(j) != 'w') continue;
            // The post-increment counts the warning and also detects the first one, so the heading
            // appears once, and only if some component is marked.
            if (nwarn++ == 0) {
                say("\\\\n CONVERGENCE WARNINGS FOR BACKSOLVED VARIABLES\\\\n ---------------------------------------------");
                say(" %%WARNING. The results of the following backsolved variables may not\\\\n   have converged: in at "
                    "least one subinterval their extrapolations agree\\\\n   to fewer figures than the accuracy the run "
                    "asks for.");
            }
            std::string label(128, ' ');
            std::int32_t lchar = 0;
            kxcvac("vb", v, true, c, 0, 0, 0, 0, 0, 0, 0, ",", true, label, lchar, errmes);
            // The length is clamped first, because a negative one would turn into a huge size in
            // the cast.
            label.resize(static_cast<std::size_t>(std::clamp(lchar, 0, 128)));
            say("   " + label + ": the extrapolations differ by up to " + real(mvmaxc(j)) + " (" + real(mvmaxp(j)) +
                "% in subinterval " + std::to_string(mvsint(j)) + "), by " + real(mvmeac(j)) + " (" +
                real(mvmeap(j)) + "%) on average.");
        }
        // The offset moves on by the full count, marked components or not; otherwise the next
        // variable would read this one's records.
        at += n;
    }
    if (nwarn == 0) return;
    say("   [" + std::to_string(nwarn) + (nwarn == 1 ? " component" : " components") +
        ". More steps, or more subintervals, may give them the accuracy asked for.]");
    // The whole number of warnings is handed over in one call, after the lines are written.
    termination::vtwrn("in", nwarn, "convergence");
}

void kxface(std::string_view whencalled, std::string_view, std::int32_t nmstsl, bool autacc, std::int32_t,
            std::int32_t nsint, std::int32_t mmfig, const vt::array1<std::int32_t>& dnpfig,
            const vt::array1<std::int32_t>& vnpfig, std::string& errmes) {
    vt_callinfo::scope ci("KXFACE");
    // This quiet return has to come before the test of whencalled, so that a run with nothing to
    // summarise may call at any moment without being stopped.
    if (!kxlowacc::programaccuracytoolow && nmstsl <= 0) return;
    if (vt::trim_right(whencalled) != "veryend" || !autacc) {
        errmes = "E-Accuracy summaries of a simulation are not produced by this program";
        termination::error_stop("KXFACE", errmes, termination::user_err_id);
        return;
    }
    using vt_output::say;
    // Figures run from 0 to mmfig, which takes mmfig + 1 entries. Shorter arrays are no error
    // here: the counts are left out and the closing face is still written.
    const bool counts = mmfig >= 1 && dnpfig.size() >= mmfig + 1 && vnpfig.size() >= mmfig + 1;
    if (counts)
        say("\\\\n [Accuracy summary of the simulation (automatic accuracy, " + std::to_string(nsint) +
            (nsint == 1 ? " subinterval).]" : " subintervals).]"));
    // Starting at -1 skips the loop when there are no counts. With mmfig 6 it runs from 6 down to
    // 0 and reads entries 7 down to 1.
    for (std::int32_t g = counts ? mmfig : -1; g >= 0; --g)
        say("   " + std::to_string(dnpfig(g + 1)) + " data values and " + std::to_string(vnpfig(g + 1)) +
            " solution values agree to " + std::to_string(g) + (g == 1 ? " figure." : " figures."));
    say(kxlowacc::programaccuracytoolow ? " [The accuracy asked for was not reached.  :-(]"
                                        : " [The accuracy asked for was reached.  :-)]");
}

namespace {

// Fills errmes before stopping, so the message and the caller's text agree. The abort keeps the
// promise of [[noreturn]], which lets the checks below go without a return.
[[noreturn]] void internal_stop(std::string_view routine, std::string& errmes, std::string text) {
    errmes = std::move(text);
    termination::error_stop(routine, errmes, termination::prog_err_id);
    std::abort();
}

}  // namespace

// Works out for each shocked component what the subinterval should have given and compares it with
// the solution. Shocks and solution are paired purely by position, in variable order, so both must
// hold the same components. A difference does not stop the run here; it is recorded in the shared
// check state.
void kxcshs(std::string_view whencalled, std::int32_t swkun, std::int32_t kmstsl, std::int32_t ksint,
            std::int32_t numcvc, const vt::array1<std::int32_t>& shcomp, const vt::array1<char>& cvctp,
            const vt::array1<std::string>& cvcnam, const vt::array1<float>& solshk, double silen, std::string& errmes) {
    constexpr std::string_view name = "KXCSHS";
    vt_callinfo::scope ci(name);
    if (vt::trim_right(whencalled) != "endmstsl") internal_stop(name, errmes, "E-Unexpected WHENCALLED");
    if (numcvc < 0 || shcomp.size() < numcvc || cvctp.size() < numcvc || cvcnam.size() < numcvc)
        internal_stop(name, errmes, "E-Variable tables shorter than NUMCVC");
    vt::array1<float> shock;
    std::int32_t tshock = 0;
    std::int64_t need = 0;
    // A negative count adds nothing, which agrees with the component loop below running zero times
    // for it. The sum is 64-bit so that it can be tested against the 32-bit limit before the cast.
    for (std::int32_t v = 1; v <= numcvc; ++v) need += std::max(shcomp(v), 0);
    if (need > solshk.size() || need > INT32_MAX) internal_stop(name, errmes, "E-Solution shorter than the shocks");
    // The cpdoac switch decides which header the shocks come from. The bound passed is at least 1
    // even if nothing is shocked, while the count read must still equal need.
    rdswk(swkun, cplog1::cpdoac ? "SHCI" : "SHOC", static_cast<std::int32_t>(std::max<std::int64_t>(need, 1)), shock,
          tshock, errmes);
    // The counts must be equal, not merely large enough, since one extra or lacking shock would
    // shift every later pair.
    if (tshock != need) internal_stop(name, errmes, "E-Shock count on the shock work file differs");
    std::int64_t at = 0;
    for (std::int32_t v = 1; v <= numcvc; ++v) {
        for (std::int32_t c = 1; c <= shcomp(v); ++c) {
            ++at;
            const double s = shock(at);
            // Percentage changes compound over subintervals, other changes add up. With a shock of
            // 10 and silen 0.5, a 'p' variable expects 100 * (1.1^0.5 - 1), about 4.881, and two
            // such steps give 10 again; any other variable expects 5.
            const double expect = cvctp(v) == 'p' ? 100.0 * (std::pow(1.0 + s / 100.0, silen) - 1.0) : s * silen;
            const double got = solshk(at);
            // The tolerance is relative above 1 and absolute below it: 0.005 for an expected 50,
            // 0.0001 for an expected 0.2. A NaN fails the comparison and so counts as a
            // difference.
            if (std::fabs(got - expect) <= 1.0e-4 * std::max(1.0, std::fabs(expect))) continue;
            // Counting comes before the test of the flag, so later differences still raise the
            // total although only the first one keeps its message.
            ++shsolcheck1::numshsolfatalerrors;
            if (shsolcheck1::shsolcheckfatalerror) continue;
            // The first difference of the run is the one reported at its end.
            shsolcheck1::shsolcheckfatalerror = true;
            shsolcheck1::shsolcheckerrorreal = static_cast<float>(got - expect);
            auto& m = shsolcheck2::shsolcheckmess;
            // The lines are padded to the fixed width for keeping, and trimmed again when shown
            // below.
            m[0] = vt::pad("Shock and solution differ for component " + std::to_string(c) + " of variable " +
                               std::string(vt::trim_right(cvcnam(v))), shsolcheck2::mess_width);
            m[1] = vt::pad(" in multi-step calculation " + std::to_string(kmstsl) + ", subinterval " +
                               std::to_string(ksint) + ".", shsolcheck2::mess_width);
            m[2] = vt::pad(" Shock " + m_str::str_from_re(static_cast<float>(expect)).chars() + ", solution " +
                               m_str::str_from_re(static_cast<float>(got)).chars() + ".", shsolcheck2::mess_width);
            for (std::size_t i = 0; i < 3; ++i)
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, std::string(vt::trim_right(m[i])));
        }
    }
}

// Writes one overall line when no calculation has a failing equation, and otherwise a line for
// each calculation, including those with none. The subinterval line depends only on autacc and
// follows in either case.
void znrens(const vt::array1<std::int32_t>& nwens, bool autacc, std::int32_t nwensalloksubint, std::int32_t nsint,
            std::int32_t dmstsl, std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl, std::int32_t totrow,
            std::string& errmes) {
    constexpr std::string_view name = "ZNRENS";
    vt_callinfo::scope ci(name);
    // nmstsl must fit the declared bound and also the real length of both tables, because the
    // loops index up to it.
    if (nmstsl < 0 || nmstsl > dmstsl || nwens.size() < nmstsl || mstsl.size() < nmstsl)
        internal_stop(name, errmes, "E-NMSTSL beyond DMSTSL");
    bool any = false;
    for (std::int32_t k = 1; k <= nmstsl; ++k) any = any || nwens(k) > 0;
    if (!any) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               " (Every equation was satisfied accurately in every calculation.)");
    } else {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Equations not satisfied accurately:");
        for (std::int32_t k = 1; k <= nmstsl; ++k)
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "   Calculation ", std::to_string(k),
                                   " (", std::to_string(mstsl(k)), " steps): ", std::to_string(nwens(k)),
                                   " of ", std::to_string(totrow), " equations.");
    }
    if (autacc)
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " (All equations satisfied accurately in ",
                               std::to_string(nwensalloksubint), " of ", std::to_string(nsint),
                               " subintervals.)");
}

// Trailing blanks in action are ignored, and any value but "i" stops the run before the counts are
// touched.
void vtwiacs(std::string_view action, std::string& errmes) {
    vt_callinfo::scope ci("VTWIACS");
    if (vt::trim_right(action) != "i") internal_stop("VTWIACS", errmes, "E-Unexpected ACTION:" + std::string(action));
    accuracy_summaries::reset();
}

// No argument is read, and errmes is left as it was; the message and the one warning are the whole
// effect.
void kxthsim(std::int32_t, bool, std::string&) {
    vt_callinfo::scope ci("KXTHSIM");
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                           "\\\\n %%WARNING. The automated homogeneity check is not available here.\\\\n"
                           "   (It would run other programs, which this system does not have.)\\\\n");
    termination::vtwrn("in", 1);
}

// Writes the three set records under the header names that rdste2 looks for, then closes the file.
// The caller must have slnun open for writing and must not write to it afterwards.
void kxssim(std::string_view action, std::int32_t slnun, std::int32_t numst, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& elad, std::int32_t sizestel, const vt::array1<std::string>& stel,
            std::string& errmes) {
    constexpr std::string_view name = "KXSSIM";
    vt_callinfo::scope ci(name);
    if (vt::trim_right(action) != "juststss") internal_stop(name, errmes, "E-Unexpected ACTION:" + std::string(action));
    if (numst < 0 || stelst.size() < numst || elad.size() < numst || sizestel < 0 || stel.size() < sizestel)
        internal_stop(name, errmes, "E-Set tables shorter than NUMST");
    // The letters are held as single characters but written as strings, so each one is first made
    // a string of length 1.
    vt::array1<std::string> letters(numst);
    for (std::int32_t i = 1; i <= numst; ++i) letters(i) = std::string(1, stelst(i));
    putcv(slnun, "ELST", letters, numst, 1, numst, 1, "Status of the elements of each set", errmes);
    putim(slnun, "ELAD", elad, numst, 1, numst, 1, "First position of the elements of each set in STEL", errmes);
    putcv(slnun, "STEL", stel, sizestel, 1, sizestel, 12, "Element names of the sets", errmes);
    // The close follows the last record, and the flags change only after it, so they do not
    // describe the file as closed while it is still being written.
    clseq(slnun, "keep", errmes);
    kxlg1::slnop = false;
    kxlg1::kpsln = true;
}
