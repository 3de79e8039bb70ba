// The POSTSIM statement: opens or closes a block of post-simulation statements.
#include <string_view>

#include "extrastatements/extra_parsers.hpp"
#include "extrastatements/kdsdec.hpp"
#include "extrastatements/parser_errors.hpp"
#include "extrastatements/statement_reader.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_words.hpp"

// Works as a four-step machine: "(" in state 1, BEGIN or END in state 2, ")" in state 3 and ";" in
// state 4. An accepted token moves state up by one, except that ";" returns at once. So "(",
// "BEGIN", ")", ";" passes states 1, 2, 3, 4 and leaves dfpostsim at 'y'.
void kdsps(bool& eof, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen,
           std::int32_t cmdnum, std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t cmchen, bool extras,
           std::string& errmes) {
    vt_callinfo::scope ci("KDSPS");
    eof = false;
    int state = 1;
    char type = ' ';
    std::int32_t sttok = 0, ltoken = 1;
    std::string token;
    auto is_word = [&](std::string_view w) {
        bool same = false;
        iccheq(token, w, same, errmes);
        return same;
    };
    // Prints what the current state was waiting for. The index is state - 1, so this relies on the
    // range test at the top of the loop having run first.
    auto state_line = [&]() {
        static constexpr std::string_view lines[] = {" Expected '('.", " Expected \"BEGIN\" or \"END\".",
                                                     " Expected ')'.", " Expected ';'."};
        vt_output::vt_to_out_1(vt_output::out_mode::both, kdunits::infun, str(lines[state - 1]));
    };
    for (;;) {
        kdsnt2(true, type, sttok, token, ltoken, mmcm, cmst, cmen, cmdnum, mmcmch, cmch, cmchen, extras, errmes);
        if (state < 1 || state > 4) {
            errmes = "E-Unexpected state";
            termination::error_stop("KDSPS", errmes, termination::prog_err_id);
            return;
        }
        if (type == kdstoken::error) return state_line();
        bool ok = false;
        // End of text sets eof but leaves ok false, so it goes through the same error report as a
        // wrong token.
        if (type != kdstoken::finished) {
            switch (state) {
                case 1: ok = type == kdstoken::op && token == "("; break;
                case 2:
                    if (type == kdstoken::name && is_word("BEGIN")) {
                        // The mode switches as soon as the word is read, before ")" and ";". A
                        // BEGIN while dfpostsim is already 'y' is accepted and changes nothing;
                        // END mirrors this.
                        if (kdsdec::dfpostsim == 'n') kdsdec::dfpostsim = 'y';
                        ok = true;
                    } else if (type == kdstoken::name && is_word("END")) {
                        if (kdsdec::dfpostsim == 'y') kdsdec::dfpostsim = 'n';
                        ok = true;
                    }
                    break;
                case 3: ok = type == kdstoken::op && token == ")"; break;
                case 4:
                    if (type == kdstoken::op && token == ";") return;
                    break;
            }
        } else {
            eof = true;
        }
        if (!ok) {
            kdsse2(kdsdec::rdlno, sttok, mmcm, cmst, cmen, cmdnum, mmcmch, cmch, extras, errmes);
            return state_line();
        }
        ++state;
    }
}
