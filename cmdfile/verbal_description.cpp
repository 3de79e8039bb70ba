// The verbal description of a simulation.
#include "cmdfile/verbal_description.hpp"

#include <algorithm>
#include <list>
#include <new>
#include <vector>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/vtcm.hpp"
#include "files/prompted_input.hpp"
#include "files/startup.hpp"
#include "modeltables/kxbas1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace vd = verbal_description;

namespace {

// Builds the lines that describe a simulation and appends what the run itself can tell: the method
// with its steps, a homogeneity note and the Command file's name. The user's text comes from the
// "verbal" statement (znvdcf) or from lines typed at the prompt (vbdsc). Both size vd::desc
// through allocate, fill it from entry 1 and hand it to vbdsce, which adds its lines as far as
// room is left. Since allocate succeeds just once, a run can use one of the two entries, one time.
constexpr std::int32_t alloc_fail_status = 5014;
constexpr std::size_t lldesc = static_cast<std::size_t>(vd::lldesc);
constexpr std::size_t method_work = 100;  // width of the work line of the method line

using vt_output::say;

// Allocates desc with n blank lines; a second allocation or a failed one stops the run.
bool allocate(std::string_view routine, std::int32_t n, std::string& errmes) {
    // The flag is set only once the array is built, so a failed allocation leaves it false and
    // falls through to the same stop as a second call. Callers must leave when the result is
    // false.
    if (!vd::allocated) {
        try {
            vd::desc = vt::array1<std::string>(n, std::string(lldesc, ' '));
            vd::mmdesc = n;
            vd::allocated = true;
            return true;
        } catch (const std::bad_alloc&) {
        }
    }
    termination::error_stop(routine, errmes, termination::alloc_err_id, alloc_fail_status);
    return false;
}

std::string line_of(std::string_view text) { return vt::pad(text.substr(0, std::min(text.size(), lldesc)), lldesc); }

}  // namespace

void znvdcf(solution_method method, std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl, std::int32_t nsint,
            bool autacc, std::string& errmes) {
    vt_callinfo::scope ci("ZNVDCF");
    std::string mark(1, ' ');
    std::int32_t marklen = 0;
    vtbnfc("npch", mark, marklen, errmes);
    const char brk = mark[0];

    std::int32_t number = 0;
    cmgnck("verbal", number, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, errmes);
    if (number == 0) {
        say("\\\\n Verbal description missing.");
        errmes = "E-no verbal description";
        termination::error_stop("ZNVDCF", errmes, termination::user_err_id);
        return;
    }
    std::string word;
    std::int32_t nextp = 0;
    cmgnwc(word, number, 1, nextp, 1, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, errmes);
    const std::string_view s = statement_view(number, vtcm::cmch, vtcm::cmst, vtcm::cmen);
    // The reader puts the "=" after the second word (a blank may stand between them).
    std::size_t eq = static_cast<std::size_t>(std::max(nextp, 1) - 1);
    while (eq < s.size() && s[eq] == ' ') ++eq;
    if (eq >= s.size() || s[eq] != '=') {
        errmes = "E-expected =";
        termination::error_stop("ZNVDCF", errmes, termination::prog_err_id);
        return;
    }
    // At least "=;" must remain, or the length s.size() - eq - 2 would wrap. For "verbal
    // description = a;" the size is 23 and eq is 19, which leaves the 2 characters " a".
    if (s.size() < eq + 2 || s.back() != ';') {
        errmes = "E-expected ;";
        termination::error_stop("ZNVDCF", errmes, termination::prog_err_id);
        return;
    }
    const std::string_view text = s.substr(eq + 1, s.size() - eq - 2);
    const auto marks = static_cast<std::int32_t>(std::count(text.begin(), text.end(), brk));
    vd::numdes = 1 + marks;
    // Two marks give 3 lines and 6 entries; the 3 spare ones are for the lines vbdsce appends.
    if (!allocate("ZNVDCF", vd::numdes + 3, errmes)) return;

    std::int32_t cur = 1;
    std::string line;
    for (char c : text) {
        if (c == brk) {
            vd::desc(cur++) = line_of(line);
            line.clear();
            if (cur > vd::mmdesc) {
                errmes = "E-CURNUM,MMDES error";
                termination::error_stop("ZNVDCF", errmes, termination::prog_err_id);
                return;
            }
            continue;
        }
        // Characters beyond the width are dropped and not carried over, so the number of lines
        // stays at marks plus one, as allocated.
        if (line.size() < lldesc) line += c;
    }
    // The last piece has no mark behind it and is stored here; an empty description still gives
    // one blank line.
    vd::desc(cur) = line_of(line);
    vd::numdes = cur;

    std::int32_t again = 0;
    // The first search left its statement marked as found, so the same keyword can now only find
    // another one.
    cmgnck("verbal", again, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, errmes);
    if (again != 0) {
        say("\\\\n Found at least two lots of verbal description.\\\\n  This is not allowed.");
        errmes = "E-Repeated verbal description";
        termination::error_stop("ZNVDCF", errmes, termination::user_err_id);
        return;
    }
    // vbdsce raises vd::numdes by the lines it adds, so it has to run before the echo, which
    // prints up to numdes.
    vbdsce(vd::mmdesc, vd::numdes, vd::desc, method, nmstsl, mstsl, nsint, autacc, errmes);
    say("\\\\n VERBAL DESCRIPTION IS AS FOLLOWS:\\\\n");
    vttoac(vt_output::out_mode::terminal, 0, vd::mmdesc, vd::desc, 1, vd::numdes, errmes);
}

void vbdsc(solution_method method, std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl, std::int32_t nsint,
           bool autacc, std::string& errmes) {
    vt_callinfo::scope ci("VBDSC");
    say("\\\\n VERBAL DESCRIPTION");
    bool fullp = true;
    vtfprt(fullp, errmes);
    if (fullp) {
        say(" Type in the description, one line at a time, and\\\\n     press RETURN after each line.");
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "  Each line can have at most ",
                               pitc_text(vd::lldesc, errmes), " characters.");
        say(" After the last line is typed, press RETURN and then type");
        say("**end               (followed by RETURN)");
        say(" at the beginning of the next line.");
    } else {
        say(" (Type '**end' to end it.)");
    }
    say(" ");
    // Checked before any line is read; allocate would make the same stop, but only after the whole
    // text had been typed.
    if (vd::allocated) {
        termination::error_stop("VBDSC", errmes, termination::alloc_err_id, alloc_fail_status);
        return;
    }
    // The lines typed, in order, until "**end".
    std::list<std::string> typed;
    const std::string end_word = vt::pad("**end", lldesc);
    for (;;) {
        std::string line;
        vtincs(line, errmes, lldesc);
        line = vt::pad(line, lldesc);
        bool is_end = false;
        iccheq(line, end_word, is_end, errmes);
        if (is_end) break;
        try {
            typed.push_back(std::move(line));
        } catch (const std::bad_alloc&) {
            termination::error_stop("VBDSC", errmes, termination::alloc_err_id, alloc_fail_status);
            return;
        }
    }
    vd::numdes = static_cast<std::int32_t>(typed.size());
    // The one spare entry takes the method line; vbdsce then finds no room for the homogeneity and
    // file name lines.
    if (!allocate("VBDSC", vd::numdes + 1, errmes)) return;
    std::int32_t copied = 0;
    for (std::string& l : typed) vd::desc(++copied) = std::move(l);
    typed.clear();
    if (copied != vd::mmdesc - 1) {
        errmes = "E-NUMDES error";
        termination::error_stop("VBDSC", errmes, termination::prog_err_id);
        return;
    }
    vbdsce(vd::mmdesc, vd::numdes, vd::desc, method, nmstsl, mstsl, nsint, autacc, errmes);
}

void vbdsce(std::int32_t mmdesc, std::int32_t& ndesc, vt::array1<std::string>& desc, solution_method method,
            std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl, std::int32_t nsint, bool autacc,
            std::string& errmes) {
    vt_callinfo::scope ci("VBDSCE");
    const std::int32_t room = std::min<std::int32_t>(mmdesc, static_cast<std::int32_t>(desc.size()));
    if (ndesc < room) {
        std::string m = "[Solution method is ";
        m += method_text(method);
        m += ". Steps = ";
        for (std::int32_t i = 1; i <= nmstsl && i <= mstsl.size(); ++i) {
            if (i > 1) m += ",";
            m += pitc_text(mstsl(i), errmes);
            if (m.size() > method_work) break;
        }
        if (nmstsl > 0) {
            // Automatic accuracy takes the place of the subinterval count. With gragg, steps 2,4,6
            // and one subinterval the line reads "[Solution method is gragg. Steps = 2,4,6.]";
            // with 3 subintervals it ends in ". 3 subintervals.]".
            if (autacc) m += ". Automatic accuracy.]";
            else if (nsint == 1) m += ".]";
            else m += ". " + pitc_text(nsint, errmes) + " subintervals.]";
        }
        if (m.size() > method_work) m.resize(method_work);
        desc(++ndesc) = line_of(m);
        const char homo = kxbas1::autohomosimtodo;
        if (homo != ' ' && ndesc < room) {
            desc(++ndesc) = line_of(homo == 'r' ? "[Automated real homogeneity simulation.]"
                                                : "[Automated nominal homogeneity simulation.]");
        }
    }
    bool iscmdf = false;
    vtcmdf(iscmdf, errmes);
    if (!iscmdf) return;
    const std::string_view name = vt::trim_right(vtbas1_variables::cmdfil);
    const std::size_t n = std::max<std::size_t>(name.size(), 1);
    // The name has 11 characters before it and a "]" after it, n + 12 in all, and the formula
    // rounds up to whole lines. With n = 20 that is 32 characters: one line as long as lldesc is
    // at least 32.
    const auto lines = static_cast<std::int32_t>((n + 11) / lldesc + 1);
    // The name goes in whole or not at all.
    if (ndesc + lines > room) return;
    const std::string padded = vt::pad(name, n);
    std::string first = "[CMF file: " + padded.substr(0, std::min<std::size_t>(68, padded.size()));
    std::vector<std::string> out{line_of(first)};
    // The first line took name characters 0 to 67, so this one starts at 68; the two figures must
    // change together, or characters are lost or repeated.
    for (std::size_t from = 68; static_cast<std::int32_t>(out.size()) < lines; from += lldesc)
        out.push_back(line_of(from < padded.size() ? std::string_view(padded).substr(from) : std::string_view()));
    std::string& last = out.back();
    const std::size_t used = vt::len_trim(last);
    // A blank last line means the name ended on the line before, so the bracket stands alone;
    // otherwise it replaces the first blank after the text.
    if (used == 0) last = line_of(" ]");
    else if (used < lldesc) last[used] = ']';
    for (const std::string& l : out) desc(++ndesc) = l;
}
