// The whole-program runs of the fuzz targets (see whole_program.hpp).
#include "fuzz/whole_program.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "programs/data_module.hpp"
#include "programs/program_blocks.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"

int vt_fuzz_norvak1_main(int argc, char** argv);
int vt_fuzz_norvak3_main(int argc, char** argv);
int vt_fuzz_shrmod_main(int argc, char** argv);
int vt_fuzz_bsvmod_main(int argc, char** argv);
int vt_fuzz_nwtmod_main(int argc, char** argv);

namespace vt_fuzz {

namespace {

struct model_files {
    std::string base;
    int (*main)(int, char**);
    std::map<std::string, std::string> files;  // name -> contents, as shipped
};

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

const model_files& model(bool second) {
    static const std::vector<model_files> models = [] {
        std::vector<model_files> m{{"norvak1", &vt_fuzz_norvak1_main, {}}, {"norvak3", &vt_fuzz_norvak3_main, {}}};
        for (model_files& x : m)
            for (const char* ext : {".axs", ".axt", ".cmf", "-in.har"})
                x.files[x.base + ext] = slurp(std::string(VT_SOURCE_DIR) + "/examples/" + x.base + "/" + x.base + ext);
        return m;
    }();
    return models[second ? 1 : 0];
}

// The models with equations: their files as make_model_inputs writes them (--variant levels) and
// a Command file of a short simulation, in fuzz/models/<model>/.
const model_files& equation_model(std::uint8_t choice) {
    static const std::vector<model_files> models = [] {
        std::vector<model_files> m{{"shrmod", &vt_fuzz_shrmod_main, {}},
                                   {"bsvmod", &vt_fuzz_bsvmod_main, {}},
                                   {"nwtmod", &vt_fuzz_nwtmod_main, {}}};
        for (model_files& x : m)
            for (const char* ext : {".axs", ".axt", ".cmf", "-in.har"})
                x.files[x.base + ext] = slurp(std::string(VT_SOURCE_DIR) + "/fuzz/models/" + x.base + "/" + x.base + ext);
        return m;
    }();
    return models[choice % models.size()];
}

// The blocks of the main program and the data module, as a program starts with them.
void reset_program_blocks() {
    program_blocks::reset_all();
    model_c1::reset();
}

void run_program(const model_files& m, std::string_view damaged_extension, const std::uint8_t* data,
                 std::size_t size) {
    const std::string damaged = m.base + "." + std::string(damaged_extension);
    run_input([&] {
        reset_program_blocks();
        for (const auto& [name, contents] : m.files) {
            if (name == damaged)
                write_scratch(name, data + 1, size - 1);
            else
                write_scratch(name, reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());
        }
        // The program finds its auxiliary files beside itself: a stand-in of its name is put there.
        const std::string program = write_scratch(m.base, nullptr, 0);
        std::vector<std::string> args{program, "-cmf", m.base + ".cmf"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        m.main(static_cast<int>(args.size()), argv.data());
    });
}

// Whether the lines of a run stopped by a table check say which entry of the table file is wrong.
bool names_the_entry(const model_files& m, const std::string& lines) {
    if (lines.find(" %% ") != std::string::npos || lines.find("%%Error-") != std::string::npos) return true;
    constexpr std::string_view stop = "(E-Unexpected ";
    const std::size_t at = lines.rfind(stop);
    if (at != std::string::npos && at + stop.size() + 5 <= lines.size() && lines[at + stop.size() + 4] == ')' &&
        m.files.at(m.base + ".axt").find(lines.substr(at + stop.size(), 4)) != std::string::npos)
        return true;
    // The stops on the statement file's program flags name what they refuse.
    for (const char* flags : {"(E-Program flag inconsistency)", "(E-Expect UCSHM false)"})
        if (lines.find(flags) != std::string::npos) return true;
    // The record layer's own stops on a header it cannot parse (its type, lengths or counts).
    for (const char* layer : {"(ERROR RETURN FROM ROUTINE:parse_", "(ERROR RETURN FROM ROUTINE:read_Header_"})
        if (lines.find(layer) != std::string::npos) return true;
    return false;
}

}  // namespace

void run_model_program(std::string_view damaged_extension, const std::uint8_t* data, std::size_t size) {
    if (size < 1) return;
    run_program(model((data[0] & 1) != 0), damaged_extension, data, size);
}

void run_equation_model_program(std::string_view damaged_extension, const std::uint8_t* data, std::size_t size) {
    if (size < 1) return;
    const model_files& m = equation_model(data[0]);
    // The run's terminal lines are kept (and shown on the error stream with VT_FUZZ_VERBOSE=1).
    static std::string lines;
    static const bool verbose = std::getenv("VT_FUZZ_VERBOSE") != nullptr;
    lines.clear();
    vt_output::set_terminal_sink([](std::string_view l) {
        lines.append(l);
        lines += '\n';
        if (verbose) std::fprintf(stderr, "%.*s\n", static_cast<int>(l.size()), l.data());
    });
    run_program(m, damaged_extension, data, size);
    // An internal error is the table checks' class too, but they say which entry of the file is
    // wrong: a line " %% ..." before the stop, or the stop "E-Unexpected <header>" naming a header
    // of the table file; the record layer names the file and the header it could not read
    // ("%%Error-Encountered error while reading file ...") or stops in its parser of the header;
    // the checks of the statement file's program flags name the flags. Any other is a finding. The flag stays as the run left it until the next
    // run starts.
    if (vtbas1_variables::vtinternalerroroccurred && !names_the_entry(m, lines)) {
        std::fprintf(stderr, "%s: the damaged .%.*s ended the run in an internal error:\n%s\n", m.base.c_str(),
                     static_cast<int>(damaged_extension.size()), damaged_extension.data(), lines.c_str());
        std::abort();
    }
}

}  // namespace vt_fuzz
