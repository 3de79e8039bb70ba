// A small model on hand-built tables for the data-statement tests: sets with names of 1 and 6
// characters, a two-step SUBSET chain, an intertemporal subset, coefficients of several kinds
// with their storage held here and reached through test callbacks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/kxdebg.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace ds_test {

// Sets: 1 S (a, bbbbbb, c, dd), 2 SECTOR (x1, y, zzzzzz), 3 MID (bbbbbb, c, dd) subset of S,
// 4 SMALL (c, dd) subset of MID, 5 TIME (t1..t5), 6 FWD (t3..t5) intertemporal subset of TIME,
// 7 P (p1, p2), 8 U (3 elements, names not known).
enum set_no : std::int32_t { S = 1, SECTOR, MID, SMALL, TIME, FWD, P, U, num_sets = U };

// Coefficients.
enum cs_no : std::int32_t { R3 = 1, I2, I3, I8, SCAL, STR, R9, RU, num_cs = RU };

// One row of the coefficient table. The order of sets is the argument order, with the first
// varying fastest in storage.
struct coef_def {
    const char* name;
    char type;
    std::vector<std::int32_t> sets;
    // Characters per element, used only for type 's'; other types leave it 0.
    std::int32_t chlen = 0;
};

// Rows must stay in the order of cs_no, because coefficient number cs is looked up at index cs -
// 1.
inline const std::vector<coef_def>& coef_defs() {
    static const std::vector<coef_def> d{
        {"R3", 'r', {S, SECTOR, TIME}},
        {"I2", 'i', {S, SECTOR}},
        {"I3", 'i', {S, SECTOR, TIME}},
        {"I8", 'i', {S, SECTOR, P, P, P, P, P, P}},
        {"SCAL", 'r', {}},
        {"STR", 's', {SECTOR}, 8},
        {"R9", 'r', {S, SECTOR, P, P, P, P, P, P, P}},
        {"RU", 'r', {U, S}},
    };
    return d;
}

// Indexed by set number minus one. The known sets must agree with the element lists in
// build_tables; U has size 3 here although its list there is empty.
inline std::vector<std::int32_t> set_sizes() { return {4, 3, 3, 2, 5, 3, 2, 3}; }

// Storage of every coefficient, column-major over its argument sets.
struct storage {
    // The outer vectors of r, i and c have a slot for each coefficient, but only the one matching
    // the coefficient's type is filled.
    std::vector<std::vector<float>> r;
    std::vector<std::vector<std::int32_t>> i;
    std::vector<std::vector<char>> c;
    // Checked by test_kxctp before it hands out a view; a test can clear an entry to make a
    // coefficient look unallocated.
    std::vector<bool> allocated;
    // Counts calls to the kxal1c callback, not the sizing done by build_storage.
    std::int32_t allocations = 0;
};
// One static instance outlives the individual tests, so build_storage has to replace its contents
// each time.
inline storage& store() {
    static storage s;
    return s;
}

// Number of elements, not characters. R3 gives 4 * 3 * 5 = 60, and SCAL, with no sets, keeps the
// starting 1.
inline std::int64_t coef_size(std::int32_t cs) {
    std::int64_t n = 1;
    for (std::int32_t s : coef_defs()[static_cast<std::size_t>(cs - 1)].sets) n *= set_sizes()[static_cast<std::size_t>(s - 1)];
    return n;
}

// The view a generated program would point at the storage: rank = the pointer dimension.
template <typename T>
void point_view(vt_pointers::nd_view<T>& v, T* p, const std::vector<std::int64_t>& extents) {
    v.first = p;
    v.rank = static_cast<std::int32_t>(extents.size());
    // Slots past the rank are cleared, so a view used earlier at a higher rank keeps no old
    // extents.
    v.extent.fill(0);
    v.lbound.fill(1);
    for (std::size_t k = 0; k < extents.size(); ++k) v.extent[k] = extents[k];
}

// Gives the shape under which the flat storage is exposed; the product of the extents always
// equals the stored length.
inline std::vector<std::int64_t> view_extents(std::int32_t cs) {
    const coef_def& d = coef_defs()[static_cast<std::size_t>(cs - 1)];
    std::vector<std::int64_t> e;
    for (std::int32_t s : d.sets) e.push_back(set_sizes()[static_cast<std::size_t>(s - 1)]);
    // Strings and coefficients with fewer than two arguments get a rank 1 view. STR counts
    // characters, 3 * 8 = 24, and SCAL becomes a single element.
    if (d.type == 's' || e.size() < 2) return {coef_size(cs) * (d.type == 's' ? d.chlen : 1)};
    // Past seven dimensions, the seventh and later extents fold into one. R9 has 4, 3 and seven
    // 2s, so the last three make f = 8 and the view is 4, 3, 2, 2, 2, 2, 8. Column-major order
    // keeps every element at the same offset.
    if (e.size() > 7 && kxbas1::maxdimptrkxprog == 7) {
        std::int64_t f = 1;
        for (std::size_t k = 6; k < e.size(); ++k) f *= e[k];
        e.resize(6);
        e.push_back(f);
    }
    return e;
}

// Stands in for the generated program's pointer callback. All four pointer groups are initialised
// first, then the one view matching the coefficient's type and rank is set, so nothing from an
// earlier coefficient remains.
inline void test_kxctp(std::int32_t cs, tpcsvcrpointers& r, tpcsvcdpointers& d, tpcsvcipointers& i,
                       tpcscpointers& c, std::string& errmes) {
    kxbas1::kxinitspv3(r, errmes);
    kxbas1::kxinitdpv3(d, errmes);
    kxbas1::kxinitipv3(i, errmes);
    kxbas1::kxinitcp(c, errmes);
    storage& st = store();
    const auto u = static_cast<std::size_t>(cs - 1);
    if (!st.allocated[u]) {
        termination::error_stop("KXCTP", "E-Coeff not allocated", termination::prog_err_id);
        return;
    }
    const std::vector<std::int64_t> e = view_extents(cs);
    const auto rank = static_cast<std::int32_t>(e.size());
    switch (coef_defs()[u].type) {
    case 'r': point_view(r.prvalues(rank), st.r[u].data(), e); break;
    case 'i': point_view(i.pivalues(rank), st.i[u].data(), e); break;
    default: point_view(c.pcvalues1, st.c[u].data(), e);
    }
}

// Base fixture that rebuilds the global tables, storage and callbacks for each test. A derived
// SetUp must call this one first, since it resets the shared state.
struct Model : ::testing::Test {
    std::string err;
    std::filesystem::path dir;

    void SetUp() override {
        vtbas1_variables::reset();
        vtrun::reset();
        vtrun::apply_defaults(0);
        kdkxcom1::reset();
        qrinc1::reset();
        qrinc3::reset();
        qrinc6::reset();
        kxbas1::reset();
        kxrun1::reset();
        psimmod1::reset();
        kxdebg::reset();
        // Tables come after the resets, which would otherwise wipe them, and before the storage,
        // because build_storage writes csisallocated, whose rows are set here.
        build_tables();
        build_storage();
        program_callbacks::callbacks cb;
        cb.kxctp = test_kxctp;
        // Only marks the coefficient as allocated, in both the storage and the program's table;
        // the memory was already sized by build_storage, and its values are kept.
        cb.kxal1c = [](std::int32_t cs) {
            store().allocated[static_cast<std::size_t>(cs - 1)] = true;
            kdkxcom1::csisallocated(cs) = true;
            ++store().allocations;
        };
        // These three callbacks answer 'n' whatever number they are given.
        cb.kdsssp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
        cb.kdsstp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
        cb.kdscsp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
        program_callbacks::register_callbacks(cb);
    }
    void TearDown() override {
        program_callbacks::reset();
        // The directory stays empty unless a derived fixture sets it, so plain model tests delete
        // nothing.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    static void build_tables() {
        using namespace kdkxcom1;
        const std::vector<std::string> names{"S", "SECTOR", "MID", "SMALL", "TIME", "FWD", "P", "U"};
        const std::vector<std::vector<std::string>> elements{
            {"a", "bbbbbb", "c", "dd"}, {"x1", "y", "zzzzzz"}, {"bbbbbb", "c", "dd"}, {"c", "dd"},
            {"t1", "t2", "t3", "t4", "t5"}, {"t3", "t4", "t5"}, {"p1", "p2"}, {}};
        numst = mmnst = num_sets;
        stnam.set_rows(mmnst);
        sttp.set_rows(mmnst, 'n');
        ssz.set_rows(mmnst);
        stadd.set_rows(mmnst);
        stelst.set_rows(mmnst, 'k');
        stpostsim.set_rows(mmnst, 'n');
        std::int32_t total = 0;
        for (const auto& e : elements) total += static_cast<std::int32_t>(e.size());
        qrinc3::stel.allocate(total);
        qrinc3::mmel = total;
        // Running 1-based position in the shared element list. S starts at 1, SECTOR at 5, MID at
        // 8, and FWD at 18.
        std::int32_t at = 1;
        for (std::int32_t s = 1; s <= num_sets; ++s) {
            const auto u = static_cast<std::size_t>(s - 1);
            stnam(s) = names[u];
            ssz(s) = set_sizes()[u];
            stadd(s) = at;
            for (const std::string& n : elements[u]) qrinc3::stel.set(at++, n);
        }
        // U has no names in the list, so the loop left its start at 23, one past the 22 stored
        // elements. It is marked 'u' and its start put back to 1.
        stelst(U) = 'u';
        stadd(U) = 1;
        sttp(FWD) = 'i';
        numss = mmnss = 3;
        ssltsn.set_rows(mmnss);
        ssbgsn.set_rows(mmnss);
        sspostsim.set_rows(mmnss, 'n');
        ssmpst.set_rows(mmnss + 1);
        ssios.set_rows(mmnss);
        // The first two subsets locate their element maps through ssmpst: MID uses entries 1 to 3
        // and SMALL entries 4 and 5.
        ssltsn(1) = MID, ssbgsn(1) = S, ssmpst(1) = 1;
        ssltsn(2) = SMALL, ssbgsn(2) = MID, ssmpst(2) = 4;
        // The intertemporal subset has an offset instead of a map: element 1 of FWD is element 1 +
        // 2 = 3 of TIME, t3.
        ssltsn(3) = FWD, ssbgsn(3) = TIME, ssios(3) = 2;
        qrinc6::ssmp.set_rows(5);
        qrinc6::dssmp = qrinc6::nssmp = 5;
        // Each entry is a position in the immediate bigger set, so chains are followed step by
        // step. Element 1 of SMALL maps to 2 in MID, which maps to 3 in S, and all three are "c".
        const std::int64_t maps[] = {2, 3, 4, 2, 3};
        for (std::int32_t k = 1; k <= 5; ++k) qrinc6::ssmp(k) = maps[k - 1];

        numcs = mmncs = num_cs;
        csnam.set_rows(mmncs);
        csnind.set_rows(mmncs);
        csstnp.set_rows(mmncs);
        cstp.set_rows(mmncs);
        cschlen.set_rows(mmncs);
        csisallocated.set_rows(mmncs);
        cspostsim.set_rows(mmncs, 'n');
        csiufm.set_rows(mmncs, 'n');
        csdim.set_rows(mmncs, 1);
        std::int32_t n = 0;
        for (const auto& d : coef_defs()) n += static_cast<std::int32_t>(d.sets.size());
        qrinc1::csstn.set_rows(n);
        std::int32_t p = 1;
        for (std::int32_t cs = 1; cs <= num_cs; ++cs) {
            const coef_def& d = coef_defs()[static_cast<std::size_t>(cs - 1)];
            csnam(cs) = d.name;
            csnind(cs) = static_cast<std::int32_t>(d.sets.size());
            // Start of this coefficient's run in csstn. SCAL adds nothing, so it and STR both
            // start at 17, and csnind tells them apart.
            csstnp(cs) = p;
            cstp(cs) = d.type;
            cschlen(cs) = d.chlen;
            for (std::size_t k = 0; k < d.sets.size(); ++k) {
                qrinc1::csstn(p++) = d.sets[k];
                // Only the first seven argument sizes go into csdim, while csnind and csstn cover
                // all arguments, such as the nine of R9.
                if (k < 7) csdim(cs, static_cast<std::int64_t>(k + 1)) = set_sizes()[static_cast<std::size_t>(d.sets[k] - 1)];
            }
        }
    }

    // Values: reals i + 0.25 and a fraction, integers 1000 + i, strings named by position.
    static void build_storage() {
        storage& st = store();
        // Drops values, allocation flags and the allocation count left by the previous test.
        st = storage{};
        st.r.resize(num_cs);
        st.i.resize(num_cs);
        st.c.resize(num_cs);
        st.allocated.assign(num_cs, true);
        for (std::int32_t cs = 1; cs <= num_cs; ++cs) {
            const auto u = static_cast<std::size_t>(cs - 1);
            const coef_def& d = coef_defs()[u];
            const std::int64_t n = coef_size(cs);
            kdkxcom1::csisallocated(cs) = true;
            if (d.type == 'r') {
                st.r[u].resize(static_cast<std::size_t>(n));
                // The coefficient number shows in the fraction: element k = 5 of R3 is about
                // 5.251, so a value from the wrong coefficient or position stands out.
                for (std::int64_t k = 0; k < n; ++k) st.r[u][static_cast<std::size_t>(k)] = static_cast<float>(k) + 0.25f + 0.001f * cs;
            } else if (d.type == 'i') {
                st.i[u].resize(static_cast<std::size_t>(n));
                // I2 starts at 2000, I3 at 3000 and I8 at 4000. I8, the longest, has 768 elements
                // and ends at 4767, so the ranges do not overlap.
                for (std::int64_t k = 0; k < n; ++k) st.i[u][static_cast<std::size_t>(k)] = static_cast<std::int32_t>(1000 * cs + k);
            } else {
                st.c[u].assign(static_cast<std::size_t>(n * d.chlen), ' ');
                // Only the first character of each element is set and the rest stay blank: STR has
                // 'A', 'B' and 'C' at offsets 0, 8 and 16.
                for (std::int64_t k = 0; k < n; ++k) st.c[u][static_cast<std::size_t>(k * d.chlen)] = static_cast<char>('A' + k);
            }
        }
    }
};

}  // namespace ds_test
