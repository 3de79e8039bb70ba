// Approximate minimum degree order of a symmetric pattern (the pattern of B + B^T of a diagonal
// block), on flat arrays: quotient graph with element absorption, supervariables found by
// hashing, approximate external degrees, aggressive absorption, and dense nodes set aside.
#pragma once

#include <cstdint>
#include <vector>

namespace sparselu {

// n nodes; the neighbours of node i are adj[xadj[i] .. xadj[i + 1]) (both directions given, no
// self loops, no duplicates). Nodes with more than `dense` neighbours take no part and come
// last. order receives the n nodes in elimination order (postordered), and below[q] the entries
// below the diagonal of column q of the symmetric factor in that order, as the approximate
// degrees give them (an upper bound on its entries in the rows of the nodes that take part; the
// columns of the nodes set aside counted full).
void amd_order(std::int32_t n, const std::vector<std::int64_t>& xadj, const std::vector<std::int32_t>& adj,
               std::int32_t dense, std::vector<std::int32_t>& order, std::vector<std::int32_t>& below);

// The same graph with its nodes numbered breadth first: from node 0 (then from the lowest node
// not reached, for each further component), each node's neighbours taken in the order of their
// numbers. by_level[u] is the node numbered u; xadj2 and adj2 give the neighbours of each node
// in the new numbers, ascending.
void breadth_first_numbering(std::int32_t n, const std::vector<std::int64_t>& xadj,
                             const std::vector<std::int32_t>& adj, std::vector<std::int32_t>& by_level,
                             std::vector<std::int64_t>& xadj2, std::vector<std::int32_t>& adj2);

}  // namespace sparselu
