// The subset-map cache: for a pair (domain, codomain) of sets, whether the domain lies in the
// codomain and the position in the codomain of each domain element, computed once per run; and
// the positions reached from a set through a chain of set mappings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "runtime/vt_array1.hpp"
#include "runtime/vt_dicts.hpp"
#include "sets/ss_info_types.hpp"

namespace ss_info {

// Records by key "<domain>TO<codomain>"; made on first use (200 buckets), kept for the run. The
// first record computed for a pair is what every later request for it gets.
inline dict_str_ss_info_type* subset_dict = nullptr;

// Points info at a new record for (domain, codomain), using SUBSET statements 1..nssbefig (those
// of the post-simulation part left out when postsimch is 'n'). A pair that is not a subset ends
// the run unless notfoundfatal is false; then the record has is_ss false and no map.
void compute_subset_map(std::int32_t domain, std::int32_t codomain, char postsimch, std::int32_t nssbefig,
                        ss_info_types::ss_info_type*& info, std::optional<bool> notfoundfatal = std::nullopt);

// is_subset: set asetnum lies in set bsetnum (cached; never ends the run for a "no").
void a_subset_b(std::int32_t asetnum, std::int32_t bsetnum, char postsimch, std::int32_t nssbefig, bool& is_subset);

// index_struct(k), k = 1..size of domain: the position in codomain reached from element k of
// domain through: subset of the first mapping's domain, the first mapping, subset of the next
// mapping's domain, ..., subset of codomain. domain_offset is added after the first subset map,
// offset_map(i) after mapping stmap(i). A position outside its set ends the run.
void get_map_from_to(std::int32_t domain, std::int32_t codomain, std::int32_t domain_offset,
                     std::span<const std::int32_t> stmap, std::span<const std::int32_t> offset_map, char postsimch,
                     std::int32_t nssbefig, vt::array1<std::int32_t>& index_struct);
// The checks of get_map_from_to, in the same order, without its result: no array the size of
// the domain is made.
void check_map_from_to(std::int32_t domain, std::int32_t codomain, std::int32_t domain_offset,
                       std::span<const std::int32_t> stmap, std::span<const std::int32_t> offset_map, char postsimch,
                       std::int32_t nssbefig);

// Frees the cache (start of a run, test fixtures).
void reset();

}  // namespace ss_info
