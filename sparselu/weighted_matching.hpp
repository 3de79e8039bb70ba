// Matching of a square block that maximises the product of the matched entries' magnitudes,
// each relative to its column's largest, with the row and column scaling factors it proves:
// scaled by them every matched entry is 1 and no entry is larger. Shortest augmenting paths on
// the costs log(column's largest) - log|a| with row and column potentials (Dijkstra on reduced
// costs), after a greedy start on the entries of zero reduced cost.
#pragma once

#include <cstdint>
#include <vector>

namespace sparselu {

// n columns and rows (from 0); column j holds rows row[colstart[j] .. colstart[j + 1]) with
// values val. On success rowof[j] is the row matched to column j and row_factor[i] the factor
// of row i (a power of the matched entries, in single range), and the result is true. False,
// with the outputs unspecified, when no perfect matching uses nonzero entries only or the
// search has looked at more than `work_limit` entries.
bool weighted_matching(std::int32_t n, const std::int64_t* colstart, const std::int32_t* row, const float* val,
                       std::int64_t work_limit, std::vector<std::int32_t>& rowof, std::vector<float>& row_factor);

}  // namespace sparselu
