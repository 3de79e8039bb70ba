// Failure explanations for the fatal stop, error-return lines and consistency checks.
#include "runtime/failure_reports.hpp"

#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "files/unit_pool.hpp"
#include "files/close_position.hpp"

namespace {

// Explains failures on the terminal or a given unit, then either leaves a text in errmes for the
// caller or ends the run through termination::error_stop. A leading E in such a text, or in a
// position code, marks it as fatal, and the checks branch on that letter. tsteqi, tstlei and
// tsteqc each have an _explain form that returns a bool where the plain form stops; both forms
// share the same printing and decoding helpers. The limit here is the longest line that peret and
// peretm print.
inline constexpr std::size_t error_line_max = 79;

str num(std::int32_t v) { return m_str::str_from_int(v); }

// Name of the compiler that built the program, without padding.
std::string compiler_name() {
    // vtccmp fills a field of ten characters. The padding is cut so that the name can be compared
    // with short ones such as "IF32".
    std::string cmpile(10, ' ');
    std::string em;
    vtccmp(cmpile, em);
    return std::string(vt::trim_right(cmpile));
}

void write_status_lines(std::int32_t astat) {
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str(" (IOSTAT value is "), num(astat),
                           str(".)"));
    vttios(astat);
}

// The fixed text takes 31 characters, so a routine name of up to 48 keeps the line within the
// limit of 79.
std::string error_return_line(std::string_view subnam) {
    return "  (ERROR RETURN FROM ROUTINE: " + std::string(subnam) + ")";
}

}  // namespace

// Tells two causes apart by the status number. A shortage of memory goes back to the caller as an
// error text, while a second allocation of the same thing is a program error and stops the run.
void vtaerr(std::int32_t astat, std::string& errmes) {
    const std::string cmp = compiler_name();
    // The number for "already allocated" depends on the compiler: 151 counts under IF64 but not
    // under LF95, where it is 1001. A compiler name not listed leads to the memory message
    // whatever the status.
    const bool already = ((cmp == "IF32" || cmp == "IF64") && astat == 151) || (cmp == "LF95" && astat == 1001) ||
                         (cmp == "LF90" && astat == 165);
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str(already ? "\\\\n %% Trying to allocate something already allocated."
                                       : "\\\\n %% Unable to allocate sufficient memory."));
    write_status_lines(astat);
    if (!already) {
        errmes = "E-Insufficient memory";
        return;
    }
    errmes = "E-Trying to allocate something already allocated";
    termination::error_stop("VTAERR", errmes, termination::prog_err_id);
}

// Works like vtaerr: a general failure returns with an error text, and freeing something not
// allocated stops the run.
void vtderr(std::int32_t astat, std::string& errmes) {
    const std::string cmp = compiler_name();
    // The status has to match the compiler here too; a 1 means "not allocated" under GF32 and
    // GF64, but under IF32 it is a general deallocation error.
    const bool not_allocated = ((cmp == "IF32" || cmp == "IF64") && astat == 153) ||
                               (cmp == "LF95" && astat == 1003) || (cmp == "LF90" && astat == 166) ||
                               ((cmp == "GF32" || cmp == "GF64") && astat == 1);
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str(not_allocated ? "\\\\n %% Trying to deallocate something not allocated."
                                             : "\\\\n %% Error deallocating memory."));
    write_status_lines(astat);
    if (!not_allocated) {
        errmes = "E-Deallocation error";
        return;
    }
    errmes = "E-Trying to deallocate something not allocated";
    termination::error_stop("VTDERR", errmes, termination::prog_err_id);
}

// The printed text speaks of a stop, but this routine returns. Ending the run is left to the
// caller, who finds the E text in errmes.
void vteofe(std::int32_t unit, std::string& errmes) {
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           str("\\\\n  **STOP since end of file reached during\\\\n    a read statement from unit number "),
                           num(unit), str("."));
    vttun(unit);
    errmes = "E--END OF FILE DURING READ";
}

// Returns after reporting, like vteofe, so the caller has to act on errmes.
void vtrerr(std::int32_t unit, std::int32_t ios, std::string& errmes) {
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                           str("\\\\n  **STOP since error during read from unit number "), num(unit),
                           str(".\\\\n     (IOSTAT value is "), num(ios), str(".)"));
    vttun(unit);
    vttios(ios);
    errmes = "E-Read error";
}

void vtwerr(std::int32_t unit, std::int32_t ios, std::string& errmes) {
    // The write error is recorded before the report is printed. Whatever this call leaves in
    // errmes is replaced by the text set at the end.
    vtswer(true, errmes);
    vt_output::vt_to_out_5(
        vt_output::out_mode::terminal, 0, str("\\\\n  ** ERROR during write to unit number "), num(unit),
        str(".\\\\n     (IOSTAT value is "), num(ios), str(".) \\\\n Is the disk full?\\\\n"));
    vttun(unit);
    vttios(ios);
    errmes = "E-WRITE ERROR";
}

// An internal write goes to a string, so there is no unit to name, just the status.
void vtiwer(std::int32_t ios, std::string& errmes) {
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           str("\\\\n  ** ERROR during internal write.\\\\n     (IOSTAT value is "), num(ios),
                           str(".)"));
    vttios(ios);
    errmes = "E-Internal write error";
}

void vtrpwe(std::string& errmes) {
    (void)errmes;
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" "));
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str(" ** There has been a write error. Is the disk full?? **"));
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" "));
}

void vtpger(std::int32_t unit, std::string& errmes) {
    (void)errmes;
    // Set before any line is printed, so the mark stands even if the output below fails.
    vtbas1_variables::vtinternalerroroccurred = true;
    const std::string percents = "  " + std::string(56, '%');
    const std::string lines[] = {
        " ",
        percents,
        "  A fatal error has occurred while running this program.",
        " This is probably the result of an internal program error.",
        " Please notify the suppliers of the code (the " + std::string(vt_contact::supplier_1),
        "  and " + std::string(vt_contact::supplier_2) + ") about this error.",
        " To do this, please send email to",
        "   " + std::string(vt_contact::support_mail),
        " Please keep a copy of all relevant files EXACTLY as they",
        "  are now in case they are needed to reproduce the error.",
        "  (Ideally ZIP them into a single ZIP file now",
        "   and attach that ZIP file to your email.)",
        percents,
        "  ",
    };
    // The mode goes with the unit passed in, unlike the terminal mode used by the other reports
    // here.
    for (const std::string& line : lines)
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, unit, str(line));
}

// Sets the error text first because peretm prints it as the reason under the error-return line. It
// then returns, leaving the caller to stop.
void vtncal(std::string_view subr, std::string& errmes) {
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("\\\\n Subroutine '"), str(vt::trim(subr)),
                           str("' should not be called in this setting."));
    errmes = "E-Routine should not be called";
    peretm("VTNCAL", errmes);
}

void peret(std::string_view subnam) {
    const std::string line = error_return_line(subnam);
    // A line over the limit is replaced as a whole, not cut: a name of 49 characters would make
    // 80.
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str(line.size() > error_line_max ? " **ERROR during internal write in PERET." : line));
}

void peretm(std::string_view subnam, std::string_view errmes) {
    static constexpr std::string_view notice = " **ERROR during internal write in PERETM.";
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" "));
    const std::string line = error_return_line(subnam);
    // When the routine's line does not fit, the reason is not printed either.
    if (line.size() > error_line_max) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(notice));
        return;
    }
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(line));
    std::string_view text = vt::trim_right(errmes);
    // A text of blanks keeps one of them and prints as "( )", while an empty text prints as "()".
    if (text.empty()) text = errmes.substr(0, 1);
    // The brackets and indent add 4 characters, so a reason of up to 75 fits.
    const std::string mline = "  (" + std::string(text) + ")";
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str(mline.size() > error_line_max ? std::string(notice) : mline));
}

// Splits the code by length: one character is taken as it is, "E12" becomes "E- TYPE:12", and from
// four characters on the part after the third is the position. An empty code leaves errmes as it
// was.
void dcdev(std::string_view errval, std::string& errmes) {
    const std::size_t l = errval.size();
    if (l == 0) return;
    if (l == 1) {
        errmes = std::string(errval);
    } else if (l <= 3) {
        errmes = std::string(errval.substr(0, 1)) + "- TYPE:" + std::string(errval.substr(1));
    } else {
        errmes = std::string(errval.substr(0, 1)) + "--TYPE:" + std::string(errval.substr(1, 2)) + "  POSITION:" +
                 std::string(errval.substr(3));
    }
}

namespace {

bool starts_with_e(std::string_view s) { return !s.empty() && s[0] == 'E'; }

// The warning of a check given a position that is not fatal: the caller sees an error text.
void bad_errval(std::string_view routine, std::string_view errval, std::string& errmes) {
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, str(" %%WARNING in subroutine '"), str(routine),
                           str("'\\\\n  ERRVAL is \\\\b'"), str(vt::trim_right(errval)), str("'."));
    termination::vtwrn("in", 1);
    // Marks the text as an error but keeps the rest, so "W-Warning in TSTEQC" from the length
    // check becomes "E-Warning in TSTEQC".
    if (errmes.empty()) errmes = "E";
    else errmes[0] = 'E';
}

// The callers have already checked that errval begins with E, and dcdev carries that letter to the
// front of errmes, which is what leads to the stop.
void stop_at_position(std::string_view routine, std::string_view errval, std::string& errmes) {
    dcdev(errval, errmes);
    if (starts_with_e(errmes)) termination::error_stop(routine, errmes, termination::prog_err_id);
}

void unequal_integers(std::int32_t n1, std::int32_t n2) {
    vt_output::vt_to_out_5(
        vt_output::out_mode::terminal, 0,
        str("\\\\n %% Two unequal integers should have been equal.\\\\n  Their values are "), num(n1),
        str(" and "), num(n2), str(".\\\\n"));
}

void greater_integer(std::int32_t n1, std::int32_t n2) {
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, str("\\\\n %% One integer with value "), num(n1),
                           str("\\\\b  should not have been greater than "), num(n2), str(".\\\\n"));
}

// Checks the lengths (a warning when they differ); false when errval is not a position, after
// its warning.
bool texts_comparable(std::string_view ch1, std::string_view ch2, std::string_view errval, std::string& errmes) {
    // The lengths count trailing blanks, but the later comparison does not. "AB" and "AB  "
    // therefore give this warning and still pass as equal.
    if (ch1.size() != ch2.size()) {
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                               str(" %%WARNING in subroutine 'TSTEQC'\\\\n  Unequal lengths "),
                               num(static_cast<std::int32_t>(ch1.size())), str(" and "),
                               num(static_cast<std::int32_t>(ch2.size())), str("."));
        termination::vtwrn("in", 1);
        // An error already in errmes is not lowered to a warning.
        if (!starts_with_e(errmes)) errmes = "W-Warning in TSTEQC";
    }
    if (!starts_with_e(errval)) {
        bad_errval("TSTEQC", errval, errmes);
        return false;
    }
    return true;
}

void unequal_texts(std::string_view ch1, std::string_view ch2) {
    vt_output::vt_to_out_5(
        vt_output::out_mode::terminal, 0,
        str("\\\\n %% Unequal character variables should have been equal.\\\\n  Their values are \\\\b'"),
        str(vt::trim_right(ch1)), str("' and \\\\b'"), str(vt::trim_right(ch2)), str("'.\\\\n"));
}

// A bad code ends the run here as a user error, whereas the TSTLEI and TSTEQC checks warn and
// return. The false matters only if error_stop comes back.
bool tsteqi_position(std::string_view errval, std::string& errmes) {
    if (starts_with_e(errval)) return true;
    errmes = "E-invalid third argument in TSTEQI";
    termination::error_stop("TSTEQI", errmes, termination::user_err_id);
    return false;
}

// Lets the _explain forms leave the decoded text in errmes and report whether it is fatal, without
// stopping.
bool decoded(std::string_view errval, std::string& errmes) {
    dcdev(errval, errmes);
    return starts_with_e(errmes);
}

}  // namespace

void tsteqi(std::int32_t n1, std::int32_t n2, std::string_view errval, std::string& errmes) {
    // The code is examined first, so an invalid one is caught even when the integers are equal.
    if (!tsteqi_position(errval, errmes) || n1 == n2) return;
    unequal_integers(n1, n2);
    stop_at_position("TSTEQI", errval, errmes);
}

void tstlei(std::int32_t n1, std::int32_t n2, std::string_view errval, std::string& errmes) {
    if (!starts_with_e(errval)) {
        bad_errval("TSTLEI", errval, errmes);
        return;
    }
    if (n1 <= n2) return;
    greater_integer(n1, n2);
    stop_at_position("TSTLEI", errval, errmes);
}

// Texts that differ in trailing blanks alone count as equal. After a bad code nothing is compared,
// and errmes carries the E.
void tsteqc(std::string_view ch1, std::string_view ch2, std::string_view errval, std::string& errmes) {
    if (!texts_comparable(ch1, ch2, errval, errmes)) return;
    if (vt::trim_right(ch1) == vt::trim_right(ch2)) return;
    unequal_texts(ch1, ch2);
    stop_at_position("TSTEQC", errval, errmes);
}

// True tells the caller there is an error to handle, with its text in errmes. Unequal integers do
// not stop the run in this form, but an invalid code still goes to error_stop.
bool tsteqi_explain(std::int32_t n1, std::int32_t n2, std::string_view errval, std::string& errmes) {
    if (!tsteqi_position(errval, errmes)) return true;
    if (n1 == n2) return false;
    unequal_integers(n1, n2);
    return decoded(errval, errmes);
}

bool tstlei_explain(std::int32_t n1, std::int32_t n2, std::string_view errval, std::string& errmes) {
    if (!starts_with_e(errval)) {
        bad_errval("TSTLEI", errval, errmes);
        // A bad code counts as a failure although the integers were not compared; bad_errval has
        // already put the E in errmes.
        return true;
    }
    if (n1 <= n2) return false;
    greater_integer(n1, n2);
    return decoded(errval, errmes);
}

bool tsteqc_explain(std::string_view ch1, std::string_view ch2, std::string_view errval, std::string& errmes) {
    if (!texts_comparable(ch1, ch2, errval, errmes)) return true;
    // False can come with a "W-" text in errmes, left by the length check, so the return value
    // decides and not whether errmes is empty.
    if (vt::trim_right(ch1) == vt::trim_right(ch2)) return false;
    unequal_texts(ch1, ch2);
    return decoded(errval, errmes);
}

void incpar(std::int32_t testva, std::int32_t parval, std::string_view parnam, std::string& errmes) {
    (void)errmes;
    // The value may equal the need. With parval 100 and testva 120 both numbers are printed and
    // the run stops; with 120 and 120 it goes on.
    if (parval >= testva) return;
    vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, str("\\\\n (Parameter problem with '"),
                           str(vt::trim_right(parnam)), str("'.)\\\\n "), str("(Current value is "),
                           num(parval), str(" but should be at least "),
                           str(m_str::s2c(num(testva)) + ".)\\\\n"));
    termination::error_stop("INCPAR", "E-Parameter value problem", termination::prog_err_id);
}
