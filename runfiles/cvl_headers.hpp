// The header groups shared by the SLC, CVL and UDC files and the names of value headers.
#pragma once

#include <cstdint>
#include <string>

namespace cvl_headers {
// "VRNO": the version number 6.
void version_header(std::int32_t unit, std::string& errmes);
// The sets, subsets and element names of the run ("SZUB" .. "SSPS"); the element names up to the
// last element of a set whose names are known.
void set_headers(std::int32_t unit, std::string& errmes);
// The READ statements and the first ncsdo coefficients ("RDTX" .. "CSCL").
void directory_headers(std::int32_t unit, std::int32_t ncsdo, std::string& errmes);
// The header of the values of coefficient c: "(I4.4)" digits, or for updated values a letter and
// three digits. False when c has no header of that kind.
bool value_header(std::int32_t c, bool updated, std::string& header);
// The long name of the values of coefficient c (at most 70 characters).
std::string value_long_name(std::int32_t c, bool updated);
}  // namespace cvl_headers
