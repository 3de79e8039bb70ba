// Auxiliary files: the input holds the statement file and the table file of one model (a 4-byte
// little-endian length of the statement file, its bytes, then the table file). They are opened
// and read as a generated program does: the statement file, every table sized from its counts,
// the identity checks, the table file's statements, sets and data, and the element names.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/set_expressions.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/vt_text.hpp"

namespace {

void read_aux_files(const std::string& base) {
    namespace k = kdkxcom1;
    std::string e;
    kxbas1::axsfil = base;
    kxbas1::axtfil = base;
    kxoaxf("kx", kxbas1::axsfil, kxbas1::axtfil, kxun1::axsun, kxun1::axtun, kxlg1::axsop, kxlg1::axtop, false, e);
    axs_contents a;
    kxraxs(kxun1::axsun, axs_layout_version, a, e);
    k::numig = a.numig;
    k::tcsrig = a.tcsrig;
    k::numfm = a.numfm;
    k::numcs = a.numcs;
    k::numst = a.numst;
    k::numss = a.numss;
    k::numfl = a.numfl;
    k::numrd = a.numrd;
    k::numwr = a.numwr;
    k::numds = a.numds;
    k::numtr = a.numtr;
    k::ncsstn = a.ncsstn;
    qrinc5::numin = a.numin;
    k::allst("p", a.numst, e);
    k::allss("p", a.numss, e);
    k::allfl(a.numfl + 1, e);
    k::allcs(std::max(a.numcs, 1), e);
    k::kxalrd(std::max(a.numrd, 1), e);
    k::kxalwr(std::max(a.numwr, 1), e);
    k::kxalds(std::max(a.numds, 1), e);
    k::alltr(std::max(a.numtr, 1), e);
    k::allfm(std::max(a.numfm, 1), e);
    k::allig(std::max(a.numig, 1), e);
    k::allrig(std::max(a.tcsrig, 1), e);
    qrinc1::allcss(std::max(a.ncsstn, 1), e);
    qrinc1::alcsvr(1, e);
    qrinc5::allin(std::max(a.numin, 1), e);
    kxbas1::kxantermnsing(k::mmnst, e);
    std::string datext;
    kxcaxd("kx", a.datexs, datext, kxun1::axtun, a.datexs, e);
    kxcgrn(kxun1::axtun, e);
    std::string inpnv;
    kxipnv("kx", vt::pad("<fuzz_program  17-DEC-2026  (a KELDO-generated program)>", 70), kxun1::axtun, inpnv, e);
    std::int32_t numucs = -1;
    kxrxt1(kxun1::axtun, "kx", datext, false, numucs, e);
    kxrfe(kxun1::axtun, k::mmnst, k::numst, kxun1::el2un, e);
    kxtem(k::mmnst, k::numst, kxun1::el2un, e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t axs_size = 0;
    std::memcpy(&axs_size, data, 4);
    axs_size = static_cast<std::uint32_t>(std::min<std::size_t>(axs_size, size - 4));
    vt_fuzz::run_input([&] {
        vt_fuzz::write_scratch("model.axs", data + 4, axs_size);
        vt_fuzz::write_scratch("model.axt", data + 4 + axs_size, size - 4 - axs_size);
        read_aux_files(vt_fuzz::scratch_dir() + "/model");
    });
    return 0;
}
