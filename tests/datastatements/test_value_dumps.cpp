// The last writing statement and known element labels.
#include <gtest/gtest.h>

#include "datastatements/model_fixture.hpp"
#include "datastatements/value_dumps.hpp"

namespace {

using namespace ds_fixture;
namespace k = kdkxcom1;

class ValueDumps : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }
};

// Statements: 1 rd, 2 wr, 3 wr, 4 wr (post-simulation), then the extra statements from numigo + 1.
// files: 1 old, 2 new; write files per case.
TEST_F(ValueDumps, LastWriteToANewFile) {
    struct row {
        std::vector<std::int32_t> files;  // file of each WRITE, -1 the terminal
        std::int32_t numigo;
        bool isfnlv;
        const char* shactp;
        std::int32_t shacno;
        bool noxssw;
    };
    const row rows[] = {
        {{-1, 1, 2, -1}, 5, false, "1", 0, true},     // terminal and old file only; post-sim ignored
        {{-1, 1, 2, -1}, 5, true, "eu", 7, true},
        {{2, 1, 1, 2}, 5, false, "wr", 5, true},      // in the model only
        {{2, 1, 1, 2}, 5, true, "eu", 7, true},
        {{2, 1, 1, 2}, 2, false, "wr", 5, false},     // statement 5 is an extra write to a new file
    };
    for (const row& r : rows) {
        statements({{"rd", {}}, {"wr", {}}, {"wr", {}}, {"wr", {}, 0, 'y'}, {"wr", {}}, {"rd", {}}});
        k::numfl = 2;
        k::fltyp.set_rows(2);
        k::fltyp(1) = "old";
        k::fltyp(2) = "new";
        k::wrfln.set_rows(4);
        for (std::int32_t i = 1; i <= 4; ++i) k::wrfln(i) = r.files[static_cast<std::size_t>(i - 1)];
        std::string shactp, errmes;
        std::int32_t shacno = -7;
        bool noxssw = false;
        kxlssw(r.numigo, true, r.isfnlv, shactp, shacno, noxssw, errmes);
        EXPECT_EQ(shactp, r.shactp);
        EXPECT_EQ(shacno, r.shacno);
        EXPECT_EQ(noxssw, r.noxssw);
    }
}

TEST_F(ValueDumps, KnownElementLabels) {
    sets({{"A", {}}, {"B", {}}, {"C", {}}, {"D", {}}});
    k::stelst(1) = 'E';
    k::stelst(2) = ' ';
    k::stelst(3) = 'u';
    std::string errmes;
    kxmels(errmes);
    EXPECT_EQ(std::string({k::stelst(1), k::stelst(2), k::stelst(3), k::stelst(4)}), "kkuk");
}

}  // namespace
