// The option table of the main program of a generated model program.
#include "cmdfile/command_options.hpp"

#include <vector>

#include "files/kxdebg.hpp"
#include "modeltables/kxbas1.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace model_program {

namespace {

// Turns the further words of the command line into recorded overrides. read_program_options checks
// the word count and whether options are allowed at all, splits the words into rows, passes the
// option rows to dispatch in command-line order, and finally deals with the words that are no
// options. The results go into the caller's overrides, the solution settings behind o.ondf, kxbas1
// and kxdebg. The caller must set o.ondf beforehand, since dispatch uses it without a test. Errors
// go through stop, which doesn't return, so the code after a failed check can rely on the checked
// condition.
constexpr std::size_t word_width = 512;
constexpr std::size_t errmes_width = 70;
constexpr std::int32_t max_words = 15;  // further words the main program can hold
constexpr std::int32_t max_debug = 400;
constexpr std::int32_t max_csiflud_values = 20;

// One command-line word after splitting. intvalue and intok are filled only for a word with "=";
// otherwise they keep -1 and false, which lets positive refuse an option whose number is missing.
struct word_row {
    bool isoption = false;
    bool hasvalue = false;
    std::string name;
    std::string value;  // without its padding
    std::int32_t intvalue = -1;
    bool intok = false;
};

// Ends the run with a message cut to errmes_width characters. The call of vtstop after error_stop
// keeps the promise of [[noreturn]], on which the callers' checks depend. The default class is a
// user error; internal limits pass prog_err_id instead.
[[noreturn]] void stop(std::string errmes, std::int32_t cls = termination::user_err_id) {
    if (errmes.size() > errmes_width) errmes.resize(errmes_width);
    termination::error_stop("KXPROG", errmes, cls);
    termination::vtstop(errmes);
}

std::string lower(std::string s) {
    std::string e;
    kdtrcs(s, "lower", e);
    return s;
}

std::string first(const std::string& s, std::size_t n) {
    return s.size() > n ? s.substr(0, n) : s;
}

bool starts_with(const std::string& s, std::string_view p) {
    // The compare clips at the end of s, so a text shorter than the prefix simply doesn't match.
    return s.compare(0, p.size(), p) == 0;
}

using vt_output::say;

word_row split(const std::string& padded) {
    word_row w;
    const std::string word = std::string(vt::trim_right(first(padded, word_width)));
    w.isoption = !word.empty() && word[0] == '-';
    // For a word that is no option only isoption matters later; its text is taken again from the
    // word table, not from this row.
    if (!w.isoption) return w;
    w.name = word.substr(1);
    // The split is at the first "=", so a value may itself contain one: "-p2=a=b" gives the name
    // "p2" and the value "a=b".
    const std::size_t e = word.find('=');
    if (e == std::string::npos) return w;
    w.hasvalue = true;
    w.name = lower(word.substr(1, e - 1));
    w.value = word.substr(e + 1);
    std::string errmes;
    // The conversion is tried on every value, also on those meant as text. A failure is no error
    // here; it shows only in intok, and the message is dropped.
    vtctip(w.value, w.intok, w.intvalue, errmes);
    return w;
}

// A command-file parameter -p<d>=value.
void parameter(const word_row& w, std::int32_t length) {
    std::int32_t d = -1;
    std::string errmes;
    vtchti(w.name.substr(1, 1), d, errmes);
    // Guards the index into the parameter arrays, which have one entry for each digit.
    if (d < 0 || d > 9) stop("E-Expect TMPI3 between 0 and 9", termination::prog_err_id);
    // Catches both "-p1" without "=" and "-p1=" with a blank value, since the value is empty in
    // the first case.
    if (vt::trim(w.value).empty()) {
        say("%% Expecting \"=\" when using command-line parameters, for example -p1=10.5.");
        stop("E-Expecting \"=\" when using command-line parameters");
    }
    const auto k = static_cast<std::size_t>(d);
    kxbas1::cmfparam[k] = first(w.value, word_width);
    kxbas1::cmfparamset[k] = true;
    // Takes off the 4 characters of "-p1=" from the length of the whole word: "-p1=10.5" has 8
    // characters, so the parameter length is 4.
    kxbas1::lencmfparam[k] = length - 4;
}

std::int32_t positive(const word_row& w, std::string_view what) {
    if (!w.intok) stop("E-" + std::string(what) + " string not a positive integer");
    return w.intvalue;
}

void face_minimum(const word_row& w, bool& set, std::int32_t& value, std::string_view label) {
    set = true;
    value = w.intvalue;
    say(" [Set " + std::string(label) + "=" + std::to_string(value) + " on command line]");
}

// Acts on one option; the first match in the table's order wins.
void dispatch(const word_row& w, std::int32_t length, bool isquorin, command_line_overrides& o) {
    const std::string& n = w.name;
    bool isdigit = false;
    std::string errmes;
    // Only "p" with exactly one further character is tested for a digit, so "-p12=x" is not taken
    // as a parameter.
    if (n.size() == 2 && n[0] == 'p') vtisdg(n[1], isdigit, errmes);
    if (isdigit) {
        parameter(w, length);
    } else if (n == "newcmf") {
        kxbas1::newcmfsetcommandline = true;
        kxbas1::newcmfnamecommandline = first(w.value, word_width);
    } else if (n == "si") {
        o.ondf->numsubintcommandline = positive(w, "si");
        o.ondf->numsubintsetcommandline = true;
    } else if (n == "meth") {
        o.ondf->solutionmethodsetcommandline = true;
        o.ondf->solutionmethodcommandline = first(w.value, 6);
    } else if (n == "shm") {
    } else if (n == "nrp") {
        o.norepivot = true;
    } else if (n == "aa") {
        o.ondf->automaticaccuracysetcommandline = true;
    } else if (n == "ap") {
        const std::string v(vt::trim(w.value));
        bool ok = false;
        float r = 0.0f;
        // A blank or missing value isn't converted at all; ok stays false and the run ends at the
        // same stop as for an unreadable number.
        if (!v.empty()) vtchtr(v, ok, r, errmes);
        if (!ok) stop("E-ap string not a positive integer");
        o.ondf->autaccpercentsetcommandline = true;
        o.ondf->autaccpercentcommandline = r;
    } else if (n == "af") {
        o.ondf->autaccfigurescommandline = positive(w, "af");
        o.ondf->autaccfiguressetcommandline = true;
    } else if (n == "ac") {
        o.ondf->autacccriterionsetcommandline = true;
        o.ondf->autacccriterioncommandline = first(w.value, 10);
    } else if (n == "minvf") {
        face_minimum(w, kxbas1::minvfacesetcommandline, kxbas1::minvfaceintcommandline, "MinVFaceInt");
    } else if (n == "mindf") {
        face_minimum(w, kxbas1::mindfacesetcommandline, kxbas1::mindfaceintcommandline, "MinDFaceInt");
    } else if (n == "minoallvf") {
        face_minimum(w, kxbas1::minoallvfacesetcommandline, kxbas1::minoallvfaceintcommandline, "MinOALLVFaceInt");
    } else if (n == "minoalldf") {
        face_minimum(w, kxbas1::minoalldfacesetcommandline, kxbas1::minoalldfaceintcommandline, "MinOALLDFaceInt");
    } else if (starts_with(n, "aaflsi")) {
        // The number is checked before the exact name, so "-aaflsib=x" is reported for its value
        // and "-aaflsib=2" for its name.
        positive(w, "aaflsi");
        if (n != "aaflsi" && n != "aaflsia") stop("E-Unexpected AAFLSI word:" + n);
    } else if (n == "aafllast") {
    } else if (n == "csifludexsi") {
        const std::int32_t v = positive(w, "csifludexsi");
        say(" [CSIFLUDEXSI set to " + std::to_string(v) + " (command line)]");
    } else if (n == "csiflud") {
        std::int32_t count = 0;
        vt::array1<std::int32_t> values(max_csiflud_values, 0);
        bool ok = false;
        vtpli(first(w.value, 128), max_csiflud_values, count, values, ok, errmes);
        // The list has room for max_csiflud_values numbers, but only exactly two are accepted;
        // values is indexed from 1.
        if (!ok || count != 2) stop("E-Expect two integers after \"-csiflud=\"");
        say(" [CSIFLUD set to KSINT=" + std::to_string(values(1)) + ", KMSTSL=" + std::to_string(values(2)) +
            " (command line)]");
    } else if (n == "tr") {
        o.transpose = true;
    } else if (n == "m28") {
        o.ma28 = true;
    } else if (n == "nosim") {
        o.nosim = true;
    } else if (n == "nps") {
        o.nopostsim = true;
    } else if (n == "udc") {
        o.ondf->udcsetcommandline = true;
    } else if (n == "steps") {
        o.ondf->stepssetcommandline = true;
        o.ondf->stepscommandline = first(w.value, 40);
    } else if (n == "msc") {
        o.ondf->multistepcalcssetcommandline = true;
        o.ondf->multistepcalcscommandline = first(w.value, 6);
    } else if (n == "deb") {
        const std::int32_t v = positive(w, "deb");
        // The range test has to come before the next step, which uses the value as an index into
        // the debug flags.
        if (v < 1 || v > max_debug) stop("E-\"-deb=\" value out of range");
        kxdebg::debg(v) = 1;
        say("[DEBG(" + std::to_string(v) + ") set (from command line)]");
    } else if (n == "serv1" || n == "serv2") {
        o.ismastersetcommandline = true;
        o.numberslavessetcommandline = n == "serv1" ? 1 : 2;
    } else if (n == "likeserv1" || n == "likeserv2") {
    } else if (starts_with(n, "servant")) {
        // The digit follows the 7 letters of "servant", at index 7, so the length is tested before
        // the character is read. "-servant2=..." passes the number 2 to servantsetup.
        if (n.size() < 8 || (n[7] != '1' && n[7] != '2' && n[7] != '3'))
            stop("E-Unexpected -servantx on command line");
        if (!w.hasvalue) stop("E-Expect \"=\" after -servantx on command line");
        std::string setup_errmes;
        mslave_methods::servantsetup(n[7] - '0', first(w.value, 512), setup_errmes);
        vtsrec(false, setup_errmes);
    } else if (isquorin && n == "mmtog") {
    } else {
        // An unknown name ends here, and so does "-mmtog" when isquorin is false.
        stop("E-Unexpected option on command line: " + n);
    }
}

}  // namespace

void read_program_options(bool isquorin, command_line_overrides& o) {
    vt_callinfo::scope ci("KXPROG_OPTIONS");
    namespace vb = vtbas1_variables;
    const std::int32_t nwords = vb::pgnumotherwordscommandline;
    if (nwords <= 0) return;
    // Both limits are tested before a word is touched, because the loops below index the word
    // tables up to nwords - 1.
    if (nwords > max_words || nwords > vb::max_other_words)
        stop("E-LocalDimOtherWords too small", termination::prog_err_id);

    // Without "-cmf" the words are accepted only if the first one starts with "-servant"; the
    // position of that word therefore matters.
    if (!vb::cmfcml && !starts_with(lower(vb::pgotherwordscommandline[0]), "-servant"))
        stop("E-Options on command line allowed only if also have \"-cmf\"");

    std::vector<word_row> rows;
    rows.reserve(static_cast<std::size_t>(nwords));
    // The rows hold their own copies, so the list of words can be rewritten further down while the
    // rows still tell which words were options.
    for (std::int32_t i = 0; i < nwords; ++i) rows.push_back(split(vb::pgotherwordscommandline[static_cast<std::size_t>(i)]));

    // Options act in the order given, so a repeated one overwrites the earlier value: "-si=2
    // -si=4" leaves 4.
    for (std::int32_t i = 0; i < nwords; ++i)
        if (rows[static_cast<std::size_t>(i)].isoption)
            dispatch(rows[static_cast<std::size_t>(i)], vb::lenpgotherwordscmdline[static_cast<std::size_t>(i)],
                     isquorin, o);

    // Words that are no options move to the front of the list.
    std::int32_t nleft = 0;
    for (std::int32_t i = 0; i < nwords; ++i) {
        if (rows[static_cast<std::size_t>(i)].isoption) continue;
        // nleft never exceeds i, so no word is overwritten before it has been read. With "-si=2",
        // "2>" and "log", the last two move to positions 0 and 1 and nleft becomes 2.
        vb::pgotherwordscommandline[static_cast<std::size_t>(nleft)] = vb::pgotherwordscommandline[static_cast<std::size_t>(i)];
        vb::lenpgotherwordscmdline[static_cast<std::size_t>(nleft)] = vb::lenpgotherwordscmdline[static_cast<std::size_t>(i)];
        ++nleft;
    }
    if (nleft == 0) return;
    // Only a servant takes leftovers: a redirection "2>" and its file that reached it as words.
    if (mslave::isslave && nleft == 2 && vt::trim_right(vb::pgotherwordscommandline[0]) == "2>") return;
    stop("E-Found unknown options on command line");
}

}  // namespace model_program
