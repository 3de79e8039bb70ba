// The writer of coefficient and variable values and the subset chains of a write.
#include "datastatements/value_writer.hpp"

#include <algorithm>
#include <array>

#include "datastatements/comment_blocks.hpp"
#include "datastatements/display_pages.hpp"
#include "datastatements/item_tables.hpp"
#include "datastatements/set_element_info.hpp"
#include "datastatements/updated_values.hpp"
#include "datastatements/value_access.hpp"
#include "files/kxdebg.hpp"
#include "headerarray/putheaders.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "sets/subset_relation.hpp"
#include "textdata/rwrictx.hpp"
#include "textdata/text_tables.hpp"

namespace {

using ds_items::max_args;
using ds_items::max_chain;
using ds_items::stop;

constexpr std::int32_t max_header_dims = 9;   // pointer dimensions the writers lay out
constexpr std::size_t writeto_width = 10;
constexpr std::size_t lname_width = 1024;
constexpr std::int32_t debug_no_set_info = 233;

}  // namespace

void kxwcuvv(std::string_view csvctp, std::int32_t csvcno, std::string_view writeto, std::int32_t wrun,
             std::string_view headin, std::string_view speclname, bool writetextarrayheading, bool writereal,
             std::string& errmes) {
    vt_callinfo::scope ci("KXWCUVV");
    const char* const me = "KXWCUVV";
    const std::string_view to = vt::trim_right(writeto);
    if (to != "dsp" && to != "han" && to != "har" && to != "ter" && to != "txt")
        return stop(me, "E-Invalid WriteTo value for KXWCUVV: " + std::string(writeto), termination::prog_err_id, errmes);
    const std::string_view kind = vt::trim_right(csvctp);
    bool updated = false;
    std::string_view passed = kind;
    if (kind == "uc") {
        passed = "cs";
        updated = true;
    } else if (kind != "cs" && kind != "vc") {
        return stop(me, "E-Unexpected CSVCTP: " + std::string(csvctp), termination::prog_err_id, errmes);
    }
    float r = 0.0f;
    double d = 0.0;
    std::int32_t i = 0;
    kxwcvva(passed, csvcno, updated, to, wrun, headin, speclname, writetextarrayheading, "row", ",", writereal, 1,
            std::span<float>(&r, 1), 1, false, 1, std::span<double>(&d, 1), 1, false, 1, std::span<std::int32_t>(&i, 1),
            1, false, {}, {}, false, kdkxcom1::numss, errmes);
}

void kxwcvva(std::string_view csvctp, std::int32_t csvcno, bool writeupdatedvalues, std::string_view writeto,
             std::int32_t thiswrun, std::string_view headin, std::string_view speclname, bool writetextarrayheading,
             std::string_view txoo, std::string_view datsep, bool writereal, std::int64_t dimoutarray,
             std::span<float> outarray, std::int64_t outarraystartpos, bool copytooutarraydbl,
             std::int64_t dimoutarraydbl, std::span<double> outarraydbl, std::int64_t outarraydblstartpos,
             bool copytooutintarray, std::int64_t dimoutintarray, std::span<std::int32_t> outintarray,
             std::int64_t outintarraystartpos, bool usearginfo, std::span<const std::int32_t> argsetno,
             std::span<const std::int32_t> argeltno, bool ignorepostsimss, std::int32_t numsstouse,
             std::string& errmes) {
    vt_callinfo::scope ci("KXWCVVA");
    const char* const me = "KXWCVVA";
    using namespace kdkxcom1;

    // 1. Destination.
    const std::string localwriteto(vt::trim_right(writeto.substr(0, std::min(writeto.size(), writeto_width))));
    std::string dest = localwriteto;
    bool copytooutarray = false, writehase = false;
    std::string copystyle = "gaps";
    std::string header;
    std::int32_t unit = thiswrun;
    if ((copytooutarraydbl || copytooutintarray) && localwriteto != "arr-gaps" && localwriteto != "arr-nogaps")
        return stop(me, "E-Unexpected LocalWriteTo for copying to DBL: " + vt::pad(localwriteto, writeto_width),
                    termination::prog_err_id, errmes);
    if (localwriteto == "arr-gaps" || localwriteto == "arr-nogaps") {
        copytooutarray = !copytooutarraydbl && !copytooutintarray;
        if (localwriteto == "arr-nogaps") {
            copystyle = "nogaps";
            if (!usearginfo) return stop(me, "E-Expect UseArgInfo true in arr-nogaps case", termination::prog_err_id, errmes);
        }
    } else if (localwriteto == "dsp") {
        // A string coefficient is written as a text array on the display unit.
        if (csvctp == "cs" && csvcno >= 1 && csvcno <= numcs && csvcno <= cstp.size() && cstp(csvcno) == 's')
            dest = "txt";
    } else if (localwriteto == "han") {
        dest = "har";
        header = std::string(headin);
    } else if (localwriteto == "har") {
        header = std::string(headin);
        writehase = true;
    } else if (localwriteto == "ter") {
        unit = 0;
    } else if (localwriteto != "txt") {
        return stop(me, "E-Invalid WriteTo value:" + std::string(writeto), termination::user_err_id, errmes);
    }
    const bool anycopy = copytooutarray || copytooutarraydbl || copytooutintarray;

    // 2. The item and its storage.
    ds_items::holders h;
    tpcsvcrpointers& cvrp = h.r;
    tpcsvcdpointers& cvdp = h.d;
    tpcsvcipointers& cvip = h.i;
    tpcscpointers& cscp = h.c;
    ds_items::item it;
    char source = 'r';  // r single, d double, i integer, c strings
    std::int32_t cschlen_here = 0;
    if (csvctp == "cs") {
        if (csvcno < 1 || csvcno > numcs) return stop(me, "E - csno out of range", termination::prog_err_id, errmes);
        it = ds_items::item_args(me, true, csvcno);
        if (writeupdatedvalues) {
            if (cspostsim(csvcno) != 'n') return stop(me, "E-Write for updated postsim /= n", termination::prog_err_id, errmes);
            if (csiufm(csvcno) != 'y') return stop(me, "E-Write for updated without formula", termination::prog_err_id, errmes);
            if (it.type != 'r') return stop(me, "E-Write for updated not real", termination::prog_err_id, errmes);
        }
        if (it.type != 'r' && !(it.type == 'i' && writereal) && (copytooutarray || copytooutarraydbl))
            return stop(me, "E-Cannot copy to out array in integer case here", termination::prog_err_id, errmes);
        switch (it.type) {
        case 'r': source = kxbas1::usedoublec ? 'd' : 'r'; break;
        case 'i': source = 'i'; break;
        case 's':
            source = 'c';
            cschlen_here = csvcno <= cschlen.size() ? cschlen(csvcno) : 0;
            break;
        default: return stop(me, "E-Unexpected CSTP", termination::prog_err_id, errmes);
        }
        if (psimmod1::postsimpass2 || psimmod1::postsimpass3 || !writeupdatedvalues) {
            kxctp(csvcno, cvrp, cvdp, cvip, cscp, errmes);
        } else {
            if (it.type != 'r') return stop(me, "E-Expect CSTP real here", termination::prog_err_id, errmes);
            kxutp4(csvcno, cvrp, cvdp, cvip, cscp, errmes);
        }
    } else if (csvctp == "vc") {
        if (writeupdatedvalues) return stop(me, "E-Impossible write for variable and update", termination::prog_err_id, errmes);
        if (csvcno < 1 || csvcno > numvc) return stop(me, "E - vcno out of range", termination::prog_err_id, errmes);
        const char st = vcstat(csvcno);
        if (st != 'c' && st != 'b' && st != 'B') {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " Variable ",
                                   vt::trim_right(vcnam(csvcno)), " number ", m_str::str_from_int(csvcno),
                                   " has been subbed out or omitted\\\\n    so cannot write its values.");
            return stop(me, "E-Cannot write subbed out variable", termination::user_err_id, errmes);
        }
        it = ds_items::item_args(me, false, csvcno);
        source = kxbas1::usedoublev ? 'd' : 'r';
        kxvtp(csvcno, cvrp, cvdp, errmes);
    } else {
        return stop(me, "E - bad csvctp (cs/vc)", termination::prog_err_id, errmes);
    }
    const std::int32_t nind = it.nind;
    vt::array1<std::int32_t> fullargsetno(max_args, 0);
    putheaders::dims15 dimarray;
    dimarray.fill(1);
    for (std::int32_t i = 1; i <= nind; ++i) {
        fullargsetno(i) = it.sets[static_cast<std::size_t>(i - 1)];
        dimarray[static_cast<std::size_t>(i - 1)] = ds_items::storage_dim(me, it, i);
    }
    std::int32_t pointerdim = 0;
    kxptrdim(csvctp, csvcno, pointerdim, errmes);

    // 3. Long name.
    std::string lname;
    if (vt::trim_right(speclname).empty()) {
        if (it.iscs) {
            lname = it.name;
        } else {
            lname = it.name + " #" + vt::pad(csvcno <= vclb.size() ? vclb(csvcno) : std::string(), 80);
            const std::size_t last = vt::trim_right(lname).size();
            lname.resize(std::min(last, lname_width - 1));
            lname += '#';
        }
    } else if (vt::trim_right(speclname) != "%none%") {
        lname = std::string(speclname.substr(0, std::min(speclname.size(), lname_width)));
    }

    // 4. Set and element information can be switched off for the whole run.
    if (kxdebg::debg(debug_no_set_info) != 0) {
        writehase = false;
        kxrun1::neltx = true;
    } else {
        kxrun1::neltx = false;
    }

    // 5. Arguments and subset chains.
    vt::array1<std::int32_t> localargsetno(max_args, 0), localargeltno(max_args, 0);
    std::int32_t searchcount = numss;
    if (usearginfo) {
        if (argsetno.size() < static_cast<std::size_t>(nind) || argeltno.size() < static_cast<std::size_t>(nind))
            return stop(me, "E-Invalid input ArgSetNo information", termination::prog_err_id, errmes);
        for (std::int32_t i = 1; i <= nind; ++i) {
            const std::int32_t s = argsetno[static_cast<std::size_t>(i - 1)];
            const std::int32_t e = argeltno[static_cast<std::size_t>(i - 1)];
            if (e != 0 && (s < 1 || e < 0))
                return stop(me, "E-Invalid input ArgSet/EltNo information", termination::prog_err_id, errmes);
            if (e == 0 && s < 1) return stop(me, "E-Invalid input ArgSetNo information", termination::prog_err_id, errmes);
            localargsetno(i) = s;
            localargeltno(i) = e;
        }
        searchcount = numsstouse;
    } else {
        for (std::int32_t i = 1; i <= nind; ++i) localargsetno(i) = fullargsetno(i);
    }
    vt::array1<std::int32_t> nssmap(max_args, 0), ssdecn(max_chain, 0);
    vt::array1<std::int64_t> ssmpsk(max_chain, 0);
    parse_subsets(nind, nssmap, ssmpsk, ssdecn, ignorepostsimss, searchcount, localargeltno, localargsetno,
                  fullargsetno, errmes);

    // 6. What is written of each argument.
    putheaders::dims15 stposarray, hmtowritearray, outad;
    stposarray.fill(1);
    hmtowritearray.fill(1);
    outad.fill(1);
    for (std::int32_t i = 1; i <= nind; ++i) {
        const auto u = static_cast<std::size_t>(i - 1);
        const std::int32_t declared = ds_items::set_size(me, fullargsetno(i));
        outad[u] = std::max(declared, 1);
        if (localargeltno(i) > 0) {
            stposarray[u] = localargeltno(i);
            hmtowritearray[u] = 1;
        } else {
            hmtowritearray[u] = std::max(ds_items::set_size(me, localargsetno(i)), 0);
        }
    }

    // 7. The set and element information of the header.
    vtbas2::tphasetandeltinfo hsei;
    kxhasecv(csvctp, csvcno, usearginfo, argsetno, argeltno, hsei, errmes);

    // 8, 9. Output shape and the source's size.
    if (anycopy && copystyle == "nogaps") outad.fill(1);
    std::int64_t flatsize = 1;
    for (std::int32_t i = 1; i <= nind; ++i) flatsize *= std::max<std::int64_t>(dimarray[static_cast<std::size_t>(i - 1)], 0);
    if (source == 'c') flatsize *= std::max(cschlen_here, 0);

    // 10. Flat views of the storage (never a copy).
    qrinc3::mmeli8 = qrinc3::mmel;
    setupeladi8(errmes);
    vt_pointers::flat_view<float> rv;
    vt_pointers::flat_view<double> dv;
    vt_pointers::flat_view<std::int32_t> iv;
    if (pointerdim >= 1 && pointerdim < vt_pointers::max_rank)
        array_utils::flatten_ptr_array(cvrp, cvdp, cvip, rv, dv, iv, 1, 1, 1, pointerdim);
    else return stop(me, "E-This NIND (V3) not implemented yet", termination::prog_err_id, errmes);

    // 11. Dispatch.
    if (dest == "har" || anycopy) {
        if (pointerdim > max_header_dims) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "NIND=", m_str::str_from_int(nind));
            return stop(me, "E-This NIND (V3) not implemented yet", termination::prog_err_id, errmes);
        }
        putheaders::putv3haess_args a;
        a.unitnr = unit;
        a.header = header;
        a.copytooutarray = copytooutarray;
        a.dimoutarray = dimoutarray;
        a.outarray = outarray;
        a.outarraystartpos = outarraystartpos;
        a.copytooutarraydbl = copytooutarraydbl;
        a.dimoutarraydbl = dimoutarraydbl;
        a.outarraydbl = outarraydbl;
        a.outarraydblstartpos = outarraydblstartpos;
        a.copytooutintarray = copytooutintarray;
        a.dimoutintarray = dimoutintarray;
        a.outintarray = outintarray;
        a.outintarraystartpos = outintarraystartpos;
        a.copystyle = copystyle;
        a.outarraydims = outad;
        a.numdims = std::max(nind, 1);
        a.dimarray = dimarray;
        // The storage must hold every value the tables say the item has.
        std::int64_t have = 0;
        switch (source) {
        case 'r': have = rv.n; a.writefromsingle = true; a.singlearr = ds_items::flat_span(rv).first(static_cast<std::size_t>(std::clamp<std::int64_t>(flatsize, 0, have))); break;
        case 'd': have = dv.n; a.writefromdouble = true; a.doublearr = ds_items::flat_span(dv).first(static_cast<std::size_t>(std::clamp<std::int64_t>(flatsize, 0, have))); break;
        case 'i': have = iv.n; a.writefromint = true; a.intarr = ds_items::flat_span(iv).first(static_cast<std::size_t>(std::clamp<std::int64_t>(flatsize, 0, have))); break;
        default:
            have = cscp.pcvalues1.count();
            a.writefromchar = true;
            a.chararr = std::span<const char>(cscp.pcvalues1.first, static_cast<std::size_t>(std::clamp<std::int64_t>(flatsize, 0, have)));
            a.lenstringsinmemory = cschlen_here;
            a.lenstringstowrite = cschlen_here;
        }
        if (have < flatsize) return stop(me, "E-ArrPosition error", termination::prog_err_id, errmes);
        a.writeassingle = source == 'r';
        a.stposarray = stposarray;
        a.hmtowritearray = hmtowritearray;
        a.nssmap = std::span<const std::int32_t>(nssmap.data(), max_args);
        a.ssdecn = std::span<const std::int32_t>(ssdecn.data(), max_chain);
        a.ssmp = std::span<const std::int64_t>(qrinc6::ssmp.data(),
                                               static_cast<std::size_t>(std::clamp<std::int64_t>(qrinc6::dssmp, 0, qrinc6::ssmp.size())));
        a.ssmpst = std::span<const std::int64_t>(ssmpst.data(), static_cast<std::size_t>(ssmpst.size()));
        a.ssios = std::span<const std::int64_t>(ssios.data(), static_cast<std::size_t>(ssios.size()));
        a.writse = writehase;
        a.hsei = &hsei;
        a.lname = lname;
        a.report = qrinc1::echo1;
        putheaders::putv3haess(a, errmes);
    } else if (dest == "ter" || dest == "txt") {
        std::int32_t mcprow = 0;
        vtbnf1("mxrecl", mcprow, errmes);
        const ds_items::text_tables tt(std::span<const std::int32_t>(nssmap.data(), max_args), ssmpsk);
        vt::array1<std::int32_t> wrsetno(max_args, 0);
        vt::array1<std::int64_t> wreln(max_args, 0);
        for (std::int32_t i = 1; i <= nind; ++i) {
            wrsetno(i) = localargsetno(i);
            wreln(i) = localargeltno(i);
        }
        std::string order(vt::trim_right(txoo));
        if (localwriteto == "dsp") order = "row";
        if (writetextarrayheading) {
            const std::string setsep = ((order == "sso" || order == "sse") && datsep == ",") ? ":" : ",";
            vt::array1<std::int32_t> num(max_args, 1), wreln4(max_args, 0), elad4(std::max(mmnst, 0), 0);
            for (std::int32_t i = 1; i <= nind; ++i) {
                num(i) = static_cast<std::int32_t>(hmtowritearray[static_cast<std::size_t>(i - 1)]);
                wreln4(i) = localargeltno(i);
            }
            for (std::int32_t s = 1; s <= std::min<std::int32_t>(mmnst, static_cast<std::int32_t>(stadd.size())); ++s) elad4(s) = stadd(s);
            kxhwct2(unit, it.name, it.type, nind, num, setsep, "", wrsetno, wreln4, mmnst, stnam, stelst, elad4,
                    static_cast<std::int32_t>(tt.names.size()), tt.names, errmes);
        }
        if (pointerdim > max_header_dims) return stop(me, "E-Not implemented for NIND>10 [text write]", termination::prog_err_id, errmes);
        textdata::txarrays arrays;
        std::int64_t have = 0;
        switch (source) {
        case 'r': have = rv.n; arrays.usesinglearray = true; arrays.singlearray = ds_items::flat_span(rv); break;
        case 'd': have = dv.n; arrays.usedoublearray = true; arrays.doublearray = ds_items::flat_span(dv); break;
        case 'i': have = iv.n; arrays.useintarray = true; arrays.intarray = ds_items::flat_span(iv); break;
        default:
            have = cscp.pcvalues1.count();
            arrays.usechararray = true;
            arrays.chararray = std::span<char>(cscp.pcvalues1.first, static_cast<std::size_t>(std::max<std::int64_t>(have, 0)));
            arrays.lenstringsinmemory = cschlen_here;
            arrays.lenstringstoreadorwrite = cschlen_here;
        }
        if (have < flatsize) return stop(me, "E-ArrPosition error", termination::prog_err_id, errmes);
        vt::array1<std::int64_t> dims(max_args, 1), stpos(max_args, 1), counts(max_args, 1);
        for (std::int32_t i = 1; i <= max_args; ++i) {
            const auto u = static_cast<std::size_t>(i - 1);
            dims(i) = dimarray[u];
            stpos(i) = stposarray[u];
            counts(i) = hmtowritearray[u];
        }
        bool doneok = false;
        rwrictxss('w', unit, true, false, nind, dims, stpos, arrays, counts, order, datsep, false, mcprow, tt.subsets,
                  kxrun1::neltx, true, it.name, wrsetno, wreln, tt.sets, true, doneok, false, "", "", errmes);
        if (!doneok) return stop(me, "E-Stop because of RWRICTXSS error", termination::user_err_id, errmes);
    } else {
        if (pointerdim > max_header_dims) return stop(me, "E-Not implemented for PointerDim>9", termination::prog_err_id, errmes);
        const ds_items::text_tables tt(std::span<const std::int32_t>(nssmap.data(), max_args), ssmpsk);
        display_item di;
        di.cname = it.name;
        di.cdim = nind;
        for (std::int32_t i = 1; i <= max_args; ++i) {
            const auto u = static_cast<std::size_t>(i - 1);
            di.dimarray(i) = dimarray[u];
            di.stposarray(i) = stposarray[u];
            di.hmtowritearray(i) = hmtowritearray[u];
            di.bigsetnoarray(i) = fullargsetno(i);
            di.smallsetnoarray(i) = localargsetno(i);
            di.eltnoarray(i) = localargeltno(i);
        }
        std::int64_t have = 0;
        switch (source) {
        case 'r': have = rv.n; di.arrays.usesinglearray = true; di.arrays.singlearray = ds_items::flat_span(rv); break;
        case 'd': have = dv.n; di.arrays.usedoublearray = true; di.arrays.doublearray = ds_items::flat_span(dv); break;
        case 'i': have = iv.n; di.arrays.useintarray = true; di.arrays.intarray = ds_items::flat_span(iv); break;
        default: return stop(me, "E-Unexpected source for a display", termination::prog_err_id, errmes);
        }
        if (have < flatsize) return stop(me, "E-ArrPosition error", termination::prog_err_id, errmes);
        const vt::array1<std::string> label(1, std::string(" "));
        kxdspss("kx", unit, di, tt.sets, 1, label, kxdspl::dspanp, kxdspl::dspoim, kxdspl::d1drow, kxdspi::dspcpn,
                kxdspi::dspcln, kxdspi::dsppw, kxdspi::dsppl, kxdspi::dspdec, tt.subsets, errmes);
    }

    // 12. What this call set up is released.
    dealleladi8(errmes);
    hsei.stel.reset();
}

void parse_subsets(std::int32_t nind, vt::array1<std::int32_t>& nssmap, vt::array1<std::int64_t>& ssmpsk,
                   vt::array1<std::int32_t>& ssdecn, bool ignorepostsimss, std::int32_t localnumsstouse,
                   const vt::array1<std::int32_t>& localargeltno, const vt::array1<std::int32_t>& localargsetno,
                   const vt::array1<std::int32_t>& fullargsetno, std::string& errmes) {
    vt_callinfo::scope ci("parse_subsets");
    const char* const me = "parse_subsets";
    using namespace kdkxcom1;
    if (nind < 0 || nind > max_args || nssmap.size() < max_args || ssdecn.size() < max_chain ||
        ssmpsk.size() < max_chain || localargeltno.size() < nind || localargsetno.size() < nind ||
        fullargsetno.size() < nind)
        return stop(me, "E-Argument arrays too short", termination::prog_err_id, errmes);
    std::fill(nssmap.begin(), nssmap.end(), 0);
    const std::int32_t usable = std::clamp(localnumsstouse, 0, std::min<std::int32_t>(numss, static_cast<std::int32_t>(std::min(ssltsn.size(), ssbgsn.size()))));
    std::int32_t running = 0;
    for (std::int32_t i = 1; i <= nind; ++i) {
        if (localargeltno(i) != 0) continue;
        if (localargsetno(i) == fullargsetno(i)) continue;
        bool answer = false;
        std::int32_t level = 0;
        kdsmis(localargsetno(i), fullargsetno(i), ignorepostsimss, mmnss, usable, ssltsn, ssbgsn, answer, level,
               max_chain, "DSSDECN local to parse_subsets", running, ssdecn, errmes);
        if (!answer) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                   "LocalArgSetNo(i)=", m_str::str_from_int(localargsetno(i)),
                                   ", FullArgSetNo(i)=", m_str::str_from_int(fullargsetno(i)));
            return stop(me, "E-Not a subset", termination::prog_err_id, errmes);
        }
        const std::int32_t s = localargsetno(i);
        nssmap(i) = (s <= sttp.size() && sttp(s) == 'n') ? level : -level;
        running += level;
    }
    running = 0;
    for (std::int32_t i = 1; i <= nind; ++i) {
        if (localargeltno(i) != 0) continue;
        for (std::int32_t k = running + 1; k <= running + std::abs(nssmap(i)); ++k) {
            const std::int32_t ss = ssdecn(k);
            if (ss < 1 || ss > ssmpst.size()) return stop(me, "E-Subset number out of range", termination::prog_err_id, errmes);
            ssmpsk(k) = nssmap(i) > 0 ? ssmpst(ss) - 1 : ss;
        }
        running += std::abs(nssmap(i));
    }
}
