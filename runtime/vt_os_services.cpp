// Operating-system services on Linux, through the platform layer.
#include "runtime/vt_os_services.hpp"

#include <omp.h>

#include <cmath>
#include <filesystem>
#include <utility>

#include "files/file_names.hpp"
#include "platform/fs_process.hpp"
#include "platform/kernel.hpp"
#include "platform/run_claim.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace vtjobs {

// Wraps calls of the platform layer and returns their results through reference parameters, flags
// and error texts, after trimming blank-padded names. vtjobs holds the basic queries and job
// control; functions after it build reports on top, such as vteopsys on the system caption and
// vtpncd on the two path queries. A job is started by vtlaunchjob and then checked through
// vtisjobdone, whereas vtsyst starts a program and waits for it to end. vtpncd also stores what it
// finds in vtbas1_variables.
std::string vtosversionwmic() {
    std::string cap = vtkern::os_release_caption();
    // keep to one printable line
    for (char& c : cap)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    // Trimming comes after the replacement so that control characters at the ends, now blanks, go
    // too; a caption of nothing else then takes the fallback.
    cap = std::string(vt::trim(cap));
    if (cap.empty()) return std::string(caption_fallback);
    if (cap.size() > caption_width) cap.resize(caption_width);
    return cap;
}

// A path longer than field_width counts as not found and is not cut, since a shortened path would
// name something else. The outputs are reset first, so a failure leaves an empty name and both
// flags false.
void vtgetprogrampathname(std::string& thisprogrampathname, bool& fullnamefoundok, bool& relativenamefoundok,
                          std::size_t field_width) {
    fullnamefoundok = false;
    relativenamefoundok = false;
    thisprogrampathname.clear();
    std::string p;
    if (!vtkern::program_path(p) || p.empty() || p.size() > field_width) return;
    thisprogrampathname = p;
    fullnamefoundok = true;
}

void vtgetcurrentdirectory(std::string& currentdirectoryname, bool& foundok) {
    foundok = vtkern::current_directory(currentdirectoryname);
    // Drops whatever a failed call may have left in the name.
    if (!foundok) currentdirectoryname.clear();
}

void vtfileexists(std::string_view thisfile, bool& knowresult, bool& fileexists, std::string& errmes) {
    (void)errmes;
    knowresult = true;
    std::string_view n = vt::trim_right(thisfile);
    // A name of blanks only is passed on as a single blank, not as an empty name. The inner test
    // keeps a truly empty argument empty.
    if (n.empty()) n = thisfile.substr(0, thisfile.empty() ? 0 : 1);
    fileexists = vtkern::file_exists(std::string(n));
}

void vtdirexists(std::string_view thisdir, bool& knowresult, bool& direxists, std::string& errmes) {
    (void)errmes;
    knowresult = true;
    std::string_view n = vt::trim_right(thisdir);
    // Same rule as in vtfileexists: three blanks become one, and an empty argument stays empty.
    if (n.empty()) n = thisdir.substr(0, thisdir.empty() ? 0 : 1);
    direxists = vtkern::dir_exists(std::string(n));
}

void mem_stat(t_memorystatus& memorystatus) {
    memorystatus = t_memorystatus{};
    // Set before the query, so the length is filled in even when the status cannot be read.
    memorystatus.dwlength = static_cast<std::uint32_t>(sizeof(t_memorystatus));
    vtkern::MemoryStatus ms;
    if (!vtkern::memory_status(ms)) return;
    memorystatus.dwmemoryload = ms.memory_load;
    memorystatus.dwtotalphys = ms.total_phys;
    memorystatus.dwavailphys = ms.avail_phys;
    // The page-file figures are physical memory plus swap, not swap alone: 8 GB of memory and 2 GB
    // of swap give 10 GB. The virtual figures below repeat them.
    memorystatus.dwtotalpagefile = ms.total_phys + ms.total_swap;
    memorystatus.dwavailpagefile = ms.avail_phys + ms.free_swap;
    memorystatus.dwtotalvirtual = ms.total_phys + ms.total_swap;
    memorystatus.dwavailvirtual = ms.avail_phys + ms.free_swap;
}

void vtgetphysicalram(std::int64_t& physicalramreported) {
    t_memorystatus ms;
    mem_stat(ms);
    physicalramreported = static_cast<std::int64_t>(ms.dwtotalphys);
}

std::int32_t getnumlogicalproc() { return vtkern::logical_processors(); }

void vtsleep(std::int32_t waitmilliseconds) {
    // The pause works in whole seconds: 1499 ms becomes 1 and 1500 ms becomes 2. Anything that
    // rounds to 0 or less still waits one second.
    auto secs = static_cast<std::int32_t>(std::lround(static_cast<double>(waitmilliseconds) / 1000.0));
    if (secs <= 0) secs = 1;
    vtkern::pause_seconds(secs);
}

void vtgetenvwin32(std::string_view envtoget, std::string& envvalue, std::int32_t& lenenvvalue, bool& foundok,
                   std::size_t field_width) {
    std::string_view n = vt::trim_right(envtoget);
    if (n.empty()) n = envtoget.substr(0, envtoget.empty() ? 0 : 1);
    auto v = vtkern::get_env(std::string(n));
    // Unset and empty are not told apart: both give one blank, length 1 and foundok true. foundok
    // turns false only for a value longer than field_width, which comes back as a question mark
    // and not cut.
    if (!v || v->empty()) {
        envvalue = " ";
        lenenvvalue = 1;
        foundok = true;
    } else if (v->size() <= field_width) {
        envvalue = *v;
        lenenvvalue = static_cast<std::int32_t>(v->size());
        foundok = true;
    } else {
        envvalue = "?";
        lenenvvalue = 1;
        foundok = false;
    }
}

std::int32_t vtlaunchjob(const std::vector<std::string>& command, std::string_view workdir, std::int32_t visibility,
                         std::int64_t& threadhandle, std::int64_t& processhandle, std::string_view stderrfile) {
    (void)visibility;
    threadhandle = 0;
    processhandle = 0;
    std::string msg;
    std::int64_t pid = vtfs::spawn(command, std::string(vt::trim(workdir)), msg, std::string(vt::trim(stderrfile)));
    // After a failed start the handles stay 0 and the text in msg is not passed on. On success
    // both carry the same process id, of which vtisjobdone reads just processhandle.
    if (pid <= 0) return -1;
    threadhandle = pid;
    processhandle = pid;
    return 0;
}

std::int32_t vtisjobdone(std::int64_t threadhandle, std::int64_t processhandle, std::int32_t waitms,
                         std::int32_t& exitcode, std::string& errmes) {
    (void)threadhandle;
    exitcode = 0;
    std::string msg;
    int code = 0;
    int r = vtfs::wait_process_for(processhandle, waitms, code, msg);
    if (r < 0) {
        errmes = "E-Unknown job";
        return -1;
    }
    // exitcode has a meaning only with a result of 1; any other non-negative result is passed
    // through with exitcode still 0.
    if (r == 1) exitcode = code;
    return r;
}

void winexecwait(std::string_view filename, std::string_view workdir, std::int32_t visibility) {
    (void)filename;
    (void)workdir;
    (void)visibility;
}

void ic_filename(std::string_view fname) { (void)fname; }

}  // namespace vtjobs

void vtwopsys(std::string& opsystem, std::string& errmes) {
    (void)errmes;
    opsystem = "unix";
}

void vtgetenv(std::string_view envtoget, std::string& env, std::int32_t& lenv, std::string& errmes) {
    (void)errmes;
    constexpr std::size_t env_buffer = 5120;
    std::string_view n = vt::trim_right(envtoget);
    if (n.empty()) n = envtoget.substr(0, envtoget.empty() ? 0 : 1);
    // Trailing blanks are cut before the test below, so a value of blanks only counts as unset and
    // gives lenv -1. The outer std::string copies the text while the temporary from value_or still
    // exists.
    std::string value = std::string(vt::trim_right(vtkern::get_env(std::string(n)).value_or("")));
    if (value.empty()) {
        env.clear();
        lenv = -1;
        return;
    }
    // Two characters are reserved out of the 5120, so 5118 is the longest value accepted.
    if (value.size() + 2 > env_buffer) {
        termination::error_stop("VTGETENV", "E-ENV2 too short", termination::prog_err_id);
        return;
    }
    env = value;
    lenv = static_cast<std::int32_t>(value.size());
}

std::int32_t vtsyst(const std::vector<std::string>& command, std::string& errmes) {
    std::string msg;
    std::int64_t pid = vtfs::spawn(command, "", msg);
    if (pid <= 0) {
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, str(" %% Unable to start program \""),
                               str(command.empty() ? std::string() : command[0]), str("\": "), str(msg));
        errmes = "E-Unable to start program";
        return -1;
    }
    int code = 0;
    // A failed wait gives the same -1 and error text as a failed start, but writes no line to the
    // terminal.
    if (vtfs::wait_process(pid, code, msg) != 1) {
        errmes = "E-Unable to start program";
        return -1;
    }
    // A non-zero code sets errmes and is also returned as it is; after code 0 errmes keeps its
    // earlier content.
    if (code != 0) errmes = "E-Program ended with an error";
    return code;
}

void vtmkdir(std::string_view directoryname, std::string& errmes) {
    std::string_view n = vt::trim_right(directoryname);
    std::string msg;
    std::error_code ec;
    // Constructed before the existence test and alive until the return, so it spans the test, the
    // creation and the note.
    const run_claim::making noted;
    // symlink_status does not follow links, so a link whose target is gone counts as existing.
    // With ec passed, a failed query does not throw.
    const bool existed = !n.empty() && std::filesystem::exists(std::filesystem::symlink_status(std::string(n), ec));
    if (!n.empty() && !existed && vtfs::make_directories(std::string(n), msg)) {
        // Reached only when the directory was absent before and this call made it; one that
        // already existed goes on below and is not noted.
        run_claim::note_made(std::string(n));
        return;
    }
    if (n.empty() || !vtfs::make_directories(std::string(n), msg)) {
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, str(" %% Unable to make directory \""),
                               str(n), str("\": "), str(msg), str("."));
        errmes = "E-Unable to make directory";
    }
}

void vtscmp(std::string& errmes, std::string_view compiler_name) {
    (void)errmes;
    static constexpr std::pair<std::string_view, std::string_view> table[] = {
        {"LF90", "L9"}, {"LF95", "L5"}, {"IF32", "I3"}, {"IF64", "I6"}, {"IF64IT", "4I"},
        {"Unix", "UN"}, {"??", "??"},   {"GFUnix", "GU"}, {"GF32", "G3"}, {"GF64", "G6"},
    };
    const std::string_view name = vt::trim_right(compiler_name);
    for (const auto& [n, code] : table) {
        // Names must match exactly, case included, once trailing blanks are cut. GF64 has the code
        // G6, stored as G in flag 27 and 6 in flag 28.
        if (n == name) {
            vtrun::flag(27) = code[0];
            vtrun::flag(28) = code[1];
            return;
        }
    }
    termination::error_stop("VTSCMP", "E-Unknown compiler:" + vt::pad(compiler_name, 6), termination::prog_err_id);
}

void vtccver(std::string& compilerversionstring, std::string& errmes) {
    (void)errmes;
    compilerversionstring = " version 6.4.0 64 bit";
}

void vteopsys(std::string& errmes) {
    (void)errmes;
    vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str(" Operating System is "),
                           str(vt::trim_right(vtjobs::vtosversionwmic())));
}

void vtpncd(std::string& errmes) {
    namespace vb = vtbas1_variables;
    // Reset before the queries, so a failure leaves empty names marked unknown and not values from
    // an earlier call.
    vb::currentdirectory.clear();
    vb::currentdirectoryknown = false;
    vb::programfullpathname.clear();
    vb::programfullpathnameknown = false;

    std::string dir;
    bool found = false;
    vtjobs::vtgetcurrentdirectory(dir, found);
    if (found) {
        vb::currentdirectory = dir;
        vb::currentdirectoryknown = true;
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("\\\\n Current directory is: "),
                               str(vt::trim_right(dir)), str("\\\\n"));
    } else {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str("\\\\n Cannot find current directory.\\\\n"));
    }

    std::string path;
    bool fullok = false, relok = false;
    vtjobs::vtgetprogrampathname(path, fullok, relok);
    if (fullok) {
        vb::programfullpathname = path;
        vb::programfullpathnameknown = true;
    } else if (relok && vb::currentdirectoryknown) {
        std::string full;
        vtflpn(vb::currentdirectory, path, full, errmes);
        vb::programfullpathname = full;
        vb::programfullpathnameknown = true;
    } else {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str("\\\\n Cannot find full pathname of running EXE."));
        return;
    }
    vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str("\\\\n Full path name of running EXE is: "),
                           str(vt::trim_right(vb::programfullpathname)));
}

void vt_echo_omp_info(std::string& errmes) {
    (void)errmes;
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" BLAS library: OpenBlas"));
    int nthreads = 0;
    // The region only reports: the run time may give it fewer threads on a busy machine (the
    // threads of a team wait for each other, by default spinning), and the setting is restored
    // for the regions that compute.
    const int dynamic_before = omp_get_dynamic();
    omp_set_dynamic(1);
#pragma omp parallel default(none) shared(nthreads)
    {
        // every thread stores the same value; only thread 0 writes the line
        const int n = omp_get_max_threads();
#pragma omp atomic write
        // Threads of the team may store at the same time; the atomic write keeps that from being a
        // data race.
        nthreads = n;
        // The figure printed is the limit from omp_get_max_threads, not the size of this team:
        // with a limit of 8 and a team cut to 3, the line still says 8.
        if (omp_get_thread_num() == 0) {
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str(" OPENMP number of threads: "),
                                   m_str::str_from_int(n));
        }
    }
    (void)nthreads;
    // The run time would keep the team's threads waiting for a next region that may never come,
    // competing with the main thread for the processors; they are released here, and a later
    // region starts its threads again.
    omp_pause_resource_all(omp_pause_soft);
    omp_set_dynamic(dynamic_before);
}

void vt_echo_svn_rev() {
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str(" Vortane source corresponds to revision 662."));
}
