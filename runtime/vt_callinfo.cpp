// The call-information stack, the call trace and the timing accumulations.
#include "runtime/vt_callinfo.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cmath>

#include "platform/edit_format.hpp"
#include "platform/kernel.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_sort.hpp"
#include "runtime/vt_text.hpp"

namespace vt_callinfo {

namespace {

// Timing of one routine: calls, self, total and largest self time (ms).
using accum_value = std::array<std::int32_t, 4>;

// Processor time of the process in whole milliseconds.
std::int32_t cpu_ms() {
    // Times are differences of these rounded values, so a routine shorter than a millisecond often
    // adds 0.
    return static_cast<std::int32_t>(std::llround(vtkern::cpu_seconds() * 1000.0));
}

std::string repeat(std::string_view s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// Seconds with three decimals, leading blanks stripped (the F13.3 form).
std::string seconds_text(std::int32_t ms) {
    return std::string(vt::trim_left(vtfmt::format_real(static_cast<float>(ms) / 1000.0f, "F13.3")));
}

using vt_dict_ivec_ivec::dict_ivec_ivec_get;
using vt_dict_ivec_ivec::dict_ivec_ivec_haskey;
using vt_dict_ivec_ivec::dict_ivec_ivec_set;

// Id of a traced routine, 0 when it has never been traced.
std::int32_t routine_id(std::string_view trimmed_name) {
    // Ids start at 1, which leaves 0 free to mean that there is none.
    if (!cinfo.routine_id_dict.created()) return 0;
    return vt_dict_str_int::dict_str_int_get(cinfo.routine_id_dict, str(trimmed_name), 0);
}

// Nearest traced routine below `depth` on the stack; 0 when there is none.
std::int32_t caller_below(std::int32_t depth) {
    // Depths count from 1 and stack_name from 0, hence the i - 1. Routines without an id are
    // passed over, so their callees are charged to the next routine further out that has one.
    for (std::int32_t i = depth - 1; i >= 1; --i) {
        const std::int32_t id = routine_id(vt::trim_right(cinfo.stack_name[i - 1]));
        if (id != 0) return id;
    }
    return 0;
}

// Makes sure the pair has its accumulation entry.
void ensure_accum(std::int32_t callee, std::int32_t caller) {
    // The key order is callee, then caller; the summary and the call-graph file read it the same
    // way. An existing entry is left alone, so repeated calls add up.
    const std::int32_t key[2] = {callee, caller};
    if (!dict_ivec_ivec_haskey(cinfo.accum_info, key)) {
        const std::int32_t zero[4] = {0, 0, 0, 0};
        dict_ivec_ivec_set(cinfo.accum_info, key, zero);
    }
}

// The containers of the trace bookkeeping, made anew.
void create_containers() {
    callinfo& c = cinfo;
    c.routine_id_dict = vt_dict_str_int::create_dict(50, "routine_to_id");
    c.id_to_name_list = vt_list_str::create_list_str(50, "id_to_name");
    c.callstack = vt_list_ch32::create_list_ch32(50, "callstack");
    // Keys of two integers (callee, caller) and values of four, in the order of accum_value.
    c.accum_info = vt_dict_ivec_ivec::create_dict(2, 4, 50, "routine_to_id");
    c.timestack = vt_list_int::create_list_int(50, "timestack");
    c.ex_timestack = vt_list_int::create_list_int(50, "ex_timestack");
}


// Reads an integer field with blanks ignored; false when it is not an integer.
bool read_blank_ignored_int(std::string_view field, std::int32_t& value) {
    // Blanks are dropped wherever they stand, so "1 2" reads as 12.
    std::string digits;
    for (char c : field)
        if (c != ' ') digits += c;
    // A blank field counts as 0, so "--trace=" with nothing after it is accepted as level 0.
    if (digits.empty()) {
        value = 0;
        return true;
    }
    std::size_t i = 0;
    bool negative = false;
    if (digits[0] == '+' || digits[0] == '-') {
        negative = digits[0] == '-';
        i = 1;
    }
    // A sign with no digit after it is not a number.
    if (i == digits.size()) return false;
    std::int64_t v = 0;
    for (; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        // The one caller passes 8 characters, so the value is at most 99999999 and fits in 4
        // bytes.
        v = v * 10 + (digits[i] - '0');
    }
    value = static_cast<std::int32_t>(negative ? -v : v);
    return true;
}

// Looks through all arguments for "--trace=level" and ends the process on a malformed one. With
// several, the last level holds.
void read_trace_option(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        // The padding makes the fixed positions below valid for short arguments too: "--trace"
        // alone has a blank at position 7 and ends with the usage message, while "--trace=2" gives
        // the level field "2" followed by blanks.
        const std::string field = vt::pad(arg, 512);
        if (field.compare(0, 7, "--trace") != 0) continue;
        cinfo.trace = true;
        if (field[7] != '=') {
            std::fputs("STOP cmd has to be --trace=info_level\n", stderr);
            std::exit(1);
        }
        const std::string level = field.substr(8, 8);
        if (!read_blank_ignored_int(level, cinfo.info_limit)) {
            std::fprintf(stderr, "Bad integer for the trace level: '%s'\n", std::string(vt::trim_right(level)).c_str());
            std::exit(2);
        }
    }
}


// The call-graph file in the event-profile text format: self times per routine, calls and
// total times per caller-callee pair.
void write_call_graph(const std::vector<accum_value>& totals,
                      const std::vector<vt_dict_ivec_ivec::ivec_ivec_key_val>& items, std::int64_t whole_ms) {
    constexpr std::int32_t unit = 2354;
    vtio::OpenOptions opts;
    opts.status = "replace";
    std::string msg;
    // The file is an extra to the printed table, so when it cannot be opened it is left out
    // without a message.
    if (vtio::open_unit(unit, "test.callgraphevents", opts, msg) != vtio::st_ok) return;
    auto put = [](const std::string& text) {
        vt_output::vt_to_out_1(vt_output::out_mode::file, unit, str(text));
    };
    put("events:Walltime\\\\nsummary:" + std::to_string(whole_ms));
    // totals is indexed by id - 1, so i + 1 is the routine's id, both in the fn line and in the
    // name list.
    for (std::size_t i = 0; i < totals.size(); ++i) {
        put("fn=(" + std::to_string(i + 1) + ") " +
            vt_list_str::list_str_get(cinfo.id_to_name_list, static_cast<std::int32_t>(i + 1)).chars());
        put("1 " + std::to_string(totals[i][1]));
    }
    for (const auto& kv : items) {
        // A pair of equal ids stands for a routine without a traced caller, or one calling itself,
        // and gives no edge between two routines.
        if (kv.key[0] == kv.key[1]) continue;
        put("fn=(" + std::to_string(kv.key[1]) + ")\\\\ncfn=(" + std::to_string(kv.key[0]) + ")");
        put("calls=" + std::to_string(kv.val[0]) + " 1");
        put("1 " + std::to_string(kv.val[2]));
    }
    vtio::close_unit(unit, false, msg);
}

}  // namespace

namespace detail {

// The inline path of pushes and pops serves the stack's room while no routine of level 1 or more
// is traced (the trace level is read only by init_callinfo).
void set_inline_room() {
    callinfo& c = cinfo;
    // A room of 0 sends every push to push_full. The value depends on info_limit and on the size
    // of stack_name, so it must be set again after either changes, as init_callinfo and push_full
    // do.
    c.inline_room = c.info_limit < 1 ? static_cast<std::int32_t>(c.stack_name.size()) : 0;
}

void report_mismatch(std::string_view rname) {
    // On an empty stack stack_entry gives blanks, so the report also works for a pop without any
    // push.
    const std::string top = stack_entry(cinfo.stack_ptr);
    const std::string stars(60, '*');
    vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, str(stars + "\\\\n"),
                           str("ERROR:Something went wrong with the callinfo counting:\\\\n"),
                           str("Last Push From: " + top + "\\\\n Pop From : " + std::string(rname) +
                               "\\\\nABORT NOW\\\\n"),
                           str(stars + "\\\\n"));
    print_callstack();
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str(" Please contact "),
                           str(vt_contact::support_mail), str(" for help with this error"));
    std::fflush(stdout);
    std::exit(4);  // a programming error
}

}  // namespace detail

// The order matters: old containers go before new ones are made, the defaults are set before
// read_trace_option overrides them, and set_inline_room comes last because it reads the resulting
// level and stack size.
void init_callinfo(float time_limit, bool trace, std::int32_t mx_dep, const std::vector<std::string>& args) {
    (void)trace;
    destroy_callinfo();
    callinfo& c = cinfo;
    create_containers();
    // The size of stack_name is the room available; the depth in use is stack_ptr alone.
    c.stack_name.assign(stack_reserved, std::string_view());
    c.trace = false;
    c.info_limit = 0;
    c.stack_ptr = 0;
    c.time_limit = time_limit;
    c.tr_mx_depth = mx_dep;
    read_trace_option(args);
    detail::set_inline_room();
}

namespace detail {

// The timing and tracing of a routine within the trace level, kept out of the common path.
void account_push() {
    callinfo& c = cinfo;
    if (!c.routine_id_dict.created()) create_containers();  // traced before init_callinfo

    const std::string name(vt::trim_right(c.stack_name[c.stack_ptr - 1]));
    const std::int32_t t = cpu_ms();
    // Both stacks start from the same time. The entry in timestack stays put and yields the total
    // time; the one in ex_timestack is moved forward by each timed callee's duration and yields
    // the self time.
    vt_list_int::list_int_append(c.timestack, t);
    vt_list_int::list_int_append(c.ex_timestack, t);
    std::int32_t callee = routine_id(name);
    if (callee == 0) {
        // The new id is the next position of id_to_name_list, which is appended to right here. The
        // two must grow together, as names are later looked up by using the id as list position.
        callee = vt_dict_str_int::dict_str_int_size(c.routine_id_dict) + 1;
        vt_dict_str_int::dict_str_int_set(c.routine_id_dict, str(name), callee);
        vt_list_str::list_str_append(c.id_to_name_list, str(name));
    }
    const std::int32_t caller = caller_below(c.stack_ptr);
    // A routine with no traced caller is entered as its own caller. The entry exists from the push
    // on, so a routine that has not returned yet appears in the summary with 0 calls.
    ensure_accum(callee, caller != 0 ? caller : callee);

    // The depth limit concerns only the printed lines; deeper routines are still timed.
    if (c.trace && c.stack_ptr <= c.tr_mx_depth) {
        vt_output::write_terminal_line(" " + std::to_string(c.stack_ptr) + " " + repeat(">>>", c.stack_ptr) + name);
    }
}

void account_pop() {
    callinfo& c = cinfo;
    // pop_full has already lowered stack_ptr, so the popped name stands in the slot just above the
    // new top and its depth is stack_ptr + 1.
    const std::string name(vt::trim_right(c.stack_name[c.stack_ptr]));
    const std::int32_t now = cpu_ms();
    const std::int32_t level = c.stack_ptr + 1;
    const std::int32_t callee = routine_id(name);
    // A routine whose push was not traced (its level differed) has nothing to account.
    if (callee == 0 || vt_list_int::list_int_size(c.timestack) < 1 || vt_list_int::list_int_size(c.ex_timestack) < 1)
        return;
    // Popped as a pair, as they were pushed; otherwise later pops would take the start times of
    // another routine.
    const std::int32_t inc_start = vt_list_int::list_int_pop(c.timestack);
    const std::int32_t ex_start = vt_list_int::list_int_pop(c.ex_timestack);

    std::int32_t caller = caller_below(level);
    if (caller != 0) {
        const std::int32_t n = vt_list_int::list_int_size(c.ex_timestack);
        // Moves the start of the enclosing timed routine forward by this routine's whole duration,
        // which takes that time out of its self time. A caller started at 100 with a callee from
        // 130 to 170 gets the start 140; ending at 200 it has 60 ms self and 100 ms total.
        if (n >= 1) vt_list_int::list_int_set(c.ex_timestack, vt_list_int::list_int_get(c.ex_timestack, n) + now - inc_start, n);
    } else {
        caller = callee;
    }
    const std::int32_t key[2] = {callee, caller};
    std::vector<std::int32_t> a = dict_ivec_ivec_get(c.accum_info, key, 0);
    a[0] += 1;
    a[1] += now - ex_start;
    a[2] += now - inc_start;
    // The largest self time of a single call, unlike the three sums before it.
    a[3] = std::max(a[3], now - ex_start);
    dict_ivec_ivec_set(c.accum_info, key, a);

    if (c.trace && level <= c.tr_mx_depth) {
        vt_output::write_terminal_line(" " + std::to_string(level) + " " + repeat("<<<", level) + name + " Time: " +
                                       seconds_text(now - inc_start) + "/" + seconds_text(now - ex_start));
    }
}

void push_full(std::string_view rname, std::int32_t info_level) {
    callinfo& c = cinfo;
    const std::int32_t d = ++c.stack_ptr;
    // Beyond the reserved room the stack grows by one slot for each new depth, and the inline path
    // then learns of the larger size.
    if (d > static_cast<std::int32_t>(c.stack_name.size())) {
        c.stack_name.resize(static_cast<std::size_t>(d));
        set_inline_room();
    }
    c.stack_name[static_cast<std::size_t>(d - 1)] = stack_form(rname);
    if (info_level <= c.info_limit) account_push();
}

void pop_full(std::string_view rname, std::int32_t info_level) {
    callinfo& c = cinfo;
    // A pop on an empty stack is a mismatch as well.
    if (c.stack_ptr < 1 || c.stack_name[static_cast<std::size_t>(c.stack_ptr - 1)].data() != rname.data())
        report_mismatch(rname);
    // Must precede account_pop, which looks for the popped name just above stack_ptr.
    --c.stack_ptr;
    if (info_level <= c.info_limit) account_pop();
}

}  // namespace detail

// Depth 1 is the outermost routine. A depth outside the stack gives a blank name of full width
// instead of reading past the entries.
std::string stack_entry(std::int32_t depth) {
    if (depth < 1 || depth > cinfo.stack_ptr || depth > static_cast<std::int32_t>(cinfo.stack_name.size()))
        return std::string(name_width, ' ');
    return vt::pad(cinfo.stack_name[static_cast<std::size_t>(depth - 1)], name_width);
}

void print_callstack(std::string_view caller) {
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str("CALLSTACK INFORMATION:\\\\n"));
    for (std::int32_t d = 1; d <= cinfo.stack_ptr; ++d) {
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str("\\\\t"), str(stack_entry(d)));
    }
    const std::string_view top =
        cinfo.stack_ptr >= 1 ? cinfo.stack_name[static_cast<std::size_t>(cinfo.stack_ptr - 1)] : std::string_view();
    // The caller gets a line of its own only when it is not already the top entry; trailing blanks
    // do not count as a difference.
    if (vt::trim_right(caller) != vt::trim_right(top)) {
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str("\\\\t"), str(vt::trim_right(caller)));
    }
}

// Adds the callee-caller entries up per callee, lists the routines by total time and then writes
// the call-graph file.
void print_time_summary() {
    callinfo& c = cinfo;
    if (!c.accum_info.created() || vt_dict_ivec_ivec::dict_ivec_ivec_size(c.accum_info) < 1) return;
    const std::int32_t n = vt_list_str::list_str_size(c.id_to_name_list);
    std::vector<accum_value> totals(static_cast<std::size_t>(std::max(n, 0)), accum_value{0, 0, 0, 0});
    std::vector<vt_dict_ivec_ivec::ivec_ivec_key_val> items;
    vt_dict_ivec_ivec::dict_ivec_ivec_items(c.accum_info, items);
    for (const auto& kv : items) {
        vt_output::write_terminal_line("  " + vtfmt::format_int(kv.key[0], "I11") + " " +
                                       vtfmt::format_int(kv.key[1], "I11"));
        // The id is used as an index into totals, so one without a name entry is skipped.
        if (kv.key[0] < 1 || kv.key[0] > n) continue;
        accum_value& t = totals[kv.key[0] - 1];
        t[0] += kv.val[0];
        t[1] += kv.val[1];
        t[2] += kv.val[2];
        t[3] = std::max(t[3], kv.val[3]);
    }
    std::vector<std::int64_t> rank(totals.size());
    std::vector<std::int32_t> order(totals.size());
    for (std::size_t i = 0; i < totals.size(); ++i) rank[i] = totals[i][2];
    // order receives positions counted from 1, hence the pos - 1 below. The table loop stops at
    // the first routine under the limit and so relies on the largest total coming first.
    vtqsorti8(n, true, rank.data(), order.data());

    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str("\\\\n\\\\n" + std::string(30, '=') + "         TIMING INFORMATION         " +
                               std::string(30, '=')));
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(std::string(96, '=') + "\\\\n"));
    vt_output::vt_to_out_1(
        vt_output::out_mode::terminal, 0,
        str("        SUBROUTINE NAME        | # of calls | Total Time | Self Time  |  Average   |   Max"));
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(std::string(96, '-')));

    std::int64_t whole_ms = 0;
    // Self times leave out timed callees, so they add up without counting nested time twice: 60 ms
    // in a caller and 40 ms in its callee make 100 ms.
    for (const accum_value& t : totals) whole_ms += t[1];
    const double whole = static_cast<double>(whole_ms) / 1000.0;
    auto sec = [](double s) { return vtfmt::format_real(s, "F12.3"); };
    for (std::int32_t pos : order) {
        const std::size_t id = static_cast<std::size_t>(pos - 1);
        const accum_value& t = totals[id];
        const double total = t[2] / 1000.0;
        // time_limit is a share of the whole, so 0.05 ends the table at the first routine with 5
        // percent or less. Testing whole first avoids a division by zero when no time was
        // measured; then no row is printed.
        if (whole <= 0.0 || total / whole <= c.time_limit) break;
        const double self = t[1] / 1000.0;
        // The average is taken over self time, not total time, and is 0 for a routine entered but
        // never left.
        const double average = t[0] > 0 ? self / t[0] : 0.0;
        vt_output::vt_to_out_1(
            vt_output::out_mode::terminal, 0,
            str(vt::pad(vt_list_str::list_str_get(c.id_to_name_list, static_cast<std::int32_t>(id + 1)).chars(), 31) + "|" + vtfmt::format_int(t[0], "I12") + "|" + sec(total) +
                "|" + sec(self) + "|" + sec(average) + "|" + sec(t[3] / 1000.0)));
    }
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str("\\\\n\\\\n"));
    // Receives all routines, including those the limit kept out of the table.
    write_call_graph(totals, items, whole_ms);
}

// Each container is destroyed only if it exists, which lets init_callinfo call this on its very
// first run. The stack of names and stack_ptr are not touched here.
void destroy_callinfo() {
    callinfo& c = cinfo;
    if (c.routine_id_dict.created()) vt_dict_str_int::dict_str_int_destroy(c.routine_id_dict);
    if (vt_list_str::list_str_size(c.id_to_name_list) >= 0) vt_list_str::list_str_destroy(c.id_to_name_list);
    if (c.accum_info.created()) vt_dict_ivec_ivec::dict_ivec_ivec_destroy(c.accum_info);
    if (vt_list_ch32::list_ch32_size(c.callstack) >= 0) vt_list_ch32::list_ch32_destroy(c.callstack);
    if (vt_list_int::list_int_size(c.timestack) >= 0) vt_list_int::list_int_destroy(c.timestack);
    if (vt_list_int::list_int_size(c.ex_timestack) >= 0) vt_list_int::list_int_destroy(c.ex_timestack);
}

}  // namespace vt_callinfo
