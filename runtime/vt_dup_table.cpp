// The duplicate-name hash table: one process-wide open-addressing table of positions into the
// caller's set of names, probed with the ELF hash and linear probing.
#include "runtime/vt_dup_table.hpp"

#include <new>

#include "runtime/termination.hpp"
#include "runtime/vt_text.hpp"

namespace vtdup1 {

namespace {
// allhst reports this status not only when memory runs out but also when "p" meets an existing
// table.
constexpr std::int32_t status_no_memory = 5014;
constexpr std::int32_t status_not_allocated = 1;

char fold(char c, bool ignorecase) { return ignorecase ? vt::to_upper_ascii(c) : c; }

// The first n characters of a name, blank-filled when it is shorter.
char padded_at(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : ' '; }

void make_table(std::int32_t slots, std::string& errmes) {
    try {
        // Each slot must start as empty_slot, since that mark is what ends an unsuccessful probe.
        hashtable.assign(slots, empty_slot);
    } catch (const std::bad_alloc&) {
        termination::error_stop("ALLHST", errmes, termination::alloc_err_id, status_no_memory);
    }
    // Set only after the allocation has succeeded, so the length describes the table that really
    // exists.
    lenhashtable = slots;
}
}  // namespace

void vtelfhsh(std::string_view value, std::int32_t tablesize, std::int32_t& hash, std::string&) {
    // Trailing blanks do not count, so a name hashes alike with and without padding.
    const std::size_t n = vt::len_trim(value);
    std::uint32_t x = 0;
    // The text is read from its last character to its first. Counting from n down to 1 and
    // indexing with i - 1 keeps the unsigned counter from wrapping below zero.
    for (std::size_t i = n; i >= 1; --i) {
        x = (x << 4) + static_cast<unsigned char>(value[i - 1]);
        const std::uint32_t g = x & 0xF0000000u;
        // The top four bits are folded into bits 4 to 7 and then cleared, which keeps x below
        // 2^28, so the next shift by four drops nothing.
        if (g != 0) x ^= g >> 24;
        x &= ~g;
    }
    // Slots count from 1. "AB" gives 66 * 16 + 65 = 1121, and in a table of 100 slots that is 21 +
    // 1 = 22. The table size must be greater than 0.
    hash = static_cast<std::int32_t>(x % static_cast<std::uint32_t>(tablesize)) + 1;
}

namespace {

// Searches only and enters nothing. With stat 1, pos is the position of the equal name in theset;
// with stat 0 it is the free slot where the caller can record the new name. skips is only added
// to, so the caller sets its starting value.
template <typename Names>
void vthashpr_impl(std::string_view s, const Names& theset, std::int32_t sizset, std::int32_t lenstringstocheck,
                   bool ignorecase, const vt::array1<std::int32_t>& table, std::int32_t sizhash, std::int32_t& pos,
                   std::int32_t& stat, std::int32_t& skips, std::string& errmes) {
    // With no names yet, the table is not looked at and slot 1 is offered whatever the name is.
    if (sizset == 0) {
        stat = 0;
        pos = 1;
        return;
    }
    const auto width = static_cast<std::size_t>(lenstringstocheck > 0 ? lenstringstocheck : 0);
    // Only the first width characters count: at width 4, "ABCDE" and "ABCDX" are the same name,
    // and "AB" equals "AB" followed by blanks.
    std::string key = vt::pad(s, width);
    // Folding must happen before hashing, so that names differing only in case start at the same
    // slot. Lookups of one table need the same ignorecase and width as its entries.
    if (ignorecase) key = vt::upper_ascii(key);
    std::int32_t first = 0;
    vtelfhsh(key, sizhash, first, errmes);
    std::int32_t slot = first;
    // The smaller of the real and the stated size, so a slot is checked against both before it is
    // read.
    const std::int64_t table_size = table.size() < sizhash ? table.size() : sizhash;
    while (true) {
        if (slot < 1 || slot > table_size)
            termination::error_stop("VTHashPr", "E-Inx out of range", termination::prog_err_id);
        const std::int32_t q = table(slot);
        if (q == empty_slot) {
            pos = slot;
            stat = 0;
            return;
        }
        if (q < 1 || q > sizhash || q > theset.size())
            termination::error_stop("VTHashPr", "E-Q out of range", termination::prog_err_id);
        // A filled slot holds a position in theset counted from 1, not the name itself, so the set
        // must keep its order while the table is in use.
        const std::string_view name = theset(q);
        bool equal = true;
        for (std::size_t i = 0; i < width && equal; ++i) equal = fold(padded_at(name, i), ignorecase) == key[i];
        if (equal) {
            pos = q;
            stat = 1;
            return;
        }
        // Linear probing with wrap-around: in a table of 5 a probe starting at slot 4 visits 4, 5,
        // 1, 2, 3.
        slot = slot == sizhash ? 1 : slot + 1;
        // Back at the start, every slot is taken by another name. Looking up a new name therefore
        // needs at least one free slot.
        if (slot == first) termination::error_stop("VTHashPr", "E-Hash table full", termination::prog_err_id);
        ++skips;
    }
}

}  // namespace

// The three overloads differ only in how the names are held; the unnamed integer is ignored in
// each of them.
void vthashpr(std::string_view s, const vt::array1<std::string>& theset, std::int32_t sizset, std::int32_t,
              std::int32_t lenstringstocheck, bool ignorecase, const vt::array1<std::int32_t>& table,
              std::int32_t sizhash, std::int32_t& pos, std::int32_t& stat, std::int32_t& skips,
              std::string& errmes) {
    vthashpr_impl(s, theset, sizset, lenstringstocheck, ignorecase, table, sizhash, pos, stat, skips, errmes);
}

void vthashpr(std::string_view s, vt::fixed_names_view theset, std::int32_t sizset, std::int32_t,
              std::int32_t lenstringstocheck, bool ignorecase, const vt::array1<std::int32_t>& table,
              std::int32_t sizhash, std::int32_t& pos, std::int32_t& stat, std::int32_t& skips,
              std::string& errmes) {
    vthashpr_impl(s, theset, sizset, lenstringstocheck, ignorecase, table, sizhash, pos, stat, skips, errmes);
}

void vthashpr(std::string_view s, std::span<const std::string> theset, std::int32_t sizset, std::int32_t,
              std::int32_t lenstringstocheck, bool ignorecase, const vt::array1<std::int32_t>& table,
              std::int32_t sizhash, std::int32_t& pos, std::int32_t& stat, std::int32_t& skips,
              std::string& errmes) {
    // The wrapper gives the span the access by position from 1 that the shared search uses.
    vthashpr_impl(s, vt::string_run_view{theset}, sizset, lenstringstocheck, ignorecase, table, sizhash, pos, stat,
                  skips, errmes);
}

void allhst(std::string_view action, std::int32_t wanted, std::string& errmes) {
    // At least one slot, because an empty hashtable is the sign that none is allocated.
    const std::int32_t slots = wanted > 1 ? wanted : 1;
    if (action == "p") {
        if (!hashtable.empty())
            termination::error_stop("ALLHST", errmes, termination::alloc_err_id, status_no_memory);
        make_table(slots, errmes);
    } else if (action == "d") {
        if (hashtable.empty())
            termination::error_stop("ALLHST", errmes, termination::dealloc_err_id, status_not_allocated);
        hashtable.clear();
        // Gives back the old storage before the new table is made. No position is carried over, so
        // after "d" the caller has to enter its names again.
        hashtable.vec().shrink_to_fit();
        make_table(slots, errmes);
    } else {
        termination::error_stop("ALLHST", "E-Unexpected ACTION", termination::prog_err_id);
    }
}

void dallhst(std::string&) {
    // Does nothing harmful without a table, whereas action "d" of allhst stops the run in that
    // case.
    hashtable.clear();
    hashtable.vec().shrink_to_fit();
    lenhashtable = 0;
}

void alldup1(std::string_view action, std::int32_t desval, std::string& errmes) {
    const std::int32_t count = desval > 0 ? desval : 0;
    try {
        if (action == "p") {
            dimdupteststrings = desval;
            // The flag is needed beside the array: a count of 0 gives an empty array that is still
            // allocated. A repeated "p" keeps the existing strings.
            if (!dupteststrings_allocated) {
                dupteststrings.assign(count, std::string(12, ' '));
                dupteststrings_allocated = true;
            }
        } else if (action == "d") {
            if (!dupteststrings_allocated)
                termination::error_stop("ALLDUP1", errmes, termination::dealloc_err_id, status_not_allocated);
            // The strings pass through a second array because assign overwrites the first. Going
            // from 3 to 5 keeps three and adds two of 12 blanks; going from 3 to 2 drops the last.
            dupteststrings2 = dupteststrings;
            const std::int64_t keep = dupteststrings.size() < count ? dupteststrings.size() : count;
            dupteststrings.assign(count, std::string(12, ' '));
            for (std::int64_t i = 1; i <= keep; ++i) dupteststrings(i) = dupteststrings2(i);
            dupteststrings2.clear();
        } else {
            termination::error_stop("ALLDUP1", "E-Unexpected ACTION", termination::prog_err_id);
        }
    } catch (const std::bad_alloc&) {
        termination::error_stop("ALLDUP1", errmes, termination::alloc_err_id, status_no_memory);
    }
}

void dalldup1(std::string&) {
    dupteststrings.clear();
    // Must be cleared together with the array, or a later "p" would skip the allocation.
    dupteststrings_allocated = false;
}

void vtedp1(std::string& errmes) {
    dallhst(errmes);
    dalldup1(errmes);
}

// Also sets both recorded dimensions to 0, which vtedp1 leaves alone, so a new run in the same
// process does not see values from the last one.
void reset() {
    hashtable.clear();
    lenhashtable = 0;
    dupteststrings.clear();
    dupteststrings_allocated = false;
    dimdupteststrings = 0;
    dupteststrings2.clear();
    dimdupteststrings2 = 0;
}

}  // namespace vtdup1
