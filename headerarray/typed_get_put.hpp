// Typed reads and writes of one header: vectors of strings, integer and real matrices and
// vectors holding a matrix; the data-type codes of headers.
//
// Arrays are 1-based: a matrix ARRAY(RDIM, CDIM) is held column by column in a vt::array1 of
// RDIM * CDIM elements. Every read checks that the header fits the caller's array from the start
// position given and stops (class 15500) when it does not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"
#include "runtime/vt_fixed_names.hpp"

// ---- reads -----------------------------------------------------------------------------------
void getcvc(std::int32_t unit, std::string_view header, vt::array1<std::string>& array, std::int32_t dimarr,
            std::int32_t arrst, std::int32_t specns, std::int32_t spchl, std::string& lname, std::string& errmes);
// getcvc into a store of count names of width characters each (blank-padded), from name arrst
// on: strings as long as the width move as whole runs, others one by one, cut or padded.
void getcvc(std::int32_t unit, std::string_view header, char* names, std::int64_t count, std::int32_t width,
            std::int64_t arrst, std::int32_t spchl, std::string& lname, std::string& errmes);
void getcvn(std::int32_t unit, std::string_view header, vt::array1<std::string>& array, std::int32_t dimarr,
            std::int32_t arrst, std::int32_t& nsread, std::int32_t& chl, std::string& lname, std::string& errmes);
void getimc(std::int32_t unit, std::string_view header, vt::array1<std::int32_t>& array, std::int32_t rdim,
            std::int32_t cdim, std::int32_t specnr, std::int32_t specnc, std::string& lname, std::string& errmes);
void getisc(std::int32_t unit, std::string_view header, vt::array1<std::int32_t>& array, std::int32_t rdim,
            std::int32_t cdim, std::int32_t rowst, std::int32_t colst, std::int32_t specnr, std::int32_t specnc,
            std::string& lname, std::string& errmes);
void getivn(std::int32_t unit, std::string_view header, vt::array1<std::int32_t>& array, std::int32_t dimarr,
            std::int32_t arrst, std::int32_t& nrread, std::int32_t& ncread, std::string& lname, std::string& errmes);
void getrmc(std::int32_t unit, std::string_view header, vt::array1<float>& array, std::int32_t rdim,
            std::int32_t cdim, std::int32_t specnr, std::int32_t specnc, std::string& lname, std::string& errmes);
void getrsc(std::int32_t unit, std::string_view header, vt::array1<float>& array, std::int32_t rdim,
            std::int32_t cdim, std::int32_t rowst, std::int32_t colst, std::int32_t specnr, std::int32_t specnc,
            std::string& lname, std::string& errmes);
void getrvn(std::int32_t unit, std::string_view header, vt::array1<float>& array, std::int32_t dimarr,
            std::int32_t arrst, std::int32_t& nrread, std::int32_t& ncread, std::string& lname, std::string& errmes);

// ---- writes ----------------------------------------------------------------------------------
// Writes the first chl characters of arr(arrst) .. arr(arrst + nput - 1).
void putcv(std::int32_t unitnr, std::string_view header, const vt::array1<std::string>& arr, std::int32_t dimarr,
           std::int32_t arrst, std::int32_t nput, std::int32_t chl, std::string_view lname, std::string& errmes);
// putcv over names held at one fixed width (the element store): names(arrst) ..
// names(arrst + nput - 1), each of the view's width, go out without being copied.
void putcv(std::int32_t unitnr, std::string_view header, vt::fixed_names_view names, std::int64_t arrst,
           std::int64_t nput, std::string_view lname, std::string& errmes);
// One long string as up to 10 strings of maxlen characters.
void putcsha(std::string_view thisstring, std::int32_t thisunit, std::string_view header, std::string_view longname,
             std::int32_t maxlen, std::string& errmes);
void putim(std::int32_t unit, std::string_view header, const vt::array1<std::int32_t>& arr, std::int32_t rdim,
           std::int32_t cdim, std::int32_t nrow, std::int32_t ncol, std::string_view lname, std::string& errmes);
void putis(std::int32_t unitnr, std::string_view header, const vt::array1<std::int32_t>& arr, std::int32_t rdim,
           std::int32_t cdim, std::int32_t rowst, std::int32_t colst, std::int32_t nrow, std::int32_t ncol,
           std::string_view lname, std::string& errmes);
void putiv(std::int32_t unitnr, std::string_view header, const vt::array1<std::int32_t>& arr, std::int32_t dimarr,
           std::int32_t arrst, std::int32_t nrow, std::int32_t ncol, std::string_view lname, std::string& errmes);
void putrm(std::int32_t unit, std::string_view header, const vt::array1<float>& arr, std::int32_t rdim,
           std::int32_t cdim, std::int32_t nrow, std::int32_t ncol, std::string_view lname, std::string& errmes);
void putrs(std::int32_t unitnr, std::string_view header, const vt::array1<float>& arr, std::int32_t rdim,
           std::int32_t cdim, std::int32_t rowst, std::int32_t colst, std::int32_t nrow, std::int32_t ncol,
           std::string_view lname, std::string& errmes);
void putrv(std::int32_t unitnr, std::string_view header, const vt::array1<float>& arr, std::int32_t dimarr,
           std::int32_t arrst, std::int32_t nrow, std::int32_t ncol, std::string_view lname, std::string& errmes);

// ---- data-type codes -------------------------------------------------------------------------
bool datatpischar(std::string_view dtype);
bool datatpisint(std::string_view dtype);
bool datatpisdouble(std::string_view dtype);
bool datatpisrealsingle(std::string_view dtype);
bool datatpisreal(std::string_view dtype);
bool datatphasseteltinfo(std::string_view dtype);
bool datatpis7dim(std::string_view dtype);
bool datatpis2dim(std::string_view dtype);
bool datatpisv3(std::string_view dtype);
// The words for a code, blank-padded or cut to the width of descstring; other codes leave both alone.
void descdatatype(std::string_view dtype, std::string& descstring, std::int32_t& lendescstring);
