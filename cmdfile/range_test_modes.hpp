// How a run tests coefficient values against their declared ranges and judges its accuracy, as
// the Command file sets it: each setting is read once, where the file is read, into one of these.
#pragma once

namespace range_test_modes {

// "range test initial values =": yes, no, warn.
enum class initial_values { test, none, warn };

// "range test updated values =": updated, extrapolated, both, no, warn (both kinds, warnings only).
enum class updated_values { updated, extrapolated, both, none, warn };

// The two kinds of updated values a range test is made of: those a step has just updated and
// those the extrapolation gave.
enum class updated_kind { updated, extrapolated };

// "accuracy criterion =": data, solution, both.
enum class accuracy_criterion { data, solution, both };

// "minimum subinterval fails =": stop, continue.
enum class minimum_fails { stop, go_on };

// Whether a kind of updated values is tested at all (warnings only included).
constexpr bool tests_kind(updated_values u, updated_kind k) {
    switch (u) {
        case updated_values::updated: return k == updated_kind::updated;
        case updated_values::extrapolated: return k == updated_kind::extrapolated;
        case updated_values::both:
        case updated_values::warn: return true;
        case updated_values::none: return false;
    }
    return false;  // not reached
}

// Whether the accuracy is judged on the solution's values, on the updated data.
constexpr bool judges_solution(accuracy_criterion a) {
    switch (a) {
        case accuracy_criterion::solution:
        case accuracy_criterion::both: return true;
        case accuracy_criterion::data: return false;
    }
    return false;  // not reached
}
constexpr bool judges_data(accuracy_criterion a) {
    switch (a) {
        case accuracy_criterion::data:
        case accuracy_criterion::both: return true;
        case accuracy_criterion::solution: return false;
    }
    return false;  // not reached
}

// The one-letter codes the generated sequencer gets in its arguments (model_program's
// sequencer_args): 'y', 'n', 'w'; 'u', 'e', 'b', 'n', 'w'; 's', 'c'.
constexpr char code(initial_values i) {
    switch (i) {
        case initial_values::test: return 'y';
        case initial_values::none: return 'n';
        case initial_values::warn: return 'w';
    }
    return ' ';  // not reached
}
constexpr char code(updated_values u) {
    switch (u) {
        case updated_values::updated: return 'u';
        case updated_values::extrapolated: return 'e';
        case updated_values::both: return 'b';
        case updated_values::none: return 'n';
        case updated_values::warn: return 'w';
    }
    return ' ';  // not reached
}
constexpr char code(minimum_fails m) {
    switch (m) {
        case minimum_fails::stop: return 's';
        case minimum_fails::go_on: return 'c';
    }
    return ' ';  // not reached
}

}  // namespace range_test_modes
