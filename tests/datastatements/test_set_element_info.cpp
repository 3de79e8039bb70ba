// Set and element information of written headers: statuses, strings argument by argument, the
// longest name, fixed elements and the refusals.
#include <gtest/gtest.h>

#include "datastatements/set_element_info.hpp"
#include "ds_fixture.hpp"
#include "modeltables/table_alloc.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

using namespace ds_test;

struct SetElementInfo : Model {
    vtbas2::tphasetandeltinfo h;
    std::string statuses() const { return std::string(h.argstatus.begin(), h.argstatus.end()); }
    std::string stel() const { return h.stel ? std::string(h.stel->begin(), h.stel->end()) : std::string("<none>"); }
};

TEST_F(SetElementInfo, WholeCoefficient) {
    kxhasecv("cs", R3, false, {}, {}, h, err);
    EXPECT_TRUE(h.coeffdimknown && h.setinfoknown);
    EXPECT_EQ(h.coeffdim, 3);
    EXPECT_EQ(h.csname, "R3");
    EXPECT_EQ(h.setnames[0], "S");
    EXPECT_EQ(h.setnames[1], "SECTOR");
    EXPECT_EQ(h.setnames[3], "");
    EXPECT_EQ(statuses(), "kkkuuuuuuuuuuuu");
    EXPECT_EQ(h.argelad[0], 1);
    EXPECT_EQ(h.argelad[1], 5);
    EXPECT_EQ(h.argelad[2], 8);
    EXPECT_EQ(h.numsetargwitheltshere, 3);
    EXPECT_EQ(h.numargwhichareelements, 0);
    EXPECT_EQ(h.numstringsinstel, 12);
    EXPECT_EQ(h.lenstringsinstel, 6);
    EXPECT_EQ(h.totalsizestel, 72);
    EXPECT_EQ(stel(), "a     bbbbbbc     dd    x1    y     zzzzzzt1    t2    t3    t4    t5    ");
    EXPECT_EQ(h.coeffplusargsasstring, "R3(S,SECTOR,TIME)");
}

TEST_F(SetElementInfo, ArgumentInformationAndEdgeCases) {
    // Over MID, fixed at element 3 of SECTOR, over the intertemporal FWD.
    const std::int32_t sets[] = {MID, SECTOR, FWD};
    const std::int32_t elts[] = {0, 3, 0};
    kxhasecv("cs", R3, true, sets, elts, h, err);
    EXPECT_EQ(statuses().substr(0, 3), "kek");
    EXPECT_EQ(h.argelno[1], 3);
    EXPECT_EQ(h.argeltnames[0], "zzzzzz");
    EXPECT_EQ(h.argelad[0], 1);
    EXPECT_EQ(h.argelad[1], 4);
    EXPECT_EQ(h.argelad[2], 5);
    EXPECT_EQ(h.numargwhichareelements, 1);
    EXPECT_EQ(h.numsetargwitheltshere, 2);
    EXPECT_EQ(stel(), "bbbbbbc     dd    zzzzzzt3    t4    t5    ");

    // A scalar: nothing known about arguments, a one-character list.
    kxhasecv("cs", SCAL, false, {}, {}, h, err);
    EXPECT_EQ(h.coeffdim, 0);
    EXPECT_EQ(statuses(), std::string(15, 'u'));
    EXPECT_EQ(h.numstringsinstel, 0);
    EXPECT_EQ(h.lenstringsinstel, 1);
    EXPECT_EQ(h.totalsizestel, 1);
    EXPECT_EQ(stel(), " ");

    // An argument over a set whose names are not held.
    kxhasecv("cs", RU, false, {}, {}, h, err);
    EXPECT_EQ(statuses().substr(0, 2), "uk");
    EXPECT_EQ(h.argelad[0], 0);
    EXPECT_EQ(h.argelad[1], 1);
    EXPECT_EQ(h.numstringsinstel, 4);

    // The same set twice: its names twice, each with its own start.
    kxhasecv("cs", I8, false, {}, {}, h, err);
    EXPECT_EQ(h.argelad[2], 8);
    EXPECT_EQ(h.argelad[3], 10);
    EXPECT_EQ(h.numstringsinstel, 4 + 3 + 6 * 2);
}

TEST_F(SetElementInfo, Refusals) {
    VT_EXPECT_STOP(kxhasecv("cs", 99, false, {}, {}, h, err), 4, "E - csno out of range");
    VT_EXPECT_STOP(kxhasecv("vc", 1, false, {}, {}, h, err), 4, "E - vcno out of range");
    VT_EXPECT_STOP(kxhasecv("xx", 1, false, {}, {}, h, err), 4, "E-bad csvctp \\(cs/vc\\): xx");
    VT_EXPECT_STOP(
        {
            using namespace kdkxcom1;
            numvc = 1;
            vcnam.set_rows(2);
            vcnind.set_rows(2);
            vcstnp.set_rows(2);
            vcstat.set_rows(2, 's');
            vcnam(1) = "p";
            kxhasecv("vc", 1, false, {}, {}, h, err);
        },
        4, " Variable p number 1 has been subbed out or omitted\n +so cannot write its values..*E-Variable not in condensed model");
    VT_EXPECT_STOP(
        {
            vt_alloc_seam::fail_allocation(1);
            kxhasecv("cs", R3, false, {}, {}, h, err);
        },
        1, "Unable to allocate sufficient memory.*IOSTAT value is 5014.*KXHASECV");
}

}  // namespace
