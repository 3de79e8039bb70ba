// Writing the files of make_model_inputs: the statement file as framed records, the table and
// data files through the header-array layer, the command file as lines and the expected result
// as raw little-endian reals.
#include <bit>
#include <filesystem>
#include <new>

#include "files/creation_info.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/putheaders.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "equation_models.hpp"
#include "model_inputs.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"
#include "textdata/rwrictx.hpp"

namespace model_inputs {

namespace {

namespace mi = model_identity;

constexpr std::string_view routine = "MAKE_MODEL_INPUTS";
// Units of the files written; the tool opens one at a time.
constexpr std::int32_t file_unit = 1070;
// The model compiler's identity in the creation information of its table file.
constexpr std::string_view model_compiler_prognv = "<KELDO 28-SEP-2018>";

std::string in_dir(const options& o, std::string_view suffix) {
    return (std::filesystem::path(o.outdir) / (std::string(o.model->base_name) + std::string(suffix)))
        .string();
}

// Status 0 returns at once. Anything else goes to error_stop with the path, the message and the
// status. Callers that learn of a failure through a flag, not a status, pass 1.
void check(int ios, const std::string& msg, const std::string& path) {
    if (ios == 0) return;
    termination::error_stop(routine, "E-Cannot write " + path + ": " + msg, termination::write_err_id, ios,
                            file_unit);
}

// An existing file of that name is replaced. The files written here share file_unit, so one has to
// be closed before the next is opened.
void open_file(const std::string& path, vtio::Access access, vtio::Form form) {
    vtio::OpenOptions opts;
    opts.status = "replace";
    opts.access = access;
    opts.form = form;
    std::string msg;
    check(vtio::open_unit(file_unit, path, opts, msg), msg, path);
}

void close_file(const std::string& path) {
    std::string msg;
    check(vtio::close_unit(file_unit, false, msg), msg, path);
}

// A header-array file open for writing, with the header echo off while it is written.
class har_writer {
  public:
    // The echo setting is read before it is turned off; in the other order the destructor would
    // restore "off". The index is made after the file is open, as it belongs to the open unit.
    explicit har_writer(const std::string& path) : path_(path) {
        vteha(echo_, errmes_);
        vtseha("off", errmes_);
        open_file(path, vtio::Access::stream, vtio::Form::unformatted);
        har_files::ensure_har_file_index(file_unit);
    }
    // Undoes the constructor in reverse: index, file, echo. Functions that use the writer need no
    // close of their own, but the file is complete only when the writer goes out of scope.
    ~har_writer() {
        har_files::remove_har_file_index(file_unit);
        close_file(path_);
        vtseha(echo_, errmes_);
    }
    // A copy would remove the index and close the unit a second time when it is destroyed.
    har_writer(const har_writer&) = delete;
    har_writer& operator=(const har_writer&) = delete;
    std::string& errmes() { return errmes_; }

  private:
    std::string path_;
    std::string echo_ = std::string(5, ' ');
    std::string errmes_;
};

// The whole of a one-dimensional array of n values as header `header`.
putheaders::putv3haess_args whole_vector(std::string_view header, std::int64_t n,
                                         std::string_view long_name) {
    putheaders::putv3haess_args a;
    a.unitnr = file_unit;
    a.header = std::string(header);
    a.numdims = 1;
    // One dimension of length n, written from position 1 over its whole length. The caller still
    // has to name the source array and set the matching writefrom flag; write_equation_data_file
    // also adds a second dimension.
    a.dimarray[0] = n;
    a.stposarray[0] = 1;
    a.hmtowritearray[0] = n;
    a.lname = std::string(long_name);
    return a;
}

// One string header from strings packed end to end.
void put_strings(std::string_view header, std::string_view chars, std::int32_t len, std::int64_t n,
                 std::string_view long_name, std::string& errmes) {
    putheaders::putv3haess_args a = whole_vector(header, n, long_name);
    a.writefromchar = true;
    // The span borrows chars, which must hold len * n characters and outlive the call below: 3
    // strings of 12 take 36. Both factors are converted first, so the product is formed in
    // std::size_t and not in 32-bit integers.
    a.chararr =
        std::span<const char>(chars.data(), static_cast<std::size_t>(len) * static_cast<std::size_t>(n));
    a.lenstringsinmemory = len;
    a.lenstringstowrite = len;
    putheaders::putv3haess(a, errmes);
}

}  // namespace

std::string statement_file_name(const options& o) {
    return in_dir(o, ".axs");
}
std::string table_file_name(const options& o) {
    return in_dir(o, ".axt");
}
std::string data_file_name(const options& o) {
    return in_dir(o, text_data(o) ? "-in.txt" : "-in.har");
}
std::string command_file_name(const options& o) {
    return in_dir(o, ".cmf");
}
std::string expected_file_name(const options& o) {
    return in_dir(o, "-wgt2.expected");
}

void write_statement_file(const std::string& path, const statement_file& s) {
    open_file(path, vtio::Access::sequential, vtio::Form::unformatted);
    std::string msg;
    for (const std::string& r : statement_records(s))
        check(vtio::write_record(file_unit, r.data(), r.size(), msg), msg, path);
    close_file(path);
}

// Headers take one of three ways: library-written ones go through the version integer, string ones
// through put_strings, and the rest go out as an integer matrix. wrcref comes before them all.
void write_table_file(const std::string& path, const model_description& d) {
    har_writer w(path);
    wrcref(file_unit, model_compiler_prognv, "header", w.errmes());
    for (const aux_header& h : d.axt) {
        if (h.library_written) {
            // the version integer of the model compiler, written as the library writes it
            std::int32_t own = 0;
            // The library holds a current version integer: it is saved, replaced by ints[0],
            // written, and put back. Without the last step later writes would carry the model
            // compiler's number.
            vtpvi(own);
            vtspvi(h.ints[0]);
            vtwpri(file_unit, w.errmes());
            vtspvi(own);
        } else if (h.kind == 'c') {
            put_strings(h.name, h.chars, h.strlen, h.rows, h.long_name, w.errmes());
        } else {
            vt::array1<std::int32_t> v;
            v.vec() = h.ints;
            putim(file_unit, h.name, v, static_cast<std::int32_t>(h.rows), h.cols,
                  static_cast<std::int32_t>(h.rows), h.cols, h.long_name, w.errmes());
        }
    }
}

// Sizes and variant come from o, names and labels from d. write_all may pass a d that was
// described without the variant, so d need not match o in that respect.
void write_data_file(const std::string& path, const options& o, const model_description& d,
                     const model_data& data) {
    har_writer w(path);
    wrcref(file_unit, model_compiler_prognv, "header", w.errmes());
    auto over_set3 = [&](std::string_view header, std::string_view long_name) {
        return whole_vector(header, o.n3, long_name);
    };
    const aux_header& labels = *d.header("CSLB");
    // Labels lie 80 characters apart, so label(2) covers characters 160 to 239. The view refers
    // into d.
    auto label = [&](std::size_t c) { return std::string_view(labels.chars).substr(c * 80, 80); };

    if (!o.element_names.empty()) {
        std::string names;
        // A name has to take exactly 12 characters, because put_strings treats the packed text as
        // steps of 12.
        for (const std::string& n : o.element_names) names += vt::pad(n, 12);
        put_strings(element_names_header, names, 12, static_cast<std::int64_t>(o.element_names.size()),
                    "Element names for sets read from this file", w.errmes());
    }
    for (std::size_t m = 0; m < 2; ++m) {
        putheaders::putv3haess_args a = over_set3(m == 0 ? mi::map1_header : mi::map2_header, label(m));
        a.writefromint = true;
        a.intarr = m == 0 ? data.map1 : data.map2;
        putheaders::putv3haess(a, w.errmes());
    }

    // C3 with the set and element information of the model: coefficient C3 over set 3.
    const aux_header& stnm = *d.header("STNM");
    const aux_header& stel = *d.header("STEL");
    vtbas2::tphasetandeltinfo se;
    se.coeffdimknown = true;
    se.coeffdim = 1;
    // C3 is the third coefficient, so its name is the 12 characters from offset 24, less the
    // blanks at the end. The set name below is found the same way, for set 3.
    se.csname = std::string(vt::trim_right(std::string_view(d.header("CSNM")->chars).substr(2 * 12, 12)));
    se.setinfoknown = true;
    se.setnames[0] =
        o.variant == "check-on-read" ? "OTHER" : std::string(vt::trim_right(stnm.chars.substr(2 * 12, 12)));
    se.argstatus[0] = o.set3_names ? 'k' : 'u';
    se.lenstringsinstel = 12;
    if (o.set3_names) {
        const std::int32_t fixed1 = o.rows_from_file ? 0 : o.n1;  // set 1's names may be on this file instead
        // Set 3's names are the last in STEL, after those of sets 1 and 2. With 4 and 3 fixed
        // names before them they start at character 84 and run to the end; if set 1 is read from
        // file, at 36.
        const std::size_t first = static_cast<std::size_t>(fixed1 + o.n2) * 12;
        se.stel =
            std::vector<char>(stel.chars.begin() + static_cast<std::ptrdiff_t>(first), stel.chars.end());
        // Counts within se.stel, which holds set 3's names alone, so it is 1 here, whereas ELAD
        // counts from the start of STEL.
        se.argelad[0] = 1;
    }
    putheaders::putv3haess_args a = over_set3(mi::c3_header, label(2));
    a.writefromsingle = true;
    a.singlearr = data.c3;
    a.writse = true;
    a.hsei = &se;
    putheaders::putv3haess(a, w.errmes());
}

void write_text_data_file(const std::string& path, const model_data& data) {
    open_file(path, vtio::Access::sequential, vtio::Form::formatted);
    std::vector<std::int32_t> map1 = data.map1, map2 = data.map2;
    std::vector<float> c3 = data.c3;
    const auto put = [&](textdata::txarrays a, std::string_view header, std::string_view long_name) {
        vt::array1<std::int64_t> dims = textdata::dims_i8(), start = textdata::dims_i8();
        // All three arrays are written with the length of c3, so map1 and map2 must be as long.
        // count is copied from dims after this is set.
        dims(1) = static_cast<std::int64_t>(c3.size());
        vt::array1<std::int64_t> count = dims;
        std::string order = "row", errmes;
        // Starts as false, so success has to be reported by the call. check gets a fixed status of
        // 1 because rwrictxss answers with a flag.
        bool ok = false;
        rwrictxss('w', file_unit, true, false, 1, dims, start, a, count, order, " ", false, 0, {}, true, false,
                  header, vt::array1<std::int32_t>(textdata::max_dims, 0),
                  vt::array1<std::int64_t>(textdata::max_dims, 0), textdata::txsets{}, false, ok, true, header,
                  long_name, errmes);
        if (!ok) check(1, errmes, path);
    };
    textdata::txarrays a;
    a.useintarray = true;
    a.intarray = map1;
    put(a, mi::map1_header, "Set mapping 1 of set 3");
    a.intarray = map2;
    put(a, mi::map2_header, "Set mapping 2 of set 3");
    // a is reused for the second mapping, while the reals get a fresh txarrays, so that the
    // integer and the real flag are not both set.
    textdata::txarrays r;
    r.usesinglearray = true;
    r.singlearray = c3;
    put(r, mi::c3_header, "Values over set 3");
    close_file(path);
}

void write_command_file(const std::string& path, const options& o) {
    open_file(path, vtio::Access::sequential, vtio::Form::formatted);
    std::string msg;
    const std::string lines[] = {
        "! Command file for " + std::string(o.model->base_name) + " (written by make_model_inputs)",
        "file " + std::string(mi::input_logical_name) + " = " + mi::input_file_name(*o.model, text_data(o)) + " ;",
        "file " + std::string(mi::output_logical_name) + " = " + mi::output_file_name(*o.model, text_data(o)) + " ;",
    };
    for (const std::string& l : lines) check(vtio::write_line(file_unit, l, msg), msg, path);
    close_file(path);
}

void write_expected_file(const std::string& path, const std::vector<float>& wgt2) {
    static_assert(std::endian::native == std::endian::little, "the expected file holds little-endian reals");
    open_file(path, vtio::Access::stream, vtio::Form::unformatted);
    std::string msg;
    // The file is the bare values as they lie in memory: a result of 6 cells makes 24 bytes. No
    // sizes are stored, so a reader must know the shape.
    check(vtio::stream_write(file_unit, 1, wgt2.data(), wgt2.size() * sizeof(float), msg), msg, path);
    close_file(path);
}

void write_equation_data_file(const std::string& path, const std::vector<data_header>& headers) {
    har_writer w(path);
    wrcref(file_unit, model_compiler_prognv, "header", w.errmes());
    for (const data_header& h : headers) {
        putheaders::putv3haess_args a = whole_vector(h.name, h.rows, h.long_name);
        // A header with one column stays a vector, even where it can be a matrix: the coefficients
        // of f with l.nx = 1 are written with one dimension.
        if (h.cols > 1) {
            a.numdims = 2;
            a.dimarray[1] = h.cols;
            a.stposarray[1] = 1;
            a.hmtowritearray[1] = h.cols;
        }
        a.writefromsingle = true;
        a.singlearr = h.values;
        putheaders::putv3haess(a, w.errmes());
    }
}

// The lines are gathered first, then written: the files, then method, closure and shocks by model
// kind, then the lines common to all kinds. The last branch takes whatever is not linear, share or
// newton.
void write_equation_command_file(const std::string& path, const options& o) {
    open_file(path, vtio::Access::sequential, vtio::Form::formatted);
    std::string msg;
    const std::string base(o.model->base_name);
    std::vector<std::string> lines{
        "! Command file for " + base + " (written by make_model_inputs)",
        "file " + std::string(mi::input_logical_name) + " = " + mi::input_file_name(*o.model) + " ;",
        "updated file " + std::string(mi::input_logical_name) + " = " + base + "-up.har ;",
    };
    if (o.model->kind == mi::model_kind::linear) {
        std::string shocks;
        // A shock is written as a whole number, cut towards zero, with a blank in front: 2 and 3
        // give " 2 3", which is why "shock f =" has no blank at its end.
        for (const float v : linear_shocks(o)) shocks += " " + std::to_string(static_cast<std::int32_t>(v));
        for (const std::string l : {"method = johansen ;", "exogenous f ;", "rest endogenous ;"}) lines.push_back(l);
        lines.push_back("shock f =" + shocks + " ;");
    } else if (o.model->kind == mi::model_kind::share) {
        std::string shocks;
        for (const float v : share_shocks(o)) shocks += " " + std::to_string(static_cast<std::int32_t>(v));
        for (const std::string l : {"method = gragg ;", "steps = 2 4 6 ;", "exogenous s y ;", "rest endogenous ;"})
            lines.push_back(l);
        lines.push_back("shock s =" + shocks + " ;");
        lines.push_back("shock y = 10 ;");
    } else if (o.model->kind == mi::model_kind::newton) {
        for (const std::string l : {"method = newton ;", "steps = 1 ;", "exogenous x1 x2 ;", "rest endogenous ;",
                                    "shock x1 = 10 ;", "shock x2 = 20 ;"})
            lines.push_back(l);
    } else {
        for (const std::string l : {"method = euler ;", "steps = 1 2 4 ;", "exogenous x1 ;", "rest endogenous ;",
                                    "shock x1 = 10 ;"})
            lines.push_back(l);
    }
    if (o.variant == "postsim")
        lines.push_back("file " + std::string(mi::output_logical_name) + " = " + mi::output_file_name(*o.model) + " ;");
    lines.push_back("solution file = " + base + " ;");
    lines.push_back("verbal description = Model " + base + " with the closure and shocks of make_model_inputs ;");
    for (const std::string& l : lines) check(vtio::write_line(file_unit, l, msg), msg, path);
    close_file(path);
}

namespace {

// The model with equations of the options' model kind.
equation_model equation_model_of(const options& o) {
    // The default makes percentage models the fallback here, as the last else does in
    // write_equation_model_all and write_equation_command_file. A new kind needs a branch in all
    // three.
    switch (o.model->kind) {
    case mi::model_kind::linear: return linear_model(o);
    case mi::model_kind::share: return share_model(o);
    case mi::model_kind::newton: return newton_model(o);
    default: return percentage_model(o);
    }
}

}  // namespace

// Collects the data headers, replaces their values if asked, makes the directory, and only then
// describes the model and writes the four files. A return of 1 thus comes before any file is
// written.
int write_equation_model_all(const options& o) {
    const mi::model_kind kind = o.model->kind;
    const bool linear = kind == mi::model_kind::linear;
    const bool share = kind == mi::model_kind::share;
    std::vector<data_header> h;
    if (kind == mi::model_kind::newton) {
        const newton_data nd = make_newton_data(o);
        h = {{mi::nwt_x1_header, o.n1, 1, nd.x1, "First input"},
             {mi::nwt_x2_header, o.n1, 1, nd.x2, "Second input"},
             {mi::nwt_y_header, o.n1, 1, nd.y, "Output"},
             {mi::nwt_w_header, o.n1, 1, nd.w, "Geometric mean of the inputs"}};
        if (o.variant == "with-v" || o.variant == "backsolved-v")
            h.push_back({newton_v_header, o.n1, 1, nd.v, "First input times output"});
    } else if (linear) {
        const linear_data l = make_linear_data(o);
        h = {{mi::lin_a_header, l.n, l.n, l.a, "Coefficients of x"},
             {mi::lin_g_header, l.n, l.nx, l.g, "Coefficients of f"},
             {mi::lin_lv_header, l.n, 1, l.lv, "Levels"}};
    } else if (share) {
        const share_data sd = make_share_data(o);
        h = {{mi::shr_x_header, o.n1, 1, sd.x, "Value of each commodity"},
             {mi::shr_s_header, o.n1, 1, sd.s, "Share of each commodity"},
             {mi::shr_y_header, 1, 1, sd.y, "Scale of the values"},
             {mi::shr_t_header, 1, 1, sd.t, "Total value"}};
    } else {
        const percentage_data p = make_percentage_data(o);
        h = {{mi::pct_x1_header, o.n1, 1, p.x1, "First input"},
             {mi::pct_x2_header, o.n1, 1, p.x2, "Second input"},
             {mi::pct_y_header, o.n1, 1, p.y, "Output"},
             {mi::pct_b_header, o.n1, 1, p.b, "Elasticity of x2 to x1"}};
    }
    // The modeller's own values, read whole before any file is written.
    if (!o.data_from.empty()) {
        // Rows and columns in the order of h tell read_text_arrays what to look for; the same
        // order links values[k] to h[k] below.
        std::vector<std::int32_t> rows, cols;
        for (const data_header& d : h) rows.push_back(d.rows), cols.push_back(d.cols);
        std::vector<std::vector<float>> values;
        std::string error;
        if (!read_text_arrays(o.data_from, rows, cols, values, error)) {
            std::string headers;
            for (const data_header& d : h)
                headers += (headers.empty() ? "" : ", ") + std::string(d.name) + " (" + std::to_string(d.rows) +
                           (d.cols > 1 ? " x " + std::to_string(d.cols) : "") + ")";
            vt_output::vt_to_out_1('t', 0, str("make_model_inputs: " + error));
            vt_output::vt_to_out_1('t', 0, str("make_model_inputs: --data-from wants the arrays of " + headers +
                                                 ", in that order"));
            return 1;
        }
        // Reached only after the whole text was read, so made and given values are not mixed.
        for (std::size_t k = 0; k < h.size(); ++k) h[k].values = std::move(values[k]);
    }
    std::error_code ec;
    std::filesystem::create_directories(o.outdir, ec);
    // create_directories reports no error for a directory that already exists; the second test
    // makes sure that the path is one.
    if (ec || !std::filesystem::is_directory(o.outdir)) {
        vt_output::vt_to_out_1('t', 0, str("make_model_inputs: cannot make the directory " + o.outdir));
        return 1;
    }
    const model_description d = describe_equation_model(o, equation_model_of(o));
    write_statement_file(statement_file_name(o), d.axs);
    write_table_file(table_file_name(o), d);
    write_equation_data_file(data_file_name(o), h);
    write_equation_command_file(command_file_name(o), o);
    return 0;
}

// Returns false, with error filled, when the input cannot be opened; the output has then not been
// touched.
bool copy_without_header(const std::string& in, const std::string& out, std::string_view header, std::string& error) {
    // A second unit is needed because input and output are open at the same time; the writer holds
    // file_unit.
    constexpr std::int32_t in_unit = file_unit + 1;
    vtio::OpenOptions oo;
    oo.status = "old";
    oo.access = vtio::Access::stream;
    oo.form = vtio::Form::unformatted;
    std::string msg;
    if (vtio::open_unit(in_unit, in, oo, msg) != 0) {
        error = "cannot open " + in + ": " + msg;
        return false;
    }
    read_header_methods::create_har_file_index(in_unit);
    {
        // The inner block ends the writer's life, and so completes the output, before the input's
        // index is removed and its unit closed.
        har_writer w(out);
        vt::array1<str> headers;
        har_files::get_headers_on_file(in_unit, headers);
        for (std::int64_t h = 1; h <= headers.size(); ++h) {
            const std::string name = headers(h).chars();
            // Header names are compared without regard to case or padding. A header that matches
            // is left out; if none does, all are copied.
            if (!vt::equal_nocase_trimmed(name, header)) vttrhd(name, in_unit, file_unit, w.errmes());
        }
    }
    har_files::remove_har_file_index(in_unit);
    vtio::close_unit(in_unit, false, msg);
    return true;
}

// Models with equations go their own way; the rest here is for the data kind. The order counts: a
// text data file must be written before it is read back for the expected result.
int write_all(const options& o) {
    if (o.model->kind != model_identity::model_kind::data) return write_equation_model_all(o);
    std::error_code ec;
    std::filesystem::create_directories(o.outdir, ec);
    if (ec || !std::filesystem::is_directory(o.outdir)) {
        vt_output::vt_to_out_1('t', 0, str("make_model_inputs: cannot make the directory " + o.outdir));
        return 1;
    }
    try {
        const model_description d = describe_model(o);
        write_statement_file(statement_file_name(o), d.axs);
        write_table_file(table_file_name(o), d);
        const model_data data = make_data(o);
        // The data file describes the model itself: damage meant for the table file stays out of it.
        if (text_data(o)) {
            write_text_data_file(data_file_name(o), data);
        } else if (o.variant == "missing-header" || o.variant == "header-size") {
            // write_data_file looks up CSLB, CSNM, STNM and STEL in the description, and
            // variant_header may name one of them. It therefore gets a second description made
            // without the variant.
            options whole = o;
            whole.variant.clear();
            whole.variant_header.clear();
            write_data_file(data_file_name(o), o, describe_model(whole), data);
        } else {
            write_data_file(data_file_name(o), o, d, data);
        }
        write_command_file(command_file_name(o), o);
        // The program sums the values as the text data file gives them back.
        model_data as_read = data;
        std::string error;
        // Without text data the made values are used as they are. With it they are replaced by
        // what read_text_data finds, since a real may change on its way through text, and the
        // expected sums must use the changed value.
        if (text_data(o) && !read_text_data(data_file_name(o), o.n3, as_read, error)) check(1, error, data_file_name(o));
        write_expected_file(expected_file_name(o),
                            expected_wgt2(o.n1, o.n2, as_read.map1, as_read.map2, as_read.c3));
    } catch (const std::bad_alloc&) {
        termination::error_stop(routine, "E-Not enough memory for these sizes", termination::alloc_err_id);
        return 1;
    }
    return 0;
}

}  // namespace model_inputs
