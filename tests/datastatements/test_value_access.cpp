// Access to coefficient values by kind and number: the view dispatch, one value, folding of
// arguments beyond the seventh, copies out and in, and the refusals.
#include <gtest/gtest.h>

#include "datastatements/value_access.hpp"
#include "ds_fixture.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

using namespace ds_test;

// Builds fifteen element numbers, with 1 wherever none is given, so args({}) names the first
// element whatever the number of arguments. More than fifteen values would run past the end.
vt::array1<std::int64_t> args(std::initializer_list<std::int64_t> v) {
    vt::array1<std::int64_t> a(15, 1);
    std::int64_t k = 1;
    for (std::int64_t x : v) a(k++) = x;
    return a;
}

// Column-major position from 0 of the element numbers over the coefficient's argument sets.
std::int64_t plain_offset(std::int32_t cs, const vt::array1<std::int64_t>& a) {
    // Works from the model's definitions alone, so it checks the library's arithmetic
    // independently. For R3 at (2, 3, 4), with sizes 4, 3 and 5, it gives 1 + 2 * 4 + 3 * 12 = 45.
    // A coefficient without argument sets gives 0.
    std::int64_t off = 0, stride = 1, k = 1;
    for (std::int32_t s : coef_defs()[static_cast<std::size_t>(cs - 1)].sets) {
        off += (a(k++) - 1) * stride;
        stride *= set_sizes()[static_cast<std::size_t>(s - 1)];
    }
    return off;
}

struct ValueAccess : Model {};

TEST_F(ValueAccess, PointerDimensions) {
    struct row {
        const char* kind;
        std::int32_t cs;
        std::int32_t maxdim;
        bool quorin;
        std::int32_t want;
    };
    // With maxdimptrkxprog at 0 the eight arguments of I8 give dimension 8, and a limit of 7
    // brings I8 and R9 down to 7. SCAL still needs a dimension of 1, and isquorin reduces R3 to 1
    // as well.
    const row rows[] = {{"cs", R3, 0, false, 3}, {"uc", R3, 0, false, 3}, {"cs", SCAL, 0, false, 1},
                        {"cs", STR, 0, false, 1}, {"cs", I2, 0, false, 2},  {"cs", I8, 0, false, 8},
                        {"cs", I8, 7, false, 7},  {"cs", R9, 7, false, 7},  {"cs", R3, 0, true, 1}};
    for (const row& r : rows) {
        kxbas1::maxdimptrkxprog = r.maxdim;
        kxbas1::isquorin = r.quorin;
        // No row wants 0, so a call that leaves pd unset fails.
        std::int32_t pd = 0;
        kxptrdim(r.kind, r.cs, pd, err);
        EXPECT_EQ(pd, r.want) << r.kind << " " << r.cs << " " << r.maxdim;
    }
}

TEST_F(ValueAccess, OneValueIsThePlainColumnMajorValue) {
    struct row {
        std::int32_t cs;
        std::int32_t maxdim;
        vt::array1<std::int64_t> at;
    };
    const row rows[] = {
        {R3, 0, args({2, 3, 4})},
        {I2, 0, args({3, 2})},
        {I3, 0, args({4, 1, 5})},
        {SCAL, 0, args({3, 3})},
        {R9, 7, args({2, 3, 1, 2, 1, 2, 2, 1, 2})},   // folded seventh dimension
        {R9, 0, args({2, 3, 1, 2, 1, 2, 2, 1, 2})},   // flat fetch of a 9-dimensional view
        {I8, 7, args({4, 3, 2, 2, 2, 2, 2, 2})},
        {I8, 0, args({1, 1, 1, 1, 1, 1, 1, 2})},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(coef_defs()[static_cast<std::size_t>(r.cs - 1)].name + std::string(" maxdim ") +
                     std::to_string(r.maxdim));
        kxbas1::maxdimptrkxprog = r.maxdim;
        // The results start at values that most rows do not expect: isdouble must be turned off,
        // isreal must be turned off for integers, and the numbers must replace -1.
        bool isreal = true, isdouble = true;
        float rv = -1;
        double dv = -1;
        std::int32_t iv = -1;
        kxget1vri(r.cs, "cs", r.at, isreal, isdouble, rv, dv, iv, err);
        const auto u = static_cast<std::size_t>(r.cs - 1);
        // The same element numbers go to the library and to plain_offset, so the folded and flat
        // fetches must both reach the plain column-major position.
        const auto off = static_cast<std::size_t>(plain_offset(r.cs, r.at));
        EXPECT_FALSE(isdouble);
        if (coef_defs()[u].type == 'r') {
            EXPECT_TRUE(isreal);
            EXPECT_EQ(rv, store().r[u][off]);
        } else {
            EXPECT_FALSE(isreal);
            EXPECT_EQ(iv, store().i[u][off]);
        }
    }
    // A string coefficient of one argument gives no value.
    bool isreal = true, isdouble = true;
    float rv = -1;
    double dv = -1;
    std::int32_t iv = -1;
    kxget1vri(STR, "cs", args({2}), isreal, isdouble, rv, dv, iv, err);
    EXPECT_FALSE(isreal || isdouble);
    // The integer result keeps its starting -1, so for a string the caller has to look at the two
    // flags before using a number.
    EXPECT_EQ(iv, -1);
    // Folds the seventh to ninth element numbers 2, 1, 2 into one index. The seventh and eighth
    // sets have two elements each, so the strides are 1, 2 and 4 and the index is 6.
    EXPECT_EQ(kxca79("cs", R9, 2, 1, 2), 1 + 1 + 0 * 2 + 1 * 4);
}

TEST_F(ValueAccess, CopiesOut) {
    std::vector<float> out(70, -1.0f);
    std::vector<std::int32_t> outi(20, -1);
    // The start position counts from 1: the 60 values of R3 from position 3 fill out[2] to
    // out[61]. The -1 on either side shows that nothing was written outside that range.
    kxcuvtv("kx", "cs", R3, false, 70, out, 3, 20, outi, 1, err);
    const std::vector<float>& r3 = store().r[R3 - 1];
    EXPECT_EQ(std::vector<float>(out.begin() + 2, out.begin() + 62), r3);
    EXPECT_EQ(out[1], -1.0f);
    EXPECT_EQ(out[62], -1.0f);
    kxcuvtv("kx", "cs", I2, false, 70, out, 1, 20, outi, 2, err);
    EXPECT_EQ(std::vector<std::int32_t>(outi.begin() + 1, outi.begin() + 13), store().i[I2 - 1]);

    std::vector<double> outd(60, 0.0);
    kxcuvtvsd("qr", "cs", R3, false, 1, out, 1, true, 60, outd, 1, 1, outi, 1, err);
    // R3 is held in single precision here, and widening a float to double is exact, so equality
    // can be tested.
    EXPECT_EQ(outd[45], static_cast<double>(r3[45]));

    // An integer coefficient into a real array, one value after the other, when allowed.
    std::vector<float> nogaps(12, 0.0f);
    // One-element arrays for the double and integer arguments, which this copy into a real array
    // does not fill.
    double d1 = 0;
    std::int32_t i1 = 0;
    kxccuvv("cs", I2, false, "arr-nogaps", true, 12, nogaps, 1, false, 1, std::span<double>(&d1, 1), 1, false, 1,
            std::span<std::int32_t>(&i1, 1), 1, err);
    EXPECT_EQ(nogaps[11], static_cast<float>(store().i[I2 - 1][11]));
}

TEST_F(ValueAccess, VariableValuesStoredIn) {
    using namespace kdkxcom1;
    numvc = mmnvc = 2;
    vcnam.set_rows(3);
    vcnind.set_rows(3);
    vcstnp.set_rows(3);
    vcstat.set_rows(3, 'c');
    vclb.set_rows(3);
    qrinc1::vcstn.set_rows(2);
    // vcstnp gives the place in vcstn where a variable's sets begin: v has its one set, S, at 1
    // and empty has U at 2.
    vcnam(1) = "v", vcnind(1) = 1, vcstnp(1) = 1, qrinc1::vcstn(1) = S;
    vcnam(2) = "empty", vcnind(2) = 1, vcstnp(2) = 2, qrinc1::vcstn(2) = U;
    // Static storage lets the callback below use v without a capture.
    static std::vector<float> v(4, 0.0f);
    program_callbacks::callbacks cb = program_callbacks::registered();
    cb.kxvtp = [](std::int32_t vc, tpcsvcrpointers& r, tpcsvcdpointers& d, std::string& e) {
        kxbas1::kxinitspv3(r, e);
        kxbas1::kxinitdpv3(d, e);
        point_view(r.prvalues(1), v.data(), {vc == 1 ? 4 : 0});
    };
    program_callbacks::register_callbacks(cb);
    const std::vector<float> in{9, 1, 2, 3, 4};
    // Copying starts at position 2, so the leading 9 is skipped and the other four values fill v.
    kx1datcv("kx", "vc", 1, 5, in, 2, 1, {}, 1, err);
    EXPECT_EQ(v, (std::vector<float>{1, 2, 3, 4}));
    kx1datcv("kx", "vc", 2, 0, {}, 1, 1, {}, 1, err);  // nothing to copy
    // With a stated size of 4 and a start at 2 only three values remain, while v needs four.
    VT_EXPECT_STOP(kx1datcv("kx", "vc", 1, 4, in, 2, 1, {}, 1, err), 4, "E-Not enough values in InRealArray");
    vcstat(1) = 's';
    VT_EXPECT_STOP(kxcuvtv("kx", "vc", 1, false, 4, v, 1, 1, {}, 1, err), 4,
                   " Variable \"v\" number 1 is not in condensed model.*E-Variable not in condensed model");
}

TEST_F(ValueAccess, Refusals) {
    float r = 0;
    double d = 0;
    std::int32_t i = 0;
    bool a = false, b = false;
    std::vector<float> out(100);
    auto one = [&](std::int32_t cs, const char* kind, vt::array1<std::int64_t> at) {
        kxget1vri(cs, kind, at, a, b, r, d, i, err);
    };
    // Gives coefficient R9 n arguments, all over P.
    auto widen = [](std::int32_t n) {
        // The list is rebuilt from position 1 and overwrites the sets of other coefficients, so
        // this is called only inside statements that are expected to stop. P has two elements, so
        // n arguments need 2 to the power n values, 8192 for n = 13.
        qrinc1::csstn.set_rows(static_cast<std::int64_t>(n));
        for (std::int32_t k = 1; k <= n; ++k) qrinc1::csstn(k) = P;
        kdkxcom1::csstnp(R9) = 1;
        kdkxcom1::csnind(R9) = n;
        store().r[R9 - 1].assign(static_cast<std::size_t>(1) << n, 0.0f);
    };
    // An exit test matches its pattern against stderr only, so terminal output is sent there
    // first. The statement runs in a child process, and what it changes does not reach the tests
    // after it.
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            kxca78("cs", R3, 1, 1);
        },
        ::testing::ExitedWithCode(4), "\\*\\* KXCA78. Expect NIND=8 but found NIND=3. Please tell Vortane developers. \\*\\*");
    VT_EXPECT_STOP(one(R3, "xx", args({1})), 4, "E-Unexpected CSVCTP: xx");
    // S has four elements. Taken as a flat position, (5, 1, 1) would still lie within the 60
    // values of R3, so the refusal depends on checking the argument itself.
    VT_EXPECT_STOP(one(R3, "cs", args({5, 1, 1})), 4, "E-ArrPosition error");
    VT_EXPECT_STOP(one(99, "cs", args({1})), 4, "E - csno out of range");
    VT_EXPECT_STOP(
        {
            kxbas1::maxdimptrkxprog = 7;
            widen(13);
            one(R9, "cs", args({}));
        },
        4, "E-Not implemented \\(compress case\\) for NIND>12");
    // Twelve arguments are refused too when maxdimptrkxprog is not set to 7, with the message of
    // the flat fetch rather than the compress case.
    VT_EXPECT_STOP(
        {
            widen(12);
            one(R9, "cs", args({}));
        },
        4, "E-Not yet implemented for NIND>11");
    // A string coefficient with two arguments stops the run, whereas one with a single argument
    // returns quietly without a value.
    VT_EXPECT_STOP(
        {
            kdkxcom1::csnind(STR) = 2;
            qrinc1::csstn(kdkxcom1::csstnp(STR) + 1) = P;
            one(STR, "cs", args({}));
        },
        4, "E-Not yet implemented for NIND>11");
    const std::vector<float> sv{1, 2};
    const vt::array1<std::int64_t> dims2 = args({2});
    // Exactly one of the three logicals may be true, as they say which array holds the values;
    // NHERE counts them, 0 here and 2 in the next case.
    VT_EXPECT_STOP(get1vria(false, 2, sv, false, 1, {}, false, 1, {}, 1, dims2, args({1}), r, d, i, err), 4,
                   "NHERE=0.*E-Problem with logicals");
    VT_EXPECT_STOP(get1vriap(true, 2, sv, true, 1, {}, false, 1, {}, 1, r, d, i, err), 4, "NHERE=2.*E-Problem with logicals");
    VT_EXPECT_STOP(get1vriap(true, 2, sv, false, 1, {}, false, 1, {}, 3, r, d, i, err), 4, "E-ArrPosition error");
    // Position 3 is within the stated size of 5 but beyond the two values really passed, so the
    // length of the array is checked as well.
    VT_EXPECT_STOP(get1vriap(true, 5, sv, false, 1, {}, false, 1, {}, 3, r, d, i, err), 4, "E-ArrPosition error");
    // Sixteen dimensions are one more than the fifteen entries of the size and element arrays.
    VT_EXPECT_STOP(get1vria(true, 2, sv, false, 1, {}, false, 1, {}, 16, dims2, args({1}), r, d, i, err), 4,
                   "E-SizeArrays problem");
    VT_EXPECT_STOP(kxcuvtv("kx", "cs", R3, true, 100, out, 1, 1, {}, 1, err), 4,
                   "Coefficient is \"R3\" - not updated.*E-Invalid CSNO");
    VT_EXPECT_STOP(kxcuvtv("zz", "cs", R3, false, 100, out, 1, 1, {}, 1, err), 4, "E - caller should be kx or qr");
    VT_EXPECT_STOP(kxcuvtv("kx", "vc", R3, true, 100, out, 1, 1, {}, 1, err), 4, "E - vcno out of range");
    VT_EXPECT_STOP(kxccuvv("cs", R3, false, "arr", false, 100, out, 1, false, 1, {}, 1, false, 1, {}, 1, err), 4,
                   "E-Unexpected WriteTo: arr");
    // kx1datcv refuses the caller "qr", which kxcuvtv accepts.
    VT_EXPECT_STOP(kx1datcv("qr", "vc", 1, 1, {}, 1, 1, {}, 1, err), 4, "E-Unexpected CALLER: qr");
    VT_EXPECT_STOP(kx1datcv("kx", "cs", 1, 1, {}, 1, 1, {}, 1, err), 4, "E-Do not expect Coeff here");
    VT_EXPECT_STOP(kx1datcv("kx", "xx", 1, 1, {}, 1, 1, {}, 1, err), 4, "E-Unexpected CSVCTP:xx");
}

}  // namespace
