// The set-and-element record: reset, copy, display text, size tests and the diagnostic print.
#include <gtest/gtest.h>

#include "headerarray/ha_set_element_records.hpp"
#include "runtime/vt_output.hpp"
#include "ha_test_util.hpp"
#include "tests/support/death_helpers.hpp"

using namespace vtbas1_procedures;
using vtbas2::tphasetandeltinfo;

namespace {

// The number of pairs becomes coeffdim, so an empty list gives a record with 0 arguments and both
// known flags set. Element names and numbers keep their defaults; a test that needs them fills
// them in afterwards.
tphasetandeltinfo coef(const std::string& name, std::initializer_list<std::pair<const char*, char>> args) {
    tphasetandeltinfo r;
    r.coeffdimknown = true;
    r.setinfoknown = true;
    r.csname = name;
    r.coeffdim = static_cast<std::int32_t>(args.size());
    int i = 0;
    for (auto [set, status] : args) {
        r.setnames[static_cast<std::size_t>(i)] = set;
        r.argstatus[static_cast<std::size_t>(i)] = status;
        ++i;
    }
    return r;
}

TEST(SetElementRecord, DisplayText) {
    // Without its closing bracket the text of the cut case would take 40+1+40+1+40+1+40 = 163
    // characters, so the cut at 128 falls inside the third set name.
    std::string e40(40, 'E'), s40(40, 'S');
    tphasetandeltinfo fixed = coef("COEF", {{"COM", 'k'}, {"REG", 'e'}});
    // Element names are counted over the fixed arguments, not over all arguments: REG is the
    // second argument but the first with status 'e', so its element name comes from index 0.
    fixed.argeltnames[0] = "AGR";
    tphasetandeltinfo blank_el = coef("COEF", {{"REG", 'e'}});
    tphasetandeltinfo unknown = coef("COEF", {{"COM", 'k'}});
    // The name and sets stay filled in, which shows that this flag alone empties the text.
    unknown.coeffdimknown = false;
    tphasetandeltinfo scalar = coef("SCAL", {});
    struct Case {
        const char* what;
        tphasetandeltinfo rec;
        std::string text;
    } cases[] = {
        {"two sets", coef("COEF", {{"COM", 'k'}, {"REG", 'u'}}), "COEF(COM,REG)"},
        {"fixed element", fixed, "COEF(COM,\"AGR\":REG)"},
        {"blank element name", blank_el, "COEF(\" \":REG)"},
        {"dimension unknown", unknown, ""},
        {"no arguments", scalar, "SCAL"},
        {"blank coefficient name", coef("", {{"COM", 'k'}}), " (COM)"},
        {"cut at 128", coef(e40, {{s40.c_str(), 'k'}, {s40.c_str(), 'k'}, {s40.c_str(), 'u'}}),
         (e40 + "(" + s40 + "," + s40 + "," + s40).substr(0, 128)},
    };
    for (const Case& c : cases) {
        std::string out, errmes;
        workoutcoeffplusargsasstring(c.rec, out, errmes);
        EXPECT_EQ(out, c.text) << c.what;
    }
    std::string out, errmes;
    // The last argument limits the length. "COEF(COM," is exactly 4+1+3+1 = 9 characters, and the
    // cut adds no closing bracket.
    workoutcoeffplusargsasstring(coef("COEF", {{"COM", 'k'}, {"REG", 'u'}}), out, errmes, 9);
    EXPECT_EQ(out, "COEF(COM,");
}

TEST(SetElementRecordDeathTest, UnexpectedStatusStops) {
    std::string out, errmes;
    // The comma expression runs in the child process of the death test, so the terminal text is
    // sent to stderr, where gtest matches it, before the call that stops.
    EXPECT_EXIT(
        (vt_test::terminal_to_stderr(), workoutcoeffplusargsasstring(coef("C", {{"S", 'x'}}), out, errmes)),
        ::testing::ExitedWithCode(4), "WorkOutCoeffPlusArgsAsString.*\n.*E-Unexpected ArgStatus: x");
}

TEST(SetElementRecord, ResetAndCopy) {
    std::string errmes;
    tphasetandeltinfo a = coef("COEF", {{"COM", 'k'}});
    a.stel = std::vector<char>{'a', 'b', 'c', 'd'};
    // 99 disagrees with the four characters in stel on purpose: the reset has to work the total
    // out again from stel, not keep it or clear it.
    a.totalsizestel = 99;
    inithasetandeltinfo(a, errmes);
    EXPECT_FALSE(a.coeffdimknown);
    EXPECT_EQ(a.coeffdim, -1);
    EXPECT_EQ(a.csname, "");
    EXPECT_EQ(a.argstatus[0], ' ');
    EXPECT_EQ(a.numstringsinstel, -1);
    // The reset keeps the characters of stel while the count of strings goes back to -1.
    ASSERT_TRUE(a.stel.has_value());
    EXPECT_EQ(a.stel->size(), 4u);
    EXPECT_EQ(a.totalsizestel, 4);

    tphasetandeltinfo b = coef("X", {{"REG", 'u'}});
    b.stel = std::vector<char>{'x', 'y'};
    // With false the destination keeps its own stel and the total that belongs to it; the name and
    // sets are still replaced.
    copyhasetandeltinfo(coef("COEF", {{"COM", 'k'}}), false, b, errmes);
    EXPECT_EQ(b.csname, "COEF");
    EXPECT_EQ(b.setnames[0], "COM");
    EXPECT_EQ(*b.stel, (std::vector<char>{'x', 'y'}));
    EXPECT_EQ(b.totalsizestel, 2);

    // Here a has been reset but still holds its four characters, so they replace the two in b.
    copyhasetandeltinfo(a, true, b, errmes);
    EXPECT_EQ(*b.stel, (std::vector<char>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(b.totalsizestel, 4);
    tphasetandeltinfo no_stel;
    // A source without stel removes the one in the destination and brings its total to 0.
    copyhasetandeltinfo(no_stel, true, b, errmes);
    EXPECT_FALSE(b.stel.has_value());
    EXPECT_EQ(b.totalsizestel, 0);
}

TEST(SetElementRecord, SizeTests) {
    std::string errmes;
    tphasetandeltinfo r;
    // 2147483647 is the largest signed 32-bit value, so the answer changes between it and the next
    // number.
    r.totalsizestel = 2147483647;
    EXPECT_FALSE(haeltsizebiggerthani4(r, errmes));
    r.totalsizestel = 2147483648;
    EXPECT_TRUE(haeltsizebiggerthani4(r, errmes));
    vtbas2::tphabasicinfo b;
    b.numdims = 2;
    b.sizearrayi8[1] = 2147483648;
    // The total is small, so only the second dimension can make this answer true.
    b.totalarraysizei8 = 5;
    EXPECT_TRUE(hasizebiggerthani4(b, errmes));
    b.numdims = 1;  // only the first size counts now
    EXPECT_FALSE(hasizebiggerthani4(b, errmes));
    b.totalarraysizei8 = 2147483648;
    EXPECT_TRUE(hasizebiggerthani4(b, errmes));
}

TEST(SetElementRecord, DiagnosticPrint) {
    std::string errmes;
    tphasetandeltinfo r = coef("COEF", {{"COM", 'k'}});
    r.argelad[0] = 1;
    r.numstringsinstel = 2;
    r.lenstringsinstel = 3;
    // The strings lie end to end, three characters each: "AGR" and "SV ". The print drops the
    // padding blank of the second.
    r.stel = std::vector<char>{'A', 'G', 'R', 'S', 'V', ' '};
    vt_output::terminal_capture cap;
    dumphaseteltinfo("Check ", r, errmes);
    EXPECT_EQ(cap.text(),
              " \n"
              "  Check:\n"
              " ThisHASetAndEltInfo%CoeffDimKnownTrue\n"
              " SetNames(1)=\"COM\"\n"
              " ArgStatus(1)=\"k\"\n"
              " ArgElNo(1)=0\n"
              " ArgELAD(1)=1 [I4]\n"
              " ArgEltNames(1)=\"\"\n"
              " STEL(1)=\"AGR\"\n"
              " STEL(2)=\"SV\"\n"
              " End of: Check \n"  // the start message keeps its trailing blank
              "  \n");
}

}  // namespace
