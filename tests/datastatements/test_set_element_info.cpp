// Set and element information of written headers: statuses, strings argument by argument, the
// longest name and what the list notes of it, fixed elements, the refusals, and large lists that
// take the storage of one let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datastatements/set_element_info.hpp"
#include "ds_fixture.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/table_alloc.hpp"
#include "runtime/vt_text.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

using namespace ds_test;

struct SetElementInfo : Model {
    vtbas2::tphasetandeltinfo h;
    std::string statuses() const { return std::string(h.argstatus.begin(), h.argstatus.end()); }
    std::string stel() const { return h.stel ? std::string(h.stel->begin(), h.stel->end()) : std::string("<none>"); }
};

TEST_F(SetElementInfo, WholeCoefficient) {
    kxhasecv("cs", R3, false, {}, {}, h, err);
    EXPECT_TRUE(h.coeffdimknown && h.setinfoknown);
    EXPECT_EQ(h.coeffdim, 3);
    EXPECT_EQ(h.csname, "R3");
    EXPECT_EQ(h.setnames[0], "S");
    EXPECT_EQ(h.setnames[1], "SECTOR");
    EXPECT_EQ(h.setnames[3], "");
    EXPECT_EQ(statuses(), "kkkuuuuuuuuuuuu");
    EXPECT_EQ(h.argelad[0], 1);
    EXPECT_EQ(h.argelad[1], 5);
    EXPECT_EQ(h.argelad[2], 8);
    EXPECT_EQ(h.numsetargwitheltshere, 3);
    EXPECT_EQ(h.numargwhichareelements, 0);
    EXPECT_EQ(h.numstringsinstel, 12);
    EXPECT_EQ(h.lenstringsinstel, 6);
    EXPECT_EQ(h.totalsizestel, 72);
    EXPECT_EQ(stel(), "a     bbbbbbc     dd    x1    y     zzzzzzt1    t2    t3    t4    t5    ");
    EXPECT_EQ(h.coeffplusargsasstring, "R3(S,SECTOR,TIME)");
}

TEST_F(SetElementInfo, ArgumentInformationAndEdgeCases) {
    // Over MID, fixed at element 3 of SECTOR, over the intertemporal FWD.
    const std::int32_t sets[] = {MID, SECTOR, FWD};
    const std::int32_t elts[] = {0, 3, 0};
    kxhasecv("cs", R3, true, sets, elts, h, err);
    EXPECT_EQ(statuses().substr(0, 3), "kek");
    EXPECT_EQ(h.argelno[1], 3);
    EXPECT_EQ(h.argeltnames[0], "zzzzzz");
    EXPECT_EQ(h.argelad[0], 1);
    EXPECT_EQ(h.argelad[1], 4);
    EXPECT_EQ(h.argelad[2], 5);
    EXPECT_EQ(h.numargwhichareelements, 1);
    EXPECT_EQ(h.numsetargwitheltshere, 2);
    EXPECT_EQ(stel(), "bbbbbbc     dd    zzzzzzt3    t4    t5    ");

    // A scalar: nothing known about arguments, a one-character list.
    kxhasecv("cs", SCAL, false, {}, {}, h, err);
    EXPECT_EQ(h.coeffdim, 0);
    EXPECT_EQ(statuses(), std::string(15, 'u'));
    EXPECT_EQ(h.numstringsinstel, 0);
    EXPECT_EQ(h.lenstringsinstel, 1);
    EXPECT_EQ(h.totalsizestel, 1);
    EXPECT_EQ(stel(), " ");

    // An argument over a set whose names are not held.
    kxhasecv("cs", RU, false, {}, {}, h, err);
    EXPECT_EQ(statuses().substr(0, 2), "uk");
    EXPECT_EQ(h.argelad[0], 0);
    EXPECT_EQ(h.argelad[1], 1);
    EXPECT_EQ(h.numstringsinstel, 4);

    // The same set twice: its names twice, each with its own start.
    kxhasecv("cs", I8, false, {}, {}, h, err);
    EXPECT_EQ(h.argelad[2], 8);
    EXPECT_EQ(h.argelad[3], 10);
    EXPECT_EQ(h.numstringsinstel, 4 + 3 + 6 * 2);
}

// Each argument over a set's names notes the longest of them in the list, for the header layer
// (which packs each set's names at that width); an element, or a set without names, notes
// nothing.
TEST_F(SetElementInfo, ListNotesTheLongestNameOfEachSetsNames) {
    struct Case {
        const char* what;
        std::int32_t cs;
        std::vector<std::int32_t> sets, elts;  // argument information when not empty
        std::vector<std::int64_t> noted;       // the first name of each noted set, in order
    };
    const Case cases[] = {
        {"three sets", R3, {}, {}, {1, 5, 8}},
        {"an element between two sets", R3, {MID, SECTOR, FWD}, {0, 3, 0}, {1, 5}},
        {"a set without names first", RU, {}, {}, {1}},
        {"the same set six times", I8, {}, {}, {1, 5, 8, 10, 12, 14, 16, 18}},
        {"no arguments", SCAL, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kxhasecv("cs", c.cs, !c.sets.empty(), c.sets, c.elts, h, err);
        const std::string list = stel();
        const auto w = static_cast<std::size_t>(h.lenstringsinstel);
        std::vector<std::int64_t> firsts;
        for (const vtbas2::longest_of_names& l : h.stel.longest_noted()) {
            firsts.push_back(l.first);
            EXPECT_EQ(l.width, h.lenstringsinstel);
            // The argument the note is of: its names are those from its start in the list.
            std::size_t u = 0;
            while (u < vtbas2::max_ha_args && !(h.argstatus[u] == 'k' && h.argelad[u] == l.first)) ++u;
            ASSERT_LT(u, vtbas2::max_ha_args) << l.first;
            const std::int32_t set = c.sets.empty() ? ds_test::coef_defs()[static_cast<std::size_t>(c.cs - 1)].sets[u] : c.sets[u];
            EXPECT_EQ(l.count, kdkxcom1::ssz(set));
            std::size_t longest = 0;
            for (std::int64_t k = 0; k < l.count; ++k)
                longest = std::max(longest, vt::len_trim(list.substr((static_cast<std::size_t>(l.first + k) - 1) * w, w)));
            EXPECT_EQ(static_cast<std::size_t>(l.longest), longest);
            // The store's block holds the same names at its width, blank beyond the longest.
            ASSERT_NE(l.source, nullptr);
            ASSERT_EQ(l.source_width, qrinc3::stel.width());
            const auto sw = static_cast<std::size_t>(l.source_width);
            for (std::int64_t k = 0; k < l.count; ++k) {
                const std::string_view name(l.source.get() + static_cast<std::size_t>(k) * sw, sw);
                EXPECT_EQ(name.substr(0, w), std::string_view(list).substr((static_cast<std::size_t>(l.first + k) - 1) * w, w));
                EXPECT_EQ(vt::len_trim(name), vt::len_trim(name.substr(0, static_cast<std::size_t>(l.longest))));
            }
        }
        EXPECT_EQ(firsts, c.noted);
    }
}

TEST_F(SetElementInfo, Refusals) {
    VT_EXPECT_STOP(kxhasecv("cs", 99, false, {}, {}, h, err), 4, "E - csno out of range");
    VT_EXPECT_STOP(kxhasecv("vc", 1, false, {}, {}, h, err), 4, "E - vcno out of range");
    VT_EXPECT_STOP(kxhasecv("xx", 1, false, {}, {}, h, err), 4, "E-bad csvctp \\(cs/vc\\): xx");
    VT_EXPECT_STOP(
        {
            using namespace kdkxcom1;
            numvc = 1;
            vcnam.set_rows(2);
            vcnind.set_rows(2);
            vcstnp.set_rows(2);
            vcstat.set_rows(2, 's');
            vcnam(1) = "p";
            kxhasecv("vc", 1, false, {}, {}, h, err);
        },
        4, " Variable p number 1 has been subbed out or omitted\n +so cannot write its values..*E-Variable not in condensed model");
    VT_EXPECT_STOP(
        {
            vt_alloc_seam::fail_allocation(1);
            kxhasecv("cs", R3, false, {}, {}, h, err);
        },
        1, "Unable to allocate sufficient memory.*IOSTAT value is 5014.*KXHASECV");
}

// ---- large element lists: the storage of one let go is taken by the next ----------------------

// Set P grown to 20000 names p1 .. p20000 (6 characters at most), placed after the other sets.
struct LargeElementLists : SetElementInfo {
    static constexpr std::int32_t big = 20000;
    void SetUp() override {
        SetElementInfo::SetUp();
        const std::int64_t at = qrinc3::stel.size() + 1;
        ASSERT_TRUE(qrinc3::stel.grow(at + big - 1));
        qrinc3::mmel = static_cast<std::int32_t>(qrinc3::stel.size());
        kdkxcom1::stadd(P) = static_cast<std::int32_t>(at);
        kdkxcom1::ssz(P) = big;
        for (std::int32_t k = 1; k <= big; ++k) qrinc3::stel.set(at + k - 1, "p" + std::to_string(k));
    }
    // The list for R3 over these sets: every name of each, blank-padded to the longest of all.
    static std::string expected(const std::array<std::int32_t, 3>& sets) {
        std::vector<std::string_view> names;
        std::size_t w = 1;
        for (std::int32_t s : sets)
            for (std::int32_t k = 1; k <= kdkxcom1::ssz(s); ++k) {
                names.push_back(vt::trim_right(qrinc3::stel(kdkxcom1::stadd(s) + k - 1)));
                w = std::max(w, names.back().size());
            }
        std::string out;
        for (std::string_view n : names) out += std::string(n) + std::string(w - n.size(), ' ');
        return out;
    }
    // kxhasecv of R3 over sets into into; checks the list against expected().
    void list_of(const std::array<std::int32_t, 3>& sets, vtbas2::tphasetandeltinfo& into) {
        const std::int32_t elts[] = {0, 0, 0};
        kxhasecv("cs", R3, true, sets, elts, into, err);
        ASSERT_TRUE(into.stel);
        EXPECT_EQ(std::string(into.stel->begin(), into.stel->end()), expected(sets));
        EXPECT_EQ(static_cast<std::int64_t>(into.stel->size()), into.totalsizestel);
    }
};

// One holder after another: each list is exactly its names, whatever the storage held before
// (a longer list of other names, a shorter one, the same one) and whatever width the names have.
TEST_F(LargeElementLists, EachListIsItsOwnNamesWhateverCameBefore) {
    const std::array<std::int32_t, 3> order[] = {
        {P, SECTOR, TIME},  // 6 wide
        {TIME, S, P},       // the same size, other names at every place
        {P, TIME, P},       // longer
        {SECTOR, P, P},     // shorter again
        {S, SECTOR, TIME},  // a small list in between
        {P, P, P},          // longer than any before
        {TIME, P, TIME},
    };
    for (const auto& sets : order) {
        SCOPED_TRACE(testing::Message() << sets[0] << " " << sets[1] << " " << sets[2]);
        list_of(sets, h);
    }
}

// The storage of a list let go is used again; a list still held, by the header or by a copy, is
// never handed out again and keeps its names.
TEST_F(LargeElementLists, StorageIsTakenOnlyWhenNoOneHoldsIt) {
    list_of({P, SECTOR, TIME}, h);
    const char* first = h.stel->data();
    h.stel.reset();
    list_of({SECTOR, TIME, P}, h);  // the same size, other names at every place
    EXPECT_EQ(h.stel->data(), first) << "a list let go is used again";

    const std::shared_ptr<const std::vector<char>> held = h.stel.share();  // as the header layer holds it
    vtbas2::tphasetandeltinfo other;
    list_of({P, TIME, SECTOR}, other);
    EXPECT_NE(other.stel->data(), held->data());
    const char* others = other.stel->data();
    other.stel.reset();
    list_of({SECTOR, P, TIME}, h);  // h lets go, but the copy still holds its list
    EXPECT_EQ(h.stel->data(), others);
    EXPECT_NE(h.stel->data(), held->data());
    EXPECT_EQ(std::string(held->begin(), held->end()), expected({SECTOR, TIME, P}));

    // A copy of the header's information shares the list; changing it takes a copy first.
    vtbas2::tphasetandeltinfo copy = h;
    (*copy.stel)[0] = '#';
    EXPECT_EQ(std::string(h.stel->begin(), h.stel->end()), expected({SECTOR, P, TIME}));
}

// The sets' names go into the list on its first read, and they are the names the store held
// when the list was made, whatever the store did in between: a name set, characters written
// straight in, growth, release.
TEST_F(LargeElementLists, NamesGoIntoTheListOnItsFirstReadAsTheyWere) {
    struct Change {
        const char* what;
        void (*change)();
    };
    const Change changes[] = {
        {"a name set", [] { qrinc3::stel.set(kdkxcom1::stadd(P) + 7, "changed"); }},
        {"characters written", [] { qrinc3::stel.data()[(kdkxcom1::stadd(P) - 1) * qrinc3::stel_width] = '#'; }},
        {"grown", [] { ASSERT_TRUE(qrinc3::stel.grow(qrinc3::stel.size() + (1 << 16))); }},
        {"released", [] { qrinc3::stel.release(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::array<std::int32_t, 3> sets{SECTOR, P, TIME};
        const std::string names = expected(sets);
        const std::int32_t elts[] = {0, 0, 0};
        kxhasecv("cs", R3, true, sets, elts, h, err);
        EXPECT_FALSE(h.stel.written());
        EXPECT_EQ(static_cast<std::int64_t>(h.stel.size()), h.totalsizestel);
        c.change();
        const vtbas2::tphasetandeltinfo copy = h;
        EXPECT_EQ(std::string(copy.stel->begin(), copy.stel->end()), names);
        EXPECT_TRUE(h.stel.written());
        EXPECT_EQ(std::string(h.stel->begin(), h.stel->end()), names);
        h = vtbas2::tphasetandeltinfo{};
    }
}

}  // namespace
