// The values of a set mapping and the value check of one mapping.
#include "sets/mapping_checks.hpp"

#include <string>
#include <vector>

#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "sets/set_store.hpp"

namespace set_mappings {

// Fetches the stored values of a set mapping and tests them against the codomain. mapping_values
// turns the storage that kxctp points at into a span, and kxchmr walks that span. The first pass
// settles the range question and, for kind 'o', also marks which codomain elements are hit. The
// marks are read only when no value was out of range, since each failing stage reports and returns
// before the next. The "already checked" memory kept by mapping_methods is consulted before any
// table is read, so repeated calls cost little.
std::span<const std::int32_t> mapping_values(std::int32_t csno, std::int64_t n, std::string_view caller,
                                             std::string& errmes) {
    tpcsvcrpointers r;
    tpcsvcdpointers d;
    tpcsvcipointers i;
    tpcscpointers c;
    kxctp(csno, r, d, i, c, errmes);
    // An empty domain gives an empty span before the storage is looked at, so a null pointer is
    // acceptable there and the loops in kxchmr run zero times.
    if (n <= 0) return {};
    const vt_pointers::nd_view<std::int32_t>& v = i.pivalues(1);
    // The generated storage must hold a value for every domain element.
    if (v.first == nullptr || v.count() < n) {
        termination::error_stop(caller, "E-Mapping values shorter than its domain", termination::prog_err_id);
        termination::vtstop("E-Mapping values shorter than its domain");
    }
    // The span carries the storage pointer itself, not a copy of the values, so it does not depend
    // on the local pointer holders but does depend on the storage staying in place.
    return {v.first, static_cast<std::size_t>(n)};
}

}  // namespace set_mappings

namespace {

namespace k = kdkxcom1;
constexpr std::string_view kxchmr_name = "KXCHMR";

// Callers such as check_set have no return path after this call and go straight on to index tables
// with the number they tested.
void internal_stop(std::string_view text) {
    termination::error_stop(kxchmr_name, text, termination::prog_err_id);
    termination::vtstop(text);
}

void check_set(std::int32_t s) {
    if (s < 1 || s > k::numst) internal_stop("E-Set number of the mapping out of range");
}


// Name of element j of set s from the element store.
std::string element_name(std::int32_t s, std::int32_t j) {
    // Elements of a set are consecutive, so with stadd(s) = 41 element 3 is at position 43. The
    // sum is widened to 64 bits first so that it cannot overflow.
    const std::int64_t p = static_cast<std::int64_t>(k::stadd(s)) + j - 1;
    if (p < 1 || p > qrinc3::stel.size()) internal_stop("E-Element position out of range");
    return std::string(vt::trim_right(qrinc3::stel(p)));
}

}  // namespace

void kxchmr(bool dothis, std::int32_t csno, std::string& errmes) {
    if (!dothis) return;
    mapping_methods::ensure_mapping_checked();
    // The look-up and the record below must use this same key, or a mapping would be examined
    // again.
    const std::int32_t key = csno - 1000;
    if (mapping_methods::mapping_was_checked(key)) return;
    // Recorded before the values are examined, so a later call with the same number returns at the
    // test above whatever this check finds.
    mapping_methods::record_mapping_checked(key);
    if (csno < 1 || csno > k::numcs) internal_stop("E-Coefficient number out of range");

    const std::int32_t codomain = k::csmpcd(csno), domain = k::csmpdm(csno);
    check_set(codomain);
    check_set(domain);
    const std::string& kind = k::csmptp(csno);
    // An empty kind becomes a blank, which is neither 'o' nor '?' and therefore ends as an
    // unexpected ONTOCH once the range check has passed.
    const char ontoch = kind.empty() ? ' ' : kind[0];
    const std::string name(vt::trim_right(k::csnam(csno)));
    const std::int32_t maxval = k::ssz(codomain);
    const std::int64_t ndomain = k::ssz(domain) > 0 ? k::ssz(domain) : 0;
    const std::span<const std::int32_t> values = set_mappings::mapping_values(csno, ndomain, kxchmr_name, errmes);

    // One pass over the values marks the reached codomain elements (onto mappings only) and
    // counts the bad values; a second pass reports every bad position when there are any.
    const bool onto = ontoch == 'o';
    // One byte per codomain element, and no bytes at all for other kinds or an empty codomain.
    std::vector<unsigned char> reached(onto && maxval > 0 ? static_cast<std::size_t>(maxval) : 0, 0);
    // With an empty codomain the range is 0, so every value counts as bad.
    const std::uint32_t range = maxval > 0 ? static_cast<std::uint32_t>(maxval) : 0;
    const std::int32_t* v = values.data();
    const std::size_t nv = values.size();
    std::size_t bad = 0;
    if (onto) {
        unsigned char* mark = reached.data();
        for (std::size_t i = 0; i < nv; ++i) {
            // The unsigned subtraction tests both bounds at once. With maxval 5, value 5 gives 4
            // and passes, 6 gives 5 and fails, and 0 wraps to 4294967295 and fails, as negative
            // values do.
            const std::uint32_t u = static_cast<std::uint32_t>(v[i]) - 1u;
            if (u < range) mark[u] = 1;
            else ++bad;
        }
    } else {
        for (std::size_t i = 0; i < nv; ++i) bad += static_cast<std::uint32_t>(v[i]) - 1u >= range;
    }
    const bool out_of_range = bad > 0;
    for (std::size_t i = 0; out_of_range && i < nv; ++i) {
        if (static_cast<std::uint32_t>(v[i]) - 1u < range) continue;
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str("\\\\n %% The value " + std::to_string(v[i]) + " in position " + std::to_string(i + 1) +
                                   " of set mapping '" + name + "'\\\\n     is out of range."));
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str(" (This value should be between 1 and " + std::to_string(maxval) + ".)"));
    }
    if (out_of_range) {
        termination::error_stop(kxchmr_name, "E-Set mapping goes out of range", termination::user_err_id);
        return;
    }

    // Kind '?' asks for nothing beyond the range check.
    if (ontoch == '?') return;
    if (!onto) {
        internal_stop("E-Unexpected ONTOCH: " + std::string(1, ontoch));
        return;
    }

    // Codomain elements that no value reaches, in codomain order.
    const bool names_known = k::stelst(codomain) == 'k';
    bool missed = false;
    for (std::int32_t j = 1; j <= maxval; ++j) {
        // With maxval 3 and values 1, 3, 3 the marks are 1, 0, 1, so element 2 is reported.
        if (reached[static_cast<std::size_t>(j - 1)]) continue;
        if (!missed) vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" "));
        missed = true;
        if (names_known) {
            vt_output::vt_to_out_1(
                vt_output::out_mode::terminal, 0,
                str(" %% Set mapping " + vt::quoted_trim(name) + " is not onto since nothing from"));
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str("  set " + vt::quoted_trim(k::stnam(domain)) + " maps onto element " +
                                       vt::quoted_trim(element_name(codomain, j)) + " of set " + vt::quoted_trim(k::stnam(codomain)) +
                                       "."));
        } else {
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0,
                                   str(" %% Set mapping " + vt::quoted_trim(name) + " is not onto since nothing from\\\\n  set " +
                                       vt::quoted_trim(k::stnam(domain)) + " maps onto element number "),
                                   str(std::to_string(j) + " of set " + vt::quoted_trim(k::stnam(codomain)) + "."));
        }
    }
    // The stop waits until the loop has listed every missed element.
    if (missed)
        termination::error_stop(kxchmr_name, "E-Mapping " + vt::pad(k::csnam(csno), 12).substr(0, 12) + " is not onto",
                                termination::user_err_id);
}
