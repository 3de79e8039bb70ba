// The general header writer: one header of up to 15 dimensions from one source array (reals,
// doubles, integers or characters), a selection of it through start positions, counts and subset
// maps, with long name and optional set and element information; or, instead of writing, a copy
// of the same selection into an output array of the caller.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "headerarray/data_container.hpp"
#include "headerarray/vtbas2.hpp"
#include "runtime/vt_fixed_names.hpp"

namespace putheaders {

using dims15 = std::array<std::int64_t, vtbas2::max_ha_args>;

struct putv3haess_args {
    std::int32_t unitnr = 0;
    std::string header;
    // copy instead of writing (at most one)
    bool copytooutarray = false;
    std::int64_t dimoutarray = 0;
    std::span<float> outarray;
    std::int64_t outarraystartpos = 1;
    bool copytooutarraydbl = false;
    std::int64_t dimoutarraydbl = 0;
    std::span<double> outarraydbl;
    std::int64_t outarraydblstartpos = 1;
    bool copytooutintarray = false;
    std::int64_t dimoutintarray = 0;
    std::span<std::int32_t> outintarray;
    std::int64_t outintarraystartpos = 1;
    std::string copystyle = "gaps";
    dims15 outarraydims{};
    // the source (exactly one)
    std::int32_t numdims = 0;
    dims15 dimarray{};
    bool writefromsingle = false;
    std::span<const float> singlearr;
    bool writefromdouble = false;
    std::span<const double> doublearr;
    bool writefromint = false;
    std::span<const std::int32_t> intarr;
    bool writefromchar = false;
    std::span<const char> chararr;  // strings of lenstringsinmemory characters one after another
    std::int32_t lenstringsinmemory = 0;
    std::int32_t lenstringstowrite = 0;
    bool writeassingle = false;
    // selection
    dims15 stposarray{};
    dims15 hmtowritearray{};
    // subset maps per dimension (empty: none)
    std::span<const std::int32_t> nssmap;
    std::span<const std::int32_t> ssdecn;
    std::span<const std::int64_t> ssmp;
    std::span<const std::int64_t> ssmpst;
    std::span<const std::int64_t> ssios;
    // set and element information
    bool writse = false;
    const vtbas2::tphasetandeltinfo* hsei = nullptr;
    std::string lname;
    bool report = false;
};

void putv3haess(const putv3haess_args& a, std::string& errmes);

// Registers data (kind on file `kind`) with its long name and writes the header.
void put_data_with_lname(std::int32_t unitnr, std::string_view header, char kind,
                         const data_container_types::data_args& data, std::string_view lname);

// A real array of seven dimensions (sizes dimarr), the block from stposarray of hmtowritearray.
void put7r(std::int32_t unitnr, std::string_view header, std::span<const float> arr,
           const std::array<std::int64_t, 7>& dimarr, const std::array<std::int64_t, 7>& stposarray,
           const std::array<std::int64_t, 7>& hmtowritearray, std::string_view lname, bool report,
           std::string& errmes);

// put7r with an optional coefficient name and set and element information given as separate
// tables: acdim arguments with set names stname and status letters stelst; ddset entries of elno
// and elad; the first mmel names of stel, each taken as stel_len characters (or of stel_view, the
// compact element store, when it is given). acdmkn is ignored.
struct put7re_setel {
    bool writse = false;
    bool acdmkn = false;
    std::int32_t acdim = 0;
    std::string_view csname;
    bool stknow = false;
    std::int32_t ddset = 0;
    std::span<const std::string> stname;
    std::string_view stelst;
    std::span<const std::int32_t> elno;
    std::span<const std::int32_t> elad;
    std::int32_t mmel = 0;
    std::span<const std::string> stel;
    vt::fixed_names_view stel_view;  // used instead of stel when it has data
    std::int32_t stel_len = 12;
};
void put7re(std::int32_t unitnr, std::string_view header, std::span<const float> arr,
            const std::array<std::int64_t, 7>& dimarr, const std::array<std::int64_t, 7>& stposarray,
            const std::array<std::int64_t, 7>& hmtowritearray, const put7re_setel& se, std::string_view lname,
            bool report, std::string& errmes);

}  // namespace putheaders
