// Identity checks of the auxiliary files (same model-compiler run, same release, same compiler)
// and the informative program name built from the model compiler's input names.
#include <vector>

#include "files/file_kinds.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kxbas1.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Largest unit number the pool hands out is far below this; a larger one comes from a program
// generated for an older library.
constexpr std::int32_t max_pool_unit = 98999;
// Length of each TSFN string. The size check and the read in kxipnv both use it, so the two must
// stay in step.
constexpr std::size_t tsfn_len = 256;
// Matched exactly, letter case included. abtpnv cuts it out of a generated program's name.
constexpr std::string_view keldo_phrase = "(a KELDO-generated program)";

// Saves the echo of header reads, switches it off, and restores it on leaving.
class header_echo_off {
  public:
    // The old setting has to be saved before "off" is set, or the destructor would restore "off".
    // The object keeps a reference to errmes, so that string must outlive it.
    explicit header_echo_off(std::string& errmes) : errmes_(errmes) {
        vteha(saved_, errmes_);
        vtseha("off", errmes_);
    }
    // Runs on every return path of the function that holds the object, and may write to the
    // caller's errmes after its last statement.
    ~header_echo_off() { vtseha(saved_, errmes_); }
    header_echo_off(const header_echo_off&) = delete;
    header_echo_off& operator=(const header_echo_off&) = delete;

  private:
    std::string saved_ = std::string(5, ' ');
    std::string& errmes_;
};

// One string header read in full; its size is checked against one string of len first.
std::string read_one_string(std::int32_t axtun, std::string_view routine, std::string_view header,
                            std::int32_t len, std::string& errmes) {
    // Checking before reading means the one-element array below is filled only from a header
    // described as a single string of len characters.
    check_aux_header(axtun, routine, header, 1, 1, len);
    vt::array1<std::string> v(1);
    std::string lname;
    getcvc(axtun, header, v, 1, 1, 1, len, lname, errmes);
    return v(1);
}

bool stamps_equal(std::string_view a, std::string_view b) {
    // compared over the whole field: trailing blanks do not count, letter case does
    return vt::pad(a, stamp_len) == vt::pad(b, stamp_len);
}

using vt_output::say;

}  // namespace

// ---- kxcaxd ----------------------------------------------------------------------------------

void kxcaxd(std::string_view caller, std::string_view datexs, std::string& datext, std::int32_t axtun,
            std::string_view datepg, std::string& errmes) {
    constexpr std::string_view name = "KXCAXD";
    vt_callinfo::scope trace(name);
    // Every caller other than "kx" is handled as the interpreter here; unlike kxipnv, this routine
    // does not reject an unknown one.
    const bool kx = caller == "kx";
    if (kx)
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "[This KX-program was created by KELDO ",
                               vt::trim_right(datepg), ".]");

    // datext is filled before any comparison, so the caller has the table file's stamp whichever
    // way the checks go.
    datext = read_one_string(axtun, name, "DTXT", static_cast<std::int32_t>(stamp_len), errmes);
    // The two auxiliary files are compared with each other first, for both callers. The program's
    // stamp is compared later with the statement file's alone, which is enough because by then
    // both files are known to agree.
    if (!stamps_equal(datexs, datext)) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n %% Auxiliary files were created at different times.\\\\n ",
                               kx ? "AXS" : "QRS", " file was created ", vt::trim_right(datexs),
                               " while\\\\n ", kx ? "AXT" : "QRT", " was created ", vt::trim_right(datext),
                               ".");
        termination::error_stop(name, "E-AX date problem", termination::user_err_id);
        return;
    }
    // The interpreter has no generated program to compare, so datepg and the program style in 90CD
    // do not matter to it.
    if (!kx) return;
    if (!stamps_equal(datepg, datexs)) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n %% Program and Auxiliary files were created at different times.\\\\n Program "
                               "was created ",
                               vt::trim_right(datepg), " while\\\\n AXS,AXT files were created ",
                               vt::trim_right(datexs), ".");
        termination::error_stop(name, "E-PG date problem", termination::user_err_id);
        return;
    }

    // Declared only now, so the read of DTXT above still follows the user's echo setting while the
    // read of 90CD does not.
    header_echo_off echo(errmes);
    const std::string ch90cd = read_one_string(axtun, name, "90CD", 1, errmes);
    // "y" is the one value that lets the run go on. "n" is a user error explained by the messages
    // below, and anything else is a program error, since the model compiler's file should hold no
    // other value.
    if (ch90cd == "y") return;
    if (ch90cd != "n") {
        termination::error_stop(name, "E-Unexpected CH90CD", termination::prog_err_id);
        return;
    }
    say("\\\\n %% The Auxiliary files were written for a program generated in the older style,\\\\n   but this "
        "program was linked with the libraries for the current style.");
    say("\\\\n Please run KELDO and then Compile and Link (LKX) again,\\\\n  ensuring that you use the same release "
        "of Vortane for each of these steps.\\\\n");
    termination::error_stop(name, "E-Auxiliary files for an older style of program", termination::user_err_id);
}

// ---- kxcgrn ----------------------------------------------------------------------------------

void kxcgrn(std::int32_t axtun, std::string& errmes) {
    constexpr std::string_view name = "KXCGRN";
    vt_callinfo::scope trace(name);
    // Shared by the two stops that tell the user to rebuild a generated program because of its
    // release. The interpreter's advice differs, as it needs no compile and link step.
    const std::string_view relink =
        "\\\\n Please run KELDO and then Compile and Link (LKX) again,\\\\n  ensuring that you use the same release "
        "of Vortane for each of these steps.\\\\n";

    // 1. a program generated for an older library passes no pool unit here
    if (axtun > max_pool_unit) {
        // This test has to come before any header is read: a number above the limit is not a unit
        // from the pool, so there would be no table file behind it.
        say("\\\\n %% This KX-program was generated by a KELDO much older than the Vortane libraries\\\\n   used "
            "to make this executable.");
        say(relink);
        termination::error_stop(name, "E-KXPROG and libraries from different Vortane releases",
                                termination::user_err_id);
        return;
    }

    // 2. release
    check_aux_header(axtun, name, "XXPR", 2, 1, 0);
    // XXPR holds two integers and only the second, the release number, is used here. Both are read
    // because the size check asks for exactly two rows.
    vt::array1<std::int32_t> xxpr(2);
    std::string lname;
    getimc(axtun, "XXPR", xxpr, 2, 1, 2, 1, lname, errmes);
    const std::int32_t keldo_release = xxpr(2);
    const std::int32_t own_release = vtruni::value(14);

    // 3. a different release
    if (keldo_release != own_release) {
        // The flags choose only the wording. When neither is set, no explanation is written, but
        // the run still stops below.
        if (kxbas1::iskxprog) {
            say("\\\\n %% The KELDO which wrote this KX-program was from a different Vortane release than");
            say("   the Vortane libraries used to make this executable\\\\n    version (.EXE file) of the KX-program.");
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                   "  [Keldo Release number=", m_str::str_from_int(keldo_release),
                                   ", KX-program Library Release number=", m_str::str_from_int(own_release),
                                   ".]");
            say(relink);
        } else if (kxbas1::isquorin) {
            say("\\\\n %% The KELDO which wrote the QUORIN Auxiliary files\\\\n  you are using was from a different "
                "Vortane release than");
            say("  the Vortane libraries used to make EXE image of\\\\n  QUORIN you are currently running.");
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                   "  [Keldo Release number=", m_str::str_from_int(keldo_release),
                                   ", QUORIN Library Release number=", m_str::str_from_int(own_release),
                                   ".]");
            say("\\\\n Please run KELDO and then QUORIN again, ensuring that\\\\n  you use the same release of Vortane "
                "for each of these steps.\\\\n");
        }
        termination::error_stop(name, "E-KELDO and libraries from different Vortane releases",
                                termination::user_err_id);
        return;
    }

    // 4. compiler
    const std::string keldo_compiler = vt::pad(read_one_string(axtun, name, "XXCP", 6, errmes), 6);
    std::string own_compiler(6, ' ');
    vtccmp(own_compiler, errmes);
    if (vt::pad(own_compiler, 6) == keldo_compiler) return;
    if (kxbas1::iskxprog || kxbas1::isquorin) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "\\\\n %% The KELDO which wrote the Auxiliary files was built with compiler ",
                               vt::trim_right(keldo_compiler), ",");
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               "   but this executable was built with compiler ",
                               vt::trim_right(own_compiler), ".");
        if (kxbas1::iskxprog)
            say("\\\\n Please run KELDO and then Compile and Link (LKX) again,\\\\n  ensuring that you use the same "
                "compiler for each of these steps.\\\\n");
        else
            say("\\\\n Please run KELDO and then QUORIN again, ensuring\\\\n  that you use the same compiler for each "
                "of these steps.\\\\n");
    }
    termination::error_stop(name, "E-KELDO and EXE built with different compilers", termination::user_err_id);
}

// ---- kxipnv and its helpers --------------------------------------------------------------------

void ssmnth(std::string_view longmonth, bool& foundmonth, std::string& shortmonth, std::string& errmes) {
    (void)errmes;
    static constexpr std::string_view lower[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
    static constexpr std::string_view proper[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Only the first three characters decide: "September" and "SEPT" both give "Sep". A shorter
    // word is padded with blanks and matches nothing. When no month is found, shortmonth keeps
    // these characters as they were given.
    shortmonth = vt::pad(longmonth.substr(0, std::min<std::size_t>(3, longmonth.size())), 3);
    foundmonth = false;
    const std::string l = vt::lower_ascii(shortmonth);
    for (std::size_t m = 0; m < 12; ++m) {
        if (l == lower[m]) {
            // The table's spelling replaces the input's, so the result has a capital first letter
            // however the month was written.
            shortmonth = std::string(proper[m]);
            foundmonth = true;
            return;
        }
    }
}

void abtpnv(std::string_view caller, std::string_view prognv, std::string& abbreviatedprognv, std::string& errmes) {
    constexpr std::string_view name = "ABTPNV";
    vt_callinfo::scope trace(name);
    if (caller != "kx" && caller != "qr") {
        termination::error_stop(name, "E-Unexpected CALLER: " + std::string(caller), termination::prog_err_id);
        return;
    }
    const std::string_view text = vt::trim_right(prognv);
    // The full name is the default result. Each path below replaces it only once it has found what
    // it looks for, so a name of another form comes back whole apart from its trailing blanks.
    abbreviatedprognv = std::string(text);
    if (caller == "kx") {
        const std::size_t p = text.find(keldo_phrase);
        if (p == std::string_view::npos) return;
        // Drops the character before the phrase as well, so that no double blank is left. "ABC (a
        // KELDO-generated program) x" has p = 4: "ABC" is kept from the front and " x" from behind
        // the phrase. With p = 0 there is nothing in front to drop.
        const std::string_view before = text.substr(0, p == 0 ? 0 : p - 1);
        abbreviatedprognv = std::string(before) + std::string(text.substr(p + keldo_phrase.size()));
        return;
    }
    // the interpreter: "<name Version n month year>" becomes "<name vn Mon year>"
    std::string pname, number, month, year;
    bool have_name = false, have_version = false, have_number = false, have_month = false, have_year = false;
    // Positions given to and returned by vtgnw3 count from 1 and te is the word's last character,
    // hence the ts - 1 and te - ts + 1 when the word is cut out.
    std::int32_t startp = 1, wordno = 0;
    const std::int32_t last = static_cast<std::int32_t>(text.size());
    while (startp <= last) {
        bool found = false;
        std::int32_t ts = 0, te = 0;
        vtgnw3(text, startp, true, "<>", false, found, ts, te, errmes);
        if (!found) {
            termination::error_stop(name, "E-no word found in PROGNV", termination::prog_err_id);
            return;
        }
        ++wordno;
        const std::string w(text.substr(static_cast<std::size_t>(ts - 1), static_cast<std::size_t>(te - ts + 1)));
        bool isnum = false;
        float value = 0.0f;
        std::string em;
        // Only the flag isnum is used. The number goes into the name as it was written, so "5.10"
        // does not turn into 5.1.
        vtchtr(w, isnum, value, em);
        if (wordno == 2 && w != "Version") {
            pname = w;
            have_name = true;
        } else if (wordno == 3) {
            have_version = w == "Version";
        } else if (wordno == 4 && isnum) {
            number = w;
            have_number = true;
        } else if (wordno == 5) {
            std::string sm(3, ' ');
            // have_month is set by the lookup itself, so a fifth word that is no month leaves it
            // false and the name is not abbreviated.
            ssmnth(w, have_month, sm, errmes);
            month = sm;
        } else if (wordno == 6 && isnum && w.size() == 4) {
            year = w;
            have_year = true;
        }
        startp = te + 1;
        // nothing but separators left
        if (text.find_first_not_of(" <>", static_cast<std::size_t>(startp - 1)) == std::string_view::npos) break;
    }
    // All five parts must have been recognised. If one is missing, the trimmed full name set at
    // the start stands, without a message.
    if (have_name && have_version && have_number && have_month && have_year)
        abbreviatedprognv = "<" + pname + " v" + number + " " + month + " " + year + ">";
}

namespace {

// s shortened to width characters, the cut marked before its extension.
std::string shortened(std::string_view s, std::int32_t width, std::string& errmes) {
    // The length of out is how vtptcs2 learns the width. It must be positive; the callers in
    // kxipnv pass at least 2.
    std::string out(static_cast<std::size_t>(width), ' ');
    vtptcs2("l", s, out, "d", errmes);
    // A message starting with "E" is taken as failure. The plain cut after the stop keeps the
    // result within width.
    if (!errmes.empty() && errmes[0] == 'E') {
        termination::error_stop("KXIPNV", errmes, termination::user_err_id);
        return std::string(s.substr(0, static_cast<std::size_t>(width)));
    }
    return std::string(vt::trim_right(out));
}

std::int32_t len_at_least_1(std::string_view s) {
    // An empty name counts as one character. The lengths worked out in kxipnv can then be one too
    // high but not too low, so the result may fall short of the limit but does not pass it.
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(vt::len_trim(s)));
}

}  // namespace

void kxipnv(std::string_view caller, std::string_view prognv, std::int32_t axtun, std::string& informativeprognv,
            std::string& errmes) {
    constexpr std::string_view name = "KXIPNV";
    vt_callinfo::scope trace(name);
    header_echo_off echo(errmes);
    if (caller != "kx" && caller != "qr") {
        termination::error_stop(name, "E-Unexpected CALLER: " + std::string(caller), termination::prog_err_id);
        return;
    }
    const bool kx = caller == "kx";

    // 2. the abbreviated name
    std::string a_text;
    // Comes before the file names are read because its length decides how much room they get.
    abtpnv(caller, prognv, a_text, errmes);

    // 3. the model compiler's input files
    if (!har_files::file_has_header(axtun, "TSFN")) {
        termination::error_stop(name, "Did not find TSFN on file", termination::prog_err_id);
        return;
    }
    check_aux_header(axtun, name, "TSFN", 2, 1, static_cast<std::int32_t>(tsfn_len));
    vt::array1<std::string> tsfn(2);
    std::string lname;
    getcvc(axtun, "TSFN", tsfn, 2, 1, 2, static_cast<std::int32_t>(tsfn_len), lname, errmes);
    // Both names are left in kxbas1 for the rest of the run, in full and without trailing blanks.
    // The shortened forms made below go only into the informative name.
    kxbas1::kdlfilename = std::string(vt::trim_right(tsfn(1)));
    kxbas1::keldostifilename = std::string(vt::trim_right(tsfn(2)));

    // 4. report them
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "[KELDO file used here is \\\\b\"",
                           kxbas1::kdlfilename, "\".]");
    // A blank second string means that no STI file was used, and this flag chooses between the two
    // layouts below.
    const bool has_sti = !kxbas1::keldostifilename.empty();
    if (has_sti)
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "[KELDO STI file used here is \\\\b\"",
                               kxbas1::keldostifilename, "\".]");
    else
        say("[No KELDO STI file used when KELDO was run.]");

    // 5. the informative name, never longer than 70 characters
    std::string tname, sname;
    vtshfn(kxbas1::kdlfilename, tname, errmes);
    tname = std::string(vt::trim_right(tname));
    const std::int32_t t = len_at_least_1(tname);
    std::int32_t s = 0;
    if (has_sti) {
        vtshfn(kxbas1::keldostifilename, sname, errmes);
        sname = std::string(vt::trim_right(sname));
        s = static_cast<std::int32_t>(sname.size());
    }
    const std::string a_trim(vt::trim_right(a_text));
    const std::int32_t a = len_at_least_1(a_trim);
    std::string r;
    if (!has_sti) {
        // The blank and the two brackets take 3 of the 70 characters, which leaves 67 for both
        // names.
        if (a + t <= 67) {
            r = a_trim + " [" + tname + "]";
        } else if (kx && a > 60) {
            r = a_trim;
        } else {
            // With a = 40 and t = 30, w is 27 and the result has 40 + 2 + 27 + 1 = 70 characters.
            // With room for one character or none, the file name is left out.
            const std::int32_t w = 67 - a;
            r = w <= 1 ? a_trim : a_trim + " [" + shortened(tname, w, errmes) + "]";
        }
    } else {
        // Blank, brackets and comma take 4 characters, leaving 66 for the three names.
        if (a + t + s <= 66) {
            r = a_trim + " [" + tname + "," + sname + "]";
        } else if (kx && a > 60) {
            r = a_trim;
        } else if (a + t <= 61) {
            const std::int32_t w = 66 - (a + t);
            // w is at least 5 here, so the marker fits. With a = 30, t = 25 and s = 20, w is 11
            // and the shortened STI name brings the total to exactly 70. With t = 28, w is 8, too
            // little for a useful name, and the marker is used.
            if (w > 9) {
                r = a_trim + " [" + tname + "," + shortened(sname, w, errmes) + "]";
            } else {
                say(" KXIPNV: index #4");
                r = a_trim + " [" + tname + "," + "<sti>]";
            }
        } else {
            // Now the KELDO file name is cut as well. With a = 45 and t = 20, w is 16 and the
            // total is 45 + 2 + 16 + 1 + 5 + 1 = 70.
            const std::int32_t w = 61 - a;
            r = w <= 1 ? a_trim : a_trim + " [" + shortened(tname, w, errmes) + "," + "<sti>]";
        }
    }
    // The layouts with brackets already fit. The cut matters where the program name stands alone,
    // because that name can itself be longer than prognv_len.
    informativeprognv = r.substr(0, std::min(r.size(), prognv_len));
}
