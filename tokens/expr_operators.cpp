// Operator precedence, the push of an operator's records and the scan for IN.
#include <array>

#include "runtime/vt_callinfo.hpp"
#include "tokens/expr_common.hpp"

namespace {

// The code is stored without padding, because kdprec compares it with a word already cut at its
// first blank.
struct prec_entry {
    std::string_view code;
    std::int32_t prec;
};

// A lower number binds tighter. Closing markers rank below their openers, as with ) at 100 and (
// at 102, so an operator loop that stops once the incoming number is the smaller one halts at the
// opener.
constexpr std::array<prec_entry, 48> prec_table{{
    {"^", 5},      {"RN", 10},    {"VN", 10},    {"RP", 20},    {"VP", 20},    {"*", 40},     {"/", 40},
    {"SM", 40},    {"R-", 60},    {"V-", 60},    {"R+", 70},    {"V+", 70},    {"LT", 72},    {"LE", 72},
    {"EQ", 72},    {"NE", 72},    {"GT", 72},    {"GE", 72},    {"NOT", 74},   {"AND", 76},   {"OR", 78},
    {"ESUM", 80},  {"ECE", 80},   {"EMAXS", 80}, {"EMINS", 80}, {"EPROD", 82}, {"RPROD", 88}, {"RSUM", 90},
    {"VSUM", 90},  {"VSU(", 90},  {"MAXS", 90},  {"MINS", 90},  {"BCE", 90},   {")", 100},    {"(", 102},
    {"ECOND", 105}, {"BCOND", 106}, {"EFARG", 111}, {"BFARG", 112}, {":=", 113}, {"EALL", 120}, {"ALL", 130},
    {"EEQ", 140},  {"EFM", 140},  {"EUD", 140},  {"BEQ", 150},  {"BFM", 150},  {"BUD", 150},
}};

}  // namespace

// Looks at no more than six characters and cuts them at the first blank. A word that fills all six
// is refused, and so is one that is empty or starts with a blank. The 0 returned on failure is
// lower than any real precedence, so callers have to test errmes before using it.
std::int32_t kdprec(std::string_view op, std::string& errmes) {
    const std::string_view code = op.substr(0, std::min<std::size_t>(op.size(), 6));
    const std::size_t blank = code.find(' ');
    const std::size_t len = blank == std::string_view::npos ? code.size() : blank;
    if (len == 0 || len >= 6) {
        expr_common::stop("KDPREC", errmes, "E-Length error for '" + std::string(code) + "'");
        return 0;
    }
    const std::string_view word = code.substr(0, len);
    if (word == "-+" || word == "++") return 70;
    for (const prec_entry& e : prec_table)
        if (e.code == word) return e.prec;
    expr_common::stop("KDPREC", errmes, "E-Unknown operator: " + std::string(code));
    return 0;
}

// The operator itself must already be on opsk, because the record count goes into the oelsk slot
// of the current tpopsk. tpoesk moves after the last record is copied, so a position error leaves
// it unchanged. With tpoesk 8, stpos 20 and nxtpos 24, slots 9 to 12 are filled.
void kdpsop(std::int32_t rdunit, std::int32_t rddim, const tkstore& rdarr, std::int32_t stpos, std::int32_t nxtpos,
            std::string& errmes) {
    using namespace kdstack;
    const std::int32_t count = nxtpos - stpos;
    const std::int64_t need = std::int64_t{tpoesk} + count;
    if (need > mmoesk) {
        kdaoek("d", stack_size(2 * need), stack_size(need), errmes);
        if (expr_common::failed(errmes)) return;
    }
    for (std::int32_t i = stpos; i < nxtpos; ++i) {
        tkrec r = blank_tkrec;
        if (rdunit == 0) {
            if (i < 1 || i > rddim || i > rdarr.size()) {
                expr_common::stop("KDPSOP", errmes, "E-MAXPOS too small");
                return;
            }
            r = rdarr(i);
        } else {
            std::string rec(4, ' ');
            kdgtrc(rdunit, i, rec, errmes);
            r = {rec[0], rec[1], rec[2], rec[3]};
        }
        oesk(tpoesk + (i - stpos) + 1) = r;
    }
    tpoesk += count;
    oelsk(tpopsk) = count;
}

namespace {

// The end of the condition prefix of the value first..last: the position of the ecoop record
// that closes the bcoop at depth 1; 0 when the value ends first.
std::int32_t prefix_end(const tkstore& vesk, std::int32_t first, std::int32_t last) {
    // Nested conditions raise the depth, so for bcoop, bcoop, ecoop, ecoop the second ecoop is the
    // one returned.
    std::int32_t depth = 0;
    for (std::int32_t i = first; i <= last; ++i) {
        const tkrec& r = vesk(i);
        if (r == lengths::ecoop) {
            if (depth == 1) return i;
            --depth;
        } else if (r == lengths::bcoop) {
            ++depth;
        }
    }
    return 0;
}

}  // namespace

void kdrwsc(std::int32_t mmvesk, const tkstore& vesk, std::int32_t tpvesk, std::int32_t lv1, std::int32_t lv2,
            bool& equal, std::int32_t& lif, std::int32_t& bceps1, std::int32_t& endpos1, std::int32_t& bceps2,
            std::int32_t& endpos2, std::string& errmes) {
    vt_callinfo::scope guard("KDRWSC");
    equal = false;
    lif = 0;
    // The two values lie back to back at the top of vesk. With tpvesk 30, lv1 12 and lv2 10 the
    // first takes 9..20 and the second 21..30. The sum is done in 64 bits so that large lengths
    // cannot wrap before the range test.
    const std::int64_t lower = std::int64_t{tpvesk} - lv1 - lv2 + 1;
    if (lv1 < 1 || lv2 < 1 || lower < 1 || tpvesk > mmvesk || tpvesk > vesk.size()) {
        expr_common::stop("KDRWSC", errmes, "E-Values outside VESK");
        return;
    }
    bceps1 = static_cast<std::int32_t>(lower);
    bceps2 = tpvesk - lv2 + 1;
    endpos1 = prefix_end(vesk, bceps1, bceps2 - 1);
    endpos2 = endpos1 == 0 ? 0 : prefix_end(vesk, bceps2, tpvesk);
    if (endpos1 == 0 || endpos2 == 0) {
        expr_common::stop("KDRWSC", errmes, "E-ECOND not found");
        return;
    }
    const std::int32_t len = endpos1 - bceps1 + 1;
    // Prefixes of different length are simply unequal: no error is raised, equal stays false and
    // lif stays 0.
    if (len != endpos2 - bceps2 + 1) return;
    for (std::int32_t k = 0; k < len; ++k)
        if (vesk(bceps1 + k) != vesk(bceps2 + k)) return;
    equal = true;
    lif = len;
}

void kdrwis(std::int32_t mmvesk, const tkstore& vesk, std::int32_t bcepos, std::int32_t ecopos, bool& answer,
            std::string& errmes) {
    vt_callinfo::scope guard("KDRWIS");
    if (ecopos < bcepos) {
        expr_common::stop("KDRWIS", errmes, "E-Unexpected BCE,ECO pos");
        return;
    }
    // Set after the position test, so a call with bad positions leaves the caller's answer as it
    // was.
    answer = false;
    std::int32_t nxtpos = bcepos;
    std::string tktp(2, ' '), tkop(6, ' '), chr(24, ' ');
    std::int32_t tkint = 0, tkos = 0, lchar = 0;
    do {
        // nxtpos goes in as the token's start and comes back as the start of the next one. Whole
        // tokens are compared, so the letters IN inside a token of another type do not count.
        kdnxpt(0, mmvesk, vesk, nxtpos, ecopos, nxtpos, tktp, tkint, tkop, tkos, chr, lchar, errmes);
        if (expr_common::failed(errmes)) return;
        if (tktp == "op" && expr_common::op_text(tkop) == "IN") {
            answer = true;
            return;
        }
    } while (nxtpos <= ecopos);
}
