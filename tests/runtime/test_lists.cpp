// Growable lists: capacity doubling, insert and delete, misuse stops and their lines.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/vt_lists.hpp"
#include "runtime/vt_output.hpp"
#include "tests/support/death_helpers.hpp"

using namespace vt_list_str;
using namespace vt_list_int;
using namespace vt_list_ch32;

TEST(Lists, DefaultCapacityDoublesAndKeepsOrder) {
    list_str l = create_list_str();
    EXPECT_EQ(l.list_p.size(), 20u);
    EXPECT_EQ(s2c(l.list_name), "UKNOWN");
    for (int i = 1; i <= 41; ++i) {
        list_str_append(l, m_str::str_from_int(i));
        if (i == 20) {
            EXPECT_EQ(l.list_p.size(), 20u);
        }
        if (i == 21) {
            EXPECT_EQ(l.list_p.size(), 40u);
        }
    }
    EXPECT_EQ(l.list_p.size(), 80u);
    for (int i = 1; i <= 41; ++i) EXPECT_EQ(s2c(list_str_get(l, i)), std::to_string(i));
    EXPECT_EQ(list_str_size(l), 41);
}

TEST(Lists, InsertDeleteAndCopies) {
    list_str l = create_list_str(2, "A");
    str s("b");
    list_str_append(l, s);
    s.mutable_chars() = "changed";
    list_str_insert(l, str("a"), 1);
    list_str_insert(l, str("c"), 3);  // at size + 1: append
    EXPECT_EQ(s2c(join_list_str(l, ',')), "a,b,c");
    list_str_set(l, str("B"), 2);
    list_str_delete(l, 3);
    EXPECT_EQ(list_str_size(l), 2);
    list_str_append(l, str("d"));
    EXPECT_EQ(s2c(join_list_str(l, '-')), "a-B-d");
    EXPECT_EQ(s2c(list_str_top(l)), "d");
    EXPECT_EQ(s2c(list_str_pop(l)), "d");
    list_str_clear(l);
    EXPECT_EQ(ilen(join_list_str(l, ',')), 0);
    EXPECT_EQ(ilen(list_str_pop(l)), 0);  // empty list: empty str, no error
    list_str_destroy(l);
    EXPECT_EQ(list_str_size(l), -1);
    l = create_list_str();
    list_str_append(l, str("x"));
    EXPECT_EQ(list_str_size(l), 1);
}

TEST(Lists, IntegerAndNameLists) {
    list_int li = create_list_int(1);
    for (int i = 1; i <= 5; ++i) list_int_append(li, i * 10);
    list_int_insert(li, 5, 1);
    list_int_delete(li, 6);
    EXPECT_EQ(list_int_get(li, 1), 5);
    EXPECT_EQ(list_int_top(li), 40);
    EXPECT_EQ(list_int_pop(li), 40);
    list_int_set(li, 7, 1);
    EXPECT_EQ(list_int_get(li, 1), 7);
    EXPECT_EQ(list_int_size(li), 4);

    std::string n1 = "ALPHA", n2 = "BETA";
    list_ch32 lc = create_list_ch32(1, "names");
    list_ch32_append(lc, &n1);
    list_ch32_append(lc, &n2);
    EXPECT_EQ(lc.list_vol, 2);
    EXPECT_EQ(list_ch32_pop(lc), &n2);
    list_ch32_append(lc, &n1);  // the popped record is used again
    EXPECT_EQ(list_ch32_get(lc, 2), &n1);
    n1 = "CHANGED";
    EXPECT_EQ(*list_ch32_top(lc), "CHANGED");  // a reference, not a copy
    list_ch32_destroy(lc);
    EXPECT_EQ(lc.list_vol, 0);
}

TEST(Lists, NeverCreated) {
    list_int li;
    list_str ls;
    EXPECT_EQ(list_int_size(li), -1);
    vt_output::terminal_capture cap;
    list_str_destroy(ls);
    list_int_destroy(li);
    list_int_clear(li);
    EXPECT_EQ(cap.text(), " WARNING: list is not in use check code for destructor \n");
    EXPECT_EQ(list_int_size(li), -1);
}

TEST(Lists, MisuseStops) {
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[] { list_str l = create_list_str(5, "A"); for (const char* v : {"x", "y", "z"}) list_str_append(l, str(v)); list_str_get(l, 5); },
         "^ Get List 'A' out of bounds at pos            5  size=           3\n$"},
        {[] { list_str l = create_list_str(5, "A"); list_str_set(l, str("x"), 1); },
         "^ Set List 'A' out of bounds at pos            1  size=           0\nSTOP entry out of bounds\n$"},
        {[] { list_str l = create_list_str(5, "B"); list_str_delete(l, 1); }, "^ Delete List 'B' out of bounds"},
        {[] { list_str l = create_list_str(5, "B"); list_str_insert(l, str("x"), 2); }, "^ Insert List 'B' out of bounds"},
        {[] { list_str l; list_str_append(l, str("x")); }, "STOP list is not initialized"},
        {[] { list_int l; list_int_append(l, 1); }, "STOP list is not initialized"},
        {[] { list_int l = create_list_int(); list_int_pop(l); }, "STOP list out of bounds"},
        {[] { list_int l = create_list_int(); list_int_get(l, 1); }, "STOP list_get out of bounds"},
        {[] { list_int l = create_list_int(); list_int_get(l, 0); }, "STOP list_get out of bounds"},
        {[] { list_int l = create_list_int(); list_int_insert(l, 1, 2); }, "STOP entry out of bounds"},
        {[] { list_int l = create_list_int(); list_int_delete(l, 1); }, "STOP entry out of bounds"},
        {[] { list_ch32 l = create_list_ch32(); list_ch32_top(l); }, "STOP list out of bounds"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                vt_test::terminal_to_stderr();
                c.call();
            },
            testing::ExitedWithCode(4), c.text);
    }
}
