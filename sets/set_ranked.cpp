// The values that rank the elements of a ranked set.
#include <vector>

#include "datastatements/value_access.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "sets/set_names.hpp"

namespace set_names {

// The current (not updated) values of the coefficient or variable, one per element, from
// position 1. An integer coefficient's values come through an integer list of the same length
// and rank as reals: a one-entry integer list could not hold them.
void ranking_values(std::string_view caller, std::string_view kind, std::int32_t number, std::int32_t n,
                    vt::array1<float>& values, std::string& errmes) {
    const bool integer = kind == "cs" && number >= 1 && number <= kdkxcom1::numcs && kdkxcom1::cstp(number) == 'i';
    std::vector<std::int32_t> ints(integer && n > 0 ? static_cast<std::size_t>(n) : 1, 0);
    std::span<float> out(values.data(), values.size());
    ::kxcuvtv(caller, kind, number, false, n, out, 1, static_cast<std::int64_t>(ints.size()), ints, 1, errmes);
    if (integer)
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) out[i] = static_cast<float>(ints[i]);
}

}  // namespace set_names
