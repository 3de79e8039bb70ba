// Number formatting and list-directed reads, checked against the committed oracle tables
// (tools/fmt_oracle) and a few hand-picked cases.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "platform/edit_format.hpp"

namespace {

std::string data_path(const char* name) { return std::string(VT_TEST_DATA_DIR) + "/data/" + name; }

// One formatting case: "<kind> <hex bits> <descriptor> [<field>]".
struct FormatCase {
    char kind = 0;
    std::uint64_t bits = 0;
    std::string desc;
    std::string expected;
};

bool parse_format_case(const std::string& line, FormatCase& c) {
    std::size_t open = line.find(" [");
    if (line.size() < 22 || open == std::string::npos || line.back() != ']') return false;
    c.kind = line[0];
    c.bits = std::stoull(line.substr(2, 16), nullptr, 16);
    c.desc = line.substr(19, open - 19);
    c.expected = line.substr(open + 2, line.size() - open - 3);
    return true;
}

std::string format_case(const FormatCase& c) {
    switch (c.kind) {
        case 'i': return vtfmt::format_int(static_cast<std::int64_t>(c.bits), c.desc);
        case '4': return vtfmt::format_real(std::bit_cast<float>(static_cast<std::uint32_t>(c.bits)), c.desc);
        default: return vtfmt::format_real(std::bit_cast<double>(c.bits), c.desc);
    }
}

TEST(EditFormat, AgreesWithOracleTable) {
    std::ifstream in(data_path("edit_format_cases.txt"));
    ASSERT_TRUE(in) << "missing oracle table";
    std::string line;
    int cases = 0, failures = 0;
    while (std::getline(in, line)) {
        FormatCase c;
        ASSERT_TRUE(parse_format_case(line, c)) << line;
        ++cases;
        std::string got = format_case(c);
        if (got != c.expected && ++failures <= 40) ADD_FAILURE() << line << "\n   got [" << got << "]";
    }
    EXPECT_GT(cases, 1000);
    EXPECT_EQ(failures, 0);
}

// The value each read starts from.
std::uint64_t initial_bits(char kind) {
    switch (kind) {
        case 'i': return static_cast<std::uint32_t>(-123456789);
        case 'j': return static_cast<std::uint64_t>(std::int64_t{-1234567890123});
        case '4': return std::bit_cast<std::uint32_t>(-1234.5f);
        default: return std::bit_cast<std::uint64_t>(-1234.5);
    }
}

// One read case: "r<kind> <length> <status> <hex bits> |<text>|".
TEST(ListRead, AgreesWithOracleTable) {
    std::ifstream in(data_path("list_read_cases.txt"));
    ASSERT_TRUE(in) << "missing oracle table";
    std::string line;
    int failures = 0;
    while (std::getline(in, line)) {
        std::size_t bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        char kind = line[1];
        std::size_t len = std::stoul(line.substr(3, 3));
        std::size_t sp = line.find(' ', 7);
        int status = std::stoi(line.substr(7, sp - 7));
        std::uint64_t bits = std::stoull(line.substr(sp + 1, bar - sp - 2), nullptr, 16);
        std::string text = line.substr(bar + 1, len);
        // The oracle reads a finite text beyond the range as an infinity; we refuse it.
        bool overflow_refused = false;
        int got_status = 0;
        std::uint64_t got_bits = 0;
        switch (kind) {
            case 'i': {
                auto v = static_cast<std::int32_t>(initial_bits(kind));
                got_status = vtfmt::read_list_int(text, v);
                got_bits = static_cast<std::uint32_t>(v);
                break;
            }
            case 'j': {
                auto v = static_cast<std::int64_t>(initial_bits(kind));
                got_status = vtfmt::read_list_int8(text, v);
                got_bits = static_cast<std::uint64_t>(v);
                break;
            }
            case '4': {
                auto v = std::bit_cast<float>(static_cast<std::uint32_t>(initial_bits(kind)));
                got_status = vtfmt::read_list_real(text, v);
                got_bits = std::bit_cast<std::uint32_t>(v);
                float want = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
                overflow_refused = status == 0 && std::isinf(want) && text.find_first_of("iI") == std::string::npos;
                break;
            }
            default: {
                auto v = std::bit_cast<double>(initial_bits(kind));
                got_status = vtfmt::read_list_double(text, v);
                got_bits = std::bit_cast<std::uint64_t>(v);
                double want = std::bit_cast<double>(bits);
                overflow_refused = status == 0 && std::isinf(want) && text.find_first_of("iI") == std::string::npos;
                break;
            }
        }
        if (overflow_refused) {
            if (got_status != vtfmt::read_status_bad_value && ++failures <= 40)
                ADD_FAILURE() << line << "\n   expected a refused overflow, got status " << got_status;
            continue;
        }
        // On a bad value the oracle may have stored something; we leave the target unchanged.
        if (status > 0) bits = got_status == status ? initial_bits(kind) : ~bits;
        if ((got_status != status || got_bits != bits) && ++failures <= 40)
            ADD_FAILURE() << line << "\n   got " << got_status << " " << std::hex << std::uppercase << got_bits;
    }
    EXPECT_EQ(failures, 0);
}

TEST(EditFormat, ParsesDescriptorsOnce) {
    using vtfmt::EditKind;
    struct Case {
        const char* text;
        EditKind kind;
        int scale, w, d, e;
    };
    const Case good[] = {
        {"1PG15.7E2", EditKind::g, 1, 15, 7, 2},  {"(1P,G15.7E2)", EditKind::g, 1, 15, 7, 2},
        {" f12.3 ", EditKind::f, 0, 12, 3, -1},   {"I0", EditKind::i, 0, 0, -1, -1},
        {"I4.4", EditKind::i, 0, 4, 4, -1},       {"ES12.4E3", EditKind::es, 0, 12, 4, 3},
        {"EN9.1", EditKind::en, 0, 9, 1, -1},     {"-2PE12.4", EditKind::e, -2, 12, 4, -1},
        {"D25.16", EditKind::d, 0, 25, 16, -1},   {"L1", EditKind::l, 0, 1, -1, -1},
        {"F0.2", EditKind::f, 0, 0, 2, -1},
    };
    for (const Case& c : good) {
        vtfmt::EditDescriptor d;
        ASSERT_TRUE(vtfmt::parse_descriptor(c.text, d)) << c.text;
        EXPECT_EQ(d.kind, c.kind) << c.text;
        EXPECT_EQ(d.scale, c.scale) << c.text;
        EXPECT_EQ(d.w, c.w) << c.text;
        EXPECT_EQ(d.d, c.d) << c.text;
        EXPECT_EQ(d.e, c.e) << c.text;
    }
    for (const char* bad : {"", "X5", "F10", "E0.3", "I5E2", "F10.3E2", "L0", "2P", "G15.7E0", "F10.3)",
                            "F1001.2", "I", "F10.", "G15.7E", "101PF10.3", "(F10.3", "D15.7E2"}) {
        vtfmt::EditDescriptor d;
        EXPECT_FALSE(vtfmt::parse_descriptor(bad, d)) << bad;
        EXPECT_EQ(d.kind, vtfmt::EditKind::bad) << bad;
    }
}

TEST(EditFormat, BadOrMismatchedDescriptorWritesNothing) {
    EXPECT_EQ(vtfmt::format_int(5, "F10.3"), "");
    EXPECT_EQ(vtfmt::format_int(5, "I"), "");
    EXPECT_EQ(vtfmt::format_real(5.0, "I5"), "");
    EXPECT_EQ(vtfmt::format_real(5.0f, "Q5"), "");
    EXPECT_EQ(vtfmt::format_logical(true, "F5.1"), "");
    // No significant digit left by the scale factor: refused, as the classic run time does.
    EXPECT_EQ(vtfmt::format_real(5.0, "E10.0"), "");
    EXPECT_EQ(vtfmt::format_real(5.0, "G10.0"), "");
    EXPECT_EQ(vtfmt::format_real(5.0, "-3PE10.3"), "");
    EXPECT_EQ(vtfmt::format_real(5.0, "1PE10.0"), "    5.E+00");
}

TEST(EditFormat, NumberTextsOfMessages) {
    // The default real form of messages, and the other forms callers pass.
    struct Case {
        double v;
        const char* desc;
        const char* want;
    };
    const Case cases[] = {
        {0.5, "1PG15.7E2", "  0.5000000    "},      {1.0e8, "1PG15.7E2", "  1.0000000E+08"},
        {0.0, "1PG15.7E2", "   0.000000    "},      {-0.0, "1PG15.7E2", "  -0.000000    "},
        {1.0e100, "1PG15.7E2", "***************"},  {1.0e100, "1PG15.7", "  1.0000000+100"},
        {99999999.6, "1PG15.7E2", "  1.0000000E+08"}, {9999999.4, "1PG15.7E2", "   9999999.    "},
        {0.099999996, "1PG15.7E2", "  0.1000000    "}, {0.09999999, "1PG15.7E2", "  9.9999990E-02"},
        {2.5, "F12.3", "       2.500"},              {-0.001, "F5.2", "-0.00"},
        {0.5, "F4.2", "0.50"},                       {0.5, "F3.2", ".50"},
        {0.5, "F0.2", ".50"},                        {0.125, "F5.2", " 0.12"},
        {0.375, "F5.2", " 0.38"},                    {1.0, "E12.7", ".1000000E+01"},
        {99.996, "EN12.2", "  100.00E+00"},          {1.5e-15, "ES10.3E1", "**********"},
    };
    for (const Case& c : cases) EXPECT_EQ(vtfmt::format_real(c.v, c.desc), c.want) << c.v << " " << c.desc;
}

TEST(EditFormat, SinglePrecisionValueAndBounds) {
    // The float's own value is written, not the double nearest its decimal text.
    EXPECT_EQ(vtfmt::format_real(0.1f, "E20.12"), "  0.100000001490E+00");
    EXPECT_EQ(vtfmt::format_real(0.1, "E20.12"), "  0.100000000000E+00");
    // G decides between the forms in the value's own precision.
    const float below = 0.099999994f;  // the float next below 0.1
    EXPECT_EQ(vtfmt::format_real(below, "G15.7"), "  0.1000000    ");
    EXPECT_EQ(vtfmt::format_real(static_cast<double>(below), "G15.7"), "  0.9999999E-01");
}

TEST(EditFormat, IntegersAndLogicals) {
    struct Case {
        std::int64_t v;
        const char* desc;
        const char* want;
    };
    const Case cases[] = {
        {0, "I0", "0"},
        {-2147483648LL, "I0", "-2147483648"},
        {INT64_MIN, "I0", "-9223372036854775808"},
        {42, "I4.4", "0042"},
        {-42, "I4.4", "****"},
        {0, "I3.0", "   "},
        {12345, "I4", "****"},
        {-7, "I10", "        -7"},
    };
    for (const Case& c : cases) EXPECT_EQ(vtfmt::format_int(c.v, c.desc), c.want) << c.v << " " << c.desc;
    EXPECT_EQ(vtfmt::format_logical(true, "L1"), "T");
    EXPECT_EQ(vtfmt::format_logical(false, "L3"), "  F");
}

TEST(EditFormat, FieldIsAlwaysWCharacters) {
    // Every accepted descriptor with a width gives exactly w characters, also at the extremes
    // of widths, digits, scale factors and values.
    const char* kinds[] = {"F", "E", "D", "ES", "EN", "G"};
    const int widths[] = {1, 2, 7, 15, 40, 1000};
    const int digits[] = {0, 1, 7, 30, 999};
    const int scales[] = {-100, -2, 0, 1, 3, 100};
    const double values[] = {0.0, -0.0, 1.0, -9.999999e-1, 1e308, -4.9e-324, 123456.789,
                             std::numeric_limits<double>::infinity(), std::nan("")};
    for (const char* k : kinds)
        for (int w : widths)
            for (int d : digits)
                for (int p : scales)
                    for (int e : {-1, 1, 3}) {
                        std::string desc = std::to_string(p) + "P" + k + std::to_string(w) + "." + std::to_string(d);
                        if (e > 0) desc += "E" + std::to_string(e);
                        vtfmt::EditDescriptor ed;
                        if (!vtfmt::parse_descriptor(desc, ed)) continue;
                        for (double v : values) {
                            std::string out;
                            bool ok = vtfmt::append_real(out, v, ed);
                            bool okf = vtfmt::append_real(out, static_cast<float>(v), ed);
                            ASSERT_EQ(out.size(), static_cast<std::size_t>(w) * (ok + okf)) << desc << " " << v;
                        }
                    }
}

TEST(EditFormat, AppendsToALine) {
    vtfmt::EditDescriptor d;
    ASSERT_TRUE(vtfmt::parse_descriptor("F6.2", d));
    std::string line = "x=";
    ASSERT_TRUE(vtfmt::append_real(line, 3.14159, d));
    ASSERT_TRUE(vtfmt::append_real(line, -2.5f, d));
    EXPECT_EQ(line, "x=  3.14 -2.50");
}

TEST(ListRead, OneValue) {
    std::int32_t i = 7;
    EXPECT_EQ(vtfmt::read_list_int("  -12 , 5", i), 0);
    EXPECT_EQ(i, -12);
    EXPECT_EQ(vtfmt::read_list_int("3*4", i), 0);
    EXPECT_EQ(i, 4);
    // Null values leave the target alone.
    for (const char* null_text : {",", " , 9", "/", "2*", "2*,"}) {
        i = 7;
        EXPECT_EQ(vtfmt::read_list_int(null_text, i), 0) << null_text;
        EXPECT_EQ(i, 7) << null_text;
    }
    EXPECT_EQ(vtfmt::read_list_int("   ", i), vtfmt::read_status_end_of_file);
    EXPECT_EQ(vtfmt::read_list_int("", i), vtfmt::read_status_end_of_file);
    // Bad values and values beyond the target's range are refused; the target stays.
    for (const char* bad : {"12a", "1.5", "abc", "2147483648", "-2147483649", "0*3", "+", "5-"}) {
        i = 7;
        EXPECT_EQ(vtfmt::read_list_int(bad, i), vtfmt::read_status_bad_value) << bad;
        EXPECT_EQ(i, 7) << bad;
    }
    EXPECT_EQ(vtfmt::read_list_int("-2147483648", i), 0);
    EXPECT_EQ(i, INT32_MIN);
    std::int64_t j = 0;
    EXPECT_EQ(vtfmt::read_list_int8("2147483648", j), 0);
    EXPECT_EQ(j, 2147483648LL);
    EXPECT_EQ(vtfmt::read_list_int8("9223372036854775808", j), vtfmt::read_status_bad_value);
}

TEST(ListRead, Reals) {
    struct Case {
        const char* text;
        double want;
    };
    const Case cases[] = {{"1.5", 1.5},    {"  -2.5e-3 ", -2.5e-3}, {"1d5", 1e5}, {"1+5", 1e5},
                          {"1.E2/", 100.0}, {".5,", 0.5},             {"7", 7.0}, {"1e-400", 0.0}};
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(vtfmt::read_list_double(c.text, v), 0) << c.text;
        EXPECT_EQ(v, c.want) << c.text;
    }
    float f = -1;
    EXPECT_EQ(vtfmt::read_list_real("16777217", f), 0);
    EXPECT_EQ(f, 16777216.0f);  // rounded once, to the float
    EXPECT_EQ(vtfmt::read_list_real("-Infinity", f), 0);
    EXPECT_TRUE(std::isinf(f) && f < 0);
    // A finite text beyond the range is refused rather than read as an infinity.
    f = 3;
    EXPECT_EQ(vtfmt::read_list_real("1e39", f), vtfmt::read_status_bad_value);
    EXPECT_EQ(f, 3.0f);
    double d = 3;
    EXPECT_EQ(vtfmt::read_list_double("-1e400", d), vtfmt::read_status_bad_value);
    EXPECT_EQ(vtfmt::read_list_double("1.5x", d), vtfmt::read_status_bad_value);
    EXPECT_EQ(vtfmt::read_list_double("e5", d), vtfmt::read_status_bad_value);
    EXPECT_EQ(d, 3.0);
    // A long text of digits is read whole.
    EXPECT_EQ(vtfmt::read_list_double(std::string(300, '1') + "-299", d), 0);
    EXPECT_DOUBLE_EQ(d, 1.1111111111111111);
}

}  // namespace
