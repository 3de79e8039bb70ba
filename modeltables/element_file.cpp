// The element names of the fixed sets: read from the Auxiliary Table file into a temporary
// direct-access element file, then from it into the element store.
#include <algorithm>
#include <cstring>
#include <vector>

#include "cmdfile/cmf_root.hpp"
#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "files/temp_delete_copy.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"
#include "tokens/token_records.hpp"

namespace k = kdkxcom1;

namespace {

constexpr std::size_t short_len = 12;
constexpr std::size_t long_len = 40;
constexpr std::size_t element_record_len = short_len + long_len;
constexpr std::string_view element_suffix = ".el2";

// The positions a fixed set owns in the list of fixed names; a set with no names owns none.
bool owns_positions(std::int32_t i) { return k::stadd(i) > 0 && k::stszub(i) > 0; }

// Each position of the list of fixed names belongs to one set at most: two sets whose ranges
// meet would share names, and the element store built from them could not be laid out.
void refuse_overlapping_sets(std::int32_t numst) {
    std::vector<std::int32_t> owners;
    for (std::int32_t i = 1; i <= numst; ++i)
        if (owns_positions(i)) owners.push_back(i);
    std::sort(owners.begin(), owners.end(), [](std::int32_t a, std::int32_t b) {
        return k::stadd(a) != k::stadd(b) ? k::stadd(a) < k::stadd(b) : a < b;
    });
    for (std::size_t j = 1; j < owners.size(); ++j) {
        const std::int32_t before = owners[j - 1], set = owners[j];
        const std::int64_t last = static_cast<std::int64_t>(k::stadd(before)) + k::stszub(before) - 1;
        if (k::stadd(set) > last) continue;
        const auto [first, second] = std::minmax(before, set);
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n %% Header 'ELAD' of the Auxiliary Table file gives sets ",
                               std::to_string(first), " and ", std::to_string(second),
                               "\\\\n   the same position ", std::to_string(k::stadd(set)),
                               " in the list of fixed element names.");
        termination::error_stop("KXRFE", "E-Sets overlap in the Auxiliary Table file", termination::user_err_id);
        return;
    }
}

}  // namespace

void kxrfe(std::int32_t axtun, std::int32_t mmnst, std::int32_t numst, std::int32_t& el2un, std::string& errmes) {
    constexpr std::string_view name = "KXRFE";
    vt_callinfo::scope trace(name);

    // 1. unit and name
    vtuni2("new", el2un, "EL2UN", errmes);
    bool cmrtok = false;
    std::string cmroot;
    std::int32_t lcmroot = 0;
    kxcmrt(cmrtok, cmroot, lcmroot, errmes);
    std::string fname;
    if (cmrtok) {
        fname = cmroot.substr(0, static_cast<std::size_t>(lcmroot)) + std::string(element_suffix);
    } else {
        vttmpn(element_suffix, fname, errmes);
        if (fname == "vtxxx" + std::string(element_suffix)) {
            // every free name is taken: the fallback may be somebody's file
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                   "\\\\n %% Unable to find a free name for the element file (tried vtxx1",
                                   element_suffix, " to vt99", element_suffix, ").");
            termination::error_stop(name, "E-EL2UN not open", termination::user_err_id);
            return;
        }
        // The name was taken by creating the file, empty: the open takes it over. Removing it first
        // let another run in the folder take the same name meanwhile, and one of the two then
        // deleted the other's element file or could not open its own.
    }

    // 2. open
    bool openok = false;
    vtsefo(false, errmes);
    opdpfn(el2un, fname, cmrtok ? "new" : "wro", "unformatted", static_cast<std::int32_t>(element_record_len), 0, 0,
           openok, errmes);
    vtsefo(true, errmes);
    if (!openok) {
        termination::error_stop(name, "E-EL2UN not open", termination::user_err_id);
        return;
    }
    termination_types::set_file_handle(el2un, "Element file", "delete");

    std::string eha(5, ' ');
    vteha(eha, errmes);
    vtseha("off", errmes);

    // 3. first positions
    std::string lname;
    check_aux_header(axtun, name, "ELAD", numst, 1, 0);
    if (numst > 0) getimc(axtun, "ELAD", k::stadd, mmnst, 1, numst, 1, lname, errmes);

    // 4. the names
    std::int64_t n64 = 0;
    for (std::int32_t i = 1; i <= numst; ++i)
        if (k::stelst(i) == 'f') n64 += std::max(k::stszub(i), 0);
    if (n64 > INT32_MAX) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n %% The fixed sets of the Auxiliary Table file hold ",
                               std::to_string(n64), " elements, more than can be held.");
        termination::error_stop(name, "E-Too many fixed elements", termination::user_err_id);
        return;
    }
    const std::int32_t n = static_cast<std::int32_t>(n64);
    for (std::int32_t i = 1; i <= numst; ++i) {
        if (!owns_positions(i)) continue;
        const std::int64_t last = static_cast<std::int64_t>(k::stadd(i)) + k::stszub(i) - 1;
        if (last <= n) continue;
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n %% Header 'ELAD' of the Auxiliary Table file places set ",
                               std::to_string(i), " at positions ", std::to_string(k::stadd(i)), " to ",
                               std::to_string(last), "\\\\n   but the fixed sets have only ",
                               std::to_string(n), " element names.");
        termination::error_stop(name, "E-Auxiliary Table file header of wrong size", termination::user_err_id);
        return;
    }
    refuse_overlapping_sets(numst);
    std::vector<char> records;
    {
        vt::array1<std::string> names;
        try {
            records.assign(static_cast<std::size_t>(std::max(n, 1)) * element_record_len, ' ');
            names.assign(std::max(n, 1), std::string());
        } catch (const std::exception&) {
            vt_tables::stop_alloc("KXRFE", errmes);
        }
        check_aux_header(axtun, name, "STEL", n, 1, static_cast<std::int32_t>(short_len));
        if (n > 0) getcvc(axtun, "STEL", names, n, 1, n, static_cast<std::int32_t>(short_len), lname, errmes);
        for (std::int32_t e = 1; e <= n; ++e) {
            const std::string& s = names(e);
            std::memcpy(records.data() + static_cast<std::size_t>(e - 1) * element_record_len, s.data(),
                        std::min(s.size(), short_len));
        }
        check_aux_header(axtun, name, "LSTL", n, 1, static_cast<std::int32_t>(long_len));
        if (n > 0) getcvc(axtun, "LSTL", names, n, 1, n, static_cast<std::int32_t>(long_len), lname, errmes);
        for (std::int32_t e = 1; e <= n; ++e) {
            const std::string& s = names(e);
            std::memcpy(records.data() + static_cast<std::size_t>(e - 1) * element_record_len + short_len, s.data(),
                        std::min(s.size(), long_len));
        }
    }
    vtseha(eha, errmes);

    // 5. the count
    qrinc1::tpstel = n;

    // 6. one record per position of each set
    for (std::int32_t i = 1; i <= numst; ++i) {
        if (!owns_positions(i)) continue;
        for (std::int32_t p = k::stadd(i); p <= k::stadd(i) + k::stszub(i) - 1; ++p)
            kdptrc(el2un, p,
                   std::string_view(records.data() + static_cast<std::size_t>(p - 1) * element_record_len,
                                    element_record_len),
                   errmes);
    }
}

void kxtem(std::int32_t mmnst, std::int32_t numst, std::int32_t el2un, std::string& errmes) {
    constexpr std::string_view name = "KXTEM";
    vt_callinfo::scope trace(name);
    (void)mmnst;

    // 1. the store
    qrinc3::allel("p", qrinc1::tpstel, errmes);

    std::string rec(element_record_len, ' ');
    auto take = [&](std::int32_t pos) {
        kdgtrc(el2un, pos, rec, errmes);
        std::memcpy(qrinc3::stel.data() + static_cast<std::size_t>(pos - 1) * short_len, rec.data(), short_len);
        std::memcpy(qrinc3::longstel.data() + static_cast<std::size_t>(pos - 1) * long_len, rec.data() + short_len,
                    long_len);
    };
    if (qrinc1::dopre && qrinc1::runtel) {
        // 2. every record in order
        for (std::int32_t pos = 1; pos <= qrinc1::tpstel; ++pos) take(pos);
    } else {
        // 3. only the positions of the fixed sets
        for (std::int32_t i = 1; i <= numst; ++i) {
            if (k::stelst(i) != 'f' || k::stszub(i) <= 0 || k::stadd(i) < 1) continue;
            incpar(k::stadd(i) + k::stszub(i) - 1, qrinc3::mmel, "MMEL", errmes);
            for (std::int32_t pos = k::stadd(i); pos <= k::stadd(i) + k::stszub(i) - 1; ++pos) take(pos);
        }
    }

    // 4. the file goes
    clfile(el2un, "delete", errmes);
}
