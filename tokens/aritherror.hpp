// The context of the statement being computed and, once an operation fails, of the failing
// operation. The generated statement code fills it before each statement; the arithmetic-error
// report and the statement rendering read it. Nothing clears it during a run: each statement
// overwrites the statement context, and a failure's values stay until the next failure.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace aritherror {

inline constexpr std::size_t action_width = 120;
inline constexpr std::size_t igtp_width = 2;
inline constexpr std::size_t indname_width = 12;
inline constexpr std::int32_t maxactiveind = 10;

// The statement: what is done ("formula for coefficient" and the name in double quotes), where it
// comes from ("at line", the number, "in the KDL file"), both 120 characters blank-padded; the
// instruction group, its kind (2 characters) and the numbers naming its stored expression.
inline std::string currentaction(action_width, ' ');
inline std::string currentaction2(action_width, ' ');
inline std::int32_t currentigno = 0;
inline std::string currentigtp(igtp_width, ' ');
inline std::int32_t currentactno1 = 0;
inline std::int32_t currentactno2 = 0;

// The failing operation: its ordinal among the statement's operations of its kind.
inline std::int32_t errordivno = 0;
inline std::int32_t errorpowerno = 0;
inline std::int32_t errorsqrtno = 0;
inline std::int32_t errorlogeno = 0;
inline std::int32_t errorlog10no = 0;
inline std::int32_t errorlognormalno = 0;
inline std::int32_t errorcumlognormalno = 0;
// Its operand values (numerator or value raised or function argument; power).
inline float errorrval1 = 0.0f;
inline float errorrval2 = 0.0f;
// The active indices: names (12 characters), sets and element numbers (entry 0 unused).
inline std::int32_t numactiveind = 0;
inline std::array<std::string, maxactiveind> errorindname = [] {
    std::array<std::string, maxactiveind> a;
    a.fill(std::string(indname_width, ' '));
    return a;
}();
inline std::array<std::int32_t, maxactiveind> errorindsetno{};
inline std::array<std::int32_t, maxactiveind + 1> errorindval{};

// Kept for the interpreting program; the model programs do not use them.
inline float errorival1 = 0.0f;
inline float errorival2 = 0.0f;
inline std::array<std::int32_t, maxactiveind> errorlival{};
inline bool errorisassertion = false;
inline bool errorisdatadepndntset = false;
inline std::int32_t qrier = 0;
inline std::int32_t qrsun = 0;
inline std::int32_t qrtun = 0;

// The 1-based entries errorindname(k), errorindsetno(k) (k = 1..maxactiveind).
inline std::string& indname(std::int32_t k) { return errorindname[static_cast<std::size_t>(k - 1)]; }
inline std::int32_t& indsetno(std::int32_t k) { return errorindsetno[static_cast<std::size_t>(k - 1)]; }

// The start state (start of a run, test fixtures).
inline void reset() {
    currentaction.assign(action_width, ' ');
    currentaction2.assign(action_width, ' ');
    currentigno = 0;
    currentigtp.assign(igtp_width, ' ');
    currentactno1 = currentactno2 = 0;
    errordivno = errorpowerno = errorsqrtno = errorlogeno = errorlog10no = errorlognormalno = errorcumlognormalno = 0;
    errorrval1 = errorrval2 = errorival1 = errorival2 = 0.0f;
    numactiveind = 0;
    for (std::string& s : errorindname) s.assign(indname_width, ' ');
    errorindsetno.fill(0);
    errorindval.fill(0);
    errorlival.fill(0);
    errorisassertion = errorisdatadepndntset = false;
    qrier = qrsun = qrtun = 0;
}

}  // namespace aritherror
