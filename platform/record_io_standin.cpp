// Stand-in for the record units until the real layer arrives: sequential formatted files only.
#include <cstdio>
#include <map>

#include "platform/record_io.hpp"

namespace vtio {

namespace {
// An entry enters the map only after fopen succeeds and leaves it at close, so f is never null in
// a stored unit.
struct Unit {
    std::FILE* f = nullptr;
    std::string name;
};
std::map<std::int32_t, Unit>& units() {
    static std::map<std::int32_t, Unit> u;
    return u;
}
}  // namespace

int open_unit(std::int32_t unit, const std::string& name, const OpenOptions& opts, std::string& msg) {
    if (units().count(unit)) {
        msg = "unit already open";
        return 1;
    }
    // The order of the tests matters: read_only wins over append, and status counts only when
    // neither is set. "r" and "r+" fail on a missing file, while "a+" creates it.
    const char* mode = opts.read_only ? "r" : (opts.append ? "a+" : (opts.status == "old" ? "r+" : "w+"));
    std::FILE* f = std::fopen(name.c_str(), mode);
    if (!f) {
        msg = "cannot open " + name;
        return 2;
    }
    units()[unit] = Unit{f, name};
    return st_ok;
}

int close_unit(std::int32_t unit, bool delete_file, std::string& msg) {
    auto it = units().find(unit);
    if (it == units().end()) return st_ok;
    // fclose writes out what stdio still buffers, so a failed write may first show here.
    int st = std::fclose(it->second.f) == 0 ? st_ok : 3;
    if (delete_file) std::remove(it->second.name.c_str());
    // Erased last, because the removal above still reads the name from this entry.
    units().erase(it);
    if (st) msg = "close failed";
    return st;
}

bool is_open(std::int32_t unit) { return units().count(unit) != 0; }

int write_line(std::int32_t unit, std::string_view line, std::string& msg) {
    auto it = units().find(unit);
    if (it == units().end()) {
        msg = "unit not open";
        return 4;
    }
    std::FILE* f = it->second.f;
    // An empty line passes the length test with 0 == 0 and leaves just the newline.
    if (std::fwrite(line.data(), 1, line.size(), f) != line.size() || std::fputc('\n', f) == EOF) {
        msg = "write failed";
        return 5;
    }
    return st_ok;
}

bool inquire_unit(std::int32_t unit, UnitInfo& info) {
    auto it = units().find(unit);
    // Reset first, so an unconnected unit reports opened false and size -1 rather than a previous
    // call's values.
    info = UnitInfo{};
    if (it == units().end()) return true;
    info.opened = true;
    info.name = it->second.name;
    return true;
}

}  // namespace vtio
