// Value access by kind and number: view dispatch, one value, copies out and in.
#include "datastatements/value_access.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "datastatements/item_tables.hpp"
#include "datastatements/value_writer.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

using ds_items::stop;

// Twelve is the largest argument count with a folding function below (kxca712). Seven is the rank
// at which folding takes place, and items held at ranks 8 to 11 are fetched through a flat view
// instead.
constexpr std::int32_t max_folded_nind = 12;
constexpr std::int32_t folded_rank = 7;
constexpr std::int32_t flat_fetch_max = 11;

// Offset from 0 of the element at idx[0..rank-1] (1-based along each dimension) of view v; -1
// when an index lies outside its extent or the view has another rank.
template <typename T>
std::int64_t view_offset(const vt_pointers::nd_view<T>& v, std::int32_t rank, const std::int64_t* idx) {
    if (v.first == nullptr || v.rank != rank) return -1;
    // The first index varies fastest. With extents 3 and 4, the element (2,3) gives (2-1)*1 +
    // (3-1)*3 = 7. Valid offsets start at 0, which leaves -1 free to signal failure.
    std::int64_t off = 0, stride = 1;
    for (std::int32_t k = 0; k < rank; ++k) {
        const std::int64_t e = v.extent[static_cast<std::size_t>(k)];
        if (idx[k] < 1 || idx[k] > e) return -1;
        off += (idx[k] - 1) * stride;
        stride *= e;
    }
    return off;
}

// The folded position over argument sets 7..n (positions i7..), shared by kxca78..kxca712.
std::int64_t folded_position(const char* rout, std::int32_t n, std::string_view csvctp, std::int32_t csvcno,
                             std::initializer_list<std::int64_t> trailing) {
    // Turns the positions in arguments 7 to n into the single index used for the seventh dimension
    // of a folded item. The trailing list must hold n-6 positions in argument order; n is checked
    // against the item's real argument count before its sets are used.
    vt_callinfo::scope ci(rout);
    std::string errmes;
    const bool iscs = csvctp == "cs" || csvctp == "uc";
    if (!iscs && csvctp != "vc") {
        stop(rout, "E-Unexpected CSVCTP: " + std::string(csvctp), termination::prog_err_id, errmes);
        return 0;
    }
    const ds_items::item it = ds_items::item_args(rout, iscs, csvcno);
    if (it.nind != n) {
        // Going on would use argument sets the item does not have.
        vt_output::vt_to_out_n(
            vt_output::out_mode::terminal, 0, "** ", rout, ". Expect NIND=", m_str::str_from_int(n),
            " but found NIND=", m_str::str_from_int(it.nind), ". Please tell Vortane developers. **");
        stop(rout, "E-Argument count does not match", termination::prog_err_id, errmes);
        return 0;
    }
    // Both arrays have 15 entries starting at 1, and only the first n-6 are replaced, so the
    // unused ones are neutral dimensions of size 1.
    vt::array1<std::int64_t> pos(15, 1), dims(15, 1);
    std::int32_t k = 1;
    for (std::int64_t p : trailing) {
        pos(k) = p;
        // The sets are counted from 0, so k = 1 picks sets[6], the seventh argument's set, to go
        // with i7.
        dims(k) = ds_items::set_size(rout, it.sets[static_cast<std::size_t>(5 + k)]);
        ++k;
    }
    std::int64_t result = 0;
    vtarrposi8(n - 6, 15, pos, dims, result, errmes);
    return result;
}

}  // namespace

void kxptrdim(std::string_view csvctp, std::int32_t csvcno, std::int32_t& pointerdim, std::string& errmes) {
    vt_callinfo::scope ci("KXPTRDIM");
    const char* const me = "KXPTRDIM";
    const bool iscs = csvctp == "cs" || csvctp == "uc";
    if (!iscs && csvctp != "vc") return stop(me, "E-Unexpected CSVCTP: " + std::string(csvctp), termination::prog_err_id, errmes);
    const ds_items::item it = ds_items::item_args(me, iscs, csvcno);
    // Strings, all items of the interpreting program and items with fewer than two arguments are
    // held at rank 1. The other cases depend on maxdimptrkxprog: an item with nine arguments has
    // rank 7 when that limit is 7, and rank 9 otherwise.
    if ((iscs && it.type == 's') || kxbas1::isquorin || it.nind < 2) {
        pointerdim = 1;
    } else if (it.nind > folded_rank && kxbas1::maxdimptrkxprog == folded_rank) {
        pointerdim = folded_rank;
    } else {
        pointerdim = it.nind;
    }
}

// This function and the four after it differ only in the argument count they insist on and the
// number of positions they pass; folded_position does the work for all of them.
std::int64_t kxca78(std::string_view csvctp, std::int32_t csvcno, std::int64_t i7, std::int64_t i8) {
    return folded_position("KXCA78", 8, csvctp, csvcno, {i7, i8});
}
std::int64_t kxca79(std::string_view csvctp, std::int32_t csvcno, std::int64_t i7, std::int64_t i8, std::int64_t i9) {
    return folded_position("KXCA79", 9, csvctp, csvcno, {i7, i8, i9});
}
std::int64_t kxca710(std::string_view csvctp, std::int32_t csvcno, std::int64_t i7, std::int64_t i8, std::int64_t i9,
                     std::int64_t i10) {
    return folded_position("KXCA710", 10, csvctp, csvcno, {i7, i8, i9, i10});
}
std::int64_t kxca711(std::string_view csvctp, std::int32_t csvcno, std::int64_t i7, std::int64_t i8, std::int64_t i9,
                     std::int64_t i10, std::int64_t i11) {
    return folded_position("KXCA711", 11, csvctp, csvcno, {i7, i8, i9, i10, i11});
}
// The last of the family, with six trailing positions. Raising max_folded_nind needs a further
// function here and a further case in the switch of kxget1vri.
std::int64_t kxca712(std::string_view csvctp, std::int32_t csvcno, std::int64_t i7, std::int64_t i8, std::int64_t i9,
                     std::int64_t i10, std::int64_t i11, std::int64_t i12) {
    return folded_position("KXCA712", 12, csvctp, csvcno, {i7, i8, i9, i10, i11, i12});
}

// Finds the holders and the type of the item, converts argarray to indices for the rank at which
// the item is stored, and reads one element. An integer coefficient returns with isreal and
// isdouble both false and its value in intvalue.
void kxget1vri(std::int32_t csvcno, std::string_view csvctp, const vt::array1<std::int64_t>& argarray, bool& isreal,
               bool& isdouble, float& realvalue, double& doublevalue, std::int32_t& intvalue, std::string& errmes) {
    vt_callinfo::scope ci("KXGET1VRI");
    const char* const me = "KXGET1VRI";
    isreal = false;
    isdouble = false;
    ds_items::holders h;
    ds_items::item it;
    bool isint = false;
    if (csvctp == "cs") {
        if (csvcno < 1 || csvcno > kdkxcom1::numcs) return stop(me, "E - csno out of range", termination::prog_err_id, errmes);
        it = ds_items::item_args(me, true, csvcno);
        kxctp(csvcno, h.r, h.d, h.i, h.c, errmes);
        // For coefficients the precision comes from usedoublec, for variables from usedoublev, so
        // the two kinds can differ within one program.
        if (it.type == 'r') {
            isdouble = kxbas1::usedoublec;
            isreal = !isdouble;
        } else if (it.type == 'i') {
            isint = true;
        }
    } else if (csvctp == "vc") {
        if (csvcno < 1 || csvcno > kdkxcom1::numvc) return stop(me, "E - vcno out of range", termination::prog_err_id, errmes);
        it = ds_items::item_args(me, false, csvcno);
        kxvtp(csvcno, h.r, h.d, errmes);
        isdouble = kxbas1::usedoublev;
        isreal = !isdouble;
    } else {
        return stop(me, "E-Unexpected CSVCTP: " + std::string(csvctp), termination::prog_err_id, errmes);
    }
    // All 15 entries are required even for an item with few arguments, because the position
    // routines are given the full length.
    if (argarray.size() < ds_items::max_args) return stop(me, "E-ArgArray shorter than 15", termination::prog_err_id, errmes);
    std::int32_t pointerdim = 0;
    kxptrdim(csvctp, csvcno, pointerdim, errmes);
    const std::int32_t nind = it.nind;
    const bool hasvalue = isreal || isdouble || isint;

    // The view and the indices within it.
    std::array<std::int64_t, ds_items::max_args> idx{};
    std::int32_t rank = 0;
    // Everything stored at rank 1 ends up with one index: the argument itself, or a position
    // computed over all arguments when the interpreting program holds a larger item flat.
    if (nind <= 1 || kxbas1::isquorin) {
        rank = 1;
        if (nind == 0) {
            // An item without arguments has a single value, so argarray is not consulted.
            idx[0] = 1;
        } else if (nind == 1) {
            idx[0] = argarray(1);
        } else {
            // The interpreting program holds every item flat.
            vt::array1<std::int64_t> dims(ds_items::max_args, 1);
            for (std::int32_t k = 1; k <= nind; ++k) dims(k) = ds_items::set_size(me, it.sets[static_cast<std::size_t>(k - 1)]);
            vtarrposi8(nind, ds_items::max_args, argarray, dims, idx[0], errmes);
        }
    } else if (pointerdim >= 2 && pointerdim <= 6) {
        rank = pointerdim;
        for (std::int32_t k = 0; k < rank; ++k) idx[static_cast<std::size_t>(k)] = argarray(k + 1);
    } else if (pointerdim == folded_rank) {
        rank = folded_rank;
        for (std::int32_t k = 0; k < rank; ++k) idx[static_cast<std::size_t>(k)] = argarray(k + 1);
        // The loop above has put argument 7 in idx[6], which is right for exactly seven arguments.
        // For a folded item that entry is replaced by the combined position: with nine arguments,
        // a(7), a(8) and a(9) become one index while idx[0] to idx[5] stay as they are.
        if (kxbas1::maxdimptrkxprog == folded_rank && nind > folded_rank) {
            if (nind > max_folded_nind)
                return stop(me, "E-Not implemented (compress case) for NIND>12", termination::prog_err_id, errmes);
            auto a = [&](std::int32_t k) { return argarray(k); };
            switch (nind) {
            case 8: idx[6] = kxca78(csvctp, csvcno, a(7), a(8)); break;
            case 9: idx[6] = kxca79(csvctp, csvcno, a(7), a(8), a(9)); break;
            case 10: idx[6] = kxca710(csvctp, csvcno, a(7), a(8), a(9), a(10)); break;
            case 11: idx[6] = kxca711(csvctp, csvcno, a(7), a(8), a(9), a(10), a(11)); break;
            // Only 12 can arrive here, as 8 to 11 have their own cases and larger counts were
            // refused above.
            default: idx[6] = kxca712(csvctp, csvcno, a(7), a(8), a(9), a(10), a(11), a(12)); break;
            }
        }
    } else if (pointerdim >= 8 && pointerdim <= flat_fetch_max) {
        vt_pointers::flat_view<float> fr;
        vt_pointers::flat_view<double> fd;
        vt_pointers::flat_view<std::int32_t> fi;
        // Items kept at their true rank of 8 to 11 are viewed as one long array, and the position
        // is worked out from the set sizes and not from the extents of a view.
        array_utils::flatten_ptr_array(h.r, h.d, h.i, fr, fd, fi, 1, 1, 1, pointerdim);
        vt::array1<std::int64_t> dims(ds_items::max_args, 1);
        for (std::int32_t k = 1; k <= nind; ++k) dims(k) = ds_items::set_size(me, it.sets[static_cast<std::size_t>(k - 1)]);
        // get1vria checks the position and fetches the value itself, hence the return straight
        // after. On this path the two value arguments that do not apply are set to zero, while the
        // path below leaves them untouched.
        get1vria(isreal, fr.n, std::span<const float>(fr.p, static_cast<std::size_t>(std::max<std::int64_t>(fr.n, 0))),
                 isdouble, fd.n, std::span<const double>(fd.p, static_cast<std::size_t>(std::max<std::int64_t>(fd.n, 0))),
                 isint, fi.n,
                 std::span<const std::int32_t>(fi.p, static_cast<std::size_t>(std::max<std::int64_t>(fi.n, 0))),
                 ds_items::max_args, dims, argarray, realvalue, doublevalue, intvalue, errmes);
        return;
    } else {
        return stop(me, "E-Not yet implemented for NIND>11", termination::prog_err_id, errmes);
    }
    // A coefficient that is neither 'r' nor 'i' has no number to give; the three value arguments
    // stay as the caller passed them.
    if (!hasvalue) return;

    // Every position is checked against the view before it is read.
    std::int64_t off = -1;
    // Just one of the three holders is looked at, chosen by the same flags as the read below, so
    // the offset belongs to the view it is applied to.
    if (isreal) off = view_offset(h.r.prvalues(rank), rank, idx.data());
    else if (isdouble) off = view_offset(h.d.pdvalues(rank), rank, idx.data());
    else off = view_offset(h.i.pivalues(rank), rank, idx.data());
    if (off < 0) return stop(me, "E-ArrPosition error", termination::prog_err_id, errmes);
    if (isreal) realvalue = h.r.prvalues(rank).first[off];
    else if (isdouble) doublevalue = h.d.pdvalues(rank).first[off];
    else intvalue = h.i.pivalues(rank).first[off];
}

// Converts argument positions to one position and passes it on to get1vriap, which does the range
// check and the read. Dimensions beyond the item's own arguments should be 1, as kxget1vri sets
// them.
void get1vria(bool usesinglearray, std::int64_t sizesinglearray, std::span<const float> singlearray,
              bool usedoublearray, std::int64_t sizedoublearray, std::span<const double> doublearray,
              bool useintarray, std::int64_t sizeintarray, std::span<const std::int32_t> intarray,
              std::int32_t sizearrays, const vt::array1<std::int64_t>& dimarray,
              const vt::array1<std::int64_t>& argposarray, float& singlevalue, double& doublevalue,
              std::int32_t& intvalue, std::string& errmes) {
    vt_callinfo::scope ci("GET1VRIA");
    if (sizearrays > ds_items::max_args || dimarray.size() < sizearrays || argposarray.size() < sizearrays)
        return stop("GET1VRIA", "E-SizeArrays problem", termination::prog_err_id, errmes);
    // Starting from 0 means that a position never filled in is refused by get1vriap, which accepts
    // nothing below 1.
    std::int64_t position = 0;
    vtarrposi8(sizearrays, sizearrays, argposarray, dimarray, position, errmes);
    get1vriap(usesinglearray, sizesinglearray, singlearray, usedoublearray, sizedoublearray, doublearray, useintarray,
              sizeintarray, intarray, position, singlevalue, doublevalue, intvalue, errmes);
}

void get1vriap(bool usesinglearray, std::int64_t sizesinglearray, std::span<const float> singlearray,
               bool usedoublearray, std::int64_t sizedoublearray, std::span<const double> doublearray,
               bool useintarray, std::int64_t sizeintarray, std::span<const std::int32_t> intarray,
               std::int64_t arrposition, float& singlevalue, double& doublevalue, std::int32_t& intvalue,
               std::string& errmes) {
    vt_callinfo::scope ci("GET1VRIAP");
    const char* const me = "GET1VRIAP";
    // All three results are cleared before the checks, so a refused call leaves zeros and no value
    // from an earlier call.
    singlevalue = 0.0f;
    doublevalue = 0.0;
    intvalue = 0;
    // The flags are added as 0 or 1, and exactly one must be set; otherwise it would be unclear
    // which array the position refers to.
    const std::int32_t nhere = int(usesinglearray) + int(usedoublearray) + int(useintarray);
    if (nhere != 1) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "NHERE=", m_str::str_from_int(nhere));
        return stop(me, "E-Problem with logicals", termination::prog_err_id, errmes);
    }
    // The declared size never reaches past the array handed over.
    auto room = [](std::int64_t declared, std::size_t have) { return std::min<std::int64_t>(declared, static_cast<std::int64_t>(have)); };
    // Takes the smaller of the declared size and the span's length. If 100 is declared for a span
    // of 60 values, the limit is 60 and position 61 is refused.
    const std::int64_t size = usesinglearray   ? room(sizesinglearray, singlearray.size())
                              : usedoublearray ? room(sizedoublearray, doublearray.size())
                                               : room(sizeintarray, intarray.size());
    if (arrposition < 1 || arrposition > size) return stop(me, "E-ArrPosition error", termination::prog_err_id, errmes);
    const auto at = static_cast<std::size_t>(arrposition - 1);
    if (usesinglearray) singlevalue = singlearray[at];
    else if (usedoublearray) doublevalue = doublearray[at];
    else intvalue = intarray[at];
}

// Checks the request and then has kxwcvva copy the whole item into the caller's arrays, starting
// at the given positions. The other copy-out functions kxcuvtv and kxcuvtv_single both end up
// here.
void kxcuvtvsd(std::string_view caller, std::string_view csvctp, std::int32_t csvcno, bool copyupdatedvalues,
               std::int64_t dimoutrealarray, std::span<float> outrealarray, std::int64_t outrealarraystartpos,
               bool copytodouble, std::int64_t dimoutdoublearray, std::span<double> outdoublearray,
               std::int64_t outdoublearraystartpos, std::int64_t dimoutintarray, std::span<std::int32_t> outintarray,
               std::int64_t outintarraystartpos, std::string& errmes) {
    vt_callinfo::scope ci("KXCUVTVSD");
    const char* const me = "KXCUVTVSD";
    using namespace kdkxcom1;
    if (csvctp == "cs") {
        if (csvcno < 1 || csvcno > numcs) return stop(me, "E - csno out of range", termination::prog_err_id, errmes);
    } else if (csvctp == "vc") {
        if (csvcno < 1 || csvcno > numvc) return stop(me, "E - vcno out of range", termination::prog_err_id, errmes);
        // Only variables with one of these three status letters are accepted; any other is
        // reported by name before the stop.
        const char st = vcstat(csvcno);
        if (st != 'b' && st != 'c' && st != 'B') {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " Variable ", "\"",
                                   vt::trim_right(vcnam(csvcno)), "\"", " number ",
                                   m_str::str_from_int(csvcno), " is not in condensed model");
            return stop(me, "E-Variable not in condensed model", termination::prog_err_id, errmes);
        }
    } else {
        return stop(me, "E - bad csvctp (cs/vc)", termination::prog_err_id, errmes);
    }
    if (caller != "kx" && caller != "qr") return stop(me, "E - caller should be kx or qr", termination::prog_err_id, errmes);
    // The item's type decides this, not the caller: values of an integer coefficient go to
    // outintarray, so a caller who may meet one must supply that array.
    const bool intcopy = csvctp == "cs" && cstp(csvcno) == 'i';
    if (copyupdatedvalues) {
        if (csvctp != "cs") return stop(me, "E-Expect CS when are copying updated values", termination::prog_err_id, errmes);
        // The same three conditions as in kxutca: real, marked as updated and not post-simulation.
        if (cspostsim(csvcno) != 'n' || csiufm(csvcno) != 'y' || cstp(csvcno) != 'r') {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "Coefficient is ", "\"",
                                   vt::trim_right(csnam(csvcno)), "\"", " - not updated");
            return stop(me, "E-Invalid CSNO", termination::prog_err_id, errmes);
        }
    }
    // No argument information is given, so the empty spans go with a false flag and the whole item
    // is copied. The row and comma texts have no part in choosing the values.
    kxwcvva(csvctp, csvcno, copyupdatedvalues, "arr-gaps", 0, "", "", false, "row", ",", false, dimoutrealarray,
            outrealarray, outrealarraystartpos, copytodouble, dimoutdoublearray, outdoublearray, outdoublearraystartpos,
            intcopy, dimoutintarray, outintarray, outintarraystartpos, false, {}, {}, true, numss, errmes);
}

void kxcuvtv(std::string_view caller, std::string_view csvctp, std::int32_t csvcno, bool copyupdatedvalues,
             std::int64_t dimoutrealarray, std::span<float> outrealarray, std::int64_t outrealarraystartpos,
             std::int64_t dimoutintarray, std::span<std::int32_t> outintarray, std::int64_t outintarraystartpos,
             std::string& errmes) {
    vt_callinfo::scope ci("KXCUVTV");
    // Fills the double-array parameters, which need something to refer to although copying to
    // double is switched off.
    double dummy = 0.0;
    kxcuvtvsd(caller, csvctp, csvcno, copyupdatedvalues, dimoutrealarray, outrealarray, outrealarraystartpos, false, 1,
              std::span<double>(&dummy, 1), 1, dimoutintarray, outintarray, outintarraystartpos, errmes);
}

// Delivers any numeric item as single precision, converting integer coefficients on the way. A
// float holds integers exactly only up to 16777216, so 16777217 arrives as 16777216.
void kxcuvtv_single(std::string_view caller, std::string_view csvctp, std::int32_t csvcno, std::int64_t dim,
                    std::span<float> out, std::string& errmes) {
    // The range test comes first because cstp is indexed here, before kxcuvtvsd has had the chance
    // to refuse a bad number.
    const bool integer =
        csvctp == "cs" && csvcno >= 1 && csvcno <= kdkxcom1::numcs && kdkxcom1::cstp(csvcno) == 'i';
    const std::int64_t n = std::min<std::int64_t>(dim, static_cast<std::int64_t>(out.size()));
    // Integer values need a buffer of their own, as kxcuvtvsd never puts them in the real array.
    // For other items a single slot is enough to fill the parameter.
    std::vector<std::int32_t> ints(integer && n > 0 ? static_cast<std::size_t>(n) : 1, 0);
    kxcuvtv(caller, csvctp, csvcno, false, dim, out, 1, static_cast<std::int64_t>(ints.size()), ints, 1, errmes);
    if (integer)
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) out[i] = static_cast<float>(ints[i]);
}

// Copies an item to the caller's arrays like kxcuvtvsd, but lets the caller choose between
// arr-gaps and arr-nogaps and passes the item's own sets as explicit argument information.
void kxccuvv(std::string_view csvctp, std::int32_t csvcno, bool writeupdatedvalues, std::string_view writeto,
             bool writereal, std::int64_t dimoutarray, std::span<float> outarray, std::int64_t outarraystartpos,
             bool copytooutarraydbl, std::int64_t dimoutarraydbl, std::span<double> outarraydbl,
             std::int64_t outarraydblstartpos, bool copytooutintarray, std::int64_t dimoutintarray,
             std::span<std::int32_t> outintarray, std::int64_t outintarraystartpos, std::string& errmes) {
    vt_callinfo::scope ci("KXCCUVV");
    const char* const me = "KXCCUVV";
    if (writeto != "arr-gaps" && writeto != "arr-nogaps")
        return stop(me, "E-Unexpected WriteTo: " + std::string(writeto), termination::prog_err_id, errmes);
    const bool iscs = csvctp == "cs";
    if (!iscs && csvctp != "vc") return stop(me, "E - bad csvctp (cs/vc)", termination::prog_err_id, errmes);
    const ds_items::item it = ds_items::item_args(me, iscs, csvcno);
    // All entries are zero, so no argument is given an element number. With the item's own sets
    // and a SUBSET count of 0 in the call below, no subset chain has to be searched.
    const std::array<std::int32_t, ds_items::max_args> elements{};
    kxwcvva(csvctp, csvcno, writeupdatedvalues, writeto, 0, "", "", false, "row", ",", writereal, dimoutarray, outarray,
            outarraystartpos, copytooutarraydbl, dimoutarraydbl, outarraydbl, outarraydblstartpos, copytooutintarray,
            dimoutintarray, outintarray, outintarraystartpos, true, it.sets, elements, false, 0, errmes);
}

// Works in the opposite direction to the functions above: it copies the caller's values into a
// variable's own storage. The integer array parameters are unnamed and ignored, and coefficients
// are refused.
void kx1datcv(std::string_view caller, std::string_view csvctp, std::int32_t csvcno, std::int64_t diminrealarray,
              std::span<const float> inrealarray, std::int64_t inrealarraystartpos, std::int64_t,
              std::span<const std::int32_t>, std::int64_t, std::string& errmes) {
    vt_callinfo::scope ci("KX1DATCV");
    const char* const me = "KX1DATCV";
    if (caller != "kx") return stop(me, "E-Unexpected CALLER: " + std::string(caller), termination::prog_err_id, errmes);
    if (csvctp == "cs") return stop(me, "E-Do not expect Coeff here", termination::prog_err_id, errmes);
    if (csvctp != "vc") return stop(me, "E-Unexpected CSVCTP:" + std::string(csvctp), termination::prog_err_id, errmes);
    if (csvcno < 1 || csvcno > kdkxcom1::numvc) return stop(me, "E - vcno out of range", termination::prog_err_id, errmes);
    const ds_items::item it = ds_items::item_args(me, false, csvcno);
    ds_items::holders h;
    kxvtp(csvcno, h.r, h.d, errmes);
    // The values go into the single precision view, so a program that keeps its variables in
    // double precision cannot be served here.
    if (kxbas1::usedoublev) return stop(me, "E-Expect UseDoubleV to be false here", termination::prog_err_id, errmes);
    if (it.nind > 7) return stop(me, "E-Not implemented NIND>7 here", termination::prog_err_id, errmes);
    // A variable without arguments is held at rank 1, hence the minimum of 1.
    const auto& view = h.r.prvalues(std::max(it.nind, 1));
    const std::int64_t count = view.count();
    const std::int64_t have = std::min<std::int64_t>(diminrealarray, static_cast<std::int64_t>(inrealarray.size()));
    // The start position uses up part of the array: 10 values from position 3 need at least 12
    // entries.
    if (have < count + inrealarraystartpos - 1) return stop(me, "E-Not enough values in InRealArray", termination::prog_err_id, errmes);
    // An empty variable is finished here, before the null test, so having no storage is not an
    // error for it.
    if (count < 1) return;
    // The size test above lets a start position of 0 or less through, so it is refused here before
    // it is used to move the iterator.
    if (inrealarraystartpos < 1 || view.first == nullptr) return stop(me, "E-ArrPosition error", termination::prog_err_id, errmes);
    // One straight copy over all dimensions, so the incoming values must be in storage order, with
    // the first argument varying fastest.
    std::copy_n(inrealarray.begin() + (inrealarraystartpos - 1), count, view.first);
}
