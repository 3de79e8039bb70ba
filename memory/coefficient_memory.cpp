// Coefficient storage statement by statement (kxchmembefig, kxchmemaftig), the coefficient
// memory counters (kxcsmem) and the whole-model operations (kxalanpc, kxdaac, kxchmmtog).
#include "memory/coefficient_memory.hpp"

#include <algorithm>
#include <memory>

#include "cmdfile/kxrcw2.hpp"
#include "datastatements/range_tests.hpp"
#include "datastatements/value_writer.hpp"
#include "files/kxdebg.hpp"
#include "memory/coefficient_sizes.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/scratch_coefficients.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runfiles/cvl_headers.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_text.hpp"

namespace {

constexpr std::int32_t debug_skip_writes_displays = 234;  // later WRITEs and DISPLAYs do not count
constexpr std::int32_t stack_size_limit = 100;             // kxchmmtog leaves larger sets alone

using coefficient_memory::st;

[[noreturn]] void internal_stop(std::string_view routine, std::string_view text) {
    termination::error_stop(routine, text, termination::prog_err_id);
    std::abort();  // error_stop returns only for input errors in recovery mode
}

// Statement kinds, coded once per group when the tables are built.
enum kind_code : char { k_other, k_fm, k_rd, k_ds, k_wr, k_st, k_ss, k_lp };
// With the kind, each group's code holds its place relative to the LOOPs: inside one (loop depth
// above 0 after the group) or after more LOOP ends than begins (depth below 0).
constexpr char kind_mask = 0x0f;
constexpr char in_loop = 0x10;
constexpr char below_zero = 0x20;
// And whether a LOOP group without a begin or end record comes at or before it.
constexpr char after_bad_loop = 0x40;

kind_code code_of(std::string_view igtp) {
    if (igtp.size() != 2) return k_other;
    switch ((igtp[0] << 8) | igtp[1]) {
        case ('f' << 8) | 'm': return k_fm;
        case ('r' << 8) | 'd': return k_rd;
        case ('d' << 8) | 's': return k_ds;
        case ('w' << 8) | 'r': return k_wr;
        case ('s' << 8) | 't': return k_st;
        case ('s' << 8) | 's': return k_ss;
        case ('l' << 8) | 'p': return k_lp;
        default: return k_other;
    }
}

char code_at(std::int32_t igno) { return st.kinds[static_cast<std::size_t>(igno)]; }
kind_code kind_of(std::int32_t igno) { return static_cast<kind_code>(code_at(igno) & kind_mask); }

// Builds the start of every statement's list and the code of every group (its kind and its place
// relative to the LOOPs). Positions from the tables are checked here once, so the per-statement
// calls index them directly.
[[gnu::noinline]] void build_tables(std::string_view routine) {
    using namespace kdkxcom1;
    st.tables_built = false;
    st.pass_built = false;
    st.settled_igno = 0;
    const std::int32_t n = numig;
    if (n < 0 || ncsrig.size() < n || igtp.size() < n || igtbn.size() < n)
        internal_stop(routine, "E-Instruction-group table shorter than NUMIG");
    // Every entry from 0 to n + 1 is written below.
    std::int32_t* const skip = st.skip.ensure(static_cast<std::size_t>(n) + 2);
    char* const kinds = st.kinds.ensure(static_cast<std::size_t>(n) + 1);
    skip[0] = 0;
    kinds[0] = k_other;
    st.first_bad_loop_group = 0;
    std::int64_t total = 0;
    std::int32_t depth = 0;
    for (std::int32_t g = 1; g <= n; ++g) {
        // Past TCSRIG (checked below) a start may not fit: the run stops before it is read.
        skip[g] = static_cast<std::int32_t>(total);
        const std::int32_t count = ncsrig(g);
        if (count < 0) internal_stop(routine, "E-Negative NCSRIG");
        total += count;
        const kind_code kind = code_of(igtp(g));
        if (kind == k_lp && st.first_bad_loop_group == 0) {
            const std::int32_t row = igtbn(g);
            const char be = row >= 1 && row <= numloopig && row <= mmnloopig
                                ? loopigarray[static_cast<std::size_t>(row) - 1].beginendtype
                                : ' ';
            if (be == 'b') ++depth;
            else if (be == 'e') --depth;
            else st.first_bad_loop_group = g;
        }
        kinds[g] = static_cast<char>(kind | (depth > 0 ? in_loop : depth < 0 ? below_zero : 0));
    }
    if (total > tcsrig || total > csrig.size()) internal_stop(routine, "E-Coefficient lists run past TCSRIG");
    skip[n + 1] = static_cast<std::int32_t>(total);
    if (st.first_bad_loop_group != 0)
        for (std::int32_t g = st.first_bad_loop_group; g <= n; ++g) kinds[g] = static_cast<char>(kinds[g] | after_bad_loop);
    st.built_numig = n;
    st.built_tcsrig = tcsrig;
    st.built_numcs = numcs;
    st.built_numloopig = numloopig;
    st.tables_built = true;
}

inline void ensure_tables(std::string_view routine) {
    using namespace kdkxcom1;
    // One branch for the five comparisons, all true once per run.
    if (!st.tables_built | (st.built_numig != numig) | (st.built_tcsrig != tcsrig) | (st.built_numcs != numcs) |
        (st.built_numloopig != numloopig)) [[unlikely]]
        build_tables(routine);
}

// NUMIG is at least 0 once the tables are built: one unsigned comparison tests 1..NUMIG.
void check_igno(std::string_view routine, std::int32_t thisigno) {
    if (static_cast<std::uint32_t>(thisigno) - 1u >= static_cast<std::uint32_t>(kdkxcom1::numig)) [[unlikely]]
        internal_stop(routine, "E-Unexpected THISIGNO");
}

// Coefficient at position k of statement igno's list (no bounds beyond the list are possible:
// the lists were checked against TCSRIG when the tables were built).
std::int32_t list_entry(std::int32_t igno, std::int32_t k) {
    return kdkxcom1::csrig(st.skip[static_cast<std::size_t>(igno)] + k);
}

void check_csno(std::string_view routine, std::int32_t csno) {
    if (csno > kdkxcom1::numcs) internal_stop(routine, "E-Coefficient number in CSRIG out of range");
}

// Whether a later group takes part in the needed-later scan on this pass.
bool examined_group(std::int32_t g) {
    using namespace kdkxcom1;
    if (doig(g) == 'y') return true;
    if (kind_of(g) != k_st && kind_of(g) != k_ss) return false;
    const char ps = igpostsim(g);
    return (ps == 'n' && qrinc1::prelim) || (ps == 'y' && psimmod1::postsimpass2);
}

// The post-simulation pass flags as one number.
inline int pass_flags() {
    return (psimmod1::postsimpass1 ? 1 : 0) + (psimmod1::postsimpass2 ? 2 : 0) + (psimmod1::postsimpass3 ? 4 : 0);
}

// Whether the per-pass index was built under the flags in force now.
inline bool pass_current() {
    return st.pass_built && (st.pass_prelim == qrinc1::prelim) && (st.pass_postsim == pass_flags()) &&
           (st.pass_debug234 == (kxdebg::debg(debug_skip_writes_displays) != 0));
}

// What an examined group makes of a coefficient in its list.
enum mark_code : char { mark_none, mark_need, mark_header_write };

// What examined group g marks as a later use (a WRITE's row and file are checked here).
inline mark_code mark_of(std::string_view routine, std::int32_t g, bool skip_wr_ds) {
    using namespace kdkxcom1;
    const kind_code kind = kind_of(g);
    if (kind == k_fm || kind == k_rd || kind == k_st) return mark_need;
    if (skip_wr_ds) return mark_none;
    if (kind == k_ds) return mark_need;
    if (kind != k_wr) return mark_none;
    const std::int32_t row = igtbn(g);
    if (row < 1 || row > numwr || row > wrfln.size()) internal_stop(routine, "E-WRITE row out of range");
    // A file number below 1 is no file: -1 the terminal, 0 none. Neither is a header-array file.
    const std::int32_t file = wrfln(row);
    if (file < 1) return mark_need;
    if (file > numfl || file > flfm.size()) internal_stop(routine, "E-WRITE file out of range");
    return flfm(file) == 'h' ? mark_header_write : mark_need;
}

// Whether coefficients may be freed after statement g: a DISPLAY, FORMULA, SET or WRITE outside
// every LOOP (the tables' loop records are checked when the statement's call comes).
bool frees_after(std::int32_t g) {
    const char code = code_at(g);
    const kind_code kind = static_cast<kind_code>(code & kind_mask);
    return (kind == k_fm || kind == k_ds || kind == k_st || kind == k_wr) && (code & (in_loop | below_zero)) == 0;
}

// Marks, for each entry of list[from..n-1] in range, group g as the last later use when no group
// after it uses the coefficient. ncsu is NUMCS (at least 0): an entry is in range when cs - 1 <
// ncsu as unsigned numbers.
inline void mark_uses(std::int32_t* last, const std::int32_t* list, std::int32_t from, std::int32_t n, std::int32_t g,
                      std::uint32_t ncsu) {
    for (std::int32_t k = from; k < n; ++k) {
        const std::int32_t cs = list[k];
        if (static_cast<std::uint32_t>(cs) - 1u < ncsu && last[cs] == 0) last[cs] = g;
    }
}

// The needed-later index of this pass and each statement's candidates to free, in one walk over
// all lists from the last group back: when an entry of a group's list is read, the marks hold
// the uses by the groups after it. A repeat of a coefficient in the same list is skipped: in a
// group that marks its entries as needed, the repeat finds the group's own mark; in any other,
// seen_in records the group that listed it last.
[[gnu::noinline]] void build_pass(std::string_view routine) {
    using namespace kdkxcom1;
    const bool skip_wr_ds = kxdebg::debg(debug_skip_writes_displays) != 0;
    const auto ncs = static_cast<std::size_t>(std::max(numcs, 0)) + 1;
    st.last_need.assign(ncs, 0);
    // The marks of WRITEs to header-array files are cleared when the first of them comes (walking
    // back, no group after it has any); until then every coefficient reads as having none.
    st.pass_header_writes = false;
    bool seen_clear = false;  // seen_in is cleared for this pass on first use
    // At most one candidate per list entry: room for all of them, left uninitialised.
    std::int32_t* const out = st.free_list.ensure(static_cast<std::size_t>(st.skip[static_cast<std::size_t>(numig) + 1]));
    // Every entry from 0 to numig + 1 is written below.
    std::int32_t* const free_at = st.free_at.ensure(static_cast<std::size_t>(numig) + 2);
    free_at[0] = 0;
    free_at[numig + 1] = 0;
    std::int32_t* const need = st.last_need.data();
    std::int32_t* header_write = nullptr;
    const std::int32_t* const lists = csrig.data();  // statement g's list starts at lists[skip(g)]
    const std::int32_t* const skip = st.skip.data.get();
    const std::int32_t ncsmax = numcs;
    const auto ncsu = static_cast<std::uint32_t>(ncs - 1);
    std::int32_t nout = 0;
    for (std::int32_t g = numig; g >= 1; --g) {
        const std::int32_t n = ncsrig(g);
        const std::int32_t* const list = lists + skip[g];
        const mark_code mark = examined_group(g) ? mark_of(routine, g, skip_wr_ds) : mark_none;
        if (mark == mark_header_write && header_write == nullptr) {
            st.last_header_write.assign(ncs, 0);
            header_write = st.last_header_write.data();
            st.pass_header_writes = true;
        }
        std::int32_t* const last = mark == mark_need ? need : mark == mark_header_write ? header_write : nullptr;
        if (!frees_after(g)) {
            if (last != nullptr) mark_uses(last, list, 0, n, g, ncsu);
        } else if (mark == mark_need) {
            // The common case (a FORMULA, SET or counted WRITE or DISPLAY): a candidate is an
            // entry with no later need, and marking it needed here skips its repeats.
            const bool formula = kind_of(g) == k_fm;
            for (std::int32_t k = 0; k < n; ++k) {
                const std::int32_t cs = list[k];
                if (static_cast<std::uint32_t>(cs) - 1u < ncsu) [[likely]] {
                    if (need[cs] == 0) {
                        need[cs] = g;
                        out[nout++] = header_write != nullptr && header_write[cs] != 0 ? -cs : cs;
                    }
                } else if (cs >= 1) {
                    out[nout++] = cs;  // above NUMCS
                } else if (formula) {
                    // In a FORMULA an entry below 1 ends the list; the rest is only marked.
                    mark_uses(need, list, k + 1, n, g, ncsu);
                    break;
                }
            }
        } else {
            if (!seen_clear) {
                st.seen_in.assign(ncs, 0);
                seen_clear = true;
            }
            std::int32_t* const seen = st.seen_in.data();
            bool collect = true;
            const bool formula = kind_of(g) == k_fm;
            for (std::int32_t k = 0; k < n; ++k) {
                const std::int32_t cs = list[k];
                if (collect) {
                    if (cs < 1) {
                        // In a FORMULA an entry below 1 ends the list.
                        if (formula) collect = false;
                    } else if (cs > ncsmax) {
                        out[nout++] = cs;
                    } else if (seen[cs] != g) {
                        seen[cs] = g;
                        if (need[cs] == 0) out[nout++] = header_write != nullptr && header_write[cs] != 0 ? -cs : cs;
                    }
                }
                if (last != nullptr && static_cast<std::uint32_t>(cs) - 1u < ncsu && last[cs] == 0) last[cs] = g;
            }
        }
        free_at[g] = nout;
    }
    st.pass_prelim = qrinc1::prelim;
    st.pass_postsim = pass_flags();
    st.pass_debug234 = skip_wr_ds;
    st.pass_last_igno = 0;
    st.pass_built = true;
}

#ifdef VT_BOUNDS_CHECK
// Whether coefficient cs comes in statement igno's list before position k.
bool seen_before(std::int32_t igno, std::int32_t k, std::int32_t cs) {
    for (std::int32_t j = 1; j < k; ++j)
        if (list_entry(igno, j) == cs) return true;
    return false;
}

// The needed-later scan statement by statement, as checked builds compare it with the indexes.
coefficient_memory::later_use scan_later_groups(std::int32_t csno, std::int32_t thisigno) {
    using namespace kdkxcom1;
    const bool skip_wr_ds = kxdebg::debg(debug_skip_writes_displays) != 0;
    coefficient_memory::later_use u;
    for (std::int32_t g = thisigno + 1; g <= numig; ++g) {
        if (!examined_group(g)) continue;
        const kind_code kind = kind_of(g);
        const bool need_kind = kind == k_fm || kind == k_rd || kind == k_st;
        const bool wr = kind == k_wr, ds = kind == k_ds;
        if (!need_kind && (skip_wr_ds || (!wr && !ds))) continue;
        for (std::int32_t k = 1; k <= ncsrig(g); ++k) {
            if (list_entry(g, k) != csno) continue;
            if (wr && wrfln(igtbn(g)) >= 1 && flfm(wrfln(igtbn(g))) == 'h') u.header_write = true;
            else u.needed = true;
            break;
        }
    }
    return u;
}

// Checked builds: statement thisigno's candidates to free are those of the list walked entry by
// entry with the scan of every later statement.
void check_free_list(std::string_view routine, std::int32_t thisigno) {
    using namespace kdkxcom1;
    std::vector<std::int32_t> expected;
    const bool formula = kind_of(thisigno) == k_fm;
    for (std::int32_t k = 1; k <= ncsrig(thisigno); ++k) {
        const std::int32_t cs = list_entry(thisigno, k);
        if (cs < 1) {
            if (formula) break;
            continue;
        }
        if (cs > numcs) {
            expected.push_back(cs);
            continue;
        }
        if (seen_before(thisigno, k, cs)) continue;
        const coefficient_memory::later_use u = scan_later_groups(cs, thisigno);
        if (u.needed) continue;
        expected.push_back(u.header_write ? -cs : cs);
    }
    const auto g = static_cast<std::size_t>(thisigno);
    const std::int32_t* const list = st.free_list.data.get();
    const std::vector<std::int32_t> built(list + st.free_at[g + 1], list + st.free_at[g]);
    if (built != expected) internal_stop(routine, "E-Needed-later index out of step with the instruction-group table");
}
#endif

// A new pass starts when the pass flags change or a statement comes again; statements outside
// every LOOP run once a pass, in order, and only those reach the scan.
void ensure_pass(std::string_view routine, std::int32_t thisigno) {
    if (!pass_current() || thisigno <= st.pass_last_igno) build_pass(routine);
    st.pass_last_igno = thisigno;
}

// Stops the run when a coefficient about to be freed fails its range test.
[[gnu::noinline]] void range_test_before_free(std::int32_t csno, std::string& errmes) {
    bool rtsiok = true, contsi = true;
    kxpcuv(csno, "s", 1, 1, 1, false, false, 1.0, 0.1f, range_test_modes::minimum_fails::stop, kxrcw2::udrtst,
           kxrcw2::inrtst, rtsiok, contsi, errmes);
    if (rtsiok && contsi) return;
    errmes = "E-Range test failed";
    termination::error_stop("KXCHMEMAFTIG", errmes, termination::user_err_id);
}

// Writes a coefficient about to be freed to the CVL file: header its number in four digits, long
// name its trimmed name, a blank and its label, cut to 70 characters.
[[gnu::noinline]] void cvl_write_before_free(std::int32_t csno, std::string& errmes) {
    using namespace kdkxcom1;
    std::string header;
    // A fifth digit would put two coefficients under one header.
    if (!cvl_headers::value_header(csno, false, header)) internal_stop("KXCHMEMAFTIG", "E-Not enough headers");
    std::string lname = std::string(vt::trim(csnam(csno))) + " " + vt::pad(cslb(csno), 80);
    lname.resize(70);
    kxwcuvv("cs", csno, "har", kxslc1::slcun, header, lname, false, false, errmes);
}

// Range test, CVL record, then release of one coefficient that no later statement needs (an entry
// of the list of statement thisigno, a FORMULA when formula: its first entry is the coefficient it
// assigns).
bool free_unneeded(std::int32_t thisigno, std::int32_t csno, bool formula, std::string& errmes) {
    using namespace kdkxcom1;
    if (!csisallocated(csno)) return false;
    if (csvrp(csno) != 0) range_test_before_free(csno, errmes);
    if (kxrun1::wrcvl && !qrinc1::prelim) cvl_write_before_free(csno, errmes);
    if (kxbas1::datamanipminmem)
        scratch_coefficients::save_before_free(csno, thisigno, formula && csno == list_entry(thisigno, 1), errmes);
    kxda1c(csno);
    return true;
}

// Bytes that an allocated coefficient adds to the counters (0 when not allocated or empty).
[[gnu::always_inline]] inline std::int64_t bytes_counted(std::int32_t cs) {
    using namespace kdkxcom1;
    // A freed coefficient, the common case after a statement, needs no other column.
    if (cs > csisallocated.size() || !csisallocated(cs)) return 0;
    if (cs > cssize.size() || cs > cstp.size() || cssize(cs) <= 0) return 0;
    return cssize(cs) * cs_value_bytes(cstp(cs), kxbas1::usedoublec);
}

#ifdef VT_BOUNDS_CHECK
// The counters' sums over every coefficient.
void count_all(std::int64_t& pre, std::int64_t& post) {
    using namespace kdkxcom1;
    pre = post = 0;
    for (std::int32_t cs = 1; cs <= numcs; ++cs) {
        const std::int64_t b = bytes_counted(cs);
        if (b == 0) continue;
        (cs <= cspostsim.size() && cspostsim(cs) == 'y' ? post : pre) += b;
    }
}
#endif

// The sums over every coefficient, counted afresh (the first count of a run, or after the number
// of coefficients or the size of a real value changed).
[[gnu::noinline]] void count_every_coefficient() {
    using namespace kdkxcom1;
    const std::int32_t ncs = std::max(numcs, 0);
    const auto n = static_cast<std::size_t>(ncs) + 1;
    using coefficient_memory::state;
    st.sums_valid = false;
    std::int64_t* const bytes = st.counted_bytes.ensure(n);
    std::uint8_t* const flags = st.counted_flags.ensure(n);
    std::fill_n(bytes, n, 0);
    std::fill_n(flags, n, 0);
    st.changed_list.ensure(n);
    st.nchanged = 0;
    st.sum[0] = st.sum[1] = 0;
    // Coefficients past the end of a shorter column count nothing (as bytes_counted says).
    const auto sized =
        static_cast<std::int32_t>(std::min<std::int64_t>({ncs, cssize.size(), csisallocated.size(), cstp.size()}));
    const auto post_rows = static_cast<std::int32_t>(std::min<std::int64_t>(ncs, cspostsim.size()));
    const bool usedoublec = kxbas1::usedoublec;
    for (std::int32_t cs = 1; cs <= sized; ++cs) {
        const std::int64_t size = cssize(cs);
        if (size <= 0 || !csisallocated(cs)) continue;
        const std::int64_t b = size * cs_value_bytes(cstp(cs), usedoublec);
        const bool post = cs <= post_rows && cspostsim(cs) == 'y';
        bytes[cs] = b;
        flags[cs] = post ? state::counted_post : 0;
        st.sum[post] += b;
    }
    st.sums_numcs = numcs;
    st.sums_usedoublec = usedoublec;
    st.sums_valid = true;
}

// kxcsmem, inline in the routines of this file that call it once per statement.
[[gnu::always_inline]] inline void count_coefficient_memory() {
    vt_callinfo::scope ci("KXCSMEM");
    using namespace kdkxcom1;
    if (!st.sums_valid || st.sums_numcs != numcs || st.sums_usedoublec != kxbas1::usedoublec) {
        count_every_coefficient();
    } else {
        // The sums are kept in registers: the flag stores below may alias any memory.
        using coefficient_memory::state;
        std::int64_t pre = st.sum[0], post = st.sum[1];
        const std::int32_t* const changed = st.changed_list.data.get();
        std::int64_t* const bytes = st.counted_bytes.data.get();
        std::uint8_t* const flags = st.counted_flags.data.get();
        const std::int32_t nchanged = st.nchanged;
        for (std::int32_t i = 0; i < nchanged; ++i) {
            const std::int32_t cs = changed[i];
            const std::int64_t was = bytes[cs];
            const bool was_post = (flags[cs] & state::counted_post) != 0;
            pre -= was_post ? 0 : was;
            post -= was_post ? was : 0;
            const std::int64_t now = bytes_counted(cs);
            // Where a coefficient that counts no bytes would be counted does not matter.
            const bool now_post = now != 0 && cs <= cspostsim.size() && cspostsim(cs) == 'y';
            bytes[cs] = now;
            flags[cs] = now_post ? state::counted_post : 0;
            pre += now_post ? 0 : now;
            post += now_post ? now : 0;
        }
        st.nchanged = 0;
        st.sum[0] = pre;
        st.sum[1] = post;
#ifdef VT_BOUNDS_CHECK
        std::int64_t all_pre = 0, all_post = 0;
        count_all(all_pre, all_post);
        if (all_pre != st.sum[0] || all_post != st.sum[1])
            internal_stop("KXCSMEM", "E-Coefficient allocated or freed other than through KXAL1C or KXDA1C");
#endif
    }
    const std::int64_t pre = st.sum[0], post = st.sum[1];
    totucmem = 0;
    totprecsmemnow = pre;
    totpostcsmemnow = post;
    maxprecsmem = std::max(maxprecsmem, pre);
    maxpostcsmem = std::max(maxpostcsmem, post);
}

}  // namespace

namespace coefficient_memory {

later_use needed_later(std::int32_t csno, std::int32_t thisigno) {
    constexpr std::string_view routine = "KXCHMEMAFTIG";
    ensure_tables(routine);
    check_igno(routine, thisigno);
    if (csno < 1 || csno > kdkxcom1::numcs) internal_stop(routine, "E-Coefficient number in CSRIG out of range");
    if (!pass_current()) build_pass(routine);
    later_use u;
    u.needed = st.last_need[static_cast<std::size_t>(csno)] > thisigno;
    u.header_write = st.pass_header_writes && st.last_header_write[static_cast<std::size_t>(csno)] > thisigno;
    return u;
}

void forget_tables() {
    st.tables_built = false;
    st.pass_built = false;
    st.sums_valid = false;
}

void reset() { st = state{}; }

}  // namespace coefficient_memory

namespace {

// Entry k of statement igno's list, stopping the run when it is above NUMCS (an entry below 1
// is returned as it is).
std::int32_t checked_entry(std::string_view routine, std::int32_t igno, std::int32_t k) {
    const std::int32_t cs = list_entry(igno, k);
    if (cs >= 1) check_csno(routine, cs);
    return cs;
}

// Minimum-memory mode before statement thisigno (its list has n > 1 entries): the copies read
// back for earlier statements are not current for this one, and the other coefficients of the
// list come back from their scratch copies. Whether any was allocated.
[[gnu::noinline]] bool read_back_list(std::string_view routine, std::int32_t thisigno, std::int32_t n,
                                      std::string& errmes) {
    using namespace kdkxcom1;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t cs = checked_entry(routine, thisigno, k);
        if (cs < 1) continue;
        scratch_coefficients::forget_readback(cs);
    }
    bool allocated = false;
    for (std::int32_t k = 2; k <= n; ++k) {
        const std::int32_t cs = checked_entry(routine, thisigno, k);
        if (cs < 1) continue;
        if (csisallocated(cs)) continue;
        kxal1c(cs);
        scratch_coefficients::read_back(cs, thisigno, errmes);
        allocated = true;
    }
    return allocated;
}

// Minimum-memory mode after statement thisigno: every coefficient of its list (own is the one it
// assigns, 0 none) is spilled and freed.
[[gnu::noinline]] void spill_list(std::string_view routine, std::int32_t thisigno, std::int32_t n, std::int32_t own,
                                  std::string& errmes) {
    using namespace kdkxcom1;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t cs = checked_entry(routine, thisigno, k);
        if (cs < 1) continue;
        if (csisallocated(cs)) scratch_coefficients::save_before_free(cs, thisigno, cs == own, errmes);
        kxda1c(cs);
    }
}

}  // namespace

namespace {
// Whether the statement's last check found nothing to do and still holds: the same tables (no
// rebuild due), no minimum-memory mode, its own coefficient (if any) still in memory.
bool settled(std::int32_t thisigno) {
    using namespace kdkxcom1;
    return thisigno == st.settled_igno && st.tables_built && st.built_numig == numig && st.built_tcsrig == tcsrig &&
           st.built_numcs == numcs && st.built_numloopig == numloopig && !kxbas1::datamanipminmem &&
           (st.settled_own == 0 || csisallocated(st.settled_own));
}
}  // namespace

void kxchmembefig(std::int32_t thisigno, std::string& errmes) {
    constexpr std::string_view routine = "KXCHMEMBEFIG";
    // Nothing to do again, and nothing on the way that could stop the run: no push and pop.
    if (vt_callinfo::pushes_leave_no_trace(1) && settled(thisigno)) return;
    vt_callinfo::scope ci(routine);
    using namespace kdkxcom1;
    ensure_tables(routine);
    if (settled(thisigno)) return;
    st.settled_igno = 0;
    check_igno(routine, thisigno);
    const std::int32_t n = ncsrig(thisigno);

    // 1-4. The statement's own coefficient.
    std::int32_t own = 0;
    if ((kind_of(thisigno) == k_rd || kind_of(thisigno) == k_fm) && n >= 1) own = list_entry(thisigno, 1);
    bool allocated = false;
    if (own >= 1) {
        check_csno(routine, own);
        if (!csisallocated(own)) {
            kxal1c(own);
            allocated = true;
        }
    }
    const bool own_fresh = allocated;
    // 5. Minimum-memory mode: the other coefficients come back from their scratch copies.
    if (kxbas1::datamanipminmem && n > 1 && read_back_list(routine, thisigno, n, errmes)) allocated = true;
    // So does the statement's own coefficient when an earlier statement of this pass spilled it:
    // a formula that reads it (an update in place, a formula over part of its sets) needs the
    // saved values, which the fresh allocation would lose.
    if (kxbas1::datamanipminmem && own_fresh && scratch_coefficients::has_copy_of_this_pass(own)) {
        scratch_coefficients::forget_readback(own);
        scratch_coefficients::read_back(own, thisigno, errmes);
    }
    // 6.
    if (allocated) count_coefficient_memory();
    else if (!kxbas1::datamanipminmem) {
        st.settled_igno = thisigno;
        st.settled_own = own;
    }
}

void kxchmemaftig(std::int32_t thisigno, std::string& errmes) {
    constexpr std::string_view routine = "KXCHMEMAFTIG";
    // Without the modes nothing is freed: no push and pop either when they would leave no trace.
    const bool no_mode = !kxbas1::datamaniplowmem && !kxbas1::datamanipminmem;
    if (no_mode && vt_callinfo::pushes_leave_no_trace(1)) return;
    vt_callinfo::scope ci(routine);
    using namespace kdkxcom1;
    if (no_mode) return;
    ensure_tables(routine);
    check_igno(routine, thisigno);
    igdone(thisigno) = true;
    const char code = code_at(thisigno);
    const auto kind = static_cast<kind_code>(code & kind_mask);
    const bool formula = kind == k_fm;
    if (!formula && kind != k_ds && kind != k_st && kind != k_wr) return;

    // 4. Nothing is freed inside a LOOP.
    if (code & (after_bad_loop | in_loop | below_zero)) [[unlikely]] {
        if (code & after_bad_loop) internal_stop(routine, "E-Expect begin or end");
        if (code & in_loop) return;
        internal_stop(routine, "E-Expect LoopDepth non-negative");
    }
    const auto g = static_cast<std::size_t>(thisigno);

    // 5-7. Each coefficient of the list once: kept when a later statement needs it. The pass's
    // index lists, in order, the coefficients of the list that no later statement needs.
    ensure_pass(routine, thisigno);
#ifdef VT_BOUNDS_CHECK
    check_free_list(routine, thisigno);
#endif
    bool count = false;
    const std::int32_t end = st.free_at[g];
    for (std::int32_t at = st.free_at[g + 1]; at < end; ++at) {
        const std::int32_t entry = st.free_list[static_cast<std::size_t>(at)];
        const std::int32_t cs = entry < 0 ? -entry : entry;
        check_csno(routine, cs);
        if (cssize(cs) <= 1) continue;
        if (csmpdm(cs) >= 1 && csmpcd(cs) >= 1) continue;
        // Kept for a later WRITE to a header-array file: this one and the rest of the list stay.
        if (entry < 0) return;
        if (free_unneeded(thisigno, cs, formula, errmes)) count = true;
    }

    // 8. Minimum-memory mode: every coefficient of the list is spilled and freed.
    if (kxbas1::datamanipminmem) {
        const std::int32_t n = ncsrig(thisigno);
        spill_list(routine, thisigno, n, formula && n >= 1 ? list_entry(thisigno, 1) : 0, errmes);
        count = n >= 1;
    }
    // 9.
    if (count) count_coefficient_memory();
}

void kxcsmem(std::string& errmes) {
    (void)errmes;
    count_coefficient_memory();
}

void kxalanpc(std::string& errmes) {
    (void)errmes;
    vt_callinfo::scope ci("KXALANPC");
    using namespace kdkxcom1;
    for (std::int32_t cs = 1; cs <= numcs; ++cs)
        if (cspostsim(cs) == 'n' && !csisallocated(cs)) kxal1c(cs);
}

void kxdaac(std::string& errmes) {
    (void)errmes;
    vt_callinfo::scope ci("KXDAAC");
    using namespace kdkxcom1;
    for (std::int32_t cs = 1; cs <= numcs; ++cs)
        if (csisallocated(cs)) kxda1c(cs);
}

void kxchmmtog(std::string& errmes) {
    vt_callinfo::scope ci("KXCHMMTOG");
    using namespace kdkxcom1;
    std::int32_t largest = 1;
    for (std::int32_t s = 1; s <= numst; ++s)
        if (stpostsim(s) == 'n') largest = std::max(largest, ssz(s));
    if (largest > stack_size_limit) return;
    qrinc1b::dmmtog = largest;
    qrinc1b::deallril(errmes);
    qrinc1b::allril(qrinc1b::mmqrrs, qrinc1b::mmqris, qrinc1b::mmqrlg, errmes);
}
