// Scratch copies of coefficients in the minimum-memory mode of data jobs: one header-array file
// per coefficient in the program's scratch directory, written before the coefficient is freed
// and read back before a later statement needs it. Only copies written by this run are read,
// and this run's files are deleted when the run ends, orderly or not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes ("w") coefficient csno to its scratch file or reads it back ("r").
void kxrwcsscr(std::string_view action, std::int32_t csno, std::string& errmes);

namespace scratch_coefficients {

// Starts the mode: makes the scratch directory kxbas1::progscratchdir (owner-only access) when it
// does not exist and arranges for this run's scratch files to be deleted at the end of the run.
void start_mode(std::string& errmes);

// Makes the scratch directory as start_mode does, without starting the mode.
void make_directory(std::string& errmes);
// The directory of the run's own work files: the scratch directory (made when missing), or the
// system's temporary directory when the run has none (no Command file).
std::string work_directory(std::string& errmes);

// A statement that lists csno is about to run: a copy read back for an earlier statement no
// longer counts as current.
void forget_readback(std::int32_t csno);
// Whether a statement of the pass now running wrote a scratch copy of coefficient csno.
bool has_copy_of_this_pass(std::int32_t csno);
// Reads coefficient csno back (it is allocated) before statement thisigno; a coefficient this
// run never wrote stops the run.
void read_back(std::int32_t csno, std::int32_t thisigno, std::string& errmes);
// Coefficient csno (allocated) is about to be freed after statement thisigno: written to its
// scratch file unless it was read back for this statement and the statement (assigns = true for
// its own coefficient) does not change it.
void save_before_free(std::int32_t csno, std::int32_t thisigno, bool assigns, std::string& errmes);

// Deletes the scratch files this run wrote, and the scratch directory when this run made it and
// it is then empty. Called at the end of the run; safe to call more than once.
void remove_files();

// Whether a coefficient name can name a scratch file: letters, digits and "_" only.
bool plain_name(std::string_view name);

struct state {
    std::vector<char> written;               // per coefficient: a copy written by this run
    std::vector<std::int32_t> written_pass;  // and the pass that wrote it
    std::vector<std::int32_t> readback_igno;  // per coefficient: statement it was read back for
    std::vector<std::string> files;          // full names of this run's scratch files
    std::string made_dir;                    // the scratch directory when this run made it
    long owner_pid = 0;                      // process whose end deletes the files
    bool end_registered = false;
};
inline state st;

// Forgets the bookkeeping (test fixtures; files are not touched).
void reset();

}  // namespace scratch_coefficients
