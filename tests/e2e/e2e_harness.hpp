// Whole runs of a model program: the model input writer fills a scratch directory, the built
// program is copied beside its files and run there as a subprocess, with its terminal output
// and exit code collected and a time limit that turns a hang into a failure.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.hpp"

namespace e2e {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

struct run_result {
    int exit_code = -1;  // -1 when the process did not end by itself
    std::string output;  // standard output and error together
};

// Runs program with args in dir; a run that outlives limit_s seconds is killed.
inline run_result run_program(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
                              int limit_s = 60) {
    const fs::path out = dir / ".e2e_output";
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    run_result r;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_s);
    for (;;) {
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.output = slurp(out);
            fs::remove(out);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = slurp(out);
    fs::remove(out);
    return r;
}

// A scratch directory with the inputs of one model and the program beside them.
struct model_dir {
    fs::path dir;
    std::string model;

    model_dir(const std::string& model_name, const std::vector<std::string>& writer_args,
              const std::string& program, const std::string& writer)
        : dir(vt_test::scratch_dir("vt_e2e_")), model(model_name) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::vector<std::string> a{model, dir.string()};
        a.insert(a.end(), writer_args.begin(), writer_args.end());
        writer_result = run_program(writer, a, dir);
        fs::copy_file(program, dir / model, fs::copy_options::overwrite_existing);
    }
    ~model_dir() { fs::remove_all(dir); }
    model_dir(const model_dir&) = delete;
    model_dir& operator=(const model_dir&) = delete;

    run_result run(const std::vector<std::string>& args) const {
        return run_program((dir / model).string(), args, dir);
    }
    // The usual start: -cmf <model>.cmf then the given words.
    run_result run_cmf(const std::vector<std::string>& more = {}) const {
        std::vector<std::string> a{"-cmf", model + ".cmf"};
        a.insert(a.end(), more.begin(), more.end());
        return run(a);
    }

    run_result writer_result;
};

}  // namespace e2e
