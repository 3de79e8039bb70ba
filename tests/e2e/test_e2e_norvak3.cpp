// norvak3 run as a whole program on inputs from the model input writer: the LOOP over set 3 that
// adds each entry into its cell, its progress lines, and damaged inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/e2e_harness.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

using e2e::model_dir;
using e2e::run_result;

bool has(const run_result& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

// Counts matches that do not overlap, since each search resumes after the previous match: "aa"
// occurs once in "aaa". The text sought must not be empty, or the search would never advance.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

model_dir norvak3_inputs(const std::vector<std::string>& writer_args) {
    return model_dir("norvak3", writer_args, NORVAK3_PROGRAM, MAKE_MODEL_INPUTS);
}

// Reads header WGT2 from the output file of the given model as an n1 by n2 array. A failed read is
// recorded with EXPECT_TRUE, because the ASSERT macros return without a value and cannot be used
// in a function that returns one. The caller then goes on with whatever was read.
std::vector<float> result_of(const model_dir& d, const std::string& model, std::int32_t n1, std::int32_t n2) {
    e2e::start_library_reader();
    std::vector<float> got;
    std::string error;
    EXPECT_TRUE(model_inputs::read_result((d.dir / (model + "-out.har")).string(), "WGT2", n1, n2, got, error))
        << error;
    return got;
}

// Takes the expected values from a separate file in the scratch directory, so the comparison does
// not depend on the program's own output. As in result_of, a failed read marks the test as failed
// but does not end it.
std::vector<float> expected_of(const model_dir& d, const std::string& model) {
    std::vector<float> want;
    std::string error;
    EXPECT_TRUE(model_inputs::read_expected((d.dir / (model + "-wgt2.expected")).string(), want, error)) << error;
    return want;
}

// WGT2 as the loop computes it: each entry added in single precision, k increasing.
std::vector<float> single_precision_sums(const model_inputs::model_data& data, std::int32_t n1, std::int32_t n2) {
    // Cells that no entry maps to keep this zero. The sizes are widened before they are
    // multiplied, so the product is not formed in 32 bits.
    std::vector<float> w(static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2), 0.0f);
    for (std::size_t k = 0; k < data.c3.size(); ++k) {
        const std::int32_t j = data.map1[k], i = data.map2[k];
        // The mappings count from 1. An entry that points outside the table is left out, which
        // keeps the index below within bounds.
        if (j < 1 || j > n1 || i < 1 || i > n2) continue;
        // The first index runs fastest: with n1 = 3, the cell j = 2, i = 2 is at 1 + 1 * 3 = 4.
        // Each sum is rounded to float before the next entry is added, so the order of k can
        // change the last bits.
        w[static_cast<std::size_t>((j - 1) + (i - 1) * n1)] += data.c3[k];
    }
    return w;
}

// A set 3 beyond the old fixed arrays; the sanitizer build leaves out this one large run.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool large_runs = false;
#else
// The flag is stored in the size table as a field, so the large case compiles in both builds and
// is skipped at run time.
constexpr bool large_runs = true;
#endif

std::vector<std::string> exact(const std::string& sizes) {
    return {"--sizes", sizes, "--values", "exact", "--set3-names", "no"};
}

TEST(e2e_norvak3, ExactValuesGiveNorvak1sSumsBitForBit) {
    // One scratch directory per test: norvak3 runs first, then norvak1 on the same sizes.
    std::vector<float> got;
    {
        // The inner block ends the life of d3 before d1 is made; only the values in got are
        // carried over to the comparison with norvak1.
        const model_dir d3 = norvak3_inputs(exact("4,3,20"));
        ASSERT_EQ(d3.writer_result.code, 0) << d3.writer_result.out;
        const run_result r3 = d3.run_cmf();
        EXPECT_EQ(r3.code, 0) << r3.out;
        got = result_of(d3, "norvak3", 4, 3);
        EXPECT_TRUE(model_inputs::same_bits(got, expected_of(d3, "norvak3")));
    }
    const model_dir d1("norvak1", exact("4,3,20"), NORVAK1_PROGRAM, MAKE_MODEL_INPUTS);
    ASSERT_EQ(d1.writer_result.code, 0) << d1.writer_result.out;
    const run_result r1 = d1.run_cmf();
    EXPECT_EQ(r1.code, 0) << r1.out;
    EXPECT_TRUE(model_inputs::same_bits(got, result_of(d1, "norvak1", 4, 3)));
}

TEST(e2e_norvak3, SetThreeOfAnySize) {
    struct size_case {
        const char* what;
        std::string sizes;
        std::int32_t n1, n2;
        bool run;
    };
    // The sizes cover a loop that has nothing to add, one that runs a single time, and one with
    // 1,500,000 repetitions.
    for (const size_case& c : {size_case{"set 3 empty", "4,3,0", 4, 3, true},
                               size_case{"set 3 of one element", "4,3,1", 4, 3, true},
                               size_case{"set 3 of 1,500,000", "3,2,1500000", 3, 2, large_runs}}) {
        if (!c.run) continue;
        const model_dir d = norvak3_inputs(exact(c.sizes));
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 0) << c.what << "\n" << r.out;
        EXPECT_TRUE(model_inputs::same_bits(result_of(d, "norvak3", c.n1, c.n2), expected_of(d, "norvak3")))
            << c.what;
    }
}

TEST(e2e_norvak3, RandomValuesAddInSinglePrecisionInIncreasingK) {
    // The fixed seed repeats the same entries on every run. With 400 entries spread over 6 cells,
    // many additions meet in one cell, so a different order or a wider accumulator could show up
    // in the bits.
    const model_dir d = norvak3_inputs({"--sizes", "3,2,400", "--seed", "11"});
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << r.out;
    e2e::start_library_reader();
    model_inputs::model_data data;
    std::string error;
    // The reference sums are computed from the same input file the program has read, not from the
    // file of expected values.
    ASSERT_TRUE(model_inputs::read_data((d.dir / "norvak3-in.har").string(), data, error)) << error;
    ASSERT_EQ(data.c3.size(), 400u);
    EXPECT_TRUE(model_inputs::same_bits(result_of(d, "norvak3", 3, 2), single_precision_sums(data, 3, 2)));
}

TEST(e2e_norvak3, EchoAllActivityShowsTheLoopOnce) {
    const model_dir d = norvak3_inputs({"--sizes", "4,3,20", "--values", "exact"});
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    std::ofstream(d.dir / "norvak3.cmf", std::ios::app) << "EAA = yes ;\n";
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << r.out;
    // If the heading is missing, find returns npos, and substr would throw on it. Clamping to the
    // length gives an empty string instead, and the counts below then fail with the full output
    // shown.
    const std::string pass1 = r.out.substr(std::min(r.out.find("Beginning the reads, formulas"), r.out.size()));
    // Set 3 has 20 elements, yet the start and end lines may appear only once, not once per
    // repetition.
    EXPECT_EQ(count(pass1, "Starting Loop:\"SUMENTRIES\""), 1u) << r.out;
    EXPECT_EQ(count(pass1, "End of Loop:\"SUMENTRIES\""), 1u) << r.out;
    // FORMULA 13 before the loop, then the body on its first repetition only.
    EXPECT_EQ(count(pass1, " Formula for 'WGT2'"), 2u) << r.out;
    // The last formula line is the one from the loop body, so it has to lie between the start and
    // end lines of the loop.
    EXPECT_LT(pass1.find("Starting Loop:"), pass1.rfind(" Formula for 'WGT2'"));
    EXPECT_LT(pass1.rfind(" Formula for 'WGT2'"), pass1.find("End of Loop:"));
    EXPECT_TRUE(model_inputs::same_bits(result_of(d, "norvak3", 4, 3), expected_of(d, "norvak3")));
}

// An overflow in the body of the LOOP: the formula's arithmetic checks run on each repetition, so
// the report names the statement and its line, renders it, and saves the coefficients.
TEST(e2e_arith, AnOverflowInTheLoopBodyGivesTheStatementsReport) {
    const model_dir d = norvak3_inputs({"--sizes", "4,3,20", "--values", "exact", "--variant", "overflow"});
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    // Each search starts where the previous piece was found, so the pieces must appear in this
    // order and not merely somewhere in the output. A missing piece ends the test at once, as
    // there would be no valid position to go on from.
    std::size_t at = 0;
    for (const char* piece :
         {"     Arithmetic error report\n     -----------------------",
          "  %% Have encountered the following arithmetic problem(s)\n    arithmetic overflow",
          "    This occurred doing formula for coefficient \"WGT2\",\n     at line 18 in the KDL file.",
          "     Expression being evaluated is:\n  \n       WGT2(MAP1(k),MAP2(k)) = WGT2(MAP1(k),MAP2(k)) + C3(k)",
          "  [Have written Coefficient values to headers \"0001\" to \"0004\"\n   of file \"norvak3-assert-arith-fail.har\".]",
          "     End of arithmetic error report", " (E-Arithmetic error)"}) {
        const std::size_t f = r.out.find(piece, at);
        ASSERT_NE(f, std::string::npos) << piece << "\n" << r.out;
        at = f;
    }
    EXPECT_TRUE(std::filesystem::exists(d.dir / "norvak3-assert-arith-fail.har"));
}

TEST(e2e_norvak3, DamagedInputsAreRefused) {
    struct variant_case {
        const char* variant;
        std::vector<std::string> texts;
    };
    // Each variant has its own list of texts, and every text in the list has to appear. The stale
    // stamp must also be reported with the program's own name and date line.
    for (const variant_case& c :
         {variant_case{"stale-stamp", {"E-PG date problem", "<norvak3 28-SEP-2018 (a KELDO-generated program)>"}},
          variant_case{"map-range", {"E-Set mapping goes out of range"}}}) {
        const model_dir d = norvak3_inputs({"--sizes", "4,3,20", "--variant", c.variant});
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << c.variant << "\n" << r.out;
        for (const std::string& t : c.texts) EXPECT_TRUE(has(r, t)) << c.variant << ": " << t << "\n" << r.out;
    }
}

}  // namespace

namespace {

// Without -cmf the options screen chooses: CMF and the command file's name, or an empty line and
// the names of the data files, from a Stored-input file; NSC stops the run.
TEST(e2e_norvak3, WithoutACommandFileTheOptionsScreenChooses) {
    const model_dir d = norvak3_inputs({"--sizes", "4,3,20"});
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result with_cmf = d.run_cmf();
    ASSERT_EQ(with_cmf.code, 0) << with_cmf.out;
    // These values are kept in memory before the loop below deletes the output file. Both
    // successful cases must reproduce them from the same inputs.
    const std::vector<float> want = result_of(d, "norvak3", 4, 3);
    struct sti_case {
        const char* what;
        std::string answers;
        int code;
    };
    // Each line of the answers replies to one prompt, so the leading line break in the second case
    // is itself an empty answer. The last case is typed in lower case and still has to be
    // recognised as NSC.
    const std::vector<sti_case> cases{
        {"cmf typed", "CMF\nnorvak3.cmf\n", 0},
        {"data files named", "\nnorvak3-in.har\nnorvak3-out.har\n", 0},
        {"nsc", "nsc\n", 1},
    };
    for (const sti_case& c : cases) {
        // Removing the previous output makes each successful case write its own; otherwise a run
        // that wrote nothing could pass on the file left by the one before.
        std::filesystem::remove(d.dir / "norvak3-out.har");
        // Opening without append replaces the answers of the previous case, so none of them are
        // left over for this run.
        std::ofstream(d.dir / "run.sti", std::ios::binary) << c.answers;
        const run_result r = d.run({"-sti", "run.sti"});
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.out;
        if (c.code == 0) EXPECT_EQ(result_of(d, "norvak3", 4, 3), want) << c.what;
        else EXPECT_TRUE(has(r, "E-Options NSC/NSE no longer available")) << r.out;
    }
}

}  // namespace
