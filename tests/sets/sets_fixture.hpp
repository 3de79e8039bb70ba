// Fixture of the run-time set tests: a small model of sets (names placed in the element store in
// set-number order), SUBSET statements and instruction groups, built from tables of rows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/kxdebg.hpp"
#include "headerarray/har_files.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/program_callbacks.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_dup_table.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "sets/set_store.hpp"
#include "tests/modeltables/table_fixture.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/scratch_dir.hpp"

class Sets : public ModelTables {
protected:
    void SetUp() override {
        clear();
        program_callbacks::callbacks cb;
        cb.kdsssp = [](std::int32_t ssno, char& c, std::string&) { c = ssno > 0 ? kdkxcom1::sspostsim(ssno) : 'n'; };
        cb.kdscsp = [](std::int32_t csno, char& c, std::string&) { c = csno > 0 ? kdkxcom1::cspostsim(csno) : 'n'; };
        cb.kdsstp = [](std::int32_t stno, char& c, std::string&) { c = stno > 0 ? kdkxcom1::stpostsim(stno) : 'n'; };
        program_callbacks::register_callbacks(cb);
    }
    void TearDown() override { clear(); }
    // ModelTables::clear resets every block.
    static void clear() { ModelTables::clear(); }

    struct set_row {
        std::string name;
        std::vector<std::string> elts;  // names known ('k'); empty with size >= 0: no names ('u')
        std::int32_t size = -1;         // size of a set without names; -1: the number of elts
        char tp = 'n';
        std::int32_t start = 0;         // stist of an intertemporal set
        char orig = 'f';                // stelstorig
        char postsim = 'n';
    };
    struct subset_row {
        std::int32_t small, big;
        char kind = 'e';
        char postsim = 'n';
    };

    // Sets placed one after the other in set-number order; then the SUBSET statements, each its
    // own instruction group (igno = subset number), with no maps reserved yet.
    void model(const std::vector<set_row>& sets, const std::vector<subset_row>& subsets = {}, std::int32_t extra_sets = 0) {
        using namespace kdkxcom1;
        kdkxcom1::reset();
        qrinc3::reset();
        qrinc6::reset();
        mapping_methods::reset();
        const auto nst = static_cast<std::int32_t>(sets.size());
        allst("p", nst + extra_sets, e);
        std::int32_t total = 0;
        for (std::int32_t s = 1; s <= nst; ++s) {
            const set_row& r = sets[static_cast<std::size_t>(s - 1)];
            stnam(s) = r.name;
            sttp(s) = r.tp;
            stpostsim(s) = r.postsim;
            stist(s) = r.start;
            stelstorig(s) = r.orig;
            const bool known = r.size < 0;
            ssz(s) = known ? static_cast<std::int32_t>(r.elts.size()) : r.size;
            stszub(s) = ssz(s);
            stszst(s) = 'f';
            stelst(s) = known ? 'k' : 'u';
            stadd(s) = known ? total + 1 : 0;
            if (known) total += ssz(s);
        }
        numst = nst;
        qrinc3::allel("p", total, e);
        qrinc1::tpstel = total;
        for (std::int32_t s = 1; s <= nst; ++s) {
            const set_row& r = sets[static_cast<std::size_t>(s - 1)];
            for (std::size_t k = 0; k < r.elts.size(); ++k) {
                qrinc3::stel.set(stadd(s) + static_cast<std::int64_t>(k), r.elts[k]);
                qrinc3::longstel.set(stadd(s) + static_cast<std::int64_t>(k), r.elts[k] + " long");
            }
        }
        const auto nss = static_cast<std::int32_t>(subsets.size());
        allss("p", nss, e);
        allig(std::max(nss, 1) + 20, e);
        for (std::int32_t j = 1; j <= nss; ++j) {
            const subset_row& r = subsets[static_cast<std::size_t>(j - 1)];
            ssltsn(j) = r.small;
            ssbgsn(j) = r.big;
            sstp(j) = r.kind;
            sspostsim(j) = r.postsim;
            ssmpst(j) = 0;
            igtp(j) = "ss";
            igtbn(j) = j;
            igpostsim(j) = r.postsim;
        }
        numss = nss;
        numig = nss;
        qrinc6::allssm("p", 1, e);
        qrinc6::nssmp = 0;
    }

    // The names of set s as stored, trimmed.
    static std::vector<std::string> names(std::int32_t s) {
        std::vector<std::string> v;
        for (std::int32_t k = 0; k < kdkxcom1::ssz(s); ++k)
            v.emplace_back(vt::trim_right(qrinc3::stel(kdkxcom1::stadd(s) + k)));
        return v;
    }
    static std::vector<std::string> long_names(std::int32_t s) {
        std::vector<std::string> v;
        for (std::int32_t k = 0; k < kdkxcom1::ssz(s); ++k)
            v.emplace_back(vt::trim_right(qrinc3::longstel(kdkxcom1::stadd(s) + k)));
        return v;
    }
    // The map of SUBSET statement j.
    static std::vector<std::int64_t> map_of(std::int32_t j) {
        std::vector<std::int64_t> v;
        const std::int32_t n = kdkxcom1::ssz(kdkxcom1::ssltsn(j));
        for (std::int32_t k = 0; k < n; ++k) v.push_back(qrinc6::ssmp(kdkxcom1::ssmpst(j) + k));
        return v;
    }
};

// A new header-array file in a scratch directory, open on a unit for the test's headers.
struct scratch_ha_file {
    std::int32_t unit;
    std::filesystem::path dir;
    std::string msg;
    scratch_ha_file(std::int32_t u, const char* prefix) : unit(u), dir(vt_test::scratch_dir(prefix)) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vtio::OpenOptions o;
        o.status = "replace";
        o.access = vtio::Access::stream;
        o.form = vtio::Form::unformatted;
        EXPECT_EQ(vtio::open_unit(unit, (dir / "data.har").string(), o, msg), 0) << msg;
        har_files::ensure_har_file_index(unit);
    }
    ~scratch_ha_file() {
        har_files::remove_har_file_index(unit);
        if (vtio::is_open(unit)) vtio::close_unit(unit, false, msg);
        std::filesystem::remove_all(dir);
    }
};
