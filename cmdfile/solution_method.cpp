// The solution phase of the run settings and the per-pass Newton decision.
#include "cmdfile/solution_method.hpp"

#include <algorithm>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "cmdfile/newtl.hpp"
#include "cmdfile/newton_steps.hpp"
#include "files/prompted_input.hpp"
#include "manualrefs/vtmanref.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtrcon.hpp"

namespace {

constexpr std::string_view routine = "KXONDF";

using vt_output::say;

void stop(std::string& errmes, std::string_view text, std::int32_t cls = termination::user_err_id) {
    errmes = std::string(text);
    termination::error_stop(routine, errmes, cls);
}

std::string num(std::int32_t v) { return m_str::str_from_int(v).chars(); }
std::string real(float v) { return std::string(vt::trim(m_str::str_from_re(v).chars())); }
std::string lower_word(std::string_view w) { return vt::lower_ascii(vt::trim(w)); }

// The value of the one statement beginning with keywd: kind "c", "i" or "r".
struct value_of {
    bool found = false;
    std::string c;
    std::int32_t i = -1;
    float r = -1.0f;
};
value_of statement_value(std::string_view keywd, std::string_view kind, std::int32_t wrdno, std::string& errmes) {
    value_of v;
    cmpsc(keywd, kind, wrdno, v.found, v.c, v.i, v.r, errmes);
    return v;
}

// First character of statement k in the store, and its last.
std::int32_t statement_start(std::int32_t k) { return vtcm::cmst(k) < 0 ? -vtcm::cmst(k) : vtcm::cmst(k); }

// Shows statement k (when there is one) with the mark at store position pos.
void show_at(std::int32_t k, std::int32_t pos, std::string& errmes) {
    if (k > 0) cmsep("sm", k, pos, errmes);
}
void show_end(std::int32_t k, std::string& errmes) {
    if (k > 0) cmsep("sm", k, vtcm::cmen(k), errmes);
}

// ---- automatic accuracy and the range tests --------------------------------------------------

void automatic_accuracy(kxondf_args& a, std::string& errmes) {
    // 1.
    if (a.automaticaccuracysetcommandline) {
        say("[Doing automatic accuracy (command line)]");
        kxrcw1::autacc = true;
    } else {
        cmpyn("automatic accuracy", kxrcw1::autacc, "Automatic accuracy testing will be done",
              "Automatic accuracy testing will not be done", errmes);
    }
    if (!kxrcw1::autacc) return;
    // 2. Figures.
    std::int32_t maxfig = 6;
    vtbnf1("machf", maxfig, errmes);
    value_of v;
    if (a.autaccfiguressetcommandline) {
        v.found = true;
        v.i = a.autaccfigurescommandline;
        say("[Automatic accuracy figures set to " + num(v.i) + " (command line).]");
    } else {
        v = statement_value("accuracy figures =", "i", 4, errmes);
    }
    if (v.found) {
        a.accfig = v.i;
        if (a.accfig < 1 || a.accfig > maxfig) {
            say("\\\\n %% Accuracy figures must be between 1 and " + num(maxfig));
            stop(errmes, "E-Unexpected Accuracy figures");
            return;
        }
        say("(Accuracy figures set at " + num(a.accfig) + ".)");
    } else {
        say("(Using default accuracy figures value of " + num(a.accfig) + ".)");
    }
    // 3. Percent.
    if (a.autaccpercentsetcommandline) {
        v = value_of{true, "", -1, a.autaccpercentcommandline};
        say("[Automatic accuracy percent set to " + real(v.r) + " (command line).]");
    } else {
        v = statement_value("accuracy percent =", "r", 4, errmes);
    }
    if (v.found) {
        a.accpc = v.r;
        if (!(a.accpc >= 0.0f && a.accpc <= 100.0f)) {
            say("\\\\n %% Accuracy percent must be positive and not more than 100.");
            stop(errmes, "E-Unexpected Accuracy percent");
            return;
        }
        say("(Accuracy percent set at " + real(a.accpc) + ".)");
    } else {
        say("(Using default accuracy percent value of " + real(a.accpc) + ".)");
    }
    // 4. Criterion.
    if (a.autacccriterionsetcommandline) {
        v = value_of{true, vt::pad(a.autacccriterioncommandline.substr(0, 10), 10), -1, -1.0f};
        say("[Automatic accuracy criterion set to " + std::string(vt::trim_right(v.c)) + " (command line).]");
    } else {
        v = statement_value("accuracy criterion =", "c", 4, errmes);
    }
    if (v.found) {
        const std::string w = lower_word(v.c);
        if (w == "data") {
            a.acctst = range_test_modes::accuracy_criterion::data;
            say("(Accuracy criterion is DATA.)");
        } else if (w == "solution") {
            a.acctst = range_test_modes::accuracy_criterion::solution;
            say("(Accuracy criterion is the SOLUTION.)");
        } else if (w == "both") {
            a.acctst = range_test_modes::accuracy_criterion::both;
            say("(Accuracy criterion is both DATA and the SOLUTION.)");
        } else {
            say(" %% Unexpected accuracy criterion - expect data', 'solution' or 'both.");
            stop(errmes, "E-Unexpected accuracy criterion");
            return;
        }
    } else {
        say("(Using default accuracy criterion DATA.)");
    }
    // 5. Minimum subinterval length.
    v = statement_value("minimum subinterval length =", "r", 5, errmes);
    if (v.found) {
        a.minsil = v.r;
        if (!(a.minsil >= 0.0f)) {
            say("\\\\n %% Minimum subinterval length must be positive.");
            stop(errmes, "E-Unexpected Min subinterval length");
            return;
        }
        say("(Minimum subinterval length set at " + real(a.minsil) + ".)");
    } else {
        say("(Using default minimum subinterval length of " + real(a.minsil) + ".)");
    }
    // 6. When the minimum length fails.
    v = statement_value("minimum subinterval fails =", "c", 5, errmes);
    if (!v.found) {
        a.minsfl = range_test_modes::minimum_fails::stop;
        say("(Will STOP - the default - if minimum subinterval length fails.)");
        return;
    }
    const std::string w = lower_word(v.c);
    if (w == "stop") {
        a.minsfl = range_test_modes::minimum_fails::stop;
        say("(Will STOP if minimum subinterval length fails.)");
    } else if (w == "continue") {
        a.minsfl = range_test_modes::minimum_fails::go_on;
        say("(Will CONTINUE if minimum subinterval length fails.)");
    } else {
        say(" %% Unexpected \"minimum subinterval fails =\" value - expect 'stop' or 'continue.");
        stop(errmes, "E-Unexpected min subint fails value");
    }
}

void range_test_updated(std::string& errmes) {
    // 7 and 8.
    if (!kxrcw1::autacc) kxrcw2::udrtst = range_test_modes::updated_values::warn;
    const value_of v = statement_value("range test updated values =", "c", 6, errmes);
    if (!v.found) {
        say(kxrcw1::autacc ? "(Will range test both updated and extrapolated values.)"
                           : "(Range test of updated or extrapolated values will produce warnings.)");
        return;
    }
    struct choice {
        std::string_view word;
        range_test_modes::updated_values code;
        std::string_view echo;
    };
    static constexpr choice choices[] = {
        {"updated", range_test_modes::updated_values::updated, "(Will only range test updated values.)"},
        {"extrapolated", range_test_modes::updated_values::extrapolated,
         "(Will only range test extrapolated updated values.)"},
        {"both", range_test_modes::updated_values::both,
         "(Will range test both updated and extrapolated values.)"},
        {"no", range_test_modes::updated_values::none,
         "(Will range test neither updated nor extrapolated values.)"},
        {"warn", range_test_modes::updated_values::warn,
         "(Range test of updated or extrapolated values willproduce warnings.)"},
    };
    const std::string w = lower_word(v.c);
    for (const choice& c : choices) {
        if (w != c.word) continue;
        kxrcw2::udrtst = c.code;
        say(c.echo);
        return;
    }
    say(" %% Unexpected \"range test updated values =\" value.\\\\n    Expect 'updated', 'extrapolated', 'both', "
        "'no' or 'warn'.");
    stop(errmes, "E-Unexpected range test upd values");
}

void range_test_initial(std::string& errmes) {
    // 9 and 10.
    if (!kxrcw1::autacc) kxrcw2::inrtst = range_test_modes::initial_values::warn;
    const value_of v = statement_value("range test initial values =", "c", 6, errmes);
    if (!v.found) {
        say(kxrcw1::autacc ? "(Will range test initial values.)" : "(Range test of initial values will produce warnings.)");
        return;
    }
    const std::string w = lower_word(v.c);
    if (w == "yes") {
        kxrcw2::inrtst = range_test_modes::initial_values::test;
        say("(Will range test initial values.)");
    } else if (w == "no") {
        kxrcw2::inrtst = range_test_modes::initial_values::none;
        say("(Will not range test initial values.)");
    } else if (w == "warn") {
        kxrcw2::inrtst = range_test_modes::initial_values::warn;
        say("(Range test of initial values will produce warnings.)");
    } else {
        say(" %% Unexpected \"range test initial values =\" value.\\\\n    Expect 'yes' or 'no' or 'warn.");
        stop(errmes, "E-Unexpected range test initial values");
    }
}

// ---- Newton statements -----------------------------------------------------------------------

void wrong_method(std::string_view statement, std::string_view text, std::string& errmes) {
    say("\\\\n %% For " + std::string(statement));
    say("     method must be newton.");
    stop(errmes, text);
}

void newton_statements(std::string& errmes) {
    // 1.
    value_of v = statement_value("newton shock =", "c", 4, errmes);
    if (v.found) {
        if (!newtl::nwmeth) {
            wrong_method("Command file statement \"newton shock =...\"", "E - wrong method for newton shock command",
                         errmes);
            return;
        }
        const char first = v.c.empty() ? ' ' : v.c[0];
        if (first == 'y' || first == 'Y') newtc::set_euler_shocks(newton_shocks::corrected);
        else if (first == 'n' || first == 'N') newtc::set_euler_shocks(newton_shocks::usual);
        else {
            say("\\\\n %% Expect yes or no after \"newton shock =\" ");
            stop(errmes, "E-Newton shock not = yes/no");
            return;
        }
        say(newtc::euler_shocks == newton_shocks::corrected
                ? "   (Newton correction added to shocks for each euler step.)"
                : "   (Usual shocks for each euler step.)");
    }
    // 2.
    v = statement_value("newton steps-per-euler =", "i", 4, errmes);
    if (v.found) {
        if (!newtl::nwmeth) {
            wrong_method("Command file statement \"newton steps-per-euler =...\"",
                         "E - wrong method for newton step-per-euler command", errmes);
            return;
        }
        newti::nwtcad = v.i;
        if (newti::nwtcad < 0) {
            say("\\\\n %% Newton steps-per-euler must > or = 0.");
            stop(errmes, "E-Unexpected Newton steps-per-euler");
            return;
        }
        say("   (Newton steps-per-euler set at " + num(newti::nwtcad) + ".)");
    } else if (newtl::nwmeth) {
        say("   (Using default Newton steps-per-euler of " + num(newti::nwtcad) + ".)");
    }
    // 3.
    v = statement_value("newton extra-steps-at-end =", "i", 4, errmes);
    if (v.found) {
        if (!newtl::nwmeth) {
            wrong_method("CMF statement \"newton extra-steps-at-end =...\"",
                         "E - wrong method for \"newton extra-steps-at-end\" command", errmes);
            return;
        }
        newti::nwtext = v.i;
        if (static_cast<std::int64_t>(newti::nwtext) + newti::nwtcad < 0) {
            say("\\\\n %% Newton steps after final step must be > or = 0.");
            stop(errmes, "E-Unexpected Newton extra-steps-at-end");
            return;
        }
        say("   (Newton extra-steps-at-end set at " + num(newti::nwtext) + ".)");
    } else if (newtl::nwmeth) {
        say("   (Using default Newton extra-steps-at-end of " + num(newti::nwtext) + ".)");
    }
    // 4.
    if (newtl::nwmeth && (newtl::nwtopt || newtl::nwtyes)) {
        say("\\\\n %% NWT = yes ; or NWT option can not be used with \"method = newton\" statement.");
        stop(errmes, "E-NWT not needed with method=newton");
    }
}

// ---- step numbers ----------------------------------------------------------------------------

// The "steps =" statement; its number (0 when there is none) goes to ksteps.
void steps_statement(kxondf_args& a, std::int32_t& ksteps, std::string& errmes) {
    cmgnck("steps =", ksteps, errmes);
    if (ksteps == 0) {
        if (kxrcw1::autacc) {
            a.nmstsl = 3;
            a.mstsl(1) = 2;
            a.mstsl(2) = 4;
            a.mstsl(3) = 6;
            return;
        }
        say("\\\\n %% Number of steps has not been specified.\\\\n (Put a statement of the form\\\\n  \"steps = ... "
            ";\"\\\\n in your Command file.)");
        stop(errmes, "E-Number of steps not specified");
        return;
    }
    const std::int32_t start = statement_start(ksteps);
    a.nmstsl = 0;
    std::int32_t pos = 1, skip = 2;
    for (;;) {
        std::string word;
        std::int32_t nextp = 0;
        cmgnwc(word, ksteps, pos, nextp, skip, errmes);
        pos = nextp;
        skip = 0;
        if (word == ";") break;
        const std::int32_t lastch = start + nextp - 2;
        if (a.nmstsl + 1 > a.dmstsl) {
            show_at(ksteps, lastch, errmes);
            say(" %% At most " + num(a.dmstsl) + " separate solutions are allowed.");
            stop(errmes, "E-Too many solutions requested");
            return;
        }
        ++a.nmstsl;
        bool isint = false;
        std::int32_t v = -1;
        vtctip(word, isint, v, errmes);
        if (!isint) {
            show_at(ksteps, start + 1, errmes);
            say(" %% Number of steps must be integer and at least 1.");
            stop(errmes, "E-Integer steps >= 1 expected");
            return;
        }
        if (v < 1) {
            show_at(ksteps, lastch, errmes);
            say(" %% Number of steps must be at least 1.");
            stop(errmes, "E-number of steps at least 1");
            return;
        }
        a.mstsl(a.nmstsl) = v;
    }
    if (a.nmstsl == 0) {
        show_end(ksteps, errmes);
        say(" %% No step numbers present.");
        stop(errmes, "E-No step numbers");
    }
}

void steps_command_line(kxondf_args& a, std::string& errmes) {
    if (!a.stepssetcommandline) return;
    constexpr std::int32_t most = 20;
    vt::array1<std::int32_t> work(most, 0);
    std::int32_t n = 0;
    bool ok = false;
    vtpli(vt::trim_right(a.stepscommandline), most, n, work, ok, errmes);
    if (!ok || n > 3 || n < 1) {
        stop(errmes, "E-Expect up to 3 integers after \"-steps=\" on command line");
        return;
    }
    // A number below 1 is refused here, so that no later check can send the run back to a
    // command-line value it would meet again.
    for (std::int32_t i = 1; i <= n; ++i) {
        if (work(i) < 1) {
            say(" %% Numbers of steps after \"-steps=\" must be at least 1.");
            stop(errmes, "E-Expect up to 3 integers after \"-steps=\" on command line");
            return;
        }
    }
    a.nmstsl = n;
    for (std::int32_t i = 1; i <= n; ++i) a.mstsl(i) = work(i);
    say(" [Steps set as " + std::string(vt::trim_right(a.stepscommandline)) + " (from command line).]");
}

void msc_command_line(kxondf_args& a, std::string& errmes) {
    if (!a.multistepcalcssetcommandline) return;
    const std::string value = vt::pad(a.multistepcalcscommandline.substr(0, 6), 6);
    const std::string_view v = vt::trim_right(value);
    const auto refuse = [&] { stop(errmes, "E-Unexpected value after \"msc=\" on command line:" + value); };
    // A calculation without a step number given is refused as well.
    const auto has = [&](std::int32_t k) { return k <= a.nmstsl; };
    if (v.empty()) {
        stop(errmes, "E-No values after -msc= on command line");
        return;
    }
    if (v.size() == 1) {
        const std::int32_t k = v[0] - '0';
        if (k < 1 || k > 3 || !has(k)) return refuse();
        a.nmstsl = 1;
        a.mstsl(1) = a.mstsl(k);
        say(" [Doing a single " + num(a.mstsl(1)) + "-step solution (from command line).]");
        return;
    }
    if (v.size() == 2 && a.nmstsl > 1) {
        if (v == "12") {
        } else if (v == "13" && has(3)) {
            a.mstsl(2) = a.mstsl(3);
        } else if (v == "23" && has(3)) {
            a.mstsl(1) = a.mstsl(2);
            a.mstsl(2) = a.mstsl(3);
        } else {
            return refuse();
        }
        a.nmstsl = 2;
        say(" [Doing " + num(a.mstsl(1)) + " and " + num(a.mstsl(2)) + "-step solutions (from command line).]");
        return;
    }
    refuse();
}

bool even(std::int32_t n) { return n % 2 == 0; }

void check_steps(const kxondf_args& a, std::int32_t ksteps, std::string& errmes) {
    if (newtl::nwmeth) {
        if (a.nmstsl == 1) return;
        show_end(ksteps, errmes);
        say(" %% For Newton's method, only one number  after steps is allowed, not " + num(a.nmstsl) + ".");
        stop(errmes, "E-Newton's method and nmstsl > 1");
        return;
    }
    if (a.nmstsl <= 1) return;
    for (std::int32_t i = 1; i < a.nmstsl; ++i) {
        if (a.mstsl(i) < a.mstsl(i + 1)) continue;
        show_end(ksteps, errmes);
        say(" %% Numbers of steps must be in increasing order.");
        stop(errmes, "E-Step numbers not in increasing order");
        return;
    }
    if (!traits(a.method).leapfrog) return;
    for (std::int32_t i = 2; i <= a.nmstsl; ++i) {
        if (even(a.mstsl(i)) == even(a.mstsl(1))) continue;
        show_end(ksteps, errmes);
        say(" %% For this method, all step numbers must be even or all must be odd.");
        stop(errmes, "E-Step numbers inconsistent");
        return;
    }
}

void echo_calculations(const kxondf_args& a, std::string& errmes) {
    const std::string m(method_text(a.method));
    if (a.extrap && a.nmstsl == 3) {
        std::string first(10, ' ');
        std::int32_t len = 0;
        vtpitc(a.mstsl(1), first, len, errmes);
        vt_output::vt_to_out_2(
            vt_output::out_mode::terminal, 0,
            " (Extrapolating from " + first.substr(0, static_cast<std::size_t>(len)) + ", ",
            num(a.mstsl(2)) + " and " + num(a.mstsl(3)) + "-step solutions.)");
    } else if (a.extrap && a.nmstsl == 2) {
        say(" (Extrapolating from " + num(a.mstsl(1)) + " and " + num(a.mstsl(2)) + "-step solutions.)");
    } else {
        say(" (Doing a single " + num(a.mstsl(1)) + "-step " + m + " solution.)");
        if (newtl::nwmeth) {
            say(" (Each euler step followed by " + num(newti::nwtcad) + " newton corrections,");
            say("  with " + num(newti::nwtext) + " extra newton corrections after the last step.)");
        }
    }
}

void subintervals(kxondf_args& a, std::string& errmes) {
    value_of v;
    if (a.numsubintsetcommandline) {
        v.found = true;
        v.i = a.numsubintcommandline;
        say("[Using " + num(v.i) + " subintervals (command line)]");
    } else {
        v = statement_value("subintervals =", "i", 3, errmes);
    }
    if (!v.found) {
        if (kxrcw1::autacc) {
            a.nsint = 2;
            say("(Setting 2 subintervals initially, by default.)");
        }
        return;
    }
    if (v.i <= 0) {
        say("\\\\n %% Error in \"subintervals =\" statement in Command file:\\\\n  Number of subintervals must be at least 1.");
        stop(errmes, "E-Subinterval number problem");
        return;
    }
    a.nsint = v.i;
    if (a.nmstsl > 1 || traits(a.method).single_step) {
        say("\\\\n (Number of subintervals is " + num(a.nsint) + ".)");
    } else if (a.nsint > 1) {
        say("\\\\n %% You have specified " + num(a.nsint) + " subintervals but are only\\\\n    doing a single multi-step "
            "calculation.\\\\n  You must extrapolate from 2 or 3 multi-step \\\\n   calculations when you specify more "
            "than one subinterval.");
        stop(errmes, "E-Subinterval/steps problem");
    }
}

// Only values no earlier test saw can fail here; a failure in recovery mode asks again.
bool recheck_steps(const kxondf_args& a, std::string& errmes) {
    const bool parity = traits(a.method).leapfrog;
    const auto fail = [&](std::string_view line) {
        say(line);
        errmes = "E-Step numbers not acceptable";
        termination::error_stop(routine, errmes, termination::inp_non_recov_err_id);
        say("  Please enter the information again.");
        return false;
    };
    for (std::int32_t i = 1; i <= a.nmstsl; ++i) {
        if (a.mstsl(i) < 1) return fail(" Each answer must be at least one.");
        if (parity && even(a.mstsl(i)) != even(a.mstsl(1))) return fail(" For this method, all must be even or all must be odd.");
    }
    for (std::int32_t i = 1; i < a.nmstsl; ++i)
        if (a.mstsl(i) >= a.mstsl(i + 1)) return fail("\\\\n Numbers of steps must be in increasing order.");
    return true;
}

}  // namespace

void kxondf_solution_phase(kxondf_args& a, std::string& errmes) {
    if (a.mstsl.size() < std::max(a.dmstsl, 3)) a.mstsl.resize(std::max(a.dmstsl, 3));
    if (a.pgdsim) {
        // 2.
        cmpyn("scale equations", a.scaleq, "The equations will be scaled before solving",
              "The equations will not be scaled before solving", errmes);
        // 3 and 4.
        automatic_accuracy(a, errmes);
        range_test_updated(errmes);
        // 5 and 6: the method letter.
        char letter = 'g';
        if (a.solutionmethodsetcommandline) {
            const std::string_view v = vt::trim_right(a.solutionmethodcommandline);
            letter = a.solutionmethodcommandline.empty() ? ' ' : a.solutionmethodcommandline[0];
            say("[Method is \"" + std::string(v) + "\" (command line)]");
        } else {
            bool found = false;
            cmpsoc("method =", 3, "jemgpn", found, letter, errmes);
            if (!found) letter = 'g';
        }
        // Johansen's method (letter j, or a letter of no method) has no steps to settle.
        bool multi_step = true;
        switch (letter) {
        case 'g': case ' ': a.method = solution_method::gragg; break;
        case 'e': a.method = solution_method::euler; break;
        case 'm': a.method = solution_method::midpoint; break;
        case 'p': a.method = solution_method::path; break;
        case 'n':
            a.method = solution_method::euler;
            a.usenwt = true;
            newtl::nwmeth = true;
            newtl::nwtask = false;
            break;
        default: multi_step = false; break;
        }
        if (multi_step) {
            // 8.
            for (;;) {
                std::int32_t ksteps = 0;
                const bool path = traits(a.method).single_step;
                if (path) {
                    a.nmstsl = 1;
                    a.mstsl(1) = 1;
                } else {
                    newton_statements(errmes);
                    steps_statement(a, ksteps, errmes);
                }
                steps_command_line(a, errmes);
                msc_command_line(a, errmes);
                if (!path) {
                    if (kxrcw1::autacc && a.nmstsl != 3) {
                        show_end(ksteps, errmes);
                        say(" %% Three different step numbers are required if \\\\n  you specify step numbers and "
                            "automatic accuracy.");
                        stop(errmes, "E-Unexpected number of steps specified");
                        return;
                    }
                    std::int32_t second = 0;
                    cmgnck("steps =", second, errmes);
                    if (second != 0) {
                        say("\\\\n %% Only one \"steps = ... ;\" statement is allowed in a Command file.");
                        stop(errmes, "E-Two 'STEPS =' statements");
                        return;
                    }
                }
                a.extrap = a.nmstsl != 1;
                say(newtl::nwmeth ? "\\\\n (Method is newton."
                                  : "\\\\n (Method is " + std::string(method_text(a.method)) + ".)");
                check_steps(a, ksteps, errmes);
                echo_calculations(a, errmes);
                subintervals(a, errmes);
                if (!a.extrap || recheck_steps(a, errmes)) break;
            }
        } else {
            // 9. Johansen's method.
            a.nmstsl = 1;
            a.mstsl(1) = 1;
            a.method = solution_method::euler;
            say("\\\\n (Using Johansen's method.)");
            if (kxrcw1::autacc) {
                say(" %% Automatic accuracy cannot be used with Johansen's method");
                stop(errmes, "E-Johansen and auto accuracy inconsistent");
                return;
            }
        }
    }
    // 10.
    range_test_initial(errmes);
}

void kxnewt(bool isextp, bool doeq, bool& dostep, bool usenwt, newton_shocks& newtan, std::int32_t& newtca,
            std::int32_t kstepa, std::int32_t& npassa, solution_method method, std::int32_t kmstsl,
            std::int32_t nmstsl, std::int32_t, std::int32_t, bool prelim, bool pgdsim, std::string& errmes) {
    constexpr std::string_view name = "KXNEWT";
    vt_callinfo::scope ci(name);
    dostep = true;
    newtan = newton_shocks::unset;
    if (pgdsim && usenwt && method != solution_method::euler) {
        say("\\\\n For Newton solution, you must select Newton's  method or Euler's method.");
        vtmanref::manreftt("vtd3.7.5", "[See section 7.5 of VTD-3.]", errmes);
        errmes = "E - Newton solution needs Euler method";
        termination::error_stop(name, errmes, termination::user_err_id);
        return;
    }
    if (!pgdsim || !usenwt || prelim) {
        newtca = 0;
        newtan = newton_shocks::usual;
        return;
    }
    if (isextp || kmstsl > nmstsl || !doeq) {
        dostep = false;
        newtca = 0;
        newtan = newton_shocks::correction_only;
        return;
    }
    if (newtl::nwtask) {
        say("\\\\n Do you want to\\\\n    give the usual shocks                        [u] or");
        say("    add a Newton correction to the usual shocks  [c], or");
        char answer = ' ';
        ansck(answer, "uc", errmes);
        newtan = newton_shocks_of(answer);
        say("\\\\n How many (if any) subsequent Newton corrections do you want?");
        vtinnt(newtca, errmes);
        newtca = std::max(newtca, 0);
        npassa += newtca;
        return;
    }
    newtan = newtc::euler_shocks;
    newtca = kstepa == npassa ? newti::nwtcad + newti::nwtext : newti::nwtcad;
    npassa += newtca;
}
