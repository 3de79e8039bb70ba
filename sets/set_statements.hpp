// SET statements at run time: the statement itself (size, place in the element store, element
// names, layout check), set expressions, the names of product sets and ranked sets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "memory/qrinc3.hpp"
#include "runtime/vt_array1.hpp"

// Runs the SET statement of instruction group igno. caller "kx" or "qr" (handed on to the value
// access of a ranked set); sertab: names read from files must follow the model compiler's rules.
void kxst(std::string_view caller, std::int32_t igno, bool sertab, std::string& errmes);

// Evaluates the stored expression of set setno. caller "kx": operands from the element store,
// result left on the element stack from neweltstart (doelements); a failed operation stops the
// run. caller "kd": operands and result on the element record file of unit eltun; a failed
// operation is reported against command-file statement cmdnum and returned (doneok false,
// errortype "disj union" or "set comp"). justdosize: sizes only.
void kxstexp(std::string_view caller, std::int32_t setno, std::int32_t eltun, bool doelements, bool justdosize,
             std::int32_t infun, bool extras, std::int32_t rdlno, std::int32_t sttok, std::int32_t mmcm,
             const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum,
             std::int32_t mmcmch, const vt::array1<char>& cmch, bool& doneok, std::string& errortype,
             std::int32_t& setsize, std::int32_t& neweltstart, std::string& errmes);

// The text of terms startpos..endpos of the expression whose first term is wholeexpressionstartpos
// (singleton names after position setsingletonarrayskipthisexp). thisexpression's size on entry is
// its width; isset: the stretch is one set.
void kxstexp1(std::int32_t wholeexpressionstartpos, std::int32_t setsingletonarrayskipthisexp, std::int32_t startpos,
              std::int32_t endpos, std::int32_t mmnst, const vt::array1<std::string>& stnam, bool& isset,
              std::string& thisexpression, std::string& errmes);

// Names of the product of two factor sets (first factor fastest): "first_second" in 12
// characters, a factor's names shortened to its initial, position and name when they do not fit.
// eltun 0: names from and into the element store (and long names "first.second"); otherwise
// records of the element record file on unit eltun. A clash of shortened names in a factor is
// returned (doneok false, probsetno 1 or 2); so is a clash of the joined names (probsetno 3,
// prben1 and prben2 the two product elements).
void kxelpr(std::int32_t eltun, std::int64_t mmel, qrinc3::fixed_names& stel, std::string_view stnam1,
            std::string_view stnam2, std::string_view stnam3, std::int64_t stelt1, std::int64_t stelt2,
            std::int64_t stelt3, std::int64_t size1, std::int64_t size2, bool& doneok, std::string& prbel1,
            std::string& prbel2, std::int64_t& prben1, std::int64_t& prben2, std::int32_t& probsetno,
            std::string& origprobelt1, std::string& origprobelt2, std::string& errmes);

// The message for two elements of a product, numbers prben1 and prben2, whose joined names are
// both name (a clash that kxelpr returns with probsetno 3).
std::string product_name_clash(std::int64_t prben1, std::int64_t prben2, std::string_view name);

// Puts the names of a ranked set in ranked order: name i at rankedsetelad+i-1 becomes the name at
// origsetelad+p(i)-1, p(i) the position of the element ranked i-th by rankingvalues.
void kxstrnk(std::int32_t thissetsize, bool rankdown, std::int32_t origsetelad, std::int32_t rankedsetelad,
             std::int32_t mmel, qrinc3::fixed_names& stel, const vt::array1<float>& rankingvalues, std::string& errmes);
