// Access to the values of coefficients and variables by kind and number: the storage view that
// holds an item, one value at given argument positions, all values copied out, and a variable's
// values stored in. Kinds: "cs" coefficient, "vc" variable ("uc", updated values of a
// coefficient, counts as "cs" for the view). Positions and sizes are 64-bit, 1-based.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// The number of the storage view (1..15) that holds the item.
void kxptrdim(std::string_view csvctp, std::int32_t csvcno, std::int32_t& pointerdim, std::string& errmes);

// Column-major position of arguments 7..N over the sizes of the item's argument sets 7..N, the
// index of the folded seventh dimension of an item of N arguments viewed as 7-dimensional.
std::int64_t kxca78(std::string_view csvctp, std::int32_t csvcno, std::int64_t i7, std::int64_t i8);
std::int64_t kxca79(std::string_view csvctp, std::int32_t csvcno, std::int64_t i7, std::int64_t i8,
                    std::int64_t i9);
std::int64_t kxca710(std::string_view csvctp, std::int32_t csvcno, std::int64_t i7, std::int64_t i8,
                     std::int64_t i9, std::int64_t i10);
std::int64_t kxca711(std::string_view csvctp, std::int32_t csvcno, std::int64_t i7, std::int64_t i8,
                     std::int64_t i9, std::int64_t i10, std::int64_t i11);
std::int64_t kxca712(std::string_view csvctp, std::int32_t csvcno, std::int64_t i7, std::int64_t i8,
                     std::int64_t i9, std::int64_t i10, std::int64_t i11, std::int64_t i12);

// One value of item csvcno at the element numbers argarray (15 entries, 1 beyond the item's
// arguments). isreal/isdouble say which real output was filled; both false for an integer
// coefficient (value in intvalue) and for a string coefficient (nothing filled).
void kxget1vri(std::int32_t csvcno, std::string_view csvctp, const vt::array1<std::int64_t>& argarray, bool& isreal,
               bool& isdouble, float& realvalue, double& doublevalue, std::int32_t& intvalue, std::string& errmes);

// One value of whichever flat array is in use, at the column-major position of argposarray over
// dimarray (sizearrays entries of each, at most 15).
void get1vria(bool usesinglearray, std::int64_t sizesinglearray, std::span<const float> singlearray,
              bool usedoublearray, std::int64_t sizedoublearray, std::span<const double> doublearray,
              bool useintarray, std::int64_t sizeintarray, std::span<const std::int32_t> intarray,
              std::int32_t sizearrays, const vt::array1<std::int64_t>& dimarray,
              const vt::array1<std::int64_t>& argposarray, float& singlevalue, double& doublevalue,
              std::int32_t& intvalue, std::string& errmes);
// The same at the flat position arrposition, checked against the size of the array in use.
void get1vriap(bool usesinglearray, std::int64_t sizesinglearray, std::span<const float> singlearray,
               bool usedoublearray, std::int64_t sizedoublearray, std::span<const double> doublearray,
               bool useintarray, std::int64_t sizeintarray, std::span<const std::int32_t> intarray,
               std::int64_t arrposition, float& singlevalue, double& doublevalue, std::int32_t& intvalue,
               std::string& errmes);

// Copies every current value of the item (or the updated values of a coefficient) into the
// caller's arrays from their start positions, each value at its column-major position: into the
// double array when copytodouble, into the integer array for an integer coefficient, else into
// the real array. caller "kx" or "qr".
void kxcuvtvsd(std::string_view caller, std::string_view csvctp, std::int32_t csvcno, bool copyupdatedvalues,
               std::int64_t dimoutrealarray, std::span<float> outrealarray, std::int64_t outrealarraystartpos,
               bool copytodouble, std::int64_t dimoutdoublearray, std::span<double> outdoublearray,
               std::int64_t outdoublearraystartpos, std::int64_t dimoutintarray, std::span<std::int32_t> outintarray,
               std::int64_t outintarraystartpos, std::string& errmes);
// kxcuvtvsd without the double-precision copy.
void kxcuvtv(std::string_view caller, std::string_view csvctp, std::int32_t csvcno, bool copyupdatedvalues,
             std::int64_t dimoutrealarray, std::span<float> outrealarray, std::int64_t outrealarraystartpos,
             std::int64_t dimoutintarray, std::span<std::int32_t> outintarray, std::int64_t outintarraystartpos,
             std::string& errmes);

// kxcuvtv into a single-precision list of dim values: an integer coefficient's values come
// through an integer list of the same length and are converted (a one-entry integer list could
// not hold them).
void kxcuvtv_single(std::string_view caller, std::string_view csvctp, std::int32_t csvcno, std::int64_t dim,
                    std::span<float> out, std::string& errmes);

// Copies the item's values into the caller's arrays, writeto "arr-gaps" (each value at its
// place in an array shaped like the item) or "arr-nogaps" (one after the other).
void kxccuvv(std::string_view csvctp, std::int32_t csvcno, bool writeupdatedvalues, std::string_view writeto,
             bool writereal, std::int64_t dimoutarray, std::span<float> outarray, std::int64_t outarraystartpos,
             bool copytooutarraydbl, std::int64_t dimoutarraydbl, std::span<double> outarraydbl,
             std::int64_t outarraydblstartpos, bool copytooutintarray, std::int64_t dimoutintarray,
             std::span<std::int32_t> outintarray, std::int64_t outintarraystartpos, std::string& errmes);

// Stores every value of variable csvcno from inrealarray(inrealarraystartpos) on, column-major.
// caller "kx"; the integer input is not used.
void kx1datcv(std::string_view caller, std::string_view csvctp, std::int32_t csvcno, std::int64_t diminrealarray,
              std::span<const float> inrealarray, std::int64_t inrealarraystartpos, std::int64_t diminintarray,
              std::span<const std::int32_t> inintarray, std::int64_t inintarraystartpos, std::string& errmes);
