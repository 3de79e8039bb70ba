// Post-simulation flags of the model program: whether this is a post-simulation job, which
// post-simulation pass is running now, and which passes the run does.
#pragma once

namespace psimmod1 {

inline bool postsimjob = false;
inline bool postsimpass1 = false;  // post-simulation pass 1 is running
inline bool postsimpass2 = false;
inline bool postsimpass3 = false;
inline bool dopostsimpass1 = false;  // the run does post-simulation pass 1
inline bool dopostsimpass2 = false;
inline bool dopostsimpass3 = false;

inline void reset() {
    postsimjob = false;
    postsimpass1 = postsimpass2 = postsimpass3 = false;
    dopostsimpass1 = dopostsimpass2 = dopostsimpass3 = false;
}

}  // namespace psimmod1
