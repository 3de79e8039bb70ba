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

}  // namespace
