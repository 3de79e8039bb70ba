// The singularity reports of the LU decomposition step, in the model's own terms.
#include <algorithm>

#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "manualrefs/vtmanref.hpp"
#include "modeltables/table_alloc.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace kxsim_vt {

// Tells the user, in the model's own variable and equation names, why a left-hand side could not
// be used. One report starts from a structural rank and reads the affected numbers from both ends
// of ikeep1; the other starts from a ready list of dependent columns. Both turn each number into a
// label, through eqdvlh for a variable and vteqn0 for an equation, and write it to the terminal.
// Neither changes the arrays it is given.
void print_singularity_report(std::int32_t strank, std::int32_t totrow, const vt::array1<std::int32_t>& ikeep1,
                              const lhs_label_tables& tables) {
    using m_str::str_from_int;
    std::string errmsx, errmes;
    // Drives both loops below. With totrow 10 and strank 8 it is 2: the variables are numbered in
    // ikeep1(11) and ikeep1(12), the equations in ikeep1(1) and ikeep1(2).
    const std::int32_t nprob = totrow - strank;
    vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0,
                           "\\\\n Structural rank is " + m_str::s2c(str_from_int(strank)),
                           ". Hence rank deficiency is " + m_str::s2c(str_from_int(nprob)) + ".");
    vtmanref::manreftt("vtd3.15.1", "[See section 15.1 of VTD-3.]", errmsx);
    vtmanref::manreftt("vtd3.15.2", "[See section 15.2 of VTD-3.]", errmsx);
    // At full rank the rank line and the manual references have been written, but there is nothing
    // to list.
    if (nprob <= 0) return;
    // The highest element read below is totrow + nprob. The sum is formed in 64 bits so that it
    // cannot overflow before the comparison.
    if (std::int64_t(totrow) + nprob > ikeep1.size()) {
        termination::error_stop("print_singularity_report", "E-IKEEP1 too short", termination::prog_err_id);
        // error_stop can come back to its caller, so this return is what keeps the loops from
        // reading past the end of ikeep1.
        return;
    }
    if (!vt_alloc_seam::allocation_allowed()) {
        termination::error_stop("print_singularity_report", errmes, termination::alloc_err_id,
                                vt_tables::status_no_memory);
        return;
    }
    vt::array1<std::string> stsngv(std::max(nprob, 1)), stsnge(std::max(nprob, 1));
    std::int32_t lchar = 0;
    // The variables.
    if (nprob > 1) {
        // Several variables get this heading and then one line each. A single variable is named
        // inside the sentence itself, which the loop writes.
        vt_output::vt_to_out_3(
            vt_output::out_mode::terminal, 0,
            "\\\\n If the equations were used to solve for the other\\\\n  ", str_from_int(strank),
            " endogenous variables, then it would not be possible\\\\n   to solve for the following " +
                m_str::s2c(str_from_int(nprob)) + " variables.");
        vtmanref::manreftt("vtd3.15.2", "[See section 15.2 of VTD-3.]", errmsx);
    }
    for (std::int32_t k = 1; k <= nprob; ++k) {
        eqdvlh(ikeep1(totrow + k), tables, stsngv(k), lchar, errmsx);
        // A view into stsngv(k), not a copy, so that element must stay unchanged until the label
        // has been written.
        const std::string_view label = vt::trim_right(stsngv(k));
        if (nprob > 1) {
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "   ", label);
        } else {
            vt_output::vt_to_out_5(
                vt_output::out_mode::terminal, 0,
                "\\\\n If the equations were used to solve for the other\\\\n  ", str_from_int(strank),
                " endogenous variables, then it would not be possible\\\\n  to solve for variable \"", label,
                "\".\\\\n \\\\n");
            vtmanref::manreftt("vtd3.15.2", "[See section 15.2 of VTD-3.]", errmsx);
        }
    }
    // The equations.
    if (nprob > 1)
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "\\\\n The following ", str_from_int(nprob),
                               " equations would not be used.");
    // Equation numbers come from the front of ikeep1, unlike the variable numbers, which follow
    // the first totrow elements.
    for (std::int32_t k = 1; k <= nprob; ++k) {
        vteqn0(ikeep1(k), tables, stsnge(k), lchar, errmsx);
        const std::string_view label = vt::trim_right(stsnge(k));
        if (nprob > 1) vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "  ", label);
        else
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " Equation \"", label,
                                   "\" would not be used.\\\\n");
    }
    if (nprob > 1) vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, " ");
}

// Writes one dependent set. The caller must pass the same decomposetr as the analysis used,
// because it decides whether the numbers in lindepj are looked up as equations or as variables; a
// wrong flag would give labels of the wrong kind.
void print_identified_lindep(const std::vector<std::int32_t>& lindepj, bool decomposetr,
                             const lhs_label_tables& tables) {
    // Columns of the analysed matrix are variables, or equations when the transpose was analysed.
    const std::string_view these = decomposetr ? "equations" : "variables";
    // Names the opposite kind to the one listed, with the option setting that would report it. If
    // equations are listed, the hint is about variables and transpose=no.
    const std::string_view other = decomposetr ? "variables solve with 'LU decompose transpose=no;'\\\\n"
                                               : "Equations solve with 'LU decompose transpose=yes;'\\\\n";
    std::string errmsx, label;
    std::int32_t lchar = 0;
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           "\\\\n A singluarity has been detected during analysis stage \\\\n");
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           "\\\\n To help with debugging, one set of linear dependent ", these,
                           " has been identified");
    vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, " If you are interested in linear dependent ",
                           other);
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " The set of linear dependent ", these,
                           " is:\\\\n");
    // Numbers are printed in list order, with duplicates repeated. An empty list leaves just the
    // headings.
    for (const std::int32_t j : lindepj) {
        // label is reused for every entry, so it is written before the next lookup replaces it.
        if (decomposetr) vteqn0(j, tables, label, lchar, errmsx);
        else eqdvlh(j, tables, label, lchar, errmsx);
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "   ", vt::trim_right(label));
    }
}

}  // namespace kxsim_vt
