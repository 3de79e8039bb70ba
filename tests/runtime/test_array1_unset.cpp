// A character array allocated unset, and the value-filling operations of every array after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "runtime/vt_array1.hpp"

namespace {

// Any array: allocate_unset gives n elements to be written; other element types start at zero.
TEST(Array1Unset, GivesTheSizeAndWritableElements) {
    for (const std::int64_t n : {0, 1, 7, 4096, -3}) {
        vt::array1<char> c;
        c.allocate_unset(n);
        const std::int64_t want = std::max<std::int64_t>(n, 0);
        EXPECT_EQ(c.size(), want) << n;
        for (std::int64_t i = 1; i <= want; ++i) c(i) = static_cast<char>('a' + i % 26);
        for (std::int64_t i = 1; i <= want; ++i) EXPECT_EQ(c(i), static_cast<char>('a' + i % 26));
        vt::array1<std::int32_t> k(5, 9);
        k.allocate_unset(n);
        EXPECT_EQ(k.size(), want) << n;
        EXPECT_TRUE(std::all_of(k.begin(), k.end(), [](std::int32_t v) { return v == 0; })) << n;
    }
}

// Memory that held other characters is filled again by every operation that gives a value: the
// constructor, growing, assigning and adding keep their zero or blank fill.
TEST(Array1Unset, ValueOperationsStillFillReusedMemory) {
    struct step {
        const char* name;
        void (*apply)(vt::array1<char>&);
        std::int64_t size;
        char fill;  // what every element holds after it
    };
    const step steps[] = {
        {"grow with zeros", [](vt::array1<char>& a) { a.resize(0); a.resize(64); }, 64, '\0'},
        {"grow with blanks", [](vt::array1<char>& a) { a.resize(0); a.resize(64, ' '); }, 64, ' '},
        {"assign blanks", [](vt::array1<char>& a) { a.assign(64, ' '); }, 64, ' '},
        {"assign smaller", [](vt::array1<char>& a) { a.assign(10, '-'); }, 10, '-'},
        {"clear and add", [](vt::array1<char>& a) { a.clear(); for (int i = 0; i < 64; ++i) a.push_back('+'); }, 64, '+'},
    };
    for (const step& s : steps) {
        vt::array1<char> a;
        a.allocate_unset(64);
        std::fill(a.begin(), a.end(), 'x');
        s.apply(a);
        ASSERT_EQ(a.size(), s.size) << s.name;
        EXPECT_TRUE(std::all_of(a.begin(), a.end(), [&s](char c) { return c == s.fill; })) << s.name;
    }
    const vt::array1<char> zeros(32);
    EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](char c) { return c == '\0'; }));
    const vt::array1<char> blanks(32, ' ');
    EXPECT_TRUE(std::all_of(blanks.begin(), blanks.end(), [](char c) { return c == ' '; }));
}

}  // namespace
