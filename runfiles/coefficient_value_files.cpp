// Writing the SLC, CVL, UDC and temporary UDC files (kxwacv).
#include "runfiles/coefficient_value_files.hpp"

#include <string_view>

#include "cmdfile/cplog.hpp"
#include "datastatements/value_writer.hpp"
#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "memory/psimmod1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runfiles/cvl_headers.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Writes coefficient values and their describing headers to one header-array file per call. The
// entry routine checks its two control words, picks or opens the unit, writes the header groups
// the call asks for, then the values, and closes the file if this call was its last part. One SLC
// file can be built over several calls, so the outcome depends on the pass flags in psimmod1 and
// on the open and keep flags in kxslc1, which later calls read again. The header echo is off from
// the first header until the values are written or the routine returns.
constexpr const char* routine = "KXWACV";

using vt_output::say;

// Callers write "return stop(...)", so the calling function does nothing more after an error has
// been raised.
void stop(std::string& errmes, std::string text, std::int32_t error_class) {
    errmes = std::move(text);
    termination::error_stop(routine, errmes, error_class);
}

bool one_of(std::string_view w, std::initializer_list<std::string_view> words) {
    for (std::string_view x : words)
        if (w == x) return true;
    return false;
}

// Switches the header-array echo off and puts the remembered setting back when it goes.
class echo_off {
public:
    // Keeps a reference to the caller's errmes, which must therefore outlive this object.
    explicit echo_off(std::string& errmes) : errmes_(errmes) {
        vteha(saved_, errmes_);
        vtseha("off", errmes_);
    }
    echo_off(const echo_off&) = delete;
    echo_off& operator=(const echo_off&) = delete;
    ~echo_off() { restore(); }
    // Works once. After an explicit call the destructor does nothing, so an echo setting changed
    // in between is not overwritten.
    void restore() {
        if (done_) return;
        done_ = true;
        vtseha(saved_, errmes_);
    }

private:
    std::string& errmes_;
    std::string saved_;
    bool done_ = false;
};

// The temporary UDC file: the UDC name without ".udc" (any case), then ".uc" and kmstsl + 4.
std::string temporary_udc_stem(std::string_view udcfil) {
    std::string stem(vt::trim(udcfil));
    // The length test comes first because size() - 4 would wrap round for a shorter name.
    // "run1.UDC" becomes "run1", and with kmstsl 2 the file is run1.uc6; a name with another
    // ending is kept whole.
    if (stem.size() >= 4 && vt::equal_nocase(std::string_view(stem).substr(stem.size() - 4), ".udc"))
        stem.resize(stem.size() - 4);
    return stem;
}

// Step 8: the values of every coefficient that this call writes.
void write_values(const kxwacv_args& a, std::int32_t wrun, std::int32_t ncsdo, std::string& errmes) {
    using namespace kdkxcom1;
    const bool udctmp = a.acttp == "udctmp";
    // In post-simulation pass 1 the SLC file already has pre-simulation values under four-digit
    // headers. The updated values get headers starting with a letter, so the two sets can stand in
    // one file.
    const bool updated = psimmod1::postsimpass1 && a.acttp == "slc";
    // Checks the six columns this loop indexes itself, before the first value is written.
    for (const std::int64_t have : {cspostsim.size(), cscalc.size(), csow.size(), csisallocated.size(), cstp.size(),
                                    csnind.size()})
        if (have < ncsdo) return stop(errmes, "E-Coefficient table shorter than NCSDO", termination::prog_err_id);
    for (std::int32_t c = 1; c <= ncsdo; ++c) {
        // The first pass, post-simulation pass 1 and the temporary file leave out coefficients
        // marked 'y'. In pass 3 the choice turns round: 'n' is left out and 'y' is written.
        if ((a.fstpas || psimmod1::postsimpass1 || udctmp) && cspostsim(c) == 'y') continue;
        if (!(a.fstpas || psimmod1::postsimpass1 || udctmp) && psimmod1::postsimpass3 && cspostsim(c) == 'n')
            continue;
        // This test must stay ahead of the csow test: a csow coefficient that is not calculated is
        // passed over quietly, and only a calculated one stops the run.
        if (cscalc(c) == 'n') continue;
        if (csow(c)) return stop(errmes, "E-CSCALC,CSOW mismatch", termination::prog_err_id);
        if (!csisallocated(c)) continue;
        std::string header;
        // A fifth digit or a letter beyond the last would put two coefficients under one header.
        if (!cvl_headers::value_header(c, updated, header))
            return stop(errmes, "E-Not enough headers", termination::prog_err_id);
        const std::string lname = cvl_headers::value_long_name(c, updated);
        // Integers are written as integers only up to two indices; an integer coefficient with
        // three goes out as real.
        const bool writereal = !(cstp(c) == 'i' && csnind(c) <= 2);
        kxwcuvv("cs", c, "har", wrun, header, lname, false, writereal, errmes);
    }
}

}  // namespace

void kxwacv(const kxwacv_args& a, std::string& errmes) {
    vt_callinfo::scope ci(routine);
    using namespace kdkxcom1;
    const std::string_view stssact = vt::trim_right(a.stssact);
    const std::string_view acttp = vt::trim_right(a.acttp);

    // 1.
    if (!one_of(stssact, {"all", "notstss", "juststss", "none"}))
        return stop(errmes, "E-Unexpected STSSACT:" + a.stssact, termination::prog_err_id);
    if (!one_of(acttp, {"slc", "udc", "avc", "udctmp", "top"}))
        return stop(errmes, "E-Unexpected ACTTP: " + a.acttp, termination::prog_err_id);
    // 2.
    const bool wrtop = acttp != "udctmp" && stssact != "none";

    // 3. The unit written.
    std::int32_t wrun = 0;
    if (acttp == "udctmp") {
        // The range 1 to 3 gives the suffixes .uc5 to .uc7.
        if (a.kmstsl < 1 || a.kmstsl > 3) return stop(errmes, "E-Unexpected KMSTSL", termination::prog_err_id);
        vtuni2("new", wrun, "UDCTUN", errmes);
        std::string fname;
        bool openok = false;
        opflps(wrun, "new", "header", temporary_udc_stem(a.udcfil), ".uc" + std::to_string(a.kmstsl + 4), fname,
               openok, errmes);
        if (!openok) {
            // The unit was taken just above, so it is given back before the run is stopped.
            vtunit("end", wrun, errmes);
            return stop(errmes, "E-Could not open temporary UDC file", termination::user_err_id);
        }
    } else if (acttp == "udc") {
        wrun = a.udcun;
    } else if (acttp == "avc") {
        wrun = a.avcun;
    } else {
        // The CVL file uses the same unit as the SLC file. With no SLC file open and no CVL file
        // requested there is nothing to write, and the call ends without touching a file.
        if (!kxslc1::slcop) {
            if (!a.wrcvl) return;
            vtiefn(0, kxslc1::slcun, "CVL (Coefficient Values) file [for Nomraspex] is", errmes);
        }
        if (cplog1::cpdoac) return;
        wrun = kxslc1::slcun;
    }

    // 4. Progress lines.
    if (a.echo1) {
        if (acttp == "slc" && kxslc1::slcop) {
            say(stssact == "juststss" ? "\\\\n (Completing the Solution Coefficients (SLC) file.)"
                                      : "\\\\n (Writing the Solution Coefficients (SLC) file.)");
        } else if (acttp == "slc" && a.wrcvl) {
            say("\\\\n (Writing the Coefficient Values (CVL) file.)");
        } else if (acttp == "udc") {
            say("\\\\n (Writing post-simulation values of all Coefficients to UDC file.)");
        }
    }
    if (acttp == "udctmp") say("\\\\n (Writing Coefficient values to temporary UDC file.)\\\\n");

    // 5.
    std::int32_t ncsdo = a.numucs;
    if (a.slcasc || acttp == "slc") ncsdo = numcs;
    // The count of kept coefficients comes from the Auxiliary Table file.
    if (ncsdo < 0 || ncsdo > numcs) return stop(errmes, "E-Unexpected NUMUCS", termination::prog_err_id);

    // 6. - 8.
    echo_off echo(errmes);
    bool values = true;
    if (wrtop) {
        // "all" writes version, sets and directory; "notstss" leaves out the sets; "juststss" adds
        // just the sets to a file begun earlier, with values following only in pass 3.
        if (stssact != "juststss") cvl_headers::version_header(wrun, errmes);
        if (stssact != "notstss") cvl_headers::set_headers(wrun, errmes);
        if (stssact == "juststss") values = psimmod1::postsimpass3;
        else cvl_headers::directory_headers(wrun, ncsdo, errmes);
    }
    if (values) {
        const bool straight_to_values = wrtop && stssact == "juststss";
        // "top" normally ends after the headers and leaves the file open. Combined with "juststss"
        // in pass 3 it goes on to the values.
        if (!straight_to_values && acttp == "top") return;
        if (acttp == "avc" && psimmod1::postsimpass1) return;
        write_values(a, wrun, ncsdo, errmes);
        // 9.
        echo.restore();
        if (!psimmod1::postsimpass3) {
            // A temporary UDC file is finished in a single call: closed, kept, and its unit given
            // back.
            if (acttp == "udctmp") {
                clnwhf(wrun, "keep", errmes);
                vtunit("end", wrun, errmes);
                return;
            }
            // Returning here keeps a CVL file away from the SLC completion below, which would set
            // the keep flag of kxslc1.
            if (a.wrcvl) {
                vtfnrp("cvl file", kxslc1::slcun, errmes);
                clnwhf(kxslc1::slcun, "keep", errmes);
                vtunit("end", kxslc1::slcun, errmes);
                return;
            }
        }
    }
    echo.restore();

    // 10. Completing the SLC file.
    if (a.numcp == 0 && wrun == kxslc1::slcun && kxslc1::slcun != 0) {
        // The SLC file is complete after pass 3, or already after pass 1 when no pass 3 is to
        // follow.
        const bool dothis =
            (psimmod1::postsimpass1 && !psimmod1::dopostsimpass3) || psimmod1::postsimpass3;
        // With no post-simulation pass 1 to come, the first pass marks the file to be kept even
        // though it may stay open.
        if (a.fstpas && !psimmod1::dopostsimpass1) kxslc1::kpslc = true;
        if (dothis) {
            if (kxslc2::delnewslc) {
                say("Closing and deleting new SLC file");
                clseq(kxslc1::slcun, "delete", errmes);
            } else {
                vtfnrp("SLC file", kxslc1::slcun, errmes);
                clnwhf(kxslc1::slcun, "keep", errmes);
                kxslc1::kpslc = true;
            }
            // Later calls test this flag: once it is false, an "slc" call without a CVL request
            // returns at once.
            kxslc1::slcop = false;
        }
    }
    // 11. Completing the UDC file.
    if (acttp == "udc" && (psimmod1::postsimpass3 || (psimmod1::postsimpass1 && !psimmod1::dopostsimpass3))) {
        vtfnrp("UDC file", a.udcun, errmes);
        clnwhf(a.udcun, "keep", errmes);
    }
}
