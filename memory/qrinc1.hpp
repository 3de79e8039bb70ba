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
extern bool dopre;
extern bool runtel;
// Set sizes and subset sizes are worked out at run time (the main program sets both with runtel).
extern bool runtsz;
extern bool runtss;
extern bool runtcs;
extern bool didpre;
extern bool prelim;
extern bool echo1;
extern bool pgdsim;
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
extern vt_tables::column<std::int32_t> csstn;
extern std::int32_t dcsstn;      // bound in the model program
extern std::int32_t mmcstn;      // bound in the model compiler
// Argument set numbers of all variables end to end: those of variable v follow those of 1..v-1.
extern vt_tables::column<std::int32_t> vcstn;
extern std::int32_t dvcstn;      // bound in the model program
extern std::int32_t mmvstn;      // bound in the model compiler
// Coefficients of each variable end to end.
extern vt_tables::column<std::int32_t> csmvc;
extern std::int32_t dcsmvc;
// Range restrictions of all coefficients, one letter each.
extern vt_tables::column<char> csvrst;
extern std::int32_t dcsvrs;
extern std::int32_t tpcsvr;

// Backsolved variables (bound mmnbvc) and their argument sets (dbvcsn).
extern std::int32_t numbvc;
extern std::int32_t mmnbvc;
extern vt_tables::column<std::int32_t> bvcncp;
extern vt_tables::column<std::int32_t> bvcnin;
extern vt_tables::column<std::string> bvcnam;
extern vt_tables::column<char> bvctp;
extern vt_tables::column<char> vclvc1;
extern vt_tables::column<std::int32_t> sbcomp;
extern vt_tables::column<std::string> bvclvn;
extern vt_tables::column<std::int32_t> bvcstn;
extern std::int32_t dbvcsn;

// Condensed variables (bound mmncvc) and their argument sets (dcvcsn).
extern std::int32_t numcvc;
extern std::int32_t mmncvc;
extern vt_tables::column<std::int32_t> cvcncp;
extern vt_tables::column<std::int32_t> cvcnin;
extern vt_tables::column<std::int32_t> excmp;
extern vt_tables::column<std::int32_t> endcmp;
extern vt_tables::column<std::int32_t> shcomp;
extern vt_tables::column<std::int32_t> oncomp;
extern vt_tables::column<std::int32_t> colbfc;
extern vt_tables::column<std::string> cvcnam;
extern vt_tables::column<std::string> ovname;
extern vt_tables::column<char> cvctp;
extern vt_tables::column<std::string> cvclvn;
extern vt_tables::column<char> cvcvpqtype;
extern vt_tables::column<std::int32_t> cvcstn;
extern std::int32_t dcvcsn;

// Condensed system.
extern std::int32_t totcol;
extern std::int32_t totrow;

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
