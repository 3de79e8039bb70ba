// Record-marker layouts: quick test, conversion and the variable-length markers.
#include "files/record_markers.hpp"

#include <array>
#include <new>
#include <vector>

#include "files/files_internal.hpp"
#include "files/open_files.hpp"
#include "files/temp_delete_copy.hpp"
#include "files/unit_pool.hpp"
#include "platform/fs_process.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Recognises, checks and converts unformatted files whose records carry a length before and after
// the data. vttclf opens the files and hands a Pass to copy_records, which goes record by record,
// stops at the first marker in a quick test, and writes each record in the output layout when
// there is one. vtlahtbf and vtlahcvb back up a quick yes with reads_whole_in_layout, and vtlahcvb
// then converts into a temporary file. Damage met while converting can end the run through
// error_stop, whereas the full check just answers no.
constexpr unsigned char lah_lead_byte = 253;
constexpr int conversion_tries = 30;
constexpr std::size_t explanation_width = 80;

// Extra bytes of a marker of value v.
std::int32_t marker_extra(std::int64_t v) {
    // A marker stores v * 4 plus its number of extra bytes, which leaves 6, 14, 22 or 30 bits for
    // the value. 63 gives 252 and fits one byte; 64 gives 64 * 4 + 1 = 257 and needs a second.
    if (v <= 63) return 0;
    if (v <= 16383) return 1;
    if (v <= 4194303) return 2;
    return 3;
}

enum class Layout { none, lah, fuj };

int read_byte(std::int32_t unit, unsigned char& b, std::string& msg) { return vtio::stream_read(unit, 0, &b, 1, msg); }

}  // namespace

// For rlen 100, v is 100 * 4 + 1 = 401, that is the bytes 145 and 1. Action "s" writes 145, 1 and
// "e" writes 1, 145, so the byte with the size bits is at the outer end of the record both times
// and a marker can be read from either side.
void wr_lse(std::int32_t wrun, std::string_view action, std::int32_t rlen, std::int32_t& nextra, std::string& errmes) {
    const bool lead = action == "s";
    if (!lead && action != "e") {
        errmes = "E-Unexpected ACTION";
        termination::error_stop("WR_LSE", errmes, termination::prog_err_id);
        return;
    }
    nextra = marker_extra(rlen);
    std::uint32_t v = static_cast<std::uint32_t>(rlen) * 4u + static_cast<std::uint32_t>(nextra);
    std::array<unsigned char, 4> b{};
    const int n = nextra + 1;
    for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(lead ? i : n - 1 - i)] = static_cast<unsigned char>(v >> (8 * i));
    std::string msg;
    int ios = vtio::stream_write(wrun, 0, b.data(), static_cast<std::size_t>(n), msg);
    if (ios != 0) termination::error_stop("WR_LSE", errmes, termination::write_err_id, ios, wrun);
}

// The low two bits of the first byte tell how many bytes follow. Bytes 145 and 1 give n = 1 and
// 144 + 256 = 400, hence rlen 100 and rl_size 1. Both results stay -1 when the file ends or a read
// fails.
void get_rl(std::int32_t rdun, bool silent, std::int32_t& rlen, std::int32_t& rl_size, bool& eof,
            std::string& errmes) {
    (void)silent;
    rlen = rl_size = -1;
    eof = false;
    std::string msg;
    unsigned char b = 0;
    int ios = read_byte(rdun, b, msg);
    // The end of the file is a normal outcome only before the first byte; once a marker has begun,
    // failing to read the rest is fatal.
    if (ios < 0 || ios == 80) {
        eof = true;
        return;
    }
    if (ios != 0) {
        termination::error_stop("get_rl", errmes, termination::read_err_id, ios, rdun);
        return;
    }
    const std::int32_t n = b & 3;
    std::uint32_t value = b & 252u;
    for (std::int32_t i = 1; i <= n; ++i) {
        ios = read_byte(rdun, b, msg);
        if (ios != 0) {
            termination::error_stop("get_rl", errmes, termination::read_err_id, ios, rdun);
            return;
        }
        value += static_cast<std::uint32_t>(b) << (8 * i);
    }
    rl_size = n;
    rlen = static_cast<std::int32_t>(value / 4);
}

namespace {

// One pass over the input; returns the explanation when the answer is no.
struct Pass {
    std::int32_t in = 0, out = 0;
    Layout rd = Layout::none, wr = Layout::none;
    bool quick = false;
    std::string explanation;
    std::string errmes;
};

const char* not_this(Layout rd) { return rd == Layout::lah ? "This is not a Lahey file" : "This is not a Fujitsu file"; }

// No status goes back to the callers, which carry on as if the data were written, so a failure has
// to stop the run here.
void write_or_stop(const Pass& p, const void* data, std::size_t n, std::string& errmes) {
    std::string msg;
    int ios = vtio::stream_write(p.out, 0, data, n, msg);
    if (ios != 0) termination::error_stop("VTTCLF", errmes, termination::write_err_id, ios, p.out);
}

// Reads exactly n bytes; the end of the file or a failure stops the run.
void read_or_stop(const Pass& p, void* data, std::size_t n, std::string& errmes) {
    std::string msg;
    if (vtio::stream_read(p.in, 0, data, n, msg) != 0)
        termination::error_stop("VTTCLF", errmes, termination::end_in_read_err_id, std::nullopt, p.in);
}

bool copy_records(Pass& p, std::string& errmes) {
    std::string msg;
    std::vector<unsigned char> buf;
    for (;;) {
        // leading marker
        std::int32_t len = 0, n = 0;
        if (p.rd == Layout::lah) {
            bool eof = false;
            get_rl(p.in, true, len, n, eof, errmes);
            if (eof) return true;
        } else if (vtio::stream_read(p.in, 0, &len, 4, msg) != 0) {
            return true;
        }
        if (p.quick) {
            // A first record of 4 bytes is the sign looked for; its data and trailing marker are
            // not read. A yes is no proof: a fuj length of 4349, stored low byte first as 253, 16,
            // 0, 0, passes for the lead byte and a lah marker of value 4.
            if (len == 4) return true;
            p.explanation = not_this(p.rd);
            return false;
        }
        std::int32_t nout = 0;
        if (p.wr == Layout::lah) wr_lse(p.out, "s", len, nout, errmes);
        else if (p.wr == Layout::fuj) write_or_stop(p, &len, 4, errmes);

        // data: a length beyond the end of the file is not read into memory
        const std::int64_t left = vtio::file_size(p.in) - vtio::stream_position(p.in) + 1;
        // left includes the byte at the current position: at position 5 of a 100-byte file, 100 -
        // 5 + 1 = 96 bytes remain and a length of 97 is refused.
        if (len > 0 && len > left) {
            termination::error_stop("VTTCLF", errmes, termination::end_in_read_err_id, std::nullopt, p.in);
            return false;
        }
        const std::size_t nb = len > 0 ? static_cast<std::size_t>(len) : 0;
        try {
            buf.resize(nb);
        } catch (const std::bad_alloc&) {
            termination::error_stop("VTTCLF", errmes, termination::alloc_err_id, 5014);
            return false;
        }
        if (nb > 0) read_or_stop(p, buf.data(), nb, errmes);
        if (nb > 0 && p.wr != Layout::none) write_or_stop(p, buf.data(), nb, errmes);

        // trailing marker
        std::int32_t trail = 0;
        if (p.rd == Layout::lah) {
            // The trailing value counts the data plus the bytes of the leading marker, and its
            // size follows from that sum, not from len. With len 63 the leading marker takes one
            // byte, but t is 64 and the trailing marker takes two.
            const std::int64_t t = static_cast<std::int64_t>(len) + n + 1;
            const int e = marker_extra(t) + 1;
            std::array<unsigned char, 4> b{};
            read_or_stop(p, b.data(), static_cast<std::size_t>(e), errmes);
            if ((b[static_cast<std::size_t>(e - 1)] & 3) + 1 != e) {
                p.explanation = not_this(p.rd);
                return false;
            }
            // The bytes are stored high order first, so the last one is the lowest. For len 63 the
            // bytes 1, 1 give 0 + 256, a value of 64, and taking off n + 1 brings back 63 for the
            // comparison with len.
            std::uint32_t value = b[static_cast<std::size_t>(e - 1)] & 252u;
            for (int k = 1; k < e; ++k) value += static_cast<std::uint32_t>(b[static_cast<std::size_t>(e - 1 - k)]) << (8 * k);
            trail = static_cast<std::int32_t>(value / 4) - n - 1;
        } else {
            read_or_stop(p, &trail, 4, errmes);
        }
        if (trail != len) {
            p.explanation = not_this(p.rd);
            return false;
        }
        if (p.wr == Layout::lah) {
            std::int32_t dummy = 0;
            // nout belongs to the leading marker as written, while n belongs to the input and
            // stays 0 for fuj. For len 100 nout is 1, so the trailing marker carries 102.
            wr_lse(p.out, "e", len + nout + 1, dummy, errmes);
        } else if (p.wr == Layout::fuj) {
            write_or_stop(p, &len, 4, errmes);
        }
    }
}

// The unit number goes back to the pool whether or not a file was opened on it; closing and
// dropping the termination record apply only to an open one.
void release_unit(std::int32_t& unit, bool opened) {
    std::string e, msg;
    if (opened) {
        vtio::close_unit(unit, false, msg);
        termination_types::delete_file_handle(unit);
    }
    vtunit("end", unit, e);
}

}  // namespace

// doneok tells that the work came to its end, even when a file could not be opened or has another
// layout; result is the answer itself. doneok stays false only on the returns that follow an error
// stop in this function.
void vttclf(std::string_view rdfltp, std::string_view rdflnm, std::string_view wrfltp, std::string_view wrflnm,
            bool silent, bool& doneok, bool& result, std::string& errmes, bool own_temp) {
    vt_callinfo::scope ci("VTTCLF");
    doneok = result = false;
    Pass p;
    if (rdfltp == "laq" || rdfltp == "lah") p.rd = Layout::lah;
    else if (rdfltp == "fuq" || rdfltp == "fuj") p.rd = Layout::fuj;
    else {
        errmes = "E-Unexpected RDFLTP";
        termination::error_stop("VTTCLF", errmes, termination::prog_err_id);
        return;
    }
    p.quick = rdfltp[2] == 'q';
    const std::string_view wt = vt::trim_right(wrfltp);
    if (wt == "lah") p.wr = Layout::lah;
    else if (wt == "fuj") p.wr = Layout::fuj;
    else if (!wt.empty()) {
        errmes = "E-Unexpected WRFLTP";
        termination::error_stop("VTTCLF", errmes, termination::prog_err_id);
        return;
    }

    // units, input and output
    std::string e, msg;
    vtunit("new", p.in, e);
    vtunit("new", p.out, e);
    const std::string inname(vt::trim_right(rdflnm));
    const std::string outname(vt::trim_right(wrflnm));
    vtjobs::ic_filename(inname);
    bool in_open = false, out_open = false;
    // The non-fatal exits below go through finish, which gives back both units. in_open and
    // out_open are captured by reference, so it closes just what has been opened by then.
    auto finish = [&]() {
        doneok = true;
        if (!result && !silent && !p.explanation.empty())
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("\\\\n "),
                                   str(vt::pad(p.explanation, explanation_width)), str(".\\\\n"));
        release_unit(p.in, in_open);
        release_unit(p.out, out_open);
    };
    vtio::OpenOptions o;
    o.status = "old";
    o.access = vtio::Access::stream;
    o.form = vtio::Form::unformatted;
    o.read_only = true;
    if (vtio::open_unit(p.in, inname, o, msg) != 0) {
        if (!silent)
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str("Unable to open old file \\\\b"),
                                   str(rdflnm));
        return finish();
    }
    in_open = true;
    termination_types::add_file_handle(p.in, "", "keep", inname);
    if (p.wr != Layout::none) {
        vtio::OpenOptions w;
        w.access = vtio::Access::stream;
        w.form = vtio::Form::unformatted;
        if (own_temp) {
            w.status = "old";
        } else {
            w.status = "old";
            // An old output that opens is closed with the delete flag; one that does not open is
            // taken as absent, and the open with status "new" then decides.
            if (vtio::open_unit(p.out, outname, w, msg) == 0 && vtio::close_unit(p.out, true, msg) != 0) {
                if (!silent)
                    vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0,
                                           str("Unable to delete existing version of file \\\\b"),
                                           str(wrflnm));
                return finish();
            }
            w.status = "new";
        }
        if (vtio::open_unit(p.out, outname, w, msg) != 0) {
            if (!silent)
                vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str("Unable to open new file \\\\b"),
                                       str(wrflnm));
            return finish();
        }
        out_open = true;
        // A copy the conversion makes for itself goes when a fatal stop cuts it short; a file
        // the caller named is kept, whole or partial.
        termination_types::add_file_handle(p.out, "", own_temp ? "delete" : "keep", outname);
        if (p.wr == Layout::lah) write_or_stop(p, &lah_lead_byte, 1, errmes);
    }

    // first byte
    unsigned char b = 0;
    int ios = read_byte(p.in, b, msg);
    if (ios > 0) return finish();
    if (ios < 0) {
        p.explanation = "This is an emtpy file";
        return finish();
    }
    if (p.rd == Layout::lah && b != lah_lead_byte) {
        p.explanation = "This is not a Lahey file";
        return finish();
    }
    if (p.rd == Layout::fuj) {
        // Here the first byte is part of the first record's length and must be read again, whereas
        // in the lah layout it stands by itself and is used up.
        ios = vtio::rewind_unit(p.in, msg);
        if (ios != 0) {
            vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, str("\\\\n Error rewinding unit "),
                                   m_str::str_from_int(p.in), str(". IOSTAT="), m_str::str_from_int(ios));
            errmes = "E-Rewind error";
            termination::error_stop("VTTCLF", errmes, termination::read_err_id, ios, p.in);
            return;
        }
    }
    result = copy_records(p, errmes);
    finish();
}

namespace {

// Whether the whole file is a sequence of records in the layout, every marker consistent and
// within the file. Nothing that does not fit stops the run: the answer is then no.
bool reads_whole_in_layout(const std::string& name, Layout layout) {
    std::int32_t unit = 0;
    std::string e, msg;
    vtunit("new", unit, e);
    vtio::OpenOptions o;
    o.status = "old";
    o.access = vtio::Access::stream;
    o.form = vtio::Form::unformatted;
    o.read_only = true;
    if (vtio::open_unit(unit, name, o, msg) != 0) {
        vtunit("end", unit, e);
        return false;
    }
    const std::int64_t size = vtio::file_size(unit);
    // Bytes at 1-based position pos; false when they are not all in the file.
    auto bytes_at = [&](std::int64_t pos, void* data, std::int64_t n) {
        // The range is tested first, so a length that points past the end is refused without a
        // read. With size 10, 4 bytes at position 7 end at 10 and pass; at 8 they would end at 11.
        return n >= 0 && pos + n - 1 <= size && vtio::stream_read(unit, pos, data, static_cast<std::size_t>(n), msg) == 0;
    };
    // An empty file counts as whole in the fuj layout, since the loop is not entered, but not in
    // the lah layout, which needs its lead byte.
    bool ok = true;
    std::int64_t pos = 1;
    if (layout == Layout::lah) {
        unsigned char lead = 0;
        ok = bytes_at(1, &lead, 1) && lead == lah_lead_byte;
        pos = 2;
    }
    while (ok && pos <= size) {
        if (layout == Layout::fuj) {
            std::int32_t len = -1, trail = -1;
            // len must be read and found non-negative before it can place the trailing marker. A
            // 4-byte record at position 1 has its trailing marker at 9, and the next record starts
            // at 13.
            ok = bytes_at(pos, &len, 4) && len >= 0 && bytes_at(pos + 4 + len, &trail, 4) && trail == len;
            pos += 8 + static_cast<std::int64_t>(len);
        } else {
            std::array<unsigned char, 4> m{};
            ok = bytes_at(pos, m.data(), 1);
            // m starts as zeros, so the sizes computed after a failed read are still defined, and
            // ok then holds back further reads.
            const std::int32_t n = m[0] & 3;
            ok = ok && bytes_at(pos + 1, m.data() + 1, n);
            std::uint32_t v = 0;
            for (std::int32_t i = n; i >= 0; --i) v = (v << 8) | m[static_cast<std::size_t>(i)];
            const std::int64_t len = v / 4;
            const std::int64_t t = len + n + 1;
            // Unlike the result of marker_extra, extra counts all the bytes of the trailing
            // marker. For 63 data bytes it is 2, and pos moves on by 1 + 0 + 63 + 2 = 66.
            const std::int32_t extra = marker_extra(t) + 1;
            std::array<unsigned char, 4> b{};
            ok = ok && bytes_at(pos + 1 + n + len, b.data(), extra) &&
                 (b[static_cast<std::size_t>(extra - 1)] & 3) + 1 == extra;
            std::uint32_t tv = 0;
            for (std::int32_t k = 0; k < extra; ++k) tv = (tv << 8) | b[static_cast<std::size_t>(k)];
            ok = ok && static_cast<std::int64_t>(tv / 4) == t;
            pos += 1 + n + len + extra;
        }
    }
    vtio::close_unit(unit, false, msg);
    vtunit("end", unit, e);
    return ok;
}

}  // namespace

// omess changes only when the foreign layout is found. The full check runs only after a quick yes,
// which spares walking through files that already failed at the first marker.
void vtlahtbf(std::string_view filnam, std::int32_t& omess, std::string& errmes) {
    vt_callinfo::scope ci("VTLAHTBF");
    bool testlf = false;
    vttlf(testlf, errmes);
    if (!testlf) return;
    bool doneok = false, result = false;
    vttclf("laq", filnam, "", "", true, doneok, result, errmes);
    if (doneok && result && !reads_whole_in_layout(std::string(vt::trim_right(filnam)), Layout::fuj))
        omess = oseq::omess_foreign_layout;
}

// convnm can be used whatever the outcome: it starts as the trimmed given name and changes only
// when a copy was made.
void vtcvbf(std::string_view filnam, bool& isconv, std::string& convnm, std::string& errmes) {
    isconv = false;
    convnm = std::string(vt::trim_right(filnam));
    bool convlf = false, echcon = false;
    vtclf(convlf, echcon, errmes);
    if (convlf) vtlahcvb(filnam, echcon, isconv, convnm, errmes);
}

// The compiler name sets the direction: LF90 has lah as its own layout and converts from fuj, and
// the other accepted names do the reverse. An unknown name is fatal, since the own layout could
// not be told.
void vtlahcvb(std::string_view filnam, bool echcon, bool& isconv, std::string& convnm, std::string& errmes) {
    vt_callinfo::scope ci("VTLAHCVB");
    isconv = false;
    const std::string given(vt::trim_right(filnam));
    convnm = given;
    std::string cmpile;
    vtccmp(cmpile, errmes);
    bool own_lah = false;
    if (cmpile == "LF90") own_lah = true;
    else if (cmpile != "LF95" && cmpile != "IF32" && cmpile != "IF64" && cmpile != "GF32" && cmpile != "GF64" &&
             cmpile != "GFUnix" && cmpile != "IF64IT") {
        errmes = "E-Unexpected CMPILE";
        termination::error_stop("VTLAHCVB", errmes, termination::prog_err_id);
        return;
    }
    bool doneok = false, result = false;
    vttclf(own_lah ? "fuq" : "laq", given, "", "", true, doneok, result, errmes);
    if (!result) return;
    // The quick test only looks at the first marker: a file in the own layout whose first
    // record is 4349, 4605 or 4861 bytes long begins like a foreign one. What reads whole in
    // the own layout is taken as it is.
    if (reads_whole_in_layout(given, own_lah ? Layout::lah : Layout::fuj)) return;
    // Each try asks for a temporary name again. isconv and convnm are set only after a complete
    // copy, so a failed try leaves the given name in place.
    for (int t = 1; t <= conversion_tries; ++t) {
        std::string tmpnam;
        vtlahtmn(".tmg", tmpnam, errmes);
        vttclf(own_lah ? "fuj" : "lah", given, own_lah ? "lah" : "fuj", tmpnam, true, doneok, result, errmes, true);
        if (result) {
            isconv = true;
            convnm = tmpnam;
            if (echcon) {
                vt_output::vt_to_out_9(
                    vt_output::out_mode::terminal, 0,
                    str(own_lah ? "[Converted Fujitsu file \\\\b" : "[Converted Lahey file \\\\b"), str("\""),
                    str(given), str("\""), str(own_lah ? " to Lahey file \\\\b" : " to Fujitsu file \\\\b"),
                    str("\""), str(convnm), str("\""), str(".]"));
            }
            return;
        }
        // A failed copy is of no use to anyone.
        std::string msg;
        vtfs::delete_file(tmpnam, true, msg);
    }
    vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str("ThisTry="),
                           m_str::str_from_int(conversion_tries + 1));
    errmes = "E-Could not do file conversion";
    termination::error_stop("VTLAHCVB", errmes, termination::prog_err_id);
}
