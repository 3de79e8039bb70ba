// Whole old-layout headers 2R, 2I and 1C: slabs of a matrix, records of strings.
#include "headerarray/putheaders_v1.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "headerarray/ha_codec.hpp"
#include "headerarray/ha_codec_v1.hpp"
#include "headerarray/ha_record_checks.hpp"
#include "platform/record_io.hpp"
#include "headerarray/ha_records.hpp"
#include "headerarray/ha_slices.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace putheaders_v1 {

namespace {

using ha_codec::block_fault;
using ha_codec::check_span;
using ha_codec::msg_short_block;
using ha_codec::walk;
using ha_codec::walk_size;
using ha_records::payload_reader;
using ha_records::payload_writer;

struct matrix_sites {
    std::string_view wname;
    std::int32_t wdata, wempty;
    std::string_view rname, rend;
    std::int32_t relem, rrun;
};

constexpr matrix_sites sites_2r{"write_header_2R", 187, 172, "read_Header_2R", "read_Header_2R", 373, 387};
constexpr matrix_sites sites_2i{"write_header_2I", 142, 127, "read_Header_2I", "read_Header_2I", 318, 332};
constexpr matrix_sites sites_2r_d{"write_header_2R", 187, 172, "read_header_2R_d", "read_Header_2R_d", 428, 442};

// Matrix shape from onfile_dim: one entry means one column, none a 1 x 1 matrix.
void matrix_shape(const header_info_types::header_info& h, std::int64_t& m, std::int64_t& k) {
    m = k = 1;
    if (h.onfile_dim && !h.onfile_dim->empty()) {
        m = (*h.onfile_dim)[0];
        if (h.onfile_dim->size() > 1) k = (*h.onfile_dim)[1];
    }
}

// Writes the matrix of values T on file from a view of S values (converted one by one unless
// they are the same type).
template <class T, class S>
void write_matrix(std::int32_t unit, ha_view<const S> a, indexing_types::indexer& ix, std::int64_t m,
                  std::int64_t k, std::int64_t& max_rec_len, const matrix_sites& st, std::string_view bad_count) {
    max_rec_len = 0;
    payload_writer w;
    auto head = [&](std::int64_t nrec, std::int64_t lo1, std::int64_t hi1, std::int64_t lo2, std::int64_t hi2) {
        w.clear();
        w.put_blanks(4);
        for (std::int64_t v : {nrec, m, k, lo1, hi1, lo2, hi2}) w.put_i32(static_cast<std::int32_t>(v));
    };
    if (m == 0 || k == 0) {
        head(1, 1, m, 1, k);
        ha_records::write_record(unit, w.bytes(), st.wname, st.wempty);
        return;
    }
    const std::int64_t wmax = std::min(std::max<std::int64_t>(m * k, 1), matrix_record_values);
    vt::array1<har_data_write_methods::slab_bounds> bounds;
    vt::array1<std::int64_t> nwrites;
    const std::int64_t dims[2] = {m, k};
    const std::int64_t nslab = har_data_write_methods::compute_appropriate_slice(2, dims, wmax, bounds, nwrites);
    // Records gathered into few system writes; a slab in one contiguous run of values of the
    // file's type goes out from the caller's array.
    ha_codec::record_gather out(unit);
    constexpr std::size_t fields_bytes = 32;
    auto fields = [&](std::byte* p, std::int64_t nrec, const har_data_write_methods::slab_bounds& b) {
        std::memset(p, ' ', 4);
        const std::int64_t f[7] = {nrec, m, k, b[0], b[1], b[2], b[3]};
        for (int j = 0; j < 7; ++j) {
            const auto v = static_cast<std::int32_t>(f[j]);
            std::memcpy(p + 4 + 4 * j, &v, 4);
        }
    };
    T* vals = nullptr;
    std::int64_t nleft = nslab, r = 1, icount = 0, total = 0;
    walk(ix, [&](std::int64_t first, std::int64_t cnt, bool) {
        check_span(a, first, cnt, st.wname);
        const std::int64_t s = a.stride;
        const S* src = a.base + (first - 1) * s;
        while (cnt > 0) {
            if (r > nslab) vt_output::direct_stop(bad_count);
            const std::int64_t nw = nwrites(r);
            if (icount == 0) {
                const std::size_t len = fields_bytes + static_cast<std::size_t>(nw) * sizeof(T);
                max_rec_len = std::max<std::int64_t>(max_rec_len, static_cast<std::int64_t>(len));
                if (std::is_same_v<S, T> && s == 1 && cnt >= nw) {
                    std::byte f[fields_bytes];
                    fields(f, nleft, bounds(r));
                    out.direct_record(f, src, static_cast<std::size_t>(nw) * sizeof(T), st.wname, st.wdata);
                    --nleft;
                    total += nw;
                    ++r;
                    src += nw;
                    cnt -= nw;
                    continue;
                }
                std::byte* p = out.staged_record(len, fields_bytes, st.wname, st.wdata);
                fields(p, nleft, bounds(r));
                vals = reinterpret_cast<T*>(p + fields_bytes);
            }
            const std::int64_t mm = std::min(cnt, nw - icount);
            T* dst = vals + icount;
            for (std::int64_t i = 0; i < mm; ++i) dst[i] = static_cast<T>(src[i * s]);
            src += mm * s;
            cnt -= mm;
            icount += mm;
            if (icount == nw) {
                --nleft;
                total += icount;
                ++r;
                icount = 0;
            }
        }
    });
    // A record left short is never sent.
    if (icount > 0) vt_output::direct_stop(bad_count);
    out.flush();
    indexing_types::indexer_restart(&ix);
    if (nleft != 0 || total != m * k) vt_output::direct_stop("BAD 1I");
}

// The dimension a matrix record is cut along: rows (a piece of one column), columns (whole
// columns, not all of them), or -1 (the whole matrix, or a shape the writer does not cut).
std::int32_t cut_dimension(std::int64_t rows, std::int64_t cols, std::int64_t e1, std::int64_t e2) {
    if (e1 < rows) return e2 == 1 ? 0 : -1;
    return e1 == rows && e2 < cols ? 1 : -1;
}

// Reads the records that follow the matrix record ending at (hi1, hi2) straight into dst, as
// the writer cuts a matrix of rows x cols: pieces of `slice` along dimension d0 (rows in pieces,
// or whole columns), the last piece of each column (d0 0) or of the matrix (d0 1) shorter, and,
// with cross_columns, on into the next columns. At most `most` records of `values` values
// together. A record is taken only when its lengths, blank field, records left (one below the
// record's before), sizes and ranges are those foreseen; the first that is not is left unread, at
// the unit's position, and regular turns false; column_start tells whether it was foreseen as
// the first of a column. Returns the values placed; records gets the records taken, and nrec,
// hi1, hi2, ext1, ext2 and ntodo become those of the last one.
template <class FT>
std::int64_t read_matrix_slabs(std::int32_t unit, FT* dst, std::int64_t most, std::int64_t values, std::int32_t d0,
                               std::int64_t slice, bool cross_columns, bool& column_start, std::int64_t rows,
                               std::int64_t cols, std::int32_t& nrec, std::int64_t& hi1, std::int64_t& hi2,
                               std::int64_t& ext1, std::int64_t& ext2, std::int64_t& ntodo, std::int64_t& records,
                               bool& regular) {
    constexpr std::int64_t schedule_most = 1 << 16;  // records foreseen a call
    std::array<std::int64_t, ha_codec::v1_dims> sizes{}, his{};
    sizes[0] = rows;
    sizes[1] = cols;
    his[0] = hi1;
    his[1] = hi2;
    std::vector<std::array<std::int32_t, 2 * ha_codec::v1_dims>> bounds;
    std::vector<std::int64_t> counts;
    ha_codec::next_slabs_v1(2, d0, sizes, his, slice, cross_columns, std::min(most, schedule_most), values, bounds,
                            counts);
    column_start = false;
    records = 0;
    if (counts.empty()) return 0;
    std::size_t j = 0;
    std::int64_t placed = 0;
    records = ha_codec::read_groups(
        unit, reinterpret_cast<std::byte*>(dst), static_cast<std::int64_t>(counts.size()), 36,
        [&](std::int64_t g) { return static_cast<std::size_t>(counts[static_cast<std::size_t>(g)]) * sizeof(FT); }, 4,
        [&](const std::byte* head, const std::byte* tail) {
            std::int32_t f[9], len1 = 0;
            std::memcpy(f, head, sizeof f);
            std::memcpy(&len1, tail, 4);
            // f: length, blanks, records left, the matrix's sizes, the ranges of both dimensions
            const std::int64_t count = counts[j];
            const std::int64_t len = 32 + count * static_cast<std::int64_t>(sizeof(FT));
            const auto& b = bounds[j];
            if (f[0] != len || len1 != len || f[2] != nrec - 1 || f[3] != rows || f[4] != cols ||
                !std::equal(f + 5, f + 9, b.begin()) ||
                !vt::is_blank(std::string_view(reinterpret_cast<const char*>(head + 4), 4)))
                return false;
            --nrec;
            hi1 = f[6];
            hi2 = f[8];
            ext1 = static_cast<std::int64_t>(f[6]) - f[5] + 1;
            ext2 = static_cast<std::int64_t>(f[8]) - f[7] + 1;
            ntodo = count;
            placed += count;
            ++j;
            return true;
        },
        regular);
    column_start = !regular && records < static_cast<std::int64_t>(counts.size()) &&
                   bounds[static_cast<std::size_t>(records)][2 * static_cast<std::size_t>(d0)] == 1;
    return placed;
}

// Reads the matrix records into the view in visiting order; FT the values on file.
template <class FT, class T>
void read_matrix(std::int32_t unit, ha_view<T> a, indexing_types::indexer& ix, const matrix_sites& st) {
    if (walk_size(ix) == 0) return;
    std::vector<std::byte> payload;
    std::int64_t ntodo = 0, ndone = 0;
    std::int32_t nrec = 0;
    bool have = false, regular = true;
    // The last record's matrix sizes, ends of its ranges and extents, and the longest piece a
    // record took of the dimension the matrix is cut along: the records that follow are foreseen
    // from them as the writer cuts (read_matrix_slabs), across the columns until a column starts
    // otherwise, and from there on up to each column's end.
    std::int64_t rows = 0, cols = 0, hi1 = 0, hi2 = 0, ext1 = 0, ext2 = 0, slice = 0;
    bool cross_columns = true;
    walk(ix, [&](std::int64_t first, std::int64_t cnt, bool run) {
        check_span(a, first, cnt, st.rname);
        const std::int32_t line = run ? st.rrun : st.relem;
        std::int64_t i = 0;
        while (i < cnt) {
            if constexpr (std::is_same_v<T, FT>) {
                // Records like the one before go straight into the caller's array, hundreds per
                // system read; each is checked as below.
                const std::int32_t d0 = have ? cut_dimension(rows, cols, ext1, ext2) : -1;
                if (regular && a.stride == 1 && d0 >= 0 && slice > 0 && ndone == ntodo && nrec > 1) {
                    std::int64_t records = 0;
                    bool column_start = false;
                    const std::int64_t placed = read_matrix_slabs<FT>(
                        unit, a.base + (first - 1 + i), std::int64_t{nrec} - 1, cnt - i, d0, slice, cross_columns,
                        column_start, rows, cols, nrec, hi1, hi2, ext1, ext2, ntodo, records, regular);
                    if (column_start && cross_columns) {
                        // The next column did not start as foreseen: from here on, batches end at
                        // each column's end, and that record is read by itself.
                        cross_columns = false;
                        regular = true;
                    }
                    if (records > 0) {
                        i += placed;
                        ndone = ntodo;
                        continue;
                    }
                }
            }
            if (ndone == ntodo) {
                if (have && nrec == 1) block_fault(st.rname, line, msg_short_block);
                // The length and the fields first; the values of a record that fits the rest of
                // a contiguous run go straight to the destination.
                std::string msg;
                const std::int64_t pos = vtio::stream_position(unit);
                std::byte head[36];
                int ios = vtio::stream_read(unit, 0, head, sizeof head, msg);
                std::int32_t len = 0, f[8];
                std::memcpy(&len, head, 4);
                read_write_error_handler::check_read(st.rname, line, ios, len, len, "");
                std::memcpy(f, head + 4, 32);
                const std::int64_t e1 = static_cast<std::int64_t>(f[5]) - f[4] + 1;
                const std::int64_t e2 = static_cast<std::int64_t>(f[7]) - f[6] + 1;
                if (e1 < 0 || e2 < 0) read_write_error_handler::report_record_fault(st.rname, line, ha_records::count_out_of_range);
                // No range or product of ranges can exceed the record's bytes (nor then overflow).
                if (e1 > len || e2 > len || e1 * e2 > len)
                    read_write_error_handler::report_record_fault(st.rname, line, ha_records::length_mismatch);
                ntodo = e1 * e2;
                rows = f[2];
                cols = f[3];
                hi1 = f[5];
                hi2 = f[7];
                ext1 = e1;
                ext2 = e2;
                if (const std::int32_t d0 = cut_dimension(rows, cols, e1, e2); d0 >= 0) slice = std::max(slice, d0 == 0 ? e1 : e2);
                if (len != 32 + ntodo * static_cast<std::int64_t>(sizeof(FT)))
                    read_write_error_handler::report_record_fault(st.rname, line, ha_records::length_mismatch);
                if (pos + 8 + static_cast<std::int64_t>(len) - 1 > vtio::file_size(unit))
                    read_write_error_handler::check_read(st.rname, line, vtio::st_eof, len, len, "");
                read_write_error_handler::check_read(st.rname, line, 0, len, len,
                                                     std::string_view(reinterpret_cast<const char*>(head + 4), 4));
                nrec = f[1];
                have = true;
                if (ntodo == 0) block_fault(st.rname, line, msg_short_block);
                ndone = 0;
                std::int32_t len1 = len;
                if (a.stride == 1 && std::is_same_v<T, FT> && ntodo <= cnt - i) {
                    T* dst = a.base + (first - 1 + i);
                    ios = vtio::stream_read(unit, 0, dst, static_cast<std::size_t>(ntodo) * sizeof(FT), msg);
                    if (ios == 0) ios = vtio::stream_read(unit, 0, &len1, 4, msg);
                    read_write_error_handler::check_read(st.rname, line, ios, len, len1, "");
                    i += ntodo;
                    ndone = ntodo;
                    continue;
                }
                payload.resize(static_cast<std::size_t>(len) + 4);
                std::memcpy(payload.data(), head + 4, 32);
                ios = vtio::stream_read(unit, 0, payload.data() + 32, static_cast<std::size_t>(len) - 32 + 4, msg);
                if (ios == 0) std::memcpy(&len1, payload.data() + len, 4);
                read_write_error_handler::check_read(st.rname, line, ios, len, len1, "");
            }
            // values straight from the record's payload (32 bytes of fields first)
            const std::byte* vals = payload.data() + 32 + ndone * static_cast<std::int64_t>(sizeof(FT));
            const std::int64_t mm = std::min(cnt - i, ntodo - ndone);
            T* dst = a.base + (first - 1 + i) * a.stride;
            if (a.stride == 1 && std::is_same_v<T, FT>) {
                std::memcpy(dst, vals, static_cast<std::size_t>(mm) * sizeof(FT));
            } else {
                for (std::int64_t j = 0; j < mm; ++j) {
                    FT v;
                    std::memcpy(&v, vals + j * static_cast<std::int64_t>(sizeof(FT)), sizeof(FT));
                    dst[j * a.stride] = static_cast<T>(v);
                }
            }
            i += mm;
            ndone += mm;
        }
    });
    indexing_types::indexer_restart(&ix);
    // The block must end where the array does: its last record, used up.
    if (nrec != 1 || ndone != ntodo) block_fault(st.rname, st.rrun, ha_codec::msg_long_block);
}

constexpr std::array<char, 16> name_blanks = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// The first k characters of a name (k <= 16 moved inline, without a call).
inline void copy_name(char* out, const char* p, std::size_t k) {
    if (k >= 8 && k <= 16) {
        std::memcpy(out, p, 8);
        std::memcpy(out + k - 8, p + k - 8, 8);
    } else if (k >= 4 && k < 8) {
        std::memcpy(out, p, 4);
        std::memcpy(out + k - 4, p + k - 4, 4);
    } else if (k < 4) {
        for (std::size_t i = 0; i < k; ++i) out[i] = p[i];
    } else {
        std::memcpy(out, p, k);
    }
}

// m names of K characters side by side at p, each followed by blanks to L characters, side by
// side at out: with the sizes constants, every name is a few moves.
template <std::size_t K, std::size_t L>
void pad_names(char* out, const char* p, std::int64_t m) {
    static_assert(K >= 1 && K < L && L - K <= name_blanks.size());
    for (std::int64_t i = 0; i < m; ++i, out += L, p += K) {
        std::memcpy(out, p, K);
        std::memcpy(out + K, name_blanks.data(), L - K);
    }
}

// The names of a set go to the old layout's set records at the element-name width, padded from
// the width of their longest: pad_to_names_field[K - 1] pads names of K characters to it.
constexpr std::size_t names_field = ha_records::se_name_width;
using pad_names_fn = void (*)(char*, const char*, std::int64_t);
template <std::size_t... K>
constexpr std::array<pad_names_fn, sizeof...(K)> pads_to_names_field(std::index_sequence<K...>) {
    return {&pad_names<K + 1, names_field>...};
}
constexpr auto pad_to_names_field = pads_to_names_field(std::make_index_sequence<names_field - 1>());

// 1C records: P strings of L characters per record, the last record what is left. Every record's
// size is known when it begins: a record that the caller's characters fill whole goes out from
// them without a copy, any other is filled in place in the gather's pool; the records go to the
// file many per system call. Characters handed to add and add_fixed stay as they are until finish.
class string_writer {
public:
    string_writer(std::int32_t unit, std::int64_t total, std::int64_t len, std::string_view caller, std::int32_t lfull,
                  std::int32_t llast, std::int32_t lempty)
        : out_(unit), total_(total), len_(len), caller_(caller), lfull_(lfull), llast_(llast), lempty_(lempty) {
        if (total == 0) return;
        per_ = len > 0 ? std::min(total, string_record_chars / len) : total;
        if (per_ < 1) ha_codec::internal_stop(caller, "E-String longer than a 1C record");
        nleft_ = (total + per_ - 1) / per_;
    }
    // n characters of the strings, in order.
    void add(const char* p, std::int64_t n) { put(p, n, true); }
    // One string, blank-padded or cut to L characters (copied: it need not outlive the call).
    void add_string(std::string_view v) {
        const std::int64_t k = std::min(static_cast<std::int64_t>(v.size()), len_);
        put(v.data(), k, false);
        add_blanks(len_ - k);
    }
    // count strings of w characters side by side at p, each cut or padded to L characters: a
    // record's worth at a time.
    void add_fixed(const char* p, std::int64_t w, std::int64_t count) {
        if (w == len_) {
            add(p, count * w);
            return;
        }
        const auto k = static_cast<std::size_t>(std::min(w, len_));
        const auto ul = static_cast<std::size_t>(len_);
        while (count > 0 && len_ > 0 && fill_ % len_ == 0) {
            if (fill_ == room_) begin();
            const std::int64_t m = std::min(count, (room_ - fill_) / len_);
            char* out = rec_ + fill_;
            if (k == ul) {
                for (std::int64_t i = 0; i < m; ++i) copy_name(out + i * len_, p + i * w, k);
            } else if (ul == names_field && k >= 1) {
                pad_to_names_field[k - 1](out, p, m);  // k < ul: k == w
            } else if (ul - k <= name_blanks.size()) {
                for (std::int64_t i = 0; i < m; ++i) {
                    copy_name(out + i * len_, p + i * w, k);
                    copy_name(out + i * len_ + k, name_blanks.data(), ul - k);
                }
            } else {
                std::memset(out, ' ', static_cast<std::size_t>(m) * ul);
                for (std::int64_t i = 0; i < m; ++i) copy_name(out + i * len_, p + i * w, k);
            }
            fill_ += m * len_;
            p += m * w;
            count -= m;
        }
        for (; count > 0; --count, p += w) add_string(std::string_view(p, static_cast<std::size_t>(w)));
    }
    // n blanks, in order.
    void add_blanks(std::int64_t n) {
        while (n > 0) {
            if (fill_ == room_) begin();
            const std::int64_t k = std::min(n, room_ - fill_);
            std::memset(rec_ + fill_, ' ', static_cast<std::size_t>(k));
            fill_ += k;
            n -= k;
        }
    }
    void finish() {
        if (total_ == 0) {
            head(0, 0, lempty_);
            out_.flush();
            return;
        }
        // A record begun and not filled holds fewer strings than its count says.
        if (fill_ != room_) vt_output::direct_stop("BAD 1C");
        if (len_ == 0 && written_ < total_) head(total_ - written_, 0, llast_);
        if (nleft_ != 0 || written_ != total_) vt_output::direct_stop("BAD 1C");
        out_.flush();
    }

private:
    // n characters in order; whole records of them go out from p when send allows.
    void put(const char* p, std::int64_t n, bool send_from_p) {
        if (n > 0 && len_ < 1) vt_output::direct_stop("BAD 1C");  // characters for strings of none
        while (n > 0) {
            if (fill_ == room_) {
                const std::int64_t bytes = next_strings() * len_;
                if (send_from_p && n >= bytes) {
                    send(p, next_strings());
                    p += bytes;
                    n -= bytes;
                    continue;
                }
                begin();
            }
            const std::int64_t k = std::min(n, room_ - fill_);
            std::memcpy(rec_ + fill_, p, static_cast<std::size_t>(k));
            fill_ += k;
            p += k;
            n -= k;
        }
    }
    // Strings in the next record: P, or what is left for the last one.
    std::int64_t next_strings() const { return std::min(per_, total_ - written_); }
    // The fields of the next record of n strings; the payload is its fields and then their
    // characters, chars of them sent from p (null: filled in place, returned).
    char* head(std::int64_t n, std::int64_t chars, std::int32_t line, const char* p = nullptr) {
        if (total_ != 0 && (n < 1 || nleft_ < 1)) vt_output::direct_stop("BAD 1C");
        std::byte f[fields_bytes];
        std::memset(f, ' ', 4);
        const std::int32_t v[3] = {static_cast<std::int32_t>(total_ == 0 ? 1 : nleft_), static_cast<std::int32_t>(total_),
                                   static_cast<std::int32_t>(n)};
        std::memcpy(f + 4, v, sizeof v);
        if (total_ != 0) {
            --nleft_;
            written_ += n;
        }
        const auto uc = static_cast<std::size_t>(chars);
        if (p != nullptr) {
            out_.direct_record(std::span<const std::byte>(f, fields_bytes), p, uc, caller_, line);
            return nullptr;
        }
        std::byte* r = out_.staged_record(fields_bytes + uc, fields_bytes, caller_, line);
        std::memcpy(r, f, fields_bytes);
        return reinterpret_cast<char*>(r + fields_bytes);
    }
    std::int32_t line_of(std::int64_t n) const { return n == per_ ? lfull_ : llast_; }
    // The next record, filled in place by what follows.
    void begin() {
        const std::int64_t n = next_strings();
        room_ = n * len_;
        rec_ = head(n, room_, line_of(n));
        fill_ = 0;
    }
    // The next record, n strings straight from p.
    void send(const char* p, std::int64_t n) { head(n, n * len_, line_of(n), p); }

    static constexpr std::size_t fields_bytes = 16;
    ha_codec::record_gather out_;
    std::int64_t total_, len_;
    std::string_view caller_;
    std::int32_t lfull_, llast_, lempty_;
    std::int64_t per_ = 0, nleft_ = 0, written_ = 0;
    char* rec_ = nullptr;              // the record being filled: room_ characters, fill_ of them so far
    std::int64_t room_ = 0, fill_ = 0;
};

// 1C records read one at a time; take(strings, count) stores the record's strings in order
// and returns how many it used.
struct string_records {
    string_records(std::int32_t u, std::int64_t l, std::string_view c, std::int32_t ln, std::int64_t& mrl)
        : unit(u), len(l), caller(c), line(ln), max_rec_len(mrl) {}
    std::int32_t unit;
    std::int64_t len;
    std::string_view caller;
    std::int32_t line;
    std::int64_t& max_rec_len;
    std::vector<std::byte> payload;
    std::int32_t nrec = 0;
    std::int64_t n = 0, used = 0;
    bool have = false;

    // The next string of L characters; reads a record when the current one is used up.
    const char* next() {
        if (!have || used == n) {
            if (have && nrec == 1) block_fault(caller, line, msg_short_block);
            ha_records::read_record(unit, payload, 4, caller, line);
            payload_reader p(payload, caller, line);
            p.skip(4);
            nrec = p.get_i32();
            p.skip(4);  // total
            n = p.get_i32();
            if (n < 0) p.fault(ha_records::count_out_of_range);
            if (static_cast<std::int64_t>(p.remaining()) != n * len) p.fault(ha_records::length_mismatch);
            max_rec_len = std::max<std::int64_t>(max_rec_len, static_cast<std::int64_t>(payload.size()));
            have = true;
            used = 0;
            if (n == 0) block_fault(caller, line, msg_short_block);
        }
        return reinterpret_cast<const char*>(payload.data()) + 16 + (used++) * len;
    }
    // Up to want whole strings that follow one another in the current record (reading the next
    // record when this one is used up); at returns where the first starts.
    std::int64_t run(std::int64_t want, const char*& at) {
        at = next();
        const std::int64_t k = std::min(want, n - used + 1);
        used += k - 1;
        return k;
    }
    void finish() {
        if (used != n) block_fault(caller, line, "Not fully processed");
        if (nrec != 1) block_fault(caller, line, "IREC > 1, not all data read");
    }
    // A target without strings consumes the first record of the block, whose count of all the
    // block's strings must be the header's: a header of no strings has a block of none.
    void skip_one(std::int64_t onfile_strings) {
        ha_records::read_record(unit, payload, 4, caller, line);
        max_rec_len = std::max<std::int64_t>(max_rec_len, static_cast<std::int64_t>(payload.size()));
        payload_reader p(payload, caller, line);
        p.skip(8);
        const std::int64_t total = p.get_i32();
        const std::int64_t here = p.get_i32();
        if (total > onfile_strings || (onfile_strings == 0 && (here != 0 || p.remaining() != 0)))
            block_fault(caller, line, ha_codec::msg_long_block);
        if (total < onfile_strings) block_fault(caller, line, msg_short_block);
    }
};

}  // namespace

void write_header_2r(std::int32_t unitnr, header_info_types::header_info& hinfo, std::int64_t& max_rec_len) {
    std::int64_t m, k;
    matrix_shape(hinfo, m, k);
    auto& d = hinfo.in_data;
    // Integers and doubles are written as reals, each value converted as the codec family does.
    if (d.thisdata == 'i')
        write_matrix<float>(unitnr, ha_view<const std::int32_t>(d.i_dat), *d.index, m, k, max_rec_len, sites_2r, "BAD 2R Count");
    else if (d.thisdata == 'd')
        write_matrix<float>(unitnr, ha_view<const double>(d.d_dat), *d.index, m, k, max_rec_len, sites_2r, "BAD 2R Count");
    else
        write_matrix<float>(unitnr, ha_view<const float>(d.r_dat), *d.index, m, k, max_rec_len, sites_2r, "BAD 2R Count");
}

void write_header_2i(std::int32_t unitnr, header_info_types::header_info& hinfo, std::int64_t& max_rec_len) {
    std::int64_t m, k;
    matrix_shape(hinfo, m, k);
    write_matrix<std::int32_t>(unitnr, ha_view<const std::int32_t>(hinfo.in_data.i_dat), *hinfo.in_data.index, m, k,
                               max_rec_len, sites_2i,
                               "BAD 2I Count");
}

void write_header_1c(std::int32_t unitnr, header_info_types::header_info& hinfo) {
    auto& d = hinfo.in_data;
    indexing_types::indexer& ix = *d.index;
    const std::int64_t len = ix.ndim >= 1 ? ix.inds(1).dim_size : 0;
    const std::int64_t nchars = walk_size(ix);
    const std::int64_t total = len > 0 ? nchars / len : data_container_types::data_size(d);
    // Characters in visiting order; every L of them make one string.
    string_writer out(unitnr, total, len, "write_header_1C", 94, 103, 80);
    walk(ix, [&](std::int64_t f, std::int64_t c, bool) {
        check_span(d.c_dat, f, c, "write_header_1C");
        if (d.c_dat.stride == 1) {
            out.add(d.c_dat.base + (f - 1), c);
        } else {
            for (std::int64_t i = 0; i < c; ++i) out.add(&d.c_dat(f + i), 1);
        }
    });
    indexing_types::indexer_restart(&ix);
    out.finish();
}

void write_header_1c_s(std::int32_t unitnr, header_info_types::header_info& hinfo, std::int32_t len_out) {
    auto& d = hinfo.in_data;
    if (d.thisdata == 'c') {
        // Fixed-length strings (names of a set), each cut or padded to the length written. Strings
        // further apart than their length go out at that distance when what lies beyond their
        // length is blank or is cut off anyway.
        const std::int64_t w = d.c_len, step = data_container_types::fixed_stride(d);
        const std::int64_t n = data_container_types::fixed_count(d);
        string_writer out(unitnr, n, len_out, "write_header_1C_S", 50, 59, 36);
        if (n > 0) check_span(ha_view<const char>(d.c_dat), 1, n * step, "write_header_1C_S");
        if (step == w || d.c_blank_tail || len_out <= w) {
            out.add_fixed(d.c_dat.base, step, n);
        } else {
            for (std::int64_t k = 1; k <= n; ++k) out.add_string(data_container_types::fixed_at(d, k));
        }
        out.finish();
        return;
    }
    indexing_types::indexer& ix = *d.index;
    string_writer out(unitnr, walk_size(ix), len_out, "write_header_1C_S", 50, 59, 36);
    walk(ix, [&](std::int64_t f, std::int64_t c, bool) {
        check_span(d.str_dat, f, c, "write_header_1C_S");
        for (std::int64_t i = 0; i < c; ++i) out.add_string(d.str_dat(f + i).chars());
    });
    indexing_types::indexer_restart(&ix);
    out.finish();
}

void read_header_2r(std::int32_t unitnr, ha_view<float> array, indexing_types::indexer& index, std::int64_t) {
    read_matrix<float>(unitnr, array, index, sites_2r);
}

void read_header_2r_d(std::int32_t unitnr, ha_view<double> array, indexing_types::indexer& index, std::int64_t) {
    read_matrix<float>(unitnr, array, index, sites_2r_d);
}

void read_header_2i(std::int32_t unitnr, ha_view<std::int32_t> array, indexing_types::indexer& index,
                    std::int64_t) {
    read_matrix<std::int32_t>(unitnr, array, index, sites_2i);
}

void read_header_1c(std::int32_t unitnr, ha_view<char> cvec, indexing_types::indexer& index,
                    std::int64_t onfile_strings, std::int64_t& max_rec_len) {
    const std::int64_t len = index.ndim >= 1 ? index.inds(1).dim_size : 0;
    string_records rs{unitnr, len, "read_header_1C", 229, max_rec_len};
    if (walk_size(index) == 0) {
        rs.line = 216;
        rs.skip_one(onfile_strings);
        return;
    }
    // Characters in visiting order: the k-th character of the strings read goes to the k-th place.
    std::int64_t in_string = len;
    const char* s = nullptr;
    walk(index, [&](std::int64_t f, std::int64_t c, bool) {
        check_span(cvec, f, c, "read_header_1C");
        for (std::int64_t i = 0; i < c;) {
            if (in_string == len && c - i >= len && cvec.stride == 1) {
                // Whole strings in a row move as one run of the record.
                const std::int64_t k = rs.run((c - i) / len, s);
                std::memcpy(&cvec(f + i), s, static_cast<std::size_t>(k * len));
                i += k * len;
                s += (k - 1) * len;
                continue;
            }
            if (in_string == len) {
                s = rs.next();
                in_string = 0;
            }
            cvec(f + i) = s[in_string++];
            ++i;
        }
    });
    indexing_types::indexer_restart(&index);
    rs.finish();
}

void read_header_1c_s(std::int32_t unitnr, ha_view<str> svec, indexing_types::indexer& index, std::int32_t ch_len,
                      std::int64_t onfile_strings, std::int64_t& max_rec_len) {
    string_records rs{unitnr, ch_len, "read_header_1C_S", 275, max_rec_len};
    if (walk_size(index) == 0) {
        rs.line = 263;
        rs.skip_one(onfile_strings);
        return;
    }
    walk(index, [&](std::int64_t f, std::int64_t c, bool) {
        check_span(svec, f, c, "read_header_1C_S");
        for (std::int64_t i = 0; i < c; ++i) {
            const char* s = rs.next();
            svec(f + i) = str(vt::trim_right(std::string_view(s, static_cast<std::size_t>(ch_len))));
        }
    });
    indexing_types::indexer_restart(&index);
    rs.finish();
}

}  // namespace putheaders_v1
