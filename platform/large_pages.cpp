/*
 * Rounds a range inward to large-page boundaries for madvise, whose result is ignored.
 */
#include "platform/large_pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace vtkern {

void prefer_large_pages(void* data, std::size_t bytes) noexcept {
    constexpr std::uintptr_t page = large_page_bytes;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (start + page - 1) & ~(page - 1), to = (start + bytes) & ~(page - 1);
    // A range from 3 to 3.5 MiB gives from = 4 MiB and to = 2 MiB, whose unsigned difference would
    // wrap.
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace vtkern
