// Names of product sets: each pair's name is the first factor's name, "_" and the second
// factor's name in 12 characters; factor names that do not fit are shortened to the factor set's
// initial, the element's position and its name.
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_dup_table.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "sets/set_statements.hpp"
#include "tokens/token_records.hpp"

namespace {

// Builds the element names of a product set and refuses the product when two of them would
// coincide. kxelpr copies the factor names from the store in memory (eltun 0) or from records on a
// unit, splits the 12 characters between the factors, and joins the parts with the first factor
// running fastest. Factors that must give up characters go through shortened and are tested with
// first_clash before anything is joined. A clash is handed back through probsetno: 1 or 2 for that
// factor, 3 for the product, with positions and names beside it. product_name_clash words the
// message for a clash between product elements.
constexpr std::size_t name_width = 12;

// Trimmed length, at least 1.
std::size_t trimmed_length(std::string_view s) { return std::max<std::size_t>(vt::len_trim(s), 1); }

// The shortened names of a factor: initial and position, then the name (or the rest of a name
// that already begins with that prefix).
std::vector<std::string> shortened(const std::vector<std::string>& names, std::string_view setname) {
    // A set without a name gets a blank as its initial.
    const char initial = vt::to_upper_ascii(setname.empty() ? ' ' : setname[0]);
    std::vector<std::string> out;
    out.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string prefix = initial + std::to_string(i + 1);
        const std::string& name = names[i];
        std::string s;
        // For set "Regions", element 3 "north" becomes "R3north", while "r3x" becomes "R3x" rather
        // than "R3r3x". The comparison ignores case, and the prefix is rewritten with the
        // upper-case initial.
        if (name.size() >= prefix.size() && vt::equal_nocase(std::string_view(name).substr(0, prefix.size()), prefix))
            s = prefix + name.substr(prefix.size());
        else
            s = prefix + name;
        out.push_back(vt::pad(s.substr(0, std::min(s.size(), name_width)), name_width));
    }
    return out;
}

// The first clash of the first width characters (letter case ignored): positions from 1, or 0.
bool first_clash(const std::vector<std::string>& names, std::size_t width, std::int32_t& d1, std::int32_t& d2,
                 std::string& errmes) {
    bool isdup = false;
    // vtcda fills d1 and d2 with positions from 1; callers subtract 1 before indexing their
    // vectors.
    d1 = d2 = 0;
    vtcda("first", static_cast<std::int32_t>(names.size()), std::span<const std::string>(names),
          static_cast<std::int32_t>(width), true, isdup, d1, d2, errmes);
    return isdup;
}

}  // namespace

void kxelpr(std::int32_t eltun, std::int64_t mmel, qrinc3::fixed_names& stel, std::string_view stnam1,
            std::string_view stnam2, std::string_view, std::int64_t stelt1, std::int64_t stelt2, std::int64_t stelt3,
            std::int64_t size1, std::int64_t size2, bool& doneok, std::string& prbel1, std::string& prbel2,
            std::int64_t& prben1, std::int64_t& prben2, std::int32_t& probsetno, std::string& origprobelt1,
            std::string& origprobelt2, std::string& errmes) {
    vt_callinfo::scope ci("KXELPR");
    // doneok stays false on every early return. The value of probsetno then tells a clash (1 to 3)
    // from an error stop (0).
    doneok = false;
    probsetno = 0;
    prben1 = prben2 = 0;
    prbel1 = prbel2 = origprobelt1 = origprobelt2 = std::string(name_width, ' ');
    const std::int64_t n1 = size1 > 0 ? size1 : 0, n2 = size2 > 0 ? size2 : 0;
    const std::int64_t total = n1 * n2;
    // A run of n names from position s ends at s + n - 1, and all three runs must lie inside the
    // store. The product's run is also held to mmel. An empty product needs no room and skips the
    // test.
    if (eltun == 0 && total > 0 &&
        (stelt1 < 1 || stelt2 < 1 || stelt3 < 1 || stelt1 + n1 - 1 > stel.size() || stelt2 + n2 - 1 > stel.size() ||
         stelt3 + total - 1 > std::min<std::int64_t>(mmel, stel.size()))) {
        termination::error_stop("KXELPR", "E-Product names beyond the element store", termination::prog_err_id);
        return;
    }

    // Full names of both factors.
    std::vector<std::string> f1, f2;
    try {
        f1.reserve(static_cast<std::size_t>(n1));
        f2.reserve(static_cast<std::size_t>(n2));
    } catch (const std::exception&) {
        termination::error_stop("KXELPR", errmes, termination::alloc_err_id, 5014);
        return;
    }
    // The names are copied into vectors, so writing the product into stel later cannot change the
    // factor names still being joined.
    auto read = [&](std::vector<std::string>& into, std::int64_t first, std::int64_t n) {
        std::string rec(name_width, ' ');
        for (std::int64_t i = 0; i < n; ++i) {
            if (eltun == 0) {
                into.emplace_back(stel(first + i));
            } else {
                kdgtrc(eltun, first + i, rec, errmes);
                into.push_back(vt::pad(rec, name_width));
            }
        }
    };
    read(f1, stelt1, n1);
    read(f2, stelt2, n2);

    // The longest trimmed name of each factor decides the split; one width then applies to the
    // whole factor.
    std::size_t mx1 = 0, mx2 = 0;
    for (const std::string& s : f1) mx1 = std::max(mx1, trimmed_length(s));
    for (const std::string& s : f2) mx2 = std::max(mx2, trimmed_length(s));
    std::size_t len1 = mx1, len2 = mx2;
    bool short1 = false, short2 = false;
    // The "_" takes one of the 12 characters, leaving 11. Longest names of 4 and 7 fit exactly,
    // and both factors keep their full names.
    if (mx1 + mx2 <= 11) {
    } else if (mx1 <= 5) {
        // A short first factor is kept whole and the second takes the rest: lengths 5 and 9 give
        // widths 5 and 6.
        len2 = 11 - mx1;
        short2 = true;
    } else if (mx2 <= 5) {
        // The mirror case: lengths 8 and 4 give widths 7 and 4.
        len1 = 11 - mx2;
        short1 = true;
    } else {
        // Both factors have names longer than 5, so both are shortened, and the first gets the odd
        // character.
        len1 = 6;
        len2 = 5;
        short1 = short2 = true;
    }
    std::vector<std::string> t1, t2;
    if (short1) t1 = shortened(f1, stnam1);
    if (short2) t2 = shortened(f2, stnam2);

    // Shortened names must stay distinct within their factor.
    for (int factor = 1; factor <= 2; ++factor) {
        const bool isshort = factor == 1 ? short1 : short2;
        if (!isshort) continue;
        const std::vector<std::string>& t = factor == 1 ? t1 : t2;
        const std::vector<std::string>& f = factor == 1 ? f1 : f2;
        const std::size_t width = factor == 1 ? len1 : len2;
        std::int32_t d1 = 0, d2 = 0;
        // Different positions do not guarantee different names. In a set with initial R, element 1
        // named "2a" and element 12 named "a" both become "R12a". Cutting to the width can also
        // make names equal.
        if (!first_clash(t, width, d1, d2, errmes)) continue;
        // Both spellings go back to the caller: the shortened names that collide and the full
        // names they came from.
        prbel1 = vt::pad(t[static_cast<std::size_t>(d1 - 1)].substr(0, width), name_width);
        prbel2 = vt::pad(t[static_cast<std::size_t>(d2 - 1)].substr(0, width), name_width);
        origprobelt1 = f[static_cast<std::size_t>(d1 - 1)];
        origprobelt2 = f[static_cast<std::size_t>(d2 - 1)];
        probsetno = factor;
        prben1 = d1;
        prben2 = d2;
        return;
    }

    // Trailing blanks are dropped so that "_" follows the name directly; a blank name still
    // contributes one blank.
    auto part = [](const std::string& s, std::size_t width) { return s.substr(0, std::min(width, trimmed_length(s))); };
    std::vector<std::string> p1(static_cast<std::size_t>(n1)), p2(static_cast<std::size_t>(n2));
    for (std::size_t i = 0; i < p1.size(); ++i) p1[i] = part(short1 ? t1[i] : f1[i], len1);
    for (std::size_t i = 0; i < p2.size(); ++i) p2[i] = part(short2 ? t2[i] : f2[i], len2);

    // Joined names of distinct pairs can still coincide when factor names hold "_" (a x b_c and
    // a_b x c): such a product is refused, since look-ups by name would find the wrong element.
    auto joined = [&](std::int64_t i1, std::int64_t i2) {
        return vt::pad(p1[static_cast<std::size_t>(i1)] + "_" + p2[static_cast<std::size_t>(i2)], name_width);
    };
    if (eltun == 0) {
        for (std::int64_t i2 = 0; i2 < n2; ++i2) {
            const std::string second(vt::trim_right(f2[static_cast<std::size_t>(i2)]));
            for (std::int64_t i1 = 0; i1 < n1; ++i1) {
                // With n1 = 3, the pair i1 = 2, i2 = 1 gets offset 5, the sixth product element.
                const std::int64_t k = i2 * n1 + i1;
                stel.set(stelt3 + k, joined(i1, i2));
                const std::string_view first = f1[static_cast<std::size_t>(i1)];
                std::string lng(first.substr(0, trimmed_length(first)));
                lng += '.';
                lng += second.empty() ? std::string(" ") : second;
                // The long name uses the full factor names joined by ".", at the same position as
                // the short name, so the two stores stay parallel.
                qrinc3::longstel.set(stelt3 + k, lng);
            }
        }
        if (total > 0) {
            bool isdup = false;
            std::int32_t d1 = 0, d2 = 0;
            // The view looks straight into the store. Positions count from 1 and names are 12
            // characters wide, so stelt3 = 21 starts 240 characters in.
            const vt::fixed_names_view made{std::as_const(stel).data() + (stelt3 - 1) * static_cast<std::int64_t>(name_width), total,
                                            static_cast<std::int32_t>(name_width)};
            vtcda("first", static_cast<std::int32_t>(total), made, 12, true, isdup, d1, d2, errmes);
            // The names are already in the store at this point; a clash is signalled by doneok
            // staying false, not by removing them.
            if (isdup) {
                probsetno = 3;
                prben1 = d1;
                prben2 = d2;
                prbel1 = prbel2 = std::string(made(d1));
                return;
            }
        }
    } else {
        // On a unit the names are collected and tested first, so a clash writes no record.
        std::vector<std::string> names;
        names.reserve(static_cast<std::size_t>(total));
        for (std::int64_t i2 = 0; i2 < n2; ++i2)
            for (std::int64_t i1 = 0; i1 < n1; ++i1) names.push_back(joined(i1, i2));
        std::int32_t d1 = 0, d2 = 0;
        if (first_clash(names, name_width, d1, d2, errmes)) {
            probsetno = 3;
            prben1 = d1;
            prben2 = d2;
            prbel1 = prbel2 = names[static_cast<std::size_t>(d1 - 1)];
            return;
        }
        for (std::int64_t k = 0; k < total; ++k) kdptrc(eltun, stelt3 + k, names[static_cast<std::size_t>(k)], errmes);
    }
    doneok = true;
}

std::string product_name_clash(std::int64_t prben1, std::int64_t prben2, std::string_view name) {
    // The positions count within the product: with a first factor of 3 elements, element 6 is the
    // pair (3, 2).
    return " Unable to assign names for elements of Set product.\\\\n [Elements " + std::to_string(prben1) + " and " +
           std::to_string(prben2) + " of the product would both be named \"" + std::string(vt::trim_right(name)) +
           "\".]";
}
