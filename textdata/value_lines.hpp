// Value lines of written arrays: a run of values five to a line (four with element labels),
// with optional heading lines naming the columns and a label naming the row.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "runtime/vt_array1.hpp"
#include "runtime/vt_output.hpp"
#include "textdata/text_tables.hpp"

// Writes `number` values from positions start, start + jump, ... (1-based) of the one array in
// use. act: where the lines go, as for a message (file_if_unit: the file unit, or the terminal
// when unit is 0).
// With addlab, setnor/elnor name the row and setnoc the set along the run; usesei shows
// element names where a set's names are known. chrow and chcol are the dimension marks.
void vtoardie(vt_output::out_mode act, std::int32_t unit, bool usesinglearray,
              std::span<const float> singlearray, bool usedoublearray, std::span<const double> doublearray,
              bool useintarray, std::span<const std::int32_t> intarray, std::int64_t start,
              std::int64_t number, std::int64_t jump, bool addlab, bool usesei, bool begmat, char chrow,
              char chcol, std::int32_t setnor, std::int64_t elnor, std::int32_t setnoc,
              const textdata::txsets& sets, std::string& errmes);
// Single-precision and integer forms with 4-byte positions.
void vtoare(vt_output::out_mode act, std::int32_t unit, std::int32_t dim, std::span<const float> array,
            std::int32_t start, std::int32_t number, std::int32_t jump, bool addlab, bool usesei, bool begmat,
            char chrow, char chcol, std::int32_t setnor, std::int32_t elnor, std::int32_t setnoc,
            const textdata::txsets& sets, std::string& errmes);
void vtoaie(vt_output::out_mode act, std::int32_t unit, std::int32_t dim, std::span<const std::int32_t> array,
            std::int32_t start, std::int32_t number, std::int32_t jump, bool addlab, bool usesei, bool begmat,
            char chrow, char chcol, std::int32_t setnor, std::int32_t elnor, std::int32_t setnoc,
            const textdata::txsets& sets, std::string& errmes);
// Without labels.
void vttoar(vt_output::out_mode act, std::int32_t unit, std::int32_t dim, std::span<const float> array,
            std::int32_t start, std::int32_t number, std::int32_t jump, std::string& errmes);
void vttoai(vt_output::out_mode act, std::int32_t unit, std::int32_t dim, std::span<const std::int32_t> array,
            std::int32_t start, std::int32_t number, std::int32_t jump, std::string& errmes);
void vttoardi(vt_output::out_mode act, std::int32_t unit, bool usesinglearray,
              std::span<const float> singlearray, bool usedoublearray, std::span<const double> doublearray,
              bool useintarray, std::span<const std::int32_t> intarray, std::int64_t start,
              std::int64_t number, std::int64_t jump, std::string& errmes);
