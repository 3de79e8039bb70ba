// Shared run data of the sizes and memory subsystem: run flags, the memory totals of the
// coefficients, the argument-set and occurrence lists of the model tables and the tables of the
// condensed and backsolved variables, with their allocators.
#pragma once

#include <cstdint>
#include <string>

#include "cmdfile/solution_modes.hpp"
#include "modeltables/table_alloc.hpp"

namespace qrinc1 {

// Run flags.
inline bool dopre = false;
inline bool runtel = false;
// Set sizes and subset sizes are worked out at run time (the main program sets both with runtel).
inline bool runtsz = false;
inline bool runtss = false;
inline bool runtcs = false;
inline bool didpre = false;
inline bool prelim = false;
inline bool echo1 = false;
inline bool pgdsim = false;
// Terminal-input work file: a header-array file the main program opens, which keeps the values
// typed for READs on the preliminary pass so the first step reads them from it.
inline std::int32_t rdtun = 0;
inline bool rdtop = false;
// Solution method of the simulation.
inline solution_method method = solution_method::euler;

// Pre-simulation totals of coefficient values (real, integer).
inline std::int64_t tprcm = 0;
inline std::int32_t tpicm = 0;
// Number of fixed element names.
inline std::int32_t tpstel = 0;

// Argument set numbers of all coefficients end to end (bound dcsstn).
inline vt_tables::column<std::int32_t> csstn;
inline std::int32_t dcsstn = 0;  // bound in the model program
inline std::int32_t mmcstn = 0;  // bound in the model compiler
// Argument set numbers of all variables end to end: those of variable v follow those of 1..v-1.
inline vt_tables::column<std::int32_t> vcstn;
inline std::int32_t dvcstn = 0;  // bound in the model program
inline std::int32_t mmvstn = 0;  // bound in the model compiler
// Coefficients of each variable end to end.
inline vt_tables::column<std::int32_t> csmvc;
inline std::int32_t dcsmvc = 0;
// Range restrictions of all coefficients, one letter each.
inline vt_tables::column<char> csvrst;
inline std::int32_t dcsvrs = 0;
inline std::int32_t tpcsvr = 0;

// Backsolved variables (bound mmnbvc) and their argument sets (dbvcsn).
inline std::int32_t numbvc = 0;
inline std::int32_t mmnbvc = 0;
inline vt_tables::column<std::int32_t> bvcncp;
inline vt_tables::column<std::int32_t> bvcnin;
inline vt_tables::column<std::string> bvcnam;
inline vt_tables::column<char> bvctp;
inline vt_tables::column<char> vclvc1;
inline vt_tables::column<std::int32_t> sbcomp;
inline vt_tables::column<std::string> bvclvn;
inline vt_tables::column<std::int32_t> bvcstn;
inline std::int32_t dbvcsn = 0;

// Condensed variables (bound mmncvc) and their argument sets (dcvcsn).
inline std::int32_t numcvc = 0;
inline std::int32_t mmncvc = 0;
inline vt_tables::column<std::int32_t> cvcncp;
inline vt_tables::column<std::int32_t> cvcnin;
inline vt_tables::column<std::int32_t> excmp;
inline vt_tables::column<std::int32_t> endcmp;
inline vt_tables::column<std::int32_t> shcomp;
inline vt_tables::column<std::int32_t> oncomp;
inline vt_tables::column<std::int32_t> colbfc;
inline vt_tables::column<std::string> cvcnam;
inline vt_tables::column<std::string> ovname;
inline vt_tables::column<char> cvctp;
inline vt_tables::column<std::string> cvclvn;
inline vt_tables::column<char> cvcvpqtype;
inline vt_tables::column<std::int32_t> cvcstn;
inline std::int32_t dcvcsn = 0;

// Condensed system.
inline std::int32_t totcol = 0;
inline std::int32_t totrow = 0;

// Allocators: each sets its bound, then allocates (class 24200 status 5014 on failure or when
// still allocated).
void alloccinfo(std::int32_t n1, std::int32_t n2, std::string& errmes);
void allcmv(std::int32_t n1, std::string& errmes);
void allbvs(std::int32_t n1, std::string& errmes);
void allcvs(std::int32_t n1, std::string& errmes);
void allbvc(std::int32_t n1, std::string& errmes);
void allcvc(std::int32_t n1, std::string& errmes);
void allvcs(std::int32_t n1, std::string& errmes);
void alcsvr(std::int32_t n1, std::string& errmes);
void allcss(std::int32_t n1, std::string& errmes);

void reset();

}  // namespace qrinc1
