// Stand-in until the extra statements land.
#include "extrastatements/kdcnsi_standin.hpp"

#include "runtime/failure_reports.hpp"

void kdcnsi(std::string& errmes) {
    vtncal("KDCNSI", errmes);
    peret("KDCNSI");
}
