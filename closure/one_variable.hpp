// Choosing all or some components of one variable against a big list (cai1v2, chai1v), asking
// for the components at the terminal (chgcn), and choosing every variable over given argument
// sets (chsvs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "closure/component_text.hpp"

// A choice in progress: the variables, the big list shown by the flags bigset (variable i after
// skbset + colbf(i) positions) and the small list being chosen in the flags subset, with the
// counts of both and the descriptions that the messages show.
struct choice_state {
    std::int32_t nvar = 0;
    const ivec1& ncomp;   // components of each variable
    const svec1& vnam;    // their names
    const ivec1& colbf;   // components of the variables before each one
    std::string_view bsdesc, ssdesc;
    const std::string& bigset;
    std::int64_t skbset = 0;
    std::string& subset;
    std::int64_t sksset = 0;
    bool chkbig = true;   // only components flagged bigval may be chosen
    char bigval = 'y';
    const ivec1& bgcomp;  // components of each variable in the big list
    ivec1& sscomp;        // components of each variable chosen, kept up to date
    std::int32_t llinew = 80;
    // A name that is no variable name is also sought among cvclvn (levels names).
    bool levok = false;
    const svec1* cvclvn = nullptr;
    // Components shown with their element names: the variables' argument counts and sets.
    bool knowseteltinfo = false;
    const ivec1* vcnind = nullptr;
    const ivec1* vcstn = nullptr;
};

// Applies choice which ('a' all components, 's' comps(skcomp+1..skcomp+number)) to the variable
// named vname: all checks first, then the components reached are flagged newval (tmpval while
// the call runs). vnum the variable found, nadd the components added, notnew those already
// chosen. With knowcmdpos a refusal shows command-file statement cmdnum at word position cmdpos.
void cai1v2(const choice_state& ch, std::string_view vname, char which, char newval, char tmpval,
            std::int32_t& vnum, std::int32_t mmcomp, std::int32_t skcomp, std::int32_t number, const ivec1& comps,
            std::int32_t& nadd, std::int32_t& notnew, bool knowcmdpos, std::int32_t cmdnum, std::int32_t cmdpos,
            bool& doneok, std::string& errmes);
// cai1v2 for the interactive choosers: no levels names, no element names, no command file.
void chai1v(const choice_state& ch, std::string_view vname, char which, char newval, char tmpval,
            std::int32_t& vnum, std::int32_t mmcomp, std::int32_t skcomp, std::int32_t number, const ivec1& comps,
            std::int32_t& nadd, std::int32_t& notnew, bool& doneok, std::string& errmes);
// Asks how many (ncmp) and which components of variable vname (ncomp0 components) are to become
// desc; they go to comps(skcomp+1 ..), capacity mmcomp named dname.
void chgcn(std::string_view vname, std::int32_t ncomp0, std::string_view desc, std::int32_t mmcomp,
           std::string_view dname, std::int32_t skcomp, ivec1& comps, std::int32_t llinew, std::int32_t& ncmp,
           bool& doneok, std::string& errmes);

// Chooses all components of every variable in the big list whose argument sets are exactly
// arg(1..narg) (the macro variables when narg is 0); nfound of them. With remord the variables
// first chosen are appended to vord(1..nvch) (capacity vord.size()).
void chsvs(const choice_state& ch, const svec1& stnam, std::int32_t narg, const ivec1& arg, char newval,
           std::int32_t& nfound, bool remord, ivec1& vord, std::int32_t& nvch, std::string& errmes);
// Appends vnum to vord(1..nvch) unless it is there already.
void remember_variable(std::int32_t vnum, ivec1& vord, std::int32_t& nvch, std::string& errmes);
