// WRITE as a table: whole files compared with golden files, and the refusals, each of which leaves
// the file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "datastatements/display_pages.hpp"
#include "datastatements/table_writer.hpp"
#include "datastatements/value_writer.hpp"
#include "ds_fixture.hpp"
#include "files/unit_pool.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_text.hpp"
#include "support/death_helpers.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/scratch_dir.hpp"

namespace {

using namespace ds_test;
namespace k = kdkxcom1;

// One table to write, in the terms the tests use. The arrays `args` and `eltin` run in parallel:
// args {-2, FWD} with eltin {S, 0} fixes the first argument at element 2 of S and lets the second
// range over FWD. When nothing is fixed, `eltin` can be left out.
struct table_def {
    char type;
    std::vector<std::int32_t> items;  // coefficient numbers
    std::vector<std::int32_t> args;   // set number, or minus an element position in eltin
    std::vector<std::int32_t> eltin = {};
};


// Fixture that turns table_def lists into the module arrays kxwrtbl reads, and runs writes into
// files in a scratch directory. `doubles` is the storage behind the RU view set up by
// double_values, so it must stay alive and unresized while those callbacks are in use.
struct TableWrites : Model {
    std::vector<double> doubles;

    void SetUp() override {
        Model::SetUp();
        dir = vt_test::scratch_dir("vt_wrtbl_");
        // Files left by an earlier run or case go first. The golden test calls SetUp again for
        // each case, so this has to work when repeated.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        k::numig = k::mmnig = 1;
        k::igpostsim.set_rows(1, 'n');
        qrinc3::longstel.allocate(qrinc3::mmel);
        // Long names differ from the short ones, an element "a" becoming "long_a_name", so a file
        // shows which of the two was written.
        for (std::int64_t e = 1; e <= qrinc3::mmel; ++e)
            qrinc3::longstel.set(e, "long_" + std::string(vt::trim_right(qrinc3::stel(e))) + "_name");
    }

    // Replaces the whole set of tables. Items of all tables lie end to end in cvwritetable, and
    // the counts in numcvwritetable tell where one table stops: two tables with one item each give
    // counts 1, 1 and a total of 2.
    static void tables(const std::vector<table_def>& defs) {
        const auto n = static_cast<std::int32_t>(defs.size());
        k::numwr = k::mmnwr = n;
        k::wrtabletype.set_rows(n, 'n');
        k::numcvwritetable.set_rows(n, 0);
        k::wrarg.set_rows(n);
        k::wrseteltisin.set_rows(n);
        std::int32_t total = 0;
        for (std::int32_t w = 1; w <= n; ++w) {
            const table_def& d = defs[static_cast<std::size_t>(w - 1)];
            k::wrtabletype(w) = d.type;
            k::numcvwritetable(w) = static_cast<std::int32_t>(d.items.size());
            // cvwritetable is filled from index 0, while the row arrays around it count from 1.
            for (std::int32_t cv : d.items) k::cvwritetable[static_cast<std::size_t>(total++)] = cv;
            for (std::size_t a = 0; a < d.args.size(); ++a) {
                k::wrarg(w, static_cast<std::int64_t>(a + 1)) = d.args[a];
                // Arguments beyond the end of `eltin` get 0, the same value a definition gives for
                // an argument that ranges over a set.
                k::wrseteltisin(w, static_cast<std::int64_t>(a + 1)) = a < d.eltin.size() ? d.eltin[a] : 0;
            }
        }
        k::totcvwritetable = total;
    }

    // Takes a fresh unit number and opens the file on it, emptying any existing content. The
    // caller must pass the unit to close().
    std::int32_t open(const std::filesystem::path& p) {
        std::string e, msg;
        std::int32_t u = 0;
        vtunit("new", u, e);
        vtio::OpenOptions o;
        o.status = "replace";
        // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function
        // that returns a value.
        EXPECT_EQ(vtio::open_unit(u, p.string(), o, msg), 0) << msg;
        return u;
    }
    // Closes the file before giving the unit number back, so the number is not released while
    // still connected.
    void close(std::int32_t u) {
        std::string e, msg;
        vtio::close_unit(u, false, msg);
        vtunit("end", u, e);
    }

    // Writes of the given numbers, in order, to one file.
    std::string write(const std::vector<std::int32_t>& writes) {
        const auto p = dir / "table.csv";
        const std::int32_t u = open(p);
        for (std::int32_t w : writes) kxwrtbl(1, w, u, err);
        // The file is read back only once it is closed, when all its records have been written
        // out.
        close(u);
        return bytes_of(p);
    }

    // RU in double precision with the given values at its first positions.
    void double_values(const std::vector<double>& v) {
        kxbas1::usedoublec = true;
        // The array covers all of RU, with zeros after the given values. `v` must not be longer
        // than that, since the copy does not check.
        doubles.assign(static_cast<std::size_t>(coef_size(RU)), 0.0);
        std::copy(v.begin(), v.end(), doubles.begin());
        // The callback lambda captures nothing, so it reaches the data through a static pointer.
        // The pointer is set again on each call because each test has its own fixture object.
        static std::vector<double>* values = nullptr;
        values = &doubles;
        program_callbacks::callbacks cb;
        cb.kxctp = [](std::int32_t cs, tpcsvcrpointers& r, tpcsvcdpointers& d, tpcsvcipointers& i, tpcscpointers& c,
                      std::string& e) {
            // The fixture's own callback fills in every pointer first; only then is RU's view
            // redirected to the doubles. In the reverse order the redirection could be
            // overwritten.
            test_kxctp(cs, r, d, i, c, e);
            if (cs == RU) point_view(d.pdvalues(2), values->data(), view_extents(RU));
        };
        cb.kdsssp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
        cb.kdsstp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
        cb.kdscsp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
        program_callbacks::register_callbacks(cb);
    }
};

// One golden case: the tables, the numbers of those to write to a single file in order, and values
// for RU. An empty `doubles` leaves the fixture's usual data in place.
struct golden {
    const char* name;
    std::vector<table_def> defs;
    std::vector<std::int32_t> writes;
    std::vector<double> doubles = {};
};

TEST_F(TableWrites, FilesMatchTheirGoldens) {
    const golden cases[] = {
        // An item over a superset of the index set: its values at the elements of the subset.
        {"table_two_arguments_superset", {{'S', {I2, I2}, {SMALL, SECTOR}}}, {1}, {}},
        {"table_one_argument_strings", {{'S', {STR}, {SECTOR}}}, {1}, {}},
        {"table_no_arguments", {{'S', {SCAL}, {}}}, {1}, {}},
        {"table_nofirstcol_then_longsetelt",
         {{'N', {I2}, {S, SECTOR}}, {'L', {I2}, {MID, -2}, {0, SECTOR}}},
         {1, 2},
         {}},
        {"table_value_forms", {{'S', {RU}, {U, S}}}, {1}, {0.0, 0.1, 0.09, 1e8, 1e-150, -1.5, 123456789.0, -0.05}},
    };
    // With the variable set, to whatever value, each golden is rewritten from the current output
    // before the comparison, so such a run does not test the contents.
    const bool update = std::getenv("VT_UPDATE_GOLDEN") != nullptr;
    for (const golden& g : cases) {
        SCOPED_TRACE(g.name);
        // SetUp and TearDown are called by hand around each case, in addition to gtest's calls
        // around the whole test, so that every case starts from a newly built model.
        SetUp();
        tables(g.defs);
        if (!g.doubles.empty()) double_values(g.doubles);
        const std::string got = write(g.writes);
        const std::string path = std::string(VT_TEST_DATA_DIR) + "/golden/" + g.name + ".txt";
        if (update) std::ofstream(path, std::ios::binary) << got;
        EXPECT_EQ(got, bytes_of(path));
        TearDown();
    }
}

TEST_F(TableWrites, RefusalsLeaveTheFileUnchanged) {
    struct refusal {
        table_def def;
        int code;
        const char* regex;
    };
    // In the third case the fixed element is number 1 of S, "a", which is missing from SECTOR, the
    // set of I2's second argument. In the last, I2 accepts S but RU does not, so one unsuitable
    // item refuses the whole table.
    const refusal cases[] = {
        {{'X', {I2}, {S, SECTOR}}, 4, "E-Unexpected wrTableType: X"},
        {{'S', {R3}, {S, SECTOR, TIME}}, 4, "E-Not implemented"},
        {{'S', {I2}, {S, -1}, {0, S}}, 4, "E-Element a not found in SECTOR"},
        {{'S', {I2, RU}, {S, SECTOR}}, 1, "E-Set S is not a subset of U, the argument set of RU in this table"},
    };
    for (const refusal& r : cases) {
        SCOPED_TRACE(r.regex);
        tables({r.def});
        const auto p = dir / "kept.csv";
        const std::int32_t u = open(p);
        VT_EXPECT_STOP(kxwrtbl(1, 1, u, err), r.code, r.regex);
        close(u);
        // Opening emptied the file, so unchanged here means zero bytes.
        EXPECT_EQ(bytes_of(p), "");
    }
}

// An intertemporal index set moves the item's positions by the offsets of its chain.
TEST_F(TableWrites, IntertemporalIndexSetUsesTheOffsets) {
    static std::vector<std::int32_t> values;
    values.resize(20);
    // Each value tells its position: with extents 4 by 5 and the first index running fastest, (i,
    // t) holds 100 + (i - 1) + 4(t - 1).
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = static_cast<std::int32_t>(100 + k);
    // I2's second argument becomes TIME. The set, the dimension of 5 and the {4, 5} view below
    // have to agree.
    qrinc1::csstn(k::csstnp(I2) + 1) = TIME;
    k::csdim(I2, 2) = 5;
    program_callbacks::callbacks cb;
    cb.kxctp = [](std::int32_t cs, tpcsvcrpointers& r, tpcsvcdpointers& d, tpcsvcipointers& i, tpcscpointers& c,
                  std::string& e) {
        test_kxctp(cs, r, d, i, c, e);
        if (cs == I2) point_view(i.pivalues(2), values.data(), {4, 5});
    };
    cb.kdsssp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
    program_callbacks::register_callbacks(cb);
    tables({{'S', {I2}, {-2, FWD}, {S, 0}}});
    // Row t3 is (2, 3), so 100 + 1 + 8 = 109. Each later period adds 4, giving 113 and 117; a
    // wrong offset would show up as a different number.
    EXPECT_EQ(write({1}), "   \n   \n   \n    ! Table with 1 columns of values\n"
                          "    ! Table has 3 rows which range over (\"bbbbbb\":FWD)\n   \n"
                          "     (\"bbbbbb\":FWD)  ,  I2, \n     (bbbbbb:t3) ,  109,\n     (bbbbbb:t4) ,  113,\n"
                          "     (bbbbbb:t5) ,  117,\n");
}

// Rows made too long by string values are refused before the heading is written.
TEST_F(TableWrites, TooLongRowsAreRefusedBeforeTheFirstLine) {
    static std::vector<char> text;
    // Room for three strings of 64 characters, matching the length set in cschlen.
    text.assign(3 * 64, 'x');
    k::cschlen(STR) = 64;
    program_callbacks::callbacks cb;
    cb.kxctp = [](std::int32_t cs, tpcsvcrpointers& r, tpcsvcdpointers& d, tpcsvcipointers& i, tpcscpointers& c,
                  std::string& e) {
        test_kxctp(cs, r, d, i, c, e);
        if (cs == STR) point_view(c.pcvalues1, text.data(), {static_cast<std::int64_t>(text.size())});
    };
    cb.kdsssp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
    program_callbacks::register_callbacks(cb);
    // The same item 200 times makes 200 * 64 = 12800 characters of values in a row, before any
    // separators.
    tables({{'S', std::vector<std::int32_t>(200, STR), {SECTOR}}});
    const auto p = dir / "kept.csv";
    const std::int32_t u = open(p);
    VT_EXPECT_STOP(kxwrtbl(1, 1, u, err), 4, "E-MaxLenLine is too small");
    close(u);
    EXPECT_EQ(bytes_of(p), "");
}

// DISPLAY of a part over subsets and a fixed element: the values are taken through the subset
// maps, and a double item stays double.
TEST_F(TableWrites, DisplayOverSubsetsMatchesItsGolden) {
    const auto p = dir / "subsets.dsp";
    const std::int32_t u = open(p);
    // One-element placeholders for the value arguments of kxwcvva. They hold only zero, so the
    // displayed numbers cannot come from them.
    float r = 0;
    double d = 0;
    std::int32_t i = 0;
    // Displays one coefficient over the given sets. A 0 in `elts` lets that argument range over
    // its set, and a positive number fixes it at that position, as with {0, 0, 2} for TIME.
    auto display = [&](std::int32_t cs, std::vector<std::int32_t> sets, std::vector<std::int32_t> elts) {
        kxwcvva("cs", cs, false, "dsp", u, "", "", false, "row", " ", false, 1, std::span<float>(&r, 1), 1, false, 1,
                std::span<double>(&d, 1), 1, false, 1, std::span<std::int32_t>(&i, 1), 1, true, sets, elts, true,
                k::numss, err);
    };
    kxdspi::reset();
    kxdspl::reset();
    // Set after the resets, which could otherwise undo it.
    kxdspi::dspdec = 2;
    display(R3, {MID, SECTOR, TIME}, {0, 0, 2});
    display(I2, {SMALL, SECTOR}, {0, 0});
    // Comes after the first two displays because it switches the model to double precision and
    // replaces the callbacks. The twelve values all differ, so an element taken from the wrong
    // position changes the output.
    double_values({1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5, 12.5});
    display(RU, {U, MID}, {0, 0});
    close(u);
    const std::string path = std::string(VT_TEST_DATA_DIR) + "/golden/display_over_subsets.txt";
    if (std::getenv("VT_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << bytes_of(p);
    EXPECT_EQ(bytes_of(p), bytes_of(path));
}

}  // namespace
