// Equations files: the first byte chooses the form (bit 0: "ha", else "4b"); the rest is the
// file. The matrix that reads back is packed into a left-hand side with every variable
// endogenous and its empty rows and columns are reported.
#include <cstdint>
#include <string>

#include "files/unit_pool.hpp"
#include "fuzz/fuzz_support.hpp"
#include "headerarray/read_header_methods.hpp"
#include "linearsolution/equations_matrix.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "linearsolution/lhs_matrix.hpp"
#include "platform/record_io.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool ha = (data[0] & 1) != 0;
    vt_fuzz::run_input([&] {
        const std::string path = vt_fuzz::write_scratch("input.eq", data + 1, size - 1);
        std::string errmes, msg;
        std::int32_t unit = 0;
        vtunit("new", unit, errmes);
        vtio::OpenOptions o;
        o.status = "old";
        o.access = ha ? vtio::Access::stream : vtio::Access::sequential;
        o.form = vtio::Form::unformatted;
        if (vtio::open_unit(unit, path, o, msg) != 0) return;
        if (ha) read_header_methods::create_har_file_index(unit);
        rdeq4_limits lim;
        lim.mmvnme = 50;
        lim.mmtote = 200;
        lim.llicn = lim.llirn = 2000;
        lim.mmtcol = 400;
        rdeq4_model mod;
        vt::array1<float> a(2000, 0.0f);
        vt::array1<std::int32_t> irn(2000, 0), icn(2000, 0), colptr(401, 0);
        rdeq4(unit, lim, 1, 1, mod, a, irn, colptr, errmes);
        // The closure: every component endogenous.
        lhs_label_tables labels;
        labels.nvar = mod.nvar;
        labels.vnam = &mod.var;
        labels.ncomp = &mod.ncomp;
        labels.endcmp = &mod.ncomp;
        znflhm_args z;
        z.nvar = mod.nvar;
        z.vectle = &mod.ncomp;
        z.nequat = mod.nequat;
        z.orendc = &mod.ncomp;
        z.drowp = mod.nequat + 2;
        z.dcolp = static_cast<std::int32_t>(mod.totnum) + 2;
        z.isup26 = 1;
        z.labels = &labels;
        eqrcz2_flags flags;
        eqrcz2(mod.nequat, 0, "eqs", 0, nullptr, nullptr, nullptr, labels, mod.nequat + 2, 2, flags, errmes);
        std::int64_t nz = 0;
        std::int32_t nendog = 0;
        znflhm(z, a, irn, icn, colptr, nz, nendog, errmes);
    });
    return 0;
}
