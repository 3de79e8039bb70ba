// Damaged counted-record files: every reader and the skipper, on sequential and stream units,
// with files cut and bytes changed anywhere; each read returns or stops with its message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headerarray/counted_records.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_array1.hpp"
#include "support/bad_input.hpp"

namespace fs = std::filesystem;
using vt_test::child_check;
using vt_test::ends_cleanly;
using vt_test::mutator;

namespace {

// Writes good files with the counted-record writers, damages copies of their bytes and runs the
// readers and the skipper on them. good_file returns the bytes of an intact file; damaged_reads
// puts each chosen copy at the same path and reads it in a child, so a stop ends only the child
// and the sweep goes on. The tests use one unit number and the fixture one path, so the unit has
// to be closed before the bytes are read or replaced.
constexpr std::int32_t cr_unit = 61;
// Its four characters are the lf of 4 given to damaged_reads; the two must change together.
constexpr std::string_view fill = "    ";

struct Layout {
    const char* name;
    vtio::Access access;
};
const Layout layouts[] = {{"sequential", vtio::Access::sequential}, {"stream", vtio::Access::stream}};

class BadInputCountedRecords : public ::testing::Test {
protected:
    void SetUp() override {
        path = fs::temp_directory_path() / ("vt_badcnt_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        std::string msg;
        vtio::close_unit(cr_unit, false, msg);
        fs::remove(path);
    }
    void open(vtio::Access access, const char* status) {
        vtio::OpenOptions o;
        o.status = status;
        o.access = access;
        o.form = vtio::Form::unformatted;
        std::string msg;
        // A failed ASSERT leaves only this helper, not its caller, which carries on.
        ASSERT_EQ(vtio::open_unit(cr_unit, path.string(), o, msg), 0) << msg;
    }
    void close() {
        std::string msg;
        vtio::close_unit(cr_unit, false, msg);
    }
    std::string bytes() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream is destroyed at the end of the statement, so the bytes are written out
    // before a child opens the file.
    void put(const std::string& b) const { std::ofstream(path, std::ios::binary | std::ios::trunc) << b; }

    // Writes a good file with one writer and returns its bytes.
    template <typename Write>
    std::string good_file(vtio::Access access, Write write) {
        open(access, "replace");
        write();
        close();
        return bytes();
    }

    // Each damaged copy of `good` read by `read` in a child: cuts, odd values in the three count
    // fields of the first record (after `lf` fill bytes), and random damage.
    template <typename Read>
    void damaged_reads(const std::string& what, vtio::Access access, const std::string& good, std::size_t lf, Read read,
                       int count) {
        std::vector<std::string> copies;
        // At most eight cuts, starting with an empty file: 400 bytes give a step of 51 and cuts at
        // 0, 51 and so on up to 357. The whole file is never among them.
        for (std::size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 8) copies.push_back(good.substr(0, cut));
        for (std::size_t field = 0; field < 3; ++field) {
            // The smallest value is written as a difference because 2147483648 does not fit an
            // int, and the list needs one type.
            for (std::int32_t v : {2147483647, -2147483647 - 1, -1, 0, 1 << 20}) {
                std::string t = good;
                // Steps over the 4-byte length in front of the record and the fill: with lf 4 the
                // counts sit at bytes 8, 12 and 16, so good must have at least 20 bytes.
                std::memcpy(t.data() + 4 + lf + 4 * field, &v, 4);
                copies.push_back(t);
            }
        }
        mutator m(41);
        for (int i = 0; i < count; ++i) {
            std::string t = good;
            for (std::size_t k = 0, n = 1 + m.below(3); k < n; ++k) t = m.damage(t);
            copies.push_back(t);
        }
        for (std::size_t i = 0; i < copies.size(); i += vt_test::sweep_stride) {
            put(copies[i]);
            // The copy number in the label leads back to the kind of damage: cuts come first, then
            // the 15 changed counts, then the random ones.
            EXPECT_TRUE(ends_cleanly(what + " copy " + std::to_string(i), vt_test::returns_or_stops_any(), [&] {
                // Opened inside the child, so the unit stays closed in the parent and put can
                // replace the file for the next copy.
                open(access, "old");
                read();
            }));
        }
    }

    fs::path path;
};

}  // namespace

TEST_F(BadInputCountedRecords, IntegerReaders) {
    for (const Layout& l : layouts) {
        vt::array1<std::int32_t> a(50);
        for (std::int32_t i = 1; i <= 50; ++i) a(i) = i;
        const std::string good = good_file(l.access, [&] {
            std::string e;
            wr1i1b(cr_unit, 50, a, 1, 50, 20, fill, e);
            wr1i1(cr_unit, 50, a, 1, 7, 5, e);
        });
        damaged_reads(std::string("integers ") + l.name, l.access, good, 4, [] {
            vt::array1<std::int32_t> b(60, -1);
            std::int32_t total = -1;
            std::string e, tf = "    ";
            r1i1bd(cr_unit, 60, "MMX", b, 3, total, fill, tf, e);
            // Reading starts at element 3 of 60, which leaves room for 60 - 3 + 1 = 58. total
            // starts at -1, so a reader that returns without setting it fails here.
            child_check(total >= 0 && total <= 58, "total beyond the array");
            rd1i1(cr_unit, 60, b, 1, total, e);
            child_check(total >= 0 && total <= 60, "total beyond the array");
        }, 12);
    }
}

TEST_F(BadInputCountedRecords, CharacterAndRealReaders) {
    for (const Layout& l : layouts) {
        vt::array1<std::string> s(30);
        vt::array1<float> r(30);
        for (std::int32_t i = 1; i <= 30; ++i) {
            s(i) = "el" + std::to_string(i);
            r(i) = static_cast<float>(i) / 4;
        }
        const std::string good = good_file(l.access, [&] {
            std::string e;
            wr1c1b(cr_unit, 30, s, 6, 1, 30, 40, fill, e);
            wr1r1(cr_unit, 30, r, 1, 30, 11, e);
        });
        damaged_reads(std::string("strings and reals ") + l.name, l.access, good, 4, [] {
            vt::array1<std::string> t(40);
            vt::array1<float> q(40, -1.0f);
            std::int32_t total = -1;
            std::string e, tf = "    ";
            r1c1bd(cr_unit, 40, "MMS", t, 6, 1, total, fill, tf, e);
            // All 40 slots are looked at, not just the first total, to catch a long string put
            // beyond the elements reported.
            for (std::int32_t i = 1; i <= 40; ++i) child_check(t(i).size() <= 6, "string longer than its width");
            rd1r1(cr_unit, 40, q, 1, total, e);
        }, 12);
    }
}

TEST_F(BadInputCountedRecords, StreamCharacterRecordsAndSkipping) {
    vt::array1<std::string> s(30);
    for (std::int32_t i = 1; i <= 30; ++i) s(i) = "name" + std::to_string(i);
    const std::string good = good_file(vtio::Access::stream, [&] {
        std::string e;
        wr1c1b(cr_unit, 30, s, 8, 1, 30, 60, fill, e);
        wr1c1b(cr_unit, 30, s, 8, 1, 12, 60, fill, e);
    });
    damaged_reads("character records", vtio::Access::stream, good, 4, [] {
        vt::array1<std::string> t(40);
        std::int32_t total = -1;
        std::string e, tf = "    ";
        xmrcbd(cr_unit, 40, "MMC", t, 8, 1, 8, total, fill, tf, e);
        for (std::int32_t i = 1; i <= 40; ++i) child_check(t(i).size() <= 8, "string longer than its width");
    }, 12);
    for (const Layout& l : layouts) {
        const std::string g = good_file(l.access, [&] {
            std::string e;
            wr1c1b(cr_unit, 30, s, 8, 1, 30, 60, fill, e);
            wr1c1b(cr_unit, 30, s, 8, 1, 12, 60, fill, e);
        });
        damaged_reads(std::string("skipping ") + l.name, l.access, g, 4, [] {
            std::string e, tf = "    ";
            // The skipper is given no array to fill, so only the way it ends is judged; 2 covers
            // both arrays in the file.
            skarb(cr_unit, 2, fill, tf, e);
        }, 12);
    }
}
