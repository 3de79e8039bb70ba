// The block factorization ma50bg with its resumable response to a shortage of factor storage.
#include "sparselu/ma50bg.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "manualrefs/vtmanref.hpp"
#include "platform/edit_format.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_arith_problems.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "sparselu/factor_cache.hpp"
#include "sparselu/lu_view.hpp"
#include "sparselu/ma50_dense.hpp"
#include "sparselu/rank_scaling.hpp"

namespace {

using sparselu::view1;
using i64 = std::int64_t;
constexpr i64 int32_top = std::numeric_limits<std::int32_t>::max();

// Every quantity of one factorization that must survive an interruption.
struct ma50_state {
    i64 begcol = 0, endcol = 0, eye = 0, eye1 = 0, i = 0, ia1 = 0, ia2 = 0, if1 = 0, if2 = 0, ii = 0, il1 = 0,
        il2 = 0, ipiv = 0, iqpiv = 0, iu1 = 0, iu2 = 0, isw = 0, j = 0, jdummy = 0, jj = 0, jlast = 0, k = 0, lp = 0,
        mf = 0, mord = 0, mp = 0, neu = 0, nf = 0, nullc = 0;
    bool drop = false;
    float amult = 0, asw = 0, maxent = 0, pivlim = 0, u = 0;
};

std::int32_t i32(i64 v) { return static_cast<std::int32_t>(std::clamp<i64>(v, -int32_top - 1, int32_top)); }

// The state in the saved slots: integers 2..31 in this order (slot 3 is DROP, 0 or 1), reals
// 1..5. Each member is named, so that the state is no array the compiler must keep in memory
// while the columns run.
void save_state(const ma50_state s, view1<std::int32_t> holdint, view1<float> holdreal) {
    const i64 ints[] = {s.begcol, 0,       s.endcol, s.eye,  s.eye1, s.i,      s.ia1,    s.ia2,  s.if1, s.if2,
                        s.ii,     s.il1,   s.il2,    s.ipiv, s.iqpiv, s.iu1,   s.iu2,    s.isw,  s.j,   s.jdummy,
                        s.jj,     s.jlast, s.k,      s.lp,   s.mf,   s.mord,   s.mp,     s.neu,  s.nf,  s.nullc};
    for (int slot = 2; slot <= 31; ++slot) holdint(slot) = i32(ints[slot - 2]);
    holdint(3) = s.drop ? 1 : 0;
    const float reals[] = {s.amult, s.asw, s.maxent, s.pivlim, s.u};
    for (int r = 1; r <= 5; ++r) holdreal(r) = reals[r - 1];
}
ma50_state load_state(view1<const std::int32_t> holdint, view1<const float> holdreal) {
    ma50_state s;
    i64* const ints[] = {&s.begcol, nullptr, &s.endcol, &s.eye,  &s.eye1,  &s.i,   &s.ia1,  &s.ia2,  &s.if1,
                         &s.if2,    &s.ii,   &s.il1,    &s.il2,  &s.ipiv,  &s.iqpiv, &s.iu1, &s.iu2,  &s.isw,
                         &s.j,      &s.jdummy, &s.jj,   &s.jlast, &s.k,    &s.lp,  &s.mf,   &s.mord, &s.mp,
                         &s.neu,    &s.nf,   &s.nullc};
    for (int slot = 2; slot <= 31; ++slot)
        if (ints[slot - 2]) *ints[slot - 2] = holdint(slot);
    s.drop = holdint(3) == 1;
    float* const reals[] = {&s.amult, &s.asw, &s.maxent, &s.pivlim, &s.u};
    for (int r = 1; r <= 5; ++r) *reals[r - 1] = holdreal(r);
    return s;
}

// The pivot choice of a trial factorization (ma50b_trial), set on this thread while it runs.
struct trial_state {
    bool on = false;
    const float* row_scale = nullptr;  // by row, from 1
    const std::int64_t* limit = nullptr;  // by column: the storage the factors may reach
    // The caller's row numbers of the rows as the trial numbers them (by the trial's row, from 1;
    // null: the same numbers). The dense rows keep the order of the caller's numbers.
    const std::int32_t* caller_row = nullptr;
    std::vector<std::int32_t> row_at_place;
    // Whether the trial may begin its dense part before column NP + 1 (dense_switch below), and
    // the NP it ended with.
    bool may_switch = false;
    std::int32_t np_used = 0;
    std::int64_t switch_room = 0;  // the storage the switch weighs against (0: LFACT)
};
thread_local trial_state trial;

// A trial that may switch begins its dense part at column K (NP becomes K - 1) once each of the
// last dense_switch_run columns has had at least dense_switch_share of the rows still without
// pivot in its L part, at least dense_switch_tail_min columns remain, and the dense part and the
// U parts of its columns (at the rate of the last columns) fit in the storage: the remaining
// matrix has then filled in, and the level-3 kernels eliminate it far faster than the sparse
// columns would, one update at a time.
constexpr double dense_switch_share = 0.5;
constexpr std::int64_t dense_switch_run = 16;
constexpr std::int64_t dense_switch_tail_min = 512;

// Panels of nested L columns. Columns k-1 and k nest when the L rows of column k-1 are the
// pivot row of column k and the L rows of column k; a run of such columns keeps its rows in one
// order (the pivot rows of its later columns first, in column order, then the rows all its
// columns share), and while the factorization runs each of its columns holds its L values in the
// factor storage in that order, ending with the rows the panel ends with: the panel is a dense
// block of the columns where they stand, with no copy of their values. A column reached by a run
// of consecutive updates from one panel is then updated through the panel: the rows of the run's
// first L part gathered once, updated by each column of the run in turn (a dense column, four
// rows at a time) and scattered back; a column reached alone adds its values to their rows
// straight. Each entry gets the same additions in the same order as from the columns one by one,
// so the sums are the same bit for bit. When the factorization returns, by whatever way, each
// panel column's values are put back in the order of its rows in the factor storage (which the
// symmetric pruning moves about meanwhile, the values staying where the panel has them).
class nested_panels {
public:
    nested_panels() = default;
    nested_panels(const nested_panels&) = delete;
    nested_panels& operator=(const nested_panels&) = delete;
    ~nested_panels() { restore(); }

    // room: the factor storage (fact, irnf, iptru: the factorization's arrays, from 1 as the
    // routine numbers them). From reserve_min entries on, the panels' rows are given as much room
    // at once (address space only: the pages come as they are written), so that they never move
    // to grow: a move would hold the old rows and their copy together, and leave the heap pages
    // of the old ones behind. A small block's panels grow as they go, in storage the heap keeps
    // warm.
    static constexpr i64 reserve_min = i64{1} << 22;
    void reset(i64 m, i64 n, i64 room, float* fact, const std::int32_t* irnf, const std::int32_t* iptru) {
        restore();
        if (room >= reserve_min) rows_.reserve(static_cast<std::size_t>(room));
        fact_ = fact;
        irnf_ = irnf;
        iptru_ = iptru;
        first_of_.assign(static_cast<std::size_t>(n) + 1, 0);
        first_col_.clear();
        last_col_.clear();
        row_base_.clear();
        ld_.clear();
        pos_.assign(static_cast<std::size_t>(m) + 1, 0);
        owner_.assign(static_cast<std::size_t>(m) + 1, 0);
        rows_.clear();
        open_first_ = open_last_ = 0;
    }
    // The panel that holds column j (0: none; the same number for every column of a panel).
    std::int32_t first_of(i64 j) const { return first_of_[static_cast<std::size_t>(j)]; }
    // Whether any panel has begun.
    bool any() const { return !first_col_.empty(); }
    // Column k has its L part: its pivot row irnf(lpiv) with the reciprocal pivot, its L rows
    // irnf(lpiv+1..lend) with their values. Column k-1 (L rows irnf(prev_first..prev_last))
    // had a pivot when prev_first > 0.
    void add_column(i64 k, i64 lpiv, i64 lend, i64 prev_first, i64 prev_last) {
        const std::int32_t* const irnf = irnf_;
        const i64 len = lend - lpiv, prev_len = prev_last - prev_first + 1;
        if (prev_first <= 0 || len + 1 != prev_len) {
            open_first_ = open_last_ = 0;
            return;
        }
        const i64 prev = k - 1;
        if (open_last_ != prev) {
            // A panel of short columns gathers and scatters about as many entries as its updates
            // change: the columns one by one cost less (on a band, whose columns hold a few
            // entries, the panels took a tenth of the factorization).
            if (prev_len < min_rows) {
                open_first_ = open_last_ = 0;
                return;
            }
            // Column k-1 on its own so far: its rows' places, for the check below.
            open_first_ = open_last_ = prev;
            for (i64 e = prev_first; e <= prev_last; ++e) {
                const auto r = static_cast<std::size_t>(irnf[e - 1]);
                pos_[r] = static_cast<std::int32_t>(e - prev_first);
                owner_[r] = static_cast<std::int32_t>(prev);
            }
        }
        const i64 j1 = open_first_, d0 = prev - j1;
        auto active = [&](i64 r) {
            return owner_[static_cast<std::size_t>(r)] == j1 && pos_[static_cast<std::size_t>(r)] >= d0;
        };
        bool nests = active(irnf[lpiv - 1]);
        for (i64 e = lpiv + 1; e <= lend && nests; ++e) nests = active(irnf[e - 1]);
        if (!nests) {
            open_first_ = open_last_ = 0;
            return;
        }
        if (first_of_[static_cast<std::size_t>(j1)] == 0) {
            // The panel starts with column k-1, whose values stand in the order of its rows.
            if (x_.size() < static_cast<std::size_t>(prev_len)) x_.resize(static_cast<std::size_t>(prev_len));
            first_col_.push_back(j1);
            last_col_.push_back(j1);
            row_base_.push_back(static_cast<i64>(rows_.size()));
            ld_.push_back(prev_len);
            first_of_[static_cast<std::size_t>(j1)] = static_cast<std::int32_t>(first_col_.size());
            rows_.insert(rows_.end(), irnf + (prev_first - 1), irnf + prev_last);
        }
        const std::int32_t panel = first_of_[static_cast<std::size_t>(j1)];
        const auto u1 = static_cast<std::size_t>(panel - 1);
        std::int32_t* rl = rows_.data() + row_base_[u1];
        // The pivot row of column k takes place d0, in the list and in every column so far.
        const i64 q = pos_[static_cast<std::size_t>(irnf[lpiv - 1])];
        if (q != d0) {
            std::swap(rl[d0], rl[q]);
            pos_[static_cast<std::size_t>(rl[d0])] = static_cast<std::int32_t>(d0);
            pos_[static_cast<std::size_t>(rl[q])] = static_cast<std::int32_t>(q);
            for (i64 c = j1; c <= prev; ++c) {
                float* v = values(c);  // from place c - j1 of the panel
                std::swap(v[d0 - (c - j1)], v[q - (c - j1)]);
            }
        }
        // Column k's values into the panel's order: its rows are the places from d0 + 1 on.
        float* const col = fact_ + lpiv;
        float* const x = x_.data();
        for (i64 e = lpiv + 1; e <= lend; ++e) x[pos_[static_cast<std::size_t>(irnf[e - 1])] - (d0 + 1)] = fact_[e - 1];
        std::copy(x, x + len, col);
        first_of_[static_cast<std::size_t>(k)] = panel;
        last_col_[u1] = k;
        open_last_ = k;
    }
    // A column that takes no part in a panel (no pivot, or a dense one).
    void close() { open_first_ = open_last_ = 0; }

    // The updates by columns a..a+nrun-1 of the panel numbered panel (first_of), in that order, on
    // w (by row, from 1): column a's pivot row is first_row, the others' lie in the panel; the
    // reciprocal pivots are fact(pivpos(c)) (pivpos by column of the run), each column's L values
    // right after. Each multiplier is stored into w at its pivot row, as the updates one by one do.
    void update(i64 panel, i64 a, i64 nrun, i64 first_row, const std::int32_t* pivpos, float* w) {
        const float* const fact = fact_;
        const auto u1 = static_cast<std::size_t>(panel - 1);
        const i64 j1 = first_col_[u1];
        const i64 ld = ld_[u1], base = a - j1;  // base: column a's first L place
        const std::int32_t* rl = rows_.data() + row_base_[u1] + base;
        const i64 cnt = ld - base;
        if (nrun == 1) {
            float& wp = w[first_row - 1];
            const float amult = -wp * fact[pivpos[0] - 1];
            wp = amult;
            if (amult == 0.0f) return;  // adds nothing
            const float* v = fact + pivpos[0];
            for (i64 q = 0; q < cnt; ++q) w[rl[q] - 1] += amult * v[q];
            return;
        }
        if (static_cast<i64>(x_.size()) < cnt) x_.resize(static_cast<std::size_t>(cnt));
        // x: w on the rows of column a's L part (the first nrun-1 are the later pivot rows).
        float* x = x_.data();
        for (i64 q = 0; q < cnt; ++q) x[q] = w[rl[q] - 1];
        for (i64 c = 0; c < nrun; ++c) {
            float& wp = c == 0 ? w[first_row - 1] : x[c - 1];
            const float amult = -wp * fact[pivpos[c] - 1];
            wp = amult;
            if (amult == 0.0f) continue;  // adds nothing
            axpy(x + c, cnt - c, fact + pivpos[c], amult);
        }
        for (i64 q = 0; q < cnt; ++q) w[rl[q] - 1] = x[q];
    }

    // Puts every panel column's values back in the order of its rows in the factor storage; the
    // panels end.
    void restore() noexcept {
        for (std::size_t u = 0; u < first_col_.size(); ++u) {
            const i64 j1 = first_col_[u], ld = ld_[u];
            const std::int32_t* rl = rows_.data() + row_base_[u];
            for (i64 q = 0; q < ld; ++q) pos_[static_cast<std::size_t>(rl[q])] = static_cast<std::int32_t>(q);
            for (i64 c = j1; c <= last_col_[u]; ++c) {
                const i64 o = c - j1, len = ld - o;
                float* v = values(c);
                const std::int32_t* rows = irnf_ + iptru_[c - 1] + 1;
                std::copy(v, v + len, x_.data());
                for (i64 e = 0; e < len; ++e) v[e] = x_[static_cast<std::size_t>(pos_[static_cast<std::size_t>(rows[e])] - o)];
            }
        }
        first_col_.clear();
        last_col_.clear();
        row_base_.clear();
        ld_.clear();
        rows_.clear();
        std::fill(first_of_.begin(), first_of_.end(), 0);
        open_first_ = open_last_ = 0;
    }

private:
    // The fewest L rows of the column a panel starts with.
    static constexpr i64 min_rows = 16;

    // Column c's L values in the factor storage (after its reciprocal pivot).
    float* values(i64 c) const { return fact_ + iptru_[c - 1] + 1; }

    // x(p) += m col(p) for p < cnt, four places at a time and the last ones one by one.
    static void axpy(float* x, i64 cnt, const float* col, float m) {
        typedef float v4 __attribute__((vector_size(16)));
        const v4 b = {m, m, m, m};
        i64 p = 0;
        for (; p + 4 <= cnt; p += 4) {
            v4 xv, l;
            std::memcpy(&xv, x + p, sizeof xv);
            std::memcpy(&l, col + p, sizeof l);
            xv = xv + b * l;
            std::memcpy(x + p, &xv, sizeof xv);
        }
        for (; p < cnt; ++p) x[p] += m * col[p];
    }

    // By column: its panel's number (from 1). By panel: its first and last columns, the places of
    // its rows and its rows' count. By row: its place in the open panel and that panel's first
    // column.
    std::vector<std::int32_t> first_of_, pos_, owner_, rows_;
    std::vector<i64> first_col_, last_col_, row_base_, ld_;
    std::vector<float> x_;
    float* fact_ = nullptr;
    const std::int32_t* irnf_ = nullptr;
    const std::int32_t* iptru_ = nullptr;
    i64 open_first_ = 0, open_last_ = 0;
};

// The classic error texts of the routine, written to unit lp (formatted records).
void lp_lines(i64 lp, std::initializer_list<std::string> lines) {
    if (lp <= 0) return;
    std::string msg;
    for (const auto& l : lines) vtio::write_line(static_cast<std::int32_t>(lp), l, msg);
}
std::string fi(i64 v, std::string_view d) { return vtfmt::format_int(v, d); }

// Guard on the size MF*NF of the dense block (thispos names the place).
void check_dense_size(i64 mf, i64 nf, std::int32_t m, char thispos, std::string& errmes) {
    vtintop("*", i32(mf), i32(nf));
    if (!vtbas1_variables::intarithproblem && mf * nf <= int32_top) return;
    const std::string pos(1, thispos);
    vt_output::vt_to_out_5(
        vt_output::out_mode::terminal, 0,
        " Integer overflow calculating MF*NF since\\\\n    MF=", m_str::str_from_int(i32(mf)),
        ", NF=", m_str::str_from_int(i32(nf)), " (in pos " + pos + ").");
    vt_output::vt_to_out_5(
        vt_output::out_mode::terminal, 0,
        " This occurs because wanted to swith to full matrix processing\\\\n  for a submatrix with ",
        m_str::str_from_int(i32(mf)), " rows in a diagonal block with ", m_str::str_from_int(m), " rows.");
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           " At present, this software cannot handle such a large full\\\\n  submatrix since it would "
                           "have more than 2^31 entries\\\\n   so must stop with an error.");
    errmes = "E-Integer overflow calculating MF*NF, pos " + pos;
    termination::error_stop("MA50BG", errmes, termination::user_err_id);
}

// The dense rows: the rows not yet pivotal, listed in increasing order (of the caller's row
// numbers in a trial) at the end of irnf.
// Returns their count.
i64 form_dense_rows(i64 mord, std::int32_t m, std::int32_t n, std::int32_t np, std::int32_t lfact,
                    view1<std::int32_t> ip, view1<std::int32_t> irnf, view1<std::int32_t> iw) {
    const i64 mf = m - mord;
    std::vector<std::int32_t> in_caller_order;
    if (trial.on && trial.caller_row) {
        in_caller_order.assign(static_cast<std::size_t>(m) + 1, 0);
        for (i64 i = 1; i <= m; ++i) in_caller_order[static_cast<std::size_t>(trial.caller_row[i - 1])] = static_cast<std::int32_t>(i);
    }
    i64 place = 0;
    for (i64 o = 1; o <= m; ++o) {
        const i64 i = in_caller_order.empty() ? o : in_caller_order[static_cast<std::size_t>(o)];
        if (ip(i) <= 0) continue;
        ++place;
        irnf(lfact - mf + place) = static_cast<std::int32_t>(i);
        iw(n + i) = n;
        ip(i) = static_cast<std::int32_t>(np + place);
    }
    return mf;
}

// C7 of ma50bg: the depth-first search for the structure of column k from its rows at
// irnf(iw(k)..iw(m + n + k)). Its L rows go below il1, the pivot rows of the columns that update
// it above iu2, latest finished last; it returns the new il1 and iu2. A row whose column is being
// searched holds minus that column's parent in iw(n + row), a column's place in its scan is in
// iw(column), as the routine has always left them; the columns being searched are also on a
// stack of their own (path, at least k deep), with their scans' ends and pivot rows, so that
// going back up to a parent waits on no chain of loads through the factors. A function of its
// own, on the raw arrays, so that its ends and the column's number stay in registers.
struct search_frame {
    i64 j, ii, end;
    std::int32_t row;  // the pivot row of column j (by which the search came down to it)
};
struct column_ends {
    i64 il1, iu2;
};
// The columns found to update column k are also listed for the updates as they are finished: the
// f-th (from 0, its pivot row at iu1 + f in the U list) at first/last/col[-f], from the lists'
// last elements down, its L part irnf(first + 1..last) after its reciprocal pivot fact(first).
struct update_lists {
    std::int32_t *first, *last, *col;
};
[[gnu::noinline]] column_ends column_search(std::int32_t m, std::int32_t n, i64 k, const std::int32_t* ipp,
                                            const std::int32_t* iu, const std::int32_t* il, std::int32_t* rf,
                                            std::int32_t* iwp, search_frame* path, update_lists upd,
                                            column_ends at) {
    std::int32_t* const mark = iwp + n;                    // mark[i - 1]: iw(n + i)
    const std::int32_t* const lend = iwp + (i64(m) + n);  // lend[j - 1]: iw(m + n + j)
    const auto k32 = static_cast<std::int32_t>(k);
    i64 il1 = at.il1, iu2 = at.iu2;
    i64 j = k, ii = iwp[k - 1], end = std::abs(lend[k - 1]);
    std::int32_t row = 0;
    i64 depth = 0;
    // The scans begun or resumed, at most 2k - 1 on a factorization's columns.
    for (i64 scans = 1; scans <= 2 * k; ++scans) {
        bool descended = false;
        for (; ii <= end; ++ii) {
            const std::int32_t i = rf[ii - 1];
            if (mark[i - 1] >= k32) continue;
            if (ipp[i - 1] <= 0) {
                mark[i - 1] = -static_cast<std::int32_t>(j);
                iwp[j - 1] = i32(ii + 1);
                path[depth++] = {j, ii + 1, end, row};
                j = -ipp[i - 1];
                row = i;
                ii = iu[j - 1] + 2;
                iwp[j - 1] = static_cast<std::int32_t>(ii);
                end = std::abs(lend[j - 1]);
                descended = true;
                break;
            }
            mark[i - 1] = k32;
            --il1;
            rf[il1 - 1] = i;
        }
        if (descended) continue;
        if (j == k) break;
        // Column j is done: its pivot row (irnf(iptru(j) + 1)) joins the U list.
        const i64 t = iu2 - at.iu2;  // the updates found before it
        upd.first[-t] = iu[j - 1] + 1;
        upd.last[-t] = il[j - 1];
        upd.col[-t] = static_cast<std::int32_t>(j);
        ++iu2;
        rf[iu2 - 1] = row;
        mark[row - 1] = k32;
        const search_frame& up = path[--depth];
        j = up.j;
        ii = up.ii;
        end = up.end;
        row = up.row;
    }
    return {il1, iu2};
}

}  // namespace

void ma50bg(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, const float* aa_,
            const std::int32_t* irna_, const std::int32_t* iptra_, const float* cntl_, const std::int32_t* icntl_,
            std::int32_t* ip_, const std::int32_t* iq_, std::int32_t np, std::int32_t lfact, float* fact_,
            std::int32_t* irnf_, std::int32_t* iptrl_, std::int32_t* iptru_, float* w_, std::int32_t* iw_,
            std::int32_t* info_, float& rinfo, std::int32_t mmdebg, const std::int32_t* debg_,
            std::int32_t* holdint50b_, float* holdreal50b_, std::string& errmes) {
    const i64 mm = std::max(m, 0), nn = std::max(n, 0);
    view1<const float> aa(aa_, std::max(ne, 0));
    view1<const std::int32_t> irna(irna_, std::max(ne, 0)), iptra(iptra_, nn);
    view1<const float> cntl(cntl_, 4);
    view1<const std::int32_t> icntl(icntl_, 7);
    view1<std::int32_t> ip(ip_, mm), irnf(irnf_, std::max(lfact, 0)), iptrl(iptrl_, nn), iptru(iptru_, nn),
        iw(iw_, mm + 2 * nn), info(info_, 7), holdint(holdint50b_, ma50b_hold::nholdint);
    view1<const std::int32_t> iq(iq_, std::max<i64>(nn, 1));
    view1<float> fact(fact_, std::max(lfact, 0)), w(w_, mm), holdreal(holdreal50b_, ma50b_hold::nholdreal);
    auto debg = [&](std::int32_t sw) { return sw <= mmdebg && debg_[sw - 1] != 0; };

    ma50_state s;
    bool resuming = false;
    // The controls and the trial's choice read once: the loops below store through float and int
    // arrays, which would make the compiler fetch them again at every entry.
    trial_state& tr = trial;
    const bool trial_on = tr.on;
    const float* const trial_scale = tr.row_scale;
    const bool trial_switch = trial_on && tr.may_switch;
    // The trial's run of columns whose L parts held dense_switch_share of the rows, and their U
    // entries.
    i64 dense_run = 0, dense_run_u = 0;
    const std::int64_t* const trial_limit = tr.limit;
    const float droptol = cntl(3), pivtol = cntl(4);
    // The L columns of a column's updates, in the order they are applied: found before the
    // updates, whose values they do not wait for.
    std::vector<std::int32_t> upd_first, upd_last, upd_col;
    // The depth-first search's stack (left unwritten until the search needs it).
    std::unique_ptr<search_frame[]> search_path;
    // Runs of nested columns update through their panels; a drop tolerance, which can skip
    // single updates, keeps the updates one by one.
    const bool use_panels = !(droptol > 0.0f);
    nested_panels panels;
    // A trial's L entries of the column on their scaled rows, by place from IL1.
    std::vector<float> scaled_entry;

    // A. Entry: a fresh start or the resumption of an interrupted factorization.
    if (holdint(1) == ma50b_hold::interrupted) {
        info(1) = 0;
        if (holdint(3) != 0 && holdint(3) != 1) {
            errmes = "E-Unexpected HoldInt50B(3) value";
            termination::error_stop("MA50BG", errmes, termination::prog_err_id);
            return;
        }
        s = load_state(view1<const std::int32_t>(holdint50b_, ma50b_hold::nholdint),
                       view1<const float>(holdreal50b_, ma50b_hold::nholdreal));
        const i64 previouslfact = holdint(ma50b_hold::pos_previouslfact);
        holdint(1) = ma50b_hold::fresh;
        const i64 extra = i64(lfact) - previouslfact;
        if (extra <= 0) {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                   "\\\\n [MA50BG. LFACT=", m_str::str_from_int(lfact),
                                   ", PreviousLFACT=", m_str::str_from_int(i32(previouslfact)), ".]");
            errmes = "E-Expect LFACTExtra > 0";
            termination::error_stop("MA50BG", errmes, termination::prog_err_id);
            return;
        }
        // The top region moves up: dense columns stored so far, then the dense row list.
        for (i64 i = s.if2; i >= s.if1; --i) fact(i + extra) = fact(i);
        if (s.k > np)
            for (i64 i = lfact; i >= lfact - s.mf - s.nf + 1; --i) irnf(i) = irnf(i - extra);
        s.if1 += extra;
        s.if2 += extra;
        s.il1 += extra;
        s.il2 += extra;
        if (s.il1 - s.iu2 <= m) {
            errmes = "E-Reallocation does not solve problem";
            termination::error_stop("MA50BG", errmes, termination::prog_err_id);
            return;
        }
        resuming = true;
    } else if (holdint(1) != ma50b_hold::fresh) {
        errmes = "E-Unexpected value of HoldInt50B(1)";
        termination::error_stop("MA50BG", errmes, termination::prog_err_id);
        return;
    }

    if (!resuming) {
        // B. Set-up of a new factorization.
        info(1) = 0;
        for (int p = 4; p <= 7; ++p) info(p) = 0;
        rinfo = 0.0f;
        s.lp = icntl(3) <= 0 ? 0 : icntl(1);
        s.mp = icntl(3) <= 1 ? 0 : icntl(2);
        const std::string head = " **** Error return from MA50B ****";
        if (m < 1 || n < 1) {
            info(1) = -1;
            lp_lines(s.lp, {"", head, " M =" + fi(m, "I8") + " N =" + fi(n, "I8")});
            return;
        }
        if (ne <= 0) {
            info(1) = -2;
            lp_lines(s.lp, {"", head, " NE =" + fi(ne, "I6")});
            return;
        }
        if (np < 0 || np > n) {
            info(1) = -7;
            lp_lines(s.lp, {"", head, " NP =" + fi(np, "I8") + " N =" + fi(n, "I8")});
            return;
        }
        if (lfact < std::max<i64>(m, i64(ne) + 2)) {
            info(4) = i32(std::max<i64>(m, i64(ne) + 2));
            info(1) = -3;
            lp_lines(s.lp, {"", head + " ", " LFACT must be increased from" + fi(lfact, "I7") + " to at least" +
                                                 fi(info(4), "I7")});
            return;
        }
        if ((job == 2 || job == 3) && irnf(1) != 0) {
            info(1) = -6;
            lp_lines(s.lp, {"", " **** Error return from MA50B ***",
                            " Call with JOB=" + fi(job, "I1") + " follows JOB=1 call in which entries were dropped"});
            return;
        }
        if (job < 1 || job > 3) {
            info(1) = -5;
            lp_lines(s.lp, {"", head, " JOB =" + fi(job, "I2")});
            return;
        }
        s.jlast = 0;
        if (job > 1 && icntl(6) > 0 && icntl(6) < n) s.jlast = std::min<i64>(np, n - icntl(6));
        s.u = cntl(2);
        if (std::isnan(s.u)) s.u = 1.0f;
        s.u = std::clamp(s.u, 0.0f, 1.0f);
        for (i64 i = 1; i <= m; ++i) {
            w(i) = 0.0f;
            iw(n + i) = 0;
        }
        if (trial_on) {
            tr.row_at_place.assign(static_cast<std::size_t>(m) + 1, 0);
            for (i64 i = 1; i <= m; ++i)
                if (ip(i) >= 1 && ip(i) <= m) tr.row_at_place[static_cast<std::size_t>(ip(i))] = static_cast<std::int32_t>(i);
        }
        s.mord = 0;
        s.if1 = i64(lfact) + 1;
        s.if2 = 0;
        s.nf = n - np;
        s.mf = 0;
        s.il2 = s.jlast > 0 ? iptrl(s.jlast) : 2;
        s.neu = 0;

        if (job == 2) {
            // F. Refactorization with the same structure and pivots, no interchanges.
            s.mf = irnf(2);
            s.if1 = i64(iptrl(n)) + 1;
            s.if2 = s.if1 - 1;
            // The kept columns keep their pivots.
            for (i64 k = 1; k <= s.jlast; ++k)
                if (iptrl(k) > iptru(k)) info(5) += 1;
            for (s.k = s.jlast + 1; s.k <= n; ++s.k) {
                s.j = iq(1) > 0 ? iq(s.k) : s.k;
                s.ia1 = iptra(s.j);
                s.ia2 = s.j == n ? ne : iptra(s.j + 1) - 1;
                s.iu1 = s.il2 + 1;
                s.iu2 = iptru(s.k);
                s.il2 = iptrl(s.k);
                for (i64 ii = s.ia1; ii <= s.ia2; ++ii) w(irna(ii)) = aa(ii);
                for (i64 ii = s.iu2; ii >= s.iu1; --ii) {
                    const i64 jst = irnf(ii);
                    const i64 eye1 = i64(iptru(jst)) + 1;
                    const i64 i = irnf(eye1);
                    const float amult = -w(i) * fact(eye1);
                    fact(ii) = amult;
                    w(i) = 0.0f;
                    rinfo += static_cast<float>(1 + 2 * (iptrl(jst) - eye1));
                    if (amult == 0.0f) continue;  // adds nothing, but counts as applied
                    for (i64 eye = eye1 + 1; eye <= iptrl(jst); ++eye) w(irnf(eye)) += amult * fact(eye);
                }
                if (s.k <= np) {
                    if (s.il2 > s.iu2) {
                        for (i64 ii = s.iu2 + 1; ii <= s.il2; ++ii) {
                            fact(ii) = w(irnf(ii));
                            w(irnf(ii)) = 0.0f;
                        }
                        if (std::fabs(fact(s.iu2 + 1)) <= pivtol) {
                            info(1) = -(7 + i32(s.k));
                            lp_lines(s.lp, {"", head + " ", " Small pivot found in column" + fi(s.k, "I6") +
                                                                " of the permuted matrix."});
                            return;
                        }
                        info(5) += 1;
                        fact(s.iu2 + 1) = 1.0f / fact(s.iu2 + 1);
                        rinfo += 1.0f;
                    } else {
                        // A column without pivot: its rows must not reach later columns.
                        for (i64 ii = s.ia1; ii <= s.ia2; ++ii) w(irna(ii)) = 0.0f;
                        for (i64 ii = s.iu1; ii <= s.iu2; ++ii) {
                            const i64 jst = irnf(ii);
                            for (i64 eye = i64(iptru(jst)) + 1; eye <= iptrl(jst); ++eye) w(irnf(eye)) = 0.0f;
                        }
                    }
                } else {
                    if (s.if2 + s.mf > lfact) {
                        vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0,
                                               "\\\\n %% IF2=", m_str::str_from_int(i32(s.if2)),
                                               ", MF=", m_str::str_from_int(i32(s.mf)),
                                               " so LFACT=", m_str::str_from_re(static_cast<float>(lfact)),
                                               " is too small. [JOB=2]");
                        errmes = "E-LFACT too small. Full column case [JOB=2]";
                        termination::error_stop("MA50BG", errmes, termination::prog_err_id);
                        return;
                    }
                    for (i64 r = 0; r < s.mf; ++r) {
                        const i64 row = irnf(s.if1 + r);
                        fact(s.if2 + 1 + r) = w(row);
                        w(row) = 0.0f;
                    }
                    s.if2 += s.mf;
                }
            }
            info(4) = i32(std::max(s.if1 + s.mf + s.nf - 1, s.if2));
            goto dense_factorization;
        }

        if (job == 3) {
            for (i64 jj = 1; jj <= np; ++jj) {
                if (iptrl(jj) <= iptru(jj)) continue;
                const i64 r = irnf(i64(iptru(jj)) + 1);
                if (jj <= s.jlast) {
                    ip(r) = -static_cast<std::int32_t>(jj);
                    s.mord += 1;
                    info(5) += 1;
                } else {
                    ip(r) = static_cast<std::int32_t>(jj);
                }
            }
            s.mf = irnf(2);
            for (i64 jj = 1; jj <= s.mf; ++jj) ip(irnf(i64(iptrl(n)) + jj)) = static_cast<std::int32_t>(np + jj);
        }
        for (i64 k = 1; k <= s.jlast; ++k) iw(m + n + k) = iptrl(k);
        s.k = s.jlast + 1;
    }

    // C. Column loop.
    search_path.reset(new search_frame[static_cast<std::size_t>(nn) + 1]);
    upd_first.resize(static_cast<std::size_t>(nn) + 1);
    upd_last.resize(static_cast<std::size_t>(nn) + 1);
    upd_col.resize(static_cast<std::size_t>(nn) + 1);
    if (use_panels) panels.reset(mm, nn, lfact, fact_, irnf_, iptru_);
    if (trial_on) scaled_entry.resize(static_cast<std::size_t>(mm) + 1);
    for (; s.k <= n; ++s.k) {
        if (!resuming) {
            if (debg(20) && s.k % 50 == 0)
                vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0,
                                       "MA50BG. When K=", m_str::str_from_int(i32(s.k)),
                                       ", INFO(4)=", m_str::str_from_int(info(4)));
            s.drop = false;
            if (trial_switch && s.k <= np && dense_run >= dense_switch_run && n - s.k + 1 >= dense_switch_tail_min) {
                const i64 mf = m - s.mord, nf = n - s.k + 1;
                const i64 u_rate = dense_run_u / dense_run + 1;
                const double room = double(tr.switch_room > 0 ? tr.switch_room : i64(lfact)) -
                                    double(std::max(mf * nf, mf + nf)) - double(s.il2) -
                                    1.25 * double(u_rate) * double(nf) - 2.0 * double(m) - double(ne);
                if (mf * nf <= int32_top && room > 0.0) {
                    np = static_cast<std::int32_t>(s.k - 1);
                    s.nf = nf;
                    tr.np_used = np;
                }
            }
            if (s.k == i64(np) + 1) {
                s.mf = form_dense_rows(s.mord, m, n, np, lfact, ip, irnf, iw);
                check_dense_size(s.mf, s.nf, m, '1', errmes);
                s.if1 = i64(lfact) + 1 - std::max(s.mf * s.nf, s.mf + s.nf);
                s.if2 = s.if1 - 1;
            }
            s.j = iq(1) > 0 ? iq(s.k) : s.k;
            s.ia1 = iptra(s.j);
            s.ia2 = s.j == n ? ne : iptra(s.j + 1) - 1;
            s.iu1 = s.il2 + 1;
            s.iu2 = s.il2;
            s.il1 = s.if1 - 1 + s.ia1 - s.ia2;
            s.il2 = s.il1 - 1;
            info(4) = i32(std::max<i64>(info(4), s.neu + lfact - s.il1 + s.iu2 + m + 1));

            // Room check: the column, its U list and its L list must fit between IU2 and IL1.
            if (s.il1 - s.iu2 <= m) {
                if (!debg(109)) {
                    const i64 minlfactnew = i64(lfact) + s.iu2 + m - s.il1 + 1;
                    if (minlfactnew > int32_top) {
                        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                               "\\\\n It seems that there has been integer overflow when \\\\n  "
                                               "calculating minimum size of MMNZ for LU decomposition.");
                        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                               " Sorry, that means that you cannot access enough memory\\\\n  to "
                                               "complete the LU decomposition.");
                        std::string em;
                        vtmanref::manreftt("vtd9.4.1.1", "[See section 4.1.1 of VTD-9.]", em);
                        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                               " [Current value of LFACT is ", m_str::str_from_int(lfact),
                                               ". Now need to add ",
                                               m_str::str_from_int(i32(m - s.il1 + s.iu2 + 1)), " to it.]");
                        errmes = "E-MinMMNZ too large";
                        termination::error_stop("MA50BG", errmes, termination::user_err_id);
                        return;
                    }
                    holdint(1) = ma50b_hold::interrupted;
                    info(1) = ma50b_status::needs_room;
                    save_state(s, holdint, holdreal);
                    holdint(32) = 0;
                    holdint(ma50b_hold::pos_minlfactnew) = i32(minlfactnew);
                    holdint(ma50b_hold::pos_previouslfact) = lfact;
                    return;
                }
                // Counting mode: keep only the L parts and measure the storage needed.
                if (info(1) == -3) goto give_up;
                info(1) = -3;
                s.neu = s.il2 + lfact + 1 - s.mf - s.if1;
                s.if1 = i64(lfact) + 1 - s.mf;
                s.if2 = s.if1 - 1;
                s.eye = 0;
                for (i64 jj = 1; jj <= std::min<i64>(s.k - 1, np); ++jj) {
                    const i64 iu2 = iptru(jj);
                    iptru(jj) = i32(s.eye);
                    const i64 il2 = iptrl(jj);
                    s.neu += iu2 - il2;
                    for (i64 p = iu2 + 1; p <= il2; ++p) {
                        ++s.eye;
                        fact(s.eye) = fact(p);
                        irnf(s.eye) = irnf(p);
                    }
                    iptrl(jj) = i32(s.eye);
                    iw(m + n + jj) = i32(s.eye);
                }
                s.iu2 = s.eye;
                s.il1 = s.if1 - 1 + s.ia1 - s.ia2;
                s.il2 = s.il1 - 1;
                if (s.il1 - s.iu2 <= m) goto give_up;
            }
        }
        resuming = false;

        // C6. Load the column below the reserved top region.
        constexpr i64 recent_columns = 64;
        // The steps a prefetch may look back to: none while k is within the last few itself (the
        // comparison below would wrap and take rows not yet pivotal).
        const auto far_span = static_cast<std::uint64_t>(std::max<i64>(s.k - (recent_columns + 1), 0));
        s.eye = s.il1;
        float colbig = 0.0f;
        for (i64 ii = s.ia1; ii <= s.ia2; ++ii) {
            const i64 i = irna(ii);
            if (trial_on) colbig = std::max(colbig, std::fabs(aa(ii)) / trial_scale[i - 1]);
            if (iw(n + i) == -1) {
                info(1) = -4;
                lp_lines(s.lp, {"", " **** Error return from MA50B ****",
                                " Entry in row" + fi(i, "I9") + " and column" + fi(s.j, "I9") + " duplicated"});
                return;
            }
            iw(n + i) = -1;
            w(i) = aa(ii);
            irnf(s.eye) = static_cast<std::int32_t>(i);
            ++s.eye;
            // The search below starts from these rows: a pivotal one's column is fetched now,
            // unless it is one of the last few (whose storage was written just now). One
            // comparison, which a band's rows (pivotal of late or not yet) all fail alike:
            // back = k - step for a pivotal row, at least k for the others.
            const i64 back = s.k + ip(i);
            if (static_cast<std::uint64_t>(back - (recent_columns + 1)) < far_span)
                __builtin_prefetch(irnf_ + (i64(iptru(-ip(i))) + 1));
        }
        iptrl(s.k) = i32(s.eye - 1);
        iw(m + n + s.k) = i32(s.eye - 1);
        iw(s.k) = i32(s.il1);

        // C7. Depth-first search for the structure of the column.
        const update_lists top{upd_first.data() + nn, upd_last.data() + nn, upd_col.data() + nn};
        const column_ends ends =
            column_search(m, n, s.k, ip_, iptru_, iptrl_, irnf_, iw_, search_path.get(), top, {s.il1, s.iu2});
        s.il1 = ends.il1;
        s.iu2 = ends.iu2;

        // C8. Numeric update by the earlier columns, latest finished first. A zero multiplier
        // (values underflow to zero along long chains of updates) adds nothing: the pattern keeps
        // its rows, their values are left as they are; the entry still counts as applied.
        // The L column of the update a few places on is fetched ahead: the columns lie scattered
        // over the factor storage, each one's first lines a miss.
        constexpr i64 ahead = 3;
        // The search listed the updating columns at the lists' ends: the t-th at [base + t].
        const i64 nupd = s.iu2 - s.iu1 + 1;
        const auto base = static_cast<std::size_t>(nn + 1 - nupd);
        const std::int32_t* const ufirst = upd_first.data() + base;
        const std::int32_t* const ulast = upd_last.data() + base;
        const std::int32_t* const ucol = upd_col.data() + base;
        i64 nupd_done = 0;
        float ops = rinfo;  // kept apart from the stores into w (the same sums in the same order)
        const bool with_panels = use_panels && panels.any();
        if (!with_panels && !(droptol > 0.0f)) {
            // The columns one by one (no panel has begun, no entry is dropped), on the raw arrays.
            const std::int32_t* const u_top = irnf_ + (s.iu2 - 1);
            float* const wp = w_;
            const float* const fp = fact_;
            const std::int32_t* const rf = irnf_;
            for (i64 t = 0; t < nupd; ++t) {
                const i64 eye1 = ufirst[t];
                if (t + ahead < nupd) {
                    const i64 later = ufirst[t + ahead];
                    __builtin_prefetch(fp + (later - 1));
                    __builtin_prefetch(rf + (later - 1));
                }
                float& wi = wp[u_top[-t] - 1];
                const float amult = -wi * fp[eye1 - 1];
                wi = amult;
                const i64 last = ulast[t];
                ops += static_cast<float>(1 + 2 * (last - eye1));
                if (amult == 0.0f) continue;
                for (i64 eye = eye1 + 1; eye <= last; ++eye) wp[rf[eye - 1] - 1] += amult * fp[eye - 1];
            }
            nupd_done = nupd;
        }
        for (i64 t = nupd_done; t < nupd; ++t) {
            if (t + ahead < nupd) {
                const i64 later = ufirst[t + ahead];
                __builtin_prefetch(fact_ + (later - 1));
                __builtin_prefetch(irnf_ + (later - 1));
            }
            const i64 i = irnf(s.iu2 - t);
            const i64 eye1 = ufirst[t];
            if (with_panels) {
                // A run of consecutive columns of one panel (of one column or more).
                const i64 jst = ucol[t], j1 = panels.first_of(jst);
                i64 run = 1;
                if (j1 != 0)
                    while (t + run < nupd && ucol[t + run] == jst + run && panels.first_of(jst + run) == j1) ++run;
                if (j1 != 0) {
                    for (i64 c = t; c < t + run; ++c) ops += static_cast<float>(1 + 2 * (ulast[c] - ufirst[c]));
                    panels.update(j1, jst, run, i, ufirst + t, w_);
                    t += run - 1;
                    continue;
                }
            }
            if (std::fabs(w(i)) < droptol) continue;
            const float amult = -w(i) * fact(eye1);
            w(i) = amult;
            const i64 last = ulast[t];
            ops += static_cast<float>(1 + 2 * (last - eye1));
            if (amult == 0.0f) continue;
            for (i64 eye = eye1 + 1; eye <= last; ++eye) w(irnf(eye)) += amult * fact(eye);
        }
        rinfo = ops;

        // C9. Store the U part. A U entry holds its multiplier (the entry of its pivot row over
        // the pivot, on no row's scale): the column held that entry times the pivot, on the pivot
        // row's scale. An entry below the drop tolerance is dropped and held nothing.
        if (trial_on && droptol > 0.0f)
            for (i64 ii = s.iu1; ii <= s.iu2; ++ii) {
                const i64 i = irnf(ii);
                if (std::fabs(w(i)) < droptol) continue;
                const float recip = fact(iptru(-ip(i)) + 1);
                colbig = std::max(colbig, std::fabs(w(i)) / std::fabs(recip) / trial_scale[i - 1]);
            }
        if (droptol > 0.0f) {
            i64 pos = s.iu1 - 1;
            for (i64 ii = s.iu1; ii <= s.iu2; ++ii) {
                const i64 i = irnf(ii);
                if (std::fabs(w(i)) < droptol) {
                    info(6) += 1;
                } else {
                    ++pos;
                    irnf(pos) = -ip(i);
                    fact(pos) = w(i);
                }
                w(i) = 0.0f;
            }
            s.iu2 = pos;
        } else if (trial_on) {
            // No entry is dropped: each one weighs in colbig as it is stored.
            float big = colbig;
            for (i64 ii = s.iu1; ii <= s.iu2; ++ii) {
                const i64 i = irnf(ii);
                const std::int32_t step = -ip(i);
                const float v = w(i);
                big = std::max(big, std::fabs(v) / std::fabs(fact(iptru(step) + 1)) / trial_scale[i - 1]);
                irnf(ii) = step;
                fact(ii) = v;
                w(i) = 0.0f;
            }
            colbig = big;
        } else {
            for (i64 ii = s.iu1; ii <= s.iu2; ++ii) {
                const i64 i = irnf(ii);
                irnf(ii) = -ip(i);
                fact(ii) = w(i);
                w(i) = 0.0f;
            }
        }
        if (info(1) == -3) {
            s.neu += s.iu2 - s.iu1 + 1;
            s.iu2 = s.iu1 - 1;
        }
        iptru(s.k) = i32(s.iu2);

        i64 pivot_row = 0;  // the row whose IP is now -K (0: none)
        if (s.k <= np) {
            // C12. Choose the pivot of the column.
            if (droptol > 0.0f) {
                i64 keep_at = s.il2 + 1;
                for (i64 ii = s.il2; ii >= s.il1; --ii) {
                    const i64 i = irnf(ii);
                    if (std::fabs(w(i)) < droptol) {
                        info(6) += 1;
                        w(i) = 0.0f;
                        s.drop = true;
                    } else {
                        irnf(--keep_at) = static_cast<std::int32_t>(i);
                    }
                }
                s.il1 = keep_at;
            }
            s.maxent = 0.0f;
            // A trial weighs each entry on its scaled row too (kept by place for the choice below).
            float smax = 0.0f;
            if (trial_on) {
                float* const scaled = scaled_entry.data();
                for (i64 ii = s.il1; ii <= s.il2; ++ii) {
                    const i64 i = irnf(ii);
                    const float mag = std::fabs(w(i));
                    s.maxent = std::max(s.maxent, mag);
                    const float sc = mag / trial_scale[i - 1];
                    scaled[ii - s.il1] = sc;
                    smax = std::max(smax, sc);
                }
            } else {
                for (i64 ii = s.il1; ii <= s.il2; ++ii) s.maxent = std::max(s.maxent, std::fabs(w(irnf(ii))));
            }
            s.pivlim = s.u * s.maxent;
            // A trial: entries fallen to a few rounding errors of the largest the column has held
            // are no pivot (the column depends on the pivotal ones, as in the dense kernels).
            float scaled_limit = 0.0f;
            if (trial_on) {
                // Both sides on the scaled rows (colbig too).
                if (!(smax > dense_dependent_share * colbig)) s.pivlim = std::numeric_limits<float>::infinity();
                scaled_limit = s.u * smax;
            }
            if (s.il1 > s.il2) {
                s.il2 = s.iu2;
            } else {
                i64 eye = s.iu2;
                i64 chosen = 0, recommended = 0;
                // Row i's entry to the next place of the L part; its value.
                const auto place = [&](i64 i) {
                    ++eye;
                    irnf(eye) = static_cast<std::int32_t>(i);
                    const float v = w(i);
                    fact(eye) = v;
                    w(i) = 0.0f;
                    return v;
                };
                if (!trial_on) {
                    for (i64 ii = s.il1; ii <= s.il2; ++ii) {
                        const i64 i = irnf(ii);
                        const float mag = std::fabs(place(i));
                        if (mag >= s.pivlim && mag > pivtol && (chosen == 0 || ip(i) < ip(irnf(chosen)))) chosen = eye;
                    }
                } else if (s.pivlim == std::numeric_limits<float>::infinity()) {
                    // No entry can be the pivot.
                    for (i64 ii = s.il1; ii <= s.il2; ++ii) place(irnf(ii));
                } else {
                    // A trial takes the recommended row when it passes the threshold on the
                    // scaled rows, else the passing row recommended soonest (the smallest IP):
                    // selects, not branches, on entries that pass or fail as their values fall.
                    const auto k32 = static_cast<std::int32_t>(s.k);
                    const float* const scaled = scaled_entry.data() - s.il1;
                    std::int32_t chosen_ip = 0;
                    for (i64 ii = s.il1; ii <= s.il2; ++ii) {
                        const i64 i = irnf(ii);
                        const float v = place(i);
                        const bool pass = (std::fabs(v) > pivtol) & !(scaled[ii] < scaled_limit);
                        const std::int32_t step = ip(i);
                        recommended = (pass & (step == k32)) ? eye : recommended;
                        const bool better = pass & ((chosen == 0) | (step < chosen_ip));
                        chosen = better ? eye : chosen;
                        chosen_ip = better ? step : chosen_ip;
                    }
                }
                if (recommended != 0) chosen = recommended;
                s.il1 = s.iu2 + 1;
                s.il2 = eye;
                if (chosen == 0) {
                    if (droptol > 0.0f) info(6) += i32(s.il2 - s.il1 + 1);
                    s.il2 = s.iu2;
                } else {
                    std::swap(fact(chosen), fact(s.il1));
                    std::swap(irnf(chosen), irnf(s.il1));
                    info(5) += 1;
                    fact(s.il1) = 1.0f / fact(s.il1);
                    rinfo += 1.0f;
                    s.mord += 1;
                    const i64 prow = irnf(s.il1);
                    pivot_row = prow;
                    if (trial_on && ip(prow) != s.k) {
                        // The row recommended here takes the place of the row chosen instead.
                        const i64 d = tr.row_at_place[static_cast<std::size_t>(s.k)];
                        if (d > 0 && ip(d) == s.k) {
                            ip(d) = ip(prow);
                            tr.row_at_place[static_cast<std::size_t>(ip(prow))] = static_cast<std::int32_t>(d);
                        }
                    }
                    ip(prow) = -static_cast<std::int32_t>(s.k);
                    if (debg(27) && prow != s.k)
                        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                               " [MA50BG. Recommended pivot number ",
                                               m_str::str_from_int(i32(s.k)), " changed to be in row ",
                                               m_str::str_from_int(i32(prow)), ".]");
                }
            }
        } else {
            // C13. The column joins the dense block.
            if (s.if2 + s.mf > lfact) {
                vt_output::vt_to_out_7(
                    vt_output::out_mode::terminal, 0, "\\\\n %% IF2=", m_str::str_from_int(i32(s.if2)),
                    ", MF=", m_str::str_from_int(i32(s.mf)),
                    " so LFACT=", m_str::str_from_re(static_cast<float>(lfact)), " is too small.");
                errmes = "E-LFACT too small. Full column case";
                termination::error_stop("MA50BG", errmes, termination::prog_err_id);
                return;
            }
            for (i64 r = 1; r <= s.mf; ++r) {
                const i64 i = irnf(lfact - s.mf + r);
                ++s.if2;
                fact(s.if2) = w(i);
                w(i) = 0.0f;
            }
            if (info(1) == -3) s.if2 -= s.mf;
            s.il2 = s.iu2;
        }
        iw(m + n + s.k) = i32(s.il2);
        iptrl(s.k) = i32(s.il2);
        if (trial_switch && s.k <= np) {
            const i64 lcount = s.il2 - s.iu2, rows_left = m - s.mord + (lcount > 0 ? 1 : 0);
            if (double(lcount) >= dense_switch_share * double(rows_left)) {
                ++dense_run;
                dense_run_u += s.iu2 - s.iu1 + 1;
            } else {
                dense_run = dense_run_u = 0;
            }
        }
        if (trial_on && s.k <= np && s.il2 > trial_limit[s.k - 1]) {
            info(1) = ma50b_status::trial_stopped;
            return;
        }
        if (use_panels) {
            if (s.k <= np && s.il2 > s.iu2) {
                i64 prev_first = 0, prev_last = 0;  // the L rows of column K-1 (none: no pivot)
                if (s.k > 1 && iptrl(s.k - 1) > iptru(s.k - 1)) {
                    prev_first = i64(iptru(s.k - 1)) + 2;
                    prev_last = iptrl(s.k - 1);
                }
                panels.add_column(s.k, s.iu2 + 1, s.il2, prev_first, prev_last);
            } else {
                panels.close();
            }
        }

        // C15. Symmetric pruning of the columns that updated this one.
        if (!s.drop) {
            for (i64 ii = s.iu1; ii <= s.iu2; ++ii) {
                const i64 jst = irnf(ii);
                if (iw(m + n + jst) < 0) continue;
                const i64 begcol = i64(iptru(jst)) + 2, endcol = iptrl(jst);
                if (s.k <= np) {
                    // Only when the column's pivot row lies in the updating column's L part.
                    bool found = false;
                    if (pivot_row != 0)
                        for (i64 jj = begcol; jj <= endcol && !found; ++jj) found = irnf(jj) == pivot_row;
                    if (!found) continue;
                }
                // A panel's column keeps its values in the panel's order until the end.
                const bool in_panel = use_panels && panels.first_of(jst) != 0;
                i64 lo = begcol, hi = endcol;
                while (true) {
                    while (lo <= hi && ip(irnf(lo)) < 0) ++lo;
                    while (lo <= hi && ip(irnf(hi)) >= 0) --hi;
                    if (lo > hi) break;
                    std::swap(irnf(lo), irnf(hi));
                    if (!in_panel) std::swap(fact(lo), fact(hi));
                    ++lo;
                    --hi;
                }
                iw(m + n + jst) = -i32(lo - 1);
            }
        }
    }

    // D. After the loop.
    if (np == n) {
        s.mf = form_dense_rows(s.mord, m, n, np, lfact, ip, irnf, iw);
        check_dense_size(s.mf, s.nf, m, '2', errmes);
        s.if1 = i64(lfact) + 1 - std::max(s.mf * s.nf, s.mf + s.nf);
    }
    if (info(5) == std::min(m, n)) {
        for (i64 i = 1; i <= m; ++i) ip(i) = std::abs(ip(i));
    } else {
        // The rows left to the dense part keep the places form_dense_rows gave them, which
        // follow the row numbers (the caller's in a trial).
        const bool renumber = !(trial.on && trial.caller_row);
        i64 counter = np;
        for (i64 i = 1; i <= m; ++i) {
            if (ip(i) < 0)
                ip(i) = -ip(i);
            else if (renumber)
                ip(i) = i32(++counter);
        }
    }
    irnf(1) = info(6);
    irnf(2) = i32(s.mf);
    info(7) = i32(s.mf);
    fact(1) = cntl(3);
    fact(2) = cntl(4);
    if (info(1) == -3) {
        lp_lines(s.lp, {"", " **** Error return from MA50B **** ", " LFACT must be increased from" +
                                                                         fi(lfact, "I7") + " to at least" +
                                                                         fi(info(4), "I7")});
        return;
    }
    check_dense_size(s.mf, s.nf, m, '3', errmes);
    {
        const i64 il2 = iptrl(n);
        const i64 dense = s.mf * s.nf;
        if (trial.on && s.if1 - 1 > il2) {
            // The trial's storage is its own: the pages the dense part leaves go back as it moves.
            lu_factor_cache::move_down(fact_, s.if1 - 1, il2, dense);
        } else {
            for (i64 i = 1; i <= dense; ++i) fact(il2 + i) = fact(s.if1 - 1 + i);
        }
        for (i64 i = 1; i <= s.mf; ++i) irnf(il2 + i) = irnf(lfact - s.mf + i);
        s.if1 = il2 + 1;
    }

dense_factorization:
    // E. The dense block on the BLAS kernels.
    if (s.mf > 0 && s.nf > 0) {
        std::int32_t rank = 0;
        const auto mf = static_cast<std::int32_t>(s.mf), nf = static_cast<std::int32_t>(s.nf);
        float* a = fact.at(s.if1);
        std::int32_t* ipiv = irnf.at(s.if1 + s.mf);
        // A dense column whose remaining entries have fallen to a few rounding errors of the
        // largest entry it has held depends on the columns before it, as in the analysis: the
        // rank tolerance alone (zero by default) would take such rounding noise as a pivot. The
        // test weighs each entry by its row's factor, so that badly scaled rows do not pass for
        // that noise.
        const std::vector<float> factor = sparselu::rank_row_factors(m, n, [&](i64 j, auto&& f) {
            const i64 last = j + 1 == n ? ne : iptra(j + 2) - 1;
            for (i64 ii = iptra(j + 1); ii <= last; ++ii) f(i64(irna(ii)) - 1, aa(ii));
        });
        std::vector<float> rowscale(static_cast<std::size_t>(s.mf));
        for (i64 r = 0; r < s.mf; ++r)
            rowscale[static_cast<std::size_t>(r)] = factor[static_cast<std::size_t>(irnf(s.if1 + r) - 1)];
        std::vector<float> colbig(static_cast<std::size_t>(nf), 0.0f);
        for (i64 jd = 1; jd <= s.nf; ++jd) {
            const i64 k = np + jd, j = iq(1) > 0 ? iq(k) : k;
            const i64 first = iptra(j), last = j == n ? ne : iptra(j + 1) - 1;
            float big = 0.0f;
            for (i64 ii = first; ii <= last; ++ii)
                big = std::max(big, std::fabs(aa(ii)) / factor[static_cast<std::size_t>(irna(ii) - 1)]);
            colbig[static_cast<std::size_t>(jd - 1)] = big;
        }
        ma50_dense_part(mf, nf, a, mf, icntl(5), cntl(4), ipiv, rank, colbig.data(), rowscale.data(), rinfo);
        info(5) += rank;
    }
    if (info(5) < std::min(m, n)) info(1) = ma50b_status::rank_deficient;
    return;

give_up:
    // Counting mode cannot go on: number the rows not yet pivotal and end with -3.
    for (i64 i = 1; i <= m; ++i) iw(i) = 0;
    for (i64 i = 1; i <= m; ++i) {
        if (ip(i) > 0)
            iw(ip(i)) = static_cast<std::int32_t>(i);
        else
            ip(i) = -ip(i);
    }
    {
        i64 counter = s.k;
        for (i64 i = 1; i <= m; ++i)
            if (iw(i) > 0) ip(iw(i)) = i32(counter++);
    }
    info(1) = -3;
    lp_lines(s.lp, {"", " **** Error return from MA50B **** ", " LFACT must be increased from" + fi(lfact, "I7") +
                                                                     " to at least" + fi(info(4), "I7")});
}

void ma50b_trial(std::int32_t m, std::int32_t n, std::int32_t ne, const float* aa, const std::int32_t* irna,
                 const std::int32_t* iptra, const float* cntl, const std::int32_t* icntl, std::int32_t* ip,
                 std::int32_t np, std::int32_t lfact, float* fact, std::int32_t* irnf, std::int32_t* iptrl,
                 std::int32_t* iptru, float* w, std::int32_t* iw, std::int32_t* info, float& rinfo,
                 const float* row_scale, const std::int64_t* limit, std::string& errmes,
                 std::int32_t placed_rows_min, std::int32_t* np_used, std::int64_t switch_room) {
    // On a large block the rows are numbered by their recommended places while the trial runs
    // (when IP gives each row a place of its own): the rows of a column's updates then lie close
    // together in the work arrays, as the columns do, instead of spread over all of them. Every
    // choice of the trial is the same under either numbering; the results are given back in the
    // caller's rows. Below placed_rows_min rows (ma50b_placed_rows_min) the work arrays stay in
    // the cache anyway and the renumbering would cost more than it gains.
    std::vector<std::int32_t> caller_row, irna_placed;
    std::vector<float> scale_placed;
    if (m == n && m >= placed_rows_min && ne > 0) {
        caller_row.assign(static_cast<std::size_t>(m), 0);
        bool permutation = true;
        for (i64 i = 1; i <= m && permutation; ++i) {
            const i64 place = ip[i - 1];
            permutation = place >= 1 && place <= m && caller_row[static_cast<std::size_t>(place - 1)] == 0;
            if (permutation) caller_row[static_cast<std::size_t>(place - 1)] = static_cast<std::int32_t>(i);
        }
        if (permutation) {
            // The entries' rows by their places, checked in the same pass (a row out of range
            // reads place 1 and voids the renumbering).
            irna_placed.resize(static_cast<std::size_t>(ne));
            bool in_range = true;
            for (i64 e = 0; e < ne; ++e) {
                const std::int32_t r = irna[e];
                const bool ok = r >= 1 && r <= m;
                in_range &= ok;
                irna_placed[static_cast<std::size_t>(e)] = ip[(ok ? r : 1) - 1];
            }
            permutation = in_range;
        }
        if (!permutation) {
            caller_row.clear();
            irna_placed.clear();
        } else {
            scale_placed.resize(static_cast<std::size_t>(m));
            for (i64 i = 0; i < m; ++i) scale_placed[static_cast<std::size_t>(ip[i] - 1)] = row_scale[i];
            for (i64 i = 0; i < m; ++i) ip[i] = static_cast<std::int32_t>(i + 1);
        }
    }
    const bool placed = !caller_row.empty();
    struct on_while_running {
        on_while_running(const float* rs, const std::int64_t* lim, const std::int32_t* rows, bool may_switch,
                         std::int32_t np, std::int64_t switch_room) {
            trial.on = true;
            trial.row_scale = rs;
            trial.limit = lim;
            trial.caller_row = rows;
            trial.may_switch = may_switch;
            trial.np_used = np;
            trial.switch_room = switch_room;
        }
        ~on_while_running() {
            trial.on = false;
            trial.may_switch = false;
            trial.row_scale = nullptr;
            trial.limit = nullptr;
            trial.caller_row = nullptr;
            trial.switch_room = 0;
        }
        on_while_running(const on_while_running&) = delete;
        on_while_running& operator=(const on_while_running&) = delete;
    } on(placed ? scale_placed.data() : row_scale, limit, placed ? caller_row.data() : nullptr, np_used != nullptr, np,
         switch_room);
    std::int32_t holdint[ma50b_hold::nholdint] = {};
    float holdreal[ma50b_hold::nholdreal] = {};
    const std::int32_t iq = 0;
    ma50bg(m, n, ne, 1, aa, placed ? irna_placed.data() : irna, iptra, cntl, icntl, ip, &iq, np, lfact, fact, irnf,
           iptrl, iptru, w, iw, info, rinfo, 0, nullptr, holdint, holdreal, errmes);
    if (np_used) *np_used = trial.np_used;
    if (!placed) return;
    // Back to the caller's rows: IP by row, the L parts and the dense row list (the U parts hold
    // steps). An interrupted or stopped trial leaves no factors to give back.
    {
        std::vector<std::int32_t> by_place(ip, ip + m);
        for (i64 p = 0; p < m; ++p) ip[caller_row[static_cast<std::size_t>(p)] - 1] = by_place[static_cast<std::size_t>(p)];
    }
    if (info[0] != ma50b_status::ok && info[0] != ma50b_status::rank_deficient) return;
    auto back = [&](i64 q) { irnf[q - 1] = caller_row[static_cast<std::size_t>(irnf[q - 1] - 1)]; };
    for (i64 k = 1; k <= n; ++k)
        for (i64 q = i64(iptru[k - 1]) + 1; q <= iptrl[k - 1]; ++q) back(q);
    const i64 mf = irnf[1];
    for (i64 q = i64(iptrl[n - 1]) + 1; q <= i64(iptrl[n - 1]) + mf; ++q) back(q);
}
