// Stand-in until the open routines land.
#include "files/opflpn_standin.hpp"

#include "platform/record_io.hpp"

void opflpn(std::int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            bool& openok, std::string& errmes) {
    (void)errmes;
    vtio::OpenOptions opts;
    opts.status = std::string(status);
    opts.form = ftype == "formatted" ? vtio::Form::formatted : vtio::Form::unformatted;
    std::string msg;
    openok = vtio::open_unit(unit, std::string(fname), opts, msg) == vtio::st_ok;
}
