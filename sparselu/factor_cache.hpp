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
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/kernel.hpp"
#include "platform/large_pages.hpp"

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
    // From mapped_from_bytes on the storage is mapped afresh, never taken from the heap: the heap
    // raises its own bound for that as large blocks are given back, and then clears such a block
    // by writing every page of it.
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        if (n * sizeof(T) >= mapped_from_bytes) {
            void* p = ::mmap(nullptr, n * sizeof(T) + mapped_skew, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            return reinterpret_cast<T*>(static_cast<char*>(p) + mapped_skew);
        }
        void* p = std::calloc(n == 0 ? 1 : n, sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) >= mapped_from_bytes)
            (void)::munmap(reinterpret_cast<char*>(p) - mapped_skew, n * sizeof(T) + mapped_skew);
        else
            std::free(p);
    }
    static constexpr std::size_t mapped_from_bytes = std::size_t{1} << 20;
    static constexpr std::size_t mapped_skew = std::is_integral_v<T> ? std::size_t{33} * 64 : 0;
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

// The small blocks' kept factors stand one after another, in the order of their blocks, in one
// range of addresses per array: each block's trial runs in the free end of the range, where its
// factors then stay, so that they are neither copied into storage of their size nor taken from
// and given back to the heap block by block; the factorize driver takes them in the same order
// and the range goes back to the system in a few large pieces. The range is reserved once and
// taken into use from its start as it is needed: what stands in it never moves.
template <class T>
class pool_array {
  public:
    // skew: the bytes by which the first element stands past the range's first page, so that two
    // arrays read side by side (a factor and its row) do not fall on the same cache sets.
    explicit pool_array(std::size_t skew = 0) noexcept : skew_(skew) {}
    pool_array(const pool_array&) = delete;
    pool_array& operator=(const pool_array&) = delete;
    ~pool_array() { release(); }
    T* data() const noexcept { return reinterpret_cast<T*>(static_cast<char*>(base_) + skew_); }
    // Makes the first n elements usable; false where the range or the system refuses.
    bool reserve(std::int64_t n) noexcept {
        if (n <= usable_) return true;
        const std::size_t range = range_bytes();
        if (range <= skew_ + grow_step || n > static_cast<std::int64_t>((range - skew_) / sizeof(T))) return false;
        if (base_ == nullptr) {
            // One large page more, so that the range can begin on a large page.
            void* p = ::mmap(nullptr, range + grow_step, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                             -1, 0);
            if (p == MAP_FAILED) return false;
            mapped_ = p;
            base_ = reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(p) + grow_step - 1) & ~std::uintptr_t{grow_step - 1});
        }
        // At least doubled, in whole steps, so that a range growing block by block asks the system
        // a few times only.
        const std::size_t have = usable_ > 0 ? static_cast<std::size_t>(usable_) * sizeof(T) + skew_ : 0;
        std::size_t want = std::max(static_cast<std::size_t>(n) * sizeof(T) + skew_, 2 * have);
        want = std::min((want + grow_step - 1) & ~(grow_step - 1), range);
        if (::mprotect(static_cast<char*>(base_) + have, want - have, PROT_READ | PROT_WRITE) != 0) return false;
        // From its second large page to large_pages_bytes in large pages where the system gives
        // them: a fault each 2 MiB instead of each 4 KiB for the trials that first touch the range
        // after each factorize phase gave it back (on the band of order 1e5, whose factors all
        // stand here, 6 ms of 110 less). The first stays in small pages: a small system's trials,
        // which touch a few of them, would otherwise clear 2 MiB in each array at every analysis
        // (0.1 to 0.4 ms of the 3 ms of model-shaped 1e3). Past large_pages_bytes too: the large
        // pages the kept factors end in, resident whole, added 4 MB to the band of order 1e6's
        // peak.
        const std::size_t lp_from = std::max(have, grow_step), lp_to = std::min(want, large_pages_bytes);
        if (lp_from < lp_to) vtkern::prefer_large_pages(static_cast<char*>(base_) + lp_from, lp_to - lp_from);
        usable_ = static_cast<std::int64_t>((want - skew_) / sizeof(T));
        return true;
    }
    // Whether p points into the range.
    bool holds(const void* p) const noexcept {
        return base_ != nullptr && p >= base_ && p < static_cast<const char*>(base_) + range_;
    }
    // Hands the system the whole (large) pages of the elements [from, to) (they read as zero
    // afterwards); returns the first element of those pages (to where there is none).
    std::int64_t give_back(std::int64_t from, std::int64_t to) noexcept {
        to = std::min(to, usable_);
        if (base_ == nullptr || from >= to) return to;
        // The skew before the first element holds nothing: the first page goes with it.
        const std::size_t first = from == 0 ? 0 : static_cast<std::size_t>(from) * sizeof(T) + skew_;
        const std::size_t lo = (first + page() - 1) & ~(page() - 1);
        const std::size_t hi = (static_cast<std::size_t>(to) * sizeof(T) + skew_) & ~(page() - 1);
        if (hi <= lo) return to;
        // Advice only: where the system refuses it the pages stay, and nothing else changes.
        if (::madvise(static_cast<char*>(base_) + lo, hi - lo, MADV_DONTNEED) != 0) return to;
        return lo <= skew_ ? 0 : static_cast<std::int64_t>((lo - skew_ + sizeof(T) - 1) / sizeof(T));
    }
    // give_back(from, to), returning the first element past the pages given back (from where
    // none was): where to go on from.
    std::int64_t give_back_from(std::int64_t from, std::int64_t to) noexcept {
        to = std::min(to, usable_);
        const std::size_t hi = (static_cast<std::size_t>(to) * sizeof(T) + skew_) & ~(page() - 1);
        if (base_ == nullptr || hi <= skew_) return from;
        const std::int64_t end = static_cast<std::int64_t>((hi - skew_) / sizeof(T));
        return give_back(from, end) < end ? end : from;
    }
    // The first element from n on that begins a page (the usable end at most).
    std::int64_t page_end(std::int64_t n) const noexcept {
        const std::size_t b = (static_cast<std::size_t>(n) * sizeof(T) + skew_ + page() - 1) & ~(page() - 1);
        return std::min(static_cast<std::int64_t>((b - skew_) / sizeof(T)), usable_);
    }
    void release() noexcept {
        if (mapped_ != nullptr) (void)::munmap(mapped_, range_ + grow_step);
        mapped_ = base_ = nullptr;
        usable_ = 0;
    }

  private:
    // 4 GiB of addresses, which cost nothing until taken into use (far beyond the small blocks'
    // factors of any system the solver takes: a block that finds no room goes to storage of its
    // own).
    static constexpr std::size_t reserved_bytes = std::size_t{4} << 30;
    // The range's size, fixed at its first use: reserved_bytes, or an eighth of the address space
    // the process has left where that is limited (reserved addresses count against the limit,
    // and a range the pool holds must not take what the rest of the run needs), in whole steps.
    std::size_t range_bytes() noexcept {
        if (range_ == 0) {
            std::size_t r = reserved_bytes;
            if (const auto left = vtkern::address_space_left())
                r = std::min<std::size_t>(r, static_cast<std::size_t>(*left / 8) & ~(grow_step - 1));
            range_ = r;
        }
        return range_;
    }
    std::size_t range_ = 0;
    static constexpr std::size_t grow_step = std::size_t{2} << 20;
    static constexpr std::size_t large_pages_bytes = std::size_t{32} << 20;
    // The range goes back to the system in whole large pages only: one given back in part would
    // be split, and its place then taken in again a small page at a time.
    static constexpr std::size_t page() noexcept { return grow_step; }
    std::size_t skew_ = 0;
    void* mapped_ = nullptr;
    void* base_ = nullptr;
    std::int64_t usable_ = 0;
};

// The range of the small blocks' kept factors (per thread, see pool()). Elements from clean_from
// on read as zero (untouched, or given back): a trial's room, at top, is cleared up to there
// only, so that each element is set to zero once for each trial that may have written it.
struct factor_pool {
    pool_array<float> fact;
    pool_array<std::int32_t> irnf{std::size_t{33} * 64};
    std::int64_t top = 0;         // the kept blocks' factors end here
    std::int64_t clean_from = 0;  // every element from here on reads as zero
    std::int64_t taken_to = 0;    // the blocks before this element are all taken
    std::int64_t given_fact = 0;  // and the elements of each array before this one handed back
    std::int64_t given_irnf = 0;
    std::int64_t live = 0;        // blocks whose factors stand in the range
};

inline factor_pool& pool() {
    thread_local factor_pool p;
    return p;
}

// Room for a trial of lfact elements at the free end of the pool, every element reading as zero;
// false (nothing changed) where the range has no such room. The trial may write all of it.
inline bool pool_room(std::int64_t lfact, float*& fact, std::int32_t*& irnf) {
    factor_pool& p = pool();
    const std::int64_t end = p.top + lfact;
    if (!p.fact.reserve(end) || !p.irnf.reserve(end)) return false;
    const std::int64_t dirty = std::min(p.clean_from, end);
    if (dirty > p.top) {
        std::fill(p.fact.data() + p.top, p.fact.data() + dirty, 0.0f);
        std::fill(p.irnf.data() + p.top, p.irnf.data() + dirty, 0);
    }
    p.clean_from = std::max(p.clean_from, end);
    fact = p.fact.data() + p.top;
    irnf = p.irnf.data() + p.top;
    return true;
}

// Hands the pages past the kept blocks' factors (the last trial's room) back to the system:
// before a large block's trial, which makes the analysis's peak.
inline void pool_trim() {
    factor_pool& p = pool();
    if (p.clean_from <= p.top) return;
    // Past clean_from every element reads as zero already: the last page may go whole.
    const std::int64_t from = std::max(p.fact.give_back(p.top, p.fact.page_end(p.clean_from)),
                                       p.irnf.give_back(p.top, p.irnf.page_end(p.clean_from)));
    p.clean_from = std::max(p.top, std::min(p.clean_from, from));
}

// A kept array of a block: storage of its own (a large block's, the trial's room given back past
// the factors in place), or its place in the pool (a small block's).
template <class T>
class kept_array {
  public:
    using storage = std::vector<T, uninitialized_allocator<T>>;
    T* data() noexcept { return at_ != nullptr ? at_ : own_.data(); }
    const T* data() const noexcept { return at_ != nullptr ? at_ : own_.data(); }
    std::size_t size() const noexcept { return at_ != nullptr ? size_ : own_.size(); }
    bool empty() const noexcept { return size() == 0; }
    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + size(); }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + size(); }
    T& operator[](std::size_t i) noexcept { return data()[i]; }
    const T& operator[](std::size_t i) const noexcept { return data()[i]; }
    bool pooled() const noexcept { return at_ != nullptr; }
    // The block's own storage (a pooled array gives up its place first).
    storage& own() noexcept {
        at_ = nullptr;
        size_ = 0;
        return own_;
    }
    // Its n elements at p in the pool (its own storage goes).
    void place(T* p, std::size_t n) {
        storage().swap(own_);
        at_ = p;
        size_ = n;
    }

  private:
    storage own_;
    T* at_ = nullptr;
    std::size_t size_ = 0;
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
    kept_array<float> fact;
    kept_array<std::int32_t> irnf;
    std::vector<std::int32_t> iptrl, iptru, ip;
    std::int32_t info[7] = {};
    float rinfo = 0.0f;
    std::int64_t used = 0, need = 0;
    std::int64_t pool_at = -1;  // the factors' first element in the pool (-1: storage of its own)
};

// Keeps the trial's factors at the pool's free end (used elements, where pool_room put the room)
// as those of b.
inline void keep_in_pool(block& b, std::int64_t used) {
    factor_pool& p = pool();
    b.pool_at = p.top;
    b.fact.place(p.fact.data() + p.top, static_cast<std::size_t>(used));
    b.irnf.place(p.irnf.data() + p.top, static_cast<std::size_t>(used));
    p.top += used;
    ++p.live;
}

// The pool goes back to the system whole (no block's factors stand in it any longer), or, with
// keep, only its place for the next analysis's trials, its pages staying as they are.
inline void empty_pool(bool keep) {
    factor_pool& p = pool();
    p.top = p.taken_to = p.given_fact = p.given_irnf = p.live = 0;
    if (keep) return;
    const std::int64_t from = std::max(p.fact.give_back(0, p.fact.page_end(p.clean_from)),
                                       p.irnf.give_back(0, p.irnf.page_end(p.clean_from)));
    p.clean_from = std::min(p.clean_from, from);
}

// b's factors are no longer wanted where they stand in the pool (taken by the factorize driver,
// or dropped).
inline void leave_pool(block& b) {
    if (b.pool_at < 0) return;
    factor_pool& p = pool();
    const std::int64_t at = b.pool_at, end = at + b.used;
    b.pool_at = -1;
    b.fact.own();
    b.irnf.own();
    if (--p.live <= 0) {
        empty_pool(false);
        return;
    }
    // Each large page the taken blocks have passed goes back (the rest once the last block is
    // taken): on the band of order 1e6, of many small blocks, they would otherwise stand beside
    // the factors they are copied to.
    if (at <= p.taken_to) p.taken_to = std::max(p.taken_to, end);
    p.given_fact = p.fact.give_back_from(p.given_fact, p.taken_to);
    p.given_irnf = p.irnf.give_back_from(p.given_irnf, p.taken_to);
}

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

// A new analysis begins: no kept block holds any longer (the pool's pages stay for its trials).
inline void invalidate() {
    for (auto& b : blocks()) {
        b.valid = false;
        if (b.pool_at >= 0) {
            b.pool_at = -1;
            b.fact.own();
            b.irnf.own();
        }
    }
    empty_pool(true);
    plan() = storage_plan{};
}

inline void release() {
    for (auto& b : blocks()) leave_pool(b);
    std::vector<block>().swap(blocks());
    empty_pool(true);
    pool().fact.release();
    pool().irnf.release();
    pool().clean_from = 0;
    plan() = storage_plan{};
}

// Gives back the storage of kept block jb (from 0), taken by the factorize driver: its factors
// now stand in the nonzero storage, and a factorization of the same inputs again computes them.
inline void release(std::int32_t jb) {
    auto& kept = blocks();
    if (jb < 0 || static_cast<std::size_t>(jb) >= kept.size()) return;
    leave_pool(kept[static_cast<std::size_t>(jb)]);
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

// Whether kept holds p's count elements each shift lower. Where every kept element plus shift
// is known to stay below 2^31 (narrow), the sums are taken in 32 bits (modulo 2^32, then exact).
inline bool same_shifted(const std::vector<std::int32_t>& kept, const std::int32_t* p, std::int64_t count, std::int64_t shift,
                  bool narrow) {
    if (static_cast<std::int64_t>(kept.size()) != count) return false;
    const std::int32_t* const k = kept.data();
    if (narrow) {
        const auto s = static_cast<std::uint32_t>(shift);
        std::uint32_t differ = 0;
        for (std::int64_t i = 0; i < count; ++i)
            differ |= (static_cast<std::uint32_t>(k[i]) + s) ^ static_cast<std::uint32_t>(p[i]);
        return differ == 0;
    }
    std::int64_t differ = 0;
    for (std::int64_t i = 0; i < count; ++i) differ |= (std::int64_t{k[i]} + shift) ^ std::int64_t{p[i]};
    return differ == 0;
}

// The kept block jb (from 0) when every input matches, whatever room the caller has for it (see
// room()). The factorize driver gives the block as it stands in its storage, not yet
// self-contained: aa and irna its entries, their rows row_shift higher than the block's own, and
// iptra its column starts, pos_shift higher than the block's own; its rows are recommended in
// order.
inline block* find(std::int32_t jb, std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t np,
                   const float* cntl, const std::int32_t* icntl, const float* aa, const std::int32_t* irna,
                   std::int32_t row_shift, const std::int32_t* iptra, std::int64_t pos_shift) {
    auto& kept = blocks();
    if (jb < 0 || static_cast<std::size_t>(jb) >= kept.size()) return nullptr;
    block& b = kept[jb];
    if (!b.valid || b.m != m || b.n != n || b.ne != ne || b.np != np) return nullptr;
    if (std::memcmp(b.cntl, cntl, sizeof b.cntl) != 0 || std::memcmp(b.icntl, icntl, sizeof b.icntl) != 0) return nullptr;
    // The kept rows are the block's own, 1 to m, and the block's rows end at row_shift + m at
    // most (a row number): their sums stay in range.
    if (row_shift < 0 || std::int64_t{row_shift} + m > std::numeric_limits<std::int32_t>::max()) return nullptr;
    if (!same(b.aa, aa, ne) || !same_shifted(b.irna, irna, ne, row_shift, true) ||
        !same_shifted(b.iptra, iptra, n, pos_shift, false))
        return nullptr;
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
// they come to min_bytes or more: a large block's trial is given room for the largest factors it
// may reach, whose pages it wrote would otherwise stay with the kept factors. The storage stays
// where it is (no copy of the factors to storage of their size, which would hold them twice).
template <class V>
void give_back_spare(V& a, std::size_t min_bytes = 1) {
    give_back(a.data() + a.size(), static_cast<std::int64_t>(a.capacity() - a.size()), min_bytes);
}

// Moves count elements of a down from a[from] to a[to] (to < from, the ranges may overlap), as a
// loop from the first element would, and hands the system the pages of the source the copy has
// passed that lie wholly past the destination's end (they read as zero afterwards): the trial's
// dense part, assembled at the end of its storage and moved down behind the sparse factors at the
// end, is then never held twice.
template <class T>
void move_down(T* a, std::int64_t from, std::int64_t to, std::int64_t count) {
    if (pool().fact.holds(a) || pool().irnf.holds(a)) {
        // A small block's trial in the pool, whose room the next one takes: its pages stay.
        std::copy(a + from, a + from + count, a + to);
        return;
    }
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

// Copies count elements of b's factors and their rows from element first on to fact and irnf:
// a block of storage of its own gives its pages back as the copy passes them (move_out); a
// pooled one is copied as it stands, the pool's pages going back in large pieces as the blocks
// are taken (leave_pool).
inline void take(block& b, std::int64_t first, std::int64_t count, float* fact, std::int32_t* irnf) {
    if (count <= 0) return;
    if (b.pool_at >= 0) {
        std::copy(b.fact.data() + first, b.fact.data() + first + count, fact);
        std::copy(b.irnf.data() + first, b.irnf.data() + first + count, irnf);
    } else {
        move_out(b.fact.data() + first, count, fact);
        move_out(b.irnf.data() + first, count, irnf);
    }
}

}  // namespace lu_factor_cache
