// The fixed callbacks reach what was registered; one that nobody registered stops the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "modeltables/program_callbacks.hpp"
#include "runtime/termination_types.hpp"
#include "support/death_helpers.hpp"

namespace {

TEST(ProgramCallbacks, ForwardToTheRegisteredProgram) {
    static float storage[3] = {1.0f, 2.0f, 3.0f};
    program_callbacks::callbacks cb;
    cb.kxctp = [](std::int32_t csno, tpcsvcrpointers& r, tpcsvcdpointers&, tpcsvcipointers&, tpcscpointers&,
                  std::string&) { r.prvalues(1).point_at(storage, {csno}); };
    char seen = ' ';
    cb.kdscsp = [&seen](std::int32_t csno, char& ch, std::string&) { ch = seen = csno > 0 ? 'y' : 'n'; };
    program_callbacks::register_callbacks(cb);

    tpcsvcrpointers r;
    tpcsvcdpointers d;
    tpcsvcipointers i;
    tpcscpointers c;
    std::string e;
    kxctp(3, r, d, i, c, e);
    EXPECT_EQ(r.prvalues(1).first, storage);
    EXPECT_EQ(r.prvalues(1).count(), 3);
    char ch = ' ';
    kdscsp(2, ch, e);
    EXPECT_EQ(ch, 'y');
    EXPECT_EQ(seen, 'y');
    program_callbacks::reset();
}

std::int32_t plain_calls = 0;
void plain_kxal1c(std::int32_t csno) { plain_calls += csno; }

// A plain function, a function object and nothing: each registration replaces what the forward
// calls, and a reset leaves nothing registered.
TEST(ProgramCallbacks, EachRegistrationReplacesTheForward) {
    plain_calls = 0;
    program_callbacks::callbacks cb;
    cb.kxal1c = plain_kxal1c;
    program_callbacks::register_callbacks(cb);
    kxal1c(2);
    kxal1c(3);
    EXPECT_EQ(plain_calls, 5);

    std::int32_t object_calls = 0;
    program_callbacks::callbacks other = program_callbacks::registered();
    other.kxal1c = [&object_calls](std::int32_t csno) { object_calls += 10 * csno; };
    other.kxda1c = plain_kxal1c;
    program_callbacks::register_callbacks(other);
    kxal1c(1);
    kxda1c(4);
    EXPECT_EQ(object_calls, 10);
    EXPECT_EQ(plain_calls, 9);

    program_callbacks::reset();
    EXPECT_FALSE(program_callbacks::registered().kxal1c);
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            kxda1c(1);
        },
        ::testing::ExitedWithCode(4), "E-Callback KXDA1C not registered");
}

TEST(ProgramCallbacksDeathTest, AnUnregisteredCallbackStopsTheRun) {
    program_callbacks::reset();
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            kxal1c(1);
        },
        ::testing::ExitedWithCode(4), "E-Callback KXAL1C not registered");
}

// A run that goes on after its errors (an extra report that ignores them) gets back from an
// unregistered callback with nothing done, after the error was reported.
TEST(ProgramCallbacksDeathTest, AnUnregisteredCallbackReturnsWhenTheErrorIsIgnored) {
    program_callbacks::reset();
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            termination_types::activate_error_handling("kxgsen1clos");
            kxal1c(1);
            char ch = 'x';
            std::string e;
            kdscsp(1, ch, e);
            std::fprintf(stderr, "back with %c\n", ch);
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "will ignore the(.|\n)*back with x");
}

}  // namespace
