// show_model_result: prints the sums WGT2 that a model program wrote into DIR/MODEL-out.har (or
// DIR/MODEL-out.txt, from the inputs of the text-data variant) beside
// the sums the input writer expects (DIR/MODEL-wgt2.expected) and says whether they agree bit for
// bit. Exit code 0 when they do, 1 otherwise.
//
//   show_model_result MODEL DIR N1 N2
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "model_inputs.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

bool to_int(std::string_view s, std::int32_t& v) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && v > 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::int32_t n1 = 0, n2 = 0;
    const model_identity::model_program* m = argc == 5 ? model_identity::find_model(argv[1]) : nullptr;
    if (m == nullptr || !to_int(argv[3], n1) || !to_int(argv[4], n2)) {
        std::fprintf(stderr, "usage: show_model_result MODEL DIR N1 N2\n");
        return 1;
    }
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    const std::filesystem::path dir(argv[2]);
    std::vector<float> got, want;
    std::string error;
    // The inputs of the text-data variant name a text output file.
    std::filesystem::path out = dir / model_identity::output_file_name(*m, true);
    if (!std::filesystem::exists(out)) out = dir / model_identity::output_file_name(*m);
    if (!model_inputs::read_result(out.string(), model_identity::write_header,
                                   n1, n2, got, error) ||
        !model_inputs::read_expected((dir / (std::string(m->base_name) + "-wgt2.expected")).string(), want, error)) {
        std::fprintf(stderr, "show_model_result: %s\n", error.c_str());
        return 1;
    }
    std::printf("%6s %6s %16s %16s\n", "row", "column", "WGT2", "expected");
    for (std::int32_t i = 1; i <= n2; ++i)
        for (std::int32_t j = 1; j <= n1; ++j) {
            const std::size_t c = static_cast<std::size_t>((j - 1) + (i - 1) * n1);
            std::printf("%6d %6d %16s %16s\n", j, i, m_str::str_from_re(got[c], "1PG15.7E2").chars().c_str(),
                        c < want.size() ? m_str::str_from_re(want[c], "1PG15.7E2").chars().c_str() : "-");
        }
    const bool same = model_inputs::same_bits(got, want);
    std::printf("%s\n", same ? "The sums agree bit for bit with the expected ones."
                             : "The sums DIFFER from the expected ones.");
    return same ? 0 : 1;
}
