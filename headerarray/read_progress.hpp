// Progress of the array readers on this thread, for a caller that works on what has been read
// while the rest is still being read.
//
// While a watch is set on a thread, the readers of numbers that read many records at once
// straight into the caller's array (r1r1bd, r1i1bd and the other counted-record readers of
// sequential units; getrvn, getivn and the other matrix readers of header-array files, whose
// records of one shape fill the array in order) say after each batch of records they have taken
// how far into the array the values are final: every element before `end` holds what the file
// holds there, and no later read of the same array stores before it.
// Batches are then cut to about `batch_bytes`, so that the values are still in the cache when
// the watcher looks at them. Values read one record at a time are not reported: the watcher
// learns of them when the read returns.
#pragma once

#include <cstddef>

namespace read_progress {

struct watch {
    void (*filled)(void* context, const void* end) = nullptr;
    void* context = nullptr;
    std::size_t batch_bytes = std::size_t{1} << 20;
};

inline thread_local const watch* current = nullptr;

// Sets w on this thread for the scope's life (the one before comes back after it).
class scope {
public:
    explicit scope(const watch& w) : before_(current) { current = &w; }
    ~scope() { current = before_; }
    scope(const scope&) = delete;
    scope& operator=(const scope&) = delete;

private:
    const watch* before_;
};

// For the readers: the values before end are final.
inline void filled(const void* end) {
    if (current != nullptr && current->filled != nullptr) current->filled(current->context, end);
}

// For the readers: the most bytes of values a batch should hold, given the usual most.
inline std::size_t batch_bytes(std::size_t usual) {
    if (current == nullptr) return usual;
    return current->batch_bytes < usual ? (current->batch_bytes > 0 ? current->batch_bytes : 1) : usual;
}

}  // namespace read_progress
