// The reads of a model's two auxiliary files as a generated program makes them at start-up: the
// statement file, every table sized from its counts, the identity checks, the table file's
// statements, sets and data, and the element names. Shared by the fuzz target of these files
// and the tests that run its findings.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/set_expressions.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/vt_text.hpp"

namespace vt_fuzz {

// What a generated program does between the statement file and the table readers: every
// table sized to its count from the statement file (with room for one more file).
inline void size_tables(const axs_contents& a, std::string& e) {
    namespace k = kdkxcom1;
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
    k::numeq = a.numeq;
    k::numvc = a.numvc;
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
}

// base: the files' common name, without ".axs" and ".axt".
inline void read_aux_files(const std::string& base) {
    namespace k = kdkxcom1;
    std::string e;
    kxbas1::axsfil = base;
    kxbas1::axtfil = base;
    kxoaxf("kx", kxbas1::axsfil, kxbas1::axtfil, kxun1::axsun, kxun1::axtun, kxlg1::axsop, kxlg1::axtop, false, e);
    axs_contents a;
    kxraxs(kxun1::axsun, axs_layout_version, a, e);
    check_axs_counts(a, kxun1::axtun);
    size_tables(a, e);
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

}  // namespace vt_fuzz
