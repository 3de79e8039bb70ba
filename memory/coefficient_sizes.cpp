// Sizes of coefficients and variables once the run-time set sizes are known, and the checks
// against the largest 4-byte integer and the compiler's largest array.
#include "memory/coefficient_sizes.hpp"

#include "manualrefs/vtmanref.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_memprobe.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"

namespace {
// The product of a and b as the 4-byte arithmetic of the classic code gives it: formed in 64
// bits and cut to 32, never by signed overflow.
std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
    // The cut can land on either sign: 50000 * 50000 = 2500000000 comes back as -1794967296, while
    // 65536 * 65536 comes back as 0. A negative result therefore proves an overflow of
    // non-negative factors, but a non-negative one does not rule it out.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(a) * b));
}

// Where the argument sets of one coefficient or variable stand: positions start to start + count -
// 1, counted from 1, in a list owned by qrinc1. It holds a pointer, not a copy, so it follows
// later changes of that list.
struct arg_sets {
    bool iscs = false;
    const vt::array1<std::int32_t>* list = nullptr;
    std::int32_t start = 0;
    std::int32_t count = 0;
};

// The argument sets of coefficient or variable csvcno; false after a stop that returned.
bool argument_sets(const char* rout, std::string_view csvctp, std::int32_t csvcno, arg_sets& a) {
    using namespace kdkxcom1;
    if (csvctp == "cs") {
        // The number must lie within both the count in use and the table as allocated, so that the
        // lookups below do not start from a number the tables never reached.
        if (csvcno < 1 || csvcno > numcs || csvcno > csnind.size()) {
            termination::error_stop(rout, "E - csno out of range", termination::prog_err_id);
            return false;
        }
        a = {true, &qrinc1::csstn, csstnp(csvcno), csnind(csvcno)};
    } else if (csvctp == "vc") {
        if (csvcno < 1 || csvcno > numvc || csvcno > vcnind.size()) {
            termination::error_stop(rout, "E - vcno out of range", termination::prog_err_id);
            return false;
        }
        a = {false, &qrinc1::vcstn, vcstnp(csvcno), vcnind(csvcno)};
    } else {
        termination::error_stop(rout, "E-bad csvctp (cs/vc)", termination::prog_err_id);
        return false;
    }
    // Positions taken from the tables are checked before use.
    if (a.count < 0 || a.count > kdkxcom1::mmnargs ||
        (a.count > 0 && (a.start < 1 || std::int64_t{a.start} + a.count - 1 > a.list->size()))) {
        // The last position, start + count - 1, is formed in 64 bits so that a large start cannot
        // wrap round the test. With a count of 0 no element is read and start is not looked at.
        // The bound mmnargs matters to the callers, whose local size arrays have exactly that many
        // places.
        termination::error_stop(rout, "E-Argument sets outside their list", termination::prog_err_id);
        return false;
    }
    return true;
}

// Sizes of the argument sets into sizes[0..count-1]; false after a stop that returned.
bool set_sizes(const char* rout, const arg_sets& a, std::int32_t* sizes) {
    for (std::int32_t i = 0; i < a.count; ++i) {
        const std::int32_t setno = (*a.list)(a.start + i);
        // The set number comes out of a table, so it is checked before it indexes ssz.
        if (setno < 1 || setno > kdkxcom1::ssz.size()) {
            termination::error_stop(rout, "E-Set number out of range", termination::prog_err_id);
            return false;
        }
        sizes[i] = kdkxcom1::ssz(setno);
        // A size of 0 is accepted and makes the whole product 0; just negative sizes stop the run.
        if (sizes[i] < 0) {
            termination::error_stop(rout, "E-Set size should not be negative", termination::prog_err_id);
            return false;
        }
    }
    return true;
}
}  // namespace

namespace vt_sizes {

// The value arrives as text and is converted here. After a stop that returned the result is 0;
// count_limit is then 0 as well, and kxtarsz refuses any positive product.
std::int32_t max_int(const char* rout) {
    std::string text;
    std::int32_t len = 0;
    std::string em;
    vtbnfc("max int", text, len, em);
    bool ok = false;
    std::int32_t value = 0;
    vtctip(vt::trim(text), ok, value, em);
    if (!ok || value <= 0) {
        termination::error_stop(rout, "E-Expect integer from max int call", termination::prog_err_id);
        return 0;
    }
    return value;
}

// For 2147483647 the conversion to single precision gives 2147483648 and the limit becomes
// 2168958464. Counts between the largest integer and this limit pass the comparison in kxtarsz,
// but there the wrapped 4-byte product is negative, which catches them.
double count_limit(std::int32_t maxint) { return static_cast<double>(static_cast<float>(maxint) * 1.01f); }

// Any type other than "cs" is described as a variable. The result is padded to 80 characters, so
// the message code trims it on the right before use.
std::string description(std::string_view csvctp, std::int32_t csvcno) {
    std::string d;
    if (csvctp == "cs")
        d = "Coefficient " + vt::pad(kdkxcom1::csnam(csvcno), 12);
    else
        d = "Variable " + vt::pad(kdkxcom1::vcnam(csvcno), 15);
    return vt::pad(d, 80);
}

}  // namespace vt_sizes

// A failed check leaves size as the caller set it, which is why the callers here start from 0. Set
// sizes 10 and 20 with a string length of 12 give 10 * 20 * 12 = 2400.
void kxcvsizi8(std::string_view csvctp, std::int32_t csvcno, std::int64_t& size, std::string&) {
    vt_callinfo::scope ci("KXCVSIZI8");
    arg_sets a;
    if (!argument_sets("KXCVSIZI8", csvctp, csvcno, a)) return;
    // Large enough for every accepted count, since argument_sets refuses more than mmnargs sets.
    std::int32_t sizes[kdkxcom1::mmnargs] = {};
    if (!set_sizes("KXCVSIZI8", a, sizes)) return;
    std::uint64_t product = 1;
    // The multiplication is unsigned because a product beyond 64 bits then wraps in a defined way
    // instead of being a signed overflow.
    for (std::int32_t i = 0; i < a.count; ++i) product *= static_cast<std::uint64_t>(sizes[i]);
    if (a.iscs && kdkxcom1::cstp(csvcno) == 's')
        product *= static_cast<std::uint64_t>(std::int64_t{kdkxcom1::cschlen(csvcno)});
    size = static_cast<std::int64_t>(product);
}

// Forms the product twice, in 4-byte arithmetic and in double precision, because each catches what
// the other misses. 70000 * 70000 = 4900000000 wraps to 605032704, which looks valid, but the
// double exceeds the limit. With ndim 0 the result is 1.
void kxtarsz(std::int32_t ndim, const std::int32_t* dimsizes, std::string_view arraydescstring,
             std::int32_t& totalsize, std::string& errmes) {
    vt_callinfo::scope ci("KXTARSZ");
    const std::int32_t maxint = vt_sizes::max_int("KXTARSZ");
    std::int32_t product = 1;
    double dproduct = 1.0;
    bool too_large = false;
    for (std::int32_t i = 0; i < ndim; ++i) {
        product = wrap_mul(product, dimsizes[i]);
        dproduct *= static_cast<double>(dimsizes[i]);
        // Tested after each factor, because a later multiplication can turn a negative product
        // positive again.
        if (product < 0) too_large = true;
    }
    if (dproduct > vt_sizes::count_limit(maxint)) too_large = true;
    if (!too_large) {
        totalsize = product;
        return;
    }
    // A refused array reports a total of 0, set before the stop so that the caller has a defined
    // value if the stop returns.
    totalsize = 0;
    vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0,
                           "\\\\n %% It seems that the array for " + std::string(vt::trim_right(arraydescstring)) +
                               " has size\\\\n   larger than ",
                           std::to_string(maxint) + ". At present Vortane does not allow such arrays.");
    vtmanref::manreftt("vtd9.4.1.1", "[See section 4.1.1 of VTD-9.]", errmes);
    termination::error_stop("KXTARSZ", "E-One array too large", termination::user_err_id);
}

// Multiplies the set sizes itself and lets kxtarsz do the same work with the checks. Size is
// written at the very end, so it keeps its old value when a check here returns early.
void kxcvsiz(std::string_view csvctp, std::int32_t csvcno, std::int32_t& size, std::string& errmes) {
    vt_callinfo::scope ci("KXCVSIZ");
    arg_sets a;
    if (!argument_sets("KXCVSIZ", csvctp, csvcno, a)) return;
    std::int32_t sizes[kdkxcom1::mmnargs] = {};
    if (!set_sizes("KXCVSIZ", a, sizes)) return;
    std::int32_t product = 1;
    for (std::int32_t i = 0; i < a.count; ++i) product = wrap_mul(product, sizes[i]);
    const std::string desc = vt_sizes::description(csvctp, csvcno);
    const char st = a.iscs ? ' ' : kdkxcom1::vcstat(csvcno);
    // Coefficients are checked whatever their status; variables just for the statuses 'c', 'b' and
    // 'B'. For other variables the wrapped product is passed on without a check.
    if (a.iscs || st == 'c' || st == 'b' || st == 'B') {
        std::int32_t checked = 0;
        kxtarsz(a.count, sizes, desc, checked, errmes);
        if (checked != product) {
            termination::error_stop("KXCVSIZ", "E-SIZE1 problem", termination::prog_err_id);
            return;
        }
    }
    // The string length multiplies last; that product is checked the same way.
    if (a.iscs && kdkxcom1::cstp(csvcno) == 's') {
        // The product is copied into the array first, so the same variable can then receive the
        // checked total.
        const std::int32_t two[2] = {product, kdkxcom1::cschlen(csvcno)};
        kxtarsz(2, two, desc, product, errmes);
    }
    size = product;
}

// A variable counts 4 bytes a value whatever usedoublec says; that switch affects real
// coefficients alone. 1000 real values take 8000 bytes in double precision and 4000 otherwise.
void kxcvsizbytes(std::string_view csvctp, std::int32_t csvcno, std::int64_t& sizebytes, std::string& errmes) {
    vt_callinfo::scope ci("KXCVSIZBYTES");
    std::int64_t values = 0;
    kxcvsizi8(csvctp, csvcno, values, errmes);
    if (csvctp != "cs") {
        sizebytes = values * 4;
        return;
    }
    switch (kdkxcom1::cstp(csvcno)) {
        case 'r': sizebytes = values * (kxbas1::usedoublec ? 8 : 4); break;
        case 'i': sizebytes = values * 4; break;
        case 's': sizebytes = values; break;  // the values already count characters
        default:
            termination::error_stop("KXCVSIZBYTES", std::string("E-Unexpected CSTP: ") + kdkxcom1::cstp(csvcno),
                                    termination::prog_err_id);
    }
}

// Translates the type into the letter vttoobigtoa is given: 'd' or 'r' for reals, 'i' for
// integers, 'c' for strings, and 'r' for a variable. An unexpected type stops here, before any
// bytes are counted.
void kxtarsz2(std::string_view csvctp, std::int32_t csvcno, std::string& errmes) {
    vt_callinfo::scope ci("KXTARSZ2");
    arg_sets a;
    if (!argument_sets("KXTARSZ2", csvctp, csvcno, a)) return;
    char kind = 'r';
    if (a.iscs) {
        switch (kdkxcom1::cstp(csvcno)) {
            case 'r': kind = kxbas1::usedoublec ? 'd' : 'r'; break;
            case 'i': kind = 'i'; break;
            case 's': kind = 'c'; break;
            default:
                termination::error_stop("KXTARSZ2", std::string("E-Unexpected CSTP: ") + kdkxcom1::cstp(csvcno),
                                        termination::prog_err_id);
                return;
        }
    }
    std::int64_t bytes = 0;
    kxcvsizbytes(csvctp, csvcno, bytes, errmes);
    bool toobig = false;
    std::int64_t limit = 0;
    // The view covers the single character kind, without a terminator, so its length of 1 has to
    // be given.
    vttoobigtoa(bytes, std::string_view(&kind, 1), toobig, limit, errmes);
    if (!toobig) return;
    vt_output::vt_to_out_5(
        vt_output::out_mode::terminal, 0,
        "\\\\n %% The array for " + std::string(vt::trim_right(vt_sizes::description(csvctp, csvcno))) +
            " has size ",
        std::to_string(bytes), " bytes. The current", "\\\\n   compiler does not allow arrays larger than ",
        std::to_string(limit) + " bytes.");
    termination::error_stop("KXTARSZ2", "E-One array too large", termination::user_err_id);
}

void kxobsz(std::int32_t mmnob, std::int32_t numob, const vt::array1<std::int32_t>& obnind, std::int32_t dobstn,
            const vt::array1<std::int32_t>& obstn, const vt::array1<char>& obinch, std::int32_t,
            const vt::array1<std::int32_t>& stsz, vt::array1<std::int32_t>& obsz, std::string&) {
    vt_callinfo::scope ci("KXOBSZ");
    // One test for all the tables indexed by object number, made before the loop so that the loop
    // can index them freely.
    if (numob > mmnob || numob > obnind.size() || numob > obinch.size() || numob > obsz.size()) {
        termination::error_stop("KXOBSZ", "E-NUMOB beyond the object table", termination::prog_err_id);
        return;
    }
    // The number of entries of obstn used by the objects so far. With counts 2 and 1, object 1
    // reads positions 1 and 2 and object 2 reads position 3.
    std::int64_t pos = 0;
    for (std::int32_t i = 1; i <= numob; ++i) {
        const std::int32_t n = obnind(i);
        if (n < 0 || pos + n > std::min<std::int64_t>(dobstn, obstn.size())) {
            termination::error_stop("KXOBSZ", "E-Argument sets beyond OBSTN", termination::prog_err_id);
            return;
        }
        if (obinch(i) == 'y') {
            std::int32_t product = 1;
            for (std::int32_t k = 1; k <= n; ++k) {
                const std::int32_t s = obstn(pos + k);
                if (s < 1 || s > stsz.size()) {
                    termination::error_stop("KXOBSZ", "E-Set number out of range", termination::prog_err_id);
                    return;
                }
                // The product wraps without a check against the largest integer. An object without
                // arguments keeps the starting value 1.
                product = wrap_mul(product, stsz(s));
            }
            obsz(i) = product;
        } else if (obinch(i) == 'n') {
            // No set is looked up for such an object, but pos still moves past its entries below;
            // otherwise all later objects would read the wrong sets.
            obsz(i) = 0;
        } else {
            termination::error_stop("KXOBSZ", "E-Unexpected OBINCH", termination::prog_err_id);
            return;
        }
        pos += n;
    }
}

// Uses the recorded cssize instead of multiplying set sizes, so it depends on that table being
// filled. 500 real values in double precision give 4000 bytes; a type cs_value_bytes does not know
// gives 0.
std::int64_t kxcssizebytes(std::int32_t csno) {
    using namespace kdkxcom1;
    if (csno < 1 || csno > cssize.size()) {
        termination::error_stop("KXCSSIZEBYTES", "E - csno out of range", termination::prog_err_id);
        return 0;
    }
    return cssize(csno) * cs_value_bytes(cstp(csno), kxbas1::usedoublec);  // a string's cssize counts characters
}

std::int64_t kxcsmr(std::int32_t csno, std::string& errmes) {
    vt_callinfo::scope ci("KXCSMR");
    std::int32_t mmrdr = 0;
    vtbnf1("mmrdr", mmrdr, errmes);
    std::int64_t values = 0;
    kxcvsizi8("cs", csno, values, errmes);
    // The integer division rounds down. With mmrdr at 200 a record takes 180 values: 1 to 180
    // values give 2 and 181 give 3. No values also give 2, because -1 / 180 is cut to 0.
    return 2 + (values - 1) / (mmrdr - 20);
}
