// The end-of-run closing of the run's files and the emptying of a directory.
#include "runfiles/end_of_run.hpp"

#include <filesystem>
#include <system_error>

#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/kxdebg.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/kxrun1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/scratch_coefficients.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/record_io.hpp"
#include "platform/run_signals.hpp"
#include "files/log_report.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

using vt_output::say;
bool begins_e(std::string_view s) { return !s.empty() && s[0] == 'E'; }
std::string num(std::int32_t v) { return m_str::str_from_int(v).chars(); }

struct cmf_state {
    const char* kpdlch = "delete";  // close status of work files
    bool isfatl = false;            // the run ends with an error
};

// Closes unit with status and clears its flag; an error text left by the close marks the run
// as ending with an error.
void close(cmf_state& s, std::int32_t unit, std::string_view status, bool& flag, std::string& errmes,
           bool retries = false) {
    if (retries) clfile(unit, status, errmes);
    else clseq(unit, status, errmes);
    flag = false;
    if (begins_e(errmes)) s.isfatl = true;
}

void internal_stop(std::string& errmes, const char* text) {
    errmes = text;
    termination::error_stop("KXCMF", errmes, termination::prog_err_id);
}

// The condensed work file is deleted through a unit of its own; a unit or an open that fails
// marks the run as ending with an error.
void condensed_work_file(cmf_state& s, std::string& errmes) {
    std::int32_t unit = 0;
    std::string e;
    vtuni2("new", unit, "CNDWKU", e);
    if (begins_e(e) || unit == 0) {
        s.isfatl = true;
        return;
    }
    bool ok = false;
    opflpn(unit, kxmemwf::cndwkfil, "old", "unformatted", ok, e);
    if (ok) {
        bool open = true;
        close(s, unit, s.kpdlch, open, errmes);
        kxmemwf::iscndwkfil = false;
    } else {
        s.isfatl = true;
    }
    vtunit("end", unit, e);
}

// The line naming the Command file: with its full name after a normal end, else the short form.
void command_file_line(const cmf_state& s, std::string& errmes) {
    const std::string cmdfil(vt::trim_right(vtbas1_variables::cmdfil));
    if (!s.isfatl) {
        std::string full = cmdfil;
        std::string e;
        if (vtbas1_variables::currentdirectoryknown) vtflpn(vtbas1_variables::currentdirectory, cmdfil, full, e, 2048);
        if (!begins_e(e)) {
            say("\\\\n (Inputs have been taken from the Command file\\\\b \"" + std::string(vt::trim_right(full)) +
                "\")");
            if (kxbas1::newcmffilewritten)
                say(" [This Command file was produced by inserting command-line parameter values    into the "
                    "original Command file\\\\b \"" +
                    std::string(vt::trim_right(kxbas1::origcmfname)) + "\".]");
            return;
        }
    }
    (void)errmes;
    say(" ");
    say("Inputs have been taken from the Command file");
    say(cmdfil.empty() ? std::string(" ") : cmdfil);
}

// The work files of a run that kxcmf closes and deletes (or keeps under debug switch 124, where
// `debug_keeps`), with their units, open flags and, for the memory-sharing ones, use flags.
struct work_file {
    std::int32_t* unit;
    bool* open;
    bool debug_keeps;
    const bool* used = nullptr;
};

std::vector<work_file> work_files() {
    using namespace kxun1;
    namespace lg = kxlg1;
    namespace wf = kxmemwf;
    return {{&cwkun, &lg::cwkop, false},
            {&qrinc1::rdtun, &qrinc1::rdtop, false},
            {&dwkun, &lg::dwkop, false},
            {&swkun, &lg::swkop, true},
            {&pwkun, &lg::pwkop, true},
            {&exsun, &lg::exsop, false},
            {&iwkun, &lg::iwkop, true},
            {&ewkun, &lg::ewkop, false},
            {&uwun, &lg::uwkop, true},
            {&e2wk::e2kun, &e2wk::e2kop, false},
            {&sbtun, &lg::sbtop, true},
            {&pnsun, &lg::pnsop, false},
            {&ensun, &lg::ensop, true},
            {&wf::fgawkun, &wf::fgawkop, true, &wf::usefgawk},
            {&wf::mvwkun, &wf::mvwkop, true, &wf::usemvwk},
            {&wf::sol1wkun, &wf::sol1wkop, true, &wf::usesol1wk},
            {&wf::mstsolwkun, &wf::mstsolwkop, true, &wf::usemstsolwk},
            {&wf::simwkun, &wf::simwkop, true, &wf::usesimwk}};
}

bool in_use(const work_file& w) { return *w.open && (w.used == nullptr || *w.used); }

bool empty_assertion_file() { return kxbas1::assertfailopen && kxbas1::numheadassertfailwritten == 0; }

std::string unit_file(std::int32_t unit) {
    vtio::UnitInfo info;
    if (unit == 0 || !vtio::inquire_unit(unit, info) || !info.opened) return {};
    return info.name;
}

}  // namespace

void stop_work_files() {
    const bool debug_keeps = kxdebg::debg(124) != 0;
    auto close_deleting = [](std::int32_t unit, const char* status) {
        if (!vtio::is_open(unit)) return;
        std::string em = "E-Run stopped";  // a close at a stop reports nothing further
        clfile(unit, status, em);
        termination_types::delete_file_handle(unit);
    };
    for (const work_file& w : work_files()) {
        if (!in_use(w)) continue;
        close_deleting(*w.unit, debug_keeps && w.debug_keeps ? "keep" : "delete");
        *w.open = false;
    }
    if (empty_assertion_file()) {
        close_deleting(kxbas1::assertfailunit, "delete");
        kxbas1::assertfailopen = false;
    }
}

void note_stop_leftovers() {
    run_signals::leftovers l;
    auto add = [](std::vector<std::string>& to, std::string name) {
        if (!name.empty()) to.push_back(std::move(name));
    };
    for (const work_file& w : work_files())
        if (in_use(w)) add(l.files, unit_file(*w.unit));
    if (empty_assertion_file()) add(l.files, unit_file(kxbas1::assertfailunit));
    for (std::string& t : run_file_guard::temporary_files()) add(l.files, std::move(t));
    for (const std::string& f : scratch_coefficients::st.files) add(l.files, f);
    add(l.dirs, scratch_coefficients::st.made_dir);
    if (mslave::ismaster) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (mslave_methods::slaveprocesshandle[k] <= 0) continue;
            l.children.push_back(mslave_methods::slaveprocesshandle[k]);
            add(l.emptied_dirs, std::string(vt::trim(mslave::slaveworkdir[k])));
        }
    }
    l.kept_log = unit_file(temporary_log_unit());
    run_signals::set_leftovers(std::move(l));
}

void solution_summary_lines(bool dolev, std::int32_t nsubto, std::int32_t nsint, std::int32_t nmstsl,
                            const vt::array1<std::int32_t>& mstsl, solution_method method, std::int32_t numcp,
                            bool autacc, std::vector<std::string>& lines) {
    auto add = [&lines](std::string l) {
        if (l.size() > 80) l.resize(80);
        lines.push_back(std::move(l));
    };
    lines.clear();
    add("Cumulative solutions = yes ");
    add("Individual solutions = no ");
    add(nsubto != 0 ? "Subtotal solutions = yes " : "Subtotal solutions = no ");
    add(dolev ? "Levels solutions = yes " : "Levels solutions = no ");
    add("Levels STLV = yes ");
    add("Number multistep solutions = " + num(nmstsl));
    for (std::int32_t k = 1; k <= nmstsl && k <= mstsl.size(); ++k)
        add("Solution steps " + num(k) + " = " + num(mstsl(k)));
    add("Number subintervals = " + num(nsint));
    std::string m(method_text(method));
    m.resize(6, ' ');
    add("Solution method = " + m);
    add(autacc ? "Automatic accuracy = yes " : "Automatic accuracy = no ");
    add("Number complementarities = " + num(numcp));
}

void kxcmf(bool lowmem, bool pgdoeq, bool skpsmd, bool usoebc, bool pgdsim, bool pgdms, bool pgdoud, bool pgdods,
           bool abtsim, bool iscmdf, std::string_view eqsfl, std::string_view dspfl, std::string_view slnfl,
           solution_method method, bool scpvoc, bool svef, std::int32_t rdtun, bool& rdtop, bool dolev,
           std::int32_t nsubto, std::int32_t nsint, std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl,
           std::int32_t numcp, bool autacc, std::string& errmes) {
    vt_callinfo::scope ci("KXCMF");
    (void)lowmem, (void)pgdoeq, (void)skpsmd, (void)pgdms, (void)pgdods, (void)eqsfl, (void)dspfl, (void)slnfl,
        (void)scpvoc, (void)svef;
    using namespace kxun1;
    namespace lg = kxlg1;
    auto debg = [](std::int32_t k) { return kxdebg::debg(k); };

    // 1.
    cmf_state s;
    if (debg(124) != 0) s.kpdlch = "keep";
    s.isfatl = begins_e(errmes);
    // 2. - 6.
    if (lg::axsop) close(s, axsun, "keep", lg::axsop, errmes);
    if (lg::axtop) close(s, axtun, "keep", lg::axtop, errmes);
    if (lg::cwkop) close(s, cwkun, "delete", lg::cwkop, errmes, true);
    if (rdtop) close(s, rdtun, "delete", rdtop, errmes);
    if (kxbas1::assertfailopen)
        close(s, kxbas1::assertfailunit, kxbas1::numheadassertfailwritten > 0 ? "keep" : "delete",
              kxbas1::assertfailopen, errmes);
    if (lg::dwkop) close(s, dwkun, "delete", lg::dwkop, errmes, true);
    // 7. Equations file
    if (lg::eqsop) {
        if (usoebc) {
            close(s, eqsun, "keep", lg::eqsop, errmes);
        } else if (lg::kpeqs) {
            if (debg(9) == 0) {
                vtiefn(0, eqsun, "New Equations file is", errmes);
                close(s, eqsun, "keep", lg::eqsop, errmes);
            } else if (debg(9) > 0) {
                vtiefn(0, eqsun, "Deleted new Equations file", errmes);
                close(s, eqsun, "delete", lg::eqsop, errmes);
            } else {
                lg::eqsop = false;
            }
        } else if (!s.isfatl) {
            return internal_stop(errmes, "E-EQS should be kept");
        } else {
            close(s, eqsun, "delete", lg::eqsop, errmes);
            say("(Incomplete new Equations file has been deleted.)");
        }
    }
    // 8. BCV file
    if (lg::bcvop) {
        if (usoebc) {
            close(s, bcvun, "keep", lg::bcvop, errmes);
        } else {
            lg::bcvop = false;
            if (!s.isfatl) return internal_stop(errmes, "E-BCVOP should not be true if USOEBC is false");
        }
    }
    // 9. Solution file
    if (lg::slnop && (pgdsim || pgdoud)) {
        if (abtsim) {
            close(s, slnun, "delete", lg::slnop, errmes);
        } else if (lg::kpsln) {
            vtiefn(0, slnun, "Solution file is", errmes);
            vtfnrp("Solution file", slnun, errmes);
            bool isrpt = false;
            std::int32_t rptun = 0;
            vtrpt(isrpt, rptun, errmes);
            if (isrpt) {
                std::vector<std::string> lines;
                solution_summary_lines(dolev, nsubto, nsint, nmstsl, mstsl, method, numcp, autacc, lines);
                for (const auto& l : lines) vt_output::vt_to_out_1(vt_output::out_mode::file, rptun, l);
            }
            if (vt::equal_nocase_trimmed(vtbas1_variables::programslfilewritetype, "ha")) {
                clnwhf(slnun, "keep", errmes);
                lg::slnop = false;
                if (begins_e(errmes)) s.isfatl = true;
            } else {
                close(s, slnun, "keep", lg::slnop, errmes);
            }
        } else if (s.isfatl) {
            close(s, slnun, "delete", lg::slnop, errmes);
        } else {
            return internal_stop(errmes, "E-SLN should be kept");
        }
    }
    // 10. all-step coefficient dumps
    if (kxrun1::dumpcuvallsteps && kxrun1::dumpcuvallstepsunit != 0) {
        clnwhf(kxrun1::dumpcuvallstepsunit, "keep", errmes);
        kxrun1::dumpcuvallsteps = false;
        if (begins_e(errmes)) s.isfatl = true;
    }
    // 11.
    if (lg::swkop) close(s, swkun, s.kpdlch, lg::swkop, errmes);
    if (lg::pwkop) close(s, pwkun, s.kpdlch, lg::pwkop, errmes);
    if (lg::exsop) close(s, exsun, "delete", lg::exsop, errmes);
    // 12. extrapolation-accuracy file
    if (lg::slxop) {
        if (lg::kpslx) {
            vtiefn(0, slxun, "Extrapolation accuracy file is", errmes);
            vtfnrp("XAC file", slxun, errmes);
            close(s, slxun, "keep", lg::slxop, errmes);
        } else {
            if (!abtsim && !s.isfatl) return internal_stop(errmes, "E-SLX should be kept");
            close(s, slxun, "delete", lg::slxop, errmes);
        }
    }
    // 13. SLC file
    if (kxslc1::slcop) {
        if (kxslc1::kpslc && !kxslc2::delnewslc) {
            vtiefn(0, kxslc1::slcun, "SLC file is", errmes);
            vtfnrp("SLC file", kxslc1::slcun, errmes);
            close(s, kxslc1::slcun, "keep", kxslc1::slcop, errmes);
        } else {
            close(s, kxslc1::slcun, s.kpdlch, kxslc1::slcop, errmes);
        }
    }
    // 14. the display file is always kept
    if (lg::dspop) {
        vtiefn(0, kxrun1::dspun, "Display file is", errmes);
        close(s, kxrun1::dspun, "keep", lg::dspop, errmes);
    }
    // 15. - 17. work files and the LU file
    if (lg::iwkop) close(s, iwkun, s.kpdlch, lg::iwkop, errmes);
    if (lg::ewkop) close(s, ewkun, "delete", lg::ewkop, errmes);
    if (lg::uwkop) close(s, uwun, s.kpdlch, lg::uwkop, errmes);
    if (e2wk::e2kop) close(s, e2wk::e2kun, "delete", e2wk::e2kop, errmes);
    if (lg::sbtop) close(s, sbtun, s.kpdlch, lg::sbtop, errmes);
    if (lg::pnsop) close(s, pnsun, "delete", lg::pnsop, errmes);
    if (lg::ensop) close(s, ensun, s.kpdlch, lg::ensop, errmes);
    if (lg::luop) close(s, envun, "keep", lg::luop, errmes);
    if (lg::savelu) {
        if (!s.isfatl) return internal_stop(errmes, "E-SAVELU should be false");
        close(s, saveun, "delete", lg::savelu, errmes);
        say("(Incomplete new LU file has been deleted.)");
    }
    // 18. - 20. memory-sharing work files and the condensed work file
    namespace wf = kxmemwf;
    if (wf::usefgawk && wf::fgawkop) close(s, wf::fgawkun, s.kpdlch, wf::fgawkop, errmes);
    if (wf::usemvwk && wf::mvwkop) close(s, wf::mvwkun, s.kpdlch, wf::mvwkop, errmes);
    if (wf::usesol1wk && wf::sol1wkop) close(s, wf::sol1wkun, s.kpdlch, wf::sol1wkop, errmes);
    if (wf::usemstsolwk && wf::mstsolwkop) close(s, wf::mstsolwkun, s.kpdlch, wf::mstsolwkop, errmes);
    if (wf::iscndwkfil && !s.isfatl && std::string_view(s.kpdlch) == "delete") condensed_work_file(s, errmes);
    if (wf::usesimwk && wf::simwkop) close(s, wf::simwkun, s.kpdlch, wf::simwkop, errmes);
    // 21. a master's servant work directories
    if (mslave::ismaster && !s.isfatl && debg(124) == 0) {
        for (std::int32_t k = 1; k <= 3; ++k) {
            if (!mslave::dokmstslbyslave[static_cast<std::size_t>(k - 1)]) continue;
            mslave_methods::masterdeleteslaveworkfiles(k, errmes);
            if (begins_e(errmes)) s.isfatl = true;
        }
    }
    // 22. the Command file the inputs came from
    if (iscmdf) command_file_line(s, errmes);
}

void vtdfld(std::string_view thisdirectory, std::string& errmes) {
    vt_callinfo::scope ci("VTDFLD");
    namespace fs = std::filesystem;
    const std::string name(vt::trim(thisdirectory));
    const fs::path dirpath(name);
    const std::string normal = dirpath.lexically_normal().string();
    std::error_code ec;
    const fs::path canon = name.empty() ? fs::path() : fs::weakly_canonical(fs::absolute(dirpath, ec), ec);
    const bool is_root = !name.empty() && !ec && canon == canon.root_path();
    if (name.empty() || normal == "." || normal == "./" || normal.empty() || is_root) {
        errmes = "E-Directory not to be emptied: \"" + name + "\"";
        termination::error_stop("VTDFLD", errmes, termination::prog_err_id);
        return;
    }
    bool efo = false;
    std::string e;
    vtefo(efo, e);
    vtsefo(false, e);
    // Entries that are not directories go; a link goes itself, whatever it points to.
    for (fs::directory_iterator it(dirpath, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        const fs::file_status st = it->symlink_status(ec2);
        if (ec2 || fs::is_directory(st)) continue;
        fs::remove(it->path(), ec2);
    }
    vtsefo(efo, e);
}
