// Command-line parameters in the command file, the new command file, and the start-up steps
// that read the command file into the store.
#include "cmdfile/cmf_params.hpp"

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/vtcm.hpp"
#include "files/close_position.hpp"
#include "files/kxdebg.hpp"
#include "files/open_files.hpp"
#include "files/prompted_input.hpp"
#include "files/unit_pool.hpp"
#include "manualrefs/vtmanref.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/file_identity.hpp"
#include "platform/record_io.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {

constexpr std::size_t testwidok = 500;       // longest part of a line before its comment
constexpr std::size_t line_width = 512;      // a line is read into, and cut at, this width
constexpr std::int32_t max_substitutions = 10000;  // per line; more means parameters refer to each other

// Length of the part of text before its comment (text trimmed, at least one character).
std::int32_t noncomment_length(std::string_view text, std::string& errmes) {
    std::string t(vt::trim_right(text));
    if (t.empty()) t = " ";
    std::int32_t n = 0;
    vtisex(t, n, errmes);
    return n;
}

void long_line_messages(std::string_view line) {
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           "\\\\n %% This line of the new Command file is too long.\\\\n  At most ",
                           m_str::str_from_int(static_cast<std::int32_t>(testwidok)),
                           " characters are allowed in each line.\\\\n The line in question begins with:");
    const std::string_view head = line.substr(0, std::min(line.size(), testwidok));
    vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "  ", std::string(vt::trim_right(head)));
}

// Reads the next line of the command file into line (cut at 512); false at its end.
bool read_cmf_line(std::int32_t unit, std::string& line, std::string& errmes) {
    std::string msg;
    const int st = vtio::read_line(unit, line, msg);
    if (st == -1) return false;
    if (st != 0) {
        errmes = "E-Error reading the Command file";
        termination::error_stop("KXRWCMF", errmes, termination::read_err_id, st, unit);
        return false;
    }
    if (line.size() > line_width) line.resize(line_width);
    return true;
}

// The name of the new command file: ".cmf" added unless it is there (any case).
std::string new_cmf_name(std::string& errmes) {
    const std::string_view given = vt::trim_right(kxbas1::newcmfnamecommandline);
    const std::size_t n = given.size();
    if (n <= 3) return std::string(n == 0 ? std::string_view(" ") : given) + ".cmf";
    if (vt::equal_nocase(given.substr(n - 4), ".cmf")) return std::string(given);
    if (n <= 508) return std::string(given) + ".cmf";
    vt_output::vt_to_out_1(
        vt_output::out_mode::terminal, 0,
        str("\\\\n %% Command-line -newcmf=filename too long, cannot add \".cmf\" file extension."));
    // The manual's topic on replaceable parameters covers -newcmf= too; the topic table has no
    // entry of its own for it.
    vtmanref::manreftt("cmfparm", " ", errmes);
    errmes = "E-newcmf=filename too long";
    termination::error_stop("KXRWCMF", errmes, termination::user_err_id);
    return {};
}

}  // namespace

void kxrwcmf(std::string_view thiscmfname, std::string& newcmfname, std::string& errmes) {
    vt_callinfo::scope ci("KXRWCMF");
    kxbas1::newcmffilewritten = false;
    newcmfname.clear();
    const bool want_new = kxbas1::newcmfsetcommandline;
    const std::string cmfname(vt::trim_right(thiscmfname));

    // 1. Open and count the lines.
    std::int32_t cmfun = 0;
    vtuni2("new", cmfun, "CMFUN", errmes);
    bool opened = false;
    opflpn(cmfun, cmfname, "old", "formatted", opened, errmes);
    if (!opened) {
        errmes = "E-Could not open original Command file";
        termination::error_stop("KXRWCMF", errmes, termination::user_err_id);
        return;
    }
    std::string line;
    std::int32_t nlines = 0;
    while (read_cmf_line(cmfun, line, errmes)) ++nlines;
    vtrew(cmfun, errmes);
    vtcm::vtalcmfl(nlines, errmes);
    vtcm::numcmflines = 0;

    // 2. Each line with its parameter references replaced.
    bool foundparamorigfile = false;
    bool foundparamnoncommentpart = false;
    std::int32_t lineno = 0;
    while (read_cmf_line(cmfun, line, errmes)) {
        ++lineno;
        std::int32_t ncl = noncomment_length(line, errmes);
        if (ncl > static_cast<std::int32_t>(testwidok)) {
            long_line_messages(line);
            vtmanref::manreftt("vtd3.2.7", "[See Section 2.7 of VTD-3.]", errmes);
            errmes = "E-Line too long";
            termination::error_stop("KXRWCMF", errmes, termination::user_err_id);
            return;
        }
        std::string nl = line;
        std::int32_t len = std::max<std::int32_t>(1, static_cast<std::int32_t>(vt::len_trim(line)));
        std::int32_t substitutions = 0;
        for (;;) {
            const std::size_t pos = nl.find("<p");
            if (pos == std::string::npos || pos + 3 >= nl.size()) break;
            const char digit = nl[pos + 2];
            if (digit < '0' || digit > '9' || nl[pos + 3] != '>') break;
            foundparamorigfile = true;
            if (static_cast<std::int32_t>(pos + 1) < ncl) foundparamnoncommentpart = true;
            if (++substitutions > max_substitutions) {
                vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                       "\\\\n %% The command-line parameters refer to each other without end in line ",
                                       m_str::str_from_int(lineno), " of the Command file.");
                errmes = "E-Command-line parameters refer to each other";
                termination::error_stop("KXRWCMF", errmes, termination::user_err_id);
                return;
            }
            const std::size_t d = static_cast<std::size_t>(digit - '0');
            std::string value;
            if (kxbas1::cmfparamset[d]) {
                const std::int32_t v = kxbas1::lencmfparam[d];
                if (v > 0) value = vt::pad(kxbas1::cmfparam[d], std::min<std::size_t>(static_cast<std::size_t>(v), line_width));
                len = std::min<std::int32_t>(static_cast<std::int32_t>(line_width), len + v - 4);
            } else {
                len -= 4;
            }
            nl = nl.substr(0, pos) + value + nl.substr(pos + 4);
            if (nl.size() > line_width) nl.resize(line_width);
            ncl = noncomment_length(std::string_view(nl).substr(0, static_cast<std::size_t>(std::max(len, 0))), errmes);
        }
        const std::size_t keep_len = static_cast<std::size_t>(std::max(len, 0));
        std::string kept = nl.substr(0, std::min(keep_len, nl.size()));
        kept.resize(keep_len, ' ');
        if (noncomment_length(kept, errmes) > static_cast<std::int32_t>(testwidok)) {
            long_line_messages(kept);
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                   "\\\\n [This new Command file was produced by inserting command-line parameter "
                                   "values    into the original Command file\\\\b ",
                                   "\"", cmfname, "\"", ".]");
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str(" \\\\n It is your responsibilty to modify the original \\\\n  Command file so "
                                       "that this does not happen.\\\\n Remember that each statement (ending with "
                                       "\";\") can \\\\n  be split over several lines of the file."));
            vtmanref::manreftt("cmfparm", " ", errmes);
            errmes = "E-New Line too long after command-line parameter substitution";
            termination::error_stop("KXRWCMF", errmes, termination::user_err_id);
            return;
        }
        if (++vtcm::numcmflines > vtcm::dimcmflines) {
            errmes = "E-DimCMFLines too small";
            termination::error_stop("KXRWCMF", errmes, termination::prog_err_id);
            return;
        }
        vtcm::cmflines(vtcm::numcmflines) = std::move(kept);
    }

    // 3. The new command file.
    std::int32_t nwun = 0;
    if (want_new) {
        if (!kxbas1::newcmfsetcommandline) {
            errmes = "E-Expect NewCMFSetCommandLine to be true";
            termination::error_stop("KXRWCMF", errmes, termination::prog_err_id);
            return;
        }
        newcmfname = new_cmf_name(errmes);
        if (file_identity::same_file(newcmfname, cmfname, file_identity::existing_files)) {
            // Writing it would destroy the command file being read.
            vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0,
                                   "\\\\n %% The new Command file named by -newcmf= is \"", newcmfname,
                                   "\",\\\\n  which is the Command file being read.", "");
            errmes = "E-New Command file would replace the original Command file";
            termination::error_stop("KXRWCMF", errmes, termination::user_err_id);
            return;
        }
        run_file_guard::check_output("new Command file", newcmfname, "KXRWCMF");
        run_file_guard::begin_replacement(newcmfname);
        vtuni2("new", nwun, "NWCMF", errmes);
        opflpn(nwun, newcmfname, "new", "formatted", opened, errmes);
        if (!opened) {
            errmes = "E-Could not open new Command file";
            termination::error_stop("KXRWCMF", errmes, termination::user_err_id);
            return;
        }
        for (std::int32_t i = 1; i <= vtcm::numcmflines; ++i) {
            std::string_view out = vt::trim_right(vtcm::cmflines(i));
            if (out.empty()) out = " ";
            std::string msg;
            const int st = vtio::write_line(nwun, out, msg);
            if (st != 0) {
                errmes = "E-Error writing the new Command file";
                termination::error_stop("KXRWCMF", errmes, termination::write_err_id, st, nwun);
                return;
            }
        }
        clseq(nwun, "keep", errmes);
        kxbas1::newcmffilewritten = true;
    }
    clseq(cmfun, "keep", errmes);

    // 4. Report.
    if (foundparamorigfile) {
        vt_output::vt_to_out_4(
            vt_output::out_mode::terminal, 0,
            "\\\\n [Have translated parameters <px> occurring in the original Command file \\\\b", "\"",
            cmfname, "\".]\\\\n");
        if (!foundparamnoncommentpart)
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str(" [No such parameters were found in non-comment parts of the file.]"));
    }
    if (kxbas1::newcmffilewritten) {
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0,
                               "New Command file (contains translated parameters passed in) is: \\\\b   ",
                               newcmfname);
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str(" [Will now proceed as if this were the original CMF file.]"));
        if (!foundparamorigfile)
            vt_output::vt_to_out_4(
                vt_output::out_mode::terminal, 0,
                "INFORMATION. Did not find any parameters <px> in\\\\n  the original Command file \\\\b",
                "\"", cmfname, "\".");
    }
    vtunit("end", cmfun, errmes);
    if (nwun != 0) vtunit("end", nwun, errmes);
}

void read_command_file(bool iscmdf, std::int32_t cmdfun, std::string& errmes) {
    vt_callinfo::scope ci("READ_COMMAND_FILE");
    namespace vb = vtbas1_variables;
    if (iscmdf) {
        kxbas1::origcmfname = vb::cmdfil;
        if (cmdfun != 0) {
            clseq(cmdfun, "keep", errmes);
            vtunit("end", cmdfun, errmes);
        }
        std::string newname;
        kxrwcmf(vb::cmdfil, newname, errmes);
        if (kxbas1::newcmffilewritten) vb::cmdfil = newname;
    } else if (kxbas1::newcmfsetcommandline) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str("\\\\n %%WARNING. Command line option -newcmf= ignored\\\\n   since no Command file "
                                   "being used here."));
        termination::vtwrn("in", 1);
    }
    vtcm::vtalcm("p", 1, 1, errmes);
    if (!iscmdf) return;
    kxrcmf(true, errmes);
    vtcm::vtalcm("d", vtcm::ncm, vtcm::cmst(1), errmes);
    kxrcmf(false, errmes);
    cmdbop(vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, 400, kxdebg::debg, errmes);
}
