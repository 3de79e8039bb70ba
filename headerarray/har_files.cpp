// Per-unit header index of open header-array files.
#include "headerarray/har_files.hpp"

#include <algorithm>
#include <deque>
#include <utility>

#include "headerarray/ha_records.hpp"
#include "headerarray/header_records.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_text.hpp"

namespace har_files {

namespace {

using m_dict_str_header_index::dict_str_header_index;

// Decimal text is the one key form for units, so unit 12 is entry "12". Lookup, insertion and
// deletion all build the key here and therefore meet on the same entry.
str unit_key(std::int32_t unitnr) { return m_str::str_from_int(unitnr); }

// The unit's dictionary (a counted reference the caller releases), or null.
dict_str_header_index* unit_dict(std::int32_t unitnr) {
    // Starting from null gives callers one test for two cases: no index exists at all, or the
    // index has no entry for this unit.
    dict_str_header_index* d = nullptr;
    if (index != nullptr) index->get(unit_key(unitnr), d);
    return d;
}

// The unit's dictionary; a unit without index stops the run.
dict_str_header_index* unit_dict_or_stop(std::int32_t unitnr, std::string_view caller, std::string_view errmes) {
    dict_str_header_index* d = unit_dict(unitnr);
    if (d == nullptr) termination::error_stop(caller, errmes, termination::prog_err_id);
    return d;
}

}  // namespace

void ensure_har_file_index(std::int32_t unitnr) {
    if (index == nullptr) ha_dicts::init(index);
    const str key = unit_key(unitnr);
    // An earlier file on the same unit number may have left its headers here; they must not show
    // up as headers of the file opened now.
    if (index->haskey(key)) index->del(key);
    dict_str_header_index* d = nullptr;
    ha_dicts::init(d, m_dict_str_header_index::volume, m_dict_str_header_index::name, true);
    index->set(key, d);
    // Gives back the local reference made by init. The entry set above keeps the dictionary alive
    // from here on.
    ha_dicts::release(d);
}

void add_header_to_har_file(std::int32_t unitnr, header_index* hindex) {
    if (hindex == nullptr)
        termination::error_stop("add_header_to_HAR_file", "Problem hindex not associated", termination::prog_err_id);
    dict_str_header_index* d = unit_dict_or_stop(unitnr, "add_header_to_HAR_file", "Unit not in Index");
    // The key is trimmed because lookups drop trailing blanks before they search; a padded key
    // would not be found again.
    d->set(m_str::str_trim(hindex->header_name), hindex);
    ha_dicts::release(d);
}

void get_header_index(std::int32_t unitnr, std::string_view header, header_index*& hindex, bool should_generate) {
    dict_str_header_index* d = unit_dict_or_stop(unitnr, "get_header_index", "Unit not in Index");
    const str key(vt::trim_right(header));
    // Whatever the caller's pointer held before is let go first, so that the null test after the
    // lookup speaks of this header only.
    header_index_types::header_index_release(hindex);
    d->get(key, hindex);
    if (hindex == nullptr) {
        if (!should_generate) {
            ha_dicts::release(d);
            termination::error_stop("get_header_index", "Header " + key.chars() + " not on file",
                                    termination::user_err_id);
            return;
        }
        header_index_types::header_index_init(hindex);
        // A name of up to four characters is its own short name. A longer one gets a code made
        // from the number of entries before this one is added, so the eighth header passes 7. The
        // dictionary key stays the full name in both cases.
        hindex->header_name = key.length() <= 4 ? key : str(ha_records::long_name_code(d->size()));
        d->set(key, hindex);
    }
    ha_dicts::release(d);
}

bool file_has_header(std::int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader) {
    dict_str_header_index* d = unit_dict_or_stop(unitnr, "file_has_header", "Unit not in Index");
    header_index* h = nullptr;
    d->get(str(vt::trim_right(header)), h);
    // The dictionary can go now, since h carries its own counted reference until the end of the
    // method.
    ha_dicts::release(d);
    bool found = h != nullptr;
    if (found && subheader) found = h->hinfo_dict->haskey(str(vt::trim_right(*subheader)));
    header_index_types::header_index_release(h);
    return found;
}

void get_headers_on_file(std::int32_t unitnr, vt::array1<str>& headers) {
    dict_str_header_index* d = unit_dict_or_stop(unitnr, "get_headers_on_file", "File not in index");
    headers = d->keys();
    ha_dicts::release(d);
}

void get_subheader_info(std::int32_t unitnr, std::string_view header, header_info*& hinfo,
                        std::optional<std::string_view> subheader) {
    header_index* h = nullptr;
    get_header_index(unitnr, header, h, false);
    const header_records::release_at_end<header_index> held_h(h);
    header_info_types::header_info_release(hinfo);
    // hinfo receives its own counted reference and so outlives the header record, which is
    // released right after.
    h->hinfo_dict->get(str(vt::trim_right(subheader.value_or("DATA"))), hinfo);
    header_index_types::header_index_release(h);
    if (hinfo == nullptr)
        termination::error_stop("get_subheader_info", "Subheader does not exist", termination::prog_err_id);
}

void remove_har_file_index(std::int32_t unitnr) {
    if (index == nullptr) return;
    const str key = unit_key(unitnr);
    if (index->haskey(key)) index->del(key);
    // Freeing the empty index brings back the state in which no unit is indexed;
    // ensure_har_file_index builds a new one when needed.
    if (index->size() == 0) ha_dicts::release(index);
}

namespace {

struct closed_file {
    vtio::FileStamp stamp;
    std::vector<header_extent> extents;
};
// Files closed last, newest at the back; a few are enough for a file closed and opened again.
std::deque<closed_file>& closed_files() {
    // A local static is built on the first call, so its use does not depend on the order in which
    // source files are initialised.
    static std::deque<closed_file> files;
    return files;
}
constexpr std::size_t closed_files_kept = 16;

void forget_closed_file(const vtio::FileStamp& stamp) {
    // Only device and inode are compared, not the whole stamp. An entry for the same file with an
    // outdated stamp goes too, which leaves at most one entry per file.
    std::erase_if(closed_files(), [&](const closed_file& f) { return f.stamp.dev == stamp.dev && f.stamp.ino == stamp.ino; });
}

}  // namespace

std::vector<header_extent> header_extents(std::int32_t unitnr, bool walked_only) {
    std::vector<header_extent> out;
    dict_str_header_index* d = unit_dict(unitnr);
    if (d == nullptr) return out;
    d->for_each_in_order([&](const auto* e) {
        const header_index* h = e->val;
        // Left out are entries without a usable extent: positions count from 1, and the end must
        // lie behind the start. A header with pos 1 and end_pos 101 stays, one with end_pos still
        // 0 does not.
        if (h == nullptr || h->pos < 1 || h->end_pos <= h->pos || (walked_only && !h->extent_walked)) return;
        out.push_back(header_extent{h->pos, h->end_pos, h->max_rec_len, 0});
    });
    ha_dicts::release(d);
    // Dictionary order need not be file order: headers at 501, 1 and 201 come out as 1, 201, 501.
    std::sort(out.begin(), out.end(), [](const header_extent& a, const header_extent& b) { return a.pos < b.pos; });
    return out;
}

void remember_closed_file(const vtio::FileStamp& stamp, std::vector<header_extent> extents) {
    // Runs before the test for empty extents, so closing a file with nothing to keep still drops
    // its older entry. It also makes room first, so renewing a file's entry does not push out
    // another file.
    forget_closed_file(stamp);
    if (extents.empty()) return;
    std::deque<closed_file>& files = closed_files();
    // With 16 files held, the next one drops the front entry, which is the oldest.
    if (files.size() >= closed_files_kept) files.pop_front();
    files.push_back(closed_file{stamp, std::move(extents)});
}

std::vector<header_extent> take_closed_file(std::int32_t unitnr) {
    vtio::FileStamp now;
    if (!vtio::file_stamp(unitnr, now)) return {};
    std::deque<closed_file>& files = closed_files();
    std::vector<header_extent> out;
    for (closed_file& f : files)
        if (f.stamp == now) out = std::move(f.extents);
    // The entry goes whether or not its stamp matched: extents just moved out are spent, and those
    // under an outdated stamp no longer describe the file.
    forget_closed_file(now);
    return out;
}

}  // namespace har_files
