// Data containers, header records, the per-unit index, whole old-layout headers (2R, 2I, 1C)
// and the old-layout real blocks (RE, RL).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

#include "ha_codec_test_util.hpp"
#include "ha_test_util.hpp"
#include "headerarray/data_container.hpp"
#include "headerarray/ha_codecs.hpp"
#include "headerarray/ha_codecs_v1.hpp"
#include "headerarray/ha_record_checks.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_records.hpp"
#include "headerarray/putheaders_v1.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/ha_views.hpp"

using namespace ha_codec_test;
using ha_test::golden;
using ha_test::HaFile;
using data_container_types::data_args;
using data_container_types::data_container;
using header_info_types::header_info;
using header_index_types::header_index;

namespace {


// Bytes of a record built field by field, for expected files.
struct rec_bytes {
    std::string p;
    rec_bytes& blanks(std::size_t n) { p.append(n, ' '); return *this; }
    rec_bytes& i32(std::int32_t v) { p.append(reinterpret_cast<const char*>(&v), 4); return *this; }
    template <class T>
    rec_bytes& arr(const T* v, std::size_t n) { p.append(reinterpret_cast<const char*>(v), n * sizeof(T)); return *this; }
    rec_bytes& text(const std::string& s) { p += s; return *this; }
    std::string framed() const {
        rec_bytes r;
        r.i32(static_cast<std::int32_t>(p.size()));
        return r.p + p + r.p;
    }
};

struct Settings : ::testing::Test {
    void SetUp() override { vtbas1_variables::reset(); }
};

// ---- data containers ------------------------------------------------------------------------

TEST_F(Settings, ContainerOverRealsCountsSparsity) {
    std::vector<float> v{0, 1, 0, 0, 2, 0};
    data_container c;
    data_args a;
    a.rdat = view(v);
    a.data_dim = std::vector<std::int32_t>{2, 3};
    data_container_types::set_data(c, a);
    EXPECT_EQ(c.thisdata, 'r');
    EXPECT_EQ(*c.data_dim, (std::vector<std::int32_t>{2, 3}));
    ASSERT_NE(c.index, nullptr);
    EXPECT_EQ(c.index->nitertot, 6);
    data_container_types::compute_data_sparsity(c);
    EXPECT_EQ(c.nnon_zero, 2);
    EXPECT_FLOAT_EQ(c.sparsity, 1.0f - 2.0f / 6.0f);
}

TEST_F(Settings, SparseChoiceAtTheBoundary) {
    struct Case { int nonzero; bool writesparse; bool sparse; };
    const Case cases[] = {{6, true, false}, {5, true, true}, {12, true, false}, {5, false, false}};
    for (const Case& k : cases) {
        vtbas1_variables::writesparseha = k.writesparse;
        const int n = k.nonzero == 12 ? 20 : 10;
        std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
        for (int i = 0; i < k.nonzero; ++i) v[static_cast<std::size_t>(i)] = 1.0f;
        header_info* h = nullptr;
        header_info_types::header_info_init(h);
        data_args a;
        a.rdat = view(v);
        a.data_dim = std::vector<std::int32_t>{n};
        header_info_types::set_header_data(h, true, a);
        EXPECT_EQ(h->issparse, k.sparse) << k.nonzero << "/" << n;
        // a read destination never changes the choice
        header_info_types::set_header_data(h, false, a);
        EXPECT_EQ(h->issparse, k.sparse);
        header_info_types::header_info_release(h);
    }
}

// Arrays of several count pieces: the count may stop once the block is sure to be full, and the
// choice is still that of the whole count, wherever the stored values lie (reals, doubles with
// NaNs and negative zeros, integers).
TEST_F(Settings, SparseChoiceOfLargeArraysAtTheBoundary) {
    constexpr std::int64_t n = 300000;
    const std::int64_t first_full = ha_full_from(n);
    enum class at { front, back, spread };
    for (std::int64_t nonzero : {first_full - 1, first_full, n}) {
        for (at where : {at::front, at::back, at::spread}) {
            auto stored = [&](std::int64_t k) {
                if (where == at::front) return k < nonzero;
                if (where == at::back) return k >= n - nonzero;
                return k * nonzero / n != (k + 1) * nonzero / n;
            };
            std::vector<float> r(n, 0.0f);
            std::vector<double> d(n, -0.0);
            std::vector<std::int32_t> i(n, 0);
            for (std::int64_t k = 0; k < n; ++k) {
                if (!stored(k)) continue;
                const auto u = static_cast<std::size_t>(k);
                r[u] = 1.0f;
                d[u] = k % 3 == 0 ? std::nan("") : -1.0e-300;
                i[u] = -1;
            }
            const bool want = ha_choose_sparse(ha_sparsity(nonzero, n));
            EXPECT_EQ(want, nonzero < first_full);
            auto choice = [&](data_args a) {
                a.data_dim = std::vector<std::int32_t>{static_cast<std::int32_t>(n)};
                header_info* h = nullptr;
                header_info_types::header_info_init(h);
                header_info_types::set_header_data(h, true, a);
                const bool sparse = h->issparse;
                // a sparse block is written with its whole count
                if (sparse) {
                    EXPECT_EQ(h->in_data.nnon_zero, nonzero);
                }
                header_info_types::header_info_release(h);
                return sparse;
            };
            data_args ar, ad, ai;
            ar.rdat = view(r);
            ad.ddat = view(d);
            ai.idat = view(i);
            const int w = static_cast<int>(where);
            EXPECT_EQ(choice(ar), want) << nonzero << " at " << w;
            EXPECT_EQ(choice(ad), want) << nonzero << " at " << w;
            EXPECT_EQ(choice(ai), want) << nonzero << " at " << w;
        }
    }
}

TEST_F(Settings, ContainerShapes) {
    // characters through an indexer of (8, 4, 5): strings of 8, shape 4 x 5
    std::vector<char> chars(8 * 20, 'x');
    ix_holder ix({8, 4, 5});
    data_container c;
    data_args a;
    a.cdat = data_container_types::fixed_strings{chars.data(), 8, 20};
    a.index = ix.p;
    a.c_len = 3;
    data_container_types::set_data(c, a);
    EXPECT_EQ(c.thisdata, 'c');
    EXPECT_EQ(*c.data_dim, (std::vector<std::int32_t>{4, 5}));
    EXPECT_EQ(c.c_len, 8);
    // characters with data_dim (10) and c_len 12
    std::vector<char> c12(120, ' ');
    data_container d;
    data_args b;
    b.cdat = data_container_types::fixed_strings{c12.data(), 12, 10};
    b.data_dim = std::vector<std::int32_t>{10};
    b.c_len = 12;
    data_container_types::set_data(d, b);
    EXPECT_EQ(d.c_len, 12);
    EXPECT_EQ(d.index->ndim, 2);
    EXPECT_EQ(d.index->inds(1).dim_size, 12);
    data_container_types::compute_data_sparsity(d);
    EXPECT_EQ(d.nnon_zero, 0);
    // no array at all: kind v; an empty shape: sparsity 0
    data_container e;
    data_args v;
    v.data_dim = std::vector<std::int32_t>{0};
    data_container_types::set_data(e, v);
    EXPECT_EQ(e.thisdata, 'v');
    data_container_types::compute_data_sparsity(e);
    EXPECT_EQ(e.sparsity, 0.0f);
    // attaching twice lets the first data go
    data_container_types::set_data(e, v);
    EXPECT_EQ(e.thisdata, 'v');
}

TEST_F(Settings, ContainerCopyOwnsItsData) {
    std::vector<char> chars{'A', 'B', ' ', ' ', ' ', ' ', ' ', ' ', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J',
                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    data_container c, out;
    data_args a;
    a.cdat = data_container_types::fixed_strings{chars.data(), 8, 3};
    a.data_dim = std::vector<std::int32_t>{3};
    a.c_len = 8;
    data_container_types::set_data(c, a);
    data_container_types::copy_data_if_possible(c, out);
    chars[0] = 'Z';
    EXPECT_TRUE(out.should_release);
    EXPECT_EQ(out.c_len, 8);
    EXPECT_EQ(*out.data_dim, (std::vector<std::int32_t>{3}));
    ASSERT_EQ(out.c_dat.size, 24);
    EXPECT_EQ(out.c_dat(1), 'A');
    EXPECT_EQ(out.nnon_zero, 2);
}

TEST_F(Settings, ContainerRefusals) {
    std::vector<float> v(4);
    ix_holder ix({4});
    data_container c;
    data_args a;
    a.rdat = view(v);
    a.index = ix.p;
    a.data_dim = std::vector<std::int32_t>{4};
    VT_EXPECT_STOP(data_container_types::set_data(c, a), 4, "index and data_dim mutally exclusive");
    data_args b;
    b.rdat = view(v);
    VT_EXPECT_STOP(data_container_types::set_data(c, b), 4, "Need either index or data_dim");
}

// ---- header records -----------------------------------------------------------------------

TEST_F(Settings, GenericSubheadersAndFriends) {
    header_index* h = nullptr;
    header_index_types::header_index_init(h);
    header_info* s = nullptr;
    str name;
    for (const char* want : {"0001", "0002", "0003"}) {
        header_index_types::add_generic_subheader(h, s, name);
        EXPECT_EQ(name.chars(), want);
    }
    header_info_types::set_header_info(s, std::nullopt, "LongName  ");
    EXPECT_EQ(s->role.chars(), "LongName");
    h->hinfo_dict->del(str("0002"));
    header_index_types::add_generic_subheader(h, s, name);
    EXPECT_EQ(name.chars(), "0004");
    // friend by role: none without friends, the first with the role otherwise
    header_info* data = nullptr;
    header_info_types::header_info_init(data);
    header_info* f = nullptr;
    str fname;
    header_index_types::get_header_friend_by_role(h, data->friends_list, "longname", f, fname);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(fname.length(), 0);
    vt_list_str::list_str_append(data->friends_list, str("0001"));
    vt_list_str::list_str_append(data->friends_list, str("0003"));
    header_index_types::get_header_friend_by_role(h, data->friends_list, "LONGNAME", f, fname);
    EXPECT_EQ(fname.chars(), "0003");
    header_info_types::header_info_release(f);
    header_info_types::header_info_release(data);
    header_info_types::header_info_release(s);
    header_index_types::header_index_release(h);
    header_index_types::header_index_release(h);  // a null holder is no error
}

TEST_F(Settings, DestinationMustMatchTheSizeOnFile) {
    header_info* h = nullptr;
    const std::vector<std::int32_t> dims{2, 3};
    header_info_types::set_header_info(h, "r", "DATA", "t", dims);
    std::vector<float> six(6), five(5);
    data_args a;
    a.rdat = view(six);
    a.data_dim = std::vector<std::int32_t>{6};
    header_info_types::set_header_data(h, false, a);
    EXPECT_EQ(*h->in_data.data_dim, std::vector<std::int32_t>{6});
    data_args b;
    b.rdat = view(five);
    b.data_dim = std::vector<std::int32_t>{5};
    VT_EXPECT_STOP(header_info_types::set_header_data(h, false, b), 1,
                   "Mismatch in Header Size on File and specified by user\n *   Dimensions on File: 2 x 3\n"
                   " *   Dimensions by User: 5(.|\n)*Mismatch between on file dim and data dim");
    header_info_types::header_info_release(h);
}

// ---- per-unit index -----------------------------------------------------------------------

struct Index : Settings {
    void TearDown() override {
        har_files::remove_har_file_index(51);
        har_files::remove_har_file_index(52);
    }
};

TEST_F(Index, LookupsCodesAndOrder) {
    har_files::ensure_har_file_index(51);
    header_index* h = nullptr;
    for (const char* n : {"ABCD", "BBBB", "CCC"}) har_files::get_header_index(51, n, h, true);
    har_files::get_header_index(51, "abcd", h, false);
    EXPECT_EQ(h->header_name.chars(), "ABCD");
    har_files::get_header_index(51, "LONGNAME  ", h, true);
    EXPECT_EQ(h->header_name.chars(), std::string("X\x80\x80\x83"));
    vt::array1<str> names;
    har_files::get_headers_on_file(51, names);
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names(4).chars(), "LONGNAME");
    EXPECT_TRUE(har_files::file_has_header(51, "longname"));
    EXPECT_FALSE(har_files::file_has_header(51, std::string("X\x80\x80\x83")));
    EXPECT_FALSE(har_files::file_has_header(51, "ABCD", "DATA"));
    // a later AAAA replaces the earlier one in its place
    header_index* a1 = nullptr;
    header_index* a2 = nullptr;
    header_index_types::header_index_init(a1);
    header_index_types::header_index_init(a2);
    a1->header_name = a2->header_name = str("AAAA");
    a2->pos = 99;
    har_files::ensure_har_file_index(52);
    har_files::add_header_to_har_file(52, a1);
    har_files::get_header_index(52, "BBBB", h, true);
    har_files::add_header_to_har_file(52, a2);
    har_files::get_headers_on_file(52, names);
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names(1).chars(), "AAAA");
    har_files::get_header_index(52, "AAAA", h, false);
    EXPECT_EQ(h->pos, 99);
    header_index_types::header_index_release(a1);
    header_index_types::header_index_release(a2);
    header_index_types::header_index_release(h);
}

TEST_F(Index, EmptyUnitsAndRemoval) {
    har_files::ensure_har_file_index(51);
    vt::array1<str> names;
    har_files::get_headers_on_file(51, names);
    EXPECT_EQ(names.size(), 0);
    har_files::remove_har_file_index(51);
    EXPECT_EQ(har_files::index, nullptr);
    har_files::remove_har_file_index(51);  // no error
    har_files::ensure_har_file_index(52);
    EXPECT_NE(har_files::index, nullptr);
    VT_EXPECT_STOP(har_files::file_has_header(51, "ABCD"), 4, "Unit not in Index");
    header_index* h = nullptr;
    VT_EXPECT_STOP(har_files::get_header_index(52, "NONE", h, false), 1, "Header NONE not on file");
    header_info* s = nullptr;
    har_files::get_header_index(52, "ABCD", h, true);
    VT_EXPECT_STOP(har_files::get_subheader_info(52, "ABCD", s), 4, "Subheader does not exist");
    header_index_types::header_index_release(h);
}

// ---- whole old-layout headers ---------------------------------------------------------------

struct OldLayout : HaFile {
    void open_new() {
        if (vtio::is_open(unit)) vtio::close_unit(unit, false, msg);
        HaFile::open_new();
    }
    void open_with(const std::string& bytes) {
        if (vtio::is_open(unit)) vtio::close_unit(unit, false, msg);
        HaFile::open_with(bytes);
    }
    void SetUp() override {
        HaFile::SetUp();
        vtbas1_variables::reset();
        read_write_error_handler::reset();
    }
    // The reals of the block of a file holding these bytes, read as an array of n values set to
    // 9 before.
    std::vector<float> read_reals(const std::string& bytes, indexing_types::indexer& ix, std::size_t n, bool sparse) {
        open_with(bytes);
        std::vector<float> back(n, 9.0f);
        har_data_write_r_r::read_header_r_r_v1(unit, view(back), ix, sparse);
        return back;
    }
    // A sub-header holding a matrix of reals or integers.
    template <class T>
    header_info* matrix(std::vector<T>& v, std::vector<std::int32_t> dims) {
        header_info* h = nullptr;
        header_info_types::header_info_init(h);
        data_args a;
        if constexpr (std::is_same_v<T, float>) a.rdat = view(v);
        else a.idat = view(v);
        a.data_dim = dims;
        header_info_types::set_header_data(h, true, a);
        return h;
    }
};

// Where each record of a block's bytes starts.
std::vector<std::size_t> record_starts(const std::string& bytes) {
    std::vector<std::size_t> rec;
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        std::int32_t len = 0;
        std::memcpy(&len, bytes.data() + at, 4);
        rec.push_back(at);
        at += 8 + static_cast<std::size_t>(len);
    }
    return rec;
}

// The 4-byte integer at byte `at`, and a copy of the bytes with another one there.
std::int32_t i32_at(const std::string& b, std::size_t at) {
    std::int32_t x = 0;
    std::memcpy(&x, b.data() + at, 4);
    return x;
}
std::string with_i32(std::string b, std::size_t at, std::int32_t x) {
    std::memcpy(b.data() + at, &x, 4);
    return b;
}

// Expected 2R/2I records: slabs of whole columns or pieces of columns.
template <class T>
std::string matrix_records(const std::vector<T>& v, std::int32_t m, std::int32_t k,
                           const std::vector<std::array<std::int32_t, 4>>& slabs) {
    std::string out;
    std::size_t at = 0;
    std::int32_t left = static_cast<std::int32_t>(slabs.size());
    for (const auto& b : slabs) {
        const std::size_t n = static_cast<std::size_t>((b[1] - b[0] + 1) * (b[3] - b[2] + 1));
        rec_bytes r;
        r.blanks(4).i32(left--).i32(m).i32(k).i32(b[0]).i32(b[1]).i32(b[2]).i32(b[3]).arr(v.data() + at, n);
        out += r.framed();
        at += n;
    }
    return out;
}

TEST_F(OldLayout, Real10000x3Golden) {
    std::vector<float> v(30000);
    std::iota(v.begin(), v.end(), 1.0f);
    header_info* h = matrix(v, {10000, 3});
    open_new();
    std::int64_t maxlen = 0;
    putheaders_v1::write_header_2r(unit, *h, maxlen);
    std::vector<std::array<std::int32_t, 4>> slabs;
    for (int c = 1; c <= 3; ++c)
        for (auto [lo, hi] : {std::pair{1, 3996}, {3997, 7992}, {7993, 10000}}) slabs.push_back({lo, hi, c, c});
    EXPECT_EQ(written(), matrix_records(v, 10000, 3, slabs));
    EXPECT_EQ(maxlen, 32 + 4 * 3996);
    // read back into reals and doubles
    open_with(ha_test::slurp(path));
    std::vector<float> back(30000);
    ix_holder ix({10000, 3});
    putheaders_v1::read_header_2r(unit, view(back), *ix, maxlen);
    EXPECT_EQ(back, v);
    vtio::rewind_unit(unit, msg);
    std::vector<double> backd(30000);
    putheaders_v1::read_header_2r_d(unit, view(backd), *ix, maxlen);
    EXPECT_EQ(backd[29999], 30000.0);
    header_info_types::header_info_release(h);
}

TEST_F(OldLayout, Integer100x100Golden) {
    std::vector<std::int32_t> v(10000);
    std::iota(v.begin(), v.end(), -5000);
    header_info* h = matrix(v, {100, 100});
    open_new();
    std::int64_t maxlen = 0;
    putheaders_v1::write_header_2i(unit, *h, maxlen);
    EXPECT_EQ(written(), matrix_records(v, 100, 100, {{1, 100, 1, 39}, {1, 100, 40, 78}, {1, 100, 79, 100}}));
    open_with(ha_test::slurp(path));
    std::vector<std::int32_t> back(10000);
    ix_holder ix({100, 100});
    putheaders_v1::read_header_2i(unit, view(back), *ix, maxlen);
    EXPECT_EQ(back, v);
    header_info_types::header_info_release(h);
}

TEST_F(OldLayout, SmallAndEmptyMatrices) {
    std::vector<std::int32_t> v{1, 3, -2, 4};
    header_info* h = matrix(v, {2, 2});
    open_new();
    std::int64_t maxlen = 0;
    putheaders_v1::write_header_2i(unit, *h, maxlen);
    EXPECT_EQ(written(), golden("v1_2i_2x2.hex"));
    header_info_types::header_info_release(h);
    std::vector<float> none;
    h = matrix(none, {0, 5});
    open_new();
    putheaders_v1::write_header_2r(unit, *h, maxlen);
    EXPECT_EQ(maxlen, 0);
    EXPECT_EQ(written(), golden("v1_2r_empty_0x5.hex"));
    // reading into an empty target reads nothing
    open_with(golden("v1_2r_empty_0x5.hex"));
    ix_holder ix({0, 5});
    putheaders_v1::read_header_2r(unit, view(none), *ix, 0);
    EXPECT_EQ(vtio::stream_position(unit), 1);
    header_info_types::header_info_release(h);
}

TEST_F(OldLayout, Strings5000x12Golden) {
    std::vector<str> names;
    for (int i = 1; i <= 5000; ++i) names.push_back(str("N" + std::to_string(i)));
    header_info* h = nullptr;
    header_info_types::header_info_init(h);
    data_args a;
    a.strdat = view(names);
    a.data_dim = std::vector<std::int32_t>{5000};
    header_info_types::set_header_data(h, true, a);
    open_new();
    putheaders_v1::write_header_1c_s(unit, *h, 12);
    std::string expect;
    int at = 0, left = 3;
    for (int n : {2499, 2499, 2}) {
        rec_bytes r;
        r.blanks(4).i32(left--).i32(5000).i32(n);
        for (int i = 0; i < n; ++i) r.text(vt::pad(names[static_cast<std::size_t>(at++)].chars(), 12));
        expect += r.framed();
    }
    EXPECT_EQ(written(), expect);
    // back into fixed-length characters and into strings
    open_with(expect);
    std::vector<char> chars(12 * 5000);
    ix_holder ix({12, 5000});
    std::int64_t maxlen = 0;
    putheaders_v1::read_header_1c(unit, view(chars), *ix, 5000, maxlen);
    EXPECT_EQ(std::string(chars.data() + 12 * 4999, 12), vt::pad("N5000", 12));
    EXPECT_EQ(maxlen, 16 + 2499 * 12);
    vtio::rewind_unit(unit, msg);
    std::vector<str> back(5000);
    ix_holder ixs({5000});
    putheaders_v1::read_header_1c_s(unit, view(back), *ixs, 12, 5000, maxlen);
    EXPECT_EQ(back[4999].chars(), "N5000");
    header_info_types::header_info_release(h);
}

TEST_F(OldLayout, ShortStringsAndEmptyStringBlocks) {
    std::vector<char> chars{'A', 'B', 'C', ' ', ' ', 'D', 'E', ' ', ' ', ' ', 'F', 'G', 'H', 'I', 'J'};
    header_info* h = nullptr;
    header_info_types::header_info_init(h);
    data_args a;
    a.cdat = data_container_types::fixed_strings{chars.data(), 5, 3};
    a.data_dim = std::vector<std::int32_t>{3};
    a.c_len = 5;
    header_info_types::set_header_data(h, true, a);
    open_new();
    putheaders_v1::write_header_1c(unit, *h);
    EXPECT_EQ(written(), golden("v1_1c_3x5.hex"));
    open_with(golden("v1_1c_3x5.hex"));
    std::vector<str> back(3);
    ix_holder ix({3});
    std::int64_t maxlen = 0;
    putheaders_v1::read_header_1c_s(unit, view(back), *ix, 5, 3, maxlen);
    EXPECT_EQ(back[0].chars(), "ABC");
    EXPECT_EQ(back[1].chars(), "DE");
    header_info_types::header_info_release(h);
    // no strings: one record, consumed by a read into an empty target
    std::vector<str> none;
    h = nullptr;
    header_info_types::header_info_init(h);
    data_args e;
    e.strdat = view(none);
    e.data_dim = std::vector<std::int32_t>{0};
    header_info_types::set_header_data(h, true, e);
    open_new();
    putheaders_v1::write_header_1c_s(unit, *h, 12);
    EXPECT_EQ(written(), golden("v1_1c_empty.hex"));
    open_with(golden("v1_1c_empty.hex"));
    ix_holder ix0({0});
    putheaders_v1::read_header_1c_s(unit, view(none), *ix0, 12, 0, maxlen);
    EXPECT_EQ(vtio::stream_position(unit), 25);
    header_info_types::header_info_release(h);
}

TEST_F(OldLayout, WriterCountMismatchStopsAtOnce) {
    std::vector<float> v(5, 1.0f);
    header_info* h = matrix(v, {5});
    h->onfile_dim = std::vector<std::int32_t>{2, 2};
    open_new();
    std::int64_t maxlen = 0;
    EXPECT_EXIT(putheaders_v1::write_header_2r(unit, *h, maxlen), ::testing::ExitedWithCode(4), "STOP BAD 2R Count");
    std::vector<std::int32_t> w(3996, 1);
    header_info* hi = matrix(w, {3996});
    hi->onfile_dim = std::vector<std::int32_t>{7992, 1};
    EXPECT_EXIT(putheaders_v1::write_header_2i(unit, *hi, maxlen), ::testing::ExitedWithCode(4), "STOP BAD 1I");
    header_info_types::header_info_release(h);
    header_info_types::header_info_release(hi);
}

TEST_F(OldLayout, DamagedMatrixBlocksAreRefused) {
    struct Case { std::string bytes; std::int64_t nelem; const char* regex; };
    std::string g = golden("v1_2i_2x2.hex");
    std::string nonblank = g;
    nonblank[4] = 'X';
    std::string cut = g.substr(0, 30);
    const Case cases[] = {
        {nonblank, 4, "E-Nonblank at start of record"},
        {cut, 4, "E-End of file during read"},
        {g, 6, "fewer values than the array"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(([&] {
                        vt_test::terminal_to_stderr();
                        open_with(c.bytes);
                        std::vector<std::int32_t> back(static_cast<std::size_t>(c.nelem));
                        ix_holder ix({c.nelem});
                        putheaders_v1::read_header_2i(unit, view(back), *ix, 0);
                    }()),
                    ::testing::ExitedWithCode(4), c.regex);
    }
}

// ---- old-layout real blocks -----------------------------------------------------------------

TEST_F(OldLayout, RealBlockGoldenForms) {
    struct Case { const char* fixture; std::vector<float> v; std::vector<std::int64_t> dims; bool sparse; std::int64_t nnz; };
    const Case cases[] = {
        {"v1_rl_full_2x3.hex", {1, 2, 3, 4, 5, 6}, {2, 3}, false, 6},
        {"v1_re_sparse_5.hex", {0, 1.5f, 0, 0, -4}, {5}, true, 2},
        {"v1_full_empty.hex", {}, {0, 3}, false, 0},
        {"v1_sparse_empty.hex", {0, 0, 0}, {3}, true, 0},
    };
    for (const Case& c : cases) {
        open_new();
        ix_holder ix(c.dims);
        har_data_write_r_r::write_header_r_r_v1(unit, cview(c.v), *ix, c.nnz, c.sparse);
        EXPECT_EQ(written(), golden(c.fixture)) << c.fixture;
        // the same block from integers and doubles
        std::vector<std::int32_t> iv(c.v.begin(), c.v.end());
        std::vector<double> dv(c.v.begin(), c.v.end());
        if (!c.sparse) {
            open_new();
            har_data_write_i_r::write_header_i_r_v1(unit, cview(iv), *ix, c.nnz, false);
            EXPECT_EQ(written(), golden(c.fixture));
        }
        open_new();
        har_data_write_d_r::write_header_d_r_v1(unit, cview(dv), *ix, c.nnz, c.sparse);
        EXPECT_EQ(written(), golden(c.fixture));
        if (c.v.empty()) continue;
        // read back through each reader
        open_with(golden(c.fixture));
        std::vector<float> back(c.v.size(), 9.0f);
        har_data_write_r_r::read_header_r_r_v1(unit, view(back), *ix, c.sparse);
        EXPECT_EQ(back, c.v);
        vtio::rewind_unit(unit, msg);
        std::vector<double> backd(c.v.size(), 9.0);
        har_data_write_r_d::read_header_r_d_v1(unit, view(backd), *ix, c.sparse);
        EXPECT_EQ(backd, dv);
        vtio::rewind_unit(unit, msg);
        std::vector<std::int32_t> backi(c.v.size(), 9);
        har_data_write_r_i::read_header_r_i_v1(unit, view(backi), *ix, c.sparse);
        EXPECT_EQ(backi[4 % c.v.size()], static_cast<std::int32_t>(std::lround(c.v[4 % c.v.size()])));
    }
}

TEST_F(OldLayout, LongVectorIsCutIntoSlabs) {
    std::vector<float> v(10000);
    std::iota(v.begin(), v.end(), 0.5f);
    open_new();
    ix_holder ix({10000});
    har_data_write_r_r::write_header_r_r_v1(unit, cview(v), *ix, 10000, false);
    const std::string bytes = written();
    std::int32_t nrec = 0, lo = 0, hi = 0;
    std::memcpy(&nrec, bytes.data() + 8, 4);
    EXPECT_EQ(nrec, 5);
    const std::size_t second = 48 + 72 + 16 + 4 * 7996;  // bounds record of slab 2
    std::memcpy(&lo, bytes.data() + second + 12, 4);
    std::memcpy(&hi, bytes.data() + second + 16, 4);
    EXPECT_EQ(lo, 7997);
    EXPECT_EQ(hi, 10000);
    open_with(bytes);
    std::vector<float> back(10000);
    har_data_write_r_r::read_header_r_r_v1(unit, view(back), *ix, false);
    EXPECT_EQ(back, v);
    EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(bytes.size()) + 1);
}

// Blocks of many records: those that follow the first are read in groups straight into the
// array, each still checked. Damage in a record in the middle of a group ends in the stop the
// record-by-record reader gives; a record out of order only in what that reader does not check
// (records left) is read as it reads it.
TEST_F(OldLayout, ManyRecordsReadInGroupsAndCheckedOneByOne) {
    struct damage {
        const char* what;
        std::size_t at;  // in the record (2R) or slab (RL) in the middle
        std::int32_t value;
        const char* regex;  // nullptr: the block reads as undamaged
    };
    auto patched = [](std::string b, std::size_t at, std::int32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    auto at_of = [](const std::string& b, std::size_t at) {
        std::int32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    // 2R: twelve records of 3996 values, one column in four records each.
    std::vector<float> m(3996 * 12);
    std::iota(m.begin(), m.end(), 0.25f);
    header_info* h = matrix(m, {3996 * 4, 3});
    open_new();
    std::int64_t maxlen = 0;
    putheaders_v1::write_header_2r(unit, *h, maxlen);
    header_info_types::header_info_release(h);
    const std::string mbytes = written();
    const std::size_t mrec = 8 + 32 + 4 * 3996, sixth = 5 * mrec;
    ASSERT_EQ(mbytes.size(), 12 * mrec);
    // RL: six slabs of 7996 values and one of 5.
    std::vector<float> v(7996 * 6 + 5);
    std::iota(v.begin(), v.end(), -3.5f);
    ix_holder vix({static_cast<std::int64_t>(v.size())});
    open_new();
    har_data_write_r_r::write_header_r_r_v1(unit, cview(v), *vix, 0, false);
    const std::string vbytes = written();
    const std::size_t slab = 72 + 16 + 4 * 7996, fourth = 48 + 3 * slab;
    ix_holder mix({3996 * 4, 3});
    auto read_2r = [&](const std::string& b) {
        open_with(b);
        std::vector<float> back(m.size());
        putheaders_v1::read_header_2r(unit, view(back), *mix, 0);
        return back;
    };
    auto read_rl = [&](const std::string& b) { return read_reals(b, *vix, v.size(), false); };
    EXPECT_EQ(read_2r(mbytes), m);
    EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(mbytes.size()) + 1);
    EXPECT_EQ(read_rl(vbytes), v);
    EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(vbytes.size()) + 1);
    struct block {
        const char* name;
        const std::string& bytes;
        std::size_t middle;  // where the record or slab in the middle starts
        std::function<std::vector<float>(const std::string&)> read;
        const std::vector<float>& values;
        std::vector<damage> damages;
    };
    const block blocks[] = {
        {"2R", mbytes, sixth, read_2r, m,
         {{"first row of the range", 20, at_of(mbytes, sixth + 20) + 1, "E-Record length mismatch"},
          {"blank field", 4, 0x41, "E-Nonblank at start of record"},
          {"trailing length", mrec - 4, 16000, "E-Record length mismatch"},
          {"records left", 8, at_of(mbytes, sixth + 8) + 5, nullptr}}},
        {"RL", vbytes, fourth, read_rl, v,
         {{"first of the bounds", 12, at_of(vbytes, fourth + 12) + 1, "E-Record length mismatch"},
          {"blank field of the values record", 76, 0x41, "E-Nonblank at start of record"},
          {"trailing length of the values record", slab - 4, 8, "E-Record length mismatch"},
          {"records left of the bounds record", 8, at_of(vbytes, fourth + 8) + 10, nullptr},
          {"records left of the values record", 80, at_of(vbytes, fourth + 80) + 10, nullptr}}},
    };
    for (const block& bl : blocks) {
        for (const damage& d : bl.damages) {
            const std::string bad = patched(bl.bytes, bl.middle + d.at, d.value);
            if (d.regex == nullptr) {
                EXPECT_EQ(bl.read(bad), bl.values) << bl.name << " " << d.what;
                continue;
            }
            EXPECT_EXIT(([&] {
                            vt_test::terminal_to_stderr();
                            bl.read(bad);
                        }()),
                        ::testing::ExitedWithCode(4), d.regex)
                << bl.name << " " << d.what;
        }
        // A file cut inside the record in the middle.
        const std::string cut = bl.bytes.substr(0, bl.middle + 1000);
        EXPECT_EXIT(([&] {
                        vt_test::terminal_to_stderr();
                        bl.read(cut);
                    }()),
                    ::testing::ExitedWithCode(4), "E-End of file during read")
            << bl.name;
    }
}

// A block cut along its first dimension, each row's last slab shorter: slabs are read many per
// system read across the rows, each still checked. Damage to the first slab of a row ends in its
// stop; slabs whose bounds lie otherwise than foreseen but hold the same counts (which the
// record-by-record reader accepts) are read as that reader reads them, at a row's start or
// inside a row; a file cut at a row's start ends in its stop.
TEST_F(OldLayout, SlabsReadAcrossRows) {
    const std::int64_t n0 = 7996 * 2 + 5;
    std::vector<float> v(static_cast<std::size_t>(n0 * 3 * 4));
    std::iota(v.begin(), v.end(), 0.5f);
    ix_holder vix({n0, 3, 4});
    open_new();
    har_data_write_r_r::write_header_r_r_v1(unit, cview(v), *vix, 0, false);
    const std::string bytes = written();
    const std::vector<std::size_t> rec = record_starts(bytes);  // the sizes record first
    ASSERT_EQ(rec.size(), 1 + 2 * 3 * 12);  // three slabs a row, twelve rows
    const auto bounds_of = [&](std::size_t slab) { return rec[1 + 2 * slab]; };
    const auto get = i32_at;
    const auto put = with_i32;
    // The slabs are as foreseen: row 2 (slabs 3 to 5) is 1..7996, 7997..15992, 15993..15997 of
    // column 2 in layer 1.
    ASSERT_EQ(get(bytes, bounds_of(5) + 12), 15993);
    ASSERT_EQ(get(bytes, bounds_of(5) + 16), 15997);
    ASSERT_EQ(get(bytes, bounds_of(5) + 20), 2);
    const auto read_back = [&](const std::string& b) { return read_reals(b, *vix, v.size(), false); };
    EXPECT_EQ(read_back(bytes), v);
    EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(bytes.size()) + 1);
    const std::size_t row4 = bounds_of(9), mid4 = bounds_of(10);
    // Read as undamaged: the same counts elsewhere (another column or layer), records left.
    const std::string same_counts[] = {
        put(put(bytes, row4 + 28, 3), row4 + 32, 3) /* the first slab of row 4 in layer 3 */,
        put(put(bytes, mid4 + 20, 3), mid4 + 24, 3) /* a slab inside row 4 in column 3 */,
        put(bytes, row4 + 8, get(bytes, row4 + 8) + 4) /* records left of a row's first bounds */,
    };
    for (const std::string& b : same_counts) EXPECT_EQ(read_back(b), v);
    // A row's first slab whose bounds give another count; a file cut in it.
    const std::pair<std::string, const char*> stops[] = {
        {put(bytes, row4 + 16, 7000), "E-Record length mismatch"},
        {bytes.substr(0, rec[2 + 2 * 9] + 1000), "E-End of file during read"},
    };
    for (const auto& [bytes_stop, regex] : stops)
        EXPECT_EXIT(([&b = bytes_stop, &read_back] {
                        vt_test::terminal_to_stderr();
                        read_back(b);
                    }()),
                    ::testing::ExitedWithCode(4), regex);
}

// A 2R matrix cut in pieces of its columns, each column's last piece shorter: its records are
// read many per system read across the columns, each still checked. Damage to the first record
// of a column ends in its stop; records whose ranges lie otherwise than foreseen but hold the
// same counts (which the record-by-record reader accepts) are read as that reader reads them, at
// a column's start or inside a column; a file cut at a column's start ends in its stop.
TEST_F(OldLayout, MatrixRecordsReadAcrossColumns) {
    const std::int32_t rows = 3996 * 2 + 5, cols = 4;
    std::vector<float> m(static_cast<std::size_t>(rows) * cols);
    std::iota(m.begin(), m.end(), 0.75f);
    header_info* h = matrix(m, {rows, cols});
    open_new();
    std::int64_t maxlen = 0;
    putheaders_v1::write_header_2r(unit, *h, maxlen);
    header_info_types::header_info_release(h);
    const std::string bytes = written();
    const std::vector<std::size_t> rec = record_starts(bytes);
    ASSERT_EQ(rec.size(), 3u * cols);  // three records a column
    const auto get = i32_at;
    const auto put = with_i32;
    // The records are as foreseen: column 3 starts with record 6, rows 1..3996.
    const std::size_t col3 = rec[6], mid3 = rec[7];
    ASSERT_EQ(get(bytes, col3 + 20), 1);
    ASSERT_EQ(get(bytes, col3 + 24), 3996);
    ASSERT_EQ(get(bytes, col3 + 28), 3);
    ASSERT_EQ(get(bytes, rec[5] + 20), 7993);
    ix_holder mix({rows, cols});
    const auto read_back = [&](const std::string& b) {
        open_with(b);
        std::vector<float> back(m.size(), 9.0f);
        putheaders_v1::read_header_2r(unit, view(back), *mix, 0);
        return back;
    };
    EXPECT_EQ(read_back(bytes), m);
    EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(bytes.size()) + 1);
    // Read as undamaged: the same counts elsewhere (another column, other rows), records left.
    const std::string same_counts[] = {
        put(put(bytes, col3 + 28, 4), col3 + 32, 4) /* the first record of column 3 in column 4 */,
        put(put(bytes, mid3 + 20, 3998), mid3 + 24, 7993) /* a record inside column 3 one row on */,
        put(bytes, col3 + 8, get(bytes, col3 + 8) + 4) /* records left of a column's first record */,
    };
    for (const std::string& b : same_counts) EXPECT_EQ(read_back(b), m);
    // A column's first record whose ranges give another count; a file cut in it.
    const std::pair<std::string, const char*> stops[] = {
        {put(bytes, col3 + 24, 3000), "E-Record length mismatch"},
        {bytes.substr(0, col3 + 1000), "E-End of file during read"},
    };
    for (const auto& [bytes_stop, regex] : stops)
        EXPECT_EXIT(([&b = bytes_stop, &read_back] {
                        vt_test::terminal_to_stderr();
                        read_back(b);
                    }()),
                    ::testing::ExitedWithCode(4), regex);
}

// An old-layout sparse block of many records, larger than the writer's gather pool: those that
// follow the first are read several per system read, each still checked: damage to a record's
// trailing length, blank field, records left, total, count or positions, and a file cut inside
// it, end in their stops, in the first record of a batch, inside one and in the last record
// before the block's last.
TEST_F(OldLayout, SparseRecordsReadInBatchesAndCheckedOneByOne) {
    constexpr std::size_t records = 140, per = 3996;
    std::vector<float> v(3 * (per * (records - 1) + 7), 0.0f);
    for (std::size_t i = 2; i < v.size(); i += 3) v[i] = 0.5f + static_cast<float>(i);
    const auto nnz = static_cast<std::int64_t>(v.size() / 3);
    ix_holder ix({static_cast<std::int64_t>(v.size())});
    open_new();
    har_data_write_r_r::write_header_r_r_v1(unit, cview(v), *ix, nnz, true);
    const std::string bytes = written();
    const std::size_t head = 104, rec = 8 + 16 + 8 * per;
    ASSERT_EQ(bytes.size(), head + (records - 1) * rec + 8 + 16 + 8 * 7);
    auto read_back = [&](const std::string& b) { return read_reals(b, *ix, v.size(), true); };
    EXPECT_EQ(read_back(bytes), v);
    EXPECT_EQ(vtio::stream_position(unit), static_cast<std::int64_t>(bytes.size()) + 1);
    vtio::close_unit(unit, false, msg);
    struct damage {
        const char* what;
        std::size_t at;  // in the record
        std::int32_t add;
        const char* regex;
    };
    const damage damages[] = {
        {"trailing length", rec - 4, 8, "E-Record length mismatch"},
        {"blank field", 4, 0x41, "E-Nonblank at start of record"},
        {"records left", 8, 1, "E-Block record without values while records are left"},
        {"total", 12, 1, "E-Data block holds more values than the array"},
        {"count", 16, -1, "E-Record length mismatch"},
        {"position repeated", 20 + 4 * 9, -3, "E-Sparse position not increasing"},
        {"position beyond", 20 + 4 * (per - 1), static_cast<std::int32_t>(v.size()), "E-Sparse position beyond the array"},
    };
    for (const std::size_t r : {std::size_t{2}, std::size_t{6}, std::size_t{66}, records - 2}) {
        const std::size_t at = head + r * rec;
        for (const damage& d : damages) {
            std::string bad = bytes;
            std::int32_t x = 0;
            std::memcpy(&x, bad.data() + at + d.at, 4);
            x += d.add;
            std::memcpy(bad.data() + at + d.at, &x, 4);
            EXPECT_EXIT(([&] {
                            vt_test::terminal_to_stderr();
                            read_back(bad);
                        }()),
                        ::testing::ExitedWithCode(4), d.regex)
                << r << " " << d.what;
        }
        EXPECT_EXIT(([&] {
                        vt_test::terminal_to_stderr();
                        read_back(bytes.substr(0, at + 1000));
                    }()),
                    ::testing::ExitedWithCode(4), "E-End of file during read")
            << r;
    }
}

TEST_F(OldLayout, SparseIntoIntegersIsRounded) {
    // positions 2 and 5 holding 1.5 and -4.0: 1.5 rounds to 2
    open_with(golden("v1_re_sparse_5.hex"));
    ix_holder ix({6});
    std::vector<std::int32_t> back(6, 7);
    har_data_write_r_i::read_header_r_i_v1(unit, view(back), *ix, true);
    EXPECT_EQ(back, (std::vector<std::int32_t>{0, 2, 0, 0, -4, 0}));
}

TEST_F(OldLayout, DamagedRealBlocksAreRefused) {
    std::string sparse = golden("v1_re_sparse_5.hex");
    std::string swapped = sparse;  // positions 5, 2
    std::swap_ranges(swapped.begin() + 104 + 20, swapped.begin() + 104 + 24, swapped.begin() + 104 + 24);
    std::string shortnnz = sparse;  // announces 3 stored values, holds 2
    shortnnz[8] = 3;
    shortnnz[104 + 12] = 3;
    std::string full = golden("v1_rl_full_2x3.hex");
    std::string bigdims = full;  // 7 counts of 65536: product beyond 4 bytes
    for (int d = 0; d < 7; ++d) { bigdims[16 + 4 * d] = 0; bigdims[16 + 4 * d + 2] = 1; }
    std::string flipped = full;
    flipped[48] = 0x41;  // leading length of the bounds record
    struct Case { std::string bytes; std::int64_t nelem; bool sparse; const char* regex; };
    const Case cases[] = {
        {swapped, 5, true, "Sparse position not increasing"},
        {shortnnz, 5, true, "fewer values than the array"},
        {sparse, 4, true, "Sparse position beyond the array"},
        {golden("v1_full_empty.hex"), 3, false, "fewer values than the array"},
        {full, 8, false, "fewer values than the array"},
        {bigdims, 6, false, "Count out of range"},
        {flipped, 6, false, "E-Record length mismatch|E-End of file during read"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(([&] {
                        vt_test::terminal_to_stderr();
                        open_with(c.bytes);
                        std::vector<float> back(static_cast<std::size_t>(c.nelem));
                        ix_holder ix({c.nelem});
                        har_data_write_r_r::read_header_r_r_v1(unit, view(back), *ix, c.sparse);
                    }()),
                    ::testing::ExitedWithCode(4), c.regex)
            << c.regex;
    }
}

TEST_F(OldLayout, TooLargeForTheOldLayoutIsRefused) {
    std::vector<float> v(1);
    ix_holder ix({1, 1, 1, 1, 1, 1, 1, 1});
    open_new();
    VT_EXPECT_STOP(har_data_write_r_r::write_header_r_r_v1(unit, cview(v), *ix, 1, false), 4,
                   "Array too large for the old header layout");
}

}  // namespace
