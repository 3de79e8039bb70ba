// The check on read (kxcse): number of arguments, argument sets, elements and coefficient name.
#include "sets/check_on_read.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <exception>
#include <string>
#include <vector>

#include "headerarray/general_v3_io.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/table_alloc.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"

namespace {

namespace k = kdkxcom1;

// Compares the set, element and coefficient names stored with a header against what the model
// expects, and ends in no finding, a counted warning or an error. kxcse converts the header's
// information into fixed-size arrays and hands them to a checker, which first builds two lists of
// arguments, one from the model and one from the file. The lists are then compared position by
// position in two passes, so both must be filled before run_pass. The first pass takes only the
// tests marked fatal and gives details; the second takes the remaining tests too and yields a
// warning.
constexpr std::string_view routine = "KXCSE ";
constexpr std::int32_t max_args = kdkxcom1::mmnargs;  // arguments a READ compares
constexpr std::size_t set_name_len = 12;
constexpr std::size_t long_name_len = 40;

// One argument of a list: for the model its set and element (0 over the set), for the file its
// position among the header's arguments.
struct expected_arg {
    std::int32_t set = 0;
    std::int32_t elt = 0;
};

// fatal comes from file_list or pass 1, warning only from pass 2, and none lets the next stage
// run.
enum class mismatch_end { none, fatal, warning };

using vt_output::say;

std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

// Both texts are padded and cut to exactly width characters before iccheq sees them, so "reg" and
// "reg   " arrive equal and anything past width has no say in the result.
bool same_nocase(std::string_view a, std::string_view b, std::size_t width) {
    bool eq = false;
    std::string errmes;
    iccheq(vt::pad(a, width).substr(0, width), vt::pad(b, width).substr(0, width), eq, errmes);
    return eq;
}

// Declared noreturn, so it depends on vtstop not coming back; callers index tables right after
// their range tests on that ground.
[[noreturn]] void internal_stop(std::string_view text) {
    termination::error_stop(routine, text, termination::prog_err_id);
    termination::vtstop(text);
}

// The comparison of one READ against one header.
class checker {
public:
    checker(std::string_view chstel, std::int32_t csno, const general_v3_io::old_setel_arrays& file,
            std::int64_t nnames, std::span<const std::int64_t> rssz)
        : csno_(csno), file_(file), nnames_(nnames), rssz_(rssz) {
        // A letter missing from chstel reads as 'n': with "ff" the set and element names are fatal
        // tests, the coefficient name is not compared and the comparison is the relaxed one.
        const auto letter = [&](std::size_t i) { return i < chstel.size() ? chstel[i] : 'n'; };
        setlet_ = letter(0);
        ellet_ = letter(1);
        cslet_ = letter(2);
        exact_ = letter(3) == 'y';
        // File arguments beyond those converted cannot be compared; the count stays as stored.
        nfile_args_ = std::clamp(file_.acdim, 0, max_args);
    }

    // Fills expected_ from the READ. In the exact comparison every argument is entered, in order;
    // in the relaxed one only arguments over a set of more than one element. For arguments over a
    // set of 5, a single element and a set of 1, that gives three entries when exact and one when
    // relaxed.
    void expected_list(std::span<const std::int32_t> setno, std::span<const std::int32_t> eltno) {
        const std::int32_t n = k::csnind(csno_);
        if (n < 0 || n > max_args || setno.size() < static_cast<std::size_t>(n) ||
            eltno.size() < static_cast<std::size_t>(n))
            internal_stop("E-Unexpected number of arguments of the coefficient");
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t s = setno[static_cast<std::size_t>(i)];
            const std::int32_t e = eltno[static_cast<std::size_t>(i)];
            if (s < 1 || s > k::numst) internal_stop("E-Set number out of range");
            if (e < 0 || (e > 0 && e > k::ssz(s))) internal_stop("E-Element number out of range");
            if (exact_) expected_.push_back({s, e});
            else if (e == 0 && k::ssz(s) > 1) expected_.push_back({s, 0});
        }
    }

    // The file's list; in the relaxed comparison also the search for sets the model lacks.
    mismatch_end file_list() {
        for (std::int32_t j = 1; j <= nfile_args_; ++j) {
            if (exact_) {
                file_list_.push_back(j);
                continue;
            }
            // The relaxed list leaves out element arguments, as expected_list does, so that the
            // remaining sets of both sides line up.
            if (elno(j) != 0) continue;
            const std::string name = trimmed(file_.rdstnm[static_cast<std::size_t>(j - 1)]);
            bool found = false;
            std::int32_t pos = 0;
            std::string errmes;
            // With no sets in the model the search is skipped and found stays false, so the file's
            // set counts as unexpected.
            if (k::numst > 0) gicfd(name, k::numst, k::stnam, 1, k::numst, found, pos, errmes);
            if (!found) {
                // An 'f' ends the check here, before either pass. A 'w' is only remembered until
                // pass 2, so that a fatal mismatch in pass 1 still takes precedence.
                if (setlet_ == 'f') {
                    say("\\\\n %% Unexpected set \"" + name +
                        "\" on the file.\\\\n   Unexpected since this set is not in the KDL file.");
                    badmes_ = "Set";
                    return mismatch_end::fatal;
                }
                if (setlet_ == 'w') unexpected_set_ = true;
            }
            // Mirrors the size test on the model side: an argument of size 1, or one that rssz has
            // no entry for, is not compared.
            if (static_cast<std::size_t>(j) <= rssz_.size() && rssz_[static_cast<std::size_t>(j - 1)] > 1)
                file_list_.push_back(j);
        }
        return mismatch_end::none;
    }

    // Pass 1 takes the fatal tests with their detailed messages, pass 2 every test, silently.
    mismatch_end run_pass(int pass) {
        pass_ = pass;
        // When acdmkn is false neither pass compares anything, not even the coefficient name.
        if (!file_.acdmkn) return mismatch_end::none;
        if (argument_count()) return end_of_pass();
        if (file_.stknow && (setlet_ != 'n' || ellet_ != 'n')) {
            if (pass_ == 2 && unexpected_set_) {
                badmes_ = "Set";
                return end_of_pass();
            }
            if (argument_sets()) return end_of_pass();
            if (ellet_ != 'n' && set_elements()) return end_of_pass();
        }
        // Outside the stknow block, so the coefficient name is compared even when stknow is false.
        if (coefficient_name()) return end_of_pass();
        return mismatch_end::none;
    }

    const std::string& badmes() const { return badmes_; }

private:
    // A 'w' test waits for pass 2. The 'f' tests run again there, but they have already been
    // passed in pass 1.
    bool active(char letter) const { return pass_ == 1 ? letter == 'f' : letter != 'n'; }
    // Guards the set-against-element tests, which belong to neither letter alone: one 'f' among
    // the two makes them fatal.
    bool either_fatal_or_pass2() const { return pass_ == 2 || setlet_ == 'f' || ellet_ == 'f'; }
    mismatch_end end_of_pass() const { return pass_ == 1 ? mismatch_end::fatal : mismatch_end::warning; }
    bool detailed() const { return pass_ == 1; }

    std::int32_t elno(std::int32_t j) const { return file_.elno[static_cast<std::size_t>(j - 1)]; }
    char file_status(std::int32_t j) const { return file_.rdelst[static_cast<std::size_t>(j - 1)]; }
    std::string_view file_set_name(std::int32_t j) const { return file_.rdstnm[static_cast<std::size_t>(j - 1)]; }
    std::string_view file_element(std::int32_t j) const {
        return file_.argeltnamearray[static_cast<std::size_t>(j - 1)];
    }
    // Element name of an element argument on the file: stored with the argument.
    bool file_element_known(std::int32_t j) const { return file_status(j) == 'k' || file_status(j) == 'e'; }

    static std::string set_name(std::int32_t s) { return trimmed(k::stnam(s)); }
    static std::string model_element(std::int32_t s, std::int32_t e) {
        // Position in the common element store: a set whose names start at 101 has its element 3
        // at 101 + 3 - 1 = 103. The sum is made in 64 bits and checked before the store is read.
        const std::int64_t p = static_cast<std::int64_t>(k::stadd(s)) + e - 1;
        if (p < 1 || p > qrinc3::stel.size()) internal_stop("E-Element position out of range");
        return trimmed(qrinc3::stel(p));
    }
    bool set_names_equal(std::int32_t s, std::int32_t j) const {
        return same_nocase(k::stnam(s), file_set_name(j).substr(0, std::min(file_set_name(j).size(), set_name_len)),
                           set_name_len);
    }
    // The shorter list sets the limit, so with 3 expected and 2 file arguments the third is not
    // compared. The exact comparison catches such a difference in argument_count when the set
    // letter is active.
    std::size_t compared_positions() const { return std::min(expected_.size(), file_list_.size()); }

    bool argument_count() {
        if (!(file_.stknow && exact_ && active(setlet_))) return false;
        // Uses acdim as stored, not the clamped nfile_args_, so a header with more than max_args
        // arguments is still seen as different.
        if (file_.acdim == static_cast<std::int32_t>(expected_.size())) return false;
        if (detailed())
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                   str("\\\\n%% Number of arguments on file is "),
                                   str(std::to_string(file_.acdim)), str(", expected "),
                                   str(std::to_string(expected_.size())), str("."));
        badmes_ = "Number of arguments";
        return true;
    }

    bool argument_sets() {
        for (std::size_t ii = 0; ii < compared_positions(); ++ii) {
            const std::int32_t i = static_cast<std::int32_t>(ii + 1);
            const std::int32_t s = expected_[ii].set, e = expected_[ii].elt, j = file_list_[ii];
            const bool names_equal = set_names_equal(s, j);
            // When the set names differ but the set letter is not active in this pass, the
            // element-name comparison below skips this position, because it needs equal set names.
            if (!names_equal && setlet_ != 'n' && active(setlet_)) {
                if (detailed())
                    vt_output::vt_to_out_3(
                        vt_output::out_mode::terminal, 0,
                        str("\\\\n%% Set at argument " + std::to_string(i) + " on file is '"),
                        str(trimmed(file_set_name(j))), str("' but expected '" + set_name(s) + "'."));
                badmes_ = "Set";
                return true;
            }
            const bool model_known = k::stelst(s) == 'k';
            // Both sides give an element here, so only its name is compared. In the relaxed
            // comparison e is always 0 and this cannot apply.
            if (e != 0 && elno(j) != 0 && names_equal && model_known && file_element_known(j) && ellet_ != 'n' &&
                active(ellet_)) {
                const std::string model = model_element(s, e);
                if (!same_nocase(model, file_element(j), long_name_len)) {
                    if (detailed())
                        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                               str("\\\\n%% Element at argument " + std::to_string(i) + " on file is '"),
                                               str(trimmed(file_element(j))),
                                               str("' but\\\\n  expected '" + model + "'."));
                    badmes_ = "Element";
                    return true;
                }
            }
            // The model expects one element where the file has a whole set. model_known is
            // required because the message takes the element's name from the model's store.
            if (e != 0 && elno(j) == 0 && exact_ && either_fatal_or_pass2() && model_known) {
                if (detailed())
                    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                           str("\\\\n%% Found set '" + trimmed(file_set_name(j))),
                                           str("' at argument " + std::to_string(i) + " on file but"),
                                           str("\\\\n  expected element '" + model_element(s, e) + "'."));
                badmes_ = "Set/Element";
                return true;
            }
            // The reverse case, a set expected and an element found; here it is the file's element
            // name that must be known.
            if (e == 0 && elno(j) != 0 && exact_ && either_fatal_or_pass2() && file_element_known(j)) {
                if (detailed())
                    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                           str("\\\\n%% Found element '" + trimmed(file_element(j))),
                                           str("' at argument " + std::to_string(i) + " on file but"),
                                           str("\\\\n  expected set '" + set_name(s) + "'."));
                badmes_ = "Set/Element";
                return true;
            }
        }
        return false;
    }

    // Element k of each compared set against element k of the file's set, as far as the file's
    // list reaches.
    bool set_elements() {
        for (std::size_t ii = 0; ii < compared_positions(); ++ii) {
            const std::int32_t i = static_cast<std::int32_t>(ii + 1);
            const std::int32_t s = expected_[ii].set, j = file_list_[ii];
            // Element lists are comparable only for the same set with status 'k' on both sides;
            // other positions are passed over without a finding.
            if (!set_names_equal(s, j) || k::stelst(s) != 'k' || file_status(j) != 'k') continue;
            const std::int64_t start = file_.rdelad[static_cast<std::size_t>(j - 1)];
            if (start < 1) continue;
            for (std::int32_t kk = 1; kk <= k::ssz(s); ++kk) {
                // With start 11, element 3 is name 13 of the file's list, index 12 in stel. When
                // the list ends early, the elements beyond it are not compared.
                const std::int64_t fp = start + kk - 1;
                if (fp > nnames_) break;
                const std::string model = model_element(s, kk);
                const std::string_view on_file = file_.stel[static_cast<std::size_t>(fp - 1)];
                if (same_nocase(model, on_file, long_name_len)) continue;
                // A 'w' mismatch is stepped over in pass 1 and found again in pass 2, where it
                // ends the test.
                if (pass_ == 1 && ellet_ != 'f') continue;
                if (detailed()) {
                    vt_output::vt_to_out_5(
                        vt_output::out_mode::terminal, 0, str("\\\\n%% Element number "),
                        str(std::to_string(kk)), str(" in set at argument " + std::to_string(i) + " on file"),
                        str("\\\\n  is '" + trimmed(on_file)), str("' but expected '" + model + "'."));
                    say("(Set is '" + set_name(s) + "'.)");
                }
                badmes_ = "Element";
                return true;
            }
        }
        return false;
    }

    bool coefficient_name() {
        if (cslet_ == 'n' || !active(cslet_)) return false;
        if (same_nocase(file_.csname, k::csnam(csno_), long_name_len)) return false;
        if (detailed())
            say("\\\\n%% Coefficient name on file is '" + trimmed(file_.csname) + "' but expected '" +
                trimmed(k::csnam(csno_)) + "'.");
        badmes_ = "Coefficient";
        return true;
    }

    std::int32_t csno_;
    // The checker keeps a reference to the caller's arrays and a view of the size list, so these
    // must outlive it.
    const general_v3_io::old_setel_arrays& file_;
    std::int64_t nnames_;
    std::span<const std::int64_t> rssz_;
    char setlet_ = 'n', ellet_ = 'n', cslet_ = 'n';
    bool exact_ = false;
    std::int32_t nfile_args_ = 0;
    std::vector<expected_arg> expected_;
    std::vector<std::int32_t> file_list_;
    bool unexpected_set_ = false;
    int pass_ = 1;
    // What failed, as the word kxcse puts into its closing message.
    std::string badmes_;
};

}  // namespace

void kxcse(std::string_view chstel, std::string_view header, std::int32_t csno,
           std::span<const std::int32_t> rdargsetno, std::span<const std::int32_t> rdargeltno,
           std::span<const std::int64_t> rssz, const vtbas2::tphasetandeltinfo& readhasetandeltinfo,
           const vtbas2::tphabasicinfo& thishabasicinfo, bool& ok, std::string& errmes) {
    vt_callinfo::scope trace(routine);
    ok = true;
    if (csno < 1 || csno > k::numcs) internal_stop("E-Coefficient number out of range");

    // The element-name list of the header, one entry per stored name (at least one).
    const std::int64_t stored = readhasetandeltinfo.numstringsinstel;
    // Tested before nlist is narrowed to 32 bits for the conversion call.
    if (stored > INT_MAX) internal_stop("E-HA STEL size larger than MaxIntI4");
    // A header with no stored names still gets one empty entry; the checker is given the true
    // count, 0, so that entry is never compared.
    const std::int64_t nlist = std::max<std::int64_t>(1, stored);
    std::vector<std::string> names;
    bool have_list = vt_alloc_seam::allocation_allowed();
    if (have_list) {
        try {
            names.resize(static_cast<std::size_t>(nlist));
        } catch (const std::exception&) {
            have_list = false;
        }
    }
    if (!have_list)
        termination::error_stop(routine, errmes, termination::alloc_err_id, vt_tables::status_no_memory);

    std::array<std::string, max_args> rdstnm{}, argeltnames{};
    std::array<std::int32_t, max_args> stno{}, elno{}, rdelad{};
    std::array<char, max_args> rdelst{};
    general_v3_io::old_setel_arrays file;
    file.rdstnm = rdstnm;
    file.stno = stno;
    file.rdelst = rdelst;
    file.elno = elno;
    file.rdelad = rdelad;
    file.stel = names;
    file.argeltnamearray = argeltnames;
    general_v3_io::convhaseteltinfotooldbits(thishabasicinfo, readhasetandeltinfo, max_args, file, true,
                                             static_cast<std::int32_t>(nlist), "MMRDEL", errmes);

    checker c(chstel, csno, file, std::max<std::int64_t>(stored, 0), rssz);
    c.expected_list(rdargsetno, rdargeltno);
    mismatch_end end = c.file_list();
    if (end == mismatch_end::none) end = c.run_pass(1);
    if (end == mismatch_end::none) end = c.run_pass(2);
    if (end == mismatch_end::none) return;

    ok = false;
    const std::string head = trimmed(header);
    if (end == mismatch_end::fatal) {
        say("(" + c.badmes() + " information mismatch reading from header '" + head + "')");
        say(" You can turn off check-on-read.");
        vtmanref::manreftt("vtd3.4.4", "[See section 4.4 of VTD-3.]", errmes);
        // Assigned after manreftt, which is handed errmes as well, so that error_stop gets this
        // text.
        errmes = "E:Check-on-read fatal error";
        termination::error_stop(routine, errmes, termination::user_err_id);
        return;
    }
    say("(%%WARNING. " + c.badmes() + " info mismatch reading from header '" + head + "')");
    vtmanref::manreftt("vtd3.4.4", "[See section 4.4 of VTD-3.]", errmes);
    errmes = "W-Check-on-read warning";
    termination::vtwrn("in", 1);
}
