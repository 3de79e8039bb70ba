// The check of a formula's left-hand side for components that several quantifier elements reach
// through set mappings (kxchfmlhsmap).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_dicts.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "sets/mapping_checks.hpp"
#include "sets/set_store.hpp"
#include "sets/ss_info.hpp"
#include "sets/subset_statements.hpp"

namespace {

namespace k = kdkxcom1;

// Finds out whether different elements of an index end up at the same component of a formula's
// left-hand coefficient once the set mappings are applied. read_record decodes and checks the
// formula's integer record. A mapped argument and the later arguments over the same quantifier
// entry form a group, and each element of the index gives one key: the positions it reaches in the
// group's arguments. A dictionary counts the keys; one that comes up twice is a collision, which
// report_group describes from that same dictionary. The error is raised after the last group, so
// that the collisions are described first.
constexpr std::string_view routine = "KXChFMLHSMap";
// Working tables of one formula.
constexpr std::int32_t max_quantifiers = 15;  // quantifier entries, LOOP indices included
constexpr std::int32_t max_arguments = 15;
constexpr std::int32_t max_mappings = 50;
// Argument codes are split by this base: 1003 is LOOP index 3, 1 to 1000 is a quantifier index,
// and 0 or less stands for an element, -4 being element 4.
constexpr std::int32_t loop_code_base = 1000;
// Collision report limits.
constexpr std::int32_t values_shown = 5;
constexpr std::int32_t patterns_shown = 10;
constexpr std::size_t text_line_len = 120;
constexpr std::size_t value_text_len = 20;

using vt_output::say;
std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

void internal_stop(std::string_view text) {
    termination::error_stop(routine, text, termination::prog_err_id);
    termination::vtstop(text);
}

// One argument of the left-hand coefficient.
struct lhs_arg {
    char kind = 'i';              // 'i' quantifier index, 'l' LOOP index, 'e' element
    std::int32_t ieintn = 0;      // index number, or element number
    std::int32_t ieos = 0;        // shift of the positions of the index's elements
    std::int32_t elstn = 0;       // set of the element or of the LOOP index
    std::int32_t allpos = 0;      // position in the quantifier list (0 for an element)
    // True when the argument does not need to open a group: elements, LOOP indices and unmapped
    // indices from the start, mapped ones once their group has been formed. A settled argument can
    // still join a group opened by an earlier one.
    bool settled = false;
    // Parallel lists in the order of application: maps[0] is the innermost mapping and shifts[0]
    // belongs to it.
    std::vector<std::int32_t> maps, shifts;
    vt::array1<std::int32_t> pattern;  // position reached in the declared set, per source element
};

// The formula's record read with every count and number checked against the tables; a record
// that does not fit is a damaged Auxiliary Table file.
class record_reader {
public:
    record_reader(std::int32_t formula, std::int32_t line) : formula_(formula), line_(line) {
        if (formula < 1 || formula > k::numfm || !k::fmsizelhsmapinfo.allocated() ||
            formula > k::fmsizelhsmapinfo.size())
            damaged("no record for the formula");
        std::int64_t start = 1;
        // Records lie one after another, so the start is 1 plus the sizes before it: sizes 4, 6
        // and 5 put record 3 at 11, with end_ at 16, one past its last entry. A negative earlier
        // size counts as 0.
        for (std::int32_t f = 1; f < formula; ++f) start += std::max(k::fmsizelhsmapinfo(f), 0);
        const std::int64_t size = k::fmsizelhsmapinfo(formula);
        // The bounds are tested here against both the used length and the allocated size, since
        // next only compares with end_.
        if (size < 0 || start + size - 1 > k::topfmlhsmapinfo ||
            (size > 0 && (!k::fmlhsmapinfo.allocated() || start + size - 1 > k::fmlhsmapinfo.size())))
            damaged("record outside the table");
        next_ = start;
        end_ = start + size;
    }
    std::int32_t next(std::string_view what) {
        if (next_ >= end_) damaged(std::string(what) + " past the end of the record");
        return k::fmlhsmapinfo(next_++);
    }
    std::int32_t count(std::string_view what) {
        const std::int32_t n = next(what);
        if (n < 0) damaged("negative " + std::string(what));
        return n;
    }
    std::int32_t index_no(std::string_view what) {
        const std::int32_t n = next(what);
        if (n < 1 || n > qrinc5::numin || n > qrinc5::innam.size()) damaged(std::string(what) + " out of range");
        return n;
    }
    std::int32_t set_no(std::string_view what) {
        const std::int32_t n = next(what);
        if (n < 1 || n > k::numst) damaged(std::string(what) + " out of range");
        return n;
    }
    std::int32_t coefficient_no(std::string_view what) {
        const std::int32_t n = next(what);
        if (n < 1 || n > k::numcs) damaged(std::string(what) + " out of range");
        return n;
    }
    // Does not return, so the readers above need no error result: a value they hand back is one
    // that passed their tests.
    [[noreturn]] void damaged(const std::string& what) const {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str("\\\\n %% The left-hand-side mapping record of the formula at line number " +
                                   std::to_string(line_) + " is damaged:\\\\n   " + what + "."));
        const std::string text = "E-Bad left-hand-side mapping record of formula " + std::to_string(formula_);
        termination::error_stop(routine, text, termination::user_err_id);
        termination::vtstop(text);
    }

private:
    std::int32_t formula_, line_;
    std::int64_t next_ = 1, end_ = 1;
};

// Capacities of the working tables: an internal error naming the limit.
void capacity(std::int32_t needed, std::int32_t limit, std::string_view name) {
    std::string errmes;
    incpar(needed, limit, name, errmes);
}

// The record: quantifier list, left-hand coefficient, arguments.
struct lhs_record {
    // Parallel lists of quantifier entries, index number and set. LOOP indices met in the
    // arguments are appended behind the quantifiers, so the allpos of earlier arguments stays
    // valid.
    vt::array1<std::int32_t> allindno, allsetno;
    std::int32_t csno = 0;
    std::vector<lhs_arg> args;
};

// The record is read strictly in sequence: the number of quantifiers, an index and a set for each,
// the coefficient, then for each argument the number of mappings, a mapping and a shift for each,
// the argument code, its shift and its set. One read too many or too few would change the meaning
// of all that follows.
lhs_record read_record(std::int32_t igno) {
    record_reader r(k::igtbn(igno), k::iglno(igno));
    lhs_record rec;
    const std::int32_t nall = r.count("number of quantifier indices");
    capacity(nall, max_quantifiers, "quantifier entries of a left-hand side");
    for (std::int32_t q = 0; q < nall; ++q) {
        rec.allindno.push_back(r.index_no("quantifier index"));
        rec.allsetno.push_back(r.set_no("quantifier set"));
    }
    rec.csno = r.coefficient_no("left-hand coefficient");
    const std::int32_t nargs = k::csnind(rec.csno);
    capacity(nargs, max_arguments, "arguments of a left-hand side");
    std::int32_t nmaps = 0;
    std::string errmes;
    for (std::int32_t j = 1; j <= nargs; ++j) {
        lhs_arg a;
        const std::int32_t m = r.count("number of mappings");
        // Summed over all arguments: 20, 20 and 15 mappings make 55 and exceed the limit of 50,
        // though no argument does so alone.
        nmaps += m;
        capacity(nmaps, max_mappings, "mappings of a left-hand side");
        for (std::int32_t q = 0; q < m; ++q) {
            const std::int32_t map = r.coefficient_no("set mapping");
            if (k::csmpdm(map) < 1 || k::csmpdm(map) > k::numst || k::csmpcd(map) < 1 || k::csmpcd(map) > k::numst)
                r.damaged("coefficient " + trimmed(k::csnam(map)) + " is not a set mapping");
            a.maps.push_back(map);
            a.shifts.push_back(r.next("mapping shift"));
        }
        const std::int32_t code = r.next("argument code");
        a.ieos = r.next("argument shift");
        const std::int32_t elstn = r.next("argument set");
        if (code > loop_code_base) {
            a.kind = 'l';
            a.ieintn = code - loop_code_base;
            if (a.ieintn > qrinc5::numin || a.ieintn > qrinc5::innam.size()) r.damaged("LOOP index out of range");
            if (elstn < 1 || elstn > k::numst) r.damaged("set of the LOOP index out of range");
            a.elstn = elstn;
            bool found = false;
            std::int32_t pos = 0;
            const auto nq = static_cast<std::int32_t>(rec.allindno.size());
            // An index already in the list, as a quantifier or through an earlier argument, is
            // reused; otherwise it is added, at position 3 when two entries exist. The search is
            // left out for an empty list.
            if (nq > 0) iarfd(a.ieintn, nq, rec.allindno, 1, nq, found, pos, errmes);
            if (!found) {
                capacity(nq + 1, max_quantifiers, "quantifier entries of a left-hand side");
                rec.allindno.push_back(a.ieintn);
                rec.allsetno.push_back(elstn);
                pos = nq + 1;
            }
            a.allpos = pos;
            a.settled = true;
        } else if (code <= 0) {
            a.kind = 'e';
            // Code -7 is element 7; code 0 gives 0 and is refused by the range test below.
            a.ieintn = -code;
            if (elstn < 1 || elstn > k::numst) r.damaged("set of the element out of range");
            if (a.ieintn < 1 || a.ieintn > k::ssz(elstn)) r.damaged("element number out of range");
            a.elstn = elstn;
            a.settled = true;
        } else {
            a.kind = 'i';
            a.ieintn = code;
            a.elstn = elstn;
            bool found = false;
            std::int32_t pos = 0;
            const auto nq = static_cast<std::int32_t>(rec.allindno.size());
            if (nq > 0) iarfd(a.ieintn, nq, rec.allindno, 1, nq, found, pos, errmes);
            if (!found) internal_stop("E-Expect FOUND to be true");
            a.allpos = pos;
            // Without a mapping, different elements of the index stay at different positions, so
            // the argument cannot cause a collision by itself.
            a.settled = a.maps.empty();
        }
        rec.args.push_back(std::move(a));
    }
    return rec;
}

// The coefficient as written on the left-hand side, cut at 120 characters, and where each
// argument's index name starts in it (1-based).
std::string coefficient_text(const lhs_record& rec, std::vector<std::size_t>& starts) {
    std::string t = "   " + trimmed(k::csnam(rec.csno)) + "(";
    for (std::size_t j = 0; j < rec.args.size(); ++j) {
        const lhs_arg& a = rec.args[j];
        if (j > 0) t += ",";
        // Written as in the model: the mapping applied last outermost.
        for (auto m = a.maps.rbegin(); m != a.maps.rend(); ++m) t += trimmed(k::csnam(*m)) + "(";
        // Taken after the mapping names, so for X(MAP(i)) the mark falls under i and not under
        // MAP: "   X(" has 5 characters and "MAP(" has 4, which makes the start 10.
        starts.push_back(t.size() + 1);
        // An element is shown by its name, as the model writes it.
        if (a.kind == 'e')
            t += "\"" + set_methods::element_name_from_index(a.ieintn, a.elstn).chars() + "\"";
        else
            t += trimmed(qrinc5::innam(a.ieintn));
        t += std::string(a.maps.size(), ')');
    }
    t += ")";
    if (t.size() > text_line_len) t.resize(text_line_len);
    return t;
}

// Declared set of argument j (1-based) of the coefficient.
std::int32_t declared_set(std::int32_t csno, std::int32_t j) {
    // An argument list starting at 21 has the set of argument 3 at 21 + 3 - 1 = 23. Both the
    // position and the set number found there are tested before use.
    const std::int64_t p = static_cast<std::int64_t>(k::csstnp(csno)) + j - 1;
    if (p < 1 || p > qrinc1::csstn.size()) internal_stop("E-Argument set position out of range");
    const std::int32_t s = qrinc1::csstn(p);
    if (s < 1 || s > k::numst) internal_stop("E-Argument set out of range");
    return s;
}

// Reports one group whose keys repeat (steps a to e of the report).
void report_group(const lhs_record& rec, const std::vector<std::size_t>& members,
                  vt_dict_ivec_ivec::dict_ivec_ivec& d) {
    const lhs_arg& leader = rec.args[members[0]];
    std::vector<std::size_t> starts;
    const std::string text = coefficient_text(rec, starts);
    std::string marks;
    for (std::size_t s : members) {
        const std::size_t at = starts[s];
        if (at > text_line_len) continue;
        // Grows the line with blanks up to the 1-based column, so the mark lands under the first
        // letter of the index name.
        if (marks.size() < at) marks.resize(at, ' ');
        marks[at - 1] = '?';
    }
    say("   Found problem for LHS mapping at indices marked with '?': ");
    say(text);
    say(marks);
    const std::string index_name = trimmed(qrinc5::innam(leader.ieintn));
    const std::int32_t index_set = rec.allsetno(leader.allpos);
    say("\\\\n   The following index patterns were produced by the following values of index \"" + index_name + "\":");

    std::vector<std::int32_t> declared;
    for (std::size_t s : members) declared.push_back(declared_set(rec.csno, static_cast<std::int32_t>(s + 1)));
    std::vector<std::int32_t> key(members.size());
    std::int32_t counter = 0;
    // Walks the elements in the same order as the caller did and builds the same keys, so each key
    // is already in d.
    for (std::int64_t kk = 1; kk <= leader.pattern.size(); ++kk) {
        for (std::size_t s = 0; s < members.size(); ++s) key[s] = rec.args[members[s]].pattern(kk);
        // val[0] is how many elements gave this key, val[1] to val[5] are the first of them.
        std::vector<std::int32_t> val = vt_dict_ivec_ivec::dict_ivec_ivec_get(d, key);
        if (val[0] <= 1) continue;
        ++counter;
        if (counter > patterns_shown) continue;
        say(" ");
        std::string pattern;
        for (std::size_t s = 0; s < members.size(); ++s) {
            pattern += " \"" + set_methods::element_name_from_index(key[s], declared[s]).chars() + "\"";
            pattern += s + 1 < members.size() ? ", " : " ";
        }
        const std::int32_t shown = std::min(val[0], values_shown);
        for (std::int32_t v = 1; v <= shown; ++v) {
            std::string value_text = index_name + " = \"" +
                                     set_methods::element_name_from_index(val[static_cast<std::size_t>(v)], index_set).chars() +
                                     "\"";
            if (value_text.size() < value_text_len) value_text.resize(value_text_len, ' ');
            say("   " + value_text + "---> " + pattern);
        }
        if (val[0] > values_shown)
            say("   " + std::to_string(val[0] - values_shown) +
                " more collisions have been found for this pattern but are not shown here");
        // Marks the pattern as done: if elements 2 and 5 share a key, it is reported at 2 and
        // passed over at 5 because its count is now 1. val is a copy, so the change takes effect
        // only through the write back to d.
        val[0] = 1;
        vt_dict_ivec_ivec::dict_ivec_ivec_set(d, key, val);
    }
    if (counter > patterns_shown)
        say("\\\\n   " + std::to_string(counter - patterns_shown) +
            " more Collisions were found for this index but are not shown here");
}

}  // namespace

void kxchfmlhsmap(std::int32_t igno, std::string& errmes) {
    vt_callinfo::scope trace(routine);
    if (igno < 1 || igno > k::numig) internal_stop("E-Instruction group out of range");
    if (vt::trim_right(k::igtp(igno)) != "fm") internal_stop("E-Expect formula");
    mapping_methods::ensure_mapping_checked();
    if (mapping_methods::mapping_was_checked(igno)) return;
    // Recorded before the work, so a second call for this group returns at once even when the
    // first one found a collision.
    mapping_methods::record_mapping_checked(igno);

    lhs_record rec = read_record(igno);
    std::int32_t nssbefig = 0;
    kxnssbf(igno, nssbefig, errmes);
    const char psim = k::igpostsim(igno);

    // Positions reached in each argument's declared set from each element of its source set
    // (which checks that they lie in it). Only the arguments of a group that is compared below
    // keep theirs; the others are only checked, so that a large set holds no pattern for them.
    std::vector<bool> compared(rec.args.size(), false);
    // Only an unsettled argument opens a group, and it takes in the later ones with the same
    // allpos. In X(MAP(i),i,j) arguments 1 and 2 are marked and argument 3 is not. Elements have
    // allpos 0 and never match, since an unsettled argument has at least 1.
    for (std::size_t i = 0; i < rec.args.size(); ++i) {
        if (rec.args[i].settled) continue;
        for (std::size_t j = i; j < rec.args.size(); ++j)
            if (rec.args[j].allpos == rec.args[i].allpos) compared[j] = true;
    }
    for (std::size_t j = 0; j < rec.args.size(); ++j) {
        lhs_arg& a = rec.args[j];
        // An element has allpos 0, which is no position in allsetno, so its set comes from the
        // argument itself.
        const std::int32_t source = a.kind == 'e' ? a.elstn : rec.allsetno(a.allpos);
        const std::int32_t declared = declared_set(rec.csno, static_cast<std::int32_t>(j + 1));
        if (compared[j])
            ss_info::get_map_from_to(source, declared, a.ieos, a.maps, a.shifts, psim, nssbefig, a.pattern);
        else
            ss_info::check_map_from_to(source, declared, a.ieos, a.maps, a.shifts, psim, nssbefig);
    }

    bool collision = false;
    for (std::size_t i = 0; i < rec.args.size(); ++i) {
        if (rec.args[i].settled) continue;
        std::vector<std::size_t> members{i};
        for (std::size_t j = i + 1; j < rec.args.size(); ++j)
            if (rec.args[j].allpos == rec.args[i].allpos) members.push_back(j);
        // Settled here so that a later mapped member does not open a group of its own.
        for (std::size_t s : members) rec.args[s].settled = true;

        // Index values by the positions they produce in the group's arguments.
        const lhs_arg& leader = rec.args[i];
        const auto nshare = static_cast<std::int32_t>(members.size());
        const std::int64_t npos = leader.pattern.size();
        // Keys have one number per member, and values a count plus five element numbers. The third
        // argument is twice the number of elements, held to INT32_MAX so that the narrowing cannot
        // overflow.
        vt_dict_ivec_ivec::dict_ivec_ivec d = vt_dict_ivec_ivec::create_dict(
            nshare, 1 + values_shown, static_cast<std::int32_t>(std::min<std::int64_t>(2 * npos, INT32_MAX)),
            "routine_to_id");
        std::vector<std::int32_t> key(members.size());
        bool duplicates = false;
        for (std::int64_t kk = 1; kk <= npos; ++kk) {
            for (std::size_t s = 0; s < members.size(); ++s) {
                const vt::array1<std::int32_t>& p = rec.args[members[s]].pattern;
                // The patterns of a group run over the elements of one source set; the test keeps
                // p(kk) in range for every member.
                if (p.size() != npos) internal_stop("E-Index structures of one group differ in size");
                // In X(MAP(i),i), with elements 1 and 2 both mapped to 1, the keys are (1,1) and
                // (1,2) and nothing repeats; in X(MAP(i)) both elements give (1), a collision.
                key[s] = p(kk);
            }
            if (!vt_dict_ivec_ivec::dict_ivec_ivec_haskey(d, key)) {
                const std::int32_t fresh[1 + values_shown] = {1, static_cast<std::int32_t>(kk), 0, 0, 0, 0};
                vt_dict_ivec_ivec::dict_ivec_ivec_set(d, key, fresh);
                continue;
            }
            duplicates = true;
            std::vector<std::int32_t> val = vt_dict_ivec_ivec::dict_ivec_ivec_get(d, key);
            ++val[0];
            // The count goes on beyond five but the numbers stop, as val has only six places.
            // Elements 2, 5 and 9 with one key leave {3, 2, 5, 9, 0, 0}.
            if (val[0] <= values_shown) val[static_cast<std::size_t>(val[0])] = static_cast<std::int32_t>(kk);
            vt_dict_ivec_ivec::dict_ivec_ivec_set(d, key, val);
        }
        if (duplicates) {
            if (!collision) {
                say("\\\\n %% The set mappings on LHS of Formula for \"" + trimmed(k::csnam(rec.csno)) + "\" at" +
                    "\\\\n   line number " + std::to_string(k::iglno(igno)) +
                    " lead to multiple values assigned to the component.");
                say("   Below is a detailed description of the encountered collisions\\\\n");
            }
            collision = true;
            report_group(rec, members, d);
        }
        // Released only after report_group, which reads and changes it; the next group makes its
        // own.
        vt_dict_ivec_ivec::dict_ivec_ivec_destroy(d);
    }
    if (collision)
        termination::error_stop(routine, "Repeated index in mapping on LHS leads to ambiguous expression",
                                termination::user_err_id);
}
