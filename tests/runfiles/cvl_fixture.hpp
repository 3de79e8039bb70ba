// The small data-statement model with the columns that the coefficient-value files also read,
// a unit pool and a scratch directory.
#pragma once

#include <filesystem>
#include <string>

#include "datastatements/ds_fixture.hpp"
#include "files/unit_pool.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_text.hpp"
#include "support/scratch_dir.hpp"

namespace ds_test {

// Builds on Model, which has to be set up first: fill_other_columns sizes its columns by mmnst and
// mmncs and reads ssz, stnam and csnam from the tables Model leaves. Derived fixtures get an empty
// directory in dir and a unit pool that has been begun.
class CvlModel : public Model {
protected:
    void SetUp() override {
        Model::SetUp();
        std::string e;
        vtscmp(e);
        std::int32_t u = 0;
        vtunit("begin", u, e);
        dir = vt_test::scratch_dir("vtcvl_");
        // A directory left by an earlier run may hold files of the same names, so it is emptied
        // before use.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        fill_other_columns();
    }
    // The columns the writers read beyond those of the data-statement model.
    static void fill_other_columns() {
        using namespace kdkxcom1;
        stszub.set_rows(mmnst, 0);
        stist.set_rows(mmnst, 0);
        stistm.set_rows(mmnst);
        stlb.set_rows(mmnst);
        for (std::int32_t s = 1; s <= numst; ++s) {
            stszub(s) = ssz(s);
            stlb(s) = "label of " + stnam(s);
        }
        qrinc3::longstel.allocate(qrinc3::mmel);
        for (std::int32_t k = 1; k <= qrinc3::mmel; ++k)
            qrinc3::longstel.set(k, "long " + std::string(vt::trim_right(qrinc3::stel(k))));
        numrd = mmnrd = 1;
        rdtxor.set_rows(1, 'r');
        rdlnm.set_rows(1);
        rdlnm(1) = "read one";
        numig = mmnig = 2;
        igpostsim.set_rows(2, 'n');
        cslb.set_rows(mmncs);
        csmpdm.set_rows(mmncs, 0);
        csmpcd.set_rows(mmncs, 0);
        csow.set_rows(mmncs, false);
        cscalc.set_rows(mmncs, 'n');
        for (std::int32_t c = 1; c <= numcs; ++c) cslb(c) = "label " + csnam(c);
        // Just these four start as calculated; a test that wants another one written, such as R9,
        // sets its cscalc to 'y' itself.
        for (std::int32_t c : {R3, I2, I3, SCAL}) cscalc(c) = 'y';
    }
};

}  // namespace ds_test
