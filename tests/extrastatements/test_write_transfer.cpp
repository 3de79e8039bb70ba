// The TRANSFER statement parser, the duplicate-header check and the TRANSFER driver.
#include <string>
#include <vector>

#include "extrastatements/extra_driver.hpp"
#include "files/kxdebg.hpp"
#include "tokens/kdstack.hpp"
#include "extrastatements/rwd_parser.hpp"
#include "extrastatements/transfer_parser.hpp"
#include "tokens/token_records.hpp"
#include "set_fixture.hpp"

namespace {

namespace t = kdkxcom1;

class TransferTest : public SetFixture {
protected:
    // The tables for transfers, writes and reads are set up before any row is used. The files then
    // get rows 1 to 4 in the order added: in, out, out2, txt. Later tests use these numbers
    // directly, so a new file must be added after them.
    void SetUp() override {
        SetFixture::SetUp();
        std::string e;
        t::alltr(10, e);
        t::kxalwr(10, e);
        t::kxalrd(10, e);
        // files: old header-array "in", new header-array "out" and "out2", new text "txt"
        add_file("in", "old", 'h');
        add_file("out", "new", 'h');
        add_file("out2", "new", 'h');
        add_file("txt", "new", 't');
    }
    // Appends one row to the logical file table. The last field starts as 'n', meaning that
    // nothing on the file is being updated; a test that transfers to an updated file through the
    // driver has to change it to 'y' itself.
    static void add_file(const std::string& name, const std::string& typ, char fm) {
        const std::int32_t f = ++t::numfl;
        t::fllnam(f) = name;
        t::fltyp(f) = typ;
        t::flfm(f) = fm;
        t::fludst(f) = 'n';
    }
    // Parses one TRANSFER statement and returns the table row it was given. The row count is not
    // reset here, so accepted transfers pile up over several calls within a test, and the
    // duplicate-header check sees them. Messages stay in out until the caller clears it.
    std::int32_t transfer(const std::string& text, bool* eof_out = nullptr) {
        // A refused statement leaves this flag false, so it is raised again for each call;
        // otherwise one refusal would make the next statement look faulty too.
        kdsdec::vtok = true;
        store({"xtransfer " + text});
        place_reader(1);
        const statement_context ctx{vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1), true};
        bool eof = false;
        std::int32_t tbn = 0;
        std::string e;
        kdstr(eof, tbn, ctx, e);
        if (eof_out != nullptr) *eof_out = eof;
        return tbn;
    }
};

TEST_F(TransferTest, RowsOfAcceptedTransfers) {
    // Expected contents of a transfer row. Headers are padded to four characters, so "ab" is kept
    // as "ab  ". UNREAD and UNWRITTEN are kept as the pseudo-headers " % r" and " % w", and a
    // target of -1 stands for the updated version of the source file.
    struct row {
        std::string text;
        std::string trhd;
        std::int32_t trfln1, trfln2;
        char ifheader;
    };
    const std::vector<row> cases = {
        {"\"ABCD\" from file in to file out ;", "ABCD", 1, 2, 'n'},
        {"(ifheaderexists) \"ab\" FROM FILE IN TO FILE OUT2 ;", "ab  ", 1, 3, 'y'},
        {"unread from file in to updated file ;", " % r", 1, -1, 'n'},
        {"UNWRITTEN from file in to file out ;", " % w", 1, 2, 'n'},
    };
    for (const row& c : cases) {
        // The count is taken before the call because rows from earlier cases remain; each accepted
        // statement must add exactly one row, and the returned number must be that row.
        const std::int32_t numtr = t::numtr;
        const std::int32_t tbn = transfer(c.text);
        EXPECT_TRUE(kdsdec::vtok) << c.text << "\n" << out.text();
        ASSERT_EQ(t::numtr, numtr + 1) << c.text;
        EXPECT_EQ(tbn, t::numtr);
        EXPECT_EQ(t::trhd(tbn), c.trhd) << c.text;
        EXPECT_EQ(t::trfln1(tbn), c.trfln1) << c.text;
        EXPECT_EQ(t::trfln2(tbn), c.trfln2) << c.text;
        EXPECT_EQ(t::trifheaderexists(tbn), c.ifheader) << c.text;
    }
}

TEST_F(TransferTest, RefusedTransfersSayWhy) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"ABCDE\" from file in to file out ;", " Headers are limited to 4 characters."},
        {"\"AB\" from file out to file out2 ;", " Old file required here."},
        {"\"AB\" from file in to file in ;", " New file required here."},
        {"\"AB\" from file in to file txt ;",
         " Transfer statements only apply to Header Array files.\n   Logical file \"txt\" is not a Header Array file."},
        {"\"AB\" from file nofile to file out ;", " Unknown logical file."},
        {"unwritten from file in to updated file ;",
         " \"Transfer Unwritten from File xx to Updated File\" is not allowed.\n   Use \"Transfer Unread (etc)\" instead."},
        {"(ifheaderexists) unread from file in to file out ;", " Expecting header after qualifier (IFHEADEREXISTS)."},
        {"(ifheaderexists) ( \"ab\" from file in to file out ;", " Expecting header."},
        {"\"AB\" form file in to file out ;", " Expecting 'FROM'."},
        {"\"AB\" from file in to disk out ;", " Expecting 'FILE' or 'UPDATED'."},
        {"\"AB\" from file in to file out", " Expecting ';'."},
        {"; from file in to file out ;", " Expecting header or \"UNREAD\" or \"UNWRITTEN\" or \"(IFHEADEREXISTS)\"."},
    };
    for (const auto& [text, line] : cases) {
        out.clear();
        // A refused transfer must leave the count alone, or a row that was never accepted would
        // take part in later duplicate checks.
        const std::int32_t numtr = t::numtr;
        transfer(text);
        EXPECT_FALSE(kdsdec::vtok) << text;
        EXPECT_EQ(t::numtr, numtr) << text;
        // The text is searched for as it stands. The first line may follow other blanks, but the
        // blanks at the start of a continuation line must match exactly, as they come right after
        // a line break.
        EXPECT_NE(out.text().find(line), std::string::npos) << text << "\n" << out.text();
    }
}

// The steps build on each other, so their order matters. The first transfer of all unread headers
// is accepted and stays in the table, which is why repeating it, or asking for the unwritten ones
// between the same two files, is refused. "XY" is accepted once and then blocks "xy", since
// headers are compared without regard to case.
TEST_F(TransferTest, DuplicateHeaders) {
    struct step {
        std::string text;
        std::vector<std::string> lines;  // empty: accepted
    };
    // earlier statements: a write of ABCD to out, a read of RDHD from in
    t::numwr = 1;
    // File 2 is out, so this row makes a later transfer of "abcd" to out a duplicate. The read row
    // below belongs to file 1, in, and matters only for transfers to the updated version of that
    // file, where reading a header already implies writing it.
    t::wrfln(1) = 2;
    t::wrhd(1) = "ABCD";
    t::numrd = 1;
    t::rdfln(1) = 1;
    t::rdhd(1) = "RDHD";
    const std::vector<step> steps = {
        {"unread from file in to file out ;", {}},
        {"unread from file in to file out ;", {" A previous TRANSFER statement already does this."}},
        {"unwritten from file in to file out ;",
         {" This transfers all unwritten from file \"in\" to file \"out\".\n  A previous TRANSFER statement transfers "
          "all unread\n   between the same files. \n  Together these will produce duplicate headers on the new file."}},
        {"\"abcd\" from file in to file out ;",
         {" A previous WRITE statement writes to the\n   same header \"abcd\" on this file 'out'."}},
        {"\"XY\" from file in to file out ;", {}},
        {"\"xy\" from file in to file out ;",
         {" A previous TRANSFER statement writes to the\n   same header \"xy\" on this file 'out'."}},
        {"\"rdhd\" from file in to updated file ;",
         {" A previous READ statement means is a write to the\n   same header \"rdhd\" on updated file 'in'."}},
        {"unread from file in to updated file ;", {}},
        {"unread from file in to updated file ;", {" A previous TRANSFER statement already does this."}},
    };
    for (const step& s : steps) {
        out.clear();
        const std::int32_t numtr = t::numtr;
        transfer(s.text);
        EXPECT_EQ(kdsdec::vtok, s.lines.empty()) << s.text << "\n" << out.text();
        // Only an accepted step adds a row, so a refused step cannot influence the ones after it.
        EXPECT_EQ(t::numtr, numtr + (s.lines.empty() ? 1 : 0)) << s.text;
        for (const std::string& line : s.lines)
            EXPECT_NE(out.text().find(line), std::string::npos) << s.text << "\n" << out.text();
    }
}

using TransferDriverTest = TransferTest;

TEST_F(TransferDriverTest, TransferToAnUpdatedFileNeedsUpdates) {
    // Marks file 1, in, as having something updated on it, which the driver demands before it lets
    // the second statement transfer to the updated version. The next test leaves the 'n' from
    // add_file and is stopped.
    t::fludst(1) = 'y';
    store({"xtransfer \"AB\" from file in to file out ;", "xtransfer unread from file in to updated file ;"});
    run_driver();
    ASSERT_TRUE(exsuse) << out.text();
    EXPECT_EQ(extra_records(), (std::vector<std::string>{"tr1", "tr2", "dn0"}));
    // Instruction 2 points to row 2 of the transfer table; the first statement took instruction 1
    // and row 1.
    EXPECT_EQ(t::igtbn(2), 2);
}

TEST_F(TransferDriverTest, TransferToAnUpdatedFileWithoutUpdatesIsRefused) {
    store({"xtransfer unread from file in to updated file ;"});
    VT_EXPECT_STOP(run_driver(), 1,
                   "Nothing on file 'in' is being.*   updated, so updated version of this file is  \\..*   Hence "
                   "transferring to updated version is not allowed.*E-Errors found in \"extra\" statements");
}

}  // namespace

namespace {

// ---- WRITE and DISPLAY

class WriteTest : public TransferTest {
protected:
    // Adds the coefficients used by the write tests. C7 has the largest number of arguments a
    // write accepts, and C8 has one more, so that it is refused. R2 has the run-time set rt as its
    // second argument. Row 4 of the file table is the text file txt.
    void SetUp() override {
        TransferTest::SetUp();
        std::string e;
        t::kxalds(10, e);
        w2 = add_coefficient("W2", 'r', {a, b}, 'a');
        r2 = add_coefficient("R2", 'r', {a, rt}, 'a');
        c7 = add_coefficient("C7", 'r', {a, a, a, a, a, a, a}, 'a');
        c8 = add_coefficient("C8", 'r', {a, a, a, a, a, a, a, a}, 'a');
        t::fltoo(4) = "sso";
        kxpeac_indices::reset();
    }
    // Runs the common READ, WRITE and DISPLAY parser over one statement, as the driver would, and
    // returns the fields it found. The tokens go to rec and tprec, which token_types reads
    // afterwards. Row counts are left as they are, so a test that does not want earlier statements
    // to count must set them back itself.
    rwd_fields run_rwd(const std::string& kind, const std::string& text, bool* eof_out = nullptr) {
        kdsdec::vtok = true;
        kdpflags::semok = true;
        store({"x" + kind + " " + text});
        place_reader(1);
        const statement_context ctx{vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1), true};
        index_names names{kxpeac_indices::mmnin, kxpeac_indices::numin, kxpeac_indices::innam};
        // The store is blanked and its end set to 0, so the stream begins at record 1 and holds
        // this statement only.
        rec.assign(2000, blank_tkrec);
        tprec = 0;
        bool eof = false, echinf = true;
        rwd_fields f;
        std::string e;
        const char* igtype = kind == "write" ? "wr" : kind == "read" ? "rd" : "ds";
        kdsrwd(igtype, eof, false, echinf, qrinc1::tpstel, names, 2000, rec, tprec, f, ctx, e);
        // The parser may add index names, and the count it worked with is kept in names, so it is
        // carried back to the shared count for the next statement.
        kxpeac_indices::numin = names.numin;
        if (eof_out != nullptr) *eof_out = eof;
        // The parser returns the file and header but the row is filled in here. Without this a
        // later statement would find no header to clash with, and the test of "W9" followed by
        // "w9" on the same file would see no duplicate.
        if (kind == "write" && f.tbn > 0) {  // as the driver enters them
            t::wrfln(f.tbn) = f.xwrfln;
            t::wrhd(f.tbn) = f.xwrhd;
        }
        return f;
    }
    // The token types written, in order.
    std::vector<std::string> token_types() const {
        // Walks the stream with kdnxpt2, which returns where the next token starts, until the
        // position has passed tprec. Operator tokens are listed with their name, such as
        // "op:BWRIT"; other tokens are listed by type alone, so their values are not compared.
        std::vector<std::string> types;
        std::int32_t pos = 1;
        std::string e;
        while (pos <= tprec) {
            // The type, operator and text are passed as blank-filled strings of fixed width, which
            // is why the results are trimmed before they are listed.
            std::string tktp(2, ' '), tkop(8, ' '), chr(80, ' ');
            std::int32_t next = 0, tkint = 0, tkos = 0, lchar = 0;
            kdnxpt2(0, 2000, rec, pos, tprec, next, tktp, tkint, tkop, tkos, chr, lchar, e);
            types.push_back(std::string(vt::trim_right(tktp)) +
                            (tktp == "op" ? ":" + std::string(vt::trim_right(tkop)) : ""));
            pos = next;
        }
        return types;
    }
    // Shared by the parsing helpers, which fill them, and token_types, which reads them; they
    // describe only the statement parsed last.
    tkstore rec;
    std::int32_t tprec = 0;
    std::int32_t w2 = 0, r2 = 0, c7 = 0, c8 = 0;
};

// An argument is recorded as a set number when an index or a set name covers the set, and as minus
// the element's number when it is a single element, whose set then goes to seteltisin. So W2(i,
// "b2") gives a, -2 and b. The kind is 'a' when both arguments are whole sets and 's' once one is
// an element. Element names ignore case, as "B3" gives -3.
TEST_F(WriteTest, AcceptedWrites) {
    struct row {
        std::string text;
        std::array<std::int32_t, 3> args;  // xrdarg(1..2), seteltisin(2)
        char astp;
    };
    const std::vector<row> cases = {
        {"W2 to file out header \"W2\" longname \"a long name\" ;", {a, b, 0}, 'a'},
        {"(all, i, a) (all, j, b) W2(i, j) to file out header \"W2\" ;", {a, b, 0}, 'a'},
        {"(all, i, a) W2(i, \"b2\") to file out header \"W2\" ;", {a, -2, b}, 's'},
        {"W2(a, \"B3\") to file out header \"W2\" ;", {a, -3, b}, 's'},
        {"(all, i, AB) W2(i, \"b2\") to file out header \"W2\" ;", {0, 0, 0}, 's'},
    };
    // The row reads smaller set first, then bigger set. It does not help the last case: there the
    // index ranges over AB while W2 expects a, and AB is not a subset of a.
    t::numss = 1;  // a is declared a subset of AB
    t::ssltsn(1) = a;
    t::ssbgsn(1) = ab;
    t::sspostsim(1) = 'n';
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const row& c = cases[n];
        out.clear();
        const std::int32_t numwr = t::numwr;
        const rwd_fields f = run_rwd("write", c.text);
        if (n == 4) {  // an index over a superset is refused
            EXPECT_NE(out.text().find(" Expected index \"i\" to range over (a subset of) \"a\"."), std::string::npos)
                << out.text();
            // The continue below skips the step that sets the count back, which does no harm
            // because this is the last case.
            EXPECT_EQ(t::numwr, numwr + 1);  // the row is counted all the same
            continue;
        }
        EXPECT_TRUE(kdsdec::vtok) << c.text << "\n" << out.text();
        EXPECT_EQ(t::numwr, numwr + 1) << c.text;
        EXPECT_EQ(f.tbn, t::numwr);
        EXPECT_EQ(f.xwrcsn, w2) << c.text;
        EXPECT_EQ(f.xwrfln, 2) << c.text;
        EXPECT_EQ(f.xwrhd, "W2  ") << c.text;
        EXPECT_EQ(f.xrdarg[1], c.args[0]) << c.text;
        EXPECT_EQ(f.xrdarg[2], c.args[1]) << c.text;
        EXPECT_EQ(kdsrwd1::seteltisin[2], c.args[2]) << c.text;
        EXPECT_EQ(f.xwastp, c.astp) << c.text;
        EXPECT_EQ(f.xwrvltp, 'c');
        t::numwr = numwr;  // the same header again next time
    }
}

// Each quantifier gives "op:ALL", "in", "st" at the front and one "op:EALL" after the arguments. A
// coefficient without an argument list gets the single token "ar" instead. A set name as argument
// gives "in" like an index, while an element gives "el" followed by "st". "hd" and "lg" appear
// only where a header and a long name are given, but "ln" is in all three streams.
TEST_F(WriteTest, TokenStreams) {
    run_rwd("write", "(all, i, a) (all, j, b) W2(i, j) to file out header \"W2\" longname \"x\" ;");
    EXPECT_EQ(token_types(), (std::vector<std::string>{"op:BWRIT", "op:ALL", "in", "st", "op:ALL", "in", "st", "op:rv",
                                                       "op:in", "rv", "in", "in", "op:EALL", "op:EALL", "ln", "hd", "lg",
                                                       "op:EWRIT"}));
    run_rwd("write", "W2 to terminal ;");
    EXPECT_EQ(token_types(), (std::vector<std::string>{"op:BWRIT", "op:rv", "op:in", "ar", "ln", "op:EWRIT"}));
    run_rwd("write", "W2(a, \"b1\") to terminal ;");
    EXPECT_EQ(token_types(), (std::vector<std::string>{"op:BWRIT", "op:rv", "op:in", "rv", "in", "el", "st", "ln",
                                                       "op:EWRIT"}));
    // four quantifiers, seven arguments and a long name of 70 characters fit the statement's buffer
    const std::string longname(70, 'L');
    const rwd_fields f = run_rwd("write", "(all,i1,a)(all,i2,a)(all,i3,a)(all,i4,a) C7(i1,i2,i3,i4,\"a1\",\"a2\",\"a3\") "
                                          "to file out header \"C7\" longname \"" + longname + "\" ;");
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_EQ(f.xwrln, longname);
    // The seventh argument is the element "a3", the third of set a, hence -3.
    EXPECT_EQ(f.xrdarg[7], -3);
}

// One statement for each refusal. The message can depend on the context: in W2(i, j) without
// quantifiers the names are looked up as sets, while in W2(i, k) after two quantifiers the unknown
// name is reported as an index that is not active.
TEST_F(WriteTest, RefusedWritesAndDisplays) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"write", "(all,i,a) W2(i,i) to terminal ;", " Repeated indices not allowed here."},
        {"write", "W2(i, j) to terminal ;", "Unknown set name."},
        {"write", "(all,i,a) W2(i) to terminal ;", " Expected 2 argument(s), but found 1."},
        {"write", "(all,i,a)(all,j,b) W2(i+1, j) to terminal ;", " Index offsets not allowed in Write statement."},
        {"display", "(all,i,a) W2(CR, i) ;", " Set Mappings not allowed in Display statement."},
        {"write", "(all,i,a)(all,j,b) W2(i, \"b2\"+1) to terminal ;", " Integer offset not allowed after set element."},
        {"write", "(all,i,a)(all,j,b) W2(i, \"\") to terminal ;", " Expected an element name between the quotes \"\"."},
        {"write", "(all,i,a)(all,j,b) W2(i, k) to terminal ;", " Index is not active (or unknown set mapping)."},
        {"write", "(all, i, a) W2 to terminal ;", " ALL index 'i' expected in one argument."},
        {"write", "NVAL to terminal ;",
         " Coefficient 'NVAL' cannot be written or displayed in an \"extra\"\n   statement since no values have been "
         "assigned to it."},
        {"display", "DISK ;",
         " Coefficient 'DISK' cannot be written or displayed in an \"extra\"\n   statement since it is not in memory."},
        {"write", "v to terminal ;", " Can only write/display a Variable in a post-sim statement."},
        {"write", "nosuch to terminal ;", " Unknown coefficient."},
        {"write", "(set) u to terminal ;", " The elements of this set have not been specified."},
        {"write", "(set, allsets) a to terminal ;", " WRITE type [SET or ALLSETS or BY_ELEMENTS] has already been specified."},
        {"write", "(table, shortsetelt, longsetelt) W2 to file txt ;",
         "At most one of \"ShortSetElt\", \"LongSetElt\", \"NoFirstCol\" is allowed ."},
        {"write", "(shortsetelt) W2 to terminal ;",
         "\"ShortSetElt\", \"LongSetElt\" and \"NoFirstCol\" only allowed\n   if qualifier \"TABLE\" also specified."},
        {"write", "(table) W2 to terminal ;", " Write(TABLE) to terminal is not allowed."},
        {"write", "(table) W2 : CR (a) to file txt ;",
         " Argument are not allowed in WRITE(TABLE) after second or subsequent Coeff/Var names."},
        {"write", "(table) W2 : CR to file txt ;",
         " This Coeff/Var has 1 arguments but the first Coeff/Var\n   in this Write(TABLE) statement has a different "
         "number 2."},
        {"write", "(table) (all,i,a) W2 to file txt ;", " Quantifiers not allowed in WRITE(TABLE) statement."},
        {"write", "(by_elements) W2 to terminal ;", " Only set mappings can be read/written BY_ELEMENTS."},
        {"write", "(sets) W2 to terminal ;", " Expecting a WRITE qualifier SET/ALLSETS/BY_ELEMENTS/POSTSIM."},
        {"write", "C8 to terminal ;", " Cannot  write Coefficients with more than 7 arguments."},
        {"write", "W2 to file out header \"XXab\" ;", " Headers beginning with XX are reserved for system use."},
        {"write", "W2 to file txt header \"ab\" ;", " Header specified but file is not Header Array file."},
        {"write", "W2 to file out ;", " Header not specified but file is Header Array file."},
        {"write", "W2 to file out header \"W2\" #a# #b# ;",
         " More than one lot of information given.  All but the first are ignored."},
        {"write", "W2 to file out header \"W2\" oops ;", " Expected information, ';' or 'LONGNAME'."},
        {"display", "(postsim, x) W2 ;", " Expecting ')' to end a DISPLAY qualifier."},
        {"write", "(all, i, a) (all, i, b) W2(i, i) to terminal ;", " Index is already active."},
    };
    for (const auto& [kind, text, line] : cases) {
        out.clear();
        // A refused statement can still count its row, so both counts go back to 0 for each case.
        // Otherwise the rows would pile up, and headers left from one case could cause a duplicate
        // message in another.
        t::numwr = t::numds = 0;
        run_rwd(kind, text);
        // This must be false even for the message that says further information is ignored: a
        // second label counts as an error and not as a mere warning.
        EXPECT_FALSE(kdsdec::vtok) << text;
        EXPECT_NE(out.text().find(line), std::string::npos) << text << "\n---\n" << out.text();
    }
}

// READ statements (the model compiler's; the programs' extra statements do not read). Text files
// "tin" and "tin2" to read from; CI a mapping from a to b.
class ReadTest : public WriteTest {
protected:
    // The new text files come after the four of the base fixture, so tin is row 5 and tin2 is row
    // 6. The two rows are taken from the count right after both were added; a file added in
    // between would shift them.
    void SetUp() override {
        WriteTest::SetUp();
        add_file("tin", "old", 't');
        add_file("tin2", "old", 't');
        tin = t::numfl - 1;
        tin2 = t::numfl;
        map = cr + 1;  // CI, over a, made a mapping from a to b
        t::csmpdm(map) = a;
        t::csmpcd(map) = b;
    }
    // Earlier READ statements: (file row, line number) of each, as instruction groups 1.., with
    // the current statement's group after them.
    void earlier_reads(const std::vector<std::pair<std::int32_t, std::int32_t>>& reads) {
        t::numig = static_cast<std::int32_t>(reads.size()) + 1;
        t::numrd = static_cast<std::int32_t>(reads.size());
        for (std::int32_t g = 1; g <= t::numig; ++g) {
            t::igtp(g) = "rd";
            t::igpostsim(g) = 'n';
            // The current group has no read row yet, so its row number is 0; only the earlier
            // groups get a file and a line number.
            t::igtbn(g) = g < t::numig ? g : 0;
            if (g < t::numig) {
                t::rdfln(g) = reads[static_cast<std::size_t>(g - 1)].first;
                t::iglno(g) = reads[static_cast<std::size_t>(g - 1)].second;
            }
        }
    }
    std::int32_t tin = 0, tin2 = 0, map = 0;
};

// The qualifier shows in two places: the read kind becomes 'e', and an "lg" token appears between
// the element's own tokens and "ln". The same read without it gives the same stream minus that
// token.
TEST_F(ReadTest, ByElementsTheFirstElementsNameFollowsTheName) {
    const rwd_fields f = run_rwd("read", "(by_elements) CI(\"a2\") from file tin ;");
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_EQ(f.xrdtp, 'e');
    EXPECT_EQ(f.xrdcsn, map);
    EXPECT_EQ(f.xrdfln, tin);
    EXPECT_EQ(token_types(), (std::vector<std::string>{"op:BREAD", "rv", "el", "st", "lg", "ln", "op:EREAD"}));
    // the "lg" token holds the element's name from the element file
    std::int32_t pos = 1;
    std::string e;
    // The loop has to step over the four tokens before "lg", as each call only tells where the
    // next token begins. The text buffer is blank-filled to 80 characters, so it is cut to lchar
    // before comparing.
    for (int k = 0; k < 5; ++k) {
        std::string tktp(2, ' '), tkop(8, ' '), chr(80, ' ');
        std::int32_t next = 0, tkint = 0, tkos = 0, lchar = 0;
        kdnxpt2(0, 2000, rec, pos, tprec, next, tktp, tkint, tkop, tkos, chr, lchar, e);
        if (k == 4) {
            EXPECT_EQ(chr.substr(0, static_cast<std::size_t>(lchar)), "a2");
        }
        pos = next;
    }
    // without BY_ELEMENTS no such token
    run_rwd("read", "CI(\"a2\") from file tin ;");
    EXPECT_EQ(token_types(), (std::vector<std::string>{"op:BREAD", "rv", "el", "st", "ln", "op:EREAD"}));
}

using ReadTestDeath = ReadTest;

TEST_F(ReadTestDeath, ByElementsWithoutAnElementFileStops) {
    // The names for the extra token come from the element file, so a unit number of 0 stops the
    // program at once instead of leaving the token out.
    VT_EXPECT_STOP(
        {
            kdunits::eltun = 0;
            run_rwd("read", "(by_elements) CI(a) from file tin ;");
        },
        4, "E-Unexpected ELTUN");
}

TEST_F(ReadTest, TwoReadsFromATextFileWithAReadFromAnotherBetween) {
    const std::string separated =
        " Two READs from the same text file must not be separated\n   by a READ from another file.\n  This READ is "
        "separated from the one at line number 10\n   by the READ from logical file 'tin2' at line number 12.";
    struct read_case {
        const char* what;
        std::vector<std::pair<std::int32_t, std::int32_t>> reads;
        bool refused;
    };
    const read_case cases[] = {
        {"another file between", {{tin, 10}, {tin2, 12}}, true},
        {"the same file again", {{tin, 10}, {tin, 11}}, false},
        {"no earlier read of the file", {{tin2, 12}}, false},
        {"the other file before", {{tin2, 12}, {tin, 10}}, false},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.what);
        out.clear();
        earlier_reads(c.reads);
        run_rwd("read", "CR from file tin ;");
        EXPECT_EQ(kdsdec::vtok, !c.refused) << out.text();
        // The message must appear in the refused case and must be absent in the others, so both
        // directions are checked by one comparison.
        EXPECT_EQ(out.text().find(separated) != std::string::npos, c.refused) << out.text();
    }
    // a header-array file is read by header: no such rule
    earlier_reads({{1, 10}, {tin2, 12}});
    out.clear();
    run_rwd("read", "CR from file in header \"CR\" ;");
    // Only the absence of this message is checked, not whether the statement as a whole is
    // accepted.
    EXPECT_EQ(out.text().find("Two READs"), std::string::npos) << out.text();
}

// The statements share one write table, and the order is part of the test: the write of all sets
// to out2 is what makes the following write to out2 fail, and "W9" must be accepted before "w9"
// can clash with it.
TEST_F(WriteTest, KindsOfWritesAndTheirRows) {
    rwd_fields f = run_rwd("write", "(set) a to file out header \"SA\" ;");
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_EQ(f.wrtype, 's');
    // A set is entered in the coefficient field as minus its set number, so a reader of this field
    // has to look at the sign, or at the value kind 's', before using it as a coefficient row.
    EXPECT_EQ(f.xwrcsn, -a);
    EXPECT_EQ(f.xwrvltp, 's');
    f = run_rwd("write", "(allsets) to file out2 ;");
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    // The statement gives no header; the parser supplies this one itself. It starts with XX in
    // mixed case, the beginning that is refused when a user writes such a header.
    EXPECT_EQ(f.xwrhd, "xXaS");
    EXPECT_EQ(f.wrtype, 'S');
    f = run_rwd("write", "W2 to file out2 header \"W2\" ;");
    EXPECT_NE(out.text().find(" Cannot write again to this file since is an.\n   an earlier WRITE(ALLSETS) to this file."),
              std::string::npos)
        << out.text();
    f = run_rwd("write", "(postsim) v to terminal ;");
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_TRUE(f.xwrvar);
    EXPECT_EQ(f.xwrvltp, 'v');
    EXPECT_EQ(f.xigpsim, 'y');
    f = run_rwd("write", "(table, longsetelt) W2 : W2 to file txt ;");
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_EQ(f.xwrvltp, 'T');
    EXPECT_EQ(t::wrtabletype(t::numwr), 'L');
    // The count includes the first name, so "W2 : W2" gives 2. The table type comes from the
    // element-name qualifier, 'L' for LongSetElt.
    EXPECT_EQ(t::numcvwritetable(t::numwr), 2);
    f = run_rwd("write", "W2 to file out header \"W9\" ;");
    EXPECT_TRUE(kdsdec::vtok);
    f = run_rwd("write", "W2 to file out header \"w9\" ;");
    EXPECT_NE(out.text().find(" Header 'w9' has already been used on the WRITE file with\n   logical name 'out'."),
              std::string::npos)
        << out.text();
    f = run_rwd("display", "W2 #the label# ;");
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_EQ(f.tbn, t::numds);
    // The label comes back padded with blanks, so it is trimmed before the comparison.
    EXPECT_EQ(vt::trim_right(f.xdslb), "the label");
    EXPECT_EQ(f.xdscsn, w2);
}

TEST_F(WriteTest, TwoHundredTableNames) {
    std::string text = "(table) W2";
    // Starts at 2 because the first name is already in the text. The 199 additions of five
    // characters bring the statement to more than 1000 characters, so this also exercises a long
    // statement.
    for (int k = 2; k <= 200; ++k) text += " : W2";
    const rwd_fields f = run_rwd("write", text + " to file txt ;");
    EXPECT_TRUE(kdsdec::vtok) << out.text().substr(0, 2000);
    EXPECT_EQ(t::numcvwritetable(t::numwr), 200);
}

using WriteDriverTest = WriteTest;

TEST_F(WriteDriverTest, AnElementOfARunTimeSetAddsItsSetBeforeTheWrite) {
    // Two instructions are taken to exist already, so those of the extra statements are numbered
    // from 3. The element "x1" of a run-time set needs a set of its own, so a set and a subset
    // instruction, 3 and 4, come before the write, which becomes 5. The display is 6.
    t::numig = 2;
    store({"xwrite (all, i, a) R2(i, \"x1\") to file out header \"R2\" ;", "xdisplay W2 ;"});
    run_driver();
    ASSERT_TRUE(exsuse) << out.text();
    EXPECT_EQ(extra_records(), (std::vector<std::string>{"st3", "ss4", "wr5", "ds6", "dn0"}));
    EXPECT_EQ(t::igtp(5), "wr");
    EXPECT_EQ(t::igtbn(5), 1);
    EXPECT_EQ(t::igtbn(3), t::numst);
    EXPECT_EQ(t::igtbn(4), t::numss);
    // Argument 2 of the first write row now refers to the newly added set, which is why that set's
    // instruction must come before the write that uses it.
    EXPECT_EQ(t::wrseteltisin(1, 2), t::numst);
    EXPECT_EQ(t::wrarg(1, 1), a);
    EXPECT_EQ(t::ncsrig(5), 1);
    // The last entry of the coefficient list belongs to the display, the statement handled last,
    // so it is W2 and not R2.
    EXPECT_EQ(t::csrig(t::tcsrig), w2);
    EXPECT_EQ(t::dscsn(1), w2);
}

// The first faulty statement does not end the run: the second is still parsed and reported, and
// only then does the driver stop because of errors.
TEST_F(WriteDriverTest, FaultyWritesAreAllReportedOnce) {
    store({"xwrite nosuch to terminal ;", "xdisplay (all,i,a) W2(i) ;"});
    VT_EXPECT_STOP(run_driver(), 1,
                   "statement number 1 near.*Unknown coefficient.*statement number 2 near.*Expected 2 argument.*"
                   "E-Errors found in \"extra\" statements");
}

}  // namespace

namespace {

TEST_F(WriteDriverTest, VariablesSubstitutedOutCannotBeWritten) {
    // Marks variable 1, v, as substituted out. Its values are then not available, so the write is
    // refused even with the POSTSIM qualifier, which otherwise allows a variable to be written.
    // The message shows the name padded with blanks, and the pattern must keep them.
    kdkxcom1::vcstat(1) = 's';
    store({"xwrite (postsim) v to terminal ;"});
    VT_EXPECT_STOP(run_driver(), 1,
                   "Sorry, cannot write or display values of variable \"v              \".*since it has been "
                   "substituted out of the model.*E-Cannot write subbed out variable");
}

}  // namespace

namespace {

// Argument lists of the compiler's statements: set mappings, offsets, $POS, declarations.
class ArgumentFormsTest : public WriteTest {
protected:
    // Prepares what equations need beyond the write tests: a mapping that can be nested, because
    // its values lie in the set it is defined over, one equation, and the store that notes where
    // each coefficient is used.
    void SetUp() override {
        WriteTest::SetUp();
        // the coefficient table is full: CI (integer, over a) serves as a mapping from a to a
        map = 3;
        t::csmpdm(map) = a;
        t::csmpcd(map) = a;
        t::numeq = 1;
        // the coefficient-use store: one record per variable, then one per coefficient
        open_direct(kdunits::cveun, "cve.bin", 4);
        std::string e;
        // Coefficient c has its record at mmnvc + c. All the marks start as 'n', so a 'y' found
        // later must come from the statement parsed in the test.
        for (std::int32_t r = 1; r <= t::mmnvc + t::numcs; ++r) kdptrc(kdunits::cveun, r, "nnnn", e);
    }
    // kdsga over "<list>" as a statement of kind igtype, indices i (set a), j (set b), k (set tn)
    // active.
    argument_results parse(std::string_view igtype, std::int32_t cvno, char which, const std::string& list,
                           bool tokens = true, argument_forms* given = nullptr) {
        kdsdec::vtok = true;
        // With this flag false the list is checked but no tokens are made. Tests of mappings pass
        // false, because making the tokens of a mapping would stop the program here.
        kdpflags::semok = tokens;
        store({"xeq " + list + " ;"});
        place_reader(1);
        const statement_context ctx{vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1), true};
        index_names names{kxpeac_indices::mmnin, kxpeac_indices::numin, kxpeac_indices::innam};
        // The active indices are numbered in the order they are pushed: i is 1, j is 2, k is 3 and
        // extra ones follow from 4. The condition test relies on j being index 2. The stack is
        // created with size 7, which leaves room for four more.
        index_stack insk(7);
        std::vector<std::pair<std::string, std::int32_t>> active = {{"i", a}, {"j", b}, {"k", tn}};
        active.insert(active.end(), more_active.begin(), more_active.end());
        for (const auto& [name, set] : active) {
            ++insk.tpinsk;
            insk.inisk(insk.tpinsk) = name;
            insk.innisk(insk.tpinsk) = insk.tpinsk;
            insk.stnisk(insk.tpinsk) = set;
        }
        rec.assign(2000, blank_tkrec);
        tprec = 0;
        argument_results res;
        argument_forms own;
        // When the caller passes its own forms they are used directly, so what kdsga sets in them
        // can be examined after the call; otherwise a local copy is enough.
        argument_forms& fx = given != nullptr ? *given : own;
        fx.tmpcve.assign(4, ' ');
        fx.osttok = kdsdec::rdcpos;  // an argument read already stands before the reader
        std::string e;
        kdsga(igtype, cvno, which, false, false, false, res, true, found_arguments{}, qrinc1::tpstel, names, 2000,
              tprec, rec, insk, ctx, e, &fx);
        return res;
    }
    // The debug switch and the condition stack are global and not part of the fixture. If they
    // stayed set, a later test could have its index sets replaced where it expects a refusal. They
    // are cleared before the base class tears down the rest.
    void TearDown() override {
        kxdebg::reset();
        kdstack::tpncsk = 0;
        WriteTest::TearDown();
    }
    // Wraps i from the inside outwards; nested(2) gives "(CI(CI(i)))". Depth 0 gives the plain
    // "(i)".
    static std::string nested(int depth) {
        std::string s = "i";
        for (int n = 0; n < depth; ++n) s = "CI(" + s + ")";
        return "(" + s + ")";
    }
    std::int32_t map = 0;
    std::vector<std::pair<std::string, std::int32_t>> more_active;  // indices active besides i, j, k
};

TEST_F(ArgumentFormsTest, NestedSetMappings) {
    // thirty levels are parsed; the equation marks CI as read in the coefficient-use store
    const argument_results res = parse("eq", cr, 'c', nested(30), false);
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_FALSE(res.syer);
    // However deep the nesting, the whole expression counts as one argument of CR.
    EXPECT_EQ(res.narg, 1);
    std::string use(4, ' '), e;
    kdgtrc(kdunits::cveun, t::mmnvc + map, use, e);
    // Only the first of the four marks has changed, the one for being read in an equation.
    EXPECT_EQ(use, "ynnn");
    // a thirty-first is beyond the mapping stack
    VT_EXPECT_STOP(parse("eq", cr, 'c', nested(31), false), 4, "MMSTMP declared locally in KDSGA");
    // their tokens are the model compiler's
    VT_EXPECT_STOP(parse("eq", cr, 'c', nested(1)), 4, "KDTMO");
    // not a mapping, a variable, a mapping outside equations, formulas and updates
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"eq", "(CR(i))", " This coefficient is not a set mapping."},
        {"eq", "(v(i))", " Variables cannot be part of an argument."},
        {"wr", "(CI(i))", " Set Mappings not allowed in Write statement."},
        {"cs", "(CI(i))", " Set Mappings not allowed in Coefficient declaration."},
        {"eq", "(CI i)", " Expecting '(' after the previous set mapping."},
        {"eq", "(CI(i,j))", " Expecting ')' to complete a set mapping."},
    };
    for (const auto& [kind, list, line] : cases) {
        out.clear();
        // A declaration passes the number after the last coefficient. CR is used for the other
        // kinds because it takes a single argument over a, so that nothing but the mapping itself
        // can be at fault.
        parse(kind, kind == "cs" ? t::numcs + 1 : cr, 'c', list, false);
        EXPECT_FALSE(kdsdec::vtok) << list;
        EXPECT_NE(out.text().find(line), std::string::npos) << list << "\n---\n" << out.text();
    }
}

// Set a is not intertemporal, so an offset other than 0 is refused. The offset is recorded all the
// same: 1 for "(i+1)" and -2 for "(i-2)". In "(CI(i)+1)" it belongs to the mapping's value and not
// to the index, so the recorded one stays 0.
TEST_F(ArgumentFormsTest, OffsetsInEquations) {
    struct row {
        std::string list;
        std::string line;  // empty: accepted
        std::int32_t ieos;
    };
    const std::vector<row> cases = {
        {"(i+1)", " Index offsets only allowed for indices ranging over an intertemporal set.", 1},
        {"(i-2)", " Index offsets only allowed for indices ranging over an intertemporal set.", -2},
        {"(i+0)", "", 0},
        {"(i+x)", " Expecting an integer as part of intertemporal index.", 0},
        {"(CI(i)+1)", " Offsets only allowed when relevant expression is in an intertemporal set.", 0},
        {"(CI(i+1))", " Index offsets only allowed for indices ranging over an intertemporal set.", 1},
    };
    for (const row& c : cases) {
        out.clear();
        const argument_results res = parse("eq", cr, 'c', c.list, false);
        // These are errors of meaning, after which the parser can go on to the end of the list, so
        // the syntax flag stays false. The WRITE list at the end of this test differs: there the
        // offset sets the flag.
        EXPECT_FALSE(res.syer) << c.list;
        EXPECT_EQ(kdieos::ieos[1], c.ieos) << c.list;
        if (c.line.empty()) {
            EXPECT_TRUE(kdsdec::vtok) << c.list << "\n" << out.text();
        } else {
            EXPECT_FALSE(kdsdec::vtok) << c.list;
            EXPECT_NE(out.text().find(c.line), std::string::npos) << c.list << "\n---\n" << out.text();
        }
    }
    // "+0" leaves the plain index token
    parse("eq", cr, 'c', "(i+0)");
    EXPECT_EQ(token_types(), (std::vector<std::string>{"in"}));
    // an offset in a READ, WRITE or DISPLAY list still ends it
    const argument_results res = parse("wr", cr, 'c', "(i+1)");
    EXPECT_TRUE(res.syer);
    EXPECT_NE(out.text().find(" Index offsets not allowed in Write statement."), std::string::npos);
}

// Intertemporal sets of fixed elements: an index over one that is not declared a subset of the
// expected one is told so once, whether or not the intertemporal check ran for it.
TEST_F(ArgumentFormsTest, FixedElementSetsOfEquations) {
    // Sets tg and tf are different intertemporal sets with fixed elements, and neither is declared
    // a subset of the other. Index m over tf in a place that expects tg therefore breaks the rule
    // under test.
    const std::int32_t tg = add_set("tg", 'f', {"z1", "z2"}, 'i');
    const std::int32_t cg = r2;  // R2 over (a, tg) here: the coefficient table is full
    // Replaces the set of the second argument of R2, which lies one place after the first in the
    // shared list of argument sets.
    qrinc1::csstn(t::csstnp(cg) + 1) = tg;
    more_active = {{"m", tf}};
    // Counts how often a text occurs, since a plain search could not tell one report from two.
    auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    const std::string fixed = "has fixed elements.";
    parse("eq", cg, 'c', "(i, m)", false);
    EXPECT_FALSE(kdsdec::vtok);
    EXPECT_EQ(count(out.text(), fixed), 1u) << out.text();
    // after an earlier error the intertemporal check is skipped: the subset rule reports it
    out.clear();
    // Index j ranges over b where a is expected, so the first argument is already wrong. The
    // message about fixed elements must still come exactly once for m, now from the other check.
    parse("eq", cg, 'c', "(j, m)", false);
    EXPECT_NE(out.text().find(" to range over (a subset of) \"a\"."), std::string::npos) << out.text();
    EXPECT_EQ(count(out.text(), fixed), 1u) << out.text();
    EXPECT_NE(out.text().find(" to range over \"tg\" or a subset of \"tg\""), std::string::npos) << out.text();
}

// Debug switch 105: an index whose quantifier's condition narrows it to a subset of the expected
// set ranges over the condition set (or the intersection) instead of being refused.
TEST_F(ArgumentFormsTest, ConditionSetReplacesTheIndexSet) {
    const std::string refused = " to range over (a subset of) \"a\".";
    kxdebg::debg(105) = 1;
    // no condition on j: refused as usual
    parse("eq", cr, 'c', "(j)", false);
    EXPECT_FALSE(kdsdec::vtok);
    EXPECT_NE(out.text().find(refused), std::string::npos) << out.text();
    // j (index 2) with the condition "j IN a": accepted, mappings a -> b for both programs
    kdstack::ncsk.set_rows(4);
    // The stack holds pairs of an index number and the set of its condition: (1, b) belongs to i
    // and (2, a) to j. The top, 4, counts entries and not pairs. Only the second pair may be used
    // for "(j)"; taking the first would give b, the set that was refused before.
    kdstack::ncsk(1) = 1, kdstack::ncsk(2) = b;  // i's condition, not j's
    kdstack::ncsk(3) = 2, kdstack::ncsk(4) = a;
    kdstack::tpncsk = 4;
    std::string e;
    t::kdalmf("p", 4, 4, e);
    t::nummf = 0;
    // The counts before the parse serve as the base, as the fixture already has sets and
    // instructions of its own; the checks below look at what each parse adds.
    const std::int32_t numig0 = t::numig, numst0 = t::numst, numss0 = t::numss;
    out.clear();
    parse("eq", cr, 'c', "(j)", false);
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_NE(out.text().find("KDSGA. DEBG105. Could use \"a\" instead of SETNO \"b\""), std::string::npos);
    // Each program gets its own mapping row, marked 't' and 'g', and each row has its own
    // instruction, so two of each are added. No set is made yet, because the condition set is used
    // as it stands.
    ASSERT_EQ(t::nummf, 2);
    EXPECT_EQ(t::mfdomain(1), a);
    EXPECT_EQ(t::mfcodomain(2), b);
    EXPECT_EQ(t::mfneededforkxorqr(1), 't');
    EXPECT_EQ(t::mfneededforkxorqr(2), 'g');
    ASSERT_EQ(t::numig, numig0 + 2);
    EXPECT_EQ(t::igtp(t::numig), "mf");
    EXPECT_EQ(t::igtbn(t::numig), 2);
    EXPECT_EQ(t::numst, numst0);
    // known mappings are not added again; with the conversion the intersection set is made once
    t::convertiinstosums = true;
    parse("eq", cr, 'c', "(j)", false);
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_EQ(t::nummf, 2);
    ASSERT_EQ(t::numst, numst0 + 1);
    EXPECT_EQ(t::numss, numss0 + 2);
    EXPECT_EQ(t::numig, numig0 + 5);
    EXPECT_EQ(t::igtp(numig0 + 3), "st");
    EXPECT_EQ(t::igtbn(numig0 + 3), t::numst);
    EXPECT_EQ(t::igtp(numig0 + 5), "ss");
    EXPECT_EQ(t::igtbn(numig0 + 5), t::numss);
    EXPECT_EQ(t::stpostsim(t::numst), kdsdec::currentpostsim);
    // Parsing the same list again must find the set and the mappings already made; otherwise each
    // use of j would add another copy of them.
    parse("eq", cr, 'c', "(j)", false);
    EXPECT_EQ(t::numst, numst0 + 1);
    EXPECT_EQ(t::numig, numig0 + 5);
    // a condition set that is not a subset of the expected one does not help
    kdstack::ncsk(4) = ab;
    // AB contains a and not the other way round, so replacing b by AB would not make the index
    // fit, and the refusal returns.
    out.clear();
    parse("eq", cr, 'c', "(j)", false);
    EXPECT_NE(out.text().find(refused), std::string::npos) << out.text();
}

TEST_F(ArgumentFormsTest, PosArguments) {
    const std::string alone = " $POS(\"element\") without a second argument saying which set";
    // An element name can occur in more than one set, so its position is undefined without a set.
    // The refusal comes before any token is made, hence the empty stream.
    parse("eq", 0, 'p', "(\"a1\")");
    EXPECT_FALSE(kdsdec::vtok);
    EXPECT_NE(out.text().find(alone), std::string::npos) << out.text();
    EXPECT_NE(out.text().find("is not allowed (since it would be ambiguous)."), std::string::npos);
    EXPECT_EQ(tprec, 0);
    // with its set the element is fine: its element and set tokens, then the set
    out.clear();
    parse("eq", 0, 'p', "(\"a2\", a)");
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_EQ(token_types(), (std::vector<std::string>{"el", "st", "st"}));
    // an index alone, and an index with a set it ranges in
    parse("eq", 0, 'p', "(i)");
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_EQ(token_types(), (std::vector<std::string>{"in", "st"}));
    // $POS accepts the second set only if the index's own set is it or a declared subset of it, so
    // the relation has to be entered by hand. There is none between a and b, which is why "(i, b)"
    // is refused below.
    t::numss = 1;  // a is declared a subset of AB
    t::ssltsn(1) = a;
    t::ssbgsn(1) = ab;
    t::sspostsim(1) = 'n';
    parse("eq", 0, 'p', "(i, AB)");
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_EQ(token_types(), (std::vector<std::string>{"in", "st"}));
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"(i, b)", " Expected a set of which 'a' is a subset."},
        {"i", " Expecting ( after $POS."},
        {"(i; b)", " Expecting ',' or ')' to end an argument."},
        {"(i, \"b\")", " Expecting set name as second argument of $POS function."},
        {"(i, b, a)", " Expecting ')' to end second argument of $POS function."},
    };
    for (const auto& [list, line] : refused) {
        out.clear();
        parse("eq", 0, 'p', list);
        EXPECT_FALSE(kdsdec::vtok) << list;
        EXPECT_NE(out.text().find(line), std::string::npos) << list << "\n---\n" << out.text();
    }
}

TEST_F(ArgumentFormsTest, Declarations) {
    // the new coefficient's argument sets and count are recorded, no tokens written
    const std::int32_t d = t::numcs;  // the row the declaration has just added
    // The row starts with no arguments, so that the count of 2 found afterwards comes from the
    // list. Although the call passes the number after the last coefficient, the results go to this
    // last row.
    t::csnind(d) = 0;
    // The limit for the list of argument sets is set to its real size, so that the sets of the
    // declaration can be entered there.
    qrinc1::mmcstn = static_cast<std::int32_t>(qrinc1::csstn.size());
    parse("cs", t::numcs + 1, 'c', "(i, j)");
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_EQ(t::csnind(d), 2);
    EXPECT_EQ(qrinc1::csstn(t::csstnp(d)), a);
    EXPECT_EQ(qrinc1::csstn(t::csstnp(d) + 1), b);
    EXPECT_EQ(tprec, 0);
    // an element is refused and leaves no token
    const argument_results res = parse("cs", t::numcs + 1, 'c', "(i, \"b1\")");
    EXPECT_FALSE(kdsdec::vtok);
    EXPECT_NE(out.text().find(" Elements not allowed as arguments here."), std::string::npos) << out.text();
    // The refused element must not leave its number behind in the results, or later code would
    // take the argument for a valid element.
    EXPECT_EQ(res.ieint[2], 0);
    EXPECT_EQ(tprec, 0);
}

// The parser is entered with the second operand already read, so the list is empty and the forms
// carry everything: the set of the first operand, whether each operand is an element, and the
// element names.
TEST_F(ArgumentFormsTest, ComparisonOperands) {
    kxpeac_indices::innam(1) = "i";
    // A set number of 0 means that the first operand has no set of its own, as for an element. The
    // second operand is index 1, i over a, unless iselt2 makes it the element "a2"; the two
    // choices exclude each other, so indrec is derived from it.
    auto operand = [&](std::int32_t stxin1, bool iselt1, bool iselt2) {
        argument_forms fx;
        fx.inincp = true;
        fx.inxop = "EQ";
        fx.stxin1 = stxin1;
        fx.iselt1 = iselt1;
        fx.eltnm1 = "a1";
        fx.iselt2 = iselt2;
        fx.eltnm2 = "a2";
        fx.indrec = !iselt2;
        fx.indno = 1;
        out.clear();
        parse("eq", 0, 'i', "", true, &fx);
        return fx;
    };
    // index i (over a) against an operand over a: the common set around the operand's tokens
    argument_forms fx = operand(a, false, false);
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    // Both operands range over a, so a is the common set. It opens the stream, before the
    // comparison, and the operand follows with its own set. An element operand, as in the next
    // call, gives "el" and "st" where the index gives "in".
    EXPECT_EQ(fx.setxin, a);
    EXPECT_EQ(token_types(), (std::vector<std::string>{"st", "op:EQ", "$p", "in", "st"}));
    // an element against the other operand's set
    operand(a, false, true);
    EXPECT_TRUE(kdsdec::vtok) << out.text();
    EXPECT_EQ(token_types(), (std::vector<std::string>{"st", "op:EQ", "$p", "el", "st", "st"}));
    // sets neither of which is a subset of the other; two elements
    operand(b, false, false);
    EXPECT_NE(out.text().find(" The two index-expressions being compared just before this"), std::string::npos)
        << out.text();
    EXPECT_NE(out.text().find("of these is a SUBSET of the other."), std::string::npos);
    // Two elements bring no set with them in which their positions could be compared, so the
    // comparison is refused. The message is built from both names and the operator.
    operand(0, true, true);
    EXPECT_NE(out.text().find(" Expression \"a1 EQ a2\" is not allowed."), std::string::npos) << out.text();
}

}  // namespace
