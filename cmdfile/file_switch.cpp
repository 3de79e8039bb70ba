// Switching the read or write unit of the data statements between actual files.
#include "cmdfile/file_switch.hpp"

#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "headerarray/closing.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"

namespace {
void internal_stop(std::string& errmes, std::string text) {
    errmes = std::move(text);
    termination::error_stop("KXCOFL", errmes, termination::prog_err_id);
}
}  // namespace

void kxcofl(std::string_view newfil, std::int32_t unit, std::int32_t& lfnop, char lffop, char type, char newfm,
            std::int32_t newfno, std::int32_t fsno, std::int32_t mmnfl, vt_tables::column2<char>& afs,
            std::int32_t recl, std::string& errmes) {
    vt_callinfo::scope ci("KXCOFL");
    (void)mmnfl;  // the table knows its own rows
    if (type != 'r' && type != 'w') return internal_stop(errmes, std::string("E-Unexpected type: ") + type);
    if (newfm != 'h' && newfm != 't') return internal_stop(errmes, std::string("E-Unexpected form: ") + newfm);
    if (newfno < 1 || newfno > afs.rows() || fsno < 1 || fsno > 9 || lfnop < 0 || lfnop > afs.rows())
        return internal_stop(errmes, "E-Logical file or version out of range");

    // Close what is open on the unit; a write unit holding a header-array file gets its closing checks.
    if (lfnop != 0) {
        if (type == 'w' && lffop == 'h') clnwhf(unit, "keep", errmes);
        else clseq(unit, "keep", errmes);
        afs(lfnop, fsno) = 'k';
        lfnop = 0;
    }

    bool ok = false;
    const char* status = type == 'r' ? "OLD" : "WRO";
    if (newfm == 'h') {
        opflpn(unit, newfil, status, "HEADER", ok, errmes);
    } else {
        if (recl != 0) return internal_stop(errmes, "E-Expect RECL=0");
        std::int32_t acrecl = 0;
        opsfpn(unit, newfil, status, "formatted", recl, acrecl, ok, errmes);
        if (ok && acrecl != recl) return internal_stop(errmes, "E-ACREC differs from RECL");
    }
    if (!ok) {
        // The opener has explained why; carrying on would read or write the wrong file.
        errmes = "E-New file not opened";
        termination::error_stop("KXCOFL", errmes, termination::user_err_id);
        return;
    }
    lfnop = newfno;
    afs(newfno, fsno) = type;

    if (type == 'w') {
        bool endok = false;
        endseq(unit, newfm == 'h' ? "header" : "formatted", endok, errmes);
        if (!endok) {
            errmes = "E-Could not go to end of file";
            termination::error_stop("KXCOFL", errmes, termination::write_err_id);
        }
    }
}
