// What a run reads against what it writes, and new files under temporary names.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/close_position.hpp"
#include "platform/run_liveness.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runfiles_fixture.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

namespace fs = std::filesystem;

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class RunFileGuard : public RunFilesTest {
protected:
    void SetUp() override {
        RunFilesTest::SetUp();
        std::string e;
        vtscmf(true, e);
        write_file("run.cmf", "file in = x ;\n");
        vtbas1_variables::cmdfil = path("run.cmf");
    }
};

// The Command file by other spellings: "./", "..", a symbolic link.
TEST_F(RunFileGuard, AnOutputThatIsTheCommandFileByAnySpellingStops) {
    fs::create_directories(path("sub"));
    fs::create_symlink(path("run.cmf"), path("link.cmf"));
    for (const std::string& name : {path("run.cmf"), path("./run.cmf"), path("sub/../run.cmf"), path("link.cmf")}) {
        VT_EXPECT_STOP(run_file_guard::check_output("log file", name, "TEST"), 1,
                       "E-Output file is a file this run reads");
    }
    EXPECT_EQ(read_file(path("run.cmf")), "file in = x ;\n");
    run_file_guard::check_output("log file", path("other.log"), "TEST");  // no clash: returns
}

// A file opened for reading after an output of that name was created stops the run.
TEST_F(RunFileGuard, AnInputThatIsAnEarlierOutputStops) {
    run_file_guard::check_output("Display file", path("d.dis"), "TEST");
    run_file_guard::note_input("original data file with logical name 'IN'", path("in.har"), "TEST");
    VT_EXPECT_STOP(run_file_guard::note_input("original data file with logical name 'IN'", path("./d.dis"), "TEST"),
                   1, "E-Output file is a file this run reads");
    EXPECT_EQ(run_file_guard::input_role(path("in.har")), "original data file with logical name 'IN'");
    EXPECT_EQ(run_file_guard::input_role(path("run.cmf")), "Command file");
    EXPECT_EQ(run_file_guard::input_role(path("none")), "");
}

// A new file is written under a temporary name beside its own and takes that name when settled;
// the file it replaces stays as it was until then.
TEST_F(RunFileGuard, ANewFileTakesItsNameOnlyWhenSettled) {
    write_file("out.har", "yesterday");
    std::string msg;
    ASSERT_TRUE(run_file_guard::begin_new_file(path("out.har"), run_file_guard::at_stop::keep, msg)) << msg;
    const std::string temp = run_file_guard::temporary_name(path("out.har"));
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(fs::path(temp).parent_path(), fs::path(path("out.har")).parent_path());
    EXPECT_NE(fs::path(temp).filename().string().find("out-new-"), std::string::npos) << temp;
    EXPECT_EQ(fs::path(temp).extension(), ".har");

    std::int32_t u = 0;
    std::string e;
    vtuni2("new", u, "TSTOUT", e);
    bool ok = false;
    opflpn(u, path("out.har"), "new", "formatted", ok, e);
    ASSERT_TRUE(ok);
    ASSERT_EQ(vtio::write_line(u, "today", msg), 0);
    clseq(u, "keep", e);
    EXPECT_EQ(read_file(path("out.har")), "yesterday");
    EXPECT_EQ(read_file(temp), "today\n");

    ASSERT_TRUE(run_file_guard::settle_new_files(msg)) << msg;
    EXPECT_EQ(read_file(path("out.har")), "today\n");
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(run_file_guard::temporary_name(path("out.har")), "");
}

// At a stop a file to be kept stays under its temporary name with the notice; one that is not
// goes, and so does one to be kept to which nothing was written; the user's files stay as they
// were.
TEST_F(RunFileGuard, AStopKeepsOrDeletesTheTemporaryFiles) {
    write_file("out.har", "yesterday");
    write_file("d.dis", "yesterday");
    write_file("empty.har", "yesterday");
    std::string msg;
    ASSERT_TRUE(run_file_guard::begin_new_file(path("out.har"), run_file_guard::at_stop::keep, msg));
    ASSERT_TRUE(run_file_guard::begin_new_file(path("d.dis"), run_file_guard::at_stop::remove, msg));
    ASSERT_TRUE(run_file_guard::begin_new_file(path("empty.har"), run_file_guard::at_stop::keep, msg));
    const std::string kept = run_file_guard::temporary_name(path("out.har"));
    const std::string gone = run_file_guard::temporary_name(path("d.dis"));
    const std::string empty = run_file_guard::temporary_name(path("empty.har"));
    std::ofstream(kept, std::ios::binary) << "part of today";
    run_file_guard::stop_new_files();
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_EQ(read_file(path("out.har")), "yesterday");
    EXPECT_EQ(read_file(path("d.dis")), "yesterday");
    EXPECT_EQ(read_file(path("empty.har")), "yesterday");
    EXPECT_NE(out.text().find("(%%Information. Retained (possibly incomplete) file"), std::string::npos)
        << out.text();
    EXPECT_NE(out.text().find(fs::path(kept).filename().string()), std::string::npos) << out.text();
    EXPECT_EQ(out.text().find(fs::path(gone).filename().string()), std::string::npos) << out.text();
    EXPECT_EQ(out.text().find(fs::path(empty).filename().string()), std::string::npos) << out.text();
}

// A new file that cannot take its name stays under its temporary name, and so do those after it.
TEST_F(RunFileGuard, ANameThatCannotBeTakenLeavesTheTemporaryFiles) {
    std::string msg;
    ASSERT_TRUE(run_file_guard::begin_new_file(path("a.har"), run_file_guard::at_stop::keep, msg));
    ASSERT_TRUE(run_file_guard::begin_new_file(path("b.har"), run_file_guard::at_stop::keep, msg));
    const std::string a = run_file_guard::temporary_name(path("a.har"));
    const std::string b = run_file_guard::temporary_name(path("b.har"));
    std::ofstream(a, std::ios::binary) << "a of today";
    std::ofstream(b, std::ios::binary) << "b of today";
    fs::create_directories(path("a.har/full"));
    EXPECT_FALSE(run_file_guard::settle_new_files(msg));
    EXPECT_NE(msg.find("a.har"), std::string::npos) << msg;
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(path("b.har")));
    run_file_guard::stop_new_files();
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
}

// A folder that cannot take a file cannot take the temporary one, nor can a name that is a folder.
TEST_F(RunFileGuard, AMissingFolderRefusesTheTemporaryFile) {
    std::string msg;
    EXPECT_FALSE(run_file_guard::begin_new_file(path("no/such/out.har"), run_file_guard::at_stop::keep, msg));
    EXPECT_FALSE(msg.empty());
    EXPECT_EQ(run_file_guard::temporary_name(path("no/such/out.har")), "");
    fs::create_directories(path("taken.har"));
    EXPECT_FALSE(run_file_guard::begin_new_file(path("taken.har"), run_file_guard::at_stop::keep, msg));
    EXPECT_EQ(run_file_guard::temporary_name(path("taken.har")), "");
}

// A folder in which no file can be created while the files in it can still be written: made
// immutable for root, whom permissions do not stop, read-only for anyone else.
class closed_folder {
public:
    explicit closed_folder(std::string dir) : dir_(std::move(dir)) { closed_ = set(true); }
    ~closed_folder() {
        if (closed_) set(false);
    }
    closed_folder(const closed_folder&) = delete;
    closed_folder& operator=(const closed_folder&) = delete;
    bool closed() const { return closed_; }

private:
    bool set(bool on) {
        if (::geteuid() != 0) {
            fs::permissions(dir_, on ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
            return true;
        }
        const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    std::string dir_;
    bool closed_ = false;
};

// The entries of the folder whose names hold `part`.
std::vector<std::string> named_with(const std::string& dir, const std::string& part) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(part) != std::string::npos) found.push_back(e.path().string());
    return found;
}

// A folder that takes no new file holds an earlier output the user may write: the result file
// is refused as a new file that cannot be created and never written in place.
TEST_F(RunFileGuard, AResultFileWhoseFolderTakesNoNewFileIsRefusedNotWrittenInPlace) {
    fs::create_directories(path("sub"));
    write_file("sub/out.har", "yesterday");
    const closed_folder closed(path("sub"));
    if (!closed.closed()) GTEST_SKIP() << "no folder can be closed here";
    bool opened = false;
    EXPECT_FALSE(run_file_guard::create_result_file("output data file", path("sub/out.har"),
                                                    run_file_guard::at_stop::keep, "TEST", [&] {
                                                        opened = true;
                                                        return true;
                                                    }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(read_file(path("sub/out.har")), "yesterday");
    EXPECT_EQ(run_file_guard::temporary_name(path("sub/out.har")), "");
    const std::string text = out.text();
    for (const std::string& line : std::vector<std::string>{
             "%% UNABLE TO CREATE NEW FILE '" + path("sub/out.har") + "'.",
          " Unable to write to new file \n " + path("sub/out.har"),
          " Is this file open in another application or\n  is writing not permitted in this directory?"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// An opening that fails after the temporary file was made leaves no temporary file behind.
TEST_F(RunFileGuard, AResultFileThatCannotBeOpenedLeavesNoTemporaryFile) {
    write_file("out.har", "yesterday");
    EXPECT_FALSE(run_file_guard::create_result_file("output data file", path("out.har"),
                                                    run_file_guard::at_stop::keep, "TEST", [] { return false; }));
    EXPECT_EQ(run_file_guard::temporary_name(path("out.har")), "");
    EXPECT_EQ(named_with(dir.string(), "-new-"), std::vector<std::string>{});
    EXPECT_EQ(read_file(path("out.har")), "yesterday");
}

// Every new file takes its name or none does: the earlier files wait under reserve names until
// the end is complete, and a stop before then puts every file back.
TEST_F(RunFileGuard, EveryNewFileTakesItsNameOrNoneDoes) {
    const std::vector<std::string> names{"a.har", "b.har", "c.har"};
    const auto begin_all = [&] {
        for (const std::string& n : names) {
            std::string msg;
            ASSERT_TRUE(run_file_guard::begin_new_file(path(n), run_file_guard::at_stop::keep, msg)) << msg;
            std::ofstream(run_file_guard::temporary_name(path(n)), std::ios::binary) << "today's " << n;
        }
    };
    struct end_case {
        const char* what;
        bool folder_at_b;  // b.har is a folder by the end: no name can be taken
        bool finish;       // the end is complete; else a stop comes after the names were taken
        bool interrupted;  // the stop is an interruption: its new files go
    };
    for (const end_case& c : {end_case{"a name that cannot be taken", true, false, false},
                              end_case{"a stop after the names were taken", false, false, false},
                              end_case{"an interruption after the names were taken", false, false, true},
                              end_case{"a complete end", false, true, false}}) {
        SCOPED_TRACE(c.what);
        run_file_guard::reset();
        fs::remove_all(path("b.har"));
        for (const std::string& n : names) write_file(n, "yesterday's " + n);
        begin_all();
        std::vector<std::string> temps;
        for (const std::string& n : names) temps.push_back(run_file_guard::temporary_name(path(n)));
        if (c.folder_at_b) {
            fs::remove(path("b.har"));
            fs::create_directories(path("b.har/full"));
        }
        std::string msg;
        const bool taken = run_file_guard::take_new_names(msg);
        EXPECT_EQ(taken, !c.folder_at_b) << msg;
        if (c.folder_at_b) {
            EXPECT_EQ(msg, "Cannot rename " + temps[1] + " to " + path("b.har") + ": Is a directory");
        } else {
            for (const std::string& n : names) {
                EXPECT_EQ(read_file(path(n)), "today's " + n) << n;
                EXPECT_EQ(read_file(run_file_guard::reserve_name_of(path(n))), "yesterday's " + n) << n;
            }
        }
        if (c.finish) {
            run_file_guard::finish_new_files();
            for (const std::string& n : names) EXPECT_EQ(read_file(path(n)), "today's " + n) << n;
        } else {
            if (c.interrupted) run_file_guard::drop_new_files();
            else run_file_guard::stop_new_files();
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (!(c.folder_at_b && k == 1)) {
                    EXPECT_EQ(read_file(path(names[k])), "yesterday's " + names[k]);
                }
                if (c.interrupted) {
                    EXPECT_FALSE(fs::exists(temps[k])) << temps[k];
                } else {
                    EXPECT_EQ(read_file(temps[k]), "today's " + names[k]) << temps[k];
                }
                fs::remove(temps[k]);
            }
        }
        EXPECT_EQ(named_with(dir.string(), "-old-"), std::vector<std::string>{});
    }
}

// An output named through a chain of links, or through a dangling link, is written where the
// links lead (the file a dangling link names is created); the links stay.
TEST_F(RunFileGuard, AnOutputThroughALinkIsWrittenWhereTheLinkLeads) {
    fs::create_directories(path("other"));
    write_file("other/real.har", "yesterday");
    fs::create_symlink("other/real.har", path("second.har"));
    fs::create_symlink("second.har", path("first.har"));
    fs::create_symlink(path("other/made.har"), path("dangling.har"));
    for (const char* n : {"first.har", "dangling.har"}) {
        std::string msg;
        ASSERT_TRUE(run_file_guard::begin_new_file(path(n), run_file_guard::at_stop::keep, msg)) << msg;
        const std::string temp = run_file_guard::temporary_name(path(n));
        EXPECT_EQ(fs::canonical(fs::path(temp).parent_path()), fs::canonical(path("other"))) << temp;
        std::ofstream(temp, std::ios::binary) << "today through " << n;
    }
    EXPECT_EQ(read_file(path("other/real.har")), "yesterday");
    std::string msg;
    ASSERT_TRUE(run_file_guard::settle_new_files(msg)) << msg;
    for (const char* n : {"first.har", "second.har", "dangling.har"}) EXPECT_TRUE(fs::is_symlink(path(n))) << n;
    EXPECT_EQ(fs::read_symlink(path("first.har")), "second.har");
    EXPECT_EQ(read_file(path("other/real.har")), "today through first.har");
    EXPECT_EQ(read_file(path("other/made.har")), "today through dangling.har");
    EXPECT_EQ(named_with(path("other"), "-old-"), std::vector<std::string>{});
}

// Reserve names carry the run that made them; those of a run that is gone are put back under
// their names, once, with a line each, and those of a live run are left alone.
TEST_F(RunFileGuard, TheEarlierFilesOfARunThatIsGoneArePutBack) {
    const std::string mine = run_file_guard::reserve_name_of(path("live.har"));
    std::string name;
    long pid = 0;
    unsigned long long start = 0;
    ASSERT_TRUE(run_file_guard::reserve_owner(mine, name, pid, start)) << mine;
    EXPECT_EQ(name, path("live.har"));
    EXPECT_EQ(pid, static_cast<long>(::getpid()));
    EXPECT_TRUE(run_liveness::is_live(pid, start));
    EXPECT_FALSE(run_liveness::is_live(pid, start + 1));
    EXPECT_EQ(fs::path(mine).filename().string(),
              "live-old-p" + std::to_string(pid) + "-s" + std::to_string(start) + ".har");
    // A name of the user's that only looks like one is not a reserve name.
    for (const char* other : {"live.har", "out-old-p12.har", "out-old-p-s3.har", "out-old-px-s3.har", "out.har",
                              "report-old-2024-01.txt", "out-old-p12-3.har"})
        EXPECT_EQ(run_file_guard::reserve_owner(other, name, pid, start), false) << other;

    // A process that has ended.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string gone = path("out-old-p" + std::to_string(child) + "-s77.har");
    write_file("out.har", "what the run that was killed put there");
    write_file(fs::path(gone).filename().string(), "yesterday");
    write_file("live.har", "the live run's new file");
    write_file(fs::path(mine).filename().string(), "the live run's earlier file");

    std::string msg;
    ASSERT_TRUE(run_file_guard::begin_new_file(path("new.har"), run_file_guard::at_stop::keep, msg)) << msg;
    EXPECT_EQ(read_file(path("out.har")), "yesterday");
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_EQ(read_file(path("live.har")), "the live run's new file");
    EXPECT_EQ(read_file(mine), "the live run's earlier file");
    const std::string line = " %% Put back file '" + path("out.har") + "' from '" + gone +
                             "' of an earlier run that did not end.";
    EXPECT_NE(out.text().find(line), std::string::npos) << out.text();
    EXPECT_EQ(occurrences(out.text(), "Put back file"), 1u);
    // The folder is searched once in a run.
    write_file(fs::path(gone).filename().string(), "again");
    run_file_guard::put_back_reserves(dir.string());
    EXPECT_TRUE(fs::exists(gone));
    run_file_guard::stop_new_files();
}

}  // namespace
