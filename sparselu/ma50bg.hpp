// Factorization of one diagonal block: left-looking sparse elimination with threshold
// pivoting, depth-first search for each column's structure, symmetric pruning, a dense tail
// on the BLAS kernels, and a resumable stop when the factor storage runs short.
#pragma once

#include <cstdint>
#include <string>

namespace ma50b_hold {
inline constexpr std::int32_t nholdint = 34;
inline constexpr std::int32_t nholdreal = 5;
inline constexpr std::int32_t fresh = 0;        // holdint50b(1): no interrupted factorization
inline constexpr std::int32_t interrupted = 1;  // holdint50b(1): to be resumed
inline constexpr std::int32_t pos_minlfactnew = 33;
inline constexpr std::int32_t pos_previouslfact = 34;
}  // namespace ma50b_hold

// Status values of the block factorization in info(1).
namespace ma50b_status {
inline constexpr std::int32_t ok = 0;
inline constexpr std::int32_t rank_deficient = 1;
inline constexpr std::int32_t needs_room = 11;
}  // namespace ma50b_status

// All arrays are 1-based in meaning and passed with their first element:
//   aa, irna (ne), iptra (n), cntl (4), icntl (7), ip (m), iq (n or 1), fact, irnf (lfact),
//   iptrl, iptru (n), w (m), iw (m + 2n), info (7), debg (mmdebg), holdint50b (34),
//   holdreal50b (5).
void ma50bg(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, const float* aa,
            const std::int32_t* irna, const std::int32_t* iptra, const float* cntl, const std::int32_t* icntl,
            std::int32_t* ip, const std::int32_t* iq, std::int32_t np, std::int32_t lfact, float* fact,
            std::int32_t* irnf, std::int32_t* iptrl, std::int32_t* iptru, float* w, std::int32_t* iw,
            std::int32_t* info, float& rinfo, std::int32_t mmdebg, const std::int32_t* debg,
            std::int32_t* holdint50b, float* holdreal50b, std::string& errmes);
