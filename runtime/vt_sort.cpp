// Ranking sorts (keys sorted in place with the permutation) and block copies of arrays of up to
// seven dimensions, first index fastest.
#include "runtime/vt_sort.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"

namespace {

// Key order: numbers as usual; a value that is not a number is above every number and equal to
// any other such value, so every partition loop finds its stop.
template <typename T>
bool key_less(T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
        // The order of the two tests matters: with a NaN on both sides this one answers false, so
        // two such values count as equal. Integer keys drop both tests at compile time.
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
    }
    return a < b;
}

// The partition sort over positions left..right of key[]. Parts
// are disjoint, so sorting the smaller one first and looping on the larger gives exactly the
// result of "left part, then right part" while keeping the stack shallow.
template <typename T>
void quick_sort(T* key, std::int32_t* order, std::int64_t left, std::int64_t right) {
    // A range of at most six positions (right - left <= 5) leaves the loop for the exchange sort
    // below. Each pass splits the range in two; when both parts need sorting, one goes to a
    // recursive call and the other becomes the new left..right.
    while (left + 5 < right) {
        // Both start one place outside the range because the scans step before they test.
        std::int64_t i = left - 1, j = right + 1;
        // Held by value, since the exchanges below may move the element it was read from.
        const T pivot = key[(left + right) / 2];
        while (true) {
            // Neither scan tests for the ends of the range. The pivot's own element stops the
            // first pass of both, and each exchange leaves a key on either side that stops the
            // next.
            do ++i; while (key_less(key[i], pivot));
            do --j; while (key_less(pivot, key[j]));
            if (i >= j) break;
            std::swap(key[i], key[j]);
            std::swap(order[i], order[j]);
        }
        // Both scans stopped on one element, so it equals the pivot and can stay in the left part.
        // From here i is j + 1, and left..j and i..right cover the range without overlap.
        if (i == j) ++i;
        const bool do_left = left < j, do_right = i < right;
        if (do_left && do_right) {
            if (j - left < right - i) {
                quick_sort(key, order, left, j);
                left = i;
            } else {
                quick_sort(key, order, i, right);
                right = j;
            }
        } else if (do_left) {
            right = j;
        } else if (do_right) {
            left = i;
        } else {
            return;
        }
    }
    // Each round brings the smallest remaining key to position i - 1. Keys 3, 1, 2 with order 1,
    // 2, 3 become 1, 3, 2 and then 1, 2, 3, while order ends as 2, 3, 1: the smallest key came
    // from position 2.
    if (left < right) {
        for (std::int64_t i = left + 1; i <= right; ++i)
            for (std::int64_t k = i; k <= right; ++k)
                if (key_less(key[k], key[i - 1])) {
                    std::swap(key[i - 1], key[k]);
                    std::swap(order[i - 1], order[k]);
                }
    }
}

// Joins the steps shared by both key types. list0 and order0 must each hold n entries; every
// exchange is made in both, so a key and its original position stay paired.
template <typename T>
void rank_sort(std::int32_t n, bool rankdown, T* list0, std::int32_t* order0) {
    // Nothing to sort: both arrays stay untouched, order0 included.
    if (n <= 0) return;
    for (std::int32_t i = 0; i < n; ++i) order0[i] = i + 1;
    // Positions shifted down by one throughout: the same pivots and the same exchanges.
    quick_sort(list0, order0, 0, n - 1);
    // Reversing after an ascending sort also reverses the order among equal keys and puts NaN
    // values first.
    if (rankdown) {
        std::reverse(list0, list0 + n);
        std::reverse(order0, order0 + n);
    }
}

// Guards the array overloads before they pass on bare pointers, which carry no size. A count of
// zero or less passes here and is handled in rank_sort.
template <typename T>
void sized(std::int32_t n, const vt::array1<T>& list, const vt::array1<std::int32_t>& order, const char* rout) {
    if (n > list.size() || n > order.size())
        termination::error_stop(rout, "E-NUMBERTOSORT larger than the arrays", termination::prog_err_id);
}

// Labels handed to tstlei, indexed by dimension: a bad start in the third dimension goes with
// pos_start[2]. The two tables below do the same for counts and ends.
constexpr std::array<const char*, 7> pos_start{"E 1 110", "E 1 120", "E 1 130", "E 1 140",
                                               "E 1 150", "E 1 160", "E 1 170"};
constexpr std::array<const char*, 7> pos_count{"E 1 210", "E 1 220", "E 1 230", "E 1 240",
                                               "E 1 250", "E 1 260", "E 1 270"};
constexpr std::array<const char*, 7> pos_end{"E 1 310", "E 1 320", "E 1 330", "E 1 340",
                                             "E 1 350", "E 1 360", "E 1 370"};

// Copies a block to the same place in an array of the same shape; elements of arr2 outside the
// block keep their values. Starts are 1-based, and errmes is written only when a check fails.
template <typename T>
void block_copy(const char* rout, const std::array<std::int64_t, 7>& d, std::span<const T> arr1, std::span<T> arr2,
                const std::array<std::int64_t, 7>& s, const std::array<std::int64_t, 7>& n, std::string& errmes) {
    // Checks in the fixed order: starts, counts, ends.
    const auto check = [&](std::int64_t a, std::int64_t b, const char* where) {
        std::string e;
        tstlei(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), where, e);
        // Only a text beginning with 'E' counts as a failure; the caller's errmes is otherwise
        // left alone.
        if (!e.empty() && e[0] == 'E') {
            errmes = e;
            termination::error_stop(rout, errmes, termination::user_err_id);
        }
    };
    for (std::size_t k = 0; k < 7; ++k) check(1, s[k], pos_start[k]);
    for (std::size_t k = 0; k < 7; ++k) check(0, n[k], pos_count[k]);
    // An empty run may start just past the end: extent 4, start 5, count 0 gives an end of 4.
    for (std::size_t k = 0; k < 7; ++k) check(s[k] + n[k] - 1, d[k], pos_end[k]);
    std::int64_t total = 1;
    for (std::int64_t dk : d) total *= dk;
    // One zero count makes the whole block empty. Returning before the size test lets a caller
    // pass empty spans in that case.
    for (std::int64_t nk : n)
        if (nk == 0) return;
    // Both spans must cover the full shape, not just the block, because offsets are computed from
    // the full extents.
    if (static_cast<std::int64_t>(arr1.size()) < total || static_cast<std::int64_t>(arr2.size()) < total)
        termination::error_stop(rout, "E-Array smaller than its extents", termination::prog_err_id);

    // Runs along the first dimension are contiguous: copy each run as one block.
    std::array<std::int64_t, 7> mult{};
    mult[0] = 1;
    // mult[k] is the distance in elements between neighbours along dimension k + 1: extents 4, 3,
    // 2 give 1, 4, 12.
    for (std::size_t k = 1; k < 7; ++k) mult[k] = mult[k - 1] * d[k - 1];
    for (std::int64_t i7 = s[6]; i7 < s[6] + n[6]; ++i7)
        for (std::int64_t i6 = s[5]; i6 < s[5] + n[5]; ++i6)
            for (std::int64_t i5 = s[4]; i5 < s[4] + n[4]; ++i5)
                for (std::int64_t i4 = s[3]; i4 < s[3] + n[3]; ++i4)
                    for (std::int64_t i3 = s[2]; i3 < s[2] + n[2]; ++i3)
                        for (std::int64_t i2 = s[1]; i2 < s[1] + n[1]; ++i2) {
                            // Turns 1-based indices into a 0-based offset. With extents 4 x 3,
                            // starts 2, 2 and counts 2, 2, the runs begin at 1 + 4 = 5 and 1 + 8 =
                            // 9, so offsets 5, 6, 9 and 10 are copied.
                            const std::int64_t at = (s[0] - 1) + (i2 - 1) * mult[1] + (i3 - 1) * mult[2] +
                                                    (i4 - 1) * mult[3] + (i5 - 1) * mult[4] + (i6 - 1) * mult[5] +
                                                    (i7 - 1) * mult[6];
                            std::copy_n(arr1.begin() + at, n[0], arr2.begin() + at);
                        }
}

}  // namespace

void vtqsort(std::int32_t numbertosort, bool rankdown, float* list, std::int32_t* order) {
    vt_callinfo::scope ci("VTQSORT");
    rank_sort(numbertosort, rankdown, list, order);
}
void vtqsorti8(std::int32_t numbertosort, bool rankdown, std::int64_t* list, std::int32_t* order) {
    vt_callinfo::scope ci("VTQSORTI8");
    rank_sort(numbertosort, rankdown, list, order);
}
// The scope is opened in the pointer overload, so a size failure here is raised before that scope
// exists.
void vtqsort(std::int32_t numbertosort, bool rankdown, vt::array1<float>& list, vt::array1<std::int32_t>& order) {
    sized(numbertosort, list, order, "VTQSORT");
    vtqsort(numbertosort, rankdown, list.data(), order.data());
}
void vtqsorti8(std::int32_t numbertosort, bool rankdown, vt::array1<std::int64_t>& list,
               vt::array1<std::int32_t>& order) {
    sized(numbertosort, list, order, "VTQSORTI8");
    vtqsorti8(numbertosort, rankdown, list.data(), order.data());
}

void vteqar(std::int32_t d1, std::int32_t d2, std::int32_t d3, std::int32_t d4, std::int32_t d5, std::int32_t d6,
            std::int32_t d7, std::span<const float> arr1, std::span<float> arr2, std::int32_t s1, std::int32_t s2,
            std::int32_t s3, std::int32_t s4, std::int32_t s5, std::int32_t s6, std::int32_t s7, std::int32_t n1,
            std::int32_t n2, std::int32_t n3, std::int32_t n4, std::int32_t n5, std::int32_t n6, std::int32_t n7,
            std::string& errmes) {
    vt_callinfo::scope ci("VTEQAR");
    block_copy<float>("VTEQAR", {d1, d2, d3, d4, d5, d6, d7}, arr1, arr2, {s1, s2, s3, s4, s5, s6, s7},
                      {n1, n2, n3, n4, n5, n6, n7}, errmes);
}

void vteqardbl(std::int32_t d1, std::int32_t d2, std::int32_t d3, std::int32_t d4, std::int32_t d5, std::int32_t d6,
               std::int32_t d7, std::span<const double> arr1, std::span<double> arr2, std::int32_t s1,
               std::int32_t s2, std::int32_t s3, std::int32_t s4, std::int32_t s5, std::int32_t s6, std::int32_t s7,
               std::int32_t n1, std::int32_t n2, std::int32_t n3, std::int32_t n4, std::int32_t n5, std::int32_t n6,
               std::int32_t n7, std::string& errmes) {
    vt_callinfo::scope ci("VTEQARDBL");
    block_copy<double>("VTEQARDBL", {d1, d2, d3, d4, d5, d6, d7}, arr1, arr2, {s1, s2, s3, s4, s5, s6, s7},
                       {n1, n2, n3, n4, n5, n6, n7}, errmes);
}

// Starts of 1 and counts equal to the extents make the block the whole array. Failures are
// reported under VTEQAR, which does the work; a zero extent copies nothing.
void vteqr7(std::int32_t d1, std::int32_t d2, std::int32_t d3, std::int32_t d4, std::int32_t d5, std::int32_t d6,
            std::int32_t d7, std::span<const float> arr1, std::span<float> arr2, std::string& errmes) {
    vt_callinfo::scope ci("VTEQR7");
    vteqar(d1, d2, d3, d4, d5, d6, d7, arr1, arr2, 1, 1, 1, 1, 1, 1, 1, d1, d2, d3, d4, d5, d6, d7, errmes);
}
