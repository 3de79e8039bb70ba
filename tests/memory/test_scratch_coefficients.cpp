// Minimum-memory mode: the scratch directory, the scratch files of this run and the checks made
// before a scratch file is written or read.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "runtime/termination.hpp"
#include "tests/memory/coef_memory_fixture.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/scratch_dir.hpp"

namespace fs = std::filesystem;

// Points the scratch directory at a place below an own root, so that making and removing it can be
// watched without touching other files.
class ScratchCoefficients : public CoefMemory {
protected:
    void SetUp() override {
        CoefMemory::SetUp();
        root = vt_test::scratch_dir("vt_scrcs_");
        fs::remove_all(root);
        fs::create_directories(root);
        kxbas1::progscratchdir = (root / "model-xxvtxxx").string();
    }
    void TearDown() override {
        // Comes before root is removed, because it also empties the module's record of files,
        // which would otherwise reach the next test.
        scratch_coefficients::remove_files();
        fs::remove_all(root);
        CoefMemory::TearDown();
    }
    // A file this run wrote.
    fs::path spill(const std::string& name) {
        const fs::path f = fs::path(kxbas1::progscratchdir) / (name + ".har");
        std::ofstream(f) << "x";
        // remove_files goes by this list, so a file that is not entered here stays. The directory
        // must exist before this helper is called, since the stream does not make it.
        scratch_coefficients::st.files.push_back(f.string());
        return f;
    }
    fs::path root;
};

TEST_F(ScratchCoefficients, PlainNames) {
    for (const char* ok : {"a", "C1", "big_TAB_9", "_"}) EXPECT_TRUE(scratch_coefficients::plain_name(ok)) << ok;
    // Letters, digits and the underscore make a plain name. Separators, dots, blanks and bytes
    // outside ASCII do not, so a name cannot lead out of the scratch directory.
    for (const char* bad : {"", "../x", "a/b", "a b", "a.b", "a-b", "~", "a\\b", "\xc3\xa9"})
        EXPECT_FALSE(scratch_coefficients::plain_name(bad)) << bad;
}

TEST_F(ScratchCoefficients, DirectoryIsMadeForTheOwnerAndRemovedWithTheFiles) {
    scratch_coefficients::start_mode(e);
    const fs::path dir = kxbas1::progscratchdir;
    ASSERT_TRUE(fs::is_directory(dir));
    struct stat sb {};
    ASSERT_EQ(::stat(dir.c_str(), &sb), 0);
    // The mask drops the file type bits of st_mode. What remains must be owner access and nothing
    // for group or others.
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
    const fs::path f = spill("C1");
    scratch_coefficients::remove_files();
    EXPECT_FALSE(fs::exists(f));
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(ScratchCoefficients, AnExistingDirectoryAndOtherFilesStay) {
    fs::create_directories(kxbas1::progscratchdir);
    const fs::path mine = fs::path(kxbas1::progscratchdir) / "notes.txt";
    std::ofstream(mine) << "keep";
    scratch_coefficients::start_mode(e);
    const fs::path f = spill("C2");
    // Removes the listed file only. The directory was there before start_mode and still holds
    // notes.txt, so it has to survive.
    scratch_coefficients::remove_files();
    EXPECT_FALSE(fs::exists(f));
    EXPECT_TRUE(fs::exists(mine));
}

TEST_F(ScratchCoefficients, FilesGoAtTheFatalEnd) {
    const fs::path dir = kxbas1::progscratchdir;
    // The statement runs in a child process, which makes the directory and must clear it while
    // ending. The parent keeps just the path and looks at the disk afterwards.
    EXPECT_EXIT(
        {
            scratch_coefficients::start_mode(e);
            spill("C1");
            termination::error_stop("TEST", "E-Stop in the middle", termination::prog_err_id);
        },
        testing::ExitedWithCode(4), "");
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(ScratchCoefficients, StopsBeforeAnyFile) {
    model({{10, false, 'n', "a/b"}, coef{}}, {{"fm", {1, 2}}});
    scratch_coefficients::start_mode(e);
    VT_EXPECT_STOP(kxrwcsscr("w", 1, e), 1, "cannot name a scratch file");
    VT_EXPECT_STOP(kxrwcsscr("x", 2, e), 4, "E-Unexpected ACTION: x");
    // A copy this run did not write is never read, whatever stands in the directory.
    spill("C2");
    // C2.har exists and is even listed in st.files, yet read_back refuses it. Neither of the two
    // counts as proof that the coefficient was written.
    VT_EXPECT_STOP(scratch_coefficients::read_back(2, 1, e), 4, "E-No scratch copy of coefficient C2");
    // Had the name a/b been used as a path, a directory "a" would have been made.
    EXPECT_FALSE(fs::exists(fs::path(kxbas1::progscratchdir) / "a"));
}

TEST_F(ScratchCoefficients, UnusableDirectoryStops) {
    std::ofstream(root / "plainfile") << "x";
    // A plain file already has this name, so no directory can be made there.
    kxbas1::progscratchdir = (root / "plainfile").string();
    VT_EXPECT_STOP(scratch_coefficients::start_mode(e), 1, "Unable to make directory");
}
