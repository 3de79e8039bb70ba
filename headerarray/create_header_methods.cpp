// Registration of headers: sub-headers, version rules, set sharing, rebuilding from a file.
#include "headerarray/create_header_methods.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "headerarray/ha_record_checks.hpp"
#include "headerarray/ha_records.hpp"
#include "headerarray/har_data_read.hpp"
#include "headerarray/har_data_write.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/vtbas2.hpp"
#include "platform/record_io.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_fixed_names.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace create_header_methods {

namespace {

using header_info_types::header_info;
using vt_list_str::list_str_append;
using vt_list_str::list_str_get;
using vt_list_str::list_str_size;

// Outside 'a' mode name_subheader cuts long names to 70 and symbol names to 12 characters. The set
// name limit cuts nothing: a longer set or element name is kept whole and raises the header to
// version 3 instead.
constexpr std::size_t long_name_limit = 70;
constexpr std::size_t sym_name_limit = 12;
constexpr std::size_t set_name_limit = 12;

// When this holds, set_header_data_obj marks the header version 3 whatever its data, and
// name_subheader keeps names whole instead of cutting them.
bool always_v3() { return vtbas1_variables::writehav3char == 'a'; }

// The exit after error_stop means control does not come back to the caller, so code behind a
// failed check may rely on it, for instance by using a pointer just tested for null.
void stop(std::string_view caller, std::string_view errmes) {
    termination::error_stop(caller, errmes, termination::prog_err_id);
    std::exit(termination::exit_internal);
}

// Marks the header version 3 for a reason the writer must keep.
void need_v3(header_index* h) {
    h->headerversion = 3;
    // This mark is what sets need_v3 apart from the shape test in set_header_data_obj, which
    // raises the version number but leaves v3_content alone.
    h->v3_content = true;
}

// Owned strings with role and shape attached to hinfo (kind c on file, str values in memory).
void attach_strings(header_info* hinfo, std::string_view role, std::vector<str> strings,
                    std::vector<std::int32_t> shape) {
    // The strings move to the heap because the view below keeps a bare pointer to them. The same
    // shared pointer goes into a.storage, so the view stays valid after this function returns; the
    // vector must not be resized from here on.
    auto store = std::make_shared<std::vector<str>>(std::move(strings));
    header_info_types::set_header_info(hinfo, "c", role);
    data_container_types::data_args a;
    a.strdat = ha_view<str>(store->data(), static_cast<std::int64_t>(store->size()));
    a.should_release = true;
    a.storage = store;
    a.data_dim = std::move(shape);
    header_info_types::set_header_data(hinfo, true, a);
}

// The names of one set at the width of the longest, blank-padded: a set of a million elements
// is one block of characters, not a million strings. chars owns (or shares) the block, in which
// the names lie stride (>= width) apart, blanks beyond width; the names are only read.
struct packed_names {
    std::shared_ptr<const char> chars;
    std::int32_t width = 0;
    std::int32_t stride = 0;
    std::int64_t count = 0;
    // With stride 12 and width 5, name 3 starts at offset 24 and only 5 characters from there are
    // looked at. k is not checked against count.
    std::string_view name(std::int64_t k) const {  // from 1, without trailing blanks
        return vt::trim_right(std::string_view(chars.get() + (k - 1) * stride, static_cast<std::size_t>(width)));
    }
};

// The caller's names (a.names read, when given), their count of characters (not read) and the
// buffer that holds them.
std::string_view elements_of(const setel_args& a) {
    if (a.names == nullptr) return a.elements;
    // A names object without a value gives an empty view rather than a stop; element_chars still
    // reports the count of characters for it.
    if (!a.names->has_value()) return {};
    const std::vector<char>& v = **a.names;
    return {v.data(), v.size()};
}
std::size_t element_chars(const setel_args& a) { return a.names != nullptr ? a.names->size() : a.elements.size(); }
std::shared_ptr<const std::vector<char>> elements_owner_of(const setel_args& a) {
    return a.names != nullptr ? a.names->share() : a.elements_owner;
}

// What the writer of the caller's buffer noted of names first .. first + count - 1 of len
// characters each, when a note fits these names in that buffer and its longest lies within len
// (so that nothing is cut or padded beyond a name's field); else null.
const vtbas2::longest_of_names* noted_names(const setel_args& a, std::int32_t len, std::int64_t first,
                                            std::int64_t count) {
    std::span<const vtbas2::longest_of_names> notes = a.longest_noted;
    if (a.names != nullptr) {
        notes = a.names->longest_noted();  // its own notes: they go with its buffer
    } else {
        const std::vector<char>* owner = a.elements_owner.get();
        // Notes number the names from the start of the buffer, so they fit a view only when it
        // starts where the owner's data starts.
        if (owner == nullptr || owner->data() != a.elements.data()) return nullptr;
    }
    // The range and the field width must match exactly: a note for names 1 to 100 does not serve a
    // request for names 1 to 50, whose longest may be shorter. The result points into the notes
    // and lives no longer than they do.
    for (const vtbas2::longest_of_names& l : notes)
        if (l.first == first && l.count == count && l.width == len && l.longest >= 0 && l.longest <= len) return &l;
    return nullptr;
}

// Names first .. first + count - 1 (count >= 0, within a.elements) of len characters each, at
// the width of their longest: the block the writer of the caller's buffer noted they also lie in
// (as wide as the old layout's set records, those go out from it without a copy), else the
// caller's buffer itself when they already have that width and the caller shares it, else one
// block of exactly that size, each byte written once.
packed_names pack_set_names(const setel_args& a, std::int32_t len, std::int64_t first, std::int64_t count) {
    packed_names els;
    els.count = std::max<std::int64_t>(count, 0);
    const auto ulen = static_cast<std::size_t>(len);
    const vtbas2::longest_of_names* note = noted_names(a, len, first, els.count);
    // A longest of 0 is left to the code below, since all-blank names need no block, and the
    // source must be at least as wide as the longest name or name() would run into the next one.
    // Returning here also comes before elements_of, so the caller's characters are not touched.
    if (note != nullptr && note->source && els.count > 0 && note->longest > 0 && note->source_width >= note->longest) {
        els.width = note->longest;
        els.chars = note->source;
        els.stride = note->source_width;
        return els;
    }
    const std::string_view elements = elements_of(a);
    // With first 3 and len 12 the names start at offset 24. For an empty range the pointer stays
    // at the start, so first has no effect.
    const char* from = elements.data() + (els.count > 0 ? (first - 1) * len : 0);
    els.width = note != nullptr ? note->longest
                                : static_cast<std::int32_t>(vt::longest_name(from, els.count, ulen));
    els.stride = els.width;
    const auto bytes = static_cast<std::size_t>(els.count * els.width);
    const std::shared_ptr<const std::vector<char>> owned = elements_owner_of(a);
    const std::vector<char>* owner = owned.get();
    // std::less_equal gives a total order over pointers; the built-in comparison promises no
    // meaningful result for pointers into different arrays, and the view need not lie in the
    // owner's buffer.
    const std::less_equal<const char*> le;
    if (els.width == len && els.count > 0 && owner != nullptr && le(owner->data(), from) &&
        le(from + bytes, owner->data() + owner->size())) {
        // This form of shared_ptr shares ownership of the whole vector but points at the first
        // name wanted, so the caller's buffer stays alive as long as the sub-header uses it.
        els.chars = std::shared_ptr<const char>(owned, from);
        return els;
    }
    // The block is not initialised because cut_names fills it. At least one byte is asked for, so
    // that names of width 0 still get a real pointer. As an example, 1000 names in fields of 12
    // whose longest is 5 take 5000 bytes instead of 12000.
    const std::shared_ptr<char[]> block = std::make_shared_for_overwrite<char[]>(std::max<std::size_t>(bytes, 1));
    vtbas2::cut_names(block.get(), from, els.count, static_cast<std::size_t>(els.width), ulen);
    els.chars = std::shared_ptr<const char>(block, block.get());
    return els;
}

// The strings of a sub-header that holds str values (empty when it holds none).
std::vector<str> strings_of(const header_info* h) {
    // Only str values are copied out; fixed-length strings give an empty result here, so
    // sub-headers of element names go through names_held and name_held instead.
    std::vector<str> out;
    const auto& d = h->in_data;
    if (d.thisdata != 's') return out;
    for (std::int64_t k = 1; k <= d.str_dat.size; ++k) out.push_back(d.str_dat(k));
    return out;
}

// How many names a sub-header of names holds (str values or fixed-length strings), and name k
// (from 1) without trailing blanks.
std::int64_t names_held(const header_info* h) {
    const auto& d = h->in_data;
    if (d.thisdata == 's') return d.str_dat.size;
    if (d.thisdata == 'c') return data_container_types::fixed_count(d);
    return 0;
}
// Any kind other than str is read as fixed-length strings, so k must lie within 1 ..
// names_held(h), which is 0 for the other kinds.
std::string_view name_held(const header_info* h, std::int64_t k) {
    const auto& d = h->in_data;
    if (d.thisdata == 's') return vt::trim_right(d.str_dat(k).chars());
    return vt::trim_right(data_container_types::fixed_at(d, k));
}

// Callers test the result for null and hand it back with header_info_release when done.
header_info* subheader(const header_index* h, const str& name) {
    header_info* s = nullptr;
    h->hinfo_dict->get(name, s);
    return s;
}

// A new generic sub-header holding strings.
str new_string_subheader(header_index* h, std::string_view role, std::vector<str> strings,
                         std::vector<std::int32_t> shape) {
    // The sub-header is registered under a generated name, and that name is the result: callers
    // store it as a link or look the sub-header up again with it.
    header_info* s = nullptr;
    const header_records::release_at_end<header_info> held_s(s);
    str name;
    header_index_types::add_generic_subheader(h, s, name);
    attach_strings(s, role, std::move(strings), std::move(shape));
    header_info_types::header_info_release(s);
    return name;
}

// The pairs (set name, link) of the header's structures, up to the first "NONE" of each.
template <class F>
void walk_structures(const header_index* h, const std::vector<str>* building, F&& f) {
    // Structures are visited in the order they were registered, and f ends the walk by returning
    // true. The strings are copied out first, so the structure is already released when f runs.
    for (std::int32_t k = 1; k <= list_str_size(h->sestructs); ++k) {
        const str sname = list_str_get(h->sestructs, k);
        header_info* st = subheader(h, sname);
        std::vector<str> pairs;
        if (st != nullptr) pairs = strings_of(st);
        header_info_types::header_info_release(st);
        // The last entry of the list is the structure being registered. If its sub-header yields
        // no strings, the caller's working pairs stand in for them.
        if (pairs.empty() && building != nullptr && k == list_str_size(h->sestructs)) pairs = *building;
        if (pairs.empty() && st == nullptr) continue;
        for (std::size_t j = 0; j + 1 < pairs.size(); j += 2) {
            // Links are filled from left to right, so the first "NONE" means the rest of this
            // structure is not linked yet. With the pairs COM, link, REG, NONE only COM reaches f.
            if (m_str::equals_str_char(pairs[j + 1], "NONE")) break;
            if (f(pairs[j], pairs[j + 1])) return;
        }
    }
}

// A new sub-header of element names: fixed-length strings of the names' width (strings of str
// when every name is blank, so that the width is never 0).
str new_names_subheader(header_index* h, std::string_view role, const packed_names& names) {
    if (names.width == 0)
        return new_string_subheader(h, role, std::vector<str>(static_cast<std::size_t>(names.count)),
                                    {static_cast<std::int32_t>(names.count)});
    header_info* s = nullptr;
    const header_records::release_at_end<header_info> held_s(s);
    str name;
    header_index_types::add_generic_subheader(h, s, name);
    header_info_types::set_header_info(s, "c", role);
    data_container_types::data_args a;
    // The cast is there because the view type takes a writable pointer. The block may be the
    // caller's own buffer, so nothing may be written through this view.
    a.cdat = data_container_types::fixed_strings{const_cast<char*>(names.chars.get()), names.stride, names.count};
    a.should_release = true;
    a.storage = std::const_pointer_cast<char>(names.chars);
    // Names wider in memory than written: each is cut to its first width characters as it is
    // walked (what lies beyond them is blank).
    indexing_types::indexer* ix = nullptr;
    const header_records::release_at_end<indexing_types::indexer> held_ix(ix);
    if (names.stride != names.width) {
        // For 1000 names of width 5 lying 12 apart, the extents are 12 by 1000, the start is 1, 1
        // and the part walked is 5 by 1000.
        const std::int64_t ext[] = {names.stride, names.count}, ones[] = {1, 1}, todo[] = {names.width, names.count};
        indexing_types::indexer_init(ix, ext, ones, todo);
        a.index = ix;
        a.c_blank_tail = true;
    } else {
        // When the names lie back to back no indexer is needed, and the string length and the
        // count are given directly.
        a.c_len = names.width;
        a.data_dim = std::vector<std::int32_t>{static_cast<std::int32_t>(names.count)};
    }
    header_info_types::set_header_data(s, true, a);
    header_info_types::header_info_release(s);
    return name;
}

// Finds the sub-header that already describes this set in the header, or makes one. The structure
// being built takes part in the search, so a set used for two dimensions of one array gets a
// single sub-header. The first usable link wins.
str generate_set_match(header_index* h, const std::vector<str>& building, const str& set, std::string_view role,
                       const packed_names* elements) {
    str result;
    bool found = false;
    walk_structures(h, &building, [&](const str& s, const str& link) {
        if (!m_str::equals(s, set)) return false;
        header_info* sub = subheader(h, link);
        const header_records::release_at_end<header_info> held_sub(sub);
        if (sub == nullptr) return false;
        // A link of this role describes one element of the set and not the set as a whole, so the
        // search goes on.
        if (m_str::equals_str_char(sub->role, "ElementInd")) {
            header_info_types::header_info_release(sub);
            return false;
        }
        // A differing role is only reported: the link found is still used. A set first registered
        // with its elements and now given as 'u' therefore keeps its ElementSet sub-header.
        if (!m_str::equals_str_char(sub->role, role)) {
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str(" Set '" + set.chars() +
                                       "' on File was defined multiple times but elements status is inconsistent"));
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str(" Program will continue but you might want to investigate Header '" +
                                       h->header_name.chars() + "'."));
        }
        if (role == "ElementSet" && elements != nullptr) {
            // Names beyond those held (an integer set holds none) are not compared.
            const std::int64_t held = names_held(sub);
            for (std::int64_t i = 1; i <= elements->count && i <= held; ++i)
                if (!vt::equal_nocase(elements->name(i), name_held(sub, i)))
                    stop("generate_set_match", "Elements in set do not match");
        }
        header_info_types::header_info_release(sub);
        result = link;
        found = true;
        return true;
    });
    if (found) return result;
    if (role == "ElementSet" && elements != nullptr) return new_names_subheader(h, role, *elements);
    // An integer set: no values, one dimension of size 0.
    header_info* s = nullptr;
    const header_records::release_at_end<header_info> held_s(s);
    str name;
    header_index_types::add_generic_subheader(h, s, name);
    header_info_types::set_header_info(s, "v", "IntegerSet");
    data_container_types::data_args a;
    a.data_dim = std::vector<std::int32_t>{0};
    header_info_types::set_header_data(s, true, a);
    header_info_types::header_info_release(s);
    return name;
}

// Registers one element of a set as two new sub-headers: ElementInd with the element's name and
// ElAddress with its number. The walk before that is only a check; its callback returns false
// throughout, so a link to an integer set is found wherever it stands. Unlike whole sets, an
// earlier pair is not looked up for reuse.
str generate_element_match(header_index* h, const std::vector<str>& building, const str& set, const str& element,
                           std::int32_t address) {
    walk_structures(h, &building, [&](const str& s, const str& link) {
        if (!m_str::equals(s, set)) return false;
        header_info* sub = subheader(h, link);
        const header_records::release_at_end<header_info> held_sub(sub);
        if (sub != nullptr && m_str::equals_str_char(sub->role, "IntegerSet"))
            stop("generate_set_match", "Can not have element of IntegerSet");
        header_info_types::header_info_release(sub);
        return false;
    });
    header_info* ad = nullptr;
    const header_records::release_at_end<header_info> held_ad(ad);
    str adname;
    header_index_types::add_generic_subheader(h, ad, adname);
    header_info_types::set_header_info(ad, "i", "ElAddress");
    auto store = std::make_shared<std::vector<std::int32_t>>(1, address);
    data_container_types::data_args a;
    a.idat = ha_view<std::int32_t>(store->data(), 1);
    a.should_release = true;
    a.storage = store;
    a.data_dim = std::vector<std::int32_t>{1};
    header_info_types::set_header_data(ad, true, a);
    header_info_types::header_info_release(ad);
    const str ind = new_string_subheader(h, "ElementInd", {element}, {1});
    header_info* indh = subheader(h, ind);
    const header_records::release_at_end<header_info> held_indh(indh);
    // The friends list is what ties the name to its number: only the ElementInd name is returned,
    // and the ElAddress sub-header is reached through it.
    list_str_append(indh->friends_list, adname);
    header_info_types::header_info_release(indh);
    return ind;
}

header_index* find_header(std::int32_t unitnr, std::string_view header) {
    header_index* h = nullptr;
    har_files::get_header_index(unitnr, header, h, false);
    return h;
}

}  // namespace

// Defines the data of a header: the header gets its HNAM sub-header if it has none yet, then the
// values go in under DATA. That can be done once per header; register_header_data_obj attaches
// values to a sub-header that already exists.
void set_header_data_obj(std::int32_t unitnr, std::string_view header, char data_type,
                         const data_container_types::data_args& data, std::optional<std::string_view> role) {
    har_data_write::check_dimensions(header, data.index);
    header_index* h = nullptr;
    har_files::get_header_index(unitnr, header, h, true);
    const header_records::release_at_end<header_index> held_h(h);
    // These kinds hold double, bool and 64-bit integer values. They count as version 3 content, so
    // the version is marked through need_v3.
    if (always_v3() || data_type == 'd' || data_type == 'l' || data_type == 'q') need_v3(h);
    if (!h->hinfo_dict->haskey(str("HNAM"))) {
        header_info* hn = nullptr;
        const header_records::release_at_end<header_info> held_hn(hn);
        header_info_types::header_info_init(hn);
        const std::string full(vt::trim_right(header));
        attach_strings(hn, "HeaderName", {str(full)}, {1});
        h->hinfo_dict->set(str("HNAM"), hn);
        header_info_types::header_info_release(hn);
        // A name of four characters such as "ABCD" leaves the version as it is, while "ABCDE"
        // raises it.
        if (full.size() > 4) need_v3(h);
    }
    if (h->hinfo_dict->haskey(str("DATA"))) {
        const std::string name(vt::trim_right(header));
        // The header is released by hand because stop ends in std::exit, which does not run the
        // destructors of local objects such as held_h.
        header_index_types::header_index_release(h);
        stop("set_header_data", " DATA already present at Header \"" + name + "\"");
    }
    header_info* d = nullptr;
    const header_records::release_at_end<header_info> held_d(d);
    header_info_types::set_header_info(d, std::string_view(&data_type, 1), role.value_or("DATA"));
    data_container_types::data_args a = data;
    // The values stay the caller's, in contrast to the strings attached above, which come with
    // shared storage and should_release set.
    a.should_release = false;
    header_info_types::set_header_data(d, true, a);
    const std::size_t n = d->in_data.data_dim->size();
    const char k = d->in_data.thisdata;
    // The shape alone can call for version 3: strings from 2 dimensions, integers from 3, reals
    // from 8. An integer array of 2 by 3 keeps the version, one of 2 by 3 by 4 raises it. The test
    // uses the kind actually attached in memory, not the data_type argument.
    if (((k == 'c' || k == 's') && n >= 2) || (k == 'i' && n >= 3) || (k == 'r' && n >= 8)) h->headerversion = 3;
    h->hinfo_dict->set(str("DATA"), d);
    header_info_types::header_info_release(d);
    header_index_types::header_index_release(h);
}

namespace {

void name_subheader(header_index* hindex, std::string_view text, std::size_t limit, std::string_view role,
                    std::string_view caller, str& subhead) {
    subhead = str("");
    if (hindex == nullptr) stop(caller, "hindex not associated");
    // A long name of 80 characters is cut to 70 and the version stays; in 'a' mode all 80 are
    // kept, trailing blanks aside, and the header is marked version 3. The length test below can
    // therefore succeed only in 'a' mode.
    std::string stored = always_v3() ? std::string(vt::trim_right(text)) : std::string(text.substr(0, std::min(text.size(), limit)));
    if (stored.size() > limit) need_v3(hindex);
    subhead = new_string_subheader(hindex, role, {str(stored)}, {1});
}

}  // namespace

void set_header_lname_via_hindex(header_index* hindex, std::string_view lname, str& subhead) {
    name_subheader(hindex, lname, long_name_limit, "LongName", "set_header_lname_via_hindex", subhead);
}

void set_header_lname_via_hname(std::int32_t unitnr, std::string_view header, std::string_view lname, str& subhead) {
    header_index* h = find_header(unitnr, header);
    const header_records::release_at_end<header_index> held_h(h);
    set_header_lname_via_hindex(h, lname, subhead);
    header_index_types::header_index_release(h);
}

void set_header_sname_via_hindex(header_index* hindex, std::string_view sname, str& subhead) {
    name_subheader(hindex, sname, sym_name_limit, "SymName", "set_header_sname_via_hindex", subhead);
}

void set_header_sname_via_hname(std::int32_t unitnr, std::string_view header, std::string_view sname, str& subhead) {
    header_index* h = find_header(unitnr, header);
    const header_records::release_at_end<header_index> held_h(h);
    set_header_sname_via_hindex(h, sname, subhead);
    header_index_types::header_index_release(h);
}

// Registers which set or element belongs to each dimension. The structure is stored first with
// every link "NONE", then the dimensions are linked one after the other, and at the end it is
// dropped again if an equal one exists. elemaddr, arraydims and elementnums are read at index i
// without a bounds check, for the statuses that need them.
void set_header_setel_info_via_hindex(header_index* hindex, const setel_args& a, str& subhead) {
    subhead = str("");
    const std::size_t n = a.setnames.size();
    // A length below 1 counts as 1, which keeps the division below valid. 65 characters in fields
    // of 12 make 5 names; the incomplete rest is ignored.
    const std::int32_t len = a.lenelements < 1 ? 1 : a.lenelements;
    const auto nnames = static_cast<std::int64_t>(element_chars(a)) / len;
    auto name_at = [&](std::int64_t k) {  // name k, from 1, trimmed
        return str(vt::trim_right(elements_of(a).substr(static_cast<std::size_t>((k - 1) * len), static_cast<std::size_t>(len))));
    };
    std::vector<str> pairs;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string s(vt::trim_right(a.setnames[i]));
        if (s.size() > set_name_limit) need_v3(hindex);
        pairs.push_back(str(s));
        pairs.push_back(str("NONE"));
    }
    const auto nargs = static_cast<std::int32_t>(n);
    subhead = new_string_subheader(hindex, "SetElStruc", pairs, {2, nargs});
    // The structure has to be in the list before the loop below, because walk_structures finds
    // links made for earlier dimensions only through this list.
    list_str_append(hindex->sestructs, subhead);
    header_info* st = subheader(hindex, subhead);
    const header_records::release_at_end<header_info> held(st);
    for (std::size_t i = 0; i < n; ++i) {
        // A dimension without a status reads as blank and ends in the "Unknown Argument status"
        // stop.
        const char status = i < a.argstatus.size() ? a.argstatus[i] : ' ';
        // This reference points into pairs, so pairs must not grow inside the loop; only its link
        // entries are assigned.
        const str& set = pairs[2 * i];
        str link;
        if (status == 'k') {
            const std::int64_t first = a.elemaddr[i], count = a.arraydims[i];
            // elemaddr 4 with 3 elements needs names 4 to 6, so nnames must be at least 6. An
            // empty range may start one past the end: with 5 names, first 6 and count 0 pass.
            if (first < 1 || first + count - 1 > nnames) stop("set_header_setel_info", "Bad Dim for elements");
            const packed_names els = pack_set_names(a, len, first, count);
            // The width is that of the longest name, so one element name over 12 characters is
            // enough to raise the version.
            if (els.width > static_cast<std::int32_t>(set_name_limit)) need_v3(hindex);
            link = generate_set_match(hindex, pairs, set, "ElementSet", &els);
        } else if (status == 'u') {
            link = generate_set_match(hindex, pairs, set, "IntegerSet", nullptr);
        } else if (status == 'e') {
            const std::int64_t at = a.elemaddr[i];
            if (at < 1 || at > nnames) stop("set_header_setel_info", "Bad Dim for elements");
            const str element = name_at(at);
            if (element.length() > static_cast<std::int32_t>(set_name_limit)) need_v3(hindex);
            link = generate_element_match(hindex, pairs, set, element, a.elementnums[i]);
        } else {
            stop("set_header_setel_info", std::string("Unknown Argument status ") + status);
        }
        pairs[2 * i + 1] = link;
        // The link goes both into pairs, which the last comparison uses, and into the stored
        // strings, which walk_structures reads for the next dimension. The view is 1-based:
        // dimension 0 fills string 2, dimension 1 string 4.
        st->in_data.str_dat(static_cast<std::int64_t>(2 * i + 2)) = link;
    }
    header_info_types::header_info_release(st);
    // An equal structure registered before is shared; the new one goes from the dictionary
    // and from the list of structures.
    for (std::int32_t k = 1; k < list_str_size(hindex->sestructs); ++k) {
        const str other = list_str_get(hindex->sestructs, k);
        header_info* o = subheader(hindex, other);
        const std::vector<str> pairs_held = o != nullptr ? strings_of(o) : std::vector<str>{};
        header_info_types::header_info_release(o);
        if (pairs_held.size() != pairs.size()) continue;
        bool same = true;
        for (std::size_t j = 0; j < pairs_held.size() && same; ++j) same = m_str::equals(pairs_held[j], pairs[j]);
        if (!same) continue;
        // Both the dictionary entry and the list entry must go: a name left in the list would
        // refer to a sub-header that no longer exists.
        hindex->hinfo_dict->del(subhead);
        vt_list_str::list_str_delete(hindex->sestructs, list_str_size(hindex->sestructs));
        subhead = other;
        break;
    }
}

void set_header_setel_info_via_hname(std::int32_t unitnr, std::string_view header, const setel_args& a,
                                     str& subhead) {
    header_index* h = find_header(unitnr, header);
    const header_records::release_at_end<header_index> held_h(h);
    set_header_setel_info_via_hindex(h, a, subhead);
    header_index_types::header_index_release(h);
}

void add_header_friend(std::int32_t unitnr, std::string_view header, const str& parent, const str& friend_name) {
    header_index* h = find_header(unitnr, header);
    const header_records::release_at_end<header_index> held_h(h);
    header_info* p = subheader(h, parent);
    const header_records::release_at_end<header_info> held_p(p);
    const std::string hn(vt::trim_right(header));
    if (p == nullptr) stop("add_header_friend", "Parent " + parent.chars() + " not in header " + hn);
    // Friends are kept by name, so both the parent and the friend must be registered in this
    // header before they are tied together.
    if (!h->hinfo_dict->haskey(friend_name))
        stop("add_header_friend", "Friend " + friend_name.chars() + " not in header " + hn);
    list_str_append(p->friends_list, friend_name);
    header_info_types::header_info_release(p);
    header_index_types::header_index_release(h);
}

// Attaches values in memory to a sub-header that is already defined, DATA unless another is named.
// A missing sub-header stops the program; none is created here.
void register_header_data_obj(std::int32_t unitnr, std::string_view header,
                              const data_container_types::data_args& data, std::optional<std::string_view> subheader_name) {
    header_index* h = find_header(unitnr, header);
    const header_records::release_at_end<header_index> held_h(h);
    const std::string name(vt::trim_right(subheader_name.value_or("DATA")));
    header_info* s = subheader(h, str(name));
    const header_records::release_at_end<header_info> held_s(s);
    if (s == nullptr) stop("register_header_data_obj", "Subheader " + name + " not in header " + std::string(vt::trim_right(header)));
    data_container_types::data_args a = data;
    a.should_release = false;
    header_info_types::set_header_data(s, false, a);
    header_info_types::header_info_release(s);
    header_index_types::header_index_release(h);
}

// Reads the values of one sub-header into memory: sizes the storage from the shape noted from the
// file, attaches it, moves the unit to the block and reads by header version. The sub-header must
// already carry its type, shape and position, as replicate_header_from_file sets them.
void store_data_from_file(std::int32_t unitnr, header_index* hindex, std::string_view subhead) {
    header_info* s = subheader(hindex, str(subhead));
    const header_records::release_at_end<header_info> held_s(s);
    if (s == nullptr) stop("store_data_from_file", "Subheader " + std::string(subhead) + " not in header");
    // Without a shape the product below stays 1, so room is made for a single value.
    std::vector<std::int32_t> shape = s->onfile_dim.value_or(std::vector<std::int32_t>{});
    // Sizes come from the file: nothing is sized from them before they are checked against the
    // bytes left after the block's start. A full block stores every value (a string takes at
    // least its 4-byte length); a sparse one may leave values out, but not more than one per
    // byte left.
    std::int64_t count = 1;
    bool over = false;
    // Once a product overflows, the short-circuit skips the remaining multiplications and over
    // stays set.
    for (std::int32_t v : shape) over = over || __builtin_mul_overflow(count, static_cast<std::int64_t>(v), &count);
    // Positions count from 1: in a file of 1000 bytes a block at 201 has 800 bytes left. A full
    // block then holds at most 200 values of 4 bytes or 100 of 8, and a sparse one at most 864. A
    // start beyond the end of the file gives 0 left.
    const std::int64_t left = std::max<std::int64_t>(vtio::file_size(unitnr) - std::max<std::int64_t>(s->data_pos, 1) + 1, 0);
    std::int64_t width = 4;
    if (s->data_type == 'd' || s->data_type == 'q') width = 8;
    const std::int64_t limit = s->issparse ? left + 64 : left / width;
    const bool holds_values = std::string_view("cdiqrl").find(s->data_type) != std::string_view::npos;
    if (holds_values && (over || count > limit))
        read_write_error_handler::report_record_fault("store_data_from_file", 1, "E-Sub-header larger than its file");
    data_container_types::data_args a;
    a.should_release = true;
    a.data_dim = shape;
    // The tag only carries the element type. The vector starts with zeros or empty strings, so
    // values that a sparse block leaves out already have a defined content.
    auto alloc = [&](auto tag, auto& slot) {
        using T = decltype(tag);
        auto store = std::make_shared<std::vector<T>>(static_cast<std::size_t>(count));
        slot = ha_view<T>(store->data(), count);
        a.storage = store;
    };
    bool attach = true;
    switch (s->data_type) {
    case 'c': alloc(str{}, a.strdat.emplace()); break;
    case 'd': alloc(double{}, a.ddat.emplace()); break;
    case 'i': alloc(std::int32_t{}, a.idat.emplace()); break;
    case 'q': alloc(std::int64_t{}, a.qdat.emplace()); break;
    case 'r': alloc(float{}, a.rdat.emplace()); break;
    case 'l': {
        // A plain bool array is used because std::vector<bool> packs its elements and has no bool
        // pointer to give to the view. The empty parentheses set every element to false.
        auto store = std::shared_ptr<bool[]>(new bool[static_cast<std::size_t>(count)]());
        a.ldat = ha_view<bool>(store.get(), count);
        a.storage = store;
        break;
    }
    // Other types, such as the 'v' of an integer set, get no storage and skip the size check
    // above; the block is still handed to the reader below.
    default: attach = false; break;
    }
    if (attach) {
        header_info_types::set_header_data(s, false, a);
        if (s->data_type == 'c') s->in_data.c_len = s->onfile_clen;
    }
    if (s->data_pos > 0) {
        std::string msg;
        // A read of no bytes at a given position serves to place the unit at the start of the
        // block. With data_pos 0 the reader starts wherever the unit stands.
        vtio::stream_read(unitnr, s->data_pos, nullptr, 0, msg);
    }
    // Only version 1 depends on the header's record length; every other version takes the second
    // reader.
    if (hindex->headerversion == 1) har_data_read::read_data_v1(unitnr, *s, hindex->max_rec_len);
    else har_data_read::read_data_v3(unitnr, *s);
    // The name read from the file replaces the one the header index held until now.
    if (m_str::equals_str_char(str(subhead), "HNAM") && s->in_data.thisdata == 's' && s->in_data.str_dat.size >= 1)
        hindex->header_name = s->in_data.str_dat(1);
    header_info_types::header_info_release(s);
}

// Rebuilds one sub-header's description without reading its values. The unit must stand at the
// meta record, with the friends record right behind it; store_data_from_file fetches the values
// later.
void replicate_header_from_file(std::int32_t unitnr, header_index* hindex, std::string_view subhead,
                                std::int64_t ipos) {
    ha_records::subheader_meta_record meta;
    ha_records::read_subheader_meta_record(unitnr, meta, "replicate_header_from_file", 67);
    std::vector<std::string> friends;
    ha_records::read_friends_record(unitnr, friends, "replicate_header_from_file", 74);
    header_info* s = nullptr;
    const header_records::release_at_end<header_info> held_s(s);
    header_info_types::header_info_init(s);
    s->issparse = meta.storage == "SPSE";
    s->onfile_clen = meta.clen;
    s->onfile_dim = meta.dims;
    s->data_type = meta.kind;
    s->transfer_type = meta.transfer;
    s->role = str(vt::trim_right(meta.role));
    s->pos = ipos;
    s->onfile_dtype = "03";
    for (const std::string& f : friends) list_str_append(s->friends_list, str(f));
    // Taken right after the friends record, where the value block begins, so nothing may move the
    // unit between that read and this line. ipos, by contrast, is the position the caller gave for
    // the sub-header.
    s->data_pos = vtio::stream_position(unitnr);
    hindex->hinfo_dict->set(str(subhead), s);
    header_info_types::header_info_release(s);
}

}  // namespace create_header_methods
