// Range tests of the values of one coefficient with a declared range.
#include "datastatements/range_tests.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "closure/range_checks.hpp"
#include "datastatements/value_access.hpp"
#include "memory/coefficient_sizes.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

namespace k = kdkxcom1;
// Passed to the call-info scope and to the error stops here, so that both name the same routine.
constexpr std::string_view rname = "KXPCUV";

// The text goes into errmes first because error_stop reads it from there. The abort keeps the
// [[noreturn]] promise if error_stop should come back.
[[noreturn]] void stop(std::string& errmes, std::string text) {
    errmes = std::move(text);
    termination::error_stop(rname, errmes, termination::prog_err_id);
    std::abort();
}

// The values of a coefficient held as single-precision reals, tested in their own storage
// (viewed with one dimension in the interpreting program or for at most one argument).
void test_held_values(std::int32_t csno, std::string_view when, std::int32_t nind, bool autacc,
                      std::int32_t n[7], std::int32_t d[7], double silen, float minsil,
                      range_test_modes::minimum_fails minsfl, bool& rtsiok, bool& contsi,
                      std::string& errmes) {
    // kxctp fills pointer sets for all four kinds of storage, but the single-precision reals in r
    // are the ones read here.
    tpcsvcrpointers r;
    tpcsvcdpointers dp;
    tpcsvcipointers ip;
    tpcscpointers cp;
    kxctp(csno, r, dp, ip, cp, errmes);
    const std::int32_t rank = (kxbas1::isquorin || nind <= 1) ? 1 : nind;
    const vt_pointers::nd_view<float>& v = r.prvalues(rank);
    // The product of all seven extents, where unused ones are 1: sets of 3 and 4 elements need 12
    // values. An empty set makes it 0, yet a null pointer still stops below.
    std::int64_t need = 1;
    for (std::int32_t i = 0; i < 7; ++i) need *= n[i];
    // n holds the set sizes and d the extents of the storage. With storage of 5 by 4 and sets of 3
    // and 4 elements, d becomes 5, 4 while n stays 3, 4, so kxcuv can step over the unused part.
    // In a one-dimensional view d stays equal to n.
    if (rank == nind && nind > 1) {
        // The storage may be laid out larger than the sets now are.
        for (std::int32_t i = 0; i < nind; ++i) d[i] = static_cast<std::int32_t>(v.extent[static_cast<std::size_t>(i)]);
    }
    if (v.first == nullptr || v.count() < need)
        stop(errmes, "E-Storage of coefficient " + std::string(vt::trim_right(k::csnam(csno))) + " smaller than its sets");
    kxcuv(csno, when, autacc, n, v.first, d, silen, minsil, minsfl, rtsiok, contsi, errmes);
}

}  // namespace

void kxpcuv(std::int32_t csno, std::string_view when, std::int32_t kstepa, std::int32_t kmstsl,
            std::int32_t ksinta, bool autacc, bool postsimpass3, double silen, float minsil,
            range_test_modes::minimum_fails minsfl, range_test_modes::updated_values /*udrtst*/,
            range_test_modes::initial_values inrtst, bool& rtsiok, bool& contsi, std::string& errmes) {
    vt_callinfo::scope ci(rname);
    // csno indexes the coefficient tables from here on, so it is checked before the first lookup.
    if (csno < 1 || csno > k::numcs) stop(errmes, "E-CSNO out of range: " + std::to_string(csno));

    // 1. argument sets
    const std::int32_t nind = k::csnind(csno);
    if (nind > 7) stop(errmes, "E-Not implemented NIND>7 here");
    std::int32_t setno[7] = {1, 1, 1, 1, 1, 1, 1};
    for (std::int32_t i = 0; i < nind; ++i) {
        // Argument sets lie side by side in csstn: a start of 10 with three arguments reads
        // positions 10, 11 and 12. The sum is made in 64 bits so that it cannot overflow before
        // the check.
        const std::int64_t p = static_cast<std::int64_t>(k::csstnp(csno)) + i;
        // The order of the conditions matters: p is known to be inside csstn before csstn(p) is
        // read.
        if (p < 1 || p > qrinc1::csstn.size() || qrinc1::csstn(p) < 1 || qrinc1::csstn(p) > k::numst)
            stop(errmes, "E-Argument set out of range for coefficient " + std::string(vt::trim_right(k::csnam(csno))));
        setno[i] = qrinc1::csstn(p);
    }

    // 2. - 4. whether the test is due
    if (vt::trim_right(when) != "s") stop(errmes, "E-Unexpected WHEN");
    bool due = false;
    const char post = k::cspostsim(csno);
    // With 'n' the test is due just once, when step, subinterval and pass counters are all 1. With
    // 'y' the counters play no part and postsimpass3 alone decides.
    if (post == 'n') due = kstepa == 1 && kmstsl == 1 && ksinta == 1;
    else if (post == 'y') due = postsimpass3;
    else stop(errmes, std::string("E-Unexpected CSPOSTSIM value:") + post);
    if (k::csow(csno)) return;
    // A test that is not wanted or not due gives no reason to redo the subinterval, hence contsi
    // true.
    if (inrtst == range_test_modes::initial_values::none || !due) {
        contsi = true;
        return;
    }

    // 5. once per step
    const char checked = k::csrangecheckedthisstep(csno);
    if (checked == 'y') {
        contsi = true;
        return;
    }
    if (checked != 'n') stop(errmes, std::string("E-Unexpected value for csRangeCheckedThisStep:") + checked);
    if (!k::csisallocated(csno)) stop(errmes, "E-Expect CSNO to be allocated");
    // Set before the values are tested, so a later call finds 'y' whatever the outcome, until the
    // flag is put back to 'n'.
    k::csrangecheckedthisstep(csno) = 'y';

    // 6. extents
    std::int32_t n[7], d[7];
    for (std::int32_t i = 0; i < 7; ++i) {
        // Arguments beyond nind count as extent 1, so sizes 3 and 4 give 3, 4, 1, 1, 1, 1, 1. A
        // size of 0 passes; a negative one means the size is not known yet.
        n[i] = i < nind ? k::ssz(setno[i]) : 1;
        if (n[i] < 0) stop(errmes, "E-Set size not known for coefficient " + std::string(vt::trim_right(k::csnam(csno))));
        d[i] = n[i];
    }

    // 7.
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " (Checking that values of '",
                           std::string(vt::trim_right(k::csnam(csno))), "' are in the required range.)");

    // 8. the values in single precision: values held otherwise (reals in double precision, and
    // integers) are tested as a single-precision copy
    const char type = k::cstp(csno);
    if (type != 'r' && type != 'i') stop(errmes, "E-Expect real values here");
    if (kxbas1::usedoublec || type == 'i') {
        std::int32_t size = 0;
        kxcvsiz("cs", csno, size, errmes);
        std::vector<float> copy;
        try {
            // At least one element is held, so copy.data() is not null for a coefficient without
            // values.
            copy.assign(static_cast<std::size_t>(std::max(size, 1)), 0.0f);
        } catch (const std::bad_alloc&) {
            errmes = "E-Allocation failure";
            termination::error_stop(rname, errmes, termination::alloc_err_id, 5014);
            return;
        }
        kxcuvtv_single(kxbas1::isquorin ? "qr" : "kx", "cs", csno, static_cast<std::int64_t>(copy.size()), copy, errmes);
        // d still equals n here, because the copy has no unused room between its values.
        kxcuv(csno, when, autacc, n, copy.data(), d, silen, minsil, minsfl, rtsiok, contsi, errmes);
    } else {
        test_held_values(csno, when, nind, autacc, n, d, silen, minsil, minsfl, rtsiok, contsi, errmes);
    }

    // 9. a failure stands only when initial values are tested strictly or under automatic accuracy
    if (autacc || rtsiok) return;
    // Reached after a failure without automatic accuracy. Unless initial values are tested
    // strictly, the failure has served as a warning and the caller is told to go on.
    if (inrtst != range_test_modes::initial_values::test) rtsiok = true;
}
