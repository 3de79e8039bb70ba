// Opening files: sequential and stream opens with retries, opens by file kind with conversion,
// header indexing and creation information, names asked at the terminal, direct-access opens,
// and the explanations of failed opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record_io.hpp"

// Why the last sequential open failed.
namespace oseq {
inline constexpr std::int32_t omess_none = 0;
inline constexpr std::int32_t omess_in_use = 1;
inline constexpr std::int32_t omess_cannot_delete = 2;
inline constexpr std::int32_t omess_cannot_write = 3;
inline constexpr std::int32_t omess_missing = 4;
inline constexpr std::int32_t omess_own_layout = 21;
inline constexpr std::int32_t omess_foreign_layout = 22;

inline std::int32_t omess = omess_none;
inline std::int32_t openiostat = 0;
inline bool openiostatset = false;
inline bool inqerr = false;
inline void reset() {
    omess = omess_none;
    openiostat = 0;
    openiostatset = false;
    inqerr = false;
}
}  // namespace oseq

// The converted copy opened in place of an old binary file.
namespace vtcvnm {
inline char convch = 'n';
inline std::string convnm;  // the name actually opened
inline std::string convor;  // the name the caller gave
inline void reset() {
    convch = 'n';
    convnm.clear();
    convor.clear();
}
}  // namespace vtcvnm

inline constexpr std::size_t open_name_width = 512;

// status: "old", "new", "wro", "nwk"; form: "formatted", "unformatted", "stream" (exact words,
// any letter case). Four tries, one second apart.
void opseq(std::int32_t unit, std::string_view fname, std::string_view status, std::string_view form,
           std::int32_t dsrecl, std::int32_t& acrecl, bool& openok, std::string& errmes);

// ftype: "header", "formatted", "unformatted", "print".
void opsfpn(std::int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            std::int32_t dsrecl, std::int32_t& acrecl, bool& openok, std::string& errmes);
void opflpn(std::int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            bool& openok, std::string& errmes);

// The name given (knownm) or asked at the terminal, with an optional suffix and default.
// usnam receives the name used (at most usnam_width characters), lusnam its length.
void opsfl(std::int32_t unit, bool knownm, std::string_view name, std::string_view status, std::string_view ftype,
           bool appsuf, std::string_view suffix, bool offdef, std::string_view defnm, std::int32_t dsrecl,
           std::int32_t& acrecl, std::string& usnam, std::int32_t& lusnam, bool ftfail, bool& openok,
           std::string& errmes, std::size_t usnam_width = open_name_width);
void opfile(std::int32_t unit, std::string_view status, std::string_view ftype, std::string& fname, bool& openok,
            std::string& errmes);
void opflps(std::int32_t unit, std::string_view status, std::string_view ftype, std::string_view namexs,
            std::string_view suffix, std::string& fname, bool& openok, std::string& errmes);

// Direct access: records of numc characters (formatted) or numc + 4 (numi + numr) bytes. Status
// "old" (read only), "new" (an existing file is deleted first) or "wro" (a file the run made
// itself, empty and exclusively, taken over for writing).
void opdpfn(std::int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            std::int32_t numc, std::int32_t numi, std::int32_t numr, bool& openok, std::string& errmes);
bool opdir(std::int32_t unit, std::string_view fname, std::string_view status, std::string_view form,
           std::int32_t numc, std::int32_t numi, std::int32_t numr, std::string& errmes);

// The explanation of a new file that cannot be made, as a failed open of status new gives it,
// for the reason `omess` (omess_none or omess_cannot_write).
void explain_new_file_failure(std::string_view name, std::int32_t omess, std::string& errmes);

// Marks the unit as a header-array file when the file says it is one.
void setishaifmaybe(std::int32_t thisunit, std::string_view thisfilename, std::string& errmes);

// Explanation of an open refused for lack of file handles (one compiler only).
void opnofh(std::string_view fname, std::int32_t flen, std::int32_t iostat, std::string& errmes);

namespace open_seam {
// The open call used by the open routines; tests replace it to script refusals.
using open_function = int (*)(std::int32_t unit, const std::string& name, const vtio::OpenOptions& opts,
                              std::string& msg);
void set_open_function(open_function f);  // nullptr restores the real open
}  // namespace open_seam
