// Reading back what a model program wrote and what it read: headers of its header-array files and
// arrays of its text data files through the library's own readers, and the expected sums the writer left beside the inputs.
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <type_traits>

#include "headerarray/counted_records.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "model_inputs.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"
#include "textdata/rwrictx.hpp"

namespace model_inputs {

namespace {

// Every reader in these functions uses this one unit, so only one file can be open on it at a
// time: each function keeps a single reader, whose destructor closes the unit before the next
// function opens it.
constexpr std::int32_t read_unit = 1071;

// A header-array file open for reading, with the header echo off while it is read.
class har_reader {
  public:
    // The echo setting is saved in echo_ before it is turned off, and this happens before the
    // open, so the destructor has a setting to restore even when the open fails.
    explicit har_reader(const std::string& path) : path_(path) {
        vteha(echo_, errmes_);
        vtseha("off", errmes_);
        vtio::OpenOptions oo;
        oo.status = "old";
        oo.access = vtio::Access::stream;
        oo.form = vtio::Form::unformatted;
        std::string msg;
        open_ = vtio::open_unit(read_unit, path, oo, msg) == 0;
        if (!open_) {
            // With open_ left false, sizes() returns false and this text is what the caller
            // reports; the destructor then skips the index and the unit.
            error_ = "cannot open " + path + ": " + msg;
            return;
        }
        read_header_methods::create_har_file_index(read_unit);
    }
    ~har_reader() {
        // The index goes while its unit is still open, the reverse of the constructor's order. A
        // file that did not open has neither.
        if (open_) {
            har_files::remove_har_file_index(read_unit);
            std::string msg;
            vtio::close_unit(read_unit, false, msg);
        }
        vtseha(echo_, errmes_);
    }
    har_reader(const har_reader&) = delete;
    har_reader& operator=(const har_reader&) = delete;

    // The sizes of header h with trailing sizes of 1 dropped (at least one size); false when the
    // file is not open or has no such header.
    bool sizes(std::string_view h, std::vector<std::int32_t>& dims) {
        if (!open_) return false;
        if (!har_files::file_has_header(read_unit, h)) {
            error_ = path_ + " has no header " + std::string(h);
            return false;
        }
        // For example 5 x 1 x 1 becomes 5 and 1 x 1 becomes 1, while 3 x 1 x 4 stays as it is
        // because only the tail is cut. Callers compare against this shortened form.
        vt_header_interface::get_header_info(read_unit, h, {}, nullptr, &dims);
        while (dims.size() > 1 && dims.back() == 1) dims.pop_back();
        // A header with no sizes counts as one value, so after success dims[0] exists.
        if (dims.empty()) dims.push_back(1);
        return true;
    }
    // The caller picks the getter that suits T, getrmc for reals and getimc for integers. Nothing
    // is tested here, so sizes() must have succeeded for the header first, with rows and cols
    // agreeing with it.
    template <typename T, typename Get>
    void read(std::string_view h, std::int32_t rows, std::int32_t cols, std::vector<T>& values, Get get) {
        // One element is kept even when rows * cols is 0, so the getter has an array to work on;
        // the copy below then takes no values from it.
        vt::array1<T> v(std::max(rows * cols, 1));
        std::string lname;
        get(read_unit, h, v, std::max(rows, 1), std::max(cols, 1), rows, cols, lname, errmes_);
        values.assign(v.vec().begin(), v.vec().begin() + static_cast<std::ptrdiff_t>(rows) * cols);
    }
    // The long name of header h (trailing blanks dropped).
    std::string long_name(std::string_view h) {
        std::string lname;
        vt_header_interface::get_header_info(read_unit, h, {}, &lname);
        return std::string(vt::trim_right(lname));
    }
    // The set names and element names the header carries (none when it has no such record).
    void sets(std::string_view h, std::vector<std::string>& setnames, std::vector<std::string>& elements) {
        vt_header_interface::har_meta_type meta;
        vt_header_interface::compile_har_meta_data(read_unit, h, "DATA", meta);
        // Cleared first, so a header without set information gives empty lists and not what the
        // caller's vectors held before.
        setnames.clear();
        elements.clear();
        if (meta.has_setel) {
            // The names are copied into the caller's own strings before destroy_meta ends the use
            // of meta.
            for (const std::string& n : meta.setnames) setnames.emplace_back(vt::trim_right(n));
            for (const std::string& e : meta.stel) elements.emplace_back(vt::trim_right(e));
        }
        vt_header_interface::destroy_meta(meta);
    }
    const std::string& error() const { return error_; }

  private:
    std::string path_;
    bool open_ = false;
    std::string echo_ = std::string(5, ' ');
    std::string errmes_, error_;
};

// A text data file open for reading, its arrays taken in order.
class text_reader {
  public:
    explicit text_reader(const std::string& path) : path_(path) {
        vtio::OpenOptions oo;
        oo.status = "old";
        std::string msg;
        open_ = vtio::open_unit(read_unit, path, oo, msg) == 0;
        if (!open_) error_ = "cannot open " + path + ": " + msg;
    }
    ~text_reader() {
        std::string msg;
        if (open_) vtio::close_unit(read_unit, false, msg);
    }
    text_reader(const text_reader&) = delete;
    text_reader& operator=(const text_reader&) = delete;

    // The next array of the file, which must hold rows x cols values (cols 1: a vector).
    template <typename T>
    bool read(std::int32_t rows, std::int32_t cols, std::vector<T>& values) {
        if (!open_) return false;
        // values gets its full size before it is handed to the array descriptor, and nothing is
        // copied back after the read. A failed read therefore still leaves rows * cols elements in
        // it.
        values.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), T{});
        textdata::txarrays a;
        // Any T other than float takes the integer branch, so it must be the element type that
        // intarray accepts.
        if constexpr (std::is_same_v<T, float>) {
            a.usesinglearray = true;
            a.singlearray = values;
        } else {
            a.useintarray = true;
            a.intarray = values;
        }
        vt::array1<std::int64_t> dims = textdata::dims_i8(), start = textdata::dims_i8();
        // For a 3 x 2 array dims starts 3, 2 and the other entries stay as dims_i8 made them.
        // count is a copy of dims, so the whole array is asked for.
        dims(1) = rows;
        dims(2) = cols;
        vt::array1<std::int64_t> count = dims;
        std::string order = "row", errmes;
        bool ok = false;
        // A single column is asked for as one dimension, so 5 x 1 is read as a vector of 5 and not
        // as a matrix. The unit stays open between calls, so arrays must be asked for in file
        // order.
        rwrictxss('r', read_unit, true, false, cols == 1 ? 1 : 2, dims, start, a, count, order, " ", false, 0, {},
                  true, false, "X", vt::array1<std::int32_t>(textdata::max_dims, 0),
                  vt::array1<std::int64_t>(textdata::max_dims, 0), textdata::txsets{}, false, ok, false, "", "",
                  errmes);
        if (!ok) error_ = "an array of " + path_ + " is not " + std::to_string(rows) + " x " + std::to_string(cols) +
                          (errmes.empty() ? "" : ": " + errmes);
        return ok;
    }
    const std::string& error() const { return error_; }

  private:
    std::string path_;
    bool open_ = false;
    std::string error_;
};

// The match is on the last four characters and on case: "a.txt" is text, "a.TXT" is not. The
// length test comes first because size() - 4 would wrap round for a shorter path.
bool is_text_path(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
}

}  // namespace

// The suffix of the path chooses the reader. For a text file the header name plays no part: the
// first array is taken and must have the given sizes.
bool read_result(const std::string& path, std::string_view header, std::int32_t rows, std::int32_t cols,
                 std::vector<float>& values, std::string& error) {
    if (is_text_path(path)) {
        text_reader t(path);
        if (!t.read(rows, cols, values)) {
            error = t.error();
            return false;
        }
        return true;
    }
    har_reader f(path);
    std::vector<std::int32_t> dims;
    if (!f.sizes(header, dims)) {
        error = f.error();
        return false;
    }
    // sizes() drops trailing sizes of 1, so a 6 x 1 header arrives as {6} and only the second test
    // can accept it. Six values stored as 2 x 3 do not pass for 3 x 2.
    if (dims != std::vector<std::int32_t>{rows, cols} && !(cols == 1 && dims == std::vector<std::int32_t>{rows})) {
        error = "header " + std::string(header) + " of " + path + " is not " + std::to_string(rows) + " x " +
                std::to_string(cols);
        return false;
    }
    f.read(header, rows, cols, values, getrmc);
    return true;
}

bool read_long_name(const std::string& path, std::string_view header, std::string& lname, std::string& error) {
    har_reader f(path);
    std::vector<std::int32_t> dims;
    if (!f.sizes(header, dims)) {
        error = f.error();
        return false;
    }
    // long_name() makes no test of its own, so it runs only after sizes() has found the header.
    lname = f.long_name(header);
    return true;
}

// This route searches the records in sequence and needs no index: psfils looks for the header, and
// r1r1bd then reads from where it left the file.
bool read_tagged_result(const std::string& path, std::string_view header, std::int32_t count,
                        std::vector<float>& values, std::string& error) {
    vtio::OpenOptions oo;
    oo.status = "old";
    oo.access = vtio::Access::sequential;
    oo.form = vtio::Form::unformatted;
    std::string msg, errmes;
    if (vtio::open_unit(read_unit, path, oo, msg) != 0) {
        error = "cannot open " + path + ": " + msg;
        return false;
    }
    // The tag is exactly four characters: "AB" becomes "AB" with two blanks, and "ABCDE" becomes
    // "ABCD".
    const std::string tag = vt::pad(header, 4).substr(0, 4);
    std::string tempch(4, ' ');
    bool found = false;
    psfils(read_unit, tag, tempch, found, errmes);
    std::int32_t total = 0;
    vt::array1<float> a(std::max(count, 1), 0.0f);
    if (found) {
        std::string tfilpb = "    ";
        r1r1bd(read_unit, std::max(count, 1), "COUNT", a, 1, total, "    ", tfilpb, errmes);
    }
    // Closed before the outcome is judged, so a missing header or a wrong count also leaves the
    // shared unit free.
    vtio::close_unit(read_unit, false, msg);
    // A missing header is an error even when count is 0, where total would agree by its starting
    // value.
    if (!found || total != count) {
        error = found ? "header " + tag + " of " + path + " holds " + std::to_string(total) +
                            " values, not " + std::to_string(count)
                      : "no header " + tag + " on " + path;
        return false;
    }
    values.assign(a.data(), a.data() + count);
    return true;
}

bool read_sets(const std::string& path, std::string_view header, std::vector<std::string>& setnames,
               std::vector<std::string>& elements, std::string& error) {
    har_reader f(path);
    std::vector<std::int32_t> dims;
    if (!f.sizes(header, dims)) {
        error = f.error();
        return false;
    }
    // A header without set information is still a success, with both lists empty; only an unopened
    // file or a missing header gives false.
    f.sets(header, setnames, elements);
    return true;
}

bool read_strings(const std::string& path, std::string_view header, std::vector<std::string>& strings,
                  std::string& error) {
    har_reader f(path);
    std::vector<std::int32_t> dims;
    if (!f.sizes(header, dims)) {
        error = f.error();
        return false;
    }
    const std::int32_t n = dims.empty() ? 0 : dims[0];
    vt::array1<std::string> v(std::max(n, 1), std::string());
    std::int32_t nread = 0, chl = 0;
    std::string lname, errmes;
    getcvn(read_unit, header, v, std::max(n, 1), 1, nread, chl, lname, errmes);
    strings.clear();
    // v is indexed from 1. The loop stops at the smaller of the strings read and the n slots
    // allocated.
    for (std::int32_t i = 1; i <= nread && i <= n; ++i) strings.emplace_back(vt::trim_right(v(i)));
    return true;
}

bool read_data(const std::string& path, model_data& data, std::string& error) {
    har_reader f(path);
    std::vector<std::int32_t> d1, d2, d3;
    // The tests stop at the first header that fails, so the error names that one.
    if (!f.sizes(model_identity::map1_header, d1) || !f.sizes(model_identity::map2_header, d2) ||
        !f.sizes(model_identity::c3_header, d3)) {
        error = f.error();
        return false;
    }
    // Sizes {5}, {5}, {5} pass; {5, 2} or a differing length does not. After this d1[0] is the
    // length for all three reads.
    if (d1.size() != 1 || d1 != d2 || d1 != d3) {
        error = "the headers of " + path + " are not three vectors of one size";
        return false;
    }
    f.read(model_identity::map1_header, d1[0], 1, data.map1, getimc);
    f.read(model_identity::map2_header, d1[0], 1, data.map2, getimc);
    f.read(model_identity::c3_header, d1[0], 1, data.c3, getrmc);
    return true;
}

bool read_text_data(const std::string& path, std::int32_t n3, model_data& data, std::string& error) {
    text_reader t(path);
    // The order of these calls is the order of the arrays in the file. Reading stops at the first
    // failure, and the vectors already read stay filled.
    if (!t.read(n3, 1, data.map1) || !t.read(n3, 1, data.map2) || !t.read(n3, 1, data.c3)) {
        error = t.error();
        return false;
    }
    return true;
}

bool read_text_arrays(const std::string& path, const std::vector<std::int32_t>& rows,
                      const std::vector<std::int32_t>& cols, std::vector<std::vector<float>>& values,
                      std::string& error) {
    text_reader t(path);
    // rows and cols run in parallel, so cols needs at least as many entries as rows. After a
    // failure at array k, those before it keep their values.
    values.assign(rows.size(), {});
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (!t.read(rows[k], cols[k], values[k])) {
            error = t.error();
            return false;
        }
    return true;
}

bool read_expected(const std::string& path, std::vector<float>& values, std::string& error) {
    // The bytes are copied into floats unchanged, so a machine of the other byte order must fail
    // to build rather than read wrong numbers.
    static_assert(std::endian::native == std::endian::little, "the expected file holds little-endian reals");
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    const std::string raw{std::istreambuf_iterator<char>(f), {}};
    // 12 bytes give 3 reals and 10 bytes are refused. An empty file is accepted and gives no
    // values.
    if (raw.size() % sizeof(float) != 0) {
        error = path + " does not hold whole reals";
        return false;
    }
    values.resize(raw.size() / sizeof(float));
    if (!raw.empty()) std::memcpy(values.data(), raw.data(), raw.size());
    return true;
}

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
    // Comparing bytes is stricter than == for zeros, as 0.0 and -0.0 differ, and looser for NaN,
    // as two with the same bits agree. The sizes are compared first so that memcmp stays within
    // both vectors.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

}  // namespace model_inputs
