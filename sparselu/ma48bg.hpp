// The factorize phase of the sparse LU factorization: block by block over the block
// triangular form left by the analysis, in the growable nonzero storage of kxmnz.
#pragma once

#include <cstdint>
#include <string>

// Fill statistics of the last factorization.
namespace kxma48b1 {
inline std::int32_t totnzludiag = 0;
inline std::int32_t maxnzludiag = 0;
inline std::int32_t maxnzludiagblocknumber = -1;
inline std::int32_t nzbeforelargestnzlu = 0;
inline void reset() {
    totnzludiag = 0;
    maxnzludiag = 0;
    maxnzludiagblocknumber = -1;
    nzbeforelargestnzlu = 0;
}
}  // namespace kxma48b1

// Offsets into KEEP of an m x n matrix (names of the layout; positions are offset + index).
struct keep_offsets {
    std::int64_t iptrl, iptru, iptrd, iptro, nblock, mblock, kblock, lblock;
    keep_offsets(std::int32_t m, std::int32_t n, std::int32_t nb)
        : iptrl(std::int64_t(m) + n),
          iptru(iptrl + n),
          iptrd(iptru + n),
          iptro(iptrd + n + 1),
          nblock(iptro + n - 1),
          mblock(nblock + 1),
          kblock(nblock + 2),
          lblock(kblock + 3 * std::int64_t(nb)) {}
};

// The controls the factorize driver gives the block factorization ma50bg: CNTL(1..4) and ICNTL(1),
// (2), (4) and (5) of its own controls, the others 0 (the driver sets ICNTL(6) of a block where its
// ICNTL(8) asks). The analysis's trial factorization takes the same, so that the driver finds the
// factors the analysis kept.
struct ma50_block_controls {
    float cntl[4];
    std::int32_t icntl[7];
    ma50_block_controls(const float* c, const std::int32_t* i)
        : cntl{c[0], c[1], c[2], c[3]}, icntl{i[0], i[1], 0, i[3], i[4], 0, 0} {}
};

// Values of JOB besides 1..3: JOB 1 in reuse mode.
inline constexpr std::int32_t ma48b_job_reuse = 81;

// The factorize driver. A and IRN are kxmnz::eqcoef and kxmnz::eqrow, taken in place.
// keep, cntl (5), icntl (9), w (m), iw (2(m+n)), info (12), debg (mmdebg) with their first element.
void ma48bg(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t& job, const std::int32_t* jcn,
            std::int32_t* keep, const float* cntl, const std::int32_t* icntl, float* w, std::int32_t* iw,
            std::int32_t* info, float& rinfo, std::int32_t mmdebg, const std::int32_t* debg, std::string& errmes);

// The largest storage length (info(4) of ma48bg) a factorization of an n x n matrix of ne
// entries can report: at least 2 ne; otherwise the entries in block order (at most n^2 once
// duplicates are summed) behind which each non-triangular block of order r keeps its factors
// (at most r entries a column, 2 + r^2) below a reserved dense part (at most max(r^2, 2 r)) and
// the incoming column (r), with r + 1 positions to spare: less than 2 r^2 + 3 r + 3 a block,
// so 2 n^2 + 6 n over all blocks. A count read back from a file is checked against it.
inline std::int64_t ma48b_storage_bound(std::int32_t n, std::int32_t ne) {
    const std::int64_t nn = n < 0 ? 0 : n, entries = ne < 0 ? 0 : ne;
    const std::int64_t factors = 3 * nn * nn + 6 * nn + 2;
    return factors > 2 * entries ? factors : 2 * entries;
}
