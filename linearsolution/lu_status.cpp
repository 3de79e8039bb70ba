// zniflg: the LU status report.
#include "linearsolution/lu_status.hpp"

#include "linearsolution/solution_blocks.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"

namespace {

using m_str::str_from_int;

// Turns the status of one sparse LU routine into messages for the user and, where the status rules
// out going on, into a stop. zniflg first checks its text arguments, then goes through the
// statuses from the specific to the general, and the first case that matches ends the call. Fatal
// cases end in stop, the two storage cases by way of storage_stop, which adds advice for one
// caller and limits the length of the message. Singular matrices also set the shared flag
// kxsin1::lhsing, so that it outlives the call.
constexpr std::size_t xerrm_width = 70;

using vt_output::say;

// Stores the text in errmes before the stop is raised, so a caller still finds the message there
// if error_stop returns. For that reason zniflg returns straight after each call and does not fall
// into a later case.
void stop(std::string_view text, std::int32_t cls, std::string& errmes) {
    errmes = text;
    termination::error_stop("ZNIFLG", errmes, cls);
}

// The last lines of the storage cases and their stop; xerrm is cut to its 70 characters.
void storage_stop(std::string_view caller, std::string xerrm, std::string& errmes) {
    // Only this caller gets the advice on editing and recompiling; for the others the stop message
    // alone follows.
    if (caller == "kx") {
        say("\\\\n  You should edit this KELDO-generated program to make this change or\\\\n   rerun KELDO and choose "
            "Code option CDM to set the desired values.");
        say("  In either case you must then recompile and relink\\\\n   the program before running it again.");
    }
    // The size test matters because resize would pad a shorter text with null characters. The
    // fixed words "E-Must increase " take 16 of the 70 places, so a single parameter name is cut
    // beyond 54 characters.
    if (xerrm.size() > xerrm_width) xerrm.resize(xerrm_width);
    stop(xerrm, termination::user_err_id, errmes);
}

// Used where the reported size is only a lower bound, that is in case 4; case 3 gives its value
// without this caution.
void suggest_larger(std::int32_t newval) {
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "  However the value ", str_from_int(newval),
                           " may not be large enough to ensure completion of");
    say("   the LU decomposition, so we suggest using a larger value if possible.");
}

}  // namespace

// A status of 0 matches no case and returns with errmes as it was, so a caller that tests errmes
// afterwards has to clear it beforehand. The order of the cases matters: 5, 6 and 7 catch whatever
// the earlier ones left over.
void zniflg(std::string_view caller, std::string_view whichr_in, std::int32_t iflag, const std::int32_t* info,
            std::string_view calctp, std::int32_t licn, std::string_view namec, std::int32_t lirn,
            std::string_view namer, std::int32_t minicn, std::int32_t minirn, std::string& errmes) {
    vt_callinfo::scope ci("ZNIFLG");
    // Trailing blanks are dropped, so a blank-padded routine name still matches the exact
    // comparisons below.
    const std::string_view whichr = vt::trim_right(whichr_in);
    const bool ma28a = whichr == "ma28a", ma48a = whichr == "ma48a", ma48b = whichr == "ma48b",
               ma48c = whichr == "ma48c";
    if (!ma28a && !ma48a && !ma48b && !ma48c) return stop("E-Unexpected WHICHR", termination::prog_err_id, errmes);
    // The solve status uses neither calctp nor caller, since cases 1 to 6 cannot match for
    // "ma48c"; these arguments are therefore checked for the other three routines only.
    if (!ma48c) {
        const std::string_view ct = vt::trim_right(calctp);
        if (ct != "1" && ct != "m") return stop("E-Unexpected CALCTP", termination::prog_err_id, errmes);
        const std::string_view cl = vt::trim_right(caller);
        if (cl != "kx" && cl != "qr" && cl != "zn")
            return stop("E-Unexpected CALLER", termination::prog_err_id, errmes);
    }
    // For "ma28a" the status comes in iflag and info is not read at all, here or below. The 0
    // keeps the info1 tests from matching by accident.
    const std::int32_t info1 = ma28a ? 0 : info[0];
    const std::string_view tnamec = vt::trim_right(namec), tnamer = vt::trim_right(namer);
    const bool multistep = vt::trim_right(calctp) == "m";

    // 1. Structurally singular.
    if ((ma28a && iflag == -1) || (ma48a && info1 == -4)) {
        say("\\\\n  %% Left-hand-side matrix is STRUCTURALLY singular.");
        say("   This indicates that either the exogenous/endogenous split is not");
        say("    appropriate or else there is an error in the model implementation.");
        // The rank is in INFO(10), which is info[9] counted from zero; the MA28A status brings no
        // such array, so no rank is printed for it.
        if (ma48a)
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "   (Structural rank is ",
                                   str_from_int(info[9]), ".)");
        // Set before the stop, since nothing after the stop is certain to run.
        kxsin1::lhsing = true;
        return stop("E-LHS structurally singular", termination::user_err_id, errmes);
    }
    // 2. Numerically singular.
    if ((ma28a && iflag == -2) || ((ma48a || ma48b) && info1 == 2)) {
        say("\\\\n  %% Left-hand-side matrix is NUMERICALLY singular.");
        // Status 2 is positive but still fatal. It has to be caught here, ahead of case 6, to be
        // reported with the rank from INFO(5).
        if (!ma28a)
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "  (Numerical rank seems to be ",
                                   str_from_int(info[4]), ".)");
        kxsin1::lhsing = true;
        return stop("E-LHS numerically singular", termination::user_err_id, errmes);
    }
    // 3. Storage exhausted, one parameter.
    if ((ma28a && iflag == -5) || (ma48b && info1 == -3)) {
        say("\\\\n  %% Not enough memory has been allocated to carry out");
        say("    the LU decomposition of the left-hand-side matrix.");
        std::int32_t newval = 0;
        if (ma28a) {
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                   "    (IFLAG returned from MA28A has the value ", str_from_int(iflag),
                                   ".)");
            // The required size comes from the argument minicn, not from info, and concerns licn
            // alone.
            newval = minicn;
            vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n  The parameter ", tnamec,
                                   " must be increased\\\\n   from its present value of ", str_from_int(licn),
                                   " to ", str_from_int(newval), ".");
        } else {
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                   "    (INFO(1) returned from MA48B has the value ", str_from_int(info1),
                                   ".)");
            // After the factorisation the required size is INFO(4), whereas case 4 takes INFO(3)
            // after the analysis. One value serves for both parameters.
            newval = info[3];
            vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n  The parameters ", tnamer,
                                   " and ", tnamec, "\\\\n   must be increased from their present value to ",
                                   str_from_int(newval), ".");
        }
        // The size needed was found for the matrix of the current step, and a later step may have
        // a matrix that needs more.
        if (multistep) {
            say("  (Increasing to this value will ensure completion of the LU decomposition");
            say("   for the current step of your multi-step calculation, but it may need to \\\\n   be more for "
                "subsequent steps.)");
        }
        return storage_stop(caller, "E-Must increase " + std::string(namec), errmes);
    }
    // 4. Storage exhausted, possibly both parameters.
    if ((ma28a && (iflag == -3 || iflag == -4 || iflag == -6)) || (ma48a && info1 == -3)) {
        // For MA28A the two sizes are tested separately, so either message, both or neither can
        // appear before the stop. With licn 1000, minicn 1500, lirn 800 and minirn 700 only the
        // first one is printed. The MA48A status always prints the first, as it brings one size
        // for both parameters.
        if (ma48a || licn < minicn) {
            say("\\\\n  %% Not enough memory has been allocated to carry out\\\\n    the LU decomposition of the "
                "left-hand-side matrix.");
            std::int32_t newval = 0;
            if (ma28a) {
                vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                       "   (IFLAG returned from MA28A has the value ", str_from_int(iflag),
                                       ".)");
                newval = minicn;
                vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n  The parameter ", tnamec,
                                       " must be increased\\\\n   from its present value of ", str_from_int(licn), " to ",
                                       str_from_int(newval), ".");
            } else {
                vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                       "   (INFO(1) returned from MA48A has the value ", str_from_int(info1),
                                       ".)");
                newval = info[2];
                vt_output::vt_to_out_7(
                    vt_output::out_mode::terminal, 0, "\\\\n  The parameters ", tnamer, " and ", tnamec,
                    "\\\\n   must be increased from their present value to ", str_from_int(newval), ".");
            }
            suggest_larger(newval);
        }
        // Independent of the test above, not an alternative to it: when both sizes are too small
        // the user sees both new values in one run.
        if (ma28a && lirn < minirn) {
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                   "\\\\n  %% Not enough memory has been allocated to carry out\\\\n    the LU decomposition "
                                   "of the left-hand-side matrix.\\\\n   (IFLAG returned from MA28A has the value ",
                                   str_from_int(iflag), ".)");
            vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n  The parameter ", tnamer,
                                   " must be increased\\\\n   from its present value of ", str_from_int(lirn),
                                   " to ", str_from_int(minirn), ".");
            suggest_larger(minirn);
        }
        // The stop names both parameters even if only one was reported above. The fixed words take
        // 24 characters here, which leaves 46 for the two names together.
        return storage_stop(caller, "E-Must increase " + std::string(namec) + " and/or " + std::string(namer), errmes);
    }
    // 5. Any other MA28A failure.
    if (ma28a) {
        // The values -1 to -6 have all been dealt with by now, so this takes any other nonzero
        // value, positive ones included.
        if (iflag != 0) {
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                   "\\\\n  After call to MA28A, IFLAG = ", str_from_int(iflag), ".");
            return stop("E--Problem detected in MA28A", termination::user_err_id, errmes);
        }
        return;
    }
    // 6. Analyse or factorize status.
    if ((ma48a || ma48b) && info1 != 0) {
        // Informational for the analysis only: the line is printed, errmes stays untouched and the
        // run goes on. The same value from "ma48b" falls through to the stop below.
        if (ma48a && info1 == 4) {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "  [After call to ", whichr,
                                   ", INFO(1) = ", str_from_int(info1), ".]");
            return;
        }
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n  After call to ", whichr,
                               ", INFO(1) = ", str_from_int(info1), ".");
        return stop("E--Problem detected in MA48A/MA48B", termination::user_err_id, errmes);
    }
    // 7. Solve status.
    if (ma48c && info1 != 0) {
        // The solve has produced a result that may be inaccurate, so this warns and returns
        // instead of stopping.
        if (info1 == -8) {
            say("\\\\n %%WARNING. Iterative refinement in MA48C has not converged.\\\\n   The LHS matrix may be very "
                "ill-conditioned.");
            // errmes is filled although the run continues. A text beginning with "W-" therefore
            // marks a warning, and a non-empty errmes does not by itself mean a fatal stop.
            errmes = "W-Iterative refinement in MA48C did not converge";
            termination::vtwrn("in", 1, "accuracy");
            return;
        }
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               "\\\\n  After call to MA48C, INFO(1) = ", str_from_int(info1), ".");
        // Every solve status other than 0 and -8 ends here.
        return stop("E--Problem detected in MA48C", termination::user_err_id, errmes);
    }
}
