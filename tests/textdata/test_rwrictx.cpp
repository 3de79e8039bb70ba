// The text data driver: written layouts against the documented examples, round trips of every
// kind and order, reads into blocks and through subset maps, and refusals.
#include <cstdlib>
#include <numeric>
#include <vector>

#include "support/death_helpers.hpp"
#include "textdata/rwrictx.hpp"
#include "textdata_fixture.hpp"

namespace {

using textdata::txarrays;

// Builds the fifteen-entry, 1-based vector the driver expects for sizes, starts and counts.
// Entries not given stay 1, so dims({2, 3}) stands for 2x3x1x...x1 and dims({}) is the start
// position (1, 1, ...) of an unshifted block.
vt::array1<std::int64_t> dims(std::initializer_list<std::int64_t> v) {
    vt::array1<std::int64_t> a(15, 1);
    std::int32_t i = 1;
    for (auto x : v) a(i++) = x;
    return a;
}

// Wraps the long argument list of rwrictxss in two helpers. write() makes a file from a whole
// array and returns its text for comparison. read() takes the next array from an open unit, so
// calling it twice on one unit walks through two arrays.
class Driver : public TextTest {
protected:
    struct options {
        std::string order = "row";
        std::string sep = " ";
        bool fixdim = false, neltx = true, usesei = false, wrhdln = false;
        std::int32_t mcprow = 0;
        std::string head = "ABCD", lname = "Example values";
    };
    // Writes the whole array of the given sizes; returns the file.
    std::string write(txarrays& a, std::initializer_list<std::int64_t> sizes, const options& o) {
        const std::int32_t u = create_text("w.txt");
        // The full size also serves as the count, and the start is all ones, so the block written
        // is the whole array.
        auto d = dims(sizes);
        auto count = d;
        const auto st = dims({});
        // The driver takes the order by reference because a read reports the order it found there.
        // The const options therefore need a modifiable copy, even for a write.
        std::string order = o.order, e;
        bool ok = false;
        rwrictxss('w', u, true, o.fixdim, static_cast<std::int32_t>(sizes.size()), d, st, a, count, order, o.sep,
                  false, o.mcprow, {}, o.neltx, o.usesei, "X", vt::array1<std::int32_t>(15, 0),
                  vt::array1<std::int64_t>(15, 0), sets, false, ok, o.wrhdln, o.head, o.lname, e);
        EXPECT_TRUE(ok);
        // The unit is closed first, so that the comparison sees the complete text.
        close(u);
        return read_back("w.txt");
    }
    // Reads the next array of the file into a; the sizes found come back in count.
    bool read(std::int32_t u, txarrays& a, vt::array1<std::int64_t>& d, vt::array1<std::int64_t>& st,
              vt::array1<std::int64_t>& count, bool knosz, std::int32_t csdim, std::string& order,
              const txsubsets& sub = {}) {
        std::string e;
        bool ok = false;
        // The separator passed is always a blank, whatever the file uses. d, st, count and order
        // are the caller's own objects, so whatever the driver learns from the file is visible in
        // the test afterwards.
        rwrictxss('r', u, knosz, false, csdim, d, st, a, count, order, " ", false, 0, sub, true, false, "X",
                  vt::array1<std::int32_t>(15, 0), vt::array1<std::int64_t>(15, 0), sets, false, ok, false, "", "",
                  e);
        return ok;
    }
    // Empty unless a test fills it in, and an empty one gives layouts without element names.
    // LabelledLayouts stores pointers to its own locals here, which works because googletest
    // builds a new fixture for each test.
    textdata::txsets sets;
};

// The result refers to the storage of v and does not hold a copy: the read tests look in their own
// vector for the values read. So v has to outlive the result and must not be resized meanwhile.
txarrays singles(std::vector<float>& v) {
    txarrays a;
    a.usesinglearray = true;
    a.singlearray = v;
    return a;
}

}  // namespace

TEST_F(Driver, WrittenLayoutOfTheExamples) {
    // Arrays are stored by column, the first index running fastest. As a 2x3 array these six
    // values are the rows 1 2 3 and 4 5 6, which is how the expected text shows them.
    std::vector<float> m{1, 4, 2, 5, 3, 6};
    txarrays a = singles(m);
    options o;
    o.wrhdln = true;
    EXPECT_EQ(write(a, {2, 3}, o),
              "\n ! (Entries are written one \"row\" at a time - maximum of 5 per line.)\n\n"
              " 2 3  real row_order header \"ABCD\" longname\n \"Example values\" ;\n \n"
              "! The (%1, %2) submatrix with %1=1-2, %2=1-3.  +++++++++++++++++++++++++++++++\n"
              "   1.0000000       2.0000000       3.0000000\n"
              "   4.0000000       5.0000000       6.0000000\n\n");
    std::vector<float> v{1, 2, 3, 4, 5};
    // With one dimension there is no row or column order to announce, so the comment on entries
    // per line, the order keyword and the submatrix caption are all absent from the expected text.
    txarrays b = singles(v);
    EXPECT_EQ(write(b, {5}, {}),
              "\n 5  real ;\n \n   1.0000000       2.0000000       3.0000000       4.0000000       5.0000000\n\n");
    // Strings lie end to end in fixed slots padded with blanks: three slots of 12 characters,
    // starting at offsets 0, 12 and 24. In the file each keeps its 12 columns, followed by two
    // blanks and the label comment.
    std::vector<char> s(36, ' ');
    std::copy_n("NORTH", 5, s.begin());
    std::copy_n("SOUTH", 5, s.begin() + 12);
    std::copy_n("EAST", 4, s.begin() + 24);
    txarrays c;
    c.usechararray = true;
    c.chararray = s;
    c.lenstringsinmemory = c.lenstringstoreadorwrite = 12;
    EXPECT_EQ(write(c, {3}, {}),
              "\n 3  strings length 12 ;\n! The entries in column 1 of this matrix\nNORTH         !  1\n"
              "SOUTH         !  2\nEAST          !  3\n");
}

TEST_F(Driver, HowMuchDataLinesOfTheWriteExamples) {
    std::vector<float> m(6, 1);
    std::vector<std::int32_t> n(7, 3);
    struct Case {
        bool integers;
        std::initializer_list<std::int64_t> sizes;
        bool wrhdln;
        const char* head;
        const char* lname;
        std::string start;  // the file begins with this
    };
    // Neither case is covered by the full layouts above: two dimensions with no header or long
    // name, and one dimension with both. The size lists stay valid because the array is
    // initialised in place, which extends the life of the lists behind them.
    const Case cases[] = {
        {false, {2, 3}, false, "", "",
         "\n ! (Entries are written one \"row\" at a time - maximum of 5 per line.)\n\n 2 3  real row_order;\n \n"},
        {true, {7}, true, "IVEC", "Counts", "\n 7  integer  header \"IVEC\" longname\n \"Counts\" ;\n \n"},
    };
    for (const Case& c : cases) {
        txarrays a;
        // The comma operator keeps the flag and its data in one statement, so both belong to the
        // same branch. Just one kind may be switched on, since the driver stops when it finds two.
        if (c.integers) a.useintarray = true, a.intarray = n;
        else a.usesinglearray = true, a.singlearray = m;
        options o;
        o.wrhdln = c.wrhdln;
        o.head = c.head;
        o.lname = c.lname;
        const std::string file = write(a, c.sizes, o);
        // Only the start is compared, so the layout of the value lines does not matter here.
        EXPECT_EQ(file.substr(0, c.start.size()), c.start) << file;
    }
}

TEST_F(Driver, RoundTripsOfEveryKindAndOrder) {
    // 2x3x4 values that text carries exactly only when written in full precision.
    std::vector<float> f(24);
    std::vector<double> d(24);
    std::vector<std::int32_t> n(24);
    std::vector<char> c(24 * 5, ' ');
    for (int k = 0; k < 24; ++k) {
        // Odd k gives large negative values and even k small positive ones: k=0 gives 1/3, k=1
        // gives 0.25 * -1e20 = -2.5e19. Fixed and exponent forms thus both have to survive the
        // trip.
        f[static_cast<std::size_t>(k)] = 1.0f / static_cast<float>(k + 3) * (k % 2 ? -1e20f : 1.0f);
        // At most eleven significant digits, which every written form keeps.
        d[static_cast<std::size_t>(k)] =
            std::strtod(("-1.2345678" + std::to_string(k) + "e" + std::to_string(k * 13 - 150)).c_str(), nullptr);
        // The factor is chosen to reach almost to the end of the 32-bit range without overflow:
        // k=0 gives -12 * 178956970 = -2147483640, and k=23 gives 1968526670.
        n[static_cast<std::size_t>(k)] = (k - 12) * 178956970;
        // The longest text is "s23", three characters, so it fits its slot of five and the
        // remaining blanks have to come back too.
        const std::string t = "s" + std::to_string(k);
        std::copy(t.begin(), t.end(), c.begin() + 5 * k);
    }
    // 0.1 has no exact binary form, so it compares equal afterwards only if enough digits are
    // written and the reader rounds to the nearest double.
    d[5] = 0.1;
    for (const char* order : {"row", "col", "sso"})
        for (int kind = 0; kind < 4; ++kind) {
            // Strings have no spreadsheet form; asking for one stops the program, as BadCallsStop
            // checks.
            if (kind == 3 && std::string(order) == "sso") continue;
            txarrays a;
            if (kind == 0) a.usesinglearray = true, a.singlearray = f;
            if (kind == 1) a.usedoublearray = true, a.doublearray = d;
            if (kind == 2) a.useintarray = true, a.intarray = n;
            if (kind == 3) a.usechararray = true, a.chararray = c, a.lenstringsinmemory = a.lenstringstoreadorwrite = 5;
            options o;
            o.order = order;
            // The file is written with commas, but read() passes a blank as separator, so the
            // reader has to cope with the commas of the file by itself.
            o.sep = ",";
            const std::string file = write(a, {2, 3, 4}, o);
            // The targets start with values that differ from the source, so an entry the reader
            // skipped shows up in the comparison.
            std::vector<float> f2(24, 9);
            std::vector<double> d2(24, 9);
            std::vector<std::int32_t> n2(24, 9);
            std::vector<char> c2(24 * 5, '.');
            txarrays b = a;
            // b was copied from a and still refers to the source vectors. All four views are moved
            // to the new vectors, or the read would overwrite its own source and the comparison
            // would prove nothing.
            b.singlearray = f2, b.doublearray = d2, b.intarray = n2, b.chararray = c2;
            auto dd = dims({2, 3, 4}), st = dims({}), count = dims({2, 3, 4});
            // Starts empty, so a match with order below shows that the order was taken from the
            // file and not from the call.
            std::string found;
            const std::int32_t u = open_unit_on("w.txt", "old");
            EXPECT_TRUE(read(u, b, dd, st, count, true, 3, found)) << order << kind << "\n" << file;
            close(u);
            EXPECT_EQ(found, order);
            if (kind == 0) { EXPECT_EQ(f2, f) << order << "\n" << file; }
            if (kind == 1) { EXPECT_EQ(d2, d) << order << "\n" << file; }
            if (kind == 2) { EXPECT_EQ(n2, n) << order << "\n" << file; }
            if (kind == 3) { EXPECT_EQ(c2, c) << order << "\n" << file; }
        }
}

// Strings as the writer writes them read back unchanged, a blank one (its columns blank, then
// its label comment) included, alone in the file or before another array; tabulators count as
// blanks; a list short of its strings never takes the next array's lines.
TEST_F(Driver, StringListsWithBlankValuesReadBack) {
    // Three slots of six characters. The second is left entirely blank, which is the case of
    // interest: its line holds only blanks and the label comment, yet it has to count as a string.
    std::vector<char> s(3 * 6, ' ');
    std::copy_n("ab", 2, s.begin());
    std::copy_n("c d", 3, s.begin() + 12);
    txarrays c;
    c.usechararray = true;
    c.chararray = s;
    c.lenstringsinmemory = c.lenstringstoreadorwrite = 6;
    const std::string strings = write(c, {3}, {});
    EXPECT_EQ(strings, "\n 3  strings length 6 ;\n! The entries in column 1 of this matrix\nab      !  1\n"
                       "        !  2\nc d     !  3\n");
    std::vector<std::int32_t> n{7, 8};
    txarrays i;
    i.useintarray = true;
    i.intarray = n;
    const std::string integers = write(i, {2}, {});
    for (const std::string& file : {strings, strings + integers}) {
        const std::int32_t u = open_text("r.txt", file);
        // Filled with dots, so that comparing with s also proves the reader wrote the padding
        // blanks.
        std::vector<char> back(3 * 6, '.');
        txarrays b = c;
        b.chararray = back;
        auto d = dims({3}), st = dims({}), count = dims({3});
        std::string order;
        EXPECT_TRUE(read(u, b, d, st, count, true, 1, order)) << file;
        EXPECT_EQ(back, s) << file;
        // True only for the file holding both arrays. The second read on the same unit succeeds
        // only if the string read stopped exactly after its third line and left the integer array
        // untouched.
        if (file.size() > strings.size()) {
            std::vector<std::int32_t> n2(2, 0);
            txarrays j = i;
            j.intarray = n2;
            auto d2 = dims({2}), count2 = dims({2});
            EXPECT_TRUE(read(u, j, d2, st, count2, true, 1, order));
            EXPECT_EQ(n2, n);
        }
        close(u);
    }

    // Each tabulator becomes one blank and is not expanded: "a", tab, "b" gives "a b" and two
    // blanks of padding. The leading tabulator of the second line stays as a blank, and the
    // comment after c is dropped, giving " c" and three blanks.
    const std::int32_t u = open_text("t.txt", "2 strings length 5 ;\na\tb\n\tc ! x\n");
    std::vector<char> back(10, '.');
    txarrays b = c;
    b.chararray = back;
    b.lenstringsinmemory = b.lenstringstoreadorwrite = 5;
    auto d = dims({2}), st = dims({}), count = dims({2});
    std::string order;
    EXPECT_TRUE(read(u, b, d, st, count, true, 1, order));
    EXPECT_EQ(std::string(back.begin(), back.end()), "a b   c   ");
    close(u);

    // The refusals below are expected to come back as false, so that the text of their messages
    // can be checked.
    recovery(true);
    struct Short {
        const char* text;
        const char* next;  // the line of the next array that is no string
    };
    // Each list announces three strings but has two. In the first text an empty line comes before
    // the next array; it must not pass for the missing string, unlike the blank string above,
    // which has its label comment. In the second text the next array follows at once.
    for (const Short& sh : {Short{"3 strings length 4 ;\nab\ncd\n\n 2  integer ;\n7 8\n", " 2  integer ;"},
                           Short{"3 strings length 4 ;\nab\ncd\n 2 3  real row_order header \"ABCD\" longname\n",
                                 " 2 3  real row_order header \"ABCD\" longname"}}) {
        const char* text = sh.text;
        // Drops the messages of the previous round, which would otherwise satisfy the searches
        // below.
        out.clear();
        const std::int32_t v = open_text("s.txt", text);
        std::vector<char> none(12, '.');
        txarrays e = c;
        e.chararray = none;
        e.lenstringsinmemory = e.lenstringstoreadorwrite = 4;
        auto d3 = dims({3}), count3 = dims({3});
        EXPECT_FALSE(read(v, e, d3, st, count3, true, 1, order)) << text;
        EXPECT_NE(out.text().find("  %% Expected one more string of this array, but found the start of the next "
                                  "array:\n   '" + std::string(sh.next) + "'\n"),
                  std::string::npos)
            << out.text();
        EXPECT_NE(out.text().find("\n  Error reading from file.\n"), std::string::npos) << out.text();
        close(v);
    }
}

TEST_F(Driver, ReadsIntoABlockAndLearnsTheSizes) {
    const std::int32_t u = open_text("r.txt", "! two arrays\n2 2 real ;\n1 2\n3 4\n 3 integer col_order ;\n7 8 9\n");
    std::vector<float> m(12, 0);
    txarrays a = singles(m);
    // The 2x2 block starts at row 2, column 3 of a 3x4 array. Element (i, j) lies at index (i-1) +
    // 3(j-1), so the block covers indices 7, 8, 10 and 11. The file gives no order and is read by
    // rows, which puts 1, 3, 2, 4 there.
    auto d = dims({3, 4}), st = dims({2, 3}), count = dims({2, 2});
    std::string order;
    ASSERT_TRUE(read(u, a, d, st, count, true, 2, order));
    EXPECT_EQ(m, (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 1, 3, 0, 2, 4}));
    std::vector<std::int32_t> v(5, 0);
    txarrays b;
    b.useintarray = true;
    b.intarray = v;
    // The count is only a placeholder here. With knosz false the driver takes the size from the
    // file, stores 3 in count(1), and leaves the last two of the five elements as they were.
    auto d1 = dims({5}), s1 = dims({}), c1 = dims({});
    ASSERT_TRUE(read(u, b, d1, s1, c1, false, 1, order));
    EXPECT_EQ(c1(1), 3);
    EXPECT_EQ(order, "col");
    EXPECT_EQ(v, (std::vector<std::int32_t>{7, 8, 9, 0, 0}));
    close(u);
}

TEST_F(Driver, ReadThroughASubsetMapFillsOnlyItsPositions) {
    // A 5x2 double coefficient; the file block is 2x2 over the subset {2, 4} of the first set.
    const std::int32_t u = open_text("r.txt", "2 2 real ;\n0.1 0.2\n0.3 0.4\n");
    std::vector<double> m(10, -1);
    txarrays a;
    a.usedoublearray = true;
    a.doublearray = m;
    // The 1 sends the first dimension through the map and the zeros leave the others alone. File
    // rows 1 and 2 therefore go to array rows 2 and 4, while the columns stay 1 and 2. With five
    // rows per column these are indices 1, 3, 6 and 8.
    const std::vector<std::int32_t> nssmap{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<std::int64_t> ssmpsk{0}, ssmp{2, 4}, ssios{0};
    txsubsets sub;
    sub.nssmap = nssmap;
    sub.mxmpsk = 1;
    sub.ssmpsk = ssmpsk;
    sub.dssmp = 2;
    sub.ssmp = ssmp;
    sub.mmnss = 1;
    sub.ssios = ssios;
    auto d = dims({5, 2}), st = dims({}), count = dims({2, 2});
    std::string order;
    ASSERT_TRUE(read(u, a, d, st, count, true, 2, order, sub));
    EXPECT_EQ(m, (std::vector<double>{-1, 0.1, -1, 0.3, -1, -1, 0.2, -1, 0.4, -1}));
    close(u);
}

TEST_F(Driver, ShortOrMismatchedFilesLeaveTheArrayAlone) {
    recovery(true);
    struct Case {
        const char* text;
        const char* said;
    };
    // The array asked for is 2x3. A 3x2 file is refused although it also has six values. The
    // spreadsheet cases show the stricter rules of that form: an empty field, a slash, a comment
    // after the values, too many values on a row, or a missing row each end the read.
    const Case cases[] = {
        {"", "There is no \"how much data\" information on the file."},
        {"3 2 real ;\n1 2\n3 4\n5 6\n", "Expecting data of size 2x3 but found"},
        {"2 3 real ;\n1 2 3\n4 5\n", "Error reading from file."},
        {"2 3 real ;\n1 2 3\n4 5 x\n", "Expecting one or more single precision real numbers."},
        {"2 3 real spreadsheet ;\n1 2 3\n4,,5 6\n", "There was an error reading data from a text file."},
        {"2 3 real spreadsheet ;\n1 2 3\n4 5 / 6\n", "There was an error reading data from a text file."},
        {"2 3 real spreadsheet ;\n1 2 3 ! c\n4 5 6\n", "There was an error reading data from a text file."},
        {"2 3 real spreadsheet ;\n1 2 3 4\n5 6\n", "There was an error reading data from a text file."},
        {"2 3 real spreadsheet ;\n1 2\n", "End of file reached unexpectedly"},
    };
    for (const auto& c : cases) {
        out.clear();
        const std::int32_t u = open_text("r.txt", c.text);
        // Rows 2 and 3 of a 3x3 array: not one run of it, so the values pass through the work
        // vector, and nothing reaches the array unless the whole read succeeded.
        std::vector<float> m(9, -1);
        txarrays a = singles(m);
        // The block covers indices 1, 2, 4, 5, 7 and 8 of the nine, with row 1 lying between its
        // pieces.
        auto d = dims({3, 3}), st = dims({2, 1}), count = dims({2, 3});
        std::string order;
        EXPECT_FALSE(read(u, a, d, st, count, true, 2, order)) << c.text;
        EXPECT_EQ(m, std::vector<float>(9, -1)) << c.text;
        EXPECT_NE(out.text().find(c.said), std::string::npos) << c.text << "\n" << out.text();
        close(u);
    }
}

TEST_F(Driver, BlockBeyondTheDeclaredSizeLeavesTheArrayAlone) {
    recovery(true);
    // The file's 3x3 block from row 2 of a 3x3 array would end at row 4.
    const std::int32_t u = open_text("r.txt", "3 3 real ;\n1 2 3\n4 5 6\n7 8 9\n");
    std::vector<float> m(9, -1);
    txarrays a = singles(m);
    // The count says nothing about the file, so the driver can test the bounds only after reading
    // the sizes: 2 + 3 - 1 = 4 against 3 declared rows.
    auto d = dims({3, 3}), st = dims({2, 1}), count = dims({});
    std::string order;
    EXPECT_FALSE(read(u, a, d, st, count, false, 2, order));
    EXPECT_EQ(m, std::vector<float>(9, -1));
    for (const char* said : {"EndPosArray(i)=4, DimArray(i)=3", "is not large", "[Is the amount of data on the file as expected?]"})
        EXPECT_NE(out.text().find(said), std::string::npos) << said << "\n" << out.text();
    close(u);
}

TEST_F(Driver, SizesWhoseProductOverflowsAreRefused) {
    recovery(true);
    // Each size on its own fits in 32 bits, so checking them one by one is not enough to catch the
    // first text. The last text does not overflow at all, as 3^12 = 531441, but it has twelve
    // sizes of 3 where the array has 3x3 and ones beyond.
    for (const char* text : {"65536 65536 65536 65536 real ;\n1\n",          // 2^64: the product wraps to 0
                             "2147483647 2147483647 2147483647 real ;\n1\n",  // wraps to a negative count
                             "3 3 3 3 3 3 3 3 3 3 3 3 real ;\n1\n"}) {
        out.clear();
        const std::int32_t u = open_text("r.txt", text);
        std::vector<float> m(9, -1);
        txarrays a = singles(m);
        auto d = dims({3, 3}), st = dims({}), count = dims({});
        std::string order;
        EXPECT_FALSE(read(u, a, d, st, count, false, 2, order)) << text;
        EXPECT_EQ(m, std::vector<float>(9, -1)) << text;
        EXPECT_NE(out.text().find("is not large"), std::string::npos) << text << "\n" << out.text();
        close(u);
    }
}

TEST_F(Driver, SpreadsheetLinesAndLimits) {
    std::vector<float> m(2 * 12);
    // As a 2x12 array stored by column, the values 1 to 24 put the odd numbers in row 1 and the
    // even ones in row 2.
    std::iota(m.begin(), m.end(), 1.0f);
    txarrays a = singles(m);
    options o;
    o.order = "sso";
    o.sep = ",";
    // Under this limit each row of twelve is broken into lines of 5, 5 and 2 values, and the
    // second row begins on a new line instead of filling up the last one.
    o.mcprow = 81;
    EXPECT_EQ(write(a, {2, 12}, o),
              "\n 2,12, real spreadsheet;\n \n"
              "1.0000000,3.0000000,5.0000000,7.0000000,9.0000000\n"
              "11.000000,13.000000,15.000000,17.000000,19.000000\n"
              "21.000000,23.000000\n"
              "2.0000000,4.0000000,6.0000000,8.0000000,10.000000\n"
              "12.000000,14.000000,16.000000,18.000000,20.000000\n"
              "22.000000,24.000000\n\n");
    // Both exponents need three digits. The size 1 of the first dimension is dropped from the "how
    // much data" line, and a comment tells the reader of the file that this was done.
    std::vector<double> big{1e200, -2.5e-300};
    txarrays b;
    b.usedoublearray = true;
    b.doublearray = big;
    o.mcprow = 0;
    EXPECT_EQ(write(b, {1, 2}, o), "\n ! Showing this as an array of size 2\n\n 2, real spreadsheet;\n \n"
                                   "1.000000000000000E+200\n-2.500000000000000E-300\n\n");
}

TEST_F(Driver, BadCallsStop) {
    std::vector<float> m(6);
    std::vector<char> s(6, ' ');
    txarrays a = singles(m);
    options o;
    o.order = "sse";
    // A lambda, because the declarations contain commas outside parentheses, which the
    // preprocessor would take as separators between macro arguments.
    auto terminal_sheet = [&] {
        auto d = dims({6}), st = dims({}), count = dims({6});
        std::string order = "sso", e;
        bool ok;
        rwrictxss('w', 0, true, false, 1, d, st, a, count, order, ",", false, 0, {}, true, false, "X",
                  vt::array1<std::int32_t>(15, 0), vt::array1<std::int64_t>(15, 0), sets, false, ok, false, "", "", e);
    };
    // The (.|\n)* in the pattern lets it match two messages that stand on different lines of the
    // output.
    VT_EXPECT_STOP(terminal_sheet(),
        4, "Terminal writes \\(unit 0\\) are not allowed for DFTOPT=\"sso\"(.|\n)*E - bad call to RWRICTX");
    txarrays c;
    c.usechararray = true;
    c.chararray = s;
    c.lenstringsinmemory = c.lenstringstoreadorwrite = 1;
    VT_EXPECT_STOP(write(c, {6}, o), 1, "E-Strings cannot be written as a spreadsheet");
    // The string flag is still on, so two kinds are selected at once. The driver counts them and
    // stops, reporting NHERE=2.
    c.usesinglearray = true;
    c.singlearray = m;
    VT_EXPECT_STOP(write(c, {6}, {}), 4, "NHERE=2(.|\n)*E-Problem with logicals");
}

TEST_F(Driver, LabelledLayouts) {
    const vt::array1<std::string> stnm{"REG", "COM"};
    const vt::array1<char> stelst{'k', 'k'};
    // Position in stel of the first element of each set: REG has elements 1 and 2, COM has 3 to 5.
    // The names must therefore be stored set after set in this order.
    const vt::array1<std::int64_t> elad{1, 3};
    const vt::array1<std::string> stel{"north", "south", "agr", "man", "ser"};
    sets.mmnst = 2;
    sets.stnm = &stnm;
    sets.stelst = &stelst;
    sets.elad = &elad;
    sets.mmel = 5;
    sets.stel = &stel;
    // The last value has a three-digit exponent, which makes its text longer than the others; the
    // label comments must still line up.
    std::vector<double> m{1, 2, 3, 4, 5, 6e-120};
    txarrays a;
    a.usedoublearray = true;
    a.doublearray = m;
    auto write_labelled = [&](const char* order) {
        const std::int32_t u = create_text("l.txt");
        auto d = dims({2, 3}), st = dims({}), count = dims({2, 3});
        // Links each dimension to a set, the first to REG and the second to COM. The zeros leave
        // the other dimensions without one.
        vt::array1<std::int32_t> setno(15, 0);
        setno(1) = 1, setno(2) = 2;
        std::string ord = order, e;
        bool ok = false;
        // Unlike write(), this call turns neltx off and usesei on and passes set numbers, and the
        // expected texts then carry element names.
        rwrictxss('w', u, true, false, 2, d, st, a, count, ord, ",", false, 0, {}, false, true, "V", setno,
                  vt::array1<std::int64_t>(15, 0), sets, false, ok, false, "", "", e);
        EXPECT_TRUE(ok);
        close(u);
        return read_back("l.txt");
    };
    // Shared by the row and column layouts only. The "sse" layout has neither the comment on
    // entries per line nor a "how much data" line; its first line and first column hold the
    // element names.
    const std::string head = "\n! Coefficient V(REG,COM)\n\n ! (Entries are written one ";
    const std::string caption = "! The matrix V(%1,%2)  with %1 in REG and %2 in COM. +++++++++++++++++++++++++\n\n";
    EXPECT_EQ(write_labelled("row"),
              head + "\"row\" at a time - maximum of 4 per line.)\n\n 2 3  real row_order;\n \n" + caption +
                  " ! %2=agr             man             ser\n"
                  "    1.0000000000         3.0000000000         5.0000000000      ! %1=north\n"
                  "    2.0000000000         4.0000000000        6.00000000000E-120 ! %1=south\n\n");
    // In column order each line runs over %1 and is labelled with its %2 element, so the file has
    // three lines of two values where row order has two lines of three.
    EXPECT_EQ(write_labelled("col"),
              head + "\"column\" at a time - maximum of 4 per line.)\n\n 2 3  real col_order;\n \n" + caption +
                  " ! %1=north           south\n"
                  "    1.0000000000         2.0000000000      ! %2=agr\n"
                  "    3.0000000000         4.0000000000      ! %2=man\n"
                  "    5.0000000000        6.00000000000E-120 ! %2=ser\n\n");
    EXPECT_EQ(write_labelled("sse"), "\n! Coefficient V(REG,COM)\nV(REG:COM),agr,man,ser\n"
                                     "north,1.000000,3.000000,5.000000\nsouth,2.000000,4.000000,6.0000000E-120\n\n");
}

TEST_F(Driver, TerminalReadFromStoredInput) {
    // The first line answers the question about the order, so each following line is a column. The
    // repeat count in 4*9 stands for four nines and fills the second array. That array has one
    // dimension and no order question, so its line holds values at once.
    use_stored_input("in.sti", "c\n1 2\n3 4 ! second column\n4*9\n", "u");
    std::vector<std::int32_t> m(4, 0), v(4, 0);
    txarrays a;
    a.useintarray = true;
    a.intarray = m;
    auto d = dims({2, 2}), st = dims({}), count = dims({2, 2});
    std::string order;
    ASSERT_TRUE(read(0, a, d, st, count, true, 2, order));
    // The default is row order, so "col" can only come from the answer.
    EXPECT_EQ(order, "col");
    EXPECT_EQ(m, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_NE(out.text().find(" Expecting input of an array of size 2x2"), std::string::npos) << out.text();
    EXPECT_NE(out.text().find("Are you going to input the data in row order [R]   (the default)"), std::string::npos);
    EXPECT_NE(out.text().find(" Please input the (1-2, 2) entries."), std::string::npos);
    a.intarray = v;
    auto d1 = dims({4}), c1 = dims({4});
    ASSERT_TRUE(read(0, a, d1, st, c1, true, 1, order));
    EXPECT_EQ(v, (std::vector<std::int32_t>{9, 9, 9, 9}));
}
