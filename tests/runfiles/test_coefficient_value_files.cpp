// The coefficient-value files: the CVL file of a data-only run read back header by header, the
// SLC flags, the temporary UDC file, and the refusals.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "cmdfile/cplog.hpp"
#include "datastatements/coef_reader.hpp"
#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "files/open_files.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "platform/record_io.hpp"
#include "datastatements/value_writer.hpp"
#include "runfiles/average_values.hpp"
#include "runfiles/coefficient_value_files.hpp"
#include "runfiles/coefficient_work_files.hpp"
#include "files/kxdebg.hpp"
#include "platform/kernel.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runfiles/kxun1.hpp"
#include "tests/runfiles/cvl_fixture.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/datastatements/golden_hex.hpp"

namespace {

using namespace ds_test;

// STR becomes an integer coefficient of one argument (SECTOR) held here.
std::vector<std::int32_t> one_arg_values{7, -8, 9};

// Drives kxwacv on the small model and checks the result by reopening the file it wrote. The
// shared state is kxslc1 (slcun is the unit, slcop and kpslc the open and keep flags), the
// kdkxcom1 columns and the values in store(); a test sets these, calls the writer, then looks at
// headers, values and terminal text. AverageValues and WorkFiles build on the same set-up.
class CoefficientValueFiles : public CvlModel {
protected:
    void SetUp() override {
        CvlModel::SetUp();
        kxslc1::reset();
        kxslc2::reset();
        cplog1::reset();
        kdkxcom1::cstp(STR) = 'i';
        kdkxcom1::cschlen(STR) = 0;
        kdkxcom1::cscalc(STR) = 'y';
        // The registered set is copied and just kxctp replaced, so the model's other callbacks
        // stay in force.
        program_callbacks::callbacks cb = program_callbacks::registered();
        cb.kxctp = [](std::int32_t cs, tpcsvcrpointers& r, tpcsvcdpointers& d, tpcsvcipointers& i, tpcscpointers& c,
                      std::string& e) {
            // The model's own callback runs first and answers for the other coefficients. For STR
            // its character pointers are then cleared and an integer view of three values is put
            // in their place, matching the type 'i' set above. The lambda captures nothing, which
            // is why one_arg_values lives at namespace scope.
            test_kxctp(cs, r, d, i, c, e);
            if (cs != STR) return;
            kxbas1::kxinitcp(c, e);
            point_view(i.pivalues(1), one_arg_values.data(), {3});
        };
        program_callbacks::register_callbacks(cb);
        // A test may overwrite these values (the read-back test zeroes them), so they are set
        // again for each test.
        one_arg_values = {7, -8, 9};
        name = (dir / "run.cvl").string();
    }
    void TearDown() override {
        std::string msg;
        // A test that stops early can leave the file open. It is closed before the reset, while
        // slcun still tells which unit it is.
        if (kxslc1::slcun != 0 && vtio::is_open(kxslc1::slcun)) vtio::close_unit(kxslc1::slcun, false, msg);
        kxslc1::reset();
        CvlModel::TearDown();
    }
    // The CVL file as the file settings leave it: open on slcun with its creation information.
    void open_cvl() {
        vtuni2("new", kxslc1::slcun, "CVLUN ", e);
        bool ok = false;
        opflpn(kxslc1::slcun, name, "new", "header", ok, e);
        ASSERT_TRUE(ok);
        wrcref(kxslc1::slcun, "test program", "header", e);
    }
    // Opens a finished file for reading on a new unit, which the caller closes. The check is
    // EXPECT_TRUE because the ASSERT macros of GoogleTest return without a value and cannot be
    // used in a function that returns one.
    std::int32_t reopen(const std::string& file) {
        std::int32_t u = 0;
        vtuni2("new", u, "TSTRD ", e);
        bool ok = false;
        opflpn(u, file, "old", "header", ok, e);
        EXPECT_TRUE(ok);
        return u;
    }
    // The header names of the file in file order, trailing blanks trimmed. The list has room for
    // 200 names, which the tests stay far below: the full CVL file has 32 group headers and five
    // value headers besides its creation information.
    static std::vector<std::string> headers(std::int32_t u) {
        std::string e;
        vt::array1<std::string> heads(200);
        std::int32_t n = 0;
        lsthd2(u, false, true, 200, "MMHEAD", heads, vtbas2::ha_name_width, n, e);
        std::vector<std::string> got;
        for (std::int32_t k = 1; k <= n; ++k) got.emplace_back(vt::trim_right(heads(k)));
        return got;
    }
    // Picks the headers that hold coefficient values: four digits for the coefficient's number, as
    // in "0001", or 'U' and three digits for an updated value, as in "U001". No group header
    // starts with a digit or 'U', so the first character is enough.
    static std::vector<std::string> value_headers(std::int32_t u) {
        std::vector<std::string> v;
        for (const std::string& h : headers(u))
            if (!h.empty() && ((h[0] >= '0' && h[0] <= '9') || h[0] == 'U')) v.push_back(h);
        return v;
    }
    // A table of n scalar real coefficients, none computed, none allocated.
    static void many_coefficients(std::int32_t n) {
        using namespace kdkxcom1;
        // Only the coefficient columns listed here are resized. csow is not among them, so a
        // caller sets its rows for the new count before calling a writer.
        numcs = mmncs = n;
        for (auto* c : {&csnam, &cslb}) c->set_rows(n);
        for (auto* c : {&csnind, &csmpdm, &csmpcd}) c->set_rows(n, 0);
        cstp.set_rows(n, 'r');
        for (auto* c : {&cspostsim, &cscalc, &csnud, &csiufm}) c->set_rows(n, 'n');
        csisallocated.set_rows(n, false);
    }
    // The arguments of a whole CVL file written in one first pass. Tests that want an SLC file
    // clear wrcvl and set kxslc1::slcop, then change stssact and fstpas from pass to pass.
    static kxwacv_args cvl_call() {
        kxwacv_args a;
        a.acttp = "slc";
        a.stssact = "all";
        a.fstpas = true;
        a.wrcvl = true;
        a.echo1 = true;
        return a;
    }
    std::string e, name;
    // The text adds up over a test, so one search after several calls sees the messages of all of
    // them.
    vt_output::terminal_capture out;
};

// Header numbers follow the coefficient's place in the table: R3 is "0001", I2 "0002", I3 "0003",
// SCAL "0005" and STR "0006". The gaps in the list of value headers are therefore the coefficients
// left out, not an error in numbering.
TEST_F(CoefficientValueFiles, CvlFileOfADataRunReadsBackHeaderByHeader) {
    using namespace kdkxcom1;
    open_cvl();
    // Not written: a coefficient not allocated, and a post-simulation coefficient on the first pass.
    cscalc(R9) = cscalc(RU) = 'y';
    csisallocated(R9) = false;
    cspostsim(RU) = 'y';
    kxwacv(cvl_call(), e);

    // A CVL file is finished by the one call, so both flags are false and the file can be reopened
    // at once.
    EXPECT_FALSE(kxslc1::slcop);
    EXPECT_FALSE(kxslc1::kpslc);
    EXPECT_NE(out.text().find("CVL (Coefficient Values) file [for Nomraspex] is"), std::string::npos) << out.text();
    EXPECT_NE(out.text().find("(Writing the Coefficient Values (CVL) file.)"), std::string::npos);
    EXPECT_NE(out.text().find("run.cvl"), std::string::npos);

    const std::int32_t u = reopen(name);
    const std::vector<std::string> all = headers(u);
    const std::vector<std::string> groups{"VRNO", "SZUB", "SSZ",  "SIST", "STNM", "STTP", "STIM", "ELST", "STLB",
                                          "ELAD", "STEL", "LSTL", "SSMP", "SSIO", "SSMS", "SSLS", "SSBS", "STPS",
                                          "SSPS", "RDTX", "RDLN", "LCNH", "CSNM", "CSNI", "CSSN", "CSLB", "CSTP",
                                          "CSMD", "CSMC", "CSPS", "IGPS", "CSCL"};
    // The creation information written by open_cvl comes before "VRNO", so the comparison starts
    // there. From that point on the order of the headers counts as well as their presence.
    const auto first = std::find(all.begin(), all.end(), "VRNO");
    ASSERT_NE(first, all.end());
    std::vector<std::string> tail(first, all.end());
    std::vector<std::string> want = groups;
    for (const char* h : {"0001", "0002", "0003", "0005", "0006"}) want.emplace_back(h);
    EXPECT_EQ(tail, want);

    std::string lname;
    vt::array1<std::int32_t> iv(4, 0);
    getimc(u, "LCNH", iv, 1, 1, 1, 1, lname, e);
    // The first value of LCNH is the size of the whole coefficient table, not the number of
    // coefficients that have a value header.
    EXPECT_EQ(iv(1), num_cs);
    vt_header_interface::get_header_info(u, "0001", std::nullopt, &lname);
    EXPECT_EQ(std::string(vt::trim_right(lname)), "R3 label R3");

    // Integers of up to two arguments go out as integers, of three as reals.
    struct kind_row {
        const char* hd;
        char type;
    };
    for (const kind_row& r : {kind_row{"0006", 'i'}, kind_row{"0002", 'i'}, kind_row{"0003", 'r'}}) {
        char t = ' ';
        vt_header_interface::get_header_info(u, r.hd, std::nullopt, nullptr, nullptr, nullptr, &t);
        EXPECT_EQ(t, r.type) << r.hd;
    }

    // The values come back through the reader of coefficient values.
    const storage before = store();
    for (auto& v : store().r) std::fill(v.begin(), v.end(), 0.0f);
    for (auto& v : store().i) std::fill(v.begin(), v.end(), 0);
    one_arg_values.assign(3, 0);
    std::string txoo;
    struct read_row {
        std::int32_t cs;
        const char* hd;
        std::vector<std::int32_t> sets;
    };
    for (const read_row& r : {read_row{R3, "0001", {S, SECTOR, TIME}}, read_row{I2, "0002", {S, SECTOR}},
                              read_row{I3, "0003", {S, SECTOR, TIME}}, read_row{SCAL, "0005", {}},
                              read_row{STR, "0006", {SECTOR}}}) {
        const std::vector<std::int32_t> elts(r.sets.size(), 0);
        kxrdpcu(u, 'h', r.hd, "cs", r.cs, r.sets, elts, false, "ffff", false, txoo, e);
    }
    EXPECT_EQ(store().r[R3 - 1], before.r[R3 - 1]);
    EXPECT_EQ(store().r[SCAL - 1], before.r[SCAL - 1]);
    EXPECT_EQ(store().i[I2 - 1], before.i[I2 - 1]);
    // I3 went out as reals, having three arguments, so this equality also shows that the reader
    // turns them back into the same integers.
    EXPECT_EQ(store().i[I3 - 1], before.i[I3 - 1]);
    EXPECT_EQ(one_arg_values, (std::vector<std::int32_t>{7, -8, 9}));
    clseq(u, "keep", e);
}

// open_cvl is not called: with neither slcop nor wrcvl set, kxwacv has to return before it touches
// a unit. The "on" set through vtseha must still be there afterwards, and nothing may reach the
// terminal.
TEST_F(CoefficientValueFiles, NoSlcAndNoCvlWritesNothing) {
    vtseha("on", e);
    kxwacv_args a = cvl_call();
    a.wrcvl = false;
    kxwacv(a, e);
    std::string eha;
    vteha(eha, e);
    EXPECT_EQ(std::string(vt::trim_right(eha)), "on");
    EXPECT_EQ(out.text(), "");
}

// With no post-simulation pass announced in psimmod1, the first pass settles that the file is
// kept, so kpslc becomes true. Unlike a CVL file it stays open, and the test has to close it
// itself.
TEST_F(CoefficientValueFiles, SlcFileKeptOpenAfterTheFirstPassWithoutPostSimulation) {
    open_cvl();
    kxslc1::slcop = true;
    kxwacv_args a = cvl_call();
    a.wrcvl = false;
    kxwacv(a, e);
    EXPECT_TRUE(kxslc1::slcop);
    EXPECT_TRUE(kxslc1::kpslc);
    EXPECT_NE(out.text().find("(Writing the Solution Coefficients (SLC) file.)"), std::string::npos);
    // The search heeds case, so the file name run.cvl in the text would not count as a match.
    EXPECT_EQ(out.text().find("CVL"), std::string::npos);
    clnwhf(kxslc1::slcun, "keep", e);
}

// Three calls to kxwacv on one open file. The dopostsimpass flags announce the passes to come and
// stay set throughout, while postsimpass1 and postsimpass3 name the pass being written and are
// switched between the calls. slcop stays true until the last call, and only then does kpslc
// become true.
TEST_F(CoefficientValueFiles, SlcFileGrowsOverThePostSimulationPasses) {
    // A post-simulation coefficient: written on pass 3 only.
    kdkxcom1::cscalc(R9) = 'y';
    kdkxcom1::cspostsim(R9) = 'y';
    open_cvl();
    kxslc1::slcop = true;
    psimmod1::dopostsimpass1 = psimmod1::dopostsimpass3 = true;
    // First pass: version, directory and values; the sets come at the end.
    kxwacv_args a = cvl_call();
    a.wrcvl = false;
    a.stssact = "notstss";
    kxwacv(a, e);
    EXPECT_TRUE(kxslc1::slcop);
    // The same first pass sets kpslc in the test above. Here it has to wait, since later passes
    // are still announced.
    EXPECT_FALSE(kxslc1::kpslc);
    // Post-simulation pass 1 followed by pass 3: updated values under letter headers.
    psimmod1::postsimpass1 = true;
    a.fstpas = false;
    a.stssact = "none";
    kxwacv(a, e);
    EXPECT_TRUE(kxslc1::slcop);
    // Pass 3: the set headers and the post-simulation coefficients, then the file is kept.
    psimmod1::postsimpass1 = false;
    psimmod1::postsimpass3 = true;
    a.stssact = "juststss";
    kxwacv(a, e);
    EXPECT_FALSE(kxslc1::slcop);
    EXPECT_TRUE(kxslc1::kpslc);
    EXPECT_NE(out.text().find("(Completing the Solution Coefficients (SLC) file.)"), std::string::npos);
    // CoefficientValueFiles and CvlModel do not reset psimmod1, so a test that sets its flags
    // clears them again.
    psimmod1::reset();

    // "0007" stands behind the "U" headers because R9 is a post-simulation coefficient and was not
    // written until pass 3. It keeps its plain number, having no earlier value to update.
    const std::int32_t u = reopen(name);
    EXPECT_EQ(value_headers(u), (std::vector<std::string>{"0001", "0002", "0003", "0005", "0006", "U001", "U002",
                                                          "U003", "U005", "U006", "0007"}));
    std::string lname;
    vt_header_interface::get_header_info(u, "0007", std::nullopt, &lname);
    // The two marks sit in different places: "[Postsim]" between name and label, "[Updated]"
    // before the name.
    EXPECT_EQ(std::string(vt::trim_right(lname)), "R9 [Postsim] label R9");
    vt_header_interface::get_header_info(u, "U002", std::nullopt, &lname);
    EXPECT_EQ(std::string(vt::trim_right(lname)), "[Updated] I2 label I2");
    const std::vector<std::string> all = headers(u);
    // Three passes wrote to the file, so a count of one shows that later passes do not repeat the
    // version, set or directory headers.
    for (const char* h : {"VRNO", "SZUB", "CSNM"}) EXPECT_EQ(std::count(all.begin(), all.end(), h), 1) << h;
    // The sets came with the last call ("juststss"), so they follow the directory. In a file
    // written in one pass SZUB comes before CSNM.
    EXPECT_LT(std::find(all.begin(), all.end(), "CSNM"), std::find(all.begin(), all.end(), "SZUB"));
    clseq(u, "keep", e);
}

// Only pass 1 is announced and no pass 3, so the call that writes the sets is also the last one:
// it closes the file and marks it as kept. Having skipped the first pass, the file holds set
// headers such as SSPS but neither VRNO nor values.
TEST_F(CoefficientValueFiles, JustTheSetsOnPassOneClosesTheSlcFile) {
    open_cvl();
    kxslc1::slcop = true;
    psimmod1::postsimpass1 = psimmod1::dopostsimpass1 = true;
    kxwacv_args a = cvl_call();
    a.wrcvl = false;
    a.fstpas = false;
    a.stssact = "juststss";
    kxwacv(a, e);
    EXPECT_FALSE(kxslc1::slcop);
    EXPECT_TRUE(kxslc1::kpslc);
    psimmod1::reset();
    const std::int32_t u = reopen(name);
    EXPECT_TRUE(value_headers(u).empty());
    const std::vector<std::string> all = headers(u);
    EXPECT_NE(std::find(all.begin(), all.end(), "SSPS"), all.end());
    EXPECT_EQ(std::find(all.begin(), all.end(), "VRNO"), all.end());
    clseq(u, "keep", e);
}

// No file is opened beforehand: kxwacv makes the temporary file itself, beside the one named in
// udcfil. With kmstsl at 2, sim.UDC gives sim.uc6.
TEST_F(CoefficientValueFiles, TemporaryUdcFileHoldsTheValuesOnly) {
    kxwacv_args a;
    a.acttp = "udctmp";
    a.stssact = "all";
    a.udcfil = (dir / "sim.UDC").string();
    a.kmstsl = 2;
    a.numucs = num_cs;
    kxwacv(a, e);
    EXPECT_NE(out.text().find("(Writing Coefficient values to temporary UDC file.)"), std::string::npos);
    const std::string tmp = (dir / "sim.uc6").string();
    ASSERT_TRUE(std::filesystem::exists(tmp));
    const std::int32_t u = reopen(tmp);
    EXPECT_EQ(value_headers(u), (std::vector<std::string>{"0001", "0002", "0003", "0005", "0006"}));
    const std::vector<std::string> all = headers(u);
    EXPECT_EQ(std::find(all.begin(), all.end(), "VRNO"), all.end());
    clseq(u, "keep", e);
}

// Exit code 1 goes with a file that cannot be opened, and code 4 with arguments or tables that do
// not fit together. A case changes either the call's arguments or, for csow, the coefficient table
// itself.
TEST_F(CoefficientValueFiles, Refusals) {
    struct stop_case {
        const char* what;
        std::function<void(kxwacv_args&)> change;
        int code;
        const char* text;
    };
    const std::vector<stop_case> cases{
        {"stssact", [](kxwacv_args& a) { a.stssact = "some"; }, 4, "E-Unexpected STSSACT:some"},
        {"acttp", [](kxwacv_args& a) { a.acttp = "xyz"; }, 4, "E-Unexpected ACTTP: xyz"},
        {"csow", [](kxwacv_args&) { kdkxcom1::csow(I2) = true; }, 4, "E-CSCALC,CSOW mismatch"},
        {"temporary file",
         [this](kxwacv_args& a) {
             a.acttp = "udctmp";
             a.udcfil = (dir / "no-such-dir" / "x.udc").string();
         },
         1, "E-Could not open temporary UDC file"},
        {"numucs",
         [](kxwacv_args& a) {
             a.acttp = "udc";
             a.numucs = num_cs + 1;
         },
         4, "E-Unexpected NUMUCS"},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        // File, arguments and change are all made inside the statement under test, so a case
        // starts from a fresh cvl_call().
        VT_EXPECT_STOP(
            {
                open_cvl();
                kxwacv_args a = cvl_call();
                c.change(a);
                kxwacv(a, e);
            },
            c.code, c.text);
    }
}

// A header name has four characters, so 9999 is the highest number that fits. Coefficient 10000 is
// the only one marked as calculated and allocated, which makes it alone the reason for the stop.
TEST_F(CoefficientValueFiles, CoefficientBeyondFourDigitsIsRefusedBeforeWriting) {
    using namespace kdkxcom1;
    const std::int32_t n = 10000;
    many_coefficients(n);
    csow.set_rows(n, false);
    cscalc(n) = 'y';
    csisallocated(n) = true;
    open_cvl();
    kxwacv_args a = cvl_call();
    a.stssact = "none";
    VT_EXPECT_STOP(kxwacv(a, e), 4, "E-Not enough headers");
}

// The whole CVL file, byte for byte against a golden file (no creation information, so nothing
// in it depends on the day): the set headers, the directory and the value headers with their
// set and element information, one set's longest name filling the element store's width.
TEST_F(CoefficientValueFiles, CvlFileIsTheGoldenBytes) {
    using namespace kdkxcom1;
    // longstel was filled during SetUp and keeps the old name of this element, so after this line
    // the two name columns no longer agree for it. The golden bytes depend on that order.
    qrinc3::stel.set(stadd(SECTOR) + 2, "zzzzzzzzzzzz");
    vtuni2("new", kxslc1::slcun, "CVLUN ", e);
    bool ok = false;
    opflpn(kxslc1::slcun, name, "new", "header", ok, e);
    ASSERT_TRUE(ok);
    kxwacv(cvl_call(), e);
    expect_golden_bytes(name, "cvl_file.hex");
}

// ---- the AVC file ------------------------------------------------------------------------------

class AverageValues : public CoefficientValueFiles {
protected:
    // R3 and I2 under "0001" and "0002" as they are now.
    void write_values(const std::string& file) {
        // Takes the values from the store at the time of the call. A test can thus change the
        // store between two calls and get two files that differ.
        std::int32_t u = 0;
        vtuni2("new", u, "TSTWR ", e);
        bool ok = false;
        opflpn(u, file, "new", "header", ok, e);
        ASSERT_TRUE(ok);
        kxwcuvv("cs", R3, "har", u, "0001", "R3", false, false, e);
        kxwcuvv("cs", I2, "har", u, "0002", "I2", false, false, e);
        clnwhf(u, "keep", e);
        vtunit("end", u, e);
    }
    // The SLC and UDC files are passed by name and must have been written before kxwavc runs,
    // while the AVC file is opened here and passed as a unit. numucs is 2 for the two coefficients
    // that write_values puts out.
    kxwavc_args call() {
        kxwavc_args a;
        a.slcfil = (dir / "run.slc").string();
        a.udcfil = (dir / "run.udc").string();
        a.numucs = 2;
        vtuni2("new", a.avcun, "AVCUN ", e);
        bool ok = false;
        opflpn(a.avcun, (dir / "run.avc").string(), "new", "header", ok, e);
        EXPECT_TRUE(ok);
        return a;
    }
};

// Two files are written from the same store with a change in between, then averaged. r3 and i2 are
// references into the store, so the expected values are copied out before each change.
TEST_F(AverageValues, AveragesOfRealsInDoubleAndIntegersFromTheSlcFile) {
    std::vector<float>& r3 = store().r[R3 - 1];
    std::vector<std::int32_t>& i2 = store().i[I2 - 1];
    r3[0] = 2.0f;
    r3[1] = 3.4e38f;  // the sum overflows single precision, the average does not
    const std::vector<float> slc_r3 = r3;
    const std::vector<std::int32_t> slc_i2 = i2;
    write_values((dir / "run.slc").string());
    r3[0] = 3.0f;
    r3[1] = 3.4e38f;
    for (std::size_t k = 2; k < r3.size(); ++k) r3[k] += 1.0f;
    // The integers differ by 5 between the files. An average would show up as a shift from the SLC
    // values, so the later comparison with slc_i2 tells the two apart.
    for (auto& v : i2) v += 5;
    const std::vector<float> udc_r3 = r3;
    write_values((dir / "run.udc").string());
    kxwavc(call(), e);
    EXPECT_NE(out.text().find("(Writing Average values of all Coefficients to AVC file.)"), std::string::npos);

    std::fill(r3.begin(), r3.end(), 0.0f);
    std::fill(i2.begin(), i2.end(), 0);
    const std::int32_t u = reopen((dir / "run.avc").string());
    std::string txoo, lname;
    const std::vector<std::int32_t> sets3{S, SECTOR, TIME}, sets2{S, SECTOR}, none3(3, 0), none2(2, 0);
    kxrdpcu(u, 'h', "0001", "cs", R3, sets3, none3, false, "ffff", false, txoo, e);
    kxrdpcu(u, 'h', "0002", "cs", I2, sets2, none2, false, "ffff", false, txoo, e);
    // (2 + 3) / 2 is 2.5. For the next value the sum is 6.8e38, above the largest single-precision
    // number of about 3.4028e38, so an average formed in single precision would be infinite.
    EXPECT_EQ(r3[0], 2.5f);
    EXPECT_EQ(r3[1], 3.4e38f);
    // The expected value is worked out in double and rounded to single once, at the end, so the
    // comparison can be exact.
    for (std::size_t k = 2; k < r3.size(); ++k)
        EXPECT_EQ(r3[k], static_cast<float>((static_cast<double>(slc_r3[k]) + udc_r3[k]) * 0.5)) << k;
    EXPECT_EQ(i2, slc_i2);
    vt_header_interface::get_header_info(u, "0001", std::nullopt, &lname);
    EXPECT_EQ(std::string(vt::trim_right(lname)), "R3            (Average values)");
    clseq(u, "keep", e);
}

// The first case gives R3 a type other than the real and integer ones averaged above. The second
// names a UDC file that does not exist while the SLC file does, so the stop concerns the UDC file
// alone.
TEST_F(AverageValues, Refusals) {
    write_values((dir / "run.slc").string());
    write_values((dir / "run.udc").string());
    VT_EXPECT_STOP(
        {
            kdkxcom1::cstp(R3) = 's';
            kxwavc(call(), e);
        },
        4, "E-Unexpected CSTP: s");
    VT_EXPECT_STOP(
        {
            kxwavc_args a = call();
            a.udcfil = (dir / "none.udc").string();
            kxwavc(a, e);
        },
        1, "E-Unable to reopen UDC file");
}

// ---- the coefficient work files ----------------------------------------------------------------

std::vector<float> updated_r3;

// Drives kxrwcv, which writes and reads the work files by a letter: 'u' for the update file, 'b'
// for the interval file or an SLC file, 'U' for the UC file. R3, I2 and SCAL are marked as needed
// by the updates, and R3 alone has updated values, held in updated_r3.
class WorkFiles : public CoefficientValueFiles {
protected:
    void SetUp() override {
        CoefficientValueFiles::SetUp();
        vtkern::set_fast_pauses(true);  // a file that cannot be made is tried again without the waits
        using namespace kdkxcom1;
        csnud.set_rows(mmncs, 'n');
        for (std::int32_t c : {R3, I2, SCAL}) csnud(c) = 'y';
        // cscalc(SCAL) is still 'y', and that pair is one kxwacv refuses. The tests on this
        // fixture therefore call kxrwcv and not kxwacv.
        csow(SCAL) = true;  // not kept: never written or read
        updated_r3.assign(store().r[R3 - 1].size(), 0.0f);
        // Gives 100, 101, 102 and so on, so a value that lands in the wrong place shows.
        for (std::size_t k = 0; k < updated_r3.size(); ++k) updated_r3[k] = 100.0f + static_cast<float>(k);
        // The set copied here already holds the kxctp callback of the base fixture, so the base
        // SetUp has to come first.
        program_callbacks::callbacks cb = program_callbacks::registered();
        cb.kxutp = [](std::int32_t cs, tpcsvcrpointers& r, tpcsvcdpointers& d, std::string& e) {
            // Every view is cleared before R3 gets its own, so for the other coefficients the
            // callback leaves no updated values.
            kxbas1::kxinitspv3(r, e);
            kxbas1::kxinitdpv3(d, e);
            if (cs == R3) point_view(r.prvalues(3), updated_r3.data(), view_extents(R3));
        };
        program_callbacks::register_callbacks(cb);
    }
    // One test sets a debug switch, which must not carry over to the next test.
    void TearDown() override {
        kxdebg::reset();
        CoefficientValueFiles::TearDown();
    }
    // Only reserves a unit number. kxrwcv opens the update file on it by itself, whereas an
    // interval file has to be opened by the test first.
    std::int32_t new_unit() {
        std::int32_t u = 0;
        vtuni2("new", u, "TSTWK ", e);
        return u;
    }
    std::string file(const char* n) const { return (dir / n).string(); }
    // Tells whether the update file is open: kxrwcv sets it on a 'u' write and clears it on the
    // 'u' read. Work on an interval file leaves it alone.
    bool uwkop = false;
};

// A write followed by a read of the same file. The read restores the store, closes the unit and
// deletes the file, so the same unit number can serve for the second pair of calls.
TEST_F(WorkFiles, UpdateWorkFileCarriesValuesAndGoesAfterItsRead) {
    std::vector<float>& r3 = store().r[R3 - 1];
    std::vector<std::int32_t>& i2 = store().i[I2 - 1];
    const std::vector<float> r3_before = r3;
    const std::vector<std::int32_t> i2_before = i2;
    const std::int32_t u = new_unit();
    kxrwcv('w', 'u', u, file("run.uwk"), 1, 1, uwkop, true, e);
    // SCAL is needed but has csow set, and I3 and STR are not needed, so R3 and I2 remain. The
    // headers are listed while the file is still open from the write.
    EXPECT_TRUE(uwkop);
    // Only the coefficients the updates need and that are kept.
    EXPECT_EQ(value_headers(u), (std::vector<std::string>{"0001", "0002"}));
    std::string lname;
    vt_header_interface::get_header_info(u, "0001", std::nullopt, &lname);
    EXPECT_EQ(std::string(vt::trim_right(lname)), "R3");
    // Overwritten so that only a real read can bring the old values back.
    for (auto& v : r3) v = -1.0f;
    for (auto& v : i2) v = -1;
    kxrwcv('r', 'u', u, file("run.uwk"), 1, 1, uwkop, true, e);
    EXPECT_EQ(r3, r3_before);
    EXPECT_EQ(i2, i2_before);
    EXPECT_FALSE(uwkop);
    EXPECT_FALSE(std::filesystem::exists(file("run.uwk")));
    const std::string t = out.text();
    EXPECT_NE(t.find("(Writing the Update Work file.)"), std::string::npos) << t;
    EXPECT_NE(t.find("(Reading the Update Work file.)"), std::string::npos) << t;

    // Debug switch 124 keeps it.
    kxdebg::debg(124) = 1;
    kxrwcv('w', 'u', u, file("kept.uwk"), 1, 1, uwkop, true, e);
    kxrwcv('r', 'u', u, file("kept.uwk"), 1, 1, uwkop, true, e);
    EXPECT_TRUE(std::filesystem::exists(file("kept.uwk")));
}

TEST_F(WorkFiles, IntervalWorkFileIsMadeAgainAndTakesSetMappings) {
    // I3 has csnud 'n', so the mapping mark is the one reason for "0003" to appear in the file.
    kdkxcom1::csmpdm(I3) = 1;  // a set mapping is carried although the updates do not need it
    const std::int32_t u = new_unit();
    bool ok = false;
    opflpn(u, file("run.iwk"), "new", "header", ok, e);
    ASSERT_TRUE(ok);
    kxwcuvv("cs", I2, "har", u, "OLD1", "old", false, false, e);
    std::vector<float>& r3 = store().r[R3 - 1];
    const std::vector<float> r3_start = r3;
    kxrwcv('w', 'b', u, file("run.iwk"), 2, 1, uwkop, true, e);
    EXPECT_EQ(value_headers(u), (std::vector<std::string>{"0001", "0002", "0003"}));
    EXPECT_FALSE(uwkop);
    for (auto& v : r3) v += 1.0f;
    kxrwcv('r', 'b', u, file("run.iwk"), 2, 1, uwkop, true, e);
    EXPECT_EQ(r3, r3_start);
    kxrwcv('r', 'b', u, file("run.iwk"), 3, 1, uwkop, true, e);  // read again: rewound
    EXPECT_EQ(r3, r3_start);
    EXPECT_NE(out.text().find("(Writing the Interval Work file.)"), std::string::npos);
    EXPECT_NE(out.text().find("(Reading the Interval Work file.)"), std::string::npos);
    // Reading an interval file neither closes nor deletes it, so that is left to the test.
    clnwhf(u, "keep", e);
}

// Unit 0 is passed, as kxrwcv makes this file itself. The name comes from cmdfil and the two
// numbers: run.cmf with 12 and 2 gives run-12-2.uc6.
TEST_F(WorkFiles, UcFileHoldsUpdatedValuesOfCoefficientsCopiedInLater) {
    vtbas1_variables::cmdfil = file("run.cmf");
    kdkxcom1::csiufm(R3) = 'y';
    kxrwcv('w', 'U', 0, "", 12, 2, uwkop, false, e);
    const std::string uc = file("run-12-2.uc6");
    ASSERT_TRUE(std::filesystem::exists(uc));
    const std::int32_t u = reopen(uc);
    // Of the coefficients, only R3 has csiufm set to 'y', so it alone is written.
    EXPECT_EQ(value_headers(u), (std::vector<std::string>{"0001"}));
    std::vector<float>& r3 = store().r[R3 - 1];
    const std::vector<std::int32_t> sets{S, SECTOR, TIME}, none(3, 0);
    std::string txoo;
    kxrdpcu(u, 'h', "0001", "cs", R3, sets, none, false, "nnnn", false, txoo, e);
    // The store's own values were never changed to 100 and up, so a match shows that the write
    // went through kxutp and not through the current values.
    EXPECT_EQ(r3, updated_r3);
    clseq(u, "keep", e);
    EXPECT_NE(out.text().find("(Writing the UC5/6/7 file.)"), std::string::npos);
}

TEST_F(WorkFiles, PreSimulationValuesFromAnOldSlcFile) {
    using namespace kdkxcom1;
    // An SLC file of an earlier run: R3 has values there, I2 none ('n').
    const std::int32_t w = new_unit();
    bool ok = false;
    opflpn(w, file("old.slc"), "new", "header", ok, e);
    ASSERT_TRUE(ok);
    // The arrays have one row because the fixture sets numrd to 1. Their contents differ from the
    // fixture's 'r' and "read one", so the checks below can tell that they were replaced.
    vt::array1<std::string> rdtx(1, "x"), rdln(1, "read line of the old run"), cscl(numcs, "n");
    cscl(R3) = "y";
    putcv(w, "RDTX", rdtx, 1, 1, 1, 1, "RDTXOR", e);
    putcv(w, "RDLN", rdln, 1, 1, 1, 70, "RDLNM", e);
    putcv(w, "CSCL", cscl, numcs, 1, numcs, 1, "CSCALC", e);
    kxwcuvv("cs", R3, "har", w, "0001", "R3", false, false, e);
    clnwhf(w, "keep", e);
    std::vector<float>& r3 = store().r[R3 - 1];
    const std::vector<float> r3_old = r3;
    for (auto& v : r3) v = 0.0f;
    const std::int32_t u = reopen(file("old.slc"));
    // The unit is not kxslc1::slcun, and the message speaks of the old SLC file. The next test
    // passes slcun itself and gets the message for the current one.
    kxrwcv('r', 'b', u, file("old.slc"), 1, 1, uwkop, false, e);
    EXPECT_EQ(r3, r3_old);
    EXPECT_EQ(rdtxor(1), 'x');
    EXPECT_EQ(std::string(vt::trim_right(rdlnm(1))), "read line of the old run");
    // The fixture had 'y' here; the CSCL column of the file replaces it, so a coefficient without
    // values in the old run is no longer taken as calculated.
    EXPECT_EQ(cscalc(I2), 'n');
    EXPECT_NE(out.text().find("(Reading pre-sim values from the old SLC file.)"), std::string::npos);
    clseq(u, "keep", e);
}

// The file is read in the middle of being written, on the unit its writer holds. The read
// therefore has to leave the unit open and placed behind the last header.
TEST_F(WorkFiles, CurrentSlcFileIsReadThenLeftAtItsEndForItsWriter) {
    using namespace kdkxcom1;
    open_cvl();
    const std::int32_t u = kxslc1::slcun;
    vt::array1<std::string> cscl(numcs, "n");
    cscl(R3) = "y";
    // Only CSCL and one value are in the file, without the RDTX and RDLN headers that the old SLC
    // file had; the read has to do without them.
    putcv(u, "CSCL", cscl, numcs, 1, numcs, 1, "CSCALC", e);
    kxwcuvv("cs", R3, "har", u, "0001", "R3", false, false, e);
    std::vector<float>& r3 = store().r[R3 - 1];
    const std::vector<float> r3_pre = r3;
    for (auto& v : r3) v = 5.0f;
    kxrwcv('r', 'b', u, name, 1, 1, uwkop, false, e);
    EXPECT_EQ(r3, r3_pre);
    EXPECT_EQ(cscalc(I2), 'n');
    EXPECT_NE(out.text().find("(Reading pre-sim values from the current SLC file.)"), std::string::npos);
    // The writer goes on appending.
    kxwcuvv("cs", I2, "har", u, "0002", "I2", false, false, e);
    clnwhf(u, "keep", e);
    const std::int32_t r = reopen(name);
    // Finding both headers shows that the value written before the read survived and that the new
    // one was added behind it.
    EXPECT_EQ(value_headers(r), (std::vector<std::string>{"0001", "0002"}));
    clseq(r, "keep", e);
}

TEST_F(WorkFiles, Refusals) {
    const std::int32_t u = new_unit();
    VT_EXPECT_STOP(kxrwcv('w', 'x', u, file("a"), 1, 1, uwkop, false, e), 4, "E-Unexpected CFHTP: x");
    // The same letters with the last flag true write the interval file. With it false, 'b' stands
    // for an SLC file, which kxrwcv reads but does not write.
    VT_EXPECT_STOP(kxrwcv('w', 'b', u, file("a"), 1, 1, uwkop, false, e), 4, "E-Should not be called here");
    VT_EXPECT_STOP(kxrwcv('r', 'U', u, file("a"), 1, 1, uwkop, false, e), 4,
                   "E-Expect ACT=\"w\" when CFHTP=\"U\" but ACT=r");
    VT_EXPECT_STOP(kxrwcv('x', 'u', u, file("a"), 1, 1, uwkop, false, e), 4, "E-Unexpected ACT");
    // The directory is missing, so each attempt to make the file fails; the fast pauses set in
    // SetUp keep the retries short. The exit code is 1, as for other files that cannot be opened.
    VT_EXPECT_STOP(kxrwcv('w', 'u', u, file("nodir/a.uwk"), 1, 1, uwkop, false, e), 1, "E-Unable to open UW file");
}

TEST_F(WorkFiles, CoefficientBeyondFourDigitsIsRefusedBeforeTheFileIsMade) {
    using namespace kdkxcom1;
    const std::int32_t n = 10000;
    many_coefficients(n);
    cscalc.set_rows(n, 'y');
    // csow is true for all but the last coefficient, so number 10000 is the only one that would be
    // kept. Its csnud is still 'n' from many_coefficients, so the refusal does not depend on the
    // updates needing it.
    csow.set_rows(n, true);
    csow(n) = false;
    const std::int32_t u = new_unit();
    VT_EXPECT_STOP(kxrwcv('w', 'u', u, file("big.uwk"), 1, 1, uwkop, false, e), 1, "E-Not enough headers");
    // The check on header numbers comes before the file is opened, so a refused call leaves no
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(file("big.uwk")));
}

}  // namespace
