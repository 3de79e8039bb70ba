// Named growable lists: `list_str` (owned copies of str), `list_int` (32-bit integers) and
// `list_ch32` (references to the caller's 32-character names). Positions count from 1;
// the capacity starts at 20 unless given and doubles when full; size -1 means not created.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/m_str.hpp"

namespace vt_list_str {

// Declares three list types that share one layout, a vector of owned records with a count and a
// name, so that the same templates can serve them. A list passes from its create function, through
// calls that add, read, change or remove items, to its destroy function. Default construction is
// not enough: adding, reading and removing stop on such a list. Reading and removing by position
// take 1 up to the list size, while inserting also accepts one more.
struct list_item {
    str val;
};

struct list_str {
    std::vector<std::unique_ptr<list_item>> list_p;  // slots; its size is the capacity
    // 0 means created but empty. The items fill the first list_size slots without gaps, and this
    // count, not the length of list_p, tells how many there are.
    std::int32_t list_size = -1;
    str list_name;
};

list_str create_list_str(std::optional<std::int32_t> volume = std::nullopt,
                         std::optional<std::string_view> lname = std::nullopt);
void list_str_destroy(list_str& l);
void list_str_append(list_str& l, const str& value);
void list_str_insert(list_str& l, const str& value, std::int32_t pos);
void list_str_set(list_str& l, const str& value, std::int32_t pos);
str list_str_get(const list_str& l, std::int32_t pos);
str list_str_top(const list_str& l);
str list_str_pop(list_str& l);
void list_str_delete(list_str& l, std::int32_t pos);
void list_str_clear(list_str& l);
// Gives -1, not 0, for a list that is not created, and does not stop.
inline std::int32_t list_str_size(const list_str& l) { return l.list_size; }
str join_list_str(const list_str& l, char separator);

}  // namespace vt_list_str

namespace vt_list_int {

struct list_item {
    std::int32_t val = 0;
};

struct list_int {
    std::vector<std::unique_ptr<list_item>> list_p;
    std::int32_t list_size = -1;
    str list_name;
};

list_int create_list_int(std::optional<std::int32_t> volume = std::nullopt,
                         std::optional<std::string_view> lname = std::nullopt);
void list_int_destroy(list_int& l);
void list_int_append(list_int& l, std::int32_t value);
void list_int_insert(list_int& l, std::int32_t value, std::int32_t pos);
void list_int_set(list_int& l, std::int32_t value, std::int32_t pos);
std::int32_t list_int_get(const list_int& l, std::int32_t pos);
std::int32_t list_int_top(const list_int& l);
std::int32_t list_int_pop(list_int& l);
void list_int_delete(list_int& l, std::int32_t pos);
void list_int_clear(list_int& l);
inline std::int32_t list_int_size(const list_int& l) { return l.list_size; }

}  // namespace vt_list_int

namespace vt_list_ch32 {

// The caller keeps each listed name alive while it is listed.
struct list_item {
    // Not owned: deleting an item, clearing or destroying the list frees the record around this
    // pointer, not the name itself.
    std::string* val = nullptr;
};

struct list_ch32 {
    std::vector<std::unique_ptr<list_item>> list_p;
    std::int32_t list_size = -1;
    // Copy of the slot count of list_p, set by create, refreshed by append and insert, and put
    // back to 0 by destroy. Code that changes the length of list_p must update it too.
    std::int32_t list_vol = 0;
    str list_name;
};

list_ch32 create_list_ch32(std::optional<std::int32_t> volume = std::nullopt,
                           std::optional<std::string_view> lname = std::nullopt);
void list_ch32_destroy(list_ch32& l);
void list_ch32_append(list_ch32& l, std::string* value);
void list_ch32_insert(list_ch32& l, std::string* value, std::int32_t pos);
void list_ch32_set(list_ch32& l, std::string* value, std::int32_t pos);
std::string* list_ch32_get(const list_ch32& l, std::int32_t pos);
std::string* list_ch32_top(const list_ch32& l);
std::string* list_ch32_pop(list_ch32& l);
void list_ch32_delete(list_ch32& l, std::int32_t pos);
void list_ch32_clear(list_ch32& l);
inline std::int32_t list_ch32_size(const list_ch32& l) { return l.list_size; }

}  // namespace vt_list_ch32

using vt_list_ch32::list_ch32;
using vt_list_int::list_int;
using vt_list_str::list_str;
