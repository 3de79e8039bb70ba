// File names and what is attached to units: existence, full path names, report lines naming
// the file on a unit, the question after a failed open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Trimmed length of a name, at least 1.
std::int32_t nlfnam(std::string_view name, std::int32_t maxlen, std::string& errmes);

// Whether a file is connected to the unit. With erroriffail a missing file is reported and,
// unless the run is stopping or already failing, stops the run (class 15500 when
// typeerroriffail is "fatal", else 15300).
void vtflatun(std::int32_t thisunit, bool erroriffail, std::string_view typeerroriffail, bool& isfileattached,
              std::string& errmes);

// Whether the named file exists (a directory does not count).
void vtflexst(std::string_view filename, bool& fileexists, std::string& errmes);

// Full name from a directory and a name relative to it ("./", "../" and subdirectories are
// resolved; an absolute name stands as it is). The result may have up to
// max(512, fullname_width) characters.
void vtflpn(std::string_view directoryname, std::string_view relativename, std::string& fullname,
            std::string& errmes, std::size_t fullname_width = 512);
void vtflfn(std::string_view directoryname, std::string_view shortfilename, std::string& fullfilename,
            std::string& errmes, std::size_t fullname_width = 512);

// Line "<fldesc> = <name of the file on flunit>" in the report file, when there is one.
void vtfnrp(std::string_view fldesc, std::int32_t flunit, std::string& errmes);

// Lines naming the file on filun after a message; outun 0 is the terminal, else a file unit.
void vtiefn(std::int32_t outun, std::int32_t filun, std::string_view mes, std::string& errmes);
// The same line for a file given by its name.
void vtienm(std::int32_t outun, std::string_view name, std::string_view mes, const std::string& errmes);

// After a failed open: whether to try another name (recovery mode only, else the run stops).
void vtdfnm(bool& tryag, std::string& errmes);
