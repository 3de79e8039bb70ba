// Minimum Markowitz order of a square pattern with every pivot on the diagonal: the unsymmetric
// pattern's own elimination, for the blocks whose pattern is far from symmetric, where an order on
// the pattern of B + B^T predicts (and leaves) fill in L and U that the elimination itself would
// not make.
#pragma once

#include <cstdint>
#include <vector>

namespace sparselu {

// The result of diagonal_markowitz_order.
struct markowitz_order_result {
    std::vector<std::int32_t> order;   // the n nodes in elimination order
    std::vector<std::int32_t> lcount;  // by step: entries below the diagonal of its L column
    std::vector<std::int32_t> ucount;  // by step: entries right of the diagonal of its U row
    std::int32_t np = 0;               // the steps eliminated sparse (the counts of the later ones: full)
};

// n nodes; the entries of column v are the rows rows[colstart[v] .. colstart[v + 1]) (node
// numbers; the diagonal may be given or not, duplicates not). Each step eliminates the node of
// least (r - 1)(c - 1), r and c the entries of its row and column in the remaining matrix with
// the fill of the earlier steps (ties: the least r + c, then the lowest number). The steps are
// exact as long as they are made: from the first step at which dense_min nodes or more remain and
// the remaining matrix holds dense_density of its places or more, the rest is left dense (np
// there; its nodes follow in the order of their numbers, their counts full).
// False, with the result unset, once the work (list entries visited) passes work_limit, or once
// the storage of the L and U parts (pivots included, the dense rest stored full) must pass
// storage_limit: every entry of the remaining matrix stays in L or U, so that the entries of the
// steps made and of the remaining matrix, and a pivot for each remaining node, are a lower bound.
[[nodiscard]] bool diagonal_markowitz_order(std::int32_t n, const std::vector<std::int64_t>& colstart,
                                            const std::vector<std::int32_t>& rows, double dense_density,
                                            std::int32_t dense_min, double storage_limit, std::int64_t work_limit,
                                            markowitz_order_result& out);

}  // namespace sparselu
