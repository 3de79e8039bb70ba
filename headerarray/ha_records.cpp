// Header-array records: framing and the header records of both layouts.
#include "headerarray/ha_records.hpp"

#include <algorithm>

#include "headerarray/ha_record_checks.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_text.hpp"

namespace ha_records {

using read_write_error_handler::check_read;
using read_write_error_handler::check_write;
using read_write_error_handler::report_record_fault;

// ---- payloads -------------------------------------------------------------------------------

void payload_writer::put_text(std::string_view s, std::size_t width) {
    // The field takes exactly width bytes whatever the text: "AB" in a width of 4 becomes "AB" and
    // two blanks, and a longer text loses its end.
    std::size_t n = std::min(s.size(), width);
    put_bytes(s.data(), n);
    put_blanks(width - n);
}

std::string payload_reader::get_text(std::size_t width) {
    // The length check has to come before the string is built from the raw bytes. Padding blanks
    // stay in the result, so callers get the text at its full width.
    need(width);
    std::string s(reinterpret_cast<const char*>(p_.data() + at_), width);
    at_ += width;
    return s;
}

void payload_reader::fault(std::string_view errmes) const { report_record_fault(caller_, line_, errmes); }

namespace {

// Sizes of a header on file: none negative, and their product an 8-byte integer, as every
// count made from them is.
void check_sizes(payload_reader& r, const std::vector<std::int32_t>& dims) {
    // Each size is checked before it is multiplied, so the product never sees a negative factor.
    // Two sizes of 2147483647 still fit (about 4.6e18); a third one overflows and ends in the
    // fault.
    std::int64_t total = 1;
    for (std::int32_t d : dims) {
        r.check_count(d, 0, INT32_MAX);
        if (__builtin_mul_overflow(total, static_cast<std::int64_t>(d), &total)) r.fault(count_out_of_range);
    }
}

}  // namespace

// ---- framing --------------------------------------------------------------------------------

void write_record(std::int32_t unit, std::span<const std::byte> payload, std::string_view caller,
                  std::int32_t line) {
    write_record_parts(unit, std::span<const std::span<const std::byte>>(&payload, 1), caller, line);
}

void write_record_parts(std::int32_t unit, std::span<const std::span<const std::byte>> payload,
                        std::string_view caller, std::int32_t line) {
    constexpr std::size_t max_parts = 8;
    std::size_t total = 0;
    for (const auto& p : payload) total += p.size();
    // The 8 bytes taken off are the two length fields, so the framed record as a whole stays
    // within INT32_MAX. The limit on the number of parts keeps the loop below inside the parts
    // array.
    if (total > static_cast<std::size_t>(INT32_MAX) - 8 || payload.size() > max_parts)
        report_record_fault(caller, line, "E-Error in write", false);
    const std::int32_t len = static_cast<std::int32_t>(total);
    // The same four bytes of len frame the payload on both sides, so a payload of 4 bytes takes 12
    // on file. mark only points at len, which must therefore live until the write is done.
    const std::span<const std::byte> mark(reinterpret_cast<const std::byte*>(&len), sizeof len);
    std::span<const std::byte> parts[max_parts + 2];
    std::size_t k = 0;
    parts[k++] = mark;
    for (const auto& p : payload) parts[k++] = p;
    parts[k++] = mark;
    std::string msg;
    check_write(caller, line, vtio::stream_write_parts(unit, 0, std::span<const std::span<const std::byte>>(parts, k), msg));
}

// First half of a record read: takes the leading length and up to head.size() bytes. The trailing
// length is still unread on return, so finish_record has to follow, with the got bytes as head and
// room for the other len - got bytes as rest.
std::int32_t begin_record(std::int32_t unit, std::span<std::byte> head, std::size_t& got, std::string_view caller,
                          std::int32_t line) {
    std::string msg;
    // Taken before the length is read, because that read moves the unit on and the size test below
    // counts from the start of the record.
    std::int64_t pos = vtio::stream_position(unit);
    std::int32_t len = 0;
    int ios = vtio::stream_read(unit, 0, &len, sizeof len, msg);
    // Passing len twice and no blanks leaves only the read status to be tested, since there is no
    // second length yet to compare.
    check_read(caller, line, ios, len, len, "");
    if (len < 0) report_record_fault(caller, line, length_mismatch);
    // A length beyond the end of the file is a cut record, found before anything is sized from it.
    std::int64_t size = vtio::file_size(unit);
    // Positions count from 1, so a record at 1 with a length of 4 ends at byte 12 and just fits a
    // file of 12 bytes. The sum is made in 8 bytes because len may be near INT32_MAX. A negative
    // file size skips the test.
    if (size >= 0 && pos + 8 + static_cast<std::int64_t>(len) - 1 > size)
        check_read(caller, line, vtio::st_eof, len, len, "");
    got = std::min(head.size(), static_cast<std::size_t>(len));
    if (got > 0) {
        ios = vtio::stream_read(unit, 0, head.data(), got, msg);
        if (ios != 0) check_read(caller, line, ios, len, len, "");
    }
    return len;
}

void finish_record(std::int32_t unit, std::int32_t len, std::span<const std::byte> head, std::span<std::byte> rest,
                   std::size_t blank_width, std::string_view caller, std::int32_t line) {
    std::string msg;
    // head and rest together must cover the payload exactly; otherwise the next four bytes read
    // would not be the trailing length.
    if (head.size() + rest.size() != static_cast<std::size_t>(len)) report_record_fault(caller, line, length_mismatch);
    std::int32_t len1 = len;
    int ios = rest.empty() ? 0 : vtio::stream_read(unit, 0, rest.data(), rest.size(), msg);
    // Read only when the rest came in whole, so that the status checked below is that of the first
    // failure.
    if (ios == 0) ios = vtio::stream_read(unit, 0, &len1, sizeof len1, msg);
    // The blank field may reach from the head into the rest.
    char blanks[16];
    // Bounded by the record as well as by the buffer, so a short record is never indexed past its
    // end. With a blank width of 8 and a head of 4 bytes, blanks 0 to 3 come from head and 4 to 7
    // from the start of rest.
    const std::size_t nb = std::min({blank_width, sizeof blanks, static_cast<std::size_t>(len)});
    for (std::size_t i = 0; i < nb; ++i)
        blanks[i] = static_cast<char>(i < head.size() ? head[i] : rest[i - head.size()]);
    check_read(caller, line, ios, len, len1, std::string_view(blanks, nb));
    // A record too short for its blank field: its reader would have met the trailing length.
    if (static_cast<std::size_t>(len) < blank_width) report_record_fault(caller, line, length_mismatch);
}

void read_record(std::int32_t unit, std::vector<std::byte>& payload, std::size_t blank_width,
                 std::string_view caller, std::int32_t line) {
    std::size_t got = 0;
    const std::int32_t len = begin_record(unit, {}, got, caller, line);
    // Sized only now, after begin_record has held the length against the file size, so a damaged
    // length does not lead to a huge allocation where that size is known.
    payload.resize(static_cast<std::size_t>(len));
    finish_record(unit, len, {}, payload, blank_width, caller, line);
}

int read_length_at(std::int32_t unit, std::int64_t pos, std::int32_t& len) {
    std::string msg;
    return vtio::stream_peek(unit, pos, &len, sizeof len, msg);
}

// Checks the framing of a whole record while reading only its first head.size() bytes; the middle
// is jumped over. The record must be at least as long as head, and only the part of the blank
// field that lies in head is tested.
std::int32_t read_record_head(std::int32_t unit, std::int64_t pos, std::span<std::byte> head,
                              std::size_t blank_width, std::string_view caller, std::int32_t line) {
    std::string msg;
    std::int32_t len = 0;
    int ios = vtio::stream_read(unit, pos, &len, sizeof len, msg);
    check_read(caller, line, ios, len, len, "");
    if (len < 0 || static_cast<std::size_t>(len) < head.size()) report_record_fault(caller, line, length_mismatch);
    if (!head.empty()) ios = vtio::stream_read(unit, 0, head.data(), head.size(), msg);
    std::int32_t len1 = len;
    // For pos 1 and a length of 20 the payload is at 5 to 24 and the trailing length at 25. This
    // is why pos must be a real position here, not the 0 that means reading on from the current
    // one.
    if (ios == 0) ios = vtio::stream_read(unit, pos + 4 + len, &len1, sizeof len1, msg);
    std::string_view blanks(reinterpret_cast<const char*>(head.data()), std::min(blank_width, head.size()));
    check_read(caller, line, ios, len, len1, blanks);
    return len;
}

// nbytes must be at least 8: peek takes four bytes at offset 4 of what it read as the length of
// the next record.
tail_peeker::tail_peeker(std::int32_t unit, std::size_t nbytes) : unit_(unit), n_(nbytes) {}

namespace {
constexpr std::size_t peek_batch_most = 256;
constexpr std::size_t peek_history = 1024;  // lengths looked at for a cycle
constexpr std::size_t peek_reach = 96;      // bytes read at each position: a bounds record and its neighbours' lengths
}  // namespace

// Returns how many of the latest lengths form the repeating pattern. Latest first, 40, 12, 40, 12
// has a border of 2 at its fourth entry, so the cycle is 4 - 2 = 2. It gives 0 only for an empty
// history, which peek must rule out because it divides by the result.
std::size_t tail_peeker::cycle() {
    const std::size_t n = std::min(lens_.size(), peek_history);
    back_.assign(lens_.rbegin(), lens_.rbegin() + static_cast<std::ptrdiff_t>(n));
    // border_[i]: the longest proper prefix of back_[0..i] that is also its suffix. A prefix of
    // m lengths repeats with the cycle m - border_[m - 1]; the longest prefix that holds two
    // whole cycles gives the one taken.
    border_.assign(n, 0);
    std::size_t best = 0;
    for (std::size_t i = 1; i < n; ++i) {
        std::size_t b = border_[i - 1];
        while (b > 0 && back_[i] != back_[b]) b = border_[b - 1];
        if (back_[i] == back_[b]) ++b;
        border_[i] = b;
        const std::size_t m = i + 1, c = m - b;
        // Later and longer prefixes overwrite earlier ones, so the cycle kept is the one backed by
        // the most history.
        if (2 * c <= m) best = c;
    }
    // With no cycle seen twice, the last two lengths are taken as the pattern, or the single one
    // there is.
    return best > 0 ? best : std::min<std::size_t>(n, 2);
}

// Gives the n_ bytes at pos, normally the trailing length of one record and the leading length of
// the next. It answers from the bytes of the last batch when it can, and otherwise reads a new
// batch at pos and at the guessed ends of later records. A wrong guess costs reads but never gives
// wrong bytes, since a buffer is used only where its position fits pos.
int tail_peeker::peek(std::int64_t pos, std::byte* out) {
    std::string msg;
    const auto n = static_cast<std::int64_t>(n_);
    const std::byte* got = nullptr;
    // next_ counts the batch positions already reached, so the one in use is next_ - 1, and 0
    // means that no batch is held.
    if (next_ > 0 && next_ <= have_) {
        // Within what was read at the batch's position in use, or at its next one.
        const std::int64_t at = pos_[next_ - 1];
        if (pos >= at && pos + n <= at + static_cast<std::int64_t>(w_))
            got = bytes_.data() + (next_ - 1) * w_ + static_cast<std::size_t>(pos - at);
        else if (next_ < have_ && pos_[next_] == pos)
            got = bytes_.data() + next_++ * w_;
    }
    if (got == nullptr) {
        // Unused positions left over mean the guess failed. A batch used to its end doubles the
        // next one, up to peek_batch_most.
        if (next_ < have_) batch_ = 2;  // guessed wrong: start small again
        else if (have_ > 0) batch_ = std::min(peek_batch_most, batch_ * 2);
        // This position, then those of the records that follow if their lengths go on in the
        // cycle the latest ones show; ends that fall within the bytes read at a position before
        // need none of their own.
        const std::int64_t size = vtio::file_size(unit_);
        // Near the end of the file the wider window would run past it, so only the bytes asked for
        // are read there.
        w_ = pos + static_cast<std::int64_t>(peek_reach) - 1 <= size ? std::max(n_, peek_reach) : n_;
        const auto w = static_cast<std::int64_t>(w_);
        pos_.assign(1, pos);
        if (!lens_.empty()) {
            const std::size_t c = cycle(), nl = lens_.size();
            std::int64_t q = pos;
            // The second limit ends the walk when records are so short that many ends fall in one
            // window and add no position; with a reach of 96 it allows 13 steps for each position
            // of the batch.
            for (std::size_t j = 1; pos_.size() < batch_ && j <= batch_ * (1 + peek_reach / 8); ++j) {
                // Starts at the oldest length of the cycle, which is the one due next. After 12,
                // 40, 12, 40 with a cycle of 2, the guesses go 12, 40, 12 and so on.
                const std::int32_t len = lens_[nl - c + (j - 1) % c];
                // From one trailing length to the next lie two length fields and the payload: from
                // 100, a record of 12 bytes leads to 120.
                q += 8 + static_cast<std::int64_t>(len);
                if (len < 0 || q + w - 1 > size) break;
                // With a window of 96 bytes at 100 and n of 8, an end at 188 is still covered (188
                // + 8 = 196), while one at 236 needs a read of its own.
                if (q + n > pos_.back() + w) pos_.push_back(q);
            }
        }
        bytes_.resize(pos_.size() * w_);
        reads_ += static_cast<std::int64_t>(pos_.size());
        have_ = vtio::stream_peek_many(unit_, pos_, w_, bytes_.data(), msg);
        next_ = have_ > 0 ? 1 : 0;
        // Not even the first position could be read in the batch, so a plain peek is made and its
        // status goes to the caller. The length history stays as it was.
        if (have_ == 0) {
            ++reads_;
            return vtio::stream_peek(unit_, pos, out, n_, msg);
        }
        got = bytes_.data();
    }
    std::memcpy(out, got, n_);
    std::int32_t len = 0;
    std::memcpy(&len, out + 4, 4);
    // Trimmed only at twice the size needed, so the erase runs once in many calls rather than at
    // every one.
    if (lens_.size() >= 2 * peek_history) lens_.erase(lens_.begin(), lens_.end() - static_cast<std::ptrdiff_t>(peek_history));
    lens_.push_back(len);
    // The bytes may have come from memory, or the batch may have left the unit elsewhere. This
    // read of no bytes puts the unit right behind the peeked bytes, where the caller's next read
    // goes on.
    return vtio::stream_read(unit_, pos + n, nullptr, 0, msg);
}

// ---- header names ---------------------------------------------------------------------------

std::string long_name_code(std::int64_t n) {
    // After the X come three base-100 digits of n, each raised by 128: 12345 gives 1, 23 and 45,
    // stored as 129, 151 and 173. For n from 0 up these bytes lie outside ASCII, and the codes
    // repeat after 1000000.
    std::string code(4, 'X');
    code[1] = static_cast<char>(static_cast<unsigned char>(128 + (n / 10000) % 100));
    code[2] = static_cast<char>(static_cast<unsigned char>(128 + (n / 100) % 100));
    code[3] = static_cast<char>(static_cast<unsigned char>(128 + n % 100));
    return code;
}

void write_name_record(std::int32_t unit, std::string_view name, std::string_view caller, std::int32_t line) {
    // A longer name must have been replaced by its code before it gets here.
    if (vt::len_trim(name) > header_name_width) report_record_fault(caller, line, "E-Header name longer than 4 characters", false);
    // Unlike the other header records this one has no leading blanks, so its payload is the padded
    // name alone.
    payload_writer w;
    w.put_text(name, header_name_width);
    write_record(unit, w.bytes(), caller, line);
}

bool read_name_record(std::int32_t unit, std::string& name, std::string_view caller, std::int32_t line) {
    std::string msg;
    std::int64_t pos = vtio::stream_position(unit);
    std::int32_t len = 0;
    int ios = read_length_at(unit, pos, len);
    check_read(caller, line, ios, len, len, "");
    // Another length means this is no name record. That is an answer for the caller rather than a
    // fault, and name is left untouched.
    if (len != name_record_len) return false;
    // Holds the name and the trailing length behind it, so one read takes the remainder of the
    // record.
    char buf[header_name_width + sizeof(std::int32_t)];
    ios = vtio::stream_read(unit, 0, buf, sizeof buf, msg);
    std::int32_t len1 = len;
    if (ios == 0) std::memcpy(&len1, buf + header_name_width, sizeof len1);
    check_read(caller, line, ios, len, len1, "");
    name.assign(buf, header_name_width);
    return true;
}

// ---- version-1 header records ---------------------------------------------------------------

void write_v1_meta_record(std::int32_t unit, const v1_meta_record& rec, std::string_view caller,
                          std::int32_t line) {
    payload_writer w;
    // These blanks answer to the blank width of 4 that read_v1_meta_record demands; the order of
    // the fields must match that reader too.
    w.put_blanks(4);
    w.put_text(rec.type_code, type_code_width);
    w.put_text(rec.storage, storage_width);
    w.put_text(rec.long_name, long_name_width);
    w.put_i32(static_cast<std::int32_t>(rec.dims.size()));
    w.put_array(rec.dims.data(), rec.dims.size());
    write_record(unit, w.bytes(), caller, line);
}

void read_v1_meta_record(std::int32_t unit, v1_meta_record& rec, std::string_view caller, std::int32_t line) {
    std::vector<std::byte> payload;
    read_record(unit, payload, 4, caller, line);
    payload_reader r(payload, caller, line);
    r.skip(4);
    rec.type_code = r.get_text(type_code_width);
    rec.storage = r.get_text(storage_width);
    rec.long_name = r.get_text(long_name_width);
    std::int32_t k = r.get_i32();
    // The count comes from the file, so it is held to its range before dims is sized from it.
    r.check_count(k, 0, max_v1_dims);
    rec.dims.resize(static_cast<std::size_t>(k));
    r.get_array(rec.dims.data(), rec.dims.size());
    r.expect_end();
    check_sizes(r, rec.dims);
}

void write_v3_marker_record(std::int32_t unit, std::string_view caller, std::int32_t line) {
    // The empty list of sizes is written as a count of 0, so the marker keeps the form of an
    // ordinary version-1 record.
    v1_meta_record rec{std::string(marker_type), std::string(marker_storage), std::string(marker_text), {}};
    write_v1_meta_record(unit, rec, caller, line);
}

void write_se_record(std::int32_t unit, const se_record& rec, std::string_view caller, std::int32_t line) {
    // One count, taken from set_names, rules three fields: the set names, the statuses with one
    // character each, and the addresses. Statuses are cut or padded to it, and missing addresses
    // are written as 0.
    const std::size_t d = rec.set_names.size();
    payload_writer w;
    w.put_blanks(4);
    w.put_i32(rec.nunique);
    w.put_logical(rec.dims_known);
    w.put_i32(static_cast<std::int32_t>(d));
    w.put_text(rec.coeff_name, se_name_width);
    w.put_logical(rec.sets_known);
    for (const std::string& s : rec.set_names) w.put_text(s, se_name_width);
    w.put_text(rec.statuses, d);
    for (std::size_t i = 0; i < d; ++i) w.put_i32(i < rec.el_addresses.size() ? rec.el_addresses[i] : 0);
    w.put_i32(static_cast<std::int32_t>(rec.el_names.size()));
    for (const std::string& s : rec.el_names) w.put_text(s, se_name_width);
    write_record(unit, w.bytes(), caller, line);
}

void read_se_record(std::int32_t unit, se_record& rec, std::string_view caller, std::int32_t line) {
    std::vector<std::byte> payload;
    read_record(unit, payload, 4, caller, line);
    payload_reader r(payload, caller, line);
    r.skip(4);
    rec.nunique = r.get_i32();
    rec.dims_known = r.get_logical();
    std::int32_t d = r.get_i32();
    r.check_count(d, 0, max_v1_dims);
    rec.coeff_name = r.get_text(se_name_width);
    rec.sets_known = r.get_logical();
    rec.set_names.resize(static_cast<std::size_t>(d));
    for (std::string& s : rec.set_names) s = r.get_text(se_name_width);
    rec.statuses = r.get_text(static_cast<std::size_t>(d));
    rec.el_addresses.resize(static_cast<std::size_t>(d));
    r.get_array(rec.el_addresses.data(), rec.el_addresses.size());
    std::int32_t e = r.get_i32();
    // At most one element name per dimension is accepted, although the names have a count of their
    // own.
    r.check_count(e, 0, d);
    rec.el_names.resize(static_cast<std::size_t>(e));
    for (std::string& s : rec.el_names) s = r.get_text(se_name_width);
    r.expect_end();
    // The values are tested only after the layout has proved right, so a record of the wrong
    // length is reported as such first.
    r.check_count(rec.nunique, 0, d);
    for (std::int32_t a : rec.el_addresses) r.check_count(a, 0, INT32_MAX);
}

// ---- version-3 sub-header records -----------------------------------------------------------

void write_subheader_name_record(std::int32_t unit, std::string_view name, std::string_view caller,
                                 std::int32_t line) {
    payload_writer w;
    w.put_blanks(4);
    w.put_text(name, header_name_width);
    write_record(unit, w.bytes(), caller, line);
}

std::string read_subheader_name_record(std::int32_t unit, std::string_view caller, std::int32_t line) {
    std::vector<std::byte> payload;
    read_record(unit, payload, 4, caller, line);
    payload_reader r(payload, caller, line);
    r.skip(4);
    std::string name = r.get_text(header_name_width);
    r.expect_end();
    return name;
}

void write_end_record(std::int32_t unit, std::string_view caller, std::int32_t line) {
    // The end is an ordinary sub-header name record with a reserved name, so a reader has to
    // compare the name it gets with end_name.
    write_subheader_name_record(unit, end_name, caller, line);
}

void write_subheader_meta_record(std::int32_t unit, const subheader_meta_record& rec,
                                 std::string_view caller, std::int32_t line) {
    const auto n = static_cast<std::int32_t>(rec.dims.size());
    payload_writer w;
    w.put_blanks(8);
    w.put_char(rec.kind);
    w.put_char(rec.transfer);
    w.put_text(rec.storage, storage_width);
    w.put_text(rec.role, role_width);
    // For kind 'c' the character length goes in front as one more size: a clen of 12 with dims 3
    // and 5 is written as 3, 12, 3, 5, where another kind writes 2, 3, 5.
    if (rec.kind == 'c') {
        w.put_i32(n + 1);
        w.put_i32(rec.clen);
    } else {
        w.put_i32(n);
    }
    w.put_array(rec.dims.data(), rec.dims.size());
    write_record(unit, w.bytes(), caller, line);
}

void read_subheader_meta_record(std::int32_t unit, subheader_meta_record& rec, std::string_view caller,
                                std::int32_t line) {
    std::vector<std::byte> payload;
    read_record(unit, payload, 8, caller, line);
    payload_reader r(payload, caller, line);
    r.skip(8);
    rec.kind = r.get_char();
    rec.transfer = r.get_char();
    rec.storage = r.get_text(storage_width);
    rec.role = r.get_text(role_width);
    std::int32_t n = r.get_i32();
    rec.clen = 0;
    if (rec.kind == 'c') {
        // The lower limit of 1 makes sure the character length is there and keeps n from going
        // below 0 in the next step.
        r.check_count(n, 1, max_v3_dims + 1);
        --n;
        rec.clen = r.get_i32();
        r.check_count(rec.clen, 0, INT32_MAX);
    } else {
        r.check_count(n, 0, max_v3_dims);
    }
    rec.dims.resize(static_cast<std::size_t>(n));
    r.get_array(rec.dims.data(), rec.dims.size());
    r.expect_end();
    check_sizes(r, rec.dims);
}

void write_friends_record(std::int32_t unit, std::span<const std::string> friends, std::string_view caller,
                          std::int32_t line) {
    payload_writer w;
    w.put_blanks(8);
    w.put_i32(static_cast<std::int32_t>(friends.size()));
    for (const std::string& f : friends) w.put_text(f, header_name_width);
    write_record(unit, w.bytes(), caller, line);
}

void read_friends_record(std::int32_t unit, std::vector<std::string>& friends, std::string_view caller,
                         std::int32_t line) {
    std::vector<std::byte> payload;
    read_record(unit, payload, 8, caller, line);
    payload_reader r(payload, caller, line);
    r.skip(8);
    std::int32_t m = r.get_i32();
    // No more names than the remaining bytes can hold: 12 bytes allow 3 names of 4 characters.
    // This bounds the resize, and expect_end then refuses a count that is too small.
    r.check_count(m, 0, static_cast<std::int64_t>(r.remaining() / header_name_width));
    friends.resize(static_cast<std::size_t>(m));
    for (std::string& f : friends) f = r.get_text(header_name_width);
    r.expect_end();
}

}  // namespace ha_records
