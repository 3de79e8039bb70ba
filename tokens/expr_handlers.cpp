// The operator handlers of the expression processor: binary and unary operators, begin and end
// markers, function calls. Each rebuilds the token records of the sub-expression it closes.
#include <algorithm>
#include <vector>

#include "runtime/m_str.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "tokens/expr_common.hpp"
#include "tokens/expression_processor.hpp"

using namespace kdstack;
using expr_common::failed;
using expr_common::op_text;
using expr_common::stop;

namespace expr_records {

// Rebuilds the token records of a value whenever an operator is applied, a marker closed or a
// function call extended. A value is a run of records on vesk with its type, length and complexity
// at one index of vtsk, velsk and ecsk; a pending operator has its code on opsk and its records on
// oesk. kdrwob, kdrwou and kdrwoe combine the top operator with the top values and pop it, while
// kdrwof steps through a call by a state number. The helpers make room before a push or a write. A
// handler that fails returns with errmes set and the stacks possibly half changed, so errmes must
// be tested after each call.
bool ensure_vesk(std::int64_t n, std::string& errmes) {
    if (n <= mmvesk) return true;
    kdavek("d", stack_size(2 * n), stack_size(n), errmes);
    return !failed(errmes);
}

// n is 64-bit so that callers can add positions and lengths without overflow before the comparison
// with mmoesk.
bool ensure_oesk(std::int64_t n, std::string& errmes) {
    if (n <= mmoesk) return true;
    kdaoek("d", stack_size(2 * n), stack_size(n), errmes);
    return !failed(errmes);
}

// The records of one token (an operator or a text token).
std::vector<tkrec> encode(std::string_view tktp, std::string_view text, std::string& errmes) {
    // One buffer serves all calls, so the records are copied out before the next call overwrites
    // them.
    static tkstore scratch(90, blank_tkrec);
    std::int32_t nrec = 0;
    kdttk0(0, 90, "MMREC", scratch, 1, tktp, 0, text, nrec, false, errmes);
    // A negative count gives an empty vector; a failure shows in errmes, not in the result.
    return std::vector<tkrec>(scratch.begin(), scratch.begin() + std::max(nrec, 0));
}

// The records of the two bracket tokens, encoded once.
const std::vector<tkrec>& bracket_records(bool opening) {
    static const std::vector<tkrec> open = [] {
        std::string e;
        return encode("op", "(", e);
    }();
    static const std::vector<tkrec> close = [] {
        std::string e;
        return encode("op", ")", e);
    }();
    return opening ? open : close;
}

// Records from..to-1 of the statement store (vesk itself when unit is 0).
bool store_records(std::int32_t unit, std::int32_t from, std::int32_t to, std::vector<tkrec>& out,
                   std::string& errmes) {
    // The range is half open: from 5 to 7 gives records 5 and 6, and from equal to to gives
    // nothing and still succeeds.
    for (std::int32_t i = from; i < to; ++i) {
        if (unit == 0) {
            // With unit 0 the positions index vesk directly, so they are checked before the read.
            if (i < 1 || i > vesk.size()) {
                stop("KDRWOV2", errmes, "E-MAXPOS too small");
                return false;
            }
            out.push_back(vesk(i));
        } else {
            std::string rec(4, ' ');
            kdgtrc(unit, i, rec, errmes);
            if (failed(errmes)) return false;
            out.push_back({rec[0], rec[1], rec[2], rec[3]});
        }
    }
    return true;
}

// Writes recs into vesk from position `from` (growing it first).
bool put_vesk(std::int32_t from, const std::vector<tkrec>& recs, std::string& errmes) {
    // The last position written is from + size - 1: three records from position 5 need room up to
    // 7. tpvesk is not moved here; the caller sets it.
    if (!ensure_vesk(std::int64_t{from} + static_cast<std::int64_t>(recs.size()) - 1, errmes)) return false;
    // Positions count from 1 and the vector from 0. recs is separate storage, so records taken
    // from vesk earlier survive being overwritten here.
    std::copy(recs.begin(), recs.end(), vesk.vec().begin() + (from - 1));
    return true;
}

// Copies count records starting at the 1-based position from. Handlers collect everything they
// need this way before put_vesk, which may grow vesk or overwrite the sources.
void append_vesk(std::vector<tkrec>& out, std::int32_t from, std::int32_t count) {
    out.insert(out.end(), vesk.vec().begin() + (from - 1), vesk.vec().begin() + (from - 1 + count));
}
void append_oesk(std::vector<tkrec>& out, std::int32_t from, std::int32_t count) {
    out.insert(out.end(), oesk.vec().begin() + (from - 1), oesk.vec().begin() + (from - 1 + count));
}

bool push_value(char type, std::int32_t len, char ec, std::string& errmes) {
    // Types, lengths and complexities share the index tpvtsk, so one check covers the three. The
    // larger term keeps an empty stack growing: at 0 it asks for max(0, 1) = 1, at 10 for max(20,
    // 11) = 20.
    if (tpvtsk >= mmvtsk) {
        kdavtk("d", stack_size(std::max<std::int64_t>(2 * std::int64_t{tpvtsk}, tpvtsk + 1)), tpvtsk + 1, errmes);
        if (failed(errmes)) return false;
    }
    ++tpvtsk;
    vtsk(tpvtsk) = type;
    velsk(tpvtsk) = len;
    ecsk(tpvtsk) = ec;
    return true;
}

// Pushes the code only, with a record length of 0. The caller must then put the operator's records
// on oesk and set oelsk, because the handlers find those records by counting oelsk back from
// tpoesk.
bool push_operator(std::string_view op, std::string& errmes) {
    if (tpopsk >= mmopsk) {
        kdaopk("d", stack_size(std::max<std::int64_t>(2 * std::int64_t{tpopsk}, tpopsk + 1)), tpopsk + 1, errmes);
        if (failed(errmes)) return false;
    }
    ++tpopsk;
    opsk(tpopsk) = to_fixed<6>(op);
    oelsk(tpopsk) = 0;
    return true;
}

}  // namespace expr_records

using namespace expr_records;

namespace {

// The types '0' and '1' mark constants that can be folded away. 'i' counts as real only when
// integer types are in use.
bool is_real(char t, bool useintvt) { return t == 'r' || t == '0' || t == '1' || (useintvt && t == 'i'); }
// 'z' is the zero vector, the counterpart of '0'; neither may hold records on vesk.
bool is_vector(char t) { return t == 'v' || t == 'z'; }
// Complexity decides on brackets: 't' is a closed unit, 's' a product or similar, 'w' a looser
// form such as a sum. Products bracket 'w', a divisor is bracketed for 's' too, and a power
// brackets both operands whatever they are.
bool is_ec(char c) { return c == 't' || c == 's' || c == 'w'; }
bool one_of(std::string_view s, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), s) != list.end();
}
std::string q(std::string_view s) { return "\"" + std::string(s) + "\""; }
std::string num(std::int32_t n) { return m_str::str_from_int(n).chars(); }

}  // namespace

// ---- binary operators -------------------------------------------------------------------------

void kdrwob(std::string_view opin, bool dzfat, bool& isdvbz, bool useintvt, std::string& errmes) {
    constexpr std::string_view routine = "KDRWOB";
    const std::string_view op = op_text(opin);
    // Set before any return, so the caller does not read an old value after a stop.
    isdvbz = false;
    if (!one_of(op, {"*", "/", "SM", "R+", "LT", "LE", "GT", "GE", "NE", "EQ", "OR", "AND", "V+", "R-", "V-", "^", ":="}))
        return stop(routine, errmes, "E-UNEXPECTED OPERATION [2]:" + std::string(opin));
    if (tpvtsk < 2 || tpopsk < 1) return stop(routine, errmes, "E-TOO FEW VALUES ON STACK");
    // b is the end of the right operand, and the left one lies directly below it. With b = 10, l1
    // = 3 and l2 = 2 the left operand is 6..8 and the right one 9..10.
    const std::int32_t b = tpvesk;
    const std::int32_t l1 = velsk(tpvtsk - 1), l2 = velsk(tpvtsk);
    char t1 = vtsk(tpvtsk - 1), t2 = vtsk(tpvtsk);
    const char c1 = ecsk(tpvtsk - 1), c2 = ecsk(tpvtsk);
    // The operator's own records are the top n of oesk, at tpoesk-n+1..tpoesk.
    const std::int32_t n = oelsk(tpopsk);
    const bool comparison = one_of(op, {"LT", "LE", "GT", "GE", "NE", "EQ"});
    // 3. operand types
    const bool convert = op == "*" && kdrw::arefixing && t1 == 'r' && t2 == 'v';
    // While fixing, a real times a vector passes the checks and folding below as a product of
    // reals; the result gets its vector type back at the end.
    if (convert) t2 = 'r';
    // The last three branches are reached by ":=" alone: a real target takes a real value, a
    // vector target takes type 'r' or a vector, and a target of another type takes anything.
    bool accepted = false;
    if (op == "*" || op == "/" || op == "^" || op == "R+" || op == "R-" || comparison) accepted = is_real(t1, useintvt) && is_real(t2, useintvt);
    else if (op == "AND" || op == "OR") accepted = t1 == 'l' && t2 == 'l';
    else if (op == "SM") accepted = (t1 == 'r' || (useintvt && t1 == 'i')) && is_vector(t2);
    else if (op == "V+" || op == "V-") accepted = is_vector(t1) && is_vector(t2);
    else if (t1 == 'r') accepted = is_real(t2, useintvt);
    else if (t1 == 'v') accepted = t2 == 'r' || is_vector(t2);
    else accepted = true;
    // The operands are printed record by record before the stop, while the stacks still hold them.
    if (!accepted) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "LV1=", num(l1), ", LV2=", num(l2));
        for (std::int32_t p = b - l1 - l2 + 1; p <= b; ++p)
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "VESK(", num(p),
                                   ")=", q(vt::trim_right(std::string_view(vesk(p).data(), 4))));
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " KDRWOB. OP=", q(op));
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " KDRWOB. VT1=", q(std::string(1, t1)),
                               ", VT2=", q(std::string(1, t2)));
        return stop(routine, errmes, "E-Unexpected value types");
    }
    // 4. the product of a real and a vector is stored as SM
    if (convert) {
        // The new code overwrites the old one on oesk, so both must take the same number of
        // records; otherwise the records of operators further down would be hit.
        if (encode("op", "*", errmes).size() != encode("op", "SM", errmes).size())
            return stop(routine, errmes, "E-ConvertMultToSM problem");
        const std::vector<tkrec> sm = encode("op", "SM", errmes);
        // op itself stays "*", so the bracket rules of a product apply, while the records copied
        // into the result are now those of SM.
        std::copy(sm.begin(), sm.end(), oesk.vec().begin() + (tpoesk - n));
    }
    // 5. consistency
    if (!is_ec(c1) || !is_ec(c2)) return stop(routine, errmes, "E-unexpected expression complexity");
    // An OR leaves complexity 'w', so it must have been closed in brackets, which makes it 't',
    // before it can be an operand of AND.
    if (op == "AND" && (c1 == 'w' || c2 == 'w')) return stop(routine, errmes, "E-Unexpected EC for AND");
    // The folding below relies on this: it drops the records of one operand and takes for granted
    // that a zero has none.
    if (((t2 == 'z' || t2 == '0') && l2 != 0) || ((t1 == 'z' || t1 == '0') && l1 != 0))
        return stop(routine, errmes, "E-length error");
    if (l1 < 0 || l2 < 0) return stop(routine, errmes, "E-LV error");

    // The result starts out as the left operand, so a fold that keeps the left side has only to
    // drop the right one.
    char rt = t1, rc = c1;
    std::int32_t rl = l1;
    bool folded = true;
    // 6. folding with zero and one
    if ((op == "SM" && t2 == 'z') || (op == "*" && t2 == '0')) {
        // The product is the zero on the right, which has no records, so only the l1 records of
        // the left operand go: with b = 10 and l1 = 3 the top becomes 7.
        rt = t2, rl = 0, rc = 't';
        tpvesk = b - l1;
    } else if (op == "/" && t2 == '0') {
        // Tested before a zero numerator, so 0/0 counts as division by zero as well. Without dzfat
        // the return leaves both operands and the operator on the stacks and errmes untouched; the
        // caller must look at isdvbz.
        isdvbz = true;
        if (dzfat) return stop(routine, errmes, "E-Division by zero");
        return;
    } else if (op == "^" && t2 == '0') {
        // This has to come before the general rule that anything to the power zero is one.
        if (t1 == '0') return stop(routine, errmes, "E-Zero raised to the power zero is undefined", termination::user_err_id);
        const std::vector<tkrec> one = encode("rc", "1.0", errmes);
        // The constant replaces both operands from the first record of the left one. Unlike '0', a
        // value of type '1' may therefore own records.
        if (!put_vesk(b - l1 - l2 + 1, one, errmes)) return;
        rl = static_cast<std::int32_t>(one.size());
        rt = '1', rc = 't';
        tpvesk = b - l1 - l2 + rl;
    } else if ((op == "*" || op == "/") && t1 == '0') {
        // A zero numerator or left factor wins over whatever stands on the right; the l2 records
        // of the right operand are dropped.
        rt = '0', rl = 0, rc = 't';
        tpvesk = b - l2;
    } else if (((op == "R+" || op == "R-") && t2 == '0') || ((op == "*" || op == "/" || op == "^") && t2 == '1') ||
               ((op == "V+" || op == "V-") && t2 == 'z') || (op == "^" && t1 == '1')) {
        // The left operand stays as it is, type and complexity included: x+0, x-0, x*1, x/1, x^1,
        // and 1^x, which stays 1. A right operand of type '1' may have records, hence the step
        // back by l2.
        tpvesk = b - l2;
    } else if ((op == "R+" && t1 == '0') || (op == "*" && t1 == '1') || (op == "V+" && t1 == 'z')) {
        // The right operand becomes the result, so its type, length and complexity replace those
        // of the left.
        rt = t2, rl = l2, rc = c2;
        // A left '1' may own records, so the right operand slides down over them: with b = 10, l1
        // = 1 and l2 = 3, records 8..10 move to 7..9. '0' and 'z' have no records and need no
        // move.
        if (t1 == '1') std::copy(vesk.vec().begin() + (b - l2), vesk.vec().begin() + b, vesk.vec().begin() + (b - l2 - l1));
        tpvesk = b - l1;
    } else if (op == ":=" && (t2 == '0' || t2 == 'z')) {
        // A zero on the right of ":=" has no records to join, so the operator and a written 0.0
        // are added after the target. The target keeps its type and complexity, and only its
        // length grows.
        std::vector<tkrec> tail;
        append_oesk(tail, tpoesk - n + 1, n);
        const std::vector<tkrec> zero = encode("rc", "0.0", errmes);
        tail.insert(tail.end(), zero.begin(), zero.end());
        if (!put_vesk(b + 1, tail, errmes)) return;
        tpvesk = b + static_cast<std::int32_t>(tail.size());
        rl = l1 + static_cast<std::int32_t>(tail.size());
    } else {
        folded = false;
    }
    if (!folded) {
        // 7. brackets
        bool bl = false, br = false;
        // Brackets are added only where the meaning would change: a*(b+c), a/(b*c), a-(b+c). A sum
        // to the left of a minus needs none, and for operators not listed here, such as R+ or a
        // comparison, neither side gets any.
        if (op == "SM" || op == "*") bl = c1 == 'w', br = c2 == 'w';
        else if (op == "/") bl = c1 == 'w', br = c2 == 's' || c2 == 'w';
        else if (op == "^") bl = br = true;
        else if (op == "R-" || op == "V-") br = c2 == 'w';
        // 8. the result's records. A left operand that keeps its place (no bracket, no zero
        // substitute) is not moved: only what follows it is rebuilt, so a long sum costs one
        // move of each right operand.
        std::vector<tkrec> out;
        const std::vector<tkrec>& open = bracket_records(true);
        const std::vector<tkrec>& close = bracket_records(false);
        const std::int32_t start = b - l1 - l2 + 1;
        // A '0' on the left has no records, so it cannot stay in place: a constant has to be
        // written for it, or the operator turned into a unary one.
        const bool left_in_place = !bl && t1 != '0';
        if (!left_in_place) {
            if (bl) out.insert(out.end(), open.begin(), open.end());
            if (t1 == '0') {
                // For 0-x no constant is written, because the operator below becomes the unary RN.
                if (op != "R-") {
                    const std::vector<tkrec> z = encode("rc", "0", errmes);
                    out.insert(out.end(), z.begin(), z.end());
                }
            } else {
                append_vesk(out, start, l1);
            }
            if (bl) out.insert(out.end(), close.begin(), close.end());
        }
        // When the vector side is itself a product, the new factor joins its real part: a SM (b SM
        // v) is stored as a * b SM v, which needs no brackets.
        if (op == "SM" && c2 == 's') {
            const std::vector<tkrec> r = encode("op", "*", errmes);
            out.insert(out.end(), r.begin(), r.end());
        } else if (op == "V-" && t1 == 'z') {
            // The zero vector minus x becomes a unary minus. If x is a product, the sign goes to
            // its leading real factor as RN; otherwise the vector itself is negated by VN.
            const std::vector<tkrec> r = encode("op", c2 == 's' ? "RN" : "VN", errmes);
            out.insert(out.end(), r.begin(), r.end());
        } else if (op == "R-" && t1 == '0') {
            const std::vector<tkrec> r = encode("op", "RN", errmes);
            out.insert(out.end(), r.begin(), r.end());
        } else {
            append_oesk(out, tpoesk - n + 1, n);
        }
        if (br) out.insert(out.end(), open.begin(), open.end());
        // A zero that was not folded, as in x EQ 0, has no records, so its constant is written
        // here.
        if (t2 == '0') {
            const std::vector<tkrec> z = encode("rc", "0", errmes);
            out.insert(out.end(), z.begin(), z.end());
        } else {
            append_vesk(out, start + l1, l2);
        }
        if (br) out.insert(out.end(), close.begin(), close.end());
        // Writing starts after a left operand that stays. With start = 6 and l1 = 3, four new
        // records go to 9..12, so tpvesk is 12 and the new length 12 - 6 + 1 = 7.
        const std::int32_t from = left_in_place ? start + l1 : start;
        if (failed(errmes) || !put_vesk(from, out, errmes)) return;
        tpvesk = from + static_cast<std::int32_t>(out.size()) - 1;
        rl = tpvesk - start + 1;
        // 9. type and complexity
        if (op == "SM" || op == "V-") rt = 'v';
        else if (one_of(op, {"*", "/", "^", "R+", "R-"})) rt = (useintvt && t1 == 'i' && t2 == 'i' && op != "/") ? 'i' : 'r';
        else if (comparison) rt = 'l';
        // The complexity describes the rebuilt records, not the operands: a sum or an OR gives
        // 'w', so that a later product or power brackets it.
        if (op == "SM" || op == "*") rc = 's';
        else if (op == "/") {
            // The complexity of a quotient is a setting: with 's' a quotient used as a factor
            // stays bare, with 'w' it is bracketed. Any other character stops the run.
            if (divisionecskchar != 's' && divisionecskchar != 'w')
                return stop(routine, errmes, "E-Unexpected value for DivisionECSKChar:" + std::string(1, divisionecskchar));
            rc = divisionecskchar;
        } else if ((op == "V-" && t1 == 'z') || (op == "R-" && t1 == '0')) rc = c2 == 's' ? 's' : 't';
        else if (op == "AND") rc = 's';
        else if (comparison) rc = 't';
        else rc = 'w';
    }
    // 10. pop
    --tpvtsk;
    // Two values have become one, so the result goes into the left operand's entry. The operator's
    // records and its code must be popped together, or later counts back from tpoesk would miss.
    tpoesk -= n;
    --tpopsk;
    if (rl < 0) return stop(routine, errmes, "E-New LV error");
    vtsk(tpvtsk) = convert ? 'v' : rt;
    velsk(tpvtsk) = rl;
    ecsk(tpvtsk) = rc;
}

// ---- unary operators --------------------------------------------------------------------------

void kdrwou(std::string_view opin, bool useintvt, std::string& errmes) {
    constexpr std::string_view routine = "KDRWOU";
    vt_callinfo::scope guard(routine);
    const std::string_view op = op_text(opin);
    if (!one_of(op, {"RP", "RN", "VP", "VN", "NOT"})) return stop(routine, errmes, "E-UNEXPECTED OPERATION [2]:" + std::string(opin));
    if (tpvtsk < 1 || tpopsk < 1) return stop(routine, errmes, "E-TOO FEW VALUES ON STACK");
    char t = vtsk(tpvtsk);
    // The type is kept because a vector is treated as real below while fixing, and has to come
    // back as 'v' or 'z' at the end.
    const char remembered = t;
    const bool convert = (op == "RP" || op == "RN") && kdrw::arefixing && is_vector(t);
    // 'z' becomes '0', not 'r', so that a zero vector still takes the path where negation changes
    // nothing.
    if (convert) t = t == 'v' ? 'r' : '0';
    if ((op == "RP" || op == "RN") && !is_real(t, useintvt)) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "AreFixing is ",
                               kdrw::arefixing ? "True" : "False");
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "VT=", q(std::string(1, t)), ", OP=", q(op));
        return stop(routine, errmes,
                    std::string(useintvt ? "E-UNEXPECTED VALUE TYPE FOR REAL OPERATION [1]:"
                                         : "E-UNEXPECTED VALUE TYPE FOR REAL OPERATION [2]:") + t);
    }
    if ((op == "VP" || op == "VN") && !is_vector(t))
        return stop(routine, errmes, std::string("E-UNEXPECTED VALUE TYPE FOR VECTOR OPERATION:") + t);
    if (op == "NOT" && t != 'l') return stop(routine, errmes, std::string("E-UNEXPECTED VALUE TYPE FOR LOGICAL OPERATION:") + t);
    const std::int32_t n = oelsk(tpopsk), l = velsk(tpvtsk), b = tpvesk;
    char c = ecsk(tpvtsk);
    if (convert) {
        if (encode("op", "RP", errmes).size() != encode("op", "VP", errmes).size())
            return stop(routine, errmes, "E-ConvertROPtoVOP problem [1]");
        if (encode("op", "RN", errmes).size() != encode("op", "VN", errmes).size())
            return stop(routine, errmes, "E-ConvertROPtoVOP problem [2]");
        // Only RN can be converted; a unary plus on a vector while fixing ends here, with the
        // operator still on the stack.
        if (op == "RP") return stop(routine, errmes, "E-Unexpected OP to be converted");
        const std::vector<tkrec> vn = encode("op", "VN", errmes);
        std::copy(vn.begin(), vn.end(), oesk.vec().begin() + (tpoesk - n));
    }
    if (!is_ec(c)) return stop(routine, errmes, "E-Unexpected expression complexity");
    if ((t == 'z' || t == '0') && l != 0) return stop(routine, errmes, "E-length error");
    // A unary plus, and the negation of a zero, leave the value as it is; only the operator is
    // popped. What remains is a negation or a NOT that has to be written.
    if (!(t == 'z' || op == "RP" || op == "VP" || (op == "RN" && t == '0'))) {
        std::vector<tkrec> out;
        const std::int32_t start = b - l + 1;
        // A product vector is negated through its leading real factor, so -(b SM v) is stored as
        // RN b SM v, without brackets.
        if (op == "VN" && c == 's') {
            out = encode("op", "RN", errmes);
            append_vesk(out, start, l);
        } else if ((op == "RN" || op == "VN") && c == 'w') {
            // A sum is bracketed so that the minus covers all of it, and the result then counts as
            // 't'. The records are gathered in the order operator, bracket, value, bracket.
            append_oesk(out, tpoesk - n + 1, n);
            const std::vector<tkrec>& open = bracket_records(true);
            const std::vector<tkrec>& close = bracket_records(false);
            out.insert(out.end(), open.begin(), open.end());
            append_vesk(out, start, l);
            out.insert(out.end(), close.begin(), close.end());
            c = 't';
        } else {
            // An AND ('s') or an OR ('w') has to be closed in brackets first, otherwise NOT would
            // bind to its first part alone.
            if (op == "NOT" && c != 't') return stop(routine, errmes, "E-NOT only applies to t");
            append_oesk(out, tpoesk - n + 1, n);
            append_vesk(out, start, l);
        }
        if (failed(errmes) || !put_vesk(start, out, errmes)) return;
        tpvesk = start + static_cast<std::int32_t>(out.size()) - 1;
        velsk(tpvtsk) = static_cast<std::int32_t>(out.size());
        ecsk(tpvtsk) = c;
        // A negated '1' becomes 'r', since the folding with one must no longer apply to it.
        if (op == "RN") vtsk(tpvtsk) = useintvt && t == 'i' ? 'i' : 'r';
        else if (op == "VN") vtsk(tpvtsk) = 'v';
    }
    // Reached by unchanged and rewritten values alike, since the operator is used up in both
    // cases.
    tpoesk -= n;
    --tpopsk;
    if (convert) vtsk(tpvtsk) = remembered;
}

// ---- begin and end markers --------------------------------------------------------------------

namespace {

// Two operator names that belong together. It serves the table of markers that may close each
// other, and in kdrwoe the table from a marker to its integer form.
struct marker_pair {
    std::string_view begin, end;
};
// Names may repeat: ESUM closes RSUM, VSUM and also an open BCE, while BCE is closed by ECE or
// ESUM. A pair not listed stops the run.
constexpr marker_pair marker_pairs[] = {
    {"BEQ", "EEQ"},   {"BUD", "EUD"},     {"BFM", "EFM"},     {"BBS", "EBS"},     {"RSUM", "ESUM"},
    {"VSUM", "ESUM"}, {"ALL", "EALL"},    {"BCOND", "ECOND"}, {"(", ")"},         {"BFARG", "EFARG"},
    {"BCE", "ECE"},   {"BCE", "ESUM"},    {"RPROD", "EPROD"}, {"MAXS", "EMAXS"},  {"MINS", "EMINS"},
};

// Tells whether a value of type t may stand inside the marker. A logical value passes for BCOND,
// "(" and BBS; RPROD, MAXS and MINS refuse the constants '0' and '1', which RSUM takes.
bool marker_accepts(std::string_view begin, char t, bool useintvt) {
    const bool real = t == 'r' || t == '0' || t == '1';
    const bool i = useintvt && t == 'i';
    if (begin == "BEQ") return t == 'r' || is_vector(t);
    if (begin == "BUD") return t == 'r' || t == '0';
    if (begin == "BFM") return t == 'r' || t == '0' || i;
    if (begin == "BBS") return true;
    if (begin == "RSUM" || begin == "BFARG") return real || i;
    if (begin == "VSUM") return is_vector(t);
    if (begin == "ALL" || begin == "BCE") return real || is_vector(t) || i;
    if (begin == "BCOND") return t == 'l';
    if (begin == "(") return real || is_vector(t) || t == 'l' || i;
    return t == 'r' || i;  // RPROD, MAXS, MINS
}

}  // namespace

// Closes the top begin marker with the end marker held in records stpos..nxtpos-1 of the store. A
// condition moves to oesk under its owner. Otherwise the value is wrapped in both markers, or left
// bare where they have no effect, and the begin marker is popped.
void kdrwoe(std::string_view topopin, std::string_view tkopin, std::int32_t oeunit, std::int32_t stpos,
            std::int32_t nxtpos, std::int32_t& anxst, bool useintvt, std::string& errmes) {
    constexpr std::string_view routine = "KDRWOE";
    const std::string_view topop = op_text(topopin), tkop = op_text(tkopin);
    bool paired = false;
    for (const marker_pair& p : marker_pairs) paired = paired || (p.begin == topop && p.end == tkop);
    if (!paired) return stop(routine, errmes, "E-UNEXPECTED OPERATIONS");
    if (tpvtsk < 1 || tpopsk < 1) return stop(routine, errmes, "E-TOO FEW VALUES");
    char t = vtsk(tpvtsk);
    // lo counts everything held for the begin marker, including conditions that an earlier ECOND
    // added to it, so it can be more than the marker itself.
    const std::int32_t l = velsk(tpvtsk), b = tpvesk, lo = oelsk(tpopsk);
    char c = ecsk(tpvtsk);
    // When ESUM closes a BCE, the token's own records do not fit, so an ECE of one record is made
    // up instead.
    const bool bce_by_esum = topop == "BCE" && tkop == "ESUM";
    const std::int32_t m = bce_by_esum ? 1 : nxtpos - stpos;
    // While fixing, a sum that turns out to hold a vector changes from RSUM to VSUM. The value
    // passes the checks as a real and gets its vector type back at the end.
    const bool convert = topop == "RSUM" && kdrw::arefixing && t == 'v';
    if (convert) t = 'r';
    if (!marker_accepts(topop, t, useintvt)) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "KDRWOE. VT=", q(std::string(1, t)));
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "KDRWOE. TOPOP=", q(topop),
                               ", TKOP=", q(tkop));
        return stop(routine, errmes, std::string("E-UNEXPECTED VALUE TYPE: ") + t);
    }
    if (!is_ec(c)) return stop(routine, errmes, "E-Unexpected expression complexity");
    if ((t == 'z' || t == '0') && l != 0) return stop(routine, errmes, "E-length mismatch");
    if (convert) {
        if (encode("op", "RSUM", errmes).size() != encode("op", "VSUM", errmes).size())
            return stop(routine, errmes, "E-ConvertRSUMToVSUM problem");
        const std::vector<tkrec> v = encode("op", "VSUM", errmes);
        // The marker comes first among the lo records, so overwriting it in place leaves any
        // condition records behind it alone. This is why the two codes must have the same length.
        std::copy(v.begin(), v.end(), oesk.vec().begin() + (tpoesk - lo));
    }
    if (useintvt && t == 'i' &&
        (topop == "RSUM" || topop == "RPROD" || topop == "MINS" || topop == "MAXS" || (topop == "BCE" && tkop == "ECE"))) {
        std::int32_t next = 0, tkint = 0, tkos = 0, lchar = 0;
        std::string tp(2, ' '), op(6, ' '), chr(24, ' ');
        // Reads the marker back from oesk instead of trusting topop, because the record replaced
        // below must really be that marker.
        kdnxpt(0, mmoesk, oesk, tpoesk - lo + 1, tpoesk, next, tp, tkint, op, tkos, chr, lchar, errmes);
        if (failed(errmes)) return;
        static constexpr marker_pair integer_names[] = {
            {"RSUM", "ISUM"}, {"RPROD", "IPROD"}, {"MINS", "IMINS"}, {"MAXS", "IMAXS"}, {"BCE", "BICE"}};
        std::string_view iname;
        for (const marker_pair& p : integer_names)
            if (tp == "op" && op_text(op) == p.begin) iname = p.end;
        if (iname.empty()) return stop(routine, errmes, "E-Expect RSUM/RPROD etc");
        const std::vector<tkrec> r = encode("op", iname, errmes);
        if (r.size() != 1) return stop(routine, errmes, "E-Expect N2=1 for ISUM etc");
        // One record replaces one record, so nothing behind it on oesk has to shift.
        oesk(tpoesk - lo + 1) = r[0];
    }
    std::vector<tkrec> end_records;
    if (bce_by_esum) {
        end_records = encode("op", "ECE", errmes);
        if (static_cast<std::int32_t>(end_records.size()) != m)
            return stop(routine, errmes, "LO2 /= N1", termination::user_err_id);
    } else if (!store_records(oeunit, stpos, stpos + m, end_records, errmes)) {
        return;
    }
    if (tkop == "ECOND") {
        // the condition moves under the operator that owns it
        const std::string_view owner = tpopsk >= 2 ? op_text(std::string_view(opsk(tpopsk - 1).data(), 6)) : "";
        // The operator directly below BCOND on opsk takes over the condition, so it must be one
        // that can carry one.
        if (!one_of(owner, {"ALL", "VSUM", "RSUM", "RPROD", "MAXS", "MINS", "BCE"}))
            return stop(routine, errmes, "E-Unexp OPSK at ECOND");
        if (!ensure_oesk(std::int64_t{tpoesk} + l + m, errmes)) return;
        // The condition goes behind the BCOND records, which already lie on top of the owner's, so
        // marker, condition and end marker form one run on oesk.
        std::copy(vesk.vec().begin() + (b - l), vesk.vec().begin() + b, oesk.vec().begin() + tpoesk);
        std::copy(end_records.begin(), end_records.end(), oesk.vec().begin() + (tpoesk + l));
        tpvesk = b - l;
        tpoesk += l + m;
        --tpopsk;
        // The owner's length now takes in the whole condition. An owner of 2 records with lo = 1,
        // l = 5 and m = 1 gets 2 + 7 = 9, while tpoesk rises by 6 because the BCOND record was
        // there already.
        oelsk(tpopsk) += lo + l + m;
        // The condition is no longer a value of its own; the operand it restricts comes next on
        // the value stack.
        --tpvtsk;
    } else {
        const bool zero = t == 'z' || t == '0';
        // A zero in brackets, in a sum or in a conditional expression stays a bare zero: the
        // markers and any condition are dropped, and outer operators can go on folding it.
        if (zero && (tkop == ")" || tkop == "ESUM" || tkop == "ECE")) {
            ecsk(tpvtsk) = 't';
        } else if (!(tkop == ")" && t != 'l')) {
            // joining: begin marker, value, a constant for an empty value, end marker
            std::vector<tkrec> out;
            // Brackets around a value that is not logical do not get here. They are dropped and
            // the complexity is kept, so (a+b)*c gets its brackets back from kdrwob, while (a)
            // stays bare.
            append_oesk(out, tpoesk - lo + 1, lo);
            append_vesk(out, b - l + 1, l);
            std::int32_t qn = 0;
            // A constant without records would leave nothing between the markers, so its digit is
            // written out.
            if (l == 0 && (t == '0' || t == '1')) {
                const std::vector<tkrec> k = encode("rc", t == '0' ? "0" : "1", errmes);
                out.insert(out.end(), k.begin(), k.end());
                qn = static_cast<std::int32_t>(k.size());
            }
            out.insert(out.end(), end_records.begin(), end_records.end());
            // The begin marker takes the place where the value started, and the value moves up
            // behind it; out already holds its copy.
            if (failed(errmes) || !put_vesk(b - l + 1, out, errmes)) return;
            tpvesk = b - l + static_cast<std::int32_t>(out.size());
            velsk(tpvtsk) = static_cast<std::int32_t>(out.size());
            // The value now has records, so it must lose the type '0', which demands length 0, and
            // the type '1', which would let it be folded away.
            if (t == '1' || (t == '0' && qn > 0)) vtsk(tpvtsk) = 'r';
            ecsk(tpvtsk) = 't';
            // The same rule for the zero vector: with marker records around it, it can no longer
            // be 'z'.
            if ((tkop == "EEQ" || tkop == "EALL") && vtsk(tpvtsk) == 'z') vtsk(tpvtsk) = 'v';
            // every end of a statement (and of a quantifier) moves the body's start past its
            // begin marker, so that anxst..anxend is the body for formulas and backsolves too
            if (one_of(tkop, {"EEQ", "EUD", "EFM", "EBS", "EALL"})) anxst += lo;
        }
        // Joined, bare and unchanged values all give up the begin marker with its lo records. The
        // ECOND branch keeps them, since they now belong to the owner.
        tpoesk -= lo;
        --tpopsk;
    }
    if (convert) vtsk(tpvtsk) = 'v';
}

// ---- function calls ---------------------------------------------------------------------------

void kdrwof(std::int32_t& state, std::string_view tktpin, std::string_view tkopin, std::string_view chr,
            std::int32_t lchar, bool useintvt, std::string& errmes) {
    // Takes one token of a function call per invocation. State 1 expects the name, 6 the "(", 7 a
    // BFARG and 8 a "," or ")"; the states run 1, 6, 7, then back to 1 for the argument. State 8
    // is not set here but by the caller, once the argument has been closed. A "," leads back to 7
    // and a ")" to 2.
    constexpr std::string_view routine = "KDRWOF";
    using namespace kdqrim;
    const std::string_view tktp = tktpin.substr(0, 2);
    const std::string_view tkop = op_text(tkopin);
    if (state == 1) {
        if (tktp != "fn") return stop(routine, errmes, "E-Expected function");
        // The length is clamped to the text, so a wrong lchar cannot read past chr.
        const std::string_view name = chr.substr(0, static_cast<std::size_t>(std::clamp<std::int32_t>(lchar, 0, static_cast<std::int32_t>(chr.size()))));
        const std::vector<tkrec> r = encode("fn", name, errmes);
        if (failed(errmes) || !put_vesk(tpvesk + 1, r, errmes)) return;
        tpvesk += static_cast<std::int32_t>(r.size());
        // The call is a value of type 'f' that grows with each bracket, argument and comma. Its
        // complexity stays blank, which the operators reject, until the closing ")" sets it.
        if (!push_value('f', static_cast<std::int32_t>(r.size()), ' ', errmes)) return;
        if (tpfskkdrwof >= mmfskkdrwof) {
            // The added 3 lets an empty stack grow: 0 gives 3, 3 gives 12.
            const std::int32_t grown = stack_size(3 * std::int64_t{mmfskkdrwof} + 3);
            kdafskkdrwof("d", grown, grown, errmes);
            if (failed(errmes)) return;
        }
        // Each open call has its own name, running type and argument count, so a call inside an
        // argument does not disturb the outer one.
        ++tpfskkdrwof;
        fnskkdrwof(tpfskkdrwof) = to_fixed<12>(name);
        fnvtskkdrwof(tpfskkdrwof) = ' ';
        fnnaskkdrwof(tpfskkdrwof) = 0;
        state = 6;
        return;
    }
    if (state != 6 && state != 7 && state != 8) return stop(routine, errmes, "E-Unexpected state");
    if (tktp != "op") {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "STATE=", num(state),
                               ", TKTP=", q(vt::trim_right(tktp)));
        return stop(routine, errmes, "E-Expected operator");
    }
    if (state == 7 && tkop == "BFARG") {
        // push_operator leaves the length at 0, so the records are put on oesk and counted right
        // after it. The argument then stands above this marker like a bracketed expression.
        if (!push_operator("BFARG", errmes)) return;
        const std::vector<tkrec> r = encode("op", tkopin, errmes);
        if (failed(errmes) || !ensure_oesk(std::int64_t{tpoesk} + static_cast<std::int64_t>(r.size()), errmes)) return;
        std::copy(r.begin(), r.end(), oesk.vec().begin() + tpoesk);
        tpoesk += static_cast<std::int32_t>(r.size());
        oelsk(tpopsk) = static_cast<std::int32_t>(r.size());
        // The argument begins as any value does, so it may itself start with a function name.
        state = 1;
        return;
    }
    if (state == 6 && tkop == "(") {
        if (tpvtsk < 1) return stop(routine, errmes, "E-Expected TPVTSK at least 1");
        const std::vector<tkrec> r = encode("op", "(", errmes);
        if (failed(errmes) || !put_vesk(tpvesk + 1, r, errmes)) return;
        tpvesk += static_cast<std::int32_t>(r.size());
        // The bracket becomes part of the call's own value, so tpvesk and the length must grow by
        // the same amount.
        velsk(tpvtsk) += static_cast<std::int32_t>(r.size());
        state = 7;
        return;
    }
    if (state == 8 && (tkop == "," || tkop == ")")) {
        // The call and its argument are two values here, with the call directly below.
        if (tpvtsk < 2) return stop(routine, errmes, "E-Expected TPVTSK at least 2");
        const std::vector<tkrec> r = encode("op", tkop, errmes);
        if (failed(errmes) || !put_vesk(tpvesk + 1, r, errmes)) return;
        const auto n = static_cast<std::int32_t>(r.size());
        // Read before the pop below, as the type of the argument decides the type of the call.
        const char arg = vtsk(tpvtsk);
        // The records of the argument already follow those of the call, so only the lengths are
        // joined: a call of 2 records, an argument of 4 and a separator of 1 make 7.
        velsk(tpvtsk - 1) += velsk(tpvtsk) + n;
        --tpvtsk;
        tpvesk += n;
        std::string name;
        if (useintvt) {
            // After the join this is the record of the function name: with tpvesk = 12 and a
            // length of 7 it is 6.
            const std::int32_t first = tpvesk - velsk(tpvtsk) + 1;
            std::int32_t next = 0, tkint = 0, tkos = 0, lc = 0;
            std::string tp(2, ' '), op(6, ' '), text(80, ' ');
            kdnxpt(0, mmvesk, vesk, first, tpvesk, next, tp, tkint, op, tkos, text, lc, errmes);
            if (failed(errmes)) return;
            if (tp != "fn") return stop(routine, errmes, "E-Expect \"fn\" but found: " + tp);
            name = text.substr(0, static_cast<std::size_t>(std::max(lc, 0)));
            const std::string stacked(trimmed(fnskkdrwof(tpfskkdrwof)));
            // The name at the start of the value must match the one on top of the function stack;
            // a difference means the two stacks no longer describe the same call. Both are
            // compared padded to 12 characters.
            if (!vt::equal_nocase(vt::pad(name, 12).substr(0, 12), vt::pad(stacked, 12))) {
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                       "\\\\n   FUNC=", q(vt::trim_right(name)), ", FUNC2=", q(stacked),
                                       ", tpfskKDRWOF=", num(tpfskkdrwof));
                return stop(routine, errmes, "E-FUNC and FUNC2 should be the same");
            }
            name = std::string(vt::trim_right(name));
            std::string replacement;
            if (name == "MAX" || name == "MIN") {
                ++fnnaskkdrwof(tpfskkdrwof);
                char& run = fnvtskkdrwof(tpfskkdrwof);
                // The first argument sets the type, and each later one keeps 'i' only if both are
                // 'i': i, i, r ends as 'r'.
                run = fnnaskkdrwof(tpfskkdrwof) == 1 ? arg : (run == 'i' && arg == 'i' ? 'i' : 'r');
                vtsk(tpvtsk) = run;
                // Only at the ")" is it known that all arguments were integers. MAX then becomes
                // IMX and MIN becomes IMN; a call with one argument keeps its name.
                if (tkop == ")" && fnnaskkdrwof(tpfskkdrwof) > 1 && run == 'i') replacement = std::string("IM") + name[2];
            }
            if (tkop == ")") {
                // These three give an integer whatever the type of the argument.
                if (name == "ROUND" || name == "TRUNC0" || name == "TRUNCB") vtsk(tpvtsk) = 'i';
                if (name == "ABS" && arg == 'i') replacement = "IAB";
            }
            if (!replacement.empty()) {
                const std::vector<tkrec> rr = encode("fn", replacement, errmes);
                // The new name is written over the first record of the call, so it must fit into
                // one; the records behind it stay where they are.
                if (rr.size() != 1) return stop(routine, errmes, "E-Expect NREC=1");
                vesk(first) = rr[0];
            }
        }
        // The function entry stays on its stack, so the count and running type carry over to the
        // next argument.
        if (tkop == ",") {
            state = 7;
            return;
        }
        // Saved before the default 'r' overwrites it; integer results are put back from it below.
        const char kept = vtsk(tpvtsk);
        vtsk(tpvtsk) = 'r';
        if (useintvt && ((name == "ROUND" || name == "TRUNC0" || name == "TRUNCB") ||
                         ((name == "ABS" || name == "MAX" || name == "MIN") && kept == 'i')))
            vtsk(tpvtsk) = kept;
        // A finished call is closed by its own brackets, so it needs no more of them in products
        // or sums.
        ecsk(tpvtsk) = 't';
        if (tpfskkdrwof <= 0) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n  tpfskKDRWOF=", num(tpfskkdrwof));
            return stop(routine, errmes, "E-Expect tpfskKDRWOF>0 at end of a function");
        }
        --tpfskkdrwof;
        // The call is complete and now stands on the stacks as one ordinary value.
        state = 2;
        return;
    }
    // Reached when the operator does not fit the state, such as a "," in state 7; both are printed
    // before the stop.
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "STATE=", num(state), ", TKOP=", q(tkop));
    stop(routine, errmes, "E-Unexpected operator for this state");
}
