// LOOP statements: the index of each loop, CYCLE and BREAK, and the place in the statement stream.
#pragma once

#include <cstdint>
#include <string>

// Called at a LOOP (thisigno the LOOP's instruction group; also after a CYCLE or BREAK) before
// every repetition, and at the END LOOP after every repetition. axsun is the unit the statement
// stream is read from; it changes when reading moves into or out of a loop's own file.
// indexvalue is the caller's repetition counter (1 first). is_cycle and is_break are cleared.
// Rows of the loop table, sets and element positions taken from the model tables are checked
// before use (15300).
void kxloop(std::int32_t& axsun, std::int32_t thisigno, std::int32_t indexvalue, bool& is_cycle, bool& is_break,
            std::string& errmes);

// Forgets the copy of a loop's records and the header read at a loop's start (start of a run):
// a run that stopped inside a loop leaves them behind.
void reset_loop_copies();
