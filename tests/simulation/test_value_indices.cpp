// The containers of the simulation road's values take the one kind of index they are kept by: a
// column of the equation matrix is never taken for a result position (with a variable backsolved
// the two differ), nor a plain number for either, and an index outside the values ends the run as
// a fault of the program instead of reading past them.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "runtime/vt_error_classes.hpp"
#include "simulation/road_state.hpp"
#include "support/death_helpers.hpp"

namespace {

namespace sim = model_program::simulation;

template <typename Values, typename Index>
concept indexes = requires(Values v, Index i) { v[i]; };

static_assert(indexes<sim::result_values, sim::result_position>);
static_assert(!indexes<sim::result_values, sim::matrix_column>);
static_assert(!indexes<sim::result_values, std::size_t>);
static_assert(indexes<sim::column_values<char>, sim::matrix_column>);
static_assert(!indexes<sim::column_values<char>, sim::result_position>);
static_assert(!indexes<sim::column_values<float>, int>);

TEST(SimulationValues, EachKindOfIndexReachesItsOwnValues) {
    sim::result_values r(std::vector<float>{1.0f, 2.0f, 3.0f});
    sim::column_values<char> c(2, 'n');
    c[sim::matrix_column{1}] = 'y';
    r[sim::result_position{2}] = 4.0f;
    EXPECT_EQ(r.in_order(), (std::vector<float>{1.0f, 2.0f, 4.0f}));
    EXPECT_EQ(c.in_order(), (std::vector<char>{'n', 'y'}));
    EXPECT_TRUE(r.holds(sim::result_position{2}));
    EXPECT_FALSE(r.holds(sim::result_position{3}));
    EXPECT_FALSE(c.holds(sim::matrix_column{2}));
}

TEST(SimulationValuesDeathTest, AnIndexOutsideTheValuesStopsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const sim::result_values r(std::vector<float>{1.0f, 2.0f});
    const sim::column_values<char> c(2, 'n');
    VT_EXPECT_STOP(static_cast<void>(r[sim::result_position{2}]), termination::exit_internal,
                   "E-Result position outside the step's values");
    VT_EXPECT_STOP(static_cast<void>(c[sim::matrix_column{5}]), termination::exit_internal,
                   "E-Column outside the equation matrix");
}

}  // namespace
