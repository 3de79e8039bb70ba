// The message writer: mode resolution, escape expansion and line writing.
#include "runtime/vt_output.hpp"
#include "runtime/vt_output_lines.hpp"

#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/record_io.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace vt_output {

namespace {

constexpr std::size_t spare_chars = 10;      // room for continuation marks
constexpr std::int64_t break_distance = 110;  // an optional break is taken beyond this
constexpr std::string_view line_break = "\\\\n";
constexpr char nul_replacement = static_cast<char>(0xA4);

std::function<void(std::string_view)>& terminal_sink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}

bool reporting_write_failure = false;
// Lines collected for the terminal and the log and not yet written: whatever else goes there
// writes them first, so that every line keeps its place.
thread_local terminal_lines* pending_lines = nullptr;

void write_pending_lines() {
    if (pending_lines != nullptr) pending_lines->flush();
}

// Whether the text holds a backslash or a NUL character: sixteen characters at a time, the last
// sixteen (or a blank-filled copy of a shorter text) overlapping the ones before.
inline bool holds_backslash_or_nul(std::string_view s) {
#if defined(__SSE2__)
    constexpr std::size_t block = 16;
    const auto found = [](const char* p) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(x, _mm_setzero_si128()));
        return _mm_movemask_epi8(hits) != 0;
    };
    const std::size_t n = s.size();
    if (n < block) {
        char b[block];
        std::memset(b, ' ', block);
        if (n > 0) std::memcpy(b, s.data(), n);
        return found(b);
    }
    for (std::size_t i = 0; i + block < n; i += block)
        if (found(s.data() + i)) return true;
    return found(s.data() + n - block);
#else
    return s.find('\\') != std::string_view::npos || s.find('\0') != std::string_view::npos;
#endif
}

// A memory shortage that no routine handles itself ends the process with exit code 1.
std::terminate_handler previous_terminate = nullptr;
[[noreturn]] void terminate_on_shortage() {
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            std::fflush(stdout);
            std::fputs("Allocation would exceed memory limit\n", stderr);
            std::fflush(stderr);
            std::_Exit(1);
        } catch (...) {
        }
    }
    if (previous_terminate) previous_terminate();
    std::abort();
}
const bool shortage_handler_installed = [] {
    previous_terminate = std::set_terminate(terminate_on_shortage);
    return true;
}();

// A failed write is reported once through the fatal stop; a failure while reporting is ignored.
void write_failed(std::int32_t status, std::int32_t unit, std::string_view what) {
    if (reporting_write_failure) return;
    reporting_write_failure = true;
    std::string errmes = "E-Unable to write a message line to " + std::string(what);
    termination::error_stop("VT_TO_OUT_1", errmes, termination::write_err_id, status, unit);
    reporting_write_failure = false;
}

void write_to_unit(std::int32_t unit, std::string_view line, bool is_log = false) {
    std::string msg;
    int st = vtio::write_line(unit, line, msg);
    if (st == vtio::st_ok) return;
    if (is_log && reporting_write_failure) {
        // A log that fails while a failure is being reported is given up; the fatal stop
        // turns the log off itself for a failure of its own unit.
        std::string e;
        vtslog(false, unit, "n", e);
    }
    write_failed(st, unit, "unit " + std::to_string(unit) + ": " + msg);
}

// Whether a continuation mark goes after an escape whose remainder is `rest`.
bool wants_mark(std::string_view rest) {
    if (vt::is_blank(rest)) return false;
    if (rest[0] == '!') return false;
    if (rest.size() >= 2 && rest[0] == ' ' && rest[1] == '!') return false;
    return true;
}

// Inserts text at index i of a fixed-width working text; what is pushed beyond is dropped.
void insert_fixed(std::string& w, std::size_t i, std::string_view text) {
    std::size_t width = w.size();
    w.insert(i, text);
    w.resize(width);
}

// Removes n characters at index i of a fixed-width working text; blanks fill the end.
void remove_fixed(std::string& w, std::size_t i, std::size_t n) {
    std::size_t width = w.size();
    w.erase(i, n);
    w.resize(width, ' ');
}

// Replaces the three characters of an escape at index i by one character.
void replace_escape(std::string& w, std::size_t i, char c) {
    w[i] = c;
    remove_fixed(w, i + 1, 2);
}

// Whole lines (the text ends with a line end) to standard output, so that every write of the
// stream ends at a line end. Servants write into the same file as their master: a line cut where
// the stream's buffer happened to fill would have another process's text in the middle of it.
// A text that does not fit the room left in the buffer first sends what the buffer holds; one
// larger than the buffer goes out by itself. False when the text could not be written.
bool put_terminal_lines(std::string_view text) {
    // A buffer not yet made is made at the first write, some kilobytes at least.
    constexpr std::size_t least_buffer = 1024;
    const std::size_t size = __fbufsize(stdout);
    if (size != 0 && __fpending(stdout) + text.size() > size && std::fflush(stdout) != 0) return false;
    if (text.size() < (size != 0 ? size : least_buffer))
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) != 0) return false;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The status of a failed write to standard output: the system's error (EPIPE for a pipe whose
// reader has gone, EFBIG beyond a file size limit), as a failed write of a file unit gives it.
std::int32_t terminal_status() { return errno > 0 ? errno : 1; }

// One terminal line: `line` without, `with_end` the same followed by its line end.
void write_terminal_text(std::string_view line, std::string_view with_end) {
    if (terminal_sink()) {
        terminal_sink()(line);
        return;
    }
    if (!put_terminal_lines(with_end)) write_failed(terminal_status(), 0, "the terminal");
}

void write_line_to(out_mode mode, char logch, std::int32_t logun, std::int32_t unit_nr,
                   std::string_view line) {
    write_pending_lines();
    if (mode == out_mode::file) {
        write_to_unit(unit_nr, line);
        return;
    }
    if (logch == 'n' || logch == 'l' || logch == 'b') {
        // The line with its leading blank and its line end, in a buffer kept between calls (one
        // per thread), so that the terminal gets it in one write.
        thread_local std::string t;
        t.assign(1, ' ');
        t += line;
        t += '\n';
        const std::string_view shown(t.data(), t.size() - 1);
        if (logch == 'n' || logch == 'b') write_terminal_text(shown, t);
        if (logch == 'l' || logch == 'b') write_to_unit(logun, shown, true);
    }
    if (mode == out_mode::both) write_to_unit(unit_nr, line);
}

// A line holding NUL characters: the notice, then the line with each NUL replaced.
void write_line_with_nuls(out_mode mode, char logch, std::int32_t logun, std::int32_t unit_nr,
                          std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\0') c = nul_replacement;
    std::string notice = "Found control character NULL in the following line. Replaced them with ";
    notice += nul_replacement;
    write_line_to(mode, logch, logun, unit_nr, notice);
    write_line_to(mode, logch, logun, unit_nr, line);
}

// One line of a message: as it stands, or with its NUL characters replaced and announced.
void write_piece(out_mode mode, char logch, std::int32_t logun, std::int32_t unit_nr, std::string_view line) {
    if (line.find('\0') == std::string_view::npos)
        write_line_to(mode, logch, logun, unit_nr, line);
    else
        write_line_with_nuls(mode, logch, logun, unit_nr, line);
}

// Splits the expanded text at its line breaks and writes each line.
void rec_write(out_mode mode, char logch, std::int32_t logun, std::int32_t unit_nr, std::string_view text) {
    while (true) {
        const std::size_t brk = text.find(line_break);
        write_piece(mode, logch, logun, unit_nr, text.substr(0, brk));
        if (brk == std::string_view::npos) return;
        text = text.substr(brk + line_break.size());
        if (text.empty()) {
            write_line_to(mode, logch, logun, unit_nr, " ");
            return;
        }
    }
}

}  // namespace

std::string expand_escapes(std::string_view message) {
    std::string w;
    w.reserve(message.size() + spare_chars);
    w.append(message);
    w.append(spare_chars, ' ');
    const bool comment_style =
        (!message.empty() && message[0] == '!') || (message.size() >= 2 && message[0] == ' ' && message[1] == '!');
    const std::string_view mark = comment_style ? " !" : "";

    std::int64_t e = static_cast<std::int64_t>(vt::len_trim(w));
    if (e > 2 && message.find('\\') != std::string_view::npos) {
        std::int64_t b = 0;  // position of the last optional break taken
        std::int64_t p = 1;  // 1-based scan position
        while (p <= e - 2) {
            std::size_t i = static_cast<std::size_t>(p - 1);
            if (w[i] != '\\' || w[i + 1] != '\\') {
                ++p;
                continue;
            }
            char sel = w[i + 2];
            std::string_view rest = std::string_view(w).substr(i + 3);
            switch (sel) {
                case 'n': {
                    std::size_t added = 0;
                    if (!mark.empty() && wants_mark(rest)) {
                        insert_fixed(w, i + 3, mark);
                        added = mark.size();
                    }
                    p += 3 + static_cast<std::int64_t>(added);
                    break;
                }
                case 'b':
                    if (p - b > break_distance) {
                        const std::int64_t at = p;
                        if (!wants_mark(rest)) {
                            // Nothing, or a comment, follows: the escape goes without a break.
                            remove_fixed(w, i, 3);
                        } else {
                            w[i + 2] = 'n';
                            if (!mark.empty()) insert_fixed(w, i + 3, mark);
                            p += 3 + static_cast<std::int64_t>(mark.size());
                        }
                        b = at;
                    } else {
                        remove_fixed(w, i, 3);
                    }
                    break;
                case 't': replace_escape(w, i, '\t'); ++p; break;
                case 'f': replace_escape(w, i, '\f'); ++p; break;
                case '%': replace_escape(w, i, '%'); ++p; break;
                case '\\': replace_escape(w, i, '\\'); ++p; break;
                default: ++p; break;
            }
            e = static_cast<std::int64_t>(vt::len_trim(w));
        }
    }
    w.resize(vt::len_trim(w));
    return w;
}

out_mode parse_out_mode(char mode) {
    switch (mode) {
        case 't': return out_mode::terminal;
        case 'f': return out_mode::file;
        case 'b': return out_mode::both;
        case 'u': return out_mode::file_if_unit;
        default: direct_stop("ERROR: unknown output mode in vt_output");
    }
}

void vt_to_out_1(out_mode mode, std::int32_t unit_nr, const str& s1) {
    vt_to_out_text(mode, unit_nr, s1.chars());
}

void vt_to_out_text(out_mode mode, std::int32_t unit_nr, std::string_view text) {
    // 1. mode resolution: the line goes to the terminal, the file or both
    out_mode m = mode;
    switch (mode) {
        case out_mode::terminal: break;
        case out_mode::file:
            if (unit_nr == 0) direct_stop("unit 0 and output type f causes fatal error");
            break;
        case out_mode::both:
            if (unit_nr == 0) direct_stop("unit 0 and output type b causes fatal error");
            break;
        case out_mode::file_if_unit: m = (unit_nr == 0) ? out_mode::terminal : out_mode::file; break;
    }
    // 2. where the log goes
    char logch = 'n';
    std::int32_t logun = 0;
    thread_local std::string errmes;
    vtlog(logch, logun, errmes);
    // 3.-5. expand, cut trailing blanks, write. Nearly every message is one line without escapes:
    // one scan for a backslash finds that, and the line goes out as it stands unless it holds a
    // NUL character.
    if (text.find('\\') == std::string_view::npos) {
        write_piece(m, logch, logun, unit_nr, vt::trim_right(text));
        return;
    }
    rec_write(m, logch, logun, unit_nr, expand_escapes(text));
}

void terminal_lines::add(std::string_view line) {
    const std::string_view shown = vt::trim_right(line);
    const std::size_t need = shown.size() + 2;
    // The checks of vt_to_out_text: escapes and NUL characters take the full path (which writes
    // the lines collected so far first), and so does a line longer than a collection.
    if (need > collection_size || holds_backslash_or_nul(shown)) {
        vt_to_out_text(out_mode::terminal, 0, line);
        return;
    }
    if (pending_lines != this) write_pending_lines();
    // Collected lines go out when the next one would not fit: the log file takes writes of half
    // a megabyte for far less than the same bytes in writes of some kilobytes. A larger
    // collection gains nothing more there, and in a new process it takes fresh memory whose
    // first touch costs more than that.
    if (!text_) text_.reset(new char[collection_size]);
    if (size_ + need > collection_size) flush();
    pending_lines = this;
    put(shown);
}

terminal_lines::~terminal_lines() {
    if (pending_lines == this) pending_lines = nullptr;
}

void terminal_lines::flush() {
    if (pending_lines == this) pending_lines = nullptr;
    if (size_ == 0) return;
    char logch = 'n';
    std::int32_t logun = 0;
    thread_local std::string errmes;
    vtlog(logch, logun, errmes);
    // Taken out first: a failed write stops the run, and nothing is written twice.
    const std::string_view all(text_.get(), size_);
    size_ = 0;
    if (logch == 'n' || logch == 'b') {
        if (terminal_sink()) {
            for (std::size_t at = 0; at < all.size();) {
                const std::size_t end = all.find('\n', at);
                terminal_sink()(all.substr(at, end - at));
                at = end + 1;
            }
        } else if (!put_terminal_lines(all)) {
            write_failed(terminal_status(), 0, "the terminal");
        }
    }
    // The record layer ends what it writes with a line end: the lines go without the last one.
    if (logch == 'l' || logch == 'b') write_to_unit(logun, all.substr(0, all.size() - 1), true);
}

void vt_to_debug1(const str& s1) { vt_to_out_1(out_mode::terminal, 0, concat_char_str(">>>DEBUG: ", s1)); }

void write_terminal_line(std::string_view line) {
    write_pending_lines();
    thread_local std::string t;
    t.assign(line);
    t += '\n';
    write_terminal_text(line, t);
}

void flush_terminal() {
    if (terminal_sink()) return;
    if (std::fflush(stdout) != 0) write_failed(terminal_status(), 0, "the terminal");
}

void set_terminal_sink(std::function<void(std::string_view)> sink) { terminal_sink() = std::move(sink); }

terminal_capture::terminal_capture() {
    set_terminal_sink([this](std::string_view line) {
        text_.append(line);
        text_ += '\n';
    });
}

terminal_capture::~terminal_capture() { set_terminal_sink({}); }

void direct_stop(std::string_view reason) {
    std::fflush(stdout);
    if (!reason.empty()) std::fprintf(stderr, "STOP %.*s\n", static_cast<int>(reason.size()), reason.data());
    std::fflush(stderr);
    std::_Exit(termination::exit_internal);
}

}  // namespace vt_output
