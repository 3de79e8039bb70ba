// Legal statements that both programs must run to their end: a WRITE to the terminal, a set
// ranked by a coefficient, long set expressions, declared ranges of values held in double
// precision and of integers, minimum-memory mode; and the statements they refuse with a user
// error instead of an internal one or a filled disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

using e2e::model_dir;
using e2e::run_result;

bool has(const run_result& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

struct program {
    const char* model;
    const char* path;
};
const program programs[] = {{"norvak1", NORVAK1_PROGRAM}, {"norvak3", NORVAK3_PROGRAM}};

model_dir inputs(const program& p, const std::vector<std::string>& args = {"--sizes", "4,3,20", "--values", "exact"}) {
    return model_dir(p.model, args, p.path, MAKE_MODEL_INPUTS);
}

void add_to_command_file(const model_dir& d, const std::string& lines) {
    std::ofstream(d.dir / (d.model + ".cmf"), std::ios::app) << lines;
}

bool work_files_left(const model_dir& d) {
    for (const auto& e : std::filesystem::directory_iterator(d.dir)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".exs" || ext == ".inx" || ext == ".el2") return true;
    }
    return false;
}

// WGT2 as the program wrote it, against the sums the writer expects.
void expect_expected_sums(const model_dir& d, const std::string& what) {
    e2e::start_library_reader();
    std::vector<float> got, want;
    std::string error;
    ASSERT_TRUE(model_inputs::read_result((d.dir / (d.model + "-out.har")).string(), "WGT2", 4, 3, got, error))
        << what << ": " << error;
    ASSERT_TRUE(model_inputs::read_expected((d.dir / (d.model + "-wgt2.expected")).string(), want, error)) << error;
    EXPECT_TRUE(model_inputs::same_bits(got, want)) << what;
}

TEST(e2e_legal_statements, WriteToTheTerminal) {
    for (const program& p : programs) {
        const model_dir d = inputs(p);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        add_to_command_file(d, "xwrite WGT2(\"r2\",\"c3\") to terminal ;\n");
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 0) << p.model << "\n" << r.out;
        EXPECT_FALSE(has(r, "E-WRITE file out of range")) << p.model;
        for (const char* line : {"\n Writing WGT2(\"r2\",\"c3\")\n", "\n  ! Showing this as an array of size 1\n"})
            EXPECT_TRUE(has(r, line)) << p.model << ": " << line << "\n" << r.out;
        expect_expected_sums(d, p.model);
        EXPECT_FALSE(work_files_left(d)) << p.model;
    }
}

// The ranking coefficient is read before the set is made; the set's elements come in the order
// of its values.
TEST(e2e_legal_statements, SetRankedByACoefficient) {
    const model_dir d = inputs(programs[0]);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    add_to_command_file(d, "xset r = ENTRY RANKED UP BY C3 ;\nxset rd = ENTRY RANKED DOWN BY C3 ;\n"
                           "xwrite (set) r to terminal ;\n");
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(has(r, "E-Coeff not allocated")) << r.out;
    for (const char* line : {"Set 'r'\n   [Set has size 20.]", "Set 'rd'\n   [Set has size 20.]"})
        EXPECT_TRUE(has(r, line)) << line << "\n" << r.out;
    e2e::start_library_reader();
    model_inputs::model_data data;
    std::string error;
    ASSERT_TRUE(model_inputs::read_data((d.dir / "norvak1-in.har").string(), data, error)) << error;
    std::vector<std::size_t> order(data.c3.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return data.c3[a] < data.c3[b]; });
    std::string names;
    for (std::size_t k : order) names += "\n e" + std::to_string(k + 1);
    const std::size_t at = r.out.find("Writing elements of set \"r\"");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(names + "\n", at), std::string::npos) << names << "\n" << r.out;
    expect_expected_sums(d, "ranked");
    EXPECT_FALSE(work_files_left(d));
}

// A union of 60 sets implies 60 subsets, one for each operand.
TEST(e2e_legal_statements, LongSetExpressions) {
    const model_dir d = inputs(programs[0]);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    std::string unions = "xset u = ROW", intersects = "xset v = COL";
    for (int k = 1; k < 60; ++k) {
        unions += "\n  union ROW";
        intersects += "\n  intersect COL";
    }
    add_to_command_file(d, unions + " ;\n" + intersects + " ;\n");
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(has(r, "MMNSS")) << r.out;
    for (const char* line : {"Set 'u'\n   [Set has size 4.]", "Set 'v'\n   [Set has size 3.]"})
        EXPECT_TRUE(has(r, line)) << line << "\n" << r.out;
    EXPECT_FALSE(work_files_left(d));
}

// Statements refused with a user error when their statements are checked, before the run writes
// anything: a product whose factors' names coincide once joined (a x b_c and a_b x c), and a stem
// range of a billion elements, whose element records would fill the disk.
TEST(e2e_legal_statements, StatementsRefusedWhenChecked) {
    struct refused_case {
        const char* statements;
        const char* text;
    };
    const refused_case cases[] = {
        {"xset F1 (a, a_b) ;\nxset F2 (b_c, c) ;\nxset PR = F1 x F2 ;\n",
         "  Unable to assign names for elements of Set product.\n  [Elements 1 and 4 of the product would both be named "
         "\"a_b_c\".]\n   [See Section 11.7.11 of the Vortane Manual"},
        {"xset h (c1 - c999999999) ;\n",
         "  This set would have 999999999 elements, more than the 20000000 that element names\n   with a common stem "
         "can give."},
    };
    for (const refused_case& c : cases) {
        const model_dir d = inputs(programs[0]);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        add_to_command_file(d, c.statements);
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << c.statements << "\n" << r.out;
        EXPECT_FALSE(has(r, "ProbSetNo")) << r.out;
        EXPECT_TRUE(has(r, c.text)) << c.text << "\n" << r.out;
        EXPECT_TRUE(has(r, " (E-Errors found in \"extra\" statements on Command file)")) << r.out;
        EXPECT_FALSE(std::filesystem::exists(d.dir / "norvak1-out.har")) << c.statements;
        EXPECT_FALSE(work_files_left(d)) << c.statements;
    }
}

// Declared ranges of the coefficients: the integer mappings and the reals, held in single and in
// double precision, are tested and pass.
TEST(e2e_legal_statements, DeclaredRangesOfEveryKindOfValue) {
    for (const program& p : programs) {
        for (const char* variant : {"ranges", "double-ranges"}) {
            const std::string what = std::string(p.model) + " " + variant;
            const model_dir d = inputs(p, {"--sizes", "4,3,20", "--values", "exact", "--variant", variant});
            ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
            const run_result r = d.run_cmf();
            EXPECT_EQ(r.code, 0) << what << "\n" << r.out;
            for (const char* cs : {"MAP1", "C3", "WGT2"})
                EXPECT_TRUE(has(r, " (Checking that values of '" + std::string(cs) + "' are in the required range.)"))
                    << what << ": " << cs << "\n" << r.out;
            expect_expected_sums(d, what);
        }
    }
}

// Minimum-memory mode: each coefficient spilled after a statement comes back for the next one
// that needs it, the formula's own coefficient included.
TEST(e2e_legal_statements, MinimumMemoryModeGivesTheSameSums) {
    for (const program& p : programs) {
        const model_dir d = inputs(p);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        const run_result r = d.run_cmf({"-deb=236"});
        EXPECT_EQ(r.code, 0) << p.model << "\n" << r.out;
        expect_expected_sums(d, p.model);
    }
}

}  // namespace
