// What a run reads against what it writes, and new files under temporary names.
#include <filesystem>

#include "files/close_position.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runfiles_fixture.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

namespace fs = std::filesystem;

class RunFileGuard : public RunFilesTest {
protected:
    void SetUp() override {
        RunFilesTest::SetUp();
        std::string e;
        vtscmf(true, e);
        write_file("run.cmf", "file in = x ;\n");
        vtbas1_variables::cmdfil = path("run.cmf");
    }
};

// The Command file by other spellings: "./", "..", a symbolic link.
TEST_F(RunFileGuard, AnOutputThatIsTheCommandFileByAnySpellingStops) {
    fs::create_directories(path("sub"));
    fs::create_symlink(path("run.cmf"), path("link.cmf"));
    for (const std::string& name : {path("run.cmf"), path("./run.cmf"), path("sub/../run.cmf"), path("link.cmf")}) {
        VT_EXPECT_STOP(run_file_guard::check_output("log file", name, "TEST"), 1,
                       "E-Output file is a file this run reads");
    }
    EXPECT_EQ(read_file(path("run.cmf")), "file in = x ;\n");
    run_file_guard::check_output("log file", path("other.log"), "TEST");  // no clash: returns
}

// A file opened for reading after an output of that name was created stops the run.
TEST_F(RunFileGuard, AnInputThatIsAnEarlierOutputStops) {
    run_file_guard::check_output("Display file", path("d.dis"), "TEST");
    run_file_guard::note_input("original data file with logical name 'IN'", path("in.har"), "TEST");
    VT_EXPECT_STOP(run_file_guard::note_input("original data file with logical name 'IN'", path("./d.dis"), "TEST"),
                   1, "E-Output file is a file this run reads");
    EXPECT_EQ(run_file_guard::input_role(path("in.har")), "original data file with logical name 'IN'");
    EXPECT_EQ(run_file_guard::input_role(path("run.cmf")), "Command file");
    EXPECT_EQ(run_file_guard::input_role(path("none")), "");
}

// A new file is written under a temporary name beside its own and takes that name when settled;
// the file it replaces stays as it was until then.
TEST_F(RunFileGuard, ANewFileTakesItsNameOnlyWhenSettled) {
    write_file("out.har", "yesterday");
    std::string msg;
    ASSERT_TRUE(run_file_guard::begin_new_file(path("out.har"), true, msg)) << msg;
    const std::string temp = run_file_guard::temporary_name(path("out.har"));
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(fs::path(temp).parent_path(), fs::path(path("out.har")).parent_path());
    EXPECT_NE(fs::path(temp).filename().string().find("out-new-"), std::string::npos) << temp;
    EXPECT_EQ(fs::path(temp).extension(), ".har");

    std::int32_t u = 0;
    std::string e;
    vtuni2("new", u, "TSTOUT", e);
    bool ok = false;
    opflpn(u, path("out.har"), "new", "formatted", ok, e);
    ASSERT_TRUE(ok);
    ASSERT_EQ(vtio::write_line(u, "today", msg), 0);
    clseq(u, "keep", e);
    EXPECT_EQ(read_file(path("out.har")), "yesterday");
    EXPECT_EQ(read_file(temp), "today\n");

    ASSERT_TRUE(run_file_guard::settle_new_files(msg)) << msg;
    EXPECT_EQ(read_file(path("out.har")), "today\n");
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(run_file_guard::temporary_name(path("out.har")), "");
}

// At a stop a file to be kept stays under its temporary name with the notice; one that is not
// goes; the user's files stay as they were.
TEST_F(RunFileGuard, AStopKeepsOrDeletesTheTemporaryFiles) {
    write_file("out.har", "yesterday");
    write_file("d.dis", "yesterday");
    std::string msg;
    ASSERT_TRUE(run_file_guard::begin_new_file(path("out.har"), true, msg));
    ASSERT_TRUE(run_file_guard::begin_new_file(path("d.dis"), false, msg));
    const std::string kept = run_file_guard::temporary_name(path("out.har"));
    const std::string gone = run_file_guard::temporary_name(path("d.dis"));
    run_file_guard::stop_new_files();
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_EQ(read_file(path("out.har")), "yesterday");
    EXPECT_EQ(read_file(path("d.dis")), "yesterday");
    EXPECT_NE(out.text().find("(%%Information. Retained (possibly incomplete) file"), std::string::npos)
        << out.text();
    EXPECT_NE(out.text().find(fs::path(kept).filename().string()), std::string::npos) << out.text();
    EXPECT_EQ(out.text().find(fs::path(gone).filename().string()), std::string::npos) << out.text();
}

// A new file that cannot take its name stays under its temporary name, and so do those after it.
TEST_F(RunFileGuard, ANameThatCannotBeTakenLeavesTheTemporaryFiles) {
    std::string msg;
    ASSERT_TRUE(run_file_guard::begin_new_file(path("a.har"), true, msg));
    ASSERT_TRUE(run_file_guard::begin_new_file(path("b.har"), true, msg));
    const std::string a = run_file_guard::temporary_name(path("a.har"));
    const std::string b = run_file_guard::temporary_name(path("b.har"));
    fs::create_directories(path("a.har/full"));
    EXPECT_FALSE(run_file_guard::settle_new_files(msg));
    EXPECT_NE(msg.find("a.har"), std::string::npos) << msg;
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(path("b.har")));
    run_file_guard::stop_new_files();
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
}

// A folder that cannot take a file cannot take the temporary one, nor can a name that is a folder.
TEST_F(RunFileGuard, AMissingFolderRefusesTheTemporaryFile) {
    std::string msg;
    EXPECT_FALSE(run_file_guard::begin_new_file(path("no/such/out.har"), true, msg));
    EXPECT_FALSE(msg.empty());
    EXPECT_EQ(run_file_guard::temporary_name(path("no/such/out.har")), "");
    fs::create_directories(path("taken.har"));
    EXPECT_FALSE(run_file_guard::begin_new_file(path("taken.har"), true, msg));
    EXPECT_EQ(run_file_guard::temporary_name(path("taken.har")), "");
}

}  // namespace
