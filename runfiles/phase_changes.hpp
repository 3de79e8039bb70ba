// Closing the data files between passes (kxcdf) and at the end of a run (kxcdfe): states of the
// closed versions, deletion of intermediate versions, the cut-back of an updated file, and
// temporary converted copies.
#pragma once

#include <cstdint>
#include <string>

#include "modeltables/table_alloc.hpp"
#include "runtime/vt_array1.hpp"

// At a change of phase ('u', 'c' or 'e'): closes the files open on rdun and wrun, records in afs
// whether the closed versions are kept ('k') or temporary ('d'), and for phases 'u' and 'e'
// deletes or cuts back particular versions. fludh1 is not used. Stops the run (routine "KXCDF")
// on an inconsistency.
void kxcdf(char phase, std::int32_t mmnfl, std::int32_t numfl, const vt_tables::column2<std::string>& afn,
           vt_tables::column2<char>& afs, const vt_tables::column<vt_tables::lbool>& flsm,
           const vt_tables::column<std::string>& fltyp, const vt_tables::column<char>& flfm,
           const vt_tables::column<char>& fludst, const vt_tables::column<std::string>& fludh1, std::int32_t rdun,
           std::int32_t& lfnord, std::int32_t wrun, std::int32_t& lfnowr, char& lffowr, std::int32_t rdfsno,
           std::int32_t wrfsno, bool extif, bool ucshm, std::int32_t mmdebg, const vt::array1<std::int32_t>& debg,
           bool autacc, bool accok, std::int32_t ksint, std::int32_t nsint, std::string& errmes);

// At the end of every run: deletes temporary converted copies of original files; when errmes
// (the run's error text, handed back unchanged) begins with "E", closes the open data files and
// deletes the versions marked 'd' of kinds 3 to 9, keeping those of kinds 1 and 2 with a notice.
void kxcdfe(std::int32_t mmnfl, std::int32_t numfl, const vt_tables::column2<std::string>& afn,
            const vt_tables::column<std::string>& fltyp, const vt_tables::column<char>& flfm,
            vt_tables::column2<char>& afs, const vt_tables::column<char>& fludst,
            vt_tables::column<char>& fltempcopy, std::int32_t rdun, std::int32_t& lfnord, std::int32_t wrun,
            std::int32_t& lfnowr, std::int32_t rdfsno, std::int32_t wrfsno, bool extif, bool isextp,
            std::int32_t uxun1, std::int32_t uxun2, std::int32_t uxun3, std::int32_t uxun4, std::int32_t mmdebg,
            const vt::array1<std::int32_t>& debg, std::string& errmes);
