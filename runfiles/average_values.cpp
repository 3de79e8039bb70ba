// The AVC file of average coefficient values.
#include "runfiles/average_values.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "datastatements/item_tables.hpp"
#include "datastatements/set_element_info.hpp"
#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/general_v3_io.hpp"
#include "memory/coefficient_sizes.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runfiles/cvl_headers.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_arith_problems.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Averages two header-array files into a third. The entry routine opens the SLC and UDC files on
// fresh units, then takes one coefficient at a time: it reads both sets of values into one buffer,
// averages real values in place and writes the front half to the AVC unit under the same header.
// Sizes, types and names come from the shared tables of kdkxcom1, which must still describe the
// coefficients as they were when both files were written. An arithmetic problem is only noted
// during the loop and ends the run once the files are closed.
[[noreturn]] void stop(std::string& errmes, std::string text, std::int32_t cls) {
    errmes = std::move(text);
    termination::error_stop("KXWAVC", errmes, cls);
    std::abort();  // error_stop does not return for these classes
}

// Takes a new unit number and opens an existing file on it. A failed open ends the run with the
// caller's text, so a returned unit is open; the caller must close it and give the number back.
std::int32_t reopen(const char* desc, const std::string& name, const char* failure, std::string& errmes) {
    std::int32_t unit = 0;
    std::string em;
    vtuni2("new", unit, desc, em);
    bool ok = false;
    opflpn(unit, vt::trim_right(name), "old", "header", ok, em);
    if (!ok) stop(errmes, failure, termination::user_err_id);
    return unit;
}

}  // namespace

void kxwavc(const kxwavc_args& a, std::string& errmes) {
    vt_callinfo::scope ci("KXWAVC");
    using namespace kdkxcom1;
    vtaprw("before calling subroutine KXWAVC", " ", errmes);
    std::string eha, em;
    // The echo setting is remembered here and put back near the end, so the many header reads and
    // writes between are not echoed.
    vteha(eha, em);
    vtseha("off", em);
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str("\\\\n (Writing Average values of all Coefficients to AVC file.)\\\\n"));
    const std::int32_t slcun = reopen("TMPUN1", a.slcfil, "E-Unable to reopen SLC file", errmes);
    const std::int32_t udcun = reopen("TMPUN2", a.udcfil, "E-Unable to reopen UDC file", errmes);

    bool anyfatal = false;
    for (std::int32_t c = 1; c <= a.numucs; ++c) {
        // Coefficients marked csow or 'y' in cspostsim get no average and leave no header in the
        // AVC file.
        if (csow(c) || cspostsim(c) == 'y') continue;
        const char tp = cstp(c);
        if (tp != 'r' && tp != 'i') stop(errmes, std::string("E-Unexpected CSTP: ") + tp, termination::prog_err_id);
        std::string header;
        if (!cvl_headers::value_header(c, false, header)) stop(errmes, "E-Not enough headers", termination::user_err_id);
        std::int64_t n = 0;
        kxcvsizi8("cs", c, n, errmes);
        const ds_items::item it = ds_items::item_args("KXWAVC", true, c);
        putheaders::dims15 dims{};
        dims.fill(1);
        for (std::int32_t i = 1; i <= it.nind; ++i)
            dims[static_cast<std::size_t>(i - 1)] = ds_items::set_size("KXWAVC", it.sets[static_cast<std::size_t>(i - 1)]);
        // A coefficient without indices still needs one dimension: with nind 0 the dims stay all 1
        // and numdims becomes 1, so one value is read and written.
        const std::int32_t numdims = std::max(it.nind, 1);

        // One buffer holds both sets of values, SLC in the first n entries and UDC in the next n.
        // The vector of the other type gets a single unused entry.
        std::vector<float> r(tp == 'r' ? static_cast<std::size_t>(2 * n) : 1);
        std::vector<std::int32_t> iv(tp == 'i' ? static_cast<std::size_t>(2 * n) : 1);
        for (int part = 0; part < 2; ++part) {
            general_v3_io::getv3_args g;
            g.readunit = part == 0 ? slcun : udcun;
            g.header = header;
            g.dimarray = dims;
            g.stposarray.fill(1);
            g.hmtoreadarray = dims;
            if (tp == 'r') {
                g.readintosingle = true;
                g.sizesinglearray = static_cast<std::int64_t>(r.size());
                g.singlearr = r;
                // Start positions count from 1. With n = 6 the SLC values start at 1 and the UDC
                // values at 7.
                g.singlearrstpos = 1 + part * n;
            } else {
                g.readintoint = true;
                g.sizeintarray = static_cast<std::int64_t>(iv.size());
                g.intarr = iv;
                g.intarrstpos = 1 + part * n;
            }
            std::string lname;
            std::int32_t ndim = 0;
            vtbas2::tphasetandeltinfo se;
            vtbas2::tphabasicinfo basic;
            general_v3_io::getv3hace(g, lname, ndim, se, basic, errmes);
        }
        // Each sum and product in double precision, stored in single precision.
        if (tp == 'r')
            for (std::int64_t j = 0; j < n; ++j)
                r[static_cast<std::size_t>(j)] = static_cast<float>(
                    (static_cast<double>(r[static_cast<std::size_t>(j)]) + static_cast<double>(r[static_cast<std::size_t>(n + j)])) * 0.5);

        // The set and element information is built afresh from the tables; what the two reads
        // returned is dropped. The write gets a pointer to se, so se must live until that call is
        // done.
        vtbas2::tphasetandeltinfo se;
        kxhasecv("cs", c, false, {}, {}, se, errmes);
        putheaders::putv3haess_args p;
        p.unitnr = a.avcun;
        p.header = header;
        p.numdims = numdims;
        p.dimarray = dims;
        p.stposarray.fill(1);
        p.hmtowritearray = dims;
        if (tp == 'r') {
            p.writefromsingle = true;
            // Only the first n entries go out. For reals these now hold the averages, for integers
            // the SLC values as read.
            p.singlearr = std::span<const float>(r.data(), static_cast<std::size_t>(n));
            p.writeassingle = true;
        } else {
            p.writefromint = true;
            p.intarr = std::span<const std::int32_t>(iv.data(), static_cast<std::size_t>(n));
        }
        p.writse = true;
        p.hsei = &se;
        p.lname = vt::pad(csnam(c), 12) + "  (Average values)";
        general_v3_io::putv3haenossnc(p, errmes);

        bool fatal = false;
        std::string em2;
        vtapw2(" The problem occurred while extrapolating",
               "\\\\n  to find updated values of coefficient \"" + std::string(vt::trim_right(csnam(c))) + "\".", false,
               fatal, em2);
        // One fatal problem is enough to set the flag, and later coefficients are still written.
        anyfatal = anyfatal || fatal;
    }
    vtfnrp("AVC file", a.avcun, errmes);
    clnwhf(a.avcun, "keep", em);
    // Only the two units taken by reopen are given back, after their files are closed. The number
    // a.avcun stays with the caller.
    for (std::int32_t u : {slcun, udcun}) {
        clnwhf(u, "keep", em);
        std::int32_t uu = u;
        vtunit("end", uu, em);
    }
    if (anyfatal) stop(errmes, "E-Arithmetic problem encountered during routine KXWAVC", termination::user_err_id);
    vtseha(eha, em);
    vtaprw("while updating coefficients in subroutine KXWAVC", " ", errmes);
}
