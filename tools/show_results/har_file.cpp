// Reading a header-array file for show_results, through the library's header-array reader.
#include "tools/show_results/har_file.hpp"

#include <algorithm>
#include <limits>

#include "headerarray/general_v3_io.hpp"
#include "headerarray/ha_records.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace show_results {

namespace {

constexpr std::int32_t first_unit = 1081;
// The most values of one header that the printer holds at once (a header of more is named, not
// printed): 2^28 values, 2 GB as doubles.
constexpr std::int64_t most_values = std::int64_t{1} << 28;

// Numbers run 1081, 1082 and on without reuse, so several har_file objects can be open at once,
// such as a Solution file and its Auxiliary Table file.
std::int32_t next_unit() {
    static std::int32_t u = first_unit;
    return u++;
}

}  // namespace

har_file::har_file(const std::string& path) : path_(path), unit_(next_unit()) {
    std::string errmes;
    // Each object restores the echo it found here. When two overlap, the later one saves "off", so
    // it must be destroyed first for the original setting to come back last.
    vteha(echo_, errmes);
    vtseha("off", errmes);
    vtio::OpenOptions oo;
    oo.status = "old";
    oo.access = vtio::Access::stream;
    oo.form = vtio::Form::unformatted;
    std::string msg;
    open_ = vtio::open_unit(unit_, path, oo, msg) == 0;
    if (!open_) {
        error_ = "cannot open " + path + (msg.empty() ? "" : ": " + msg);
        return;
    }
    // A header-array file begins with the record of its first header's name: 4 bytes of length
    // 4 on each side of the name. Another file is named as such rather than indexed.
    std::int32_t marks[3] = {0, 0, 0};
    // The 12 bytes are the leading length, the four name characters and the trailing length.
    // marks[1], the name, is not checked.
    if (vtio::stream_peek(unit_, 1, marks, sizeof marks, msg) != 0 || marks[0] != ha_records::name_record_len ||
        marks[2] != ha_records::name_record_len) {
        error_ = path + " is not a header-array file";
        vtio::close_unit(unit_, false, msg);
        // Clearing open_ after the close keeps the destructor from closing the unit again or
        // removing an index that was not yet made.
        open_ = false;
        return;
    }
    vtio::stream_read(unit_, 1, nullptr, 0, msg);  // back to the start
    read_header_methods::create_har_file_index(unit_);
}

har_file::~har_file() {
    if (open_) {
        har_files::remove_har_file_index(unit_);
        std::string msg;
        vtio::close_unit(unit_, false, msg);
    }
    std::string errmes;
    vtseha(echo_, errmes);
}

std::vector<std::string> har_file::headers() const {
    std::vector<std::string> names;
    if (!open_) return names;
    vt::array1<str> h;
    har_files::get_headers_on_file(unit_, h);
    for (std::int64_t i = 1; i <= h.size(); ++i) names.emplace_back(vt::trim_right(h(i).chars()));
    return names;
}

bool har_file::has(std::string_view header) const { return open_ && har_files::file_has_header(unit_, header); }

bool har_file::facts(std::string_view header, header_facts& f) {
    f = header_facts{};
    f.name = std::string(header);
    if (!has(header)) {
        error_ = path_ + " has no header " + std::string(header);
        return false;
    }
    vt_header_interface::har_meta_type m;
    vt_header_interface::compile_har_meta_data(unit_, header, "DATA", m);
    f.long_name = std::string(vt::trim_right(m.longname));
    f.string_length = std::max(m.max_str_len_data, 0);
    // The order decides: character is tested first, then integer, then double, and whatever
    // remains is taken as real.
    if (m.data_type == 'c' || datatpischar(m.dtype)) f.kind = 'c';
    else if (m.data_type == 'i' || datatpisint(m.dtype)) f.kind = 'i';
    else if (datatpisdouble(m.dtype)) f.kind = 'd';
    else f.kind = 'r';
    // The sizes, trailing sizes of 1 dropped (but not below the dimensions its sets name).
    for (const std::int64_t d : m.dims) f.sizes.push_back(d);
    // The set count is the floor for dropping sizes: 3 x 1 x 1 with two sets becomes 3 x 1, and
    // without sets it becomes 3.
    const std::size_t nsets = m.has_setel ? m.setnames.size() : 0;
    while (f.sizes.size() > std::max<std::size_t>(nsets, 1) && f.sizes.back() == 1) f.sizes.pop_back();
    if (f.sizes.empty()) f.sizes.push_back(1);
    f.count = 1;
    for (const std::int64_t d : f.sizes) {
        // Dividing the limit tests the product before it is formed, so it cannot overflow: with
        // count 2^20 and d 2^9 the quotient is 2^19, and the header is refused. A size of 0 skips
        // the division and makes count 0.
        if (d < 0 || (d > 0 && f.count > most_values / d)) {
            error_ = "header " + f.name + " of " + path_ + " is too large to print";
            return false;
        }
        f.count *= d;
    }
    // Set information is kept only when there is one set for each remaining size, so set_names and
    // elements can be indexed by dimension.
    if (m.has_setel && nsets == f.sizes.size()) {
        f.has_sets = true;
        for (std::size_t i = 0; i < nsets; ++i) {
            f.set_names.emplace_back(vt::trim_right(m.setnames[i]));
            std::vector<std::string> names;
            // An entry missing from either list gets a default that fails the test below, which
            // leaves that dimension without names.
            const char status = i < m.argstatus.size() ? m.argstatus[i] : 'u';
            const std::int64_t first = i < m.startinstel.size() ? m.startinstel[i] : 0;
            // Status 'e' takes one name whatever the size. first counts from 1: with first 4 and n
            // 3, stel needs at least 6 names and indexes 3 to 5 are used.
            const std::int64_t n = status == 'e' ? 1 : f.sizes[i];
            // The names of a dimension are shown only when the file holds every one of them.
            if ((status == 'k' || status == 'e') && first >= 1 &&
                first - 1 + n <= static_cast<std::int64_t>(m.stel.size()))
                for (std::int64_t e = 0; e < n; ++e)
                    names.emplace_back(vt::trim_right(m.stel[static_cast<std::size_t>(first - 1 + e)]));
            // Pushed even when empty, so that elements[i] stays in step with sizes[i].
            f.elements.push_back(std::move(names));
        }
    }
    vt_header_interface::destroy_meta(m);
    return true;
}

std::vector<double> har_file::numbers(const header_facts& f) {
    std::vector<double> out;
    // f should come from facts(), which has bounded count. Strings, an empty header or more
    // dimensions than dimarray can hold give an empty result.
    if (f.kind == 'c' || f.count < 1 || f.sizes.size() > putheaders::dims15{}.size()) return out;
    general_v3_io::getv3_args g;
    g.readunit = unit_;
    g.header = f.name;
    // Sizes 3 x 2 become 3, 2, 1, 1 and so on. Starting at 1 in every dimension and reading
    // dimarray's extents asks for the whole header.
    g.dimarray.fill(1);
    for (std::size_t i = 0; i < f.sizes.size(); ++i) g.dimarray[i] = f.sizes[i];
    g.stposarray.fill(1);
    g.hmtoreadarray = g.dimarray;
    std::vector<float> r;
    std::vector<double> d;
    std::vector<std::int32_t> iv;
    const auto n = static_cast<std::size_t>(f.count);
    // Only the buffer of the header's kind is sized and handed over, with the matching flag. The
    // results are taken from that same buffer after the call, so the vectors must outlive it.
    if (f.kind == 'i') {
        iv.assign(n, 0);
        g.readintoint = true;
        g.sizeintarray = f.count;
        g.intarr = iv;
    } else if (f.kind == 'd') {
        d.assign(n, 0.0);
        g.readintodouble = true;
        g.sizedoublearray = f.count;
        g.doublearr = d;
    } else {
        r.assign(n, 0.0f);
        g.readintosingle = true;
        g.sizesinglearray = f.count;
        g.singlearr = r;
    }
    std::string lname, errmes;
    std::int32_t ndim = 0;
    vtbas2::tphasetandeltinfo se;
    vtbas2::tphabasicinfo basic;
    general_v3_io::getv3hace(g, lname, ndim, se, basic, errmes);
    // A 32-bit integer or a float converts to double exactly, so no digits are lost here.
    if (f.kind == 'i') out.assign(iv.begin(), iv.end());
    else if (f.kind == 'd') out = std::move(d);
    else out.assign(r.begin(), r.end());
    return out;
}

std::vector<std::string> har_file::strings(const header_facts& f) {
    std::vector<std::string> out;
    // The library call counts strings in 32 bits, so a larger count gives an empty result before
    // the cast could change it.
    if (f.kind != 'c' || f.count < 1 || f.count > std::numeric_limits<std::int32_t>::max()) return out;
    const auto n = static_cast<std::int32_t>(f.count);
    vt::array1<std::string> s(n, std::string());
    std::int32_t nread = 0, chl = 0;
    std::string lname, errmes;
    getcvn(unit_, f.name, s, n, 1, nread, chl, lname, errmes);
    // Bounded by the slots in s as well as by the number read, since s has only n.
    for (std::int32_t i = 1; i <= std::min(nread, n); ++i) out.emplace_back(vt::trim_right(s(i)));
    return out;
}

}  // namespace show_results
