// Whether two names are one file, under each rule the run's callers use: an existing file by its
// device and inode (through hard and symbolic links), a name not there yet by its text or by the
// place the system resolves it to, with and without letter case, trailing blanks as padding.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_identity.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;
namespace fi = file_identity;

namespace {

constexpr fi::name_rule existing = fi::existing_files;
constexpr fi::name_rule text_any_case{fi::by_name::same_text, fi::letter_case::ignored, fi::trailing_blanks::padding};
constexpr fi::name_rule place_exact{fi::by_name::same_place, fi::letter_case::exact, fi::trailing_blanks::padding};
constexpr fi::name_rule place_any_case{fi::by_name::same_place, fi::letter_case::ignored,
                                       fi::trailing_blanks::padding};

struct identity_case {
    const char* a;
    const char* b;
    bool existing, text_any_case, place_exact, place_any_case;
};

// Names are in the test's folder, which holds data.har, its hard link hard.har, its symbolic link
// soft.har, other.har, the folder sub and dangling.har, a link to gone.har (not there); a name
// that begins with "/" is the system's, an empty one stays empty.
const identity_case cases[] = {
    // a                  b                  existing text   place  place, any case
    {"data.har", "data.har", true, true, true, true},
    {"data.har", "sub/../data.har", true, true, true, true},
    {"data.har", "./data.har", true, true, true, true},
    {"data.har", "hard.har", true, true, true, true},
    {"data.har", "soft.har", true, true, true, true},
    {"data.har", "other.har", false, false, false, false},
    {"sub", "sub/.", true, true, true, true},
    // names of files not there yet
    {"new.har", "new.har", false, true, true, true},
    {"new.har", "./new.har", false, false, true, true},
    {"new.har", "sub/../new.har", false, false, true, true},
    {"new.har", "sub/new.har", false, false, false, false},
    {"dangling.har", "gone.har", false, false, false, false},
    // letter case: Data.har is not there (the folder compares names with case)
    {"data.har", "Data.har", false, true, false, true},
    {"NEW.HAR", "new.har", false, true, false, true},
    // trailing blanks: padding of a name's field, unless the name is taken as it stands
    {"data.har   ", "data.har", false, true, true, true},
    // blank names never match
    {"", "", false, false, false, false},
    {"   ", "   ", false, false, false, false},
    // a device is no file of the run's: only its text makes two names of it one
    {"/dev/null", "/dev/null", false, true, true, true},
    {"/dev/null", "/dev/../dev/null", false, false, true, true},
};

class IdentityFolder : public ::testing::Test {
protected:
    fs::path dir = vt_test::scratch_dir("vt_identity_");
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
        std::ofstream(dir / "data.har") << "data";
        std::ofstream(dir / "other.har") << "other";
        fs::create_hard_link(dir / "data.har", dir / "hard.har");
        fs::create_symlink("data.har", dir / "soft.har");
        fs::create_symlink("gone.har", dir / "dangling.har");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string name(const char* n) const {
        const std::string s(n);
        if (s.empty() || s[0] == '/' || s.find_first_not_of(' ') == std::string::npos) return s;
        return (dir / s).string();
    }
};

class FileIdentity : public IdentityFolder, public ::testing::WithParamInterface<identity_case> {};

TEST_P(FileIdentity, EachRuleTakesTheNamesForOneFileOrTwo) {
    const identity_case& c = GetParam();
    const std::string a = name(c.a), b = name(c.b);
    EXPECT_EQ(fi::same_file(a, b, existing), c.existing);
    EXPECT_EQ(fi::same_file(a, b, text_any_case), c.text_any_case);
    EXPECT_EQ(fi::same_file(a, b, place_exact), c.place_exact);
    EXPECT_EQ(fi::same_file(a, b, place_any_case), c.place_any_case);
    // The question is the same whichever name comes first.
    EXPECT_EQ(fi::same_file(b, a, existing), c.existing);
    EXPECT_EQ(fi::same_file(b, a, place_any_case), c.place_any_case);
}

INSTANTIATE_TEST_SUITE_P(Names, FileIdentity, ::testing::ValuesIn(cases));

// An open file's status and its name give one identity; another file, another one.
TEST_F(IdentityFolder, AStatusAndANameGiveOneIdentity) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / "hard.har").c_str(), &st), 0);
    EXPECT_EQ(fi::of_file((dir / "soft.har").string()), fi::of(st));
    EXPECT_NE(fi::of_file((dir / "other.har").string()), fi::of(st));
    EXPECT_EQ(fi::of_file((dir / "gone.har").string()), std::nullopt);
    EXPECT_EQ(fi::of_file((dir / "dangling.har").string()), std::nullopt);
    EXPECT_EQ(fi::of_file("/dev/null"), std::nullopt);
}

}  // namespace
