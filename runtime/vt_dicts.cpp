// Hash dictionaries: string-keyed, integer-vector-keyed and the counted cache of subset maps.
#include "runtime/vt_dicts.hpp"

#include <algorithm>
#include <string>

#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace vt_dict_core {

// Arithmetic is unsigned 32-bit, so overflow simply wraps. Widening the result to 64 bits keeps it
// between 0 and 4294967295, and this matters because the table takes hash % bucket count as an
// index and a negative hash would land outside the buckets. An empty key hashes to 0.
std::int64_t joaat_hash(std::span<const std::int32_t> key) {
    std::uint32_t h = 0;
    for (std::int32_t x : key) {
        // A negative element enters as its wrapped unsigned value, for example -1 as 4294967295.
        h += static_cast<std::uint32_t>(x);
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return static_cast<std::int64_t>(h);
}

// Called by the template grow_if_loaded when the number of relinked entries does not match
// dict_size.
void sizes_differ_stop() { vt_output::direct_stop("ERROR: somehow old and new have different sizes"); }

}  // namespace vt_dict_core

namespace {

using vt_dict_core::default_buckets;

// The default width of 11 fits the longest 32-bit value, "-2147483648".
std::string free_int(std::int64_t v, std::size_t width = 11) { return " " + vt::pad_left(std::to_string(v), width); }

// Being noreturn, this may stand at the end of the get functions in place of a return value.
[[noreturn]] void key_error(const std::string& key_text) {
    vt_output::write_terminal_line(" KEY ERROR: " + key_text);
    vt_output::direct_stop("ERROR: key not in dict, check before use with the haskey function or provide default");
}

[[noreturn]] void not_initialized() { vt_output::direct_stop("ERROR: dict is not initialized"); }

// Common set-up of the three dictionaries. Without a volume they get 25 buckets, and a volume of 0
// or -5 gives 1. Entries the table already holds are freed by make_buckets.
template <typename Dict>
void start(Dict& d, std::optional<std::int32_t> volume, std::optional<std::string_view> dname) {
    // At least one bucket: a count below 1 would leave nowhere to put an entry.
    d.make_buckets(std::max<std::int32_t>(volume.value_or(default_buckets), 1));
    d.dict_name = str(dname ? *dname : std::string_view("UNKNOWN"));
}

// The returned test refers to key and does not copy it, so it must be used while key is alive; the
// callers here pass it straight to find or remove. Those compare the stored hash first, so a match
// needs equal hashes as well as equal text.
auto str_key_eq(const str& key) {
    return [&key](const str& stored) { return m_str::equals(stored, key); };
}

// The span is captured by value but its elements are not, so the caller's array must outlive the
// test. The size comparison must come first because std::equal reads as many stored elements as
// the key has.
auto ivec_key_eq(std::span<const std::int32_t> key) {
    return [key](const std::vector<std::int32_t>& stored) {
        return key.size() <= stored.size() && std::equal(key.begin(), key.end(), stored.begin());
    };
}

// Destroy of dict_str_int and dict_ivec_ivec; one without buckets gets the message only.
template <typename Dict>
void destroy_plain(Dict& d) {
    if (!d.created()) {
        vt_output::vt_to_out_1(
            vt_output::out_mode::terminal, 0,
            "Check the code. Tried to destroy " + d.dict_name.chars() + " but it did not exist");
        return;
    }
    // Freeing the buckets makes created() false, so a second destroy ends at the message above.
    d.free_entries();
    d.dict_name.destroy();
}

std::int32_t size32(std::int64_t n) { return static_cast<std::int32_t>(n); }

}  // namespace

// ---------------------------------------------------------------- dict_str_int

namespace vt_dict_str_int {

dict_str_int create_dict(std::optional<std::int32_t> volume, std::optional<std::string_view> dname) {
    dict_str_int d;
    start(d, volume, dname);
    return d;
}

void dict_str_int_set(dict_str_int& d, const str& key, std::int32_t value) {
    // The hash is computed once, serves both the search and the insertion, and is kept in the
    // entry for later growth.
    std::int64_t h = m_str::joaat_hash_str(key);
    if (auto* it = d.find(h, str_key_eq(key))) {
        it->val = value;
        return;
    }
    // Growth waits until the search has failed, so overwriting a value never enlarges the table.
    // It must precede insert_head, which picks the bucket from the current count.
    d.grow_if_loaded();
    d.insert_head(str(key.chars()), h)->val = value;
}

std::int32_t dict_str_int_get(const dict_str_int& d, const str& key, std::optional<std::int32_t> dflt) {
    // A stored value wins over dflt; only a missing key without a default stops the run.
    if (auto* it = d.find(m_str::joaat_hash_str(key), str_key_eq(key))) return it->val;
    if (dflt) return *dflt;
    key_error(key.chars());
}

bool dict_str_int_haskey(const dict_str_int& d, const str& key) {
    return d.find(m_str::joaat_hash_str(key), str_key_eq(key)) != nullptr;
}

// The result of remove is dropped, so deleting a key that is not there does nothing.
void dict_str_int_del(dict_str_int& d, const str& key) { d.remove(m_str::joaat_hash_str(key), str_key_eq(key)); }

std::int32_t dict_str_int_size(const dict_str_int& d) { return size32(d.dict_size); }

void dict_str_int_items(const dict_str_int& d, std::vector<str_int_key_val>& result) {
    if (!d.created()) not_initialized();
    // Earlier content of result is replaced, and the order is that of the buckets, which changes
    // when the table grows.
    result.clear();
    result.reserve(static_cast<std::size_t>(d.dict_size));
    d.for_each([&](const auto& it) { result.push_back({str(it.key.chars()), it.val}); });
}

void dict_str_int_destroy(dict_str_int& d) { destroy_plain(d); }

}  // namespace vt_dict_str_int

// ---------------------------------------------------------------- dict_ivec_ivec

namespace vt_dict_ivec_ivec {

dict_ivec_ivec create_dict(std::int32_t keydim, std::int32_t valdim, std::optional<std::int32_t> volume,
                           std::optional<std::string_view> dname) {
    dict_ivec_ivec d;
    start(d, volume, dname);
    // Set after start because they play no part in sizing the buckets. Keys and values are not
    // checked against them when stored; val_dim decides how long a default answer is.
    d.key_dim = keydim;
    d.val_dim = valdim;
    return d;
}

void dict_ivec_ivec_set(dict_ivec_ivec& d, std::span<const std::int32_t> key, std::span<const std::int32_t> value) {
    std::int64_t h = vt_dict_core::joaat_hash(key);
    if (auto* it = d.find(h, ivec_key_eq(key))) {
        // The stored vector takes the length of the new value, whatever length it had before.
        it->val.assign(value.begin(), value.end());
        return;
    }
    d.grow_if_loaded();
    d.insert_head(std::vector<std::int32_t>(key.begin(), key.end()), h)->val.assign(value.begin(), value.end());
}

std::vector<std::int32_t> dict_ivec_ivec_get(const dict_ivec_ivec& d, std::span<const std::int32_t> key,
                                             std::optional<std::int32_t> dflt) {
    if (auto* it = d.find(vt_dict_core::joaat_hash(key), ivec_key_eq(key))) return it->val;
    // With val_dim 3 and dflt 0 the answer is {0, 0, 0}; a negative val_dim is treated as 0 and
    // gives an empty vector.
    if (dflt) return std::vector<std::int32_t>(static_cast<std::size_t>(std::max(d.val_dim, 0)), *dflt);
    std::string text;
    for (std::int32_t x : key) text += free_int(x);
    key_error(text);
}

bool dict_ivec_ivec_haskey(const dict_ivec_ivec& d, std::span<const std::int32_t> key) {
    return d.find(vt_dict_core::joaat_hash(key), ivec_key_eq(key)) != nullptr;
}

void dict_ivec_ivec_del(dict_ivec_ivec& d, std::span<const std::int32_t> key) {
    d.remove(vt_dict_core::joaat_hash(key), ivec_key_eq(key));
}

std::int32_t dict_ivec_ivec_size(const dict_ivec_ivec& d) { return size32(d.dict_size); }

void dict_ivec_ivec_items(const dict_ivec_ivec& d, std::vector<ivec_ivec_key_val>& result) {
    if (!d.created()) not_initialized();
    // Each call also writes the number of entries to the terminal, before any item is collected.
    vt_output::write_terminal_line(free_int(d.dict_size, 20));
    result.clear();
    result.reserve(static_cast<std::size_t>(d.dict_size));
    d.for_each([&](const auto& it) { result.push_back({it.key, it.val}); });
}

void dict_ivec_ivec_destroy(dict_ivec_ivec& d) { destroy_plain(d); }

}  // namespace vt_dict_ivec_ivec

// ---------------------------------------------------------------- dict_str_ss_info_type

namespace m_dict_str_ss_info_type {

namespace {
void missing_line(const dict_str_ss_info_type& d) {
    vt_output::write_terminal_line(" Check the code. Tried to destroy " + d.dict_name.chars() + " but it did not exist");
}
// A caller that already knows the hash can save computing it. It must equal joaat_hash_str(key):
// the hash selects the bucket and is compared before the key, and dict_str_ss_info_type_del always
// computes its own, so an entry stored under another hash would not be found there.
std::int64_t hash_of(const str& key, std::optional<std::int64_t> hash) {
    return hash ? *hash : m_str::joaat_hash_str(key);
}
}  // namespace

void dict_str_ss_info_type_init(dict_str_ss_info_type*& handle, std::optional<std::int32_t> volume,
                                std::optional<std::string_view> dname) {
    // The handle is let go first, so it must be null or refer to a live dictionary on entry; an
    // uninitialised pointer would be followed. The new object starts with a count of 1, which
    // belongs to this handle.
    dict_str_ss_info_type_release(handle);
    handle = new dict_str_ss_info_type;
    start(*handle, volume, dname);
}

void dict_str_ss_info_type_set(dict_str_ss_info_type& d, const str& key, ss_info_type* value,
                               std::optional<std::int64_t> hash) {
    std::int64_t h = hash_of(key, hash);
    if (auto* it = d.find(h, str_key_eq(key))) {
        // The table holds its own count on the value, which dispose_value gives back when the
        // entry is removed or cleared.
        ss_info_types::ss_info_type_retain(it->val, value);
        return;
    }
    d.grow_if_loaded();
    // insert_head leaves val null, so the retain starts from an empty handle.
    ss_info_types::ss_info_type_retain(d.insert_head(str(key.chars()), h)->val, value);
}

void dict_str_ss_info_type_get(const dict_str_ss_info_type& d, const str& key, ss_info_type*& result,
                               std::optional<std::int64_t> hash) {
    // The result handle is retargeted or released, never just overwritten, so the caller must pass
    // null or a handle it holds.
    if (auto* it = d.find(hash_of(key, hash), str_key_eq(key))) {
        ss_info_types::ss_info_type_retain(result, it->val);
        return;
    }
    ss_info_types::ss_info_type_release(result);
}

bool dict_str_ss_info_type_haskey(const dict_str_ss_info_type& d, const str& key, std::optional<std::int64_t> hash) {
    return d.find(hash_of(key, hash), str_key_eq(key)) != nullptr;
}

void dict_str_ss_info_type_del(dict_str_ss_info_type& d, const str& key) {
    d.remove(m_str::joaat_hash_str(key), str_key_eq(key));
}

std::int32_t dict_str_ss_info_type_size(const dict_str_ss_info_type& d) { return size32(d.dict_size); }

void dict_str_ss_info_type_items(const dict_str_ss_info_type& d, std::vector<str_ss_info_type_key_val>& result) {
    if (!d.created()) not_initialized();
    // Clearing drops the old pointers without giving back their counts, so a caller that reuses
    // result must release its values first.
    result.clear();
    result.reserve(static_cast<std::size_t>(d.dict_size));
    d.for_each([&](const auto& it) {
        str_ss_info_type_key_val kv{str(it.key.chars()), nullptr};
        // Each item takes a count of its own, so the list stays usable after the dictionary is
        // changed or destroyed.
        ss_info_types::ss_info_type_retain(kv.val, it.val);
        result.push_back(std::move(kv));
    });
}

void dict_str_ss_info_type_keys(const dict_str_ss_info_type& d, std::vector<str>& result) {
    if (!d.created()) not_initialized();
    result.clear();
    result.reserve(static_cast<std::size_t>(d.dict_size));
    d.for_each([&](const auto& it) { result.push_back(str(it.key.chars())); });
}

void dict_str_ss_info_type_clear(dict_str_ss_info_type& d) {
    if (!d.created()) {
        missing_line(d);
        return;
    }
    // The buckets stay, so the dictionary can be filled again at once, unlike after a destroy.
    d.clear_entries();
}

void dict_str_ss_info_type_extend(dict_str_ss_info_type& d, const dict_str_ss_info_type& added) {
    if (!d.created() || !added.created()) not_initialized();
    if (&d == &added) return;  // every key is already there with its value
    // The stored hash is passed on, so the key is not hashed again. A key present in both ends up
    // with the value from added, and both dictionaries then share that value by count.
    added.for_each([&](const auto& it) { dict_str_ss_info_type_set(d, it.key, it.val, it.hash); });
}

void dict_str_ss_info_type_destroy(dict_str_ss_info_type& d) {
    if (!d.created()) {
        missing_line(d);
        return;
    }
    // Only the contents go: the object itself and its ref_count stay, since deleting is the task
    // of dict_str_ss_info_type_release.
    d.free_entries();
    d.dict_name.destroy();
}

void dict_str_ss_info_type_retain(dict_str_ss_info_type*& handle, dict_str_ss_info_type* target) {
    // The target is counted before the old handle is released. If both are the same object with
    // count 1, it goes 1, 2, 1; in the other order it would be deleted and then used. The target
    // must not be null.
    ++target->ref_count;
    dict_str_ss_info_type_release(handle);
    handle = target;
}

void dict_str_ss_info_type_release(dict_str_ss_info_type*& handle) {
    if (handle == nullptr) return;
    // The comparison sees the count before the decrement, so 1 means this was the last handle.
    // From 2 the object lives on with count 1.
    if (handle->ref_count-- == 1) {
        dict_str_ss_info_type_destroy(*handle);
        delete handle;
    }
    // The handle is emptied in either case, so releasing it again does nothing.
    handle = nullptr;
}

}  // namespace m_dict_str_ss_info_type
