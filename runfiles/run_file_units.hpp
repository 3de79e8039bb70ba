// Services around the run's files: clearing the open flags, checking an actual-name index pair,
// the root of the scratch directory, and the refusal of a display file that is a data file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "modeltables/table_alloc.hpp"
#include "platform/file_identity.hpp"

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
// How the run compares the names of its files (file_identity::same_file): two names are one file
// when they are the same text (letter case as the system compares names when `case_sensitive`),
// lead to one existing file (device and inode: hard and symbolic links too), or lead to one place
// as the system resolves them (names of files not there yet). Trailing blanks are padding; blank
// names never match.
constexpr file_identity::name_rule rule(bool case_sensitive) {
    return {file_identity::by_name::same_place,
            case_sensitive ? file_identity::letter_case::exact : file_identity::letter_case::ignored,
            file_identity::trailing_blanks::padding};
}
}  // namespace run_file_names
