// Manual references: initialisation of the topic tables, the choice of section and notes,
// the wrapping of the reference lines, and the two entry points.
#include "manualrefs/vtmanref.hpp"

#include <algorithm>
#include <string>

#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace vtmanref {

namespace {

// Turns a topic identifier into a printed manual reference: section number, title and, where the
// local copy of the manual is absent or differs, some note lines. The first reference made with
// use_vtmanref on loads the built-in tables and tries to read those of the local copy. A lookup
// then chooses which table supplies section and title, and the formatter wraps them into one or
// two lines. manreftt writes the lines and notes to the terminal, while manrefr2l returns the
// lines in the caller's buffers. Tables, dates and flags are shared namespace state. With
// use_vtmanref off, the caller's old message is used instead.
constexpr std::size_t id_width = 20;
constexpr std::size_t secno_width = 12;
constexpr std::size_t text_width = 70;
constexpr std::string_view closer = "\".]";

// Fields start as NUL characters rather than blanks, so a row that was not filled can be told from
// a blank one. vtimanrefs relies on this when it tests the first character of the last row.
vt::array1<std::string> nul_fields(std::size_t width) {
    return vt::array1<std::string>(mmnmanref, std::string(width, '\0'));
}

// Length without trailing blanks, at least 1.
std::size_t len_trim1(std::string_view s) { return std::max<std::size_t>(1, vt::len_trim(s)); }

// Decimal digits of a non-negative number, as a message piece.
std::string digits(std::int32_t value) { return std::to_string(value); }

void stop(std::string_view caller, const std::string& text) {
    termination::error_stop(caller, text, termination::prog_err_id);
}

// Texts compared padded with blanks to the same length; letter case counts.
bool same_padded(std::string_view a, std::string_view b) { return vt::trim_right(a) == vt::trim_right(b); }

void write_t(const std::string& line) { vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(line)); }

}  // namespace

// Also gives the tables their size. Clearing vtrefinitialised makes the next reference load
// everything again.
void reset() {
    use_vtmanref = true;
    vtmanref_writetopicid = true;
    vtrefinitialised = false;
    manref_id = nul_fields(id_width);
    manref_sectionno = nul_fields(secno_width);
    manref_text = nul_fields(text_width);
    nmanref = 0;
    manref_creation_date = 0;
    mr_cd_pstring = std::string(17, ' ');
    len_mr_cd_pstring = 0;
    havehtmmanrefs = false;
    htm_manref_id = nul_fields(id_width);
    htm_manref_sectionno = nul_fields(secno_width);
    htm_manref_text = nul_fields(text_width);
    htm_nmanref = 0;
    htm_manref_creation_date = 0;
    htm_manref_id_fwidth = htm_manref_sectionno_fwidth = htm_manref_text_fwidth = 0;
    fullnamevthtmmanfile = "???";
    lenfullnamevthtm = 0;
    htm_mr_cd_pstring = std::string(17, ' ');
    len_htm_mr_cd_pstring = 0;
}

// The row count must come first, since the three setters and their checks depend on it. The
// built-in date is needed before any lookup, which compares it with the date of the local copy.
void vtimanrefs(std::string& errmes) {
    // Covers a first use without an earlier reset. The call also puts the switches, such as
    // use_vtmanref, back to their defaults.
    if (manref_id.size() < mmnmanref) reset();
    getnhelpid(nmanref);
    if (nmanref < 1 || nmanref > mmnmanref) stop("VTIVTMANREFS", "E-Bad NManRef value: " + digits(nmanref));
    gethelpdate(manref_creation_date);
    // The date is a number of the form yyyymmdd, and the accepted range runs from 20110101 to
    // 21110101.
    if (manref_creation_date < 20110101 || manref_creation_date > 20110101 + 1000000)
        stop("VTIVTMANREFS", "E-Bad ManRef_Creation_Date value: " + digits(manref_creation_date));
    setmanref_id(manref_id, nmanref);
    // Testing the last row is enough to notice a column filled with fewer rows than nmanref, as
    // its NUL fill would still be there.
    if (manref_id(nmanref)[0] == '\0') stop("VTIVTMANREFS", "E-ManRef_ID(" + digits(nmanref) + ") is NULL");
    setmanref_sectionno(manref_sectionno, nmanref);
    if (manref_sectionno(nmanref)[0] == '\0')
        stop("VTIVTMANREFS", "E-ManRef_SectionNo(" + digits(nmanref) + ") is NULL");
    setmanref_text(manref_text, nmanref);
    if (manref_text(nmanref)[0] == '\0') stop("VTIVTMANREFS", "E-ManRef_Text(" + digits(nmanref) + ") is NULL");

    vtmrcdps(manref_creation_date, mr_cd_pstring, len_mr_cd_pstring, errmes);

    havehtmmanrefs = false;
    bool readok = false;
    // A local copy that cannot be read is not an error here: havehtmmanrefs stays false and the
    // lookup adds a note instead.
    vtreadhtmmanrefs(readok, errmes);
    if (readok) {
        havehtmmanrefs = true;
        vtmrcdps(htm_manref_creation_date, htm_mr_cd_pstring, len_htm_mr_cd_pstring, errmes);
    }
}

// Linear search in which the first match wins. Trailing blanks are ignored but letter case counts.
// An unknown identifier is a programming error and stops, and idaddress is set only on a match.
void vtfindmanrefid(std::string_view id, std::int32_t& idaddress, std::string&) {
    for (std::int32_t i = 1; i <= nmanref; ++i) {
        if (same_padded(manref_id(i), id)) {
            idaddress = i;
            return;
        }
    }
    stop("VTFindManRefID", "E-ManRef identifier not found:" + std::string(id));
}

// Unlike the search in the built-in table, a missing topic is a normal result here, because the
// local manual may be of another version. It gives foundid false and idaddress 0.
void vtfindhtmmanrefid(std::string_view id, bool& foundid, std::int32_t& idaddress, std::string&) {
    foundid = false;
    idaddress = 0;
    // The second bound keeps the index inside the table even if the count that was read is larger.
    for (std::int32_t i = 1; i <= htm_nmanref && i <= htm_manref_id.size(); ++i) {
        if (same_padded(htm_manref_id(i), id)) {
            foundid = true;
            idaddress = i;
            return;
        }
    }
}

// Writes a yyyymmdd number as text: 20110101 becomes "01 January 2011" with lenpstring 15. The
// field is 17 wide because the longest month, September, needs 2 + 1 + 9 + 1 + 4 characters.
void vtmrcdps(std::int32_t dateint, std::string& pstring, std::int32_t& lenpstring, std::string&) {
    static constexpr std::string_view months[12] = {"January", "February", "March",     "April",
                                                    "May",     "June",     "July",      "August",
                                                    "September", "October", "November", "December"};
    pstring = std::string(17, ' ');
    if (dateint < 0) stop("VTPITC", "E-Negative integer not allowed");
    const std::string d = digits(dateint);
    if (d.size() != 8) stop("VTMRCDPS", "E-DateInt must be exactly 8 digits");
    // Digits five and six hold the month, so 20110315 gives 0 * 10 + 3 = 3. The day is copied as
    // it stands, without a range check.
    const int month = (d[4] - '0') * 10 + (d[5] - '0');
    if (month < 1 || month > 12) stop("VTMRCDPS", "E-Month identifier must be one of 01,...,12");
    const std::string text = d.substr(6, 2) + " " + std::string(months[month - 1]) + " " + d.substr(0, 4);
    pstring = vt::pad(text, 17);
    lenpstring = static_cast<std::int32_t>(text.size());
}

// Starts from the built-in section and title and replaces them only when the local table is known
// to fit the topic. Notes are added when the reader's copy is absent, lacks the topic or may
// differ at that place.
void vtwhichmanref(std::string_view manrefid, std::string& secno, std::string& longtext, bool& haveextramess,
                   std::int32_t mmextra, vt::array1<std::string>& extramess, std::string& errmes) {
    if (!use_vtmanref) stop("VTWhichManRef", "E-USE_VTMANREF is FALSE");
    haveextramess = false;
    // Width of each note: that of the caller's first element, but at least extramess_len, so that
    // manreftt can take extramess_len characters from each.
    const std::size_t note_len = extramess.size() > 0 ? std::max(extramess(1).size(), extramess_len) : extramess_len;
    // Elements without a note must be blank, since manreftt decides by blankness which ones to
    // write.
    for (std::int32_t i = 1; i <= mmextra && i <= extramess.size(); ++i) extramess(i) = std::string(note_len, ' ');

    std::int32_t b = 0;
    vtfindmanrefid(manrefid, b, errmes);

    // The stored texts are padded to a fixed width; cutting them at their lengths keeps stray
    // blanks out of the middle of a note.
    const std::string builtin_date = mr_cd_pstring.substr(0, static_cast<std::size_t>(len_mr_cd_pstring));
    const std::string local_date = htm_mr_cd_pstring.substr(0, static_cast<std::size_t>(len_htm_mr_cd_pstring));
    const std::string file_name = fullnamevthtmmanfile.substr(0, static_cast<std::size_t>(lenfullnamevthtm));
    std::vector<std::string> notes;

    secno = manref_sectionno(b);
    longtext = manref_text(b);
    if (!havehtmmanrefs) {
        notes = {"  The reference given above is for the version of VTMANUAL.HTM dated",
                 "  " + builtin_date + ". A local copy of VTMANUAL.HTM was not found. Download",
                 "  the appropriate version at:", "    " + vtmanwebaddress + "."};
    } else if (htm_manref_creation_date == manref_creation_date) {
        // Same version: the built-in row's position is used in the local table when it is
        // there and holds the same topic; otherwise the topic is searched for.
        std::int32_t h = b;
        // The range test must come first, as it guards the indexing that follows. The shared
        // position saves a search when both tables have the same order.
        if (b > htm_nmanref || !same_padded(htm_manref_id(b), manref_id(b))) {
            bool found = false;
            vtfindhtmmanrefid(manrefid, found, h, errmes);
            // With h at 0 the built-in section and title stay in place, and no note is given.
            if (!found) h = 0;
        }
        if (h > 0) {
            secno = htm_manref_sectionno(h);
            longtext = htm_manref_text(h);
        }
    } else {
        // With different dates there are three outcomes: the topic is missing locally, it has the
        // same title, or its title has changed. The first and last keep the built-in reference and
        // add six note lines.
        bool found = false;
        std::int32_t h = 0;
        vtfindhtmmanrefid(manrefid, found, h, errmes);
        const std::vector<std::string> head = {
            "  The reference given above is for the version of VTMANUAL.HTM dated",
            "  " + builtin_date + ". The local file", "    " + file_name};
        if (!found) {
            notes = head;
            notes.push_back("  is dated " + local_date + " and does not contain the reference given above.");
            notes.push_back("  Download the appropriate version at:");
            notes.push_back("    " + vtmanwebaddress + ".");
        } else if (vt::equal_nocase_trimmed(htm_manref_text(h), manref_text(b))) {
            // An equal title, ignoring case, is taken as the same topic, so just the section
            // number is replaced and no note is needed.
            secno = htm_manref_sectionno(h);
        } else {
            notes = head;
            notes.push_back("  is dated " + local_date + " and may be significantly different at the");
            notes.push_back("  given reference. Download the appropriate version at:");
            notes.push_back("    " + vtmanwebaddress + ".");
        }
    }
    // Notes beyond mmextra or the size of the array are dropped. The list counts from 0 and the
    // array from 1, hence the + 1 in the body.
    for (std::size_t i = 0; i < notes.size() && static_cast<std::int32_t>(i) < mmextra &&
                            static_cast<std::int64_t>(i) < extramess.size();
         ++i) {
        extramess(static_cast<std::int64_t>(i) + 1) = vt::pad(notes[i], note_len);
        haveextramess = true;
    }
}

// Lays out the reference within m columns. It tries the fullest layout first and gives up, in
// turn, the single line, the topic identifier and finally the end of the title. The lines are
// built in local strings and copied to the buffers at the end.
void vtfmtmrtts(std::string_view manrefid, std::string_view secno, std::string_view longtext, bool writetopicid,
                std::int32_t reqmaxll, std::int32_t lhmargin1, std::string& manrefmess1,
                std::int32_t& lenmanrefmess1, std::int32_t lhmargin2, std::string& manrefmess2,
                std::int32_t& lenmanrefmess2, bool& writetwolines, std::string&) {
    // 1. Line length.
    std::int32_t m = reqmaxll == 0 ? defaultmaxll : reqmaxll;
    // A request of 0 has already been replaced by defaultmaxll, so it passes this test.
    if (m < defaultminll || m > defaultmaxll) {
        write_t("VTFMTMRTTS: ReqMaxLL=" + digits(reqmaxll));
        stop("VTFMTMRTTS", "E-ReqMaxLL out of allowed range");
    }
    // 2. Buffers.
    writetwolines = false;
    std::fill(manrefmess1.begin(), manrefmess1.end(), ' ');
    std::fill(manrefmess2.begin(), manrefmess2.end(), ' ');
    lenmanrefmess1 = lenmanrefmess2 = 0;
    // Both buffers are written in place and are not enlarged, so each must already hold a full
    // line of m characters.
    if (static_cast<std::int32_t>(manrefmess1.size()) < m || static_cast<std::int32_t>(manrefmess2.size()) < m)
        stop("VTFMTMRTTS", "E-length of ManRefMess1/2 too small");

    const std::size_t M = static_cast<std::size_t>(m);
    // Margins outside 0 to 21 are quietly brought to the nearest limit, so a negative value gives
    // no margin.
    const std::string margin1(static_cast<std::size_t>(std::clamp(lhmargin1, 0, 21)), ' ');
    const std::string margin2(static_cast<std::size_t>(std::clamp(lhmargin2, 0, 21)), ' ');
    const std::string_view sec = secno.substr(0, len_trim1(secno));
    const std::string_view title = longtext.substr(0, len_trim1(longtext));
    const std::size_t T = title.size();

    // 3. Line 1 up to the opening quote.
    std::string line1 = margin1 + "[See " + (sec.find('.') != std::string_view::npos ? "Section" : "Chapter") + " " +
                        std::string(sec) + " of the Vortane Manual, \"";
    std::string line2;
    // Length of the opening including the quote. A margin of 2 and section 15.1 give 2 + 5 + 7 + 1
    // + 4 + 25 = 44, which with m = 79 leaves room for 35 characters of title.
    const std::size_t L1 = line1.size();
    // Empty when the identifier is not wanted, which makes K 0. For vtd3.15.1 it is 19 characters
    // long.
    const std::string idpart =
        writetopicid ? "[TopicID:" + std::string(manrefid.substr(0, len_trim1(manrefid))) + "]" : std::string();
    const std::size_t K = idpart.size();
    bool shorten = false;

    auto title_part = [&](std::size_t first, std::size_t last) {  // 1-based, inclusive
        if (first > last || first > T) return std::string();
        return std::string(title.substr(first - 1, std::min(last, T) - first + 1));
    };
    // Break point: last blank within the first min(T, B) characters of the title.
    auto break_point = [&](std::size_t room) {
        const std::size_t lim = std::min(T, room);
        for (std::size_t p = lim; p >= 1; --p)
            if (title[p - 1] == ' ') return p;
        return std::size_t{0};
    };
    // The lengths are unsigned, so the comparison prevents a wrap to a huge number when the
    // opening alone fills the line.
    const std::size_t room = M > L1 ? M - L1 : 0;

    if (writetopicid) {
        // The 3 here and in the tests below is the length of closer.
        if (L1 + T + 3 + K <= M) {
            line1 += std::string(title) + std::string(closer) + idpart;
        } else if (L1 + T + 3 <= M) {
            writetwolines = true;
            line1 += std::string(title) + std::string(closer);
            line2 = margin1 + idpart;
        } else {
            writetwolines = true;
            const std::size_t B = room;
            const std::size_t P = break_point(B);
            const std::size_t lh2 = margin2.size();
            if (P > 0) {
                // T - P characters of title remain after a break at a blank. This is the preferred
                // split, as it keeps words whole and still has room for the identifier.
                if (T - P + lh2 + 3 + K <= M) {
                    line1 += title_part(1, P - 1);
                    line2 = margin2 + title_part(P + 1, T) + std::string(closer) + idpart;
                } else if ((T > B ? T - B : 0) + lh2 + 3 + K <= M) {
                    line1 += title_part(1, B);
                    line2 = margin2 + title_part(B + 1, T) + std::string(closer) + idpart;
                } else {
                    // Neither split has room for the identifier, so it is left out and the break
                    // goes back to a whole word.
                    line1 += title_part(1, P - 1);
                    line2 = margin2 + title_part(P + 1, T) + std::string(closer);
                    shorten = !(T - P + lh2 + 3 <= M);
                }
            } else {
                line1.back() = ' ';
                line2 = margin2 + "\"" + std::string(title) + std::string(closer);
                if (lh2 + 1 + T + 3 + K <= M) {
                    line2 += idpart;
                } else {
                    // Reached when the identifier does not fit; the title is cut only if it is too
                    // long even without it.
                    shorten = !(lh2 + 1 + T + 3 <= M);
                }
            }
        }
    } else {
        if (L1 + T + 3 <= M) {
            line1 += std::string(title) + std::string(closer);
        } else {
            writetwolines = true;
            const std::size_t P = break_point(room);
            if (P > 0) {
                line1 += title_part(1, P - 1);
                line2 = margin2 + title_part(P + 1, T) + std::string(closer);
            } else {
                line1.replace(line1.size() - 3, 3, "   ");
                line2 = margin2 + "\"" + std::string(title) + std::string(closer);
            }
            shorten = vt::len_trim(line2) > M;
        }
    }

    // 6. Shortening: line 2 ends at position M-1 with three full stops and the closer.
    if (shorten) {
        // The line must have at least M characters before the replacement. The seven characters
        // put at its end are three stops, the closer and a blank, so with M = 79 the bracket lands
        // in column 78.
        line2.resize(std::max(line2.size(), M), ' ');
        line2.replace(M - 7, 7, "...\".] ");
        line2.resize(M);
    }

    // 7. Lines into the caller's buffers.
    auto put = [](std::string& buffer, const std::string& line) {
        // Overwrites the buffer without changing its size; the rest is filled with blanks.
        for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = i < line.size() ? line[i] : ' ';
    };
    put(manrefmess1, line1);
    put(manrefmess2, line2);
    lenmanrefmess1 = static_cast<std::int32_t>(len_trim1(manrefmess1));
    // len_trim1 gives at least 1, so an empty second line still has length 1. Use writetwolines,
    // not this length, to decide whether there is a second line.
    lenmanrefmess2 = static_cast<std::int32_t>(len_trim1(manrefmess2));
    // Final check on the built lines themselves, before padding, that no branch above exceeded the
    // limit. Both lines are shown before the stop to help find the cause.
    if (vt::len_trim(line1) > M || vt::len_trim(line2) > M) {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("lenManRefMess1="),
                               str(digits(static_cast<std::int32_t>(vt::len_trim(line1)))),
                               str("\\\\nManRefMess1=" + line1));
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("lenManRefMess2="),
                               str(digits(static_cast<std::int32_t>(vt::len_trim(line2)))),
                               str("\\\\nManRefMess2=" + line2));
        stop("VTFMTMRTTS", "E-lenManReffMess1/2 too big, something went wrong");
    }
}

namespace {
// Initialises the tables on first use, then chooses section number, title and note lines.
void choose_reference(std::string_view manrefid, std::string& secno, std::string& title,
                      vt::array1<std::string>& extra, std::string& errmes) {
    // The flag is set after loading, so later references skip the tables until reset clears it.
    if (!vtrefinitialised) {
        vtimanrefs(errmes);
        vtrefinitialised = true;
    }
    bool haveextra = false;
    vtwhichmanref(manrefid, secno, title, haveextra, mmextramess, extra, errmes);
}
}  // namespace

// Writes a reference straight to the terminal, with the notes after it. oldmess matters only when
// use_vtmanref is off, and then the tables are not touched.
void manreftt(std::string_view manrefid, std::string_view oldmess, std::string& errmes) {
    // The buffers must be at least maxll characters long, or the size check in vtfmtmrtts stops.
    std::string mess1(99, ' ');
    std::string mess2(99, ' ');
    if (use_vtmanref) {
        std::string secno, title;
        vt::array1<std::string> extra(mmextramess, std::string(extramess_len, ' '));
        choose_reference(manrefid, secno, title, extra, errmes);
        std::int32_t len1 = 0, len2 = 0;
        bool two = false;
        vtfmtmrtts(manrefid, secno, title, vtmanref_writetopicid, maxll, 2, mess1, len1, 3, mess2, len2, two, errmes);
        write_t(mess1.substr(0, static_cast<std::size_t>(len1)));
        if (two) write_t(mess2.substr(0, static_cast<std::size_t>(len2)));
        for (std::int32_t i = 1; i <= mmextramess; ++i) {
            const std::string note = extra(i).substr(0, extramess_len);
            // Unused notes were left blank by vtwhichmanref and are skipped, so no empty lines
            // appear.
            if (!vt::is_blank(note)) write_t(std::string(vt::trim_right(note)));
        }
    } else {
        // A blank message still counts as one character, so a line is written even then.
        const std::size_t n = len_trim1(oldmess);
        if (n > 79) stop("MANREFTT", "E-Old manual reference string too long");
        write_t("  " + std::string(vt::pad(oldmess, n)));
    }
}

// Returns the reference for the caller to write, with its own line length and margins. Any notes
// found by the lookup are not passed on.
void manrefr2l(std::string_view manrefid, std::string_view oldmess, std::int32_t reqmaxll, std::int32_t lhmargin1,
               std::string& manrefmess1, std::int32_t& lenmanrefmess1, std::int32_t lhmargin2,
               std::string& manrefmess2, std::int32_t& lenmanrefmess2, std::string& errmes) {
    std::fill(manrefmess1.begin(), manrefmess1.end(), ' ');
    std::fill(manrefmess2.begin(), manrefmess2.end(), ' ');
    lenmanrefmess1 = lenmanrefmess2 = 0;
    if (use_vtmanref) {
        std::string secno, title;
        vt::array1<std::string> extra(mmextramess, std::string(extramess_len, ' '));
        choose_reference(manrefid, secno, title, extra, errmes);
        bool two = false;
        // The two-line flag stays local. A reference that fits on one line comes back with
        // manrefmess2 blank and lenmanrefmess2 equal to 1.
        vtfmtmrtts(manrefid, secno, title, vtmanref_writetopicid, reqmaxll, lhmargin1, manrefmess1, lenmanrefmess1,
                   lhmargin2, manrefmess2, lenmanrefmess2, two, errmes);
    } else {
        const std::size_t n = len_trim1(oldmess);
        // A negative margin counts as 0. Margin and text together are held to defaultmaxll here;
        // reqmaxll plays no part in this branch.
        if (static_cast<std::size_t>(std::max(lhmargin1, 0)) + n > static_cast<std::size_t>(defaultmaxll))
            stop("MANREFR2L", "E-Old manual ref string longer than defaultMaxLL");
        const std::string line = std::string(static_cast<std::size_t>(std::max(lhmargin1, 0)), ' ') +
                                 std::string(vt::pad(oldmess, n));
        // Characters beyond the end of the caller's buffer are dropped, and the length is then
        // taken from what was stored. The second buffer stays blank with length 0.
        for (std::size_t i = 0; i < manrefmess1.size(); ++i) manrefmess1[i] = i < line.size() ? line[i] : ' ';
        lenmanrefmess1 = static_cast<std::int32_t>(len_trim1(manrefmess1));
    }
}

}  // namespace vtmanref
