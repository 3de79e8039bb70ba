// Model tables for the SET and SUBSET parsers: a few sets of each kind with their names on an
// element record file, a few coefficients and variables, and the Information file.
#pragma once

#include <string>
#include <vector>

#include "extra_fixture.hpp"
#include "extrastatements/extra_driver.hpp"
#include "extrastatements/set_parser.hpp"
#include "extrastatements/statement_context.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/program_callbacks.hpp"
#include "modeltables/set_expressions.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "tokens/token_records.hpp"

// Extends the base fixture with a small model that the SET parser and the whole statement walk can
// run against. SetUp opens the element file first, then add_set appends each set's elements to it
// as records, while add_coefficient fills the coefficient rows and their argument lists. The
// record counter qrinc1::tpstel and the list argsets carry state from one add call to the next, so
// the order of calls fixes every start position. Tests then go through run_set for one statement,
// or through run_driver followed by extra_records for a whole store. The base SetUp has to come
// first because it creates the scratch directory the files are opened in.
class SetFixture : public ExtraTest {
protected:
    static constexpr std::int32_t rows = 60;

    void SetUp() override {
        ExtraTest::SetUp();
        namespace t = kdkxcom1;
        std::string e;
        program_callbacks::callbacks cb;
        // The callbacks read the tables when called, so they see sets added later. A number of
        // zero or below answers 'n' without indexing a row.
        cb.kdsstp = [](std::int32_t stno, char& c, std::string&) { c = stno > 0 ? kdkxcom1::stpostsim(stno) : 'n'; };
        cb.kdsssp = [](std::int32_t ssno, char& c, std::string&) { c = ssno > 0 ? kdkxcom1::sspostsim(ssno) : 'n'; };
        cb.kdscsp = [](std::int32_t csno, char& c, std::string&) { c = csno > 0 ? kdkxcom1::cspostsim(csno) : 'n'; };
        program_callbacks::register_callbacks(cb);
        kdkxcom1::reset();
        // The base SetUp already sized these tables for 10 rows; after the reset they are sized
        // again, for 60.
        tables(rows);
        t::allcs(10, e);
        t::allvc(5, e);
        t::allrig(20, e);
        kxbas1::reset_set_expressions();
        kxbas1::kxantermnsing(rows, e);
        kxbas1::kxasetexparray(1, e);
        kxbas1::kxasetsingletonarray(1, e);
        // Counts the element records written so far. Starting from 0 puts the first element of a
        // in record 1.
        qrinc1::tpstel = 0;
        qrinc1::dopre = false;
        qrinc5::numin = 0;
        // the element file
        open_direct(kdunits::eltun, "els.el2", 52);
        open_information_file();
        // sets
        a = add_set("a", 'f', {"a1", "a2", "a3"});
        b = add_set("b", 'f', {"b1", "b2", "b3", "b4"});
        ab = add_set("AB", 'f', {"a1", "a2", "a3", "b1"});
        u = add_set("u", 'u', {});
        rt = add_set("rt", 'r', {});
        tn = add_set("tn", 'i', {}, 'i');
        // Set after add_set, which fills this field with blanks.
        t::stistm(tn) = "t";
        t::stiscn(tn) = t::stiecn(tn) = 0;
        t::stisin(tn) = 0;
        t::stiein(tn) = 10;
        tf = add_set("tf", 'f', {"y1", "y2", "y3"}, 'i');
        ui = add_set("ui", 'u', {}, 'i');
        // coefficients: integer parameter NREG, real CR over a, integer CI over a, NVAL (no values),
        // SVAL (some), DISK (not in memory); variable v over a
        nreg = add_coefficient("NREG", 'i', {}, 'a');
        cr = add_coefficient("CR", 'r', {a}, 'a');
        add_coefficient("CI", 'i', {a}, 'a');
        nval = add_coefficient("NVAL", 'i', {}, 'n');
        sval = add_coefficient("SVAL", 'i', {}, 's');
        disk = add_coefficient("DISK", 'i', {}, 'a');
        // Has to follow add_coefficient, which stores false here.
        t::csow(disk) = true;
        t::numvc = 1;
        t::vcnam(1) = "v";
        t::vcnind(1) = 1;
        t::vcstnp(1) = 1;
        t::vcstat(1) = 'c';
        // One entry holding set a. With vcstnp(1) = 1 and vcnind(1) = 1, the single argument of v
        // is found at vcstn(1).
        qrinc1::vcstn.assign(1, a);
    }

    // A new direct-access file of records of recl bytes on a new unit.
    void open_direct(std::int32_t& unit, const std::string& file, std::int32_t recl) {
        // The unit number goes back through the reference because ASSERT_EQ needs a function that
        // returns void.
        std::string e, msg;
        vtunit("new", unit, e);
        vtio::OpenOptions o;
        o.status = "replace";
        o.access = vtio::Access::direct;
        o.form = vtio::Form::unformatted;
        o.recl = recl;
        ASSERT_EQ(vtio::open_unit(unit, (dir / file).string(), o, msg), 0) << msg;
    }

    std::int32_t add_set(const std::string& name, char stelst, const std::vector<std::string>& elements,
                         char sttp = 'n') {
        namespace t = kdkxcom1;
        std::string e;
        const std::int32_t s = ++t::numst;
        t::stnam(s) = vt::pad(name, 12);
        t::stelst(s) = stelst;
        t::sttp(s) = sttp;
        // Only 'f' keeps its own size status; 'u', 'r' and 'i' all become 'u'.
        t::stszst(s) = stelst == 'f' ? 'f' : 'u';
        t::stszub(s) = static_cast<std::int32_t>(elements.size());
        t::stpostsim(s) = 'n';
        // Taken before the records are written, so it names the set's first one. a fills records 1
        // to 3, so b starts at 4 and AB at 8; u writes none, so rt starts at 12 just as u does.
        t::stadd(s) = qrinc1::tpstel + 1;
        t::stistm(s) = "      ";
        // The short name takes 12 bytes and the long name 40, which together make the 52-byte
        // record length of the element file. Both hold the same text.
        for (const std::string& el : elements) kdptrc(kdunits::eltun, ++qrinc1::tpstel, vt::pad(el, 12) + vt::pad(el, 40), e);
        return s;
    }

    std::int32_t add_coefficient(const std::string& name, char cstp, const std::vector<std::int32_t>& args, char csas) {
        namespace t = kdkxcom1;
        const std::int32_t c = ++t::numcs;
        t::csnam(c) = name;
        t::cstp(c) = cstp;
        t::csnind(c) = static_cast<std::int32_t>(args.size());
        t::csdif(c) = 0;
        t::csas(c) = csas;
        t::csow(c) = false;
        t::cspostsim(c) = 'n';
        // Start of this coefficient's arguments in the shared list, counted from 1. NREG has no
        // arguments, so CR also starts at 1; CR adds one, so CI starts at 2.
        t::csstnp(c) = static_cast<std::int32_t>(argsets.size()) + 1;
        argsets.insert(argsets.end(), args.begin(), args.end());
        // Rebuilt in full from argsets on each call, with at least one entry even while no
        // coefficient has arguments.
        qrinc1::csstn.assign(std::max<std::int64_t>(static_cast<std::int64_t>(argsets.size()), 1), 0);
        for (std::size_t k = 0; k < argsets.size(); ++k) qrinc1::csstn(static_cast<std::int64_t>(k) + 1) = argsets[k];
        return c;
    }

    // Runs the SET parser over "xset <text>".
    set_results run_set(const std::string& text, bool* eof_out = nullptr) {
        store({"xset " + text});
        // Needs the stored statement, since it looks up where statement 1 begins; the context
        // below reads its end from the same store.
        place_reader(1);
        const statement_context ctx{vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1), true};
        set_results res;
        bool eof = false;
        vt::array1<std::string> setelt(1);
        std::string e;
        kdsst(eof, false, 1, "MMEL1", qrinc1::tpstel, setelt, res, ctx, true, e);
        if (eof_out != nullptr) *eof_out = eof;
        return res;
    }

    // The short names of set s as its records hold them.
    static std::vector<std::string> names_of(std::int32_t s) {
        std::vector<std::string> names;
        std::string e;
        for (std::int32_t k = 0; k < kdkxcom1::stszub(s); ++k) {
            std::string rec(52, ' ');
            // The records of a set are consecutive, so b is read from records 4 to 7. A set
            // without elements gives an empty list.
            kdgtrc(kdunits::eltun, kdkxcom1::stadd(s) + k, rec, e);
            names.push_back(std::string(vt::trim_right(rec.substr(0, 12))));
        }
        return names;
    }
    static std::string record(std::int32_t recno) {
        std::string rec(52, ' ');
        std::string e;
        kdgtrc(kdunits::eltun, recno, rec, e);
        return rec;
    }

    // The whole walk over the store, as the main program runs it, and the records it wrote.
    void run_driver() {
        std::string e, msg;
        // Closes the Information file that SetUp opened, before the walk starts.
        vtio::close_unit(kdunits::infun, false, msg);
        kxpeac(exsun, exsop, exsuse, true, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, vtcm::mmcmch, vtcm::cmch,
               true, kdunits::eltun, e);
    }
    std::vector<std::string> extra_records() {
        std::vector<std::string> r;
        std::string kind, msg;
        std::int32_t igno = 0;
        while (read_extra_record(exsun, kind, igno, msg) == 0) r.push_back(kind + std::to_string(igno));
        // Joins kind and number into one string, so kind "x" with number 3 becomes "x3". Reading
        // stops at the first nonzero status.
        return r;
    }
    std::int32_t exsun = 0;
    bool exsop = false, exsuse = false;

    // Argument sets of all coefficients in the order they were added; the source from which
    // qrinc1::csstn is refilled.
    std::vector<std::int32_t> argsets;
    std::int32_t a = 0, b = 0, ab = 0, u = 0, rt = 0, tn = 0, tf = 0, ui = 0;
    std::int32_t nreg = 0, cr = 0, nval = 0, sval = 0, disk = 0;
};
