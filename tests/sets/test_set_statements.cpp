// SET statements at run time: the kinds, placement out of set-number order, names, refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "platform/record_io.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/set_expressions.hpp"
#include "sets/set_statements.hpp"
#include "tests/sets/sets_fixture.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/scratch_dir.hpp"

using namespace kdkxcom1;

namespace {

// The callback hands out the address of this variable, so it must outlive the call. A test changes
// the size a coefficient supplies by assigning to it.
std::int32_t size_value = 5;

// The statements of a small model: set k is defined by instruction group k.
class SetStatements : public Sets {
protected:
    void SetUp() override {
        Sets::SetUp();
        // Starting from the registered callbacks replaces kxctp and leaves the others as they
        // were.
        program_callbacks::callbacks cb = program_callbacks::registered();
        cb.kxctp = [](std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, tpcsvcipointers& i, tpcscpointers&,
                      std::string&) { i.pivalues(1).point_at(&size_value, {1}); };
        program_callbacks::register_callbacks(cb);
        // The value is set again for each test because one of them leaves it at -2.
        size_value = 5;
        qrinc1::runtel = qrinc1::runtsz = qrinc1::runtss = true;
        // With these two flags set the statements take effect on the current pass.
        qrinc1::dopre = qrinc1::prelim = true;
        kxrun1::fstpas = true;
    }
    void TearDown() override {
        kxbas1::reset_set_expressions();
        Sets::TearDown();
    }
    // Makes every set a SET statement: instruction group k is the statement of set k.
    void statements() {
        for (std::int32_t s = 1; s <= numst; ++s) {
            igtp(s) = "st";
            igtbn(s) = s;
            igpostsim(s) = stpostsim(s);
            // Sets marked 'f' keep their listed elements and place. The others go back to size -1
            // and address 0, so that their statement has to work both out. This also sets stszst
            // to 'e', so a test that wants another size kind must assign it after calling
            // statements().
            if (stelstorig(s) != 'f') {
                ssz(s) = -1;
                stadd(s) = 0;
                stszst(s) = 'e';
            }
        }
        numig = numst;
    }
    // The meaning of the last two arguments depends on the kind: first and last value for an
    // intertemporal set, the two factors for a product, the source set and the coefficient for a
    // ranking.
    void kind(std::int32_t s, std::int32_t code, std::int32_t in = 0, std::int32_t ein = 0) {
        stiscn(s) = stiecn(s) = code;
        stisin(s) = in;
        stiein(s) = ein;
    }
    std::string run(std::int32_t igno) {
        vt_output::terminal_capture cap;
        kxst("kx", igno, true, e);
        return cap.text();
    }
    // For runs that stop: the lines go where the death test reads them.
    void stop_run(std::int32_t igno) { kxst("kx", igno, true, e); }
};

}  // namespace

TEST_F(SetStatements, TheKindsOutOfSetNumberOrder) {
    // 1 ALL listed; 2 NU fixed size without names; 3 CSZ size from a coefficient; 4 T stem t from
    // -1 to 1; 5 EQ = ALL; 6 PR = ALL x T; 7 EX = EQ u "z"; 8 CMP = ALL - NU; 9 CND: elements 2 and
    // 4 of ALL.
    model({{"ALL", {"a", "b", "c", "d"}}, {"NU", {}, 3}, {"CSZ", {}, 0}, {"T", {}, -1, 'i', 0, 'i'},
           {"EQ", {}, -1, 'n', 0, '='}, {"PR", {}, -1, 'n', 0, 'p'}, {"EX", {}, -1, 'n', 0, 'E'},
           {"CMP", {}, 0, 'n', 0, 'u'}, {"CND", {}, -1, 'n', 0, 'F'}},
          {{9, 1, 'e'}});
    statements();
    // NU has a fixed size and CSZ takes its size from coefficient 1, which the callback supplies
    // as 5.
    stszst(2) = 'f';
    stszst(3) = 'c';
    stszcn(3) = 1;
    kind(4, 0, -1, 1);
    stistm(4) = "t";
    kind(5, kxbas1::setequalityint, 1);
    kind(6, kxbas1::setproductint, 1, 4);
    kind(7, kxbas1::setexpressionint);
    kind(8, kxbas1::setcomplementint);
    kind(9, kxbas1::setconditionint, 1, 1);
    kxbas1::ntermssetexp.set_rows(9, 0);
    kxbas1::numsetsingleton.set_rows(9, 0);
    kxbas1::ntermssetexp(7) = 3;
    kxbas1::numsetsingleton(7) = 1;
    kxbas1::ntermssetexp(8) = 3;
    kxbas1::setexparray.set_rows(6, 0);
    // The first three terms belong to EX and the last three to CMP, in set-number order as the
    // counts require. Here -21 picks the singleton "z".
    const std::int32_t terms[] = {5, kxbas1::unionint, -21, 1, kxbas1::complementint, 2};
    for (std::int32_t k = 1; k <= 6; ++k) kxbas1::setexparray(k) = terms[k - 1];
    kxbas1::setsingletonarray.set_rows(1, "z");
    kxbas1::dimntermssetexp = kxbas1::dimnumsetsingleton = 9;
    kxbas1::dimsetsingletonarray = 1;
    qrinc6::allssm("d", 4, e);
    ssmpst(1) = 1;
    // The map starts as one flag per element of ALL: 0, 1, 0, 1 selects b and d.
    for (std::int64_t i = 1; i <= 4; ++i) qrinc6::ssmp(i) = i % 2 == 0 ? 1 : 0;

    // A set runs after those whose size it needs: EQ before EX, T before PR and NU before CMP. ALL
    // can come last because its elements are already listed. The sizes follow from the operands:
    // PR has 4 * 3 = 12, and CMP has 4 - 3 = 1 although NU has no names.
    struct step {
        std::int32_t igno;
        const char* lines;
    } steps[] = {
        {4, " Set 'T'\n   [Set has size 3.]\n"},
        {5, " Set 'EQ'\n   [Set has size 4.]\n"},
        {7, " Set 'EX'\n   [Set has size 5.]\n"},
        {2, " Set 'NU'\n   [Set has size 3.]\n"},
        {3, " Set 'CSZ'\n   [Set has size 5.]\n"},
        {6, " Set 'PR'\n   [Set has size 12.]\n"},
        {8, " Set 'CMP'\n   [Set has size 1.]\n"},
        {9, " Set 'CND'\n   [Set has size 2.]\n"},
        {1, " Set 'ALL'\n   [Set has size 4.]\n"},
    };
    for (const step& st : steps) {
        SCOPED_TRACE(st.igno);
        EXPECT_EQ(run(st.igno), st.lines);
        EXPECT_EQ(stszub(st.igno), ssz(st.igno));
    }
    EXPECT_EQ(names(4), (std::vector<std::string>{"t[-1]", "t[0]", "t[1]"}));
    EXPECT_EQ(stist(4), -1);
    EXPECT_EQ(names(5), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(names(7), (std::vector<std::string>{"a", "b", "c", "d", "z"}));
    const std::vector<std::string> pr = names(6);
    EXPECT_EQ(pr[0], "a_t[-1]");
    EXPECT_EQ(pr[1], "b_t[-1]");
    EXPECT_EQ(pr[11], "d_t[1]");
    EXPECT_EQ(long_names(6)[0], "a.t[-1]");
    EXPECT_EQ(names(9), (std::vector<std::string>{"b", "d"}));
    // The map of flags has become a list of the two selected elements.
    EXPECT_EQ(map_of(1).size(), 2u);
    // Placed in set-number order whatever the order of the statements.
    std::int32_t at = 1;
    // NU, CSZ and CMP are left out as they have no names and take up no room. ALL starts at 1, T
    // at 5, EQ at 8, PR at 12, EX at 24 and CND at 29, which makes 30 the last position in use.
    for (std::int32_t s : {1, 4, 5, 6, 7, 9}) {
        EXPECT_EQ(stadd(s), at) << s;
        at += ssz(s);
    }
    EXPECT_EQ(qrinc1::tpstel, at - 1);
    // A pass on which the statement takes no effect writes nothing.
    qrinc1::prelim = false;
    qrinc1::didpre = true;
    EXPECT_EQ(run(4), "");
}

// 70000 * 70000 is 4900000000, so the product has to be formed in more than 32 bits for the
// comparison with 2147483647 to mean anything. F1 and F2 have sizes without names, which is enough
// to reach the check.
TEST_F(SetStatements, SizesThatAreRefused) {
    // A product beyond the 4-byte range.
    model({{"F1", {}, 70000}, {"F2", {}, 70000}, {"PR", {}, -1, 'n', 0, 'p'}});
    statements();
    kind(3, kxbas1::setproductint, 1, 2);
    VT_EXPECT_STOP(stop_run(3), 1,
                   " Set 'PR'\n \n  Error in specifying size of set 'PR'\\.\n  Specified size 4900000000 exceeds the "
                   "largest set size 2147483647\\.\n(.|\n)*E-Unexpected set size");
    // A negative size coefficient, whatever runtsz says.
    model({{"CSZ", {}, 0}});
    statements();
    stszst(1) = 'c';
    stszcn(1) = 1;
    size_value = -2;
    VT_EXPECT_STOP(stop_run(1), 1, "  Specified set size is negative\\.\n(.|\n)*E-Unexpected set size");
}

// This is the clash that kxelpr returns as problem 3. Seen from the statement, it becomes a
// message with both product positions and a stop.
TEST_F(SetStatements, ProductWhoseJoinedNamesCoincide) {
    model({{"F1", {"a", "a_b"}}, {"F2", {"b_c", "c"}}, {"PR", {}, -1, 'n', 0, 'p'}});
    statements();
    kind(3, kxbas1::setproductint, 1, 2);
    VT_EXPECT_STOP(stop_run(3), 1,
                   "  Unable to assign names for elements of Set product\\.\n  \\[Elements 1 and 4 of the product would "
                   "both be named \"a_b_c\"\\.\\]\n(.|\n)*4\\.6\\.10(.|\n)*E-Product not set up");
}

TEST_F(SetStatements, ConditionMapAtTheEndOfTheStore) {
    model({{"BIG", {"a", "b", "c"}}, {"CND", {}, -1, 'n', 0, 'F'}}, {{2, 1, 'e'}});
    statements();
    kind(2, kxbas1::setconditionint, 1, 1);
    qrinc6::allssm("d", 5, e);
    ssmpst(1) = 3;  // entries 3..5: the last positions of the store
    qrinc6::ssmp(3) = 1;
    qrinc6::ssmp(4) = 0;
    qrinc6::ssmp(5) = 1;
    run(2);
    EXPECT_EQ(names(2), (std::vector<std::string>{"a", "c"}));
    // The flags 1, 0, 1 are overwritten in place by the selected element numbers, packed to the
    // front and filled up with 0: 1, 3, 0.
    EXPECT_EQ(qrinc6::ssmp(3), 1);
    EXPECT_EQ(qrinc6::ssmp(4), 3);
    EXPECT_EQ(qrinc6::ssmp(5), 0);
    // A map that would run past the store is an internal error, not a write beyond it.
    model({{"BIG", {"a", "b", "c"}}, {"CND", {}, -1, 'n', 0, 'F'}}, {{2, 1, 'e'}});
    statements();
    kind(2, kxbas1::setconditionint, 1, 1);
    // Three elements from position 3 need entries 3 to 5, so a store of 4 is one entry short.
    qrinc6::allssm("d", 4, e);
    ssmpst(1) = 3;
    VT_EXPECT_STOP(stop_run(2), 4, "E-Condition map outside the subset-map store");
}

namespace {

// Names read from headers of a header-array file open on the read channel.
class NamesFromFile : public SetStatements {
protected:
    static constexpr std::int32_t unit = 65;
    // The pointer lets TearDown destroy the file ahead of the base class teardown.
    std::unique_ptr<scratch_ha_file> file;
    void SetUp() override {
        SetStatements::SetUp();
        file = std::make_unique<scratch_ha_file>(unit, "vt_sets_names_");
        vt_output::terminal_capture quiet;
        put("GOOD", {"Food", "agr", "MFG_2", "x@y", "ab:::Long name", "cd::ef"});
        put("BLNK", {"a", " "});
        put("DIGT", {"a", "1ab"});
        put("SPCE", {"a b"});
        put("HYPH", {"ok", "a-b"});
        put("DUPL", {"abc", "x", "ABC"});
        // The two names differ in their last character, which is beyond the 12 kept for an element
        // name. Once cut they are equal apart from case.
        put("LONG", {"abcdefghijklmX", "ABCDEFGHIJKLmY"});
        put("TWO_", {"p", "q"});
    }
    void TearDown() override {
        file.reset();
        SetStatements::TearDown();
    }
    void put(const char* h, const std::vector<std::string>& names) {
        vt::array1<std::string> a(static_cast<std::int64_t>(names.size()));
        a.vec() = names;
        // A header has one string width for all its names, so the longest name sets it.
        std::int32_t chl = 1;
        for (const std::string& s : names) chl = std::max(chl, static_cast<std::int32_t>(s.size()));
        putcv(unit, h, a, static_cast<std::int32_t>(names.size()), 1, static_cast<std::int32_t>(names.size()), chl,
              "names", e);
    }
    // Set 2 takes its names from header h; set 1 is a listed set before it.
    std::string read_set(const char* h, bool sertab = true, char szst = 'e', std::int32_t ub = 0, bool capture = true) {
        // Set 1 has one element, so the names read for set 2 must start at position 2.
        model({{"L", {"l1"}}, {"RD", {}, -1, 'n', 0, 'r'}});
        statements();
        stelfn(2) = 1;
        stelhd(2) = h;
        stszst(2) = szst;
        stszub(2) = ub;
        kxrun1::rdun = unit;
        // The set asks for file 1, and lfnord names that same file as the one open on rdun.
        kxrun1::lfnord = 1;
        // A run that is expected to stop must not be captured, or its lines would not reach the
        // death test.
        if (!capture) {
            kxst("kx", 2, sertab, e);
            return "";
        }
        vt_output::terminal_capture cap;
        kxst("kx", 2, sertab, e);
        return cap.text();
    }
};

}  // namespace

// Three colons set off a separate long name, while cd::ef gives the name cd and the long name
// cd:ef; a name without colons is its own long name. The hyphen in a-b passes because sertab is
// false, and the fixed size 2 agrees with the two names in the header.
TEST_F(NamesFromFile, NamesAreSplitAndChecked) {
    EXPECT_EQ(read_set("GOOD"), " Set 'RD'\n   [Set has size 6.]\n");
    EXPECT_EQ(names(2), (std::vector<std::string>{"Food", "agr", "MFG_2", "x@y", "ab", "cd"}));
    EXPECT_EQ(long_names(2)[4], "Long name");
    EXPECT_EQ(long_names(2)[5], "cd:ef");
    EXPECT_EQ(long_names(2)[0], "Food");
    EXPECT_EQ(stadd(2), 2);
    read_set("HYPH", false);
    EXPECT_EQ(names(2), (std::vector<std::string>{"ok", "a-b"}));
    read_set("TWO_", true, 'f', 2);
    EXPECT_EQ(names(2), (std::vector<std::string>{"p", "q"}));
}

TEST_F(NamesFromFile, Refusals) {
    // The refusals over the style of a name share this ending, and they occur with sertab true.
    // Blank and duplicate names are refused with sertab false as well, as the rows for BLNK and
    // LONG show.
    const std::string flexible =
        "\n \n  If you wish to use this element name, add the statement\n    \"set elements read style = flexible ;\" "
        "\n  to your Command file\\.\n(.|\n)*4\\.6\\.9(.|\n)*E-Illegal element name \\(KELDO style\\)";
    struct row {
        const char* header;
        bool sertab;
        std::string regex;
    } rows[] = {
        {"BLNK", true, "\n   Element name number 2 is all blanks\\.\n   This is not allowed\\.\n(.|\n)*E-One name blank"},
        {"BLNK", false, "E-One name blank"},
        {"DIGT", true, "\n  Element number 2 \"1ab\" does not begin with a letter\\.\n   This is normally not allowed\\." + flexible},
        {"SPCE", true, "\n  Element number 1 \"a b\" has a space in its name\\.\n   Normally characters must be letters, "
                       "digits, \"_\" or \"@\"\\." + flexible},
        {"HYPH", true, "\n  Element number 2 \"a-b\" contains character \"-\"\\.\n   Normally characters must be "
                       "letters, digits, \"_\" or \"@\"\\." + flexible},
        {"DUPL", true, "\n   Element numbers 1 and 3 are the same 'abc' \\(ignoring case\\)\\.\n   This is not "
                       "allowed\\.\n(.|\n)*E-Duplicate names"},
        {"LONG", false, "Element numbers 1 and 2 are the same 'abcdefghijkl'(.|\n)*E-Duplicate names"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.header);
        VT_EXPECT_STOP(read_set(r.header, r.sertab, 'e', 0, false), 1, r.regex);
    }
    VT_EXPECT_STOP(read_set("TWO_", true, 'f', 3, false), 1,
                   "\n   At header 'TWO_' expected 3 names but found 2\\.\n(.|\n)*E-Unexpected number of names");
}

TEST_F(SetStatements, EqualityConvertsBracketsAndStemsWithoutBrackets) {
    // T: stem y from 0 to 2; N = T (non-intertemporal copy); U = N back to intertemporal.
    model({{"T", {}, -1, 'i', 0, 'i'}, {"N", {}, -1, 'n', 0, '='}, {"U", {}, -1, 'i', 0, '='},
           {"E", {}, -1, 'i', 0, 'i'}, {"BIG", {}, -1, 'i', 0, 'i'}});
    statements();
    kind(1, 0, 0, 2);
    stistm(1) = "y";
    kind(2, kxbas1::setequalityint, 1);
    kind(3, kxbas1::setequalityint, 2);
    kind(4, 0, 5, 3);  // end below start: size 0
    // With brackets the last name, stem6x[10000], would take 13 characters. The brackets are
    // dropped for the whole set, so even the first name is stem6x1, and the longest takes 11.
    kind(5, 0, 1, 10000);
    stistm(5) = "stem6x";
    EXPECT_EQ(run(1), " Set 'T'\n   [Set has size 3.]\n");
    EXPECT_EQ(run(2), " Set 'N'\n   [Converting intertemporal set to non-intertemporal]\n   [Set has size 3.]\n");
    EXPECT_EQ(run(3), " Set 'U'\n   [Converting non-intertemporal set to intertemporal]\n   [Set has size 3.]\n");
    EXPECT_EQ(names(2), (std::vector<std::string>{"y(0)", "y(1)", "y(2)"}));
    EXPECT_EQ(long_names(2), (std::vector<std::string>{"y[0]", "y[1]", "y[2]"}));
    // Converting back does not restore the square brackets: U keeps the round ones that N was
    // given.
    EXPECT_EQ(names(3), (std::vector<std::string>{"y(0)", "y(1)", "y(2)"}));
    EXPECT_EQ(run(4), " Set 'E'\n   [Set has size 0.]\n");
    run(5);
    EXPECT_EQ(names(5)[0], "stem6x1");
    EXPECT_EQ(names(5)[9999], "stem6x10000");
}

// The values 3, 1, 2 belong to e1, e2, e3, so rising order is e2, e3, e1 and falling order is its
// reverse. The long names move together with the short ones.
TEST_F(Sets, RankedOrder) {
    struct row {
        bool down;
        std::vector<std::string> expect;
    } rows[] = {{false, {"e2", "e3", "e1"}}, {true, {"e1", "e3", "e2"}}};
    for (const row& r : rows) {
        model({{"O", {"e1", "e2", "e3"}}, {"R", {"", "", ""}}});
        vt::array1<float> values{3.0f, 1.0f, 2.0f};
        kxstrnk(3, r.down, kdkxcom1::stadd(1), kdkxcom1::stadd(2), qrinc3::mmel, qrinc3::stel, values, e);
        EXPECT_EQ(names(2), r.expect);
        EXPECT_EQ(long_names(2)[0], r.expect[0] + " long");
    }
}

namespace {

// These vectors live outside the test because the callback captures nothing and passes on pointers
// to their data.
std::vector<float> ranking_real{3.0f, 1.0f, 2.0f};
std::vector<std::int32_t> ranking_int{7, 9, 8};

// A ranked set takes the current values of the coefficient that ranks it: a real one, or an
// integer one whose values rank as reals.
TEST_F(SetStatements, RankedSetTakesTheCoefficientsCurrentValues) {
    struct row {
        char cstp_of_1;
        const char* dir;
        std::vector<std::string> expect;
    } rows[] = {{'r', "u", {"e2", "e3", "e1"}}, {'r', "d", {"e1", "e3", "e2"}}, {'i', "u", {"e1", "e3", "e2"}}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(1, r.cstp_of_1) + r.dir);
        model({{"O", {"e1", "e2", "e3"}}, {"R", {}, -1, 'n', 0, 'R'}});
        statements();
        kind(2, kxbas1::setrankedint, 1, 1);
        // For a ranked set this field holds the direction, "u" or "d"; for an intertemporal set it
        // holds the stem.
        stistm(2) = r.dir;
        allcs(1, e);
        numcs = 1;
        csnam(1) = "RANK";
        cstp(1) = r.cstp_of_1;
        csnind(1) = 1;
        csstnp(1) = 1;
        cspostsim(1) = 'n';
        csiufm(1) = 'n';
        csisallocated(1) = true;
        csdim(1, 1) = 3;
        qrinc1::csstn.set_rows(1, 1);
        program_callbacks::callbacks cb = program_callbacks::registered();
        // This replaces the callback from SetUp and offers real and integer values side by side,
        // so cstp decides which are used. Rising order gives e2, e3, e1 for the real values but
        // e1, e3, e2 for the integers 7, 9, 8, so a mix-up would show.
        cb.kxctp = [](std::int32_t, tpcsvcrpointers& rp, tpcsvcdpointers&, tpcsvcipointers& ip, tpcscpointers&,
                      std::string&) {
            rp.prvalues(1).point_at(ranking_real.data(), {3});
            ip.pivalues(1).point_at(ranking_int.data(), {3});
        };
        program_callbacks::register_callbacks(cb);
        run(2);
        EXPECT_EQ(names(2), r.expect);
    }
}

}  // namespace
