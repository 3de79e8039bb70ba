// Fixture of the statement-by-statement coefficient memory tests: a small instruction-group
// table built from a list of statements, and allocate/free callbacks that record every call.
#pragma once

#include <string>
#include <vector>

#include "cmdfile/kxrcw2.hpp"
#include "memory/coefficient_memory.hpp"
#include "memory/kxrun1.hpp"
#include "memory/scratch_coefficients.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runfiles/kxun1.hpp"
#include "tests/memory/memory_fixture.hpp"

class CoefMemory : public Memory {
public:
    // One statement: kind ("fm", "rd", "wr", "ds", "st", "ss", "lp"), its coefficient list, its
    // do flag, its post-simulation flag, and for a WRITE the format letter of its file ('h'
    // header-array, 't' text), for a LOOP record 'b' or 'e' (any other letter is kept as given).
    struct stmt {
        std::string kind;
        std::vector<std::int32_t> cs;
        char doig = 'y';
        char postsim = 'n';
        char letter = ' ';
    };
    struct coef {
        std::int64_t values = 10;  // number of values once allocated
        bool mapping = false;
        char postsim = 'n';
        std::string name = "";
    };

protected:
    void SetUp() override {
        Memory::SetUp();
        clear_memory();
        program_callbacks::callbacks cb;
        cb.kxal1c = [this](std::int32_t cs) {
            calls.push_back("a" + std::to_string(cs));
            if (kdkxcom1::csisallocated(cs)) return;
            kdkxcom1::csisallocated(cs) = true;
            kdkxcom1::cssize(cs) = values.at(static_cast<std::size_t>(cs));
        };
        cb.kxda1c = [this](std::int32_t cs) {
            calls.push_back("d" + std::to_string(cs));
            kdkxcom1::csisallocated(cs) = false;
        };
        program_callbacks::register_callbacks(cb);
    }
    void TearDown() override {
        clear_memory();
        Memory::TearDown();
    }
    static void clear_memory() {
        coefficient_memory::reset();
        scratch_coefficients::reset();
        program_callbacks::reset();
        kxrun1::reset();
        kxrcw2::reset();
        kxslc1::reset();
    }

    // Builds the tables: coefficients 1..n (named C1, C2, ... unless named), statements 1..m.
    void model(const std::vector<coef>& cs, const std::vector<stmt>& sts) {
        using namespace kdkxcom1;
        const auto n = static_cast<std::int32_t>(cs.size());
        numcs = n;
        for (auto* c : {&csnam, &cslb}) c->set_rows(n);
        for (auto* c : {&cstp, &cspostsim}) c->set_rows(n, 'r');
        for (auto* c : {&csmpdm, &csmpcd, &csvrp}) c->set_rows(n, 0);
        csisallocated.set_rows(n, false);
        cssize.set_rows(n, 0);
        values.assign(static_cast<std::size_t>(n) + 1, 0);
        for (std::int32_t i = 1; i <= n; ++i) {
            const coef& c = cs[static_cast<std::size_t>(i) - 1];
            csnam(i) = c.name.empty() ? "C" + std::to_string(i) : c.name;
            cslb(i) = "Label of " + csnam(i);
            cspostsim(i) = c.postsim;
            if (c.mapping) csmpdm(i) = csmpcd(i) = 1;
            values[static_cast<std::size_t>(i)] = c.values;
        }
        const auto m = static_cast<std::int32_t>(sts.size());
        numig = m;
        for (auto* c : {&ncsrig, &igtbn}) c->set_rows(m, 0);
        igtp.set_rows(m);
        for (auto* c : {&doig, &igpostsim}) c->set_rows(m, 'y');
        igdone.set_rows(m, false);
        std::vector<std::int32_t> list;
        std::int32_t writes = 0, loops = 0;
        wrfln.set_rows(m, 0);
        flfm.set_rows(m, ' ');
        for (std::int32_t g = 1; g <= m; ++g) {
            const stmt& s = sts[static_cast<std::size_t>(g) - 1];
            igtp(g) = s.kind;
            doig(g) = s.doig;
            igpostsim(g) = s.postsim;
            ncsrig(g) = static_cast<std::int32_t>(s.cs.size());
            list.insert(list.end(), s.cs.begin(), s.cs.end());
            if (s.kind == "wr") {
                igtbn(g) = ++writes;
                wrfln(writes) = writes;
                flfm(writes) = s.letter;
            } else if (s.kind == "lp") {
                igtbn(g) = ++loops;
                loopigarray[static_cast<std::size_t>(loops) - 1].beginendtype = s.letter;
                loopigarray[static_cast<std::size_t>(loops) - 1].igno = g;
            }
        }
        numwr = numfl = writes;
        numloopig = loops;
        tcsrig = static_cast<std::int32_t>(list.size());
        csrig.set_rows(std::max<std::int32_t>(tcsrig, 1), 0);
        for (std::size_t k = 0; k < list.size(); ++k) csrig(static_cast<std::int64_t>(k) + 1) = list[k];
        coefficient_memory::forget_tables();
    }

    // Allocates every coefficient through the callback and forgets those calls.
    void allocate_all() {
        for (std::int32_t cs = 1; cs <= kdkxcom1::numcs; ++cs) kxal1c(cs);
        calls.clear();
    }

    std::vector<std::int64_t> values;
    std::vector<std::string> calls;
};
