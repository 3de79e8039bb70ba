// Stand-in until the run files land: the servant state that the end of a run reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mslave {
inline bool isslave = false;
inline std::string thisslave_masterstopfile;  // full name of this servant's master-stop file
inline std::string thisslavefinishedfile;     // full name of this servant's finished file
// Base names of the servant's copies of the two auxiliary files ("servant-xs", "servant-xt").
inline std::string thisslavexsfile;
inline std::string thisslavextfile;
inline std::string thisslavelogfile;          // full name of this servant's log file
inline bool ismaster = false;                 // a master run with servants
inline std::int32_t numberslaves = 0;
inline std::int32_t maxnumberslaves = 0;
inline std::int32_t thisslavekmstsl = 0;       // this servant's calculation number
// Per multi-step calculation k (index k - 1): done by a servant, and that servant's work directory.
inline std::array<bool, 3> dokmstslbyslave{};
inline std::array<std::string, 3> slaveworkdir{};
// Per servant k (index k - 1): full names of its log file and of its stop file.
inline std::array<std::string, 3> slavelogfile{};
inline std::array<std::string, 3> slavestopfile{};
// A servant's own files, named by its master: its Solution file (without ".sl4"), the master's
// SLC information and the work files it shares.
inline std::string thisslaveoutputfile, thisslaveslcinfofile, thisslavepwkfile, thisslaveiwkfile, thisslavepnsfile,
    thisslaveensfile, thisslavesbtfile;
}  // namespace mslave

namespace mslave_methods {
// Removes the work directory of servant thiskmstsl (1..3): its files, then the directory when it
// is then empty. Failures are not reported to the caller.
void masterdeleteslaveworkfiles(std::int32_t thiskmstsl, std::string& errmes);
}  // namespace mslave_methods

// Writes errmes ("fatal") or "outrange" into the servant's master-stop file.
void kxcmsf(std::string_view reason, std::string& errmes);

namespace mslave {
// The master's Command-file name, which a servant reads from its job file.
inline std::string mastercmffile;
}  // namespace mslave
