// Stand-in until the run-control settings land.
#include "runtime/vtrcon_standin.hpp"

#include "runtime/vt_text.hpp"

namespace {
struct settings {
    char rec = 'r', sil = 'n', sti = 'n', sif = 'n', stp = 'n', rpt = 'n', wer = 'n', log = 'n';
    char dro = 'n', dre = 'n', dupfat = 'd', dupocc = 'n';
    std::int32_t stiun = -1, sifun = -1, logun = -1, rptun = -1, droun = -1000, dreun = -1000;
    std::string drofl, drefl;
};
settings s;
}  // namespace

namespace vtrun {
void reset() { s = settings{}; }
void apply_defaults(std::int32_t) { s = settings{}; }
}  // namespace vtrun

void vtsrec(bool isrec, std::string&) { s.rec = isrec ? 'r' : 'n'; }
void vtssil(bool issil, std::string&) { s.sil = issil ? 's' : 'n'; }
void vtssif(bool sif, std::int32_t sifun, std::string&) {
    s.sif = sif ? 'y' : 'n';
    if (sif) s.sifun = sifun;
}
void vtsstp(bool isstop) { s.stp = isstop ? 'y' : 'n'; }
void vtsrpt(bool isrpt, std::int32_t rptun, std::string&) {
    s.rpt = isrpt ? 'y' : 'n';
    if (isrpt) s.rptun = rptun;
}
void vtswer(bool iswerr, std::string&) { s.wer = iswerr ? 'y' : 'n'; }
void vtslog(bool islog, std::int32_t logun, std::string_view outch, std::string&) {
    if (islog) {
        s.logun = logun;
        s.log = vt::trim_right(outch) == "l" ? 'l' : 'b';
    } else {
        s.log = 'n';
    }
}
void vtssti(std::string_view issti, std::int32_t stiun, std::string&) {
    s.sti = issti.empty() ? 'n' : issti[0];
    if (s.sti != 'n') s.stiun = stiun;
}
void vtrec(bool& isrec, std::string&) { isrec = s.rec == 'r'; }
void vtapn(std::string& abbrev, std::size_t abbrev_len) { abbrev = std::string(abbrev_len, ' '); }
void vtsil(bool& issil, std::string&) { issil = s.sil == 's'; }
void vtsti(char& issti, std::int32_t& stiun, std::string&) {
    issti = s.sti;
    if (s.sti != 'n') stiun = s.stiun;
}
void vtsif(bool& sif, std::int32_t& sifun, std::string&) {
    sif = s.sif == 'y';
    if (sif) sifun = s.sifun;
}
void vtlog(char& logch, std::int32_t& logun, std::string&) {
    logch = s.log;
    if (s.log != 'n') logun = s.logun;
}
void vtistp(bool& isstop) { isstop = s.stp == 'y'; }
void vtrpt(bool& isrpt, std::int32_t& rptun, std::string&) {
    isrpt = s.rpt == 'y';
    if (isrpt) rptun = s.rptun;
}
void vtdfro(std::string_view action, bool& dfro, std::int32_t& dfroun, std::string& drofil, std::string&) {
    const bool on_error = action.size() > 1 && action[1] == 'e';
    char& flag = on_error ? s.dre : s.dro;
    std::int32_t& unit = on_error ? s.dreun : s.droun;
    std::string& name = on_error ? s.drefl : s.drofl;
    if (!action.empty() && action[0] == 's') {
        flag = dfro ? 'y' : 'n';
        unit = dfro ? dfroun : -1000;
        name = dfro ? drofil : std::string();
    } else {
        dfro = flag == 'y';
        drofil = dfro ? name : std::string();
        dfroun = unit;
    }
}
void vtdphs(std::string_view, std::string&, std::string&, std::int32_t, std::string&) {}
void vtccmp(std::string& cmpile, std::size_t cmpile_len, std::string&) { cmpile = vt::pad("GFUnix", cmpile_len); }
