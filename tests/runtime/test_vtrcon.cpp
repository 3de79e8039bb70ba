// Run-control settings: defaults, getters, the three failure styles and the keepers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/record_io.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtrcon.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

// The settings are shared by the whole process, so the defaults go back before and after each
// test; a test may damage a flag without harming the next one.
class Vtrcon : public testing::Test {
protected:
    void SetUp() override { vtrun::apply_defaults(1); }
    void TearDown() override { vtrun::apply_defaults(1); }
};

}  // namespace

TEST_F(Vtrcon, DefaultsAfterStartUp) {
    // One blank rather than an empty text: the comparison after the getters shows that none of
    // them wrote to the message or cleared it.
    std::string e(1, ' ');
    bool b = false, b2 = false;
    std::int32_t u = 77;
    vtrec(b, e);
    EXPECT_TRUE(b);
    char ch = '?';
    vtlog(ch, u, e);
    EXPECT_EQ(ch, 'n');
    EXPECT_EQ(u, 77);
    vtsti(ch, u, e);
    EXPECT_EQ(ch, 'n');
    vtclf(b, b2, e);
    EXPECT_TRUE(b && b2);
    std::string eha;
    vteha(eha, e);
    EXPECT_EQ(eha, "on");
    std::string name = "x";
    // With nothing stored, vtdfro still writes all three results: false, an empty name and unit
    // -1000.
    vtdfro("?o", b, u, name, e);
    EXPECT_FALSE(b);
    EXPECT_EQ(name, "");
    EXPECT_EQ(u, -1000);
    vtfprt(b, e);
    EXPECT_TRUE(b);
    vtcmdf(b, e);
    EXPECT_FALSE(b);
    vtefo(b, e);
    EXPECT_TRUE(b);
    vteci(b, e);
    EXPECT_TRUE(b);
    vttlf(b, e);
    EXPECT_TRUE(b);
    vtsif(b, u, e);
    EXPECT_FALSE(b);
    vtrpt(b, u, e);
    EXPECT_FALSE(b);
    vtistp(b);
    EXPECT_FALSE(b);
    std::string fat, occ;
    vtdphs("?", fat, occ, 0, e);
    // The d is the policy under which an occurrence stops the run, and the n says that no
    // duplicate has been met.
    EXPECT_EQ(fat + occ, "dn");
    EXPECT_EQ(vtruni::value(3), -1);
    EXPECT_EQ(vtrun::flag(8), '?');  // silent report: unset until the command line
    EXPECT_EQ(e, " ");
    vtrun::vtrcon.replace(26, 2, "G6");
    std::string cmp;
    vtccmp(cmp, e);
    EXPECT_EQ(cmp, "GF64");
}

TEST_F(Vtrcon, SettersRoundTrip) {
    std::string e;
    bool b = false, b2 = false;
    std::int32_t u = 0;
    vtsclf(true, false, e);
    vtclf(b, b2, e);
    EXPECT_TRUE(b);
    EXPECT_FALSE(b2);
    // The second flag counts only together with the first: (true, false) comes back as stored, but
    // (false, true) comes back as false twice.
    vtsclf(false, true, e);
    vtclf(b, b2, e);
    EXPECT_FALSE(b || b2);
    vtssti("a", 55, e);
    char ch = ' ';
    vtsti(ch, u, e);
    EXPECT_EQ(ch, 'a');
    EXPECT_EQ(u, 55);
    vtssif(true, 56, e);
    vtsif(b, u, e);
    EXPECT_TRUE(b);
    EXPECT_EQ(u, 56);
    vtsrpt(true, 57, e);
    vtrpt(b, u, e);
    EXPECT_TRUE(b);
    EXPECT_EQ(u, 57);
    vtseha("local", e);
    std::string eha;
    vteha(eha, e);
    EXPECT_EQ(eha, "local");
    // Five characters with trailing blanks are accepted and come back trimmed; six, as in "on"
    // with four blanks, stop the run.
    vtseha("off  ", e);
    vteha(eha, e);
    EXPECT_EQ(eha, "off");
    // Just the first character is kept, and the getter pads it with blanks to the three characters
    // asked for.
    vtsapn("KX");
    std::string apn;
    vtapn(apn, 3);
    EXPECT_EQ(apn, "K  ");
    vtsfpr(false, e);
    vtfprt(b, e);
    EXPECT_FALSE(b);
    vtssil(true, e);
    vtsil(b, e);
    EXPECT_TRUE(b);
    std::int32_t v = 0;
    vtspvi(-1);
    vtpvi(v);
    EXPECT_EQ(v, 1);
    vtspvi(0);
    vtpvi(v);
    EXPECT_EQ(v, 0);
    b = true;
    u = 61;
    std::string name = "/tmp/some file.txt";
    // This stores under e. Clearing the name and the unit shows that ?e fills them from the store,
    // and ?o must still answer false because it reads a separate record.
    vtdfro("se", b, u, name, e);
    name.clear();
    u = 0;
    vtdfro("?e", b, u, name, e);
    EXPECT_TRUE(b);
    EXPECT_EQ(u, 61);
    EXPECT_EQ(name, "/tmp/some file.txt");
    vtdfro("?o", b, u, name, e);
    EXPECT_FALSE(b);
    EXPECT_EQ(e, "");
}

// When an error is already pending, a getter that meets a bad flag answers off, keeps the earlier
// text and sets the flag back to 'n'. With an empty message, vtsil and vtlog stop the run on a bad
// flag instead.
TEST_F(Vtrcon, SecondStyleWithPendingErrorResetsQuietly) {
    using Getter = std::function<bool(std::string&)>;
    // The getter's result is preset to something other than off, and get returns true if it is
    // still not off, so a getter that writes nothing fails the test.
    struct Case {
        int pos;
        Getter get;
    };
    const Case cases[] = {
        {10, [](std::string& e) { bool b = true; vttlf(b, e); return b; }},
        {11, [](std::string& e) { bool b = true; std::int32_t u = 0; vtsif(b, u, e); return b; }},
        {12, [](std::string& e) { bool b = true, c = true; vtclf(b, c, e); return b || c; }},
        {23, [](std::string& e) { bool b = true; std::int32_t u = 0; vtrpt(b, u, e); return b; }},
        {8, [](std::string& e) { bool b = true; vtsil(b, e); return b; }},
        {1, [](std::string& e) { bool b = true; vtrec(b, e); return b; }},
        {19, [](std::string& e) { char c = 'x'; std::int32_t u = 0; vtlog(c, u, e); return c != 'n'; }},
        {9, [](std::string& e) { char c = 'x'; std::int32_t u = 0; vtsti(c, u, e); return c != 'n'; }},
    };
    for (const Case& c : cases) {
        vtrun::flag(c.pos) = '#';
        std::string e = "E-earlier";
        EXPECT_FALSE(c.get(e)) << c.pos;
        EXPECT_EQ(e, "E-earlier") << c.pos;
        EXPECT_EQ(vtrun::flag(c.pos), 'n') << c.pos;
    }
}

// With no error pending, vtrec neither stops the run as vtsil does nor stays quiet: it fills the
// message, reports it on the terminal and returns false.
TEST_F(Vtrcon, RecoveryGetterReportsAndGoesOn) {
    vtrun::flag(1) = 'x';
    vt_output::terminal_capture cap;
    std::string e;
    bool b = true;
    vtrec(b, e);
    EXPECT_FALSE(b);
    EXPECT_EQ(e, "E-UNEXPECTED VALUE OF VTRCON(1:1)");
    EXPECT_EQ(cap.text(), " \n   (ERROR RETURN FROM ROUTINE: VTREC)\n   (E-UNEXPECTED VALUE OF VTRCON(1:1))\n");
}

// EXPECT_EXIT runs each call in a child process, so a flag damaged in one case does not reach the
// next. The texts are regular expressions, hence the escaped parentheses.
TEST_F(Vtrcon, RefusalsStopTheRun) {
    struct Case {
        std::function<void()> call;
        const char* text;
        int code;
    };
    // The first case needs no damage, because flag 8 is '?' after the defaults and vtsil refuses
    // that. The exit code is checked too: a bad flag 5 in vtfprt ends with 1, the other cases with
    // 4.
    const Case cases[] = {
        {[] { std::string e; bool b; vtsil(b, e); }, "E-Unexpected Report info in VTRCON\\(8:8\\)", 4},
        {[] { std::string e; vtseha("on    ", e); }, "E-LEN\\(EHA\\) problem", 4},
        {[] { std::string e; vtseha("ON", e); }, "E-Unexpected EHA", 4},
        {[] { std::string e, h; vteha(h, 6, e); }, "E-LLEHA problem", 4},
        {[] { std::string e; vtslog(true, 60, "x", e); }, "E-Unexpected OUTCH", 4},
        {[] { std::string e; vtssti("z", 60, e); }, "E-Unexpected ISSTI", 4},
        {[] { std::string e, n; bool b = false; std::int32_t u = 0; vtdfro("xx", b, u, n, e); },
         "E-Unexpected ACTION xx", 4},
        {[] { std::string e, f, o; vtdphs("q", f, o, 0, e); }, "E-Unexpected ACTION=q", 4},
        {[] { std::string e, f = "z", o = "n"; vtdphs("s", f, o, 0, e); }, "E-Unexpected DUPFAT value to set", 4},
        {[] { std::string e, f = "w", o = "q"; vtdphs("s", f, o, 0, e); }, "E-Unexpected DUPOCC value to set", 4},
        {[] { std::string e, c; std::int32_t a = 0, b = 0, d = 0; vtstil("x", "n", c, a, b, d, e); },
         "E-Unexpected ACTION=x", 4},
        {[] { std::string e, c; vtccmp(c, 5, e); }, "E-CMPILE not long enough", 4},
        {[] { std::string e, c; vtrun::vtrcon.replace(26, 2, "ZZ"); vtccmp(c, e); }, "E-Unknown compiler:ZZ", 4},
        {[] { std::string e; bool b; vtrun::flag(7) = 'q'; vtcmdf(b, e); }, "E-UNEXPECTED VALUE OF VTRCON\\(7:7\\)", 4},
        {[] { std::string e; bool b; vtrun::flag(5) = 'q'; vtfprt(b, e); }, "E-UNEXPECTED VALUE OF VTRCON\\(5:5\\)", 1},
        {[] { std::string e; bool b; vtrun::flag(15) = 'q'; vtefo(b, e); }, "E-UNEXPECTED VALUE OF VTRCON\\(15:15\\)", 4},
        {[] { std::string e; bool b; vtrun::flag(17) = 'q'; vteci(b, e); }, "E-UNEXPECTED VALUE OF VTRCON\\(17:17\\)", 4},
        {[] { std::string e, h; vtrun::flag(13) = 'q'; vteha(h, e); }, "E-UNEXPECTED VALUE OF VTRCON\\(13:13\\)", 4},
        {[] { std::string e; char c; std::int32_t u; vtrun::flag(19) = 'q'; vtlog(c, u, e); },
         "E-Unexpected LOG info in VTRCON\\(19:19\\)", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                vt_test::terminal_to_stderr();
                c.call();
            },
            testing::ExitedWithCode(c.code), c.text);
    }
}

// In vtdphs, s sets the policy, o notes an occurrence on a unit and m prints the closing message.
// Under policy w an occurrence is only remembered and the run goes on.
TEST_F(Vtrcon, DuplicateHeadersUnderWarnPolicy) {
    const auto dir = std::filesystem::temp_directory_path() / ("vtrcon_dup_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string msg;
    vtio::OpenOptions o;
    o.status = "replace";
    ASSERT_EQ(vtio::open_unit(71, (dir / "first.har").string(), o, msg), 0) << msg;
    ASSERT_EQ(vtio::open_unit(72, (dir / "second.har").string(), o, msg), 0) << msg;
    std::string e, fat = "w", occ = " ";
    vtdphs("s", fat, occ, 0, e);  // blank occurrence keeps the flag
    EXPECT_EQ(vtrun::flag(18), 'n');
    occ = "y";
    // Both units need an open file, since o records the file's name in dupfil. The second
    // occurrence must not replace the first name.
    vtdphs("o", fat, occ, 71, e);
    vtdphs("o", fat, occ, 72, e);
    EXPECT_EQ(fat, "w");
    EXPECT_EQ(vtrun::flag(18), 'y');
    EXPECT_NE(vtrun::dupfil.find("first.har"), std::string::npos);
    vt_output::terminal_capture cap;
    e = " ";
    vtdphs("m", fat, occ, 0, e);
    EXPECT_EQ(cap.text(), " \n %%WARNING. There have been duplicate headers on at least one file.\n First such file is\n " +
                              vtrun::dupfil + "\n See the LOG file (if is one) for details.\n \n");
    EXPECT_EQ(e, "W-Have been duplicate headers");
    vtio::close_unit(71, true, msg);
    vtio::close_unit(72, true, msg);
    std::filesystem::remove_all(dir);
}

// No policy is set and fat is empty, so the default d applies and the very first occurrence ends
// the run with code 1.
TEST_F(Vtrcon, DuplicateHeaderUnderDeletePolicyStops) {
    auto occurrence = [] {
        vt_test::terminal_to_stderr();
        std::string e;
        std::string fat;
        std::string occ = "y";
        vtdphs("o", fat, occ, 0, e);
    };
    EXPECT_EXIT(occurrence(), testing::ExitedWithCode(1), "E-Duplicate headers");
}

TEST_F(Vtrcon, InputLineSlotsAreApart) {
    std::string e, ch = "Q";
    std::int32_t lno = 4, cno = 9, cur = 0;
    // Two i calls bring the count of slot n to 2, while slot u still gives 0 below.
    vtstil("i", "n", ch, lno, cno, cur, e);
    vtstil("i", "n", ch, lno, cno, cur, e);
    EXPECT_EQ(cur, 2);
    vtstil("L", "u", ch, lno, cno, cur, e);
    EXPECT_EQ(cur, 0);
    vtstil("s", "u", ch, lno, cno, cur, e);
    ch.clear();
    lno = cno = cur = 0;
    // Query a answers with the values just stored in u; the variables were cleared, so they can
    // only come from the slot.
    vtstil("?", "a", ch, lno, cno, cur, e);
    EXPECT_EQ(ch, "Q");
    EXPECT_EQ(lno, 4);
    EXPECT_EQ(cno, 9);
    // Slot n has kept its count of 2. Its character is still blank although Q was passed to both i
    // calls, so i does not store the character.
    vtstil("?", "n", ch, lno, cno, cur, e);
    EXPECT_EQ(ch, " ");
    EXPECT_EQ(cur, 2);
    vtstil("b", "u", ch, lno, cno, cur, e);
    vtstil("L", "n", ch, lno, cno, cur, e);
    EXPECT_EQ(cur, 0);
}
