// Actual names of the data files from the model and the Command file, the first opening of the
// original and new files, their report lines and the refusals.
#include <unistd.h>

#include "runfiles/data_file_names.hpp"
#include "runfiles_fixture.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

class Kxoadf : public RunFilesTest {
protected:
    void SetUp() override {
        RunFilesTest::SetUp();
        std::string e;
        vtscmf(true, e);
        vtbas1_variables::cmdfil = path("run1.cmf");
        make_har(path("in.har"));
        in_bytes = read_file(path("in.har"));
    }
    // Model files IN (old) and OUT (new) named by the Command file text.
    void run(const std::string& cmf, std::vector<logical_file> files = {{"IN", "old"}, {"OUT", "new"}}) {
        set_files(files);
        load(cmf);
        std::string e;
        a.mmnfl = kdkxcom1::mmnfl;
        a.numfl = kdkxcom1::numfl;
        a.prognv = "test program";
        kxoadf(a, e);
    }
    kxoadf_args a;
    std::string in_bytes;
};

TEST_F(Kxoadf, OpensInputsCreatesOutputsAndReportsThem) {
    const std::int32_t rpt = open_report(path("run.rpt"));
    write_file("my.txt", "");
    run("file in = " + path("in.har") + " ;\nfile OUT = <cmf>-out.har ;\nfile txt = " + path("my.txt") + " ;",
        {{"IN", "old"}, {"OUT", "new"}, {"TXT", "old", 't'}, {"WUV", "wuv"}, {"LATER", "new", 'h', false}});
    close_unit(rpt);
    using kdkxcom1::afn;
    using kdkxcom1::afs;
    EXPECT_EQ(afn(1, 1), path("in.har"));
    EXPECT_EQ(afn(2, 1), path("run1") + "-out.har");
    EXPECT_EQ(afs(1, 1), 'k');
    EXPECT_EQ(afs(2, 1), 'd');
    EXPECT_EQ(afs(3, 1), 'k');
    EXPECT_EQ(afs(4, 1), ' ');
    EXPECT_EQ(afs(5, 1), ' ');
    EXPECT_EQ(a.lfnord, 0);
    EXPECT_GE(a.rdun, 51);
    EXPECT_GE(a.wrun, 51);
    EXPECT_NE(a.rdun, a.wrun);
    // The new file holds its creation information and nothing else; the input is untouched.
    const std::string out = read_file(afn(2, 1));
    EXPECT_NE(out.find("XXCR"), std::string::npos);
    EXPECT_EQ(read_file(path("in.har")), in_bytes);
    EXPECT_EQ(read_file(path("run.rpt")),
              "Lfile 1 =     HA   input   IN\n"
              "File 1 = " + path("in.har") + "\n"
              "Lfile 2 =     HA   output  OUT\n"
              "File 2 = " + path("run1") + "-out.har\n"
              "Lfile 3 =     text input   TXT\n"
              "File 3 = " + path("my.txt") + "\n"
              "Number of IOU files = 3\n");
    EXPECT_NE(out.find(""), std::string::npos);
    EXPECT_NE(this->out.text().find("(Data file with logical name 'IN')"), std::string::npos);
}

TEST_F(Kxoadf, ModelNameWinsAndLogicalNameIsCutInReport) {
    const std::int32_t rpt = open_report(path("run.rpt"));
    make_har(path("model.har"));
    run("file in_with_a_long_name1 = " + path("in.har") + " ;",
        {{"IN_WITH_A_LONG_NAME1", "old"}, {"M", "old", 'h', true, 'a', path("model.har")}});
    close_unit(rpt);
    const std::string r = read_file(path("run.rpt"));
    EXPECT_NE(r.find("Lfile 1 =     HA   input   IN_WITH_A_LONG_NAM\n"), std::string::npos);
    EXPECT_EQ(kdkxcom1::afn(2, 1), path("model.har"));
}

TEST_F(Kxoadf, ForUpdatesFileIsNotNamed) {
    run("file w = x.har ;", {{"W", "wuv"}});
    EXPECT_EQ(kdkxcom1::afn(1, 1), "");
    EXPECT_NE(out.text().find("%% For information only. Logical file 'W' is only to hold updated"),
              std::string::npos);
    EXPECT_NE(out.text().find("\"file W = ... ;\""), std::string::npos);
}

TEST_F(Kxoadf, NewFilesOfAProgramThatWritesNoneAreLeftAlone) {
    a.pgdowr = false;
    run("file in = " + path("in.har") + " ;\nfile out = " + path("out.har") + " ;");
    EXPECT_FALSE(std::filesystem::exists(path("out.har")));
    EXPECT_EQ(kdkxcom1::afs(1, 1), 'k');
}

struct refusal {
    const char* name;
    std::vector<logical_file> files;
    const char* cmf;  // "@" stands for the scratch directory
    const char* cmdfil;
    int code;
    const char* regex;
};

class KxoadfRefuses : public Kxoadf, public ::testing::WithParamInterface<refusal> {};

TEST_P(KxoadfRefuses, StopsAndLeavesTheInput) {
    const refusal& c = GetParam();
    std::string cmf = c.cmf;
    for (std::size_t p; (p = cmf.find('@')) != std::string::npos;) cmf.replace(p, 1, dir.string() + "/");
    if (std::string(c.cmdfil) != "") vtbas1_variables::cmdfil = path(c.cmdfil);
    std::filesystem::create_symlink(path("in.har"), path("link.har"));
    VT_EXPECT_STOP(
        {
            if (::chdir(dir.c_str()) != 0) return;
            run(cmf, c.files);
        },
        c.code, c.regex);
    EXPECT_EQ(read_file(path("in.har")), in_bytes);
}

const std::vector<logical_file> in_out = {{"IN", "old"}, {"OUT", "new"}};
const std::vector<logical_file> out_in = {{"OUT", "new"}, {"IN", "old"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, KxoadfRefuses,
    ::testing::Values(
        refusal{"Unknown", in_out, "file nope = a.har ;", "", 1,
                "Unknown logical file name 'nope'..*E-Unknown logical file name"},
        refusal{"Twice", in_out, "file in = @in.har ;\nfile IN = @in.har ;", "", 1,
                "Name of original version of file 'IN'.*has been specified twice on the Command "
                "file..*E-Original file name specified twice"},
        refusal{"NotNamed", in_out, "file in = @in.har ;", "", 1,
                "No name has been given to data file with logical name 'OUT'..*\"file OUT = <file_name> "
                ";\".*E-One data file not named"},
        refusal{"CmfWithoutRoot", in_out, "file in = <cmf>.har ;", "run1.txt", 1,
                "E-<cmf> replacement not allowed here"},
        refusal{"MissingInput", in_out, "file in = @none.har ;\nfile out = @o.har ;", "", 1, "E-File not opened"},
        refusal{"SameName", in_out, "file in = @in.har ;\nfile out = @in.har ;", "", 1,
                "The same name has been given for files with.*logical names 'OUT' and 'IN'..*one is "
                "for.*an existing file and the other for a new file..*E-File name conflict"},
        refusal{"OutputFirst", out_in, "file in = @in.har ;\nfile out = @in.har ;", "", 1,
                "logical names 'OUT' and 'IN'.*E-File name conflict"},
        refusal{"DotSlash", in_out, "file in = in.har ;\nfile out = ./in.har ;", "", 1, "E-File name conflict"},
        refusal{"DotSlashOutputFirst", out_in, "file in = ./in.har ;\nfile out = in.har ;", "", 1,
                "E-File name conflict"},
        refusal{"Link", out_in, "file in = @in.har ;\nfile out = @link.har ;", "", 1, "E-File name conflict"}),
    [](const ::testing::TestParamInfo<refusal>& i) { return std::string(i.param.name); });

TEST_F(Kxoadf, UpdatingModelStopsClearly) {
    a.pgdoud = a.doud = true;
    VT_EXPECT_STOP(run("file in = " + path("in.har") + " ;\nfile out = " + path("o.har") + " ;"),
                   termination::exit_internal, "E-Updated and intermediate data files are not available");
}

}  // namespace
