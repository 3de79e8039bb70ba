// Temporary names, deleting, copying and appending.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "files/close_position.hpp"
#include "files/temp_delete_copy.hpp"
#include "open_fixture.hpp"
#include "platform/record_io.hpp"
#include "tests/support/death_helpers.hpp"

namespace fs = std::filesystem;

class TempFiles : public OpenTest {
protected:
    void SetUp() override {
        OpenTest::SetUp();
        old_cwd = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(old_cwd);
        OpenTest::TearDown();
    }
    fs::path old_cwd;
};

namespace {
bool refuse_delete(const std::string&, std::string& msg) {
    msg = "refused";
    return false;
}
// Counts the calls of refuse_open in this process and is not reset, so another user of refuse_open
// can shift the number checked below.
int opens_tried = 0;
int refuse_open(std::int32_t, const std::string&, const vtio::OpenOptions&, std::string& msg) {
    ++opens_tried;
    msg = "busy";
    return 13;
}
}  // namespace

TEST_F(TempFiles, ShortNamesSkipTakenOnesAndAreMadeExclusively) {
    write_file("vtxx1.ewk", "");
    write_file("vtxx2.ewk", "");
    std::string name, e;
    vttmpn(".ewk", name, e);
    EXPECT_EQ(name, "vtxx3.ewk");
    EXPECT_TRUE(fs::exists(dir / "vtxx3.ewk"));
    EXPECT_EQ(fs::status(dir / "vtxx3.ewk").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // VTXX4.EWK is only a name to avoid, no such file exists, yet vtxx4.ewk is passed over: the
    // comparison ignores case. vtxx3.ewk is taken by the call above, so 5 is next.
    vttmn2(".ewk", "VTXX4.EWK", name, e);
    EXPECT_EQ(name, "vtxx5.ewk");
    for (int k = 1; k <= 99; ++k) {
        std::string n = "vtxxx";
        const std::string d = std::to_string(k);
        // The digits overwrite the end of the stem, which keeps its five characters: 7 gives
        // vtxx7, 42 gives vtx42.
        n.replace(5 - d.size(), d.size(), d);
        write_file(n + ".tmp", "");
    }
    // All short names taken: a name of this run, still made exclusively.
    vttmpn(".tmp", name, e);
    ASSERT_EQ(name.size(), 4u + 19 + 4) << name;
    EXPECT_EQ(name.substr(0, 4), "vtxx");
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    EXPECT_EQ(fs::status(dir / name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TempFiles, TempNamesLiveInTempAndAreOwnedByUs) {
    std::string name, e;
    vtlahtmn(".tmg", name, e);
    const std::string prefix = dir.string() + "/vt";
    ASSERT_EQ(name.rfind(prefix, 0), 0u);
    ASSERT_EQ(name.size(), prefix.size() + 19 + 4);
    EXPECT_EQ(name.substr(name.size() - 4), ".tmg");
    EXPECT_TRUE(fs::is_regular_file(name));
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // Without TEMP: TMPDIR, else /tmp; never the current folder.
    vtbas1_variables::envvaluetempknown = true;
    vtbas1_variables::envvaluetempasstring = "";
    const std::string sub = (dir / "tmpdir").string();
    fs::create_directories(sub);
    const char* old_tmpdir = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the text getenv pointed at; afterwards old_tmpdir
    // is only compared with null.
    const std::string saved = old_tmpdir == nullptr ? "" : old_tmpdir;
    ::setenv("TMPDIR", sub.c_str(), 1);
    std::string in_tmpdir;
    vtlahtmn(".tmg", in_tmpdir, e);
    EXPECT_EQ(in_tmpdir.rfind(sub + "/vt", 0), 0u) << in_tmpdir;
    ::unsetenv("TMPDIR");
    std::string in_tmp;
    vtlahtmn(".tmg", in_tmp, e);
    EXPECT_EQ(in_tmp.rfind("/tmp/vt", 0), 0u) << in_tmp;
    if (old_tmpdir != nullptr) ::setenv("TMPDIR", saved.c_str(), 1);
    fs::remove(name);
    fs::remove(in_tmpdir);
    fs::remove(in_tmp);
}

TEST_F(TempFiles, DeleteFirstTryAndWhenMissing) {
    write_file("gone.txt", "x");
    std::string e;
    vtd1fl(path("gone.txt"), true, e);
    EXPECT_FALSE(fs::exists(dir / "gone.txt"));
    vtdflifex(path("never.txt"), true, e);
    EXPECT_EQ(out.text(), "");
}

// A file the run writes under a temporary name: deleting it deletes that one, never the user's
// earlier file of the real name.
TEST_F(TempFiles, DeleteOfAFileWrittenUnderATemporaryNameKeepsTheEarlierOne) {
    write_file("out.har", "earlier");
    write_file("out-new-1.har", "new");
    vtio::set_stand_in(path("out.har"), path("out-new-1.har"));
    std::string e;
    vttd1fl(path("out.har"), "opsys", e);
    // Dropped before the checks, as a failing ASSERT leaves the test at once and would keep the
    // mapping for later tests.
    vtio::drop_stand_in(path("out.har"));
    EXPECT_FALSE(fs::exists(dir / "out-new-1.har"));
    ASSERT_TRUE(fs::exists(dir / "out.har"));
    std::ifstream in(dir / "out.har");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
}

TEST_F(TempFiles, DeleteFallsBackToTheRunTimeMethod) {
    write_file("stubborn.txt", "x");
    delete_seam::set_delete_function(refuse_delete);
    std::string e;
    // Only the delete function refuses here. The second method goes through an open, which is not
    // blocked, so the file still disappears; the next test blocks both.
    vtd1fl(path("stubborn.txt"), true, e);
    delete_seam::set_delete_function(nullptr);
    EXPECT_FALSE(fs::exists(dir / "stubborn.txt"));
}

TEST_F(TempFiles, UndeletableFileStopsOnlyWhenFatal) {
    VT_EXPECT_STOP(
        ([&] {
            delete_seam::set_delete_function(refuse_delete);
            std::string e;
            vttd1fl(path("x"), "rm", e);
        }()),
        4, "E-Unexpected MethodToUse rm");
    // Neither method gets rid of the file: six tries, then quietly back or a stop.
    write_file("held.txt", "x");
    delete_seam::set_delete_function(refuse_delete);
    open_seam::set_open_function(refuse_open);
    std::string e;
    vtd1fl(path("held.txt"), false, e);
    // The one call with false makes twelve refused opens and then returns. The calls expected to
    // stop come before refuse_open is set or after this count, so they do not add to it.
    EXPECT_EQ(opens_tried, 3 * 4);
    EXPECT_TRUE(fs::exists(dir / "held.txt"));
    EXPECT_EQ(out.text().find("Unable to delete file"), std::string::npos);
    VT_EXPECT_STOP(
        ([&] {
            std::string e2;
            vtd1fl(path("held.txt"), true, e2);
        }()),
        1, "Unable to delete file \"" + path("held.txt") + "\"");
    delete_seam::set_delete_function(nullptr);
    open_seam::set_open_function(nullptr);
}

TEST_F(TempFiles, CopyChecksItsResult) {
    write_file("src.txt", "payload\n");
    std::string e;
    // The quotes around the target are not part of its name: the copy is found under the bare
    // path.
    vtcpfl(path("src.txt"), "\"" + path("dst.txt") + "\"", e);
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(slurp(path("dst.txt")), "payload\n");
    vtcpfl(path("missing.txt"), path("dst2.txt"), e);
    EXPECT_EQ(e, "E-Unable to copy file");
    EXPECT_FALSE(fs::exists(dir / "dst2.txt"));
}

TEST_F(TempFiles, AppendTrimsLinesAndKeepsEmptyOnes) {
    write_file("add.txt", "abc   \n\n");
    std::int32_t u = new_unit();
    bool ok = false;
    std::string e;
    opflpn(u, path("log.txt"), "new", "formatted", ok, e);
    ASSERT_TRUE(ok);
    // Trailing blanks go, so "abc   " becomes "abc", while the empty line is written as a single
    // blank. The unit is closed before slurp reads the file back, so that everything written is in
    // it.
    vtaptf(u, path("add.txt"), e);
    clseq(u, "keep", e);
    EXPECT_EQ(slurp(path("log.txt")), "abc\n \n");
    EXPECT_TRUE(fs::exists(dir / "add.txt"));
}
