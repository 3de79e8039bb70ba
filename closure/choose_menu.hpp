// The one-letter menu of the interactive choice (chss) and the choosers it hands over to: all
// components of one or a few variables named in turn (chfew), all, some or none of each
// candidate variable (chsome); L runs the command loop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "closure/command_loop.hpp"

// Chooses the new list newcom, totnew, newlis among the candidates oldcom, totold, oldlis
// (capacity mmlist named name1); globan are the menu letters offered ("amn1fsLw"), a single
// letter forcing its entry. bset and sset are flag work arrays of dbset and dsset characters.
// totalc: the components chosen; with remord vord(1..nvch) the variables chosen, in order.
void chss(std::string_view olddes, std::string_view newdes, std::string_view globan, std::int32_t nvar,
          const svec1& var, const ivec1& vectle, std::int32_t mmlist, std::string_view name1, const ivec1& oldcom,
          std::int32_t totold, const ivec1& oldlis, ivec1& newcom, std::int32_t& totnew, ivec1& newlis,
          std::int32_t& totalc, std::int32_t llinew, std::int64_t dbset, std::string& bset, std::int64_t dsset,
          std::string& sset, bool stvaav, const ivec1& vcnind, const ivec1& vcstn, bool remord, ivec1& vord,
          std::int32_t& nvch, bool ssinav, std::string& errmes);

// All components of numcho variables (0: the user says how many) named one per line.
void chfew(const choice_state& ch, std::int32_t numcho, bool remord, ivec1& vord, std::int32_t& nvch, bool& doneok,
           std::string& errmes);
// For each candidate variable in turn: a(ll), s(ome), n(one) or w(hich); the candidates are the
// pointer list ch.bgcomp, origli (totino entries, capacity mmlist); typed component numbers go
// to comps(skcomp+1 ..), capacity mmcomp named dname.
void chsome(const choice_state& ch, std::int32_t mmlist, std::int32_t totino, const ivec1& origli,
            std::int32_t mmcomp, std::string_view dname, std::int32_t skcomp, ivec1& comps, bool& doneok,
            std::string& errmes);
