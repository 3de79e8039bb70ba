// The stores of string-valued coefficients (qrinc4 for the coefficients that are not
// post-simulation, psimmod2 for the post-simulation ones) and the totals of coefficient values
// kept beside them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "modeltables/table_alloc.hpp"

namespace qrinc4 {

inline vt_tables::column<char> chcsmem;
inline std::int64_t dimchcsmem = 0;
inline std::int64_t tpchcsmem = 0;
inline double tprcmdouble = 0.0;
inline double tpicmdouble = 0.0;

// "p" allocates n1 characters, "d" releases and allocates, "?" re-allocates only when shorter.
void allchcsmem(std::string_view action, std::int64_t n1, std::string& errmes);

void reset();

}  // namespace qrinc4

namespace psimmod2 {

inline vt_tables::column<char> chcsmemps;
inline std::int64_t dimchcsmemps = 0;
inline std::int64_t tpchcsmemps = 0;
inline std::int32_t tprcmps = 0;
inline std::int32_t tpicmps = 0;
inline double tprcmpsdouble = 0.0;
inline double tpicmpsdouble = 0.0;

void allchcsmemps(std::string_view action, std::int64_t n1, std::string& errmes);
// Character offset of the value at argarray (7 positions from 1) within the coefficient's run.
void getoffset1vchcs(std::int32_t csno, const std::int32_t* argarray, std::int64_t& thisoffset, std::string& errmes);
// Copies the value of csno at argarray into outputarray (dimoutputarray characters) from
// outputstartpos on; outputendpos is the last position written.
void get1vchcs(std::int32_t csno, const std::int32_t* argarray, std::int32_t dimoutputarray,
               std::int32_t outputstartpos, char* outputarray, std::int32_t& outputendpos, std::string& errmes);
// Stores inputstrlength characters from inputarray(inputstartpos) as the value of csno at
// argarray, blank-padded or cut to the string length.
void put1vchcs(std::int32_t csno, const std::int32_t* argarray, std::int32_t diminputarray, const char* inputarray,
               std::int32_t inputstartpos, std::int32_t inputstrlength, std::string& errmes);
// The allocated coefficient memory counts of the memory report.
void csucmemalloc(std::string& errmes);

void reset();

}  // namespace psimmod2
