// Maximum transversal: a row permutation that puts a nonzero on as many diagonal positions
// as possible, as a maximum matching of rows and columns (greedy Karp-Sipser start, then
// multi-source breadth-first search with tree grafting).
#pragma once

#include <cstdint>
#include <vector>

namespace mc21_methods {

// Bipartite graph: vertices 1..nrows are rows, nrows + c is column c (all 1-based). The rows'
// lists are the pattern as given (row i's columns at row_cols[row_start[i - 1] - 1 ..
// row_start[i] - 2], the last row's up to licn); the columns' lists are built from it.
struct graph {
    std::int32_t n = 0;      // 2N vertices
    std::int32_t nrows = 0;  // N
    const std::int32_t* row_start = nullptr;  // N (1-based positions)
    const std::int32_t* row_cols = nullptr;   // licn columns 1..N
    std::int32_t licn = 0;
    std::vector<std::int32_t> col_start;  // N + 1: column c's rows at col_rows[col_start[c - 1] .. col_start[c] - 1]
    std::vector<std::int32_t> col_rows;   // licn rows, each column's in increasing order
};

// Pattern by rows (row i at icn(ip(i)) .. icn(ip(i+1) - 1), the last row up to licn).
// Out: numnz = structural rank; iperm(c) = row matched to column c (others untouched).
// diagonal_entries: the entries of the pattern on the diagonal (each once), where the caller has
// counted them on the way, or -1 to have them counted here. With n of them (a diagonal without a
// zero) the transversal is every row matched to its own column, given without the search.
void mc21a_interface(std::int32_t n, const std::int32_t* icn, std::int32_t licn, const std::int32_t* ip,
                     const std::int32_t* lenr, std::int32_t* iperm, std::int32_t& numnz,
                     std::int64_t diagonal_entries = -1);

// Gives back the storage mc21a_interface keeps on the thread (the analysis calls it once the
// transversal has served).
void release_storage();

}  // namespace mc21_methods

namespace graphgenbp {

// mate: 2N + 1 entries indexed by vertex (entry 0 unused); 0 = unmatched.
void karpsipserinits(const mc21_methods::graph& g, std::vector<std::int32_t>& mate);
void ms_bfs_graft(const mc21_methods::graph& g, const std::vector<std::int32_t>& matei,
                  std::vector<std::int32_t>& mate, std::int32_t& matched_rows);

}  // namespace graphgenbp
