// The extra statements of the command file: the driver that finds and checks them, the Extra
// statements file that hands the accepted ones to the main program, and the per-kind drivers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// Kind codes of the records of the Extra statements file.
namespace extra_kinds {
inline constexpr std::string_view set = "st";
inline constexpr std::string_view subset = "ss";
inline constexpr std::string_view write = "wr";
inline constexpr std::string_view display = "ds";
inline constexpr std::string_view transfer = "tr";
inline constexpr std::string_view read = "rd";
inline constexpr std::string_view done = "dn";
inline constexpr std::size_t record_bytes = 10;  // four blanks, the kind, a 4-byte igno
}  // namespace extra_kinds

// Checks every extra statement of the store, adds their rows to the model tables and writes
// the Extra statements file (left open and rewound on exsun). Stops the run, after the last
// statement, when any had an error.
void kxpeac(std::int32_t& exsun, bool& exsop, bool& exsuse, bool allexs, std::int32_t mmcm,
            const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
            std::int32_t mmcmch, const vt::array1<char>& cmch, bool extras, std::int32_t el2un, std::string& errmes);

// Opens the Extra statements file (unformatted) and the Information file (formatted), both new.
void kxpebg(std::int32_t& exsun, bool& exsop, std::int32_t infun, bool& infop, std::string& errmes);
// Deletes the Information file; stops when an extra statement had an error; else ends the Extra
// statements file with "dn" (when a record was written) and rewinds it.
void kxpend(std::int32_t exsun, bool exsuse, std::int32_t infun, bool& infop, std::string& errmes);

// FILE driver: parses the statement and finishes the new file row.
void kxpefl(std::int32_t mmcm, const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen,
            std::int32_t cmdnum, std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t cmchen, bool extras,
            std::string& errmes);

// SUBSET driver: parses the statement, finishes the new subset row and writes its "ss" record.
void kxpess(std::int32_t exsun, bool& exsuse, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
            const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, std::string& errmes);
// SET driver: parses the statement, finishes the new set row and the groups of the subsets it
// implies, and writes "st" then one "ss" per implied subset.
void kxpest(std::int32_t exsun, bool& exsuse, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
            const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, std::string& errmes);

// TRANSFER driver: parses the statement, refuses a transfer to an updated file on which nothing
// is updated, and writes its "tr" record.
void kxpetr(std::int32_t exsun, bool& exsuse, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
            const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, std::string& errmes);

// WRITE and DISPLAY driver (igtype "wr" or "ds"): parses the statement, fills the new row, moves
// the statement's group behind the groups of the sets and subsets it added and writes their
// records, then its own. mmel1, stel1: the caller's one-entry element list.
void kxpe3t(std::string_view caller, std::string_view igtype, std::int32_t exsun, std::int32_t mmel1,
            vt::array1<std::string>& stel1, bool& exsuse, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
            const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, std::string& errmes);

// The index names met in the extra statements of this run.
namespace kxpeac_indices {
inline constexpr std::int32_t mmnin = 500;
inline std::int32_t numin = 0;
inline vt::array1<std::string> innam;
inline void reset() {
    numin = 0;
    innam.assign(mmnin, std::string());
}
}  // namespace kxpeac_indices

// One record of the Extra statements file; a failed write stops the run (class 23600).
void write_extra_record(std::int32_t exsun, std::string_view kind, std::int32_t igno, std::string_view caller,
                        std::string& errmes);
// Reads the next record: kind and igno. Returns the record layer's status (0, -1 at the end of
// the file, positive on an error); a record of another length is refused.
int read_extra_record(std::int32_t exsun, std::string& kind, std::int32_t& igno, std::string& msg);
