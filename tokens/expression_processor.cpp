// The expression processor's driver: set-up, the token loop over the states, the operator loop
// and the end of the statement.
#include "tokens/expression_processor.hpp"

#include <algorithm>
#include <vector>

#include "extrastatements/kdsdec.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/system_sets.hpp"
#include "sets/subset_relation.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "tokens/expr_common.hpp"
#include "tokens/statement_render.hpp"

using namespace kdstack;
using expr_common::failed;
using expr_common::op_text;
using expr_common::stop;

namespace expr_records {
// Callers pass the total number of records vesk must hold, not the increase, and call it before
// they take iterators into vesk.
bool ensure_vesk(std::int64_t n, std::string& errmes);
// The position to is exclusive: callers pass the position after the last record they want.
bool store_records(std::int32_t unit, std::int32_t from, std::int32_t to, std::vector<tkrec>& out,
                   std::string& errmes);
// Used in two ways: operand() pushes with length 0 and sets velsk once the records are in place,
// while the set after IN is pushed with its final length because its records are already on vesk.
bool push_value(char type, std::int32_t len, char ec, std::string& errmes);
bool push_operator(std::string_view op, std::string& errmes);
}  // namespace expr_records

namespace {

constexpr std::string_view routine = "KDRWOV2";
constexpr std::int32_t search_stack_size = 10000;
constexpr std::int32_t call_stack_size = 100;

std::string num(std::int32_t n) { return m_str::str_from_int(n).chars(); }

std::int64_t k_igpostsim_size() { return kdkxcom1::igpostsim.size(); }

bool one_of(std::string_view s, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// One run of the processor over one statement.
class processor {
public:
    // Holds references to the caller's arguments, tables and message, so these must outlive the
    // run. The remaining members start fresh with each object, but the kdstack stacks are shared
    // and are reset in set_up().
    processor(kdrwov2_args& a, const statement_tables& tb, std::string& errmes) : a_(a), tb_(tb), e_(errmes) {}
    void run();

private:
    bool set_up();
    bool token();  // false: the run is over (end of statement, early return or stop)
    bool begin_marker();
    bool quantifiers();
    bool operand();
    bool operator_expected();
    bool apply(std::string_view topop);
    bool after_end_marker(std::string_view tkop);
    bool end_of_statement();
    bool ras_matrix();
    // Pushes the records stpos_..nxtpos_-1 on vesk (read before anything is written).
    bool push_records();
    bool push_operator_with_records(std::string_view op);
    bool push_index(std::int32_t pos, std::int32_t index, std::int32_t set);
    bool push_mode(char letter);
    bool push_function_name(std::string_view name);
    bool function_closed();
    // argument set checks and set-mapping requests
    std::int32_t set_of_index(std::int32_t index, bool for_pos);
    bool fits(std::int32_t actual, std::int32_t expected, bool& ok);
    bool narrowed(std::int32_t actual, std::int32_t expected, std::int32_t index, bool& accepted);
    bool check_arguments();
    bool check_pos();
    bool mapping_wanted(std::string_view kind, std::int32_t dom, std::int32_t codom, std::string_view failure);
    std::int32_t first_set_before_in(std::int32_t index);
    bool push_pair(std::int32_t index, std::int32_t set);
    bool membership_opened(std::int32_t set);
    bool membership_closed();
    void render_current_token(std::string_view heading);
    std::string set_name(std::int32_t set) const;

    kdrwov2_args& a_;
    const statement_tables& tb_;
    std::string& e_;
    token_context t_{100, 24};
    std::string tktp_;
    // What the next token may be: -1 begin marker, 0 quantifier, 1 operand, 2 operator, 16 BCOND,
    // 26 IN, 27 the set after IN. In 6, 7 and 8 the token goes to kdrwof, which is handed state_
    // as well.
    std::int32_t state_ = -1;
    // The state in which the previous token was read. It lets operand() see that a BCOND came just
    // before (16) and operator_expected() that a set after IN did (27); state_ alone has moved on
    // by then.
    std::int32_t pstate_ = -1;
    std::int32_t last_state_ = -1;
    // The current token occupies records stpos_ to nxtpos_ - 1 of the input.
    std::int32_t stpos_ = 0;
    std::int32_t nxtpos_ = 0;
    bool iseq_ = false, isfm_ = false, isud_ = false, isbs_ = false, issm_ = false;
    // quantifiers() raises lhsnxt_ for statements with a left-hand side. Once that operand is
    // pushed the flag passes to assnxt_, which makes := the one operator accepted next.
    bool lhsnxt_ = false, assnxt_ = false;
    // neall_ counts the EALL markers and has to equal nquant at the end. localtpinsk_ is the
    // highest index slot in use; slots up to inskip belong to the caller.
    std::int32_t neall_ = 0, nvsum_ = 0, localtpinsk_ = 0;
    bool first_eall_ = false;
    // Records written above veskip when the first EALL, or failing that the end marker, arrives.
    // It gives anxend at the end of the statement.
    std::int32_t body_length_ = 0;
    // Position on vesk of the first record of an "ie" token, kept until the set after IN arrives
    // so that the three tokens can be measured as one value.
    std::int32_t iepos_ = 0;
    std::int32_t iins_indexno_ = 0;
    bool ignorepostsimss_ = true;
    // Running counts for the error search, each compared with the ordinal the caller asks for.
    std::int32_t thisdivno_ = 0, thispowerno_ = 0, thislog10no_ = 0, thislogeno_ = 0, thissqrtno_ = 0,
                 thislognormalno_ = 0, thiscumlognormalno_ = 0;
    // token() returns false for success, failure and early return alike; this flag marks the
    // statement as completed.
    bool finished_ = false;
};

// Checks the request before it touches the stacks, then resets the tops that the run relies on. On
// false the message is set and run() does nothing more.
bool processor::set_up() {
    // 1.-3. caller, action, results
    if (a_.caller != "keldo" && a_.caller != "kxqr") {
        stop(routine, e_, "E-unexpected caller: " + std::string(a_.caller));
        return false;
    }
    if (a_.checkargsareasexpected && a_.caller != "keldo") {
        stop(routine, e_, "E-Expect IsKELDO true when CheckForNewMFActions is true");
        return false;
    }
    if (a_.checkfixaction != "check" && a_.checkfixaction != "fix") {
        stop(routine, e_, "E-Unexpected CheckFixACTION:" + std::string(a_.checkfixaction));
        return false;
    }
    kdrw::arefixing = a_.checkfixaction == "fix";
    a_.errorexpend = a_.lenerrorexp1 = a_.lenerrorexp2 = 0;
    // 4. the error search has stacks of its own; a second report in a run finds them allocated
    if (a_.findaritherrorexp) {
        a_.errorfound = false;
        if (!one_of(a_.aritherrortype, {"clogn", "divz", "log10", "loge", "logn", "power", "sqrt"})) {
            stop(routine, e_, "E-Unexpected ArithErrorType: " + std::string(a_.aritherrortype));
            return false;
        }
        using alloc = void (*)(std::string_view, std::int32_t, std::int32_t, std::string&);
        const std::pair<const vt_tables::column_base*, alloc> groups[] = {
            {&opsk, &kdaopk}, {&vtsk, &kdavtk}, {&mosk, &kdamok}, {&innisk, &kdaink}, {&oesk, &kdaoek},
            {&kdqrim::fnsk, &kdqrim::kdafsk}};
        for (const auto& [group, allocate] : groups) {
            if (group->allocated()) continue;
            allocate("p", search_stack_size, search_stack_size, e_);
            if (failed(e_)) return false;
        }
        // Names left by a search that stopped inside a call would otherwise be taken for calls of
        // this run.
        kdqrim::tpfsk = 0;
    }
    // 5. the function stacks of the call handler
    kdqrim::tpfskkdrwof = 0;
    if (!kdqrim::fnskkdrwof.allocated()) {
        kdqrim::kdafskkdrwof("p", call_stack_size, call_stack_size, e_);
        if (failed(e_)) return false;
    }
    ignorepostsimss_ = true;
    // A group number of 0 or less means no group: the lookup is skipped and the flag stays true.
    if (a_.igno > 0) {
        if (a_.igno > k_igpostsim_size()) {
            stop(routine, e_, "E-Instruction group " + std::to_string(a_.igno) + " outside 1.." + std::to_string(k_igpostsim_size()));
            return false;
        }
        ignorepostsimss_ = kdkxcom1::igpostsim(a_.igno) == 'n';
    }
    tpncsk = 0;
    // New indexes go above the caller's inskip entries, which this run leaves in place.
    localtpinsk_ = a_.inskip;
    // 6. the statement kind
    const std::string_view k = a_.igtype.substr(0, 2);
    // "eq" is accepted for keldo, "bs" and "sm" for kxqr, "ud" and "fm" for both. For kxqr an
    // unknown kind sets no flag here and is turned down by begin_marker(), where no marker can
    // then match.
    const bool keldo = a_.caller == "keldo";
    if (keldo && k == "eq") iseq_ = true;
    else if (k == "ud") isud_ = true;
    else if (k == "fm") isfm_ = true;
    else if (!keldo && k == "bs") isbs_ = true;
    else if (!keldo && k == "sm") issm_ = true;
    else if (keldo) {
        stop(routine, e_, "E-Unexpected type:" + std::string(a_.igtype));
        return false;
    }
    // 7. start
    state_ = -1;
    // Output starts above the first veskip records, which stay as they are. When rdunit is 0 the
    // input is read from vesk too, so lowering this top would let output overwrite input.
    tpvesk = a_.veskip;
    tpvtsk = tpopsk = tpoesk = tpmosk = 0;
    nxtpos_ = a_.rdst;
    return true;
}

void processor::run() {
    if (!set_up()) return;
    while (token()) {
    }
    // An error search that found its operation, or a stop on isdvbz, ends with finished_ false.
    // Function calls may still be open at that point, so the balance test below must not run.
    if (failed(e_) || !finished_) return;
    // 11. return
    if (a_.findaritherrorexp || a_.isdvbz) return;
    if (kdqrim::tpfskkdrwof != 0) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n  tpfskKDRWOF=", num(kdqrim::tpfskkdrwof));
        stop(routine, e_, "E-Expect tpfskKDRWOF=0 at end of KDRWOV2");
    }
}

bool processor::token() {
    // last_state_ still holds the state of the previous token here. It is overwritten after the
    // read, so the two assignments cannot be swapped or merged.
    pstate_ = last_state_;
    stpos_ = nxtpos_;
    kdnxt3(a_.caller, a_.rdunit, mmvesk, vesk, stpos_, a_.rdend, t_, "DSTMAP local to KDRWOV", tb_, e_);
    if (failed(e_)) return false;
    nxtpos_ = t_.nxtpos;
    tktp_ = t_.tktp;
    // Without useintvt a constant is handled like a coefficient, so the "rc" branches in operand()
    // see a token only when integer types are tracked.
    if (tktp_ == "rc" && !a_.useintvt) tktp_ = "rv";
    last_state_ = state_;
    switch (state_) {
        case -1: return begin_marker();
        case 0: return quantifiers();
        case 1: return operand();
        case 2: return operator_expected();
        case 6:
        case 7:
            kdrwof(state_, tktp_, t_.tkop, t_.chr, t_.lchar, a_.useintvt, e_);
            return !failed(e_);
        case 8:
            // The search has to look before kdrwof handles the closing parenthesis, while the
            // argument is still the top value and velsk gives its length.
            if (tktp_ == "op" && op_text(t_.tkop) == ")" && a_.findaritherrorexp && !function_closed()) return false;
            kdrwof(state_, tktp_, t_.tkop, t_.chr, t_.lchar, a_.useintvt, e_);
            return !failed(e_);
        case 16:
            if (tktp_ != "op" || op_text(t_.tkop) != "BCOND") {
                stop(routine, e_, "E-Expected BCOND");
                return false;
            }
            // The 'c' goes on top of the letter of the construct that owns the condition, for
            // example e c for a BCE. ECOND reads both to decide where to continue.
            if (!push_operator_with_records("BCOND") || !push_mode('c')) return false;
            state_ = 1;
            return true;
        case 26:
            if (tktp_ != "op" || op_text(t_.tkop) != "IN") {
                stop(routine, e_, "E-Expected IN");
                return false;
            }
            if (!push_records()) return false;
            // With the 'c' of BCOND on top, the entry below it must be the 'e' of a BCE. Two
            // entries are therefore needed before tpmosk - 1 can be read.
            if (tpmosk <= 1) {
                stop(routine, e_, "E-Unexpected TPMOSK");
                return false;
            }
            if (mosk(tpmosk - 1) != 'e') {
                stop(routine, e_, "E-Expect e on MOSK");
                return false;
            }
            // The capital marks this BCE as a set-membership test, so that its ECE knows that an
            // index has to get its former set back.
            mosk(tpmosk - 1) = 'E';
            state_ = 27;
            return true;
        case 27:
            if (tktp_ != "st") {
                stop(routine, e_, "E-Expected set");
                return false;
            }
            // Index, IN and set form a single value of type 'l'. If the index started at iepos_ 41
            // and the set ends at tpvesk 46, the length is 46 - 41 + 1 = 6.
            if (!push_records() || !expr_records::push_value('l', tpvesk - iepos_ + 1, 's', e_)) return false;
            state_ = 2;
            return !a_.checkargsareasexpected || membership_opened(t_.tkint);
        default:
            stop(routine, e_, "E-Unexpected state");
            return false;
    }
}

bool processor::begin_marker() {
    if (tktp_ != "op") {
        stop(routine, e_, "E-BEQ operator expected", termination::user_err_id);
        return false;
    }
    const std::string_view op = op_text(t_.tkop);
    // Kinds "bs" and "sm" open with BEQ, just as "eq" does; only "ud" and "fm" have markers of
    // their own.
    const bool ok = (iseq_ && op == "BEQ") || (isud_ && op == "BUD") || (isfm_ && op == "BFM") ||
                    ((isbs_ || issm_) && op == "BEQ");
    if (!ok) {
        stop(routine, e_, "E-Begin operator expected. TKOP=" + t_.tkop);
        return false;
    }
    // The marker becomes the bottom of the operator stack. Its precedence of 150 is the highest in
    // the table, so the loop in operator_expected() comes to rest on it.
    if (!push_operator_with_records(op)) return false;
    state_ = 0;
    neall_ = nvsum_ = 0;
    first_eall_ = false;
    a_.nquant = 0;
    a_.anxst = a_.veskip + 1;
    return true;
}

bool processor::quantifiers() {
    if (tktp_ == "op" && op_text(t_.tkop) == "ALL") {
        if (!push_operator_with_records("ALL")) return false;
        ++a_.nquant;
        // Quantifier n takes slot inskip + n: with inskip 2, the second ALL goes to slot 4.
        localtpinsk_ = a_.inskip + a_.nquant;
        if (!push_index(localtpinsk_, t_.tkindn, t_.tksetn)) return false;
        if (t_.tkcond) {
            if (!(isfm_ || isud_)) {
                stop(routine, e_, "E-ALL condition not allowed in eq/bs");
                return false;
            }
            // The 'a' tells ECOND that the condition belonged to a quantifier, so that it returns
            // to state 0, where another ALL may follow.
            if (!push_mode('a')) return false;
            state_ = 16;
        }
        return true;
    }
    // A token other than ALL has been read too early. Moving back to its start makes the next call
    // read it again, this time as an operand.
    nxtpos_ = stpos_;
    state_ = 1;
    if (isbs_ || isfm_ || isud_) lhsnxt_ = true;
    return true;
}

bool processor::operand() {
    if (lhsnxt_) {
        if ((isfm_ || isud_) && tktp_ != "rv") {
            stop(routine, e_, "E-Expected LHS of update/formula");
            return false;
        }
        if (isbs_ && tktp_ != "vv") {
            stop(routine, e_, "E-Expected LHS of backsolve");
            return false;
        }
    }
    if (tktp_ == "op") {
        const std::string_view op = op_text(t_.tkop);
        // These are the operators that may start an operand: openers, unary signs and NOT. A
        // binary operator here means that an operand was expected.
        if (!one_of(op, {"(", "BCE", "MAXS", "MINS", "NOT", "RN", "RP", "RPROD", "RSUM", "VN", "VP", "VSUM"})) {
            stop(routine, e_, "E-Invalid operator for state 1: " + t_.tkop, termination::user_err_id);
            return false;
        }
        if (!push_operator_with_records(op)) return false;
        // Only constructs with a closing marker of their own or a possible condition get a letter;
        // parentheses, unary signs and NOT leave mosk alone.
        char letter = ' ';
        if (op == "BCE") letter = 'e';
        else if (op == "MAXS") letter = 'x';
        else if (op == "MINS") letter = 'n';
        else if (op == "RPROD") letter = 'p';
        else if (op == "RSUM" || op == "VSUM") letter = 's';
        if (letter != ' ') {
            if (!push_mode(letter)) return false;
            if (t_.tkcond) state_ = 16;
        }
        if (op == "VSUM") {
            ++nvsum_;
            const std::int32_t inpos = a_.inskip + a_.nquant + nvsum_;
            std::int32_t pos = 0;
            // Looks through the slots in front of inpos for the same index. With inskip 0, two
            // quantifiers and the first VSUM, inpos is 3 and slots 1 and 2 are searched. A
            // repeated index would make the lookup by index number ambiguous, so the run stops.
            for (std::int32_t k = a_.inskip + 1; k <= a_.inskip + a_.nquant + nvsum_ - 1 && pos == 0; ++k)
                if (innisk(k) == t_.tkindn) pos = k;
            if (pos > 0) {
                using vt_output::vt_to_out_n;
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n INSKIP=", num(a_.inskip),
                            ", TKINDN=", num(t_.tkindn));
                vt_to_out_n(vt_output::out_mode::terminal, 0, "TKSETN=", num(t_.tksetn),
                            ", NVSUM=", num(nvsum_));
                vt_to_out_n(vt_output::out_mode::terminal, 0, "NQUANT=", num(a_.nquant), ", POS=", num(pos));
                vt_to_out_n(vt_output::out_mode::terminal, 0, "INPOS=", num(inpos));
                for (std::int32_t i = 1; i <= inpos - 1; ++i) {
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "INNISK(", num(i), ")=", num(innisk(i)));
                    const std::int32_t s = stnisk(i);
                    const std::string name = s >= 1 && s <= tb_.stnam->size() ? std::string(vt::trim_right((*tb_.stnam)(s))) : "";
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "STNISK(", num(i), ")=", num(s), " \"",
                                name, "\"");
                }
                stop(routine, e_, "E-VSUM Index TKINDN is already on index stack");
                return false;
            }
            ++localtpinsk_;
            if (!push_index(localtpinsk_, t_.tkindn, t_.tksetn)) return false;
        } else if (a_.checkargsareasexpected && one_of(op, {"RSUM", "RPROD", "MAXS", "MINS"})) {
            ++localtpinsk_;
            if (!push_index(localtpinsk_, t_.tkindn, t_.tksetn)) return false;
        }
        return true;
    }
    if (tktp_ == "rv" || tktp_ == "vv" || tktp_ == "rc" || tktp_ == "$p") {
        char type = 'r';
        if (tktp_ == "rv") {
            if (a_.useintvt && t_.tkint > 0 && (*tb_.cstp)(t_.tkint) == 'i') type = 'i';
        } else if (tktp_ == "$p") {
            if (a_.useintvt) type = 'i';
        } else if (tktp_ == "rc") {
            // A decimal point among the first lchar characters makes the constant real: "12" gives
            // 'i' and "12." gives 'r'.
            type = t_.chr.substr(0, static_cast<std::size_t>(std::max(t_.lchar, 0))).find('.') == std::string::npos ? 'i' : 'r';
        } else {
            // Variable numbers count from 1 and vkeep from 0, so the test comes before the
            // subtraction below.
            if (t_.tkint < 1 || t_.tkint > static_cast<std::int32_t>(a_.vkeep.size())) {
                stop(routine, e_,
                     "E-Variable number " + std::to_string(t_.tkint) + " of the token at record " +
                         std::to_string(stpos_) + " outside 1.." + std::to_string(a_.vkeep.size()));
                return false;
            }
            const char keep = a_.vkeep[static_cast<std::size_t>(t_.tkint - 1)];
            // The letter depends on the statement as well as on vkeep. A 'k' variable is 'v' in eq
            // and sm and 'r' elsewhere; an 'o' variable is 'z' in eq, '0' in bs and ud, and 'r'
            // otherwise.
            if (keep == 'k') type = (iseq_ || issm_) ? 'v' : 'r';
            else if (keep == 'o') type = iseq_ ? 'z' : (isbs_ || isud_) ? '0' : 'r';
            else {
                stop(routine, e_, std::string("E-unexpected keep character:") + keep);
                return false;
            }
        }
        if (!expr_records::push_value(type, 0, 't', e_)) return false;
        if (a_.checkargsareasexpected && !(tktp_ == "$p" ? check_pos() : check_arguments())) return false;
        // Types 'z' and '0' stand for themselves: nothing is written to vesk and the length stays
        // at the 0 given to push_value. The others get their length once the records are in place.
        if (type != 'z' && type != '0') {
            if (!push_records()) return false;
            velsk(tpvtsk) = nxtpos_ - stpos_;
        }
        if (lhsnxt_ && (isbs_ || isfm_ || isud_)) {
            assnxt_ = true;
            lhsnxt_ = false;
        }
        state_ = 2;
        return true;
    }
    if (tktp_ == "fn") {
        const std::string name = t_.chr.substr(0, static_cast<std::size_t>(std::clamp<std::int32_t>(t_.lchar, 0, 24)));
        // Kept for function_closed(), which sees just the parenthesis and needs the name of the
        // call it ends.
        if (a_.findaritherrorexp && !push_function_name(name)) return false;
        if (vt::trim_right(name) == "RAS_MATRIX") return ras_matrix();
        kdrwof(state_, tktp_, t_.tkop, t_.chr, t_.lchar, a_.useintvt, e_);
        return !failed(e_);
    }
    if (tktp_ == "ie") {
        // An index test must be the first thing after BCOND, and the construct below the 'c' must
        // be a BCE. Sums, products and quantifiers therefore cannot have an IN condition.
        if (!(pstate_ == 16 && tpmosk >= 2 && mosk(tpmosk - 1) == 'e')) {
            stop(routine, e_, "E-IE not allowed here");
            return false;
        }
        // Taken before the records are pushed, so it points at the first of them.
        iepos_ = tpvesk + 1;
        if (!push_records()) return false;
        if (t_.kind(1) != 'i') {
            stop(routine, e_, "E-Expect index here");
            return false;
        }
        iins_indexno_ = t_.ieint[0];
        state_ = 26;
        return true;
    }
    stop(routine, e_, "E-Invalid token type", termination::user_err_id);
    return false;
}

bool processor::operator_expected() {
    if (tktp_ != "op") {
        stop(routine, e_, "E-Expected OP in state 2");
        return false;
    }
    const std::string tkop = t_.tkop;
    const std::string_view op = op_text(tkop);
    // The set after IN ends the whole condition, so a membership test cannot be joined to another
    // one with AND or OR.
    if (pstate_ == 27 && op != "ECOND") {
        stop(routine, e_, "E-Expect ECOND");
        return false;
    }
    if ((isbs_ || isfm_ || isud_) && assnxt_) {
        if (op != ":=") {
            stop(routine, e_, "E-Expected :=");
            return false;
        }
        assnxt_ = false;
    }
    // Must be tested for failure before the loop: the 0 that comes with an error would look like a
    // very tight operator.
    const std::int32_t incoming = kdprec(tkop, e_);
    if (failed(e_)) return false;
    // Applies stacked operators that bind at least as tightly as the incoming one. In a*b+c the R+
    // (70) meets * (40), so a*b is done first; in a+b*c the * finds R+ and waits. Equal numbers
    // are applied as well, which makes a^b^c mean (a^b)^c.
    for (;;) {
        if (tpopsk < 1) {
            stop(routine, e_, "E- No operators in stack", termination::user_err_id);
            return false;
        }
        const std::string topop(trimmed(opsk(tpopsk)));
        const std::int32_t stacked = kdprec(topop, e_);
        if (failed(e_)) return false;
        if (incoming < stacked) break;
        if (!apply(topop)) return false;
    }
    if (op == ")" || op == "EALL" || one_of(op, {"EEQ", "EFM", "EUD", "EBS"}) ||
        one_of(op, {"ECE", "ECOND", "EPROD", "EMAXS", "EMINS", "ESUM", "EFARG"})) {
        // the body length: before the first EALL, or before the end marker without quantifiers
        if (op == "EALL") {
            // Pending operators have been applied by now, so everything above veskip is the body.
            // It is measured before kdrwoe handles the marker, and later EALL markers leave it
            // alone.
            if (!first_eall_) body_length_ = tpvesk - a_.veskip;
            first_eall_ = true;
            ++neall_;
        } else if (one_of(op, {"EEQ", "EFM", "EUD", "EBS"}) && !first_eall_) {
            body_length_ = tpvesk - a_.veskip;
        }
        // The opener is looked at before kdrwoe is called, while it is still the top of opsk. ESUM
        // closes both RSUM and VSUM, and only the latter was counted in nvsum_.
        const bool closes_vsum = op == "ESUM" && tpopsk >= 1 && trimmed(opsk(tpopsk)) == "VSUM";
        if (closes_vsum) --nvsum_;
        const std::string topop(trimmed(opsk(tpopsk)));
        kdrwoe(topop, tkop, a_.rdunit, stpos_, nxtpos_, a_.anxst, a_.useintvt, e_);
        if (failed(e_)) return false;
        if (one_of(op, {"EEQ", "EFM", "EUD", "EBS"})) return end_of_statement();
        // A closing marker is not stacked. Unless after_end_marker() changes it, state_ stays 2,
        // so that a ) can be followed by another operator.
        return after_end_marker(op) && !failed(e_);
    }
    // Any other operator waits on the stack until its right operand is complete.
    if (!push_operator_with_records(op)) return false;
    state_ = 1;
    return true;
}

// Applies the stacked operator; counts the operations the error search looks for.
bool processor::apply(std::string_view topop) {
    if (one_of(topop, {"*", "/", ":=", "AND", "EQ", "GE", "GT", "LE", "LT", "NE", "OR", "R+", "R-", "SM", "V+", "V-", "^"})) {
        // Operations are counted in the order in which they are applied, not as written: in
        // a/(b/c) the division b/c is number 1. The caller's ordinals have to follow the same
        // count.
        if (a_.findaritherrorexp) {
            bool found = false;
            if (a_.aritherrortype == "divz" && topop == "/") found = ++thisdivno_ == a_.errordivno;
            if (a_.aritherrortype == "power" && topop == "^") found = ++thispowerno_ == a_.errorpowerno;
            if (found) {
                a_.errorfound = true;
                // Both operands are still the top two values. With tpvesk 50 and lengths 8 and 5,
                // the right one is records 46..50 and the left one 38..45. The false returned here
                // carries no message; errorfound reports the hit.
                a_.errorexpend = tpvesk;
                a_.lenerrorexp1 = velsk(tpvtsk - 1);
                a_.lenerrorexp2 = velsk(tpvtsk);
                return false;
            }
        }
        kdrwob(topop, a_.dzfat, a_.isdvbz, a_.useintvt, e_);
        // Once kdrwob has set isdvbz the run ends without an error message, and the caller reads
        // the flag.
        return !failed(e_) && !a_.isdvbz;
    }
    if (one_of(topop, {"NOT", "RN", "RP", "VN", "VP"})) {
        kdrwou(topop, a_.useintvt, e_);
        return !failed(e_);
    }
    // Reached when an opener is forced off the stack. In "(a+b" followed by EEQ, the marker's 140
    // is not below the 102 of the parenthesis, so the unclosed ( ends up here.
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n [TOPOP=\"", std::string(topop), "\"]");
    stop(routine, e_, "E-Invalid use of an operation", termination::user_err_id);
    return false;
}

// Each closing marker must find the letter its opener pushed, which catches constructs that
// overlap. The cases also pick the next state where it is not 2.
bool processor::after_end_marker(std::string_view op) {
    auto bad_mode = [this] {
        stop(routine, e_, "E-Expect s/e/p/x/n on MOSK");
        return false;
    };
    if (op == "ECE") {
        if (tpmosk < 1 || (mosk(tpmosk) != 'e' && mosk(tpmosk) != 'E')) return bad_mode();
        const bool membership = mosk(tpmosk) == 'E';
        --tpmosk;
        // The former set is restored under the same conditions under which membership_opened()
        // saved it, so the pairs on ncsk stay balanced.
        return !(membership && a_.checkargsareasexpected) || membership_closed();
    }
    if (op == "EPROD" || op == "EMAXS" || op == "EMINS") {
        const char want = op == "EPROD" ? 'p' : op == "EMAXS" ? 'x' : 'n';
        if (tpmosk < 1 || mosk(tpmosk) != want) return bad_mode();
        --tpmosk;
        // Gives back the index slot that operand() took for this product, maximum or minimum.
        if (a_.checkargsareasexpected) --localtpinsk_;
        return true;
    }
    if (op == "ESUM") {
        if (tpmosk < 1 || mosk(tpmosk) != 's') return bad_mode();
        --tpmosk;
        if (a_.checkargsareasexpected) --localtpinsk_;
        return true;
    }
    if (op == "ECOND") {
        if (tpmosk <= 1) {
            stop(routine, e_, "E-TPMOSK too small at ECOND");
            return false;
        }
        const char below = mosk(tpmosk - 1);
        // A quantifier is finished with its condition, so both letters go. In the other case only
        // the 'c' goes: the construct's own letter stays for its closing marker and the body is
        // read next.
        if (mosk(tpmosk) == 'c' && below == 'a') {
            tpmosk -= 2;
            state_ = 0;
            return true;
        }
        if (mosk(tpmosk) == 'c' && one_of(std::string_view(&below, 1), {"E", "e", "n", "p", "s", "x"})) {
            --tpmosk;
            state_ = 1;
            return true;
        }
        stop(routine, e_, "E-Expect 'c' and 's/a/e' on MOSK");
        return false;
    }
    // After an argument the next token is handed to kdrwof instead of being read as an ordinary
    // operator.
    if (op == "EFARG") state_ = 8;
    return true;
}

bool processor::end_of_statement() {
    // A complete statement leaves no operator, has one EALL for each quantifier, has used its
    // input up to rdend and has reduced to exactly one value.
    if (!(tpopsk == 0 && a_.nquant == neall_ && nxtpos_ == a_.rdend + 1 && tpvtsk == 1)) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "TPOPSK=", num(tpopsk),
                               ", TPVTSK=", num(tpvtsk));
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "NEALL=", num(neall_),
                               ", NQUANT=", num(a_.nquant));
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "NXTPOS=", num(nxtpos_),
                               ", RDEND=", num(a_.rdend));
        stop(routine, e_, "E-problem at EEQ");
        return false;
    }
    // The end is inclusive: with anxst 101 and a body of 37 records it is 137.
    a_.anxend = a_.anxst + body_length_ - 1;
    finished_ = true;
    return false;
}

// A RAS_MATRIX statement is carried over unchanged.
bool processor::ras_matrix() {
    std::vector<tkrec> recs;
    // The range is exclusive at its end, hence rdend + 1. The statement is collected in a separate
    // vector first, because vesk can be both source and target and may be resized in between.
    if (!expr_records::store_records(a_.rdunit, a_.rdst, a_.rdend + 1, recs, e_)) return false;
    const std::int64_t need = std::int64_t{a_.veskip} + static_cast<std::int64_t>(recs.size());
    if (!expr_records::ensure_vesk(need, e_)) return false;
    std::copy(recs.begin(), recs.end(), vesk.vec().begin() + a_.veskip);
    // Whatever this run had already put above veskip is replaced by the copy, so the top is set
    // outright rather than advanced.
    tpvesk = a_.anxend = static_cast<std::int32_t>(need);
    finished_ = true;
    return false;
}

bool processor::push_records() {
    const std::int32_t count = nxtpos_ - stpos_;
    // Applies when the token already lies in the filled part of vesk. Source and target cannot
    // overlap then, because the source ends at or below the top. With tpvesk 40, records 11..14 go
    // to 41..44.
    if (a_.rdunit == 0 && stpos_ >= 1 && nxtpos_ - 1 <= tpvesk && nxtpos_ - 1 <= vesk.size()) {
        // the records lie below the top: copied straight up
        if (!expr_records::ensure_vesk(std::int64_t{tpvesk} + count, e_)) return false;
        std::copy(vesk.vec().begin() + (stpos_ - 1), vesk.vec().begin() + (nxtpos_ - 1), vesk.vec().begin() + tpvesk);
        tpvesk += count;
        return true;
    }
    // Input from a unit, or records not wholly below the top, are gathered first and then
    // appended.
    std::vector<tkrec> recs;
    if (!expr_records::store_records(a_.rdunit, stpos_, nxtpos_, recs, e_)) return false;
    if (!expr_records::ensure_vesk(std::int64_t{tpvesk} + static_cast<std::int64_t>(recs.size()), e_)) return false;
    std::copy(recs.begin(), recs.end(), vesk.vec().begin() + tpvesk);
    tpvesk += static_cast<std::int32_t>(recs.size());
    return true;
}

bool processor::push_operator_with_records(std::string_view op) {
    // The operator goes first, because kdpsop files the record count under the current tpopsk.
    if (!expr_records::push_operator(op, e_)) return false;
    kdpsop(a_.rdunit, mmvesk, vesk, stpos_, nxtpos_, e_);
    return !failed(e_);
}

// Writes slot pos directly and does not move a top: callers raise localtpinsk_ themselves before
// calling.
bool processor::push_index(std::int32_t pos, std::int32_t index, std::int32_t set) {
    if (pos > mminsk) {
        kdaink("d", stack_size(2 * std::int64_t{pos}), pos, e_);
        if (failed(e_)) return false;
    }
    innisk(pos) = index;
    stnisk(pos) = set;
    return true;
}

bool processor::push_mode(char letter) {
    if (tpmosk >= mmmosk) {
        // Doubling alone would ask for 0 entries on an empty stack, so the size is at least tpmosk
        // + 1: 0 leads to 1 and 8 to 16.
        kdamok("d", stack_size(std::max<std::int64_t>(2 * std::int64_t{tpmosk}, tpmosk + 1)), tpmosk + 1, e_);
        if (failed(e_)) return false;
    }
    mosk(++tpmosk) = letter;
    return true;
}

bool processor::push_function_name(std::string_view name) {
    using namespace kdqrim;
    if (tpfsk >= mmfsk) {
        kdafsk("d", stack_size(2 * (std::int64_t{tpfsk} + 1)), tpfsk + 1, e_);
        if (failed(e_)) return false;
    }
    // Twelve characters are enough for the longest name function_closed() compares, CUMLOGNORMAL.
    // Nested calls stack up, so each ) meets the name of the innermost open call.
    fnsk(++tpfsk) = to_fixed<12>(name);
    return true;
}

// The ) that closes a call: counts the function the error search looks for.
bool processor::function_closed() {
    using namespace kdqrim;
    if (tpfsk < 1) {
        stop(routine, e_, "E-Expect TPFSK>=1");
        return false;
    }
    // Every closed call is popped, whether or not it is of the kind searched for, so that outer
    // calls still match their own parenthesis.
    const std::string_view name = trimmed(fnsk(tpfsk--));
    struct kind_entry {
        std::string_view kind, function;
        std::int32_t* counter;
        std::int32_t ordinal;
    };
    const kind_entry kinds[] = {{"log10", "LOG10", &thislog10no_, a_.errorlog10no},
                                {"loge", "LOGE", &thislogeno_, a_.errorlogeno},
                                {"sqrt", "SQRT", &thissqrtno_, a_.errorsqrtno},
                                {"logn", "LOGNORMAL", &thislognormalno_, a_.errorlognormalno},
                                {"clogn", "CUMLOGNORMAL", &thiscumlognormalno_, a_.errorcumlognormalno}};
    for (const kind_entry& k : kinds) {
        if (a_.aritherrortype != k.kind || name != k.function) continue;
        // Counting happens at the closing parenthesis, so inner calls come first: in
        // SQRT(a+SQRT(b)) the call on b is number 1. On a hit the top value is the expression
        // reported, and the first length is 0 because there is no second operand.
        if (++*k.counter == k.ordinal) {
            a_.errorfound = true;
            a_.errorexpend = tpvesk;
            a_.lenerrorexp2 = velsk(tpvtsk);
            a_.lenerrorexp1 = 0;
            return false;
        }
    }
    return true;
}


// ---- argument set checks and set-mapping requests ----------------------------------------------

std::string processor::set_name(std::int32_t set) const {
    if (set < 1 || set > tb_.stnam->size()) return "";
    return std::string(vt::trim_right((*tb_.stnam)(set)));
}

// The set over which an index ranges: the statement's index stack, else an enclosing LOOP.
std::int32_t processor::set_of_index(std::int32_t index, bool for_pos) {
    // Slots belonging to the caller, up to inskip, are not searched. The set returned is the
    // current one, which an enclosing IN may have replaced.
    for (std::int32_t p = a_.inskip + 1; p <= localtpinsk_; ++p)
        if (innisk(p) == index) return stnisk(p);
    bool isloop = false;
    std::int32_t indexnumber = 0, setnumber = 0;
    if (index >= 1 && index <= qrinc5::innam.size())
        kdkxcom1::indexisloopindex(qrinc5::innam(index), qrinc5::mmnin, qrinc5::innam, isloop, indexnumber, setnumber, e_);
    // The 0 returned with an error is not a set number, so callers test the message before using
    // the result.
    if (failed(e_)) return 0;
    if (isloop) return setnumber;
    stop(routine, e_, for_pos ? "E-Did not find index on index stack [$p]" : "E-Did not find index on stack [3]");
    return 0;
}

bool processor::fits(std::int32_t actual, std::int32_t expected, bool& ok) {
    namespace k = kdkxcom1;
    // The answer goes into ok; the return value is false only if the subset test itself failed.
    ok = actual == expected;
    if (ok) return true;
    const auto in_table = [](std::int32_t s) { return s >= 1 && s <= k::sttp.size() && s <= k::stelst.size() && s <= k::stistm.size(); };
    // Two sets with different numbers still match when both carry 'i' in sttp and stelst and share
    // the same stistm value.
    if (in_table(actual) && in_table(expected) && k::sttp(actual) == 'i' && k::sttp(expected) == 'i' &&
        k::stelst(actual) == 'i' && k::stelst(expected) == 'i' && k::stistm(actual) == k::stistm(expected)) {
        ok = true;
        return true;
    }
    std::int32_t level = 0;
    // The length of this scratch array has to agree with the 200 passed to kdsmis as its limit.
    vt::array1<std::int32_t> work(200, 0);
    kdsmis(actual, expected, ignorepostsimss_, k::mmnss, k::numss, k::ssltsn, k::ssbgsn, ok, level, 200,
           "MMLEV declared locally in KDRWOV2", 0, work, e_);
    return !failed(e_);
}

// A request for a set mapping: registered in the checking pass, marked as needed when code is
// generated (kind "t" for the generated program, "g" for the interpreting one).
bool processor::mapping_wanted(std::string_view kind, std::int32_t dom, std::int32_t codom, std::string_view failure) {
    // The two passes have to ask for the same mappings: the later one only looks up numbers, and a
    // mapping that was not registered before stops the run.
    if (!kdqrim::doingcode) {
        table::kdaddmf(kind, dom, codom, e_);
        return !failed(e_);
    }
    // Nothing needs marking for a kind of program that is not being generated.
    if (!(kind == "t" ? qrl1::kxprog : qrl1::quorin)) return true;
    bool found = false;
    std::int32_t mfno = 0;
    kdkxcom1::findmfnumber(dom, codom, kind, found, mfno, e_);
    if (failed(e_)) return false;
    if (found && mfno >= 1 && mfno <= kdkxcom1::mfneededhere.size()) {
        kdkxcom1::mfneededhere(mfno) = 'y';
        return true;
    }
    if (kind == "g")
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "IINS_FirstSetNo=", num(dom), " \"",
                               set_name(dom), "\", ThisSetNo=", num(codom), " \"", set_name(codom), "\"");
    stop(routine, e_, failure);
    return false;
}

// The set of the index before its outermost IN: the first pair of the index on ncsk.
std::int32_t processor::first_set_before_in(std::int32_t index) {
    // Pairs start at odd positions. With ncsk holding 7, 12, 7, 15 the answer for index 7 is 12,
    // the set it had before the outer IN; 0 means that the index has no pair.
    for (std::int32_t p = 1; p + 1 <= tpncsk; p += 2)
        if (ncsk(p) == index) return ncsk(p + 1);
    return 0;
}

bool processor::narrowed(std::int32_t actual, std::int32_t expected, std::int32_t index, bool& accepted) {
    // The return value only says whether the run may go on; accepted carries the answer. With no
    // IN condition open it stays false, and check_arguments() then reports the argument.
    accepted = false;
    // Steps down over the set half of each pair, newest first, and stops at the first set that
    // fits.
    for (std::int32_t p = tpncsk; p >= 2 && !accepted; p -= 2) {
        const std::int32_t s = ncsk(p);
        bool ok = false;
        if (!fits(s, expected, ok)) return false;
        if (!ok) continue;
        accepted = true;
        if (!a_.checkargsareasexpected) return true;
        if (!mapping_wanted("t", actual, s, "E-Did not find matching mf action [1]")) return false;
        const std::int32_t f = first_set_before_in(index);
        if (f == 0) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\n IEINT(KARG)=", num(index));
            for (std::int32_t k = 1; k <= tpncsk; ++k)
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "NCSK(", num(k), ")=", num(ncsk(k)));
            stop(routine, e_, "E-Did not find IINS_FirstSetNo [1]");
            return false;
        }
        if (!mapping_wanted("g", f, s, "E-Did not find matching mf action [2]")) return false;
    }
    return true;
}

void processor::render_current_token(std::string_view heading) {
    // The text is printed for keldo alone; the error that follows is raised for either caller.
    if (a_.caller != "keldo") return;
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, std::string(heading));
    kdcndm2(a_.caller, a_.rdunit, mmvesk, vesk, stpos_, nxtpos_ - 1, "TER", 0, tb_, e_);
}

bool processor::check_arguments() {
    namespace k = kdkxcom1;
    const bool coefficient = tktp_ == "rv";
    // Items without a number, and variables beyond numvc, have no declared argument sets here and
    // pass unchecked.
    if (coefficient ? t_.tkint <= 0 : (t_.tkint <= 0 || t_.tkint > k::numvc)) return true;
    const std::int32_t item = t_.tkint;
    const vt::array1<std::int32_t>& starts = coefficient ? k::csstnp : k::vcstnp;
    const vt::array1<std::int32_t>& declared = coefficient ? qrinc1::csstn : qrinc1::vcstn;
    if (item > starts.size()) return expr_common::row_ok(routine, "Item", stpos_, item, starts.size(), e_);
    std::int32_t m0 = 0;
    for (std::int32_t karg = 1; karg <= t_.tkvnie; ++karg) {
        const std::int32_t q = t_.nstmap[static_cast<std::size_t>(karg - 1)];
        // Walks from the index or element outwards through q mappings. For f(g(i)), q is 2: level
        // 3 compares the set of i with the domain of g, level 2 the codomain of g with the domain
        // of f, and level 1 the codomain of f with the declared set. A negative q skips the walk.
        for (std::int32_t level = q + 1; level >= 1 && q >= 0; --level) {
            std::int32_t expected = 0, actual = 0;
            if (level == 1) {
                // Declared sets are stored item after item: with a start of 25, the third argument
                // is at 27.
                const std::int64_t at = std::int64_t{starts(item)} + karg - 1;
                if (!expr_common::row_ok(routine, "Argument set position", stpos_, static_cast<std::int32_t>(at), declared.size(), e_)) return false;
                expected = declared(at);
            } else {
                const std::int32_t m = t_.stmap(m0 + level - 1);
                if (!expr_common::row_ok(routine, "Mapping", stpos_, m, k::csmpdm.size(), e_)) return false;
                expected = k::csmpdm(m);
            }
            const char kind = t_.kind(karg);
            // At the innermost level nothing has been mapped yet, so the set comes from the index
            // stack or from the element itself.
            if (level == q + 1) {
                if (kind == 'i') actual = set_of_index(t_.ieint[static_cast<std::size_t>(karg - 1)], false);
                else if (kind == 'e') actual = t_.elstn[static_cast<std::size_t>(karg - 1)];
                else {
                    stop(routine, e_, std::string("E-Unexpected ISINEL: ") + kind);
                    return false;
                }
                if (failed(e_)) return false;
            } else {
                const std::int32_t m = t_.stmap(m0 + level);
                if (!expr_common::row_ok(routine, "Mapping", stpos_, m, k::csmpcd.size(), e_)) return false;
                actual = k::csmpcd(m);
            }
            bool ok = false;
            if (!fits(actual, expected, ok)) return false;
            // Only an index can have been narrowed by an IN, so an element that does not fit is
            // reported at once.
            if (!ok && kind == 'i' && !narrowed(actual, expected, t_.ieint[static_cast<std::size_t>(karg - 1)], ok)) return false;
            if (ok) continue;
            render_current_token("\\n Expression processing is:");
            const vt::array1<std::string>& names = coefficient ? *tb_.csnam : *tb_.vcnam;
            const std::string name = item <= names.size() ? std::string(vt::trim_right(names(item))) : "";
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " %% Argument number ", num(karg),
                                   " of \"", name, "\" not in expected set **");
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "ActualSetNo=", num(actual), " \"",
                                   set_name(actual), "\", ExpectedSetNo=", num(expected), " \"",
                                   set_name(expected), "\"");
            stop(routine, e_, "E-Argument not in expected set");
            return false;
        }
        // stmap lists the mappings of the arguments one after another, so the offset moves on by
        // the count even when the argument was skipped.
        m0 += q < 0 ? -q : q;
    }
    return true;
}

bool processor::check_pos() {
    namespace k = kdkxcom1;
    // Only $POS with a single index and a set to compare it with is checked; other forms pass.
    if (t_.tkvnie != 1 || t_.kind(1) != 'i' || t_.tksetn <= 0) return true;
    const std::int32_t index = t_.ieint[0];
    const std::int32_t q = t_.nstmap[0];
    // The same outward walk as in check_arguments(), with one argument and therefore no offset.
    // Level 1 compares with the set named in $POS, and narrowed() is not tried here.
    for (std::int32_t level = q + 1; level >= 1 && q >= 0; --level) {
        std::int32_t expected = t_.tksetn, actual = 0;
        if (level > 1) {
            const std::int32_t m = t_.stmap(level - 1);
            if (!expr_common::row_ok(routine, "Mapping", stpos_, m, k::csmpdm.size(), e_)) return false;
            expected = k::csmpdm(m);
        }
        if (level == q + 1) {
            actual = set_of_index(index, true);
            if (failed(e_)) return false;
        } else {
            const std::int32_t m = t_.stmap(level);
            if (!expr_common::row_ok(routine, "Mapping", stpos_, m, k::csmpcd.size(), e_)) return false;
            actual = k::csmpcd(m);
        }
        bool ok = false;
        if (!fits(actual, expected, ok)) return false;
        if (ok) continue;
        render_current_token("\\n Processing expression:");
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "ActualSetNo=", num(actual), " \"",
                               set_name(actual), "\", ExpectedSetNo=", num(expected), " \"",
                               set_name(expected), "\"");
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "NSTMAP(1)=", num(q),
                               ", KSTMAP=", num(level));
        const std::string iname = index >= 1 && index <= tb_.innam->size() ? std::string(vt::trim_right((*tb_.innam)(index))) : "";
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " %% Index \"", iname,
                               "\"  in $POS is not ranging over a subset of set \"", set_name(t_.tksetn),
                               "\"");
        stop(routine, e_, "E-$POS index not in expected set");
        return false;
    }
    return true;
}

bool processor::push_pair(std::int32_t index, std::int32_t set) {
    const std::int64_t need = std::int64_t{tpncsk} + 2;
    // The stack is created at the first IN that needs it. From an empty stack need is 2 and the
    // size asked for is 4.
    if (!ncsk.allocated()) kdanck("p", stack_size(2 * need), stack_size(2 * need), e_);
    else if (need > mmncsk) kdanck("d", stack_size(2 * need), stack_size(2 * need), e_);
    if (failed(e_)) return false;
    // The index goes in first and the set second; the functions that read ncsk depend on the set
    // being at the even position.
    ncsk(++tpncsk) = index;
    ncsk(++tpncsk) = set;
    return true;
}

// The set T after "index IN": the index ranges over T until the condition's ECE.
bool processor::membership_opened(std::int32_t set) {
    std::int32_t pos = 0;
    for (std::int32_t p = a_.inskip + 1; p <= localtpinsk_ && pos == 0; ++p)
        if (innisk(p) == iins_indexno_) pos = p;
    if (pos == 0) {
        stop(routine, e_, "E-Did not find index on stack [2]");
        return false;
    }
    const std::int32_t before = stnisk(pos);
    // The old set is saved before the slot is overwritten, and the pair must be on ncsk before
    // first_set_before_in() looks for it below.
    if (!push_pair(iins_indexno_, before)) return false;
    stnisk(pos) = set;
    // Two mappings may be wanted. If index 7 runs over set 12 and is narrowed to 15 and then to
    // 18, the inner IN asks for 15 to 18 with kind "t" and for 12 to 18 with kind "g".
    if (!mapping_wanted("t", before, set, "E-Did not find matching mf action [3]")) return false;
    const std::int32_t f = first_set_before_in(iins_indexno_);
    if (f == 0) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\n IINS_IndexNo=", num(iins_indexno_));
        for (std::int32_t k = 1; k <= tpncsk; ++k)
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "NCSK(", num(k), ")=", num(ncsk(k)));
        stop(routine, e_, "E-Did not find IINS_FirstSetNo [2]");
        return false;
    }
    return mapping_wanted("g", f, set, "E-Did not find matching mf action [4]");
}

// The ECE of a set-membership condition: the index ranges over its set before the IN again.
bool processor::membership_closed() {
    if (tpncsk < 2) {
        stop(routine, e_, "E-Did not find index on stack [1]");
        return false;
    }
    // Nested conditions close in reverse order, so the top pair belongs to the membership test
    // that is ending now.
    const std::int32_t index = ncsk(tpncsk - 1), before = ncsk(tpncsk);
    tpncsk -= 2;
    for (std::int32_t p = a_.inskip + 1; p <= localtpinsk_; ++p)
        if (innisk(p) == index) {
            stnisk(p) = before;
            return true;
        }
    stop(routine, e_, "E-Did not find index on stack [1]");
    return false;
}
}  // namespace

void kdrwov2(kdrwov2_args& a, const statement_tables& tb, std::string& errmes) {
    // Cleared here because apply() and run() read it, and a value left from an earlier call would
    // end the run at its first binary operator.
    a.isdvbz = false;
    processor(a, tb, errmes).run();
}

// Runs the processor over one group's statement as a check of its argument sets. What it builds
// goes above veskip on vesk.
void kdrwovc(std::int32_t igno, std::int32_t rdunit, std::int32_t rdst, std::int32_t rdend, std::int32_t veskip,
             std::int32_t inskip, std::string& errmes) {
    namespace k = kdkxcom1;
    if (igno < 1 || igno > k::igtp.size())
        return expr_common::stop("KDRWOVC", errmes,
                                 "E-Instruction group " + std::to_string(igno) + " outside 1.." +
                                     std::to_string(k::igtp.size()));
    kdrwov2_args a;
    a.caller = "keldo";
    a.igno = igno;
    // Padded to two characters, the length set_up() compares, and held in a local that lasts
    // through the call.
    const std::string igtype = vt::pad(k::igtp(igno), 2);
    a.igtype = igtype;
    a.rdunit = rdunit;
    a.checkargsareasexpected = true;
    a.checkfixaction = "check";
    a.rdst = rdst;
    a.rdend = rdend;
    a.nvar = 1;
    // One 'k' per variable keeps them all, so no operand takes the 'z' or '0' route and each
    // leaves its records on vesk. The lower bound of 0 stops a negative count from turning into a
    // huge unsigned length.
    a.vkeep = std::string(static_cast<std::size_t>(std::max(k::mmnvc, 0)), 'k');
    a.dzfat = true;
    a.veskip = veskip;
    a.inskip = inskip;
    // Integer types play no part in this pass, so constants are read as "rv" and coefficients get
    // type 'r'.
    a.useintvt = false;
    a.findaritherrorexp = false;
    a.aritherrortype = " ";
    kdrwov2(a, model_statement_tables(), errmes);
}
