// Solution and file settings of a run and the history lines of new files.
#include "cmdfile/file_settings.hpp"

#include <algorithm>

#include "closure/vtdt4b.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cmf_root.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "cmdfile/solution_method.hpp"
#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "files/file_names.hpp"
#include "files/kxdebg.hpp"
#include "files/open_files.hpp"
#include "files/temp_delete_copy.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/kxrun1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave_standin.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

constexpr std::size_t name_width = 512;
constexpr std::int32_t mmhist = 20;
constexpr std::int32_t rdt_tries = 30;
constexpr std::size_t assert_fail_cut = 508;

void say(std::string_view line) { vt_output::vt_to_out_1('t', 0, str(line)); }

void stop(std::string& errmes, std::string_view text,
                           std::int32_t cls = termination::user_err_id) {
    errmes = std::string(text);
    termination::error_stop("KXONDF", errmes, cls);
}

std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

// The name cut to the width of a file-name field.
std::string cut(std::string s) {
    if (s.size() > name_width) s.resize(name_width);
    return s;
}

// Routine state shared by the steps.
struct ondf_state {
    bool iscmdf = false;
    bool ftfail = true;
    bool cmrtok = false;
    std::string cmroot;
    std::int32_t lcmrot = 0;
    std::string rdtname;
};

void take_unit(std::int32_t& unit, const char* desc, std::string& errmes) { vtuni2("new", unit, desc, errmes); }

// Step 2: one unit per file kind, whether or not its file is opened.
void take_units(kxondf_args& a, std::string& errmes) {
    take_unit(kxun1::eqsun, "EQSUN ", errmes);
    kxun1::smdun = -1;
    take_unit(kxrun1::dspun, "DSPUN ", errmes);
    kxun1::stpun = -1;
    take_unit(kxun1::bcvun, "BCVUN ", errmes);
    take_unit(kxun1::cwkun, "CWKUN ", errmes);
    take_unit(kxun1::swkun, "SWKUN ", errmes);
    take_unit(kxun1::pwkun, "PWKUN ", errmes);
    take_unit(kxun1::slnun, "SLNUN ", errmes);
    take_unit(kxun1::dwkun, "DWKUN ", errmes);
    take_unit(kxun1::iwkun, "IWKUN ", errmes);
    take_unit(kxun1::slxun, "SLXUN ", errmes);
    take_unit(kxun1::ewkun, "EWKUN ", errmes);
    take_unit(kxun1::uwun, "UWUN  ", errmes);
    take_unit(kxun1::envun, "ENVUN ", errmes);
    take_unit(kxun1::shun, "SHUN  ", errmes);
    take_unit(kxun1::uxun1, "UXUN1 ", errmes);
    take_unit(kxun1::uxun2, "UXUN2 ", errmes);
    take_unit(kxun1::uxun3, "UXUN3 ", errmes);
    take_unit(kxun1::uxun4, "UXUN4 ", errmes);
    take_unit(a.rdtun, "RDTUN ", errmes);
    take_unit(e2wk::e2kun, "E2KUN ", errmes);
    take_unit(kxun1::pnsun, "PNSUN ", errmes);
    take_unit(kxun1::ensun, "ENSUN ", errmes);
    take_unit(kxun1::sbtun, "SBTUN ", errmes);
}

// The text in word wrdno of the statement beginning with keywd; found false when there is none.
std::string text_value(std::string_view keywd, std::int32_t wrdno, bool& found, std::string& errmes) {
    std::string val;
    std::int32_t ival = 0;
    float rval = 0.0f;
    cmpsc(keywd, "c", wrdno, found, val, ival, rval, errmes);
    return val;
}

// Step 12 without a simulation: the CVL file, with its first headers.
void cvl_file(kxondf_args& a, ondf_state& s, std::string& errmes) {
    a.doslc = a.pgdsim;
    if (mslave::isslave) {
        stop(errmes, "E-Servant runs are not available in this program", termination::prog_err_id);
        return;
    }
    a.wrudc = a.wravc = false;
    if (!s.iscmdf) return;
    bool found = false;
    const std::string val = text_value("CVL file =", 4, found, errmes);
    a.wrcvl = found;
    if (!found) return;
    a.cvlfil = trimmed(val);
    if (a.cvlfil.size() == 3 && vt::equal_nocase(a.cvlfil, "yes")) a.cvlfil = "<cmf>";
    take_unit(kxslc1::slcun, "CVLUN ", errmes);
    say("\\\\n (Will write CVL file)");
    vtreps("cmf", s.cmrtok, s.cmroot, a.cvlfil, errmes);
    vtomsf(a.cvlfil, ".cvl", errmes);
    a.cvlfil = cut(trimmed(a.cvlfil) + ".cvl");
    bool ok = false;
    opflpn(kxslc1::slcun, a.cvlfil, "new", "header", ok, errmes);
    if (!ok) {
        stop(errmes, "E-Unable to open CVL file");
        return;
    }
    std::string tmdate;
    vttdc(tmdate, errmes);
    tmdate = vt::pad(tmdate, tmdate_width);
    wrtmdt(kxslc1::slcun, "unformatted", tmdate, "XXTD", "when CVL file created", errmes);
    vtflwt("wr", kxslc1::slcun, vtbas1_variables::programslfilewritetype, errmes);
    std::int32_t nb = 4;
    vtflnb("wr", kxslc1::slcun, nb, errmes);
    wrcref(kxslc1::slcun, a.prognv, "header", errmes);
    kxwhs(kxslc1::slcun, "slc", a.prognv, a.dmstsl, a.nmstsl, a.mstsl, a.method, errmes);
}

// Step 13 for the CVL file: the model compiler's headers, the Command file and its name.
void compiler_headers(kxondf_args& a, ondf_state& s, std::string& errmes) {
    if (!a.wrcvl) return;
    const std::int32_t target = kxslc1::slcun;
    const std::int32_t axt = kxun1::axtun;
    std::string eha;
    vteha(eha, errmes);
    vtseha("off", errmes);
    if (har_files::file_has_header(axt, "KDFL")) vttrhd("KDFL", axt, target, errmes);
    bool found = false;
    std::string stamp(tmdate_width, ' '), lname;
    rdtmdt(axt, "unformatted", "DTXT", found, stamp, lname, errmes);
    if (!found) {
        stop(errmes, "E-Time/date stamp not found on AXT/QRT file", termination::prog_err_id);
        return;
    }
    wrtmdt(target, "unformatted", vt::pad(stamp, tmdate_width), "XXTT", "when KELDO created MIN,AXT/QRT files", errmes);
    if (har_files::file_has_header(axt, "TSFN")) {
        vt::array1<std::string> names(2, std::string());
        std::string tlname;
        getcvc(axt, "TSFN", names, 2, 1, 2, 256, tlname, errmes);
        putcv(target, "TSFN", names, 2, 1, 2, 256, tlname, errmes);
    }
    if (s.iscmdf) {
        std::int32_t xun = 0;
        take_unit(xun, "XCMFUN", errmes);
        bool ok = false;
        opflpn(xun, vtbas1_variables::cmdfil, "old", "formatted", ok, errmes);
        if (ok) {
            const std::string wt = trimmed(vtbas1_variables::programslfilewritetype);
            std::int32_t nlines = 0;
            bool copied = false;
            if (wt == "4b") vtdt4b("tto4b", xun, target, "CMDF", nlines, copied, errmes);
            else if (wt == "ha") vtdt4b("ttoha", xun, target, "CMDF", nlines, copied, errmes);
            clseq(xun, "keep", errmes);
        }
        vtunit("end", xun, errmes);
        vt::array1<std::string> name(1, vtbas1_variables::cmdfil.substr(0, 256));
        putcv(target, "CMFN", name, 1, 1, 1, 256, "Name of the Command file", errmes);
    }
    vtseha(eha, errmes);
}

// Step 15: the display file.
void display_file(kxondf_args& a, ondf_state& s, std::string& errmes) {
    if (!a.pgdods || a.usoebc || mslave::isslave) return;
    const std::int32_t unit = kxrun1::dspun;
    std::string& dspfil = kxbas1::dspfil;
    std::int32_t acrecl = 0;
    bool ok = false;
    if (s.iscmdf) {
        bool found = false;
        const std::string val = text_value("display file =", 4, found, errmes);
        if (found) {
            dspfil = trimmed(val);
            vtreps("cmf", s.cmrtok, s.cmroot, dspfil, errmes);
        } else if (s.cmrtok) {
            dspfil = cut(trimmed(s.cmroot) + ".dis");
        } else {
            say("\\\\n %% Display file name has not been specified.\\\\n (Put a statement of the form\\\\n  \"display "
                "file = <file_name> ;\"\\\\n in your Command file.)");
            say("(Alternatively, change Command file name suffix to \".CMF\".\\\\n Then Display file will be given "
                "same root name as the Command file.)");
            stop(errmes, "E-Display file name not specified");
            return;
        }
        opsfpn(unit, dspfil, "new", "formatted", a.dsppw, acrecl, ok, errmes);
        if (!ok) {
            stop(errmes, "E-Display file not opened");
            return;
        }
        a.ldspf = std::max<std::int32_t>(1, static_cast<std::int32_t>(vt::len_trim(dspfil)));
        vtiefn(0, unit, "Display file is", errmes);
    } else {
        say(" Name of the Display file \\\\n ------------------------");
        std::int32_t lusnam = 0;
        opsfl(unit, false, "", "new", "formatted", false, "", false, "", a.dsppw, acrecl, dspfil, lusnam, s.ftfail,
              ok, errmes);
        if (!ok) {
            stop(errmes, "E-Display file not opened");
            return;
        }
        a.ldspf = lusnam;
    }
    kxlg1::dspop = true;
    kxlg1::kpdsp = true;
    vtiefn(unit, unit, "This Display file is", errmes);
    wrcref(unit, a.prognv, "print", errmes);
    std::int32_t u = unit;
    vtunit("w" + std::to_string(a.dsppw), u, errmes);
    vtfnrp("display file", unit, errmes);
    ++niouf::nioufl;
}

// Step 16: the RDT file and the assert-failure file.
void rdt_and_assert_files(kxondf_args& a, ondf_state& s, std::string& errmes) {
    vtsefo(false, errmes);
    bool ok = false;
    for (std::int32_t tr = 1; tr <= rdt_tries && !ok; ++tr) {
        std::string status = "new";
        if (a.pgdsim) {
            s.rdtname = cut(kxbas1::slnfil.substr(0, std::max<std::int32_t>(0, a.lslnf - 4)) + ".rdt");
        } else if (s.iscmdf && s.cmrtok) {
            s.rdtname = cut(trimmed(s.cmroot) + ".rdt");
        } else {
            // The temporary file is made empty and exclusively; the open takes it over. A name
            // this run did not make is never opened.
            vttmpn(".rdt", s.rdtname, errmes);
            if (vt::trim_right(s.rdtname) == "vtxxx.rdt") {
                say(" %% Could not create a temporary RDT file in the current directory.");
                stop(errmes, "E-Unable to open RDT file");
                return;
            }
            status = "wro";
        }
        opflpn(a.rdtun, s.rdtname, status, "header", ok, errmes);
    }
    if (!ok) {
        stop(errmes, "E-Unable to open RDT file");
        return;
    }
    a.rdtop = true;

    take_unit(kxbas1::assertfailunit, "ASFLUN", errmes);
    kxbas1::assertfailfilename = assert_fail_name(s.rdtname, mslave::isslave, mslave::thisslavekmstsl, errmes);
    opflpn(kxbas1::assertfailunit, kxbas1::assertfailfilename, "new", "header", ok, errmes);
    if (!ok) {
        stop(errmes, "E-Unable to open Assert Fail file");
        return;
    }
    kxbas1::assertfailopen = true;
}

// Step 23: the DumpCUV file.
void dumpcuv_file(kxondf_args& a, ondf_state& s, std::string& errmes) {
    if (mslave::isslave || !s.iscmdf) return;
    kxrun1::dumpcuvallsteps = kxdebg::debg(248) != 0;
    if (!kxrun1::dumpcuvallsteps) return;
    std::string base;
    if (a.pgdsim) {
        base = kxbas1::slnfil;
        vtomsf(base, ".sl4", errmes);
    } else {
        base = vtbas1_variables::cmdfil;
        vtomsf(base, ".cmf", errmes);
    }
    kxrun1::dumpcuvallstepsfile = cut(trimmed(base) + "-DumpCUV.har");
    take_unit(kxrun1::dumpcuvallstepsunit, "DCUVAS", errmes);
    bool ok = false;
    opflpn(kxrun1::dumpcuvallstepsunit, kxrun1::dumpcuvallstepsfile, "new", "header", ok, errmes);
    if (!ok) stop(errmes, "E-Unable to open DumpCUVAllSteps file");
}

}  // namespace

void kxondf(kxondf_args& a, std::string& errmes) {
    vt_callinfo::scope ci("KXONDF");
    ondf_state s;
    // Step 1.
    niouf::nioufl = 0;
    bool rec = false;
    vtrec(rec, errmes);
    s.ftfail = !rec;
    vtcmdf(s.iscmdf, errmes);
    vtbnf1("mmrli", a.mmi, errmes);
    vtbnf1("mmrlr", a.mmr, errmes);
    vtbnf1("mmrlch", a.mmc, errmes);
    vtbnf1("mmrdr", a.mmrdr, errmes);
    // Step 2.
    take_units(a, errmes);
    // Step 4.
    if (a.pgdoeq && !s.iscmdf) {
        say(" %% You must use a Command file when there\\\\n     are Equations in the KDL file.");
        stop(errmes, "E-Must use Command file");
        return;
    }
    if (s.iscmdf) kxcmrt(s.cmrtok, s.cmroot, s.lcmrot, errmes);
    // Step 5.
    kxbas1::eqsfil.clear();
    kxbas1::dspfil.clear();
    kxbas1::slnfil.clear();
    kxbas1::bcvfil.clear();
    a.leqsf = a.ldspf = a.lslnf = a.lbcvf = 1;
    a.usoebc = false;
    kxlg1::bcvop = false;
    kxrcw1::autacc = false;
    a.accfig = 4;
    a.accpc = 80.0f;
    a.acctst = 'd';
    a.minsil = 1.0e-6f;
    a.minsfl = 's';
    kxrcw2::udrtst = 'b';
    kxrcw2::inrtst = 'y';
    // Step 6: method, steps, subintervals, accuracy and range tests.
    kxondf_solution_phase(a, errmes);
    // The files of a simulation or of equations are not part of this program yet.
    if (a.pgdsim || a.pgdoeq || a.usenwt) {
        stop(errmes, "E-Simulation settings are not available in this program", termination::prog_err_id);
        return;
    }
    // Step 7.
    {
        bool found = false;
        const std::string val = text_value("BCV file =", 4, found, errmes);
        if (found) {
            say("%% BCV files are no longer produced so \"BCV file =\"\\\\n    statements are no lonber allowed on a "
                "Command file.\\\\n     Please delete that statement.");
            stop(errmes, "E-BCV files no longer produced");
            return;
        }
    }
    // Steps 12 and 13.
    cvl_file(a, s, errmes);
    compiler_headers(a, s, errmes);
    // Steps 15 and 16.
    display_file(a, s, errmes);
    rdt_and_assert_files(a, s, errmes);
    // Step 18 (the work files that follow belong to a simulation).
    kxlg1::kpeqs = a.usoebc;
    if (!a.extrap && vt::trim_right(a.method) != "path") a.nsint = 1;
    vtsefo(true, errmes);
    // Step 23.
    dumpcuv_file(a, s, errmes);
}

std::string assert_fail_name(std::string_view rdtname, bool servant, std::int32_t kmstsl, std::string& errmes) {
    std::string base = trimmed(rdtname);
    vtomsf(base, ".rdt", errmes);
    base = trimmed(base);
    if (base.empty()) base = " ";
    std::string part = "-assert-arith-fail";
    if (servant) {
        if (kmstsl == 2) part = "-assert-arith-fail-ms2";
        else if (kmstsl == 3) part = "-assert-arith-fail-ms3";
        else {
            stop(errmes, "E-Unexpected ThisSlaveKMSTSL value", termination::prog_err_id);
            return {};
        }
    }
    if (base.size() + part.size() > assert_fail_cut) base.resize(assert_fail_cut - part.size());
    return base + part + ".har";
}

void kxwhs_lines(std::string_view ftype, std::string_view prognv, std::int32_t nmstsl,
                 const vt::array1<std::int32_t>& mstsl, std::string_view method, std::string_view tmdate,
                 vt::array1<std::string>& hist, std::string& errmes) {
    const std::int32_t width = file_metadata::history_width;
    hist = vt::array1<std::string>();
    auto add = [&](std::string line) {
        if (static_cast<std::int32_t>(line.size()) > width) line.resize(width);
        line.resize(width, ' ');
        hist.push_back(line);
    };
    const auto kind = vt::trim_right(ftype);
    std::string desc;
    bool simline = false;
    if (kind == "header" || kind == "text") {
        desc = "updated data";
        simline = true;
    } else if (kind == "eq4") {
        desc = "Equations";
    } else if (kind == "slc") {
        desc = "SLC";
    } else if (kind == "sl4") {
        desc = "Solution";
        simline = true;
    } else {
        errmes = "E-Unexpected FTYPE: " + std::string(ftype);
        termination::error_stop("KXWHS", errmes, termination::prog_err_id);
        return;
    }
    std::size_t t = std::max<std::size_t>(1, vt::len_trim(tmdate));
    std::string stamp(tmdate.substr(0, std::min(t, tmdate.size())));
    stamp.resize(t, ' ');
    add("This " + desc + " file was created");
    add(" " + stamp + " by the program");
    const std::size_t p = vt::len_trim(prognv);
    if (p < 2) add("  " + std::string(1, prognv.empty() ? ' ' : prognv[0]) + ".");
    else add("  " + std::string(prognv.substr(0, p)) + ".");
    if (simline) {
        if (nmstsl == 1 && mstsl(1) == 1) {
            add("Simulation used Johansen's method.");
        } else {
            std::string line = "A ";
            for (std::int32_t k = 1; k <= nmstsl; ++k) {
                if (k > 1) line += ",";
                line += std::to_string(mstsl(k));
            }
            line += "-step simulation using ";
            const auto m = vt::trim_right(method);
            if (m == "euler") line += "Euler's method.";
            else if (m == "midpt") line += "the midpoint method.";
            else if (m == "gragg") line += "Gragg's method.";
            else {
                errmes = "E-Unexpected METHOD";
                termination::error_stop("KXWHS", errmes, termination::prog_err_id);
                return;
            }
            add(line);
        }
    }
    bool iscmdf = false;
    vtcmdf(iscmdf, errmes);
    if (!iscmdf) return;
    const std::string& cmdfil = vtbas1_variables::cmdfil;
    const std::size_t l = vt::len_trim(cmdfil);
    if (l < 2) {
        add("Command file was \"" + std::string(1, cmdfil.empty() ? ' ' : cmdfil[0]) + "\"");
    } else if (l <= 41) {
        add("Command file was \"" + cmdfil.substr(0, l) + "\"");
    } else {
        add("Command file was:");
        for (std::size_t from = 0; from < l; from += width) {
            incpar(static_cast<std::int32_t>(hist.size()) + 1, mmhist, "MMHIST in KXWHS", errmes);
            add(cmdfil.substr(from, std::min<std::size_t>(width, l - from)));
        }
    }
}

void kxwhs(std::int32_t lunit, std::string_view ftype, std::string_view prognv, std::int32_t dmstsl,
           std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl, std::string_view method,
           std::string& errmes) {
    vt_callinfo::scope ci("KXWHS");
    (void)dmstsl;
    std::string tmdate;
    vttdc(tmdate, errmes);
    vt::array1<std::string> hist;
    kxwhs_lines(ftype, prognv, nmstsl, mstsl, method, tmdate, hist, errmes);
    const auto n = static_cast<std::int32_t>(hist.size());
    if (vt::trim_right(ftype) == "text") {
        vt_output::vt_to_out_1('f', lunit, str(" "));
        for (std::int32_t i = 1; i <= n; ++i)
            vt_output::vt_to_out_1('f', lunit, str(" ! " + std::string(vt::trim_right(hist(i)))));
        vt_output::vt_to_out_1('f', lunit, str(" "));
        return;
    }
    wrhist(lunit, mmhist, hist, file_metadata::history_width, n, errmes);
}
