// Files we write open again, blocks fit their sizes exactly, refused writes leave the file as it
// was: empty descriptive sub-headers, lowered size fields, dangling friends, checked writes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ha_test_util.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/general_v3_io.hpp"
#include "headerarray/ha_records.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/putheaders.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

using putheaders::putv3haess_args;

// ---- a small independent writer of the format ------------------------------------------------

struct bytes_out {
    // The file image grows here in memory, with integers in the byte order of the machine running
    // the test. Nothing reaches the disk until a test hands the finished string to open_with or
    // index.
    std::string b;
    void raw(const void* p, std::size_t n) { b.append(static_cast<const char*>(p), n); }
    void i32(std::int32_t v) { raw(&v, 4); }
    void i64(std::int64_t v) { raw(&v, 8); }
    // One record L | payload | L.
    void record(const std::string& payload) {
        // The length counts the payload alone, so a record takes 8 bytes more than its payload:
        // the 8 bytes of the END record become 16 in the file. payloads() below steps through
        // files by the same sum.
        i32(static_cast<std::int32_t>(payload.size()));
        b += payload;
        i32(static_cast<std::int32_t>(payload.size()));
    }
};

// Collects the fields of one record in order. Each method returns the object itself, so a record
// can be put together in one expression; the temporary lives until the end of that expression,
// which keeps p valid while record() copies it.
struct payload {
    std::string p;
    // Fixed-width text field: longer text is cut to w and shorter text is padded with blanks. "AB"
    // with w = 4 gives "AB  ", and an empty text gives w blanks, which is how the blank starts of
    // records are made.
    payload& text(std::string_view s, std::size_t w) {
        std::string t(s.substr(0, std::min(s.size(), w)));
        t.resize(w, ' ');
        p += t;
        return *this;
    }
    payload& i32(std::int32_t v) { p.append(reinterpret_cast<const char*>(&v), 4); return *this; }
    payload& i64(std::int64_t v) { p.append(reinterpret_cast<const char*>(&v), 8); return *this; }
    // Copies the elements as they lie in memory, with no count or padding, so T has to be a plain
    // number type. An empty vector adds no bytes.
    template <class T>
    payload& vals(const std::vector<T>& v) { p.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)); return *this; }
};

// A version-3 header: name, marker, then sub-headers written by sub().
struct v3_builder {
    bytes_out o;
    // Both opening records have the old layout. The marker's payload is 4 + 2 + 4 + 70 + 4 = 84
    // bytes and ends in a dimension count of 0, so no sizes follow it; in an ordinary old-layout
    // meta record the first size stands at offset 84.
    explicit v3_builder(std::string_view name) {
        o.record(payload().text(name, 4).p);
        o.record(payload().text("", 4).text("V3", 2).text("Ver3", 4)
                     .text("This record only distinguishes V1 and V3 headers", 70).i32(0).p);
    }
    // Sub-header name, meta and friends records; the block follows through block_*.
    void sub(std::string_view name, char kind, std::string_view role, std::vector<std::int32_t> dims,
             std::vector<std::string> friends, std::int32_t clen = 0, bool sparse = false) {
        o.record(payload().text("", 4).text(name, 4).p);
        // The text fields take 8 + 1 + 1 + 4 + 10 = 24 bytes. The count of integers therefore
        // stands at offset 24 and, for kinds other than 'c', the first size at offset 28.
        payload m;
        m.text("", 8).text(std::string(1, kind), 1).text("t", 1).text(sparse ? "SPSE" : "FULL", 4).text(role, 10);
        // For strings the character length goes before the sizes and is included in the count:
        // sizes {10} with clen 8 are stored as 2, 8, 10.
        if (kind == 'c') m.i32(static_cast<std::int32_t>(dims.size()) + 1).i32(clen);
        else m.i32(static_cast<std::int32_t>(dims.size()));
        for (std::int32_t d : dims) m.i32(d);
        o.record(m.p);
        // A sub-header without friends still gets this record, holding 8 blanks and a count of 0,
        // so that a block record comes at the same place after every sub().
        payload f;
        f.text("", 8).i32(static_cast<std::int32_t>(friends.size()));
        for (const auto& s : friends) f.text(s, 4);
        o.record(f.p);
    }
    // One block record: records left, count, first, then the rest of the payload.
    void block_record(std::int64_t nrec, std::int64_t n, std::int64_t first, const std::string& rest) {
        // The payload starts with 8 + 3 * 8 = 32 bytes before any values. nrec counts this record
        // too, so the last record of a block carries 1, and first is the 1-based position of the
        // record's first value.
        o.record(payload().text("", 8).i64(nrec).i64(n).i64(first).p + rest);
    }
    // Strings are stored unpadded, each after its own length, so "values" takes 4 + 6 bytes. An
    // empty s gives a record with count 0 and nothing after the 32 bytes.
    void strings_record(std::int64_t nrec, std::int64_t first, const std::vector<std::string>& s) {
        payload r;
        for (const auto& x : s) r.i32(static_cast<std::int32_t>(x.size())).text(x, x.size());
        block_record(nrec, static_cast<std::int64_t>(s.size()), first, r.p);
    }
    // Adds the closing record and returns a copy of the bytes. Call it once, after the last block,
    // since a second call would append another END record.
    std::string end() {
        o.record(payload().text("", 4).text("END ", 4).p);
        return o.b;
    }
};

// A whole-array write of header into unit: sizes dims, from position 1.
putv3haess_args whole(std::int32_t unit, const char* header, std::vector<std::int64_t> dims) {
    putv3haess_args a;
    a.unitnr = unit;
    a.header = header;
    a.numdims = static_cast<std::int32_t>(dims.size());
    // Entries beyond the given sizes keep the defaults of the struct. With no sizes at all,
    // numdims is 0 and the loop sets nothing, which is how the scalar below is described.
    for (std::size_t i = 0; i < dims.size(); ++i) {
        a.dimarray[i] = dims[i];
        a.stposarray[i] = 1;
        a.hmtowritearray[i] = dims[i];
    }
    return a;
}

// Fixture for tests that write, damage and reread one file. err receives the message text of the
// general_v3_io calls.
struct Repairs : ha_test::IndexedHaFile {
    std::string err;
    void TearDown() override {
        // Tests here change writehav3char, which is global, so the reset keeps one test's choice
        // of layout from reaching the next.
        vtbas1_variables::reset();
        IndexedHaFile::TearDown();
    }
    // Indexes the file holding these bytes.
    void index(const std::string& bytes) {
        // The index describes the file that was open until now, so it goes first, then the unit is
        // closed, and a new index is built once the new bytes are in place.
        har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
        open_with(bytes);
        read_header_methods::create_har_file_index(unit);
    }
    template <class T>
    std::vector<T> read_all(std::string_view header, std::vector<std::int32_t> dims) {
        // Starting from 1 makes an empty list of sizes mean one value, a scalar, while a size of 0
        // gives no values.
        std::int64_t n = 1;
        for (auto d : dims) n *= d;
        std::vector<T> back(static_cast<std::size_t>(n), T{});
        // The argument struct holds views into back, so the read fills the vector that is
        // returned. One of the three views is set, chosen by T at compile time.
        data_container_types::data_args d;
        if constexpr (std::is_same_v<T, float>) d.rdat = ha_view<float>(back.data(), n);
        else if constexpr (std::is_same_v<T, double>) d.ddat = ha_view<double>(back.data(), n);
        else d.idat = ha_view<std::int32_t>(back.data(), n);
        d.data_dim = dims;
        // read_header_data is given only the unit and the header name, so the destination has to
        // be registered under those two beforehand.
        create_header_methods::register_header_data_obj(unit, header, d);
        read_header_methods::read_header_data(unit, header);
        return back;
    }
};

// ---- files with empty descriptive sub-headers open again ----------------------------------------

TEST_F(Repairs, EmptyDescriptiveSubHeadersWrittenByUsOpenAgain) {
    // A coefficient name without arguments (its set structure has shape 2 x 0) and a 'k'
    // argument over a set of 0 elements, always version 3.
    vtbas1_variables::writehav3char = 'a';
    const std::vector<float> v{1, 2, 3};
    {
        // No sizes: one value with a coefficient name but no arguments. se is declared after a but
        // in the same block, so the pointer in a.hsei is still good when the write runs.
        putv3haess_args a = whole(unit, "SCAL", {});
        a.writefromsingle = true;
        a.singlearr = std::span<const float>(v.data(), 1);
        a.writse = true;
        vtbas2::tphasetandeltinfo se;
        se.coeffdim = 0;
        se.csname = "scal";
        a.hsei = &se;
        a.lname = "a scalar";
        general_v3_io::putv3haenossnc(a, err);
    }
    {
        // whole() sets size 0, start 1 and count 0 here, and the span below matches with no
        // values.
        putv3haess_args a = whole(unit, "EMPT", {0});
        a.writefromsingle = true;
        a.singlearr = std::span<const float>(v.data(), 0);
        a.writse = true;
        vtbas2::tphasetandeltinfo se;
        se.coeffdim = 1;
        se.csname = "empt";
        se.setnames[0] = "NONE0";
        se.argstatus[0] = 'k';
        se.argelad[0] = 1;
        se.lenstringsinstel = 12;
        // An engaged but empty list: the set is described and has no elements, which differs from
        // leaving stel without a value.
        se.stel = std::vector<char>();
        a.hsei = &se;
        a.lname = "over an empty set";
        general_v3_io::putv3haenossnc(a, err);
    }
    // A header placed behind the two empty ones can be found only if the reader steps over their
    // empty sub-headers by the right number of bytes.
    ha_test::put_header(unit, "LAST", 'r', [&] {
        data_container_types::data_args d;
        d.rdat = ha_view<float>(const_cast<float*>(v.data()), 3);
        d.data_dim = std::vector<std::int32_t>{3};
        return d;
    }(), "after them");
    reparse();
    // Sizes {} make read_all ask for one value, so only the first of v is expected back.
    EXPECT_EQ(read_all<float>("SCAL", {}), std::vector<float>{1});
    EXPECT_EQ(read_all<float>("LAST", {3}), v);
    std::string lname;
    std::vector<std::int32_t> dims;
    vt_header_interface::get_header_info(unit, "EMPT", std::nullopt, &lname, &dims);
    EXPECT_EQ(lname, "over an empty set");
    EXPECT_EQ(dims, std::vector<std::int32_t>{0});
}

TEST_F(Repairs, EmptyDescriptiveSubHeadersBuiltByteByByteOpen) {
    // Another writer's file: an empty element set (kind c, 0 strings), an empty integer
    // sub-header, then the data.
    v3_builder b("ABCD");
    // DATA names its three friends before they appear in the file; their sub-headers follow in
    // that order.
    b.sub("DATA", 'r', "DATA", {2}, {"0001", "0002", "0003"});
    b.block_record(1, 2, 1, payload().vals(std::vector<float>{7, 8}).p);
    b.sub("0001", 'c', "LongName", {1}, {}, 6);
    b.strings_record(1, 1, {"values"});
    b.sub("0002", 'c', "ElementSet", {0}, {}, 12);
    // An empty block still has one record, marked as the last one, with a count of 0. The integer
    // sub-header below is built the same way.
    b.strings_record(1, 1, {});
    b.sub("0003", 'i', "Numbers", {0}, {});
    b.block_record(1, 0, 1, "");
    index(b.end());
    EXPECT_EQ(read_all<float>("ABCD", {2}), (std::vector<float>{7, 8}));
    std::string lname;
    vt_header_interface::get_header_info(unit, "ABCD", std::nullopt, &lname);
    EXPECT_EQ(lname, "values");
}

// Payload positions (0-based, in the bytes) of every record of a file, in order.
std::vector<std::size_t> payloads(const std::string& bytes) {
    std::vector<std::size_t> out;
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        std::int32_t len = 0;
        std::memcpy(&len, bytes.data() + at, 4);
        out.push_back(at + 4);
        at += static_cast<std::size_t>(len) + 8;
    }
    return out;
}

// Overwrites four bytes in place. The record keeps its size, so both of its lengths still agree
// and the damage is met as a wrong field, not as a broken record.
void put_i32_at(std::string& bytes, std::size_t at, std::int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// The index of the record after the sub-header name record of name (version 3), or of the first
// record of the header's data (old layout: the record after the meta record).
std::size_t record_after_name(const std::string& bytes, std::string_view name) {
    const auto recs = payloads(bytes);
    // The match is on four blanks followed by the name, so name must have four characters, as
    // "DATA" has. The result is an index into payloads(), not a byte position.
    for (std::size_t i = 0; i < recs.size(); ++i)
        if (bytes.compare(recs[i], 8, "    " + std::string(name)) == 0) return i + 1;
    ADD_FAILURE() << "no sub-header " << name;
    return 0;
}

// Reads header HEAD of the open file with its sizes on file.
void read_every_header(std::int32_t unit) {
    {
        const std::string name = "HEAD";
        std::vector<std::int32_t> dims;
        std::int32_t clen = 0;
        char kind = ' ';
        // Sizes, string length and kind come from the file, not from the test. When a size on file
        // has been lowered, the arrays below shrink with it and the block then holds more than
        // they can take.
        vt_header_interface::get_header_info(unit, name, std::nullopt, nullptr, &dims, &clen, &kind);
        std::int64_t n = 1;
        for (auto d : dims) n *= d;
        data_container_types::data_args d;
        std::vector<float> r(static_cast<std::size_t>(n));
        std::vector<str> c(static_cast<std::size_t>(n));
        // Only the array that suits the kind is registered. Strings also need the character length
        // from the file.
        if (kind == 'c') {
            d.strdat = ha_view<str>(c.data(), n);
            d.c_len = clen;
        } else {
            d.rdat = ha_view<float>(r.data(), n);
        }
        d.data_dim = dims;
        create_header_methods::register_header_data_obj(unit, name, d);
        read_header_methods::read_header_data(unit, name);
    }
}

// ---- a block must fit its sizes exactly ---------------------------------------------------------

struct Damage {
    const char* what;
    // writes the header HEAD
    std::function<void(std::int32_t)> write;
    // lowers a field of the bytes written
    std::function<void(std::string&)> damage;
    // A regular expression, possibly with alternatives split by "|"; the test puts it in
    // parentheses so that they stay inside the larger pattern.
    const char* text;
};

// The result views v without owning it, so v must live until the write is done. Taking a non-const
// reference keeps a temporary from being passed.
data_container_types::data_args reals(std::vector<float>& v, std::vector<std::int32_t> dims) {
    data_container_types::data_args d;
    d.rdat = ha_view<float>(v.data(), static_cast<std::int64_t>(v.size()));
    d.data_dim = std::move(dims);
    return d;
}

// The first size of the old-layout meta record (the record after the name record).
void lower_v1_first_size(std::string& b) { put_i32_at(b, payloads(b)[1] + 84, 2); }

TEST_F(Repairs, BlocksHoldingMoreThanTheirSizesStop) {
    // Static storage lets the lambdas in the table use these arrays although they capture nothing.
    static std::vector<float> v6{1, 2, 3, 4, 5, 6}, v12(12, 1.5f), sparse(60, 0.0f);
    static std::vector<str> strings{str("aa"), str("bb"), str("cc")};
    // Two values that are not zero among 60, so a count lowered to 1 leaves one value over.
    sparse[3] = 4;
    sparse[50] = 5;
    // Each case lowers a size or count, or changes a field, after a correct write. With the first
    // size at 2, the 3 x 2 matrix has room for 4 of its 6 values, and the 3 x 2 x 2 array for 8 of
    // its 12.
    const std::vector<Damage> cases = {
        {"2R rows", [](std::int32_t u) { ha_test::put_header(u, "HEAD", 'r', reals(v6, {3, 2}), "matrix"); },
         lower_v1_first_size, "E-Data block holds more values than the array"},
        {"RL first size", [](std::int32_t u) { ha_test::put_header(u, "HEAD", 'r', reals(v12, {3, 2, 2}), "three"); },
         lower_v1_first_size, "E-Data block holds more values than the array"},
        {"RE sparse count",
         [](std::int32_t u) { ha_test::put_header(u, "HEAD", 'r', reals(sparse, {3, 20, 1}), "sparse", "coef"); },
         [](std::string& b) {
             // name, meta, set-and-element record, count record: its count of values, lowered
             put_i32_at(b, payloads(b)[3] + 4, 1);
         },
         "E-Data block holds more values than the array"},
        {"1C strings",
         [](std::int32_t u) {
             data_container_types::data_args d;
             d.strdat = ha_view<str>(strings.data(), 3);
             d.data_dim = std::vector<std::int32_t>{3};
             ha_test::put_header(u, "HEAD", 'c', d, "strings");
         },
         lower_v1_first_size, "not all data read|Not fully processed"},
        {"1C strings to none",
         [](std::int32_t u) {
             // One string is written and the size is then lowered to 0, so the reader has an array
             // of no strings while the block still holds one.
             data_container_types::data_args d;
             d.strdat = ha_view<str>(strings.data(), 1);
             d.data_dim = std::vector<std::int32_t>{1};
             ha_test::put_header(u, "HEAD", 'c', d, "strings");
         },
         [](std::string& b) { put_i32_at(b, payloads(b)[1] + 84, 0); }, "E-Data block holds more values than the array"},
        {"version-3 size",
         [](std::int32_t u) {
             // The final 3 asks for version 3, whose DATA sub-header the damage looks up. Its
             // first size drops from 3 to 2, leaving room for 2 * 4 = 8 of the 12 values.
             ha_test::put_header(u, "HEAD", 'r', reals(v12, {3, 4}), "v3", "", nullptr, 3);
         },
         [](std::string& b) { put_i32_at(b, payloads(b)[record_after_name(b, "DATA")] + 28, 2); },
         "E-Data block holds more values than the array"},
        {"dimensions known over a vector",
         [](std::int32_t u) {
             // The setting is global and is not put back in this case; TearDown resets it after
             // the whole table.
             vtbas1_variables::writehav3char = 'y';
             ha_test::put_header(u, "HEAD", 'r', reals(v6, {6}), "vector", "coef");
         },
         [](std::string& b) { put_i32_at(b, payloads(b)[2] + 8, 1); },
         "E-Set-and-element record has fewer arguments"},
        {"logical field of 2",
         [](std::int32_t u) { ha_test::put_header(u, "HEAD", 'r', reals(v6, {6}), "vector", "coef"); },
         [](std::string& b) { put_i32_at(b, payloads(b)[2] + 8, 2); },
         "E-Count out of range in header record"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new file with a new index, so damage from the case before
        // cannot carry over.
        har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
        open_new();
        har_files::ensure_har_file_index(unit);
        c.write(unit);
        std::string bytes = written();
        // As written, the header reads back.
        index(bytes);
        // Running the same reader on the undamaged bytes first ties the stop expected below to the
        // changed field and not to the way the header was written.
        read_every_header(unit);
        c.damage(bytes);
        // The body runs in a child process, so the error exit does not end the test run. Either
        // indexing or reading may stop; if neither does, exit code 0 fails the expected 4.
        EXPECT_EXIT(
            ({
                vt_test::terminal_to_stderr();
                index(bytes);
                read_every_header(unit);
                std::exit(0);
            }),
            ::testing::ExitedWithCode(4), std::string("Encountered error while reading file(.|\n)*(") + c.text + ")");
    }
}

TEST_F(Repairs, SparseRecordWithoutValuesWhileRecordsAreLeftStops) {
    v3_builder b("SPRS");
    b.sub("DATA", 'r', "DATA", {2}, {}, 0, true);
    // Says two records are left, itself included, yet carries no values. The record after it is
    // well formed, with position 2 and value 5, so the empty one is what has to stop the read.
    b.block_record(2, 0, 1, "");
    b.block_record(1, 1, 1, payload().i64(2).vals(std::vector<float>{5}).p);
    const std::string bytes = b.end();
    EXPECT_EXIT(
        ({
            vt_test::terminal_to_stderr();
            index(bytes);
            read_all<float>("SPRS", {2});
            std::exit(0);
        }),
        ::testing::ExitedWithCode(4), "Encountered error while reading file(.|\n)*E-Block record without values");
}

TEST_F(Repairs, FriendsThatNameNoSubHeaderStop) {
    // A sub-header can be named in two places, a friends record or the strings of a set structure.
    // Both runs have DATA point to 0001, which exists, so the missing name lies one step further
    // on.
    for (bool in_structure : {false, true}) {
        v3_builder b("FRND");
        b.sub("DATA", 'r', "DATA", {1}, {"0001"});
        b.block_record(1, 1, 1, payload().vals(std::vector<float>{1}).p);
        if (in_structure) {
            // A set structure whose one argument links to a missing sub-header.
            b.sub("0001", 'c', "SetElStruc", {2, 1}, {}, 4);
            // Shape {2, 1} is one argument with two strings: the set name COM and the link 0007,
            // which no sub-header bears.
            b.strings_record(1, 1, {"COM", "0007"});
        } else {
            b.sub("0001", 'c', "LongName", {1}, {"0002"}, 4);
            b.strings_record(1, 1, {"long"});
        }
        const std::string bytes = b.end();
        // The child builds the index and reads no data, so the missing name has to be noticed
        // while indexing.
        EXPECT_EXIT(
            ({
                vt_test::terminal_to_stderr();
                index(bytes);
                std::exit(0);
            }),
            ::testing::ExitedWithCode(4), "E-Sub-header names a sub-header not in the header")
            << in_structure;
    }
}

// ---- writes: nothing lost, nothing half-written -------------------------------------------------

TEST_F(Repairs, CoefficientNameWithoutArgumentsKeepsTheVectorsSize) {
    const std::vector<float> v{1, 2, 3};
    putv3haess_args a = whole(unit, "VECT", {3});
    a.writefromsingle = true;
    a.singlearr = v;
    a.writse = true;
    // coeffdim is 0 while the data has one dimension of 3. The size on file must come from the
    // data and not from the empty argument list.
    vtbas2::tphasetandeltinfo se;
    se.coeffdim = 0;
    se.csname = "vect";
    a.hsei = &se;
    a.lname = "a vector";
    general_v3_io::putv3haenossnc(a, err);
    reparse();
    std::vector<std::int32_t> dims;
    vt_header_interface::get_header_info(unit, "VECT", std::nullopt, nullptr, &dims);
    // Guards dims[0] on the next line. The sizes then go to read_all as the file gives them, so
    // the whole vector is compared.
    ASSERT_FALSE(dims.empty());
    EXPECT_EQ(dims[0], 3);
    EXPECT_EQ(read_all<float>("VECT", dims), v);
}

TEST_F(Repairs, WritesBeyondTheFieldsAreRefusedBeforeAByte) {
    const std::vector<float> v{1, 2, 3};
    // A header already in the file gives the refused writes something to harm.
    ha_test::put_header(unit, "GOOD", 'r', [&] {
        data_container_types::data_args d;
        d.rdat = ha_view<float>(const_cast<float*>(v.data()), 3);
        d.data_dim = std::vector<std::int32_t>{3};
        return d;
    }(), "kept");
    const std::string before = written();
    struct Case { const char* what; std::function<void()> write; };
    static std::vector<str> long_string{str(std::string(30000, 'x'))};
    static std::vector<float> one{1};
    const Case cases[] = {
        {"1C string of 30000", [&] {
             data_container_types::data_args d;
             d.strdat = ha_view<str>(long_string.data(), 1);
             d.data_dim = std::vector<std::int32_t>{1};
             ha_test::put_header(unit, "LONG", 'c', d, "too long");
         }},
        {"dimension above 2^31-1", [&] {
             // 3,000,000,000 is above 2,147,483,647, the largest 32-bit signed size. The span
             // holds a single value, so the refusal has to come before the values are used.
             putv3haess_args a = whole(unit, "HUGE", {1, 3000000000LL});
             a.writefromsingle = true;
             a.singlearr = one;
             a.lname = "too large";
             general_v3_io::putv3haenossnc(a, err);
         }},
    };
    for (const Case& c : cases) {
        // The child opens the same path with the saved bytes and then tries the write. Exit code 1
        // is expected here, unlike the 4 that the damaged files above end with.
        EXPECT_EXIT(
            ({
                vt_test::terminal_to_stderr();
                open_with(before);
                read_header_methods::create_har_file_index(unit);
                c.write();
                std::exit(0);
            }),
            ::testing::ExitedWithCode(1), "E-Header \"(LONG|HUGE)\"")
            << c.what;
        // Read from disk after the child has ended, so bytes it wrote before stopping would show
        // up as a difference.
        EXPECT_EQ(ha_test::slurp(path), before) << c.what;
    }
}

TEST_F(Repairs, DoublesWrittenAsSingleOldLayoutMatrix) {
    // 0.1 and 1/3 are not exact as floats, so they show the rounding. 1e300 is beyond the float
    // range and becomes infinity in IEEE arithmetic, which still compares equal to itself.
    const std::vector<double> d{0.1, 1e300, -2.5, 3.0, 1.0 / 3.0, 7.0};
    // Two routes to the same result: with 'y' the call itself asks for single precision, with 'n'
    // it does not, and both must end as type 2R with the same rounded values.
    for (char v3char : {'y', 'n'}) {
        vtbas1_variables::writehav3char = v3char;
        putv3haess_args a = whole(unit, v3char == 'y' ? "SNGL" : "NOV3", {3, 2});
        a.writefromdouble = true;
        a.doublearr = d;
        a.writeassingle = v3char == 'y';
        a.lname = "rounded";
        general_v3_io::putv3haenossnc(a, err);
    }
    reparse();
    std::vector<float> want;
    for (double x : d) want.push_back(static_cast<float>(x));
    for (const char* h : {"SNGL", "NOV3"}) {
        std::string dtype;
        vt_header_interface::get_header_info(unit, h, std::nullopt, nullptr, nullptr, nullptr, nullptr, &dtype);
        EXPECT_EQ(dtype, "2R") << h;
        EXPECT_EQ(read_all<float>(h, {3, 2}), want) << h;
    }
}

TEST_F(Repairs, LongElementNameGoesToVersion3Whole) {
    // 21 characters, more than the 12 to which the old layout's set-and-element record pads its
    // names.
    const std::string element = "a_rather_long_element";
    const std::vector<float> v{1, 2};
    putv3haess_args a = whole(unit, "ELEM", {2, 1});
    a.writefromsingle = true;
    a.singlearr = v;
    a.writse = true;
    vtbas2::tphasetandeltinfo se;
    se.coeffdim = 2;
    se.csname = "elem";
    se.setnames[0] = "COM";
    se.setnames[1] = "REG";
    se.argstatus[0] = 'k';
    se.argstatus[1] = 'e';
    std::string names = "c1                           c2                           " + element;
    // Names lie end to end in slots of 29 characters, so the last one is padded to bring the total
    // to 87.
    names.resize(3 * 29, ' ');
    se.stel = std::vector<char>(names.begin(), names.end());
    se.lenstringsinstel = 29;
    // Slots are counted from 1: the elements of COM start at slot 1, and the single element of the
    // second argument is slot 3.
    se.argelad = {1, 3};
    se.argelno = {0, 4};
    a.hsei = &se;
    a.lname = "element argument";
    general_v3_io::putv3haenossnc(a, err);
    reparse();
    std::int32_t version = 0;
    vt_header_interface::get_header_info(unit, "ELEM", std::nullopt, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         &version);
    EXPECT_EQ(version, 3);
    vtbas2::tphasetandeltinfo got;
    vt_header_interface::translate_header_info(unit, "ELEM", std::nullopt, nullptr, &got);
    // stel is optional, so its presence is checked before the next line uses it. The search covers
    // the joined characters, and a shortened name would not be found.
    ASSERT_TRUE(got.stel.has_value());
    EXPECT_NE(std::string(got.stel->begin(), got.stel->end()).find(element), std::string::npos);
}

// ---- reads of nothing, counted strings of no characters, inflated sub-headers -------------------

TEST_F(Repairs, HeaderOfNoElementsReadsIntoArrayOfNoElements) {
    std::vector<float> none;
    ha_test::put_header(unit, "ZERO", 'r', [&] {
        data_container_types::data_args d;
        d.rdat = ha_view<float>(none.data(), 0);
        d.data_dim = std::vector<std::int32_t>{0};
        return d;
    }(), "empty");
    reparse();
    general_v3_io::getv3_args a;
    a.readunit = unit;
    a.header = "ZERO";
    // Sizes and counts are 1 in the unused dimensions and 0 in the first, so the request covers no
    // values and agrees with the empty destination.
    a.dimarray.fill(1);
    a.dimarray[0] = 0;
    a.readintosingle = true;
    a.sizesinglearray = 0;
    a.singlearr = none;
    a.stposarray.fill(1);
    a.hmtoreadarray.fill(1);
    a.hmtoreadarray[0] = 0;
    std::string lname;
    std::int32_t ndim = 0;
    vtbas2::tphasetandeltinfo got;
    vtbas2::tphabasicinfo basic;
    general_v3_io::getv3hacess(a, lname, ndim, got, basic, err);
    EXPECT_EQ(lname, "empty");
}

TEST_F(Repairs, CountedStringsOfNoCharactersStop) {
    vtio::OpenOptions o = opts("replace");
    o.access = vtio::Access::sequential;
    ASSERT_EQ(vtio::open_unit(unit + 1, (dir / "counted.bin").string(), o, msg), 0) << msg;
    vt::array1<std::string> s(2, "ab");
    // Writes two strings of length 2 to a unit of its own, since the fixture's unit belongs to the
    // header-array file. The unit is rewound afterwards so that reading starts at this record.
    wr1c1(unit + 1, 2, s, 2, 1, 2, 100, err);
    vtio::rewind_unit(unit + 1, msg);
    // Both readers are given a string length of 0 for the strings written with length 2, and each
    // has to stop with the same message.
    for (bool with_fill : {false, true}) {
        EXPECT_EXIT(
            ({
                vt_test::terminal_to_stderr();
                std::int32_t total = 0;
                std::string tf;
                if (with_fill) r1c1bd(unit + 1, 2, "MMS", s, 0, 1, total, "", tf, err);
                else rd1c1(unit + 1, 2, s, 0, 1, total, err);
                std::exit(0);
            }),
            ::testing::ExitedWithCode(4), "should not have been greater than")
            << with_fill;
    }
    // This unit was opened by the test itself, so it is closed here too.
    vtio::close_unit(unit + 1, false, msg);
}

TEST_F(Repairs, InflatedSubHeaderIsRefusedBeforeStorageIsSized) {
    // A 2 MB file whose long name claims 16 million strings.
    v3_builder b("BIGH");
    const std::int64_t n = 500000;
    b.sub("DATA", 'r', "DATA", {static_cast<std::int32_t>(n)}, {"0001"});
    // 500,000 values in records of 7,996 make 63 records: the first says 63 are left, and the last
    // starts at 495,753, holds 4,248 values and says 1.
    for (std::int64_t first = 1; first <= n; first += 7996) {
        const std::int64_t k = std::min<std::int64_t>(7996, n - first + 1);
        b.block_record((n - first) / 7996 + 1, k, first, payload().vals(std::vector<float>(static_cast<std::size_t>(k), 1.0f)).p);
    }
    // 16,000,000 strings of 12 characters would need 192,000,000 bytes, more than the 134,217,728
    // the child is allowed below. The block that follows holds one string.
    b.sub("0001", 'c', "LongName", {16000000}, {}, 12);
    b.strings_record(1, 1, {"only one"});
    const std::string bytes = b.end();
    // The parentheses round the braces keep the comma in cap's initializer from splitting the
    // macro argument. The limit binds the child alone, and it is left out under the address
    // sanitizer, which reserves far more address space than that.
    EXPECT_EXIT(
        ({
            vt_test::terminal_to_stderr();
#if !defined(__SANITIZE_ADDRESS__)
            // 128 MB beyond what the process already holds (the thread pools' stacks and
            // buffers grow with the number of processors).
            rlim_t held = 0;
            std::ifstream status("/proc/self/status");
            for (std::string key; status >> key;)
                if (key == "VmSize:") {
                    // The value in /proc is in kilobytes, hence the factor 1024. If the key is not
                    // found, held stays 0 and the limit is 128 MB in total.
                    status >> held;
                    held *= 1024;
                    break;
                }
            const rlimit cap{held + (128UL << 20), held + (128UL << 20)};
            ::setrlimit(RLIMIT_AS, &cap);
#endif
            index(bytes);
            std::exit(0);
        }),
        ::testing::ExitedWithCode(4), "E-Sub-header larger than its file");
}

}  // namespace
