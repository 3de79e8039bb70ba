// lu_model_matrix N [file]: writes the generated matrix of order N in coordinate form
// (Matrix Market, real general) to the file or standard output, with its parameters.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/lu_model_matrix/lu_model_matrix.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lu_model_matrix N [file]\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    if (n < 1) {
        std::fprintf(stderr, "N must be a positive integer\n");
        return 2;
    }
    const lu_model_matrix::parameters p;
    const auto t = lu_model_matrix::generate(n, p);
    std::FILE* f = argc > 2 ? std::fopen(argv[2], "w") : stdout;
    if (!f) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    std::fprintf(f, "%%%%MatrixMarket matrix coordinate real general\n%% %s\n%d %d %zu\n", p.describe().c_str(), n, n,
                 t.row.size());
    for (std::size_t k = 0; k < t.row.size(); ++k) std::fprintf(f, "%d %d %.9g\n", t.row[k], t.col[k], t.val[k]);
    if (f != stdout) std::fclose(f);
    return 0;
}
