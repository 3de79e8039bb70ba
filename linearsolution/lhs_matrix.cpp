// cntpos, zncolp and znflhm: the left-hand-side matrix of a step.
#include "linearsolution/lhs_matrix.hpp"

#include <immintrin.h>
#include <omp.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "linearsolution/solution_blocks.hpp"
#include "platform/kept_threads.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "textdata/value_lines.hpp"

void cntpos(std::int32_t lenvar, std::int32_t numcom, std::int32_t totinl, const vt::array1<std::int32_t>& list,
            std::int64_t& nlistu, vt::array1<std::int32_t>& positi, std::string& errmes) {
    if (lenvar > positi.size()) {
        incpar(lenvar, static_cast<std::int32_t>(positi.size()), "MMAXLE", errmes);
        return;
    }
    if (numcom == lenvar) {
        for (std::int32_t k = 1; k <= lenvar; ++k) positi(k) = k;
        return;
    }
    if (numcom > lenvar) return;
    for (std::int32_t k = 1; k <= lenvar; ++k) positi(k) = 0;
    if (numcom <= 0) return;
    // The closure's list must hold the entries and name components of this variable.
    const bool inside = nlistu + numcom <= std::min<std::int64_t>(totinl, list.size());
    for (std::int32_t i = 1; inside && i <= numcom; ++i) {
        const std::int32_t c = list(nlistu + i);
        if (c < 1 || c > lenvar) {
            errmes = "E-Component list out of range";
            termination::error_stop("CNTPOS", errmes, termination::prog_err_id);
            return;
        }
        positi(c) = i;
    }
    if (!inside) {
        errmes = "E-Component list too short";
        termination::error_stop("CNTPOS", errmes, termination::prog_err_id);
        return;
    }
    nlistu += numcom;
}

namespace {

// Column numbers are written in blocks of this many where there is room: most columns are
// shorter, and their numbers go out without a loop whose end the processor must guess.
constexpr std::int64_t block = 16;

// Below this many entries the packing runs on the calling thread alone: threads cost more.
constexpr std::int64_t team_entries = std::int64_t(1) << 15;

// The threads for a pass over n entries.
int threads_for(std::int64_t n) { return n < team_entries ? 1 : std::max(1, omp_get_max_threads()); }

// Work over many entries is cut into chunks of this many, shared among threads.
constexpr std::int64_t chunk = std::int64_t(1) << 15;

// Chunks of one call, taken in turn by whichever thread comes first. The first failure of a
// chunk is kept for the caller; the other chunks are still done.
struct chunk_queue {
    std::int64_t n = 0;
    const std::function<void(std::int64_t, int)>* work = nullptr;
    std::atomic<std::int64_t> next{0}, done{0};
    std::mutex m;
    std::condition_variable all_done;
    std::exception_ptr failure;
    void take(int thread) {
        for (std::int64_t c = next.fetch_add(1); c < n; c = next.fetch_add(1)) {
            try {
                (*work)(c, thread);
            } catch (...) {
                const std::lock_guard<std::mutex> l(m);
                if (!failure) failure = std::current_exception();
            }
            if (done.fetch_add(1) + 1 == n) {
                const std::lock_guard<std::mutex> l(m);
                all_done.notify_all();
            }
        }
    }
};

// The processors the calling thread may run on less the one it runs on (where that leaves any):
// where its helpers run. The system at times put a new thread beside its busy creator and left it
// there for the whole call (about one start in six, two threads on two processors), the two
// taking turns while the other processor stood idle.
bool away_from_here(cpu_set_t& others) {
    const int here = ::sched_getcpu();
    if (here < 0 || here >= CPU_SETSIZE || ::sched_getaffinity(0, sizeof others, &others) != 0) return false;
    CPU_CLR(here, &others);
    return CPU_COUNT(&others) > 0;
}

// Helper threads kept for share_chunks, started when first needed and waiting between calls.
// Started for each call, a helper took 160-230 us (median; 300-700 at the tenth slowest) to take
// its first chunk of a call of 2.5-3.5 ms on two processors: the start itself, and waking the
// other processor from its idle state. After a call a helper first gives its processor away for
// a while, looking between turns for the next call (a step's calls follow each other within
// that), and only then sleeps. One call at a time uses them; a call that finds them busy (a call
// on another thread) starts helpers of its own, as before. A child process made by fork has
// none of its parent's threads and starts its own.
class helper_pool {
public:
    static helper_pool& get() { return vtkern::per_process<helper_pool>(); }

    // Shares q's chunks between the calling thread (thread 0) and helpers 1..helpers of the pool
    // (fewer where the system starts no more); false, doing nothing, where another call uses the
    // pool. Returns once every chunk is done.
    bool run(const std::shared_ptr<chunk_queue>& q, std::int64_t helpers) {
        std::unique_lock one(busy_, std::try_to_lock);
        if (!one.owns_lock()) return false;
        {
            const std::lock_guard lk(m_);
            while (started_ < helpers) {
                try {
                    std::thread(&helper_pool::work, this, static_cast<int>(started_) + 1).detach();
                    ++started_;
                } catch (const std::system_error&) {
                    break;
                }
            }
            job_ = q;
            job_helpers_ = helpers;
            away_set_ = away_from_here(away_);
            posted_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_all();
        q->take(0);
        std::unique_lock l(q->m);
        q->all_done.wait(l, [&] { return q->done.load() == q->n; });
        return true;
    }

private:
    // How long a helper waits awake for the next call.
    static constexpr auto spin_for = std::chrono::microseconds(1000);

    void work(int index) {
        std::uint64_t seen = 0;
        cpu_set_t mine;
        bool pinned = false;  // mine holds the processors this thread was last put on
        std::unique_lock lk(m_);
        for (;;) {
            if (posted_.load(std::memory_order_relaxed) == seen) {
                lk.unlock();
                vtkern::yield_while([&] { return posted_.load(std::memory_order_acquire) == seen; },
                                    spin_for);
                lk.lock();
                wake_.wait(lk, [&] { return posted_.load(std::memory_order_relaxed) != seen; });
            }
            seen = posted_.load(std::memory_order_relaxed);
            if (index > job_helpers_) continue;  // not one of this call's helpers
            const std::shared_ptr<chunk_queue> q = job_;
            const bool away = away_set_;
            cpu_set_t to = away_;
            lk.unlock();
            if (away && (!pinned || !CPU_EQUAL(&mine, &to)) &&
                ::pthread_setaffinity_np(::pthread_self(), sizeof to, &to) == 0) {
                mine = to;
                pinned = true;
            }
            q->take(index);
            lk.lock();
        }
    }

    std::mutex busy_;  // held by the call using the pool
    std::mutex m_;
    std::condition_variable wake_;
    std::int64_t started_ = 0;
    // The call at hand, under m_: its chunks, how many helpers it takes, where they run.
    std::shared_ptr<chunk_queue> job_;
    std::int64_t job_helpers_ = 0;
    cpu_set_t away_{};
    bool away_set_ = false;
    // Calls posted so far, changed under m_; also read without it while a helper waits awake.
    std::atomic<std::uint64_t> posted_{0};
};

// The chunks of q on helper threads started for this call, as before the pool: where the pool is
// busy with another call.
void run_with_own_helpers(const std::shared_ptr<chunk_queue>& q, std::int64_t helpers) {
    pthread_attr_t attr;
    if (helpers > 0 && ::pthread_attr_init(&attr) == 0) {
        ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        cpu_set_t others;
        if (away_from_here(others)) ::pthread_attr_setaffinity_np(&attr, sizeof others, &others);
        for (std::int64_t h = 0; h < helpers; ++h) {
            struct start {
                std::shared_ptr<chunk_queue> q;
                int thread;
            };
            auto* mine = new start{q, static_cast<int>(h) + 1};
            pthread_t t{};
            const auto run = [](void* p) -> void* {
                const std::unique_ptr<start> s(static_cast<start*>(p));
                s->q->take(s->thread);
                return nullptr;
            };
            if (::pthread_create(&t, &attr, run, mine) != 0) {
                delete mine;  // the threads started so far share the chunks
                break;
            }
        }
        ::pthread_attr_destroy(&attr);
    }
    q->take(0);
    std::unique_lock<std::mutex> l(q->m);
    q->all_done.wait(l, [&] { return q->done.load() == q->n; });
}

}  // namespace

// Runs work(c, t) for c = 0..n-1, on the calling thread and on helper threads (the OpenMP thread
// count less one, at most one for each chunk after the first; fewer where the system starts no
// more), kept between calls (helper_pool). It returns when every chunk is done, without waiting
// for a helper that has not come: on a busy machine the caller goes on alone rather than wait
// for a processor. A late helper finds no chunk left and goes back to waiting without touching
// the work. A helper runs on the processors the calling thread may run on less the one it runs
// on (where that leaves any).
void lhs_threads::share_chunks(std::int64_t n, const std::function<void(std::int64_t, int)>& work) {
    const std::int64_t helpers = std::min<std::int64_t>(omp_get_max_threads() - 1, n - 1);
    const auto q = std::make_shared<chunk_queue>();
    q->n = n;
    q->work = &work;
    if (helpers <= 0 || !helper_pool::get().run(q, helpers)) run_with_own_helpers(q, helpers);
    if (q->failure) std::rethrow_exception(q->failure);
}

namespace {

// The column number of every entry of columns j0..j1 (ptr[j - 1]: the first position of column
// j, 1-based; ptr[j1] closes them), which lie before entry end (0-based). Where a block of
// column numbers fits before end it is written whole: what it writes beyond its column's end
// belongs to later columns, which overwrite it. With marks, whether each column has entries.
template <bool mark>
void column_range(std::int64_t end, std::int32_t j0, std::int32_t j1, const std::int32_t* ptr, std::int32_t* icn,
                  std::uint8_t* entry) {
    for (std::int32_t j = j0; j <= j1; ++j) {
        const std::int64_t from = ptr[j - 1] - 1, n = ptr[j] - ptr[j - 1];
        std::int32_t* out = icn + from;
        std::int64_t k = 0;
        if (from + block <= end) {
            for (std::int64_t l = 0; l < block; ++l) out[l] = j;
            k = block;
        }
        for (; k < n; ++k) out[k] = j;
        if constexpr (mark) entry[j] = n > 0;
    }
}

}  // namespace

void zncolp(std::int64_t lhsnz, std::int32_t nendog, const vt::array1<std::int32_t>& colptr,
            vt::array1<std::int32_t>& icn, std::int64_t& nz) {
    nz = lhsnz;
    column_range<false>(lhsnz, 1, nendog, colptr.data(), icn.data(), nullptr);
}

namespace {

// Row marks: re for rows with a zero value, rn for rows with one that is not.
struct row_mark_places {
    std::uint8_t *re, *rn;
    void entry(std::uint32_t r) const { re[r] = 1; }
    void nonzero(std::uint32_t r) const { rn[r] = 1; }
};

// The same where threads mark at once: rn is the thread's own; zeros are few, and their marks
// are shared (two threads may set one at once).
struct shared_entry_marks {
    std::uint8_t *re, *rn;
    void entry(std::uint32_t r) const { std::atomic_ref<std::uint8_t>(re[r]).store(1, std::memory_order_relaxed); }
    void nonzero(std::uint32_t r) const { rn[r] = 1; }
};

// Entries from..to-1 (0-based) of one run of consecutive endogenous columns, one by one: their
// values and rows move shift places forward (the ranges may overlap), and their rows are marked
// for the report of empty rows: rn for a value that is not zero (a NaN is not zero), re for one
// that is zero, whose new place goes to zeros. A row outside 1..nrow marks nothing and sets out.
// Not inlined, here and in mark_blocks: inlined into znflhm, whose locals are reached from its
// closures, the mark stores could reach them, and they were loaded again at every entry.
template <bool move, typename Marks>
[[gnu::noinline]]
void mark_each(float* av, std::int32_t* rv, std::int64_t from, std::int64_t to, std::int64_t shift, std::uint32_t nrow,
               Marks m, std::vector<std::int64_t>& zeros, bool& out) {
    bool o = false;  // not out itself: the mark stores could reach it, and it would be stored at every entry
    for (std::int64_t s = from; s < to; ++s) {
        const float x = av[s];
        const std::int32_t r = rv[s];
        const bool in = static_cast<std::uint32_t>(r) - 1u < nrow;
        o |= !in;
        // Mostly not zero: one store per value; the places of zeros are kept.
        const auto mr = in ? static_cast<std::uint32_t>(r) : 0u;
        if (x != 0.0f) {
            m.nonzero(mr);
        } else {
            m.entry(mr);
            zeros.push_back(s - shift);
        }
        if constexpr (move) {
            av[s - shift] = x;
            rv[s - shift] = r;
        }
    }
    out |= o;
}

// The rows of entries from..to-1 (0-based), whose values are none of them zero, marked in rn
// (rn[r] = 1; row 0 for a row outside 1..nrow); whether some row lies outside. Sixteen rows at a
// time are tested together and, all inside, marked with no test of their own: the pass is bound
// by its instructions, and a test and a choice at every entry made it take half as long again
// (6.4M rows into 1 MB of marks, one processor: 7.8-8.6 ms against 4.7-5.1). The rows are
// fetched 8 KB ahead as passing data: in the processor's second-level cache they would push out
// the marks (a fetch never faults, past the end neither). The plain steps, where the processor
// has no 8-lane ones (mark_rows_wide).
[[gnu::noinline]] bool mark_rows(const std::int32_t* rv, std::int64_t from, std::int64_t to,
                                 std::uint32_t nrow, std::uint8_t* rn) {
    std::uint32_t o = 0;
    std::int64_t s = from;
    for (; s + 16 <= to; s += 16) {
        __builtin_prefetch(rv + s + 2048, 0, 0);
        std::uint32_t bad = 0;
        for (int k = 0; k < 16; ++k)
            bad |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(rv[s + k]) - 1u >= nrow);
        if (bad == 0) [[likely]] {
            for (int k = 0; k < 16; ++k) rn[static_cast<std::uint32_t>(rv[s + k])] = 1;
            continue;
        }
        o = 1;
        for (int k = 0; k < 16; ++k) {
            const auto r = static_cast<std::uint32_t>(rv[s + k]);
            rn[r - 1u < nrow ? r : 0u] = 1;
        }
    }
    for (; s < to; ++s) {
        const auto r = static_cast<std::uint32_t>(rv[s]);
        const bool in = r - 1u < nrow;
        o |= static_cast<std::uint32_t>(!in);
        rn[in ? r : 0u] = 1;
    }
    return o != 0;
}

// Whether a value of from..to-1 (0-based) is zero (a NaN is not).
[[gnu::noinline]] bool any_zero(const float* av, std::int64_t from, std::int64_t to) {
    std::uint32_t z = 0;
    for (std::int64_t s = from; s < to; ++s) z |= static_cast<std::uint32_t>(av[s] == 0.0f);
    return z != 0;
}

// Whether the marks' pass takes the processor's 8-lane steps (where it has them).
bool wide_steps() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && lhs_tuning::wide_steps.load(std::memory_order_relaxed);
}

// The rows of entries from s on (0-based, before to) marked in rn, sixteen at a time, while the
// sixteen values are none of them zero and the sixteen rows all inside 1..nrow; returns where
// it stopped: at the first sixteen that are not so, or at the last entries before to, fewer than
// sixteen (from there mark_each marks them). With move, each sixteen's values and rows then go
// shift places forward, stored from the registers they were tested in: a target that overlaps
// the sixteen's own places is written after they were read, and never reaches a later sixteen.
// One pass over values and rows in 8-lane steps, both
// fetched 8 KB ahead as passing data (so that they do not push the marks out of the processor's
// second-level cache): 6.4M entries on one processor about a fifth faster than a pass over the
// values for zeros and another over the rows; the same loop without the 8-lane steps was slower
// than the two passes.
template <bool move>
[[gnu::noinline]] __attribute__((target("avx2"))) std::int64_t mark_rows_wide(float* av, std::int32_t* rv,
                                                                              std::int64_t s, std::int64_t to,
                                                                              std::int64_t shift, std::uint32_t nrow,
                                                                              std::uint8_t* rn) {
    const __m256i one = _mm256_set1_epi32(1), top = _mm256_set1_epi32(static_cast<std::int32_t>(nrow));
    const __m256 zero = _mm256_setzero_ps();
    for (; s + 16 <= to; s += 16) {
        __builtin_prefetch(rv + s + 2048, 0, 0);
        __builtin_prefetch(av + s + 2048, 0, 0);
        const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rv + s));
        const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rv + s + 8));
        // Inside: the row is itself once held between 1 and nrow.
        const __m256i in0 = _mm256_cmpeq_epi32(_mm256_min_epi32(_mm256_max_epi32(r0, one), top), r0);
        const __m256i in1 = _mm256_cmpeq_epi32(_mm256_min_epi32(_mm256_max_epi32(r1, one), top), r1);
        // Zero: equal to zero, ordered (a NaN is not zero).
        const __m256 a0 = _mm256_loadu_ps(av + s), a1 = _mm256_loadu_ps(av + s + 8);
        const __m256 z = _mm256_or_ps(_mm256_cmp_ps(a0, zero, _CMP_EQ_OQ), _mm256_cmp_ps(a1, zero, _CMP_EQ_OQ));
        const __m256i ok = _mm256_andnot_si256(_mm256_castps_si256(z), _mm256_and_si256(in0, in1));
        if (_mm256_movemask_epi8(ok) != -1) return s;
        for (int k = 0; k < 16; ++k) rn[static_cast<std::uint32_t>(rv[s + k])] = 1;
        if constexpr (move) {
            _mm256_storeu_ps(av + s - shift, a0);
            _mm256_storeu_ps(av + s - shift + 8, a1);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(rv + s - shift), r0);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(rv + s - shift + 8), r1);
        }
    }
    return s;
}

// Entries from..to-1 (0-based) of a run, marked as mark_each marks them, moved shift places
// forward with move, else left where they are (the places of zeros still shift places back):
// in 8-lane steps sixteen at a time by mark_rows_wide, mark_each taking each sixteen it stops at;
// in plain steps by mark_each where they move, else zero_block at a time, where which blocks
// hold a zero value is found first, in one pass over the values alone, and the rows of a block
// without one are marked from the rows alone (in plain steps a pass that reads one array runs
// faster than one that reads two).
constexpr std::int64_t zero_block = 4096;
template <bool move = false, typename Marks>
[[gnu::noinline]]
void mark_blocks(float* av, std::int32_t* rv, std::int64_t from, std::int64_t to, std::int64_t shift,
                 std::uint32_t nrow, Marks m, std::vector<std::int64_t>& zeros, bool& out) {
    // Without equations every row lies outside, row 0 too, which the 8-lane test (a row held
    // between 1 and nrow is itself) would take for inside.
    if (nrow > 0 && wide_steps()) {
        for (std::int64_t s = from; s < to;) {
            s = mark_rows_wide<move>(av, rv, s, to, shift, nrow, m.rn);
            if (s >= to) break;
            const std::int64_t e = std::min(to, s + 16);
            mark_each<move>(av, rv, s, e, shift, nrow, m, zeros, out);
            s = e;
        }
        return;
    }
    if constexpr (move) {
        mark_each<true>(av, rv, from, to, shift, nrow, m, zeros, out);
        return;
    }
    const std::int64_t blocks = (to - from + zero_block - 1) / zero_block;
    std::vector<std::uint8_t> has_zero(static_cast<std::size_t>(std::max<std::int64_t>(blocks, 0)));
    for (std::int64_t b = 0; b < blocks; ++b) {
        const std::int64_t lo = from + b * zero_block, hi = std::min(to, lo + zero_block);
        has_zero[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(any_zero(av, lo, hi));
    }
    for (std::int64_t b = 0; b < blocks; ++b) {
        const std::int64_t lo = from + b * zero_block, hi = std::min(to, lo + zero_block);
        if (has_zero[static_cast<std::size_t>(b)] != 0) {
            mark_each<false>(av, rv, lo, hi, shift, nrow, m, zeros, out);
            continue;
        }
        out |= mark_rows(rv, lo, hi, nrow, m.rn);
    }
}

// Marks to[i] set where from[i] is, for i < n (the arrays apart).
void join_marks(std::uint8_t* __restrict to, const std::uint8_t* __restrict from, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) to[i] |= from[i];
}

// A run of consecutive endogenous columns: source entries from..to-1 (0-based) go shift places
// forward, where the entries before them end.
struct lhs_run {
    std::int64_t from, to, shift;
};

// The runs on the calling thread, one after the other: a run that moves is marked as it moves.
void pack_alone(const std::vector<lhs_run>& runs, float* av, std::int32_t* rv, std::uint32_t nrow, std::uint8_t* re,
                std::uint8_t* rn, std::vector<std::int64_t>& zeros, bool& out) {
    const row_mark_places m{re, rn};
    for (const lhs_run& r : runs) {
        if (r.shift == 0) mark_blocks(av, rv, r.from, r.to, 0, nrow, m, zeros, out);
        else mark_blocks<true>(av, rv, r.from, r.to, r.shift, nrow, m, zeros, out);
    }
}

// The runs as pack_alone does them, shared among threads: the packed entries are cut into
// parts of chunk entries. First each part's rows are marked where its entries lie, the places
// of its zeros kept, and those of its entries that lie where a later part goes copied aside;
// once every part is done, each part's entries move forward, in order (a target never lies
// beyond its source, and no other part's target lies among the sources it reads in place).
// The marks are the same (each only ever set; a helper's of rows with values not zero joined in
// as the parts move), and so are the places of zeros, joined in the order of the parts. Runs abut and follow one another (ends the caller has checked).
// With columns (the packed pointers of its ncol columns, closing at total + 1), each part then
// also gets the column numbers of the columns that start in it, and their marks, as
// column_range does: no two write the same number (a block stops at the first entry of the
// next part's columns) or mark.
struct lhs_columns {
    std::int32_t ncol;
    const std::int32_t* ptr;
    std::int32_t* icn;
    std::uint8_t* entry;
};
void pack_shared(const std::vector<lhs_run>& runs, std::int64_t total, float* av, std::int32_t* rv,
                 std::uint32_t nrow, std::uint8_t* re, std::uint8_t* rn, std::vector<std::int64_t>& zeros, bool& out,
                 const lhs_columns* columns) {
    // first[k]: the packed place of run k's first entry.
    std::vector<std::int64_t> first(runs.size() + 1);
    for (std::size_t k = 0; k < runs.size(); ++k) first[k + 1] = first[k] + (runs[k].to - runs[k].from);
    struct part {
        std::vector<std::int64_t> zeros;
        std::vector<float> a;
        std::vector<std::int32_t> irn;
        std::int64_t aside = 0;  // the first packed place whose entry was copied aside
        bool out = false;
    };
    const std::int64_t nparts = (total + chunk - 1) / chunk;
    std::vector<part> parts(static_cast<std::size_t>(nparts));
    // A helper thread marks the rows of values that are not zero in marks of its own (a byte a
    // row, kept on the calling thread between calls and cleared on the helper's first part),
    // joined into rn part by part in the second pass. Shared, their lines went back and forth
    // between the processors' caches, and in spells where a line took four times as long to pass
    // (450 against 80-110 ns) the marks' pass took twice as long (9-10 against 4-5 ms of 6.4M
    // entries on two threads).
    struct row_marks {
        std::vector<std::uint8_t> rn;
        bool used = false;
    };
    thread_local std::vector<row_marks> kept;
    std::vector<row_marks>& own = kept;  // the caller's, seen from the helpers
    own.resize(static_cast<std::size_t>(std::max(omp_get_max_threads() - 1, 0)));
    for (row_marks& m : own) m.used = false;
    const std::size_t nmarks = std::size_t{nrow} + 1;
    // Each run's piece in places p0..p1-1, in order, given to f with its sources s0..s1-1.
    auto pieces = [&](std::int64_t p0, std::int64_t p1, auto&& f) {
        auto k = static_cast<std::size_t>(std::upper_bound(first.begin(), first.end(), p0) - first.begin()) - 1;
        for (; k < runs.size() && first[k] < p1; ++k) {
            const std::int64_t q0 = std::max(p0, first[k]), q1 = std::min(p1, first[k + 1]);
            if (q0 < q1) f(runs[k], q0 - first[k] + runs[k].from, q1 - first[k] + runs[k].from);
        }
    };
    lhs_threads::share_chunks(nparts, [&](std::int64_t c, int t) {
        part& mine = parts[static_cast<std::size_t>(c)];
        const std::int64_t p0 = c * chunk, p1 = std::min(total, p0 + chunk);
        std::uint8_t *me = re, *mn = rn;
        if (t > 0) {
            row_marks& m = own.at(static_cast<std::size_t>(t - 1));
            if (!m.used) {
                m.rn.assign(nmarks, 0);
                m.used = true;
            }
            mn = m.rn.data();
        }
        // Sources at or after p1 are later parts' targets (none after the last part).
        const std::int64_t later = c == nparts - 1 ? INT64_MAX : p1;
        mine.aside = p1;
        // The flag and the places on this thread's own stack until the part is done: the flag is
        // stored at every entry, and parts lie side by side.
        bool o = false;
        std::vector<std::int64_t> z;
        pieces(p0, p1, [&](const lhs_run& r, std::int64_t s0, std::int64_t s1) {
            mark_blocks(av, rv, s0, s1, r.shift, nrow, shared_entry_marks{me, mn}, z, o);
            const std::int64_t c0 = std::max(s0, later);
            if (r.shift == 0 || c0 >= s1) return;
            if (mine.a.empty()) mine.aside = c0 - r.shift;
            mine.a.insert(mine.a.end(), av + c0, av + s1);
            mine.irn.insert(mine.irn.end(), rv + c0, rv + s1);
        });
        mine.out = o;
        mine.zeros = std::move(z);
    });
    lhs_threads::share_chunks(nparts, [&](std::int64_t c, int) {
        part& mine = parts[static_cast<std::size_t>(c)];
        const std::int64_t p0 = c * chunk, p1 = std::min(total, p0 + chunk);
        // This part's share of the rows: the helpers' marks joined into rn.
        const auto i0 = static_cast<std::size_t>(c) * nmarks / static_cast<std::size_t>(nparts),
                   i1 = static_cast<std::size_t>(c + 1) * nmarks / static_cast<std::size_t>(nparts);
        for (const row_marks& m : own) {
            if (!m.used) continue;
            join_marks(rn + i0, m.rn.data() + i0, i1 - i0);
        }
        std::size_t next = 0;  // the next entry copied aside
        pieces(p0, p1, [&](const lhs_run& r, std::int64_t s0, std::int64_t s1) {
            if (r.shift == 0) return;
            const std::int64_t q0 = s0 - r.shift, q1 = s1 - r.shift, mid = std::clamp(mine.aside, q0, q1);
            if (mid > q0) {
                std::memmove(av + q0, av + s0, static_cast<std::size_t>(mid - q0) * sizeof(float));
                std::memmove(rv + q0, rv + s0, static_cast<std::size_t>(mid - q0) * sizeof(std::int32_t));
            }
            const auto n = static_cast<std::size_t>(q1 - mid);
            if (n == 0) return;
            std::memcpy(av + mid, mine.a.data() + next, n * sizeof(float));
            std::memcpy(rv + mid, mine.irn.data() + next, n * sizeof(std::int32_t));
            next += n;
        });
        if (columns) {
            const lhs_columns& cl = *columns;
            // The first column that starts at or after packed place e; ncol + 1 when none does.
            auto first_from = [&](std::int64_t e) {
                return static_cast<std::int32_t>(std::lower_bound(cl.ptr, cl.ptr + cl.ncol, e + 1) - cl.ptr) + 1;
            };
            const std::int32_t j0 = c == 0 ? 1 : first_from(p0);
            const std::int32_t j1 = c == nparts - 1 ? cl.ncol + 1 : first_from(p1);
            column_range<true>(cl.ptr[j1 - 1] - 1, j0, j1 - 1, cl.ptr, cl.icn, cl.entry);
        }
    });
    for (const part& p : parts) {
        out |= p.out;
        zeros.insert(zeros.end(), p.zeros.begin(), p.zeros.end());
    }
}

// Whether the n + 1 pointers from p[0] on never decrease.
bool pointers_in_order(const std::int32_t* p, std::int64_t n) {
    std::uint32_t down = 0;
    for (std::int64_t k = 0; k < n; ++k) down |= static_cast<std::uint32_t>(p[k + 1] < p[k]);
    return down == 0;
}

void fail(std::string_view text, std::int32_t cls, std::string& errmes) {
    errmes = text;
    termination::error_stop("ZNFLHM", errmes, cls);
}

}  // namespace

void znflhm(const znflhm_args& z, vt::array1<float>& a, vt::array1<std::int32_t>& irn,
            vt::array1<std::int32_t>& icn, vt::array1<std::int32_t>& colptr, std::int64_t& nz,
            std::int32_t& nendog, std::string& errmes) {
    vt_callinfo::scope ci("ZNFLHM");
    const std::string_view caller = vt::trim_right(z.caller);
    if (caller != "zn" && caller != "kx") return fail("E-Unexpected CALLER", termination::prog_err_id, errmes);
    const vt::array1<std::int32_t> none;
    const auto& vectle = z.vectle ? *z.vectle : none;
    const auto& orendc = z.orendc ? *z.orendc : none;
    const auto& orendl = z.orendl ? *z.orendl : none;
    std::int32_t mmaxle = 1;
    for (std::int32_t v = 1; v <= z.nvar && v <= vectle.size(); ++v) mmaxle = std::max(mmaxle, vectle(v));
    // Positions of the endogenous components of the variable at hand (cntpos), made when a
    // variable needs them. A variable with every component endogenous needs none: cntpos would
    // number its components in order, which is done here only if a later variable can see it.
    vt::array1<std::int32_t> nendco;
    std::int32_t in_order = 0;  // components of such variables, not yet numbered in nendco

    // Pack the endogenous columns forward; a target never lies beyond its source. Consecutive
    // endogenous columns lie together and move by the same distance, so they move as one run,
    // whose rows are marked on the way for the report of empty rows (eqrcz2).
    nendog = 0;
    std::int64_t lhsnz = 0, listpos = 0, base = 0;
    auto positions = [&](std::int32_t len, std::int32_t numcom) {
        if (nendco.empty()) nendco.assign(mmaxle, 0);
        for (std::int32_t k = 1; k <= in_order; ++k) nendco(k) = k;
        in_order = 0;
        cntpos(len, numcom, z.torndl, orendl, listpos, nendco, errmes);
    };
    float* av = a.data();
    std::int32_t* rv = irn.data();
    eqrcz2_marks marks;
    // At most every component of the variables with endogenous components becomes a column.
    std::int64_t mostcols = 0;
    for (std::int32_t v = 1; v <= z.nvar; ++v)
        if (orendc(v) != 0) mostcols += std::max(vectle(v), 0);
    marks.reset(z.nequat, static_cast<std::int32_t>(std::min<std::int64_t>(mostcols, INT32_MAX - 1)));
    const auto nrow = static_cast<std::uint32_t>(std::max(z.nequat, 0));
    bool outside = false;
    std::vector<std::int64_t> zeros;  // packed places of values that are zero, in order
    std::int64_t run_from = -1, run_to = 0, run_shift = 0;
    std::vector<lhs_run> runs;  // moved and marked once every column has its place
    auto end_run = [&] {
        if (run_from < 0) return;
        runs.push_back({run_from, run_to, run_shift});
        run_from = -1;
    };
    std::int32_t* ptr = colptr.data();  // ptr[c - 1] is colptr(c)
    for (std::int32_t v = 1; v <= z.nvar; ++v) {
        const std::int32_t len = vectle(v);
        if (len > 0 && orendc(v) == len && (run_from < 0 || ptr[base] - 1 == lhsnz + run_shift) &&
            pointers_in_order(ptr + base, len)) {
            // Every component endogenous, its columns' entries one after the other and after
            // the run's: the columns join the run as a block, their pointers moving down by the
            // run's distance (not at all when nothing lies before them).
            const std::int64_t from = ptr[base] - 1, to = ptr[base + len] - 1;
            if (run_from < 0) {
                run_from = from;
                run_shift = from - lhsnz;
            }
            if (nendog != base || run_shift != 0)
                for (std::int64_t k = 0; k < len; ++k) ptr[nendog + k] = static_cast<std::int32_t>(ptr[base + k] - run_shift);
            nendog += len;
            run_to = to;
            lhsnz += to - from;
            in_order = std::max(in_order, len);
        } else if (orendc(v) != 0) {
            positions(len, orendc(v));
            for (std::int32_t k = 1; k <= len; ++k) {
                if (nendco(k) == 0) {
                    end_run();
                    continue;
                }
                const std::int64_t c = base + k;
                const std::int64_t from = colptr(c) - 1, to = colptr(c + 1) - 1;
                ++nendog;
                colptr(nendog) = static_cast<std::int32_t>(lhsnz + 1);
                if (run_from < 0) {
                    run_from = from;
                    run_shift = from - lhsnz;
                }
                run_to = std::max(to, from);
                lhsnz += std::max<std::int64_t>(to - from, 0);
            }
        } else {
            end_run();
        }
        base += len;
    }
    end_run();
    bool columns_done = false;
    {
        // Shared among threads where there are entries enough and the runs are as the pointers
        // make them: each abuts the one before it where it goes, and none reaches back.
        std::int64_t total = 0, after = 0;
        bool abut = true;
        for (const lhs_run& r : runs) {
            abut = abut && r.to >= r.from && r.from >= after && r.from - r.shift == total;
            total += r.to - r.from;
            after = r.to;
        }
        std::uint8_t *re = marks.row_entry.data(), *rn = marks.row_nonzero.data();
        const int nt = threads_for(total);
        if (abut && nt > 1) {
            // The column numbers too, part by part, where the checks below will pass.
            const lhs_columns columns{nendog, colptr.data(), icn.data(), marks.col_entry.data()};
            columns_done = std::int64_t(nendog) <= std::int64_t(z.drowp) - 1 && lhsnz <= icn.size();
            if (columns_done) colptr(nendog + 1) = static_cast<std::int32_t>(lhsnz + 1);
            pack_shared(runs, total, av, rv, nrow, re, rn, zeros, outside, columns_done ? &columns : nullptr);
        } else {
            pack_alone(runs, av, rv, nrow, re, rn, zeros, outside);
        }
    }
    marks.outside = outside;
    colptr(nendog + 1) = static_cast<std::int32_t>(lhsnz + 1);
    if (tstlei_explain(nendog, z.drowp - 1, "E 3 250", errmes)) {
        termination::error_stop("ZNFLHM", errmes, termination::user_err_id);
        return;
    }
    if (lhsnz > icn.size()) {
        incpar(static_cast<std::int32_t>(lhsnz), static_cast<std::int32_t>(icn.size()), "MMNZ2", errmes);
        return;
    }
    // zncolp, marking the columns that have entries on the way. Only a column holding a zero
    // can have nothing but zeros: those are looked at whole.
    nz = lhsnz;
    if (!columns_done) column_range<true>(lhsnz, 1, nendog, colptr.data(), icn.data(), marks.col_entry.data());
    marks.col_nonzero = marks.col_entry;
    for (std::size_t i = 0; i < zeros.size(); ++i) {
        const std::int32_t j = icn(zeros[i] + 1);
        if (i > 0 && icn(zeros[i - 1] + 1) == j) continue;
        bool any = false;
        for (std::int64_t k = colptr(j); k < colptr(j + 1) && !any; ++k) any = a(k) != 0.0f;
        marks.col_nonzero[static_cast<std::size_t>(j)] = any;
    }

    eqrcz2_flags flags;
    const lhs_label_tables no_labels;
    eqrcz2_marked(z.nequat, nendog, "lhs", marks, z.labels ? *z.labels : no_labels, z.drowp, z.dcolp, flags, errmes);
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           "\\\\n  (Total number of endogenous variables is ", m_str::str_from_int(nendog),
                           ".)");
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           "  (Total number of nonzero entries \\\\n   in the left hand side matrix is ",
                           m_str::str_from_int8(nz), ".)");
    if (nz < z.mmnzpr && z.isup17 != 0) {
        const auto n32 = static_cast<std::int32_t>(nz);
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "\\\\n  Array A");
        vttoar(vt_output::out_mode::terminal, 0, n32, std::span<const float>(av, nz), 1, n32, 1, errmes);
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "\\\\n  Array IRN");
        vttoai(vt_output::out_mode::terminal, 0, n32, std::span<const std::int32_t>(rv, nz), 1, n32, 1,
               errmes);
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "\\\\n  Array ICN");
        vttoai(vt_output::out_mode::terminal, 0, n32, std::span<const std::int32_t>(icn.data(), nz), 1, n32,
               1, errmes);
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "\\\\n  Array COLPTR");
        vttoai(vt_output::out_mode::terminal, 0, nendog + 1,
               std::span<const std::int32_t>(colptr.data(), nendog + 1), 1, nendog + 1, 1, errmes);
    }
    if (flags.rowne || flags.colne) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               "\\\\n  LHS matrix must be structurally singular, because ");
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               "   at least one row or column contains no entries.");
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               "  See above for detailed information about which row(s) and/or column(s).");
        kxsin1::lhsing = true;
        return fail("E-One row or column of LHS matrix has no entries", termination::user_err_id, errmes);
    }
    if (nendog != z.nequat && z.isup26 == 0) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               " **STOP since NENDOG is not equal to the number of equations.");
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, " DO NOT do LU decomposition.");
        return fail("E-NENDOG does not equal NEQUAT", termination::user_err_id, errmes);
    }
}
