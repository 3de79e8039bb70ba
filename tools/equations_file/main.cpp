// Writes a generated Equations file: equations_file <path> <ha|4b> <equations> [exogenous columns]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/unit_pool.hpp"
#include "runtime/vtrcon.hpp"
#include "tools/equations_file/equations_file.hpp"

// Checks the arguments, prepares the runtime, generates a model and writes it out. The runtime is
// reset and given its defaults, and vtunit is called, before generate and write_file run. Bad
// arguments end with status 2, a failed write with status 1.
int main(int argc, char** argv) {
    if (argc < 4 || (std::string(argv[2]) != "ha" && std::string(argv[2]) != "4b")) {
        std::fprintf(stderr, "usage: equations_file <path> <ha|4b> <equations> [exogenous columns]\n");
        return 2;
    }
    const int n = std::atoi(argv[3]);
    // An omitted column count follows the equations: 25 equations give 25 / 10 + 1 = 3 columns.
    const int nexog = argc > 4 ? std::atoi(argv[4]) : n / 10 + 1;
    if (n < 1 || nexog < 0) {
        std::fprintf(stderr, "equations_file: the counts must be positive\n");
        return 2;
    }
    vtrun::reset();
    vtrun::apply_defaults(0);
    std::string errmes;
    std::int32_t u = 0;
    vtunit("begin", u, errmes);
    const equations_file::model m = equations_file::generate(n, nexog);
    if (!equations_file::write_file(argv[1], argv[2], m, errmes)) {
        std::fprintf(stderr, "equations_file: %s\n", errmes.c_str());
        return 1;
    }
    std::printf("%s: %d equations, %d columns, %d values\n", argv[1], m.nequat, m.totcol(), m.totnz());
    return 0;
}
