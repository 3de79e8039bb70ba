// Hand-built model tables for the data-statement tests: statements with their coefficient
// entries, coefficients, writes, formulas and loop records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cmdfile/cplog.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runtime/vtrcon.hpp"

namespace ds_fixture {

// One row of the statement table, given as a test lists it. The constructor has defaults and isn't
// explicit, so a list of brace pairs such as {"rd", {3, 1}} converts straight to statements.
struct statement {
    std::string tp;                 // "rd", "wr", "fm", "lp", ...
    std::vector<std::int32_t> csrig;
    std::int32_t tbn = 0;           // row in its kind's table (0: numbered in order of kind)
    char post = 'n';
    statement(std::string t, std::vector<std::int32_t> c = {}, std::int32_t b = 0, char p = 'n')
        : tp(std::move(t)), csrig(std::move(c)), tbn(b), post(p) {}
};

// One row of the coefficient tables. The length of sets becomes the coefficient's argument count,
// so a scalar is written with an empty list.
struct coefficient {
    std::string name;
    bool mapping = false;           // read from a file ("pp" mapping type)
    char post = 'n';
    std::vector<std::int32_t> sets;  // argument sets
    std::int32_t vrp = 0;
    coefficient(std::string n, bool m = false, char p = 'n', std::vector<std::int32_t> s = {}, std::int32_t v = 0)
        : name(std::move(n)), mapping(m), post(p), sets(std::move(s)), vrp(v) {}
};

// Copied field by field by loops(). The record's loopvalue and echostatus have no place here
// because loops() gives them fixed starting values.
struct loop_record {
    std::int32_t igno = 0;
    char type = 'b';
    std::int32_t setnumber = 1;
    std::int32_t matching = 0;
    std::string name;
    std::int32_t level = 1;
    std::int32_t unit = 0;
};

struct set {
    std::string name;
    std::vector<std::string> elements;
};

// Call this before the builders below: it resets the same global tables they fill. Of kxbas1 only
// the four switches at the end are set, so its other members keep whatever an earlier test left.
inline void reset_all() {
    vtrun::reset();
    // Defaults go on after the reset, which would otherwise undo them.
    vtrun::apply_defaults(0);
    kdkxcom1::reset();
    qrinc1::csstn.reset();
    qrinc1::csmvc.reset();
    qrinc1::csvrst.reset();
    qrinc1::tpcsvr = 0;
    qrinc1::prelim = qrinc1::dopre = qrinc1::didpre = qrinc1::echo1 = false;
    qrinc3::stel.reset();
    qrinc3::longstel.reset();
    psimmod1::reset();
    cplog1::reset();
    cplog1a::reset();
    kxbas1::doasch = 'y';
    kxbas1::homotypetocheck = ' ';
    kxbas1::iskxprog = true;
    kxbas1::datamaniplowmem = false;
}

// Set numbers are positions in the list counted from 1, and other tables refer to sets by these
// numbers, so the order matters.
inline void sets(const std::vector<set>& ss) {
    namespace k = kdkxcom1;
    const auto n = static_cast<std::int32_t>(ss.size());
    k::numst = k::mmnst = n;
    k::stnam.set_rows(n);
    k::ssz.set_rows(n);
    k::stadd.set_rows(n);
    k::stelst.set_rows(n, 'k');
    std::int64_t total = 0;
    for (const set& s : ss) total += static_cast<std::int64_t>(s.elements.size());
    qrinc3::stel.reset();
    // At least one element is allocated, even when there are no sets or all are empty.
    qrinc3::stel.allocate(total > 0 ? total : 1);
    // Next free position in stel, counted from 1. Sets of 2 and 3 elements get stadd 1 and 3, and
    // at ends at 6. An empty set gets the start of the set after it, with ssz 0.
    std::int64_t at = 1;
    for (std::int32_t i = 1; i <= n; ++i) {
        const set& s = ss[static_cast<std::size_t>(i - 1)];
        k::stnam(i) = s.name;
        k::ssz(i) = static_cast<std::int32_t>(s.elements.size());
        k::stadd(i) = static_cast<std::int32_t>(at);
        for (const std::string& e : s.elements) qrinc3::stel.set(at++, e);
    }
}

// Fields that coefficient doesn't offer get the same fill in each row; a test that needs another
// value changes the row afterwards.
inline void coefficients(const std::vector<coefficient>& cs) {
    namespace k = kdkxcom1;
    const auto n = static_cast<std::int32_t>(cs.size());
    k::numcs = k::mmncs = n;
    k::csnam.set_rows(n);
    k::cscalc.set_rows(n, 'n');
    k::csmpdm.set_rows(n);
    k::csmpcd.set_rows(n);
    k::csmptp.set_rows(n, "  ");
    k::cspostsim.set_rows(n, 'n');
    k::csow.set_rows(n, false);
    k::csnud.set_rows(n, 'n');
    k::csnind.set_rows(n);
    k::csstnp.set_rows(n);
    k::cstp.set_rows(n, 'r');
    k::csvrp.set_rows(n);
    // Only the flag is set; no storage for values is made here.
    k::csisallocated.set_rows(n, true);
    k::csrangecheckedthisstep.set_rows(n, 'n');
    k::csiufm.set_rows(n, 'n');
    std::int32_t nstn = 0;
    for (const coefficient& c : cs) nstn += static_cast<std::int32_t>(c.sets.size());
    qrinc1::csstn.set_rows(nstn > 0 ? nstn : 1);
    // Next free row of csstn, where the argument sets of all coefficients lie end to end.
    // Coefficients with 2, 0 and 1 sets get csstnp 1, 3 and 3, so csnind has to be read along with
    // it.
    std::int32_t p = 1;
    for (std::int32_t i = 1; i <= n; ++i) {
        const coefficient& c = cs[static_cast<std::size_t>(i - 1)];
        k::csnam(i) = c.name;
        k::cspostsim(i) = c.post;
        k::csvrp(i) = c.vrp;
        if (c.mapping) {
            k::csmpdm(i) = k::csmpcd(i) = 1;
            k::csmptp(i) = "pp";
        }
        k::csnind(i) = static_cast<std::int32_t>(c.sets.size());
        k::csstnp(i) = p;
        for (std::int32_t s : c.sets) qrinc1::csstn(p++) = s;
    }
}

// Statements in order; writes, formulas and loops are numbered in order of their kind unless
// tbn says otherwise. Writes get value type 'c' and no table; formulas no RAS and no random.
inline void statements(const std::vector<statement>& ss) {
    namespace k = kdkxcom1;
    const auto n = static_cast<std::int32_t>(ss.size());
    k::numig = k::mmnig = n;
    k::igtp.set_rows(n);
    k::ncsrig.set_rows(n);
    k::igtbn.set_rows(n);
    k::igpostsim.set_rows(n);
    // No statement is chosen to run until a selection or the test itself changes doig.
    k::doig.set_rows(n, 'n');
    k::igdone.set_rows(n, false);
    std::int32_t total = 0;
    for (const statement& s : ss) total += static_cast<std::int32_t>(s.csrig.size());
    k::csrig.set_rows(total > 0 ? total : 1);
    // The true total, which may be 0, although csrig then still has one row.
    k::tcsrig = k::dcsrig = total;
    std::int32_t nwr = 0, nfm = 0, nlp = 0, nrd = 0, p = 1;
    for (std::int32_t i = 1; i <= n; ++i) {
        const statement& s = ss[static_cast<std::size_t>(i - 1)];
        k::igtp(i) = s.tp;
        k::ncsrig(i) = static_cast<std::int32_t>(s.csrig.size());
        k::igpostsim(i) = s.post;
        // Any kind other than "wr", "fm" and "lp" shares the last counter, so "rd", "ds", "rd" are
        // numbered 1, 2, 3. The counter is a reference, so the increment reaches the chosen total.
        std::int32_t& counter = s.tp == "wr" ? nwr : s.tp == "fm" ? nfm : s.tp == "lp" ? nlp : nrd;
        // Counted even when tbn is given: three READs with tbn 0, 7, 0 get rows 1, 7 and 3.
        ++counter;
        k::igtbn(i) = s.tbn != 0 ? s.tbn : counter;
        for (std::int32_t e : s.csrig) k::csrig(p++) = e;
    }
    // These tables have one row per statement of the kind, so an explicit tbn for a write or
    // formula must not exceed that count. The READ table isn't sized here; a test that needs it
    // fills it itself.
    k::numwr = k::mmnwr = nwr;
    k::wrvltp.set_rows(nwr, 'c');
    k::wrtabletype.set_rows(nwr, 'n');
    k::numcvwritetable.set_rows(nwr, 0);
    k::numfm = k::mmnfm = nfm;
    k::fmhasras.set_rows(nfm, 'n');
    k::fmhasrandom.set_rows(nfm, 'n');
}

// Unlike the other tables, loopigarray is filled from index 0. It isn't sized here, so the list
// must fit in it.
inline void loops(const std::vector<loop_record>& ls) {
    namespace k = kdkxcom1;
    k::numloopig = static_cast<std::int32_t>(ls.size());
    for (std::size_t i = 0; i < ls.size(); ++i) {
        k::tploopig& r = k::loopigarray[i];
        // Starts from a fresh record so that nothing from an earlier call survives in fields not
        // set below.
        r = k::tploopig{};
        r.igno = ls[i].igno;
        r.beginendtype = ls[i].type;
        r.setnumber = ls[i].setnumber;
        r.matchingigno = ls[i].matching;
        r.loopvalue = -1;
        r.loopname = ls[i].name;
        r.looplevel = ls[i].level;
        r.switch_axsun = ls[i].unit;
        r.echostatus = false;
    }
}

// doig of statements 1..numig as one string.
inline std::string doig() {
    std::string s;
    for (std::int32_t i = 1; i <= kdkxcom1::numig; ++i) s += kdkxcom1::doig(i);
    return s;
}
// The same for cscalc of coefficients 1..numcs, so a test can compare the whole column with one
// literal.
inline std::string cscalc() {
    std::string s;
    for (std::int32_t i = 1; i <= kdkxcom1::numcs; ++i) s += kdkxcom1::cscalc(i);
    return s;
}

}  // namespace ds_fixture
