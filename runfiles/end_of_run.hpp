// The end-of-run closing of the run's files (kxcmf) and the emptying of a directory (vtdfld).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdfile/solution_modes.hpp"
#include "runtime/vt_array1.hpp"

// Closes every run file whose open flag is still set, keeping or deleting it by its keep flag
// and by whether the run ends with an error (errmes beginning with "E"); names the kept result
// files, writes the run summary of the Solution file to the report file, and ends with the line
// naming the Command file. rdtop is cleared. lowmem, pgdoeq, skpsmd, pgdms, pgdods, eqsfl,
// dspfl, slnfl, scpvoc and svef are not used. mstsl(1..nmstsl) are the step counts.
void kxcmf(bool lowmem, bool pgdoeq, bool skpsmd, bool usoebc, bool pgdsim, bool pgdms, bool pgdoud, bool pgdods,
           bool abtsim, bool iscmdf, std::string_view eqsfl, std::string_view dspfl, std::string_view slnfl,
           solution_method method, bool scpvoc, bool svef, std::int32_t rdtun, bool& rdtop, bool dolev,
           std::int32_t nsubto, std::int32_t nsint, std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl,
           std::int32_t numcp, bool autacc, std::string& errmes);

// Deletes the files of a directory: every entry that is not a directory (a link itself, never
// what it points to), without going into subdirectories. A blank name, "." or the root is
// refused (routine "VTDFLD").
void vtdfld(std::string_view thisdirectory, std::string& errmes);

// The summary lines of the Solution file, as kxcmf writes them to the report file.
void solution_summary_lines(bool dolev, std::int32_t nsubto, std::int32_t nsint, std::int32_t nmstsl,
                            const vt::array1<std::int32_t>& mstsl, solution_method method, std::int32_t numcp,
                            bool autacc, std::vector<std::string>& lines);

// A run that stops before its own end (a fatal stop, an interruption): the work files still open
// are closed and deleted as kxcmf deletes them (kept under debug switch 124 where kxcmf keeps
// them), and so is an assertion-failure file without a header. Files that a stop keeps are not
// touched. Safe to call more than once.
void stop_work_files();

// Hands the signal watcher what it must clear away should it have to end the run itself: the
// open work files, the new files under temporary names, the scratch files and folder, a
// master's servants and their folders, and the temporary log that stays.
void note_stop_leftovers();
