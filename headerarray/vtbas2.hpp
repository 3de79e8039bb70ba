// Records through which the typed header reads and writes exchange what they know of a header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vtbas2 {

inline constexpr int max_ha_args = 15;
inline constexpr std::size_t ha_name_width = 40;          // coefficient, set and element names
inline constexpr std::size_t coeff_args_text_width = 128;

// Set and element information of one header. Texts hold their values without padding; their
// fields are 40 characters wide.
struct tphasetandeltinfo {
    bool coeffdimknown = false;
    std::int32_t coeffdim = -1;
    std::string csname;
    bool setinfoknown = false;
    std::array<std::string, max_ha_args> setnames{};
    std::array<char, max_ha_args> argstatus = blank_statuses();   // 'k', 'u', 'e'
    std::array<std::int64_t, max_ha_args> argelad{};              // first name in stel, from 1
    std::int32_t numsetargwitheltshere = -1;
    std::array<std::int64_t, max_ha_args> argelno{};              // element number in its set
    std::int32_t numargwhichareelements = -1;
    std::array<std::string, max_ha_args> argeltnames{};
    std::optional<std::vector<char>> stel;                        // names packed, lenstringsinstel each
    std::int64_t totalsizestel = 0;
    std::int64_t numstringsinstel = -1;
    std::int32_t lenstringsinstel = -1;
    std::string coeffplusargsasstring;

    static constexpr std::array<char, max_ha_args> blank_statuses() {
        std::array<char, max_ha_args> a{};
        a.fill(' ');
        return a;
    }
};

// Basic information of a header for the typed get operations.
struct tphabasicinfo {
    std::string header;                 // 40 characters
    std::string datatype;               // 2 characters
    std::string stmeth;                 // 4 characters
    std::int32_t numdims = 0;
    std::array<std::int64_t, max_ha_args> sizearrayi8 = ones();
    std::int64_t totalarraysizei8 = 1;
    std::string longname;               // 1024 characters
    std::int32_t stringlength = 0;
    std::int32_t haversioninteger = 0;
    bool knownumsetandelt = false;
    std::int32_t maxlenseteltname = 0;
    std::int64_t numseteltherei8 = 0;

    static constexpr std::array<std::int64_t, max_ha_args> ones() {
        std::array<std::int64_t, max_ha_args> a{};
        a.fill(1);
        return a;
    }
};

}  // namespace vtbas2
