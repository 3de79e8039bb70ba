// Copying updated values of coefficients over their current values.
#include "datastatements/updated_values.hpp"

#include <algorithm>

#include "datastatements/item_tables.hpp"
#include "datastatements/value_access.hpp"
#include "datastatements/value_writer.hpp"
#include "memory/coefficient_sizes.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

// Selects by csiufm alone, while kxutca also demands type 'r' and cspostsim 'n'. A marked
// coefficient that breaks either rule is therefore reported as an error and not skipped.
void kxutcall(std::string& errmes) {
    vt_callinfo::scope ci("KXUTCAll");
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           " [Copying all updated values for use in this pass.]");
    const std::int32_t n = std::min<std::int32_t>(kdkxcom1::numcs, static_cast<std::int32_t>(kdkxcom1::csiufm.size()));
    for (std::int32_t kcs = 1; kcs <= n; ++kcs)
        if (kdkxcom1::csiufm(kcs) == 'y') kxutca(kcs, false, {}, {}, true, kdkxcom1::numss, errmes);
}

// Flattens the coefficient's current storage and lets kxwcvva write the updated values directly
// into it, with no intermediate array.
void kxutca(std::int32_t csno, bool usearginfo, std::span<const std::int32_t> argsetno,
            std::span<const std::int32_t> argeltno, bool ignorepostsimss, std::int32_t numsstouse,
            std::string& errmes) {
    vt_callinfo::scope ci("KXUTCA");
    using namespace kdkxcom1;
    const char* const me = "KXUTCA";
    // The number is tested against the length of each table read below as well as against numcs,
    // so no table is indexed beyond its end.
    if (csno < 1 || csno > numcs || csno > csiufm.size() || csno > cstp.size() || csno > cspostsim.size() ||
        csno > csnam.size())
        return ds_items::stop(me, "E - csno out of range", termination::prog_err_id, errmes);
    if (csiufm(csno) != 'y' || cstp(csno) != 'r' || cspostsim(csno) != 'n') {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "Coefficient is ", "\"",
                               vt::trim_right(csnam(csno)), "\"", " - not updated");
        return ds_items::stop(me, "E-Invalid CSNO", termination::prog_err_id, errmes);
    }
    std::int64_t coeffsize = 0;
    kxcvsizi8("cs", csno, coeffsize, errmes);
    // A coefficient without elements still counts as one, which keeps the spans below from being
    // empty.
    coeffsize = std::max<std::int64_t>(coeffsize, 1);
    // Only the precision in use gets the full size. With 120 values and usedoublec set, sizesingle
    // is 1 and sizedouble is 120.
    const std::int64_t sizesingle = kxbas1::usedoublec ? 1 : coeffsize;
    const std::int64_t sizedouble = kxbas1::usedoublec ? coeffsize : 1;

    // The current storage as one-dimensional arrays; the copy goes straight into it.
    ds_items::holders h;
    kxctp(csno, h.r, h.d, h.i, h.c, errmes);
    // Tells the flattening which rank of pointer holds the values; for items with many arguments
    // it can be smaller than the argument count.
    std::int32_t pointerdim = 0;
    kxptrdim("cs", csno, pointerdim, errmes);
    vt_pointers::flat_view<float> r;
    vt_pointers::flat_view<double> d;
    vt_pointers::flat_view<std::int32_t> i;
    array_utils::flatten_ptr_array(h.r, h.d, h.i, r, d, i, sizesingle, sizedouble, 1, pointerdim);
    std::int32_t noint = 0;
    // The spans passed on are built from these sizes and not from the views' own lengths, so
    // storage that is too short must be refused first.
    if (r.n < sizesingle || d.n < sizedouble)
        return ds_items::stop(me, "E-Storage smaller than the coefficient", termination::prog_err_id, errmes);
    kxwcvva("cs", csno, true, "arr-gaps", 0, " ", " ", false, " ", " ", false, sizesingle,
            std::span<float>(r.p, static_cast<std::size_t>(sizesingle)), 1, kxbas1::usedoublec, sizedouble,
            std::span<double>(d.p, static_cast<std::size_t>(sizedouble)), 1, false, 1, std::span<std::int32_t>(&noint, 1),
            1, usearginfo, argsetno, argeltno, ignorepostsimss, numsstouse, errmes);
}

void kxutp4(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, tpcsvcipointers& cvip,
            tpcscpointers& cscp, std::string& errmes) {
    kxutp(csno, cvrp, cvdp, errmes);
    // kxutp fills the two real holders only; these calls set the other two, so all four are
    // initialised on return.
    kxbas1::kxinitipv3(cvip, errmes);
    kxbas1::kxinitcp(cscp, errmes);
}
