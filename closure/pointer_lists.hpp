// Pointer lists of chosen components: copy, empty, macro part, complement, and the conversion
// to and from component flag arrays.
//
// A pointer list is a count per variable (1-based, nvar entries), the component numbers of the
// partly listed variables only (increasing within a variable, variables in order) and the
// number of those entries in use. A flag array is a text with one character per component of
// all variables, variable after variable, from 1-based position schlst.
//
// Entries and counts are checked before they are used as positions, since lists are also read
// from files: a bad one stops the run naming the list and the variable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

using ivec1 = vt::array1<std::int32_t>;

// newnum, totnew, newlis := a copy of the list oldnum, totold, oldlis.
void eqptr(std::int32_t nvar, const ivec1& oldnum, std::int32_t mmlist, std::int32_t totold, const ivec1& oldlis,
           ivec1& newnum, std::int32_t& totnew, ivec1& newlis, std::string& errmes);
// The empty list.
void zroptr(std::int32_t nvar, ivec1& newcom, std::int32_t& totnew, std::string& errmes);
// The macro variables (one component) of the list oldnum; navmac of them.
void mcptr(std::int32_t nvar, const ivec1& vectle, const ivec1& oldnum, ivec1& newnum, std::int32_t& totnew,
           std::int32_t& navmac, std::string& errmes);

// Flags chlst(schlst .. schlst+ncol-1): ch1 for a listed component, ch2 for the others.
void ssltc(char ch1, char ch2, const ivec1& scomp, const ivec1& list, const ivec1& ncomp, std::int64_t ncol,
           std::int32_t nvar, std::int32_t mmlist, std::int64_t dchlst, std::int64_t schlst, std::string& chlst,
           std::string& errmes);
// As ssltc; with justspecial only the listed components are set.
void ssltc2(bool justspecial, char ch1, char ch2, const ivec1& scomp, const ivec1& list, const ivec1& ncomp,
            std::int64_t ncol, std::int32_t nvar, std::int32_t mmlist, std::int64_t dchlst, std::int64_t schlst,
            std::string& chlst, std::string& errmes);
// The entries slist(slskip+1 .. slskip+tslist) of the components flagged ch1, checked against
// the counts scomp(scskip+i); dslist is the capacity of slist, reported under dslnam.
void ssctl(char ch1, std::int64_t dchlst, std::int64_t schlst, const std::string& chlst, std::int32_t nvar,
           const ivec1& ncomp, std::int32_t dscomp, std::int32_t scskip, const ivec1& scomp, std::int32_t dslist,
           std::string_view dslnam, std::int32_t slskip, ivec1& slist, std::int32_t& tslist, std::string& errmes);
// The complement of the list orignu, origli: every component not in it. workin holds dmwork
// integers and must hold the largest maxnum(i).
void opptr(std::int32_t number, const ivec1& maxnum, const ivec1& orignu, std::int32_t totino, const ivec1& origli,
           std::int32_t mmlist, std::int32_t dmwork, ivec1& finaln, std::int32_t& totinf, ivec1& finall, ivec1& workin,
           std::string& errmes);

// Number of components of all nvar variables; a total above the largest 4-byte integer is
// refused (user error, routine caller).
std::int64_t total_components(std::string_view caller, std::int32_t nvar, const ivec1& vectle, std::string& errmes);
// Stops the run: a component total or position above the largest 4-byte integer (user error).
void refuse_total(std::string_view caller, std::int64_t total, std::string& errmes);
