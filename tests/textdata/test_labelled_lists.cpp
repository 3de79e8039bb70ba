// Labelled value lists of coefficients: the how-much-data line, one value a line with its
// elements as a comment, arguments over subsets and fixed elements, every kind of value.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "datastatements/comment_blocks.hpp"
#include "files/unit_pool.hpp"
#include "memory/string_stores.hpp"
#include "platform/record_io.hpp"
#include "tests/datastatements/ds_fixture.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

using namespace ds_test;

// Double storage of the real coefficients, for runs that hold reals in double precision.
std::vector<std::vector<double>>& doubles() {
    // One vector per coefficient, indexed by the coefficient number less one. A test must size the
    // outer vector and fill the entry of a real coefficient before double_kxctp is called for it.
    static std::vector<std::vector<double>> d;
    return d;
}

// Stands in for test_kxctp when reals are held in double precision. It lets test_kxctp set its
// pointers first, then points the double view for the coefficient's number of dimensions at the
// values in doubles(). Coefficients of other types keep just what test_kxctp gave them.
void double_kxctp(std::int32_t cs, tpcsvcrpointers& r, tpcsvcdpointers& d, tpcsvcipointers& i, tpcscpointers& c,
                  std::string& errmes) {
    test_kxctp(cs, r, d, i, c, errmes);
    const auto u = static_cast<std::size_t>(cs - 1);
    if (coef_defs()[u].type != 'r') return;
    const std::vector<std::int64_t> e = view_extents(cs);
    point_view(d.pdvalues(static_cast<std::int32_t>(e.size())), doubles()[u].data(), e);
}

// Adds to Model a temporary directory, the unit pool and stored strings for STR. Tests call list,
// which writes one coefficient to a file and returns the file's text for an exact comparison.
struct LabelledList : Model {
    std::int32_t unit = 0;

    void SetUp() override {
        Model::SetUp();
        // mkdtemp writes the chosen name over the X's, so it needs the string's own writable
        // buffer.
        std::string t = (std::filesystem::temp_directory_path() / "vtlabelledXXXXXX").string();
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        dir = t;
        std::string e;
        std::int32_t u0 = 0;
        vtunit("begin", u0, e);
        // String values in their store: STR over SECTOR, 8 characters each.
        kdkxcom1::cschwkst.set_rows(kdkxcom1::mmncs);
        kdkxcom1::cschwkst(STR) = 1;
        qrinc4::reset();
        // Three strings of 8 characters need 24 in the store.
        qrinc4::allchcsmem("p", 24, e);
        // "south and" has nine characters, one more than the store keeps, so the list shows "south
        // an".
        const char* const words[] = {"north", "south and", "x"};
        // Only the first subscript moves, over the three sectors; the rest stay at 1.
        std::int32_t at[7] = {1, 1, 1, 1, 1, 1, 1};
        for (std::int32_t k = 1; k <= 3; ++k) {
            at[0] = k;
            const std::string w = words[k - 1];
            psimmod2::put1vchcs(STR, at, static_cast<std::int32_t>(w.size()), w.data(), 1,
                                static_cast<std::int32_t>(w.size()), e);
        }
    }
    void TearDown() override {
        qrinc4::reset();
        Model::TearDown();
    }

    // The list of cs with the argument choice, as the file holds it.
    std::string list(std::int32_t cs, const std::vector<std::int32_t>& wrarg, const std::vector<std::int32_t>& eltisin) {
        std::string e, msg;
        // The unit taken here is given back by the "end" call below, so list can be called again
        // and again in one test.
        vtunit("new", unit, e);
        vtio::OpenOptions o;
        o.status = "replace";
        const std::string name = (dir / "list.txt").string();
        // This must be EXPECT and not ASSERT, because ASSERT returns without a value and list
        // returns a string.
        EXPECT_EQ(vtio::open_unit(unit, name, o, msg), 0) << msg;
        // The arrays count from 1, so entry k of each vector goes to k + 1. Arguments that are not
        // given stay 0.
        vt::array1<std::int32_t> a(15, 0), s(15, 0);
        for (std::size_t k = 0; k < wrarg.size(); ++k) a(static_cast<std::int64_t>(k + 1)) = wrarg[k];
        for (std::size_t k = 0; k < eltisin.size(); ++k) s(static_cast<std::int64_t>(k + 1)) = eltisin[k];
        kxwctxa(cs, 15, a, s, unit, kdkxcom1::numss, e);
        // The unit is closed before the same file is opened by name for reading.
        vtio::close_unit(unit, false, msg);
        vtunit("end", unit, e);
        std::ifstream in(name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

}  // namespace

TEST_F(LabelledList, EveryKindOfValueAndArgument) {
    struct Case {
        const char* name;
        std::int32_t cs;
        std::vector<std::int32_t> wrarg, eltisin;
        std::string want;
    };
    // In wrarg a positive entry is the set or subset to run over, and a negative one fixes that
    // element of the set named at the same place in eltisin. A fixed argument counts as size 1 in
    // the heading. For R3, SMALL starts at "c", the third element of S, with sector 3 and time 2
    // fixed, so the first value has the whole part 2 + 4*2 + 12*1 = 22. In the last row, element 1
    // of MID is "bbbbbb", the second element of S, which gives 2000 + 1 + 4*1 = 2005.
    const Case cases[] = {
        {"integers over whole sets, the first argument fastest", I2, {S, SECTOR}, {},
         "\n 4  3  integer col_order coefficient I2 ;\n \n"
         "  2000      !    (\"a\",\"x1\")\n  2001      !    (\"bbbbbb\",\"x1\")\n"
         "  2002      !    (\"c\",\"x1\")\n  2003      !    (\"dd\",\"x1\")\n"
         "  2004      !    (\"a\",\"y\")\n  2005      !    (\"bbbbbb\",\"y\")\n"
         "  2006      !    (\"c\",\"y\")\n  2007      !    (\"dd\",\"y\")\n"
         "  2008      !    (\"a\",\"zzzzzz\")\n  2009      !    (\"bbbbbb\",\"zzzzzz\")\n"
         "  2010      !    (\"c\",\"zzzzzz\")\n  2011      !    (\"dd\",\"zzzzzz\")\n"},
        {"a subset two steps down and two fixed elements", R3, {SMALL, -3, -2}, {0, SECTOR, TIME},
         "\n 2  1  1  real col_order coefficient R3 ;\n \n"
         "    22.250999    !    (\"c\",\"zzzzzz\",\"t2\")\n"
         "    23.250999    !    (\"dd\",\"zzzzzz\",\"t2\")\n"},
        {"strings keep their length", STR, {SECTOR}, {},
         "\n 3  strings length 8 col_order coefficient STR ;\n \n"
         " \"north   \" !  (\"x1\")\n \"south an\" !  (\"y\")\n \"x       \" !  (\"zzzzzz\")\n"},
        {"a scalar", SCAL, {}, {}, "\n real col_order coefficient SCAL ;\n \n   0.25500000    !\n"},
        {"an element of a subset fixed in its own set", I2, {-1, -2}, {MID, SECTOR},
         "\n 1  1  integer col_order coefficient I2 ;\n \n  2005      !    (\"bbbbbb\",\"y\")\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(list(c.cs, c.wrarg, c.eltisin), c.want) << c.name;
}

TEST_F(LabelledList, NoValueLosesAColumnToTheComment) {
    // An integer of eleven characters pushes the "!" one column on instead of covering a digit.
    store().i[I2 - 1][0] = -1000000000;
    EXPECT_EQ(list(I2, {-1, -1}, {S, SECTOR}),
              "\n 1  1  integer col_order coefficient I2 ;\n \n  -1000000000!    (\"a\",\"x1\")\n");
    // Doubles: eleven digits; an exponent of three digits widens the field by one column.
    kxbas1::usedoublec = true;
    doubles().assign(num_cs, {});
    doubles()[R3 - 1].assign(static_cast<std::size_t>(coef_size(R3)), 0.1);
    // Offset 1 is the second element of the first argument, so this value appears on the "bbbbbb"
    // line.
    doubles()[R3 - 1][1] = -2.5e-300;
    // Starts from the callbacks already registered and replaces only kxctp, so the others go on
    // working.
    program_callbacks::callbacks cb = program_callbacks::registered();
    cb.kxctp = double_kxctp;
    program_callbacks::register_callbacks(cb);
    EXPECT_EQ(list(R3, {S, -1, -1}, {0, SECTOR, TIME}),
              "\n 4  1  1  real col_order coefficient R3 ;\n \n"
              "     0.10000000000    !    (\"a\",\"x1\",\"t1\")\n"
              "    -2.50000000000E-300!    (\"bbbbbb\",\"x1\",\"t1\")\n"
              "     0.10000000000    !    (\"c\",\"x1\",\"t1\")\n"
              "     0.10000000000    !    (\"dd\",\"x1\",\"t1\")\n");
}

TEST_F(LabelledList, EmptySetGivesTheLineAlone) {
    // With no elements in U there is no value to write, but the heading still gives both sizes, 0
    // and 4.
    kdkxcom1::ssz(U) = 0;
    EXPECT_EQ(list(RU, {U, S}, {}), "\n 0  4  real col_order coefficient RU ;\n \n");
}

TEST_F(LabelledList, RefusedCalls) {
    std::string e;
    // The arrays have 16 elements so that they match the count of 16 in the first call, which is
    // over the accepted 15.
    vt::array1<std::int32_t> a(16, 0), s(16, 0);
    VT_EXPECT_STOP(kxwctxa(I2, 16, a, s, 0, 0, e), 4, "E-DimArgArrays too large");
    // Element 9 is outside S, which has four elements, while the second argument is valid.
    a(1) = -9, a(2) = -1, s(1) = S, s(2) = SECTOR;
    VT_EXPECT_STOP(kxwctxa(I2, 15, a, s, 0, 0, e), 4, "E-Fixed element outside its set");
    // SECTOR is given for the first argument of I2, which runs over S, so it is refused as not
    // being a subset.
    a(1) = SECTOR, a(2) = -1;
    VT_EXPECT_STOP(kxwctxa(I2, 15, a, s, 0, kdkxcom1::numss, e), 4, "E-Not a subset");
}
