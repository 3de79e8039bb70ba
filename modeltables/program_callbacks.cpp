// Forwarding of the fixed callbacks to what the model program registered.
#include "modeltables/program_callbacks.hpp"

#include <string_view>
#include <utility>

#include "memory/coefficient_memory.hpp"
#include "runtime/termination.hpp"

namespace program_callbacks {
namespace {
callbacks& table() {
    static callbacks cb;
    return cb;
}
}  // namespace

void register_callbacks(callbacks cb) { table() = std::move(cb); }
const callbacks& registered() { return table(); }
void reset() { table() = callbacks{}; }

}  // namespace program_callbacks

namespace {
template <typename F>
const F& callback_or_stop(const F& f, std::string_view name) {
    if (!f) {
        termination::error_stop(name, std::string("E-Callback ") + std::string(name) + " not registered",
                                termination::prog_err_id);
    }
    return f;
}
}  // namespace

void kxctp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, tpcsvcipointers& cvip,
           tpcscpointers& cscp, std::string& errmes) {
    callback_or_stop(program_callbacks::registered().kxctp, "KXCTP")(csno, cvrp, cvdp, cvip, cscp, errmes);
}
void kxutp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, std::string& errmes) {
    callback_or_stop(program_callbacks::registered().kxutp, "KXUTP")(csno, cvrp, cvdp, errmes);
}
void kxvtp(std::int32_t vcno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, std::string& errmes) {
    callback_or_stop(program_callbacks::registered().kxvtp, "KXVTP")(vcno, cvrp, cvdp, errmes);
}
// The coefficient memory counters recount the coefficients reported here.
void kxal1c(std::int32_t csno) {
    callback_or_stop(program_callbacks::registered().kxal1c, "KXAL1C")(csno);
    coefficient_memory::allocation_changed(csno);
}
void kxda1c(std::int32_t csno) {
    callback_or_stop(program_callbacks::registered().kxda1c, "KXDA1C")(csno);
    coefficient_memory::allocation_changed(csno);
}
void kdsstp(std::int32_t stno, char& psimch, std::string& errmes) {
    callback_or_stop(program_callbacks::registered().kdsstp, "KDSSTP")(stno, psimch, errmes);
}
void kdsssp(std::int32_t ssno, char& psimch, std::string& errmes) {
    callback_or_stop(program_callbacks::registered().kdsssp, "KDSSSP")(ssno, psimch, errmes);
}
void kdscsp(std::int32_t csno, char& psimch, std::string& errmes) {
    callback_or_stop(program_callbacks::registered().kdscsp, "KDSCSP")(csno, psimch, errmes);
}
void vteqn1(std::int32_t eqno, std::string& name, std::int32_t& length, std::string& errmes) {
    callback_or_stop(program_callbacks::registered().vteqn1, "VTEQN1")(eqno, name, length, errmes);
}
void ssalvc(std::int32_t vcno) { callback_or_stop(program_callbacks::registered().ssalvc, "SSALVC")(vcno); }
void ssdauc(std::int32_t csno) { callback_or_stop(program_callbacks::registered().ssdauc, "SSDAUC")(csno); }
