// Error reports of the statement parsers (syntax and semantic) and the placeholders of the
// model compiler's routines that the shared parser names but a model program does not hold.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/vt_array1.hpp"
#include "tokens/token_records.hpp"

// Syntax error at store position secpos of statement cmdnum (extras); counted in nsyer; clears
// semok, vtok and vtsyok. Headed "Semantic" like a semantic error.
void kdsse2(std::int32_t selno, std::int32_t secpos, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
            const vt::array1<char>& cmch, bool extras, std::string& errmes);
// Semantic error, the same way; counted in nsmer; clears semok and vtok. Semantic checking
// must be on.
void kdsme2(std::int32_t selno, std::int32_t secpos, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
            const vt::array1<char>& cmch, bool extras, std::string& errmes);

// Placeholders: each reports that it should not have been called and stops the run as an
// internal error (none is reachable in the model programs). kdcnsi, called from inside the
// fatal stop, reports and returns.
void kdcdfa(std::int32_t csno, std::int32_t igno, bool fstasl, std::string& errmes);
void kdcdsc(std::string& errmes);
void kdscvi(std::int32_t tstval, std::int32_t mmntp, std::int32_t tppos, vt::array1<std::int32_t>& tpcsip,
            vt::array1<std::int32_t>& tpncsi, std::int32_t dcsi, const std::string& dname,
            vt::array1<std::int32_t>& tpcsi, std::string& errmes);
void kdsel(std::int32_t lineno, const std::string& line, std::string& errmes);
void kdsesc(bool echo, bool& eof, std::string& errmes);
void kdsgnl(std::int32_t& lstlno, bool echo, bool& eof, std::string& line, std::int32_t& length,
            std::string& errmes);
void kdsgnt(bool echo, char& type, std::int32_t& sttok, std::string& token, std::int32_t& ltoken,
            std::string& errmes);
void kdsgsc(const std::string& chstr, bool echo, bool mlkahd, bool& eof, char& chfnd, std::string& errmes);
void kdsme(std::int32_t selno, std::int32_t secpos, std::string& errmes);
void kdsse(std::int32_t selno, std::int32_t secpos, std::string& errmes);
void kdssnm(std::int32_t selno, std::int32_t secpos, std::string& errmes);
void kdttk9(std::int32_t unit, std::int32_t dim, const std::string& dname, vt::array1<std::string>& array,
            std::int32_t stpos, const std::string& tktp, std::int32_t tkint, const std::string& tkchar,
            std::int32_t& nrec, std::string& errmes);
void kdcnsi(std::string& errmes);
void kdincp(std::int32_t testva, std::int32_t parval, const std::string& parnam, std::string& errmes);
void kdtmo(std::int32_t unit, std::int32_t dim, const std::string& dname, tkstore& array, std::int32_t stpos,
           std::int32_t mapno, std::int32_t mapos, std::int32_t& nrec, std::string& errmes);
// The intertemporal rules of an argument over set setno with offset, where exsetn is expected.
void kdsaor(std::int32_t setno, std::int32_t exsetn, std::int32_t offset, std::int32_t indno, std::int32_t sttok,
            std::string& errmes);
