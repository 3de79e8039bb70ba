// Records of Equations and Solution files: the model record (MODL), the variables (VARS, VNCP),
// the number of equations (NROW) and the equation matrix (NONZ, RPOS, CPTR), each with its reader
// and its writer, in both ways a file can be written: "ha" (a header-array file on a stream unit
// with its header index) and "4b" (a tagged sequential file: a record holding the 4-character tag,
// then the data records, found again with posfil).
//
// Layouts (widths in characters, integers 4-byte little-endian):
//   MODL "ha": character header of 3 strings of 60: model name, version number in digits,
//               model identifier.
//        "4b": tag, then one record: 4 blanks | model name 8 | version | identifier 60.
//   VARS "ha": character header, one string of 15 per variable.
//        "4b": tag, then one record: 4 blanks | number of names | name length, then the names as
//               counted character records (wr1c1b, fill 4 blanks).
//   VNCP "ha": integer header, one value per variable.  "4b": tag, counted integer records.
//   NROW "ha": 1 x 1 integer header.  "4b": tag, then one record: 4 blanks | number of equations.
//   NONZ, RPOS, CPTR "ha": real / integer / integer headers of (count x 1).
//        "4b": tag, then counted real / integer / integer records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

namespace solution_records {
inline constexpr std::size_t model_name_len = 8;
inline constexpr std::size_t model_id_len = 60;
inline constexpr std::int32_t var_name_len = 15;
inline constexpr std::string_view tag_fill = "    ";
inline constexpr std::string_view newton_variable = "$del_newton";

// The counts of an existing Equations file that rdneq compares with the model's.
struct equations_counts {
    std::int32_t nvar = 0;     // variables
    std::int32_t mmcomp = 0;   // largest number of components of a variable
    std::int64_t totcol = 0;   // columns: components of all variables
    std::int32_t nequat = 0;   // equations (rows)
    std::int64_t totnz = 0;    // nonzero values of the matrix
};

// One tag record of a "4b" file (the 4-character tag, blank-padded).
void write_tag(std::int32_t unit, std::string_view tag, std::string& errmes);
}  // namespace solution_records

// ---- MODL ------------------------------------------------------------------------------------
// Reads the model record. With readtypeknown false the file's write type is found first (vtflwt)
// and returned in readtype. A missing or damaged record stops with
// "E-Problem getting model version number" (15500).
void rmodel(std::int32_t unit, bool readtypeknown, std::string& readtype, std::string& model,
            std::int32_t& versio, std::string& modeli, std::string& errmes);
// Writes it ("ha" or "4b"); name and identifier are cut to 8 and 60 characters.
void wrmodel(std::int32_t unit, std::string_view writetype, std::string_view model, std::int32_t versio,
             std::string_view modeli, std::string& errmes);

// ---- VARS, VNCP ------------------------------------------------------------------------------
// Reads the names (15 characters) and component counts of the variables into var(1..nvar) and
// ncomp(1..nvar), at most mmvnme of them (name1 names that capacity in the report). mmcomp is the
// largest component count. Names of another length stop with "E-NCRead/LLVC problem", a read
// type other than "ha" and "4b" with "E-Unexpected ReadType:", counts that disagree between the
// two headers or a negative component count with their own texts (all 15500).
void rdvars(std::int32_t unit, bool readtypeknown, std::string& readtype, std::int32_t mmvnme,
            std::string_view name1, std::int32_t& mmcomp, std::int32_t& nvar, vt::array1<std::string>& var,
            vt::array1<std::int32_t>& ncomp, std::string& errmes);
void wrvars(std::int32_t unit, std::string_view writetype, std::int32_t nvar, const vt::array1<std::string>& var,
            const vt::array1<std::int32_t>& ncomp, std::string& errmes);

// ---- NROW and the matrix ---------------------------------------------------------------------
void wrnrow(std::int32_t unit, std::string_view writetype, std::int32_t nequat, std::string& errmes);
// Writes NONZ (a(1..totnz)), RPOS (irn(1..totnz)) and CPTR (colptr(1..totcol)), 1-based pointers.
void wreqmx(std::int32_t unit, std::string_view writetype, std::int32_t totnz, const vt::array1<float>& a,
            const vt::array1<std::int32_t>& irn, std::int32_t totcol, const vt::array1<std::int32_t>& colptr,
            std::string& errmes);

// Reads the counts of an existing Equations file (MODL is not needed) and its variable table, at
// most mmvnme variables: the variables and their components (rdvars), NROW and the number of
// values of NONZ. Failures stop the run (15500).
void rdneq(std::int32_t unit, bool readtypeknown, std::string& readtype, std::int32_t mmvnme,
           std::string_view name1, solution_records::equations_counts& counts, vt::array1<std::string>& var,
           vt::array1<std::int32_t>& ncomp, std::string& errmes);
