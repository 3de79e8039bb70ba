// What the data statements take from the model tables about one coefficient or variable: its
// name, type, argument sets and storage sizes, every position checked before it is used.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

namespace ds_items {

inline constexpr std::int32_t max_args = 15;   // arguments of an item
inline constexpr std::int32_t max_chain = 60;  // subset-chain entries of one read or write

struct item {
    bool iscs = true;
    std::int32_t no = 0;
    std::int32_t nind = 0;
    char type = 'r';                              // r, i, s (a variable is r)
    std::string name;                             // without trailing blanks
    std::array<std::int32_t, max_args> sets{};    // argument set numbers, 0 beyond nind
};

// Coefficient (iscs) or variable `no`, whose number the caller has checked against numcs or
// numvc. An argument list or set number outside the tables stops the run (15300) under rout.
item item_args(const char* rout, bool iscs, std::int32_t no);

// Run-time size of set s; a set number outside the set table stops the run (15300).
std::int32_t set_size(const char* rout, std::int32_t s);

// Storage extent of argument i (1-based) of the item: the table's csdim or vcdim where it has a
// column for it, else the run-time size of the argument's set.
std::int64_t storage_dim(const char* rout, const item& it, std::int32_t i);

// The element store's names without trailing blanks, positions 1..mmel, for the text writers.
vt::array1<std::string> element_strings();

// Ends the run through the fatal-error routine with errmes set to the text.
void stop(const char* rout, std::string_view text, std::int32_t error_class, std::string& errmes);

}  // namespace ds_items
