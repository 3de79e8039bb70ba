// Damaged auxiliary files through the whole program: each fixture takes the place of one of the
// model's files (the others as the model input writer makes them), and the run ends in the stop
// that names the damaged entry and the file, with its exit code; none of them crashes the run or
// leaves the extra-statement file behind. The fixtures are the example's table file with one
// byte flipped, and the inputs the fuzz targets once found (fuzz/regressions/), whose first four
// bytes give the length of the statement file that follows them, then the table file (those of
// the whole-program targets begin with the byte that chose the model).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "runtime/vt_os_services.hpp"
#include "tools/model_inputs/equation_models.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::model_dir;
using e2e::run_result;

struct damaged_case {
    const char* name;
    const char* model;    // norvak1, norvak3, shrmod, bsvmod or nwtmod
    const char* fixture;  // under tests/e2e/fixtures/ or fuzz/regressions/
    // "axt", "har", "aux" for a statement file and table file together, or "program-axs" and
    // "program-axt" for an input of a whole-program target: a byte that chose the model, then the file
    const char* as;
    int code;
    std::vector<std::string> lines;
};

const damaged_case cases[] = {
    {"SetStatementRow", "norvak1", "fixtures/norvak1-byte4107.axt", "axt", 4,
     {"  %% Header 'IGTN' of the Auxiliary Table file holds -16777213 in row 5, where a set number from 1 to 3 "
      "is expected.\n",
      " (ERROR RETURN FROM ROUTINE:KXRXT1)\n (E-Unexpected IGTN)\n"}},
    {"WrittenCoefficient", "norvak1", "fixtures/norvak1-byte18390.axt", "axt", 4,
     {"  %% Header 'WRCN' of the Auxiliary Table file holds -16777212 in row 1, where a coefficient number from 1 "
      "to 4 is expected.\n",
      " (ERROR RETURN FROM ROUTINE:KXRXT1)\n (E-Unexpected WRCN)\n"}},
    {"StatementCountAboveTheTableFile", "norvak1", "regressions/fuzz_aux_files-oom-1", "aux", 4,
     {"  %% The Auxiliary Statement file gives NUMIG as 855638031, more rows than the Auxiliary Table file of "
      "20027 bytes can hold.\n",
      " (ERROR RETURN FROM ROUTINE:KXRAXS)\n (E-Unexpected NUMIG)\n"}},
    {"SubsetCountAboveTheTableFile", "norvak3", "regressions/fuzz_aux_files-timeout-1", "aux", 4,
     {"  %% The Auxiliary Statement file gives NUMSS as 83886080, more rows than the Auxiliary Table file of "
      "19967 bytes can hold.\n",
      " (ERROR RETURN FROM ROUTINE:KXRAXS)\n (E-Unexpected NUMSS)\n"}},
    {"ArgumentCountsPastTheList", "norvak3", "regressions/fuzz_aux_files-overflow-1", "aux", 1,
     {"  %% Header 'CNIN' of the Auxiliary Table file counts 16777217 arguments up to row 1,\n"
      "    but the argument list has 5.\n",
      " (ERROR RETURN FROM ROUTINE:KXRXT1)\n (E-Auxiliary Table file count out of range)\n"}},
    {"VariableListCountAboveTheTableFile", "norvak3", "regressions/fuzz_program_axs-oom-1", "program-axs", 4,
     {"  %% The Auxiliary Statement file gives XCVCSN as 1080033280, more rows than the Auxiliary Table file of "
      "21663 bytes can hold.\n",
      " (ERROR RETURN FROM ROUTINE:KXRAXS)\n (E-Unexpected XCVCSN)\n"}},
    {"LetterCountAboveTheTableFile", "norvak1", "regressions/fuzz_program_axt-oom-1", "program-axt", 4,
     {"  %% The Auxiliary Table file gives TPCR as 889192448, more rows than the Auxiliary Table file of 20275 "
      "bytes can hold.\n",
      " (ERROR RETURN FROM ROUTINE:KXPROG)\n (E-Unexpected TPCR)\n"}},
    // The models with equations, their files as the writer makes them with levels (--variant levels).
    {"CondensedCountOfTheStatementFile", "bsvmod", "regressions/fuzz_program_eq_axs-internal-1", "program-axs", 4,
     {"  %% The Auxiliary Statement file gives NUMCVC as 238, but header 'VCST' of the Auxiliary Table file has 3 "
      "condensed variables.\n",
      " (ERROR RETURN FROM ROUTINE:KXRXT2)\n (E-KCVC/NUMCVC problem)\n"}},
    {"UpdatedVariablePastTheVariables", "nwtmod", "regressions/fuzz_program_eq_axs-internal-2", "program-axs", 4,
     {"  %% Header 'UDCV' of the Auxiliary Table file holds 1 in row 1, where a variable number from 1 to 0 is "
      "expected.\n",
      " (ERROR RETURN FROM ROUTINE:KXPROG)\n (E-Unexpected UDCV)\n"}},
    {"UpdatedVariableNumberedZero", "bsvmod", "regressions/fuzz_program_eq_axt-internal-1", "program-axt", 4,
     {"  %% Header 'UDCV' of the Auxiliary Table file holds 0 in row 5, where a variable number from 1 to 4 is "
      "expected.\n",
      " (ERROR RETURN FROM ROUTINE:KXPROG)\n (E-Unexpected UDCV)\n"}},
    {"ArgumentSetsAboveTheirRoom", "shrmod", "regressions/fuzz_program_eq_axs-crash-1", "program-axs", 4,
     {"  %% The Auxiliary Statement file makes room (XBVCSN) for 1 argument sets of the condensed and backsolved "
      "variables,\n     but header 'VNIN' of the Auxiliary Table file gives them 2.\n",
      " (ERROR RETURN FROM ROUTINE:KXRXT2)\n (E-DBVCSN error)\n"}},
    {"VariablesOfAProgramDoingNoEquations", "shrmod", "regressions/fuzz_program_eq_axs-internal-3", "program-axs", 4,
     {"  %% The Auxiliary Statement file says the program does no equations (PGDOEQ), but gives the model\n"
      "     4 variables (NUMVC) and 2 equations (NUMEQ).\n",
      " (ERROR RETURN FROM ROUTINE:KXPROG)\n (E-Program flag inconsistency)\n"}},
    {"DamagedInputData", "norvak1", "regressions/fuzz_ha_open_read-overflow-1", "har", 1,
     {"  There is no header \"MAP1\" on the file.\n", " (ERROR RETURN FROM ROUTINE:GetV3HACESSD)\n (E-HEADER NOT FOUND)\n"}},
};

std::string read_bytes(const fs::path& p) { return e2e::slurp(p); }

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

// Puts the fixture in place of the model's own file(s).
void place(const model_dir& d, const damaged_case& c) {
    const std::string bytes = read_bytes(c.fixture[0] == 'f' ? fs::path(E2E_SOURCE_DIR) / c.fixture
                                                             : fs::path(FUZZ_SOURCE_DIR) / c.fixture);
    ASSERT_GE(bytes.size(), 4u) << c.fixture;
    const std::string base = (d.dir / c.model).string();
    if (std::string(c.as) == "aux") {
        std::uint32_t n = 0;
        std::memcpy(&n, bytes.data(), 4);
        n = static_cast<std::uint32_t>(std::min<std::size_t>(n, bytes.size() - 4));
        put(base + ".axs", bytes.substr(4, n));
        put(base + ".axt", bytes.substr(4 + n));
    } else if (std::string(c.as) == "program-axs") {
        put(base + ".axs", bytes.substr(1));
    } else if (std::string(c.as) == "program-axt") {
        put(base + ".axt", bytes.substr(1));
    } else if (std::string(c.as) == "har") {
        put(base + "-in.har", bytes);
    } else {
        put(base + ".axt", bytes);
    }
}

void PrintTo(const damaged_case& c, std::ostream* os) { *os << c.name; }

// The program of the model, and the words the writer makes its files with.
const char* program_of(const std::string& model) {
    if (model == "norvak3") return NORVAK3_PROGRAM;
    if (model == "bsvmod") return BSVMOD_PROGRAM;
    if (model == "nwtmod") return NWTMOD_PROGRAM;
    if (model == "shrmod") return SHRMOD_PROGRAM;
    return NORVAK1_PROGRAM;
}
std::vector<std::string> writer_args_of(const std::string& model) {
    if (model == "bsvmod" || model == "nwtmod" || model == "shrmod") return {"--variant", "levels"};
    return {};
}

class e2e_damaged_aux : public ::testing::TestWithParam<damaged_case> {};

TEST_P(e2e_damaged_aux, StopsNamingTheEntryAndTheFile) {
    const damaged_case& c = GetParam();
    const model_dir d(c.model, writer_args_of(c.model), program_of(c.model), MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const fs::path axt = d.dir / (std::string(c.model) + ".axt");
    const std::string good_axt = read_bytes(axt);
    place(d, c);
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, c.code) << r.out;
    for (const std::string& line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_FALSE(fs::exists(d.dir / (std::string(c.model) + ".exs")));
    // The damaged run leaves the next one free to start: with the good table file back, it runs.
    if (std::string(c.as) == "axt" || std::string(c.as) == "program-axt") {
        put(axt, good_axt);
        const run_result again = d.run_cmf();
        EXPECT_EQ(again.code, 0) << again.out;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, e2e_damaged_aux, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<damaged_case>& i) { return std::string(i.param.name); });

// One value of an integer header of the table file changed, the rest as the writer makes it: a
// number outside the table it indexes stops where it is read, in either reader of the file, and
// one inside it that disagrees with the model's code stops before the simulation uses it.
struct number_case {
    const char* name;
    const char* model;
    const char* header;
    std::int64_t row;
    std::int32_t value;
    std::vector<std::string> lines;
};

void PrintTo(const number_case& c, std::ostream* os) { *os << c.name; }

const number_case number_cases[] = {
    {"SetOfAVariableArgument", "linmod", "VSTN", 1, 0,
     {"  %% Header 'VSTN' of the Auxiliary Table file holds 0 in row 1, where a set number from 1 to 2 is "
      "expected.\n",
      " (ERROR RETURN FROM ROUTINE:KXRXT2)\n (E-Unexpected VSTN)\n"}},
    // A set of the model, but not the one the equation's entries are made over: the equation has
    // fewer rows than its entries reach.
    {"EquationOverAnotherSet", "linmod", "ESTN", 1, 2,
     {" (ERROR RETURN FROM ROUTINE:KXSIM_VT)\n (E-Equation entries outside the matrix)\n"}},
    // VCLV numbers the coefficient holding a variable's levels values.
    {"LevelsPastTheCoefficients", "linmod", "VCLV", 1, 4,
     {"  %% Header 'VCLV' of the Auxiliary Table file holds 4 in row 1, where a coefficient number (0 or less "
      "for none) from -2147483648 to 3 is expected.\n",
      " (ERROR RETURN FROM ROUTINE:KXRXT2)\n (E-Unexpected VCLV)\n"}},
    // A coefficient of the model, but not one value for each component of x (A is 40 by 40).
    {"LevelsOfAnotherSize", "linmod", "VCLV", 1, 1,
     {"\n  The levels coefficient of variable x does not hold one real value for each of its 40 components.\n",
      " (ERROR RETURN FROM ROUTINE:KXPROG)\n (E-Unexpected VCLV)\n"}},
    {"SetOfALoop", "norvak3", "LPSN", 1, 0,
     {"  %% Header 'LPSN' of the Auxiliary Table file holds 0 in row 1, where a set number from 1 to 3 is "
      "expected.\n",
      " (ERROR RETURN FROM ROUTINE:KXRXT1)\n (E-Unexpected LPSN)\n"}},
};

class e2e_damaged_numbers : public ::testing::TestWithParam<number_case> {};

TEST_P(e2e_damaged_numbers, StopWhereTheTableFileIsRead) {
    const number_case& c = GetParam();
    const std::string model = c.model;
    const bool linmod = model == "linmod";
    const model_dir d(model, {}, linmod ? LINMOD_PROGRAM : NORVAK3_PROGRAM, MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    model_inputs::options o;
    std::string error;
    ASSERT_TRUE(model_inputs::parse_command_line({model, d.dir.string()}, o, error)) << error;
    model_inputs::model_description m = linmod ? model_inputs::describe_equation_model(o, model_inputs::linear_model(o))
                                               : model_inputs::describe_model(o);
    bool changed = false;
    for (model_inputs::aux_header& h : m.axt)
        if (h.name == c.header && c.row <= static_cast<std::int64_t>(h.ints.size())) {
            h.ints[static_cast<std::size_t>(c.row - 1)] = c.value;
            h.library_written = false;
            changed = true;
        }
    ASSERT_TRUE(changed) << c.header;
    // The library's settings as the writer starts with them, so that the file records the same compiler.
    e2e::start_library_reader();
    std::string errmes;
    vtscmp(errmes);
    model_inputs::write_table_file((d.dir / (model + ".axt")).string(), m);
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 4) << r.out;
    for (const std::string& line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(cases, e2e_damaged_numbers, ::testing::ValuesIn(number_cases),
                         [](const ::testing::TestParamInfo<number_case>& i) { return std::string(i.param.name); });

}  // namespace
