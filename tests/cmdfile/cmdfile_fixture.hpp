// Shared set-up of the command-file tests: that of the file-layer tests (fresh settings, unit
// pool, scratch directory, terminal captured), an empty store, and a command file read into the
// store from a text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cmdfile/cmd_statements.hpp"
#include "closure/kxanalpolclosure.hpp"
#include "closure/kxclospluszeros.hpp"
#include "cmdfile/kx48or.hpp"
#include "cmdfile/kxchel.hpp"
#include "cmdfile/kxmkow.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "cmdfile/kxstmnz.hpp"
#include "cmdfile/newtl.hpp"
#include "cmdfile/newtr.hpp"
#include "cmdfile/newtrptlog.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/kxrun1.hpp"
#include "modeltables/kxincf.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/block_resets.hpp"
#include "runtime/termination.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "cmdfile/vtcm.hpp"
#include "files/files_fixture.hpp"
#include "files/kxdebg.hpp"
#include "files/unit_pool.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/kernel.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "support/death_helpers.hpp"

class CmdFileTest : public FilesTest {
protected:
    // Every block to its start state first: the file-layer set-up then gives its fresh settings.
    void SetUp() override {
        block_resets::reset_all();
        FilesTest::SetUp();
    }

    static std::string read_file(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The lines of text become the raw lines of the store.
    static void set_lines(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t from = 0;
        while (from < text.size()) {
            std::size_t nl = text.find('\n', from);
            if (nl == std::string::npos) nl = text.size();
            lines.push_back(text.substr(from, nl - from));
            from = nl + 1;
        }
        std::string e;
        vtcm::vtalcmfl(static_cast<std::int32_t>(lines.size()), e);
        vtcm::numcmflines = 0;
        for (const auto& l : lines) vtcm::cmflines(++vtcm::numcmflines) = l;
    }

    // Reads text as a command file into a new store: both passes, as the main program does.
    static void load(const std::string& text) {
        std::string e = "E-Store";
        vtcm::reset();
        set_lines(text);
        vtcm::vtalcm("p", 1, 1, e);
        kxrcmf(true, e);
        vtcm::vtalcm("d", vtcm::ncm, vtcm::cmst(1), e);
        kxrcmf(false, e);
    }

    static std::vector<std::string> stored() {
        std::vector<std::string> r;
        for (std::int32_t k = 1; k <= vtcm::ncm; ++k) r.emplace_back(vtcm::statement_text(k));
        return r;
    }

};
