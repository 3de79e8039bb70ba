// The statement being parsed: where its characters lie in the command-file store, and the few
// steps every statement parser takes with it (next token, the two error reports, a message line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

struct statement_context {
    std::int32_t mmcm;
    const vt::array1<std::int32_t>& cmst;
    const vt::array1<std::int32_t>& cmen;
    std::int32_t cmdnum;
    std::int32_t mmcmch;
    const vt::array1<char>& cmch;
    std::int32_t cmchen;
    bool extras;

    // The next token of the statement (kdsnt2).
    void next_token(bool echo, char& type, std::int32_t& sttok, std::string& token, std::int32_t& ltoken,
                    std::string& errmes) const;
    // Syntax (kdsse2) and semantic (kdsme2) error at store position pos.
    void syntax_error(std::int32_t pos, std::string& errmes) const;
    void semantic_error(std::int32_t pos, std::string& errmes) const;
    // Either report followed by its explanation line.
    void syntax_error(std::int32_t pos, std::string_view line, std::string& errmes) const;
    void semantic_error(std::int32_t pos, std::string_view line, std::string& errmes) const;
};

// One message line in mode "b": terminal or log, and the Information file.
void info_line(std::string_view line);
// One message line in mode "t": terminal or log only.
void term_line(std::string_view line);
