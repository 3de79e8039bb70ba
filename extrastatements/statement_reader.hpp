// The statement reader of the statement parsers: next character, next token, saving and
// restoring the reader position, and the expected-keyword check. In extra statements the
// characters come from the command-file store; the position lives in kdsdec::rdcpos.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extrastatements/kdsdec.hpp"
#include "runtime/vt_array1.hpp"

// Token kinds returned by kdsnt2.
namespace kdstoken {
inline constexpr char name = 'n';
inline constexpr char integer = 'd';
inline constexpr char real = 'r';
inline constexpr char op = 'o';
inline constexpr char dollar_pos = '$';
inline constexpr char quoted = 'q';
inline constexpr char information = 'i';
inline constexpr char error = 'e';
inline constexpr char finished = 'f';
}  // namespace kdstoken

// The next character; eof when the statement (extras) or the input has none left; eol at the
// end of a model-input line.
void kdsgnc(bool echo, bool& eof, bool& eol, char& ch, std::int32_t mmcmch, const vt::array1<char>& cmch,
            std::int32_t cmchen, bool extras, std::string& errmes);

// The next token: its kind, the position of its first character (or of the error), its text
// (without padding; empty for a blank token) and its length in use (at least 1). A word,
// number or quoted text longer than token_width characters is refused.
void kdsnt2(bool echo, char& type, std::int32_t& sttok, std::string& token, std::int32_t& ltoken, std::int32_t mmcm,
            const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum,
            std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, std::string& errmes,
            std::size_t token_width = kdsdec::line_width);

// Save the reader position; restore it (once per save).
void kdssrp(std::string& errmes);
void kdsrrp(std::string& errmes);

// syer false when the token (its used length) is the keyword exword ignoring case; otherwise a
// syntax error at sttok with the expected keyword.
void kdsxw(std::string_view token, char tktp, std::int32_t rdlno, std::int32_t sttok, std::string_view exword,
           std::int32_t infun, bool& syer, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
           const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
           const vt::array1<char>& cmch, bool extras, std::string& errmes);
