// Processor time per action: the line of each timed action and the longest-times report.
#include "tokens/cpu_per_action.hpp"

#include <algorithm>
#include <vector>

#include "memory/kxrun1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "tokens/expr_common.hpp"

namespace {

namespace k = kdkxcom1;

// Entry check for the timing calls. It matters because threads_of, time_at and the final else
// branches treat whatever is not fm, sm or bs as ud.
bool kind_ok(std::string_view routine, std::string_view acttp, std::string& errmes) {
    if (acttp == "fm" || acttp == "sm" || acttp == "bs" || acttp == "ud") return true;
    expr_common::stop(routine, errmes, "E-Unexpected ACTTP: " + std::string(acttp));
    return false;
}

std::int32_t threads_of(std::string_view acttp) {
    if (acttp == "fm") return kxrun1::numthreadsforfm;
    if (acttp == "sm") return kxrun1::numthreadsforsm;
    if (acttp == "bs") return kxrun1::numthreadsforbs;
    return kxrun1::numthreadsforud;
}

// The two sources cannot be mixed: a start value is meaningful only against a later reading of the
// same clock. kxicpu1act and kxcpu1act both choose by threads_of, so the thread count of a kind
// must not move between 1 and more while an action is being timed.
double clock_now(bool elapsed, std::string& errmes) {
    if (elapsed) return vtwalltime();
    double x = 0.0;
    vtcpud(x, errmes);
    return x;
}

// A name without trailing blanks; a blank name as one blank.
std::string name_text(std::string_view name) {
    const std::string_view t = vt::trim_right(name);
    return t.empty() ? std::string(" ") : std::string(t);
}

// A row taken from the tables or a caller: outside 1..limit the run stops before it is used.
bool row_ok(std::string_view what, std::int32_t n, std::int64_t limit, std::string& errmes) {
    // Tables here are 1-based, so 0 is refused too. The caller must return on false, before it
    // indexes.
    if (n >= 1 && n <= limit) return true;
    expr_common::stop("KXCPU1Act", errmes,
                      "E-" + std::string(what) + " " + std::to_string(n) + " outside 1.." + std::to_string(limit));
    return false;
}

void action_line(bool elapsed, const std::string& cpustring, const std::string& actstring) {
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, elapsed ? " [Elapsed " : " [CPU ",
                           std::string(vt::trim_right(cpustring)), " sec. ",
                           std::string(vt::trim_right(actstring)), ".]");
}

// The report of the longest times of one kind.
void longest_report(std::string_view acttp, bool elapsed, std::string& errmes) {
    (void)elapsed;
    std::array<std::int32_t, 10> reportint{};
    std::array<float, 10> reportcputime{};
    std::int32_t numcpuinfo = 0;
    // item number -> instruction group of its formula or equation
    std::vector<std::int32_t> fmign(static_cast<std::size_t>(std::max(k::mmnfm, 1)) + 1, 0);
    // One entry more than the number of equations lets the 1-based number index directly. An
    // equation without a group keeps 0, which kxcpu1actstring refuses as an instruction group.
    std::vector<std::int32_t> eqignx(static_cast<std::size_t>(std::max(k::mmneq, 1)) + 1, 0);
    // If two groups carry the same formula or equation row, the later group is kept.
    for (std::int32_t i = 1; i <= k::numig; ++i) {
        const std::int32_t row = k::igtbn(i);
        if (k::igtp(i) == "fm" && row >= 1 && row <= k::mmnfm) fmign[static_cast<std::size_t>(row)] = i;
        if (k::igtp(i) == "eq" && row >= 1 && row <= k::mmneq) eqignx[static_cast<std::size_t>(row)] = i;
    }
    // the times of the kind, in index order
    auto time_at = [&](std::int32_t j) -> float& {
        // Gives a reference, not a copy, because the selection below marks a chosen time in the
        // table itself.
        if (acttp == "fm") return k::fmcputime(j);
        if (acttp == "sm") return k::smtopcpuinfo[static_cast<std::size_t>(j - 1)].cputime;
        if (acttp == "bs") return k::vcbscputime(j);
        return k::csudcputime(j);
    };
    // Held to the table's size as well as the item count, so that time_at stays inside the table.
    std::int64_t count = 0;
    if (acttp == "fm") count = std::min<std::int64_t>(k::numfm, k::fmcputime.size());
    else if (acttp == "sm") count = 10;
    else if (acttp == "bs") count = std::min<std::int64_t>(k::numvc, k::vcbscputime.size());
    else count = std::min<std::int64_t>(k::numcs, k::csudcputime.size());
    // Picks the largest remaining time up to ten times instead of sorting, so the tables keep
    // their index order. On equal times the later index wins: 2, 5, 5 gives items 3, 2, 1.
    for (int step = 0; step < 10; ++step) {
        float best = 0.0f;
        std::int32_t at = 0;
        for (std::int32_t j = 1; j <= count; ++j)
            if (time_at(j) >= best) best = time_at(j), at = j;
        // Zero times are not listed, so the report can have fewer than ten lines.
        if (best > 0.0f) {
            reportint[static_cast<std::size_t>(numcpuinfo)] = at;
            reportcputime[static_cast<std::size_t>(numcpuinfo)] = best;
            ++numcpuinfo;
            // The negative sign keeps the next steps from picking this item again. It stays after
            // the report, so a later report passes over the item until a new time is stored for
            // it.
            time_at(at) = -best;
        }
    }
    if (numcpuinfo == 0) return;
    const std::string title = acttp == "fm" ? " Formula" : acttp == "sm" ? " Submatrix" : acttp == "bs" ? " Backsolve" : " Update";
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\nLongest ", std::to_string(numcpuinfo),
                           title, " CPU times follow.");
    for (std::int32_t j = 0; j < numcpuinfo; ++j) {
        std::string cpustring, actstring;
        kxcpu1actcpustring(reportcputime[static_cast<std::size_t>(j)], cpustring, errmes);
        const std::int32_t item = reportint[static_cast<std::size_t>(j)];
        if (acttp == "fm") {
            kxcpu1actstring("fm", fmign[static_cast<std::size_t>(item)], " ", actstring, errmes);
        } else if (acttp == "sm") {
            const k::tpsmcpuinfo& s = k::smtopcpuinfo[static_cast<std::size_t>(item - 1)];
            // Both numbers come from the stored record and are tested before they index eqignx and
            // vcnam.
            if (!row_ok("Variable", s.vcno, k::vcnam.size(), errmes) || !row_ok("Equation", s.eqno, k::mmneq, errmes)) return;
            kxcpu1actstring("sm", eqignx[static_cast<std::size_t>(s.eqno)], k::vcnam(s.vcno), actstring, errmes);
        } else if (acttp == "bs") {
            const std::int32_t eq = k::vcbseq(item);
            if (!row_ok("Equation", eq, k::mmneq, errmes)) return;
            kxcpu1actstring("bs", eqignx[static_cast<std::size_t>(eq)], k::vcnam(item), actstring, errmes);
        } else {
            // For ud the item is already a coefficient number, which is what kxcpu1actstring
            // expects for this kind, so no group is looked up.
            kxcpu1actstring("ud", item, " ", actstring, errmes);
        }
        if (expr_common::failed(errmes)) return;
        action_line(elapsed, cpustring, actstring);
    }
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "End of report of longest ",
                           std::to_string(numcpuinfo), " CPU times.\\\\n");
}

}  // namespace

// Call before the action and hand startcpuvalue unchanged to kxcpu1act with the same acttp. On an
// unknown kind startcpuvalue is not set.
void kxicpu1act(std::string_view acttp, double& startcpuvalue, std::string& errmes) {
    vt_callinfo::scope guard("KXICPU1Act");
    if (!kind_ok("KXICPU1Act", acttp, errmes)) return;
    startcpuvalue = clock_now(threads_of(acttp) > 1, errmes);
}

void kxcpu1act(std::string_view acttp, double startcpuvalue, std::int32_t igno, std::int32_t vcno, std::string& errmes) {
    vt_callinfo::scope guard("KXCPU1Act");
    if (!kind_ok("KXCPU1Act", acttp, errmes)) return;
    const bool elapsed = threads_of(acttp) > 1;
    // A negative igno asks for the longest-times report and ignores startcpuvalue and vcno; zero
    // does nothing.
    if (igno < 0) return longest_report(acttp, elapsed, errmes);
    if (igno == 0) return;
    // The clock is read before any text is built or table searched, so that work is not counted.
    // The difference is formed in double and only then narrowed, since two large readings in float
    // could lose a short time.
    const auto cpuseconds = static_cast<float>(clock_now(elapsed, errmes) - startcpuvalue);
    std::string cpustring, actstring;
    kxcpu1actcpustring(cpuseconds, cpustring, errmes);
    if (!row_ok("Instruction group", igno, k::igtbn.size(), errmes)) return;
    const std::int32_t row = k::igtbn(igno);
    if (acttp == "fm") {
        // A formula row outside the table is not recorded, but its line is still written.
        if (row > 0 && row <= k::fmcputime.size()) k::fmcputime(row) = cpuseconds;
        kxcpu1actstring("fm", igno, " ", actstring, errmes);
    } else if (acttp == "sm") {
        if (!row_ok("Variable", vcno, k::vcnam.size(), errmes)) return;
        kxcpu1actstring("sm", igno, k::vcnam(vcno), actstring, errmes);
        // minsmtopcputime is the time to beat for a place among the ten longest. It starts at 0,
        // so a zero time never enters.
        if (cpuseconds > k::minsmtopcputime) {
            // Position 0 means that nothing is stored yet. The first time goes to slot 1, and slot
            // 2, still at zero, becomes the next to fill, which is why the minimum stays 0.
            if (k::minsmtopcpupos == 0) {
                if (k::minsmtopcputime != 0.0f) return expr_common::stop("KXCPU1Act", errmes, "E-Expect MinSMTopCPUTime zero");
                k::smtopcpuinfo[0] = {vcno, row, cpuseconds};
                k::minsmtopcputime = 0.0f;
                k::minsmtopcpupos = 2;
            } else {
                // The new time replaces the smallest one, then the scan finds the next to replace.
                // With 3.0 in slot 1, a time of 1.0 goes to slot 2 and the scan stops at slot 3,
                // the first with 0. Once all ten are filled, the minimum is the shortest of them.
                k::smtopcpuinfo[static_cast<std::size_t>(k::minsmtopcpupos - 1)] = {vcno, row, cpuseconds};
                std::int32_t pos = 1;
                for (std::int32_t p = 2; p <= 10; ++p)
                    if (k::smtopcpuinfo[static_cast<std::size_t>(p - 1)].cputime < k::smtopcpuinfo[static_cast<std::size_t>(pos - 1)].cputime)
                        pos = p;
                k::minsmtopcpupos = pos;
                k::minsmtopcputime = k::smtopcpuinfo[static_cast<std::size_t>(pos - 1)].cputime;
            }
        }
    } else if (acttp == "bs") {
        // vcno indexes both the names and the times, so the smaller table is the limit.
        if (!row_ok("Variable", vcno, std::min<std::int64_t>(k::vcnam.size(), k::vcbscputime.size()), errmes)) return;
        kxcpu1actstring("bs", igno, k::vcnam(vcno), actstring, errmes);
        k::vcbscputime(vcno) = cpuseconds;
    } else {
        if (!row_ok("Update", row, k::udlscn.size(), errmes)) return;
        // Times are kept by coefficient, not by update: if several updates change one coefficient,
        // the last time replaces the earlier ones.
        const std::int32_t csno = k::udlscn(row);
        if (!row_ok("Coefficient", csno, k::csudcputime.size(), errmes)) return;
        k::csudcputime(csno) = cpuseconds;
        // Passes the coefficient number, not igno, because the text for ud is built from it.
        kxcpu1actstring("ud", csno, " ", actstring, errmes);
    }
    if (expr_common::failed(errmes)) return;
    action_line(elapsed, cpustring, actstring);
}

// igno is an instruction group for fm, sm and bs but a coefficient number for ud. varname is used
// for sm and bs; the other kinds pass a blank.
void kxcpu1actstring(std::string_view acttp, std::int32_t igno, std::string_view varname, std::string& actstring,
                     std::string& errmes) {
    vt_callinfo::scope guard("KXCPU1ActString");
    const std::string q = "\"";
    if (acttp == "ud") {
        if (!row_ok("Coefficient", igno, k::csnam.size(), errmes)) return;
        actstring = "Update of Coefficient " + q + name_text(k::csnam(igno)) + q;
        return;
    }
    // Another kind leaves actstring as it was and raises no error.
    if (acttp != "fm" && acttp != "sm" && acttp != "bs") return;
    if (!row_ok("Instruction group", igno, std::min(k::igtbn.size(), k::iglno.size()), errmes)) return;
    const std::int32_t row = k::igtbn(igno);
    if (acttp == "fm") {
        if (!row_ok("Formula", row, std::min(k::fmlscn.size(), k::fmtp.size()), errmes)) return;
        const std::int32_t cs = k::fmlscn(row);
        std::string line(20, ' ');
        std::int32_t len = 0;
        vtpitc(k::iglno(igno), line, len, errmes);
        // Cuts the 20-character field to the digits written; a negative length counts as zero, as
        // it would otherwise become a huge size.
        line.resize(static_cast<std::size_t>(std::max(len, 0)));
        // A formula without a coefficient is named by its line number alone.
        if (cs <= 0) {
            actstring = "Formula at line number " + line;
            return;
        }
        if (!row_ok("Coefficient", cs, k::csnam.size(), errmes)) return;
        const std::string who = "Formula for " + q + name_text(k::csnam(cs)) + q;
        // a type other than "u" and "e" gets the text of a formula written in the model
        actstring = k::fmtp(row) == 'e' ? who + " (introduced in condensation)" : who + " at line number " + line;
        return;
    }
    if (!row_ok("Equation", row, k::eqnam.size(), errmes)) return;
    actstring = std::string(acttp == "sm" ? "Submat. Var " : "Bsolve. Var ") + q + name_text(varname) + q + " eq " + q +
                name_text(k::eqnam(row)) + q;
}

// Gives the number without leading blanks or a unit; action_line adds the unit.
void kxcpu1actcpustring(float cpuseconds, std::string& cpustring, std::string& errmes) {
    (void)errmes;
    // An exact zero gets its own word, so that it can be told from a time too short for four
    // decimals. 1.25 gives 1.2500, while 0.00003 rounds to 0.0000 and is reworded below.
    if (cpuseconds == 0.0f) {
        cpustring = "zero";
        return;
    }
    cpustring = m_str::str_from_re(cpuseconds, "F14.4").chars();
    cpustring = std::string(vt::trim_left(cpustring));
    if (cpustring == "0.0000") cpustring = "less than 0.0001";
}

namespace cpu_per_action {

// Has to run before times are recorded or reported, since it creates the tables. A table that
// already exists is kept, and of the three only the formula times are set back to zero here.
void start_pass(std::string& errmes) {
    struct table {
        vt_tables::column<float>* col;
        std::int32_t rows;
    };
    for (const table& t : {table{&k::fmcputime, k::mmnfm}, table{&k::vcbscputime, k::mmnvc}, table{&k::csudcputime, k::mmncs}})
        if (!t.col->allocated() && !t.col->allocate(t.rows)) return vt_tables::stop_alloc("KXCPU1Act", errmes);
    std::fill(k::fmcputime.begin(), k::fmcputime.end(), 0.0f);
}

// Releases the three tables, so start_pass must run again before new times. The minimum and its
// position go back to zero together: kxcpu1act stops when the position is 0 but the minimum is
// not.
void reset() {
    k::fmcputime.reset();
    k::vcbscputime.reset();
    k::csudcputime.reset();
    k::smtopcpuinfo = {};
    k::minsmtopcputime = 0.0f;
    k::minsmtopcpupos = 0;
}

}  // namespace cpu_per_action
