// The element store and the index-value stack.
#include "memory/qrinc3.hpp"

#include <algorithm>

#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"

namespace qrinc3 {

// Action "d" releases both arrays and then goes on to the same allocation as "p"; nothing is
// carried over. Both arrays get the same length, mmel.
void allel(std::string_view action, std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLEL");
    if (vt_tables::action_is(action, "d")) {
        if (!stel.release() || !longstel.release()) {
            vt_tables::stop_release("ALLEL", errmes);
            return;
        }
    } else if (!vt_tables::action_is(action, "p")) {
        vt_tables::stop_action("ALLEL");
        return;
    }
    // A request of 0 or less still gives one element.
    mmel = std::max(n1, 1);
    if (!stel.allocate(mmel) || !longstel.allocate(mmel)) vt_tables::stop_alloc("ALLEL", errmes);
}

// Action "p" allocates desval places. Action "d" changes the size and keeps the values: save,
// release, allocate, restore, in that order, since the release gives up the storage they stand in.
void kxaiinsvsk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope ci("KDAIINSVSK");
    if (vt_tables::action_is(action, "p")) {
        dim_iins_values_stack = desval;
        if (!iins_values_stack.allocate(desval)) vt_tables::stop_alloc("KDAIINSVSK", errmes);
        return;
    }
    if (!vt_tables::action_is(action, "d")) {
        vt_tables::stop_action("KDAIINSVSK");
        return;
    }
    const std::int32_t oldsize = dim_iins_values_stack;
    if (!iins_values_stack.save(oldsize)) {
        vt_tables::stop_alloc("KDAIINSVSK", errmes);
        return;
    }
    if (!iins_values_stack.release()) {
        vt_tables::stop_release("KDAIINSVSK", errmes);
        return;
    }
    dim_iins_values_stack = desval;
    if (!iins_values_stack.allocate(desval)) {
        // The bound is set before the second attempt so that it matches the array obtained. With
        // 1000 old values, a failed request for 5000 and a minval of 1200, the bound becomes 1200
        // and all 1000 values return; a minval of 800 would keep the first 800.
        dim_iins_values_stack = minval;
        if (!iins_values_stack.allocate(minval)) {
            vt_tables::stop_alloc("KDAIINSVSK", errmes);
            return;
        }
    }
    // The values that fit the new bound come back.
    iins_values_stack.restore(std::min(oldsize, dim_iins_values_stack));
}

void reset() {
    stel.reset();
    longstel.reset();
    mmel = 0;
    mmeli8 = 0;
    iins_values_stack.reset();
    dim_iins_values_stack = 0;
}

}  // namespace qrinc3

// The element store of qrinc3.hpp, defined once for the library.
namespace qrinc3 {

fixed_names stel{stel_width};
fixed_names longstel{longstel_width};
std::int32_t mmel = 0;
std::int64_t mmeli8 = 0;
vt_tables::column<std::int32_t> iins_values_stack;
std::int32_t dim_iins_values_stack = 0;

}  // namespace qrinc3
