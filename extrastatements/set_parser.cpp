// The SET statement parser: a state machine over the statement's tokens that builds the new set
// in row numst+1 of the set table and commits it at the ";" when the statement had no error.
#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <vector>

#include "extrastatements/kdsdec.hpp"
#include "extrastatements/set_parser.hpp"
#include "extrastatements/statement_parts.hpp"
#include "extrastatements/statement_reader.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/set_expressions.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"
#include "sets/set_statements.hpp"
#include "sets/set_store.hpp"
#include "sets/subset_relation.hpp"
#include "tokens/token_records.hpp"

namespace t = kdkxcom1;

namespace {

// add_term() refuses the 501st term. Its message spells the limit as the text "500", apart from
// this constant, so the two have to change together; the same goes for the singleton limit below.
constexpr std::int32_t max_terms_expression = 500;
constexpr std::int32_t max_singleton_expression = 500;
// Quoted elements are held at this width while parsing and cut to element_name_width when
// closing_work() stores them.
constexpr std::size_t singleton_width = 16;
constexpr std::size_t label_width = 80;
constexpr std::size_t stem_width = 6;
constexpr std::size_t state_line_width = 75;
// Held in 64 bits so that sums and products of set sizes can be compared with it before they are
// narrowed to the 32-bit size column.
constexpr std::int64_t largest_set = std::numeric_limits<std::int32_t>::max();
// Elements that one stem range may give a set: each is a record of the element file, so a range
// such as c1 - c999999999 would fill the disk before the run went on (20 million records are
// about 1 GB).
constexpr std::int64_t largest_stem_range_set = 20'000'000;

// Cuts before it pads, so the result fits a fixed-width table or record field whatever the length
// of the token.
std::string cut_pad(std::string_view s, std::size_t width) { return vt::pad(s.substr(0, std::min(s.size(), width)), width); }
std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

// One object parses one statement. run() feeds tokens to the function of the current state, which
// fills row r_ and res_ and says through a move what happens next. The row lies beyond numst until
// accept() raises numst, so a refused statement leaves nothing that a search of rows 1..numst can
// find. Semantic reports do not end the parse; later steps test kdsdec::vtok before they commit
// anything.
class set_parser {
public:
    // The object keeps references to the caller's variables, so they have to outlive it. fast
    // picks the factor (2 instead of 1) by which closing_work() enlarges the expression arrays
    // when they are full.
    set_parser(bool& eof, bool counto, std::int32_t& tpstel, set_results& res, const statement_context& ctx,
               bool fast, std::string& errmes)
        : eof_(eof), counto_(counto), tpstel_(tpstel), res_(res), ctx_(ctx), errmes_(errmes),
          increaserateint_(fast ? 2 : 1) {}

    void run();

private:
    // read fetches the next token; again runs the new state on the same token; stop leaves the
    // loop without a commit; end runs closing_work() first. The commit in accept() is reached by
    // end alone.
    enum class move { read, again, stop, end };

    // ---- helpers
    bool word(std::string_view w) {
        // Starts as false, so a comparison that sets nothing counts as no match.
        bool same = false;
        iccheq(token_, w, same, errmes_);
        return same;
    }
    // The type is tested with the text, so a quoted ";" or a name is not taken for the operator.
    bool is_op(std::string_view w) const { return type_ == 'o' && token_ == w; }
    // The syntax-error exit: report, the state's line, end of the parse.
    move error() {
        ctx_.syntax_error(sttok_, errmes_);
        state_line();
        return move::stop;
    }
    // Reports and returns: the state goes on with the same token, so that later mistakes in the
    // statement are reported too. error() is the one that ends the parse. semantic() works the
    // same way.
    void syntax(std::string_view line) { ctx_.syntax_error(sttok_, line, errmes_); }
    void semantic(std::string_view line) { ctx_.semantic_error(sttok_, line, errmes_); }
    // For breaches of the parser's own rules, not for mistakes in the user's statement. Callers
    // return straight after it and so do not depend on whether error_stop comes back.
    void internal(std::string text) {
        errmes_ = std::move(text);
        termination::error_stop("KDSST", errmes_, termination::prog_err_id);
    }
    void peek() {
        // The reading position is saved and restored around the read, so the next normal read
        // delivers this same token again. The result goes to the second set of token fields and
        // leaves token_ and sttok_, which the reports use, untouched.
        kdssrp(errmes_);
        std::int32_t st2 = 0;
        ctx_.next_token(true, type2_, st2, token2_, ltok2_, errmes_);
        kdsrrp(errmes_);
    }
    // Answers for the last look ahead, not for the current position: call peek() again after the
    // parser has moved on.
    bool peeked(std::string_view w) const { return type2_ == 'o' && token2_ == w; }
    bool peeked_word(std::string_view w) {
        bool same = false;
        if (type2_ == 'n') iccheq(token2_, w, same, errmes_);
        return same;
    }
    void add_term(std::int32_t code, int place);
    void add_singleton(int place);
    void add_subset_row(std::int32_t small, std::int32_t big);
    void too_large(std::int64_t n);
    std::int32_t lookup_set(std::string_view name) {
        // Stays 0 when no set is found, and the callers take only values above 0 as a table row.
        std::int32_t s = 0;
        kdsmst(name, sttok_, false, nullptr, s, ctx_, errmes_);
        return s;
    }
    void write_element(std::int32_t k, std::string_view shortname, std::string_view longname) {
        // Element k of the new set goes to record tpstel_ + k, short name first and long name
        // behind it. The fixed widths let the short name be read back alone, as duplicates() does.
        kdptrc(kdunits::eltun, tpstel_ + k, cut_pad(shortname, element_name_width) + cut_pad(longname, long_element_width),
               errmes_);
    }

    // ---- states
    move state1();
    move state2();
    move state3();
    move state4();
    move state5();
    move state7();
    move state8();
    move state13();
    move state20();
    move state31_35();
    move state41();
    move state42();
    move state43();
    move state46();
    move state51();
    move state52();
    move state53();
    void set_name();
    void element();
    void stem_range();
    void duplicates();
    void range_end();
    void equality();
    void state_line();
    void closing_work();
    void accept();

    bool& eof_;
    // Set for a call that only counts. Row r_ is then not initialised, accept() commits nothing,
    // and several states stop early once they have seen enough.
    bool counto_;
    // Last element record in use by accepted sets. New elements are written behind it, but only
    // accept() moves it, so the records of a refused set are simply overwritten by the next one.
    std::int32_t& tpstel_;
    set_results& res_;
    const statement_context& ctx_;
    std::string& errmes_;
    int increaserateint_;
    // The row being built, numst + 1 as it was when the statement began.
    std::int32_t r_ = 0;
    int state_ = 1;

    // As the states use it: 'n' name, 'd' digits, 'r' number with a decimal point, 'q' quoted
    // string, 'i' information text, 'o' operator, 'f' end of file; 'e' makes run() end the parse.
    char type_ = ' ';
    std::int32_t sttok_ = 0, ltoken_ = 1;
    std::string token_;
    char type2_ = ' ';
    std::int32_t ltok2_ = 1;
    std::string token2_;

    // sttpsp_ records that the user wrote the qualifier. The type in sttp cannot tell this, since
    // 'n' is also its starting value, and equality() needs the difference.
    bool qlrec_ = false, sttpsp_ = false, infrec_ = false, maxrec_ = false;
    // Number of elements written so far from a bracketed list.
    std::int32_t size_ = 0;
    // The last element given singly. If a "-" follows, it is the lower end of the range and is
    // already on the element file.
    std::string first_;
    // commarec_ stays set once a comma has been seen, while dshrec_ describes only the separator
    // before the element now expected.
    bool commarec_ = false, dshrec_ = false;
    // Position of the "-", kept so that range errors point at the dash and not at the second name.
    std::int32_t dshcp_ = 0;
    // isst_ is true while the first end of an intertemporal range is read. The other three
    // describe the bracket being read and are cleared at each "[".
    bool isst_ = false, cfrec_ = false, intrec_ = false, negfst_ = false;
    std::int32_t mult_ = 1;
    std::string stem1_, stem2_;
    // Progress of kdsloc through the file location; it is called once per token and has to find
    // its own state again here.
    std::int32_t subst_ = 0;
    char loctp_ = 'r';
    std::int32_t fileno_ = 0;  // the location's results, kept from one token to the next
    std::string header_, lname_;
    // Brackets still open in a set expression; state20() reports if it is not 0 at the ";".
    std::int32_t bracketdepth_ = 0;
    std::int32_t numsetsinexpression_ = 0;
    // Set for "A - B" where the elements of A are known and those of B are not. run() gives such a
    // set a different ending after the commit.
    bool iskusimplecomplementexpression_ = false;
    // The expression in source order. A positive term is a set's row, a negative one an operator,
    // a bracket or a quoted element, and 0 stands for a name that was not found.
    std::vector<std::int32_t> termsexpression_;
    std::vector<std::string> singletonexpression_;
    // First set on the right of the "=", or 0 when it was not found or names are not being
    // checked. Code that uses it as a row number tests for > 0 first.
    std::int32_t setno1_ = 0;
    bool setrankeddown_ = false;
    bool ranked_pair_ = false;  // a ranked set's subset pair, added at the commit
};

void set_parser::add_term(std::int32_t code, int place) {
    // place is carried into the message only to show which call overflowed; it has no effect on
    // the term.
    if (static_cast<std::int32_t>(termsexpression_.size()) + 1 > max_terms_expression) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "NTermsExpression=", std::to_string(termsexpression_.size() + 1),
                               ", MaxTermsExpression=", "500");
        internal("E-MaxTermsExpression is too small [" + std::to_string(place) + "]");
        return;
    }
    termsexpression_.push_back(code);
}

void set_parser::add_singleton(int place) {
    if (static_cast<std::int32_t>(singletonexpression_.size()) + 1 > max_singleton_expression) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "NSingletonExpression=", std::to_string(singletonexpression_.size() + 1),
                               ", MaxSingletonExpression=", "500");
        internal("E-MaxSingletonExpression is too small [" + std::to_string(place) + "]");
        return;
    }
    singletonexpression_.push_back(cut_pad(token_, singleton_width));
    // The name is stored first so that size() is its number counted from 1: the first quoted
    // element gets -(addforsingleton + 1), the second -(addforsingleton + 2). The code keeps only
    // that number, so the order of singletonexpression_ must not change afterwards.
    add_term(-(kxbas1::addforsingleton + static_cast<std::int32_t>(singletonexpression_.size())), place);
}

// Records that set small is a subset of set big. A pair takes a row in two tables, the "ss" row of
// the statement list and the pair itself, so both counts rise together. Each raised count goes
// through incpar before its row is written; keep that order.
void set_parser::add_subset_row(std::int32_t small, std::int32_t big) {
    ++t::numig;
    incpar(t::numig, t::mmnig, "MMNIG", errmes_);
    t::igtp(t::numig) = "ss";
    ++t::numss;
    incpar(t::numss, t::mmnss, "MMNSS", errmes_);
    t::ssltsn(t::numss) = small;
    t::ssbgsn(t::numss) = big;
}

// A set bigger than a set number can count is refused, with its size.
void set_parser::too_large(std::int64_t n) {
    semantic(" This set would have " + std::to_string(n) + " elements, more than the " +
             std::to_string(largest_set) + " a set can have.");
}

void set_parser::run() {
    vt_callinfo::scope ci("KDSST");
    // Kept for the exit check, which uses them to prove that a refused statement has not enlarged
    // a table.
    const std::int32_t numstorig = t::numst, numssorig = t::numss, numigorig = t::numig;
    eof_ = false;
    // numst itself is left alone here. The row is initialised again for each statement, so remains
    // of a refused one do no harm.
    r_ = t::numst + 1;
    if (!counto_) {
        t::stnam(r_) = std::string(element_name_width, ' ');
        t::stadd(r_) = 0;
        t::stszub(r_) = 0;
        t::stelst(r_) = 'u';
        t::stlb(r_) = std::string(label_width, ' ');
        t::sttp(r_) = 'n';
    }
    // The results are cleared even for a counting call, and the text fields are then blanked to
    // their full widths, which default construction does not promise.
    res_ = set_results{};
    res_.elhd = std::string(header_width, ' ');
    res_.istm = std::string(stem_width, ' ');
    res_.enhd = std::string(header_width, ' ');
    if (!counto_) {
        // Row numst + 1 must exist in these arrays. With a dimension of 10, numst = 9 still leaves
        // row 10 to use, while numst = 10 stops here.
        if (t::numst >= kxbas1::dimntermssetexp) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "NUMST=", std::to_string(t::numst),
                                   ", DimNTermsSetExp=", std::to_string(kxbas1::dimntermssetexp));
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "NUMIG=", std::to_string(t::numig),
                                   ", IGTP(NUMIG-1)=\"",
                                   t::numig > 1 ? trimmed(t::igtp(t::numig - 1)) : std::string(), "\"");
            return internal("E-DimNTermsSetExp is too small");
        }
        if (t::numst >= kxbas1::dimnumsetsingleton) return internal("E-DimNumSetSingleton is too small");
        // Zero rows for a set without an expression. closing_work() adds up these counts to find
        // where a new expression starts, so each row needs a value.
        kxbas1::ntermssetexp(r_) = 0;
        kxbas1::numsetsingleton(r_) = 0;
    }

    // False means the token in hand has not been used up and goes to the next state as it is.
    bool tkproc = true;
    for (;;) {
        if (tkproc) {
            ctx_.next_token(true, type_, sttok_, token_, ltoken_, errmes_);
            if (type_ == 'f') {
                // The file ended inside a statement. eof_ tells the caller, in addition to the
                // report.
                eof_ = true;
                ctx_.syntax_error(sttok_, errmes_);
                state_line();
                break;
            }
            if (type_ == 'e') {
                state_line();
                break;
            }
        }
        tkproc = true;
        move m = move::read;
        switch (state_) {
            case 1: m = state1(); break;
            case 2: m = state2(); break;
            case 3: m = state3(); break;
            case 4: m = state4(); break;
            case 5: m = state5(); break;
            case 7: m = state7(); break;
            case 8: m = state8(); break;
            case 12: {
                bool syer = false;
                // "READ" was taken by state7(). The second keyword is checked here, and the file
                // location then starts from its first sub-state.
                kdsxw(token_, type_, kdsdec::rdlno, sttok_, "ELEMENTS", kdunits::infun, syer, ctx_.mmcm, ctx_.cmst,
                      ctx_.cmen, ctx_.cmdnum, ctx_.mmcmch, ctx_.cmch, ctx_.extras, errmes_);
                if (syer) {
                    m = move::stop;
                } else {
                    subst_ = 1;
                    state_ = 13;
                }
                break;
            }
            case 13: m = state13(); break;
            case 20: m = state20(); break;
            case 22:
                if (type_ != 'n') {
                    m = error();
                    break;
                }
                if (kdpflags::semchk) {
                    if (word("INTERTEMPORAL")) {
                        t::sttp(r_) = 'i';
                        sttpsp_ = true;
                    } else if (word("NON_INTERTEMPORAL")) {
                        t::sttp(r_) = 'n';
                        sttpsp_ = true;
                    } else {
                        // The wrong word is reported, but parsing goes on with type 'u', which
                        // lets the rest of the statement be checked as well.
                        t::sttp(r_) = 'u';
                        semantic(" Unexpected SET qualifier. Expected 'INTERTEMPORAL' or 'NON_INTERTEMPORAL'.");
                    }
                }
                state_ = 23;
                break;
            case 23:
                if (!is_op(")")) {
                    // A counting call leaves without a report.
                    m = counto_ ? move::stop : error();
                    break;
                }
                // Makes state1() refuse a second "(" before the name.
                qlrec_ = true;
                state_ = 1;
                break;
            case 31:
            case 32:
            case 33:
            case 34:
            case 35: m = state31_35(); break;
            case 41: m = state41(); break;
            case 42: m = state42(); break;
            case 43: m = state43(); break;
            case 44:
                if (type_ == 'n' && (word("UP") || word("DOWN"))) {
                    setrankeddown_ = word("DOWN");
                    state_ = 45;
                } else {
                    m = error();
                }
                break;
            case 45: {
                bool syer = false;
                kdsxw(token_, type_, kdsdec::rdlno, sttok_, "BY", kdunits::infun, syer, ctx_.mmcm, ctx_.cmst,
                      ctx_.cmen, ctx_.cmdnum, ctx_.mmcmch, ctx_.cmch, ctx_.extras, errmes_);
                if (syer) m = move::stop;
                else state_ = 46;
                break;
            }
            case 46: m = state46(); break;
            case 51: m = state51(); break;
            case 52: m = state52(); break;
            case 53: m = state53(); break;
            default: internal("E-Unexpected state"); return;
        }
        if (m == move::stop) break;
        if (m == move::end) {
            closing_work();
            break;
        }
        if (m == move::again) tkproc = false;
    }

    // Exit checks.
    if (iskusimplecomplementexpression_ && kdsdec::vtok) {
        // closing_work() has already run accept(), so numst is now the new set's row. These lines
        // replace the results of an ordinary expression: the elements of "A - B" cannot be known
        // while those of B are not, hence 'u'. The two sets themselves were put in isin and iein
        // by state51().
        res_.stp = 'C';
        res_.iscn = res_.iecn = kxbas1::setcomplementint;
        t::stelst(t::numst) = 'u';
        return;
    }
    // Table rows may be added only when the statement is certain to be accepted. A raised count
    // with vtok false would leave rows that refer to a set that does not exist, so the program
    // stops.
    if (!counto_ && !kdsdec::vtok &&
        (t::numst != numstorig || t::numss != numssorig || t::numig != numigorig))
        internal("E-Must not increase NUMST/SS/IG if VTOK is false");
}

// The syntax-error exit's line for the state reached.
void set_parser::state_line() {
    // The text is chosen from state_ and the flags as they stand, so a state has to call error()
    // before it moves state_ on.
    std::string line;
    const bool intertemporal = t::sttp(r_) == 'i';
    switch (state_) {
        case 1: line = qlrec_ ? "Expecting set name." : "Expecting set name or '('."; break;
        case 2:
            line = maxrec_  ? "Expecting 'SIZE'."
                   : infrec_ ? "Expecting 'MAXIMUM', 'SIZE' or '('."
                             : "Looking for information, 'MAXIMUM', 'SIZE' or '('.";
            break;
        case 3: line = maxrec_ ? "Expecting set maximum size." : "Expecting set size."; break;
        case 4:
            line = size_ > 0 ? "Expecting a set element name."
                             : "Expecting a set element name [or \")\" if defining empty set].";
            break;
        case 5: line = "Expecting ',' or '-' or ')' as part of list of fixed set elements."; break;
        case 7:
            if (t::sttp(r_) == 'n')
                line = maxrec_ ? "Expecting 'SIZE <coef>' or 'READ ELEMENTS FROM ...'."
                               : "Expecting ';' or 'READ ELEMENTS FROM ...'.";
            else
                line = maxrec_ ? "Expecting '(', 'SIZE <coef>' or 'READ ELEMENTS FROM ...'."
                               : "Expecting '(', ';' or 'READ ELEMENTS FROM ...'.";
            break;
        case 8: line = "Expecting integer coefficient name."; break;
        case 20: line = "Expecting \";\" to end a SET statement."; break;
        case 22: line = "Expecting a SET qualifier 'INTERTEMPORAL' or 'NON_INTERTEMPORAL'."; break;
        case 23: line = "Expecting \")\" to end SET qualifier."; break;
        case 31: line = "Expecting intertemporal element stem."; break;
        case 32: line = "Expecting '[' as part of intertemporal element specification."; break;
        case 33:
            line = cfrec_ || negfst_ ? "Expecting integer as part of intertemporal element."
                                     : "Expecting coefficient or integer as part of intertemporal element.";
            break;
        case 34:
            line = intrec_ ? "Expecting ']' as part of intertemporal element specification."
                           : "Expecting '+', '-' or ']' as part of intertemporal element.";
            break;
        case 35:
            line = isst_ ? "Expecting '-' or ')' as part of intertemporal element specification."
                         : "Expecting ')' as part of intertemporal element specification.";
            break;
        case 41: line = "Expecting first set name as part of set complement statement."; break;
        case 42: line = "Expecting \"x\", \"ranked\" or \";\"  in set product/ranked/equality."; break;
        case 43: line = "Expecting second set name as part of set product statement."; break;
        case 44: line = "Expecting \"UP\" or \"DOWN\" as part of Set Ranked statement."; break;
        case 46: line = "Expecting Coefficient or Variable name as part of Set Ranked statement."; break;
        case 51: line = "Expecting set name or element or ( as part of set expression."; break;
        case 52: line = "Expecting set operator or ) as part of set expression."; break;
        default: return;  // 12, 13, 45, 53: the report itself says enough
    }
    (void)intertemporal;
    info_line(trimmed(line.substr(0, std::min(line.size(), state_line_width))));
}

// ---- head of the statement

set_parser::move set_parser::state1() {
    // The qualifier is accepted once, and only before the name.
    if (is_op("(") && !qlrec_) {
        state_ = 22;
        return move::read;
    }
    // Digits are let through too, so that the name check in set_name() gets to judge them.
    if (type_ == 'n' || type_ == 'd') {
        set_name();
        infrec_ = maxrec_ = false;
        state_ = 2;
        return move::read;
    }
    if (type_ == 'o') {
        syntax(" " + trimmed(token_) + " is reserved as an operator. It cannot be used as a SET name.");
        vtmanref::manreftt("vtd2.4.2.1", "[See Section 4.2.1 of VTD-2.]", errmes_);
        return move::stop;
    }
    return error();
}

void set_parser::set_name() {
    if (!counto_) {
        bool isok = true;
        std::string message(256, ' ');
        vtchname("set", token_, false, isok, message, errmes_);
        if (!isok) syntax(" " + trimmed(message.substr(0, 256)));
    }
    if (!kdpflags::semchk) return;
    bool found = false;
    std::int32_t pos = 0;
    // A token longer than the name column cannot equal an entry, so the search is skipped.
    if (token_.size() <= element_name_width)
        gicfd(token_, static_cast<std::int32_t>(t::stnam.size()), t::stnam, 1, t::numst, found, pos, errmes_);
    if (found) semantic(" This has already been used as a set.");
    // Stored even after a report. The search above covers rows 1..numst only and therefore does
    // not find the set's own row.
    t::stnam(r_) = cut_pad(token_, element_name_width);
}

set_parser::move set_parser::state2() {
    // Information text is taken only before MAXIMUM. The first text is kept, and a further one is
    // reported and dropped.
    if (type_ == 'i' && !maxrec_) {
        if (infrec_) {
            syntax(" More than one lot of information given.  All but the first are ignored.");
        } else {
            t::stlb(r_) = cut_pad(token_, label_width);
            infrec_ = true;
        }
        return move::read;
    }
    if (type_ == 'n') {
        if (word("SIZE")) {
            // "SIZE" alone fixes the size. After "MAXIMUM" the number is only an upper bound, so
            // szst is left for a later state to decide.
            if (!maxrec_) res_.szst = 'f';
            state_ = 3;
            return move::read;
        }
        if (word("MAXIMUM")) {
            maxrec_ = true;
            return move::read;
        }
        if (counto_) return move::stop;
        if (kdsdec::rqszub) return error();
        // Any other word, such as READ, is judged by state7(), which therefore needs the same
        // token.
        state_ = 7;
        return move::again;
    }
    if (maxrec_) return error();
    if (is_op("(")) {
        if (counto_) return move::stop;
        if (t::sttp(r_) == 'i') {
            // "(" stem "[" is an intertemporal range: look two tokens ahead
            kdssrp(errmes_);
            std::int32_t st2 = 0;
            ctx_.next_token(true, type2_, st2, token2_, ltok2_, errmes_);
            // The second call overwrites the first result, so the test below sees the token after
            // the stem. "(p[0] - p[5])" gives "[" and goes to the range states; "(t1, t2)" gives
            // "," and is read as a plain list, which an intertemporal set may have too.
            ctx_.next_token(true, type2_, st2, token2_, ltok2_, errmes_);
            kdsrrp(errmes_);
            if (peeked("[")) {
                if (kdsdec::rqszub) return error();
                state_ = 7;
                return move::again;
            }
        }
        res_.szst = 'f';
        t::stelst(r_) = 'f';
        size_ = 0;
        state_ = 4;
        return move::read;
    }
    if (is_op("=")) {
        bool syer = false, answer = false;
        // kdsiq reads ahead to find out whether the set is defined by a condition. The position is
        // restored, so the ordinary states can read the same tokens when it is not.
        kdssrp(errmes_);
        kdsiq(3, syer, answer, ctx_, errmes_);
        kdsrrp(errmes_);
        if (syer) return move::stop;
        if (answer) {
            // A set given by a condition is not parsed here: setcnd tells the caller, and the stop
            // leaves it uncommitted.
            res_.setcnd = true;
            if (ctx_.extras)
                semantic(" At present, sets defined by a condition are not\\\\n  allowed in \"extra\" statements "
                         "(that is, those on a Command file).");
            return move::stop;
        }
        if (counto_) {
            state_ = 53;
            return move::read;
        }
        peek();
        // An opening bracket can only begin a set expression. Anything else goes to state41(),
        // because after a first name an equality, a product or a ranked set is still possible.
        state_ = peeked("(") ? 51 : 41;
        return move::read;
    }
    return error();
}

set_parser::move set_parser::state3() {
    if (type_ == 'd') {
        std::int32_t v = 0;
        // Nine digits fit 32 bits (999999999 is below 2147483647), so the length is tested before
        // the conversion. A longer number is reported and v stays 0.
        if (token_.size() > 9) {
            ctx_.syntax_error(sttok_, errmes_);
            vt_output::vt_to_out_3(vt_output::out_mode::both, kdunits::infun,
                                   str(" Set sizes are restricted to "), str("9"), str(" characters."));
        } else if (kdpflags::semchk) {
            vtchti(token_, v, errmes_);
            // Only a written size of zero is refused. An empty set is given as "()", which
            // state4() accepts.
            if (v == 0) semantic(" At present, size zero is not allowed.");
        }
        t::stszub(r_) = v;
        state_ = 7;
        return move::read;
    }
    if (type_ == 'r') {
        syntax(" Set sizes cannot contain a decimal point.");
        return move::stop;
    }
    if (type_ == 'n' && !kdsdec::rqszub) {
        res_.szst = 'c';
        state_ = 8;
        // The name itself is the coefficient, so state8() gets the same token.
        return move::again;
    }
    return error();
}

set_parser::move set_parser::state7() {
    if (t::sttp(r_) == 'i') {
        if (type_ == 'n' && word("READ")) {
            syntax(" \"READ ELEMENTS\" is not allowed for intertemporal sets.");
            vtmanref::manreftt("vtd2.3.1", "[See Section 3.1 of VTD-2.]", errmes_);
            return move::stop;
        }
        if (is_op("(")) {
            // The next bracket is the first end of the range.
            isst_ = true;
            state_ = 31;
            return move::read;
        }
        return error();
    }
    // A set whose qualifier was not recognised ends here too, refused by its earlier report.
    if (is_op(";") && !maxrec_) return move::end;
    if (type_ == 'n' && word("READ")) {
        t::stelst(r_) = 'r';
        // A size fixed earlier is kept, so "SIZE 5 READ ELEMENTS ..." stays 'f'; otherwise the
        // size is marked 'e'.
        if (res_.szst != 'f') res_.szst = 'e';
        state_ = 12;
        return move::read;
    }
    // Reached by "MAXIMUM SIZE 10 SIZE COEF": the number is already in stszub as the bound, and
    // the coefficient is read next.
    if (type_ == 'n' && maxrec_ && word("SIZE")) {
        res_.szst = 'c';
        state_ = 8;
        return move::read;
    }
    return error();
}

set_parser::move set_parser::state8() {
    if (type_ != 'n') {
        return error();
    }
    if (kdpflags::semchk) {
        bool found = false;
        std::int32_t p = 0;
        gicfd(token_, static_cast<std::int32_t>(t::csnam.size()), t::csnam, 1, t::numcs, found, p, errmes_);
        if (!found) {
            semantic(" Unknown coefficient.");
        } else {
            // The tests run in order and stop at the first that fails, so a coefficient gets at
            // most one of these reports.
            if (t::cstp(p) != 'i') semantic(" This is not an integer coefficient.");
            else if (t::csnind(p) != 0) semantic(" Set size coefficients must have no arguments.");
            else if (t::csdif(p) != 0 && kdsdec::dfpostsim != 'y') semantic(" Set size coefficients must be parameters.");
            // Kept even after a report; closing_work() looks at it again for extra sets.
            res_.szcn = p;
        }
    }
    state_ = 20;
    return move::read;
}

set_parser::move set_parser::state13() {
    bool done = false, syer = false, tkproc = true;
    // Called once for each token, with its progress held in members between calls. When it leaves
    // tkproc false it has not used the token, which then goes to the next state; after done that
    // is normally the ";".
    kdsloc(loctp_, subst_, token_, type_, sttok_, true, fileno_, header_, lname_, done, syer, tkproc, ctx_, errmes_);
    if (syer) return move::stop;
    if (!done) return tkproc ? move::read : move::again;
    if (kdpflags::semchk) res_.elfn = fileno_;
    res_.elhd = cut_pad(header_, header_width);
    state_ = 20;
    return tkproc ? move::read : move::again;
}

set_parser::move set_parser::state20() {
    if (!is_op(";")) {
        return error();
    }
    // Expressions come here as soon as a ";" follows, with brackets still open or not. "(A UNION B
    // ;" arrives with depth 1 and is reported here.
    if (bracketdepth_ != 0) syntax(" Bracket mismatch problem in set expression.");
    return move::end;
}

// ---- element lists

set_parser::move set_parser::state4() {
    // A reserved word made of letters arrives as an operator. Inside an element list it is an
    // ordinary element name, so its type is changed to 'n'.
    bool letters = type_ == 'o' && !token_.empty();
    for (char c : token_) letters = letters && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    if (letters) type_ = 'n';
    if (type_ != 'd' && type_ != 'n' && type_ != 'q') {
        // A ")" is allowed here only straight after "(", which gives a set of size 0. After a
        // comma or a dash an element must follow.
        if (size_ == 0 && !commarec_ && !dshrec_ && is_op(")")) {
            t::stszub(r_) = 0;
            state_ = 20;
            return move::read;
        }
        return error();
    }
    if (type_ == 'q') syntax(" Quoted strings not allowed as set elements.");
    if (kdpflags::semchk) {
        bool isok = true;
        std::string message(256, ' ');
        vtchname("Set element", token_, true, isok, message, errmes_);
        if (!isok) syntax(" " + trimmed(message.substr(0, 256)));
        if (dshrec_) stem_range();
        else element();
    }
    state_ = 5;
    return move::read;
}

void set_parser::element() {
    if (kdunits::eltun == 0) return internal("E-Expect ELTUN nonzero");
    // Tested before the increment, because size_ could not be raised past the largest 32-bit
    // value.
    if (size_ == std::numeric_limits<std::int32_t>::max()) return too_large(std::int64_t{size_} + 1);
    ++size_;
    std::string shortname, longname;
    qrhlngelt(token_, shortname, longname, errmes_);
    write_element(size_, shortname, longname);
    // The full token is kept, not the short name, so that a range starting here compares the name
    // as it was written.
    first_ = token_;
}

// F - T: the names between first_ and the token that share their stem and differ by an integer.
void set_parser::stem_range() {
    // Take "c8 - c11". The common start is "c", the digits are "8" and "11", and the records c9,
    // c10 and c11 are written; c8 was written by element(). Each failed rule returns before the
    // first record is written.
    const std::string& f = first_;
    const std::string& tk = token_;
    auto range_error = [&](std::string_view line) { ctx_.semantic_error(dshcp_, line, errmes_); };
    for (const std::string* n : {&f, &tk}) {
        bool isok = true;
        std::string message(256, ' ');
        vtchname("Set element", *n, true, isok, message, errmes_);
        if (!isok) syntax(" " + trimmed(message.substr(0, 256)));
    }
    std::size_t l = 0;
    while (l < f.size() && l < tk.size() && f[l] == tk[l]) ++l;
    if (l == 0) return range_error(" Element names before and after this have no common stem.");
    // Digits that happen to agree belong to the number, not to the stem. "c18 - c19" share "c1";
    // stepping back over the digit leaves the stem "c" and the numbers 18 and 19.
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    while (l > 0 && is_digit(f[l - 1])) --l;
    // One name is nothing but the stem, as in "c - c5", so it has no number to count from.
    if (l == f.size() || l == tk.size())
        return range_error(" Expected at least one digit after common stem in names before and after this.");
    const std::string stem = f.substr(0, l);
    const std::string df = f.substr(l), dt = tk.substr(l);
    if (!std::all_of(df.begin(), df.end(), is_digit) || !std::all_of(dt.begin(), dt.end(), is_digit))
        return range_error(" Expected digits only after common stem in names before and after this.");
    // Integers of up to 18 digits fit 64 bits; longer ones give a range too large for any set.
    auto value = [&](const std::string& d) {
        // Leading zeros do not count towards the length. For a number made only of zeros the
        // search finds nothing, and the min turns that into the full length.
        const std::size_t nz = std::min(d.find_first_not_of('0'), d.size());
        if (d.size() - nz > 18) return std::numeric_limits<std::int64_t>::max();
        std::int64_t v = 0;
        vtchti8(d, v, errmes_);
        return v;
    };
    const std::int64_t int1 = value(df), int2 = value(dt);
    if (int1 >= int2)
        return range_error(" After the common stem, expected first integer to be less than the second.");
    const std::size_t d1 = df.size(), d2 = dt.size();
    // The widths must follow from plain counting or from zero padding. "c1 - c10" and "c01 - c10"
    // pass, and so does "c0 - c10", as a single 0 is not padding. "c01 - c100" and "c009 - c10"
    // are refused, since it is unclear how the names between would be padded.
    const bool mismatch = d2 < d1 || (d1 < d2 && ((df[0] == '0' && d1 > 1) || dt[0] == '0'));
    if (mismatch) {
        range_error(" Digits before and after the common stem do not match.");
        const std::string a = std::to_string(int1), b = std::to_string(int2);
        std::string hint = "   Expected '" + stem + a + " - " + stem + b + "'";
        // The padded form is offered only when it differs from the plain one. "c01 - c100" gives
        // the hint 'c1 - c100' or 'c001 - c100'.
        if (a.size() < b.size())
            hint += " or '" + stem + std::string(b.size() - a.size(), '0') + a + " - " + stem + b + "'";
        info_line(hint.substr(0, std::min(hint.size(), state_line_width)));
        return;
    }
    if (!kdsdec::vtok) return;
    // The lower end is already counted in size_. With only c8 in the set, "c8 - c11" gives 1 + 3 =
    // 4 elements.
    const std::int64_t total = std::int64_t{size_} + (int2 - int1);
    if (int2 - int1 > largest_set || total > largest_set) return too_large(total);
    if (total > largest_stem_range_set)
        return range_error(" This set would have " + std::to_string(total) + " elements, more than the " +
                           std::to_string(largest_stem_range_set) + " that element names\\\\n  with a common stem can give.");
    // One record buffer for the whole range: the stem stays, only the digits change.
    std::string rec(element_record_width, ' ');
    char digits[24];
    // Starts one above the lower end, whose record already exists. The counter has 64 bits because
    // the numbers may have up to 18 digits although the range is short.
    for (std::int64_t j = int1 + 1; j <= int2; ++j) {
        // to_chars writes no terminating zero, so the length comes from the end pointer it
        // returns.
        const std::size_t nd = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, j).ptr - digits);
        // Zeros are added only when both ends have the same width. "c08 - c11" gives c09, c10,
        // c11, while "c8 - c11" gives c9, c10, c11.
        const std::size_t zeros = d1 == d2 && nd < d1 ? d1 - nd : 0;
        std::fill(rec.begin(), rec.end(), ' ');
        // The same name goes into the short and the long field of the record, each cut at its own
        // width.
        for (std::size_t part = 0; part < 2; ++part) {
            const std::size_t at = part == 0 ? 0 : element_name_width;
            const std::size_t room = part == 0 ? element_name_width : long_element_width;
            std::size_t p = 0;
            for (std::size_t i = 0; i < stem.size() && p < room; ++i) rec[at + p++] = stem[i];
            for (std::size_t i = 0; i < zeros && p < room; ++i) rec[at + p++] = '0';
            for (std::size_t i = 0; i < nd && p < room; ++i) rec[at + p++] = digits[i];
        }
        // Raised first, since the set's first element is record tpstel_ + 1.
        ++size_;
        kdptrc(kdunits::eltun, tpstel_ + size_, rec, errmes_);
    }
}

set_parser::move set_parser::state5() {
    if (is_op(",")) {
        // The next element stands alone again, even if a range came before the comma.
        dshrec_ = false;
        commarec_ = true;
        state_ = 4;
        return move::read;
    }
    if (is_op("-")) {
        dshrec_ = true;
        dshcp_ = sttok_;
        state_ = 4;
        return move::read;
    }
    if (is_op(")")) {
        // The count of written elements becomes the size, so the user need not give one.
        t::stszub(r_) = size_;
        if (commarec_ && kdpflags::semchk) duplicates();
        state_ = 20;
        return move::read;
    }
    return error();
}

void set_parser::duplicates() {
    vt::array1<std::string> names;
    try {
        // At least one entry, so the array is never allocated empty.
        names.assign(std::max(size_, 1), std::string());
    } catch (const std::bad_alloc&) {
        errmes_ = "E-Allocation failure";
        termination::error_stop("KDSST", errmes_, termination::alloc_err_id, 5014);
        return;
    }
    for (std::int32_t k = 1; k <= size_; ++k) {
        std::string rec(element_name_width, ' ');
        // The parser keeps no list of the names, so they are read back from the records just
        // written. That needs tpstel_ not to have moved yet, which holds until accept().
        kdgtrc(kdunits::eltun, tpstel_ + k, rec, errmes_);
        names(k) = rec;
    }
    bool isdup = false;
    std::int32_t p1 = 0, p2 = 0;
    // Reports one pair, p1 and p2, and not all repeats. The position shown is that of the closing
    // bracket.
    vtcda("first", size_, names, static_cast<std::int32_t>(element_name_width), true, isdup, p1, p2, errmes_);
    if (!isdup) return;
    ctx_.semantic_error(sttok_, errmes_);
    vt_output::vt_to_out_n(vt_output::out_mode::both, kdunits::infun, " The same name (ignoring case) \"",
                           trimmed(names(p1)), "\"", " has been used for\\\\n  element numbers ",
                           std::to_string(p1), " and ", std::to_string(p2), " in this set.");
}

// ---- intertemporal element ranges

set_parser::move set_parser::state31_35() {
    // The states 31 to 35 are run through once for each end of "stem[coef+int] - stem[coef+int]",
    // with isst_ telling which end is read. For "[T+2]" state 33 stores the row of T with offset
    // 0, state 34 takes the sign, and state 33 runs again and puts 2 in the offset.
    switch (state_) {
        case 31: {
            if (type_ != 'n') return error();
            // Reported without stopping; the stem is then cut to six characters and used.
            if (token_.size() > stem_width) {
                ctx_.syntax_error(sttok_, errmes_);
                vt_output::vt_to_out_3(vt_output::out_mode::both, kdunits::infun,
                                       str(" Intertemporal element stem names are restricted to "), str("6"),
                                       str(" characters."));
            }
            const std::string stem = cut_pad(token_, stem_width);
            if (isst_) {
                stem1_ = stem;
            } else {
                stem2_ = stem;
                bool same = false;
                iccheq(stem1_, stem2_, same, errmes_);
                if (!same) semantic(" Intertemporal elements stems are different.");
            }
            state_ = 32;
            return move::read;
        }
        case 32:
            if (!is_op("[")) return error();
            cfrec_ = intrec_ = negfst_ = false;
            mult_ = 1;
            state_ = 33;
            return move::read;
        case 33:
            // A minus directly after "[" belongs to the integer, so "[-3]" gives -3. It may not
            // stand before a coefficient, which the name branch checks through negfst_.
            if (is_op("-") && !negfst_ && !cfrec_ && !intrec_) {
                negfst_ = true;
                mult_ = -1;
                return move::read;
            }
            if (type_ == 'd') {
                if (intrec_) return error();
                intrec_ = true;
                if (kdpflags::semchk) {
                    std::int64_t n = 0;
                    // Nine digits with either sign fit the 32-bit offset. A longer number is
                    // reported and n stays 0.
                    if (token_.size() > 9) {
                        semantic(" Integer " + token_ + " is too large here.");
                    } else {
                        vtchti8(token_, n, errmes_);
                    }
                    const std::int32_t v = static_cast<std::int32_t>(mult_ * n);
                    if (isst_) {
                        res_.isin = v;
                        // Without a coefficient the row is set to 0, so range_end() can compare
                        // the two ends: both 0 means two plain integers.
                        if (!cfrec_) res_.iscn = 0;
                    } else {
                        res_.iein = v;
                        if (!cfrec_) res_.iecn = 0;
                    }
                }
                state_ = 34;
                return move::read;
            }
            if (type_ == 'n') {
                // One coefficient for each end, and no sign in front of it.
                if (cfrec_ || negfst_) return error();
                cfrec_ = true;
                if (kdpflags::semchk) {
                    bool found = false;
                    char which = ' ', psim = ' ';
                    std::int32_t p = 0;
                    kdsmcv(token_, found, which, p, t::mmncs, t::numcs, t::csnam, t::mmnvc, t::numvc, t::vcnam, psim,
                           errmes_);
                    if (which == 'c') {
                        if (kdsdec::currentpostsim == 'n' && psim == 'y') {
                            semantic(" This coefficient \"" + trimmed(t::csnam(p)) +
                                     "\" is a Postsim one, so is  only allowed in Postsim statements.");
                        } else {
                            (isst_ ? res_.iscn : res_.iecn) = p;
                            (isst_ ? res_.isin : res_.iein) = 0;
                            // The row is stored already; these tests only report, one fault at a
                            // time.
                            if (t::cstp(p) != 'i') semantic(" This is not an integer coefficient.");
                            else if (t::csnind(p) != 0) semantic(" Set size coefficients must have no arguments.");
                            else if (kdsdec::dfpostsim != 'y' && t::csdif(p) != 0)
                                semantic(" Set size coefficients must be parameters.");
                        }
                    } else if (which == 'v') {
                        semantic(" Variables are not expected here.");
                    } else {
                        semantic(" Unknown coefficient.");
                    }
                }
                state_ = 34;
                return move::read;
            }
            return error();
        case 34:
            if (is_op("]")) {
                state_ = 35;
                return move::read;
            }
            // An integer ends the expression, so a sign is taken only after a coefficient.
            if ((is_op("+") || is_op("-")) && !intrec_) {
                mult_ = is_op("+") ? 1 : -1;
                state_ = 33;
                return move::read;
            }
            return error();
        default:  // 35
            // isst_ turns false here. If it is still true at ")", the set was given as a single
            // element, such as "(p[0])".
            if (is_op("-") && isst_) {
                isst_ = false;
                state_ = 31;
                return move::read;
            }
            if (!is_op(")")) return error();
            if (kdpflags::semchk) range_end();
            state_ = 20;
            return move::read;
    }
}

void set_parser::range_end() {
    if (isst_ && kdsdec::vtok) {
        // A single element is a range that ends where it starts.
        res_.iecn = res_.iscn;
        res_.iein = res_.isin;
    }
    // Both ends count: p[0] - p[5] gives 5 - 0 + 1 = 6.
    const std::int64_t count = isst_ ? 1 : std::int64_t{res_.iein} - res_.isin + 1;
    if (res_.szst == 'f') {
        if (!kdsdec::vtok) return;
        // The number of elements is fixed only when both ends use the same coefficient or none.
        // From T to T+4 there are five elements whatever T is, but from T to U the number depends
        // on their values.
        if (!isst_ && res_.iscn != res_.iecn) {
            semantic(" Set size fixed but not a fixed number of elements.\\\\n  [ Use 'MAXIMUM SIZE', not 'SIZE'. ]");
        } else if (count != t::stszub(r_)) {
            semantic(" Number of elements " + std::to_string(count) + " does not agree with set size " +
                     std::to_string(t::stszub(r_)) + " specified.");
        }
    } else if (res_.iscn >= 0 && res_.iscn == res_.iecn) {
        // No plain SIZE was given, yet the ends differ by a constant, so the size is worked out
        // here and counts as fixed.
        res_.szst = 'f';
        if (kdsdec::vtok) {
            const std::int64_t n = std::int64_t{res_.iein} - res_.isin + 1;
            if (n > largest_set) {
                too_large(n);
            } else if (!maxrec_) {
                // A range that runs downwards, such as p[5] - p[2], gives -2 here; accept() turns
                // a negative size into 0.
                t::stszub(r_) = static_cast<std::int32_t>(n);
            } else if (n != t::stszub(r_)) {
                semantic(" The fixed number " + std::to_string(n) + " of elements does not agree with the\\\\n  MAXIMUM SIZE " +
                         std::to_string(t::stszub(r_)) + " specified. [ Use just 'SIZE', not 'MAXIMUM SIZE'. ]");
            }
        }
    } else {
        // The ends use different coefficients, so the size depends on their values.
        res_.szst = 'i';
    }
    if (kdsdec::vtok) {
        t::stelst(r_) = 'i';
        res_.istm = cut_pad(stem1_, stem_width);
    }
}

// ---- set expressions, equality, products and ranked sets

set_parser::move set_parser::state41() {
    if (type_ == 'n') {
        setno1_ = kdpflags::semchk ? lookup_set(token_) : 0;
        // One name does not show the form of the statement. An operator behind it makes it an
        // expression; otherwise state42() decides between equality, product and ranked set, and
        // setno1_ keeps the set for either.
        peek();
        const bool expression =
            peeked("-") || peeked("\\") || peeked("+") || peeked_word("UNION") || peeked_word("INTERSECT");
        if (!expression) {
            state_ = 42;
            return move::read;
        }
        // These two tests apply to expressions only. Equality and the other forms have their own
        // rules, which is why they wait until the form is known.
        if (kdpflags::semchk && setno1_ > 0) {
            if (t::stelst(setno1_) == 'u')
                semantic(" Sets in set expression statements must have element names.\\\\n   But this set '" +
                         trimmed(t::stnam(setno1_)) + "' has unknown elements.");
            if (t::sttp(setno1_) == 'i')
                semantic(" Intertemporal sets are not allowed in SET statements\\\\n  of the form \"set1 = set2 <etc> ;\".");
        }
        res_.stcui = 'e';
        add_term(setno1_, 1);
        state_ = 52;
        return move::read;
    }
    // A quoted element can only begin an expression, so no look ahead is needed.
    if (type_ == 'q') {
        add_singleton(1);
        res_.stcui = 'e';
        state_ = 52;
        return move::read;
    }
    return error();
}

set_parser::move set_parser::state42() {
    if (is_op(";")) {
        // The ";" is already in hand, so the work is done here and the statement ends without
        // passing through state20().
        equality();
        return move::end;
    }
    if (type_ == 'n' && (word("x") || word("RANKED"))) {
        const bool ranked = word("RANKED");
        res_.stcui = ranked ? 'r' : 'p';
        if (kdpflags::semchk && setno1_ > 0) {
            if (ranked && t::stelst(setno1_) == 'u')
                semantic(" Sets in set union/intersect/prod/complement/ranked  \\\\n    statements must have element "
                         "names.\\\\n   But the earlier set \"" +
                         trimmed(t::stnam(setno1_)) + "\" has unknown elements.");
            if (t::sttp(setno1_) == 'i')
                semantic(" Intertemporal sets are not allowed in SET\\\\n   union/interesct/prod/complement/ranked "
                         "statements.");
        }
        if (kdpflags::semchk && sttpsp_ && t::sttp(r_) == 'i')
            semantic(" The set qualifier \"(INTERTEMPORAL)\" is not allowed in SET\\\\n   "
                     "union/interesct/prod/complement/ranked statements.");
        state_ = ranked ? 44 : 43;
        return move::read;
    }
    return error();
}

void set_parser::equality() {
    res_.stcui = '=';
    if (kdpflags::semchk && setno1_ > 0) {
        // Copying an intertemporal set is accepted only with an explicit NON_INTERTEMPORAL. With
        // INTERTEMPORAL, or with no qualifier, it is refused.
        if (t::sttp(setno1_) == 'i') {
            if (sttpsp_ && t::sttp(r_) == 'i')
                semantic(" Set statments of the form \"SET (INTERTEMPORAL) set1 = set2 ;\"\\\\n   where set2 is an "
                         "intertemporal set are not allowed.");
            else if (!sttpsp_)
                semantic(" Intertemporal sets are only allowed in SET statements\\\\n  of the form \"set1 = set2 ;\" "
                         "when an explicit qualifier\\\\n   \"(INTERTEMPORAL)\" or \"(NON_INTETEMPORAL)\" is included.");
        }
        if (t::stelst(setno1_) == 'u')
            semantic(" Sets in set equality statements must have element names.\\\\n   But this set '" +
                     trimmed(t::stnam(setno1_)) + "' has unknown elements.");
    }
    if (!counto_ && kdsdec::vtok && setno1_ > 0) {
        res_.szst = t::stszst(setno1_);
        t::stszub(r_) = t::stszub(setno1_);
        t::stelst(r_) = '=';
        if (t::stelst(setno1_) == 'f') {
            // Known elements are copied, so the new set has records of its own and does not share
            // those of the old one. They start at tpstel_ + 1, the same place that accept() gives
            // the set when it moves tpstel_ past them.
            t::stelst(r_) = 'f';
            t::stadd(r_) = tpstel_ + 1;
            // the whole record: the long names come along with the short ones
            std::string rec(element_record_width, ' ');
            for (std::int32_t k = 1; k <= t::stszub(setno1_); ++k) {
                kdgtrc(kdunits::eltun, t::stadd(setno1_) + k - 1, rec, errmes_);
                kdptrc(kdunits::eltun, t::stadd(r_) + k - 1, rec, errmes_);
            }
        }
        // The negative or special code in the coefficient fields marks an equality, and the
        // integer fields then hold the old set's row instead of range ends.
        res_.iscn = res_.iecn = kxbas1::setequalityint;
        res_.isin = res_.iein = setno1_;
        // Equal sets are subsets of each other, so a pair is added in each direction. tbn2 is the
        // number of the last one. Sets of different type get no pair.
        if (t::sttp(setno1_) == t::sttp(r_)) {
            add_subset_row(setno1_, r_);
            add_subset_row(r_, setno1_);
            res_.tbn2 = t::numss;
            res_.stp = 'e';
        }
    }
    res_.enfn = 0;
    res_.enhd = std::string(header_width, ' ');
}

set_parser::move set_parser::state43() {
    if (res_.stcui != 'p') {
        internal("E-Expect set product in STATE 43");
        return move::stop;
    }
    if (type_ != 'n') {
        return error();
    }
    const std::int32_t setno2 = kdpflags::semchk ? lookup_set(token_) : 0;
    state_ = 20;
    if (kdsdec::vtok && setno1_ > 0 && setno2 > 0) {
        res_.szst = 'p';
        // Multiplied in 64 bits: two sets of 100000 elements give 10000000000, which 32 bits
        // cannot hold.
        const std::int64_t n = std::int64_t{t::stszub(setno1_)} * t::stszub(setno2);
        if (n > largest_set) {
            too_large(n);
        } else {
            t::stszub(r_) = static_cast<std::int32_t>(std::max<std::int64_t>(n, 0));
            const char e1 = t::stelst(setno1_), e2 = t::stelst(setno2);
            // Both operands have their names on file, so the product's names are built at once
            // behind tpstel_. If one has unknown elements the product is unknown as well; in the
            // remaining cases it is marked 'p', with no names written here.
            if (e1 == 'f' && e2 == 'f') {
                t::stelst(r_) = 'f';
                t::stadd(r_) = tpstel_ + 1;
                bool doneok = true;
                std::string prbel1(element_name_width, ' '), prbel2(element_name_width, ' ');
                std::string orig1(element_name_width, ' '), orig2(element_name_width, ' ');
                std::int64_t prben1 = 0, prben2 = 0;
                std::int32_t probsetno = 0;
                qrinc3::fixed_names unused(static_cast<std::int32_t>(element_name_width));
                kxelpr(kdunits::eltun, 1, unused, t::stnam(setno1_), t::stnam(setno2), t::stnam(r_), t::stadd(setno1_),
                       t::stadd(setno2), t::stadd(r_), t::stszub(setno1_), t::stszub(setno2), doneok, prbel1, prbel2,
                       prben1, prben2, probsetno, orig1, orig2, errmes_);
                if (!doneok) {
                    ctx_.semantic_error(sttok_, errmes_);
                    // 3 means that two pairs join to the same name. 1 or 2 names the operand in
                    // which two elements become equal once they are shortened for joining.
                    if (probsetno == 3) {
                        // Two pairs joined into the same name: refused with the run-time message.
                        vt_output::vt_to_out_n(vt_output::out_mode::both, kdunits::infun,
                                               product_name_clash(prben1, prben2, prbel1));
                    } else if (probsetno == 1 || probsetno == 2) {
                        const std::string where = probsetno == 1 ? "first " : "second";
                        vt_output::vt_to_out_n(vt_output::out_mode::both, kdunits::infun,
                                               " Unable to assign names for elements of Set product.\\\\n [Problem "
                                               "occurs with elements \"",
                                               vt::pad(orig1, element_name_width), "\" (number ", std::to_string(prben1),
                                               ") and\\\\n   \"", vt::pad(orig2, element_name_width), "\" (number ",
                                               std::to_string(prben2), ") of the ", where, " set.");
                        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                               "  When trying to assign elements, these elements are both\\\\n   "
                                               "truncated to \"",
                                               trimmed(prbel1), "\".]");
                    } else {
                        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                               "ProbSetNo=", std::to_string(probsetno));
                        internal("E-Unexpected ProbSetNo");
                        return move::stop;
                    }
                    vtmanref::manreftt("vtd2.4.6.10", "[See Section 4.6.10 of VTD-2.]", errmes_);
                }
            } else if (e1 == 'u' || e2 == 'u') {
                t::stelst(r_) = 'u';
            } else {
                t::stelst(r_) = 'p';
            }
            t::sttp(r_) = 'n';
        }
    }
    res_.iscn = res_.iecn = kxbas1::setproductint;
    // For a product the range fields carry the rows of the two operands.
    res_.isin = setno1_;
    res_.iein = setno2;
    return move::read;
}

set_parser::move set_parser::state46() {
    if (type_ != 'n') {
        return error();
    }
    state_ = 20;
    if (!kdpflags::semchk) return move::read;
    bool found = false;
    char which = ' ', psim = ' ';
    std::int32_t pos = 0;
    kdsmcv(token_, found, which, pos, t::mmncs, t::numcs, t::csnam, t::mmnvc, t::numvc, t::vcnam, psim, errmes_);
    auto argument_set = [&](const vt::array1<std::int32_t>& nind, const vt::array1<std::int32_t>& stn,
                            std::int32_t dim) {
        std::int32_t k = 0;
        // The argument sets of all coefficients lie one after another, so the argument counts of
        // the earlier ones give the offset. With counts 2, 0, 1 and pos = 3, k is 2 and the set is
        // in entry 3. An entry beyond the array gives 0, which matches no set row.
        inttot(dim, pos - 1, nind, k, errmes_);
        return k + 1 <= stn.size() ? stn(k + 1) : 0;
    };
    if (which == 'c') {
        // The tests form one chain, so only the first rule broken is reported. The argument is
        // looked up last, when it is known that there is exactly one.
        if (psim == 'y' && kdsdec::currentpostsim == 'n')
            semantic(" This coefficient \"" + trimmed(t::csnam(pos)) +
                     "\" is a Postsim one, so is  only allowed in Postsim statements.");
        else if (t::cstp(pos) != 'r')
            semantic(" This Coefficient \"" + trimmed(t::csnam(pos)) + "\" is not a REAL Coefficient so is not allowed here.");
        else if (t::csnind(pos) != 1)
            semantic(" Only Coefficients with one argument are allowed here, but\\\\n  this Coefficient has " +
                     std::to_string(t::csnind(pos)) + " arguments.");
        else if (setno1_ > 0 && argument_set(t::csnind, qrinc1::csstn, t::mmncs) != setno1_)
            semantic(" The argument of this Coefficient does not range over the set \"" + trimmed(t::stnam(setno1_)) +
                     "\".");
    } else if (which == 'v') {
        if (kdsdec::currentpostsim == 'n')
            semantic(" This variable \"" + trimmed(t::vcnam(pos)) + "\" is only allowed in Postsim statements.");
        else if (t::vcnind(pos) != 1)
            semantic(" Only variables with one argument are allowed here, but\\\\n  this variable has " +
                     std::to_string(t::vcnind(pos)) + " arguments.");
        else if (setno1_ > 0 && argument_set(t::vcnind, qrinc1::vcstn, t::mmnvc) != setno1_)
            semantic(" The argument of this variable does not range over the set \"" + trimmed(t::stnam(setno1_)) +
                     "\".");
    } else {
        semantic(" Unknown coefficient or variable.");
    }
    res_.iscn = res_.iecn = kxbas1::setrankedint;
    res_.isin = setno1_;
    // The sign tells the two kinds apart: a positive value is a coefficient's row, a negative one
    // a variable's, and 0 means the name was not found.
    res_.iein = which == 'c' ? pos : which == 'v' ? -pos : 0;
    res_.istm = cut_pad(setrankeddown_ ? "d" : "u", stem_width);
    if (!counto_ && kdsdec::vtok && setno1_ > 0) {
        res_.szst = t::stszst(setno1_);
        t::stszub(r_) = t::stszub(setno1_);
        t::stelst(r_) = 'R';
        // The subset pairs wait for accept(). The ";" has not been read yet, and if it turned out
        // to be missing, rows added now would trip the exit check in run().
        ranked_pair_ = true;
    }
    return move::read;
}

set_parser::move set_parser::state51() {
    res_.stcui = 'e';
    if (is_op("(")) {
        add_term(kxbas1::lbint, 2);
        // Stays in this state, so that several brackets may open in a row.
        ++bracketdepth_;
        return move::read;
    }
    if (type_ == 'q') {
        add_singleton(3);
    } else if (type_ == 'n') {
        if (kdpflags::semchk) {
            const std::int32_t setno3 = lookup_set(token_);
            if (setno3 > 0) {
                if (t::sttp(setno3) == 'i')
                    semantic(" Intertemporal sets are not allowed in SET statements\\\\n  of the form \"set1 = set2 "
                             "<etc> ;\".");
                peek();
                const auto& tm = termsexpression_;
                // The one form in which unknown elements are accepted: exactly "A - B ;", both
                // sets non-intertemporal, A known and B unknown. The two earlier terms are A and
                // the minus, and the look ahead makes sure that nothing follows B.
                const bool known_minus_unknown = peeked(";") && tm.size() == 2 && tm[0] > 0 &&
                                                 tm[1] == kxbas1::complementint && t::sttp(tm[0]) == 'n' &&
                                                 t::sttp(setno3) == 'n' && t::stelst(tm[0]) != 'u' &&
                                                 t::stelst(setno3) == 'u';
                if (known_minus_unknown) {
                    res_.isin = tm[0];
                    res_.iein = setno3;
                    iskusimplecomplementexpression_ = true;
                } else if (t::stelst(setno3) == 'u') {
                    semantic(" Sets in set expression statements must have element names.\\\\n   But this set '" +
                             trimmed(t::stnam(setno3)) + "' has unknown elements.");
                }
            }
            add_term(setno3, 4);
        }
    } else {
        return error();
    }
    peek();
    // A ";" may only follow an operand or a closing bracket, so the end of an expression is looked
    // for here and after ")", never after an operator.
    state_ = peeked(";") ? 20 : 52;
    return move::read;
}

set_parser::move set_parser::state52() {
    std::int32_t code = 0;
    if (is_op(")")) {
        code = kxbas1::rbint;
    } else if (is_op("+")) {
        code = kxbas1::plusint;
    } else if (is_op("-")) {
        code = kxbas1::complementint;
    } else if (is_op("\\")) {
        code = kxbas1::relativecomplementint;
    } else if (type_ == 'n' && word("UNION")) {
        code = kxbas1::unionint;
    } else if (type_ == 'n' && word("INTERSECT")) {
        code = kxbas1::intersectint;
    } else {
        return error();
    }
    add_term(code, 5);
    if (code != kxbas1::rbint) {
        state_ = 51;
        return move::read;
    }
    // Depth stays at 0 for a bracket without a partner, so state20() does not report the same
    // mistake again.
    if (bracketdepth_ > 0) --bracketdepth_;
    else syntax(" Is no earlier matching \"(\"");
    peek();
    if (peeked(";")) state_ = 20;
    return move::read;
}

set_parser::move set_parser::state53() {
    if (!counto_) {
        internal("E-Should only get to STATE 53 if COUNTO is true");
        return move::stop;
    }
    res_.stcui = 'e';
    // Each name other than the two word operators counts as a set; quoted elements, signs and
    // brackets do not. At the ";" the count is handed back in enfn and the parse stops without a
    // commit.
    if (type_ == 'n' && !word("UNION") && !word("INTERSECT")) ++numsetsinexpression_;
    if (is_op(";")) {
        res_.enfn = numsetsinexpression_;
        return move::stop;
    }
    return move::read;
}

// ---- the end of the statement

void set_parser::closing_work() {
    if (!kdpflags::semchk || !kdsdec::vtok) return accept();
    // 1. intertemporal sets need fixed or intertemporal elements
    if (t::sttp(r_) == 'i') {
        const char e = t::stelst(r_);
        // '=' is allowed because the elements then come from the other set. Given or intertemporal
        // elements also need a size that goes with them.
        const bool ok = e == '=' || (e == 'f' && res_.szst == 'f') || (e == 'i' && (res_.szst == 'f' || res_.szst == 'i'));
        if (!ok) {
            semantic(" Intertemporal sets must have fixed elements or intertemporal elements.\\\\n  Fixed elements should "
                     "be specified as in case (1) of the reference\\\\n  given here. Intertemporal elements should be "
                     "specified as in case (5)\\\\n  of the reference given here.");
            vtmanref::manreftt("vtd2.3.1", "[See Section 3.1 of VTD-2.]", errmes_);
            if (ctx_.extras) return accept();
        }
    }
    // 2. coefficients of an extra set must be in memory
    if (ctx_.extras) {
        for (std::int32_t c : {res_.szcn, res_.iscn, res_.iecn}) {
            // Values up to 0 in these fields stand for no coefficient or for a special code, and
            // must not be used as a row of csow.
            if (c <= 0 || !t::csow(c)) continue;
            semantic(" Coefficient '" + trimmed(t::csnam(c)) +
                     "' cannot be used in the definition of\\\\n  an \"extra\" set since it is not in memory.");
        }
    }
    if (res_.stcui != 'e' || !kdsdec::vtok) return accept();

    // 4. the expression rows
    const std::int32_t n = static_cast<std::int32_t>(termsexpression_.size());
    const std::int32_t ns = static_cast<std::int32_t>(singletonexpression_.size());
    kxbas1::ntermssetexp(r_) = n;
    std::int32_t skip = 0;
    // Terms of all sets share one array, in the order of the sets. The total over rows 1..numst is
    // where this one starts: after sets with 3 and 5 terms skip is 8 and the new terms begin at 9.
    // The new count is already in row r_, which the sum leaves out.
    inttot(kxbas1::dimntermssetexp, t::numst, kxbas1::ntermssetexp, skip, errmes_);
    // Enlarged before anything is written, to the size needed or to twice that in fast mode.
    if (skip + n > kxbas1::dimsetexparray) kxbas1::kxrasetexparray((skip + n) * increaserateint_, errmes_);
    for (std::int32_t k = 1; k <= n; ++k) kxbas1::setexparray(skip + k) = termsexpression_[k - 1];
    kxbas1::numsetsingleton(r_) = ns;
    std::int32_t sskip = 0;
    inttot(kxbas1::dimnumsetsingleton, t::numst, kxbas1::numsetsingleton, sskip, errmes_);
    if (sskip + ns > kxbas1::dimsetsingletonarray)
        kxbas1::kxrasetsingletonarray((sskip + ns) * increaserateint_, errmes_);
    for (std::int32_t k = 1; k <= ns; ++k)
        kxbas1::setsingletonarray(sskip + k) = singletonexpression_[k - 1].substr(0, element_name_width);
    res_.szst = 'e';
    t::stelst(r_) = 'E';
    res_.iscn = res_.iecn = kxbas1::setexpressionint;

    // 5. size and elements now, when every operand's elements are known
    bool doelements = true, canworkoutsize = true;
    for (std::int32_t v : termsexpression_) {
        if (v > 0) {
            doelements = doelements && t::stelst(v) == 'f';
            // A size follows from the operand sizes alone only with "+", "-" and brackets. UNION,
            // INTERSECT and "\" depend on which elements the sets share, so the size needs the
            // names. Quoted elements are negative terms and block neither flag.
            canworkoutsize = canworkoutsize && t::stszst(v) == 'f';
        } else if (v == kxbas1::unionint || v == kxbas1::intersectint || v == kxbas1::relativecomplementint) {
            canworkoutsize = false;
        }
    }
    if (ctx_.extras) canworkoutsize = false;
    if (doelements || canworkoutsize) {
        res_.szst = 'f';
        if (doelements) {
            t::stelst(r_) = 'f';
            // Set before the call, together with the stored terms: kxstexp gets only the row
            // number r_ and works from the tables.
            t::stadd(r_) = tpstel_ + 1;
        }
        bool doneok = false;
        std::string errortype;
        std::int32_t thissetsize = 0, neweltstart = 0;
        kxstexp("kd", r_, kdunits::eltun, doelements, !doelements, kdunits::infun, ctx_.extras, kdsdec::rdlno, sttok_,
                ctx_.mmcm, ctx_.cmst, ctx_.cmen, ctx_.cmdnum, ctx_.mmcmch, ctx_.cmch, doneok, errortype, thissetsize,
                neweltstart, errmes_);
        if (doneok) t::stszub(r_) = thissetsize;
    }

    // 6. the subsets the expression implies
    if (kdsdec::vtok) {
        const auto& tm = termsexpression_;
        auto is_set = [](std::int32_t v) { return v > 0; };
        // Relies on the operator codes lying in one run between these two values. A code for a new
        // operator has to fall inside it.
        auto is_operator = [](std::int32_t v) { return v <= kxbas1::unionint && v >= kxbas1::relativecomplementint; };
        std::int32_t firstsetnumber = 0;
        bool allunions = true, allintersects = true, all_simple = true, toplevel_simple = true;
        std::int32_t lastop = 0, depth = 0;
        for (std::int32_t v : tm) {
            if (is_set(v) && firstsetnumber == 0) firstsetnumber = v;
            if (v == kxbas1::lbint) ++depth;
            if (v == kxbas1::rbint) --depth;
            if (v < 0 && v >= kxbas1::relativecomplementint &&
                !(v == kxbas1::lbint || v == kxbas1::rbint || v == kxbas1::complementint ||
                  v == kxbas1::relativecomplementint))
                all_simple = false;
            if (!is_operator(v)) continue;
            lastop = v;
            allunions = allunions && (v == kxbas1::unionint || v == kxbas1::plusint);
            allintersects = allintersects && v == kxbas1::intersectint;
            if (depth == 0 && v != kxbas1::complementint && v != kxbas1::relativecomplementint) toplevel_simple = false;
        }
        const std::int32_t nt = static_cast<std::int32_t>(tm.size());
        // In "A UNION B + C" each set is a subset of the result; in "A INTERSECT B" the result is
        // a subset of each set.
        if (allunions || allintersects) {
            for (std::int32_t v : tm) {
                if (!is_set(v) || !kdsdec::vtok) continue;
                if (allunions) add_subset_row(v, r_);
                else add_subset_row(r_, v);
            }
        } else if (nt > 0 && is_set(tm[nt - 1]) && kdsdec::vtok) {
            // In a mixed expression only the last operator and the set right behind it are used.
            // "(A UNION B) INTERSECT C" makes the result a subset of C; "(A INTERSECT B) UNION C"
            // makes C a subset of the result.
            if (lastop == kxbas1::intersectint) add_subset_row(r_, tm[nt - 1]);
            else if (lastop == kxbas1::unionint || lastop == kxbas1::plusint) add_subset_row(tm[nt - 1], r_);
        }
        if (nt == 3 && is_set(tm[0]) && (tm[1] == kxbas1::complementint || tm[1] == kxbas1::relativecomplementint)) {
            // The "-" requires B to lie inside A, which is searched for through the recorded
            // subset pairs; "\" makes no such demand. Either way the result is a subset of A.
            if (tm[1] == kxbas1::complementint && is_set(tm[2])) {
                bool answer = false;
                std::int32_t level = 0;
                vt::array1<std::int32_t> ssdecn(subset_search_depth);
                kdsmis(tm[2], tm[0], kdsdec::currentpostsim == 'n', t::mmnss, t::numss, t::ssltsn, t::ssbgsn, answer,
                       level, subset_search_depth, "MSSDEC declared locally in KDSST", 0, ssdecn, errmes_);
                if (!answer)
                    semantic(" Set '" + trimmed(t::stnam(tm[2])) + "' is not a subset of set '" + trimmed(t::stnam(tm[0])) +
                             "'.");
            }
            if (kdsdec::vtok) add_subset_row(r_, tm[0]);
        } else if (nt > 3 && (all_simple || (is_set(tm[0]) && toplevel_simple))) {
            if (firstsetnumber == 0) return internal("E-Expected FirstSetFound TRUE");
            // Taking elements away leaves a subset of the first set. "A - (B UNION C)" qualifies
            // although it holds a UNION, because the only operator outside the brackets is a "-".
            if (kdsdec::vtok) add_subset_row(r_, firstsetnumber);
        }
        res_.tbn2 = t::numss;
        res_.stp = 'e';
    }
    accept();
}

void set_parser::accept() {
    // The last gate before the commit, reached from each path through closing_work(). A report
    // made at any earlier step keeps the set out through vtok.
    if (!kdpflags::semchk || !kdsdec::vtok || counto_) return;
    if (ranked_pair_) {
        add_subset_row(setno1_, r_);
        add_subset_row(r_, setno1_);
        res_.stp = 'e';
        res_.tbn2 = t::numss;
    }
    // From here on the set exists for later statements.
    t::numst = r_;
    // Must come before tpstel_ moves, because a negative size would move it backwards over records
    // of earlier sets.
    if (t::stszub(r_) < 0) t::stszub(r_) = 0;
    const char e = t::stelst(r_);
    if (e == 'f' || (ctx_.extras && e == 'i' && !qrinc1::dopre)) {
        // The start is taken before the pointer moves. With tpstel_ = 40 and 3 elements the set
        // owns records 41 to 43, tpstel_ becomes 43 and the next set starts at 44. Sets whose
        // elements are not on file yet claim no records here.
        t::stadd(r_) = tpstel_ + 1;
        tpstel_ += t::stszub(r_);
    }
    res_.tbn = r_;
}

}  // namespace

void kdsst(bool& eof, bool counto, std::int32_t, std::string_view, std::int32_t& tpstel, vt::array1<std::string>&,
           set_results& res, const statement_context& ctx, bool increasesetexpstackfast, std::string& errmes) {
    // A new parser for each statement, so no flag or term is carried over from the one before. The
    // unnamed parameters are not used.
    set_parser p(eof, counto, tpstel, res, ctx, increasesetexpstackfast, errmes);
    p.run();
}
