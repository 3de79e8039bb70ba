// The processor time of timed actions, component labels and the arithmetic error report.
#include <gtest/gtest.h>

#include <cstdlib>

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
        // For the last two groups the table number is an equation number: group 14 leads to
        // equation 2, E_two.
        k::igtbn(13) = 1, k::igtbn(14) = 2;
        k::numfm = k::mmnfm = 12;
        k::fmlscn.set_rows(12, 0);
        k::fmtp.set_rows(12, 'u');
        for (std::int32_t i = 1; i <= 12; ++i) k::fmlscn(i) = i;
        // A zero coefficient number makes the text of group 3 leave out the name and give just the
        // line number.
        k::fmlscn(3) = 0;
        // The mark e replaces the line number of group 4 by "(introduced in condensation)",
        // although iglno(4) holds 104.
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
        // The single update row names coefficient 5. A group whose igtbn is 1 and whose type is ud
        // is therefore reported as an update of C5.
        k::udlscn.set_rows(1, 5);
        k::igtp.set_rows(14, "fm");
        for (std::int32_t i = 1; i <= 12; ++i) k::igtp(i) = "fm";
        k::igtp(13) = k::igtp(14) = "eq";
        std::string e;
        cpu_per_action::start_pass(e);
    }
    // Returns the closing list for one kind of action. The group number -1 asks kxcpu1act for that
    // list, where a positive number reports a single action.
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
    // The limits follow from four decimals: 0.00004 would round to 0.0000 and gets words instead,
    // while 0.00006 rounds up to 0.0001. 1e10 would need 16 characters with its decimals and shows
    // as stars.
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
    // The variable name is used by the sm and bs texts alone, so the other rows pass a blank. The
    // equation name comes from the group: 13 gives igtbn(13) = 1 and so E_one.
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
    // The times run 2, 3, 4, 5, 6, 1 and then repeat, so each value belongs to two formulas six
    // apart. Sorted, 11 and 5 lead with 6 s, 7 and 1 close the ten with 2 s, and 12 and 6 with 1 s
    // are left over.
    for (std::int32_t i = 1; i <= 12; ++i) k::fmcputime(i) = static_cast<float>(i % 6 + 1);
    const std::string text = report("fm");
    std::vector<std::string> lines;
    // Cuts the text at each line feed. Characters after the last line feed are dropped, so a line
    // counts only when it was ended.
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
    // Formula 6 was not among the ten, so its time keeps its positive sign and it can still be
    // listed by the next report.
    EXPECT_EQ(k::fmcputime(6), 1.0f);
    const std::string again = report("fm");
    EXPECT_NE(again.find("Longest 2 Formula CPU times follow."), std::string::npos);
}

TEST_F(TimedActions, NothingAboveZeroWritesNothing) {
    EXPECT_EQ(report("fm"), "");
    // A negative time marks an entry as already reported, so it must not be listed even though it
    // is not zero.
    k::fmcputime(1) = -3.0f;
    EXPECT_EQ(report("fm"), "");
    vt_output::terminal_capture cap;
    std::string e;
    // Group number 0 neither names an action nor asks for the list, and nothing is written.
    kxcpu1act("fm", 0.0, 0, 0, e);
    EXPECT_EQ(cap.text(), "");
}

TEST_F(TimedActions, OneActionLineAndItsTime) {
    vt_output::terminal_capture cap;
    std::string e;
    double start = 0.0;
    kxicpu1act("fm", start, e);
    // Moving the start 1.5 s back gives a known minimum time without waiting for it.
    kxcpu1act("fm", start - 1.5, 2, 0, e);
    // 1.5 s plus what the process used in between: a loaded machine may charge it a little more
    // than the call took.
    const std::string& t = cap.text();
    // The prefix is 7 characters long, which is why the number is taken from position 7 below.
    // rfind with position 0 accepts a match at the very start only.
    ASSERT_EQ(t.rfind("  [CPU ", 0), 0u) << t;
    const std::size_t sec = t.find(" sec. Formula for \"C2\" at line number 102.]");
    ASSERT_NE(sec, std::string::npos) << t;
    const std::string time = t.substr(7, sec - 7);
    EXPECT_EQ(time.size(), 6u) << t;  // four decimals
    const double shown = std::stod(time);
    EXPECT_GE(shown, 1.5) << t;
    EXPECT_LT(shown, 2.5) << t;
    // The time is also kept for the closing list, not just printed.
    EXPECT_GE(k::fmcputime(2), 1.5f);
}

TEST_F(TimedActions, TheSubmatrixListKeepsTheTenLongest) {
    std::string e;
    vt_output::terminal_capture cap;
    // A negative start stands for a moment before the processor clock began, so the result is 2 s
    // plus what the process has used so far. The clock cannot run backwards, so the later call
    // with -3.0 is sure to be the longer one.
    kxcpu1act("sm", -2.0, 13, 1, e);  // about 2 s: position 1, minimum 0 at position 2
    // The minimum entry is the one to be overwritten next. While the list is not full this is the
    // first empty position, whose time is 0, so it moves from 2 to 3 with the next action.
    EXPECT_EQ(k::minsmtopcpupos, 2);
    EXPECT_EQ(k::minsmtopcputime, 0.0f);
    EXPECT_EQ(k::smtopcpuinfo[0].vcno, 1);
    // The equation number is derived from the group, igtbn(13) = 1, while the variable number is
    // the last number passed in the call.
    EXPECT_EQ(k::smtopcpuinfo[0].eqno, 1);
    kxcpu1act("sm", -3.0, 14, 2, e);  // about 3 s: position 2, minimum then 0 at position 3
    EXPECT_EQ(k::minsmtopcpupos, 3);
    EXPECT_EQ(k::smtopcpuinfo[1].eqno, 2);
    const std::string text = report("sm");
    EXPECT_NE(text.find("Longest 2 Submatrix CPU times follow."), std::string::npos);
    // The list is sorted by time and not by the order of entry: y with about 3 s comes before x
    // with about 2 s.
    EXPECT_LT(text.find("Var \"y\" eq \"E_two\""), text.find("Var \"x\" eq \"E_one\""));
}

TEST_F(TimedActions, SeveralThreadsGiveElapsedTimesForSubmatricesAndUpdates) {
    // With four threads, sm and ud actions are reported as elapsed time. Formulas have no such
    // switch here and stay with processor time.
    kxrun1::numthreadsforsm = kxrun1::numthreadsforud = 4;
    std::string e;
    vt_output::terminal_capture cap;
    double start = 0.0;
    kxicpu1act("sm", start, e);
    kxcpu1act("sm", start, 13, 1, e);
    kxicpu1act("ud", start, e);
    // Turns group 12 from a formula into an update of row 1. The chain igtbn(12) = 1, udlscn(1) =
    // 5 then gives the C5 expected below.
    k::igtp(12) = "ud";
    k::igtbn(12) = 1;
    kxcpu1act("ud", start, 12, 0, e);
    kxicpu1act("fm", start, e);
    kxcpu1act("fm", start, 2, 0, e);
    const std::string& t = cap.text();
    EXPECT_NE(t.find("  [Elapsed "), std::string::npos);
    EXPECT_NE(t.find(" sec. Update of Coefficient \"C5\".]"), std::string::npos);
    // The first and last occurrence are the same when there is exactly one, but also when there is
    // none, so the next check is needed to rule out none.
    EXPECT_EQ(t.find("[CPU "), t.rfind("[CPU "));  // the formula only
    EXPECT_NE(t.find("[CPU "), std::string::npos);
}

using TimedActionsDeath = TimedActions;

TEST_F(TimedActionsDeath, UnknownKindStops) {
    std::string e;
    double start = 0.0;
    // The letters eq are a valid group type in igtp but no kind of timed action; actions on
    // equations are named sm or bs.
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
        // The mark u says that the element names of S3 are unknown, so labels show the element
        // number instead.
        k::stelst(3) = 'u';
        k::stadd.set_rows(3, 0);
        // Each entry is the position in stel of the set's first element, counted from 1. S1 has a
        // and b at 1 and 2, S2 has c, d and e from 3 to 5, and S3 has no names and so 0.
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
        // csstnp gives the position in csstn where the argument sets of a coefficient begin. X
        // reads entries 1 and 2, Y entry 3, W entries 4 and 5; with the values set below, these
        // are S1 and S2, S1, and S1 and S3. Z has no arguments and its position is not needed.
        k::csstnp(2) = 3, k::csstnp(4) = 4;
        qrinc1::csstn.set_rows(5, 1);
        qrinc1::csstn(2) = 2, qrinc1::csstn(5) = 3;
    }
    // Builds a label in a field of 128 blanks and returns the part that kxcvac reports as used.
    // Either a component number or up to two element numbers select the component; the other five
    // index places stay 0.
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
    // Element 2 of S2 is found at stel position 3 + 2 - 1 = 4, which is d.
    EXPECT_EQ(label(1, false, 0, 1, 2, true), "X(\"a\",\"d\")");
    EXPECT_EQ(label(1, false, 0, 1, 2, false), "X(a,d)");
    // Component number 0 with usecmpno set asks for the general label, with set names in place of
    // elements and without quotes even though quo is true.
    EXPECT_EQ(label(1, true, 0, 0, 0, true), "X(S1,S2)");
    EXPECT_EQ(label(2, false, 0, 1, 0, true), "Y(\"a\")");
    // An element known by number alone is written without quotes, also when quotes are asked for.
    EXPECT_EQ(label(4, false, 0, 1, 5, true), "WWWWWWWWWWWW(\"a\",5)");
    // A coefficient without arguments gives its bare name; the component number 4 here and the
    // element numbers 9 in the next check are ignored, not refused.
    EXPECT_EQ(label(3, true, 4, 0, 0, true), "Z");
    EXPECT_EQ(label(3, false, 0, 9, 9, true), "Z");
    EXPECT_EQ(label(2, true, 0, 0, 0, true), "Y(S1)");
}

TEST_F(Labels, ComponentNumbersRunFirstArgumentFastest) {
    EXPECT_EQ(label(1, true, 1, 0, 0, false), "X(a,c)");
    // The number is a1 + (a2 - 1) * 2, as S1 has two elements. Number 2 gives b and c; number 6 =
    // 2 + (3 - 1) * 2 gives b and e.
    EXPECT_EQ(label(1, true, 2, 0, 0, false), "X(b,c)");
    EXPECT_EQ(label(1, true, 6, 0, 0, false), "X(b,e)");  // the size: last element of each
}

TEST_F(Labels, ALabelLongerThanItsFieldIsCut) {
    std::string chstr(5, ' '), e;
    std::int32_t l = 0;
    kxcvac("cs", 1, false, 0, 1, 2, 0, 0, 0, 0, 0, ",", true, chstr, l, e);
    // The full label has 10 characters. The field keeps its size and holds the first 5, and the
    // returned length is that of the cut text, not of the full label.
    EXPECT_EQ(chstr, "X(\"a\"");
    EXPECT_EQ(l, 5);
}

using LabelsDeath = Labels;

TEST_F(LabelsDeath, Stops) {
    std::string chstr(128, ' '), e;
    std::int32_t l = 0;
    // X has 2 * 3 = 6 components, so 7 is the first number above the range. The pattern between
    // the pieces lets other output lie between them.
    VT_EXPECT_STOP(kxcvac("cs", 1, true, 7, 0, 0, 0, 0, 0, 0, 0, ",", true, chstr, l, e), 4,
                   "ThisName=X, cmpno=7, ThisSize=6(.|\n)*CSVCNO=1, CSVCTP=cs(.|\n)*E-CMPNO out of range");
    VT_EXPECT_STOP(kxcvac("cs", 1, true, -1, 0, 0, 0, 0, 0, 0, 0, ",", true, chstr, l, e), 4, "E-Unexpected Cmpno\\(\\)");
    VT_EXPECT_STOP(kxcvac("xx", 1, true, 1, 0, 0, 0, 0, 0, 0, 0, ",", true, chstr, l, e), 4, "E-Unexpected CSVCTP:xx");
    // The upper limit in the message is numcs, the four coefficients of the fixture.
    VT_EXPECT_STOP(kxcvac("cs", 9, true, 1, 0, 0, 0, 0, 0, 0, 0, ",", true, chstr, l, e), 4, "E-cs row 9 outside 1..4");
}

}  // namespace

// ---- the arithmetic error report ------------------------------------------------------------

#include <cstdio>
#include <fstream>
#include <iterator>

#include "datastatements/ds_fixture.hpp"
#include "headerarray/general_v3_io.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "memory/sim_stores.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_text.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tokens/aritherror.hpp"
#include "tokens/kdstack.hpp"
#include "tokens/kxier.hpp"
#include "tokens/token_records.hpp"

namespace {

using namespace ds_test;

// The records of a stored statement as the Auxiliary Table file holds them.
struct stored {
    tkstore rec = tkstore(200, blank_tkrec);
    std::int32_t end = 0;
    // Appends one token behind the last used record. A token may take several records, so end
    // moves on by the count that kdttk returns; returning the object lets the formulas be written
    // as a chain of calls.
    stored& tk(std::string_view tktp, std::int32_t v, std::string_view text = "") {
        std::int32_t nrec = 0;
        std::string e;
        kdttk(0, 200, "MMREC", rec, end + 1, tktp, v, text, nrec, e);
        end += nrec;
        return *this;
    }
    stored& op(std::string_view o) { return tk("op", 0, o); }
    // Copies the used records as strings of 4 characters, the length passed to putcv. The length
    // is given explicitly because a record is not taken to end with a null character.
    vt::array1<std::string> strings() const {
        vt::array1<std::string> s;
        for (std::int32_t i = 1; i <= end; ++i) s.push_back(std::string(rec(i).data(), 4));
        return s;
    }
};

// Indices i, j, t over S, SECTOR, TIME.
stored formula1() {  // R3(i,j,t) = {SCAL}^{I2(i,j)} + I3(i,j,t) / SCAL
    stored s;
    // Each ALL is followed by an index number and the set it runs over. All three stay open over
    // the whole formula and are closed by the three EALL at the end.
    s.op("BFM").op("ALL").tk("in", 1).tk("st", S).op("ALL").tk("in", 2).tk("st", SECTOR).op("ALL").tk("in", 3).tk("st", TIME);
    s.tk("rv", R3).tk("in", 1).tk("in", 2).tk("in", 3).op(":=");
    s.tk("rv", SCAL).op("^").tk("rv", I2).tk("in", 1).tk("in", 2).op("R+");
    // This is the first and only division of the formula, so errordivno = 1 selects it, with
    // I3(i,j,t) as numerator and SCAL as denominator.
    s.tk("rv", I3).tk("in", 1).tk("in", 2).tk("in", 3).op("/").tk("rv", SCAL);
    return s.op("EALL").op("EALL").op("EALL").op("EFM");
}
stored formula2() {  // SCAL = SQRT{SCAL + R9...} only scalars: SQRT{SCAL - SCAL}
    stored s;
    // BFARG and EFARG enclose the function argument, which the report prints by itself as SCAL -
    // SCAL. The round brackets stored around it are rendered as braces in SQRT{SCAL - SCAL}.
    s.op("BFM").tk("rv", SCAL).op(":=").tk("fn", 0, "SQRT").op("(").op("BFARG").tk("rv", SCAL).op("R-").tk("rv", SCAL);
    return s.op("EFARG").op(")").op("EFM");
}

struct ArithReport : Model {
    static constexpr std::int32_t axtun = 63;
    static constexpr std::int32_t failun = 64;
    std::string msg;

    void SetUp() override {
        Model::SetUp();
        dir = vt_test::scratch_dir("vt_kxier_");
        // Files left by an earlier run are removed first, so each test starts from an empty
        // directory.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        aritherror::reset();
        kdstack::reset();
        kdqrim::reset();
        qrinc5::innam.set_rows(3, "");
        qrinc5::innam(1) = "i", qrinc5::innam(2) = "j", qrinc5::innam(3) = "t";
        qrinc5::numin = qrinc5::mmnin = 3;
        // the Auxiliary Table file with the stored statements
        open(axtun, dir / "m.axt", "replace");
        har_files::ensure_har_file_index(axtun);
        std::string e;
        const stored f1 = formula1(), f2 = formula2();
        // The header name is the type of action followed by its number, so currentactno1 = 1 with
        // type fm leads to FM1. The strings must be 4 characters long for the report to accept
        // them.
        putcv(axtun, "FM1", f1.strings(), f1.end, 1, f1.end, 4, "formula 1", e);
        putcv(axtun, "FM2", f2.strings(), f2.end, 1, f2.end, 4, "formula 2", e);
        // One string of length 8 in place of records of length 4; InternalStops uses this header
        // to provoke the stop on a wrong shape.
        vt::array1<std::string> eight{"ABCDEFGH"};
        putcv(axtun, "FM3", eight, 1, 1, 1, 8, "eight", e);
        putcv(axtun, "SME12V345", f2.strings(), f2.end, 1, f2.end, 4, "submatrix 12, 345", e);
        // The file is written, closed and opened again as an old one, with its index built from
        // the contents. The report thus reads the statements from the file as a later program
        // would.
        har_files::remove_har_file_index(axtun);
        vtio::close_unit(axtun, false, msg);
        open(axtun, dir / "m.axt", "old");
        read_header_methods::create_har_file_index(axtun);
        // the assertion-failure file
        kxbas1::assertfailunit = failun;
        kxbas1::assertfailfilename = (dir / "m-assert-arith-fail.har").string();
        // The report writes the coefficient values to this unit. It must be open, have an index
        // and be marked as open before kxier is called.
        open(failun, kxbas1::assertfailfilename, "replace");
        har_files::ensure_har_file_index(failun);
        kxbas1::assertfailopen = true;
        // the statement being computed: formula 1, instruction group 1, with three active indices
        aritherror::currentaction = vt::pad("formula for coefficient \"R3\"", 120);
        aritherror::currentaction2 = vt::pad("at line 15 in the KDL file", 120);
        aritherror::currentigno = 1;
        aritherror::currentigtp = "fm";
        aritherror::currentactno1 = 1;
        aritherror::numactiveind = 3;
        const std::pair<const char*, std::int32_t> ind[] = {{"i", S}, {"j", SECTOR}, {"t", TIME}};
        for (std::int32_t k = 1; k <= 3; ++k) {
            aritherror::indname(k) = vt::pad(ind[k - 1].first, 12);
            aritherror::indsetno(k) = ind[k - 1].second;
        }
        // Positions count from 1 here too, and entry 0 is not used. The values are element
        // numbers: 2 in S, 1 in SECTOR and 3 in TIME, shown in the report as bbbbbb, x1 and t3.
        aritherror::errorindval[1] = 2, aritherror::errorindval[2] = 1, aritherror::errorindval[3] = 3;
        kdkxcom1::igpostsim.set_rows(1, 'n');
    }
    void TearDown() override {
        // The index is removed before its unit is closed, the order used wherever these files are
        // closed here. The test for an open unit allows for a test that ended early.
        for (std::int32_t u : {axtun, failun}) {
            har_files::remove_har_file_index(u);
            if (vtio::is_open(u)) vtio::close_unit(u, false, msg);
        }
        Model::TearDown();
    }
    void open(std::int32_t unit, const std::filesystem::path& p, const char* status) {
        vtio::OpenOptions o;
        o.status = status;
        o.access = vtio::Access::stream;
        o.form = vtio::Form::unformatted;
        // A failed assertion leaves just this helper, not the test that called it, and requires
        // that the helper returns nothing.
        ASSERT_EQ(vtio::open_unit(unit, p.string(), o, msg), 0) << msg;
    }
    // The written assertion-failure file opened for reading.
    void reopen_failures() {
        // The headers were written by a child process, so the index held by this process does not
        // know them. It is dropped and built again from the file.
        har_files::remove_har_file_index(failun);
        vtio::close_unit(failun, false, msg);
        open(failun, kxbas1::assertfailfilename, "old");
        read_header_methods::create_har_file_index(failun);
    }
    std::string lname_of(const char* hd) {
        std::string l;
        vt_header_interface::get_header_info(failun, hd, std::nullopt, &l);
        return l;
    }
    std::vector<double> values_of(const char* hd, std::vector<std::int64_t> extents) {
        general_v3_io::dims15 dims, st, cnt;
        // Unused dimensions keep extent 1, start 1 and count 1, so the whole array is read. With
        // no extents at all, n stays 1 and a scalar is read as a single value.
        dims.fill(1), st.fill(1), cnt.fill(1);
        std::int64_t n = 1;
        for (std::size_t k = 0; k < extents.size(); ++k) dims[k] = cnt[k] = extents[k], n *= extents[k];
        std::vector<double> v(static_cast<std::size_t>(n));
        std::string l, e;
        general_v3_io::getv3dvc(failun, hd, dims, n, v, 1, st, cnt, false, l, e);
        return v;
    }
};

// The report in a child process, its terminal lines kept in a file; returns them.
std::string report_text(ArithReport& t, std::int32_t ier, std::int32_t axt, int code) {
    // The child process shares no memory with the test afterwards, so captured text would be lost
    // with it. A file in the scratch directory carries the lines across.
    const std::string out = (t.dir / "out.txt").string();
    EXPECT_EXIT(
        {
            FILE* f = std::fopen(out.c_str(), "w");
            vt_output::set_terminal_sink([f](std::string_view l) {
                // A string view need not end with a null character, so its length is passed with
                // it.
                std::fprintf(f, "%.*s\n", static_cast<int>(l.size()), l.data());
                // Flushing after each line puts the text in the file whatever way the run is ended
                // by kxier.
                std::fflush(f);
            });
            std::string e;
            kxier(ier, axt, e);
        },
        ::testing::ExitedWithCode(code), "");
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pieces appear in text in this order.
void expect_in_order(const std::string& text, std::initializer_list<std::string> pieces) {
    std::size_t at = 0;
    for (const std::string& p : pieces) {
        const std::size_t f = text.find(p, at);
        EXPECT_NE(f, std::string::npos) << "missing after position " << at << ": " << p << "\n" << text;
        // Stops at the first missing piece, as the later ones have no position to start from and
        // would just add misleading failures.
        if (f == std::string::npos) return;
        // The search goes on behind the piece just found, so a piece listed twice must also appear
        // twice.
        at = f + p.size();
    }
}

// The pieces must appear in this order.
std::string in_order(std::initializer_list<std::string> pieces) {
    std::string rx;
    for (const std::string& p : pieces) {
        if (!rx.empty()) rx += "(.|\n)*";
        // Escapes the characters that have a meaning in a regular expression, so that brackets and
        // dots in the pieces are matched as written. The joining pattern is added unescaped,
        // before each piece but the first.
        for (char c : p) {
            if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) rx += '\\';
            rx += c;
        }
    }
    return rx;
}

// The stored statement as rendered (two lines of 75 columns).
const std::string statement1 =
    "       (ALL,i,S) (ALL,j,SECTOR) (ALL,t,TIME) R3(i,j,t) = SCAL^I2(i,j) +\n  \n       I3(i,j,t) / SCAL";

using ArithReportDeath = ArithReport;

TEST_F(ArithReportDeath, ADivisionByZero) {
    // Code 2 with division number 1 selects the single division of formula 1. The numerator value
    // is set by hand, since nothing is computed in this test.
    aritherror::errordivno = 1;
    aritherror::errorrval1 = 5.0f;
    const std::string report = report_text(*this, 2, axtun, 1);
    // The whole report, line for line, against its golden copy (the scratch file name replaced);
    // VT_UPDATE_GOLDEN=1 writes the golden copy instead.
    {
        std::string whole = report;
        const std::string& fail = kxbas1::assertfailfilename;
        // Replaces the name wherever it occurs. The loop ends because the replacement does not
        // contain the name; an empty name would be found for ever, hence the first condition.
        for (std::size_t at; !fail.empty() && (at = whole.find(fail)) != std::string::npos;)
            whole.replace(at, fail.size(), "<assert-fail file>");
        // the report itself: what the end of the run adds after it depends on the run
        const std::string end = "     End of arithmetic error report\n     ------------------------------\n";
        // Text behind the closing lines is cut off. If those lines are missing nothing is cut, and
        // the comparison then fails on the longer or shorter text.
        if (const std::size_t e = whole.find(end); e != std::string::npos) whole.resize(e + end.size());
        const std::string golden = std::string(VT_TEST_DATA_DIR) + "/golden/division_by_zero_report.txt";
        // In this mode the golden copy is replaced and not compared, but the checks after this
        // block still run.
        if (std::getenv("VT_UPDATE_GOLDEN") != nullptr) {
            std::ofstream(golden, std::ios::binary) << whole;
        } else {
            std::ifstream in(golden, std::ios::binary);
            ASSERT_TRUE(in) << golden;
            EXPECT_EQ(whole, std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    expect_in_order(report,
                   {"    Arithmetic error report\n     -----------------------",
                             " %% Error doing formula for coefficient \"R3\",\n     at line 15 in the KDL file.",
                             "    Division by zero when this is not allowed.\n     This occurred first when:",
                             "    numerator=", "5.0",
                             "    (There are 3 active indices)",
                             "    index \"i\" from set \"S\", value \"bbbbbb\" (element 2)",
                             "    index \"j\" from set \"SECTOR\", value \"x1\" (element 1)",
                             "    index \"t\" from set \"TIME\", value \"t3\" (element 3)",
                             "    Expression for numerator is:", "       I3(i,j,t)",
                             "    Expression for the denominator is:", "       SCAL",
                             "    Expression being evaluated is:", statement1,
                             " [Have written Coefficient values to headers \"0001\" to \"0003\"",
                             "  of file \"" + kxbas1::assertfailfilename + "\".]",
                             "    This occurred doing formula for coefficient \"R3\",", "vtd9.7.4",
                             "    If you have a log file search for \"Arithmetic error report\" to locate the",
                             "    End of arithmetic error report"});
    // the child wrote the values of I2, I3 and SCAL, in coefficient order
    reopen_failures();
    // The order is that of the coefficient numbers: SCAL comes first in the statement yet is
    // written last. SCAL is used twice but written once, and R3 on the left-hand side is not
    // written.
    EXPECT_EQ(lname_of("0001"), "Values of I2");
    EXPECT_EQ(lname_of("0002"), "Values of I3");
    EXPECT_EQ(lname_of("0003"), "Values of SCAL");
    const std::vector<double> scal = values_of("0003", {});
    ASSERT_EQ(scal.size(), 1u);
    // The value is read back in double precision and narrowed before comparing, because the model
    // keeps it in single precision.
    EXPECT_EQ(static_cast<float>(scal[0]), store().r[SCAL - 1][0]);
    // The extents are those of S, SECTOR and TIME. Equal positions are compared, so this also
    // checks that the file and the store use the same element order.
    const std::vector<double> i3 = values_of("0002", {4, 3, 5});
    for (std::size_t k = 0; k < i3.size(); ++k) EXPECT_EQ(i3[k], store().i[I3 - 1][k]) << k;
}

TEST_F(ArithReportDeath, CodesAndTheirTexts) {
    struct code_case {
        std::int32_t ier;
        std::int32_t formula;
        std::vector<std::string> pieces;
    };
    // Each number picks the first power or square root in its statement. The codes below read
    // different values: the square root argument is errorrval1 = -4.0 and the power is errorrval2
    // = -2.0.
    aritherror::errorpowerno = aritherror::errorsqrtno = 1;
    aritherror::errorrval1 = -4.0f;
    aritherror::errorrval2 = -2.0f;
    const std::string power = "    Zero raised to a negative power.\n     This occurred first when:";
    // Codes 12 and 22 share the same heading and closing message. The second number of each row
    // selects the stored statement: 1 has the power and the division, 2 has the square root.
    const code_case cases[] = {
        {3, 1, {"    Division of zero by zero when this is not allowed.", "E-Unexpected division of zero by zero"}},
        {12, 1, {power, "    power = ", "-2.0", "    Expression for value being raised to power is:", "       SCAL",
                 "    Expression for the power is:", "       I2(i,j)", "E-Zero raised to negative power"}},
        {22, 1, {power, "    power = ", "Expression for the power is:", "E-Zero raised to negative power"}},
        {31, 2, {"    Attempt to take square root of a negative number.", "    value of square root argument is ",
                 "-4.0", "    Expression for the function argument is:", "       SCAL - SCAL",
                 "    Expression being evaluated is:", "       SCAL = SQRT{SCAL - SCAL}",
                 " [Have written Coefficient values to header \"0001\"", "E-square root of a negative number"}},
        {-100, 1, {"   This occurred doing formula for coefficient \"R3\",\n     at line 15 in the KDL file.",
                   "    Expression being evaluated is:", statement1, "E-Arithmetic error"}},
    };
    for (const code_case& c : cases) {
        // Adds the error code to failure messages, as all rows run through the same checks.
        SCOPED_TRACE(c.ier);
        aritherror::currentactno1 = c.formula;
        const std::string text = report_text(*this, c.ier, axtun, 1);
        std::size_t at = 0;
        for (const std::string& p : c.pieces) {
            const std::size_t f = text.find(p, at);
            EXPECT_NE(f, std::string::npos) << p << "\n" << text;
            if (f == std::string::npos) break;
            at = f + p.size();
        }
    }
}

TEST_F(ArithReportDeath, WhatSomeReportsLeaveOut) {
    // -100: no heading, no operand expression, no index lines; the statement and its values
    aritherror::errordivno = 1;
    // The division number is set, so the missing operand lines are due to code -100 and not to an
    // unknown division.
    const std::string text = report_text(*this, -100, axtun, 1);
    EXPECT_EQ(text.find("Arithmetic error report\n"), std::string::npos) << text;
    // The statement itself is introduced by "Expression being evaluated", which this search does
    // not match.
    EXPECT_EQ(text.find("Expression for"), std::string::npos);
    EXPECT_EQ(text.find("active ind"), std::string::npos);
    EXPECT_NE(text.find(statement1), std::string::npos);
    EXPECT_NE(text.find(" [Have written Coefficient values to headers \"0001\" to \"0003\""), std::string::npos);
    // code 3 has no detail line
    const std::string three = report_text(*this, 3, axtun, 1);
    EXPECT_NE(three.find("    This occurred first when:\n  \n     (There are 3 active indices)"), std::string::npos)
        << three;
}

TEST_F(ArithReportDeath, ActiveIndexCounts) {
    aritherror::errordivno = 1;
    // The count decides how many index lines are printed and also the wording, "is 1 active index"
    // against "are 3 active indices". Names and sets of the other two indices remain filled in.
    aritherror::numactiveind = 1;
    VT_EXPECT_STOP({ std::string e; kxier(2, axtun, e); }, 1,
                   in_order({"    (There is 1 active index)", "    index \"i\" from set \"S\"", "Expression for numerator"}));
    aritherror::numactiveind = 0;
    const std::string none = report_text(*this, 2, axtun, 1);
    EXPECT_EQ(none.find("active ind"), std::string::npos);
    EXPECT_EQ(none.find("index \""), std::string::npos);
    EXPECT_NE(none.find("Expression for numerator"), std::string::npos);
    // One more than the ten that can be held. This ends with exit code 4, as the other internal
    // stops do, while a reported arithmetic error ends with 1.
    aritherror::numactiveind = 11;
    VT_EXPECT_STOP({ std::string e; kxier(2, axtun, e); }, 4, "E-11 active indices, at most 10");
}

TEST_F(ArithReportDeath, ADivisionNotFoundAndTheDebugSwitch) {
    // Formula 1 has one division, so the second is not found. The report says so in place of the
    // operands and still goes on to print the statement.
    aritherror::errordivno = 2;
    VT_EXPECT_STOP({ std::string e; kxier(2, axtun, e); }, 1,
                   in_order({" [Extra info about the error not found in KDRWOV2]", "Expression being evaluated is:"}));
    // The debug switch adds the number that was looked for; the rest of the report is as before.
    kxdebg::debg(45) = 1;
    VT_EXPECT_STOP({ std::string e; kxier(2, axtun, e); }, 1,
                   in_order({" [Extra info about the error not found in KDRWOV2]", " [ErrorDivNo=2]"}));
}

TEST_F(ArithReportDeath, OutOfHeaders) {
    aritherror::errordivno = 1;
    // Header names are four-digit numbers, so after 9998 just "9999" is left. I2 takes it as the
    // lowest coefficient number, and I3 finds none. The run still ends with the message of the
    // original error.
    kxbas1::numheadassertfailwritten = 9998;
    VT_EXPECT_STOP({ std::string e; kxier(2, axtun, e); }, 1,
                   in_order({" [Sorry unable to write values of \"I3\" - have run out of headers]",
                             " [Have written Coefficient values to header \"9999\"", "E-Division by zero"}));
}

TEST_F(ArithReportDeath, UpdateCompletion) {
    // two updates of R3 naming I2, SCAL and SCAL, I3; one of SCAL naming R9
    kdkxcom1::numud = 3;
    kdkxcom1::udlscn.set_rows(3, R3);
    kdkxcom1::udlscn(2) = SCAL;
    // Each update names two coefficients, so udcvi is read in pairs: I2 and SCAL, then R9 and R9,
    // then SCAL and I3.
    kdkxcom1::udncvi.set_rows(3, 2);
    kdkxcom1::udcvi.set_rows(6, 0);
    kdkxcom1::dimudcvi = 6;
    const std::int32_t lists[] = {I2, SCAL, R9, R9, SCAL, I3};
    for (std::int32_t k = 1; k <= 6; ++k) kdkxcom1::udcvi(k) = lists[k - 1];
    kdkxcom1::udlscn(3) = R3;
    aritherror::currentaction = vt::pad("update of \"R3\"", 120);
    // With code -120 the second argument is the number of the updated coefficient, not a file
    // unit. The first and third updates belong to R3, so the pair of the second, which updates
    // SCAL, is passed over.
    VT_EXPECT_STOP({ std::string e; kxier(-120, R3, e); }, 1,
                   in_order({"   This occurred while completing update of \"R3\".",
                             " [Have written Coefficient values to headers \"0001\" to \"0003\"", "E-Arithmetic error"}));
    reopen_failures();
    EXPECT_EQ(lname_of("0001"), "Values of I2");
    // Here the order is that of first appearance in the lists, not that of the coefficient
    // numbers. SCAL appears in both lists of R3 but is written once.
    EXPECT_EQ(lname_of("0002"), "Values of SCAL");
    EXPECT_EQ(lname_of("0003"), "Values of I3");
}

// A submatrix statement's header name is longer than four characters, and is found whole.
TEST_F(ArithReportDeath, ASubmatrixStatementUnderItsLongHeaderName) {
    aritherror::currentigtp = "sm";
    // The two numbers give the header name SME12V345, under which the set-up stored the records of
    // formula 2. A name cut to four characters would be SME1, which is not in the file.
    aritherror::currentactno1 = 12;
    aritherror::currentactno2 = 345;
    const std::string text = report_text(*this, -100, axtun, 1);
    expect_in_order(text, {"    Expression being evaluated is:", "       SCAL = SQRT{SCAL - SCAL}",
                           " [Have written Coefficient values to header \"0001\"", "E-Arithmetic error"});
    EXPECT_EQ(text.find("not on file"), std::string::npos) << text;
}

TEST_F(ArithReportDeath, InternalStops) {
    std::string e;
    VT_EXPECT_STOP(kxier(0, axtun, e), 4, "E-Unexpected IER=0");
    VT_EXPECT_STOP(kxier(1, axtun, e), 4, "E-Do not expect IER=1 here");
    // Leads to header FM3, which exists but holds one string of length 8, so the stop comes from
    // its shape and not from a missing header.
    aritherror::currentactno1 = 3;
    VT_EXPECT_STOP(kxier(-100, axtun, e), 4, "E-Unexpected NUMDIM or LenStrings");
    aritherror::currentigtp = "xx";
    VT_EXPECT_STOP(kxier(-100, axtun, e), 4, "E-Unexpected currentIGTP:xx");
}

TEST(ArithReportHeader, Names) {
    std::string h(8, ' '), e;
    std::int32_t len = 0;
    // For fm the third argument plays no part in the name. The field keeps its 8 characters,
    // filled with blanks, and the length counts just the 4 in use.
    kxierheader("fm", 13, 0, h, len, e);
    EXPECT_EQ(h, "FM13    ");
    EXPECT_EQ(len, 4);
    // For sm the first number follows the letter E and the second the letter V, giving SME4V7.
    kxierheader("sm", 4, 7, h, len, e);
    EXPECT_EQ(h, "SME4V7  ");
    EXPECT_EQ(len, 6);
    // A name longer than the field is kept whole.
    kxierheader("bs", 12, 345, h, len, e);
    EXPECT_EQ(h, "BSE12V345");
    EXPECT_EQ(len, 9);
    std::string none;
    // Starting from an empty string, the name alone decides the size: 3 + 6 + 1 + 6 = 16
    // characters.
    kxierheader("sm", 123456, 654321, none, len, e);
    EXPECT_EQ(none, "SME123456V654321");
    EXPECT_EQ(len, 16);
    // The nine-character name above made the string longer, so the field is set back to 8 blanks
    // before the short name is checked.
    h.assign(8, ' ');
    kxierheader("ud", 1, 0, h, len, e);
    EXPECT_EQ(h, "UD1     ");
}

}  // namespace
