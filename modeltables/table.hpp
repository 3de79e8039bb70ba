// Module table: the statement parser's own tables (index, omitted-variable, backsolved-variable
// and zero-divide tables) with their allocators, the allocators of the end-to-end vectors and
// occurrence tables it sizes, the starting values of a new row of each model table, and the code
// names of coefficient and variable arrays. The index names are the model program's own
// (qrinc5), so both sides read one table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "memory/sim_stores.hpp"
#include "modeltables/table_alloc.hpp"

namespace table {

// Index table (numin, mmnin).
inline std::int32_t& numin = qrinc5::numin;
inline std::int32_t& mmnin = qrinc5::mmnin;
inline vt_tables::column<std::string>& innam = qrinc5::innam;
inline vt_tables::column<char> inocsm;
inline vt_tables::column<std::int32_t> inlsbn;
inline vt_tables::column<std::int32_t> inblsbn;
inline vt_tables::column<char> indexinloop;
inline vt_tables::column<std::int32_t> extin;
inline vt_tables::column<std::int32_t> inmap;

// Omitted-variable table (numomt, mmnomt).
inline std::int32_t numomt = 0;
inline std::int32_t mmnomt = 0;
inline vt_tables::column<std::int32_t> omtvrn;

// Backsolved-variable table (numbst, mmnbst).
inline std::int32_t numbst = 0;
inline std::int32_t mmnbst = 0;
inline vt_tables::column<std::int32_t> bstvrn;
inline vt_tables::column<std::int32_t> bsteqn;
inline vt_tables::column<char> bsttp;

// Zero-divide table (numzd, mmnzd).
inline std::int32_t numzd = 0;
inline std::int32_t mmnzd = 0;
inline vt_tables::column<std::string> zdtype;  // 2 characters
inline vt_tables::column<std::int32_t> zdcsn;
inline vt_tables::column<std::string> zdrc;    // 20 characters

// Code names are those of the 8-byte real copies.
inline bool doubleprechere = false;

// Starting values of a new row of the set, update, variable, coefficient, equation, formula,
// read and instruction-group tables; a row outside the table's bound stops the run (15300).
void kdnewst(std::int32_t stno);
void kdnewud(std::int32_t udno);
void kdnewvc(std::int32_t vcno);
void kdnewcs(std::int32_t csno);
void kdneweq(std::int32_t eqno);
void kdnewfm(std::int32_t fmno);
void kdnewrd(std::int32_t rdno);
void kdnewig(std::int32_t igno);

// "C", "U" or "V" (csvctp "cs", "uc", "vc"), the number in five digits ("*****" above 99999)
// and "DBL" when doubleprechere: lenoutputstring 6 or 9.
void kdcdcuvn(std::string_view csvctp, std::int32_t csvcno, std::string& outputstring,
              std::int32_t& lenoutputstring, std::string& errmes);

// Allocators (actions "p", "d", "dnc"; desval the rows wanted, minval the fewest accepted).
void kdalvcoccinfo(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdaleqoccinfo(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdaomt(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdabst(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdacsf(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdasmv(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdavrs(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdacst(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdanin(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdavst(std::string_view action, std::int32_t desval, std::string& errmes);
void kdalzd(std::string_view action, std::int32_t desval, std::string& errmes);

// Back to the start of a run: every table empty and unallocated (the index names are qrinc5's).
void reset();

}  // namespace table
