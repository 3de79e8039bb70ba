// Whether two names are one file: the identity of an existing file (its device and inode, links
// followed, so hard and symbolic links lead to it) and the rules by which names of files not
// there yet are taken for one. Every "is this the same file?" of the run asks here.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace file_identity {

// What tells one existing file from another, whatever it is called.
struct id {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const id&) const = default;
};

// The identity of the file a status describes (one the caller has taken with stat or fstat).
[[nodiscard]] id of(const struct stat& st);

// The identity of the regular file or folder that `name` leads to (links followed); none when
// there is no such file, or it is something else (a terminal, a pipe, a device: two names of
// one terminal are not one file that a run could write over).
[[nodiscard]] std::optional<id> of_file(const std::string& name);

// How the text of two names compares.
enum class letter_case { exact, ignored };
// Whether trailing blanks belong to a name or only fill its field.
enum class trailing_blanks { padding, part_of_name };
// What makes two names one file when the files themselves cannot say (a name not there yet):
// nothing (only existing files are compared), the same text, or the same text or the same place
// as the system resolves it (`vtfs::resolved_name`: the real path of the folder and the last
// component, so that ".." after a link goes where the kernel goes).
enum class by_name { nothing, same_text, same_place };

struct name_rule {
    by_name names = by_name::nothing;
    letter_case letters = letter_case::exact;
    trailing_blanks blanks = trailing_blanks::padding;
};

// The names as they are given, and only the file system decides: one existing file.
inline constexpr name_rule existing_files{by_name::nothing, letter_case::exact, trailing_blanks::part_of_name};

// Whether `a` and `b` stand for one file: both lead to one existing file (`of_file`), or the
// names alone make them one under `rule`. An empty name (blank, where blanks are padding) never
// matches.
[[nodiscard]] bool same_file(std::string_view a, std::string_view b, const name_rule& rule);

}  // namespace file_identity
