// The subset-map cache and the positions reached through chains of set mappings.
#include "sets/ss_info.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "modeltables/kdkxcom1.hpp"
#include "modeltables/table_alloc.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "sets/mapping_checks.hpp"
#include "sets/subset_relation.hpp"

namespace ss_info {

namespace {

namespace k = kdkxcom1;
using ss_info_types::ss_info_type;

constexpr std::int32_t dict_buckets = 200;
constexpr std::int32_t chain_capacity = 200;
constexpr std::string_view chain_name = "MMLEV declared locally in KDCDGV";
constexpr std::string_view compute_name = "compute_subset_map";
constexpr std::string_view map_from_to_name = "get_map_from_to";

void internal_stop(std::string_view routine, std::string_view text) {
    termination::error_stop(routine, text, termination::prog_err_id);
    termination::vtstop(text);
}

void check_set(std::string_view routine, std::int32_t s) {
    if (s < 1 || s > k::numst) internal_stop(routine, "E-Set number out of range");
}

std::int64_t set_size(std::int32_t s) { return k::ssz(s) > 0 ? k::ssz(s) : 0; }

void ensure_dict() {
    if (subset_dict == nullptr)
        m_dict_str_ss_info_type::dict_str_ss_info_type_init(subset_dict, dict_buckets, "ss_info");
}

str pair_key(std::int32_t domain, std::int32_t codomain) {
    return str(std::to_string(domain) + "TO" + std::to_string(codomain));
}

void not_a_subset(std::int32_t domain, std::int32_t codomain) {
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str("%% " + std::string(vt::trim_right(k::stnam(domain))) + " not subset of " +
                               std::string(vt::trim_right(k::stnam(codomain)))));
    termination::error_stop(compute_name, "E-Not a subset [2]", termination::prog_err_id);
    termination::vtstop("E-Not a subset [2]");
}

// The cached record of the pair, computed (fatal when not a subset) and stored when absent. A
// cached record that is no subset or whose map does not cover the domain is refused.
void fetch_checked(std::int32_t domain, std::int32_t codomain, char postsimch, std::int32_t nssbefig,
                   ss_info_type*& info) {
    const str key = pair_key(domain, codomain);
    m_dict_str_ss_info_type::dict_str_ss_info_type_get(*subset_dict, key, info);
    if (info == nullptr) {
        compute_subset_map(domain, codomain, postsimch, nssbefig, info, true);
        m_dict_str_ss_info_type::dict_str_ss_info_type_set(*subset_dict, key, info);
    }
    if (!info->is_ss || static_cast<std::int64_t>(info->map.size()) != set_size(domain)) not_a_subset(domain, codomain);
}

void argument_out_of_range() {
    termination::error_stop(map_from_to_name, "E-Argument out of range", termination::user_err_id);
    termination::vtstop("E-Argument out of range");
}

}  // namespace

void compute_subset_map(std::int32_t domain, std::int32_t codomain, char postsimch, std::int32_t nssbefig,
                        ss_info_type*& info, std::optional<bool> notfoundfatal) {
    const bool fatal = notfoundfatal.value_or(true);
    ss_info_types::ss_info_init(info);
    check_set(compute_name, domain);
    check_set(compute_name, codomain);

    vt::array1<std::int32_t> chain(chain_capacity, 0);
    bool found = false;
    std::int32_t level = 0;
    std::string errmes;
    const std::int32_t usable = std::clamp(nssbefig, 0, std::max(k::numss, 0));
    kdsmis(domain, codomain, postsimch == 'n', k::mmnss, usable, k::ssltsn, k::ssbgsn, found, level, chain_capacity,
           chain_name, 0, chain, errmes);
    info->is_ss = found;
    if (!found) {
        if (fatal) not_a_subset(domain, codomain);
        return;
    }
    // A map needs the set sizes: asked for before they exist is a fault of the caller.
    if (!k::ssz.allocated()) internal_stop(compute_name, "E-Set sizes not known yet");
    const std::int64_t n = set_size(domain);
    if (!vt_alloc_seam::allocation_allowed())
        termination::error_stop(compute_name, "E-Subset map", termination::alloc_err_id, vt_tables::status_no_memory);
    try {
        info->map.resize(static_cast<std::size_t>(n));
    } catch (const std::exception&) {
        termination::error_stop(compute_name, "E-Subset map", termination::alloc_err_id, vt_tables::status_no_memory);
    }
    // Along the chain, domain end first: a subset map, or an offset for an intertemporal set.
    const bool intertemporal = k::sttp(domain) != 'n';
    for (std::int64_t kk = 1; kk <= n; ++kk) {
        std::int32_t p = static_cast<std::int32_t>(kk);
        for (std::int32_t l = 1; l <= level; ++l)
            p = subset_maps::step_along(chain(l), p, intertemporal, "compute_subset_map");
        info->map[static_cast<std::size_t>(kk - 1)] = p;
    }
}

void a_subset_b(std::int32_t asetnum, std::int32_t bsetnum, char postsimch, std::int32_t nssbefig, bool& is_subset) {
    ensure_dict();
    const str key = pair_key(asetnum, bsetnum);
    ss_info_type* info = nullptr;
    m_dict_str_ss_info_type::dict_str_ss_info_type_get(*subset_dict, key, info);
    if (info == nullptr) {
        compute_subset_map(asetnum, bsetnum, postsimch, nssbefig, info, false);
        m_dict_str_ss_info_type::dict_str_ss_info_type_set(*subset_dict, key, info);
    }
    is_subset = info->is_ss;
    ss_info_types::ss_info_type_release(info);
}

namespace {

// The walk of get_map_from_to. With index_struct, each step's positions are kept in it for the
// next; without, none is kept: step i works the positions of the earlier steps out again for
// each element (from the maps and values already checked), so that the same checks come in the
// same order and a large domain needs no array of its size.
void walk_map_from_to(std::int32_t domain, std::int32_t codomain, std::int32_t domain_offset,
                      std::span<const std::int32_t> stmap, std::span<const std::int32_t> offset_map, char postsimch,
                      std::int32_t nssbefig, vt::array1<std::int32_t>* index_struct) {
    check_set(map_from_to_name, domain);
    check_set(map_from_to_name, codomain);
    if (offset_map.size() < stmap.size()) internal_stop(map_from_to_name, "E-Fewer shifts than mappings");
    for (std::int32_t m : stmap) {
        if (m < 1 || m > k::numcs) internal_stop(map_from_to_name, "E-Mapping number out of range");
        check_set(map_from_to_name, k::csmpdm(m));
        check_set(map_from_to_name, k::csmpcd(m));
    }
    const std::int64_t ndomain = set_size(domain);
    if (index_struct != nullptr) index_struct->assign(ndomain, 0);
    ensure_dict();

    const std::size_t n = stmap.size();
    std::int32_t current_domain = domain;
    ss_info_type* info = nullptr;
    std::string errmes;
    // Each step's subset map (null for the identity) and, from the second on, the mapping's values
    // and shift: what working out the earlier steps again needs.
    struct step {
        const std::int32_t* map = nullptr;
        std::span<const std::int32_t> values;
        std::int32_t shift = 0;
    };
    std::vector<step> steps;
    steps.reserve(n + 1);
    auto position = [](const std::int32_t* map, std::int64_t kk) -> std::int64_t {
        return map == nullptr ? kk : map[static_cast<std::size_t>(kk - 1)];
    };
    // The position element kk reaches after the first `upto` steps (all of them checked before).
    auto reached = [&](std::int64_t kk, std::size_t upto) -> std::int64_t {
        std::int64_t p = std::int64_t{domain_offset} + position(steps[0].map, kk);
        for (std::size_t j = 1; j < upto; ++j)
            p = std::int64_t{steps[j].shift} + position(steps[j].map, steps[j].values[static_cast<std::size_t>(p - 1)]);
        return p;
    };
    for (std::size_t i = 0; i <= n; ++i) {
        const std::int32_t current_codomain = i < n ? k::csmpdm(stmap[i]) : codomain;
        // A set in itself is the identity: no map is computed or kept for it (one the size of a
        // large set would be).
        const bool same = current_domain == current_codomain;
        if (!same) fetch_checked(current_domain, current_codomain, postsimch, nssbefig, info);
        const std::int32_t* const map = same ? nullptr : info->map.data();
        const std::int64_t reach = same ? set_size(current_domain) : static_cast<std::int64_t>(info->map.size());
        const std::int64_t limit = set_size(current_codomain);
        if (i == 0) {
            if (ndomain != reach) internal_stop(map_from_to_name, "E-Subset map of the wrong size");
            steps.push_back(step{map, {}, 0});
            if (map == nullptr && index_struct == nullptr) {
                // Without a map the positions are domain_offset + 1 .. domain_offset + reach: all
                // in range when both ends are.
                const std::int64_t first = std::int64_t{domain_offset} + 1, last = std::int64_t{domain_offset} + reach;
                if (reach > 0 && (first < 1 || last > limit)) argument_out_of_range();
            } else {
                for (std::int64_t kk = 1; kk <= reach; ++kk) {
                    const std::int64_t p = std::int64_t{domain_offset} + position(map, kk);
                    if (p < 1 || p > limit) argument_out_of_range();
                    if (index_struct != nullptr) (*index_struct)(kk) = static_cast<std::int32_t>(p);
                }
            }
        } else {
            // Positions in mapping i's domain (checked at the step before) through its values,
            // then into the next set through the subset map.
            const std::int32_t mapping = stmap[i - 1];
            const std::span<const std::int32_t> values =
                set_mappings::mapping_values(mapping, set_size(k::csmpdm(mapping)), map_from_to_name, errmes);
            const std::int32_t shift = offset_map[i - 1];
            for (std::int64_t kk = 1; kk <= ndomain; ++kk) {
                const std::int64_t from = index_struct != nullptr ? (*index_struct)(kk) : reached(kk, i);
                const std::int32_t v = values[static_cast<std::size_t>(from - 1)];
                if (v < 1 || v > reach) argument_out_of_range();
                const std::int64_t p = std::int64_t{shift} + position(map, v);
                if (p < 1 || p > limit) argument_out_of_range();
                if (index_struct != nullptr) (*index_struct)(kk) = static_cast<std::int32_t>(p);
            }
            steps.push_back(step{map, values, shift});
        }
        if (i < n) current_domain = k::csmpcd(stmap[i]);
    }
    ss_info_types::ss_info_type_release(info);
}

}  // namespace

void get_map_from_to(std::int32_t domain, std::int32_t codomain, std::int32_t domain_offset,
                     std::span<const std::int32_t> stmap, std::span<const std::int32_t> offset_map, char postsimch,
                     std::int32_t nssbefig, vt::array1<std::int32_t>& index_struct) {
    walk_map_from_to(domain, codomain, domain_offset, stmap, offset_map, postsimch, nssbefig, &index_struct);
}

void check_map_from_to(std::int32_t domain, std::int32_t codomain, std::int32_t domain_offset,
                       std::span<const std::int32_t> stmap, std::span<const std::int32_t> offset_map, char postsimch,
                       std::int32_t nssbefig) {
    walk_map_from_to(domain, codomain, domain_offset, stmap, offset_map, postsimch, nssbefig, nullptr);
}

void reset() { m_dict_str_ss_info_type::dict_str_ss_info_type_release(subset_dict); }

}  // namespace ss_info
