// The check on read: what each setting compares, the warning end and the fatal ends.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "checks_fixture.hpp"
#include "headerarray/vtbas2.hpp"
#include "modeltables/table_alloc.hpp"
#include "sets/check_on_read.hpp"
#include "support/death_helpers.hpp"

namespace {

using sets_test::ChecksFixture;

// One argument of a header: a set with its element names (none when they are not stored), or
// one element of a set.
struct file_arg {
    std::string set;
    std::vector<std::string> elements{};
    std::string element{};  // an element argument when not empty
    std::int64_t element_no = 0;
};

struct file_header {
    std::string csname = "X";
    std::vector<file_arg> args;
    bool count_known = true;
};

// The two header records as the READ obtains them.
struct header_records {
    vtbas2::tphabasicinfo basic;
    vtbas2::tphasetandeltinfo se;
    std::array<std::int64_t, 7> sizes{};
};

// Packs the names of all arguments into one list of 12-character slots, in argument order, and
// points each argument at its first slot. For COM with three names and REG with two, argelad is 1
// and 4, numstringsinstel 5 and totalsizestel 60.
header_records records_of(const file_header& h) {
    header_records r;
    constexpr std::int32_t len = 12;
    r.se.csname = h.csname;
    r.se.coeffdimknown = h.count_known;
    r.se.setinfoknown = true;
    r.se.coeffdim = static_cast<std::int32_t>(h.args.size());
    std::string packed;
    std::int64_t names = 0;
    // Returns the 1-based slot of the name just added. The resize pads with blanks but also cuts a
    // name longer than 12 characters.
    auto add = [&](const std::string& n) {
        std::string p = n;
        p.resize(len, ' ');
        packed += p;
        return ++names;
    };
    r.sizes.fill(1);
    for (std::size_t j = 0; j < h.args.size(); ++j) {
        const file_arg& a = h.args[j];
        r.se.setnames[j] = a.set;
        if (!a.element.empty()) {
            r.se.argstatus[j] = 'e';
            r.se.argelno[j] = a.element_no;
            r.se.argelad[j] = add(a.element);
            r.se.argeltnames[j] = a.element;
            continue;
        }
        r.se.argstatus[j] = a.elements.empty() ? 'u' : 'k';
        r.se.argelno[j] = 0;
        r.sizes[j] = a.elements.empty() ? 3 : static_cast<std::int64_t>(a.elements.size());
        for (std::size_t k = 0; k < a.elements.size(); ++k) {
            const std::int64_t at = add(a.elements[k]);
            // The first name's slot is enough, since the rest of the list follows directly. A set
            // without names leaves argelad untouched.
            if (k == 0) r.se.argelad[j] = at;
        }
    }
    r.se.numstringsinstel = names;
    r.se.lenstringsinstel = len;
    r.se.totalsizestel = names * len;
    r.se.stel = std::vector<char>(packed.begin(), packed.end());
    r.basic.header = "XHDR";
    return r;
}

// Used both for the model's sets and for the headers, so a header built from these lists agrees
// with the model by construction.
const std::vector<std::string> com = {"c1", "c2", "c3"};
const std::vector<std::string> reg = {"r1", "r2"};

class CheckOnRead : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        // Set numbers follow the order here: COM 1, REG 2, ONE 3, NUMS 4. The coefficients below
        // and the sets lists of the cases use them.
        make_sets({{"COM", com}, {"REG", reg}, {"ONE", {"x1"}}, {"NUMS", {}, 3}});
        make_coefficients({{"X", {1, 2}}, {"Y", {1, 3}}, {"W", {1}}});
    }
    // kxcse for coefficient csno with the READ's sets and elements.
    bool check(std::string_view chstel, const file_header& h, std::int32_t csno, std::vector<std::int32_t> sets,
               std::vector<std::int32_t> elts) {
        header_records r = records_of(h);
        // Cases give only the arguments they use; zeros fill the lists up to the seven positions
        // that sizes has.
        sets.resize(7, 0);
        elts.resize(7, 0);
        bool ok = false;
        kxcse(chstel, "XHDR", csno, sets, elts, r.sizes, r.se, r.basic, ok, e);
        return ok;
    }
};

struct quiet_case {
    const char* what;
    // In the cases here the first letter governs set names and argument count, the second element
    // names and the third the coefficient name, with n for no test, w for a warning and f for a
    // fatal end. The fourth is n in the relaxed cases, where some arguments may be left out, and y
    // in the exact ones.
    const char* chstel;
    file_header header;
    std::int32_t csno;
    // A zero in elts means the argument is the whole set; 2 beside set 2 means the element r2.
    std::vector<std::int32_t> sets, elts;
};

TEST_F(CheckOnRead, MatchingOrUncomparedHeadersPassSilently) {
    const file_header good{"X", {{"COM", com}, {"REG", reg}}};
    // In the row for X(c,e1) the file has just COM, and the model's second argument is element 1
    // of REG, which the relaxed test passes over. A file list of c1 and c2 also passes against COM
    // with its three elements.
    const std::vector<quiet_case> cases = {
        {"nothing compared", "nnnn", {"Z", {{"FOO", {"a"}}}}, 1, {1, 2}, {0, 0}},
        {"default setting, same header", "wfnn", good, 1, {1, 2}, {0, 0}},
        {"exact, every letter fatal", "fffy", good, 1, {1, 2}, {0, 0}},
        {"set names differ only in case", "fffy", {"x", {{"com", com}, {"Reg", reg}}}, 1, {1, 2}, {0, 0}},
        {"relaxed X(c,e1) from X(c)", "ffnn", {"X", {{"COM", com}}}, 1, {1, 2}, {0, 1}},
        {"relaxed: one-element sets left out", "ffnn", {"Y", {{"COM", com}, {"ONE", {"x1"}}}}, 2, {1, 3}, {0, 0}},
        {"relaxed: one-element file set left out", "ffnn", {"Y", {{"ONE", {"x1"}}, {"COM", com}}}, 2, {1, 3}, {0, 0}},
        {"no argument count: tests skipped", "fffy", {"Q", {{"BAD", {"z"}}}, false}, 1, {1, 2}, {0, 0}},
        {"exact: element against element", "fffy", {"X", {{"COM", com}, {"REG", {}, "R2", 2}}}, 1, {1, 2}, {0, 2}},
        {"file list shorter than the model's set", "fffy", {"W", {{"COM", {"c1", "c2"}}}}, 3, {1}, {0}},
    };
    for (const quiet_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The terminal text is cleared per row but the warning items are not, so a warning in one
        // row also fails the rows after it.
        cap.clear();
        EXPECT_TRUE(check(c.chstel, c.header, c.csno, c.sets, c.elts));
        EXPECT_EQ(cap.text(), "");
        EXPECT_TRUE(termination::warning_items().empty());
    }
}

struct warning_case {
    const char* what;
    const char* chstel;
    file_header header;
    std::vector<std::int32_t> elts;
    const char* badmes;
};

TEST_F(CheckOnRead, AWarningWritesTheSummaryOnlyAndIsCounted) {
    const std::vector<warning_case> cases = {
        {"argument count, set letter w", "wnny", {"X", {{"COM", com}}}, {0, 0}, "Number of arguments"},
        {"set name", "wnny", {"X", {{"COM", com}, {"REGX", reg}}}, {0, 0}, "Set"},
        {"unexpected set on the file", "wnnn", {"X", {{"COM", com}, {"ZZZ", reg}}}, {0, 0}, "Set"},
        {"element name in the list", "nwny", {"X", {{"COM", {"c1", "c2", "cz"}}, {"REG", reg}}}, {0, 0}, "Element"},
        {"element argument", "nwny", {"X", {{"COM", com}, {"REG", {}, "r1", 1}}}, {0, 2}, "Element"},
        {"set where an element was expected", "wwny", {"X", {{"COM", com}, {"REG", reg}}}, {0, 2}, "Set/Element"},
        {"element where a set was expected", "wwny", {"X", {{"COM", com}, {"REG", {}, "r2", 2}}}, {0, 0},
         "Set/Element"},
        {"coefficient name", "nnwn", {"Z", {{"COM", com}, {"REG", reg}}}, {0, 0}, "Coefficient"},
    };
    for (const warning_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The warning items and e carry over from the previous row; without resetting both, the
        // single item and the text checked below could not be tied to this row.
        termination::reset();
        cap.clear();
        e = "E-caller text";
        EXPECT_FALSE(check(c.chstel, c.header, 1, {1, 2}, c.elts));
        // For badmes "Set" the first line reads (%%WARNING. Set info mismatch reading from header
        // 'XHDR'). Comparing the whole text shows that the detail lines of the fatal end are
        // absent.
        EXPECT_EQ(cap.text(), std::string(" (%%WARNING. ") + c.badmes +
                                  " info mismatch reading from header 'XHDR')\n   [See section 4.4 of VTD-3.]\n");
        EXPECT_EQ(e, "W-Check-on-read warning");
        const auto w = termination::warning_items();
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].second, 1);
    }
}

// The run ends with exit code 1 after the detailed message, the summary and the advice.
struct fatal_case {
    const char* what;
    const char* chstel;
    file_header header;
    std::vector<std::int32_t> elts;
    const char* regex;
};

// The suffix DeathTest makes GoogleTest run this suite ahead of the ordinary ones; the sets and
// coefficients are inherited.
class CheckOnReadDeathTest : public CheckOnRead {};

TEST_F(CheckOnReadDeathTest, AFatalMismatchEndsTheRun) {
    const char* tail =
        " information mismatch reading from header 'XHDR'\\)\n  You can turn off check-on-read\\.\n"
        "   \\[See section 4\\.4 of VTD-3\\.\\].*E:Check-on-read fatal error";
    // One letter f is enough for a Set/Element mismatch: fnny ends the run when the file has a
    // set, nfny when it has an element. In the fwny row the element mismatch at argument 1 rates
    // only a warning, yet the set mismatch at argument 2 still ends the run.
    const std::vector<fatal_case> cases = {
        {"argument count", "fnny", {"X", {{"COM", com}}}, {0, 0},
         "%% Number of arguments on file is 1, expected 2\\.\n \\(Number of arguments"},
        {"set at argument 2 fatal beside an element warning at argument 1", "fwny",
         {"X", {{"COM", {"c1", "cx", "c3"}}, {"REGX", reg}}}, {0, 0},
         "%% Set at argument 2 on file is 'REGX' but expected 'REG'\\.\n \\(Set"},
        {"element number 3", "wfny", {"X", {{"COM", {"c1", "c2", "cz"}}, {"REG", reg}}}, {0, 0},
         "%% Element number 3 in set at argument 1 on file\n   is 'cz' but expected 'c3'\\.\n \\(Set is 'COM'\\.\\)\n"
         " \\(Element"},
        {"element argument", "nfny", {"X", {{"COM", com}, {"REG", {}, "r1", 1}}}, {0, 2},
         "%% Element at argument 2 on file is 'r1' but\n   expected 'r2'\\.\n \\(Element"},
        {"set where an element was expected", "fnny", {"X", {{"COM", com}, {"REG", reg}}}, {0, 2},
         "%% Found set 'REG' at argument 2 on file but\n   expected element 'r2'\\.\n \\(Set/Element"},
        {"element where a set was expected", "nfny", {"X", {{"COM", com}, {"REG", {}, "r2", 2}}}, {0, 0},
         "%% Found element 'r2' at argument 2 on file but\n   expected set 'REG'\\.\n \\(Set/Element"},
        {"unexpected set", "fnnn", {"X", {{"COM", com}, {"ZZZ", reg}}}, {0, 0},
         "%% Unexpected set \"ZZZ\" on the file\\.\n    Unexpected since this set is not in the KDL file\\.\n \\(Set"},
        {"coefficient name", "nnfy", {"Z", {{"COM", com}, {"REG", reg}}}, {0, 0},
         "%% Coefficient name on file is 'Z' but expected 'X'\\.\n \\(Coefficient"},
    };
    for (const fatal_case& c : cases) {
        SCOPED_TRACE(c.what);
        VT_EXPECT_STOP(check(c.chstel, c.header, 1, {1, 2}, c.elts), 1, std::string(c.regex) + tail);
    }
}

TEST_F(CheckOnReadDeathTest, TheNameListThatCannotBeAllocatedEndsTheRun) {
    const file_header h{"X", {{"COM", com}, {"REG", reg}}};
    // The same header and setting pass silently in the quiet cases, so the stop comes from the
    // failed allocation and not from a mismatch. The failure is requested directly before the
    // call, inside the statement expected to stop.
    VT_EXPECT_STOP(
        {
            vt_alloc_seam::fail_allocation(1);
            check("wfnn", h, 1, {1, 2}, {0, 0});
        },
        1, "KXCSE");
}

}  // namespace
