// Every block (the library's module state: the variables at namespace scope that a run sets) back
// to the state a run starts from, in one routine: what a test fixture or the fuzz harness calls
// between runs in one process. The list is kept in block_resets.cpp; the test of this routine
// reads the library's sources and fails for a block that it does not reach, so a new block is
// added there with its reset().
#pragma once

namespace block_resets {

void reset_all();

}  // namespace block_resets
