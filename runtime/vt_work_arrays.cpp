// Shared work arrays that routines borrow instead of declaring their own: one character, one
// integer and one real array, each allocated and released through its own pair of routines.
#include "runtime/vt_work_arrays.hpp"

#include <exception>

#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"

namespace {
constexpr std::int32_t status_no_memory = 5014;
constexpr std::int32_t status_not_allocated = 1;
constexpr std::size_t line_width = 1024;

// Allocates `array` with n elements (none when n < 1); a second allocation or a shortage stops.
template <typename T>
void allocate(const char* rout, vt::array1<T>& array, bool& allocated, std::int64_t n, const T& init,
              std::string& errmes) {
    if (allocated) termination::error_stop(rout, errmes, termination::alloc_err_id, status_no_memory);
    const std::int64_t count = n > 0 ? n : 0;
    // A count whose byte size cannot be represented fails like a shortage of memory.
    if (count >= (std::int64_t{1} << 62) || static_cast<std::uint64_t>(count) > array.vec().max_size())
        termination::error_stop(rout, errmes, termination::alloc_err_id, status_no_memory);
    try {
        array.assign(count, init);
    } catch (const std::exception&) {
        termination::error_stop(rout, errmes, termination::alloc_err_id, status_no_memory);
    }
    allocated = true;
}

template <typename T>
void release(const char* rout, vt::array1<T>& array, bool& allocated, std::string& errmes) {
    if (!allocated) termination::error_stop(rout, errmes, termination::dealloc_err_id, status_not_allocated);
    array.clear();
    array.vec().shrink_to_fit();
    allocated = false;
}
}  // namespace

namespace vtcwk {
void vtacw(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("VTACW");
    dcwork = n1;
    allocate("VTACW", cwork, cwork_allocated, n1, std::string(line_width, ' '), errmes);
}
void vtdcw(std::string& errmes) {
    vt_callinfo::scope ci("VTDCW");
    release("VTDCW", cwork, cwork_allocated, errmes);
}
}  // namespace vtcwk

namespace vtiwk {
void vtaiw(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("VTAIW");
    diwork = n1;
    allocate("VTAIW", iwork, iwork_allocated, n1, std::int32_t{0}, errmes);
}
void vtdiw(std::string& errmes) {
    vt_callinfo::scope ci("VTDIW");
    release("VTDIW", iwork, iwork_allocated, errmes);
}
}  // namespace vtiwk

namespace vtrwk {
void vtarw(std::int32_t n1, std::string& errmes) {
    vt_callinfo::scope ci("VTARW");
    drwork = n1;
    allocate("VTARW", rwork, rwork_allocated, n1, 0.0f, errmes);
}
void vtarwi8(std::int64_t n1, std::string& errmes) {
    vt_callinfo::scope ci("VTARWI8");
    drwork = n1;
    allocate("VTARWI8", rwork, rwork_allocated, n1, 0.0f, errmes);
}
void vtdrw(std::string& errmes) {
    vt_callinfo::scope ci("VTDRW");
    release("VTDRW", rwork, rwork_allocated, errmes);
}
}  // namespace vtrwk

void reset_work_arrays() {
    vtcwk::cwork.clear();
    vtcwk::cwork_allocated = false;
    vtcwk::dcwork = 0;
    vtiwk::iwork.clear();
    vtiwk::iwork_allocated = false;
    vtiwk::diwork = 0;
    vtrwk::rwork.clear();
    vtrwk::rwork_allocated = false;
    vtrwk::drwork = 0;
}
