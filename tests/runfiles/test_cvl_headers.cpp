// The header groups of the coefficient-value files read back header by header, and the
// headers and long names of coefficient values.
#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "runfiles/cvl_headers.hpp"
#include "tests/runfiles/cvl_fixture.hpp"
#include "runtime/vt_text.hpp"

namespace {

using namespace ds_test;

// Writes the header groups of the model held by CvlModel to a new header file and reopens that
// file, so the tests read what reached the disk and not what the writer holds in memory. The
// groups are made from the kdkxcom1 arrays when write_and_reopen runs, so a test changes those
// arrays before the call. The unit it returns is open, and the caller closes it with clseq.
class CvlHeaders : public CvlModel {
protected:
    // The three groups written to a new file, which is then opened for reading.
    std::int32_t write_and_reopen(std::int32_t ncsdo) {
        const std::string name = (dir / "groups.har").string();
        std::string e;
        std::int32_t u = 0;
        vtuni2("new", u, "TSTWR ", e);
        bool ok = false;
        opflpn(u, name, "new", "header", ok, e);
        EXPECT_TRUE(ok);
        // The order of these three calls fixes the order of the headers in the file, which
        // GroupsReadBackInOrder compares as one list.
        cvl_headers::version_header(u, e);
        cvl_headers::set_headers(u, e);
        cvl_headers::directory_headers(u, ncsdo, e);
        // The same unit number serves for writing and then for reading, so the file has to be
        // closed and kept before it is opened again as old.
        clnwhf(u, "keep", e);
        opflpn(u, name, "old", "header", ok, e);
        EXPECT_TRUE(ok);
        return u;
    }
    vt_output::terminal_capture out;
};

TEST_F(CvlHeaders, GroupsReadBackInOrder) {
    std::string e, lname;
    const std::int32_t u = write_and_reopen(2);
    vt::array1<std::string> heads(100);
    std::int32_t nhead = 0;
    lsthd2(u, false, true, 100, "MMHEAD", heads, vtbas2::ha_name_width, nhead, e);
    std::vector<std::string> got;
    // Header names are counted from 1. Trailing blanks are dropped, so the three-letter "SSZ" can
    // stand in the list below while the reading calls ask for "SSZ ".
    for (std::int32_t k = 1; k <= nhead; ++k) got.emplace_back(vt::trim_right(heads(k)));
    const std::vector<std::string> want{"VRNO", "SZUB", "SSZ",  "SIST", "STNM", "STTP", "STIM", "ELST",
                                        "STLB", "ELAD", "STEL", "LSTL", "SSMP", "SSIO", "SSMS", "SSLS",
                                        "SSBS", "STPS", "SSPS", "RDTX", "RDLN", "LCNH", "CSNM", "CSNI",
                                        "CSSN", "CSLB", "CSTP", "CSMD", "CSMC", "CSPS", "IGPS", "CSCL"};
    EXPECT_EQ(got, want);

    // One buffer serves all the integer reads, so each check looks only at elements that the read
    // just before it filled.
    vt::array1<std::int32_t> iv(40, 0);
    getimc(u, "VRNO", iv, 1, 1, 1, 1, lname, e);
    EXPECT_EQ(iv(1), 6);
    EXPECT_EQ(std::string(vt::trim_right(lname)), "SLC version number");
    getimc(u, "SSZ ", iv, num_sets, 1, num_sets, 1, lname, e);
    EXPECT_EQ(iv(3), 3);
    EXPECT_EQ(std::string(vt::trim_right(lname)), "SSZ - set sizes");
    vt::array1<std::string> names(40);
    std::int32_t ns = 0, chl = 0;
    getcvn(u, "STEL", names, 40, 1, ns, chl, lname, e);
    EXPECT_EQ(ns, qrinc3::mmel);  // up to the last element of P; U's names are not known
    EXPECT_EQ(chl, 12);
    EXPECT_EQ(std::string(vt::trim_right(names(2))), "bbbbbb");
    getcvn(u, "LSTL", names, 40, 1, ns, chl, lname, e);
    // The two name headers differ in width: 12 characters for STEL and 40 for LSTL.
    EXPECT_EQ(chl, 40);
    EXPECT_EQ(std::string(vt::trim_right(names(2))), "long bbbbbb");
    EXPECT_EQ(std::string(vt::trim_right(lname)), "LongSTEL - long set element names");
    getcvn(u, "CSCL", names, 40, 1, ns, chl, lname, e);
    EXPECT_EQ(ns, num_cs);  // every coefficient, while the directory has ncsdo
    EXPECT_EQ(names(1) + names(5) + names(6), "yyn");
    getcvn(u, "CSNM", names, 40, 1, ns, chl, lname, e);
    EXPECT_EQ(ns, 2);
    getimc(u, "LCNH", iv, 1, 1, 1, 1, lname, e);
    // The same 2 that was passed as ncsdo, which is also the number of names under CSNM.
    EXPECT_EQ(iv(1), 2);
    getimc(u, "SSMS", iv, 4, 1, 4, 1, lname, e);
    EXPECT_EQ(iv(2), 4);
    clseq(u, "keep", e);
}

TEST_F(CvlHeaders, NoKnownElementNamesGiveEmptyNameHeaders) {
    // Marks every set before the groups are written, so no set is left whose element names could
    // go to the file.
    for (std::int32_t s = 1; s <= kdkxcom1::numst; ++s) kdkxcom1::stelst(s) = 'u';
    std::string e;
    const std::int32_t u = write_and_reopen(2);
    // Starts at a value no header can give, so the 0 has to come from hahmd1.
    std::int32_t n = -1;
    hahmd1(u, "STEL", n, e);
    EXPECT_EQ(n, 0);
    hahmd1(u, "LSTL", n, e);
    EXPECT_EQ(n, 0);
    clseq(u, "keep", e);
}

struct header_case {
    std::int32_t c;
    bool updated;
    const char* header;  // empty: no header
};

TEST(CvlValueHeaders, FourDigitsOrLetterAndThree) {
    // An updated value has one character for the thousands and then the last three digits: 3005 is
    // X and 005, 6500 is [ and 500, 7001 is A and 001. The characters do not run on evenly, as 23
    // gives Q but 24 gives T. The rows sit on the limits: 9999 is the last number without update
    // and 24999 the last with it.
    for (const header_case& h :
         {header_case{12, false, "0012"}, header_case{12, true, "U012"}, header_case{3005, true, "X005"},
          header_case{6500, true, "[500"}, header_case{7001, true, "A001"}, header_case{23999, true, "Q999"},
          header_case{24999, true, "T999"}, header_case{25000, true, ""}, header_case{9999, false, "9999"},
          header_case{10000, false, ""}}) {
        std::string header;
        const bool ok = cvl_headers::value_header(h.c, h.updated, header);
        // After a refusal the content of header is not looked at; the result counts as no header.
        EXPECT_EQ(ok ? header : std::string(), h.header) << h.c;
    }
}

TEST_F(CvlHeaders, LongNames) {
    // Only R3 is marked, so I2 below shows the name without the postsim tag.
    kdkxcom1::cspostsim(R3) = 'y';
    EXPECT_EQ(cvl_headers::value_long_name(R3, false), "R3 [Postsim] label R3");
    EXPECT_EQ(cvl_headers::value_long_name(I2, true), "[Updated] I2 label I2");
    EXPECT_EQ(cvl_headers::value_long_name(I2, false), "I2 label I2");
    kdkxcom1::cslb(I2) = std::string(90, 'x');
    // The label alone has 90 characters, so the whole name has to be cut, and 70 is the length
    // that remains.
    EXPECT_EQ(cvl_headers::value_long_name(I2, false).size(), 70u);
}

}  // namespace
