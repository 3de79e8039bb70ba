// Creation information (which program and release made a file, and when) in each kind of file,
// the release text, and the 40-character model date stamps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t crei_field_width = 70;
inline constexpr std::size_t crei_record_len = 214;      // 4 blanks and three fields
inline constexpr std::size_t crei_old_record_len = 144;  // 4 blanks and two fields
inline constexpr std::size_t tmdate_width = 40;

// Writes the creation information at the current position of the file on unit; ftype
// "header", "formatted", "unformatted" or "print".
void wrcref(std::int32_t unit, std::string_view prognv, std::string_view ftype, std::string& errmes);

// Reads the creation information of the old file on inun and, with write, echoes it (mode u on
// outun). A formatted or unformatted file is left after it, or rewound when it has none.
void rcrepw(std::int32_t inun, std::string_view ftype, bool write, std::int32_t outun, std::string& errmes);

// The release text, cut to width characters.
void relinf(std::string& releas, std::string& errmes, std::size_t width = crei_field_width);

// Model date stamps. filtyp "unformatted" (a header-array file) or "formatted"; tmdate must be
// 40 characters wide (for rdtmdt: its size on entry is the field width).
void wrtmdt(std::int32_t outun, std::string_view filtyp, std::string_view tmdate, std::string_view header,
            std::string_view lname, std::string& errmes);
void rdtmdt(std::int32_t rdunit, std::string_view filtyp, std::string_view header, bool& found, std::string& tmdate,
            std::string& lname, std::string& errmes);
