// Columns of the model tables and the one protocol by which their allocators size them: the
// allocation seam, the allocated flag of each column, keeping, fresh and direct allocation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/vt_array1.hpp"

// The allocation seam: every allocation of a table column, store or temporary asks here first,
// so that a test can make a chosen allocation fail as a shortage of memory would.
namespace vt_alloc_seam {

// The n-th allocation from now (1 = the next one) fails; 0 switches failures off.
void fail_allocation(std::int64_t n);
// Every allocation from the n-th on fails, until fail_allocation(0).
void fail_allocations_from(std::int64_t n);
// Called before each allocation: false when this one is to fail.
bool allocation_allowed();
// Allocations asked for since the last fail_allocation call (tests count attempts with it).
std::int64_t allocations_asked();
// Allocations of more than `bytes` bytes fail (0: no limit), as on a machine short of memory;
// only the allocators that say their size ask with it.
void limit_allocation_size(std::int64_t bytes);
// allocation_allowed for an allocation of `bytes` bytes.
bool allocation_allowed(std::int64_t bytes);

}  // namespace vt_alloc_seam

namespace vt_tables {

// A logical value that a 1-based column can hand out by reference (std::vector<bool> cannot).
struct lbool {
    bool v = false;
    lbool(bool b = false) : v(b) {}  // NOLINT: converts both ways like a plain bool
    operator bool() const { return v; }
};

inline constexpr std::int32_t status_no_memory = 5014;
inline constexpr std::int32_t status_not_allocated = 1;

// Compares an action as a blank-padded string: "d" and "d  " are the same action.
bool action_is(std::string_view action, std::string_view word);

// What every column of a table lets the protocol do, whatever its element type.
class column_base {
public:
    virtual ~column_base() = default;
    virtual bool allocated() const = 0;
    // Rows 1..rows (none when rows < 1) plus `extra`; false on a shortage or when still allocated.
    virtual bool allocate(std::int64_t rows) = 0;
    virtual bool release() = 0;  // false when not allocated
    // Keeps rows 1..rows aside; false on a shortage.
    virtual bool save(std::int64_t rows) = 0;
    // Copies back min(kept, rows) rows and drops the kept copy.
    virtual void restore(std::int64_t rows) = 0;
    // Back to unallocated, nothing kept (start of a run, test fixtures).
    virtual void reset() = 0;
};

namespace detail {
// New rows of a text column of one character are blank; everything else is value-initialised.
template <typename T>
T start_value() {
    if constexpr (std::is_same_v<T, char>) return ' ';
    else return T();
}

// Sizes `v` to n elements of `init` through the seam; false on a shortage.
template <typename T, typename A>
bool checked_assign(std::vector<T, A>& v, std::int64_t n, const T& init) {
    if (!vt_alloc_seam::allocation_allowed()) return false;
    const std::int64_t count = n > 0 ? n : 0;
    if (count >= (std::int64_t{1} << 56) || static_cast<std::uint64_t>(count) > v.max_size()) return false;
    try {
        v.assign(static_cast<std::size_t>(count), init);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
}  // namespace detail

// A one-dimensional column, rows from 1, with an explicit allocated flag. `extra` rows are
// allocated past the bound (a column sized bound + 1).
template <typename T>
class column : public vt::array1<T>, public column_base {
public:
    explicit column(std::int64_t extra = 0, T init = detail::start_value<T>()) : extra_(extra), init_(init) {}
    column(const column&) = delete;
    column& operator=(const column&) = delete;

    bool allocated() const override { return allocated_; }
    bool allocate(std::int64_t rows) override {
        if (allocated_) return false;
        const std::int64_t n = (rows > 0 ? rows : 0) + extra_;
        if (!detail::checked_assign(this->vec(), n, init_)) return false;
        allocated_ = true;
        return true;
    }
    bool release() override {
        if (!allocated_) return false;
        this->clear();
        this->vec().shrink_to_fit();
        allocated_ = false;
        return true;
    }
    bool save(std::int64_t rows) override {
        const std::int64_t n = rows < this->size() ? rows : this->size();
        if (!vt_alloc_seam::allocation_allowed()) return false;
        try {
            kept_.assign(this->vec().begin(), this->vec().begin() + (n > 0 ? n : 0));
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }
    void restore(std::int64_t rows) override {
        const std::int64_t n = std::min<std::int64_t>({rows, static_cast<std::int64_t>(kept_.size()), this->size()});
        for (std::int64_t i = 0; i < n; ++i) this->vec()[static_cast<std::size_t>(i)] = kept_[static_cast<std::size_t>(i)];
        kept_.clear();
        kept_.shrink_to_fit();
    }
    // For tables sized outside the allocators (test fixtures, readers): allocated with n rows.
    void set_rows(std::int64_t n, const T& value = T()) {
        this->assign(n, value);
        allocated_ = true;
    }
    void reset() override {
        this->clear();
        this->vec().shrink_to_fit();
        kept_.clear();
        allocated_ = false;
    }

private:
    std::int64_t extra_;
    T init_;
    bool allocated_ = false;
    std::vector<T> kept_;
};

// A two-dimensional column (rows, 1..width), column-major, element (i, j) from 1.
template <typename T>
class column2 : public column_base {
public:
    explicit column2(std::int64_t width, T init = detail::start_value<T>()) : width_(width), init_(init) {}
    column2(const column2&) = delete;
    column2& operator=(const column2&) = delete;

    T& operator()(std::int64_t i, std::int64_t j) { return v_[index(i, j)]; }
    const T& operator()(std::int64_t i, std::int64_t j) const { return v_[index(i, j)]; }
    std::int64_t rows() const { return rows_; }
    std::int64_t width() const { return width_; }
    T* data() { return v_.data(); }

    bool allocated() const override { return allocated_; }
    bool allocate(std::int64_t rows) override {
        if (allocated_) return false;
        const std::int64_t n = rows > 0 ? rows : 0;
        if (!detail::checked_assign(v_, n * width_, init_)) return false;
        rows_ = n;
        allocated_ = true;
        return true;
    }
    bool release() override {
        if (!allocated_) return false;
        v_.clear();
        v_.shrink_to_fit();
        rows_ = 0;
        allocated_ = false;
        return true;
    }
    bool save(std::int64_t rows) override {
        if (!vt_alloc_seam::allocation_allowed()) return false;
        kept_rows_ = std::min(rows, rows_);
        if (kept_rows_ < 0) kept_rows_ = 0;
        try {
            kept_.assign(static_cast<std::size_t>(kept_rows_ * width_), init_);
        } catch (const std::exception&) {
            return false;
        }
        for (std::int64_t j = 1; j <= width_; ++j)
            for (std::int64_t i = 1; i <= kept_rows_; ++i) kept_[static_cast<std::size_t>((j - 1) * kept_rows_ + i - 1)] = (*this)(i, j);
        return true;
    }
    void restore(std::int64_t rows) override {
        const std::int64_t n = std::min({rows, kept_rows_, rows_});
        for (std::int64_t j = 1; j <= width_; ++j)
            for (std::int64_t i = 1; i <= n; ++i) (*this)(i, j) = kept_[static_cast<std::size_t>((j - 1) * kept_rows_ + i - 1)];
        kept_.clear();
        kept_.shrink_to_fit();
        kept_rows_ = 0;
    }
    void set_rows(std::int64_t n, const T& value = T()) {
        rows_ = n > 0 ? n : 0;
        v_.assign(static_cast<std::size_t>(rows_ * width_), value);
        allocated_ = true;
    }
    void reset() override {
        v_.clear();
        v_.shrink_to_fit();
        kept_.clear();
        rows_ = 0;
        kept_rows_ = 0;
        allocated_ = false;
    }

private:
    std::size_t index(std::int64_t i, std::int64_t j) const {
#if defined(VT_BOUNDS_CHECK)
        if (i < 1 || i > rows_ || j < 1 || j > width_) {
            std::fprintf(stderr, "column2: index (%lld,%lld) outside (%lld,%lld)\n", static_cast<long long>(i),
                         static_cast<long long>(j), static_cast<long long>(rows_), static_cast<long long>(width_));
            std::abort();
        }
#endif
        return static_cast<std::size_t>((j - 1) * rows_ + (i - 1));
    }
    std::int64_t width_;
    T init_;
    std::int64_t rows_ = 0;
    bool allocated_ = false;
    std::vector<T> v_;
    std::vector<T> kept_;
    std::int64_t kept_rows_ = 0;
};

using columns = std::initializer_list<column_base*>;

// How a keeping allocator differs from the protocol.
struct keeping_kind {
    bool size_test = false;       // returns at once when not "p" and the bound is large enough
    bool second_attempt = false;  // "d"/"dnc": after a failure, once more at minval
};

// The keeping protocol. Returns the rows that hold kept data (0 unless "d"); stops the run on
// every failure with `name`, the caller's errmes or "E-Unexpected ACTION". `returned` is false
// when the size test returned at once (nothing changed).
std::int64_t keep_allocate(const char* name, std::string_view action, std::int32_t desval, std::int32_t minval,
                           std::int32_t& bound, columns cols, keeping_kind kind, std::string& errmes,
                           bool* changed = nullptr);

// The fresh protocol: "d" releases every column, anything else is a first allocation.
void fresh_allocate(const char* name, std::string_view action, std::int32_t desval, std::int32_t& bound,
                    columns cols, std::string& errmes);

// Allocates every column at `rows` (a direct allocator, or the run-time columns of a wrapper).
void allocate_all(const char* name, std::int64_t rows, columns cols, std::string& errmes);

// Releases every column; one that is not allocated stops the run (24300, status 1).
void release_all(const char* name, columns cols, std::string& errmes);

// The stops of the protocol.
void stop_alloc(const char* name, std::string& errmes);
void stop_release(const char* name, std::string& errmes);
void stop_action(const char* name);

}  // namespace vt_tables
