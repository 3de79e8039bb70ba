// Character data blocks: writers, readers, counters and copiers of fixed-length and
// variable-length strings, over the walking, record and copy pieces of the codec family.
#include "headerarray/ha_char_codecs.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "headerarray/ha_codec.hpp"
#include "headerarray/ha_records.hpp"
#include "runtime/vt_text.hpp"

namespace ha_codec {

// Kinds of the character copiers: single characters and str values, copied unchanged.
struct kind_c {
    using mem = char;
    using file = char;
    static constexpr char letter = 'c';
};
struct kind_s {
    using mem = str;
    using file = str;
    static constexpr char letter = 's';
};

template <> struct member<kind_c, kind_c> {
    static constexpr member_info info{"c_c", "mmrlch", {}};
};
// The variable-length copier reports under the module's name, "copy_Header_s_c".
template <> struct member<kind_s, kind_s> {
    static constexpr member_info info{"s_c", "mmrlch", {}};
};

}  // namespace ha_codec

namespace {

using namespace ha_codec;

constexpr std::int64_t fixed_capacity = 30000;       // record bytes of the fixed-length module
constexpr std::int64_t full_fixed_slot_bytes = 36000; // slots of the fixed-length full reader
constexpr std::int64_t slot_bytes = 32000;           // slots of the other character readers
constexpr std::string_view msg_not_all_used = "Not all data_used";
constexpr std::string_view msg_long_string = "E-Stored string longer than the block's string length";

struct char_sites {
    std::int32_t wfull_run, wfull_elem, wfull_last;
    std::int32_t wsparse_run, wsparse_elem, wsparse_last;
    std::int32_t rfull_run, rfull_elem;
    std::int32_t rsparse_run, rsparse_elem;
};

struct char_names {
    std::string_view write_full, write_sparse, read_full, read_sparse, read_full_end, read_sparse_end;
};

constexpr char_sites c_sites{388, 388, 398, 336, 336, 347, 154, 154, 79, 79};
constexpr char_names c_names{"write_header_c_c_full", "write_header_c_c_cparse", "read_header_c_c_full",
                             "read_header_c_c_Sparse", "read_Header_c_c", "read_header_c_c_cparse"};
constexpr char_sites s_sites{428, 414, 440, 365, 347, 377, 164, 150, 101, 77};
constexpr char_names s_names{"write_header_s_c_full", "write_header_s_c_sparse", "read_header_c_s_full",
                             "read_header_c_s_Sparse", "read_header_c_s_full", "read_header_c_s_Sparse"};

// ---- walking strings ------------------------------------------------------------------------

// Fixed-length strings: one step of the level after the character dimension per string;
// f(first) gets the view position of the string's first character.
template <class F>
void walk_strings(indexing_types::indexer& ix, F&& f) {
    if (ix.ndim < 1) internal_stop("walk_strings", "E-Character data without a character dimension");
    auto& step = ix.inds(2);
    while (!ix.at_end) {
        f(ix.offset);
        step.do_increment();
    }
}

std::int64_t strings_of(const indexing_types::indexer& ix) {
    std::int64_t n = 1;
    for (std::int32_t d = 2; d <= ix.ndim; ++d) n *= ix.inds(d).dim_size;
    return n;
}

// The S characters of the fixed-length string at view position first, and its stored length
// (up to the last character that is not a blank). The characters are read in place when the
// view's elements are adjacent, else gathered into buf.
struct fixed_chars {
    const char* p;
    std::int32_t len;
};
// Characters of p[0, s) up to the last that is not a blank.
std::int32_t stored_length(const char* p, std::int64_t s) {
    return static_cast<std::int32_t>(vt::len_trim(std::string_view(p, static_cast<std::size_t>(s))));
}

fixed_chars fixed_string(const ha_view<const char>& a, std::int64_t first, std::int64_t s, std::string& buf,
                         std::string_view caller) {
    check_span(a, first, s, caller);
    const char* p = nullptr;
    if (a.stride == 1 && s > 0) {
        p = &a(first);
    } else {
        buf.resize(static_cast<std::size_t>(s));
        for (std::int64_t k = 0; k < s; ++k) buf[static_cast<std::size_t>(k)] = a(first + k);
        p = buf.data();
    }
    return {p, stored_length(p, s)};
}

// Visits the fixed-length strings of s characters the indexer lists, in its order: f(p, len)
// with each string's characters and stored length. When whole strings lie side by side in
// memory, a block of them at a time, len(p, s) giving the length passed (a caller that only asks
// whether a string is blank may pass a cheaper one); else string by string. Does not restart
// the indexer.
template <class F, class L = std::int32_t (*)(const char*, std::int64_t)>
void visit_fixed_strings(const ha_view<const char>& a, indexing_types::indexer& ix, std::int64_t s,
                         std::string_view caller, F&& f, L len = stored_length) {
    if (ix.nmemcontdim >= 1 && a.stride == 1 && s > 0) {
        // The character dimension is whole, so every block is a whole number of strings.
        walk(ix, [&](std::int64_t first, std::int64_t cnt, bool) {
            check_span(a, first, cnt, caller);
            const char* p = &a(first);
            for (std::int64_t k = 0; k < cnt; k += s) f(p + k, len(p + k, s));
        });
        return;
    }
    // Strings further apart than their length (the first s characters of wider ones): one plain
    // step apart, read in place, as the string-by-string walk would visit them.
    if (ix.ndim == 2 && a.stride == 1 && s > 0 && ix.inds(1).kind == indexing_types::step_kind::plain &&
        ix.inds(2).kind == indexing_types::step_kind::plain && !ix.at_end) {
        const std::int64_t step = ix.inds(2).increment, n = ix.inds(2).dim_size, first = ix.offset;
        if (n > 0) {
            check_span(a, first, (n - 1) * step + s, caller);
            const char* p = &a(first);
            for (std::int64_t k = 0; k < n; ++k) f(p + k * step, len(p + k * step, s));
        }
        ix.at_end = true;
        return;
    }
    std::string buf;
    walk_strings(ix, [&](std::int64_t first) {
        const fixed_chars c = fixed_string(a, first, s, buf, caller);
        f(c.p, c.len);
    });
}

// ---- writing --------------------------------------------------------------------------------

// One character record under construction: positions (sparse) and the strings as length and
// characters, one after the other.
class char_record {
public:
    explicit char_record(bool sparse) : sparse_(sparse) {}
    std::int64_t size() const { return n_; }
    void add(std::int64_t ordinal, const char* p, std::int32_t len) {
        if (sparse_) pos_.push_back(ordinal);
        const std::size_t at = strs_.size();
        strs_.resize(at + 4 + static_cast<std::size_t>(len));
        std::memcpy(strs_.data() + at, &len, 4);
        if (len > 0) std::memcpy(strs_.data() + at + 4, p, static_cast<std::size_t>(len));
        ++n_;
    }
    void emit(std::int32_t unit, std::int64_t nrec, std::int64_t first, std::string_view caller, std::int32_t line) {
        payload_.resize(static_cast<std::size_t>(ha_v3_block::fields_bytes) + pos_.size() * 8 + strs_.size());
        std::byte* p = payload_.data();
        std::memset(p, ' ', 8);
        std::memcpy(p + 8, &nrec, 8);
        std::memcpy(p + 16, &n_, 8);
        std::memcpy(p + 24, &first, 8);
        std::size_t at = ha_v3_block::fields_bytes;
        if (!pos_.empty()) std::memcpy(p + at, pos_.data(), pos_.size() * 8);
        at += pos_.size() * 8;
        if (!strs_.empty()) std::memcpy(p + at, strs_.data(), strs_.size());
        write_block_record(unit, payload_.data(), payload_.size(), caller, line);
        pos_.clear();
        strs_.clear();
        n_ = 0;
    }

private:
    bool sparse_;
    std::int64_t n_ = 0;
    std::vector<std::int64_t> pos_;
    std::vector<std::byte> strs_;
    std::vector<std::byte> payload_;
};

// Writes a character block. visit(f) calls f(chars, length, in_run) for every string in order;
// nstr strings of at most s characters; m the record capacity in bytes.
template <class Visit>
void write_char_block(std::int32_t unit, Visit&& visit, std::int64_t nstr, std::int64_t s, std::int64_t m,
                      bool issparse, std::int64_t nnon_zero, const char_names& nm, const char_sites& st) {
    if (s < 0) s = 0;
    const std::int64_t count = issparse ? nnon_zero : nstr;
    const std::int64_t per_record = (m - 4) / (s + (issparse ? 12 : 4));
    const std::int64_t maxwrt = std::max<std::int64_t>(1, std::min(count, per_record));
    std::int64_t nrec = issparse ? ha_v3_block::sparse_nrec(count, maxwrt) : ha_v3_block::full_nrec(count, maxwrt);
    const std::string_view caller = issparse ? nm.write_sparse : nm.write_full;
    char_record rec(issparse);
    std::int64_t total = 0, ordinal = 0;
    visit([&](const char* p, std::int32_t len, bool run) {
        ++ordinal;
        if (issparse && len == 0) return;
        rec.add(ordinal, p, len);
        if (rec.size() == maxwrt) {
            rec.emit(unit, nrec, total + 1, caller,
                     issparse ? (run ? st.wsparse_run : st.wsparse_elem) : (run ? st.wfull_run : st.wfull_elem));
            --nrec;
            total += maxwrt;
        }
    });
    if (count == 0 || rec.size() > 0) {
        const std::int64_t n = rec.size();
        rec.emit(unit, nrec, total + 1, caller, issparse ? st.wsparse_last : st.wfull_last);
        --nrec;
        total += n;
    }
    if (total != count) internal_stop(caller, msg_total);
    if (nrec != 0) internal_stop(caller, msg_nrec);
}

// ---- reading --------------------------------------------------------------------------------

// One character record as read: positions (slots 1..n) and where each string lies in the payload.
struct char_block_record {
    std::vector<std::byte> payload;
    std::vector<std::int64_t> pos;
    std::vector<std::size_t> at;
    std::vector<std::int32_t> len;
    std::int64_t nrec = 0;
    std::int64_t n = 0;
    const char* chars(std::int64_t k) const {
        return reinterpret_cast<const char*>(payload.data() + at[static_cast<std::size_t>(k - 1)]);
    }
    std::int32_t length(std::int64_t k) const { return len[static_cast<std::size_t>(k - 1)]; }
};

// Reads and checks one record: at most slots strings, each at most max_len characters, the
// payload used exactly.
void read_char_record(std::int32_t unit, char_block_record& r, bool sparse, std::int64_t max_len,
                      std::int64_t slots, std::string_view caller, std::int32_t line) {
    read_block_record(unit, r.payload, caller, line, r.nrec, r.n);
    if (r.n < 0 || r.n > slots) block_fault(caller, line, msg_too_many);
    const std::size_t n = static_cast<std::size_t>(r.n);
    const std::size_t size = r.payload.size();
    std::size_t at = ha_v3_block::fields_bytes;
    auto need = [&](std::size_t k) {
        if (k > size - at) block_fault(caller, line, ha_records::length_mismatch);
    };
    r.pos.assign(n + 1, 0);
    if (sparse) {
        need(n * 8);
        if (n > 0) std::memcpy(r.pos.data() + 1, r.payload.data() + at, n * 8);
        at += n * 8;
    }
    r.at.resize(n);
    r.len.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        std::int32_t len;
        need(4);
        std::memcpy(&len, r.payload.data() + at, 4);
        at += 4;
        if (len < 0 || len > max_len) block_fault(caller, line, msg_long_string);
        need(static_cast<std::size_t>(len));
        r.at[k] = at;
        r.len[k] = len;
        at += static_cast<std::size_t>(len);
    }
    if (at != size) block_fault(caller, line, ha_records::length_mismatch);
}

std::int64_t slot_count(std::int64_t bytes, std::int64_t max_len) { return bytes / std::max<std::int64_t>(max_len, 1); }

// Full block. visit(f) calls f(handle, in_run) for every destination string in order;
// put(handle, chars, length) stores one.
template <class Visit, class Put>
void read_char_full(std::int32_t unit, Visit&& visit, Put&& put, std::int64_t max_len, std::int64_t slots,
                    const char_names& nm, const char_sites& st) {
    char_block_record r;
    bool have = false;
    std::int64_t used = 0;
    visit([&](std::int64_t handle, bool run) {
        if (!have || used == r.n) {
            const std::int32_t line = run ? st.rfull_run : st.rfull_elem;
            if (have && r.nrec == 1) block_fault(nm.read_full, line, msg_short_block);
            read_char_record(unit, r, false, max_len, slots, nm.read_full, line);
            have = true;
            if (r.n == 0) block_fault(nm.read_full, line, msg_short_block);
            used = 0;
        }
        ++used;
        put(handle, r.chars(used), r.length(used));
    });
    // The block must end where the array does: its last record, used up.
    if (!have || r.nrec != 1 || used != r.n) block_fault(nm.read_full, st.rfull_run, msg_long_block);
}

// Sparse block: stored strings at their ordinals, blank(handle) everywhere else.
template <class Visit, class Put, class Blank>
void read_char_sparse(std::int32_t unit, Visit&& visit, Put&& put, Blank&& blank, std::int64_t max_len,
                      std::int64_t slots, std::int64_t nstr, const char_names& nm, const char_sites& st) {
    char_block_record r;
    bool do_read = true, have = false;
    std::int64_t pending = 0, ordinal = 0, last_pos = 0;
    visit([&](std::int64_t handle, bool run) {
        ++ordinal;
        if (do_read) {
            const std::int32_t line = run ? st.rsparse_run : st.rsparse_elem;
            read_char_record(unit, r, true, max_len, slots, nm.read_sparse, line);
            have = true;
            for (std::int64_t k = 1; k <= r.n; ++k) {
                if (r.pos[static_cast<std::size_t>(k)] <= last_pos) block_fault(nm.read_sparse, line, msg_pos_order);
                last_pos = r.pos[static_cast<std::size_t>(k)];
            }
            if (r.n > 0 && last_pos > nstr) block_fault(nm.read_sparse, line, msg_pos_range);
            pending = r.n > 0 ? 1 : 0;
            do_read = false;
        }
        if (pending > 0 && r.pos[static_cast<std::size_t>(pending)] == ordinal) {
            put(handle, r.chars(pending), r.length(pending));
            if (pending < r.n) ++pending;
            else if (r.nrec > 1) do_read = true;  // pending stays until the next record is read
            else pending = 0;
        } else {
            blank(handle);
        }
    });
    if (!have) return;
    if (pending != 0) block_fault(nm.read_sparse_end, st.rsparse_run, msg_not_all_used);
    if (r.nrec != 1 || do_read) block_fault(nm.read_sparse_end, st.rsparse_run, msg_long_block);
}

// Elements of a view of str values, in runs or one by one: f(element, in_run).
template <class F>
void walk_elements(indexing_types::indexer& ix, F&& f) {
    walk(ix, [&](std::int64_t first, std::int64_t cnt, bool run) {
        for (std::int64_t k = 0; k < cnt; ++k) f(first + k, run);
    });
}

}  // namespace

// ---- fixed-length strings -------------------------------------------------------------------

namespace har_data_write_c_c {

void write_header_c_c(std::int32_t unitnr, ha_view<const char> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse) {
    const std::int64_t s = index.ndim >= 1 ? index.inds(1).dim_size : 0;
    const std::string_view caller = issparse ? c_names.write_sparse : c_names.write_full;
    auto visit = [&](auto&& f) {
        visit_fixed_strings(array, index, s, caller, [&](const char* p, std::int32_t len) { f(p, len, false); });
    };
    write_char_block(unitnr, visit, strings_of(index), s, fixed_capacity, issparse, nnon_zero, c_names, c_sites);
    indexing_types::indexer_restart(&index);
}

void read_header_c_c(std::int32_t unitnr, ha_view<char> array, indexing_types::indexer& index, bool issparse,
                     std::int32_t max_len) {
    const std::string_view caller = issparse ? c_names.read_sparse : c_names.read_full;
    if (index.ndim < 1 || walk_size(index) == 0) {
        read_empty_block(unitnr, caller, issparse ? c_sites.rsparse_run : c_sites.rfull_run);
        indexing_types::indexer_restart(&index);
        return;
    }
    const std::int64_t t = index.dims(1);
    auto visit = [&](auto&& f) { walk_strings(index, [&](std::int64_t first) { f(first, false); }); };
    // The string takes t characters: a shorter stored string is padded with blanks, a longer one cut.
    auto put = [&](std::int64_t first, const char* p, std::int32_t len) {
        check_span(ha_view<const char>(array), first, t, caller);
        const std::int64_t m = std::max<std::int64_t>(0, std::min<std::int64_t>(len, t));
        if (array.stride == 1) {
            char* out = &array(first);
            if (m > 0) std::memcpy(out, p, static_cast<std::size_t>(m));
            std::memset(out + m, ' ', static_cast<std::size_t>(t - m));
            return;
        }
        for (std::int64_t k = 0; k < t; ++k) array(first + k) = k < m ? p[k] : ' ';
    };
    static const char none = ' ';
    auto blank = [&](std::int64_t first) { put(first, &none, 0); };
    if (issparse)
        read_char_sparse(unitnr, visit, put, blank, max_len, slot_count(slot_bytes, max_len), strings_of(index),
                         c_names, c_sites);
    else
        read_char_full(unitnr, visit, put, max_len, slot_count(full_fixed_slot_bytes, max_len), c_names, c_sites);
    indexing_types::indexer_restart(&index);
}

void copy_header_c_c(HA_COPY_PARAMS, ha_view<const char> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<char> outarray) {
    copy_header<kind_c, kind_c>(copy_args{acdim, copystyle, nssmap, ssdecn, ssmp, ssmpst, ssios, numtousearray,
                                          dimarray, stposarray, dimoutarray, sizeoutarray, stposoutarray},
                                array, outarray);
}

void compute_sparsity_c(ha_view<const char> array, indexing_types::indexer& index, std::int64_t& nnon_zero) {
    nnon_zero = 0;
    if (index.ndim >= 1) {
        const std::int64_t s = index.inds(1).dim_size;
        // Only whether a string is blank counts: one that starts with a character is not, and
        // then nothing more of it is looked at.
        auto nonblank = [](const char* p, std::int64_t n) { return p[0] != ' ' ? 1 : stored_length(p, n); };
        visit_fixed_strings(
            array, index, s, "compute_sparsity_c",
            [&](const char*, std::int32_t len) {
                if (len > 0) ++nnon_zero;
            },
            nonblank);
    }
    indexing_types::indexer_restart(&index);
}

}  // namespace har_data_write_c_c

// ---- variable-length strings ----------------------------------------------------------------

namespace har_data_write_s_c {

void write_header_s_c(std::int32_t unitnr, ha_view<const str> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse, std::int32_t max_len) {
    const std::int64_t m = record_capacity("mmrlch");
    const std::string_view caller = issparse ? s_names.write_sparse : s_names.write_full;
    auto visit = [&](auto&& f) {
        walk(index, [&](std::int64_t first, std::int64_t cnt, bool run) {
            check_span(array, first, cnt, caller);
            for (std::int64_t k = 0; k < cnt; ++k) {
                const str& v = array(first + k);
                // A longer string would make a block that no reader takes.
                if (m_str::ilen(v) > max_len) internal_stop(caller, msg_long_string);
                f(v.chars().data(), m_str::ilen(v), run);
            }
        });
    };
    write_char_block(unitnr, visit, walk_size(index), max_len, m, issparse, nnon_zero, s_names, s_sites);
    indexing_types::indexer_restart(&index);
}

void read_header_c_s(std::int32_t unitnr, ha_view<str> array, indexing_types::indexer& index, bool issparse,
                     std::int32_t max_len) {
    const std::string_view caller = issparse ? s_names.read_sparse : s_names.read_full;
    if (index.at_end || walk_size(index) == 0) {
        read_empty_block(unitnr, caller, issparse ? s_sites.rsparse_run : s_sites.rfull_run);
        return;
    }
    auto visit = [&](auto&& f) { walk_elements(index, f); };
    auto put = [&](std::int64_t k, const char* p, std::int32_t len) {
        check_span(ha_view<const str>(array), k, 1, caller);
        array(k) = str(std::string_view(p, static_cast<std::size_t>(len)));
    };
    auto blank = [&](std::int64_t k) { put(k, "", 0); };
    if (issparse)
        read_char_sparse(unitnr, visit, put, blank, max_len, slot_count(slot_bytes, max_len), walk_size(index),
                         s_names, s_sites);
    else
        read_char_full(unitnr, visit, put, max_len, slot_count(slot_bytes, max_len), s_names, s_sites);
    indexing_types::indexer_restart(&index);
}

void copy_header_s_s(HA_COPY_PARAMS, ha_view<const str> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<str> outarray) {
    copy_header<kind_s, kind_s>(copy_args{acdim, copystyle, nssmap, ssdecn, ssmp, ssmpst, ssios, numtousearray,
                                          dimarray, stposarray, dimoutarray, sizeoutarray, stposoutarray},
                                array, outarray);
}

void compute_sparsity_s(ha_view<const str> array, indexing_types::indexer& index, std::int64_t& nnon_zero,
                        std::int32_t& max_len) {
    nnon_zero = 0;
    max_len = 0;
    walk(index, [&](std::int64_t first, std::int64_t cnt, bool) {
        check_span(array, first, cnt, "compute_sparsity_s");
        for (std::int64_t k = 0; k < cnt; ++k) {
            const std::int32_t len = m_str::ilen(array(first + k));
            if (len > 0) {
                ++nnon_zero;
                max_len = std::max(max_len, len);
            }
        }
    });
    indexing_types::indexer_restart(&index);
}

}  // namespace har_data_write_s_c
