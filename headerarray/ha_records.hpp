// Header-array records: the framing L | payload | L, the header records of both layouts and
// the code that stands for a long header name on file.
//
// Every record is read and written through these checked primitives. A record is read whole
// (one stream read), its lengths and blank field checked with check_read, and its fields taken
// from the payload by a payload_reader, which stops the run when a field would lie beyond the
// payload. Counts from a file are checked before anything is sized from them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "headerarray/ha_record_checks.hpp"

namespace ha_records {

static_assert(std::endian::native == std::endian::little, "header-array files are little-endian");

inline constexpr std::int32_t name_record_len = 4;    // the only record with L = 4
inline constexpr std::int32_t end_record_len = 8;
inline constexpr std::int32_t marker_record_len = 84;
inline constexpr std::size_t header_name_width = 4;
inline constexpr std::size_t type_code_width = 2;
inline constexpr std::size_t storage_width = 4;
inline constexpr std::size_t long_name_width = 70;
inline constexpr std::size_t se_name_width = 12;      // set, element and coefficient names of RE headers
inline constexpr std::size_t role_width = 10;
inline constexpr std::int32_t max_v1_dims = 7;
inline constexpr std::int32_t max_v3_dims = 15;
inline constexpr std::string_view marker_type = "V3";
inline constexpr std::string_view marker_storage = "Ver3";
inline constexpr std::string_view marker_text = "This record only distinguishes V1 and V3 headers";
inline constexpr std::string_view end_name = "END ";

// Message of a record whose contents do not fit its length fields.
inline constexpr std::string_view length_mismatch = read_write_error_handler::record_length_mismatch;
inline constexpr std::string_view count_out_of_range = "E-Count out of range in header record";

// ---- payloads -------------------------------------------------------------------------------

// A payload under construction: little-endian fields appended in order. Reusable via clear().
class payload_writer {
public:
    void clear() { buf_.clear(); }
    void reserve(std::size_t n) { buf_.reserve(n); }
    void put_i32(std::int32_t v) { put_bytes(&v, sizeof v); }
    void put_i64(std::int64_t v) { put_bytes(&v, sizeof v); }
    void put_logical(bool v) { put_i32(v ? 1 : 0); }
    void put_char(char c) { buf_.push_back(static_cast<std::byte>(c)); }
    void put_blanks(std::size_t n) { buf_.insert(buf_.end(), n, std::byte{' '}); }
    // The text left-justified in a field of width characters: blank-padded or cut.
    void put_text(std::string_view s, std::size_t width);
    void put_bytes(const void* p, std::size_t n) {
        if (n == 0) return;
        // Grown, then copied into: g++ 12 at -O3 misreads an insert of a few bytes as an overflow.
        const std::size_t at = buf_.size();
        buf_.resize(at + n);
        std::memcpy(buf_.data() + at, p, n);
    }
    // n values as held in memory (little-endian host).
    template <typename T>
    void put_array(const T* p, std::size_t n) { put_bytes(p, n * sizeof(T)); }

    std::span<const std::byte> bytes() const { return buf_; }
    std::size_t size() const { return buf_.size(); }

private:
    std::vector<std::byte> buf_;
};

// Fields of a payload read back in order. A field that would lie beyond the payload stops the
// run with "E-Record length mismatch " under the caller and line given.
class payload_reader {
public:
    payload_reader(std::span<const std::byte> payload, std::string_view caller, std::int32_t line)
        : p_(payload), caller_(caller), line_(line) {}

    std::int32_t get_i32() { std::int32_t v; get_bytes(&v, sizeof v); return v; }
    std::int64_t get_i64() { std::int64_t v; get_bytes(&v, sizeof v); return v; }
    // A logical field holds 0 or 1; any other word is damage.
    bool get_logical() {
        const std::int32_t v = get_i32();
        if (v != 0 && v != 1) fault(count_out_of_range);
        return v == 1;
    }
    char get_char() { char c; get_bytes(&c, 1); return c; }
    std::string get_text(std::size_t width);
    void skip(std::size_t n) { need(n); at_ += n; }
    void get_bytes(void* dst, std::size_t n) {
        need(n);
        if (n > 0) std::memcpy(dst, p_.data() + at_, n);
        at_ += n;
    }
    template <typename T>
    void get_array(T* dst, std::size_t n) {
        if (n > remaining() / sizeof(T)) fault(length_mismatch);
        get_bytes(dst, n * sizeof(T));
    }
    std::size_t remaining() const { return p_.size() - at_; }
    std::size_t position() const { return at_; }
    // The whole payload must have been used.
    void expect_end() { if (at_ != p_.size()) fault(length_mismatch); }
    // A count read from the payload must lie in lo..hi.
    void check_count(std::int64_t n, std::int64_t lo, std::int64_t hi) {
        if (n < lo || n > hi) fault(count_out_of_range);
    }
    [[noreturn]] void fault(std::string_view errmes) const;

private:
    void need(std::size_t n) { if (n > remaining()) fault(length_mismatch); }
    std::span<const std::byte> p_;
    std::size_t at_ = 0;
    std::string_view caller_;
    std::int32_t line_;
};

// ---- framing --------------------------------------------------------------------------------

// Writes L | payload | L at the unit's current position, checked with check_write.
void write_record(std::int32_t unit, std::span<const std::byte> payload, std::string_view caller,
                  std::int32_t line);

// The same record made of several payload parts (at most 8) back to back, written in one go.
void write_record_parts(std::int32_t unit, std::span<const std::span<const std::byte>> payload,
                        std::string_view caller, std::int32_t line);

// A record read in two steps, so that its payload can go straight where it belongs.
// begin_record reads the leading length (a record reaching beyond the end of the file is an end of
// file) and the first min(L, head.size()) payload bytes into head (got); it returns L.
// finish_record reads the remaining payload into rest, which must hold L - head.size() bytes, and
// the trailing length, then checks as read_record does (head is what begin_record read).
std::int32_t begin_record(std::int32_t unit, std::span<std::byte> head, std::size_t& got, std::string_view caller,
                          std::int32_t line);
void finish_record(std::int32_t unit, std::int32_t len, std::span<const std::byte> head, std::span<std::byte> rest,
                   std::size_t blank_width, std::string_view caller, std::int32_t line);

// Reads the whole record at the unit's current position; payload becomes its L bytes. Checks
// with check_read: the read status, equal length fields and the first blank_width bytes blank.
// A record reaching beyond the end of the file is an end of file.
void read_record(std::int32_t unit, std::vector<std::byte>& payload, std::size_t blank_width,
                 std::string_view caller, std::int32_t line);

// Reads the leading length of the record at byte position pos (1-based). Returns the read
// status (0, -1 at the end of the file, > 0 on error) without any check.
int read_length_at(std::int32_t unit, std::int64_t pos, std::int32_t& len);

// Reads the record at pos without its payload beyond the first head.size() bytes: the leading
// length, the head and the trailing length, checked with check_read (blank field: the first
// blank_width bytes of the head). Returns L; the unit is left after the record, at pos + L + 8.
std::int32_t read_record_head(std::int32_t unit, std::int64_t pos, std::span<std::byte> head,
                              std::size_t blank_width, std::string_view caller, std::int32_t line);

// Peeks at the bytes that follow records' payloads (a trailing length, then the next record's
// leading length and more) for walks over many records. The positions of the records that
// follow are guessed from the lengths seen and read with the one asked for in one batch of the
// system's (vtio::stream_peek_many); a wrong guess only costs the batch. The guess repeats the
// shortest cycle of lengths that the latest records show twice over (records alike, two in turn,
// or the slabs of a column that ends in a shorter one), else the last two lengths in turn. Each
// position is read some way beyond the bytes asked for, so that the ends of short records that
// follow (the bounds record before each values record) come with it.
// Each peek gives what vtio::stream_peek gives.
class tail_peeker {
public:
    // nbytes (at least 8) at each position asked for.
    tail_peeker(std::int32_t unit, std::size_t nbytes);
    // The bytes at pos into out, with the status of vtio::stream_peek; the unit is left after them.
    int peek(std::int64_t pos, std::byte* out);
    // Positions asked of the system so far (each a read of its own, guessed wrong or not).
    std::int64_t reads() const { return reads_; }

private:
    // The cycle of the latest lengths (1 or 2 when none shows twice).
    std::size_t cycle();
    std::int32_t unit_;
    std::size_t n_;
    std::size_t w_ = 0;                // bytes read at each position of the batch
    std::vector<std::int64_t> pos_;
    std::vector<std::byte> bytes_;
    std::size_t next_ = 0, have_ = 0, batch_ = 2;  // next_: the batch's position after the one in use
    std::vector<std::int32_t> lens_;  // the lengths of the latest records seen, the newest last
    std::vector<std::int32_t> back_;  // cycle's scratch: the latest lengths newest first
    std::vector<std::size_t> border_;
    std::int64_t reads_ = 0;
};

// ---- header names ---------------------------------------------------------------------------

// The four bytes that stand on file for a header name longer than four characters: X followed
// by 128 + (n div 10000) mod 100, 128 + (n div 100) mod 100 and 128 + n mod 100, where n is the
// number of headers the file's index held before this one.
std::string long_name_code(std::int64_t n);

// Name record (L = 4): the header name, at most four characters, blank-padded.
void write_name_record(std::int32_t unit, std::string_view name, std::string_view caller, std::int32_t line);
// Reads a name record at the current position. Returns false when the record's length is not
// 4 (not at a header); the unit is then left after the length field.
bool read_name_record(std::int32_t unit, std::string& name, std::string_view caller, std::int32_t line);

// ---- version-1 header records ---------------------------------------------------------------

// Meta record of a version-1 header (L = 84 + 4k); also the shape of the version-3 marker.
struct v1_meta_record {
    std::string type_code;              // "1C", "2I", "2R", "RE", "RL" (or "V3")
    std::string storage;                // "FULL" or "SPSE"
    std::string long_name;              // up to 70 characters
    std::vector<std::int32_t> dims;     // k sizes: 2 for 1C, 2I, 2R; 7 for RE, RL
};
void write_v1_meta_record(std::int32_t unit, const v1_meta_record& rec, std::string_view caller,
                          std::int32_t line);
// Refuses k outside 0..7 and negative sizes.
void read_v1_meta_record(std::int32_t unit, v1_meta_record& rec, std::string_view caller, std::int32_t line);

// The version-3 marker record (L = 84).
void write_v3_marker_record(std::int32_t unit, std::string_view caller, std::int32_t line);

// Set-and-element record of an RE header (L = 36 + 17d + 12e).
struct se_record {
    std::int32_t nunique = 0;                 // u: element blocks that follow
    bool dims_known = false;
    std::string coeff_name;                   // 12 characters
    bool sets_known = false;
    std::vector<std::string> set_names;       // d names, 12 characters each
    std::string statuses;                     // d letters k, u, e
    std::vector<std::int32_t> el_addresses;   // d addresses, 0 unless status e
    std::vector<std::string> el_names;        // e names, 12 characters each
    std::int32_t nargs() const { return static_cast<std::int32_t>(set_names.size()); }
};
void write_se_record(std::int32_t unit, const se_record& rec, std::string_view caller, std::int32_t line);
// Refuses d outside 0..7, e outside 0..d and negative element addresses.
void read_se_record(std::int32_t unit, se_record& rec, std::string_view caller, std::int32_t line);

// ---- version-3 sub-header records -----------------------------------------------------------

// Sub-header name record (L = 8): four blanks and the name; "END " makes it the end record.
void write_subheader_name_record(std::int32_t unit, std::string_view name, std::string_view caller,
                                 std::int32_t line);
std::string read_subheader_name_record(std::int32_t unit, std::string_view caller, std::int32_t line);
void write_end_record(std::int32_t unit, std::string_view caller, std::int32_t line);

// Sub-header meta record: L = 28 + 4n, or 32 + 4n for kind c (count n + 1, then the string length).
struct subheader_meta_record {
    char kind = ' ';                    // r, d, i, q, l, c or v
    char transfer = 't';
    std::string storage;                // "FULL" or "SPSE"
    std::string role;                   // up to 10 characters
    std::int32_t clen = 0;              // string length, kind c only
    std::vector<std::int32_t> dims;     // n sizes (for kind c without the string length)
};
void write_subheader_meta_record(std::int32_t unit, const subheader_meta_record& rec,
                                 std::string_view caller, std::int32_t line);
// Refuses n outside 0..15, negative sizes and a negative string length.
void read_subheader_meta_record(std::int32_t unit, subheader_meta_record& rec, std::string_view caller,
                                std::int32_t line);

// Friends record (L = 12 + 4m): the names of the sub-headers that describe this one.
void write_friends_record(std::int32_t unit, std::span<const std::string> friends, std::string_view caller,
                          std::int32_t line);
void read_friends_record(std::int32_t unit, std::vector<std::string>& friends, std::string_view caller,
                         std::int32_t line);

}  // namespace ha_records
