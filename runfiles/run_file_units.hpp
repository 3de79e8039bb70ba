// Services around the run's files: clearing the open flags, checking an actual-name index pair,
// the root of the scratch directory, and the refusal of a display file that is a data file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "modeltables/table_alloc.hpp"

// Clears every open and keep flag of kxlg1; the units of kxun1 are left as they are.
void kxipfl();

// Returns only when afn(arg1, arg2) exists (1 <= arg1 <= mmnfl, 1 <= arg2 <= 9) and is not
// blank; otherwise stops the run (routine "KXCFN", internal error).
void kxcfn(std::int32_t mmnfl, const vt_tables::column2<std::string>& afn, std::int32_t arg1, std::int32_t arg2,
           std::string& errmes);

// Root of the scratch directory from the Command-file name: the name up to the first "." of
// its last path component, followed by "-xxvtxxx". Without a Command file nothing changes.
void kxfindscrdir(std::string& errmes);

// Stops the run (routine "KXNTDS", user error) when the display file is one of the data files,
// by name or because both names lead to the same file.
void kxntds(std::int32_t mmnfl, std::int32_t numfl, const vt_tables::column2<std::string>& afn,
            const vt_tables::column<std::string>& fllnam, const vt_tables::column<std::string>& fltyp, bool dspop,
            std::string_view dspfil, std::int32_t ldspf, std::string& errmes);

namespace run_file_names {
// Whether file names are compared with letter case (the system facts decide).
bool case_sensitive_names(std::string& errmes);
// Whether two file names stand for one file: the same text (letter case as the system
// compares names), the same existing file (device and inode: hard links too), or the same
// name as the system resolves it (the real path of the folder and the last component, so that
// ".." after a link is the kernel's). Blank names never match.
bool same_file(std::string_view a, std::string_view b, bool case_sensitive);
}  // namespace run_file_names
