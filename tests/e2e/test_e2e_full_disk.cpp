// norvak1 run as a whole program on a disk that fills while it writes (the child's files may
// not grow beyond a limit): the run ends in the write-error stop, never as a success, and the
// user's earlier output is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::model_dir;
using e2e::run_result;

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

bool temporary_log_left(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("vtxx", 0) == 0 && e.path().extension() == ".log") return true;
    }
    return false;
}

// What the user had under the output name before the run.
const std::string earlier_output = "an earlier result, which a failed run must leave as it is\n";

struct full_disk_case {
    const char* what;
    std::vector<std::string> writer_args;
    std::string command_lines;  // added to the Command file
    long long limit;            // bytes a file may grow to
    const char* unit_line;      // the unit that could not be written
};

const full_disk_case full_disk_cases[] = {
    // the output's records gather in the buffer and fail when it goes out, at the close
    {"a 12 KB output", {"--sizes", "50,50,5000", "--values", "random"}, "", 8192,
     "   ** ERROR during write to unit number 82."},
    // the output's array goes out at once and fails in the write itself
    {"a 4 MB output", {"--sizes", "1024,1024,1500000", "--values", "random", "--set3-names", "no"}, "", 1 << 20,
     "   ** ERROR during write to unit number 82."},
    // the temporary log fails when it is rewound to be deleted once the data files are open
    {"the temporary log", {"--sizes", "4,3,20"}, "", 2048, "   ** ERROR during write to unit number 51."},
    // the log file fails at the end of the run
    {"a log file", {"--sizes", "4,3,20"}, "log file = yes ;\n", 4096, "   ** ERROR during write to unit number 54."},
};

// The inputs of the case, the user's earlier output under the output name, and the run.
struct full_disk_run {
    model_dir d;
    run_result r;
    explicit full_disk_run(const full_disk_case& c) : d("norvak1", c.writer_args, NORVAK1_PROGRAM, MAKE_MODEL_INPUTS) {
        std::ofstream(d.dir / "norvak1.cmf", std::ios::app) << c.command_lines;
        std::ofstream(d.dir / "norvak1-out.har", std::ios::binary) << earlier_output;
        r = d.run({"-cmf", "norvak1.cmf"}, c.limit);
    }
};

TEST(e2e_full_disk, EveryWriteThatFailsEndsTheRunAsAWriteError) {
    for (const full_disk_case& c : full_disk_cases) {
        SCOPED_TRACE(c.what);
        const full_disk_run run(c);
        ASSERT_EQ(run.d.writer_result.code, 0) << run.d.writer_result.out;
        const run_result& r = run.r;
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_EQ(count(r.out, "\n  (The program terminated with an error.)\n"), 1u) << r.out;
        EXPECT_EQ(count(r.out, "(The program has completed without error.)"), 0u) << r.out;
        EXPECT_EQ(count(r.out, "** ERROR during write to unit number"), 1u) << r.out;
        EXPECT_EQ(count(r.out, "\n" + std::string(c.unit_line) + "\n      (IOSTAT value is 27.) \n  Is the disk full?\n"),
                  1u)
            << r.out;
        EXPECT_EQ(count(r.out, "\n (E-WRITE ERROR)\n"), 1u) << r.out;
        EXPECT_EQ(count(r.out, "(ERROR RETURN FROM ROUTINE:"), 1u) << r.out;
        EXPECT_EQ(r.out.find("A fatal error has occurred"), std::string::npos) << r.out;
        EXPECT_FALSE(temporary_log_left(run.d.dir));
    }
}

// A new output is written under a temporary name and takes the user's name only at the end of a
// successful run: a run that fills the disk leaves the earlier output as it was.
TEST(e2e_full_disk, TheUsersEarlierOutputIsLeftAsItWas) {
    for (const full_disk_case& c : full_disk_cases) {
        SCOPED_TRACE(c.what);
        const full_disk_run run(c);
        EXPECT_EQ(run.r.code, 1) << run.r.out;
        EXPECT_TRUE(e2e::slurp(run.d.dir / "norvak1-out.har") == earlier_output);
    }
}

}  // namespace
