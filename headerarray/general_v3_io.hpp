// General reads and writes of headers of up to 15 dimensions with 8-byte sizes: a read into one
// of a real, double, integer or character target, whole or in part, through optional subset
// maps, returning the header's basic and set and element information; and the two write entry
// points onto the general writer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "headerarray/putheaders.hpp"
#include "headerarray/vtbas2.hpp"

namespace general_v3_io {

using dims15 = putheaders::dims15;

struct getv3_args {
    std::int32_t readunit = 0;
    std::string header;
    dims15 dimarray{};              // extents of the memory array (1 beyond its own dimensions)
    // targets (exactly one); start positions are those of element (1, 1, ...) in the vector
    bool readintosingle = false;
    std::int64_t sizesinglearray = 0;
    std::span<float> singlearr;
    std::int64_t singlearrstpos = 1;
    bool readintodouble = false;
    std::int64_t sizedoublearray = 0;
    std::span<double> doublearr;
    std::int64_t doublearrstpos = 1;
    bool readintoint = false;
    std::int64_t sizeintarray = 0;
    std::span<std::int32_t> intarr;
    std::int64_t intarrstpos = 1;
    bool readintochar = false;
    std::int64_t sizechararray = 0;  // characters
    std::span<char> chararr;
    std::int64_t chararrstpos = 1;
    std::int32_t lenstringsinmemory = 0;
    std::int32_t lenstringstoread = 0;
    // selection and subset maps
    dims15 stposarray{};
    dims15 hmtoreadarray{};
    std::span<const std::int32_t> nssmap;
    std::span<const std::int32_t> ssdecn;
    std::span<const std::int64_t> ssmp;
    std::span<const std::int64_t> ssmpst;
    std::span<const std::int64_t> ssios;
    bool report = false;
};

// The general read; lname, numdimonfile and the two information records are results.
void getv3hacess(const getv3_args& a, std::string& lname, std::int32_t& numdimonfile,
                 vtbas2::tphasetandeltinfo& thishasetandeltinfo, vtbas2::tphabasicinfo& thishabasicinfo,
                 std::string& errmes);

// The general read without subset maps.
void getv3hace(getv3_args a, std::string& lname, std::int32_t& numdimonfile,
               vtbas2::tphasetandeltinfo& thishasetandeltinfo, vtbas2::tphabasicinfo& thishabasicinfo,
               std::string& errmes);
// A character read without subset maps into sizechararray strings of lenstringsinmemory characters.
void getv3cvc(std::int32_t readunit, std::string_view header, const dims15& dimarray, std::int64_t sizechararray,
              std::int64_t chararrstpos, std::int32_t lenstringsinmemory, std::int32_t lenstringstoread,
              const dims15& stposarray, const dims15& hmtoreadarray, bool report, std::string& lname,
              std::string& errmes, std::span<char> chararr);
// A double-precision read without subset maps.
void getv3dvc(std::int32_t readunit, std::string_view header, const dims15& dimarray, std::int64_t sizedoublearray,
              std::span<double> doublearr, std::int64_t doublearrstpos, const dims15& stposarray,
              const dims15& hmtoreadarray, bool report, std::string& lname, std::string& errmes);

// Writes with the subset maps given (copies off, copy style "gaps").
void putv3haessnc(putheaders::putv3haess_args a, std::string& errmes);
// Writes without subset maps.
void putv3haenossnc(putheaders::putv3haess_args a, std::string& errmes);

// The set and element information in the argument arrays of older callers. Texts hold their
// values without padding, cut to 40 characters. Each span has room for the entries asked for.
struct old_setel_arrays {
    bool acdmkn = false;
    std::int32_t acdim = 0;
    std::string csname;
    bool stknow = false;
    std::span<std::string> rdstnm;           // set name per argument
    std::span<std::int32_t> stno;            // set number per argument
    std::span<char> rdelst;                  // 'k', 'u' or 'e' per argument
    std::span<std::int32_t> elno;            // element number per argument
    std::span<std::int32_t> rdelad;          // first name in stel per argument
    std::span<std::string> stel;             // element names
    std::span<std::string> argeltnamearray;  // element name per argument
};

// Makes stel of the record hold at least maxlenseteltname x numseteltherei8 characters.
void allocstelv3(const vtbas2::tphabasicinfo& thishabasicinfo, vtbas2::tphasetandeltinfo& thishasetandeltinfo,
                 std::string& errmes);

// The two records into the old argument arrays (mmargold arguments; with convertstel also the
// element names, at most mmel of them; dname2 is not used).
void convhaseteltinfotooldbits(const vtbas2::tphabasicinfo& thishabasicinfo,
                               const vtbas2::tphasetandeltinfo& thishasetandeltinfo, std::int32_t mmargold,
                               old_setel_arrays& old, bool convertstel, std::int32_t mmel, std::string_view dname2,
                               std::string& errmes);

// A whole header, in the shape of the expected sizes, into one of three vectors (4-byte sizes).
struct grdivce_args {
    std::int32_t readunit = 0;
    std::string header;
    bool readintosinglevector = false;
    std::int32_t dimsinglevector = 0;
    std::span<float> singlevector;
    std::int32_t singlevectorstartpos = 1;
    bool readintodoublevector = false;
    std::int32_t dimdoublevector = 0;
    std::span<double> doublevector;
    std::int32_t doublevectorstartpos = 1;
    bool readintointegervector = false;
    std::int32_t dimintegervector = 0;
    std::span<std::int32_t> integervector;
    std::int32_t integervectorstartpos = 1;
    std::array<std::int32_t, vtbas2::max_ha_args> expsizearray{};
    bool report = false;
};
// With readse the set and element information is also returned in the old argument arrays
// (15 arguments; at most mmel element names).
void grdivce(const grdivce_args& a, std::string& lname, vtbas2::tphabasicinfo& thishabasicinfo,
             vtbas2::tphasetandeltinfo& thishasetandeltinfo, bool readse, old_setel_arrays& old, std::int32_t mmel,
             std::string& errmes);
// grdivce into a single or double vector, without set and element information.
void grdvc(std::int32_t readunit, std::string_view header, bool readintosinglevector, std::int32_t dimsinglevector,
           std::span<float> singlevector, std::int32_t singlevectorstartpos, bool readintodoublevector,
           std::int32_t dimdoublevector, std::span<double> doublevector, std::int32_t doublevectorstartpos,
           const std::array<std::int32_t, vtbas2::max_ha_args>& expsizearray, bool report, std::string& lname,
           std::string& errmes);

}  // namespace general_v3_io
