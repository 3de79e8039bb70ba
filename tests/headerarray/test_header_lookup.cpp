// Header lookup and listing, the write-type header XXWT, report lines and closing new files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ha_test_util.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/ha_views.hpp"
#include "tests/support/scratch_dir.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/read_header_methods.hpp"
#include "platform/kernel.hpp"
#include "platform/record_io.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

namespace fs = std::filesystem;

// Each test gets an empty directory and at most one file unit at a time. The unit stays 0 until
// the first open, and the helpers all work on this unit and on the one file f.dat.
struct Lookup : ::testing::Test {
    fs::path dir;
    std::string err, msg;
    std::int32_t unit = 0;
    void SetUp() override {
        // The program keeps its state in globals, so settings and units left by an earlier test
        // are cleared before the unit pool is started.
        vtbas1_variables::reset();
        vtrun::reset();
        vtrun::apply_defaults(0);
        termination::reset();
        vtkern::set_fast_pauses(true);
        std::int32_t u = 0;
        vtunit("begin", u, err);
        dir = vt_test::scratch_dir("vt_lookup_");
        // Files left by a run that ended early are removed, so the directory starts empty.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The file is closed before its directory is removed. A unit of 0 means none was taken or
        // it was given back.
        if (unit != 0 && vtio::is_open(unit)) vtio::close_unit(unit, false, msg);
        fs::remove_all(dir);
    }
    fs::path file() const { return dir / "f.dat"; }
    void open(vtio::Access acc, const char* status) {
        // The unit number is taken once and used again for later openings, so a test can close and
        // reopen without asking for a new one.
        if (unit == 0) vtunit("new", unit, err);
        vtio::OpenOptions o;
        o.status = status;
        o.access = acc;
        o.form = vtio::Form::unformatted;
        // A failed assertion returns from this helper only; the calling test goes on.
        ASSERT_EQ(vtio::open_unit(unit, file().string(), o, msg), 0) << msg;
    }
    // Opening with "old" keeps what was written, where "replace" would start an empty file.
    void reopen(vtio::Access acc) {
        vtio::close_unit(unit, false, msg);
        open(acc, "old");
    }
    void rec(std::string_view payload) { counted_records::write_any_record(unit, payload, msg); }
    // A named array: its name record and one counted record of n integers.
    void named(std::string_view name, std::int32_t n = 2) {
        rec(name);
        // The array has at least one element even for n = 0, while n itself is passed on as the
        // count.
        vt::array1<std::int32_t> a(std::max(n, 1), 5);
        wr1i1b(unit, std::max(n, 1), a, 1, n, 8000, "    ", err);
    }
};

// Every TEST_P of this class runs once for each access method in the list at
// INSTANTIATE_TEST_SUITE_P below.
class Access : public Lookup, public ::testing::WithParamInterface<vtio::Access> {};

TEST_P(Access, WriteTypeFoundAmongTheFirstSixNamedRecords) {
    struct Case { int before; const char* written; const char* expected; };
    // After 5 headers XXWT is the sixth named record and is still found. After 6 it is the
    // seventh, so the search gives up and the answer is the default "4b", although "ha" was
    // written.
    const Case cases[] = {{3, "ha", "ha"}, {0, "4b", "4b"}, {5, "ha", "ha"}, {6, "ha", "4b"}};
    for (const Case& c : cases) {
        open(GetParam(), "replace");
        for (int i = 0; i < c.before; ++i) named("H00" + std::to_string(i));
        std::string wt = c.written;
        vtflwt("wr", unit, wt, err);
        named("LAST");
        reopen(GetParam());
        std::string got;
        vtflwt("rd", unit, got, err);
        EXPECT_EQ(got, c.expected) << "XXWT after " << c.before << " headers";
        std::int32_t ndata = 0;
        // LAST is written the same way whatever type XXWT names, so its size is looked up only
        // where the type comes back as "4b".
        if (std::string(c.expected) == "4b") {
            rhmd1h(unit, "LAST", ndata, err);
            EXPECT_EQ(ndata, 2);
        }
        // The unit has to be closed before the next case opens it again with "replace".
        vtio::close_unit(unit, false, msg);
    }
}

TEST_P(Access, SearchWrapsListsAndCounts) {
    open(GetParam(), "replace");
    // The three sizes differ, so the count read back shows which header the search stopped at.
    named("AAAA", 3);
    named("BBBB", 20000);
    named("CCCC", 1);
    reopen(GetParam());
    std::string tf = "    ";
    bool found = false;
    psfils(unit, "CCCC", tf, found, err);
    ASSERT_TRUE(found);
    std::int32_t ndata = 0;
    // No name is passed: this reads the header that the search has just found, so it must follow
    // psfils directly.
    rhmd1(unit, true, ndata, err);
    EXPECT_EQ(ndata, 1);
    psfils(unit, "BBBB", tf, found, err);  // lies before: found after going round
    ASSERT_TRUE(found);
    rhmd1(unit, true, ndata, err);
    EXPECT_EQ(ndata, 20000);
    // A name that is not on the file is reported by found = false and a count of -1, not by a
    // stop.
    rhmdv2(unit, "4b", "ZZZZ", false, found, ndata, err);
    EXPECT_FALSE(found);
    EXPECT_EQ(ndata, -1);
    vt::array1<std::string> head(3);
    std::int32_t nhead = 0;
    // The listing starts from the first header even though the searches before it have moved the
    // file position.
    lsthd2(unit, false, false, 3, "MMHEAD", head, 40, nhead, err);
    EXPECT_EQ(nhead, 3);
    EXPECT_EQ(head.vec(), (std::vector<std::string>{"AAAA", "BBBB", "CCCC"}));
}

INSTANTIATE_TEST_SUITE_P(Units, Access, ::testing::Values(vtio::Access::sequential, vtio::Access::stream),
                         [](const auto& p) {
                             // The returned text becomes part of the test name, where gtest allows
                             // only letters, digits and underscores.
                             return std::string(p.param == vtio::Access::stream ? "stream" : "sequential");
                         });

TEST_F(Lookup, ReportLines) {
    struct Case { const char* act; const char* type; std::vector<std::int64_t> sizes; int slen; const char* line; };
    // Trailing sizes of 1 are left out, so {10,1,1} prints as 10 and {1,1} as 1, but a size of 0
    // is kept: 3x0. The string length appears only for type "c".
    const Case cases[] = {
        {"w", "i", {10, 1, 1}, 1, " (Written integer array, size 10, header \"ABCD\".)\n"},
        {"r", "r", {3, 0}, 1, " (Read real array, size 3x0, header \"ABCD\".)\n"},
        {"r", "c", {5}, 12, " (Read array of strings, each of length 12, size 5, header \"ABCD\".)\n"},
        {"w", "d", {1, 1}, 1, " (Written real (double) array, size 1, header \"ABCD\".)\n"},
    };
    for (const Case& c : cases) {
        vt_output::terminal_capture cap;
        std::array<std::int64_t, 15> s;
        s.fill(7);  // beyond nsize the sizes count as 1
        for (std::size_t i = 0; i < c.sizes.size(); ++i) s[i] = c.sizes[i];
        rprwhsv3(c.act, c.type, static_cast<std::int32_t>(c.sizes.size()), s, c.slen, true, "ABCD", 200, err);
        EXPECT_EQ(cap.text(), c.line);
    }
}

// A new header-array file whose index holds these headers, attached and flagged as such.
struct Closing : Lookup {
    void make(std::initializer_list<const char*> names) {
        open(vtio::Access::stream, "replace");
        // The index has to exist before headers are added to it below.
        har_files::ensure_har_file_index(unit);
        for (const char* n : names) {
            // "XY" is padded to "XY  " because a name record holds four characters; the index
            // entry gets the name as given.
            rec(vt::pad(n, 4));  // the name record, then a record of the header
            rec("    data");
            // Each pass starts from a null pointer and goes through init, add and release in that
            // order, so no entry is carried over to the next name.
            har_files::header_index* h = nullptr;
            header_index_types::header_index_init(h);
            h->header_name = str(n);
            har_files::add_header_to_har_file(unit, h);
            header_index_types::header_index_release(h);
        }
        vtbas1_procedures::setvtishafile(unit, true, err);
    }
    void policy(const char* p) {
        std::string fat = p, occ = " ";
        vtdphs("s", fat, occ, 0, err);
    }
};

TEST_F(Closing, PoliciesOnDuplicateHeaders) {
    struct Case { const char* policy; bool kept; const char* errmes; const char* closing; };
    // "d" and "k" both report an error, but only "d" removes the file. "w" and "i" report a
    // warning and keep it, and no closing sentence is looked for.
    const Case cases[] = {
        {"d", false, "E-Duplicate headers", "This new Header Array file deleted because of the above errors."},
        {"k", true, "E-Duplicate headers", "This new Header Array file kept despite the above errors."},
        {"w", true, "W-Duplicate headers", nullptr},
        {"i", true, "W-Duplicate headers", nullptr},
    };
    for (const Case& c : cases) {
        policy(c.policy);
        // ABCD and abcd count as equal because case is ignored. XY between them makes the listed
        // positions 1 and 3, so the numbers are places in the file and not a count of duplicates.
        make({"ABCD", "XY", "abcd"});
        // The capture starts after the file is made, so the text holds only what closing prints.
        vt_output::terminal_capture cap;
        std::string e;
        clnwhf(unit, "keep", e);
        EXPECT_EQ(e, c.errmes) << c.policy;
        EXPECT_EQ(fs::exists(file()), c.kept) << c.policy;
        EXPECT_FALSE(vtio::is_open(unit));
        const std::string& t = cap.text();
        EXPECT_NE(t.find("Details of such duplicate headers are displayed below."), std::string::npos);
        EXPECT_NE(t.find("        1                  ABCD\n        3                  abcd\n"), std::string::npos) << t;
        EXPECT_NE(t.find("Headers above are on file"), std::string::npos);
        EXPECT_NE(t.find("**** END OF WARNING about duplicate headers.  ********"), std::string::npos);
        if (c.closing) {
            EXPECT_NE(t.find(c.closing), std::string::npos) << c.policy;
        }
        // Under "d" the file is already gone, which fs::remove accepts. The unit is then given
        // back and set to 0, so the next case takes a new one and TearDown does not close it.
        fs::remove(file());
        vtunit("end", unit, err);
        unit = 0;
    }
}

// Headers written by the header writer: the index knows where each ends, except for a header
// that was written again under the same name (its first copy is found by walking its records).
struct KnownEnds : Closing {
    // The 30000 values serve both shapes, since 100*10*30 = 30000. The braces in {2} make one
    // value equal to 2, not two values.
    std::vector<float> big = std::vector<float>(30000, 1.5f), one = std::vector<float>{2};
    // The result refers to v and does not own the values: the writer takes them from v and the
    // reader below fills v through it. The vector must therefore outlive the call that uses it.
    static data_container_types::data_args reals(std::vector<float>& v, std::vector<std::int32_t> dims) {
        data_container_types::data_args a;
        a.rdat = view(v);
        a.data_dim = std::move(dims);
        return a;
    }
    void write_file() {
        open(vtio::Access::stream, "replace");
        har_files::ensure_har_file_index(unit);
        ha_test::put_header(unit, "AAAA", 'r', reals(big, {100, 10, 30}), "many records");
        ha_test::put_header(unit, "BBBB", 'r', reals(one, {1}), "one value", "", nullptr, 3);
        ha_test::put_header(unit, "CCCC", 'r', reals(big, {30000}), "one dimension");
        // The index is dropped before the close, so open_indexed has to build one from the file.
        har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
    }
    // Opens the file and indexes it, as the opener of header-array files does.
    void open_indexed() {
        open(vtio::Access::stream, "old");
        read_header_methods::create_har_file_index(unit);
        vtbas1_procedures::setvtishafile(unit, true, err);
    }
    // Where each name record of the file starts.
    std::vector<std::size_t> names_at() const {
        const std::string b = ha_test::slurp(file());
        std::vector<std::size_t> at;
        for (std::size_t q = 0; q + 4 <= b.size();) {
            std::int32_t l = 0;
            std::memcpy(&l, b.data() + q, 4);
            if (l == 4) at.push_back(q);
            q += static_cast<std::size_t>(l) + 8;
        }
        return at;
    }
};

TEST_F(KnownEnds, HeaderWrittenAgainIsStillADuplicate) {
    policy("w");
    open(vtio::Access::stream, "replace");
    har_files::ensure_har_file_index(unit);
    ha_test::put_header(unit, "AAAA", 'r', reals(big, {100, 10, 30}), "first");
    ha_test::put_header(unit, "BBBB", 'r', reals(one, {1}), "second");
    har_files::remove_har_file_index(unit);
    // The fresh index knows neither AAAA nor BBBB when aaaa is written, yet closing must still
    // list AAAA as header 1 and aaaa as header 3.
    har_files::ensure_har_file_index(unit);
    ha_test::put_header(unit, "aaaa", 'r', reals(big, {100, 10, 30}), "third");
    vtbas1_procedures::setvtishafile(unit, true, err);
    vt_output::terminal_capture cap;
    std::string e;
    clnwhf(unit, "keep", e);
    EXPECT_EQ(e, "W-Duplicate headers");
    EXPECT_NE(cap.text().find("        1                  AAAA\n        3                  aaaa\n"), std::string::npos)
        << cap.text();
}

TEST_F(KnownEnds, FileOpenedAgainUnchangedKeepsItsWalk) {
    write_file();
    open_indexed();
    // These extents are the reference for both later comparisons, so they are taken before the
    // first close.
    const std::vector<har_files::header_extent> walked = har_files::header_extents(unit, true);
    ASSERT_EQ(walked.size(), 3u);
    std::string e;
    clnwhf(unit, "keep", e);
    EXPECT_EQ(e, "");
    // Opened again: the same index, and what it reads is what was written.
    auto same = [&](const std::vector<har_files::header_extent>& got) {
        ASSERT_EQ(got.size(), walked.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].pos, walked[i].pos);
            EXPECT_EQ(got[i].end_pos, walked[i].end_pos);
            EXPECT_EQ(got[i].max_rec_len, walked[i].max_rec_len);
        }
    };
    open_indexed();
    same(har_files::header_extents(unit, true));
    // The vector starts as zeros, so it can equal big only if the values were really read.
    std::vector<float> back(30000);
    create_header_methods::register_header_data_obj(unit, "AAAA", reals(back, {100, 10, 30}));
    read_header_methods::read_header_data(unit, "AAAA");
    EXPECT_EQ(back, big);
    clnwhf(unit, "keep", e);
    // What is kept for the file, handed over once, ends where the records of each header end.
    open(vtio::Access::stream, "old");
    const std::vector<har_files::header_extent> kept = har_files::take_closed_file(unit);
    same(kept);
    const std::string b = ha_test::slurp(file());
    for (const har_files::header_extent& x : kept) {
        std::int32_t last = 0;
        // end_pos counts from 1 and is the byte after the header. If a header ends with byte 100,
        // end_pos is 101 and the closing length of its last record lies at offsets 96 to 99, which
        // is end_pos - 5 onwards.
        std::memcpy(&last, b.data() + x.end_pos - 5, 4);
        EXPECT_EQ(x.last_len, last);
    }
    // Taking the extents also removes them, so a second call gets none.
    EXPECT_TRUE(har_files::take_closed_file(unit).empty());
    vtio::close_unit(unit, false, msg);
    // A file changed after its close (same size) is walked again: a damaged length inside a
    // header or at its end is found.
    const std::vector<std::size_t> at = names_at();
    ASSERT_EQ(at.size(), 3u);
    std::int32_t meta_len = 0;
    // The name record of AAAA takes 4+4+4 = 12 bytes, so the length of its second record is at
    // offset 12.
    std::memcpy(&meta_len, b.data() + 12, 4);
    struct Case { std::size_t byte; const char* what; };
    // Adding 8 and meta_len to 12 steps over the second record to the length of the third. at[2]
    // is where the name record of CCCC starts, so the 4 bytes before it close the last record of
    // BBBB.
    const Case cases[] = {{12 + 8 + static_cast<std::size_t>(meta_len), "first data record of AAAA"},
                          {at[2] - 4, "trailing length of BBBB's last record"}};
    for (const Case& c : cases) {
        open_indexed();
        clnwhf(unit, "keep", e);
        // The damage leaves the size as it was, so the pause gives the changed file a later time
        // than the one it had at closing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            // Opening for both reading and writing overwrites the bytes in place instead of
            // emptying the file. The inner block ends the stream, so the change is written out
            // before the file is opened again.
            std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(static_cast<std::streamoff>(c.byte));
            const std::int32_t wrong = 12;
            f.write(reinterpret_cast<const char*>(&wrong), 4);
        }
        VT_EXPECT_STOP(open_indexed(), 4, "E-Record length mismatch") << c.what;
        // The file is written anew with the same headers, so the offsets worked out before the
        // loop also fit the next case.
        write_file();
    }
}

TEST_F(Closing, ThreeEqualNamesAreOneBlockAndDeleteChecksNothing) {
    // B stands at 2, 4 and 7, once in lower case. All three must come in one block, not as pairs.
    vt::array1<std::string> head{"A", "B", "C", "b", "E", "F", "B"};
    vt_output::terminal_capture cap;
    bool dist = true;
    std::string e;
    duphd(7, 7, head, dist, e);
    EXPECT_FALSE(dist);
    const std::string& t = cap.text();
    EXPECT_NE(t.find("        2                  B\n        4                  b\n        7                  B\n"),
              std::string::npos) << t;
    // The second search starts one character after the first hit, so finding nothing means the
    // heading is printed no more than once.
    EXPECT_EQ(t.find("identical headers", t.find("identical headers") + 1), std::string::npos);

    make({"ABCD", "abcd"});
    // The same capture is still running, so the block printed by duphd is cleared before the text
    // of the close is examined.
    cap.clear();
    e.clear();
    // With "DELETE" the duplicates in the file are not looked for, since the file goes away in any
    // case.
    clnwhf(unit, "DELETE", e);
    EXPECT_EQ(cap.text().find("WARNING"), std::string::npos);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Closing, SetTablesWithoutStelOrElst) {
    open(vtio::Access::sequential, "replace");
    named("XXXX");
    reopen(vtio::Access::sequential);
    vt::array1<std::int32_t> ssz{3, 4};
    vt::array1<std::string> stelst(2);
    // Both results start with values the call has to change, true to false and -1 to 0, so a call
    // that set nothing would fail.
    bool stelav = true;
    std::int32_t size = -1;
    vthmel(unit, "4b", 2, 2, ssz, stelav, stelst, 1, size, err);
    EXPECT_FALSE(stelav);
    EXPECT_EQ(size, 0);
    vtio::close_unit(unit, false, msg);
    open(vtio::Access::sequential, "replace");
    rec("ELST");
    // One status per argument: the first set, of size 3, has "k" and the second, of size 4, has
    // "u".
    vt::array1<std::string> st{"k", "u"};
    wr1c1b(unit, 2, st, 1, 1, 2, 30000, "    ", err);
    reopen(vtio::Access::sequential);
    vthmel(unit, "4b", 2, 2, ssz, stelav, stelst, 1, size, err);
    EXPECT_TRUE(stelav);
    // Only the 3 of the "k" argument counts; the 4 of the "u" argument is not added.
    EXPECT_EQ(size, 3);
}

}  // namespace
