// Stand-in until closing of files lands.
#include "files/close_files_standin.hpp"

#include "platform/record_io.hpp"
#include "runtime/termination_types.hpp"

void clfile(std::int32_t unit, std::string_view status, std::string& errmes) {
    (void)errmes;
    std::string msg;
    if (vtio::close_unit(unit, status == "delete", msg) == vtio::st_ok) termination_types::delete_file_handle(unit);
}

void clseq(std::int32_t unit, std::string_view status, std::string& errmes) { clfile(unit, status, errmes); }

void vttios(std::int32_t iostat) { (void)iostat; }
