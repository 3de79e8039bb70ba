// Explanations of failures, error-return lines and consistency checks with coded positions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Explanations used by the fatal stop, one per error class. Each writes its lines on the
// terminal and/or log and replaces errmes by its short standard text.
void vtaerr(std::int32_t astat, std::string& errmes);
void vtderr(std::int32_t astat, std::string& errmes);
void vteofe(std::int32_t unit, std::string& errmes);
void vtrerr(std::int32_t unit, std::int32_t ios, std::string& errmes);
void vtwerr(std::int32_t unit, std::int32_t ios, std::string& errmes);
void vtiwer(std::int32_t ios, std::string& errmes);

// Notice after an incomplete new file was deleted.
void vtrpwe(std::string& errmes);

// Internal-error banner on unit `unit` (0: terminal and/or log); marks the run as having had
// an internal error.
void vtpger(std::int32_t unit, std::string& errmes);

// Reports a routine that must not be called in this program; errmes becomes an error text.
void vtncal(std::string_view subr, std::string& errmes);

// Error-return lines of a routine that hands its error back to the caller.
void peret(std::string_view subnam);
void peretm(std::string_view subnam, std::string_view errmes);

// Checks that stop the run with the decoded position errval (such as "E 1 110").
void tsteqi(std::int32_t n1, std::int32_t n2, std::string_view errval, std::string& errmes);
void tstlei(std::int32_t n1, std::int32_t n2, std::string_view errval, std::string& errmes);
void tsteqc(std::string_view ch1, std::string_view ch2, std::string_view errval, std::string& errmes);
// The same checks for a caller that makes the stop itself (its own name and class): on failure
// the explanation is written, errmes holds the decoded position and the result is true.
bool tsteqi_explain(std::int32_t n1, std::int32_t n2, std::string_view errval, std::string& errmes);
bool tstlei_explain(std::int32_t n1, std::int32_t n2, std::string_view errval, std::string& errmes);
bool tsteqc_explain(std::string_view ch1, std::string_view ch2, std::string_view errval, std::string& errmes);
void dcdev(std::string_view errval, std::string& errmes);

// Stops when the fixed size parameter parnam (value parval) is below the needed testva.
void incpar(std::int32_t testva, std::int32_t parval, std::string_view parnam, std::string& errmes);
