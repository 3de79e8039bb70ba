// Copies between an item's whole array (the big array, over the full sets) and a compact array
// over the addressed elements only (the small array), following the subset maps of each
// dimension.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"
#include "textdata/text_tables.hpp"

// The small side: one vector, column-major over dimsmallarray, chosen by the kind of the big
// array: integers sivect, strings scvect (lenstringstoreadorwrite characters each), reals sdvect
// when usesdvect, else svect. The names are those the size report gives ("?" for none).
struct kxtricss_small {
    std::span<float> svect;
    std::string_view dname = "?";
    bool usesdvect = false;
    std::span<double> sdvect;
    std::string_view ddname = "?";
    std::span<std::int32_t> sivect;
    std::string_view diname = "?";
    std::span<char> scvect;
    std::string_view dcname = "?";
};

// act 't' moves the small vector into the big array, 'f' the big array into the small vector
// (a double going into svect is narrowed, a single going into sdvect widened). The big array
// (exactly one kind in use; strings of lenstringsinmemory characters, of which characters
// charstpos .. charstpos + lenstringstoreadorwrite - 1 take part) has extents dimbigarray (15);
// the block starts at bigstposarray (15) in each dimension. Per dimension d, nssmap[d-1] map steps
// from ssmpsk (1-based entries in dimension order): a positive count looks position p up as
// ssmp(entry + p), a negative one adds the offset ssios(entry). dssmp, dmpsk and mmnss are the
// sizes of ssmp, ssmpsk and ssios. Every check is made before anything moves.
void kxtricss(char act, std::int32_t bignumdims, kxtricss_small& small, const vt::array1<std::int64_t>& dimsmallarray,
              textdata::txarrays& big, const vt::array1<std::int64_t>& dimbigarray,
              const vt::array1<std::int64_t>& bigstposarray, std::int64_t dssmp, std::span<const std::int64_t> ssmp,
              std::span<const std::int32_t> nssmap, std::int64_t dmpsk, std::span<const std::int64_t> ssmpsk,
              std::int32_t mmnss, std::span<const std::int64_t> ssios, std::string& errmes);
