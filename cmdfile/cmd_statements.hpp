// Statements of the command file: the templates, the reader that fills the command-file store,
// the lookups and typed values that every settings reader uses, the statement error report and
// the debug options statement.
//
// The lookups take the store's fields as arguments, so that other stores of statements in the
// same form can be served; the overloads without them work on the command-file store (vtcm).
// Texts are returned without padding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdfile/vtcm.hpp"
#include "runtime/vt_array1.hpp"

inline constexpr std::int32_t mmscmd = 130;  // most statement templates
inline constexpr char npch = '\x01';         // break character between verbal text lines
inline constexpr std::int32_t lvbdsc = 79;   // longest piece of a verbal text line

// The templates in list order (row 15 under debug switch 130 allows "path").
void input_options(vt::array1<std::string>& scmd, std::int32_t& nscmd, std::string& errmes);

// ---- reader ----
// Sizing pass (prelim): counts statements into vtcm::ncm and characters into cmst(1).
// Storing pass: fills the store, echoes the file, reports errors and stops after them.
void kxrcmf(bool prelim, std::string& errmes);
// unit 0 reads the raw lines of the store; another unit reads the text file open on it.
void cmrdf(std::int32_t unit, std::int32_t nscmd, const vt::array1<std::string>& scmd, bool prelim, bool& doneok,
           std::string& errmes);
// One input word against one template word ("*", "...", or alternatives joined by "|").
void cmmat(std::string_view word, std::string_view target, bool& ismat, std::string& match, std::int32_t& endm,
           std::string& errmes);
// Word nword (from 1) of a text, words being runs of non-blank characters; 1-based positions.
void cmsubw(std::string_view text, std::int32_t nword, bool& found, std::int32_t& stpos, std::int32_t& endpos,
            std::string& errmes);
// Copies string into array(skip+1 ..) of an array whose declared size is dim.
void vtcsca(std::string_view string, std::int32_t dim, std::string_view dimnam, vt::array1<char>& array,
            std::int32_t skip, std::string& errmes);

// ---- lookups and typed values ----
// The text of statement k of a store (its found mark ignored); empty when the positions are off.
inline std::string_view statement_view(std::int32_t k, const vt::array1<char>& cmch,
                                       const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen) {
    const std::int32_t s = cmst(k) < 0 ? -cmst(k) : cmst(k);
    const std::int32_t e = cmen(k);
    if (s < 1 || e < s || e > cmch.size()) return {};
    return std::string_view(cmch.data() + (s - 1), static_cast<std::size_t>(e - s + 1));
}

// First unmarked statement whose leading words equal the keyword's (case ignored); it is
// marked as found. number 0 when none.
void cmgnck(std::string_view keywrd, std::int32_t& number, std::int32_t mmcmch, const vt::array1<char>& cmch,
            std::int32_t mmcm, vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen,
            std::int32_t ncm, std::string& errmes);
// The statement from position cpos (1 = its first character) to its end.
void cmrfpc(std::int32_t cmdnum, std::int32_t cpos, std::string& cmd, std::int32_t mmcmch,
            const vt::array1<char>& cmch, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::string& errmes);
// The word after `skip` words at or after statement position positn; nextp just after it.
void cmgnwc(std::string& word, std::int32_t cmdnum, std::int32_t positn, std::int32_t& nextp, std::int32_t skip,
            std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm,
            const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::string& errmes);
// Stops with a semantic-error report unless that word is exword (case ignored).
void cmexwd(std::string_view exword, std::int32_t startp, std::int32_t& nextp, std::int32_t skip, std::int32_t mmcm,
            std::int32_t cmdnum, const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen,
            std::int32_t mmcmch, const vt::array1<char>& cmch, std::string& errmes);
// Value (word wrdno) of the one statement beginning with keywd: exval "c" text, "i" integer,
// "r" real. found false (cval blank, ival -1, rval -1) when there is none.
void cmpsc(std::string_view keywd, std::string_view exval, std::int32_t wrdno, bool& found, std::string& cval,
           std::int32_t& ival, float& rval, std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm,
           vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
           std::string& errmes);
// The letter of opts that the value word begins with (either case).
void cmpsoc(std::string_view keywd, std::int32_t wrdno, std::string_view opts, bool& found, char& value,
            std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm, vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t ncm, std::string& errmes);
// "keywd = yes|no ;": log set and ymes (or nmes; "Not ..." when blank) echoed.
void cmpyn(std::string_view keywd, bool& log, std::string_view ymes, std::string_view nmes, std::int32_t mmcmch,
           const vt::array1<char>& cmch, std::int32_t mmcm, vt::array1<std::int32_t>& cmst,
           const vt::array1<std::int32_t>& cmen, std::int32_t ncm, std::string& errmes);

// ---- error report and debug options ----
// type "sy" or "sm"; cmchps a position in cmch (not in the statement).
void cmsep(std::string_view type, std::int32_t mmcm, std::int32_t cmdnum, const vt::array1<std::int32_t>& cmst,
           const vt::array1<std::int32_t>& cmen, std::int32_t mmcmch, std::int32_t cmchps,
           const vt::array1<char>& cmch, std::string& errmes);
void cmdbop(std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm, vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t ncm, std::int32_t mmdebg,
            vt::array1<std::int32_t>& debg, std::string& errmes);

// ---- the same operations on the command-file store ----
inline void cmgnck(std::string_view keywrd, std::int32_t& number, std::string& errmes) {
    cmgnck(keywrd, number, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, errmes);
}
inline void cmrfpc(std::int32_t cmdnum, std::int32_t cpos, std::string& cmd, std::string& errmes) {
    cmrfpc(cmdnum, cpos, cmd, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, errmes);
}
inline void cmgnwc(std::string& word, std::int32_t cmdnum, std::int32_t positn, std::int32_t& nextp,
                   std::int32_t skip, std::string& errmes) {
    cmgnwc(word, cmdnum, positn, nextp, skip, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, errmes);
}
inline void cmexwd(std::string_view exword, std::int32_t startp, std::int32_t& nextp, std::int32_t skip,
                   std::int32_t cmdnum, std::string& errmes) {
    cmexwd(exword, startp, nextp, skip, vtcm::mmcm, cmdnum, vtcm::cmst, vtcm::cmen, vtcm::mmcmch, vtcm::cmch,
           errmes);
}
inline void cmpsc(std::string_view keywd, std::string_view exval, std::int32_t wrdno, bool& found,
                  std::string& cval, std::int32_t& ival, float& rval, std::string& errmes) {
    cmpsc(keywd, exval, wrdno, found, cval, ival, rval, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst,
          vtcm::cmen, vtcm::ncm, errmes);
}
inline void cmpsoc(std::string_view keywd, std::int32_t wrdno, std::string_view opts, bool& found, char& value,
                   std::string& errmes) {
    cmpsoc(keywd, wrdno, opts, found, value, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen,
           vtcm::ncm, errmes);
}
inline void cmpyn(std::string_view keywd, bool& log, std::string_view ymes, std::string_view nmes,
                  std::string& errmes) {
    cmpyn(keywd, log, ymes, nmes, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, errmes);
}
inline void cmsep(std::string_view type, std::int32_t cmdnum, std::int32_t cmchps, std::string& errmes) {
    cmsep(type, vtcm::mmcm, cmdnum, vtcm::cmst, vtcm::cmen, vtcm::mmcmch, cmchps, vtcm::cmch, errmes);
}
