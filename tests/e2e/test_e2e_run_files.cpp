// A run never writes over a file it reads or holds open, however the name is spelled, and a run
// that stops keeps the user's earlier output: the new one waits under a temporary name.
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

bool has(const run_result& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

model_dir norvak1_inputs(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"--sizes", "4,3,20"};
    args.insert(args.end(), more.begin(), more.end());
    return model_dir("norvak1", args, NORVAK1_PROGRAM, MAKE_MODEL_INPUTS);
}

void add_to_command_file(const model_dir& d, const std::string& lines) {
    std::ofstream(d.dir / "norvak1.cmf", std::ios::app) << lines;
}

// Files of the directory whose names hold `part`.
std::vector<std::string> files_with(const model_dir& d, const std::string& part) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d.dir)) {
        const std::string n = e.path().filename().string();
        if (n.find(part) != std::string::npos) names.push_back(n);
    }
    return names;
}

const std::string clash_error = "E-Output file is a file this run reads";
const std::string clash_advice = " A run never writes over a file it reads.";

// Each run names a file it reads as a file it writes; the file read is left byte for byte.
TEST(e2e_run_files, AnOutputNamedAsAFileTheRunReadsStopsTheRunAndLeavesIt) {
    struct clash_case {
        const char* what;
        std::string cmf_lines;           // added to the command file
        std::vector<std::string> words;  // the program's words (empty: -cmf norvak1.cmf)
        std::string kept;                // the file that must stay as it was
        std::string first_line;          // the line naming the output
        std::string second_line;         // the line naming the file read
    };
    const std::vector<clash_case> cases{
        {"log file is the command file", "log file = norvak1.cmf ;\n", {}, "norvak1.cmf",
         " %% The log file 'norvak1.cmf'", "  is the Command file 'norvak1.cmf' of this run."},
        {"log only is the command file by ./", "log only = ./norvak1.cmf ;\n", {}, "norvak1.cmf",
         " %% The log file './norvak1.cmf'", "  is the Command file 'norvak1.cmf' of this run."},
        {"log file is the stored-input file", "log file = xs.sti ;\n", {"-sti", "xs.sti"}, "xs.sti",
         " %% The log file 'xs.sti'", "  is the Stored-input file 'xs.sti' of this run."},
        {"log file is the temporary log", "log file = vtxx1.log ;\n", {}, "",
         " %% The log file 'vtxx1.log'", "  is the temporary log file 'vtxx1.log' of this run."},
        {"output data file is the command file by a link", "", {}, "norvak1.cmf",
         " %% The output data file (logical name 'OUTDATA') 'link.cmf'",
         "  is the Command file 'norvak1.cmf' of this run."},
        {"display file is the input data file", "xdisplay WGT2 ;\ndisplay file = norvak1-in.har ;\n", {},
         "norvak1-in.har", " %% The Display file 'norvak1-in.har'",
         "  is the original data file (logical name 'INDATA') 'norvak1-in.har' of this run."},
        {"display file is the auxiliary table file", "xdisplay WGT2 ;\ndisplay file = norvak1.axt ;\n", {},
         "norvak1.axt", " %% The Display file 'norvak1.axt'",
         "  is the Auxiliary Table file '<dir>/norvak1.axt' of this run."},
        {"new command file is the log file", "", {"-cmf", "norvak1.cmf", "-log", "lg.cmf", "-newcmf=lg"}, "",
         " %% The new Command file 'lg.cmf'", "  is the log file 'lg.cmf' of this run."},
    };
    for (const clash_case& c : cases) {
        const model_dir d = norvak1_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        std::string cmf_lines = c.cmf_lines;
        if (std::string(c.what).find("by a link") != std::string::npos) {
            fs::create_symlink("norvak1.cmf", d.dir / "link.cmf");
            // The output data file is named once: the command file's own statement goes.
            std::string text = e2e::slurp(d.dir / "norvak1.cmf");
            const std::size_t at = text.find("file OUTDATA");
            ASSERT_NE(at, std::string::npos);
            text.erase(at, text.find('\n', at) + 1 - at);
            std::ofstream(d.dir / "norvak1.cmf", std::ios::binary) << text << "file OUTDATA = link.cmf ;\n";
        }
        add_to_command_file(d, cmf_lines);
        if (!c.words.empty() && c.words[0] == "-sti")
            std::ofstream(d.dir / "xs.sti", std::ios::binary) << "CMF\nnorvak1.cmf\n";
        const std::string before = c.kept.empty() ? "" : e2e::slurp(d.dir / c.kept);
        const run_result r = c.words.empty() ? d.run_cmf() : d.run(c.words);
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.out;
        // The auxiliary files are named by the program's own folder.
        std::string second = c.second_line;
        if (const std::size_t at = second.find("<dir>"); at != std::string::npos)
            second.replace(at, 5, d.dir.string());
        for (const std::string& t : {c.first_line, second, clash_advice, clash_error})
            EXPECT_TRUE(has(r, t)) << c.what << ": " << t << "\n" << r.out;
        if (!c.kept.empty()) {
            EXPECT_EQ(e2e::slurp(d.dir / c.kept), before) << c.what;
        }
        EXPECT_FALSE(fs::exists(d.dir / "norvak1-out.har")) << c.what;
    }
}

// A run that stops after set-up has made its new files keeps yesterday's output as it was: the
// new one stays under its temporary name, which the notice names, and no empty work file stays.
TEST(e2e_run_files, ARunThatStopsKeepsTheEarlierOutput) {
    std::string bad_input;  // a mapping out of range, found after set-up
    {
        const model_dir bad = norvak1_inputs({"--variant", "map-range"});
        ASSERT_EQ(bad.writer_result.code, 0) << bad.writer_result.out;
        bad_input = e2e::slurp(bad.dir / "norvak1-in.har");
    }
    const model_dir d = norvak1_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result good = d.run_cmf();
    ASSERT_EQ(good.code, 0) << good.out;
    EXPECT_TRUE(files_with(d, "-new-").empty());
    const std::string earlier = e2e::slurp(d.dir / "norvak1-out.har");
    ASSERT_FALSE(earlier.empty());

    std::ofstream(d.dir / "norvak1-in.har", std::ios::binary | std::ios::trunc) << bad_input;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, "E-Set mapping goes out of range")) << r.out;
    EXPECT_EQ(e2e::slurp(d.dir / "norvak1-out.har"), earlier);
    const std::vector<std::string> kept = files_with(d, "norvak1-out-new-");
    ASSERT_EQ(kept.size(), 1u) << r.out;
    EXPECT_TRUE(has(r, " (%%Information. Retained (possibly incomplete) file\n   '" + kept[0] + "'.)")) << r.out;
    EXPECT_TRUE(files_with(d, ".rdt").empty()) << r.out;
    EXPECT_TRUE(files_with(d, "-assert-arith-fail").empty()) << r.out;
}

// A run that goes well replaces the earlier output and leaves no temporary file.
TEST(e2e_run_files, ARunThatGoesWellReplacesTheEarlierOutput) {
    const model_dir d = norvak1_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    add_to_command_file(d, "xdisplay WGT2 ;\n");
    std::ofstream(d.dir / "norvak1-out.har", std::ios::binary) << "yesterday";
    std::ofstream(d.dir / "norvak1.dis", std::ios::binary) << "yesterday";
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(e2e::slurp(d.dir / "norvak1-out.har"), "yesterday");
    EXPECT_NE(e2e::slurp(d.dir / "norvak1.dis").find("WGT2"), std::string::npos);
    EXPECT_TRUE(files_with(d, "-new-").empty());
    EXPECT_TRUE(has(r, "(Display file is 'norvak1.dis'.)")) << r.out;
}

}  // namespace
