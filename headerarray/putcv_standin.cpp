// Stand-in until the typed character put and get of header-array files land.
#include "headerarray/putcv_standin.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "headerarray/ha_records.hpp"
#include "headerarray/har_files.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

// Upper limit on the characters in one data record. putcv divides it by the string length, so
// 12-character strings go 29996 / 12 = 2499 to a record.
constexpr std::int32_t strings_per_record_chars = 29996;

// Moves the stream unit to the position after its last byte.
void seek_end(std::int32_t unit) {
    std::string msg;
    // Positions count from 1, so file_size + 1 is just past the last byte; the zero-byte read
    // transfers nothing and only moves the unit.
    vtio::stream_read(unit, vtio::file_size(unit) + 1, nullptr, 0, msg);
}

}  // namespace

void putcv(std::int32_t unitnr, std::string_view header, const vt::array1<std::string>& arr, std::int32_t dimarr,
           std::int32_t arrst, std::int32_t nput, std::int32_t chl, std::string_view lname, std::string& errmes) {
    // With dimarr 10 but 8 strings held, arrst 5 and nput 4 end at 8 and pass, while nput 5 is
    // refused. A count of zero or less skips the check and writes an empty header.
    if (nput > 0 && (chl <= 0 || arrst < 1 || arrst + nput - 1 > std::min<std::int64_t>(dimarr, arr.size()))) {
        termination::error_stop("PUTCV", errmes, termination::user_err_id);
        return;
    }
    const std::int32_t total = std::max(nput, 0);
    seek_end(unitnr);
    // Taken after seek_end and before the name record, so it marks where the header begins; getcvc
    // starts reading from this position.
    const std::int64_t pos = vtio::stream_position(unitnr);
    ha_records::write_name_record(unitnr, header, "PUTCV", 1);
    ha_records::v1_meta_record meta{"1C", "FULL", std::string(lname), {total, chl}};
    ha_records::write_v1_meta_record(unitnr, meta, "PUTCV", 2);
    // The outer max gives a string longer than the limit a record of its own. For 5000 strings of
    // 12 characters per is 2499 and nrec 3, holding 2499, 2499 and 2 strings.
    const std::int32_t per = total == 0 ? 0 : std::max(1, std::min(total, strings_per_record_chars / std::max(chl, 1)));
    const std::int32_t nrec = total == 0 ? 1 : (total + per - 1) / per;
    std::int32_t next = arrst;
    for (std::int32_t r = 0; r < nrec; ++r) {
        const std::int32_t n = total == 0 ? 0 : std::min(per, total - r * per);
        ha_records::payload_writer w;
        w.put_blanks(4);
        // Counts the records still to come, this one included: 3, 2, 1 for three records.
        w.put_i32(nrec - r);
        w.put_i32(total);
        w.put_i32(n);
        for (std::int32_t i = 0; i < n; ++i) w.put_text(arr(next++), static_cast<std::size_t>(chl));
        ha_records::write_record(unitnr, w.bytes(), "PUTCV", 3);
    }
    std::string msg;
    vtio::flush_unit(unitnr, msg);
    header_index_types::header_index* h = nullptr;
    har_files::get_header_index(unitnr, header, h, true);
    // The index gets the position only once all records are written and flushed.
    h->pos = pos;
    header_index_types::header_index_release(h);
}

void getcvc(std::int32_t unit, std::string_view header, vt::array1<std::string>& array, std::int32_t dimarr,
            std::int32_t arrst, std::int32_t specns, std::int32_t spchl, std::string& lname, std::string& errmes) {
    if (!har_files::file_has_header(unit, header)) {
        vt_output::vt_to_out_3('t', 0, str("\\\\n There is no header '"), str(vt::trim_right(header)),
                               str("' on the file."));
        errmes = "E-HEADER NOT FOUND";
        termination::error_stop("GETCVC", errmes, termination::user_err_id);
        return;
    }
    header_index_types::header_index* h = nullptr;
    har_files::get_header_index(unit, header, h, false);
    const std::int64_t pos = h->pos;
    header_index_types::header_index_release(h);
    std::string msg;
    vtio::stream_read(unit, pos, nullptr, 0, msg);
    std::string name;
    ha_records::read_name_record(unit, name, "GETCVC", 1);
    ha_records::v1_meta_record meta;
    ha_records::read_v1_meta_record(unit, meta, "GETCVC", 2);
    // The header must match the request exactly, since the loop below reads specns strings of
    // spchl characters. The sum is formed in 64 bits so that a large arrst cannot overflow it.
    if (meta.type_code != "1C" || meta.dims.size() != 2 || meta.dims[0] != specns || meta.dims[1] != spchl ||
        arrst < 1 || static_cast<std::int64_t>(arrst) + specns - 1 > std::min<std::int64_t>(dimarr, array.size())) {
        errmes = "E-Unexpected size of header " + std::string(vt::trim_right(header));
        termination::error_stop("GETCVC", errmes, termination::user_err_id);
        return;
    }
    lname = meta.long_name;
    std::int32_t got = 0;
    std::vector<std::byte> payload;
    while (got < specns) {
        ha_records::read_record(unit, payload, 4, "GETCVC", 3);
        ha_records::payload_reader r(payload, "GETCVC", 3);
        r.skip(4);
        r.get_i32();
        r.check_count(r.get_i32(), specns, specns);
        const std::int32_t n = r.get_i32();
        // The limit is what is still due, because the copy below writes n strings from arrst + got
        // onwards.
        r.check_count(n, 0, specns - got);
        if (n == 0) break;
        for (std::int32_t i = 0; i < n; ++i) array(arrst + got++) = r.get_text(static_cast<std::size_t>(spchl));
    }
}
