// Component labels of coefficients and variables.
#include "tokens/component_labels.hpp"

#include <algorithm>

#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "tokens/expr_common.hpp"

namespace {

constexpr std::string_view routine = "KXCVAC";
// The most arguments an item can have. The set, size and element arrays handed to the helpers all
// have this length, whatever the item's own count.
constexpr std::int32_t darg = 7;
constexpr std::size_t element_width = 128;

// Gives false so that a check inside item can report and leave in one return statement.
bool fail(std::string& errmes, std::string text) {
    expr_common::stop(routine, errmes, text);
    return false;
}

// The name, argument count and argument sets of the item.
bool item(std::string_view csvctp, std::int32_t csvcno, std::string& name, std::int32_t& narg,
          vt::array1<std::int32_t>& sets, std::string& errmes) {
    namespace k = kdkxcom1;
    namespace q = qrinc1;
    // The branches below pick the list and the first position for the kind; the checks and the
    // copying after them are then the same for all four kinds.
    const vt::array1<std::int32_t>* list = nullptr;
    std::int64_t first = 0;  // position of the first argument set in the list
    auto row_ok = [&](std::int64_t rows) {
        return (csvcno >= 1 && csvcno <= rows) ||
               fail(errmes, "E-" + std::string(csvctp) + " row " + std::to_string(csvcno) + " outside 1.." +
                                std::to_string(rows));
    };
    if (csvctp == "cs") {
        // The row indexes all three tables, so the shortest of them sets the limit.
        if (!row_ok(std::min({k::csnam.size(), k::csnind.size(), k::csstnp.size()}))) return false;
        name = k::csnam(csvcno), narg = k::csnind(csvcno), list = &q::csstn, first = k::csstnp(csvcno);
    } else if (csvctp == "va") {
        if (!row_ok(std::min({k::vcnam.size(), k::vcnind.size(), k::vcstnp.size()}))) return false;
        name = k::vcnam(csvcno), narg = k::vcnind(csvcno), list = &q::vcstn, first = k::vcstnp(csvcno);
    } else if (csvctp == "vb" || csvctp == "vc") {
        const bool b = csvctp == "vb";
        const vt::array1<std::int32_t>& nin = b ? q::bvcnin : q::cvcnin;
        const vt::array1<std::string>& nam = b ? q::bvcnam : q::cvcnam;
        if (!row_ok(std::min(nin.size(), nam.size()))) return false;
        // For these two kinds the start is not looked up but added up from the argument counts of
        // the rows before. With counts 2, 0, 3, row 3 starts at 2 + 0 + 1 = 3. The lists must
        // therefore hold the sets in row order without gaps.
        std::int64_t s = 0;
        for (std::int32_t i = 1; i < csvcno; ++i) s += nin(i);
        name = nam(csvcno), narg = nin(csvcno), list = b ? &q::bvcstn : &q::cvcstn, first = s + 1;
    } else {
        return fail(errmes, "E-Unexpected CSVCTP:" + std::string(csvctp));
    }
    // Must come before the copying, because sets has room for just 7 entries.
    if (narg < 0 || narg > darg)
        return fail(errmes, "E-" + std::to_string(narg) + " arguments of " + std::string(vt::trim_right(name)) +
                                ", at most 7");
    sets.assign(darg, 0);
    for (std::int32_t i = 1; i <= narg; ++i) {
        // An item without arguments skips this loop, so its start position is not tested.
        const std::int64_t at = first + i - 1;
        if (at < 1 || at > list->size())
            return fail(errmes, "E-Argument set position " + std::to_string(at) + " outside 1.." +
                                    std::to_string(list->size()));
        sets(i) = (*list)(at);
        // kxcvac later reads ssz with this set number, so it must lie inside that table as well as
        // within numst.
        if (sets(i) < 1 || sets(i) > kdkxcom1::numst || sets(i) > kdkxcom1::ssz.size())
            return fail(errmes, "E-Argument set " + std::to_string(sets(i)) + " outside 1.." +
                                    std::to_string(kdkxcom1::numst));
    }
    return true;
}

}  // namespace

// Works in steps: look up the item, turn cmpno into element numbers if asked, get the element
// text, then join and cut. On an early return chstr and lchstr keep the values they had on entry,
// so errmes has to be tested before they are used.
void kxcvac(std::string_view csvctp, std::int32_t csvcno, bool usecmpno, std::int32_t cmpno, std::int32_t argno1,
            std::int32_t argno2, std::int32_t argno3, std::int32_t argno4, std::int32_t argno5, std::int32_t argno6,
            std::int32_t argno7, std::string_view sep, bool addquo, std::string& chstr, std::int32_t& lchstr,
            std::string& errmes) {
    namespace k = kdkxcom1;
    // 1. the item
    std::string fullname;
    std::int32_t narg = 0;
    vt::array1<std::int32_t> sets;
    // The first two characters of csvctp decide the kind; anything after them is ignored.
    if (!item(csvctp.substr(0, std::min<std::size_t>(2, csvctp.size())), csvcno, fullname, narg, sets, errmes)) return;
    // 2. the name in 15 characters
    const std::string name15 = vt::pad(fullname, 15).substr(0, 15);
    // Trimmed so that the bracket follows the name directly; name15 keeps its blanks for the item
    // without arguments. An entirely blank name becomes one blank.
    std::string name(vt::trim_right(name15));
    if (name.empty()) name = " ";
    // 3. the element numbers
    vt::array1<std::int32_t> arg{argno1, argno2, argno3, argno4, argno5, argno6, argno7};
    std::string elements(element_width, ' ');
    std::int32_t lel = 0;
    bool whole = false;
    // an item without arguments is its name, whatever the component asked for
    if (usecmpno && narg > 0) {
        if (cmpno < 0) return expr_common::stop(routine, errmes, "E-Unexpected Cmpno()");
        if (cmpno == 0) {
            whole = true;
            vtagst(narg, darg, sets, 1, k::mmnst, k::stnam, ",", elements, lel, errmes);
        } else {
            // Dimensions beyond narg keep size 1, so they add nothing to the component count.
            vt::array1<std::int32_t> sizes(darg, 1);
            std::int64_t size = 1;
            for (std::int32_t i = 1; i <= narg; ++i) {
                sizes(i) = k::ssz(sets(i));
                // A negative set size counts as zero. One empty set makes the whole size 0, and
                // then any positive cmpno is out of range.
                size *= std::max<std::int64_t>(sizes(i), 0);
                size = std::min<std::int64_t>(size, std::int64_t{1} << 40);
            }
            if (cmpno > size) {
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "ThisName=", name,
                                       ", cmpno=", std::to_string(cmpno),
                                       ", ThisSize=", std::to_string(size));
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "CSVCNO=", std::to_string(csvcno),
                                       ", CSVCTP=", std::string(vt::trim_right(csvctp)));
                return expr_common::stop(routine, errmes, "E-CMPNO out of range");
            }
            // Overwrites arg, so the argno values of the caller are not used on this path. With
            // sizes 3 and 4 and the first argument fastest, component 5 is element 2 of the first
            // set and 2 of the second.
            vtcnta(cmpno, narg, darg, sizes, arg, errmes);
        }
    }
    if (expr_common::failed(errmes)) return;
    // 4. the element text
    if (narg > 0 && !whole) {
        // Without stored element names an empty view of the same width is passed, so that the call
        // below still gets a count of 0.
        const vt::fixed_names_view stel =
            qrinc3::stel.allocated() ? qrinc3::stel.view() : vt::fixed_names_view{nullptr, 0, qrinc3::stel_width};
        vtatc2(narg, darg, arg, sets, k::mmnst, k::stelst, k::stadd, static_cast<std::int32_t>(stel.count), stel, sep,
               addquo, elements, lel, errmes);
        if (expr_common::failed(errmes)) return;
    }
    // The reported length is held within 0..128, the size of the buffer, before it is used to cut.
    const std::string el = elements.substr(0, static_cast<std::size_t>(std::clamp<std::int32_t>(lel, 0, element_width)));
    // 5. the label, cut to the field
    std::string label;
    // Brackets are added here for a single element alone; in the last form the text is appended as
    // it stands and has to bring its own.
    if (narg == 0) label = name15;
    else if (narg == 1 && !whole) label = name + "(" + el + ")";
    else label = name + el;
    // The caller must size chstr before the call; an empty string gives an empty label and length
    // 0.
    const std::size_t field = chstr.size();
    // Without arguments the label is the blank-padded name, so its length is taken from the
    // trimmed name instead. GDP in a field of 10 gives lchstr 3; a label of 12 characters in that
    // field is cut and gives 10.
    const std::int64_t length = narg == 0 ? static_cast<std::int64_t>(name.size()) : static_cast<std::int64_t>(label.size());
    chstr = vt::pad(label, field).substr(0, field);
    lchstr = static_cast<std::int32_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(field)));
}
