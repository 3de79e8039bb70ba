// Error classes of the fatal stop and the exit codes of a run.
#pragma once

#include <cstdint>

namespace termination {

inline constexpr std::int32_t prog_err_id = 15300;           // internal (program) error
inline constexpr std::int32_t user_err_id = 15500;           // user error
inline constexpr std::int32_t inp_non_recov_err_id = 17000;  // bad input
inline constexpr std::int32_t int_write_err_id = 23200;      // internal write failed
inline constexpr std::int32_t end_in_read_err_id = 23500;    // end of file in a read
inline constexpr std::int32_t write_err_id = 23600;          // write failed
inline constexpr std::int32_t read_err_id = 23700;           // read failed
inline constexpr std::int32_t alloc_err_id = 24200;          // allocation failed
inline constexpr std::int32_t dealloc_err_id = 24300;        // release of storage failed

// Exit codes of a run.
inline constexpr int exit_ok = 0;
inline constexpr int exit_error = 1;
inline constexpr int exit_error2 = 2;
inline constexpr int exit_internal = 4;

}  // namespace termination
