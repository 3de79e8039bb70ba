// The harness shared by every fuzz target (see fuzz_support.hpp).
#include "fuzz/fuzz_support.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>


#include "closure/kxanalpolclosure.hpp"
#include "closure/kxclospluszeros.hpp"
#include "cmdfile/kx48or.hpp"
#include "cmdfile/kxchel.hpp"
#include "cmdfile/kxmkow.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "cmdfile/kxstmnz.hpp"
#include "cmdfile/newtl.hpp"
#include "cmdfile/newtr.hpp"
#include "cmdfile/newtrptlog.hpp"
#include "cmdfile/vtcm.hpp"
#include "files/basic_options.hpp"
#include "files/command_line.hpp"
#include "files/creation_info.hpp"
#include "files/kxdebg.hpp"
#include "files/open_files.hpp"
#include "files/startup.hpp"
#include "files/unit_pool.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/kxrun1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/kxincf.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "headerarray/ha_record_checks.hpp"
#include "headerarray/har_files.hpp"
#include "platform/kernel.hpp"
#include "platform/record_io.hpp"
#include "runtime/block_resets.hpp"
#include "runtime/run_ended.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_input.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "closure/arg_lists.hpp"
#include "closure/component_numbers.hpp"
#include "closure/end_of_run.hpp"
#include "closure/run_state.hpp"
#include "cmdfile/file_settings.hpp"
#include "cmdfile/verbal_description.hpp"
#include "datastatements/display_pages.hpp"
#include "extrastatements/extra_driver.hpp"
#include "extrastatements/kdsdec.hpp"
#include "extrastatements/rwd_parser.hpp"
#include "linearsolution/older_lu_solve.hpp"
#include "linearsolution/rhs_solution.hpp"
#include "memory/coefficient_memory.hpp"
#include "memory/kxmnz.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc6.hpp"
#include "memory/scratch_coefficients.hpp"
#include "memory/string_stores.hpp"
#include "modeltables/program_callbacks.hpp"
#include "modeltables/table.hpp"
#include "runtime/vt_dup_table.hpp"
#include "runtime/vt_words.hpp"
#include "sets/set_store.hpp"
#include "sets/ss_info.hpp"
#include "sparselu/ma48bg.hpp"
#include "sparselu/mc29_scaling.hpp"
#include "tokens/aritherror.hpp"
#include "tokens/cpu_per_action.hpp"
#include "tokens/kdstack.hpp"
#include "tests/support/driver_start.hpp"
#include "runfiles/run_file_guard.hpp"

namespace vt_fuzz {

namespace {

// The order matters: units left open are closed first, then the library's blocks are reset, and
// only then are the settings made, since a later reset of the blocks would wipe them.
void reset_state() {
    std::string msg;
    vtio::close_all_units(msg);
    // Every block of the library, then the settings a program starts with.
    block_resets::reset_all();
    vtbas1_variables::envvaluetempknown = true;
    vtbas1_variables::envvaluetempasstring = scratch_dir();
    vtrun::apply_defaults(0);
    vt_callinfo::init_callinfo(0.05f, false, 55, {});
    std::string e, releas;
    relinf(releas, e);
    vtscmp(e);
    std::int32_t u = 0;
    vtunit("begin", u, msg);
}

// The index pointer is tested again before each step, so nothing is done when no index exists, and
// the loop ends as soon as a removal leaves none. Units run from 0 up to 50 plus unit_slots.
void drop_header_indexes() {
    for (std::int32_t u = 0; har_files::index != nullptr && u < 51 + vtbas1_variables::unit_slots; ++u)
        har_files::remove_har_file_index(u);
}

// Only the contents go. The directory itself must stay, because scratch_dir creates it once and it
// is the current directory of the process. Errors land in ec, and a directory that cannot be
// opened gives an empty loop.
void empty_scratch_dir() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(scratch_dir(), ec))
        std::filesystem::remove_all(e.path(), ec);
}

}  // namespace

const std::string& scratch_dir() {
    // The static is filled on the first call, so the directory is created once and later calls
    // return the same string. The process number in the name keeps fuzzers running side by side
    // apart: process 4321 uses vt_fuzz_4321.
    static const std::string dir = [] {
        const std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("vt_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p.string();
    }();
    return dir;
}

std::string write_scratch(std::string_view name, const std::uint8_t* data, std::size_t size) {
    const std::string path = scratch_dir() + "/" + std::string(name);
    // An older file of the same name is emptied first. The stream closes as the function returns,
    // so the bytes are written out before the caller can open the path. A size of 0 leaves an
    // empty file.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

std::string start_program(std::vector<std::string> args) {
    args.insert(args.begin(), "fuzz_program");
    std::vector<char*> argv;
    // The pointers are taken only after the insert above, which may move the strings. They point
    // into args, which lives until start_driver returns. The words "-sti" and a path give a count
    // of 3 and four pointers, the last of them null.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return vt_test::start_driver(static_cast<int>(args.size()), argv.data(),
                                 "<fuzz_program  17-DEC-2026  (a KELDO-generated program)>");
}

// The clean-up after the catch is reached both when the body returns and when it throws run_ended.
// Any other exception is not caught here and leaves the function at once.
void run_input(const std::function<void()>& body) {
    reset_state();
    try {
        body();
    } catch (const termination::run_ended&) {
        // the run ended (an error stop is a normal outcome of a bad input)
    }
    // Indexes are dropped while their units are still open. The call information destroyed below
    // is what reset_state set up, and the next input sets it up anew. Files are deleted last, once
    // no unit holds them.
    drop_header_indexes();
    std::string msg;
    vtio::close_all_units(msg);
    vt_callinfo::destroy_callinfo();
    empty_scratch_dir();
}

}  // namespace vt_fuzz

// Once per process: the terminal lines of the library go nowhere (see below), pauses between retries are
// short, and the scratch directory goes at exit.
// VT_FUZZ_VERBOSE=1 keeps the terminal lines (on the error stream), to see how an input ends.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::getenv("VT_FUZZ_VERBOSE") != nullptr) {
        // The precision in the format is needed because a string_view need not end in a null
        // character.
        vt_output::set_terminal_sink(
            [](std::string_view l) { std::fprintf(stderr, "%.*s\n", static_cast<int>(l.size()), l.data()); });
    } else {
        vt_output::set_terminal_sink([](std::string_view) {});
    }
    // Anything written straight to standard output is discarded as well. Standard error is left
    // alone, so the verbose lines still show.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    vtkern::set_fast_pauses(true);
    // No answer ever comes from the terminal: a reader that wants one meets the end of input.
    vt_input::set_terminal_reader([](std::string&) { return vtio::st_eof; });
    // Start-up makes its temporary log in the current directory; the manual is looked for in VTDIR.
    if (::chdir(vt_fuzz::scratch_dir().c_str()) != 0) return 1;
    ::setenv("VTDIR", vt_fuzz::scratch_dir().c_str(), 1);
    ::setenv("TEMP", vt_fuzz::scratch_dir().c_str(), 1);
    // Exit handlers and the destruction of statics run in reverse order. The chdir call above has
    // already made scratch_dir build its string, so that string still exists when this handler
    // uses it.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(vt_fuzz::scratch_dir(), ec);
    });
    return 0;
}
