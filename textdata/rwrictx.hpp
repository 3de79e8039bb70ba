// The text data driver: one array of up to 10 dimensions read from or written to a text data
// file (or the terminal), and its front end that copies over subset maps.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"
#include "textdata/text_tables.hpp"

// acttp "r" or "w"; actun below 1 the terminal. The block moved is, per dimension (15 entries,
// 1-based), stposarray .. stposarray + hmtoreadorwritearray - 1 of an array of declared sizes
// dimarray. On a read without knosz, hmtoreadorwritearray returns the sizes found. dftopt:
// "row", "col", "sso" or "sse" (a read returns the order found on the file). doneok false when
// the transfer was not completed (the reason has been shown).
void rwrictx(char acttp, std::int32_t actun, bool knosz, bool fixdim, std::int32_t csdim, bool readwritedirectly,
             const vt::array1<std::int64_t>& dimarray, const vt::array1<std::int64_t>& stposarray,
             textdata::txarrays& arrays, vt::array1<std::int64_t>& hmtoreadorwritearray, std::string& dftopt,
             std::string_view datsep, bool solnfl, std::int32_t mcprow, bool neltx, bool usesei,
             std::string_view csname, const vt::array1<std::int32_t>& setnoarray,
             const vt::array1<std::int64_t>& eltnoarray, const textdata::txsets& sets, bool report, bool& doneok,
             bool wrhdln, std::string_view wrhead, std::string_view wrlnm, std::string& errmes);

// The subset maps of a read or write (see kxtricss): nssmap (15) per dimension, the map steps
// ssmpsk, the subset-map store ssmp and the in-order offsets ssios.
struct txsubsets {
    std::span<const std::int32_t> nssmap;  // 15 entries, dimension 1 first
    std::int64_t mxmpsk = 0;
    std::span<const std::int64_t> ssmpsk;
    std::int64_t dssmp = 0;
    std::span<const std::int64_t> ssmp;
    std::int32_t mmnss = 0;
    std::span<const std::int64_t> ssios;
};

// The one entry of the READ and WRITE statements: without subset maps the driver works on the
// caller's array; with them the values pass through a work array shaped like the data on the
// file.
void rwrictxss(char acttp, std::int32_t actun, bool knosz, bool fixdim, std::int32_t csdim,
               const vt::array1<std::int64_t>& dimarray, const vt::array1<std::int64_t>& stposarray,
               textdata::txarrays& arrays, vt::array1<std::int64_t>& hmtoreadorwritearray, std::string& dftopt,
               std::string_view datsep, bool solnfl, std::int32_t mcprow, const txsubsets& subsets, bool neltx,
               bool usesei, std::string_view csname, const vt::array1<std::int32_t>& setnoarray,
               const vt::array1<std::int64_t>& eltnoarray, const textdata::txsets& sets, bool report, bool& doneok,
               bool wrhdln, std::string_view wrhead, std::string_view wrlnm, std::string& errmes);
