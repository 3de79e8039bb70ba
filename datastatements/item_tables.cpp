// Checked access to the coefficient, variable and set tables for the data statements.
#include "datastatements/item_tables.hpp"

#include <algorithm>

#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_text.hpp"

namespace ds_items {

// Turns a coefficient or variable number into an item by reading its rows in the model tables,
// with table positions tested before they are used. item_args comes first: storage_dim relies on
// the number and sets it filled in, and falls back on set_size where the extent table has no
// column. Failed tests go through stop, which sets errmes before the termination call; its callers
// still return a plain value afterwards, so nothing goes on to index with the bad number.
void stop(const char* rout, std::string_view text, std::int32_t error_class, std::string& errmes) {
    errmes = std::string(text);
    termination::error_stop(rout, errmes, error_class);
}

item item_args(const char* rout, bool iscs, std::int32_t no) {
    using namespace kdkxcom1;
    std::string errmes;
    item it;
    it.iscs = iscs;
    it.no = no;
    std::int32_t start = 0;
    const vt::array1<std::int32_t>* list = nullptr;
    if (iscs) {
        if (no < 1 || no > csnind.size() || no > csstnp.size() || no > cstp.size() || no > csnam.size()) {
            stop(rout, "E - csno out of range", termination::prog_err_id, errmes);
            return it;
        }
        it.nind = csnind(no);
        start = csstnp(no);
        it.type = cstp(no);
        it.name = std::string(vt::trim_right(csnam(no)));
        list = &qrinc1::csstn;
    } else {
        if (no < 1 || no > vcnind.size() || no > vcstnp.size() || no > vcnam.size()) {
            stop(rout, "E - vcno out of range", termination::prog_err_id, errmes);
            return it;
        }
        it.nind = vcnind(no);
        start = vcstnp(no);
        it.type = 'r';
        it.name = std::string(vt::trim_right(vcnam(no)));
        list = &qrinc1::vcstn;
    }
    // The list must reach the item's last entry, start + nind - 1: with start 10 and nind 3 it
    // needs at least 12 entries. The sum is 64-bit so that a large start cannot wrap. An item
    // without arguments skips this, so its start may hold anything.
    if (it.nind < 0 || it.nind > max_args ||
        (it.nind > 0 && (start < 1 || std::int64_t{start} + it.nind - 1 > list->size()))) {
        stop(rout, "E-Argument sets outside their list", termination::prog_err_id, errmes);
        it.nind = 0;
        return it;
    }
    for (std::int32_t i = 1; i <= it.nind; ++i) {
        const std::int32_t s = (*list)(start + i - 1);
        if (s < 1 || s > numst || s > ssz.size()) {
            stop(rout, "E-Set number out of range", termination::prog_err_id, errmes);
            it.nind = 0;
            return it;
        }
        it.sets[static_cast<std::size_t>(i - 1)] = s;
    }
    return it;
}

std::int32_t set_size(const char* rout, std::int32_t s) {
    if (s < 1 || s > kdkxcom1::numst || s > kdkxcom1::ssz.size() || s > kdkxcom1::stnam.size()) {
        std::string errmes;
        stop(rout, "E-Set number out of range", termination::prog_err_id, errmes);
        return 0;
    }
    return kdkxcom1::ssz(s);
}

std::int64_t storage_dim(const char* rout, const item& it, std::int32_t i) {
    const auto& dims = it.iscs ? kdkxcom1::csdim : kdkxcom1::vcdim;
    // i runs from 1 to it.nind; beyond that the sets entry is 0, which set_size refuses.
    if (i <= dims.width() && it.no <= dims.rows()) return dims(it.no, i);
    return set_size(rout, it.sets[static_cast<std::size_t>(i - 1)]);
}

vt::array1<std::string> element_strings() {
    // A negative mmel gives an empty array, and the loop below then does not run.
    const std::int64_t n = std::min<std::int64_t>(qrinc3::mmel, qrinc3::stel.size());
    vt::array1<std::string> names(std::max<std::int64_t>(n, 0));
    for (std::int64_t k = 1; k <= n; ++k) names(k) = std::string(vt::trim_right(qrinc3::stel(k)));
    return names;
}

}  // namespace ds_items
