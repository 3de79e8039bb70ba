// Error reports of the statement parsers and the placeholders of the model compiler's routines.
#include "extrastatements/parser_errors.hpp"

#include <string_view>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cmf_root.hpp"
#include "extrastatements/kdsdec.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"

void kdsse2(std::int32_t selno, std::int32_t secpos, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
            const vt::array1<char>& cmch, bool extras, std::string& errmes) {
    vt_callinfo::scope ci("KDSSE2");
    if (!extras) {
        kdsse(selno, secpos, errmes);
        return;
    }
    // "sm" on purpose: extra statements head every error "Semantic".
    cmsep("sm", mmcm, cmdnum, cmst, cmen, mmcmch, secpos, cmch, errmes);
    ++kdsdec::nsyer;
    kdpflags::semok = false;
    kdsdec::vtok = false;
    kdsdec::vtsyok = false;
}

void kdsme2(std::int32_t selno, std::int32_t secpos, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
            const vt::array1<char>& cmch, bool extras, std::string& errmes) {
    vt_callinfo::scope ci("KDSME2");
    if (!kdpflags::semchk) {
        errmes = "E-Cannot be semantic error if SEMCHK is FALSE";
        termination::error_stop("KDSME2", errmes, termination::prog_err_id);
        return;
    }
    if (!extras) {
        kdsme(selno, secpos, errmes);
        return;
    }
    cmsep("sm", mmcm, cmdnum, cmst, cmen, mmcmch, secpos, cmch, errmes);
    ++kdsdec::nsmer;
    kdpflags::semok = false;
    kdsdec::vtok = false;
}

namespace {
// A placeholder that returned would let its caller take a failure for success: it stops.
void not_here(std::string_view name, std::string& errmes) {
    vtncal(name, errmes);
    peret(name);
    termination::error_stop(name, errmes, termination::prog_err_id);
}
}  // namespace

void kdcdfa(std::int32_t, std::int32_t, bool, std::string& errmes) { not_here("KDCDFA", errmes); }
void kdcdsc(std::string& errmes) { not_here("KDCDSC", errmes); }
void kdscvi(std::int32_t, std::int32_t, std::int32_t, vt::array1<std::int32_t>&, vt::array1<std::int32_t>&,
            std::int32_t, const std::string&, vt::array1<std::int32_t>&, std::string& errmes) {
    not_here("KDSCVI", errmes);
}
void kdsel(std::int32_t, const std::string&, std::string& errmes) { not_here("KDSEL", errmes); }
void kdsesc(bool, bool&, std::string& errmes) { not_here("KDSESC", errmes); }
void kdsgnl(std::int32_t&, bool, bool&, std::string&, std::int32_t&, std::string& errmes) {
    not_here("KDSGNL", errmes);
}
void kdsgnt(bool, char&, std::int32_t&, std::string&, std::int32_t&, std::string& errmes) {
    not_here("KDSGNT", errmes);
}
void kdsgsc(const std::string&, bool, bool, bool&, char&, std::string& errmes) { not_here("KDSGSC", errmes); }
void kdsme(std::int32_t, std::int32_t, std::string& errmes) { not_here("KDSME", errmes); }
void kdsse(std::int32_t, std::int32_t, std::string& errmes) { not_here("KDSSE", errmes); }
void kdssnm(std::int32_t, std::int32_t, std::string& errmes) { not_here("KDSSNM", errmes); }
void kdttk9(std::int32_t, std::int32_t, const std::string&, vt::array1<std::string>&, std::int32_t,
            const std::string&, std::int32_t, const std::string&, std::int32_t&, std::string& errmes) {
    not_here("KDTTK9", errmes);
}
void kdincp(std::int32_t, std::int32_t, const std::string&, std::string& errmes) { not_here("KDINCP", errmes); }
void kdtmo(std::int32_t, std::int32_t, const std::string&, tkstore&, std::int32_t, std::int32_t, std::int32_t,
           std::int32_t&, std::string& errmes) {
    not_here("KDTMO", errmes);
}
void kdsaor(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::string& errmes) {
    not_here("KDSAOR", errmes);
}

// Called by the fatal stop itself: stopping again from here would only repeat the stop.
void kdcnsi(std::string& errmes) {
    vtncal("KDCNSI", errmes);
    peret("KDCNSI");
}
