// Fixture of the sizes-and-memory tests: empty tables and stores, default settings, and a small
// model built row by row.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "files/kxdebg.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "memory/sim_stores.hpp"
#include "memory/string_stores.hpp"
#include "tests/modeltables/table_fixture.hpp"

// Gives each test empty tables and three builders that fill them from short lists. SetUp and
// TearDown both clear, so a test neither inherits rows nor leaves any behind. Each builder
// allocates its table, numbers the rows from 1 in list order and finally stores the count.
// Coefficients and variables keep their argument sets in one joint list per kind, which each row
// reaches through a start position and a length. The argument numbers refer to rows made by sets
// and are not checked here.
class Memory : public ModelTables {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // ModelTables::clear resets every block.
    static void clear() { ModelTables::clear(); }

    // Sets with these sizes (names S1, S2, ...).
    void sets(std::initializer_list<std::int32_t> sizes) {
        kdkxcom1::allst("p", static_cast<std::int32_t>(sizes.size()), e);
        kdkxcom1::allss("p", 2, e);
        std::int32_t i = 0;
        for (std::int32_t s : sizes) {
            ++i;
            kdkxcom1::ssz(i) = s;
            kdkxcom1::stnam(i) = "S" + std::to_string(i);
        }
        kdkxcom1::numst = i;
    }

    struct item {
        char tp;                         // cstp of a coefficient, vcstat of a variable
        std::vector<std::int32_t> args;  // argument set numbers
        std::string name = "X";
        std::int32_t chlen = 0;
        char postsim = 'n';
    };
    // Coefficients over these argument sets, their lists end to end.
    void coefficients(std::initializer_list<item> items) {
        kdkxcom1::allcs(static_cast<std::int32_t>(items.size()), e);
        std::vector<std::int32_t> list;
        std::int32_t c = 0;
        for (const item& it : items) {
            ++c;
            kdkxcom1::cstp(c) = it.tp;
            kdkxcom1::csnam(c) = it.name;
            kdkxcom1::csnind(c) = static_cast<std::int32_t>(it.args.size());
            // The start is the position in the joint list, counted from 1, so it must be taken
            // before this row's arguments are appended. Rows with 2, 0 and 1 arguments start at 1,
            // 3 and 3; the empty one is recognised by its count of 0.
            kdkxcom1::csstnp(c) = static_cast<std::int32_t>(list.size()) + 1;
            kdkxcom1::cschlen(c) = it.chlen;
            kdkxcom1::cspostsim(c) = it.postsim;
            kdkxcom1::cssmch(c) = 'y';
            kdkxcom1::csiufm(c) = 'n';
            list.insert(list.end(), it.args.begin(), it.args.end());
        }
        kdkxcom1::numcs = c;
        // At least one element is requested, even when no coefficient has arguments.
        qrinc1::allcss(std::max<std::int32_t>(static_cast<std::int32_t>(list.size()), 1), e);
        for (std::size_t k = 0; k < list.size(); ++k) qrinc1::csstn(static_cast<std::int64_t>(k) + 1) = list[k];
    }
    // Works like coefficients, but tp goes into vcstat, and chlen and postsim are ignored.
    void variables(std::initializer_list<item> items) {
        kdkxcom1::allvc(static_cast<std::int32_t>(items.size()), e);
        std::vector<std::int32_t> list;
        std::int32_t v = 0;
        for (const item& it : items) {
            ++v;
            kdkxcom1::vcstat(v) = it.tp;
            kdkxcom1::vcnam(v) = it.name;
            kdkxcom1::vcnind(v) = static_cast<std::int32_t>(it.args.size());
            kdkxcom1::vcstnp(v) = static_cast<std::int32_t>(list.size()) + 1;
            list.insert(list.end(), it.args.begin(), it.args.end());
        }
        kdkxcom1::numvc = v;
        qrinc1::allvcs(std::max<std::int32_t>(static_cast<std::int32_t>(list.size()), 1), e);
        for (std::size_t k = 0; k < list.size(); ++k) qrinc1::vcstn(static_cast<std::int64_t>(k) + 1) = list[k];
    }
};
