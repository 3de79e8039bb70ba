// Stand-in until the header-array index lands.
#include "headerarray/har_files_standin.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "headerarray/ha_records.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_text.hpp"

namespace {
// unit -> (header name without trailing blanks, position of its name record)
std::map<std::int32_t, std::vector<std::pair<std::string, std::int64_t>>>& store() {
    static std::map<std::int32_t, std::vector<std::pair<std::string, std::int64_t>>> s;
    return s;
}
}  // namespace

namespace read_header_methods {
void create_har_file_index(std::int32_t unitnr) {
    // The subscript creates the unit's list when there is none, so a file without headers is still
    // a known unit. Clearing drops what an earlier file left.
    auto& idx = store()[unitnr];
    idx.clear();
    const std::int64_t size = vtio::file_size(unitnr);
    std::vector<std::byte> payload;
    for (;;) {
        const std::int64_t pos = vtio::stream_position(unitnr);
        // Positions count from 1, so a file of 300 bytes is finished when the position reaches
        // 301.
        if (pos < 1 || pos > size) break;
        std::int32_t len = 0;
        ha_records::read_length_at(unitnr, pos, len);
        std::string msg;
        // A read of zero bytes only sets the position back to pos. The length was just looked at,
        // and read_record has to start at the record's beginning again.
        vtio::stream_read(unitnr, pos, nullptr, 0, msg);
        ha_records::read_record(unitnr, payload, 0, "create_har_file_index", 1);
        // A name record is recognised by its length alone; other records are passed over, but must
        // still be read to reach the next one.
        if (len == ha_records::name_record_len) {
            std::string name(reinterpret_cast<const char*>(payload.data()), payload.size());
            idx.emplace_back(std::string(vt::trim_right(name)), pos);
        }
    }
}
}  // namespace read_header_methods

namespace har_files {
void remove_har_file_index(std::int32_t unitnr) {
    store().erase(unitnr);
}

void add_to_index(std::int32_t unitnr, std::string_view header, std::int64_t pos) {
    store()[unitnr].emplace_back(std::string(vt::trim_right(header)), pos);
}

std::int64_t header_position(std::int32_t unitnr, std::string_view header) {
    auto it = store().find(unitnr);
    // An unknown unit and an unknown header give the same answer, -1. Using find here avoids
    // creating an empty list for the unit.
    if (it == store().end()) return -1;
    // Names are compared in list order and the first match wins when a name was entered twice.
    for (const auto& [name, pos] : it->second)
        if (vt::equal_nocase(name, vt::trim_right(header))) return pos;
    return -1;
}

bool file_has_header(std::int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader) {
    // Headers of the old layout have no sub-headers.
    if (subheader && !vt::is_blank(*subheader)) return false;
    return header_position(unitnr, header) >= 0;
}
}  // namespace har_files
