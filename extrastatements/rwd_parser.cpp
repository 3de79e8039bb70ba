// The READ, WRITE and DISPLAY statement parser: qualifiers, quantifiers, the named coefficient,
// variable or set with its arguments, the location, the labelling and the new table row.
#include "extrastatements/rwd_parser.hpp"

#include <algorithm>
#include <vector>

#include "extrastatements/kdsdec.hpp"
#include "extrastatements/statement_reader.hpp"
#include "extrastatements/transfer_parser.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "sets/set_store.hpp"
#include "sets/subset_relation.hpp"

namespace t = kdkxcom1;

namespace {

constexpr std::int32_t quantifier_capacity = 7;
constexpr std::int32_t maxnumcvtable = 200;
constexpr std::int32_t list_capacity = 15;
constexpr std::size_t label_width = 80;
// Serves as a marker too: location_complete stores it as the header of a WRITE(ALLSETS), and later
// writes to the same file look for it among the earlier headers.
constexpr std::string_view allsets_header = "xXaS";

// Cutting comes before padding, so a text that is too long loses its tail and a short one is
// filled up to the field width.
std::string cut_pad(std::string_view s, std::size_t width) { return vt::pad(s.substr(0, std::min(s.size(), width)), width); }
std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

// Argument count and sets of coefficient (var false) or variable no, read from the tables (the
// sets beyond the 15th, and any outside the lists, as 0).
std::int32_t argument_sets(bool var, std::int32_t no, std::array<std::int32_t, 15>& sets) {
    sets.fill(0);
    // Numbers below 1 occur in normal use: name_step holds 0 after a failed lookup and a negative
    // number for a set. Both give no arguments and a zeroed list.
    if (no < 1) return 0;
    const std::int32_t n = var ? t::vcnind(no) : t::csnind(no);
    const std::int32_t start = var ? t::vcstnp(no) : t::csstnp(no);
    const auto& list = var ? qrinc1::vcstn : qrinc1::csstn;
    for (std::int32_t k = 1; k <= std::min<std::int32_t>(n, 15); ++k) {
        // The position is worked out in 64 bits and then tested against the list, so a bad start
        // cannot index outside it. With start 40 and three arguments, entries 40, 41 and 42 are
        // read.
        const std::int64_t p = std::int64_t{start} + k - 1;
        sets[static_cast<std::size_t>(k - 1)] = p >= 1 && p <= list.size() ? list(p) : 0;
    }
    // The count comes straight from the table and is not cut to 15, although sets holds 15
    // entries. Callers that index by it have to mind the size of their own arrays.
    return n;
}

// A state machine for one statement. State 1 takes quantifiers and the name, 2 the location, 7 the
// labelling and the closing ";". States 21 and 22 read the READ qualifiers, 30 and 31 those of
// WRITE, 41 and 42 that of DISPLAY. A qualifier list normally leads back to state 1. Members carry
// findings from one state to the next, while the row f_, the token records and the error text
// belong to the caller and are filled in place.
class rwd_parser {
public:
    // Apart from igtype, init and the sized local arrays, the arguments are kept as references, so
    // they must outlive the parser, and the caller sees changes even when the statement is
    // abandoned half way.
    rwd_parser(std::string_view igtype, bool& eof, bool init, bool& echinf, std::int32_t& tpstel, index_names& names,
               const std::int32_t& mmrec, tkstore& rec, std::int32_t& tprec, rwd_fields& f,
               const statement_context& ctx, std::string& errmes)
        : igtype_(igtype), eof_(eof), init_(init), echinf_(echinf), tpstel_(tpstel), names_(names), mmrec_(mmrec),
          rec_(rec), tprec_(tprec), f_(f), ctx_(ctx), errmes_(errmes), insk_(quantifier_capacity),
          argsetnumbers_(list_capacity), argelementnames_(list_capacity) {}
    void run();

private:
    // Anything but a name token fails without a comparison, so an operator or information text
    // cannot be taken for a keyword.
    bool word(std::string_view w) {
        bool same = false;
        if (type_ == 'n') iccheq(token_, w, same, errmes_);
        return same;
    }
    bool is_op(std::string_view w) const { return type_ == 'o' && token_ == w; }
    void internal(std::string text) {
        errmes_ = std::move(text);
        termination::error_stop("KDSRWD", errmes_, termination::prog_err_id);
    }
    // Writes after the last used record and moves tprec_ on by the number of records kdttk1
    // reports. tprec_ therefore stays at the last record written, and tprec_ + 1 is where the next
    // token will start.
    void token(std::string_view tktp, std::int32_t tkint, std::string_view tkchar) {
        std::int32_t nrec = 0;
        kdttk1(kdunits::recun, mmrec_, "MMREC", rec_, tprec_ + 1, tktp, tkint, tkchar, nrec, errmes_);
        tprec_ += nrec;
    }
    void syntax(std::string_view line) { ctx_.syntax_error(sttok_, line, errmes_); }
    void semantic(std::string_view line) { ctx_.semantic_error(sttok_, line, errmes_); }
    // Looks one token ahead with echo off, between a save and a restore of the reading position.
    // The result goes to locals, so type_, token_ and sttok_ still describe the current token and
    // error messages keep pointing at it.
    bool peek_is(std::string_view op) {
        kdssrp(errmes_);
        char t2 = ' ';
        std::int32_t s2 = 0, l2 = 1;
        std::string tok2;
        ctx_.next_token(false, t2, s2, tok2, l2, errmes_);
        kdsrrp(errmes_);
        return t2 == 'o' && tok2 == op;
    }
    bool state1();
    bool name_step();
    bool read_element_token(std::int32_t csno, std::int32_t element);
    bool reads_separated();
    bool write_qualifier();
    bool location();
    void location_complete();
    bool state7();
    std::string end_of_text_line() const;

    std::string igtype_;
    bool& eof_;
    bool init_;
    bool& echinf_;
    std::int32_t& tpstel_;
    index_names& names_;
    const std::int32_t& mmrec_;
    tkstore& rec_;
    std::int32_t& tprec_;
    rwd_fields& f_;
    const statement_context& ctx_;
    std::string& errmes_;
    // Holds the indices of the open quantifiers. kdsgq receives it for each quantifier read, and
    // name_step later finds an index's set in it and checks its height against nquant_.
    index_stack insk_;

    int state_ = 1;
    // False means the last token was looked at but not used up. The main loop then skips its read
    // once, and the next state gets the same token.
    bool tkproc_ = true;
    char type_ = ' ';
    std::int32_t sttok_ = 0, ltoken_ = 1;
    std::string token_;
    std::string action_;
    // qlrec_ records that a qualifier list has been closed. After that, state 1 no longer accepts
    // "(" as the start of another one.
    bool qlrec_ = false, psimsp_ = false, wrtpsp_ = false, wrtablespec_ = false;
    bool shorteltspec_ = false, longeltspec_ = false, nofirstcolspec_ = false;
    bool infrec_ = false, dsvar_ = false, thisoneisvar_ = false, expectmore_ = false, isalternativeform_ = false;
    char psimtp_ = 'n', wrmapc_ = 'i';
    std::int32_t nquant_ = 0;
    // The names of a TABLE write in order: coefficient numbers as they are, variable numbers
    // negated. While the list is empty, name_step treats the name at hand as the first.
    std::vector<std::int32_t> cvtablenumbers_;
    std::int32_t nind1_ = 0;
    // The argument pattern of the first TABLE name, against which later names are checked. Where
    // that name was given an element, the set number is 0 and tableargeltnames_ holds the
    // element's name.
    std::array<std::int32_t, list_capacity> tableargsetno_{};
    std::array<std::string, list_capacity> tableargeltnames_{};
    // the location
    char loctp_ = 'w';
    // The step within the location, kept between calls of kdsloc. It has to be put back to 1
    // before a location starts.
    std::int32_t subst_ = 1;
    std::int32_t fileno_ = 0;
    std::string header_;
    // a list of sets and elements
    std::int32_t numargfound_ = 0;
    vt::array1<std::int32_t> argsetnumbers_;
    vt::array1<std::string> argelementnames_;
};

void rwd_parser::run() {
    vt_callinfo::scope ci("KDSRWD");
    // Start.
    echinf_ = true;
    // The statement starts in the mode of the surrounding block. A POSTSIM qualifier may later
    // turn psimtp_ and currentpostsim to 'y' for this statement, leaving dfpostsim alone.
    psimtp_ = kdsdec::dfpostsim;
    f_ = rwd_fields{};
    // The text fields start as blanks of full width, so a field that trims to nothing means that
    // none was given. state7 relies on this for the headers.
    f_.xrdhd = f_.xwrhd = std::string(header_width, ' ');
    f_.xwrlb = f_.xdslb = std::string(label_width, ' ');
    f_.xwrln = std::string(long_name_width, ' ');
    kdsdec::currentpostsim = psimtp_;
    kdsrwd1::reset();
    std::string opening;
    if (igtype_ == "rd") {
        f_.xrinit = init_ ? 'n' : 'y';
        action_ = init_ ? " initialize" : " read";
        f_.xrdtp = 'n';
        f_.xrdifheaderexists = 'n';
        // An initialize is parsed like a READ but without echoing its text, and its row differs in
        // xrinit.
        echinf_ = !init_;
        opening = "READ";
        loctp_ = 'r';
    } else if (igtype_ == "wr") {
        action_ = " write";
        opening = "WRIT";
    } else if (igtype_ == "ds") {
        action_ = " display";
        opening = "DISP";
    } else {
        return internal("Unexpected statement type");
    }
    eof_ = false;
    if (kdpflags::semchk) {
        // The quantifier stack has to start empty, since name_step requires its height to equal
        // the number of quantifiers read.
        insk_.tpinsk = 0;
        if (kdpflags::semok) {
            // xigsc is the record of the opening token and xigec, set at the closing ";", that of
            // the last one. Together they bracket the statement's records, which for a READ run
            // from "BREAD" to "EREAD".
            f_.xigsc = tprec_ + 1;
            token("op", 0, "B" + opening);
        }
    }

    for (;;) {
        // State 1 does its own reading, because it must try for a quantifier before it takes a
        // token.
        if (state_ != 1 && tkproc_) {
            ctx_.next_token(echinf_, type_, sttok_, token_, ltoken_, errmes_);
            if (type_ == 'f') {
                eof_ = true;
                syntax(end_of_text_line());
                return;
            }
            if (type_ == 'e') return;
        }
        tkproc_ = true;
        bool go_on = true;
        switch (state_) {
            case 1: go_on = state1(); break;
            case 2: go_on = location(); break;
            case 7:
                go_on = state7();
                // state7 also returns true after information text, so the token is tested again
                // and the statement closes on ";" alone. semok is looked at afresh because state7
                // may just have reported a semantic error.
                if (go_on && is_op(";")) {
                    if (kdpflags::semok) {
                        token("op", 0, "E" + opening);
                        f_.xigec = tprec_;
                    }
                    return;
                }
                break;
            case 21:
                if (word("BY_ELEMENTS")) {
                    // In an initialize the word is accepted but xrdtp stays 'n'.
                    if (!init_) f_.xrdtp = 'e';
                } else if (word("IfHeaderExists")) {
                    f_.xrdifheaderexists = 'y';
                } else {
                    syntax(" Expecting READ qualifier BY_ELEMENTS or IFHeaderExists.");
                    return;
                }
                state_ = 22;
                break;
            case 22:
                // A comma goes back for another qualifier. BY_ELEMENTS followed by IfHeaderExists
                // thus passes through 21, 22, 21, 22 and returns to state 1 for the name.
                if (is_op(",")) state_ = 21;
                else if (is_op(")")) {
                    qlrec_ = true;
                    state_ = 1;
                } else {
                    syntax(" Expecting \")\" or \",\" to end a READ qualifier.");
                    return;
                }
                break;
            case 30: go_on = write_qualifier(); break;
            case 31:
                if (is_op(",")) {
                    state_ = 30;
                } else if (is_op(")")) {
                    qlrec_ = true;
                    // WRITE(ALLSETS) names nothing, so state 1 is skipped. An "ar" token with -1
                    // takes the place of the name's token, and the location is read next with its
                    // own type 'S'.
                    if (f_.wrtype == 'S') {
                        token("ar", -1, "");
                        subst_ = 1;
                        loctp_ = 'S';
                        state_ = 2;
                    } else {
                        state_ = 1;
                    }
                } else {
                    syntax(" Expecting ')' to end WRITE qualifier SET.");
                    return;
                }
                break;
            case 41:
                if (!word("POSTSIM")) {
                    syntax(" Expecting the DISPLAY qualifier POSTSIM.");
                    return;
                }
                psimtp_ = 'y';
                kdsdec::currentpostsim = 'y';
                state_ = 42;
                break;
            case 42:
                if (!is_op(")")) {
                    syntax(" Expecting ')' to end a DISPLAY qualifier.");
                    return;
                }
                qlrec_ = true;
                state_ = 1;
                break;
            default: return internal("E-Unexpected state");
        }
        if (!go_on) return;
    }
}

// Chooses the message by the state in which the text ran out. The wording repeats that of the
// states themselves, so a change there needs the same change here. States 2, 41 and 42 get the
// general line.
std::string rwd_parser::end_of_text_line() const {
    switch (state_) {
        case 7:
            if (igtype_ != "wr") return " Expected information or ';'.";
            return f_.wrtype == 'S' ? " Expected labelling information or ';'.\\\\n (Neither header nor long name allowed here.)"
                                    : " Expected information, ';' or 'LONGNAME'.";
        case 21: return " Expecting READ qualifier BY_ELEMENTS or IFHeaderExists.";
        case 22: return " Expecting \")\" or \",\" to end a READ qualifier.";
        case 30: return " Expecting a WRITE qualifier SET/ALLSETS/BY_ELEMENTS/POSTSIM.";
        case 31: return " Expecting ')' to end WRITE qualifier SET.";
        default: return " End of file reached while still processing statement.";
    }
}

// Quantifiers, then the qualifier list or the name.
bool rwd_parser::state1() {
    constexpr std::string_view looking = " Looking for a quantifier or a coefficient name.";
    for (;;) {
        bool syer = false, answer = false;
        // kdsiq only tests whether a quantifier comes next. The position is restored afterwards so
        // that kdsgq, or the read of the name, starts from the same place.
        kdssrp(errmes_);
        kdsiq(3, syer, answer, ctx_, errmes_);
        kdsrrp(errmes_);
        if (syer) {
            info_line(looking);
            return false;
        }
        if (!answer) break;
        bool qeof = false, qsyer = false, iscond = false;
        std::string index, set;
        std::int32_t lindex = 0, indno = 0, lset = 0, setno = 0;
        kdsgq(igtype_, qeof, qsyer, false, index, lindex, indno, set, lset, setno, iscond, echinf_, mmrec_, tprec_,
              rec_, names_, insk_, ctx_, errmes_);
        if (qeof) eof_ = true;
        if (qeof || qsyer) return false;
        // The count runs on over repeated visits to state 1, so quantifiers may stand before the
        // qualifier list as well as after it.
        ++nquant_;
    }
    ctx_.next_token(echinf_, type_, sttok_, token_, ltoken_, errmes_);
    if (type_ == 'e') return false;
    if (is_op("(") && !qlrec_) {
        state_ = igtype_ == "rd" ? 21 : igtype_ == "wr" ? 30 : 41;
        return true;
    }
    if (type_ == 'n') return name_step();
    syntax(looking);
    return false;
}

bool rwd_parser::write_qualifier() {
    if (type_ != 'n') {
        syntax(" Expecting a WRITE qualifier SET/ALLSETS/BY_ELEMENTS/POSTSIM.");
        return false;
    }
    // Set ahead of the semantic switch: with semchk off, any name passes as a qualifier without
    // being compared with the known words.
    state_ = 31;
    if (!kdpflags::semchk) return true;
    // SET, ALLSETS and BY_ELEMENTS share one flag. The first of them is applied; a second is
    // reported and leaves the first in force.
    auto write_type = [&](auto apply) {
        if (wrtpsp_) {
            semantic(" WRITE type [SET or ALLSETS or BY_ELEMENTS] has already been specified.");
            return;
        }
        wrtpsp_ = true;
        apply();
    };
    auto layout = [&](bool& flag) {
        // The flag is raised before the count. One layout word gives 1 and passes, a different
        // second one gives 2 and is reported, and the same word twice still gives 1.
        flag = true;
        if (int(shorteltspec_) + int(longeltspec_) + int(nofirstcolspec_) > 1)
            semantic("At most one of \"ShortSetElt\", \"LongSetElt\", \"NoFirstCol\" is allowed .");
    };
    if (word("SET")) {
        write_type([&] { f_.wrtype = 's'; });
    } else if (word("ALLSETS")) {
        write_type([&] { f_.wrtype = 'S'; });
    } else if (word("BY_ELEMENTS")) {
        write_type([&] { wrmapc_ = 'c'; });
    } else if (word("PostSim")) {
        if (psimsp_) semantic("Qualifier \"PostSim\" has already been specified.");
        psimsp_ = true;
        psimtp_ = 'y';
        kdsdec::currentpostsim = 'y';
    } else if (word("TABLE")) {
        if (wrtablespec_) semantic("Qualifier \"TABLE\" has already been specified.");
        wrtablespec_ = true;
        cvtablenumbers_.clear();
    } else if (word("ShortSetElt")) {
        layout(shorteltspec_);
    } else if (word("LongSetElt")) {
        layout(longeltspec_);
    } else if (word("NoFirstCol")) {
        layout(nofirstcolspec_);
    } else {
        syntax(" Expecting a WRITE qualifier SET/ALLSETS/BY_ELEMENTS/POSTSIM.");
        return false;
    }
    return true;
}

// The coefficient, variable or set named in state 1, with its arguments.
bool rwd_parser::name_step() {
    const bool semchk = kdpflags::semchk;
    const bool is_wr = igtype_ == "wr", is_ds = igtype_ == "ds", is_rd = igtype_ == "rd";
    // Taken before step 4 appends to the list, so it keeps its value through the whole pass.
    // Without TABLE nothing is appended and it is true.
    const bool first_name = cvtablenumbers_.empty();
    std::int32_t csno = 0;
    char which = 'c';
    thisoneisvar_ = false;
    if (semchk) {
        // 1. lookup
        if (f_.wrtype == 'c') {
            bool found = false;
            char psim = ' ';
            kdsmcv(token_, found, which, csno, t::mmncs, t::numcs, t::csnam, t::mmnvc, t::numvc, t::vcnam, psim,
                   errmes_);
            if (which == 'c') {
                if (kdsdec::currentpostsim == 'n' && psim == 'y') {
                    semantic(" This coefficient \"" + trimmed(t::csnam(csno)) +
                             "\" is a Postsim one, so is  only allowed in Postsim statements.");
                    csno = 0;
                } else if ((is_rd && f_.xrdtp == 'e') || (is_wr && wrmapc_ == 'c')) {
                    // A coefficient counts as a set mapping when both csmpdm and csmpcd are
                    // positive. BY_ELEMENTS also needs the elements of the csmpcd set to be known.
                    // These two errors leave csno as it is.
                    if (!(t::csmpdm(csno) > 0 && t::csmpcd(csno) > 0))
                        semantic(" Only set mappings can be read/written BY_ELEMENTS.");
                    else if (t::stelst(t::csmpcd(csno)) == 'u')
                        semantic(" Elements of codomain set \"" + trimmed(t::stnam(t::csmpcd(csno))) +
                                 "\" are not known.\\\\n  Hence cannot read/write values of mapping BY_ELEMENTS.");
                }
            } else if (which == 'v') {
                // Variables need the post-simulation block or the PostSim qualifier, and cannot be
                // read. xwrvar or dsvar_ carries the finding on to the tokens and the row, while
                // thisoneisvar_ speaks for the present name alone.
                if (!is_rd && (kdsdec::dfpostsim == 'y' || psimtp_ == 'y')) {
                    if (is_wr) f_.xwrvar = thisoneisvar_ = true;
                    else dsvar_ = true;
                } else {
                    semantic(" Can only write/display a Variable in a post-sim statement.");
                    csno = 0;
                }
            } else {
                semantic(" Unknown coefficient.");
                csno = 0;
            }
        } else if (f_.wrtype == 's') {
            if (!is_wr) {
                internal("E-Expect write here");
                return false;
            }
            bool found = false;
            std::int32_t s = 0;
            gicfd(token_, static_cast<std::int32_t>(t::stnam.size()), t::stnam, 1, t::numst, found, s, errmes_);
            if (!found) {
                semantic(" Unknown set.");
            } else {
                // Sets are stored negated: set 12 gives csno -12. Tests for csno > 0 further down
                // thus leave them out.
                csno = -s;
                if (t::stelst(s) == 'u') {
                    semantic(" The elements of this set have not been specified.");
                } else if (kdsdec::currentpostsim == 'n' && t::stpostsim(s) == 'y') {
                    semantic(" This set \"" + trimmed(t::stnam(s)) +
                             "\" is a Postsim one, so is  only allowed in Postsim statements.");
                    csno = 0;
                }
            }
        } else {
            internal("E-Unexpected WRTYPE");
            return false;
        }
        if (is_rd) f_.xrdcsn = csno;
        else if (is_wr) f_.xwrcsn = csno;
        else f_.xdscsn = dsvar_ ? -csno : csno;

        // 2. values of a coefficient of an extra statement
        if (ctx_.extras && which == 'c' && csno > 0 && f_.wrtype == 'c') {
            const std::string name = trimmed(t::csnam(csno));
            const char as = t::csas(csno);
            // Status 'n' is an error, while 's' gives a warning and goes on. In both the 's' case
            // and the remaining ones the coefficient must also be in memory.
            if (as == 'n') {
                semantic(" Coefficient '" + name +
                         "' cannot be written or displayed in an \"extra\"\\\\n  statement since no values have been "
                         "assigned to it.");
            } else {
                if (as == 's') {
                    info_line("\\\\n %%WARNING.Only some values have been assigned to coefficient\\\\n '" + name +
                              "' which is being written or displayed in an \"extra\" statement.\\\\n");
                    termination::vtwrn("in", 1);
                    errmes_ = "W-Only some values assigned to coefficient in \"extra\" write/display";
                }
                if (t::csow(csno))
                    semantic(" Coefficient '" + name +
                             "' cannot be written or displayed in an \"extra\"\\\\n  statement since it is not in memory.");
            }
        }

        // 3. write markers
        if (is_wr && kdpflags::semok && first_name) {
            token("op", 0, f_.wrtype == 's' ? "st" : f_.xwrvar ? "vv" : "rv");
            if (wrmapc_ != 'i' && wrmapc_ != 'c') {
                internal(std::string("E-Unexpected WRMAPC:") + wrmapc_);
                return false;
            }
            token("op", 0, wrmapc_ == 'i' ? "in" : "el");
        }
    }

    // 4. a table write
    if (wrtablespec_ && semchk) {
        if (nquant_ > 0) {
            syntax(" Quantifiers not allowed in WRITE(TABLE) statement.");
            return false;
        }
        // The count including the new name is checked before the name is appended.
        incpar(static_cast<std::int32_t>(cvtablenumbers_.size()) + 1, maxnumcvtable,
               "MaxNumCVTable declared in KDSRWD", errmes_);
        cvtablenumbers_.push_back(thisoneisvar_ ? -csno : csno);
        if (!first_name) {
            // An argument list belongs to the first name. Clearing the flag keeps its result from
            // being applied to this one.
            isalternativeform_ = false;
            if (cvtablenumbers_.front() != 0 && csno != 0) {
                std::array<std::int32_t, list_capacity> full2{};
                const std::int32_t nind2 = argument_sets(thisoneisvar_, csno, full2);
                // The numbers of arguments must agree before the sets are compared position by
                // position.
                if (nind2 != nind1_) {
                    semantic(" This Coeff/Var has " + std::to_string(nind2) +
                             " arguments but the first Coeff/Var\\\\n  in this Write(TABLE) statement has a different "
                             "number " +
                             std::to_string(nind1_) + ".\\\\n These two numbers are meant to be the same.");
                } else {
                    for (std::int32_t j = 1; j <= nind2; ++j) {
                        const std::size_t jj = static_cast<std::size_t>(j - 1);
                        // Where the first name was given an element, that element is looked up in
                        // this name's set. Otherwise the first name's set must be a subset of this
                        // name's set, in that direction and not the other.
                        if (!vt::trim_right(tableargeltnames_[jj]).empty()) {
                            std::int32_t eltno = 0, elstno = 0;
                            kdscen(tableargeltnames_[jj], full2[jj], eltno, elstno, sttok_, tpstel_, ctx_, errmes_);
                            continue;
                        }
                        bool answer = false;
                        std::int32_t level = 0;
                        vt::array1<std::int32_t> ssdecn(subset_search_depth);
                        // answer starts false, so a position with an unknown set on either side
                        // skips the search and is reported like a failed subset.
                        if (tableargsetno_[jj] > 0 && full2[jj] > 0)
                            kdsmis(tableargsetno_[jj], full2[jj], kdsdec::currentpostsim == 'n', t::mmnss, t::numss,
                                   t::ssltsn, t::ssbgsn, answer, level, subset_search_depth,
                                   "DSSDEC declared locally in KDSGA", 0, ssdecn, errmes_);
                        if (!answer)
                            semantic(" Argument number " + std::to_string(j) + " of the first Coeff/Var \"" +
                                     (tableargsetno_[jj] > 0 ? trimmed(t::stnam(tableargsetno_[jj])) : "") +
                                     "\" is not a\\\\n  subset of the corresponding argument \"" +
                                     (full2[jj] > 0 ? trimmed(t::stnam(full2[jj])) : "") + "\" of this Coeff/Var.");
                    }
                }
            }
            if (peek_is("(")) semantic(" Argument are not allowed in WRITE(TABLE) after second or subsequent Coeff/Var names.");
        } else if (csno != 0) {
            // Takes the declared sets of the first name as the pattern. If a list of sets and
            // elements follows, step 5 overwrites them.
            nind1_ = argument_sets(thisoneisvar_, csno, tableargsetno_);
        }
    }

    // 5. a list of sets and elements in place of indices
    if (semchk && nquant_ == 0 && first_name && peek_is("(") && f_.wrtype != 's') {
        bool syer = false, leof = false;
        kdsgsea(true, sttok_, numargfound_, list_capacity, argsetnumbers_, argelementnames_, syer, leof, ctx_, errmes_);
        if (leof) eof_ = true;
        if (syer || leof) return false;
        isalternativeform_ = true;
        if (wrtablespec_) {
            for (std::int32_t j = 1; j <= list_capacity; ++j) {
                // An item without a positive set number is stored as 0. Its name, copied below,
                // then decides the check made for later TABLE names.
                tableargsetno_[static_cast<std::size_t>(j - 1)] = argsetnumbers_(j) > 0 ? argsetnumbers_(j) : 0;
                tableargeltnames_[static_cast<std::size_t>(j - 1)] = argelementnames_(j);
            }
        }
    }

    // 6. the name's token
    std::int32_t stsave = 0, nrsave = 0;
    if (kdpflags::semok && (first_name || !wrtablespec_)) {
        // With quantifiers the final token is written straight away. Without them "ar" is
        // provisional, as it is not yet known whether arguments follow, so its place and length
        // are kept for step 7. With tprec_ at 20 and a token of one record, stsave is 21 and
        // nrsave is 21 + 1 - 21 = 1.
        if (nquant_ > 0) {
            token((is_wr && f_.xwrvar) || (is_ds && dsvar_) ? "vv" : "rv", csno, "");
        } else {
            stsave = tprec_ + 1;
            token("ar", is_ds && dsvar_ ? -csno : csno, "");
            nrsave = tprec_ + 1 - stsave;
        }
    } else if (kdpflags::semok && wrtablespec_) {
        token("ar", csno, "");
    }

    // 7. the arguments
    const bool further_table_name = wrtablespec_ && !first_name;
    // Later TABLE names were checked in step 4 and take no arguments, so argument parsing and the
    // closing tokens are left out for them.
    if (!further_table_name) {
        argument_results a;
        if (f_.wrtype == 's') {
            if (nquant_ > 0) syntax(" No quantifiers are allowed when writing a set.");
            a.astp = 'a';
            f_.xwastp = 'a';
        } else {
            found_arguments fa;
            // Hands over the list read in step 5. The pointers refer to members of this parser,
            // which stay in place during the call.
            if (isalternativeform_) {
                fa.havefoundarguments = true;
                fa.numargfound = numargfound_;
                fa.argsetnumbers = &argsetnumbers_;
                fa.argelementnames = &argelementnames_;
                fa.osttok = sttok_;
            }
            const char w = (is_wr && f_.xwrvar) || (is_ds && dsvar_) ? 'v' : 'c';
            // A list whose every item was an unknown set holds no argument (each is reported):
            // the argument parser would find none where it expects the first.
            if (isalternativeform_ && numargfound_ == 0)
                a.astp = 's';
            else
                kdsga(igtype_, csno, w, true, true, false, a, echinf_, fa, tpstel_, names_, mmrec_, tprec_, rec_,
                      insk_, ctx_, errmes_);
            if (a.eof) eof_ = true;
            if (a.syer || a.eof) return false;
            if (semchk) {
                // No quantifiers and no arguments means the whole coefficient or variable, marked
                // 'a'.
                if (nquant_ == 0 && a.narg == 0) a.astp = 'a';
                // Fills xrdarg, which WRITE and DISPLAY use as well as READ. A positive entry is a
                // set and a negative one an element: set 4 followed by element 3 gives 4, -3. For
                // a loop index the entry is the loop's number instead, with the loop's set in
                // seteltisin.
                if (kdpflags::semok && csno > 0) {
                    for (std::int32_t k = 1; k <= std::min(a.narg, max_arguments); ++k) {
                        const std::size_t kk = static_cast<std::size_t>(k);
                        if (a.isinel[kk] == 'i') {
                            if (isalternativeform_) {
                                f_.xrdarg[kk] = argsetnumbers_(k);
                                continue;
                            }
                            bool found = false;
                            std::int32_t pos = 0;
                            // An index is sought among this statement's quantifiers first, and its
                            // set is used. Failing that it may be the index of an enclosing loop;
                            // if it is neither, the entry is 0.
                            iarfd(a.ieint[kk], insk_.mminsk, insk_.innisk, 1, insk_.tpinsk, found, pos, errmes_);
                            if (found) {
                                f_.xrdarg[kk] = insk_.stnisk(pos);
                            } else {
                                bool isloop = false;
                                std::int32_t loopno = 0, loopset = 0;
                                const std::int32_t in = a.ieint[kk];
                                if (in >= 1 && in <= names_.numin)
                                    t::indexisloopindex(names_.innam(in), names_.mmnin, names_.innam, isloop, loopno,
                                                        loopset, errmes_);
                                f_.xrdarg[kk] = isloop ? loopno : 0;
                                if (isloop) kdsrwd1::seteltisin[kk] = loopset;
                            }
                        } else if (a.isinel[kk] == 'e') {
                            f_.xrdarg[kk] = -a.ieint[kk];
                        } else {
                            internal("E-Unexpected ISINEL value");
                            return false;
                        }
                    }
                    // No arguments were written, so the declared sets are entered as if each had
                    // been named. xrdarg counts from 1 and full from 0, hence the shifted
                    // subscript.
                    if (a.narg == 0) {
                        if (isalternativeform_) {
                            internal("E-Expect NARG>0 for alternative form");
                            return false;
                        }
                        std::array<std::int32_t, list_capacity> full{};
                        const bool var = (is_wr && f_.xwrvar) || (is_ds && dsvar_);
                        const std::int32_t nind = argument_sets(var, csno, full);
                        for (std::int32_t k = 1; k <= std::min(nind, max_arguments); ++k)
                            f_.xrdarg[static_cast<std::size_t>(k)] = full[static_cast<std::size_t>(k - 1)];
                    }
                }
                // An initialize with arguments of type 's' is marked 'S', which sets it apart from
                // an ordinary READ in the row.
                if (is_rd) f_.xrastp = init_ && a.astp == 's' ? 'S' : a.astp;
                else if (is_wr) f_.xwastp = a.astp;
                else f_.xdastp = a.astp;
                // Arguments did follow, so the provisional "ar" token is overwritten by "rv" at
                // its old place. The new token must take exactly as many records as the old one;
                // otherwise it would run into the tokens behind it or leave a remnant.
                if (nquant_ == 0 && a.narg > 0 && kdpflags::semok && stsave > 0) {
                    std::int32_t nrec = 0;
                    kdttk1(kdunits::recun, mmrec_, "MMREC", rec_, stsave, "rv", csno, "", nrec, errmes_);
                    if (nrec != nrsave) {
                        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                               "NREC=", std::to_string(nrec),
                                               ", NSAVE=", std::to_string(nrsave));
                        internal("E-NREC mismatch");
                        return false;
                    }
                    if (is_rd && f_.xrdtp == 'e' && !read_element_token(csno, a.ieint[1])) return false;
                }
            }
        }

        // 8. limits and closing tokens
        if (semchk) {
            const bool var = (is_wr && f_.xwrvar) || (is_ds && dsvar_);
            // The declared number of arguments is tested, not the number written in the statement.
            // The message points at rdcpos instead of the current token.
            if (kdsdec::vtok && csno > 0 && f_.wrtype == 'c' &&
                (var ? t::vcnind(csno) : t::csnind(csno)) > max_arguments)
                ctx_.semantic_error(kdsdec::rdcpos,
                                    " Cannot " + trimmed(action_) + " " + (var ? "Variables" : "Coefficients") +
                                        " with more than 7 arguments.",
                                    errmes_);
            if (kdpflags::semok && nquant_ > 0) {
                // The stack must still hold exactly the quantifiers counted in state 1. One "EALL"
                // is then written for each, so two quantifiers are closed by two tokens.
                if (nquant_ != insk_.tpinsk) {
                    internal("E-Unexpected value of TPINSK");
                    return false;
                }
                for (std::int32_t q = 0; q < nquant_; ++q) token("op", 0, "EALL");
            }
        }
    }

    // 9. next state
    expectmore_ = false;
    // The ":" is only peeked at, so that without one the next token is left for the location. If
    // it is there, it is read for good and state 1 takes the next name.
    if (wrtablespec_ && peek_is(":")) {
        ctx_.next_token(echinf_, type_, sttok_, token_, ltoken_, errmes_);
        thisoneisvar_ = false;
        expectmore_ = true;
        state_ = 1;
        return true;
    }
    // DISPLAY takes no location in its text and goes on to the labelling. READ and WRITE start the
    // location from its first step.
    if (is_ds) {
        state_ = 7;
    } else {
        subst_ = 1;
        loctp_ = is_rd ? 'r' : 'w';
        state_ = 2;
    }
    return true;
}

// A READ BY_ELEMENTS of a set mapping: the name of its first argument's element follows the
// name's token, from the element file.
bool rwd_parser::read_element_token(std::int32_t csno, std::int32_t element) {
    if (kdunits::eltun == 0) {
        internal("E-Unexpected ELTUN");
        return false;
    }
    // The first entry of the mapping's argument list is the set of its first argument. Both the
    // position and the set number are checked before they are used as subscripts.
    const std::int64_t at = std::int64_t{t::csstnp(csno)};
    const std::int32_t set = at >= 1 && at <= qrinc1::csstn.size() ? qrinc1::csstn(at) : 0;
    if (set < 1 || set > t::numst) {
        internal("E-Unexpected argument set of the mapping");
        return false;
    }
    std::string name(element_name_width, ' ');
    // Elements of a set lie one after another in the element file. With stadd at 101, element 3 is
    // record 101 + 3 - 1 = 103.
    kdgtrc(kdunits::eltun, std::int64_t{t::stadd(set)} + element - 1, name, errmes_);
    if (errmes_.starts_with("E")) return false;
    const std::string lg = trimmed(name);
    // A blank name is written as a single space, so the token has a text of at least one
    // character.
    token("lg", 0, lg.empty() ? " " : lg);
    return true;
}

// A READ from a text file reads on from where the last READ from that file stopped: no READ from
// another file may come between the two. True when one does (reported).
bool rwd_parser::reads_separated() {
    // Gives the file number of a READ row, or 0 for other statements and for rows without a table
    // number. Both loops below can then compare plain numbers.
    auto read_file = [](std::int32_t g) {
        if (trimmed(t::igtp(g)) != "rd" || t::igtbn(g) < 1) return 0;
        return t::rdfln(t::igtbn(g));
    };
    std::int32_t last = 0;
    // Goes backwards and stops at the latest READ from the same file. If there is none, nothing
    // can have been separated.
    for (std::int32_t g = t::numig; g >= 1 && last == 0; --g)
        if (read_file(g) == f_.xrdfln) last = g;
    if (last == 0) return false;
    // Looks at the rows after that READ. If row 1 reads file 3, row 2 reads file 5 and this
    // statement reads file 3 again, last is 1 and row 2 is reported. Reads without a positive file
    // number do not count, and one message is enough.
    for (std::int32_t g = t::numig; g > last; --g) {
        const std::int32_t other = read_file(g);
        if (other <= 0) continue;
        ctx_.semantic_error(sttok_, errmes_);
        vt_output::vt_to_out_3(vt_output::out_mode::both, kdunits::infun,
                               " Two READs from the same text file must not be separated\\\\n  by a READ from another "
                               "file.\\\\n This READ is separated from the one at line number ",
                               std::to_string(t::iglno(last)),
                               "\\\\n  by the READ from logical file '" + trimmed(t::fllnam(other)) +
                                   "' at line number " + std::to_string(t::iglno(g)) + ".");
        break;
    }
    // The caller gets here with semok still true, so a false value now means that the loop
    // reported an error.
    return !kdpflags::semok;
}

bool rwd_parser::location() {
    bool done = false, syer = false, used = true;
    const bool hdrq = loctp_ == 'S';
    // kdsloc works on a copy of the type, so loctp_ keeps the value it had when the location
    // began.
    char lt = loctp_;
    kdsloc(lt, subst_, token_, type_, sttok_, hdrq, fileno_, header_, f_.xwrln, done, syer, used, ctx_, errmes_);
    // A token that did not belong to the location is kept: with tkproc_ false the main loop passes
    // it on to state 7 without reading another.
    tkproc_ = used;
    if (syer) return false;
    if (!done) return true;
    location_complete();
    state_ = 7;
    return true;
}

// Called once, when kdsloc reports the location done. The row fields are filled first, as the
// checks read them; then come the rules for each kind of file, and the tokens last. Each later
// stage is left as soon as semok is false, so a rejected location writes no tokens.
void rwd_parser::location_complete() {
    const bool is_wr = igtype_ == "wr", is_rd = igtype_ == "rd";
    const bool allsets = f_.wrtype == 'S';
    if (kdpflags::semchk) {
        if (is_rd) {
            f_.xrdfln = fileno_;
            f_.xrdhd = cut_pad(header_, header_width);
        } else {
            // The fixed header replaces whatever was read, which is how a later write recognises
            // that the file is taken.
            if (allsets) header_ = std::string(allsets_header);
            f_.xwrfln = fileno_;
            f_.xwrhd = cut_pad(header_, header_width);
        }
    }
    const bool hafile = fileno_ > 0 && t::flfm(fileno_) == 'h';
    if (kdpflags::semok && is_wr && hafile) {
        // A WRITE(ALLSETS) must be the sole write to its header array file. It is refused after an
        // earlier write, and later writes are refused once the marker header is found.
        for (std::int32_t w = 1; w <= t::numwr; ++w) {
            if (t::wrfln(w) != f_.xwrfln) continue;
            if (allsets)
                semantic(" Cannot WRITE(ALLSETS) to this file since is\\\\n  an earlier write to this same file.");
            else if (vt::pad(t::wrhd(w), header_width) == allsets_header)
                semantic(" Cannot write again to this file since is an.\\\\n  an earlier WRITE(ALLSETS) to this file.");
        }
    }
    if (kdpflags::semok && is_wr && wrtablespec_) {
        if (fileno_ < 0) {
            semantic(" Write(TABLE) to terminal is not allowed.");
        } else if (fileno_ > 0) {
            const std::string oo = trimmed(t::fltoo(fileno_));
            // Three conditions must hold together: a text file, type "new", and order "sse" or
            // "sso".
            if (t::flfm(fileno_) != 't' || trimmed(t::fltyp(fileno_)) != "new" || (oo != "sse" && oo != "sso"))
                semantic(" Write(TABLE) only allowed to a NEW, TEXT file with SPREADSHEET or SSE order.");
        }
    }
    const bool gams = fileno_ > 0 && t::flfm(fileno_) == 'g';
    if (is_rd && gams) semantic(" Cannot READ from a GAMS file.");
    if (is_wr && gams) {
        if (nquant_ > 0) semantic(" No ALL quantifiers are allowed in WRITEs to a GAMS file.");
        if (kdsdec::dfpostsim == 'y') semantic(" Writes to a GAMS file are not allowed in the Postsim of a KDL file.");
        if (f_.wrtype == 'c' && f_.xwrcsn > 0) {
            const std::int32_t c = f_.xwrcsn;
            for (std::int32_t k = 1; k <= t::csnind(c); ++k) {
                const std::int64_t p = std::int64_t{t::csstnp(c)} + k - 1;
                const std::int32_t s = p >= 1 && p <= qrinc1::csstn.size() ? qrinc1::csstn(p) : 0;
                // Unknown argument sets are reported one by one, so a coefficient with two of them
                // gives two messages.
                if (s > 0 && t::stelst(s) == 'u')
                    semantic(" Elements have not been specified for the set '" + trimmed(t::stnam(s)) +
                             "' over\\\\n  which one of the arguments of the coefficient '" + trimmed(t::csnam(c)) +
                             "' range.");
            }
        }
    }
    if (!kdpflags::semok) return;
    if (is_wr && hafile) {
        bool notok = false;
        kdswtr(f_.xwrfln, f_.xwrhd, 'w', sttok_, ctx_, notok, errmes_);
        for (std::int32_t w = 1; w <= t::numwr; ++w) {
            // Headers are compared at equal width and without regard to case, so "ABCD" and "abcd"
            // on one file clash.
            if (t::wrfln(w) == f_.xwrfln && vt::equal_nocase(vt::pad(t::wrhd(w), header_width), f_.xwrhd)) {
                semantic(" Header '" + trimmed(f_.xwrhd) + "' has already been used on the WRITE file with\\\\n  "
                         "logical name '" + trimmed(t::fllnam(f_.xwrfln)) + "'.");
                break;
            }
        }
        if (!kdpflags::semok) return;
    }
    // The order of reads matters for text files alone, so header array files do not go through
    // this check.
    if (is_rd && f_.xrdfln > 0 && t::flfm(f_.xrdfln) == 't' && reads_separated()) return;
    if (is_rd && f_.xrdfln > 0) {
        for (std::int32_t g = 1; g <= t::numig - 1; ++g) {
            if (trimmed(t::igtp(g)) != "rd" || t::igtbn(g) < 1 || t::rdfln(t::igtbn(g)) != f_.xrdfln) continue;
            if (t::igpostsim(g) != kdsdec::dfpostsim)
                semantic(" Cannot have both postsim and normal reads from the same file.");
            // One earlier READ from the file is enough to compare with. The later ones had to
            // match this same first READ when they were parsed.
            break;
        }
    }
    if (!kdpflags::semok) return;
    // The file number is written for every accepted location, the header just for a header array
    // file. A blank header becomes one space, as the token needs some text.
    token("ln", fileno_, "");
    if (hafile) {
        const std::string hd = trimmed(is_rd ? f_.xrdhd : f_.xwrhd);
        token("hd", 0, hd.empty() ? " " : hd);
    }
}

// Handles the optional information text and the ";". Both return true, and the state stays 7, so
// text before the ";" simply leads to another call. On ";" the new row is numbered and its
// remaining fields are set.
bool rwd_parser::state7() {
    const bool is_wr = igtype_ == "wr", is_rd = igtype_ == "rd", is_ds = igtype_ == "ds";
    if (type_ == 'i') {
        // A second text is reported but parsing goes on, so the statement is still read up to its
        // ";".
        if (infrec_) {
            syntax(" More than one lot of information given.  All but the first are ignored.");
        } else {
            if (is_wr) f_.xwrlb = cut_pad(token_, label_width);
            else if (is_ds) f_.xdslb = cut_pad(token_, label_width);
            infrec_ = true;
        }
        return true;
    }
    if (!is_op(";")) {
        if (is_rd || is_ds) syntax(" Expected information or ';'.");
        else if (f_.wrtype == 'S')
            syntax(" Expected labelling information or ';'.\\\\n (Neither header nor long name allowed here.)");
        else syntax(" Expected information, ';' or 'LONGNAME'.");
        return false;
    }
    if (!kdpflags::semchk) return true;
    if (is_rd) {
        // Row numbers go up under semchk even if the statement had semantic errors; tbn ties the
        // row to this statement.
        f_.tbn = ++t::numrd;
        if (f_.xrdifheaderexists == 'y' && vt::trim_right(f_.xrdhd).empty())
            semantic(" Qualifier IfHeaderExists only allowed when a header to read from is specified.");
    } else if (is_ds) {
        f_.tbn = ++t::numds;
    } else {
        if (t::toploopigstack > 0 && !vt::trim_right(f_.xwrhd).empty())
            semantic(" Writes to a Header Array file are not allowed inside a loop.");
        // The long name is written here and not with the location, so its "lg" token comes after
        // "ln" and "hd".
        if (kdpflags::semok && f_.xwrfln > 0 && t::flfm(f_.xwrfln) == 'h') {
            const std::string ln = trimmed(f_.xwrln);
            token("lg", 0, ln.empty() ? " " : ln);
        }
        // The later assignments win: a variable overrides the plain type, and TABLE overrides
        // both. A TABLE write whose first name is a variable ends as 'T'.
        f_.xwrvltp = f_.wrtype;
        if (f_.xwrvar) f_.xwrvltp = 'v';
        if (wrtablespec_) f_.xwrvltp = 'T';
        f_.xwrmaptp = ' ';
        // Only a set mapping gets wrmapc_; for other writes the field stays blank.
        if (kdpflags::semok && f_.xwrcsn > 0 && t::csmpdm(f_.xwrcsn) > 0 && t::csmpcd(f_.xwrcsn) > 0)
            f_.xwrmaptp = wrmapc_;
        // The capacity is tested before the counter moves, because the row is used as a subscript
        // right below.
        incpar(t::numwr + 1, t::mmnwr, "MMNWR", errmes_);
        const std::int32_t w = ++t::numwr;
        f_.tbn = w;
        if (wrtablespec_) {
            // 'S' covers both ShortSetElt and no layout word at all.
            t::wrtabletype(w) = nofirstcolspec_ ? 'N' : longeltspec_ ? 'L' : 'S';
            f_.xwrcsn = 0;
            const std::int32_t n = static_cast<std::int32_t>(cvtablenumbers_.size());
            if (n > 0) {
                // Splits the signed entry again: -7 becomes number 7 with xwrvar true. The first
                // name thus speaks for the row, whatever later names set xwrvar to.
                f_.xwrcsn = std::abs(cvtablenumbers_.front());
                f_.xwrvar = cvtablenumbers_.front() < 0;
            }
            t::numcvwritetable(w) = n;
            // The names of all TABLE writes share one array, and totcvwritetable counts the places
            // in use. With 5 in use and 3 new names, places 5, 6 and 7 are filled and the count
            // becomes 8.
            incpar(t::totcvwritetable + n, t::dimcvwritetable, "DimCVWriteTable", errmes_);
            for (std::int32_t k = 0; k < n; ++k)
                t::cvwritetable[static_cast<std::size_t>(t::totcvwritetable + k)] = cvtablenumbers_[static_cast<std::size_t>(k)];
            t::totcvwritetable += n;
        } else {
            t::wrtabletype(w) = 'n';
            // Tested at the end because the qualifiers may come in any order: a layout word can
            // stand before TABLE in the list.
            if (shorteltspec_ || longeltspec_ || nofirstcolspec_)
                semantic("\"ShortSetElt\", \"LongSetElt\" and \"NoFirstCol\" only allowed\\\\n  if qualifier \"TABLE\" "
                         "also specified.");
            t::numcvwritetable(w) = 0;
        }
    }
    // 'y' comes either from the block or from the qualifier, as psimtp_ started with the block's
    // value.
    if (psimtp_ == 'y') f_.xigpsim = 'y';
    return true;
}

}  // namespace

void kdsrwd(std::string_view igtype, bool& eof, bool init, bool& echinf, std::int32_t& tpstel, index_names& names,
            const std::int32_t& mmrec, tkstore& rec, std::int32_t& tprec, rwd_fields& f, const statement_context& ctx,
            std::string& errmes) {
    // A new parser for each statement, so its flags, name list and quantifier stack start fresh.
    // What lasts beyond the call is in the arguments and the shared tables.
    rwd_parser p(igtype, eof, init, echinf, tpstel, names, mmrec, rec, tprec, f, ctx, errmes);
    p.run();
}
