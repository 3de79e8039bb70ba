// Switching the read or write unit of the data statements from one actual file to another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "modeltables/table_alloc.hpp"

// Closes the file open on unit (logical file lfnop, form lffop when writing; 0: none) and marks
// it "k" in afs(lfnop, fsno); opens newfil for reading (type 'r', status old) or appending
// (type 'w', status wro) as a header-array ('h') or text ('t') file; lfnop = newfno and
// afs(newfno, fsno) = type. A file that cannot be opened or positioned stops the run.
void kxcofl(std::string_view newfil, std::int32_t unit, std::int32_t& lfnop, char lffop, char type, char newfm,
            std::int32_t newfno, std::int32_t fsno, std::int32_t mmnfl, vt_tables::column2<char>& afs,
            std::int32_t recl, std::string& errmes);
