// Scratch stream files for the header-array benchmarks: a name in the temporary directory, and
// opening and closing it on a fixed unit.
#pragma once

#include <cstdint>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/record_io.hpp"

namespace bench_stream {

// The process number is part of the name, so that benchmarks running side by side keep apart.
inline std::string file_name(const std::string& prefix, const char* what) {
    return (std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" + what + ".har"))
        .string();
}

inline void open(std::int32_t unit, const std::string& name, const char* status) {
    vtio::OpenOptions o;
    o.status = status;
    o.access = vtio::Access::stream;
    o.form = vtio::Form::unformatted;
    std::string msg;
    if (vtio::open_unit(unit, name, o, msg) != 0) std::fprintf(stderr, "open %s: %s\n", name.c_str(), msg.c_str());
}

inline void close(std::int32_t unit) {
    std::string msg;
    vtio::close_unit(unit, false, msg);
}

}  // namespace bench_stream
