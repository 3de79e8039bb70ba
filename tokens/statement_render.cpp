// Statement rendering: each token becomes a short piece of text, appended to lines of 75 columns.
#include "tokens/statement_render.hpp"

#include "extrastatements/kdsdec.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "tokens/aritherror.hpp"
#include "tokens/expr_common.hpp"

namespace {

// Turns stored token records back into readable statement text. kdcndm2 asks kdnxt3 for one token
// at a time, picks the text for its type or operator and hands it to a single renderer, which owns
// the current line and sends it out by the mode when the next piece would not fit. Tokens with
// arguments take a detour through render_arguments, which delivers the text argument by argument
// so that a line can break between them. The kdstack mode stack, emptied at the start, remembers
// which kind of condition is open, so that ECOND can choose its closing text. Errors travel in
// errmes together with a false result.
constexpr std::string_view routine = "KDCNDM2";
constexpr std::int32_t maxlln = 75;
constexpr std::int32_t dstmap = 50;
// An argument piece longer than this starts on a new line even where it would still fit on the
// current one.
constexpr std::int32_t argument_start_limit = 37;

// A name without its trailing blanks, at least its first character.
std::string shown(std::string_view name) {
    // "AB   " gives "AB"; an all-blank name gives one blank, and so does an empty one, so the
    // result has at least one character.
    const std::string_view t = vt::trim_right(name);
    if (!t.empty()) return std::string(t);
    return name.empty() ? std::string(" ") : std::string(name.substr(0, 1));
}

// The format pads with a leading zero: 3 becomes "03".
std::string two_digits(std::int32_t n) { return m_str::str_from_int(n, "I2.2").chars(); }

// vtistc fills a blank buffer and reports the used length; the rest of the buffer is cut off.
std::string signed_number(std::int32_t n, std::string& errmes) {
    std::string chr(20, ' ');
    std::int32_t lchar = 0;
    vtistc(n, chr, lchar, errmes);
    return chr.substr(0, static_cast<std::size_t>(lchar));
}

// Holds one output line and the next free column chpos_, counted from 1. The mode is kept as a
// view and errmes as a reference, so both must outlive the object.
class renderer {
public:
    renderer(std::string_view mode, std::int32_t outun, std::string& errmes)
        : mode_(mode), outun_(outun), errmes_(errmes) {}

    // Writes columns 1..chpos-1 by the mode and starts a new line.
    void write_line() {
        // chpos_ is the next free column, so the text ends one column before it; the five leading
        // blanks are part of it.
        const std::string_view text(line_.data(), static_cast<std::size_t>(chpos_ - 1));
        if (mode_ == "TER" || mode_ == "BOT")
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str(" " + std::string(vt::trim_right(text)) + "\\\\n"));
        // "BOT" satisfies this test as well as the terminal one, so its line goes to both places.
        // The file copy gets five more blanks in front and an empty line after it.
        if (mode_ == "BOT" || mode_ == "INF") {
            std::string msg;
            vtio::write_line(kdunits::infun, "     " + std::string(text), msg);
            vtio::write_line(kdunits::infun, "", msg);
        }
        if (mode_ == "FIL")
            vt_output::vt_to_out_1(vt_output::out_mode::file, outun_,
                                   str(std::string(vt::trim_right(text)) + "\\\\n"));
        line_.assign(maxlln, ' ');
        // Text starts in column 6. A piece of three characters then fills columns 6 to 8 and
        // leaves chpos_ at 9.
        chpos_ = 6;
    }
    // For short fixed pieces, which cannot fail. The test keeps column 75 free: at chpos_ 73 a
    // piece of two fills columns 73 and 74, while " = " would give 76 and goes to a new line.
    void direct(std::string_view piece) {
        const auto n = static_cast<std::int32_t>(piece.size());
        if (chpos_ + n > maxlln) write_line();
        place(piece);
    }
    // For names and numbers of variable length. Returns false once the error is set, and the
    // caller must then stop.
    bool general(std::string_view piece) {
        const auto n = static_cast<std::int32_t>(piece.size());
        if (n > maxlln) return too_long();
        if (chpos_ + n > maxlln) write_line();
        if (n > 0) {
            // Reached with a fresh line if the piece did not fit, so the longest piece accepted
            // there is 70: 6 + 70 = 76 passes and fills columns 6 to 75, while 71 is refused.
            if (chpos_ + n > maxlln + 1) return too_long();
            place(piece);
        }
        return true;
    }
    bool argument(std::string_view piece) {
        const auto n = static_cast<std::int32_t>(piece.size());
        // At chpos_ 20 a piece of 40 would end in column 59, yet it moves to a new line because 40
        // exceeds the limit of 37.
        if (n > argument_start_limit || chpos_ + n > maxlln) write_line();
        if (chpos_ + n > maxlln + 1) return too_long();
        place(piece);
        return true;
    }
    std::int32_t chpos() const { return chpos_; }

private:
    bool too_long() {
        expr_common::stop(routine, errmes_, "E-NUMADD too long");
        return false;
    }
    // Overwrites blanks in place and relies on the caller having checked the room; a piece running
    // past column 75 would lengthen the line.
    void place(std::string_view piece) {
        line_.replace(static_cast<std::size_t>(chpos_ - 1), piece.size(), piece);
        chpos_ += static_cast<std::int32_t>(piece.size());
    }
    std::string_view mode_;
    std::int32_t outun_;
    std::string& errmes_;
    std::string line_ = std::string(maxlln, ' ');
    std::int32_t chpos_ = 6;
};

// Records which construct opened a condition: 'a' for ALL, 's' for a sum, product, maximum or
// minimum, 'e' for BCE. A full stack is enlarged first; when that fails nothing is pushed.
bool push_mode(char letter, std::string& errmes) {
    using namespace kdstack;
    if (tpmosk >= mmmosk) {
        // The depth is widened to 64 bits before one is added, so the sum cannot overflow ahead of
        // stack_size.
        kdamok("d", stack_size(std::int64_t{tpmosk} + 1), stack_size(std::int64_t{tpmosk} + 1), errmes);
        if (expr_common::failed(errmes)) return false;
    }
    mosk(++tpmosk) = letter;
    return true;
}


// The name and arguments of an rv, vv, $p or ie token, appended argument by argument.
bool render_arguments(std::string_view caller, const token_context& t, std::string name, renderer& out,
                      const statement_tables& tb, std::int32_t at, std::string& errmes) {
    const bool is_ie = t.tktp == "ie";
    const bool is_pos = t.tktp == "$p";
    if ((is_ie || is_pos) && t.tkvnie != 1) {
        expr_common::stop(routine, errmes, "E-Expect 1");
        return false;
    }
    // A coefficient or variable without arguments is written as its bare name, with no brackets.
    if (t.tkvnie <= 0) return out.general(name);
    std::string add = is_ie ? std::string() : name + "(";
    // Mappings of all arguments lie in one list, and m0 counts those used by earlier arguments.
    // With nstmap 2 and 1, the first argument takes entries 1 and 2, the second entry 3.
    std::int32_t m0 = 0;
    for (std::int32_t k = 1; k <= t.tkvnie; ++k) {
        const auto ki = static_cast<std::size_t>(k - 1);
        const std::int32_t q = t.nstmap[ki];
        // Mappings are stored outermost first, so opening them in order gives "M1(M2(" before the
        // index.
        for (std::int32_t m = m0 + 1; m <= m0 + q; ++m) add += shown((*tb.csnam)(t.stmap(m))) + "(";
        const std::int32_t n = t.ieint[ki];
        switch (t.isinel[ki]) {
            case 'i':
                if (!expr_common::row_ok(routine, "Index", at, n, tb.innam->size(), errmes)) return false;
                add += shown((*tb.innam)(n));
                break;
            case 'e': {
                const std::int32_t set = t.elstn[ki];
                std::string element;
                // "keldo" reads the element name from the element file, "kxqr" takes it from the
                // table in memory, where set and position must be checked first.
                if (caller == "keldo") {
                    element.assign(12, ' ');
                    kdgtrc(kdunits::eltun, std::int64_t{(*tb.stadd)(set)} + n - 1, element, errmes);
                    if (expr_common::failed(errmes)) return false;
                } else {
                    if (set < 1 || set > tb.stadd->size()) {
                        expr_common::stop(routine, errmes, "E-Unexpected eltpos");
                        return false;
                    }
                    // stadd holds the position of the set's first element: with stadd 101, element
                    // 3 is at 103.
                    const std::int64_t pos = std::int64_t{(*tb.stadd)(set)} + n - 1;
                    if (pos < 1 || pos > tb.mmel) {
                        expr_common::stop(routine, errmes, "E-Unexpected eltpos");
                        return false;
                    }
                    element = std::string(tb.element(pos));
                }
                add += "\"" + shown(element) + "\"";
                break;
            }
            case '*':
                add += "*" + two_digits(n);
                break;
            default:
                expr_common::stop(routine, errmes, "E-Invalid ISINEL value");
                return false;
        }
        // Offsets belong to indices; a fixed element carrying one is treated as an error.
        if (t.ieos[ki] != 0) {
            if (t.isinel[ki] == 'e') {
                expr_common::stop(routine, errmes, "E-No offset with element");
                return false;
            }
            add += signed_number(t.ieos[ki], errmes);
        }
        // Brackets close from the innermost mapping outwards, each followed by that mapping's own
        // offset. An index i with offset -1, under M2 with -2 inside M1 with -3, reads
        // "M1(M2(i-1)-2)-3".
        for (std::int32_t m = m0 + q; m >= m0 + 1; --m) {
            add += ")";
            if (t.mapos(m) != 0) add += signed_number(t.mapos(m), errmes);
        }
        m0 += q;
        // The last argument decides the ending: $POS adds its set, as in "$POS(i , S )", an index
        // expression gets a blank since it opened no bracket, and the others close the bracket
        // opened after the name.
        if (k < t.tkvnie) add += ",";
        else if (is_pos) add += " , " + shown((*tb.stnam)(t.tksetn)) + " )";
        else if (is_ie) add += " ";
        else add += ")";
        // Sent per argument, so A with arguments i and j arrives as "A(i," and "j)" and may be
        // split over two lines.
        if (!out.argument(add)) return false;
        add.clear();
    }
    return true;
}

}  // namespace

void kdcndm2(std::string_view caller, std::int32_t unit, std::int32_t maxsiz, const tkstore& array, std::int32_t stpos,
             std::int32_t endpos, std::string_view mode, std::int32_t outun, const statement_tables& tb,
             std::string& errmes) {
    using namespace kdstack;
    vt_callinfo::scope guard(routine);
    // 1. checks
    if (caller != "keldo" && caller != "kxqr")
        return expr_common::stop(routine, errmes, "E-unexpected caller: " + std::string(caller));
    // The mode stack is created on first use with 50 entries; push_mode enlarges it later if
    // needed.
    if (!mosk.allocated()) {
        kdamok("p", 50, 50, errmes);
        if (expr_common::failed(errmes)) return;
    }
    if (mode != "INF" && mode != "TER" && mode != "BOT" && mode != "FIL")
        return expr_common::stop(routine, errmes, "E-Invalid MODE value: " + std::string(mode));
    if (mode == "FIL" && caller == "keldo")
        return expr_common::stop(routine, errmes, "E-Invalid MODE value for keldo: " + std::string(mode));

    // 2. the tokens in stored order
    tpmosk = 0;
    renderer out(mode, outun, errmes);
    // The bracket style for the next opening, cycling through 1, 2 and 3 so that nested brackets
    // differ.
    std::int32_t brtype = 1;
    token_context t(dstmap, 24);
    std::int32_t nxtpos = stpos;
    while (nxtpos <= endpos) {
        const std::int32_t i = nxtpos;
        // One call consumes the token together with its argument, index and set records, so nxtpos
        // may move by several records while i stays at the first, for messages.
        kdnxt3(caller, unit, maxsiz, array, i, endpos, t, "DSTMAP declared locally in KDCNDM2", tb, errmes);
        if (expr_common::failed(errmes)) return;
        nxtpos = t.nxtpos;
        const std::string& tp = t.tktp;
        const std::string_view op = tp == "op" ? expr_common::op_text(t.tkop) : std::string_view();
        bool ok = true;
        bool known = true;
        if (tp == "op") {
            if (op == "(") {
                static constexpr const char* open[] = {"{", "[", "("};
                out.direct(open[brtype - 1]);
                // Three nested openings from style 1 give "{[(" and bring brtype back to 1.
                brtype = brtype % 3 + 1;
            } else if (op == ")") {
                static constexpr const char* close[] = {")", "}", "]"};
                static constexpr std::int32_t next[] = {3, 1, 2};
                out.direct(close[brtype - 1]);
                // Closing undoes the matching opening, so brtype regains its value from before it.
                // After "{[(" it is 1, which writes ")" and gives 3, then "]" gives 2, then "}"
                // gives 1.
                brtype = next[brtype - 1];
            } else if (op == "SM" || op == "*") {
                out.direct(" * ");
            } else if (op == "R+" || op == "V+") {
                out.direct(" + ");
            } else if (op == "R-" || op == "V-") {
                out.direct(" - ");
            } else if (op == "RN" || op == "VN") {
                out.direct("-");
            } else if (op == "RP") {
                out.direct(" ");
            } else if (op == ":=") {
                out.direct(" = ");
            } else if (op == "/") {
                out.direct(" / ");
            } else if (op == "^") {
                out.direct("^");
            } else if (op == "LE" || op == "LT" || op == "GE" || op == "GT" || op == "EQ" || op == "NE") {
                out.direct(" " + std::string(op) + " ");
            } else if (op == "NOT" || op == "AND" || op == "OR") {
                out.direct(" " + t.tkop.substr(0, 3) + " ");
            } else if (op == "ALL") {
                if (!expr_common::row_ok(routine, "Index", i, t.tkindn, tb.innam->size(), errmes)) return;
                std::string add = "(ALL," + shown((*tb.innam)(t.tkindn)) + "," + shown((*tb.stnam)(t.tksetn));
                // With a condition the bracket stays open, "(ALL,i,S: ", and the pushed 'a' makes
                // ECOND write the closing " ) ". Without one it is closed here.
                if (t.tkcond) {
                    add += ": ";
                    ok = push_mode('a', errmes);
                } else {
                    add += ") ";
                }
                ok = ok && out.general(add);
            } else if (op == "IN") {
                out.direct("IN ");
            } else if (op == "RSUM" || op == "VSUM" || op == "RPROD" || op == "MAXS" || op == "MINS") {
                std::string add;
                // A positive tkindn is a row of the index names. Otherwise it is a negated index
                // pointer, so -3 is shown as "*03".
                if (t.tkindn > 0) {
                    if (!expr_common::row_ok(routine, "Index", i, t.tkindn, tb.innam->size(), errmes)) return;
                    const std::string_view what = op == "RPROD" ? "PROD" : (op == "MAXS" || op == "MINS") ? op : "SUM";
                    add = std::string(what) + "(" + shown((*tb.innam)(t.tkindn)) + ",";
                } else {
                    add = "SUM(*" + two_digits(-t.tkindn) + ",";
                }
                add += shown((*tb.stnam)(t.tksetn));
                // With a condition the comma before the summed expression is left to ECOND, which
                // finds the 's' on the stack; without one it is written at once. The closing
                // bracket comes from the end operator.
                if (t.tkcond) {
                    add += ":";
                    ok = push_mode('s', errmes);
                } else {
                    add += ",";
                }
                ok = ok && out.general(add);
            } else if (op == "BCE") {
                out.direct(" IF(");
                ok = push_mode('e', errmes);
            } else if (op == "BCOND") {
                // BCOND must follow an operator that pushed a mode; an empty stack means the
                // records are out of step.
                if (tpmosk <= 0) return expr_common::stop(routine, errmes, "E-Expect TPMOSK > 0");
                out.direct(" ");
            } else if (op == "ECOND") {
                // An empty stack yields a blank, which the next test rejects, so the stack is not
                // read below its first entry and tpmosk does not go negative.
                const char top = tpmosk > 0 ? mosk(tpmosk) : ' ';
                if (top != 'a' && top != 's' && top != 'e') return expr_common::stop(routine, errmes, "E-MOSK problem");
                --tpmosk;
                ok = out.general(top == 'a' ? " ) " : " , ");
            } else if (op == "ESUM" || op == "ECE" || op == "EPROD" || op == "EMAXS" || op == "EMINS") {
                out.direct(")");
            } else if (op == "BEQ" || op == "EEQ" || op == "BFM" || op == "EFM" || op == "BUD" || op == "EUD" ||
                       op == "BFARG" || op == "EFARG" || op == "EALL") {
                // These markers have no text. They just flush a line filled to column 75, where
                // chpos_ is 76.
                if (out.chpos() > maxlln) out.write_line();
            } else if (op == ",") {
                out.direct(" , ");
            } else if (op == ";;") {
                out.direct(" ; ");
            } else if (op == "!!") {
                out.direct(" ! ");
            } else {
                known = false;
            }
        } else if (tp == "st") {
            if (!expr_common::row_ok(routine, "Set", i, t.tkint, tb.stnam->size(), errmes)) return;
            ok = out.general(shown((*tb.stnam)(t.tkint)) + " ");
        } else if (tp == "rc") {
            // A negative length is raised to 0 before the cast, which would otherwise turn it into
            // a huge count.
            ok = out.general(t.chr.substr(0, static_cast<std::size_t>(std::max(t.lchar, 0))));
        } else if (tp == "vv") {
            // The number one past the last variable stands for "Zero" and has no name to look up.
            const std::string name = t.tkint == tb.mmnvc + 1 ? "Zero" : shown((*tb.vcnam)(t.tkint));
            ok = render_arguments(caller, t, name, out, tb, i, errmes);
        } else if (tp == "rv") {
            std::string name;
            // A tkint that is not positive has no coefficient row; the name then depends on what
            // the current statement is, as kept in aritherror.
            if (t.tkint > 0) {
                name = shown((*tb.csnam)(t.tkint));
            } else if (caller == "keldo") {
                return expr_common::stop(routine, errmes, "E-Expecting tkint greater than 0");
            } else if (aritherror::currentigtp == "as") {
                name = "Assertion";
            } else if (aritherror::currentigtp == "st") {
                name = "Data dependent set";
            } else {
                return expr_common::stop(routine, errmes, "E-unexpected currentIGTP with tkint<0");
            }
            ok = render_arguments(caller, t, name, out, tb, i, errmes);
        } else if (tp == "$p") {
            ok = render_arguments(caller, t, "$POS", out, tb, i, errmes);
        } else if (tp == "ie") {
            ok = render_arguments(caller, t, "", out, tb, i, errmes);
        } else if (tp == "fn") {
            ok = out.general(shown(t.chr.substr(0, static_cast<std::size_t>(std::max(t.lchar, 0)))));
        } else {
            known = false;
        }
        if (!ok || expr_common::failed(errmes)) return;
        if (!known) {
            // reported and ignored
            const vt_output::out_mode wmode =
                mode == "TER" ? vt_output::out_mode::terminal : vt_output::out_mode::both;
            const std::int32_t wunit = mode == "TER" ? 0 : kdunits::infun;
            if (mode != "FIL") {
                vt_output::vt_to_out_n(wmode, wunit, "\\\\n %%W Record number ", m_str::str_from_int(i),
                                       " ignored. TKTP is '", std::string(vt::trim_right(tp)), "'.");
                if (tp == "op")
                    vt_output::vt_to_out_n(wmode, wunit, "  [TKOP=\"", std::string(op), "\"]");
            }
            termination::vtwrn("in", 1);
            errmes = "W-Unexpected token encountered in KDCNDM2";
        }
    }
    // Writes the last, partly filled line; at column 6 nothing has been placed since the last
    // flush.
    if (out.chpos() > 6) out.write_line();
}
