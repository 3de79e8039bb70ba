// Operating-system services seen by the library: family name, program path, current directory,
// existence tests, memory, processors, pauses, environment, directories, started programs, and
// the start-up echoes. Nothing here goes through a shell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vtjobs {

// Memory figures in bytes (page file = swap here).
struct t_memorystatus {
    std::uint32_t dwlength = 0;
    std::uint32_t dwmemoryload = 0;
    std::uint64_t dwtotalphys = 0;
    std::uint64_t dwavailphys = 0;
    std::uint64_t dwtotalpagefile = 0;
    std::uint64_t dwavailpagefile = 0;
    std::uint64_t dwtotalvirtual = 0;
    std::uint64_t dwavailvirtual = 0;
};

inline constexpr std::size_t caption_width = 128;
inline constexpr std::string_view caption_fallback = "Unknwon/ Error retrieving info";

// Caption of the operating system (at most 128 characters), from the system's own release
// information; the fallback text when none can be read.
std::string vtosversionwmic();

// Full path of the running program; a path longer than `field_width` counts as not found.
void vtgetprogrampathname(std::string& thisprogrampathname, bool& fullnamefoundok, bool& relativenamefoundok,
                          std::size_t field_width = 512);
void vtgetcurrentdirectory(std::string& currentdirectoryname, bool& foundok);

// Existence of a file (not a directory) or of a directory; knowresult is always true.
void vtfileexists(std::string_view thisfile, bool& knowresult, bool& fileexists, std::string& errmes);
void vtdirexists(std::string_view thisdir, bool& knowresult, bool& direxists, std::string& errmes);

// Total physical memory in bytes (8-byte, so that large memories are reported in full).
void vtgetphysicalram(std::int64_t& physicalramreported);
void mem_stat(t_memorystatus& memorystatus);
std::int32_t getnumlogicalproc();

// Pause of waitmilliseconds rounded to whole seconds, at least one second.
void vtsleep(std::int32_t waitmilliseconds);

// Environment value: a blank value gives length 1 and foundok true; a value longer than
// field_width gives "?" and foundok false.
void vtgetenvwin32(std::string_view envtoget, std::string& envvalue, std::int32_t& lenenvvalue, bool& foundok,
                   std::size_t field_width = 512);

// Starts a program in the background (argument vector, no shell), in workdir when not blank, its
// standard error to stderrfile when not blank. Returns 0 and the process id in processhandle
// (threadhandle receives the same id), or -1.
std::int32_t vtlaunchjob(const std::vector<std::string>& command, std::string_view workdir, std::int32_t visibility,
                         std::int64_t& threadhandle, std::int64_t& processhandle, std::string_view stderrfile = {});

// 1 when the job has ended (exitcode: its exit code), 0 while it runs (after waiting up to
// waitms milliseconds for its end), -1 for an unknown job (errmes set).
std::int32_t vtisjobdone(std::int64_t threadhandle, std::int64_t processhandle, std::int32_t waitms,
                         std::int32_t& exitcode, std::string& errmes);

void winexecwait(std::string_view filename, std::string_view workdir, std::int32_t visibility);

// Hook called with every file name before it is opened, copied or converted.
void ic_filename(std::string_view fname);

}  // namespace vtjobs

// Operating-system family: "unix".
void vtwopsys(std::string& opsystem, std::string& errmes);

// Environment value and its length; an unset or blank variable gives "" and length -1.
void vtgetenv(std::string_view envtoget, std::string& env, std::int32_t& lenv, std::string& errmes);

// Runs a program with its arguments (no shell) and waits for it. Returns its exit code, or -1
// when it could not be started; a failure leaves an E text in errmes.
std::int32_t vtsyst(const std::vector<std::string>& command, std::string& errmes);

// Makes a directory (and missing parents). A failure is reported and leaves an E text.
void vtmkdir(std::string_view directoryname, std::string& errmes);

// Compiler version text.
void vtccver(std::string& compilerversionstring, std::string& errmes);

// Start-up echoes.
void vteopsys(std::string& errmes);
void vtpncd(std::string& errmes);
void vt_echo_omp_info(std::string& errmes);
void vt_echo_svn_rev();

// Compiler of this build, stored as its two-letter code in the run-control flags 27-28.
inline constexpr std::string_view vt_compiler_name = "GFUnix";
void vtscmp(std::string& errmes, std::string_view compiler_name = vt_compiler_name);
