// Storage for the many small, growing lists of the analyse phase (the active rows and columns
// and their indexes): blocks in size classes carved from large chunks, freed blocks kept on a
// list per class. The chunks stay from one analysis to the next, so a repeated analysis neither
// asks the system for memory nor touches new pages, until release() gives them back. Also the
// allocator of the analysis's large arrays, in large pages.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "platform/large_pages.hpp"

namespace sparselu {

class block_pool {
  public:
    block_pool() = default;
    block_pool(const block_pool&) = delete;
    block_pool& operator=(const block_pool&) = delete;

    void* allocate(std::size_t bytes) {
        const unsigned c = class_of(bytes);
        if (void* p = free_[c]) {
            free_[c] = *static_cast<void**>(p);
            ++live_;
            return p;
        }
        const std::size_t size = class_size(c);
        if (chunk_ >= chunks_.size() || used_ + size > chunks_[chunk_].size) next_chunk(size);
        void* p = chunks_[chunk_].data.get() + used_;
        used_ += size;
        ++live_;
        return p;
    }
    void deallocate(void* p, std::size_t bytes) noexcept {
        const unsigned c = class_of(bytes);
        *static_cast<void**>(p) = free_[c];
        free_[c] = p;
        --live_;
    }
    // Starts carving from the first chunk again; only when no block is in use.
    void reset() noexcept {
        if (live_ != 0) return;
        for (auto& f : free_) f = nullptr;
        chunk_ = 0;
        used_ = 0;
    }
    // Gives every chunk back to the system; only when no block is in use.
    void release() noexcept {
        if (live_ != 0) return;
        reset();
        chunks_.clear();
        chunks_.shrink_to_fit();
    }
    std::size_t live_blocks() const noexcept { return live_; }
    std::size_t reserved_bytes() const noexcept {
        std::size_t s = 0;
        for (const auto& c : chunks_) s += c.size;
        return s;
    }

    // Classes of two sizes per power of two (3·2^(k-2) and 2^k bytes), from 16 bytes up.
    static unsigned class_of(std::size_t bytes) noexcept {
        if (bytes < min_block) bytes = min_block;
        const unsigned k = static_cast<unsigned>(std::bit_width(bytes - 1));
        return 2 * k + (bytes <= (std::size_t{3} << (k - 2)) ? 0u : 1u);
    }
    static std::size_t class_size(unsigned c) noexcept {
        const unsigned k = c / 2;
        return c % 2 == 0 ? std::size_t{3} << (k - 2) : std::size_t{1} << k;
    }

  private:
    static constexpr std::size_t min_block = 16;
    static constexpr std::size_t chunk_bytes = std::size_t{8} << 20;
    static constexpr std::size_t large_page = vtkern::large_page_bytes;
    struct chunk_free {
        void operator()(std::byte* p) const noexcept { std::free(p); }
    };
    struct chunk {
        std::unique_ptr<std::byte[], chunk_free> data;
        std::size_t size = 0;
    };
    // The next kept chunk that holds a block of this size, or a new one at the end.
    void next_chunk(std::size_t size) {
        used_ = 0;
        for (++chunk_; chunk_ < chunks_.size(); ++chunk_)
            if (chunks_[chunk_].size >= size) return;
        // Whole large pages (2 MiB), asked for as such where the system gives them on request:
        // the first analysis then takes a fault per large page instead of one per 4 KiB.
        const std::size_t bytes = (std::max(size, chunk_bytes) + large_page - 1) & ~(large_page - 1);
        std::unique_ptr<std::byte[], chunk_free> data(
            static_cast<std::byte*>(std::aligned_alloc(large_page, bytes)));
        if (!data) throw std::bad_alloc();
        vtkern::prefer_large_pages(data.get(), bytes);
        chunks_.push_back({std::move(data), bytes});
        chunk_ = chunks_.size() - 1;
    }

    std::vector<chunk> chunks_;
    std::size_t chunk_ = 0, used_ = 0, live_ = 0;
    void* free_[2 * 64 + 2] = {};
};

// An allocator drawing from one pool per thread (the analysis runs on one thread at a time).
inline block_pool& analysis_pool() {
    thread_local block_pool pool;
    return pool;
}

template <class T>
struct pool_allocator {
    using value_type = T;
    pool_allocator() noexcept = default;
    template <class U>
    pool_allocator(const pool_allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(analysis_pool().allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { analysis_pool().deallocate(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const pool_allocator<U>&) const noexcept {
        return true;
    }
};

// An allocator for the large arrays of the analysis: a request of a large page (2 MiB) or more
// gets whole large pages, advised as such before their first use, so that fresh storage is
// brought in by a fault per large page instead of one per 4 KiB; smaller requests go to the
// ordinary heap.
template <class T>
struct large_page_allocator {
    using value_type = T;
    large_page_allocator() noexcept = default;
    template <class U>
    large_page_allocator(const large_page_allocator<U>&) noexcept {}
    static bool in_large_pages(std::size_t n) noexcept { return n >= vtkern::large_page_bytes / sizeof(T); }
    T* allocate(std::size_t n) {
        if (!in_large_pages(n)) return std::allocator<T>().allocate(n);
        constexpr std::size_t page = vtkern::large_page_bytes;
        if (n > (std::numeric_limits<std::size_t>::max() - page) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = (n * sizeof(T) + page - 1) & ~(page - 1);
        void* p = std::aligned_alloc(page, bytes);
        if (!p) throw std::bad_alloc();
        vtkern::prefer_large_pages(p, bytes);
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (in_large_pages(n))
            std::free(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const large_page_allocator<U>&) const noexcept {
        return true;
    }
};

// A growable array of the analysis kept from call to call (see large_page_allocator).
template <class T>
using large_vector = std::vector<T, large_page_allocator<T>>;

}  // namespace sparselu
