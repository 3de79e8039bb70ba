// Shared work arrays that routines borrow instead of declaring their own: one character, one
// integer and one real array, each allocated and released through its own pair of routines.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/vt_array1.hpp"

namespace vtcwk {
inline vt::array1<std::string> cwork;  // lines of 1024 characters
inline bool cwork_allocated = false;
inline std::int32_t dcwork = 0;
void vtacw(std::int32_t n1, std::string& errmes);
void vtdcw(std::string& errmes);
}  // namespace vtcwk

namespace vtiwk {
inline vt::array1<std::int32_t> iwork;
inline bool iwork_allocated = false;
inline std::int32_t diwork = 0;
void vtaiw(std::int32_t n1, std::string& errmes);
void vtdiw(std::string& errmes);
}  // namespace vtiwk

namespace vtrwk {
inline vt::array1<float> rwork;
inline bool rwork_allocated = false;
inline std::int64_t drwork = 0;
void vtarw(std::int32_t n1, std::string& errmes);
void vtarwi8(std::int64_t n1, std::string& errmes);
void vtdrw(std::string& errmes);
}  // namespace vtrwk

// Releases all three (start of a run, test fixtures).
void reset_work_arrays();
