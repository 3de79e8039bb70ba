// Lists of variables and components chosen by command-file statements such as
// "cumulatively-retained endogenous x y(com,reg) z 1-3 5 (com,reg) %macro ;" or
// "subtotal x y 1-4 = effect of the first shock ;": cmchss, with cmgas (an argument list of
// sets) and cmgvcl (a variable name and its component numbers). The statements come from the
// command-file store, the sets from the run-time set store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "closure/component_text.hpp"

// Builds the pointer list newcom, nnewls, newlis (capacity mmlist named name1) from every
// unused statement beginning with newdes, as a sub-list of oldcom, noldls, oldlis. Without such
// a statement deflt decides: 'a' the old list, 'n' empty, 'd' the default list defcom, ndefls,
// deflis, '?' an error. bset and sset are flag work arrays of dbset and dsset characters, comps
// a work list of mmcomp entries named dname. stvaav: the variables' argument sets vcnind, vcstn
// are known; ssinav: subset information is available. For newdes "subtotal" the description
// after "=" goes to sbtdes (its size is its width). totalc: the components chosen.
void cmchss(std::string_view olddes, std::string_view newdes, char deflt, std::int32_t nvar, const svec1& var,
            const ivec1& vectle, std::int32_t mmlist, std::string_view name1, const ivec1& oldcom,
            std::int32_t noldls, const ivec1& oldlis, const ivec1& defcom, std::int32_t ndefls, const ivec1& deflis,
            ivec1& newcom, std::int32_t& nnewls, ivec1& newlis, std::int32_t& totalc, std::int32_t llinew,
            std::int64_t dbset, std::string& bset, std::int64_t dsset, std::string& sset, std::int32_t mmcomp,
            std::string_view dname, ivec1& comps, bool stvaav, const ivec1& vcnind, const ivec1& vcstn,
            std::string& sbtdes, bool ssinav, bool levok, const svec1& cvclvn, std::string& errmes);

// The argument list that begins in the word at statement position beginp of statement cmdnum
// (and may run over further words); nextp the position after the last word read.
void cmgas(std::int32_t cmdnum, std::int32_t beginp, std::int32_t& nextp, bool argeok, std::int32_t mmarg,
           std::int32_t& narg, ivec1& arg, svec1& arge, std::string& errmes);

// The variable name at beginp into vnam and its component numbers, if any, into
// comps(1..ncmp) (which 's'; 'a' without numbers); nextp at the first word of the next item.
void cmgvcl(std::int32_t cmdnum, std::int32_t beginp, std::int32_t& nextp, std::string& vnam, char& which,
            std::int32_t nvar, const svec1& var, const ivec1& vectle, bool levok, const svec1& cvclvn,
            std::int32_t mmcomp, std::string_view dname, ivec1& comps, std::int32_t& ncmp, bool& isinc,
            std::string& errmes);
