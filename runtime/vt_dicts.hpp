// Hash dictionaries with chained buckets: `dict_str_int`, `dict_ivec_ivec` and the counted
// `dict_str_ss_info_type`. One design: Jenkins one-at-a-time hash (string keys over lower-cased
// bytes), new entries at the head of their chain, bucket count doubled before an insertion when
// entries per bucket exceed 0.666 while it stays at most 1,000,000. Items come in bucket order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/m_str.hpp"
#include "sets/ss_info_types.hpp"

namespace vt_dict_core {

inline constexpr std::int32_t default_buckets = 25;
// The limit applies to the doubled count. Starting from 25 buckets, doubling ends at 819200,
// because 1638400 would exceed it; from then on chains just get longer.
inline constexpr std::int64_t max_buckets = 1000000;
inline constexpr float load_limit = 0.666f;

// Hash of an integer-vector key: one-at-a-time over whole 32-bit elements.
std::int64_t joaat_hash(std::span<const std::int32_t> key);

// These overloads let chain_table drop a value without knowing its type. Integers and vectors
// clean up after themselves; a counted pointer must give back the table's count. A new value type
// needs an overload of its own.
inline void dispose_value(std::int32_t&) {}
inline void dispose_value(std::vector<std::int32_t>&) {}
inline void dispose_value(ss_info_types::ss_info_type*& v) { ss_info_types::ss_info_type_release(v); }

// The member order is fixed by insert_head, which fills key, val, hash and next by position.
template <typename Key, typename Val>
struct dict_item {
    Key key;
    Val val{};
    // The full hash, not the bucket number, so find can reject most entries without comparing keys
    // and growth can pick new buckets without hashing again.
    std::int64_t hash = 0;
    dict_item* next = nullptr;
};

template <typename Key, typename Val>
struct dict_item_pointer {
    // Head of one chain; null means the bucket is empty.
    dict_item<Key, Val>* item_entry = nullptr;
};

// Buckets and chains shared by the three dictionaries; owns its entries.
template <typename Key, typename Val>
class chain_table {
public:
    using item = dict_item<Key, Val>;

    // An empty vector means "not created". The vector holds raw pointers, so shrinking or
    // replacing it without clear_entries or relinking would lose the entries.
    std::vector<dict_item_pointer<Key, Val>> hash_entries;  // bucket b is hash_entries[b - 1]
    // Must equal the number of linked entries: insert_head, remove and clear_entries maintain it,
    // and grow_if_loaded stops the run if it does not.
    std::int64_t dict_size = 0;

    chain_table() = default;
    // A copy would leave two tables freeing the same entries, so the dictionaries built on this
    // class can only be moved.
    chain_table(const chain_table&) = delete;
    chain_table& operator=(const chain_table&) = delete;
    chain_table(chain_table&& o) noexcept
        : hash_entries(std::move(o.hash_entries)), dict_size(std::exchange(o.dict_size, 0)) {
        // The source ends with no buckets and size 0, so created() is false for it and its
        // destructor frees nothing.
        o.hash_entries.clear();
    }
    chain_table& operator=(chain_table&& o) noexcept {
        if (this != &o) {
            // The entries held so far must go before their pointers are replaced. The
            // self-assignment test keeps this from freeing the very entries that are about to be
            // taken over.
            free_entries();
            hash_entries = std::move(o.hash_entries);
            o.hash_entries.clear();
            dict_size = std::exchange(o.dict_size, 0);
        }
        return *this;
    }
    ~chain_table() { free_entries(); }

    bool created() const { return !hash_entries.empty(); }
    std::size_t bucket_count() const { return hash_entries.size(); }

    void make_buckets(std::int64_t count) {
        // Any earlier entries are freed first. The count must be at least 1, because each lookup
        // takes the hash modulo the number of buckets.
        free_entries();
        hash_entries.assign(static_cast<std::size_t>(count), {});
        dict_size = 0;
    }

    template <typename Eq>
    item* find(std::int64_t hash, Eq eq) const {
        // The returned entry may be written to although the method is const. It stays valid when
        // the table grows, since growth relinks entries without moving them in memory, and ends
        // with its removal.
        for (item* it = head(hash); it != nullptr; it = it->next)
            if (it->hash == hash && eq(it->key)) return it;
        return nullptr;
    }

    // Doubles the buckets when the load is over the limit and the cap allows it.
    void grow_if_loaded();

    // No search is made for an equal key, so callers try find first; a second entry for the same
    // key would hide the older one until it is removed.
    item* insert_head(Key key, std::int64_t hash) {
        auto& slot = hash_entries[static_cast<std::size_t>(hash % static_cast<std::int64_t>(bucket_count()))];
        // The old head becomes the successor of the new entry, and val starts as 0, an empty
        // vector or null, to be set by the caller through the returned pointer.
        item* it = new item{std::move(key), Val{}, hash, slot.item_entry};
        slot.item_entry = it;
        ++dict_size;
        return it;
    }

    // Unlinks and frees the matching entry; false when there is none.
    template <typename Eq>
    bool remove(std::int64_t hash, Eq eq) {
        // link is the address of the pointer that leads to the current entry, either the bucket's
        // head or the previous entry's next. Unlinking the first entry and one further down is
        // therefore the same assignment.
        item** link = &hash_entries[static_cast<std::size_t>(hash % static_cast<std::int64_t>(bucket_count()))].item_entry;
        for (; *link != nullptr; link = &(*link)->next) {
            item* it = *link;
            if (it->hash == hash && eq(it->key)) {
                *link = it->next;
                // Must come before the delete, which by itself would not give back the count of a
                // pointer value.
                dispose_value(it->val);
                delete it;
                --dict_size;
                return true;
            }
        }
        return false;
    }

    // Visits every entry in bucket order, each chain from head to tail.
    template <typename F>
    void for_each(F f) const {
        // The successor is read after f returns, so f must not remove the entry it is given or
        // make this table grow.
        for (const auto& b : hash_entries)
            for (item* it = b.item_entry; it != nullptr; it = it->next) f(*it);
    }

    // Frees every entry; keeps the buckets.
    void clear_entries() {
        for (auto& b : hash_entries) {
            item* it = b.item_entry;
            while (it != nullptr) {
                // Read before the entry is deleted, because the link disappears with it.
                item* next = it->next;
                dispose_value(it->val);
                delete it;
                it = next;
            }
            // Without this the kept bucket would still point at freed entries.
            b.item_entry = nullptr;
        }
        dict_size = 0;
    }

    // Frees every entry and the buckets.
    void free_entries() {
        // Clearing the vector alone would destroy only the pointers and leak the entries.
        clear_entries();
        hash_entries.clear();
        hash_entries.shrink_to_fit();
    }

private:
    // Requires a created table and a non-negative hash; both hash functions are expected to
    // deliver one, as the remainder is used directly as an index.
    item* head(std::int64_t hash) const {
        return hash_entries[static_cast<std::size_t>(hash % static_cast<std::int64_t>(bucket_count()))].item_entry;
    }
};

[[noreturn]] void sizes_differ_stop();

template <typename Key, typename Val>
void chain_table<Key, Val>::grow_if_loaded() {
    const std::int64_t count = static_cast<std::int64_t>(bucket_count());
    // With 25 buckets, 16 entries give 0.64 and nothing happens; 17 give 0.68, so inserting the
    // 18th key first doubles the table to 50.
    if (!(static_cast<double>(dict_size) / static_cast<double>(count) > static_cast<double>(load_limit))) return;
    if (2 * count > max_buckets) return;
    // Allocated before any entry is touched, so a failed allocation leaves the table as it was.
    std::vector<dict_item_pointer<Key, Val>> grown(static_cast<std::size_t>(2 * count));
    const std::int64_t before = dict_size;
    std::int64_t moved = 0;
    for (auto& b : hash_entries) {
        item* it = b.item_entry;
        while (it != nullptr) {
            item* next = it->next;
            // The stored hash is reduced by the new count, so an old chain spreads over two
            // buckets. Hashes 60 and 85 share index 10 among 25 buckets; among 50 they go to 10
            // and 35.
            auto& slot = grown[static_cast<std::size_t>(it->hash % (2 * count))];
            // Entries are put at the head of the new chain, so those that stay together end up in
            // reversed order, which changes the order of the items.
            it->next = slot.item_entry;
            slot.item_entry = it;
            ++moved;
            it = next;
        }
        b.item_entry = nullptr;
    }
    // The old vector holds only null heads by now, so replacing it frees no entry.
    hash_entries = std::move(grown);
    if (moved != before) sizes_differ_stop();
}

}  // namespace vt_dict_core

// ---------------------------------------------------------------- dict_str_int

namespace vt_dict_str_int {

// Moves but does not copy, because of its base class.
struct dict_str_int : vt_dict_core::chain_table<str, std::int32_t> {
    str dict_name;
};

struct str_int_key_val {
    str key;
    std::int32_t val = 0;
};

dict_str_int create_dict(std::optional<std::int32_t> volume = std::nullopt,
                         std::optional<std::string_view> dname = std::nullopt);
void dict_str_int_set(dict_str_int& d, const str& key, std::int32_t value);
std::int32_t dict_str_int_get(const dict_str_int& d, const str& key, std::optional<std::int32_t> dflt = std::nullopt);
bool dict_str_int_haskey(const dict_str_int& d, const str& key);
void dict_str_int_del(dict_str_int& d, const str& key);
std::int32_t dict_str_int_size(const dict_str_int& d);
void dict_str_int_items(const dict_str_int& d, std::vector<str_int_key_val>& result);
void dict_str_int_destroy(dict_str_int& d);

}  // namespace vt_dict_str_int

// ---------------------------------------------------------------- dict_ivec_ivec

namespace vt_dict_ivec_ivec {

struct dict_ivec_ivec : vt_dict_core::chain_table<std::vector<std::int32_t>, std::vector<std::int32_t>> {
    str dict_name;
    // Only recorded at creation; the length of a key is not compared with it.
    std::int32_t key_dim = 0;
    std::int32_t val_dim = 0;
};

struct ivec_ivec_key_val {
    std::vector<std::int32_t> key;
    std::vector<std::int32_t> val;
};

dict_ivec_ivec create_dict(std::int32_t keydim, std::int32_t valdim, std::optional<std::int32_t> volume = std::nullopt,
                           std::optional<std::string_view> dname = std::nullopt);
void dict_ivec_ivec_set(dict_ivec_ivec& d, std::span<const std::int32_t> key, std::span<const std::int32_t> value);
std::vector<std::int32_t> dict_ivec_ivec_get(const dict_ivec_ivec& d, std::span<const std::int32_t> key,
                                             std::optional<std::int32_t> dflt = std::nullopt);
bool dict_ivec_ivec_haskey(const dict_ivec_ivec& d, std::span<const std::int32_t> key);
void dict_ivec_ivec_del(dict_ivec_ivec& d, std::span<const std::int32_t> key);
std::int32_t dict_ivec_ivec_size(const dict_ivec_ivec& d);
void dict_ivec_ivec_items(const dict_ivec_ivec& d, std::vector<ivec_ivec_key_val>& result);
void dict_ivec_ivec_destroy(dict_ivec_ivec& d);

}  // namespace vt_dict_ivec_ivec

// ---------------------------------------------------------------- dict_str_ss_info_type

namespace m_dict_str_ss_info_type {

using ss_info_types::ss_info_type;

// A counted object on the heap, reached through handles (pointers).
struct dict_str_ss_info_type : vt_dict_core::chain_table<str, ss_info_type*> {
    // The 1 stands for the handle filled by dict_str_ss_info_type_init. Only retain and release
    // change it, so a plain copy of the pointer holds no count.
    std::int32_t ref_count = 1;
    str dict_name;
};

struct str_ss_info_type_key_val {
    str key;
    ss_info_type* val = nullptr;  // one count held; the caller releases it
};

void dict_str_ss_info_type_init(dict_str_ss_info_type*& handle, std::optional<std::int32_t> volume = std::nullopt,
                                std::optional<std::string_view> dname = std::nullopt);
// The dictionary takes its own count on value; the caller keeps, and must still release, the one
// it has.
void dict_str_ss_info_type_set(dict_str_ss_info_type& d, const str& key, ss_info_type* value,
                               std::optional<std::int64_t> hash = std::nullopt);
// The result handle refers to the value (one count more), or is empty for a missing key.
void dict_str_ss_info_type_get(const dict_str_ss_info_type& d, const str& key, ss_info_type*& result,
                               std::optional<std::int64_t> hash = std::nullopt);
bool dict_str_ss_info_type_haskey(const dict_str_ss_info_type& d, const str& key,
                                  std::optional<std::int64_t> hash = std::nullopt);
void dict_str_ss_info_type_del(dict_str_ss_info_type& d, const str& key);
std::int32_t dict_str_ss_info_type_size(const dict_str_ss_info_type& d);
void dict_str_ss_info_type_items(const dict_str_ss_info_type& d, std::vector<str_ss_info_type_key_val>& result);
// Unlike the items, the keys carry no counts, so nothing has to be released afterwards.
void dict_str_ss_info_type_keys(const dict_str_ss_info_type& d, std::vector<str>& result);
void dict_str_ss_info_type_clear(dict_str_ss_info_type& d);
void dict_str_ss_info_type_extend(dict_str_ss_info_type& d, const dict_str_ss_info_type& added);
void dict_str_ss_info_type_destroy(dict_str_ss_info_type& d);
void dict_str_ss_info_type_retain(dict_str_ss_info_type*& handle, dict_str_ss_info_type* target);
// Frees the dictionary with the last handle, which also gives back the table's counts on its
// values.
void dict_str_ss_info_type_release(dict_str_ss_info_type*& handle);

}  // namespace m_dict_str_ss_info_type

using m_dict_str_ss_info_type::dict_str_ss_info_type;
using vt_dict_ivec_ivec::dict_ivec_ivec;
using vt_dict_str_int::dict_str_int;
