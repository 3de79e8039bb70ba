// The writer of the inputs of the model programs norvak1 and norvak3: the two auxiliary files
// that the model compiler writes beside a generated program (statement file and table file),
// the data file, the command file and the expected result, for sizes and data chosen on the
// command line, and damaged variants of them for tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "programs/model_identity.hpp"

namespace model_inputs {

inline constexpr std::int32_t max_set12_size = 10'000;
inline constexpr std::int32_t max_set3_size = 10'000'000;
inline constexpr std::int32_t axs_version = 62;

enum class value_kind { exact, random };

struct options {
    const model_identity::model_program* model = nullptr;
    std::string outdir;
    std::int32_t n1 = 4, n2 = 3, n3 = 20;  // sizes of sets 1, 2 and 3
    value_kind values = value_kind::random;
    std::uint64_t seed = 1;
    bool set3_names = true;
    // Element names written to header element_names_header of the data file, for SETs that read
    // their elements from it; with rows_from_file set 1 does, instead of having fixed names.
    std::vector<std::string> element_names;
    bool rows_from_file = false;
    bool svfm = false;  // the table file asks for the interpreter's stacks (header SVFM "y")
    // A text data file of the modeller's own values for the data file of a model with equations:
    // one array for each of its headers, in their order (empty: the writer's own values).
    std::string data_from;
    std::string variant;         // empty for the sound files
    std::string variant_header;  // the header of missing-header=H and header-size=H
};

// The variants: what each one damages.
inline constexpr std::array<std::string_view, 27> variant_names{
    "stale-stamp",     // both auxiliary files from an earlier model-compiler run than the program
    "ax-mismatch",     // the table file from another run than the statement file
    "xsvn61",          // statement-file layout version 61
    "missing-header",  // header H left out of the table file
    "header-size",     // header H of the table file with one row (string) too many
    "map-range",       // one value of MAP1 is N1 + 1
    "check-on-read",   // the set name stored with C3 on the data file differs from the model's
    "release",         // the table file written by another package release
    "overflow",        // two C3 values of 3e38 on one WGT2 cell: the sum overflows single precision
    "text-data",       // sound files, but both data files are text data files (MODEL-in.txt, MODEL-out.txt)
    "singular-numeric",     // model L: rows 1 and 2 of A equal
    "singular-structural",  // model L: rows 1 and 2 of A with their only entry in column 1
    "singular-rounding",    // model L: A dense, its last column column 1 / 3 + column 2 * 0.7 in single precision
    "ranges",               // declared ranges: MAP1 GE 1, C3 GE -100 and LE 100, WGT2 GT -1000000; model P: X2 GT 0
    "double-ranges",        // the same ranges, coefficients held in double precision (COPR 8)
    "axs-cut",              // the statement file ends after the first record of its BENF section
    "elad-overlap",         // ELAD starts set 2 at the last fixed name of set 1
    "postsim",              // model P with a POSTSIM part: set SP, X1P read, R = X1 / X2, both written to OUTDATA
    "flag-pcshm",           // models with equations: the statement file's PCSHM flag false
    "flag-ndewk",           // models with equations: its NDEWK flag true
    "flag-pgdost",          // models with equations: its PGDOST flag true
    "flag-skpsmd",          // models with equations: its SKPSMD flag false
    // models with equations with levels values: those of x in LV; x1, x2, y in X1, X2, Y; x, s, y, t
    // in X, S, Y, T (model N always has its own)
    "levels",
    "complementarity",      // models with equations with one complementarity
    "no-newton-variable",   // model N compiled without the Newton variable "$del_Newton"
    "with-v",               // model N with the level V = X1 Y and its variable v before "$del_Newton"
    "backsolved-v",         // the same with v backsolved from its equation
};

// The header of the data file that holds the names of --element-names.
inline constexpr std::string_view element_names_header = "ELNM";

// True when the model declares ranges for its coefficients.
inline bool declared_ranges(const options& o) {
    return o.variant == "ranges" || o.variant == "double-ranges";
}

// True when the data files of these options are text data files.
inline bool text_data(const options& o) {
    return o.variant == "text-data";
}

// Reads the words after the program name; false with a message when they are refused.
bool parse_command_line(const std::vector<std::string>& args, options& o, std::string& error);
std::string usage();

// ---- what the model compiler writes ----------------------------------------------------------

// One header of the table file: strings of strlen characters, or a matrix of integers held
// column by column.
struct aux_header {
    std::string name;
    char kind = 'i';  // 'c' or 'i'
    std::int64_t rows = 0;
    std::int32_t cols = 1;
    std::int32_t strlen = 0;
    std::string chars;
    std::vector<std::int32_t> ints;
    std::string long_name;
    bool library_written = false;  // XXPR as the library writes it
};

// Flags of the first program record of the statement file, in their order on file.
enum program_flag : std::size_t {
    pgdods,
    pgdoeq,
    pgdoud,
    skpsmd,
    pgdsim,
    pgdost,
    lowmem,
    pgdowr,
    ndewk,
    extuf,
    extif,
    anyinu,
    ucshm,
    pcshm,
    oldtx,
    pgdoas,
    allexs,
    program_flag_count
};
// Counts of the second program record, in their order on file.
enum program_count : std::size_t {
    numcs,
    numvc,
    numeq,
    numfl,
    numst,
    numss,
    numrd,
    numwr,
    numds,
    nvcstn,
    neqstn,
    ncsstn,
    numas,
    numtr,
    numcp,
    program_count_count
};

struct loop_record {
    std::int32_t igno = 0;
    char begin_end = 'b';
};

// The statement file: its sections in the order written.
struct statement_file {
    std::int32_t version = axs_version;
    std::array<std::int32_t, 4> benf1{};  // numcvc, xcvcsn, numbvc, xbvcsn
    std::array<std::int32_t, 3> benf2{};  // numig, tcsrig, tcsmvc
    std::int32_t numin = 0;
    std::int32_t numfm = 0;
    std::array<std::int32_t, 2> benf5{};  // topeqoccinfo, topvcoccinfo
    std::array<std::int32_t, 9> qren{};   // interpreter sizes, mxqrstr last
    std::array<bool, program_flag_count> flags{};
    std::array<std::int32_t, program_count_count> counts{};
    std::array<std::int32_t, 5> bpnf3{};  // neqpg, ndspg, nwrpg, tnumce, neqstp
    std::string inffil;                   // 512 characters on file
    std::string datexs;                   // 40 characters on file
    std::vector<loop_record> loops;       // statement records after BCBC
    bool cut_after_benf1 = false;         // the file ends after the first BENF record
};

struct model_description {
    statement_file axs;
    std::vector<aux_header> axt;  // the table file in writing order, after the creation information
    const aux_header* header(std::string_view name) const;
};

// Everything the model compiler writes for these options, the variant applied.
model_description describe_model(const options& o);

// The records of the statement file, each without its length words.
std::vector<std::string> statement_records(const statement_file& s);

// ---- data --------------------------------------------------------------------------------------

struct model_data {
    std::vector<std::int32_t> map1, map2;  // positions in sets 1 and 2 of each element of set 3
    std::vector<float> c3;
};

model_data make_data(const options& o);

// WGT2(j, i), column by column (n1 rows): the sum over k ascending, in double, of c3(k) with
// map1(k) = j and map2(k) = i, rounded to single; a k mapped outside set 1 or 2 adds nothing.
std::vector<float> expected_wgt2(std::int32_t n1, std::int32_t n2, const std::vector<std::int32_t>& map1,
                                 const std::vector<std::int32_t>& map2, const std::vector<float>& c3);

// ---- files -------------------------------------------------------------------------------------

// File names in the output directory.
std::string statement_file_name(const options& o);  // MODEL.axs
std::string table_file_name(const options& o);      // MODEL.axt
std::string data_file_name(const options& o);       // MODEL-in.har (MODEL-in.txt for text data)
std::string command_file_name(const options& o);    // MODEL.cmf
std::string expected_file_name(const options& o);   // MODEL-wgt2.expected

void write_statement_file(const std::string& path, const statement_file& s);
void write_table_file(const std::string& path, const model_description& d);
void write_data_file(const std::string& path, const options& o, const model_description& d,
                     const model_data& data);
// The two mappings and the values over set 3 as three arrays of a text data file, in the order the
// model READs them.
void write_text_data_file(const std::string& path, const model_data& data);
void write_command_file(const std::string& path, const options& o);
void write_expected_file(const std::string& path, const std::vector<float>& wgt2);

// ---- results -----------------------------------------------------------------------------------

// The rows x cols reals of header h of a header-array file (column by column) through the
// library's reader; false with a message when the file or header is missing or its sizes differ.
// A path ending in ".txt" is a text data file: its first array is read, whatever its header.
bool read_result(const std::string& path, std::string_view header, std::int32_t rows, std::int32_t cols,
                 std::vector<float>& values, std::string& error);
// The long name of a header of a header-array file.
bool read_long_name(const std::string& path, std::string_view header, std::string& lname, std::string& error);
// The count reals of header h of a tagged sequential ("4b") file: the record holding its name,
// then its counted records; false with a message when the file or header is missing or it holds
// another count.
bool read_tagged_result(const std::string& path, std::string_view header, std::int32_t count,
                        std::vector<float>& values, std::string& error);
// The set names and element names that header h of a header-array file carries (both empty
// when it carries none); false with a message when the file or header is missing.
bool read_sets(const std::string& path, std::string_view header, std::vector<std::string>& setnames,
               std::vector<std::string>& elements, std::string& error);
// The strings of character header h of a header-array file, trailing blanks dropped; false with
// a message when the file or header is missing.
bool read_strings(const std::string& path, std::string_view header, std::vector<std::string>& strings,
                  std::string& error);
// The two mappings and the values over set 3 of a data file.
bool read_data(const std::string& path, model_data& data, std::string& error);
// The same three arrays, of n3 values each, from a text data file.
bool read_text_data(const std::string& path, std::int32_t n3, model_data& data, std::string& error);
// The arrays of a text data file in their order, the k-th of rows[k] x cols[k] reals, into
// values; false with a message when the file cannot be read or an array has another size.
bool read_text_arrays(const std::string& path, const std::vector<std::int32_t>& rows,
                      const std::vector<std::int32_t>& cols, std::vector<std::vector<float>>& values,
                      std::string& error);
// The reals of a file written by write_expected_file.
bool read_expected(const std::string& path, std::vector<float>& values, std::string& error);
// A copy of the header-array file in as out with every header but `header` (a damaged file for
// the tests of its readers); false with a message when in cannot be opened.
bool copy_without_header(const std::string& in, const std::string& out, std::string_view header, std::string& error);
// Equal bit for bit.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b);

// Writes every file into the output directory (made when missing). Returns 0, or 1 after a
// message on the error stream when the directory cannot be made or a size cannot be held.
int write_all(const options& o);

}  // namespace model_inputs
