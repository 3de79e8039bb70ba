// The memory probe (how much memory the process can still obtain), the megabyte figure as text,
// and the array-size limit of the build.
#include "runtime/vt_memprobe.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/edit_format.hpp"
#include "platform/kernel.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace vtmemprobe {

namespace {
// Estimates how much memory can still be had by trying allocations of different sizes, and formats
// the figure for a report line. vthmem builds a MallocTrials capped by obtainable_bytes, hands it
// as two callbacks to probe_elements, and turns the element count into megabytes that rtoch writes
// as text. The search counts 4-byte elements, while the cap is in bytes. vttoobigtoa stands apart
// and compares a size with a limit chosen by compiler name.
constexpr std::int64_t first_trial = 1048576 / 4;       // 1 MB of 4-byte elements
constexpr std::int64_t largest_trial = 2147483647;     // largest 4-byte integer
constexpr std::int64_t resolution = 10485760 / 4;      // 10 MB
constexpr std::int64_t element_bytes = 4;

// Limit of the memory control group (cgroup v2), when there is one.
bool cgroup_room(std::uint64_t& room) {
    std::ifstream max_in("/sys/fs/cgroup/memory.max"), cur_in("/sys/fs/cgroup/memory.current");
    std::string max_text;
    std::uint64_t current = 0;
    if (!(max_in >> max_text) || max_text == "max" || !(cur_in >> current)) return false;
    char* end = nullptr;
    const std::uint64_t limit = std::strtoull(max_text.c_str(), &end, 10);
    if (end == max_text.c_str()) return false;
    // Usage can stand above the limit; the unsigned subtraction would then wrap to a huge figure,
    // so 0 is used.
    room = limit > current ? limit - current : 0;
    return true;
}

// The real trial: four blocks obtained with malloc and never written, so no page is touched;
// a trial beyond what exists counts as failed even when the system would promise it.
class MallocTrials {
public:
    explicit MallocTrials(std::uint64_t limit) : limit_(limit) {}
    ~MallocTrials() { release(); }
    bool attempt(std::int64_t elements) {
        release();
        const std::int64_t each = elements / 4;
        // Four blocks of each * 4 bytes make up the trial: 262144 elements give four blocks of
        // 262144 bytes, 1 MB in all. Below 4 elements each is 0, and one byte is asked for because
        // malloc(0) may return null without any shortage.
        const auto bytes = static_cast<std::size_t>(each > 0 ? each * element_bytes : 1);
        if (static_cast<std::uint64_t>(bytes) * 4 > limit_) return false;
        for (void*& p : held_) {
            p = std::malloc(bytes);
            if (p == nullptr) return false;
        }
        return true;
    }
    void release() {
        for (void*& p : held_) {
            std::free(p);
            // Nulling lets release run repeatedly without freeing a block twice.
            p = nullptr;
        }
    }

private:
    std::uint64_t limit_;
    std::array<void*, 4> held_{};
};
}  // namespace

std::uint64_t obtainable_bytes() {
    vtkern::MemoryStatus ms;
    // With a cap of 0 every trial fails, so vthmem reports 0.
    if (!vtkern::memory_status(ms)) return 0;
    std::uint64_t room = ms.avail_phys + ms.free_swap;
    std::uint64_t group = 0;
    if (cgroup_room(group) && group < room) room = group;
    return room;
}

std::int64_t probe_elements(const Trials& trials) {
    std::int64_t maxsucc = 0, minfail = 0, t = first_trial;
    // Growing phase.
    while (true) {
        const bool ok = trials.attempt(t);
        if (ok) {
            trials.release();
            maxsucc = t;
            // minfail is already set when the search has come down from a failure, or when
            // largest_trial succeeds a second time; both bounds are then known.
            if (minfail > 0) break;
            if (t == largest_trial) minfail = t;
            // Doubling is capped: after 1073741824 the next trial is 2147483647, not 2147483648.
            t = t > 1073741823 ? largest_trial : 2 * t;
        } else if (maxsucc == 0) {
            trials.release();
            minfail = t;
            if (t == 0) break;  // not even a single byte
            t /= 2;
        } else {
            minfail = t;
            break;
        }
    }
    if (maxsucc > minfail)
        termination::error_stop("VTHMEM", "E-MAXSUCC,MINFAIL problem", termination::prog_err_id);
    // Bisection down to the resolution.
    while (minfail - maxsucc > resolution) {
        trials.release();
        t = (maxsucc + minfail) / 2;
        if (trials.attempt(t)) {
            maxsucc = t;
            trials.release();
        } else {
            minfail = t;
        }
    }
    trials.release();
    return maxsucc;
}

}  // namespace vtmemprobe

void vthmem(std::string_view text, float& rmbyte, std::string& errmes) {
    vt_callinfo::scope ci("VTHMEM");
    vtmemprobe::MallocTrials real(vtmemprobe::obtainable_bytes());
    const vtmemprobe::Trials trials{[&](std::int64_t n) { return real.attempt(n); }, [&] { real.release(); }};
    const std::int64_t elements = vtmemprobe::probe_elements(trials);
    rmbyte = static_cast<float>(static_cast<double>(elements) * 4.0 / 1048576.0);
    std::string figure(9, ' ');
    rtoch(rmbyte, 1, figure, errmes);
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n (Are approx ",
                           std::string(vt::trim_right(figure)), " Mb of allocatable memory available\\\\n ",
                           std::string(vt::trim_right(text)), ".)");
}

void rtoch(float real, std::int32_t ndec, std::string& chr, std::string&) {
    vt_callinfo::scope ci("RTOCH");
    const auto w = static_cast<std::int64_t>(chr.size());
    chr.assign(chr.size(), ' ');
    // Together these two checks also stop an empty chr before size() - 1 is taken below.
    if (ndec + 2 >= w) termination::error_stop("RTOCH", "E-NDEC too large", termination::user_err_id);
    if (ndec < 0) termination::error_stop("RTOCH", "E-NDEC too small", termination::user_err_id);
    const std::size_t field = chr.size() - 1;
    if (real == 0.0f) {
        // Zero is the one value that gets a star in the last position: width 9 with 1 decimal
        // gives five blanks, 0.0 and the star.
        const std::string zero = "0." + std::string(static_cast<std::size_t>(ndec), '0');
        chr = vt::pad_left(zero, field) + "*";
        return;
    }
    // With width 9 and 1 decimal, 8 positions leave 6 digits before the point, so fixed form is
    // used below 950000. A negative number gives one digit up to its sign, which lowers the limit
    // to 95000. The factor 0.95 leaves room for rounding up.
    const double fixed_limit_pos = 0.95 * std::pow(10.0, static_cast<double>(w - 1 - ndec - 1));
    const double fixed_limit_neg = 0.95 * std::pow(10.0, static_cast<double>(w - 1 - ndec - 2));
    const bool fixed = (real > 0.0f && real < fixed_limit_pos) || (real < 0.0f && -real < fixed_limit_neg);
    const std::string format = std::string(fixed ? "(F" : "(E") + m_str::str_from_int(static_cast<std::int32_t>(field)).chars() +
                               "." + m_str::str_from_int(ndec).chars() + ")";
    const std::string written = vtfmt::format_real(real, format);
    if (written.size() != field) {
        // A text of the wrong length is replaced by a sign and stars; the last position stays
        // blank.
        chr[0] = real > 0.0f ? '+' : '-';
        for (std::size_t i = 1; i < field; ++i) chr[i] = '*';
        return;
    }
    chr.replace(0, field, written);
}

void vttoobigtoa(std::int64_t totalsizebytes, std::string_view, bool& sizetoobig, std::int64_t& maxsizeallowed,
                 std::string& errmes) {
    vt_callinfo::scope ci("VTTOOBIGTOA");
    sizetoobig = false;
    maxsizeallowed = 0;
    std::string cmpile(6, ' ');
    vtccmp(cmpile, errmes);
    const std::string_view name = vt::trim_right(cmpile);
    if (name == "LF95" || name == "IF32" || name == "GF32") {
        // Exactly 1800000000 bytes still passes. For other names sizetoobig stays false and
        // maxsizeallowed 0, so a 0 there means that no limit was applied.
        maxsizeallowed = 1800000000;
        sizetoobig = totalsizebytes > maxsizeallowed;
    }
}
