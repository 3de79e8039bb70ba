// Record-oriented file units: the unit table, buffered byte access and the record kinds on top.
#include "platform/record_io.hpp"

#include <fcntl.h>
#include <linux/io_uring.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/file_identity.hpp"
#include "platform/fs_process.hpp"
#include "platform/kept_threads.hpp"
#include "platform/run_claim.hpp"

namespace vtio {

namespace {

constexpr std::size_t buffer_capacity = std::size_t{1} << 20;
// A small read outside the window fills this much of it, and twice as much each time the reads
// run on from the window's end, up to the whole window: a reader that moves on through small
// records soon reads the file in large pieces, while the head of a large array (a few small
// fields before it) does not pull a whole window of its values through the buffer.
constexpr std::size_t first_fill = std::size_t{1} << 16;
// Pieces at least this long go to the system without passing through the buffer.
constexpr std::size_t bypass_threshold = 16384;
// A large read also fetches this many following bytes into the window: the trailing length, the
// next record's length and leading fields, and a small record before a large one (the old
// layout's bounds record), so that the next large read goes straight to the caller again.
constexpr std::size_t read_tail = 256;
// Pieces of one gathered system write or read (the system's limit).
constexpr int max_gather = 1024;
constexpr std::int64_t max_record_length = std::numeric_limits<std::int32_t>::max();
// Longest line read, far beyond any line of a text file the system reads: a file that never ends
// its line, such as a device, is refused instead of gathered without end.
constexpr std::size_t max_line_length = std::size_t{1} << 28;

struct UnitFile {
    int fd = -1;
    std::string name;            // as given to open
    std::filesystem::path path;  // absolute, for deleting after a change of directory
    Access access = Access::sequential;
    Form form = Form::formatted;
    bool read_only = false;
    bool scratch = false;
    std::int32_t recl = 0;
    file_identity::id id;  // the file connected (links followed)

    std::int64_t pos = 0;   // 0-based offset of the next byte
    std::int64_t size = 0;  // file size including buffered bytes

    // Window of file bytes [buf_off, buf_off + buf_len); bytes [dirty_lo, dirty_hi) of it are
    // newer than the file.
    std::unique_ptr<std::byte[]> buf;
    std::int64_t buf_off = 0;
    std::size_t buf_len = 0;
    std::size_t dirty_lo = 0;
    std::size_t dirty_hi = 0;

    int write_error = 0;     // the status of the first write of this connection that failed
    std::string write_error_text;
    bool after_eof = false;  // sequential: the end of file has been read
    bool writing = false;    // sequential: the last transfer was a write
    bool open_line = false;  // formatted: the position follows a last line read without its line end
    bool nowait_reads = true;  // reads that fail instead of waiting for the disk are offered
    // Bytes the last small read outside the window asked for; 0 after a large read, which
    // shows a reader of large pieces: its next small read starts small again.
    std::size_t fill = 0;

    // A read-only mapping of the file's bytes [map_off, map_off + map_len), every page of which
    // was in memory when it was made: batches of peeks take their bytes from it (peek_mapped).
    std::byte* map = nullptr;
    std::int64_t map_off = 0;
    std::size_t map_len = 0;
    std::int64_t map_refused = -1;  // start of the last window found not wholly in memory
    bool mappable = true;           // false once the file could not be mapped

    UnitFile() = default;
    UnitFile(const UnitFile&) = delete;
    UnitFile& operator=(const UnitFile&) = delete;
    ~UnitFile() {
        if (map != nullptr) ::munmap(map, map_len);
    }
};

// Gives up the unit's mapping (before the file is cut, when it closes).
void drop_map(UnitFile& u) {
    if (u.map != nullptr) ::munmap(u.map, u.map_len);
    u.map = nullptr;
    u.map_len = 0;
}

std::map<std::int32_t, std::unique_ptr<UnitFile>>* table_ptr = nullptr;

void close_all_at_exit() {
    std::string msg;
    if (close_all_units(msg) != st_ok) std::fprintf(stderr, "%s\n", msg.c_str());
}

std::map<std::int32_t, std::unique_ptr<UnitFile>>& table() {
    if (table_ptr == nullptr) {
        // Never destroyed: units may still be closed by other code running at exit.
        table_ptr = new std::map<std::int32_t, std::unique_ptr<UnitFile>>();
        std::atexit(close_all_at_exit);
    }
    return *table_ptr;
}

// Stand-in files by the absolute name they stand in for.
std::map<std::string, std::string>& stand_ins() {
    static std::map<std::string, std::string> m;
    return m;
}

std::string stand_in_key(const std::string& name) { return vtfs::resolved_name(name); }

UnitFile* find(std::int32_t unit) {
    auto& t = table();
    auto it = t.find(unit);
    return it == t.end() ? nullptr : it->second.get();
}

std::string describe(std::int32_t unit, const UnitFile* u) {
    std::string d = "unit " + std::to_string(unit);
    if (u != nullptr && !u->name.empty()) d += " (file " + u->name + ")";
    return d;
}

int fail(int status, std::string& msg, std::string text) {
    msg = std::move(text);
    return status;
}

int sys_fail(int err, std::string& msg, const std::string& what, std::int32_t unit, const UnitFile* u) {
    return fail(err == 0 ? EIO : err, msg, what + " failed on " + describe(unit, u) + ": " + std::strerror(err));
}

int not_open(std::int32_t unit, std::string& msg) {
    return fail(err_not_open, msg, "No file is connected to unit " + std::to_string(unit));
}

// Whole-buffer system reads and writes at an offset; a read stops early only at end of file.
int pread_all(int fd, void* dst, std::size_t n, std::int64_t off, std::size_t& got) {
    got = 0;
    auto* p = static_cast<char*>(dst);
    while (got < n) {
        ssize_t r = ::pread(fd, p + got, n - got, static_cast<off_t>(off + static_cast<std::int64_t>(got)));
        if (r < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return 0;
}

// Moves past the first done bytes of the iovecs.
void advance_iov(iovec*& iov, int& cnt, std::size_t done) {
    while (cnt > 0 && done >= iov->iov_len) {
        done -= iov->iov_len;
        ++iov;
        --cnt;
    }
    if (cnt > 0) {
        iov->iov_base = static_cast<char*>(iov->iov_base) + done;
        iov->iov_len -= done;
    }
}

int pwritev_all(int fd, iovec* iov, int cnt, std::int64_t off) {
    while (cnt > 0) {
        ssize_t r = ::pwritev(fd, iov, cnt, static_cast<off_t>(off));
        if (r < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (r == 0) return EIO;
        off += r;
        advance_iov(iov, cnt, static_cast<std::size_t>(r));
    }
    return 0;
}

int pwrite_all(int fd, const void* src, std::size_t n, std::int64_t off) {
    iovec v{const_cast<void*>(src), n};
    return pwritev_all(fd, &v, 1, off);
}

// The last system write of the process that failed.
struct failed_write {
    std::int32_t unit = 0;
    int status = st_ok;
    std::string text;
};
failed_write last_failed_write;

// A system write that failed: the unit remembers it until it is closed.
int write_fail(int err, std::string& msg, std::int32_t unit, UnitFile& u) {
    const int s = sys_fail(err, msg, "Write", unit, &u);
    if (u.write_error == 0) {
        u.write_error = s;
        u.write_error_text = msg;
    }
    last_failed_write = {unit, s, msg};
    return s;
}

// Writes the newer part of the window to the file.
int flush_buffer(std::int32_t unit, UnitFile& u, std::string& msg) {
    if (u.dirty_hi <= u.dirty_lo) return st_ok;
    int e = pwrite_all(u.fd, u.buf.get() + u.dirty_lo, u.dirty_hi - u.dirty_lo,
                       u.buf_off + static_cast<std::int64_t>(u.dirty_lo));
    if (e != 0) return write_fail(e, msg, unit, u);
    u.dirty_lo = u.dirty_hi = 0;
    return st_ok;
}

void ensure_buffer(UnitFile& u) {
    if (!u.buf) u.buf = std::make_unique_for_overwrite<std::byte[]>(buffer_capacity);
}

// Reads into the iovecs until want bytes are in (a last iovec beyond them takes what comes with
// the same system read) or the end of the file; total gets every byte read.
int preadv_upto(int fd, iovec* iov, int cnt, std::int64_t off, std::size_t want, std::size_t& total) {
    total = 0;
    while (cnt > 0 && total < want) {
        ssize_t r = ::preadv(fd, iov, cnt, static_cast<off_t>(off));
        if (r < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (r == 0) break;
        total += static_cast<std::size_t>(r);
        off += r;
        advance_iov(iov, cnt, static_cast<std::size_t>(r));
    }
    return 0;
}

// A read of at least this many bytes is shared among threads when the process may run on more
// than one processor, each thread taking at least parallel_share of it: copies out of the page
// cache (and reads from the device) then run side by side.
constexpr std::size_t parallel_read_min = std::size_t{2} << 20;
constexpr std::size_t parallel_share = std::size_t{1} << 20;
constexpr std::size_t max_read_threads = 4;

std::atomic<std::size_t> read_threads_setting{0};

// Threads that share a read of n bytes: 1 reads alone.
std::size_t read_threads(std::size_t n) {
    if (n < parallel_read_min) return 1;
    std::size_t threads = read_threads_setting.load(std::memory_order_relaxed);
    if (threads == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int cpus = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
        threads = std::min(static_cast<std::size_t>(std::max(cpus, 1)), max_read_threads);
    }
    return std::clamp<std::size_t>(n / parallel_share, 1, threads);
}

// One thread's run of a shared read: its own iovecs and where they start in the file.
struct read_share {
    std::vector<iovec> iov;
    std::int64_t off = 0;
    std::size_t want = 0;
    std::size_t got = 0;
    int err = 0;

    void run(int fd) {
        iovec* v = iov.data();
        int left = static_cast<int>(iov.size());
        std::int64_t at = off;
        while (left > 0) {
            const int cnt = std::min(left, max_gather);
            std::size_t batch = 0;
            for (int i = 0; i < cnt; ++i) batch += v[i].iov_len;
            std::size_t r = 0;
            if ((err = preadv_upto(fd, v, cnt, at, batch, r)) != 0) return;
            got += r;
            if (r < batch) return;  // end of file
            at += static_cast<std::int64_t>(r);
            v += cnt;
            left -= cnt;
        }
    }
};

// Threads kept for shared reads, started when first needed and waiting between reads: a read of
// a few megabytes is shared without the cost of starting threads. One read at a time uses them;
// a read that finds them busy (a read on another thread) runs its shares alone. A child process
// made by fork has none of its parent's threads and starts its own.
// A large array comes in batches of records, one shared read each, a few microseconds apart: a
// thread that has run its share, or the caller waiting for the shares, first gives its processor
// away for a while (about 1 ms), looking between turns for the next batch or the last share, and
// only then sleeps. Woken from sleep on another processor, a thread took tens of microseconds to
// run again, twice a batch; waiting awake for 0.1 ms, the pool's threads still took 60-70 us
// (the slowest quarter) to take their share of a read of three arrays' batches, as the gaps
// between the arrays' reads and the checks between them are longer (with 1 ms: about 1 us, and
// a shared read 0.46-0.50 ms against 0.50-0.58, median).
class read_pool {
public:
    static read_pool& get() { return vtkern::per_process<read_pool>(); }

    // Runs every share, on the calling thread and on the pool's threads.
    void run(std::vector<read_share>& shares, int fd) {
        std::unique_lock one(busy_, std::try_to_lock);
        if (!one.owns_lock()) {
            for (read_share& s : shares) s.run(fd);
            return;
        }
        std::unique_lock lk(m_);
        while (workers_ + 1 < shares.size()) {
            try {
                std::thread(&read_pool::work, this).detach();
                ++workers_;
            } catch (const std::system_error&) {
                break;
            }
        }
        shares_ = shares.data();
        count_ = shares.size();
        fd_ = fd;
        next_ = 0;
        finished_.store(0, std::memory_order_relaxed);
        posted_.fetch_add(1, std::memory_order_release);
        if (workers_ > 0) wake_.notify_all();
        while (next_ < count_) {
            read_share& s = shares_[next_++];
            lk.unlock();
            s.run(fd);
            lk.lock();
            finished_.fetch_add(1, std::memory_order_release);
        }
        if (finished_.load(std::memory_order_relaxed) < count_) {
            const std::size_t all = count_;
            lk.unlock();
            vtkern::yield_while([&] { return finished_.load(std::memory_order_acquire) < all; }, yield_for);
            lk.lock();
            done_.wait(lk, [&] { return finished_.load(std::memory_order_relaxed) == count_; });
        }
        shares_ = nullptr;
        count_ = next_ = 0;
        finished_.store(0, std::memory_order_relaxed);
    }

private:
    // How long a thread waits awake for the next batch or the last share.
    static constexpr auto yield_for = std::chrono::microseconds(1000);

    void work() {
        std::unique_lock lk(m_);
        for (;;) {
            if (next_ >= count_) {
                const std::uint64_t seen = posted_.load(std::memory_order_relaxed);
                lk.unlock();
                vtkern::yield_while([&] { return posted_.load(std::memory_order_acquire) == seen; },
                                    yield_for);
                lk.lock();
                wake_.wait(lk, [&] { return next_ < count_; });
            }
            read_share& s = shares_[next_++];
            const int fd = fd_;
            lk.unlock();
            s.run(fd);
            lk.lock();
            if (finished_.fetch_add(1, std::memory_order_release) + 1 == count_) done_.notify_one();
        }
    }

    std::mutex busy_;  // held by the read using the pool
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::size_t workers_ = 0;
    read_share* shares_ = nullptr;
    std::size_t count_ = 0, next_ = 0;
    int fd_ = -1;
    // Changed under m_, also read without it while a thread gives its processor away: the shares
    // of this read finished, and the reads posted so far.
    std::atomic<std::size_t> finished_{0};
    std::atomic<std::uint64_t> posted_{0};
};

// Reads the iovecs' bytes from off on with `threads` threads, each a run of about equal size.
// total counts the bytes read from the start without a gap: below the iovecs' total only at the
// end of the file. The first failing run's error is returned.
int preadv_shared(int fd, std::span<const iovec> iov, std::int64_t off, std::size_t threads, std::size_t& total) {
    std::size_t all = 0;
    for (const iovec& v : iov) all += v.iov_len;
    std::vector<read_share> shares(threads);
    std::size_t k = 0, in = 0, done = 0;  // next iovec, bytes of it taken, bytes handed out
    for (std::size_t t = 0; t < threads; ++t) {
        read_share& s = shares[t];
        s.off = off + static_cast<std::int64_t>(done);
        s.want = t + 1 == threads ? all - done : all / threads;
        std::size_t need = s.want;
        while (need > 0) {
            const std::size_t c = std::min(need, iov[k].iov_len - in);
            s.iov.push_back({static_cast<char*>(iov[k].iov_base) + in, c});
            need -= c;
            in += c;
            if (in == iov[k].iov_len) {
                ++k;
                in = 0;
            }
        }
        done += s.want;
    }
    read_pool::get().run(shares, fd);
    total = 0;
    for (const read_share& s : shares) {
        if (s.err != 0) return s.err;
        total += s.got;
        if (s.got < s.want) break;
    }
    return 0;
}

// A shared read of the iovecs at the unit's position, which moves past the bytes read (total);
// the window then holds nothing, as after any large read straight into the caller's memory.
int read_shared(std::int32_t unit, UnitFile& u, std::span<const iovec> iov, std::size_t threads, std::size_t& total,
                std::string& msg) {
    if (int e = preadv_shared(u.fd, iov, u.pos, threads, total); e != 0) return sys_fail(e, msg, "Read", unit, &u);
    u.pos += static_cast<std::int64_t>(total);
    u.buf_off = u.pos;
    u.buf_len = 0;
    u.fill = 0;
    return st_ok;
}

// Reads up to n bytes at the current position; `got` < n only at end of file.
int read_bytes(std::int32_t unit, UnitFile& u, void* dst, std::size_t n, std::size_t& got, std::string& msg) {
    got = 0;
    auto* out = static_cast<std::byte*>(dst);
    while (got < n) {
        if (u.buf_len > 0 && u.pos >= u.buf_off && u.pos < u.buf_off + static_cast<std::int64_t>(u.buf_len)) {
            auto off = static_cast<std::size_t>(u.pos - u.buf_off);
            std::size_t c = std::min(n - got, u.buf_len - off);
            std::memcpy(out + got, u.buf.get() + off, c);
            got += c;
            u.pos += static_cast<std::int64_t>(c);
            continue;
        }
        if (int s = flush_buffer(unit, u, msg); s != st_ok) return s;
        std::size_t want = n - got;
        if (const std::size_t threads = read_threads(want); threads > 1) {
            const iovec v{out + got, want};
            std::size_t total = 0;
            if (int s = read_shared(unit, u, std::span<const iovec>(&v, 1), threads, total, msg); s != st_ok) return s;
            got += total;
            if (total < want) break;
            continue;
        }
        if (want >= bypass_threshold) {
            // Large read: straight into the caller's memory, and whatever follows into the window.
            ensure_buffer(u);
            iovec v[2] = {{out + got, want}, {u.buf.get(), read_tail}};
            std::size_t total = 0;
            int cnt = 2;
            iovec* iv = v;
            std::int64_t off = u.pos;
            for (;;) {
                ssize_t r = ::preadv(u.fd, iv, cnt, static_cast<off_t>(off));
                if (r < 0) {
                    if (errno == EINTR) continue;
                    return sys_fail(errno, msg, "Read", unit, &u);
                }
                if (r == 0) break;
                total += static_cast<std::size_t>(r);
                off += r;
                if (total >= want) break;  // the caller's part is complete
                iv->iov_base = static_cast<char*>(iv->iov_base) + r;
                iv->iov_len -= static_cast<std::size_t>(r);
            }
            std::size_t mine = std::min(total, want);
            got += mine;
            u.pos += static_cast<std::int64_t>(mine);
            u.buf_off = u.pos;
            u.buf_len = total - mine;
            u.fill = 0;
            if (mine < want) break;
            continue;
        }
        ensure_buffer(u);
        const bool onward = u.fill > 0 && u.buf_len > 0 && u.pos == u.buf_off + static_cast<std::int64_t>(u.buf_len);
        u.fill = onward ? std::min(2 * u.fill, buffer_capacity) : first_fill;
        std::size_t r = 0;
        if (int e = pread_all(u.fd, u.buf.get(), u.fill, u.pos, r); e != 0)
            return sys_fail(e, msg, "Read", unit, &u);
        u.buf_off = u.pos;
        u.buf_len = r;
        if (r == 0) break;
    }
    return st_ok;
}

// Reads consecutive bytes at the current position into pieces, back to back: what the window
// holds from it, the rest in gathered system reads straight into the pieces; the bytes after the
// last piece go into the window. got < the pieces' total only at the end of the file.
int read_pieces(std::int32_t unit, UnitFile& u, std::span<const std::span<std::byte>> pieces, std::size_t& got,
                std::string& msg) {
    got = 0;
    std::size_t k = 0, at = 0;  // piece and offset in it of the next byte
    auto skip_empty = [&] {
        while (k < pieces.size() && at == pieces[k].size()) {
            ++k;
            at = 0;
        }
    };
    skip_empty();
    while (k < pieces.size() && u.buf_len > 0 && u.pos >= u.buf_off &&
           u.pos < u.buf_off + static_cast<std::int64_t>(u.buf_len)) {
        const auto off = static_cast<std::size_t>(u.pos - u.buf_off);
        const std::size_t c = std::min(pieces[k].size() - at, u.buf_len - off);
        std::memcpy(pieces[k].data() + at, u.buf.get() + off, c);
        at += c;
        got += c;
        u.pos += static_cast<std::int64_t>(c);
        skip_empty();
    }
    if (k == pieces.size()) return st_ok;
    if (int s = flush_buffer(unit, u, msg); s != st_ok) return s;
    std::size_t rest = pieces[k].size() - at;
    for (std::size_t i = k + 1; i < pieces.size(); ++i) rest += pieces[i].size();
    if (const std::size_t threads = read_threads(rest); threads > 1) {
        std::vector<iovec> v;
        v.reserve(pieces.size() - k);
        for (std::size_t i = k; i < pieces.size(); ++i) {
            const std::size_t from = i == k ? at : 0;
            if (pieces[i].size() > from) v.push_back({pieces[i].data() + from, pieces[i].size() - from});
        }
        std::size_t total = 0;
        if (int s = read_shared(unit, u, v, threads, total, msg); s != st_ok) return s;
        got += total;
        return st_ok;
    }
    ensure_buffer(u);
    while (k < pieces.size()) {
        iovec v[max_gather];
        int cnt = 0;
        std::size_t want = 0, k2 = k, at2 = at;
        while (k2 < pieces.size() && cnt < max_gather - 1) {
            const std::size_t c = pieces[k2].size() - at2;
            if (c > 0) {
                v[cnt++] = {pieces[k2].data() + at2, c};
                want += c;
            }
            ++k2;
            at2 = 0;
        }
        const bool last = k2 == pieces.size();
        if (last) v[cnt++] = {u.buf.get(), read_tail};
        std::size_t total = 0;
        if (int e = preadv_upto(u.fd, v, cnt, u.pos, want, total); e != 0) return sys_fail(e, msg, "Read", unit, &u);
        const std::size_t mine = std::min(total, want);
        got += mine;
        u.pos += static_cast<std::int64_t>(mine);
        u.buf_off = u.pos;
        u.buf_len = last ? total - mine : 0;
        u.fill = 0;
        if (mine < want) break;
        k = k2;
        at = 0;
    }
    return st_ok;
}

// Moves the position on by n bytes without reading them.
void skip_bytes(UnitFile& u, std::int64_t n) { u.pos += n; }

// Writes pieces back to back at the current position. A small transfer gathers in the window;
// a large one goes out in one gathered system write together with what the window holds, so a
// record framed around a large array costs one system call and no copy.
int write_pieces(std::int32_t unit, UnitFile& u, std::span<const std::span<const std::byte>> pieces, std::string& msg) {
    ensure_buffer(u);
    std::size_t total = 0;
    for (const auto& p : pieces) total += p.size();
    if (total >= bypass_threshold) {
        // The window's newer bytes must end exactly here to be sent in the same call.
        const bool joins = u.dirty_hi > u.dirty_lo && u.buf_off + static_cast<std::int64_t>(u.dirty_hi) == u.pos;
        std::int64_t off = u.pos;
        if (!joins)
            if (int s = flush_buffer(unit, u, msg); s != st_ok) return s;
        std::size_t k = 0;
        bool first = true;
        while (k < pieces.size() || (first && joins)) {
            iovec v[max_gather];
            int cnt = 0;
            if (first && joins) {
                v[cnt++] = {u.buf.get() + u.dirty_lo, u.dirty_hi - u.dirty_lo};
                off = u.buf_off + static_cast<std::int64_t>(u.dirty_lo);
            }
            std::size_t bytes = 0;
            for (; k < pieces.size() && cnt < max_gather; ++k) {
                if (pieces[k].empty()) continue;
                v[cnt++] = {const_cast<std::byte*>(pieces[k].data()), pieces[k].size()};
                bytes += pieces[k].size();
            }
            if (cnt > 0)
                if (int e = pwritev_all(u.fd, v, cnt, off); e != 0) return write_fail(e, msg, unit, u);
            if (first && joins) u.dirty_lo = u.dirty_hi = 0;
            first = false;
            off = u.pos + static_cast<std::int64_t>(bytes);
            u.pos = off;
        }
        u.dirty_lo = u.dirty_hi = 0;
        u.size = std::max(u.size, u.pos);
        // Keep the window only where it lies before the bytes just written.
        u.buf_off = u.pos;
        u.buf_len = 0;
        return st_ok;
    }
    for (const auto& piece : pieces) {
        const std::byte* src = piece.data();
        std::size_t n = piece.size();
        while (n > 0) {
            const std::int64_t end = u.buf_off + static_cast<std::int64_t>(u.buf_len);
            if (u.pos >= u.buf_off && u.pos <= end && u.pos < u.buf_off + static_cast<std::int64_t>(buffer_capacity)) {
                auto off = static_cast<std::size_t>(u.pos - u.buf_off);
                std::size_t c = std::min(n, buffer_capacity - off);
                std::memcpy(u.buf.get() + off, src, c);
                if (u.dirty_hi <= u.dirty_lo) {
                    u.dirty_lo = off;
                    u.dirty_hi = off + c;
                } else {
                    u.dirty_lo = std::min(u.dirty_lo, off);
                    u.dirty_hi = std::max(u.dirty_hi, off + c);
                }
                u.buf_len = std::max(u.buf_len, off + c);
                u.pos += static_cast<std::int64_t>(c);
                u.size = std::max(u.size, u.pos);
                src += c;
                n -= c;
                continue;
            }
            if (int s = flush_buffer(unit, u, msg); s != st_ok) return s;
            u.buf_off = u.pos;
            u.buf_len = 0;
        }
    }
    return st_ok;
}

int write_bytes(std::int32_t unit, UnitFile& u, const void* src, std::size_t n, std::string& msg) {
    std::span<const std::byte> one(static_cast<const std::byte*>(src), n);
    return write_pieces(unit, u, std::span<const std::span<const std::byte>>(&one, 1), msg);
}

// Cuts the file at the current position (sequential writes and end-of-file marks).
int truncate_here(std::int32_t unit, UnitFile& u, std::string& msg) {
    if (int s = flush_buffer(unit, u, msg); s != st_ok) return s;
    drop_map(u);  // its pages beyond the cut could not be read
    if (::ftruncate(u.fd, static_cast<off_t>(u.pos)) != 0) return sys_fail(errno, msg, "Truncate", unit, &u);
    u.size = u.pos;
    if (u.pos <= u.buf_off)
        u.buf_len = 0;
    else
        u.buf_len = std::min(u.buf_len, static_cast<std::size_t>(u.pos - u.buf_off));
    return st_ok;
}

// Common checks of a sequential transfer; `form` is the form the operation needs.
int begin_sequential(std::int32_t unit, UnitFile*& u, Form form, bool write, std::string& msg) {
    u = find(unit);
    if (u == nullptr) return not_open(unit, msg);
    const bool stream_ok = u->access == Access::stream && form == Form::formatted;
    if ((u->access != Access::sequential && !stream_ok) || u->form != form)
        return fail(err_wrong_kind, msg,
                    std::string(form == Form::formatted ? "Formatted" : "Unformatted") +
                        " sequential transfer on " + describe(unit, u) + ", which is not connected for it");
    if (write && u->read_only)
        return fail(err_read_only, msg, "Write on " + describe(unit, u) + ", which is open for reading only");
    if (u->after_eof)
        return fail(err_after_eof, msg,
                    "Transfer after the end of file on " + describe(unit, u) + " (rewind or backspace first)");
    if (write && !u->writing && u->access == Access::sequential) {
        // A sequential write makes the record written the last one of the file.
        if (u->pos < u->size)
            if (int s = truncate_here(unit, *u, msg); s != st_ok) return s;
        u->writing = true;
    }
    if (!write) u->writing = false;
    return st_ok;
}

std::int32_t get_le32(const unsigned char* b) {
    std::uint32_t v = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    return static_cast<std::int32_t>(v);
}

void put_le32(std::byte* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::byte>((v >> (8 * i)) & 0xffU);
}

// Refreshes the known size from the system (another process may have written the file).
void refresh_size(UnitFile& u) {
    struct stat st{};
    if (::fstat(u.fd, &st) == 0) u.size = std::max(u.size, static_cast<std::int64_t>(st.st_size));
}

// Reads the leading length of the next unformatted record and checks it against the file.
int read_leading_length(std::int32_t unit, UnitFile& u, std::int64_t& len, std::string& msg) {
    unsigned char m[4];
    std::size_t got = 0;
    if (int s = read_bytes(unit, u, m, 4, got, msg); s != st_ok) return s;
    if (got == 0) {
        u.after_eof = true;
        return fail(st_eof, msg, "End of file on " + describe(unit, &u));
    }
    if (got < 4) return fail(err_corrupt, msg, "Record length cut short at the end of " + describe(unit, &u));
    std::int32_t l = get_le32(m);
    if (l < 0)
        return fail(err_corrupt, msg, "Record length " + std::to_string(l) + " not valid at byte " +
                                          std::to_string(u.pos - 3) + " of " + describe(unit, &u));
    len = l;
    if (u.pos + len + 4 > u.size) refresh_size(u);
    if (u.pos + len + 4 > u.size)
        return fail(err_corrupt, msg, "Record of " + std::to_string(len) + " bytes at byte " + std::to_string(u.pos - 3) +
                                          " runs past the end of " + describe(unit, &u));
    return st_ok;
}

int read_trailing_length(std::int32_t unit, UnitFile& u, std::int64_t len, std::string& msg) {
    unsigned char m[4];
    std::size_t got = 0;
    if (int s = read_bytes(unit, u, m, 4, got, msg); s != st_ok) return s;
    if (got < 4 || get_le32(m) != len)
        return fail(err_corrupt, msg, "Record lengths before and after a record disagree on " + describe(unit, &u));
    return st_ok;
}

int check_open_options(const std::string& status, const OpenOptions& o, std::string& msg) {
    if (status != "old" && status != "new" && status != "replace" && status != "scratch" && status != "unknown")
        return fail(err_bad_option, msg, "Open status \"" + o.status + "\" not known");
    if (o.read_only && (status == "new" || status == "replace" || status == "scratch"))
        return fail(err_bad_option, msg, "A file opened with status " + status + " cannot be read-only");
    if (o.access == Access::direct && o.recl <= 0)
        return fail(err_bad_option, msg, "Direct access needs a record length above 0");
    if (o.recl < 0) return fail(err_bad_option, msg, "Record length below 0");
    return st_ok;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

int open_unit(std::int32_t unit, const std::string& name, const OpenOptions& opts, std::string& msg) {
    msg.clear();
    if (find(unit) != nullptr) return fail(err_already_open, msg, "Unit " + std::to_string(unit) + " is already connected");
    const std::string status = lower(opts.status);
    if (int s = check_open_options(status, opts, msg); s != st_ok) return s;
    auto u = std::make_unique<UnitFile>();
    u->access = opts.access;
    u->form = opts.form;
    u->read_only = opts.read_only;
    u->recl = opts.recl;
    u->scratch = status == "scratch";

    if (u->scratch) {
        // Unnamed temporary: created exclusively and unlinked at once, so nothing is left behind.
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec) dir = "/tmp";
        std::string templ = (dir / "vtscratchXXXXXX").string();
        u->fd = ::mkstemp(templ.data());
        if (u->fd < 0) return sys_fail(errno, msg, "Creating a scratch file", unit, nullptr);
        ::unlink(templ.c_str());
    } else {
        if (name.empty()) return fail(err_bad_option, msg, "Open of unit " + std::to_string(unit) + " without a file name");
        u->name = name;
        const std::string file = physical_name(name);
        std::error_code ec;
        u->path = std::filesystem::absolute(file, ec);
        if (ec) u->path = file;
        // A file may be connected to two units only when neither writes it.
        struct stat st{};
        const bool existed = ::stat(file.c_str(), &st) == 0;
        if (existed) {
            for (auto& [n, other] : table()) {
                if (!other->scratch && other->id == file_identity::of(st) &&
                    !(other->read_only && opts.read_only))
                    return fail(err_already_open, msg,
                                "File " + name + " is already connected to unit " + std::to_string(n));
            }
        }
        const run_claim::making noted;
        int flags = O_CLOEXEC | (opts.read_only ? O_RDONLY : O_RDWR);
        if (status == "new") flags |= O_CREAT | O_EXCL;
        if (status == "replace") flags |= O_CREAT | O_TRUNC;
        if (status == "unknown" && !opts.read_only) flags |= O_CREAT;
        u->fd = ::open(file.c_str(), flags, 0666);
        if (u->fd < 0 && (errno == EACCES || errno == EROFS) && !opts.read_only &&
            (status == "old" || status == "unknown")) {
            // An existing file that may not be written is still connected, for reading.
            u->fd = ::open(file.c_str(), O_CLOEXEC | O_RDONLY);
            if (u->fd >= 0) u->read_only = true;
        }
        if (u->fd < 0) {
            int e = errno;
            if (e == EEXIST) return fail(e, msg, "File " + name + " already exists (open status new)");
            if (e == ENOENT && status == "old") return fail(e, msg, "File " + name + " does not exist");
            return fail(e, msg, "Cannot open file " + name + ": " + std::strerror(e));
        }
        struct stat fst{};
        if (::fstat(u->fd, &fst) == 0 && S_ISDIR(fst.st_mode)) {
            ::close(u->fd);
            return fail(EISDIR, msg, "Cannot open file " + name + ": it is a directory");
        }
        // A file this open has made is the run's until it is kept.
        if (!existed && (flags & O_CREAT) != 0) run_claim::note_made(u->path.string());
    }
    struct stat fst{};
    if (::fstat(u->fd, &fst) != 0) {
        int e = errno;
        ::close(u->fd);
        return fail(e, msg, "Cannot open file " + name + ": " + std::strerror(e));
    }
    u->id = file_identity::of(fst);
    u->size = fst.st_size;
    if (opts.append) u->pos = u->size;
    table()[unit] = std::move(u);
    return st_ok;
}

namespace {

// Closes the unit's file, first writing what its window holds when `write_rest` is set (and the
// file is kept).
int close_connection(std::int32_t unit, bool delete_file, bool write_rest, std::string& msg) {
    msg.clear();
    auto& t = table();
    auto it = t.find(unit);
    if (it == t.end()) return st_ok;  // closing an unconnected unit does nothing
    UnitFile& u = *it->second;
    if (!delete_file && write_rest) {
        // Unwritten data keeps the unit open, so that a later close can try again.
        if (int s = flush_buffer(unit, u, msg); s != st_ok) return s;
    }
    int result = st_ok;
    if (::close(u.fd) != 0 && !delete_file) result = sys_fail(errno, msg, "Close", unit, &u);
    if (delete_file && !u.scratch) {
        const run_claim::making noted;
        std::error_code ec;
        std::filesystem::remove(u.path, ec);
        if (!ec) run_claim::note_gone(u.path.string());
        if (ec && result == st_ok)
            result = fail(ec.value(), msg, "Cannot delete file " + u.name + ": " + ec.message());
    }
    t.erase(it);
    return result;
}

}  // namespace

int close_unit(std::int32_t unit, bool delete_file, std::string& msg) {
    return close_connection(unit, delete_file, true, msg);
}

int discard_unit(std::int32_t unit, bool delete_file, std::string& msg) {
    return close_connection(unit, delete_file, false, msg);
}

int write_failure(std::int32_t unit, std::string* text) {
    const UnitFile* u = find(unit);
    if (u == nullptr) return st_ok;
    if (text != nullptr) *text = u->write_error_text;
    return u->write_error;
}

bool last_write_failure(std::int32_t& unit, int& status, std::string& text) {
    unit = last_failed_write.unit;
    status = last_failed_write.status;
    text = last_failed_write.text;
    return status != st_ok;
}

int flush_all_units(std::int32_t& unit, std::string& msg) {
    msg.clear();
    unit = 0;
    if (table_ptr == nullptr) return st_ok;
    for (auto& [n, u] : *table_ptr) {
        int s = flush_buffer(n, *u, msg);
        if (s == st_ok && u->write_error != st_ok) {
            s = u->write_error;
            msg = u->write_error_text;
        }
        if (s != st_ok) {
            unit = n;
            return s;
        }
    }
    return st_ok;
}

int close_all_units(std::string& msg) {
    msg.clear();
    if (table_ptr == nullptr) return st_ok;
    int first = st_ok;
    while (!table_ptr->empty()) {
        std::int32_t unit = table_ptr->begin()->first;
        std::string m;
        int s = close_unit(unit, false, m);
        if (s != st_ok && first == st_ok) {
            first = s;
            msg = m;
        }
        auto it = table_ptr->find(unit);
        if (it != table_ptr->end()) {
            // The data could not be written: give up on it rather than loop.
            ::close(it->second->fd);
            table_ptr->erase(it);
        }
    }
    return first;
}

bool is_open(std::int32_t unit) { return find(unit) != nullptr; }

int rewind_unit(std::int32_t unit, std::string& msg) {
    msg.clear();
    UnitFile* u = find(unit);
    if (u == nullptr) return not_open(unit, msg);
    if (u->access == Access::direct)
        return fail(err_wrong_kind, msg, "Rewind of " + describe(unit, u) + ", which is connected for direct access");
    if (int s = flush_buffer(unit, *u, msg); s != st_ok) return s;
    u->pos = 0;
    u->after_eof = false;
    u->writing = false;
    u->open_line = false;
    return st_ok;
}

int backspace_unit(std::int32_t unit, std::string& msg) {
    msg.clear();
    UnitFile* u = find(unit);
    if (u == nullptr) return not_open(unit, msg);
    if (u->access != Access::sequential)
        return fail(err_wrong_kind, msg, "Backspace of " + describe(unit, u) + ", which is not connected for sequential access");
    u->writing = false;
    if (u->after_eof) {
        // Back over the end of file only.
        u->after_eof = false;
        return st_ok;
    }
    u->open_line = false;
    if (u->pos == 0) return st_ok;
    if (u->form == Form::unformatted) {
        // The trailing length tells where the record began.
        const std::int64_t end = u->pos;
        u->pos = end - 4;
        unsigned char m[4];
        std::size_t got = 0;
        if (u->pos < 0) return fail(err_corrupt, msg, "No record length before byte " + std::to_string(end + 1) + " of " + describe(unit, u));
        if (int s = read_bytes(unit, *u, m, 4, got, msg); s != st_ok) return s;
        std::int64_t len = get_le32(m);
        if (got < 4 || len < 0 || end - 8 - len < 0) {
            u->pos = end;
            return fail(err_corrupt, msg, "Bad record length before byte " + std::to_string(end + 1) + " of " + describe(unit, u));
        }
        u->pos = end - 8 - len;
        return st_ok;
    }
    // Formatted: back to the start of the line that ends just before the position.
    if (int s = flush_buffer(unit, *u, msg); s != st_ok) return s;
    std::int64_t scan_end = u->pos - 1;  // skip the line end of the previous line
    char chunk[4096];
    while (scan_end > 0) {
        std::int64_t from = std::max<std::int64_t>(0, scan_end - static_cast<std::int64_t>(sizeof chunk));
        std::size_t got = 0;
        if (int e = pread_all(u->fd, chunk, static_cast<std::size_t>(scan_end - from), from, got); e != 0)
            return sys_fail(e, msg, "Read", unit, u);
        for (std::size_t i = got; i > 0; --i) {
            if (chunk[i - 1] == '\n') {
                u->pos = from + static_cast<std::int64_t>(i);
                return st_ok;
            }
        }
        scan_end = from;
    }
    u->pos = 0;
    return st_ok;
}

int endfile_unit(std::int32_t unit, std::string& msg) {
    msg.clear();
    UnitFile* u = find(unit);
    if (u == nullptr) return not_open(unit, msg);
    if (u->access == Access::direct)
        return fail(err_wrong_kind, msg, "End of file mark on " + describe(unit, u) + ", which is connected for direct access");
    if (u->read_only) return fail(err_read_only, msg, "End of file mark on " + describe(unit, u) + ", which is open for reading only");
    if (u->after_eof) return fail(err_after_eof, msg, "End of file mark after the end of file on " + describe(unit, u));
    if (int s = truncate_here(unit, *u, msg); s != st_ok) return s;
    u->writing = false;
    if (u->access == Access::sequential) u->after_eof = true;
    return st_ok;
}

int flush_unit(std::int32_t unit, std::string& msg) {
    msg.clear();
    UnitFile* u = find(unit);
    if (u == nullptr) return not_open(unit, msg);
    return flush_buffer(unit, *u, msg);
}

int write_line(std::int32_t unit, std::string_view line, std::string& msg) {
    msg.clear();
    UnitFile* u = nullptr;
    if (int s = begin_sequential(unit, u, Form::formatted, true, msg); s != st_ok) return s;
    const std::byte nl{'\n'};
    std::span<const std::byte> parts[3] = {{&nl, 1}, {reinterpret_cast<const std::byte*>(line.data()), line.size()}, {&nl, 1}};
    // A line written after a last line that had no line end must not run on from it.
    const bool end_previous = u->open_line && u->access == Access::sequential;
    u->open_line = false;
    return write_pieces(unit, *u, std::span<const std::span<const std::byte>>(parts).subspan(end_previous ? 0 : 1), msg);
}

namespace {
int line_too_long(std::int32_t unit, const UnitFile* u, std::string& msg) {
    return fail(err_record_too_long, msg, "Line longer than " + std::to_string(max_line_length) + " bytes on " +
                                              describe(unit, u));
}
}  // namespace

int read_line(std::int32_t unit, std::string& line, std::string& msg) {
    msg.clear();
    line.clear();
    UnitFile* u = nullptr;
    if (int s = begin_sequential(unit, u, Form::formatted, false, msg); s != st_ok) return s;
    bool any = false, unterminated = false;
    for (;;) {
        if (u->buf_len > 0 && u->pos >= u->buf_off && u->pos < u->buf_off + static_cast<std::int64_t>(u->buf_len)) {
            auto off = static_cast<std::size_t>(u->pos - u->buf_off);
            const auto* start = reinterpret_cast<const char*>(u->buf.get()) + off;
            std::size_t avail = u->buf_len - off;
            const void* hit = std::memchr(start, '\n', avail);
            std::size_t take = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - start) : avail;
            if (line.size() + take > max_line_length) return line_too_long(unit, u, msg);
            line.append(start, take);
            any = true;
            u->pos += static_cast<std::int64_t>(take + (hit ? 1 : 0));
            if (hit) break;
            continue;
        }
        // Refill the window at the position.
        char probe;
        std::size_t got = 0;
        if (int s = read_bytes(unit, *u, &probe, 1, got, msg); s != st_ok) return s;
        if (got == 0) {
            if (any) {  // last line without a line end
                unterminated = true;
                break;
            }
            u->after_eof = true;
            return fail(st_eof, msg, "End of file on " + describe(unit, u));
        }
        any = true;
        if (probe == '\n') break;
        if (line.size() + 1 > max_line_length) return line_too_long(unit, u, msg);
        line.push_back(probe);
    }
    u->open_line = unterminated;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return st_ok;
}

int write_record(std::int32_t unit, const void* data, std::size_t nbytes, std::string& msg) {
    std::span<const std::byte> one(static_cast<const std::byte*>(data), nbytes);
    return write_record_parts(unit, std::span<const std::span<const std::byte>>(&one, 1), msg);
}

int write_record_parts(std::int32_t unit, std::span<const std::span<const std::byte>> pieces, std::string& msg) {
    msg.clear();
    UnitFile* u = nullptr;
    std::uint64_t total = 0;
    for (const auto& p : pieces) total += p.size();
    if (int s = begin_sequential(unit, u, Form::unformatted, true, msg); s != st_ok) return s;
    if (total > static_cast<std::uint64_t>(max_record_length))
        return fail(err_record_too_long, msg, "Record of " + std::to_string(total) + " bytes is too long for " + describe(unit, u));
    std::byte marker[4];
    put_le32(marker, static_cast<std::uint32_t>(total));
    const std::span<const std::byte> m(marker, 4);
    std::vector<std::span<const std::byte>> parts;
    parts.reserve(pieces.size() + 2);
    parts.push_back(m);
    parts.insert(parts.end(), pieces.begin(), pieces.end());
    parts.push_back(m);
    return write_pieces(unit, *u, parts, msg);
}

int write_records(std::int32_t unit, std::span<const std::span<const std::byte>> pieces,
                  std::span<const std::size_t> counts, std::string& msg) {
    msg.clear();
    UnitFile* u = nullptr;
    if (int s = begin_sequential(unit, u, Form::unformatted, true, msg); s != st_ok) return s;
    std::size_t used = 0;
    for (const std::size_t c : counts) used += c;
    if (used != pieces.size()) return fail(err_bad_option, msg, "Pieces and records disagree on " + describe(unit, u));
    std::vector<std::array<std::byte, 4>> markers(counts.size());
    std::vector<std::span<const std::byte>> parts;
    parts.reserve(pieces.size() + 2 * counts.size());
    std::size_t at = 0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        std::uint64_t total = 0;
        for (std::size_t i = at; i < at + counts[k]; ++i) total += pieces[i].size();
        if (total > static_cast<std::uint64_t>(max_record_length))
            return fail(err_record_too_long, msg,
                        "Record of " + std::to_string(total) + " bytes is too long for " + describe(unit, u));
        put_le32(markers[k].data(), static_cast<std::uint32_t>(total));
        parts.emplace_back(markers[k]);
        parts.insert(parts.end(), pieces.begin() + static_cast<std::ptrdiff_t>(at),
                     pieces.begin() + static_cast<std::ptrdiff_t>(at + counts[k]));
        parts.emplace_back(markers[k]);
        at += counts[k];
    }
    return write_pieces(unit, *u, parts, msg);
}

int read_record_split(std::int32_t unit, std::span<std::byte> head,
                      const std::function<std::span<std::byte>(std::size_t len)>& rest, std::string& msg) {
    msg.clear();
    UnitFile* u = nullptr;
    if (int s = begin_sequential(unit, u, Form::unformatted, false, msg); s != st_ok) return s;
    std::int64_t len = 0;
    if (int s = read_leading_length(unit, *u, len, msg); s != st_ok) return s;
    const auto n = static_cast<std::size_t>(len);
    if (n < head.size()) {
        // The unit moves past the record, as after any other short read.
        skip_bytes(*u, len);
        if (int s = read_trailing_length(unit, *u, len, msg); s != st_ok) return s;
        return fail(err_short_record, msg, "Read of " + std::to_string(head.size()) + " bytes from a record of " +
                                               std::to_string(len) + " bytes on " + describe(unit, u));
    }
    std::size_t r = 0;
    if (int s = read_bytes(unit, *u, head.data(), head.size(), r, msg); s != st_ok) return s;
    if (r < head.size()) return fail(err_corrupt, msg, "Record cut short at the end of " + describe(unit, u));
    const std::span<std::byte> tail = rest(n);
    const std::size_t take = std::min(tail.size(), n - head.size());
    if (take > 0) {
        if (int s = read_bytes(unit, *u, tail.data(), take, r, msg); s != st_ok) return s;
        if (r < take) return fail(err_corrupt, msg, "Record cut short at the end of " + describe(unit, u));
    }
    skip_bytes(*u, len - static_cast<std::int64_t>(head.size() + take));
    return read_trailing_length(unit, *u, len, msg);
}

int read_records_expected(std::int32_t unit, std::span<const std::span<std::byte>> pieces,
                          std::span<const std::size_t> counts, const std::function<bool(std::size_t k)>& accept,
                          std::size_t& taken, std::string& msg) {
    msg.clear();
    taken = 0;
    UnitFile* u = nullptr;
    if (int s = begin_sequential(unit, u, Form::unformatted, false, msg); s != st_ok) return s;
    std::size_t used = 0;
    for (const std::size_t c : counts) used += c;
    if (used != pieces.size()) return fail(err_bad_option, msg, "Pieces and records disagree on " + describe(unit, u));
    // The length words land side by side: record k's leading one at 2k, its trailing one at
    // 2k + 1, so that a trailing length and the next leading one are one piece.
    const std::size_t n = counts.size();
    std::vector<std::array<unsigned char, 4>> words(2 * n);
    std::vector<std::span<std::byte>> all;
    all.reserve(pieces.size() + n + 1);
    std::vector<std::uint64_t> lens(n);
    std::size_t at = 0;
    for (std::size_t k = 0; k < n; ++k) {
        std::uint64_t len = 0;
        for (std::size_t i = at; i < at + counts[k]; ++i) len += pieces[i].size();
        if (len > static_cast<std::uint64_t>(max_record_length))
            return fail(err_bad_option, msg, "Record of " + std::to_string(len) + " bytes expected on " + describe(unit, u));
        lens[k] = len;
        auto* w = reinterpret_cast<std::byte*>(words[2 * k].data());
        all.emplace_back(w - (k == 0 ? 0 : 4), k == 0 ? 4 : 8);
        all.insert(all.end(), pieces.begin() + static_cast<std::ptrdiff_t>(at),
                   pieces.begin() + static_cast<std::ptrdiff_t>(at + counts[k]));
        at += counts[k];
    }
    if (n > 0) all.emplace_back(reinterpret_cast<std::byte*>(words[2 * n - 1].data()), 4);
    const std::int64_t start = u->pos;
    std::size_t got = 0;
    if (int s = read_pieces(unit, *u, all, got, msg); s != st_ok) {
        u->pos = start;
        return s;
    }
    // Records wholly read whose lengths agree with what was expected and that the caller accepts.
    std::uint64_t end = 0;
    for (; taken < n; ++taken) {
        const std::uint64_t next = end + lens[taken] + 8;
        if (next > got) break;
        const auto expected = static_cast<std::int32_t>(lens[taken]);
        if (get_le32(words[2 * taken].data()) != expected || get_le32(words[2 * taken + 1].data()) != expected) break;
        if (!accept(taken)) break;
        end = next;
    }
    u->pos = start + static_cast<std::int64_t>(end);
    return st_ok;
}

int read_record(std::int32_t unit, void* data, std::size_t nbytes, std::size_t& got, std::string& msg) {
    msg.clear();
    got = 0;
    UnitFile* u = nullptr;
    if (int s = begin_sequential(unit, u, Form::unformatted, false, msg); s != st_ok) return s;
    std::int64_t len = 0;
    if (int s = read_leading_length(unit, *u, len, msg); s != st_ok) return s;
    got = static_cast<std::size_t>(len);
    const std::size_t take = std::min(nbytes, static_cast<std::size_t>(len));
    std::size_t r = 0;
    if (take > 0)
        if (int s = read_bytes(unit, *u, data, take, r, msg); s != st_ok) return s;
    if (r < take) return fail(err_corrupt, msg, "Record cut short at the end of " + describe(unit, u));
    skip_bytes(*u, len - static_cast<std::int64_t>(take));
    if (int s = read_trailing_length(unit, *u, len, msg); s != st_ok) return s;
    if (nbytes > static_cast<std::size_t>(len))
        return fail(err_short_record, msg, "Read of " + std::to_string(nbytes) + " bytes from a record of " +
                                               std::to_string(len) + " bytes on " + describe(unit, u));
    return st_ok;
}

int read_record_all(std::int32_t unit, std::vector<std::byte>& data, std::string& msg) {
    msg.clear();
    data.clear();
    UnitFile* u = nullptr;
    if (int s = begin_sequential(unit, u, Form::unformatted, false, msg); s != st_ok) return s;
    std::int64_t len = 0;
    if (int s = read_leading_length(unit, *u, len, msg); s != st_ok) return s;
    data.resize(static_cast<std::size_t>(len));
    std::size_t r = 0;
    if (int s = read_bytes(unit, *u, data.data(), data.size(), r, msg); s != st_ok) return s;
    if (r < data.size()) return fail(err_corrupt, msg, "Record cut short at the end of " + describe(unit, u));
    return read_trailing_length(unit, *u, len, msg);
}

namespace {
int begin_random(std::int32_t unit, UnitFile*& u, Access access, bool write, std::string& msg) {
    u = find(unit);
    if (u == nullptr) return not_open(unit, msg);
    if (u->access != access)
        return fail(err_wrong_kind, msg,
                    std::string(access == Access::stream ? "Stream" : "Direct") + " transfer on " + describe(unit, u) +
                        ", which is not connected for it");
    if (write && u->read_only)
        return fail(err_read_only, msg, "Write on " + describe(unit, u) + ", which is open for reading only");
    return st_ok;
}
}  // namespace

int stream_write(std::int32_t unit, std::int64_t pos, const void* data, std::size_t nbytes, std::string& msg) {
    msg.clear();
    UnitFile* u = nullptr;
    if (int s = begin_random(unit, u, Access::stream, true, msg); s != st_ok) return s;
    if (pos < 0) return fail(err_bad_option, msg, "Stream position " + std::to_string(pos) + " not valid on " + describe(unit, u));
    if (pos > 0) u->pos = pos - 1;
    return write_bytes(unit, *u, data, nbytes, msg);
}

int stream_write_parts(std::int32_t unit, std::int64_t pos, std::span<const std::span<const std::byte>> pieces,
                       std::string& msg) {
    msg.clear();
    UnitFile* u = nullptr;
    if (int s = begin_random(unit, u, Access::stream, true, msg); s != st_ok) return s;
    if (pos < 0) return fail(err_bad_option, msg, "Stream position " + std::to_string(pos) + " not valid on " + describe(unit, u));
    if (pos > 0) u->pos = pos - 1;
    return write_pieces(unit, *u, pieces, msg);
}

void set_read_threads(std::size_t threads) { read_threads_setting.store(threads, std::memory_order_relaxed); }

int stream_read(std::int32_t unit, std::int64_t pos, void* data, std::size_t nbytes, std::string& msg) {
    msg.clear();
    UnitFile* u = nullptr;
    if (int s = begin_random(unit, u, Access::stream, false, msg); s != st_ok) return s;
    if (pos < 0) return fail(err_bad_option, msg, "Stream position " + std::to_string(pos) + " not valid on " + describe(unit, u));
    if (pos > 0) u->pos = pos - 1;
    std::size_t got = 0;
    if (int s = read_bytes(unit, *u, data, nbytes, got, msg); s != st_ok) return s;
    if (got < nbytes) return fail(st_eof, msg, "End of file on " + describe(unit, u));
    return st_ok;
}

int stream_read_parts(std::int32_t unit, std::int64_t pos, std::span<const std::span<std::byte>> pieces,
                      std::string& msg) {
    msg.clear();
    UnitFile* u = nullptr;
    if (int s = begin_random(unit, u, Access::stream, false, msg); s != st_ok) return s;
    if (pos < 0) return fail(err_bad_option, msg, "Stream position " + std::to_string(pos) + " not valid on " + describe(unit, u));
    if (pos > 0) u->pos = pos - 1;
    std::size_t want = 0, got = 0;
    for (const auto& p : pieces) want += p.size();
    if (int s = read_pieces(unit, *u, pieces, got, msg); s != st_ok) return s;
    if (got < want) return fail(st_eof, msg, "End of file on " + describe(unit, u));
    return st_ok;
}

namespace {
// Whether copy_file_range cannot serve these two files (other file systems, kernels without it),
// so that the copy goes through memory instead.
bool no_system_copy(int err) { return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF; }
constexpr std::size_t copy_block = std::size_t{8} << 20;
}  // namespace

int stream_copy(std::int32_t from, std::int64_t from_pos, std::int64_t nbytes, std::int32_t to, std::int64_t to_pos,
                std::string& msg) {
    msg.clear();
    UnitFile* in = nullptr;
    UnitFile* out = nullptr;
    if (int s = begin_random(from, in, Access::stream, false, msg); s != st_ok) return s;
    if (int s = begin_random(to, out, Access::stream, true, msg); s != st_ok) return s;
    if (from_pos < 1 || nbytes < 0 || to_pos < 0)
        return fail(err_bad_option, msg, "Copy of " + std::to_string(nbytes) + " bytes at " + std::to_string(from_pos) +
                                             " not valid on " + describe(from, in));
    const std::int64_t src = from_pos - 1;
    const std::int64_t dst = to_pos > 0 ? to_pos - 1 : out->pos;
    if (nbytes > in->size - src) return fail(st_eof, msg, "End of file on " + describe(from, in));
    const bool same = in == out || in->id == out->id;
    if (same && src < dst + nbytes && dst < src + nbytes)
        return fail(err_bad_option, msg, "Copy onto the bytes copied on " + describe(to, out));
    // The system copies what the files hold: the windows' newer bytes go there first.
    if (int s = flush_buffer(from, *in, msg); s != st_ok) return s;
    if (int s = flush_buffer(to, *out, msg); s != st_ok) return s;
    std::int64_t done = 0;
    bool system_copy = true;
    while (done < nbytes && system_copy) {
        loff_t a = src + done, b = dst + done;
        const ssize_t r = ::copy_file_range(in->fd, &a, out->fd, &b,
                                            static_cast<std::size_t>(std::min<std::int64_t>(nbytes - done, 1 << 30)), 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) return write_fail(errno, msg, to, *out);
            if (!no_system_copy(errno)) return sys_fail(errno, msg, "Copy", to, out);
            system_copy = false;
        } else if (r == 0) {
            system_copy = false;  // the rest, if the file has it, the slow way
        } else {
            done += r;
        }
    }
    if (done < nbytes) {
        const auto block = static_cast<std::size_t>(std::min<std::int64_t>(nbytes - done, copy_block));
        auto buf = std::make_unique_for_overwrite<std::byte[]>(block);
        while (done < nbytes) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(nbytes - done, static_cast<std::int64_t>(block)));
            std::size_t got = 0;
            if (int e = pread_all(in->fd, buf.get(), n, src + done, got); e != 0) return sys_fail(e, msg, "Read", from, in);
            if (got < n) return fail(st_eof, msg, "End of file on " + describe(from, in));
            if (int e = pwrite_all(out->fd, buf.get(), n, dst + done); e != 0) return write_fail(e, msg, to, *out);
            done += static_cast<std::int64_t>(n);
        }
    }
    // The window of the destination no longer holds what its file holds.
    out->pos = dst + nbytes;
    out->size = std::max(out->size, out->pos);
    out->buf_off = out->pos;
    out->buf_len = 0;
    if (in != out) in->pos = src + nbytes;
    if (same && in != out) in->buf_len = 0;
    return st_ok;
}

int stream_peek(std::int32_t unit, std::int64_t pos, void* data, std::size_t nbytes, std::string& msg) {
    msg.clear();
    UnitFile* u = nullptr;
    if (int s = begin_random(unit, u, Access::stream, false, msg); s != st_ok) return s;
    if (pos < 0) return fail(err_bad_option, msg, "Stream position " + std::to_string(pos) + " not valid on " + describe(unit, u));
    if (pos > 0) u->pos = pos - 1;
    const std::int64_t end = u->pos + static_cast<std::int64_t>(nbytes);
    const bool in_window = u->buf_len > 0 && u->pos >= u->buf_off && u->pos < u->buf_off + static_cast<std::int64_t>(u->buf_len);
    const bool dirty = u->dirty_hi > u->dirty_lo;
    if (!in_window && !dirty && nbytes > 0 && nbytes < bypass_threshold && u->nowait_reads && end <= u->size) {
        // Only what the page cache holds already: a read that would wait for the disk fails at once.
        iovec v{data, nbytes};
        ssize_t r = -1;
        do r = ::preadv2(u->fd, &v, 1, static_cast<off_t>(u->pos), RWF_NOWAIT);
        while (r < 0 && errno == EINTR);
        if (r == static_cast<ssize_t>(nbytes)) {
            u->pos = end;
            return st_ok;
        }
        if (r < 0 && errno != EAGAIN) u->nowait_reads = false;  // not offered by this file system
    }
    std::size_t got = 0;
    if (int s = read_bytes(unit, *u, data, nbytes, got, msg); s != st_ok) return s;
    if (got < nbytes) return fail(st_eof, msg, "End of file on " + describe(unit, u));
    return st_ok;
}

namespace {

// The system's ring of asynchronous transfers, set up by the first batch of peeks and kept for
// the process: many small reads at scattered positions in one system call. A child process
// sets up its own (the parent's ring is shared memory with the parent).
class read_ring {
public:
    // The ring, or nullptr where the system offers none.
    static read_ring* get() {
        static std::once_flag once;
        std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, [] { instance() = nullptr; }); });
        read_ring*& r = instance();
        if (r == nullptr && !refused()) {
            auto* fresh = new read_ring();  // never freed: a child leaves its parent's alone
            if (fresh->ok_) r = fresh;
            else refused() = true;
        }
        return r != nullptr && r->ok_ ? r : nullptr;
    }
    std::mutex mutex;
    static constexpr unsigned entries = 256;

    // Reads len bytes at each of the offsets into dst (len bytes apart) without waiting for the
    // disk; res[k] gets the bytes read at k or a negative error. False when the ring fails.
    bool read(int fd, std::span<const std::int64_t> offs, std::size_t len, std::byte* dst, std::span<int> res) {
        for (std::size_t at = 0; at < offs.size();) {
            const auto n = static_cast<unsigned>(std::min<std::size_t>(entries, offs.size() - at));
            const unsigned tail = __atomic_load_n(sq_tail_, __ATOMIC_ACQUIRE);
            for (unsigned j = 0; j < n; ++j) {
                const unsigned i = (tail + j) & *sq_mask_;
                io_uring_sqe& e = sqes_[i];
                std::memset(&e, 0, sizeof e);
                e.opcode = IORING_OP_READ;
                e.fd = fd;
                e.off = static_cast<std::uint64_t>(offs[at + j]);
                e.addr = reinterpret_cast<std::uint64_t>(dst + (at + j) * len);
                e.len = static_cast<std::uint32_t>(len);
                e.rw_flags = RWF_NOWAIT;
                e.user_data = at + j;
                sq_array_[i] = i;
            }
            __atomic_store_n(sq_tail_, tail + n, __ATOMIC_RELEASE);
            unsigned done = 0, submitted = 0;
            while (done < n) {
                const long r = ::syscall(__NR_io_uring_enter, fd_, n - submitted, n - done, IORING_ENTER_GETEVENTS,
                                         nullptr, 0);
                if (r < 0 && errno != EINTR) {
                    ok_ = false;  // transfers may be left in it: not used again
                    return false;
                }
                if (r > 0) submitted += static_cast<unsigned>(r);
                unsigned head = __atomic_load_n(cq_head_, __ATOMIC_ACQUIRE);
                const unsigned ctail = __atomic_load_n(cq_tail_, __ATOMIC_ACQUIRE);
                for (; head != ctail; ++head, ++done) {
                    const io_uring_cqe& c = cqes_[head & *cq_mask_];
                    if (c.user_data < offs.size()) res[c.user_data] = c.res;
                    if (c.res == -EINVAL || c.res == -EOPNOTSUPP) ok_ = false;  // reads not offered
                }
                __atomic_store_n(cq_head_, head, __ATOMIC_RELEASE);
            }
            at += n;
        }
        return true;
    }

private:
    static read_ring*& instance() {
        static read_ring* r = nullptr;
        return r;
    }
    static bool& refused() {
        static bool no = false;
        return no;
    }
    read_ring() {
        io_uring_params p{};
        fd_ = static_cast<int>(::syscall(__NR_io_uring_setup, entries, &p));
        if (fd_ < 0 || (p.features & IORING_FEAT_SINGLE_MMAP) == 0) return;
        const std::size_t sq_bytes = p.sq_off.array + p.sq_entries * sizeof(unsigned);
        const std::size_t cq_bytes = p.cq_off.cqes + p.cq_entries * sizeof(io_uring_cqe);
        void* ring = ::mmap(nullptr, std::max(sq_bytes, cq_bytes), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_,
                            IORING_OFF_SQ_RING);
        void* sqes = ::mmap(nullptr, p.sq_entries * sizeof(io_uring_sqe), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_POPULATE, fd_, IORING_OFF_SQES);
        if (ring == MAP_FAILED || sqes == MAP_FAILED) return;
        auto* b = static_cast<char*>(ring);
        sq_tail_ = reinterpret_cast<unsigned*>(b + p.sq_off.tail);
        sq_mask_ = reinterpret_cast<unsigned*>(b + p.sq_off.ring_mask);
        sq_array_ = reinterpret_cast<unsigned*>(b + p.sq_off.array);
        cq_head_ = reinterpret_cast<unsigned*>(b + p.cq_off.head);
        cq_tail_ = reinterpret_cast<unsigned*>(b + p.cq_off.tail);
        cq_mask_ = reinterpret_cast<unsigned*>(b + p.cq_off.ring_mask);
        cqes_ = reinterpret_cast<io_uring_cqe*>(b + p.cq_off.cqes);
        sqes_ = static_cast<io_uring_sqe*>(sqes);
        ok_ = p.sq_entries >= entries;
    }
    int fd_ = -1;
    bool ok_ = false;
    unsigned *sq_tail_ = nullptr, *sq_mask_ = nullptr, *sq_array_ = nullptr;
    unsigned *cq_head_ = nullptr, *cq_tail_ = nullptr, *cq_mask_ = nullptr;
    io_uring_sqe* sqes_ = nullptr;
    io_uring_cqe* cqes_ = nullptr;
};

// Peeks through a mapping of the file. A walk over the records of a large file reads a few bytes
// every few kilobytes; through the system each costs a read of its own (half a microsecond or
// more, most of it the wait for memory no cache holds), through a mapping of pages already in
// memory a copy whose waits overlap with those of the next positions, and a fault per page
// mapped (one per 2 MiB where the system keeps the file in such pages). Windows of map_window
// bytes from a map_align boundary; a window is mapped only when the file is at least
// map_least_file bytes and every page of the window is in memory, so that a walk never waits for
// the disk page by page (a file that must come from the disk is read in order, as before).
constexpr std::int64_t map_window = std::int64_t{16} << 20;
constexpr std::int64_t map_align = std::int64_t{2} << 20;
constexpr std::int64_t map_least_file = std::int64_t{4} << 20;
// Positions ahead whose bytes are fetched while the bytes of one are copied.
constexpr std::size_t map_prefetch = 8;

std::atomic<bool> map_offered{true};  // false where the system cannot tell which pages are in memory
std::atomic<bool> populate_offered{true};  // false where a mapping cannot be read in (MADV_POPULATE_READ)
#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

// Whether every page of the file's bytes [off, off + len) is in memory (cachestat, Linux 6.5 on).
// A file the system cannot tell it of is not mapped again.
bool in_memory(UnitFile& u, std::int64_t off, std::int64_t len) {
#ifdef __NR_cachestat
    constexpr long nr_cachestat = __NR_cachestat;
#elif defined(__x86_64__) || defined(__aarch64__)
    constexpr long nr_cachestat = 451;
#else
    constexpr long nr_cachestat = -1;
#endif
    struct {
        std::uint64_t off, len;
    } range{static_cast<std::uint64_t>(off), static_cast<std::uint64_t>(len)};
    struct {
        std::uint64_t nr_cache, nr_dirty, nr_writeback, nr_evicted, nr_recently_evicted;
    } cs{};
    if (nr_cachestat < 0 || ::syscall(nr_cachestat, u.fd, &range, &cs, 0) != 0) {
        if (nr_cachestat < 0 || errno == ENOSYS || errno == EPERM) map_offered.store(false, std::memory_order_relaxed);
        u.mappable = false;
        return false;
    }
    const auto page = static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
    const std::int64_t pages = (off + len + page - 1) / page - off / page;
    return static_cast<std::int64_t>(cs.nr_cache) >= pages;
}

// Whether the unit's mapping holds the file's bytes [off, off + n), after mapping the window
// around them if it can; size is the file's size now.
bool mapped(UnitFile& u, std::int64_t off, std::size_t n, std::int64_t size) {
    const auto nn = static_cast<std::int64_t>(n);
    if (u.map != nullptr && off >= u.map_off && off + nn <= u.map_off + static_cast<std::int64_t>(u.map_len)) return true;
    if (!u.mappable || size < map_least_file || off + nn > size || !map_offered.load(std::memory_order_relaxed))
        return false;
    const std::int64_t start = off / map_align * map_align;
    if (start == u.map_refused) return false;
    const std::int64_t len = std::min(map_window, size - start);
    drop_map(u);
    const bool held = in_memory(u, start, len);
    if (!held && (!u.mappable || !populate_offered.load(std::memory_order_relaxed))) {
        u.map_refused = start;
        return false;
    }
    void* p = ::mmap(nullptr, static_cast<std::size_t>(len), PROT_READ, MAP_SHARED, u.fd, static_cast<off_t>(start));
    if (p == MAP_FAILED) {
        u.mappable = false;
        return false;
    }
    if (!held) {
        // A window that must come from the disk is read into memory through the mapping, in the
        // large transfers the system reads ahead with: peeks a few tens of kilobytes apart would
        // bring in a page at a time (read-ahead does not take them for a run) and leave the file
        // in pieces for the reads that follow. The size is taken again afterwards, so that the
        // copies from the window follow a size check as closely as for a window found in memory.
        ::madvise(p, static_cast<std::size_t>(len), MADV_SEQUENTIAL);
        const int e = ::madvise(p, static_cast<std::size_t>(len), MADV_POPULATE_READ) == 0 ? 0 : errno;
        struct stat st{};
        if (e != 0 || ::fstat(u.fd, &st) != 0 || static_cast<std::int64_t>(st.st_size) < start + len) {
            if (e == EINVAL) populate_offered.store(false, std::memory_order_relaxed);
            ::munmap(p, static_cast<std::size_t>(len));
            u.map_refused = start;
            return false;
        }
    }
    u.map = static_cast<std::byte*>(p);
    u.map_off = start;
    u.map_len = static_cast<std::size_t>(len);
    return true;
}

// Peeks of nbytes at the first positions (0-based offsets) whose bytes the mapping holds or
// comes to hold, into out; returns how many. The file's size is taken anew for each batch: a
// mapping beyond a file cut short by another process since is given up, not read.
std::size_t peek_mapped(std::int32_t unit, UnitFile& u, std::span<const std::int64_t> offs, std::size_t nbytes,
                        std::byte* out, std::string& msg) {
    if (!u.mappable || u.size < map_least_file || !map_offered.load(std::memory_order_relaxed)) return 0;
    struct stat st{};
    if (::fstat(u.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        u.mappable = false;
        return 0;
    }
    const auto size = static_cast<std::int64_t>(st.st_size);
    if (u.map != nullptr && u.map_off + static_cast<std::int64_t>(u.map_len) > size) drop_map(u);
    if (size < map_least_file) return 0;
    // The window's newer bytes belong to the file before the mapping shows them.
    if (u.dirty_hi > u.dirty_lo && flush_buffer(unit, u, msg) != st_ok) return 0;
    const auto nn = static_cast<std::int64_t>(nbytes);
    std::size_t k = 0;
    for (; k < offs.size(); ++k) {
        if (!mapped(u, offs[k], nbytes, size)) break;
        if (k + map_prefetch < offs.size()) {
            const std::int64_t q = offs[k + map_prefetch];
            if (q >= u.map_off && q + nn <= u.map_off + static_cast<std::int64_t>(u.map_len)) {
                const std::byte* a = u.map + (q - u.map_off);
                __builtin_prefetch(a);
                __builtin_prefetch(a + nn - 1);
            }
        }
        std::memcpy(out + k * nbytes, u.map + (offs[k] - u.map_off), nbytes);
    }
    return k;
}

}  // namespace

std::size_t stream_peek_many(std::int32_t unit, std::span<const std::int64_t> positions, std::size_t nbytes,
                             std::byte* out, std::string& msg) {
    msg.clear();
    UnitFile* u = nullptr;
    if (positions.empty() || nbytes == 0 || nbytes > bypass_threshold ||
        begin_random(unit, u, Access::stream, false, msg) != st_ok)
        return 0;
    for (std::int64_t p : positions)
        if (p < 1) return 0;
    // Bytes the window holds come from it.
    std::size_t held = 0;
    for (; held < positions.size(); ++held) {
        const std::int64_t off = positions[held] - 1;
        if (u->buf_len == 0 || off < u->buf_off ||
            off + static_cast<std::int64_t>(nbytes) > u->buf_off + static_cast<std::int64_t>(u->buf_len))
            break;
        std::memcpy(out + held * nbytes, u->buf.get() + (off - u->buf_off), nbytes);
    }
    if (held > 0) {
        u->pos = positions[held - 1] - 1 + static_cast<std::int64_t>(nbytes);
        return held;
    }
    std::vector<std::int64_t> offs(positions.begin(), positions.end());
    for (std::int64_t& o : offs) --o;
    if (const std::size_t k = peek_mapped(unit, *u, offs, nbytes, out, msg); k > 0) {
        u->pos = offs[k - 1] + static_cast<std::int64_t>(nbytes);
        return k;
    }
    read_ring* ring = positions.size() > 1 && u->nowait_reads ? read_ring::get() : nullptr;
    if (ring != nullptr && flush_buffer(unit, *u, msg) == st_ok) {
        std::vector<int> res(offs.size(), -1);
        bool ok = false;
        {
            const std::lock_guard lock(ring->mutex);
            ok = ring->read(u->fd, offs, nbytes, out, res);
        }
        std::size_t k = 0;
        while (ok && k < res.size() && res[k] == static_cast<int>(nbytes)) ++k;
        if (k > 0) {
            u->pos = positions[k - 1] - 1 + static_cast<std::int64_t>(nbytes);
            return k;
        }
    }
    // One at a time: the first position only.
    return stream_peek(unit, positions[0], out, nbytes, msg) == st_ok ? 1 : 0;
}

std::int64_t stream_position(std::int32_t unit) {
    UnitFile* u = find(unit);
    return u == nullptr ? -1 : u->pos + 1;
}

std::int64_t file_size(std::int32_t unit) {
    UnitFile* u = find(unit);
    return u == nullptr ? -1 : u->size;
}

bool file_stamp(std::int32_t unit, FileStamp& stamp) {
    stamp = FileStamp{};
    UnitFile* u = find(unit);
    if (u == nullptr || u->scratch) return false;
    std::string msg;
    if (flush_buffer(unit, *u, msg) != st_ok) return false;
    struct stat st{};
    if (::fstat(u->fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const file_identity::id id = file_identity::of(st);
    stamp.dev = id.device;
    stamp.ino = id.inode;
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.ctime_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return true;
}

namespace {
int direct_offset(std::int32_t unit, UnitFile& u, std::int64_t rec, std::size_t nbytes, bool write, std::int64_t& off,
                  std::string& msg) {
    if (nbytes > static_cast<std::size_t>(u.recl))
        return fail(write ? err_record_too_long : err_short_record, msg,
                    std::string(write ? "Write" : "Read") + " of " + std::to_string(nbytes) + " bytes exceeds the record length " +
                        std::to_string(u.recl) + " of " + describe(unit, &u));
    if (rec < 1 || rec > std::numeric_limits<std::int64_t>::max() / u.recl)
        return fail(err_bad_option, msg, "Record number " + std::to_string(rec) + " not valid on " + describe(unit, &u));
    off = (rec - 1) * u.recl;
    return st_ok;
}
}  // namespace

int direct_write(std::int32_t unit, std::int64_t rec, const void* data, std::size_t nbytes, std::string& msg) {
    msg.clear();
    UnitFile* u = nullptr;
    if (int s = begin_random(unit, u, Access::direct, true, msg); s != st_ok) return s;
    std::int64_t off = 0;
    if (int s = direct_offset(unit, *u, rec, nbytes, true, off, msg); s != st_ok) return s;
    u->pos = off;
    // The rest of the record is filled: blanks in a formatted file, zero bytes otherwise.
    const std::size_t fill = static_cast<std::size_t>(u->recl) - nbytes;
    std::vector<std::byte> pad(fill, u->form == Form::formatted ? std::byte{' '} : std::byte{0});
    std::span<const std::byte> parts[2] = {{static_cast<const std::byte*>(data), nbytes}, {pad.data(), pad.size()}};
    return write_pieces(unit, *u, parts, msg);
}

int direct_read(std::int32_t unit, std::int64_t rec, void* data, std::size_t nbytes, std::string& msg) {
    msg.clear();
    UnitFile* u = nullptr;
    if (int s = begin_random(unit, u, Access::direct, false, msg); s != st_ok) return s;
    std::int64_t off = 0;
    if (int s = direct_offset(unit, *u, rec, nbytes, false, off, msg); s != st_ok) return s;
    if (off + u->recl > u->size) refresh_size(*u);
    if (off + u->recl > u->size)
        return fail(err_bad_option, msg, "Record " + std::to_string(rec) + " does not exist on " + describe(unit, u));
    u->pos = off;
    std::size_t got = 0;
    if (int s = read_bytes(unit, *u, data, nbytes, got, msg); s != st_ok) return s;
    if (got < nbytes) return fail(err_corrupt, msg, "Record " + std::to_string(rec) + " cut short on " + describe(unit, u));
    return st_ok;
}

bool inquire_unit(std::int32_t unit, UnitInfo& info) {
    info = UnitInfo{};
    UnitFile* u = find(unit);
    if (u == nullptr) return false;
    info.opened = true;
    info.name = u->name;
    info.access = u->access;
    info.form = u->form;
    info.read_only = u->read_only;
    info.recl = u->recl;
    info.scratch = u->scratch;
    info.size = u->size;
    info.position = u->pos + 1;
    return true;
}

void inquire_file(const std::string& name, bool& exists, bool& opened, std::int32_t& unit) {
    exists = false;
    opened = false;
    unit = 0;
    if (name.empty()) return;
    struct stat st{};
    if (::stat(physical_name(name).c_str(), &st) != 0) return;
    exists = true;
    for (auto& [n, u] : table()) {
        if (!u->scratch && u->id == file_identity::of(st)) {
            opened = true;
            unit = n;
            return;
        }
    }
}

void set_stand_in(const std::string& name, const std::string& stand_in) {
    stand_ins()[stand_in_key(name)] = stand_in;
}

std::string physical_name(const std::string& name) {
    auto& m = stand_ins();
    if (m.empty() || name.empty()) return name;
    const auto it = m.find(stand_in_key(name));
    return it == m.end() ? name : it->second;
}

bool settle_stand_in(const std::string& name, std::string& msg) {
    msg.clear();
    auto& m = stand_ins();
    const auto it = m.find(stand_in_key(name));
    if (it == m.end()) return true;
    std::error_code ec;
    const std::filesystem::path from = std::filesystem::absolute(it->second, ec);
    const std::filesystem::path to = it->first;
    std::filesystem::rename(from, to, ec);
    if (ec) {
        msg = "Cannot rename " + it->second + " to " + name + ": " + ec.message();
        return false;
    }
    for (auto& [n, u] : table())
        if (!u->scratch && u->path == from) u->path = to;
    m.erase(it);
    return true;
}

void drop_stand_in(const std::string& name) { stand_ins().erase(stand_in_key(name)); }

void follow_rename(const std::string& to) {
    struct stat st{};
    if (::stat(to.c_str(), &st) != 0) return;
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(to, ec);
    if (ec) path = to;
    for (auto& [n, u] : table())
        if (!u->scratch && u->id == file_identity::of(st)) u->path = path;
}

}  // namespace vtio
