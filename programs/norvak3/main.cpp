// The model program norvak3: the main-program template with norvak3's identity, its data
// module and its generated statement sequencer, which drives the model's LOOP over set 3.
#include <algorithm>
#include <string>

#include "memory/coefficient_memory.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "programs/data_module.hpp"
#include "sets/mapping_checks.hpp"
#include "sets/set_statements.hpp"
#include "programs/formula_bodies.hpp"
#include "programs/model_identity.hpp"
#include "programs/model_program.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "tokens/aritherror_standin.hpp"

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

// FORMULA 15 for repetition k: WGT2(c00001(k), c00002(k)) += c00003(k) in single precision; a
// mapping value outside its set adds nothing.
inline void body(std::int64_t k, std::int64_t n1, std::int64_t n2) {
    const std::int64_t j = model_c1::c00001(k), i = model_c1::c00002(k);
    if (j < 1 || j > n1 || i < 1 || i > n2) return;
    model_c1::c00004((j - 1) + (i - 1) * n1 + 1) += model_c1::c00003(k);
}

// FORMULA 15, the body of the loop, for repetition k (the echo on the first repetition only).
void body_statement(std::int64_t k, std::int64_t n1, std::int64_t n2, std::string& errmes) {
    const char d = mp::doflag(body_igno);
    if (k == 1 && qrinc1::echo1 && d == 'y') vt_output::vt_to_out_1('t', 0, str(" Formula for 'WGT2'"));
    if (d == 'n') return;
    kxchmembefig(body_igno, errmes);
    body(k, n1, n2);
    kxchmemaftig(body_igno, errmes);
}

// LOOP 14 over set 3 with FORMULA 15 and END LOOP 16: each repetition is announced to the loop
// routine, which positions the statement stream and may end the loop; nothing runs for an
// empty set.
void loop_over_entries(std::string& errmes) {
    const std::int64_t n3 = kd::ssz.size() >= 3 ? kd::ssz(3) : 0;
    if (n3 < 1) return;
    const std::int64_t n1 = std::max<std::int64_t>(kd::ssz(1), 0), n2 = std::max<std::int64_t>(kd::ssz(2), 0);
    bool started = false;
    for (std::int64_t k = 1; k <= n3; ++k) {
        bool is_cycle = false, is_break = false;
        (void)is_cycle;
        (void)is_break;
        mp::pending_call("KXLOOP");
        if (mp::doflag(loop_igno) == 'n') break;
        if (!started) {
            kxchfmlhsmap(body_igno, errmes);
            fill_body_context();
            started = true;
        }
        body_statement(k, n1, n2, errmes);
        (void)end_loop_igno;
    }
}

// The statements of the model in their order: SETs 3, 4, 5; READs 7, 9, 11; FORMULA 13; the
// mapping checks; LOOP 14 .. END LOOP 16; WRITE 17; the range checks once a pass.
void m00001(mp::sequencer_args& a, std::string& errmes) {
    for (std::int32_t igno : {3, 4, 5}) kxst("kx", igno, a.sertab != 0, errmes);
    mp::pending_call("KXDORWD");
    mp::formula_statement(13, mp::s00001, a.axtun, errmes);
    // The set mappings are checked on the preliminary pass and on the first full pass.
    if (a.fstpas || qrinc1::prelim) kxchmr(true, 1, errmes);
    if (a.fstpas || qrinc1::prelim) kxchmr(true, 2, errmes);
    loop_over_entries(errmes);
    mp::pending_call("KXDORWD");
    if ((a.fstpas || psimmod1::postsimpass3) && *a.rangeflag == 0) {
        mp::pending_call("KXCAIV");
        *a.rangeflag = 1;
    }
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
