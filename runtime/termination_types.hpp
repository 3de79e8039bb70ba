// The open-file registry (what a fatal stop keeps or deletes) and the list of extra reports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vt_lists.hpp"

namespace termination_types {

inline constexpr std::size_t fname_width = 80;
inline constexpr std::size_t description_width = 50;
inline constexpr std::size_t faction_width = 10;

// One registered file; the texts are blank-padded to their widths.
struct file_termination {
    std::int32_t unit_nr = 0;
    std::string fname = std::string(fname_width, ' ');
    std::string file_description = std::string(description_width, ' ');
    std::string faction = std::string(faction_width, ' ');
    std::unique_ptr<file_termination> next;
};

// The registry in order of registration: ft_start owns the chain, ft_last is its last entry.
inline std::unique_ptr<file_termination> ft_start;
inline file_termination* ft_last = nullptr;

// Names of the extra reports of the fatal stop; not created until the first activation.
inline vt_list_str::list_str extra_output;

// Size of extra_output as a list: -1 until created.
std::int32_t extra_output_size();

void add_file_handle(std::int32_t unit_nr, std::string_view description, std::string_view faction,
                     std::string_view fname);
void delete_file_handle(std::int32_t unit_nr);
void set_file_handle(std::int32_t unit_nr, std::string_view description, std::string_view faction);
// Whether the unit is registered.
bool has_file_handle(std::int32_t unit_nr);
void print_file_handles();
void destroy_file_termination_type();

void activate_error_handling(std::string_view rname);
void deactivate_error_handling(std::string_view rname);

// Empties the registry and forgets extra_output (start of a run, test fixtures).
void reset();

}  // namespace termination_types
