// READ and WRITE of set mappings: a mapping is a one-argument integer coefficient (domain csmpdm,
// codomain csmpcd) whose value at a domain element is the position of its image in the codomain.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// READ igno of a set mapping (rdtp 'e') from the file opened on actun, the terminal (rdfln -1)
// or, on the first pass after a preliminary pass stored them, the terminal-input work file
// (actun becomes qrinc1::rdtun). Only the positions the READ names (one element, a subset through
// its SUBSET chain, or the whole domain) change. dftopt: the text order of a text file.
void kxrmpe(std::int32_t igno, std::int32_t& actun, const vt::array1<std::int32_t>& fullargsetno,
            const vt::array1<std::int32_t>& argsetno, const vt::array1<std::int32_t>& argeltno, std::int32_t numsstouse,
            bool ignorepostsimss, std::string& dftopt, std::string& errmes);

// WRITE of set mapping csno to logical file flno (header-array when its form is 'h', else text on
// actun, 0 the terminal): wrmapc 'c' the codomain names, else element numbers; writearg the set
// written over (0 or less: the one element argeltno(1)); fndlnm composes the long name.
void kxwmap(std::int32_t flno, std::string_view thisheader, char wrmapc, std::int32_t csno, std::int32_t writearg,
            const vt::array1<std::int32_t>& fullargsetno, const vt::array1<std::int32_t>& argsetno,
            const vt::array1<std::int32_t>& argeltno, bool fndlnm, std::string_view longnamefromtabfile,
            std::int32_t actun, bool neltx, std::string_view wtmo, std::int32_t numsstouse, bool ignorepostsimss,
            std::string& errmes);
