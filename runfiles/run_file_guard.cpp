// What a run reads and what it writes, and new files under temporary names.
#include "runfiles/run_file_guard.hpp"

#include <filesystem>

#include "files/file_names.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/fs_process.hpp"
#include "platform/record_io.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/run_file_units.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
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
};
std::vector<new_file> new_files;
// Temporary names the "Retained" notice has named.
std::vector<std::string> noticed;

std::string trimmed(std::string_view s) { return std::string(vt::trim(s)); }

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
    if (vb::programfullpathnameknown) add("program", vb::programfullpathname);
    for (const named_file& f : inputs_noted) in.push_back(f);
    return in;
}

const named_file* find_in(const std::vector<named_file>& files, std::string_view name) {
    for (const named_file& f : files)
        if (run_file_names::same_file(f.name, name, true)) return &f;
    return nullptr;
}

// Names the two files and stops. `where` ends the second line: where the other file stands.
void clash(std::string_view first_role, std::string_view first, const named_file& other, std::string_view where,
           std::string_view caller) {
    vt_output::say("\\\\n %% The " + std::string(first_role) + " '" + std::string(first) + "'\\\\n  is the " +
                   other.role + " '" + other.name + "'" + std::string(where) + ".");
    vt_output::say(" A run never writes over a file it reads.\\\\n You must change one of these names and rerun "
                   "this.");
    termination::error_stop(caller, "E-Output file is a file this run reads", termination::user_err_id);
}

}  // namespace

void check_output(std::string_view role, std::string_view name, std::string_view caller) {
    const std::string nm = trimmed(name);
    if (nm.empty()) return;
    refuse_input(role, nm, caller);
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
    std::error_code ec;
    const fs::path p = fs::absolute(nm, ec).lexically_normal();
    if (ec) {
        msg = ec.message();
        return false;
    }
    // A folder of that name could never take the file's name: the opening refuses it now.
    if (fs::is_directory(p, ec)) {
        msg = "Is a directory";
        return false;
    }
    std::string temp;
    const std::string stem = p.stem().string(), ext = p.extension().string();
    if (!vtfs::make_temp_file(p.parent_path().string(), stem + "-new-", ext, temp, msg)) return false;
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
    for (new_file& f : new_files) f.keep_at_stop = false;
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
