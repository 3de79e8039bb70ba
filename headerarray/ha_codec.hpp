// The data-block codec family: one generic writer, reader, copier and counter of version-3
// numeric blocks, parameterised by the kind in memory, the kind on file and the conversion.
//
// A member x_y writes memory data of kind x as a block of file kind y, reads a block of file
// kind x into memory data of kind y and copies memory data of kind x into memory data of kind y.
// The named entry points (har_data_write_r_r::write_header_r_r, ...) are thin wrappers over the
// templates below; see headerarray/ha_codecs.hpp.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "headerarray/ha_v3_block.hpp"
#include "headerarray/ha_view.hpp"
#include "headerarray/indexer.hpp"

namespace ha_codec {

// ---- kinds --------------------------------------------------------------------------------
// Each kind names its type in memory, its type on file, and which values a sparse block keeps.

struct kind_r {
    using mem = float;
    using file = float;
    static constexpr char letter = 'r';
    static bool stored(mem x) { return x != 0.0f; }  // NaN is kept, both zeros are not
};
struct kind_d {
    using mem = double;
    using file = double;
    static constexpr char letter = 'd';
    static bool stored(mem x) { return x != 0.0; }
};
struct kind_i {
    using mem = std::int32_t;
    using file = std::int32_t;
    static constexpr char letter = 'i';
    static bool stored(mem x) { return x != 0; }
};
struct kind_q {
    using mem = std::int64_t;
    using file = std::int64_t;
    static constexpr char letter = 'q';
    static bool stored(mem x) { return x != 0; }
};
// A logical is a bool in memory and a 4-byte word on file (1 true, 0 false; any word other
// than 0 reads as true).
struct kind_l {
    using mem = bool;
    using file = std::int32_t;
    static constexpr char letter = 'l';
    static bool stored(mem x) { return x; }
};

template <class K>
inline typename K::file to_file(typename K::mem x) {
    if constexpr (std::is_same_v<K, kind_l>) return x ? 1 : 0;
    else return x;
}
template <class K>
inline typename K::mem from_file(typename K::file x) {
    if constexpr (std::is_same_v<K, kind_l>) return x != 0;
    else return x;
}

// ---- conversions --------------------------------------------------------------------------

// Real to 4-byte integer: rounded to the nearest whole number, halves away from zero. Returns
// false when the result does not fit (beyond the range, infinite or NaN); out is then unchanged.
template <class R>
inline bool round_to_int32(R x, std::int32_t& out) {
    // The range test runs on the rounded double: every float and double whole number in
    // [-2^31, 2^31 - 1] is exact in double.
    double r = std::round(static_cast<double>(x));
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
    out = static_cast<std::int32_t>(r);
    return true;
}

// Converts a value of memory kind X into memory kind Y. Returns false only for a real that
// does not fit a 4-byte integer.
template <class X, class Y>
inline bool convert(typename X::mem x, typename Y::mem& y) {
    using XM = typename X::mem;
    using YM = typename Y::mem;
    if constexpr (std::is_same_v<YM, std::int32_t> && std::is_floating_point_v<XM>) {
        return round_to_int32(x, y);
    } else {
        // Identity, widening, double to float (IEEE nearest), integer to real (ties to even).
        y = static_cast<YM>(x);
        return true;
    }
}

template <class X, class Y>
inline constexpr bool conversion_can_fail =
    std::is_same_v<typename Y::mem, std::int32_t> && std::is_floating_point_v<typename X::mem>;

[[noreturn]] void int_range_stop(std::string_view caller, std::int64_t position, double value);

// convert, stopping the run (class 15500) for a real that does not fit a 4-byte integer;
// position is the element's place in the walk, for the message.
template <class X, class Y>
inline typename Y::mem convert_or_stop(typename X::mem x, std::string_view caller, std::int64_t position) {
    typename Y::mem y{};
    if constexpr (conversion_can_fail<X, Y>) {
        if (!convert<X, Y>(x, y)) int_range_stop(caller, position, static_cast<double>(x));
    } else {
        convert<X, Y>(x, y);
    }
    return y;
}

// ---- members ------------------------------------------------------------------------------

// Call-site numbers printed by the record checks.
struct site_codes {
    std::int32_t wfull_run, wfull_elem, wfull_last;
    std::int32_t wsparse_run, wsparse_elem, wsparse_last;
    std::int32_t rfull_run, rfull_elem;
    std::int32_t rsparse_run, rsparse_elem;
};

// What distinguishes one member of the family: its two letters, the key of the record
// capacity and its call-site numbers.
struct member_info {
    std::string_view tag;  // "r_r"
    std::string_view key;  // "mmrlr" or "mmrli"
    site_codes sites;
};

template <class X, class Y>
struct member;  // specialised in ha_codecs.cpp for every member of the family

// Routine names of a member as they appear in messages.
struct routine_names {
    std::string write_full, write_sparse, read_full, read_sparse, read_end, copy;
    explicit routine_names(std::string_view tag)
        : write_full("write_header_" + std::string(tag) + "_full"),
          write_sparse("write_header_" + std::string(tag) + "_sparse"),
          read_full("read_header_" + std::string(tag) + "_full"),
          read_sparse("read_header_" + std::string(tag) + "_sparse"),
          read_end("read_Header" + std::string(tag)),
          copy("copy_Header_" + std::string(tag)) {}
};

// ---- shared pieces (ha_codec.cpp) ---------------------------------------------------------

// Record capacity M for a key ("mmrlr", "mmrli", "mmrlch").
std::int64_t record_capacity(std::string_view key);

// Product of the dim_size of every level (1 without dimensions).
std::int64_t walk_size(const indexing_types::indexer& ix);

// Stops the run with class 15300 and no explanation lines.
[[noreturn]] void internal_stop(std::string_view caller, std::string_view errmes);

// Stops the run for a block that does not fit the array it is read into: the two lines naming
// file and header, then class 15300.
[[noreturn]] void block_fault(std::string_view caller, std::int32_t line, std::string_view errmes);


// Stops the run when a view is too short for a run of elements the indexer gives.
[[noreturn]] void view_overrun(std::string_view caller, std::int64_t first, std::int64_t count, std::int64_t size);

// Whether copystyle is "gaps" (true) or "nogaps" (false); anything else stops the run with
// "Invalid Copy Style" under caller. Trailing blanks are ignored, letter case is not.
bool copy_style_gaps(std::string_view copystyle, std::string_view caller);

// Texts of the end checks and of the block faults.
inline constexpr std::string_view msg_total = "Total output /= WriteSize";
inline constexpr std::string_view msg_nrec = "Nrec /= 0 at end of write";
inline constexpr std::string_view msg_one_iter = "Only one iterator finshed";
inline constexpr std::string_view msg_short_block = "E-Data block holds fewer values than the array";
inline constexpr std::string_view msg_long_block = "E-Data block holds more values than the array";
inline constexpr std::string_view msg_records_left = "E-Block record without values while records are left";
inline constexpr std::string_view msg_records_order = "E-Records left do not count down by one";
inline constexpr std::string_view msg_too_many = "E-Record holds more values than a block record may";
inline constexpr std::string_view msg_pos_order = "E-Sparse position not increasing";
inline constexpr std::string_view msg_pos_range = "E-Sparse position beyond the array";
inline constexpr std::string_view msg_outside = "E-Copy reaches outside the array";

// ---- walking a view -----------------------------------------------------------------------

// Visits the elements the indexer lists, in its order: f(first, count, in_run) with count
// consecutive view elements from element number first. Whole runs when the indexer has
// contiguous leading dimensions, else one element per call. An f that returns bool ends the
// walk by returning false. Does not restart the indexer.
template <class F>
inline void walk(indexing_types::indexer& ix, F&& f) {
    auto visit = [&f](std::int64_t first, std::int64_t cnt, bool run) {
        if constexpr (std::is_same_v<std::invoke_result_t<F&, std::int64_t, std::int64_t, bool>, bool>) {
            return f(first, cnt, run);
        } else {
            f(first, cnt, run);
            return true;
        }
    };
    const std::int32_t k = ix.nmemcontdim;
    if (k > 0) {
        const std::int64_t cnt = ix.nmemcontel;
        auto& step = ix.inds(k + 1);
        while (!ix.at_end) {
            if (!visit(ix.offset, cnt, true)) return;
            step.do_increment();
        }
    } else {
        auto& step = ix.inds(1);
        while (!ix.at_end) {
            if (!visit(ix.offset, std::int64_t{1}, false)) return;
            step.do_increment();
        }
    }
}

template <class T>
inline void check_span(const ha_view<T>& a, std::int64_t first, std::int64_t count, std::string_view caller) {
    if (first < 1 || count < 0 || first - 1 + count > a.size) view_overrun(caller, first, count, a.size);
}

// Bit j set when value j of the 64 at p is stored (one flag byte per value, packed eight at a
// time by a multiplication that gathers the low bits of eight bytes into one byte).
template <class X>
inline std::uint64_t stored_mask64(const typename X::mem* p) {
    std::uint8_t flag[64];
    using M = typename X::mem;
    if constexpr (std::is_floating_point_v<M>) {
        // A real is stored unless it is a zero of either sign: its bits without the sign are not 0.
        using U = std::conditional_t<sizeof(M) == 4, std::uint32_t, std::uint64_t>;
        for (int j = 0; j < 64; ++j) flag[j] = (std::bit_cast<U>(p[j]) << 1) != 0 ? 1 : 0;
    } else {
        for (int j = 0; j < 64; ++j) flag[j] = X::stored(p[j]) ? 1 : 0;
    }
    std::uint64_t mask = 0;
    for (int k = 0; k < 8; ++k) {
        std::uint64_t w;
        std::memcpy(&w, flag + 8 * k, 8);
        mask |= ((w * 0x0102040810204080ull) >> 56) << (8 * k);
    }
    return mask;
}

// Calls keep(value, ordinal) for every stored value of cnt values at src, s apart, in order,
// ordinals counting on from ordinal + 1. Contiguous values are tested 64 at a time into a bit
// mask whose set bits are then visited.
template <class X, class F>
inline void for_each_stored(const typename X::mem* src, std::int64_t cnt, std::int64_t s, std::int64_t ordinal,
                            F&& keep) {
    std::int64_t i = 0;
    if (s == 1) {
        for (; i + 64 <= cnt; i += 64) {
            std::uint64_t mask = stored_mask64<X>(src + i);
            while (mask != 0) {
                const int j = std::countr_zero(mask);
                mask &= mask - 1;
                keep(src[i + j], ordinal + i + j + 1);
            }
        }
    }
    for (; i < cnt; ++i)
        if (X::stored(src[i * s])) keep(src[i * s], ordinal + i + 1);
}

// ---- counting -----------------------------------------------------------------------------

// 1 when x is stored, else 0, in the width of x: for 8-byte values an arithmetic test (v or -v
// has its top bit set unless v is 0) that the compiler turns into vector steps, which it does
// not for the compare (a real's bits without the sign are 0 only for the two zeros).
template <class X>
inline auto stored_bit(typename X::mem x) {
    using M = typename X::mem;
    if constexpr (sizeof(M) == 8) {
        std::uint64_t v = std::bit_cast<std::uint64_t>(x);
        if constexpr (std::is_floating_point_v<M>) v <<= 1;
        return (v | (0 - v)) >> 63;
    } else {
        return static_cast<std::uint32_t>(X::stored(x) ? 1 : 0);
    }
}

// Number of stored values among n contiguous values, in blocks of 64 that the compiler turns
// into vector steps.
template <class X>
inline std::int64_t count_stored_run(const typename X::mem* p, std::int64_t n) {
    std::int64_t c = 0, i = 0;
    for (; i + 64 <= n; i += 64) {
        decltype(stored_bit<X>(p[0])) k = 0;
        for (int j = 0; j < 64; ++j) k += stored_bit<X>(p[i + j]);
        c += static_cast<std::int64_t>(k);
    }
    for (; i < n; ++i) c += X::stored(p[i]) ? 1 : 0;
    return c;
}

// Number of stored values among the elements the indexer visits, or, once enough of them are
// found, that many or a little more (the rest is not looked at); restarts the indexer.
template <class X>
std::int64_t count_stored(ha_view<const typename X::mem> a, indexing_types::indexer& ix,
                          std::int64_t enough = std::numeric_limits<std::int64_t>::max()) {
    // Long runs are counted in pieces, so that the count can stop soon after it has enough.
    constexpr std::int64_t piece = std::int64_t{1} << 16;
    std::int64_t nnz = 0;
    walk(ix, [&](std::int64_t first, std::int64_t cnt, bool) {
        check_span(a, first, cnt, "compute_sparsity");
        const std::int64_t s = a.stride;
        const typename X::mem* p = a.base + (first - 1) * s;
        if (s == 1) {
            for (std::int64_t at = 0; at < cnt && nnz < enough; at += piece)
                nnz += count_stored_run<X>(p + at, std::min(piece, cnt - at));
        } else {
            std::int64_t c = 0;
            for (std::int64_t i = 0; i < cnt; ++i) c += X::stored(p[i * s]) ? 1 : 0;
            nnz += c;
        }
        return nnz < enough;
    });
    indexing_types::indexer_restart(&ix);
    return nnz;
}

// ---- writing ------------------------------------------------------------------------------

// Writes the payload through the checked record primitive (defined in ha_codec.cpp).
void write_block_record(std::int32_t unit, const std::byte* payload, std::size_t nbytes, std::string_view caller,
                        std::int32_t line);

// The records of a block gathered into few large system writes (ha_codec.cpp). Each record's
// leading length, fixed fields and trailing length, and any values that had to be converted, are
// carved from a pool; values that need no conversion are sent from where they lie in the
// caller's array. Nothing is copied twice and a system write carries hundreds of records.
class record_gather {
public:
    explicit record_gather(std::int32_t unit);
    ~record_gather();
    record_gather(const record_gather&) = delete;
    record_gather& operator=(const record_gather&) = delete;
    // A record of payload bytes that the caller fills: returns where they go. They must be in
    // place before the next call.
    // Bytes align_at onwards of the payload start on an 8-byte boundary, for values written in place.
    std::byte* staged_record(std::size_t payload, std::size_t align_at, std::string_view caller, std::int32_t line);
    // A record of the given fields followed by vb bytes sent from vals, which stay valid until flush.
    void direct_record(std::span<const std::byte> fields, const void* vals, std::size_t vb, std::string_view caller,
                       std::int32_t line);
    // Version-3 block records: n entries of w bytes (values, or a sparse record's positions then
    // values), staged or sent from vals.
    std::byte* staged(std::int64_t nrec, std::int64_t n, std::int64_t first, std::size_t w, std::string_view caller,
                      std::int32_t line);
    void direct(std::int64_t nrec, std::int64_t n, std::int64_t first, const void* vals, std::size_t w,
                std::string_view caller, std::int32_t line);
    // Writes what is gathered; checked as every record write is.
    void flush();

private:
    std::byte* carve(std::size_t nbytes, std::size_t npieces, std::size_t align_at, std::string_view caller,
                     std::int32_t line);
    // Writes what is gathered up to the file's last 2 MiB boundary within it (or nothing).
    void flush_to_boundary();
    std::int32_t unit_;
    // Not cleared: every byte handed out is written before it is sent. The thread's spare pool
    // is borrowed when free, so that a file of many headers does not touch fresh memory for each.
    std::unique_ptr<std::byte[]> pool_;
    std::size_t pool_size_ = 0;
    bool borrowed_ = false;
    std::size_t used_ = 0;
    std::vector<std::span<const std::byte>> pieces_;
    std::size_t bytes_ = 0;
    std::string_view caller_;
    std::int32_t line_ = 0;
};

// Full block: every visited value, records of maxwrt values. Values whose file type is their
// memory type go out from the caller's array when a record lies in one contiguous run.
template <class X, class Y>
void write_full(std::int32_t unit, ha_view<const typename X::mem> a, indexing_types::indexer& ix, std::int64_t m,
                const member_info& mi, const routine_names& rn) {
    using YF = typename Y::file;
    constexpr bool same = std::is_same_v<typename X::mem, YF>;
    const std::int64_t writesize = walk_size(ix);
    const std::int64_t maxwrt = ha_v3_block::full_maxwrt(m, writesize);
    std::int64_t nrec = ha_v3_block::full_nrec(writesize, maxwrt);
    record_gather out(unit);
    YF* vals = nullptr;
    std::int64_t total = 0, icount = 0, rec_n = 0;
    walk(ix, [&](std::int64_t first, std::int64_t cnt, bool run) {
        check_span(a, first, cnt, rn.write_full);
        const std::int64_t s = a.stride;
        const typename X::mem* src = a.base + (first - 1) * s;
        const std::int32_t line = run ? mi.sites.wfull_run : mi.sites.wfull_elem;
        while (cnt > 0) {
            if (icount == 0) {
                // A new record: maxwrt values, the last one what is left.
                rec_n = writesize - total < maxwrt ? writesize - total : maxwrt;
                if (nrec < 1 || rec_n < 1) internal_stop(rn.write_full, msg_total);
                if (same && s == 1 && cnt >= rec_n) {
                    out.direct(nrec, rec_n, total + 1, src, sizeof(YF), rn.write_full, line);
                    --nrec;
                    total += rec_n;
                    src += rec_n;
                    cnt -= rec_n;
                    continue;
                }
                vals = reinterpret_cast<YF*>(out.staged(nrec, rec_n, total + 1, sizeof(YF), rn.write_full, line));
            }
            const std::int64_t mm = cnt < rec_n - icount ? cnt : rec_n - icount;
            YF* dst = vals + icount;
            const std::int64_t base = total + icount + 1;
            if (s == 1) {
                for (std::int64_t i = 0; i < mm; ++i) dst[i] = to_file<Y>(convert_or_stop<X, Y>(src[i], rn.write_full, base + i));
            } else {
                for (std::int64_t i = 0; i < mm; ++i)
                    dst[i] = to_file<Y>(convert_or_stop<X, Y>(src[i * s], rn.write_full, base + i));
            }
            src += mm * s;
            cnt -= mm;
            icount += mm;
            if (icount == rec_n) {
                --nrec;
                total += rec_n;
                icount = 0;
            }
        }
    });
    if (writesize == 0) {
        out.staged(nrec, 0, 1, sizeof(YF), rn.write_full, mi.sites.wfull_last);
        --nrec;
    }
    // A record left short is never sent.
    if (total != writesize || icount != 0) internal_stop(rn.write_full, msg_total);
    out.flush();
    if (nrec != 0) internal_stop(rn.write_full, msg_nrec);
}

// Sparse block: the stored values with their ordinals, records of maxwrt entries, the last one
// what is left. Each record's positions and values are put straight into the gather's pool.
template <class X, class Y>
void write_sparse(std::int32_t unit, ha_view<const typename X::mem> a, indexing_types::indexer& ix,
                  std::int64_t m, std::int64_t nnon_zero, const member_info& mi, const routine_names& rn) {
    using YF = typename Y::file;
    constexpr std::size_t entry = ha_v3_block::pos_bytes + sizeof(YF);
    const std::int64_t maxwrt = ha_v3_block::sparse_maxwrt(m, nnon_zero);
    std::int64_t nrec = ha_v3_block::sparse_nrec(nnon_zero, maxwrt);
    record_gather out(unit);
    YF* vals = nullptr;
    std::int64_t* pos = nullptr;
    std::int64_t total = 0, icount = 0, ordinal = 0, rec_n = 0;
    walk(ix, [&](std::int64_t first, std::int64_t cnt, bool run) {
        check_span(a, first, cnt, rn.write_sparse);
        const std::int64_t s = a.stride;
        const typename X::mem* src = a.base + (first - 1) * s;
        const std::int32_t line = run ? mi.sites.wsparse_run : mi.sites.wsparse_elem;
        auto keep = [&](const typename X::mem& x, std::int64_t ord) {
            if (icount == 0) {
                // A new record; more stored values than announced stop here.
                rec_n = std::min(maxwrt, nnon_zero - total);
                if (nrec < 1 || rec_n < 1) internal_stop(rn.write_sparse, msg_total);
                std::byte* p = out.staged(nrec, rec_n, total + 1, entry, rn.write_sparse,
                                          rec_n < maxwrt ? mi.sites.wsparse_last : line);
                pos = reinterpret_cast<std::int64_t*>(p);
                vals = reinterpret_cast<YF*>(p + static_cast<std::size_t>(rec_n) * ha_v3_block::pos_bytes);
            }
            vals[icount] = to_file<Y>(convert_or_stop<X, Y>(x, rn.write_sparse, ord));
            pos[icount] = ord;
            if (++icount == rec_n) {
                --nrec;
                total += rec_n;
                icount = 0;
            }
        };
        for_each_stored<X>(src, cnt, s, ordinal, keep);
        ordinal += cnt;
    });
    if (nnon_zero == 0) {
        out.staged(nrec, 0, 1, entry, rn.write_sparse, mi.sites.wsparse_last);
        --nrec;
    }
    // A record left short (fewer stored values than announced) is never sent.
    if (total != nnon_zero || icount != 0) internal_stop(rn.write_sparse, msg_total);
    out.flush();
    if (nrec != 0) internal_stop(rn.write_sparse, msg_nrec);
}

// Writes the block of memory data of kind X as file kind Y and restarts the indexer.
template <class X, class Y>
void write_header(std::int32_t unit, ha_view<const typename X::mem> a, indexing_types::indexer& ix,
                  std::int64_t nnon_zero, bool issparse) {
    const member_info& mi = member<X, Y>::info;
    const routine_names rn(mi.tag);
    const std::int64_t m = record_capacity(mi.key);
    if (issparse) write_sparse<X, Y>(unit, a, ix, m, nnon_zero, mi, rn);
    else write_full<X, Y>(unit, a, ix, m, mi, rn);
    indexing_types::indexer_restart(&ix);
}

// ---- reading ------------------------------------------------------------------------------

// One record of a numeric block as read: its fixed fields and, decoded, positions and values.
template <class XF>
struct record_reader {
    std::vector<std::byte> payload;
    std::vector<std::int64_t> pos;  // slots 1..n; slot 0 holds 0
    std::vector<XF> vals;           // slots 0..n-1
    std::int64_t nrec = 0;
    std::int64_t n = 0;
};

// Reads the next record of a block (checked), refuses counts above capacity and payloads whose
// length does not fit the count; positions and values are decoded into r (ha_codec.cpp).
void read_block_record(std::int32_t unit, std::vector<std::byte>& payload, std::string_view caller,
                       std::int32_t line, std::int64_t& nrec, std::int64_t& n);
void check_block_payload(std::size_t payload_size, std::int64_t n, std::int64_t capacity, std::size_t width,
                         bool sparse, std::string_view caller, std::int32_t line);

// A block record read in two steps: its length and fixed fields first, then the rest either
// straight into the caller's memory or into a record_reader.
struct block_start {
    std::int32_t len = 0;
    std::size_t got = 0;  // bytes of fields read (fewer when the record is shorter)
    std::byte fields[ha_v3_block::fields_bytes];
    std::int64_t nrec = -1;
    std::int64_t n = -1;
};
void begin_block_record(std::int32_t unit, block_start& b, std::string_view caller, std::int32_t line);
// Whether the record holds exactly b.n values of the given width (no positions) within capacity.
bool block_values_fit(const block_start& b, std::int64_t capacity, std::size_t width);
// Reads the values of a begun record that passed block_values_fit into dst, then its trailing
// length; checked as a whole record is.
void finish_block_values(std::int32_t unit, const block_start& b, void* dst, std::string_view caller,
                         std::int32_t line);
// Reads the rest of a begun record into payload, which then holds the whole payload; checked as
// read_block_record does.
void finish_block_record(std::int32_t unit, const block_start& b, std::vector<std::byte>& payload,
                         std::string_view caller, std::int32_t line, std::int64_t& nrec, std::int64_t& n);

// Reads the positions and values of a begun sparse record whose length fits its count within
// the capacity straight into pos (from slot 1) and vals, then its trailing length; checked as a
// whole record is. False, with nothing read, for any other record.
bool finish_sparse_parts(std::int32_t unit, const block_start& b, std::int64_t* pos, void* vals, std::size_t width,
                         std::string_view caller, std::int32_t line);

template <class XF>
void finish_numeric_record(std::int32_t unit, const block_start& b, record_reader<XF>& r, bool sparse,
                           std::string_view caller, std::int32_t line) {
    if (sparse && b.got == sizeof b.fields && b.n >= 0 && b.n <= ha_v3_block::sparse_read_capacity) {
        const auto n = static_cast<std::size_t>(b.n);
        if (r.pos.size() < n + 1) r.pos.resize(n + 1);
        if (r.vals.size() < n) r.vals.resize(n);
        if (finish_sparse_parts(unit, b, r.pos.data() + 1, r.vals.data(), sizeof(XF), caller, line)) {
            r.pos[0] = 0;
            r.nrec = b.nrec;
            r.n = b.n;
            return;
        }
    }
    finish_block_record(unit, b, r.payload, caller, line, r.nrec, r.n);
    const std::int64_t cap = sparse ? ha_v3_block::sparse_read_capacity : ha_v3_block::full_read_capacity;
    check_block_payload(r.payload.size(), r.n, cap, sizeof(XF), sparse, caller, line);
    const std::size_t n = static_cast<std::size_t>(r.n);
    const std::byte* p = r.payload.data() + ha_v3_block::fields_bytes;
    if (sparse) {
        if (r.pos.size() < n + 1) r.pos.resize(n + 1);
        r.pos[0] = 0;
        if (n > 0) std::memcpy(r.pos.data() + 1, p, n * 8);
        p += n * 8;
    }
    if (r.vals.size() < n) r.vals.resize(n);
    if (n > 0) std::memcpy(r.vals.data(), p, n * sizeof(XF));
}

template <class XF>
void read_numeric_record(std::int32_t unit, record_reader<XF>& r, bool sparse, std::string_view caller,
                         std::int32_t line) {
    block_start b;
    begin_block_record(unit, b, caller, line);
    finish_numeric_record(unit, b, r, sparse, caller, line);
}

// Reads groups of records laid out alike straight into the caller's memory, hundreds in one
// gathered system read: each group is pre bytes of framing and fields, vb bytes of values that
// go to dst (group after group) and post bytes of framing. accept judges each group's pre and
// post bytes, in order; the first it refuses is left unread, at the unit's position, for the
// record-by-record reader to judge, and regular turns false, as it does when the file ends
// before the groups do or the read fails. Returns the groups taken.
std::int64_t read_alike_groups(std::int32_t unit, std::byte* dst, std::int64_t groups, std::size_t pre, std::size_t vb,
                               std::size_t post, const std::function<bool(const std::byte*, const std::byte*)>& accept,
                               bool& regular);
// As read_alike_groups, with vb_of(j) bytes of values in group j (from 0): groups whose values
// differ in length from one to the next, laid out as the caller expects them.
std::int64_t read_groups(std::int32_t unit, std::byte* dst, std::int64_t groups, std::size_t pre,
                         const std::function<std::size_t(std::int64_t)>& vb_of, std::size_t post,
                         const std::function<bool(const std::byte*, const std::byte*)>& accept, bool& regular);

// Reads the records that follow a block record of n entries of w bytes (a full record's values,
// or a sparse record's positions and values) straight into dst, each record's entries after the
// one before: only records with the records-left counts that follow nrec down to 2, each of n
// entries, as many as fit want entries and the file. A record is taken only when its lengths, blank field,
// records left and count are what the one before promised; the first that is not is left
// unread, at the unit's position, for the record-by-record reader to judge, and regular turns
// false (the block is then read record by record). Returns the entries placed (whole records);
// nrec becomes the records left of the last record taken.
std::int64_t read_like_records(std::int32_t unit, void* dst, std::int64_t want, std::int64_t n, std::int64_t& nrec,
                               std::size_t w, bool& regular);

// Full block: values in visiting order, record after record.
template <class X, class Y>
void read_full(std::int32_t unit, ha_view<typename Y::mem> a, indexing_types::indexer& ix, const member_info& mi,
               const routine_names& rn) {
    record_reader<typename X::file> r;
    r.vals.reserve(static_cast<std::size_t>(ha_v3_block::full_read_capacity));
    bool have_record = false, regular = true;
    std::int64_t ndone = 0, done_before = 0, nrec_before = 0;
    walk(ix, [&](std::int64_t first, std::int64_t cnt, bool run) {
        check_span(a, first, cnt, rn.read_full);
        const std::int64_t s = a.stride;
        typename Y::mem* dst = a.base + (first - 1) * s;
        while (cnt > 0) {
            if constexpr (std::is_same_v<typename X::file, typename Y::mem>) {
                // Records like the one before, all but the block's last, go straight into the
                // caller's array, hundreds per system read; each is checked as below.
                if (regular && s == 1 && have_record && ndone == r.n && r.nrec > 2 && cnt >= r.n) {
                    std::int64_t nrec = r.nrec;
                    const std::int64_t k =
                        read_like_records(unit, dst, cnt, r.n, nrec, sizeof(typename X::file), regular);
                    if (k > 0) {
                        done_before += k;
                        r.nrec = nrec_before = nrec;
                        dst += k;
                        cnt -= k;
                        continue;
                    }
                }
            }
            if (!have_record || ndone == r.n) {
                const std::int32_t line = run ? mi.sites.rfull_run : mi.sites.rfull_elem;
                // The last record is used up, or the block ends early: never leave stale values.
                if (have_record && r.nrec == 1) block_fault(rn.read_full, line, msg_short_block);
                if (have_record) done_before += r.n;
                block_start b;
                begin_block_record(unit, b, rn.read_full, line);
                have_record = true;
                if (block_values_fit(b, ha_v3_block::full_read_capacity, sizeof(typename X::file))) {
                    // The values go straight into the value buffer, without passing a payload copy.
                    if (r.vals.size() < static_cast<std::size_t>(b.n)) r.vals.resize(static_cast<std::size_t>(b.n));
                    finish_block_values(unit, b, r.vals.data(), rn.read_full, line);
                    r.nrec = b.nrec;
                    r.n = b.n;
                } else {
                    finish_numeric_record(unit, b, r, false, rn.read_full, line);
                }
                if (r.n == 0) block_fault(rn.read_full, line, msg_short_block);
                if (r.nrec < 1 || (nrec_before > 0 && r.nrec != nrec_before - 1))
                    block_fault(rn.read_full, line, msg_records_order);
                nrec_before = r.nrec;
                ndone = 0;
            }
            const std::int64_t mm = cnt < r.n - ndone ? cnt : r.n - ndone;
            const typename X::file* src = r.vals.data() + ndone;
            const std::int64_t base = done_before + ndone + 1;
            if (s == 1) {
                for (std::int64_t i = 0; i < mm; ++i) dst[i] = convert_or_stop<X, Y>(from_file<X>(src[i]), rn.read_full, base + i);
            } else {
                for (std::int64_t i = 0; i < mm; ++i)
                    dst[i * s] = convert_or_stop<X, Y>(from_file<X>(src[i]), rn.read_full, base + i);
            }
            dst += mm * s;
            cnt -= mm;
            ndone += mm;
        }
    });
    // The block must end where the array does: its last record, used up.
    if (!have_record || r.nrec != 1 || ndone != r.n) block_fault(rn.read_full, mi.sites.rfull_run, msg_long_block);
}

// Bytes of alike sparse records read in one system read.
inline constexpr std::size_t sparse_batch_bytes = std::size_t{2048} << 10;

// Sparse block: stored values at their ordinals, zero everywhere else.
template <class X, class Y>
void read_sparse(std::int32_t unit, ha_view<typename Y::mem> a, indexing_types::indexer& ix, const member_info& mi,
                 const routine_names& rn) {
    using YM = typename Y::mem;
    using XF = typename X::file;
    constexpr std::size_t entry = ha_v3_block::pos_bytes + sizeof(XF);
    record_reader<XF> r;
    const std::int64_t nelem = ix.nitertot;
    bool do_read = true, pending = false, regular = true;
    std::int64_t ipos = 0, ordinal = 0, last_pos = 0, nrec_before = 0;
    // Records like the one before, all but the block's last, are read several per system read
    // into batch (8 bytes of room before the first, for the positions' slot 0); each is taken
    // from there in turn and checked as one read alone is.
    std::unique_ptr<std::byte[]> batch;
    std::size_t batch_size = 0;
    std::int64_t batch_left = 0;
    const std::byte* batch_next = nullptr;
    const std::int64_t* rpos = nullptr;  // slots 1..r.n
    const XF* rvals = nullptr;           // slots 0..r.n-1
    walk(ix, [&](std::int64_t first, std::int64_t cnt, bool run) {
        check_span(a, first, cnt, rn.read_sparse);
        const std::int64_t s = a.stride;
        YM* dst = a.base + (first - 1) * s;
        const std::int64_t start = ordinal + 1;  // ordinal of dst[0]
        std::int64_t i = 0;
        // Zeros from element i up to element `to` of the run (not included).
        auto zeros = [&](std::int64_t to) {
            if (s == 1) {
                for (; i < to; ++i) dst[i] = YM{};
            } else {
                for (; i < to; ++i) dst[i * s] = YM{};
            }
        };
        while (i < cnt) {
            if (do_read) {
                const std::int32_t line = run ? mi.sites.rsparse_run : mi.sites.rsparse_elem;
                const auto vb = static_cast<std::size_t>(r.n) * entry;
                if (batch_left == 0 && regular && r.n > 0 && r.nrec > 2 && vb % 8 == 0) {
                    const std::int64_t per = std::max<std::int64_t>(1, static_cast<std::int64_t>(sparse_batch_bytes / vb));
                    if (batch_size < static_cast<std::size_t>(per) * vb + 8) {
                        batch_size = static_cast<std::size_t>(per) * vb + 8;
                        batch = std::make_unique_for_overwrite<std::byte[]>(batch_size);
                    }
                    std::int64_t nrec = r.nrec;
                    batch_left = read_like_records(unit, batch.get() + 8, per * r.n, r.n, nrec, entry, regular) / r.n;
                    batch_next = batch.get() + 8;
                }
                if (batch_left > 0) {
                    // Its lengths, blank field, count and records left were judged as it was read.
                    rpos = reinterpret_cast<const std::int64_t*>(batch_next) - 1;
                    rvals = reinterpret_cast<const XF*>(batch_next + static_cast<std::size_t>(r.n) * ha_v3_block::pos_bytes);
                    batch_next += vb;
                    --batch_left;
                    --r.nrec;
                } else {
                    read_numeric_record(unit, r, true, rn.read_sparse, line);
                    rpos = r.pos.data();
                    rvals = r.vals.data();
                }
                for (std::int64_t k = 1; k <= r.n; ++k) {
                    if (rpos[k] <= last_pos) block_fault(rn.read_sparse, line, msg_pos_order);
                    last_pos = rpos[k];
                }
                if (r.n > 0 && last_pos > nelem) block_fault(rn.read_sparse, line, msg_pos_range);
                if (r.n == 0 && r.nrec != 1) block_fault(rn.read_sparse, line, msg_records_left);
                if (r.nrec < 1 || (nrec_before > 0 && r.nrec != nrec_before - 1))
                    block_fault(rn.read_sparse, line, msg_records_order);
                nrec_before = r.nrec;
                do_read = false;
                pending = r.n > 0;
                ipos = 1;
            }
            if (!pending) {
                zeros(cnt);
                break;
            }
            // The record's values that fall in this run, each after the zeros before it (the
            // positions were checked to increase when the record was read).
            const std::int64_t* pos = rpos;
            const XF* vals = rvals;
            const std::int64_t n = r.n;
            std::int64_t k = ipos;
            if (s == 1) {
                // Contiguous: the stretch of the run that this record's values reach is zeroed in
                // one fill, then the values are placed into it (still in the cache).
                const std::int64_t* stop = std::upper_bound(pos + k, pos + n + 1, start - 1 + cnt);
                const std::int64_t kend = stop - pos;
                if (kend > k) {
                    const std::int64_t reach = pos[kend - 1] - start + 1;
                    std::fill(dst + i, dst + reach, YM{});
                    for (; k < kend; ++k)
                        dst[pos[k] - start] = convert_or_stop<X, Y>(from_file<X>(vals[k - 1]), rn.read_sparse, pos[k]);
                    i = reach;
                }
            } else {
                for (; k <= n; ++k) {
                    const std::int64_t target = pos[k] - start;  // index in this run
                    if (target >= cnt) break;
                    zeros(target);
                    dst[i * s] = convert_or_stop<X, Y>(from_file<X>(vals[k - 1]), rn.read_sparse, pos[k]);
                    ++i;
                }
            }
            ipos = k;
            if (k > n) {
                pending = false;
                do_read = r.nrec != 1;
            } else {
                zeros(cnt);
            }
        }
        ordinal += cnt;
    });
    // Every record of the block read and every stored value placed.
    if (do_read || pending || r.nrec != 1) block_fault(rn.read_sparse, mi.sites.rsparse_run, msg_long_block);
}

// Reads the records of a block for an array without elements: they must hold no values.
void read_empty_block(std::int32_t unit, std::string_view caller, std::int32_t line);

// Reads a block of file kind X into memory data of kind Y. A view without elements takes a
// block without values and leaves the indexer as it is.
template <class X, class Y>
void read_header(std::int32_t unit, ha_view<typename Y::mem> a, indexing_types::indexer& ix, bool issparse) {
    const member_info& mi = member<X, Y>::info;
    const routine_names rn(mi.tag);
    if (ix.ndim >= 1 && walk_size(ix) == 0) {
        read_empty_block(unit, issparse ? rn.read_sparse : rn.read_full,
                         issparse ? mi.sites.rsparse_run : mi.sites.rfull_run);
        return;
    }
    if (issparse) read_sparse<X, Y>(unit, a, ix, mi, rn);
    else read_full<X, Y>(unit, a, ix, mi, rn);
    indexing_types::indexer_restart(&ix);
}

// ---- copying ------------------------------------------------------------------------------

// The fifteen arguments of every copier, less the two views.
struct copy_args {
    std::int32_t acdim = 0;
    std::string_view copystyle;
    std::span<const std::int32_t> nssmap;         // acdim entries
    std::span<const std::int32_t> ssdecn;
    std::span<const std::int64_t> ssmp;
    std::span<const std::int64_t> ssmpst;
    std::span<const std::int64_t> ssios;
    std::span<const std::int64_t> numtousearray;  // acdim entries each
    std::span<const std::int64_t> dimarray;
    std::span<const std::int64_t> stposarray;
    std::span<const std::int64_t> dimoutarray;
    std::int64_t sizeoutarray = 0;
    std::int64_t stposoutarray = 1;
};

// The indexers of a copy, built from the arguments (ha_codec.cpp): the source over dimarray
// and, with gaps, the output over dimoutarray, both with the same offsets, counts and maps.
// Checks the arguments and that every coordinate lies inside both arrays.
struct copy_plan {
    bool gaps = false;
    std::int32_t nmemcont = 0;   // contiguous leading dimensions of the source
    std::int32_t ncontout = 0;   // with gaps: contiguous leading dimensions of both
    indexing_types::indexer* src = nullptr;
    indexing_types::indexer* out = nullptr;
    ~copy_plan();
};
// Returns false when nothing is to be copied (a count of 0).
bool plan_copy(const copy_args& c, std::string_view caller, copy_plan& plan);

template <class X, class Y>
void copy_header(const copy_args& c, ha_view<const typename X::mem> a, ha_view<typename Y::mem> out) {
    const member_info& mi = member<X, Y>::info;
    const routine_names rn(mi.tag);
    copy_plan plan;
    if (!plan_copy(c, rn.copy, plan)) return;
    const std::int64_t outoffs = c.stposoutarray - 1;
    std::int64_t done = 0;
    auto move = [&](std::int64_t from, std::int64_t to, std::int64_t cnt) {
        check_span(a, from, cnt, rn.copy);
        check_span(out, to, cnt, rn.copy);
        const typename X::mem* s = a.base + (from - 1) * a.stride;
        typename Y::mem* d = out.base + (to - 1) * out.stride;
        for (std::int64_t i = 0; i < cnt; ++i)
            d[i * out.stride] = convert_or_stop<X, Y>(s[i * a.stride], rn.copy, done + i + 1);
        done += cnt;
    };
    indexing_types::indexer& src = *plan.src;
    if (!plan.gaps) {
        walk(src, [&](std::int64_t first, std::int64_t cnt, bool) { move(first, outoffs + 1 + done, cnt); });
        return;
    }
    indexing_types::indexer& dst = *plan.out;
    const std::int32_t j = plan.ncontout;
    std::int64_t ncont = 1;
    for (std::int32_t d = 1; d <= j; ++d) ncont *= c.numtousearray[d - 1];
    auto& ssrc = src.inds(j + 1);
    auto& sdst = dst.inds(j + 1);
    while (!src.at_end && !dst.at_end) {
        move(src.offset, outoffs + dst.offset, ncont);
        ssrc.do_increment();
        sdst.do_increment();
    }
    if (src.at_end != dst.at_end) internal_stop(rn.copy, msg_one_iter);
}

}  // namespace ha_codec
