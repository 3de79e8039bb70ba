// The left-hand-side nonzero storage: allocation with margins, growth through a work file,
// shrinking the column array and the per-thread copies.
#include "memory/kxmnz.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <vector>

#include "files/close_position.hpp"
#include "files/kxdebg.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/counted_records.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/kxrun1.hpp"
#include "memory/scratch_coefficients.hpp"
#include "platform/fs_process.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_arith_problems.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace kxmnz {

namespace {

// Two different marks: fill_fresh goes over the whole of eqcoef after allmnz2, fill_grown over the
// places a growth has added.
constexpr float fill_fresh = -246.123f;
constexpr float fill_grown = -123.123f;
// Held in 64 bits so that sums of lengths can be compared with it before they are cut to 4 bytes.
constexpr std::int64_t largest = INT32_MAX;

// The abort keeps the promise not to return even if error_stop comes back, so code after a call
// may rely on the condition it tested.
[[noreturn]] void stop(std::string_view rout, std::string& errmes, std::string text, std::int32_t cls) {
    errmes = std::move(text);
    termination::error_stop(rout, errmes, cls);
    std::abort();
}
[[noreturn]] void stop_alloc(std::string_view rout, std::string& errmes) {
    // A message that already begins with 'E' is kept, so a caller can set a more exact one first,
    // as kxsvramnz does.
    if (errmes.empty() || errmes[0] != 'E') errmes = "E-Allocation failed";
    termination::error_stop(rout, errmes, termination::alloc_err_id, vt_tables::status_no_memory);
    std::abort();
}
[[noreturn]] void stop_release(std::string_view rout, std::string& errmes) {
    if (errmes.empty() || errmes[0] != 'E') errmes = "E-Release of storage failed";
    termination::error_stop(rout, errmes, termination::dealloc_err_id, vt_tables::status_not_allocated);
    std::abort();
}

bool debg(std::int32_t n) { return kxdebg::debg(n) != 0; }

std::string num(std::int64_t v) { return std::to_string(v); }

// A size of the plan: trunc(m * n) in single precision, kept within the 4-byte integers.
std::int64_t times(float m, std::int64_t n) {
    // Single precision holds 24 significant bits, so a large n may be rounded: times(1.0f,
    // 16777217) gives 16777216. Callers that need an exact minimum use the number itself.
    const float r = m * static_cast<float>(n);
    // The limit converts to 2147483648 in single precision. Written as a negated "less than", the
    // test also sends a result that is not a number to the largest length.
    if (!(r < static_cast<float>(largest))) return largest;
    return std::max<std::int64_t>(static_cast<std::int64_t>(r), 0);
}

std::int32_t as_length(std::int64_t n) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, largest)); }

// Derives every length variable from the arrays themselves: mmnz from the rows, mmnz1 from the
// coefficients, mmnz2 from the columns, and the two minima from these. It has to run after each
// change of size, or the later checks work with old lengths.
void recompute() {
    mmnz = as_length(eqrow.size());
    mmnz1 = as_length(eqcoef.size());
    mmnz2 = as_length(eqcol.size());
    mmnz48 = std::min(mmnz, mmnz1);
    minmmnz = std::min(mmnz48, mmnz2);
}

void fill(store<float>& a, std::int64_t from, float v) {
    // The position from counts from 1. With 100 elements and from = 81 the last 20 are set; from =
    // 101 sets nothing.
    if (a.size() >= from) std::fill(a.data() + (from - 1), a.data() + a.size(), v);
}

// The three main arrays, in the order the work file holds them.
enum which { coef = 0, row = 1, col = 2 };

bool allocate(which w, std::int64_t n) {
    switch (w) {
        case coef: return eqcoef.allocate(n);
        case row: return eqrow.allocate(n);
        default: return eqcol.allocate(n);
    }
}
void release(which w) {
    switch (w) {
        case coef: eqcoef.release(); break;
        case row: eqrow.release(); break;
        default: eqcol.release(); break;
    }
}
bool is_allocated(which w) {
    return w == coef ? eqcoef.allocated() : w == row ? eqrow.allocated() : eqcol.allocated();
}
std::int64_t length(which w) { return w == coef ? eqcoef.size() : w == row ? eqrow.size() : eqcol.size(); }

// The work file of one growth or shrink: made new and exclusively in the run's work directory,
// open on a unit of its own and deleted by a fatal stop that comes while it is open.
class work_file {
public:
    // Creates the file, takes a unit, opens it and registers it for deletion. Any failure ends the
    // run, so a constructed object is ready for writing.
    work_file(std::string_view rout, std::string& errmes) : rout_(rout) {
        const std::string dir = scratch_coefficients::work_directory(errmes);
        std::string msg;
        if (!vtfs::make_temp_file(dir, "vtnz", ".w5k", name_, msg)) stop(rout_, errmes, "E-Unable to open work file", termination::user_err_id);
        vtuni2("new", unit_, "NZWKUN", errmes);
        bool ok = false;
        vtsefo(false, errmes);
        // The file made above is written as it stands: cutting it again on opening would have
        // the file system write every byte to the disk when it is closed.
        opflpn(unit_, name_, "wro", "unformatted", ok, errmes);
        // Switched back before ok is looked at, so the failing path leaves the same setting as the
        // good one.
        vtsefo(true, errmes);
        if (!ok) {
            // The file is not yet registered with the termination code at this point, so it is
            // deleted here by hand before the stop.
            vtfs::delete_file(name_, true, msg);
            stop(rout_, errmes, "E-Unable to open work file", termination::user_err_id);
        }
        termination_types::set_file_handle(unit_, "NZWKUN", "delete");
        std::int32_t r = 0, i = 0;
        // Reals and integers have separate maximum record lengths, looked up once and passed to
        // each write.
        vtbnf1("mmrlr", r, errmes);
        vtbnf1("mmrli", i, errmes);
        mrecl_r_ = r;
        mrecl_i_ = i;
    }
    // Two copies would both delete the same file and give back the same unit.
    work_file(const work_file&) = delete;
    work_file& operator=(const work_file&) = delete;

    // Writes the first n entries of an array as the next part of the file. The parts carry no mark
    // of which array they are, so they must be read back in the order they were written.
    void write(which w, std::int64_t n, std::string& errmes) const {
        const auto total = as_length(n);
        if (w == coef) wr1r1(unit_, total, eqcoef.span().first(static_cast<std::size_t>(n)), 1, total, mrecl_r_, errmes);
        else wr1i1(unit_, total, (w == row ? eqrow : eqcol).span().first(static_cast<std::size_t>(n)), 1, total, mrecl_i_, errmes);
    }
    // Reads the next part into the array as it is allocated now, which may be longer than the
    // part. The returned number of entries is what the callers compare with the length they wrote.
    std::int32_t read(which w, std::string& errmes) const {
        std::int32_t got = 0;
        if (w == coef) rd1r1(unit_, as_length(eqcoef.size()), eqcoef.span(), 1, got, errmes);
        else rd1i1(unit_, as_length(length(w)), (w == row ? eqrow : eqcol).span(), 1, got, errmes);
        return got;
    }
    // Needed once between the last write and the first read, as both go through the same unit.
    void rewind(std::string& errmes) const { vtrew(unit_, errmes); }
    // Deletes the file and gives the unit back.
    void finish(std::string& errmes) {
        // Taken off the termination list first, since the file and the unit are given up right
        // after. No destructor does this work; each routine calls finish itself after its last
        // read.
        termination_types::delete_file_handle(unit_);
        clseq(unit_, "delete", errmes);
        std::string msg;
        vtfs::delete_file(name_, true, msg);
        vtunit("end", unit_, errmes);
    }

private:
    std::string rout_;
    std::string name_;
    std::int32_t unit_ = 0;
    std::int32_t mrecl_r_ = 0, mrecl_i_ = 0;
};

// The multipliers of a growth plan.
struct plan {
    // The number of entries of mult in use. The last of them stands for the exact minimum,
    // whatever its multiplier.
    std::int32_t numtry = 1;
    std::array<float, 4> mult{1.0f, 1.0f, 1.0f, 1.0f};
};

// The text comes back in a 12-character buffer with its length; the length is clamped to the
// buffer before the cut.
std::int32_t max_int(std::string& errmes) {
    std::string text(12, ' ');
    std::int32_t len = 0;
    vtbnfc("max int", text, len, errmes);
    bool isint = false;
    std::int32_t v = 0;
    vtctip(vt::trim(text.substr(0, static_cast<std::size_t>(std::clamp<std::int32_t>(len, 0, 12)))), isint, v, errmes);
    if (!isint) stop("KXSVRAMNZ", errmes, "E-Expect integer from max int call", termination::prog_err_id);
    return v;
}

// How much of a successful margin is kept. For "medium" half of it, 1.2 becoming 1.1; for "fast"
// five sixths, 1.3 becoming 1.25; for other settings all of it.
float back_off(std::string_view setting, float m) {
    if (setting == "medium") return (m + 1.0f) * 0.5f;
    if (setting == "fast") return (5.0f * m + 1.0f) / 6.0f;
    return m;
}

// The per-thread arrays are separate named variables; this table and the four like it select one
// by thread number. The index is not checked here, so k must be 1 to 4, which the callers ensure.
store<float>& coef_of(std::int32_t k) {
    static store<float>* const a[4] = {&eqcoef_th1, &eqcoef_th2, &eqcoef_th3, &eqcoef_th4};
    return *a[k - 1];
}
store<std::int32_t>& row_of(std::int32_t k) {
    static store<std::int32_t>* const a[4] = {&eqrow_th1, &eqrow_th2, &eqrow_th3, &eqrow_th4};
    return *a[k - 1];
}
store<std::int32_t>& col_of(std::int32_t k) {
    static store<std::int32_t>* const a[4] = {&eqcol_th1, &eqcol_th2, &eqcol_th3, &eqcol_th4};
    return *a[k - 1];
}
std::int32_t& count_of(std::int32_t k) {
    static std::int32_t* const a[4] = {&eqnz_th1, &eqnz_th2, &eqnz_th3, &eqnz_th4};
    return *a[k - 1];
}
std::int32_t& length_of(std::int32_t k) {
    static std::int32_t* const a[4] = {&mmnz_th1, &mmnz_th2, &mmnz_th3, &mmnz_th4};
    return *a[k - 1];
}

}  // namespace

// ---- allocation ------------------------------------------------------------------------------

void allmnz2(std::string_view action, std::int32_t n1, std::int32_t n2, std::int32_t n3, std::string& errmes) {
    // Actions "d" and "e" first release the present arrays, and their contents are not kept. "p"
    // and "d" then allocate the exact sizes, while "e" tries for a margin on top.
    constexpr const char* rout = "ALLMNZ2";
    vt_callinfo::scope ci(rout);
    const bool p = vt_tables::action_is(action, "p"), d = vt_tables::action_is(action, "d"),
               e = vt_tables::action_is(action, "e");
    if (!p && !d && !e) stop(rout, errmes, "E-Unexpected ACTION", termination::prog_err_id);
    // The row length n1 may equal the coefficient length n2 but not exceed it.
    if (n1 > n2) stop(rout, errmes, "E-MMNZ/MMNZ1 problem", termination::prog_err_id);
    if (n1 < 0 || n2 < 0 || n3 < 0) stop(rout, errmes, "E-Negative MMNZ size", termination::prog_err_id);
    if (d || e) {
        for (which w : {row, col, coef}) {
            if (!is_allocated(w)) stop_release(rout, errmes);
            release(w);
        }
        // Brings the lengths in line with the released arrays before allocations that may end the
        // run.
        recompute();
    }
    const std::array<std::int32_t, 3> n{n2, n1, n3};  // by which: coef, row, col
    // All three or none: when one allocation fails, those already made are released, so the next,
    // smaller attempt starts with nothing held.
    auto allocate_three = [&](const std::array<std::int64_t, 3>& len) {
        for (which w : {row, col, coef}) {
            if (!allocate(w, len[static_cast<std::size_t>(w)])) {
                for (which v : {row, col, coef})
                    if (is_allocated(v)) release(v);
                return false;
            }
        }
        return true;
    };
    bool done = false;
    if (e) {
        constexpr std::array<float, 3> margin{1.2f, 1.1f, 1.05f};
        for (std::size_t t = 0; t < margin.size() && !done; ++t) {
            const float f = margin[t];
            // Cleared before the three multiplications and tested after them, so what is seen
            // comes from these alone. A flagged margin is skipped without an allocation, and the
            // flag is cleared again for other users.
            vtbas1_variables::intarithproblem = false;
            std::array<std::int64_t, 3> len{};
            for (which w : {row, coef, col}) len[static_cast<std::size_t>(w)] = vtrintop("*", f, n[static_cast<std::size_t>(w)], errmes);
            if (vtbas1_variables::intarithproblem) {
                vtbas1_variables::intarithproblem = false;
                continue;
            }
            if (!allocate_three(len)) {
                vt_output::vt_to_out_1(
                    vt_output::out_mode::terminal, 0,
                    "(ALLMNZ2 - TRY " + num(static_cast<std::int64_t>(t) + 1) + " did not work)");
                continue;
            }
            // A probe: the final storage is smaller, halfway between the exact size and the margin.
            for (which w : {row, col, coef}) release(w);
            // For a size of 1000 and margin 1.2 the probe asks for 1200 and the storage kept is
            // 1100, which leaves some of the memory just proved available to others.
            const float half = (1.0f + f) * 0.5f;
            for (which w : {row, coef, col}) len[static_cast<std::size_t>(w)] = times(half, n[static_cast<std::size_t>(w)]);
            if (!allocate_three(len)) {
                vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "\\\\n ** Reallocation failed.");
                stop_alloc(rout, errmes);
            }
            done = true;
        }
    }
    // Reached without storage by "p", by "d", and by "e" when none of the margins worked; then the
    // exact sizes are the last chance.
    if (!done && !allocate_three({n[coef], n[row], n[col]})) stop_alloc(rout, errmes);
    fill(eqcoef, 1, fill_fresh);
    recompute();
}

void allmnz(std::string_view action, std::int32_t n1, std::int32_t n2, std::string& errmes) {
    allmnz2(action, n1, n2, n2, errmes);
}

// ---- growth ----------------------------------------------------------------------------------

void fill_grown_from(std::int64_t from) {
    // The counterpart of the grown_from result of kxsvramnz. A value of 0 means that the
    // coefficient array was not enlarged, and nothing is written.
    if (from > 0) fill(eqcoef, from, fill_grown);
}

// Lengthens the coefficient and row arrays ("fr") or all three ("3") to at least newminvalue while
// keeping their contents. The old entries go to a work file, the arrays are released, larger ones
// are tried from the biggest margin down, and the entries are read back. For the caller "ma48ag"
// it may turn on compression instead and report reallocnotdone.
void kxsvramnz(std::string_view caller, std::string_view dowhich, bool trymore, std::int64_t newminvalue,
               bool& reallocnotdone, std::string& errmes, std::int64_t* grown_from) {
    constexpr const char* rout = "KXSVRAMNZ";
    vt_callinfo::scope ci(rout);
    // 1. What grows and the present size.
    reallocnotdone = false;
    // Preset so that an early return, or a growth that leaves eqcoef alone, tells the caller there
    // is nothing to fill. When the pointer is given, the new part is left for the caller to fill
    // through fill_grown_from.
    if (grown_from) *grown_from = 0;
    const bool three = dowhich == "3";
    if (!three && dowhich != "fr") stop(rout, errmes, "E-Unexpected DOWHICH: " + std::string(dowhich), termination::prog_err_id);
    const std::int64_t testval = three ? std::min({mmnz, mmnz1, mmnz2}) : std::min(mmnz, mmnz1);
    // 2. The new minimum.
    if (newminvalue <= 0) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, " NewMinValue=" + num(newminvalue));
        stop(rout, errmes, "E-Negative NewMinValue", termination::prog_err_id);
    }
    // The minimum must exceed the shortest array concerned, so that at least one array really has
    // to grow.
    if (newminvalue <= testval) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               " NewMinValue=" + num(newminvalue) + ", TestVal=" + num(testval));
        stop(rout, errmes, "E-NewMinValue not bigger than TESTVAL", termination::prog_err_id);
    }
    // 3. Compression in the analyse phase instead of a growth.
    std::string& compress = vtbas1_variables::compressma48a;
    const bool ma48ag = caller == "ma48ag";
    // Considered just for "ma48ag", while compression is still off and debug number 138 is not
    // set. The decision rests on the counters of earlier calls and comes before any array is
    // touched, so returning here leaves the storage as it was.
    if (!debg(138) && ma48ag && vt::trim_right(compress) != "yes") {
        std::string reason;
        if (numtry1fails + numtry2fails >= 3) reason = "Looks like cannot increase MMNZ etc much more";
        else if (numnwalnz >= 4) reason = "Have increased MMNZ etc a few times before";
        if (!reason.empty()) {
            compress = "yes";
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   "\\\\n %\\0INFORMATION. " + reason +
                                       ". So, \\\\n     instead of increasing MMNZ etc,\\\\n    are turning on "
                                       "compression within MA48AG and\\\\n     continuing with the same MMNZ etc values.");
            reallocnotdone = true;
            return;
        }
    }
    // 4. The largest length.
    const std::int32_t maxint = max_int(errmes);
    if (newminvalue > maxint) stop(rout, errmes, "E-NewMinValue above the largest integer", termination::prog_err_id);
    // 5. Slower plans near the largest length.
    std::string& rate = vtbas1_variables::increasemmnzratema48;
    const std::string before(vt::trim_right(rate));
    // With 2147483647 as the largest integer this is about 2104533974. A minimum above roughly
    // 1753778312 then leads to "slow", and one above roughly 1618872287 brings the two fast
    // settings down to "medium".
    const float near = static_cast<float>(maxint) * 0.98f;
    if (static_cast<float>(newminvalue) * 1.2f > near && before != "slow") rate = "slow";
    else if (static_cast<float>(newminvalue) * 1.3f > near && (before == "fast" || before == "veryfast")) rate = "medium";
    const std::string setting(vt::trim_right(rate));
    if (setting != before) {
        vt_output::vt_to_out_3(
            vt_output::out_mode::terminal, 0,
            "\\\\n Are setting INCREASE_MMNZ \\\\n  to \"" + setting + "\" since new minimum value ",
            num(newminvalue) + " for MMNZ\\\\n   is close to the largest value ", num(maxint) + " allowed.");
        vtmanref::manreftt("vtd5.5.2.2", "[See section 5.2.2 of VTD-5.]", errmes);
    }
    // 6. The plan.
    plan pl;
    // Without trymore, or at "slow", the plan stays at one try of the exact minimum. At "medium" a
    // minimum of 1000 gives the tries 1200, 1100, 1050 and 1000.
    if (trymore && setting != "slow") {
        pl.numtry = 4;
        if (setting == "medium") pl.mult = {1.2f, 1.1f, 1.05f, 1.0f};
        else if (setting == "fast") pl.mult = {1.3f, 1.2f, 1.1f, 1.0f};
        else if (setting == "veryfast") pl.mult = {1.5f, 1.35f, 1.15f, 1.0f};
        else stop(rout, errmes, "E-Unexpected value of IncreaseMMNZRateMA48: " + vt::pad(rate, 8), termination::prog_err_id);
    }
    // The largest length any try can ask for. An array that already has it is left out of
    // everything below: not written, not released, not read back.
    const std::int64_t maxtry =
        std::max(newminvalue, times(*std::max_element(pl.mult.begin(), pl.mult.begin() + pl.numtry), newminvalue));
    // 7. The arrays that grow, and their lengths before.
    std::array<bool, 3> grows{maxtry > eqcoef.size(), maxtry > eqrow.size(), three && maxtry > eqcol.size()};
    // Taken before the release, because these lengths are needed later both as lower bounds for
    // the new arrays and to check what is read back.
    const std::array<std::int64_t, 3> orig{eqcoef.size(), eqrow.size(), eqcol.size()};
    const auto g = [&](which w) { return grows[static_cast<std::size_t>(w)]; };
    const auto o = [&](which w) { return orig[static_cast<std::size_t>(w)]; };
    // 8. Spill.
    for (which w : {coef, row, col})
        if (g(w) && !is_allocated(w)) stop_release(rout, errmes);
    // From here to the reading back, the file holds the sole copy of the entries. Writing them all
    // before releasing lets the new arrays use the memory of the old ones.
    work_file wf(rout, errmes);
    for (which w : {coef, row, col})
        if (g(w)) wf.write(w, o(w), errmes);
    for (which w : {coef, row, col})
        if (g(w)) release(w);
    // Allocates every growing array at max(its length before, n); false after freeing them on a shortage.
    auto allocate_growing = [&](std::int64_t n) {
        for (which w : {coef, row, col}) {
            if (!g(w)) continue;
            // An array already longer than n gets its former length back, so its entries still
            // fit. It follows that a call with n = 0 restores the lengths from before.
            if (!allocate(w, std::max(o(w), n))) {
                for (which v : {coef, row, col})
                    if (g(v) && is_allocated(v)) release(v);
                return false;
            }
        }
        return true;
    };
    // 9. The tries.
    std::int64_t minfail = -1;
    // Set once a second, finer plan is in use, so that its first try does not reset the known
    // failing length in minfail.
    bool tryingothers = false;
    for (std::int32_t t = 1; t <= pl.numtry; ++t) {
        const bool last = t == pl.numtry;
        const float m = pl.mult[static_cast<std::size_t>(t - 1)];
        // The last try takes the minimum itself, not a product with 1.0, because the single
        // precision product could round below it.
        const std::int64_t tryvalue = last ? newminvalue : times(m, newminvalue);
        // Guards the promise to the caller: a rounded product under the minimum must not become
        // the new length.
        if (tryvalue < 1 || tryvalue < newminvalue) {
            vt_output::vt_to_out_1(
                vt_output::out_mode::terminal, 0,
                "NewMinValue=" + num(newminvalue) + " but TryValue=" + num(tryvalue) + ".");
            stop(rout, errmes, "E-Bad TryValue", termination::prog_err_id);
        }
        // Puts the bound one above the first length, so that the very first try is always made.
        if (t == 1 && !tryingothers) minfail = tryvalue + 1;
        // A value that failed already is not tried again; a skipped last try is a failed one.
        const bool attempted = tryvalue < minfail;
        const bool ok = attempted && allocate_growing(tryvalue);
        if (!ok && !last) {
            // A skipped length is no new failure, so the counters and minfail stay as they are.
            if (!attempted) continue;
            // The smallest margin has failed but lies above the minimum, so the gap is divided
            // further. If 1050 fails for a minimum of 1000, the new plan tries 1033, 1016 and
            // 1000. If 1016 fails as well, the same step divides the smaller gap again, until a
            // length fits or just the minimum is left.
            if (t == pl.numtry - 1 && tryvalue > newminvalue) {
                vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                       " [Trying " + num(tryvalue) + " failed. Trying smaller values.]");
                pl.numtry = 3;
                pl.mult = {(2.0f * m + 1.0f) / 3.0f, (m + 2.0f) / 3.0f, 1.0f, 1.0f};
                minfail = tryvalue;
                tryingothers = true;
                // The loop adds 1, so the new plan starts at its first try.
                t = 0;
                continue;
            }
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   "(KXSVRAMNZ - TRY " + num(t) + " did not work)");
            // The first two of these counters are read on later calls, where three failures in sum
            // lead to compression.
            if (t == 1) ++numtry1fails;
            else if (t == 2) ++numtry2fails;
            else if (t == 3) ++numtry3fails;
            minfail = tryvalue;
            continue;
        }
        if (!ok) {
            if (!debg(134) && ma48ag && vt::trim_right(compress) != "yes") {
                // Takes the arrays back at their former lengths so that the entries in the file
                // have a place to return to. If even that fails, the run ends.
                if (!allocate_growing(0)) stop_alloc(rout, errmes);
                compress = "yes";
                vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                       "\\\\n %\\0INFORMATION. Could not increase MMNZ etc because\\\\n     of insufficient "
                                       "memory.\\\\n  Instead turning on compression within MA48AG and\\\\n     continuing "
                                       "with the same MMNZ etc values.");
                reallocnotdone = true;
                // Leaves the loop instead of returning, because the entries must still be read
                // back. numnwalnz is not raised, since nothing grew.
                break;
            }
            errmes = "E-Unable to increase MMNZ etc";
            stop_alloc(rout, errmes);
        }
        if (!last) {
            // A probe: the storage kept is smaller by the back-off of the setting.
            for (which w : {coef, row, col})
                if (g(w)) release(w);
            // For "fast" and a minimum of 1000, a probe of 1300 is followed by storage of 1250.
            // The larger block was just released, so a failure here ends the run instead of
            // starting another try.
            if (!allocate_growing(times(back_off(setting, m), newminvalue))) {
                vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "\\\\n ** Reallocation failed.");
                stop_alloc(rout, errmes);
            }
        }
        ++numnwalnz;
        break;
    }
    // 10. Fill, lengths, read back.
    if (g(coef) && grown_from)
        *grown_from = o(coef) + 1;
    else if (g(coef))
        fill(eqcoef, o(coef) + 1, fill_grown);
    // Also right after a switch to compression: the lengths are then derived afresh from the
    // restored arrays.
    recompute();
    wf.rewind(errmes);
    static constexpr std::array<const char*, 3> problem{"E-NHERE1,CoefDimOrig problem", "E-NHERE2,RowDimOrig problem",
                                                        "E-NHERE3,ColDimOrig problem"};
    // The same order and the same choice of arrays as in the writing; otherwise the parts of the
    // file would land in the wrong arrays. A count other than the old length stops the run.
    for (which w : {coef, row, col}) {
        if (!g(w)) continue;
        if (wf.read(w, errmes) != o(w)) stop(rout, errmes, problem[static_cast<std::size_t>(w)], termination::prog_err_id);
    }
    wf.finish(errmes);
}

// Adds a separate amount to each array, with no margins and no smaller second attempt: a failed
// allocation ends the run. An amount of 0 or less leaves that array untouched. The steps through
// the work file are those of kxsvramnz.
void kxsvramnzxx(std::int32_t coefextra, std::int32_t rowextra, std::int32_t colextra, std::string& errmes) {
    constexpr const char* rout = "KXSVRAMNZXX";
    vt_callinfo::scope ci(rout);
    const std::array<std::int32_t, 3> extra{coefextra, rowextra, colextra};
    const auto grows = [&](which w) { return extra[static_cast<std::size_t>(w)] > 0; };
    for (which w : {coef, row, col})
        if (grows(w) && !is_allocated(w)) stop_release(rout, errmes);
    const std::array<std::int64_t, 3> orig{eqcoef.size(), eqrow.size(), eqcol.size()};
    work_file wf(rout, errmes);
    for (which w : {coef, row, col})
        if (grows(w)) wf.write(w, orig[static_cast<std::size_t>(w)], errmes);
    for (which w : {coef, row, col})
        if (grows(w)) release(w);
    static constexpr std::array<const char*, 3> label{"MMNZ1", "MMNZ", "MMNZ2"};
    // The order of allocation differs from the order in the file, which does no harm because
    // reading starts after all the arrays exist.
    for (which w : {col, coef, row}) {
        if (!grows(w)) continue;
        const std::int64_t before = orig[static_cast<std::size_t>(w)], add = extra[static_cast<std::size_t>(w)];
        const std::int64_t after = before + add;
        const std::string l = label[static_cast<std::size_t>(w)];
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               "  [KXSVRAMNZ. Increasing " + l + " by " + num(add) + ".]");
        vt_output::vt_to_out_1(
            vt_output::out_mode::terminal, 0,
            "  [KXSVRAMNZ. Increasing " + l + " from " + num(before) + " to " + num(after) + ".]");
        // The sum was formed in 64 bits, so a length beyond the 4-byte integers is seen here
        // instead of wrapping to a negative one.
        if (after > largest || !allocate(w, after)) stop_alloc(rout, errmes);
    }
    wf.rewind(errmes);
    static constexpr std::array<const char*, 3> problem{"E-NHERE1,MMNZ1Orig problem", "E-NHERE2,MMNZOrig problem",
                                                        "E-NHERE3,MMNZ2Orig problem"};
    for (which w : {coef, row, col}) {
        if (!grows(w)) continue;
        if (wf.read(w, errmes) != orig[static_cast<std::size_t>(w)])
            stop(rout, errmes, problem[static_cast<std::size_t>(w)], termination::prog_err_id);
    }
    wf.finish(errmes);
    recompute();
}

// Cuts the column array to newvalue entries and keeps the first ones; the entries behind them are
// lost. The other two arrays stay as they are. An unchanged length is accepted, a larger one stops
// the run.
void kxsvraeqcol(std::int32_t newvalue, std::string& errmes) {
    constexpr const char* rout = "KXSVRAEQCOL";
    vt_callinfo::scope ci(rout);
    const std::int64_t dimorig = eqcol.size();
    if (dimorig < newvalue || newvalue < 0) stop(rout, errmes, "E-NewValue,DimOrig problem", termination::prog_err_id);
    if (!eqcol.allocated()) stop_release(rout, errmes);
    work_file wf(rout, errmes);
    // Just the part that will fit is written, so the number read back must equal newvalue and not
    // the old length.
    wf.write(col, newvalue, errmes);
    eqcol.release();
    vt_output::vt_to_out_1(
        vt_output::out_mode::terminal, 0,
        "  [KXSVRAEQCOL. Reallocating MMNZ2 from " + num(dimorig) + " down to " + num(newvalue) + ".]");
    if (!eqcol.allocate(newvalue)) stop_alloc(rout, errmes);
    recompute();
    wf.rewind(errmes);
    if (wf.read(col, errmes) != newvalue) stop(rout, errmes, "E-NHERE,NewValue problem", termination::prog_err_id);
    wf.finish(errmes);
}

// ---- per-thread copies -----------------------------------------------------------------------

void all1eqnzth(std::string_view action, std::int32_t threadnum, std::int32_t newsize, std::string& errmes) {
    constexpr const char* rout = "ALL1EQNZTH";
    vt_callinfo::scope ci(rout);
    if (threadnum > 4) stop(rout, errmes, "E-Unexpected ThreadNum", termination::prog_err_id);
    // A thread number of 0 or less is quietly ignored, while one above 4 stops the run. The
    // selection tables behind coef_of and the others have four places.
    if (threadnum < 1) return;
    const bool p = vt_tables::action_is(action, "p"), d = vt_tables::action_is(action, "d");
    if (!p && !d) stop(rout, errmes, "E-Unexpected ACTION: " + std::string(action), termination::prog_err_id);
    if (newsize < 0) stop(rout, errmes, "E-Negative NewSize", termination::prog_err_id);
    store<float>& c = coef_of(threadnum);
    store<std::int32_t>& r = row_of(threadnum);
    store<std::int32_t>& k = col_of(threadnum);
    std::int32_t& count = count_of(threadnum);
    if (p) {
        if (!c.allocate(newsize) || !r.allocate(newsize) || !k.allocate(newsize)) stop_alloc(rout, errmes);
        length_of(threadnum) = newsize;
        // New arrays hold no entries yet, whatever the counter said before.
        count = 0;
        return;
    }
    // The entries held must fit the new arrays: refused before anything is freed.
    if (newsize < count)
        stop(rout, errmes, "E-NewSize " + num(newsize) + " below the count " + num(count) + " held", termination::prog_err_id);
    if (!c.allocated() || !r.allocated() || !k.allocated()) stop_release(rout, errmes);
    // The count limited to what all three arrays really hold, so the copies below cannot read past
    // the shortest one. With 30 entries held and a new size of 50, 30 are carried over.
    const auto keep = static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, std::min({c.size(), r.size(), k.size()})));
    std::vector<float> tc;
    std::vector<std::int32_t> tr, tk;
    // At least one element is asked for, even when nothing is kept. A shortage is found here,
    // before the thread's arrays are released.
    if (!vt_tables::detail::checked_assign(tc, std::max<std::int64_t>(static_cast<std::int64_t>(keep), 1), 0.0f) ||
        !vt_tables::detail::checked_assign(tr, std::max<std::int64_t>(static_cast<std::int64_t>(keep), 1), 0) ||
        !vt_tables::detail::checked_assign(tk, std::max<std::int64_t>(static_cast<std::int64_t>(keep), 1), 0))
        stop_alloc(rout, errmes);
    std::copy_n(c.data(), keep, tc.data());
    std::copy_n(r.data(), keep, tr.data());
    std::copy_n(k.data(), keep, tk.data());
    c.release();
    r.release();
    k.release();
    if (!c.allocate(newsize) || !r.allocate(newsize) || !k.allocate(newsize)) stop_alloc(rout, errmes);
    length_of(threadnum) = newsize;
    std::copy_n(tc.data(), keep, c.data());
    std::copy_n(tr.data(), keep, r.data());
    std::copy_n(tk.data(), keep, k.data());
}

void alleqnzth(std::int32_t newsize, std::string& errmes) {
    // One set of arrays fewer than there are threads, so a single thread allocates none. More than
    // five threads would reach k = 5 and stop in all1eqnzth.
    for (std::int32_t k = 1; k <= kxrun1::numthreadsforsm - 1; ++k) all1eqnzth("p", k, newsize, errmes);
}

void dall1eqnzth(std::int32_t threadnum, std::string& errmes) {
    constexpr const char* rout = "DALL1EQNZTH";
    vt_callinfo::scope ci(rout);
    if (threadnum > 4) stop(rout, errmes, "E-Unexpected ThreadNum", termination::prog_err_id);
    if (threadnum < 1) return;
    // The releases run in turn and the first that fails ends the run, so the length below is set
    // to 0 after all three have succeeded.
    if (!coef_of(threadnum).release() || !row_of(threadnum).release() || !col_of(threadnum).release())
        stop_release(rout, errmes);
    length_of(threadnum) = 0;
}

void dalleqnzth(std::string& errmes) {
    for (std::int32_t k = 1; k <= kxrun1::numthreadsforsm - 1; ++k) dall1eqnzth(k, errmes);
}

// Sets the lengths to 0 directly and also clears the growth and failure counters, so that the
// choice between growth and compression in kxsvramnz does not carry over earlier failures.
void reset() {
    eqcoef.reset();
    eqrow.reset();
    eqcol.reset();
    eqnz = mmnz = mmnz1 = mmnz2 = mmnz48 = minmmnz = 0;
    numnwalnz = numtry1fails = numtry2fails = numtry3fails = 0;
    for (std::int32_t k = 1; k <= 4; ++k) {
        coef_of(k).reset();
        row_of(k).reset();
        col_of(k).reset();
        count_of(k) = 0;
        length_of(k) = 0;
    }
}


store<float> eqcoef;
store<std::int32_t> eqrow;
store<std::int32_t> eqcol;
std::int32_t eqnz = 0;
std::int32_t mmnz = 0;
std::int32_t mmnz1 = 0;
std::int32_t mmnz2 = 0;
std::int32_t mmnz48 = 0;
std::int32_t minmmnz = 0;
// Raised once for each successful kxsvramnz; from 4 on, a call from "ma48ag" prefers compression.
std::int32_t numnwalnz = 0;
std::int32_t numtry1fails = 0, numtry2fails = 0, numtry3fails = 0;
store<float> eqcoef_th1, eqcoef_th2, eqcoef_th3, eqcoef_th4;
store<std::int32_t> eqrow_th1, eqrow_th2, eqrow_th3, eqrow_th4;
store<std::int32_t> eqcol_th1, eqcol_th2, eqcol_th3, eqcol_th4;
// Entries held by each thread's arrays. all1eqnzth relies on them when it changes a size, so they
// must be up to date before a call with action "d".
std::int32_t eqnz_th1 = 0, eqnz_th2 = 0, eqnz_th3 = 0, eqnz_th4 = 0;
std::int32_t mmnz_th1 = 0, mmnz_th2 = 0, mmnz_th3 = 0, mmnz_th4 = 0;

}  // namespace kxmnz
