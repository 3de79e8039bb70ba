// What a run reads and what it writes, and new files under temporary names.
#include "runfiles/run_file_guard.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "cmdfile/cmf_root.hpp"
#include "cmdfile/vtcm.hpp"
#include "files/file_kinds.hpp"
#include "files/file_names.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/fs_process.hpp"
#include "platform/record_io.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "runfiles/run_file_units.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace run_file_guard {

namespace {

struct named_file {
    std::string role;
    std::string name;
};

// Files read from now on (data files) and files created, each under its role.
std::vector<named_file> inputs_noted;
std::vector<named_file> outputs;
std::string temporary_log;

// New files under temporary names, in the order they were begun.
struct new_file {
    std::string name;
    std::string temp;
    bool keep_at_stop = false;
    // It replaces a log or Command file the user had: kept at every stop, an interrupted one
    // included, since it holds the run's own account of itself.
    bool replacement = false;
};
std::vector<new_file> new_files;
// Temporary names the "Retained" notice has named.
std::vector<std::string> noticed;

std::string trimmed(std::string_view s) { return std::string(vt::trim(s)); }

// The words of a stored statement (runs of non-blanks; a final ";" is not a word).
std::vector<std::string> statement_words(std::string_view text) {
    std::vector<std::string> words;
    std::string errmes;
    bool found = false;
    std::int32_t ts = 0, te = 0;
    for (std::int32_t p = 1;; p = te + 1) {
        vtgnwl(text, p, found, ts, te, errmes);
        if (!found) break;
        words.emplace_back(text.substr(static_cast<std::size_t>(ts - 1), static_cast<std::size_t>(te - ts + 1)));
    }
    if (!words.empty() && words.back() == ";") words.pop_back();
    else if (!words.empty() && words.back().size() > 1 && words.back().back() == ';') words.back().pop_back();
    return words;
}

// The logical file named `lname` in the model's file table, 0 when it is not there (yet).
std::int32_t model_file(std::string_view lname) {
    namespace kd = kdkxcom1;
    const std::int32_t n = std::min<std::int32_t>(kd::numfl, static_cast<std::int32_t>(kd::fllnam.size()));
    for (std::int32_t i = 1; i <= n; ++i)
        if (vt::equal_nocase_trimmed(kd::fllnam(i), lname)) return i;
    return 0;
}

// The files that the Command file's "file" statements name for the run to read: every one
// not known as an output (a new file of the model, or an extra file declared new), so that an
// output created before the data files are opened never replaces one of them.
std::vector<named_file> command_file_inputs() {
    std::vector<named_file> in;
    if (vtcm::ncm <= 0) return in;
    std::vector<std::string> new_extra;
    for (std::int32_t k = 1; k <= vtcm::ncm; ++k) {
        const std::vector<std::string> w = statement_words(vtcm::statement_text(k));
        if (w.size() >= 3 && vt::equal_nocase(w[0], "xfile") && w[1].front() == '(') {
            const std::string opts = vt::lower_ascii(w[1]);
            if (opts.find("new") != std::string::npos) new_extra.push_back(w[2]);
        }
    }
    bool root_ok = false;
    std::string root, errmes;
    std::int32_t lroot = 0;
    bool root_known = false;
    for (std::int32_t k = 1; k <= vtcm::ncm; ++k) {
        const std::vector<std::string> w = statement_words(vtcm::statement_text(k));
        if (w.size() < 4 || !vt::equal_nocase(w[0], "file") || w[2] != "=") continue;
        bool is_new = false;
        for (const std::string& x : new_extra) is_new = is_new || vt::equal_nocase(x, w[1]);
        const std::int32_t i = model_file(w[1]);
        if (i > 0 && vt::trim_right(kdkxcom1::fltyp(i)) == "new") is_new = true;
        if (is_new) continue;
        std::string name = w[3];
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        if (name.find('<') != std::string::npos) {
            // "<cmf>": the Command file's root, when it has one (the data files' opening
            // reports a name that cannot be made).
            if (!root_known) {
                kxcmrt(root_ok, root, lroot, errmes);
                root_known = true;
            }
            if (!root_ok || mslave::isslave) continue;
            vtreps("cmf", root_ok, root, name, errmes);
        }
        const std::string lname = i > 0 ? trimmed(kdkxcom1::fllnam(i)) : w[1];
        in.push_back({std::string(i > 0 ? "original data file" : "data file") + " (logical name '" + lname + "')",
                      trimmed(name)});
    }
    return in;
}

std::string unit_name(std::int32_t unit) {
    vtio::UnitInfo info;
    if (unit == 0 || !vtio::inquire_unit(unit, info) || !info.opened || info.scratch) return {};
    return info.name;
}

// Every file the run reads or holds open now, with its role.
std::vector<named_file> current_inputs() {
    namespace vb = vtbas1_variables;
    std::vector<named_file> in;
    auto add = [&in](std::string role, std::string name) {
        name = trimmed(name);
        if (!name.empty()) in.push_back({std::move(role), std::move(name)});
    };
    std::string em;
    bool iscmdf = false;
    vtcmdf(iscmdf, em);
    if (iscmdf) add("Command file", vb::cmdfil);
    if (kxbas1::newcmffilewritten) add("Command file", kxbas1::origcmfname);
    char letter = 'n';
    std::int32_t unit = 0;
    vtsti(letter, unit, em);
    if (letter != 'n') add("Stored-input file", unit_name(unit));
    char logch = 'n';
    vtlog(logch, unit, em);
    if (logch != 'n') {
        const std::string log = unit_name(unit);
        const bool temporary = !temporary_log.empty() && run_file_names::same_file(log, temporary_log, true);
        add(temporary ? "temporary log file" : "log file", log);
    }
    if (!temporary_log.empty()) add("temporary log file", temporary_log);
    if (kxlg1::axsop) add("Auxiliary Statement file", unit_name(kxun1::axsun));
    if (kxlg1::axtop) add("Auxiliary Table file", unit_name(kxun1::axtun));
    // Before they are opened, the Auxiliary files beside the program, which the run will read.
    std::string base;
    if (vb::programfullpathnameknown) {
        base = vt::trim_right(vb::programfullpathname);
    } else {
        bool full = false, relative = false;
        vtjobs::vtgetprogrampathname(base, full, relative);
        if (!full) base.clear();
    }
    if (!mslave::isslave && !base.empty() && !(kxlg1::axsop && kxlg1::axtop)) {
        base = aux_base_of_program(base);
        for (const auto& [code, role] : {std::pair<const char*, const char*>{"axs", "Auxiliary Statement file"},
                                         {"axt", "Auxiliary Table file"}}) {
            std::string suffix;
            std::int32_t lsuf = 0;
            vtsuf(code, suffix, lsuf, em);
            add(role, base + std::string(vt::trim_right(suffix)));
        }
    }
    if (vb::programfullpathnameknown) add("program", vb::programfullpathname);
    for (const named_file& f : inputs_noted) in.push_back(f);
    for (named_file& f : command_file_inputs()) in.push_back(std::move(f));
    return in;
}

const named_file* find_in(const std::vector<named_file>& files, std::string_view name) {
    for (const named_file& f : files)
        if (run_file_names::same_file(f.name, name, true)) return &f;
    return nullptr;
}

// Names the two files and stops. `where` ends the second line: where the other file stands.
void clash(std::string_view first_role, std::string_view first, const named_file& other, std::string_view where,
           std::string_view caller, std::string_view advice = " A run never writes over a file it reads.") {
    vt_output::say("\\\\n %% The " + std::string(first_role) + " '" + std::string(first) + "'\\\\n  is the " +
                   other.role + " '" + other.name + "'" + std::string(where) + ".");
    vt_output::say(std::string(advice) + "\\\\n You must change one of these names and rerun this.");
    termination::error_stop(caller, "E-Output file is a file this run reads", termination::user_err_id);
}

}  // namespace

void check_output(std::string_view role, std::string_view name, std::string_view caller) {
    const std::string nm = trimmed(name);
    if (nm.empty()) return;
    refuse_input(role, nm, caller);
    // One file is one output of the run, however it is spelled.
    if (const named_file* f = find_in(outputs, nm)) {
        if (f->role == role && f->name == nm) return;
        clash(role, nm, *f, " this run has created", caller, " A run writes each of its files once.");
    }
    outputs.push_back({std::string(role), nm});
}

void refuse_input(std::string_view role, std::string_view name, std::string_view caller) {
    const std::string nm = trimmed(name);
    if (nm.empty()) return;
    const std::vector<named_file> in = current_inputs();
    if (const named_file* f = find_in(in, nm)) clash(role, nm, *f, " of this run", caller);
}

void note_input(std::string_view role, std::string_view name, std::string_view caller) {
    const std::string nm = trimmed(name);
    if (nm.empty()) return;
    if (const named_file* f = find_in(outputs, nm)) return clash(role, nm, *f, " this run has created", caller);
    inputs_noted.push_back({std::string(role), nm});
}

void begin_replacement(std::string_view name) {
    const std::string nm = trimmed(name);
    std::error_code ec;
    if (nm.empty() || !std::filesystem::exists(nm, ec)) return;
    // A folder that cannot take the temporary file cannot take the file either: the opening
    // explains.
    std::string msg;
    if (begin_new_file(nm, true, msg)) new_files.back().replacement = true;
}

void check_log(std::string_view caller) {
    char logch = 'n';
    std::int32_t unit = 0;
    std::string em;
    vtlog(logch, unit, em);
    if (logch == 'n') return;
    const std::string log = unit_name(unit);
    if (log.empty() || (!temporary_log.empty() && run_file_names::same_file(log, temporary_log, true))) return;
    for (const named_file& f : current_inputs()) {
        if (f.role == "log file" || f.role == "temporary log file") continue;
        if (run_file_names::same_file(f.name, log, true)) clash("log file", log, f, " of this run", caller);
    }
    if (find_in(outputs, log) == nullptr) outputs.push_back({"log file", log});
}

void set_temporary_log(std::string_view name) { temporary_log = trimmed(name); }

std::string input_role(std::string_view name) {
    const std::vector<named_file> in = current_inputs();
    const named_file* f = find_in(in, name);
    return f == nullptr ? std::string() : f->role;
}

bool begin_new_file(std::string_view name, bool keep_at_stop, std::string& msg) {
    namespace fs = std::filesystem;
    const std::string nm = trimmed(name);
    if (!temporary_name(nm).empty()) return true;
    // The folder as the system finds it when the file is created: a link and ".." after it lead
    // where the kernel goes, never where the text of the name seems to go.
    const fs::path p(vtfs::resolved_name(nm));
    std::error_code ec;
    // A folder of that name could never take the file's name: the opening refuses it now.
    if (fs::is_directory(p, ec)) {
        msg = "Is a directory";
        return false;
    }
    // A file the user may not write is never replaced: the opening refuses it.
    if (vtfs::existing_file_read_only(p.string())) {
        msg = "Permission denied";
        return false;
    }
    std::string temp;
    const std::string stem = p.stem().string(), ext = p.extension().string();
    if (!vtfs::make_temp_file(p.parent_path().string(), stem + "-new-", ext, temp, msg, 100, vtfs::user_file_mode))
        return false;
    // The temporary file is named as the user named the folder.
    const fs::path given(nm);
    const std::string shown = (given.has_parent_path() ? given.parent_path() / fs::path(temp).filename()
                                                       : fs::path(temp).filename())
                                  .string();
    vtio::set_stand_in(nm, shown);
    new_files.push_back({nm, shown, keep_at_stop});
    return true;
}

std::string temporary_name(std::string_view name) {
    for (const new_file& f : new_files)
        if (run_file_names::same_file(f.name, name, true)) return f.temp;
    return {};
}

bool settle_new_file(std::string_view name, std::string& msg) {
    for (auto it = new_files.begin(); it != new_files.end(); ++it) {
        if (!run_file_names::same_file(it->name, name, true)) continue;
        // The run's own closing deleted it (an incomplete file, one it keeps only on request):
        // the earlier file stays.
        std::error_code ec;
        if (!std::filesystem::exists(it->temp, ec) && !ec) {
            vtio::drop_stand_in(it->name);
            new_files.erase(it);
            return true;
        }
        if (!vtio::settle_stand_in(it->name, msg)) return false;
        new_files.erase(it);
        return true;
    }
    return true;
}

bool settle_new_files(std::string& msg) {
    while (!new_files.empty()) {
        const std::string name = new_files.front().name;
        if (!settle_new_file(name, msg)) return false;
    }
    return true;
}

void retained_notice(std::string_view name) {
    std::string shown = temporary_name(name);
    if (shown.empty()) shown = trimmed(name);
    vtienm(0, shown, "%%Information. Retained (possibly incomplete) file", "");
    noticed.push_back(shown);
}

void stop_new_files() {
    for (const new_file& f : new_files) {
        vtio::drop_stand_in(f.name);
        if (f.keep_at_stop) {
            bool done = false;
            for (const std::string& r : noticed) done = done || r == f.temp;
            if (!done) vtienm(0, f.temp, "%%Information. Retained (possibly incomplete) file", "");
            continue;
        }
        // A unit still on the file deletes it when the run's files are closed.
        bool exists = false, opened = false;
        std::int32_t unit = 0;
        vtio::inquire_file(f.temp, exists, opened, unit);
        std::string msg;
        if (opened) {
            vtio::close_unit(unit, true, msg);
            termination_types::delete_file_handle(unit);
        } else {
            vtfs::delete_file(f.temp, true, msg);
        }
    }
    new_files.clear();
    noticed.clear();
}

void drop_new_files() {
    for (new_file& f : new_files) f.keep_at_stop = f.replacement;
    stop_new_files();
}

std::vector<std::string> temporary_files() {
    std::vector<std::string> names;
    for (const new_file& f : new_files) names.push_back(f.temp);
    return names;
}

void reset() {
    for (const new_file& f : new_files) vtio::drop_stand_in(f.name);
    noticed.clear();
    inputs_noted.clear();
    outputs.clear();
    temporary_log.clear();
    new_files.clear();
}

}  // namespace run_file_guard
