// Identity of the two generated model programs and the names that the programs, the writer of
// their input files (tools/model_inputs) and the tests share: base names, model-compiler stamps,
// data files, logical file names and headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace model_identity {

// What a model does: data processing only, or a simulation of a linear model (L), of a
// model in percentage changes (P), of the share model (S) or of the levels model solved by
// Newton's method (N).
enum class model_kind { data, linear, percentage, share, newton };

struct model_program {
    std::string_view base_name;     // auxiliary files <base>.axs and <base>.axt; command file <base>.cmf
    std::string_view prognv;        // identity line compiled into the program (at most 70 characters)
    std::int32_t version;           // program version integer given to the start-up
    std::string_view stamp;         // when the model compiler ran (40 characters, blank-padded)
    bool has_loop;                  // the result is summed by a LOOP statement
    std::int32_t sum_formula_line;  // line of the summing FORMULA in the model's KDL file
    model_kind kind = model_kind::data;
    // The model compiler substituted a variable out, to be backsolved after each step (model S:
    // x from its equation x(c) = s(c) + y).
    bool backsolved = false;
};

inline constexpr model_program norvak1{"norvak1", "<norvak1 28-SEP-2018 (a KELDO-generated program)>",
                                       41000,     "at 12:20:57 on 28-SEP-2018",
                                       false,     17};
inline constexpr model_program norvak3{"norvak3", "<norvak3 28-SEP-2018 (a KELDO-generated program)>",
                                       41000,     "at 12:21:22 on 28-SEP-2018",
                                       true,      18};

// The test models with equations; their programs are built from the generated code in tests/e2e.
inline constexpr model_program linmod{"linmod", "<linmod 28-SEP-2018 (a KELDO-generated program)>",
                                      41000,    "at 12:22:10 on 28-SEP-2018",
                                      false,    0,
                                      model_kind::linear};
inline constexpr model_program pctmod{"pctmod", "<pctmod 28-SEP-2018 (a KELDO-generated program)>",
                                      41000,    "at 12:22:41 on 28-SEP-2018",
                                      false,    0,
                                      model_kind::percentage};
inline constexpr model_program shrmod{"shrmod", "<shrmod 28-SEP-2018 (a KELDO-generated program)>",
                                      41000,    "at 12:23:05 on 28-SEP-2018",
                                      false,    0,
                                      model_kind::share};

// Model S as the model compiler writes it when told to backsolve for x.
inline constexpr model_program bsvmod{"bsvmod", "<bsvmod 28-SEP-2018 (a KELDO-generated program)>",
                                      41000,    "at 12:23:40 on 28-SEP-2018",
                                      false,    0,
                                      model_kind::share, true};
inline constexpr model_program nwtmod{"nwtmod", "<nwtmod 28-SEP-2018 (a KELDO-generated program)>",
                                      41000,    "at 12:23:37 on 28-SEP-2018",
                                      false,    0,
                                      model_kind::newton};

inline constexpr std::size_t stamp_width = 40;
inline constexpr std::int32_t zero_formula_line = 15;  // FORMULA WGT2 = 0, in both models

// The program of that base name, or nullptr.
inline const model_program* find_model(std::string_view base_name) {
    if (base_name == norvak1.base_name) return &norvak1;
    if (base_name == norvak3.base_name) return &norvak3;
    if (base_name == linmod.base_name) return &linmod;
    if (base_name == pctmod.base_name) return &pctmod;
    if (base_name == shrmod.base_name) return &shrmod;
    if (base_name == bsvmod.base_name) return &bsvmod;
    if (base_name == nwtmod.base_name) return &nwtmod;
    return nullptr;
}

// Data files, named in the command file <base>.cmf under the logical names of the model.
inline constexpr std::string_view input_logical_name = "INDATA";
inline constexpr std::string_view output_logical_name = "OUTDATA";
// The data files are header-array files, or text data files when `text` is set.
inline std::string input_file_name(const model_program& m, bool text = false) {
    return std::string(m.base_name) + (text ? "-in.txt" : "-in.har");
}
inline std::string output_file_name(const model_program& m, bool text = false) {
    return std::string(m.base_name) + (text ? "-out.txt" : "-out.har");
}

// Headers of the input file: the two set mappings (integers over set 3) and the values summed
// (reals over set 3, with set and element information).
inline constexpr std::string_view map1_header = "MAP1";
inline constexpr std::string_view map2_header = "MAP2";
inline constexpr std::string_view c3_header = "CTHR";

// The WRITE of the result WGT2 (reals over set 1 by set 2) to the output file.
inline constexpr std::string_view write_header = "WGT2";
inline constexpr std::string_view write_long_name = "Sums of C3 over the entries mapped to each cell";

// The LOOP of norvak3 over set 3 (its name in the loop messages).
inline constexpr std::string_view loop_name = "SUMENTRIES";

// Model L: headers of its data file and the logical name of the file.
inline constexpr std::string_view lin_a_header = "AMAT";
inline constexpr std::string_view lin_g_header = "GMAT";
inline constexpr std::string_view lin_lv_header = "LEVL";

// Model P: headers of X1, X2, Y and B.
inline constexpr std::string_view pct_x1_header = "XONE";
inline constexpr std::string_view pct_x2_header = "XTWO";
inline constexpr std::string_view pct_y_header = "YTOT";
inline constexpr std::string_view pct_b_header = "BEXP";
// Model P with its POSTSIM part: the header of the post-simulation ratio R = X1 / X2 on the
// output file.
inline constexpr std::string_view pct_ratio_header = "RATI";
// and of X1 as a READ of the POSTSIM part finds it on the data file.
inline constexpr std::string_view pct_x1_read_header = "XORI";

// Model S: headers of X(COM), S(COM), Y and T.
inline constexpr std::string_view shr_x_header = "XCOM";
inline constexpr std::string_view shr_s_header = "SHAR";
inline constexpr std::string_view shr_y_header = "YLEV";
inline constexpr std::string_view shr_t_header = "TOTL";

// Model N: headers of X1, X2, Y and W.
inline constexpr std::string_view nwt_x1_header = "NWX1";
inline constexpr std::string_view nwt_x2_header = "NWX2";
inline constexpr std::string_view nwt_y_header = "NWYS";
inline constexpr std::string_view nwt_w_header = "NWWG";

}  // namespace model_identity
