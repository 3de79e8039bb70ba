// Block triangular form: the strongly connected components of the directed graph of a
// pattern with a zero-free diagonal (Tarjan's algorithm, non-recursive).
#pragma once

#include <cstdint>

// Row i holds columns icn(ip(i) .. ip(i)+lenr(i)-1). Out: ior(k) = old index at new position
// k; ib(k) = first position of block k; num blocks. iw: 3n work integers.
void mc13d(std::int32_t n, const std::int32_t* icn, std::int32_t licn, const std::int32_t* ip,
           const std::int32_t* lenr, std::int32_t* ior, std::int32_t* ib, std::int32_t& num, std::int32_t* iw);
void mc13e(std::int32_t n, const std::int32_t* icn, std::int32_t licn, const std::int32_t* ip,
           const std::int32_t* lenr, std::int32_t* arp, std::int32_t* ib, std::int32_t& num, std::int32_t* lowl,
           std::int32_t* numb, std::int32_t* prev);
