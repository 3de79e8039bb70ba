// Whole runs of a model program: the model input writer fills a scratch directory, the built
// program is copied beside its files and run there as a child process (the tests' one runner:
// output and exit code collected, an alarm for a hang).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace e2e {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

using vt_test::run_result;

// Every entry of `dir` and below (files and folders).
inline std::set<std::string> entry_names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(e.path().string());
    return names;
}

// What a stop leaves beside what was there (`before`, from entry_names): every new entry of
// `dir` but those the run's output `out` names as its log or as kept ("... log file 'x'.)",
// "Retained (possibly incomplete) file 'x'.)").
inline std::vector<std::string> left_by_stop(const fs::path& dir, const std::set<std::string>& before,
                                             const std::string& out) {
    std::vector<std::string> left;
    for (const std::string& name : entry_names(dir)) {
        if (before.count(name) != 0) continue;
        const std::string quoted = "'" + fs::path(name).filename().string() + "'.)";
        bool named = false;
        for (std::size_t at = out.find(quoted); at != std::string::npos && !named; at = out.find(quoted, at + 1)) {
            const std::string lead = out.substr(at > 60 ? at - 60 : 0, at > 60 ? 60 : at);
            named = lead.find("log file") != std::string::npos ||
                    lead.find("Retained (possibly incomplete) file") != std::string::npos;
        }
        if (!named) left.push_back(name);
    }
    return left;
}

// A message as the terminal shows it: every line begins with a blank.
inline std::string shown(const std::string& text) {
    std::string r = " ";
    for (const char c : text) {
        r += c;
        if (c == '\n') r += ' ';
    }
    return r;
}

// How many times part stands in text.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The library's run settings in their start state, so that its reader can check what a program
// wrote (tools/model_inputs read_result, read_data).
inline void start_library_reader() {
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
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
        writer_result = vt_test::run_program(writer, dir, a);
        fs::copy_file(program, dir / model, fs::copy_options::overwrite_existing);
    }
    ~model_dir() { fs::remove_all(dir); }
    model_dir(const model_dir&) = delete;
    model_dir& operator=(const model_dir&) = delete;

    run_result run(const std::vector<std::string>& args, long long file_size_limit = -1) const {
        vt_test::run_options opt;
        opt.timeout_s = 60;
        opt.file_size_limit = file_size_limit;
        return vt_test::run_program((dir / model).string(), dir, args, opt);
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
