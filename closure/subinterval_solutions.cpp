// End-of-subinterval solutions and the simulation results.
#include "closure/subinterval_solutions.hpp"

#include <algorithm>
#include <cstring>

#include "closure/solution_records.hpp"
#include "files/close_position.hpp"
#include "headerarray/counted_records.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"

namespace {

[[noreturn]] void stop(std::string_view routine, std::string& errmes, std::string text) {
    errmes = std::move(text);
    termination::error_stop(routine, errmes, termination::prog_err_id);
    std::abort();
}

std::int32_t real_record_length() {
    std::int32_t v = 0;
    std::string ignored;
    vtbnf1("mmrlr", v, ignored);
    return v;
}

// The columns of a file into (or out of) a column-major array of mbncol rows.
void write_columns(std::int32_t unit, std::int32_t mbncol, std::int32_t ncol, std::int32_t ncols,
                   const vt::array1<float>& a, std::string& errmes) {
    vtrew(unit, errmes);
    const std::int32_t mrecl = real_record_length();
    // Column k + 1 starts at element k * mbncol + 1, and only its first ncol values go out. With
    // mbncol 10 and ncol 7 the second record holds elements 11 to 17; 18 to 20 are not written.
    for (std::int32_t k = 0; k < ncols; ++k)
        wr1r1b(unit, static_cast<std::int32_t>(std::min<std::int64_t>(a.size(), INT32_MAX)), a,
               k * mbncol + 1, ncol, mrecl, solution_records::tag_fill, errmes);
}

void read_columns(std::int32_t unit, std::string_view dimnam, std::int32_t mbncol, std::int32_t ncol,
                  std::int32_t ncols, vt::array1<float>& a, std::string& errmes) {
    vtrew(unit, errmes);
    std::string tfilpb(4, ' ');
    for (std::int32_t k = 0; k < ncols; ++k) {
        std::int32_t total = 0;
        // The room of column k ends where column k + 1 begins.
        r1r1bd(unit, (k + 1) * mbncol, dimnam, a, k * mbncol + 1, total, solution_records::tag_fill, tfilpb, errmes);
        // A shorter column would leave old values in the array, so the count must be exact. The
        // report names KXCEPS because that is the one routine calling read_columns.
        if (total != ncol) stop("KXCEPS", errmes, "E-Column of " + std::string(dimnam) + " file not of NCOL values");
    }
}

void check_columns(std::string_view routine, std::int32_t mbncol, std::int32_t ncol, std::int32_t nsubto,
                   std::int64_t size, std::string& errmes) {
    // Room for whole columns is required, rows past ncol included: mbncol 10 and nsubto 2 need 30
    // elements. The product is taken in 64 bits so that large dimensions cannot wrap and pass.
    if (ncol < 0 || ncol > mbncol || nsubto < 0 || static_cast<std::int64_t>(mbncol) * (nsubto + 1) > size)
        stop(routine, errmes, "E-Solution columns beyond MBNCOL");
}

}  // namespace

void wrens(std::int32_t ensun, std::int32_t mbncol, std::int32_t ncol, std::int32_t nsubto,
           const vt::array1<float>& endsol, std::string& errmes) {
    vt_callinfo::scope ci("WRENS");
    check_columns("WRENS", mbncol, ncol, nsubto, endsol.size(), errmes);
    write_columns(ensun, mbncol, ncol, nsubto + 1, endsol, errmes);
}

void kxceps(std::int32_t mbncol, vt::array1<float>& pndsol, std::int32_t ensun, std::int32_t pnsun, bool ensop,
            bool pnsop, std::int32_t ncol, std::int32_t nsubto, bool autacc, bool accok, std::int32_t ksint,
            std::string& errmes) {
    constexpr std::string_view name = "KXCEPS";
    vt_callinfo::scope ci(name);
    check_columns(name, mbncol, ncol, nsubto, pndsol.size(), errmes);
    const std::int32_t ncols = nsubto + 1;
    if (ksint <= 1) {
        // Clears all mbncol rows, not just the first ncol. Neither work file is touched, so they
        // need not be open yet.
        std::fill(pndsol.data(), pndsol.data() + static_cast<std::int64_t>(mbncol) * ncols, 0.0f);
        return;
    }
    // A redo leaves PNS as it was, so the same subinterval can be started again from the same
    // values more than once.
    if (autacc && !accok) {
        if (!pnsop) stop(name, errmes, "E-PNS file not open");
        read_columns(pnsun, "PNS", mbncol, ncol, ncols, pndsol, errmes);
        return;
    }
    if (!ensop) stop(name, errmes, "E-ENS file not open");
    read_columns(ensun, "ENS", mbncol, ncol, ncols, pndsol, errmes);
    // Keeps the accepted solution for a later redo. With PNS closed the copy is skipped without an
    // error.
    if (pnsop) write_columns(pnsun, mbncol, ncol, ncols, pndsol, errmes);
}

void kxetsp(std::int32_t numvc, const vt::array1<char>& vcstat, const vt::array1<std::int32_t>& ncp,
            const vt::array1<std::int32_t>& vcwkst, const vt::array1<float>& endsol, std::int64_t dsimres,
            vt::array1<float>& simres, std::string& errmes) {
    constexpr std::string_view name = "KXETSP";
    vt_callinfo::scope ci(name);
    constexpr std::string_view problem = "E-VCWKST/SimResStart problem";
    // vcwkst needs one entry more than numvc because the end of a block is found from the entries
    // after it.
    if (numvc < 0 || vcstat.size() < numvc || ncp.size() < numvc || vcwkst.size() < numvc + 1 ||
        simres.size() < dsimres)
        stop(name, errmes, std::string(problem));
    std::int64_t at = 0;  // values of the results placed so far
    for (std::int32_t v = 1; v <= numvc; ++v) {
        const std::int64_t n = ncp(v);
        if (n < 0 || at + n > dsimres) stop(name, errmes, std::string(problem));
        float* to = simres.data() + at;
        const char st = vcstat(v);
        if (st == 'c' || st == 'b' || st == 'B') {
            const std::int64_t from = vcwkst(v);
            // The block must begin where the layout says and be exactly ncp(v) values long.
            std::int64_t next = vcwkst(v + 1);
            // Zero entries are skipped until the next nonzero start. For vcwkst 1, 0, 4 the block
            // of variable 1 ends before 4 and must hold 3 values. If only zeros follow, next stays
            // 0 and just the bound of endsol is tested.
            for (std::int32_t w = v + 1; w <= numvc && vcwkst(w) == 0; ++w) next = vcwkst(w + 1);
            if (from < 1 || from - 1 + n > endsol.size() || (next != 0 && next - from != n))
                stop(name, errmes, std::string(problem));
            std::memcpy(to, endsol.data() + (from - 1), static_cast<std::size_t>(n) * sizeof(float));
        } else {
            std::fill(to, to + n, 0.0f);
        }
        // Advances for zero-filled variables too, so a variable's place in simres depends on the
        // component counts before it and not on any status.
        at += n;
    }
}
