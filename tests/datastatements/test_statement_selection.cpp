// Statement choice per pass on hand-built model tables.
#include <gtest/gtest.h>

#include "datastatements/model_fixture.hpp"
#include "datastatements/statement_selection.hpp"
#include "support/death_helpers.hpp"

namespace {

using namespace ds_fixture;

enum class pass { prelim, first, later, post1, post2, post3 };

struct run_flags {
    bool dowr = true, dods = true, doas = true, wtalls = false, dsalls = false;
    std::int32_t doalli = 0;
};

void select(pass p, run_flags f = {}) {
    qrinc1::prelim = p == pass::prelim;
    qrinc1::dopre = true;
    psimmod1::postsimpass1 = p == pass::post1;
    psimmod1::postsimpass2 = p == pass::post2;
    psimmod1::postsimpass3 = p == pass::post3;
    const std::int32_t kstep = p == pass::later ? 2 : 1;
    std::string errmes;
    kxrftd(f.doalli, 0, range_test_modes::initial_values::none, kstep, 1, 1, f.dowr, f.dods, f.doas, f.wtalls,
           f.dsalls, false, false, false, false, kdkxcom1::numig, true, true, true, false, false, 0, false,
           false, errmes);
}

class StatementSelection : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }
};

// A data model: a SET needing C1, reads of one file, a mapping read, a formula, a write of the
// formula's result, a write of C1 and a read from the terminal.
void data_model() {
    coefficients({{"C1"}, {"C2"}, {"MAP", true}, {"C4"}, {"C5"}});
    statements({
        {"st", {1}},        // 1 SET needs C1
        {"rd", {1, 1}},     // 2 READ C1 from file 1
        {"rd", {2, 1}},     // 3 READ C2 from file 1
        {"rd", {3, 2}},     // 4 READ MAP from file 2
        {"fm", {4, 2}},     // 5 FORMULA C4 = C2
        {"wr", {4}},        // 6 WRITE C4
        {"wr", {1}},        // 7 WRITE C1
        {"rd", {5, -1}},    // 8 READ C5 from the terminal
    });
}

TEST_F(StatementSelection, DataModelPerPass) {
    struct row {
        pass p;
        const char* doig;
        const char* cscalc;
    };
    const row rows[] = {
        // preliminary pass: what the SET needs, the mapping, the terminal; reads of file 1 go
        // together; the WRITE of C1 is accepted because C1 is calculated on that pass
        {pass::prelim, "nyyynnyy", "ynyny"},
        // first pass: the writes pull in the formula and the reads
        {pass::first, "nyyyyyyn", "yyyyn"},
        // a later pass without writes on every pass: nothing
        {pass::later, "nnnnnnnn", "nnnnn"},
        // post-simulation pass 1 reads every non-mapping coefficient
        {pass::post1, "nyyynnny", "yyyny"},
    };
    for (const row& r : rows) {
        data_model();
        select(r.p);
        EXPECT_EQ(doig(), r.doig) << static_cast<int>(r.p);
        EXPECT_EQ(cscalc(), r.cscalc) << static_cast<int>(r.p);
    }
}

TEST_F(StatementSelection, WritesOnLaterPassesOnlyWhenAskedFor) {
    data_model();
    run_flags f;
    f.wtalls = true;
    select(pass::later, f);
    EXPECT_EQ(doig(), "nyynyyyn");
    f.dowr = false;
    data_model();
    select(pass::first, f);
    EXPECT_EQ(doig(), "nnnynnnn");
}

// LOOP 2 .. END LOOP 5 with a loop-control formula; only the last statement of the body needed.
void loop_model() {
    coefficients({{"C1"}, {"C2"}, {"C3"}});
    statements({
        {"rd", {1, 1}},        // 1
        {"lp", {}},            // 2 LOOP
        {"fm", {-101}},        // 3 loop control
        {"fm", {2, 1}},        // 4 C2 = C1 (not needed)
        {"fm", {3, 1}},        // 5 C3 = C1
        {"lp", {}},            // 6 END LOOP
        {"wr", {3}},           // 7 WRITE C3
    });
    loops({{2, 'b', 1, 6, "L", 1, 0}, {6, 'e', 1, 2, "L", 1, 0}});
}

TEST_F(StatementSelection, LoopNeededThroughItsLastStatement) {
    loop_model();
    select(pass::first);
    EXPECT_EQ(doig(), "yyynyyy");
    EXPECT_EQ(cscalc(), "yny");
    // a pass on which nothing in the loop is needed leaves LOOP, END LOOP and control 'n'
    loop_model();
    select(pass::later);
    EXPECT_EQ(doig(), "nnnnnnn");
}

TEST_F(StatementSelection, AssertionsAndRandomDraws) {
    coefficients({{"C1"}, {"C2"}, {"C3"}});
    statements({
        {"fm", {1}},           // 1 C1 = random
        {"fm", {2}},           // 2 C2 = random (not needed itself)
        {"fm", {3, 1}},        // 3 C3 = C1 + random
        {"wr", {3}},           // 4
        {"fm", {-100, 3}},     // 5 ASSERTION on C3
    });
    kdkxcom1::fmhasrandom(1) = kdkxcom1::fmhasrandom(2) = kdkxcom1::fmhasrandom(3) = 'y';
    select(pass::first);
    EXPECT_EQ(doig(), "yyyyy");
    // on the preliminary pass the assertion needs C3, which nothing calculates there
    select(pass::prelim);
    EXPECT_EQ(doig(), "nnnnn");
    kdkxcom1::igtp(4) = "st";  // a SET that needs C3 makes C3 calculated on the preliminary pass
    select(pass::prelim);
    EXPECT_EQ(doig(), "yyyny");
    kxbas1::doasch = 'n';
    select(pass::prelim);
    EXPECT_EQ(doig(), "yyynn");
}

TEST_F(StatementSelection, NoStatements) {
    coefficients({{"C1"}});
    statements({});
    kdkxcom1::cscalc(1) = 'y';
    select(pass::first);
    EXPECT_EQ(cscalc(), "n");
}

TEST_F(StatementSelection, RefusedTables) {
    struct stop_case {
        std::vector<statement> ss;
        pass p;
        std::int32_t doalli;
        const char* message;
    };
    const stop_case cases[] = {
        {{{"ds", {1, 1}}}, pass::first, 0, "E-Expect NCSRIG=1 for display"},
        {{{"fm", {-5}}}, pass::first, 0, "E-Unexpected CSNO here: -5"},
        {{{"rd", {9, 1}}}, pass::first, 1, "out of range .coefficient 9. for statement 1"},
        {{{"rd", {1, 1}}}, pass::prelim, 1, "E-PRELIM/DOALLI problem"},
        {{{"fm", {1, 0}}}, pass::first, 1, "E-Expect CSRIG positive except on PostSimPass3 or 2"},
        {{{"wr", {1}, 7}}, pass::first, 0, "out of range .write row 7. for statement 1"},
    };
    for (const stop_case& c : cases) {
        coefficients({{"C1"}});
        statements(c.ss);
        run_flags f;
        f.doalli = c.doalli;
        VT_EXPECT_STOP(select(c.p, f), 4, c.message);
    }
}

}  // namespace
