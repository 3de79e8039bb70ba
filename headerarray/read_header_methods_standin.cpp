// Stand-in until the header parser lands: every name record starts a header.
#include "headerarray/read_header_methods_standin.hpp"

#include <string>
#include <vector>

#include "headerarray/ha_records.hpp"
#include "headerarray/har_files.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_text.hpp"

namespace read_header_methods {
// Walks the records from the unit's current position to the end of the file and adds a header,
// with just its name and position, for each record as long as a name record. Records of other
// lengths are read and passed over.
void create_har_file_index(std::int32_t unitnr) {
    har_files::ensure_har_file_index(unitnr);
    const std::int64_t size = vtio::file_size(unitnr);
    std::vector<std::byte> payload;
    std::string msg;
    for (;;) {
        const std::int64_t pos = vtio::stream_position(unitnr);
        if (pos < 1 || pos > size) break;
        std::int32_t len = 0;
        ha_records::read_length_at(unitnr, pos, len);
        // Puts the unit at the record's first byte, so that read_record takes the leading length
        // along with the payload and leaves the unit at the next record.
        vtio::stream_read(unitnr, pos, nullptr, 0, msg);
        ha_records::read_record(unitnr, payload, 0, "create_har_file_index", 1);
        if (len != ha_records::name_record_len) continue;
        header_index_types::header_index* h = nullptr;
        header_index_types::header_index_init(h);
        const std::string name(reinterpret_cast<const char*>(payload.data()), payload.size());
        h->header_name = str(vt::trim_right(name));
        h->pos = pos;
        har_files::add_header_to_har_file(unitnr, h);
        header_index_types::header_index_release(h);
    }
}
}  // namespace read_header_methods
