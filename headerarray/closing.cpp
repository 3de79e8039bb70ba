// Closing new header-array files, duplicate headers and the set tables of Solution-type files.
#include "headerarray/closing.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/ha_records.hpp"
#include "platform/record_io.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {
// Serves both as the pending verdict handed to vtdphs and as the message returned. Its leading E
// is what callers test to recognise a failure.
constexpr std::string_view duplicate_headers = "E-Duplicate headers";
// The names of the name records of a header-array file, in file order. The index keeps one
// entry per name, so a header written twice shows only here. The walk goes record by record,
// except over a header whose end the index knows: it goes from the header's name record straight
// to that end when the end's last record, next name record or end of file stands there. Those
// of them whose extent a checking walk found are handed back in `kept`, to be remembered.
void names_on_file(std::int32_t unit, std::vector<std::string>& names, std::vector<har_files::header_extent>& kept) {
    names.clear();
    kept.clear();
    const std::int64_t size = vtio::file_size(unit);
    // The first list decides where the walk may jump; the second only decides which of those jumps
    // may be handed back in kept.
    const std::vector<har_files::header_extent> known = har_files::header_extents(unit, false);
    const std::vector<har_files::header_extent> walked = har_files::header_extents(unit, true);
    // Both cursors only move forward as pos grows, so the lists must be in ascending order of
    // position. An entry out of order would be passed over and its header walked record by record.
    std::size_t next_known = 0, next_walked = 0;
    // Positions count from 1, so the end of the file is at size + 1.
    std::int64_t pos = 1;
    std::string msg;
    std::optional<har_files::header_extent> jumped;  // the header just passed by its known end
    // Eight bytes must remain to be read. In a file of 100 bytes the last position tried is 93,
    // which takes bytes 93 to 100.
    while (pos + 8 <= size + 1) {
        // The length and the first four bytes of the record: a name record's name.
        char lead[8];
        if (vtio::stream_peek(unit, pos, lead, sizeof lead, msg) != 0) break;
        std::int32_t len = 0;
        std::memcpy(&len, lead, 4);
        // A negative length cannot be stepped over: with -8 the step of len + 8 would be 0 and the
        // walk would never move on. The names found so far are kept.
        if (len < 0) break;
        // A record has a 4-byte length on each side of its data, so one of 20 bytes moves pos by
        // 28. If a jump landed on such a record, the header's supposed end is not confirmed and
        // the jump is forgotten.
        if (len != ha_records::name_record_len) {
            jumped.reset();
            pos += static_cast<std::int64_t>(len) + 8;
            continue;
        }
        // A name record standing exactly where the jump landed confirms the end of the header
        // before it.
        if (jumped) kept.push_back(*jumped);
        jumped.reset();
        names.emplace_back(vt::trim_right(std::string_view(lead + 4, 4)));
        while (next_known < known.size() && known[next_known].pos < pos) ++next_known;
        while (next_walked < walked.size() && walked[next_walked].pos < pos) ++next_walked;
        // Holds the length word that closes the header's last record, in the four bytes before
        // end_pos. For a header at 101 that ends at 301 it is read at 297. The end must lie inside
        // the file and beyond the name just read, so a jump always goes forward.
        std::int32_t last = 0;
        if (next_known < known.size() && known[next_known].pos == pos) {
            const har_files::header_extent& x = known[next_known];
            if (x.end_pos <= size + 1 && x.end_pos - 4 > pos + 8 &&
                vtio::stream_peek(unit, x.end_pos - 4, &last, 4, msg) == 0 && last >= 0) {
                if (next_walked < walked.size() && walked[next_walked].pos == pos) {
                    // The extent waits here until the next turn of the loop shows what follows it.
                    // Its last_len is taken from the file just read, not from the index.
                    jumped = x;
                    jumped->last_len = last;
                }
                pos = x.end_pos;
                continue;
            }
        }
        // Without a usable end, only the name record is passed, and the header's other records are
        // then walked one by one.
        pos += static_cast<std::int64_t>(len) + 8;
    }
    // The last header has no name record after it; landing exactly on the end of the file confirms
    // it instead.
    if (jumped && pos == size + 1) kept.push_back(*jumped);
}

// Case and trailing blanks do not count, so "AB  " and "ab" are the same name.
bool same_name(std::string_view a, std::string_view b) {
    return vt::lower_ascii(vt::trim_right(a)) == vt::lower_ascii(vt::trim_right(b));
}
}  // namespace

void clnwhf(std::int32_t unit, std::string_view status, std::string& errmes) {
    vt_callinfo::scope trace("CLNWHF");
    bool ishafile = false;
    vtbas1_procedures::getvtishafile(unit, ishafile, errmes);
    if (!ishafile) termination::error_stop("CLNWHF", "E-Expect IsHAFile to be true", termination::prog_err_id);
    clnw4bh4(unit, status, ishafile, errmes);
    // The mark is cleared only if the close did not fail. A message that starts with W is a
    // warning and does not count as a failure.
    if (errmes.empty() || errmes[0] != 'E') vtbas1_procedures::setvtishafile(unit, false, errmes);
}

void clnw4bh4(std::int32_t unit, std::string_view status, bool ishafile, std::string& errmes) {
    vt_callinfo::scope trace("CLNW4BH4");
    bool isdelete = false;
    // A file that is to be deleted skips the listing and the duplicate check altogether.
    iccheq(vt::pad(vt::trim_right(status), 6), "delete", isdelete, errmes);
    if (isdelete) {
        // The closer knows the status in lower case only.
        clseq(unit, "delete", errmes);
        return;
    }
    // Count first, then list into an array of the size found.
    vt::array1<std::string> head(1);
    std::int32_t nhead = 0;
    std::vector<har_files::header_extent> kept;
    vtio::FileStamp stamp;
    // Stays false when the unit is not a header-array file or no stamp could be had, and then
    // nothing is remembered after the close.
    bool stamped = false;
    lsthd2(unit, true, ishafile, 1, "MMHEAD", head, 40, nhead, errmes);
    // At least one element is kept, so that a file without headers still gives the second listing
    // an array to work with.
    const std::int32_t mmhead = std::max(nhead, 1);
    head.resize(mmhead);
    lsthd2(unit, false, ishafile, mmhead, "MMHEAD", head, 40, nhead, errmes);
    if (ishafile) {
        std::vector<std::string> onfile;
        names_on_file(unit, onfile, kept);
        stamped = vtio::file_stamp(unit, stamp);
        // With AAAA written twice the index lists one name but the walk finds two, so the walk's
        // list replaces it. mmhead keeps its earlier value, which does no harm because duphd
        // ignores that argument and goes by the size of head.
        if (static_cast<std::int64_t>(onfile.size()) > nhead) {
            head.vec() = onfile;
            nhead = static_cast<std::int32_t>(onfile.size());
        }
        vtrew(unit, errmes);
    }
    bool disthd = true;
    duphd(mmhead, nhead, head, disthd, errmes);
    if (!disthd) {
        vtiefn(0, unit, "Headers above are on file", errmes);
        // A verdict already pending keeps the policy keeper from ending the run itself; the
        // file is deleted or kept here first, as the policy says.
        std::string policy, occurrence = "y", pending = std::string(duplicate_headers);
        vtdphs("o", policy, occurrence, unit, pending);
        // Only the policies "d" and "k" turn duplicates into an error. Under any other the verdict
        // is empty and the file is closed below with the caller's own status.
        const std::string verdict = (policy == "d" || policy == "k") ? std::string(duplicate_headers) : "";
        if (verdict == duplicate_headers) {
            errmes = verdict;
            if (policy == "k") {
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                       "This new Header Array file kept despite the above errors.");
                clseq(unit, "keep", errmes);
            } else {
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                       "This new Header Array file deleted because of the above errors.");
                clseq(unit, "delete", errmes);
            }
            peret("CLNW4BH4");
            // Returning here also means that the extents of a file refused for its duplicates are
            // not remembered.
            return;
        }
    }
    clseq(unit, status, errmes);
    // A file kept unchanged can be opened again without a second walk over its records.
    if (stamped && (errmes.empty() || errmes[0] != 'E')) har_files::remember_closed_file(stamp, std::move(kept));
}

// Compares each header with those after it and reports each repeated name as one group. For AB,
// CD, ab, AB the first pass prints positions 1, 3 and 4, the second finds nothing, and the third
// is skipped because position 1 already covered that name.
void duphd(std::int32_t, std::int32_t nhead, const vt::array1<std::string>& head, bool& disthd, std::string& errmes) {
    vt_callinfo::scope trace("DUPHD");
    disthd = true;
    // The count is held to the array's real size, so a larger nhead cannot read past its end.
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(nhead, head.size()));
    auto line_for = [&](std::int32_t pos) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, std::string(7, ' '), std::to_string(pos),
                               std::string(18, ' '), vt::trim_right(head(pos)));
    };
    for (std::int32_t i = 1; i < n; ++i) {
        bool seen = false;
        for (std::int32_t k = 1; k < i && !seen; ++k) seen = same_name(head(k), head(i));
        if (seen) continue;
        bool first_for_i = true;
        for (std::int32_t j = i + 1; j <= n; ++j) {
            if (!same_name(head(i), head(j))) continue;
            // disthd also serves as the mark that no duplicate has been met yet, so the long
            // warning, the warning count and the message are given once, at the first pair.
            if (disthd) {
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                    "\\\\n %%WARNING.   This Header Array file contains two or more\\\\n  different arrays with "
                    "headers which are identical (apart");
                vt_output::vt_to_out_n(
                    vt_output::out_mode::terminal, 0,
                    "   from possible differences between upper and lower case\\\\n    letters).");
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                    "\\\\n NOTE that a Header Array file should not contain two such\\\\n  headers because results "
                    "of reading data from such a file");
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                    "   are unpredictable.\\\\n\\\\n Details of such duplicate headers are displayed below.");
                termination::vtwrn("in", 1);
                errmes = "W-Duplicate headers";
                disthd = false;
            }
            // The heading and the line for header i itself wait until a first match is found, so a
            // name that occurs once prints nothing.
            if (first_for_i) {
                vt_output::vt_to_out_n(
                    vt_output::out_mode::terminal, 0,
                    "\\\\n\\\\n **** Below are details of two (or more) identical headers. ***");
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                       "\\\\n   POSITION ON FILE        HEADER\\\\n");
                line_for(i);
                first_for_i = false;
            }
            line_for(j);
        }
    }
    if (!disthd)
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "**** END OF WARNING about duplicate headers.  ********\\\\n");
}

void vthmel(std::int32_t rduni, std::string_view thisreadtype, std::int32_t mmnst, std::int32_t numst,
            const vt::array1<std::int32_t>& ssz, bool& stelav, vt::array1<std::string>& stelst,
            std::int32_t stelst_len, std::int32_t& sizestel, std::string& errmes) {
    vt_callinfo::scope trace("VTHMEL");
    // This is a reference to the shared variable, not a copy, so blanking it here changes it for
    // its other users too.
    std::string& tf = vtbas1_variables::tfilpb;
    tf = "    ";
    if (vt::trim_right(thisreadtype) == "4b") psfils(rduni, "STEL", tf, stelav, errmes);
    else stelav = har_files::file_has_header(rduni, "STEL");
    // When STEL is on the file its size is taken from there, and stelst and the set sizes are not
    // used.
    if (stelav) {
        hahmd1(rduni, "STEL", sizestel, errmes);
        return;
    }
    // Without STEL the size is built from ELST. It is zeroed first, so a file with neither header
    // returns 0 with stelav false.
    sizestel = 0;
    psfils(rduni, "ELST", tf, stelav, errmes);
    if (!stelav) return;
    std::int32_t nread = 0;
    r1c1bd(rduni, mmnst, "MMNST", stelst, stelst_len, 1, nread, "    ", tf, errmes);
    // The number of statuses read must equal the number of sets, since the loop below pairs them
    // by position; a mismatch ends the run.
    if (nread != numst) termination::error_stop("VTHMEL", "E-NUMST problem", termination::prog_err_id);
    // Adds up the sizes of the sets whose status is "k", leaving out negative sizes. Sizes 3, 5
    // and 4 with only the first and third marked "k" give 7.
    for (std::int32_t i = 1; i <= std::min<std::int64_t>(numst, ssz.size()); ++i)
        if (vt::trim_right(stelst(i)) == "k" && ssz(i) >= 0) sizestel += ssz(i);
}
