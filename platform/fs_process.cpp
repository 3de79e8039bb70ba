// File and process services on Linux: std::filesystem, open(2) and posix_spawn.
#include "platform/fs_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "platform/run_claim.hpp"
#include "platform/run_signals.hpp"

extern char** environ;

namespace vtfs {

namespace fs = std::filesystem;

bool make_directories(const std::string& dir, std::string& msg) {
    msg.clear();
    if (dir.empty()) {
        msg = "empty directory name";
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    // What counts is whether the folder is there: an error is passed over when it exists after
    // all, as when another process made it meanwhile.
    if (ec && !fs::is_directory(dir)) {
        msg = ec.message();
        return false;
    }
    if (!fs::is_directory(dir)) {
        msg = "not a directory";
        return false;
    }
    return true;
}

bool copy_file(const std::string& from, const std::string& to, bool overwrite, std::string& msg) {
    msg.clear();
    // The file the copy makes is noted with it: a forced end knows it from the moment it exists.
    const run_claim::making noted;
    std::error_code ec;
    // Taken before the copy, as afterwards the two cases look alike. Links are not followed, so a
    // destination that is a link to nothing counts as existing and is not noted as made.
    const bool existed = fs::exists(fs::symlink_status(to, ec));
    auto opt = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    const bool copied = fs::copy_file(from, to, opt, ec) && !ec;
    if (!existed) run_claim::note_made(to);  // a part made before a failure too (a missing one is ignored)
    if (!copied) {
        msg = ec ? ec.message() : "file not copied";
        return false;
    }
    return true;
}

bool delete_file(const std::string& name, bool missing_ok, std::string& msg) {
    msg.clear();
    const run_claim::making noted;
    std::error_code ec;
    // Links are not followed: a link is itself the file to delete, even one that leads to nothing
    // or to a folder.
    auto st = fs::symlink_status(name, ec);
    if (ec || !fs::exists(st)) {
        if (missing_ok) return true;
        msg = "file does not exist";
        return false;
    }
    if (fs::is_directory(st)) {
        msg = "is a directory";
        return false;
    }
    if (!fs::remove(name, ec) || ec) {
        msg = ec ? ec.message() : "file not deleted";
        return false;
    }
    return true;
}

bool remove_directory(const std::string& dir, std::string& msg) {
    msg.clear();
    std::error_code ec;
    // fs::remove would also delete a plain file or a link, so these are turned away first. A
    // folder with entries passes here and fails in the remove.
    if (!fs::is_directory(fs::symlink_status(dir, ec))) {
        msg = "not a directory";
        return false;
    }
    if (!fs::remove(dir, ec) || ec) {
        msg = ec ? ec.message() : "directory not removed";
        return false;
    }
    return true;
}

std::string resolved_name(const std::string& name) {
    std::error_code ec;
    const fs::path p = fs::absolute(name, ec);
    if (ec) return name;
    const fs::path leaf = p.filename();
    // A name ending in "." or "..": a folder, resolved whole.
    const bool folder_name = leaf.empty() || leaf == "." || leaf == "..";
    const fs::path folder = folder_name ? p : p.parent_path();
    // Only the folder is resolved, as the file may not exist yet: with /a/link leading to /b/c,
    // /a/link/new.txt gives /b/c/new.txt. A link as the last component stays as it is. realpath
    // allocates its result, so it is freed once copied.
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
        fs::path r(real);
        std::free(real);
        return folder_name ? r.string() : (r / leaf).string();
    }
    // No such folder: the name as it stands (creating a file there fails as well).
    return p.string();
}

// write may take just part of the text, so `done` moves on by what was taken: of 10 bytes with 4
// written, the next call offers the last 6. Empty text succeeds without a call.
bool write_all(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or a descriptor that takes nothing would keep the loop
        // going.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool existing_file_read_only(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // True means the file is there and permission to write it is denied; a missing name, a folder
    // or another error from access gives false.
    return ::access(name.c_str(), W_OK) != 0 && errno == EACCES;
}

int create_exclusive(const std::string& name, std::string& msg, unsigned mode) {
    msg.clear();
    const run_claim::making noted;
    // O_EXCL makes the test and the creation one step, so of two processes after one name only one
    // gets it. A link by that name, even one to nothing, counts as taken.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        int e = errno;
        msg = std::strerror(e);
        return e == EEXIST ? create_taken : create_failed;
    }
    ::close(fd);
    run_claim::note_made(name);
    return create_ok;
}

bool make_temp_file(const std::string& dir, const std::string& prefix, const std::string& suffix,
                    std::string& name, std::string& msg, int tries, unsigned mode) {
    static std::mt19937_64 gen{std::random_device{}() ^
                               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    name.clear();
    std::string base = dir;
    if (!base.empty() && base.back() != '/') base += '/';
    for (int t = 0; t < tries; ++t) {
        std::uint64_t r = gen() % 10000000000000000000ull;
        // Room for 19 digits and the ending null: the remainder is below 10^19, so it never needs
        // more, and %019llu fills shorter numbers with leading zeros.
        char digits[20];
        std::snprintf(digits, sizeof digits, "%019llu", static_cast<unsigned long long>(r));
        std::string candidate = base + prefix + digits + suffix;
        int rc = create_exclusive(candidate, msg, mode);
        if (rc == create_ok) {
            name = candidate;
            return true;
        }
        // Only a taken name leads to another try. Another error, such as a missing folder, would
        // meet the next name as well, so it ends the loop with its own message and `name` left
        // empty.
        if (rc == create_failed) return false;
    }
    msg = "no free temporary name";
    return false;
}

namespace {
// Guards the map of ended processes. poll_process holds it across its waitpid too, so that reaping
// a child and recording its code are one step for other pollers.
std::mutex ended_mutex;
std::map<std::int64_t, int>& ended_processes() {
    static std::map<std::int64_t, int> m;
    return m;
}
}  // namespace

std::int64_t spawn(const std::vector<std::string>& argv, const std::string& workdir, std::string& msg,
                   const std::string& stderr_file) {
    msg.clear();
    if (argv.empty() || argv[0].empty()) {
        msg = "no program name";
        return -1;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The error file is opened before the change of directory, so a relative name is the caller's.
    if (!stderr_file.empty())
        posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    if (!workdir.empty()) posix_spawn_file_actions_addchdir_np(&fa, workdir.c_str());
    // The child starts with no signal blocked (the run blocks the stop signals for its watcher)
    // and with the write signals the run ignores itself back at their default (a pipeline the
    // user runs ends at a reader that has gone, as it would from the shell).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t restored;
    sigemptyset(&restored);
    for (const int signal : run_signals::ignored_by_the_run()) sigaddset(&restored, signal);
    posix_spawnattr_setsigdefault(&attr, &restored);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // The error comes back as the return value, not in errno. Attributes and file actions are
    // freed before it is looked at, so both outcomes release them.
    int rc = ::posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        msg = std::strerror(rc);
        return -1;
    }
    return static_cast<std::int64_t>(pid);
}

int poll_process(std::int64_t pid, int& exit_code, std::string& msg) {
    msg.clear();
    exit_code = 0;
    std::lock_guard<std::mutex> lock(ended_mutex);
    auto& ended = ended_processes();
    // The system gives a child's status once; after that waitpid fails, so the recorded code has
    // to be looked for first.
    if (auto it = ended.find(pid); it != ended.end()) {
        exit_code = it->second;
        return 1;
    }
    // waitpid reads 0 and negative numbers as a group or any child, and could reap a process
    // nobody asked about.
    if (pid <= 0) {
        msg = "no such process";
        return -1;
    }
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return 0;
    if (r < 0) {
        msg = std::strerror(errno);
        return -1;
    }
    // Adding 128 sets a death by signal apart from small exit codes: signal 9 gives 137.
    if (WIFEXITED(status)) exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) exit_code = 128 + WTERMSIG(status);
    ended[pid] = exit_code;
    return 1;
}

bool signal_process(std::int64_t pid, int signal, std::string& msg) {
    msg.clear();
    {
        std::lock_guard<std::mutex> lock(ended_mutex);
        // A reaped process has given up its id, and kill would take zero or a negative number as a
        // whole group of processes.
        if (pid <= 0 || ended_processes().count(pid) != 0) {
            msg = "no such process";
            return false;
        }
    }
    // The process is not reaped yet, so its id cannot have been given to another.
    if (::kill(static_cast<pid_t>(pid), signal) != 0) {
        msg = std::strerror(errno);
        return false;
    }
    return true;
}

int wait_process_for(std::int64_t pid, int wait_ms, int& exit_code, std::string& msg) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms > 0 ? wait_ms : 0);
    for (;;) {
        int r = poll_process(pid, exit_code, msg);
        if (r != 0) return r;
        // Looked at after the poll, so a wait of 0 or less still polls once. With 12 ms the looks
        // fall at about 0, 5, 10 and 15, and the last returns 0 if the process still runs.
        if (std::chrono::steady_clock::now() >= until) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int wait_process(std::int64_t pid, int& exit_code, std::string& msg) {
    // Answers for processes already recorded and turns away ids of 0 or less, so the blocking
    // waitpid below gets a positive id.
    int r = poll_process(pid, exit_code, msg);
    if (r != 0) return r;
    int status = 0;
    pid_t w;
    do {
        // Waits without the lock: held here, it would stop polls and signals for other processes
        // until this one ends.
        w = ::waitpid(static_cast<pid_t>(pid), &status, 0);
    } while (w < 0 && errno == EINTR);
    if (w < 0) {
        // another thread may have reaped it meanwhile
        r = poll_process(pid, exit_code, msg);
        return r == 1 ? 1 : -1;
    }
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0);
    std::lock_guard<std::mutex> lock(ended_mutex);
    ended_processes()[pid] = exit_code;
    return 1;
}

}  // namespace vtfs
