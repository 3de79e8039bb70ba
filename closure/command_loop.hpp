// The command loop of the interactive choice: commands a, s, m, w, c, f, q and ? typed one per
// line choose components of a big list into a small list (chssl); one a or s line (chasl); the
// help texts (chhlp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "closure/one_variable.hpp"

// Runs the loop over the big list bcomp, blist (capacity dblist; flags in bset from stbset) and
// returns the small list scomp, slist (capacity dslist named dslnam), tslist, chosen in the
// flags sset from stsset; quit when the user gave up, nchosn the components chosen. mmline the
// width of an input line. With stvaav the variables' argument sets vcnind, vcstn are known;
// ssinav: subset information is available. With remord vord(1..nvch) receives the variables in
// the order first chosen.
void chssl(std::int32_t nvar, const ivec1& ncomp, const svec1& vname, const ivec1& bcomp, std::int32_t dblist,
           const ivec1& blist, std::int64_t dbset, std::int64_t stbset, std::string& bset, std::string_view bname,
           std::string_view sname, bool& quit, std::int32_t& nchosn, ivec1& scomp, std::int32_t dslist,
           std::string_view dslnam, ivec1& slist, std::int32_t& tslist, std::int64_t dsset, std::int64_t stsset,
           std::string& sset, std::int32_t mmline, bool stvaav, const ivec1& vcnind, const ivec1& vcstn, bool remord,
           ivec1& vord, std::int32_t& nvch, bool ssinav, std::string& errmes);

// Carries out the rest of line from startp for command which ('a' or 's') on the choice ch; the
// component numbers of one variable go to comps(skcomp+1 ..), capacity mmcomp named dname.
void chasl(std::string_view line, std::int32_t startp, const choice_state& ch, char which, std::int32_t mmcomp,
           std::string_view dname, std::int32_t skcomp, ivec1& comps, bool stvaav, bool ssinav, bool remord,
           ivec1& vord, std::int32_t& nvch, std::string& errmes);

// Help for the command letters in line from startp on, or the summary when there are none.
void chhlp(std::string_view line, std::int32_t startp, std::string_view bname, std::string_view sname,
           std::string& errmes);
