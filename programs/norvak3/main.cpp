// The model program norvak3: the main-program template with norvak3's identity, its data
// module and its generated statement sequencer, which drives the model's LOOP over set 3.
#include <algorithm>
#include <string>

#include "datastatements/data_actions.hpp"
#include "datastatements/loop_statements.hpp"
#include "memory/coefficient_memory.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "programs/data_module.hpp"
#include "programs/formula_bodies.hpp"
#include "programs/model_identity.hpp"
#include "programs/model_program.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_arith_problems.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "sets/mapping_checks.hpp"
#include "sets/set_statements.hpp"
#include "tokens/aritherror.hpp"

namespace norvak3_c1 = model_c1;
namespace norvak3_c3 = model_c3;
namespace norvak3_c5 = model_c5;
namespace norvak3_c6 = model_c6;

namespace {

namespace mp = model_program;
namespace kd = kdkxcom1;

constexpr std::int32_t loop_igno = 14, body_igno = 15, end_loop_igno = 16;

// The body's context, filled once a pass before the first repetition: a repetition then only
// adds, with no call that allocates or reaches the system.
void fill_body_context() {
    aritherror::currentaction = vt::pad("formula for coefficient \"WGT2\"", aritherror::action_width);
    aritherror::currentaction2 = vt::pad("at line 18 in the KDL file", aritherror::action_width);
    aritherror::currentigno = body_igno;
    aritherror::currentigtp = "fm";
    aritherror::currentactno1 = 2;
    aritherror::currentactno2 = 0;
}

// FORMULA 15 for repetition k: WGT2(c00001(k), c00002(k)) += c00003(k) in the precision the
// coefficients are held in; a mapping value outside its set adds nothing.
template <typename T>
inline void body(std::int64_t k, std::int64_t n1, std::int64_t n2, const T* c3, T* wgt2) {
    const std::int64_t j = model_c1::c00001(k), i = model_c1::c00002(k);
    if (j < 1 || j > n1 || i < 1 || i > n2) return;
    wgt2[(j - 1) + (i - 1) * n1] += c3[k - 1];
}

// The storage the body adds into, checked once against the sizes the loop uses.
template <typename T>
T* storage(vt::array1<T>& a, std::int32_t csno, std::int64_t n) {
    if (!model_c1::allocated[static_cast<std::size_t>(csno)] || a.size() < n) mp::coefficient_not_allocated();
    return a.data();
}

// FORMULA 15, the body of the loop, for repetition k (the echo on the first repetition only).
template <typename T>
void body_statement(std::int64_t k, std::int64_t n1, std::int64_t n2, vt::array1<T>& c3, vt::array1<T>& wgt2,
                    std::int64_t n3, std::string& errmes) {
    const char d = mp::doflag(body_igno);
    if (k == 1 && qrinc1::echo1 && d == 'y')
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" Formula for 'WGT2'"));
    if (d == 'n') return;
    kxchmembefig(body_igno, errmes);
    if (model_c1::c00001.size() < n3 || model_c1::c00002.size() < n3) mp::coefficient_not_allocated();
    // The formula's bracket of arithmetic checks, as around every formula: a problem raised by
    // this repetition is reported with the statement. After the first repetition the check
    // before the formula follows the previous repetition's check after it with only the loop
    // control and the memory bracket in between.
    static const std::string before = " before calculating formula for coefficient \"WGT2\"";
    static const std::string during = " while calculating formula for coefficient \"WGT2\"";
    static const std::string line = "at line 18 in the KDL file";
    if (k == 1)
        vtaprw(before, line, errmes);
    else
        vtaprw_repeated(before, line, errmes);
    body(k, n1, n2, storage(c3, 3, n3), storage(wgt2, 4, n1 * n2));
    vtaprw2(true, kxun1::axtun, false, 0, during, line, errmes);
    kxchmemaftig(body_igno, errmes);
}

// A LOOP over an empty set runs no repetition: its records in the statement stream are passed
// over as on a pass that does not carry the loop out.
void pass_over_loop(std::string& errmes) {
    char* d = loop_igno <= kd::doig.size() ? &kd::doig(loop_igno) : nullptr;
    const char was = d != nullptr ? *d : 'n';
    if (d != nullptr) *d = 'n';
    bool is_cycle = false, is_break = false;
    kxloop(kxun1::axsun, loop_igno, 1, is_cycle, is_break, errmes);
    if (d != nullptr) *d = was;
}

// LOOP 14 over set 3 with FORMULA 15 and END LOOP 16: each repetition is announced to the loop
// routine, which positions the statement stream and may end the loop.
template <typename T>
void loop_over_entries(vt::array1<T>& c3, vt::array1<T>& wgt2, std::string& errmes) {
    const std::int64_t n3 = kd::ssz.size() >= 3 ? kd::ssz(3) : 0;
    if (n3 < 1) {
        pass_over_loop(errmes);
        return;
    }
    const std::int64_t n1 = std::max<std::int64_t>(kd::ssz(1), 0), n2 = std::max<std::int64_t>(kd::ssz(2), 0);
    bool started = false;
    bool is_cycle = false, is_break = false;
    for (std::int64_t k = 1; k <= n3; ++k) {
        kxloop(kxun1::axsun, loop_igno, static_cast<std::int32_t>(k), is_cycle, is_break, errmes);
        if (mp::doflag(loop_igno) == 'n') break;
        if (!started) {
            kxchfmlhsmap(body_igno, errmes);
            fill_body_context();
            started = true;
        }
        body_statement(k, n1, n2, c3, wgt2, n3, errmes);
        if (is_break) {
            kxloop(kxun1::axsun, loop_igno, static_cast<std::int32_t>(k), is_cycle, is_break, errmes);
            break;
        }
        if (is_cycle)
            kxloop(kxun1::axsun, loop_igno, static_cast<std::int32_t>(k), is_cycle, is_break, errmes);
        else
            kxloop(kxun1::axsun, end_loop_igno, static_cast<std::int32_t>(k), is_cycle, is_break, errmes);
    }
}

// The statements of the model in their order: SETs 3, 4, 5; READs 7, 9, 11; FORMULA 13; the
// mapping checks; LOOP 14 .. END LOOP 16; WRITE 17; the range checks once a pass.
void m00001(mp::sequencer_args& a, std::string& errmes) {
    for (std::int32_t igno : {3, 4, 5}) kxst("kx", igno, a.sertab != 0, errmes);
    for (std::int32_t igno : {7, 9, 11}) kxdorwd(igno, errmes);
    mp::formula_statement(13, mp::s00001, a.axtun, errmes);
    // The set mappings are checked on the preliminary pass and on the first full pass.
    if (a.fstpas || qrinc1::prelim) kxchmr(true, 1, errmes);
    if (a.fstpas || qrinc1::prelim) kxchmr(true, 2, errmes);
    if (kxbas1::usedoublec)
        loop_over_entries(model_c1::c00003dbl, model_c1::c00004dbl, errmes);
    else
        loop_over_entries(model_c1::c00003, model_c1::c00004, errmes);
    kxdorwd(17, errmes);
    mp::initial_range_checks(a, errmes);
}

struct norvak3 {
    static constexpr std::string_view prognv = model_identity::norvak3.prognv;
    static constexpr std::string_view stamp = model_identity::norvak3.stamp;
    static constexpr std::string_view base_name = model_identity::norvak3.base_name;
    static constexpr std::int32_t version = model_identity::norvak3.version;
    static void register_callbacks() { mp::register_fixed_callbacks(); }
    static void m00001(mp::sequencer_args& a, std::string& errmes) { ::m00001(a, errmes); }
};

}  // namespace

int main(int argc, char** argv) {
    return model_program::model_main<norvak3>(argc, argv);
}
