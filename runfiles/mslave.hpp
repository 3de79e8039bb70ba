// Master and servant runs: the state of both sides (mslave), the names of every file of their
// protocol, the status files, the master's job launcher, wait and collection, and the servant's
// job, set, stop and output files.
//
// A master and its servants are separate processes of one program that share only files, one
// work directory per servant. Status files are written under a temporary name and renamed, so
// that a reader that finds one finds it complete.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mslave {

inline bool ismaster = false;  // this run hands multi-step calculations to servants
inline bool isslave = false;   // this run is a servant
inline std::int32_t numberslaves = 0;
inline std::int32_t maxnumberslaves = 0;
// Per multi-step calculation k (index k - 1).
inline std::array<bool, 3> dokmstslbyslave{};    // calculation k is done by a servant
inline std::array<bool, 3> doingkmstslbyslave{};  // a servant works on calculation k now
inline std::array<std::int32_t, 3> slavekmstsl{};
// The master asks the job service whether a servant's job has ended (debug switch 204 clears it).
inline bool masterusesvtisjobdone = true;
inline bool createslavestandarderrorfile = true;
inline std::string mastercmffile;  // the master's Command-file name, read by a servant from its job file

// Per-servant names of the master (index k - 1).
inline std::array<std::string, 3> slaveworkdir, slavejobinfofile, slavesetinfofile, slaveslcinfofile,
    slavetopsolfile, slaveoutputfile, slavelogfile, slavecmffile, slavexsfile, slavextfile, slaveswkfile,
    slavepwkfile, slavesbtfile, slavebcvfile, slaveiwkfile, slaveensfile, slavepnsfile, slavestopfile,
    masterstopfile, slavefinishedfile, slaverunningfile, slavestandarderrorfile;

// Short names of the servant copies of the work files (set by slaveshortnames).
inline std::string slaveswkshortname, slavepwkshortname, slavesbtshortname, slavebcvshortname, slaveiwkshortname,
    slaveensshortname, slavepnsshortname;
inline const std::string slavekxmnzworkshortname = "vtxxx.w5k";

// The fixed short names of the protocol.
inline constexpr std::string_view jobshort = "servant-job.ms0", setshort = "servant-set.ms0",
                                  slcshort = "servant-slc.ms0", topsolshort = "servant-topsol.ms0",
                                  outputshort = "servant-output", logshort = "servant-log.ms0",
                                  cmfshort = "servant-cmf.cmf", xsshort = "servant-xs", xtshort = "servant-xt",
                                  slavestopshort = "servant-stop", masterstopshort = "master-stop",
                                  finishedshort = "servant-finished.ms0", runningshort = "servant-running.ms0",
                                  stderrorshort = "servant-stderror.ms0";

// The servant's own state and names.
inline std::int32_t thisslavekmstsl = 0, thisslaveksint = 0, thisslaveksinta = 0;
inline std::string thisslaveworkdir, thisslavejobinfofile, thisslavesetinfofile, thisslaveslcinfofile,
    thisslavetopsolfile, thisslaveoutputfile, thisslavelogfile, thisslavecmffile, thisslavexsfile, thisslavextfile,
    thisslaveswkfile, thisslavepwkfile, thisslavesbtfile, thisslavebcvfile, thisslaveiwkfile, thisslaveensfile,
    thisslavepnsfile, thisslave_slavestopfile, thisslave_masterstopfile, thisslavefinishedfile,
    thisslaverunningfile;

// Everything above to its start state.
void reset();

}  // namespace mslave

namespace mslave_methods {

// Job handles of the servants (the process id in both), 0 until started.
inline std::array<std::int64_t, 3> slavethreadhandle{}, slaveprocesshandle{};

// The master's naming, after it has chosen the calculations servants do.
void masterslavefilenames(std::string_view caller, std::string_view solutionfilename, std::string& errmes);
void slaveshortnames(std::string& errmes);
// Servant thiskmstsl's names into the servant's own names.
void slavefilenames(std::int32_t thiskmstsl, std::string& errmes);
// The full name of servant kmstsl's updated-coefficient file for subinterval ksint.
void getservantucxfilename(std::int32_t kmstsl, std::int32_t ksint, std::string& filename, std::string& errmes);
void writeslaverunningfile(std::string& errmes);
void isslavejobrunning(std::int32_t thiskmstsl, bool& jobisrunning, std::string& errmes);
void vtisslavejobfinished(std::int32_t thiskmstsl, bool& jobisfinished, std::string& errmes);
// Empties servant thiskmstsl's work directory and removes it. Errors stay here.
void masterdeleteslaveworkfiles(std::int32_t thiskmstsl, std::string& errmes);

// A servant's own names from its work directory (the servant option), the running file and its
// line; the run's Command file becomes the servant's.
void servantsetup(std::int32_t kmstsl, std::string_view workdir, std::string& errmes);

// One-record status file: written as name + ".tmp", then renamed. False when it could not be
// created or renamed (nothing is left behind then).
bool write_status_file(const char* unitdesc, std::string_view name, std::string_view line, std::string& errmes);

// Whether a file of this name may lie in a servant's work directory.
bool is_protocol_file(std::string_view shortname);

// What the launcher writes into servant k's job file.
struct servant_job {
    std::int32_t ksinttodo = 1, ksintatouse = 1;
    double sidone = 0.0, silen = 1.0, sitot = 1.0;
    bool masterdopostsimpass1 = false;
    // The master's state that a continued servant starts from.
    bool mastercpdoac = false;  // the accurate run of a complementarity simulation is under way
    std::int32_t lhsnz1 = 0;    // nonzeros of the left-hand side
    std::int32_t mmnzmaster = 0, mmnz1master = 0, mmnz2master = 0;  // sizes of the nonzero arrays
    bool use48 = false;         // factorised with the MA48 routines
    bool piv2lh2valid = false;  // the saved pivots of the second left-hand side may be reused
    std::int32_t totrow = 0;    // rows of the cumulative solution columns (qrinc5::cumcol) sent
    // The columns sent in place of qrinc5::cumcol when not empty (totrow rows each, one after
    // the other): the first step of the servant's own calculation.
    std::vector<float> cumulative;
    // The master's SLC file, copied as the servant's (blank or missing: none).
    std::string slcfil;
};

// Servant k's job file, as its launcher writes it.
void write_servant_job_file(std::int32_t k, const servant_job& job, std::string& errmes);

// The master's job launcher, once per subinterval. The processes of the servants of an earlier
// subinterval are waited for first (masterendservants). For every calculation done by a servant:
// its work directory is made and must hold nothing but protocol files (stale ones are removed),
// all checked before any servant starts; then the directory is filled (job and set files, the SLC
// file and the work files, the Command file less its servants statement, copies of the auxiliary
// files) and `program` is started with the argument vector {program, "-servant<k>=<dir>"}, no
// shell, its standard error to the standard-error file. Every failure stops the run (15500).
void masterstartservants(std::string_view program, const std::array<servant_job, 3>& jobs, std::string& errmes);

// Seconds the master gives its working servants to obey a stop request when it ends, before it
// ends them.
inline std::int32_t stopgraceseconds = 10;
// Called by the end of a master's run: servants still working are told to stop, given
// stopgraceseconds, then ended; every started servant is waited for.
void masterendservants();

}  // namespace mslave_methods

// Master side.
void kxmsse(std::int32_t nmstsl, bool autac0, bool& mastermuststop, std::string& stopreason,
            std::string& masterjumpsto, bool& contsi, bool& rtsiok, std::string& errmes);
void kxmwsf(std::int32_t nmstsl, bool autac0, bool& repmastservelapsed, bool& mastermuststop,
            std::string& stopreason, std::string& masterjumpsto, bool& contsi, bool& rtsiok, std::string& errmes);
void kxrslo(std::int32_t thiskmstsl, std::int32_t ksint, std::int32_t numcp, std::string& errmes);

// Servant side.
struct kxrjsl_result {
    std::int32_t ksinttodo = 0, ksintatouse = 0;
    double sidone = 0.0, silen = 0.0, sitot = 0.0;
    std::int32_t lhsnz1 = 0, mmnzmaster = 0, mmnz1master = 0, mmnz2master = 0;
    bool use48 = false, mastercpdoac = false, masterdopostsimpass1 = false;
};
void kxrjsl(std::string_view action, std::int32_t totrow, kxrjsl_result& r, std::string& errmes);
void kxrssl(std::string& errmes);
void kxslst(bool& slavemuststop, std::string& errmes);
void kxwslo(std::int32_t numcp, std::string& errmes);
// Writes errmes ("fatal") or "outrange" into the servant's master-stop file.
void kxcmsf(std::string_view stopreason, std::string& errmes);

// Shared block kxpiv2lh2.
namespace kxpiv2lh2 {
inline bool piv2lh2valid = false;
}
