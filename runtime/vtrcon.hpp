// The run-control settings: 128 one-character flags (`vtrcon`) and 50 integers (`vtrcni`) at
// fixed positions, each read and written through its own getter and setter, and the keepers of
// the delete-at-end files, the duplicate-header policy and the input-error positions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtrun {

inline constexpr int flag_count = 128;
inline constexpr char flag_unset = '?';
inline constexpr std::int32_t no_delete_unit = -1000;  // vtdfro: no file to delete
inline constexpr std::size_t name_width = 512;          // width of the kept file names

// Positions 1..128 are characters 0..127. Until start-up resets them all to "?" and sets the
// defaults, the log state (position 19) already reads "no log", so that messages written
// before start-up reach the terminal.
inline std::string vtrcon = [] {
    std::string s(flag_count, flag_unset);
    s[18] = 'n';
    return s;
}();

// Kept beside the stores: files to delete after a run without / with an error, the first file
// with a duplicate header (names without their padding).
inline std::string drofl;
inline std::string drefl;
inline std::string dupfil;

// One character of vtrcon by 1-based position.
inline char& flag(int pos) { return vtrcon[static_cast<std::size_t>(pos - 1)]; }

}  // namespace vtrun

namespace vtruni {

inline constexpr int int_count = 50;
inline std::array<std::int32_t, int_count> vtrcni = [] {
    std::array<std::int32_t, int_count> a{};
    a.fill(-1);
    return a;
}();

// One integer of vtrcni by 1-based position.
inline std::int32_t& value(int pos) { return vtrcni[static_cast<std::size_t>(pos - 1)]; }

// Input-error positions: slot 1 terminal, slot 2 Stored-input file.
inline std::array<char, 2> svech{' ', ' '};
inline std::array<std::int32_t, 2> svelno{0, 0};
inline std::array<std::int32_t, 2> svecno{0, 0};
inline std::array<std::int32_t, 2> svecur{0, 0};

}  // namespace vtruni

namespace vtrun {
// Every flag "?", every integer -1, the keepers blank and 0.
void reset();

// The defaults that start-up gives through the setters, in their order, except the start day
// and year, the program name and the compiler code, which start-up stores itself.
void apply_defaults(std::int32_t prveri);

// Whether a write error has been recorded (vtswer): the end of the run reads it.
bool write_error_recorded();
}  // namespace vtrun

// ---- setters ----
void vtsrec(bool isrec, std::string& errmes);
void vtsapn(std::string_view abbrev);
void vtsscc(bool iscon, std::string& errmes);
void vtsfpr(bool isfpr, std::string& errmes);
void vtscmf(bool iscmdf, std::string& errmes);
void vtssil(bool issil, std::string& errmes);
void vtstlf(bool testlf, std::string& errmes);
void vtssif(bool sif, std::int32_t sifun, std::string& errmes);
void vtsclf(bool convlf, bool echcon, std::string& errmes);
void vtsefo(bool efo, std::string& errmes);
void vtseci(bool eci, std::string& errmes);
void vtsstp(bool isstop);
void vtsrpt(bool isrpt, std::int32_t rptun, std::string& errmes);
void vtswer(bool iswerr, std::string& errmes);
void vtspvi(std::int32_t prveri);
// eha: the caller's field with its full width ("on", "off" or "local", blank-padded).
void vtseha(std::string_view eha, std::string& errmes);
// outch: "l" or "b" (blank padding allowed) when islog.
void vtslog(bool islog, std::int32_t logun, std::string_view outch, std::string& errmes);
// issti: "n", "u" or "a".
void vtssti(std::string_view issti, std::int32_t stiun, std::string& errmes);

// ---- getters ----
void vtrec(bool& isrec, std::string& errmes);
// Position 2, blank-padded to abbrev_len characters.
void vtapn(std::string& abbrev, std::size_t abbrev_len = 1);
void vtfprt(bool& fullp, std::string& errmes);
void vtcmdf(bool& iscmdf, std::string& errmes);
void vtsil(bool& issil, std::string& errmes);
// issti: 'u', 'a' or 'n'; stiun for u and a.
void vtsti(char& issti, std::int32_t& stiun, std::string& errmes);
void vttlf(bool& testlf, std::string& errmes);
void vtsif(bool& sif, std::int32_t& sifun, std::string& errmes);
void vtclf(bool& convlf, bool& echcon, std::string& errmes);
// eha: "on", "off" or "local"; eha_len is the width of the caller's field, which must be 5.
void vteha(std::string& eha, std::size_t eha_len, std::string& errmes);
inline void vteha(std::string& eha, std::string& errmes) { vteha(eha, 5, errmes); }
void vtefo(bool& efo, std::string& errmes);
void vteci(bool& eci, std::string& errmes);
// logch: 'b', 'l' or 'n'; logun for b and l (left alone for n).
void vtlog(char& logch, std::int32_t& logun, std::string& errmes);
void vtistp(bool& isstop);
void vtrpt(bool& isrpt, std::int32_t& rptun, std::string& errmes);
void vtpvi(std::int32_t& prveri);

// ---- keepers ----
// action "so"/"se" store, "?o"/"?e" read the file deleted after a run without/with an error.
void vtdfro(std::string_view action, bool& dfro, std::int32_t& dfroun, std::string& drofil, std::string& errmes);
// action "s" set, "o" occurrence on unit dupun, "?" read, "m" end-of-run warning.
void vtdphs(std::string_view action, std::string& dupfat, std::string& dupocc, std::int32_t dupun,
            std::string& errmes);
// action "b" reset, "s" store an error position, "i" count a line, "L" line count, "?" read.
void vtstil(std::string_view action, std::string_view issti, std::string& errch, std::int32_t& errlno,
            std::int32_t& errcno, std::int32_t& curlno, std::string& errmes);
// The compiler name of the code in positions 27-28; cmpile_len is the caller's field width.
void vtccmp(std::string& cmpile, std::size_t cmpile_len, std::string& errmes);
inline void vtccmp(std::string& cmpile, std::string& errmes) { vtccmp(cmpile, 6, errmes); }
