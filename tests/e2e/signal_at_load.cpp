// Loaded into a program before its own code (LD_PRELOAD): its initializer sends the process
// SIGINT, as a Ctrl-C in the program's first moments does, while the libraries are still being
// initialized (the BLAS starts its worker threads then) and before the program's main runs.
#include <signal.h>
#include <unistd.h>

namespace {

[[gnu::constructor]] void interrupt_while_loading() { ::kill(::getpid(), SIGINT); }

}  // namespace
