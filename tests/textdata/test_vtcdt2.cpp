// Kind compatibility of data found on a file.
#include <gtest/gtest.h>

#include "runtime/vt_output.hpp"
#include "tests/support/death_helpers.hpp"
#include "textdata/vtcdt2.hpp"

namespace {

TEST(Vtcdt2, MatchesAndExplainsMismatches) {
    struct Case { bool exact; char ex, found; bool ok; const char* said; };
    // With exact false, r and d count as compatible in both directions; with exact true the pair
    // r, d is refused with a message. A match prints nothing.
    const Case cases[] = {
        {true, 'r', 'r', true, ""},
        {false, 'r', 'd', true, ""},
        {false, 'd', 'r', true, ""},
        {true, 'r', 'd', false, "  \n Expected real data but found double precision data on the file.\n"},
        {false, 'i', 'c', false, "  \n Expected integer data but found character data on the file.\n"},
        {false, 'c', 'r', false, "  \n Expected character data but found real data on the file.\n"},
    };
    for (const Case& c : cases) {
        vt_output::terminal_capture cap;
        // Starting from the opposite of the wanted answer makes the check fail if vtcdt2 leaves ok
        // unset.
        bool ok = !c.ok;
        std::string err;
        vtcdt2(c.exact, c.ex, c.found, ok, err);
        EXPECT_EQ(ok, c.ok) << c.ex << c.found;
        EXPECT_EQ(cap.text(), c.said) << c.ex << c.found;
    }
}

TEST(Vtcdt2, UnknownLettersStop) {
    bool ok;
    std::string err;
    // Each call has one bad letter beside a known r, so the stop text shows which argument was
    // refused.
    VT_EXPECT_STOP(vtcdt2(false, 'x', 'r', ok, err), 4, "E-Unexpected EXTP: x");
    VT_EXPECT_STOP(vtcdt2(false, 'r', 'q', ok, err), 4, "E-Unexpected NEWTP: q");
}

}  // namespace
