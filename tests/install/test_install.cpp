// The installed library as a modeller uses it: `cmake --install` of this build into a scratch
// prefix, a project of its own that finds the package with find_package and links its model
// program with one target_link_libraries, and that program's run on the writer's inputs to its
// known answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

namespace fs = std::filesystem;

// The build tree's list of the model program's sources, "|" between them, as a CMake list.
std::string cmake_list(std::string sources) {
    std::replace(sources.begin(), sources.end(), '|', ';');
    return sources;
}

vt_test::run_result run_cmake(const fs::path& dir, const std::vector<std::string>& words) {
    vt_test::run_options opt;
    opt.timeout_s = 280;
    return vt_test::run_program(CMAKE_PROGRAM, dir, words, opt);
}

struct scratch {
    fs::path dir = vt_test::scratch_dir("vt_install_");
    scratch() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~scratch() { fs::remove_all(dir); }
};

// Model S (examples/shrmod/shrmod.cpp) on the writer's inputs: X(c) = S(c) Y over four
// commodities, T their sum, with the shocks s = 5, -4, 10, 2 and y = 10 and Gragg's method over
// 2, 4 and 6 steps extrapolated. Its known answer is the closed form x(c) = 100 ((1 + s(c)/100)
// 1.1 - 1) and, with the data's shares 0.1, 0.2, 0.3 and 0.4 of T,
// t = 100 (SUM(c, SH(c) (1 + s(c)/100) 1.1) - 1) = 13.85.
TEST(Install, ModelProgramBuiltAgainstTheInstalledLibraryGivesItsKnownAnswer) {
    const scratch s;
    const fs::path prefix = s.dir / "prefix", build = s.dir / "build";

    const vt_test::run_result installed =
        run_cmake(s.dir, {"--install", LIBRARY_BUILD_DIR, "--prefix", prefix.string(), "--component", "vtlib_development"});
    ASSERT_EQ(installed.code, 0) << installed.out;
    EXPECT_TRUE(fs::is_regular_file(prefix / "include/vtlib/runtime/termination.hpp"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "include/vtlib/programs/model_program.hpp"));
    EXPECT_FALSE(fs::exists(prefix / "bin")) << "the library's component installs no program";

    const vt_test::run_result configured =
        run_cmake(s.dir, {"-S", MODEL_PROGRAM_PROJECT, "-B", build.string(), "-G", CMAKE_GENERATOR_NAME,
                          "-DCMAKE_CXX_COMPILER=" CXX_COMPILER, "-DCMAKE_BUILD_TYPE=" BUILD_TYPE,
                          "-DCMAKE_PREFIX_PATH=" + prefix.string(), "-DMODEL_PROGRAM_NAME=shrmod",
                          "-DMODEL_PROGRAM_SOURCES=" + cmake_list(MODEL_PROGRAM_SOURCES)});
    ASSERT_EQ(configured.code, 0) << configured.out;
    const vt_test::run_result built = run_cmake(s.dir, {"--build", build.string()});
    ASSERT_EQ(built.code, 0) << built.out;
    const fs::path program = build / "shrmod";
    ASSERT_TRUE(fs::is_regular_file(program));

    const e2e::model_dir d("shrmod", {}, program.string(), MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const e2e::run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;

    e2e::start_library_reader();
    std::vector<float> sol;
    std::string error;
    ASSERT_TRUE(model_inputs::read_result((d.dir / "shrmod.sl4").string(), "SOLN", 10, 1, sol, error)) << error;
    // x(COM), s(COM), y, t.
    const double expected[10] = {15.5, 5.6, 21.0, 12.2, 5.0, -4.0, 10.0, 2.0, 10.0, 13.85};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(sol[i], expected[i], 1e-5 * std::fabs(expected[i])) << "entry " << i + 1;
}

// The programs alone: the install's default component puts norvak1 and norvak3 in bin/, without
// their debug information, and nothing of the library.
TEST(Install, TheProgramsAloneWithoutTheirDebugInformation) {
    const scratch s;
    const fs::path prefix = s.dir / "prefix";
    const vt_test::run_result installed =
        run_cmake(s.dir, {"--install", LIBRARY_BUILD_DIR, "--prefix", prefix.string(), "--component", "Unspecified"});
    ASSERT_EQ(installed.code, 0) << installed.out;
    std::vector<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(prefix))
        entries.push_back(fs::relative(e.path(), prefix).string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"bin", "bin/norvak1", "bin/norvak3"}));
    for (const char* program : {"norvak1", "norvak3"}) {
        SCOPED_TRACE(program);
        // No section of debug information is left in the installed program.
        const vt_test::run_result sections = vt_test::run_program(READELF_PROGRAM, s.dir, {"-S", (prefix / "bin" / program).string()});
        ASSERT_EQ(sections.code, 0) << sections.out;
        EXPECT_NE(sections.out.find(".text"), std::string::npos) << sections.out;
        EXPECT_EQ(sections.out.find(".debug_"), std::string::npos) << sections.out;
    }
}

}  // namespace
