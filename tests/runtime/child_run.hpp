// Runs a piece of code in a child process and returns its exit code and both output streams,
// for the paths that end the process.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace vt_test {

struct child_result {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The child's standard output and error go to files; a body that returns exits with 99.
template <typename Body>
child_result run_in_child(Body body) {
    const std::string base = ::testing::TempDir() + "vt_child_" + std::to_string(::getpid());
    const std::string out_path = base + ".out";
    const std::string err_path = base + ".err";
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen(out_path.c_str(), "w", stdout) || !std::freopen(err_path.c_str(), "w", stderr)) _exit(98);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(99);
    }
    child_result r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return r;
}

}  // namespace vt_test
