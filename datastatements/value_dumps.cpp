// The last statement that writes to a new file, known element labels, and value dumps.
#include "datastatements/value_dumps.hpp"

#include <algorithm>

#include "cmdfile/cplog.hpp"
#include "datastatements/value_writer.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"

namespace {

namespace k = kdkxcom1;

// The highest statement in first..last (downwards) that writes to a new file; 0 for none.
std::int32_t last_new_file_write(std::int32_t from, std::int32_t downto, std::string& errmes) {
    // write number of each WRITE: count the WRITEs up to it, once for the whole range
    std::int32_t nwr = 0;
    for (std::int32_t i = 1; i <= from; ++i)
        if (std::string_view(k::igtp(i)).substr(0, 2) == "wr") ++nwr;
    for (std::int32_t igno = from; igno >= downto; --igno) {
        if (std::string_view(k::igtp(igno)).substr(0, 2) != "wr") continue;
        const std::int32_t wrno = nwr--;
        if (k::igpostsim(igno) != 'n') continue;
        if (wrno < 1 || wrno > k::numwr) {
            errmes = "E-Write number out of range for statement " + std::to_string(igno);
            termination::error_stop("KXLSSW", errmes, termination::prog_err_id);
        }
        const std::int32_t flno = k::wrfln(wrno);
        if (flno < 1) continue;  // -1 the terminal, 0 no file: neither is a new file
        if (flno > k::numfl) {
            errmes = "E-File number out of range for statement " + std::to_string(igno);
            termination::error_stop("KXLSSW", errmes, termination::prog_err_id);
        }
        if (vt::trim_right(k::fltyp(flno)) == "new") return igno;
    }
    return 0;
}

}  // namespace

void kxlssw(std::int32_t numigo, bool /*dowr*/, bool isfnlv, std::string& shactp, std::int32_t& shacno,
            bool& noxssw, std::string& errmes) {
    vt_callinfo::scope ci("KXLSSW");
    const std::int32_t numig = k::numig;
    const std::int32_t found1 = last_new_file_write(numig, 1, errmes);
    if (found1 > 0) {
        shactp = "wr";
        shacno = found1;
    } else {
        shactp = "1";
        shacno = 0;
    }
    const std::int32_t found2 = numig > numigo ? last_new_file_write(numig, numigo + 1, errmes) : 0;
    if (found2 > 0) {
        shactp = "wr";
        shacno = found2;
        noxssw = false;
        return;
    }
    noxssw = true;
    if (isfnlv) {
        shactp = "eu";
        shacno = numig + 1;
    }
}

void kxmels(std::string& /*errmes*/) {
    for (std::int32_t s = 1; s <= k::numst; ++s)
        if (k::stelst(s) != 'u') k::stelst(s) = 'k';
}

void kxdcuvalls(std::string_view csvctp, std::string& errmes) {
    vt_callinfo::scope ci("KXDCUVAllS");
    constexpr std::size_t header_width = 40;
    const std::string kind(vt::trim_right(csvctp));
    if (kind != "cs" && kind != "uc" && kind != "vc") {
        errmes = "E-Unexpected CSVCTP: " + std::string(csvctp);
        termination::error_stop("KXDCUVAllS", errmes, termination::prog_err_id);
        return;
    }
    std::string prefix = psimmod1::postsimjob
                             ? std::string("PSJ")
                             : "I" + std::to_string(kxrun1::ksinta) + "M" + std::to_string(kxrun1::kmstsl);
    prefix += (cplog1::cpdoap ? "AP" : "S") + std::to_string(kxrun1::kstepa);
    auto dump = [&](std::string_view what, char tag, std::int32_t no, const std::string& name) {
        std::string header = prefix + tag + std::to_string(no);
        if (header.size() > header_width) header.resize(header_width);
        kxwcuvv(what, no, "har", kxrun1::dumpcuvallstepsunit, header, name, false, false, errmes);
    };
    if (kind == "vc") {
        const std::int32_t n = std::min<std::int32_t>(k::numvc, static_cast<std::int32_t>(std::min(k::vcstat.size(), k::vcnam.size())));
        for (std::int32_t v = 1; v <= n; ++v)
            if (k::vcstat(v) == 'b' || k::vcstat(v) == 'c') dump("vc", 'V', v, std::string(vt::trim_right(k::vcnam(v))));
        return;
    }
    const std::int32_t n = std::min<std::int32_t>(
        k::numcs, static_cast<std::int32_t>(std::min({k::cssmch.size(), k::csisallocated.size(), k::cspostsim.size(),
                                                       k::csiufm.size(), k::csnam.size()})));
    for (std::int32_t c = 1; c <= n; ++c) {
        if (k::cssmch(c) == 'n' || !k::csisallocated(c)) continue;  // nothing to dump without storage
        const std::string name(vt::trim_right(k::csnam(c)));
        if (kind == "cs") {
            const bool thispart = psimmod1::postsimpass3 ? k::cspostsim(c) != 'n' : k::cspostsim(c) != 'y';
            if (thispart) dump("cs", 'C', c, name);
        } else if (k::csiufm(c) == 'y') {
            dump("cs", 'U', c, name);
        }
    }
}
