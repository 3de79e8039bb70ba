// Runs damaged-input cases in a child process with an alarm: a case may return or stop the run
// through its orderly stop with its message; a signal, a sanitizer report or a hang fails it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/vt_output.hpp"

namespace vt_test {

// Long sweeps of damaged inputs run every case in the normal build and every third case in the
// sanitizer build, whose child processes cost several times as much.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t sweep_stride = 3;
#else
inline constexpr std::size_t sweep_stride = 1;
#endif

// What a case may end in: returning (the body went on normally), or a stop with one of `codes`
// whose output holds `text` (any "E-" text when empty).
struct bad_input_end {
    bool may_return = true;
    std::vector<int> codes{1, 2, 4};
    std::string text;
    bool quiet_ok = false;  // a stop may write nothing here (its messages went to a log only)
};

inline bad_input_end returns_only() { return {true, {}, {}}; }
inline bad_input_end stops_with(std::initializer_list<int> codes, std::string text = {}) {
    return {false, codes, std::move(text)};
}
inline bad_input_end returns_or_stops(std::string text = {}) { return {true, {1, 2}, std::move(text)}; }
// Also the internal-error stop (exit 4), for the consistency checks of file contents that the
// system reports that way.
inline bad_input_end returns_or_stops_any() { return {true, {1, 2, 4}, {}}; }

namespace detail {
inline int& case_log_fd() {
    static int fd = -1;
    return fd;
}
inline std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
inline std::string tail(const std::string& s, std::size_t n = 3000) {
    return s.size() <= n ? s : "..." + s.substr(s.size() - n);
}
}  // namespace detail

// Inside a child: names the case about to run, so that a crash can be traced to it.
inline void note_case(std::string_view name) {
    if (detail::case_log_fd() < 0) return;
    std::string line(name);
    line += '\n';
    [[maybe_unused]] ssize_t w = ::write(detail::case_log_fd(), line.data(), line.size());
}

// Inside a child: a wrong result ends the child with code 97 and the reason.
inline void child_check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "WRONG RESULT: %s\n", what.c_str());
    std::fflush(stderr);
    _exit(97);
}

namespace detail {
// Judges how a child ended; `returned` is the exit code of a normal end.
inline ::testing::AssertionResult judge(int status, const std::string& out, const std::string& err,
                                        std::string last, const std::string& name, const bad_input_end& want,
                                        int returned) {
    if (!last.empty() && last.back() == '\n') last.pop_back();
    if (const auto nl = last.rfind('\n'); nl != std::string::npos) last = last.substr(nl + 1);
    const std::string who = "case " + name + (last.empty() || last == name ? "" : " / " + last);
    auto failure = [&](const std::string& what) {
        return ::testing::AssertionFailure() << who << ": " << what << "\n--- output:\n"
                                             << tail(out) << "\n--- errors:\n"
                                             << tail(err);
    };
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        return failure(sig == SIGALRM ? std::string("no end within the time allowed (hang)")
                                      : "killed by signal " + std::to_string(sig));
    }
    if (!WIFEXITED(status)) return failure("ended abnormally");
    const int code = WEXITSTATUS(status);
    if (err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos)
        return failure("sanitizer report");
    if (code == returned) {
        if (want.may_return) return ::testing::AssertionSuccess();
        return failure("returned where a stop was expected");
    }
    bool known = false;
    for (int c : want.codes) known = known || c == code;
    if (!known) return failure(code == 97 ? std::string("wrong result") : "exit code " + std::to_string(code));
    const std::string all = out + err;
    if (want.quiet_ok) return ::testing::AssertionSuccess();
    if (want.text.empty() ? all.find("E-") == std::string::npos : all.find(want.text) == std::string::npos)
        return failure("stopped without the message \"" + (want.text.empty() ? std::string("E-") : want.text) + "\"");
    return ::testing::AssertionSuccess();
}

struct child_files {
    std::string out, err, cases;
    child_files() {
        static int serial = 0;
        const std::string base =
            ::testing::TempDir() + "vt_bad_input_" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
        out = base + ".out";
        err = base + ".err";
        cases = base + ".cases";
    }
    ::testing::AssertionResult judge_and_remove(int status, const std::string& name, const bad_input_end& want,
                                                int returned) const {
        const std::string o = read_all(out), e = read_all(err), c = read_all(cases);
        std::remove(out.c_str());
        std::remove(err.c_str());
        std::remove(cases.c_str());
        return judge(status, o, e, c, name, want, returned);
    }
};
}  // namespace detail

// Runs `body` in a child (alarm after `seconds`) and checks how it ended. `name` names the case
// (or the batch: the last case noted inside is reported).
template <typename Body>
::testing::AssertionResult ends_cleanly(const std::string& name, const bad_input_end& want, Body body,
                                        unsigned seconds = 20) {
    const detail::child_files f;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen(f.out.c_str(), "w", stdout) || !std::freopen(f.err.c_str(), "w", stderr)) _exit(98);
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        detail::case_log_fd() = ::open(f.cases.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        vt_output::set_terminal_sink({});
        ::alarm(seconds);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(99);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return f.judge_and_remove(status, name, want, 99);
}

// Runs a program (argv[0] its path) in `dir` with `typed` on its standard input; exit code 0 is
// a normal end.
inline ::testing::AssertionResult program_ends_cleanly(const std::string& name, const bad_input_end& want,
                                                       const std::vector<std::string>& argv, const std::string& dir,
                                                       const std::string& typed = {}, unsigned seconds = 20) {
    const detail::child_files f;
    const std::string in_path = f.cases + ".in";
    {
        std::ofstream(in_path, std::ios::binary) << typed;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(in_path.c_str(), O_RDONLY);
        const int out = ::open(f.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(f.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) _exit(98);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::alarm(seconds);  // stays set across exec
        ::execv(args[0], args.data());
        _exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::remove(in_path.c_str());
    return f.judge_and_remove(status, name, want, 0);
}

// A small deterministic generator for mutation tests.
struct mutator {
    std::uint64_t state;
    explicit mutator(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

    // One damage: a changed, inserted, deleted byte, a cut, or an odd byte (NUL, CR, tab, 0xFF).
    std::string damage(std::string s) {
        static constexpr char odd[] = {'\0', '\r', '\t', '\n', '\x1a', '\x7f', '\xff', '\xe9', '"', ' ', '!', '-'};
        switch (below(6)) {
        case 0:
            if (!s.empty()) s[below(s.size())] = static_cast<char>(next());
            break;
        case 1: s.insert(below(s.size() + 1), 1, odd[below(sizeof odd)]); break;
        case 2:
            if (!s.empty()) s.erase(below(s.size()), 1);
            break;
        case 3: s.resize(below(s.size() + 1)); break;
        case 4:
            if (!s.empty()) s[below(s.size())] = odd[below(sizeof odd)];
            break;
        default: {
            const std::size_t at = below(s.size() + 1);
            s.insert(at, std::string(1 + below(3), odd[below(sizeof odd)]));
        }
        }
        return s;
    }
};

}  // namespace vt_test
