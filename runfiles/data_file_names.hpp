// The actual names of the logical data files of a model and the first opening of its original
// (OLD) and new (NEW) data files.
#pragma once

#include <cstdint>
#include <string>

#include "cmdfile/solution_modes.hpp"
#include "cmdfile/vtcm.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/vt_array1.hpp"

// The argument list of kxoadf. The tables and the Command-file store are references that start
// as the run's own (kdkxcom1, vtcm); "in" members are only read.
struct kxoadf_args {
    std::int32_t mmnfl = 0;  // in: allocated rows of the file table
    std::int32_t numfl = 0;  // in: logical files
    vt_tables::column2<std::string>& afn = kdkxcom1::afn;  // out: actual names (row, name kind 1..9)
    vt_tables::column2<char>& afs = kdkxcom1::afs;         // out: their states
    std::int32_t rdun = 0;   // out: the read unit ("RDUN")
    std::int32_t wrun = 0;   // out: the write unit ("WRUN")
    std::int32_t axtun = 0;  // not used
    bool pgdoud = false;     // in: the model updates data
    bool doud = false;       // in: this run updates data
    bool pgdowr = true;      // in: the program writes new files
    bool pgdsim = false;     // in: the model has equations
    bool usoebc = false;     // in: the run starts from existing Equations and BCV files
    std::int32_t dmstsl = 3;  // not used
    std::int32_t nmstsl = 1;
    vt::array1<std::int32_t> mstsl = vt::array1<std::int32_t>(3, 0);
    solution_method method = solution_method::euler;  // in: solution method
    std::string prognv;  // in: program name and version, for the creation information
    std::int32_t lfnord = 0;  // out: logical file open on the read unit (0 on return)
    std::int32_t lfnowr = 0;  // out: 0
    char lffowr = ' ';        // out: blank
    kdkxcom1::col_i4& flrls = kdkxcom1::flrls;
    std::int32_t& mmcmch = vtcm::mmcmch;
    vt::array1<char>& cmch = vtcm::cmch;
    std::int32_t& mmcm = vtcm::mmcm;
    vt::array1<std::int32_t>& cmst = vtcm::cmst;  // statements taken are marked as used
    vt::array1<std::int32_t>& cmen = vtcm::cmen;
    std::int32_t& ncm = vtcm::ncm;
    kdkxcom1::col_l& flsm = kdkxcom1::flsm;
    kdkxcom1::col_s& fltyp = kdkxcom1::fltyp;
    kdkxcom1::col_c& flstat = kdkxcom1::flstat;
    kdkxcom1::col_c& flfm = kdkxcom1::flfm;
    kdkxcom1::col_s& fllnam = kdkxcom1::fllnam;
    kdkxcom1::col_s& flanam = kdkxcom1::flanam;
    kdkxcom1::col_c& fludst = kdkxcom1::fludst;
    kdkxcom1::col_i4& flntru = kdkxcom1::flntru;
    kdkxcom1::col_c& fltempcopy = kdkxcom1::fltempcopy;
    bool extuf = false;  // in: terminal data gets an updated version
    bool extif = false;  // in: an extra intermediate file is wanted
    std::int32_t nsint = 1;
    bool autacc = false;
    bool ucshm = false;
    bool suvfi = false;             // in, out
    bool suvfiaskedbyuser = false;  // in, out
    std::string suifil;             // out
    bool anyinu = false;            // in
};

// Names every logical data file of the model (afn, afs) and opens each original and new file
// once, so that a wrong name, a missing input or an output that cannot be created stops the
// run before its first pass. Every failure stops the run (routine "KXOADF").
void kxoadf(kxoadf_args& a, std::string& errmes);
