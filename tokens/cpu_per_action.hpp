// Processor time of single timed actions (a formula "fm", a submatrix "sm", a backsolve "bs", an
// update "ud"): the start and end of one action, its line, and the report of the longest times of
// one kind. Actions of a kind run on more than one thread are timed by the wall clock.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "modeltables/table_alloc.hpp"

namespace kdkxcom1 {

// The latest time of each formula, backsolved variable and updated coefficient (seconds).
inline vt_tables::column<float> fmcputime;
inline vt_tables::column<float> vcbscputime;
inline vt_tables::column<float> csudcputime;

struct tpsmcpuinfo {
    std::int32_t vcno = 0;
    std::int32_t eqno = 0;
    float cputime = 0.0f;
};
// The ten longest submatrix times so far, the smallest of them and its position (0: not started).
inline std::array<tpsmcpuinfo, 10> smtopcpuinfo{};
inline float minsmtopcputime = 0.0f;
inline std::int32_t minsmtopcpupos = 0;

}  // namespace kdkxcom1

// The start of one action: the processor time used so far (the wall clock for a kind run on more
// than one thread).
void kxicpu1act(std::string_view acttp, double& startcpuvalue, std::string& errmes);
// igno > 0: the end of the action of instruction group igno (vcno: the variable of a submatrix or
// backsolve); keeps its time and writes its line. igno < 0: the report of the longest times of
// the kind (the reported entries are left negated). igno 0: nothing.
void kxcpu1act(std::string_view acttp, double startcpuvalue, std::int32_t igno, std::int32_t vcno, std::string& errmes);
// The text that names an action (for "ud" igno is the coefficient number).
void kxcpu1actstring(std::string_view acttp, std::int32_t igno, std::string_view varname, std::string& actstring,
                     std::string& errmes);
// The text of a number of seconds: F14.4 without leading blanks, "zero", "less than 0.0001".
void kxcpu1actcpustring(float cpuseconds, std::string& cpustring, std::string& errmes);

namespace cpu_per_action {
// The main program at the start of a pass when each action is timed: the time tables allocated
// when they are not yet, the formula times set to zero.
void start_pass(std::string& errmes);
// Everything released and cleared (start of a run, test fixtures).
void reset();
}  // namespace cpu_per_action
