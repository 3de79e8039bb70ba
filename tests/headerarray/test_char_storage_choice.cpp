// Fixed-length strings handed over to be written choose sparse or full storage by their count of
// non-blank strings when their header is written in the new layout, whatever chose the layout (a
// long header name, a shape, a version forced at the write): the same choice and the same file as
// the same strings held as str values.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ha_test_util.hpp"
#include "headerarray/create_header_methods.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {


struct CharStorage : ha_test::IndexedHaFile {
    // n names of 6 characters, the first `filled` of them not blank (the first of all 6 long).
    static std::string names(std::int32_t n, std::int32_t filled) {
        std::string s(static_cast<std::size_t>(n) * 6, ' ');
        for (std::int32_t k = 0; k < filled; ++k) {
            const std::string name = k == 0 ? "sector" : "s" + std::to_string(k);
            s.replace(static_cast<std::size_t>(k) * 6, name.size(), name);
        }
        return s;
    }
    // The file of one header holding the names, as fixed-length strings or as str values.
    std::string file_of(const std::string& header, std::string chars, const std::vector<std::int32_t>& shape,
                        std::optional<std::int32_t> version, bool as_str) {
        std::vector<str> strs;
        for (std::size_t at = 0; at < chars.size(); at += 6) strs.push_back(str(vt::trim_right(chars.substr(at, 6))));
        data_container_types::data_args a;
        if (as_str) {
            a.strdat = ha_view<str>(strs.data(), static_cast<std::int64_t>(strs.size()));
        } else {
            a.cdat = data_container_types::fixed_strings{chars.data(), 6, static_cast<std::int64_t>(chars.size() / 6)};
            a.c_len = 6;
        }
        a.data_dim = shape;
        ha_test::put_header(unit, header, 'c', a, "names", "", nullptr, version);
        har_files::remove_har_file_index(unit);
        std::string bytes = written();
        open_new();
        har_files::ensure_har_file_index(unit);
        return bytes;
    }
};

TEST_F(CharStorage, ChosenByTheCountWhenWrittenInTheNewLayout) {
    struct Case {
        const char* what;
        const char* header;
        std::vector<std::int32_t> shape;
        std::int32_t filled;
        std::optional<std::int32_t> version;
        bool writesparse;
        std::int32_t want_version;
        bool want_sparse;
    };
    const Case cases[] = {
        {"few names, new layout for the long header name", "LONGCHARS", {20}, 2, std::nullopt, true, 3, true},
        {"most names, new layout", "LONGCHARS", {20}, 15, std::nullopt, true, 3, false},
        {"at the bound, 12 of 20 (sparse above 0.4 left out)", "LONGCHARS", {20}, 12, std::nullopt, true, 3, false},
        {"just below it, 11 of 20", "LONGCHARS", {20}, 11, std::nullopt, true, 3, true},
        {"no name at all", "LONGCHARS", {20}, 0, std::nullopt, true, 3, true},
        {"new layout forced only at the write", "CH", {20}, 2, 3, true, 3, true},
        {"new layout for two dimensions", "CH", {4, 5}, 2, std::nullopt, true, 3, true},
        {"sparse writing off", "LONGCHARS", {20}, 2, std::nullopt, false, 3, false},
        {"old layout: whole", "CH", {20}, 2, std::nullopt, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vtbas1_variables::writesparseha = c.writesparse;
        std::int32_t n = 1;
        for (std::int32_t d : c.shape) n *= d;
        const std::string chars = names(n, c.filled);
        const std::string fixed = file_of(c.header, chars, c.shape, c.version, false);
        // (Blank str values are 0 characters long: their strings would be of another length.)
        if (c.filled > 0) {
            EXPECT_EQ(fixed, file_of(c.header, chars, c.shape, c.version, true));
        }
        // What the file says, and the names read back.
        har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
        open_with(fixed);
        read_header_methods::create_har_file_index(unit);
        header_index_types::header_index* h = nullptr;
        har_files::get_header_index(unit, c.header, h, false);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->headerversion, c.want_version);
        header_index_types::header_index_release(h);
        header_info_types::header_info* d = nullptr;
        har_files::get_subheader_info(unit, c.header, d);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->issparse, c.want_sparse);
        header_info_types::header_info_release(d);
        std::vector<str> back(static_cast<std::size_t>(n));
        data_container_types::data_args r;
        r.strdat = ha_view<str>(back.data(), n);
        r.data_dim = std::vector<std::int32_t>{n};
        create_header_methods::register_header_data_obj(unit, c.header, r);
        read_header_methods::read_header_data(unit, c.header);
        for (std::int32_t k = 0; k < n; ++k)
            EXPECT_EQ(back[static_cast<std::size_t>(k)].chars(), vt::trim_right(chars.substr(static_cast<std::size_t>(k) * 6, 6)))
                << k;
        har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
        open_new();
        har_files::ensure_har_file_index(unit);
    }
}

}  // namespace
