// Processor time per action: the longest times of each kind of action.
#include "tokens/cpu_per_action_standin.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "runtime/m_str.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_output.hpp"

namespace {

// Times single actions and keeps the ten longest of each kind in one map keyed by kind. kxicpu1act
// reads the clock into the caller's start, which the caller hands back to kxcpu1act; that stores
// the difference, or with a negative igno prints the kind's list, longest first, and empties it.
constexpr std::size_t kept_per_kind = 10;

struct timed {
    float seconds = 0.0f;
    std::int32_t igno = 0;
    std::int32_t vcno = 0;
};

std::map<std::string, std::vector<timed>>& longest() {
    static std::map<std::string, std::vector<timed>> m;
    return m;
}

std::string kind_title(std::string_view kind) {
    if (kind == "fm") return "Formula";
    if (kind == "bs") return "Backsolve";
    if (kind == "ud") return "Update";
    return std::string(kind);
}

}  // namespace

namespace cpu_per_action {
void reset() { longest().clear(); }
}  // namespace cpu_per_action

void kxicpu1act(std::string_view, float& start, std::string& errmes) {
    vtcpu(start, errmes);
}

void kxcpu1act(std::string_view kind, float start, std::int32_t igno, std::int32_t vcno, std::string& errmes) {
    std::vector<timed>& list = longest()[std::string(kind)];
    if (igno < 0) {
        // A kind without entries writes nothing, not even the title, so a second report in a row
        // is silent.
        if (list.empty()) return;
        vt_output::vt_to_out_1('t', 0, str(" Longest  " + kind_title(kind) + " CPU times follow."));
        for (const timed& t : list) {
            vt_output::vt_to_out_4('t', 0, "  Statement " + std::to_string(t.igno) + ": ",
                                   m_str::str_from_re(t.seconds, "F12.2"), " seconds", "");
        }
        list.clear();
        return;
    }
    float now = 0.0f;
    vtcpu(now, errmes);
    list.push_back({now - start, igno, vcno});
    std::stable_sort(list.begin(), list.end(), [](const timed& a, const timed& b) { return a.seconds > b.seconds; });
    // Cut after the descending sort, so an eleventh entry pushes out the shortest; on a tie the
    // stable sort drops the newest.
    if (list.size() > kept_per_kind) list.resize(kept_per_kind);
}
