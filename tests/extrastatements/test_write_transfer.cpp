// The TRANSFER statement parser, the duplicate-header check and the TRANSFER driver.
#include <string>
#include <vector>

#include "extrastatements/extra_driver.hpp"
#include "extrastatements/transfer_parser.hpp"
#include "set_fixture.hpp"

namespace {

namespace t = kdkxcom1;

class TransferTest : public SetFixture {
protected:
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
    static void add_file(const std::string& name, const std::string& typ, char fm) {
        const std::int32_t f = ++t::numfl;
        t::fllnam(f) = name;
        t::fltyp(f) = typ;
        t::flfm(f) = fm;
        t::fludst(f) = 'n';
    }
    std::int32_t transfer(const std::string& text, bool* eof_out = nullptr) {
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
        const std::int32_t numtr = t::numtr;
        transfer(text);
        EXPECT_FALSE(kdsdec::vtok) << text;
        EXPECT_EQ(t::numtr, numtr) << text;
        EXPECT_NE(out.text().find(line), std::string::npos) << text << "\n" << out.text();
    }
}

TEST_F(TransferTest, DuplicateHeaders) {
    struct step {
        std::string text;
        std::vector<std::string> lines;  // empty: accepted
    };
    // earlier statements: a write of ABCD to out, a read of RDHD from in
    t::numwr = 1;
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
        EXPECT_EQ(t::numtr, numtr + (s.lines.empty() ? 1 : 0)) << s.text;
        for (const std::string& line : s.lines)
            EXPECT_NE(out.text().find(line), std::string::npos) << s.text << "\n" << out.text();
    }
}

class TransferDriverTest : public TransferTest {
protected:
    std::int32_t exsun = 0;
    bool exsop = false, exsuse = false;
    void run() {
        std::string e, msg;
        vtio::close_unit(kdunits::infun, false, msg);
        kxpeac(exsun, exsop, exsuse, true, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, vtcm::mmcmch, vtcm::cmch,
               true, kdunits::eltun, e);
    }
};

TEST_F(TransferDriverTest, TransferToAnUpdatedFileNeedsUpdates) {
    t::fludst(1) = 'y';
    store({"xtransfer \"AB\" from file in to file out ;", "xtransfer unread from file in to updated file ;"});
    run();
    ASSERT_TRUE(exsuse) << out.text();
    std::string kind, msg;
    std::int32_t igno = 0;
    std::vector<std::string> kinds;
    while (read_extra_record(exsun, kind, igno, msg) == 0) kinds.push_back(kind + std::to_string(igno));
    EXPECT_EQ(kinds, (std::vector<std::string>{"tr1", "tr2", "dn0"}));
    EXPECT_EQ(t::igtbn(2), 2);
}

TEST_F(TransferDriverTest, TransferToAnUpdatedFileWithoutUpdatesIsRefused) {
    store({"xtransfer unread from file in to updated file ;"});
    VT_EXPECT_STOP(run(), 1,
                   "Nothing on file 'in' is being.*   updated, so updated version of this file is  \\..*   Hence "
                   "transferring to updated version is not allowed.*E-Errors found in \"extra\" statements");
}

}  // namespace
