// The value check of one set mapping: range, onto, once per run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks_fixture.hpp"
#include "sets/mapping_checks.hpp"
#include "sets/set_store.hpp"
#include "support/death_helpers.hpp"

namespace {

using sets_test::ChecksFixture;
using sets_test::literal;

class MappingValues : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        make_sets({{"DOM", {"d1", "d2", "d3", "d4"}}, {"COD", {"c1", "c2", "c3"}}, {"UCOD", {}, 3}, {"NONE", {}, 0}});
        make_coefficients({{"MAPO", {1}, 1, 2, "o "},
                           {"MAPU", {1}, 1, 3, "o "},
                           {"MAPQ", {1}, 1, 2, "? "},
                           {"MAPX", {1}, 1, 2, "x "},
                           {"MAPE", {4}, 4, 2, "o "},
                           {"MAPN", {1}, 1, 4, "? "}});
    }
};

TEST_F(MappingValues, SoundMappingsPassAndEachMappingIsExaminedOnce) {
    values()[1] = {1, 2, 3, 3};
    values()[3] = {3, 3, 3, 3};  // not onto, nothing required
    kxchmr(true, 1, e);
    kxchmr(true, 3, e);
    EXPECT_TRUE(mapping_methods::mapping_was_checked(1 - 1000));
    // Values spoilt later are not looked at again.
    values()[1] = {0, 9, 9, 9};
    kxchmr(true, 1, e);
    // dothis false records nothing.
    values()[2] = {0, 0, 0, 0};
    kxchmr(false, 2, e);
    EXPECT_FALSE(mapping_methods::mapping_was_checked(2 - 1000));
    EXPECT_EQ(cap.text(), "");
}

class MappingValuesDeathTest : public MappingValues {};

TEST_F(MappingValuesDeathTest, EveryValueOutOfRangeIsReported) {
    values()[3] = {0, 3, 4, 2};
    const std::string lines =
        " \n"
        "  %% The value 0 in position 1 of set mapping 'MAPQ'\n"
        "      is out of range.\n"
        "  (This value should be between 1 and 3.)\n"
        " \n"
        "  %% The value 4 in position 3 of set mapping 'MAPQ'\n"
        "      is out of range.\n"
        "  (This value should be between 1 and 3.)\n";
    VT_EXPECT_STOP(kxchmr(true, 3, e), 1, literal(lines) + ".*E-Set mapping goes out of range");
    // An empty codomain takes no value.
    values()[6] = {1, 1, 1, 1};
    VT_EXPECT_STOP(kxchmr(true, 6, e), 1, "between 1 and 0\\..*E-Set mapping goes out of range");
}

TEST_F(MappingValuesDeathTest, MissedCodomainElementsAreReportedByNameOrNumber) {
    values()[1] = {3, 1, 1, 3};
    values()[2] = {3, 1, 1, 3};
    VT_EXPECT_STOP(kxchmr(true, 1, e), 1,
                   literal(" \n"
                           "  %% Set mapping \"MAPO\" is not onto since nothing from\n"
                           "   set \"DOM\" maps onto element \"c2\" of set \"COD\".\n") +
                       ".*E-Mapping MAPO         is not onto");
    VT_EXPECT_STOP(kxchmr(true, 2, e), 1,
                   literal(" \n"
                           "  %% Set mapping \"MAPU\" is not onto since nothing from\n"
                           "   set \"DOM\" maps onto element number 2 of set \"UCOD\".\n") +
                       ".*E-Mapping MAPU         is not onto");
    // An empty domain reaches nothing.
    VT_EXPECT_STOP(kxchmr(true, 5, e), 1, "element \"c1\".*element \"c2\".*element \"c3\".*E-Mapping MAPE");
    // A mapping while a value is still out of range, or of an unknown kind.
    values()[4] = {1, 2, 3, 1};
    VT_EXPECT_STOP(kxchmr(true, 4, e), 4, "E-Unexpected ONTOCH: x");
    // Storage shorter than the domain is refused before it is read.
    values()[3] = {1, 2};
    VT_EXPECT_STOP(kxchmr(true, 3, e), 4, "E-Mapping values shorter than its domain");
}

}  // namespace
