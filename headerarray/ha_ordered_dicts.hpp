// String-keyed hash dictionaries of header records: chained buckets, keys compared ignoring
// letter case, values held as counted references, and an optional insertion-order list.
//
// One generic, three instances (sub-headers of a header, headers of a file, files by unit).
// Iteration order is part of the file format: unordered dictionaries iterate bucket by bucket,
// each chain from its head (most recent insertion first); ordered ones in insertion order.
//
// A value type V is held through dict_value_ops<V>, which by default calls the functions
// dict_value_retain(V*& holder, V* value) and dict_value_release(V*& holder) found next to V.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/m_str.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_output.hpp"

namespace ha_dicts {

inline constexpr std::int32_t default_volume = 25;
inline constexpr std::int32_t max_buckets = 1000000;
inline constexpr float max_load = 0.666f;  // compared in double precision, as a single value
inline constexpr std::string_view not_initialized = "ERROR: dict is not initialized";
inline constexpr std::string_view growth_mismatch = "ERROR: somehow old and new have different sizes";

template <typename V>
struct dict_value_ops {
    static void retain(V*& holder, V* value) { dict_value_retain(holder, value); }
    static void release(V*& holder) { dict_value_release(holder); }
};

template <typename V>
struct dict_item {
    str key;
    V* val = nullptr;
    std::int64_t hash = 0;
    dict_item* ord_prev = nullptr;
    dict_item* ord_next = nullptr;
    dict_item* next = nullptr;
};

// Pair returned by items(): a key copy and a counted reference of its own.
template <typename V>
struct key_val {
    str key;
    V* val = nullptr;
};

template <typename V>
class str_dict;
template <typename V>
void release(str_dict<V>*& d);

template <typename V>
class str_dict {
public:
    using value_type = V;
    using item = dict_item<V>;
    using ops = dict_value_ops<V>;

    std::int32_t ref_count = 1;
    bool ordereddict = false;
    std::vector<item*> hash_entries;  // bucket b (1-based) at [b-1]; empty: no bucket array
    std::int32_t dict_size = 0;
    str dict_name;
    item* ord_first = nullptr;
    item* ord_last = nullptr;

    str_dict() = default;
    str_dict(const str_dict&) = delete;
    str_dict& operator=(const str_dict&) = delete;
    ~str_dict() { free_entries(); }

    std::int32_t size() const { return dict_size; }

    bool haskey(const str& key, std::optional<std::int64_t> hash = std::nullopt) const {
        return find(key, hash ? *hash : m_str::joaat_hash_str(key)) != nullptr;
    }

    // val gets a counted reference to the key's value, or null (val should come in empty).
    void get(const str& key, V*& val, std::optional<std::int64_t> hash = std::nullopt) const {
        item* e = find(key, hash ? *hash : m_str::joaat_hash_str(key));
        if (e == nullptr) {
            val = nullptr;
        } else {
            ops::retain(val, e->val);
        }
    }

    // Replaces the value of a present key (keeping the key's first spelling and its place), or
    // inserts the key at the head of its chain and at the end of the order list.
    void set(const str& key, V* val, std::optional<std::int64_t> hash = std::nullopt) {
        const std::int64_t h = hash ? *hash : m_str::joaat_hash_str(key);
        if (item* e = find(key, h)) {
            ops::retain(e->val, val);
            return;
        }
        const auto n = static_cast<std::int64_t>(hash_entries.size());
        if (static_cast<double>(dict_size) / static_cast<double>(n) > static_cast<double>(max_load) &&
            2 * n <= max_buckets)
            grow();
        auto* e = new item;
        e->key = m_str::str_from_str(key);
        ops::retain(e->val, val);
        e->hash = h;
        item*& head = hash_entries[bucket(h)];
        e->next = head;
        head = e;
        ++dict_size;
        if (ordereddict) {
            if (ord_first == nullptr) {
                ord_first = ord_last = e;
            } else {
                ord_last->ord_next = e;
                e->ord_prev = ord_last;
                ord_last = e;
            }
        }
    }

    void del(const str& key) {
        const std::int64_t h = m_str::joaat_hash_str(key);
        item*& head = hash_entries[bucket(h)];
        item* prev = nullptr;
        for (item* e = head; e != nullptr; prev = e, e = e->next) {
            if (e->hash != h || !m_str::equals(e->key, key)) continue;
            if (ordereddict) {
                (e->ord_prev ? e->ord_prev->ord_next : ord_first) = e->ord_next;
                (e->ord_next ? e->ord_next->ord_prev : ord_last) = e->ord_prev;
            }
            (prev ? prev->next : head) = e->next;
            ops::release(e->val);
            delete e;
            --dict_size;
            return;
        }
    }

    // Key copies in iteration order.
    vt::array1<str> keys() const {
        if (hash_entries.empty()) vt_output::direct_stop(not_initialized);
        vt::array1<str> out;
        out.vec().reserve(static_cast<std::size_t>(dict_size));
        for_each_in_order([&](const item* e) { out.push_back(m_str::str_from_str(e->key)); });
        return out;
    }

    // Key copies with counted value references, in iteration order; free with items_release.
    vt::array1<key_val<V>> items() const {
        if (hash_entries.empty()) vt_output::direct_stop(not_initialized);
        vt::array1<key_val<V>> out;
        out.vec().reserve(static_cast<std::size_t>(dict_size));
        for_each_in_order([&](const item* e) {
            key_val<V> kv;
            kv.key = m_str::str_from_str(e->key);
            ops::retain(kv.val, e->val);
            out.push_back(kv);
        });
        return out;
    }

    // Removes every entry; the number of buckets stays.
    void clear() {
        if (hash_entries.empty()) {
            report_missing();
            return;
        }
        free_entries();
    }

    // Sets every entry of add into this dictionary, in add's bucket order, with the stored hashes.
    void extend(const str_dict& add) {
        if (hash_entries.empty() || add.hash_entries.empty()) vt_output::direct_stop(not_initialized);
        add.for_each_in_buckets([&](const item* e) { set(e->key, e->val, e->hash); });
    }

    std::int32_t bucket_count() const { return static_cast<std::int32_t>(hash_entries.size()); }

    // Visits the entries in iteration order.
    template <typename F>
    void for_each_in_order(F&& f) const {
        if (ordereddict) {
            for (const item* e = ord_first; e != nullptr; e = e->ord_next) f(e);
        } else {
            for_each_in_buckets(f);
        }
    }

    template <typename F>
    void for_each_in_buckets(F&& f) const {
        for (const item* head : hash_entries)
            for (const item* e = head; e != nullptr; e = e->next) f(e);
    }

    void report_missing() const {
        vt_output::write_terminal_line(" Check the code. Tried to destroy " + dict_name.chars() + " but it did not exist");
    }

private:
    std::size_t bucket(std::int64_t h) const {
        return static_cast<std::size_t>(h % static_cast<std::int64_t>(hash_entries.size()));
    }

    item* find(const str& key, std::int64_t h) const {
        if (hash_entries.empty()) return nullptr;
        for (item* e = hash_entries[bucket(h)]; e != nullptr; e = e->next)
            if (e->hash == h && m_str::equals(e->key, key)) return e;
        return nullptr;
    }

    // Doubles the bucket array; each old chain is pushed head first onto the new heads, so
    // entries meeting in a new bucket come out in reverse visiting order.
    void grow() {
        std::vector<item*> old(hash_entries.size() * 2, nullptr);
        old.swap(hash_entries);
        const std::int32_t before = dict_size;
        dict_size = 0;
        for (item* head : old) {
            for (item* e = head; e != nullptr;) {
                item* next = e->next;
                item*& nh = hash_entries[bucket(e->hash)];
                e->next = nh;
                nh = e;
                ++dict_size;
                e = next;
            }
        }
        if (dict_size != before) vt_output::direct_stop(growth_mismatch);
    }

    void free_entries() {
        for (item*& head : hash_entries) {
            for (item* e = head; e != nullptr;) {
                item* next = e->next;
                ops::release(e->val);
                delete e;
                e = next;
            }
            head = nullptr;
        }
        ord_first = ord_last = nullptr;
        dict_size = 0;
    }
};

// A new dictionary in d (what d held is released first): volume buckets (below 1 taken as 1),
// the name dname, ordered or not.
template <typename V>
void init(str_dict<V>*& d, std::int32_t volume = default_volume, std::string_view dname = "UNKNOWN",
          bool ordered = false) {
    release(d);
    d = new str_dict<V>;
    d->hash_entries.assign(static_cast<std::size_t>(volume < 1 ? 1 : volume), nullptr);
    d->dict_name = str(dname);
    d->ordereddict = ordered;
}

// Frees the dictionary and its entries; d is null afterwards.
template <typename V>
void destroy(str_dict<V>*& d) {
    if (d == nullptr) return;
    if (d->hash_entries.empty()) {
        d->report_missing();
        return;
    }
    delete d;
    d = nullptr;
}

// Drops d's reference; the last one destroys the dictionary and nulls d. With other holders
// left, d keeps pointing at it.
template <typename V>
void release(str_dict<V>*& d) {
    if (d == nullptr) return;
    if (--d->ref_count == 0) destroy(d);
}

// holder takes a counted reference to d (d must not be null).
template <typename V>
void retain(str_dict<V>*& holder, str_dict<V>* d) {
    if (holder == d) return;
    release(holder);
    holder = d;
    ++d->ref_count;
}

// Releases the value references of a pair array and empties it.
template <typename V>
void items_release(vt::array1<key_val<V>>& pairs) {
    for (key_val<V>& kv : pairs) dict_value_ops<V>::release(kv.val);
    pairs.clear();
}

// A dictionary held as the value of another dictionary.
template <typename V>
void dict_value_retain(str_dict<V>*& holder, str_dict<V>* value) {
    if (holder == value) return;
    release(holder);
    holder = value;
    if (value != nullptr) ++value->ref_count;
}
template <typename V>
void dict_value_release(str_dict<V>*& holder) {
    str_dict<V>* d = holder;
    release(d);
    holder = nullptr;
}

}  // namespace ha_dicts

// The three instances. header_info and header_index provide dict_value_retain and
// dict_value_release in their own namespaces.
namespace header_info_types { struct header_info; }
namespace header_index_types { struct header_index; }

namespace m_dict_str_header_info {
using dict_str_header_info = ha_dicts::str_dict<header_info_types::header_info>;
using str_header_info_key_val = ha_dicts::key_val<header_info_types::header_info>;
inline constexpr std::int32_t volume = 14;
inline constexpr std::string_view name = "HinfoDict";
}  // namespace m_dict_str_header_info

namespace m_dict_str_header_index {
using dict_str_header_index = ha_dicts::str_dict<header_index_types::header_index>;
using str_header_index_key_val = ha_dicts::key_val<header_index_types::header_index>;
inline constexpr std::int32_t volume = 20;
inline constexpr std::string_view name = "HINDEX";
}  // namespace m_dict_str_header_index

namespace m_dict_str_dict_str_header_index {
using dict_str_dict_str_header_index = ha_dicts::str_dict<m_dict_str_header_index::dict_str_header_index>;
using str_dict_str_header_index_key_val = ha_dicts::key_val<m_dict_str_header_index::dict_str_header_index>;
}  // namespace m_dict_str_dict_str_header_index
