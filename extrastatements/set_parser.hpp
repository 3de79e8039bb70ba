// The SET and SUBSET statement parsers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extrastatements/statement_context.hpp"
#include "runtime/vt_array1.hpp"

// What a SET statement gives back besides the new set row numst (tbn; 0 when none was added).
struct set_results {
    std::int32_t tbn = 0;
    char szst = 'u';         // size kind: u, f, c, e, i, p
    std::int32_t elfn = 0;   // READ ELEMENTS file row
    std::string elhd;        // and header (4 characters)
    std::int32_t szcn = 0;   // size coefficient
    std::int32_t iscn = -1, iecn = -1, isin = 0, iein = 0;
    std::string istm;        // intertemporal stem (6), or u/d of a ranked set
    char stcui = ' ';        // construct: blank, e, =, p, r
    std::int32_t tbn2 = 0;   // subset count after the implied subsets
    std::string enhd;        // 4 characters
    std::int32_t enfn = 0;
    char stp = ' ';          // e set defined from other sets, C known minus unknown
    bool setcnd = false;     // defined by a condition
};

// Parses one SET statement and, when it has no error, adds the set as row numst+1 (with the
// subset and instruction-group rows it implies). tpstel: element records of the element file in
// use; the new set's records follow. mmstel, dname, setelt: the caller's element list for the
// case without an element file (not used: the element file is required).
void kdsst(bool& eof, bool counto, std::int32_t mmstel, std::string_view dname, std::int32_t& tpstel,
           vt::array1<std::string>& setelt, set_results& res, const statement_context& ctx,
           bool increasesetexpstackfast, std::string& errmes);

// Parses one SUBSET statement and adds row numss+1 when it has no error (tbn = numss). stp 'e'
// BY_ELEMENTS or 'n' BY_NUMBERS, with the element-number file enfn and header enhd.
void kdsss(bool& eof, std::int32_t& tbn, char& stp, std::int32_t& enfn, std::string& enhd, std::int32_t mmstel,
           vt::array1<std::string>& setelt, const statement_context& ctx, std::string& errmes);
