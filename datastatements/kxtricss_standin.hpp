// Stand-in for the copier between whole arrays and subset arrays of the run-time data
// statements, until that subsystem lands: the copy itself, over the subset maps.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "runtime/vt_array1.hpp"
#include "textdata/text_tables.hpp"

// act 't': the small array (column-major over dimsmallarray) into the big one; 'f' the other
// way. The small array holds the same kind as the big one. Per dimension d, nssmap[d-1] map
// steps from ssmpsk: a positive count looks positions up in ssmp, a negative one adds the
// subset's in-order offset ssios; the big index is then shifted by bigstposarray(d) - 1.
void kxtricss(char act, std::int32_t bignumdims, textdata::txarrays& small,
              const vt::array1<std::int64_t>& dimsmallarray, textdata::txarrays& big,
              const vt::array1<std::int64_t>& dimbigarray, const vt::array1<std::int64_t>& bigstposarray,
              std::int64_t dssmp, std::span<const std::int64_t> ssmp, std::span<const std::int32_t> nssmap,
              std::int64_t dmpsk, std::span<const std::int64_t> ssmpsk, std::int32_t mmnss,
              std::span<const std::int64_t> ssios, std::string& errmes);
