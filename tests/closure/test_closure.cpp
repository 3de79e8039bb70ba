// The closure side of a data run: the Command file copied into a header, the state the main
// program resets, the end-of-run summaries of a run without backsolved variables and the
// convergence warnings' records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "closure/end_of_run.hpp"
#include "closure/run_state.hpp"
#include "closure/vtdt4b.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "support/death_helpers.hpp"
#include "support/scratch_dir.hpp"

namespace {

// Before each test the fixture writes a four-line run.cmf. A copying test opens it on in_unit,
// lets vtdt4b copy it to the file on out_unit, then reads the copy back and compares it with
// lines.
class Closure : public ::testing::Test {
protected:
    static constexpr std::int32_t in_unit = 951, out_unit = 952;
    std::filesystem::path dir;
    std::string msg;
    // The second line is empty and the third, with 39 characters, is the longest. A copy must keep
    // the empty line as an entry of its own and be wide enough for the third.
    const std::vector<std::string> lines{"! the command file", "", "file  input = in.har;   ! a longer line", "x"};

    void SetUp() override {
        dir = vt_test::scratch_dir("ds2_closure_");
        std::filesystem::create_directories(dir);
        std::ofstream f(dir / "run.cmf");
        for (const std::string& l : lines) f << l << "\n";
    }
    // Both units are closed before the directory goes, since some systems refuse to delete an open
    // file. Tests that open neither unit pass through here too, so the results of the closes are
    // not checked.
    void TearDown() override {
        vtio::close_unit(in_unit, false, msg);
        vtio::close_unit(out_unit, false, msg);
        std::filesystem::remove_all(dir);
    }
    // A failed ASSERT in here returns from this helper only; the test body would still go on to
    // its next statement.
    void open_in() {
        vtio::OpenOptions o;
        o.status = "old";
        ASSERT_EQ(vtio::open_unit(in_unit, (dir / "run.cmf").string(), o, msg), 0) << msg;
    }
    // The access has to suit the layout written: stream for the header array file, sequential for
    // the tagged file whose records are read back one after another.
    void open_out(vtio::Access access) {
        vtio::OpenOptions o;
        o.status = "replace";
        o.access = access;
        o.form = vtio::Form::unformatted;
        ASSERT_EQ(vtio::open_unit(out_unit, (dir / "out").string(), o, msg), 0) << msg;
    }
};

TEST_F(Closure, CommandFileIntoAHeaderArrayHeader) {
    open_in();
    open_out(vtio::Access::stream);
    // The index goes with the unit number, so it is made once the unit is open and removed at the
    // end, lest it be left for a later test that opens the same number.
    har_files::ensure_har_file_index(out_unit);
    std::int32_t n = 0;
    bool copied = false;
    std::string errmes;
    vtbas1_variables::putcv_write_log_report = false;
    vtdt4b("ttoha", in_unit, out_unit, "CMDF", n, copied, errmes);
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(copied);
    vt::array1<std::string> back(10);
    std::int32_t nread = 0, chl = 0;
    std::string lname;
    getcvn(out_unit, "CMDF", back, 10, 1, nread, chl, lname, errmes);
    EXPECT_EQ(nread, 4);
    EXPECT_EQ(chl, static_cast<std::int32_t>(lines[2].size()));  // the longest line, not cut
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_EQ(back(i), lines[static_cast<std::size_t>(i - 1)]);
    har_files::remove_har_file_index(out_unit);
}

TEST_F(Closure, CommandFileIntoATaggedSequentialFile) {
    open_in();
    open_out(vtio::Access::sequential);
    std::int32_t n = 0;
    bool copied = false;
    std::string errmes;
    vtdt4b("tto4b", in_unit, out_unit, "CMDF", n, copied, errmes);
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(copied);
    // After the copy the unit stands behind the records just written, so the search for CMDF has
    // to start from the beginning again.
    ASSERT_EQ(vtio::rewind_unit(out_unit, msg), 0);
    std::string tempch = "    ";
    bool found = false;
    psfils(out_unit, "CMDF", tempch, found, errmes);
    ASSERT_TRUE(found);
    std::string desc;
    ASSERT_EQ(counted_records::read_any_record(out_unit, desc, msg), 0);
    EXPECT_EQ(desc.substr(4, 6), "1CFULL");
    vt::array1<std::string> back(10);
    std::int32_t total = 0;
    std::string tfilpb = "    ";
    // The lines follow the description record, so this call must come after that read. It is given
    // the width 39 of the longest line; total goes in as 0 and comes back as 4.
    r1c1bd(out_unit, 10, "MMCMF", back, static_cast<std::int32_t>(lines[2].size()), 1, total, "    ", tfilpb, errmes);
    EXPECT_EQ(total, 4);
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_EQ(back(i), lines[static_cast<std::size_t>(i - 1)]);
}

// Each item is first given a value other than its reset one, so an item that reset() passes over
// fails its check.
TEST_F(Closure, RunStateAndSummariesOfADataRun) {
    shsolcheck1::shsolcheckfatalerror = true;
    shsolcheck2::shsolcheckmess[2] = "x";
    orsng::lhsmodified = true;
    kxlowacc::programaccuracytoolow = true;
    cplog9::cpstatechprevstep = true;
    cpch2::cpapproxassubtot = "f";
    cplog1::cpdoac = true;
    closure_state::reset();
    EXPECT_FALSE(shsolcheck1::shsolcheckfatalerror);
    EXPECT_EQ(shsolcheck2::shsolcheckmess[2], "");
    EXPECT_FALSE(orsng::lhsmodified);
    EXPECT_FALSE(kxlowacc::programaccuracytoolow);
    EXPECT_FALSE(cplog9::cpstatechprevstep);
    EXPECT_EQ(cpch2::cpapproxassubtot, "");
    EXPECT_FALSE(cplog1::cpdoac);

    vt_output::terminal_capture cap;
    std::string errmes;
    // These arrays stay without elements and the counts passed are 0: both summaries have to
    // return without touching an element and without writing a line.
    vt::array1<std::string> names;
    vt::array1<std::int32_t> ints;
    vt::array1<float> reals;
    vt::array1<char> kinds;
    kxwmve(0, names, ints, 0, 0, reals, reals, reals, reals, ints, kinds, errmes);
    kxface("veryend", " ", 0, false, 1, 1, 0, ints, ints, errmes);
    EXPECT_EQ(cap.text(), "");
}

// The convergence warnings of a run whose backsolved components all converged: nothing at all.
// Change records shorter than the components they are to hold are the caller's fault: the run
// stops rather than read past them.
TEST_F(Closure, ConvergenceWarningsOnlyForMarkedComponentsWithinTheirRecords) {
    const vt::array1<std::string> names{"x", "t"};
    // Braces list the elements 3 and 1, while sint in parentheses is four elements of value 1. The
    // sum 3 + 1 = 4 is the length the records and both counts given to kxwmve have to reach.
    const vt::array1<std::int32_t> ncomp{3, 1}, sint(4, 1);
    const vt::array1<float> reals(4, 0.5f);
    const vt::array1<char> none(4, ' ');
    std::string errmes;
    {
        vt_output::terminal_capture cap;
        kxwmve(2, names, ncomp, 4, 4, reals, reals, reals, reals, sint, none, errmes);
        EXPECT_EQ(cap.text(), "");
    }
    // Three elements for four components, while both counts passed still say 4: only the array's
    // own size shows the shortage.
    const vt::array1<float> short_reals(3, 0.5f);
    VT_EXPECT_STOP(kxwmve(2, names, ncomp, 4, 4, reals, short_reals, reals, reals, sint, none, errmes), 4,
                   "E-Change records shorter than the backsolved components");
    // Here the arrays are long enough, but the first count says 3, which is less than the 4
    // components.
    VT_EXPECT_STOP(kxwmve(2, names, ncomp, 3, 4, reals, reals, reals, reals, sint, none, errmes), 4,
                   "E-Change records shorter than the backsolved components");
    // Components beyond the records: the variables hold 5 components, the records 4.
    const vt::array1<std::int32_t> more{4, 1};
    VT_EXPECT_STOP(kxwmve(2, names, more, 4, 4, reals, reals, reals, reals, sint, none, errmes), 4,
                   "E-Change records shorter than the backsolved components");
}

}  // namespace
