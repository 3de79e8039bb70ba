// Array positions, component numbers and element labels.
#include <gtest/gtest.h>

#include "runtime/vt_labels.hpp"
#include "tests/support/death_helpers.hpp"

namespace {
// Sets: 1 COM (names known: food manuf serv), 2 REG (north south), 3 IND (5 elements, no names).
struct Tables {
    vt::array1<std::string> stnam{"COM", "REG", "IND"};
    vt::array1<char> stelst{'k', 'k', 'n'};
    vt::array1<std::int32_t> elad{1, 4, 0};
    vt::array1<std::int32_t> ssz{3, 2, 5};
    vt::array1<std::string> stel{"food", "manuf", "serv", "north", "south"};
    // Variables: x(COM,REG), scalar, y(IND), z(REG).
    vt::array1<std::string> vcnam{"x", "scalar", "y", "z"};
    vt::array1<std::int32_t> vcnind{2, 0, 1, 1};
    vt::array1<std::int32_t> vcstn{1, 2, 3, 2};
};

std::string used(const std::string& f, std::int32_t len) { return f.substr(0, static_cast<std::size_t>(len)); }
}  // namespace

TEST(Positions, ColumnMajorFirstFastest) {
    std::string e;
    std::int32_t p = 0;
    vtarrposi4(2, 2, vt::array1<std::int32_t>{2, 3}, vt::array1<std::int32_t>{3, 4}, p, e);
    EXPECT_EQ(p, 8);
    vtarrposi4(0, 2, vt::array1<std::int32_t>{2, 3}, vt::array1<std::int32_t>{3, 4}, p, e);
    EXPECT_EQ(p, 1);
    // 15 dimensions of size 2: the last element is 2^15.
    std::int64_t p8 = 0;
    vtarrposi8(15, 15, vt::array1<std::int64_t>(15, 2), vt::array1<std::int64_t>(15, 2), p8, e);
    EXPECT_EQ(p8, 32768);
    vtarrposi8(2, 2, vt::array1<std::int64_t>{1, 3}, vt::array1<std::int64_t>{3000000000LL, 9}, p8, e);
    EXPECT_EQ(p8, 6000000001LL);

    vt::array1<std::int64_t> dims(15, 7), mult(15, 0), base(16, 0), apos(15, 1);
    dims(1) = 3;
    dims(2) = 4;
    dims(3) = 5;
    vtcmultarr(3, dims, mult, e);
    EXPECT_EQ(mult.vec(), (std::vector<std::int64_t>{1, 3, 12, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    apos(1) = 2;
    apos(2) = 3;
    apos(3) = 4;
    for (std::int32_t d = 3; d >= 1; --d) vtcbpbase(d, 3, apos, mult, base, e);
    std::int32_t direct = 0;
    vtarrposi4(3, 3, vt::array1<std::int32_t>{2, 3, 4}, vt::array1<std::int32_t>{3, 4, 5}, direct, e);
    EXPECT_EQ(base(1) + 1, direct);
    base(5) = 99;
    vtcbpbase(5, 3, apos, mult, base, e);
    EXPECT_EQ(base(5), 99);
}

TEST(Positions, ComponentNumbersToElements) {
    std::string e;
    vt::array1<std::int32_t> sizes{3, 4}, arg(2, 0);
    for (auto [cmp, a1, a2] : {std::tuple{8, 2, 3}, {12, 3, 4}, {1, 1, 1}}) {
        vtcnta(cmp, 2, 2, sizes, arg, e);
        EXPECT_EQ(arg(1), a1);
        EXPECT_EQ(arg(2), a2);
    }
}

TEST(PositionsDeath, ComponentRefusals) {
    std::string e;
    vt::array1<std::int32_t> sizes{3, 4}, arg(8, 0), big(8, 1);
    VT_EXPECT_STOP(vtcnta(13, 2, 2, sizes, arg, e), 4, "CMPNO=13, NARG=2, N1=.*SETSZ\\(NARG\\)=.*E-CMPNO too big");
    VT_EXPECT_STOP(vtcnta(1, 8, 8, big, arg, e), 4, "E-NARG too big");
    VT_EXPECT_STOP(vtcnta(0, 2, 2, sizes, arg, e), 4, "E-Argument out of range");
    vt::array1<std::int32_t> zero{0, 4};
    VT_EXPECT_STOP(vtcnta(1, 2, 2, zero, arg, e), 4, "E-Cannot divide by DIV here");
}

TEST(Labels, ElementLabels) {
    Tables t;
    std::string e;
    struct Case { std::vector<std::int32_t> args, sets; const char* sep; bool quo; const char* label; };
    for (const Case& c : {Case{{1, 1}, {1, 2}, ",", false, "(food,north)"},
                          Case{{1, 1}, {1, 2}, ",", true, "(\"food\",\"north\")"},
                          Case{{2}, {1}, ",", false, "manuf"},
                          Case{{1, 3}, {1, 3}, ",", false, "(food,3)"},
                          Case{{3, 2}, {1, 2}, ", ", false, "(serv, south)"},
                          Case{{}, {}, ",", false, "1"}}) {
        vt::array1<std::int32_t> arg(static_cast<std::int64_t>(c.args.size())), set(static_cast<std::int64_t>(c.sets.size()));
        arg.vec() = c.args;
        set.vec() = c.sets;
        std::string f(30, ' ');
        std::int32_t len = -1;
        vtatc2(static_cast<std::int32_t>(c.args.size()), 7, arg, set, 3, t.stelst, t.elad, 5, t.stel, c.sep, c.quo, f,
               len, e);
        EXPECT_EQ(used(f, len), c.label);
    }
    std::string f = "keep";
    std::int32_t len = 5;
    vtatc2(-1, 7, vt::array1<std::int32_t>{}, vt::array1<std::int32_t>{}, 3, t.stelst, t.elad, 5, t.stel, ",", false,
           f, len, e);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(f, "keep");
}

TEST(LabelsDeath, ElementLabelRefusals) {
    Tables t;
    std::string e, f(11, ' ');
    std::int32_t len = 0;
    vt::array1<std::int32_t> arg{1, 1}, set{1, 2};
    VT_EXPECT_STOP(vtatc2(2, 2, arg, set, 3, t.stelst, t.elad, 5, t.stel, ",", false, f, len, e), 1, "E-CHAR too short");
    VT_EXPECT_STOP(vtatc2(2, 1, arg, set, 3, t.stelst, t.elad, 5, t.stel, ",", false, f, len, e), 1, "DARG < NARG");
    t.stel(1) = std::string(41, 'a');
    f = std::string(80, ' ');
    VT_EXPECT_STOP(vtatc2(2, 2, arg, set, 3, t.stelst, t.elad, 5, t.stel, ",", false, f, len, e), 1,
                   "LEN\\(ELTNAM\\) < LEN\\(STEL\\(1\\)\\)");
}

TEST(Labels, ComponentLabels) {
    Tables t;
    std::string e;
    struct Case { std::int32_t vc, cmp; const char* label; };
    for (const Case& c : {Case{1, 5, "x(manuf,south)"}, Case{2, 1, "scalar"}, Case{3, 4, "y(4)"},
                          Case{4, 2, "z(south)"}}) {
        std::string f(40, ' ');
        std::int32_t len = 0;
        vtcta2(c.vc, c.cmp, 4, 4, t.vcnam, t.vcnind, 4, t.vcstn, 3, t.stelst, t.ssz, t.elad, 5, t.stel, ",", false, f,
               len, e);
        EXPECT_EQ(used(f, len), c.label);
    }
    std::string f(40, ' ');
    std::int32_t len = 0;
    VT_EXPECT_STOP(vtcta2(5, 1, 4, 4, t.vcnam, t.vcnind, 4, t.vcstn, 3, t.stelst, t.ssz, t.elad, 5, t.stel, ",", false,
                          f, len, e),
                   4, "E-VCNO out of range");
}

TEST(Labels, HeaderArrayLabels) {
    Tables t;
    std::string e;
    vt::array1<std::int32_t> pos{2, 3};
    vt::array1<std::string> enames{"first", "second"};
    std::string f(40, ' ');
    std::int32_t len = 0;
    vtatc3i4(2, pos, false, vt::array1<std::int32_t>{1, 2}, 3, t.stelst, t.elad, 5, 12, t.stel, ",", false, false,
             enames, f, len, e);
    EXPECT_EQ(used(f, len), "(2,3)");
    vt::array1<char> st{'e', 'e', 'k'};
    vtatc3i4(3, vt::array1<std::int32_t>{1, 1, 2}, true, vt::array1<std::int32_t>{1, 2, 3}, 3, st,
             vt::array1<std::int32_t>{1, 1, 1}, 5, 12, t.stel, ",", true, true, enames, f, len, e);
    EXPECT_EQ(used(f, len), "(\"first\",\"second\",\"manuf\")");
    // 64-bit element numbers without commas; names cut to their declared length.
    vtatc3i8(2, vt::array1<std::int64_t>{1, 10000000000LL}, true, vt::array1<std::int32_t>{1, 3}, 3, t.stelst,
             vt::array1<std::int64_t>{2, 0, 0}, 5, 3, t.stel, ";", false, false, enames, f, len, e);
    EXPECT_EQ(used(f, len), "(man;10000000000)");
}

TEST(LabelsDeath, HeaderArrayRefusals) {
    Tables t;
    std::string e, f(40, ' ');
    std::int32_t len = 0;
    vt::array1<char> st{'e'};
    vt::array1<std::string> none;
    VT_EXPECT_STOP(vtatc3i4(1, vt::array1<std::int32_t>{1}, true, vt::array1<std::int32_t>{1}, 1, st,
                            vt::array1<std::int32_t>{1}, 5, 12, t.stel, ",", false, false, none, f, len, e),
                   4, "E-STELST=\"e\" not allowed here");
    VT_EXPECT_STOP(vtatc3i4(1, vt::array1<std::int32_t>{1}, true, vt::array1<std::int32_t>{1}, 1, st,
                            vt::array1<std::int32_t>{1}, 5, 41, t.stel, ",", false, true, none, f, len, e),
                   4, "E-ELTNAM is too short");
}

TEST(Labels, ArgumentSetsAndSetElementTexts) {
    Tables t;
    std::string e, f(20, ' ');
    std::int32_t len = 0;
    vt::array1<std::int32_t> sets{3, 1, 2};
    vtagst(2, 3, sets, 2, 3, t.stnam, ",", f, len, e);
    EXPECT_EQ(used(f, len), "(COM,REG)");
    vtagst(2, 3, sets, 2, 3, t.stnam, "", f, len, e);
    EXPECT_EQ(used(f, len), "(COM REG)");
    vtagst(0, 3, sets, 2, 3, t.stnam, ",", f, len, e);
    EXPECT_EQ(len, 0);

    std::string s(30, ' ');
    vtses3(3, ",", 3, vt::array1<std::int32_t>{1, 1, 2}, vt::array1<std::int32_t>{0, 1, -5}, 3, t.stnam, t.stelst,
           t.elad, 5, t.stel, s, len, e);
    EXPECT_EQ(used(s, len), "(COM,\"food\",%1)");
    vtses3(3, ";", 3, vt::array1<std::int32_t>{3, 2, 3}, vt::array1<std::int32_t>{-1, -9, 4}, 3, t.stnam, t.stelst,
           t.elad, 5, t.stel, s, len, e);
    EXPECT_EQ(used(s, len), "(%1;%2;4)");
    vtses3(0, ",", 3, vt::array1<std::int32_t>{}, vt::array1<std::int32_t>{}, 3, t.stnam, t.stelst, t.elad, 5, t.stel,
           s, len, e);
    EXPECT_EQ(s, std::string(30, ' '));
    EXPECT_EQ(len, 1);
    vtses2(0, ",", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, t.stnam, t.stelst, t.elad, 5, t.stel, s, len, e);
    EXPECT_EQ(len, 1);
    vtses2(2, ",", 2, 3, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 3, t.stnam, t.stelst, t.elad, 5, t.stel, s, len, e);
    EXPECT_EQ(used(s, len), "(\"south\",IND)");
    vtses3i8(1, ",", 1, vt::array1<std::int32_t>{3}, vt::array1<std::int64_t>{12345678901LL}, 3, t.stnam, t.stelst,
             vt::array1<std::int64_t>{1, 4, 0}, 5, t.stel, s, len, e);
    EXPECT_EQ(used(s, len), "(12345678901)");
}

TEST(LabelsDeath, SetTextRefusals) {
    Tables t;
    std::string e, f(8, ' ');
    std::int32_t len = 0;
    vt::array1<std::int32_t> sets{1, 2};
    VT_EXPECT_STOP(vtagst(2, 2, sets, 1, 3, t.stnam, ",", f, len, e), 4, "E--TYPE: 3  POSITION: 110");
    std::string s(10, ' ');
    VT_EXPECT_STOP(vtses3(2, ",", 2, sets, vt::array1<std::int32_t>{1, 1}, 3, t.stnam, t.stelst, t.elad, 5, t.stel, s,
                          len, e),
                   4, "E-SECH too small");
    VT_EXPECT_STOP(vtses2(8, ",", 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, t.stnam, t.stelst, t.elad, 5, t.stel, s,
                          len, e),
                   4, "E-Cannot handle ACTDIM>7. Use VTSES3 instead\\?");
}

TEST(Labels, ShortAndLongElementNames) {
    std::string e, s, l;
    struct Case { const char* in; const char* shortname; const char* longname; };
    for (const Case& c : {Case{"agr:::Agriculture", "agr", "Agriculture"}, Case{"agr::culture", "agr", "agr:culture"},
                          Case{"Agriculture", "Agriculture", "Agriculture"},
                          Case{"Agriculturalsector", "Agricultural", "Agriculturalsector"},
                          Case{"a:::", "a", ""}}) {
        qrhlngelt(c.in, s, l, e);
        EXPECT_EQ(s, c.shortname);
        EXPECT_EQ(l, c.longname);
    }
}

TEST(Positions, ComponentNumbersAndPositionsAgree) {
    std::string e;
    vt::array1<std::int32_t> sizes{2, 3, 1, 4, 2, 1, 3}, arg(7, 0);
    std::int32_t total = 1;
    for (std::int32_t s : sizes) total *= s;
    for (std::int32_t cmp = 1; cmp <= total; ++cmp) {
        vtcnta(cmp, 7, 7, sizes, arg, e);
        std::int32_t pos = 0;
        vtarrposi4(7, 7, arg, sizes, pos, e);
        ASSERT_EQ(pos, cmp);
    }
}

TEST(LabelsDeath, NumberBeyondTheRestOfTheField) {
    Tables t;
    std::string e, f(4, ' ');
    std::int32_t len = 0;
    VT_EXPECT_STOP(vtatc2(2, 2, vt::array1<std::int32_t>{1, 123}, vt::array1<std::int32_t>{3, 3}, 3, t.stelst, t.elad,
                          5, t.stel, ",", false, f, len, e),
                   4, "input character string not long enough");
}
