// The processor time of timed actions, component labels and the arithmetic error report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/kxrun1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtrcon.hpp"
#include "support/death_helpers.hpp"
#include "tokens/component_labels.hpp"
#include "tokens/cpu_per_action.hpp"

namespace {

namespace k = kdkxcom1;

// Twelve formulas F1..F12 (instruction groups 1..12, lines 101..112; F3 has no left-hand
// coefficient, F4 was introduced in condensation), two equations, two variables, one update.
struct TimedActions : ::testing::Test {
    void SetUp() override {
        vtrun::apply_defaults(1);
        k::reset();
        kxrun1::reset();
        cpu_per_action::reset();
        k::numig = 14;
        k::igtp.set_rows(14, "fm");
        k::igtbn.set_rows(14, 0);
        k::iglno.set_rows(14, 0);
        for (std::int32_t i = 1; i <= 12; ++i) k::igtbn(i) = i, k::iglno(i) = 100 + i;
        k::igtp(13) = k::igtp(14) = "eq";
        k::igtbn(13) = 1, k::igtbn(14) = 2;
        k::numfm = k::mmnfm = 12;
        k::fmlscn.set_rows(12, 0);
        k::fmtp.set_rows(12, 'u');
        for (std::int32_t i = 1; i <= 12; ++i) k::fmlscn(i) = i;
        k::fmlscn(3) = 0;
        k::fmtp(4) = 'e';
        k::numcs = k::mmncs = 12;
        k::csnam.set_rows(12, "");
        for (std::int32_t i = 1; i <= 12; ++i) k::csnam(i) = "C" + std::to_string(i);
        k::numvc = k::mmnvc = 2;
        k::vcnam.set_rows(2, "");
        k::vcnam(1) = "x", k::vcnam(2) = "y";
        k::vcbseq.set_rows(2, 2);
        k::mmneq = 2;
        k::eqnam.set_rows(2, "");
        k::eqnam(1) = "E_one", k::eqnam(2) = "E_two";
        k::udlscn.set_rows(1, 5);
        k::igtp.set_rows(14, "fm");
        for (std::int32_t i = 1; i <= 12; ++i) k::igtp(i) = "fm";
        k::igtp(13) = k::igtp(14) = "eq";
        std::string e;
        cpu_per_action::start_pass(e);
    }
    std::string report(std::string_view kind) {
        vt_output::terminal_capture cap;
        std::string e;
        kxcpu1act(kind, 0.0, -1, 0, e);
        return cap.text();
    }
};

TEST_F(TimedActions, SecondsTexts) {
    struct seconds_case {
        float seconds;
        const char* text;
    };
    const seconds_case cases[] = {{0.0f, "zero"},        {0.00004f, "less than 0.0001"}, {1.5f, "1.5000"},
                                  {12.0f, "12.0000"},    {1e10f, "**************"},      {0.00006f, "0.0001"}};
    for (const seconds_case& c : cases) {
        std::string text, e;
        kxcpu1actcpustring(c.seconds, text, e);
        EXPECT_EQ(text, c.text) << c.seconds;
    }
}

TEST_F(TimedActions, ActionTexts) {
    struct text_case {
        const char* kind;
        std::int32_t igno;
        const char* var;
        const char* text;
    };
    const text_case cases[] = {
        {"fm", 2, " ", "Formula for \"C2\" at line number 102"},
        {"fm", 3, " ", "Formula at line number 103"},
        {"fm", 4, " ", "Formula for \"C4\" (introduced in condensation)"},
        {"sm", 13, "x", "Submat. Var \"x\" eq \"E_one\""},
        {"bs", 14, "y", "Bsolve. Var \"y\" eq \"E_two\""},
        {"ud", 5, " ", "Update of Coefficient \"C5\""},
    };
    for (const text_case& c : cases) {
        std::string text, e;
        kxcpu1actstring(c.kind, c.igno, c.var, text, e);
        EXPECT_EQ(text, c.text) << c.kind;
    }
}

TEST_F(TimedActions, TheLongestTenFormulasHigherNumberFirstOnTies) {
    for (std::int32_t i = 1; i <= 12; ++i) k::fmcputime(i) = static_cast<float>(i % 6 + 1);
    const std::string text = report("fm");
    std::vector<std::string> lines;
    for (std::size_t p = 0, q; (q = text.find('\n', p)) != std::string::npos; p = q + 1) lines.push_back(text.substr(p, q - p));
    ASSERT_GE(lines.size(), 13u);
    EXPECT_EQ(lines[1], " Longest 10 Formula CPU times follow.");
    EXPECT_EQ(lines[2], "  [CPU 6.0000 sec. Formula for \"C11\" at line number 111.]");
    EXPECT_EQ(lines[3], "  [CPU 6.0000 sec. Formula for \"C5\" at line number 105.]");
    EXPECT_EQ(lines[4], "  [CPU 5.0000 sec. Formula for \"C10\" at line number 110.]");
    EXPECT_EQ(lines[11], "  [CPU 2.0000 sec. Formula for \"C1\" at line number 101.]");
    EXPECT_EQ(lines[12], " End of report of longest 10 CPU times.");
    // the reported entries stay negated; the two left over are reported next
    EXPECT_LT(k::fmcputime(11), 0.0f);
    EXPECT_EQ(k::fmcputime(6), 1.0f);
    const std::string again = report("fm");
    EXPECT_NE(again.find("Longest 2 Formula CPU times follow."), std::string::npos);
}

TEST_F(TimedActions, NothingAboveZeroWritesNothing) {
    EXPECT_EQ(report("fm"), "");
    k::fmcputime(1) = -3.0f;
    EXPECT_EQ(report("fm"), "");
    vt_output::terminal_capture cap;
    std::string e;
    kxcpu1act("fm", 0.0, 0, 0, e);
    EXPECT_EQ(cap.text(), "");
}

TEST_F(TimedActions, OneActionLineAndItsTime) {
    vt_output::terminal_capture cap;
    std::string e;
    double start = 0.0;
    kxicpu1act("fm", start, e);
    kxcpu1act("fm", start - 1.5, 2, 0, e);
    EXPECT_EQ(cap.text().rfind("  [CPU 1.5", 0), 0u) << cap.text();
    EXPECT_NE(cap.text().find(" sec. Formula for \"C2\" at line number 102.]"), std::string::npos);
    EXPECT_GE(k::fmcputime(2), 1.5f);
}

TEST_F(TimedActions, TheSubmatrixListKeepsTheTenLongest) {
    std::string e;
    vt_output::terminal_capture cap;
    kxcpu1act("sm", -2.0, 13, 1, e);  // about 2 s: position 1, minimum 0 at position 2
    EXPECT_EQ(k::minsmtopcpupos, 2);
    EXPECT_EQ(k::minsmtopcputime, 0.0f);
    EXPECT_EQ(k::smtopcpuinfo[0].vcno, 1);
    EXPECT_EQ(k::smtopcpuinfo[0].eqno, 1);
    kxcpu1act("sm", -3.0, 14, 2, e);  // about 3 s: position 2, minimum then 0 at position 3
    EXPECT_EQ(k::minsmtopcpupos, 3);
    EXPECT_EQ(k::smtopcpuinfo[1].eqno, 2);
    const std::string text = report("sm");
    EXPECT_NE(text.find("Longest 2 Submatrix CPU times follow."), std::string::npos);
    EXPECT_LT(text.find("Var \"y\" eq \"E_two\""), text.find("Var \"x\" eq \"E_one\""));
}

TEST_F(TimedActions, SeveralThreadsGiveElapsedTimesForSubmatricesAndUpdates) {
    kxrun1::numthreadsforsm = kxrun1::numthreadsforud = 4;
    std::string e;
    vt_output::terminal_capture cap;
    double start = 0.0;
    kxicpu1act("sm", start, e);
    kxcpu1act("sm", start, 13, 1, e);
    kxicpu1act("ud", start, e);
    k::igtp(12) = "ud";
    k::igtbn(12) = 1;
    kxcpu1act("ud", start, 12, 0, e);
    kxicpu1act("fm", start, e);
    kxcpu1act("fm", start, 2, 0, e);
    const std::string& t = cap.text();
    EXPECT_NE(t.find("  [Elapsed "), std::string::npos);
    EXPECT_NE(t.find(" sec. Update of Coefficient \"C5\".]"), std::string::npos);
    EXPECT_EQ(t.find("[CPU "), t.rfind("[CPU "));  // the formula only
    EXPECT_NE(t.find("[CPU "), std::string::npos);
}

using TimedActionsDeath = TimedActions;

TEST_F(TimedActionsDeath, UnknownKindStops) {
    std::string e;
    double start = 0.0;
    VT_EXPECT_STOP(kxicpu1act("eq", start, e), 4, "E-Unexpected ACTTP: eq");
    VT_EXPECT_STOP(kxcpu1act("xx", start, 1, 0, e), 4, "E-Unexpected ACTTP: xx");
}

// ---- component labels -------------------------------------------------------------------------

// Coefficients X over S1 x S2, Y over S1, Z without arguments, W over S1 x S3 (S3 names unknown).
struct Labels : ::testing::Test {
    void SetUp() override {
        vtrun::apply_defaults(1);
        k::reset();
        qrinc1::reset();
        qrinc3::reset();
        k::numst = k::mmnst = 3;
        k::stnam.set_rows(3, "");
        k::stnam(1) = "S1", k::stnam(2) = "S2", k::stnam(3) = "S3";
        k::ssz.set_rows(3, 0);
        k::ssz(1) = 2, k::ssz(2) = 3, k::ssz(3) = 6;
        k::stelst.set_rows(3, 'k');
        k::stelst(3) = 'u';
        k::stadd.set_rows(3, 0);
        k::stadd(1) = 1, k::stadd(2) = 3, k::stadd(3) = 0;
        std::string e;
        qrinc3::allel("p", 5, e);
        for (std::int32_t i = 1; i <= 5; ++i) qrinc3::stel.set(i, std::string(1, static_cast<char>('a' + i - 1)));
        k::numcs = k::mmncs = 4;
        k::csnam.set_rows(4, "");
        k::csnam(1) = "X", k::csnam(2) = "Y", k::csnam(3) = "Z", k::csnam(4) = "WWWWWWWWWWWW";
        k::csnind.set_rows(4, 0);
        k::csnind(1) = 2, k::csnind(2) = 1, k::csnind(3) = 0, k::csnind(4) = 2;
        k::csstnp.set_rows(4, 1);
        k::csstnp(2) = 3, k::csstnp(4) = 4;
        qrinc1::csstn.set_rows(5, 1);
        qrinc1::csstn(2) = 2, qrinc1::csstn(5) = 3;
    }
    std::string label(std::int32_t cs, bool usecmpno, std::int32_t cmpno, std::int32_t a1, std::int32_t a2, bool quo,
                      std::int32_t* length = nullptr) {
        std::string chstr(128, ' '), e;
        std::int32_t l = 0;
        kxcvac("cs", cs, usecmpno, cmpno, a1, a2, 0, 0, 0, 0, 0, ",", quo, chstr, l, e);
        if (length) *length = l;
        return chstr.substr(0, static_cast<std::size_t>(l));
    }
};

TEST_F(Labels, TheExamples) {
    EXPECT_EQ(label(1, false, 0, 1, 2, true), "X(\"a\",\"d\")");
    EXPECT_EQ(label(1, false, 0, 1, 2, false), "X(a,d)");
    EXPECT_EQ(label(1, true, 0, 0, 0, true), "X(S1,S2)");
    EXPECT_EQ(label(2, false, 0, 1, 0, true), "Y(\"a\")");
    EXPECT_EQ(label(4, false, 0, 1, 5, true), "WWWWWWWWWWWW(\"a\",5)");
    EXPECT_EQ(label(3, true, 4, 0, 0, true), "Z");
    EXPECT_EQ(label(3, false, 0, 9, 9, true), "Z");
    EXPECT_EQ(label(2, true, 0, 0, 0, true), "Y(S1)");
}

TEST_F(Labels, ComponentNumbersRunFirstArgumentFastest) {
    EXPECT_EQ(label(1, true, 1, 0, 0, false), "X(a,c)");
    EXPECT_EQ(label(1, true, 2, 0, 0, false), "X(b,c)");
    EXPECT_EQ(label(1, true, 6, 0, 0, false), "X(b,e)");  // the size: last element of each
}

TEST_F(Labels, ALabelLongerThanItsFieldIsCut) {
    std::string chstr(5, ' '), e;
    std::int32_t l = 0;
    kxcvac("cs", 1, false, 0, 1, 2, 0, 0, 0, 0, 0, ",", true, chstr, l, e);
    EXPECT_EQ(chstr, "X(\"a\"");
    EXPECT_EQ(l, 5);
}

using LabelsDeath = Labels;

TEST_F(LabelsDeath, Stops) {
    std::string chstr(128, ' '), e;
    std::int32_t l = 0;
    VT_EXPECT_STOP(kxcvac("cs", 1, true, 7, 0, 0, 0, 0, 0, 0, 0, ",", true, chstr, l, e), 4,
                   "ThisName=X, cmpno=7, ThisSize=6(.|\n)*CSVCNO=1, CSVCTP=cs(.|\n)*E-CMPNO out of range");
    VT_EXPECT_STOP(kxcvac("cs", 1, true, -1, 0, 0, 0, 0, 0, 0, 0, ",", true, chstr, l, e), 4, "E-Unexpected Cmpno\\(\\)");
    VT_EXPECT_STOP(kxcvac("xx", 1, true, 1, 0, 0, 0, 0, 0, 0, 0, ",", true, chstr, l, e), 4, "E-Unexpected CSVCTP:xx");
    VT_EXPECT_STOP(kxcvac("cs", 9, true, 1, 0, 0, 0, 0, 0, 0, 0, ",", true, chstr, l, e), 4, "E-cs row 9 outside 1..4");
}

}  // namespace
