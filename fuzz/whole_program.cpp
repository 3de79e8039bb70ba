// The whole-program runs of the fuzz targets (see whole_program.hpp).
#include "fuzz/whole_program.hpp"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "programs/data_module.hpp"
#include "programs/program_blocks.hpp"

int vt_fuzz_norvak1_main(int argc, char** argv);
int vt_fuzz_norvak3_main(int argc, char** argv);

namespace vt_fuzz {

namespace {

struct model_files {
    std::string base;
    int (*main)(int, char**);
    std::map<std::string, std::string> files;  // name -> contents, as shipped in examples/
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

// The blocks of the main program and the data module, as a program starts with them.
void reset_program_blocks() {
    program_blocks::reset_all();
    model_c1::reset();
}

}  // namespace

void run_model_program(std::string_view damaged_extension, const std::uint8_t* data, std::size_t size) {
    if (size < 1) return;
    const model_files& m = model((data[0] & 1) != 0);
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

}  // namespace vt_fuzz
