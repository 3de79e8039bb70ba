// norvak1 and norvak3 run as whole programs to show that the settings of the run reach the
// library: set sizes and element names worked out at run time, the element-name style of the
// command file, the debugging switches of the passes and of TABLE writes, and the resizing of
// the interpreter's stacks after the preliminary pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

using e2e::model_dir;
using e2e::run_result;

bool has(const run_result& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

model_dir norvak1_inputs(std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--sizes", "4,3,20"};
    args.insert(args.end(), more.begin(), more.end());
    return model_dir("norvak1", args, NORVAK1_PROGRAM, MAKE_MODEL_INPUTS);
}

void add_to_command_file(const model_dir& d, const std::string& lines) {
    std::ofstream(d.dir / (d.model + ".cmf"), std::ios::app) << lines;
}

// WGT2 as the program wrote it, compared bit for bit with the sums the writer expects.
void expect_expected_sums(const model_dir& d, std::int32_t n1, std::int32_t n2) {
    e2e::start_library_reader();
    std::vector<float> got, want;
    std::string error;
    ASSERT_TRUE(model_inputs::read_result((d.dir / (d.model + "-out.har")).string(), "WGT2", n1, n2, got, error))
        << error;
    ASSERT_TRUE(model_inputs::read_expected((d.dir / (d.model + "-wgt2.expected")).string(), want, error)) << error;
    EXPECT_TRUE(model_inputs::same_bits(got, want));
}

// ---- sets read from a file take the size of their header ------------------------------------

TEST(e2e_run_settings, SetReadFromAFileTakesTheNumberOfNamesFound) {
    const model_dir d = norvak1_inputs({"--element-names", "a1,b2,c3,d4,e5"});
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    add_to_command_file(d,
                        "xset RA read elements from file INDATA header \"ELNM\" ;\n"
                        "xset RB maximum size 2 read elements from file INDATA header \"ELNM\" ;\n");
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << r.out;
    for (const char* line : {"Set 'RA'\n   [Set has size 5.]", "Set 'RB'\n   [Set has size 5.]"})
        EXPECT_TRUE(has(r, line)) << line << "\n" << r.out;
    EXPECT_FALSE(has(r, "E-Too many names")) << r.out;
    EXPECT_FALSE(has(r, "E-Unexpected set size")) << r.out;
    expect_expected_sums(d, 4, 3);
}

// ---- the element-name style of the command file ---------------------------------------------

TEST(e2e_run_settings, ElementNameStyleReachesTheModelsSetsAndTheExtraOnes) {
    struct style_case {
        const char* what;
        bool model_set;     // set ROW of the model reads the names, else an extra statement does
        const char* style;  // the command file's statement, if any
        int code;
        std::vector<std::string> lines;
    };
    // Every line of the terminal begins with one blank.
    const std::string refused = "\n  Element number 2 \"r-2\" contains character \"-\".\n"
                                "   Normally characters must be letters, digits, \"_\" or \"@\".";
    const std::string hint = "\n  If you wish to use this element name, add the statement\n"
                             "    \"set elements read style = flexible ;\" \n  to your Command file.";
    const std::vector<style_case> cases{
        {"model SET, no statement", true, "", 1, {refused, hint, "E-Illegal element name (KELDO style)"}},
        {"model SET, KELDO style", true, "set elements read style = keldo ;\n", 1,
         {"(Will check set elements read using KELDO style syntax.)", refused,
          "E-Illegal element name (KELDO style)"}},
        {"model SET, flexible style", true, "set elements read style = flexible ;\n", 0,
         {"(Will check set elements read using flexible style syntax.)",
          "Set 'ROW'\n (Opened, as header, existing file 'norvak1-in.har'.)\n   [Set has size 4.]"}},
        {"extra SET, no statement", false, "", 1, {refused, hint, "E-Illegal element name (KELDO style)"}},
        {"extra SET, flexible style", false, "set elements read style = flexible ;\n", 0,
         {"(Will check set elements read using flexible style syntax.)", "Set 'RA'\n   [Set has size 4.]"}},
    };
    for (const style_case& c : cases) {
        std::vector<std::string> writer{"--element-names", "r1,r-2,r 3,4r"};
        if (c.model_set) writer.insert(writer.end(), {"--rows-from-file", "yes"});
        const model_dir d = norvak1_inputs(writer);
        ASSERT_EQ(d.writer_result.code, 0) << c.what << "\n" << d.writer_result.out;
        add_to_command_file(d, std::string(c.style) +
                                   (c.model_set ? "" : "xset RA read elements from file INDATA header \"ELNM\" ;\n"));
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.out;
        for (const std::string& line : c.lines) EXPECT_TRUE(has(r, line)) << c.what << ": " << line << "\n" << r.out;
        if (c.code == 0 && c.model_set) expect_expected_sums(d, 4, 3);
    }
}

// ---- debugging switches ---------------------------------------------------------------------

TEST(e2e_run_settings, SetTablesFollowThePassHeading) {
    const model_dir d = norvak1_inputs({"--sizes", "2,2,3"});
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    add_to_command_file(d, "xset SROW (r2) ;\nxsubset SROW is subset of ROW ;\n");
    const run_result r = d.run_cmf({"-deb=141"});
    EXPECT_EQ(r.code, 0) << r.out;
    // On pass 1 the sets of the preliminary pass are all known: 2 + 2 + 3 names of the model's
    // sets, then the extra set's one name, and the extra subset's map into ROW.
    // Every line of the terminal begins with one blank.
    const std::string tables = "\n  --->  Beginning the reads, formulas (etc).\n"
                               "  NUMST=4, NUMSS=1\n"
                               "  TPSTEL=8, NSSMP=1\n"
                               " I=1, STNM(I)=ROW, ELAD(I)=1\n"
                               " J=1, STEL(TMPI1)=r1\n"
                               " J=2, STEL(TMPI1)=r2\n"
                               " I=2, STNM(I)=COL, ELAD(I)=3\n"
                               " J=1, STEL(TMPI1)=c1\n"
                               " J=2, STEL(TMPI1)=c2\n"
                               " I=3, STNM(I)=ENTRY, ELAD(I)=5\n"
                               " J=1, STEL(TMPI1)=e1\n"
                               " J=2, STEL(TMPI1)=e2\n"
                               " J=3, STEL(TMPI1)=e3\n"
                               " I=4, STNM(I)=SROW, ELAD(I)=8\n"
                               " J=1, STEL(TMPI1)=r2\n"
                               " Subset mapping from SROW to ROW\n"
                               " This is subset mapping 1. SSMPST=1\n"
                               " , SSMP(TMPI1)=2\n";
    EXPECT_TRUE(has(r, tables)) << r.out;
    // Without the switch no table is written.
    const run_result plain = d.run_cmf();
    EXPECT_EQ(plain.code, 0) << plain.out;
    EXPECT_FALSE(has(plain, " NUMST=")) << plain.out;
}

// The values of a text file's TABLE write under -deb=232: one value a line with its elements.
std::vector<std::string> labelled_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.find("!    (\"") != std::string::npos) lines.push_back(l);
    return lines;
}

TEST(e2e_run_settings, TableWriteToATextFileAsALabelledList) {
    const model_dir d = norvak1_inputs({"--values", "exact"});
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    add_to_command_file(d, "xfile (new, text, sse) xtab \"xtab.txt\" ;\nxwrite (table) WGT2 to file xtab ;\n");
    e2e::start_library_reader();
    std::vector<float> want;
    std::string error;
    ASSERT_TRUE(model_inputs::read_expected((d.dir / "norvak1-wgt2.expected").string(), want, error)) << error;

    const run_result r = d.run_cmf({"-deb=232"});
    EXPECT_EQ(r.code, 0) << r.out;
    const std::string list = e2e::slurp(d.dir / "xtab.txt");
    EXPECT_NE(list.find("\n !\n ! Values of WGT2(ROW,COL) - a real array of size 4x3\n"), std::string::npos) << list;
    EXPECT_NE(list.find("\n 4  3  real col_order coefficient WGT2 ;\n \n"), std::string::npos) << list;
    // Column order: ROW runs fastest; each value is the cell's sum.
    const std::vector<std::string> lines = labelled_lines(list);
    ASSERT_EQ(lines.size(), 12u) << list;
    for (std::int32_t i = 1; i <= 3; ++i)
        for (std::int32_t j = 1; j <= 4; ++j) {
            const std::string& l = lines[static_cast<std::size_t>((j - 1) + (i - 1) * 4)];
            const std::string elements = "!    (\"r" + std::to_string(j) + "\",\"c" + std::to_string(i) + "\")";
            EXPECT_EQ(l.substr(l.find('!')), elements) << l;
            EXPECT_EQ(std::stof(l.substr(0, l.find('!'))), want[static_cast<std::size_t>((j - 1) + (i - 1) * 4)]) << l;
        }

    // Without the switch the same statement writes the table itself.
    const run_result t = d.run_cmf();
    EXPECT_EQ(t.code, 0) << t.out;
    const std::string table = e2e::slurp(d.dir / "xtab.txt");
    EXPECT_TRUE(labelled_lines(table).empty()) << table;
    EXPECT_EQ(table.find("col_order coefficient WGT2"), std::string::npos) << table;
}

// ---- a servant's displays -------------------------------------------------------------------

// A servant started with displays and writes at all steps leaves the displays to its master and
// says so. It takes its command file and auxiliary files from its own directory; without a
// master its run stops later, at the master's files.
TEST(e2e_run_settings, ServantLeavesDisplaysAtAllStepsToItsMaster) {
    const model_dir d = norvak1_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    add_to_command_file(d, "DWS = yes ;\n");
    const std::filesystem::path s = d.dir / "s1";
    std::filesystem::create_directories(s);
    std::filesystem::copy_file(d.dir / "norvak1.cmf", s / "servant-cmf.cmf");
    std::filesystem::copy_file(d.dir / "norvak1.axs", s / "servant-xs.axs");
    std::filesystem::copy_file(d.dir / "norvak1.axt", s / "servant-xt.axt");
    const run_result r = d.run_cmf({"-servant1=s1"});
    EXPECT_NE(r.code, 0) << r.out;
    // Every line of the terminal begins with one blank.
    EXPECT_TRUE(has(r, "\n  [This servant program will not do Displays at all steps\n"
                       "    though the master program will do so for steps it carries out.]\n"
                       "  [However this program will do writes to the terminal\n"
                       "   for all steps it carries out.]\n"))
        << r.out;
    // An ordinary run with the same command file writes no such note.
    const run_result own = d.run_cmf();
    EXPECT_EQ(own.code, 0) << own.out;
    EXPECT_FALSE(has(own, "This servant program")) << own.out;
}

// ---- sizing after the preliminary pass ------------------------------------------------------

// A traced run writes every routine it enters ("--trace=1"), deeper calls further indented.
TEST(e2e_run_settings, InterpreterStacksResizedWhenTheTablesAskForThem) {
    for (const char* svfm : {"yes", "no"}) {
        const model_dir d = norvak1_inputs({"--svfm", svfm});
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        const run_result r = d.run_cmf({"--trace=1"});
        EXPECT_EQ(r.code, 0) << svfm;
        // After the preliminary pass: the header read, then the stacks, before the memory report.
        const std::size_t header = r.out.find("(1 character strings, each of length 1 read. Header \"SVFM\")");
        const std::size_t resize = r.out.find(" >>>>>>KXCHMMTOG\n");
        const std::size_t report = r.out.find(" >>>>>>KXTMEM\n");
        ASSERT_NE(header, std::string::npos) << svfm;
        ASSERT_NE(report, std::string::npos) << svfm;
        if (std::string(svfm) == "yes") {
            ASSERT_NE(resize, std::string::npos);
            EXPECT_LT(header, resize);
            EXPECT_LT(resize, report);
        } else {
            EXPECT_EQ(resize, std::string::npos);
        }
        expect_expected_sums(d, 4, 3);
    }
}

}  // namespace
