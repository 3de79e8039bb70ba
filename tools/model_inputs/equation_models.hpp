// The test models with equations of the writer: model L (linear), model P (percentage
// changes, with a closed form) and model S (shares and a summed total, with a closed form).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model_inputs.hpp"

namespace model_inputs {

// A model with equations as the writer describes it; sets, coefficients and variables are
// numbered from 1 in their order.
struct equation_model {
    struct set {
        std::string name, label, stem, long_stem;
        std::int32_t size = 0;
        bool postsim = false;  // a set of the POSTSIM part
    };
    struct coefficient {
        std::string name;
        std::vector<std::int32_t> sets;
        std::string label, header;  // the header it is read from (none: not read)
        bool updated = false;
        bool postsim = false;  // a coefficient of the POSTSIM part
        std::string range{};  // its declared range ("GT0"), empty for none
    };
    struct variable {
        std::string name;
        std::vector<std::int32_t> sets;
        std::string label;
        char type = 'c';                        // 'c' change, 'p' percentage change
        std::vector<std::int32_t> coefficients;  // those of its equations
        std::int32_t levels = 0;  // the coefficient holding its levels values (0: none)
        char status = 'c';        // 'c' condensed, 'b' backsolved
        std::int32_t backsolve = 0;  // the equation it is backsolved from (0: none)
    };
    struct equation {
        std::string name;
        std::vector<std::int32_t> sets;
        std::string label;
        std::int32_t terms = 0;
        std::vector<std::int32_t> coefficients;
        char status = 'c';  // 'c' in the condensed system, 'b' the backsolve of a variable
    };
    struct update {
        char type = 'c';  // 'c' change, 'p' product
        std::int32_t coefficient = 0, variable = 0;
    };
    std::vector<set> sets;
    std::vector<coefficient> coefficients;
    std::vector<variable> variables;
    std::vector<equation> equations;
    std::vector<update> updates;
    // A WRITE of the POSTSIM part: the coefficient (all of it) to the output file.
    struct write {
        std::int32_t coefficient = 0;
        std::string header, long_name;
    };
    // The POSTSIM part: its sets and coefficients (their READs too), FORMULA (ALL,i,S) R(i) =
    // X1(i) / X2(i) and the WRITEs.
    bool postsim = false;
    std::vector<write> writes;
};

// Model L for sets EQ (n1 elements) and EX (n2).
equation_model linear_model(const options& o);

// The statement and table files of a model with equations.
model_description describe_equation_model(const options& o, const equation_model& m);

// The data of model L: A (n x n) and G (n x nx) column by column, LV (n).
struct linear_data {
    std::int32_t n = 0, nx = 0;
    std::vector<float> a, g, lv;
};

// Diagonally dominant A with three seeded off-diagonal entries a row; variants singular-numeric
// (rows 1 and 2 equal) and singular-structural (rows 1 and 2 with their only entry in column 1).
linear_data make_linear_data(const options& o);

// The shocks of the command file: f(k) = k.
std::vector<float> linear_shocks(const options& o);

// Model P for set S (n1 elements, 3 by default): X1, X2, Y = X1 + X2 and B over S; x1, x2 and y
// in percentage changes; x2 - B x1 = 0 and Y y - X1 x1 - X2 x2 = 0; the three product updates.
equation_model percentage_model(const options& o);
// Its data: X1(i) = i, X2(i) = 2 + i mod 3, Y = X1 + X2, B = 1, 0.5, 2 repeated.
struct percentage_data {
    std::vector<float> x1, x2, y, b;
};
percentage_data make_percentage_data(const options& o);

// Model S for set COM (n1 elements, 4 by default): X(COM) = S(COM) * Y and T = SUM(c, X(c));
// x, s, y and t in percentage changes; x(c) - s(c) - y = 0 and T t - SUM(c, X(c) x(c)) = 0;
// the four product updates X = x, S = s, Y = y, T = t. For a program that backsolves (bsvmod)
// x is substituted out and backsolved from E_x, so that the condensed system is E_t alone.
equation_model share_model(const options& o);
// Its data: S(c) = c / (1 + .. + n1), Y = 200, X(c) = 200 c / (1 + .. + n1), T = 200.
struct share_data {
    std::vector<float> x, s, y, t;
};
share_data make_share_data(const options& o);
// The shocks of its command file to s: 5, -4, 10, 2 repeated; y is shocked by 10.
std::vector<float> share_shocks(const options& o);

// Model N, in levels, for set S (n1 elements, 3 by default): X1, X2, Y = X1 + X2 and W with
// W * W = X1 * X2 over S; x1, x2, y and w in percentage changes of them (their levels values);
// Y y - X1 x1 - X2 x2 = 0 and 2 W W w - X1 X2 x1 - X1 X2 x2 = 0, each with the term of the Newton
// variable "$del_Newton" (a change, no arguments) whose coefficient is the levels error of the
// equation (variant no-newton-variable: the model without it); the four product updates.
equation_model newton_model(const options& o);
// The name of the Newton variable.
inline constexpr std::string_view newton_variable_name = "$del_Newton";
// Variants with-v and backsolved-v: one more level V = X1 Y over S (header newton_v_header),
// its variable v (a percentage change) before the Newton variable, the equation
// V v - X1 Y x1 - X1 Y y = 0 with its Newton term and the product update V = v; in backsolved-v
// v is substituted out and backsolved from that equation.
inline constexpr std::string_view newton_v_header = "NWVL";
// Its data: X1(i) = i, X2(i) = 4 i, Y = X1 + X2, W = 2 i, V = X1 Y.
struct newton_data {
    std::vector<float> x1, x2, y, w, v;
};
newton_data make_newton_data(const options& o);

// One header of a data file: rows x cols reals, column by column.
struct data_header {
    std::string_view name;
    std::int32_t rows = 0, cols = 1;
    std::vector<float> values;
    std::string_view long_name;
};
void write_equation_data_file(const std::string& path, const std::vector<data_header>& headers);
// The command files: model L a Johansen run (closure f exogenous, f(k) = k); model P Euler with
// 1, 2 and 4 steps and extrapolation (x1 exogenous, shocked by 10 per cent); model N Newton's
// method from one Euler step (x1 and x2 exogenous, shocked by 10 and 20 per cent).
void write_equation_command_file(const std::string& path, const options& o);

// Writes every file of a model with equations; 0, or 1 after a message.
int write_equation_model_all(const options& o);

}  // namespace model_inputs
