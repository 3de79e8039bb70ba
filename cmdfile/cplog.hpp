// The complementarity run state: which runs are done and how (the approximate run of Euler
// steps and the accurate run), set from the command file and by the complementarity runs.
#pragma once

namespace cplog1 {
inline bool cpdoac = false;  // the accurate run is in progress
inline bool cpdoap = false;  // the approximate run is in progress
inline bool cpalsc = true;   // do the approximate run
inline void reset() {
    cpdoac = cpdoap = false;
    cpalsc = true;
}
}  // namespace cplog1

namespace cplog1a {
inline bool cpfstpasdoneaccrun = false;  // the first pass of the accurate run has been done
inline void reset() { cpfstpasdoneaccrun = false; }
}  // namespace cplog1a

namespace cplog5 {
inline bool cprsar = true;  // redo steps when states change during the approximate run
inline void reset() { cprsar = true; }
}  // namespace cplog5

namespace cplog6 {
inline bool cpsbef = true;  // state/bound errors are fatal
inline void reset() { cpsbef = true; }
}  // namespace cplog6

namespace cplog7 {
inline bool cpskac = false;  // skip the accurate run
inline void reset() { cpskac = false; }
}  // namespace cplog7

namespace cplog8 {
inline bool cpsubtotonapprox = true;  // subtotals are calculated on the approximate run
inline void reset() { cpsubtotonapprox = true; }
}  // namespace cplog8
