// Record-oriented file units: what the library's file routines open, read, write and position.
//
// Units are plain 32-bit numbers (the unit pool hands out 51..1074). Every operation returns a
// status: 0 ok, -1 end of file, -2 end of record, positive for an error, with the error's text
// in `msg`. Files are buffered so that large arrays move in a few large system calls.
// Sequential units follow the classic rules: a write makes the record written the last one of
// the file; reading the end of file gives st_eof once, and any transfer after that is refused
// (err_after_eof) until a rewind or backspace. Units still open at process exit are flushed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vtio {

inline constexpr int st_ok = 0;
inline constexpr int st_eof = -1;
inline constexpr int st_eor = -2;

// Error statuses of the layer's own (system errors are passed on as their errno value).
inline constexpr int err_wrong_kind = 5001;       // operation does not fit the unit's form or access
inline constexpr int err_bad_option = 5002;       // open options refused, or no such direct record
inline constexpr int err_already_open = 5004;     // unit or file already connected
inline constexpr int err_not_open = 5005;         // no file connected to the unit
inline constexpr int err_read_only = 5007;        // write on a unit opened read-only
inline constexpr int err_after_eof = 5008;        // transfer after the end of file was read
inline constexpr int err_record_too_long = 5015;  // record longer than the unit allows
inline constexpr int err_short_record = 5016;     // read asked for more bytes than the record holds
inline constexpr int err_corrupt = 5017;          // record lengths missing, cut or disagreeing

enum class Access { sequential, direct, stream };
enum class Form { formatted, unformatted };

struct OpenOptions {
    std::string status = "unknown";  // old, new, replace, scratch, unknown
    Access access = Access::sequential;
    Form form = Form::formatted;
    bool read_only = false;
    std::int32_t recl = 0;           // direct access: record length in bytes
    bool append = false;             // position at the end after opening
};

// old: the file must exist; new: it must not; replace: created or emptied; unknown: opened or
// created; scratch: an unnamed temporary (name ignored) gone at close. A unit already connected,
// or a file connected to another unit unless both only read it, is err_already_open. An existing
// file that may not be written is connected read-only for old and unknown.
int open_unit(std::int32_t unit, const std::string& name, const OpenOptions& opts, std::string& msg);
// Closing an unconnected unit does nothing. A close whose buffered data cannot be written keeps
// the unit open and returns the error, so that it can be tried again.
int close_unit(std::int32_t unit, bool delete_file, std::string& msg);
// Closes a unit whose buffered data cannot be written, without them: a kept file holds what
// reached it before.
int discard_unit(std::int32_t unit, bool delete_file, std::string& msg);
// A write to the file may fail only when the buffer goes out to it, which may be at a later
// write, a read, a positioning, a flush or the close. The status of the first system write of
// the unit's connection that failed (0 when none did, or the unit is not open), with its text
// in `text` when given: it stays until the unit is closed, also when a later write succeeds.
int write_failure(std::int32_t unit, std::string* text = nullptr);
// The last system write of the process that failed: its unit, status and text; false when none
// has failed.
bool last_write_failure(std::int32_t& unit, int& status, std::string& text);
// Writes out what every open unit holds. At the first unit whose writes have not all reached
// its file (now, or at a write that failed before), the status, with `unit` the unit and `msg`
// the error's text.
int flush_all_units(std::int32_t& unit, std::string& msg);
bool is_open(std::int32_t unit);
int rewind_unit(std::int32_t unit, std::string& msg);
int backspace_unit(std::int32_t unit, std::string& msg);
int endfile_unit(std::int32_t unit, std::string& msg);  // truncates the file at the current record
int flush_unit(std::int32_t unit, std::string& msg);
// Flushes and closes every open unit (also run at process exit); returns the first error.
int close_all_units(std::string& msg);

// Sequential formatted: one line per record; a trailing CR is dropped on read; a line longer than
// 256 MiB (a device that never ends one) is err_record_too_long.
int write_line(std::int32_t unit, std::string_view line, std::string& msg);
int read_line(std::int32_t unit, std::string& line, std::string& msg);

// Sequential unformatted: 4-byte little-endian length before and after each record.
int write_record(std::int32_t unit, const void* data, std::size_t nbytes, std::string& msg);
// One record made of several pieces written back to back.
int write_record_parts(std::int32_t unit, std::span<const std::span<const std::byte>> pieces, std::string& msg);
// Several records back to back, record k made of the next counts[k] pieces: large batches go out
// in a few gathered system writes.
int write_records(std::int32_t unit, std::span<const std::span<const std::byte>> pieces,
                  std::span<const std::size_t> counts, std::string& msg);
// Reads the next record in two steps: its first head.size() bytes into head, then the bytes that
// follow into the memory that `rest` names, given the record's length and the head (at most the
// rest of the record; what the record holds beyond it is skipped). Large rests come straight from
// the system into that memory. A record shorter than head is err_short_record.
int read_record_split(std::int32_t unit, std::span<std::byte> head,
                      const std::function<std::span<std::byte>(std::size_t len)>& rest, std::string& msg);
// Reads the records that follow in a few gathered system reads straight into the caller's
// memory, for a reader that knows what they should look like: record k is expected to be the
// next counts[k] pieces back to back, its length their total. In order, record k is taken when
// its leading and trailing lengths both equal that total and accept(k) holds (the caller's own
// checks of the bytes now in its pieces). From the first record not taken on, or one the file
// ends inside, nothing is taken: the unit is left at its start, for the one-record readers to
// read and report exactly as they would have. `taken` gets the number taken. The pieces of
// records not taken may have been written to. A status other than st_ok (and nothing taken)
// comes only from a unit that cannot be read here or a failed system read.
int read_records_expected(std::int32_t unit, std::span<const std::span<std::byte>> pieces,
                          std::span<const std::size_t> counts, const std::function<bool(std::size_t k)>& accept,
                          std::size_t& taken, std::string& msg);
// Reads the first nbytes of the next record (the rest is skipped); a record shorter than nbytes
// is an error. `got` receives the record's full length.
int read_record(std::int32_t unit, void* data, std::size_t nbytes, std::size_t& got, std::string& msg);
// Reads the whole next record. Records whose lengths are cut, disagree or run past the end of
// the file are err_corrupt, never end of file.
int read_record_all(std::int32_t unit, std::vector<std::byte>& data, std::string& msg);

// Threads that share one large read (of 2 MiB or more, at least 1 MiB each): 0, the default,
// takes the processors this process may run on, at most 4; 1 reads on the calling thread alone.
void set_read_threads(std::size_t threads);

// Stream access: 1-based byte positions; pos 0 means "at the current position".
int stream_write(std::int32_t unit, std::int64_t pos, const void* data, std::size_t nbytes, std::string& msg);
// Several pieces written back to back, in one system call when they are large together.
int stream_write_parts(std::int32_t unit, std::int64_t pos, std::span<const std::span<const std::byte>> pieces,
                       std::string& msg);
// A read that reaches the end of the file gives st_eof (the bytes that were there are read).
int stream_read(std::int32_t unit, std::int64_t pos, void* data, std::size_t nbytes, std::string& msg);
// Consecutive bytes read into several pieces back to back, in one gathered system read when
// they are not in the buffer already; st_eof when the file ends before the last piece is full.
int stream_read_parts(std::int32_t unit, std::int64_t pos, std::span<const std::span<std::byte>> pieces,
                      std::string& msg);
// Copies nbytes of the file on stream unit `from`, starting at byte from_pos, unchanged to stream
// unit `to` at to_pos (0: its current position), inside the system where it can (no pass through
// this process's memory), else in large blocks. Both positions end after the bytes copied. Bytes
// beyond the end of `from` give st_eof; overlapping ranges of one file are err_bad_option.
int stream_copy(std::int32_t from, std::int64_t from_pos, std::int64_t nbytes, std::int32_t to, std::int64_t to_pos,
                std::string& msg);
// A read of a few bytes for a walk that skips over most of a file (record lengths and heads):
// as stream_read, but bytes not in the buffer come straight from the system when the file's
// pages are in memory, so the bytes skipped are never read; only from a file that must come from
// the disk does it fill the buffer as stream_read does, so that the walk reads the disk in order.
int stream_peek(std::int32_t unit, std::int64_t pos, void* data, std::size_t nbytes, std::string& msg);
// Peeks of nbytes (at most 16 KiB) at each of several positions, for walks whose later
// positions are guessed: out receives them side by side, nbytes apart. Where the system offers
// batches of reads, those whose bytes are in memory come in one system call; the others, and
// every position where it does not, are left to stream_peek. Returns how many of the first
// positions were read in full (at least the first unless stream_peek would fail on it); the
// position is then after the last of them.
std::size_t stream_peek_many(std::int32_t unit, std::span<const std::int64_t> positions, std::size_t nbytes,
                             std::byte* out, std::string& msg);
std::int64_t stream_position(std::int32_t unit);  // position of the next byte, 1-based
std::int64_t file_size(std::int32_t unit);

// What tells one state of a file from another: the file (device, inode), its size and the
// times of its last change of data and of status. A file whose stamp is unchanged holds the
// bytes it held when the stamp was taken.
struct FileStamp {
    std::uint64_t dev = 0, ino = 0;
    std::int64_t size = -1;
    std::int64_t mtime_ns = 0, ctime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the unit's file after its pending writes are written; false when the unit is not
// open, is a scratch file, or the writes or the status cannot be had.
bool file_stamp(std::int32_t unit, FileStamp& stamp);

// Direct access: fixed record length, 1-based record numbers. A shorter write fills the rest of
// the record (zero bytes, blanks when formatted); a record beyond the end is err_bad_option.
int direct_write(std::int32_t unit, std::int64_t rec, const void* data, std::size_t nbytes, std::string& msg);
int direct_read(std::int32_t unit, std::int64_t rec, void* data, std::size_t nbytes, std::string& msg);

struct UnitInfo {
    bool opened = false;
    std::string name;
    Access access = Access::sequential;
    Form form = Form::formatted;
    bool read_only = false;
    std::int32_t recl = 0;
    bool scratch = false;
    std::int64_t size = -1;      // bytes, including data still buffered
    std::int64_t position = -1;  // 1-based position of the next byte
};
bool inquire_unit(std::int32_t unit, UnitInfo& info);
// Whether a file exists, whether it is connected, and on which unit (0 when none).
void inquire_file(const std::string& name, bool& exists, bool& opened, std::int32_t& unit);

// A file written under another name until it is complete: while a name is stood in for, every
// open and inquiry of `name` reaches the file `stand_in` instead, and a unit keeps `name` as the
// name it was opened with. Names are matched as the system resolves them (vtfs::resolved_name).
void set_stand_in(const std::string& name, const std::string& stand_in);
// The file that opens of `name` reach: its stand-in, or `name` itself.
std::string physical_name(const std::string& name);
// Gives the stand-in its real name (replacing a file there) and ends the standing in; units
// connected to it stay connected. False, with `msg`, when the rename fails.
bool settle_stand_in(const std::string& name, std::string& msg);
// Ends the standing in, leaving the stand-in where it is.
void drop_stand_in(const std::string& name);
// The file a unit is connected to now stands under the name `to` (renamed by the caller): a
// unit closed with delete removes it there.
void follow_rename(const std::string& to);

}  // namespace vtio
