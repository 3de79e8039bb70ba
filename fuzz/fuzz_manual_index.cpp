// The local manual's topic index: the input is the manual in the package directory; a message's
// reference is written and a topic looked up, both from the index read.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "manualrefs/vtmanref.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vt_fuzz::run_input([&] {
        vt_fuzz::write_scratch("vtmanual.htm", data, size);
        std::string errmes;
        vtmanref::manreftt("vtd3.2", "", errmes);
        std::string sec, title;
        bool extra = false;
        vt::array1<std::string> notes(10, std::string(80, ' '));
        vtmanref::vtwhichmanref("vtd3.2", sec, title, extra, 10, notes, errmes);
    });
    return 0;
}
