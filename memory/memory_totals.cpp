// Memory totals after the preliminary pass, their report-file lines, and the layouts of the
// simulation results (vcwkst) and of the updated coefficients on the DWK work file (dwkpos).
#include <algorithm>

#include "files/kxdebg.hpp"
#include "files/startup.hpp"
#include "memory/coefficient_sizes.hpp"
#include "memory/model_sizes.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace {
// The three codes that give a variable a place in the results store. Case matters later: 'B' takes
// space there but adds nothing to xbncol or xmcndr.
bool simulation_status(char st) { return st == 'c' || st == 'b' || st == 'B'; }
std::string i8(std::int64_t v) { return std::to_string(v); }
}  // namespace

// Sums sizes first, then checks program and caller, then lays out the stores and checks the layout
// against the sums. An early return leaves the later members of out at their reset values, so
// xrcow, xbncol and xmcndr are meaningful only after the full path.
void kxapr3(std::string_view caller, bool dosim, bool ucshm, std::int32_t xmnrow, memory_totals& out,
            std::string& errmes) {
    vt_callinfo::scope ci("KXAPR3");
    using namespace kdkxcom1;
    // Reset before the first return, so a call without simulation hands back cleared totals
    // instead of old ones.
    out = memory_totals{};
    if (!dosim) return;

    // The count is held to the table size, which keeps the loops below inside the tables.
    const std::int32_t ncs = static_cast<std::int32_t>(std::min<std::int64_t>(numcs, cstp.size()));
    const std::int32_t nvc = static_cast<std::int32_t>(std::min<std::int64_t>(numvc, vcstat.size()));
    std::int64_t drcmem = 0;
    std::int64_t dicmem = 0;
    for (std::int32_t c = 1; c <= ncs; ++c) {
        if (cspostsim(c) == 'y') continue;
        std::int64_t size = 0;
        kxcvsizi8("cs", c, size, errmes);
        // Only coefficients held in memory count here. Type 's' adds nothing, and an unknown type
        // stops the run instead of being left out of the totals silently.
        if (cssmch(c) == 'y') {
            switch (cstp(c)) {
                case 'r': drcmem += size; break;
                case 'i': dicmem += size; break;
                case 's': break;
                default:
                    termination::error_stop("KXAPR3", std::string("E-Unexpected CSTP: ") + cstp(c),
                                            termination::prog_err_id);
                    return;
            }
        }
        // Independent of the test above, so one coefficient can count both in its original and in
        // its updated form.
        if (csiufm(c) == 'y') {
            if (ucshm) {
                termination::error_stop("KXAPR3", "E-Expect UCSHM to be false", termination::prog_err_id);
                return;
            }
            out.tpucmi8 += size;
        }
    }
    for (std::int32_t v = 1; v <= nvc; ++v) {
        if (!simulation_status(vcstat(v))) continue;
        std::int64_t size = 0;
        kxcvsizi8("vc", v, size, errmes);
        out.xsmresi8 += size;
    }
    const std::int64_t tmem = drcmem + dicmem + out.tpucmi8 + out.xsmresi8;

    if (kxdebg::debg(97) != 0) {
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, " DRCMEM=", i8(drcmem),
                               ", DICMEM=", i8(dicmem));
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, " DUCMEMI8=", i8(out.tpucmi8),
                               ", XSMRESI8=", i8(out.xsmresi8));
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, " TMEM=", i8(tmem));
    }
    bool isrpt = false;
    std::int32_t rptun = 0;
    vtrpt(isrpt, rptun, errmes);
    if (isrpt) {
        vt_output::vt_to_out_2(vt_output::out_mode::file, rptun, "TPRCM = ", i8(drcmem));
        vt_output::vt_to_out_2(vt_output::out_mode::file, rptun, "TPICM = ", i8(dicmem));
        vt_output::vt_to_out_2(vt_output::out_mode::file, rptun, "TPUCM = ", i8(out.tpucmi8));
        vt_output::vt_to_out_2(vt_output::out_mode::file, rptun, "XSMRES = ", i8(out.xsmresi8));
        vt_output::vt_to_out_2(vt_output::out_mode::file, rptun, "TMEM = ", i8(tmem));
    }

    // The program must be the one the caller code names.
    std::string prname(8, ' ');
    vtprn(prname, 8);
    // For another caller the wanted name stays empty and the program check is skipped.
    const std::string want = caller == "qr" ? "QUORIN" : (caller == "kx" ? "KXPROG" : "");
    if (!want.empty() && vt::pad(prname, 8) != vt::pad(want, 8)) {
        termination::error_stop("KXAPR3", "E-Unexpected PRNAME " + vt::pad(prname, 8), termination::prog_err_id);
        return;
    }
    // The two callers test in a different order: "kx" may leave without the preliminary pass when
    // runtcs is off, while "qr" requires that pass in either case.
    if (caller == "kx") {
        if (!qrinc1::runtcs) return;
        if (!qrinc1::didpre) {
            termination::error_stop("KXAPR3", "E-Expect DIDPRE to be true here", termination::prog_err_id);
            return;
        }
    } else if (caller == "qr") {
        if (!qrinc1::didpre) {
            termination::error_stop("KXAPR3", "E-Expect DIDPRE to be true here", termination::prog_err_id);
            return;
        }
        if (!qrinc1::runtcs) return;
    }

    // Results layout: 4-byte positions; a store beyond them cannot be laid out.
    if (nvc + 1 > vcwkst.size()) {
        termination::error_stop("KXAPR3", "E-NUMVC beyond the variable table", termination::prog_err_id);
        return;
    }
    std::int64_t total = 0;
    for (std::int32_t v = 1; v <= nvc; ++v) {
        if (!simulation_status(vcstat(v))) {
            vcwkst(v) = 0;
            continue;
        }
        std::int64_t size = 0;
        kxcvsizi8("vc", v, size, errmes);
        // Positions are 1-based and 0 marks a variable without results. Sizes 10 and 5 with a
        // skipped variable between them give 1, 0, 11 and the end position 16.
        vcwkst(v) = static_cast<std::int32_t>(total + 1);
        total += size;
        // Tests the next start position, not just the total, so the narrowing casts here and after
        // the loop cannot lose digits.
        if (total + 1 > INT32_MAX) {
            termination::error_stop("KXAPR3", "E-Variables too large for the results store", termination::user_err_id);
            return;
        }
    }
    vcwkst(nvc + 1) = static_cast<std::int32_t>(total + 1);

    // Updated-coefficient layout on the DWK file, in records.
    std::int64_t record = 1;
    std::int64_t check = 0;
    for (std::int32_t c = 1; c <= ncs; ++c) {
        if (csiufm(c) != 'y') {
            dwkpos(c) = 0;
            continue;
        }
        // Positions advance in records, while check below adds up elements; the two must not be
        // mixed.
        dwkpos(c) = record;
        record += kxcsmr(c, errmes);
        std::int64_t size = 0;
        kxcvsizi8("cs", c, size, errmes);
        check += size;
        out.xrcow = std::max(out.xrcow, size);
    }
    // The first loop skips coefficients with cspostsim 'y' and this one does not, so such a
    // coefficient marked for updating makes the sums differ and stops the run.
    if (check != out.tpucmi8) {
        termination::error_stop("KXAPR3", "E-Expect TPUCMI8=XUCMEM", termination::prog_err_id);
        return;
    }

    // Solution sizes.
    const std::int64_t remembered = out.xsmresi8;
    out.xsmresi8 = 0;
    out.xbncol = 0;
    out.xmcndr = xmnrow;
    auto add4 = [](std::int32_t& a, std::int64_t b) {
        // Adds in 8 bytes and keeps the low 32 bits, so a sum past the 4-byte range wraps:
        // 2147483647 plus 1 becomes -2147483648.
        a = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int64_t{a} + b));
    };
    for (std::int32_t v = 1; v <= nvc; ++v) {
        const char st = vcstat(v);
        if (!simulation_status(st)) continue;
        std::int64_t size = 0;
        kxcvsizi8("vc", v, size, errmes);
        out.xsmresi8 += size;
        // With xmnrow = 50 and sizes 10 for 'c', 4 for 'b' and 7 for 'B', the results are xsmresi8
        // = 21, xbncol = 14 and xmcndr = 54.
        if (st == 'c' || st == 'b') add4(out.xbncol, size);
        if (st == 'b') add4(out.xmcndr, size);
    }
    if (caller == "qr" && out.xsmresi8 != remembered)
        termination::error_stop("KXAPR3", "E-XXSMRS problem", termination::prog_err_id);
}
