// The set-table view of the text data routines.
#include "textdata/text_tables.hpp"

#include "runtime/vt_text_number.hpp"

namespace textdata {

namespace {
template <typename T>
const vt::array1<T>& or_empty(const vt::array1<T>* p) {
    // One empty table per element type. It is static because callers receive a reference that must
    // outlive this call.
    static const vt::array1<T> empty;
    return p ? *p : empty;
}
}  // namespace

const vt::array1<std::string>& txsets::names() const { return or_empty(stnm); }
const vt::array1<char>& txsets::states() const { return or_empty(stelst); }
const vt::array1<std::int64_t>& txsets::starts() const { return or_empty(elad); }
const vt::array1<std::string>& txsets::elements() const { return or_empty(stel); }

// The order of the tests matters: each size is checked before its table is indexed. A start below
// 1 also makes the set unknown.
bool txsets::known(std::int32_t s) const {
    return s >= 1 && s <= mmnst && s <= states().size() && states()(s) == 'k' && s <= starts().size() &&
           starts()(s) >= 1;
}

std::string txsets::element(std::int32_t s, std::int64_t i) const {
    if (!known(s) || i < 1) return {};
    // With a set starting at position 5, element 3 is at 5 + 3 - 1 = 7.
    const std::int64_t pos = starts()(s) + i - 1;
    if (pos > elements().size() || pos > mmel) return {};
    return elements()(pos);
}

vt::array1<std::int32_t> txsets::starts_i4(std::string& errmes) const {
    // Sets that have no entry in the start table keep 0.
    vt::array1<std::int32_t> out(mmnst, 0);
    for (std::int32_t s = 1; s <= mmnst && s <= starts().size(); ++s) vti8toi4(starts()(s), out(s), errmes);
    return out;
}

std::int32_t txsets::mmel_i4(std::string& errmes) const {
    std::int32_t v = 0;
    vti8toi4(mmel, v, errmes);
    return v;
}

}  // namespace textdata
