// Reading one token of a stored statement with everything that belongs to it: the arguments of a
// coefficient, variable, $POS or stand-alone index or element (kinds, numbers, offsets, element
// sets, set mappings), the index and set of a quantifier or sum, and whether a condition follows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "modeltables/kdkxcom1.hpp"
#include "tokens/token_records.hpp"

// The tables a statement's tokens are read and rendered against: the model program's own
// (model_statement_tables) or a caller's.
struct statement_tables {
    std::int32_t mmncs = 0;
    const vt::array1<std::int32_t>* csnind = nullptr;
    const vt::array1<std::string>* csnam = nullptr;
    const vt::array1<char>* cstp = nullptr;
    std::int32_t mmnvc = 0;
    const vt::array1<std::int32_t>* vcnind = nullptr;
    const vt::array1<std::string>* vcnam = nullptr;
    std::int32_t mmnst = 0;
    std::int32_t numst = 0;
    const vt::array1<char>* stelst = nullptr;
    const vt::array1<std::int32_t>* stszub = nullptr;
    const vt::array1<std::string>* stnam = nullptr;
    const vt::array1<std::int32_t>* stadd = nullptr;
    const vt::array1<std::string>* innam = nullptr;
    // The element store: mmel names of 12 characters.
    std::int64_t mmel = 0;
    std::string_view (*element)(std::int64_t pos) = nullptr;
};

// The tables of the model program (kdkxcom1, the element store, the index names).
statement_tables model_statement_tables();

inline constexpr std::int32_t max_token_args = 7;

// One token as kdnxt4 gives it.
struct token_context {
    std::int32_t nxtpos = 0;
    std::string tktp = "  ";
    std::int32_t tkint = 0;
    std::string tkop = std::string(6, ' ');
    std::int32_t tkindn = 0;
    std::int32_t tksetn = 0;
    bool tkcond = false;
    std::int32_t tkvnie = 0;
    std::array<char, max_token_args> isinel{};
    std::array<std::int32_t, max_token_args> ieint{};
    std::array<std::int32_t, max_token_args> ieos{};
    std::array<std::int32_t, max_token_args> elstn{};
    std::array<std::int32_t, max_token_args> nstmap{};
    std::string chr;  // the text, sized by the caller (24 or 80 characters)
    std::int32_t lchar = 0;
    std::int32_t tstmap = 0;
    vt::array1<std::int32_t> stmap;  // dstmap entries
    vt::array1<std::int32_t> mapos;

    token_context(std::int32_t dstmap, std::size_t char_width) : chr(char_width, ' '), stmap(dstmap), mapos(dstmap) {
        isinel.fill(' ');
    }
    std::int32_t dstmap() const { return static_cast<std::int32_t>(stmap.size()); }
    // Argument k (1-based).
    char kind(std::int32_t k) const { return isinel[static_cast<std::size_t>(k - 1)]; }
};

// Reads the token at stpos (caller "keldo" or "kxqr"); dname names the mapping arrays in the
// report when they run out. An in, el or mp token comes back as type ie with one argument.
void kdnxt4(std::string_view caller, std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos,
            std::int32_t maxpos, token_context& t, std::string_view dname, const statement_tables& tb,
            std::string& errmes);
// kdnxt4, with the integer forms of five operators given as their real forms (ISUM as RSUM ...).
void kdnxt3(std::string_view caller, std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos,
            std::int32_t maxpos, token_context& t, std::string_view dname, const statement_tables& tb,
            std::string& errmes);
