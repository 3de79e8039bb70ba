// End-of-run summaries of a simulation, as far as a run without backsolved variables needs them.
#include "closure/end_of_run.hpp"

#include "closure/run_state.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"

void kxwmve(std::int32_t numbvc, const vt::array1<std::string>&, const vt::array1<std::int32_t>&, std::int32_t,
            std::int32_t, const vt::array1<float>&, const vt::array1<float>&, const vt::array1<float>&,
            const vt::array1<float>&, const vt::array1<std::int32_t>&, const vt::array1<std::int32_t>&,
            std::string& errmes) {
    vt_callinfo::scope ci("KXWMVE");
    if (numbvc <= 0) return;
    errmes = "E-Convergence warnings of backsolved variables are not produced by this program";
    termination::error_stop("KXWMVE", errmes, termination::user_err_id);
}

void kxface(std::string_view, std::string_view, std::int32_t nmstsl, bool, std::int32_t, std::int32_t,
            std::int32_t, const vt::array1<std::int32_t>&, const vt::array1<std::int32_t>&, std::string& errmes) {
    vt_callinfo::scope ci("KXFACE");
    if (!kxlowacc::programaccuracytoolow && nmstsl <= 0) return;
    errmes = "E-Accuracy summaries of a simulation are not produced by this program";
    termination::error_stop("KXFACE", errmes, termination::user_err_id);
}
