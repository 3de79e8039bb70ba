// What a run makes while it works, and the owner records of its work files.
#include "platform/run_claim.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/fs_process.hpp"
#include "platform/run_liveness.hpp"

namespace run_claim {

namespace {

namespace fs = std::filesystem;

// What tells a file from a later one of the same name: its device and inode, and when it was
// made (an inode freed is soon given to a new file; the birth time, where the file system keeps
// it, tells them apart; 0 where it does not).
struct identity {
    unsigned long long dev = 0, ino = 0;
    long long born_s = 0, born_ns = 0;
    bool dir = false;
    bool operator==(const identity& o) const {
        return dev == o.dev && ino == o.ino && born_s == o.born_s && born_ns == o.born_ns;
    }
};

bool identity_of(const std::string& path, identity& id) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &sx) != 0)
        return false;
    id.dev = (static_cast<unsigned long long>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    id.ino = sx.stx_ino;
    const bool born = (sx.stx_mask & STATX_BTIME) != 0;
    id.born_s = born ? sx.stx_btime.tv_sec : 0;
    id.born_ns = born ? sx.stx_btime.tv_nsec : 0;
    id.dir = S_ISDIR(sx.stx_mode);
    return true;
}

struct made_entry {
    std::string path;  // absolute
    identity id;
    bool log = false;   // the run's log
    bool kept = false;  // to outlive the run (note_kept)
};

struct held_record {
    std::string path;  // absolute
    int fd = -1;       // open and locked for the life of the process
    bool main = false;
};

struct claim_state {
    std::shared_mutex gate;  // shared while files are made, taken for good by a forced end
    std::mutex lock;
    std::vector<made_entry> made;
    std::vector<held_record> held;
    std::string log_name;  // as the user sees it
    bool logs_kept = true;  // false: the run's account is another's (keep_no_log)
};

// Never destroyed: the watcher may use it while the process runs its exit handlers.
claim_state& state() {
    static claim_state* s = new claim_state;
    return *s;
}

// When this process started (its first use of the records comes early in the run).
const std::string& start_text() {
    static const std::string text = [] {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        ::localtime_r(&now, &tm);
        char b[32];
        std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
        return std::string(b);
    }();
    return text;
}
const bool start_taken = !start_text().empty();

const char* const heading_word = "run ";

std::string absolute_of(const std::string& name) {
    std::error_code ec;
    const fs::path p = fs::absolute(name, ec);
    return (ec ? fs::path(name) : p).lexically_normal().string();
}

// The name as the user sees it: relative to the current folder when it is inside it.
std::string shown_of(const std::string& path) {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (ec) return path;
    const fs::path rel = fs::path(path).lexically_relative(cwd);
    const std::string r = rel.string();
    if (r.empty() || r.rfind("..", 0) == 0) return path;
    return r;
}

// A record that cannot grow only lists less.
void write_all(int fd, const std::string& text) { (void)vtfs::write_all(fd, text); }

held_record* main_record(claim_state& s) {
    for (held_record& h : s.held)
        if (h.main) return &h;
    return nullptr;
}

bool is_held_record(const claim_state& s, const std::string& path) {
    for (const held_record& h : s.held)
        if (h.path == path) return true;
    return false;
}

void append_line(claim_state& s, const char* kind, const made_entry& e) {
    held_record* m = main_record(s);
    if (m == nullptr || e.path.find('\n') != std::string::npos) return;
    write_all(m->fd, std::string(kind) + " " + std::to_string(e.id.dev) + " " + std::to_string(e.id.ino) + " " +
                         std::to_string(e.id.born_s) + " " + std::to_string(e.id.born_ns) + " " +
                         (e.id.dir ? "d" : "f") + " " + e.path + "\n");
}

// Whether `path` is still the file or folder that was noted.
bool same_entry(const made_entry& e) {
    identity now;
    return identity_of(e.path, now) && now == e.id && now.dir == e.id.dir;
}

// What a record says: who holds it and what it lists.
struct record_text {
    bool valid = false;
    bool ended = false;  // its run has ended in order and left the folder
    owner holder;
    std::vector<made_entry> entries;
};

record_text read_record(int fd) {
    record_text r;
    std::string text;
    char b[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = ::read(fd, b, sizeof b);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(b, static_cast<std::size_t>(n));
        if (text.size() > (std::size_t{64} << 20)) break;  // a record is never this long
    }
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line.rfind(heading_word, 0) != 0) return r;
    // "run <pid> started <date> <time>"
    std::istringstream head(line.substr(std::strlen(heading_word)));
    std::string started_word, date, time;
    head >> r.holder.pid >> started_word >> date >> time;
    if (r.holder.pid.empty() || r.holder.pid.find_first_not_of("0123456789") != std::string::npos ||
        started_word != "started")
        return r;
    r.holder.started = date + " " + time;
    r.valid = true;
    while (std::getline(in, line)) {
        if (line == "ended") {
            r.ended = true;
            continue;
        }
        std::istringstream l(line);
        std::string kind;
        made_entry e;
        std::string type;
        if (!(l >> kind >> e.id.dev >> e.id.ino >> e.id.born_s >> e.id.born_ns >> type) ||
            (kind != "made" && kind != "log" && kind != "keep") || (type != "d" && type != "f"))
            continue;
        e.id.dir = type == "d";
        std::string path;
        std::getline(l, path);
        if (path.size() < 2 || path[0] != ' ' || path[1] != '/') continue;
        path.erase(0, 1);
        if (kind == "log" || kind == "keep") {
            // A log stays: it is the run's own account; so does a file the run kept for the user.
            for (made_entry& listed : r.entries)
                if (listed.path == path) listed.log = true;
            continue;
        }
        e.path = path;
        r.entries.push_back(std::move(e));
    }
    return r;
}

bool empty_dead_folder(const std::string& dir, std::vector<std::string>& removed);

// An empty file: a log that nothing has reached yet.
bool holds_nothing(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_size == 0; }

// The files and then the folders of a dead run that are still what it made, newest first. A
// folder of its own with a record of a run that did not end is emptied first.
void remove_dead_entries(const std::vector<made_entry>& entries, std::vector<std::string>& removed) {
    for (bool dirs : {false, true}) {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->log || it->kept) continue;
            if (it->id.dir != dirs || !same_entry(*it)) continue;
            const bool dir = it->id.dir;
            std::error_code ec;
            if (dir && !fs::is_empty(it->path, ec) && !empty_dead_folder(it->path, removed)) continue;
            if (fs::remove(it->path, ec) && !ec) removed.push_back(shown_of(it->path));
        }
    }
}

// Makes the record `path` exclusively, already holding its lock and heading, so that no other
// run ever sees it unlocked or empty. -1 with `e` the errno when it cannot.
int make_record(const std::string& path, bool replace, int& e) {
    const std::string temp = path + "-new-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        e = errno;
        return -1;
    }
    if (!run_liveness::take_record_lock(fd)) {
        e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return -1;
    }
    write_all(fd, record_heading());
    const int r = replace ? ::rename(temp.c_str(), path.c_str()) : ::link(temp.c_str(), path.c_str());
    e = errno;
    if (!replace) ::unlink(temp.c_str());
    if (r != 0) {
        if (replace) ::unlink(temp.c_str());
        ::close(fd);
        return -1;
    }
    ::lseek(fd, 0, SEEK_END);
    return fd;
}

// Empties `dir` when it holds the record of a run that is gone (the record last). False when it
// holds none, or a live run's.
bool empty_dead_folder(const std::string& dir, std::vector<std::string>& removed) {
    const std::string record = (fs::path(dir) / folder_record_name).string();
    const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const record_text text = read_record(fd);
    const bool dead = text.valid && run_liveness::take_record_lock(fd);
    if (dead) {
        // What the folder's servant made outside it (its files in the master's folder) goes first,
        // while its record still says what they are; a servant still running keeps its files.
        const std::string servant = (fs::path(dir) / servant_record_name).string();
        const int sfd = ::open(servant.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (sfd >= 0) {
            const record_text made = read_record(sfd);
            if (made.valid && run_liveness::take_record_lock(sfd)) {
                std::vector<made_entry> outside;
                // A servant's log outside its folder is a temporary one that nothing names.
                for (made_entry m : made.entries) {
                    if (fs::path(m.path).parent_path() == fs::path(dir)) continue;
                    m.log = false;
                    outside.push_back(m);
                }
                remove_dead_entries(outside, removed);
            }
            ::close(sfd);
        }
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code ec2;
            const std::string p = it->path().string();
            if (fs::is_directory(it->symlink_status(ec2)) || ec2 || p == record) continue;
            // The files of a run that ended in order are its own leftovers, not worth a word.
            if (fs::remove(p, ec2) && !ec2 && !text.ended) removed.push_back(shown_of(p));
        }
        ::unlink(record.c_str());
    }
    ::close(fd);
    return dead;
}

}  // namespace

claim_result claim_folder(const std::string& dir) {
    std::vector<std::string> removed;
    const bool dead = empty_dead_folder(absolute_of(dir), removed);
    claim_result r = claim((fs::path(dir) / folder_record_name).string(), false);
    r.removed.insert(r.removed.begin(), removed.begin(), removed.end());
    r.was_dead = r.was_dead || dead;
    return r;
}

making::making() { state().gate.lock_shared(); }
making::~making() { state().gate.unlock_shared(); }

std::string record_heading() {
    (void)start_taken;
    return std::string(heading_word) + std::to_string(::getpid()) + " started " + start_text() + "\n";
}

void note_made(const std::string& name) {
    if (name.empty()) return;
    made_entry e;
    e.path = absolute_of(name);
    if (!identity_of(e.path, e.id)) return;
    claim_state& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    if (is_held_record(s, e.path)) return;
    // Entries of files gone are dropped now and then, so the list stays as long as what exists.
    if (s.made.size() >= 256 && (s.made.size() & (s.made.size() - 1)) == 0) {
        std::erase_if(s.made, [](const made_entry& m) {
            return !same_entry(m);
        });
    }
    s.made.push_back(e);
    append_line(s, "made", e);
}

void note_gone(const std::string& name) {
    if (name.empty()) return;
    const std::string path = absolute_of(name);
    claim_state& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    std::erase_if(s.made, [&](const made_entry& m) { return m.path == path; });
}

void note_log(const std::string& name) {
    if (name.empty()) return;
    const std::string path = absolute_of(name);
    claim_state& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.log_name = name;
    for (made_entry& m : s.made) {
        if (m.path != path || m.log) continue;
        m.log = true;
        append_line(s, "log", m);
    }
}

void note_kept(const std::string& name) {
    if (name.empty()) return;
    const std::string path = absolute_of(name);
    claim_state& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    for (made_entry& m : s.made) {
        if (m.path != path) continue;
        m.kept = true;
        append_line(s, "keep", m);
    }
}

void keep_no_log() {
    claim_state& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.logs_kept = false;
}

std::string kept_log() {
    claim_state& s = state();
    std::string name;
    bool kept = true;
    for (int i = 0; i < 100; ++i) {
        if (s.lock.try_lock()) {
            name = s.log_name;
            kept = s.logs_kept;
            s.lock.unlock();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    struct stat st {};
    if (!kept || name.empty() || ::lstat(name.c_str(), &st) != 0 || holds_nothing(st)) return {};
    return name;
}

void remove_made() {
    claim_state& s = state();
    // Files being made are noted first, and none is made from now on (the gate stays shut: the
    // process ends next). A thread stuck while making one is not waited for beyond a second.
    for (int i = 0; i < 100 && !s.gate.try_lock(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<made_entry> made;
    std::vector<held_record> held;
    bool locked = false;
    for (int i = 0; i < 100 && !locked; ++i) {
        locked = s.lock.try_lock();
        if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Without the lock (a run stuck while holding it) the lists are read as they are: the
    // process ends next.
    made = s.made;
    held = s.held;
    const std::string log = s.log_name.empty() ? std::string() : absolute_of(s.log_name);
    const bool logs_kept = s.logs_kept;
    if (locked) s.lock.unlock();
    // The log that holds the run's account stays; an earlier one (the temporary log the log file
    // took over) goes once the current one is there. One that holds nothing (what the run wrote
    // to it had not left its buffer) is no account and goes too, as does every log of a run
    // whose account is another's.
    struct stat st {};
    if (!logs_kept) {
        for (made_entry& m : made) m.log = false;
    } else if (!log.empty() && ::lstat(log.c_str(), &st) == 0) {
        const bool account = !holds_nothing(st);
        for (made_entry& m : made) m.log = account && m.path == log;
    }
    std::vector<std::string> removed;
    remove_dead_entries(made, removed);
    for (const held_record& h : held) ::unlink(h.path.c_str());
    // A folder the run made that held only a record of it (a servant folder not yet handed to its
    // servant) is empty now.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        std::error_code ec;
        if (it->id.dir && !it->log && !it->kept && same_entry(*it) && fs::is_empty(it->path, ec) && !ec)
            fs::remove(it->path, ec);
    }
}

claim_result claim(const std::string& record, bool main) {
    claim_result r;
    const std::string path = absolute_of(record);
    claim_state& s = state();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (is_held_record(s, path)) {
            r.outcome = claim_outcome::taken;
            return r;
        }
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        int e = 0;
        int fd = make_record(path, false, e);
        if (fd < 0 && e != EEXIST) {
            r.outcome = claim_outcome::failed;
            r.msg = std::strerror(e);
            return r;
        }
        if (fd < 0) {
            // A record is there: its run lives while the lock is held.
            const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (other < 0) {
                if (errno == ENOENT) continue;  // its run has just removed it
                r.outcome = claim_outcome::foreign;
                return r;
            }
            struct stat st {};
            const record_text text = read_record(other);
            if (::fstat(other, &st) != 0 || !S_ISREG(st.st_mode) || !text.valid) {
                ::close(other);
                r.outcome = claim_outcome::foreign;
                return r;
            }
            if (!run_liveness::take_record_lock(other)) {
                ::close(other);
                r.outcome = claim_outcome::held;
                r.holder = text.holder;
                return r;
            }
            // Its run is gone: what it made goes, then the record becomes this run's. The lock
            // on the dead record keeps a third run from doing the same meanwhile.
            const record_text now = read_record(other);
            remove_dead_entries(now.entries, r.removed);
            r.was_dead = true;
            r.holder = now.holder;
            fd = make_record(path, true, e);
            ::close(other);
            if (fd < 0) {
                r.outcome = claim_outcome::failed;
                r.msg = std::strerror(e);
                return r;
            }
        }
        std::lock_guard<std::mutex> hold(s.lock);
        if (main && main_record(s) != nullptr) main = false;
        s.held.push_back({path, fd, main});
        if (main) {
            // What the run made before it had a record.
            for (const made_entry& m : s.made) append_line(s, m.log ? "log" : m.kept ? "keep" : "made", m);
        }
        r.outcome = claim_outcome::taken;
        return r;
    }
    r.outcome = claim_outcome::failed;
    r.msg = "the record came and went";
    return r;
}

void release(const std::string& record) {
    const std::string path = absolute_of(record);
    claim_state& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    for (auto it = s.held.begin(); it != s.held.end(); ++it) {
        if (it->path != path) continue;
        ::unlink(it->path.c_str());
        ::close(it->fd);
        s.held.erase(it);
        return;
    }
}

void release_all() {
    claim_state& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    for (const held_record& h : s.held) {
        // A folder the run leaves (a master's servant folders after an error) keeps its record:
        // unlocked now, it tells the next run that the folder is of a run that has ended. The
        // records beside the user's files (the Command file's and the Solution file's) go.
        if (fs::path(h.path).filename() != folder_record_name) ::unlink(h.path.c_str());
        else write_all(h.fd, "ended\n");
        ::close(h.fd);
    }
    s.held.clear();
}

void reset() {
    claim_state& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    for (const held_record& h : s.held) ::close(h.fd);
    s.held.clear();
    s.made.clear();
    s.log_name.clear();
    s.logs_kept = true;
}

}  // namespace run_claim
