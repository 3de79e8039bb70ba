// Stand-in for the expression-processor stacks until they land: the value-element and
// other-element stacks of token records, with their allocators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "modeltables/table_alloc.hpp"
#include "tokens/token_records.hpp"

namespace kdstack {

inline vt_tables::column<tkrec> vesk{0, blank_tkrec};  // token records of the values
inline std::int32_t tpvesk = 0;
inline std::int32_t mmvesk = 0;
inline vt_tables::column<tkrec> oesk{0, blank_tkrec};  // token records of the stacked operators
inline std::int32_t tpoesk = 0;
inline std::int32_t mmoesk = 0;

// "p": capacity desval, allocated afresh; "d": grown to desval (minval when that fails), keeping
// entries 1..old capacity.
void kdavek(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdaoek(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);

void reset();

}  // namespace kdstack
