// Set-up shared by the tests of opening, conversion and creation information: the file-layer
// fixture plus an empty open-file registry and TEMP pointing into the scratch directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/open_files.hpp"
#include "platform/record_io.hpp"
#include "files_fixture.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runfiles/run_file_guard.hpp"

class OpenTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        termination_types::reset();
        run_file_guard::reset();
        oseq::reset();
        vtcvnm::reset();
        vtbas1_variables::envvaluetempknown = true;
        vtbas1_variables::envvaluetempasstring = dir.string();
        std::string e;
        vtscmp(e);  // the compiler code that start-up stores
    }

    void TearDown() override {
        // No converted copy may outlive a test.
        for (const std::string& n : listing()) EXPECT_EQ(n.find(".tmg"), std::string::npos) << n;
        FilesTest::TearDown();
    }

    std::int32_t new_unit() {
        std::string e;
        std::int32_t u = 0;
        vtunit("new", u, e);
        return u;
    }
    static std::string slurp(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Names of the files in the scratch directory.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        return names;
    }
    bool registered(std::int32_t unit) const {
        for (auto* f = termination_types::ft_start.get(); f != nullptr; f = f->next.get())
            if (f->unit_nr == unit) return true;
        return false;
    }
};
