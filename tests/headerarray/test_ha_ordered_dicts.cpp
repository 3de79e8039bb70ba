// Dictionaries of header records: buckets and key order, growth, order list, counted values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headerarray/ha_ordered_dicts.hpp"
#include "runtime/vt_output.hpp"

namespace dict_test {

// A counted value that records when it is freed.
struct value {
    // Starts at 1 because whoever creates a value already holds one reference to it.
    std::int32_t ref_count = 1;
    int id = 0;
    // Shared by every test in the process, so a test that checks exact totals has to set it to 0
    // first.
    static inline int freed = 0;
};
// Declared ahead of its definition because the retain function below calls it.
void dict_value_release(value*& holder);
// Makes holder point at v and counts the new reference. The early return matters: if holder
// already held the last reference to v, releasing first would delete v before it was counted
// again. A null v just empties the holder.
void dict_value_retain(value*& holder, value* v) {
    if (holder == v) return;
    dict_value_release(holder);
    holder = v;
    if (v) ++v->ref_count;
}
// Clears the holder even when other references keep the value alive; only the drop to zero deletes
// it and bumps the freed counter.
void dict_value_release(value*& holder) {
    if (holder && --holder->ref_count == 0) {
        ++value::freed;
        delete holder;
    }
    holder = nullptr;
}

}  // namespace dict_test

namespace {

using dict_test::value;
using dict = ha_dicts::str_dict<value>;

std::vector<std::string> keys_of(const dict* d) {
    std::vector<std::string> out;
    for (const str& k : d->keys()) out.push_back(k.chars());
    return out;
}

// Sets a fresh value under key; the dictionary holds the only reference afterwards.
void put(dict* d, const char* key, int id) {
    // The count goes 1 on creation, 2 once the dictionary has stored it, and back to 1 when the
    // local reference is dropped.
    value* v = new value;
    v->id = id;
    d->set(str(key), v);
    dict_test::dict_value_release(v);
}

TEST(HaDicts, BucketsOfSubHeaderNamesWithFourteenBuckets) {
    struct Case {
        const char* key;
        int bucket;
    } cases[] = {{"HNAM", 1}, {"0002", 1}, {"0004", 2}, {"0001", 3}, {"DATA", 6}, {"0008", 6},
                 {"0009", 9}, {"0010", 10}, {"0003", 11}, {"0006", 11}, {"0005", 12}, {"0007", 14}};
    // Buckets are numbered from 1, hence the + 1. Pairs that collide here, such as HNAM and 0002
    // in bucket 1, are what the iteration order test relies on.
    for (const Case& c : cases) EXPECT_EQ(m_str::joaat_hash_str(str(c.key)) % 14 + 1, c.bucket) << c.key;
    EXPECT_EQ(m_str::joaat_hash_str(str("")), 0);
}

TEST(HaDicts, UnorderedIterationIsBucketOrderNewestFirst) {
    dict* d = nullptr;
    ha_dicts::init(d, 14, "HinfoDict");
    put(d, "DATA", 1);
    put(d, "HNAM", 2);
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{"HNAM", "DATA"}));
    // 0002 shares bucket 1 with HNAM and goes to the head of that chain, so it comes out before
    // HNAM.
    put(d, "0002", 3);
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{"0002", "HNAM", "DATA"}));
    put(d, "0001", 4);
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{"0002", "HNAM", "0001", "DATA"}));
    ha_dicts::release(d);
    EXPECT_EQ(d, nullptr);

    // A header with HNAM, DATA and one long name is written HNAM, 0001, DATA.
    ha_dicts::init(d, 14, "HinfoDict");
    // Insertion order differs from the expected order on purpose: the buckets are 1, 6 and 3, so
    // iteration yields HNAM, 0001, DATA.
    put(d, "HNAM", 1);
    put(d, "DATA", 2);
    put(d, "0001", 3);
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{"HNAM", "0001", "DATA"}));
    ha_dicts::release(d);
}

TEST(HaDicts, KeysIgnoreCaseButNotBlanks) {
    dict* d = nullptr;
    ha_dicts::init(d, 14);
    put(d, "DATA", 1);
    put(d, "Data", 2);  // replaces, keeps the first spelling
    EXPECT_EQ(d->size(), 1);
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{"DATA"}));
    value* v = nullptr;
    d->get(str("data"), v);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->id, 2);
    // One reference belongs to the dictionary and one to v, which get filled in; v must therefore
    // be released by the caller.
    EXPECT_EQ(v->ref_count, 2);
    dict_test::dict_value_release(v);
    // A trailing blank makes a different key, so this adds a second entry instead of replacing
    // DATA.
    put(d, "DATA ", 3);
    EXPECT_EQ(d->size(), 2);
    EXPECT_TRUE(d->haskey(str("data ")));
    EXPECT_FALSE(d->haskey(str("DAT")));
    d->get(str("none"), v);
    EXPECT_EQ(v, nullptr);
    d->del(str("none"));
    EXPECT_EQ(d->size(), 2);
    ha_dicts::release(d);
}

// The load is tested before a new key goes in, against the limit 0.666. With 14 buckets, 9/14 =
// 0.643 still fits but 10/14 = 0.714 does not, so the 11th key doubles the table. Likewise 14/20 =
// 0.7 gives the 15th key and 17/25 = 0.68 the 18th.
TEST(HaDicts, GrowthPoints) {
    struct Case {
        std::int32_t volume;
        int grows_at;  // the key whose insertion doubles the table
    } cases[] = {{14, 11}, {20, 15}, {25, 18}};
    for (const Case& c : cases) {
        dict* d = nullptr;
        ha_dicts::init(d, c.volume);
        for (int i = 1; i < c.grows_at; ++i) put(d, ("K" + std::to_string(i)).c_str(), i);
        EXPECT_EQ(d->bucket_count(), c.volume);
        // The table is already past the load limit here, so this would grow it if the load were
        // tested before looking for an existing key.
        put(d, "K1", 100);  // replacing never grows
        EXPECT_EQ(d->bucket_count(), c.volume);
        put(d, ("K" + std::to_string(c.grows_at)).c_str(), c.grows_at);
        EXPECT_EQ(d->bucket_count(), 2 * c.volume) << c.volume;
        EXPECT_EQ(d->size(), c.grows_at);
        for (int i = 1; i <= c.grows_at; ++i) EXPECT_TRUE(d->haskey(str("k" + std::to_string(i))));
        // Clearing drops the entries but keeps the grown bucket table.
        d->clear();
        EXPECT_EQ(d->size(), 0);
        EXPECT_EQ(d->bucket_count(), 2 * c.volume);
        EXPECT_TRUE(d->keys().empty());
        ha_dicts::release(d);
    }
}

TEST(HaDicts, GrowthReversesEntriesMeetingInOneBucket) {
    // With one bucket every key shares the chain; growth to 2 visits it newest first and pushes
    // each entry at the head of its new chain.
    dict* d = nullptr;
    ha_dicts::init(d, 1);
    put(d, "A", 1);  // 0/1: no growth
    put(d, "B", 2);  // 1/1 > 0.666: grows to 2 first
    std::vector<std::string> expect;
    // The expected order is built from the hashes: lower bucket first, and B before A should both
    // land in the same one, since B is inserted at the head after the growth.
    for (std::int64_t b = 0; b < 2; ++b)
        for (const char* k : {"B", "A"})
            if (m_str::joaat_hash_str(str(k)) % 2 == b) expect.push_back(k);
    EXPECT_EQ(d->bucket_count(), 2);
    EXPECT_EQ(keys_of(d), expect);
    ha_dicts::release(d);
}

TEST(HaDicts, OrderedDictionaryKeepsInsertionOrder) {
    dict* d = nullptr;
    ha_dicts::init(d, 20, "HINDEX", true);
    for (const char* k : {"ZZ", "AA", "MM", "XXWT", "B"}) put(d, k, 1);
    put(d, "aa", 2);  // re-setting keeps the place
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{"ZZ", "AA", "MM", "XXWT", "B"}));
    d->del(str("AA"));
    put(d, "AA", 3);  // deleted and re-inserted: to the end
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{"ZZ", "MM", "XXWT", "B", "AA"}));
    // Together with the five keys already present this makes 35 entries, enough to grow the table
    // twice, from 20 to 40 and then to 80 buckets.
    for (int i = 0; i < 30; ++i) put(d, ("H" + std::to_string(i)).c_str(), i);  // growth keeps the order
    auto k = keys_of(d);
    EXPECT_EQ(k.front(), "ZZ");
    EXPECT_EQ(k.back(), "H29");
    ha_dicts::release(d);

    ha_dicts::init(d, 20, "HINDEX", true);
    put(d, "ONLY", 1);
    d->del(str("only"));
    // Removing the sole entry has to reset both ends of the order list, or the next insertion
    // would link to an entry that is gone.
    EXPECT_EQ(d->ord_first, nullptr);
    EXPECT_EQ(d->ord_last, nullptr);
    put(d, "NEW", 2);
    EXPECT_EQ(d->ord_first, d->ord_last);
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{"NEW"}));
    ha_dicts::release(d);
}

TEST(HaDicts, ItemsExtendAndCountedValues) {
    dict_test::value::freed = 0;
    dict* a = nullptr;
    dict* b = nullptr;
    ha_dicts::init(a, 14);
    ha_dicts::init(b, 14);
    put(a, "DATA", 1);
    put(b, "data", 2);
    put(b, "HNAM", 3);
    // HNAM is added with b's value, while DATA exists already and only has its value swapped,
    // which frees a's old one.
    a->extend(*b);
    EXPECT_EQ(a->size(), 2);
    auto items = a->items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items(1).key.chars(), "HNAM");
    EXPECT_EQ(items(2).key.chars(), "DATA");  // first spelling kept
    EXPECT_EQ(items(2).val->id, 2);           // value taken from b
    EXPECT_EQ(items(2).val->ref_count, 3);    // a, b and the pair
    // The pairs hold counted references of their own, so they must be released before the
    // dictionaries can free the last ones.
    ha_dicts::items_release(items);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(dict_test::value::freed, 1);    // the old value of DATA
    ha_dicts::release(a);
    ha_dicts::release(b);
    // The replaced DATA value plus the two values that a and b shared, which go only when the
    // second dictionary is released.
    EXPECT_EQ(dict_test::value::freed, 3);
}

TEST(HaDicts, DictionaryOfDictionariesAndTwoHolders) {
    using outer = ha_dicts::str_dict<dict>;
    outer* files = nullptr;
    ha_dicts::init(files);
    dict* headers = nullptr;
    ha_dicts::init(headers, 20, "HINDEX", true);
    // The inner dictionary is counted like any other value: one reference for headers, one for the
    // outer entry. The integer key is stored as its decimal text, which is why "61" deletes it
    // below.
    files->set(m_str::str_from_int(61), headers);
    EXPECT_EQ(headers->ref_count, 2);
    dict* second = nullptr;
    ha_dicts::retain(second, headers);
    EXPECT_EQ(headers->ref_count, 3);
    ha_dicts::release(second);  // others remain: the holder keeps pointing at it
    EXPECT_EQ(second, headers);
    EXPECT_EQ(headers->ref_count, 2);
    files->del(str("61"));
    EXPECT_EQ(headers->ref_count, 1);
    // This is the last reference, so the dictionary is freed and the holder is set to null, unlike
    // the release of second above.
    ha_dicts::release(headers);
    EXPECT_EQ(headers, nullptr);
    ha_dicts::release(files);
}

TEST(HaDicts, ClearWithoutBucketsOnlyReports) {
    // Built directly without init, so it has no buckets; clear prints a message and returns,
    // whereas keys, items and extend end the program.
    dict d;
    d.dict_name = str("HinfoDict");
    vt_output::terminal_capture cap;
    d.clear();
    EXPECT_EQ(cap.text(), " Check the code. Tried to destroy HinfoDict but it did not exist\n");
}

TEST(HaDictsDeathTest, UninitializedDictionaryStopsAtOnce) {
    dict d;
    dict* good = nullptr;
    ha_dicts::init(good);
    // EXPECT_EXIT runs the statement in a child process, so the exit with code 4 leaves this test
    // running and good can still be released at the end.
    EXPECT_EXIT(d.keys(), ::testing::ExitedWithCode(4), "^STOP ERROR: dict is not initialized\n$");
    EXPECT_EXIT(d.items(), ::testing::ExitedWithCode(4), "STOP ERROR: dict is not initialized");
    // Here the target is initialized and the argument is not, so extend has to check the
    // dictionary it reads from.
    EXPECT_EXIT(good->extend(d), ::testing::ExitedWithCode(4), "STOP ERROR: dict is not initialized");
    ha_dicts::release(good);
}

}  // namespace
