// Solution and file settings of a run (kxondf): the units of the run's files, the coefficient-value
// (CVL) file and its identification headers, the display, RDT, assert-failure and DumpCUV files,
// and the history lines of new files (kxwhs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdfile/range_test_modes.hpp"
#include "cmdfile/solution_modes.hpp"
#include "runtime/vt_array1.hpp"

// The AAL file of automatic accuracy: its name, and whether the run writes it.
namespace kxaal1 {
extern std::string aalfil;
inline void reset() { aalfil.clear(); }
}  // namespace kxaal1
namespace kxaal2 {
extern bool doaal;
inline void reset() { doaal = false; }
}  // namespace kxaal2

// The argument list of kxondf. "in" members are only read; the others are results that keep their
// value on entry when the step that sets them does not run.
struct kxondf_args {
    bool pgdoeq = false;  // in, out: the model has equations to solve
    bool pgdods = false;  // in: the model has displays
    bool pgdsim = false;  // in: the run simulates
    bool pgdms = false;   // in: the program can do multi-step simulations
    bool svef = false;    // in, out
    bool usenwt = false;  // in, out
    std::string prognv;   // in: identity line of the program (70 characters)
    std::int32_t dsppw = 132;  // in: display page width
    std::int32_t mmrdr = 0;
    std::int32_t leqsf = 1, ldspf = 1, lbcvf = 1, lslnf = 1;
    solution_method method = solution_method::euler;
    std::int32_t dmstsl = 3;
    std::int32_t nmstsl = 1;
    vt::array1<std::int32_t> mstsl = vt::array1<std::int32_t>(3, 0);
    bool extrap = false;
    bool usoebc = false;
    std::int32_t nsint = 1;
    std::string model;
    std::int32_t vers = 1;
    std::string modid;
    std::int32_t mmi = 0, mmr = 0, mmc = 0;
    // Command-line overrides of the solution settings.
    bool numsubintsetcommandline = false;
    std::int32_t numsubintcommandline = 0;
    bool solutionmethodsetcommandline = false;
    std::string solutionmethodcommandline;
    bool automaticaccuracysetcommandline = false;
    bool autaccpercentsetcommandline = false;
    float autaccpercentcommandline = 0.0f;
    bool autaccfiguressetcommandline = false;
    std::int32_t autaccfigurescommandline = 0;
    bool autacccriterionsetcommandline = false;
    std::string autacccriterioncommandline;
    bool stepssetcommandline = false;
    std::string stepscommandline;
    bool multistepcalcssetcommandline = false;
    std::string multistepcalcscommandline;
    bool udcsetcommandline = false;
    // Automatic accuracy and range tests (autacc, udrtst, inrtst live in kxrcw1 and kxrcw2).
    std::int32_t accfig = 4;
    float accpc = 80.0f;
    range_test_modes::accuracy_criterion acctst = range_test_modes::accuracy_criterion::data;
    float minsil = 1.0e-6f;
    range_test_modes::minimum_fails minsfl = range_test_modes::minimum_fails::stop;
    bool scaleq = false;
    bool ndewk = false;
    std::int32_t rdtun = 0;
    bool rdtop = false;
    bool wrsvi = false;
    std::int32_t nsubto = 0;
    std::string slcfil;
    bool wrcvl = false;
    std::string cvlfil;
    bool doslc = false;
    bool wrudc = false;
    std::int32_t udcun = 0;
    std::string udcfil;
    bool wravc = false;
    std::int32_t avcun = 0;
    std::string avcfil;
    bool pgdocp = false;
    std::int32_t cstsun = 0;
    bool cstsop = false;
};

// Settles how the run solves the model and which files it reads and writes; opens those files.
// Every inconsistency stops the run (routine "KXONDF").
void kxondf(kxondf_args& a, std::string& errmes);

// How a statement is read: taken by the settings (marked as found; a repeated statement or one
// without its value stops the run), or read ahead of them by another part of the run, which leaves
// it to them (the first such statement; one without its value gives none).
enum class statement_read { take, look_ahead };

// The Solution file's name that "solution file = <name> ;" gives, as the settings take it: the
// quotes off, "<cmf>" replaced by the Command file's root (`cmrtok` and `cmroot` as kxcmrt gives
// them) and ".sl4" (any case) off. `found` is false, and the name empty, when there is none.
std::string solution_file_name(statement_read how, bool cmrtok, std::string_view cmroot, bool& found,
                               std::string& errmes);

// The name of the assert-failure file beside the RDT file rdtname: a trailing ".rdt" (any case)
// gives way to "-assert-arith-fail" (with "-ms2" or "-ms3" in a servant run for calculation
// kmstsl 2 or 3; any other number stops) and ".har"; a long base is cut so the name fits 512
// characters with its ending whole.
std::string assert_fail_name(std::string_view rdtname, bool servant, std::int32_t kmstsl, std::string& errmes);

// The kinds of new file that carry history lines: an updated data file (header-array or text),
// the Equations file, the SLC file and the Solution file.
enum class history_file { updated_data, updated_text, equations, slc, solution };

// History lines of a new file (at most 20 of 60 characters): the history header "XXHS", or for
// an updated text file comment lines on the formatted unit. mstsl(1..nmstsl) are the step counts.
void kxwhs(std::int32_t lunit, history_file ftype, std::string_view prognv, std::int32_t dmstsl,
           std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl, solution_method method,
           std::string& errmes);
// The history lines themselves (each exactly 60 characters), as kxwhs writes them.
void kxwhs_lines(history_file ftype, std::string_view prognv, std::int32_t nmstsl,
                 const vt::array1<std::int32_t>& mstsl, solution_method method, std::string_view tmdate,
                 vt::array1<std::string>& hist, std::string& errmes);
