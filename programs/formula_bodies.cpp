// Formula bodies of the generated code.
#include "programs/formula_bodies.hpp"

#include <algorithm>
#include <new>
#include <vector>

#include "memory/kxrun1.hpp"
#include "memory/qrinc1.hpp"
#include "programs/model_program.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_output.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "programs/data_module.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_arith_problems.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"
#include "tokens/aritherror_standin.hpp"
#include "tokens/cpu_per_action_standin.hpp"
#include "tokens/kxier_standin.hpp"
#include "modeltables/table_alloc.hpp"

namespace model_program {

void run_formula_body(const formula_identity& id, const formula_args& a, std::string& errmes,
                      void (*compute)(void* state, std::int32_t& ier), void* state) {
    std::int32_t ier = 0;
    float start = 0.0f;
    const bool timed = a.echo1 && kxrun1::rcpueachact;
    if (timed) kxicpu1act("fm", start, errmes);
    vt_callinfo::scope ci(id.label);

    const std::string what = "formula for coefficient \"" + std::string(id.coefficient) + "\"";
    aritherror::currentaction = vt::pad(what, aritherror::action_width);
    aritherror::currentaction2 = vt::pad(id.line, aritherror::action_width);
    aritherror::currentigno = id.igno;
    aritherror::currentigtp = "fm";
    aritherror::currentactno1 = id.actno;
    aritherror::currentactno2 = 0;

    vtaprw(" before calculating " + what, id.line, errmes);
    if (a.doflag == 'n') return;
    compute(state, ier);
    if (timed) kxcpu1act("fm", start, id.igno, 0, errmes);
    if (ier != 0) kxier(ier, a.axtun, errmes);
    vtaprw2(true, a.axtun, false, 0, " while calculating " + what, id.line, errmes);
}

void zero_wgt2(std::int64_t n1, std::int64_t n2, float* wgt2) {
    if (n1 <= 0 || n2 <= 0) return;
    std::fill(wgt2, wgt2 + n1 * n2, 0.0f);
}

bool sum_by_mapping(std::int64_t n1, std::int64_t n2, std::int64_t n3, const std::int32_t* map1,
                    const std::int32_t* map2, const float* c3, float* wgt2) {
    if (n1 <= 0 || n2 <= 0) return true;
    std::vector<double> sum;
    try {
        sum.assign(static_cast<std::size_t>(n1 * n2), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Each cell's entries are added in increasing k, as the sum over k cell by cell would.
    for (std::int64_t k = 0; k < n3; ++k) {
        const std::int64_t j = map1[k];
        const std::int64_t i = map2[k];
        if (j < 1 || j > n1 || i < 1 || i > n2) continue;
        sum[static_cast<std::size_t>((j - 1) + (i - 1) * n1)] += static_cast<double>(c3[k]);
    }
    for (std::int64_t c = 0; c < n1 * n2; ++c) wgt2[c] = static_cast<float>(sum[static_cast<std::size_t>(c)]);
    return true;
}

namespace {

constexpr std::string_view wgt2_label = "Coef formula WGT2               ";

std::int64_t set_size(std::int32_t setno) {
    const auto& ssz = kdkxcom1::ssz;
    return setno <= ssz.size() ? std::max<std::int64_t>(ssz(setno), 0) : 0;
}

// WGT2's storage, checked against the sizes the formula is about to use.
float* wgt2_storage(std::int64_t n1, std::int64_t n2) {
    if (!model_c1::allocated[4] || model_c1::c00004.size() < n1 * n2) {
        termination::error_stop("KXPROG", "E-Coeff not allocated", termination::prog_err_id);
        return nullptr;
    }
    return model_c1::c00004.data();
}

void compute_zero(void*, std::int32_t&) {
    const std::int64_t n1 = set_size(1), n2 = set_size(2);
    zero_wgt2(n1, n2, wgt2_storage(n1, n2));
}

void compute_sum(void*, std::int32_t&) {
    const std::int64_t n1 = set_size(1), n2 = set_size(2), n3 = set_size(3);
    float* wgt2 = wgt2_storage(n1, n2);
    if (n3 > 0 && (!model_c1::allocated[1] || !model_c1::allocated[2] || !model_c1::allocated[3] ||
                   model_c1::c00001.size() < n3 || model_c1::c00002.size() < n3 || model_c1::c00003.size() < n3)) {
        termination::error_stop("KXPROG", "E-Coeff not allocated", termination::prog_err_id);
        return;
    }
    if (n3 < 1) {
        zero_wgt2(n1, n2, wgt2);
        return;
    }
    if (!sum_by_mapping(n1, n2, n3, model_c1::c00001.data(), model_c1::c00002.data(), model_c1::c00003.data(),
                        wgt2))
        termination::error_stop("S00002", "E-Allocation failed for the sums of WGT2", termination::alloc_err_id,
                                vt_tables::status_no_memory);
}

}  // namespace

char doflag(std::int32_t igno) {
    return igno >= 1 && igno <= kdkxcom1::doig.size() ? kdkxcom1::doig(igno) : 'n';
}

void formula_statement(std::int32_t igno, void (*body)(const formula_args&, std::string&), std::int32_t axtun,
                       std::string& errmes) {
    const char d = doflag(igno);
    if (qrinc1::echo1 && d == 'y') vt_output::vt_to_out_1('t', 0, str(" Formula for 'WGT2'"));
    if (d == 'n') return;
    pending_call("KXCHMEMBEFIG");
    body(formula_args{qrinc1::echo1, axtun, d}, errmes);
    pending_call("KXCHMEMAFTIG");
}

void s00001(const formula_args& a, std::string& errmes) {
    static constexpr formula_identity id{13, 1, "at line 15 in the KDL file", "WGT2", wgt2_label};
    run_formula_body(id, a, errmes, compute_zero, nullptr);
}

void s00002(const formula_args& a, std::string& errmes) {
    static constexpr formula_identity id{14, 2, "at line 17 in the KDL file", "WGT2", wgt2_label};
    run_formula_body(id, a, errmes, compute_sum, nullptr);
}

}  // namespace model_program
