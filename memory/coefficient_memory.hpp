// Coefficient storage statement by statement in the memory-saving modes of data jobs: what is
// allocated before a statement and freed after it, the coefficient memory counters, and the
// whole-model operations (allocate every coefficient, free every coefficient, size the
// interpreter's run-time stacks).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Before statement thisigno: allocates the statement's own coefficient (READ or FORMULA) when it
// is not allocated and, in minimum-memory mode, reads back the other coefficients of its list
// from their scratch copies.
void kxchmembefig(std::int32_t thisigno, std::string& errmes);
// After statement thisigno (low-memory or minimum-memory mode): frees the coefficients of a
// DISPLAY, FORMULA, SET or WRITE outside every LOOP that no later statement of this pass needs;
// in minimum-memory mode every coefficient of the list is spilled and freed.
void kxchmemaftig(std::int32_t thisigno, std::string& errmes);
// Recomputes the coefficient memory counters of kdkxcom1 (the only routine that changes them).
void kxcsmem(std::string& errmes);
// Allocates and initialises every coefficient that is not post-simulation.
void kxalanpc(std::string& errmes);
// Frees every allocated coefficient.
void kxdaac(std::string& errmes);
// Sizes the interpreter's run-time stacks to the largest pre-simulation set (at most 100).
void kxchmmtog(std::string& errmes);

namespace coefficient_memory {

// What the later statements of this pass do with a coefficient (the needed-later scan).
struct later_use {
    bool needed = false;        // a later FORMULA, READ or SET (or counted WRITE or DISPLAY) uses it
    bool header_write = false;  // a later WRITE to a header-array file uses it
};
// The needed-later scan for coefficient csno (1..numcs) after statement thisigno. Answered from
// indexes built once per pass, so a whole pass costs time linear in the size of the model.
later_use needed_later(std::int32_t csno, std::int32_t thisigno);

// Coefficient csno was allocated or freed (the forwarding of kxal1c and kxda1c reports every
// call): kxcsmem recounts only such coefficients. Inline, below.
inline void allocation_changed(std::int32_t csno);

// Drops the indexes built from the instruction-group table; the next call rebuilds them. Tables
// are read once at start-up; a caller that rewrites them in place (tests) calls this.
void forget_tables();

// An array of trivial values whose storage is kept while it is large enough; new entries are not
// initialised (every user writes the entries it reads).
template <class T>
struct kept_array {
    std::unique_ptr<T[]> data;
    std::size_t room = 0;
    // Room for at least n entries.
    T* ensure(std::size_t n) {
        if (room < n || !data) {
            data = std::make_unique_for_overwrite<T[]>(n > 0 ? n : 1);
            room = n;
        }
        return data.get();
    }
    T& operator[](std::size_t i) { return data[i]; }
};

// State of the routines above (indexes and the scratch-copy bookkeeping).
struct state {
    // Built from the instruction-group table: start of each statement's list (skip[g] = sum of
    // ncsrig over the groups before g, g = 1..numig + 1; the lists end within TCSRIG, so the
    // starts fit 4 bytes) and each group's statement kind and place relative to LOOPs, coded.
    bool tables_built = false;
    std::int32_t built_numig = -1, built_tcsrig = -1, built_numcs = -1, built_numloopig = -1;
    kept_array<std::int32_t> skip;
    kept_array<char> kinds;
    std::int32_t first_bad_loop_group = 0;  // first LOOP group without a begin or end record (0 none)
    // The statement whose last check before it found nothing to do (its own coefficient, 0 none,
    // in memory and no minimum-memory mode): the same again while that coefficient stays in
    // memory, as in a LOOP's body repetition after repetition (0: none; cleared with the tables).
    std::int32_t settled_igno = 0, settled_own = 0;
    // Built once per pass: the last later group that needs each coefficient and the last WRITE to
    // a header-array file of it (0 none; the second only when the pass has such a WRITE).
    bool pass_built = false;
    bool pass_prelim = false, pass_debug234 = false;
    bool pass_header_writes = false;  // last_header_write was filled for this pass
    int pass_postsim = 0;  // the post-simulation pass flags the index was built under
    std::int32_t pass_last_igno = 0;  // last statement scanned in this pass
    std::vector<std::int32_t> last_need;
    std::vector<std::int32_t> last_header_write;
    // Also built once per pass, for each statement after which coefficients may be freed (a
    // DISPLAY, FORMULA, SET or WRITE outside every LOOP): the entries of its list that no later
    // statement needs, each coefficient once and in list order, as candidates to free (cs) or
    // to keep for a later WRITE to a header-array file (-cs); a number above NUMCS is kept
    // (it stops the run when reached). Statement g's entries are
    // free_list[free_at[g + 1]] .. free_list[free_at[g] - 1] (free_at has numig + 2 entries).
    kept_array<std::int32_t> free_list;
    kept_array<std::int32_t> free_at;
    // The group whose list last listed each coefficient, among the statements that do not mark
    // their entries as needed (cleared when the first of them comes in a pass).
    std::vector<std::int32_t> seen_in;
    // The counters as sums over the coefficients: the bytes each one adds now (sum[0] before the
    // simulation, sum[1] after it), and those that were allocated or freed since the last count
    // (each listed once, so the list has room for every coefficient).
    bool sums_valid = false;
    std::int32_t sums_numcs = -1;
    bool sums_usedoublec = false;
    std::int64_t sum[2] = {0, 0};
    static constexpr std::uint8_t counted_post = 1;     // counted in the post-simulation sum
    static constexpr std::uint8_t counted_changed = 2;  // listed in changed_list
    kept_array<std::int64_t> counted_bytes;   // 0..sums_numcs: bytes counted for each coefficient
    kept_array<std::uint8_t> counted_flags;   // 0..sums_numcs: counted_post, counted_changed
    kept_array<std::int32_t> changed_list;
    std::int32_t nchanged = 0;
};
inline state st;

[[gnu::always_inline]] inline void allocation_changed(std::int32_t csno) {
    if (!st.sums_valid || csno < 1 || csno > st.sums_numcs) return;
    std::uint8_t& f = st.counted_flags[static_cast<std::size_t>(csno)];
    if (f & state::counted_changed) return;
    f |= state::counted_changed;
    st.changed_list[static_cast<std::size_t>(st.nchanged++)] = csno;
}

// Restores everything to its start (start of a run, test fixtures).
void reset();

}  // namespace coefficient_memory
