// Records of Equations and Solution files: MODL, VARS, VNCP, NROW and the equation matrix.
#include "closure/solution_records.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "headerarray/counted_records.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_text.hpp"

namespace {

using solution_records::tag_fill;

// Writes and reads the model identity, the variable table and the equation count, and writes the
// sparse equation matrix, either as headers of an "ha" file or as tagged records of a "4b" file.
// Writers check the type they are given, while readers can have it found from the file. In the
// "4b" form a tag record comes before data that open with four blanks, so a reader positions after
// the tag and then reads. rdneq builds on rdvars and takes only the number of nonzero values, not
// the matrix.
constexpr std::string_view modl_problem = "E-Problem getting model version number";
// Fill, name, version and identifier of the one MODL record. rmodel refuses a record of another
// length, so wrmodel has to write exactly these four parts.
constexpr std::size_t modl_4b_len = 4 + solution_records::model_name_len + 4 + solution_records::model_id_len;
constexpr std::int32_t modl_ha_width = 60;

// The class defaults to a user error, for contents of a file that do not fit; bad arguments pass
// the program-error class instead. The abort keeps the promise not to return, which the code after
// each test counts on.
[[noreturn]] void stop(std::string_view routine, std::string& errmes, std::string text,
                       std::int32_t cls = termination::user_err_id) {
    errmes = std::move(text);
    termination::error_stop(routine, errmes, cls);
    std::abort();
}

// The four bytes go in as they lie in memory, so get_i32 gets the same number back on a machine
// with the same byte order.
void put_i32(std::string& b, std::int32_t v) {
    char c[4];
    std::memcpy(c, &v, 4);
    b.append(c, 4);
}

// Copying instead of casting the pointer allows any offset, aligned or not. The length of b is not
// tested here: callers compare the record size first.
std::int32_t get_i32(std::string_view b, std::size_t at) {
    std::int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

using counted_records::record_capacity;
using counted_records::write_record;

// The write type to use: as given, or the file's own (vtflwt) when it is not known.
void settle_read_type(std::string_view routine, std::int32_t unit, bool known, std::string& readtype,
                      std::string& errmes) {
    // With known set, readtype is input and is only checked; otherwise the file decides it.
    if (!known) vtflwt("rd", unit, readtype, errmes);
    const std::string_view t = vt::trim_right(readtype);
    if (t != "ha" && t != "4b") stop(routine, errmes, "E-Unexpected ReadType:" + std::string(readtype));
    readtype = std::string(t);
}

void check_write_type(std::string_view routine, std::string_view writetype, std::string& errmes) {
    const std::string_view t = vt::trim_right(writetype);
    if (t != "ha" && t != "4b")
        stop(routine, errmes, "E-Unexpected WriteType:" + std::string(writetype), termination::prog_err_id);
}

bool is_ha(std::string_view type) { return vt::trim_right(type) == "ha"; }

// Positions a "4b" file after the tag; false when the tag is not on the file.
bool find_tag(std::int32_t unit, std::string_view tag, std::string& errmes) {
    std::string tempch(tag.size(), ' ');
    bool found = false;
    psfils(unit, tag, tempch, found, errmes);
    return found;
}

// The one record after a tag whose data begin with the 4-blank fill; false when it is not there.
bool read_data_record(std::int32_t unit, std::string& rec) {
    std::string msg;
    if (counted_records::read_any_record(unit, rec, msg) != 0) return false;
    // The size test comes first, so a record under four bytes counts as not there.
    return rec.size() >= tag_fill.size() && std::string_view(rec).substr(0, 4) == tag_fill;
}

bool parse_int(std::string_view s, std::int32_t& v) {
    s = vt::trim(s);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be a number: 12 passes, 12x stops short of the end, and a value too
    // large for 4 bytes gives an error code.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string cut(std::string_view s, std::size_t width) {
    return std::string(vt::trim_right(s.substr(0, std::min(width, s.size()))));
}

}  // namespace

void solution_records::write_tag(std::int32_t unit, std::string_view tag, std::string& errmes) {
    write_record("WRITE_TAG", unit, vt::pad(tag, 4), errmes);
}

// ---- MODL ------------------------------------------------------------------------------------

void rmodel(std::int32_t unit, bool readtypeknown, std::string& readtype, std::string& model,
            std::int32_t& versio, std::string& modeli, std::string& errmes) {
    constexpr std::string_view name = "RMODEL";
    vt_callinfo::scope ci(name);
    settle_read_type(name, unit, readtypeknown, readtype, errmes);
    if (is_ha(readtype)) {
        if (!har_files::file_has_header(unit, "MODL")) stop(name, errmes, std::string(modl_problem));
        vt::array1<std::string> s(3);
        std::int32_t nread = 0, chl = 0;
        std::string lname;
        getcvn(unit, "MODL", s, 3, 1, nread, chl, lname, errmes);
        std::int32_t v = 0;
        // Parsed into v, so versio changes only when all three strings came and the second is a
        // number.
        if (nread != 3 || !parse_int(s(2), v)) stop(name, errmes, std::string(modl_problem));
        model = cut(s(1), solution_records::model_name_len);
        versio = v;
        modeli = cut(s(3), solution_records::model_id_len);
        return;
    }
    std::string rec;
    // The tests run left to right, so the record is read only once the tag is found. The exact
    // length makes the fixed offsets below valid.
    if (!find_tag(unit, "MODL", errmes) || !read_data_record(unit, rec) || rec.size() != modl_4b_len)
        stop(name, errmes, std::string(modl_problem));
    model = cut(std::string_view(rec).substr(4, solution_records::model_name_len), solution_records::model_name_len);
    // In this form the version is binary, behind the fill and the name, while the "ha" form holds
    // it as digits.
    versio = get_i32(rec, 4 + solution_records::model_name_len);
    modeli = cut(std::string_view(rec).substr(4 + solution_records::model_name_len + 4), solution_records::model_id_len);
}

void wrmodel(std::int32_t unit, std::string_view writetype, std::string_view model, std::int32_t versio,
             std::string_view modeli, std::string& errmes) {
    constexpr std::string_view name = "WRMODEL";
    vt_callinfo::scope ci(name);
    check_write_type(name, writetype, errmes);
    // Cut first and then padded, so a longer name cannot shift the version and identifier behind
    // it.
    const std::string m = vt::pad(model.substr(0, std::min(model.size(), solution_records::model_name_len)),
                                  solution_records::model_name_len);
    const std::string id = vt::pad(modeli.substr(0, std::min(modeli.size(), solution_records::model_id_len)),
                                   solution_records::model_id_len);
    if (is_ha(writetype)) {
        vt::array1<std::string> s{m, std::to_string(versio), id};
        putcv(unit, "MODL", s, 3, 1, 3, modl_ha_width, "Model name, version number and identifier", errmes);
        return;
    }
    solution_records::write_tag(unit, "MODL", errmes);
    std::string rec(tag_fill);
    rec += m;
    put_i32(rec, versio);
    rec += id;
    write_record(name, unit, rec, errmes);
}

// ---- VARS, VNCP ------------------------------------------------------------------------------

void rdvars(std::int32_t unit, bool readtypeknown, std::string& readtype, std::int32_t mmvnme,
            std::string_view name1, std::int32_t& mmcomp, std::int32_t& nvar, vt::array1<std::string>& var,
            vt::array1<std::int32_t>& ncomp, std::string& errmes) {
    constexpr std::string_view name = "RDVARS";
    vt_callinfo::scope ci(name);
    settle_read_type(name, unit, readtypeknown, readtype, errmes);
    constexpr std::int32_t llvc = solution_records::var_name_len;
    mmcomp = 0;
    nvar = 0;
    if (mmvnme < 0) stop(name, errmes, "E-" + std::string(name1) + " below zero", termination::prog_err_id);
    // Grown only, so var and ncomp may be longer than nvar; the table read is their first nvar
    // entries.
    if (var.size() < mmvnme) var.resize(mmvnme);
    if (ncomp.size() < mmvnme) ncomp.resize(mmvnme);
    std::int64_t ncount = 0;  // the sizes of VNCP on file multiply past 4 bytes
    if (is_ha(readtype)) {
        std::int32_t chl = 0;
        std::string lname;
        std::int32_t nr = 0, nc = 0;
        if (!har_files::file_has_header(unit, "VARS")) stop(name, errmes, "E-Variable names (VARS) not found");
        if (!har_files::file_has_header(unit, "VNCP")) stop(name, errmes, "E-Component counts (VNCP) not found");
        getcvn(unit, "VARS", var, mmvnme, 1, nvar, chl, lname, errmes);
        // With no variables the width says nothing, so it is tested only when names were read.
        if (nvar > 0 && chl != llvc) stop(name, errmes, "E-NCRead/LLVC problem");
        getivn(unit, "VNCP", ncomp, mmvnme, 1, nr, nc, lname, errmes);
        // Sizes of 65536 by 65536 make 2^32, which in 4 bytes would wrap to 0 and match an empty
        // VARS.
        ncount = std::int64_t{nr} * nc;
    } else {
        std::string rec;
        // Twelve bytes are the fill, the number of variables and the name width, as wrvars writes
        // them.
        if (!find_tag(unit, "VARS", errmes) || !read_data_record(unit, rec) || rec.size() != 12)
            stop(name, errmes, "E-Variable names (VARS) not found");
        const std::int32_t n = get_i32(rec, 4), len = get_i32(rec, 8);
        if (len != llvc) stop(name, errmes, "E-NCRead/LLVC problem");
        // Tested before the names are read, so that the message can give the number needed. A
        // count equal to mmvnme still fits.
        if (n < 0 || n > mmvnme) {
            stop(name, errmes, "E-" + std::string(name1) + " too small for the " + std::to_string(n) + " variables");
        }
        std::string tfilpb(4, ' ');
        r1c1bd(unit, mmvnme, name1, var, llvc, 1, nvar, tag_fill, tfilpb, errmes);
        if (nvar != n) stop(name, errmes, "E-Variable name count mismatch");
        if (!find_tag(unit, "VNCP", errmes)) stop(name, errmes, "E-Component counts (VNCP) not found");
        std::int32_t nread = 0;
        r1i1bd(unit, mmvnme, name1, ncomp, 1, nread, tag_fill, tfilpb, errmes);
        ncount = nread;
    }
    // Names and counts are paired by position, so with unequal lengths some variable would lack
    // its count or some count its variable.
    if (ncount != nvar) stop(name, errmes, "E-VARS and VNCP counts differ");
    for (std::int32_t i = 1; i <= nvar; ++i) {
        var(i) = std::string(vt::trim_right(var(i)));
        if (ncomp(i) < 0) stop(name, errmes, "E-Negative number of components of variable " + var(i));
        mmcomp = std::max(mmcomp, ncomp(i));
    }
}

void wrvars(std::int32_t unit, std::string_view writetype, std::int32_t nvar, const vt::array1<std::string>& var,
            const vt::array1<std::int32_t>& ncomp, std::string& errmes) {
    constexpr std::string_view name = "WRVARS";
    vt_callinfo::scope ci(name);
    check_write_type(name, writetype, errmes);
    constexpr std::int32_t llvc = solution_records::var_name_len;
    if (nvar < 0 || var.size() < nvar || ncomp.size() < nvar)
        stop(name, errmes, "E-Variable tables shorter than NVAR", termination::prog_err_id);
    if (is_ha(writetype)) {
        putcv(unit, "VARS", var, nvar, 1, nvar, llvc, "Names of the variables", errmes);
        putiv(unit, "VNCP", ncomp, nvar, 1, nvar, 1, "Number of components of each variable", errmes);
        return;
    }
    solution_records::write_tag(unit, "VARS", errmes);
    // Count and width go ahead of the names so that rdvars can refuse the table before reading
    // them.
    std::string rec(tag_fill);
    put_i32(rec, nvar);
    put_i32(rec, llvc);
    write_record(name, unit, rec, errmes);
    // The capacity is raised where needed, so that one record has room for at least a whole name
    // and 16 bytes more.
    wr1c1b(unit, nvar, var, llvc, 1, nvar, std::max(record_capacity("mmrlch"), llvc + 16), tag_fill, errmes);
    solution_records::write_tag(unit, "VNCP", errmes);
    wr1i1b(unit, nvar, ncomp, 1, nvar, record_capacity("mmrli"), tag_fill, errmes);
}

// ---- NROW and the matrix ---------------------------------------------------------------------

void wrnrow(std::int32_t unit, std::string_view writetype, std::int32_t nequat, std::string& errmes) {
    constexpr std::string_view name = "WRNROW";
    vt_callinfo::scope ci(name);
    check_write_type(name, writetype, errmes);
    if (is_ha(writetype)) {
        vt::array1<std::int32_t> one{nequat};
        putim(unit, "NROW", one, 1, 1, 1, 1, "Number of equations", errmes);
        return;
    }
    solution_records::write_tag(unit, "NROW", errmes);
    std::string rec(tag_fill);
    put_i32(rec, nequat);
    write_record(name, unit, rec, errmes);
}

// Stores the matrix by columns, a and irn running in step. With positions counted from 1, values
// 5, 6, 7, rows 1, 3, 2 and column positions 1, 3 put 5 and 6 in the first column and 7 in the
// second. No position is stored for the end of the last column, which follows from totnz.
void wreqmx(std::int32_t unit, std::string_view writetype, std::int32_t totnz, const vt::array1<float>& a,
            const vt::array1<std::int32_t>& irn, std::int32_t totcol, const vt::array1<std::int32_t>& colptr,
            std::string& errmes) {
    constexpr std::string_view name = "WREQMX";
    vt_callinfo::scope ci(name);
    check_write_type(name, writetype, errmes);
    if (totnz < 0 || totcol < 0 || a.size() < totnz || irn.size() < totnz || colptr.size() < totcol)
        stop(name, errmes, "E-Matrix arrays shorter than their counts", termination::prog_err_id);
    if (is_ha(writetype)) {
        putrm(unit, "NONZ", a, totnz, 1, totnz, 1, "Nonzero values of the equations, column by column", errmes);
        putim(unit, "RPOS", irn, totnz, 1, totnz, 1, "Row of each nonzero value", errmes);
        putim(unit, "CPTR", colptr, totcol, 1, totcol, 1, "Position of the first value of each column", errmes);
        return;
    }
    solution_records::write_tag(unit, "NONZ", errmes);
    wr1r1b(unit, totnz, a, 1, totnz, record_capacity("mmrlr"), tag_fill, errmes);
    solution_records::write_tag(unit, "RPOS", errmes);
    wr1i1b(unit, totnz, irn, 1, totnz, record_capacity("mmrli"), tag_fill, errmes);
    solution_records::write_tag(unit, "CPTR", errmes);
    wr1i1b(unit, totcol, colptr, 1, totcol, record_capacity("mmrli"), tag_fill, errmes);
}

void rdneq(std::int32_t unit, bool readtypeknown, std::string& readtype, std::int32_t mmvnme,
           std::string_view name1, solution_records::equations_counts& counts, vt::array1<std::string>& var,
           vt::array1<std::int32_t>& ncomp, std::string& errmes) {
    constexpr std::string_view name = "RDNEQ";
    vt_callinfo::scope ci(name);
    settle_read_type(name, unit, readtypeknown, readtype, errmes);
    // Cleared here because totcol is built up by addition below, and an old count would stay in
    // it.
    counts = solution_records::equations_counts{};
    // The type is settled by now, so rdvars is told it is known and does not ask the file again.
    rdvars(unit, true, readtype, mmvnme, name1, counts.mmcomp, counts.nvar, var, ncomp, errmes);
    for (std::int32_t i = 1; i <= counts.nvar; ++i) counts.totcol += ncomp(i);
    bool found = false;
    std::int32_t ndata = 0;
    if (is_ha(readtype)) {
        if (har_files::file_has_header(unit, "NROW")) rhmdv2(unit, "ha", "NROW", false, found, ndata, errmes);
        // found is still false when the header is absent, so one test covers a missing NROW and
        // one of another size.
        if (!found || ndata != 1) stop(name, errmes, "E-NROW does not hold one value");
        vt::array1<std::int32_t> one(1);
        std::string lname;
        getimc(unit, "NROW", one, 1, 1, 1, 1, lname, errmes);
        counts.nequat = one(1);
    } else {
        std::string rec;
        if (!find_tag(unit, "NROW", errmes) || !read_data_record(unit, rec) || rec.size() != 8)
            stop(name, errmes, "E-Number of equations (NROW) not found");
        counts.nequat = get_i32(rec, 4);
    }
    if (counts.nequat < 0) stop(name, errmes, "E-Negative number of equations (NROW)");
    // found still holds the answer for NROW and is cleared so that it cannot vouch for NONZ.
    found = false;
    // The header is looked up first only in an "ha" file; for a "4b" file rhmdv2 alone tells
    // through found whether NONZ is there.
    if (!is_ha(readtype) || har_files::file_has_header(unit, "NONZ"))
        rhmdv2(unit, readtype, "NONZ", false, found, ndata, errmes);
    if (!found) stop(name, errmes, "E-Nonzero values (NONZ) not found");
    counts.totnz = ndata;
}
