// Fixture of the model-table tests: empty tables, default settings, no injected failures.
#pragma once

#include <gtest/gtest.h>

#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/kxincf.hpp"
#include "runtime/vtrcon.hpp"
#include "runtime/vtbas1_variables.hpp"

class ModelTables : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        vtrun::apply_defaults(1);
        vt_alloc_seam::fail_allocation(0);
        vt_alloc_seam::limit_allocation_size(0);
        kdkxcom1::reset();
        kxbas1::reset();
        kxincf::reset();
        qrinc1::reset();
        vtbas1_variables::cmdfil.clear();
    }
    std::string e = "E-caller text";
};
