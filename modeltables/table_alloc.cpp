// Columns of the model tables and the one protocol by which their allocators size them.
#include "modeltables/table_alloc.hpp"

#include "runtime/termination.hpp"

namespace vt_alloc_seam {
namespace {
std::int64_t fail_at = 0;      // attempt number that fails; 0: none
bool fail_after = false;       // every attempt from fail_at on fails
std::int64_t asked = 0;
std::int64_t size_limit = 0;  // bytes; 0: none
}  // namespace

void fail_allocation(std::int64_t n) {
    fail_at = n;
    fail_after = false;
    asked = 0;
}

void fail_allocations_from(std::int64_t n) {
    fail_at = n;
    fail_after = true;
    asked = 0;
}

bool allocation_allowed() {
    ++asked;
    if (fail_at <= 0) return true;
    return fail_after ? asked < fail_at : asked != fail_at;
}

std::int64_t allocations_asked() { return asked; }

void limit_allocation_size(std::int64_t bytes) { size_limit = bytes; }

bool allocation_allowed(std::int64_t bytes) {
    const bool counted = allocation_allowed();
    return counted && (size_limit <= 0 || bytes <= size_limit);
}

}  // namespace vt_alloc_seam

namespace vt_tables {

bool action_is(std::string_view action, std::string_view word) {
    std::size_t n = action.size();
    while (n > 0 && action[n - 1] == ' ') --n;
    return action.substr(0, n) == word;
}

void stop_alloc(const char* name, std::string& errmes) {
    termination::error_stop(name, errmes, termination::alloc_err_id, status_no_memory);
}

void stop_release(const char* name, std::string& errmes) {
    termination::error_stop(name, errmes, termination::dealloc_err_id, status_not_allocated);
}

void stop_action(const char* name) {
    termination::error_stop(name, "E-Unexpected ACTION", termination::prog_err_id);
}

namespace {
// Allocates every column at `rows`; false at the first failure (the others stay as they are).
bool try_allocate_all(std::int64_t rows, columns cols) {
    for (column_base* c : cols)
        if (!c->allocate(rows)) return false;
    return true;
}
}  // namespace

void allocate_all(const char* name, std::int64_t rows, columns cols, std::string& errmes) {
    if (!try_allocate_all(rows, cols)) stop_alloc(name, errmes);
}

void release_all(const char* name, columns cols, std::string& errmes) {
    for (column_base* c : cols)
        if (!c->release()) {
            stop_release(name, errmes);
            return;
        }
}

std::int64_t keep_allocate(const char* name, std::string_view action, std::int32_t desval, std::int32_t minval,
                           std::int32_t& bound, columns cols, keeping_kind kind, std::string& errmes,
                           bool* changed) {
    if (changed) *changed = false;
    const bool is_p = action_is(action, "p");
    const bool is_d = action_is(action, "d");
    const bool is_dnc = action_is(action, "dnc");
    if (kind.size_test && !is_p && bound >= desval) return 0;
    if (changed) *changed = true;

    // Rows to carry over: those of the old bound, as far as they exist.
    const std::int32_t old = bound;
    if (is_d) {
        for (column_base* c : cols)
            if (!c->save(old)) {
                stop_alloc(name, errmes);
                return 0;
            }
    }
    if (is_d || is_dnc) {
        release_all(name, cols, errmes);
    } else if (!is_p) {
        stop_action(name);
        return 0;
    }

    bound = desval;
    if (!try_allocate_all(desval, cols)) {
        if (!(kind.second_attempt && (is_d || is_dnc))) {
            stop_alloc(name, errmes);
            return 0;
        }
        // Second attempt at the fewest rows the caller accepts, whatever the first left behind.
        for (column_base* c : cols)
            if (c->allocated()) c->release();
        bound = minval;
        if (!try_allocate_all(minval, cols)) {
            stop_alloc(name, errmes);
            return 0;
        }
    }
    if (!is_d) return 0;
    // A bound smaller than the old one keeps only the rows that still exist.
    const std::int32_t kept = old < bound ? old : bound;
    for (column_base* c : cols) c->restore(kept);
    return kept > 0 ? kept : 0;
}

void fresh_allocate(const char* name, std::string_view action, std::int32_t desval, std::int32_t& bound,
                    columns cols, std::string& errmes) {
    if (action_is(action, "d")) release_all(name, cols, errmes);
    bound = desval;
    allocate_all(name, desval, cols, errmes);
}

}  // namespace vt_tables
