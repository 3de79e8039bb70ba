// The dummy targets of the pointer holders and the flattened views of one rank.
#include "modeltables/pointer_holders.hpp"

#include "modeltables/kxbas1.hpp"
#include "runtime/termination.hpp"

namespace {
// Every view of rank r (1..15) at the one-element dummy target of rank r, bounds 1:1.
template <typename T, typename Views>
void point_at_dummies(Views& views, std::array<T, vt_pointers::max_rank>& targets) {
    // Ranks count from 1 and both arrays from 0, so rank r sits in slot r - 1, the slot that
    // prvalues(r), pdvalues(r) and pivalues(r) return. The view keeps only the target's address,
    // so the targets must outlive the holder.
    for (std::int32_t r = 1; r <= vt_pointers::max_rank; ++r) {
        auto& v = views[static_cast<std::size_t>(r - 1)];
        v.first = &targets[static_cast<std::size_t>(r - 1)];
        v.rank = r;
        v.extent.fill(0);
        v.lbound.fill(1);
        // Dimensions above r keep extent 0, which does no harm because count() multiplies only the
        // first rank extents: rank 3 gives 1 * 1 * 1 = 1.
        for (std::int32_t k = 0; k < r; ++k) v.extent[static_cast<std::size_t>(k)] = 1;
    }
}

template <typename T>
vt_pointers::flat_view<T> flatten(const vt_pointers::nd_view<T>& v) {
    // The count is taken now, so pointing v elsewhere later does not change the flat view. Extents
    // 3 and 4 give n = 12; an empty dimension gives n = 0.
    return vt_pointers::flat_view<T>{v.first, v.count()};
}
}  // namespace

namespace kxbas1 {

void kxinitspv3(tpcsvcrpointers& cvrp, std::string&) { point_at_dummies(cvrp.values, tempra); }
void kxinitdpv3(tpcsvcdpointers& cvdp, std::string&) { point_at_dummies(cvdp.values, tempda); }
void kxinitipv3(tpcsvcipointers& cvip, std::string&) { point_at_dummies(cvip.values, tempia); }
void kxinitcp(tpcscpointers& cscp, std::string&) { cscp.pcvalues1.point_at(&tempca1, {1}); }

}  // namespace kxbas1

namespace array_utils {

void flatten_ptr_array(tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, tpcsvcipointers& cvip,
                       vt_pointers::flat_view<float>& r_ptr, vt_pointers::flat_view<double>& d_ptr,
                       vt_pointers::flat_view<std::int32_t>& i_ptr, std::int64_t, std::int64_t, std::int64_t,
                       std::int32_t pointerdim) {
    // Tested before any view is fetched, since rank 0 would index slot -1. Rank 15 is refused
    // although the holders have a view for it.
    if (pointerdim < 1 || pointerdim > vt_pointers::max_rank - 1) {
        termination::error_stop("flatten_ptr_array", "Pointer Dim to large for Cflatten", termination::prog_err_id);
        return;
    }
    i_ptr = flatten(cvip.pivalues(pointerdim));
    r_ptr = flatten(cvrp.prvalues(pointerdim));
    d_ptr = flatten(cvdp.pdvalues(pointerdim));
}

}  // namespace array_utils
