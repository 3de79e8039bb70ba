// The three kinds of index of the simulation's values, each a type of its own so that one is never
// taken for another, and the maps between them. A column or a result position becomes a number
// again only where it meets the arrays of another subsystem (column_number, column_at).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

#include "modeltables/kdkxcom1.hpp"

namespace model_program::simulation {

// A component of a variable (1-based, of any variable), a column of the
// equation matrix (0-based, condensed variables only) and a result position (0-based, condensed
// and backsolved variables). With a variable backsolved the last two differ: the Newton variable
// after it is a later result than column.
struct variable_component {
    std::int32_t var = 0, comp = 0;
};
struct matrix_column {
    std::size_t at = 0;
    friend auto operator<=>(const matrix_column&, const matrix_column&) = default;
};
struct result_position {
    std::size_t at = 0;
    friend auto operator<=>(const result_position&, const result_position&) = default;
};
[[nodiscard]] inline matrix_column column_index(variable_component k) {
    return {static_cast<std::size_t>(kdkxcom1::colbf(k.var) + k.comp - 1)};
}
[[nodiscard]] inline result_position result_index(variable_component k) {
    return {static_cast<std::size_t>(kdkxcom1::vcwkst(k.var) + k.comp - 2)};
}
// The 1-based number of a column in the arrays of the linear solution and the Command file's
// chooser (qrinc5, the equation matrix, the closure and shock flags): the one place a column
// becomes a number again.
[[nodiscard]] inline std::int64_t column_number(matrix_column k) {
    return static_cast<std::int64_t>(k.at) + 1;
}
// The column of 1-based column number j.
[[nodiscard]] inline matrix_column column_at(std::int64_t j) {
    return {static_cast<std::size_t>(j - 1)};
}

}  // namespace model_program::simulation
