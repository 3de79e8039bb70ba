// The how-much-data line parser of text data files.
#include "textdata/hmd_parser.hpp"

#include "files/prompted_input.hpp"
#include "manualrefs/vtmanref.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_control_chars.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtrcon.hpp"
#include "closure/arg_lists.hpp"
#include "textdata/vtcdt2.hpp"

namespace {

using vt_output::vt_to_out_n;

// Longest part of a line that may carry text.
constexpr std::size_t max_text_columns = 500;

// Prints the expected layout for the type known so far: the character form for 'c', the numeric
// form for 'r' or 'i', and both for other values. It prints and nothing more; marking the line as
// refused, and stopping if need be, is left to refuse(), which syntax_error runs right after it.
void syntax_help(char dattp, std::string_view message, std::string& errmes) {
    const char* const chars =
        " For character string data, the expected format is\\\\n   <n1>  strings length <n2>  <header> <longname> ; "
        "\\\\n       where <n1> and <n2> are positive integers specifying respectively";
    const char* const chars2 = "     the number of strings and the length of each string.";
    const char* const nums =
        " For real or integer data, the expected format is\\\\n   <sizes>  <type>  <order>  <header>  <longname> ; "
        "\\\\n  where <sizes> is a list of 1 to 7 positive integers,";
    const char* const nums2 =
        "        <type> is either 'real' or 'integer', and\\\\n        <order> is either 'row_order', 'col_order' or "
        "'spreadsheet'.";
    if (dattp == 'c') {
        vt_to_out_n(vt_output::out_mode::terminal, 0, chars);
        vt_to_out_n(vt_output::out_mode::terminal, 0, chars2);
    } else if (dattp == 'r' || dattp == 'i') {
        vt_to_out_n(vt_output::out_mode::terminal, 0, nums);
        vt_to_out_n(vt_output::out_mode::terminal, 0, nums2);
    } else {
        vt_to_out_n(vt_output::out_mode::terminal, 0, nums);
        vt_to_out_n(vt_output::out_mode::terminal, 0, nums2);
        vt_to_out_n(vt_output::out_mode::terminal, 0, chars);
        vt_to_out_n(vt_output::out_mode::terminal, 0, chars2);
    }
    vt_to_out_n(vt_output::out_mode::terminal, 0,
                "  <header> and <longname> are optional.\\\\n They take the form HEADER \"....\" and LONGNAME "
                "\".....\" respectively.");
    vt_to_out_n(vt_output::out_mode::terminal, 0, " In all cases a semicolon ';' is required at the end.");
    vt_to_out_n(vt_output::out_mode::terminal, 0, " The documentation has syntax details and examples.");
    vtmanref::manreftt("vtd4.6", "See chapter 6 of Vortane document VTD-4.", errmes);
    vt_to_out_n(vt_output::out_mode::terminal, 0,
                "\\\\n  When reading \"amount of data\" information from a text file,\\\\n  ",
                vt::trim_right(message), ".");
}

// Compares the whole word without regard to case, so "REAL" and "Real" both match "real", while
// "reals" does not.
bool word_is(std::string_view w, std::string_view key) { return vt::equal_nocase(w, key); }

}  // namespace

// Reads lines and takes them word by word until a ';' ends the description, which may therefore
// run over several lines. For example, "10 3 integer col_order ;" gives numdim 2, dimsz(1) = 10,
// dimsz(2) = 3, type 'i' if the caller left the type open, and order "col" if dftopt came in
// non-empty. Words after the ';' on its line are not looked at, and the next call starts with the
// following line.
void txhmdf2(std::int32_t actun, vt::array1<std::int32_t>& dimsz, std::int32_t& numdim, bool knowtp, char& dattp,
             std::string& dftopt, bool& imeof, bool& isok, std::int32_t& lengthstrings, bool& hdfnd,
             std::string& header, bool& lnfnd, std::string& lname, bool cfchk, bool& cffnd, std::int32_t mdstnm,
             std::int32_t ndstnm, const vt::array1<std::string>& dsstnm, const vt::array1<std::int64_t>& dssetsize,
             std::string& csname, bool& argfound, bool& argok, std::int32_t& narg, vt::array1<std::int32_t>& arg,
             vt::array1<std::string>& arge, std::string& argstring, std::string& errmes) {
    vt_callinfo::scope ci("TXHMDF2");
    const char* const me = "TXHMDF2";
    if (actun == 0) {
        errmes = "E-Unexpected ACTUN";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    // The incoming lengths of header, lname and argstring are their capacities, so they must be
    // taken before the strings are blanked below. The caller has to size these strings beforehand:
    // with an empty header or lname, a quoted text for it is refused as too long.
    const std::size_t headerwidth = header.size(), lnamewidth = lname.size(), argwidth = argstring.size();
    lengthstrings = 0;
    // There is room for at least 15 sizes, and the ones not given on the line stay 1, so a product
    // over all 15 entries is still the number of values.
    dimsz.resize(std::max<std::int64_t>(dimsz.size(), 15));
    for (std::int32_t i = 1; i <= 15; ++i) dimsz(i) = 1;
    for (std::int64_t i = 1; i <= arg.size(); ++i) arg(i) = 0;
    for (std::int64_t i = 1; i <= arge.size(); ++i) arge(i).clear();
    numdim = 0;
    argfound = false;
    argok = true;
    argstring.assign(argwidth, ' ');
    narg = 0;
    // Stays true until the first word is found. End of file before that is a normal end of data
    // and returns with isok true; after it, the description has been cut off and is refused.
    imeof = true;
    isok = true;
    header.assign(headerwidth, ' ');
    lname.assign(lnamewidth, ' ');
    hdfnd = lnfnd = cffnd = false;
    // The "due" flags say what the next word must be, and the "given" flags record what has been
    // seen, for the defaults and the checks on repeats. They live outside the line loop because a
    // description may break between any two words, such as "header" on one line and its quoted
    // text on the next.
    bool headerdue = false, lnamedue = false, lengthdue = false, strlendue = false, typegiven = false,
         ordergiven = false, cndue = false;

    std::string line;  // the significant part of the current line
    // The line is refused: echo it, and stop unless in recovery mode.
    auto refuse = [&]() {
        vt_to_out_n(vt_output::out_mode::terminal, 0, "Line: ", vt::trim_right(line), " \\\\n");
        isok = false;
        // A type the caller fixed is left as it is; an open one comes back as 'x'. An empty dftopt
        // means the caller takes no order, so it stays empty here as it does everywhere else.
        if (!knowtp) dattp = 'x';
        if (!dftopt.empty()) dftopt = "xxx";
        // In recovery mode this returns normally, and since each use of refuse, message_report and
        // syntax_error is followed by leaving txhmdf2, the caller gets control back with isok
        // false. Otherwise the program is stopped as a user error.
        bool isrec = false;
        vtrec(isrec, errmes);
        if (isrec) return;
        errmes = "E-Unexpected input in non-recovery mode";
        termination::error_stop(me, errmes, termination::user_err_id);
    };
    auto message_report = [&](std::string_view mes) {
        vt_to_out_n(vt_output::out_mode::terminal, 0, mes);
        refuse();
    };
    auto syntax_error = [&](std::string_view mes) {
        // The help must come before refuse(), which may set dattp to 'x'. In the other order, a
        // line already known to hold strings would get both formats printed instead of the
        // character one.
        syntax_help(dattp, mes, errmes);
        refuse();
    };
    auto type_ok = [&](char tp) {
        bool ok = false;
        vtcdt(dattp, tp, ok, errmes);
        return ok;
    };
    const std::string q(1, '"');

    for (;;) {
        // 1. The next line: tabulators become blanks, the comment is cut.
        std::string msg;
        const int ios = vtio::read_line(actun, line, msg);
        if (ios == vtio::st_eof) {
            if (imeof) return;
            // Emptied so that refuse() does not echo text left from an earlier line.
            line.clear();
            return message_report("\\\\n  End of file reached unexpectedly while reading data from a text file.");
        }
        if (ios != vtio::st_ok) {
            line.clear();
            return message_report("\\\\n  There was an error reading data from a text file.");
        }
        for (char& c : line)
            if (c == '\t') c = ' ';
        std::int32_t len = 0;
        vtisex(line, len, errmes);
        // The length is held at 0 or more, since a negative one converted to size_t would ask for
        // an enormous string. With trailing blanks removed as well, the size of the line is the
        // position of its last significant character, which the bracket test further down relies
        // on.
        line.resize(static_cast<std::size_t>(std::max(len, 0)));
        line.resize(vt::len_trim(line));
        std::int32_t numcc = 0, fstpos = 0;
        bool anycc = false;
        std::string unused;
        vtrmcc2(line, " ", " ", '?', false, unused, anycc, fstpos, numcc, errmes);
        // Control characters lead to a warning and no more; the line is still parsed.
        if (anycc) {
            vt_to_out_n(
                vt_output::out_mode::terminal, 0, "\\\\n ?? The \"how much data\" line contains ",
                m_str::str_from_int(numcc),
                " control characters.\\\\n %%WARNING. Is this really a text file (or perhaps a binary "
                "file)?\\\\n");
            termination::vtwrn("in", 1);
            errmes = "W-Is this really a text file?";
        }
        // The length is tested after the comment and trailing blanks are gone, so a long comment
        // does not count. Exactly 500 characters are accepted, 501 are refused.
        if (line.size() > max_text_columns) {
            vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n ", line,
                        "\\\\n %% Unable to read the file since the \\\\n above line from the file has more than 500 "
                        "characters.\\\\n  Please modify the file to break this line into shorter lines.");
            return refuse();
        }
        // Blank and comment-only lines leave imeof untouched, so a file that ends after such lines
        // still counts as a normal end of data.
        if (line.empty()) continue;

        // 2. The words of the line.
        std::int32_t pos = 1;
        const std::int32_t sig = static_cast<std::int32_t>(line.size());
        for (;;) {
            // The separators follow the state. While a coefficient name is due, '(' ends a word,
            // so "cost(i,j)" gives "cost" first and "(" next. Once the name is known, ')' is a
            // separator too. In both states the comma is not one.
            const char* seps = cffnd ? "(;)" : cndue ? "(;" : ";,";
            bool found = false;
            std::int32_t ws = 0, we = 0;
            vtgnw2(line, pos, true, seps, found, ws, we, errmes);
            // No word left on this line: the next line is read with all flags kept.
            if (!found) break;
            pos = we + 1;
            imeof = false;
            const std::string_view w = std::string_view(line).substr(static_cast<std::size_t>(ws - 1),
                                                                     static_cast<std::size_t>(we - ws + 1));
            if (w == ",") continue;
            std::int32_t ival = 0;
            bool isint = false;
            // Tested ahead of the keywords and ';' so that the quoted text is not interpreted. The
            // word found serves just to locate the opening quote; the text is cut from the line
            // itself, which keeps its blanks, commas and semicolons. Both quotes must be on the
            // same line.
            if (headerdue || lnamedue) {
                if (w[0] != '"') return syntax_error("was expecting " + q);
                const std::size_t open = static_cast<std::size_t>(ws - 1);
                const std::size_t close = open + 1 < line.size() ? line.find('"', open + 1) : std::string::npos;
                if (close == std::string::npos) return syntax_error("was expecting closing " + q);
                if (close == open + 1) return syntax_error("did not expect two adjacent " + q);
                const std::string_view text = std::string_view(line).substr(open + 1, close - open - 1);
                if (headerdue) {
                    // A header is measured with its trailing blanks, whereas a long name is
                    // measured without them. A long name of blanks alone counts as one character.
                    if (text.size() > headerwidth)
                        return syntax_error("found header name with more than " + std::to_string(headerwidth) +
                                            " characters");
                    header = vt::pad(text, headerwidth);
                    hdfnd = true;
                } else {
                    const std::size_t tl = std::max<std::size_t>(vt::len_trim(text), 1);
                    if (tl > lnamewidth)
                        return syntax_error("found a long name with more than " + std::to_string(lnamewidth) +
                                            " characters");
                    lname = vt::pad(vt::trim_right(text), lnamewidth);
                    lnfnd = true;
                }
                // close counts from 0 and pos from 1, so adding 2 lands just after the closing
                // quote. In 'header "ab" ;' the closing quote has index 10, which is position 11,
                // and the search goes on at 12.
                pos = static_cast<std::int32_t>(close) + 2;
                headerdue = lnamedue = false;
                continue;
            }
            // After "strings" the words "length" and an integer must follow, as in "10 strings
            // length 8". These tests precede the one for ';', so a description that ends too early
            // is refused here.
            if (lengthdue) {
                if (!word_is(w, "length")) return syntax_error("expecting 'length'");
                lengthdue = false;
                strlendue = true;
                continue;
            }
            if (strlendue) {
                vtctip(w, isint, ival, errmes);
                if (!isint) return syntax_error("expecting integer to indicate length of each string");
                lengthstrings = ival;
                strlendue = false;
                continue;
            }
            if (w == ";") {
                // Without a type word the data are real. If the caller fixed the type, real has to
                // pass the same check as a written type would.
                if (!typegiven) {
                    if (knowtp) {
                        if (!type_ok('r')) return refuse();
                    } else {
                        dattp = 'r';
                    }
                }
                if (!ordergiven && !dftopt.empty()) dftopt = "row";
                if (numdim == 0) return syntax_error("no sizes were specified");
                if (cndue) return syntax_error("no coefficient name was specified");
                // Compares the sizes with the coefficient's arguments. Their number must agree
                // even if argok is false, but the sizes are compared one by one just when argok is
                // true.
                if (cfchk && argfound) {
                    if (numdim != narg) {
                        vt_to_out_n(vt_output::out_mode::terminal, 0, "Error. Found ",
                                    m_str::str_from_int(narg), " arguments and ", m_str::str_from_int(numdim),
                                    " dimensions. Number of dimensions and of arguments should be the same.");
                        return refuse();
                    }
                    for (std::int32_t i = 1; argok && i <= numdim; ++i) {
                        // A positive entry is a set number, and the set's size must equal the
                        // dimension: a set of 4 elements needs size 4. A negative entry stands for
                        // a single element and needs size 1. A mismatch goes straight to
                        // error_stop without asking for recovery mode.
                        const std::int32_t s = arg(i);
                        if (s > 0 && s <= dssetsize.size() && dssetsize(s) != dimsz(i)) {
                            vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% Argument number ",
                                        m_str::str_from_int(i), ". Size given as ",
                                        m_str::str_from_int(dimsz(i)), " but");
                            vt_to_out_n(vt_output::out_mode::terminal, 0, "  set for this argument ", q,
                                        s <= dsstnm.size() ? dsstnm(s) : "", q, " has different size ",
                                        m_str::str_from_int8(dssetsize(s)), ".");
                            errmes = "E-Dimension and set size mismatch";
                            return termination::error_stop(me, errmes, termination::user_err_id);
                        }
                        if (s < 0 && dimsz(i) != 1) {
                            vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% Argument number ",
                                        m_str::str_from_int(i), ". Size given as ",
                                        m_str::str_from_int(dimsz(i)),
                                        " but\\\\n    this argument is shown as an element (so size 1).");
                            errmes = "E-set size mismatch for element argument";
                            return termination::error_stop(me, errmes, termination::user_err_id);
                        }
                    }
                }
                isok = true;
                return;
            }
            if (word_is(w, "strings") || word_is(w, "string")) {
                if (typegiven) return syntax_error("Type already specified in character case");
                if (knowtp) {
                    if (!type_ok('c')) return refuse();
                } else {
                    dattp = 'c';
                }
                typegiven = true;
                // dattp may already be 'c' at this point, so the help printed for a missing size
                // shows the character format.
                if (numdim == 0) return syntax_error("no sizes were specified");
                lengthdue = true;
                continue;
            }
            vtctip(w, isint, ival, errmes);
            if (isint) {
                // Sizes must come before the type, order, header and long name; "real 10 ;" is
                // refused.
                if (typegiven || ordergiven || hdfnd || lnfnd)
                    return syntax_error("found an integer after one of order, type etc was specified");
                if (++numdim > textdata::maxdimtextfile) {
                    // Put back to the limit so that the caller does not receive a count above the
                    // number of sizes stored.
                    numdim = textdata::maxdimtextfile;
                    return syntax_error("found more than " + std::to_string(textdata::maxdimtextfile) + " sizes");
                }
                dimsz(numdim) = ival;
                continue;
            }
            if (word_is(w, "real") || word_is(w, "integer")) {
                if (typegiven) return syntax_error("type was specified twice");
                const char tp = word_is(w, "real") ? 'r' : 'i';
                if (knowtp) {
                    if (!type_ok(tp)) return refuse();
                } else {
                    dattp = tp;
                }
                typegiven = true;
                continue;
            }
            if (word_is(w, "col_order") || word_is(w, "row_order") || word_is(w, "spreadsheet")) {
                if (ordergiven) return syntax_error("order found specified twice");
                // The order word is accepted even when dftopt is empty, but then it is not passed
                // back.
                if (!dftopt.empty()) dftopt = word_is(w, "col_order") ? "col" : word_is(w, "row_order") ? "row" : "sso";
                ordergiven = true;
                continue;
            }
            if (word_is(w, "header")) {
                headerdue = true;
                continue;
            }
            if (word_is(w, "longname")) {
                lnamedue = true;
                continue;
            }
            if (word_is(w, "coefficient")) {
                cndue = true;
                continue;
            }
            // Reached when the word is neither an integer nor one of the keywords above, because
            // those tests come first.
            if (cndue) {
                csname = std::string(w);
                cffnd = true;
                cndue = false;
                continue;
            }
            // Once the name is known, words not recognised above end here and do not reach the
            // refusal at the bottom of the loop.
            if (cffnd) {
                if (w == "(") {
                    const std::size_t open = static_cast<std::size_t>(ws - 1);
                    const std::size_t close = line.find(')', open);
                    // Since trailing blanks are gone, ws == sig means that '(' is the last
                    // character of the line. The argument list cannot continue on the next line.
                    if (ws == sig || close == std::string::npos) return message_report(" Expecting closing )");
                    if (close == open + 1) return message_report(" Did not expect adjacent brackets ()");
                    // The text keeps its brackets: "cost(i,j)" gives "(i,j)". It is cut or padded
                    // to the caller's width, or stored whole if argstring came in empty.
                    const std::string text = line.substr(open, close - open + 1);
                    argstring = argwidth ? vt::pad(std::string_view(text).substr(0, std::min(text.size(), argwidth)),
                                                   argwidth)
                                         : text;
                    pos = static_cast<std::int32_t>(close) + 2;
                    argfound = true;
                    vt_to_out_n(vt_output::out_mode::terminal, 0,
                                "\\\\n Coefficient = ", vt::trim_right(csname), " ", text, ". ");
                }
                // With the check, every word after the name checks the argument list found so far.
                if (cfchk) {
                    bool syntaxok = false, closefound = false;
                    std::int32_t endpos = 0;
                    clas('w', vt::trim_right(argstring), mdstnm, ndstnm, dsstnm, true, 15, narg, arg, arge,
                         syntaxok, argok, closefound, endpos, true, errmes);
                    if (argok && closefound) {
                        // With no sets defined the coefficient is dropped by clearing cffnd, which
                        // also brings back the ordinary separators. argfound stays as it was, so
                        // the number of arguments is still compared at the ';'.
                        if (ndstnm == 0) {
                            vt_to_out_n(vt_output::out_mode::terminal, 0,
                                        " No sets defined for coefficients.");
                            cffnd = false;
                        }
                    } else if (argok) {
                        return message_report(syntaxok ? " Error in finding closing bracket"
                                                       : " Error in syntax for coefficient information");
                    } else {
                        // Wrong set names do not end the parsing: the caller learns of them
                        // through argok, and the size comparison at the ';' is skipped.
                        vt_to_out_n(vt_output::out_mode::terminal, 0,
                                    " Error in set names for coefficient information");
                    }
                }
                continue;
            }
            return syntax_error("encountered unexpected word '" + std::string(w) + "'");
        }
    }
}

// A shorter call to txhmdf2 for callers that do not check coefficients against sets. The argument
// results are dropped, and arg and arge come back as zeros and empty strings, because they are
// filled just when cfchk is true.
void txhmdf(std::int32_t actun, vt::array1<std::int32_t>& dimsz, std::int32_t& numdim, bool knowtp, char& dattp,
            std::string& dftopt, bool& imeof, bool& isok, std::int32_t& lengthstrings, bool& hdfnd,
            std::string& header, bool& lnfnd, std::string& lname, bool cfchk, bool& cffnd, std::int32_t mdstnm,
            std::int32_t ndstnm, const vt::array1<std::string>& dsstnm, std::string& csname,
            vt::array1<std::int32_t>& arg, vt::array1<std::string>& arge, std::string& errmes) {
    vt_callinfo::scope ci("TXHMDF");
    if (cfchk) {
        errmes = "E-Expect to call TXHMDF2 directly when CFCHK is true";
        return termination::error_stop("TXHMDF", errmes, termination::prog_err_id);
    }
    // Zeros are enough here: the set sizes are read under cfchk, which is false from this point
    // on. The max keeps a negative mdstnm from becoming an array size.
    const vt::array1<std::int64_t> setsizes(std::max(mdstnm, 0), 0);
    bool argfound = false, argok = true;
    std::int32_t narg = 0;
    std::string argstring(256, ' ');
    txhmdf2(actun, dimsz, numdim, knowtp, dattp, dftopt, imeof, isok, lengthstrings, hdfnd, header, lnfnd, lname,
            cfchk, cffnd, mdstnm, ndstnm, dsstnm, setsizes, csname, argfound, argok, narg, arg, arge, argstring,
            errmes);
}
