// Whether data of one kind on a file may be read where another kind is expected.
#pragma once

#include <string>

// Kind letters: r real, i integer, c character, d double. Equal letters match; without
// needexact r and d also match each other. A mismatch writes its explanation and gives false.
void vtcdt2(bool needexact, char extp, char newtp, bool& dtok, std::string& errmes);
// vtcdt2 with an exact match required, for an expected kind r, i or c.
void vtcdt(char extp, char newtp, bool& dtok, std::string& errmes);
