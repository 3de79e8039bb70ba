// norvak1 run as a whole program on inputs from the model input writer: its own command-line
// options and their errors, damaged auxiliary files, and the sum of the generated formula body.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "programs/formula_bodies.hpp"
#include "programs/model_identity.hpp"
#include "files/unit_pool.hpp"
#include "runfiles/mslave.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

using e2e::model_dir;
using e2e::run_result;

// The search is an exact, case-sensitive substring match over the whole output, so an expected
// text that contains line breaks must match them too.
bool has(const run_result& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

// Tables whose every row is a whole run: the sanitizer build runs every other row.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t sampled_rows = 2;
#else
// This is the step of the table loops: 1 runs all rows, while 2 takes rows 0, 2, 4 and so on, so a
// row's position in its table decides whether the sanitizer build runs it. The servant test also
// reads a value above 1 as the sign of that build.
constexpr std::size_t sampled_rows = 1;
#endif

// The three sizes are the rows of WGT2, its columns and the number of mapped entries, so the
// default is a 4 by 3 result from 20 entries. The writer's exit code is not checked here; it stays
// in writer_result for the caller.
model_dir norvak1_inputs(const std::vector<std::string>& writer_args = {"--sizes", "4,3,20"}) {
    return model_dir("norvak1", writer_args, NORVAK1_PROGRAM, MAKE_MODEL_INPUTS);
}

// ---- the sum over the mapped entries --------------------------------------------------------

// WGT2 as the formula states it: cell by cell, the double sum over k in increasing order.
std::vector<float> by_definition(std::int64_t n1, std::int64_t n2, const std::vector<std::int32_t>& m1,
                                 const std::vector<std::int32_t>& m2, const std::vector<float>& c3) {
    std::vector<float> w(static_cast<std::size_t>(n1 * n2));
    // Both loops count from 1 because the mapping values are element numbers starting at 1.
    for (std::int64_t i = 1; i <= n2; ++i)
        for (std::int64_t j = 1; j <= n1; ++j) {
            double s = 0.0;
            // The order of k matters: floating-point addition is not associative, and the result
            // is compared bit for bit.
            for (std::size_t k = 0; k < c3.size(); ++k)
                if (m1[k] == j && m2[k] == i) s += static_cast<double>(c3[k]);
            // Cells are stored with the first index running fastest: with n1 = 4, cell (2,3) goes
            // to 1 + 2 * 4 = 9. The sum is rounded to float once, after the last entry, not after
            // each addition.
            w[static_cast<std::size_t>((j - 1) + (i - 1) * n1)] = static_cast<float>(s);
        }
    return w;
}

TEST(e2e_norvak1, SumEqualsTheCellByCellDefinitionBitForBit) {
    struct data_case {
        const char* what;
        std::int64_t n1, n2;
        std::vector<std::int32_t> m1, m2;
        std::vector<float> c3;
    };
    // Worked results: the duplicate pairs give 1.5 + 2.25 + 1e-8, which rounds to 3.75f, in the
    // first cell and -4 in the second. All five outside entries miss a set, the fourth through its
    // second mapping (3 of 2), so four zeros remain. In the one-cell case the 1 is lost beside
    // 1e30 even in double, so the answer is 0 and not 1; a more accurate summation would fail
    // here.
    const std::vector<data_case> cases{
        {"no entries", 2, 2, {}, {}, {}},
        {"duplicate pairs add up", 2, 1, {1, 1, 2, 1}, {1, 1, 1, 1}, {1.5f, 2.25f, -4.0f, 1e-8f}},
        {"values outside the sets add nothing", 2, 2, {0, 3, -7, 1, 2147483647}, {1, 1, 1, 3, 2},
         {100.0f, 200.0f, 300.0f, 400.0f, 500.0f}},
        {"one cell", 1, 1, {1, 1, 1}, {1, 1, 1}, {1e30f, 1.0f, -1e30f}},
        {"rounding of a long sum", 3, 2, {}, {}, {}},
    };
    for (const data_case& c0 : cases) {
        // The table is const, so the row is copied before the long case fills in its entries.
        data_case c = c0;
        if (std::string(c.what) == "rounding of a long sum") {
            // The fixed seed repeats the same entries from run to run. The remainders plus 1 stay
            // within 1..3 and 1..2, the sizes of this case, so all 5000 entries count, about 830
            // to a cell.
            std::mt19937 gen(7);
            std::uniform_real_distribution<float> v(-1000.0f, 1000.0f);
            for (int k = 0; k < 5000; ++k) {
                c.m1.push_back(1 + static_cast<std::int32_t>(gen() % 3));
                c.m2.push_back(1 + static_cast<std::int32_t>(gen() % 2));
                c.c3.push_back(v(gen) * 1.0001f);
            }
        }
        // Filling with -1 exposes a cell the function leaves unwritten. This matters most with no
        // entries, where zeros must still be stored.
        std::vector<float> got(static_cast<std::size_t>(c.n1 * c.n2), -1.0f);
        ASSERT_TRUE(model_program::sum_by_mapping(c.n1, c.n2, static_cast<std::int64_t>(c.c3.size()), c.m1.data(),
                                                  c.m2.data(), c.c3.data(), got.data()));
        const std::vector<float> want = by_definition(c.n1, c.n2, c.m1, c.m2, c.c3);
        ASSERT_EQ(got.size(), want.size());
        // Comparing bytes allows no tolerance: a difference in the last bit, or a zero of the
        // other sign, fails.
        EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0) << c.what;
    }
}

// ---- whole data runs ------------------------------------------------------------------------

// WGT2 as norvak1 wrote it, compared bit for bit with the sums the writer expects.
void expect_expected_sums(const model_dir& d, const std::string& output, std::int32_t n1, std::int32_t n2,
                          const std::string& what) {
    // The result files are read inside the test process, so the library reader is started before
    // the first read.
    e2e::start_library_reader();
    std::vector<float> got, want;
    std::string error;
    // A fatal assertion in a helper returns from the helper alone. The calling test goes on with
    // its next statement, though it is marked as failed.
    ASSERT_TRUE(model_inputs::read_result((d.dir / output).string(), "WGT2", n1, n2, got, error)) << what << ": " << error;
    ASSERT_TRUE(model_inputs::read_expected((d.dir / "norvak1-wgt2.expected").string(), want, error)) << error;
    EXPECT_TRUE(model_inputs::same_bits(got, want)) << what;
}

TEST(e2e_norvak1, DataRunWritesTheSumsOfTheMappedEntries) {
    struct size_case {
        const char* what;
        std::vector<std::string> writer_args;
        std::int32_t n1, n2;
    };
    // n1 and n2 must repeat the first two numbers of "--sizes", since they give the shape in which
    // WGT2 is read back. Twelve entries over 2 cells make repeated pairs certain. The sanitizer
    // build recognises the large run by n1 = 3, so a new row with that n1 would be left out there
    // too.
    const std::vector<size_case> cases{
        {"random values", {"--sizes", "4,3,20"}, 4, 3},
        {"set 3 empty", {"--sizes", "4,3,0"}, 4, 3},
        {"set 3 of one element", {"--sizes", "4,3,1"}, 4, 3},
        {"duplicate pairs", {"--sizes", "2,1,12", "--seed", "5"}, 2, 1},
        {"set 3 beyond the old fixed arrays", {"--sizes", "3,2,1500000", "--set3-names", "no"}, 3, 2},
    };
    for (const size_case& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer build leaves out the one large run.
        if (c.n1 == 3) continue;
#endif
        const model_dir d = norvak1_inputs(c.writer_args);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 0) << c.what << "\n" << r.out;
        // Both headings are required, which shows that the run went through the preliminary pass
        // and then reached the statements that compute and write WGT2.
        for (const char* heading : {"--->  Beginning the preliminary pass (aimed at sets and subsets).",
                                    "--->  Beginning the reads, formulas (etc)."})
            EXPECT_TRUE(has(r, heading)) << c.what << ": " << heading << "\n" << r.out;
        expect_expected_sums(d, "norvak1-out.har", c.n1, c.n2, c.what);
    }
}

// Both data files as text data files: the three arrays read in order from norvak1-in.txt, WGT2
// written as a table to norvak1-out.txt.
TEST(e2e_norvak1_textdata, InputsAndResultAsTextDataFiles) {
    struct value_case {
        const char* what;
        std::vector<std::string> writer_args;
    };
    // "--sizes" has to stay the first option of each row, because the check at the end of the loop
    // takes the shape from the second word.
    const std::vector<value_case> cases{
        {"exact values", {"--sizes", "4,3,20", "--values", "exact", "--variant", "text-data"}},
        {"random values as the text gives them", {"--sizes", "5,2,300", "--seed", "3", "--variant", "text-data"}},
    };
    for (const value_case& c : cases) {
        const model_dir d = norvak1_inputs(c.writer_args);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        // With no binary input file in the directory, the run can take its three arrays from the
        // text file alone.
        EXPECT_FALSE(std::filesystem::exists(d.dir / "norvak1-in.har"));
        const std::string input = e2e::slurp(d.dir / "norvak1-in.txt");
        for (const char* line : {"integer  header \"MAP1\"", "integer  header \"MAP2\"", "real  header \"CTHR\""})
            EXPECT_NE(input.find(line), std::string::npos) << c.what << ": " << line << "\n" << input;
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << c.what << "\n" << r.out;
        EXPECT_FALSE(std::filesystem::exists(d.dir / "norvak1-out.har"));
        const std::vector<std::string>& sizes = c.writer_args;
        // The sizes are picked out as single characters: "4,3,20" gives '4' - '0' = 4 at position
        // 0 and 3 at position 2. Both must therefore have one digit; "12,3,20" would give 1 and,
        // from the comma, -4.
        expect_expected_sums(d, "norvak1-out.txt", sizes[1][0] - '0', sizes[1][2] - '0', c.what);
    }
}

TEST(e2e_norvak1, CommandLineParameterNamesTheOutputInANewCommandFile) {
    const model_dir d = norvak1_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    // The name of the output depends on the parameter: <p1> stands where the value of -p1 is to be
    // put in.
    const std::string cmf = "file INDATA = norvak1-in.har ;\nfile OUTDATA = <p1>.har ;\n";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program starts. Binary mode keeps the line ends as written, as the
    // byte-for-byte comparisons below need.
    std::ofstream(d.dir / "run.cmf", std::ios::binary) << cmf;
    const run_result r = d.run({"-cmf", "run.cmf", "-p1=renamed", "-newcmf=run2"});
    EXPECT_EQ(r.code, 0) << r.out;
    // The new Command file holds the text after substitution, while the one that was read keeps
    // its <p1>.
    EXPECT_EQ(e2e::slurp(d.dir / "run2.cmf"), "file INDATA = norvak1-in.har ;\nfile OUTDATA = renamed.har ;\n");
    EXPECT_EQ(e2e::slurp(d.dir / "run.cmf"), cmf);
    // No file under the usual output name may appear, so the sums checked next can have come only
    // from the renamed file.
    EXPECT_FALSE(std::filesystem::exists(d.dir / "norvak1-out.har"));
    expect_expected_sums(d, "renamed.har", 4, 3, "-p1=renamed");
}

TEST(e2e_norvak1, CoefficientValuesFileHoldsEveryCoefficient) {
    const model_dir d = norvak1_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    // Appending keeps the statements the writer put in the Command file and adds one more.
    std::ofstream(d.dir / "norvak1.cmf", std::ios::app) << "CVL file = values.cvl ;\n";
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r, "(Writing the Coefficient Values (CVL) file.)")) << r.out;
    e2e::start_library_reader();
    const std::string cvl = (d.dir / "values.cvl").string();
    model_inputs::model_data data;
    std::string error;
    ASSERT_TRUE(model_inputs::read_data((d.dir / "norvak1-in.har").string(), data, error)) << error;
    std::vector<float> c3, wgt2, want;
    // Coefficients are stored under four-digit headers: "0003" holds C3 with its 20 entries as one
    // column, and "0004" holds WGT2 as 4 by 3. C3 is compared with the input data, WGT2 with the
    // writer's expected sums.
    ASSERT_TRUE(model_inputs::read_result(cvl, "0003", 20, 1, c3, error)) << error;
    EXPECT_TRUE(model_inputs::same_bits(c3, data.c3));
    // WGT2, which no statement reads after its WRITE, is there too.
    ASSERT_TRUE(model_inputs::read_result(cvl, "0004", 4, 3, wgt2, error)) << error;
    ASSERT_TRUE(model_inputs::read_expected((d.dir / "norvak1-wgt2.expected").string(), want, error)) << error;
    EXPECT_TRUE(model_inputs::same_bits(wgt2, want));
}

// ---- the program's own options --------------------------------------------------------------

TEST(e2e_norvak1, OptionErrorsStopWithTheirTextAndExitCode) {
    const model_dir d = norvak1_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    struct option_case {
        std::vector<std::string> words;
        std::vector<std::string> texts;
        int code;
    };
    // Some rows mark the edge of what is accepted: -deb=401 is out of range while the last row's
    // -deb=400 is taken, and -p1 is known as a parameter while -p12 is an unknown option. In the
    // last two rows the first texts are notes of options already accepted; the run stops only at
    // the stray word, or at the pair -tr and -m28 that cannot go together.
    const std::vector<option_case> cases{
        {{"-si=abc"}, {"E-si string not a positive integer"}, 1},
        {{"-SHM"}, {"E-Unexpected option on command line: SHM"}, 1},
        {{"-p1"},
         {"%% Expecting \"=\" when using command-line parameters, for example -p1=10.5.",
          "E-Expecting \"=\" when using command-line parameters"},
         1},
        {{"-p12=3"}, {"E-Unexpected option on command line: p12"}, 1},
        {{"-deb=401"}, {"E-\"-deb=\" value out of range"}, 1},
        {{"-csiflud=1,2,3"}, {"E-Expect two integers after \"-csiflud=\""}, 1},
        {{"-aaflsib=2"}, {"E-Unexpected AAFLSI word:aaflsib"}, 1},
        {{"-servant4=dir"}, {"E-Unexpected -servantx on command line"}, 1},
        {{"-servant1"}, {"E-Expect \"=\" after -servantx on command line"}, 1},
        {{"-servant2=no_such_dir"}, {"E-Could not open Servant Running file"}, 1},
        {{"-minvf=abc", "stray"}, {" [Set MinVFaceInt=-1 on command line]", "E-Found unknown options on command line"}, 1},
        {{"-deb=400", "-csiflud=2,3", "-tr", "-m28"},
         {"[DEBG(400) set (from command line)]", " [CSIFLUD set to KSINT=2, KMSTSL=3 (command line)]",
          "[Will LU decompose transpose (command line)]", "[Will use MA28 (command line)]",
          "E-Cannot LU decomp tranpose if using MA28"},
         1},
    };
    // One set of inputs serves all rows, since each run is expected to stop with an error. With a
    // step of 2 the row at index 11, the combination of options, is not among those run.
    for (std::size_t row = 0; row < cases.size(); row += sampled_rows) {
        const option_case& c = cases[row];
        const run_result r = d.run_cmf(c.words);
        EXPECT_EQ(r.code, c.code) << c.words[0] << "\n" << r.out;
        for (const std::string& t : c.texts) EXPECT_TRUE(has(r, t)) << c.words[0] << ": " << t << "\n" << r.out;
    }
}

// A servant whose work directory holds no job: it says it runs, and its error reaches the master.
TEST(e2e_norvak1, ServantWithAnEmptyDirectoryTellsItsMaster) {
    const model_dir d = norvak1_inputs();
    const std::filesystem::path wd = d.dir / "wd";
    // The directory has to exist beforehand: without one the servant stops earlier, unable to open
    // its Running file, as the option table shows for no_such_dir.
    std::filesystem::create_directories(wd);
    const run_result r = d.run({"-servant1=wd"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, " [Servant Running file created ")) << r.out;
    // The servant leaves two files: one says it has started, the other carries its error text to
    // the master. If either is missing, the read fails and the line does not hold the expected
    // words.
    std::ifstream running(wd / "servant-running.ms0"), stop(wd / "master-stop");
    std::string line;
    std::getline(running, line);
    EXPECT_EQ(line, "Running");
    std::getline(stop, line);
    EXPECT_EQ(line, "E-Unable to open Command file") << r.out;
}

// A servant's work directory as its master's launcher leaves it: the job file, the set and SLC
// files (the CVL file of an earlier run holds the same set headers), the Command file and the
// auxiliary files under the servant's names.
void fill_servant_directory(const model_dir& d, const std::filesystem::path& wd) {
    namespace fs = std::filesystem;
    // This needs a finished master run whose Command file asked for values.cvl, because that file
    // is copied here. The directory must be new or empty of these names: copy_file throws when its
    // target exists.
    fs::create_directories(wd);
    for (const char* to : {"servant-set.ms0", "servant-slc.ms0"}) fs::copy_file(d.dir / "values.cvl", wd / to);
    fs::copy_file(d.dir / "norvak1.cmf", wd / "servant-cmf.cmf");
    fs::copy_file(d.dir / "norvak1.axs", wd / "servant-xs.axs");
    fs::copy_file(d.dir / "norvak1.axt", wd / "servant-xt.axt");
    e2e::start_library_reader();
    std::string e;
    std::int32_t u = 0;
    vtunit("begin", u, e);
    vtbas1_variables::cmdfil = "norvak1.cmf";
    // The job file's name and the Command file's name are passed through globals of the test
    // process, so both are set before the write. Element 0 belongs to servant 1, the number given
    // to the call. The ".ms0" names stay the same whatever number the servant is later started
    // with.
    mslave::slavejobinfofile[0] = (wd / "servant-job.ms0").string();
    mslave_methods::write_servant_job_file(1, mslave_methods::servant_job{}, e);
}

// Servants of a data-processing run (one calculation): each reads its job and set files instead
// of running the statements of the preliminary pass, has no calculation of its own to do and ends
// in the orderly way (its finished file, no results, no master-stop file); a servant told to stop
// ends at once. Its master's data files are left alone.
TEST(e2e_norvak1, ServantsTakeTheirWorkFromTheirMastersFiles) {
    namespace fs = std::filesystem;
    const model_dir d = norvak1_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    std::ofstream(d.dir / "norvak1.cmf", std::ios::app) << "CVL file = values.cvl ;\n";
    // The master's run comes first because it makes both values.cvl, which the servants'
    // directories are filled from, and the output file whose contents are kept for comparison.
    const run_result first = d.run_cmf();
    ASSERT_EQ(first.code, 0) << first.out;
    const std::string out_before = e2e::slurp(d.dir / "norvak1-out.har");
    struct servant_case {
        const char* option;
        const char* wd;
        bool stop_file;
        const char* text;
    };
    for (const servant_case& c :
         {servant_case{"-servant2=wd2", "wd2", false, "--->  Beginning the preliminary pass (aimed at sets and subsets)."},
          servant_case{"-servant3=wd3", "wd3", true,
                       "[Servant running KMSTSL=3 has been told to stop by the master program.]"}}) {
        fill_servant_directory(d, d.dir / c.wd);
        // The stop file must be there before the servant starts, as nothing is added to the
        // directory while it runs.
        if (c.stop_file) std::ofstream(d.dir / c.wd / "servant-stop") << "slave-stop\n";
        const run_result r = d.run({c.option});
        EXPECT_EQ(r.code, 0) << c.option << "\n" << r.out;
        EXPECT_TRUE(has(r, c.text)) << c.option << "\n" << r.out;
        // Neither servant may reach the reads and formulas: those belong to the master, and
        // running them here could overwrite its output file.
        EXPECT_FALSE(has(r, "--->  Beginning the reads, formulas (etc).")) << c.option << "\n" << r.out;
        std::ifstream finished(d.dir / c.wd / "servant-finished.ms0");
        std::string line;
        std::getline(finished, line);
        EXPECT_EQ(line, "Finished") << c.option << "\n" << r.out;
        EXPECT_FALSE(fs::exists(d.dir / c.wd / "servant-output")) << c.option;
        EXPECT_FALSE(fs::exists(d.dir / c.wd / "master-stop")) << c.option;
        EXPECT_FALSE(fs::exists(d.dir / c.wd / "servant-stop")) << c.option;  // consumed
        EXPECT_EQ(e2e::slurp(d.dir / "norvak1-out.har"), out_before) << c.option;
    }
    // Without its set file the servant stops and says why to its master (one whole run less in
    // the sanitizer build).
    if (sampled_rows > 1) return;
    // A further directory is used because the earlier ones already hold files that copy_file would
    // refuse to replace. The number in the option need not match the directory's name.
    fill_servant_directory(d, d.dir / "wd4");
    fs::remove(d.dir / "wd4" / "servant-set.ms0");
    const run_result r = d.run({"-servant2=wd4"});
    EXPECT_EQ(r.code, 1) << r.out;
    std::ifstream stop(d.dir / "wd4" / "master-stop");
    std::string line;
    std::getline(stop, line);
    EXPECT_EQ(line, "E-Unable to open Slave Set file") << r.out;
}

TEST(e2e_norvak1, WithoutACommandFileTheOptionsScreenChooses) {
    const model_dir d = norvak1_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result with_word = d.run({"-si=2"});
    EXPECT_EQ(with_word.code, 1);
    EXPECT_TRUE(has(with_word, "E-Options on command line allowed only if also have \"-cmf\"")) << with_word.out;
    // Nothing to read at the options screen: the run ends, never loops.
    const run_result bare = d.run({});
    // Only a non-zero code is asked for here; the prompt in the output shows that the program got
    // as far as the options screen.
    EXPECT_NE(bare.code, 0) << bare.out;
    EXPECT_TRUE(has(bare, "Your selection >")) << bare.out;
    // From a Stored-input file: CMF and the command file's name, or an empty line and the names of
    // the data files; each writes the -cmf run's WGT2.
    struct sti_case {
        const char* what;
        std::string answers;
        int code;
    };
    // Each answer is one line of the Stored-input file. "cmf" is followed by the Command file's
    // name; an empty first line leaves the options as they are, and the next two lines name the
    // input and the output file in that order.
    const std::vector<sti_case> cases{
        {"cmf typed", "cmf\nnorvak1.cmf\n", 0},
        {"data files named", "\nnorvak1-in.har\nnorvak1-out.har\n", 0},
        {"nsc", "nsc\n", 1},
    };
    for (const sti_case& c : cases) {
        // The output of the previous row is removed, so that the sums read below must come from
        // this row's run.
        std::filesystem::remove(d.dir / "norvak1-out.har");
        std::ofstream(d.dir / "run.sti", std::ios::binary) << c.answers;
        const run_result r = d.run({"-sti", "run.sti"});
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.out;
        EXPECT_TRUE(has(r, "KELDO-GENERATED PROGRAM OPTIONS")) << c.what;
        if (c.code == 0) expect_expected_sums(d, "norvak1-out.har", 4, 3, c.what);
        else EXPECT_TRUE(has(r, "E-Options NSC/NSE no longer available")) << r.out;
    }
}

// ---- damaged auxiliary files ----------------------------------------------------------------

TEST(e2e_norvak1, AuxiliaryFilesFromAnotherRunAreRefused) {
    struct variant_case {
        const char* variant;  // empty: the input data file is removed
        std::vector<std::string> texts;
    };
    const std::vector<variant_case> cases{
        {"stale-stamp", {"E-PG date problem"}},
        {"xsvn61", {"E-Incompatible Auxiliary files"}},
        {"missing-header=CSRC", {"There is no header 'CSRC' on the file.", "E-HEADER NOT FOUND"}},
        {"map-range", {"E-Set mapping goes out of range"}},
        {"", {"%% UNABLE TO OPEN FILE 'norvak1-in.har'.", "E-File not opened"}},
    };
    // With a step of 2 the rows run are the stale stamp, the missing header and the removed input
    // file.
    for (std::size_t row = 0; row < cases.size(); row += sampled_rows) {
        const variant_case& c = cases[row];
        std::vector<std::string> args{"--sizes", "4,3,20"};
        if (*c.variant != '\0') args.insert(args.end(), {"--variant", c.variant});
        const model_dir d = norvak1_inputs(args);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        // The input file is removed only after the writer has succeeded, so the auxiliary files
        // are sound and the fault lies in the data file alone.
        if (*c.variant == '\0') std::filesystem::remove(d.dir / "norvak1-in.har");
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << c.variant << "\n" << r.out;
        for (const std::string& t : c.texts) EXPECT_TRUE(has(r, t)) << c.variant << ": " << t << "\n" << r.out;
    }
}

// A statement file cut inside its counts stops on its own end of file; sets that share fixed
// element names stop where the names are read, as a damaged table file.
TEST(e2e_norvak1, DamagedAuxiliaryFilesStopAtTheirFault) {
    struct variant_case {
        const char* variant;
        std::vector<std::string> lines;
    };
    // Texts with line breaks must appear in the output without a gap. The unit number's line is
    // cut off before the number, so the test does not depend on which unit was in use.
    const std::vector<variant_case> cases{
        {"axs-cut",
         {"   **STOP since end of file reached during", "     a read statement from unit number ",
          "norvak1.axs\n", " (ERROR RETURN FROM ROUTINE:KXRAXS)\n (E--END OF FILE DURING READ)\n"}},
        {"elad-overlap",
         {"  %% Header 'ELAD' of the Auxiliary Table file gives sets 1 and 2\n"
          "    the same position 4 in the list of fixed element names.\n",
          " (ERROR RETURN FROM ROUTINE:KXRFE)\n (E-Sets overlap in the Auxiliary Table file)\n"}},
    };
    for (const variant_case& c : cases) {
        const model_dir d = norvak1_inputs({"--sizes", "4,3,20", "--variant", c.variant});
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << c.variant << "\n" << r.out;
        for (const std::string& t : c.lines) EXPECT_TRUE(has(r, t)) << c.variant << ": " << t << "\n" << r.out;
        // Damage to a file has to be reported as such, and not surface as an internal error of the
        // program.
        EXPECT_FALSE(has(r, "internal program error")) << r.out;
    }
}

}  // namespace

// ---- the arithmetic error report and the time of each formula -------------------------------

namespace {

TEST(e2e_arith, AnOverflowInTheSumGivesTheStatementsReport) {
    const model_dir d = norvak1_inputs({"--sizes", "4,3,20", "--values", "exact", "--variant", "overflow"});
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    // the report, its pieces in order
    std::size_t at = 0;
    // The saved headers end at "0003": they are the formula's inputs, while WGT2, which would be
    // "0004", is the coefficient whose formula failed.
    for (const char* piece :
         {"     Arithmetic error report\n     -----------------------", "  %% Have encountered the following arithmetic problem(s)\n    arithmetic overflow",
          "    This occurred doing formula for coefficient \"WGT2\",\n     at line 17 in the KDL file.",
          "     Expression being evaluated is:\n  \n"
          "       (ALL,j,ROW) (ALL,i,COL) WGT2(j,i) = SUM(k,ENTRY: MAP1(k) EQ j  AND\n  \n"
          "       MAP2(k) EQ i  , C3(k))\n",
          "  [Have written Coefficient values to headers \"0001\" to \"0003\"\n   of file \"norvak1-assert-arith-fail.har\".]",
          "     End of arithmetic error report", " (E-Arithmetic error)"}) {
        // Searching on from the last match makes the order of the pieces part of the check. The
        // assertion that follows must be fatal, since a failed search leaves no position to go on
        // from.
        const std::size_t f = r.out.find(piece, at);
        ASSERT_NE(f, std::string::npos) << piece << "\n" << r.out;
        at = f;
    }
    // the assertion-failure file holds the formula's inputs
    e2e::start_library_reader();
    model_inputs::model_data data;
    std::string error;
    ASSERT_TRUE(model_inputs::read_data((d.dir / "norvak1-in.har").string(), data, error)) << error;
    std::vector<float> c3;
    ASSERT_TRUE(model_inputs::read_result((d.dir / "norvak1-assert-arith-fail.har").string(), "0003", 20, 1, c3, error))
        << error;
    EXPECT_TRUE(model_inputs::same_bits(c3, data.c3));
    // 3e38 still fits in a float, whose largest value is about 3.4e38, so the input itself is
    // valid. Two such values in one cell make 6e38, which a double holds but a float cannot.
    EXPECT_EQ(c3[0], 3e38f);
}

TEST(e2e_arith, EachFormulasTimeAndTheLongestTimes) {
    const model_dir d = norvak1_inputs({"--sizes", "4,3,20", "--values", "exact"});
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    std::ofstream(d.dir / "norvak1.cmf", std::ios::app) << "CPU = each-action ;\nEAA = yes ;\n";
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << r.out;
    // Times differ from run to run, so the number is left out and the texts on either side of it
    // are searched for separately.
    const std::size_t line = r.out.find("  [CPU ");
    ASSERT_NE(line, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" sec. Formula for \"WGT2\" at line number 17.]"), std::string::npos) << r.out;
    const std::size_t head = r.out.find(" Longest 2 Formula CPU times follow.\n");
    ASSERT_NE(head, std::string::npos) << r.out;
    // The search starts at the heading, so the closing line has to come after it.
    EXPECT_NE(r.out.find(" End of report of longest 2 CPU times.", head), std::string::npos) << r.out;
}

}  // namespace
