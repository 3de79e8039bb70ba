// wgt2_plain_baseline: what a user could write for the model norvak without any code of ours: the
// input file's bytes read with read(2) through one buffer, its records (int32 length, payload,
// int32 length) walked by hand, the two integer mappings and the real values over set 3 decoded
// from their full blocks, each value added into its cell in one pass over k with one double
// accumulator per cell, and the sums written as raw little-endian 4-byte reals, column by column
// (the layout of the input writer's expected file, so the benchmark compares them directly).
//
//   wgt2_plain_baseline IN.har OUT N1 N2
//
// Exit code 0, or 1 after a message when the input is not what the model's input writer makes.
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/baseline_words.hpp"

namespace {

static_assert(std::endian::native == std::endian::little, "the files hold little-endian numbers");

int fail(const std::string& what) {
    return baseline_words::fail("wgt2_plain_baseline", what);
}

using baseline_words::to_int;

// Records of a file read through a 4 MiB buffer: next() gives each payload in turn.
class record_reader {
  public:
    explicit record_reader(int fd) : fd_(fd), buf_(std::size_t{4} << 20) {}

    // False at the end of the file or on a damaged record (error() then says which).
    bool next(std::string_view& payload) {
        std::int32_t len = 0;
        if (!take(sizeof len)) return false;
        std::memcpy(&len, buf_.data() + at_, sizeof len);
        at_ += sizeof len;
        if (len < 0 || !take(static_cast<std::size_t>(len) + sizeof len)) return bad("record cut short");
        payload = std::string_view(buf_.data() + at_, static_cast<std::size_t>(len));
        std::int32_t tail = 0;
        std::memcpy(&tail, buf_.data() + at_ + len, sizeof tail);
        if (tail != len) return bad("record lengths differ");
        at_ += static_cast<std::size_t>(len) + sizeof tail;
        return true;
    }
    const std::string& error() const { return error_; }

  private:
    // At least n bytes from at_ in the buffer (the buffer grows for a larger record).
    bool take(std::size_t n) {
        if (end_ - at_ >= n) return true;
        std::memmove(buf_.data(), buf_.data() + at_, end_ - at_);
        end_ -= at_;
        at_ = 0;
        if (buf_.size() < n) buf_.resize(n);
        while (end_ < n) {
            const ssize_t got = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
            if (got < 0) return bad("read failed");
            if (got == 0) return false;
            end_ += static_cast<std::size_t>(got);
        }
        return true;
    }
    bool bad(const char* what) {
        error_ = what;
        return false;
    }

    int fd_;
    std::vector<char> buf_;
    std::size_t at_ = 0, end_ = 0;
    std::string error_;
};

std::int32_t int_at(std::string_view p, std::size_t word) {
    std::int32_t v = 0;
    if (4 + 4 * (word + 1) <= p.size()) std::memcpy(&v, p.data() + 4 + 4 * word, 4);
    return v;
}

// The values of the header whose name record comes next, into v (n values), as a full block of
// 4-byte integers ("2I") or reals ("RE").
template <typename T>
std::string read_block(record_reader& r, std::string_view name, std::vector<T>& v) {
    std::string_view p;
    while (r.next(p))
        if (p == name) break;
    if (p != name) return "no header " + std::string(name);
    if (!r.next(p) || p.size() < 10 || p.substr(6, 4) != "FULL") return "header " + std::string(name) + " is not full";
    const std::string_view type = p.substr(4, 2);
    const std::int64_t n = static_cast<std::int64_t>(v.size());
    if (type == "2I") {
        // Each record: records left, two dimensions, a start and end in each, the values.
        for (;;) {
            if (!r.next(p)) return "header " + std::string(name) + " cut short";
            const std::int64_t s = int_at(p, 3), e = int_at(p, 4), count = e - s + 1;
            if (int_at(p, 1) != n || s < 1 || e > n || count < 0 || p.size() < 32 + 4 * static_cast<std::size_t>(count))
                return "header " + std::string(name) + " has another size";
            std::memcpy(v.data() + (s - 1), p.data() + 32, 4 * static_cast<std::size_t>(count));
            if (int_at(p, 0) <= 1) return {};
        }
    }
    if (type != "RE") return "header " + std::string(name) + " is of type " + std::string(type);
    // The set and element record, the dimensions, then per slice its positions and its values.
    if (!r.next(p) || !r.next(p) || int_at(p, 2) != n) return "header " + std::string(name) + " has another size";
    for (;;) {
        if (!r.next(p)) return "header " + std::string(name) + " cut short";
        const std::int64_t s = int_at(p, 1), e = int_at(p, 2), count = e - s + 1;
        if (s < 1 || e > n || count < 0 || !r.next(p) || p.size() < 8 + 4 * static_cast<std::size_t>(count))
            return "header " + std::string(name) + " has a bad slice";
        std::memcpy(v.data() + (s - 1), p.data() + 8, 4 * static_cast<std::size_t>(count));
        if (int_at(p, 0) <= 1) return {};
    }
}

// The length of the first integer block of the file: the size of set 3.
std::int64_t first_dimension(const char* path) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) return -1;
    record_reader r(fd);
    std::string_view p;
    std::int64_t n = -1;
    while (r.next(p))
        if (p == "MAP1") {
            if (r.next(p) && r.next(p)) n = int_at(p, 1);
            break;
        }
    ::close(fd);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    std::int64_t n1 = 0, n2 = 0;
    if (argc != 5 || !to_int(argv[3], n1) || !to_int(argv[4], n2) || n1 < 1 || n2 < 1 || n1 * n2 > 100'000'000)
        return fail("usage: wgt2_plain_baseline IN.har OUT N1 N2");
    const std::int64_t n3 = first_dimension(argv[1]);
    if (n3 < 0) return fail(std::string(argv[1]) + " has no vector MAP1");

    std::vector<std::int32_t> map1(static_cast<std::size_t>(n3)), map2(static_cast<std::size_t>(n3));
    std::vector<float> c3(static_cast<std::size_t>(n3));
    const int fd = ::open(argv[1], O_RDONLY);
    if (fd < 0) return fail(std::string("cannot open ") + argv[1]);
    {
        record_reader r(fd);
        for (std::string e : {read_block(r, "MAP1", map1), read_block(r, "MAP2", map2), read_block(r, "CTHR", c3)})
            if (!e.empty()) return fail(e + (r.error().empty() ? "" : " (" + r.error() + ")"));
    }
    ::close(fd);

    const std::vector<float> wgt2 = baseline_words::cell_sums(n1, n2, map1, map2, c3);

    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return fail(std::string("cannot create ") + argv[2]);
    const char* bytes = reinterpret_cast<const char*>(wgt2.data());
    std::size_t left = wgt2.size() * sizeof(float);
    while (left > 0) {
        const ssize_t put = ::write(out, bytes, left);
        if (put <= 0) return fail(std::string("cannot write ") + argv[2]);
        bytes += put;
        left -= static_cast<std::size_t>(put);
    }
    if (::close(out) != 0) return fail(std::string("cannot close ") + argv[2]);
    return 0;
}
