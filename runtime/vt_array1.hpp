// The 1-based array of the library: a(i) for i = 1..n, growable keeping its contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace vt {

template <typename T>
class array1 {
public:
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
    void clear() { v_.clear(); }
    void push_back(const T& x) { v_.push_back(x); }

    auto begin() { return v_.begin(); }
    auto end() { return v_.end(); }
    auto begin() const { return v_.begin(); }
    auto end() const { return v_.end(); }

    std::vector<T>& vec() { return v_; }
    const std::vector<T>& vec() const { return v_; }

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
    std::vector<T> v_;
};

}  // namespace vt
