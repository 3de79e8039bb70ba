// A parameterised test's name from a text of its case: every character that may not stand in a
// test name becomes "_", so the name is the same at every discovery.
#pragma once

#include <cctype>
#include <string>

namespace vt_test {

inline std::string param_name(std::string text) {
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

}  // namespace vt_test
