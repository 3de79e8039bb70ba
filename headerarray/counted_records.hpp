// Counted array records of tagged sequential ("4b") files: writers, readers and the skipper.
//
// Payload of one record: [fill] | records left | total | count | count values. Arrays are
// 1-based (`arrst` is the first element used); strings are written with their declared length
// `elen` (blank-padded or cut) and read back without trailing blanks. Every routine works on
// sequential unformatted units; on stream units the framing lengths are read and written as data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// ---- writers with fill -----------------------------------------------------------------------
void wr1c1b(std::int32_t unit, std::int32_t dimarr, const vt::array1<std::string>& arr, std::int32_t elen,
            std::int32_t arrst, std::int32_t total, std::int32_t mrecl, std::string_view filpb, std::string& errmes);
void wr1i1b(std::int32_t unit, std::int32_t dimarr, const vt::array1<std::int32_t>& arr, std::int32_t arrst,
            std::int32_t total, std::int32_t mrecl, std::string_view filpb, std::string& errmes);
void wr1r1b(std::int32_t unit, std::int32_t dimarr, const vt::array1<float>& arr, std::int32_t arrst,
            std::int32_t total, std::int32_t mrecl, std::string_view filpb, std::string& errmes);

// ---- writers without fill --------------------------------------------------------------------
void wr1c1(std::int32_t unit, std::int32_t dimarr, const vt::array1<std::string>& arr, std::int32_t elen,
           std::int32_t arrst, std::int32_t total, std::int32_t mrecl, std::string& errmes);
void wr1i1(std::int32_t unit, std::int32_t dimarr, const vt::array1<std::int32_t>& arr, std::int32_t arrst,
           std::int32_t total, std::int32_t mrecl, std::string& errmes);
void wr1r1(std::int32_t unit, std::int32_t dimarr, const vt::array1<float>& arr, std::int32_t arrst,
           std::int32_t total, std::int32_t mrecl, std::string& errmes);

// ---- readers with fill (room checked against the size parameter `dimnam`) -------------------
void r1c1bd(std::int32_t unit, std::int32_t dimarr, std::string_view dimnam, vt::array1<std::string>& arr,
            std::int32_t elen, std::int32_t arrst, std::int32_t& total, std::string_view filpb,
            std::string& tfilpb, std::string& errmes);
void r1i1bd(std::int32_t unit, std::int32_t dimarr, std::string_view dimnam, vt::array1<std::int32_t>& arr,
            std::int32_t arrst, std::int32_t& total, std::string_view filpb, std::string& tfilpb,
            std::string& errmes);
void r1r1bd(std::int32_t unit, std::int32_t dimarr, std::string_view dimnam, vt::array1<float>& arr,
            std::int32_t arrst, std::int32_t& total, std::string_view filpb, std::string& tfilpb,
            std::string& errmes);
void rd1i1b(std::int32_t unit, std::int32_t dimarr, vt::array1<std::int32_t>& arr, std::int32_t arrst,
            std::int32_t& total, std::string_view filpb, std::string& tfilpb, std::string& errmes);

// ---- readers without fill --------------------------------------------------------------------
void rd1c1(std::int32_t unit, std::int32_t dimarr, vt::array1<std::string>& arr, std::int32_t elen,
           std::int32_t arrst, std::int32_t& total, std::string& errmes);
void rd1i1(std::int32_t unit, std::int32_t dimarr, vt::array1<std::int32_t>& arr, std::int32_t arrst,
           std::int32_t& total, std::string& errmes);
void rd1r1(std::int32_t unit, std::int32_t dimarr, vt::array1<float>& arr, std::int32_t arrst,
           std::int32_t& total, std::string& errmes);

// The same over plain storage (the growable stores that are not 1-based arrays): element i of
// the array is arr[i - 1]; `dimarr` is still the declared size, and nothing beyond arr.size() is
// read or stored.
void wr1i1(std::int32_t unit, std::int32_t dimarr, std::span<const std::int32_t> arr, std::int32_t arrst,
           std::int32_t total, std::int32_t mrecl, std::string& errmes);
void wr1r1(std::int32_t unit, std::int32_t dimarr, std::span<const float> arr, std::int32_t arrst,
           std::int32_t total, std::int32_t mrecl, std::string& errmes);
void rd1i1(std::int32_t unit, std::int32_t dimarr, std::span<std::int32_t> arr, std::int32_t arrst,
           std::int32_t& total, std::string& errmes);
void rd1r1(std::int32_t unit, std::int32_t dimarr, std::span<float> arr, std::int32_t arrst, std::int32_t& total,
           std::string& errmes);

// Character records of `lentor` characters each on a stream unit, lengths checked here.
void xmrcbd(std::int32_t unit, std::int32_t dimarr, std::string_view dimnam, vt::array1<std::string>& arr,
            std::int32_t elen, std::int32_t arrst, std::int32_t lentor, std::int32_t& total,
            std::string_view filpb, std::string& tfilpb, std::string& errmes);

// Skips nskip whole arrays (sequential or stream unit).
void skarb(std::int32_t unit, std::int32_t nskip, std::string_view filpb, std::string& tfilpb, std::string& errmes);

namespace counted_records {
// One whole record of a sequential or stream unit (framing checked on stream units). Returns
// the I/O status: 0, -1 end of file, > 0 error (vtio::err_corrupt when the two lengths of a
// stream record differ).
int read_any_record(std::int32_t unit, std::string& payload, std::string& msg);
// Writes one framed record to a sequential or stream unit; returns the I/O status.
int write_any_record(std::int32_t unit, std::string_view payload, std::string& msg);
// The same, stopping for routine with "E-Error writing to unit: " and the reason when it fails.
void write_record(std::string_view routine, std::int32_t unit, std::string_view payload, std::string& errmes);
// A record capacity setting of the counted writers ("mmrlch", "mmrli", "mmrlr").
std::int32_t record_capacity(std::string_view key);
}  // namespace counted_records
