// Advice to the system that a range of memory be backed by large pages (2 MiB) where it gives
// them on request: storage of millions of elements then takes a fault per large page instead of
// one per 4 KiB page. The advice changes no value, and a system that refuses it keeps small pages.
#pragma once

#include <cstddef>

namespace vtkern {

inline constexpr std::size_t large_page_bytes = std::size_t{2} << 20;

// Advises the whole large pages that lie inside [data, data + bytes); a range holding none is
// left alone. Best done before the first touch of the range.
void prefer_large_pages(void* data, std::size_t bytes) noexcept;

}  // namespace vtkern
