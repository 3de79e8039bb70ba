// Range tests of coefficient values against their declared ranges and the run's range-check
// warnings.
#include "closure/range_checks.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "datastatements/range_tests.hpp"
#include "datastatements/value_access.hpp"
#include "memory/coefficient_sizes.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "tokens/component_labels.hpp"

namespace k = kdkxcom1;

namespace {

// Tests coefficient values against the ranges declared for them and keeps the run's counts of
// warnings. declared_range turns the stored text of a range into clauses, and warn_out_of_range
// walks an array of values, writes a warning for each one that in_range rejects and returns their
// number. kxcuv does this for initial values and test_updated_values for updated or extrapolated
// ones, and both set contsi to false when the subinterval is to be done again. The counters are
// shared state: kxirwa clears them, the tests add to them and kxerwa reports them at the end.
[[noreturn]] void stop(std::string_view caller, std::string& errmes, std::string text) {
    errmes = std::move(text);
    termination::error_stop(caller, errmes, termination::prog_err_id);
    std::abort();
}

std::string coefficient_name(std::int32_t csno) { return std::string(vt::trim_right(k::csnam(csno))); }

// The label of the value at 0-based position pos of the coefficient's storage of extents d, with
// quoted element names: C("a","b").
std::string value_label(std::int32_t csno, std::int64_t pos, const std::int32_t d[7]) {
    std::int32_t e[7] = {0, 0, 0, 0, 0, 0, 0};
    // Peels off one index at a time, first index fastest. With extents 3 and 4, position 7 gives 7
    // % 3 + 1 = 2, then 7 / 3 = 2 and 2 % 4 + 1 = 3, so the element is (2,3). An extent of zero or
    // less counts as 1.
    for (std::int32_t i = 0; i < 7; ++i) {
        const std::int64_t ext = d[i] > 0 ? d[i] : 1;
        e[i] = static_cast<std::int32_t>(pos % ext + 1);
        pos /= ext;
    }
    // The label is built with an errmes of its own, so the caller's message is left alone.
    std::string chstr(128, ' '), errmes;
    std::int32_t lchstr = 0;
    kxcvac("cs", csno, false, 0, e[0], e[1], e[2], e[3], e[4], e[5], e[6], ",", true, chstr, lchstr, errmes);
    return chstr.substr(0, static_cast<std::size_t>(lchstr > 0 ? lchstr : 0));
}

// The shortest text that reads back as the same single-precision value.
std::string real_text(float v) {
    char buf[32];
    // to_chars writes no closing null, so the text ends at r.ptr. A value stored from 0.1 shows as
    // 0.1 and not with the digits of its nearest binary fraction.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Writes the warning (followed by the value's label, the value and the range) for each value of
// the tested part out of range: extents n(1..7) of the storage extents d(1..7), first index
// fastest. The number of values out of range comes back.
std::int32_t warn_out_of_range(std::string_view caller, std::int32_t csno, const std::vector<range_checks::clause>& range,
                               const std::int32_t n[7], const float* values, const std::int32_t d[7],
                               std::string_view warning, std::string& errmes) {
    std::int64_t ext[7], stride[7];
    std::int64_t total = 1, s = 1;
    for (int i = 0; i < 7; ++i) {
        // An extent of zero or less in n means no values at all, while in d it counts as 1 so that
        // the strides stay usable. Dimensions not in use must therefore be given as 1 in n.
        ext[i] = n[i] > 0 ? n[i] : 0;
        // Strides follow the storage and not the tested part. With n 2, 2 and d 3, 2 they are 1
        // and 3, and the positions visited are 0, 1, 3, 4.
        stride[i] = s;
        s *= d[i] > 0 ? d[i] : 1;
        total *= ext[i];
        if (n[i] > (d[i] > 0 ? d[i] : 1)) stop(caller, errmes, "E-Extents larger than the storage");
    }
    if (total == 0) return 0;
    std::int64_t idx[7] = {0, 0, 0, 0, 0, 0, 0};
    std::int32_t out = 0;
    const std::string text = range_checks::range_text(range);
    for (std::int64_t count = 0; count < total; ++count) {
        std::int64_t pos = 0;
        for (int i = 0; i < 7; ++i) pos += idx[i] * stride[i];
        const float v = values[pos];
        if (!range_checks::in_range(v, range)) {
            ++out;
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, std::string(warning),
                                   value_label(csno, pos, d), " = ", real_text(v), " (required: ", text,
                                   ").");
        }
        // Counts like an odometer: the first index goes up, and one that reaches its extent
        // returns to 0 and carries into the next.
        for (int i = 0; i < 7; ++i) {
            if (++idx[i] < ext[i]) break;
            idx[i] = 0;
        }
    }
    return out;
}

// The subinterval is at the least length and the run is to go on there.
bool at_least_length(double silen, float minsil, range_test_modes::minimum_fails minsfl) {
    // Both conditions are needed: at the least length the run goes on only if minsfl says so,
    // otherwise the callers ask for the subinterval to be redone.
    return silen <= static_cast<double>(minsil) && minsfl == range_test_modes::minimum_fails::go_on;
}

}  // namespace

namespace range_checks {

std::vector<clause> declared_range(std::int32_t csno, std::string& errmes) {
    std::vector<clause> out;
    if (csno < 1 || csno > k::numcs) stop("KXCUV", errmes, "E-CSNO out of range: " + std::to_string(csno));
    const std::int32_t p = k::csvrp(csno);
    // No declared range is not an error; the empty result tells the callers that there is nothing
    // to test.
    if (p == 0) return out;
    const auto bad = [&]() {
        stop("KXCUV", errmes, "E-Bad declared range of coefficient " + coefficient_name(csno));
    };
    const std::int64_t last = std::min<std::int64_t>(qrinc1::tpcsvr, qrinc1::csvrst.size());
    // The sign of the pointer does not matter here: the text starts at its absolute value.
    std::int64_t at = p < 0 ? -static_cast<std::int64_t>(p) : p;
    if (at > last) bad();
    std::string text;
    for (; at <= last; ++at) {
        const char c = qrinc1::csvrst(at);
        if (c == ';') break;
        text += c;
    }
    // The loop ends beyond last only if no semicolon was found, so a text that is cut off is
    // refused just like an empty one.
    if (at > last || text.empty()) bad();
    std::string_view rest(text);
    // Takes one clause per turn, up to the next comma. The text GE0,LE1; gives the clauses ge 0
    // and le 1. A comma at the end leaves an empty clause, which is refused as too short.
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view one = rest.substr(0, comma);
        if (one.size() < 3) bad();
        clause cl;
        const std::string rel = vt::upper_ascii(one.substr(0, 2));
        if (rel == "LT") cl.rel = relation::lt;
        else if (rel == "LE") cl.rel = relation::le;
        else if (rel == "GT") cl.rel = relation::gt;
        else if (rel == "GE") cl.rel = relation::ge;
        else bad();
        const std::string_view num = vt::trim(one.substr(2));
        double b = 0.0;
        const auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), b);
        // The whole text after the relation must be a number: 1x stops early and is refused, and
        // so is a leading plus sign, which from_chars does not accept.
        if (num.empty() || ec != std::errc() || ptr != num.data() + num.size()) bad();
        // The bound is rounded to single precision like the values it is compared with. Against a
        // double 0.1, a single-precision 0.1 would be slightly larger and fail LE 0.1.
        cl.bound = static_cast<float>(b);
        out.push_back(cl);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return out;
}

bool in_range(float value, const std::vector<clause>& clauses) {
    // All clauses must hold, and an empty list accepts everything. The comparisons are negated on
    // purpose of the not-a-number case: such a value compares false with any bound and so counts
    // as out of range.
    for (const clause& c : clauses) {
        switch (c.rel) {
            case relation::lt: if (!(value < c.bound)) return false; break;
            case relation::le: if (!(value <= c.bound)) return false; break;
            case relation::gt: if (!(value > c.bound)) return false; break;
            case relation::ge: if (!(value >= c.bound)) return false; break;
        }
    }
    return true;
}

std::string range_text(const std::vector<clause>& clauses) {
    std::string s;
    for (const clause& c : clauses) {
        if (!s.empty()) s += " and ";
        // Indexed by the numeric value of the relation, so the order of these names must follow
        // that of the enumeration.
        static constexpr const char* names[] = {"LT ", "LE ", "GT ", "GE "};
        s += names[static_cast<int>(c.rel)];
        s += real_text(c.bound);
    }
    return s;
}

void test_updated_values(range_test_modes::updated_kind kind, bool autacc, double silen, float minsil,
                         range_test_modes::minimum_fails minsfl, range_test_modes::updated_values udrtst,
                         bool& contsi, std::string& errmes) {
    vt_callinfo::scope ci("TEST_UPDATED_VALUES");
    // Set before the first return, so a caller that has this kind of test switched off is told to
    // continue.
    contsi = true;
    if (!range_test_modes::tests_kind(udrtst, kind)) return;
    std::int32_t out = 0;
    for (std::int32_t c = 1; c <= k::numcs; ++c) {
        // A negative pointer is passed over here, although declared_range could read it.
        // Coefficients that are not allocated are skipped before their values are asked for.
        if (k::csvrp(c) <= 0 || k::csiufm(c) != 'y' || k::cstp(c) != 'r' || k::cspostsim(c) != 'n' ||
            !k::csisallocated(c))
            continue;
        const std::vector<clause> range = declared_range(c, errmes);
        if (range.empty()) continue;
        // The values, in single precision, laid out by the sizes of the argument sets.
        const std::int32_t nind = k::csnind(c);
        if (nind > 7) stop("TEST_UPDATED_VALUES", errmes, "E-Not implemented NIND>7 here");
        // Dimensions beyond the coefficient's own stay 1, since a 0 would make the number of
        // values zero and nothing would be tested. A coefficient without arguments is thus tested
        // as a single value.
        std::int32_t n[7] = {1, 1, 1, 1, 1, 1, 1};
        for (std::int32_t i = 0; i < nind; ++i) {
            const std::int64_t p = static_cast<std::int64_t>(k::csstnp(c)) + i;
            // The position and then the set number are tested before either is used as an index;
            // the order of the conditions matters.
            if (p < 1 || p > qrinc1::csstn.size() || qrinc1::csstn(p) < 1 || qrinc1::csstn(p) > k::numst)
                stop("TEST_UPDATED_VALUES", errmes, "E-Argument set out of range for coefficient " + coefficient_name(c));
            n[i] = k::ssz(qrinc1::csstn(p));
            if (n[i] < 0) stop("TEST_UPDATED_VALUES", errmes, "E-Set size not known for coefficient " + coefficient_name(c));
        }
        std::int32_t size = 0;
        kxcvsiz("cs", c, size, errmes);
        // At least one element is kept, so the array handed over below is never empty.
        std::vector<float> values(static_cast<std::size_t>(std::max(size, 1)), 0.0f);
        std::vector<std::int32_t> unused(1, 0);
        kxcuvtv(kxbas1::isquorin ? "qr" : "kx", "cs", c, true, static_cast<std::int64_t>(values.size()), values, 1, 1,
                unused, 1, errmes);
        // n serves both as extents and as storage, because the fetched values lie close together
        // without gaps.
        out += warn_out_of_range("TEST_UPDATED_VALUES", c, range, n, values.data(), n,
                                 kind == range_test_modes::updated_kind::updated
                                     ? " %% W-Updated value out of range. "
                                     : " %% W-Extrapolated value out of range. ",
                                 errmes);
    }
    if (out == 0) return;
    // Under automatic accuracy a subinterval that takes a value out of its range is done again
    // shorter: its values are not kept, so they are not counted among the warnings of the run.
    if (autacc && udrtst != range_test_modes::updated_values::warn) {
        if (!at_least_length(silen, minsil, minsfl)) {
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, " (Will redo this subinterval.)");
            contsi = false;
            return;
        }
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               "(But continuing since subinterval length is minimum.)");
    }
    kxrcw1::numupdrangewarnings += out;
}

}  // namespace range_checks

void kxirwa() {
    // Must run before the tests of a run, since those only add to the counters and earlier counts
    // would otherwise show up in the final report.
    kxrcw1::numinitrangewarnings = 0;
    kxrcw1::numupdrangewarnings = 0;
    kxbas1::naswn = 0;
}

void kxcuv(std::int32_t csno, std::string_view when, bool autacc, const std::int32_t n[7],
           const float* values, const std::int32_t d[7], double silen, float minsil,
           range_test_modes::minimum_fails minsfl, bool& rtsiok, bool& contsi, std::string& errmes) {
    vt_callinfo::scope ci("KXCUV");
    // Trailing blanks are ignored, and any other value than s stops the run.
    if (vt::trim_right(when) != "s") stop("KXCUV", errmes, "E-Unexpected WHEN");
    const std::vector<range_checks::clause> range = range_checks::declared_range(csno, errmes);
    contsi = true;
    if (range.empty()) return;
    const std::int32_t out = warn_out_of_range("KXCUV", csno, range, n, values, d, " %% W-Initial value out of range. ", errmes);
    // Counted before the decision about redoing, so unlike in test_updated_values the warnings of
    // a subinterval that is redone remain in the total.
    kxrcw1::numinitrangewarnings += out;
    if (out == 0) return;
    // rtsiok is only ever lowered here and is untouched when all is in range, so the caller has to
    // set it to true beforehand.
    if (kxrcw2::inrtst != range_test_modes::initial_values::warn) rtsiok = false;
    if (autacc) {
        if (at_least_length(silen, minsil, minsfl)) {
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   "(But continuing since subinterval length is minimum.)");
        } else {
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, " (Will redo this subinterval.)");
            contsi = false;
        }
    }
}

void kxcaiv(std::int32_t kstepa, std::int32_t kmstsl, std::int32_t ksinta, bool autacc, bool postsimpass3,
            double silen, float minsil, range_test_modes::minimum_fails minsfl,
            range_test_modes::updated_values udrtst, range_test_modes::initial_values inrtst, bool& ovok,
            bool& contsi, std::string& errmes) {
    vt_callinfo::scope ci("KXCAIV");
    ovok = true;
    contsi = true;
    for (std::int32_t c = 1; c <= k::numcs; ++c) {
        if (k::csvrp(c) == 0) continue;
        // Fresh flags for each coefficient keep one result from leaking into the next.
        bool rt = true, cs = true;
        kxpcuv(c, "s", kstepa, kmstsl, ksinta, autacc, postsimpass3, silen, minsil, minsfl, udrtst, inrtst, rt, cs,
               errmes);
        // One failure settles the overall answer, but the loop goes on so that the remaining
        // coefficients are tested too.
        ovok = ovok && rt;
        contsi = contsi && cs;
    }
}

void kxerwa(std::string& /*errmes*/) {
    vt_callinfo::scope ci("KXERWA");
    // The counters are only read, not cleared. A count of zero writes nothing, so a run without
    // warnings ends without these messages.
    const std::int32_t nin = kxrcw1::numinitrangewarnings, nud = kxrcw1::numupdrangewarnings;
    if (nin > 0)
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% There were ", std::to_string(nin),
                               " warnings about initial values out of their required range.",
                               "\\\\n    Search the LOG file for \"W-Initial value out of range\".");
    if (nud > 0)
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% There were ", std::to_string(nud),
                               " warnings about updated values out of their required range.");
    if (kxbas1::naswn > 0) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% ", std::to_string(kxbas1::naswn),
                               " assertions failed and were only warned about.");
        if (!vt::is_blank(kxbas1::assertfailfilename))
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "    The values concerned are on file ",
                                   std::string(vt::trim_right(kxbas1::assertfailfilename)), ".");
    }
}
