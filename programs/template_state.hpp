// What the files of the main-program template share: the run's own settings (run_state), the run
// position the template moves, and the steps of the run that one file calls in another. For the
// template's files only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "cmdfile/command_options.hpp"
#include "cmdfile/file_settings.hpp"
#include "cmdfile/input_choice.hpp"
#include "cmdfile/run_options.hpp"
#include "files/kxdebg.hpp"
#include "memory/run_position.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "programs/model_program.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "simulation/road.hpp"

namespace model_program::frame {

namespace vb = vtbas1_variables;
namespace kd = kdkxcom1;

constexpr std::string_view routine = "KXPROG";
constexpr std::string_view program_label = "KX_PROGRAM";
constexpr std::string_view pass_label = "read_formula_write";
constexpr std::int32_t max_other_words = 15;
constexpr std::int32_t aux_version = 62;
constexpr std::int32_t mmdebg = 400;

inline bool debg(std::int32_t n) {
    return kxdebg::debg(n) != 0;
}

using vt_output::say;

[[noreturn]] inline void stop(std::string errmes, std::int32_t cls) {
    stop_program(std::move(errmes), cls);
}

inline std::int32_t at_least1(std::int32_t n) {
    return std::max(n, 1);
}

// The main program's own settings: the run options it chose, the counts of the command file's
// extra statements, the counters of the loops and the local switches of the passes.
struct run_state {
    const program_identity* id = nullptr;
    std::string prognv;  // 70 characters
    command_line_overrides cl;
    kxcop_settings cop;
    run_option_settings opt;
    extra_statement_counts nex;
    axs_contents axs;
    bool isrpt = false;
    std::int32_t rptun = 0;
    std::string informative_prognv;
    std::string datext;
    std::int32_t numucs = 0;
    bool exsuse = false;
    bool pgdocpsim = false;
    bool echall = false;         // echo all activity
    bool doud = false;           // updated data are written
    bool eqs = false;            // the model has equations (its tables are sized for them)
    bool sim = false;            // the model has equations and the run simulates
    bool run_simulates = false;  // the run options leave the simulation on (not -nosim)
    bool model_pgdsim = false;   // the program can simulate (as the statement file says)
    bool run_doud = false;       // the run options leave the updated data on (not "nud = yes")
    std::string runkind;
    float cpu_start = 0.0f;
    std::int32_t start_year = 0, start_day = 0, start_seconds = 0;
    // Solution and file settings.
    kxondf_args files;
    bool doclos = false, doshck = false, isfnlv = false;
    std::int32_t nsubto = 0;
    // Where the run is: the run's one position (memory/run_position.hpp), P below.
    bool repmastservelapsed = true;  // a master reports its elapsed times (kxmwsf may clear it)
    std::int32_t calc_year = 0, calc_day = 0, calc_seconds = 0;  // stamp of pass 1 of the calculation
    // Processor time and stamp at the head of the calculation.
    float calc_cpu = 0.0f;
    std::int32_t head_year = 0, head_day = 0, head_seconds = 0;
    bool echo1 = false;
    std::int32_t rangeflag = 0, ovok = 1, contsi = 0;
    // A master: a servant stopped in this subinterval (its coefficients went out of range), which is
    // then done again.
    bool servant_stopped = false;
    // A servant: its job (the subinterval it does and the fractions of the simulation).
    kxrjsl_result job;
    // The read and write units of the data files, what is open on them and which versions of the
    // actual names are read and written are kxrun1's, shared with the data statements.
    bool doig_chosen_for_run = false;
    // The last data action of the extra statements (its kind and number).
    std::string lsactp = "??";
    std::int32_t lsacno = 0;
};

inline run_state R;
// The run's one position, which the template moves and the library and the simulation road read.
inline run_position::position& P = run_position::current;

// model_program.cpp: a point where the run can stop for a signal; the end of the run.
void safe_point();
[[noreturn]] void end_of_run();
// run_setup.cpp: the set-up from the model tables and the Command file; an integer or character
// header of the Auxiliary Table file.
void setup();
std::int32_t read_int_header(std::string_view header);
char read_char_header(std::string_view header);
// pass_work.cpp: the work of one pass.
void pass_work();
// run_loops.cpp: the subinterval, calculation and pass loops and the post-simulation job.
void run_loops();

}  // namespace model_program::frame
