// Runs of model P and of norvak1 that meet what a shell or the system does to a process: a run
// killed outright, a second run in the same folder while the first works, stop signals the caller
// has set to be ignored, a file size limit and a pipe closed early, a second signal at any moment,
// and Ctrl-C to a master and its servants together. Each leaves every earlier file as it was, none
// of its work files once the next run has started, and never takes a live run's files.
//
// The loops of signals at random moments run a few times here; VT_SIGNAL_LOOPS=N runs them N
// times (scripts/signal-loops).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"
#include "e2e/process_checks.hpp"
#include "programs/model_identity.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::model_dir;
using e2e::replace_in_command_file;
using e2e::run_result;
using e2e::slurp;
using std::chrono::milliseconds;

model_dir pctmod_inputs() { return model_dir("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS); }

const std::string short_steps = "steps = 1 2 4 ;";
// A run of some seconds, so that a signal finds it at work; its first pass is short, so that a
// signal in it is answered soon.
const std::string long_steps = "steps = 2000 4000 8000 ;";
// A run of some tenths of a second (alone), for signals at random moments within it.
const std::string medium_steps = "steps = 200 400 800 ;";
const char* const out_name = "run.out";

int loops(int normal) {
    const char* v = std::getenv("VT_SIGNAL_LOOPS");
    const int n = v != nullptr ? std::atoi(v) : 0;
    return n > 0 ? n : normal;
}

template <typename F>
bool wait_until(F holds, milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (holds()) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return holds();
}

// How the program is started, as a shell or a caller could start it.
struct start_as {
    std::vector<int> ignored;          // signals set to be ignored (nohup: SIGHUP)
    long long file_size_limit = -1;    // ulimit -f, in bytes, SIGXFSZ left at its default
    int stdout_fd = -1;                // standard output (and error) to this descriptor
    int not_inherited = -1;            // a descriptor the program must not hold (a pipe's reader)
    std::vector<std::string> env;      // "NAME=value" entries added to the environment
};

// The program in its directory, in a process group of its own (its servants join it), its
// output in a file of the directory unless given a descriptor.
struct child_run {
    pid_t pid = -1;
    fs::path out;

    child_run(const model_dir& d, const std::vector<std::string>& words, const start_as& how = {})
        : out(d.dir / out_name) {
        std::vector<std::string> text{(d.dir / d.model).string()};
        text.insert(text.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& w : text) argv.push_back(w.data());
        argv.push_back(nullptr);
        const std::string dir = d.dir.string(), out_file = out.string();
        std::vector<std::string> env = how.env;  // stable storage for putenv
        pid = ::fork();
        if (pid != 0) return;
        ::setpgid(0, 0);
        if (::chdir(dir.c_str()) != 0) ::_exit(98);
        const int fd =
            how.stdout_fd >= 0 ? how.stdout_fd : ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        if (how.not_inherited >= 0) ::close(how.not_inherited);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGQUIT}) ::signal(s, SIG_DFL);
        for (int s : how.ignored) ::signal(s, SIG_IGN);
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        if (how.file_size_limit >= 0) {
            const rlimit cap{static_cast<rlim_t>(how.file_size_limit), static_cast<rlim_t>(how.file_size_limit)};
            ::setrlimit(RLIMIT_FSIZE, &cap);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (std::string& e : env) ::putenv(e.data());
        ::execv(argv[0], argv.data());
        ::_exit(99);
    }

    std::string output() const { return slurp(out); }

    bool has_ended() const { return e2e::has_ended(pid); }

    // The exit code (-signal when killed by one); one still going after the limit is killed
    // with its group and gives -1000.
    int finish(milliseconds limit = milliseconds(60000)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1000;
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
        // Servants of a master killed outright go with it.
        ::kill(-pid, SIGKILL);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
};

// Every entry of the directory but the run's output and the program: a file with its bytes, a
// folder with a mark. The program is compared by its size.
std::map<std::string, std::string> files_of(const model_dir& d) {
    std::map<std::string, std::string> m;
    for (const fs::directory_entry& e : fs::directory_iterator(d.dir)) {
        const std::string name = e.path().filename().string();
        if (name == out_name || name == "driver.out" || name == "driver.in") continue;
        if (name == d.model) m[name] = "<program of " + std::to_string(fs::file_size(e.path())) + " bytes>";
        else m[name] = e.is_directory() ? std::string("<folder>") : slurp(e.path());
    }
    return m;
}

// The work and temporary files a run makes beside the user's.
std::vector<std::string> work_files_left(const model_dir& d) {
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(d.dir)) {
        const std::string name = e.path().filename().string();
        for (const char* mark : {".swk", ".pwk", ".e2k", ".exs", ".inx", ".el2", ".rdt", ".owner", "-new-",
                                 "-assert-arith-fail", "-xxvtxxx", "-ms1", "-ms2", "-ms3", ".ud"})
            if (name.find(mark) != std::string::npos) left.push_back(name);
    }
    return left;
}

// The names whose entries differ between two listings (missing, new or changed).
std::vector<std::string> differing(const std::map<std::string, std::string>& a,
                                   const std::map<std::string, std::string>& b) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : a) {
        const auto it = b.find(name);
        if (it == b.end()) names.push_back("missing " + name);
        else if (it->second != bytes) names.push_back("changed " + name);
    }
    for (const auto& [name, bytes] : b)
        if (a.count(name) == 0) names.push_back("new " + name);
    return names;
}

std::string tail_of(const std::string& out) { return out.substr(out.size() > 3000 ? out.size() - 3000 : 0); }

// The files a stop names as kept under their temporary names ("(%%Information. Retained
// (possibly incomplete) file\n   'x'.)").
std::vector<std::string> retained(const std::string& out) {
    std::vector<std::string> names;
    const std::string lead = "Retained (possibly incomplete) file\n   '";
    for (std::size_t at = out.find(lead); at != std::string::npos; at = out.find(lead, at + 1)) {
        const std::size_t end = out.find("'.)", at + lead.size());
        if (end != std::string::npos) names.push_back(out.substr(at + lead.size(), end - at - lead.size()));
    }
    return names;
}

// The log file a closing line names ("(Output has also been written to log file 'x'.)"), empty
// when none is named.
std::string log_named(const std::string& out) {
    const std::string lead = "(Output has also been written to log file '";
    const std::size_t at = out.rfind(lead);
    if (at == std::string::npos) return {};
    const std::size_t end = out.find("'.)", at + lead.size());
    return end == std::string::npos ? std::string() : out.substr(at + lead.size(), end - at - lead.size());
}

// Whether the run of `run` is well into its steps and its servants (when it has them) work.
bool at_work(const model_dir& d, const child_run& run, bool servants, std::uintmax_t bytes = 300000) {
    return wait_until(
        [&] {
            std::error_code ec;
            const auto size = fs::file_size(run.out, ec);
            return !ec && size > bytes && fs::exists(d.dir / "pctmod.exs", ec) &&
                   (!servants || (fs::exists(d.dir / "pctmod-ms2" / "servant-running.ms0", ec) &&
                                  fs::exists(d.dir / "pctmod-ms3" / "servant-running.ms0", ec)));
        },
        milliseconds(30000));
}

// The processes whose parent is `parent` (a master's servants).
std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> found;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string text;
        std::getline(stat, text);
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos || close + 2 >= text.size()) continue;  // ended meanwhile
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        long ppid = 0;
        if (rest >> state >> ppid && ppid == parent) found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// Holds the main thread of a running process where it is, while its other threads (its signal
// watcher among them) run on: a run that cannot reach a point of its own to stop at for a while.
// Through the process tracer; where the system refuses that, nothing is held, and the test meets
// the moments as they come.
class held_main_thread {
  public:
    explicit held_main_thread(pid_t pid) : pid_(pid) {
        if (::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) return;
        held_ = true;
        int status = 0;
        if (::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0 || ::waitpid(pid, &status, __WALL) != pid)
            release();
    }
    ~held_main_thread() { release(); }
    held_main_thread(const held_main_thread&) = delete;
    held_main_thread& operator=(const held_main_thread&) = delete;

    void release() {
        if (!held_) return;
        held_ = false;
        if (::ptrace(PTRACE_DETACH, pid_, nullptr, nullptr) == 0) return;
        // It ended meanwhile: its end is taken here, so that its parent can wait for it.
        int status = 0;
        ::waitpid(pid_, &status, __WALL | WNOHANG);
    }

  private:
    pid_t pid_;
    bool held_ = false;
};

// The earlier results of a short run and a file of the user's, then the Command file set for
// the run under test.
void earlier_files(const model_dir& d, const std::string& settings) {
    const run_result earlier = d.run_cmf();
    ASSERT_EQ(earlier.code, 0) << earlier.out;
    std::ofstream(d.dir / "notes.txt") << "mine\n";
    replace_in_command_file(d, short_steps, settings);
}

}  // namespace

// A run killed outright (SIGKILL, SIGQUIT; with its servants, as a shell's kill of the job) leaves
// its work files, which the next run recognises, names and removes before it runs; every earlier
// file stays as it was.
TEST(e2e_work_files, NextRunAfterARunKilledOutrightRemovesItsWorkFiles) {
    struct kill_case {
        int signal;
        bool servants;
    };
    for (const kill_case& c : {kill_case{SIGKILL, false}, kill_case{SIGQUIT, false}, kill_case{SIGKILL, true}}) {
        SCOPED_TRACE(std::to_string(c.signal) + (c.servants ? " with servants" : ""));
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        earlier_files(d, long_steps + (c.servants ? "\nservants = 2 ;" : ""));
        const std::map<std::string, std::string> before = files_of(d);

        child_run run(d, {"-cmf", "pctmod.cmf"});
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(at_work(d, run, c.servants)) << tail_of(run.output());
        ASSERT_EQ(::kill(-run.pid, c.signal), 0);
        EXPECT_EQ(run.finish(), -c.signal);
        ASSERT_FALSE(work_files_left(d).empty());  // what the next run must deal with

        replace_in_command_file(d, long_steps, short_steps);
        const run_result next = d.run_cmf();
        EXPECT_EQ(next.code, 0) << next.out;
        EXPECT_NE(next.out.find("\n  %% Removed work file 'pctmod.exs' of an earlier run that did not end.\n"),
                  std::string::npos)
            << next.out.substr(0, 3000);
        // The servant folders of the run killed are emptied too, their files named.
        if (c.servants) {
            EXPECT_NE(next.out.find("\n  %% Removed work file 'pctmod-ms2/"), std::string::npos);
        }
        EXPECT_TRUE(work_files_left(d).empty()) << testing::PrintToString(work_files_left(d));
        // The next run has written the same results again: the files are those of before.
        std::map<std::string, std::string> after = files_of(d);
        // Known leftover: an empty temporary log ("vtxx<n>.log", made before anything was written
        // to it) of a process stopped in its first moments may stay; it holds nothing of anyone's.
        std::erase_if(after, [&](const auto& e) {
            return before.count(e.first) == 0 && e.second.empty() && e.first.rfind("vtxx", 0) == 0 &&
                   fs::path(e.first).extension() == ".log";
        });
        EXPECT_EQ(after.size(), before.size()) << testing::PrintToString(differing(before, after));
        for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name) == 1) << name;
        EXPECT_EQ(after["notes.txt"], "mine\n");
        EXPECT_EQ(after["pctmod-in.har"], before.at("pctmod-in.har"));
    }
}

// A second run while the first works is refused before it takes any of the first's files,
// naming the live run; the first goes on with its files untouched. With the same Command file the
// refusal comes at the start; with another Command file naming the same Solution file, before the
// files named after the Solution file (its RDT, SWK and PWK files, its servant folders).
TEST(e2e_work_files, SecondRunInTheFolderNeverTakesTheFirstsFiles) {
    struct second_case {
        bool servants;
        const char* cmf;
        const char* refused;
    };
    const second_case cases[] = {
        {false, "pctmod.cmf", "\n  %% The work files named after 'pctmod' ('pctmod.exs' and the others)\n"},
        {true, "pctmod.cmf", "\n  %% The work files named after 'pctmod' ('pctmod.exs' and the others)\n"},
        {true, "other.cmf", "\n  %% The work files named after the Solution file 'pctmod'\n"},
    };
    for (const second_case& c : cases) {
        SCOPED_TRACE(std::string(c.cmf) + (c.servants ? " with servants" : " alone"));
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        earlier_files(d, long_steps + (c.servants ? "\nservants = 2 ;" : ""));
        fs::copy_file(d.dir / "pctmod.cmf", d.dir / "other.cmf", fs::copy_options::overwrite_existing);
        const std::map<std::string, std::string> before = files_of(d);

        child_run first(d, {"-cmf", "pctmod.cmf"});
        ASSERT_GT(first.pid, 0);
        ASSERT_TRUE(at_work(d, first, c.servants)) << tail_of(first.output());
        const std::vector<std::string> working = work_files_left(d);
        const std::string record = slurp(d.dir / "pctmod.owner");
        const std::string heading = "run " + std::to_string(first.pid) + " started ";
        ASSERT_EQ(record.rfind(heading, 0), 0u) << record;
        const std::string started = record.substr(heading.size(), record.find('\n') - heading.size());

        const run_result second = d.run({"-cmf", c.cmf});
        EXPECT_EQ(second.code, 1) << second.out;
        EXPECT_NE(second.out.find(std::string(c.refused) + "    belong to another run, which has not ended: process " +
                                  std::to_string(first.pid) + ", started " + started +
                                  ".\n    Wait until it has ended, or run from another folder.\n"),
                  std::string::npos)
            << second.out;
        EXPECT_NE(second.out.find("\n (E-Work files belong to a run that has not ended)\n"), std::string::npos)
            << second.out;
        // (the intermediate updated versions come and go as the run works)
        for (const std::string& name : working)
            if (name.find(".ud") == std::string::npos) {
                EXPECT_TRUE(fs::exists(d.dir / name)) << name;
            }
        EXPECT_FALSE(first.has_ended());

        ASSERT_EQ(::kill(first.pid, SIGINT), 0);
        EXPECT_EQ(first.finish(), 130) << tail_of(first.output());
        std::map<std::string, std::string> after = files_of(d);
        // The refused run keeps its temporary log and what it names as retained, as every stop.
        const std::string kept = log_named(second.out);
        ASSERT_EQ(kept.rfind("vtxx", 0), 0u) << second.out;
        EXPECT_EQ(after.erase(kept), 1u);
        for (const std::string& name : retained(second.out)) EXPECT_EQ(after.erase(name), 1u) << name;
        EXPECT_EQ(differing(before, after), std::vector<std::string>{}) << testing::PrintToString(work_files_left(d));
    }
}

// A Solution file named in quotes with a blank is claimed under the name the run gives it, whole:
// a second run naming it is refused, naming it as the first run's files are named.
TEST(e2e_work_files, ASolutionFileNamedInQuotesIsClaimedUnderItsWholeName) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, short_steps, long_steps);
    replace_in_command_file(d, "solution file = pctmod ;", "solution file = \"my run\" ;");
    fs::copy_file(d.dir / "pctmod.cmf", d.dir / "other.cmf", fs::copy_options::overwrite_existing);

    child_run first(d, {"-cmf", "pctmod.cmf"});
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(at_work(d, first, false)) << tail_of(first.output());
    EXPECT_FALSE(fs::exists(d.dir / "\"my.owner"));
    const std::string record = slurp(d.dir / "my run.owner");
    const std::string heading = "run " + std::to_string(first.pid) + " started ";
    ASSERT_EQ(record.rfind(heading, 0), 0u) << record;
    const std::string started = record.substr(heading.size(), record.find('\n') - heading.size());

    const run_result second = d.run({"-cmf", "other.cmf"});
    EXPECT_EQ(second.code, 1) << second.out;
    EXPECT_NE(second.out.find("\n  %% The work files named after the Solution file 'my run'\n    belong to another "
                              "run, which has not ended: process " +
                              std::to_string(first.pid) + ", started " + started + ".\n"),
              std::string::npos)
        << second.out;
    EXPECT_FALSE(first.has_ended());
    ASSERT_EQ(::kill(first.pid, SIGINT), 0);
    EXPECT_EQ(first.finish(), 130) << tail_of(first.output());
}

// The owner records beside the user's files go at the end of the run, orderly or stopped: a
// Solution file named apart from the Command file left "second.owner" behind.
TEST(e2e_work_files, ARunOfASolutionFileNamedApartLeavesNoOwnerRecord) {
    const auto owner_records = [](const fs::path& dir) {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".owner") found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "solution file = pctmod ;", "solution file = second ;");
    const run_result orderly = d.run_cmf();
    ASSERT_EQ(orderly.code, 0) << orderly.out;
    EXPECT_TRUE(fs::exists(d.dir / "second.sl4"));
    EXPECT_EQ(owner_records(d.dir), std::vector<std::string>{});

    replace_in_command_file(d, short_steps, long_steps);
    child_run stopped(d, {"-cmf", "pctmod.cmf"});
    ASSERT_GT(stopped.pid, 0);
    ASSERT_TRUE(at_work(d, stopped, false)) << tail_of(stopped.output());
    EXPECT_EQ(owner_records(d.dir), (std::vector<std::string>{"pctmod.owner", "second.owner"}));
    ASSERT_EQ(::kill(stopped.pid, SIGINT), 0);
    EXPECT_EQ(stopped.finish(), 130) << tail_of(stopped.output());
    EXPECT_EQ(owner_records(d.dir), std::vector<std::string>{});
}

TEST(e2e_work_files, TwoSimulationsWithServantsStartedTogether) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, short_steps, "steps = 20 40 80 ;\nservants = 2 ;");
    const run_result alone = d.run_cmf();
    ASSERT_EQ(alone.code, 0) << alone.out;
    const std::vector<float> updated_alone = e2e::header(d, "pctmod-up.har", model_identity::pct_x1_header);
    std::ofstream(d.dir / "notes.txt") << "mine\n";
    fs::remove(d.dir / "pctmod-up.har");

    child_run one(d, {"-cmf", "pctmod.cmf"});
    // The second run's output goes to a file of its own.
    const int other_out = ::open((d.dir / "second.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    start_as to_other;
    to_other.stdout_fd = other_out;
    child_run two(d, {"-cmf", "pctmod.cmf"}, to_other);
    ::close(other_out);
    const int a = one.finish(), b = two.finish();
    const std::string out_one = slurp(d.dir / out_name), out_two = slurp(d.dir / "second.out");
    const std::string refused = "belong to another run, which has not ended: process ";
    // One of the two ran, the other was refused at its start.
    EXPECT_EQ((a == 0 ? 1 : 0) + (b == 0 ? 1 : 0), 1) << tail_of(out_one) << tail_of(out_two);
    EXPECT_EQ((a == 1 ? 1 : 0) + (b == 1 ? 1 : 0), 1);
    EXPECT_NE((a == 1 ? out_one : out_two).find(refused), std::string::npos);
    EXPECT_EQ(e2e::header(d, "pctmod-up.har", model_identity::pct_x1_header), updated_alone);
    EXPECT_TRUE(work_files_left(d).empty()) << testing::PrintToString(work_files_left(d));
}

// A signal its caller has set to be ignored (nohup's SIGHUP, a script's background job's SIGINT)
// stays ignored: the run, sent that signal and then SIGTERM, stops for SIGTERM alone.
TEST(e2e_work_files, SignalsTheCallerIgnoredStayIgnored) {
    for (const int ignored : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(ignored);
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        earlier_files(d, long_steps);
        const std::map<std::string, std::string> before = files_of(d);
        start_as how;
        how.ignored = {ignored};
        child_run run(d, {"-cmf", "pctmod.cmf"}, how);
        ASSERT_TRUE(at_work(d, run, false)) << tail_of(run.output());
        ASSERT_EQ(::kill(run.pid, ignored), 0);
        std::this_thread::sleep_for(milliseconds(20));
        ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
        EXPECT_EQ(run.finish(), 143);
        const std::string out = run.output();
        EXPECT_NE(out.find("%% Run interrupted by signal 15 (SIGTERM)."), std::string::npos) << tail_of(out);
        EXPECT_EQ(e2e::occurrences(out, "%% Run interrupted by signal"), 1u) << tail_of(out);
        std::map<std::string, std::string> after = files_of(d);
        const std::string kept = log_named(out);
        if (!kept.empty()) after.erase(kept);
        EXPECT_EQ(differing(before, after), std::vector<std::string>{}) << testing::PrintToString(work_files_left(d));
    }
}

// A file that may not grow further (ulimit -f, SIGXFSZ at its default) and standard output into a
// pipe whose reader stops after 20 lines (| head -n 20): each is a write error, exit 1, the
// earlier output as it was and no work file left.
TEST(e2e_work_files, FileSizeLimitAndClosedPipeAreWriteErrors) {
    const std::string earlier_output = "an earlier result, which a failed run must leave as it is\n";
    for (const bool pipe_case : {false, true}) {
        SCOPED_TRACE(pipe_case ? "| head -n 20" : "ulimit -f");
        // ulimit: norvak1 writing a 12 KB output into an 8 KB limit; the pipe: model P's long output.
        const model_dir d = pipe_case ? pctmod_inputs()
                                      : model_dir("norvak1", {"--sizes", "50,50,5000", "--values", "random"},
                                                  NORVAK1_PROGRAM, MAKE_MODEL_INPUTS);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        if (pipe_case) {
            earlier_files(d, medium_steps + "\nlog file = pctmod.log ;");
        } else {
            std::ofstream(d.dir / "norvak1.cmf", std::ios::app) << "log file = yes ;\n";
            std::ofstream(d.dir / "norvak1-out.har", std::ios::binary) << earlier_output;
        }
        const std::map<std::string, std::string> before = files_of(d);
        int fds[2] = {-1, -1};
        ASSERT_EQ(::pipe(fds), 0);
        // A small pipe: the run cannot write far ahead of its reader.
        ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
        start_as how;
        how.stdout_fd = fds[1];
        how.not_inherited = fds[0];
        if (!pipe_case) how.file_size_limit = 8192;
        child_run run(d, {"-cmf", d.model + ".cmf"}, how);
        ::close(fds[1]);
        std::string seen;
        int lines = 0;
        char c = 0;
        while ((!pipe_case || lines < 20) && ::read(fds[0], &c, 1) == 1) {
            seen += c;
            lines += c == '\n' ? 1 : 0;
        }
        ::close(fds[0]);
        const int code = run.finish();
        EXPECT_EQ(code, 1) << seen;
        // What the run said: on the terminal, or where the pipe is closed, in its logs.
        std::string said = pipe_case ? std::string() : seen;
        std::map<std::string, std::string> after = files_of(d);
        for (auto it = after.begin(); it != after.end();) {
            if (fs::path(it->first).extension() != ".log") {
                ++it;
                continue;
            }
            if (pipe_case) said += it->second;
            it = after.erase(it);
        }
        EXPECT_NE(said.find("(E-WRITE ERROR)"), std::string::npos) << tail_of(said);
        // The system's error: EPIPE on standard output (unit 0), EFBIG on the output's unit.
        EXPECT_NE(said.find(pipe_case ? "   ** ERROR during write to unit number 0.\n      (IOSTAT value is 32.) \n"
                                      : "      (IOSTAT value is 27.) \n  Is the disk full?\n"),
                  std::string::npos)
            << tail_of(said);
        EXPECT_NE(said.find("(The program terminated with an error.)"), std::string::npos) << tail_of(said);
        // The incomplete new files a write error keeps, each named.
        for (const std::string& name : retained(said)) EXPECT_EQ(after.erase(name), 1u) << name;
        EXPECT_EQ(differing(before, after), std::vector<std::string>{});
    }
}

// Two SIGINTs 50 ms apart (the second ends the process at once) at random moments of a run: every
// file the run has made goes, but for the log its closing line names, which is there; every
// earlier file is as it was, and the next run runs.
TEST(e2e_work_files, SecondSignalAtAnyMomentRemovesWhatTheRunMade) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    earlier_files(d, medium_steps);
    std::map<std::string, std::string> before = files_of(d);
    std::mt19937 random(std::random_device{}());
    const int n = loops(8);
    for (int i = 0; i < n; ++i) {
        const int wait_ms = std::uniform_int_distribution<int>(0, 400)(random);
        SCOPED_TRACE("second signal " + std::to_string(wait_ms + 50) + " ms after the start");
        child_run run(d, {"-cmf", "pctmod.cmf"});
        std::this_thread::sleep_for(milliseconds(wait_ms));
        ::kill(run.pid, SIGINT);
        std::this_thread::sleep_for(milliseconds(50));
        ::kill(run.pid, SIGINT);
        const int code = run.finish();
        const std::string out = run.output();
        if (code == 0) {
            // It had ended before the signal came: its results are the earlier files now.
            before = files_of(d);
            continue;
        }
        // A signal while the system is still loading the program ends it as any program.
        if (code != -SIGINT) {
            EXPECT_EQ(code, 130) << tail_of(out);
            EXPECT_NE(out.find("%% Run interrupted by signal 2 (SIGINT)."), std::string::npos) << tail_of(out);
        }
        std::map<std::string, std::string> after = files_of(d);
        const std::string log = log_named(out);
        if (!log.empty()) {
            EXPECT_EQ(after.erase(log), 1u) << log << tail_of(out);
        }
        // A temporary log of an earlier moment than the closing line names is not left either.
        EXPECT_EQ(differing(before, after), std::vector<std::string>{})
            << testing::PrintToString(work_files_left(d)) << tail_of(out);
        if (!log.empty()) fs::remove(d.dir / log);
    }
    replace_in_command_file(d, medium_steps, short_steps);
    const run_result next = d.run_cmf();
    EXPECT_EQ(next.code, 0) << next.out;
}

// Ctrl-C at the terminal reaches the master and its servants together: the master reports its
// own interruption (exit 130), never a servant's stop, and leaves no servant folder.
TEST(e2e_work_files, CtrlCToMasterAndServantsIsTheMastersInterruption) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    earlier_files(d, long_steps + "\nservants = 2 ;");
    const std::map<std::string, std::string> before = files_of(d);
    std::mt19937 random(std::random_device{}());
    const int n = loops(2);
    for (int i = 0; i < n; ++i) {
        child_run run(d, {"-cmf", "pctmod.cmf"});
        ASSERT_TRUE(at_work(d, run, true, 1000)) << tail_of(run.output());
        std::this_thread::sleep_for(milliseconds(std::uniform_int_distribution<int>(0, 1000)(random)));
        ASSERT_EQ(::kill(-run.pid, SIGINT), 0);
        const int code = run.finish();
        const std::string out = run.output();
        EXPECT_EQ(code, 130) << tail_of(out);
        EXPECT_NE(out.find("%% Run interrupted by signal 2 (SIGINT)."), std::string::npos) << tail_of(out);
        EXPECT_EQ(out.find("(E-Stopping because a servant has stopped with fatal error)"), std::string::npos)
            << tail_of(out);
        for (const char* k : {"2", "3"})
            EXPECT_EQ(out.find(std::string("Servant running KMSTSL=") + k + " has had fatal error"),
                      std::string::npos)
                << tail_of(out);
        std::map<std::string, std::string> after = files_of(d);
        const std::string log = log_named(out);
        if (!log.empty()) after.erase(log);
        EXPECT_EQ(differing(before, after), std::vector<std::string>{}) << testing::PrintToString(work_files_left(d));
        if (!log.empty()) fs::remove(d.dir / log);
    }
}

// Ctrl-C reaches the master and its servants together, and the stopping master passes the signal
// on to its servants: a servant that has not yet come to a point of its own to stop at takes that
// as the same request, not as a second signal, and stops there as the master does. Which of them
// comes first is held here: the servants' work (their signal watchers run on) until the master
// has stopped and passed the signal on, or the master's until its servants have stopped. Each
// stop is an orderly one, its closing lines on the terminal; the master reports its own
// interruption, never a servant's stop, and nothing of the servants' is left.
TEST(e2e_work_files, CtrlCLetsEachServantStopAtAPointOfItsOwn) {
    enum class held_first { servants, master };
    for (const held_first held : {held_first::servants, held_first::master}) {
        SCOPED_TRACE(held == held_first::servants ? "servants held until the master has passed the signal on"
                                                  : "master held until its servants have stopped");
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        // The master's own calculation is short: it waits for its servants when the signal comes.
        replace_in_command_file(d, short_steps,
                                "steps = 20 40000 80000 ;\nservants = 2 ;\nlog file = pctmod.log ;");
        std::ofstream(d.dir / "notes.txt") << "mine\n";
        const std::map<std::string, std::string> before = files_of(d);

        child_run run(d, {"-cmf", "pctmod.cmf"});
        ASSERT_TRUE(at_work(d, run, true)) << tail_of(run.output());
        const std::vector<pid_t> servants = children_of(run.pid);
        ASSERT_EQ(servants.size(), 2u);
        std::vector<std::unique_ptr<held_main_thread>> holds;
        for (const pid_t pid : held == held_first::servants ? servants : std::vector<pid_t>{run.pid})
            holds.push_back(std::make_unique<held_main_thread>(pid));
        ASSERT_EQ(::kill(-run.pid, SIGINT), 0);
        if (held == held_first::servants) {
            // The master's closing lines are out just before it passes the signal on.
            const std::string closing = " (Output has also been written to log file 'pctmod.log'.)";
            EXPECT_TRUE(wait_until([&] { return run.output().find(closing) != std::string::npos; },
                                   milliseconds(30000)));
            std::this_thread::sleep_for(milliseconds(300));
        } else {
            EXPECT_TRUE(wait_until(
                [&] {
                    return std::all_of(servants.begin(), servants.end(),
                                       [](pid_t p) { return e2e::has_ended(p); });
                },
                milliseconds(30000)));
        }
        holds.clear();
        const int code = run.finish();
        const std::string out = run.output();
        EXPECT_EQ(code, 130) << tail_of(out);
        // The master's stop and each servant's.
        EXPECT_EQ(e2e::occurrences(out, "%% Run interrupted by signal 2 (SIGINT)."), 3u) << tail_of(out);
        EXPECT_EQ(e2e::occurrences(out, " (The program terminated with an error.)"), 3u) << tail_of(out);
        for (const char* k : {"2", "3"})
            EXPECT_EQ(out.find(std::string("Servant running KMSTSL=") + k + " has had fatal error"),
                      std::string::npos)
                << tail_of(out);
        EXPECT_EQ(out.find("Master telling servant"), std::string::npos) << tail_of(out);
        EXPECT_EQ(out.find("(E-Stopping because a servant has stopped with fatal error)"), std::string::npos);
        EXPECT_NE(slurp(d.dir / "pctmod.log").find("%% Run interrupted by signal 2 (SIGINT)."),
                  std::string::npos);
        for (const pid_t pid : servants) EXPECT_TRUE(e2e::has_ended(pid)) << pid;
        std::map<std::string, std::string> after = files_of(d);
        EXPECT_EQ(after.erase("pctmod.log"), 1u);
        EXPECT_EQ(differing(before, after), std::vector<std::string>{})
            << testing::PrintToString(work_files_left(d));
    }
}

// SIGINT in a program's first moments, while its libraries are still being set up (the BLAS
// starts its worker threads then) and before any code of its own runs: the signal waits for the
// run's watcher, and the run stops at its first point of its own, as for a signal later, with
// nothing left behind.
TEST(e2e_work_files, SignalInTheFirstMomentsStopsTheRunAsLater) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    std::ofstream(d.dir / "notes.txt") << "mine\n";
    const std::map<std::string, std::string> before = files_of(d);
    start_as how;
    // Under the address sanitizer its run-time library must otherwise be the first one loaded.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    how.env = {std::string("LD_PRELOAD=") + SIGNAL_AT_LOAD,
               "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer + std::string(":") : "") +
                   "verify_asan_link_order=0"};
    child_run run(d, {"-cmf", "pctmod.cmf"}, how);
    const int code = run.finish();
    const std::string out = run.output();
    EXPECT_EQ(code, 130) << tail_of(out);
    EXPECT_EQ(e2e::occurrences(out, "%% Run interrupted by signal 2 (SIGINT)."), 1u) << tail_of(out);
    EXPECT_NE(out.find(" (The program terminated with an error.)"), std::string::npos) << tail_of(out);
    std::map<std::string, std::string> after = files_of(d);
    const std::string log = log_named(out);
    if (!log.empty()) after.erase(log);
    EXPECT_EQ(differing(before, after), std::vector<std::string>{})
        << testing::PrintToString(work_files_left(d));
}
