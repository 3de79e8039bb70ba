// The READ, WRITE and DISPLAY statement parser with its argument lists: lists of sets and
// elements, argument lists of coefficients and variables, and the intertemporal argument check.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "extrastatements/statement_context.hpp"
#include "extrastatements/statement_parts.hpp"
#include "runtime/vt_array1.hpp"
#include "tokens/token_records.hpp"

inline constexpr std::int32_t max_arguments = 7;

// Per argument of the statement being parsed: 0, or the set that holds its element (the expected
// set or a one-element set), or the set of a LOOP index. Positions 1..7.
namespace kdsrwd1 {
inline std::array<std::int32_t, max_arguments + 1> seteltisin{};
inline void reset() { seteltisin.fill(0); }
}  // namespace kdsrwd1

// Integer offset of each argument's index expression, positions 1..7.
namespace kdieos {
inline std::array<std::int32_t, max_arguments + 1> ieos{};
inline void reset() { ieos.fill(0); }
}  // namespace kdieos

// Checks the intertemporal rules for an argument over set setno where set exsetn is expected
// (indexexptype 'i' index, 'e' index expression, 'E' first argument of $POS).
void kdsitch(std::int32_t setno, std::int32_t exsetn, char indexexptype, std::string_view thisindexname,
             std::int32_t sttok, const statement_context& ctx, std::string& errmes);

// A bracketed list of set names and quoted elements: per position the set's row, or 0 and the
// element's name; -100 where no item was given. At most dimarrays items.
void kdsgsea(bool allowelements, std::int32_t& sttok, std::int32_t& numargfound, std::int32_t dimarrays,
             vt::array1<std::int32_t>& argsetnumbers, vt::array1<std::string>& argelementnames, bool& syer,
             bool& eof, const statement_context& ctx, std::string& errmes);

// The arguments a caller already knows (kdsgsea's list), handed to kdsga in place of the reader.
struct found_arguments {
    bool havefoundarguments = false;
    std::int32_t numargfound = 0;
    std::int32_t dimarrays = 15;
    const vt::array1<std::int32_t>* argsetnumbers = nullptr;
    const vt::array1<std::string>* argelementnames = nullptr;
    std::int32_t osttok = 0;
};

// The results of one argument list: positions 1..7.
struct argument_results {
    std::int32_t narg = 0;
    std::array<std::int32_t, max_arguments + 1> ieint{};
    std::array<char, max_arguments + 1> isinel{};
    char astp = ' ';
    bool syer = false;
    bool eof = false;
};

// What an equation, formula or update, a condition or a $POS hands the argument-list parser
// beyond the list itself: an argument already read (a mapping maprec/mapno, an index
// indrec/indno, or an element eltnm2), the other operand of an element comparison (inincp, its
// set stxin1, element iselt1/eltnm1, operator inxop), and what comes back (setxin, the outer set
// of the argument; indrec1, indno1, offset1). tmpcve: record buffer of the coefficient-use store
// (unit kdunits::cveun) that an equation marks its mapping coefficients in.
struct argument_forms {
    bool maprec = false;
    std::int32_t mapno = 0;
    bool indrec = false;
    std::int32_t indno = 0;
    std::int32_t osttok = 0;
    bool inincp = false;
    std::int32_t stxin1 = 0;
    std::string inxop;
    bool iselt1 = false;
    std::string eltnm1;
    bool iselt2 = false;
    std::string eltnm2;
    std::int32_t setxin = 0;
    bool indrec1 = false;
    std::int32_t indno1 = 0;
    std::int32_t offset1 = 0;
    std::string tmpcve;
};

// The argument list after the name of coefficient (which 'c') or variable ('v') cvno, in a READ,
// WRITE or DISPLAY (igtype "rd", "wr", "ds"), a declaration ("cs", "vr") or an equation, formula
// or update ("eq", "fm", "ud"); which ' ' (no coefficient known), 'I' (one argument), 'i' (one
// index expression) and 'p' (the arguments of $POS) as the compiler's statements ask. Set
// mappings and index offsets only in equations, formulas and updates. Writes the argument
// tokens after tprec.
void kdsga(std::string_view igtype, std::int32_t cvno, char which, bool ckastp, bool ckallp, bool islhs,
           argument_results& res, bool echinf, const found_arguments& found, std::int32_t& tpstel,
           index_names& names, const std::int32_t& mmrec, std::int32_t& tprec, tkstore& rec, index_stack& insk,
           const statement_context& ctx, std::string& errmes, argument_forms* forms = nullptr);

// Token of an index argument: "in" (offset 0) or "jn" then "os" with the offset.
void kdtio(std::int32_t unit, const std::int32_t& dim, std::string_view dname, tkstore& array, std::int32_t stpos,
           bool ispt, std::int32_t tkint, std::int32_t tkos, std::int32_t& nrec, std::string& errmes);

// Everything a READ, WRITE or DISPLAY statement gives its driver.
struct rwd_fields {
    char xrdtp = ' ';
    std::int32_t xrdcsn = 0, xwrcsn = 0, xdscsn = 0;
    char xrastp = '?', xwastp = '?', xdastp = '?';
    std::int32_t xrdfln = 0, xwrfln = 0;
    std::string xrdhd, xwrhd;  // 4 characters
    char xrinit = ' ';
    std::array<std::int32_t, max_arguments + 1> xrdarg{};
    char xrdifheaderexists = ' ';
    std::string xwrlb, xdslb;  // 80 characters
    std::string xwrln;         // 70 characters
    char xwrvltp = 'c';
    bool xwrvar = false;
    char xwrmaptp = ' ';
    char wrtype = 'c';
    std::int32_t tbn = 0;
    std::int32_t xigsc = 0, xigec = 0;
    char xigpsim = ' ';
};

// Parses one READ, WRITE or DISPLAY statement (igtype "rd", "wr", "ds"), fills f, raises
// numrd/numwr/numds at its ";" and writes its token records after tprec.
void kdsrwd(std::string_view igtype, bool& eof, bool init, bool& echinf, std::int32_t& tpstel, index_names& names,
            const std::int32_t& mmrec, tkstore& rec, std::int32_t& tprec, rwd_fields& f, const statement_context& ctx,
            std::string& errmes);
