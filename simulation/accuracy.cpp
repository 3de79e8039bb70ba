// Automatic accuracy, subintervals and the extrapolation accuracy file (see accuracy.hpp).
#include "simulation/accuracy.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "closure/end_of_run.hpp"
#include "closure/range_checks.hpp"
#include "closure/run_state.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "files/close_position.hpp"
#include "platform/record_io.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/vt_labels.hpp"
#include "simulation/road_state.hpp"

namespace model_program::simulation {

bool subinterval_accurate(const kxondf_args& f) {
    // The values judged: the endogenous results (criterion "solution"), the updated data
    // ("data"), or both. Each value's figures are those to which two extrapolations agree: from
    // the first two calculations and from the last two (with two calculations: the second
    // calculation and the extrapolation from both).
    const auto m = static_cast<std::int32_t>(C.calc.size());
    if (m < 2) return true;
    const std::vector<std::int32_t> first = {1, 2}, last = m >= 3 ? std::vector<std::int32_t>{m - 1, m}
                                                                 : std::vector<std::int32_t>{2};
    const std::vector<double> wf = weights(first), wl = weights(last);
    std::array<std::int64_t, 7> nfig{}, dfig{}, vfig{};
    std::int64_t nvalues = 0;
    auto judge = [&](std::array<std::int64_t, 7>& kind, auto value) {
        double a = 0.0, b = 0.0;
        for (std::size_t i = 0; i < first.size(); ++i) a += wf[i] * value(first[i] - 1);
        for (std::size_t i = 0; i < last.size(); ++i) b += wl[i] * value(last[i] - 1);
        const auto g = static_cast<std::size_t>(figures(a, b));
        ++nfig[g];
        ++kind[g];
        ++nvalues;
    };
    // The backsolved variables are not judged here: their convergence warnings report them.
    if (range_test_modes::judges_solution(f.acctst))
        for (std::int32_t v = 1; v <= kd::numvc; ++v)
            for (std::int32_t c = 1; condensed(v) && c <= kd::ncp(v); ++c) {
                const matrix_column col = column_index({v, c});
                const result_position j = result_index({v, c});
                if (C.exogenous.holds(col) && C.exogenous[col] != 'y')
                    judge(vfig, [&](std::int32_t k) { return double(C.calc[std::size_t(k)][j]); });
            }
    if (range_test_modes::judges_data(f.acctst))
        for (std::size_t u = 0; u < C.updated[0].size(); ++u)
            for (std::size_t e = 0; e < C.updated[0][u].size(); ++e)
                judge(dfig, [&](std::int32_t k) { return double(C.updated[std::size_t(k)][u][e]); });
    std::int64_t good = 0;
    for (std::int32_t g = std::clamp(f.accfig, 0, 6); g <= 6; ++g) good += nfig[static_cast<std::size_t>(g)];
    const bool ok = nvalues == 0 || 100.0 * static_cast<double>(good) >= static_cast<double>(f.accpc) * nvalues;
    say(" [Subinterval " + std::to_string(where.ksint) + ": " + std::to_string(good) + " of " +
        std::to_string(nvalues) + " values accurate to " + std::to_string(f.accfig) + " figures.]");
    // The figures of the subinterval count once it is kept (keep_subinterval_figures).
    C.subfig = {dfig, vfig, nfig};
    C.subvalues = nvalues;
    return ok;
}

bool updated_values_in_range(range_test_modes::updated_kind kind) {
    // A subinterval to be done again is not tested further: its values are not kept.
    if (C.range_failed) return false;
    std::string errmes;
    bool contsi = true;
    range_checks::test_updated_values(kind, kxrcw1::autacc, where.silen, run.files->minsil, run.files->minsfl,
                                      kxrcw2::udrtst, contsi, errmes);
    C.range_failed = !contsi;
    return contsi;
}

void keep_subinterval_figures(bool accurate) {
    C.redoing = false;
    accuracy_summaries::nvalues += C.subvalues;
    for (std::size_t g = 0; g < 7; ++g) {
        C.datafig[g] += C.subfig[0][g];
        C.solfig[g] += C.subfig[1][g];
        accuracy_summaries::nfig[g] += C.subfig[2][g];
    }
    if (!accurate) kxlowacc::programaccuracytoolow = true;
}

void redo_subinterval() {
    // The current and the updated values of the updated coefficients go back to those the
    // subinterval started from; the first pass of the subinterval done again makes them current.
    const std::vector<std::int32_t> ucs = updated_coefficients();
    for (std::size_t u = 0; u < ucs.size() && u < C.initial.size(); ++u)
        for (const bool updated : {false, true}) {
            std::int64_t n = 0;
            float* p = coefficient_values(ucs[u], updated, n);
            if (p != nullptr && static_cast<std::size_t>(n) == C.initial[u].size())
                std::copy(C.initial[u].begin(), C.initial[u].end(), p);
        }
    C.prevas = 0.0f;
    C.redoing = true;
}

void automatic_accuracy_summary(const kxondf_args& f) {
    if (!kxrcw1::autacc) return;
    // The faces, with the figures of the data and of the solution.
    vt::array1<std::int32_t> dnpfig(7, 0), vnpfig(7, 0);
    for (std::int32_t g = 0; g <= 6; ++g) {
        dnpfig(g + 1) = static_cast<std::int32_t>(std::min<std::int64_t>(C.datafig[std::size_t(g)], INT32_MAX));
        vnpfig(g + 1) = static_cast<std::int32_t>(std::min<std::int64_t>(C.solfig[std::size_t(g)], INT32_MAX));
    }
    std::string errmes;
    kxface("veryend", "", f.nmstsl, true, where.ksint, f.nsint, 6, dnpfig, vnpfig, errmes);
    const std::int64_t n = accuracy_summaries::nvalues;
    std::int64_t good = 0;
    for (std::int32_t g = std::clamp(f.accfig, 0, 6); g <= 6; ++g) good += accuracy_summaries::nfig[static_cast<std::size_t>(g)];
    say(" [" + std::to_string(good) + " of " + std::to_string(n) + " values are accurate to at least " +
        std::to_string(f.accfig) + " figures.]");
}

// The extrapolation accuracy file's block of a subinterval (the layout is in
// docs/command-file.md): one line per endogenous component with the result of each calculation,
// the extrapolated result, the figures to which the last two calculations agree (CX), those to
// which the two extrapolations agree (EX, as automatic accuracy judges them), and, when the run
// requires a number of figures, the mark of what is accurate to them.
void write_accuracy_block() {
    if (!kxlg1::slxop || mslave::isslave || C.calc.empty() || !C.labels.vnam) return;
    const std::int32_t u = kxun1::slxun;
    std::string errmes;
    const auto line = [&](const std::string& l) {
        std::string msg;
        if (const int ios = vtio::write_line(u, l, msg); ios != vtio::st_ok)
            write_error_stop("KXSLXW", u, ios, errmes);
    };
    const auto m = static_cast<std::int32_t>(C.calc.size());
    const auto value = [](float x) { return std::string(vt::trim(m_str::str_from_re(x, "1PG15.7E2").chars())); };
    line(" ");
    if (run.files->nsint > 1 || kxrcw1::autacc)
        line(" Subinterval " + std::to_string(where.ksint) + " (from " +
             std::string(vt::trim(m_str::str_from_re(static_cast<float>(where.sistart), "F9.6").chars())) +
             ", length " + std::string(vt::trim(m_str::str_from_re(static_cast<float>(where.silen), "F9.6").chars())) +
             " of the shocks).");
    std::string head = " Component";
    for (std::int32_t k = 1; k <= m; ++k) head += "  " + std::to_string(run.files->mstsl(k)) + "-step";
    line(head + "  Extrapolated  CX  EX" + std::string(run.reqf > 0 ? "  Mark" : ""));
    const std::vector<std::int32_t> first = {1, 2}, last = m >= 3 ? std::vector<std::int32_t>{m - 1, m}
                                                                 : std::vector<std::int32_t>{2};
    const std::vector<double> wf = m >= 2 ? weights(first) : std::vector<double>{},
                              wl = m >= 2 ? weights(last) : std::vector<double>{};
    const lhs_label_tables& t = C.labels;
    // Every endogenous component, the backsolved ones too, labelled from the model's variables.
    vt::array1<std::string> vnam(std::max(kd::numvc, 1), std::string());
    for (std::int32_t v = 1; v <= kd::numvc; ++v) vnam(v) = vt::trim_right(std::string(kd::vcnam(v)));
    for (std::int32_t v = 1; v <= kd::numvc; ++v) {
        if (!has_results(v)) continue;
        for (std::int32_t c = 1; c <= kd::ncp(v); ++c) {
            const result_position j = result_index({v, c});
            if (condensed(v)) {
                const matrix_column col = column_index({v, c});
                if (!C.exogenous.holds(col) || C.exogenous[col] == 'y') continue;
            }
            if (!C.final.holds(j)) continue;
            std::string label(128, ' ');
            std::int32_t lchar = 0;
            vtcta2(v, c, kd::numvc, kd::numvc, vnam, kd::vcnind, qrinc1::dvcstn, qrinc1::vcstn, t.mmnst, *t.stelst,
                   *t.ssz, *t.elad, t.mmel, t.stel, ",", true, label, lchar, errmes);
            label.resize(static_cast<std::size_t>(std::max(lchar, 0)));
            std::string l = " " + label;
            for (std::int32_t k = 0; k < m; ++k)
                l += "  " + value(C.calc[std::size_t(k)].holds(j) ? C.calc[std::size_t(k)][j] : 0.0f);
            l += "  " + value(C.final[j]);
            if (m >= 2) {
                const auto at = [&](std::int32_t k) { return double(C.calc[std::size_t(k - 1)][j]); };
                double a = 0.0, b = 0.0;
                for (std::size_t i = 0; i < first.size(); ++i) a += wf[i] * at(first[i]);
                for (std::size_t i = 0; i < last.size(); ++i) b += wl[i] * at(last[i]);
                const std::int32_t cx = figures(at(m - 1), at(m)), ex = figures(a, b);
                l += "  " + std::to_string(cx) + "  " + std::to_string(ex);
                if (run.reqf > 0) l += cx >= run.reqf ? "  ERA" : ex >= run.reqf ? "  XRA" : "";
            }
            line(l);
        }
    }
}

// After the calculations of a subinterval of a run with automatic accuracy or several
// subintervals: each backsolved component's two extrapolations (from the first two calculations
// and from the last two, as automatic accuracy judges the condensed ones) join its records.
void convergence_records() {
    const auto m = static_cast<std::int32_t>(C.calc.size());
    if (m < 2 || !(kxrcw1::autacc || run.files->nsint > 1) || qrinc1::numbvc == qrinc1::numcvc) return;
    const auto n = static_cast<std::size_t>(result_count());
    if (C.mvmaxp.size() != n) {
        C.mvmaxp.assign(n, 0.0f);
        C.mvmaxc = C.mvmeap = C.mvmeac = C.mvmaxp;
        C.mvsint.assign(n, 0);
        C.mvcount.assign(n, 0);
        C.mvxtpc.assign(n, ' ');
    }
    const std::vector<std::int32_t> first = {1, 2}, last = m >= 3 ? std::vector<std::int32_t>{m - 1, m}
                                                                 : std::vector<std::int32_t>{2};
    const std::vector<double> wf = weights(first), wl = weights(last);
    for (std::int32_t v = 1; v <= kd::numvc; ++v)
        for (std::int32_t c = 1; backsolved(v) && c <= kd::ncp(v); ++c) {
            const result_position j = result_index({v, c});
            if (j.at >= n) continue;
            double a = 0.0, b = 0.0;
            for (std::size_t i = 0; i < first.size(); ++i) a += wf[i] * C.calc[std::size_t(first[i] - 1)][j];
            for (std::size_t i = 0; i < last.size(); ++i) b += wl[i] * C.calc[std::size_t(last[i] - 1)][j];
            const double diff = std::fabs(a - b), big = std::max(std::fabs(a), std::fabs(b));
            const double pct = big > 0.0 ? 100.0 * diff / big : 0.0;
            const std::int32_t k = ++C.mvcount[j];
            C.mvmeac[j] = static_cast<float>(C.mvmeac[j] + (diff - C.mvmeac[j]) / k);
            C.mvmeap[j] = static_cast<float>(C.mvmeap[j] + (pct - C.mvmeap[j]) / k);
            C.mvmaxc[j] = std::max(C.mvmaxc[j], static_cast<float>(diff));
            if (C.mvsint[j] == 0 || pct > C.mvmaxp[j]) {
                C.mvmaxp[j] = static_cast<float>(pct);
                C.mvsint[j] = where.ksint;
            }
            if (figures(a, b) < run.files->accfig) C.mvxtpc[j] = 'w';
        }
}

void convergence_warnings(std::string& errmes) {
    const auto n = static_cast<std::int32_t>(C.mvmaxp.size());
    // The records in the order of the result positions, as the report lists them.
    const auto reals = [&](const result_values& r) {
        vt::array1<float> a(std::max(n, 1), 0.0f);
        std::copy(r.in_order().begin(), r.in_order().end(), a.data());
        return a;
    };
    vt::array1<std::int32_t> sint(std::max(n, 1), 0);
    std::copy(C.mvsint.in_order().begin(), C.mvsint.in_order().end(), sint.data());
    vt::array1<char> kinds(std::max(n, 1), ' ');
    std::copy(C.mvxtpc.in_order().begin(), C.mvxtpc.in_order().end(), kinds.data());
    kxwmve(n > 0 ? qrinc1::numbvc : 0, qrinc1::bvcnam, qrinc1::bvcncp, std::max(n, 1), n, reals(C.mvmaxp),
           reals(C.mvmaxc), reals(C.mvmeap), reals(C.mvmeac), sint, kinds, errmes);
}

}  // namespace model_program::simulation
