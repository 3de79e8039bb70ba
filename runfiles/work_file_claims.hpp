// The claims a run makes on the work files whose names are fixed: those named after the Command
// file's root (the Extra statements file and its neighbours) and a master's servant folders. A
// live run's files are never taken: the run that would take them stops, naming that run; the
// files of a run that did not end are removed, each said, and the run goes on.
#pragma once

#include <string>

// Claims the work files named after the Command file's root through the owner record
// "<root>.owner" beside them, before the run makes any of them. Nothing is claimed without a
// Command file root, nor by a servant (its folder is its master's), nor where the record cannot
// be made. Stops the run (user error) when a live run holds them.
void claim_root_work_files();

// A simulation's work files named after its Solution file (its RDT, SWK and PWK files, its
// servant folders): when the Command file names a Solution file of another root, that root is
// claimed too, through "<root>.owner". Called before the run's files are set up.
void claim_solution_work_files(bool simulates);

// Claims a master's servant folder `dir`, which exists, through the owner record inside it.
// Stops the run (user error, routine `caller`) when a live run holds it.
void claim_servant_folder(const std::string& dir, const char* caller);
