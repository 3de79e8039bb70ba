// The 1-based array of the library: a(i) for i = 1..n, growable keeping its contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vt {

// The standard allocator, except that an element made without a value is default-initialised:
// a plain type is left unset. Every operation of array1 but allocate_unset gives elements a value.
template <typename T>
struct unset_allocator {
    using value_type = T;
    unset_allocator() = default;
    template <typename U>
    constexpr unset_allocator(const unset_allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        std::construct_at(p, std::forward<Args>(args)...);
    }
    friend bool operator==(const unset_allocator&, const unset_allocator&) noexcept { return true; }
};

namespace detail {
// Character arrays hold the large text stores, which a reading fills right after allocating
// them; their storage can be had unset. Other element types keep the standard vector, which
// callers compare and assign through vec().
template <typename T>
struct array1_storage {
    using type = std::vector<T>;
};
template <>
struct array1_storage<char> {
    using type = std::vector<char, unset_allocator<char>>;
};
}  // namespace detail

template <typename T>
class array1 {
public:
    using storage = typename detail::array1_storage<T>::type;

    array1() = default;
    explicit array1(std::int64_t n, const T& init = T()) : v_(n > 0 ? static_cast<std::size_t>(n) : 0, init) {}
    array1(std::initializer_list<T> items) : v_(items) {}

    T& operator()(std::int64_t i) { return v_[index(i)]; }
    const T& operator()(std::int64_t i) const { return v_[index(i)]; }

    std::int64_t size() const { return static_cast<std::int64_t>(v_.size()); }
    bool empty() const { return v_.empty(); }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }

    // Grows or shrinks to n elements; existing elements keep their values.
    void resize(std::int64_t n, const T& init = T()) { v_.resize(n > 0 ? static_cast<std::size_t>(n) : 0, init); }
    void assign(std::int64_t n, const T& value) { v_.assign(n > 0 ? static_cast<std::size_t>(n) : 0, value); }
    // n elements whose values are not set: the caller writes every element before it is read.
    // A character array leaves the memory as the allocation gives it; other types are
    // value-initialised.
    void allocate_unset(std::int64_t n) {
        v_.clear();
        v_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    void clear() { v_.clear(); }
    void push_back(const T& x) { v_.push_back(x); }

    auto begin() { return v_.begin(); }
    auto end() { return v_.end(); }
    auto begin() const { return v_.begin(); }
    auto end() const { return v_.end(); }

    storage& vec() { return v_; }
    const storage& vec() const { return v_; }

private:
    std::size_t index(std::int64_t i) const {
#if defined(VT_BOUNDS_CHECK)
        if (i < 1 || i > size()) {
            std::fprintf(stderr, "array1: index %lld outside 1..%lld\n", static_cast<long long>(i),
                         static_cast<long long>(size()));
            std::abort();
        }
#endif
        return static_cast<std::size_t>(i - 1);
    }
    storage v_;
};

}  // namespace vt
