// A header-array file open for reading through the library's header-array reader: its headers,
// each header's facts (kind, sizes, long name, set and element information) and its values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace show_results {

// One header's facts, as the file holds them.
struct header_facts {
    std::string name;
    std::string long_name;
    char kind = ' ';                    // 'r' real, 'd' double, 'i' integer, 'c' character
    std::vector<std::int64_t> sizes;    // one per dimension (a character header: the strings)
    std::int64_t count = 0;             // values (strings) in all
    std::int32_t string_length = 0;     // characters of each string
    // Set and element information, when the header carries it: one set name per dimension, and
    // each dimension's element names (empty when the file gives none for it).
    bool has_sets = false;
    std::vector<std::string> set_names;
    std::vector<std::vector<std::string>> elements;
};

class har_file {
  public:
    // Opens the file; ok() says whether it opened, error() why not.
    explicit har_file(const std::string& path);
    ~har_file();
    har_file(const har_file&) = delete;
    har_file& operator=(const har_file&) = delete;

    bool ok() const { return open_; }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

    // The file's headers in their order on the file.
    std::vector<std::string> headers() const;
    bool has(std::string_view header) const;
    // The facts of a header the file has; false (with error()) when its sizes cannot be held.
    bool facts(std::string_view header, header_facts& f);
    // The values of a header of that kind, first dimension fastest; empty when it has none.
    std::vector<double> numbers(const header_facts& f);
    std::vector<std::string> strings(const header_facts& f);

  private:
    std::string path_;
    std::int32_t unit_ = 0;
    bool open_ = false;
    std::string echo_ = std::string(5, ' ');
    std::string error_;
};

}  // namespace show_results
