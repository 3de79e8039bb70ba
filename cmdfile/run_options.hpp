// The run's general options from the command file, their consistency, the LU start sizes, the
// counts of extra, closure, shock and subtotal statements, and what the run can do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// ---- statement counts ----
struct extra_statement_counts {
    std::int32_t nexfl = 0;  // xfile
    std::int32_t nexst = 0;  // xset
    std::int32_t nexss = 0;  // xsubset and the subsets xset statements imply
    std::int32_t nexwr = 0;  // xwrite
    std::int32_t nexds = 0;  // xdisplay
    std::int32_t nexig = 0;  // all of them
    std::int32_t nextr = 0;  // xtransfer
    // Subsets (each with its instruction group) that the set expressions of xset statements may
    // imply beyond the two nexss counts for them: one for each set an expression names.
    std::int32_t nexssexp = 0;
};
void kxcexs(bool iscmdf, std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm,
            vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
            extra_statement_counts& counts, std::int32_t mmdebg, const vt::array1<std::int32_t>& debg,
            std::string& errmes);
// Whether the command file sets a closure, gives shocks, and takes shock values from data.
void kxclos(bool& doclos, bool& doshck, bool& isfnlv, std::int32_t mmcmch, const vt::array1<char>& cmch,
            std::int32_t mmcm, vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
            std::string& errmes);
// Number of subtotal statements (0 unless a command file is used in a simulating run).
void kxcsbt(bool iscmdf, bool pgdsim, std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm,
            const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
            std::int32_t& nsubto, std::int32_t mmdebg, const vt::array1<std::int32_t>& debg, std::string& errmes);

// ---- what the run can do ----
void kdcdpd(std::int32_t unit, std::int32_t neqpg, std::int32_t tnumce, std::int32_t numeq, std::int32_t ndspg,
            std::int32_t nwrpg, std::int32_t naspg, std::int32_t ntrpg, bool skpsmd, bool pgdsim, bool nacfat,
            std::string& errmes);

// ---- consistency ----
struct program_actions {
    bool pgdoeq = false, pgdods = false, pgdowr = false, pgdsim = false, pgdoud = false, pgdoas = false;
    bool pgdocp = false;  // the model has complementarity statements
    bool doud = false, echall = false, svef = false;
    std::int32_t numds = 0, numdso = 0, ndspg = 0;
    std::int32_t numwr = 0, numwro = 0, nwrpg = 0;
    std::int32_t numas = 0, numaso = 0, naspg = 0;
    std::int32_t numtr = 0;
};
// The program's actions combined with the "no" options (tneq .. tnas, ceaa).
void kxpop(program_actions& a, bool tneq, bool tnds, bool tnwr, bool tnsm, bool tnud, bool tnas, char ceaa,
           std::string& errmes);
// Refuses automatic accuracy with options it cannot work with.
void kxcaa(bool usenwt, bool lowmem, bool scshm, bool ndewk, bool ucshm, bool doud, char sup, char ssl,
           std::string& errmes);

// ---- LU start sizes ----
// caller "kx", "qr" or "zn"; results -1 when not given.
void kxsnz(std::string_view caller, bool use48, std::int32_t& stmnz, std::int32_t& stmnz1, std::int32_t& stmnz2,
           std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm, vt::array1<std::int32_t>& cmst,
           const vt::array1<std::int32_t>& cmen, std::int32_t ncm, std::string& errmes);

// ---- general run options ----
// The settings that kxopcf reads and writes besides the shared blocks, with the values a model
// program starts from.
struct run_option_settings {
    std::int32_t reqf = 0;
    bool kzc1 = false, kzc2 = false, rcpu = true, rupiv = true, itref = true;
    std::int32_t dsppw = 132, dsppl = 58, dspdec = 6;
    bool dsalls = false, wtalls = false;
    std::string wtmo = "row";
    bool wrnens = true;
    bool dspanp = false, dspoim = false, d1drow = true, neltx = false;
    bool tneq = false, tnds = false, tnwr = false, tnud = false, tnsm = false;
    char ceaa = ' ';
    bool use48 = true;
    bool tlogop = true;  // the temporary log of start-up is still the log
    bool tnas = false;
    bool usenwt = false, nwtyes = false, nwtask = false;
    char tssl = 'n', tsup = 'n';
    bool suvfi = false, sh0xok = false, dolev = true;
    bool wrcli = false, wrsvi = false, wrcdi = false, wrsmz = false;
    std::string clifil, svifil, cdifil, smzfil;
    bool randst = true, sertab = true;
    // Complementarity runs.
    bool cpalsc = true, cprpsc = false;
    std::int32_t cpstar = 0;
    bool cprsar = true;
    float cpslmf = 0.005f;
    bool cpsbef = true, cpskac = false;
    char cpapproxassubtotset = 'n';
    bool cpsubtotonapprox = true;
    bool autshk = true, stsgse = false;
    bool offer_csshm = false;  // read only: the caller lets coefficients share memory
    bool ludecomposetranspose = false, nopostsimprocessing = false;
    bool ismastersetcommandline = false;  // read only
    std::int32_t numberslavessetcommandline = 0;  // read only
    std::string keepaddingrupivcmffile = "no";
    std::string modifypivotinfocmffile = "no";
};

// Reads the general run options of the command-file store once, in their fixed order, with
// the echo of each. caller "kx" or "qr"; prognv is the program's identity line.
void kxopcf(std::string_view caller, run_option_settings& s, std::string_view prognv, std::string& errmes);
