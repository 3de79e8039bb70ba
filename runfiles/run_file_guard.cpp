// What a run reads and what it writes, and new files under temporary names.
#include "runfiles/run_file_guard.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cmdfile/cmf_root.hpp"
#include "cmdfile/vtcm.hpp"
#include "files/file_kinds.hpp"
#include "files/file_names.hpp"
#include "files/log_report.hpp"
#include "files/open_files.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/file_identity.hpp"
#include "platform/fs_process.hpp"
#include "platform/record_io.hpp"
#include "platform/run_liveness.hpp"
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
    std::string name;    // as the run names it
    std::string target;  // the file it leads to, links followed: where the new content goes
    std::string temp;
    bool keep_at_stop = false;
    // It replaces a log or Command file the user had: kept at every stop, an interrupted one
    // included, since it holds the run's own account of itself.
    bool replacement = false;
};
std::vector<new_file> new_files;
// Files that have taken their names while the earlier files wait under reserve names (empty:
// there was none), until the run's end is complete.
struct named_new_file {
    new_file file;
    std::string reserve;
};
std::vector<named_new_file> named_files;
// Temporary names the "Retained" notice has named.
std::vector<std::string> noticed;
// Files a stop has kept under their temporary names: the name and the temporary name.
std::vector<std::pair<std::string, std::string>> kept_files;
// Folders searched for the reserve names of runs that did not end (as the system resolves them).
std::vector<std::string> folders_put_back;

std::string trimmed(std::string_view s) { return std::string(vt::trim(s)); }

// One file of the run, however it is spelled (names compared with letter case).
bool same_file(std::string_view a, std::string_view b) {
    return file_identity::same_file(a, b, run_file_names::rule(true));
}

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
        const bool temporary = !temporary_log.empty() && same_file(log, temporary_log);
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
        if (same_file(f.name, name)) return &f;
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

// The file that `name` leads to through a chain of symbolic links, a dangling last one included
// (the file it names); false with `msg` for a loop.
bool link_target(const std::string& name, std::string& target, std::string& msg) {
    namespace fs = std::filesystem;
    fs::path p(name);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) {
            target = p.string();
            return true;
        }
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) {
            msg = ec.message();
            return false;
        }
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    msg = std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
    return false;
}

// Whether anything was written to the temporary file: what a unit holds, or the file's size.
bool written(const std::string& temp) {
    bool exists = false, opened = false;
    std::int32_t unit = 0;
    vtio::inquire_file(temp, exists, opened, unit);
    if (!exists) return false;
    vtio::UnitInfo info;
    if (opened && vtio::inquire_unit(unit, info)) return info.size > 0;
    std::error_code ec;
    const auto size = std::filesystem::file_size(temp, ec);
    return ec || size > 0;
}

// Deletes the temporary file; a unit still on it deletes it as it closes.
void remove_temporary(const new_file& f) {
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

// Names taken at an end that did not complete go back, the last first: each new file under its
// temporary name again, each earlier file under its name.
void put_back_taken_names() {
    for (auto it = named_files.rbegin(); it != named_files.rend(); ++it) {
        std::error_code ec;
        std::filesystem::rename(it->file.target, it->file.temp, ec);
        vtio::follow_rename(it->file.temp);
        if (!it->reserve.empty()) std::filesystem::rename(it->reserve, it->file.target, ec);
        new_files.insert(new_files.begin(), it->file);
    }
    named_files.clear();
}

// Why no temporary file was made: a name the opening itself refuses (a folder, a file the user
// may not write, a loop of links, a folder that is not there), or a folder that is there but
// refuses it, where the opening would write an existing file in place.
enum class unmade { by_opener, folder_refused };

// Makes the temporary file of `name` where it leads; false, with the reason, when it cannot.
bool begin_temporary(const std::string& nm, at_stop kept, std::string& msg, unmade& why) {
    namespace fs = std::filesystem;
    why = unmade::by_opener;
    if (!temporary_name(nm).empty()) return true;
    std::string target;
    if (!link_target(nm, target, msg)) return false;
    // The folder as the system finds it when the file is created: a link and ".." after it lead
    // where the kernel goes, never where the text of the name seems to go.
    const fs::path p(vtfs::resolved_name(target));
    const fs::path given(target);
    put_back_reserves(given.has_parent_path() ? given.parent_path().string() : std::string());
    std::error_code ec;
    // A folder of that name could never take the file's name.
    if (fs::is_directory(p, ec)) {
        msg = "Is a directory";
        return false;
    }
    // A file the user may not write is never replaced.
    if (vtfs::existing_file_read_only(p.string())) {
        msg = "Permission denied";
        return false;
    }
    std::string temp;
    const std::string stem = p.stem().string(), ext = p.extension().string();
    if (!vtfs::make_temp_file(p.parent_path().string(), stem + "-new-", ext, temp, msg, 100, vtfs::user_file_mode)) {
        why = fs::is_directory(p.parent_path(), ec) ? unmade::folder_refused : unmade::by_opener;
        return false;
    }
    // The temporary file is named as the user named the folder.
    const std::string shown = (given.has_parent_path() ? given.parent_path() / fs::path(temp).filename()
                                                       : fs::path(temp).filename())
                                  .string();
    vtio::set_stand_in(nm, shown);
    new_files.push_back({nm, target, shown, kept == at_stop::keep});
    return true;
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

void begin_replacement(std::string_view name, std::string_view caller) {
    const std::string nm = trimmed(name);
    std::error_code ec;
    if (nm.empty() || !std::filesystem::exists(nm, ec)) return;
    std::string msg;
    unmade why = unmade::by_opener;
    if (begin_temporary(nm, at_stop::keep, msg, why)) {
        new_files.back().replacement = true;
        return;
    }
    // A name the opening refuses: it explains. Else the earlier file is never written in place.
    if (why == unmade::by_opener) return;
    std::string errmes;
    explain_new_file_failure(nm, oseq::omess_cannot_write, errmes);
    termination::error_stop(caller, "E-File not opened", termination::user_err_id);
}

void check_log(std::string_view caller) {
    char logch = 'n';
    std::int32_t unit = 0;
    std::string em;
    vtlog(logch, unit, em);
    if (logch == 'n') return;
    const std::string log = unit_name(unit);
    if (log.empty() || (!temporary_log.empty() && same_file(log, temporary_log))) return;
    for (const named_file& f : current_inputs()) {
        if (f.role == "log file" || f.role == "temporary log file") continue;
        if (same_file(f.name, log)) clash("log file", log, f, " of this run", caller);
    }
    if (find_in(outputs, log) == nullptr) outputs.push_back({"log file", log});
}

void set_temporary_log(std::string_view name) { temporary_log = trimmed(name); }

std::string input_role(std::string_view name) {
    const std::vector<named_file> in = current_inputs();
    const named_file* f = find_in(in, name);
    return f == nullptr ? std::string() : f->role;
}

bool begin_new_file(std::string_view name, at_stop kept, std::string& msg) {
    unmade why = unmade::by_opener;
    return begin_temporary(trimmed(name), kept, msg, why);
}

bool create_result_file(std::string_view role, std::string_view name, at_stop kept, std::string_view caller,
                        const std::function<bool()>& open) {
    const std::string nm = trimmed(name);
    if (!role.empty()) check_output(role, nm, caller);
    std::string msg;
    unmade why = unmade::by_opener;
    if (!begin_temporary(nm, kept, msg, why)) {
        // A name the opening refuses (a folder, a file the user may not write): it explains.
        if (why == unmade::by_opener) return open();
        // Never written in place instead: explained as a new file that cannot be created.
        std::string errmes;
        explain_new_file_failure(nm, oseq::omess_cannot_write, errmes);
        return false;
    }
    if (open()) return true;
    // The opening has explained its failure: its temporary file goes.
    for (auto it = new_files.begin(); it != new_files.end(); ++it) {
        if (it->name != nm) continue;
        vtio::drop_stand_in(it->name);
        remove_temporary(*it);
        new_files.erase(it);
        break;
    }
    return false;
}

std::string temporary_name(std::string_view name) {
    for (const new_file& f : new_files)
        if (same_file(f.name, name)) return f.temp;
    return {};
}

bool take_new_names(std::string& msg) {
    namespace fs = std::filesystem;
    msg.clear();
    finish_new_files();
    std::vector<named_new_file> taking;
    for (const new_file& f : new_files) {
        // The run's own closing deleted it (an incomplete file, one it keeps only on request):
        // the earlier file stays.
        std::error_code ec;
        if (!fs::exists(f.temp, ec) && !ec) {
            vtio::drop_stand_in(f.name);
            continue;
        }
        taking.push_back({f, {}});
    }
    std::size_t reserved = 0, renamed = 0;
    // Puts back what has been done: the new files under their temporary names, then the
    // earlier files under their names.
    const auto undo = [&] {
        std::error_code ec;
        for (std::size_t k = renamed; k-- > 0;) {
            fs::rename(taking[k].file.target, taking[k].file.temp, ec);
            vtio::follow_rename(taking[k].file.temp);
        }
        for (std::size_t k = reserved; k-- > 0;)
            if (!taking[k].reserve.empty()) fs::rename(taking[k].reserve, taking[k].file.target, ec);
        new_files.clear();
        for (const named_new_file& t : taking) new_files.push_back(t.file);
    };
    for (; reserved < taking.size(); ++reserved) {
        named_new_file& t = taking[reserved];
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(t.file.target, ec);
        if (!fs::exists(st)) continue;
        // A folder put where the file was is never moved aside.
        if (fs::is_directory(st)) {
            msg = "Cannot rename " + t.file.temp + " to " + t.file.name + ": " +
                  std::make_error_code(std::errc::is_a_directory).message();
            undo();
            return false;
        }
        t.reserve = reserve_name_of(t.file.target);
        fs::rename(t.file.target, t.reserve, ec);
        if (ec) {
            msg = "Cannot rename " + t.file.name + " to " + t.reserve + ": " + ec.message();
            t.reserve.clear();
            undo();
            return false;
        }
    }
    for (; renamed < taking.size(); ++renamed) {
        const new_file& f = taking[renamed].file;
        std::error_code ec;
        fs::rename(f.temp, f.target, ec);
        if (ec) {
            msg = "Cannot rename " + f.temp + " to " + f.name + ": " + ec.message();
            undo();
            return false;
        }
        vtio::follow_rename(f.target);
    }
    for (const named_new_file& t : taking) vtio::drop_stand_in(t.file.name);
    new_files.clear();
    named_files = std::move(taking);
    return true;
}

void finish_new_files() {
    for (const named_new_file& t : named_files) {
        std::string msg;
        if (!t.reserve.empty()) vtfs::delete_file(t.reserve, true, msg);
    }
    named_files.clear();
}

bool settle_new_files(std::string& msg) {
    if (!take_new_names(msg)) return false;
    finish_new_files();
    return true;
}

void retained_notice(std::string_view name) {
    std::string shown = temporary_name(name);
    if (shown.empty()) shown = trimmed(name);
    vtienm(0, shown, "%%Information. Retained (possibly incomplete) file", "");
    noticed.push_back(shown);
}

void stop_new_files() {
    put_back_taken_names();
    for (const new_file& f : new_files) {
        vtio::drop_stand_in(f.name);
        bool done = false;
        for (const std::string& r : noticed) done = done || r == f.temp;
        // Nothing written to it: there is nothing to keep.
        if (f.keep_at_stop && (done || written(f.temp))) {
            if (!done) vtienm(0, f.temp, "%%Information. Retained (possibly incomplete) file", "");
            kept_files.emplace_back(f.name, f.temp);
            continue;
        }
        remove_temporary(f);
    }
    new_files.clear();
    noticed.clear();
}

void drop_new_files() {
    // A servant's temporary log is in its master's folder, and what it says has reached its
    // master's terminal: it goes.
    if (mslave::isslave) drop_temporary_log();
    put_back_taken_names();
    for (new_file& f : new_files) f.keep_at_stop = f.replacement;
    stop_new_files();
}

std::string kept_as(std::string_view name) {
    for (const auto& [n, temp] : kept_files)
        if (same_file(n, name)) return temp;
    return {};
}

std::vector<std::string> temporary_files() {
    std::vector<std::string> names;
    for (const new_file& f : new_files) names.push_back(f.temp);
    return names;
}

std::string reserve_name_of(std::string_view name) {
    const std::filesystem::path p{std::string(trimmed(name))};
    const run_liveness::run_id& me = run_liveness::self().id;
    const std::string file = p.stem().string() + "-old-p" + std::to_string(me.pid) + "-s" + std::to_string(me.start) +
                             p.extension().string();
    return (p.has_parent_path() ? p.parent_path() / file : std::filesystem::path(file)).string();
}

bool reserve_owner(std::string_view file, std::string& name, long& pid, unsigned long long& start) {
    const std::filesystem::path p{std::string(file)};
    const std::string leaf = p.filename().string();
    const std::size_t at = leaf.rfind("-old-");
    if (at == std::string::npos || at == 0) return false;
    const char* const end = leaf.data() + leaf.size();
    const char* q = leaf.data() + at + 5;
    if (q == end || *q != 'p') return false;
    ++q;
    const auto a = std::from_chars(q, end, pid);
    if (a.ec != std::errc() || a.ptr == q || end - a.ptr < 2 || a.ptr[0] != '-' || a.ptr[1] != 's' || pid <= 0)
        return false;
    q = a.ptr + 2;
    const auto b = std::from_chars(q, end, start);
    if (b.ec != std::errc() || b.ptr == q) return false;
    const std::string ext(b.ptr, end);
    const std::string stem = leaf.substr(0, at);
    // Only a name the scheme makes: the suffix is the whole extension of the name it stands for.
    if (std::filesystem::path(stem + ext).extension().string() != ext) return false;
    name = (p.has_parent_path() ? p.parent_path() / (stem + ext) : std::filesystem::path(stem + ext)).string();
    return true;
}

void put_back_reserves(std::string_view folder) {
    namespace fs = std::filesystem;
    const std::string shown_folder = trimmed(folder);
    const fs::path dir(shown_folder.empty() ? "." : shown_folder);
    const std::string key = vtfs::resolved_name((dir / ".").string());
    for (const std::string& f : folders_put_back)
        if (f == key) return;
    folders_put_back.push_back(key);
    // A run that cannot tell its own start cannot tell a live run from one that is gone.
    if (!run_liveness::self().known) return;
    std::vector<std::pair<std::string, std::string>> found;  // reserve, name
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), e; !ec && it != e; it.increment(ec)) {
        std::error_code sec;
        if (!it->is_regular_file(sec) || it->is_symlink(sec)) continue;
        const std::string leaf = it->path().filename().string();
        std::string name;
        long pid = 0;
        unsigned long long start = 0;
        if (!reserve_owner(leaf, name, pid, start) || run_liveness::is_live(pid, start)) continue;
        const std::string shown = shown_folder.empty() ? leaf : (fs::path(shown_folder) / leaf).string();
        found.emplace_back(shown, shown_folder.empty() ? name : (fs::path(shown_folder) / name).string());
    }
    std::sort(found.begin(), found.end());
    for (const auto& [reserve, name] : found) {
        std::error_code rec;
        fs::rename(reserve, name, rec);
        if (rec) {
            vt_output::say(" %% Could not put back file '" + name + "' from '" + reserve +
                           "' of an earlier run that did not end: " + rec.message() + ".");
            continue;
        }
        vt_output::say(" %% Put back file '" + name + "' from '" + reserve + "' of an earlier run that did not end.");
    }
}

void reset() {
    for (const new_file& f : new_files) vtio::drop_stand_in(f.name);
    named_files.clear();
    folders_put_back.clear();
    kept_files.clear();
    noticed.clear();
    inputs_noted.clear();
    outputs.clear();
    temporary_log.clear();
    new_files.clear();
}

}  // namespace run_file_guard
