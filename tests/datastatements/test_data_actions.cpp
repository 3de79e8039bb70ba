// Carrying out READ, WRITE and DISPLAY statements pass by pass, directly and as extra statements:
// a small data model read from two header-array files, a formula, and a write to a new file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "cmdfile/cplog.hpp"
#include "datastatements/data_actions.hpp"
#include "datastatements/display_pages.hpp"
#include "datastatements/statement_selection.hpp"
#include "datastatements/value_writer.hpp"
#include "ds_fixture.hpp"
#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "memory/sim_stores.hpp"
#include "model_fixture.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_input.hpp"
#include "textdata/hmd_writer.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_text.hpp"
#include "support/death_helpers.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/scratch_dir.hpp"

namespace {

using namespace ds_test;
namespace k = kdkxcom1;


// The echo lines of the data statements in a captured text.
std::vector<std::string> echo_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        for (const char* p : {" Reading ", " Writing ", " Displaying ", "   [Header "})
            if (line.rfind(p, 0) == 0) out.push_back(line);
        at = end + 1;
    }
    return out;
}


// The data model: 1 READ R3 and 2 READ I2 from file 1, 3 READ SCAL from file 2, 4 FORMULA
// R3 = R3 * SCAL + I2, 5 WRITE R3 to the new file 3. I2 is a set mapping (read on the
// preliminary pass); the WRITE has no long name of its own.
struct DataActions : Model {
    std::int32_t rdun = 0, wrun = 0, tmpun = 0, rdtun = 0;
    static constexpr std::int32_t dspun = 0;
    std::filesystem::path in1, in2, out;
    std::vector<float> r3_read;  // R3 as on file 1
    std::int32_t formulas = 0;

    void SetUp() override {
        Model::SetUp();
        std::string e;
        vtscmp(e);
        std::int32_t u = 0;
        vtunit("begin", u, e);
        vtuni2("new", rdun, "RDUN  ", e);
        vtuni2("new", wrun, "WRUN  ", e);
        vtuni2("new", tmpun, "TSTHAR", e);
        vtuni2("new", rdtun, "RDTUN ", e);
        dir = vt_test::scratch_dir("vt_dact_");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        in1 = dir / "in1.har";
        in2 = dir / "in2.har";
        out = dir / "out.har";
        kxbas1::iskxprog = true;
        kxbas1::doasch = 'y';
        statement_tables();
        file_tables();
        // The input files hold the fixture's values; the model starts without storage.
        r3_read = store().r[R3 - 1];
        write_har(in1, {{R3, "R3IN"}, {I2, "I2IN"}});
        write_har(in2, {{SCAL, "SCAL"}});
        make_har(out, {});
        clear_storage();
        kxrun1::rdun = rdun;
        kxrun1::wrun = wrun;
        kxrun1::dspun = dspun;
        kxrun1::lfnord = kxrun1::lfnowr = 0;
        kxrun1::lffowr = ' ';
        kxrun1::dowr = true;
    }
    void TearDown() override {
        std::string msg;
        for (std::int32_t u : {rdun, wrun, tmpun, rdtun}) {
            har_files::remove_har_file_index(u);
            if (vtio::is_open(u)) vtio::close_unit(u, false, msg);
        }
        Model::TearDown();
    }

    static void statement_tables() {
        ds_fixture::statements({{"rd", {R3, 1}}, {"rd", {I2, 1}}, {"rd", {SCAL, 2}}, {"fm", {R3, R3, SCAL, I2}},
                                {"wr", {R3}}});
        const std::int32_t n = k::numcs;
        k::cscalc.set_rows(n, 'n');
        k::csmpdm.set_rows(n, 0);
        k::csmpcd.set_rows(n, 0);
        k::csmptp.set_rows(n, "  ");
        k::csow.set_rows(n, false);
        k::csnud.set_rows(n, 'n');
        k::csvrp.set_rows(n, 0);
        k::cssmch.set_rows(n, 'y');
        k::cslb.set_rows(n);
        k::csrangecheckedthisstep.set_rows(n, 'n');
        k::csmpdm(I2) = k::csmpcd(I2) = 1;
        k::csmptp(I2) = "pp";
        // READ table
        k::numrd = k::mmnrd = 3;
        k::rdcsn.set_rows(3);
        k::rdfln.set_rows(3);
        k::rdinit.set_rows(3, 'y');
        k::rdtp.set_rows(3, 'c');
        k::rdifheaderexists.set_rows(3, 'n');
        k::rdhd.set_rows(3);
        k::rdlnm.set_rows(3);
        k::rdtxor.set_rows(3, ' ');
        k::rdarg.set_rows(3, 0);
        k::rdseteltisin.set_rows(3, 0);
        const std::int32_t cs[] = {R3, I2, SCAL}, fl[] = {1, 1, 2};
        const char* hd[] = {"R3IN", "I2IN", "SCAL"};
        for (std::int32_t r = 1; r <= 3; ++r) {
            k::rdcsn(r) = cs[r - 1];
            k::rdfln(r) = fl[r - 1];
            k::rdhd(r) = hd[r - 1];
            whole_sets(k::rdarg, r, cs[r - 1]);
        }
        k::rdlnm(1) = "Values of R3 as read";
        // WRITE table
        k::wrcsn.set_rows(1, R3);
        k::wrfln.set_rows(1, 3);
        k::wrhd.set_rows(1, "ROUT");
        k::wrvar.set_rows(1, false);
        k::wrln.set_rows(1);
        k::wrtp.set_rows(1, ' ');
        k::wrmaptp.set_rows(1, ' ');
        k::wrarg.set_rows(1, 0);
        k::wrseteltisin.set_rows(1, 0);
        whole_sets(k::wrarg, 1, R3);
        // DISPLAY table: R3
        k::numds = k::mmnds = 1;
        k::dscsn.set_rows(1, R3);
        k::dsarg.set_rows(1, 0);
        k::dsseteltisin.set_rows(1, 0);
        whole_sets(k::dsarg, 1, R3);
    }
    // The statement's arguments run over the coefficient's own sets.
    static void whole_sets(vt_tables::column2<std::int32_t>& arg, std::int32_t row, std::int32_t cs) {
        const auto& sets = coef_defs()[static_cast<std::size_t>(cs - 1)].sets;
        for (std::size_t i = 0; i < sets.size() && i < 7; ++i) arg(row, static_cast<std::int64_t>(i + 1)) = sets[i];
    }
    void file_tables() const {
        k::numfl = k::mmnfl = 3;
        k::flfm.set_rows(3, 'h');
        k::fltyp.set_rows(3, "old");
        k::fltyp(3) = "new";
        k::fltoo.set_rows(3, "row");
        k::flspsp.set_rows(3, ' ');
        k::flrls.set_rows(3, 0);
        k::afn.set_rows(3, std::string());
        k::afs.set_rows(3, ' ');
        k::afn(1, 1) = in1.string();
        k::afn(2, 1) = in2.string();
        k::afn(3, 1) = out.string();
    }

    // A header-array file holding the headers written from the present storage.
    void write_har(const std::filesystem::path& p, const std::vector<std::pair<std::int32_t, const char*>>& items,
                   const char* lname = "") {
        make_har(p, items, lname);
    }
    void make_har(const std::filesystem::path& p, const std::vector<std::pair<std::int32_t, const char*>>& items,
                  const char* lname = "") {
        bool ok = false;
        opflpn(tmpun, p.string(), "new", "header", ok, err);
        ASSERT_TRUE(ok);
        for (const auto& [cs, hd] : items) kxwcuvv("cs", cs, "har", tmpun, hd, lname, false, false, err);
        clnwhf(tmpun, "keep", err);
    }
    static void clear_storage() {
        for (std::int32_t cs : {R3, I2, SCAL}) {
            auto& s = store();
            std::fill(s.r[static_cast<std::size_t>(cs - 1)].begin(), s.r[static_cast<std::size_t>(cs - 1)].end(), 0.0f);
            std::fill(s.i[static_cast<std::size_t>(cs - 1)].begin(), s.i[static_cast<std::size_t>(cs - 1)].end(), 0);
            s.allocated[static_cast<std::size_t>(cs - 1)] = false;
            k::csisallocated(cs) = false;
        }
    }

    // The formula's body, as a generated program has it: R3(i,j,t) = R3(i,j,t) * SCAL + I2(i,j).
    void formula() {
        ++formulas;
        auto& s = store();
        std::vector<float>& r3 = s.r[R3 - 1];
        const float scal = s.r[SCAL - 1][0];
        const std::vector<std::int32_t>& i2 = s.i[I2 - 1];
        for (std::size_t p = 0; p < r3.size(); ++p) r3[p] = r3[p] * scal + static_cast<float>(i2[p % i2.size()]);
    }

    void choose(bool prelim) {
        qrinc1::dopre = true;
        qrinc1::prelim = prelim;
        kxrun1::fstpas = !prelim;
        kxrun1::calc1 = true;
        kxrun1::kstep = kxrun1::kstepa = kxrun1::ksint = kxrun1::ksinta = 1;
        kxrun1::kmstsl = 1;
        std::string e;
        kxrftd(0, 0, range_test_modes::initial_values::none, 1, 1, 1, true, true, true, false, false, false,
               false, false, false, k::numig, true, true, true, false, false, 0, false, false, e);
    }
    // One pass: the statements in order, READ, WRITE and DISPLAY directly or as extra statements.
    void pass(bool prelim, bool as_extra) {
        choose(prelim);
        for (std::int32_t g = 1; g <= k::numig; ++g) {
            const std::string tp = k::igtp(g);
            if (tp == "fm") {
                if (k::doig(g) == 'y') formula();
                continue;
            }
            if (!as_extra) {
                kxdorwd(g, err);
                continue;
            }
            std::string lsactp = "zz";
            std::int32_t lsacno = -5;
            extra(tp, g, lsactp, lsacno);
            EXPECT_EQ(lsactp, tp == "wr" ? "wr" : "??");
            EXPECT_EQ(lsacno, tp == "wr" ? g : -5);
        }
        if (prelim) {
            qrinc1::prelim = false;
            qrinc1::didpre = true;
        }
    }
    void extra(std::string_view actp, std::int32_t igno, std::string& lsactp, std::int32_t& lsacno, bool lowmem = false) {
        kxdeac("kx", 0, actp, igno, true, true, false, true, 0.0f, 0, {}, lowmem, rdun, wrun, dspun, 0, 0, 0, ' ', true,
               1, 1, 132, 58, 6, 8000, 200, 1, 1, 1, 1, 1, false, false, "row", false, false, false, true, 1, 15, false,
               lsactp, lsacno, false, false, err);
    }
    std::string long_name_of(const std::filesystem::path& p, const char* hd) {
        bool ok = false;
        opflpn(tmpun, p.string(), "old", "header", ok, err);
        std::string l;
        vt_header_interface::get_header_info(tmpun, hd, std::nullopt, &l);
        std::string msg;
        har_files::remove_har_file_index(tmpun);
        vtio::close_unit(tmpun, false, msg);
        return std::string(vt::trim_right(l));
    }
    // Closes the data files as the end of a pass does.
    void end_pass() {
        if (kxrun1::lfnowr != 0) clnwhf(wrun, "keep", err);
        std::string msg;
        har_files::remove_har_file_index(rdun);
        if (vtio::is_open(rdun)) vtio::close_unit(rdun, false, msg);
        kxrun1::lfnord = kxrun1::lfnowr = 0;
        kxrun1::lffowr = ' ';
    }

    // R3 after the formula, computed from the values on file.
    std::vector<float> expected_r3() const {
        std::vector<float> r = r3_read;
        storage keep = store();
        build_storage();
        const float scal = store().r[SCAL - 1][0];
        const std::vector<std::int32_t> i2 = store().i[I2 - 1];
        store() = keep;
        for (std::size_t p = 0; p < r.size(); ++p) r[p] = r[p] * scal + static_cast<float>(i2[p % i2.size()]);
        return r;
    }
    // The bytes the WRITE must produce: the expected values written to a fresh file as "ROUT"
    // with the long name of the READ of R3.
    std::string expected_bytes() {
        const storage keep = store();
        store().r[R3 - 1] = expected_r3();
        store().allocated[R3 - 1] = true;
        const bool was = k::csisallocated(R3);
        k::csisallocated(R3) = true;
        const std::filesystem::path ref = dir / "ref.har";
        make_har(ref, {{R3, "ROUT"}}, "Values of R3 as read");
        store() = keep;
        k::csisallocated(R3) = was;
        return bytes_of(ref);
    }
};

// Which statements run on which pass: a statement that runs writes the debug start line; R3 has
// no storage and the debug switch skips it, and the READ names a header its file lacks.
TEST_F(DataActions, PassRules) {
    enum kind { read, write_file, write_terminal, display, write_updated };
    enum pk { prelim, ordinary, post1, post2, post3 };
    struct row {
        kind kd;
        pk p;
        char doig;
        bool runs;
        char inread = 'y';
        bool calc1 = true;
        std::int32_t ksinta = 1;
        bool cpdoap = false, cpskac = false, cpdoac = false, cpfstpasdone = false;
    };
    const row rows[] = {
        {read, prelim, 'y', true},
        {read, prelim, 'c', true},
        {read, prelim, 'n', false},
        {read, prelim, 'y', false, 'n'},
        {read, post1, 'y', false},
        {read, post2, 'c', false},
        {read, post2, 'y', true},
        {read, post3, 'y', true, 'n'},
        {read, ordinary, 'y', true},
        {read, ordinary, 'y', false, 'y', false},
        {read, ordinary, 'y', false, 'n'},
        {write_file, prelim, 'y', false},
        {write_file, post1, 'y', false},
        {write_file, post2, 'y', false},
        {write_file, post3, 'y', true, 'y', false, 2},
        {write_file, ordinary, 'y', true},
        {write_file, ordinary, 'c', false},
        {write_file, ordinary, 'y', false, 'y', true, 2},
        {write_file, ordinary, 'y', false, 'y', false},
        {write_file, ordinary, 'y', false, 'y', true, 1, true},
        {write_file, ordinary, 'y', true, 'y', true, 1, true, true},
        {write_file, ordinary, 'y', true, 'y', false, 1, false, false, true},
        {write_file, ordinary, 'y', false, 'y', false, 1, false, false, true, true},
        {write_terminal, prelim, 'y', true},
        {write_terminal, prelim, 'n', false},
        {write_terminal, post1, 'y', false},
        {write_terminal, post2, 'y', true},
        {write_terminal, ordinary, 'y', true, 'y', false},
        {write_terminal, ordinary, 'n', false, 'y', false},
        {display, prelim, 'y', false},
        {display, post1, 'y', false},
        {display, post2, 'y', false},
        {display, post3, 'y', true},
        {display, ordinary, 'y', true, 'y', false, 3},
        {display, ordinary, 'n', false},
        {write_updated, prelim, 'n', true},
        {write_updated, post1, 'n', true},
        {write_updated, ordinary, 'n', false, 'n'},  // csiufm 'n'
    };
    kxdebg::debg(234) = 1;
    kxdebg::debg(242) = 1;
    k::rdifheaderexists(1) = 'y';
    k::rdhd(1) = "NONE";
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kd << " pass " << r.p << " doig " << r.doig);
        k::rdinit(1) = r.inread;
        k::wrfln(1) = r.kd == write_terminal ? -1 : 3;
        k::igtp(5) = r.kd == display ? "ds" : "wr";
        k::csiufm(R3) = r.kd == write_updated && r.inread == 'y' ? 'y' : 'n';
        qrinc1::prelim = r.p == prelim;
        psimmod1::postsimpass1 = r.p == post1;
        psimmod1::postsimpass2 = r.p == post2;
        psimmod1::postsimpass3 = r.p == post3;
        kxrun1::calc1 = r.calc1;
        kxrun1::fstpas = r.calc1;
        kxrun1::ksinta = r.ksinta;
        cplog1::cpdoap = r.cpdoap;
        cplog7::cpskac = r.cpskac;
        cplog1::cpdoac = r.cpdoac;
        cplog1a::cpfstpasdoneaccrun = r.cpfstpasdone;
        const std::int32_t igno = r.kd == read ? 1 : 5;
        k::doig(igno) = r.doig;
        vt_output::terminal_capture cap;
        kxdorwd(r.kd == write_updated ? -igno : igno, err);
        EXPECT_EQ(cap.text().find(" [Starting read/write/display ") != std::string::npos, r.runs) << cap.text();
        EXPECT_EQ(cap.text().find(" [Ended read/write/display ") != std::string::npos, r.runs) << cap.text();
        end_pass();
    }
}

// Where the long name of a written header comes from.
TEST_F(DataActions, LongNameOfAWrite) {
    struct row {
        const char* wrln;
        const char* rdlnm;
        char read_form;
        const char* label;
        const char* written;
    };
    const row rows[] = {
        {"", "Values of R3 as read", 'h', "R3 label", "Values of R3 as read"},
        {"", "Values of R3 as read", 't', "R3 label", "R3 label"},  // only header-array READs count
        {"", "", 'h', "R3 label", "R3 label"},
        {"", "", 'h', "", "R3"},
        {" % Blank long name %", "Read name", 'h', "R3 label", ""},
        {"Own long name", "Read name", 'h', "R3 label", "Own long name"},
    };
    build_storage();
    for (const row& r : rows) {
        SCOPED_TRACE(r.written);
        make_har(out, {});
        k::wrln(1) = r.wrln;
        k::rdlnm(1) = r.rdlnm;
        k::flfm(1) = r.read_form;
        k::cslb(R3) = r.label;
        choose(false);
        k::doig(5) = 'y';
        kxdorwd(5, err);
        end_pass();
        EXPECT_EQ(long_name_of(out, "ROUT"), r.written);
    }
}

// Consecutive statements on one logical file open it once: the file renamed after the first
// write still receives the second.
TEST_F(DataActions, SameFileOpenedOnce) {
    build_storage();
    choose(false);
    k::doig(5) = 'y';
    kxdorwd(5, err);
    const std::filesystem::path moved = dir / "moved.har";
    std::filesystem::rename(out, moved);
    k::wrhd(1) = "ROU2";
    kxdorwd(5, err);
    end_pass();
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(long_name_of(moved, "ROUT"), "Values of R3 as read");
    EXPECT_EQ(long_name_of(moved, "ROU2"), "Values of R3 as read");
}

TEST_F(DataActions, HeaderThatNeedNotExist) {
    k::rdifheaderexists(1) = 'y';
    k::rdhd(1) = "NONE";
    for (const bool echo : {true, false}) {
        qrinc1::echo1 = echo;
        choose(false);
        vt_output::terminal_capture cap;
        kxdorwd(1, err);
        end_pass();
        const std::vector<std::string> want =
            echo ? std::vector<std::string>{" Reading R3(S,SECTOR,TIME)",
                                            "   [Header \"NONE\" does not exist so nothing read.]"}
                 : std::vector<std::string>{};
        EXPECT_EQ(echo_lines(cap.text()), want);
        EXPECT_FALSE(store().allocated[R3 - 1]);
    }
}

// In step 1 a READ from the terminal reads what the preliminary pass kept under the READ's number.
TEST_F(DataActions, TerminalReadReplayedFromTheWorkFile) {
    const std::filesystem::path rdt = dir / "run.rdt";
    bool ok = false;
    opflpn(rdtun, rdt.string(), "new", "header", ok, err);
    ASSERT_TRUE(ok);
    qrinc1::rdtun = rdtun;
    qrinc1::rdtop = true;
    k::rdfln(3) = -1;
    // The preliminary pass asks at the terminal and keeps the answer under the READ's number.
    std::vector<std::string> typed{"7.5"};
    vt_input::set_terminal_reader([&typed](std::string& line) {
        if (typed.empty()) return -1;
        line = typed.front();
        typed.erase(typed.begin());
        return 0;
    });
    choose(true);
    k::doig(3) = 'y';
    kxdorwd(3, err);
    vt_input::set_terminal_reader({});
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(store().r[SCAL - 1][0], 7.5f);
    EXPECT_TRUE(har_files::file_has_header(rdtun, "0003"));
    std::string lname;
    vt_header_interface::get_header_info(rdtun, "0003", std::nullopt, &lname);
    EXPECT_EQ(vt::trim_right(lname), "Read number 0003 from terminal");
    // Step 1 reads it from there without asking.
    qrinc1::prelim = false;
    qrinc1::didpre = true;
    clear_storage();
    choose(false);
    kxdorwd(3, err);
    EXPECT_EQ(store().r[SCAL - 1][0], 7.5f);
    EXPECT_TRUE(store().allocated[SCAL - 1]);
    // A READ number that does not fit the four-digit header is refused.
    k::igtbn(3) = 10000;
    for (auto* c : {&k::rdcsn, &k::rdfln}) c->set_rows(10000, -1);
    k::rdcsn(10000) = SCAL;
    k::rdinit.set_rows(10000, 'y');
    k::rdtp.set_rows(10000, 'c');
    k::rdifheaderexists.set_rows(10000, 'n');
    k::rdhd.set_rows(10000);
    k::rdtxor.set_rows(10000, ' ');
    k::rdarg.set_rows(10000, 0);
    k::rdseteltisin.set_rows(10000, 0);
    k::numrd = 10000;
    VT_EXPECT_STOP(kxdorwd(3, err), 1, "E-READ number 10000 too large for the terminal-input work file \\(statement 3\\)");
}

// On later passes a READ reads no file: a coefficient that takes updated values gets them, over
// the part the READ names; any other keeps its values.
TEST_F(DataActions, LaterPassReadCopiesUpdatedValues) {
    build_storage();
    std::vector<float> upd(static_cast<std::size_t>(coef_size(R3)));
    for (std::size_t p = 0; p < upd.size(); ++p) upd[p] = 100.0f + static_cast<float>(p);
    program_callbacks::callbacks cb = program_callbacks::registered();
    cb.kxutp = [&upd](std::int32_t, tpcsvcrpointers& r, tpcsvcdpointers& d, std::string& e) {
        kxbas1::kxinitspv3(r, e);
        kxbas1::kxinitdpv3(d, e);
        point_view(r.prvalues(3), upd.data(), view_extents(R3));
    };
    program_callbacks::register_callbacks(cb);
    const std::vector<float> before = store().r[R3 - 1];
    struct row {
        char csiufm;
        std::int32_t fixed_time;  // 0: the whole of TIME
    };
    for (const row r : {row{'n', 0}, row{'y', 4}, row{'y', 0}}) {
        store().r[R3 - 1] = before;
        k::csiufm(R3) = r.csiufm;
        k::rdarg(1, 3) = r.fixed_time > 0 ? -r.fixed_time : TIME;
        k::rdseteltisin(1, 3) = r.fixed_time > 0 ? TIME : 0;
        choose(false);
        kxrun1::fstpas = false;
        k::doig(1) = 'y';
        qrinc1::echo1 = true;
        vt_output::terminal_capture cap;
        kxdorwd(1, err);
        EXPECT_EQ(cap.text(), " Reading \"R3\"\n");
        std::vector<float> want = before;
        for (std::size_t p = 0; p < want.size(); ++p)
            if (r.csiufm == 'y' && (r.fixed_time == 0 || p / 12 == static_cast<std::size_t>(r.fixed_time - 1)))
                want[p] = upd[p];
        EXPECT_EQ(store().r[R3 - 1], want) << r.csiufm << r.fixed_time;
        EXPECT_FALSE(vtio::is_open(rdun));
    }
}

// A statement brought forward releases nothing after it; at its own place it does.
TEST_F(DataActions, BroughtForwardReleasesNothing) {
    build_storage();
    kxbas1::datamaniplowmem = true;
    k::cssize.set_rows(k::numcs, 0);
    for (std::int32_t cs = 1; cs <= k::numcs; ++cs) k::cssize(cs) = coef_size(cs);
    std::int32_t freed = 0;
    program_callbacks::callbacks cb = program_callbacks::registered();
    cb.kxda1c = [&freed](std::int32_t cs) {
        ++freed;
        store().allocated[static_cast<std::size_t>(cs - 1)] = false;
        k::csisallocated(cs) = false;
    };
    program_callbacks::register_callbacks(cb);
    choose(false);
    k::doig(5) = 'y';
    kxdorwd(5 + k::numig, err);
    EXPECT_FALSE(k::igdone(5));
    EXPECT_EQ(freed, 0);
    k::wrhd(1) = "ROU2";
    kxdorwd(5, err);
    end_pass();
    EXPECT_TRUE(k::igdone(5));
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(k::csisallocated(R3));
}

// A WRITE to a text file and to the terminal: the values as a text array in the file's order,
// or the run's default order on the terminal; the file switched in its own form.
TEST_F(DataActions, WritesOfTextArrays) {
    build_storage();
    const std::filesystem::path txt = dir / "out.txt";
    std::ofstream(txt).close();
    k::flfm(3) = 't';
    k::fltoo(3) = "col";
    k::afn(3, 1) = txt.string();
    kxrun1::wtmo = "row";
    choose(false);
    k::doig(5) = 'y';
    kxdorwd(5, err);
    EXPECT_EQ(kxrun1::lffowr, 't');
    EXPECT_EQ(k::afs(3, 1), 'w');
    std::string msg;
    vtio::close_unit(wrun, false, msg);
    kxrun1::lfnowr = 0;
    const std::string text = bytes_of(txt);
    EXPECT_NE(text.find("\n 4 3 5  real col_order;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("59.250999"), std::string::npos) << text;
    k::wrfln(1) = -1;
    vt_output::terminal_capture cap;
    kxdorwd(5, err);
    EXPECT_NE(cap.text().find("\n  4 3 5  real row_order;\n"), std::string::npos) << cap.text();
    EXPECT_NE(cap.text().find("59.250999"), std::string::npos) << cap.text();
    EXPECT_EQ(bytes_of(txt), text);
}

// WRITEs of one set, of all sets and of a coefficient in GAMS form reach their writers.
TEST_F(DataActions, WritesOfSetsAndGams) {
    build_storage();
    k::stlb.set_rows(k::mmnst);
    k::stelhd.set_rows(k::mmnst);
    k::stlb(S) = "Regions";
    k::wrtp(1) = 's';
    k::wrcsn(1) = -S;
    choose(false);
    k::doig(5) = 'y';
    kxdorwd(5, err);
    k::wrtp(1) = 'S';
    kxdorwd(5, err);
    clnwhf(wrun, "keep", err);
    kxrun1::lfnowr = 0;
    bool ok = false;
    opflpn(tmpun, out.string(), "old", "header", ok, err);
    vt::array1<std::string> names(8, std::string());
    std::int32_t nread = 0, chl = 0;
    std::string lname;
    getcvn(tmpun, "ROUT", names, 8, 1, nread, chl, lname, err);
    EXPECT_EQ(nread, 4);
    EXPECT_EQ(vt::trim_right(lname), "Set S Regions");
    getcvn(tmpun, "0002", names, 8, 1, nread, chl, lname, err);
    EXPECT_EQ(vt::trim_right(names(3)), "zzzzzz");
    std::string msg;
    har_files::remove_har_file_index(tmpun);
    vtio::close_unit(tmpun, false, msg);
    // GAMS: the file as the opening of the data files leaves it, its preamble on top; the
    // parameter follows it.
    const std::filesystem::path gms = dir / "out.gms";
    {
        std::int32_t g = 0;
        std::string e2;
        vtunit("new", g, e2);
        bool made = false;
        opflpn(g, gms.string(), "new", "print", made, e2);
        ASSERT_TRUE(made);
        txtbgf("top", g, e2);
        clseq(g, "keep", e2);
        vtunit("end", g, e2);
    }
    const std::string preamble = bytes_of(gms);
    ASSERT_EQ(preamble.substr(0, 2), "*\n");
    k::flfm(3) = 'g';
    k::afn(3, 1) = gms.string();
    k::wrtp(1) = ' ';
    k::wrcsn(1) = I2;
    whole_sets(k::wrarg, 1, I2);
    vt_output::terminal_capture cap;
    kxdorwd(5, err);
    vtio::close_unit(wrun, false, msg);
    kxrun1::lfnowr = 0;
    const std::string text = bytes_of(gms);
    EXPECT_EQ(text.substr(0, preamble.size()), preamble);
    EXPECT_EQ(text.find("PARAMETER I2( S, SECTOR)   /"), preamble.size()) << text;
    EXPECT_NE(text.find("\"a\".\"x1\"    0.200000000000E+04\n"), std::string::npos) << text;
    EXPECT_NE(cap.text().find(" [Writing integer coefficient \"I2\" as reals.]"), std::string::npos) << cap.text();
}

// A DISPLAY writes its pages on the display file; the page and line carry on from one display
// to the next in continuing mode.
TEST_F(DataActions, DisplayPagesMatchTheirGolden) {
    kxdspi::reset();
    kxdspl::reset();
    build_storage();
    const std::filesystem::path dsp = dir / "out.dsp";
    std::string e, msg;
    std::int32_t u = 0;
    vtunit("new", u, e);
    vtio::OpenOptions o;
    o.status = "replace";
    ASSERT_EQ(vtio::open_unit(u, dsp.string(), o, msg), 0) << msg;
    kxrun1::dspun = u;
    k::igtp(5) = "ds";
    choose(false);
    k::doig(5) = 'y';
    kxdspl::dspanp = true;
    kxdspi::dspdec = 3;
    kxdorwd(5, err);
    kxdspl::dspanp = false;
    kxdorwd(5, err);
    EXPECT_EQ(kxdspi::dspcpn, 2);
    vtio::close_unit(u, false, msg);
    vtunit("end", u, e);
    const std::string got = bytes_of(dsp);
    const std::string golden = std::string(VT_TEST_DATA_DIR) + "/golden/display_r3.txt";
    if (std::getenv("VT_UPDATE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << got;
    EXPECT_EQ(got, bytes_of(golden));
}

// What this program cannot carry out ends the run with a clear error naming the statement;
// what the model tables cannot mean is an internal error.
TEST_F(DataActions, Refusals) {
    struct row {
        std::function<void()> arrange;
        std::int32_t igno;
        int code;
        const char* text;
    };
    const row rows[] = {
        {[] { k::wrtp(1) = 'S', k::wrfln(1) = -1; }, 5, 4, "E-Expect write of all sets to go to HA file"},
        // the statement tables hold seven arguments
        {[] { k::wrcsn(1) = R9; }, 5, 4, "E-Model table entry out of range \\(argument count\\) for statement 5"},
        {[] { k::wrtabletype(1) = 't'; }, 5, 4, "Write\\(TABLE\\) beginning \"R3\\(S,SECTOR,TIME\\)\"(.|\n)*E-Unexpected wrTableType: t"},
        {[] { k::csisallocated(R3) = false; }, 5, 4, "E-Coefficient to be written/displayed is not allocated"},
        {[] { k::csisallocated(R3) = false, kxbas1::datamaniplowmem = true; }, 5, 4,
         "Write/display of \"R3\" should have been brought forward.(.|\n)*E-Expect this to have been done \\(brought forward\\)"},
        {[] { qrinc1b::updmod = true; }, 5, 4, "E-UPDMOD should be false here"},
        {[] {}, -1, 4, "E-Expect write when IGNOPassedIn < 0"},
        {[] { k::wrtp(1) = 's', k::wrcsn(1) = -S; }, -5, 4, "E-Should just write coeff if WriteUpdatedValues is true"},
        {[] { k::rdcsn(1) = 99; }, 1, 4, "E-Model table entry out of range \\(coefficient\\) for statement 1"},
        {[] { k::rdcsn(1) = 0; }, 1, 4, "E-Expect CSNO positive for read"},
        {[] { k::igtp(1) = "xx"; }, 1, 4, "E-Unexpected ACTP: xx"},
        {[] { k::rdfln(1) = 7; }, 1, 4, "E-Model table entry out of range \\(file\\) for statement 1"},
        {[] {}, 11, 4, "E-Statement number out of range: 11"},
    };
    build_storage();
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        VT_EXPECT_STOP(
            {
                choose(false);
                qrinc1::echo1 = true;
                r.arrange();
                k::doig(1) = k::doig(5) = 'y';
                k::csiufm(R3) = 'y';
                kxdorwd(r.igno, err);
            },
            r.code, r.text);
    }
}

TEST_F(DataActions, ExtraStatements) {
    std::string lsactp = "zz";
    std::int32_t lsacno = 42;
    choose(false);
    k::igtp(5) = "ds";
    k::doig(5) = 'n';
    extra("ds", 5, lsactp, lsacno);
    EXPECT_EQ(lsactp, "??");
    EXPECT_EQ(lsacno, 42);
    VT_EXPECT_STOP(extra("rd", 1, lsactp, lsacno, true), 4, "E-Cannot work when LOWMEM is true");
    VT_EXPECT_STOP(extra("xy", 1, lsactp, lsacno), 4, "E-Unexpected ACTP: xy");
    VT_EXPECT_STOP(extra("tr", 1, lsactp, lsacno), 4, "E-Expect transfer here");
    // A SUBSET statement whose small set is of no known kind.
    k::igtp(2) = "ss";
    k::igtbn(2) = 2;
    k::sstp.set_rows(k::mmnss, 'n');
    k::sttp(SMALL) = 'x';
    VT_EXPECT_STOP(extra("ss", 2, lsactp, lsacno), 4, "E-Unexpected SETTP: x");
}

// The same run with the statements called by the sequencer and as extra statements.
class DataRun : public DataActions, public ::testing::WithParamInterface<bool> {};

TEST_P(DataRun, PreliminaryPassAndFirstPassWriteTheExpectedFile) {
    const bool as_extra = GetParam();
    const auto empty_out = bytes_of(out);
    vt_output::terminal_capture cap;
    qrinc1::echo1 = true;
    pass(true, as_extra);
    end_pass();
    // The preliminary pass reads the mapping, and with it the other READ of its file; nothing is
    // calculated or written.
    EXPECT_EQ(formulas, 0);
    EXPECT_TRUE(store().allocated[I2 - 1]);
    EXPECT_FALSE(store().allocated[SCAL - 1]);
    EXPECT_EQ(store().i[I2 - 1][5], 2005);
    EXPECT_EQ(store().r[R3 - 1], r3_read);
    EXPECT_EQ(bytes_of(out), empty_out);
    EXPECT_EQ(echo_lines(cap.text()), (std::vector<std::string>{" Reading R3(S,SECTOR,TIME)", " Reading I2(S,SECTOR)"}));

    cap.clear();
    pass(false, as_extra);
    EXPECT_EQ(k::afs(1, 1), 'k');  // file 1 was switched for file 2 on the read unit
    EXPECT_EQ(k::afs(2, 1), 'r');
    EXPECT_EQ(k::afs(3, 1), 'w');
    end_pass();
    EXPECT_EQ(formulas, 1);
    // Computed first: expected_r3 rebuilds the store, which a reference taken into it beforehand
    // would outlive (the order of a call's arguments is the compiler's).
    const std::vector<float> r3_expected = expected_r3();
    EXPECT_EQ(store().r[R3 - 1], r3_expected);
    EXPECT_GT(bytes_of(out).size(), empty_out.size());
    EXPECT_EQ(bytes_of(out), expected_bytes());
    EXPECT_EQ(k::rdtxor(1), ' ');
    EXPECT_EQ(echo_lines(cap.text()), (std::vector<std::string>{" Reading R3(S,SECTOR,TIME)", " Reading I2(S,SECTOR)",
                                                                 " Reading SCAL", " Writing R3(S,SECTOR,TIME)"}));
}

INSTANTIATE_TEST_SUITE_P(Calls, DataRun, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "AsExtra" : "AsData"; });

}  // namespace
