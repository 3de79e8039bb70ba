// The arithmetic error report.
#include "tokens/kxier.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <vector>

#include "datastatements/value_writer.hpp"
#include "files/kxdebg.hpp"
#include "headerarray/general_v3_io.hpp"
#include "headerarray/header_lookup.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "tokens/aritherror.hpp"
#include "tokens/expr_common.hpp"
#include "tokens/expression_processor.hpp"
#include "tokens/statement_render.hpp"

namespace {

namespace k = kdkxcom1;
using expr_common::failed;
using vt_output::vt_to_out_n;

// Prints the report on a failed arithmetic operation and then ends the run with an error stop. The
// code ier selects the form of the report; the circumstances of the failure are read from the
// aritherror variables, which must be set beforehand. One report object reads the statement's
// tokens from a file, shows the failing operands and the whole expression, gathers the
// coefficients and variables involved and writes their values to headers. Its steps share the
// tokens, the collected list and the caller's errmes, which is tested between steps so that an
// error ends the report early.
constexpr std::string_view routine = "KXIER ";
const std::string q = "\"";

std::string trimmed_text(std::string_view s) { return std::string(vt::trim_right(s)); }

// Control can come back from a stop with the message in errmes, so the calls in the report are
// followed by a return that unwinds it.
void stop(std::string& errmes, std::string text, std::int32_t cls = termination::prog_err_id) {
    expr_common::stop(routine, errmes, text, cls);
}

// One row for an error code: the texts to print, which of the two saved operand values go with
// them, and the message the run ends with.
struct description {
    std::int32_t ier;
    const char* heading;
    const char* detail;  // nullptr: none
    const char* detail2;  // second text of a two-value detail line
    int values;           // 0 none, 1 errorrval1, 2 errorrval2, 3 both
    const char* final_message;
};

#define VT_OCCURRED "\\\\n    This occurred first when:\\\\n"
// Rows are found by ier, so their order is free. The codes must agree with operation_kind: a code
// with a row but no kind gets through the heading and then stops in show_failing_operation. Codes
// 11 to 13 repeat the texts of 21 to 23, while 14 and 24 differ.
constexpr description descriptions[] = {
    {2, "\\\\n    Division by zero when this is not allowed." VT_OCCURRED, "    numerator=", nullptr, 1, "E-Division by zero"},
    {3, "\\\\n    Division of zero by zero when this is not allowed." VT_OCCURRED, nullptr, nullptr, 0,
     "E-Unexpected division of zero by zero"},
    {4, "\\\\n    Division of a nonzero by zero when this is not allowed." VT_OCCURRED, "    nonzero numerator=", nullptr, 1,
     "E-Unexpected division of nonzero by zero"},
    {11, "\\\\n    Zero raised to the power zero." VT_OCCURRED, nullptr, nullptr, 0, "E-Zero raised to power zero"},
    {21, "\\\\n    Zero raised to the power zero." VT_OCCURRED, nullptr, nullptr, 0, "E-Zero raised to power zero"},
    {12, "\\\\n    Zero raised to a negative power." VT_OCCURRED, "    power = ", nullptr, 2, "E-Zero raised to negative power"},
    {22, "\\\\n    Zero raised to a negative power." VT_OCCURRED, "    power = ", nullptr, 2, "E-Zero raised to negative power"},
    {13, "\\\\n    Negative number raised to the power zero." VT_OCCURRED, "    negative number = ", nullptr, 1,
     "E-Negative number raised to power zero"},
    {23, "\\\\n    Negative number raised to the power zero." VT_OCCURRED, "    negative number = ", nullptr, 1,
     "E-Negative number raised to power zero"},
    {14, "\\\\n    Negative number raised to non-integer power." VT_OCCURRED, "    negative = ", ", non-integer power= ", 3,
     "E-Negative raised to non-integer power"},
    {24, "\\\\n    Integer raised to negative power in an integer expression." VT_OCCURRED, "    integer = ",
     ", negative power = ", 3, "E-integer raised to negative power in int expression"},
    {31, "\\\\n    Attempt to take square root of a negative number." VT_OCCURRED, "    value of square root argument is ",
     nullptr, 1, "E-square root of a negative number"},
    {32, "\\\\n    Attempt to take LOGE of zero or of a negative number." VT_OCCURRED, "    value of LOGE argument is ",
     nullptr, 1, "E-loge of zero or of a negative number"},
    {33, "\\\\n    Attempt to take LOG10 of zero or of a negative number." VT_OCCURRED, "    value of LOG10 argument is ",
     nullptr, 1, "E-log10 of zero or of a negative number"},
    {34, "\\\\n    Attempt to take LOGNORMAL of zero or of a negative number." VT_OCCURRED,
     "    value of LOGNORMAL argument is ", nullptr, 1, "E-LOGNORMAL of zero or of a negative number"},
    {35, "\\\\n    Attempt to take CUMLOGNORMAL of zero or of a negative number." VT_OCCURRED,
     "    value of CUMLOGNORMAL argument is ", nullptr, 1, "E-CUMLOGNORMAL of zero or of a negative number"},
};
#undef VT_OCCURRED

std::string value_text(float v) { return m_str::str_from_re(v).chars(); }

// The kind of the failing operation for the expression processor.
std::string_view operation_kind(std::int32_t ier) {
    if (ier >= 2 && ier <= 4) return "divz";
    if ((ier >= 11 && ier <= 14) || (ier >= 21 && ier <= 24)) return "power";
    switch (ier) {
        case 31: return "sqrt";
        case 32: return "loge";
        case 33: return "log10";
        case 34: return "logn";
        case 35: return "clogn";
        // show_failing_operation tests for the empty kind and stops on it.
        default: return "";
    }
}

// The report's work and its state.
class report {
public:
    // Holds errmes by reference, so messages reach the caller directly and the object must not
    // outlive that string.
    report(std::int32_t ier, std::int32_t axtun, std::string& errmes) : ier_(ier), axtun_(axtun), e_(errmes) {}
    void run();

private:
    // The bool steps return false when the report has to end; run then returns at once without
    // reaching the closing lines.
    bool active_indices();
    bool read_statement();
    bool show_failing_operation();
    void render(std::int32_t unit_dim, const tkstore& array, std::int32_t from, std::int32_t to);
    bool collect_from_statement();
    bool collect_from_updates();
    bool write_values();

    std::int32_t ier_;
    // The unit the statement is read from, except in update mode, where collect_from_updates
    // compares it with udlscn to pick the updates.
    std::int32_t axtun_;
    std::string& e_;
    bool details_ = false;
    bool update_mode_ = false;
    std::string kind_;  // the statement kind for the header and the processor
    // Records 1..n_ of the statement, filled by read_statement and emptied by
    // collect_from_statement once nothing needs them.
    tkstore tokens_;
    std::int32_t n_ = 0;
    // Coefficients and variables in one list, told apart by sign: 7 is coefficient 7, -7 is
    // variable 7, and write_values rejects 0.
    std::vector<std::int32_t> coefvar_;
};

void report::run() {
    // 1. work data; 2. code 1
    if (ier_ == 1) return stop(e_, "E-Do not expect IER=1 here");
    // Kept apart from e_ until the very end, because an error text placed there now would make the
    // next failed test end the report.
    std::string final_message;
    // 3. the opening lines
    const std::string action = trimmed_text(aritherror::currentaction), action2 = trimmed_text(aritherror::currentaction2);
    // Selects one of three forms. From -99 up, for example 2, the report has full details; -120
    // covers updates and has no statement; -100 shows the statement without active indices or
    // failing operation. Another value below -99, such as -101, prints this opening line and then
    // stops at the table lookup.
    if (ier_ >= -99) {
        details_ = true;
        vt_to_out_n(vt_output::out_mode::terminal, 0,
                    "\\\\n    Arithmetic error report\\\\n    -----------------------");
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% Error doing ", action, ",\\\\n    ", action2,
                    ".");
    } else if (ier_ == -120) {
        update_mode_ = true;
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n   This occurred while completing ", action, ".");
    } else {
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n   This occurred doing ", action, ",\\\\n    ",
                    action2, ".");
    }
    // 4. the operation
    if (ier_ == -100 || ier_ == -120) {
        final_message = "E-Arithmetic error";
    } else {
        const description* d = nullptr;
        for (const description& x : descriptions)
            if (x.ier == ier_) d = &x;
        if (d == nullptr) {
            std::string chr(80, ' ');
            std::int32_t len = 0;
            vtaitc(ier_, chr, len, e_);
            return stop(e_, "E-Unexpected IER=" + chr.substr(0, static_cast<std::size_t>(std::max(len, 0))));
        }
        vt_to_out_n(vt_output::out_mode::terminal, 0, d->heading);
        if (d->values == 1)
            vt_to_out_n(vt_output::out_mode::terminal, 0, d->detail, value_text(aritherror::errorrval1));
        if (d->values == 2)
            vt_to_out_n(vt_output::out_mode::terminal, 0, d->detail, value_text(aritherror::errorrval2));
        if (d->values == 3)
            vt_to_out_n(vt_output::out_mode::terminal, 0, d->detail, value_text(aritherror::errorrval1),
                        d->detail2, value_text(aritherror::errorrval2));
        final_message = d->final_message;
    }
    // 5. a stop that returned
    if (failed(e_)) return;
    // 6. the active indices
    if (details_ && !active_indices()) return;
    // 7. the statement and what it uses
    if (!update_mode_) {
        const std::string_view igtp = std::string_view(aritherror::currentigtp).substr(0, 2);
        static constexpr std::string_view kinds[] = {"fm", "ud", "sm", "bs", "as", "st", "cy", "br"};
        if (std::find(std::begin(kinds), std::end(kinds), igtp) == std::end(kinds))
            return stop(e_, "E-Unexpected currentIGTP:" + aritherror::currentigtp);
        // Four more kinds are handled as "fm", because kxierheader can form a name for fm, ud, sm
        // and bs alone: "cy" is looked up under an FM header.
        kind_ = (igtp == "as" || igtp == "st" || igtp == "cy" || igtp == "br") ? "fm" : std::string(igtp);
        if (!read_statement()) return;
        // The search for the failing operation is left out for "sm" statements and for reports
        // without details; the whole expression is printed either way.
        if (details_ && kind_ != "sm" && !show_failing_operation()) return;
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n    Expression being evaluated is:\\\\n");
        render(n_, tokens_, 1, n_);
        // Collecting has to follow the rendering, since it clears tokens_.
        if (failed(e_) || !collect_from_statement()) return;
    } else if (!collect_from_updates()) {
        return;
    }
    // 8. the values
    if (!write_values()) return;
    // 9.-11. the closing lines
    if (!update_mode_)
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n    This occurred doing ", action, ",\\\\n    ",
                    action2, ".");
    vtmanref::manreftt("vtd9.7.4", "[See section 7.4 of VTD-9.]", e_);
    vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n    If you have a log file search for ", q,
                "Arithmetic error report", q, " to locate the\\\\n    start of the report.");
    vt_to_out_n(vt_output::out_mode::terminal, 0,
                "\\\\n    End of arithmetic error report\\\\n    ------------------------------");
    // 12. the end of the run
    e_ = final_message;
    // A completed report ends as a user error, whereas the stop helper above defaults to a program
    // error.
    termination::error_stop(routine, e_, termination::user_err_id);
}

// Lists the indices active at the failure with their set and current element; with none active it
// prints nothing.
bool report::active_indices() {
    const std::int32_t n = aritherror::numactiveind;
    // Checked first because n bounds the subscripts into indsetno, errorindval and indname below.
    if (n < 0 || n > aritherror::maxactiveind) {
        stop(e_, "E-" + std::to_string(n) + " active indices, at most " + std::to_string(aritherror::maxactiveind));
        return false;
    }
    // The sets are checked in a loop of their own, so a bad number stops the report before part of
    // the list has been printed.
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t set = aritherror::indsetno(i);
        if (set < 1 || set > k::numst || set > k::stnam.size()) {
            stop(e_, "E-Set " + std::to_string(set) + " of active index " + std::to_string(i) + " outside 1.." +
                         std::to_string(k::numst));
            return false;
        }
    }
    if (n == 1) vt_to_out_n(vt_output::out_mode::terminal, 0, "    (There is 1 active index)");
    if (n > 1)
        vt_to_out_n(vt_output::out_mode::terminal, 0, "    (There are ", std::to_string(n),
                    " active indices)");
    // Without allocated element names an empty view with count 0 is passed on, so the call below
    // has the same form in both cases.
    const vt::fixed_names_view stel =
        qrinc3::stel.allocated() ? qrinc3::stel.view() : vt::fixed_names_view{nullptr, 0, qrinc3::stel_width};
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t set = aritherror::indsetno(i);
        const std::int32_t value = aritherror::errorindval[static_cast<std::size_t>(i)];
        std::string element(80, ' ');
        std::int32_t len = 0;
        vt::array1<std::int32_t> arg{value}, argset{set};
        vtatc2(1, 1, arg, argset, k::mmnst, k::stelst, k::stadd, static_cast<std::int32_t>(stel.count), stel, ",", false,
               element, len, e_);
        if (failed(e_)) return false;
        // For index i over set COM at element 3, named food, the pieces join to: index "i" from
        // set "COM", value "food" (element 3).
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0,
                               "    index " + q + trimmed_text(aritherror::indname(i)) + q + " from set " + q +
                                   trimmed_text(k::stnam(set)) + q + ", value " + q,
                               element.substr(0, static_cast<std::size_t>(std::max(len, 0))) + q + " (element " +
                                   std::to_string(value) + ")");
    }
    return true;
}

// The statement's stored expression from the Auxiliary Table file.
bool report::read_statement() {
    // Works in two passes: a lookup of the header gives the token count, which is checked, and
    // then the characters are read in one piece and cut into records.
    std::string header;
    std::int32_t lenheader = 0;
    kxierheader(kind_, aritherror::currentactno1, aritherror::currentactno2, header, lenheader, e_);
    if (failed(e_)) return false;
    header = header.substr(0, static_cast<std::size_t>(std::max(lenheader, 0)));
    char found = ' ';
    std::int32_t numdim = 0, lenstrings = 0;
    std::array<std::int64_t, vtbas2::max_ha_args> dimsz{};
    std::int64_t total = 0;
    vtbas2::tphabasicinfo info;
    hahmdv3(axtun_, header, true, true, true, 'c', found, numdim, dimsz, total, info, lenstrings, e_);
    if (failed(e_)) return false;
    // A stored statement is a single vector of 4-character strings, the width of a token record;
    // another shape could not be cut up by the loop below.
    if (numdim != 1 || lenstrings != 4) {
        stop(e_, "E-Unexpected NUMDIM or LenStrings");
        return false;
    }
    // the count comes from the file: at least 1, and ten times it must be a 4-byte capacity
    const std::int64_t n = dimsz[0];
    // The largest count accepted is 214748364: one more, times ten, is 2147483650 and exceeds
    // 2147483647. The factor ten is the vesk size that show_failing_operation asks for. The stop
    // is a user error because the number comes from the file.
    if (n < 1 || 10 * n > std::numeric_limits<std::int32_t>::max()) {
        stop(e_, "E-Token count " + std::to_string(n) + " of header " + header + " outside 1.." +
                     std::to_string(std::numeric_limits<std::int32_t>::max() / 10),
             termination::user_err_id);
        return false;
    }
    n_ = static_cast<std::int32_t>(n);
    std::vector<char> chars;
    if (!vt_alloc_seam::allocation_allowed()) {
        vt_tables::stop_alloc("KXIER ", e_);
        return false;
    }
    chars.assign(static_cast<std::size_t>(4 * n), ' ');
    general_v3_io::dims15 dims, st, cnt;
    // Unused dimensions have size, start and count 1, so with n in the first one the call
    // describes the whole vector from its first element.
    dims.fill(1);
    st.fill(1);
    cnt.fill(1);
    dims[0] = cnt[0] = n;
    std::string lname;
    general_v3_io::getv3cvc(axtun_, header, dims, n, 1, 4, 4, st, cnt, true, lname, e_, chars);
    if (failed(e_)) return false;
    tokens_.assign(n, blank_tkrec);
    // Characters count from 0 and records from 1: record 3 is taken from characters 8 to 11.
    for (std::int64_t i = 0; i < n; ++i)
        std::copy_n(chars.begin() + 4 * i, 4, tokens_(i + 1).begin());
    return true;
}

// Prints records from..to of array, where dim is the array's size. Failure shows in e_ alone, so
// callers test failed afterwards.
void report::render(std::int32_t dim, const tkstore& array, std::int32_t from, std::int32_t to) {
    kdcndm2("kxqr", 0, dim, array, from, to, "TER", 0, model_statement_tables(), e_);
}

// Runs the expression processor over the statement again in a mode that looks for the failing
// operation, then prints the token ranges it reports as operands. Not finding the operation is no
// error: the report goes on with a note.
bool report::show_failing_operation() {
    using namespace kdstack;
    // the statement in vesk(1..n), the processor's work above it (a "p" only once in a run)
    const std::int32_t need = 10 * n_;
    // vesk is shared with the other users of the stacks, so it may already be allocated; it is
    // then enlarged if too small and otherwise used as it is. Passing need as minimum too means no
    // smaller size is accepted.
    if (!vesk.allocated()) kdavek("p", need, need, e_);
    else if (mmvesk < need) kdavek("d", need, need, e_);
    if (failed(e_)) return false;
    std::copy(tokens_.begin(), tokens_.end(), vesk.begin());
    const std::string_view kind = operation_kind(ier_);
    if (kind.empty()) {
        stop(e_, "E-Unexpected ier");
        return false;
    }
    kdrwov2_args a;
    a.caller = "kxqr";
    a.igno = aritherror::currentigno;
    a.igtype = kind_;
    a.rdunit = 0;
    a.checkargsareasexpected = false;
    a.checkfixaction = "check";
    a.rdst = 1;
    a.rdend = n_;
    a.nvar = k::numvc;
    // The max keeps a negative mmnvc from turning into a huge size in the cast.
    a.vkeep.assign(static_cast<std::size_t>(std::max(k::mmnvc, 0)) + 1, 'k');
    a.dzfat = false;
    // the value is built above the statement's records, so that nothing is overwritten before it
    // is read
    a.veskip = n_;
    a.inskip = 1;
    a.useintvt = false;
    a.findaritherrorexp = true;
    a.aritherrortype = kind;
    // The counters are handed over together; which of them belongs to the kind in aritherrortype
    // can be seen in the ordinals table below.
    a.errordivno = aritherror::errordivno;
    a.errorpowerno = aritherror::errorpowerno;
    a.errorlog10no = aritherror::errorlog10no;
    a.errorlogeno = aritherror::errorlogeno;
    a.errorsqrtno = aritherror::errorsqrtno;
    a.errorlognormalno = aritherror::errorlognormalno;
    a.errorcumlognormalno = aritherror::errorcumlognormalno;
    statement_tables tb = model_statement_tables();
    // Set in the local tb, so the replacement does not reach the tables that render obtains for
    // itself.
    tb.stszub = &k::ssz;
    kdrwov2(a, tb, e_);
    // A failure in this extra search must not cost the user the rest of the report. errorfound is
    // cleared because it may have been set before the failure, and the error in e_ gives way to a
    // W- text, since otherwise the next failed test would end the report.
    if (failed(e_)) {
        a.errorfound = false;
        termination::vtwrn("in", 1);
        e_ = "W-Fatal error from KDRWOV2. Please notify suppliers of this code.";
        vt_to_out_n(vt_output::out_mode::terminal, 0,
                    "\\\\n  %\\\\0INFORMATION. Suppressing the fatal error from KDRWOV2 so that this error report can be "
                    "completed.\\\\n");
    }
    if (a.errorfound) {
        // The two operands lie end to end in vesk, the second ending at errorexpend. With
        // errorexpend 50 and lengths 3 and 5, second is 46 and first is 43, so the operands are
        // 43..45 and 46..50.
        const std::int32_t second = a.errorexpend - a.lenerrorexp2 + 1;
        const std::int32_t first = second - a.lenerrorexp1;
        if (kind == "divz" || kind == "power") {
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        kind == "divz" ? "\\\\n    Expression for numerator is:\\\\n"
                                       : "\\\\n    Expression for value being raised to power is:\\\\n");
            // The positions refer to vesk and not to tokens_, hence mmvesk as the size instead of
            // n_.
            render(mmvesk, vesk, first, second - 1);
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        kind == "divz" ? "\\\\n    Expression for the denominator is:\\\\n"
                                       : "\\\\n    Expression for the power is:\\\\n");
            render(mmvesk, vesk, second, a.errorexpend);
        } else {
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        "\\\\n    Expression for the function argument is:\\\\n");
            // A function has a single argument, and it is reported in the place of the second
            // operand.
            render(mmvesk, vesk, second, a.errorexpend);
        }
        return !failed(e_);
    }
    vt_to_out_n(vt_output::out_mode::terminal, 0, " [Extra info about the error not found in KDRWOV2]");
    // With debug switch 45 on, the counter that was searched for is printed as well; the kinds in
    // the table differ, so at most one row matches.
    if (kxdebg::debg(45) != 0) {
        struct ordinal {
            std::string_view kind, text;
            std::int32_t value;
        };
        const ordinal ordinals[] = {{"divz", " [ErrorDivNo=", aritherror::errordivno},
                                    {"power", " [ErrorPowerNo=", aritherror::errorpowerno},
                                    {"sqrt", " [ErrorSqrtNo=", aritherror::errorsqrtno},
                                    {"loge", " [ErrorLogeNo=", aritherror::errorlogeno},
                                    {"log10", " [ErrorLog10No=", aritherror::errorlog10no},
                                    {"logn", " [ErrorLogNormalNo=", aritherror::errorlognormalno},
                                    {"clogn", " [ErrorCumLogNormalNo=", aritherror::errorcumlognormalno}};
        for (const ordinal& o : ordinals)
            if (o.kind == kind)
                vt_to_out_n(vt_output::out_mode::terminal, 0, std::string(o.text), std::to_string(o.value),
                            "]");
    }
    return true;
}

// Marks the coefficients and variables used right of the assignment and turns the marks into the
// signed list. For "sm" there is no search for an assignment: the whole statement is scanned, and
// variables are not collected.
bool report::collect_from_statement() {
    std::int32_t rhsstart = 1;
    if (kind_ != "sm") {
        std::int32_t pos = 1;
        bool found = false;
        std::string tktp(2, ' '), tkop(6, ' '), chr(24, ' ');
        std::int32_t tkint = 0, tkos = 0, lchar = 0;
        while (pos <= n_ && !found) {
            std::int32_t next = 0;
            kdnxpt(0, n_, tokens_, pos, n_, next, tktp, tkint, tkop, tkos, chr, lchar, e_);
            if (failed(e_)) return false;
            found = tktp == "op" && vt::trim_right(tkop) == ":=";
            // Also done for the matching token, so after the loop pos is already the first token
            // behind ":=".
            pos = next;
        }
        if (!found) {
            stop(e_, "E-Did not find assignment operator");
            return false;
        }
        rhsstart = pos;
    }
    // At least one entry is kept even when a maximum is 0, so the arrays handed on are not empty.
    vt::array1<std::string> cswch(std::max(k::mmncs, 1), "n"), vcwch(std::max(k::mmnvc, 1), "n");
    // An assignment operator in the last place leaves rhsstart at n_ + 1; the scan is then skipped
    // and the list stays empty.
    if (rhsstart <= n_) {
        // Two scans with different selectors mark the same coefficient array, so a coefficient met
        // by both still appears once.
        kdtoix(0, n_, tokens_, rhsstart, n_, "rv", "y", k::numcs, cswch, e_);
        kdtoix(0, n_, tokens_, rhsstart, n_, "mp", "y", k::numcs, cswch, e_);
        if (kind_ != "sm") kdtoix(0, n_, tokens_, rhsstart, n_, "vv", "y", k::numvc, vcwch, e_);
        if (failed(e_)) return false;
    }
    tokens_.clear();
    // Coefficients are added first and variables after them, both in ascending order: coefficients
    // 3 and 7 with variable 2 give 3, 7, -2.
    for (std::int32_t c = 1; c <= std::min<std::int64_t>(k::numcs, cswch.size()); ++c)
        if (cswch(c) == "y") coefvar_.push_back(c);
    for (std::int32_t v = 1; v <= std::min<std::int64_t>(k::numvc, vcwch.size()); ++v)
        if (vcwch(v) == "y") coefvar_.push_back(-v);
    return true;
}

// Gathers the signed entries of the updates that belong to the number in axtun_. udcvi holds the
// lists of the updates one after another, and skip is the length of the lists already passed.
bool report::collect_from_updates() {
    const std::int32_t updatecsno = axtun_;
    std::int64_t total = 0;
    // Counts the entries with repeats, which gives an upper bound for the list built below.
    for (std::int32_t i = 1; i <= k::numud; ++i)
        if (k::udlscn(i) == updatecsno) total += k::udncvi(i);
    if (total == 0) return true;
    std::int64_t skip = 0;
    for (std::int32_t i = 1; i <= k::numud; ++i) {
        if (k::udlscn(i) == updatecsno) {
            // With list lengths 2, 3 and 1, skip is 2 at the second update, whose entries are
            // therefore 3 to 5.
            for (std::int64_t j = skip + 1; j <= skip + k::udncvi(i); ++j) {
                if (j > k::dimudcvi || j > k::udcvi.size()) {
                    stop(e_, "E-UDCVISkip problem");
                    return false;
                }
                const std::int32_t entry = k::udcvi(j);
                // An entry shared by several updates is kept once, so its values are not written
                // twice.
                if (std::find(coefvar_.begin(), coefvar_.end(), entry) != coefvar_.end()) continue;
                if (static_cast<std::int64_t>(coefvar_.size()) + 1 > total) {
                    stop(e_, "E-NumCoefVar problem");
                    return false;
                }
                coefvar_.push_back(entry);
            }
        }
        // Done for updates that do not match as well; otherwise the later lists would be read from
        // the wrong place.
        skip += k::udncvi(i);
        if (skip > k::dimudcvi) {
            stop(e_, "E-UDCVISkip problem");
            return false;
        }
    }
    return true;
}

// Writes the values of each listed item under a numbered header of the assertion-failure file and
// then tells the user the header range.
bool report::write_values() {
    if (coefvar_.empty()) return true;
    std::int32_t numheadwritten = 0, numcoefwritten = 0, numvarwritten = 0;
    std::string firstheader, lastheader;
    bool sorry = false;
    for (std::size_t j = 0; j < coefvar_.size(); ++j) {
        const std::int32_t entry = coefvar_[j];
        if (entry == 0) {
            stop(e_, "E-Unexpected ThisCVNO=0");
            return false;
        }
        const bool coefficient = entry > 0;
        const std::int32_t no = coefficient ? entry : -entry;
        const vt::array1<std::string>& names = coefficient ? k::csnam : k::vcnam;
        if (no > names.size()) {
            stop(e_, "E-Item " + std::to_string(no) + " outside 1.." + std::to_string(names.size()));
            return false;
        }
        std::string name = trimmed_text(names(no));
        // A name of blanks alone trims to nothing; one character is put back so that the texts
        // still have something to show.
        if (name.empty()) name = names(no).empty() ? " " : names(no).substr(0, 1);
        // Header names are four-digit numbers from a counter kept in kxbas1, which this report
        // continues rather than restarts. The limit lets 9998 become 9999, the last number that
        // fits; 12 is written as "0012".
        if (kxbas1::numheadassertfailwritten <= 9998) {
            // From its first header on the file is kept, whatever ends the run.
            if (kxbas1::numheadassertfailwritten == 0 && termination_types::has_file_handle(kxbas1::assertfailunit))
                termination_types::set_file_handle(kxbas1::assertfailunit, "created", "keep");
            ++kxbas1::numheadassertfailwritten;
            ++numheadwritten;
            ++(coefficient ? numcoefwritten : numvarwritten);
            const std::string header = m_str::str_from_int(kxbas1::numheadassertfailwritten, "I4.4").chars();
            // The counter does not go down in this loop, so if a header is written at all, the
            // first item has one and firstheader is set.
            if (j == 0) firstheader = header;
            else lastheader = header;
            // Exactly 70 characters, padded when the name is short and cut when it is long.
            const std::string longname = vt::pad("Values of " + name, 70).substr(0, 70);
            kxwcuvv(coefficient ? "cs" : "vc", no, "har", kxbas1::assertfailunit, header, longname, false, true, e_);
            if (failed(e_)) return false;
        } else if (!sorry) {
            // Said once, for the first item left out; the loop carries on, so later entries are
            // still checked.
            sorry = true;
            vt_to_out_n(vt_output::out_mode::terminal, 0, " [Sorry unable to write values of ", q, name, q,
                        " - have run out of headers]");
        }
    }
    if (numheadwritten == 0) return true;
    // Two coefficients and no variable give "Coefficient"; one of both gives "Coeff/Variable".
    const std::string word = numcoefwritten == 0 ? "Variable" : numvarwritten == 0 ? "Coefficient" : "Coeff/Variable";
    if (numheadwritten == 1)
        vt_to_out_n(vt_output::out_mode::terminal, 0, " [Have written ", word, " values to header ", q,
                    firstheader, q);
    else
        vt_to_out_n(vt_output::out_mode::terminal, 0, " [Have written ", word, " values to headers ", q,
                    firstheader, q, " to ", q, lastheader, q);
    vt_to_out_n(vt_output::out_mode::terminal, 0, "  of file ", q, trimmed_text(kxbas1::assertfailfilename),
                q, ".]");
    return true;
}

}  // namespace

// Comes back to the caller when a stop inside the report returns, with the message in errmes.
void kxier(std::int32_t ier, std::int32_t axtun, std::string& errmes) {
    vt_callinfo::scope guard(routine);
    report(ier, axtun, errmes).run();
}

// Forms the header name under which a statement is stored, so read_statement finds it by the same
// rule. Numbers rendered as 12 and 3 give SME12V3 for "sm"; "fm" and "ud" ignore actno2. For an
// unknown kind both outputs are left as they were.
void kxierheader(std::string_view actp, std::int32_t actno1, std::int32_t actno2, std::string& thisheader,
                 std::int32_t& lenthisheader, std::string& errmes) {
    vt_callinfo::scope guard("KXIERHeader");
    auto digits = [&](std::int32_t v) {
        std::string chr(20, ' ');
        std::int32_t len = 0;
        vtpitc(v, chr, len, errmes);
        return chr.substr(0, static_cast<std::size_t>(std::max(len, 0)));
    };
    std::string name;
    const std::string_view kind = actp.substr(0, std::min<std::size_t>(2, actp.size()));
    if (kind == "fm" || kind == "ud") name = std::string(kind == "fm" ? "FM" : "UD") + digits(actno1);
    else if (kind == "sm" || kind == "bs") name = std::string(kind == "sm" ? "SME" : "BSE") + digits(actno1) + "V" + digits(actno2);
    else return expr_common::stop("KXIERHeader", errmes, "E-Unexpected ACTP: " + std::string(actp) + " [Expect fm,sm,bs or ud]");
    // The name is never cut: a caller's longer field is padded with blanks.
    lenthisheader = static_cast<std::int32_t>(name.size());
    // A 12-character field receiving FM7 stays 12 long while lenthisheader is 3, so callers cut
    // the name by that length.
    thisheader = vt::pad(name, std::max(thisheader.size(), name.size()));
}
