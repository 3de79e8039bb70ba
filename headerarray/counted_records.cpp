// Counted array records of tagged sequential files.
#include "headerarray/counted_records.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/record_io.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

// Writes, reads and skips arrays stored as a run of records, where a record holds an optional fill
// string, the number of records left, the total number of elements, the number of elements here,
// and then the elements. The functions at global scope with names in wr, r and rd are thin
// wrappers that pick element type, fill and room policy for two templates, write_counted and
// read_counted. The records-left count falls by one per record down to 1, and that is how readers
// and skarb find the end of an array. Numbers on units without stream access move straight between
// file and caller's array, while strings and stream units go one record at a time.
constexpr std::int32_t class_user = termination::user_err_id;
constexpr std::int32_t class_internal = termination::prog_err_id;
constexpr std::int32_t class_eof = termination::end_in_read_err_id;
constexpr std::int32_t class_write = termination::write_err_id;
constexpr std::int32_t class_read = termination::read_err_id;
constexpr std::int32_t i4 = 4;
// Records of numbers written in one batch (a few gathered system writes of some megabytes).
constexpr std::size_t records_per_batch = 256;

// A unit whose inquiry fails counts as not being a stream, so the calls that follow take the
// record-layer path for it.
bool is_stream(std::int32_t unit) {
    vtio::UnitInfo info;
    return vtio::inquire_unit(unit, info) && info.access == vtio::Access::stream;
}

// The four bytes go out as they lie in memory, in the byte order of the machine; get_i32 reads
// them back the same way.
void put_i32(std::string& b, std::int32_t v) { b.append(reinterpret_cast<const char*>(&v), i4); }
// Copies instead of casting the pointer, because the counts follow a fill of arbitrary length and
// need not be aligned for a 4-byte integer.
std::int32_t get_i32(const char* p) {
    std::int32_t v;
    std::memcpy(&v, p, i4);
    return v;
}

// Position of the last element of `total` from `arrst`; a total read from a damaged file must not
// wrap round past the room check, so the position stops at the largest 4-byte integer.
std::int32_t last_position(std::int32_t arrst, std::int32_t total) {
    // The sum is formed in 64 bits. With arrst 2 and total 2147483647 it is 2147483648, which is
    // clamped to 2147483647 and so still compares as too large for a smaller array. An empty array
    // from 1 gives 0.
    const std::int64_t last = std::int64_t{arrst} + total - 1;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(last, INT32_MIN, INT32_MAX));
}

// Stops after a failed read: end of file (23500) or another failure (23700).
[[noreturn]] void read_failed(std::string_view name, const std::string& errmes, int ios, std::int32_t unit) {
    // End of file is reported without a status code, as it has its own class; other failures pass
    // ios on.
    if (ios == vtio::st_eof) termination::error_stop(name, errmes, class_eof, std::nullopt, unit);
    else termination::error_stop(name, errmes, class_read, ios, unit);
    // Backs the noreturn promise: callers carry on as if control cannot come back from here.
    std::abort();
}

// How elements of each kind go to and from a record.
template <typename T>
struct elem_io {
    // Bytes per element in the file. The numeric put and get use sizeof(T) themselves; width
    // serves the reader's check that a record is long enough for its count.
    std::int32_t width;
    void put(std::string& b, const T& v) const { b.append(reinterpret_cast<const char*>(&v), sizeof(T)); }
    void get(const char* p, T& v) const { std::memcpy(&v, p, sizeof(T)); }
};
template <>
struct elem_io<std::string> {
    // Characters taken by each element in the file, whatever the length of the string in memory.
    std::int32_t width;
    // The record stores no length per string, so each must fill its width: the reader looks for
    // element k, counted from 0, at k * width.
    void put(std::string& b, const std::string& v) const { b += vt::pad(v, static_cast<std::size_t>(width)); }
    void get(const char* p, std::string& v) const {
        // The padding is taken off again, so trailing blanks that an element had before writing do
        // not come back.
        v.assign(vt::trim_right(std::string_view(p, static_cast<std::size_t>(width))));
    }
};

// The caller's array as the counted writers and readers see it: elements 1..size at base[0..].
template <typename T>
struct elems {
    // Borrowed from the caller's array, which must stay in place while the view is in use.
    T* base;
    std::int64_t size;
    // Translates the 1-based position to the 0-based address without a range check; the callers
    // limit their positions against size first.
    T& operator()(std::int64_t i) const { return base[i - 1]; }
};

// Splits the elements arrst to arrst+total-1 into records of w elements, the last taking the rest,
// and counts krec down as they go out. Numbers on a sequential unit are gathered in batches that
// point into the caller's array; anything else is copied into rec and written at once.
template <typename T>
void write_counted(std::string_view name, std::int32_t unit, std::int32_t dimarr, elems<const T> arr,
                   elem_io<T> io, std::int32_t arrst, std::int32_t total, std::int32_t mrecl, bool with_fill,
                   std::string_view filpb, std::string& errmes) {
    vt_callinfo::scope trace(name);
    // The start is tested only when there is something to write, so an empty array may come with
    // any arrst and dimarr.
    if (total > 0) {
        tstlei(1, arrst, "E 1 110", errmes);
        tstlei(arrst, dimarr, "E 1 120", errmes);
    }
    tstlei(0, total, "E 1 130", errmes);
    if (total > 0) tstlei(arrst + total - 1, dimarr, "E 1 140", errmes);
    // The elements must exist in memory too, not only within the declared size.
    if (total > 0)
        tstlei(arrst + total - 1, static_cast<std::int32_t>(std::min<std::int64_t>(arr.size, INT32_MAX)), "E 1 140",
               errmes);
    // Room kept free for the three counts, plus one more unit for the fill when there is one.
    const std::int32_t overhead = with_fill ? 4 : 3;
    std::int32_t w = mrecl - overhead;
    // For strings the remaining capacity is shared out by element width: mrecl 2000 with fill
    // leaves 1996, which is 1996 numbers or 166 strings of width 12. The lower limit of 1 keeps
    // the division defined for a zero width.
    if constexpr (std::is_same_v<T, std::string>) w = (mrecl - overhead) / std::max(io.width, 1);
    // w is a divisor below and the step of the loop, so it has to be at least 1.
    tstlei(1, w, "E 1 150", errmes);
    // Numbers of a record on a sequential unit go out straight from the caller's array.
    const bool direct = !std::is_same_v<T, std::string> && !is_stream(unit);

    // An empty array is still one record.
    std::int32_t krec = total == 0 ? 1 : (total - 1) / w + 1;
    // With total 5000 and w 1996, krec starts at 4999 / 1996 + 1 = 3 and the counts are 1996, 1996
    // and 1008.
    std::int32_t count = std::min(w, total);
    std::int32_t next = arrst;
    std::string rec;
    std::string msg;
    // Records of numbers wait in a batch that goes out in a few gathered system writes.
    std::vector<std::string> heads;
    // Spans only: they refer to the strings in heads and to the caller's array, so both must stay
    // put until send has run.
    std::vector<std::span<const std::byte>> pieces;
    std::vector<std::size_t> counts;
    if (direct) {
        // This reservation is needed for correctness, not just speed. A short head may be stored
        // inside its string object, so if heads reallocated, the spans already in pieces would
        // point at freed memory. send empties the batch at records_per_batch, so the capacity is
        // not exceeded.
        heads.reserve(records_per_batch);
        // Two pieces per record, the head and the values.
        pieces.reserve(2 * records_per_batch);
        counts.reserve(records_per_batch);
    }
    // Writes the waiting records in order and empties the batch; with none waiting it does
    // nothing, so it can be called freely.
    const auto send = [&] {
        if (counts.empty()) return;
        const int ios = vtio::write_records(unit, pieces, counts, msg);
        if (ios != 0) termination::error_stop(name, errmes, class_write, ios, unit);
        // Clearing keeps the reserved capacity, so the spans of the next batch are stable as well.
        heads.clear();
        pieces.clear();
        counts.clear();
    };
    // The body runs before the test so that an empty array still gets its record, with the counts
    // 1, 0 and 0.
    do {
        rec.clear();
        if (with_fill) rec += filpb;
        put_i32(rec, krec);
        put_i32(rec, total);
        put_i32(rec, count);
        // A record without values takes the other branch, so no address of a first element is
        // formed for an empty array.
        if (direct && count > 0) {
            heads.push_back(rec);
            pieces.push_back(std::as_bytes(std::span<const char>(heads.back().data(), heads.back().size())));
            pieces.push_back(std::as_bytes(std::span<const T>(&arr(next), static_cast<std::size_t>(count))));
            // Tells the record layer that the next two pieces together form one record.
            counts.push_back(2);
            if (counts.size() == records_per_batch) send();
        } else {
            // Waiting records have to reach the file before this one, or the records-left counts
            // would be out of order.
            send();
            for (std::int32_t k = 0; k < count; ++k) io.put(rec, arr(next + k));
            const int ios = counted_records::write_any_record(unit, rec, msg);
            if (ios != 0) termination::error_stop(name, errmes, class_write, ios, unit);
        }
        --krec;
        next += count;
        // Becomes 0 after the last record, at the same moment as the loop condition fails.
        count = std::min(w, total - (next - arrst));
    } while (next - arrst < total);
    // Sends the last batch, which is usually not full and so was not sent inside the loop.
    send();
    // krec started as the number of records announced and lost one per record written, so anything
    // but 0 means the heads in the file are wrong.
    tsteqi(krec, 0, "E 4 210", errmes);
}

// A batch of counted records of numbers expected to follow on a sequential unit: their heads
// (fill, records left, total, count) and values, as the writer above writes them.
struct batch_plan {
    static constexpr std::size_t most_records = 256;
    // Eight MiB. The limit is tested before a record is added, so a batch can pass it by up to one
    // record.
    static constexpr std::int64_t most_bytes = std::int64_t{8} << 20;
    // krec, count and first run in parallel: index k in each describes the same planned record.
    std::vector<std::int32_t> krec, count;
    std::vector<std::int64_t> first;  // position of each record's first value in the array
    // The heads read from the file, values_at bytes each, one after the other.
    std::vector<char> heads;
    std::vector<std::span<std::byte>> pieces;
    std::vector<std::size_t> parts;
    // values_at is the number of bytes before the values of a record: the fill and three 4-byte
    // counts, so 16 for a fill of 4.
    std::size_t values_at = 0, elem = 0;

    std::size_t records() const { return krec.size(); }

    // At most `ask` records after one with `prevkrec` records left: `width` values each, the last
    // the `left` values still to come, while they fit in the array up to `last`.
    void make(std::size_t ask, std::int32_t prevkrec, std::int32_t width, std::int64_t left, std::int64_t next,
              std::int64_t last, std::size_t at, std::size_t size) {
        // Only the vectors of the plan are reset here; read prepares its own buffers to match.
        krec.clear();
        count.clear();
        first.clear();
        values_at = at;
        elem = size;
        std::int64_t bytes = 0;
        // Take 5000 values in records of 1996, with the first (krec 3) already read: prevkrec is
        // 3, left 3004 and next 1997. The plan is krec 2 with 1996 values from 1997, then krec 1
        // with 1008 values from 3993.
        for (std::int32_t k = prevkrec - 1; k >= 1 && krec.size() < ask && bytes < most_bytes; --k) {
            const std::int64_t c = std::min<std::int64_t>(width, left);
            // Planning stops when the total is used up although records are still announced, or
            // when a record would run past the array. Such records are left to the single reads,
            // which check and limit them.
            if (c <= 0 || next + c - 1 > last) break;
            krec.push_back(k);
            count.push_back(static_cast<std::int32_t>(c));
            first.push_back(next);
            bytes += c * static_cast<std::int64_t>(size);
            left -= c;
            next += c;
        }
    }

    // Reads the records planned into the array (element i at base[i - 1]) and returns how many
    // of the first were as planned.
    template <typename T>
    std::size_t read(std::int32_t unit, T* base, std::string_view filpb, std::int32_t total, std::string& msg) {
        const std::size_t n = records();
        // Sized once before any span is taken, since growing it later would invalidate the spans
        // into it.
        heads.assign(n * values_at, '\0');
        pieces.clear();
        parts.assign(n, 2);
        for (std::size_t k = 0; k < n; ++k) {
            pieces.push_back(std::as_writable_bytes(std::span<char>(heads.data() + k * values_at, values_at)));
            pieces.push_back(std::as_writable_bytes(
                std::span<T>(base + (first[k] - 1), static_cast<std::size_t>(count[k]))));
        }
        const std::size_t lf = filpb.size();
        // Compares a head with the plan: the fill, then records left, total and count. It tests
        // the same facts as the single-record path, which is why accepted records need no further
        // checks.
        const auto as_planned = [&](std::size_t k) {
            const char* h = heads.data() + k * values_at;
            return std::string_view(h, lf) == filpb && get_i32(h + lf) == krec[k] && get_i32(h + lf + i4) == total &&
                   get_i32(h + lf + 2 * i4) == count[k];
        };
        std::size_t taken = 0;
        // A failed batch read is not reported here. Returning 0 sends the caller to the
        // single-record path, which has the error handling.
        if (vtio::read_records_expected(unit, pieces, parts, as_planned, taken, msg) != 0) return 0;
        return taken;
    }
};

template <typename T>
void read_counted(std::string_view name, std::int32_t unit, std::int32_t dimarr, std::string_view dimnam,
                  bool room_by_incpar, elems<T> arr, elem_io<T> io, std::int32_t arrst, std::int32_t& total,
                  bool with_fill, std::string_view filpb, std::string& tfilpb, std::string& errmes) {
    // The first record is read alone, since it supplies total and the width on which the batches
    // are planned. Later records of numbers are tried in batches and fall back to single reads
    // whenever the file departs from the plan; strings and stream units use single reads
    // throughout.
    vt_callinfo::scope trace(name);
    tstlei(1, arrst, "E 1 110", errmes);
    tstlei(arrst, dimarr, "E 1 120", errmes);
    // The caller has to pass tfilpb already sized like filpb, although its content is replaced.
    if (with_fill)
        tsteqi(static_cast<std::int32_t>(filpb.size()), static_cast<std::int32_t>(tfilpb.size()), "E 1 130", errmes);
    const std::size_t lf = with_fill ? filpb.size() : 0;
    // Never store beyond the caller's array, whatever its declared size says.
    const std::int64_t last = std::min<std::int64_t>(dimarr, arr.size);
    std::string rec, msg;
    const bool direct = !std::is_same_v<T, std::string> && !is_stream(unit);
    // next is the array position for the coming value, nread the number of values passed so far,
    // and prevkrec the records-left count of the record before.
    std::int32_t next = arrst, nread = 0, prevkrec = 0;
    bool first = true;
    const std::size_t values_at = lf + 3 * i4;
    batch_plan plan;
    std::int32_t width = 0;  // values of the first record: those of every record but the last
    // Records asked for in the next batch, eight times as many while they are as expected: the
    // batches grow to the size the record layer shares among threads within three batches (a
    // doubling spent the first 2 MB of every array on one thread, in five batches).
    std::size_t ask = 2;
    while (true) {
        // After the first record of numbers on a sequential unit, the records that should follow
        // (as full as the first, the last one the rest) are read in batches straight into the
        // array. Those that are just as expected, in lengths, fill and all three counts, pass
        // every check below and store the same values; the first one that is not is read again
        // below, one record at a time, and gives what it always gave.
        if constexpr (!std::is_same_v<T, std::string>) {
            // Needs a first record to plan from, values in it to give a width, and at least one
            // record still to come.
            if (direct && !first && width > 0 && prevkrec > 1) {
                plan.make(ask, prevkrec, width, std::int64_t{total} - nread, next, last, values_at, sizeof(T));
                // A single planned record gains nothing from batching and is left to the read
                // below.
                if (plan.records() >= 2) {
                    const std::size_t taken = plan.read(unit, arr.base, filpb, total, msg);
                    // Moves the loop state on exactly as the single-record path would for the same
                    // records.
                    for (std::size_t k = 0; k < taken; ++k) {
                        nread += plan.count[k];
                        next += plan.count[k];
                        prevkrec = plan.krec[k];
                    }
                    // The final record was in this batch, so there is nothing more to read.
                    if (taken > 0 && prevkrec <= 1) break;
                    // Everything matched: the batch size goes 2, 16, 128 and then stays at 256,
                    // and the next round plans again without a single read.
                    if (taken == plan.records()) {
                        ask = std::min(ask * 8, batch_plan::most_records);
                        continue;
                    }
                }
                // Reached when no batch of two could be planned or one fell short. The next record
                // is read alone and batching starts small again.
                ask = 2;
            }
        }
        // A record of numbers on a sequential unit: its head first, then as many of its values as
        // the array has room for straight into their places.
        int ios = 0;
        std::string_view r;
        std::size_t record_len = 0;
        std::int64_t placed = -1;  // values read into the array already; -1: none, the record is in r
        bool split = false;
        if constexpr (!std::is_same_v<T, std::string>) split = direct;
        if (split) {
            // In a split read rec holds only the head; the values do not pass through it.
            rec.assign(values_at, '\0');
            // Called back with the record's length once the head is in rec, to say where the
            // values are to go. It reads the count from that head.
            const auto rest = [&](std::size_t len) -> std::span<std::byte> {
                record_len = len;
                const std::int32_t c = get_i32(rec.data() + lf + 2 * i4);
                const std::int64_t room = std::max<std::int64_t>(0, last - next + 1);
                // Nothing has been checked yet, so the count is limited by the room left in the
                // array and by the values the record really holds. A count of 1996 with room for
                // 10 places 10, and a negative count places none; the checks on the count follow
                // later.
                placed = std::clamp<std::int64_t>(
                    c, 0, std::min<std::int64_t>(room, static_cast<std::int64_t>((len - values_at) / sizeof(T))));
                // Strings do not come this way, as split is false for them, but the lambda is
                // compiled for them too.
                if constexpr (std::is_same_v<T, std::string>) return {};
                else if (placed == 0) return {};
                else return std::as_writable_bytes(std::span<T>(&arr(next), static_cast<std::size_t>(placed)));
            };
            ios = vtio::read_record_split(unit, std::as_writable_bytes(std::span<char>(rec.data(), rec.size())), rest, msg);
            if (ios == vtio::err_short_record) read_failed(name, errmes, vtio::err_short_record, unit);
            r = rec;
        } else {
            ios = counted_records::read_any_record(unit, rec, msg);
            r = rec;
            record_len = r.size();
        }
        if (ios != 0) read_failed(name, errmes, ios, unit);
        // The fill and the three counts are fetched at fixed offsets just below, so the record
        // must at least reach that far.
        if (record_len < values_at) read_failed(name, errmes, vtio::err_short_record, unit);
        if (with_fill) tfilpb.assign(r.substr(0, lf));
        const std::int32_t krec = get_i32(r.data() + lf);
        const std::int32_t rtotal = get_i32(r.data() + lf + i4);
        const std::int32_t count = get_i32(r.data() + lf + 2 * i4);
        tstlei(0, count, "E 1 210", errmes);
        tstlei(count, rtotal, "E 1 220", errmes);
        if (with_fill) tsteqc(tfilpb, filpb, "E 2 225", errmes);
        if (first) {
            // total is an output: it comes from the first record, and later records must repeat
            // it.
            total = rtotal;
            // Two policies for room: incpar is also given the name of the dimension, dimnam, while
            // the other branch simply compares the last position with dimarr.
            if (room_by_incpar) incpar(last_position(arrst, total), dimarr, dimnam, errmes);
            else tstlei(last_position(arrst, total), dimarr, "E 3 240", errmes);
        } else {
            // A missing, repeated or misplaced record breaks the countdown and shows up here.
            tsteqi(krec, prevkrec - 1, "E 2 230", errmes);
        }
        tsteqi(rtotal, total, "E 4 250", errmes);
        // Divides the bytes present instead of multiplying the count, so a huge count cannot
        // overflow. A record of 8000 bytes with a 16-byte head holds 7984 / 4 = 1996 numbers.
        if ((record_len - values_at) / static_cast<std::size_t>(io.width) < static_cast<std::size_t>(count))
            read_failed(name, errmes, vtio::err_short_record, unit);
        const std::int64_t room = std::max<std::int64_t>(0, last - next + 1);
        // Values beyond the room are dropped, but they still count in nread and next.
        const std::int64_t store = std::min<std::int64_t>(count, room);
        if constexpr (std::is_same_v<T, std::string>) {
            for (std::int64_t k = 0; k < store; ++k) io.get(r.data() + values_at + k * io.width, arr(next + k));
        } else if (store > 0 && placed < 0) {
            // Only for records that came whole into r; after a split read the values are already
            // in place.
            std::memcpy(&arr(next), r.data() + values_at, static_cast<std::size_t>(store) * sizeof(T));
        }
        // Kept for batch_plan, which expects later records to be as full as this one.
        if (first) width = count;
        // Adds what the file announces rather than what was stored, so the closing comparison with
        // total tests the file and not the size of the array.
        nread += count;
        next += count;
        prevkrec = krec;
        first = false;
        // The record with count 1 is the last. A count of 0 or less also ends the loop, and the
        // check on nread then decides whether the data were complete.
        if (krec <= 1) break;
    }
    tsteqi(nread, total, "E 4 260", errmes);
}

constexpr std::string_view blank_fill = "";

// The const overloads serve the writers and the others the readers. Each takes the size from the
// container itself, which is what limits access to memory that exists, apart from the declared
// dimarr.
template <typename T>
elems<const T> view(const vt::array1<T>& a) {
    return {a.data(), a.size()};
}
template <typename T>
elems<T> view(vt::array1<T>& a) {
    return {a.data(), a.size()};
}
template <typename T>
elems<const T> view(std::span<const T> a) {
    return {a.data(), static_cast<std::int64_t>(a.size())};
}
template <typename T>
elems<T> view(std::span<T> a) {
    return {a.data(), static_cast<std::int64_t>(a.size())};
}

}  // namespace

namespace counted_records {

// Returns one record's payload without its framing and gives a status instead of stopping.
// Sequential units leave the framing to the record layer; on a stream the leading length, payload
// and trailing length are read here by hand.
int read_any_record(std::int32_t unit, std::string& payload, std::string& msg) {
    if (!is_stream(unit)) {
        std::vector<std::byte> data;
        int ios = vtio::read_record_all(unit, data, msg);
        if (ios != 0) return ios;
        payload.assign(reinterpret_cast<const char*>(data.data()), data.size());
        return 0;
    }
    // Only the first read names a position; the following ones pass 0 and carry on where the
    // previous one ended.
    const std::int64_t start = vtio::stream_position(unit);
    std::int32_t lead = 0, trail = 0;
    int ios = vtio::stream_read(unit, start, &lead, i4, msg);
    if (ios != 0) return ios;
    // Checked before the resize, so that a nonsense length is treated as end of file and does not
    // lead to a huge allocation.
    if (lead < 0 || lead > vtio::file_size(unit)) return vtio::st_eof;
    payload.resize(static_cast<std::size_t>(lead));
    ios = vtio::stream_read(unit, 0, payload.data(), payload.size(), msg);
    if (ios == 0) ios = vtio::stream_read(unit, 0, &trail, i4, msg);
    if (ios != 0) return ios;
    // Both length words must agree, otherwise the read did not start at a record boundary or the
    // record is broken.
    if (trail != lead) {
        msg = "record lengths disagree";
        return vtio::err_corrupt;
    }
    return 0;
}

// The counterpart of read_any_record. On a stream the payload is put between two copies of its
// length and written in one call: 16 bytes of payload become 24 in the file.
int write_any_record(std::int32_t unit, std::string_view payload, std::string& msg) {
    if (!is_stream(unit)) return vtio::write_record(unit, payload.data(), payload.size(), msg);
    std::string framed;
    framed.reserve(payload.size() + 2 * i4);
    put_i32(framed, static_cast<std::int32_t>(payload.size()));
    framed += payload;
    put_i32(framed, static_cast<std::int32_t>(payload.size()));
    return vtio::stream_write(unit, 0, framed.data(), framed.size(), msg);
}

void write_record(std::string_view routine, std::int32_t unit, std::string_view payload,
                  std::string& errmes) {
    std::string msg;
    const int ios = write_any_record(unit, payload, msg);
    if (ios == 0) return;
    // Replaces whatever errmes held, so the stop reports the message from the write itself.
    errmes = "E-Error writing to unit: " + msg;
    termination::error_stop(routine, errmes, class_write, ios, unit);
}

std::int32_t record_capacity(std::string_view key) {
    // Starts at 0, so that is the answer if vtbnf1 does not set it; its message is dropped.
    std::int32_t v = 0;
    std::string ignored;
    vtbnf1(key, v, ignored);
    return v;
}

}  // namespace counted_records

// ---- writers ---------------------------------------------------------------------------------

void wr1c1b(std::int32_t unit, std::int32_t dimarr, const vt::array1<std::string>& arr, std::int32_t elen,
            std::int32_t arrst, std::int32_t total, std::int32_t mrecl, std::string_view filpb, std::string& errmes) {
    // The true argument puts filpb in front of the counts of every record; the writers without the
    // final b in their names pass false.
    write_counted("WR1C1B", unit, dimarr, view(arr), elem_io<std::string>{elen}, arrst, total, mrecl, true, filpb, errmes);
}
void wr1i1b(std::int32_t unit, std::int32_t dimarr, const vt::array1<std::int32_t>& arr, std::int32_t arrst,
            std::int32_t total, std::int32_t mrecl, std::string_view filpb, std::string& errmes) {
    write_counted("WR1I1B", unit, dimarr, view(arr), elem_io<std::int32_t>{4}, arrst, total, mrecl, true, filpb, errmes);
}
void wr1r1b(std::int32_t unit, std::int32_t dimarr, const vt::array1<float>& arr, std::int32_t arrst,
            std::int32_t total, std::int32_t mrecl, std::string_view filpb, std::string& errmes) {
    write_counted("WR1R1B", unit, dimarr, view(arr), elem_io<float>{4}, arrst, total, mrecl, true, filpb, errmes);
}
void wr1c1(std::int32_t unit, std::int32_t dimarr, const vt::array1<std::string>& arr, std::int32_t elen,
           std::int32_t arrst, std::int32_t total, std::int32_t mrecl, std::string& errmes) {
    write_counted("WR1C1", unit, dimarr, view(arr), elem_io<std::string>{elen}, arrst, total, mrecl, false, blank_fill,
                  errmes);
}
void wr1i1(std::int32_t unit, std::int32_t dimarr, const vt::array1<std::int32_t>& arr, std::int32_t arrst,
           std::int32_t total, std::int32_t mrecl, std::string& errmes) {
    write_counted("WR1I1", unit, dimarr, view(arr), elem_io<std::int32_t>{4}, arrst, total, mrecl, false, blank_fill,
                  errmes);
}
void wr1r1(std::int32_t unit, std::int32_t dimarr, const vt::array1<float>& arr, std::int32_t arrst,
           std::int32_t total, std::int32_t mrecl, std::string& errmes) {
    write_counted("WR1R1", unit, dimarr, view(arr), elem_io<float>{4}, arrst, total, mrecl, false, blank_fill, errmes);
}

// ---- readers ---------------------------------------------------------------------------------

void r1c1bd(std::int32_t unit, std::int32_t dimarr, std::string_view dimnam, vt::array1<std::string>& arr,
            std::int32_t elen, std::int32_t arrst, std::int32_t& total, std::string_view filpb,
            std::string& tfilpb, std::string& errmes) {
    // A string element has at least one character: the record's strings are counted in them.
    tstlei(1, elen, "E 1 105", errmes);
    // A negative elen becomes 0, so that it cannot turn into an enormous size when converted to
    // size_t.
    read_counted("R1C1BD", unit, dimarr, dimnam, true, view(arr), elem_io<std::string>{std::max(elen, 0)}, arrst, total,
                 true, filpb, tfilpb, errmes);
}
void r1i1bd(std::int32_t unit, std::int32_t dimarr, std::string_view dimnam, vt::array1<std::int32_t>& arr,
            std::int32_t arrst, std::int32_t& total, std::string_view filpb, std::string& tfilpb,
            std::string& errmes) {
    // The true after dimnam selects the incpar policy for room; the rd functions pass false and an
    // empty name instead.
    read_counted("R1I1BD", unit, dimarr, dimnam, true, view(arr), elem_io<std::int32_t>{4}, arrst, total, true, filpb,
                 tfilpb, errmes);
}
void r1r1bd(std::int32_t unit, std::int32_t dimarr, std::string_view dimnam, vt::array1<float>& arr,
            std::int32_t arrst, std::int32_t& total, std::string_view filpb, std::string& tfilpb,
            std::string& errmes) {
    read_counted("R1R1BD", unit, dimarr, dimnam, true, view(arr), elem_io<float>{4}, arrst, total, true, filpb, tfilpb,
                 errmes);
}
void rd1i1b(std::int32_t unit, std::int32_t dimarr, vt::array1<std::int32_t>& arr, std::int32_t arrst,
            std::int32_t& total, std::string_view filpb, std::string& tfilpb, std::string& errmes) {
    read_counted("RD1I1B", unit, dimarr, "", false, view(arr), elem_io<std::int32_t>{4}, arrst, total, true, filpb, tfilpb,
                 errmes);
}
void rd1c1(std::int32_t unit, std::int32_t dimarr, vt::array1<std::string>& arr, std::int32_t elen,
           std::int32_t arrst, std::int32_t& total, std::string& errmes) {
    // Only fills the tfilpb parameter; without a fill read_counted does not write to it.
    std::string none;
    tstlei(1, elen, "E 1 105", errmes);
    read_counted("RD1C1", unit, dimarr, "", false, view(arr), elem_io<std::string>{std::max(elen, 0)}, arrst, total, false,
                 blank_fill, none, errmes);
}
void rd1i1(std::int32_t unit, std::int32_t dimarr, vt::array1<std::int32_t>& arr, std::int32_t arrst,
           std::int32_t& total, std::string& errmes) {
    std::string none;
    read_counted("RD1I1", unit, dimarr, "", false, view(arr), elem_io<std::int32_t>{4}, arrst, total, false, blank_fill,
                 none, errmes);
}
void rd1r1(std::int32_t unit, std::int32_t dimarr, vt::array1<float>& arr, std::int32_t arrst, std::int32_t& total,
           std::string& errmes) {
    std::string none;
    read_counted("RD1R1", unit, dimarr, "", false, view(arr), elem_io<float>{4}, arrst, total, false, blank_fill, none,
                 errmes);
}

void wr1i1(std::int32_t unit, std::int32_t dimarr, std::span<const std::int32_t> arr, std::int32_t arrst,
           std::int32_t total, std::int32_t mrecl, std::string& errmes) {
    // As for the array overload, but position 1 is the first element of the span and the span's
    // length is the limit in memory.
    write_counted("WR1I1", unit, dimarr, view(arr), elem_io<std::int32_t>{4}, arrst, total, mrecl, false, blank_fill,
                  errmes);
}
void wr1r1(std::int32_t unit, std::int32_t dimarr, std::span<const float> arr, std::int32_t arrst,
           std::int32_t total, std::int32_t mrecl, std::string& errmes) {
    write_counted("WR1R1", unit, dimarr, view(arr), elem_io<float>{4}, arrst, total, mrecl, false, blank_fill, errmes);
}
void rd1i1(std::int32_t unit, std::int32_t dimarr, std::span<std::int32_t> arr, std::int32_t arrst,
           std::int32_t& total, std::string& errmes) {
    std::string none;
    read_counted("RD1I1", unit, dimarr, "", false, view(arr), elem_io<std::int32_t>{4}, arrst, total, false,
                 blank_fill, none, errmes);
}
void rd1r1(std::int32_t unit, std::int32_t dimarr, std::span<float> arr, std::int32_t arrst, std::int32_t& total,
           std::string& errmes) {
    std::string none;
    read_counted("RD1R1", unit, dimarr, "", false, view(arr), elem_io<float>{4}, arrst, total, false, blank_fill, none,
                 errmes);
}

// ---- xmrcbd ----------------------------------------------------------------------------------

void xmrcbd(std::int32_t unit, std::int32_t dimarr, std::string_view dimnam, vt::array1<std::string>& arr,
            std::int32_t elen, std::int32_t arrst, std::int32_t lentor, std::int32_t& total,
            std::string_view filpb, std::string& tfilpb, std::string& errmes) {
    // A reader for strings on a stream unit that does its own framing and gives its own message
    // for each inconsistency. The strings in the file have lentor characters, which may be fewer
    // than the elen of the receiving elements.
    constexpr std::string_view name = "XMRCBD";
    vt_callinfo::scope trace(name);
    auto corrupt = [&](std::string_view text) { termination::error_stop(name, text, class_user); };
    if (arrst <= 0) corrupt("Header Corrupted: Array start too small");
    if (filpb.size() != tfilpb.size()) corrupt("Header Corrupted: Wrong size for fill string");
    // Text wider than the receiving elements is refused, not cut; with no elements declared the
    // widths do not matter.
    if (dimarr > 0 && elen < lentor) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n  **STOP because of attempt to read  more characters from unit ",
                               std::to_string(unit),
                               "\\\\n   than there is room for in the receiving character variables.");
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "    LENTOREAD = ", std::to_string(lentor));
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "    LEN(ARR(1)) = ", std::to_string(elen));
        termination::error_stop(name, "E-ATTEMPT TO READ TOO MANY CHARACTERS", class_user);
    }
    const std::size_t lf = filpb.size();
    // With lentor 0 or less the width is 0: the elements read become empty, and the length check
    // below is skipped because it divides by width.
    const std::size_t width = static_cast<std::size_t>(std::max(lentor, 0));
    const std::int64_t last = std::min<std::int64_t>(dimarr, arr.size());
    std::string rec, msg;
    std::int32_t next = arrst, nread = 0, prevkrec = 0;
    bool first = true;
    while (true) {
        const std::int64_t start = vtio::stream_position(unit);
        std::int32_t lead = 0, trail = 0;
        int ios = vtio::stream_read(unit, start, &lead, i4, msg);
        // An impossible length is treated as end of file before any memory is reserved for it.
        if (ios == 0 && (lead < 0 || lead > vtio::file_size(unit))) ios = vtio::st_eof;
        if (ios == 0) {
            rec.resize(static_cast<std::size_t>(lead));
            ios = vtio::stream_read(unit, 0, rec.data(), rec.size(), msg);
        }
        // Each step runs only if the one before succeeded, so ios keeps the first failure for the
        // tests that follow.
        if (ios == 0) ios = vtio::stream_read(unit, 0, &trail, i4, msg);
        if (ios == vtio::st_eof) termination::error_stop(name, "E--END OF FILE DURING READ", class_eof, std::nullopt, unit);
        if (ios != 0) termination::error_stop(name, "E--READ ERROR", class_read, ios, unit);
        if (lead != trail) corrupt("Header Corrupted: record length do not match [1]");
        // Guarantees that the fill and the three counts read next lie inside rec.
        if (rec.size() < lf + 3 * i4) corrupt("Header Corrupted: record length do not match [1]");
        tfilpb.assign(rec, 0, lf);
        const std::int32_t krec = get_i32(rec.data() + lf);
        const std::int32_t rtotal = get_i32(rec.data() + lf + i4);
        const std::int32_t count = get_i32(rec.data() + lf + 2 * i4);
        if (count < 0) corrupt("Header Corrupted: NHERE too small");
        if (rtotal < count) corrupt("Header Corrupted: NHERE too large");
        // The strings announced must lie inside the record.
        if (width > 0 && (rec.size() - lf - 3 * i4) / width < static_cast<std::size_t>(count))
            corrupt("Header Corrupted: record length do not match [1]");
        if (tfilpb != filpb) corrupt("Header Corrupted: Non blanks at start");
        if (first) {
            total = rtotal;
            // The total comes from the first record; last_position keeps a very large one from
            // wrapping round before incpar sees it.
            incpar(last_position(arrst, total), dimarr, dimnam, errmes);
        } else if (krec != prevkrec - 1) {
            corrupt("Header Corrupted: Records missing");
        }
        if (rtotal != total) corrupt("Header Corrupted: Different number of entries");
        // Elements beyond the array are counted below but not stored.
        const std::int64_t store = std::min<std::int64_t>(count, std::max<std::int64_t>(0, last - next + 1));
        const char* p = rec.data() + lf + 3 * i4;
        for (std::int64_t k = 0; k < store; ++k) {
            // The characters read go to the front of the element, the rest stays blank.
            arr(next + k).assign(vt::trim_right(std::string_view(p + k * width, width)));
        }
        nread += count;
        next += count;
        prevkrec = krec;
        first = false;
        if (krec <= 1) break;
    }
    // The countdown may reach its end while the counts do not add up to the announced total; this
    // catches that.
    if (nread != total) corrupt("Header Corrupted: Not enough data in Header");
}

// ---- skarb -----------------------------------------------------------------------------------

namespace {

// The state skarb carries from record to record. It holds references to skarb's arguments, so it
// must not outlive that call.
struct skip_state {
    std::int32_t unit;
    std::string_view filpb;
    std::string& tfilpb;
    std::string& errmes;
    bool stream;
    std::int64_t pos = 0;  // stream: position of the next record
    std::string msg;
    std::vector<std::byte> head;

    // Reads the fill and a records-left count of `cw` bytes from the next record.
    std::int64_t next_count(std::size_t cw) {
        constexpr std::string_view name = "SKARB";
        const std::size_t lf = filpb.size();
        // Only the fill and one count are fetched; the rest of the record is passed over, which
        // makes skipping cheap for large arrays.
        head.resize(lf + cw);
        int ios;
        if (!stream) {
            std::size_t got = 0;
            ios = vtio::read_record(unit, head.data(), head.size(), got, msg);
        } else {
            std::int32_t lead = 0;
            ios = vtio::stream_read(unit, pos, &lead, i4, msg);
            // The record must be long enough for what is about to be read; a negative length fails
            // here too.
            if (ios == 0 && (lead < static_cast<std::int32_t>(head.size()))) ios = vtio::err_corrupt;
            if (ios == 0) ios = vtio::stream_read(unit, 0, head.data(), head.size(), msg);
            // Steps over the payload and both length words: a length of 8000 moves pos by 8008.
            // The unit itself stays just behind the head, so the next call reads from pos
            // explicitly.
            if (ios == 0) pos += static_cast<std::int64_t>(lead) + 2 * i4;
        }
        if (ios != 0) read_failed(name, errmes, ios, unit);
        tfilpb.assign(reinterpret_cast<const char*>(head.data()), lf);
        // The wide form of the header stores this count in 8 bytes.
        if (cw == 8) {
            std::int64_t v;
            std::memcpy(&v, head.data() + lf, 8);
            return v;
        }
        return get_i32(reinterpret_cast<const char*>(head.data()) + lf);
    }
};

}  // namespace

// Skips nskip arrays by reading only the start of each record and following the countdown to 1.
// Each array must begin at the current position, and a break in the fill or the countdown stops
// the program.
void skarb(std::int32_t unit, std::int32_t nskip, std::string_view filpb, std::string& tfilpb, std::string& errmes) {
    constexpr std::string_view name = "SKARB";
    vt_callinfo::scope trace(name);
    if (filpb.size() != tfilpb.size()) termination::error_stop(name, "File size is wrong", class_user);
    if (nskip < 1) termination::error_stop(name, errmes, class_user);
    skip_state s{unit, filpb, tfilpb, errmes, is_stream(unit), 0, {}, {}};
    // Skipping starts from where the unit stands now; from here on s.pos, not the unit, says where
    // the next record is.
    if (s.stream) s.pos = vtio::stream_position(unit);
    // tfilpb is the same string that next_count fills, so this tests the record read last.
    auto fill_ok = [&] {
        if (tfilpb != filpb) termination::error_stop(name, "Header Corrupted: Non blank at start", class_user);
    };
    for (std::int32_t a = 0; a < nskip; ++a) {
        std::int64_t krec = s.next_count(4);
        if (tfilpb != filpb)
            termination::error_stop(name, "Header Corrupted: Non blank at start:" + tfilpb, class_user);
        bool wide = false;
        // A first count of -1 marks the wide form: that record is only a marker, and the real
        // countdown starts in the next record with 8-byte counts.
        if (krec == -1) {
            if (!s.stream) termination::error_stop(name, "E-V3-Header not allowed on 4B file", class_internal);
            wide = true;
            krec = s.next_count(8);
            fill_ok();
            if (krec < 1) termination::error_stop(name, "E-Expect NRECI8 to be at least 1", class_internal);
        } else if (krec < 0) {
            termination::error_stop(name, "E-Unexpected negative NREC", class_internal);
        }
        // A single record was consumed by reading its head, so the array is done.
        if (krec == 1) continue;
        std::int64_t prev = krec;
        // The first record is already read and the last is checked after the loop, which leaves
        // krec - 2. With krec 4 the loop reads 3 and 2, and the read after it expects 1.
        for (std::int64_t m = 0; m < krec - 2; ++m) {
            const std::int64_t k = s.next_count(wide ? 8 : 4);
            fill_ok();
            if (k != prev - 1) {
                if (wide) termination::error_stop(name, "E-Expect KRECI8 to decrease by 1 [1]", class_internal);
                termination::error_stop(name, errmes, class_user);
            }
            prev = k;
        }
        const std::int64_t k = s.next_count(wide ? 8 : 4);
        fill_ok();
        // The last count must be 1 and also follow its predecessor. A first count of 0 gets past
        // the sign test above, but cannot satisfy both conditions here.
        if (k != 1 || k != prev - 1) {
            if (wide) termination::error_stop(name, "E-Expect KRECI8=1 at the end", class_internal);
            termination::error_stop(name, errmes, class_user);
        }
    }
    if (s.stream) {
        // Leave the unit just after the last array.
        std::int32_t dummy = 0;
        // The unit still stands behind the last head read. Reading the trailing length word, the 4
        // bytes before s.pos, leaves it exactly at s.pos and fails if the file ends before that.
        int ios = vtio::stream_read(unit, s.pos - i4, &dummy, i4, s.msg);
        if (ios != 0) read_failed(name, errmes, ios, unit);
    }
}
