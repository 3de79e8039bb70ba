// The layout of the condensed system: components of each variable, rows of each equation block,
// the columns and rows before each, and the totals against the bounds of the simulation arrays.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/vt_array1.hpp"

// Sizes every variable (ncp) and equation block (neq), lays them out and checks totrow against
// mmnrow, then totcol against mmncol.
void kxpreq(std::int32_t numvc, const vt::array1<std::int32_t>& vcnind, const vt::array1<char>& vcpgch,
            vt::array1<std::int32_t>& ncp, const vt::array1<char>& vcstat, std::int32_t dvcstn,
            const vt::array1<std::int32_t>& vcstn, std::int32_t numeq, const vt::array1<std::int32_t>& eqnind,
            const vt::array1<char>& eqpgch, vt::array1<std::int32_t>& neq, const vt::array1<char>& eqstat,
            std::int32_t deqstn, const vt::array1<std::int32_t>& eqstn, std::int32_t mmnst,
            const vt::array1<std::int32_t>& ssz, std::int32_t mmncol, std::int32_t mmnrow,
            vt::array1<std::int32_t>& colbf, std::int32_t& totcol, vt::array1<std::int32_t>& rowbf,
            std::int32_t& totrow, std::string& errmes);

// Columns before each condensed variable and rows before each condensed block, and the totals.
// A model without variables (or equations) has a total of 0.
void kxrcbf(std::int32_t numvc, const vt::array1<std::int32_t>& ncp, const vt::array1<char>& vcstat,
            std::int32_t numeq, const vt::array1<std::int32_t>& neq, const vt::array1<char>& eqstat,
            vt::array1<std::int32_t>& colbf, vt::array1<std::int32_t>& rowbf, std::int32_t& totcol,
            std::int32_t& totrow, std::string& errmes);
