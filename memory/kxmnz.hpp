// The left-hand-side nonzero storage of a simulation step: the values (eqcoef), row numbers
// (eqrow) and column numbers (eqcol) of the nonzeros with their lengths, the allocators with
// safety margins, the growth that keeps every entry (the sparse LU uses eqcoef and eqrow as its
// factor storage and grows them in the middle of a factorisation), and copies for up to four
// extra threads.
//
// A growth never holds an array twice: the arrays that grow are written to a work file of their
// own, freed, allocated at the new length and read back. The work file is made new and
// exclusively (owner-only) in the run's scratch directory under a name of its own for each
// growth, is deleted by a fatal stop that comes while it exists, and is deleted after reading.
//
// Every allocation asks the allocation seam first; the sizes of margins and tries are computed
// in single precision and truncated, never beyond the largest 4-byte integer.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "modeltables/table_alloc.hpp"

namespace kxmnz {

// A growable array of the storage, elements 1..size(). A fresh allocation holds zeros, taken from
// the system as untouched zero pages where it is large, so that untouched pages still cost
// nothing and no position the factorisation leaves as working space carries earlier contents of
// the process's memory into a file (the LU file writes its row numbers whole).
template <typename T>
class store {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
    struct free_deleter {
        void operator()(T* p) const { std::free(p); }
    };

public:
    T& operator()(std::int64_t i) { return p_.get()[static_cast<std::size_t>(i - 1)]; }
    const T& operator()(std::int64_t i) const { return p_.get()[static_cast<std::size_t>(i - 1)]; }
    T* data() { return p_.get(); }
    const T* data() const { return p_.get(); }
    std::int64_t size() const { return n_; }
    bool allocated() const { return allocated_; }
    std::span<T> span() { return {p_.get(), static_cast<std::size_t>(n_)}; }
    std::span<const T> span() const { return {p_.get(), static_cast<std::size_t>(n_)}; }

    // n elements (at least none); false on a shortage or when still allocated.
    bool allocate(std::int64_t n) {
        if (allocated_ || n < 0 || !vt_alloc_seam::allocation_allowed(n * static_cast<std::int64_t>(sizeof(T)))) return false;
        if (n > 0) {
            p_.reset(static_cast<T*>(std::calloc(static_cast<std::size_t>(n), sizeof(T))));
            if (!p_) return false;
        }
        n_ = n;
        allocated_ = true;
        return true;
    }
    // False when not allocated.
    bool release() {
        if (!allocated_) return false;
        reset();
        return true;
    }
    void reset() {
        p_.reset();
        n_ = 0;
        allocated_ = false;
    }

private:
    std::unique_ptr<T, free_deleter> p_;
    std::int64_t n_ = 0;
    bool allocated_ = false;
};

extern store<float> eqcoef;         // MMNZ1 values; during a factorisation also the LU factors
extern store<std::int32_t> eqrow;   // MMNZ row numbers
extern store<std::int32_t> eqcol;   // MMNZ2 column numbers
extern std::int32_t eqnz;           // entries held (set by the solution driver)
extern std::int32_t mmnz;           // length of eqrow
extern std::int32_t mmnz1;          // length of eqcoef
extern std::int32_t mmnz2;          // length of eqcol
extern std::int32_t mmnz48;         // min(mmnz, mmnz1): usable length of the factor storage
extern std::int32_t minmmnz;        // min(mmnz48, mmnz2)
extern std::int32_t numnwalnz;      // re-allocations of the storage in this run
extern std::int32_t numtry1fails, numtry2fails, numtry3fails;

// Copies of extra thread k (1..4): values, rows, columns, count held and common length.
extern store<float> eqcoef_th1, eqcoef_th2, eqcoef_th3, eqcoef_th4;
extern store<std::int32_t> eqrow_th1, eqrow_th2, eqrow_th3, eqrow_th4;
extern store<std::int32_t> eqcol_th1, eqcol_th2, eqcol_th3, eqcol_th4;
extern std::int32_t eqnz_th1, eqnz_th2, eqnz_th3, eqnz_th4;
extern std::int32_t mmnz_th1, mmnz_th2, mmnz_th3, mmnz_th4;

// Action "p" allocates (the arrays must not be allocated), "d" frees and allocates at exactly
// the lengths, "e" frees and allocates with a safety margin. n1 becomes MMNZ (eqrow), n2 MMNZ1
// (eqcoef), n3 MMNZ2 (eqcol); n1 <= n2. Every entry of eqcoef then reads -246.123.
void allmnz2(std::string_view action, std::int32_t n1, std::int32_t n2, std::int32_t n3, std::string& errmes);
// allmnz2 with n3 = n2.
void allmnz(std::string_view action, std::int32_t n1, std::int32_t n2, std::string& errmes);

// Grows the arrays of dowhich ("fr": eqcoef and eqrow, "3": also eqcol) to at least newminvalue
// entries keeping every entry; trymore asks for the plan of several tries of the growth-rate
// setting. reallocnotdone is true when compression was chosen instead (caller "ma48ag") and the
// storage is unchanged. New entries of eqcoef read -123.123, unless grown_from is given: they are
// then left to the caller, *grown_from is the first of them (0: eqcoef did not grow), and the
// caller makes them read so (fill_grown_from) once it has written those it writes anyway, before
// anything reads them; a caller that moves values into the new entries from storage it gives
// back as it goes then never holds both at once.
void kxsvramnz(std::string_view caller, std::string_view dowhich, bool trymore, std::int64_t newminvalue,
               bool& reallocnotdone, std::string& errmes, std::int64_t* grown_from = nullptr);
// Makes the entries of eqcoef from position from (from 1) to its end read -123.123, as grown
// entries do; nothing when from is 0 or past the end.
void fill_grown_from(std::int64_t from);
// Grows each array by its positive extra, keeping the contents (new entries undefined).
void kxsvramnzxx(std::int32_t coefextra, std::int32_t rowextra, std::int32_t colextra, std::string& errmes);
// Shrinks eqcol to its first newvalue entries.
void kxsvraeqcol(std::int32_t newvalue, std::string& errmes);

// Thread threadnum (1..4; below 1 nothing): "p" allocates its arrays at newsize with count 0,
// "d" grows them to newsize keeping the entries its count says.
void all1eqnzth(std::string_view action, std::int32_t threadnum, std::int32_t newsize, std::string& errmes);
// all1eqnzth "p" for threads 1 .. numthreadsforsm - 1.
void alleqnzth(std::int32_t newsize, std::string& errmes);
// Frees the arrays of one thread (length 0), or of threads 1 .. numthreadsforsm - 1.
void dall1eqnzth(std::int32_t threadnum, std::string& errmes);
void dalleqnzth(std::string& errmes);

// Back to the start of a run: nothing allocated, counters 0 (test fixtures too).
void reset();

}  // namespace kxmnz
