// Header facts for the typed reads.
#include "headerarray/vt_header_interface.hpp"

#include <algorithm>

#include "headerarray/create_header_methods.hpp"
#include "headerarray/ha_set_element_records.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_records.hpp"
#include "runtime/termination.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_lists.hpp"
#include "runtime/vt_text.hpp"

namespace vt_header_interface {

namespace {

using har_files::header_index;
using har_files::header_info;

[[noreturn]] void stop(std::string_view caller, std::string_view text) {
    termination::error_stop(caller, text, termination::prog_err_id);
    // Keeps the noreturn promise even if error_stop came back, so code after a failed null check
    // can rely on the pointer.
    std::abort();
}

// The sub-header called name (a counted reference), or null.
header_info* sub_named(header_index* h, const str& name) {
    header_info* s = nullptr;
    header_index_types::get_subheader(h, name.chars(), s);
    return s;
}

// Handles both ways text can be held, separate strings ('s') and fixed-width pieces ('c'), and
// gives them without trailing blanks. Data of another kind, or fixed text of width zero, gives an
// empty vector, so callers test for empty before taking front(). The pointer s itself must not be
// null.
std::vector<std::string> strings_in(const header_info* s) {
    std::vector<std::string> out;
    const auto& d = s->in_data;
    if (d.thisdata == 's')
        for (std::int64_t k = 1; k <= d.str_dat.size; ++k) out.emplace_back(vt::trim_right(d.str_dat(k).chars()));
    // Fixed-length strings: the names of a set as they are written.
    if (d.thisdata == 'c' && d.c_len > 0)
        for (std::int64_t k = 1; k <= data_container_types::fixed_count(d); ++k)
            out.emplace_back(vt::trim_right(data_container_types::fixed_at(d, k)));
    return out;
}

// Set and element information from a structure sub-header of 2 x n strings: set name and the
// sub-header that describes the argument. Each argument is compiled from its own pair.
void compile_se_info(header_index* h, const header_info* structure, har_meta_type& m) {
    // The 2 x n table arrives flat, column after column: entry 2i is the set name of argument i
    // and entry 2i + 1 names its sub-header. Four strings give n = 2, and argument 1 uses entries
    // 2 and 3.
    const std::vector<std::string> pairs = strings_in(structure);
    const std::size_t n = pairs.size() / 2;
    m.has_setel = true;
    m.setnames.assign(n, "");
    // These defaults stay for an argument whose sub-header is absent or has a role not handled
    // below: blank status, position 0 and start 0. Since real starts count from 1, 0 means that no
    // names were stored.
    m.argstatus.assign(n, ' ');
    m.argpos.assign(n, 0);
    m.startinstel.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        m.setnames[i] = pairs[2 * i];
        m.maxsetlen = std::max<std::int32_t>(m.maxsetlen, static_cast<std::int32_t>(m.setnames[i].size()));
        header_info* arg = sub_named(h, str(pairs[2 * i + 1]));
        const header_records::release_at_end<header_info_types::header_info> held_arg(arg);
        if (arg == nullptr) continue;
        const std::string role(vt::trim_right(arg->role.chars()));
        const std::vector<std::string> names = strings_in(arg);
        if (role == "ElementSet") {
            m.argstatus[i] = 'k';
            // Must be taken before the names are appended. The start is the 1-based place of the
            // first one in stel, which all arguments share: with 3 names already there, a set of 2
            // starts at 4 and fills places 4 and 5.
            m.startinstel[i] = static_cast<std::int32_t>(m.stel.size()) + 1;
            // m.dims must be filled before this function runs. The test on i comes first so that a
            // structure with more arguments than dimensions stops here instead of reading past the
            // end of dims.
            if (i >= m.dims.size() || static_cast<std::int64_t>(names.size()) != m.dims[i])
                stop("compile_SE_info", "Dim does not match set size");
            for (const std::string& e : names) {
                m.stel.push_back(e);
                m.maxellen = std::max<std::int32_t>(m.maxellen, static_cast<std::int32_t>(e.size()));
            }
        } else if (role == "IntegerSet") {
            // No names are stored for this role, so startinstel stays 0 and stel does not grow.
            m.argstatus[i] = 'u';
        } else if (role == "ElementInd") {
            m.argstatus[i] = 'e';
            m.startinstel[i] = static_cast<std::int32_t>(m.stel.size()) + 1;
            // An argument fixed at one element spans a single position, so its dimension has to be
            // exactly 1.
            if (i >= m.dims.size() || m.dims[i] != 1) stop("compile_SE_info", "Element Index with dim /= 1");
            // One entry goes into stel even when the sub-header holds no string.
            // translate_header_info reads stel at this start for every 'e' argument and needs an
            // entry to be there.
            const std::string e = names.empty() ? std::string() : names.front();
            m.stel.push_back(e);
            m.maxellen = std::max<std::int32_t>(m.maxellen, static_cast<std::int32_t>(e.size()));
            header_info* ad = nullptr;
            const header_records::release_at_end<header_info_types::header_info> held_ad(ad);
            str adname;
            header_index_types::get_header_friend_by_role(h, arg->friends_list, "ElAddress", ad, adname);
            // The element's position in its set comes from an integer friend of the argument's
            // sub-header. It must exist and hold at least one value before i_dat(1) is read.
            if (ad == nullptr || ad->in_data.thisdata != 'i' || ad->in_data.i_dat.size < 1)
                stop("compile_SE_info", "Element without address");
            m.argpos[i] = ad->in_data.i_dat(1);
            header_info_types::header_info_release(ad);
        }
        header_info_types::header_info_release(arg);
    }
}

}  // namespace

void compile_har_meta_data(std::int32_t unitnr, std::string_view header, std::string_view subheader,
                           har_meta_type& m) {
    header_index* h = nullptr;
    har_files::get_header_index(unitnr, header, h, false);
    const header_records::release_at_end<header_index_types::header_index> held_h(h);
    header_info* s = sub_named(h, str(std::string(subheader)));
    const header_records::release_at_end<header_info_types::header_info> held_s(s);
    // This stop comes before m is touched, so a missing sub-header leaves the caller's old
    // contents as they were.
    if (s == nullptr) stop("compile_meta", "Subheader does not exist");
    // Starting from a fresh object matters: stel is appended to and the maximum lengths only grow,
    // so values from an earlier header would otherwise carry over.
    m = har_meta_type{};
    m.headerversion = h->headerversion;
    m.headername = std::string(header);
    m.data_type = s->data_type;
    m.dtype = s->onfile_dtype;
    m.storage = s->onfile_storage;
    // Dimensions are stored before the friends are visited, because compile_se_info checks set
    // sizes against them. A sub-header without dimensions leaves m.dims empty.
    for (std::int32_t d : s->onfile_dim.value_or(std::vector<std::int32_t>{})) m.dims.push_back(d);
    m.max_str_len_data = s->onfile_clen;
    for (std::int32_t k = 1; k <= vt_list_str::list_str_size(s->friends_list); ++k) {
        header_info* f = sub_named(h, vt_list_str::list_str_get(s->friends_list, k));
        const header_records::release_at_end<header_info_types::header_info> held_f(f);
        if (f == nullptr) continue;
        // Friends are told apart by role, not by sub-header name, and other roles are passed over.
        // If a role occurs twice, the later friend's long name or symbol name replaces the earlier
        // one.
        const std::string role(vt::trim_right(f->role.chars()));
        const std::vector<std::string> strings = strings_in(f);
        if (role == "LongName") m.longname = strings.empty() ? "" : strings.front();
        else if (role == "SymName") m.symname = strings.empty() ? "" : strings.front();
        else if (role == "SetElStruc") compile_se_info(h, f, m);
        header_info_types::header_info_release(f);
    }
    header_info_types::header_info_release(s);
    header_index_types::header_index_release(h);
}

void meta_to_basic(const har_meta_type& m, vtbas2::tphabasicinfo& b) {
    b = vtbas2::tphabasicinfo{};
    b.header = vt::pad(m.headername, vtbas2::ha_name_width);
    // Version 1 keeps the type code found on file. Other versions build two characters, the data
    // type and then 'e' with set information or 'l' without, so type 'r' with sets gives "re". The
    // braces are needed: in parentheses the first character would be taken as a repeat count.
    b.datatype = m.headerversion == 1 ? m.dtype : std::string{m.data_type, m.has_setel ? 'e' : 'l'};
    b.stmeth = m.storage;
    b.numdims = static_cast<std::int32_t>(m.has_setel ? m.setnames.size() : m.dims.size());
    // Unused dimensions are set to 1 so that the product below can run over the whole array:
    // dimensions 3 and 4 give 3 * 4 * 1 * ... = 12. No dimensions give 1, and a zero dimension
    // gives 0.
    b.sizearrayi8.fill(1);
    for (std::size_t i = 0; i < std::min<std::size_t>(m.dims.size(), vtbas2::max_ha_args); ++i)
        b.sizearrayi8[i] = m.dims[i];
    b.totalarraysizei8 = 1;
    for (std::int64_t d : b.sizearrayi8) b.totalarraysizei8 *= d;
    b.longname = m.longname;
    b.stringlength = m.max_str_len_data;
    b.haversioninteger = m.headerversion;
    b.knownumsetandelt = m.has_setel;
    b.maxlenseteltname = m.maxellen;
    b.numseteltherei8 = static_cast<std::int64_t>(m.stel.size());
}

void destroy_meta(har_meta_type& m) { m = har_meta_type{}; }

void translate_header_info(std::int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader,
                           vtbas2::tphabasicinfo* basicinfo, vtbas2::tphasetandeltinfo* setelinfo) {
    // Everything is compiled once into m, and each result is then filled from it. Either pointer
    // may be null when the caller does not want that part; without a sub-header name, DATA is
    // used.
    har_meta_type m;
    compile_har_meta_data(unitnr, header, subheader.value_or("DATA"), m);
    if (basicinfo != nullptr) meta_to_basic(m, *basicinfo);
    if (setelinfo != nullptr) {
        vtbas2::tphasetandeltinfo& se = *setelinfo;
        std::string errmes;
        // Puts the structure in its starting state first, because only the facts found in m are
        // set below. Without set information, the argument fields keep these initial values.
        vtbas1_procedures::inithasetandeltinfo(se, errmes);
        if (!m.symname.empty()) se.csname = m.symname;
        if (m.has_setel) {
            const std::size_t n = std::min<std::size_t>(m.setnames.size(), vtbas2::max_ha_args);
            se.coeffdimknown = se.setinfoknown = true;
            se.coeffdim = static_cast<std::int32_t>(n);
            se.numargwhichareelements = 0;
            se.numsetargwitheltshere = 0;
            for (std::size_t i = 0; i < n; ++i) {
                se.setnames[i] = m.setnames[i];
                se.argstatus[i] = m.argstatus[i];
                // Still a 1-based start in the list of names, or 0 when the argument stored none.
                se.argelad[i] = m.startinstel[i];
                se.argelno[i] = m.argpos[i];
                if (m.argstatus[i] == 'k') ++se.numsetargwitheltshere;
                // An element argument is shown by its element's name.
                if (m.argstatus[i] == 'e') {
                    ++se.numargwhichareelements;
                    // The stored start counts from 1 and the vector from 0, so start 4 reads
                    // stel[3].
                    se.argeltnames[i] = m.stel[static_cast<std::size_t>(m.startinstel[i] - 1)];
                }
            }
        }
        se.numstringsinstel = static_cast<std::int64_t>(m.stel.size());
        se.lenstringsinstel = m.maxellen;
        // The names become one block of characters with equal slots as wide as the longest name.
        // Three names with a longest of 5 need 15 characters, and the third begins at offset 10.
        // With no names the block is empty.
        se.totalsizestel = se.numstringsinstel * se.lenstringsinstel;
        se.stel = std::vector<char>(static_cast<std::size_t>(se.totalsizestel), ' ');
        for (std::size_t j = 0; j < m.stel.size(); ++j) {
            const std::string name = vt::pad(m.stel[j], static_cast<std::size_t>(se.lenstringsinstel));
            std::copy(name.begin(), name.end(), se.stel->begin() + static_cast<std::ptrdiff_t>(j) * se.lenstringsinstel);
        }
        // Comes last because it is handed the whole structure, with the names and argument facts
        // already in place.
        vtbas1_procedures::workoutcoeffplusargsasstring(se, se.coeffplusargsasstring, errmes);
    }
}

void get_header_info(std::int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader,
                     std::string* lname, std::vector<std::int32_t>* dims, std::int32_t* c_len, char* data_type,
                     std::string* dtype, std::int32_t* version) {
    // The index is fetched as well as the sub-header: the version is kept there, and the search
    // for the long name's friend goes through it.
    har_files::header_index* hindex = nullptr;
    har_files::get_header_index(unitnr, header, hindex, false);
    const header_records::release_at_end<header_index_types::header_index> held_hindex(hindex);
    har_files::header_info* hinfo = nullptr;
    har_files::get_subheader_info(unitnr, header, hinfo, subheader);
    const header_records::release_at_end<header_info_types::header_info> held_hinfo(hinfo);
    // Each result is optional, and a null pointer skips it. The long name is cleared first, so a
    // header without one gives an empty string.
    if (lname != nullptr) {
        lname->clear();
        // The long name is the first string of the friend whose role is LongName.
        har_files::header_info* fr = nullptr;
        str sname;
        header_index_types::get_header_friend_by_role(hindex, hinfo->friends_list, "LongName", fr, sname);
        if (fr != nullptr) {
            const auto& d = fr->in_data;
            if (d.thisdata == 's' && d.str_dat.size > 0) *lname = d.str_dat(1).chars();
            else if (d.thisdata == 'c' && d.c_dat.size > 0)
                *lname = std::string(&d.c_dat(1), static_cast<std::size_t>(std::min<std::int64_t>(d.c_len, d.c_dat.size)));
            header_info_types::header_info_release(fr);
        }
        lname->resize(vt::len_trim(*lname));
    }
    if (dims != nullptr) *dims = hinfo->onfile_dim.value_or(std::vector<std::int32_t>{});
    if (c_len != nullptr) *c_len = hinfo->onfile_clen;
    if (data_type != nullptr) *data_type = hinfo->data_type;
    if (dtype != nullptr) *dtype = hinfo->onfile_dtype;
    if (version != nullptr) *version = hindex->headerversion;
    header_info_types::header_info_release(hinfo);
    header_index_types::header_index_release(hindex);
}

void read_unread_data(std::int32_t unitnr, std::string_view header) {
    header_index* h = nullptr;
    har_files::get_header_index(unitnr, header, h, false);
    const header_records::release_at_end<header_index_types::header_index> held_h(h);
    // The names first: reading attaches data to the sub-headers as it goes.
    const vt::array1<str> names = h->hinfo_dict->keys();
    for (std::int64_t k = 1; k <= names.size(); ++k) {
        header_info* s = sub_named(h, names(k));
        // A sub-header without data dimensions counts as not yet read. The answer is kept in a
        // flag because s is released before the data is loaded, and loading goes by name.
        const bool unread = s != nullptr && !s->in_data.data_dim.has_value();
        header_info_types::header_info_release(s);
        if (unread) create_header_methods::store_data_from_file(unitnr, h, names(k).chars());
    }
    header_index_types::header_index_release(h);
}

void convert_to_v3(std::int32_t unitnr, std::string_view header) {
    header_index* h = nullptr;
    har_files::get_header_index(unitnr, header, h, false);
    // Only the version number changes here; no sub-header is visited. meta_to_basic branches on
    // this number, taking the type code from file for version 1 and building it for 3.
    h->headerversion = 3;
    header_index_types::header_index_release(h);
}

void copy_header_structure(std::string_view header, std::int32_t inunit, std::int32_t outunit) {
    // Tested before anything is fetched or copied, so a name already present stops the copy with
    // the output file unchanged.
    if (har_files::file_has_header(outunit, header)) stop("copy_header", "Header already on out file");
    header_index* in = nullptr;
    har_files::get_header_index(inunit, header, in, false);
    const header_records::release_at_end<header_index_types::header_index> held_in(in);
    header_index* out = nullptr;
    // The output file is given a separate index made from the input one, not the input file's own.
    header_index_types::header_index_copy(in, out);
    const header_records::release_at_end<header_index_types::header_index> held_out(out);
    har_files::add_header_to_har_file(outunit, out);
    header_index_types::header_index_release(out);
    header_index_types::header_index_release(in);
}

}  // namespace vt_header_interface
