// The main program of a generated model program: one fixed template for every model, whose
// parameters are the program's identity line, its model-compiler stamp, its base name, its data
// module (the fixed callbacks) and its generated statement sequencer. Both model programs
// instantiate it from their own main().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace model_program {

// The run state the main program hands the generated sequencer on every pass.
struct sequencer_args {
    std::int32_t sertab = 1;     // passed on to the SET statements
    bool fstpas = false;         // the first full pass of the run
    std::int32_t* rangeflag = nullptr;  // 0 when the pass starts, 1 once the range checks were made
    std::int32_t kstepa = 0, kmstsl = 1, ksinta = 1;
    bool autacc = false;
    double silen = 1.0, minsil = 0.0;
    char minsfl = 's', udrtst = 'b', inrtst = 'y';
    std::int32_t* ovok = nullptr;    // out: 0 when a range check failed
    std::int32_t* contsi = nullptr;  // out: under automatic accuracy, the subinterval goes on
    std::int32_t axtun = 0;          // Auxiliary Table unit
};

using sequencer = void (*)(sequencer_args& a, std::string& errmes);

struct program_identity {
    std::string_view prognv;     // identity line (at most 70 characters)
    std::string_view stamp;      // when the model compiler ran (40 characters)
    std::string_view base_name;  // of the auxiliary files
    std::int32_t version = 41000;
    void (*register_callbacks)() = nullptr;  // the data module's fixed callbacks
    sequencer m00001 = nullptr;
};

// Runs the whole program; it ends in termination::vtstop or termination::error_stop.
[[noreturn]] void kxprog(const program_identity& id, int argc, char** argv);

// The template: Model gives prognv, stamp, base_name, version, register_callbacks and m00001.
template <typename Model>
int model_main(int argc, char** argv) {
    static constexpr program_identity id{Model::prognv, Model::stamp, Model::base_name, Model::version,
                                         &Model::register_callbacks, &Model::m00001};
    kxprog(id, argc, argv);
}

// The range checks of the initial values, made once a pass (the pass's range-check flag) on the
// first full pass and on post-simulation pass 3; a failure comes back in ovok and contsi.
void initial_range_checks(sequencer_args& a, std::string& errmes);

// The year text of the banner (9 characters) and the package directory recorded when the model
// compiler generated the program (22 characters).
inline constexpr std::string_view banner_year = "2018";
inline constexpr std::string_view generation_vtdir = "/opt/vortane";

}  // namespace model_program
