// Labels of the rows and columns of the left-hand side (equation and endogenous variable
// components) and the report of empty and all-zero rows and columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vt_array1.hpp"
#include "runtime/vt_fixed_names.hpp"

// The model tables the labels are made from. Each flag says whether its tables are available;
// tables that are not available may be left empty.
struct lhs_label_tables {
    // Sets and elements.
    bool stav = false;
    bool stelav = false;
    std::int32_t mmnst = 0;
    std::int32_t numst = 0;
    vt::array1<std::int32_t> const* ssz = nullptr;
    vt::array1<char> const* stelst = nullptr;
    vt::array1<std::int32_t> const* elad = nullptr;
    std::int32_t mmel = 0;
    vt::fixed_names_view stel{};
    // Equation blocks.
    bool eqav = false;
    std::int32_t mmneq = 0;
    std::int32_t numeq = 0;
    vt::array1<std::string> const* eqnam = nullptr;
    vt::array1<std::int32_t> const* eqnind = nullptr;
    vt::array1<char> const* eqstat = nullptr;
    bool useqst = false;
    std::int32_t deqstn = 0;
    vt::array1<std::int32_t> const* eqstn = nullptr;
    // Variables and their endogenous components (all endogenous: no list entries).
    bool vcarav = false;
    std::int32_t mmnvar = 0;
    std::int32_t mmnvr2 = 0;
    std::int32_t nvar = 0;
    vt::array1<std::string> const* vnam = nullptr;
    vt::array1<std::int32_t> const* ncomp = nullptr;
    vt::array1<std::int32_t> const* endcmp = nullptr;
    std::int32_t mmlist = 0;
    vt::array1<std::int32_t> const* endlst = nullptr;
    vt::array1<std::int32_t> const* vcnind = nullptr;
    std::int32_t dvcstn = 0;
    vt::array1<std::int32_t> const* vcstn = nullptr;
};

// Label of row eqnum (an equation component) into chr (at most 128 characters), its length
// into lchar.
void vteqn0(std::int32_t eqnum, const lhs_label_tables& t, std::string& chr, std::int32_t& lchar,
            std::string& errmes);
// Label of column colno of the left-hand side (an endogenous variable component).
void eqdvlh(std::int32_t colno, const lhs_label_tables& t, std::string& chr, std::int32_t& lchar,
            std::string& errmes);

// Reports rows and columns with no entries or only zero entries of the matrix in coordinate
// form (eqnz entries, 1-based rows and columns); type "eqs" (whole equation matrix) or "lhs".
// dmrwpt and dmclpt are the sizes of the caller's row and column pointer arrays.
struct eqrcz2_flags {
    bool rowne = false;   // some row has no entries
    bool rowaez = false;  // some row has only zero entries
    bool colne = false;
    bool colaez = false;
};
void eqrcz2(std::int32_t totrow, std::int32_t totcol, std::string_view type, std::int64_t eqnz, const float* eqcoef,
            const std::int32_t* eqrow, const std::int32_t* eqcol, const lhs_label_tables& t, std::int32_t dmrwpt,
            std::int32_t dmclpt, eqrcz2_flags& flags, std::string& errmes);

// What the report needs of the entries: per row (totrow + 1 bytes) and per column (totcol + 1),
// 1 in the nonzero mark of row or column i when it has an entry that is not zero (a NaN is not
// zero), 1 in its entry mark when it has one that is zero (it may be set for any entry). A row or column
// has entries when either mark is set. Position 0 is scratch. outside: some entry lay outside
// the matrix.
struct eqrcz2_marks {
    std::vector<std::uint8_t> row_entry, row_nonzero, col_entry, col_nonzero;
    bool outside = false;
    void reset(std::int32_t totrow, std::int32_t totcol);
};
// eqrcz2 for a caller that has marked the entries itself while passing over them.
void eqrcz2_marked(std::int32_t totrow, std::int32_t totcol, std::string_view type, const eqrcz2_marks& marks,
                   const lhs_label_tables& t, std::int32_t dmrwpt, std::int32_t dmclpt, eqrcz2_flags& flags,
                   std::string& errmes);
