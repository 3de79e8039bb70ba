// The TRANSFER statement parser and the duplicate-header check that transfers and writes share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extrastatements/statement_context.hpp"

// Parses one TRANSFER statement into row numtr+1 and commits it (tbn = numtr) when it has no
// error and puts no header twice on its target.
void kdstr(bool& eof, std::int32_t& tbn, const statement_context& ctx, std::string& errmes);

// Whether a new statement writing header wrhead (or " % r" / " % w", all unread / unwritten
// headers) to file wrflno ('w' the file itself, 'u' its updated version) clashes with an earlier
// write, read or transfer: each clash is reported (at most one per group) and sets notok. For a
// transfer, trfln1 of row numtr+1 is its FROM file.
void kdswtr(std::int32_t wrflno, std::string_view wrhead, char wrfltp, std::int32_t sttok,
            const statement_context& ctx, bool& notok, std::string& errmes);
