// Shared set-up of the run-file tests: that of the command-file tests (fresh settings, unit pool,
// scratch directory, terminal captured, a Command file read into the store), fresh run-file
// blocks and a small file table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/vtcm.hpp"
#include "files/creation_info.hpp"
#include "files/open_files.hpp"
#include "headerarray/closing.hpp"
#include "platform/record_io.hpp"
#include "cmdfile/cmdfile_fixture.hpp"
#include "files/kxdebg.hpp"
#include "files/unit_pool.hpp"
#include "memory/psimmod1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_os_services.hpp"
#include "support/death_helpers.hpp"
#include "runfiles/run_file_guard.hpp"

struct logical_file {
    logical_file(std::string n, std::string t, char f = 'h', bool s = true, char st = ' ', std::string a = "")
        : name(std::move(n)), typ(std::move(t)), fm(f), sm(s), stat(st), anam(std::move(a)) {}
    std::string name;    // logical name
    std::string typ;     // "old", "new" or "wuv"
    char fm;             // 'h', 't', 'g'
    bool sm;
    char stat;           // 'a': the model gives the actual name
    std::string anam;    // that name
};

class RunFilesTest : public CmdFileTest {
protected:
    void SetUp() override {
        CmdFileTest::SetUp();
        std::string e;
        vtscmp(e);
        kxdebg::reset();
        kxbas1::reset();
        kxun1::reset();
        kxlg1::reset();
        run_file_guard::reset();
        kxslc1::reset();
        kxslc2::reset();
        niouf::reset();
        psimmod1::reset();
        vtcm::reset();
        termination::reset();
        mslave::isslave = mslave::ismaster = false;
    }

    // A file table of the given files with `spare` rows beyond them, afn and afs blank.
    static void set_files(const std::vector<logical_file>& files, std::int32_t spare = 1) {
        using namespace kdkxcom1;
        numfl = static_cast<std::int32_t>(files.size());
        mmnfl = numfl + spare;
        fllnam.set_rows(mmnfl);
        flstat.set_rows(mmnfl, ' ');
        flanam.set_rows(mmnfl);
        fltyp.set_rows(mmnfl);
        flfm.set_rows(mmnfl, ' ');
        fludst.set_rows(mmnfl, 'n');
        flsm.set_rows(mmnfl, false);
        flrls.set_rows(mmnfl, 0);
        flntru.set_rows(mmnfl, 0);
        fltempcopy.set_rows(mmnfl, ' ');
        fludh1.set_rows(mmnfl);
        afn.set_rows(mmnfl, std::string());
        afs.set_rows(mmnfl, ' ');
        for (std::int32_t i = 1; i <= numfl; ++i) {
            const auto& f = files[static_cast<std::size_t>(i - 1)];
            fllnam(i) = f.name;
            fltyp(i) = f.typ;
            flfm(i) = f.fm;
            flsm(i) = f.sm;
            flstat(i) = f.stat;
            flanam(i) = f.anam;
        }
    }

    // A header-array file holding only its creation information.
    static void make_har(const std::string& name) {
        std::string e;
        std::int32_t u = 0;
        vtuni2("new", u, "TSTHAR", e);
        bool ok = false;
        opflpn(u, name, "new", "header", ok, e);
        ASSERT_TRUE(ok);
        wrcref(u, "test program", "header", e);
        clnwhf(u, "keep", e);
        vtuni2("end", u, "", e);
    }

    // A formatted file on a new unit, used as the report file.
    static std::int32_t open_report(const std::string& name) {
        std::string e;
        std::int32_t u = 0;
        vtuni2("new", u, "TSTRPT", e);
        bool ok = false;
        opflpn(u, name, "new", "formatted", ok, e);
        vtsrpt(true, u, e);
        return u;
    }
    static void close_unit(std::int32_t u) {
        std::string msg;
        vtio::close_unit(u, false, msg);
    }

};
