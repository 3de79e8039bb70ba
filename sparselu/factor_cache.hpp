// The factors of diagonal blocks that the analysis computed itself (its trial factorization
// chose their pivots), kept with every input of that block factorization. The factorize driver
// takes them, once, for a block whose inputs are exactly these instead of computing them again,
// so the same inputs give the same factors bit for bit; it gives their storage back as it takes
// them. They are the trial's: its pivot rule is not
// ma50bg's own, which on the same recommended rows may take other pivots.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace lu_factor_cache {

// Leaves the elements of a resized array unset: the trial factorization is given room for the
// largest factors it may reach and writes only what it uses, so the pages it never reaches are
// never touched.
template <class T>
struct uninitialized_allocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = uninitialized_allocator<U>;
    };
    uninitialized_allocator() noexcept = default;
    template <class U>
    uninitialized_allocator(const uninitialized_allocator<U>&) noexcept {}
    // Taken zeroed: a position a factorization keeps as working space and never writes reads as
    // 0, not as whatever the heap held before (the factors' row numbers are written to the LU
    // file whole). A large block comes from untouched zero pages, so nothing is touched that the
    // factorization does not write.
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        void* p = std::calloc(n == 0 ? 1 : n, sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

struct block {
    bool valid = false;
    // The inputs of the block factorization (ma50bg JOB 1, rows recommended in order).
    std::int32_t m = 0, n = 0, ne = 0, np = 0;
    float cntl[4] = {};
    std::int32_t icntl[7] = {};
    std::vector<float> aa;
    std::vector<std::int32_t> irna, iptra;
    // Its outputs: the factor storage up to `used`, the column pointers, the row positions, the
    // statuses, and the storage the factorization needs (INFO(4)).
    std::vector<float, uninitialized_allocator<float>> fact;
    std::vector<std::int32_t, uninitialized_allocator<std::int32_t>> irnf;
    std::vector<std::int32_t> iptrl, iptru, ip;
    std::int32_t info[7] = {};
    float rinfo = 0.0f;
    std::int64_t used = 0, need = 0;
};

// Per thread, by block number from 0.
inline std::vector<block>& blocks() {
    thread_local std::vector<block> kept;
    return kept;
}

// The storage the last analysis on this thread planned for the factors of each of its blocks
// (by block number from 0): exactly what a block whose factors it kept takes (room()), its
// estimate for another, 0 for a triangular block; with the shape of that analysis (orders, number
// of blocks, entries in block order), by which the factorize driver knows the plan for its own.
struct storage_plan {
    std::int32_t m = 0, n = 0, nb = 0;
    std::int64_t newne = -1;
    std::vector<std::int64_t> need;
    bool matches(std::int32_t m2, std::int32_t n2, std::int32_t nb2, std::int64_t newne2) const {
        return m == m2 && n == n2 && nb == nb2 && newne == newne2 && static_cast<std::int64_t>(need.size()) == nb2;
    }
};

inline storage_plan& plan() {
    thread_local storage_plan p;
    return p;
}

inline void invalidate() {
    for (auto& b : blocks()) b.valid = false;
    plan() = storage_plan{};
}

inline void release() {
    std::vector<block>().swap(blocks());
    plan() = storage_plan{};
}

// Gives back the storage of kept block jb (from 0), taken by the factorize driver: its factors
// now stand in the nonzero storage, and a factorization of the same inputs again computes them.
inline void release(std::int32_t jb) {
    auto& kept = blocks();
    if (jb < 0 || static_cast<std::size_t>(jb) >= kept.size()) return;
    kept[static_cast<std::size_t>(jb)] = block{};
}

// Gives back the inputs of kept block jb (from 0) once the factorize driver has found them equal
// to its own and takes the factors: they would otherwise stand beside the factors while the
// storage grows to take them. The block no longer matches any inputs afterwards.
inline void release_inputs(std::int32_t jb) {
    auto& kept = blocks();
    if (jb < 0 || static_cast<std::size_t>(jb) >= kept.size()) return;
    block& b = kept[static_cast<std::size_t>(jb)];
    b.valid = false;
    std::vector<float>().swap(b.aa);
    std::vector<std::int32_t>().swap(b.irna);
    std::vector<std::int32_t>().swap(b.iptra);
}

template <class T>
bool same(const std::vector<T>& kept, const T* p, std::int64_t count) {
    return static_cast<std::int64_t>(kept.size()) == count &&
           (count == 0 || std::memcmp(kept.data(), p, static_cast<std::size_t>(count) * sizeof(T)) == 0);
}

// The storage a kept block needs behind the factors before it: what its factorization asked
// for, and at least what its factors take.
inline std::int64_t room(const block& b) { return b.need > b.used ? b.need : b.used; }

// The kept block jb (from 0) when every input matches (rows recommended in order: ip(i) = i),
// whatever room the caller has for it (see room()).
inline block* find(std::int32_t jb, std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t np,
                         const float* cntl, const std::int32_t* icntl, const float* aa, const std::int32_t* irna,
                         const std::int32_t* iptra, const std::int32_t* ip) {
    auto& kept = blocks();
    if (jb < 0 || static_cast<std::size_t>(jb) >= kept.size()) return nullptr;
    block& b = kept[jb];
    if (!b.valid || b.m != m || b.n != n || b.ne != ne || b.np != np) return nullptr;
    if (std::memcmp(b.cntl, cntl, sizeof b.cntl) != 0 || std::memcmp(b.icntl, icntl, sizeof b.icntl) != 0) return nullptr;
    for (std::int32_t i = 0; i < m; ++i)
        if (ip[i] != i + 1) return nullptr;
    if (!same(b.aa, aa, ne) || !same(b.irna, irna, ne) || !same(b.iptra, iptra, n)) return nullptr;
    return &b;
}

// Hands the system the whole pages inside a[0..count) (they read as zero afterwards), when they
// come to min_bytes or more: storage the caller holds as work space only, whose contents no one
// reads again before writing them.
template <class T>
void give_back(T* a, std::int64_t count, std::size_t min_bytes = 1) {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    if (count <= 0) return;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(a) + page - 1) & ~(page - 1);
    const std::uintptr_t upto = reinterpret_cast<std::uintptr_t>(a + count) & ~(page - 1);
    // Advice only: where the system refuses it the pages stay, and nothing else changes.
    if (upto > from && upto - from >= min_bytes) (void)::madvise(reinterpret_cast<void*>(from), upto - from, MADV_DONTNEED);
}

// Hands the system the whole pages of a's storage past its elements (up to its capacity), when
// they come to min_bytes or more. The trial is given room for the largest factors it may reach,
// in storage the heap may have had in use before, whose pages would otherwise stay with the kept
// factors: small blocks' rooms too add up (on the band of order 1e6, of many small blocks, to
// about 120 MB beside 177 MB of factors).
template <class V>
void give_back_spare(V& a, std::size_t min_bytes = 1) {
    give_back(a.data() + a.size(), static_cast<std::int64_t>(a.capacity() - a.size()), min_bytes);
}

// Leaves a holding its elements only: a spare room of 4 MiB or more gives its pages back in
// place; a smaller one goes with a copy of the elements into storage of their size, so that the
// heap keeps the room (warm) for the next block's trial instead of taking its pages in again at
// a fault a page (on the band of order 1e5, of 299 blocks, the faults cost 8 % of the analysis).
template <class V>
void fit_to_size(V& a) {
    constexpr std::size_t in_place_min = std::size_t{4} << 20;
    if ((a.capacity() - a.size()) * sizeof(typename V::value_type) >= in_place_min)
        give_back_spare(a);
    else
        a.shrink_to_fit();
}

// Moves count elements of a down from a[from] to a[to] (to < from, the ranges may overlap), as a
// loop from the first element would, and hands the system the pages of the source the copy has
// passed that lie wholly past the destination's end (they read as zero afterwards): the trial's
// dense part, assembled at the end of its storage and moved down behind the sparse factors at the
// end, is then never held twice.
template <class T>
void move_down(T* a, std::int64_t from, std::int64_t to, std::int64_t count) {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    constexpr std::int64_t step = (std::int64_t{4} << 20) / static_cast<std::int64_t>(sizeof(T));
    const std::uintptr_t dst_end = reinterpret_cast<std::uintptr_t>(a + to + count);
    std::uintptr_t given = (std::max(reinterpret_cast<std::uintptr_t>(a + from), dst_end) + page - 1) & ~(page - 1);
    for (std::int64_t done = 0; done < count;) {
        const std::int64_t n = std::min(step, count - done);
        // Forward, as the destination lies below: an overlap is read before it is written.
        std::copy(a + from + done, a + from + done + n, a + to + done);
        done += n;
        const std::uintptr_t upto = reinterpret_cast<std::uintptr_t>(a + from + done) & ~(page - 1);
        if (upto > given) {
            // Advice only: where the system refuses it the pages stay, and nothing else changes.
            (void)::madvise(reinterpret_cast<void*>(given), upto - given, MADV_DONTNEED);
            given = upto;
        }
    }
}

// Copies count elements of a kept array that is about to be given back (src) to dst, and hands
// the pages the copy has passed to the system as it goes (they read as zero afterwards), so that
// factors moving into the nonzero storage are never held twice: the largest factors of a block
// would otherwise double their share of the run's peak memory for the length of the copy.
template <class T>
void move_out(T* src, std::int64_t count, T* dst) {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    constexpr std::int64_t step = (std::int64_t{4} << 20) / static_cast<std::int64_t>(sizeof(T));
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(src);
    // Only whole pages inside the array: its first and last partial pages stay as they are.
    std::uintptr_t given = (begin + page - 1) & ~(page - 1);
    for (std::int64_t done = 0; done < count;) {
        const std::int64_t n = std::min(step, count - done);
        std::copy(src + done, src + done + n, dst + done);
        done += n;
        const std::uintptr_t upto = (begin + static_cast<std::uintptr_t>(done) * sizeof(T)) & ~(page - 1);
        if (upto > given) {
            // Advice only: where the system refuses it the pages stay, and nothing else changes.
            (void)::madvise(reinterpret_cast<void*>(given), upto - given, MADV_DONTNEED);
            given = upto;
        }
    }
}

}  // namespace lu_factor_cache
