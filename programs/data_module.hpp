// The generated data module of the model norvak (the same in both programs): the storage of the
// four coefficients, their allocator, their release and their descriptors, and the fixed
// callbacks the library reaches through the one registration point.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "modeltables/pointer_holders.hpp"
#include "runtime/vt_array1.hpp"

// Coefficient storage, numbered as in the Auxiliary Statement file: 1 c00001 and 2 c00002
// (integers over set 3, set mappings), 3 c00003 (reals over set 3), 4 c00004 (reals over sets 1
// and 2, column-major: WGT2). The double-precision twins hold the values when coefficients are
// kept in double precision.
namespace model_c1 {
inline constexpr std::int32_t numcs = 4;
extern vt::array1<std::int32_t> c00001;
extern vt::array1<std::int32_t> c00002;
extern vt::array1<float> c00003;
extern vt::array1<double> c00003dbl;
extern vt::array1<float> c00004;
extern vt::array1<double> c00004dbl;
extern std::array<bool, numcs + 1> allocated;    // [csno]; [0] unused
// Leading dimension of c00004 as allocated (ssz(1), at least 0).
extern std::int64_t c00004_rows;
void reset();
}  // namespace model_c1

// Points the descriptors at the storage of coefficient csno by its type.
namespace model_c3 {
void ssctp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, tpcsvcipointers& cvip,
           tpcscpointers& cscp, std::string& errmes);
void ssutp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, std::string& errmes);
void ssvtp(std::int32_t vcno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, std::string& errmes);
}  // namespace model_c3

// Allocates (doalloc) coefficient csno unless it is allocated, sized by sizes (the sizes of its
// argument sets; a negative size counts as 0, a one-argument array has at least one element),
// and with doinit fills it with kxincf::incfrl when kxincf::incflg is set.
namespace model_c5 {
void ssal1c(bool doalloc, bool doinit, std::int32_t csno, const std::array<std::int64_t, 2>& sizes,
            std::string& errmes);
}  // namespace model_c5

// Frees coefficient csno and its twin.
namespace model_c6 {
void ssda1c(std::int32_t csno);
}  // namespace model_c6

// Allocates or re-initialises one coefficient through ssal1c and records its element count,
// dimension sizes and index multipliers in the coefficient table.
void kxal1cv2(bool doalloc, bool doinit, std::int32_t csno, std::string& errmes);

namespace model_program {
// The routines of a generated data module that the fixed callbacks reach: descriptors of the
// current, updated and variable storage, the allocator and the release of one coefficient.
struct generated_storage {
    void (*ssctp)(std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, tpcsvcipointers&, tpcscpointers&,
                  std::string&) = nullptr;
    void (*ssutp)(std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, std::string&) = nullptr;
    void (*ssvtp)(std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, std::string&) = nullptr;
    void (*ssal1c)(bool, bool, std::int32_t, const std::array<std::int64_t, 2>&, std::string&) = nullptr;
    void (*ssda1c)(std::int32_t) = nullptr;
};
// Registers the fixed callbacks of the generated program with the library: those of the norvak
// data module, or those of the storage given.
void register_fixed_callbacks();
void register_fixed_callbacks(const generated_storage& storage);
}  // namespace model_program
