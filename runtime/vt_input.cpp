// Terminal and Stored-input reading: the one line reader of answers and file lines.
#include "runtime/vt_input.hpp"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/prompted_input.hpp"
#include "platform/record_io.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_control_chars.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace vt_input {
namespace {

terminal_reader& current_reader() {
    static terminal_reader r;
    return r;
}

// Standard input, after the questions written so far are out.
int read_stdin_line(std::string& line) {
    std::fflush(stdout);
    line.clear();
    for (;;) {
        const int c = std::fgetc(stdin);
        if (c == EOF) {
            if (std::ferror(stdin)) {
                std::clearerr(stdin);
                return errno != 0 ? errno : EIO;
            }
            return line.empty() ? vtio::st_eof : vtio::st_ok;
        }
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return vtio::st_ok;
}

}  // namespace

void set_terminal_reader(terminal_reader reader) { current_reader() = std::move(reader); }

int read_terminal_line(std::string& line) {
    if (current_reader()) return current_reader()(line);
    return read_stdin_line(line);
}

}  // namespace vt_input

namespace {

using vt_output::vt_to_out_1;

std::int32_t int_fact(std::string_view key) {
    std::int32_t v = 0;
    std::string e;
    vtbnf1(key, v, e);
    return v;
}

void stop(std::string_view errmes, std::int32_t cls, std::optional<std::int32_t> ios = std::nullopt,
          std::optional<std::int32_t> unit = std::nullopt) {
    termination::error_stop("VTINC2", errmes, cls, ios, unit);
}

std::string source_name(char src) {
    return src == 'n' ? "terminal data (or input file)" : "Stored-input file";
}

// Reports of a control character in an answer; all end the run.
void report_control_z_inside(char src, std::int32_t pos, std::int32_t lno, std::string_view line) {
    vt_output::vt_to_out_5(
        vt_output::out_mode::terminal, 0,
        "\\\\n %% Found a Control-Z character in the " + source_name(src) + "\\\\n   at character position ",
        m_str::str_from_int(pos), " in line ", m_str::str_from_int(lno),
        " \\\\n" + std::string(line) + "\\\\n   Please remove this character and try again.\\\\n");
}

void report_after_control_z(char src, std::int32_t pos, std::int32_t lno) {
    vt_output::vt_to_out_5(
        vt_output::out_mode::terminal, 0,
        "\\\\n %% Found a Control-Z character in the " + source_name(src) + "\\\\n   at character position ",
        m_str::str_from_int(pos), " in line ", m_str::str_from_int(lno),
        ".\\\\n   Please remove this character and try again.\\\\n \\\\n");
}

void bracket_control_z() {
    vt_to_out_1(vt_output::out_mode::terminal, 0,
                str("[Having such a character before the end of the file will  confuse some compilers and "
                    "editors.]\\\\n"));
}

void report_control_char(char src, std::int32_t pos, std::int32_t lno, std::string_view line, unsigned char code) {
    vt_output::vt_to_out_5(
        vt_output::out_mode::terminal, 0,
        "\\\\n %% Found a Control Character in the " + source_name(src) + "\\\\n   at character position ",
        m_str::str_from_int(pos), " in line ", m_str::str_from_int(lno),
        "\\\\n" + std::string(line) + "\\\\n   Please remove this character and try again.\\\\n");
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "   [The offending character has ICHAR value ",
                           m_str::str_from_int(code), ".]\\\\n");
}

void stop_control_char(std::string& errmes) {
    errmes = "E-Control character in Stored-input file/terminal input";
    stop(errmes, termination::user_err_id);
}

// After a Stored-input file with setting a has ended: answers come from the terminal, are
// appended to that file, and messages are shown on the terminal too.
void continue_at_terminal(std::int32_t stiun, std::string& errmes) {
    vtssti("n", stiun, errmes);
    vtssif(true, stiun, errmes);
    char logch = 'n';
    std::int32_t logun = 0;
    vtlog(logch, logun, errmes);
    if (logch != 'n') vtslog(true, logun, "b", errmes);
    bool endok = false;
    endseq(stiun, "formatted", endok, errmes);
    if (!endok) errmes = "E-ENDSEQ failed";
    vtiefn(0, stiun, "Finished reading incomplete Stored-input file", errmes);
    vt_to_out_1(vt_output::out_mode::terminal, 0,
                str("\\\\n  Please respond to the previous prompt and to all that follow.\\\\n  Your answers will be "
                    "added to this Stored-input file."));
}

enum class answer { delivered, again, failed };

// Reads one answer: `line` receives the cleaned line cut to the read length, `length` the
// position of its last non-blank character (at least 1).
answer read_answer(std::string& line, std::size_t& length, bool isrec, std::string& errmes) {
    const std::size_t maxread = static_cast<std::size_t>(int_fact("max read length"));
    const char ctrlz = static_cast<char>(int_fact("ctrlz"));
    const std::string tab(1, static_cast<char>(int_fact("tab")));
    for (;;) {
        char src = 'n';
        std::int32_t stiun = 0;
        vtsti(src, stiun, errmes);
        const std::string slot(1, src);
        std::string errch;
        std::int32_t errlno = 0, errcno = 0, curlno = 0;
        vtstil("i", slot, errch, errlno, errcno, curlno, errmes);

        std::string buf, msg;
        int ios;
        if (src == 'n') ios = vt_input::read_terminal_line(buf);
        else if (src == 'u' || src == 'a') ios = vtio::read_line(stiun, buf, msg);
        else ios = vtio::st_eof;

        if (ios > 0) {
            vt_to_out_1(vt_output::out_mode::terminal, 0, str("\\\\n Error reading your input."));
            if (isrec) {
                vt_to_out_1(vt_output::out_mode::terminal, 0, str("\\\\n Please input it again."));
                return answer::again;
            }
            stop(errmes, termination::inp_non_recov_err_id);
            return answer::failed;
        }
        if (ios != vtio::st_ok) {
            if (src == 'n') {
                vt_to_out_1(vt_output::out_mode::terminal, 0,
                            str("\\\\n  **STOP since end of file reached during\\\\n    a read statement from default "
                                "input unit *."));
                errmes = "E--END OF FILE DURING READ";
                stop(errmes, termination::user_err_id);
            } else if (src == 'u') {
                errmes = "E--END OF FILE DURING READ";
                stop(errmes, termination::end_in_read_err_id, ios, stiun);
            } else if (src == 'a') {
                continue_at_terminal(stiun, errmes);
                vtcpmt(errmes);
                continue;
            } else {
                errmes = "E-Unexpected ISSTI";
                stop(errmes, termination::prog_err_id);
            }
            return answer::failed;
        }

        // A good read: the cut line, its length, and the control-character checks.
        if (buf.size() > maxread) buf.resize(maxread);
        length = std::max<std::size_t>(vt::len_trim(buf), 1);
        buf.resize(std::max(buf.size(), length), ' ');
        vtstil("?", slot, errch, errlno, errcno, curlno, errmes);
        if (!errch.empty() && errch[0] == ctrlz && !vt::is_blank(buf)) {
            vtstil("?", slot, errch, errlno, errcno, curlno, errmes);
            report_after_control_z(src, errcno, errlno);
            bracket_control_z();
            stop_control_char(errmes);
            return answer::failed;
        }
        std::string cleaned(buf.size(), ' ');
        bool anycc = false;
        std::int32_t fstpos = 0;
        vtrmcc(buf, tab, "", cleaned, anycc, fstpos, errmes);
        if (anycc) {
            const char ch = buf[static_cast<std::size_t>(fstpos - 1)];
            if (ch == ctrlz && static_cast<std::size_t>(fstpos) == length) {
                std::string ech(1, ch);
                std::int32_t pos = fstpos, lno = curlno;
                vtstil("s", slot, ech, lno, pos, curlno, errmes);
            } else {
                const std::string shown(vt::trim_right(std::string_view(cleaned).substr(0, length)));
                if (ch == ctrlz) {
                    report_control_z_inside(src, fstpos, curlno, shown);
                    bracket_control_z();
                } else {
                    report_control_char(src, fstpos, curlno, shown, static_cast<unsigned char>(ch));
                }
                stop_control_char(errmes);
                return answer::failed;
            }
        }

        // Echo on the terminal and/or log, and the saved copy, comment included.
        const std::string echo(vt::trim_right(std::string_view(cleaned).substr(0, length)));
        vt_to_out_1(vt_output::out_mode::terminal, 0, str(echo));
        bool sif = false;
        std::int32_t sifun = 0;
        vtsif(sif, sifun, errmes);
        if (sif) vt_to_out_1(vt_output::out_mode::file, sifun, str(echo));
        line = std::move(cleaned);
        return answer::delivered;
    }
}

}  // namespace

void vtinc2(std::int32_t readun, std::string& chstr, bool& doneok, std::string& errmes, std::size_t width) {
    vt_callinfo::scope ci("VTINC2");
    doneok = false;
    const bool answer_mode = readun == 0;
    bool isrec = false;
    vtrec(isrec, errmes);
    for (;;) {
        std::string line;
        std::size_t length = 1;
        if (answer_mode) {
            vtcpmt(errmes);
            const answer got = read_answer(line, length, isrec, errmes);
            if (got == answer::failed) return;
            if (got == answer::again) continue;
        } else {
            std::string msg;
            const int ios = vtio::read_line(readun, line, msg);
            if (ios != vtio::st_ok) {
                vt_to_out_1(vt_output::out_mode::terminal, 0, str("\\\\n Error reading from file."));
                if (isrec) return;
                termination::error_stop("VTINC2", errmes, termination::inp_non_recov_err_id);
                return;
            }
            // A caller that wants more than the usual record (long strings, whole value lines
            // checked for their length) gets the line up to its own width.
            const std::size_t maxread = std::max(static_cast<std::size_t>(int_fact("max read length")), width);
            if (line.size() > maxread) line.resize(maxread);
            length = std::max<std::size_t>(vt::len_trim(line), 1);
        }

        // Cut the comment; a line that is only a comment is skipped.
        line.resize(length, ' ');
        std::int32_t newlen = 0;
        vtisex(line, newlen, errmes);
        if (newlen <= 0) continue;
        const std::string_view kept = std::string_view(line).substr(0, static_cast<std::size_t>(newlen));
        chstr = std::string(kept.substr(0, std::min(kept.size(), width)));
        if (answer_mode && kept.size() > vt_input::max_answer_length) {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                   "\\\\n %% Problem reading input from terminal (or STI file).\\\\n  Maximum number "
                                   "of characters accepted is ",
                                   "500", " but\\\\n   input line has at least ", m_str::str_from_int(newlen),
                                   " non-comment characters.\\\\n");
            errmes = "E-Terminal input too long";
            termination::error_stop("VTINC2", errmes, termination::user_err_id);
            return;
        }
        doneok = true;
        return;
    }
}

void vtcpmt(std::string& errmes) {
    vt_callinfo::scope ci("VTCPMT", 2);
    std::string opsys;
    vtwopsys(opsys, errmes);
    if (vt::trim_right(opsys) == "windows") vt_to_out_1(vt_output::out_mode::terminal, 0, str("\\\\n "));
}

void vtlfrp(std::string& errmes) {
    vt_callinfo::scope ci("VTLFRP");
    bool stopping = false;
    vtistp(stopping);
    const bool was_e = !errmes.empty() && errmes[0] == 'E';
    auto failed_here = [&] { return !was_e && !stopping && !errmes.empty() && errmes[0] == 'E'; };
    bool isrpt = false;
    std::int32_t rptun = 0;
    vtrpt(isrpt, rptun, errmes);
    if (failed_here()) return peret("VTLFRP");
    if (!isrpt) return;
    char logch = 'n';
    std::int32_t logun = 0;
    vtlog(logch, logun, errmes);
    if (failed_here()) return peret("VTLFRP");
    if (logch == 'n') return;
    vtfnrp("Log file", logun, errmes);
    if (failed_here()) return peret("VTLFRP");
}
