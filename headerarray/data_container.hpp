// The typed data of one sub-header: a view on the caller's array (or on storage the container
// owns), its extents, the indexer that walks it and the count of nonzero elements.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "headerarray/ha_view.hpp"
#include "headerarray/indexer.hpp"
#include "runtime/m_str.hpp"

namespace data_container_types {

// An array of count fixed-length strings of clen characters each, one run of characters.
struct fixed_strings {
    char* base = nullptr;
    std::int32_t clen = 0;
    std::int64_t count = 0;
};

struct data_container {
    char thisdata = ' ';            // r d i q l c s; v without values; blank when empty
    bool should_release = false;    // the container owns the storage behind its view
    ha_view<float> r_dat;
    ha_view<double> d_dat;
    ha_view<std::int32_t> i_dat;
    ha_view<std::int64_t> q_dat;
    ha_view<bool> l_dat;
    ha_view<char> c_dat;            // strings one after another, c_stride characters apart
    ha_view<str> str_dat;
    std::optional<std::vector<std::int32_t>> data_dim;  // extents; for kind c without the string length
    std::int32_t c_len = 0;         // characters of a string as written
    std::int32_t c_stride = 0;      // from one string of c_dat to the next (c_len when less)
    bool c_blank_tail = false;      // every string's characters beyond c_len are blanks
    indexing_types::indexer* index = nullptr;
    std::int64_t nnon_zero = 0;     // stored values (of a full block, perhaps only a part's)
    float sparsity = 0.0f;
    std::shared_ptr<void> owned;    // storage held while should_release

    data_container() = default;
    data_container(const data_container&) = delete;
    data_container& operator=(const data_container&) = delete;
    ~data_container();
};

// What set_data attaches; every member is optional. storage, when given, is the memory behind
// the view that the container takes over (with should_release true).
struct data_args {
    std::optional<ha_view<float>> rdat;
    std::optional<ha_view<double>> ddat;
    std::optional<ha_view<std::int32_t>> idat;
    std::optional<ha_view<std::int64_t>> qdat;
    std::optional<ha_view<bool>> ldat;
    std::optional<fixed_strings> cdat;
    std::optional<ha_view<str>> strdat;
    std::optional<bool> should_release;
    std::optional<std::vector<std::int32_t>> data_dim;
    indexing_types::indexer* index = nullptr;
    std::optional<std::int32_t> c_len;
    bool c_blank_tail = false;      // cdat's strings are blank beyond the characters written
    std::shared_ptr<void> storage;
};

// Attaches data (emptying the container first when it held some).
void set_data(data_container& in_data, const data_args& a);
// nnon_zero, sparsity and, for kinds c and s, c_len. for_choice: only as far as the choice of
// storage needs, so that numbers stop being counted once the block is sure to be full (its
// nnon_zero and sparsity are then those of the part counted, enough to choose it full).
void compute_data_sparsity(data_container& in_data, bool for_choice = false);
// dataout gets an owned copy of the data of datain, in the indexer's visiting order.
void copy_data_if_possible(const data_container& datain, data_container& dataout);
// Back to empty; owned storage is freed.
void data_container_destroy(data_container& dat);

// clen * cdim characters viewed on the strings' storage (unset when either is 0).
ha_view<char> char_array_to_pointer(char* cdat, std::int32_t clen, std::int64_t cdim);
// The reverse view: cdim strings of clen characters over a vector of single characters.
fixed_strings char_vec_to_chlen_pointer(char* cdat, std::int32_t clen, std::int64_t cdim);

// Number of elements: the product of data_dim (1 when it has no entries).
std::int64_t data_size(const data_container& dat);

// Fixed-length strings of kind c data: how many c_dat holds, and the written characters of
// string k (from 1; k within that count).
std::int32_t fixed_stride(const data_container& dat);
std::int64_t fixed_count(const data_container& dat);
std::string_view fixed_at(const data_container& dat, std::int64_t k);

}  // namespace data_container_types
