// Reading dispatch over the codec tables of both layouts.
#include "headerarray/har_data_read.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "headerarray/ha_char_codecs.hpp"
#include "headerarray/ha_codecs.hpp"
#include "headerarray/ha_codecs_v1.hpp"
#include "headerarray/ha_records.hpp"
#include "headerarray/putheaders_v1.hpp"
#include "platform/record_io.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace har_data_read {

// Picks the codec that moves data from the file into the caller's array, by kind letters for
// version 3 and by two-character type codes for the old layout. Pairs without a codec end in
// print_appropriate_error, which words its message through char_to_data_str and does not return.
// Skipping a version-3 block needs no codec: skip_data_block_v3 follows the record lengths and
// counts, while block_record_head carries bytes peeked after one record over to the next.
void char_to_data_str(char c, std::string& out_text) {
    const char* d = nullptr;
    switch (c) {
    case 'c': d = "Character"; break;
    case 'd': d = "8byte Real"; break;
    case 'i': d = "4byte Integer"; break;
    case 'l': d = "Logical"; break;
    case 'q': d = "8byte Integer"; break;
    case 'r': d = "4byte Real"; break;
    case 's': d = "String"; break;
    default:
        termination::error_stop("ichar_to_data_str", std::string("Unknwon data type") + c, termination::user_err_id);
        std::exit(termination::exit_error);
    }
    out_text = vt::pad(d, 16);
}

// A kind letter in in_type takes precedence; the old-layout code is looked at only without one.
// The codes 2R, RE and RL are all described as 4-byte reals. The message goes out before
// error_stop because the run ends there.
void print_appropriate_error(std::string_view caller, char out_type, std::optional<char> in_type,
                             std::optional<std::string_view> in_type_c2) {
    std::string out_text, in_text;
    char_to_data_str(out_type, out_text);
    if (in_type) {
        char_to_data_str(*in_type, in_text);
    } else {
        const std::string_view t = in_type_c2.value_or("");
        char k = ' ';
        if (t == "1C") k = 'c';
        else if (t == "2I") k = 'i';
        else if (t == "2R" || t == "RE" || t == "RL") k = 'r';
        else termination::error_stop("print_appropriate_error", "Unknwon data type" + std::string(t), termination::user_err_id);
        char_to_data_str(k, in_text);
    }
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str("   Can not read " + std::string(vt::trim_right(in_text)) +
                               " into array of type " + out_text + "\\\\n"));
    termination::error_stop(caller, "incompatible", termination::user_err_id);
    std::exit(termination::exit_error);
}

void read_data_v3(std::int32_t unitnr, header_info_types::header_info& hinfo) {
    auto& d = hinfo.in_data;
    const char f = hinfo.data_type, m = d.thisdata;
    // Kind 'v' on file returns before the index is looked at, so such a header needs no
    // destination.
    if (f == 'v') return;
    indexing_types::indexer* ix = d.index;
    const bool sp = hinfo.issparse;
    // The codecs below take the index by reference, so a null one has to be turned away first.
    if (ix == nullptr) print_appropriate_error("read_data_v3", m == ' ' ? 'v' : m, f);
    // Codec functions are named with the file kind first and the memory kind second:
    // read_header_d_i takes 8-byte reals into 4-byte integers. Kinds d, i and r convert freely
    // among each other, l and q go only to themselves, and characters go to 'c' or 's' with the
    // length on file. A memory kind outside the known letters is reported as 'c', since
    // char_to_data_str would otherwise stop on the letter itself.
    if (f == 'c' && m == 'c') har_data_write_c_c::read_header_c_c(unitnr, d.c_dat, *ix, sp, hinfo.onfile_clen);
    else if (f == 'c' && m == 's') har_data_write_s_c::read_header_c_s(unitnr, d.str_dat, *ix, sp, hinfo.onfile_clen);
    else if (f == 'd' && m == 'd') har_data_write_d_d::read_header_d_d(unitnr, d.d_dat, *ix, sp);
    else if (f == 'd' && m == 'i') har_data_write_d_i::read_header_d_i(unitnr, d.i_dat, *ix, sp);
    else if (f == 'd' && m == 'r') har_data_write_d_r::read_header_d_r(unitnr, d.r_dat, *ix, sp);
    else if (f == 'i' && m == 'd') har_data_write_i_d::read_header_i_d(unitnr, d.d_dat, *ix, sp);
    else if (f == 'i' && m == 'i') har_data_write_i_i::read_header_i_i(unitnr, d.i_dat, *ix, sp);
    else if (f == 'i' && m == 'r') har_data_write_i_r::read_header_i_r(unitnr, d.r_dat, *ix, sp);
    else if (f == 'r' && m == 'd') har_data_write_r_d::read_header_r_d(unitnr, d.d_dat, *ix, sp);
    else if (f == 'r' && m == 'i') har_data_write_r_i::read_header_r_i(unitnr, d.i_dat, *ix, sp);
    else if (f == 'r' && m == 'r') har_data_write_r_r::read_header_r_r(unitnr, d.r_dat, *ix, sp);
    else if (f == 'l' && m == 'l') har_data_write_l_l::read_header_l_l(unitnr, d.l_dat, *ix, sp);
    else if (f == 'q' && m == 'q') har_data_write_q_q::read_header_q_q(unitnr, d.q_dat, *ix, sp);
    else if (m == 'c' || m == 's' || m == 'd' || m == 'i' || m == 'r' || m == 'l' || m == 'q')
        print_appropriate_error("read_data_v3", m, f);
    else
        print_appropriate_error("read_data_v3", 'c', f);
}

void read_data_v1(std::int32_t unitnr, header_info_types::header_info& hinfo, std::int64_t& max_rec_len) {
    auto& d = hinfo.in_data;
    const std::string& t = hinfo.onfile_dtype;
    const char m = d.thisdata;
    // A type of two blanks means there is nothing to read, and this is settled before the index is
    // required.
    if (t == "  ") return;
    indexing_types::indexer* ix = d.index;
    if (ix == nullptr) print_appropriate_error("read_data_v1", 'c', std::nullopt, t);
    // For 1C data the first size on file is the number of strings; with no sizes known, 0 is
    // passed.
    const std::int64_t strings = hinfo.onfile_dim && !hinfo.onfile_dim->empty() ? (*hinfo.onfile_dim)[0] : 0;
    // Integers in memory can be filled from RE and RL data but not from 2R. The RE and RL readers
    // are not given max_rec_len, so it stays unchanged for them.
    if (t == "1C" && m == 'c') putheaders_v1::read_header_1c(unitnr, d.c_dat, *ix, strings, max_rec_len);
    else if (t == "1C" && m == 's')
        putheaders_v1::read_header_1c_s(unitnr, d.str_dat, *ix, hinfo.onfile_clen, strings, max_rec_len);
    else if (t == "2I" && m == 'i') putheaders_v1::read_header_2i(unitnr, d.i_dat, *ix, max_rec_len);
    else if (t == "2R" && m == 'd') putheaders_v1::read_header_2r_d(unitnr, d.d_dat, *ix, max_rec_len);
    else if (t == "2R" && m == 'r') putheaders_v1::read_header_2r(unitnr, d.r_dat, *ix, max_rec_len);
    else if ((t == "RE" || t == "RL") && m == 'd') har_data_write_r_d::read_header_r_d_v1(unitnr, d.d_dat, *ix, hinfo.issparse);
    else if ((t == "RE" || t == "RL") && m == 'i') har_data_write_r_i::read_header_r_i_v1(unitnr, d.i_dat, *ix, hinfo.issparse);
    else if ((t == "RE" || t == "RL") && m == 'r') har_data_write_r_r::read_header_r_r_v1(unitnr, d.r_dat, *ix, hinfo.issparse);
    else print_appropriate_error("read_data_v1", m == ' ' || m == 'v' ? 'c' : m, std::nullopt, t);
}

namespace {

// The leading length and head of the record at pos, checked as read_record_head checks them,
// from one small read of the bytes that follow the record before: its trailing length, this
// record's leading length and head. `ahead` holds them once the record before was read; after
// this record it holds those of the next one, when the file has them. Anything out of the
// ordinary (a short file, lengths that disagree, a field not blank) is left to read_record_head,
// which reads the record again and reports it.
std::int32_t block_record_head(std::int32_t unit, std::int64_t pos, std::byte (&head)[16], std::byte (&ahead)[20],
                               bool& have_ahead, ha_records::tail_peeker& tails) {
    std::string msg;
    // The flag is cleared at once and set again only after a full peek, so bytes of an earlier
    // record are not taken for the next one.
    const bool had = have_ahead;
    have_ahead = false;
    // The value -1 fails the length test below, which sends an unsuccessful peek to
    // read_record_head.
    std::int32_t len = -1;
    if (had || vtio::stream_peek(unit, pos, ahead, sizeof ahead, msg) == vtio::st_ok) {
        std::memcpy(&len, ahead, 4);
        std::memcpy(head, ahead + 4, sizeof head);
    }
    // The length must at least cover the 16 head bytes, 8 blanks and the 8-byte count, or the head
    // would run past the record.
    if (len >= static_cast<std::int32_t>(sizeof head) &&
        vt::is_blank(std::string_view(reinterpret_cast<const char*>(head), 8))) {
        // The trailing length follows the 4-byte leading length and len data bytes: a record at
        // 101 with length 40 has it at 145. The 24 bytes peeked there are that length plus the
        // next record's leading length and head.
        const std::int64_t tail = pos + 4 + len;
        std::byte next[24];
        std::int32_t len1 = -1;
        if (tails.peek(tail, next) == vtio::st_ok) {
            std::memcpy(&len1, next, 4);
            std::memcpy(ahead, next + 4, sizeof ahead);
            have_ahead = true;
        } else if (vtio::stream_peek(unit, tail, next, 4, msg) == vtio::st_ok) {
            std::memcpy(&len1, next, 4);
        }
        if (len1 == len) return len;
    }
    // The peek may have succeeded with lengths that disagree, so its bytes are dropped before the
    // full read.
    have_ahead = false;
    return ha_records::read_record_head(unit, pos, head, 8, "skip_data_block_v3", 1);
}

}  // namespace

void skip_data_block_v3(std::int32_t unitnr, std::int64_t& max_rec_len) {
    std::int64_t pos = vtio::stream_position(unitnr);
    // A value of -1 means no record has been seen yet, so the first count may be any number from 1
    // up.
    std::int64_t expect = -1;
    std::byte ahead[20];
    bool have_ahead = false;
    ha_records::tail_peeker tails(unitnr, 24);
    while (true) {
        std::byte head[16];
        const std::int32_t len = block_record_head(unitnr, pos, head, ahead, have_ahead, tails);
        std::int64_t c = 0;
        std::memcpy(&c, head + 8, 8);
        // Counts must fall by one per record, as in 3, 2, 1. A gap or repeat would mean that pos
        // no longer follows one block.
        if (c < 1 || (expect > 0 && c != expect - 1))
            termination::error_stop("skip_data_block_v3", "nrec problem", termination::prog_err_id);
        expect = c;
        max_rec_len = std::max<std::int64_t>(max_rec_len, len);
        // The length excludes its own two 4-byte copies, so the next record starts len + 8 bytes
        // further on.
        pos += static_cast<std::int64_t>(len) + 8;
        if (c == 1) break;
    }
    std::string msg;
    // The walk kept its place in pos alone; this read of zero bytes hands the position after the
    // block to the unit.
    vtio::stream_read(unitnr, pos, nullptr, 0, msg);
}

}  // namespace har_data_read
