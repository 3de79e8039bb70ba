// Choice of the statements carried out on a pass: the do flags doig and the needed coefficients
// cscalc of the model tables.
#pragma once

#include <cstdint>
#include <string>

#include "cmdfile/range_test_modes.hpp"

// Fills kdkxcom1::doig (1..numig) and kdkxcom1::cscalc (1..numcs) for the pass now running
// (qrinc1::prelim, psimmod1 post-simulation passes, else an ordinary pass). The statement,
// coefficient, variable, write, formula and loop tables are read from kdkxcom1 and qrinc1
// (csmvc). doalli: carry out every READ and FORMULA of a non-mapping coefficient; axtun: the
// table file, from which the range-tested coefficients ("CSRC") are read on the first pass unless
// inrtst is none. pgdms and usoebc are accepted and not used. Entries of the tables that point
// outside their tables stop the run (15300, naming the statement).
void kxrftd(std::int32_t doalli, std::int32_t axtun, range_test_modes::initial_values inrtst,
            std::int32_t kstep, std::int32_t kmstsl, std::int32_t ksint, bool dowr, bool dods, bool doas,
            bool wtalls, bool dsalls, bool pgdsim, bool doeq, bool pgdms, bool usoebc, std::int32_t numigo,
            bool dodso, bool dowro, bool doaso, bool alluc1, bool alluc2, std::int32_t numucs, bool slcasc,
            bool dolev, std::string& errmes);
