// Whole header-array files: registration, the header writer, reading back, parsing, transfer
// and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <numeric>
#include <vector>

#include "ha_codec_test_util.hpp"
#include "ha_test_util.hpp"
#include "headerarray/create_header_methods.hpp"
#include "headerarray/ha_record_checks.hpp"
#include "headerarray/har_data_write.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "tests/support/bad_input.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/ha_views.hpp"

using namespace ha_codec_test;
using data_container_types::data_args;
using ha_test::golden;
using ha_test::slurp;
namespace chm = create_header_methods;

namespace {


// Fixture for tests on whole files. It adds a second unit and the header index of each unit to
// HaFile. The index is state kept per unit by har_files, apart from the open file, so both have to
// be set up and cleared.
struct Files : ha_test::HaFile {
    // Output unit of the transfer test; TearDown clears it after each test, whether or not it was
    // opened.
    static constexpr std::int32_t unit2 = 62;
    void SetUp() override {
        HaFile::SetUp();
        // Settings are global to the process: one test sets writehav3char to 'a', and without this
        // reset the tests after it would write version 3 where they expect the old layout.
        vtbas1_variables::reset();
        read_write_error_handler::reset();
    }
    void TearDown() override {
        har_files::remove_har_file_index(unit);
        har_files::remove_har_file_index(unit2);
        if (vtio::is_open(unit2)) vtio::close_unit(unit2, false, msg);
        HaFile::TearDown();
    }
    // Gives the unit an empty new file. Callers count on no header being known afterwards:
    // SetElementNamesAtTheirSetsWidth registers DATA at "PK" again after its second call, and a
    // DATA still present would stop the program.
    void fresh() {
        if (vtio::is_open(unit)) vtio::close_unit(unit, false, msg);
        open_new();
        har_files::ensure_har_file_index(unit);
    }
    // Opens the bytes as the unit's file and parses it.
    void parse(const std::string& bytes) {
        if (vtio::is_open(unit)) vtio::close_unit(unit, false, msg);
        open_with(bytes);
        // The index now comes from the records on file alone, so later checks test what was
        // written and not what was registered.
        read_header_methods::create_har_file_index(unit);
    }
    std::string bytes_now() {
        // slurp reads the file by its path and not through the unit, so records still buffered in
        // the unit must be flushed first.
        vtio::flush_unit(unit, msg);
        return slurp(path);
    }
    // Registers and writes one header with its long name (and optional coefficient name).
    void put(const std::string& name, char kind, const data_args& a, const std::string& lname,
             const std::string& sname = "", const chm::setel_args* se = nullptr,
             std::optional<std::int32_t> version = std::nullopt) {
        // With no version given the writer picks the layout itself; 3 forces version 3 even where
        // the old layout would do.
        ha_test::put_header(unit, name, kind, a, lname, sname, se, version);
    }
    template <class T>
    static data_args dims_of(std::vector<T>& v, std::vector<std::int32_t> dims) {
        // Holds a view of v, not a copy: read_back depends on this to get its values. The vector
        // must therefore outlive the use of the registered object and must not be resized
        // meanwhile.
        data_args a;
        // The element type alone selects the member to fill. Whatever is not float, double or
        // int32 is taken as strings, so a fixed-width character buffer has to be set up by hand,
        // as IncompatibleKindsStop does.
        if constexpr (std::is_same_v<T, float>) a.rdat = view(v);
        else if constexpr (std::is_same_v<T, double>) a.ddat = view(v);
        else if constexpr (std::is_same_v<T, std::int32_t>) a.idat = view(v);
        else a.strdat = view(v);
        a.data_dim = std::move(dims);
        return a;
    }
    // Reads a header's DATA back into a new array of the kind.
    template <class T>
    std::vector<T> read_back(const std::string& name, std::size_t n, std::vector<std::int32_t> dims) {
        // The array is registered as the destination first, and the read then fills it through the
        // view. Callers mostly pass one flat dimension, such as {60} for a 3 x 4 x 5 header, so
        // values compare in storage order.
        std::vector<T> out(n);
        chm::register_header_data_obj(unit, name, dims_of(out, dims));
        read_header_methods::read_header_data(unit, name);
        return out;
    }
};

const chm::setel_args keu_sets() {
    // The backing arrays are static so that views of them stay valid after the function returns.
    static const std::vector<std::string> sets{"COM", "REG", "IND"};
    static const std::string elements = "C1          C2          R2          ";
    // One entry per argument, with addresses counting names from 1. COM ('k') has two names from
    // 1, C1 and C2; REG ('e') has the one at 3, R2, with element number 2; IND ('u') has address
    // 0, as no name in the list is its own. The dimensions 2 x 1 x 2 match the four values of
    // COEF.
    static const std::vector<std::int32_t> addr{1, 3, 0}, dims{2, 1, 2}, nums{0, 2, 0};
    chm::setel_args a;
    a.setnames = sets;
    a.argstatus = "keu";
    a.elements = elements;
    a.lenelements = 12;
    a.elemaddr = addr;
    a.arraydims = dims;
    a.elementnums = nums;
    return a;
}

// The names of the sub-header name records of a file, in file order.
std::vector<std::string> subheader_names(const std::string& bytes) {
    // Walks the records by their length words and takes each record with an 8-byte payload for a
    // name record. It therefore suits only files in which no other record is that long.
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        std::int32_t len;
        std::memcpy(&len, bytes.data() + at, 4);
        // The payload starts at at + 4 and the name is its second half, hence at + 8.
        if (len == 8) out.push_back(bytes.substr(at + 8, 4));
        // Length words of 4 bytes stand before and after the payload. A header's name record has
        // length 4, so the next record starts 12 bytes on.
        at += static_cast<std::size_t>(len) + 8;
    }
    return out;
}

// The name record takes 12 bytes (4 + 4 + 4). In the second record the length word and four blanks
// come before the two-letter type code, which puts it at byte 20.
std::string type_code_of(const std::string& bytes) { return bytes.substr(12 + 8, 2); }

TEST_F(Files, OldLayoutGoldenFiles) {
    fresh();
    std::vector<float> five{1, 2, 3, 4, 5};
    put("AB", 'r', dims_of(five, {5}), "five reals");
    EXPECT_EQ(bytes_now(), golden("file_2r_ab.hex"));
    fresh();
    std::vector<float> v{1, 0, 3, 4};
    const chm::setel_args se = keu_sets();
    put("COEF", 'r', dims_of(v, {2, 1, 2}), "coef", "COEF", &se);
    EXPECT_EQ(bytes_now(), golden("file_re_keu.hex"));
    // read back after parsing
    parse(golden("file_re_keu.hex"));
    // Read as four values in a row although the file holds 2 x 1 x 2; the check of onfile_dim
    // below shows that the dimensions on file are kept apart from those of the destination.
    EXPECT_EQ(read_back<float>("COEF", 4, {4}), v);
    header_info_types::header_info* d = nullptr;
    har_files::get_subheader_info(unit, "COEF", d);
    EXPECT_EQ(d->onfile_dtype, "RE");
    EXPECT_EQ(*d->onfile_dim, (std::vector<std::int32_t>{2, 1, 2}));
    header_info_types::header_info_release(d);
}

// Name and meta record of an old-layout header, followed by a block fixture.
std::string v1_file(const std::string& name, const std::string& type, const std::string& storage,
                    const std::string& lname, const std::vector<std::int32_t>& dims, const std::string& block) {
    auto i32 = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // Four blanks, two letters of type, four of storage, the long name filled to 70, then the
    // number of dimensions and each one: 84 + 4n bytes, so 92 for {2, 2}. The long name may have
    // at most 70 characters, since the unsigned difference would wrap beyond that; the same holds
    // for a name over 4 below.
    std::string meta = "    " + type + storage + lname + std::string(70 - lname.size(), ' ') +
                       i32(static_cast<std::int32_t>(dims.size()));
    for (std::int32_t d : dims) meta += i32(d);
    const std::string nm = name + std::string(4 - name.size(), ' ');
    return i32(4) + nm + i32(4) + i32(static_cast<std::int32_t>(meta.size())) + meta +
           i32(static_cast<std::int32_t>(meta.size())) + golden(block);
}

TEST_F(Files, RegisteredOldLayoutsGolden) {
    fresh();
    std::vector<std::int32_t> i22{1, 3, -2, 4};
    put("I22", 'i', dims_of(i22, {2, 2}), "ints");
    EXPECT_EQ(bytes_now(), v1_file("I22", "2I", "FULL", "ints", {2, 2}, "v1_2i_2x2.hex"));
    fresh();
    std::vector<str> c3{str("ABC"), str("DE"), str("FGHIJ")};
    put("C3", 'c', dims_of(c3, {3}), "strings");
    // The second dimension on file is the length of the longest string, the 5 of "FGHIJ", and not
    // a dimension that was registered.
    EXPECT_EQ(bytes_now(), v1_file("C3", "1C", "FULL", "strings", {3, 5}, "v1_1c_3x5.hex"));
    fresh();
    std::vector<float> r231{1, 2, 3, 4, 5, 6};
    put("RL", 'r', dims_of(r231, {2, 3, 1}), "three dims");
    // An RL header lists seven dimensions on file, the ones not registered being filled with 1.
    EXPECT_EQ(bytes_now(), v1_file("RL", "RL", "FULL", "three dims", {2, 3, 1, 1, 1, 1, 1}, "v1_rl_full_2x3.hex"));
    fresh();
    std::vector<float> sp{0, 1.5f, 0, 0, -4};
    std::vector<float> sp3 = sp;
    // Three of the five values are zero, so the writer chooses SPSE storage; the RL header above
    // has no zeros and stays FULL.
    put("SP", 'r', dims_of(sp3, {5, 1, 1}), "sparse");
    EXPECT_EQ(bytes_now(), v1_file("SP", "RL", "SPSE", "sparse", {5, 1, 1, 1, 1, 1, 1}, "v1_re_sparse_5.hex"));
}

TEST_F(Files, EveryLayoutRoundTrips) {
    fresh();
    std::vector<float> r23{1, 0, 0, 0, 0, 2};           // 2R, sparse-worthy but 2R is full
    std::vector<std::int32_t> i22{1, -2, 3, 4};         // 2I
    std::vector<str> c3{str("alpha"), str("b"), str("gamma ray")};  // 1C
    std::vector<float> rl(60);                          // RL: 3 x 4 x 5
    std::iota(rl.begin(), rl.end(), 1.0f);
    std::vector<float> re(12, 0.0f);                    // RE sparse
    re[3] = 7.5f;
    std::vector<float> v3(3, 2.5f);                     // long name: version 3
    std::vector<str> c2{str("a"), str("bb"), str("ccc"), str("dddd")};  // 2-dimensional character
    std::vector<double> dd{1.0 / 3, 2.0};               // kind d
    std::vector<std::int32_t> i3(24);                   // 3-dimensional integers
    std::iota(i3.begin(), i3.end(), -3);
    put("R23", 'r', dims_of(r23, {2, 3}), "matrix");
    put("I22", 'i', dims_of(i22, {2, 2}), "ints");
    put("C3", 'c', dims_of(c3, {3}), "strings");
    put("RL", 'r', dims_of(rl, {3, 4, 5}), "three dims");
    // The coefficient name makes this one-dimensional array an RE header; R23, registered without
    // one, is written as 2R.
    put("RE", 'r', dims_of(re, {12}), "sparse", "COEF");
    put("LONGNAME", 'r', dims_of(v3, {3}), "version three");
    put("C22", 'c', dims_of(c2, {2, 2}), "char matrix");
    put("DBL", 'd', dims_of(dd, {2}), "doubles");
    put("I3", 'i', dims_of(i3, {2, 3, 4}), "integers in 3 dims");
    put("INTEGER3", 'i', dims_of(i3, {2, 3, 4}), "long-named integers");
    const std::string file = bytes_now();
    // Replaces the file by its own bytes, so that everything below is answered from the parse.
    parse(file);
    vt::array1<str> names;
    har_files::get_headers_on_file(unit, names);
    ASSERT_EQ(names.size(), 10);
    EXPECT_EQ(read_back<float>("R23", 6, {6}), r23);
    EXPECT_EQ(read_back<std::int32_t>("I22", 4, {4}), i22);
    EXPECT_EQ(read_back<str>("C3", 3, {3})[2].chars(), "gamma ray");
    EXPECT_EQ(read_back<float>("RL", 60, {60}), rl);
    EXPECT_EQ(read_back<float>("RE", 12, {12}), re);
    EXPECT_EQ(read_back<float>("LONGNAME", 3, {3}), v3);
    EXPECT_EQ(read_back<str>("C22", 4, {4})[3].chars(), "dddd");
    EXPECT_EQ(read_back<double>("DBL", 2, {2}), dd);
    // I3 is on file as RL, the layout of the three-dimensional reals, and still reads back into
    // integers. Its values run from -3 to 20, which a 4-byte real holds exactly.
    EXPECT_EQ(read_back<std::int32_t>("I3", 24, {24}), i3);
    EXPECT_EQ(read_back<std::int32_t>("INTEGER3", 24, {24}), i3);
    // layouts chosen
    struct Case { const char* name; std::int32_t version; const char* dtype; bool sparse; };
    // A name over four characters, a character matrix or doubles lead to version 3.
    // Three-dimensional integers do not by themselves: I3 stays in version 1 and only the longer
    // name INTEGER3 changes that.
    const Case cases[] = {{"R23", 1, "2R", false}, {"I22", 1, "2I", false}, {"C3", 1, "1C", false},
                          {"RL", 1, "RL", false},  {"RE", 1, "RE", true},   {"LONGNAME", 3, "03", false},
                          {"C22", 3, "03", false}, {"DBL", 3, "03", false}, {"I3", 1, "RL", false},
                          {"INTEGER3", 3, "03", false}};
    for (const Case& c : cases) {
        header_index_types::header_index* h = nullptr;
        har_files::get_header_index(unit, c.name, h, false);
        EXPECT_EQ(h->headerversion, c.version) << c.name;
        header_info_types::header_info* d = nullptr;
        har_files::get_subheader_info(unit, c.name, d);
        EXPECT_EQ(d->onfile_dtype, c.dtype) << c.name;
        EXPECT_EQ(d->issparse, c.sparse) << c.name;
        header_info_types::header_info_release(d);
        header_index_types::header_index_release(h);
    }
    // the long name is kept on file only in the HNAM sub-header, written first
    EXPECT_TRUE(har_files::file_has_header(unit, "longname"));
    EXPECT_FALSE(har_files::file_has_header(unit, std::string("X\x80\x80\x85")));
    const std::string one = file.substr(0, 0);
    // These four bytes do occur in the file, yet the lookup above does not accept them as a header
    // name.
    EXPECT_NE(file.find(std::string("X\x80\x80\x85")), std::string::npos);
}

TEST_F(Files, VersionThreeSubheaderOrderAndForcedVersion) {
    fresh();
    std::vector<float> v{1, 2};
    // HEAD would fit the old layout by its short name and plain reals; only the forced version
    // gives the sub-header sequence checked next.
    put("HEAD", 'r', dims_of(v, {2}), "forced", "", nullptr, 3);
    EXPECT_EQ(subheader_names(bytes_now()), (std::vector<std::string>{"HNAM", "0001", "DATA", "END "}));
    // a forced version 3 keeps 3-dimensional integers in version 3
    fresh();
    std::vector<std::int32_t> i3(8, 1);
    put("I3", 'i', dims_of(i3, {2, 2, 2}), "forced", "", nullptr, 3);
    // Without the forced version the same kind of header is written as RL, as
    // EveryLayoutRoundTrips shows.
    EXPECT_EQ(type_code_of(bytes_now()), "V3");
    // the setting "always"
    fresh();
    vtbas1_variables::writehav3char = 'a';
    // Here put passes no version, so the setting alone decides. The long name of 80 characters is
    // more than the 70 the old meta record has room for, and must appear uncut.
    put("ALL", 'r', dims_of(v, {2}), std::string(80, 'L'));
    const std::string f = bytes_now();
    EXPECT_EQ(type_code_of(f), "V3");
    EXPECT_NE(f.find(std::string(80, 'L')), std::string::npos);
}

TEST_F(Files, TransferGivesIdenticalFiles) {
    fresh();
    std::vector<float> five{1, 2, 3, 4, 5};
    std::vector<float> v{1, 0, 3, 4};
    const chm::setel_args se = keu_sets();
    std::vector<std::int32_t> i3(24, 5);
    std::vector<str> c3{str("x"), str("yy"), str("zzz")};
    put("AB", 'r', dims_of(five, {5}), "five reals");
    put("COEF", 'r', dims_of(v, {2, 1, 2}), "coef", "COEF", &se);
    put("LONGINTS", 'i', dims_of(i3, {2, 3, 4}), "long");
    put("C3", 'c', dims_of(c3, {3}), "strings");
    const std::string file = bytes_now();
    // From the file being written (its headers' ends found by walking their records), then from
    // the file parsed (ends known from the parse); the copies read back.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) parse(file);
        const auto out = dir / ("out" + std::to_string(pass) + ".har");
        // The second pass must start with no headers known for unit2, since transfer_header stops
        // when the header is already on the output file.
        har_files::remove_har_file_index(unit2);
        if (vtio::is_open(unit2)) vtio::close_unit(unit2, false, msg);
        ASSERT_EQ(vtio::open_unit(unit2, out.string(), opts("replace"), msg), 0) << msg;
        har_files::ensure_har_file_index(unit2);
        // The order differs from that on the input file, so each transfer has to find its header
        // by itself and cannot rely on where the last one ended.
        for (const char* h : {"LONGINTS", "AB", "COEF", "C3"}) read_header_methods::transfer_header(h, unit, unit2);
        vtio::flush_unit(unit2, msg);
        const std::string got = slurp(out);
        // The headers' byte ranges, in file order AB, COEF, LONGINTS, C3: each from its name record.
        std::vector<std::size_t> starts;
        for (std::size_t q = 0; q + 4 <= file.size();) {
            std::int32_t l = 0;
            std::memcpy(&l, file.data() + q, 4);
            // Only name records are 4 bytes long in this file; the count of four starts below
            // guards that assumption.
            if (l == 4) starts.push_back(q);
            q += static_cast<std::size_t>(l) + 8;
        }
        ASSERT_EQ(starts.size(), 4u);
        // The end of the file closes the last range, so range(3) needs no special case.
        starts.push_back(file.size());
        const auto range = [&](std::size_t i) { return file.substr(starts[i], starts[i + 1] - starts[i]); };
        // LONGINTS is third on the input file, AB first, COEF second and C3 fourth, which gives 2,
        // 0, 1, 3 in the order of transfer.
        EXPECT_EQ(got, range(2) + range(0) + range(1) + range(3));
        EXPECT_TRUE(har_files::file_has_header(unit2, "LONGINTS"));
        std::vector<float> ab(5), coef(4);
        // unit2 is never parsed: these reads work from the index entries that the transfers made.
        chm::register_header_data_obj(unit2, "AB", dims_of(ab, {5}));
        read_header_methods::read_header_data(unit2, "AB");
        chm::register_header_data_obj(unit2, "COEF", dims_of(coef, {2, 1, 2}));
        read_header_methods::read_header_data(unit2, "COEF");
        EXPECT_EQ(ab, five);
        EXPECT_EQ(coef, v);
    }
    // unit2 still holds the headers of the second pass, so AB is a duplicate there.
    VT_EXPECT_STOP(read_header_methods::transfer_header("AB", unit, unit2), 1,
                   "Header already on Outfile upon transfer");
    VT_EXPECT_STOP(read_header_methods::transfer_header("NONE", unit, unit2), 1, "Header Not on Infile upon transfer");
}

TEST_F(Files, EmptyFilesAndDuplicates) {
    // An empty file is a valid one with no headers, not an error.
    parse("");
    vt::array1<str> names;
    har_files::get_headers_on_file(unit, names);
    EXPECT_EQ(names.size(), 0);
    // AAAA, BBBB, AAAA: two entries, AAAA the third header
    fresh();
    std::vector<float> a{1}, b{2};
    put("AAAA", 'r', dims_of(a, {1}), "first");
    put("BBBB", 'r', dims_of(a, {1}), "second");
    // Dropping the index while the file stays open makes the program forget the first AAAA, so
    // that the name can be registered and written a second time.
    har_files::remove_har_file_index(unit);
    har_files::ensure_har_file_index(unit);
    put("AAAA", 'r', dims_of(b, {1}), "third");
    parse(bytes_now());
    har_files::get_headers_on_file(unit, names);
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names(1).chars(), "AAAA");
    // Of two headers with one name the later counts: the value read is 2, not the 1 of the first
    // AAAA.
    EXPECT_EQ(read_back<float>("AAAA", 1, {1}), b);
}

TEST_F(Files, IncompatibleKindsStop) {
    fresh();
    std::vector<float> v{1, 2};
    put("LONGREAL", 'r', dims_of(v, {2}), "v3 reals");
    std::vector<char> chars(8);
    data_args a;
    // Two strings of four characters, which fill the 8 bytes of chars; c_len repeats the width.
    a.cdat = data_container_types::fixed_strings{chars.data(), 4, 2};
    a.data_dim = std::vector<std::int32_t>{2};
    a.c_len = 4;
    // Registering a destination of the wrong kind is accepted; the mismatch with the file is found
    // only by the read.
    chm::register_header_data_obj(unit, "LONGREAL", a);
    VT_EXPECT_STOP(read_header_methods::read_header_data(unit, "LONGREAL"), 1,
                   "   Can not read 4byte Real into array of type Character *\n(.|\n)*incompatible");
    fresh();
    std::vector<std::int32_t> iv{1, 2};
    put("I2", 'i', dims_of(iv, {2}), "ints");
    std::vector<float> dest(2);
    chm::register_header_data_obj(unit, "I2", dims_of(dest, {2}));
    VT_EXPECT_STOP(read_header_methods::read_header_data(unit, "I2"), 1,
                   "Can not read 4byte Integer into array of type 4byte Real");
}

TEST_F(Files, RegistrationRefusals) {
    fresh();
    std::vector<float> v{1, 2};
    // Only registers the header; nothing is written in this test, and all the refusals come from
    // the index in memory.
    chm::set_header_data_obj(unit, "TWICE", 'r', dims_of(v, {2}));
    VT_EXPECT_STOP(chm::set_header_data_obj(unit, "TWICE", 'r', dims_of(v, {2})), 4,
                   "DATA already present at Header \"TWICE\"");
    VT_EXPECT_STOP(chm::add_header_friend(unit, "TWICE", str("DATA"), str("0009")), 4, "Friend 0009 not in header TWICE");
    // two 'k' arguments of one set with different elements
    static const std::vector<std::string> sets{"COM", "COM"};
    // The names are two characters wide: address 1 gives the first COM the elements A and B,
    // address 3 gives the second C and D. One set name with two lists of elements is refused.
    static const std::vector<std::int32_t> addr{1, 3}, dims{2, 2}, nums{0, 0};
    chm::setel_args a;
    a.setnames = sets;
    a.argstatus = "kk";
    a.elements = "A B C D ";
    a.lenelements = 2;
    a.elemaddr = addr;
    a.arraydims = dims;
    a.elementnums = nums;
    str sub;
    VT_EXPECT_STOP(chm::set_header_setel_info_via_hname(unit, "TWICE", a, sub), 4, "Elements in set do not match");
}

// Set and element information of arguments whose sets all have known elements.
chm::setel_args known_sets(const std::vector<std::string>& sets, std::string_view elements, std::int32_t len,
                           const std::vector<std::int32_t>& addr, const std::vector<std::int32_t>& dims,
                           const std::vector<std::int32_t>& nums) {
    // Supplies one 'k' per set through a view, which is why it is static. Seven letters are the
    // limit: with more sets argstatus would be shorter than setnames. The vectors passed in should
    // likewise outlive the result.
    static const std::string known(7, 'k');
    chm::setel_args a;
    a.setnames = sets;
    a.argstatus = std::string_view(known).substr(0, sets.size());
    a.elements = elements;
    a.lenelements = len;
    a.elemaddr = addr;
    a.arraydims = dims;
    a.elementnums = nums;
    return a;
}

TEST_F(Files, SharedSetsAndStructures) {
    fresh();
    std::vector<float> v(4);
    chm::set_header_data_obj(unit, "CC", 'r', dims_of(v, {2, 2}));
    // The set names differ only in case and both arguments start at element 1, so they are one and
    // the same set.
    static const std::vector<std::string> sets{"COM", "com"};
    static const std::vector<std::int32_t> addr{1, 1}, dims{2, 2}, nums{0, 0};
    const chm::setel_args a = known_sets(sets, "A B ", 2, addr, dims, nums);
    str first, second;
    chm::set_header_setel_info_via_hname(unit, "CC", a, first);
    EXPECT_EQ(first.chars(), "0001");
    chm::set_header_setel_info_via_hname(unit, "CC", a, second);
    // the second, equal structure is dropped from the dictionary and the list
    EXPECT_EQ(second.chars(), "0001");
    header_index_types::header_index* h = nullptr;
    har_files::get_header_index(unit, "CC", h, false);
    EXPECT_EQ(vt_list_str::list_str_size(h->sestructs), 1);
    // Number 0003 would have gone to the second structure, after 0001 for the first and 0002 for
    // the shared set.
    EXPECT_FALSE(h->hinfo_dict->haskey(str("0003")));
    header_info_types::header_info* st = nullptr;
    header_index_types::get_subheader(h, "0001", st);
    // Entries 2 and 4 belong to the two arguments; both name sub-header 0002, so the set is stored
    // once.
    EXPECT_EQ(st->in_data.str_dat(2).chars(), "0002");
    EXPECT_EQ(st->in_data.str_dat(4).chars(), "0002");
    header_info_types::header_info_release(st);
    header_index_types::header_index_release(h);
}

// The names of a set with known elements are kept packed at the width of the set's longest
// name (not of the element list's): the set and element information reads the same from the
// index of the file being written and, in both layouts, from the file once parsed.
TEST_F(Files, SetElementNamesAtTheirSetsWidth) {
    for (const std::int32_t version : {1, 3}) {
        fresh();
        std::vector<float> v(6, 1.5f);
        chm::set_header_data_obj(unit, "PK", 'r', dims_of(v, {3, 2}));
        static const std::vector<std::string> sets{"REGIONS", "GOODS"};
        static const std::vector<std::int32_t> addr{1, 4}, dims{3, 2}, nums{0, 0};
        // Each name is 6 wide in the list. REGIONS takes the three from address 1, at most 5 long,
        // and GOODS the two from address 4, at most 2 long; hence the 5 expected for maxellen, not
        // 6.
        const chm::setel_args a = known_sets(sets, "north south east  ab    Cd    ", 6, addr, dims, nums);
        str sub;
        chm::set_header_setel_info_via_hname(unit, "PK", a, sub);
        // Ties the structure to DATA, the sub-header that names_of asks about.
        chm::add_header_friend(unit, "PK", str("DATA"), sub);
        auto names_of = [&] {
            vt_header_interface::har_meta_type m;
            vt_header_interface::compile_har_meta_data(unit, "PK", "DATA", m);
            EXPECT_EQ(m.maxellen, 5);
            return m.stel;
        };
        const std::vector<std::string> want{"north", "south", "east", "ab", "Cd"};
        EXPECT_EQ(names_of(), want);
        // Written here and not through put, so that names_of can first be checked on the index
        // before anything is on file.
        har_data_write::write_header_to_file(unit, "PK", version);
        parse(bytes_now());
        EXPECT_EQ(names_of(), want) << version;
    }
}

// Exit status of f run in a child process with its output discarded.
template <class F>
int exit_status_of(F&& f) {
    // A stop ends the whole process, so f runs in a child, which starts with a copy of the test's
    // state and leaves the parent's untouched.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        f();
        // Ends the child at once, without running the exit handlers and static destructors it
        // shares with the parent, and keeps it from going on into the remaining tests.
        std::_Exit(0);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    // A child killed by a signal gives -1, so a crash is never mistaken for the orderly refusal
    // with 4.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Every cut of a small file, and a flipped length word, is refused with exit code 4.
TEST_F(Files, DamagedFilesAreRefused) {
    fresh();
    std::vector<float> two{1, 0};
    put("AB", 'r', dims_of(two, {2}), "two reals");
    const std::string v1 = bytes_now();
    fresh();
    put("LONGNAME", 'r', dims_of(two, {2}), "v3");
    const std::string v3 = bytes_now();
    // Parses the bytes and then reads each header found, so damage may be noticed at either stage.
    auto read_all = [&](const std::string& bytes) {
        parse(bytes);
        vt::array1<str> names;
        har_files::get_headers_on_file(unit, names);
        for (const str& n : names) {
            std::vector<float> back(2);
            chm::register_header_data_obj(unit, n.chars(), dims_of(back, {2}));
            read_header_methods::read_header_data(unit, n.chars());
        }
    };
    // Undamaged files must give 0; otherwise a 4 below would say nothing about the damage.
    EXPECT_EQ(exit_status_of([&] { read_all(v1); }), 0);
    EXPECT_EQ(exit_status_of([&] { read_all(v3); }), 0);
    // every byte of the old-layout file, every seventh of the version-3 one (a sample of those in
    // the sanitizer build)
    for (const std::string* f : {&v1, &v3}) {
        const std::size_t step = (f == &v1 ? 1 : 7) * vt_test::sweep_stride;
        // Starts at 1 because a cut to 0 bytes leaves an empty file, which is valid. Each file
        // holds a single header, so no cut can leave a shorter file that is whole.
        for (std::size_t cut = 1; cut < f->size(); cut += step)
            EXPECT_EQ(exit_status_of([&] { read_all(f->substr(0, cut)); }), 4) << cut << " of " << f->size();
        std::string flipped = *f;
        // The first record fills bytes 0 to 11. On a little-endian machine byte 12 is the low byte
        // of the next length, which changes by 16 and no longer leads to the closing length word.
        flipped[12] ^= 0x10;  // leading length of the second record
        EXPECT_EQ(exit_status_of([&] { read_all(flipped); }), 4);
    }
    // a descriptive sub-header whose size on file is out of all proportion
    std::string huge = v3;
    const std::int32_t big = 0x7fffffff;
    // The offset holds only for v3 exactly as written above; a change to its name or to the
    // records before this point moves the length word elsewhere.
    std::memcpy(huge.data() + 156, &big, 4);
    // exit_status_of throws the output away, so where the message matters EXPECT_EXIT is used; it
    // matches the child's stderr, to which the terminal output must first be sent.
    EXPECT_EXIT(([&] {
                    vt_test::terminal_to_stderr();
                    read_all(huge);
                }()),
                ::testing::ExitedWithCode(4), "E-Sub-header larger than its file");
    // the message of one cut
    EXPECT_EXIT(([&] {
                    vt_test::terminal_to_stderr();
                    // Leaves one byte of the last record's closing length word: the data are
                    // complete, but the record is not.
                    read_all(v1.substr(0, v1.size() - 3));
                }()),
                ::testing::ExitedWithCode(4), "E-End of file during read");
}

}  // namespace
