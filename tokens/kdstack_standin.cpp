// Stand-in for the expression-processor stacks until they land.
#include "tokens/kdstack_standin.hpp"

#include "runtime/termination.hpp"

namespace kdstack {

namespace {

// Gives the two token-record stacks their storage through one shared routine, to which the entry
// points below pass their own column and capacity. Growing saves the old entries, releases the
// column and allocates it again. The tops are not touched here; reset alone sets them to 0.
void allocate(const char* name, vt_tables::column<tkrec>& stack, std::int32_t& cap, std::string_view action,
              std::int32_t desval, std::int32_t minval, std::string& errmes) {
    if (vt_tables::action_is(action, "p")) {
        cap = desval;
        if (!stack.allocate(desval)) vt_tables::stop_alloc(name, errmes);
        return;
    }
    if (!vt_tables::action_is(action, "d")) {
        vt_tables::stop_action(name);
        return;
    }
    // Taken before cap changes, because save and restore both need the old count: growing from 100
    // to 250 brings back entries 1..100.
    const std::int32_t old = cap;
    if (!stack.save(old)) vt_tables::stop_alloc(name, errmes);
    if (!stack.release()) vt_tables::stop_release(name, errmes);
    cap = desval;
    if (!stack.allocate(desval)) {
        cap = minval;
        if (!stack.allocate(minval)) vt_tables::stop_alloc(name, errmes);
    }
    stack.restore(old);
}

}  // namespace

void kdavek(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate("KDAVEK", vesk, mmvesk, action, desval, minval, errmes);
}
void kdaoek(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes) {
    allocate("KDAOEK", oesk, mmoesk, action, desval, minval, errmes);
}

void reset() {
    vesk.reset();
    oesk.reset();
    tpvesk = mmvesk = tpoesk = mmoesk = 0;
}

}  // namespace kdstack
