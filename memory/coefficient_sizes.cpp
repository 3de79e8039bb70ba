// Sizes of coefficients and variables once the run-time set sizes are known.
#include "memory/coefficient_sizes.hpp"

#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"

namespace {
// The argument sets of coefficient or variable csvcno: where they start in their list and how
// many there are; false after a stop that returned.
bool argument_sets(const char* rout, std::string_view csvctp, std::int32_t csvcno, bool& iscs,
                   const vt::array1<std::int32_t>*& list, std::int32_t& start, std::int32_t& count) {
    using namespace kdkxcom1;
    if (csvctp == "cs") {
        if (csvcno < 1 || csvcno > numcs) {
            termination::error_stop(rout, "E - csno out of range", termination::prog_err_id);
            return false;
        }
        iscs = true;
        list = &qrinc1::csstn;
        start = csstnp(csvcno);
        count = csnind(csvcno);
    } else if (csvctp == "vc") {
        if (csvcno < 1 || csvcno > numvc) {
            termination::error_stop(rout, "E - vcno out of range", termination::prog_err_id);
            return false;
        }
        iscs = false;
        list = &qrinc1::vcstn;
        start = vcstnp(csvcno);
        count = vcnind(csvcno);
    } else {
        termination::error_stop(rout, "E-bad csvctp (cs/vc)", termination::prog_err_id);
        return false;
    }
    // Positions taken from the tables are checked before use.
    if (count < 0 || count > kdkxcom1::mmnargs || (count > 0 && (start < 1 || start + count - 1 > list->size()))) {
        termination::error_stop(rout, "E-Argument sets outside their list", termination::prog_err_id);
        return false;
    }
    return true;
}
}  // namespace

void kxcvsizi8(std::string_view csvctp, std::int32_t csvcno, std::int64_t& size, std::string& errmes) {
    vt_callinfo::scope ci("KXCVSIZI8");
    (void)errmes;
    bool iscs = false;
    const vt::array1<std::int32_t>* list = nullptr;
    std::int32_t start = 0;
    std::int32_t count = 0;
    if (!argument_sets("KXCVSIZI8", csvctp, csvcno, iscs, list, start, count)) return;
    std::int64_t product = 1;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t setno = (*list)(start + i);
        if (setno < 1 || setno > kdkxcom1::ssz.size()) {
            termination::error_stop("KXCVSIZI8", "E-Set number out of range", termination::prog_err_id);
            return;
        }
        const std::int32_t n = kdkxcom1::ssz(setno);
        if (n < 0) {
            termination::error_stop("KXCVSIZI8", "E-Set size should not be negative", termination::prog_err_id);
            return;
        }
        product = static_cast<std::int64_t>(static_cast<std::uint64_t>(product) * static_cast<std::uint64_t>(n));
    }
    if (iscs && kdkxcom1::cstp(csvcno) == 's')
        product = static_cast<std::int64_t>(static_cast<std::uint64_t>(product) *
                                            static_cast<std::uint64_t>(std::int64_t{kdkxcom1::cschlen(csvcno)}));
    size = product;
}
