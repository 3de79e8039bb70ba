// Whether two names are one file.
#include "platform/file_identity.hpp"

#include "platform/ascii_case.hpp"
#include "platform/fs_process.hpp"

namespace file_identity {

namespace {

// Only a shorter view of the same text: "a.txt  " gives "a.txt", and a name of blanks alone gives
// the empty view, which same_file turns away.
std::string_view without_padding(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

bool same_text(std::string_view a, std::string_view b, letter_case letters) {
    return letters == letter_case::exact ? a == b : vt::equal_nocase(a, b);
}

}  // namespace

id of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<id> of_file(const std::string& name) {
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;
    return of(st);
}

bool same_file(std::string_view a, std::string_view b, const name_rule& rule) {
    if (rule.blanks == trailing_blanks::padding) {
        a = without_padding(a);
        b = without_padding(b);
    }
    // Two blank names would otherwise match by their text.
    if (a.empty() || b.empty()) return false;
    // Under by_name::nothing equal text is not enough: a name that is not there does not even
    // match itself.
    if (rule.names != by_name::nothing && same_text(a, b, rule.letters)) return true;
    const std::string na(a), nb(b);
    const std::optional<id> ia = of_file(na);
    // Two empty optionals compare equal, so without the first test two missing files would count
    // as one.
    if (ia && ia == of_file(nb)) return true;
    if (rule.names != by_name::same_place) return false;
    return same_text(vtfs::resolved_name(na), vtfs::resolved_name(nb), rule.letters);
}

}  // namespace file_identity
