// Carrying out the data statements of a pass: one READ, WRITE or DISPLAY (kxdorwd) and one extra
// statement of the Command file (kxdeac).
//
// How the main program calls them:
//  - Before the pass it sets the run state they read: qrinc1 (prelim, didpre, echo1, rdtun,
//    rdtop), psimmod1 (the post-simulation pass), kxrun1 (calc1, kstep, kstepa, ksint, ksinta,
//    nsint, kmstsl, fstpas, dowr, rdun, wrun, dspun, rdfsno, wrfsno, wtmo, neltx) and starts
//    kxrun1::lfnord, lfnowr at 0 and lffowr blank. kxdorwd keeps lfnord, lfnowr and lffowr up to
//    date as it switches files; the main program passes those same variables to kxcdf after the
//    pass (and copies them back if it keeps its own).
//  - The generated sequencer calls kxdorwd(igno, errmes) at every READ, WRITE and DISPLAY; the
//    statement decides itself whether it runs on this pass (doig of kxrftd and the pass rules).
//  - For each record ("rd", "wr", "ds", "st", "ss", "tr" and its number) of the extra-statements
//    file the main program calls
//        kxdeac("kx", exsun, kind, igno, calc1, fstpas, dods, dowr, ctrthr, drcow, rcow, lowmem,
//               rdun, wrun, dspun, cwkun, lfnord, lfnowr, lffowr, sertab, rdfsno, wrfsno, dsppw,
//               dsppl, dspdec, mmr, mmrdr, kstepa, npassa, ksint, ksinta, nsint, dsalls, wtalls,
//               wtmo, ucshm, dspanp, dspoim, d1drow, dspcpn, dspcln, neltx, lsactp, lsacno, suvfi,
//               doud, errmes);
//    only caller, actp, igno, lowmem, sertab and doud are read and lsactp, lsacno set: the rest
//    may be passed as the main program holds them (kxdorwd reads the run state from kxrun1).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// One READ, WRITE or DISPLAY. ignopassedin: the instruction group (1..numig) at its own place;
// above numig, the statement numig less brought forward (no memory released after it); negative,
// the WRITE -ignopassedin carried out for the coefficient's updated values.
void kxdorwd(std::int32_t ignopassedin, std::string& errmes);

// One extra statement: actp "rd", "wr", "ds" (through kxdorwd), "st", "ss" (SET and SUBSET) or
// "tr". lsactp gets "wr" and lsacno the statement after a WRITE, "??" after a READ or DISPLAY,
// actp and the set or subset number after a SET or SUBSET; otherwise they keep their values.
void kxdeac(std::string_view caller, std::int32_t exsun, std::string_view actp, std::int32_t igno, bool calc1,
            bool fstpas, bool dods, bool dowr, float ctrthr, std::int32_t drcow, std::span<const float> rcow,
            bool lowmem, std::int32_t rdun, std::int32_t wrun, std::int32_t dspun, std::int32_t cwkun,
            std::int32_t lfnord, std::int32_t lfnowr, char lffowr, bool sertab, std::int32_t rdfsno,
            std::int32_t wrfsno, std::int32_t dsppw, std::int32_t dsppl, std::int32_t dspdec, std::int32_t mmr,
            std::int32_t mmrdr, std::int32_t kstepa, std::int32_t npassa, std::int32_t ksint, std::int32_t ksinta,
            std::int32_t nsint, bool dsalls, bool wtalls, std::string_view wtmo, bool ucshm, bool dspanp, bool dspoim,
            bool d1drow, std::int32_t dspcpn, std::int32_t dspcln, bool neltx, std::string& lsactp,
            std::int32_t& lsacno, bool suvfi, bool doud, std::string& errmes);
