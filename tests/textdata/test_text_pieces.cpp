// The smaller pieces of text data files: size checks and size texts, the mapping writer, value
// lines with labels, captions, comment blocks, set strings, the GAMS preamble and terminal
// prompts.
#include <vector>

#include "datastatements/comment_blocks.hpp"
#include "support/death_helpers.hpp"
#include "textdata/array_reader.hpp"
#include "textdata/captions.hpp"
#include "textdata/hmd_writer.hpp"
#include "textdata/mapping_writer.hpp"
#include "textdata/size_checks.hpp"
#include "textdata/value_lines.hpp"
#include "textdata_fixture.hpp"

using TextPieces = TextTest;

namespace {
// Like the helper of the driver tests, but with 32-bit entries, and also used for set numbers and
// maps. Entries not given are 1 and not 0, so sizes({0, 0}) still has ones from the third entry
// on.
vt::array1<std::int32_t> sizes(std::initializer_list<std::int32_t> v) {
    vt::array1<std::int32_t> a(15, 1);
    std::int32_t i = 1;
    for (auto x : v) a(i++) = x;
    return a;
}

// Two sets with known names: REG (two elements) and COM (three), from the given store.
struct named_sets {
    // The body runs after all members are built, so their addresses can be stored in sets. Those
    // pointers lead into this very object: it must outlive each use of sets, and a copy of it
    // would still point at the original.
    explicit named_sets(std::initializer_list<std::string> names) : stel(names) {
        sets.mmnst = 2;
        sets.stnm = &stnm;
        sets.stelst = &stelst;
        sets.elad = &elad;
        sets.mmel = stel.size();
        sets.stel = &stel;
    }
    const vt::array1<std::string> stnm{"REG", "COM"};
    const vt::array1<char> stelst{'k', 'k'};
    // REG starts at name 1 and COM at name 3, so the constructor needs the two REG names first and
    // then the three COM names.
    const vt::array1<std::int64_t> elad{1, 3};
    const vt::array1<std::string> stel;
    textdata::txsets sets;
};

}  // namespace

TEST_F(TextPieces, SizeChecks) {
    struct Case {
        std::vector<std::int32_t> rq;
        std::int32_t fldim;
        std::vector<std::int32_t> fl;
        bool szok, perfm;
        const char* said;
    };
    // Sizes of 1 do not count when the shapes are compared, so 3x1x4 agrees with 3x4. perfm is
    // true only if the sizes also agree position by position, which a trailing 1 does not disturb.
    // 4x3 is refused although it has as many elements as 3x4.
    const Case cases[] = {
        {{3, 1, 4}, 2, {3, 4}, true, false, ""},
        {{3, 4}, 3, {3, 1, 4}, true, false, ""},
        {{3, 4}, 3, {3, 4, 1}, true, true, ""},
        {{1, 1}, 2, {1, 5}, false, false, " \n  Expecting data of size 1 but found\n      data of size 1x5 on the file.\n"},
        {{3, 4}, 2, {4, 3}, false, false, " \n  Expecting data of size 3x4 but found\n      data of size 4x3 on the file.\n"},
    };
    for (const auto& c : cases) {
        // Filled with ones, so dimensions a case does not mention have size 1.
        vt::array1<std::int32_t> rq(15, 1), fl(15, 1);
        for (std::size_t i = 0; i < c.rq.size(); ++i) rq(static_cast<std::int64_t>(i + 1)) = c.rq[i];
        for (std::size_t i = 0; i < c.fl.size(); ++i) fl(static_cast<std::int64_t>(i + 1)) = c.fl[i];
        out.clear();
        // Both flags start with the opposite of the expected result, so a flag that vtchmd failed
        // to set makes the test fail.
        bool szok = !c.szok, perfm = !c.perfm;
        std::string e;
        vtchmd(rq, c.fldim, fl, szok, perfm, e);
        EXPECT_EQ(szok, c.szok);
        EXPECT_EQ(perfm, c.perfm);
        EXPECT_EQ(out.text(), c.said);
    }
}

TEST_F(TextPieces, SizeTexts) {
    std::string chr(20, ' '), e;
    std::int32_t l = 0;
    // Each dimension is given by a start and a size: 1 with 5 gives the range 1-5, 2 with 1 gives
    // the single position 2, and the negative start -1 becomes the placeholder %1. The text is 12
    // characters long.
    vtcpsz2(3, 15, sizes({1, 2, -1}), sizes({5, 1, 1}), chr, l, e);
    EXPECT_EQ(chr.substr(0, static_cast<std::size_t>(l)), "(1-5, 2, %1)");
    EXPECT_EQ(l, 12);
    // A size of 0 is written as 0, whatever the start is.
    vtcpsz2(2, 15, sizes({1, 3}), sizes({0, 1}), chr, l, e);
    EXPECT_EQ(chr.substr(0, static_cast<std::size_t>(l)), "(0, 3)");
    // "(1-5)" has exactly five characters, so this buffer is just large enough, while the one of
    // four below stops the program instead of receiving a shortened text.
    std::string five(5, ' ');
    vtcpsz2(1, 15, sizes({1}), sizes({5}), five, l, e);
    EXPECT_EQ(five, "(1-5)");
    std::string four(4, ' ');
    VT_EXPECT_STOP(vtcpsz2(1, 15, sizes({1}), sizes({5}), four, l, e), 1, "E-CHAR not long enough");
    VT_EXPECT_STOP(vtcpsz2(0, 15, sizes({1}), sizes({5}), four, l, e), 4, "E-Expected ACDIM at least 1");
    VT_EXPECT_STOP(vtcpsz2(1, 15, sizes({1}), sizes({-2}), chr, l, e), 4, "E-Unexpected SizeArray value");
}

TEST_F(TextPieces, MappingInBothForms) {
    const vt::array1<std::string> stnam{"COM", "SEC"}, stel{"AGR", "MAN", "SER", "PRIM", "REST"};
    // Where the names of each set begin in stel: COM at 1 and SEC at 4, so a mapped value of 2 is
    // name 5, REST. With zeros no names are known.
    const vt::array1<std::int32_t> ssz{3, 2}, named{1, 4}, unnamed{0, 0};
    // The mapping is a stretch of this array. The calls passing 1 after map use entries 2 to 4,
    // that is 1, 2, 2; those passing 2 use entries 3 to 5, that is 2, 2, 0. The leading 9 would
    // show up as out of range if the stretch began too early.
    const vt::array1<std::int32_t> map{9, 1, 2, 2, 0};
    std::string e;
    std::int32_t u = create_text("m.txt");
    wrmptx('i', u, "MAP1", 5, map, 1, 1, 2, 2, ssz, stnam, named, 5, stel, e);
    wrmptx('c', u, "MAP1", 5, map, 1, 1, 2, 2, ssz, stnam, named, 5, stel, e);
    // Without names the comments fall back on element numbers. The 0 at the end lies outside 1 to
    // 2; it is still written, with a warning in its comment, and the writer goes on.
    wrmptx('i', u, "MAP1", 5, map, 2, 1, 2, 2, ssz, stnam, unnamed, 5, stel, e);
    close(u);
    EXPECT_EQ(read_back("m.txt"),
              " 3 integer longname\n \"Mapping MAP1 from COM(3) to SEC(2)\" ;\n"
              "1         ! AGR maps to PRIM\n2         ! MAN maps to REST\n2         ! SER maps to REST\n"
              " 3 strings length 12 longname\n \"Mapping MAP1 from COM(3) to SEC(2)\" ;\n"
              "PRIM           ! AGR maps to PRIM\nREST           ! MAN maps to REST\n"
              "REST           ! SER maps to REST\n"
              " 3 integer longname\n \"Mapping MAP1 from COM(3) to SEC(2)\" ;\n"
              "2         ! Element number 1 of set COM maps to element number 2 of set SEC\n"
              "2         ! Element number 2 of set COM maps to element number 2 of set SEC\n"
              "0         ! %% Value not in the required range 1 to 2\n");
    u = create_text("n.txt");
    // The string form has no name to write for the value 0, so the number itself takes the place
    // of the name.
    wrmptx('c', u, "MAP1", 5, map, 2, 1, 2, 2, ssz, stnam, named, 5, stel, e);
    close(u);
    EXPECT_NE(read_back("n.txt").find("\n0              ! %% Value not in the required range 1 to 2\n"),
              std::string::npos);
    // The string form writes element names as its data and cannot do without them, whereas the
    // integer form above needs them only for comments.
    VT_EXPECT_STOP(wrmptx('c', 0, "M", 5, map, 1, 1, 2, 2, ssz, stnam, unnamed, 5, stel, e), 4,
                   "E-Unexpected CODESK for WRTP c");
    VT_EXPECT_STOP(wrmptx('x', 0, "M", 5, map, 1, 1, 2, 2, ssz, stnam, unnamed, 5, stel, e), 4, "E-Unexpected WRTP");
}

TEST_F(TextPieces, ValueLinesAndLabels) {
    std::vector<float> v(12);
    for (int i = 0; i < 12; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    std::string e;
    const textdata::txsets none;
    // With file_if_unit and unit 0 the lines go to the terminal output. Twelve values at five to a
    // line make lines of 5, 5 and 2.
    vtoardie(vt_output::out_mode::file_if_unit, 0, true, v, false, {}, false, {}, 1, 12, 1, false, false,
             false, ' ', ' ', 0, 0, 0, none, e);
    EXPECT_EQ(std::count(out.text().begin(), out.text().end(), '\n'), 3);
    out.clear();
    const std::vector<std::int32_t> n{7, -12, 345};
    vtoardie(vt_output::out_mode::file_if_unit, 0, false, {}, false, {}, true, n, 1, 3, 1, false, false,
             false, ' ', ' ', 0, 0, 0, none, e);
    EXPECT_EQ(out.text(), "   7  -12  345\n");
    // Labels: columns named from their set, the row named after the last value.
    const named_sets named({"north", "south", "agr", "manufactures", "ser"});
    const textdata::txsets& sets = named.sets;
    const std::int32_t u = create_text("v.txt");
    // Three values from position 1 in steps of 2 are 1, 3 and 5, which is how a row of a 2x3 array
    // stored by column is picked out. The label flags add the line of column names and the row
    // name, here element 2 of REG.
    vtoardie(vt_output::out_mode::file, u, true, v, false, {}, false, {}, 1, 3, 2, true, true, true, '1', '2',
             1, 2, 2, sets, e);
    // With only the first label flag on there is no line of column names, and the row is labelled
    // with its element number, 2, instead of south.
    vtoardie(vt_output::out_mode::file, u, false, {}, false, {}, true, n, 1, 3, 1, true, false, false, '1',
             '2', 1, 2, 2, sets, e);
    close(u);
    EXPECT_EQ(read_back("v.txt"),
              "\n ! %2=agr             manufactures    ser\n"
              "   1.0000000       3.0000000       5.0000000     ! %1=south\n"
              "   7  -12  345  ! %1=2\n");
    // Five values from position 1 in steps of 3 would end at 1 + 4 * 3 = 13, one past the twelve
    // available. The bounds are checked against the array size and the program stops.
    VT_EXPECT_STOP(vtoardie(vt_output::out_mode::terminal, 0, true, v, false, {}, false, {}, 1, 5, 3, false,
                            false, false, ' ', ' ', 0, 0, 0, none, e),
                   4, "START=1, FINISH=13(.|\n)*DimSingleArray=12(.|\n)*E-Bounds problem, SingleArray case");
}

TEST_F(TextPieces, CaptionsWithAndWithoutSets) {
    const named_sets named({"north", "south", "agr", "man", "ser"});
    const textdata::txsets& sets = named.sets;
    textdata::dim_sets stn{};
    // Both arrays are indexed by dimension from 1. The third dimension is fixed at element 2 of
    // REG, so the caption shows "south" there, while the two running dimensions appear as %1 and
    // %2.
    stn[1] = 1, stn[2] = 2, stn[3] = 1;
    textdata::dim_elements meln{};
    meln[3] = 2;
    const auto rqmap = sizes({1, 2, 3}), rqsz = sizes({2, 3, 1});
    std::string csexp(128, ' '), e;
    std::int32_t l = 0;
    const std::int32_t u = create_text("c.txt");
    txsmhd(true, u, 3, true, "X", ",", stn, meln, rqmap, rqsz, sets, csexp, l, e);
    EXPECT_EQ(csexp.substr(0, static_cast<std::size_t>(l)), "X(REG,COM,\"south\")");
    // With this longer name the caption no longer fits on one line, so the part naming the sets
    // moves to a second comment line.
    txsmhd(true, u, 3, true, "AVERYLONGNAMEX", ",", stn, meln, rqmap, rqsz, sets, csexp, l, e);
    // Cleared and set again for the last call, which has the names switched off: the fixed
    // dimension is then shown as the number 1 and the running ones as ranges.
    meln = {};
    meln[3] = 1;
    txsmhd(true, u, 3, false, "X", ",", stn, meln, rqmap, rqsz, sets, csexp, l, e);
    close(u);
    EXPECT_EQ(read_back("c.txt"),
              "! The matrix X(%1,%2,\"south\")  with %1 in REG and %2 in COM. +++++++++++++++++\n"
              "! The matrix AVERYLONGNAMEX(%1,%2,\"south\")\n"
              "!   with %1 in REG and %2 in COM. ++++++++++++++++++++++++++++++++++++++++++++\n"
              "! The (%1, %2, 1) submatrix with %1=1-2, %2=1-3.  ++++++++++++++++++++++++++++\n");
}

TEST_F(TextPieces, CommentBlocks) {
    const vt::array1<std::string> stnm{"reg", "com"}, stel;
    const vt::array1<char> stelst{'u', 'u'};
    const vt::array1<std::int32_t> elad{0, 0};
    std::string e;
    const std::int32_t u = create_text("k.txt");
    // A label that fits is written in square brackets. The size follows the title on the same
    // line, and the dashes underline only the name and its argument list.
    kxhwct2(u, "x", 'r', 2, sizes({3, 4}), ",", "price", sizes({1, 2}), sizes({0, 0}), 2, stnm, stelst, elad, 0, stel,
            e);
    // No dimensions make this a single value, with no argument list and no size. The leading
    // blanks of the label are dropped, and at 75 characters it is written without brackets.
    kxhwct2(u, "y", 'r', 0, sizes({}), ",", "  " + std::string(75, 'L'), sizes({}), sizes({}), 2, stnm, stelst, elad,
            0, stel, e);
    close(u);
    EXPECT_EQ(read_back("k.txt"),
              "\n !\n ! Values of x(reg,com) - a real array of size 3x4\n !---------------------\n !\n"
              " ! [price]\n !\n"
              "\n !\n ! Values of y  (a single real)\n !------------\n !\n ! " +
                  std::string(75, 'L') + "\n !\n");
    VT_EXPECT_STOP(kxhwct2(0, "x", 'q', 0, sizes({}), ",", "", sizes({}), sizes({}), 2, stnm, stelst, elad, 0, stel, e),
                   4, "E-Unexpected type: q");
}

TEST_F(TextPieces, CommentBlockSizeGoesOnItsOwnLineBeyond78) {
    const vt::array1<std::string> stnm{"reg", "com"}, stel;
    const vt::array1<char> stelst{'u', 'u'};
    const vt::array1<std::int32_t> elad{0, 0};
    struct Case {
        std::size_t namelen;
        char type;
        std::string label;
        std::string want_after_title;  // what follows the argument list
    };
    const std::string l74(74, 'L'), l75(75, 'L');
    // One more character in the name, 34 instead of 33, brings the count to 79, and the size moves
    // to its own line for each of the three types. Labels change at 75: with brackets, 74
    // characters make a line of 79, while 75 would make 80.
    const Case cases[] = {
        // 13 + 33 + 9 = 55 characters before the size, 55 + 3 + 20 = 78: the size fits.
        {33, 'r', "", " - a real array of size 3x4"},
        {34, 'r', "", ""},
        {34, 'i', "", ""},
        {34, 's', "", ""},
        {1, 'i', l74, " - an integer array of size 3x4"},
        {1, 'r', l75, " - a real array of size 3x4"},
    };
    for (const Case& c : cases) {
        std::string e;
        const std::string name(c.namelen, 'n');
        const std::int32_t u = create_text("k.txt");
        kxhwct2(u, name, c.type, 2, sizes({3, 4}), ",", c.label, sizes({1, 2}), sizes({0, 0}), 2, stnm, stelst, elad,
                0, stel, e);
        close(u);
        // Column where the argument list ends: 13 characters of " ! Values of ", the name, and 9
        // for "(reg,com)". The underline is two shorter, because " !" takes the first two columns
        // of its line.
        const std::size_t pos = 13 + c.namelen + 9;
        std::string want = "\n !\n ! Values of " + name + "(reg,com)" + c.want_after_title + "\n !" +
                           std::string(pos - 2, '-') + "\n !\n";
        if (c.want_after_title.empty()) {
            const std::string word = c.type == 'r' ? "real" : c.type == 'i' ? "integer" : "string";
            want += " ! This " + word + " array is of size 3x4\n !\n";
        }
        if (c.label.size() == 74) want += " ! [" + c.label + "]\n !\n";
        if (c.label.size() == 75) want += " ! " + c.label + "\n !\n";
        EXPECT_EQ(read_back("k.txt"), want) << c.namelen << c.type << c.label.size();
    }
}

TEST_F(TextPieces, SetStringsAndThePreamble) {
    // The third name is all blanks. It still takes a line of its own, which comes out empty
    // because trailing blanks are not written, and the count of three in the first line stays
    // true.
    const vt::array1<std::string> names{"NORTH", "SOUTH", "            "};
    std::string e;
    const std::int32_t u = create_text("s.txt");
    // The blank at the end of "REG " is trimmed before the header is put in quotes.
    txwcar(u, names, 3, 1, 3, 12, true, "REG ", "Regions", e);
    txtbgf("top", u, e);
    close(u);
    EXPECT_EQ(read_back("s.txt"),
              " 3 strings length 12 header \"REG\"  longname\n  \"Regions\" ;\nNORTH\nSOUTH\n\n"
              "*\n* In what follows, any part of a line beginning with !\n* is treated as a comment.\n"
              "* [This is the Vortane comment style.]\n*\n \n$offeolcom\n$eolcom !\n \n");
    // Three names from position 2 would end at 2 + 3 - 1 = 4, beyond the three there are.
    VT_EXPECT_STOP(txwcar(0, names, 3, 2, 3, 12, false, "", "", e), 4, "value 4  should not have been greater than 3");
    VT_EXPECT_STOP(txtbgf("bottom", 0, e), 4, "E-Unexpected ACTION");
}

TEST_F(TextPieces, TerminalPromptsByRunAndOrder) {
    recovery(true);
    std::vector<float> v(15);
    textdata::txarrays a;
    a.usesinglearray = true;
    a.singlearray = v;
    bool ok = false;
    std::string e;
    // The answers are queued before the call that reads them, one line for each prompt: three
    // columns of five values here, five rows of three further down.
    type({"1 2 3 4 5", "6 7 8 9 10", "11 12 13 14 15"});
    rdricvtx(0, "col", sizes({5, 3}), 2, a, ok, e);
    EXPECT_TRUE(ok);
    EXPECT_NE(out.text().find(" Please input the (1-5, 1) entries."), std::string::npos) << out.text();
    EXPECT_NE(out.text().find(" Please input the (1-5, 3) entries."), std::string::npos);
    // In column order the typed sequence is also the storage order, so the last value typed is the
    // last element.
    EXPECT_EQ(v[14], 15);
    out.clear();
    type({"1 2 3", "4 5 6", "7 8 9", "10 11 12", "13 14 15"});
    // Reads into the same vector again. The values typed by row are now spread out over the
    // columns: the second value typed goes to index 5 and the fourth to index 1.
    rdricvtx(0, "row", sizes({5, 3}), 2, a, ok, e);
    EXPECT_TRUE(ok);
    EXPECT_NE(out.text().find(" Please input the (5, 1-3) entries."), std::string::npos);
    EXPECT_EQ(v[1], 4);  // row 2, column 1
    EXPECT_EQ(v[5], 2);  // row 1, column 2
    VT_EXPECT_STOP(rdricvtx(0, "xyz", sizes({5, 3}), 2, a, ok, e), 4,
                   "E-Bad value of data format option DFTOPT on file: xyz");
    // One dimension is announced, but the second size is 3. Sizes beyond the announced dimensions
    // are expected to be 1, so the call stops and names the entry.
    VT_EXPECT_STOP(rdricvtx(7, "row", sizes({5, 3}), 1, a, ok, e), 4, "RDSZ\\(2\\)=3(.|\n)*E-Unexpected RDSZ");
}
