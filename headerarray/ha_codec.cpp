// Shared pieces of the data-block codec family: capacities, stops, record transfer, copy plans.
#include "headerarray/ha_codec.hpp"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>

#include "headerarray/ha_record_checks.hpp"
#include "headerarray/ha_records.hpp"
#include "headerarray/ha_slices.hpp"
#include "platform/record_io.hpp"
#include "platform/edit_format.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_text.hpp"

namespace ha_codec {

std::int64_t record_capacity(std::string_view key) {
    std::int32_t m = 0;
    std::string errmes(120, ' ');
    vtbnf1(key, m, errmes);
    return m;
}

// Multiplies the extents of dimensions 1 to ndim, so 3 by 4 gives 12. No dimensions give 1 (a
// single element), and one zero extent makes the whole product 0.
std::int64_t walk_size(const indexing_types::indexer& ix) {
    std::int64_t n = 1;
    for (std::int32_t d = 1; d <= ix.ndim; ++d) n *= ix.inds(d).dim_size;
    return n;
}

void internal_stop(std::string_view caller, std::string_view errmes) {
    termination::error_stop(caller, errmes, termination::prog_err_id);
    std::exit(termination::exit_internal);  // not reached: class 15300 ends the run
}

void block_fault(std::string_view caller, std::int32_t line, std::string_view errmes) {
    read_write_error_handler::report_record_fault(caller, line, errmes);
}

void int_range_stop(std::string_view caller, std::int64_t position, double value) {
    // One digit before the point and 16 after it make 17 significant digits, enough to tell the
    // double apart from its neighbours in the message.
    const std::string v(vt::trim(vtfmt::format_real(value, "1PE24.16E3")));
    const std::string errmes = "E-Value " + v + " at position " + std::to_string(position) + " of header " +
                               read_write_error_handler::headname.chars() + " does not fit a 4-byte integer";
    termination::error_stop(caller, errmes, termination::user_err_id);
    std::exit(termination::exit_error);  // not reached
}

void view_overrun(std::string_view caller, std::int64_t first, std::int64_t count, std::int64_t size) {
    // The last element shown is first + count - 1: first 5 with count 3 is reported as elements 5
    // to 7.
    internal_stop(caller, "E-Array view of " + std::to_string(size) + " elements too short for elements " +
                              std::to_string(first) + " to " + std::to_string(first + count - 1));
}

bool copy_style_gaps(std::string_view copystyle, std::string_view caller) {
    // Trailing blanks are dropped before the comparison, so a blank-padded style still matches.
    // The match is case-sensitive, and other text ends the run.
    const std::string_view s = vt::trim_right(copystyle);
    if (s == "gaps") return true;
    if (s == "nogaps") return false;
    internal_stop(caller, "Invalid Copy Style");
}

void write_block_record(std::int32_t unit, const std::byte* payload, std::size_t nbytes, std::string_view caller,
                        std::int32_t line) {
    ha_records::write_record(unit, std::span<const std::byte>(payload, nbytes), caller, line);
}

namespace {
constexpr std::size_t gather_pool_bytes = std::size_t{4} << 20;
// Room for 340 direct records at three pieces each; a staged record takes a single piece.
constexpr std::size_t gather_max_pieces = 1020;
// Counts the queued bytes, including values that stay in the caller's memory, so it can be reached
// while the pool is nearly empty. It is tested before a record is added, so the last record may go
// past it.
constexpr std::size_t gather_max_bytes = std::size_t{16} << 20;
// The pool a gather gives back when it ends, lent to the next one of the thread.
struct spare_gather_pool {
    std::unique_ptr<std::byte[]> buf;
    std::size_t size = 0;
    // True while a gather holds the buffer; buf is then empty, and a second gather on the same
    // thread has to allocate its own.
    bool lent = false;
};
// One spare per thread needs no lock, but a gather must then be used and destroyed on the same
// thread, or a borrowed pool would go back to the wrong spare.
thread_local spare_gather_pool spare_pool;
}  // namespace

record_gather::record_gather(std::int32_t unit) : unit_(unit) { pieces_.reserve(gather_max_pieces); }

// Gives the pool back without writing anything. Pieces still queued are dropped, so flush() must
// have been called before the gather ends. A pool of the standard size that was not borrowed
// becomes the new spare if none is on loan; a larger one is freed.
record_gather::~record_gather() {
    if (borrowed_) {
        spare_pool.buf = std::move(pool_);
        spare_pool.lent = false;
    } else if (pool_ && !spare_pool.lent && pool_size_ == gather_pool_bytes) {
        spare_pool.buf = std::move(pool_);
        spare_pool.size = pool_size_;
    }
}

// Reserves nbytes in the pool for a record about to add npieces pieces, writing out earlier
// records first when a limit is reached. A call may therefore move or overwrite bytes carved
// before, and pointers from earlier calls must not be used after it.
std::byte* record_gather::carve(std::size_t nbytes, std::size_t npieces, std::size_t align_at, std::string_view caller,
                                std::int32_t line) {
    // Room for the piece and for putting its byte align_at on an 8-byte boundary (the pool's
    // start is one).
    nbytes += 8;
    auto full = [&] {
        return used_ + nbytes > pool_size_ || pieces_.size() + npieces > gather_max_pieces || bytes_ >= gather_max_bytes;
    };
    // The first attempt writes up to a file boundary and keeps the tail. It may decline or free
    // too little, so the test is repeated and a full flush follows if needed.
    if (full()) flush_to_boundary();
    if (full()) flush();
    // The pool is sized once (larger only for a record beyond it) and never moves while pieces
    // point into it.
    if (pool_size_ < std::max(nbytes, gather_pool_bytes)) {
        // Replacing the pool here strands no piece: a request larger than the pool made full()
        // true both times, so flush() has already emptied the queue.
        if (borrowed_) {
            spare_pool.buf = std::move(pool_);
            spare_pool.lent = false;
            borrowed_ = false;
        }
        pool_size_ = std::max(nbytes, gather_pool_bytes);
        if (pool_size_ == gather_pool_bytes && spare_pool.buf && !spare_pool.lent) {
            pool_ = std::move(spare_pool.buf);
            spare_pool.lent = borrowed_ = true;
        } else {
            pool_ = std::make_unique_for_overwrite<std::byte[]>(pool_size_);
        }
    }
    // Stored after the flushes above, so that a failed write of earlier records is reported with
    // the place that queued them and not with the present caller.
    caller_ = caller;
    line_ = line;
    // Pads so that byte align_at of the piece falls on a multiple of 8. With used_ 13 and align_at
    // 4 the sum 17 leaves 1, so 7 is added: the piece starts at 20 and its byte 4 lies at 24.
    used_ += (8 - (used_ + align_at) % 8) % 8;
    std::byte* p = pool_.get() + used_;
    // The 8 spare bytes asked for above are given back. The padding took at most 7 of them, so
    // used_ stays within the pool.
    used_ += nbytes - 8;
    return p;
}

namespace {
// The length is stored as a 4-byte integer on both sides of the payload, so a payload above
// 2147483647 bytes cannot be framed and is reported as a fault.
std::int32_t record_length(std::size_t payload, std::string_view caller, std::int32_t line) {
    if (payload > static_cast<std::size_t>(INT32_MAX)) block_fault(caller, line, "E-Error in write");
    return static_cast<std::int32_t>(payload);
}
}  // namespace

// Queues a record whose payload the caller fills in afterwards through the returned pointer. It
// must be filled before the next call on this gather, which may write the piece out or move it. A
// payload of 100 bytes takes 108 in the pool, a length at either end.
std::byte* record_gather::staged_record(std::size_t payload, std::size_t align_at, std::string_view caller,
                                       std::int32_t line) {
    const std::int32_t len = record_length(payload, caller, line);
    std::byte* p = carve(payload + 8, 1, 4 + align_at, caller, line);
    std::memcpy(p, &len, 4);
    std::memcpy(p + 4 + payload, &len, 4);
    pieces_.emplace_back(p, payload + 8);
    bytes_ += payload + 8;
    return p + 4;
}

// Queues the record without copying its values: vals must stay alive and unchanged until they have
// been flushed. The fields are copied into the pool. With 10 bytes of fields and 100 of values the
// pieces are 14, 100 and 4 bytes, and the pool gives up 18.
void record_gather::direct_record(std::span<const std::byte> fields, const void* vals, std::size_t vb,
                                  std::string_view caller, std::int32_t line) {
    const std::int32_t len = record_length(fields.size() + vb, caller, line);
    std::byte* p = carve(fields.size() + 8, 3, 0, caller, line);
    std::memcpy(p, &len, 4);
    if (!fields.empty()) std::memcpy(p + 4, fields.data(), fields.size());
    // The closing length sits right behind the fields in the pool, though in the file the values
    // come between them; hence the separate third piece below.
    std::memcpy(p + 4 + fields.size(), &len, 4);
    pieces_.emplace_back(p, fields.size() + 4);
    pieces_.emplace_back(static_cast<const std::byte*>(vals), vb);
    pieces_.emplace_back(p + 4 + fields.size(), 4);
    bytes_ += fields.size() + vb + 8;
}

std::byte* record_gather::staged(std::int64_t nrec, std::int64_t n, std::int64_t first, std::size_t w,
                                 std::string_view caller, std::int32_t line) {
    const std::size_t vb = static_cast<std::size_t>(n) * w;
    // Aligning on the end of the fields puts the returned value area on an 8-byte boundary, so
    // callers can store 8-byte values there directly.
    std::byte* p = staged_record(ha_v3_block::fields_bytes + vb, ha_v3_block::fields_bytes, caller, line);
    // The head includes the leading length, so it starts 4 bytes before the payload and writes the
    // same length over the one already there.
    ha_v3_block::put_head(p - 4, static_cast<std::int32_t>(ha_v3_block::fields_bytes + vb), nrec, n, first);
    return p + ha_v3_block::fields_bytes;
}

void record_gather::direct(std::int64_t nrec, std::int64_t n, std::int64_t first, const void* vals, std::size_t w,
                           std::string_view caller, std::int32_t line) {
    std::byte head[ha_v3_block::head_bytes];
    const std::size_t vb = static_cast<std::size_t>(n) * w;
    ha_v3_block::put_head(head, static_cast<std::int32_t>(ha_v3_block::fields_bytes + vb), nrec, n, first);
    // Skips the head's own leading length, which direct_record writes itself. The local head may
    // go out of scope afterwards because its fields are copied into the pool.
    direct_record(std::span<const std::byte>(head + 4, ha_v3_block::fields_bytes), vals, vb, caller, line);
}

void record_gather::flush_to_boundary() {
    // A system write that ends inside a 2 MiB stretch of the file leaves the pages about its end
    // in small pieces of memory, which a later walk maps one by one; the bytes beyond the last
    // such boundary wait for the next write, their pool bytes moved to the pool's start (values
    // staged in the pool are moved only while few).
    constexpr std::int64_t boundary = std::int64_t{2} << 20;
    constexpr std::size_t most_moved = std::size_t{256} << 10;
    // Stream positions count from 1; the boundary arithmetic needs an offset from 0.
    const std::int64_t start = vtio::stream_position(unit_) - 1;
    // Last boundary at or before the end of the queued bytes. From offset 3000000 with 4000000
    // bytes queued the end is 7000000 and the cut 6291456: 3291456 bytes go out and 708544 wait.
    const std::int64_t cut = (start + static_cast<std::int64_t>(bytes_)) / boundary * boundary;
    if (start < 0 || cut <= start) return;
    auto send = static_cast<std::size_t>(cut - start);
    std::size_t k = 0;
    // Afterwards k is the first piece not sent whole, and send is how many of its leading bytes
    // still belong to this write, possibly 0.
    for (; k < pieces_.size() && pieces_[k].size() <= send; ++k) send -= pieces_[k].size();
    // The queue ends exactly on the boundary, so there is no tail to keep; the full flush in carve
    // writes it.
    if (k == pieces_.size()) return;
    const std::byte* pool = pool_.get();
    auto in_pool = [&](const std::byte* p) { return p >= pool && p < pool + pool_size_; };
    // The kept pieces in the pool lie at its end, in the order they were carved.
    std::size_t from = used_;
    for (std::size_t j = k; j < pieces_.size(); ++j)
        if (in_pool(pieces_[j].data())) from = std::min(from, static_cast<std::size_t>(pieces_[j].data() + (j == k ? send : 0) - pool));
    from -= from % 8;  // staged values keep their alignment
    // Last point at which the function can decline: the queue and the pool are still untouched, so
    // carve can fall back to flush().
    if (used_ - from > most_moved) return;
    // Copied before pieces_ is cut, since the piece across the boundary is split between the two
    // lists: its first send bytes are written now, the rest leads the kept list.
    std::vector<std::span<const std::byte>> kept(pieces_.begin() + static_cast<std::ptrdiff_t>(k), pieces_.end());
    kept.front() = kept.front().subspan(send);
    pieces_.resize(k + 1);
    pieces_.back() = pieces_.back().first(send);
    if (pieces_.back().empty()) pieces_.pop_back();
    std::string msg;
    const int ios = vtio::stream_write_parts(unit_, 0, pieces_, msg);
    read_write_error_handler::check_write(caller_, line_, ios);
    // Has to follow the write, whose pieces still point at the bytes being overwritten. The two
    // ranges may overlap, hence memmove.
    std::memmove(pool_.get(), pool_.get() + from, used_ - from);
    bytes_ = 0;
    for (auto& piece : kept) {
        // Pool pieces follow their bytes down by from. Pieces of direct records point into the
        // caller's memory and keep their address, so those values must still outlive this partial
        // write.
        if (in_pool(piece.data())) piece = std::span<const std::byte>(piece.data() - from, piece.size());
        bytes_ += piece.size();
    }
    used_ -= from;
    pieces_ = std::move(kept);
}

// Writes whatever is queued and empties the queue, keeping the pool for further records. Once it
// is done, values handed to direct records may be changed or freed.
void record_gather::flush() {
    if (!pieces_.empty()) {
        std::string msg;
        const int ios = vtio::stream_write_parts(unit_, 0, pieces_, msg);
        read_write_error_handler::check_write(caller_, line_, ios);
    }
    pieces_.clear();
    used_ = 0;
    bytes_ = 0;
}

// Reads groups of pre bytes, values and post bytes, placing the values end to end in dst and the
// framing in a side buffer for accept to judge. Returns the number of leading groups accepted. dst
// needs room for the values of the groups requested, since they arrive before they are judged;
// what lies beyond the accepted groups is not valid. regular is only ever cleared here, so the
// caller must set it first.
std::int64_t read_groups(std::int32_t unit, std::byte* dst, std::int64_t groups, std::size_t pre,
                         const std::function<std::size_t(std::int64_t)>& vb_of, std::size_t post,
                         const std::function<bool(const std::byte*, const std::byte*)>& accept, bool& regular) {
    // Groups a call: at least those of one gathered system read (three pieces a group), and up to
    // about 64 MiB, a read large enough for the record layer to share it among threads.
    constexpr std::int64_t least_per_call = 340;
    constexpr std::int64_t bytes_per_call = std::int64_t{64} << 20;
    const std::size_t framing = pre + post;
    std::vector<std::byte> frames;
    std::vector<std::span<std::byte>> pieces;
    std::vector<std::int64_t> ends;  // end of each group of the call, from the call's start
    std::int64_t taken = 0;
    std::size_t placed = 0;  // bytes of values placed in dst
    std::string msg;
    while (taken < groups) {
        const std::int64_t pos = vtio::stream_position(unit);
        // Bytes from pos to the end of the file, with pos counted from 1: size 100 and position 91
        // leave 10.
        const std::int64_t room = vtio::file_size(unit) - pos + 1;
        ends.clear();
        std::int64_t bytes = 0;
        while (taken + static_cast<std::int64_t>(ends.size()) < groups) {
            const std::int64_t next =
                bytes + static_cast<std::int64_t>(framing + vb_of(taken + static_cast<std::int64_t>(ends.size())));
            if (next > room) break;
            // The byte limit applies only once 340 groups are in, so large groups can take a call
            // well past 64 MiB.
            if (static_cast<std::int64_t>(ends.size()) >= least_per_call && next > bytes_per_call) break;
            ends.push_back(next);
            bytes = next;
        }
        const auto k = static_cast<std::int64_t>(ends.size());
        // The byte limit cannot stop the first group, so none taken means that the file ends
        // before the next whole group. Nothing was read and the position is unchanged.
        if (k == 0) {
            regular = false;
            break;
        }
        // Sized before the pieces are built, because they point into it and a later resize could
        // move it.
        frames.resize(static_cast<std::size_t>(k) * framing);
        pieces.clear();
        // A group's post bytes and the next group's pre bytes lie side by side in the file and
        // in frames: one piece, so that the system copies fewer, longer pieces.
        std::size_t at = placed;
        // With pre 8, post 4 and three groups the framing pieces are 8, 12, 12 and 4 bytes with
        // the values between them: seven pieces in place of nine.
        for (std::int64_t j = 0; j < k; ++j) {
            std::byte* f = frames.data() + j * static_cast<std::int64_t>(framing);
            if (j == 0) pieces.emplace_back(f, pre);
            else pieces.back() = std::span<std::byte>(pieces.back().data(), post + pre);
            const std::size_t vb = static_cast<std::size_t>(ends[static_cast<std::size_t>(j)] -
                                                            (j == 0 ? 0 : ends[static_cast<std::size_t>(j - 1)])) -
                                   framing;
            pieces.emplace_back(dst + at, vb);
            at += vb;
            pieces.emplace_back(f + pre, post);
        }
        if (vtio::stream_read_parts(unit, 0, pieces, msg) != vtio::st_ok) {
            // A read of no bytes at pos puts the unit back at the start of this call's groups, for
            // the ordinary reader to take over.
            vtio::stream_read(unit, pos, nullptr, 0, msg);
            regular = false;
            break;
        }
        // Groups are judged in file order, up to the first refusal. read_like_records depends on
        // this, since its test counts the record number down as it goes.
        for (std::int64_t j = 0; j < k; ++j) {
            const std::byte* f = frames.data() + j * static_cast<std::int64_t>(framing);
            if (!accept(f, f + pre)) {
                // Left for the record-by-record reader, from its start.
                vtio::stream_read(unit, pos + (j == 0 ? 0 : ends[static_cast<std::size_t>(j - 1)]), nullptr, 0, msg);
                regular = false;
                return taken + j;
            }
        }
        taken += k;
        placed = at;
    }
    return taken;
}

std::int64_t read_alike_groups(std::int32_t unit, std::byte* dst, std::int64_t groups, std::size_t pre, std::size_t vb,
                               std::size_t post, const std::function<bool(const std::byte*, const std::byte*)>& accept,
                               bool& regular) {
    return read_groups(
        unit, dst, groups, pre, [vb](std::int64_t) { return vb; }, post, accept, regular);
}

// Reads ahead through records shaped like the one just read, numbered nrec with n elements. n must
// be above 0, since want is divided by it. Returns the elements read and leaves nrec at the number
// of the last record accepted.
std::int64_t read_like_records(std::int32_t unit, void* dst, std::int64_t want, std::int64_t n, std::int64_t& nrec,
                               std::size_t w, bool& regular) {
    const std::size_t vb = static_cast<std::size_t>(n) * w;
    const std::int32_t len = static_cast<std::int32_t>(ha_v3_block::fields_bytes + vb);
    // Record numbers fall to 1, and record 1 is left to the ordinary reader. After record 5 the
    // candidates are 4, 3 and 2, hence nrec - 2. A want of 250 with n 100 allows two whole
    // records.
    const std::int64_t groups = std::min(want / n, nrec - 2);
    if (groups <= 0) return 0;
    const std::int64_t k = read_alike_groups(
        unit, static_cast<std::byte*>(dst), groups, ha_v3_block::head_bytes, vb, 4,
        [&](const std::byte* head, const std::byte* tail) {
            const ha_v3_block::record_head h = ha_v3_block::get_head(head);
            std::int32_t len1 = 0;
            std::memcpy(&len1, tail, 4);
            if (h.len != len || len1 != len || h.nrec != nrec - 1 || h.n != n ||
                !vt::is_blank(std::string_view(h.blanks, sizeof h.blanks)))
                return false;
            --nrec;
            return true;
        },
        regular);
    return k * n;
}

void begin_block_record(std::int32_t unit, block_start& b, std::string_view caller, std::int32_t line) {
    b.len = ha_records::begin_record(unit, b.fields, b.got, caller, line);
    // A record too short for the fields leaves nrec and n as they were; block_values_fit tests got
    // before it looks at n.
    if (b.got == sizeof b.fields) {
        std::memcpy(&b.nrec, b.fields + 8, 8);
        std::memcpy(&b.n, b.fields + 16, 8);
    }
}

// Tells whether the values can be read straight into an array of capacity elements. The range of n
// is tested first, so a negative count never reaches the unsigned product.
bool block_values_fit(const block_start& b, std::int64_t capacity, std::size_t width) {
    return b.got == sizeof b.fields && b.n >= 0 && b.n <= capacity &&
           static_cast<std::size_t>(b.len) == sizeof b.fields + static_cast<std::size_t>(b.n) * width;
}

// To be called only after block_values_fit has returned true: the size read into dst comes from
// the record length alone and is not checked again here.
void finish_block_values(std::int32_t unit, const block_start& b, void* dst, std::string_view caller,
                         std::int32_t line) {
    const std::size_t rest = static_cast<std::size_t>(b.len) - sizeof b.fields;
    ha_records::finish_record(unit, b.len, b.fields, std::span<std::byte>(static_cast<std::byte*>(dst), rest), 8,
                              caller, line);
}

// Reads positions and values into two separate arrays in one gathered read. On false nothing has
// been read, so the record can still be finished another way. The caller must already have checked
// that b.n is not negative and that both arrays hold that many.
bool finish_sparse_parts(std::int32_t unit, const block_start& b, std::int64_t* pos, void* vals, std::size_t width,
                         std::string_view caller, std::int32_t line) {
    const auto n = static_cast<std::size_t>(b.n);
    if (static_cast<std::size_t>(b.len) != sizeof b.fields + n * (ha_v3_block::pos_bytes + width)) return false;
    // Starts out equal to the leading length, then receives the trailing one from the file for
    // check_read to compare.
    std::int32_t len1 = b.len;
    const std::span<std::byte> parts[3] = {{reinterpret_cast<std::byte*>(pos), n * ha_v3_block::pos_bytes},
                                           {static_cast<std::byte*>(vals), n * width},
                                           {reinterpret_cast<std::byte*>(&len1), sizeof len1}};
    std::string msg;
    const int ios = vtio::stream_read_parts(unit, 0, parts, msg);
    read_write_error_handler::check_read(caller, line, ios, b.len, len1,
                                         std::string_view(reinterpret_cast<const char*>(b.fields), 8));
    return true;
}

// The route through a buffer: bytes already taken by begin_block_record are put in front and the
// rest is read behind them, so payload ends up as the whole record, whatever its shape.
void finish_block_record(std::int32_t unit, const block_start& b, std::vector<std::byte>& payload,
                         std::string_view caller, std::int32_t line, std::int64_t& nrec, std::int64_t& n) {
    payload.resize(static_cast<std::size_t>(b.len));
    if (b.got > 0) std::memcpy(payload.data(), b.fields, b.got);
    ha_records::finish_record(unit, b.len, std::span<const std::byte>(payload.data(), b.got),
                              std::span<std::byte>(payload.data() + b.got, payload.size() - b.got), 8, caller, line);
    // Must precede the two copies below, which read up to byte 24 of the payload.
    if (payload.size() < static_cast<std::size_t>(ha_v3_block::fields_bytes))
        block_fault(caller, line, ha_records::length_mismatch);
    std::memcpy(&nrec, payload.data() + 8, 8);
    std::memcpy(&n, payload.data() + 16, 8);
}

void read_block_record(std::int32_t unit, std::vector<std::byte>& payload, std::string_view caller,
                       std::int32_t line, std::int64_t& nrec, std::int64_t& n) {
    block_start b;
    begin_block_record(unit, b, caller, line);
    finish_block_record(unit, b, payload, caller, line, nrec, n);
}

void read_empty_block(std::int32_t unit, std::string_view caller, std::int32_t line) {
    std::vector<std::byte> payload;
    std::int64_t nrec = 0, n = 0, expect = -1;
    do {
        read_block_record(unit, payload, caller, line, nrec, n);
        if (n != 0) block_fault(caller, line, msg_long_block);
        if (payload.size() != static_cast<std::size_t>(ha_v3_block::fields_bytes))
            block_fault(caller, line, ha_records::length_mismatch);
        // expect holds the previous record's number, or -1 before the first. Numbers must fall by
        // one to 1, as in 3, 2, 1; a jump or a number below 1 is a fault.
        if (nrec < 1 || (expect > 0 && nrec != expect - 1)) block_fault(caller, line, msg_records_left);
        expect = nrec;
    } while (nrec != 1);
}

void check_block_payload(std::size_t payload_size, std::int64_t n, std::int64_t capacity, std::size_t width,
                         bool sparse, std::string_view caller, std::int32_t line) {
    // Bounding n first keeps the size computed below from being based on a negative or oversized
    // count.
    if (n < 0 || n > capacity) block_fault(caller, line, msg_too_many);
    const std::size_t per = width + (sparse ? ha_v3_block::pos_bytes : 0);
    if (payload_size != ha_v3_block::fields_bytes + static_cast<std::size_t>(n) * per)
        block_fault(caller, line, ha_records::length_mismatch);
}

copy_plan::~copy_plan() {
    // plan_copy sets up out only when gaps are kept, yet both are released here, so
    // indexer_release has to accept an indexer that was never initialised.
    indexing_types::indexer_release(src);
    indexing_types::indexer_release(out);
}

// Returns false when a count is 0, before the copy style or the other arguments are looked at, and
// leaves the plan unset. An acdim of 0 or less gives a product of 1 and is planned as a single
// element.
bool plan_copy(const copy_args& c, std::string_view caller, copy_plan& plan) {
    const auto n = static_cast<std::size_t>(c.acdim > 0 ? c.acdim : 0);
    std::int64_t total = 1;
    for (std::size_t d = 0; d < n; ++d) total *= c.numtousearray[d];
    if (total == 0) return false;
    plan.gaps = copy_style_gaps(c.copystyle, caller);
    har_data_write_methods::test_copy_input(c.acdim, plan.gaps, c.nssmap, c.stposarray, c.dimarray, c.numtousearray,
                                            c.dimoutarray, c.stposoutarray, c.sizeoutarray);
    plan.nmemcont = har_data_write_methods::determine_mem_cont_dim(c.acdim, c.numtousearray, c.dimarray, c.nssmap,
                                                                   c.stposarray);
    std::vector<indexing_types::mappings> mapping;
    std::vector<std::int64_t> offset;
    indexing_types::process_mapping(c.acdim, c.nssmap, c.ssdecn, c.ssmp, c.ssmpst, c.ssios, c.stposarray,
                                    c.numtousearray, mapping, offset);
    // Every coordinate taken must lie inside the source and, with gaps, inside the output
    // shape: shifts and maps are not covered by the argument checks.
    for (std::size_t d = 0; d < n; ++d) {
        // Coordinates count from 1: offset 3 with 4 elements covers 3 to 6. A mapped dimension
        // need not be a run, so the smallest and largest map entries are used instead.
        std::int64_t lo = offset[d], hi = offset[d] + c.numtousearray[d] - 1;
        if (mapping[d].map) {
            const auto& m = *mapping[d].map;
            lo = *std::min_element(m.begin(), m.end());
            hi = *std::max_element(m.begin(), m.end());
        }
        // With gaps an element keeps its source coordinates in the output, so the same upper limit
        // must hold for the output shape too.
        if (lo < 1 || hi > c.dimarray[d] || (plan.gaps && hi > c.dimoutarray[d])) internal_stop(caller, msg_outside);
    }
    const std::span<const std::int64_t> counts = c.numtousearray.first(n);
    indexing_types::indexer_init(plan.src, c.dimarray.first(n), std::span<const std::int64_t>(offset).first(n), counts,
                                 mapping);
    if (plan.gaps) {
        std::int32_t idim = 0;
        // Counts leading dimensions that the copy fills completely in the output and whose nssmap
        // is 0. Output shape 5, 4, 9 with counts 5, 4, 2 and no maps gives 2.
        while (static_cast<std::size_t>(idim) < n && c.dimoutarray[idim] == c.numtousearray[idim] &&
               c.nssmap[idim] == 0)
            ++idim;
        // A block can be moved in one go only as far as both sides are contiguous: with nmemcont 3
        // and idim 2 the result is 2.
        plan.ncontout = std::min(plan.nmemcont, idim);
        indexing_types::indexer_init(plan.out, c.dimoutarray.first(n), std::span<const std::int64_t>(offset).first(n),
                                     counts, mapping);
    }
    return true;
}

}  // namespace ha_codec
