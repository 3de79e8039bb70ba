// The equation matrix of the model, read from the Equations file at the start of a step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// The sizes rdeq4 may fill, each with the name the user knows it by.
struct rdeq4_limits {
    std::int32_t mmvnme = 0;       // variables
    std::string_view name1 = "NUMCVC";
    std::int32_t mmtote = 0;       // equations
    std::string_view name3 = "MMNROW";
    std::int32_t llicn = 0;        // positions of a
    std::string_view name4 = "MMNZ1";
    std::int32_t llirn = 0;        // positions of irn
    std::string_view name5 = "MMNZ";
    std::int32_t mmtcol = 0;       // column pointers less one
    std::string_view name6 = "MMNCOL";
};

// What rdeq4 read besides the matrix.
struct rdeq4_model {
    std::string model;             // 8 characters
    std::int32_t versio = 0;
    std::string modeli;            // 60 characters
    std::int32_t nvar = 0;
    vt::array1<std::string> var;   // names, 15 characters
    vt::array1<std::int32_t> ncomp;
    std::int32_t nequat = 0;
    std::int32_t totnz = 0;        // values read
    std::int64_t totnum = 0;       // columns: the components of all variables
};

// Reads and checks the equation matrix of the Equations file on eqsuni in compressed-column
// form: values a and rows irn from position entst, column pointers colptr from ptrst, the
// closing one included, all counting from the start of a.
void rdeq4(std::int32_t eqsuni, const rdeq4_limits& lim, std::int32_t entst, std::int32_t ptrst, rdeq4_model& mod,
           vt::array1<float>& a, vt::array1<std::int32_t>& irn, vt::array1<std::int32_t>& colptr,
           std::string& errmes);
