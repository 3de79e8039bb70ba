// Pieces that several statement parsers share: set, element and index names, the location part of
// READ, WRITE and DISPLAY (and of element files), and quantifiers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extrastatements/statement_context.hpp"
#include "runtime/vt_array1.hpp"
#include "tokens/token_records.hpp"

inline constexpr std::size_t element_name_width = 12;
inline constexpr std::size_t long_element_width = 40;
inline constexpr std::size_t element_record_width = element_name_width + long_element_width;
inline constexpr std::size_t header_width = 4;
inline constexpr std::size_t long_name_width = 70;
inline constexpr std::int32_t subset_search_depth = 200;  // work stack lent to kdsmis

// The active indices of the statement being parsed (at most mminsk): name, index number, set.
struct index_stack {
    std::int32_t mminsk = 0;
    std::int32_t tpinsk = 0;
    vt::array1<std::string> inisk;
    vt::array1<std::int32_t> innisk;
    vt::array1<std::int32_t> stnisk;
    explicit index_stack(std::int32_t capacity)
        : mminsk(capacity), inisk(std::max(capacity, 1)), innisk(std::max(capacity, 1)),
          stnisk(std::max(capacity, 1)) {}
};

// Every index name met so far; an index number is a row.
struct index_names {
    std::int32_t mmnin = 0;
    std::int32_t numin = 0;
    vt::array1<std::string>& innam;
};

// setno: the row of the set named token, or 0 (" Unknown set."). With adinsk, also the set of the
// index on top of insk (-1 when unknown). A post-simulation set outside a post-simulation
// statement is reported and still returned.
void kdsmst(std::string_view token, std::int32_t sttok, bool adinsk, index_stack* insk, std::int32_t& setno,
            const statement_context& ctx, std::string& errmes);

// Checks element eltnam against the expected set exsetn: its position eltno in set elstno, which
// is exsetn or the one-element set (made when needed, with its SUBSET row) of an element of a set
// settled only at run time. Both 0 after an error. tpstel: element records used so far.
void kdscen(std::string_view eltnam, std::int32_t exsetn, std::int32_t& eltno, std::int32_t& elstno,
            std::int32_t sttok, std::int32_t& tpstel, const statement_context& ctx, std::string& errmes);

// Checks the new index name token, pushes it on insk and returns its index number.
void kdsmix(std::string_view token, std::int32_t ltoken, std::int32_t sttok, std::int32_t& indno, index_names& names,
            index_stack& insk, const statement_context& ctx, std::string& errmes);

// The location part, one token per call (caller-driven: subst 1 or 11 before the first token).
// loctp 'r' FROM, 'w' or 'W' TO, 'S' TO ending after the logical file name. header and lname
// come back padded to their widths (4 and 70). done: complete; tkproc false: the token was not
// used and belongs to the caller; syer: a syntax error was reported.
void kdsloc(char& loctp, std::int32_t& subst, std::string_view token, char tktp, std::int32_t sttok, bool hdreq,
            std::int32_t& fileno, std::string& header, std::string& lname, bool& done, bool& syer, bool& tkproc,
            const statement_context& ctx, std::string& errmes);

// Whether the next tokens are "(" (nmchrq 1), "(" ALL (2) or "(" ALL "," (3). Consumes what it
// reads: callers save and restore the reader position around it.
void kdsiq(std::int32_t nmchrq, bool& syer, bool& answer, const statement_context& ctx, std::string& errmes);

// One quantifier (ALL, index, set) ... ) or ... :. Its three token records (ALL, index, set) go
// to rec after tprec while no semantic error has been found in the run.
void kdsgq(std::string_view igtype, bool& eof, bool& syer, bool counto, std::string& index, std::int32_t& lindex,
           std::int32_t& indno, std::string& set, std::int32_t& lset, std::int32_t& setno, bool& iscond, bool echinf,
           const std::int32_t& mmrec, std::int32_t& tprec, tkstore& rec, index_names& names, index_stack& insk,
           const statement_context& ctx, std::string& errmes);
