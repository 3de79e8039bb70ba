// Text data files: opened as an old formatted file and read array by array (reals into a block
// of a 10x10x10 array, strings into their own array) until a read fails or the file ends.
#include <cstdint>
#include <string>
#include <vector>

#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "fuzz/fuzz_support.hpp"
#include "textdata/rwrictx.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vt_fuzz::run_input([&] {
        const std::string path = vt_fuzz::write_scratch("input.txt", data, size);
        std::string errmes;
        std::int32_t unit = 0;
        vtunit("new", unit, errmes);
        bool openok = false;
        opflpn(unit, path, "old", "formatted", openok, errmes);
        if (!openok) return;
        const textdata::txsets sets;
        for (int k = 0; k < 8; ++k) {
            const bool strings = k % 4 == 3;
            std::vector<float> big(1000, -7.0f);
            std::vector<char> chars(40, '.');
            textdata::txarrays a;
            if (strings) {
                a.usechararray = true;
                a.chararray = chars;
                a.lenstringsinmemory = a.lenstringstoreadorwrite = 4;
            } else {
                a.usesinglearray = true;
                a.singlearray = big;
            }
            vt::array1<std::int64_t> d(15, 1), st(15, 1), count(15, 1);
            d(1) = 10, d(2) = strings ? 1 : 10, d(3) = strings ? 1 : 10;
            st(1) = 2;
            std::string order;
            bool ok = false;
            rwrictxss('r', unit, false, false, strings ? 1 : 3, d, st, a, count, order, " ", false, 0, {}, true,
                      false, "X", vt::array1<std::int32_t>(15, 0), vt::array1<std::int64_t>(15, 0), sets, false,
                      ok, false, "", "", errmes);
            if (!ok) break;
        }
        clseq(unit, "keep", errmes);
    });
    return 0;
}
