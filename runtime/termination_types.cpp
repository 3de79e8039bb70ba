// The open-file registry and the extra-report list.
#include "runtime/termination_types.hpp"

#include <cstdio>
#include <cstdlib>

#include "runtime/m_str.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace termination_types {

namespace {

// A broken registry can only come from a programming error.
[[noreturn]] void registry_broken(const char* reason) { vt_output::direct_stop(reason); }

// Free-format number: one blank, then right-aligned in 11 characters.
std::string free_int(std::int32_t v) {
    // The widest value, -2147483648, takes exactly 11 characters, so the text is always 12
    // characters long and fits the buffer with its terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, " %11d", v);
    return buf;
}

}  // namespace

std::int32_t extra_output_size() { return vt_list_str::list_str_size(extra_output); }

// Appends at the tail through ft_last without walking the chain. Units are not checked for
// duplicates: a unit added twice has two entries, and the delete and set routines act on the
// earlier one.
void add_file_handle(std::int32_t unit_nr, std::string_view description, std::string_view faction,
                     std::string_view fname) {
    auto entry = std::make_unique<file_termination>();
    entry->unit_nr = unit_nr;
    entry->file_description = vt::pad(description, description_width);
    entry->faction = vt::pad(faction, faction_width);
    entry->fname = vt::pad(fname, fname_width);
    // Taken before the move, which leaves entry null; ft_last needs the plain pointer afterwards.
    file_termination* raw = entry.get();
    if (ft_last != nullptr) {
        if (ft_last->next) registry_broken("FILE_TERMINATION: next of last should not be associated");
        ft_last->next = std::move(entry);
    } else {
        if (ft_start) registry_broken("FILE_TERMINATION: start not be associated");
        ft_start = std::move(entry);
    }
    ft_last = raw;
}

void delete_file_handle(std::int32_t unit_nr) {
    file_termination* prev = nullptr;
    // link is the owning pointer of the current entry, either ft_start or the predecessor's next,
    // so the first entry is unlinked by the same code as a later one.
    std::unique_ptr<file_termination>* link = &ft_start;
    while (*link) {
        file_termination* cur = link->get();
        if (cur->unit_nr == unit_nr) {
            // prev is null when the only entry goes, which sends the next add_file_handle to the
            // ft_start branch.
            if (ft_last == cur) ft_last = prev;
            std::unique_ptr<file_termination> gone = std::move(*link);
            *link = std::move(gone->next);
            return;
        }
        prev = cur;
        link = &cur->next;
    }
}

void set_file_handle(std::int32_t unit_nr, std::string_view description, std::string_view faction) {
    for (file_termination* e = ft_start.get(); e != nullptr; e = e->next.get()) {
        if (e->unit_nr == unit_nr) {
            e->file_description = vt::pad(description, description_width);
            e->faction = vt::pad(faction, faction_width);
            return;
        }
    }
    // An unknown unit is only reported; no entry is made for it.
    vt_output::write_terminal_line("  Unit Number " + free_int(unit_nr) + "  with description " +
                                   std::string(description) + " not in list");
}

bool has_file_handle(std::int32_t unit_nr) {
    for (file_termination* e = ft_start.get(); e != nullptr; e = e->next.get())
        if (e->unit_nr == unit_nr) return true;
    return false;
}

void print_file_handles() {
    for (file_termination* e = ft_start.get(); e != nullptr; e = e->next.get()) {
        vt_output::write_terminal_line(" " + free_int(e->unit_nr) + " " + e->file_description + e->faction);
    }
}

void destroy_file_termination_type() {
    // Unlink iteratively so that a long registry does not recurse in the destructors.
    while (ft_start) ft_start = std::move(ft_start->next);
    // ft_last does not own its entry and would point to freed memory at the next add_file_handle.
    ft_last = nullptr;
}

void activate_error_handling(std::string_view rname) {
    if (extra_output_size() < 0) extra_output = vt_list_str::create_list_str(10, "extra_output");
    vt_list_str::list_str_append(extra_output, str(rname));
}

void deactivate_error_handling(std::string_view rname) {
    // List positions count from 1. Before the list is created its size is -1, so the loop body
    // does not run.
    for (std::int32_t i = 1; i <= extra_output_size(); ++i) {
        if (m_str::equals_str_char(vt_list_str::list_str_get(extra_output, i), rname)) {
            // Only the first match goes, so a name activated twice needs two deactivations.
            // Returning at once also avoids stepping on through a list whose positions have just
            // shifted.
            vt_list_str::list_str_delete(extra_output, i);
            return;
        }
    }
}

void reset() {
    destroy_file_termination_type();
    extra_output = vt_list_str::list_str{};
}

}  // namespace termination_types
