// The values that rank the elements of a ranked set.
#include "datastatements/value_access.hpp"
#include "sets/set_names.hpp"

namespace set_names {

// The current (not updated) values of the coefficient or variable, one per element, from
// position 1. An integer coefficient's values come through an integer list of the same length
// and rank as reals: a one-entry integer list could not hold them.
void ranking_values(std::string_view caller, std::string_view kind, std::int32_t number, std::int32_t n,
                    vt::array1<float>& values, std::string& errmes) {
    ::kxcuvtv_single(caller, kind, number, n, std::span<float>(values.data(), values.size()), errmes);
}

}  // namespace set_names
