// Reading one token of a stored statement with its arguments, quantifier index and set, and
// condition flag.
#include "tokens/token_context.hpp"

#include "memory/qrinc3.hpp"
#include "modeltables/table.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "tokens/expr_common.hpp"

namespace {

constexpr std::string_view routine = "KDNXT4";

std::string_view model_element(std::int64_t pos) { return qrinc3::stel(pos); }

// One token read into work variables.
struct work_token {
    std::int32_t nxtpos = 0;
    std::string tktp = "  ";
    std::int32_t tkint = 0;
    std::string tkop = std::string(6, ' ');
    std::int32_t tkos = 0;
    std::string chr = std::string(80, ' ');
    std::int32_t lchar = 0;
};

bool read_work(std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos, std::int32_t maxpos,
               work_token& w, std::string& errmes) {
    kdnxpt2(unit, dim, array, stpos, maxpos, w.nxtpos, w.tktp, w.tkint, w.tkop, w.tkos, w.chr, w.lchar, errmes);
    return !expr_common::failed(errmes);
}


std::string name_of(const vt::array1<std::string>& names, std::int32_t n) {
    return std::string(vt::trim_right(names(n)));
}

// Whether the token after the one that ends at nxtpos is op BCOND (an ordinary read).
bool condition_follows(std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t nxtpos,
                       std::int32_t maxpos, bool& tkcond, std::string& errmes) {
    // The position after BCOND stays in w and is dropped, so the caller meets BCOND as its next
    // token. On a failed read tkcond keeps its old value.
    work_token w;
    if (!read_work(unit, dim, array, nxtpos, maxpos, w, errmes)) return false;
    tkcond = w.tktp == "op" && expr_common::op_text(w.tkop) == "BCOND";
    return true;
}

// These operators are followed by an index record and a set record, which kdnxt4 consumes as part
// of the token.
bool is_quantifier(std::string_view op) {
    for (std::string_view q : {"ALL", "RSUM", "VSUM", "RPROD", "ISUM", "IPROD", "MAXS", "MINS", "IMAXS", "IMINS"})
        if (op == q) return true;
    return false;
}

// The arguments of an rv, vv, $p or ie token, from t.nxtpos on.
void read_arguments(std::string_view caller, std::int32_t unit, std::int32_t dim, const tkstore& array,
                    std::int32_t stpos, std::int32_t maxpos, token_context& t, std::string_view dname,
                    const statement_tables& tb, std::string& errmes) {
    using vt_output::vt_to_out_n;
    // tstmap counts mappings over all arguments, nstmap those of one argument.
    t.tstmap = 0;
    for (std::int32_t k = 1; k <= t.tkvnie; ++k) {
        const auto ki = static_cast<std::size_t>(k - 1);
        t.nstmap[ki] = 0;
        // Runs through the mappings in front of an argument until an index, index pointer or
        // element ends it. The records mp, mp, in give nstmap 2 and one argument.
        for (;;) {
            work_token w;
            if (!read_work(unit, dim, array, t.nxtpos, maxpos, w, errmes)) return;
            // Kept for the error message, since nxtpos moves on in the next line.
            const std::int32_t at = t.nxtpos;
            t.nxtpos = w.nxtpos;
            // Set for mapping records too, and overwritten by the next record, so what remains
            // belongs to the record that ends the argument.
            t.isinel[ki] = ' ';
            t.ieint[ki] = w.tkint;
            t.ieos[ki] = w.tkos;
            if (w.tktp == "mp") {
                if (!expr_common::row_ok(routine, "Mapping", at, w.tkint, tb.csnam->size(), errmes)) return;
                ++t.nstmap[ki];
                ++t.tstmap;
                // The count is checked against the room in stmap and mapos before either is
                // written.
                incpar(t.tstmap, t.dstmap(), dname, errmes);
                if (t.tstmap > t.dstmap()) return;  // the parameter stop returned
                t.stmap(t.tstmap) = w.tkint;
                t.mapos(t.tstmap) = w.tkos;
                continue;
            }
            if (w.tktp == "el") {
                t.isinel[ki] = 'e';
                work_token s;
                // An element number has meaning only within its set, so the set record is part of
                // the argument and is consumed with it.
                if (!read_work(unit, dim, array, t.nxtpos, maxpos, s, errmes)) return;
                if (s.tktp != "st") return expr_common::stop(routine, errmes, "E-Expect set following element");
                t.nxtpos = s.nxtpos;
                const std::int32_t set = s.tkint;
                t.elstn[ki] = set;
                // Checked against every table indexed by set below, since their sizes may differ.
                if (set < 1 || set > tb.numst || set > tb.stelst->size() || set > tb.stnam->size() ||
                    set > tb.stszub->size()) {
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n ELSTN(", m_str::str_from_int(k),
                                ")=", m_str::str_from_int(set), " is out of range.");
                    return expr_common::stop(routine, errmes, "E-ELSTN out of range");
                }
                // "keldo" needs a set with fixed elements, 'f', while "kxqr" needs one whose
                // elements are known, 'k'.
                const char want = caller == "keldo" ? 'f' : 'k';
                if ((*tb.stelst)(set) != want) {
                    vt_to_out_n(
                        vt_output::out_mode::terminal, 0, "tkint1=", m_str::str_from_int(set),
                        ", stelst(tkint1)=", std::string(vt::trim_right(std::string(1, (*tb.stelst)(set)))));
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Set '", name_of(*tb.stnam, set),
                                want == 'f' ? "' does not have fixed elements." : "' does not have known elements.");
                    return expr_common::stop(routine, errmes, want == 'f' ? "E-STELST not fixed" : "E-STELST not known");
                }
                // Elements count from 1 within the set: in a set of size 5, numbers 1 to 5 pass
                // and 0 or 6 stop.
                if (t.ieint[ki] < 1 || t.ieint[ki] > (*tb.stszub)(set)) {
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Element number ",
                                m_str::str_from_int(t.ieint[ki]), " is out of range for set '",
                                name_of(*tb.stnam, set), "'.");
                    return expr_common::stop(routine, errmes, "E-IEINT(INDREC) out of range");
                }
                break;
            }
            if (w.tktp == "i*" || w.tktp == "in") {
                t.isinel[ki] = w.tktp == "in" ? 'i' : '*';
                // Zero marks that no element set belongs to this argument.
                t.elstn[ki] = 0;
                break;
            }
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        "\\\\n Expect at least one more argument of this coeff/var");
            vt_to_out_n(vt_output::out_mode::terminal, 0, "   so expect TKTP1=mp,in,i* or el");
            vt_to_out_n(vt_output::out_mode::terminal, 0, " INDREC=", m_str::str_from_int(k),
                        ", TKVNIE=", m_str::str_from_int(t.tkvnie));
            return expr_common::stop(routine, errmes, "E-Unexpected TKTP1: " + w.tktp);
        }
    }
    (void)stpos;
}

}  // namespace

// Counts are copied while tables are pointed to, so a count that changes later needs a new call,
// whereas changed table entries are seen directly.
statement_tables model_statement_tables() {
    statement_tables tb;
    tb.mmncs = kdkxcom1::mmncs;
    tb.csnind = &kdkxcom1::csnind;
    tb.csnam = &kdkxcom1::csnam;
    tb.cstp = &kdkxcom1::cstp;
    tb.mmnvc = kdkxcom1::mmnvc;
    tb.vcnind = &kdkxcom1::vcnind;
    tb.vcnam = &kdkxcom1::vcnam;
    tb.mmnst = kdkxcom1::mmnst;
    tb.numst = kdkxcom1::numst;
    tb.stelst = &kdkxcom1::stelst;
    tb.stszub = &kdkxcom1::stszub;
    tb.stnam = &kdkxcom1::stnam;
    tb.stadd = &kdkxcom1::stadd;
    tb.innam = &table::innam;
    // With no element table the count is 0, so any position fails the range check in
    // render_arguments before element is called.
    tb.mmel = qrinc3::stel.allocated() ? qrinc3::stel.size() : 0;
    tb.element = &model_element;
    return tb;
}

void kdnxt4(std::string_view caller, std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos,
            std::int32_t maxpos, token_context& t, std::string_view dname, const statement_tables& tb,
            std::string& errmes) {
    // 1. caller
    if (caller != "keldo" && caller != "kxqr")
        return expr_common::stop(routine, errmes, "E-unexpected caller: " + std::string(caller));
    // 2. the first token; an index, element or mapping is read again as the one argument
    std::int32_t tkos = 0;
    kdnxpt2(unit, dim, array, stpos, maxpos, t.nxtpos, t.tktp, t.tkint, t.tkop, tkos, t.chr, t.lchar, errmes);
    if (expr_common::failed(errmes)) return;
    if (t.tktp == "in" || t.tktp == "el" || t.tktp == "mp") {
        t.tktp = "ie";
        // An index, element or mapping at record 10 becomes an "ie" token with nxtpos back at 10,
        // so read_arguments reads that record again as the first argument, with its mappings and
        // offset.
        t.nxtpos = stpos;
    }
    const std::string& tp = t.tktp;
    // 3. by type
    if (tp == "rv" || tp == "vv" || tp == "$p" || tp == "ie") {
        if (tp == "rv") {
            if (t.tkint > 0) {
                if (!expr_common::row_ok(routine, "Coefficient", stpos, t.tkint, tb.csnind->size(), errmes)) return;
                t.tkvnie = (*tb.csnind)(t.tkint);
            } else {
                // Without a coefficient row the number itself carries the argument count: tkint -2
                // means two arguments.
                t.tkvnie = -t.tkint;
            }
        } else if (tp == "vv") {
            if (!expr_common::row_ok(routine, "Variable", stpos, t.tkint, tb.vcnind->size(), errmes)) return;
            t.tkvnie = (*tb.vcnind)(t.tkint);
        } else {
            t.tkvnie = 1;
        }
        // Must come before read_arguments, which indexes the per-argument arrays up to tkvnie.
        if (t.tkvnie > max_token_args)
            return expr_common::stop(routine, errmes,
                                     "E-" + std::to_string(t.tkvnie) + " arguments of the token at record " +
                                         std::to_string(stpos) + ", at most " + std::to_string(max_token_args));
        read_arguments(caller, unit, dim, array, stpos, maxpos, t, dname, tb, errmes);
        if (expr_common::failed(errmes)) return;
        // $POS has its set after the single argument; it is consumed here so that nxtpos points
        // past the whole token.
        if (tp == "$p") {
            work_token s;
            if (!read_work(unit, dim, array, t.nxtpos, maxpos, s, errmes)) return;
            if (s.tktp != "st") return expr_common::stop(routine, errmes, "E-Expect set for $POS");
            if (!expr_common::row_ok(routine, "Set", t.nxtpos, s.tkint, tb.stnam->size(), errmes)) return;
            t.tksetn = s.tkint;
            t.nxtpos = s.nxtpos;
        }
        return;
    }
    // An index pointer standing alone needs no further records; "keldo" accepts it and "kxqr"
    // refuses it.
    if (tp == "i*") {
        if (caller == "kxqr") return expr_common::stop(routine, errmes, "E-Index pointers not expected here");
        return;
    }
    if (tp != "op") return;
    const std::string_view op = expr_common::op_text(t.tkop);
    if (is_quantifier(op)) {
        work_token w;
        if (!read_work(unit, dim, array, t.nxtpos, maxpos, w, errmes)) return;
        // The sign keeps the two kinds apart: index 4 is stored as 4, pointer 4 as -4. The row
        // check below applies to named indices alone, as a pointer has no row in innam.
        if (w.tktp == "in") t.tkindn = w.tkint;
        else if (w.tktp == "i*") t.tkindn = -w.tkint;
        else return expr_common::stop(routine, errmes, "E-Index expected");
        if (w.tktp == "in" && !expr_common::row_ok(routine, "Index", t.nxtpos, w.tkint, tb.innam->size(), errmes)) return;
        t.nxtpos = w.nxtpos;
        work_token s;
        if (!read_work(unit, dim, array, t.nxtpos, maxpos, s, errmes)) return;
        if (s.tktp != "st") return expr_common::stop(routine, errmes, "E-Set expected");
        if (!expr_common::row_ok(routine, "Set", t.nxtpos, s.tkint, tb.stnam->size(), errmes)) return;
        t.tksetn = s.tkint;
        t.nxtpos = s.nxtpos;
        // tkindn, tksetn and tkcond are not reset for other operators, so they may hold values of
        // an earlier token and are meaningful just after an operator that sets them.
        condition_follows(unit, dim, array, t.nxtpos, maxpos, t.tkcond, errmes);
        return;
    }
    // These have no index or set of their own; the condition flag is the one thing added.
    if (op == "BCE" || op == "BICE") condition_follows(unit, dim, array, t.nxtpos, maxpos, t.tkcond, errmes);
}

void kdnxt3(std::string_view caller, std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos,
            std::int32_t maxpos, token_context& t, std::string_view dname, const statement_tables& tb,
            std::string& errmes) {
    kdnxt4(caller, unit, dim, array, stpos, maxpos, t, dname, tb, errmes);
    // Done last, because kdnxt4 chooses its path by the operator as stored; on an error tkop is
    // left as read.
    if (!expr_common::failed(errmes) && t.tktp == "op") real_operator_form(t.tkop);
}
