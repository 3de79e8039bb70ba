// Ranking sorts (keys sorted in place with the permutation) and block copies of arrays of up to
// seven dimensions, first index fastest.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "runtime/vt_array1.hpp"

// Sorts the first numbertosort keys ascending (descending when rankdown: the exact reverse of
// the ascending result) and sets order(k) to the position the key at k held before the sort.
// Not stable. Values that are not numbers sort after every number.
void vtqsort(std::int32_t numbertosort, bool rankdown, vt::array1<float>& list, vt::array1<std::int32_t>& order);
void vtqsorti8(std::int32_t numbertosort, bool rankdown, vt::array1<std::int64_t>& list,
               vt::array1<std::int32_t>& order);
// The same over plain memory of numbertosort entries (list[0] is position 1).
void vtqsort(std::int32_t numbertosort, bool rankdown, float* list, std::int32_t* order);
void vtqsorti8(std::int32_t numbertosort, bool rankdown, std::int64_t* list, std::int32_t* order);

// arr2(i1..i7) = arr1(i1..i7) over the block s_k .. s_k + n_k - 1 of arrays shaped d1 x .. x d7.
void vteqar(std::int32_t d1, std::int32_t d2, std::int32_t d3, std::int32_t d4, std::int32_t d5, std::int32_t d6,
            std::int32_t d7, std::span<const float> arr1, std::span<float> arr2, std::int32_t s1, std::int32_t s2,
            std::int32_t s3, std::int32_t s4, std::int32_t s5, std::int32_t s6, std::int32_t s7, std::int32_t n1,
            std::int32_t n2, std::int32_t n3, std::int32_t n4, std::int32_t n5, std::int32_t n6, std::int32_t n7,
            std::string& errmes);
void vteqardbl(std::int32_t d1, std::int32_t d2, std::int32_t d3, std::int32_t d4, std::int32_t d5, std::int32_t d6,
               std::int32_t d7, std::span<const double> arr1, std::span<double> arr2, std::int32_t s1,
               std::int32_t s2, std::int32_t s3, std::int32_t s4, std::int32_t s5, std::int32_t s6, std::int32_t s7,
               std::int32_t n1, std::int32_t n2, std::int32_t n3, std::int32_t n4, std::int32_t n5, std::int32_t n6,
               std::int32_t n7, std::string& errmes);
// Whole-array copy.
void vteqr7(std::int32_t d1, std::int32_t d2, std::int32_t d3, std::int32_t d4, std::int32_t d5, std::int32_t d6,
            std::int32_t d7, std::span<const float> arr1, std::span<float> arr2, std::string& errmes);
