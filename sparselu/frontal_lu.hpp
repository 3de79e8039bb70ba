// A multifrontal trial factorization for a square block whose pattern is symmetric in the order
// the analysis chose (columns in order, the recommended row of each column at its place). When
// every column takes its recommended row, the structure of the factors is that of the symbolic
// factorization of the pattern, known before any value is looked at: the elimination tree, its
// column counts and its supernodes give each column's place in the factor storage, and each
// supernode is factorized as one dense frontal matrix (the block's entries and its children's
// contribution blocks assembled into it, its pivot block eliminated with diagonal pivots, its
// Schur complement on the single-precision BLAS).
//
// Its results are those of ma50b_trial (sparselu/ma50bg.hpp) on the same inputs, in the same
// layout, when that takes the recommended row of every sparse column: the same pivots, the same
// factor structure, values equal but for the rounding of the sums' order. It gives up (and the
// caller runs ma50b_trial) whenever the trial might do anything else: a recommended row that
// fails the trial's threshold, a column fallen to rounding level, factors past the trial's
// limits, a pattern that is not symmetric, duplicate entries, dropping (CNTL(3) > 0).
#pragma once

#include <cstdint>
#include <vector>

namespace sparselu {

// Whether the analysis tries this kernel on the blocks it may take (on unless a caller turns it
// off on its thread, to compare with the left-looking kernel alone).
inline bool& frontal_trial_on() {
    thread_local bool on = true;
    return on;
}

class frontal_trial {
public:
    // The symbolic phase, from the pattern alone: n columns, ne entries (irna rows from 1, iptra
    // column starts from 1), ip(row) the recommended step of each row (from 1), the first np
    // columns sparse, the others the dense part; limit(k) as ma50b_trial takes it. False when the
    // block is outside this kernel's case.
    bool analyse(std::int32_t n, std::int32_t ne, const std::int32_t* irna, const std::int32_t* iptra,
                 const std::int32_t* ip, std::int32_t np, const std::int64_t* limit);

    // The factor storage (LFACT) that factorize needs.
    std::int64_t storage() const { return storage_; }

    // The numeric phase on the values aa of the analysed pattern (irna, iptra as analysed), with
    // the controls and row scales of ma50b_trial, into fact and irnf (lfact >= storage()), iptrl, iptru (n), ip (n),
    // info (7) and rinfo as ma50b_trial gives them. False when a recommended row fails the test
    // or a column falls to rounding level (the outputs are then to be discarded, but for rinfo:
    // the operations of the fronts done before the one that failed).
    bool factorize(const float* aa, const std::int32_t* irna, const std::int32_t* iptra, const float* cntl,
                   const std::int32_t* icntl, const float* row_scale, std::int64_t lfact, float* fact, std::int32_t* irnf, std::int32_t* iptrl, std::int32_t* iptru,
                   std::int32_t* ip, std::int32_t* info, float& rinfo) const;

private:
    std::int32_t n_ = 0, np_ = 0, ne_ = 0;
    std::int64_t storage_ = 0, need_ = 0, max_front_ = 0, stack_peak_ = 0;
    std::vector<std::int32_t> row_of_step_;       // local row (from 0) of each step
    std::vector<std::int64_t> lstart_;            // entries (i, k), i >= k, of column k: lstart_[k]..
    std::vector<std::int32_t> lrow_;              //   their steps i
    std::vector<std::int32_t> lent_;              //   and their places in aa (from 0)
    std::vector<std::int64_t> ustart_;            // entries (k, c), c > k, of row k
    std::vector<std::int32_t> ucol_, uent_;
    std::vector<std::int32_t> lcount_;            // entries of L column k, its pivot included
    std::vector<std::int32_t> ptr_u_, ptr_l_;     // iptru, iptrl by step (from 0)
    // Fundamental supernodes in postorder: their pivot steps (ascending) and their rows below
    // (ascending).
    std::vector<std::int64_t> sn_piv_start_, sn_row_start_;
    std::vector<std::int32_t> sn_piv_, sn_row_;
    // The fronts in postorder: their supernodes (in postorder, the top one last), the number of
    // their children (whose contribution blocks lie on top of the stack when they come), and
    // whether their contribution block goes to the dense part instead of a parent.
    std::vector<std::int64_t> fr_mem_start_;
    std::vector<std::int32_t> fr_mem_, fr_children_;
    std::vector<char> fr_to_dense_;
    std::vector<std::int32_t> dense_place_;       // the dense row place (from 0) of a step >= np
};

}  // namespace sparselu
