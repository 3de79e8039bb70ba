// Stand-in until the run-control settings land: the few getters and setters used by the file
// layer (stopping, recovery mode, report file).
#pragma once

#include <cstdint>
#include <string>

void vtsstp(bool isstop);
void vtistp(bool& isstop);
void vtsrec(bool isrec, std::string& errmes);
void vtrec(bool& isrec, std::string& errmes);
void vtsrpt(bool isrpt, std::int32_t rptun, std::string& errmes);
void vtrpt(bool& isrpt, std::int32_t& rptun, std::string& errmes);
