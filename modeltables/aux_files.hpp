// The model compiler's two auxiliary files: choosing their names and opening them, splitting the
// statement file into one temporary file per LOOP, the statement file's header records, the
// identity checks, the table-file readers and the element file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_lists.hpp"

// Names both files, takes their units, opens them, splits the statement file by LOOPs and
// reports when the table file was written. caller "kx" (generated program) or "qr" (interpreter).
// The command-file store is the run's own (vtcm).
// The base name of a program's Auxiliary files: its path without a final ".exe" (any case).
std::string aux_base_of_program(std::string_view path);

void kxoaxf(std::string_view caller, std::string& axsfil, std::string& axtfil, std::int32_t& axsun,
            std::int32_t& axtun, bool& axsop, bool& axtop, bool iscmdf, std::string& errmes);

namespace axs_splitting {

// Position 1: the statement file's unit; then the loop files' units in the order of their
// LOOP begin records.
extern vt_list_int::list_int unit_list;

// Copies the records of every LOOP (its begin record, its body without the bodies of nested
// loops, its end record) into a temporary file of its own. The file on axsun must be closed.
void split_axs_loops(std::int32_t axsun, std::string_view axsfile);
// Gives entries 1..numloop of the loop table the unit read after each LOOP record.
void assign_loop_axs_files(std::int32_t numloop);

// Closes and deletes the loop files and forgets the list (test fixtures, a second run).
void reset();

}  // namespace axs_splitting

// Counts, flags and names of the statement file's header records.
struct axs_contents {
    // BENF
    std::int32_t numcvc = 0, xcvcsn = 0, numbvc = 0, xbvcsn = 0;
    std::int32_t numig = 0, tcsrig = 0, tcsmvc = 0;
    std::int32_t numin = 0;
    std::int32_t numfm = 0;
    std::int32_t topeqoccinfo = 0, topvcoccinfo = 0;
    // QREN
    std::int32_t mxqrrs = 0, mxqris = 0, mxqrlg = 0, mxqrop = 0, mxqrin = 0, mxqrrc = 0, mxqric = 0, mxqrns = 0,
                 mxqrstr = 0;
    // BPNF 1
    bool pgdods = false, pgdoeq = false, pgdoud = false, skpsmd = false, pgdsim = false, pgdost = false,
         lowmem = false, pgdowr = false, ndewk = false, extuf = false, extif = false, anyinu = false,
         ucshm = false, pcshm = false, oldtx = false, pgdoas = false, allexs = false;
    // BPNF 2
    std::int32_t numcs = 0, numvc = 0, numeq = 0, numfl = 0, numst = 0, numss = 0, numrd = 0, numwr = 0, numds = 0,
                 nvcstn = 0, neqstn = 0, ncsstn = 0, numas = 0, numtr = 0, numcp = 0;
    // BPNF 3
    std::int32_t neqpg = 0, ndspg = 0, nwrpg = 0, tnumce = 0, neqstp = 0;
    // BPNF 4, 5 (without their padding)
    std::string inffil;
    std::string datexs;
    // Copies kept as read, and what follows from them.
    std::int32_t numdso = 0, numwro = 0, numaso = 0, numigo = 0, numflo = 0, numtro = 0, naspg = 0;
    bool dodso = false, dowro = false, doaso = false;
    bool pgdocp = false;  // in and out: set false when numcp is 0
};

// The layout version this library reads.
inline constexpr std::int32_t axs_layout_version = 62;

// Reads the version and the BENF, QREN and BPNF records of the statement file open on axsun.
void kxraxs(std::int32_t axsun, std::int32_t rqvno, axs_contents& axs, std::string& errmes);

// The counts of the statement file that size the model tables, held against the Auxiliary Table
// file open on axtun before anything is sized from them: every row of those tables has at least
// one byte of its own in that file, so a count above the file's length is a damaged one, which
// stops the run ("E-Unexpected " and the count's name) rather than asking for gigabytes.
void check_axs_counts(const axs_contents& axs, std::int32_t axtun);
// The same for one count that `from` (a file's description, as messages name it) gives; the
// stop names `caller`.
void check_table_file_count(std::string_view name, std::int64_t value, std::int32_t axtun, std::string_view from,
                            std::string_view caller);
// A number of the table file's header `header` (row `row`) that indexes a table of first..last
// entries (`what` names them in the message): outside that range the run stops, naming the
// header, the row and the value ("E-Unexpected " and the header's name); the stop names `caller`.
void check_table_number(std::string_view header, std::int32_t row, std::int32_t value, std::string_view what,
                        std::int64_t first, std::int64_t last, std::string_view caller);

// ---- identity checks ----
inline constexpr std::size_t stamp_len = 40;
inline constexpr std::size_t prognv_len = 70;

// Same-run check of the statement file's, the table file's and the program's stamps, and the
// style of generated program the files were written for. datext receives "DTXT".
void kxcaxd(std::string_view caller, std::string_view datexs, std::string& datext, std::int32_t axtun,
            std::string_view datepg, std::string& errmes);
// Release and compiler of the model compiler against the library's own.
void kxcgrn(std::int32_t axtun, std::string& errmes);
// Reads the model compiler's input names and builds the informative program name (70 at most).
void kxipnv(std::string_view caller, std::string_view prognv, std::int32_t axtun, std::string& informativeprognv,
            std::string& errmes);
void abtpnv(std::string_view caller, std::string_view prognv, std::string& abbreviatedprognv, std::string& errmes);
void ssmnth(std::string_view longmonth, bool& foundmonth, std::string& shortmonth, std::string& errmes);

// ---- table file ----
// Fills the statement, set and data tables from the table file. numucs is left alone when there
// are no coefficients.
void kxrxt1(std::int32_t axtun, std::string_view caller, std::string& datext, bool pgdoeq, std::int32_t& numucs,
            std::string& errmes);

// Fills the variable, equation and complementarity tables from the table file: variables and
// equations only when pgdoeq, the complementarity headers always. The columns, counts and bounds
// are those of the model tables (kdkxcom1, qrinc1, qrcomp); caller is not needed for the reads.
void kxrxt2(std::int32_t axtun, std::string_view caller, bool pgdoeq, bool pgdsim, std::string& errmes);

// Bounds of the tables whose size the reader does not choose.
inline constexpr std::int32_t max_loop_records = 600;
inline constexpr std::int32_t max_table_write_entries = 10000;

// Stops (class 15500) unless header has exactly nexp values (strings of strlen characters when
// strlen > 0; matrices of ncols columns otherwise). A missing header stops as the get operations do.
void check_aux_header(std::int32_t axtun, std::string_view routine, std::string_view header, std::int64_t nexp,
                      std::int32_t ncols, std::int32_t strlen);
// The same check for a header of another file of the model program (filedesc names it, as in
// "BCV file").
void check_header_size(std::int32_t unit, std::string_view routine, std::string_view header, std::int64_t nexp,
                       std::int32_t ncols, std::int32_t strlen, std::string_view filedesc);

// ---- element file and element store ----
void kxrfe(std::int32_t axtun, std::int32_t mmnst, std::int32_t numst, std::int32_t& el2un, std::string& errmes);
void kxtem(std::int32_t mmnst, std::int32_t numst, std::int32_t el2un, std::string& errmes);
