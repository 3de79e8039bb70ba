// A small model-like program for the start-up tests: starts as the model programs do, then
// does what its own words ask ("ask=N": N questions; "menu": one option choice) and ends.
// Signals in its first moments: "servant=DIR" starts it as servant 1 working in DIR, "flush"
// puts what its temporary log holds on disk, "interrupted" sends it SIGINT and SIGTERM (the
// signal watcher then ends it itself), "stop-at-signal" sends it SIGINT and stops at it.
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "files/basic_options.hpp"
#include "files/command_line.hpp"
#include "files/prompted_input.hpp"
#include "files/log_report.hpp"
#include "files/startup.hpp"
#include "platform/record_io.hpp"
#include "platform/run_signals.hpp"
#include "runfiles/mslave.hpp"
#include "sparselu/ma50_dense.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "tests/support/driver_start.hpp"

int main(int argc, char** argv) {
    namespace vb = vtbas1_variables;
    // As in the model programs: the stop signals are blocked before any thread of the run starts,
    // and the worker threads the BLAS library started when it was loaded are ended.
    run_signals::start();
    sparselu::blas_single_thread();
    const std::string prognv = vt_test::start_driver(argc, argv, "<startup_driver  16-DEC-2026  (a KELDO-generated program)>");
    std::string errmes;
    for (int i = 0; i < vb::pgnumotherwordscommandline; ++i) {
        const std::string w = vb::pgotherwordscommandline[static_cast<std::size_t>(i)];
        if (w == "menu") {
            vtcbop(prognv, false, false, errmes);
        } else if (w.rfind("ask=", 0) == 0) {
            int n = 0;
            std::from_chars(w.data() + 4, w.data() + w.size(), n);
            for (int q = 1; q <= n; ++q) {
                vt_output::vt_to_out_2('t', 0, "Question ", m_str::str_from_int(q));
                std::string answer;
                vtincs(answer, errmes);
                vt_output::vt_to_out_2('t', 0, "Answer: ", std::string(vt::trim_right(answer)));
            }
        } else if (w.rfind("servant=", 0) == 0) {
            mslave_methods::servantsetup(1, w.substr(8), errmes);
        } else if (w == "flush") {
            std::string msg;
            (void)vtio::flush_unit(temporary_log_unit(), msg);
        } else if (w == "interrupted") {
            ::kill(::getpid(), SIGINT);
            ::kill(::getpid(), SIGTERM);
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } else if (w == "stop-at-signal") {
            ::kill(::getpid(), SIGINT);
            while (run_signals::pending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            termination::stop_if_interrupted();
        }
    }
    termination::vtstop(" ");
}
