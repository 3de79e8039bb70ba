// Reading header data, parsing files by record lengths, and header transfer.
#include "headerarray/read_header_methods.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "headerarray/create_header_methods.hpp"
#include "headerarray/ha_record_checks.hpp"
#include "headerarray/ha_records.hpp"
#include "headerarray/har_data_read.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/putheaders_v1.hpp"
#include "headerarray/header_records.hpp"
#include "platform/record_io.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace read_header_methods {

namespace {

using header_index_types::header_index;
using header_info_types::header_info;
using read_write_error_handler::check_read;

// Parses headers from a stream unit into index records, loads a header's data on request, and
// copies headers between units. parse_next_header reads the name and metadata records, hands the
// body to the old-layout or version 3 parser by type code, then fixes where the header ends,
// either by walking record lengths or from a known extent. create_har_file_index repeats that up
// to the end of the file, and transfer_header runs it on the bytes it has just copied. Parsing
// stores the position of the data, which read_header_data goes back to later. The unit's stream
// position is shared state: a parsing step starts where the one before it stopped.
void stop(std::string_view caller, std::string_view errmes, std::int32_t cls = termination::prog_err_id) {
    termination::error_stop(caller, errmes, cls);
    std::exit(termination::exit_internal);
}

// Reads zero bytes at pos, purely to move the unit there, so that the next record read starts at
// that byte.
void position(std::int32_t unit, std::int64_t pos) {
    std::string msg;
    vtio::stream_read(unit, pos, nullptr, 0, msg);
}

// The pointer starts as null so that the caller can tell a lookup that found nothing;
// read_header_data tests for that and gives the reference back when done.
header_info* subheader(const header_index* h, std::string_view name) {
    header_info* s = nullptr;
    h->hinfo_dict->get(str(name), s);
    return s;
}

// Reads the set-and-element record of an RE header and its element blocks.
void parse_set_el_v1(std::int32_t unit, header_index* h, header_info* data, const std::vector<std::int32_t>& dims,
                     std::int64_t& m) {
    ha_records::se_record rec;
    ha_records::read_se_record(unit, rec, "parse_set_el_v1", 1);
    str sname;
    create_header_methods::set_header_sname_via_hindex(h, rec.coeff_name, sname);
    vt_list_str::list_str_append(data->friends_list, sname);
    const std::int32_t d = rec.nargs();
    // Known dimensions end the header's sizes: every size beyond them is 1.
    if (rec.dims_known) {
        // With sizes 3, 2, 1, 1, 1, 1, 1 and two arguments the loop looks at the last five and
        // accepts them; a 4 in third place would be refused, because cutting the sizes to two
        // would then lose data.
        for (std::size_t i = static_cast<std::size_t>(d); i < dims.size(); ++i)
            if (dims[i] != 1)
                read_write_error_handler::report_record_fault("parse_set_el_v1", 1,
                                                              "E-Set-and-element record has fewer arguments than the header has dimensions");
        // The caller keeps just the first m sizes, so the seven sizes of the old layout shrink to
        // the number of arguments.
        m = d;
    }
    // Without known sets there are no name blocks to read, and the data sub-header gets the
    // coefficient's name as its only addition here.
    if (!rec.sets_known) return;
    // The sum of the sizes is the upper limit on names, since an argument brings in at most as
    // many names as its own size.
    std::int64_t room = 0;
    for (std::int32_t v : dims) room += v;
    // The names taken: one per element argument and a known set's once. Each is 12 bytes of the
    // file, so sizes beyond the file are a damaged record, refused before anything is sized.
    // The first earlier set argument over the same set as argument i, or -1.
    auto earlier_set = [&](std::int32_t i) {
        // Element arguments are passed over because they own one name and not a block for the
        // whole set, so a set first met through an element still counts as new at its first 'k'
        // argument.
        for (std::int32_t q = 0; q < i; ++q)
            if (rec.statuses[static_cast<std::size_t>(q)] != 'e' &&
                rec.set_names[static_cast<std::size_t>(q)] == rec.set_names[static_cast<std::size_t>(i)])
                return q;
        return -1;
    };
    // This count must follow the same cases as the filling loop below, or that loop would write
    // past the end of names. For statuses k, k, e with sizes 3, 3, 1 and one set behind both k
    // arguments it gives 3 + 0 + 1 = 4 names, or 48 bytes.
    std::int64_t need = 0;
    for (std::int32_t i = 0; i < d; ++i) {
        const char st = rec.statuses[static_cast<std::size_t>(i)];
        if (st == 'e') ++need;
        else if (st == 'k' && earlier_set(i) < 0) need += dims[static_cast<std::size_t>(i)];
    }
    if (need * 12 > vtio::file_size(unit))
        read_write_error_handler::report_record_fault("parse_set_el_v1", 1, "E-Sub-header larger than its file");
    std::string names(static_cast<std::size_t>(need) * 12, ' ');
    std::vector<std::int32_t> firsts(static_cast<std::size_t>(d), 0);
    // f is the next free slot in names and j the next element name of the record, both counted
    // from 1; r counts the name blocks read from the file.
    std::int64_t f = 1, j = 1, r = 0;
    auto refuse_room = [&](std::int64_t names_needed) {
        if (f - 1 + names_needed > room)
            stop("parse_set_el_v1", "E-Set-and-element record needs more names than the header's sizes");
    };
    for (std::int32_t i = 0; i < d; ++i) {
        const char st = rec.statuses[static_cast<std::size_t>(i)];
        if (st == 'e') {
            refuse_room(1);
            if (j > static_cast<std::int64_t>(rec.el_names.size()))
                stop("parse_set_el_v1", "E-Element argument without element name");
            // The new text must be 12 characters as well, since a replacement of another length
            // would shift the slots behind it.
            names.replace(static_cast<std::size_t>((f - 1) * 12), 12, rec.el_names[static_cast<std::size_t>(j - 1)]);
            firsts[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(f);
            ++f;
            ++j;
        } else if (st == 'k' || st == 'u') {
            const std::int32_t earlier = earlier_set(i);
            if (earlier >= 0) {
                // Sizes are compared before anything is shared, because one block of names can
                // serve both arguments just when they have the same number of elements.
                if (dims[static_cast<std::size_t>(earlier)] != dims[static_cast<std::size_t>(i)])
                    stop("parse_set_el_v1", "Two sets with different different number of elements");
                // A differing status gives a message and no stop. A 'k' argument after a 'u' one
                // over the same set then takes over first index 0, which is not a slot, as slots
                // count from 1.
                if (rec.statuses[static_cast<std::size_t>(earlier)] != st) {
                    const std::string sn(vt::trim_right(rec.set_names[static_cast<std::size_t>(i)]));
                    vt_output::vt_to_out_1(
                        vt_output::out_mode::terminal, 0,
                        str(" Set '" + sn +
                            "' on File was defined multiple times but elements status is inconsistent"));
                    vt_output::vt_to_out_1(
                        vt_output::out_mode::terminal, 0,
                        str(" Program will continue but you might want to investigate Header '" +
                            h->header_name.chars() + "'."));
                }
                // The block stands in the file once, so a repeated set points at the slots of its
                // first use: sizes 3 and 3 over one set both get first index 1, and f stays at 4.
                if (st == 'k') firsts[static_cast<std::size_t>(i)] = firsts[static_cast<std::size_t>(earlier)];
            } else if (st == 'k') {
                const std::int64_t count = dims[static_cast<std::size_t>(i)];
                refuse_room(count);
                firsts[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(f);
                indexing_types::indexer* ix = nullptr;
                const std::int64_t ext[2] = {12, count}, one[2] = {1, 1};
                indexing_types::indexer_init(ix, ext, one, ext);
                const header_records::release_at_end<indexing_types::indexer> held_ix(ix);
                ha_view<char> view(names.data() + (f - 1) * 12, count * 12);
                // The names go straight into their slots through the view. The blocks are taken
                // from the unit's current position, so they must be read in argument order, and
                // the longest record length is raised on the way.
                putheaders_v1::read_header_1c(unit, view, *ix, count, h->max_rec_len);
                indexing_types::indexer_release(ix);
                f += count;
                ++r;
            }
        } else {
            stop("parse_set_el_v1", "Bad ArgStatus", termination::user_err_id);
        }
    }
    // The sizes are handed over as a span on dims, not as a copy, and cut to the d arguments of
    // the coefficient.
    create_header_methods::setel_args a;
    a.setnames = rec.set_names;
    a.argstatus = rec.statuses;
    a.elements = names;
    a.lenelements = 12;
    a.elemaddr = firsts;
    a.arraydims = std::span<const std::int32_t>(dims.data(), static_cast<std::size_t>(d));
    a.elementnums = rec.el_addresses;
    str subhead;
    create_header_methods::set_header_setel_info_via_hindex(h, a, subhead);
    vt_list_str::list_str_append(data->friends_list, subhead);
    // The record states how many sets have name blocks. A mismatch means the unit does not stand
    // at the first data record, so data_pos would be wrong. Sets with status 'u' add nothing to r.
    if (r != rec.nunique) stop("parse_set_el_v1", "nunique /= nread");
}

// Builds the "DATA" sub-header from the metadata record without reading any data. The unit must
// stand just after that record; for an RE header the set-and-element record and its name blocks
// are consumed here too.
void parse_header_v1(std::int32_t unit, header_index* h, const ha_records::v1_meta_record& meta) {
    const std::string& t = meta.type_code;
    const auto k = static_cast<std::int32_t>(meta.dims.size());
    if (t == "1C" || t == "2I" || t == "2R") {
        // The three simple types carry two sizes and are stored in full. The types in the other
        // branch are RE and RL, the remaining ones parse_next_header sends here, with seven sizes
        // and a full or sparse form.
        if (k != 2) stop("check_consistentcy_v1", "Number of dimensions on Header /= 2", termination::user_err_id);
        if (meta.storage != "FULL") stop("check_consistentcy_v1", "Storage Type /= FULL", termination::user_err_id);
    } else {
        if (k != 7) stop("check_consistentcy_v1", "Number of dimensions on Header /= 7", termination::user_err_id);
        if (meta.storage != "FULL" && meta.storage != "SPSE")
            stop("check_consistentcy_v1", "Storage Type Unknown", termination::user_err_id);
    }
    // Starts as the count of sizes in the record; parse_set_el_v1 may lower it for an RE header
    // whose dimensions are known.
    std::int64_t m = k;
    h->headerversion = 1;
    str lname;
    create_header_methods::set_header_lname_via_hindex(h, meta.long_name, lname);
    header_info* data = nullptr;
    // Set up while data is still null, so the guard works on the variable itself and covers the
    // record created on the next line if the function is left early.
    const header_records::release_at_end<header_info> held(data);
    header_info_types::header_info_init(data);
    vt_list_str::list_str_append(data->friends_list, lname);
    h->hinfo_dict->set(str("DATA"), data);
    data->role = str("DATA");
    if (t == "RE") parse_set_el_v1(unit, h, data, meta.dims, m);
    data->onfile_dtype = t;
    data->onfile_storage = meta.storage;
    data->issparse = meta.storage == "SPSE";
    data->data_type = t == "1C" ? 'c' : (t == "2I" ? 'i' : 'r');
    if (t == "1C") {
        // A 1C record's second size is the string length and not a dimension: sizes 5 and 12
        // become one dimension of 5 and a length of 12.
        data->onfile_dim = std::vector<std::int32_t>{meta.dims[0]};
        data->onfile_clen = meta.dims[1];
    } else {
        data->onfile_dim = std::vector<std::int32_t>(meta.dims.begin(), meta.dims.begin() + m);
    }
    // Must come after parse_set_el_v1, which moves the unit past the name blocks; only then does
    // the position mark the first data record.
    data->data_pos = vtio::stream_position(unit);
    header_info_types::header_info_release(data);
}

// Every friend of a sub-header, and every sub-header a set structure links to, must be a
// sub-header of the header: a name that leads nowhere would silently drop a long name or sets.
void check_links_v3(const header_index* h) {
    auto refuse = [] {
        read_write_error_handler::report_record_fault("parse_header_v3", 2, "E-Sub-header names a sub-header not in the header");
    };
    // Runs once the END record has been met, because a sub-header may name another one that comes
    // later in the header.
    h->hinfo_dict->for_each_in_order([&](const auto* e) {
        const header_info& s = *e->val;
        for (std::int32_t i = 1; i <= vt_list_str::list_str_size(s.friends_list); ++i)
            if (!h->hinfo_dict->haskey(vt_list_str::list_str_get(s.friends_list, i))) refuse();
        if (!m_str::equals_str_char(s.role, "SetElStruc") || s.in_data.thisdata != 's') return;
        // Links stand at the even places counted from 1, so a list of six strings has its entries
        // 2, 4 and 6 tested. The text NONE marks a place without a link.
        for (std::int64_t k = 2; k <= s.in_data.str_dat.size; k += 2) {
            const str& link = s.in_data.str_dat(k);
            if (!m_str::equals_str_char(link, "NONE") && !h->hinfo_dict->haskey(link)) refuse();
        }
    });
}

void parse_header_v3(std::int32_t unit, header_index* h) {
    h->headerversion = 3;
    while (true) {
        // Taken before the name record is read, so q is the start of the sub-header and not of
        // what follows its name.
        const std::int64_t q = vtio::stream_position(unit);
        const std::string name = ha_records::read_subheader_name_record(unit, "parse_header_v3", 1);
        if (vt::len_trim(name) == 0) stop("parse_header_v3", "Problem blanks when subhead expected");
        // Names are compared with their blank fill, hence the blank that brings END to four
        // characters.
        if (name == "END ") {
            check_links_v3(h);
            return;
        }
        create_header_methods::replicate_header_from_file(unit, h, name, q);
        // The data block is passed over, raising just the longest record length, so indexing does
        // not load the values. Other sub-headers are stored at once, since the link check and
        // later lookups need their contents.
        if (name == "DATA") har_data_read::skip_data_block_v3(unit, h->max_rec_len);
        else create_header_methods::store_data_from_file(unit, h, name);
    }
}

}  // namespace

// The caller must have registered a destination for the sub-header before this call, as the values
// go there and nothing is returned. The layout found at parsing picks the reader; the old-layout
// one also gets the longest record length seen.
void read_header_data(std::int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader_name) {
    read_write_error_handler::set_error_info(unitnr, header);
    header_index* h = nullptr;
    const header_records::release_at_end<header_index> held_h(h);
    har_files::get_header_index(unitnr, header, h, false);
    const std::string name(vt::trim_right(subheader_name.value_or("DATA")));
    header_info* s = subheader(h, name);
    const header_records::release_at_end<header_info> held_s(s);
    if (s == nullptr) stop("read_header_data", "Subheader " + name + " does not exist");
    if (s->data_pos < 0) stop("read_header_data", "POS <0");
    position(unitnr, s->data_pos);
    if (h->headerversion == 3) har_data_read::read_data_v3(unitnr, *s);
    else har_data_read::read_data_v1(unitnr, *s, h->max_rec_len);
    header_info_types::header_info_release(s);
    header_index_types::header_index_release(h);
}

void create_har_file_index(std::int32_t unitnr) {
    const std::int64_t p = vtio::stream_position(unitnr);
    const std::int64_t s = vtio::file_size(unitnr);
    // A file this process closed and that is unchanged since keeps the extents its walk found;
    // each is taken only while its last record still ends where it did.
    const std::vector<har_files::header_extent> kept = har_files::take_closed_file(unitnr);
    // Advances but never goes back, which works because headers are met at rising positions; it
    // needs the kept extents in rising order of pos as well.
    std::size_t next_kept = 0;
    auto known_at = [&](std::int64_t pos) -> std::optional<walked_extent> {
        while (next_kept < kept.size() && kept[next_kept].pos < pos) ++next_kept;
        if (next_kept == kept.size() || kept[next_kept].pos != pos) return std::nullopt;
        const har_files::header_extent& x = kept[next_kept];
        std::int32_t last = 0;
        std::string msg;
        // Position s + 1 is the byte after the last one, so an extent may end there but not
        // beyond. The four bytes before end_pos are the last record's trailing length: an extent
        // ending at 101 is tested by the length at 97.
        if (x.end_pos > s + 1 || x.end_pos - 4 <= pos || vtio::stream_peek(unitnr, x.end_pos - 4, &last, 4, msg) != 0 ||
            last != x.last_len)
            return std::nullopt;
        position(unitnr, pos);
        return walked_extent{x.end_pos - x.pos, x.max_rec_len};
    };
    har_files::ensure_har_file_index(unitnr);
    // An empty file has size 0 and position 1, so the loop is skipped and the unit gets an index
    // without headers.
    bool at_end = p > s;
    while (!at_end) {
        header_index* h = nullptr;
        const header_records::release_at_end<header_index> held(h);
        header_index_types::header_index_init(h);
        // The header joins the unit's index after it has been parsed completely, so a parse that
        // stops leaves no partial entry.
        parse_next_header(unitnr, h, at_end, known_at(vtio::stream_position(unitnr)));
        har_files::add_header_to_har_file(unitnr, h);
        header_index_types::header_index_release(h);
    }
}

void parse_next_header(std::int32_t unitnr, header_index* hindex, bool& at_end, std::optional<walked_extent> known) {
    // Faults found before the name is known are reported under this placeholder; the real name
    // replaces it as soon as it is read.
    read_write_error_handler::set_error_info(unitnr, "To be identified");
    if (hindex == nullptr) stop("parse_next_header", "Problem hinfo not associated");
    vtio::UnitInfo info;
    if (!vtio::inquire_unit(unitnr, info) || info.access != vtio::Access::stream)
        stop("parse_next_header", "Problem access /= STREAM");
    // The header's position is the first byte of its name record, leading length included;
    // transfer_header relies on this when it reads a length there.
    const std::int64_t p = vtio::stream_position(unitnr);
    std::string name;
    if (!ha_records::read_name_record(unitnr, name, "parse_next_header", 1)) stop("parse_next_header", "Not at header");
    read_write_error_handler::set_error_info(unitnr, name);
    hindex->pos = p;
    hindex->header_name = str(vt::trim_right(name));
    ha_records::v1_meta_record meta;
    ha_records::read_v1_meta_record(unitnr, meta, "parse_main_header", 2);
    const std::string& t = meta.type_code;
    if (t == "1C" || t == "2I" || t == "2R" || t == "RE" || t == "RL") parse_header_v1(unitnr, hindex, meta);
    else if (t == "V3") parse_header_v3(unitnr, hindex);
    else if (t == "03" || t == "DE" || t == "DL") stop("parse_main_header", "Found previous attempted version " + t);
    else stop("parse_main_header", "Bad Header Type " + t);
    // Walk record by record to the next name record (L = 4) or the end of the file. A record's
    // trailing length and the next record's leading length stand side by side: one read of
    // eight bytes checks the one and gives the other.
    std::int64_t rec = vtio::stream_position(unitnr);
    const std::int64_t size = vtio::file_size(unitnr);
    hindex->extent_walked = true;
    // A known extent is taken when it ends neither before what was just parsed nor beyond the
    // file. With p = 1001 and length 500 the end is 1501, which needs rec at most 1501 and a file
    // of at least 1500 bytes.
    if (known && known->length > 0 && p + known->length >= rec && p + known->length <= size + 1) {
        hindex->end_pos = p + known->length;
        hindex->max_rec_len = std::max(hindex->max_rec_len, known->max_rec_len);
        at_end = hindex->end_pos > size;
        if (!at_end) position(unitnr, hindex->end_pos);
        return;
    }
    if (rec > size) {
        hindex->end_pos = rec;
        at_end = true;
        return;
    }
    std::int32_t len = 0;
    int ios = ha_records::read_length_at(unitnr, rec, len);
    ha_records::tail_peeker tails(unitnr, 8);
    while (true) {
        check_read("parse_next_header", 3, ios, len, len, "");
        if (len == ha_records::name_record_len) break;
        if (len < 0) read_write_error_handler::report_record_fault("parse_next_header", 3, ha_records::length_mismatch);
        // A record at 101 with 20 bytes of payload has its trailing length at 125, and the next
        // record starts at 129.
        const std::int64_t tail = rec + 4 + static_cast<std::int64_t>(len);
        const bool more = tail + 8 - 1 <= size;
        std::int32_t lens[2] = {len, 0};
        std::string msg;
        const int tios = more ? tails.peek(tail, reinterpret_cast<std::byte*>(lens))
                              : vtio::stream_peek(unitnr, tail, lens, 4, msg);
        check_read("parse_next_header", 3, tios, len, lens[0], "");
        hindex->max_rec_len = std::max<std::int64_t>(hindex->max_rec_len, len);
        rec = tail + 4;
        if (!more) {
            // With fewer than eight bytes left, either the file ends right after this record or
            // one to three stray bytes follow; in the second case the result of reading a length
            // there goes to the check at the top of the loop.
            if (rec > size) {
                hindex->end_pos = rec;
                at_end = true;
                return;
            }
            ios = ha_records::read_length_at(unitnr, rec, len);
            continue;
        }
        ios = 0;
        len = lens[1];
    }
    // The name record found belongs to the next header, so the end is its first byte, and the unit
    // is put there for the next call.
    hindex->end_pos = rec;
    at_end = false;
    position(unitnr, rec);
}

// Both units are checked by header name before anything is written, so a missing source or a name
// already present leaves the output file as it was.
void transfer_header(std::string_view header, std::int32_t inunit, std::int32_t outunit) {
    if (!har_files::file_has_header(inunit, header))
        stop("transfer_header", "Header Not on Infile upon transfer", termination::user_err_id);
    if (har_files::file_has_header(outunit, header))
        stop("transfer_header", "Header already on Outfile upon transfer", termination::user_err_id);
    header_index* h = nullptr;
    har_files::get_header_index(inunit, header, h, false);
    const header_records::release_at_end<header_index> held_h(h);
    // The copy is appended, so it starts one byte past the current end; for an empty file that is
    // position 1.
    const std::int64_t t = vtio::file_size(outunit) + 1;
    const std::int64_t insize = vtio::file_size(inunit);
    // The header's records run from its name record to the next name record or the end of the
    // file and are copied unchanged as one range of bytes. Its end is where the walk that indexed
    // the file found it, when a name record or the end of the file still stands there; else the
    // records are walked by their lengths alone.
    std::int32_t len = 0;
    if (ha_records::read_length_at(inunit, h->pos, len) != 0 || len != ha_records::name_record_len)
        stop("transfer_header", "Not at Header ???");
    std::int64_t end = h->end_pos;
    const bool known = end > h->pos && end <= insize + 1 &&
                       (end == insize + 1 || (ha_records::read_length_at(inunit, end, len) == 0 &&
                                              len == ha_records::name_record_len));
    if (!known) {
        // Skips the header's own name record, 4 bytes of payload and 8 of lengths. Starting at
        // h->pos would end the walk at once, as the loop stops at a name record.
        end = h->pos + 4 + 8;
        while (end <= insize) {
            if (ha_records::read_length_at(inunit, end, len) != 0 || len == ha_records::name_record_len) break;
            // a length beyond the end of the file is a cut record
            if (len < 0 || end + 8 + static_cast<std::int64_t>(len) - 1 > insize)
                check_read("transfer_header", 1, vtio::st_eof, len, len, "");
            // A record takes its payload plus two 4-byte lengths.
            end += static_cast<std::int64_t>(len) + 8;
        }
        end = std::min(end, insize + 1);
    }
    std::string msg;
    const int ios = vtio::stream_copy(inunit, h->pos, end - h->pos, outunit, t, msg);
    // Reaching the end of the file can come only from the input side, so it is reported as a read
    // failure; the remaining codes go to the write check.
    if (ios == vtio::st_eof) check_read("transfer_header", 2, ios, 0, 0, "");
    read_write_error_handler::check_write("transfer_header", 3, ios);
    // The copy is parsed for its own index; its records need no second walk when the source's
    // end was found by the walk that indexed it (its longest record is then known too).
    position(outunit, t);
    header_index* copy = nullptr;
    header_index_types::header_index_init(copy);
    const header_records::release_at_end<header_index> held_copy(copy);
    bool at_end = false;
    std::optional<walked_extent> walked;
    // The extent is a length and not a position, so it holds for the copy too: a source from 1001
    // to 1501 copied to 201 ends at 701.
    if (known && h->extent_walked) walked = walked_extent{end - h->pos, h->max_rec_len};
    parse_next_header(outunit, copy, at_end, walked);
    header_index_types::header_index_release(h);
    har_files::add_header_to_har_file(outunit, copy);
    header_index_types::header_index_release(copy);
}

}  // namespace read_header_methods
