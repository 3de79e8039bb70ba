// Whether the second left-hand side kept on the pivot work file is valid; cleared by every
// write of the file and on the very first step under automatic accuracy, passed to a servant
// by its job file.
#pragma once

namespace kxpiv2lh2 {
inline bool piv2lh2valid = false;
inline void reset() { piv2lh2valid = false; }
}  // namespace kxpiv2lh2
