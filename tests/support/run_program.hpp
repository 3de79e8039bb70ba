// Runs a program of the tests (a driver or a whole model program) as a child process: in a given
// directory, with an argument vector (no shell), the typed input on its standard input (from a
// file or through a pipe), extra environment entries, and both output streams gathered into one
// text. An alarm ends a hang.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vt_test {

struct run_result {
    int code = -1;  // exit code; -signal when killed
    std::string out;
};

struct run_options {
    std::string typed;             // what the terminal gives
    std::vector<std::string> env;  // "NAME=value" entries added to the environment
    bool merge_stderr = true;      // standard error into the same text (else left to the test's)
    unsigned timeout_s = 20;
    bool pipe = false;             // the typed input arrives through a pipe (else from a file)
    // Files the child writes stop growing at this many bytes (a full disk): a write beyond fails
    // with EFBIG, the signal for it being ignored. The output then comes through a pipe, which
    // the limit does not reach. Negative: no limit.
    long long file_size_limit = -1;
    // Not negative: the child runs as this user (and the group of that number), so that a test
    // run as root sees what an ordinary user sees. The directory must let that user write.
    int uid = -1;
};

inline run_result run_program(const std::string& program, const std::filesystem::path& dir,
                              const std::vector<std::string>& words, const run_options& opt = {}) {
    const std::string out_file = (dir / "driver.out").string();
    const std::string in_file = (dir / "driver.in").string();
    std::ofstream(in_file, std::ios::binary) << opt.typed;
    std::vector<std::string> argv_text;
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), words.begin(), words.end());
    std::vector<std::string> env_text = opt.env;  // stable storage for putenv
    int fds[2] = {-1, -1};
    if (opt.pipe && ::pipe(fds) != 0) return {};
    const bool limited = opt.file_size_limit >= 0;
    int outs[2] = {-1, -1};
    if (limited && ::pipe(outs) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) _exit(98);
        if (opt.uid >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(opt.uid)) != 0 || ::setuid(static_cast<uid_t>(opt.uid)) != 0))
            _exit(96);
        const int fd = limited ? outs[1] : ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (limited) ::close(outs[0]);
        ::dup2(fd, 1);
        if (opt.merge_stderr) ::dup2(fd, 2);
        if (limited) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit cap{static_cast<rlim_t>(opt.file_size_limit), static_cast<rlim_t>(opt.file_size_limit)};
            if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) _exit(97);
        }
        if (opt.pipe) {
            ::close(fds[1]);
            ::dup2(fds[0], 0);
        } else {
            const int in = ::open(in_file.c_str(), O_RDONLY);
            ::dup2(in, 0);
        }
        ::alarm(opt.timeout_s);
        for (auto& e : env_text) ::putenv(e.data());
        std::vector<char*> argv;
        for (auto& w : argv_text) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(argv_text[0].c_str(), argv.data());
        _exit(99);
    }
    if (opt.pipe) {
        // A child that ends without reading all of it must not end the test through SIGPIPE.
        struct sigaction ignore {}, old {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &old);
        ::close(fds[0]);
        std::size_t done = 0;
        while (done < opt.typed.size()) {
            const ssize_t n = ::write(fds[1], opt.typed.data() + done, opt.typed.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
        ::sigaction(SIGPIPE, &old, nullptr);
    }
    run_result r;
    if (limited) {
        ::close(outs[1]);
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(outs[0], chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            r.out.append(chunk, static_cast<std::size_t>(n));
        }
        ::close(outs[0]);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    if (!limited) {
        std::ifstream in(out_file, std::ios::binary);
        r.out.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove(out_file);
    std::filesystem::remove(in_file);
    return r;
}

}  // namespace vt_test
