// The example model S (examples/shrmod) run as a user runs it: the program beside copies of the
// example's own Auxiliary, data and Command files. What each run leaves in its folder, and the
// name under which a program looks for its Auxiliary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

namespace fs = std::filesystem;

const std::set<std::string> example_files = {"shrmod.axs", "shrmod.axt", "shrmod.cmf", "shrmod-in.har"};

// A folder holding the example's files (the Auxiliary files under the base name `aux`) and the
// program, or a symbolic link to it, under the name `program`.
struct example_folder {
    fs::path dir = vt_test::scratch_dir("vt_e2e_example_");
    std::string program;

    example_folder(const std::string& program_name, const std::string& aux, bool link) : program(program_name) {
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        for (const std::string& f : example_files) {
            const std::string to = f.rfind("shrmod.ax", 0) == 0 ? aux + f.substr(6) : f;
            fs::copy_file(fs::path(EXAMPLE_DIR) / f, dir / to);
        }
        if (link) {
            fs::copy_file(SHRMOD_PROGRAM, dir / "bin" / program);
            fs::create_symlink(dir / "bin" / program, dir / program);
        } else {
            fs::copy_file(SHRMOD_PROGRAM, dir / program);
        }
    }
    ~example_folder() { fs::remove_all(dir); }
    example_folder(const example_folder&) = delete;
    example_folder& operator=(const example_folder&) = delete;

    void add_to_cmf(const std::string& lines) const {
        std::ofstream(dir / "shrmod.cmf", std::ios::app) << lines;
    }
    e2e::run_result run() const {
        vt_test::run_options o;
        o.timeout_s = 60;
        return vt_test::run_program((dir / program).string(), dir, {"-cmf", "shrmod.cmf"}, o);
    }
    // The names of the folder's files (not those in bin/).
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() || e.is_symlink()) names.insert(e.path().filename().string());
        return names;
    }
};

// SOLN of the run in `dir`: x(COM), s(COM), y and t.
std::vector<float> soln(const fs::path& dir) {
    e2e::start_library_reader();
    std::vector<float> sol;
    std::string error;
    EXPECT_TRUE(model_inputs::read_result((dir / "shrmod.sl4").string(), "SOLN", 10, 1, sol, error)) << error;
    return sol;
}

// The answer of the example's closed form: X'(c) = X(c) (1 + s(c)/100) 1.1 with X = 20 40 60 80,
// s = 5 -4 10 2, so x(c) = 100 ((1 + s(c)/100) 1.1 - 1) and t = 100 (SUM(c, X'(c)) / 200 - 1).
std::vector<double> closed_form() {
    const double x0[4] = {20, 40, 60, 80}, s[4] = {5, -4, 10, 2};
    std::vector<double> a;
    double total = 0;
    for (int c = 0; c < 4; ++c) {
        const double g = (1 + s[c] / 100) * 1.1;
        a.push_back(100 * (g - 1));
        total += x0[c] * g;
    }
    a.insert(a.end(), {5, -4, 10, 2, 10, 100 * (total / 200 - 1)});
    return a;
}

void expect_answer(const fs::path& dir) {
    const std::vector<float> sol = soln(dir);
    const std::vector<double> want = closed_form();
    ASSERT_EQ(sol.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(sol[i], want[i], 1e-5 * std::max(1.0, std::fabs(want[i]))) << "entry " << i + 1;
}

// The example's Command file as it stands, and with the statements that change which files a run
// keeps: every file it writes is there after the run, the log, SLC and accuracy files as asked
// for, and nothing else (no temporary log, no work file, no file under a temporary name).
TEST(e2e_example, FilesTheExampleRunWrites) {
    const std::vector<std::string> usual = {"shrmod.sl4", "shrmod.slc", "shrmod.eq4", "shrmod.lu4",
                                            "shrmod.xac", "shrmod.log", "shrmod-up.har"};
    struct file_case {
        const char* what;
        std::string added;
        std::vector<std::string> written;
    };
    std::vector<std::string> without_slc = usual;
    without_slc.erase(without_slc.begin() + 1);
    std::vector<std::string> with_aal = usual;
    with_aal.push_back("shrmod.aal");
    const file_case cases[] = {
        {"as it stands", "", usual},
        {"slc file = no", "slc file = no ;\n", without_slc},
        {"automatic accuracy", "automatic accuracy = yes ;\n", with_aal},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.what);
        const example_folder f("shrmod", "shrmod", false);
        f.add_to_cmf(c.added);
        const e2e::run_result r = f.run();
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find("(The program has completed without error.)"), std::string::npos) << r.out;
        std::set<std::string> want = example_files;
        want.insert("shrmod");
        want.insert(c.written.begin(), c.written.end());
        EXPECT_EQ(f.files(), want);
        expect_answer(f.dir);
        if (want.count("shrmod.aal") != 0) {
            EXPECT_EQ(fs::file_size(f.dir / "shrmod.aal"), 0u);
        }
    }
}

// A program reads the Auxiliary files named after the path it was started by: a symbolic link
// `mymodel` beside mymodel.axs and mymodel.axt solves the example. The Command file cannot name
// other Auxiliary files: with only shrmod.axs and shrmod.axt there, `Auxiliary files = shrmod ;`
// does not help the program `mymodel` find them.
TEST(e2e_example, AuxiliaryFilesTakeTheProgramsName) {
    {
        SCOPED_TRACE("a link named mymodel beside mymodel.axs and mymodel.axt");
        const example_folder f("mymodel", "mymodel", true);
        const e2e::run_result r = f.run();
        ASSERT_EQ(r.code, 0) << r.out;
        expect_answer(f.dir);
    }
    {
        SCOPED_TRACE("the program mymodel beside shrmod.axs and shrmod.axt");
        const example_folder f("mymodel", "shrmod", false);
        f.add_to_cmf("Auxiliary files = shrmod ;\n");
        const e2e::run_result r = f.run();
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("%% Unable to open Auxiliary Statement file: " + (f.dir / "mymodel.axs").string()),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("(E-Unable to open Auxiliary Statement file)"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(f.dir / "shrmod.sl4"));
    }
}

}  // namespace
