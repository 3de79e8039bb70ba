// Record markers: an old unformatted file opened as a program opens one (a file in the foreign
// layout is converted into a temporary copy), every record read, and the unit closed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/record_io.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vt_fuzz::run_input([&] {
        const std::string path = vt_fuzz::write_scratch("input.bin", data, size);
        std::string errmes, msg;
        std::int32_t unit = 0;
        vtunit("new", unit, errmes);
        bool openok = false;
        opflpn(unit, path, "old", "unformatted", openok, errmes);
        if (!openok) return;
        std::vector<std::byte> record;
        while (vtio::read_record_all(unit, record, msg) == 0) {
        }
        clseq(unit, "keep", errmes);
    });
    return 0;
}
