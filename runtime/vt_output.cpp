// The message writer. (First cut: lines to the terminal with their leading blank.)
#include "runtime/vt_output.hpp"

#include <cstdio>
#include <string>

namespace vt_output {

void vt_to_out_1(char mode, std::int32_t unit_nr, const str& s1) {
    (void)mode;
    (void)unit_nr;
    std::string text = s1.chars();
    std::size_t start = 0;
    while (true) {
        std::size_t brk = text.find("\\\\n", start);
        std::string line = text.substr(start, brk == std::string::npos ? std::string::npos : brk - start);
        std::fprintf(stdout, " %s\n", line.c_str());
        if (brk == std::string::npos) break;
        start = brk + 3;
    }
}

}  // namespace vt_output
