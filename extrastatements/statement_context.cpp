// The statement context of the parsers: tokens and error reports of one command-file statement.
#include "extrastatements/statement_context.hpp"

#include "extrastatements/kdsdec.hpp"
#include "extrastatements/parser_errors.hpp"
#include "extrastatements/statement_reader.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_output.hpp"

void statement_context::next_token(bool echo, char& type, std::int32_t& sttok, std::string& token,
                                   std::int32_t& ltoken, std::string& errmes) const {
    kdsnt2(echo, type, sttok, token, ltoken, mmcm, cmst, cmen, cmdnum, mmcmch, cmch, cmchen, extras, errmes);
}

void statement_context::syntax_error(std::int32_t pos, std::string& errmes) const {
    kdsse2(kdsdec::rdlno, pos, mmcm, cmst, cmen, cmdnum, mmcmch, cmch, extras, errmes);
}

void statement_context::semantic_error(std::int32_t pos, std::string& errmes) const {
    kdsme2(kdsdec::rdlno, pos, mmcm, cmst, cmen, cmdnum, mmcmch, cmch, extras, errmes);
}

void statement_context::syntax_error(std::int32_t pos, std::string_view line, std::string& errmes) const {
    syntax_error(pos, errmes);
    info_line(line);
}

void statement_context::semantic_error(std::int32_t pos, std::string_view line, std::string& errmes) const {
    semantic_error(pos, errmes);
    info_line(line);
}

void info_line(std::string_view line) {
    vt_output::vt_to_out_1(vt_output::out_mode::both, kdunits::infun, str(line));
}
void term_line(std::string_view line) { vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(line)); }
