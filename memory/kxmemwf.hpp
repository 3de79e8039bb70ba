// Memory accounting: the allocated coefficient memory of the memory report and the sharing flags.
#pragma once

namespace kxmemwf {

inline float coeffmemalloc = 0.0f;
inline float updatedcoeffmemalloc = 0.0f;
inline bool nzshm = false;
inline bool csshm = false;
inline bool vcshm = false;
inline bool udcshm = false;

inline void reset() {
    coeffmemalloc = 0.0f;
    updatedcoeffmemalloc = 0.0f;
    nzshm = csshm = vcshm = udcshm = false;
}

}  // namespace kxmemwf
