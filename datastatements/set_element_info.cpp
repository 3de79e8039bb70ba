// Set and element information of a written header.
#include "datastatements/set_element_info.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "datastatements/item_tables.hpp"
#include "headerarray/ha_set_element_records.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/table_alloc.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

constexpr const char* me = "KXHASECV";
constexpr std::int32_t alloc_status = 5014;

// Name of element k (1-based) of set s from the element store, without trailing blanks; the
// position is checked against the store first.
std::string_view element_name(std::int32_t s, std::int64_t k, std::string& errmes) {
    const std::int64_t at = std::int64_t{kdkxcom1::stadd(s)} + k - 1;
    if (k < 1 || s > kdkxcom1::stadd.size() || kdkxcom1::stadd(s) < 1 || at > qrinc3::stel.size()) {
        ds_items::stop(me, "E-Element name outside the element store", termination::prog_err_id, errmes);
        return {};
    }
    return vt::trim_right(qrinc3::stel(at));
}

// The names of elements 1..n of set s as the element store holds them, blank-padded to its
// width and side by side; the store is checked once for the whole range. Null when n < 1 (or
// after a stop that returned).
const char* element_names(std::int32_t s, std::int64_t n, std::string& errmes) {
    if (n < 1) return nullptr;
    if (element_name(s, 1, errmes).data() == nullptr || element_name(s, n, errmes).data() == nullptr) return nullptr;
    return std::as_const(qrinc3::stel).data() + (std::int64_t{kdkxcom1::stadd(s)} - 1) * qrinc3::stel.width();
}

// The storage of a large element list is kept after its last holder lets go and taken by the
// next large list: the names of a big set are written into pages touched before, not into fresh
// ones (whose first touch costs far more than the copy). One buffer is kept, the largest let go,
// and none beyond list_keep_at_most bytes; small lists come from the heap as before.
constexpr std::size_t list_reuse_from = std::size_t{64} << 10;
constexpr std::size_t list_keep_at_most = std::size_t{64} << 20;

struct element_list_spare {
    std::mutex m;
    std::vector<char> v;
};
// Never destroyed: a list may be let go of by an object destroyed at exit.
element_list_spare& spare_element_list() {
    static auto* s = new element_list_spare;
    return *s;
}

void keep_element_list(std::vector<char>* p) noexcept {
    const std::unique_ptr<std::vector<char>> owned(p);
    if (p->capacity() > list_keep_at_most) return;
    element_list_spare& s = spare_element_list();
    const std::lock_guard<std::mutex> lock(s.m);
    if (p->capacity() > s.v.capacity()) s.v.swap(*p);
}

// A list of n characters held by no one else. Above list_reuse_from its characters are what the
// kept buffer held (the caller writes every one of them) and it goes back to keep_element_list; only
// growth beyond the kept buffer's size is filled. Throws std::bad_alloc.
std::shared_ptr<std::vector<char>> new_element_list(std::size_t n) {
    if (n < list_reuse_from) return std::make_shared<std::vector<char>>(n);
    std::vector<char> v;
    {
        element_list_spare& s = spare_element_list();
        const std::lock_guard<std::mutex> lock(s.m);
        v.swap(s.v);
    }
    if (n > v.capacity()) v = std::vector<char>();  // no copy of what it held
    v.resize(n);
    // On a failed allocation of its count the shared_ptr hands the list to its deleter.
    return std::shared_ptr<std::vector<char>>(std::make_unique<std::vector<char>>(std::move(v)).release(),
                                              keep_element_list);
}

}  // namespace

void kxhasecv(std::string_view csvctp, std::int32_t csvcno, bool usearginfo, std::span<const std::int32_t> argsetno,
              std::span<const std::int32_t> argeltno, vtbas2::tphasetandeltinfo& h, std::string& errmes) {
    vt_callinfo::scope ci(me);
    using namespace kdkxcom1;
    h.stel.reset();
    vtbas1_procedures::inithasetandeltinfo(h, errmes);
    h.coeffdimknown = true;
    h.setinfoknown = true;

    // The item.
    bool iscs = true;
    if (csvctp == "cs") {
        if (csvcno < 1 || csvcno > numcs) return ds_items::stop(me, "E - csno out of range", termination::prog_err_id, errmes);
    } else if (csvctp == "vc") {
        iscs = false;
        if (csvcno < 1 || csvcno > numvc) return ds_items::stop(me, "E - vcno out of range", termination::prog_err_id, errmes);
        const char st = vcstat(csvcno);
        if (st != 'b' && st != 'c' && st != 'B') {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " Variable ",
                                   vt::trim_right(vcnam(csvcno)), " number ", m_str::str_from_int(csvcno),
                                   " has been subbed out or omitted\\\\n    so cannot write its values.");
            return ds_items::stop(me, "E-Variable not in condensed model", termination::prog_err_id, errmes);
        }
    } else {
        return ds_items::stop(me, "E-bad csvctp (cs/vc): " + std::string(csvctp), termination::prog_err_id, errmes);
    }
    const ds_items::item it = ds_items::item_args(me, iscs, csvcno);
    const std::int32_t nind = it.nind;
    if (usearginfo && (argsetno.size() < static_cast<std::size_t>(nind) || argeltno.size() < static_cast<std::size_t>(nind)))
        return ds_items::stop(me, "E-Argument information shorter than the arguments", termination::prog_err_id, errmes);
    h.coeffdim = nind;
    h.csname = it.name;

    // Status of each argument and the set it runs over.
    std::array<std::int32_t, ds_items::max_args> sets{};
    std::array<std::int64_t, ds_items::max_args> sizes{};
    bool complete = true;
    for (std::int32_t i = 0; i < nind; ++i) {
        const auto u = static_cast<std::size_t>(i);
        const std::int32_t s = usearginfo ? argsetno[u] : it.sets[u];
        sizes[u] = std::max(ds_items::set_size(me, s), 0);
        sets[u] = s;
        h.setnames[u] = std::string(vt::trim_right(stnam(s)));
        if (s > stelst.size() || stelst(s) != 'k') {
            h.argstatus[u] = 'u';
            complete = false;
        } else if (usearginfo && argeltno[u] >= 1) {
            h.argstatus[u] = 'e';
            h.argelno[u] = argeltno[u];
            if (argeltno[u] > sizes[u])
                return ds_items::stop(me, "E-Element number outside its set", termination::prog_err_id, errmes);
        } else {
            h.argstatus[u] = 'k';
        }
    }
    for (std::int32_t i = nind; i < ds_items::max_args; ++i) {
        h.setnames[static_cast<std::size_t>(i)].clear();
        h.argstatus[static_cast<std::size_t>(i)] = 'u';
    }

    // Counts and the longest name stored.
    std::int32_t numk = 0;
    std::int64_t nstrings = 0;
    std::size_t longest = 1;
    std::array<std::size_t, ds_items::max_args> set_longest{};  // of each 'k' argument's names
    // The store's block from each 'k' argument's first name (none when its names cannot be had):
    // the list's names are left to come from it (the store copies its block before it changes
    // while someone holds it).
    std::array<std::shared_ptr<const char>, ds_items::max_args> source{};
    for (std::int32_t i = 0; i < nind; ++i) {
        const auto u = static_cast<std::size_t>(i);
        if (h.argstatus[u] == 'e') {
            ++nstrings;
            longest = std::max(longest, element_name(sets[u], h.argelno[u], errmes).size());
        } else if (h.argstatus[u] == 'k') {
            ++numk;
            nstrings += sizes[u];
            // The store keeps its names' longest as they are set: no pass over them here.
            if (element_names(sets[u], sizes[u], errmes) != nullptr) {
                set_longest[u] = static_cast<std::size_t>(qrinc3::stel.longest(kdkxcom1::stadd(sets[u]), sizes[u]));
                source[u] = qrinc3::stel.share(kdkxcom1::stadd(sets[u]));
            }
            longest = std::max(longest, set_longest[u]);
        }
    }
    h.numsetargwitheltshere = numk;
    h.numstringsinstel = nstrings;
    h.lenstringsinstel = static_cast<std::int32_t>(longest);
    h.totalsizestel = nstrings > 0 ? nstrings * h.lenstringsinstel : 1;
    std::shared_ptr<std::vector<char>> list;
    try {
        if (!vt_alloc_seam::allocation_allowed()) throw std::bad_alloc();
        list = new_element_list(static_cast<std::size_t>(h.totalsizestel));
    } catch (const std::bad_alloc&) {
        errmes = "E-Allocation of the element list failed";
        return termination::error_stop(me, errmes, termination::alloc_err_id, alloc_status);
    }

    // The names, argument by argument, each cut or blank-padded to the longest. A set's names
    // are left to the list's first read, from the store's block held in source: a header
    // written from the list takes them from that block itself and never reads the list's copy
    // of them.
    std::vector<char>& names = *list;
    std::vector<vtbas2::deferred_names> later;
    char* out = names.data();
    const std::size_t w = static_cast<std::size_t>(h.lenstringsinstel);
    auto append = [&](std::string_view name) {
        const std::size_t n = std::min(name.size(), w);
        std::copy_n(name.data(), n, out);
        std::fill_n(out + n, w - n, ' ');
        out += w;
    };
    std::int64_t c = 0;
    std::int32_t nume = 0;
    for (std::int32_t i = 0; i < nind; ++i) {
        const auto u = static_cast<std::size_t>(i);
        if (h.argstatus[u] == 'e') {
            const std::string_view name = element_name(sets[u], h.argelno[u], errmes);
            h.argeltnames[static_cast<std::size_t>(nume++)] = std::string(name);
            h.argelad[u] = c + 1;
            append(name);
            c += 1;
        } else if (h.argstatus[u] == 'k') {
            h.argelad[u] = c + 1;
            // No name is longer than w, and the store pads every name with blanks: the first w
            // characters of each are its name and its padding.
            const auto sw = static_cast<std::size_t>(qrinc3::stel.width());
            const auto n = static_cast<std::size_t>(sizes[u]);
            if (source[u]) {
                later.push_back({static_cast<std::size_t>(out - names.data()), source[u], sizes[u], w, sw});
            } else {
                std::fill_n(out, n * w, ' ');
            }
            out += n * w;
            c += sizes[u];
        } else {
            h.argelad[u] = 0;
        }
    }
    std::fill(out, names.data() + names.size(), ' ');  // the one blank when there are no names
    h.stel = vtbas2::shared_names(std::move(list), std::move(later));
    // The header layer packs each set's names at the width of their longest: it is known here,
    // and so is the store's block that holds them at its width, blank beyond that longest; the
    // header may keep them from there without a copy.
    for (std::int32_t i = 0; i < nind; ++i) {
        const auto u = static_cast<std::size_t>(i);
        if (h.argstatus[u] != 'k') continue;
        vtbas2::longest_of_names note;
        note.first = h.argelad[u];
        note.count = sizes[u];
        note.width = h.lenstringsinstel;
        note.longest = static_cast<std::int32_t>(set_longest[u]);
        if (source[u]) {
            note.source = source[u];
            note.source_width = qrinc3::stel.width();
        }
        h.stel.note_longest(note);
    }
    h.numargwhichareelements = nume;

    if (complete && nume + numk != nind) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "NumArgWhichAreElements=", m_str::str_from_int(nume),
                               ", NumSetArgWithEltsHere=", m_str::str_from_int(numk));
        return ds_items::stop(me, "E-NumArgElt/NumSetWithElt problem", termination::prog_err_id, errmes);
    }
    vtbas1_procedures::workoutcoeffplusargsasstring(h, h.coeffplusargsasstring, errmes);
}
