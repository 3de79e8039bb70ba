// The simulation settings of a run of model P through its program: no final updates ("nud"), a run
// that does not simulate (-nosim, "neq"; its post-simulation statements are in
// test_e2e_postsim.cpp), the program flags of the statement file, a restart from the Equations
// and SLC files with extra statements, and the times of each calculation.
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
using e2e::replace_in_command_file;
namespace fs = std::filesystem;

model_dir pctmod_inputs(const std::vector<std::string>& writer_args = {}) {
    return model_dir("pctmod", writer_args, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
}

void add_to_command_file(const model_dir& d, const std::string& statements) {
    replace_in_command_file(d, "method = euler ;", "method = euler ;\n" + statements);
}

bool has(const run_result& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

// The reals of header h of a file of the run (rows of them).
std::vector<float> reals(const model_dir& d, const std::string& file, const char* h, int rows) {
    e2e::start_library_reader();
    std::vector<float> v;
    std::string error;
    EXPECT_TRUE(model_inputs::read_result((d.dir / file).string(), h, rows, 1, v, error)) << file << " " << error;
    return v;
}

// "nud = yes ;": the simulation runs, its Solution file holds the same results as a run with the
// updates, and no updated data file is written.
TEST(e2e_sim_settings, NoFinalUpdatesWritesNoUpdatedFile) {
    const model_dir with = pctmod_inputs();
    ASSERT_EQ(with.writer_result.code, 0) << with.writer_result.out;
    const run_result a = with.run_cmf();
    ASSERT_EQ(a.code, 0) << a.out;
    ASSERT_TRUE(fs::exists(with.dir / "pctmod-up.har"));

    const model_dir without = pctmod_inputs();
    add_to_command_file(without, "nud = yes ;");
    const run_result b = without.run_cmf();
    ASSERT_EQ(b.code, 0) << b.out;
    EXPECT_TRUE(has(b, "(Not doing the final updates.)")) << b.out;
    EXPECT_TRUE(has(b, "(The program has completed without warnings.)")) << b.out;
    EXPECT_FALSE(fs::exists(without.dir / "pctmod-up.har"));
    EXPECT_TRUE(model_inputs::same_bits(reals(without, "pctmod.sl4", "SOLN", 9), reals(with, "pctmod.sl4", "SOLN", 9)));
}

// -nosim on a model with equations: one calculation of reads and formulas, no step, no Solution
// or updated file; with an Equations file the run writes the equations of the first step, the
// same as a simulation writes.
TEST(e2e_sim_settings, RunWithoutSimulationIsOneCalculation) {
    const model_dir sim = pctmod_inputs();
    add_to_command_file(sim, "equations file = peq ;");
    const run_result s = sim.run_cmf();
    ASSERT_EQ(s.code, 0) << s.out;

    const model_dir d = pctmod_inputs();
    add_to_command_file(d, "equations file = peq ;");
    const run_result r = d.run_cmf({"-nosim"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r, "[Not doing a simulation (command line)]")) << r.out;
    EXPECT_TRUE(has(r, "--->  Beginning the preliminary pass (aimed at sets and subsets).")) << r.out;
    EXPECT_TRUE(has(r, "--->  Beginning the reads, formulas (etc).")) << r.out;
    EXPECT_FALSE(has(r, "Beginning pass number")) << r.out;
    EXPECT_FALSE(has(r, "Beginning the extrapolation")) << r.out;
    EXPECT_TRUE(has(r, "(The program has completed without warnings.)")) << r.out;
    EXPECT_FALSE(fs::exists(d.dir / "pctmod-up.har"));
    EXPECT_FALSE(fs::exists(d.dir / "pctmod.sl4"));
    // Model P: two equation blocks over 3 sectors; E_x2 has 2 entries a row, E_y 3.
    const std::vector<float> nonz = reals(d, "peq.eq4", "NONZ", 15);
    ASSERT_EQ(nonz.size(), 15u);
    EXPECT_TRUE(model_inputs::same_bits(nonz, reals(sim, "peq.eq4", "NONZ", 15)));

    // Without an Equations file it only reads and does the formulas.
    const model_dir plain = pctmod_inputs();
    const run_result p = plain.run_cmf({"-nosim"});
    ASSERT_EQ(p.code, 0) << p.out;
    EXPECT_TRUE(has(p, "--->  Beginning the reads, formulas (etc).")) << p.out;
    EXPECT_FALSE(fs::exists(plain.dir / "pctmod-up.har"));
}

// The sequencer's report is checked in a run that does not simulate too: a sequencer that never
// reports its equation matrix complete stops on the first full pass.
TEST(e2e_sim_settings, RunWithoutSimulationChecksTheSequencersReport) {
    const model_dir d("pctmod", {}, PCTMOD_NO_SZENDN, MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf({"-nosim"});
    EXPECT_EQ(r.code, 4) << r.out;  // a program error
    EXPECT_TRUE(has(r, "(ERROR RETURN FROM ROUTINE:KXPROG)\n (E-Expect SZENDN  true)")) << r.out;
}

// "neq = yes ;" leaves the equations out: model P then has nothing else to do.
TEST(e2e_sim_settings, NoEquationsLeavesModelPNothingToDo) {
    const model_dir d = pctmod_inputs();
    add_to_command_file(d, "neq = yes ;");
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, "(Doing no equations.)")) << r.out;
    EXPECT_TRUE(has(r, "%% Stopping because are no actions to carry out.")) << r.out;
    EXPECT_TRUE(has(r, "(E-No actions to carry out)")) << r.out;
}

// A statement file whose flags a model with equations cannot have stops the run at set-up.
TEST(e2e_sim_settings, ProgramFlagsInconsistentWithEquationsStopAtSetUp) {
    for (const char* variant : {"flag-pcshm", "flag-ndewk", "flag-pgdost", "flag-skpsmd"}) {
        SCOPED_TRACE(variant);
        const model_dir d = pctmod_inputs({"--variant", variant});
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 4) << r.out;  // a program error
        EXPECT_TRUE(has(r, "(ERROR RETURN FROM ROUTINE:KXPROG)\n (E-Program flag inconsistency)")) << r.out;
        EXPECT_FALSE(has(r, "Beginning the preliminary pass")) << r.out;
        EXPECT_FALSE(has(r, "not supported here")) << r.out;
    }
}

// A restart from the Equations and SLC files of an earlier run with an extra statement on the
// Command file is refused at set-up; the earlier run's files stay as they were.
TEST(e2e_sim_settings, RestartFromEquationsFileRefusesExtraStatements) {
    const model_dir d = pctmod_inputs();
    add_to_command_file(d, "equations file = pctmod ;");
    ASSERT_EQ(d.run_cmf().code, 0);
    const std::string first_cmf = e2e::slurp(d.dir / "pctmod.cmf");
    const std::string eq = e2e::slurp(d.dir / "pctmod.eq4");
    const std::string slc = e2e::slurp(d.dir / "pctmod.slc");
    for (const char* extra : {"xdisplay X1 ;", "xset T # extra set # (t1-t3) ;"}) {
        SCOPED_TRACE(extra);
        std::ofstream(d.dir / "pctmod.cmf", std::ios::trunc) << first_cmf;
        replace_in_command_file(d, "equations file = pctmod ;", "use equations file pctmod ;\n" + std::string(extra));
        replace_in_command_file(d, "solution file = pctmod ;", "solution file = second ;");
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(
            has(r, " Using existing BCV file is not compatible with\n   extra KELDO-like statements on Command file."))
            << r.out;
        EXPECT_TRUE(has(r, "(ERROR RETURN FROM ROUTINE:KXPROG)\n (E-BCV and extra statements not compatible)"))
            << r.out;
        EXPECT_FALSE(has(r, "Beginning the preliminary pass")) << r.out;
        EXPECT_EQ(e2e::slurp(d.dir / "pctmod.eq4"), eq);
        EXPECT_EQ(e2e::slurp(d.dir / "pctmod.slc"), slc);
        EXPECT_FALSE(fs::exists(d.dir / "second.sl4"));
    }
}

// "cpu = yes ;": each calculation of the simulation ends with its processor and elapsed times,
// the extrapolation round does not; "cpu = no ;" writes none of them.
TEST(e2e_sim_settings, EachCalculationReportsItsTimes) {
    const model_dir d = pctmod_inputs();
    add_to_command_file(d, "cpu = yes ;");
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    std::size_t at = 0;
    for (const char* steps : {"1", "2", "4"}) {
        SCOPED_TRACE(steps);
        const std::string cpu = "[CPU for all of this " + std::string(steps) + "-step calculation is ";
        at = r.out.find(cpu, at);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::size_t end = r.out.find('\n', at);
        const std::string line = r.out.substr(at, end - at);
        EXPECT_EQ(line.substr(line.size() - 10), " seconds.]") << line;
        const std::string elapsed = "Elapsed time for all this " + std::string(steps) + "-step calculation is:";
        EXPECT_EQ(r.out.find(elapsed, end), end + 2) << r.out;  // the next line, after its leading blank
        at = end;
    }
    // The extrapolation round follows the last calculation without a time of its own.
    const std::size_t extrapolation = r.out.find("---> Beginning the extrapolation.");
    ASSERT_NE(extrapolation, std::string::npos) << r.out;
    EXPECT_LT(at, extrapolation);
    EXPECT_EQ(r.out.find("-step calculation is", extrapolation), std::string::npos) << r.out;

    const model_dir quiet = pctmod_inputs();
    add_to_command_file(quiet, "cpu = no ;");
    const run_result q = quiet.run_cmf();
    ASSERT_EQ(q.code, 0) << q.out;
    EXPECT_FALSE(has(q, "-step calculation is")) << q.out;
}

}  // namespace
