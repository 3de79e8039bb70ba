// The reference of the Command file (docs/command-file.md) lists every statement template the
// reader accepts, as the table holds it.
#include <fstream>
#include <iterator>

#include "cmdfile_fixture.hpp"

namespace {

using CommandFileDoc = CmdFileTest;

TEST_F(CommandFileDoc, EveryTemplateOfTheTableIsListed) {
    std::ifstream in(VT_COMMAND_FILE_DOC, std::ios::binary);
    ASSERT_TRUE(in) << VT_COMMAND_FILE_DOC;
    std::string doc{std::istreambuf_iterator<char>(in), {}};
    // In the table a "|" of a template is written "\|".
    for (std::size_t at = doc.find("\\|"); at != std::string::npos; at = doc.find("\\|", at)) doc.erase(at, 1);
    vt::array1<std::string> scmd;
    std::int32_t n = 0;
    std::string e;
    input_options(scmd, n, e);
    ASSERT_EQ(n, 119);
    for (std::int32_t i = 1; i <= n; ++i)
        EXPECT_NE(doc.find("`" + scmd(i) + "`"), std::string::npos) << scmd(i);
}

}  // namespace
