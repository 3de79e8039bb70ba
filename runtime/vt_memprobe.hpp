// The memory probe (how much memory the process can still obtain), the megabyte figure as text,
// and the array-size limit of the build.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Probes, returns the estimate in megabytes and writes the report line ending with text.
void vthmem(std::string_view text, float& rmbyte, std::string& errmes);
// A 4-byte real into the field chr (its size is the width W) with ndec decimals in W-1 positions.
void rtoch(float real, std::int32_t ndec, std::string& chr, std::string& errmes);
void vttoobigtoa(std::int64_t totalsizebytes, std::string_view datatp1, bool& sizetoobig,
                 std::int64_t& maxsizeallowed, std::string& errmes);

namespace vtmemprobe {

// One trial of the probe: whether `elements` 4-byte elements (four arrays of elements/4) could
// be had. The arrays of a failed trial may stay held until the next trial or release().
struct Trials {
    std::function<bool(std::int64_t elements)> attempt;
    std::function<void()> release;
};

// The growing and bisecting search; returns the largest number of elements obtained.
std::int64_t probe_elements(const Trials& trials);

// Bytes the process can still obtain for real: available physical memory and free swap, within
// the limit of its memory control group when it has one. 0 when unknown.
std::uint64_t obtainable_bytes();

}  // namespace vtmemprobe
