// Fixture of the mapping and check-on-read tests: small sets in the set table and the element
// store, coefficients and set mappings whose integer values the test holds and hands out
// through the registered kxctp, the terminal captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "manualrefs/vtmanref.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "sets/set_store.hpp"
#include "sets/ss_info.hpp"

namespace sets_test {

// Text matched exactly inside a death-test pattern.
inline std::string literal(std::string_view text) {
    std::string r;
    for (char c : text) {
        // With "a(b)" the result is "a\(b\)"; letters, digits, spaces and quotes pass unchanged.
        if (std::string_view("\\.[](){}*+?^$|").find(c) != std::string_view::npos) r += '\\';
        r += c;
    }
    return r;
}

// A set: its elements when their names are known; otherwise only its size.
struct set_def {
    std::string name;
    std::vector<std::string> elements;
    // If elements is empty and size keeps its default, ssz ends up as -1; a set of known size
    // without names must give its size.
    std::int32_t size = -1;  // used when elements is empty
    char sttp = 'n';
};

// A coefficient: its argument sets; a set mapping also gives domain, codomain and kind.
struct coef_def {
    std::string name;
    std::vector<std::int32_t> args;
    std::int32_t domain = 0, codomain = 0;
    std::string kind = "  ";
};

// A SUBSET statement: small set in big set, with its map (positions in the big set) or, for an
// intertemporal small set, its offset.
struct subset_def {
    std::int32_t small = 0, big = 0;
    std::vector<std::int64_t> map{};
    std::int64_t ios = 0;
    char postsim = 'n';
};

// A statement of the instruction-group table: kind, row in its table, line.
struct statement_def {
    std::string kind;
    std::int32_t row = 0;
    std::int32_t line = 0;
};

// The tables live outside the fixture object, so each make_ function overwrites what an earlier
// call of the same function built. Set, coefficient and statement numbers are 1-based positions in
// the vectors handed in, and coefficients and subsets refer to their sets by these numbers.
class ChecksFixture : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    // Runs before and after a test, because the state outlives the fixture object. The integer
    // values must go too: otherwise a coefficient with the same number in a later test would be
    // handed the earlier test's values.
    static void clear() {
        kdkxcom1::reset();
        qrinc1::reset();
        qrinc3::reset();
        qrinc5::reset();
        qrinc6::reset();
        program_callbacks::reset();
        mapping_methods::reset();
        ss_info::reset();
        termination::reset();
        vtmanref::reset();
        vtmanref::use_vtmanref = false;
        values().clear();
    }

    // Integer values of each coefficient, by number; kxctp points the integer holder at them.
    static std::map<std::int32_t, std::vector<std::int32_t>>& values() {
        // A map keeps its nodes in place when other keys are added, so a pointer handed out for
        // one coefficient survives filling in another. Resizing that coefficient's own vector, or
        // clearing the map, can invalidate it.
        static std::map<std::int32_t, std::vector<std::int32_t>> v;
        return v;
    }

    // The rows are first filled with the defaults of a set without names; the loop then overwrites
    // the rows of sets that have names and packs those names end to end in stel. longstel is
    // allocated to the same length but not filled.
    static void make_sets(const std::vector<set_def>& sets) {
        namespace k = kdkxcom1;
        const auto n = static_cast<std::int32_t>(sets.size());
        k::numst = k::mmnst = n;
        k::stnam.set_rows(n);
        k::stadd.set_rows(n, 0);
        k::stelst.set_rows(n, 'u');
        k::stelstorig.set_rows(n, 'u');
        k::ssz.set_rows(n, -1);
        k::sttp.set_rows(n, 'n');
        k::stpostsim.set_rows(n, 'n');
        std::int64_t names = 0;
        for (const set_def& s : sets) names += static_cast<std::int64_t>(s.elements.size());
        qrinc3::stel.reset();
        qrinc3::longstel.reset();
        // The stores get at least one slot, even when no set has names.
        qrinc3::stel.allocate(names > 0 ? names : 1);
        qrinc3::longstel.allocate(names > 0 ? names : 1);
        qrinc3::mmel = static_cast<std::int32_t>(names > 0 ? names : 1);
        std::int32_t next = 1;
        for (std::int32_t i = 1; i <= n; ++i) {
            const set_def& s = sets[static_cast<std::size_t>(i - 1)];
            k::stnam(i) = s.name;
            k::sttp(i) = s.sttp;
            // A set without names keeps 'u' and start 0 and takes no slot, so next does not move.
            if (s.elements.empty()) {
                k::ssz(i) = s.size;
                continue;
            }
            k::ssz(i) = static_cast<std::int32_t>(s.elements.size());
            k::stelst(i) = 'k';
            // Sets of 3, 2 and 1 names start at 1, 4 and 6; next ends at 7 and tpstel becomes 6,
            // the last used slot.
            k::stadd(i) = next;
            for (const std::string& e : s.elements) qrinc3::stel.set(next++, e);
        }
        qrinc1::tpstel = next - 1;
    }

    static void make_coefficients(const std::vector<coef_def>& cs) {
        namespace k = kdkxcom1;
        const auto n = static_cast<std::int32_t>(cs.size());
        k::numcs = k::mmncs = n;
        k::csnam.set_rows(n);
        k::csnind.set_rows(n, 0);
        k::csstnp.set_rows(n, 1);
        k::csmpdm.set_rows(n, 0);
        k::csmpcd.set_rows(n, 0);
        k::csmptp.set_rows(n, "  ");
        std::vector<std::int32_t> stn;
        for (std::int32_t c = 1; c <= n; ++c) {
            const coef_def& d = cs[static_cast<std::size_t>(c - 1)];
            k::csnam(c) = d.name;
            k::csnind(c) = static_cast<std::int32_t>(d.args.size());
            // Start of this coefficient's arguments in csstn: lists {1, 2}, {1, 3} and {1} give 1,
            // 3 and 5. A coefficient without arguments gets the position where the next list
            // begins, so csnind has to be read along with it.
            k::csstnp(c) = static_cast<std::int32_t>(stn.size()) + 1;
            stn.insert(stn.end(), d.args.begin(), d.args.end());
            k::csmpdm(c) = d.domain;
            k::csmpcd(c) = d.codomain;
            k::csmptp(c) = d.kind;
        }
        // One spare row beyond the last argument keeps the start of a trailing empty list inside
        // the table.
        qrinc1::csstn.set_rows(static_cast<std::int64_t>(stn.size()) + 1, 0);
        for (std::size_t i = 0; i < stn.size(); ++i) qrinc1::csstn(static_cast<std::int64_t>(i) + 1) = stn[i];
        qrinc1::dcsstn = static_cast<std::int32_t>(stn.size()) + 1;
        program_callbacks::callbacks cb;
        cb.kxctp = [](std::int32_t csno, tpcsvcrpointers&, tpcsvcdpointers&, tpcsvcipointers& i, tpcscpointers&,
                      std::string&) {
            // The lookup happens at each call, so values set after make_coefficients are still
            // found. A number without an entry gets an empty vector and extent 0.
            std::vector<std::int32_t>& v = values()[csno];
            i.pivalues(1).point_at(v.data(), {static_cast<std::int64_t>(v.size())});
        };
        cb.kdsssp = [](std::int32_t ssno, char& ch, std::string&) {
            // Without make_subsets the table may not be allocated; the answer is then 'n', as for
            // number 0.
            ch = ssno > 0 && kdkxcom1::sspostsim.allocated() ? kdkxcom1::sspostsim(ssno) : 'n';
        };
        program_callbacks::register_callbacks(cb);
    }

    static void make_subsets(const std::vector<subset_def>& ss) {
        namespace k = kdkxcom1;
        const auto n = static_cast<std::int32_t>(ss.size());
        k::numss = k::mmnss = n;
        k::ssltsn.set_rows(n, 0);
        k::ssbgsn.set_rows(n, 0);
        k::sspostsim.set_rows(n, 'n');
        k::ssmpst.set_rows(n + 1, 0);
        k::ssios.set_rows(n, 0);
        std::vector<std::int64_t> store;
        for (std::int32_t i = 1; i <= n; ++i) {
            const subset_def& d = ss[static_cast<std::size_t>(i - 1)];
            k::ssltsn(i) = d.small;
            k::ssbgsn(i) = d.big;
            k::sspostsim(i) = d.postsim;
            k::ssios(i) = d.ios;
            if (!d.map.empty()) {
                // Maps {1, 3}, {} and {2} give starts 1, 0 and 3, with 0 marking a statement
                // without a map; ssmp then holds 1, 3, 2 and a spare 0, nssmp is 3 and dssmp 4.
                k::ssmpst(i) = static_cast<std::int64_t>(store.size()) + 1;
                store.insert(store.end(), d.map.begin(), d.map.end());
            }
        }
        qrinc6::ssmp.set_rows(static_cast<std::int64_t>(store.size()) + 1, 0);
        for (std::size_t i = 0; i < store.size(); ++i) qrinc6::ssmp(static_cast<std::int64_t>(i) + 1) = store[i];
        qrinc6::nssmp = static_cast<std::int64_t>(store.size());
        qrinc6::dssmp = qrinc6::nssmp + 1;
    }

    // Statements and the left-hand-side mapping records of the formulas, in formula order.
    static void make_statements(const std::vector<statement_def>& st, const std::vector<std::vector<std::int32_t>>& fm) {
        namespace k = kdkxcom1;
        const auto n = static_cast<std::int32_t>(st.size());
        k::numig = k::mmnig = n;
        k::igtp.set_rows(n, "  ");
        k::igtbn.set_rows(n, 0);
        k::iglno.set_rows(n, 0);
        k::igpostsim.set_rows(n, 'n');
        for (std::int32_t i = 1; i <= n; ++i) {
            k::igtp(i) = st[static_cast<std::size_t>(i - 1)].kind;
            k::igtbn(i) = st[static_cast<std::size_t>(i - 1)].row;
            k::iglno(i) = st[static_cast<std::size_t>(i - 1)].line;
        }
        const auto nf = static_cast<std::int32_t>(fm.size());
        k::numfm = k::mmnfm = nf;
        k::fmsizelhsmapinfo.set_rows(nf, 0);
        std::vector<std::int32_t> all;
        for (std::int32_t f = 1; f <= nf; ++f) {
            // Only the size is stored per formula, so its records begin after the sum of the
            // earlier sizes: {{4, 5}, {}, {6}} gives sizes 2, 0, 1 and records 4, 5, 6.
            k::fmsizelhsmapinfo(f) = static_cast<std::int32_t>(fm[static_cast<std::size_t>(f - 1)].size());
            all.insert(all.end(), fm[static_cast<std::size_t>(f - 1)].begin(), fm[static_cast<std::size_t>(f - 1)].end());
        }
        k::topfmlhsmapinfo = static_cast<std::int32_t>(all.size());
        // With no records topfmlhsmapinfo is 0, while the table still gets one row.
        k::dimfmlhsmapinfo = std::max(k::topfmlhsmapinfo, 1);
        k::fmlhsmapinfo.set_rows(k::dimfmlhsmapinfo, 0);
        for (std::size_t i = 0; i < all.size(); ++i) k::fmlhsmapinfo(static_cast<std::int64_t>(i) + 1) = all[i];
    }

    static void make_indices(const std::vector<std::string>& names) {
        qrinc5::numin = qrinc5::mmnin = static_cast<std::int32_t>(names.size());
        qrinc5::innam.set_rows(qrinc5::numin);
        for (std::size_t i = 0; i < names.size(); ++i) qrinc5::innam(static_cast<std::int64_t>(i) + 1) = names[i];
    }

    vt_output::terminal_capture cap;
    std::string e = "E-caller text";
};

}  // namespace sets_test
