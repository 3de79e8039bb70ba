// A model-like program without a simulation for the file-settings tests: starts, reads the command
// file and the general run options, opens the auxiliary table file named by VT_TEST_AXT, takes
// the file settings and ends. A display file is set up when VT_TEST_DISPLAYS is set.
#include <cstdlib>
#include <string>
#include <vector>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cmf_params.hpp"
#include "cmdfile/file_settings.hpp"
#include "cmdfile/input_choice.hpp"
#include "cmdfile/run_options.hpp"
#include "files/command_line.hpp"
#include "files/kxdebg.hpp"
#include "files/open_files.hpp"
#include "files/startup.hpp"
#include "files/unit_pool.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/record_io.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "tests/cmdfile/driver_common.hpp"
#include "tests/support/driver_start.hpp"

int main(int argc, char** argv) {
    const std::string prognv = vt_test::start_driver(argc, argv, "<file_settings_driver  17-DEC-2026  (a KELDO-generated program)>");
    std::string errmes;
    vt_test::read_command_file_and_options(prognv, errmes);
    if (const char* axt = std::getenv("VT_TEST_AXT")) {
        vtuni2("new", kxun1::axtun, "AXTUN ", errmes);
        bool ok = false;
        opflpn(kxun1::axtun, axt, "old", "header", ok, errmes);
        if (!ok) termination::error_stop("KXPROG", "E-No AXT file", termination::user_err_id);
        kxlg1::axtop = true;
    }
    kxondf_args a;
    a.prognv = prognv;
    a.pgdods = std::getenv("VT_TEST_DISPLAYS") != nullptr;
    a.dsppw = 80;
    // A simulating model with equations (VT_TEST_SIM), with subtotals (VT_TEST_SUBTOTALS=n).
    if (std::getenv("VT_TEST_SIM") != nullptr) a.pgdsim = a.pgdoeq = a.pgdms = true;
    if (const char* n = std::getenv("VT_TEST_SUBTOTALS")) a.nsubto = std::atoi(n);
    // A servant of calculation 2 with the short names of its work directory (VT_TEST_SERVANT).
    if (std::getenv("VT_TEST_SERVANT") != nullptr) {
        mslave::isslave = true;
        mslave::thisslavekmstsl = 2;
        mslave::thisslaveoutputfile = "servant-output";
        mslave::thisslaveslcinfofile = "servant-slc.ms0";
        mslave::thisslavepwkfile = "servant-pwk";
        mslave::thisslaveiwkfile = "servant-iwk";
        mslave::thisslavepnsfile = "servant-pns";
        mslave::thisslaveensfile = "servant-ens";
        mslave::thisslavesbtfile = "servant-sbt";
        mslave::thisslavefinishedfile = "servant-finished.ms0";
        mslave::thisslave_masterstopfile = "master-stop";
    }
    if (std::getenv("VT_TEST_DOUBLEC") != nullptr) kxbas1::usedoublec = true;
    // Tagged sequential ("4b") Solution and Equations files (VT_TEST_TAGGED), as debug switch 184
    // gives them in a model program.
    if (std::getenv("VT_TEST_TAGGED") != nullptr)
        vtbas1_variables::programslfilewritetype = vtbas1_variables::programeqfilewritetype = "4b";
    kxondf(a, errmes);
    if (kxlg1::dwkop) {
        vtio::UnitInfo info;
        vtio::inquire_unit(kxun1::dwkun, info);
        vt_output::vt_to_out_n('t', 0, "DWKRECL ", std::to_string(info.recl));
    }
    vt_output::vt_to_out_2('t', 0, "WRCVL ", std::string(a.wrcvl ? "yes" : "no"));
    if (a.pgdsim) {
        std::string steps;
        for (std::int32_t k = 1; k <= a.nmstsl; ++k) steps += " " + std::to_string(a.mstsl(k));
        vt_output::vt_to_out_n('t', 0, "SETTINGS ", std::string(method_text(a.method)), steps, " nsint ",
                               std::to_string(a.nsint), " model ", a.model, " vers ", std::to_string(a.vers));
    }
    // As a run that goes well: the new files (the display file) take their names at its end.
    termination::vtstop(" ");
}
