// Fixture of the auxiliary-file tests: default settings, an empty unit pool, a scratch directory
// with its own TEMP directory, and the model input writer's files for a model.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/kxdebg.hpp"
#include "files/unit_pool.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/kernel.hpp"
#include "platform/record_io.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "files/creation_info.hpp"
#include "tools/model_inputs/model_inputs.hpp"

// Puts the program's global state back to defaults before each test, gives the test a directory of
// its own with TEMP pointing inside it, and undoes both afterwards. A test normally calls inputs
// to write a model's files and then open_aux to open them from the same directory. The open units
// are left in kxun1, where TearDown finds and closes them. The static helpers build raw records
// for tests that write a file byte by byte.
class AuxFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        vtbas1_variables::reset();
        vtrun::reset();
        vtrun::apply_defaults(0);
        std::string releas;
        relinf(releas, e);
        vtscmp(e);
        vtssil(false, e);
        vtsrpt(false, 0, e);
        termination::reset();
        termination_types::reset();
        vtkern::set_fast_pauses(true);
        kdkxcom1::reset();
        kxbas1::reset();
        qrinc1::reset();
        kxun1::reset();
        kxlg1::reset();
        kxdebg::reset();
        mslave::isslave = false;
        std::int32_t u = 0;
        vtunit("begin", u, e);
        // Taken before TEMP is changed, since temp_directory_path may itself read TEMP. Being
        // static, it is worked out once and serves later tests in the process.
        static const std::filesystem::path root = std::filesystem::temp_directory_path();
        // Copied, because setenv may invalidate the pointer. An empty optional means TEMP was not
        // set, and TearDown then unsets it.
        if (const char* t = std::getenv("TEMP")) old_temp = t;
        dir = root /
              ("vtaux_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process number and test name keep parallel runs apart, but a number can come round
        // again, so leftovers are cleared first.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "tmp");
        ::setenv("TEMP", (dir / "tmp").c_str(), 1);
    }
    void TearDown() override {
        axs_splitting::reset();
        std::string m;
        for (std::int32_t u : {kxun1::axsun, kxun1::axtun}) {
            // A unit of 0 was not opened, and a test may have closed its own. Closing comes before
            // the directory is removed.
            if (u != 0 && vtio::is_open(u)) vtio::close_unit(u, false, m);
            termination_types::delete_file_handle(u);
        }
        std::filesystem::remove_all(dir);
        if (old_temp) ::setenv("TEMP", old_temp->c_str(), 1);
        else ::unsetenv("TEMP");
    }

    // The writer's files of model m (sizes n1, n2, n3), variant v, in the scratch directory.
    model_inputs::options inputs(const model_identity::model_program& m, std::int32_t n1 = 4, std::int32_t n2 = 3,
                                 std::int32_t n3 = 20, const std::string& variant = "",
                                 const std::string& variant_header = "") {
        model_inputs::options o;
        o.model = &m;
        o.outdir = dir.string();
        o.n1 = n1;
        o.n2 = n2;
        o.n3 = n3;
        o.variant = variant;
        o.variant_header = variant_header;
        std::string em;
        std::string eha(5, ' ');
        vteha(eha, em);
        // EXPECT rather than ASSERT: after a failed write the value read by vteha is still put
        // back.
        EXPECT_EQ(model_inputs::write_all(o), 0);
        vtseha(eha, em);
        return o;
    }

    // Opens both files of model m as a generated program does.
    void open_aux(const model_identity::model_program& m) {
        kxbas1::axsfil = (dir / std::string(m.base_name)).string();
        kxbas1::axtfil = kxbas1::axsfil;
        kxoaxf("kx", kxbas1::axsfil, kxbas1::axtfil, kxun1::axsun, kxun1::axtun, kxlg1::axsop, kxlg1::axtop, false,
               e);
    }

    std::vector<std::string> temp_files() const {
        // Directory order is unspecified, so callers should not rely on positions in the list.
        std::vector<std::string> v;
        for (const auto& f : std::filesystem::directory_iterator(dir / "tmp")) v.push_back(f.path().string());
        return v;
    }

    static std::string i4(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
    // The length stands before and after the payload, in the machine's byte order: "abc" becomes 4
    // + 3 + 4 = 11 bytes.
    static std::string framed(const std::string& payload) {
        const auto n = static_cast<std::int32_t>(payload.size());
        return i4(n) + payload + i4(n);
    }
    static std::string loop_rec(std::int32_t igno, char be) { return "    lp" + i4(igno) + std::string(1, be); }
    void write_bytes(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // when this returns; an existing file is replaced.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    std::filesystem::path dir;
    std::optional<std::string> old_temp;
    std::string e;
    vt_output::terminal_capture out;
};
