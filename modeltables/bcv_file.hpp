// A reused BCV file: its set and subset tables compared with the model and loaded into the set
// table, the subset table, the subset-map store and the element store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// Counts of sets, subsets and subset-map entries on the file; a file with fewer sets or
// subsets than the model stops the run.
void kxntb1(std::int32_t bcvun, std::int32_t numst, std::int32_t numss, std::int32_t& numstf, std::int32_t& numssf,
            std::int32_t& nssmpf, std::string& errmes);
// Release check and the set and subset tables; tempszub gets the file's set-size bounds,
// neltf the element names the sets of known elements need.
void kxrtb1(std::int32_t bcvun, std::int32_t numstf, vt::array1<std::int32_t>& tempszub, bool echo1,
            std::int32_t& neltf, std::string& errmes);
// The file's sizes become the run's set-size bounds ("e" all sets, "o" the new ones) and its set
// count the run's.
void kxszub(std::string_view action, std::int32_t mmnst, std::int32_t& numst, std::int32_t numstf,
            const vt::array1<std::int32_t>& ssz, vt::array1<std::int32_t>& szub, const vt::array1<std::int32_t>& szubf,
            std::string& errmes);
// The set elements through the element reader.
void kxrtb2(std::int32_t bcvun, std::int32_t mmnst, std::int32_t numst, const vt::array1<std::int32_t>& ssz,
            vt::array1<std::int32_t>& elad, vt::array1<char>& stelst, std::int32_t mmel, std::string& errmes);
// The main program's calling order of the four, with its steps between them, for the BCV file
// open on kxun1::bcvun.
void kxload_bcv_tables(std::string& errmes);
