// The one routine that resets every block: every variable at namespace scope of the library
// (module state) is reached by block_resets::reset_all, read from the library's own sources; and
// the library's layout: no library file includes a header of the programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "closure/sh0x.hpp"
#include "cmdfile/newton_steps.hpp"
#include "linearsolution/solution_blocks.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/block_resets.hpp"
#include "tests/runtime/source_scan.hpp"
#include "tokens/expr_common.hpp"

namespace {

const std::filesystem::path scanned_root{VT_SOURCE_DIR};

std::vector<std::string> library_folders() {
    std::vector<std::string> v;
    std::stringstream ss{std::string(VT_LIBRARY_FOLDERS)};
    for (std::string f; std::getline(ss, f, ',');)
        if (!f.empty()) v.push_back(f);
    return v;
}

source_scan::result scan_library() {
    source_scan::result r;
    for (const std::string& folder : library_folders())
        for (const auto& e : std::filesystem::recursive_directory_iterator(scanned_root / folder))
            if (e.is_regular_file() && source_scan::is_source(e.path()))
                source_scan::read_file(e.path(), std::filesystem::relative(e.path(), scanned_root).generic_string(), r);
    return r;
}

// Variables at namespace scope that are not a run's state, and why.
const std::set<std::string> not_run_state{
    // The terminate handler the process had before the library's: kept for the process.
    "vt_output::previous_terminate",
    // Seams of the tests: the test that sets one puts it back.
    "delete_seam::current",
    "vt_alloc_seam::fail_at",
    "vt_alloc_seam::fail_after",
    "vt_alloc_seam::asked",
    "vt_alloc_seam::size_limit",
    "kxsim_vt::tuning_time",
    // Scratch of one calculation on its own thread, set at its start.
    "ha_codec::spare_pool",
    "trial",         // sparselu/ma50bg.cpp
    "analysis_ops",  // sparselu/ma48a_clean.cpp
};

std::string scan_lines(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) s += l + "\n";
    return s;
}

}  // namespace

TEST(BlockResets, EveryBlockOfTheLibraryIsResetByTheOneRoutine) {
    const source_scan::result r = scan_library();
    const std::vector<std::string> missed = source_scan::unreset(r, "block_resets::reset_all", not_run_state);
    EXPECT_TRUE(missed.empty()) << "Add the block's reset() to block_resets::reset_all (runtime/block_resets.cpp), "
                                   "or the variable to its block's reset():\n"
                                << scan_lines(missed);
}

// The scan itself: what counts as module state, and what a reset reaches.
TEST(BlockResets, TheScanFindsModuleStateThatNoResetReaches) {
    source_scan::result r;
    source_scan::read_text("a/blocks.hpp", R"(
#pragma once
#include <string>
namespace kept {
inline int count = 0;              // reset below
inline std::string name{"x"};      // reset by a helper the reset calls
inline constexpr int limit = 4;    // a constant
inline const char* const label = "y";
extern int defined_elsewhere;      // a declaration only
int& alias = count;                // another name
void reset();
int f(int a = {});                 // a function
struct s { int member = 0; };
using t = int;
template <typename T> T pick(T a) { return a; }
}  // namespace kept
namespace forgotten {
inline std::int32_t a = 1, b = 2;
inline void reset() { a = 1; }
}  // namespace forgotten
namespace unlisted {
inline bool flag = false;
inline void reset() { flag = false; }
}  // namespace unlisted
)", r);
    source_scan::read_text("a/blocks.cpp", R"(
#include "a/blocks.hpp"
namespace {
std::string local_copy;  // reset by the file's own reset
const int local_limit = 3;
}  // namespace
namespace kept {
int defined_elsewhere = 0;
static void clear_name() { name.clear(); local_copy.clear(); /* count */ }
void reset() {
    count = 0;
    clear_name();
    defined_elsewhere = 0;
}
}  // namespace kept
namespace all { void reset_all() { kept::reset(); forgotten::reset(); } }
)", r);
    EXPECT_EQ(source_scan::unreset(r, "all::reset_all", {}),
              (std::vector<std::string>{"a/blocks.hpp:18: forgotten::b is not reset by its block's reset",
                                        "a/blocks.hpp:22: unlisted::flag is in a block that all::reset_all does not reset"}));
    EXPECT_EQ(source_scan::unreset(r, "all::reset_all", {"forgotten::b", "unlisted::flag"}),
              std::vector<std::string>{});
}

TEST(BlockResets, TheRoutinePutsBlocksBackToTheirStartValues) {
    kxpf1::itref = false;
    kxpf1::uma28 = 0.5f;
    kxnzbg::lhsnzbig = 7;
    newtc::set_euler_shocks(newton_shocks::usual);
    newti::nwtext = 9;
    sh0x::sh0xok = true;
    kdrw::arefixing = true;
    kdkxcom1::numst = 3;
    block_resets::reset_all();
    EXPECT_TRUE(kxpf1::itref);
    EXPECT_EQ(kxpf1::uma28, 0.1f);
    EXPECT_EQ(kxnzbg::lhsnzbig, 0);
    EXPECT_EQ(newtc::nwtucd, 'c');
    EXPECT_EQ(newtc::euler_shocks, newton_shocks::corrected);
    EXPECT_EQ(newti::nwtext, 4);
    EXPECT_FALSE(sh0x::sh0xok);
    EXPECT_FALSE(kdrw::arefixing);
    EXPECT_EQ(kdkxcom1::numst, 0);
}

// The library depends on no program: only the programs, their tests, tools, examples,
// benchmarks and fuzz targets include a header of programs/.
TEST(LibraryLayout, NoFileOutsideTheProgramsIncludesAProgramHeader) {
    const std::set<std::string> may{"programs", "tests", "tools", "examples", "fuzz", "bench"};
    std::vector<std::string> found;
    for (const auto& top : std::filesystem::directory_iterator(scanned_root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || may.count(name) != 0 || name.rfind("build", 0) == 0 || name[0] == '.') continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(top.path())) {
            if (!e.is_regular_file() || !source_scan::is_source(e.path())) continue;
            std::ifstream in(e.path());
            int n = 0;
            for (std::string l; std::getline(in, l);) {
                ++n;
                if (l.rfind("#include \"programs/", 0) == 0)
                    found.push_back(std::filesystem::relative(e.path(), scanned_root).generic_string() + ":" + std::to_string(n) + ": " + l);
            }
        }
    }
    EXPECT_TRUE(found.empty()) << scan_lines(found);
}
