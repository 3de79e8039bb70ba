// The working stacks of the expression processor, the statement renderer and the arithmetic-error
// report (module kdstack), with one allocate-or-grow routine per group of parallel arrays.
//
// Every routine takes the same arguments: action "p" allocates the group afresh with desval
// entries; action "d" re-sizes it to desval entries keeping entries 1..old capacity (minval
// entries when desval cannot be had). Any other action stops with "E-Unexpected ACTION" (15300);
// a group that cannot be had, or "p" on a group still allocated, stops with the caller's errmes
// (24200, status 5014); "d" on a group not allocated stops with it (24300, status 1). Capacities
// are written only here; the tops belong to the users.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "modeltables/table_alloc.hpp"
#include "tokens/token_records.hpp"

// A fixed-width text entry of a stack, blank-padded.
template <std::size_t N>
using fixed_text = std::array<char, N>;

template <std::size_t N>
constexpr fixed_text<N> blank_text() {
    fixed_text<N> t{};
    for (char& c : t) c = ' ';
    return t;
}

// The text of a fixed-width entry from s, blank-padded or cut.
template <std::size_t N>
fixed_text<N> to_fixed(std::string_view s) {
    fixed_text<N> t = blank_text<N>();
    for (std::size_t i = 0; i < N && i < s.size(); ++i) t[i] = s[i];
    return t;
}

// The entry without its trailing blanks.
template <std::size_t N>
std::string_view trimmed(const fixed_text<N>& t) {
    std::size_t n = N;
    while (n > 0 && t[n - 1] == ' ') --n;
    return std::string_view(t.data(), n);
}

// A size a user asks for, formed in 64 bits and held to the largest 4-byte capacity.
std::int32_t stack_size(std::int64_t wanted);

namespace kdstack {

using text4 = fixed_text<4>;
using text6 = fixed_text<6>;
using text12 = fixed_text<12>;

// value stack (kdavtk)
inline vt_tables::column<char> vtsk;
inline vt_tables::column<std::int32_t> velsk;
inline vt_tables::column<std::int32_t> nsvesk;
inline vt_tables::column<char> ecsk;
inline vt_tables::column<text4> eisk{0, blank_text<4>()};
inline std::int32_t mmvtsk = 0;
inline std::int32_t tpvtsk = 0;

// value elements (kdavek): token records of the values, end to end
inline vt_tables::column<tkrec> vesk{0, blank_tkrec};
inline std::int32_t mmvesk = 0;
inline std::int32_t tpvesk = 0;

// other elements (kdaoek): token records of the stacked operators
inline vt_tables::column<tkrec> oesk{0, blank_tkrec};
inline std::int32_t mmoesk = 0;
inline std::int32_t tpoesk = 0;

// operator stack (kdaopk)
inline vt_tables::column<text6> opsk{0, blank_text<6>()};
inline vt_tables::column<char> opbrsk;
inline vt_tables::column<std::int32_t> lpopsk;
inline vt_tables::column<std::int32_t> rpopsk;
inline vt_tables::column<std::int32_t> oelsk;
inline std::int32_t mmopsk = 0;
inline std::int32_t tpopsk = 0;

// mode stack (kdamok)
inline vt_tables::column<char> mosk;
inline std::int32_t mmmosk = 0;
inline std::int32_t tpmosk = 0;

// index stack (kdaink); the processor keeps its own top, tpinsk is not used
inline vt_tables::column<std::int32_t> stnisk;
inline vt_tables::column<std::int32_t> innisk;
inline vt_tables::column<std::int32_t> xxused;
inline vt_tables::column<text12> inisk{0, blank_text<12>()};
inline vt_tables::column<text12> stisk{0, blank_text<12>()};
inline std::int32_t mminsk = 0;
inline std::int32_t tpinsk = 0;

// argument pairs (kdanck)
inline vt_tables::column<std::int32_t> ncsk;
inline std::int32_t mmncsk = 0;
inline std::int32_t tpncsk = 0;

// value numbers (kdavnk), labels (kdalbk), extra value elements (kdaxvk): no user here
inline vt_tables::column<std::int32_t> vnsk;
inline std::int32_t mmvnsk = 0;
inline std::int32_t tpvnsk = 0;
inline vt_tables::column<std::int32_t> xlbsk;
inline vt_tables::column<std::int32_t> xlbsklgno;
inline std::int32_t mmlbsk = 0;
inline std::int32_t tplbsk = 0;
inline vt_tables::column<tkrec> xvesk{0, blank_tkrec};
inline std::int32_t mxvesk = 0;
inline std::int32_t tpxves = 0;

// The EC code the binary-operator handler gives the result of a division ("s" or "w").
inline char divisionecskchar = 's';

// Declared with the module; no routine uses them.
inline vt_tables::column<std::int32_t> slsk;
inline std::int32_t mmslsk = 0;
inline std::int32_t tpslsk = 0;
struct tpexpop {
    text6 op = blank_text<6>();
    std::int32_t nextpos = 0;
    std::int32_t stpos = 0;
};
inline std::array<tpexpop, 1000> expopstack{};
inline std::int32_t topexpopstack = 0;

void kdavtk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdavek(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdaoek(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdaopk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdamok(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdaink(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdanck(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdavnk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdalbk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdaxvk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);

// Every group unallocated, capacities and tops 0 (start of a run, test fixtures).
void reset();

}  // namespace kdstack

// The function stacks and interpreted-code arrays (module kdqrim), same contract.
namespace kdqrim {

using text12 = fixed_text<12>;
using text20 = fixed_text<20>;
using text2 = fixed_text<2>;

// function stack (kdafsk)
inline vt_tables::column<text12> fnsk{0, blank_text<12>()};
inline vt_tables::column<std::int32_t> fnnask;
inline std::int32_t mmfsk = 0;
inline std::int32_t tpfsk = 0;

// function stack of the function-call handler (kdafskkdrwof)
inline vt_tables::column<text12> fnskkdrwof{0, blank_text<12>()};
inline vt_tables::column<std::int32_t> fnnaskkdrwof;
inline vt_tables::column<char> fnvtskkdrwof;
inline std::int32_t mmfskkdrwof = 0;
inline std::int32_t tpfskkdrwof = 0;

// no user in this system
inline vt_tables::column<char> fnvtsk;
inline vt_tables::column<std::int32_t> fnrssk;
inline vt_tables::column<std::int32_t> fnlnsk;
inline std::int32_t mmfxsk = 0;
inline std::int32_t tpfxsk = 0;
inline vt_tables::column<char> qrvtsk;
inline vt_tables::column<std::int32_t> qrrssk;
inline vt_tables::column<std::int32_t> qrlnsk;
inline std::int32_t mmqrsk = 0;
inline std::int32_t tpqrsk = 0;
inline vt_tables::column<text20> qric{0, blank_text<20>()};
inline std::int32_t mmqric = 0;
inline std::int32_t qrnic = 0;
inline vt_tables::column<text20> qrrc{0, blank_text<20>()};
inline std::int32_t mmqrrc = 0;
inline std::int32_t qrnrc = 0;
inline vt_tables::column<std::int32_t> qrint;
inline std::int32_t mmqrin = 0;
inline std::int32_t qrnint = 0;
inline vt_tables::column<text2> qrop{0, blank_text<2>()};
inline std::int32_t mmqrop = 0;
inline std::int32_t qrnop = 0;

inline std::int32_t mxqrop = 0, mxqrin = 0, mxqrrc = 0, mxqric = 0, mxqrns = 0, mxqrrs = 0, mxqrlg = 0, mxqris = 0;
inline std::int32_t qrstrno = 0, copn = 0, cint = 0;
inline bool doingcheck = false;
inline bool doingcode = false;
inline bool doingcondense = false;

void kdafsk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdafskkdrwof(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdafxk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdagsk(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdagic(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdagrc(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdagin(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);
void kdagop(std::string_view action, std::int32_t desval, std::int32_t minval, std::string& errmes);

void reset();

}  // namespace kdqrim
