// norvak1 run as a whole program with extra statements on its command file: the sets, subsets
// and writes they add, and the stop after faulty ones, which leaves none of the work files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/e2e_harness.hpp"

namespace {

using e2e::model_dir;
using e2e::run_result;

bool has(const run_result& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

model_dir norvak1_inputs() { return model_dir("norvak1", {"--sizes", "4,3,20"}, NORVAK1_PROGRAM, MAKE_MODEL_INPUTS); }

void add_to_command_file(const model_dir& d, const std::string& lines) {
    // Append mode keeps the statements already in the command file. The temporary stream closes at
    // the end of this statement, so the text is on disk before a test starts the program.
    std::ofstream(d.dir / "norvak1.cmf", std::ios::app) << lines;
}

// Looks only at the top level of the scratch directory and compares the last extension exactly,
// case included. The first match settles the answer.
bool work_files_left(const model_dir& d) {
    for (const auto& e : std::filesystem::directory_iterator(d.dir)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".exs" || ext == ".inx" || ext == ".el2") return true;
    }
    return false;
}

TEST(e2e_norvak1_extra, SetsAndSubsetsFromTheCommandFile) {
    const model_dir d = norvak1_inputs();
    // The range c1 - c5 gives 5 elements and extra2 copies them. The product takes its size from
    // the inputs, 4 rows times 3 columns, hence the 12 expected below.
    add_to_command_file(d,
        "xset extra1 (c1 - c5) ;\n"
        "xset extra2 = extra1 ;\n"
        "xset extra3 = ROW x COL ;\n"
        "xsubset extra2 is subset of extra1 ;\n");
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << r.out;
    // The set name and its size sit in one search text, line break included, so a right size
    // printed under another set does not pass.
    for (const char* line : {"Set 'extra1'\n   [Set has size 5.]", "Set 'extra2'\n   [Set has size 5.]",
                             "Set 'extra3'\n   [Set has size 12.]",
                             "This subset relation is a consequence of earlier subset declarations."})
        EXPECT_TRUE(has(r, line)) << line << "\n" << r.out;
    EXPECT_FALSE(work_files_left(d));
}

TEST(e2e_norvak1_extra, FaultySetsAreAllReportedAndStopTheRun) {
    const model_dir d = norvak1_inputs();
    // The two statements fail for different reasons: the range c1 - c5 already holds c3, which
    // equals C3 when case is ignored, and ROW is a set of the program itself. Both messages are
    // expected, so the run has to go on checking after the first fault.
    add_to_command_file(d,
        "xset extra1 (c1 - c5, C3) ;\n"
        "xset ROW SIZE 3 ;\n");
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, "The same name (ignoring case) \"c3\" has been used for")) << r.out;
    EXPECT_TRUE(has(r, "This has already been used as a set.")) << r.out;
    EXPECT_TRUE(has(r, "E-Errors found in \"extra\" statements on Command file")) << r.out;
    EXPECT_FALSE(std::filesystem::exists(d.dir / "norvak1-out.har"));
    EXPECT_FALSE(work_files_left(d));
}

TEST(e2e_norvak1_extra, IntertemporalElementRangesSayWhatTheyExpect) {
    const model_dir d = norvak1_inputs();
    // Each statement breaks the range at a different point, in the order of the messages below: t
    // without its bracket, two elements with nothing between them, and a stray x where the list
    // should close.
    add_to_command_file(d,
        "xset (intertemporal) t1 SIZE 3 (t - t[2]) ;\n"
        "xset (intertemporal) t2 (t[0] t[3]) ;\n"
        "xset (intertemporal) t3 (t[0] - t[3] x) ;\n");
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    // The line breaks at both ends of each text require the message to fill its line, with nothing
    // added before or after it.
    for (const char* line : {"\n Expecting '[' as part of intertemporal element specification.\n",
                             "\n Expecting '-' or ')' as part of intertemporal element specification.\n",
                             "\n Expecting ')' as part of intertemporal element specification.\n",
                             "\n (E-Errors found in \"extra\" statements on Command file)\n"})
        EXPECT_TRUE(has(r, line)) << line << "\n" << r.out;
}

// A second name for the input file: the run stops at it and says so on two lines.
TEST(e2e_norvak1_extra, AFileNamedTwiceStops) {
    const model_dir d = norvak1_inputs();
    // The command file from the input writer already names INDATA, so this appended statement is
    // the second one.
    add_to_command_file(d, "file INDATA = other.har ;\n");
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, "\n  %% Name of original version of file 'INDATA'\n   has been specified twice on the Command "
                       "file.\n"))
        << r.out;
    EXPECT_TRUE(has(r, "\n (E-Original file name specified twice)\n")) << r.out;
}

// The bytes of a header array file from the record that names header hd to the end.
std::string from_header(const std::filesystem::path& p, const std::string& hd) {
    const std::string all = e2e::slurp(p);
    // The explicit length 4 is needed because the literal holds zero bytes; without it the string
    // would end after the first byte. Read as a little-endian integer the prefix is 4, the length
    // of a name such as WGT2, so the same letters elsewhere in the file do not match unless these
    // bytes precede them.
    const std::string mark = std::string("\x04\x00\x00\x00", 4) + hd;
    const std::size_t at = all.find(mark);
    // A missing header gives an empty string, which callers must tell apart from a real match.
    return at == std::string::npos ? std::string() : all.substr(at);
}

TEST(e2e_norvak1_extra, ExtraWriteEqualsTheProgramsOwnWrite) {
    const model_dir d = norvak1_inputs();
    // The comparison below covers the bytes after the header name too, so a long name stored there
    // has to equal the one the program writes itself.
    add_to_command_file(d,
        "xfile (new) xout \"xout.har\" ;\n"
        "xwrite WGT2 to file xout header \"WGT2\" longname \"Sums of C3 over the entries mapped to each cell\" ;\n"
        "xdisplay WGT2 ;\n");
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << r.out;
    const std::string own = from_header(d.dir / "norvak1-out.har", "WGT2");
    // Without this check, a header missing from both files would compare as two equal empty
    // strings.
    ASSERT_FALSE(own.empty());
    // Both strings run to the end of their files, so whatever follows WGT2 has to agree as well.
    EXPECT_EQ(from_header(d.dir / "xout.har", "WGT2"), own);
    EXPECT_TRUE(has(r, "Displaying WGT2(ROW,COL)")) << r.out;
    EXPECT_FALSE(work_files_left(d));
}

TEST(e2e_norvak1_extra, FaultyWritesAreReportedAndNothingIsWritten) {
    const model_dir d = norvak1_inputs();
    // WGT2 is indexed by ROW and COL, so WGT2(i) is one argument short, and NOSUCH names no
    // coefficient. Both faults have to be reported in the same run.
    add_to_command_file(d,
        "xfile (new) xout \"xout.har\" ;\n"
        "xwrite (all, i, ROW) WGT2(i) to file xout header \"WGT2\" ;\n"
        "xdisplay NOSUCH ;\n");
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, "Expected 2 argument(s), but found 1.")) << r.out;
    EXPECT_TRUE(has(r, "Unknown coefficient.")) << r.out;
    // Equal first and last positions mean the closing message is not repeated for the second
    // fault.
    EXPECT_EQ(r.out.find("E-Errors found in \"extra\" statements"), r.out.rfind("E-Errors found in \"extra\" statements"));
    // Neither the extra file nor the program's own output may exist after the stop, even though
    // only the extra statements are at fault.
    EXPECT_FALSE(std::filesystem::exists(d.dir / "xout.har"));
    EXPECT_FALSE(std::filesystem::exists(d.dir / "norvak1-out.har"));
    EXPECT_FALSE(work_files_left(d));
}

}  // namespace
