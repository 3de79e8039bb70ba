// State of the statement parser shared by the reader, the error reports, the parsers and the
// extra-statement driver: reader position, error counts and flags, unit numbers, mode flags.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kdsdec {

inline constexpr std::size_t line_width = 255;   // model-input line and every parser's token field
inline constexpr char comment_mark = '!';
inline constexpr char end_mark = ';';
inline constexpr char error_mark = '?';
inline constexpr char information_mark = '#';
inline constexpr char qualifier_mark = '/';
inline constexpr char quote_mark = '"';
inline constexpr const char* warning_prefix = "%%WARNING.  ";

// Reader position: in extra statements rdcpos is an absolute position in the command-file
// store; in model input a column of rdlin.
inline std::int32_t rdlno = 0;
inline std::string rdlin;
inline std::int32_t rdlen = 0;
inline std::int32_t rdcpos = 0;
// The saved position (kdssrp / kdsrrp).
inline std::int32_t stlno = 0;
inline std::string stlin;
inline std::int32_t stlen = 0;
inline std::int32_t stcpos = 0;
inline bool stok = false;

inline std::int32_t nsyer = 0;  // syntax errors reported
inline std::int32_t nsmer = 0;  // semantic errors reported
inline bool vtok = true;        // no error in the current statement
inline bool vtsyok = true;      // no syntax error so far

inline char dfpostsim = 'n';       // mark given to new statements ('y' inside POSTSIM (BEGIN))
inline char currentpostsim = 'n';  // the statement being parsed is a post-simulation one
inline bool rqszub = false;

inline void reset() {
    rdlno = 0;
    rdlin.clear();
    rdlen = 0;
    rdcpos = 0;
    stlno = 0;
    stlin.clear();
    stlen = 0;
    stcpos = 0;
    stok = false;
    nsyer = 0;
    nsmer = 0;
    vtok = true;
    vtsyok = true;
    dfpostsim = 'n';
    currentpostsim = 'n';
    rqszub = false;
}

}  // namespace kdsdec

// Parser flags: semantic checking on, and no error in any extra statement so far.
namespace kdpflags {
inline bool semchk = true;
inline bool semok = true;
inline bool ecalin = false;                   // echo every line read (model compiler)
inline std::array<bool, 401> kddbug{};        // model compiler's debug switches 1..400
inline void reset() {
    semchk = true;
    semok = true;
    ecalin = false;
    kddbug.fill(false);
}
}  // namespace kdpflags

// Units of the statement parser: the Information file, the element file, the token file, the
// coefficient-use store.
namespace kdunits {
inline std::int32_t infun = 0;
inline std::int32_t eltun = 0;
inline std::int32_t recun = 0;
inline std::int32_t cveun = 0;  // coefficient-use store (model compiler)
inline void reset() {
    cveun = 0;
    infun = 0;
    eltun = 0;
    recun = 0;
}
}  // namespace kdunits

// How statements are handled: as by the interpreting program, or as by generated code.
namespace qrl1 {
inline bool quorin = false;
inline bool kxprog = false;
inline void reset() {
    quorin = false;
    kxprog = false;
}
}  // namespace qrl1

// Number of SUBSET statements before the statement being checked.
namespace nssbfi {
inline std::int32_t nssbefig = 0;
inline void reset() { nssbefig = 0; }
}  // namespace nssbfi
