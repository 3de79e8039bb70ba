// File-kind suffixes, suffix replacement, last occurrence, short names, package directory.
#include <cstdlib>

#include "files/file_kinds.hpp"
#include "files_fixture.hpp"
#include "tests/support/death_helpers.hpp"

using FileKinds = FilesTest;

TEST_F(FileKinds, SuffixTable) {
    struct Case { const char* code; const char* suffix; };
    // The last entry repeats a code with trailing blanks, which must not matter to the lookup.
    const Case cases[] = {
        {"sln", ".sl4"}, {"eq", ".eq4"},   {"env", ".en4"}, {"lu", ".lu4"},  {"smd", ".d4t"}, {"stp", ".st4"},
        {"prildo_print", ".pi5"},          {"cds", ".kd7"}, {"inr", ".kd0"}, {"axs", ".axs"}, {"axt", ".axt"},
        {"log", ".log"}, {"exs", ".exs"},  {"bcv", ".bcv"}, {"pwk", ".pwk"}, {"xac", ".xac"}, {"ud9", ".ud9"},
        {"inx", ".inx"}, {"sln   ", ".sl4"},
    };
    for (const auto& c : cases) {
        std::string s, e;
        std::int32_t l = 0;
        vtsuf(c.code, s, l, e);
        EXPECT_EQ(s, c.suffix) << c.code;
        // The length counts the point, so it is 4 for each suffix in the table.
        EXPECT_EQ(l, 4);
        EXPECT_TRUE(e.empty());
    }
}

TEST_F(FileKinds, UnknownCodeStops) {
    // Case matters: "sln" with trailing blanks is accepted above, while the same code in capitals
    // stops the program.
    EXPECT_EXIT(
        ([&] {
            // The death test matches its pattern against standard error, so the terminal text has
            // to be sent there first. The exit with 99 is reached only if the call returns, and
            // then fails the test.
            vt_test::terminal_to_stderr();
            std::string s, e;
            std::int32_t l = 0;
            vtsuf("SLN   ", s, l, e);
            std::exit(99);
        }()),
        ::testing::ExitedWithCode(1), "VTSUF (.|\n)*E-Unknown codeword: SLN");
}

TEST_F(FileKinds, SuffixReplacement) {
    struct Case { const char* orig; const char* suf; const char* want; };
    // What follows the last point of the last path component is replaced, so "a.b.c" keeps its
    // first point and gives "a.b.x". A name without a suffix gets one added, and trailing blanks
    // go first.
    const Case cases[] = {
        {"/runs/model.sti", ".log", "/runs/model.log"},
        {"model", ".log", "model.log"},
        {"a.b.c", ".x", "a.b.x"},
        {"model.cmf   ", ".log", "model.log"},
        // a point in a directory name is not a suffix
        {"/runs/my.dir/model", ".log", "/runs/my.dir/model.log"},
        {"./model", ".log", "./model.log"},
        {"../in/m.cmf", ".log", "../in/m.log"},
    };
    for (const auto& c : cases) {
        std::string n, e;
        vtcfe(c.orig, c.suf, n, e);
        EXPECT_EQ(n, c.want) << c.orig;
    }
    std::string n, e;
    // The last argument is the room for the result. "model.log" needs 5 + 4 = 9 characters, so 9
    // just fits and 8 stops.
    vtcfe("model.sti", ".log", n, e, 9);
    EXPECT_EQ(n, "model.log");
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::string n2, e2;
            vtcfe("model.sti", ".log", n2, e2, 8);
            std::exit(99);
        }()),
        ::testing::ExitedWithCode(4), "E-NEWFN not long enough");
}

TEST_F(FileKinds, LastOccurrenceAndShortName) {
    struct Case { const char* s; const char* d; bool found; int pos; };
    // Positions count from 1, and 0 means not found. Matches may overlap: "aa" occurs in "aaa" at
    // 1 and 2, and the later one wins. Blanks in the search text count, as in "y " found at 3.
    const Case cases[] = {{"aaa", "aa", true, 2}, {"a.b.c", ".", true, 4}, {"abc", "x", false, 0},
                          {"ab", "abc", false, 0}, {"x.y ", "y ", true, 3}};
    for (const auto& c : cases) {
        // Both outputs start at values that no case expects, so a call that leaves them alone
        // fails.
        bool f = !c.found;
        std::int32_t p = -1;
        std::string e;
        vtfplc(c.s, c.d, f, p, e);
        EXPECT_EQ(f, c.found) << c.s;
        EXPECT_EQ(p, c.pos) << c.s;
    }
    std::string s, e;
    vtshfn("/runs/model.sl4", s, e);
    EXPECT_EQ(s, "model.sl4");
    vtshfn("model.sl4  ", s, e);
    EXPECT_EQ(s, "model.sl4");
    // Nothing follows the last slash, so the short name is empty.
    vtshfn("/runs/", s, e);
    EXPECT_EQ(s, "");
}

TEST_F(FileKinds, PackageDirectoryIsReadOnce) {
    ::setenv("VTDIR", "/pkg/vt", 1);
    std::string d, e;
    std::int32_t l = 0;
    getvtdir(d, l, e);
    EXPECT_EQ(d, "/pkg/vt");
    EXPECT_EQ(l, 7);
    ::setenv("VTDIR", "/other", 1);
    // The first call keeps the directory, so the changed environment variable has no effect here.
    getvtdir(d, l, e);
    EXPECT_EQ(d, "/pkg/vt");

    // Forgets the kept directory, so the next call looks at the environment again. Unset and all
    // blank both lead to the default directory.
    vtbas1_variables::reset();
    ::unsetenv("VTDIR");
    getvtdir(d, l, e);
    EXPECT_EQ(d, std::string(vt_default_package_dir));
    EXPECT_EQ(l, static_cast<std::int32_t>(vt_default_package_dir.size()));
    ::setenv("VTDIR", "   ", 1);
    vtbas1_variables::reset();
    getvtdir(d, l, e);
    EXPECT_EQ(d, std::string(vt_default_package_dir));
    ::unsetenv("VTDIR");
}
