// Master and servant runs with real processes. This program is three things by its command line:
// the test program; with --master=<case> a master that starts two servants of itself, waits for
// them and collects their results; with -servant<k>=<dir> such a servant. What each servant does
// is read from VT_TEST_SERVANT_MODE ("2=ok,3=stopwait"). The tests run the master as a child and
// look at its exit code, its output (the servants write to the same output), the work
// directories, and whether any process was left behind: the test process adopts orphans, so a
// servant that outlives its master shows up as a child of the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datastatements/ds_fixture.hpp"
#include "files/unit_pool.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kxbas1.hpp"
#include "runfiles/cvl_fixture.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "support/driver_start.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

std::string self_program;

// The small model of the data-statement tests: its sets go into the servants' set files.
struct tables : ds_test::CvlModel {
    static void build() {
        build_tables();
        fill_other_columns();
    }
    void TestBody() override {}
};

void start_library() {
    mslave::reset();
    kxbas1::reset();
    tables::build();
    using namespace qrinc5;
    tbcol = dim1_mstsol = 4;
    mmsbt = 1;
    dmstsl = 3;
    mstsol.set_rows(4 * 2 * 3, 0.0f);
    mmnrow = 5;
    cumcol.set_rows(5 * 2, 0.0f);
}

// The master's cumulative solution, row i of column j, as a continued servant starts from it.
float cumulative_value(std::int32_t i, std::int32_t j) { return 1000.0f * j + i; }

// What servant k of calculation k puts into its solution and residual ratios.
float solution_value(std::int32_t k, std::int32_t i, std::int32_t j) { return 100.0f * k + 10.0f * j + i; }
float ratio(std::int32_t k, int x) { return x == 1 ? 0.1f * k : x == 2 ? 0.9f - 0.1f * k : 0.05f; }
const float master_ratio[3] = {0.25f, 0.25f, 0.25f};

std::string mode_of(std::int32_t k) {
    const char* v = std::getenv("VT_TEST_SERVANT_MODE");
    std::istringstream in(v ? v : "");
    std::string item;
    while (std::getline(in, item, ','))
        if (item.size() > 2 && item[0] == static_cast<char>('0' + k) && item[1] == '=') return item.substr(2);
    return "ok";
}

[[noreturn]] void fail(const std::string& why) { termination::error_stop("TESTDRIVER", "E-" + why, termination::user_err_id); std::abort(); }

int run_servant(const std::string& word) {
    start_library();
    const std::int32_t k = word[8] - '0';
    std::string errmes;
    mslave_methods::servantsetup(k, word.substr(10), errmes);
    // The servant's log, which its master appends to its own.
    std::ofstream(mslave::thisslavelogfile) << " log of servant " << k << "\n";
    const std::string mode = mode_of(k);
    if (mode == "kill") ::raise(SIGKILL);
    if (mode == "fatal") fail("Test servant failure");

    kxrjsl_result job;
    kxrjsl("ksint", 0, job, errmes);
    kxrjsl("psp1", 0, job, errmes);
    kxrjsl("cmffile", 0, job, errmes);
    if (job.ksinttodo != 1 || job.ksintatouse != 1 || job.silen != 0.5 || mslave::mastercmffile != "sim.cmf")
        fail("Job file not as written");
    // The master's state for a continued run, and its SLC file.
    kxrjsl_result rest;
    kxrjsl("rest", 4, rest, errmes);
    bool same = rest.lhsnz1 == 77 && rest.mmnzmaster == 11 && rest.mmnz1master == 12 && rest.mmnz2master == 13 &&
                rest.use48 && !rest.mastercpdoac && kxpiv2lh2::piv2lh2valid && rest.silen == 0.5;
    for (std::int32_t j = 1; j <= 2; ++j)
        for (std::int32_t i = 1; i <= 5; ++i)
            same = same && qrinc5::cumcol(i + (j - 1) * 5) == (i <= 4 ? cumulative_value(i, j) : 0.0f);
    if (!same) fail("Job file rest not as written");
    {
        std::ifstream slc(mslave::thisslaveslcinfofile);
        std::string line;
        std::getline(slc, line);
        if (line != "slc values of the master") fail("SLC file not copied");
    }
    // The set file: the tables are cleared first so that what is found came from the file.
    const std::vector<std::int32_t> sizes = ds_test::set_sizes();
    for (std::int32_t s = 1; s <= kdkxcom1::numst; ++s) kdkxcom1::ssz(s) = -1;
    qrinc3::stel.set(1, "");
    kxrssl(errmes);
    for (std::int32_t s = 1; s <= kdkxcom1::numst; ++s)
        if (kdkxcom1::ssz(s) != sizes[static_cast<std::size_t>(s - 1)]) fail("Set file sizes not as written");
    if (std::string(vt::trim_right(qrinc3::stel(1))) != "a") fail("Set file elements not as written");
    // The Command file less its servants statement, and the auxiliary-file copies.
    std::ifstream cmf(mslave::thisslavecmffile);
    std::stringstream text;
    text << cmf.rdbuf();
    if (text.str().find("servants") != std::string::npos || text.str().find("steps = 2 4 6") == std::string::npos)
        fail("Servant Command file not as expected");
    if (!fs::exists(mslave::thisslavexsfile + ".axs") || !fs::exists(mslave::thisslavextfile + ".axt"))
        fail("Auxiliary files not copied");

    if (mode == "outrange") {
        kxcmsf("outrange", errmes);
        termination::vtstop(" ");
    }
    // "slowok" is "ok" taking two seconds: its master, however busy the machine, reaches its wait
    // for it before it has finished.
    const int steps = mode == "stopwait" || mode == "hang" ? 600 : mode == "slowok" ? 20 : 3;
    for (int step = 0; step < steps; ++step) {
        bool must = false;
        if (mode != "hang") kxslst(must, errmes);
        if (must) termination::vtstop(" ");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    using namespace qrinc5;
    for (std::int32_t j = 1; j <= 2; ++j)
        for (std::int32_t i = 1; i <= 4; ++i) mstsol(i + (j - 1) * 4 + 8 * (k - 1)) = solution_value(k, i, j);
    kxbas1::maxresidrat1wholesim = ratio(k, 1);
    kxbas1::maxresidrat2wholesim = ratio(k, 2);
    kxbas1::maxresidrat3wholesim = ratio(k, 3);
    std::string uc(512, ' ');
    kxbas1::getucxfilename(k, 1, uc, errmes);
    std::ofstream(std::string(vt::trim_right(uc))) << "updated values of servant " << k << "\n";
    kxwslo(0, errmes);
    termination::vtstop(" ");
}

std::string slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int run_master(const std::string& scenario) {
    start_library();
    vtbas1_variables::cmdfil = "sim.cmf";
    kxbas1::axsfil = "m.axs";
    kxbas1::axtfil = "m.axt";
    kxbas1::maxresidrat1wholesim = kxbas1::maxresidrat2wholesim = kxbas1::maxresidrat3wholesim = master_ratio[0];
    // A hung servant is ended after one second; the others get the usual time to obey a stop.
    if (scenario == "hung") mslave_methods::stopgraceseconds = 1;
    mslave::ismaster = true;
    mslave::numberslaves = 2;
    mslave::dokmstslbyslave = {false, true, true};
    mslave::slavekmstsl = {0, 2, 3};
    std::string errmes;
    mslave_methods::masterslavefilenames("kx", "sim.sl4", errmes);
    std::array<mslave_methods::servant_job, 3> jobs{};
    for (std::int32_t j = 1; j <= 2; ++j)
        for (std::int32_t i = 1; i <= 5; ++i) qrinc5::cumcol(i + (j - 1) * 5) = i <= 4 ? cumulative_value(i, j) : -1.0f;
    for (auto& j : jobs) {
        j.silen = 0.5;
        j.lhsnz1 = 77;
        j.mmnzmaster = 11;
        j.mmnz1master = 12;
        j.mmnz2master = 13;
        j.use48 = j.piv2lh2valid = true;
        j.totrow = 4;
        j.slcfil = "m.slc";
    }
    const std::string program = scenario == "noprog" ? "/nonexistent/servant-program" : self_program;
    mslave_methods::masterstartservants(program, jobs, errmes);
    for (std::int32_t k = 2; k <= 3; ++k)
        std::printf("SERVANT-PID %d %lld\n", k, static_cast<long long>(mslave_methods::slaveprocesshandle[k - 1]));
    std::fflush(stdout);

    bool rep = false, mms = false, contsi = true, rtsiok = true;
    std::string reason, jump;
    kxmwsf(3, scenario == "outrange", rep, mms, reason, jump, contsi, rtsiok, errmes);
    if (mms) {
        std::printf("MASTER-STOP %s %s %d %d\n", reason.c_str(), jump.c_str(), contsi, rtsiok);
        std::fflush(stdout);
        termination::vtstop(" ");
    }
    bool ok = true;
    for (std::int32_t k = 2; k <= 3; ++k) {
        kxrslo(k, 1, 0, errmes);
        for (std::int32_t j = 1; j <= 2; ++j)
            for (std::int32_t i = 1; i <= 4; ++i)
                ok = ok && qrinc5::mstsol(i + (j - 1) * 4 + 8 * (k - 1)) == solution_value(k, i, j);
        std::string from, to(512, ' ');
        mslave_methods::getservantucxfilename(k, 1, from, errmes);
        kxbas1::getucxfilename(k, 1, to, errmes);
        const std::string copy = slurp(std::string(vt::trim_right(to)));
        ok = ok && !copy.empty() && copy == slurp(from);
    }
    const float* got[] = {&kxbas1::maxresidrat1wholesim, &kxbas1::maxresidrat2wholesim, &kxbas1::maxresidrat3wholesim};
    for (int x = 1; x <= 3; ++x)
        ok = ok && *got[x - 1] == std::max({master_ratio[0], ratio(2, x), ratio(3, x)});
    for (std::int32_t k = 2; k <= 3; ++k) mslave_methods::masterdeleteslaveworkfiles(k, errmes);
    std::printf("MASTER-CHECK %s\n", ok ? "ok" : "bad");
    std::fflush(stdout);
    termination::vtstop(" ");
}

// ---- the tests ---------------------------------------------------------------------------------

// Processes left behind by the master: adopted children of this process. Any found are ended.
int leftover_processes() {
    int left = 0;
    for (;;) {
        int status = 0;
        const pid_t p = ::waitpid(-1, &status, WNOHANG);
        if (p > 0) {
            ++left;
            continue;
        }
        if (p == 0) ++left;  // still running; TearDown ends it
        break;  // ECHILD: none
    }
    return left;
}

void end_all_children() {
    // Orphans adopted by this process: kill them by walking /proc for our children.
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string n = e.path().filename().string();
        if (n.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream st(e.path() / "stat");
        std::string line;
        std::getline(st, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == ::getpid()) ::kill(static_cast<pid_t>(std::stol(n)), SIGKILL);
    }
    while (::waitpid(-1, nullptr, 0) > 0) {
    }
}

struct master_case {
    const char* name;
    const char* servant_modes;
    const char* wait_seconds;  // VT_SERVANT_WAIT_SECONDS, or null
    bool user_file = false;    // sim-ms2 holds a file of the user
    int code;
    std::vector<const char*> expected;  // texts in the output
};

void PrintTo(const master_case& c, std::ostream* os) { *os << c.name; }

class servant_runs : public ::testing::TestWithParam<master_case> {
protected:
    fs::path dir;
    void SetUp() override {
        dir = vt_test::scratch_dir("vtservant_");
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "sim.cmf") << "! a simulation !\nsteps = 2 4 6 ;\nServants\n = 2 ; ! two of them !\n"
                                          "method = gragg ;\n";
        std::ofstream(dir / "m.axs") << "statements";
        std::ofstream(dir / "m.axt") << "tables";
        std::ofstream(dir / "m.slc") << "slc values of the master\n";
    }
    void TearDown() override {
        end_all_children();
        fs::remove_all(dir);
    }
};

TEST_P(servant_runs, master_with_two_servants) {
    const master_case& c = GetParam();
    if (c.user_file) {
        fs::create_directories(dir / "sim-ms2");
        std::ofstream(dir / "sim-ms2" / "notes.txt") << "mine";
    }
    vt_test::run_options opt;
    opt.env.push_back(std::string("VT_TEST_SERVANT_MODE=") + c.servant_modes);
    if (c.wait_seconds) opt.env.push_back(std::string("VT_SERVANT_WAIT_SECONDS=") + c.wait_seconds);
    opt.timeout_s = 40;
    const auto started = std::chrono::steady_clock::now();
    const vt_test::run_result r = vt_test::run_program(self_program, dir, {std::string("--master=") + c.name}, opt);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(r.code, c.code) << r.out;
    for (const char* t : c.expected) EXPECT_NE(r.out.find(t), std::string::npos) << "missing: " << t << "\n" << r.out;
    EXPECT_EQ(leftover_processes(), 0) << "a servant outlived its master";
    EXPECT_LT(seconds, 20) << r.out;
    if (std::string(c.name) == "ok") {
        EXPECT_FALSE(fs::exists(dir / "sim-ms2"));
        EXPECT_FALSE(fs::exists(dir / "sim-ms3"));
        // The master's own copies of the servants' updated-coefficient files stay.
        EXPECT_EQ(slurp((dir / "sim-1-2.uc6").string()), "updated values of servant 2\n");
        EXPECT_TRUE(fs::exists(dir / "sim-1-3.uc7"));
    }
    if (c.user_file) {
        EXPECT_EQ(r.out.find("SERVANT-PID"), std::string::npos) << "a servant was started";
        std::ifstream in(dir / "sim-ms2" / "notes.txt");
        std::string mine;
        std::getline(in, mine);
        EXPECT_EQ(mine, "mine");
        EXPECT_FALSE(fs::exists(dir / "sim-ms3" / "servant-running.ms0"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    servant, servant_runs,
    ::testing::Values(
        master_case{"ok", "2=slowok,3=ok", nullptr, false, 0, {"MASTER-CHECK ok", "[Waiting for multi-step calculation 2", "Appending servant log from KMSTSL=3"}},
        master_case{"fatal", "2=fatal,3=stopwait", "30", false, 1,
                    {"E-Stopping because a servant has stopped with fatal error", "Master telling servant 3 to stop ASAP",
                     "[Servant running KMSTSL=3 has been told to stop by the master program.]",
                     "E-Test servant failure"}},
        master_case{"killed", "2=kill,3=ok", "30", false, 4,
                    {"E-Servant job has terminated abnormally", "ended by signal 9"}},
        master_case{"noprog", "2=ok,3=ok", "30", false, 1, {"E-Unable to start servant job"}},
        master_case{"hung", "2=hang,3=ok", "2", false, 1,
                    {"E-Servant did not finish in the time allowed", "VT_SERVANT_WAIT_SECONDS"}},
        master_case{"outrange", "2=outrange,3=stopwait", "30", false, 0,
                    {"MASTER-STOP outrange 8260 0 0", "has encountered", "Master telling servant 3 to stop ASAP"}},
        master_case{"userfile", "2=ok,3=ok", "30", true, 1, {"E-Servant work directory holds other files", "notes.txt"}}),
    [](const ::testing::TestParamInfo<master_case>& i) { return std::string(i.param.name); });

// ---- names of the protocol, in process ----------------------------------------------------------

TEST(servant_names, work_directories_and_files) {
    mslave::reset();
    std::string e;
    struct row {
        const char* solution;
        const char* dir2;
    };
    for (const row& r : {row{"sim.sl4", "sim-ms2"}, row{"/runs/sim.sl4", "sim-ms2"}, row{"my sim.sl4", "my@sim-ms2"},
                         row{"simxxxxx", "simx-ms2"}, row{"abc", "-ms2"}}) {
        mslave_methods::masterslavefilenames("kx", r.solution, e);
        EXPECT_EQ(mslave::slaveworkdir[1], r.dir2) << r.solution;
        EXPECT_EQ(mslave::slavestopfile[1], std::string(r.dir2) + "/servant-stop") << r.solution;
    }
    mslave_methods::masterslavefilenames("kx", "sim.sl4", e);
    std::string uc;
    mslave_methods::getservantucxfilename(2, 12, uc, e);
    EXPECT_EQ(uc, "sim-ms2/servant-cmf-12-2.uc6");
    EXPECT_EQ(mslave::slaveswkfile[0], "sim-ms1/servant-output.swk");
    EXPECT_EQ(mslave::slaveensfile[2], "sim-ms3/servant-output.en0");
    EXPECT_TRUE(mslave::masterusesvtisjobdone);
}

TEST(servant_names, protocol_files) {
    for (const char* n : {"servant-job.ms0", "master-stop", "servant-stop.tmp", "servant-output", "servant-output.sl4",
                          "servant-xs.axs", "servant-cmf-12-2.uc6", "servant-cmf-3.uc8", "vtxxx.w5k"})
        EXPECT_TRUE(mslave_methods::is_protocol_file(n)) << n;
    for (const char* n : {"notes.txt", "servant-outputs", "servant-cmf-x-2.uc6", "servant-cmf-.uc5", "sim.cmf",
                          "master-stop2"})
        EXPECT_FALSE(mslave_methods::is_protocol_file(n)) << n;
}

}  // namespace

int main(int argc, char** argv) {
    bool found = false, rel = false;
    vtjobs::vtgetprogrampathname(self_program, found, rel);
    if (argc >= 2) {
        const std::string w = argv[1];
        const bool servant = w.rfind("-servant", 0) == 0 && w.size() > 10;
        if (servant || w.rfind("--master=", 0) == 0) {
            vt_test::start_driver(argc, argv, servant ? "servant of the servant-run tests" : "master of the servant-run tests");
            return servant ? run_servant(w) : run_master(w.substr(9));
        }
    }
    // Servants left behind by a master are adopted here, where the tests look for them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
