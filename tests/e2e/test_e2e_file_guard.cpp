// The file guard through the programs: a file the run reads is never replaced, whichever output
// is named like it and however it is spelled (a link, a hard link, ".." after a link), and it is
// refused before anything is written; a file the user may not write is not replaced; new files
// get the mode the umask gives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::model_dir;
using e2e::run_result;

bool has(const run_result& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

model_dir norvak1_inputs() { return model_dir("norvak1", {"--sizes", "4,3,20"}, NORVAK1_PROGRAM, MAKE_MODEL_INPUTS); }
model_dir pctmod_inputs() { return model_dir("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS); }

void append(const model_dir& d, const std::string& lines) {
    std::ofstream(d.dir / (d.model + ".cmf"), std::ios::app) << lines;
}

// The first `from` of the Command file replaced by `to`.
void replace(const model_dir& d, const std::string& from, const std::string& to) {
    const fs::path cmf = d.dir / (d.model + ".cmf");
    std::string text = e2e::slurp(cmf);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(cmf, std::ios::binary | std::ios::trunc) << text;
}

// The input data file renamed, and the Command file naming it so.
void rename_input(const model_dir& d, const std::string& to) {
    const std::string from = d.model + "-in.har";
    fs::rename(d.dir / from, d.dir / to);
    replace(d, "= " + from, "= " + to);
}

// Every file of the model's directory with its bytes, but for the program itself.
std::vector<std::pair<std::string, std::string>> contents(const model_dir& d) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::recursive_directory_iterator(d.dir))
        if (e.is_regular_file() && !e.is_symlink() && e.path() != d.dir / d.model)
            files.emplace_back(e.path().string(), e2e::slurp(e.path()));
    std::sort(files.begin(), files.end());
    return files;
}

const std::string reads_error = "E-Output file is a file this run reads";
const std::string reads_advice = " A run never writes over a file it reads.";

// Each case names as an output a file the run reads (or names one output twice): the run stops
// with the texts, exit 1, and every file that was there is left byte for byte.
TEST(e2e_file_guard, AnOutputNamedLikeAFileTheRunReadsIsRefusedBeforeAnythingIsWritten) {
    struct clash_case {
        const char* what;
        bool pctmod;
        std::function<void(const model_dir&)> prepare;
        std::vector<std::string> words;  // after -cmf <model>.cmf
        std::vector<std::string> texts;  // each in the output
    };
    const std::vector<clash_case> cases{
        {"log statement naming the input", false, [](const model_dir& d) { append(d, "log file = norvak1-in.har ;\n"); },
         {},
         {" %% The log file 'norvak1-in.har'",
          "  is the data file (logical name 'INDATA') 'norvak1-in.har' of this run.", reads_advice, reads_error}},
        {"log statement naming a hard link of the input", false,
         [](const model_dir& d) {
             fs::create_hard_link(d.dir / "norvak1-in.har", d.dir / "hard.har");
             append(d, "log only = hard.har ;\n");
         },
         {},
         {" %% The log file 'hard.har'", "  is the data file (logical name 'INDATA') 'norvak1-in.har' of this run.",
          reads_advice, reads_error}},
        {"log = yes with the input named like the log", false,
         [](const model_dir& d) {
             rename_input(d, "norvak1.log");
             append(d, "log file = yes ;\n");
         },
         {},
         {" %% The log file 'norvak1.log'", "  is the data file (logical name 'INDATA') 'norvak1.log' of this run.",
          reads_advice, reads_error}},
        {"-log naming the input", false, [](const model_dir&) {}, {"-log", "norvak1-in.har"},
         {" %% The log file 'norvak1-in.har'",
          "  is the data file (logical name 'INDATA') 'norvak1-in.har' of this run.", reads_advice, reads_error}},
        {"-log naming the Auxiliary Statement file", false, [](const model_dir&) {}, {"-log", "norvak1.axs"},
         {" %% The log file 'norvak1.axs'", "  is the Auxiliary Statement file '<dir>/norvak1.axs' of this run.",
          reads_advice, reads_error}},
        {"-lon naming the Auxiliary Table file", false, [](const model_dir&) {}, {"-lon", "norvak1.axt"},
         {" %% The log file 'norvak1.axt'", "  is the Auxiliary Table file '<dir>/norvak1.axt' of this run.",
          reads_advice, reads_error}},
        {"input named like the RDT file", false, [](const model_dir& d) { rename_input(d, "norvak1.rdt"); }, {},
         {" %% The RDT file 'norvak1.rdt'",
          "  is the original data file (logical name 'INDATA') 'norvak1.rdt' of this run.", reads_advice,
          reads_error}},
        {"input named like the assertion file", false,
         [](const model_dir& d) { rename_input(d, "norvak1-assert-arith-fail.har"); }, {},
         {" %% The assertion-failure file 'norvak1-assert-arith-fail.har'",
          "  is the original data file (logical name 'INDATA') 'norvak1-assert-arith-fail.har' of this run.",
          reads_advice, reads_error}},
        {"input named like the SLC file", true, [](const model_dir& d) { rename_input(d, "pctmod.slc"); }, {},
         {" %% The SLC file 'pctmod.slc'",
          "  is the original data file (logical name 'INDATA') 'pctmod.slc' of this run.", reads_advice,
          reads_error}},
        {"input named like the Solution file", true, [](const model_dir& d) { rename_input(d, "pctmod.sl4"); }, {},
         {" %% The new file 'pctmod.sl4'",
          "  is the original data file (logical name 'INDATA') 'pctmod.sl4' of this run.", reads_advice,
          reads_error}},
        {"input named like a work file", true, [](const model_dir& d) { rename_input(d, "pctmod.pwk"); }, {},
         {" %% The new file 'pctmod.pwk'",
          "  is the original data file (logical name 'INDATA') 'pctmod.pwk' of this run.", reads_advice,
          reads_error}},
        {"one output in two spellings", false,
         [](const model_dir& d) {
             std::ofstream(d.dir / "norvak1-out.har", std::ios::binary) << "yesterday";
             append(d, "xfile (new) xh ;\nfile xh = ./norvak1-out.har ;\n");
         },
         {},
         {" %% The output data file (logical name 'xh') './norvak1-out.har'",
          "  is the output data file (logical name 'OUTDATA') 'norvak1-out.har' this run has created.",
          " A run writes each of its files once.", reads_error}},
        {"display file named like the output", false,
         [](const model_dir& d) {
             std::ofstream(d.dir / "norvak1-out.har", std::ios::binary) << "yesterday";
             append(d, "xdisplay WGT2 ;\ndisplay file = norvak1-out.har ;\n");
         },
         {},
         {" %% The name of the output file with logical name 'OUTDATA'",
          "  must be different from the name 'norvak1-out.har' of the Display file.",
          " You must change one of these names and rerun this.", "E-Display file is same as for another file"}},
    };
    for (const clash_case& c : cases) {
        SCOPED_TRACE(c.what);
        const model_dir d = c.pctmod ? pctmod_inputs() : norvak1_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        c.prepare(d);
        const auto before = contents(d);
        const std::set<std::string> there = e2e::entry_names(d.dir);
        std::vector<std::string> words{"-cmf", d.model + ".cmf"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const run_result r = d.run(words);
        EXPECT_EQ(r.code, 1) << r.out;
        for (std::string t : c.texts) {
            if (const std::size_t at = t.find("<dir>"); at != std::string::npos) t.replace(at, 5, d.dir.string());
            EXPECT_TRUE(has(r, t)) << t << "\n" << r.out;
        }
        // Every file that was there is as it was, and the run leaves none of its own but its log.
        for (const auto& [name, bytes] : before) {
            ASSERT_TRUE(fs::exists(name)) << name;
            EXPECT_EQ(e2e::slurp(name), bytes) << name;
        }
        EXPECT_EQ(e2e::left_by_stop(d.dir, there, r.out), std::vector<std::string>{}) << r.out;
    }
}

// Names are taken as the system takes them: ".." after a link to a folder leads to the folder
// above the link's target, never back to the folder of the link.
TEST(e2e_file_guard, DotDotAfterALinkIsWhereTheSystemGoes) {
    const model_dir d = norvak1_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    // d/work holds the run; d/work/sub -> ../other/dir, so sub/.. is d/other.
    const fs::path work = d.dir / "work", other = d.dir / "other";
    fs::create_directories(work);
    fs::create_directories(other / "dir");
    for (const char* f : {"norvak1", "norvak1.axs", "norvak1.axt", "norvak1-in.har", "norvak1.cmf"})
        fs::rename(d.dir / f, work / f);
    fs::create_directory_symlink("../other/dir", work / "sub");
    std::string cmf = e2e::slurp(work / "norvak1.cmf");
    const std::string input = e2e::slurp(work / "norvak1-in.har");

    struct dot_case {
        const char* what;
        std::string indata, outdata;
        fs::path written;  // where the output lands
    };
    const std::vector<dot_case> cases{
        {"output sub/../norvak1.cmf", "norvak1-in.har", "sub/../norvak1.cmf", other / "norvak1.cmf"},
        {"output sub/../out.har beside an out.har of the run's folder", "norvak1-in.har", "sub/../out.har",
         other / "out.har"},
        {"input sub/../in.har, output in.har", "sub/../in.har", "in.har", work / "in.har"},
    };
    for (const dot_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = cmf;
        text.replace(text.find("= norvak1-in.har"), 16, "= " + c.indata);
        text.replace(text.find("= norvak1-out.har"), 17, "= " + c.outdata);
        std::ofstream(work / "norvak1.cmf", std::ios::binary | std::ios::trunc) << text;
        std::ofstream(work / "out.har", std::ios::binary) << "the run's folder's own";
        std::ofstream(work / "in.har", std::ios::binary) << "an earlier output";
        fs::copy_file(work / "norvak1-in.har", other / "in.har", fs::copy_options::overwrite_existing);
        const run_result r = vt_test::run_program((work / "norvak1").string(), work, {"-cmf", "norvak1.cmf"});
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(e2e::slurp(work / "norvak1.cmf"), text);
        EXPECT_EQ(e2e::slurp(work / "out.har"), "the run's folder's own");
        EXPECT_EQ(e2e::slurp(other / "in.har"), input);
        ASSERT_TRUE(fs::exists(c.written));
        EXPECT_EQ(e2e::slurp(c.written).substr(0, 4), input.substr(0, 4));  // a header-array file
        for (const auto& e : fs::recursive_directory_iterator(d.dir))
            EXPECT_EQ(e.path().filename().string().find("-new-"), std::string::npos) << e.path();
        fs::remove(c.written);
    }
}

// An earlier output the user made read-only is refused with the opener's text and kept; run
// as an ordinary user (a test run as root gives the run to the user "nobody").
TEST(e2e_file_guard, AReadOnlyEarlierOutputIsRefusedAndKept) {
    const model_dir d = norvak1_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    std::ofstream(d.dir / "norvak1-out.har", std::ios::binary) << "yesterday";
    fs::permissions(d.dir / "norvak1-out.har", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    vt_test::run_options opt;
    opt.timeout_s = 60;
    if (::geteuid() == 0) {
        constexpr int nobody = 65534;
        for (const auto& e : fs::recursive_directory_iterator(d.dir))
            ASSERT_EQ(::lchown(e.path().c_str(), nobody, nobody), 0) << e.path();
        ASSERT_EQ(::chown(d.dir.c_str(), nobody, nobody), 0);
        opt.uid = nobody;
    }
    const std::set<std::string> there = e2e::entry_names(d.dir);
    const run_result r = vt_test::run_program((d.dir / "norvak1").string(), d.dir, {"-cmf", "norvak1.cmf"}, opt);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, " %% UNABLE TO CREATE NEW FILE 'norvak1-out.har'.")) << r.out;
    EXPECT_EQ(e2e::slurp(d.dir / "norvak1-out.har"), "yesterday");
    for (const auto& e : fs::directory_iterator(d.dir))
        EXPECT_EQ(e.path().filename().string().find("-new-"), std::string::npos) << e.path();
    EXPECT_EQ(e2e::left_by_stop(d.dir, there, r.out), std::vector<std::string>{}) << r.out;
}

// New files, those written under a temporary name included, get 0666 less the umask.
TEST(e2e_file_guard, NewFilesGetTheModeTheUmaskGives) {
    const model_dir d = norvak1_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    append(d, "xdisplay WGT2 ;\nlog file = yes ;\n");
    std::ofstream(d.dir / "norvak1.log", std::ios::binary) << "yesterday";
    const mode_t old = ::umask(027);
    const run_result r = d.run_cmf();
    ::umask(old);
    ASSERT_EQ(r.code, 0) << r.out;
    const auto rw_r = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    for (const char* f : {"norvak1-out.har", "norvak1.dis", "norvak1.log"})
        EXPECT_EQ(fs::status(d.dir / f).permissions() & fs::perms::all, rw_r) << f;
    EXPECT_NE(e2e::slurp(d.dir / "norvak1.log"), "yesterday");

    // A stop keeps its temporary log for the user to read: the same mode.
    replace(d, "log file = yes ;", "log file = norvak1-in.har ;");
    ::umask(027);
    const run_result stopped = d.run_cmf();
    ::umask(old);
    ASSERT_EQ(stopped.code, 1) << stopped.out;
    const std::string kept = " (Output has also been written to log file '";
    const std::size_t at = stopped.out.rfind(kept);
    ASSERT_NE(at, std::string::npos) << stopped.out;
    const std::size_t from = at + kept.size(), to = stopped.out.find("'.)", from);
    ASSERT_NE(to, std::string::npos) << stopped.out;
    const fs::path log = d.dir / stopped.out.substr(from, to - from);
    ASSERT_TRUE(fs::exists(log)) << log;
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, rw_r) << log;
}

}  // namespace

namespace {

// A disk that fills while the last lines of the log go out: the run ends in error and every
// earlier file (output, display, log, text write, new Command file) is as it was.
TEST(e2e_file_guard, AFullDiskAtTheEndOfTheLogLeavesEveryEarlierFile) {
    const model_dir d = norvak1_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    append(d, "xdisplay WGT2 ;\nlog file = yes ;\nxfile (new, text) tout \"t.csv\" ;\nxwrite WGT2 to file tout ;\n");
    const std::vector<std::string> earlier{"norvak1-out.har", "nn.dis", "nn.log", "t.csv", "nn.cmf"};
    auto put_earlier = [&] {
        for (const std::string& f : earlier) std::ofstream(d.dir / f, std::ios::binary | std::ios::trunc) << "yesterday";
    };
    put_earlier();
    const std::vector<std::string> words{"-cmf", "norvak1.cmf", "-newcmf=nn"};
    const run_result good = d.run(words);
    ASSERT_EQ(good.code, 0) << good.out;
    const auto log_size = static_cast<long long>(fs::file_size(d.dir / "nn.log"));
    for (const std::string& f : earlier) EXPECT_NE(e2e::slurp(d.dir / f), "yesterday") << f;

    put_earlier();
    const std::set<std::string> there = e2e::entry_names(d.dir);
    // The line saying when the run ended is the last of the log, some 75 characters long.
    const run_result r = d.run(words, log_size - 40);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, "(IOSTAT value is 27.) \n  Is the disk full?\n")) << r.out;
    EXPECT_TRUE(has(r, "(E-WRITE ERROR)")) << r.out;
    for (const std::string& f : earlier) EXPECT_EQ(e2e::slurp(d.dir / f), "yesterday") << f;
    // The incomplete new files are those the run names as kept.
    EXPECT_EQ(e2e::left_by_stop(d.dir, there, r.out), std::vector<std::string>{}) << r.out;
}

}  // namespace

namespace {

// A simulation that stops after set-up leaves the earlier run's Solution, SLC, Equations, LU
// and updated data files byte for byte, and no Solution, SLC, Equations or LU file of its own.
TEST(e2e_file_guard, ASimulationThatStopsLeavesTheEarlierRunsFiles) {
    const model_dir d("linmod", {}, LINMOD_PROGRAM, MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace(d, "method = johansen ;", "method = johansen ;\nequations file = linmod ;\nsave LU file linmod ;");
    const std::string good = e2e::slurp(d.dir / "linmod.cmf");
    const run_result first = d.run_cmf();
    ASSERT_EQ(first.code, 0) << first.out;
    const std::vector<std::string> kept{"linmod.sl4", "linmod.slc", "linmod.eq4", "linmod.lu4", "linmod-up.har"};
    std::vector<std::string> earlier;
    for (const std::string& f : kept) earlier.push_back(e2e::slurp(d.dir / f));

    struct stop_case {
        const char* what;
        std::string from, to;  // the change to the Command file
        long long limit;       // bytes a file may grow to (negative: none)
        std::string error;
    };
    const std::vector<stop_case> cases{
        {"a short shock list", "shock f = 1 2 3 4 5 ;", "shock f = 1 2 ;", -1, "(E-Number of shock values wrong)"},
        {"a singular system", "rest endogenous ;", "exogenous x ;\nrest endogenous ;", -1,
         "(E-One row or column of LHS matrix has no entries)"},
        {"a full disk", "", "", 1500, "(E-WRITE ERROR)"},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = good;
        if (!c.from.empty()) text.replace(text.find(c.from), c.from.size(), c.to);
        std::ofstream(d.dir / "linmod.cmf", std::ios::binary | std::ios::trunc) << text;
        const std::set<std::string> there = e2e::entry_names(d.dir);
        const run_result r = d.run({"-cmf", "linmod.cmf"}, c.limit);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(has(r, c.error)) << r.out;
        for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(e2e::slurp(d.dir / kept[k]), earlier[k]) << kept[k];
        // No work file of the run: only its log and the files it names as kept.
        EXPECT_EQ(e2e::left_by_stop(d.dir, there, r.out), std::vector<std::string>{}) << r.out;
        for (const auto& e : fs::directory_iterator(d.dir)) {
            const std::string n = e.path().filename().string();
            if (n.find("-new-") == std::string::npos) continue;
            // Only the updated data file is kept, under its temporary name, with the notice.
            EXPECT_EQ(n.rfind("linmod-up-new-", 0), 0u) << n;
            EXPECT_TRUE(has(r, " (%%Information. Retained (possibly incomplete) file\n   '" + n + "'.)")) << r.out;
            fs::remove(e.path());
        }
    }
}

}  // namespace

namespace {

// Earlier files named like the intermediate updated versions of a run of three calculations
// (the updated file's name less its suffix, + ".ud5" to ".ud7") stay byte for byte, whether the
// run goes well or stops, and the run leaves no file of those names of its own.
TEST(e2e_file_guard, EarlierFilesNamedLikeIntermediateVersionsStay) {
    struct run_case {
        const char* what;
        std::string from, to;  // the change to the Command file
        int code;
        std::string says;
    };
    const std::vector<run_case> cases{
        {"a run that goes well", "", "", 0, " (The program has completed without warnings.)"},
        {"a stop on a user error", "shock x1 = 10 ;", "shock x2 = 10 ;", 1,
         "(E-Unexpected input in non-recovery mode)"},
        {"a singular system", "exogenous x1 ;", "exogenous x1 x2 ;", 1,
         "(E-One row or column of LHS matrix has no entries)"},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(c.what);
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        if (!c.from.empty()) replace(d, c.from, c.to);
        const std::vector<std::string> earlier{"pctmod-up.ud5", "pctmod-up.ud6", "pctmod-up.ud7"};
        for (const std::string& f : earlier) std::ofstream(d.dir / f, std::ios::binary) << "yesterday's " << f;
        const std::set<std::string> there = e2e::entry_names(d.dir);
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_TRUE(has(r, c.says)) << r.out;
        for (const std::string& f : earlier) EXPECT_EQ(e2e::slurp(d.dir / f), "yesterday's " + f) << f;
        for (const std::string& name : e2e::entry_names(d.dir)) {
            if (there.count(name) == 0) {
                EXPECT_NE(fs::path(name).extension().string().rfind(".ud", 0), 0u) << name;
            }
        }
        if (c.code != 0) {
            EXPECT_EQ(e2e::left_by_stop(d.dir, there, r.out), std::vector<std::string>{}) << r.out;
        }
    }
}

}  // namespace

namespace {

// The result files of a run: one that cannot be made under a temporary name is refused, never
// written in place; at the end every new file takes its name or none does; an output through a
// symbolic link is written where the link leads; a temporary file to which nothing was written
// goes at a stop; earlier files that a run which did not end left under reserve names are put
// back.
constexpr int result_user = 65534;  // "nobody"

void put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The start of this process as a reserve name carries it (clock ticks after boot).
std::string own_start() {
    std::ifstream in("/proc/self/stat");
    std::string text;
    std::getline(in, text);
    std::istringstream rest(text.substr(text.rfind(')') + 1));
    std::string field;
    for (int k = 3; k <= 22; ++k) rest >> field;
    return field;
}

// The id of a process that has ended.
long ended_process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<long>(child);
}

// Every entry of the directory whose name holds one of the parts.
std::vector<std::string> named_with(const fs::path& dir, const std::vector<std::string>& parts) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        for (const std::string& p : parts)
            if (e.path().filename().string().find(p) != std::string::npos) found.push_back(e.path().string());
    return found;
}

struct result_case {
    const char* what;
    const char* model;                              // norvak1 or linmod
    std::function<void(const model_dir&)> prepare;  // folders, earlier files, Command file
    bool as_user;                                   // run as the user "nobody" (when the test is root)
    int code;
    std::vector<std::string> lines;    // each in the output
    std::vector<std::string> absent;   // none in the output
    std::map<std::string, std::string> after;  // files (below the model's folder) and their bytes
    std::vector<std::string> new_har;  // files that must be new header-array files
    std::vector<std::string> links;    // entries that must still be symbolic links
    std::vector<std::string> replaced;  // files that hold new bytes after the run
    std::vector<std::string> missing;   // files that are no longer there
};

const std::string good_end = " (The program has completed without error.)";
const std::string bad_end = " (The program terminated with an error.)";

TEST(e2e_file_guard, EachWayAResultFileIsMadeKeepsTheUsersFiles) {
    const bool root = ::geteuid() == 0;
    const long gone = ended_process();
    const std::string me = "p" + std::to_string(::getpid()) + "-s" + own_start();
    const std::vector<result_case> cases{
        {"an earlier output in a folder that takes no new file", "norvak1",
         [](const model_dir& d) {
             fs::create_directory(d.dir / "sub");
             put(d.dir / "sub/norvak1-out.har", "yesterday");
             fs::permissions(d.dir / "sub/norvak1-out.har", fs::perms::all);
             replace(d, "= norvak1-out.har", "= sub/norvak1-out.har");
         },
         true, 1,
         {" %% UNABLE TO CREATE NEW FILE 'sub/norvak1-out.har'.", " Unable to write to new file \n sub/norvak1-out.har",
          " Is this file open in another application or\n  is writing not permitted in this directory?",
          "(E-File not opened)", bad_end},
         {good_end},
         {{"sub/norvak1-out.har", "yesterday"}},
         {},
         {},
         {},
         {}},
        {"an earlier log in a folder that takes no new file", "norvak1",
         [](const model_dir& d) {
             fs::create_directory(d.dir / "sub");
             put(d.dir / "sub/norvak1.log", "yesterday's log");
             fs::permissions(d.dir / "sub/norvak1.log", fs::perms::all);
             append(d, "log file = sub/norvak1.log ;\n");
         },
         true, 1,
         {" %% UNABLE TO CREATE NEW FILE 'sub/norvak1.log'.", " Unable to write to new file \n sub/norvak1.log",
          "(E-File not opened)", bad_end},
         {good_end},
         {{"sub/norvak1.log", "yesterday's log"}},
         {},
         {},
         {},
         {}},
        {"an earlier updated file of a simulation in a folder that takes no new file", "linmod",
         [](const model_dir& d) {
             fs::create_directory(d.dir / "sub");
             put(d.dir / "sub/linmod-up.har", "yesterday");
             fs::permissions(d.dir / "sub/linmod-up.har", fs::perms::all);
             put(d.dir / "linmod.sl4", "yesterday's Solution");
             replace(d, "= linmod-up.har", "= sub/linmod-up.har");
         },
         true, 1,
         {" %% UNABLE TO CREATE NEW FILE 'sub/linmod-up.har'.", "(E-Unable to open updated data file)", bad_end},
         {good_end},
         {{"sub/linmod-up.har", "yesterday"}, {"linmod.sl4", "yesterday's Solution"}},
         {},
         {},
         {},
         {}},
        {"an earlier Solution file in a folder that takes no new file", "linmod",
         [](const model_dir& d) {
             fs::create_directory(d.dir / "sub");
             put(d.dir / "sub/linmod.sl4", "yesterday's Solution");
             fs::permissions(d.dir / "sub/linmod.sl4", fs::perms::all);
             replace(d, "solution file = linmod ;", "solution file = sub/linmod ;");
         },
         true, 1,
         {" %% UNABLE TO CREATE NEW FILE 'sub/linmod.sl4'.", "(E-Unable to open Solution file)", bad_end},
         {good_end},
         {{"sub/linmod.sl4", "yesterday's Solution"}},
         {},
         {},
         {},
         {}},
        {"an earlier LU file in a folder that takes no new file", "linmod",
         [](const model_dir& d) {
             fs::create_directory(d.dir / "sub");
             put(d.dir / "sub/linmod.lu4", "yesterday's LU file");
             fs::permissions(d.dir / "sub/linmod.lu4", fs::perms::all);
             replace(d, "method = johansen ;", "method = johansen ;\nequations file = linmod ;\nsave LU file sub/linmod ;");
         },
         true, 1,
         {" %% UNABLE TO CREATE NEW FILE 'sub/linmod.lu4'.", "(E-Unable to open new LU file)", bad_end},
         {good_end},
         {{"sub/linmod.lu4", "yesterday's LU file"}},
         {},
         {},
         {},
         {}},
        {"a name that cannot be taken at the end", "norvak1",
         [](const model_dir& d) {
             // A folder where anyone may create a file but only its owner (root) may rename or
             // remove one of the owner's: the output's earlier file cannot be moved aside.
             fs::create_directory(d.dir / "sticky");
             put(d.dir / "sticky/norvak1-out.har", "yesterday's output");
             fs::permissions(d.dir / "sticky/norvak1-out.har", fs::perms::all);
             replace(d, "= norvak1-out.har", "= sticky/norvak1-out.har");
             append(d, "log file = yes ;\nxdisplay WGT2 ;\n");
             put(d.dir / "norvak1.log", "yesterday's log");
             put(d.dir / "norvak1.dis", "yesterday's display");
         },
         true, 1,
         {" %% Cannot rename sticky/norvak1-out.har to sticky/norvak1-out-old-", ": Operation not permitted",
          " (E-New file could not take its name)", bad_end, " (Output has also been written to log file"},
         // The log is named where it is kept, not by the name that holds the earlier log.
         {good_end, "log file 'norvak1.log'"},
         {{"sticky/norvak1-out.har", "yesterday's output"},
          {"norvak1.log", "yesterday's log"},
          {"norvak1.dis", "yesterday's display"}},
         {},
         {},
         {},
         {}},
        {"a run that goes well", "norvak1",
         [](const model_dir& d) {
             put(d.dir / "norvak1-out.har", "yesterday's output");
             append(d, "log file = yes ;\nxdisplay WGT2 ;\n");
             put(d.dir / "norvak1.log", "yesterday's log");
             put(d.dir / "norvak1.dis", "yesterday's display");
         },
         false, 0, {good_end}, {bad_end}, {}, {"norvak1-out.har"}, {}, {"norvak1.log", "norvak1.dis"}, {}},
        {"outputs through a chain of links and a dangling link", "norvak1",
         [](const model_dir& d) {
             fs::create_directory(d.dir / "other");
             put(d.dir / "other/real.har", "yesterday");
             fs::create_symlink("other/real.har", d.dir / "second.har");
             fs::create_symlink("second.har", d.dir / "first.har");
             fs::create_symlink("other/made.har", d.dir / "dangling.har");
             replace(d, "= norvak1-out.har", "= first.har");
             append(d, "xfile (new) xh ;\nfile xh = dangling.har ;\nxwrite WGT2 to file xh header \"XWGT\" ;\n");
         },
         false, 0, {good_end}, {}, {}, {"other/real.har", "other/made.har"},
         {"first.har", "second.har", "dangling.har"},
         {},
         {}},
        {"a stop at set-up with the updated file through a link", "linmod",
         [](const model_dir& d) {
             fs::create_directory(d.dir / "other");
             put(d.dir / "other/up.har", "yesterday");
             fs::create_symlink("other/up.har", d.dir / "up-link.har");
             replace(d, "= linmod-up.har", "= up-link.har");
             replace(d, "shock f = 1 2 3 4 5 ;", "shock f = 1 2 ;");
         },
         false, 1, {"(E-Number of shock values wrong)", bad_end},
         // Nothing was written to the temporary updated file: it is not kept.
         {"Retained (possibly incomplete) file"},
         {{"other/up.har", "yesterday"}},
         {},
         {"up-link.har"},
         {},
         {}},
        {"earlier files a killed run left under reserve names", "norvak1",
         [gone, me](const model_dir& d) {
             put(d.dir / "norvak1-out.har", "what the killed run put there");
             put(d.dir / ("norvak1-out-old-p" + std::to_string(gone) + "-s5.har"), "yesterday's output");
             put(d.dir / ("notes-old-p" + std::to_string(gone) + "-s5.txt"), "yesterday's notes");
             put(d.dir / "notes.txt", "the killed run's notes");
             // A run that is still there keeps its reserve names.
             put(d.dir / ("live-old-" + me + ".har"), "a live run's earlier file");
         },
         false, 0,
         {" %% Put back file 'norvak1-out.har' from 'norvak1-out-old-p" + std::to_string(gone) +
              "-s5.har' of an earlier run that did not end.",
          " %% Put back file 'notes.txt' from 'notes-old-p" + std::to_string(gone) +
              "-s5.txt' of an earlier run that did not end.",
          good_end},
         {},
         {{"notes.txt", "yesterday's notes"}, {"live-old-" + me + ".har", "a live run's earlier file"}},
         {"norvak1-out.har"},
         {},
         {},
         {"norvak1-out-old-p" + std::to_string(gone) + "-s5.har", "notes-old-p" + std::to_string(gone) + "-s5.txt"}},
    };
    for (const result_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string model = c.model;
        const model_dir d(model, model == "norvak1" ? std::vector<std::string>{"--sizes", "4,3,20"}
                                                    : std::vector<std::string>{},
                          model == "norvak1" ? NORVAK1_PROGRAM : LINMOD_PROGRAM, MAKE_MODEL_INPUTS);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        c.prepare(d);
        const std::string input = e2e::slurp(d.dir / (model + "-in.har"));
        vt_test::run_options opt;
        opt.timeout_s = 60;
        if (c.as_user) {
            if (!root && std::string(c.what).find("cannot be taken") != std::string::npos) {
                GTEST_SKIP() << "a folder of another owner needs root";
            }
            if (root) {
                for (const auto& e : fs::recursive_directory_iterator(d.dir))
                    ASSERT_EQ(::lchown(e.path().c_str(), result_user, result_user), 0) << e.path();
                ASSERT_EQ(::chown(d.dir.c_str(), result_user, result_user), 0);
                opt.uid = result_user;
            }
            if (fs::exists(d.dir / "sub")) fs::permissions(d.dir / "sub", fs::perms::owner_read | fs::perms::owner_exec);
            if (fs::exists(d.dir / "sticky")) {
                ASSERT_EQ(::lchown((d.dir / "sticky").c_str(), 0, 0), 0);
                ASSERT_EQ(::lchown((d.dir / "sticky/norvak1-out.har").c_str(), 0, 0), 0);
                fs::permissions(d.dir / "sticky", fs::perms::all | fs::perms::sticky_bit);
            }
        }
        std::map<std::string, std::string> earlier;
        for (const std::string& file : c.replaced) earlier[file] = e2e::slurp(d.dir / file);
        const std::set<std::string> there = e2e::entry_names(d.dir);
        const run_result r = vt_test::run_program((d.dir / model).string(), d.dir, {"-cmf", model + ".cmf"}, opt);
        if (fs::exists(d.dir / "sub")) fs::permissions(d.dir / "sub", fs::perms::owner_all);
        EXPECT_EQ(r.code, c.code) << r.out;
        for (const std::string& t : c.lines) EXPECT_TRUE(has(r, t)) << t << "\n" << r.out;
        for (const std::string& t : c.absent) EXPECT_FALSE(has(r, t)) << t << "\n" << r.out;
        for (const auto& [file, bytes] : c.after) EXPECT_EQ(e2e::slurp(d.dir / file), bytes) << file;
        for (const std::string& file : c.new_har) {
            ASSERT_TRUE(fs::is_regular_file(d.dir / file)) << file;
            EXPECT_EQ(e2e::slurp(d.dir / file).substr(0, 4), input.substr(0, 4)) << file;
        }
        for (const std::string& link : c.links) EXPECT_TRUE(fs::is_symlink(d.dir / link)) << link;
        for (const auto& [file, bytes] : earlier) EXPECT_NE(e2e::slurp(d.dir / file), bytes) << file;
        for (const std::string& file : c.missing) EXPECT_FALSE(fs::exists(d.dir / file)) << file;
        // No temporary or reserve file is left but those the run names as kept, and no reserve
        // name of this run.
        if (c.code != 0) {
            // Kept files are named as the Command file names their folder.
            std::vector<std::string> left;
            for (const std::string& name : e2e::left_by_stop(d.dir, there, r.out)) {
                const std::string rel = fs::relative(name, d.dir).string();
                if (!has(r, "Retained (possibly incomplete) file\n   '" + rel + "'.)")) left.push_back(name);
            }
            EXPECT_EQ(left, std::vector<std::string>{}) << r.out;
        } else {
            EXPECT_EQ(named_with(d.dir, {"-new-"}), std::vector<std::string>{}) << r.out;
        }
        for (const std::string& name : named_with(d.dir, {"-old-"}))
            EXPECT_NE(there.count(name), 0u) << name << " (a reserve left by the run)";
    }
}

}  // namespace
