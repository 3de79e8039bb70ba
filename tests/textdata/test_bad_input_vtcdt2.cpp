// Kind letters as found in damaged files: the known ones match as the kind table says, any
// other byte in either place stops with its message.
#include <gtest/gtest.h>

#include <string>

#include "support/bad_input.hpp"
#include "textdata/vtcdt2.hpp"

using vt_test::child_check;
using vt_test::ends_cleanly;
using vt_test::note_case;
using vt_test::stops_with;

TEST(BadInputVtcdt2, KnownLettersInEveryPair) {
    EXPECT_TRUE(ends_cleanly("known letters", vt_test::returns_only(), [] {
        const std::string known = "rdic";
        for (char ex : known)
            for (char found : known)
                for (bool exact : {false, true}) {
                    note_case(std::string(1, ex) + found + (exact ? " exact" : ""));
                    bool ok = false;
                    std::string e;
                    vtcdt2(exact, ex, found, ok, e);
                    const bool real_pair = (ex == 'r' || ex == 'd') && (found == 'r' || found == 'd');
                    // The two real kinds r and d stand for each other while exact is false;
                    // otherwise only equal letters match. So r against d gives true when inexact
                    // and false when exact, and i against c gives false either way.
                    child_check(ok == (ex == found || (!exact && real_pair)), "answer");
                    child_check(e.empty(), "error text on a known pair");
                }
    }));
}

TEST(BadInputVtcdt2, OddBytesStop) {
    for (char odd : {'\0', '\t', '\r', ' ', 'R', 'I', 'x', '\x7f', '\x80', '\xff'}) {
        // Shown as a number because control bytes cannot be read in a case name; the cast keeps
        // '\xff' at 255 where char is signed.
        const std::string shown = std::to_string(static_cast<unsigned char>(odd));
        EXPECT_TRUE(ends_cleanly("expected kind " + shown, stops_with({4}, "E-Unexpected EXTP:"), [&] {
            bool ok;
            std::string e;
            vtcdt2(false, odd, 'r', ok, e);
        }));
        // The expected kind is the known c here, so the stop can only concern the found one.
        EXPECT_TRUE(ends_cleanly("found kind " + shown, stops_with({4}, "E-Unexpected NEWTP:"), [&] {
            bool ok;
            std::string e;
            vtcdt2(true, 'c', odd, ok, e);
        }));
    }
}
