// Temporary names, deleting with retries, copying files and appending a text file to an open one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A free short name "vtxxN" + suffix in the current directory, made as an empty file (mode 0600)
// so that nobody else can take it; when all 99 are taken, "vtxx" + 19 digits + suffix, made the
// same way; "vtxxx" + suffix (not made) only when no file can be created there.
void vttmpn(std::string_view suffix, std::string& fname, std::string& errmes);
// As vttmpn, never giving nothis (letter case ignored) unless it falls back; the file is made
// with `mode` less the umask (the temporary log, which a stop keeps for the user, as any new
// file of the user's).
void vttmn2(std::string_view suffix, std::string_view nothis, std::string& fname, std::string& errmes,
            unsigned mode = 0600);

// A new empty file (mode 0600) "vt" + 19 digits + suffix in the TEMP directory (else "."),
// made exclusively; tmpnam receives its name.
void vtlahtmn(std::string_view suffix, std::string& tmpnam, std::string& errmes);

// Deletes the file with up to 6 tries; fataliffail stops the run when it is still there.
void vtd1fl(std::string_view thisfilename, bool fataliffail, std::string& errmes);
void vtdflifex(std::string_view thisfilename, bool fataliffail, std::string& errmes);
// One deletion attempt: methodtouse "opsys" (the file system) or "ardemos" (open and close
// with status delete).
void vttd1fl(std::string_view thisfilename, std::string_view methodtouse, std::string& errmes);

// Copies infile to outfile; a failed copy leaves an E text in errmes.
void vtcpfl(std::string_view infile, std::string_view outfile, std::string& errmes);

// Appends the lines of an old text file to the formatted file open on appendtounit.
void vtaptf(std::int32_t appendtounit, std::string_view appendfilename, std::string& errmes);

namespace delete_seam {
// The file-system delete used by vttd1fl "opsys"; tests replace it to script refusals.
using delete_function = bool (*)(const std::string& name, std::string& msg);
void set_delete_function(delete_function f);  // nullptr restores the real delete
}  // namespace delete_seam
