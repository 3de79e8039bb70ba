// Left-hand-side mapping collisions: silent formulas, the collision report, damaged records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks_fixture.hpp"
#include "sets/mapping_checks.hpp"
#include "sets/ss_info.hpp"
#include "support/death_helpers.hpp"
#include "runtime/vt_text.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

using sets_test::ChecksFixture;
using sets_test::literal;

// Suffixes count from 1, so names("t", 12) gives t1 to t12, and an n of 0 gives an empty list.
std::vector<std::string> names(const char* stem, int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back(stem + std::to_string(i));
    return v;
}

// X(MAP(c)) over c: one quantifier (index 1 over set `set`), coefficient 1, one mapping.
std::vector<std::int32_t> x_of_map(std::int32_t set, std::int32_t map) { return {1, 1, set, 1, 1, map, 0, 1, 0, 0}; }

// The formulas and statements stay in members after SetUp so that a test can damage one record and
// pass both lists to make_statements again.
class LhsMappings : public ChecksFixture {
protected:
    // Sets 1 SRC3, 2 DST (12), 3 SRC7, 4 SRC24; coefficients 1 X(DST), 2..4 mappings into DST,
    // 5 Y(DST, SRC3); formulas 1..4 at lines 11..14.
    void SetUp() override {
        ChecksFixture::SetUp();
        make_sets({{"SRC3", names("s", 3)}, {"DST", names("t", 12)}, {"SRC7", names("s", 7)}, {"SRC24", names("u", 24)}});
        make_coefficients({{"X", {2}},
                           {"MAP3", {1}, 1, 2, "? "},
                           {"MAP7", {3}, 3, 2, "? "},
                           {"MAP24", {4}, 4, 2, "? "},
                           {"Y", {2, 1}}});
        make_indices({"c", "k"});
        values()[2] = {3, 1, 2};
        values()[3] = std::vector<std::int32_t>(7, 1);
        // Integer division pairs the domain elements: i = 0 and 1 give 1, i = 22 and 23 give 12.
        // Each of the twelve elements of DST is therefore hit exactly twice.
        for (std::int32_t i = 0; i < 24; ++i) values()[4].push_back(i / 2 + 1);
        // The fourth record has two argument groups for Y. The first carries a mapping count of 1
        // and the pair 2, 0 before its index; the second starts with a count of 0 and so is two
        // entries shorter.
        formulas = {x_of_map(1, 2), x_of_map(3, 3), x_of_map(4, 4), {1, 1, 1, 5, 1, 2, 0, 1, 0, 0, 0, 1, 0, 0}};
        statements = {{"fm", 1, 11}, {"fm", 2, 12}, {"fm", 3, 13}, {"fm", 4, 14}, {"ss", 0, 15}};
        make_statements(statements, formulas);
    }
    std::vector<std::vector<std::int32_t>> formulas;
    std::vector<sets_test::statement_def> statements;
};

TEST_F(LhsMappings, FormulasWithoutCollisionsPassOncePerRun) {
    kxchfmlhsmap(1, e);  // MAP3 injective
    // MAP3 now sends s1, s2 and s3 all to t1. Formula 4 still passes because its patterns (t1,
    // s1), (t1, s2) and (t1, s3) differ in the second argument, while formula 1 would stop if it
    // were examined a second time.
    values()[2] = {1, 1, 1};
    kxchfmlhsmap(4, e);  // Y(MAP3(c), c): the unmapped c separates every pattern
    kxchfmlhsmap(1, e);  // examined before
    EXPECT_EQ(cap.text(), "");
}

// The header, the coefficient line with its marks and the index line of X(MAPn(c)).
std::string report_head(const char* map, const char* line) {
    const std::string text = std::string("   X(") + map + "(c))";
    // The mark must stand under the index "c", which two closing brackets follow. For MAP3 the
    // text is 13 characters long, so 10 blanks put the "?" below the eleventh character, the "c".
    return std::string(" \n  %% The set mappings on LHS of Formula for \"X\" at\n    line number ") + line +
           " lead to multiple values assigned to the component.\n"
           "    Below is a detailed description of the encountered collisions\n  \n"
           "    Found problem for LHS mapping at indices marked with '?':\n " +
           text + "\n " + std::string(text.size() - 3, ' ') + "?\n \n" +
           "    The following index patterns were produced by the following values of index \"c\":\n";
}

std::string value_line(const std::string& elt, const std::string& target) {
    std::string t = "c = \"" + elt + "\"";
    // The index part is brought to 20 characters before the arrow. Its fixed characters take 6 of
    // them, so an element name longer than 14 would be cut here.
    t.resize(20, ' ');
    return "    " + t + "--->  \"" + target + "\"\n";
}

// The suite name ends in DeathTest so that GoogleTest runs these tests ahead of the ordinary
// suites.
class LhsMappingsDeathTest : public LhsMappings {};

TEST_F(LhsMappingsDeathTest, CollisionsAreReportedInDetail) {
    const char* end = ".*KXChFMLHSMap.*Repeated index in mapping on LHS leads to ambiguous expression";
    values()[2] = {1, 1, 1};
    VT_EXPECT_STOP(kxchfmlhsmap(1, e), 1,
                   literal(report_head("MAP3", "11") + " \n" + value_line("s1", "t1") + value_line("s2", "t1") +
                           value_line("s3", "t1")) +
                       end);
    std::string seven = report_head("MAP7", "12") + " \n";
    // All seven elements of SRC7 map to t1, but a single pattern lists at most five of them. The
    // other two appear as a count, 7 - 5 = 2.
    for (const char* s : {"s1", "s2", "s3", "s4", "s5"}) seven += value_line(s, "t1");
    seven += "    2 more collisions have been found for this pattern but are not shown here\n";
    VT_EXPECT_STOP(kxchfmlhsmap(2, e), 1, literal(seven) + end);
    std::string twelve = report_head("MAP24", "13");
    // The report lists ten patterns, and pattern p comes from u(2p-1) and u(2p), so the last one
    // shown is u19 and u20 to t10. The closing line counts the remaining domain elements u21 to
    // u24, hence 4, and not the two patterns they form.
    for (int p = 1; p <= 10; ++p)
        twelve += " \n" + value_line("u" + std::to_string(2 * p - 1), "t" + std::to_string(p)) +
                  value_line("u" + std::to_string(2 * p), "t" + std::to_string(p));
    twelve += " \n    4 more Collisions were found for this index but are not shown here\n";
    VT_EXPECT_STOP(kxchfmlhsmap(3, e), 1, literal(twelve) + end);
}

TEST_F(LhsMappingsDeathTest, DamagedRecordsAndOverfullTablesAreRefused) {
    struct bad_case {
        const char* what;
        std::vector<std::int32_t> record;
        int code;
        const char* regex;
    };
    // Each record takes the place of formula 1. Exit code 1 goes with records reported as damaged,
    // code 4 with a broken internal limit or expectation. The records {-1} and {16} hold nothing
    // but their count, so the count has to be refused before any entry after it is read.
    const std::vector<bad_case> cases = {
        {"mapping number outside the table", {1, 1, 1, 1, 1, 99, 0, 1, 0, 0}, 1,
         "line number 11 is damaged:\n    set mapping out of range\\..*E-Bad left-hand-side mapping record of formula 1"},
        {"a coefficient that is no mapping", {1, 1, 1, 1, 1, 1, 0, 1, 0, 0}, 1, "X is not a set mapping"},
        {"record cut short", {1, 1, 1, 1, 1, 2, 0, 1}, 1, "argument shift past the end of the record"},
        {"negative count", {-1}, 1, "negative number of quantifier indices"},
        {"quantifier set outside the table", {1, 1, 9, 1, 1, 2, 0, 1, 0, 0}, 1, "quantifier set out of range"},
        {"element number outside its set", {0, 1, 0, -4, 0, 1}, 1, "element number out of range"},
        {"too many quantifier indices", {16}, 4, "quantifier entries of a left-hand side.*E-Parameter value problem"},
        {"index not among the quantifiers", {1, 1, 1, 1, 0, 2, 0, 0}, 4, "E-Expect FOUND to be true"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        formulas[0] = c.record;
        make_statements(statements, formulas);
        VT_EXPECT_STOP(kxchfmlhsmap(1, e), c.code, c.regex);
    }
    // Group 5 is the "ss" statement, so the call must stop on the kind of the group. Formula 1
    // still holds the last damaged record, which plays no part here.
    VT_EXPECT_STOP(kxchfmlhsmap(5, e), 4, "E-Expect formula");
}

// The summing formula of norvak3 as the model input writer describes it: both arguments are
// mapped from the LOOP index, which starts no group.
TEST_F(LhsMappings, Norvak3LoopIndexRecordPassesSilently) {
    namespace k = kdkxcom1;
    model_inputs::options o;
    o.model = &model_identity::norvak3;
    o.n1 = 4;
    o.n2 = 3;
    o.n3 = 20;
    const model_inputs::model_description d = model_inputs::describe_model(o);
    auto ints = [&](const char* h) { return d.header(h)->ints; };
    // The header keeps its strings as rows of equal width laid end to end. Row i starts at
    // character i * strlen, counted from 0, and the blanks that fill up the row are trimmed off.
    auto strings = [&](const char* h) {
        const model_inputs::aux_header& x = *d.header(h);
        std::vector<std::string> v;
        for (std::int64_t i = 0; i < x.rows; ++i)
            v.emplace_back(vt::trim_right(std::string_view(x.chars).substr(static_cast<std::size_t>(i * x.strlen),
                                                                           static_cast<std::size_t>(x.strlen))));
        return v;
    };
    const std::vector<std::string> st = strings("STNM");
    make_sets({{st[0], names("a", o.n1)}, {st[1], names("b", o.n2)}, {st[2], {}, o.n3}});
    const std::vector<std::string> cs = strings("CSNM");
    const std::vector<std::int32_t> cnin = ints("CNIN"), cstn = ints("CSTN"), csmd = ints("CSMD"), csmc = ints("CSMC");
    std::vector<sets_test::coef_def> coefs;
    // CSTN is one flat list of argument sets for all coefficients, and CNIN says how many belong
    // to each. This cursor must run on across coefficients: with counts 2 and 1, the first takes
    // entries 0 and 1, the second entry 2.
    std::size_t at = 0;
    for (std::size_t c = 0; c < cs.size(); ++c) {
        sets_test::coef_def def{cs[c], {}, csmd[c], csmc[c], "o "};
        for (std::int32_t j = 0; j < cnin[c]; ++j) def.args.push_back(cstn[at++]);
        coefs.push_back(def);
    }
    make_coefficients(coefs);
    make_indices(strings("INNM"));
    std::vector<sets_test::statement_def> sts;
    const std::vector<std::string> igtp = strings("IGTP");
    const std::vector<std::int32_t> igtn = ints("IGTN"), igln = ints("IGLN");
    for (std::size_t i = 0; i < igtp.size(); ++i) sts.push_back({igtp[i], igtn[i], igln[i]});
    const std::vector<std::int32_t> fslm = ints("FSLM"), fmlm = ints("FMLM");
    std::vector<std::vector<std::int32_t>> fms;
    // The cursor starts again because FMLM is also a flat list, cut into one record per formula by
    // the lengths in FSLM.
    at = 0;
    for (std::int32_t n : fslm) {
        fms.emplace_back(fmlm.begin() + static_cast<std::ptrdiff_t>(at), fmlm.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += static_cast<std::size_t>(n);
    }
    make_statements(sts, fms);
    // Mapping values into their codomains.
    for (std::int32_t c = 1; c <= k::numcs; ++c) {
        if (k::csmpdm(c) < 1) continue;
        // The values cycle through the codomain: a codomain of 4 gives 1, 2, 3, 4, 1 and so on.
        // They stay in range, and they repeat as soon as the domain is larger than the codomain.
        for (std::int32_t i = 0; i < k::ssz(k::csmpdm(c)); ++i) values()[c].push_back(i % k::ssz(k::csmpcd(c)) + 1);
    }
    std::int32_t checked = 0;
    for (std::int32_t g = 1; g <= k::numig; ++g) {
        // The kind is tested first, because igtbn is a formula number just for "fm" groups.
        // Formulas with no left-hand-side mapping information are passed over.
        if (k::igtp(g) != "fm" || k::fmsizelhsmapinfo(k::igtbn(g)) == 0) continue;
        kxchfmlhsmap(g, e);
        ++checked;
    }
    // Without this count the test would also pass if no formula had been examined at all, since
    // the captured text would be empty then too.
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(cap.text(), "");
}

}  // namespace
