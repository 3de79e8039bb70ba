// The program-wide settings group shared by the run-time support, the file layer and the
// header-array layer. Groups of variables are added here by the code that owns them; every
// variable has its start value here, and reset() restores all of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vtbas1_variables {

inline constexpr int unit_slots = 1024;

// Arithmetic-problem state (start-up sets true and 0).
inline bool arithmeticproblemfatal = true;
inline std::int32_t numberarithmeticproblemsfound = 0;
// Set by the checked integer operations when a result leaves the integer range.
inline bool intarithproblem = false;
// While set, the gather and scatter loops of the text driver recompute every array position from
// its indices and stop on a difference (never cleared by the program).
inline bool checkwithvtarrpos = true;

// Writes the level of every subset chain longer than one statement (no program sets it).
inline bool echokdsmislevel = false;

// Set by the internal-error banner.
inline bool vtinternalerroroccurred = false;

// Program path and current directory found at start-up (values without padding).
inline bool programfullpathnameknown = false;
inline std::string programfullpathname;
inline bool currentdirectoryknown = false;
inline std::string currentdirectory;

// Set once processor time has been read.
inline bool pgknowscputimes = false;

// Processor seconds spent enlarging the LU factor storage during the run.
inline float totalcpuforreallocatesma48 = 0.0f;

// Run-start stamp: year, day of the year, seconds of the day (-1 when the clock failed).
inline std::int32_t runstartyear = -1;
inline std::int32_t runstartdayno = -1;
inline std::int32_t runstartsecondsno = -1;

// Unit pool tables, one entry per slot (index 0..1023 holds slot 1..1024).
inline std::array<bool, unit_slots> unitalloc{};
inline std::array<std::string, unit_slots> undsc{};
inline std::array<std::int32_t, unit_slots> unitwidth{};
inline std::array<std::int32_t, unit_slots> vtunitnumber{};
inline std::array<bool, unit_slots> vtishafile{};
inline std::array<char, unit_slots> istempcopyopen{};

// Run-time message of the last failed open (printed by the status report).
inline std::string iomsgstring;

// Header-array choices (basic options).
inline bool writesparseha = true;
// A data block is written sparse when its share of zero values is strictly above this.
inline float sparsehamaxfraction = 0.4f;
inline char writehav2char = 'n';
inline char writehav3char = 'y';
inline bool echosparseheaderreadswrites = false;
inline bool putcv_write_log_report = false;
// How the Equations file and the Solution and coefficient-value files are written: "ha" or "4b".
inline std::string programeqfilewritetype = "ha";
inline std::string programslfilewritetype = "ha";
// How a new LU file (the Environment file of a decomposition) is written: "ha" or "4b".
inline std::string programenvfilewritetype = "ha";
// Storage choices of the MA48 routines: compressions ("yes", "few", "no") and growth of the
// nonzero storage ("slow", "medium", "fast", "veryfast").
inline std::string compressma48a = "no";
inline std::string increasemmnzratema48 = "veryfast";
// First characters of records read by the sequential header searches.
inline std::string tfilpb = "    ";

// Environment values read at start-up.
inline bool envvaluevtdirknown = false;
inline std::string envvaluevtdirasstring;
inline bool envvaluetempknown = false;
inline std::string envvaluetempasstring;

// Command-line group: what the standard command line found (values without padding).
inline constexpr int max_in_files = 4;
inline constexpr int max_out_files = 3;
inline constexpr int max_other_words = 20;
inline std::string vtcommandline;
inline bool cmfcml = false;
inline std::string cmdfil;
inline bool sticml = false;
inline std::string stifil;
inline bool logcml = false;
inline bool loncml = false;
inline std::string logfil;
inline std::array<std::string, max_in_files> pginfiles{};
inline std::int32_t pgnuminfiles = 0;
inline std::int32_t pgmaxallowedinfiles = 0;
inline std::array<std::string, max_out_files> pgoutfiles{};
inline std::int32_t pgnumoutfiles = 0;
inline std::int32_t pgmaxallowedoutfiles = 0;
inline std::array<std::string, max_other_words> pgotherwordscommandline{};
inline std::array<std::int32_t, max_other_words> lenpgotherwordscmdline{};
inline std::int32_t pgnumotherwordscommandline = 0;
inline std::int32_t pgmaxotherwordscommandline = 0;
inline bool donovtparsecommandline = false;

// Restores every variable of the group to its start value.
inline void reset() {
    echokdsmislevel = false;
    arithmeticproblemfatal = true;
    numberarithmeticproblemsfound = 0;
    intarithproblem = false;
    checkwithvtarrpos = true;
    vtinternalerroroccurred = false;
    programfullpathnameknown = false;
    programfullpathname.clear();
    currentdirectoryknown = false;
    currentdirectory.clear();
    pgknowscputimes = false;
    totalcpuforreallocatesma48 = 0.0f;
    runstartyear = runstartdayno = runstartsecondsno = -1;
    for (int i = 0; i < unit_slots; ++i) {
        unitalloc[i] = false;
        undsc[i] = std::string(6, ' ');
        unitwidth[i] = 0;
        vtunitnumber[i] = 51 + i;
        vtishafile[i] = false;
        istempcopyopen[i] = '?';
    }
    iomsgstring.clear();
    writesparseha = true;
    sparsehamaxfraction = 0.4f;
    writehav2char = 'n';
    writehav3char = 'y';
    echosparseheaderreadswrites = false;
    putcv_write_log_report = false;
    programeqfilewritetype = "ha";
    programslfilewritetype = "ha";
    programenvfilewritetype = "ha";
    compressma48a = "no";
    increasemmnzratema48 = "veryfast";
    tfilpb = "    ";
    envvaluevtdirknown = false;
    envvaluevtdirasstring.clear();
    envvaluetempknown = false;
    envvaluetempasstring.clear();
    vtcommandline.clear();
    cmfcml = sticml = logcml = loncml = false;
    cmdfil.clear();
    stifil.clear();
    logfil.clear();
    pginfiles.fill(std::string());
    pgoutfiles.fill(std::string());
    pgotherwordscommandline.fill(std::string());
    lenpgotherwordscmdline.fill(0);
    pgnuminfiles = pgmaxallowedinfiles = pgnumoutfiles = pgmaxallowedoutfiles = 0;
    pgnumotherwordscommandline = pgmaxotherwordscommandline = 0;
    donovtparsecommandline = false;
}

}  // namespace vtbas1_variables
