// Kernel services: paths, existence, memory, environment, pauses, clocks, release caption.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/kernel.hpp"

namespace fs = std::filesystem;

TEST(Kernel, ProgramPathIsThisTestProgram) {
    std::string p;
    ASSERT_TRUE(vtkern::program_path(p));
    EXPECT_EQ(fs::path(p).filename().string(), "test_platform");
    EXPECT_TRUE(vtkern::file_exists(p));
}

// The path the program was started by, when it names a file: a link keeps its own folder.
TEST(Kernel, ProgramPathIsThePathItWasStartedBy) {
    std::string real;
    ASSERT_TRUE(vtkern::program_path(real));
    const fs::path dir = fs::temp_directory_path() / ("vtk_link_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::create_symlink(real, dir / "model");
    // "sub/.." is the folder as the system resolves it: sub is a folder there.
    fs::create_directories(dir / "sub");
    std::string p;
    vtkern::set_started_as((dir / "sub" / ".." / "model").string());
    ASSERT_TRUE(vtkern::program_path(p));
    EXPECT_EQ(p, (fs::canonical(dir) / "model").string());
    // Found through PATH (no "/"), or a name that is no file: the executable itself.
    for (const std::string& started : {std::string("model"), (dir / "gone").string()}) {
        vtkern::set_started_as(started);
        ASSERT_TRUE(vtkern::program_path(p));
        EXPECT_EQ(p, real) << started;
    }
    vtkern::set_started_as("");
    fs::remove_all(dir);
}

TEST(Kernel, CurrentDirectoryAndExistence) {
    std::string d;
    ASSERT_TRUE(vtkern::current_directory(d));
    EXPECT_EQ(d, fs::current_path().string());
    EXPECT_TRUE(vtkern::dir_exists(d));
    EXPECT_FALSE(vtkern::file_exists(d));  // a directory is not a file

    fs::path tmp = fs::temp_directory_path() / ("vtk_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    std::ofstream(tmp / "f.txt") << "x";
    EXPECT_TRUE(vtkern::file_exists((tmp / "f.txt").string()));
    EXPECT_FALSE(vtkern::dir_exists((tmp / "f.txt").string()));
    EXPECT_FALSE(vtkern::file_exists((tmp / "missing").string()));
    EXPECT_FALSE(vtkern::dir_exists((tmp / "missing").string()));
    EXPECT_FALSE(vtkern::file_exists(""));
    fs::remove_all(tmp);
}

TEST(Kernel, MemoryAndProcessors) {
    vtkern::MemoryStatus ms;
    ASSERT_TRUE(vtkern::memory_status(ms));
    EXPECT_GT(ms.total_phys, 0u);
    EXPECT_LE(ms.avail_phys, ms.total_phys);
    EXPECT_LE(ms.memory_load, 100u);
    EXPECT_GE(vtkern::logical_processors(), 1);
}

TEST(Kernel, Environment) {
    ::setenv("VT_KERNEL_TEST", "abc", 1);
    EXPECT_EQ(vtkern::get_env("VT_KERNEL_TEST").value_or("?"), "abc");
    ::unsetenv("VT_KERNEL_TEST");
    EXPECT_FALSE(vtkern::get_env("VT_KERNEL_TEST").has_value());
    EXPECT_FALSE(vtkern::get_env("").has_value());
}

TEST(Kernel, FastPausesAreShort) {
    vtkern::set_fast_pauses(true);
    auto t0 = std::chrono::steady_clock::now();
    vtkern::pause_seconds(3);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(ms, 500);
}

TEST(Kernel, FixedClockAndLiveClock) {
    vtkern::DateTime d;
    d.year = 2018; d.month = 3; d.day = 5; d.hour = 14; d.minute = 5; d.second = 9;
    vtkern::set_fixed_time(d);
    auto n = vtkern::local_now();
    EXPECT_EQ(n.year, 2018);
    EXPECT_EQ(n.second, 9);
    vtkern::set_fixed_time(std::nullopt);
    n = vtkern::local_now();
    EXPECT_GE(n.year, 2024);
    EXPECT_GE(n.month, 1);
    EXPECT_LE(n.month, 12);
    EXPECT_GE(vtkern::cpu_seconds(), 0.0);
    EXPECT_GT(vtkern::system_clock_count(), 0);
}

TEST(Kernel, OsReleaseCaption) {
    struct Case { const char* text; const char* caption; };
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Alpine\nVERSION='3.19'\n", "Alpine 3.19"},
        {"NAME=Plain\n", "Plain"},
        {"garbage\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vtkern::parse_os_release(c.text), c.caption) << c.text;
    EXPECT_FALSE(vtkern::os_release_caption().empty());
}
