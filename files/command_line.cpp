// The standard command line.
#include "files/command_line.hpp"

#include <fstream>
#include <iterator>
#include <optional>

#include "files/file_kinds.hpp"
#include "platform/file_identity.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace vb = vtbas1_variables;

namespace command_line {
namespace {
std::optional<std::vector<std::string>>& given() {
    static std::optional<std::vector<std::string>> a;
    return a;
}
}  // namespace

void set_arguments(std::vector<std::string> args) { given() = std::move(args); }

std::vector<std::string> arguments() {
    if (given()) return *given();
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.emplace_back(all.substr(start, end - start));
        start = end + 1;
    }
    if (!args.empty()) args.erase(args.begin());
    return args;
}
}  // namespace command_line

namespace {

using vt_output::vt_to_out_1;

void refuse(std::string_view explanation, std::string_view text, std::string& errmes) {
    if (!explanation.empty()) vt_to_out_1(vt_output::out_mode::terminal, 0, str(explanation));
    errmes = std::string(text);
    termination::error_stop("VTPCML", errmes, termination::user_err_id);
}

// A name or word longer than its field is refused rather than cut.
bool fits_field(std::string_view what, std::string& errmes) {
    if (vt::len_trim(what) <= command_line::name_width) return true;
    refuse("\\\\n %% A name or word on the command line is longer than 512 characters:\\\\n   " +
               std::string(vt::trim_right(what).substr(0, 60)) + "...",
           "E-Name too long on command line", errmes);
    return false;
}

struct word {
    std::string w, o, r;  // lower-cased, as typed, raw
    std::int32_t n = 0;   // length as typed
};

bool next_word(const std::string& line, std::int32_t& p, word& wd, std::string& errmes) {
    bool found = false;
    std::int32_t ts = 0, te = 0;
    vtgnw3(line, p, false, "", true, found, ts, te, errmes);
    if (!found) return false;
    wd.o = wd.r = line.substr(static_cast<std::size_t>(ts - 1), static_cast<std::size_t>(te - ts + 1));
    wd.w = vt::lower_ascii(wd.o);
    wd.n = te - ts + 1;
    p = te + 1;
    // A quoted value after "=": the quotes go, the value keeps its case and blanks.
    const std::size_t eq = wd.w.find("=\"");
    if (wd.w[0] == '-' && eq != std::string::npos) {
        const std::size_t open = static_cast<std::size_t>(ts - 1) + eq + 1;  // 0-based
        const std::size_t close = line.find('"', open + 1);
        if (close == std::string::npos) {
            refuse("\\\\n %% Processing command line. Did not find matching \" after " +
                       std::string(vt::trim_right(wd.r)) + ".",
                   "E-Did not find matching \" after " + wd.r, errmes);
            return false;
        }
        const bool extended = close > static_cast<std::size_t>(te - 1);
        const std::size_t first = static_cast<std::size_t>(ts - 1);
        wd.w = wd.o = line.substr(first, eq + 1) + line.substr(open + 1, close - open - 1);
        wd.n = static_cast<std::int32_t>(close - first + 1) - 2;
        wd.r = line.substr(first, close - first + 1);
        p = static_cast<std::int32_t>(close) + 2;
        if (extended)
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "LenThisWord for word '",
                                   vt::trim_right(wd.w), "' is ", m_str::str_from_int(wd.n), " [2]");
    }
    return true;
}

std::string unquoted(std::string s, std::string& errmes) {
    vtomq(s, errmes);
    return std::string(vt::trim_right(s));
}

// Log names derived from the Stored-input or Command file: %sti, #sti, %cmf, #cmf.
void apply_placeholder(std::string& errmes) {
    const std::string head = vt::lower_ascii(vb::logfil.substr(0, 4));
    if (head.size() < 4 || (head[0] != '%' && head[0] != '#')) return;
    const std::string kind = head.substr(1);
    if (kind != "sti" && kind != "cmf") return;
    const bool given = kind == "sti" ? vb::sticml : vb::cmfcml;
    const std::string& from = kind == "sti" ? vb::stifil : vb::cmdfil;
    if (!given) {
        refuse("\\\\n %% \"-log " + std::string(vt::trim_right(vb::logfil)) + "\" can only appear after \"-" + kind +
                   "\" part of the command line.",
               "E-Need \"-" + kind + "\" first", errmes);
        return;
    }
    std::string suffix;
    if (head[0] == '%') {
        std::int32_t lsuf = 0;
        vtsuf("log", suffix, lsuf, errmes);
        suffix.resize(static_cast<std::size_t>(lsuf));
    } else {
        suffix = std::string(vt::trim_right(vb::logfil.substr(4)));
    }
    std::string named;
    vtcfe(from, suffix, named, errmes, command_line::name_width);
    vb::logfil = std::string(vt::trim_right(named));
}

void file_key(std::string key, const std::string& line, std::int32_t& p, std::string_view prname,
              std::string& errmes) {
    word nm;
    if (!next_word(line, p, nm, errmes)) {
        refuse("\\\\n %% Expected a file name to follow '-" + key + "' on the command line.",
               "E-File name missing on command line", errmes);
        return;
    }
    // The quotes that the command line adds around a name with a blank do not count.
    const std::string name = unquoted(nm.o, errmes);
    if (!fits_field(name, errmes)) return;
    const auto repeated = [&] {
        refuse("\\\\n %% \"-" + key + "\" appears twice on the command line.", "E-Repeated key on command line",
               errmes);
    };
    const auto both = [&](const char* a, const char* b) {
        refuse(std::string("\\\\n %% Both \"-") + a + "\" and \"-" + b + "\" appear on the command line.",
               std::string("E-") + a + " and " + b + " both on command line", errmes);
    };
    if (key == "sti") {
        if (vb::sticml) return repeated();
        if (vb::cmfcml) return both("sti", "cmf");
        vb::sticml = true;
        vtsrec(false, errmes);
        vb::stifil = name;
    } else if (key == "cmf") {
        if (vb::cmfcml) return repeated();
        if (vb::sticml) return both("sti", "cmf");
        const std::string prog = vt::pad(prname, 6);
        if (prog != "QUORIN" && prog != "ZUNTA " && prog != "KXPROG") {
            refuse("\\\\n %% \"-cmf\" cannot appear on the command line with this program.",
                   "E-\"-cmf\" not allowed here on command line", errmes);
            return;
        }
        vb::cmfcml = true;
        vtsrec(false, errmes);
        vb::cmdfil = name;
    } else {
        if (key == "log" ? vb::logcml : vb::loncml) return repeated();
        if (key == "log" ? vb::loncml : vb::logcml) return both("log", "lon");
        (key == "log" ? vb::logcml : vb::loncml) = true;
        vb::logfil = name;
        apply_placeholder(errmes);
    }
}

void in_out_word(bool input, const word& wd, std::string& errmes) {
    const std::string value = wd.w.substr(input ? 4 : 5);
    if (!fits_field(unquoted(value, errmes), errmes)) return;
    std::int32_t& count = input ? vb::pgnuminfiles : vb::pgnumoutfiles;
    const std::int32_t allowed = input ? vb::pgmaxallowedinfiles : vb::pgmaxallowedoutfiles;
    const std::int32_t capacity = input ? vb::max_in_files : vb::max_out_files;
    ++count;
    if (count > allowed || count > capacity) {
        const std::string k = input ? "-in=" : "-out=";
        vt_to_out_1(vt_output::out_mode::terminal, 0,
                    str(" %% Found " + std::string(vt::trim_right(wd.r)) + " on the Command line"));
        refuse("", allowed == 0 ? "E-No " + k + "<filename> allowed on the Command line here"
                                : "E-Too many " + k + "<filename> on the Command line",
               errmes);
        return;
    }
    const std::string name = unquoted(value, errmes);
    if (input) vb::pginfiles[static_cast<std::size_t>(count - 1)] = name;
    else vb::pgoutfiles[static_cast<std::size_t>(count - 1)] = name;
}

void other_word(word wd, std::string& errmes) {
    if (wd.o.size() >= 2 && wd.o.front() == '"' && wd.o.back() == '"') wd.n -= 2;
    const std::string o = unquoted(wd.o, errmes);
    if (!fits_field(o, errmes)) return;
    ++vb::pgnumotherwordscommandline;
    const std::int32_t limit = vb::pgmaxotherwordscommandline;
    if (vb::pgnumotherwordscommandline > limit || vb::pgnumotherwordscommandline > vb::max_other_words) {
        if (limit == 0) {
            vt_to_out_1(vt_output::out_mode::terminal, 0,
                        str(" %% Found unexpected word " + o + " on the Command line."));
            refuse("", "E-No extra words allowed on the Command line", errmes);
        } else {
            vt_to_out_1(vt_output::out_mode::terminal, 0, str(" %% Found " + o + " on the Command line"));
            refuse("", "E-Too many extra words on the Command line", errmes);
        }
        return;
    }
    const auto i = static_cast<std::size_t>(vb::pgnumotherwordscommandline - 1);
    vb::pgotherwordscommandline[i] = o;
    vb::lenpgotherwordscmdline[i] = wd.n;
}

// A log named on the command line must not replace the Stored-input or Command file it names.
void log_not_input(std::string& errmes) {
    if (!vb::logcml && !vb::loncml) return;
    const auto same = [](const std::string& a, const std::string& b) {
        return file_identity::same_file(a, b, file_identity::existing_files);
    };
    const char* kind = nullptr;
    if (vb::sticml && same(vb::logfil, vb::stifil)) kind = "Stored-input";
    else if (vb::cmfcml && same(vb::logfil, vb::cmdfil)) kind = "Command";
    if (!kind) return;
    refuse("\\\\n %% The log file '" + std::string(vt::trim_right(vb::logfil)) + "' is the " + kind +
               " file named on the command line.",
           std::string("E-Log file is the ") + kind + " file", errmes);
}

}  // namespace

void vtcml(std::string& cmdlin, std::string& errmes) {
    vt_callinfo::scope ci("VTCML");
    std::string line = " ";
    for (const std::string& arg : command_line::arguments()) {
        if (arg.compare(0, 7, "--trace") == 0) continue;
        std::string a(vt::trim_right(arg));
        if (a.empty()) a = " ";
        if (a.find(' ') != std::string::npos) line += " \"" + a + "\"";
        else line += " " + a;
    }
    if (line.size() > command_line::line_width) {
        refuse("\\\\n %% The command line is longer than 1024 characters; it cannot be read.",
               "E-Command line too long", errmes);
        return;
    }
    cmdlin = std::string(vt::trim_right(line));
}

void vtpcml(std::string_view prname, std::string& errmes) {
    vt_callinfo::scope ci("VTPCML");
    vb::logcml = vb::loncml = vb::sticml = vb::cmfcml = false;
    vb::logfil.clear();
    vb::stifil.clear();
    vb::cmdfil.clear();
    bool silent = false;
    std::string line;
    vtcml(line, errmes);
    vb::vtcommandline = line;
    if (vb::donovtparsecommandline) return;
    if (!vt::is_blank(line)) {
        std::int32_t p = 1;
        word wd;
        while (next_word(line, p, wd, errmes)) {
            if (wd.w[0] != '-') {
                other_word(wd, errmes);
                continue;
            }
            const std::string key = wd.w.substr(1);
            if (key == "log" || key == "lon" || key == "los") {
                if (key == "los") silent = true;
                file_key(key == "los" ? "lon" : key, line, p, prname, errmes);
            } else if (key.compare(0, 3, "in=") == 0) {
                in_out_word(true, wd, errmes);
            } else if (key.compare(0, 4, "out=") == 0) {
                in_out_word(false, wd, errmes);
            } else if (key == "sti" || key == "cmf") {
                file_key(key, line, p, prname, errmes);
            } else {
                other_word(wd, errmes);
            }
        }
        log_not_input(errmes);
        if (silent) {
            char logch = 'n';
            std::int32_t logun = 0;
            vtlog(logch, logun, errmes);
            if (logch != 'b') {
                errmes = "E-Unexpected TLOGCH";
                termination::error_stop("VTPCML", errmes, termination::prog_err_id);
                return;
            }
            vtslog(true, logun, "l", errmes);
        }
    }
    vtssil(silent, errmes);
}
