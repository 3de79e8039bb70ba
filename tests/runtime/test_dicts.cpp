// Hash dictionaries: case-insensitive keys, growth, exact iteration order, counted values.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/vt_dicts.hpp"
#include "runtime/vt_output.hpp"
#include "tests/support/death_helpers.hpp"

using namespace vt_dict_str_int;
using namespace vt_dict_ivec_ivec;
using namespace m_dict_str_ss_info_type;

namespace {

// Reference order: replays the chain rules (head insertion, doubling past 0.666 per bucket) on
// plain vectors.
std::vector<std::string> expected_order(const std::vector<std::string>& keys, std::int64_t buckets) {
    std::vector<std::vector<std::string>> chains(static_cast<std::size_t>(buckets));
    std::size_t n = 0;
    // The bucket count is captured by reference, so the same lambda serves both before and after a
    // doubling.
    auto bucket = [&](const std::string& k) { return static_cast<std::size_t>(m_str::joaat_hash_str(str(k)) % buckets); };
    for (const auto& k : keys) {
        // The test uses the number of entries before the insertion: with 25 buckets, 16 / 25 =
        // 0.64 stays and 17 / 25 = 0.68 doubles. The limit is a float widened to double, and no
        // doubling may pass 1000000 buckets.
        if (static_cast<double>(n) / static_cast<double>(buckets) > static_cast<double>(0.666f) &&
            2 * buckets <= 1000000) {
            std::vector<std::vector<std::string>> grown(static_cast<std::size_t>(2 * buckets));
            // The count has to change before the entries are moved, since bucket() reads it.
            buckets *= 2;
            // Old chains are walked front to back while each entry goes to the head of its new
            // chain, so entries that stay together end up in reversed order.
            for (auto& c : chains)
                for (auto& e : c) grown[bucket(e)].insert(grown[bucket(e)].begin(), e);
            chains = std::move(grown);
        }
        chains[bucket(k)].insert(chains[bucket(k)].begin(), k);
        ++n;
    }
    std::vector<std::string> out;
    for (auto& c : chains)
        for (auto& e : c) out.push_back(e);
    return out;
}

}  // namespace

TEST(Dicts, CaseInsensitiveKeys) {
    dict_str_int d = create_dict();
    dict_str_int_set(d, str("Abc"), 1);
    // The second spelling updates the same entry, which is why the size stays at one.
    dict_str_int_set(d, str("ABC"), 2);
    EXPECT_EQ(dict_str_int_size(d), 1);
    EXPECT_TRUE(dict_str_int_haskey(d, str("abc")));
    EXPECT_EQ(dict_str_int_get(d, str("aBc")), 2);
    // The default is only returned, not stored; the size check after it confirms that.
    EXPECT_EQ(dict_str_int_get(d, str("nope"), 7), 7);
    EXPECT_EQ(dict_str_int_size(d), 1);
    // Deleting an unknown key has no effect and does not stop the program.
    dict_str_int_del(d, str("nope"));
    dict_str_int_del(d, str("abc"));
    EXPECT_EQ(dict_str_int_size(d), 0);
    dict_str_int_set(d, str("abc"), 3);
    EXPECT_EQ(dict_str_int_get(d, str("ABC")), 3);
    EXPECT_EQ(s2c(d.dict_name), "UNKNOWN");
}

TEST(Dicts, GrowthPoints) {
    dict_str_int d = create_dict();
    // Before the 17th key the load is 16 / 25 = 0.64, still under the limit.
    for (int i = 1; i <= 17; ++i) dict_str_int_set(d, str("k" + std::to_string(i)), i);
    EXPECT_EQ(d.bucket_count(), 25u);
    dict_str_int_set(d, str("k5"), 50);  // existing key: no growth
    EXPECT_EQ(d.bucket_count(), 25u);
    dict_str_int_set(d, str("k18"), 18);
    EXPECT_EQ(d.bucket_count(), 50u);
    // The 34th key meets 33 / 50 = 0.66 and fits; the 35th meets 34 / 50 = 0.68 and doubles the
    // table.
    for (int i = 19; i <= 34; ++i) dict_str_int_set(d, str("k" + std::to_string(i)), i);
    EXPECT_EQ(d.bucket_count(), 50u);
    dict_str_int_set(d, str("k35"), 35);
    EXPECT_EQ(d.bucket_count(), 100u);
    // Growth comes with the 68th key, which finds 67 / 100 = 0.67; the 67th still found 0.66.
    for (int i = 36; i <= 68; ++i) dict_str_int_set(d, str("k" + std::to_string(i)), i);
    EXPECT_EQ(d.bucket_count(), 200u);
}

TEST(Dicts, IterationOrderFollowsBucketsAndChains) {
    std::vector<std::string> keys;
    // The multiplier shares no factor with 1000, so the 300 keys are all different, as
    // expected_order requires, but come in scattered order. They also force several doublings.
    for (int i = 0; i < 300; ++i) keys.push_back("key_" + std::to_string(i * 7919 % 1000));
    dict_str_int d = create_dict(std::nullopt, "ORDER");
    for (const auto& k : keys) dict_str_int_set(d, str(k), 1);
    std::vector<str_int_key_val> items;
    dict_str_int_items(d, items);
    std::vector<std::string> got;
    for (const auto& kv : items) got.push_back(s2c(kv.key));
    EXPECT_EQ(got, expected_order(keys, 25));
    // a small fixed case by hand: bucket order first, newest first within a bucket
    dict_str_int small = create_dict(1, "ONE");
    dict_str_int_set(small, str("a"), 1);  // 0 / 1 entries: no growth
    dict_str_int_set(small, str("b"), 2);  // 1 / 1 > 0.666: two buckets
    // items still holds the 300 entries from above, so the comparison also shows that the call
    // replaces the old contents.
    dict_str_int_items(small, items);
    std::vector<std::string> got2;
    for (const auto& kv : items) got2.push_back(s2c(kv.key));
    EXPECT_EQ(got2, expected_order({"a", "b"}, 1));
}

TEST(Dicts, IntegerVectorKeys) {
    // Two integers select the vector dictionary, with keys of 2 elements and values of 3. A scalar
    // default is therefore spread over three elements below.
    dict_ivec_ivec d = create_dict(2, 3);
    std::vector<std::int32_t> k1{1, -2}, v1{4, 5, 6};
    dict_ivec_ivec_set(d, k1, v1);
    EXPECT_EQ(dict_ivec_ivec_get(d, k1), v1);
    EXPECT_EQ(dict_ivec_ivec_get(d, std::vector<std::int32_t>{9, 9}, 0), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_TRUE(dict_ivec_ivec_haskey(d, k1));
    // negative elements hash by their two's-complement values
    EXPECT_EQ(vt_dict_core::joaat_hash(std::vector<std::int32_t>{-1}),
              vt_dict_core::joaat_hash(std::vector<std::int32_t>{static_cast<std::int32_t>(0xFFFFFFFFu)}));
    EXPECT_EQ(vt_dict_core::joaat_hash(std::vector<std::int32_t>{}), 0);
    vt_output::terminal_capture cap;
    std::vector<ivec_ivec_key_val> items;
    // Listing this dictionary also writes a line to the terminal, which the capture keeps out of
    // the test output and checks.
    dict_ivec_ivec_items(d, items);
    EXPECT_EQ(cap.text(), std::string(20, ' ') + "1\n");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].key, k1);
    dict_ivec_ivec_del(d, k1);
    EXPECT_EQ(dict_ivec_ivec_size(d), 0);
}

TEST(Dicts, DestroyAndMissingBuckets) {
    dict_str_int d;
    vt_output::terminal_capture cap;
    // Destroying a dictionary that was never created only prints a notice. Its name is still
    // empty, hence the two blanks in the text.
    dict_str_int_destroy(d);
    EXPECT_EQ(cap.text(), " Check the code. Tried to destroy  but it did not exist\n");
    d = create_dict(3, "W");
    dict_str_int_set(d, str("x"), 1);
    dict_str_int_destroy(d);
    EXPECT_FALSE(d.created());
    // A destroyed dictionary can be created again, and listing it while empty gives an empty
    // result instead of the stop that an uncreated one causes.
    d = create_dict(3, "W");
    std::vector<str_int_key_val> items;
    dict_str_int_items(d, items);
    EXPECT_TRUE(items.empty());
}

TEST(Dicts, MisuseStops) {
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    // The texts are regular expressions matched against the child's error stream. A failed lookup
    // prints the key as the caller spelled it, or the elements of a vector key in right-aligned
    // columns, before the stop message.
    const Case cases[] = {
        {[] { dict_str_int d = create_dict(); dict_str_int_get(d, str("Foo")); },
         "^ KEY ERROR: Foo\nSTOP ERROR: key not in dict, check before use with the haskey function or provide default\n$"},
        {[] { dict_ivec_ivec d = create_dict(2, 1); dict_ivec_ivec_get(d, std::vector<std::int32_t>{3, -4}); },
         "^ KEY ERROR:            3          -4\nSTOP ERROR: key not in dict"},
        {[] { dict_str_int d; std::vector<str_int_key_val> r; dict_str_int_items(d, r); },
         "STOP ERROR: dict is not initialized"},
        {[] { dict_str_ss_info_type d; std::vector<str> r; dict_str_ss_info_type_keys(d, r); },
         "STOP ERROR: dict is not initialized"},
    };
    for (const Case& c : cases) {
        // Each call ends its process, so it runs in a child. The terminal text is sent to stderr
        // because that is the only stream EXPECT_EXIT matches.
        EXPECT_EXIT(
            {
                vt_test::terminal_to_stderr();
                c.call();
            },
            testing::ExitedWithCode(4), c.text);
    }
}

TEST(Dicts, SubsetMapCacheCountsValues) {
    using ss_info_types::ss_info_type;
    // Both values start with a count of 1, which stands for the test's own pointer and is given
    // back at the very end.
    ss_info_type* a = new ss_info_type{true, {1, 2}, 1};
    ss_info_type* b = new ss_info_type{false, {}, 1};
    dict_str_ss_info_type* h = nullptr;
    dict_str_ss_info_type_init(h, std::nullopt, "SSMAPS");
    dict_str_ss_info_type_set(*h, str("S1"), a);
    EXPECT_EQ(a->ref_count, 2);
    // The hash is passed in ready-made and must be that of the key, in either case. Replacing the
    // value releases a and retains b.
    dict_str_ss_info_type_set(*h, str("s1"), b, m_str::joaat_hash_str(str("s1")));  // moves a count from a to b
    EXPECT_EQ(a->ref_count, 1);
    EXPECT_EQ(b->ref_count, 2);
    ss_info_type* got = nullptr;
    dict_str_ss_info_type_get(*h, str("S1"), got);
    EXPECT_EQ(got, b);
    EXPECT_EQ(b->ref_count, 3);
    // A failed lookup releases what got held before and sets it to null, so the count of b falls
    // from 3 to 2.
    dict_str_ss_info_type_get(*h, str("none"), got);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(b->ref_count, 2);
    dict_str_ss_info_type_set(*h, str("S2"), a);
    std::vector<str_ss_info_type_key_val> items;
    // Each listed value carries a count of its own, which the caller has to release as the loop
    // below does.
    dict_str_ss_info_type_items(*h, items);
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(a->ref_count, 3);
    for (auto& kv : items) ss_info_types::ss_info_type_release(kv.val);
    EXPECT_EQ(a->ref_count, 2);

    dict_str_ss_info_type* other = nullptr;
    dict_str_ss_info_type_init(other, 4, "OTHER");
    // Extending shares the values rather than cloning them: a is now held by the test, by h and by
    // other.
    dict_str_ss_info_type_extend(*other, *h);
    EXPECT_EQ(dict_str_ss_info_type_size(*other), 2);
    EXPECT_EQ(a->ref_count, 3);
    dict_str_ss_info_type* second = nullptr;
    dict_str_ss_info_type_retain(second, other);
    EXPECT_EQ(other->ref_count, 2);
    // The dictionary itself is counted too. Giving up the first pointer leaves it alive through
    // second, which can still be cleared; clearing releases the values it held.
    dict_str_ss_info_type_release(other);
    dict_str_ss_info_type_clear(*second);
    EXPECT_EQ(a->ref_count, 2);
    dict_str_ss_info_type_release(second);  // last holder: destroyed

    dict_str_ss_info_type_del(*h, str("S2"));
    EXPECT_EQ(a->ref_count, 1);
    // Releasing the last holder drops the remaining entry, so b is back to the test's own count,
    // and the pointer is set to null.
    dict_str_ss_info_type_release(h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(b->ref_count, 1);
    ss_info_types::ss_info_type_release(a);
    ss_info_types::ss_info_type_release(b);
}
