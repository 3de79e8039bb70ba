// The run-time set store: growth of its two stores, element names by position, the numbering of
// the sets outside the post-simulation part, names among coefficients and variables, and the
// memory of the statements already checked.
#include "sets/set_store.hpp"

#include <algorithm>
#include <exception>

#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "modeltables/table_alloc.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"

namespace {

// max(floor(3 curval / 2), minsiz), never beyond the 4-byte range.
std::int64_t grown_capacity(std::int64_t curval, std::int64_t minsiz, std::int64_t limit) {
    // Growing by half spares a reallocation for each small request: from 100, a need of 101 gives
    // 150. From 10, a need of 40 gives 40, since the need wins over the growth step. The limit
    // caps only the growth step.
    const std::int64_t geometric = std::min<std::int64_t>((3 * curval) / 2, limit);
    return std::max(geometric, minsiz);
}

}  // namespace

// Grows the store named by dname to at least minsiz and never shrinks it. The caller passes its
// size variable as curval, which must agree with the store's own record, and both are updated
// together.
void kxincp(std::int32_t minsiz, std::int32_t& curval, std::string_view dname, std::string& errmes) {
    vt_callinfo::scope ci("KXINCP");
    if (curval >= minsiz) return;
    const std::string_view name = vt::trim_right(dname);
    if (name == "MMEL") {
        if (curval != qrinc3::mmel) {
            termination::error_stop("KXINCP", "E-curval/MMEL problem", termination::prog_err_id);
            return;
        }
        const std::int64_t newsize = grown_capacity(curval, minsiz, INT32_MAX);
        // Both name arrays grow in place, one after the other, so the peak is the new size of one
        // array on top of the store rather than a second copy of the whole store.
        if (!qrinc3::stel.grow(newsize) || !qrinc3::longstel.grow(newsize)) {
            termination::error_stop("KXINCP", errmes, termination::alloc_err_id, vt_tables::status_no_memory);
            return;
        }
        // The recorded size changes only after both arrays have grown, because other code takes it
        // as valid for short and long names alike.
        curval = static_cast<std::int32_t>(newsize);
        qrinc3::mmel = curval;
        return;
    }
    if (name == "Dim_IINS_Values_Stack") {
        if (curval != qrinc3::dim_iins_values_stack) {
            termination::error_stop("KXINCP", "E-curval/Dim_IINS_Values_Stack problem", termination::prog_err_id);
            return;
        }
        // Asks for twice the need, worked out in 8 bytes: a need of 1200000000 would give
        // 2400000000 and is cut to 2147483647. The need itself goes along as the minimum.
        const std::int64_t desval = std::min<std::int64_t>(2 * std::int64_t{minsiz}, INT32_MAX);
        qrinc3::kxaiinsvsk("d", static_cast<std::int32_t>(desval), minsiz, errmes);
        // The size is read back and not assumed, since kxaiinsvsk is given both a desired and a
        // smallest size.
        curval = qrinc3::dim_iins_values_stack;
        return;
    }
    termination::error_stop("KXINCP", "E-Unexpected DNAME '" + std::string(dname) + "'", termination::prog_err_id);
}

// The 8-byte counterpart of kxincp for the subset-map store. The name is looked at only when
// growth is needed, so a call with enough room returns before that test.
void kxincpi8(std::int64_t minsiz, std::int64_t& curval, std::string_view dname, std::string& errmes) {
    vt_callinfo::scope ci("KXINCPI8");
    if (curval >= minsiz) return;
    if (vt::trim_right(dname) != "DSSMP") {
        termination::error_stop("KXINCPI8", "E-Unexpected DNAME '" + std::string(dname) + "'",
                                termination::prog_err_id);
        return;
    }
    if (curval != qrinc6::dssmp) {
        termination::error_stop("KXINCPI8", "E-curval/DSSMP problem", termination::prog_err_id);
        return;
    }
    const std::int64_t newsize = grown_capacity(curval, minsiz, std::int64_t{1} << 56);
    auto& v = qrinc6::ssmp.vec();
    bool ok = qrinc6::ssmp.allocated() && vt_alloc_seam::allocation_allowed();
    if (ok) {
        try {
            // Resizing keeps the existing entries and fills the new ones with 0. A failed
            // allocation throws, and the catch turns it into the same stop as a refused one.
            v.resize(static_cast<std::size_t>(newsize), std::int64_t{0});
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (!ok) {
        termination::error_stop("KXINCPI8", errmes, termination::alloc_err_id, vt_tables::status_no_memory);
        return;
    }
    // Both copies of the size change only after the resize has succeeded.
    curval = newsize;
    qrinc6::dssmp = newsize;
}

void kxords(std::int32_t, std::int32_t numst, const vt::array1<char>& stpostsim, vt::array1<std::int32_t>& ordsetno,
            std::string&) {
    vt_callinfo::scope ci("KXORDS");
    // Sets marked 'n' are numbered without gaps and sets marked 'y' get 0: marks n, y, n give 1,
    // 0, 2. An unexpected mark stops the run and leaves the later entries unwritten.
    std::int32_t count = 0;
    for (std::int32_t i = 1; i <= numst; ++i) {
        const char c = stpostsim(i);
        if (c == 'y') {
            ordsetno(i) = 0;
        } else if (c == 'n') {
            ordsetno(i) = ++count;
        } else {
            termination::error_stop("KXORDS", std::string("E-Unexpected STPOSTSIM: ") + c, termination::prog_err_id);
            return;
        }
    }
}

void kdsmcv(std::string_view name, bool& found, char& which, std::int32_t& pos, std::int32_t mmncs,
            std::int32_t numcs, const vt::array1<std::string>& csnam, std::int32_t mmnvc, std::int32_t numvc,
            const vt::array1<std::string>& vcnam, char& postsimch, std::string& errmes) {
    vt_callinfo::scope ci("KDSMCV");
    postsimch = ' ';
    found = false;
    which = ' ';
    pos = 0;
    // Coefficients are searched first, so a name found in both lists is reported as a coefficient.
    gicfd(name, mmncs, csnam, 1, numcs, found, pos, errmes);
    if (found) {
        which = 'c';
        // Only a coefficient gets a post-simulation mark; for a variable postsimch stays blank.
        kdscsp(pos, postsimch, errmes);
        return;
    }
    gicfd(name, mmnvc, vcnam, 1, numvc, found, pos, errmes);
    if (found) {
        which = 'v';
        return;
    }
    // When neither search succeeds the position is 0, whatever the searches left in it.
    pos = 0;
}

namespace set_methods {

str element_name_from_index(std::int32_t index, std::int32_t setno) {
    if (kdkxcom1::stelst(setno) == 'k') {
        // Place 5 and index 3 give position 7. The test below covers the whole store and not this
        // set's part, so the index must lie within the set.
        const std::int64_t p = std::int64_t{kdkxcom1::stadd(setno)} + index - 1;
        // A position outside the store shows as the number rather than as stray memory.
        if (p >= 1 && p <= qrinc3::stel.size()) return str(vt::trim_right(qrinc3::stel(p)));
    }
    return m_str::str_from_int(index);
}

// Gives a view into the store and not a copy. A view must be taken again after the store has grown
// or place_set has moved names.
vt::fixed_names_view names_of(std::int32_t setno, const char* routine) {
    using namespace kdkxcom1;
    if (setno < 1 || setno > numst) {
        termination::error_stop(routine, "E-Set number out of range", termination::prog_err_id);
        return {};
    }
    const std::int64_t n = ssz(setno) > 0 ? ssz(setno) : 0;
    // Read only: the store's own data() would first take a copy of a buffer a header holds.
    const qrinc3::fixed_names& stel = qrinc3::stel;
    // An empty or not yet sized set returns before its place is tested, since it may have none.
    if (n == 0) return {stel.data(), 0, qrinc3::stel_width};
    const std::int64_t first = stadd(setno);
    if (first < 1 || first + n - 1 > qrinc3::stel.size()) {
        termination::error_stop(routine, "E-Set names outside the element store", termination::prog_err_id);
        return {};
    }
    // Positions count from 1 and the data from 0, so a set at place 5 starts 4 name widths in.
    return {stel.data() + (first - 1) * qrinc3::stel_width, n, qrinc3::stel_width};
}

}  // namespace set_methods

namespace mapping_methods {

// Makes the dictionary on first use; the functions that read or write it call this first.
void ensure_mapping_checked() {
    if (mapping_checked_made) return;
    mapping_checked = vt_dict_str_int::create_dict(40, "Map Checks");
    mapping_checked_made = true;
}

bool mapping_was_checked(std::int32_t key) {
    ensure_mapping_checked();
    return vt_dict_str_int::dict_str_int_haskey(mapping_checked, m_str::str_from_int(key));
}

void record_mapping_checked(std::int32_t key) {
    ensure_mapping_checked();
    // The key is the number as text. Only its presence is tested, so the stored 1 carries no
    // meaning and recording a key again does not change the answer.
    vt_dict_str_int::dict_str_int_set(mapping_checked, m_str::str_from_int(key), 1);
}

void reset() {
    // Destroys the dictionary only if one was made. Clearing the flag afterwards lets the next
    // query start with an empty one.
    if (mapping_checked_made) vt_dict_str_int::dict_str_int_destroy(mapping_checked);
    mapping_checked = vt_dict_str_int::dict_str_int{};
    mapping_checked_made = false;
}

}  // namespace mapping_methods
