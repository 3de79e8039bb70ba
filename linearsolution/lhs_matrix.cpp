// cntpos, zncolp and znflhm: the left-hand-side matrix of a step.
#include "linearsolution/lhs_matrix.hpp"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "programs/program_blocks.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "textdata/value_lines.hpp"

void cntpos(std::int32_t lenvar, std::int32_t numcom, std::int32_t totinl, const vt::array1<std::int32_t>& list,
            std::int64_t& nlistu, vt::array1<std::int32_t>& positi, std::string& errmes) {
    if (lenvar > positi.size()) {
        incpar(lenvar, static_cast<std::int32_t>(positi.size()), "MMAXLE", errmes);
        return;
    }
    if (numcom == lenvar) {
        for (std::int32_t k = 1; k <= lenvar; ++k) positi(k) = k;
        return;
    }
    if (numcom > lenvar) return;
    for (std::int32_t k = 1; k <= lenvar; ++k) positi(k) = 0;
    if (numcom <= 0) return;
    // The closure's list must hold the entries and name components of this variable.
    const bool inside = nlistu + numcom <= std::min<std::int64_t>(totinl, list.size());
    for (std::int32_t i = 1; inside && i <= numcom; ++i) {
        const std::int32_t c = list(nlistu + i);
        if (c < 1 || c > lenvar) {
            errmes = "E-Component list out of range";
            termination::error_stop("CNTPOS", errmes, termination::prog_err_id);
            return;
        }
        positi(c) = i;
    }
    if (!inside) {
        errmes = "E-Component list too short";
        termination::error_stop("CNTPOS", errmes, termination::prog_err_id);
        return;
    }
    nlistu += numcom;
}

namespace {

// Column numbers are written in blocks of this many where there is room: most columns are
// shorter, and their numbers go out without a loop whose end the processor must guess.
constexpr std::int64_t block = 16;

// Work over many entries is cut into chunks of this many, shared among threads.
constexpr std::int64_t chunk = std::int64_t(1) << 15;

// Chunks of one call, taken in turn by whichever thread comes first. The first failure of a
// chunk is kept for the caller; the other chunks are still done.
struct chunk_queue {
    std::int64_t n = 0;
    const std::function<void(std::int64_t)>* work = nullptr;
    std::atomic<std::int64_t> next{0}, done{0};
    std::mutex m;
    std::condition_variable all_done;
    std::exception_ptr failure;
    void take() {
        for (std::int64_t c = next.fetch_add(1); c < n; c = next.fetch_add(1)) {
            try {
                (*work)(c);
            } catch (...) {
                const std::lock_guard<std::mutex> l(m);
                if (!failure) failure = std::current_exception();
            }
            if (done.fetch_add(1) + 1 == n) {
                const std::lock_guard<std::mutex> l(m);
                all_done.notify_all();
            }
        }
    }
};

// Runs work(c) for c = 0..n-1, on the calling thread and on helper threads started for the call
// (the OpenMP thread count less one, at most one for each chunk after the first; fewer where the
// system starts no more). It returns when every chunk is done, without waiting for a helper that
// has not started: on a busy machine the caller goes on alone rather than wait for a processor.
// A late helper finds no chunk left and ends without touching the work.
void share_chunks(std::int64_t n, const std::function<void(std::int64_t)>& work) {
    const std::int64_t helpers = std::min<std::int64_t>(omp_get_max_threads() - 1, n - 1);
    const auto q = std::make_shared<chunk_queue>();
    q->n = n;
    q->work = &work;
    try {
        for (std::int64_t h = 0; h < helpers; ++h) std::thread([q] { q->take(); }).detach();
    } catch (const std::system_error&) {
        // the threads started so far share the chunks
    }
    q->take();
    std::unique_lock<std::mutex> l(q->m);
    q->all_done.wait(l, [&] { return q->done.load() == n; });
    if (q->failure) std::rethrow_exception(q->failure);
}

// The column number of every entry of columns j0..j1 (ptr[j - 1]: the first position of column
// j, 1-based; ptr[j1] closes them), which lie before entry end (0-based). Where a block of
// column numbers fits before end it is written whole: what it writes beyond its column's end
// belongs to later columns, which overwrite it. With marks, whether each column has entries.
template <bool mark>
void column_range(std::int64_t end, std::int32_t j0, std::int32_t j1, const std::int32_t* ptr, std::int32_t* icn,
                  std::uint8_t* entry) {
    for (std::int32_t j = j0; j <= j1; ++j) {
        const std::int64_t from = ptr[j - 1] - 1, n = ptr[j] - ptr[j - 1];
        std::int32_t* out = icn + from;
        std::int64_t k = 0;
        if (from + block <= end) {
            for (std::int64_t l = 0; l < block; ++l) out[l] = j;
            k = block;
        }
        for (; k < n; ++k) out[k] = j;
        if constexpr (mark) entry[j] = n > 0;
    }
}

// column_range over columns 1..ncol, whose pointers never decrease and close at nz + 1, in
// chunks of entries shared among threads: a chunk takes the columns that start in it, so no two
// write the same entry (their blocks stop at the first entry of the next chunk's columns) or mark.
void column_numbers_shared(std::int64_t nz, std::int32_t ncol, const std::int32_t* ptr, std::int32_t* icn,
                           std::uint8_t* entry) {
    const std::int64_t chunks = (nz + chunk - 1) / chunk;
    if (chunks <= 1 || omp_get_max_threads() == 1) return column_range<true>(nz, 1, ncol, ptr, icn, entry);
    // The first column that starts at or after entry e (0-based); ncol + 1 when none does.
    auto first_from = [&](std::int64_t e) {
        return static_cast<std::int32_t>(std::lower_bound(ptr, ptr + ncol, e + 1) - ptr) + 1;
    };
    share_chunks(chunks, [&](std::int64_t c) {
        const std::int32_t j0 = c == 0 ? 1 : first_from(c * chunk);
        const std::int32_t j1 = c == chunks - 1 ? ncol + 1 : first_from((c + 1) * chunk);
        column_range<true>(ptr[j1 - 1] - 1, j0, j1 - 1, ptr, icn, entry);
    });
}

}  // namespace

void zncolp(std::int64_t lhsnz, std::int32_t nendog, const vt::array1<std::int32_t>& colptr,
            vt::array1<std::int32_t>& icn, std::int64_t& nz) {
    nz = lhsnz;
    column_range<false>(lhsnz, 1, nendog, colptr.data(), icn.data(), nullptr);
}

namespace {

// Sets mark r. Where threads mark parts of one run (shared), they may set the same mark at once.
template <bool shared>
inline void set_mark(std::uint8_t* m, std::int32_t r) {
    if constexpr (shared) std::atomic_ref<std::uint8_t>(m[r]).store(1, std::memory_order_relaxed);
    else m[r] = 1;
}

// Entries from..to-1 (0-based) of one run of consecutive endogenous columns, one by one: their
// values and rows move shift places forward (the ranges may overlap), and their rows are marked
// for the report of empty rows: rn for a value that is not zero (a NaN is not zero), re for one
// that is zero, whose new place goes to zeros. A row outside 1..nrow marks nothing and sets out.
template <bool move, bool shared>
void mark_each(float* av, std::int32_t* rv, std::int64_t from, std::int64_t to, std::int64_t shift, std::uint32_t nrow,
               std::uint8_t* re, std::uint8_t* rn, std::vector<std::int64_t>& zeros, bool& out) {
    for (std::int64_t s = from; s < to; ++s) {
        const float x = av[s];
        const std::int32_t r = rv[s];
        const bool in = static_cast<std::uint32_t>(r) - 1u < nrow;
        out |= !in;
        // Mostly not zero: one store per value; the places of zeros are kept.
        if (x != 0.0f) {
            set_mark<shared>(rn, in ? r : 0);
        } else {
            set_mark<shared>(re, in ? r : 0);
            zeros.push_back(s - shift);
        }
        if constexpr (move) {
            av[s - shift] = x;
            rv[s - shift] = r;
        }
    }
}

// Entries of a run that stays in place, zero_block at a time from from (the last block ends at
// to), blocks b0..b1-1, as mark_each marks them. Which blocks hold a zero value is found first,
// in one pass over the values alone; the rows of a block without one are marked from the rows
// alone: the marks are scattered over the rows, and beside them a pass that reads one array
// runs faster than one that reads two.
constexpr std::int64_t zero_block = 4096;
template <bool shared>
void mark_blocks(float* av, std::int32_t* rv, std::int64_t from, std::int64_t to, std::int64_t b0, std::int64_t b1,
                 std::uint32_t nrow, std::uint8_t* re, std::uint8_t* rn, std::vector<std::int64_t>& zeros, bool& out) {
    std::vector<std::uint8_t> has_zero(static_cast<std::size_t>(std::max<std::int64_t>(b1 - b0, 0)));
    for (std::int64_t b = b0; b < b1; ++b) {
        const std::int64_t lo = from + b * zero_block, hi = std::min(to, lo + zero_block);
        std::uint32_t z = 0;
        for (std::int64_t s = lo; s < hi; ++s) z |= static_cast<std::uint32_t>(av[s] == 0.0f);
        has_zero[static_cast<std::size_t>(b - b0)] = static_cast<std::uint8_t>(z);
    }
    for (std::int64_t b = b0; b < b1; ++b) {
        const std::int64_t lo = from + b * zero_block, hi = std::min(to, lo + zero_block);
        if (has_zero[static_cast<std::size_t>(b - b0)] != 0) {
            mark_each<false, shared>(av, rv, lo, hi, 0, nrow, re, rn, zeros, out);
            continue;
        }
        for (std::int64_t s = lo; s < hi; ++s) {
            const std::int32_t r = rv[s];
            const bool in = static_cast<std::uint32_t>(r) - 1u < nrow;
            out |= !in;
            set_mark<shared>(rn, in ? r : 0);
        }
    }
}

// One run as mark_each does it. Where nothing moves and there are threads to share them, its
// blocks are marked in chunks, each chunk keeping the places of its zeros, which are then joined
// in order: the marks and the places are the same for any number of threads.
template <bool move>
void mark_run(float* av, std::int32_t* rv, std::int64_t from, std::int64_t to, std::int64_t shift, std::uint32_t nrow,
              std::uint8_t* re, std::uint8_t* rn, std::vector<std::int64_t>& zeros, bool& outside) {
    bool out = false;
    if constexpr (move) {
        mark_each<true, false>(av, rv, from, to, shift, nrow, re, rn, zeros, out);
    } else {
        const std::int64_t blocks = (to - from + zero_block - 1) / zero_block;
        constexpr std::int64_t per_chunk = chunk / zero_block;
        const std::int64_t chunks = (blocks + per_chunk - 1) / per_chunk;
        if (chunks <= 1 || omp_get_max_threads() == 1) {
            mark_blocks<false>(av, rv, from, to, 0, blocks, nrow, re, rn, zeros, out);
        } else {
            std::vector<std::vector<std::int64_t>> part(static_cast<std::size_t>(chunks));
            std::vector<std::uint8_t> part_out(static_cast<std::size_t>(chunks));
            share_chunks(chunks, [&](std::int64_t c) {
                bool o = false;
                mark_blocks<true>(av, rv, from, to, c * per_chunk, std::min(blocks, (c + 1) * per_chunk), nrow, re, rn,
                                  part[static_cast<std::size_t>(c)], o);
                part_out[static_cast<std::size_t>(c)] = o;
            });
            for (std::size_t c = 0; c < part.size(); ++c) {
                out |= part_out[c] != 0;
                zeros.insert(zeros.end(), part[c].begin(), part[c].end());
            }
        }
    }
    outside |= out;
}

// Whether the n + 1 pointers from p[0] on never decrease.
bool pointers_in_order(const std::int32_t* p, std::int64_t n) {
    std::uint32_t down = 0;
    for (std::int64_t k = 0; k < n; ++k) down |= static_cast<std::uint32_t>(p[k + 1] < p[k]);
    return down == 0;
}

void fail(std::string_view text, std::int32_t cls, std::string& errmes) {
    errmes = text;
    termination::error_stop("ZNFLHM", errmes, cls);
}

}  // namespace

void znflhm(const znflhm_args& z, vt::array1<float>& a, vt::array1<std::int32_t>& irn,
            vt::array1<std::int32_t>& icn, vt::array1<std::int32_t>& colptr, std::int64_t& nz,
            std::int32_t& nendog, std::string& errmes) {
    vt_callinfo::scope ci("ZNFLHM");
    const std::string_view caller = vt::trim_right(z.caller);
    if (caller != "zn" && caller != "kx") return fail("E-Unexpected CALLER", termination::prog_err_id, errmes);
    const vt::array1<std::int32_t> none;
    const auto& vectle = z.vectle ? *z.vectle : none;
    const auto& orendc = z.orendc ? *z.orendc : none;
    const auto& orendl = z.orendl ? *z.orendl : none;
    std::int32_t mmaxle = 1;
    for (std::int32_t v = 1; v <= z.nvar && v <= vectle.size(); ++v) mmaxle = std::max(mmaxle, vectle(v));
    // Positions of the endogenous components of the variable at hand (cntpos), made when a
    // variable needs them. A variable with every component endogenous needs none: cntpos would
    // number its components in order, which is done here only if a later variable can see it.
    vt::array1<std::int32_t> nendco;
    std::int32_t in_order = 0;  // components of such variables, not yet numbered in nendco

    // Pack the endogenous columns forward; a target never lies beyond its source. Consecutive
    // endogenous columns lie together and move by the same distance, so they move as one run,
    // whose rows are marked on the way for the report of empty rows (eqrcz2).
    nendog = 0;
    std::int64_t lhsnz = 0, listpos = 0, base = 0;
    auto positions = [&](std::int32_t len, std::int32_t numcom) {
        if (nendco.empty()) nendco.assign(mmaxle, 0);
        for (std::int32_t k = 1; k <= in_order; ++k) nendco(k) = k;
        in_order = 0;
        cntpos(len, numcom, z.torndl, orendl, listpos, nendco, errmes);
    };
    float* av = a.data();
    std::int32_t* rv = irn.data();
    eqrcz2_marks marks;
    // At most every component of the variables with endogenous components becomes a column.
    std::int64_t mostcols = 0;
    for (std::int32_t v = 1; v <= z.nvar; ++v)
        if (orendc(v) != 0) mostcols += std::max(vectle(v), 0);
    marks.reset(z.nequat, static_cast<std::int32_t>(std::min<std::int64_t>(mostcols, INT32_MAX - 1)));
    const auto nrow = static_cast<std::uint32_t>(std::max(z.nequat, 0));
    bool outside = false;
    std::vector<std::int64_t> zeros;  // packed places of values that are zero, in order
    std::int64_t run_from = -1, run_to = 0, run_shift = 0;
    auto end_run = [&] {
        if (run_from < 0) return;
        std::uint8_t *re = marks.row_entry.data(), *rn = marks.row_nonzero.data();
        if (run_shift == 0) mark_run<false>(av, rv, run_from, run_to, 0, nrow, re, rn, zeros, outside);
        else mark_run<true>(av, rv, run_from, run_to, run_shift, nrow, re, rn, zeros, outside);
        run_from = -1;
    };
    std::int32_t* ptr = colptr.data();  // ptr[c - 1] is colptr(c)
    for (std::int32_t v = 1; v <= z.nvar; ++v) {
        const std::int32_t len = vectle(v);
        if (len > 0 && orendc(v) == len && (run_from < 0 || ptr[base] - 1 == lhsnz + run_shift) &&
            pointers_in_order(ptr + base, len)) {
            // Every component endogenous, its columns' entries one after the other and after
            // the run's: the columns join the run as a block, their pointers moving down by the
            // run's distance (not at all when nothing lies before them).
            const std::int64_t from = ptr[base] - 1, to = ptr[base + len] - 1;
            if (run_from < 0) {
                run_from = from;
                run_shift = from - lhsnz;
            }
            if (nendog != base || run_shift != 0)
                for (std::int64_t k = 0; k < len; ++k) ptr[nendog + k] = static_cast<std::int32_t>(ptr[base + k] - run_shift);
            nendog += len;
            run_to = to;
            lhsnz += to - from;
            in_order = std::max(in_order, len);
        } else if (orendc(v) != 0) {
            positions(len, orendc(v));
            for (std::int32_t k = 1; k <= len; ++k) {
                if (nendco(k) == 0) {
                    end_run();
                    continue;
                }
                const std::int64_t c = base + k;
                const std::int64_t from = colptr(c) - 1, to = colptr(c + 1) - 1;
                ++nendog;
                colptr(nendog) = static_cast<std::int32_t>(lhsnz + 1);
                if (run_from < 0) {
                    run_from = from;
                    run_shift = from - lhsnz;
                }
                run_to = std::max(to, from);
                lhsnz += std::max<std::int64_t>(to - from, 0);
            }
        } else {
            end_run();
        }
        base += len;
    }
    end_run();
    marks.outside = outside;
    colptr(nendog + 1) = static_cast<std::int32_t>(lhsnz + 1);
    if (tstlei_explain(nendog, z.drowp - 1, "E 3 250", errmes)) {
        termination::error_stop("ZNFLHM", errmes, termination::user_err_id);
        return;
    }
    if (lhsnz > icn.size()) {
        incpar(static_cast<std::int32_t>(lhsnz), static_cast<std::int32_t>(icn.size()), "MMNZ2", errmes);
        return;
    }
    // zncolp, marking the columns that have entries on the way. Only a column holding a zero
    // can have nothing but zeros: those are looked at whole.
    nz = lhsnz;
    column_numbers_shared(lhsnz, nendog, colptr.data(), icn.data(), marks.col_entry.data());
    marks.col_nonzero = marks.col_entry;
    for (std::size_t i = 0; i < zeros.size(); ++i) {
        const std::int32_t j = icn(zeros[i] + 1);
        if (i > 0 && icn(zeros[i - 1] + 1) == j) continue;
        bool any = false;
        for (std::int64_t k = colptr(j); k < colptr(j + 1) && !any; ++k) any = a(k) != 0.0f;
        marks.col_nonzero[static_cast<std::size_t>(j)] = any;
    }

    eqrcz2_flags flags;
    const lhs_label_tables no_labels;
    eqrcz2_marked(z.nequat, nendog, "lhs", marks, z.labels ? *z.labels : no_labels, z.drowp, z.dcolp, flags, errmes);
    vt_output::vt_to_out_3('t', 0, "\\\\n  (Total number of endogenous variables is ", m_str::str_from_int(nendog), ".)");
    vt_output::vt_to_out_3('t', 0, "  (Total number of nonzero entries \\\\n   in the left hand side matrix is ",
                           m_str::str_from_int8(nz), ".)");
    if (nz < z.mmnzpr && z.isup17 != 0) {
        const auto n32 = static_cast<std::int32_t>(nz);
        vt_output::vt_to_out_1('t', 0, "\\\\n  Array A");
        vttoar('t', 0, n32, std::span<const float>(av, nz), 1, n32, 1, errmes);
        vt_output::vt_to_out_1('t', 0, "\\\\n  Array IRN");
        vttoai('t', 0, n32, std::span<const std::int32_t>(rv, nz), 1, n32, 1, errmes);
        vt_output::vt_to_out_1('t', 0, "\\\\n  Array ICN");
        vttoai('t', 0, n32, std::span<const std::int32_t>(icn.data(), nz), 1, n32, 1, errmes);
        vt_output::vt_to_out_1('t', 0, "\\\\n  Array COLPTR");
        vttoai('t', 0, nendog + 1, std::span<const std::int32_t>(colptr.data(), nendog + 1), 1, nendog + 1, 1,
               errmes);
    }
    if (flags.rowne || flags.colne) {
        vt_output::vt_to_out_1('t', 0, "\\\\n  LHS matrix must be structurally singular, because ");
        vt_output::vt_to_out_1('t', 0, "   at least one row or column contains no entries.");
        vt_output::vt_to_out_1('t', 0, "  See above for detailed information about which row(s) and/or column(s).");
        kxsin1::lhsing = true;
        return fail("E-One row or column of LHS matrix has no entries", termination::user_err_id, errmes);
    }
    if (nendog != z.nequat && z.isup26 == 0) {
        vt_output::vt_to_out_1('t', 0, " **STOP since NENDOG is not equal to the number of equations.");
        vt_output::vt_to_out_1('t', 0, " DO NOT do LU decomposition.");
        return fail("E-NENDOG does not equal NEQUAT", termination::user_err_id, errmes);
    }
}
