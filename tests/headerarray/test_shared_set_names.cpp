// Packed element names shared between the set and element information of a writer and the
// header layer: copies share one buffer until one is changed; a header keeps the writer's names
// without a copy when they are at their own width, and copies them when they are narrower or
// lie outside the buffer offered; the file is the same either way. What the buffer's writer noted
// of its names' lengths, and when the header takes it. The width of the longest of a block of
// names, and names cut to a narrower width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ha_test_util.hpp"
#include "headerarray/create_header_methods.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/putheaders.hpp"
#include "headerarray/vtbas2.hpp"
#include "runtime/vt_fixed_names.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {

using chars = std::vector<char>;

TEST(SharedNames, CopiesShareOneBufferUntilOneIsChanged) {
    vtbas2::shared_names a;
    EXPECT_FALSE(a.has_value());
    EXPECT_EQ(a.share(), nullptr);
    a = chars{'a', 'b'};
    vtbas2::shared_names b = a;
    const std::shared_ptr<const chars> held = a.share();
    EXPECT_EQ(b.share(), held);
    (*b)[0] = 'x';  // b takes its own copy first
    EXPECT_NE(b.share(), held);
    EXPECT_EQ(*std::as_const(b), (chars{'x', 'b'}));
    EXPECT_EQ(*held, (chars{'a', 'b'}));
    a->push_back('c');  // a's buffer is held elsewhere: a changes a copy too
    EXPECT_EQ(*std::as_const(a), (chars{'a', 'b', 'c'}));
    EXPECT_EQ(*held, (chars{'a', 'b'}));
    const chars* own = &*std::as_const(a);
    a->push_back('d');  // held by nobody else: changed in place
    EXPECT_EQ(&*std::as_const(a), own);
    const std::shared_ptr<const chars> mine = a.share();
    a.reset();
    EXPECT_FALSE(a);
    EXPECT_EQ(*mine, (chars{'a', 'b', 'c', 'd'}));
    a.swap(b);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
}

// What the buffer's writer noted of its names goes with copies and the shared buffer, and
// is dropped by anything that may change the names.
TEST(SharedNames, NotesGoWithTheBufferUntilItChanges) {
    using notes = std::vector<std::int64_t>;  // first, count, width, longest of each note
    auto noted = [](const vtbas2::shared_names& n) {
        notes out;
        for (const vtbas2::longest_of_names& l : n.longest_noted()) out.insert(out.end(), {l.first, l.count, l.width, l.longest});
        return out;
    };
    const vtbas2::longest_of_names note{1, 2, 3, 2};
    const notes one{1, 2, 3, 2};
    vtbas2::shared_names none;
    none.note_longest(note);  // no buffer, nothing to note
    EXPECT_EQ(noted(none), notes{});
    struct Change {
        const char* what;
        void (*change)(vtbas2::shared_names&);
    };
    const Change changes[] = {
        {"element written", [](vtbas2::shared_names& n) { (*n)[0] = 'x'; }},
        {"names added", [](vtbas2::shared_names& n) { n->push_back('x'); }},
        {"new names", [](vtbas2::shared_names& n) { n = chars{'a', 'b'}; }},
        {"emplaced", [](vtbas2::shared_names& n) { n.emplace(6, ' '); }},
        {"reset", [](vtbas2::shared_names& n) { n.reset(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        vtbas2::shared_names a(chars{'a', 'b', ' ', 'c', 'd', ' '});
        a.note_longest(note);
        const vtbas2::shared_names copy = a;
        EXPECT_EQ(noted(copy), one);
        EXPECT_EQ(std::as_const(a)->size(), 6u);  // reading keeps them
        EXPECT_EQ(noted(a), one);
        c.change(a);
        EXPECT_EQ(noted(a), notes{});
        EXPECT_EQ(noted(copy), one) << "the copy's names did not change";
        vtbas2::shared_names other;
        other.swap(a);
        EXPECT_EQ(noted(other), notes{});
        a = copy;
        a.swap(other);
        EXPECT_EQ(noted(other), one);
    }
}

// Parts of a buffer left by its writer are written from their sources on the first read of any
// kind, by any copy, once; the size and the notes read nothing. The sources are let go then.
TEST(SharedNames, PartsLeftByTheWriterAreWrittenOnTheFirstRead) {
    const std::string wide = "ab    c     de    ";  // three names 6 apart, 2 long at most
    struct Read {
        const char* what;
        std::string (*read)(vtbas2::shared_names&);
    };
    const Read reads[] = {
        {"*", [](vtbas2::shared_names& n) { const chars& v = *std::as_const(n); return std::string(v.begin(), v.end()); }},
        {"->", [](vtbas2::shared_names& n) { return std::string(std::as_const(n)->data(), std::as_const(n)->size()); }},
        {"share", [](vtbas2::shared_names& n) { const auto p = n.share(); return std::string(p->begin(), p->end()); }},
        {"changed", [](vtbas2::shared_names& n) { n->push_back('!'); return std::string(n->begin(), n->end() - 1); }},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.what);
        const auto block = std::make_shared<const chars>(wide.begin(), wide.end());
        const auto list = std::make_shared<chars>(chars{'x', 'y', '?', '?', '?', '?', '?', '?', 'z'});
        vtbas2::shared_names a(list, {{2, std::shared_ptr<const char>(block, block->data()), 3, 2, 6}});
        a.note_longest({2, 3, 2, 2});
        const long holders = block.use_count();
        EXPECT_FALSE(a.written());
        EXPECT_EQ(a.size(), 9u);
        EXPECT_EQ(a.longest_noted().size(), 1u);
        vtbas2::shared_names copy = a;
        EXPECT_EQ(std::string(list->begin(), list->end()), "xy??????z") << "nothing read yet";
        EXPECT_EQ(r.read(copy), "xyabc dez");
        EXPECT_TRUE(copy.written());
        EXPECT_TRUE(a.written()) << "one buffer, written once for every copy";
        EXPECT_EQ(block.use_count(), holders - 1) << "the source is let go";
        const chars& v = *std::as_const(a);
        EXPECT_EQ(std::string(v.begin(), v.end()), "xyabc dez");
    }
}

struct SharedSetNames : ha_test::IndexedHaFile {
    // COEF(COM, REG, "mining" of IND): COM's names (2 characters) are narrower than the 12 of
    // the list, REG's fill them.
    const std::vector<std::string> sets{"COM", "REG", "IND"};
    const std::vector<std::int32_t> addr{1, 3, 5}, dims{2, 2, 1}, nums{0, 0, 4};
    std::vector<float> values{1, 2, 3, 4};

    create_header_methods::setel_args args(const std::shared_ptr<const chars>& names) const {
        create_header_methods::setel_args a;
        a.setnames = sets;
        a.argstatus = "kke";
        a.elements = std::string_view(names->data(), names->size());
        a.lenelements = 12;
        a.elemaddr = addr;
        a.arraydims = dims;
        a.elementnums = nums;
        return a;
    }
    // Writes COEF to a fresh file: the file, and how many more holders the buffer owner had
    // while the header was indexed.
    std::pair<std::string, long> write(const create_header_methods::setel_args& a, const std::shared_ptr<const chars>& owner) {
        data_container_types::data_args d;
        d.rdat = ha_view<float>(values.data(), 4);
        d.data_dim = std::vector<std::int32_t>{2, 2, 1};
        const long before = owner.use_count();
        ha_test::put_header(unit, "COEF", 'r', d, "coef values", "coef", &a);
        const long held = owner.use_count() - before;
        har_files::remove_har_file_index(unit);
        EXPECT_EQ(owner.use_count(), before) << "released with the index";
        std::string bytes = written();
        open_new();
        har_files::ensure_har_file_index(unit);
        return {bytes, held};
    }
};

TEST_F(SharedSetNames, HeaderKeepsNamesAtTheirWidthWithoutACopyAndWritesTheSameFile) {
    const std::string text = "c1          c2          north_regionsouth_regionmining      ";
    const auto names = std::make_shared<const chars>(text.begin(), text.end());
    const auto elsewhere = std::make_shared<const chars>(text.begin(), text.end());
    const auto [copied, copied_held] = write(args(names), names);
    EXPECT_EQ(copied_held, 0);

    create_header_methods::setel_args shared = args(names);
    shared.elements_owner = names;
    const auto [kept, kept_held] = write(shared, names);
    EXPECT_EQ(kept_held, 1) << "REG's names, not COM's";
    EXPECT_EQ(kept, copied);

    // A buffer that does not hold the names is not taken for theirs.
    create_header_methods::setel_args other = args(names);
    other.elements_owner = elsewhere;
    const auto [apart, apart_held] = write(other, elsewhere);
    EXPECT_EQ(apart_held, 0);
    EXPECT_EQ(apart, copied);
    EXPECT_NE(copied.find("north_regionsouth_region"), std::string::npos);
}

// A note of the longest of a set's names is taken only when it fits those names in the buffer
// offered (their first name, count and width) and lies within their width; otherwise the names
// are scanned. REG's names (3 and 4, 12 characters) under notes claiming they are 5 long: the
// one that fits is taken and cuts them (which shows the note is read at all); every other one
// leaves the file as a scan makes it.
TEST_F(SharedSetNames, NotesThatDoNotFitTheNamesAreNotUsed) {
    const std::string text = "c1          c2          north_regionsouth_regionmining      ";
    const auto names = std::make_shared<const chars>(text.begin(), text.end());
    const auto elsewhere = std::make_shared<const chars>(text.begin(), text.end());
    create_header_methods::setel_args plain = args(names);
    plain.elements_owner = names;
    const std::string scanned = write(plain, names).first;
    struct Case {
        const char* what;
        vtbas2::longest_of_names note;
        bool owned_elsewhere;
        bool cuts;
    };
    const Case cases[] = {
        {"fits", {3, 2, 12, 5}, false, true},
        {"the true longest", {3, 2, 12, 12}, false, false},
        {"another first name", {4, 2, 12, 5}, false, false},
        {"another count", {3, 1, 12, 5}, false, false},
        {"another width", {3, 2, 13, 5}, false, false},
        {"longer than the width", {3, 2, 12, 13}, false, false},
        {"below 0", {3, 2, 12, -1}, false, false},
        {"names not in the buffer noted", {3, 2, 12, 5}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        create_header_methods::setel_args a = args(names);
        a.elements_owner = c.owned_elsewhere ? elsewhere : names;
        a.longest_noted = std::span<const vtbas2::longest_of_names>(&c.note, 1);
        const std::string file = write(a, c.owned_elsewhere ? elsewhere : names).first;
        if (c.cuts) {
            EXPECT_NE(file, scanned);
            EXPECT_EQ(file.find("north_region"), std::string::npos);
            EXPECT_NE(file.find("north "), std::string::npos);
        } else {
            EXPECT_EQ(file, scanned);
        }
    }
}

// A set's names kept from the wider block their note offers and cut to the width of their
// longest as they are written: the file is the one the copy makes, in both layouts and with the
// set twice (the second's names compared with those kept), and the block is held only while
// the header is indexed.
TEST_F(SharedSetNames, HeaderKeepsNamesFromTheWiderBlockNotedAndWritesTheSameFile) {
    const std::string text = "c1          c2          north_regionsouth_regionmining      ";
    const auto names = std::make_shared<const chars>(text.begin(), text.end());
    // COM's names, 2 long, also lie 20 apart in a block of their own.
    const std::string wide = "c1" + std::string(18, ' ') + "c2" + std::string(18, ' ');
    const auto block = std::make_shared<const chars>(wide.begin(), wide.end());
    vtbas2::longest_of_names note;
    note.first = 1;
    note.count = 2;
    note.width = 12;
    note.longest = 2;
    note.source = std::shared_ptr<const char>(block, block->data());
    note.source_width = 20;
    const char saved = vtbas1_variables::writehav3char;
    for (const char layout : {saved, 'a'}) {
        for (const bool twice : {false, true}) {
            SCOPED_TRACE(testing::Message() << layout << (twice ? " COM twice" : ""));
            vtbas1_variables::writehav3char = layout;
            create_header_methods::setel_args a = args(names);
            std::vector<std::string> sets_twice{"COM", "COM", "IND"};
            std::vector<std::int32_t> addr_twice{1, 1, 5};
            if (twice) {
                a.setnames = sets_twice;
                a.elemaddr = addr_twice;
            }
            const std::string copied = write(a, names).first;
            a.elements_owner = names;
            a.longest_noted = std::span<const vtbas2::longest_of_names>(&note, 1);
            const auto [kept, held] = write(a, block);
            EXPECT_EQ(held, 1);
            EXPECT_EQ(kept, copied);
            EXPECT_NE(kept.find("c1"), std::string::npos);
        }
    }
    vtbas1_variables::writehav3char = saved;
}

// The general writer hands the header the writer's own buffer.
TEST_F(SharedSetNames, GeneralWriterSharesTheValueWritersNames) {
    vtbas2::tphasetandeltinfo se = ha_test::coef_sets("north_regionsouth_regionmining      ", 'e', 5, 4);
    putheaders::putv3haess_args a;
    a.unitnr = unit;
    a.header = "COEF";
    a.numdims = 3;
    a.dimarray = {2, 2, 1};
    a.stposarray = {1, 1, 1};
    a.hmtowritearray = {2, 2, 1};
    a.writefromsingle = true;
    a.singlearr = values;
    a.lname = "coef values";
    a.writse = true;
    a.hsei = &se;
    const std::shared_ptr<const chars> names = se.stel.share();
    const long before = names.use_count();
    std::string err;
    putheaders::putv3haess(a, err);
    EXPECT_EQ(names.use_count(), before + 1);
    har_files::remove_har_file_index(unit);
    EXPECT_EQ(names.use_count(), before);
}

// A header written from a buffer whose names wait for its first read takes each set's names
// from the block its note gives and leaves the buffer unwritten, unless an element argument's
// name must be read from it; the file is the one its written buffer gives, either way.
TEST_F(SharedSetNames, HeaderFromNamesNotYetWrittenLeavesThemSoAndWritesTheSameFile) {
    const std::string text = "c1          c2          north_regionsouth_regionmining      ";
    const auto block = std::make_shared<const chars>(text.begin(), text.end());  // where they lie
    auto at = [&](std::size_t k) { return std::shared_ptr<const char>(block, block->data() + 12 * (k - 1)); };
    for (const char third : {'e', 'k'}) {
        SCOPED_TRACE(third);
        auto header = [&](vtbas2::tphasetandeltinfo& se) {
            putheaders::putv3haess_args a;
            a.unitnr = unit;
            a.header = "COEF";
            a.numdims = 3;
            a.dimarray = {2, 2, third == 'e' ? 1 : 2};
            a.stposarray = {1, 1, 1};
            a.hmtowritearray = a.dimarray;
            a.writefromsingle = true;
            std::vector<float> v(8, 1.5f);
            a.singlearr = v;
            a.lname = "coef values";
            a.writse = true;
            a.hsei = &se;
            std::string err;
            putheaders::putv3haess(a, err);
            har_files::remove_har_file_index(unit);
            std::string bytes = written();
            open_new();
            har_files::ensure_har_file_index(unit);
            return bytes;
        };
        auto sets = [&](bool later) {
            vtbas2::tphasetandeltinfo se = ha_test::coef_sets("north_regionsouth_regionmining      ", third, 5, 4);
            se.argelad[2] = third == 'e' ? 5 : 3;
            se.argelno[2] = third == 'e' ? 4 : 0;
            auto list = std::make_shared<chars>(later ? chars(text.size(), '?') : chars(text.begin(), text.end()));
            std::vector<vtbas2::deferred_names> parts;
            if (later) parts.push_back({0, at(1), 5, 12, 12});
            se.stel = vtbas2::shared_names(list, std::move(parts));
            se.stel.note_longest({1, 2, 12, 2, at(1), 12});
            se.stel.note_longest({3, 2, 12, 12, at(3), 12});
            return se;
        };
        vtbas2::tphasetandeltinfo now = sets(false), later = sets(true);
        const std::string expected = header(now);
        EXPECT_EQ(header(later), expected);
        EXPECT_EQ(later.stel.written(), third == 'e');
        EXPECT_EQ(std::string(later.stel->begin(), later.stel->end()), text);
        EXPECT_NE(expected.find("north_region"), std::string::npos);
    }
}

// ---- the longest of a block of names ----------------------------------------------------------

// Widths below, at and around each eight columns (very wide ones trim name by name), in blocks
// shorter than the scan's period and of several periods and a part; in each, the longest name ends
// in every column in turn, at the start, the middle and the end of the block, with blanks inside
// names and names of blanks around it.
TEST(LongestName, IsTheLastColumnAnyNameReaches) {
    std::mt19937 rng(7);
    for (std::size_t width : {1u, 5u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 24u, 40u, 63u, 64u, 65u, 80u}) {
        for (std::size_t longest = 0; longest <= width; ++longest) {
            for (const auto& [count, where] : {std::pair<std::int64_t, std::int64_t>{9, 0}, {9, 1}, {9, 2}, {70, 0},
                                               {70, 1}, {70, 2}, {1, 0}}) {
                std::string block(static_cast<std::size_t>(count) * width, ' ');
                for (std::int64_t k = 0; k < count; ++k) {
                    // Shorter names, some blank, some with blanks inside.
                    const std::size_t n = longest == 0 ? 0 : rng() % longest;
                    for (std::size_t c = 0; c < n; ++c) block[static_cast<std::size_t>(k) * width + c] = rng() % 3 ? 'x' : ' ';
                }
                if (longest > 0) {
                    const std::int64_t k = where * (count - 1) / 2;
                    block[static_cast<std::size_t>(k) * width + longest - 1] = 'z';
                }
                SCOPED_TRACE(testing::Message() << "width " << width << " longest " << longest << " count " << count
                                                << " at " << where);
                EXPECT_EQ(vt::longest_name(block.data(), count, width), longest);
            }
        }
        EXPECT_EQ(vt::longest_name(nullptr, 0, width), 0u);
    }
}

// Every source width the copy treats on its own (12, 40) and others around them, each cut to
// widths from 1 to its own, for counts short of and past a whole copy's reach: the bytes are the
// first w characters of each name in turn, and the guard bytes after count * w stay untouched.
TEST(CutNames, AreTheFirstCharactersOfEachNameAndNothingMore) {
    for (std::size_t width : {1u, 5u, 11u, 12u, 13u, 39u, 40u, 41u}) {
        for (std::size_t w = 1; w <= width; ++w) {
            for (std::int64_t count : {0, 1, 2, 3, 7, 50}) {
                std::string names(static_cast<std::size_t>(count) * width, ' ');
                for (std::size_t c = 0; c < names.size(); ++c) names[c] = static_cast<char>('!' + c % 90);
                std::string want;
                for (std::int64_t k = 0; k < count; ++k) want += names.substr(static_cast<std::size_t>(k) * width, w);
                const std::string guard(width + 8, '#');
                std::string out(want.size(), '?');
                out += guard;
                SCOPED_TRACE(testing::Message() << "width " << width << " w " << w << " count " << count);
                vtbas2::cut_names(out.data(), names.data(), count, w, width);
                EXPECT_EQ(out, want + guard);
            }
        }
    }
}

}  // namespace
