// Stand-in until the run-control settings land: the getters and setters the end of a run uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtrun {
// Every flag unset; then the start-up defaults (tests call both).
void reset();
void apply_defaults(std::int32_t prveri);
}  // namespace vtrun

void vtsrec(bool isrec, std::string& errmes);
void vtssil(bool issil, std::string& errmes);
void vtssif(bool sif, std::int32_t sifun, std::string& errmes);
void vtsstp(bool isstop);
void vtsrpt(bool isrpt, std::int32_t rptun, std::string& errmes);
void vtswer(bool iswerr, std::string& errmes);
void vtslog(bool islog, std::int32_t logun, std::string_view outch, std::string& errmes);
void vtssti(std::string_view issti, std::int32_t stiun, std::string& errmes);
void vtrec(bool& isrec, std::string& errmes);
void vtapn(std::string& abbrev, std::size_t abbrev_len = 1);
void vtsil(bool& issil, std::string& errmes);
void vtsti(char& issti, std::int32_t& stiun, std::string& errmes);
void vtsif(bool& sif, std::int32_t& sifun, std::string& errmes);
void vtlog(char& logch, std::int32_t& logun, std::string& errmes);
void vtistp(bool& isstop);
void vtrpt(bool& isrpt, std::int32_t& rptun, std::string& errmes);
void vtdfro(std::string_view action, bool& dfro, std::int32_t& dfroun, std::string& drofil, std::string& errmes);
void vtdphs(std::string_view action, std::string& dupfat, std::string& dupocc, std::int32_t dupun,
            std::string& errmes);
void vtccmp(std::string& cmpile, std::size_t cmpile_len, std::string& errmes);
inline void vtccmp(std::string& cmpile, std::string& errmes) { vtccmp(cmpile, 6, errmes); }
