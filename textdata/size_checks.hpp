// Size checks of a read against the sizes found on a file, and the element-range texts of
// prompts and captions such as "(1-5, 3, %1)".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// rqsz and flsz hold 15 sizes (1-based). szok: the sizes agree once dimensions of size 1 are
// left out; perfm: they agree dimension by dimension. A mismatch is explained in two lines.
void vtchmd2(const vt::array1<std::int32_t>& rqsz, std::int32_t fldim, const vt::array1<std::int32_t>& flsz,
             std::string_view dataslicestring, bool& szok, bool& perfm, std::string& errmes);
void vtchmd(const vt::array1<std::int32_t>& rqsz, std::int32_t fldim, const vt::array1<std::int32_t>& flsz,
            bool& szok, bool& perfm, std::string& errmes);
void vtchmd2i8(const vt::array1<std::int64_t>& rqsz, std::int32_t fldim, const vt::array1<std::int64_t>& flsz,
               std::string_view dataslicestring, bool& szok, bool& perfm, std::string& errmes);
void vtchmdi8(const vt::array1<std::int64_t>& rqsz, std::int32_t fldim, const vt::array1<std::int64_t>& flsz,
              bool& szok, bool& perfm, std::string& errmes);

// The ranges of acdim dimensions into chr (its size on entry is its width); lchar is the
// position of the closing bracket. A negative start shows as %1, %2, ...
void vtcpsz2(std::int32_t acdim, std::int32_t dimarrays, const vt::array1<std::int32_t>& startposarray,
             const vt::array1<std::int32_t>& sizearray, std::string& chr, std::int32_t& lchar, std::string& errmes);
void vtcpsz3(std::int32_t acdim, std::int32_t dimarrays, const vt::array1<std::int64_t>& startposarray,
             const vt::array1<std::int64_t>& sizearray, std::string& chr, std::int32_t& lchar, std::string& errmes);
void vtcpsz(std::int32_t acdim, std::int32_t st1, std::int32_t st2, std::int32_t st3, std::int32_t st4,
            std::int32_t st5, std::int32_t st6, std::int32_t st7, std::int32_t n1, std::int32_t n2, std::int32_t n3,
            std::int32_t n4, std::int32_t n5, std::int32_t n6, std::int32_t n7, std::string& chr,
            std::int32_t& lchar, std::string& errmes);
