// The general run options of the command file, read once in a fixed order with the echo of
// each: the log file, the simulation, yes/no options, display page, Newton reports,
// information files, check-on-read, LU factorisation and memory sharing, complementarity runs,
// servants, header-array versions, homogeneity and threads.
#include <vector>

#include "closure/kxanalpolclosure.hpp"
#include "closure/kxclospluszeros.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cmf_root.hpp"
#include "cmdfile/kx48or.hpp"
#include "cmdfile/kxchel.hpp"
#include "cmdfile/kxmkow.hpp"
#include "cmdfile/newtr.hpp"
#include "cmdfile/newtrptlog.hpp"
#include "cmdfile/run_options.hpp"
#include "files/creation_info.hpp"
#include "files/log_report.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/kxrun1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/kxincf.hpp"
#include "runfiles/mslave.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "sparselu/m_ma50flo.hpp"

namespace {

// Reads the general run options from the command file and echoes the choices. kxopcf builds a
// short-lived option_reader and calls its run, which works through the statements in a set order;
// small helpers wrap the look-ups, and the larger steps are built on them. Results go partly into
// the caller's run_option_settings and partly into shared variables of other modules, such as
// vtbas1_variables and kxmemwf. The order matters because some steps use or override what earlier
// ones stored: the assertion step follows NAS, and the LU step can switch off an option read just
// before it.
constexpr std::size_t name_width = 512;

using vt_output::say;

// One reading of the options; the steps share the error text and the command-file root.
class option_reader {
public:
    // The reader keeps references to the settings and the error text and only views of caller and
    // prognv, so all four must outlive it. Trimming the caller lets a blank-padded "kx" match in
    // run.
    option_reader(run_option_settings& s, std::string_view caller, std::string_view prognv, std::string& errmes)
        : s_(s), caller_(vt::trim_right(caller)), prognv_(prognv), errmes_(errmes) {}

    // Drives the whole reading, one step after another. A return inside a step ends that step
    // only, and control comes back here for the next one. When adding a statement, place it after
    // whatever it takes its default from.
    void run() {
        if (caller_ != "kx" && caller_ != "qr") {
            stop("E-Unexpected CALLER", termination::prog_err_id);
            return;
        }
        // The root of the command-file name must be known before log_file and information_files,
        // which both hand it to vtreps.
        kxcmrt(cmrtok_, cmroot_, lcmroot_, errmes_);
        log_file();
        simulation();
        // The inverted form is needed because the statement is worded as a "no": answering yes to
        // NIR stores false in itref.
        yes_no("NIR", s_.itref, true, "Not doing iterative refinement of solutions",
               "Doing iterative refinement of solutions");
        cpu();
        withdrawn();
        letter("EAA", 3, "yn", [&](char c) {
            s_.ceaa = c;
            say(c == 'y' ? "\\\\n (Echoing all activity.)" : "\\\\n (Not echoing all activity.)");
        });
        yes_no("NRP", s_.rupiv, true, "Not reusing pivots", "Reusing pivots");
        yes_no("NWE", s_.wrnens, true, "Not warning how well equations are solved",
               "Warning how well equations are solved");
        // IZ1 and KZ2 are worded in opposite senses, hence the different third arguments: yes to
        // IZ1 makes kzc1 false, while yes to KZ2 makes kzc2 true.
        yes_no("IZ1", s_.kzc1, true, "Ignoring zero coefficients on step 1", "Not ignoring zero coefficients on step 1");
        yes_no("KZ2", s_.kzc2, false, "Keeping zero coefficients on steps 2,3 etc",
               "Not keeping zero coefficients on steps 2,3 etc");
        yes_no("DWS", s_.wtalls, false, "Doing displays and writes to terminal at all steps",
               "Not doing displays and writes to terminal at all steps");
        // DWS covers displays as well as writes, so one answer sets both switches.
        s_.dsalls = s_.wtalls;
        // wtmo holds a word while yes_no needs a bool, so it is converted and converted back. Any
        // starting value other than "col" counts as row order and is stored as "row" unless the
        // answer is yes.
        bool col = s_.wtmo == "col";
        yes_no("TWC", col, false, "Writes to the terminal will be in column order",
               "Writes to the terminal will be in row order");
        s_.wtmo = col ? "col" : "row";
        yes_no("NEQ", s_.tneq, false, "Doing no equations", "Doing equations");
        yes_no("NDS", s_.tnds, false, "Doing no displays", "Doing displays");
        yes_no("NWR", s_.tnwr, false, "Doing no writes", "Doing writes");
        yes_no("NUD", s_.tnud, false, "Not doing the final updates", "Doing the final updates");
        yes_no("NAS", s_.tnas, false, "Doing no assertions", "Doing assertions");
        // Must follow NAS, because an "assertions =" statement overrides tnas and its absence
        // falls back on it.
        assertions();
        accuracy_and_display();
        yes_no("DPN", s_.dspanp, true, "New page will be started on display file only when needed",
               "New page will be started on display file for each coefficient");
        yes_no("D1C", s_.d1drow, true, "Will display 1-dimensional arrays as columns",
               "Will display 1-dimensional arrays as rows");
        yes_no("DOI", s_.dspoim, false, "\"Identical\" row messages will be suppressed in displays",
               "\"Identical\" row messages will be shown in displays");
        yes_no("NEL", s_.neltx, false, "No element labels will be written on text files",
               "Element labels will be written on text files");
        yes_no("NWT", s_.nwtyes, false, "Using Newtons method", "Not using Newtons method");
        // Yes to Newton's method also turns on the report at the start. A later "report newton
        // errors" statement can still turn that report off, which is why newton_reports comes
        // after this line. Answering no resets nothing here.
        if (s_.nwtyes) s_.usenwt = s_.nwtask = newtrptlog::rnwterrinit = true;
        yes_no("SUI", s_.suvfi, false, "Saving updated formula(initial) data",
               "Not saving updated formula(initial) data");
        newton_reports();
        // SSL and SUP are stored as the letter itself, with no echo.
        letter("SSL", 3, "aln", [&](char c) { s_.tssl = c; });
        letter("SUP", 3, "aln", [&](char c) { s_.tsup = c; });
        yes_no("Statements to shock variable with none exogenous are ok", s_.sh0xok, false,
               "\"Shock <x> = select from ..\" ok even if <x> has none exogenous",
               "\"Shock <x> = select from ..\" not ok if <x> has none exogenous");
        yes_no("levels results", s_.dolev, false, "Will put levels results on Solution file",
               "Will not put levels results on Solution file");
        information_files();
        check_on_read();
        duplicate_headers();
        yes_no("randomize", s_.randst, false, "Randomizing at the start", "Not randomizing at the start");
        letter("set elements read style =", 6, "kf", [&](char c) {
            s_.sertab = c == 'k';
            say(c == 'k' ? "(Will check set elements read using KELDO style syntax.)"
                         : "(Will check set elements read using flexible style syntax.)");
        });
        complementarity();
        yes_no("auto_shocks", s_.autshk, false, "Will apply any automatic shocks", "Will not apply any automatic shocks");
        yes_no("structurally singular solve modified equations", s_.stsgse, false,
               "Will solve modified equations if structurally singular",
               "Will not solve modified equations if structurally singular");
        initial_values();
        // Must follow the "structurally singular" statement above, since the choice of LU routines
        // can cancel stsgse.
        lu_and_memory();
        letter("arithmetic problems", 4, "fw", [&](char c) {
            vtbas1_variables::arithmeticproblemfatal = c == 'f';
            say(c == 'f' ? "\\\\n (Arithmetic problems will be fatal.)" : "\\\\n (Arithmetic problems will not be fatal.)");
        });
        // Another inverted row: yes to postsim stores false in nopostsimprocessing.
        yes_no("postsim", s_.nopostsimprocessing, true, "Will do postsim processing", "Will NOT do postsim processing");
        yes_no("WHS", vtbas1_variables::writesparseha, false, "Writing Header arrays Sparsely",
               "Not Writing Header arrays Sparsely");
        yes_no("ESH", vtbas1_variables::echosparseheaderreadswrites, false, "Echoing Sparse Header Reads and Writes",
               "Not Echoing Sparse Header Reads and Writes");
        servants();
        pivots();
        header_versions();
        homogeneity();
        threads();
    }

private:
    // Replaces the shared error text before stopping. Steps with more work after a call to this
    // return at once, so that they do not carry on with a refused value if control comes back.
    void stop(const std::string& text, std::int32_t cls) {
        errmes_ = text;
        termination::error_stop("KXOPCF", errmes_, cls);
    }
    // Bad input: returns in recovery mode, with the error text left as it was.
    void bad_input(const std::string& line) {
        say(line);
        termination::error_stop("KXOPCF", errmes_, termination::inp_non_recov_err_id);
    }

    // A yes/no statement; inverted rows store the negation of the answer.
    void yes_no(std::string_view key, bool& setting, bool inverted, std::string_view ymes, std::string_view nmes) {
        // The current setting goes in as the default answer, negated for inverted rows, and is
        // negated again on the way out. If the answer is not changed, the setting therefore
        // survives. With itref true the default answer is false; a yes turns it into true and
        // itref becomes false.
        bool answer = inverted ? !setting : setting;
        cmpyn(key, answer, ymes, nmes, errmes_);
        setting = inverted ? !answer : answer;
    }
    // Runs act only when the statement is present, so whatever act would set keeps its earlier
    // value otherwise. Callers that need to know whether it was present set a flag of their own
    // inside act.
    template <typename F>
    void letter(std::string_view key, std::int32_t word, std::string_view letters, F act) {
        bool found = false;
        char c = ' ';
        cmpsoc(key, word, letters, found, c, errmes_);
        if (found) act(c);
    }
    // The caller's string goes straight to cmpsc, unlike in the number helpers below, so use the
    // result, not the string, to tell whether the statement was there.
    bool text(std::string_view key, std::int32_t word, std::string& value) {
        bool found = false;
        std::int32_t i = 0;
        float r = 0;
        cmpsc(key, "c", word, found, value, i, r, errmes_);
        return found;
    }
    // Reads into a local and copies it out only when found, so a caller may pass a variable that
    // already holds its default; the LU parameters rely on this.
    bool integer(std::string_view key, std::int32_t word, std::int32_t& value) {
        bool found = false;
        std::string c;
        float r = 0;
        std::int32_t v = 0;
        cmpsc(key, "i", word, found, c, v, r, errmes_);
        if (found) value = v;
        return found;
    }
    bool real(std::string_view key, std::int32_t word, float& value) {
        bool found = false;
        std::string c;
        std::int32_t i = 0;
        float v = 0;
        cmpsc(key, "r", word, found, c, i, v, errmes_);
        if (found) value = v;
        return found;
    }

    // Works out the name of the log file, opens it and makes it the log. The name assigned to a
    // servant comes first, then "log only", then "log file"; with none of these the step leaves
    // before any unit is taken or file opened.
    void log_file() {
        namespace vb = vtbas1_variables;
        // Kept apart from vb::logfil so that both statements can be looked up and their clash
        // noticed before one name is chosen.
        std::string only;
        const bool has_file = text("log file", 4, vb::logfil);
        const bool has_only = text("log only", 4, only);
        if (has_file && has_only) {
            bad_input("\\\\n \"LOG FILE =\" and \"LOG ONLY =\" cannot both occur.");
            return;
        }
        // 'b' sends output to both the log and the terminal, 'l' to the log only. A servant keeps
        // 'b' whatever the statements say.
        char outch = 'b';
        if (mslave::isslave) {
            vb::logfil = mslave::thisslavelogfile;
        } else if (has_only) {
            outch = 'l';
            vb::logfil = only;
        } else if (!has_file) {
            return;
        }
        char logch = 'n';
        std::int32_t current = 0;
        vtlog(logch, current, errmes_);
        // A log that is already open (logch other than 'n') is accepted only while tlogop is set;
        // otherwise the command is refused before a new unit is requested.
        if (!s_.tlogop && logch != 'n') {
            say("\\\\n %% LOG file command invalid since a log file is already open..");
            stop("E-Log command invalid", termination::user_err_id);
            return;
        }
        std::int32_t logun = 0;
        vtuni2("new", logun, "LOGUN ", errmes_);
        say(outch == 'b' ? "\\\\n (Writing output to log file, and also to the terminal.)"
                         : "\\\\n (Writing output to log file only.)");
        vtreps("cmf", cmrtok_, cmroot_, vb::logfil, errmes_);
        // The name "yes" asks for a name built from the command file: root "sim1" gives
        // "sim1.log". That needs a valid root, hence the cmrtok_ test. A servant's name is given
        // to it, so it is not interpreted this way.
        if (!mslave::isslave && vt::equal_nocase(vt::trim_right(vb::logfil), "yes")) {
            if (!cmrtok_) {
                say(std::string("\\\\n %% \"") + (outch == 'l' ? "log only" : "log file") +
                    " = yes ;\" statement not allowed\\\\n    because Command file name does not end with \".CMF\".");
                stop("E-\"Log=yes\" problem", termination::user_err_id);
                return;
            }
            vb::logfil = vt::pad(cmroot_ + ".log", name_width);
            // Cuts the padded name back to its last non-blank character, so that no trailing
            // blanks are stored.
            vb::logfil.resize(vt::len_trim(vb::logfil));
        }
        // The guard calls need the final name, so they come after "yes" has been replaced, and
        // before the file is opened.
        run_file_guard::check_output("log file", vb::logfil, "KXOPCF");
        run_file_guard::begin_replacement(vb::logfil);
        bool opened = false;
        opflpn(logun, vb::logfil, "nwk", "formatted", opened, errmes_);
        if (!opened) {
            stop("E-Unable to open log file", termination::user_err_id);
            return;
        }
        // With a log already in use, vtplog is given the new unit before vtslog switches over to
        // it. Otherwise the log starts fresh and gets a heading with the creation time, the
        // program and the release.
        if (s_.tlogop) {
            vtplog(logun, errmes_);
            vtslog(true, logun, std::string(1, outch), errmes_);
        } else {
            vtslog(true, logun, std::string(1, outch), errmes_);
            std::string when(40, ' '), release(70, ' ');
            vttdc(when, errmes_);
            relinf(release, errmes_);
            vt_output::vt_to_out_7(
                vt_output::out_mode::file, logun, "\\\\n This VORTANE log file was created ",
                std::string(vt::trim_right(when)), " by the program\\\\n  ",
                std::string(vt::trim_right(prognv_)), "\\\\n ",
                "which accesses some of the routines in the VORTANE software release\\\\n  ",
                std::string(vt::trim_right(release)) + "\\\\n");
        }
        // Cleared once a log has been set up, so reading these options again with that log open
        // and the same settings would take the refusal above.
        s_.tlogop = false;
    }

    // Only 'y' and 'n' touch tnsm, which has the negative sense: yes stores false. The two closure
    // letters set their own flag and leave tnsm as it was.
    void simulation() {
        letter("simulation", 3, "ynap", [&](char c) {
            switch (c) {
                case 'a':
                    kxclospluszeros::solnisclosurepluszeros = true;
                    say("\\\\n (Creating SLC and SL4 files for closure analysis.)");
                    break;
                case 'p':
                    kxanalpolclosure::analysepolclosure = true;
                    say("\\\\n (Creating SLC and SL4 files for analysis of Policy closure.)");
                    break;
                case 'y':
                    s_.tnsm = false;
                    say("\\\\n (Doing a simulation.)");
                    break;
                default:
                    s_.tnsm = true;
                    say("\\\\n (Not doing a simulation.)");
                    break;
            }
        });
    }

    void cpu() {
        std::string word;
        if (!text("CPU =", 3, word)) return;
        // Case is ignored and only the first 32 characters count.
        word = vt::lower_ascii(word.substr(0, 32));
        if (word == "yes" || word == "ye" || word == "y") {
            s_.rcpu = true;
        } else if (word == "no" || word == "n") {
            // "no" clears rcpu but leaves rcpueachact alone; only a word starting with 'e' sets
            // that flag, together with rcpu.
            s_.rcpu = false;
        } else if (!word.empty() && word[0] == 'e') {
            s_.rcpu = true;
            kxrun1::rcpueachact = true;
        } else {
            stop("E-Unexpected word \"" + std::string(vt::trim_right(word)) + "\" after \"CPU =\" in Command file",
                 termination::user_err_id);
            return;
        }
        // The echoes are tested separately, not as alternatives, so "each" prints both the general
        // line and the one for each action.
        if (s_.rcpu) say(" [Reporting CPU times]");
        if (!word.empty() && word[0] == 'n') say(" [Not reporting CPU times]");
        if (kxrun1::rcpueachact) say(" [Reporting CPU times for each action]");
    }

    // Recognises two statements that are no longer supported so that the user gets a pointer to
    // the manual. Either one alone is enough to stop.
    void withdrawn() {
        std::string w;
        const bool nsc = text("nsc =", 3, w);
        const bool nse = text("nse =", 3, w);
        if (!nsc && !nse) return;
        say("\\\\n %% The statements \"NSC = yes|no ;\" and \"NSE = yes|no ;\"\\\\n  are no longer available.");
        vtmanref::manreftt("vtd3.14.4", "[See section 14.4 of VTD-3.]", errmes_);
        stop("E-NSC/NSE statements no longer available", termination::user_err_id);
    }

    // Keeps doasch and tnas in step: on leaving, doasch is 'n' exactly when tnas is true. A 'w'
    // counts as doing the assertions, so it stores false in tnas.
    void assertions() {
        bool found = false;
        letter("assertions =", 3, "ywn", [&](char c) {
            found = true;
            kxbas1::doasch = c;
            s_.tnas = c == 'n';
            say(c == 'y'   ? "(Assertion failures will be treated as fatal.)"
                : c == 'w' ? "(Will only warn about assertion failures.)"
                           : "(Will ignore any assertion failures.)");
        });
        // Without the statement, the NAS answer decides, and failures are fatal whenever
        // assertions are done.
        if (!found) kxbas1::doasch = s_.tnas ? 'n' : 'y';
    }

    // Reads the accuracy and the layout of the display file. One local serves all four statements,
    // and a value refused by a range check is not stored, so the earlier setting stays.
    void accuracy_and_display() {
        using m_str::str_from_int;
        std::int32_t n = 0;
        if (integer("RQF", 3, n)) {
            s_.reqf = n;
            say("\\\\n (Requiring " + str_from_int(n).chars() + " figures accuracy.)");
        }
        if (integer("display width =", 4, n)) {
            // Both ends are allowed: 70 and 200 are stored, 69 and 201 are refused.
            if (n < 70 || n > 200) {
                bad_input("\\\\n %% Display width must be between 70 and 200.");
            } else {
                s_.dsppw = n;
                say("\\\\n (Display file width set to " + str_from_int(n).chars() + ".)");
            }
        }
        if (integer("display length =", 4, n)) {
            // There is a lower limit only; no upper bound is applied to the page length.
            if (n < 20) {
                bad_input("\\\\n %% Display length must be at least 20.");
            } else {
                s_.dsppl = n;
                say("\\\\n (Display file length set to " + str_from_int(n).chars() + ".)");
            }
        }
        if (integer("display decimals =", 4, n)) {
            if (n > 10) {
                bad_input("\\\\n %% Display decimals must be between 0 and 10.");
            } else {
                s_.dspdec = n;
                say("\\\\n (" + str_from_int(n).chars() + " figures after decimal place in display files.)");
            }
        }
    }

    void newton_reports() {
        namespace nr = newtrptlog;
        float r = 0;
        // Giving a threshold also switches on the report at the start, so the threshold has
        // something to act on even without a separate report statement.
        if (real("report newton min_error =", 5, r)) {
            newtr::nwtres = r;
            nr::rnwterrinit = true;
            say("(Will only report equations where Newton residual exceeds " + m_str::str_from_re(r).chars() + ".)");
        }
        // The choices build on each other: 'i' sets the start flag, 'f' adds the end, 's' adds the
        // subintervals and 'a' adds the last flag. Only 'n' clears flags, and it clears all four,
        // including a start flag set by NWT or by the threshold above.
        letter("report newton errors =", 5, "ifsan", [&](char c) {
            switch (c) {
                case 'i':
                    nr::rnwterrinit = true;
                    say("(Report Newton errors at the start)");
                    break;
                case 'f':
                    nr::rnwterrend = nr::rnwterrinit = true;
                    say("(Report Newton errors after the simulation)");
                    break;
                case 's':
                    nr::rnwterrsubint = nr::rnwterrinit = nr::rnwterrend = true;
                    say("(Report Newton errors after each subinterval)");
                    break;
                case 'a':
                    nr::rnwterrinit = nr::rnwterrsubint = nr::rnwterrend = nr::rnwterrall = true;
                    say("(Report Newton errors at all stages)");
                    break;
                default:
                    nr::rnwterrinit = nr::rnwterrsubint = nr::rnwterrend = nr::rnwterrall = false;
                    say("(Do not report Newton errors)");
                    break;
            }
        });
    }

    void information_files() {
        // The references tie each row to its own flag and name in the settings, so the loop below
        // writes there directly and a new information file needs only a new row.
        struct info {
            const char* key;
            std::int32_t word;
            bool& flag;
            std::string& name;
        };
        const info files[] = {
            {"closure information file =", 5, s_.wrcli, s_.clifil},
            {"SVI file =", 4, s_.wrsvi, s_.svifil},
            {"condensation information file =", 5, s_.wrcdi, s_.cdifil},
            {"submatrix nonzeros information file =", 6, s_.wrsmz, s_.smzfil},
        };
        for (const info& f : files) {
            // The flag is assigned, not just raised, so a missing statement clears it. The name
            // goes through vtreps either way.
            f.flag = text(f.key, f.word, f.name);
            vtreps("cmf", cmrtok_, cmroot_, f.name, errmes_);
        }
    }

    // chstel holds one letter per kind of check: position 0 for sets, 1 for elements, 2 for
    // coefficients and 3 for the exact check. The letters are y, w or n as read, with y changed to
    // f in the first three positions at the end.
    void check_on_read() {
        std::string& chstel = kxchel::chstel;
        // The positions are indexed directly below, so a shorter string is first filled up to four
        // with 'n'.
        if (chstel.size() < 4) chstel.resize(4, 'n');
        // 'w' is among the accepted letters only so that it can be refused with its own message.
        letter("check-on-read exact =", 4, "ywn", [&](char c) {
            if (c == 'w') {
                say("\\\\n %% The statement \"check-on-read exact = warn ;\" is not allowed.");
                stop("E-Unexpected check-on-read statement", termination::user_err_id);
                return;
            }
            chstel[3] = c;
        });
        bool all = false;
        letter("check-on-read all =", 4, "ywn", [&](char c) {
            all = true;
            chstel[0] = chstel[1] = chstel[2] = c;
        });
        // An "all" statement excludes the single ones for sets, elements and coefficients, so they
        // are read only without it and any further check-on-read statement is an error. The exact
        // check was looked up earlier and may stand beside "all".
        if (all) {
            std::int32_t k = 0;
            cmgnck("check-on-read", k, errmes_);
            if (k != 0) {
                say("\\\\n %% Since is a \"check-on-read all\" statement,\\\\n  cannot have any \"check-on-read "
                    "coeff|sets|elem\" ones.");
                stop("E:Check-on-read problem", termination::user_err_id);
            }
        } else {
            letter("check-on-read sets =", 4, "ywn", [&](char c) { chstel[0] = c; });
            letter("check-on-read elements =", 4, "ywn", [&](char c) { chstel[1] = c; });
            letter("check-on-read coefficients =", 4, "ywn", [&](char c) { chstel[2] = c; });
        }
        // Position 3 is left out on purpose of the loop's range, so "all = yes" with "exact = yes"
        // ends as "fffy".
        for (int i = 0; i < 3; ++i)
            if (chstel[static_cast<std::size_t>(i)] == 'y') chstel[static_cast<std::size_t>(i)] = 'f';
    }

    // The letter goes to vtdphs as the policy rather than into the settings. 'd' and 'k' are both
    // fatal and differ only in whether a new file with duplicates is deleted or kept.
    void duplicate_headers() {
        letter("duplicate headers =", 4, "dkwi", [&](char c) {
            std::string policy(1, c), occurrence = " ";
            vtdphs("s", policy, occurrence, 0, errmes_);
            switch (c) {
                case 'd':
                    say("(Duplicate headers on any file are a fatal error.\\\\n A new file with them will be DELETED.)");
                    break;
                case 'k':
                    say("(Duplicate headers on any file are a fatal error.\\\\n A new file with them will be KEPT.)");
                    break;
                case 'w':
                    say("(Duplicate headers on any file are not a fatal error.\\\\n A warning only will be issued.)");
                    break;
                default:
                    say("(Duplicate headers on any file are not a fatal error.\\\\n They will be ignored - not even a "
                        "warning  will be issued.)");
                    break;
            }
        });
    }

    // Reads the options for the approximate and accurate runs of complementarity models.
    // do_approx_run has to be read first, because the default for subtotals is taken from it.
    void complementarity() {
        yes_no("complementarity do_approx_run", s_.cpalsc, false, "Will do approx run for complementarities",
               "Will not do approx run for complementarities");
        yes_no("complementarity report_state_changes", s_.cprpsc, false,
               "Will report state changes for complementarities", "Not reporting state changes for complementarities");
        std::int32_t n = 0;
        if (integer("complementarity steps_approx_run =", 4, n)) {
            // Zero or fewer Euler steps end the step here, before cpstar is changed, and the
            // remaining complementarity statements are not looked up.
            if (n <= 0) {
                stop("E-Must be at least 1 Euler step in approx run", termination::user_err_id);
                return;
            }
            s_.cpstar = n;
            say("\\\\n (Approximate run will use " + m_str::str_from_int(n).chars() + " Euler steps.)");
        }
        yes_no("complementarity redo_steps", s_.cprsar, false, "Will redo steps if state changes during approx run",
               "Will not redo steps if state changes during approx run");
        float r = 0;
        if (real("complementarity redo_step_min_fraction =", 4, r)) {
            s_.cpslmf = r;
            if (r < 0.0f || r > 0.9f) {
                say("\\\\n %% redo_step_min_fraction value must be between zero and 0.9.");
                stop("E-Unexpected redo_step_min_fraction", termination::user_err_id);
                return;
            }
            say("(Complmentarities: redo_step_min_fraction set at " + m_str::str_from_re(r).chars() + ".)");
        }
        letter("complementarity state/bound_error =", 4, "fw", [&](char c) {
            s_.cpsbef = c == 'f';
            say(c == 'f' ? "(State/bound errors for complementarities will be fatal.)"
                         : "(State/bound errors for complementarities will not be fatal.)");
        });
        // Inverted, because cpskac has the opposite sense: yes to do_acc_run stores false.
        yes_no("complementarity do_acc_run", s_.cpskac, true, "Will do accurate run for complementarities",
               "Will not do accurate run for complementarities");
        std::string value;
        if (text("complementarity subtotals", 4, value)) {
            // Two letters are enough to tell the words apart: "approx" and "APPROXIMATE" both give
            // "ap".
            const std::string head = vt::lower_ascii(value.substr(0, 2));
            if (head == "ap") {
                s_.cpsubtotonapprox = true;
            } else if (head == "ac") {
                s_.cpsubtotonapprox = false;
            } else {
                bad_input("\\\\n %% Invalid statement \"COMPLEMENTARITY SUBTOTALS = " +
                          std::string(vt::trim_right(value)) +
                          "\"\\\\n   [Should be \"APPROXIMATE\" or \"ACCURATE\" after \"=\".]");
            }
            say(s_.cpsubtotonapprox ? "\\\\n (Subtotals will be calculated on approximate run.)"
                                    : "\\\\n (Subtotals will be calculated on accurate run.)");
        } else {
            // Without a subtotals statement, subtotals are taken on the approximate run exactly
            // when there is to be one.
            s_.cpsubtotonapprox = s_.cpalsc;
        }
        letter("complementarity approx_as_subtot =", 4, "flyn", [&](char c) {
            // 'y' is only another way to say "first", so it is stored as 'f' and the value kept
            // from this statement is f, l or n.
            s_.cpapproxassubtotset = c == 'y' ? 'f' : c;
            say(s_.cpapproxassubtotset == 'f'   ? "\\\\n (Approximate solution will be first subtotal.)"
                : s_.cpapproxassubtotset == 'l' ? "\\\\n (Approximate solution will be last subtotal.)"
                                                : "\\\\n (Approximate solution will not be a subtotal.)");
        });
    }

    // Accepts both spellings of the statement. "yes" means start from zero, a number means start
    // from that number, and "no" turns initialising off: "1.5" sets incflg to true and incfrl to
    // 1.5.
    void initial_values() {
        std::string v1, v2;
        const bool s1 = text("initialise coefficients", 4, v1);
        const bool s2 = text("initialize coefficients", 4, v2);
        if (s1 && s2)
            bad_input("\\\\n \"INITIALISE COEFFICIENTS =\" and\\\\n \"INITIALIZE COEFFICIENTS =\" cannot both occur.");
        if (!s1 && !s2) return;
        std::string value(vt::trim_right(s1 ? v1 : v2));
        // An empty value becomes one blank, so vtchtr is not handed an empty string.
        if (value.empty()) value = " ";
        if (vt::equal_nocase(value, "yes")) {
            say("\\\\n (Will initialise all coefficients to zero.)");
            kxincf::incflg = true;
            kxincf::incfrl = 0.0f;
        } else if (vt::equal_nocase(value, "no")) {
            say("\\\\n (Will not initialise coefficients.)");
            // incflg is what tells "no" from "yes", since both store zero in incfrl.
            kxincf::incflg = false;
            kxincf::incfrl = 0.0f;
        } else {
            bool ok = false;
            float r = 0;
            vtchtr(value, ok, r, errmes_);
            if (ok) {
                say("\\\\n (Will initialise all coefficients to " + value + ".)");
                kxincf::incflg = true;
                kxincf::incfrl = r;
            } else {
                bad_input("\\\\n Problem interpreting \"INITIALISE COEFFICIENTS =\" statement\\\\n  since \"" + value +
                          "\" does not represent a real number.");
            }
        }
    }

    // Takes one of two separate routes. With the Vortane LU only its own parameters are read and
    // the method returns early; the share_memory, MA28 and MA48 statements are looked up only on
    // the other route.
    void lu_and_memory() {
        namespace lu = m_ma50flo;
        // Set before the statement is read, so the Vortane LU is used unless the answer is no,
        // whatever the variable held earlier.
        kxsim_vt::usevtlu = true;
        yes_no("VortaneLU", kxsim_vt::usevtlu, false,
               "Using Vortanes version of LU decomposition (improved version of HSL LU)",
               "Using Pre Release 12 version (HSL LU + reuse of pivots)");
        // The clash is settled in favour of the LU routine: the option is dropped with a warning
        // and the run goes on.
        if (s_.stsgse && kxsim_vt::usevtlu) {
            s_.stsgse = false;
            say("%%W-solving modified equations not implemented for new LU algorithm.");
            say("    The option will be ignored.");
            termination::vtwrn("in", 1, "input");
        }
        yes_no("LU decompose transpose", s_.ludecomposetranspose, false, "Will LU decompose transpose of LHS Matrix",
               "Will LU decompose the usual LHS Matrix (not its transpose)");
        if (kxsim_vt::usevtlu) {
            // The results of these calls can be ignored, because a missing statement leaves the
            // current parameter in place; the listing below then shows the values in force.
            integer("VTLUSearchDepth =", 3, lu::lu_max_search);
            real("VTLUEpsColFilter =", 3, lu::lu_eps_col);
            integer("VTLUMaxColDense =", 3, lu::lu_max_col_dense);
            real("VTLUHarwellReuseU =", 3, lu::lu_reuse_u);
            yes_no("VTLUOptimize", lu::vtluoptimize, false, "Performing no simulations but optimize the LU parameters",
                   "");
            if (!lu::vtluoptimize) {
                using m_str::str_from_int;
                using m_str::str_from_re;
                for (const std::string& line :
                     {std::string("  "), std::string(" Using Vortane optimized version of LU decompositions "),
                      std::string(" With this option active several old options are obsolete."),
                      std::string(" These options concern: Markowitz pivots, and those starting with pivots, MA48 "
                                  "and MA28. "),
                      std::string("  "), " Search depth for LU is set to " + str_from_int(lu::lu_max_search).chars(),
                      " Column Filter threshold is set to " + str_from_re(lu::lu_eps_col).chars(),
                      " Harwell paramter for reuse is set to " + str_from_re(lu::lu_reuse_u).chars(),
                      std::string("  ")})
                    say(line);
            }
            // Sharing of memory is switched off on this route, overriding any earlier value of
            // nzshm.
            kxmemwf::nzshm = false;
            return;
        }
        // Must run before the MA48 statements, whose defaults depend on nzshm.
        share_memory();
        // Inverted: yes to M28 selects MA28 by storing false in use48.
        yes_no("M28", s_.use48, true, "Using MA28 routines (rather than MA48)", "Using MA48 routines (rather than MA28)");
        yes_no("Markowitz pivots in MA48", kxmkow::markowitzpivots, false, "Will select Markowitz pivots in MA48",
               "Will not select Markowitz pivots in MA48");
        yes_no("ma48 use_original", kx48or::use48orig, false, "Will use original version of MA48 routines",
               "Will not use original version of MA48 routines");
        namespace vb = vtbas1_variables;
        bool found = false;
        letter("ma48 compress =", 4, "yfn", [&](char c) {
            found = true;
            vb::compressma48a = c == 'y' ? "yes" : c == 'f' ? "few" : "no";
            say(c == 'y'   ? "(Will do compressions in MA48A.)"
                : c == 'f' ? "(Will do only a FEW compressions in MA48A.)"
                           : "(Will NOT do compressions in MA48A.)");
        });
        // Sharing memory changes only the default. An explicit "ma48 compress" statement, even
        // "no", wins because it has set found.
        if (!found && kxmemwf::nzshm) {
            vb::compressma48a = "yes";
            say("(Will do compressions in MA48A since are sharing memory.)");
        }
        // The flag is reused for the next statement, so it must be reset; otherwise a compress
        // statement would block the default rate below.
        found = false;
        letter("ma48 increase_mmnz =", 4, "smfv", [&](char c) {
            found = true;
            switch (c) {
                case 's':
                    vb::increasemmnzratema48 = "slow";
                    say("(Will increase MMNZ slowly in MA48.)");
                    break;
                case 'm':
                    vb::increasemmnzratema48 = "medium";
                    say("(Will increase MMNZ at a medium rate in MA48.)");
                    break;
                case 'f':
                    vb::increasemmnzratema48 = "fast";
                    say("(Will increase MMNZ fast in MA48.)");
                    break;
                default:
                    vb::increasemmnzratema48 = "veryfast";
                    say("(Will increase MMNZ very fast in MA48.)");
                    break;
            }
        });
        // As with compression, the medium rate applies only when memory is shared and no rate was
        // given.
        if (!found && kxmemwf::nzshm) {
            vb::increasemmnzratema48 = "medium";
            say("(Will increase MMNZ at a medium rate in MA48 since are sharing memory.)");
        }
    }

    // Collects the words of all share_memory statements first and decides afterwards, so the order
    // of the statements in the command file does not matter.
    void share_memory() {
        // Every share_memory statement gives one word; the list grows as needed.
        std::vector<std::string> words;
        for (;;) {
            std::int32_t k = 0;
            cmgnck("share_memory", k, errmes_);
            if (k == 0) break;
            std::string word;
            std::int32_t next = 0;
            cmgnwc(word, k, 1, next, 1, errmes_);
            // The "=" is optional. In "share_memory = yes" the first word read is "=", so the
            // second is fetched; in "share_memory yes" the first is already the answer.
            if (word == "=") cmgnwc(word, k, 1, next, 2, errmes_);
            words.push_back(word.substr(0, 20));
        }
        bool yes = false, no = false, no_coeff = false;
        for (const std::string& w : words) {
            const std::string_view t = vt::trim_right(w);
            if (vt::equal_nocase(t, "yes")) yes = true;
            else if (vt::equal_nocase(t, "no")) no = true;
            else if (vt::equal_nocase(t, "no_coeff")) no_coeff = true;
        }
        if (yes && no) {
            say("%% Statements \"share_memory yes ;\" and \"share_memory no ;\" not both allowed.");
            stop("E-Problem with share_memory statements", termination::user_err_id);
            return;
        }
        // This is tested even when no share_memory statement was given: the caller "qr" must have
        // offer_csshm set, and its absence is a program error.
        if (caller_ == "qr" && !s_.offer_csshm) {
            stop("E-OFFER_CSSHM problem in QUORIN", termination::prog_err_id);
            return;
        }
        // "no_coeff" only qualifies "yes"; on its own it changes nothing, because the method
        // leaves here.
        if (!yes) return;
        // Coefficients share memory only if that is on offer and not declined. With "yes" and
        // "no_coeff" together, nzshm is set and csshm is left as it was.
        if (s_.offer_csshm && !no_coeff) kxmemwf::csshm = true;
        say(kxmemwf::csshm ? " [Sharing memory.]" : " [Sharing memory, but coefficients do not.]");
        kxmemwf::nzshm = true;
    }

    // Decides whether this process is a master. A servant leaves at once and so cannot become one,
    // and a number from the command line wins over the statement, which is then not looked up.
    void servants() {
        if (mslave::isslave) return;
        using m_str::str_from_int;
        if (s_.ismastersetcommandline) {
            mslave::ismaster = true;
            mslave::numberslaves = mslave::maxnumberslaves = s_.numberslavessetcommandline;
            say("[Will be master with " + str_from_int(s_.numberslavessetcommandline).chars() +
                " servants (from command line)]");
            return;
        }
        letter("servants", 3, "n12", [&](char c) {
            if (c == 'n') {
                mslave::ismaster = false;
                say("\\\\n (Will not be a master program.)");
                return;
            }
            // Turns the digit into a number, so '2' gives 2. This works because 'n' has already
            // returned and the accepted letters leave only '1' and '2'.
            const std::int32_t n = c - '0';
            mslave::ismaster = true;
            mslave::numberslaves = mslave::maxnumberslaves = n;
            say("\\\\n (Will be a master program with " + str_from_int(n).chars() + " servants.)");
        });
    }

    void pivots() {
        // 'y' is the wider choice: it also allows new entries in the diagonal, while 'a' allows
        // only those above it. The letters are stored as whole words.
        letter("pivots modify MA48", 5, "nay", [&](char c) {
            s_.modifypivotinfocmffile = c == 'n' ? "no" : c == 'a' ? "above" : "yes";
            say(c == 'n'   ? "\\\\n (Will not modify pivots for MA48.)"
                : c == 'a' ? "\\\\n (Will modify pivots for MA48\\\\n   only if all new entries are above diagonal in "
                             "permuted LHS.)"
                           : "\\\\n (Will modify pivots for MA48\\\\n   if all new entries are above or in diagonal in "
                             "permuted LHS.)");
        });
        letter("pivots keep adding MA48", 6, "ny", [&](char c) {
            s_.keepaddingrupivcmffile = c == 'n' ? "no" : "yes";
            say(c == 'n' ? "\\\\n (Will NOT keep adding to pivot set for MA48.)"
                         : "\\\\n (Will keep adding to pivot set for MA48.)");
        });
    }

    // Handles both versions with one body: the loop builds the key, "writehav2" or "writehav3",
    // and the reference picks the matching variable.
    void header_versions() {
        for (const int version : {2, 3}) {
            const std::string v = std::to_string(version);
            char& setting = version == 2 ? vtbas1_variables::writehav2char : vtbas1_variables::writehav3char;
            letter("writehav" + v, 3, "nai", [&](char c) {
                // "If needed" is stored as 'y', so the value kept is n, a or y and 'i' does not
                // appear in the variable.
                setting = c == 'i' ? 'y' : c;
                say(c == 'n'   ? "\\\\n (Will never write version " + v + " header arrays.)"
                    : c == 'a' ? "\\\\n (Will always write version " + v + " header arrays.)"
                               : "\\\\n (Will write version " + v + " header arrays only if needed.)");
            });
        }
    }

    // Each row pairs a statement with the variable that receives its first letter. A missing
    // statement leaves its variable unchanged.
    void homogeneity() {
        const std::pair<const char*, char*> rows[] = {{"homogeneity check =", &kxbas1::homotypetocheck},
                                                      {"homogeneity simulation =", &kxbas1::autohomosimtodo}};
        int n = 0;
        for (const auto& [key, target] : rows) {
            ++n;
            std::string value;
            if (!text(key, 4, value)) continue;
            // Only the first character counts. An empty value becomes a blank and so ends in the
            // error branch, where n tells which row failed: "[2]" is the simulation statement.
            const char c = value.empty() ? ' ' : value[0];
            if (c != 'r' && c != 'n') {
                stop("E-Expect r or n [" + std::to_string(n) + "]", termination::prog_err_id);
                return;
            }
            *target = c;
        }
    }

    void threads() {
        // All four counts start again from 1 at each reading. The statement then raises only two
        // of them: "threads = 4" gives 4 for numthreadsforsm and numthreadsforud, while
        // numthreadsforfm and numthreadsforbs stay 1.
        kxrun1::numthreadsforfm = kxrun1::numthreadsforsm = kxrun1::numthreadsforbs = kxrun1::numthreadsforud = 1;
        std::int32_t n = 0;
        if (integer("threads =", 3, n)) kxrun1::numthreadsforsm = kxrun1::numthreadsforud = n;
    }

    run_option_settings& s_;
    std::string_view caller_;
    std::string_view prognv_;
    std::string& errmes_;
    // Filled by kxcmrt at the start of run. While it is false, "log file = yes" is refused, since
    // there is no root to build the name from.
    bool cmrtok_ = false;
    std::string cmroot_;
    std::int32_t lcmroot_ = 0;
};

}  // namespace

// The reader is a temporary that lives to the end of this statement, so the views and references
// it holds stay valid throughout the reading. The results remain in s, in errmes and in the shared
// variables.
void kxopcf(std::string_view caller, run_option_settings& s, std::string_view prognv, std::string& errmes) {
    vt_callinfo::scope ci("KXOPCF");
    option_reader(s, caller, prognv, errmes).run();
}
