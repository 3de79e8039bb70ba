// Stand-in for the expression subsystem's processor time per action, until that subsystem
// lands: the start and end of one timed action and the report of the longest times of a kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The start of one timed action ("fm" for a formula): start receives the processor time.
void kxicpu1act(std::string_view kind, float& start, std::string& errmes);
// The end of one timed action: keeps the longest times of each kind; with igno < 0 writes the
// report of the longest times of that kind and forgets them.
void kxcpu1act(std::string_view kind, float start, std::int32_t igno, std::int32_t vcno, std::string& errmes);

namespace cpu_per_action {
void reset();
}  // namespace cpu_per_action
