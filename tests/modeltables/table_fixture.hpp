// Fixture of the model-table tests: empty tables, default settings, no injected failures.
#pragma once

#include <gtest/gtest.h>

#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/kxincf.hpp"
#include "runtime/block_resets.hpp"
#include "runtime/vtrcon.hpp"
#include "runtime/vtbas1_variables.hpp"

// Clears the shared table state, the default settings and the injected allocation failures both
// before and after each test, so that a test starts from the same state even when an earlier one
// broke off at a failed assertion.
class ModelTables : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        block_resets::reset_all();
        vtrun::apply_defaults(1);
        vt_alloc_seam::fail_allocation(0);
        vt_alloc_seam::limit_allocation_size(0);
    }
    std::string e = "E-caller text";
};
