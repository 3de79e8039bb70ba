// Range tests of the values of one coefficient with a declared range: whether the test is due,
// the values in single precision, and whether a failure stands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdfile/range_test_modes.hpp"

// when "s" tests the current (initial) values of coefficient csno, at most once per step
// (kdkxcom1::csrangecheckedthisstep); inrtst none tests nothing, warn only warns. rtsiok comes back
// false when the test failed and the failure stands; contsi false when the subinterval is to be
// redone (automatic accuracy).
void kxpcuv(std::int32_t csno, std::string_view when, std::int32_t kstepa, std::int32_t kmstsl,
            std::int32_t ksinta, bool autacc, bool postsimpass3, double silen, float minsil,
            range_test_modes::minimum_fails minsfl, range_test_modes::updated_values udrtst,
            range_test_modes::initial_values inrtst, bool& rtsiok, bool& contsi, std::string& errmes);
