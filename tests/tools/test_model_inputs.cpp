// The writer of model program inputs: the statement file byte for byte, the table file header
// by header, the variants, the data and the expected result, and the program's command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "files/creation_info.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

namespace fs = std::filesystem;
namespace mi = model_identity;
using model_inputs::options;

// The one unit through which the tests read header files. It holds one file at a time, so each
// open needs its close before the next.
constexpr std::int32_t unit = 61;

// Reads a file whole and in binary, so that no byte is translated. A file that cannot be opened
// gives an empty string, which then shows up as a failed comparison.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The four bytes of the integer as they lie in memory, so the expected files are in the byte order
// of the machine that runs the test.
std::string i4(std::int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}
// A record of a sequential unformatted file: the payload between two copies of its length in
// bytes. "XSVN" becomes 4, the four letters and 4 again, 12 bytes in all.
std::string framed(const std::string& payload) {
    const std::int32_t n = static_cast<std::int32_t>(payload.size());
    return i4(n) + payload + i4(n);
}

// Gives each test an empty place for its files and helpers that write a set of inputs and read
// headers back. The usual order is make, write, open, the checks and close.
struct ModelInputs : ::testing::Test {
    fs::path dir;
    std::string msg, err;

    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("vt_inputs_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left. The folder is not
        // created here; the writer has to do that.
        fs::remove_all(dir);
        // These variables belong to the process and not to the fixture, so values set by one test
        // would otherwise reach the next.
        vtbas1_variables::reset();
        vtrun::reset();
        vtrun::apply_defaults(0);
        vtseha("off", err);
    }
    void TearDown() override {
        // A failed ASSERT leaves the test before its own close, so the unit may still be open
        // here. It has to be free for the next test, and it is closed before its file is deleted.
        if (vtio::is_open(unit)) close();
        fs::remove_all(dir);
    }

    // Fills in the model, the folder and the three set sizes; everything else keeps the default of
    // options. Only the address of m is kept, so m must outlive the result. A test that writes
    // more than once gives each set its own sub.
    options make(const mi::model_program& m, std::int32_t n1, std::int32_t n2, std::int32_t n3,
                 const std::string& sub = "base") {
        options o;
        o.model = &m;
        o.outdir = (dir / sub).string();
        o.n1 = n1;
        o.n2 = n2;
        o.n3 = n3;
        return o;
    }
    // An ASSERT in a helper returns from the helper only: after a failed write the test is marked
    // as failed but its body goes on.
    void write(const options& o) { ASSERT_EQ(model_inputs::write_all(o), 0); }

    void open(const std::string& path) {
        vtio::OpenOptions oo;
        oo.status = "old";
        oo.access = vtio::Access::stream;
        oo.form = vtio::Form::unformatted;
        ASSERT_EQ(vtio::open_unit(unit, path, oo, msg), 0) << msg;
        // The header calls look a unit up in this index, so it is built after the file is open,
        // and close() removes it before the unit is released.
        read_header_methods::create_har_file_index(unit);
    }
    void close() {
        har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
    }
    // Reads n strings of a header, each padded to len. Expected values must be padded the same
    // way, as the tests do with vt::pad.
    std::vector<std::string> strings(const std::string& h, std::int32_t n, std::int32_t len) {
        // At least one element, so that a request for no strings still passes a real array; the
        // loop below then returns nothing.
        vt::array1<std::string> v(std::max(n, 1));
        std::string lname;
        getcvc(unit, h, v, std::max(n, 1), 1, n, len, lname, err);
        std::vector<std::string> out;
        for (std::int32_t k = 1; k <= n; ++k) out.push_back(vt::pad(v(k), static_cast<std::size_t>(len)));
        return out;
    }
    // The data file read back; the expected file must hold the result of these data.
    model_inputs::model_data read_data_and_check_expected(const options& o) {
        model_inputs::model_data d;
        std::string error;
        EXPECT_TRUE(model_inputs::read_data(model_inputs::data_file_name(o), d, error)) << error;
        EXPECT_EQ(d.c3.size(), static_cast<std::size_t>(o.n3));
        std::vector<float> expected;
        EXPECT_TRUE(model_inputs::read_expected(model_inputs::expected_file_name(o), expected, error)) << error;
        // The result is worked out again from the data just read, not from data kept in memory, so
        // the check covers both files and their agreement.
        EXPECT_TRUE(model_inputs::same_bits(expected, model_inputs::expected_wgt2(o.n1, o.n2, d.map1, d.map2, d.c3)));
        return d;
    }
    // Reads an integer header as one list, column after column. For RDAG with 3 rows and 7
    // columns, the first three numbers are column 1.
    std::vector<std::int32_t> ints(const std::string& h, std::int32_t rows, std::int32_t cols = 1) {
        vt::array1<std::int32_t> v(std::max(rows * cols, 1));
        std::string lname;
        getimc(unit, h, v, std::max(rows, 1), cols, rows, cols, lname, err);
        // Drops the placeholder element when the header has no rows, so that the result is empty
        // and not a single 0.
        v.vec().resize(static_cast<std::size_t>(rows * cols));
        return v.vec();
    }
};

// ---- the statement file ------------------------------------------------------------------------

// The statement file from the table of its sections: label records of 4 bytes, data records
// after 4 blanks, integers and logicals of 4 bytes.
std::string golden_axs(const mi::model_program& m, std::int32_t numig, std::int32_t tcsrig,
                       std::int32_t version, const std::string& stamp) {
    // One data record: 4 blanks, then the integers. A record of one integer has a payload of 8
    // bytes and takes 16 in the file.
    auto rec = [](std::initializer_list<std::int32_t> v) {
        std::string s(4, ' ');
        for (std::int32_t x : v) s += i4(x);
        return framed(s);
    };
    // The version fills the record after XSVN and appears nowhere else, which is how the xsvn61
    // case differs from the base by a single number.
    std::string g = framed("XSVN") + rec({version});
    // numig and tcsrig are the same counts that the table file shows as the lengths of IGTP and
    // CSRI: 17 and 9 for norvak3.
    g += framed("BENF") + rec({0, 0, 0, 0}) + rec({numig, tcsrig, 0}) + rec({3}) + rec({2}) + rec({0, 0});
    g += framed("QREN") + rec({20, 20, 20, 200, 200, 50, 50, 10, 1});
    // pgdods pgdoeq pgdoud skpsmd pgdsim pgdost lowmem pgdowr ndewk extuf extif anyinu ucshm pcshm oldtx
    // pgdoas allexs
    g += framed("BPNF") + rec({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // numcs numvc numeq numfl numst numss numrd numwr numds nvcstn neqstn ncsstn numas numtr numcp
    g += rec({4, 0, 0, 2, 3, 0, 3, 1, 0, 0, 0, 5, 0, 0, 0}) + rec({0, 0, 1, 0, 0});
    // The path is fixed text and not the output folder, so the expected bytes do not depend on
    // where the test runs.
    g += framed("    " + vt::pad("/models/norvak/" + std::string(m.base_name) + ".inf", 512));
    g += framed("    " + vt::pad(stamp, 40)) + framed("BCBC");
    // The loop records name entries 14 and 16, the places of the two "lp" entries in IGTP. A model
    // without a loop ends at BCBC.
    if (m.has_loop) g += framed("    lp" + i4(14) + "b") + framed("    lp" + i4(16) + "e");
    return g;
}

TEST_F(ModelInputs, StatementFileHasTheSectionsOfTheLayout) {
    // Same sizes for both models, so the expected files differ only through the model: norvak3 has
    // a loop, and with it two more entries than norvak1, 17 against 15.
    const options o3 = make(mi::norvak3, 3, 2, 7, "n3"), o1 = make(mi::norvak1, 3, 2, 7, "n1");
    write(o3);
    write(o1);
    EXPECT_EQ(slurp(model_inputs::statement_file_name(o3)),
              golden_axs(mi::norvak3, 17, 9, 62, std::string(mi::norvak3.stamp)));
    EXPECT_EQ(slurp(model_inputs::statement_file_name(o1)),
              golden_axs(mi::norvak1, 15, 9, 62, std::string(mi::norvak1.stamp)));
}

// ---- the table file ------------------------------------------------------------------------------

struct expected_header {
    std::string name;
    char kind;
    // For strings this is the product of all dimensions, for integers the first dimension only.
    std::int64_t rows;
    std::int32_t cols_or_len;  // columns of an integer matrix, string length of strings
};

// Every header of the table file with its kind and size, from the model's counts.
std::vector<expected_header> expected_table(const options& o) {
    // The loop accounts for the differences between the two models here: two more entries, two
    // loop rows instead of none, and other lengths for FMLM and FM2.
    const bool loop = o.model->has_loop;
    const std::int64_t numig = loop ? 17 : 15, tcsrig = 9, numfm = 2, nloop = loop ? 2 : 0, numin = 3,
                       numcs = 4, ncsstn = 5, numst = 3, numss = 0, numfl = 2, numrd = 3, numwr = 1;
    // The number of element names in the file. Sizes 3, 2 and 7 give 12, or 5 when the third set
    // is not named.
    const std::int64_t nel = o.n1 + o.n2 + (o.set3_names ? o.n3 : 0);
    // A count of 0 does not mean that a header is left out: it must be in the file with no rows,
    // as SXPA and SSGA are in both models.
    std::vector<expected_header> t{{"XXCR", 'c', 2, 70},     {"XXCD", 'c', 1, 70},
                                   {"XXCP", 'c', 1, 6},      {"XXPR", 'i', 2, 1},
                                   {"DTXT", 'c', 1, 40},     {"TSFN", 'c', 2, 256},
                                   {"90CD", 'c', 1, 1},      {"COPR", 'i', 1, 1},
                                   {"TPCR", 'i', 1, 1},      {"PGCN", 'i', 1, 1},
                                   {"NOMF", 'i', 1, 1},      {"CITS", 'c', 1, 1},
                                   {"SVFM", 'c', 1, 1},      {"MXDP", 'i', 1, 1},
                                   {"CSRI", 'i', tcsrig, 1}, {"FMLM", 'i', loop ? 14 : 0, 1},
                                   {"NMLP", 'i', 1, 1},      {"LPNM", 'c', nloop, 32},
                                   {"CSTN", 'i', ncsstn, 1}, {"CSRT", 'c', 0, 1},
                                   {"NUCS", 'i', 1, 1},      {"SXPA", 'i', 0, 1},
                                   {"SSGA", 'c', 0, 12},     {"FLUS", 'c', numfl + 1, 1},
                                   {"WRCV", 'i', 0, 1},      {"STEL", 'c', nel, 12},
                                   {"LSTL", 'c', nel, 40},   {"FM1", 'c', 15, 4},
                                   {"FM2", 'c', loop ? 16 : 31, 4}};
    // Adds one entry per name, all with the same n rows. The number beside each name is the string
    // length for kind 'c' and the number of columns for kind 'i'.
    auto each = [&](std::int64_t n, std::initializer_list<std::pair<const char*, int>> hs, char kind) {
        for (auto [h, w] : hs) t.push_back({h, kind, n, w});
    };
    each(numig, {{"IGTP", 2}, {"IGPS", 1}}, 'c');
    each(numig, {{"IGLN", 1}, {"IGCN", 1}, {"NCSR", 1}, {"IGTN", 1}}, 'i');
    each(numfm, {{"FMHR", 1}, {"FMIN", 1}, {"FMTP", 1}, {"FMRA", 1}}, 'c');
    each(numfm, {{"FSLM", 1}, {"FMLC", 1}}, 'i');
    each(nloop, {{"LPIG", 1}, {"LPIN", 1}, {"LPSN", 1}, {"LPMI", 1}, {"LPLV", 1}}, 'i');
    each(nloop, {{"LPBE", 1}}, 'c');
    each(numin, {{"INNM", 12}}, 'c');
    each(numcs,
         {{"CSNM", 12},
          {"CSOW", 1},
          {"CSSM", 1},
          {"CSTP", 1},
          {"CSAS", 1},
          {"CSVT", 1},
          {"CSNU", 1},
          {"CSIU", 1},
          {"CSLB", 80},
          {"CSPI", 1},
          {"CSMT", 2},
          {"CSRC", 1}},
         'c');
    each(numcs, {{"CNIN", 1}, {"CSCL", 1}, {"CSMD", 1}, {"CSMC", 1}, {"CSDI", 1}, {"CSRP", 1}}, 'i');
    each(numst,
         {{"STNM", 12},
          {"STLB", 80},
          {"STEH", 4},
          {"ELST", 1},
          {"STTP", 1},
          {"STTM", 6},
          {"STZS", 1},
          {"STPS", 1}},
         'c');
    each(numst,
         {{"SZUB", 1},
          {"ELAD", 1},
          {"STEF", 1},
          {"STIS", 1},
          {"STIE", 1},
          {"STSI", 1},
          {"STEI", 1},
          {"STZC", 1},
          {"NTSE", 1},
          {"NSSG", 1}},
         'i');
    // With numss at 0 these headers are expected to be present and empty.
    each(numss, {{"SSLS", 1}, {"SSBS", 1}, {"SSEF", 1}}, 'i');
    each(numss, {{"SSEH", 4}, {"SSPS", 1}, {"SSTP", 1}}, 'c');
    each(numfl,
         {{"FLSM", 1},
          {"FLTP", 3},
          {"FLST", 1},
          {"FLFM", 1},
          {"FLLN", 20},
          {"FLAN", 40},
          {"FLTO", 3},
          {"FLSP", 1}},
         'c');
    each(numrd, {{"RDFN", 1}}, 'i');
    // Two-dimensional headers: one row for each of the numrd entries and seven columns.
    each(numrd, {{"RDAG", 7}, {"RDEI", 7}}, 'i');
    each(numrd, {{"RDIN", 1}, {"RDHD", 4}, {"RDTP", 1}, {"RDLN", 70}, {"RDIH", 1}}, 'c');
    each(numwr, {{"WRFN", 1}, {"WRCN", 1}, {"WRTN", 1}}, 'i');
    each(numwr, {{"WRAG", 7}, {"WREI", 7}}, 'i');
    each(numwr,
         {{"WRHD", 4},
          {"WRVL", 1},
          {"WRLN", 70},
          {"WRLB", 80},
          {"WRTB", 1},
          {"WRVR", 1},
          {"WRTP", 1},
          {"WRMT", 1}},
         'c');
    return t;
}

TEST_F(ModelInputs, TableFileHoldsEveryHeaderWithTheCountsOfTheStatementFile) {
    for (const mi::model_program* m : {&mi::norvak1, &mi::norvak3}) {
        SCOPED_TRACE(std::string(m->base_name));
        const options o = make(*m, 3, 2, 7, std::string(m->base_name));
        write(o);
        open(model_inputs::table_file_name(o));
        const std::vector<expected_header> t = expected_table(o);
        vt::array1<str> names;
        har_files::get_headers_on_file(unit, names);
        // Equal counts, together with the search for each expected name below, mean that the file
        // has no header beyond the list, as long as the list names each one once.
        EXPECT_EQ(names.size(), static_cast<std::int64_t>(t.size()));
        for (const expected_header& e : t) {
            SCOPED_TRACE(e.name);
            // Stops at the first header that is not there, since the size checks below would have
            // nothing to ask about.
            ASSERT_TRUE(har_files::file_has_header(unit, e.name));
            std::vector<std::int32_t> dims;
            std::int32_t clen = 0;
            char kind = ' ';
            vt_header_interface::get_header_info(unit, e.name, std::nullopt, nullptr, &dims, &clen, &kind);
            std::int64_t rows = 1;
            if (e.kind == 'c') {
                EXPECT_EQ(kind, 'c');
                EXPECT_EQ(clen, e.cols_or_len);
                // The product over the dimensions gives the number of strings, whatever shape they
                // are stored in.
                for (std::int32_t d : dims) rows *= d;
            } else {
                EXPECT_EQ(kind, 'i');
                ASSERT_GE(dims.size(), 1u);
                rows = dims[0];
                // An integer header with a single dimension counts as one column.
                EXPECT_EQ(dims.size() > 1 ? dims[1] : 1, e.cols_or_len);
            }
            EXPECT_EQ(rows, e.rows);
        }
        close();
    }
}

TEST_F(ModelInputs, TableFileValuesDescribeTheModel) {
    const options o = make(mi::norvak3, 3, 2, 7);
    write(o);
    open(model_inputs::table_file_name(o));
    EXPECT_EQ(strings("DTXT", 1, 40), std::vector<std::string>{vt::pad(mi::norvak3.stamp, 40)});
    std::string cmp;
    // The expected text is asked from the library in use and not written out, so the check holds
    // wherever the test is built.
    vtccmp(cmp, err);
    EXPECT_EQ(strings("XXCP", 1, 6)[0], vt::pad(vt::trim_right(cmp), 6));
    std::string rel;
    relinf(rel, err);
    EXPECT_EQ(ints("XXPR", 2), (std::vector<std::int32_t>{41000, vtruni::value(14)}));
    // The order of the 17 entries, on which the numbers below rest: the two "fm" entries are 13
    // and 15, the two "lp" entries 14 and 16.
    EXPECT_EQ(strings("IGTP", 17, 2),
              (std::vector<std::string>{"fl", "fl", "st", "st", "st", "cs", "rd", "cs", "rd", "cs", "rd",
                                        "cs", "fm", "lp", "fm", "lp", "wr"}));
    // The counts add up to 9, the length of CSRI: one for each "rd", one and four for the two "fm"
    // entries, one for "wr".
    EXPECT_EQ(ints("NCSR", 17),
              (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 4, 0, 1}));
    EXPECT_EQ(ints("CSRI", 9), (std::vector<std::int32_t>{1, 2, 3, 4, 4, 1, 2, 3, 4}));
    // Numbers each entry within its own type: the third "st" and the third "rd" both carry 3.
    EXPECT_EQ(ints("IGTN", 17),
              (std::vector<std::int32_t>{1, 2, 1, 2, 3, 1, 1, 2, 2, 3, 3, 4, 1, 1, 2, 2, 1}));
    // The list counts from 0, so index 14 is entry 15, the second "fm".
    EXPECT_EQ(ints("IGLN", 17)[14], mi::norvak3.sum_formula_line);
    // The second value equals the length of FMLM, checked next.
    EXPECT_EQ(ints("FSLM", 2), (std::vector<std::int32_t>{0, 14}));
    EXPECT_EQ(ints("FMLM", 14), (std::vector<std::int32_t>{0, 4, 1, 1, 0, 1003, 0, 3, 1, 2, 0, 1003, 0, 3}));
    EXPECT_EQ(ints("LPIG", 2), (std::vector<std::int32_t>{14, 16}));
    // Each end of the loop names the other: entry 14 points to 16 and entry 16 back to 14.
    EXPECT_EQ(ints("LPMI", 2), (std::vector<std::int32_t>{16, 14}));
    EXPECT_EQ(ints("LPSN", 2), (std::vector<std::int32_t>{3, 3}));
    EXPECT_EQ(strings("LPBE", 2, 1), (std::vector<std::string>{"b", "e"}));
    EXPECT_EQ(strings("LPNM", 2, 32)[0], vt::pad(mi::loop_name, 32));
    EXPECT_EQ(strings("CSMT", 4, 2), (std::vector<std::string>{"? ", "? ", "  ", "  "}));
    EXPECT_EQ(ints("CSMD", 4), (std::vector<std::int32_t>{3, 3, 0, 0}));
    EXPECT_EQ(ints("CSMC", 4), (std::vector<std::int32_t>{1, 2, 0, 0}));
    EXPECT_EQ(ints("CSRP", 4), (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(ints("SZUB", 3), (std::vector<std::int32_t>{3, 2, 7}));
    // The place of each set's first name in STEL, counted from 1. Sizes 3, 2 and 7 give 1, then 1
    // + 3 = 4, then 4 + 2 = 6.
    EXPECT_EQ(ints("ELAD", 3), (std::vector<std::int32_t>{1, 4, 6}));
    EXPECT_EQ(strings("ELST", 3, 1), (std::vector<std::string>{"f", "f", "f"}));
    // Index 3 is the fourth name, the first of set 2, in line with the 4 in ELAD. Index 11 in the
    // next check is the last of the twelve, the seventh of set 3.
    EXPECT_EQ(strings("STEL", 12, 12)[3], vt::pad("c1", 12));
    EXPECT_EQ(strings("LSTL", 12, 40)[11], vt::pad("Entry 7", 40));
    // Column after column: the three 3s are the first column, and the other six columns are 0.
    EXPECT_EQ(ints("RDAG", 3, 7),
              (std::vector<std::int32_t>{3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(strings("RDHD", 3, 4),
              (std::vector<std::string>{std::string(mi::map1_header), std::string(mi::map2_header),
                                        std::string(mi::c3_header)}));
    EXPECT_EQ(strings("WRHD", 1, 4)[0], mi::write_header);
    EXPECT_EQ(strings("WRLN", 1, 70)[0], vt::pad(mi::write_long_name, 70));
    EXPECT_EQ(ints("WRAG", 1, 7), (std::vector<std::int32_t>{1, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(strings("FLLN", 2, 20), (std::vector<std::string>{vt::pad(mi::input_logical_name, 20),
                                                                vt::pad(mi::output_logical_name, 20)}));
    // One more row than there are files, three for two.
    EXPECT_EQ(strings("FLUS", 3, 1), (std::vector<std::string>{"n", "n", "n"}));
    close();
}

TEST_F(ModelInputs, UnnamedSetThreeHasNoElementsAmongTheFixedNames) {
    options o = make(mi::norvak1, 3, 2, 7);
    o.set3_names = false;
    write(o);
    open(model_inputs::table_file_name(o));
    // An unnamed set gets 0 in place of a start, and its type turns from "f" to "u".
    EXPECT_EQ(ints("ELAD", 3), (std::vector<std::int32_t>{1, 4, 0}));
    EXPECT_EQ(strings("ELST", 3, 1), (std::vector<std::string>{"f", "f", "u"}));
    // Only the 3 + 2 names of the first two sets are left, so the last is the second name of set
    // 2.
    EXPECT_EQ(strings("STEL", 5, 12).back(), vt::pad("c2", 12));
    close();
}

// ---- variants ------------------------------------------------------------------------------------

TEST_F(ModelInputs, EachVariantChangesWhatItNamesAndNothingElse) {
    const options base = make(mi::norvak3, 3, 2, 7);
    write(base);
    // Kept as the yardstick: a variant that touches only the table or the data file must leave
    // these bytes as they are.
    const std::string base_axs = slurp(model_inputs::statement_file_name(base));
    const std::string earlier = "at 09:14:05 on 27-SEP-2018";
    struct Case {
        std::string variant;
        std::string axs;  // the statement file expected; empty: the base one
    };
    const std::string stamp(mi::norvak3.stamp);
    // Each variant is written once, and the checks below run for all of them. A check that does
    // not concern a variant thus shows that the variant left that part alone.
    const Case cases[] = {
        {"stale-stamp", golden_axs(mi::norvak3, 17, 9, 62, earlier)},
        {"ax-mismatch", ""},
        {"xsvn61", golden_axs(mi::norvak3, 17, 9, 61, stamp)},
        {"missing-header=CSRC", ""},
        {"missing-header=STEL", ""},  // the data file still has its names and labels
        {"missing-header=CSLB", ""},
        {"header-size=STNM", ""},
        {"header-size=RDAG", ""},
        {"map-range", ""},
        {"check-on-read", ""},
        {"release", ""},
        {"ranges", ""},
        {"double-ranges", ""},
        // XSVN's label and record, BENF's label and first record: four records of 4, 8, 4 and 20
        // bytes, each between its two length words
        {"axs-cut", base_axs.substr(0, 4 * 8 + 4 + 8 + 4 + 20)},
        {"elad-overlap", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        options o = base;
        o.outdir = (dir / c.variant).string();
        std::string error;
        // The variant comes in through the command line words, so its name, the "=H" part and both
        // ways of writing an option are exercised too.
        ASSERT_TRUE(model_inputs::parse_command_line(
            {"norvak3", o.outdir, "--sizes=3,2,7", "--variant", c.variant}, o, error))
            << error;
        // Only the variant may differ from the base, so the kind of values is taken from there
        // whatever the parsing has set.
        o.values = base.values;
        write(o);
        EXPECT_EQ(slurp(model_inputs::statement_file_name(o)), c.axs.empty() ? base_axs : c.axs);

        open(model_inputs::table_file_name(o));
        // Both variants put the earlier stamp in the table file. They differ in the statement
        // file: stale-stamp changes it as well, ax-mismatch leaves it, so that the two files
        // disagree.
        EXPECT_EQ(strings("DTXT", 1, 40)[0],
                  vt::pad(c.variant == "stale-stamp" || c.variant == "ax-mismatch" ? earlier : stamp, 40));
        EXPECT_EQ(har_files::file_has_header(unit, "CSRC"), c.variant != "missing-header=CSRC");
        std::vector<std::int32_t> dims;
        vt_header_interface::get_header_info(unit, "STNM", std::nullopt, nullptr, &dims);
        // The header-size variant adds one row to the header it names and to no other, hence 4
        // against 3 here and for RDAG below.
        EXPECT_EQ(dims, std::vector<std::int32_t>{c.variant == "header-size=STNM" ? 4 : 3});
        vt_header_interface::get_header_info(unit, "RDAG", std::nullopt, nullptr, &dims);
        EXPECT_EQ(dims, (std::vector<std::int32_t>{c.variant == "header-size=RDAG" ? 4 : 3, 7}));
        if (c.variant == "header-size=RDAG") {  // the added row is 0 in each column
            EXPECT_EQ(ints("RDAG", 4, 7),
                      (std::vector<std::int32_t>{3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        }
        std::string rel;
        relinf(rel, err);
        EXPECT_EQ(ints("XXPR", 2)[1], vtruni::value(14) + (c.variant == "release" ? 1 : 0));
        // Declared ranges of MAP1, C3 and WGT2, each text ended by ";" and found by its position.
        const bool ranged = c.variant == "ranges" || c.variant == "double-ranges";
        EXPECT_EQ(ints("COPR", 1)[0], c.variant == "double-ranges" ? 8 : 4);
        // The length of all range texts together: 4 + 13 + 11 = 28 characters.
        EXPECT_EQ(ints("TPCR", 1)[0], ranged ? 28 : 0);
        // Positions count from 1. "GE1;" fills 1 to 4, so the next text starts at 5;
        // "GE-100,LE100;" has 13 characters, so the last starts at 18. The 0 stands for MAP2,
        // which has no range.
        EXPECT_EQ(ints("CSRP", 4), ranged ? (std::vector<std::int32_t>{1, 0, 5, 18}) : std::vector<std::int32_t>(4, 0));
        if (ranged) {
            std::string letters;
            // CSRT holds one character per row, so the text has to be put together before it can
            // be compared.
            for (const std::string& l : strings("CSRT", 28, 1)) letters += l;
            EXPECT_EQ(letters, "GE1;GE-100,LE100;GT-1000000;");
        }
        // Set 1 takes names 1 to 3. A start of 3 for set 2 makes the two share the third name.
        EXPECT_EQ(ints("ELAD", 3),
                  (std::vector<std::int32_t>{1, c.variant == "elad-overlap" ? 3 : 4, 6}));
        close();

        // The data file is opened for every variant, also where the table file has lost STEL, to
        // show that its names do not come from there.
        open(model_inputs::data_file_name(o));
        vt_header_interface::har_meta_type meta;
        vt_header_interface::compile_har_meta_data(unit, mi::c3_header, "DATA", meta);
        EXPECT_EQ(meta.dtype, "RE");
        // The sizes are asserted before the indexing below, which would otherwise read past the
        // end of a short list.
        ASSERT_EQ(meta.setnames.size(), 1u);
        EXPECT_EQ(std::string(vt::trim_right(meta.setnames[0])),
                  c.variant == "check-on-read" ? "OTHER" : "ENTRY");
        ASSERT_EQ(meta.stel.size(), 7u);
        EXPECT_EQ(std::string(vt::trim_right(meta.stel[6])), "e7");
        // Releases what compile_har_meta_data filled in, before the next round uses a new meta.
        vt_header_interface::destroy_meta(meta);
        const std::vector<std::int32_t> map1 = ints(std::string(mi::map1_header), 7);
        // Set 1 has 3 elements, so 4 is the first value outside it. The map-range variant has
        // exactly one such entry and the others none.
        const std::int32_t over = static_cast<std::int32_t>(std::count(map1.begin(), map1.end(), 4));
        EXPECT_EQ(over, c.variant == "map-range" ? 1 : 0);
        close();
    }
}

TEST_F(ModelInputs, RefusedCommandLines) {
    // Covers wrong models, missing and extra words, wrong sizes, unknown values and a last option
    // without its value. The limits are just passed: 10001 for the first set and 10000001 for the
    // third, where 10000 and 10000000 are sizes the large test uses. Some variants need a header
    // after "=", and release may not have one.
    const std::vector<std::vector<std::string>> bad{
        {},
        {"norvak2", "d"},
        {"norvak1"},
        {"norvak1", "d", "e"},
        {"norvak1", "d", "--sizes", "3,2"},
        {"norvak1", "d", "--sizes", "3,2,7,1"},
        {"norvak1", "d", "--sizes", "3,-2,7"},
        {"norvak1", "d", "--sizes", "10001,2,7"},
        {"norvak1", "d", "--sizes", "3,2,10000001"},
        {"norvak1", "d", "--sizes", "0,2,7"},
        {"norvak1", "d", "--values", "approx"},
        {"norvak1", "d", "--seed", "x"},
        {"norvak1", "d", "--set3-names", "maybe"},
        {"norvak1", "d", "--variant", "stale"},
        {"norvak1", "d", "--variant", "missing-header"},
        {"norvak1", "d", "--variant", "missing-header=ABCD"},
        {"norvak1", "d", "--variant", "release=DTXT"},
        {"norvak1", "d", "--colour", "red"},
        {"norvak1", "d", "--seed"},
    };
    for (const auto& args : bad) {
        // New options and a new text for each case, so that a message left by an earlier case
        // cannot satisfy the check for a non-empty error.
        options o;
        std::string error;
        EXPECT_FALSE(model_inputs::parse_command_line(args, o, error)) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
    options o;
    std::string error;
    // The accepted line mixes both spellings, "--name=value" and "--name value". Sizes of 0,0,0
    // pass, although 0,2,7 is refused above.
    ASSERT_TRUE(model_inputs::parse_command_line(
        {"norvak3", "out", "--sizes=0,0,0", "--values", "exact", "--seed=7", "--set3-names", "no"}, o,
        error));
    // Compares addresses: the options point at the shared model object and hold no copy of it.
    EXPECT_EQ(o.model, &mi::norvak3);
    EXPECT_EQ(o.n3, 0);
    EXPECT_EQ(o.values, model_inputs::value_kind::exact);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_FALSE(o.set3_names);
}

// ---- data and the expected result ------------------------------------------------------------------

// The usage names every variant of the table, and each model with the options and variants
// that change something of it.
TEST_F(ModelInputs, UsageNamesEveryVariant) {
    const std::string usage = model_inputs::usage();
    for (const std::string_view v : model_inputs::variant_names) {
        // the name as a word of the list: after a blank, before a comma, a semicolon, "=H", a
        // blank or the end of a line
        bool listed = false;
        // Tries each place where the name occurs until one stands alone. A plain search would not
        // do: "ranges" is also found inside "double-ranges", where the character before it is a
        // hyphen and not a blank.
        for (std::size_t at = usage.find(v); at != std::string::npos && !listed; at = usage.find(v, at + 1)) {
            const std::size_t end = at + v.size();
            listed = usage[at - 1] == ' ' && (end == usage.size() || std::string_view(",;= \n").find(usage[end]) !=
                                                                          std::string_view::npos);
        }
        EXPECT_TRUE(listed) << v << "\n" << usage;
    }
    for (const char* m : {"norvak1", "norvak3", "linmod", "pctmod", "shrmod", "bsvmod", "nwtmod"})
        EXPECT_NE(usage.find(m), std::string::npos) << m;
}

// The equation models each record their own source: their own model file (TSFN) and
// information file (the statement file), each in a folder of the model's name.
TEST_F(ModelInputs, EachModelWithEquationsRecordsItsOwnSource) {
    for (const mi::model_program* m : {&mi::linmod, &mi::pctmod, &mi::shrmod, &mi::bsvmod, &mi::nwtmod}) {
        const std::string name(m->base_name);
        SCOPED_TRACE(name);
        options o;
        std::string error;
        // No sizes are given, so each model is written with what the parser sets when it has only
        // a name and a folder.
        ASSERT_TRUE(model_inputs::parse_command_line({name, (dir / name).string()}, o, error)) << error;
        write(o);
        open(model_inputs::table_file_name(o));
        // Only the first of the two strings is compared, padded to its full 256 characters.
        EXPECT_EQ(strings("TSFN", 2, 256)[0], vt::pad("/models/" + name + "/" + name + ".kdl", 256));
        close();
        // Searches for the path with its padding to 512, so a longer path that merely starts the
        // same way does not match.
        EXPECT_NE(slurp(model_inputs::statement_file_name(o)).find(vt::pad("/models/" + name + "/" + name + ".inf", 512)),
                  std::string::npos);
    }
}

TEST_F(ModelInputs, ExpectedResultOfAHandWorkedCase) {
    // set 1 of 3, set 2 of 2, set 3 of 7: entries 1 and 4 share cell (1,1); entry 5 maps outside
    // set 1 and entry 7 outside set 2.
    const std::vector<std::int32_t> map1{1, 3, 2, 1, 4, 3, 2};
    const std::vector<std::int32_t> map2{1, 2, 2, 1, 1, 1, 0};
    const std::vector<float> c3{1.5f, 2.0f, -0.25f, 0.1f, 100.0f, 3.0f, 50.0f};
    // The shared cell is summed in double precision and rounded to a float once, at the end. Cells
    // that no entry reaches hold 0.
    const std::vector<float> expected{
        static_cast<float>(1.5 + static_cast<double>(0.1f)), 0.0f, 3.0f, 0.0f, -0.25f, 2.0f};
    EXPECT_EQ(model_inputs::expected_wgt2(3, 2, map1, map2, c3), expected);
    // Sets without elements give a result without cells, and no failure.
    EXPECT_TRUE(model_inputs::expected_wgt2(0, 0, {}, {}, {}).empty());
}

TEST_F(ModelInputs, ExpectedFileIsTheResultOfTheDataFile) {
    // Both kinds of values go through the same checks, each in its own folder so that the second
    // run cannot read files of the first.
    for (auto values : {model_inputs::value_kind::random, model_inputs::value_kind::exact}) {
        options o =
            make(mi::norvak1, 5, 4, 2000, values == model_inputs::value_kind::exact ? "exact" : "random");
        o.values = values;
        write(o);
        const model_inputs::model_data d = read_data_and_check_expected(o);
        const std::vector<std::int32_t>& map1 = d.map1;
        const std::vector<std::int32_t>& map2 = d.map2;
        const std::vector<float> wgt2 = model_inputs::expected_wgt2(o.n1, o.n2, map1, map2, d.c3);
        // With 2000 entries on 5 by 4 cells, the maps are expected to reach the ends of their
        // ranges: the lowest element of set 1 and the highest of set 2.
        EXPECT_EQ(*std::min_element(map1.begin(), map1.end()), 1);
        EXPECT_EQ(*std::max_element(map2.begin(), map2.end()), o.n2);
        if (values == model_inputs::value_kind::exact) {
            // a single-precision sum in increasing k gives the same result
            std::vector<float> single(wgt2.size(), 0.0f);
            // The maps count from 1 and the list from 0. With 5 elements in set 1, an entry at
            // (2,3) goes to index 1 + 2*5 = 11.
            for (std::size_t k = 0; k < map1.size(); ++k)
                single[static_cast<std::size_t>(map1[k] - 1 + (map2[k] - 1) * o.n1)] += d.c3[k];
            EXPECT_EQ(single, wgt2);
            // Exact values are multiples of a quarter. Sums of such numbers need no rounding in
            // single precision while they stay within its 24 bits, which is why the float sum
            // above must equal the double one.
            for (float v : d.c3) EXPECT_EQ(v * 4.0f, std::round(v * 4.0f));
        }
    }
}

TEST_F(ModelInputs, ReadersOfResultsGiveWhatWasWrittenOrSayWhatIsWrong) {
    const options o = make(mi::norvak1, 3, 2, 50);
    write(o);
    const model_inputs::model_data d = read_data_and_check_expected(o);
    // make_data gives the same data each time for the same options, so it can be called again here
    // to compare with what the file holds.
    EXPECT_EQ(d.map1, model_inputs::make_data(o).map1);
    EXPECT_TRUE(model_inputs::same_bits(d.c3, model_inputs::make_data(o).c3));
    // C3 read as a result: a 50 x 1 header of reals.
    std::vector<float> c3;
    std::string error;
    // C3 has a single dimension of 50, which read_result accepts as 50 rows and 1 column.
    EXPECT_TRUE(model_inputs::read_result(model_inputs::data_file_name(o), mi::c3_header, 50, 1, c3, error)) << error;
    EXPECT_TRUE(model_inputs::same_bits(c3, d.c3));
    struct refusal {
        std::string path, header;
        std::int32_t rows, cols;
        std::string text;
    };
    // The cases go one step further each time: no file, a file without the header, a header of
    // another shape. 25 x 2 makes the same 50 cells as set 3 has entries, yet it is refused, so
    // the shape counts and not just the number.
    for (const refusal& r : {refusal{(dir / "none.har").string(), "WGT2", 1, 1, "cannot open"},
                             refusal{model_inputs::data_file_name(o), "WGT2", 3, 2, "has no header WGT2"},
                             refusal{model_inputs::data_file_name(o), "CTHR", 25, 2, "is not 25 x 2"}}) {
        std::vector<float> v;
        // Emptied so that the text searched for below comes from this call.
        error.clear();
        EXPECT_FALSE(model_inputs::read_result(r.path, r.header, r.rows, r.cols, v, error)) << r.text;
        EXPECT_NE(error.find(r.text), std::string::npos) << error;
    }
    std::vector<float> v;
    EXPECT_FALSE(model_inputs::read_expected((dir / "none.expected").string(), v, error));
    // Five bytes, one more than a whole real of four. The stream is a temporary that closes at the
    // end of this statement, so the file is complete before it is read.
    std::ofstream(dir / "odd.expected", std::ios::binary) << "12345";
    EXPECT_FALSE(model_inputs::read_expected((dir / "odd.expected").string(), v, error));
    EXPECT_NE(error.find("does not hold whole reals"), std::string::npos) << error;
}

TEST_F(ModelInputs, CommandFileNamesTheDataFiles) {
    const options o = make(mi::norvak3, 1, 1, 1);
    write(o);
    // The file names stand without a folder although the files were written to a temporary one, so
    // the text is the same wherever the folder is.
    EXPECT_EQ(slurp(model_inputs::command_file_name(o)),
              "! Command file for norvak3 (written by make_model_inputs)\n"
              "file INDATA = norvak3-in.har ;\n"
              "file OUTDATA = norvak3-out.har ;\n");
}

TEST_F(ModelInputs, EmptySetThreeGivesEmptyHeaders) {
    const options o = make(mi::norvak3, 2, 2, 0);
    write(o);
    open(model_inputs::data_file_name(o));
    std::vector<std::int32_t> dims;
    vt_header_interface::get_header_info(unit, mi::c3_header, std::nullopt, nullptr, &dims);
    // The header is still in the file, with one dimension of 0.
    EXPECT_EQ(dims, std::vector<std::int32_t>{0});
    close();
    // The expected file is bare reals with no lengths or names around them. Without entries, the 2
    // by 2 cells are all 0, which makes 16 zero bytes.
    EXPECT_EQ(slurp(model_inputs::expected_file_name(o)), std::string(16, '\0'));
}

// ---- the program -----------------------------------------------------------------------------------

int run(const std::vector<std::string>& args, std::string& err_text) {
    // The name is made before the fork, so that parent and child use the same file.
    const fs::path errfile = fs::temp_directory_path() / ("vt_inputs_err_" + std::to_string(::getpid()));
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::creat(errfile.c_str(), 0644);
        ::dup2(fd, 2);
        // The first word is the program itself, and execv needs a null pointer after the last. The
        // pointers lead into args, which stays unchanged until the call.
        std::vector<char*> argv{const_cast<char*>(MAKE_MODEL_INPUTS)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(MAKE_MODEL_INPUTS, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Read only after the wait, when the child has ended and its output is complete.
    err_text = slurp(errfile);
    fs::remove(errfile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ModelInputs, ProgramWritesItsFilesOrExplainsWhatIsWrong) {
    std::string text;
    // A wrong command line ends with code 2, the reason and the usage text, and the folder is not
    // created.
    EXPECT_EQ(run({"norvak9", (dir / "x").string()}, text), 2);
    EXPECT_NE(text.find("unknown model \"norvak9\""), std::string::npos) << text;
    EXPECT_NE(text.find("usage: make_model_inputs"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "x"));

    // Neither of the two folder levels exists yet, so the program has to create both.
    const fs::path out = dir / "new" / "deeper";
    ASSERT_EQ(run({"norvak1", out.string(), "--sizes", "20,10,5000", "--set3-names", "no"}, text), 0) << text;
    for (const char* f :
         {"norvak1.axs", "norvak1.axt", "norvak1-in.har", "norvak1.cmf", "norvak1-wgt2.expected"})
        EXPECT_TRUE(fs::exists(out / f)) << f;
    // One real of four bytes for each of the 20 x 10 cells, 800 bytes. The 5000 entries of set 3
    // do not add to the size.
    EXPECT_EQ(fs::file_size(out / "norvak1-wgt2.expected"), 20u * 10u * 4u);
}

// An option or a variant that changes nothing of the model named is refused: the program says
// so, shows its usage, exits 2 and writes nothing. Those that change something are accepted.
TEST_F(ModelInputs, ProgramRefusesWhatMeansNothingForTheModel) {
    struct refused_case {
        std::vector<std::string> words;  // the model, then the words after the folder
        std::string says;
    };
    // Where two options mean nothing, as in the first case, the message names the one given first.
    // For a variant with a header, such as missing-header=XXPR, it names the variant without the
    // header.
    const refused_case refused[] = {
        {{"shrmod", "--values", "random", "--seed", "7"}, "option --values does nothing for shrmod"},
        {{"shrmod", "--seed", "7"}, "option --seed does nothing for shrmod"},
        {{"pctmod", "--svfm", "yes"}, "option --svfm does nothing for pctmod"},
        {{"nwtmod", "--set3-names", "no"}, "option --set3-names does nothing for nwtmod"},
        {{"bsvmod", "--element-names", "a,b,c,d"}, "option --element-names does nothing for bsvmod"},
        {{"linmod", "--rows-from-file", "no"}, "option --rows-from-file does nothing for linmod"},
        {{"norvak3", "--data-from", "values.txt"}, "option --data-from does nothing for norvak3"},
        {{"norvak1", "--variant", "levels"}, "variant \"levels\" does nothing for norvak1"},
        {{"norvak3", "--variant", "postsim"}, "variant \"postsim\" does nothing for norvak3"},
        {{"norvak1", "--variant", "no-newton-variable"}, "variant \"no-newton-variable\" does nothing for norvak1"},
        {{"pctmod", "--variant", "singular-numeric"}, "variant \"singular-numeric\" does nothing for pctmod"},
        {{"shrmod", "--variant", "ranges"}, "variant \"ranges\" does nothing for shrmod"},
        {{"linmod", "--variant", "missing-header=XXPR"}, "variant \"missing-header\" does nothing for linmod"},
        {{"nwtmod", "--variant", "text-data"}, "variant \"text-data\" does nothing for nwtmod"},
        {{"bsvmod", "--variant", "stale-stamp"}, "variant \"stale-stamp\" does nothing for bsvmod"},
        {{"shrmod", "--variant", "backsolved-v"}, "variant \"backsolved-v\" does nothing for shrmod"},
    };
    for (const refused_case& c : refused) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const fs::path out = dir / "refused";
        std::vector<std::string> args{c.words[0], out.string()};
        // The folder goes between the model and the other words, where the program expects it.
        args.insert(args.end(), c.words.begin() + 1, c.words.end());
        std::string text;
        EXPECT_EQ(run(args, text), 2) << text;
        // rfind with position 0 matches only at the very start, so nothing may be printed before
        // the message, and the usage must follow it directly.
        EXPECT_EQ(text.rfind("make_model_inputs: " + c.says + "\nusage: make_model_inputs MODEL OUTDIR", 0), 0u) << text;
        // The cases share one folder name, so a folder created by one of them would make the later
        // ones fail too.
        EXPECT_FALSE(fs::exists(out));
    }
    // The other side of the refusals: the same options and variants are taken where they do change
    // something. "ranges", for example, is refused for shrmod above and accepted for pctmod and
    // norvak1 here.
    const std::vector<std::string> accepted[] = {
        {"linmod", "--seed", "3"},
        {"pctmod", "--variant", "ranges"},
        {"norvak1", "--variant", "ranges"},
        {"shrmod", "--sizes", "6,0,0", "--variant", "complementarity"},
        {"nwtmod", "--variant", "flag-pcshm"},
        {"bsvmod", "--variant", "levels"},
        {"nwtmod", "--variant", "with-v"},
    };
    for (const std::vector<std::string>& words : accepted) {
        SCOPED_TRACE(::testing::PrintToString(words));
        const fs::path out = dir / "accepted";
        // nwtmod occurs twice with the same file names, so files left by the first run would hide
        // a second run that wrote nothing.
        fs::remove_all(out);
        std::vector<std::string> args{words[0], out.string()};
        args.insert(args.end(), words.begin() + 1, words.end());
        std::string text;
        EXPECT_EQ(run(args, text), 0) << text;
        EXPECT_TRUE(fs::exists(out / (words[0] + ".axt")));
    }
}

// The size of the acceptance case: run by hand with --gtest_also_run_disabled_tests (about a
// second and 125 MB of files in the normal build).
TEST_F(ModelInputs, DISABLED_LargestSizesReadBack) {
    std::string text;
    const fs::path out = dir / "large";
    // Goes through the program and not write(), with sizes at the limits that RefusedCommandLines
    // steps over by one.
    ASSERT_EQ(run({"norvak1", out.string(), "--sizes", "10000,100,10000000", "--set3-names", "no"}, text), 0)
        << text;
    // Nothing is written from these options. They only lead back to the files, so the model, the
    // sizes and the folder name "large" must match the run above.
    options o = make(mi::norvak1, 10000, 100, 10000000, "large");
    open(model_inputs::table_file_name(o));
    EXPECT_EQ(ints("SZUB", 3), (std::vector<std::int32_t>{10000, 100, 10000000}));
    // The third set was left unnamed on the command line, hence the "u", and its ten million
    // elements add no names to the table file.
    EXPECT_EQ(strings("ELST", 3, 1), (std::vector<std::string>{"f", "f", "u"}));
    close();
    // Reads all entries back and works out the 1,000,000 cells again to compare them with the
    // expected file.
    read_data_and_check_expected(o);
}

}  // namespace
