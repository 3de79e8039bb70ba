// The defining expressions of sets (terms end to end, singleton names end to end), the operator
// codes, and the three stacks on which set expressions are evaluated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "modeltables/table_alloc.hpp"

namespace kxbas1 {

// Term values: a set number (>= 1), an operator or bracket (-1..-7; -1..-19 reserved for
// operators), or the singleton marker -(addforsingleton + j).
inline constexpr std::int32_t lbint = -1;
inline constexpr std::int32_t rbint = -2;
inline constexpr std::int32_t unionint = -3;
inline constexpr std::int32_t intersectint = -4;
inline constexpr std::int32_t plusint = -5;
inline constexpr std::int32_t complementint = -6;
inline constexpr std::int32_t relativecomplementint = -7;
inline constexpr std::int32_t lowestsetopint = -19;
inline constexpr char lbchar = '(';
inline constexpr char rbchar = ')';
inline constexpr char unionchar = 'u';
inline constexpr char intersectchar = 'i';
inline constexpr char pluschar = '+';
inline constexpr char complementchar = '-';
inline constexpr char relativecomplementchar = '\\';
inline constexpr std::int32_t addforsingleton = 20;

// Set-kind codes held in stiscn and stiecn.
inline constexpr std::int32_t setcomplementint = -100;
inline constexpr std::int32_t setequalityint = -130;
inline constexpr std::int32_t setproductint = -140;
inline constexpr std::int32_t setexpressionint = -150;
inline constexpr std::int32_t setconditionint = -200;
inline constexpr std::int32_t setrankedint = -210;
inline constexpr char setequalitystcui = '=';
inline constexpr char setproductstcui = 'p';
inline constexpr char setexpressionstcui = 'e';
inline constexpr char setrankedstcui = 'r';

// The set-expression tables. Set k's terms follow those of sets 1..k-1; so do its singletons.
inline vt_tables::column<std::int32_t> ntermssetexp{0, 0};
inline vt_tables::column<std::int32_t> setexparray{0, 0};
inline vt_tables::column<std::int32_t> numsetsingleton{0, 0};
inline vt_tables::column<std::string> setsingletonarray;
inline std::int32_t dimntermssetexp = 0;
inline std::int32_t dimsetexparray = 0;
inline std::int32_t dimnumsetsingleton = 0;
inline std::int32_t dimsetsingletonarray = 0;

// The evaluation stacks.
inline vt_tables::column<char> setexpopstack;
inline vt_tables::column<std::int32_t> setexpopposstack;
inline std::int32_t dimsetexpopstack = 0;
inline std::int32_t topsetexpopstack = 0;
inline vt_tables::column<std::int32_t> setexpstartstack;
inline vt_tables::column<std::int32_t> setexpsizestack;
inline vt_tables::column<std::int32_t> setexpstposstack;
inline vt_tables::column<std::int32_t> setexpendposstack;
inline std::int32_t dimsetexpstack = 0;
inline std::int32_t topsetexpstack = 0;
inline vt_tables::column<std::string> setexpeltstack;
inline vt_tables::column<std::string> setexplongeltstack;
inline std::int32_t dimsetexpeltstack = 0;
inline std::int32_t topsetexpeltstack = 0;

// Reads "NTSE", "SXPA", "NSSG", "SSGA" when the file has "NTSE"; otherwise no set has an expression.
void kxrdsetexpinfo(std::int32_t numst, std::int32_t readunit, std::string& errmes);
// Writes the four headers (the model compiler's side).
void kxwrsetexpinfo(std::int32_t numst, std::int32_t outunit, std::string& errmes);

// First allocations (new counts 0).
void kxantermssetexp(std::int32_t dimarray, std::string& errmes);
void kxanumsetsingleton(std::int32_t dimarray, std::string& errmes);
void kxasetexparray(std::int32_t dimarray, std::string& errmes);
void kxasetsingletonarray(std::int32_t dimarray, std::string& errmes);
void kxantermnsing(std::int32_t dimarray, std::string& errmes);
// Growth keeping the entries (new counts 0).
void kxrantermssetexp(std::int32_t newsize, std::string& errmes);
void kxranumsetsingleton(std::int32_t newsize, std::string& errmes);
void kxrasetexparray(std::int32_t newsize, std::string& errmes);
void kxrasetsingletonarray(std::int32_t newsize, std::string& errmes);
void kxrantermnsing(std::int32_t newsize, std::string& errmes);
void kxrasetexpstack(std::int32_t newsize, std::string& errmes);
void kxrasetexpeltstack(std::int32_t newsize, std::string& errmes);
void kxrasetexpopstack(std::int32_t newsize, std::string& errmes);
// The three stacks at their starting sizes (2 entries each with uselowvalues).
void kxasetexpstack(bool uselowvalues, std::string& errmes);

// Operator codes: "(" -1, ")" -2, "u" -3, "i" -4, "+" -5, "-" -6, backslash -7 (case counts).
std::int32_t kxsetopasint(std::string_view thisop, std::string& errmes);
char kxsetopaschar(std::int32_t thisopint, std::string& errmes);
bool kxintissetop(std::int32_t thisint, char& intasopchar, std::string& errmes);

// Releases the tables and stacks (start of a run, test fixtures).
void reset_set_expressions();

}  // namespace kxbas1
