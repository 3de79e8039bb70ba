// The lines before the values of an array on a text data file: explanation comments and the
// how-much-data line of a write, the how-much-data step of a read, the strings of a set, and
// the preamble of a new GAMS file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// The how-much-data step of the text driver. acttp "r" or "w"; actun 0 the terminal; rqdtp the
// type wanted ("r", "i", "c"); orsz (15) the caller's sizes. Returns the sizes shown or found
// (rqsz, 15), their number rqdim, and which caller dimension each is (rqmap). A read from a file
// parses the line and compares its sizes (perfm: same dimension by dimension); doneok false
// when there was no line, it was refused, or the sizes differ.
void txphmd2(char acttp, std::int32_t actun, char rqdtp, bool knowsz, bool fixdim, std::string& dftopt,
             std::string_view datsep, bool solnfl, bool wras, const vt::array1<std::int32_t>& orsz, bool& isrd,
             bool& iswr, bool& isterm, vt::array1<std::int32_t>& rqsz, std::int32_t& rqdim,
             vt::array1<std::int32_t>& rqmap, std::int32_t& lengthstringsonfile, bool usesei, bool& perfm,
             bool& doneok, bool wrhdln, std::string_view wrhead, std::string_view wrlnm, std::string& errmes);
void txphmd(char acttp, std::int32_t actun, char rqdtp, bool knowsz, bool fixdim, std::string& dftopt,
            std::string_view datsep, bool solnfl, bool wras, const vt::array1<std::int32_t>& orsz, bool& isrd,
            bool& iswr, bool& isterm, vt::array1<std::int32_t>& rqsz, std::int32_t& rqdim,
            vt::array1<std::int32_t>& rqmap, bool usesei, bool& perfm, bool& doneok, bool wrhdln,
            std::string_view wrhead, std::string_view wrlnm, std::string& errmes);
// The how-much-data line and nput strings arr(arrst..) cut to chl characters.
void txwcar(std::int32_t unit, const vt::array1<std::string>& arr, std::int32_t dimarr, std::int32_t arrst,
            std::int32_t nput, std::int32_t chl, bool wrhdln, std::string_view header, std::string_view lname,
            std::string& errmes);
// action "top": the nine-line preamble of a GAMS file.
void txtbgf(std::string_view action, std::int32_t outun, std::string& errmes);
