// Stand-in for the model program's post-simulation pass flags (psimmod1), until the model
// program's own shared blocks exist.
#pragma once

namespace psimmod1 {

inline bool postsimjob = false;
inline bool postsimpass1 = false;
inline bool postsimpass2 = false;
inline bool postsimpass3 = false;

inline void reset() {
    postsimjob = false;
    postsimpass1 = false;
    postsimpass2 = false;
    postsimpass3 = false;
}

}  // namespace psimmod1
