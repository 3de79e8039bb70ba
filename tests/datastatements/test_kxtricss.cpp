// Copies between whole arrays and subset arrays: kinds, directions, maps, fixed elements and
// every refusal before anything moves.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "datastatements/kxtricss.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

// Entries beyond the listed values stay 1, so dims({4, 3}) is 4, 3, 1, ..., 1 with a product of
// 12, and dims({}) as a start means the first element in every dimension. Filling is from index 1,
// and more than 15 values would run past the array.
vt::array1<std::int64_t> dims(std::initializer_list<std::int64_t> v) {
    vt::array1<std::int64_t> a(15, 1);
    std::int64_t k = 1;
    for (std::int64_t x : v) a(k++) = x;
    return a;
}

// A 4 x 3 big array of singles 1..12; the small side and the maps vary by case.
struct Copy {
    // The first subscript varies fastest, so element (i, j) holds i + 4(j - 1); for example (1, 3)
    // is 9.
    std::vector<float> big = [] {
        std::vector<float> b(12);
        std::iota(b.begin(), b.end(), 1.0f);
        return b;
    }();
    std::vector<float> small = std::vector<float>(12, 0.0f);
    std::vector<std::int64_t> ssmp{2, 3, 4, 2, 3};  // MID in S at 2..4, SMALL in MID at 2..3
    // Read by the negative-chain case: its ssmpsk entry 3 picks the third value, 2, so small
    // elements 1 and 2 land on big positions 3 and 4.
    std::vector<std::int64_t> ssios{0, 0, 2};
    std::string err;

    // Runs one gather from big into small and returns what arrived. The spans in s and b refer to
    // this object's own vectors, so the result can be read from small after the call.
    std::vector<float> from(const vt::array1<std::int64_t>& ds, const vt::array1<std::int64_t>& st,
                            std::vector<std::int32_t> nssmap, std::vector<std::int64_t> ssmpsk) {
        kxtricss_small s;
        s.svect = small;
        textdata::txarrays b;
        b.usesinglearray = true;
        b.singlearray = big;
        // Dimensions a case doesn't mention get 0, which means no map for them.
        nssmap.resize(15, 0);
        kxtricss('f', 2, s, ds, b, dims({4, 3}), st, static_cast<std::int64_t>(ssmp.size()), ssmp, nssmap,
                 static_cast<std::int64_t>(ssmpsk.size()), ssmpsk, 3, ssios, err);
        std::int64_t n = 1;
        // The product runs over all 15 dimensions, so a single zero gives n = 0 and an empty
        // result. For other sizes only the first n entries are compared, since the rest of small
        // is unused.
        for (std::int32_t d = 1; d <= 15; ++d) n *= ds(d);
        return {small.begin(), small.begin() + n};
    }
};

TEST(Kxtricss, GathersOverMapsAndFixedElements) {
    struct row {
        const char* what;
        vt::array1<std::int64_t> ds, st;
        std::vector<std::int32_t> nssmap;
        std::vector<std::int64_t> ssmpsk;
        std::vector<float> want;
    };
    // In the one-step case the map gives rows 2, 3, 4 and the start fixes column 2, whose values
    // are 5 to 8, hence 6, 7, 8. In the two-step case offset 3 is applied first: small 1, 2 become
    // MID 2, 3, and offset 0 then turns those into S 3, 4, repeated for each column.
    const row rows[] = {
        {"whole", dims({4, 3}), dims({1, 1}), {}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"fixed second argument", dims({4, 1}), dims({1, 3}), {}, {}, {9, 10, 11, 12}},
        {"fixed first argument", dims({1, 3}), dims({2, 1}), {}, {}, {2, 6, 10}},
        {"one-step map", dims({3, 1}), dims({1, 2}), {1}, {0}, {6, 7, 8}},
        {"two-step chain", dims({2, 3}), dims({1, 1}), {2}, {3, 0}, {3, 4, 7, 8, 11, 12}},
        {"in-order offset as a negative chain", dims({2, 1}), dims({1, 1}), {-1}, {3}, {3, 4}},
        {"explicit map giving the same positions", dims({2, 1}), dims({1, 1}), {1}, {2}, {3, 4}},
        {"empty dimension", dims({0, 3}), dims({1, 1}), {}, {}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        Copy c;
        // With offset 2 the map is read from its third entry, giving 3 and 4, the same positions
        // as the in-order case above it.
        if (std::string(r.what) == "explicit map giving the same positions") c.ssmp = {0, 0, 3, 4, 0};
        EXPECT_EQ(c.from(r.ds, r.st, r.nssmap, r.ssmpsk), r.want);
    }
}

TEST(Kxtricss, PlacesBackAndConvertsPrecision) {
    // 't' from a double vector into a single big array through a map narrows; 'f' from a double
    // big array into svect narrows too.
    std::vector<double> bigd{1.0, 2.0, 3.0, 4.0};
    std::vector<float> bigs(4, 0.0f);
    // The excess of 1e-12 is far below the spacing of floats near 1, so the narrowed value
    // compares equal to 1.0f exactly.
    std::vector<double> sd{1.0 + 1e-12, 7.5};
    // Small element 1 goes to big position 4 and element 2 to position 1; positions 2 and 3 are
    // not addressed and must keep their zeros.
    std::vector<std::int64_t> ssmp{4, 1}, ssmpsk{0}, ssios;
    std::vector<std::int32_t> nssmap(15, 0);
    nssmap[0] = 1;
    std::string err;
    kxtricss_small s;
    s.usesdvect = true;
    s.sdvect = sd;
    textdata::txarrays b;
    b.usesinglearray = true;
    b.singlearray = bigs;
    kxtricss('t', 1, s, dims({2}), b, dims({4}), dims({}), 2, ssmp, nssmap, 1, ssmpsk, 0, ssios, err);
    EXPECT_EQ(bigs, (std::vector<float>{7.5f, 0, 0, 1.0f}));

    std::vector<float> sv(4);
    kxtricss_small s2;
    s2.svect = sv;
    textdata::txarrays b2;
    b2.usedoublearray = true;
    bigd[1] = 2.0 + 1e-12;
    b2.doublearray = bigd;
    std::vector<std::int32_t> none(15, 0);
    kxtricss('f', 1, s2, dims({4}), b2, dims({4}), dims({}), 0, {}, none, 0, {}, 0, {}, err);
    EXPECT_EQ(sv, (std::vector<float>{1, 2, 3, 4}));
}

TEST(Kxtricss, IntegersAndCharacters) {
    std::vector<std::int32_t> bigi{10, 20, 30, 40, 50, 60};
    std::vector<std::int32_t> si(2);
    std::vector<std::int32_t> none(15, 0);
    std::string err;
    kxtricss_small s;
    s.sivect = si;
    textdata::txarrays b;
    b.useintarray = true;
    b.intarray = bigi;
    // Row 3 is fixed and both columns are taken, so the read steps over three integers: 30, then
    // 60.
    kxtricss('f', 2, s, dims({1, 2}), b, dims({3, 2}), dims({3, 1}), 0, {}, none, 0, {}, 0, {}, err);
    EXPECT_EQ(si, (std::vector<std::int32_t>{30, 60}));

    // Characters 3..6 of each 8-character string.
    std::string store = "abcdefghABCDEFGH";
    std::vector<char> sc(8, '.');
    kxtricss_small c;
    c.scvect = sc;
    textdata::txarrays bc;
    bc.usechararray = true;
    bc.chararray = std::span<char>(store.data(), store.size());
    bc.lenstringsinmemory = 8;
    // The start position counts from 1. Two elements of four characters fill the eight of sc
    // without gaps.
    bc.charstpos = 3;
    bc.lenstringstoreadorwrite = 4;
    kxtricss('f', 1, c, dims({2}), bc, dims({2}), dims({}), 0, {}, none, 0, {}, 0, {}, err);
    EXPECT_EQ(std::string(sc.begin(), sc.end()), "cdefCDEF");
    std::fill(sc.begin(), sc.end(), '*');
    // Writing back touches only the selected characters, so the first two and last two of each
    // string survive.
    kxtricss('t', 1, c, dims({2}), bc, dims({2}), dims({}), 0, {}, none, 0, {}, 0, {}, err);
    EXPECT_EQ(store, "ab****ghAB****GH");
}

TEST(Kxtricss, RefusalsLeaveEverythingInPlace) {
    struct row {
        const char* what;
        char act;
        std::int32_t bignumdims;
        vt::array1<std::int64_t> ds, st;
        std::size_t smallsize;
        // 0 sets no kind flag, 1 sets singles, and 2 sets singles and integers together.
        std::int32_t kinds;
        // Nonzero sends the first dimension through a map whose first entry is this value; 0
        // leaves that dimension unmapped.
        std::int64_t map0;
        const char* regex;
    };
    // Each row breaks one rule. Start column 2 with three columns would need column 4 of 3. Start
    // row 2 with two rows would still fit in 4, but a start other than 1 is accepted only where
    // the small size is 1. Map entry 9 lies outside 1..4.
    const row rows[] = {
        {"two kinds", 'f', 2, dims({4, 3}), dims({}), 12, 2, 0, "E-Logicals problem"},
        {"no kind", 'f', 2, dims({4, 3}), dims({}), 12, 0, 0, "E-Logicals problem"},
        {"small vector short", 't', 2, dims({4, 3}), dims({}), 11, 1, 0,
         "SIZE=12, RelevantSize=11.*E-DSVECT/DSIVECT/DSCVECT problem"},
        {"block past the big array", 'f', 2, dims({4, 3}), dims({1, 2}), 12, 1, 0, "E-BS,DS,DB problem"},
        {"start with more than one element", 'f', 2, dims({2, 1}), dims({2, 1}), 12, 1, 0, "E-BS,DS problem"},
        {"bad direction", 'x', 2, dims({4, 3}), dims({}), 12, 1, 0, "E-ACT problem"},
        {"ten dimensions", 'f', 10, dims({4, 3}), dims({}), 12, 1, 0, "E-Not implemented for BigNumDims>9"},
        {"map leads outside the big set", 'f', 2, dims({2, 1}), dims({}), 12, 1, 9, "E-ArrPosition error"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The vectors are built inside the lambda, so every row starts from fresh data and the
        // spans stay valid for the whole call.
        auto call = [&r] {
            std::vector<float> big(12, 1.0f), small(r.smallsize, 0.0f);
            std::vector<std::int32_t> ints(12);
            std::vector<std::int64_t> ssmp{r.map0, 1}, ssmpsk{0};
            std::vector<std::int32_t> nssmap(15, 0);
            if (r.map0 != 0) nssmap[0] = 1;
            kxtricss_small s;
            s.svect = small;
            textdata::txarrays b;
            b.usesinglearray = r.kinds >= 1;
            b.singlearray = big;
            b.useintarray = r.kinds == 2;
            b.intarray = ints;
            std::string err;
            kxtricss(r.act, r.bignumdims, s, r.ds, b, dims({4, 3}), r.st, 2, ssmp, nssmap, 1, ssmpsk, 0, {}, err);
        };
        VT_EXPECT_STOP(call(), 4, r.regex);
    }
}

TEST(Kxtricss, NamedVectorTooSmallIsAParameterProblem) {
    auto call = [] {
        std::vector<float> big(12), small(3);
        std::vector<std::int32_t> nssmap(15, 0);
        kxtricss_small s;
        s.svect = small;
        // Setting a name changes the report for a short vector: it gives the name, the current
        // size 3 and the needed 4 x 3 = 12, unlike the unnamed case in the refusals table.
        s.dname = "MMSVECT";
        textdata::txarrays b;
        b.usesinglearray = true;
        b.singlearray = big;
        std::string err;
        kxtricss('f', 2, s, dims({4, 3}), b, dims({4, 3}), dims({}), 0, {}, nssmap, 0, {}, 0, {}, err);
    };
    VT_EXPECT_STOP(call(), 4,
                   "Parameter problem with 'MMSVECT'.*Current value is 3 but should be at least 12.*E-Parameter value problem");
}

}  // namespace
