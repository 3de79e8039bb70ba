// The command file's parameters <p0>..<p9> and the new command file of "-newcmf=" (both set
// from the command line by cmdfile/command_options), and the reading of the command file at
// start-up as the model programs do it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads the command file thiscmfname, replaces the parameter references of every line and
// keeps the lines in the store's raw lines; with "-newcmf=" writes them to the new command
// file, whose name newcmfname receives (blank otherwise; kxbas1::newcmffilewritten says).
void kxrwcmf(std::string_view thiscmfname, std::string& newcmfname, std::string& errmes);

// The start-up steps around the command file, after the input choice (kxcop): with a command
// file (iscmdf, open on cmdfun) the parameters are replaced, the new command file written, the
// store sized and filled and the debug options applied; without one the store is made empty.
void read_command_file(bool iscmdf, std::int32_t cmdfun, std::string& errmes);
