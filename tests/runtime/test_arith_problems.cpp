// Arithmetic-problem reports and checked integer arithmetic.
#include <gtest/gtest.h>

#include <limits>

#include "platform/fp_flags.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_arith_problems.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "tests/support/death_helpers.hpp"

namespace {
// Operands the compiler cannot see through, so the operations happen at run time.
volatile float zero = 0.0f;
volatile float one = 1.0f;
volatile float huge = std::numeric_limits<float>::max();

// A nonzero numerator makes this raise the division-by-zero flag alone; the quotient is infinity.
// Storing it in a volatile keeps the division from being dropped as unused.
void divide_by_zero() { volatile float r = one / zero; (void)r; }
// The square of the largest float lies far outside the float range, so the product becomes
// infinity and the overflow flag is raised.
void overflow() { volatile float r = huge * huge; (void)r; }
// Zero over zero has no defined value, so it raises the invalid flag and not the division-by-zero
// one. That is how the tests tell the two apart.
void invalid() { volatile float r = zero / zero; (void)r; }

// Floating-point flags stay raised until they are cleared, so they are cleared before each test
// and again after it. Otherwise a flag raised on purpose in one test would appear in the next
// test's report.
class ArithProblems : public testing::Test {
protected:
    void SetUp() override {
        vtbas1_variables::reset();
        termination::reset();
        vtfp::clear_flags();
    }
    void TearDown() override { vtfp::clear_flags(); }
};
}  // namespace

TEST_F(ArithProblems, DescriptionsOfTheFlags) {
    std::string e, d = "untouched";
    bool isprob = true;
    vtaprb(true, isprob, d, e);
    EXPECT_FALSE(isprob);
    EXPECT_EQ(d, "untouched");
    divide_by_zero();
    // With false as first argument the flags survive the call, so division by zero still appears
    // in the combined report below. With true they are cleared once reported.
    vtaprb(false, isprob, d, e);
    EXPECT_TRUE(isprob);
    EXPECT_EQ(d, "division by zero");
    overflow();
    invalid();
    vtaprb(true, isprob, d, e);
    // The list has a fixed order, not the order in which the problems occurred: the division came
    // first here, yet overflow leads the text.
    EXPECT_EQ(d, "arithmetic overflow, division by zero, invalid operation");
    EXPECT_TRUE(m_ieee::flags[m_ieee::flag_invalid]);
    vtaprb(true, isprob, d, e);
    EXPECT_FALSE(isprob);  // cleared by the previous report
}

TEST_F(ArithProblems, FormulaDividingByZeroStopsWithUserErrorClass) {
    divide_by_zero();
    std::string e;
    // The fixture's reset leaves arithmetic problems fatal, so the call ends the run with code 1.
    // The stops inside the reporting code itself, tested further down, use code 4.
    VT_EXPECT_STOP(vtaprw("in formula 3", "", e), 1,
                   "Have encountered the following arithmetic problem\\(s\\)\n.*division by zero.*This problem "
                   "occurred.*in formula 3.*Section 34.3 of the Vortane Manual, .Reporting arithmetic errors..*E-Arithmetic problem - division by zero");
}

TEST_F(ArithProblems, StatementReportInsteadOfTheWhereLines) {
    overflow();
    std::string e;
    // The statement's report takes over after the problem section; without a statement being
    // computed it stops on the missing statement kind.
    VT_EXPECT_STOP(vtaprw2(true, 7, false, 0, "never shown", "", e), 4,
                   "Arithmetic error report\n.*-----------------------(.|\n)*arithmetic overflow(.|\n)*This occurred "
                   "doing(.|\n)*E-Unexpected currentIGTP:");
}

TEST_F(ArithProblems, WarningsAreCountedAndAtMostTwentyShown) {
    vtbas1_variables::arithmeticproblemfatal = false;
    vt_output::terminal_capture cap;
    // Two rounds more than the limit of 20, so that the count of problems and the count of printed
    // warnings must differ.
    for (int i = 1; i <= 22; ++i) {
        divide_by_zero();
        std::string e;
        vtaprw("in formula", "(warn)", e);
        EXPECT_EQ(e, "W-Arithmetic problem - division by zero");
    }
    EXPECT_EQ(vtbas1_variables::numberarithmeticproblemsfound, 22);
    std::size_t shown = 0;
    // The step to at + 1 moves past the start of the last match; without it find would return the
    // same place for ever.
    for (std::size_t at = 0; (at = cap.text().find("%%WARNING. Have encountered", at)) != std::string::npos; ++at)
        ++shown;
    EXPECT_EQ(shown, 20u);
    EXPECT_NE(cap.text().find("This problem occurred  in formula (warn)"), std::string::npos);
    EXPECT_NE(cap.text().find("[See Section 34.3 of the Vortane Manual, \"Reporting arithmetic errors\".]"), std::string::npos);
    std::int32_t counted = 0;
    // Warnings are tallied by type, and the tally goes on after printing stops: 22 counted, 20
    // shown.
    for (const auto& [type, n] : termination::warning_items())
        if (type == "arithmetic problem") counted = n;
    EXPECT_EQ(counted, 22);
}

TEST_F(ArithProblems, NoProblemWritesNothing) {
    vt_output::terminal_capture cap;
    std::string e = "keep";
    bool found = true;
    // Without a problem the stop argument (true here) has no effect: found is set to false and e
    // keeps its text.
    vtapw2("x", "y", true, found, e);
    EXPECT_FALSE(found);
    EXPECT_EQ(e, "keep");
    EXPECT_EQ(cap.text(), "");
}

TEST_F(ArithProblems, FatalWithoutStopReturns) {
    invalid();
    vt_output::terminal_capture cap;
    std::string e = "keep";
    bool found = false;
    // The same report with stop off: a fatal problem is only signalled through found, and e is
    // left alone, so the caller has to look at found.
    vtapw2("x", "", false, found, e);
    EXPECT_TRUE(found);
    EXPECT_EQ(e, "keep");
}

TEST_F(ArithProblems, CheckedIntegerOperations) {
    EXPECT_EQ(vtintop("+", 2147483647, 0), 2147483647);
    // The result is exactly -2147483648, which still fits, so the integer version accepts the
    // machine minimum as a result.
    EXPECT_EQ(vtintop("-", -2147483647, 1), INT32_MIN);
    EXPECT_EQ(vtintop("^", 3, 4), 81);
    // One half is cut to 0 and is not counted as a problem.
    EXPECT_EQ(vtintop("^", 2, -1), 0);
    EXPECT_FALSE(vtbas1_variables::intarithproblem);
    // The product is 2^32, beyond 32 bits. The result is then 1 and the problem flag is set.
    EXPECT_EQ(vtintop("*", 65536, 65536), 1);
    EXPECT_TRUE(vtbas1_variables::intarithproblem);
    EXPECT_EQ(vtintop("+", 2, 3), 1);  // stays set
    bool isprob = false;
    std::string d, e;
    vtaprb(true, isprob, d, e);
    EXPECT_FALSE(isprob);  // the check leaves no floating-point flag behind

    // The flag makes even 2 + 3 give 1, so it has to be lowered before each case; otherwise the 1
    // would prove nothing about the operation under test.
    vtbas1_variables::intarithproblem = false;
    EXPECT_EQ(vtintop("+", 2147483647, 1), 1);
    vtbas1_variables::intarithproblem = false;
    // A negative power of zero is a division by zero, reported through the same flag as an
    // overflow.
    EXPECT_EQ(vtintop("^", 0, -1), 1);
    vtbas1_variables::intarithproblem = false;
    EXPECT_EQ(vtintop("^", 2, 40), 1);
}

TEST_F(ArithProblems, CheckedRealByIntegerOperations) {
    std::string e;
    // Results are cut toward zero, not rounded: 2.5 gives 2, -1.5 gives -1 and -4.5 gives -4.
    EXPECT_EQ(vtrintop("+", 0.5f, 2, e), 2);
    EXPECT_EQ(vtrintop("-", 0.5f, 2, e), -1);
    EXPECT_EQ(vtrintop("*", 1.5f, -3, e), -4);
    EXPECT_EQ(vtrintop("^", 2.0f, 10, e), 1024);
    EXPECT_FALSE(vtbas1_variables::intarithproblem);
    EXPECT_EQ(vtrintop("*", -2147483648.0f, 1, e), 1);  // the machine minimum is out of range
    EXPECT_TRUE(vtbas1_variables::intarithproblem);
    vtbas1_variables::intarithproblem = false;
    // The product 1e36 still fits a float, so it is the conversion to a 32-bit integer that fails.
    EXPECT_EQ(vtrintop("*", 1e30f, 1000000, e), 1);
}

TEST_F(ArithProblems, IntegerOverflowJoinsTheReport) {
    vtbas1_variables::arithmeticproblemfatal = false;
    vtbas1_variables::intarithproblem = true;
    vt_output::terminal_capture cap;
    std::string e;
    vtaprw("here", "", e);
    EXPECT_EQ(e, "W-Arithmetic problem - integer overflow");
    divide_by_zero();
    vtaprw("here", "", e);
    // The integer flag was set once and is still reported the second time, so vtaprw does not
    // lower it. Integer overflow comes after the floating-point problems.
    EXPECT_EQ(e, "W-Arithmetic problem - division by zero, integer overflow");
}

TEST_F(ArithProblems, UnexpectedOperation) {
    std::string e;
    VT_EXPECT_STOP(vtrintop("/", 1.0f, 2, e), 4, "E-Unexpected OpType: /");
}

TEST_F(ArithProblems, StatementReportWritesNoWhereLineAndNoManualReference) {
    overflow();
    vt_output::terminal_capture cap;
    std::string e = "keep";
    bool found = false;
    // The where text is passed but must not appear, since the statement's report replaces it. With
    // stop off the call returns and e stays as it was.
    vtapw3(true, 7, false, 0, "never shown", "", false, found, e);
    EXPECT_TRUE(found);
    EXPECT_NE(cap.text().find("Arithmetic error report"), std::string::npos);
    EXPECT_EQ(cap.text().find("This problem occurred"), std::string::npos);
    EXPECT_EQ(cap.text().find("VTD-9"), std::string::npos);
    EXPECT_EQ(e, "keep");
}
