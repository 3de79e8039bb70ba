// Master and servant files and state: the names of the protocol, the status files, the job
// launcher and the end of a master's servants.
#include "runfiles/mslave.hpp"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <tuple>

#include "files/close_position.hpp"
#include "files/file_kinds.hpp"
#include "files/file_names.hpp"
#include "files/kxdebg.hpp"
#include "files/open_files.hpp"
#include "files/temp_delete_copy.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/general_v3_io.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/fs_process.hpp"
#include "platform/record_io.hpp"
#include "platform/run_claim.hpp"
#include "platform/run_signals.hpp"
#include "runfiles/cvl_headers.hpp"
#include "runfiles/end_of_run.hpp"
#include "runfiles/work_file_claims.hpp"
#include "cmdfile/servant_files.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

namespace fs = std::filesystem;

// Only trailing blanks go; leading ones stay part of the name.
std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }
// Servants are numbered from 1 while the arrays start at 0. The range is not checked here, and a k
// of 0 would wrap round to a huge index, so k has to be at least 1 before this is called.
std::size_t ix(std::int32_t k) { return static_cast<std::size_t>(k - 1); }

// The message from vtflfn stays in a local string, so a caller gets the joined name and no word of
// a failure.
std::string joined(std::string_view dir, std::string_view shortname) {
    std::string full, em;
    vtflfn(vt::trim_right(dir), shortname, full, em);
    return trimmed(full);
}

// The text comes by value, so a caller may pass errmes itself as the text (masterstartservants
// does) and the move back into errmes still has its own copy to work from. Unlike stop in
// master_side.cpp, this is not declared as never returning.
void user_stop(const char* routine, std::string& errmes, std::string text) {
    errmes = std::move(text);
    termination::error_stop(routine, errmes, termination::user_err_id);
}

// The suffix is set directly behind a base name by the callers, with nothing put between the two.
std::string suffix_of(const char* code) {
    std::string suf, em;
    std::int32_t lsuf = 0;
    vtsuf(code, suf, lsuf, em);
    return trimmed(suf);
}

}  // namespace

// Forgets the state in memory only: no file is removed and no process is ended. The process
// handles are zeroed too, so masterendservants can no longer find servants that are still running
// after this.
void mslave::reset() {
    ismaster = isslave = false;
    numberslaves = maxnumberslaves = 0;
    dokmstslbyslave = {};
    doingkmstslbyslave = {};
    slavekmstsl = {};
    // masterslavefilenames can switch this off but does not switch it on again, so the default has
    // to be restored here.
    masterusesvtisjobdone = true;
    createslavestandarderrorfile = true;
    mastercmffile.clear();
    for (auto* a : {&slaveworkdir, &slavejobinfofile, &slavesetinfofile, &slaveslcinfofile, &slavetopsolfile,
                    &slaveoutputfile, &slavelogfile, &slavecmffile, &slavexsfile, &slavextfile, &slaveswkfile,
                    &slavepwkfile, &slavesbtfile, &slavebcvfile, &slaveiwkfile, &slaveensfile, &slavepnsfile,
                    &slavestopfile, &masterstopfile, &slavefinishedfile, &slaverunningfile, &slavestandarderrorfile})
        *a = {};
    for (auto* s : {&slaveswkshortname, &slavepwkshortname, &slavesbtshortname, &slavebcvshortname,
                    &slaveiwkshortname, &slaveensshortname, &slavepnsshortname})
        s->clear();
    thisslavekmstsl = thisslaveksint = thisslaveksinta = 0;
    for (auto* s : {&thisslaveworkdir, &thisslavejobinfofile, &thisslavesetinfofile, &thisslaveslcinfofile,
                    &thisslavetopsolfile, &thisslaveoutputfile, &thisslavelogfile, &thisslavecmffile,
                    &thisslavexsfile, &thisslavextfile, &thisslaveswkfile, &thisslavepwkfile, &thisslavesbtfile,
                    &thisslavebcvfile, &thisslaveiwkfile, &thisslaveensfile, &thisslavepnsfile,
                    &thisslave_slavestopfile, &thisslave_masterstopfile, &thisslavefinishedfile,
                    &thisslaverunningfile})
        s->clear();
    mslave_methods::slavethreadhandle = {};
    mslave_methods::slaveprocesshandle = {};
    // Seconds that masterendservants gives its servants between the request to stop and the kill.
    mslave_methods::stopgraceseconds = 10;
    kxpiv2lh2::piv2lh2valid = false;
}

namespace mslave_methods {

// Master and servant both build these names here, from the same base, so that the files the master
// copies into a folder are the ones the servant looks for. The last two have fixed endings and do
// not go through vtsuf.
void slaveshortnames(std::string& errmes) {
    (void)errmes;
    using namespace mslave;
    const std::string out(outputshort);
    slaveswkshortname = out + suffix_of("swk");
    slavepwkshortname = out + suffix_of("pwk");
    slavesbtshortname = out + suffix_of("sbt");
    slavebcvshortname = out + suffix_of("bcv");
    slaveiwkshortname = out + suffix_of("iwk");
    slaveensshortname = out + ".en0";
    slavepnsshortname = out + ".pn0";
}

// Fills the name tables for servants 1 to 3 from the name of the Solution file. With a suffix of
// four characters, "my run.sln" gives the root "my run", and servant 2 gets the folder
// "my@run-ms2". Nothing is created on disk here; masterstartservants makes the folders and the
// files in them.
void masterslavefilenames(std::string_view caller, std::string_view solutionfilename, std::string& errmes) {
    vt_callinfo::scope ci("MasterSlaveFileNames");
    (void)caller;
    using namespace mslave;
    std::string family, em;
    vtwopsys(family, em);
    // The job service reports the end of a servant's process here; debug switch 204 counts polls
    // without a running file instead.
    if (kxdebg::debg(204) != 0) masterusesvtisjobdone = false;
    // The work file names in the loop below are joined from these short names, so they have to be
    // set first.
    slaveshortnames(errmes);

    std::string shortname;
    vtshfn(solutionfilename, shortname, em);
    shortname = trimmed(shortname);
    if (shortname.empty()) shortname = " ";
    std::string suf, em2;
    std::int32_t lsuf = 0;
    vtsuf("sln", suf, lsuf, em2);
    // The cut goes by the length of the suffix and does not compare its text. The test keeps the
    // unsigned subtraction from wrapping: a name no longer than the suffix gives an empty root,
    // and the folders are then "-ms1" to "-ms3".
    const std::size_t keep = shortname.size() > static_cast<std::size_t>(lsuf) ? shortname.size() - lsuf : 0;
    const std::string root = shortname.substr(0, keep);

    for (std::int32_t k = 1; k <= 3; ++k) {
        std::string dir = root + "-ms" + static_cast<char>('0' + k);
        // Blanks are replaced in the whole folder name, because that name later travels to the
        // servant inside its "-servant" argument.
        for (char& c : dir)
            if (c == ' ') c = '@';
        const std::size_t i = ix(k);
        slaveworkdir[i] = dir;
        slavesetinfofile[i] = joined(dir, setshort);
        slaveslcinfofile[i] = joined(dir, slcshort);
        slavetopsolfile[i] = joined(dir, topsolshort);
        slaveoutputfile[i] = joined(dir, outputshort);
        slavejobinfofile[i] = joined(dir, jobshort);
        slavelogfile[i] = joined(dir, logshort);
        slavecmffile[i] = joined(dir, cmfshort);
        slavexsfile[i] = joined(dir, xsshort);
        slavextfile[i] = joined(dir, xtshort);
        slaveswkfile[i] = joined(dir, slaveswkshortname);
        slavepwkfile[i] = joined(dir, slavepwkshortname);
        slavesbtfile[i] = joined(dir, slavesbtshortname);
        slavebcvfile[i] = joined(dir, slavebcvshortname);
        slaveiwkfile[i] = joined(dir, slaveiwkshortname);
        slavepnsfile[i] = joined(dir, slavepnsshortname);
        slaveensfile[i] = joined(dir, slaveensshortname);
        slavestopfile[i] = joined(dir, slavestopshort);
        masterstopfile[i] = joined(dir, masterstopshort);
        slavefinishedfile[i] = joined(dir, finishedshort);
        slaverunningfile[i] = joined(dir, runningshort);
        slavestandarderrorfile[i] = joined(dir, stderrorshort);
    }
}

// Copies one column of the name tables into the single names of this servant. A number outside 1
// to 3 leaves the earlier names as they were. The Command, auxiliary, finished and running file
// names are not among those copied; servantsetup sets them.
void slavefilenames(std::int32_t thiskmstsl, std::string& errmes) {
    (void)errmes;
    using namespace mslave;
    if (thiskmstsl < 1 || thiskmstsl > 3) return;
    const std::size_t i = ix(thiskmstsl);
    thisslaveworkdir = slaveworkdir[i];
    thisslavelogfile = slavelogfile[i];
    thisslavesetinfofile = slavesetinfofile[i];
    thisslaveslcinfofile = slaveslcinfofile[i];
    thisslavetopsolfile = slavetopsolfile[i];
    thisslavejobinfofile = slavejobinfofile[i];
    thisslaveoutputfile = slaveoutputfile[i];
    thisslaveswkfile = slaveswkfile[i];
    thisslavepwkfile = slavepwkfile[i];
    thisslavesbtfile = slavesbtfile[i];
    thisslavebcvfile = slavebcvfile[i];
    thisslaveiwkfile = slaveiwkfile[i];
    thisslaveensfile = slaveensfile[i];
    thisslavepnsfile = slavepnsfile[i];
    thisslave_masterstopfile = masterstopfile[i];
    thisslave_slavestopfile = slavestopfile[i];
}

// Builds the name under which kxrslo fetches a servant's updated-coefficient file. With ksint 5,
// kmstsl 2 gives the root followed by "-5-2.uc6" in servant 2's folder, and kmstsl 4 gives the
// root followed by "-5.uc8" in servant 3's folder. is_protocol_file recognises leftovers by this
// same pattern, so the two have to change together.
void getservantucxfilename(std::int32_t kmstsl, std::int32_t ksint, std::string& filename, std::string& errmes) {
    vt_callinfo::scope ci("GetServantUCXFileName");
    static constexpr const char* suffixes[] = {".uc5", ".uc6", ".uc7", ".uc8"};
    if (kmstsl < 1 || kmstsl > 4) {
        errmes = "E-Unexpected KMSTSL";
        termination::error_stop("GetServantUCXFileName", errmes, termination::prog_err_id);
        return;
    }
    const std::string cmf(mslave::cmfshort);
    // Without a dot, find gives npos and the whole short name becomes the root.
    const std::string root = cmf.substr(0, cmf.find('.'));
    std::string name = root + "-" + std::to_string(ksint);
    // Number 4 carries no step number in its name; the suffix alone tells it from servant 3's
    // files in the same folder.
    if (kmstsl <= 3) name += "-" + std::to_string(kmstsl);
    name += suffixes[kmstsl - 1];
    // Servant 4 has no work directory of its own; its file is named as servant 3's would be.
    const std::string& dir = mslave::slaveworkdir[ix(std::min(kmstsl, 3))];
    std::string full;
    vtflpn(dir, name, full, errmes);
    filename = trimmed(full);
}

// Writes one line under a temporary name and then renames the file, so that a process polling for
// the final name sees the file only once its line is in it. A failure to open or rename returns
// false without a message of its own, which leaves the wording to the caller; a failed write goes
// to error_stop from here.
bool write_status_file(const char* unitdesc, std::string_view name, std::string_view line, std::string& errmes) {
    const std::string target = trimmed(name);
    if (target.empty()) return false;
    const std::string tmp = target + ".tmp";
    std::error_code ec;
    // A temporary file left by an interrupted write would stand in the way of the open below,
    // which asks for a new file. An error here is ignored, since there is usually nothing to
    // remove.
    fs::remove(tmp, ec);
    std::int32_t unit = 0;
    std::string em;
    vtuni2("new", unit, unitdesc, em);
    bool openok = false;
    bool efo = false;
    // The current setting is read, switched off for this one open and then put back, whether or
    // not the open succeeds.
    vtefo(efo, em);
    vtsefo(false, em);
    opflpn(unit, tmp, "new", "formatted", openok, em);
    vtsefo(efo, em);
    if (!openok) {
        // The unit was already handed out by vtuni2, so it goes back to the pool even though no
        // file was opened on it.
        vtunit("end", unit, em);
        return false;
    }
    std::string msg;
    const int status = vtio::write_line(unit, line, msg);
    if (status != vtio::st_ok) {
        // An error already standing in errmes is kept, so the first cause is the one reported.
        if (errmes.empty() || errmes[0] != 'E') errmes = "E-Could not write status file " + target;
        termination::error_stop("WriteStatusFile", errmes, termination::write_err_id, status, unit);
        return false;
    }
    // The file is closed before it is renamed; the other way round, a reader could find the final
    // name while the line was still in a buffer.
    clseq(unit, "keep", em);
    vtunit("end", unit, em);
    // On POSIX the rename replaces an existing target in a single step, so an older status file of
    // the same name is no obstacle.
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// thisslaverunningfile has to be set beforehand: with a blank name write_status_file returns
// false, and the servant stops here.
void writeslaverunningfile(std::string& errmes) {
    vt_callinfo::scope ci("WriteSlaveRunningFile");
    if (!write_status_file("SLFIN", mslave::thisslaverunningfile, "Running", errmes))
        user_stop("WriteSlaveRunningFile", errmes, "E-Could not open Servant Running file");
}

// Tests only that the file exists. True means that the servant got as far as servantsetup, not
// that its process is still alive. kxmwsf uses it to notice a servant that did not start.
void isslavejobrunning(std::int32_t thiskmstsl, bool& jobisrunning, std::string& errmes) {
    vtflexst(mslave::slaverunningfile[ix(thiskmstsl)], jobisrunning, errmes);
}

// By default a servant counts as finished once its finished file exists. With debug switch 143
// set, the end of its process counts instead, even if it left no finished file. The number has to
// lie in 1 to 3.
void vtisslavejobfinished(std::int32_t thiskmstsl, bool& jobisfinished, std::string& errmes) {
    if (kxdebg::debg(143) == 0) {
        vtflexst(mslave::slavefinishedfile[ix(thiskmstsl)], jobisfinished, errmes);
        return;
    }
    std::int32_t code = 0;
    std::string em;
    jobisfinished = vtjobs::vtisjobdone(slavethreadhandle[ix(thiskmstsl)], slaveprocesshandle[ix(thiskmstsl)], 300,
                                        code, em) == 1;
}

// Clears away one servant's folder as far as it can be done: a bad number, a blank name or a
// failed removal ends quietly, and errmes stays untouched. The servant should have ended before
// this, or it could still be writing into the folder.
void masterdeleteslaveworkfiles(std::int32_t thiskmstsl, std::string& errmes) {
    (void)errmes;
    if (thiskmstsl < 1 || thiskmstsl > 3) return;
    const std::string dir(vt::trim(mslave::slaveworkdir[ix(thiskmstsl)]));
    if (dir.empty()) return;
    std::error_code ec;
    // symlink_status looks at the entry itself, so a symbolic link that leads to a directory is
    // left alone instead of having the files behind it deleted.
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return;
    std::string local;
    // Subdirectories survive this call. If there are some, the removal of the folder below fails
    // and the folder stays.
    vtdfld(dir, local);
    // The folder's owner record went with its files.
    run_claim::release((fs::path(dir) / run_claim::folder_record_name).string());
    // The directory itself goes when it is then empty; no command processor is involved.
    fs::remove(dir, ec);
}

// Turns this process into servant kmstsl working in workdir. The order matters: signal handling
// and the claim on the folder come before the running file, because the master may act on the
// servant as soon as that file appears, and the short names come before the full names joined from
// them.
void servantsetup(std::int32_t kmstsl, std::string_view workdir, std::string& errmes) {
    vt_callinfo::scope ci("ServantSetup");
    using namespace mslave;
    thisslavekmstsl = kmstsl;
    isslave = true;
    // The master passes its stop on: after the Ctrl-C that reached both, its signal is no second
    // one, and the servant stops at a point of its own.
    run_signals::parent_passes_stop_on();
    termination_types::activate_error_handling("IsSlave");
    // What a servant says reaches its master's terminal: a forced end keeps no log of it (its
    // temporary log is in its master's folder).
    run_claim::keep_no_log();
    thisslaveworkdir = trimmed(workdir);
    // The servant lists what it makes in its folder, which its master claims, before its master
    // can see it running: a run after one killed outright removes the servant's files with the
    // folder's, those it made in its master's folder too.
    if (!thisslaveworkdir.empty())
        (void)run_claim::claim(joined(thisslaveworkdir, run_claim::servant_record_name), true);
    slaveshortnames(errmes);
    // This name is set ahead of the others because the running file is written next; a master that
    // polls for it gives up after about ten seconds.
    thisslaverunningfile = joined(thisslaveworkdir, runningshort);
    writeslaverunningfile(errmes);
    std::string tmdate, em;
    vttdc(tmdate, em);
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str(" [Servant Running file created "),
                           str(vt::trim(tmdate)), str(".]"));
    const std::string& d = thisslaveworkdir;
    thisslavesetinfofile = joined(d, setshort);
    thisslaveslcinfofile = joined(d, slcshort);
    thisslavetopsolfile = joined(d, topsolshort);
    thisslaveoutputfile = joined(d, outputshort);
    thisslavejobinfofile = joined(d, jobshort);
    thisslavelogfile = joined(d, logshort);
    thisslavecmffile = joined(d, cmfshort);
    thisslavexsfile = joined(d, xsshort);
    thisslavextfile = joined(d, xtshort);
    thisslaveswkfile = joined(d, slaveswkshortname);
    thisslavepwkfile = joined(d, slavepwkshortname);
    thisslavesbtfile = joined(d, slavesbtshortname);
    thisslavebcvfile = joined(d, slavebcvshortname);
    thisslaveiwkfile = joined(d, slaveiwkshortname);
    thisslaveensfile = joined(d, slaveensshortname);
    thisslavepnsfile = joined(d, slavepnsshortname);
    thisslave_slavestopfile = joined(d, slavestopshort);
    thisslave_masterstopfile = joined(d, masterstopshort);
    thisslavefinishedfile = joined(d, finishedshort);
    thisslaverunningfile = joined(d, runningshort);
    // From here on the run takes its commands from the copy in the servant's folder, which
    // fill_directory wrote without the master's own statements.
    vtbas1_variables::cmfcml = true;
    vtbas1_variables::cmdfil = thisslavecmffile;
}

// Decides which files masterstartservants may delete from a folder it is about to use again; a
// name not recognised here stops the run instead. A new kind of file written by servants therefore
// has to be added here, or the next run in the same place refuses the folder. The ".tmp" forms are
// those that write_status_file can leave behind.
bool is_protocol_file(std::string_view shortname) {
    using namespace mslave;
    const std::string n(shortname);
    for (std::string_view p : {jobshort, setshort, slcshort, topsolshort, logshort, cmfshort, slavestopshort,
                               masterstopshort, finishedshort, runningshort, stderrorshort})
        if (n == p || n == std::string(p) + ".tmp") return true;
    if (n == slavekxmnzworkshortname) return true;
    // The servant's Solution and work files, its auxiliary-file copies and its UC files.
    for (std::string_view p : {outputshort, xsshort, xtshort})
        if (n.rfind(p, 0) == 0 && (n.size() == p.size() || n[p.size()] == '.')) return true;
    // Between this prefix and the suffix only digits and hyphens are accepted.
    // "servant-cmf-5-2.uc6" has the middle part "5-2" and passes, while "servant-cmf-a.uc6" is
    // refused.
    const std::string uc = "servant-cmf-";
    // The length test ensures at least one character between prefix and suffix, so neither substr
    // below can start past the end or get a wrapped length.
    if (n.rfind(uc, 0) == 0 && n.size() > uc.size() + 4) {
        const std::string tail = n.substr(n.size() - 4);
        if (tail == ".uc5" || tail == ".uc6" || tail == ".uc7" || tail == ".uc8") {
            const std::string mid = n.substr(uc.size(), n.size() - uc.size() - 4);
            bool ok = !mid.empty();
            for (char c : mid) ok = ok && ((c >= '0' && c <= '9') || c == '-');
            if (ok) return true;
        }
    }
    return false;
}

}  // namespace mslave_methods

namespace {

// The Command file less the statements that are the master's alone: its servants statement and
// "save LU file" (the master writes the LU file from its own first step; a servant writes no new
// file of the run). A comment runs from "!" to the next "!" or to the end of its line.
std::string without_servants_statement(const std::string& text) {
    std::string out;
    std::string stmt;
    // Tells whether the scan stands inside a comment, where a semicolon does not end the
    // statement.
    bool comment = false;
    // Judges the statement gathered so far and either copies it unchanged or leaves only its line
    // ends. The lower-case text without comments serves the comparison alone, so kept statements
    // retain their case, spacing and comments.
    auto flush = [&](bool ended) {
        std::string words;
        bool c = false;
        for (char ch : stmt) {
            if (ch == '!') {
                c = !c;
                continue;
            }
            // The flag is cleared before the newline is tested below, so the newline itself is
            // kept and still separates the words on either side of it.
            if (ch == '\n') c = false;
            if (!c) words += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        const std::size_t from = words.find_first_not_of(" \t\r\n");
        const std::string w = from == std::string::npos ? std::string() : words.substr(from);
        // The statement's first words, blanks between them folded to one.
        std::string lead;
        // Builds just enough of the start of the statement to compare it. "Save  LU", a line end
        // and " file = x;" become "save lu file " before the "=" ends the loop. The limit of 16
        // leaves room for the longer key, which has 12 characters.
        for (const char ch : w) {
            const bool blank = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
            if (ch == '=' || ch == ';' || lead.size() > 16) break;
            if (blank && (lead.empty() || lead.back() == ' ')) continue;
            lead += blank ? ' ' : ch;
        }
        // The key has to end where the text ends or at a blank, so a longer word that merely
        // begins with "servants" does not match.
        const auto starts = [&](std::string_view key) {
            return lead.rfind(key, 0) == 0 && (lead.size() == key.size() || lead[key.size()] == ' ');
        };
        if (starts("servants") || starts("save lu file")) {
            // Keep the line ends so that line numbers in messages stay those of the master's file.
            for (char ch : stmt)
                if (ch == '\n') out += ch;
        } else {
            out += stmt;
        }
        (void)ended;
        stmt.clear();
    };
    for (char ch : text) {
        // The character is added before it is tested, so a semicolon belongs to the statement it
        // ends and disappears with it when that statement is dropped.
        stmt += ch;
        if (ch == '!') comment = !comment;
        else if (ch == '\n') comment = false;
        else if (ch == ';' && !comment) flush(true);
    }
    // What follows the last semicolon, such as closing comments or a statement without its
    // semicolon, passes through the same test and would otherwise be lost.
    flush(false);
    return out;
}

// Stores a single number as a 1 by 1 integer matrix; flags are written this way as 1 or 0.
void put_int(std::int32_t unit, const char* header, std::int32_t v, const char* lname, std::string& errmes) {
    vt::array1<std::int32_t> a(1, v);
    putim(unit, header, a, 1, 1, 1, 1, lname, errmes);
}

// The file is opened as new, which is why masterstartservants clears old files from the folders
// first. On success the unit belongs to the caller, who closes it with clnwhf and gives it back
// with vtunit.
bool open_new_ha(std::int32_t& unit, const char* desc, const std::string& name, std::string& errmes) {
    vtuni2("new", unit, desc, errmes);
    bool ok = false;
    opflpn(unit, name, "new", "header", ok, errmes);
    return ok;
}

}  // namespace

// Writes what the servant needs from the master's memory, since the two are separate processes and
// share nothing but files. The four-letter headers and the order of the values inside each array
// are the agreement with the reader, so a change here needs the same change there. The servant's
// folder has to exist already.
void mslave_methods::write_servant_job_file(std::int32_t k, const servant_job& job, std::string& errmes) {
    const std::size_t i = ix(k);
    std::int32_t unit = 0;
    if (!open_new_ha(unit, "SLJOUT", mslave::slavejobinfofile[i], errmes))
        user_stop("MasterStartServants", errmes, "E-Unable to create Servant Job file");
    put_int(unit, "PSP1", job.masterdopostsimpass1 ? 1 : 0, "MasterDoPostsimPass1", errmes);
    vt::array1<std::string> cmf(1, trimmed(vtbas1_variables::cmdfil));
    putcv(unit, "MCMF", cmf, 1, 1, 1, 512, "Master Command file", errmes);
    // Element 1 is the subinterval to do and element 2 the one to use; the two may differ, so
    // their order has to hold.
    vt::array1<std::int32_t> ks(2, 0);
    ks(1) = job.ksinttodo;
    ks(2) = job.ksintatouse;
    putim(unit, "KSNT", ks, 2, 1, 2, 1, "KSINT to do, KSINTA to use", errmes);
    // These three are handed over as doubles, through the general writer and its writefromdouble
    // setting, where the other reals in this file go through a float array.
    const double sid[3] = {job.sidone, job.silen, job.sitot};
    putheaders::putv3haess_args a;
    a.unitnr = unit;
    a.header = "SIDN";
    a.numdims = 1;
    a.dimarray = {3};
    a.stposarray.fill(1);
    // The count is 1 in every dimension except the first, which takes the three values.
    a.hmtowritearray.fill(1);
    a.hmtowritearray[0] = 3;
    a.writefromdouble = true;
    a.doublearr = std::span<const double>(sid, 3);
    a.lname = "SIDone, SILen, SITot";
    general_v3_io::putv3haenossnc(a, errmes);
    put_int(unit, "CPDA", job.mastercpdoac ? 1 : 0, "MasterCPDOAC", errmes);
    put_int(unit, "LNZ1", job.lhsnz1, "LHSNZ1", errmes);
    vt::array1<std::int32_t> nz(3, 0);
    nz(1) = job.mmnzmaster;
    nz(2) = job.mmnz1master;
    nz(3) = job.mmnz2master;
    putim(unit, "NZBG", nz, 3, 1, 3, 1, "MMNZ, MMNZ1, MMNZ2 of master", errmes);
    put_int(unit, "US48", job.use48 ? 1 : 0, "USE48", errmes);
    // The cumulative solution columns, rows 1 .. totrow of each of the mmsbt + 1 columns.
    {
        using namespace qrinc5;
        // One column for each subtotal and one more; kxrslo expects the same number of columns
        // when it reads the servant's solution back.
        const std::int32_t ncol = mmsbt + 1;
        // The copy below runs to row totrow in each column of cumcol, whose columns lie mmnrow
        // apart, so both bounds are checked first. The product is formed in 64 bits because it
        // could exceed a 32-bit integer in a large model.
        if (job.totrow < 0 || job.totrow > mmnrow || ncol < 1 ||
            cumcol.size() < static_cast<std::int64_t>(mmnrow) * ncol)
            user_stop("MasterStartServants", errmes, "E-CUMCOL smaller than the rows to send");
        // With no rows to send, the array still gets one row, so that it is not empty and its
        // leading dimension is not zero; putrm is told the true count, totrow.
        const std::int32_t nrow = std::max(job.totrow, 1);
        vt::array1<float> c(static_cast<std::int64_t>(nrow) * ncol, 0.0f);
        // A job may bring its own cumulative solution, which then replaces the shared cumcol for
        // this servant. Its size has to be exactly totrow times ncol, as its columns follow one
        // another without gaps.
        const bool own = !job.cumulative.empty();
        if (own && job.cumulative.size() != static_cast<std::size_t>(job.totrow) * static_cast<std::size_t>(ncol))
            user_stop("MasterStartServants", errmes, "E-Servant's first step does not fit its rows");
        // Three column lengths meet here. With totrow 3 and mmnrow 10, row 2 of column 2 goes to
        // c(5) and comes from job.cumulative[4], which counts from 0, or from cumcol(12).
        for (std::int32_t j = 1; j <= ncol; ++j)
            for (std::int32_t r = 1; r <= job.totrow; ++r)
                c(r + static_cast<std::int64_t>(j - 1) * nrow) =
                    own ? job.cumulative[static_cast<std::size_t>(r - 1 + (j - 1) * job.totrow)]
                        : cumcol(r + static_cast<std::int64_t>(j - 1) * mmnrow);
        putrm(unit, "MSTS", c, nrow, ncol, job.totrow, ncol, "Cumulative solution of master", errmes);
    }
    put_int(unit, "P2L2", job.piv2lh2valid ? 1 : 0, "PIV2LH2Valid", errmes);
    clnwhf(unit, "keep", errmes);
    vtunit("end", unit, errmes);
}

namespace {

// Gives the servant the set information as the master holds it now, in a header array file of its
// own, including one RDTX character for each of the numrd entries.
void write_set_file(std::int32_t k, std::string& errmes) {
    std::int32_t unit = 0;
    if (!open_new_ha(unit, "SLSOUT", mslave::slavesetinfofile[ix(k)], errmes))
        user_stop("MasterStartServants", errmes, "E-Unable to create Servant Set file");
    cvl_headers::version_header(unit, errmes);
    cvl_headers::set_headers(unit, errmes);
    using kdkxcom1::numrd;
    // The array is sized by numrd, with a negative count taken as none, but the loop also stops at
    // the end of rdtxor; entries beyond that stay empty strings.
    vt::array1<std::string> rdtx(std::max(numrd, 0));
    for (std::int32_t r = 1; r <= numrd && r <= kdkxcom1::rdtxor.size(); ++r) rdtx(r) = std::string(1, kdkxcom1::rdtxor(r));
    putcv(unit, "RDTX", rdtx, numrd, 1, numrd, 1, "RDTXOR", errmes);
    clnwhf(unit, "keep", errmes);
    vtunit("end", unit, errmes);
}

// Creates (or empties) a file of a servant's folder, noted as made by the run as it is made, so
// that a forced end before the servant starts takes it away with the folder.
void open_servant_file(std::ofstream& out, const std::string& name) {
    // This has to be a named object: it lives to the end of the function and so spans both the
    // creation of the file and the note about it. A temporary would be gone before the open.
    const run_claim::making noted;
    out.open(name, std::ios::binary | std::ios::trunc);
    run_claim::note_made(name);
}

// The third argument has the copy noted as a file made by this run, so that a forced end removes
// it as well.
void copy_or_stop(const std::string& from, const std::string& to, std::string& errmes) {
    std::string msg;
    if (!vtfs::copy_file(from, to, true, msg))
        user_stop("MasterStartServants", errmes, "E-Unable to copy \"" + from + "\" to \"" + to + "\": " + msg);
}

// Puts everything the servant opens into its folder, and has to be complete before the job is
// launched. The folder must exist and hold no old files by then, because the job and set files are
// opened as new.
void fill_directory(std::int32_t k, const mslave_methods::servant_job& job, std::string& errmes) {
    const std::size_t i = ix(k);
    mslave_methods::write_servant_job_file(k, job, errmes);
    write_set_file(k, errmes);
    // The master's SLC file and work files, as the servant's file settings open them. Their
    // writer may hold records not yet on disk.
    for (auto [name, to, kind] : {std::tuple<std::string, const std::string*, const char*>{
                                      trimmed(job.slcfil), &mslave::slaveslcinfofile[i], "SLC"},
                                  {trimmed(kxbas1::swkfil), &mslave::slaveswkfile[i], "SWK"},
                                  {trimmed(kxbas1::pwkfil), &mslave::slavepwkfile[i], "PWK"},
                                  {trimmed(kxbas1::iwkfil), &mslave::slaveiwkfile[i], "IWK"},
                                  {trimmed(kxbas1::ensfil), &mslave::slaveensfile[i], "ENS"},
                                  {trimmed(kxbas1::pnsfil), &mslave::slavepnsfile[i], "PNS"}}) {
        // A file written under a temporary name until the run has gone well is copied from there.
        name = vtio::physical_name(name);
        // A run need not have every one of these files; one without a name or not on disk is
        // passed over and the servant gets no copy.
        if (name.empty() || !fs::exists(name)) continue;
        bool exists = false, opened = false;
        std::int32_t on = 0;
        vtio::inquire_file(name, exists, opened, on);
        std::string msg;
        // Only a file that is open in this process can have records waiting, so the others are
        // copied without a flush. A failed flush stops the run, as the copy would lack the last
        // records.
        if (opened && vtio::flush_unit(on, msg) != 0)
            user_stop("MasterStartServants", errmes,
                      "E-Unable to write " + std::string(kind) + " file \"" + name + "\": " + msg);
        copy_or_stop(name, *to, errmes);
    }
    // With subtotals the servant opens its SBT file as an existing file; the subtotal columns are
    // chosen again from its Command file, so the file is empty.
    if (qrinc5::nsubto > 0) {
        std::ofstream sbt;
        open_servant_file(sbt, mslave::slavesbtfile[i]);
        if (!sbt) user_stop("MasterStartServants", errmes, "E-Unable to write Servant SBT file");
    }
    // The Command file less the master's own statements.
    {
        const std::string cmf = trimmed(vtbas1_variables::cmdfil);
        std::ifstream in(cmf, std::ios::binary);
        if (!in) user_stop("MasterStartServants", errmes, "E-Unable to read Command file \"" + cmf + "\"");
        // The whole file is read in binary mode, so its line ends reach the servant's copy
        // unchanged.
        std::ostringstream ss;
        ss << in.rdbuf();
        std::ofstream out;
        open_servant_file(out, mslave::slavecmffile[i]);
        out << without_servants_statement(ss.str());
        // The stream is tested after the close, because buffered text may be written only then and
        // a full disk would show up no earlier.
        out.close();
        if (!out) user_stop("MasterStartServants", errmes, "E-Unable to write Servant Command file");
    }
    // The auxiliary files under the servant's base names, each with its own suffix (the names
    // the run keeps are base names, as the servant opens its copies).
    for (auto [from, base, code] :
         {std::tuple<const std::string*, const std::string*, const char*>{&kxbas1::axsfil, &mslave::slavexsfile[i], "axs"},
          {&kxbas1::axtfil, &mslave::slavextfile[i], "axt"}}) {
        std::string f = trimmed(*from);
        if (f.empty()) continue;
        const std::string suf = suffix_of(code);
        // The suffix is added only where it is missing: if it is ".axs", the names "m" and "m.axs"
        // both lead to "m.axs". The length is compared first so that the subtraction cannot wrap.
        if (f.size() < suf.size() || f.compare(f.size() - suf.size(), suf.size(), suf) != 0) f += suf;
        copy_or_stop(f, *base + suf, errmes);
    }
}

}  // namespace

namespace mslave_methods {

// Starts the chosen servants in separate passes: earlier ones are ended, all folders are checked
// and claimed, old files are removed, and then each folder is filled and its servant launched.
// jobs is indexed by servant number less one, and only entries whose dokmstslbyslave flag is set
// are used.
void masterstartservants(std::string_view program, const std::array<servant_job, 3>& jobs, std::string& errmes) {
    vt_callinfo::scope ci("MasterStartServants");
    using namespace mslave;
    // The servants of an earlier subinterval have ended (their work collected, or told to stop):
    // their processes are waited for before their directories are filled again.
    masterendservants();
    // Every directory is checked before any servant starts.
    for (std::int32_t k = 1; k <= 3; ++k) {
        if (!dokmstslbyslave[ix(k)]) continue;
        const std::string dir = trimmed(slaveworkdir[ix(k)]);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(dir, ec)) && !fs::is_directory(fs::symlink_status(dir, ec)))
            user_stop("MasterStartServants", errmes, "E-Servant work directory \"" + dir + "\" is not a directory");
        vtmkdir(dir, errmes);
        // A message left by vtmkdir stops the run only if it begins with "E".
        if (!errmes.empty() && errmes[0] == 'E') user_stop("MasterStartServants", errmes, errmes);
        // Another run's folder is never taken; one of a run that did not end is emptied.
        claim_servant_folder(dir, "MasterStartServants");
        // An error while listing ends the loop through ec and is reported after it, so a folder
        // that was read only in part does not pass as checked.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            // The error code of a single entry is kept apart from that of the listing; sharing one
            // would end the loop on the first entry that could not be examined.
            std::error_code ec2;
            const std::string n = it->path().filename().string();
            if (n == run_claim::folder_record_name) continue;
            // A subdirectory is refused even if its name is that of a servant file. A symbolic
            // link is judged by its own name, not by what it points to.
            if (fs::is_directory(it->symlink_status(ec2)) || !is_protocol_file(n)) {
                vt_output::vt_to_out_5(
                    vt_output::out_mode::terminal, 0, str("\\\\n %% Servant work directory \""), str(dir),
                    str("\" holds \""), str(n),
                    str("\", which is not a file of a servant run.\\\\n   Please remove it or "
                        "run from another directory."));
                user_stop("MasterStartServants", errmes, "E-Servant work directory holds other files");
            }
        }
        if (ec) user_stop("MasterStartServants", errmes, "E-Unable to read servant work directory \"" + dir + "\"");
    }
    // Stale protocol files go; the folder's owner record stays.
    for (std::int32_t k = 1; k <= 3; ++k) {
        if (!dokmstslbyslave[ix(k)]) continue;
        const std::string dir = trimmed(slaveworkdir[ix(k)]);
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code ec2;
            // Removal waits until every folder has passed the check above, so this pass deletes
            // nothing if one of them holds a foreign file.
            if (fs::is_directory(it->symlink_status(ec2)) || it->path().filename() == run_claim::folder_record_name)
                continue;
            fs::remove(it->path(), ec2);
        }
    }
    for (std::int32_t k = 1; k <= 3; ++k) {
        if (!dokmstslbyslave[ix(k)]) continue;
        // Filling and launching share one pass, so servant 1 may already be at work while the
        // folder of servant 2 is being filled.
        fill_directory(k, jobs[ix(k)], errmes);
        // For servant 2 with the folder "demo-ms2" the argument reads "-servant2=demo-ms2". The
        // program is passed as a list of arguments.
        const std::vector<std::string> argv{std::string(program),
                                            "-servant" + std::to_string(k) + "=" + trimmed(slaveworkdir[ix(k)])};
        std::int64_t th = 0, ph = 0;
        const std::string errfile = createslavestandarderrorfile ? slavestandarderrorfile[ix(k)] : std::string();
        if (vtjobs::vtlaunchjob(argv, "", 0, th, ph, errfile) != 0) {
            vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, str("\\\\n %% Unable to start servant "),
                                   str(std::to_string(k)), str(" running program "), str(program));
            user_stop("MasterStartServants", errmes, "E-Unable to start servant job");
        }
        // masterendservants and the waiting loop find the servant through these handles, so they
        // are stored as soon as the launch has succeeded.
        slavethreadhandle[ix(k)] = th;
        slaveprocesshandle[ix(k)] = ph;
        // This flag makes kxmwsf wait for the servant and kxmsse look for its stop file; both skip
        // servants without it.
        doingkmstslbyslave[ix(k)] = true;
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               str(" [Started servant for multi-step calculation "), str(std::to_string(k)),
                               str(".]"));
    }
    // A forced end from now on ends these servants and removes their folders.
    note_stop_leftovers();
}

// Ends the servants in three steps: each one still running is asked to stop, all are given a
// shared time to do so, and those left are killed. With no servant running it returns without
// waiting. The doingkmstslbyslave flags are not changed here.
void masterendservants() {
    using namespace mslave;
    bool any = false;
    for (std::int32_t k = 1; k <= 3; ++k) {
        const std::int64_t pid = slaveprocesshandle[ix(k)];
        if (pid <= 0) continue;
        int code = 0;
        std::string msg;
        if (vtfs::poll_process(pid, code, msg) != 0) continue;  // ended (or not ours)
        any = true;
        std::string em;
        // The request's message goes to a local string, as this function has no errmes to report
        // through.
        kxcssf(k, em);
        // An interrupted master passes the signal on: the servant stops at once, cleanly.
        if (const int signal = run_signals::pending(); signal != 0) vtfs::signal_process(pid, signal, msg);
    }
    // One deadline covers all three servants together, so the wait does not grow with their
    // number. A negative grace period counts as zero, and the steady clock is not disturbed by a
    // change of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(stopgraceseconds, 0));
    while (any) {
        any = false;
        for (std::int32_t k = 1; k <= 3; ++k) {
            const std::int64_t pid = slaveprocesshandle[ix(k)];
            int code = 0;
            std::string msg;
            if (pid > 0 && vtfs::poll_process(pid, code, msg) == 0) any = true;
        }
        // The loop ends early once no servant is left; with the default of 10 seconds it polls at
        // most about 200 times.
        if (!any || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (std::int32_t k = 1; k <= 3; ++k) {
        const std::int64_t pid = slaveprocesshandle[ix(k)];
        if (pid <= 0) continue;
        int code = 0;
        std::string msg;
        // Polled once more, so that only a servant still running after the grace period is killed.
        if (vtfs::poll_process(pid, code, msg) == 0) {
            vtfs::signal_process(pid, SIGKILL, msg);
            // SIGKILL cannot be caught, and waiting for the process collects its exit status.
            // After the wait it can no longer write into a folder that masterstartservants is
            // about to fill again.
            vtfs::wait_process(pid, code, msg);
        }
        // With the handles cleared, a second call passes this servant over, and a process number
        // that the system has since given to another program is not signalled by mistake.
        slaveprocesshandle[ix(k)] = slavethreadhandle[ix(k)] = 0;
    }
}

}  // namespace mslave_methods
