// The call-information stack, the call trace and the timing accumulations.
#include "runtime/vt_callinfo.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>

#include "platform/edit_format.hpp"
#include "platform/kernel.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace vt_callinfo {

namespace {

// Processor time of the process in whole milliseconds.
std::int32_t cpu_ms() {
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

std::string dict_key(std::string_view trimmed_name) { return vt::lower_ascii(trimmed_name); }

// Id of a traced routine, 0 when it has never been traced.
std::int32_t routine_id(std::string_view trimmed_name) {
    auto it = cinfo.routine_id_dict.find(dict_key(trimmed_name));
    return it == cinfo.routine_id_dict.end() ? 0 : it->second;
}

// Nearest traced routine below `depth` on the stack; 0 when there is none.
std::int32_t caller_below(std::int32_t depth) {
    for (std::int32_t i = depth - 1; i >= 1; --i) {
        const std::int32_t id = routine_id(vt::trim_right(cinfo.stack_name[i - 1]));
        if (id != 0) return id;
    }
    return 0;
}

accum_value& accum_entry(std::int32_t callee, std::int32_t caller) {
    return cinfo.accum_info.try_emplace({callee, caller}, accum_value{0, 0, 0, 0}).first->second;
}

[[noreturn]] void report_mismatch(std::string_view rname) {
    const std::string top =
        cinfo.stack_ptr >= 1 ? cinfo.stack_name[cinfo.stack_ptr - 1] : std::string(name_width, ' ');
    const std::string stars(60, '*');
    vt_output::vt_to_out_4('t', 0, str(stars + "\\\\n"),
                           str("ERROR:Something went wrong with the callinfo counting:\\\\n"),
                           str("Last Push From: " + top + "\\\\n Pop From : " + std::string(rname) +
                               "\\\\nABORT NOW\\\\n"),
                           str(stars + "\\\\n"));
    print_callstack();
    vt_output::vt_to_out_3('t', 0, str(" Please contact "), str(vt_contact::support_mail),
                           str(" for help with this error"));
    std::fflush(stdout);
    std::exit(4);  // a programming error
}

// Reads an integer field with blanks ignored; false when it is not an integer.
bool read_blank_ignored_int(std::string_view field, std::int32_t& value) {
    std::string digits;
    for (char c : field)
        if (c != ' ') digits += c;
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
    if (i == digits.size()) return false;
    std::int64_t v = 0;
    for (; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        v = v * 10 + (digits[i] - '0');
    }
    value = static_cast<std::int32_t>(negative ? -v : v);
    return true;
}

void read_trace_option(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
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
void write_call_graph(const std::vector<accum_value>& totals, std::int64_t whole_ms) {
    constexpr std::int32_t unit = 2354;
    vtio::OpenOptions opts;
    opts.status = "replace";
    std::string msg;
    if (vtio::open_unit(unit, "test.callgraphevents", opts, msg) != vtio::st_ok) return;
    auto put = [](const std::string& text) { vt_output::vt_to_out_1('f', unit, str(text)); };
    put("events:Walltime\\\\nsummary:" + std::to_string(whole_ms));
    for (std::size_t i = 0; i < totals.size(); ++i) {
        put("fn=(" + std::to_string(i + 1) + ") " + cinfo.id_to_name_list[i]);
        put("1 " + std::to_string(totals[i][1]));
    }
    for (const auto& [key, v] : cinfo.accum_info) {
        if (key.first == key.second) continue;
        put("fn=(" + std::to_string(key.second) + ")\\\\ncfn=(" + std::to_string(key.first) + ")");
        put("calls=" + std::to_string(v[0]) + " 1");
        put("1 " + std::to_string(v[2]));
    }
    vtio::close_unit(unit, false, msg);
}

}  // namespace

void init_callinfo(float time_limit, bool trace, std::int32_t mx_dep, const std::vector<std::string>& args) {
    (void)trace;
    cinfo = callinfo{};
    cinfo.stack_name.assign(stack_reserved, std::string(name_width, ' '));
    cinfo.stack_addr.assign(stack_reserved, 0);
    cinfo.trace = false;
    cinfo.info_limit = 0;
    cinfo.stack_ptr = 0;
    cinfo.time_limit = time_limit;
    cinfo.tr_mx_depth = mx_dep;
    read_trace_option(args);
}

void callinfo_push(std::string_view rname, std::int32_t info_level) {
    callinfo& c = cinfo;
    ++c.stack_ptr;
    if (c.stack_ptr > static_cast<std::int32_t>(c.stack_name.size())) {
        c.stack_name.resize(c.stack_ptr, std::string(name_width, ' '));
        c.stack_addr.resize(c.stack_ptr, 0);
    }
    std::string& slot = c.stack_name[c.stack_ptr - 1];
    const std::size_t n = std::min<std::size_t>(rname.size(), name_width);
    slot.assign(rname.data(), n);
    slot.resize(name_width, ' ');
    c.stack_addr[c.stack_ptr - 1] = reinterpret_cast<std::intptr_t>(rname.data());

    if (info_level > c.info_limit) return;

    const std::string name(vt::trim_right(slot));
    const std::int32_t t = cpu_ms();
    c.timestack.push_back(t);
    c.ex_timestack.push_back(t);
    std::int32_t callee = routine_id(name);
    if (callee == 0) {
        callee = static_cast<std::int32_t>(c.routine_id_dict.size()) + 1;
        c.routine_id_dict.emplace(dict_key(name), callee);
        c.id_to_name_list.push_back(name);
    }
    const std::int32_t caller = caller_below(c.stack_ptr);
    accum_entry(callee, caller != 0 ? caller : callee);

    if (c.trace && c.stack_ptr <= c.tr_mx_depth) {
        vt_output::write_terminal_line(" " + std::to_string(c.stack_ptr) + " " + repeat(">>>", c.stack_ptr) + name);
    }
}

void callinfo_pop(std::string_view rname, std::int32_t info_level) {
    callinfo& c = cinfo;
    // A pop on an empty stack is a mismatch as well.
    if (c.stack_ptr < 1 || c.stack_addr[c.stack_ptr - 1] != reinterpret_cast<std::intptr_t>(rname.data())) {
        report_mismatch(rname);
    }
    --c.stack_ptr;
    if (info_level > c.info_limit) return;

    const std::string name(vt::trim_right(c.stack_name[c.stack_ptr]));
    const std::int32_t now = cpu_ms();
    const std::int32_t level = c.stack_ptr + 1;
    const std::int32_t callee = routine_id(name);
    if (callee == 0 || c.timestack.empty() || c.ex_timestack.empty()) return;  // never traced
    const std::int32_t inc_start = c.timestack.back();
    c.timestack.pop_back();
    const std::int32_t ex_start = c.ex_timestack.back();
    c.ex_timestack.pop_back();

    std::int32_t caller = caller_below(level);
    if (caller != 0) {
        if (!c.ex_timestack.empty()) c.ex_timestack.back() += now - inc_start;
    } else {
        caller = callee;
    }
    accum_value& a = accum_entry(callee, caller);
    a[0] += 1;
    a[1] += now - ex_start;
    a[2] += now - inc_start;
    a[3] = std::max(a[3], now - ex_start);

    if (c.trace && level <= c.tr_mx_depth) {
        vt_output::write_terminal_line(" " + std::to_string(level) + " " + repeat("<<<", level) + name + " Time: " +
                                       seconds_text(now - inc_start) + "/" + seconds_text(now - ex_start));
    }
}

void print_callstack(std::string_view caller) {
    vt_output::vt_to_out_1('t', 0, str("CALLSTACK INFORMATION:\\\\n"));
    for (std::int32_t d = 1; d <= cinfo.stack_ptr; ++d) {
        vt_output::vt_to_out_2('t', 0, str("\\\\t"), str(cinfo.stack_name[d - 1]));
    }
    const std::string_view top = cinfo.stack_ptr >= 1 ? std::string_view(cinfo.stack_name[cinfo.stack_ptr - 1])
                                                       : std::string_view();
    if (vt::trim_right(caller) != vt::trim_right(top)) {
        vt_output::vt_to_out_2('t', 0, str("\\\\t"), str(vt::trim_right(caller)));
    }
}

void print_time_summary() {
    callinfo& c = cinfo;
    if (c.accum_info.empty()) return;
    const std::size_t n = c.id_to_name_list.size();
    std::vector<accum_value> totals(n, accum_value{0, 0, 0, 0});
    for (const auto& [key, v] : c.accum_info) {
        vt_output::write_terminal_line(" " + vtfmt::format_int(key.first, "I11") + " " +
                                       vtfmt::format_int(key.second, "I11"));
        if (key.first < 1 || static_cast<std::size_t>(key.first) > n) continue;
        accum_value& t = totals[key.first - 1];
        t[0] += v[0];
        t[1] += v[1];
        t[2] += v[2];
        t[3] = std::max(t[3], v[3]);
    }
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return totals[a][2] > totals[b][2]; });

    vt_output::vt_to_out_1('t', 0,
                           str("\\\\n\\\\n" + std::string(30, '=') + "         TIMING INFORMATION         " +
                               std::string(30, '=')));
    vt_output::vt_to_out_1('t', 0, str(std::string(96, '=') + "\\\\n"));
    vt_output::vt_to_out_1(
        't', 0, str("        SUBROUTINE NAME        | # of calls | Total Time | Self Time  |  Average   |   Max"));
    vt_output::vt_to_out_1('t', 0, str(std::string(96, '-')));

    std::int64_t whole_ms = 0;
    for (const accum_value& t : totals) whole_ms += t[1];
    const double whole = static_cast<double>(whole_ms) / 1000.0;
    auto sec = [](double s) { return vtfmt::format_real(s, "F12.3"); };
    for (std::size_t id : order) {
        const accum_value& t = totals[id];
        const double total = t[2] / 1000.0;
        if (whole <= 0.0 || total / whole <= c.time_limit) break;
        const double self = t[1] / 1000.0;
        const double average = t[0] > 0 ? self / t[0] : 0.0;
        vt_output::vt_to_out_1(
            't', 0,
            str(vt::pad(c.id_to_name_list[id], 31) + "|" + vtfmt::format_int(t[0], "I12") + "|" + sec(total) +
                "|" + sec(self) + "|" + sec(average) + "|" + sec(t[3] / 1000.0)));
    }
    vt_output::vt_to_out_1('t', 0, str("\\\\n\\\\n"));
    write_call_graph(totals, whole_ms);
}

void destroy_callinfo() {
    cinfo.routine_id_dict.clear();
    cinfo.id_to_name_list.clear();
    cinfo.accum_info.clear();
    cinfo.timestack.clear();
    cinfo.ex_timestack.clear();
}

}  // namespace vt_callinfo
