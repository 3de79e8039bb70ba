// The exchange between a master and its servants: a servant's result and updated values to its
// master, the first steps of the servants' calculations, and the values at the start of a later
// subinterval.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cmdfile/file_settings.hpp"

namespace model_program::simulation {

// A servant at the end of its calculation k: the result to its output file (through MSTSOL) and
// the updated values to its UC file.
void servant_send(std::int32_t k, std::string& errmes);
// A master starting its servants: the first step of calculation k (2 or 3), which a servant
// cannot solve with the first calculation's (empty for calculation 1).
std::vector<float> first_step_of(std::int32_t k);
// A servant on its first pass: that first step from its job file.
void servant_first_step(std::int32_t k, std::string& errmes);
// A master: calculation k is a servant's; its place among the calculations is kept.
void master_placeholder(std::int32_t k);
// A master, once its servants have finished subinterval ksint: each servant's output file and UC
// file read, its result and updated values those of its calculation; the master's copies of the
// UC files are removed.
void master_collect(std::int32_t ksint, std::string& errmes);
// A master, after pass 1 of the first calculation of a subinterval after the first: the values
// of every coefficient at the start of the subinterval on the Interval Work file, which its
// servants start from.
void write_start_values(std::int32_t ksint, std::string& errmes);
// A servant of a subinterval after the first, before the statements of its first pass: the
// values at the start of the subinterval from its copy of its master's Interval Work file, as
// current and as updated values (the READs of later passes copy the updated ones in).
void servant_start_values(std::int32_t ksint, std::string& errmes);
// The master decision and the work sharing of a run with servants: a run that does not
// simulate, does one multi-step calculation or shares memory is not a master; one servant does
// the last calculation, two do calculations 2 and 3 (the first ones with debug switch 145).
void master_decision(const kxondf_args& f);
// A master starts a servant for each calculation it shares out, at the head of subinterval ksint
// (sidone of the simulation done, silen its length; slcfil the SLC file they start from): the
// program that is running, by its own path, with the servant option (no shell).
void start_servants(std::int32_t ksint, double sidone, double silen, const std::string& slcfil,
                    std::string& errmes);

}  // namespace model_program::simulation
