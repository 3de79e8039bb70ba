// Array positions and element labels: column-major positions (first argument fastest), component
// numbers to element numbers, and the labels that messages, tables and header-array files show.
//
// Set tables as the callers pass them: set names, one status letter per set ('k': the element
// names are in the store stel from elad(set) on), the element store: one string per name, or the
// compact store of fixed-width names through its view, with the same results. Output fields: the string's
// size on entry is its width; the length used is returned.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"
#include "runtime/vt_fixed_names.hpp"

// Positions.
void vtarrposi4(std::int32_t acdim, std::int32_t sizearrays, const vt::array1<std::int32_t>& argarray,
                const vt::array1<std::int32_t>& dimarray, std::int32_t& arrposition, std::string& errmes);
// Takes sizes, arguments and the resulting position in 64 bits, while the two counts stay at 32.
// The width matters because a position can be as large as the product of the sizes: a 50000 by
// 50000 array has 2,500,000,000 positions, past the 32-bit limit of 2,147,483,647. Since
// arrposition is a non-const reference, the caller's variable must itself be std::int64_t.
void vtarrposi8(std::int32_t acdim, std::int32_t sizearrays, const vt::array1<std::int64_t>& argarray,
                const vt::array1<std::int64_t>& dimarray, std::int64_t& arrposition, std::string& errmes);
// multarray (15 entries): multiplier of each dimension.
void vtcmultarr(std::int32_t acdim, const vt::array1<std::int64_t>& dimarray, vt::array1<std::int64_t>& multarray,
                std::string& errmes);
// One step of the running base from the last dimension to the first (bigposbase has 16 entries).
void vtcbpbase(std::int32_t thisdim, std::int32_t acdim, const vt::array1<std::int64_t>& aposarray,
               const vt::array1<std::int64_t>& multarray, vt::array1<std::int64_t>& bigposbase, std::string& errmes);
// Component number to element numbers (at most 7 arguments).
void vtcnta(std::int32_t cmpno, std::int32_t narg, std::int32_t dim, const vt::array1<std::int32_t>& setsz,
            vt::array1<std::int32_t>& arg, std::string& errmes);

// Element label such as "(food,north)".
void vtatc2(std::int32_t narg, std::int32_t darg, const vt::array1<std::int32_t>& arg,
            const vt::array1<std::int32_t>& argset, std::int32_t mmnst, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& elad, std::int32_t mmel, const vt::array1<std::string>& stel,
            std::string_view sep, bool addquo, std::string& chr, std::int32_t& lchar, std::string& errmes);
// The type of stel selects this overload. Size chr before the call, because a default-constructed
// string has width 0. With "," as sep and no quotes, "(food,north)" in a field of width 20 gives
// lchar = 12, so read the first 12 characters and not the whole string. Do not let sep view into
// chr, which is written during the call.
void vtatc2(std::int32_t narg, std::int32_t darg, const vt::array1<std::int32_t>& arg,
            const vt::array1<std::int32_t>& argset, std::int32_t mmnst, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& elad, std::int32_t mmel, vt::fixed_names_view stel,
            std::string_view sep, bool addquo, std::string& chr, std::int32_t& lchar, std::string& errmes);
// Component label such as "x(food,north)".
void vtcta2(std::int32_t vcno, std::int32_t cmpno, std::int32_t mmnvc, std::int32_t numvc,
            const vt::array1<std::string>& vcnam, const vt::array1<std::int32_t>& vcnind, std::int32_t dvcstn,
            const vt::array1<std::int32_t>& vcstn, std::int32_t mmnst, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& ssz, const vt::array1<std::int32_t>& elad, std::int32_t mmel,
            const vt::array1<std::string>& stel, std::string_view sep, bool addquo, std::string& chr,
            std::int32_t& lchar, std::string& errmes);
// Starts from one component number instead of ready element numbers, which is why the set sizes
// ssz are needed here and not in vtatc2: without them the number cannot be split. Counting from 1,
// component 4 over sets of 2 and 3 elements is element 2 of the first and element 2 of the second,
// since (4-1) = 1 + 1*2. Permuting the sizes would therefore change the label.
void vtcta2(std::int32_t vcno, std::int32_t cmpno, std::int32_t mmnvc, std::int32_t numvc,
            const vt::array1<std::string>& vcnam, const vt::array1<std::int32_t>& vcnind, std::int32_t dvcstn,
            const vt::array1<std::int32_t>& vcstn, std::int32_t mmnst, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& ssz, const vt::array1<std::int32_t>& elad, std::int32_t mmel,
            vt::fixed_names_view stel, std::string_view sep, bool addquo, std::string& chr,
            std::int32_t& lchar, std::string& errmes);
// Element labels of header-array files (status 'e': the name comes from argeltnamarray).
void vtatc3i4(std::int32_t narg, const vt::array1<std::int32_t>& argposi4, bool usesetandeltinfo,
              const vt::array1<std::int32_t>& argset, std::int32_t mmnst, const vt::array1<char>& stelst,
              const vt::array1<std::int32_t>& eladi4, std::int32_t mmeli4, std::int32_t lenstringsinstel,
              const vt::array1<std::string>& stel, std::string_view sep, bool addquo, bool useargeltnam,
              const vt::array1<std::string>& argeltnamarray, std::string& chr, std::int32_t& lchar,
              std::string& errmes);
// Names come from two sources, depending on the set's status letter: stel, through eladi4, for
// 'k', and argeltnamarray for 'e'. The flags addquo and useargeltnam are neighbouring bools, so
// swapping them at a call still compiles and changes the meaning silently.
void vtatc3i4(std::int32_t narg, const vt::array1<std::int32_t>& argposi4, bool usesetandeltinfo,
              const vt::array1<std::int32_t>& argset, std::int32_t mmnst, const vt::array1<char>& stelst,
              const vt::array1<std::int32_t>& eladi4, std::int32_t mmeli4, std::int32_t lenstringsinstel,
              vt::fixed_names_view stel, std::string_view sep, bool addquo, bool useargeltnam,
              const vt::array1<std::string>& argeltnamarray, std::string& chr, std::int32_t& lchar,
              std::string& errmes);
// Here argposi8, eladi8 and mmeli8 are 64-bit, while set numbers, counts and lchar remain 32-bit.
// Element positions and store addresses widen together, because the address of a name is the set's
// start combined with the element's place: with eladi8(set) = 11, the set's third name is entry
// 13.
void vtatc3i8(std::int32_t narg, const vt::array1<std::int64_t>& argposi8, bool usesetandeltinfo,
              const vt::array1<std::int32_t>& argset, std::int32_t mmnst, const vt::array1<char>& stelst,
              const vt::array1<std::int64_t>& eladi8, std::int64_t mmeli8, std::int32_t lenstringsinstel,
              const vt::array1<std::string>& stel, std::string_view sep, bool addquo, bool useargeltnam,
              const vt::array1<std::string>& argeltnamarray, std::string& chr, std::int32_t& lchar,
              std::string& errmes);
// Index width is chosen by the function's name and the kind of store by overload, which makes four
// variants of this label. They have to agree on the text for the same names, so a change to
// quoting, separators or status letters must hold in all four.
void vtatc3i8(std::int32_t narg, const vt::array1<std::int64_t>& argposi8, bool usesetandeltinfo,
              const vt::array1<std::int32_t>& argset, std::int32_t mmnst, const vt::array1<char>& stelst,
              const vt::array1<std::int64_t>& eladi8, std::int64_t mmeli8, std::int32_t lenstringsinstel,
              vt::fixed_names_view stel, std::string_view sep, bool addquo, bool useargeltnam,
              const vt::array1<std::string>& argeltnamarray, std::string& chr, std::int32_t& lchar,
              std::string& errmes);
// Argument sets such as "(COM,REG)" of agsetn(start) .. agsetn(start+narg-1).
void vtagst(std::int32_t narg, std::int32_t dim, const vt::array1<std::int32_t>& agsetn, std::int32_t start,
            std::int32_t mmnst, const vt::array1<std::string>& stnam, std::string_view sep, std::string& chr,
            std::int32_t& lchar, std::string& errmes);
// Set-and-element texts: element 0 is the whole set, a negative element a placeholder %1, %2, ...
void vtses2(std::int32_t actdim, std::string_view sep, std::int32_t stn1, std::int32_t stn2, std::int32_t stn3,
            std::int32_t stn4, std::int32_t stn5, std::int32_t stn6, std::int32_t stn7, std::int32_t eln1,
            std::int32_t eln2, std::int32_t eln3, std::int32_t eln4, std::int32_t eln5, std::int32_t eln6,
            std::int32_t eln7, std::int32_t mmnst, const vt::array1<std::string>& stnm,
            const vt::array1<char>& stelst, const vt::array1<std::int32_t>& elad, std::int32_t mmel,
            const vt::array1<std::string>& stel, std::string& sech, std::int32_t& lsech, std::string& errmes);
// The seven set numbers come first and the seven element numbers after them, not in pairs. All
// fourteen are plain std::int32_t, so a misplaced argument compiles without complaint. For
// example, stn2 belongs with eln2, which stands five set arguments and one element argument
// further on.
void vtses2(std::int32_t actdim, std::string_view sep, std::int32_t stn1, std::int32_t stn2, std::int32_t stn3,
            std::int32_t stn4, std::int32_t stn5, std::int32_t stn6, std::int32_t stn7, std::int32_t eln1,
            std::int32_t eln2, std::int32_t eln3, std::int32_t eln4, std::int32_t eln5, std::int32_t eln6,
            std::int32_t eln7, std::int32_t mmnst, const vt::array1<std::string>& stnm,
            const vt::array1<char>& stelst, const vt::array1<std::int32_t>& elad, std::int32_t mmel,
            vt::fixed_names_view stel, std::string& sech, std::int32_t& lsech, std::string& errmes);
// Takes the set and element numbers as parallel arrays, so the signature itself sets no limit of
// seven as vtses2 does. Entry i of stnarray and entry i of elnarray describe the same argument and
// must be filled together; actdim must not exceed the entries the arrays really have.
void vtses3(std::int32_t actdim, std::string_view sep, std::int32_t dimstnelnarrays,
            const vt::array1<std::int32_t>& stnarray, const vt::array1<std::int32_t>& elnarray, std::int32_t mmnst,
            const vt::array1<std::string>& stnm, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& elad, std::int32_t mmel, const vt::array1<std::string>& stel,
            std::string& sech, std::int32_t& lsech, std::string& errmes);
// The zero and negative codes in elnarray are not places in the store: applying elad to them would
// land before the set's first name. With elad(set) = 11, element 1 is entry 11, but 0 would give
// entry 10, which belongs to something else. They have to be told apart before any lookup through
// the view.
void vtses3(std::int32_t actdim, std::string_view sep, std::int32_t dimstnelnarrays,
            const vt::array1<std::int32_t>& stnarray, const vt::array1<std::int32_t>& elnarray, std::int32_t mmnst,
            const vt::array1<std::string>& stnm, const vt::array1<char>& stelst,
            const vt::array1<std::int32_t>& elad, std::int32_t mmel, vt::fixed_names_view stel,
            std::string& sech, std::int32_t& lsech, std::string& errmes);
// Widens elnarray, elad and mmel to 64 bits and leaves stnarray at 32, since set numbers do not
// grow with the number of elements. The element type must stay signed: an unsigned one would turn
// a placeholder such as -1 into a huge element number.
void vtses3i8(std::int32_t actdim, std::string_view sep, std::int32_t dimstnelnarrays,
              const vt::array1<std::int32_t>& stnarray, const vt::array1<std::int64_t>& elnarray,
              std::int32_t mmnst, const vt::array1<std::string>& stnm, const vt::array1<char>& stelst,
              const vt::array1<std::int64_t>& elad, std::int64_t mmel, const vt::array1<std::string>& stel,
              std::string& sech, std::int32_t& lsech, std::string& errmes);
// Combines 64-bit addresses with the compact store. A set whose names begin at entry 3,000,000,000
// can be described here, but not in vtses3, whose elad entries end at 2,147,483,647. The length
// lsech is still 32-bit, as it measures the text and not the store.
void vtses3i8(std::int32_t actdim, std::string_view sep, std::int32_t dimstnelnarrays,
              const vt::array1<std::int32_t>& stnarray, const vt::array1<std::int64_t>& elnarray,
              std::int32_t mmnst, const vt::array1<std::string>& stnm, const vt::array1<char>& stelst,
              const vt::array1<std::int64_t>& elad, std::int64_t mmel, vt::fixed_names_view stel,
              std::string& sech, std::int32_t& lsech, std::string& errmes);

// Short and long element names of an element written as short:::long, short::rest or name.
void qrhlngelt(std::string_view stringtoparse, std::string& shorteltname, std::string& longeltname,
               std::string& errmes);
