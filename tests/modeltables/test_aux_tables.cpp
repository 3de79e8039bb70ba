// The table-file readers and the element store against the model input writer's files: every
// column equals the writer's description; damaged headers stop naming what they hold.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "aux_fixture.hpp"
#include "fuzz/aux_file_reads.hpp"
#include "memory/qrinc3.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/set_expressions.hpp"
#include "runtime/vt_text.hpp"
#include "support/death_helpers.hpp"

namespace {

namespace mi = model_identity;
namespace k = kdkxcom1;

struct AuxTables : AuxFiles {
    axs_contents a;

    // What a generated program does before the table readers: open, read the statement file,
    // size every table to its count.
    void prepare(const mi::model_program& m) {
        open_aux(m);
        kxraxs(kxun1::axsun, axs_layout_version, a, e);
        vt_fuzz::size_tables(a, e);
    }
    void read_tables() {
        std::string datext;
        std::int32_t numucs = -1;
        kxrxt1(kxun1::axtun, "kx", datext, false, numucs, e);
        EXPECT_EQ(numucs, 4);
        kxrfe(kxun1::axtun, k::mmnst, k::numst, kxun1::el2un, e);
        kxtem(k::mmnst, k::numst, kxun1::el2un, e);
    }
    void TearDown() override {
        qrinc3::reset();
        qrinc5::reset();
        AuxFiles::TearDown();
    }
};

// Strings of a character header of the description, trimmed.
std::string text_at(const model_inputs::aux_header& h, std::int64_t i) {
    return std::string(vt::trim_right(std::string_view(h.chars).substr(static_cast<std::size_t>((i - 1) * h.strlen),
                                                                       static_cast<std::size_t>(h.strlen))));
}

TEST_F(AuxTables, Norvak3TablesAndElementsEqualTheWritersDescription) {
    const model_inputs::options o = inputs(mi::norvak3, 4, 3, 20);
    const model_inputs::model_description d = model_inputs::describe_model(o);
    prepare(mi::norvak3);
    read_tables();

    auto h = [&](const char* name) { return *d.header(name); };
    // character columns of one letter, and of longer strings
    for (const auto& [name, col, n] :
         {std::tuple{"IGPS", &k::igpostsim, k::numig}, std::tuple{"FMTP", &k::fmtp, k::numfm},
          std::tuple{"ELST", &k::stelst, k::numst}, std::tuple{"RDTP", &k::rdtp, k::numrd},
          std::tuple{"FLFM", &k::flfm, k::numfl}, std::tuple{"WRTP", &k::wrtp, k::numwr}})
        for (std::int32_t i = 1; i <= n; ++i) EXPECT_EQ(std::string(1, (*col)(i)), text_at(h(name), i)) << name << i;
    for (const auto& [name, col, n] :
         {std::tuple{"IGTP", &k::igtp, k::numig}, std::tuple{"CSNM", &k::csnam, k::numcs},
          std::tuple{"CSLB", &k::cslb, k::numcs}, std::tuple{"STNM", &k::stnam, k::numst},
          std::tuple{"FLLN", &k::fllnam, k::numfl}, std::tuple{"RDHD", &k::rdhd, k::numrd},
          std::tuple{"WRLN", &k::wrln, k::numwr}, std::tuple{"INNM", &qrinc5::innam, qrinc5::numin}})
        for (std::int32_t i = 1; i <= n; ++i) EXPECT_EQ((*col)(i), text_at(h(name), i)) << name << i;
    for (const auto& [name, col, n] :
         {std::tuple{"IGLN", &k::iglno, k::numig}, std::tuple{"NCSR", &k::ncsrig, k::numig},
          std::tuple{"CSRI", &k::csrig, k::tcsrig}, std::tuple{"IGTN", &k::igtbn, k::numig},
          std::tuple{"FSLM", &k::fmsizelhsmapinfo, k::numfm}, std::tuple{"FMLM", &k::fmlhsmapinfo, k::topfmlhsmapinfo},
          std::tuple{"CNIN", &k::csnind, k::numcs}, std::tuple{"CSTN", &qrinc1::csstn, k::ncsstn},
          std::tuple{"SZUB", &k::stszub, k::numst}, std::tuple{"ELAD", &k::stadd, k::numst},
          std::tuple{"RDFN", &k::rdfln, k::numrd}, std::tuple{"WRCN", &k::wrcsn, k::numwr}})
        for (std::int32_t i = 1; i <= n; ++i) EXPECT_EQ((*col)(i), h(name).ints[static_cast<std::size_t>(i - 1)]) << name << i;

    // derived columns
    EXPECT_EQ(k::topfmlhsmapinfo, 14);
    EXPECT_EQ(k::csstnp(1), 1);
    EXPECT_EQ(k::csstnp(4), 4);
    EXPECT_FALSE(k::csow(1));
    EXPECT_EQ(k::cstp(3), 'r');
    EXPECT_TRUE(k::flsm(1));
    EXPECT_EQ(k::flstat(2), 'n');
    EXPECT_EQ(k::rdcsn(1), 1);
    EXPECT_EQ(k::rdcsn(3), 3);
    EXPECT_FALSE(k::wrvar(1));
    EXPECT_EQ(k::wrarg(1, 1), 1);
    EXPECT_EQ(k::wrarg(1, 2), 2);
    EXPECT_EQ(k::totcvwritetable, 0);
    EXPECT_EQ(k::stpostsim(k::numst), 'n');
    for (std::int32_t i = k::numst + 1; i <= k::mmnst; ++i) EXPECT_EQ(k::stpostsim(i), '?');

    // the loop table, with the loop file for the begin record and the statement file after the end
    ASSERT_EQ(k::numloopig, 2);
    EXPECT_EQ(k::loopigarray[0].igno, 14);
    EXPECT_EQ(k::loopigarray[0].beginendtype, 'b');
    EXPECT_EQ(k::loopigarray[0].loopname, mi::loop_name);
    EXPECT_EQ(k::loopigarray[0].loopvalue, -1);
    EXPECT_EQ(k::loopigarray[0].switch_axsun, vt_list_int::list_int_get(axs_splitting::unit_list, 2));
    EXPECT_EQ(k::loopigarray[1].switch_axsun, kxun1::axsun);
    EXPECT_EQ(kxbas1::ntermssetexp(1), 0);
    EXPECT_EQ(kxbas1::dimsetexpstack, 100);

    // the element store: sets 1 and 2 named, set 3 not
    EXPECT_EQ(qrinc1::tpstel, 27);
    EXPECT_EQ(qrinc3::mmel, 27);
    EXPECT_EQ(qrinc3::stel(1), vt::pad("r1", 12));
    EXPECT_EQ(qrinc3::stel(5), vt::pad("c1", 12));
    EXPECT_EQ(qrinc3::longstel(7), vt::pad("Column 3", 40));
    EXPECT_FALSE(vtio::is_open(kxun1::el2un));
    EXPECT_TRUE(temp_files().size() == 1);  // the loop file only
}

TEST_F(AuxTables, ElementFileIsNamedAfterTheCommandFileAndDeleted) {
    inputs(mi::norvak1, 2, 2, 5);
    vtbas1_variables::cmdfil = (dir / "norvak1.cmf").string();
    prepare(mi::norvak1);
    qrinc1::dopre = qrinc1::runtel = true;
    std::string datext;
    std::int32_t numucs = 0;
    kxrxt1(kxun1::axtun, "kx", datext, false, numucs, e);
    kxrfe(kxun1::axtun, k::mmnst, k::numst, kxun1::el2un, e);
    EXPECT_TRUE(std::filesystem::exists(dir / "norvak1.el2"));
    kxtem(k::mmnst, k::numst, kxun1::el2un, e);
    EXPECT_FALSE(std::filesystem::exists(dir / "norvak1.el2"));
    EXPECT_EQ(qrinc1::tpstel, 2 + 2 + 5);
    EXPECT_EQ(qrinc3::stel(9), vt::pad("e5", 12));
    EXPECT_EQ(qrinc3::longstel(3), vt::pad("Column 1", 40));
}

// Damaged table files stop with the header, what was expected and what was found.
TEST_F(AuxTables, DamagedHeadersStop) {
    struct variant_case {
        const char* variant;
        const char* header;
        const char* text;
    };
    const variant_case cases[] = {
        {"missing-header", "CSTN", "There is no header 'CSTN' on the file.*E-HEADER NOT FOUND"},
        {"missing-header", "LSTL", "There is no header 'LSTL' on the file.*E-HEADER NOT FOUND"},
        {"header-size", "STNM", "Header 'STNM'.*Expected 3 strings of length 12;.*found 4 strings of length 12"
                                ".*E-Auxiliary Table file header of wrong size"},
        {"header-size", "RDAG", "Header 'RDAG'.*Expected 3 rows and 7 columns of integers;.*found integers, size 4x7"},
        {"header-size", "LSTL", "Header 'LSTL'.*Expected 27 strings of length 40"},
        {"header-size", "NMLP", "Header 'NMLP'.*Expected 1 rows"},
    };
    for (const variant_case& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + "=" + c.header);
        inputs(mi::norvak1, 4, 3, 20, c.variant, c.header);
        VT_EXPECT_STOP(
            {
                prepare(mi::norvak1);
                read_tables();
                termination::vtstop(" ");
            },
            1, c.text);
        EXPECT_TRUE(temp_files().empty());
    }
}

// One value of an integer header of norvak1's table file changed, the rest as the writer makes it.
void write_with_value(const model_inputs::options& o, const std::string& header, std::int64_t row,
                      std::int32_t value) {
    model_inputs::model_description d = model_inputs::describe_model(o);
    bool done = false;
    for (model_inputs::aux_header& h : d.axt)
        if (h.name == header && row >= 1 && row <= static_cast<std::int64_t>(h.ints.size())) {
            h.ints[static_cast<std::size_t>(row - 1)] = value;
            h.library_written = false;
            done = true;
        }
    ASSERT_TRUE(done) << header << " row " << row;
    model_inputs::write_table_file(model_inputs::table_file_name(o), d);
}

// The text as a pattern that matches it alone.
std::string literal(const std::string& text) {
    std::string p;
    for (const char ch : text) {
        if (std::string_view(".[]{}()*+?^$|\\").find(ch) != std::string_view::npos) p += '\\';
        p += ch;
    }
    return p;
}

// A number that indexes another table and lies outside it stops where the table file is read,
// with the header, row, value and range, and the internal-error stop (exit code 4).
TEST_F(AuxTables, NumbersOutsideTheirTablesStopNamingTheEntry) {
    struct number_case {
        const char* header;
        std::int64_t row;
        std::int32_t value;
        const char* line;
    };
    const number_case cases[] = {
        {"IGTN", 5, 4, "Header 'IGTN' of the Auxiliary Table file holds 4 in row 5, where a set number from 1 to 3 is expected."},
        {"IGTN", 7, 0, "Header 'IGTN' of the Auxiliary Table file holds 0 in row 7, where a read number from 1 to 3 is expected."},
        {"CSRI", 1, 5, "Header 'CSRI' of the Auxiliary Table file holds 5 in row 1, where a coefficient number from 1 to 4 is expected."},
        {"CSTN", 1, -1, "Header 'CSTN' of the Auxiliary Table file holds -1 in row 1, where a set number from 1 to 3 is expected."},
        {"WRCN", 1, -1, "Header 'WRCN' of the Auxiliary Table file holds -1 in row 1, where a coefficient number from 1 to 4 is expected."},
        {"RDFN", 1, -2, "Header 'RDFN' of the Auxiliary Table file holds -2 in row 1, where a file number (0 or -1 for none or the terminal) from 1 to 2 is expected."},
        {"STEF", 1, 3, "Header 'STEF' of the Auxiliary Table file holds 3 in row 1, where a file number from 0 to 2 is expected."},
        {"FMLC", 1, 5, "Header 'FMLC' of the Auxiliary Table file holds 5 in row 1, where a coefficient number (0 or less for none) from -2147483648 to 4 is expected."},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " row " + std::to_string(c.row));
        const model_inputs::options o = inputs(mi::norvak1);
        write_with_value(o, c.header, c.row, c.value);
        VT_EXPECT_STOP(
            {
                prepare(mi::norvak1);
                read_tables();
                termination::vtstop(" ");
            },
            4, literal(c.line) + "(.|\n)*" + literal(std::string("(ERROR RETURN FROM ROUTINE:KXRXT1)\n (E-Unexpected ") + c.header + ")"));
    }
}

// Runs in one folder without a Command file each take an element file of their own: the name
// taken by making the file is the one opened (a run that let go of it in between saw another run
// take it, and then deleted that run's file or could not open its own).
TEST_F(AuxTables, RunsInOneFolderEachTakeAnElementFileOfTheirOwn) {
    inputs(mi::norvak1);
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    int failed = 0;
    for (int round = 0; round < 6; ++round) {
        std::vector<pid_t> runs;
        for (int r = 0; r < 8; ++r) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                std::freopen("/dev/null", "w", stdout);
                prepare(mi::norvak1);
                read_tables();
                std::_Exit(e.empty() || e[0] != 'E' ? 0 : 1);
            }
            if (pid > 0) runs.push_back(pid);
        }
        for (const pid_t pid : runs) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        }
    }
    std::filesystem::current_path(here);
    EXPECT_EQ(failed, 0);
}

// The markers the tables define for "none" and "the terminal" are read as they stand.
TEST_F(AuxTables, NumbersWithTheirMarkersAreRead) {
    struct marker_case {
        const char* header;
        std::int64_t row;
        std::int32_t value;
    };
    const marker_case cases[] = {{"RDFN", 1, 0}, {"RDFN", 1, -1}, {"WRFN", 1, -1}, {"FMLC", 1, 0},
                                 {"FMLC", 1, -7}, {"STEF", 1, 0},  {"STZC", 1, 0},  {"CSMD", 1, 0}};
    for (const marker_case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " = " + std::to_string(c.value));
        const model_inputs::options o = inputs(mi::norvak1);
        write_with_value(o, c.header, c.row, c.value);
        VT_EXPECT_STOP(
            {
                prepare(mi::norvak1);
                read_tables();
                std::exit(0);
            },
            0, "");
    }
}

}  // namespace
