// Files of an earlier run used by a later one: an LU file kept for another left-hand side (another
// closure, other data) and an Equations file of another model are refused by name, never used
// for a wrong answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

using e2e::model_dir;
using e2e::run_result;
namespace fs = std::filesystem;

constexpr int n = 3;

bool has(const run_result& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

// A Command file of model P for one Johansen run: its data files, its closure and the statements
// naming the files of earlier runs it uses or the files it keeps.
void johansen_command_file(const model_dir& d, const std::string& data, const std::string& updated,
                           const std::string& exogenous, const std::string& files,
                           const std::string& solution) {
    const std::string text = "file INDATA = " + data + " ;\nupdated file INDATA = " + updated +
                             " ;\nmethod = johansen ;\nexogenous " + exogenous +
                             " ;\nrest endogenous ;\nshock " + exogenous + " = 10 ;\n" + files +
                             "\nsolution file = " + solution + " ;\nverbal description = Johansen run ;\n";
    std::ofstream(d.dir / "pctmod.cmf", std::ios::trunc) << text;
}

const std::vector<std::string> lhs_refused = {
    " %% Cannot use this LU file since the LHS matrix when",
    "  LU decomp was calculated is different from the ",
    "   current LHS matrix (another closure, other equations or other data).",
    " Old LU file is",
    "E-LHS mismatch on LU file",
};

// Model P saves its Equations and LU files; a later run that reads the LU file back with the
// Equations file of another left-hand side stops before it solves, naming the LU file; the run
// with the left-hand side the LU file was made of takes it and gives the first answer.
TEST(e2e_old_files, LuFileOfAnotherLeftHandSideIsRefused) {
    const model_dir d("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    // Both forms of the files: header-array, and tagged sequential with debug switch 184.
    for (const bool tagged : {false, true}) {
        SCOPED_TRACE(tagged ? "tagged sequential files" : "header-array files");
        const std::vector<std::string> opts =
            tagged ? std::vector<std::string>{"-deb=184"} : std::vector<std::string>{};
        const auto solution = [&](const std::string& file) {
            if (!tagged) return e2e::header(d, file, "SOLN", 3 * n);
            std::vector<float> v;
            std::string error;
            EXPECT_TRUE(model_inputs::read_tagged_result((d.dir / file).string(), "SOLN", 3 * n, v, error))
                << error;
            return v;
        };
        johansen_command_file(d, "pctmod-in.har", "first-up.har", "x1",
                              "equations file = first ;\nsave LU file first ;", "first");
        const run_result first = d.run_cmf(opts);
        ASSERT_EQ(first.code, 0) << first.out;
        ASSERT_TRUE(fs::exists(d.dir / "first.lu4"));
        const std::vector<float> sol1 = solution("first.sl4");
        ASSERT_EQ(sol1.size(), static_cast<std::size_t>(3 * n));

        // The same left-hand side: the old decomposition is read and the answer is the first run's.
        johansen_command_file(d, "pctmod-in.har", "again-up.har", "x1",
                              "use equations file first ;\nuse slc file first ;\nuse LU file first ;",
                              "again");
        const run_result again = d.run_cmf(opts);
        ASSERT_EQ(again.code, 0) << again.out;
        EXPECT_TRUE(has(again, "   (Old LU decomposition read.)")) << again.out;
        EXPECT_TRUE(model_inputs::same_bits(solution("again.sl4"), sol1));

        // Other data, the same pattern: the updated data of the first run are the input of a run
        // that keeps its own Equations file.
        fs::copy_file(d.dir / "first-up.har", d.dir / "changed-in.har", fs::copy_options::overwrite_existing);
        johansen_command_file(d, "changed-in.har", "changed-up.har", "x1", "equations file = changed ;",
                              "changed");
        const run_result changed = d.run_cmf(opts);
        ASSERT_EQ(changed.code, 0) << changed.out;

        struct refused {
            const char* name;
            std::string exogenous;  // x2 exogenous instead of x1 keeps the number of entries
            std::string files;
        };
        const refused cases[] = {
            {"another closure with as many entries", "x2",
             "use equations file first ;\nuse slc file first ;\nuse LU file first ;"},
            {"the Equations file of other data", "x1",
             "use equations file changed ;\nuse slc file changed ;\nuse LU file first ;"},
        };
        for (const refused& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string earlier = "the updated data of an earlier run\n";
            std::ofstream(d.dir / "late-up.har", std::ios::binary) << earlier;
            johansen_command_file(d, "pctmod-in.har", "late-up.har", c.exogenous, c.files, "late");
            const run_result r = d.run_cmf(opts);
            EXPECT_EQ(r.code, 1) << r.out;
            for (const std::string& t : lhs_refused) EXPECT_TRUE(has(r, t)) << t << "\n" << r.out;
            EXPECT_TRUE(has(r, "first.lu4")) << r.out;
            EXPECT_FALSE(has(r, "(Every equation was satisfied accurately")) << r.out;
            EXPECT_FALSE(has(r, "\\n")) << r.out;
            EXPECT_EQ(e2e::slurp(d.dir / "late-up.har"), earlier);
        }
    }
}

// Model L's Command file naming the files of the run and its Solution file.
void linmod_command_file(const model_dir& d, const std::string& files, const std::string& solution) {
    std::string text = e2e::slurp(d.dir / "linmod.cmf");
    const std::string from = "solution file = linmod ;";
    text.replace(text.find(from), from.size(), files + "\nsolution file = " + solution + " ;");
    std::ofstream(d.dir / "linmod.cmf", std::ios::trunc) << text;
}

// The Equations file of another model (more variables, or fewer with other names) is refused
// before it is read, naming the file.
TEST(e2e_old_files, EquationsFileOfAnotherModelIsRefused) {
    for (const bool tagged : {false, true}) {
        SCOPED_TRACE(tagged ? "tagged sequential files" : "header-array files");
        const std::vector<std::string> opts =
            tagged ? std::vector<std::string>{"-deb=184"} : std::vector<std::string>{};
        const std::vector<std::string> texts = {
            " %% The Equations file being used is not from this model:",
            "   its variables are not the variables of this model.",
            " The Equations file is",
            "other.eq4",
            "E-Equations file of another model",
        };
        const auto refused = [&texts](const run_result& r) {
            EXPECT_EQ(r.code, 1) << r.out;
            for (const std::string& t : texts) EXPECT_TRUE(has(r, t)) << t << "\n" << r.out;
            EXPECT_FALSE(has(r, "E-Header does not fit the array")) << r.out;
            EXPECT_FALSE(has(r, "\\n")) << r.out;
        };
        // One scratch directory at a time: each model keeps its own files first.
        std::string lin_eq4, pct_eq4;
        {
            const model_dir lin("linmod", {}, LINMOD_PROGRAM, MAKE_MODEL_INPUTS);
            ASSERT_EQ(lin.writer_result.code, 0) << lin.writer_result.out;
            linmod_command_file(lin, "equations file = own ;", "own");
            const run_result r = lin.run_cmf(opts);
            ASSERT_EQ(r.code, 0) << r.out;
            lin_eq4 = e2e::slurp(lin.dir / "own.eq4");
        }
        {
            SCOPED_TRACE("model P with the Equations file of model L (fewer variables, other names)");
            const model_dir pct("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
            ASSERT_EQ(pct.writer_result.code, 0) << pct.writer_result.out;
            johansen_command_file(pct, "pctmod-in.har", "pctmod-up.har", "x1", "equations file = own ;",
                                  "own");
            const run_result own = pct.run_cmf(opts);
            ASSERT_EQ(own.code, 0) << own.out;
            pct_eq4 = e2e::slurp(pct.dir / "own.eq4");
            std::ofstream(pct.dir / "other.eq4", std::ios::binary) << lin_eq4;
            johansen_command_file(pct, "pctmod-in.har", "late-up.har", "x1",
                                  "use equations file other ;\nuse slc file own ;", "late");
            refused(pct.run_cmf(opts));
        }
        {
            SCOPED_TRACE("model L with the Equations file of model P (more variables)");
            const model_dir lin("linmod", {}, LINMOD_PROGRAM, MAKE_MODEL_INPUTS);
            ASSERT_EQ(lin.writer_result.code, 0) << lin.writer_result.out;
            const std::string saved = e2e::slurp(lin.dir / "linmod.cmf");
            linmod_command_file(lin, "equations file = own ;", "own");
            ASSERT_EQ(lin.run_cmf(opts).code, 0);
            std::ofstream(lin.dir / "linmod.cmf", std::ios::trunc) << saved;
            std::ofstream(lin.dir / "other.eq4", std::ios::binary) << pct_eq4;
            linmod_command_file(lin, "use equations file other ;\nuse slc file own ;", "late");
            refused(lin.run_cmf(opts));
        }
    }
}

}  // namespace
