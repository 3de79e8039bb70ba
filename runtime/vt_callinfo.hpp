// The call-information stack: who is running, the "--trace=" call trace and per-routine timing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vt_dicts.hpp"
#include "runtime/vt_lists.hpp"

namespace vt_callinfo {

inline constexpr int name_width = 32;        // names on the stack are kept in 32 characters
inline constexpr int stack_reserved = 1000;  // depth kept without allocating

struct callinfo {
    // Tracing bookkeeping (filled only for routines within the trace level).
    vt_dict_str_int::dict_str_int routine_id_dict;  // trimmed name -> id 1, 2, ... (case ignored)
    vt_list_str::list_str id_to_name_list;          // id -> name
    // The stack proper. Depth beyond stack_reserved grows the vector instead of overrunning.
    // stack_name[d - 1] is the name given to the push at depth d, cut to name_width characters: a
    // view of the caller's name object (its address is the identity the pop checks), which lives
    // until the matching pop. The blank-padded form is made only when the stack is printed.
    std::vector<std::string_view> stack_name;
    std::int32_t stack_ptr = 0;
    // The depth a push may reach, and a pop leave, on the inline path: the stack's room while no
    // routine of level 1 or more is traced, else 0 (every push and pop then takes the full path).
    // Kept by init_callinfo and the growth of the stack.
    std::int32_t inline_room = 0;
    vt_list_ch32::list_ch32 callstack;
    // [callee id, caller id] -> [calls, self, total, largest self] in milliseconds
    vt_dict_ivec_ivec::dict_ivec_ivec accum_info;
    vt_list_int::list_int timestack;     // entry times of the traced routines still running
    vt_list_int::list_int ex_timestack;  // the same, raised by the time of returned callees
    bool trace = false;
    std::int32_t tr_mx_depth = 55;
    float time_limit = 0.05f;
    std::int32_t info_limit = 0;
};

inline callinfo cinfo;

// Starts the stack and reads "--trace=<level>" from the program's arguments (without argv[0]).
// The second argument is not consulted: only the command line switches tracing on.
void init_callinfo(float time_limit, bool trace, std::int32_t mx_dep,
                   const std::vector<std::string>& args = {});

// Entry and exit of a routine. rname must be the same object for the push and every pop: the
// pop checks its identity (address), not its text. The object must live, unchanged, until the
// pop (a literal, a constant or a name that outlives the routine): the stack keeps a view of it.
// Inline: routines that run once per statement push and pop; only growth beyond the reserved
// depth, tracing and a mismatch leave the common path.
[[gnu::always_inline]] inline void callinfo_push(std::string_view rname, std::int32_t info_level = 1);
[[gnu::always_inline]] inline void callinfo_pop(std::string_view rname, std::int32_t info_level = 1);

// The stack on the terminal and/or log; caller is named last when it is not on top.
void print_callstack(std::string_view caller = {});

// The name at depth d (1 = the bottom) as the stack shows it: name_width characters, blank-padded.
std::string stack_entry(std::int32_t depth);

// Timing table (terminal and/or log) and the call-graph file "test.callgraphevents".
void print_time_summary();

void destroy_callinfo();

namespace detail {
// The full push and pop: growth of the stack, tracing, timing and the mismatch report.
[[gnu::cold, gnu::noinline]] void push_full(std::string_view rname, std::int32_t info_level);
[[gnu::cold, gnu::noinline]] void pop_full(std::string_view rname, std::int32_t info_level);
[[noreturn, gnu::cold]] void report_mismatch(std::string_view rname);

inline std::string_view stack_form(std::string_view rname) {
    return std::string_view(rname.data(), rname.size() < std::size_t{name_width} ? rname.size() : std::size_t{name_width});
}
}  // namespace detail

// The inline path tests a depth within the room that no trace uses (a level below 1 always takes
// the full path), and for a pop the identity of the top name as well.
inline void callinfo_push(std::string_view rname, std::int32_t info_level) {
    callinfo& c = cinfo;
    const std::int32_t d = c.stack_ptr + 1;
    if (info_level < 1 || d > c.inline_room) [[unlikely]] {
        detail::push_full(rname, info_level);
        return;
    }
    c.stack_ptr = d;
    c.stack_name.data()[d - 1] = detail::stack_form(rname);
}

inline void callinfo_pop(std::string_view rname, std::int32_t info_level) {
    callinfo& c = cinfo;
    const std::int32_t d = c.stack_ptr;
    // A pop on an empty stack (d - 1 below 0) takes the full path, which reports the mismatch.
    if (info_level < 1 || static_cast<std::uint32_t>(d - 1) >= static_cast<std::uint32_t>(c.inline_room) ||
        c.stack_name.data()[d - 1].data() != rname.data()) [[unlikely]] {
        detail::pop_full(rname, info_level);
        return;
    }
    c.stack_ptr = d - 1;
}

// Whether routines that push and pop `depth` levels from here leave no trace: nothing is traced
// and the stack has room, so every push and pop would take the inline path. A routine that ends
// at once may then skip its push and pop (as long as nothing on that path can print the stack).
[[gnu::always_inline]] inline bool pushes_leave_no_trace(std::int32_t depth) {
    const callinfo& c = cinfo;
    return c.stack_ptr + depth <= c.inline_room;
}

// Pushes on construction and pops on destruction, so every return of a routine pops:
//   vt_callinfo::scope ci("VTBNF1", 2);
class scope {
public:
    [[gnu::always_inline]] explicit scope(std::string_view rname, std::int32_t info_level = 1)
        : rname_(rname), level_(info_level) {
        callinfo_push(rname_, level_);
    }
    [[gnu::always_inline]] ~scope() { callinfo_pop(rname_, level_); }
    scope(const scope&) = delete;
    scope& operator=(const scope&) = delete;

private:
    std::string_view rname_;
    std::int32_t level_;
};

}  // namespace vt_callinfo
